#pragma once
// The short price row entry `masrateaddmd` ("Price Master", "for Stock
// Costing Only"): MRP, purchase price, standard and special sales price,
// trade discount and scheme less percent, effective date.
#include <QDialog>
#include <string>

#include "controls/btn.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "data/company_globals.h"

namespace orv::forms::masters {

class masrateaddmd : public QDialog {
 public:
  // `addMode21`, `rateCode` (the row to edit; blank or "..." adds), `prdcd1`
  // and `pkCd1`: the values its callers hand it.
  masrateaddmd(Session& session, data::CompanyGlobals& company, bool addMode21, const std::string& rateCode,
               const std::string& prdcd1, const std::string& pkCd1);
  // Save: true when written; the screen then closes.
  bool save();
  const std::string& savedCode() const { return saved_; }

  controls::txt *txtmrp, *txtpvr, *txtsprice, *txtsprice2, *txttrddisc, *txtschdisc, *txteffdate;
  controls::btn *cmdsave, *cmdexit;

 private:
  Session& session_;
  controls::ScreenContext ctx_;
  std::string code_, product_, pack_, saved_;
};

}  // namespace orv::forms::masters

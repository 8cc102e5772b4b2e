#pragma once
// The stock ledger screen `stklgr` ("Stock Ledger") and the stock by last
// rate screen `stklastrate` ("Stock Report Last Rate Wise"), opened from the
// stock reports menu. Both read and write nothing but their workbook
// (programs/stock/stock_ledger.h, stock_last_rate.h).
#include <QCheckBox>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/txt.h"
#include "forms/invr/rptsgodown.h"

namespace orv::forms::invr {

class stklgr : public GodownScreen {
 public:
  explicit stklgr(Shell& shell);
  // "View": the ledger of the chosen product and pack in the period, with the
  // menu's branch choice; false when nothing was printed.
  bool view();
  // Leaving the product list (the pack list taking the focus, and View):
  // the chosen product's packs again, the first chosen (nothing when the
  // product is the one shown).
  void refreshPacks();

  controls::dropdownlst* prdlist;
  controls::dropdownlst* packlist;
  controls::txt *txtfrom, *txtto;
  QCheckBox* chkparty;
  controls::dropdownlst* partylist;
  controls::btn *cmdview, *cmdexit;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string packShown_;
};

class stklastrate : public GodownScreen {
 public:
  explicit stklastrate(Shell& shell);
  bool view();

  controls::txt* txtdate;
  QCheckBox* chkmake;
  controls::dropdownlst* makelist;
  controls::btn *cmdview, *cmdexit;
};

void openstklgr(Shell& shell);
void openstklastrate(Shell& shell);

}  // namespace orv::forms::invr

#pragma once
// The vehicle dealer's return line of a party note, `scrinvshowprdaddauto`
// ("Item Modification Window"): a vehicle model (or, with "Parts S/R", any
// product), its pack, unit and tax category, the chassis that comes back
// (only those out on a sale), the figures, and the number and date of the
// sales bill returned; saved through programs/lines/vehicle_returns.h. In
// add mode the screen stays open for the next line; an edit closes after
// Save. Esc is Exit, which writes nothing.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/line_screen_parts.h"
#include "programs/inv/document_context.h"
#include "programs/lines/vehicle_returns.h"

namespace orv::forms::inv {

class scrinvshowprdaddauto : public line_parts::LineDialog {
  Q_OBJECT
 public:
  scrinvshowprdaddauto(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call,
                       QWidget* parent = nullptr);
  ~scrinvshowprdaddauto() override;

  // "Save": true when the line was written.
  bool save();
  void productLeft();
  void packLeft();
  void unitLeft();
  void taxLeft();
  void rateAgain();
  void amountAgain();
  void loadPrices();
  void applyPrice(int row);
  // "Parts S/R" ticked or cleared: the product list read again.
  void partsToggled();

  programs::lines::VehicleReturnEntry entry() const;
  const std::string& savedLine() const { return savedLine_; }

  controls::dropdownlst *cmbmodel, *cmbpack, *cmbunit, *cmbtax, *cmbchassis, *cmbdisctype, *cmbschtype;
  controls::txt *txtqty, *txtnetrate, *txtrate, *txtamt, *txtdisc, *txtsch, *txtvat, *txtcst, *txtbillno,
      *txtbilldate;
  QCheckBox* chkparts;
  QLabel* lblserial;
  controls::clist* lstprices;
  controls::btn *cmdsave, *cmdexit;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // F2 (a new serial) and F3 (the chosen one) on the serial list: the serial
  // master entry for the line's product and pack; the list is read again.
  void serialMaster(bool add);
  void loadEdited();
  void focusOn(const std::string& control);
  std::string headerField(const char* field) const;
  std::string highlightedPrice() const;
  bool serialKept() const;
  Shell& shell_;
  programs::inv::DocumentContext context_;
  LineHandOver call_;
  controls::ScreenContext ctx_;
  std::string storedProduct_, storedChassis_, lastSaved_, savedLine_;
  std::vector<std::string> priceCodes_;
  bool loadingPrices_ = false;
};

void openscrinvshowprdaddauto(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call);

}  // namespace orv::forms::inv

#pragma once
// The line entry of a service memo ("Item Modification Window"), in two
// variants of the one screen: `srvinvshowprdadd` (make, model, pack, unit,
// quantity, rate and amount priced from the model's price rows) and, on
// business type 5, `srvinvshowprdaddparts` (the model by item code, the
// party of the goods, hidden on WCR, and the service call instead of the
// rate). Lines are saved through programs/service saveMemoLine (no stock
// check; a model without a price row gets one); after every saved line the
// memo entry is called back through the hand-over, and a model kept per
// serial that is no service product opens the serial capture
// (`srvinvshowbchadd`) for the line's quantity. In add mode the screen
// takes line after line; in edit mode a save closes it. Esc is Exit.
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
#include "programs/service/memo_save.h"

namespace orv::forms::inv {

class srvinvshowprdadd : public line_parts::LineDialog {
  Q_OBJECT
 public:
  srvinvshowprdadd(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call, bool parts,
                   QWidget* parent = nullptr);
  ~srvinvshowprdadd() override;

  bool save();
  // The list chain, as the user passes it.
  void makeLeft();
  void modelLeft();
  void packLeft();
  void amountAgain();
  void priceChosen();

  bool parts() const { return parts_; }
  const std::string& savedEunq() const { return savedEunq_; }
  std::string chosenPrice() const;  // the price row current in "Prices" (blank: none)
  programs::service::MemoLineEntry entry() const;

  controls::dropdownlst *cmbmake, *cmbmodel, *cmbpack, *cmbunit;
  controls::dropdownlst* cmbparty = nullptr;                  // parts variant: the party of the goods
  controls::txt *txtqty, *txtrate = nullptr, *txtamt = nullptr;  // rate and amount: general variant
  controls::txt *txtcallno = nullptr, *txtcalldate = nullptr;    // parts variant
  controls::clist* lstprices = nullptr;                          // general variant
  controls::btn *cmdsave, *cmdexit;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadPrices();
  void loadEdited();
  void focusOn(const std::string& control);

  Shell& shell_;
  programs::inv::DocumentContext context_;
  LineHandOver call_;
  bool parts_;
  controls::ScreenContext ctx_;
  std::string make_, product_, pack_, savedEunq_, storedPrice_;
  std::vector<std::string> priceCodes_;
  bool loadingPrices_ = false;
  line_parts::Leaving leaving_;
};

// The line screen of the memo entry for the business type.
std::string memoLineScreen(int busstype);

void opensrvinvshowprdadd(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call);
void opensrvinvshowprdaddparts(Shell& shell, const programs::inv::DocumentContext& context,
                               const LineHandOver& call);
// Both variants in the line openers by their names.
void registerMemoLineScreens(DocumentScreens& screens);

}  // namespace orv::forms::inv

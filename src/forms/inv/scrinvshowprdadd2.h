#pragma once
// The money line screens of the note entry: the product lines of a
// discount note (`scrinvshowprdadd2` / `pcrinvshowprdadd2`) and of a
// rate-difference note (`scrinvshowprdadd3` / `pcrinvshowprdadd3`), and the
// other credit or debit line (`scrinvshowprdadd4new` / `pcrinvshowprdadd4`).
// One class per layout; what the book and kind change is the twin of
// programs/notes/money_lines.h. The save is saveMoneyLine with the note's
// totals in the same unit; after each saved line the entry screen's
// call-back refreshes its list and totals again. Opened for adding, a
// screen stays open for the next line until Exit or Esc; opened for
// editing, it closes after its save. The amount shown follows every change;
// the amount stored is computed again at Save.
//
// Keys: Tab and Enter move through the controls; Esc is Exit; in the price
// list (Alt+P) F2 adds and F3 edits a price row of the model and pack.
#include <QButtonGroup>
#include <QDialog>
#include <QRadioButton>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "programs/inv/document_context.h"
#include "programs/notes/money_lines.h"

namespace orv::forms::inv {

// The discount and rate-difference lines of both books.
class scrinvshowprdadd2 : public QDialog {
  Q_OBJECT
 public:
  scrinvshowprdadd2(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& handOver,
                    programs::notes::MoneyLineKind kind, QWidget* parent = nullptr);
  ~scrinvshowprdadd2() override;

  // ---- the steps, as the user passes the controls
  void makeLeft();
  void modelChanged();
  void modelLeft();
  void packLeft();
  void qtyLeft();          // "Zero Not Allowed" on a 0 typed
  void showAmount();       // the amount of the figures on screen
  void priceChosen();      // a row of the price list clicked or chosen
  void priceMaster(bool add);  // F2 / F3 in the price list
  bool save();             // true when a line was saved
  void exitScreen();

  const programs::notes::MoneyLineTwin& twin() const { return twin_; }
  programs::notes::MoneyLine entry() const;
  const std::string& savedLine() const { return eunq_; }
  // The price list's pack: the pack last left in the pack list (a code no
  // pack has until then).
  const std::string& pricePack() const { return pricePack_; }

  controls::dropdownlst *cmpdesp, *prditdesp, *packlist, *stcList;
  controls::txt* stcName;  // the supplier's lines: the product's own category, read-only
  controls::txt *qty, *oldrate, *rate, *amt, *sr_bn, *sr_bndt;
  QRadioButton *percentage, *perpcs;  // the discount line only
  QButtonGroup* discon;
  controls::clist* rates;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void reject() override { exitScreen(); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void load();
  void loadPrices();
  void proposePrice(int row);
  void showCategory();
  void focusOn(const std::string& control);

  Shell& shell_;
  controls::ScreenContext screenctx_;
  programs::inv::DocumentContext ctx_;
  LineHandOver h_;
  programs::notes::MoneyLineTwin twin_;
  std::string eunq_;
  std::string priceProduct_, pricePack_ = "\x01";
  std::string storedProduct_, storedPack_;
  std::vector<std::string> priceCodes_;
  std::vector<Decimal> netPrices_;
  bool closing_ = false;
  bool loadingPrices_ = false;
  bool qtyTyped_ = false;  // "Qty" edited since it was last left
};

// The other credit and debit line of both books.
class scrinvshowprdadd4new : public QDialog {
  Q_OBJECT
 public:
  scrinvshowprdadd4new(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& handOver,
                       QWidget* parent = nullptr);

  void narrationLeft();  // add mode: the narration's name into "Particular"
  bool save();
  void exitScreen();

  const programs::notes::MoneyLineTwin& twin() const { return twin_; }
  programs::notes::MoneyLine entry() const;
  const std::string& savedLine() const { return eunq_; }
  // The narration chosen for the last line saved.
  const std::string& narCode() const { return narCode_; }

  controls::dropdownlst *narList, *stcList;
  controls::txt *desa, *hsn, *amt, *sr_bn, *sr_bndt;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void reject() override { exitScreen(); }

 private:
  void build();
  void load();

  Shell& shell_;
  controls::ScreenContext screenctx_;
  programs::inv::DocumentContext ctx_;
  LineHandOver h_;
  programs::notes::MoneyLineTwin twin_;
  std::string eunq_;
  std::string narCode_ = "\x01";
  std::string noteDate_;
};

// The session's openers of the six screens, by name.
void registerNoteLineScreens(DocumentScreens& screens);

}  // namespace orv::forms::inv

#pragma once
// The amount line screens of the entry screen: `invshowamtadd` for books
// that keep their lines as amounts ("Only Amount", not a GST book) and,
// with the GST fields, `invshowprdrevadd` (invshowprdrevadd.h) for
// reverse-charge books and GST books that ask for a debit account. Caption
// "Item Modification Window", no close box; Esc works as Exit. Opened for
// adding, the screen stays open for the next line until Exit, Esc or the
// item limit; opened for editing, it closes after its save. The save is
// programs/inv/document_save.h saveAmountLine; after each saved line the
// entry screen's call-back refreshes its list and runs its totals.
#include <QDialog>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "programs/inv/document_context.h"

namespace orv::forms::inv {

class invshowamtadd : public QDialog {
  Q_OBJECT
 public:
  invshowamtadd(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& handOver,
                QWidget* parent = nullptr);

  // Leaving the tax-type list: the rates of the category, the locks of a
  // tax-free one.
  void categoryChosen();
  // Leaving Amount or Discount (or Tax On with `fromTaxOn`).
  void recalculate(bool fromTaxOn = false);
  // Leaving the rate box of a purchase document.
  void ratesLeft();
  bool save();  // true when a line was saved
  void exitScreen();

  bool gst() const { return gst_; }
  const std::string& savedLine() const { return eunq_; }

  controls::dropdownlst *cmbtax, *cmbgroup;
  controls::txt *txtamt, *txtdisc, *txtvalue, *txttaxon, *txttax, *txtcst, *txtcstper, *txtvatper, *txtdesc,
      *txthsn;
  controls::btn *cmdsave, *cmdexit;

 protected:
  invshowamtadd(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& handOver, bool gst,
                QWidget* parent);
  void reject() override { exitScreen(); }

 private:
  void build();
  void load();
  bool taxFree() const;
  double categoryNumber(const char* field) const;

  Shell& shell_;
  controls::ScreenContext screenctx_;
  programs::inv::DocumentContext ctx_;
  LineHandOver h_;
  bool gst_ = false;
  bool purchase_ = false;
  std::string eunq_;  // the line being edited, or the last one added
  double storedAmt_ = 0, storedDisc_ = 0;
};

// The session's openers of both amount line screens.
void registerAmountLineScreens(DocumentScreens& screens);

}  // namespace orv::forms::inv

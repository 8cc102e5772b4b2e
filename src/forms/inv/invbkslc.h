#pragma once
// The book selection screen `invbkslc`: the main menu's sales invoices,
// challans, job cards, purchase bills and challan conversion open it with
// the book letter `bk1` ("S" or "P"), the kind `bksub` and `menuid1`. It
// lists the books whose code begins with the letter, by name; "Continure"
// routes the chosen book into a document context and opens the browser
// (or, for `chtoinv`, the challan conversion) with it; when that screen
// closes, the selection shows again for another book. "Exit" closes it.
#include <QDialog>
#include <QLineEdit>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::inv {

class invbkslc : public QDialog {
  Q_OBJECT
 public:
  // Reads `bk1`, `bksub` and `menuid1` of the shell's menu globals.
  explicit invbkslc(Shell& shell, QWidget* parent = nullptr);
  ~invbkslc() override;

  // "Continure": the chosen book, routed, opens the next screen. Without a
  // book shows "No Books defined or selected, please check" and stays.
  // Returns true when a next screen was reached (opened, or reported as not
  // available in this version).
  bool proceed();
  // "Exit".
  void exitScreen();

  // The screen's copies of the book letter and the kind, kept while it is
  // open; its menu id.
  const std::string& FLTRSTR() const { return fltrstr_; }
  const std::string& bksubtyp() const { return bksubtyp_; }
  const std::string& menuid() const { return menuid_; }

  controls::lbl* lblkind;
  controls::lbl* lblselect;
  controls::dropdownlst* cmbbook;
  QLineEdit* txtcode;  // the chosen book's code, hidden
  controls::btn* cmdcontinue;
  controls::btn* cmdexit;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string fltrstr_, bksubtyp_, menuid_;
};

// The caption of a kind on the selection screen: "SALES INVOICE",
// "SALES CHALLAN", "PURCHASE INVOICE", else ".".
const char* kindCaption(const std::string& bksub);

// The main menu's salinv, challan, jobcard, incombill and chtoinv.
void openinvbkslc(Shell& shell);

}  // namespace orv::forms::inv

#pragma once
// `accbkslc`: the book selection of the cash and bank books. The main
// menu's cashbk and bankbk open it with the book letter `bk1` ("C" or "B")
// and the kind `bksub` ("CBK", "BBK"); it lists the books whose code begins
// with the letter, by name, and "Continure" opens the book browser (accshow)
// on the chosen book; when the browser closes, the selection shows again
// for another book. "Exit" closes it.
#include <QDialog>
#include <functional>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::acc {

class accbkslc : public QDialog {
 public:
  explicit accbkslc(Shell& shell, QWidget* parent = nullptr);

  // "Continure": without a book shows "No Books defined or selected, please
  // check" and stays; otherwise opens the browser on it (bk21). True when
  // the browser was opened.
  bool proceed();

  const std::string& FLTRSTR() const { return fltrstr_; }
  const std::string& bksubtyp() const { return bksubtyp_; }
  // Opens the browser on a book code; tests replace it.
  std::function<void(const std::string& book)> openBrowser;

  controls::lbl *lblkind, *lblselect;
  controls::dropdownlst* cmbbook;
  controls::btn *cmdcontinue, *cmdexit;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string fltrstr_, bksubtyp_;
};

void openaccbkslc(Shell& shell);

}  // namespace orv::forms::acc

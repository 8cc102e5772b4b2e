/*
 * Offers the books of one kind and opens the browser on the chosen one. The menu's book letter is
 * copied at construction and then used three times: for the heading, as the filter of the list,
 * and in proceed() as a last check of the code. Control returns to the list after each browser
 * call, until the screen is closed.
 */
#include "forms/acc/accbkslc.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "engine/query.h"
#include "engine/text.h"
#include "forms/acc/accshow.h"
#include "forms/masters/master_list.h"

namespace orv::forms::acc {

accbkslc::accbkslc(Shell& shell, QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      ctx_(shell.session, shell.company, "ACCBKSLC.SCX"),
      fltrstr_(shell.menu.bk1),
      bksubtyp_(shell.menu.bksub) {
  setObjectName("accbkslc");
  ctx_.attach(this);
  setWindowTitle("Book Selection");
  setModal(true);
  openBrowser = [this](const std::string& book) { openaccshow(shell_, book); };

  // Any letter other than "B", an empty one included, gives the cash heading.
  lblkind = new controls::lbl(this, "lblkind", fltrstr_ == "B" ? "BANK BOOK" : "CASH BOOK");
  QFont big = lblkind->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  lblkind->setFont(big);
  lblkind->setAlignment(Qt::AlignCenter);
  lblselect = new controls::lbl(this, "lblselect", "SELECT BOOK");

  cmbbook = new controls::dropdownlst(this, "cmbbook");
  // The lambdas hold their own copy of the letter and so do not depend on the screen object.
  const std::string letter = fltrstr_;
  cmbbook->source = [letter](Session& s) {
    engine::Table* books = s.workspace().byAlias("bk");
    if (books == nullptr) throw engine::UsageError("table bk (mbook) is not open");
    return engine::query::orderBy(
        *books, [](const engine::Record& r) { return r.text("name"); }, false,
        [letter](const engine::Record& r) { return !letter.empty() && r.trimmed("code").starts_with(letter); },
        {"name", "code"});
  };
  cmbbook->ialias = "caccbook";
  cmbbook->iorder = "name";
  cmbbook->codevalue = "code";
  cmbbook->cols = 1;
  cmbbook->colwidth = "350";
  cmbbook->setMinimumWidth(350);
  cmbbook->setSourcetype(3);
  cmbbook->setSelevalNew("");
  // Leaving the list enables "Continure".
  cmbbook->interchange = [this] { cmdcontinue->setEnabled(true); };

  cmdcontinue = new controls::btn(this, "cmdcontinue", "&Continure");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdcontinue, &QPushButton::clicked, this, [this] { proceed(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdcontinue);
  buttons->addWidget(cmdexit);
  buttons->addStretch(1);
  auto* box = new QVBoxLayout(this);
  box->addWidget(lblkind);
  box->addSpacing(12);
  box->addWidget(lblselect);
  box->addWidget(cmbbook);
  box->addStretch(1);
  box->addLayout(buttons);
  resize(480, 320);
}

bool accbkslc::proceed() {
  const std::string code(engine::trim(cmbbook->seleval()));
  // Catches an empty selection as well as a code of the other kind: with the letter "B", "C01" is
  // refused.
  if (code.empty() || !code.starts_with(fltrstr_)) {
    shell_.session.ui().message("No Books defined or selected, please check", "ORV:Error", MsgIcon::Stop);
    return false;
  }
  openBrowser(code);
  cmbbook->setFocus();  // back on the selection for another book
  return true;
}

void openaccbkslc(Shell& shell) {
  // The screen lives on the stack and ends with this call; no choice is handed back.
  accbkslc screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::acc

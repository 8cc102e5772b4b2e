/*
 * Shows the books whose code starts with the menu's letter and opens the next screen for the one
 * chosen. The constructor copies the letter, kind and menu id from the shell's menu globals;
 * proceed writes the kind and menu id back with the chosen code, routes them into a document
 * context and calls the opener registered in DocumentScreens. The dialog is not closed by proceed,
 * so one opening can serve several books in turn.
 */
#include "forms/inv/invbkslc.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "engine/query.h"
#include "engine/text.h"
#include "forms/inv/document_screens.h"
#include "forms/masters/master_list.h"
#include "programs/inv/document_context.h"

namespace orv::forms::inv {

namespace pinv = programs::inv;

// Matches the code exactly; anything else, an empty string included, gives ".". The results are
// string literals, so the pointer stays valid.
const char* kindCaption(const std::string& bksub) {
  if (bksub == "SLI") return "SALES INVOICE";
  if (bksub == "SIP") return "SALES CHALLAN";
  if (bksub == "PUR") return "PURCHASE INVOICE";
  return ".";
}

invbkslc::invbkslc(Shell& shell, QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      ctx_(shell.session, shell.company, "INVBKSLC.SCX"),
      fltrstr_(shell.menu.bk1),
      bksubtyp_(shell.menu.bksub),
      menuid_(shell.menu.menuid1) {
  setObjectName("invbkslc");
  ctx_.attach(this);
  setWindowTitle("Book Selection");
  setModal(true);

  lblkind = new controls::lbl(this, "lblkind", kindCaption(bksubtyp_));
  lblselect = new controls::lbl(this, "lblselect", "SELECT BOOK");
  QFont big = lblkind->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  lblkind->setFont(big);
  lblkind->setAlignment(Qt::AlignCenter);

  cmbbook = new controls::dropdownlst(this, "cmbbook");
  const std::string letter = fltrstr_;
  // The letter is captured by value, so the source does not depend on the screen's members. A bk
  // table that is not open throws, so it cannot be mistaken for an empty list of books.
  cmbbook->source = [letter](Session& s) {
    engine::Table* books = s.workspace().byAlias("bk");
    if (books == nullptr) throw engine::UsageError("table bk (mbook) is not open");
    return engine::query::orderBy(
        *books, [](const engine::Record& r) { return r.text("name"); }, false,
        [letter](const engine::Record& r) {
          // A blank letter would list every book of every kind.
          return !letter.empty() && r.trimmed("code").starts_with(letter);
        },
        {"name", "code"});
  };
  cmbbook->ialias = "cinvbook";
  cmbbook->iorder = "name";
  cmbbook->codevalue = "code";
  cmbbook->cols = 1;
  cmbbook->colwidth = "350";
  cmbbook->setMinimumWidth(350);
  cmbbook->setSourcetype(3);
  cmbbook->setSelevalNew("");  // the book chosen last, else the first by name
  txtcode = new QLineEdit(this);
  txtcode->setObjectName("txtcode");
  txtcode->setVisible(false);
  // Fills the hidden code box by hand for the starting choice, because interchange is assigned
  // only on the next line.
  txtcode->setText(QString::fromStdString(cmbbook->seleval()));
  cmbbook->interchange = [this] { txtcode->setText(QString::fromStdString(cmbbook->seleval())); };

  cmdcontinue = new controls::btn(this, "cmdcontinue", "&Continure");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdcontinue, &QPushButton::clicked, this, [this] { proceed(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });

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

invbkslc::~invbkslc() = default;

// Checks the choice, updates the menu globals, routes the document and then opens the screen, in
// that order, so the next screen finds the globals already set.
bool invbkslc::proceed() {
  Session& session = shell_.session;
  // Leaving the list copies its choice into the code box.
  txtcode->setText(QString::fromStdString(cmbbook->seleval()));
  const std::string code(engine::trim(txtcode->text().toStdString()));
  if (code.empty()) {
    session.ui().message("No Books defined or selected, please check", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return false;
  }
  // The kind comes from the menu and not from the user, so an unknown one throws instead of
  // showing a message. The test stands before the menu globals are written, which leaves them
  // unchanged on a throw.
  const std::optional<pinv::DocumentKind> kind = pinv::kindFromCode(bksubtyp_);
  if (!kind) throw std::logic_error("invbkslc: no document kind \"" + bksubtyp_ + "\"");
  MenuGlobals& menu = shell_.menu;
  menu.bkcode21 = code;
  menu.bksub = bksubtyp_;
  menu.menuid1 = menuid_;
  menu.locateunq21 = "..";
  pinv::DocumentContext context = pinv::routeDocument(session, *kind, code, menuid_);
  context.locateUnq21 = "..";

  DocumentScreens& screens = documentScreens(session);
  // Both conditions are needed: chtoinv with a kind other than SIP goes to the ordinary invshow
  // screen.
  const bool conversion = menuid_ == "chtoinv" && *kind == pinv::DocumentKind::SIP;
  // The chosen opener may be empty, so it is tested before the call; if it is, a message appears
  // and the selection stays up.
  const auto& open = conversion ? screens.duechallantoinv : screens.invshow;
  if (open)
    open(shell_, context);
  else
    session.ui().message(kNotAvailable, "ORV", MsgIcon::Information, MsgButtons::Ok);
  // Back on the selection for another book.
  cmbbook->setFocus();
  return true;
}

void invbkslc::exitScreen() { reject(); }

// The modal run ends when the dialog is closed, for example by exitScreen, and not by a successful
// proceed.
void openinvbkslc(Shell& shell) {
  invbkslc screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

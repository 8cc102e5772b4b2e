/*
 * Turns a chosen godown into a call of the register browser. The constructor copies the kind and
 * menu id from the shell's menu and fills the list from godownCursor; proceed() checks the choice
 * and passes all three on. The dialog itself ends through exitScreen(), not through proceed().
 */
#include "forms/inv/invgdwnslc.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "engine/text.h"
#include "forms/inv/invgodownshow.h"
#include "forms/masters/master_list.h"

namespace orv::forms::inv {

namespace ps = programs::stock;

namespace {

// name comes first because the list shows one column (cols = 1); code travels along as the value
// that seleval() gives back.
std::unique_ptr<engine::Cursor> godownCursor(Session& session) {
  auto out = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 40, 0}, {"code", 'C', 6, 0}});
  for (const auto& [code, name] : ps::godownsByName(session)) out->appendRecord({{"name", name}, {"code", code}});
  return out;
}

}  // namespace

invgdwnslc::invgdwnslc(Shell& shell, QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      ctx_(shell.session, shell.company, "INVGDWNSLC.SCX"),
      bksubtyp_(shell.menu.bksub),
      menuid_(shell.menu.menuid1) {
  setObjectName("invgdwnslc");
  ctx_.attach(this);
  // Titles a kind other than "GOUT" as inward; proceed() is where an unknown kind is caught.
  setWindowTitle(bksubtyp_ == "GOUT" ? "Godown Outward" : "Godown Inward");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  setModal(true);

  lblselect = new controls::lbl(this, "lblselect", "SELECT GODOWN");
  cmbgodown = new controls::dropdownlst(this, "cmbgodown");
  cmbgodown->source = [](Session& s) { return godownCursor(s); };
  cmbgodown->ialias = "cgdwnslc";
  cmbgodown->iorder = "name";
  cmbgodown->codevalue = "code";
  cmbgodown->cols = 1;
  cmbgodown->colwidth = "350";
  cmbgodown->setMinimumWidth(350);
  // Fills the list, so source and the column settings must be in place before it.
  cmbgodown->setSourcetype(3);
  cmbgodown->setSelevalNew("");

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
  box->addWidget(lblselect);
  box->addWidget(cmbgodown);
  box->addStretch(1);
  box->addLayout(buttons);
  setTabOrder(cmbgodown, cmdcontinue);
  setTabOrder(cmdcontinue, cmdexit);
  resize(480, 320);
  cmbgodown->setFocus();
}

invgdwnslc::~invgdwnslc() = default;

bool invgdwnslc::proceed() {
  Session& session = shell_.session;
  // Trimmed so that a blank-padded empty selection is also seen as no godown.
  const std::string code(engine::trim(cmbgodown->seleval()));
  if (code.empty()) {
    session.ui().message("No Godown defined or selected, please check", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    cmbgodown->setFocus();
    return false;
  }
  const std::optional<ps::GodownKind> kind = ps::godownKindOf(bksubtyp_);
  // The kind comes from the menu and not from the user, so an unknown one is a setup error and
  // throws instead of showing a message.
  if (!kind) throw std::logic_error("invgdwnslc: no godown register kind \"" + bksubtyp_ + "\"");
  // Gives up with no message of its own and leaves the dialog open.
  if (!ps::godownTablesPresent(session)) return false;
  openinvgodownshow(shell_, GodownBrowse{code, *kind, menuid_});
  // Reached after the browser call returns; the list is ready for another godown.
  cmbgodown->setFocus();
  return true;
}

void invgdwnslc::exitScreen() { reject(); }

void invgdwnslc::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    exitScreen();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openinvgdwnslc(Shell& shell) {
  invgdwnslc screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

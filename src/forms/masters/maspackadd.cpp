/*
 * Takes a pack's name and rate and saves them through savePack(). The constructor copies the mode
 * from the handover and, on an edit, loads the pack named by code21; save() writes the boxes and
 * puts the resulting code back into code21 for the caller. code_ stays empty on an add.
 */
#include "forms/masters/maspackadd.h"

#include <QFormLayout>

#include "forms/masters/master_list.h"
#include "programs/masters/packs.h"

namespace orv::forms::masters {

using engine::Value;
namespace pm = programs::masters;

maspackadd::maspackadd(controls::MasterCall& call)
    : call_(call), ctx_(call.session, call.company, "MASPACKADD.SCX", &call.handover),
      addmode_(call.handover.addmode), frmmaster_(call.handover.frmmaster) {
  setObjectName("maspackadd");
  ctx_.attach(this);
  setWindowTitle(QString("Pack / Size Master ") + (addmode_ ? "Addition" : "Modification"));
  auto* form = new QFormLayout(this);
  txtname = new controls::txt(this, "txtname");
  txtname->setMaxLength(30);
  connect(txtname, &QLineEdit::textEdited, this, [this](const QString& t) {
    // setText() moves the cursor to the end, so its place is kept: typing "b" inside "AC" leaves
    // the cursor after the B of "ABC", not after the C. setText() does not emit textEdited, so
    // this handler does not call itself.
    const int at = txtname->cursorPosition();
    txtname->setText(t.toUpper());
    txtname->setCursorPosition(at);
  });
  txtrate = new controls::txt(this, "txtrate", controls::txt::Kind::Number);
  txtrate->setDecimals(2);
  cmdsave = new controls::btn(this, "cmdsave", "Save");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  form->addRow("Pack Name", txtname);
  form->addRow("Rate", txtrate);
  form->addRow(cmdsave, cmdexit);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  // Set before the edit branch, so a loaded rate replaces it and an add starts from zero.
  txtrate->setValue(Value(0.0));
  if (!addmode_) {
    code_ = call.handover.code21;
    engine::Table& packs = pm::requireTable(call.session, "mpack");
    packs.setOrder("code");
    if (packs.seek(code_)) {
      txtname->setValue(Value(packs.trimmed("name")));
      txtrate->setValue(Value(packs.number("rate")));
    }
  }
  txtname->setFocus();
}

bool maspackadd::save() {
  const std::optional<std::string> code =
      pm::savePack(call_.session, code_, txtname->value().asText(), txtrate->value().asNumber());
  // No code means nothing was saved: the screen stays open with the typed values, and code21 is
  // left alone.
  if (!code) {
    txtname->setFocus();
    return false;
  }
  call_.handover.code21 = *code;
  // code_ is not set from the new code, so the next save on the same screen adds another pack.
  if (addmode_ && frmmaster_) {
    txtname->setValue(Value(""));
    txtname->setFocus();
  } else {
    accept();
  }
  return true;
}

void runMaspackadd(controls::MasterCall& call) {
  maspackadd screen(call);
  runModal(call.session, screen);
}

}  // namespace orv::forms::masters

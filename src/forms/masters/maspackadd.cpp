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
  if (!code) {
    txtname->setFocus();
    return false;
  }
  call_.handover.code21 = *code;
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

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/rights.h"
#include "engine/number.h"
#include "engine/query.h"

namespace orv::forms::masters {

maspack::maspack(Shell& shell) : CodeList(shell, "packmas"), shell_(shell), ctx_(shell.session, shell.company, "MASPACK.SCX") {
  setObjectName("maspack");
  ctx_.attach(this);
  setWindowTitle("Pack / Size Master");
  list = new controls::clist(this, "lstpacks");
  list->title = "Pack & Rate";
  list->setColnos(2);
  list->setColwdth("250,100");
  list->setColhdng("Name,Rate");
  const ListButtons made = makeListButtons(this, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}});
  cmdadd = made.add;
  cmdedit = made.edit;
  cmddel = made.del;
  cmdexit = made.exit;
  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel("Pack / Size Master", this));
  top->addWidget(list);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : {cmdadd, cmdedit, cmddel, cmdexit}) buttons->addWidget(w);
  top->addLayout(buttons);
  list->start();
  rebuild();
}

void maspack::rebuild() {
  const std::string keep = current();
  auto rows = engine::query::orderBy(pm::requireTable(shell_.session, "mpack"),
                                     [](const engine::Record& r) { return r.text("name"); });
  codes_.clear();
  engine::Cursor shown({{"name", 'C', 30, 0}, {"rate", 'C', 10, 0}});
  for (rows->goTop(); !rows->eof(); rows->skip()) {
    codes_.push_back(rows->trimmed("code"));
    shown.appendRecord({{"name", rows->trimmed("name")},
                        {"rate", engine::formatNumber(rows->number("rate"), 10, 2).value_or("")}});
  }
  list->list1->setRows(shown);
  const auto at = std::find(codes_.begin(), codes_.end(), keep);
  setCurrent(at != codes_.end() ? static_cast<int>(at - codes_.begin()) : (codes_.empty() ? -1 : 0));
}

void maspack::setCurrent(int row) { list->list1->setCurrentRowIndex(row); }

void maspack::runEntry(controls::MasterCall& call) {
  runMaspackadd(call);
}

void maspack::deleteRow(const std::string& code) { pm::deletePack(shell_.session, code); }

void maspack::keyPressEvent(QKeyEvent* e) {
  if (!handleKey(*e)) QDialog::keyPressEvent(e);
}

void openmaspack(Shell& shell) {
  maspack screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters

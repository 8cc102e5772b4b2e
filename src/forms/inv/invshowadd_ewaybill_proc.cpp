/*
 * Lets the user enter or change the consignee particulars of one document, found by the handover's
 * bksub and unq21. The constructor builds the boxes and fills them from readConsignee; save()
 * gathers them into one Consignee for saveConsignee, along with the menu id. A stored record
 * closes the form as accepted, a refused one leaves it open with the typed text in place, and Exit
 * or Esc closes it without writing.
 */
#include "forms/inv/invshowadd_ewaybill_proc.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "forms/masters/master_list.h"

namespace orv::forms::inv {

using engine::Value;
namespace pp = programs::print;

invshowadd_ewaybill_proc::invshowadd_ewaybill_proc(Shell& shell, const ConsigneeHandover& handover)
    : shell_(shell), handover_(handover), ctx_(shell.session, shell.company, "INVSHOWADD_EWAYBILL_PROC.SCX") {
  setObjectName("invshowadd_ewaybill_proc");
  ctx_.attach(this);
  setWindowTitle("Consignee Details for EWAY Bill");
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);
  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  setMinimumWidth(560);
  auto box = [&](const char* name, const char* caption, int limit, controls::txt::Kind kind = controls::txt::Kind::Text) {
    auto* b = new controls::txt(this, name, kind);
    b->setMaxLength(limit);
    form->addRow(caption, b);
    return b;
  };
  txtname = box("txtname", "Consignee Name", 60);
  txtadd1 = box("txtadd1", "Consignee Address", 40);
  txtadd2 = box("txtadd2", "", 40);
  txtadd3 = box("txtadd3", "", 40);
  txtcity = box("txtcity", "Consignee City", 40);
  txtphone = box("txtphone", "Consignee Phone", 15);
  txtstation = box("txtstation", "Station", 40);
  txtstate = box("txtstate", "Consignee State", 15);
  txtstatec = box("txtstatec", "State Code", 15);
  txtgstin = box("txtgstin", "Consignee GSTIN", 15);
  txtpin = box("txtpin", "Consignee PIN Code", 6);
  // Limits the PIN to digits, six at the most; the pattern also matches an empty box, so a
  // consignee without a PIN can be entered.
  txtpin->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,6}"), txtpin));
  txtkms = box("txtkms", "Distance in KMS", 4, controls::txt::Kind::Number);
  txtkms->setDecimals(0);
  txtkms->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), txtkms));
  // textEdited is raised by typing and not by setText, so the handler does not set itself off.
  // setText moves the cursor to the end, hence the saved position: a letter typed after the second
  // character leaves the cursor at 3.
  connect(txtstation, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int at = txtstation->cursorPosition();
    txtstation->setText(t.toUpper());
    txtstation->setCursorPosition(at);
  });
  top->addLayout(form);
  auto* buttons = new QHBoxLayout;
  cmdsave = new controls::btn(this, "cmdsave", "Save");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  top->addLayout(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  // Without a stored record the boxes stay blank, and the form serves to enter a new one.
  if (auto c = pp::readConsignee(shell.session, handover_.bksub, handover_.unq21)) {
    txtname->setValue(Value(c->name));
    txtadd1->setValue(Value(c->add1));
    txtadd2->setValue(Value(c->add2));
    txtadd3->setValue(Value(c->add3));
    txtcity->setValue(Value(c->city));
    txtphone->setValue(Value(c->phone));
    txtstation->setValue(Value(c->station));
    txtstate->setValue(Value(c->state));
    txtstatec->setValue(Value(c->statecode));
    txtgstin->setValue(Value(c->gstin));
    txtpin->setValue(Value(c->pin));
    txtkms->setValue(Value(c->kms));
  }
  txtname->setFocus();
}

bool invshowadd_ewaybill_proc::save() {
  auto text = [](const controls::txt* b) { return b->text().toStdString(); };
  // The values go in by position, so their order must follow the fields of Consignee. Nearly all
  // are strings, and two swapped ones would still compile and be stored in each other's place.
  pp::Consignee c{text(txtname),  text(txtadd1),    text(txtadd2),  text(txtadd3),
                  text(txtcity),  text(txtphone),   text(txtstation), text(txtstate),
                  text(txtstatec), text(txtgstin),  text(txtpin),   txtkms->value().asNumber()};
  if (!pp::saveConsignee(shell_.session, handover_.bksub, handover_.unq21, handover_.bkcode21, c,
                         handover_.menuid)) {
    return false;
  }
  accept();
  return true;
}

void invshowadd_ewaybill_proc::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openinvshowadd_ewaybill_proc(Shell& shell, const ConsigneeHandover& handover) {
  // The screen lives on the stack for the length of the modal run, and its answer is not passed on
  // to the caller.
  invshowadd_ewaybill_proc screen(shell, handover);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

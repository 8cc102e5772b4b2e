/*
 * Runs the tax category transfer for one product over a range of purchase dates and opens a
 * workbook of the bills it touched. The group picker sets group_, which filters the product
 * picker, and that sets product_, the value transfer() uses. Both start as kNoChoice, and a new
 * group puts product_ back to it. The checks and the writing are done by transferCategory; this
 * screen gathers the input and shows the outcome.
 */
#include "forms/util/cattrnsfer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/lbl.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "forms/masters/master_list.h"
#include "forms/util/prdtrnsfer.h"
#include "lib/files.h"
#include "lib/locks.h"
#include "programs/util/category_transfer.h"

namespace orv::forms::util {

namespace pu = programs::util;

cattrnsfer::cattrnsfer(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "CATTRNSFER.SCX"), group_(pu::kNoChoice), product_(pu::kNoChoice) {
  setObjectName("cattrnsfer");
  ctx_.attach(this);
  setWindowTitle("Tax Category Transfer In Purchase");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  box->addLayout(grid);
  cmbgroup = rewritePicker(this, "cmbgroup", "ccattrngrp", 1, "300",
                           [](Session& s) { return pickerCursor({"name", "code"}, pickerRows(s, "grp", {"name", "code"}), "ccattrngrp"); });
  // Reads group_ each time it runs, so a refresh() after a change of group lists the new group's
  // products.
  cmbproduct = rewritePicker(this, "cmbproduct", "ccattrnprd", 1, "300", [this](Session& s) {
    return pickerCursor({"name", "code"},
                        productsByName(s, [this](const engine::Record& r) { return r.trimmed("f_mgrp") == group_; }),
                        "ccattrnprd");
  });
  txtfrom = new controls::txt(this, "txtfrom", controls::txt::Kind::Date);
  txtto = new controls::txt(this, "txtto", controls::txt::Kind::Date);
  // The range starts as the company's whole financial year, from dtbegfyr to dtendfyr.
  txtfrom->setValue(engine::Value::date(shell.company.dtbegfyr));
  txtto->setValue(engine::Value::date(shell.company.dtendfyr));
  for (controls::txt* t : {txtfrom, txtto}) t->setMaximumWidth(110);
  txtselected = new QLineEdit(this);
  txtselected->setObjectName("txtselected");
  txtselected->setReadOnly(true);
  // Only shows the product in force, so clicks and the Tab key pass it by.
  txtselected->setFocusPolicy(Qt::NoFocus);
  int row = 0;
  grid->addWidget(new controls::lbl(this, "lblgroup", "Product Group"), row, 0);
  grid->addWidget(cmbgroup, row++, 1, 1, 3);
  grid->addWidget(new controls::lbl(this, "lblproduct", "Product Name"), row, 0);
  grid->addWidget(cmbproduct, row++, 1, 1, 3);
  grid->addWidget(new controls::lbl(this, "lblfrom", "Date From"), row, 0);
  grid->addWidget(txtfrom, row, 1);
  grid->addWidget(new controls::lbl(this, "lblto", "Date To"), row, 2);
  grid->addWidget(txtto, row++, 3);
  grid->addWidget(new controls::lbl(this, "lblselected", "Selected Product"), row, 0);
  grid->addWidget(txtselected, row++, 1, 1, 3);
  grid->setColumnStretch(3, 1);
  cmdtransfer = new controls::btn(this, "cmdtransfer", "&Transfer");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdtransfer);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  box->addStretch(1);
  for (controls::btn* b : {cmdtransfer, cmdexit}) b->setAutoDefault(true);

  // The product belonged to the old group, so product_ and its shown name are dropped before the
  // list is refilled; otherwise a transfer could run for a product no longer listed. An empty or
  // unchanged group leaves everything as it is.
  cmbgroup->interchange = [this] {
    const std::string group = cmbgroup->seleval();
    if (group.empty() || group == group_) return;
    group_ = group;
    product_ = pu::kNoChoice;
    txtselected->clear();
    cmbproduct->refresh();
  };
  // An empty value keeps the earlier product_, so the field and the name in txtselected go on
  // describing the same product.
  cmbproduct->interchange = [this] {
    const std::string product = cmbproduct->seleval();
    if (product.empty()) return;
    product_ = product;
    // The name is read from the picker's current row, which exists only when there is a cursor and
    // it is not past the end.
    if (engine::Table* c = cmbproduct->cursor(); c != nullptr && !c->eof())
      txtselected->setText(QString::fromStdString(c->trimmed("name")));
  };
  connect(cmdtransfer, &QPushButton::clicked, this, [this] { transfer(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setTabOrder(cmbgroup, cmbproduct);
  setTabOrder(cmbproduct, txtfrom);
  setTabOrder(txtfrom, txtto);
  setTabOrder(txtto, cmdtransfer);
  setTabOrder(cmdtransfer, cmdexit);
  setMinimumSize(600, 440);
  cmbgroup->setFocus();
}

// Asks no question first, and neither the dates nor the product are tested here: product_ may
// still be kNoChoice, and a refusal comes back in r with its own title.
bool cattrnsfer::transfer() {
  Ui& ui = shell_.session.ui();
  pu::CategoryTransferResult r;
  try {
    r = pu::transferCategory(shell_.session, product_, txtfrom->value().asText(), txtto->value().asText());
  } catch (const LockCancelled&) {
    return false;
  }
  if (!r.done()) {
    // The exact text decides whether a box appears, so it must match the refusal transferCategory
    // returns.
    if (r.refusal != "You are not authorized") ui.message(r.refusal, r.refusalTitle, MsgIcon::Stop);
    return false;
  }
  // Set only after a successful transfer, so after a refusal workbook() still names the file of
  // the run before. The list must be written before openDocument is given the path.
  workbook_ = tmpxlsx(shell_.session);
  pu::writeCategoryTransferList(shell_.session, r.documents, workbook_);
  ui.openDocument(workbook_);
  ui.message(pu::categoryTransferReport(r), "ORV:Alert", MsgIcon::Information);
  return true;
}

void opencattrnsfer(Shell& shell) {
  cattrnsfer screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util

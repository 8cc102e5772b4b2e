/*
 * Asks for a period and, with "Item Wise" ticked, one product, then has the production sheet
 * workbook written for them. The constructor builds the dialog with both dates set to today and
 * the product list disabled. view reads the boxes into a SheetOptions and passes it, with the
 * dialog's own xmlobj_, to productionSheetRun, whose result it returns.
 */
#include "forms/inv/productionsheet.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "controls/lbl.h"
#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/production/production_sheet.h"

namespace orv::forms::inv {

using engine::Value;

productionsheet::productionsheet(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "PRODUCTIONSHEET.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("productionsheet");
  ctx_.attach(this);
  setModal(true);
  setWindowTitle("Production Sheet");
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lblcaption", "Production Sheet"), 0, 0, 1, 4);
  g->addWidget(new controls::lbl(this, "lblfrom", "Date From"), 1, 0);
  txtfrom = new controls::txt(this, "txtfrom", controls::txt::Kind::Date);
  txtfrom->setMaximumWidth(110);
  txtfrom->setValue(Value::date(Date::today().stored()));
  g->addWidget(txtfrom, 1, 1);
  g->addWidget(new controls::lbl(this, "lblto", "To"), 1, 2);
  txtto = new controls::txt(this, "txtto", controls::txt::Kind::Date);
  txtto->setMaximumWidth(110);
  txtto->setValue(Value::date(Date::today().stored()));
  g->addWidget(txtto, 1, 3);
  chkitem = new QCheckBox("Item Wise", this);
  chkitem->setObjectName("chkitem");
  g->addWidget(chkitem, 2, 0);
  cmbproduct = new controls::dropdownlst(this, "cmbproduct");
  cmbproduct->source = [](Session& s) {
    engine::Table* prd = s.workspace().byAlias("prd");
    // Without the open table there is nothing to list, so this raises an error instead of offering
    // an empty choice.
    if (prd == nullptr) throw engine::UsageError("table prd (mprd) is not open");
    // The rows are ordered by name but carry the code as well; view later takes the name from this
    // same cursor.
    return engine::query::orderBy(*prd, [](const engine::Record& r) { return r.text("name"); }, false, {},
                                  {"name", "code"});
  };
  cmbproduct->ialias = "cprodsheet";
  cmbproduct->cols = 2;
  cmbproduct->colwidth = "300,70";
  cmbproduct->setMinimumWidth(380);
  cmbproduct->setSourcetype(3);
  cmbproduct->setEnabled(false);
  g->addWidget(cmbproduct, 2, 1, 1, 3);
  // Unticking only disables the list. A product chosen earlier stays in it, but view reads the
  // list only while the box is ticked.
  connect(chkitem, &QCheckBox::toggled, this, [this](bool on) { cmbproduct->setEnabled(on); });
  cmdview = new controls::btn(this, "cmdview", "&View");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdview);
  buttons->addWidget(cmdexit);
  g->addLayout(buttons, 3, 0, 1, 5);
  g->setColumnStretch(4, 1);
  for (controls::btn* b : {cmdview, cmdexit}) b->setAutoDefault(true);
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setMinimumSize(520, 170);
  txtfrom->setFocus();
}

std::string productionsheet::view() {
  // Both dates are needed. If one is missing, the focus goes to the empty box, the "from" box
  // first when both are, and the result is blank with no workbook run.
  const Date from = Date::fromStored(txtfrom->value().asText()), to = Date::fromStored(txtto->value().asText());
  if (from.empty() || to.empty()) {
    (from.empty() ? txtfrom : txtto)->setFocus();
    return {};
  }
  programs::production::SheetOptions o;
  o.from = from.stored();
  o.to = to.stored();
  // Without the tick, product and productName stay at their defaults, which is how a sheet of all
  // products is asked for.
  if (chkitem->isChecked()) {
    o.product = engine::trim(cmbproduct->seleval());
    // The name is taken from the cursor's current row, and stays unset when the list has no
    // cursor.
    if (engine::Table* list = cmbproduct->cursor()) o.productName = list->trimmed("name");
  }
  return programs::production::productionSheetRun(shell_.session, xmlobj_, o);
}

}  // namespace orv::forms::inv

#include "forms/util/cat_change.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/lbl.h"
#include "data/rights.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "forms/masters/master_list.h"
#include "forms/util/prdtrnsfer.h"
#include "lib/locks.h"
#include "programs/util/category_transfer.h"

namespace orv::forms::util {

namespace pu = programs::util;

namespace {

std::unique_ptr<engine::Cursor> categoriesByName(Session& s, const char* alias) {
  return pickerCursor({"name", "code"}, pickerRows(s, "stc", {"name", "code"}), alias);
}

}  // namespace

cat_change::cat_change(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "CAT_CHANGE.SCX") {
  setObjectName("cat_change");
  ctx_.attach(this);
  setWindowTitle("Tax Category Change");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  box->addLayout(grid);
  cmbfrom = rewritePicker(this, "cmbfrom", "ccatchgfrom", 1, "300", [](Session& s) { return categoriesByName(s, "ccatchgfrom"); });
  cmbto = rewritePicker(this, "cmbto", "ccatchgto", 1, "300", [](Session& s) { return categoriesByName(s, "ccatchgto"); });
  grid->addWidget(new controls::lbl(this, "lblfrom", "From"), 0, 0);
  grid->addWidget(cmbfrom, 0, 1);
  grid->addWidget(new controls::lbl(this, "lblto", "To"), 1, 0);
  grid->addWidget(cmbto, 1, 1);
  grid->setColumnStretch(1, 1);
  cmdtransfer = new controls::btn(this, "cmdtransfer", "&Transfer");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdtransfer);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  box->addStretch(1);
  for (controls::btn* b : {cmdtransfer, cmdexit}) b->setAutoDefault(true);
  connect(cmdtransfer, &QPushButton::clicked, this, [this] { transfer(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setTabOrder(cmbfrom, cmbto);
  setTabOrder(cmbto, cmdtransfer);
  setTabOrder(cmdtransfer, cmdexit);
  setMinimumSize(480, 400);
  cmbfrom->setFocus();
}

bool cat_change::transfer() {
  Ui& ui = shell_.session.ui();
  if (!data::getrights(shell_.session, shell_.company.usercd, "spcact", "1")) return false;
  const std::string from = cmbfrom->seleval(), to = cmbto->seleval();
  const std::string question = pu::categoryChangeQuestion(shell_.session, from, to);
  if (!question.empty() && !ui.question(question, "ORV:Alert", false)) return false;
  pu::CategoryChangeResult r;
  try {
    r = pu::changeCategory(shell_.session, from, to);
  } catch (const LockCancelled&) {
    return false;
  }
  if (!r.done()) {
    if (r.refusal != "You are not authorized") ui.message(r.refusal, "ORV:Alert", MsgIcon::Stop);
    return false;
  }
  ui.message("Process Complete\nProducts changed: " + std::to_string(r.products) +
                 ", price rows changed: " + std::to_string(r.priceRows),
             "ORV:Alert", MsgIcon::Information);
  return true;
}

void opencat_change(Shell& shell) {
  cat_change screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util

/*
 * Moves products and price rows from one tax category to another. The two pickers list the same
 * categories, and transfer() reads both codes once, so the question and the change work on the
 * same pair. The layout and the buttons' wiring come from layFromTo, shared with other screens of
 * this kind.
 */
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

// Called once for each picker with its own alias, so From and To have separate cursors and a move
// in one leaves the other where it was.
std::unique_ptr<engine::Cursor> categoriesByName(Session& s, const char* alias) {
  return pickerCursor({"name", "code"}, pickerRows(s, "stc", {"name", "code"}), alias);
}

}  // namespace

cat_change::cat_change(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "CAT_CHANGE.SCX") {
  setObjectName("cat_change");
  ctx_.attach(this);
  setWindowTitle("Tax Category Change");
  setModal(true);
  cmbfrom = rewritePicker(this, "cmbfrom", "ccatchgfrom", 1, "300", [](Session& s) { return categoriesByName(s, "ccatchgfrom"); });
  cmbto = rewritePicker(this, "cmbto", "ccatchgto", 1, "300", [](Session& s) { return categoriesByName(s, "ccatchgto"); });
  const FromToButtons b = layFromTo(this, cmbfrom, cmbto, "From", "To", 480, [this] { transfer(); }, [this] { leave(); });
  cmdtransfer = b.transfer;
  cmdexit = b.exit;
}

bool cat_change::transfer() {
  Ui& ui = shell_.session.ui();
  if (!data::getrights(shell_.session, shell_.company.usercd, "spcact", "1")) return false;
  const std::string from = cmbfrom->seleval(), to = cmbto->seleval();
  // An empty question means there is nothing to confirm, and the change goes ahead without asking.
  const std::string question = pu::categoryChangeQuestion(shell_.session, from, to);
  if (!question.empty() && !ui.question(question, "ORV:Alert", false)) return false;
  pu::CategoryChangeResult r;
  try {
    r = pu::changeCategory(shell_.session, from, to);
  } catch (const LockCancelled&) {
    return false;
  }
  if (!r.done()) {
    // Compared by exact text, so this wording must stay the same as the one changeCategory
    // returns.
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

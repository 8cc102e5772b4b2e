/*
 * Shows a grid of maintenance buttons that either open another screen or run a repair on the spot.
 * A screen button passes a name to openScreen, which tries the registered openers first and the
 * dispatch table second. A repair button checks the user's right, asks for confirmation, calls the
 * routine that does the work and reports the outcome. The registered openers are shared by all
 * instances of the screen, so they can be set before one exists.
 */
#include "forms/util/spcact.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <map>

#include "controls/lbl.h"
#include "data/rights.h"
#include "forms/masters/master_list.h"
#include "lib/work_areas.h"
#include "programs/lines/serial_capture.h"
#include "programs/stock/stock_repairs.h"
#include "programs/util/cess_update.h"
#include "programs/vouchers/ledger_repair.h"

namespace orv::forms::util {

namespace pv = programs::vouchers;

namespace {

// The map is created on the first call, so an opener may be registered during static
// initialization of another source file without depending on the order in which files are
// initialized.
std::map<std::string, std::function<void(Shell&)>>& openers() {
  static std::map<std::string, std::function<void(Shell&)>> registered;
  return registered;
}

constexpr const char* kAlert = "ORV:Alert";

}  // namespace

// Registering a name again replaces the earlier opener. An empty function counts as none:
// openScreen then falls through to the dispatch table.
void setSpcactOpener(const std::string& screen, std::function<void(Shell&)> open) {
  openers()[screen] = std::move(open);
}

spcact::spcact(Shell& shell) : controls::ExitOnlyDialog(true), shell_(shell), ctx_(shell.session, shell.company, "SPCACT.SCX") {
  setObjectName("spcact");
  ctx_.attach(this);
  setWindowTitle("Special Activity");
  setModal(true);
  const QString serial = QString::fromStdString(programs::lines::serialWord(shell.session));
  auto* box = new QVBoxLayout(this);
  box->addWidget(new controls::lbl(this, "lbltitle", "Merging, deletion, repairs and imports"));
  auto* grid = new QGridLayout;
  box->addLayout(grid);
  std::vector<controls::btn*> order;
  // Creates the button, stores it in the member passed by reference and places it two to a row by
  // the number already added. The sixth button has at = 5, so it goes to row 2, column 1. The
  // order of the add calls therefore sets both the grid and the Tab order.
  auto add = [&](controls::btn*& b, const char* name, const QString& caption) {
    b = new controls::btn(this, name, caption);
    b->setMinimumWidth(330);
    const int at = static_cast<int>(order.size());
    grid->addWidget(b, at / 2, at % 2);
    order.push_back(b);
  };
  add(cmdprdtrnsfer, "cmdprdtrnsfer", "Product Transfer");
  add(cmddelacs, "cmddelacs", "Delete Un-Used Accounts");
  add(cmddelbch, "cmddelbch", "Delete Unused " + serial);
  // Qt shows "&&" as one ampersand; a single one would mark the next character as the shortcut
  // key.
  add(cmddelprdcmp, "cmddelprdcmp", "Delete Un-Used  Products && Company");
  add(cmdcattrnsfer, "cmdcattrnsfer", "Tax Category Transfer in Purchase");
  add(cmdbatchtrnasfer, "cmdbatchtrnasfer", "Serial/Chessis/MDN/EMIE InterChange or Merge");
  add(cmdcbunq, "cmdcbunq", "CASH/Bank UNQ Error Update");
  add(cmdcess, "cmdcess", "Update Cess in Sales/Purchase");
  add(cmddelbchtran, "cmddelbchtran", "Delete Unwanted Transation of deleted " + serial);
  add(cmdpdi, "cmdpdi", "Delete Unwanted PDI from master");
  add(cmdcat_change, "cmdcat_change", "TAX CATEGORY CHANGE");
  add(cmdold_data_import, "cmdold_data_import", "Import && Merge Old Year ORV Data");
  add(cmdolgr, "cmdolgr", "Outstanding Repair");
  add(cmdcbkerror, "cmdcbkerror", "Cash/Bank Error Entry List");
  add(cmdhsnimport, "cmdhsnimport", "HSN List Import");
  add(cmdexit, "cmdexit", "E&xit");
  box->addStretch();

  // The names on the right are the keys openScreen looks up, so they must match the registered
  // opener or dispatch row exactly. They need not resemble the button: cmdcbkerror opens
  // "util_cbkerrorlistdelete".
  const std::pair<controls::btn*, const char*> screens[] = {
      {cmdprdtrnsfer, "prdtrnsfer"},       {cmddelacs, "delacs"},
      {cmddelbch, "delbch"},               {cmddelprdcmp, "delprdcmp"},
      {cmdcattrnsfer, "cattrnsfer"},       {cmdbatchtrnasfer, "batchtrnasfer"},
      {cmddelbchtran, "delbchtran"},       {cmdcat_change, "cat_change"},
      {cmdold_data_import, "old_data_import"}, {cmdcbkerror, "util_cbkerrorlistdelete"},
      {cmdhsnimport, "exclimporthsnpricelist_new"}};
  for (const auto& [b, screen] : screens) {
    // The name is copied into a string that the lambda owns, because the click comes after the
    // loop has ended and C++17 does not let a lambda capture a structured binding.
    const std::string name = screen;
    connect(b, &QPushButton::clicked, this, [this, name] { openScreen(name); });
  }
  connect(cmdcbunq, &QPushButton::clicked, this, [this] { renumberVouchers(); });
  connect(cmdcess, &QPushButton::clicked, this, [this] { updateCess(); });
  connect(cmdpdi, &QPushButton::clicked, this, [this] { deletePdi(); });
  connect(cmdolgr, &QPushButton::clicked, this, [this] { repairOutstanding(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  // Links each button to the one before it, starting at 1 because the first has no predecessor; 16
  // buttons give 15 links.
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  cmdprdtrnsfer->setFocus();
}

bool spcact::allowed() {
  // The repairs rewrite keys and remove rows: the full right only.
  return data::getrights(shell_.session, shell_.company.usercd, "spcact", "1");
}

// The false preselects No, so pressing Enter at once does not start a repair.
bool spcact::confirmed(const std::string& question) {
  return shell_.session.ui().question(question, kAlert, false);
}

void spcact::openScreen(const std::string& screen) {
  // A registered opener wins over a dispatch row of the same name, and the search ends with it.
  const auto found = openers().find(screen);
  if (found != openers().end() && found->second) {
    found->second(shell_);
    return;
  }
  // A screen with no menu item of its own has a dispatch row under its own
  // name (so the screen check opens it too); the button opens that.
  const DispatchEntry* entry = findDispatch(screen, shell_.company);
  if (!entry || !entry->open) {
    shell_.session.ui().message("not available in this version", kAlert, MsgIcon::Information);
    return;
  }
  entry->open(shell_);
  FLUSH(shell_.session);
}

bool spcact::renumberVouchers() {
  if (!allowed()) return false;
  if (!confirmed("Renumber the cash and bank vouchers, are you sure")) return false;
  const pv::RenumberResult r = pv::updtcblunq(shell_.session);
  // A refusal comes back in the result with its own text, which is shown in place of the
  // completion message.
  if (r.refused) {
    shell_.session.ui().message(r.message, "", MsgIcon::None);
    return false;
  }
  shell_.session.ui().message("PROCESS COMPLETE", kAlert, MsgIcon::Question);
  return true;
}

// Both tests stand before the repair call, so a false return means that nothing was touched.
bool spcact::repairOutstanding() {
  if (!allowed()) return false;
  if (!confirmed("Repair the outstanding of deleted vouchers and bills, are you sure")) return false;
  pv::upd_repairolgr(shell_.session);
  shell_.session.ui().message("PROCESS COMPLETE", kAlert, MsgIcon::Question);
  return true;
}

bool spcact::updateCess() {
  if (!allowed()) return false;
  if (!confirmed("Update the cess of every sales and purchase document, are you sure")) return false;
  const programs::util::CessUpdateResult r = programs::util::cessUpdate(shell_.session);
  // The closing text is built from the result of the update, so the user sees what this run did
  // rather than a fixed message.
  shell_.session.ui().message(programs::util::cessUpdateReport(r), "", MsgIcon::None);
  return true;
}

bool spcact::deletePdi() {
  if (!allowed()) return false;
  if (!shell_.session.ui().question("are you sure", kAlert, false)) return false;
  const programs::stock::PdiDeletion r = programs::stock::delpdi(shell_.session);
  // Builds one text with the count first and then a line for each row that was kept. Three
  // deletions and one kept code P1 give "Process done", "Deleted: 3" and "Kept P1: " followed by
  // its reason.
  std::string text = "Process done";
  text += "\nDeleted: " + std::to_string(r.deleted.size());
  for (const programs::stock::PdiDeletion::Kept& k : r.kept) text += "\nKept " + k.code + ": " + k.reason;
  shell_.session.ui().message(text, kAlert, MsgIcon::Information);
  return true;
}

void openspcact(Shell& shell) {
  spcact screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util

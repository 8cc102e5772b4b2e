/*
 * Lists the tax categories by name and shows the rates, kind and account names of the current one.
 * codes_ runs parallel to the list rows and turns the list position into a category code;
 * srchcode_ remembers that code over a rebuild. The CodeList base handles rights, hand-over and
 * delete confirmation, and calls back into runEntry(), deleteRow() and rebuild().
 */
#include "forms/masters/mastax.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/rights.h"
#include "engine/number.h"
#include "engine/query.h"
#include "forms/masters/master_list.h"
#include "forms/masters/mastaxadd.h"
#include "programs/masters/packs.h"
#include "programs/masters/tax_category.h"

namespace orv::forms::masters {

using engine::Value;
namespace pm = programs::masters;

namespace {

std::string shown(double v, int decimals) {
  return pm::trimmedText(engine::formatNumber(v, 20, decimals).value_or(""));
}

}  // namespace

mastax::mastax(Shell& shell) : CodeList(shell, "taxmas"), shell_(shell), ctx_(shell.session, shell.company, "MASTAX.SCX") {
  setObjectName("mastax");
  ctx_.attach(this);
  setWindowTitle("Tax Master");
  list = new controls::clist(this, "lsttax");
  list->setColnos(1);
  list->setColwdth("300");
  list->setColhdng("GROUP NAME");
  list->InteractiveChange = [this] { showCurrent(); };
  auto* panel = new QFormLayout;
  for (const char* caption : {"Tax Description", "Short Name", "Tax Rate", "CST Rate", "Surcharge Rate", "Tax Type",
                              "Opening Stock A/c", "Purchase A/c", "Sales A/c", "Closing Stock A/c", "Tax A/c",
                              "Purchase Return A/c", "Sales Return A/c", "Purchase Out of State A/c"}) {
    auto* value = new QLabel(this);
    panel->addRow(caption, value);
    // The caption is the key by which showCurrent() and panel() find the label. The labels must
    // exist before rebuild() runs, because that fills them.
    panel_[caption] = value;
  }
  // The empty fourth entry is the refresh action, which has no button; F5 reaches rebuild()
  // through handleKey().
  const ListButtons made = makeListButtons(this, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}});
  cmdadd = made.add;
  cmdedit = made.edit;
  cmddel = made.del;
  cmdexit = made.exit;
  auto* middle = new QHBoxLayout;
  middle->addWidget(list);
  middle->addLayout(panel);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : {cmdadd, cmdedit, cmddel, cmdexit}) buttons->addWidget(w);
  auto* top = new QVBoxLayout(this);
  top->addLayout(middle);
  top->addLayout(buttons);
  list->start();
  rebuild();
  setCurrent(codes_.empty() ? -1 : 0);
}

// codes_ and the visible rows are filled from the same sorted cursor, so position i means the same
// category in both. The remembered category is then selected again; if it is gone the first row is
// taken, and -1 stands for an empty list.
void mastax::rebuild() {
  auto rows = engine::query::orderBy(pm::requireTable(shell_.session, "stc"),
                                     [](const engine::Record& r) { return r.text("name"); }, false, {},
                                     {"name", "code"});
  codes_.clear();
  for (rows->goTop(); !rows->eof(); rows->skip()) codes_.push_back(rows->trimmed("code"));
  list->list1->setRows(*rows, {"name"});
  const auto at = std::find(codes_.begin(), codes_.end(), srchcode_);
  setCurrent(at != codes_.end() ? static_cast<int>(at - codes_.begin()) : (codes_.empty() ? -1 : 0));
}

// Fills the panel directly instead of relying on the list's InteractiveChange. With -1 there is no
// current code and the panel goes blank.
void mastax::setCurrent(int row) {
  list->list1->setCurrentRowIndex(row);
  showCurrent();
}

void mastax::showCurrent() {
  // Cleared before the early returns, so that an empty list or an unreadable category does not
  // leave the previous values standing.
  for (auto& [caption, label] : panel_) label->clear();
  const std::string code = current();
  if (code.empty()) return;
  srchcode_ = code;
  const std::optional<pm::TaxCategory> c = pm::readTaxCategory(shell_.session, code);
  if (!c) return;
  // Looks up an account's name by code. A blank code is not sought at all and gives a blank name,
  // as does a code that is not in the table.
  auto accountName = [&](const std::string& account) {
    engine::Table& mas = pm::requireTable(shell_.session, "mas");
    mas.setOrder("code");
    return !account.empty() && mas.seek(account) ? mas.trimmed("name") : std::string();
  };
  // The order is that of the first eight entries of TaxCategory::accounts, so captions[4], "Tax
  // A/c", takes accounts[4]. The texts must equal the captions used in the constructor: a label
  // whose caption has no value here would show blank. The four GST and cess accounts of the entry
  // screen are not shown.
  const std::array<const char*, 8> captions = {"Opening Stock A/c", "Purchase A/c",       "Sales A/c",
                                               "Closing Stock A/c", "Tax A/c",            "Purchase Return A/c",
                                               "Sales Return A/c",  "Purchase Out of State A/c"};
  std::map<std::string, std::string> values = {{"Tax Description", c->name},
                                               {"Short Name", c->shortName},
                                               {"Tax Rate", shown(c->strate, 2)},
                                               {"CST Rate", shown(c->cst, 2)},
                                               {"Surcharge Rate", shown(c->scst, 2)},
                                               {"Tax Type", pm::taxKindName(c->kind)}};
  // An account the category does not carry shows blank, not another one.
  for (std::size_t i = 0; i < captions.size(); ++i) values[captions[i]] = accountName(c->accounts[i]);
  for (auto& [caption, label] : panel_) label->setText(QString::fromStdString(values[caption]));
}

std::string mastax::panel(const std::string& caption) const {
  auto it = panel_.find(caption);
  return it == panel_.end() ? std::string() : it->second->text().toStdString();
}

// The entry screen works on the same hand-over as CodeList::openEntry(), which reads the saved
// code from it after this returns.
void mastax::runEntry(controls::MasterCall& call) {
  mastaxadd screen(call);
  runModal(shell_.session, screen);
}

// CodeList::del() has asked for rights and confirmation before this, and rebuilds the list
// afterwards.
void mastax::deleteRow(const std::string& code) { pm::deleteTaxCategory(shell_.session, code); }

void mastax::keyPressEvent(QKeyEvent* e) {
  if (!handleKey(*e)) QDialog::keyPressEvent(e);
}

void openmastax(Shell& shell) {
  mastax screen(shell);
  // The maximized state must be set before openSized(), which reads the window state to choose
  // between a maximized and a fixed screen.
  screen.showMaximized();
  openSized(screen);
}

}  // namespace orv::forms::masters

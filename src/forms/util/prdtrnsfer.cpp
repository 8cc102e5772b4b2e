/*
 * Supplies the pickers and the From/To layout that rewrite screens share, and builds on them the
 * screen that merges one product into another. Rows are read from an open table as text, copied
 * into a cursor of their own and offered by a dropdown, so browsing a picker does not move the
 * table. The code chosen comes back through seleval() and goes to the merge. A transfer passes the
 * right check first, then the question, then the merge, and ends with refreshed pickers and a
 * report.
 */
#include "forms/util/prdtrnsfer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/lbl.h"
#include "data/rights.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "forms/masters/master_list.h"
#include "lib/locks.h"
#include "programs/util/product_merge.h"

namespace orv::forms::util {

namespace pu = programs::util;

std::unique_ptr<engine::Cursor> pickerCursor(const std::vector<std::string>& columns,
                                             const std::vector<std::vector<std::string>>& rows,
                                             const char* alias) {
  // Each column as wide as its longest value, so a code comes back as
  // stored, without blanks after it.
  std::vector<engine::Field> fields;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // Starting at 1 keeps a column without rows, or with empty values only, from getting a field
    // of width zero.
    std::size_t width = 1;
    for (const std::vector<std::string>& r : rows)
      if (i < r.size()) width = std::max(width, r[i].size());
    // With the values "Soap" and "Shampoo" the width becomes 7; a value of 300 characters still
    // gives a field of 254.
    fields.push_back({columns[i], 'C', static_cast<int>(std::min<std::size_t>(width, 254)), 0});
  }
  auto out = std::make_unique<engine::Cursor>(std::move(fields), alias);
  for (const std::vector<std::string>& r : rows) {
    std::vector<std::pair<std::string, engine::Value>> values;
    // A row shorter than `columns` leaves its last fields unset, and cells beyond the last column
    // are ignored.
    for (std::size_t i = 0; i < columns.size() && i < r.size(); ++i) values.emplace_back(columns[i], engine::Value(r[i]));
    out->appendRecord(values);
  }
  out->goTop();
  return out;
}

controls::dropdownlst* rewritePicker(QWidget* parent, const char* name, const char* alias, int cols,
                                     const std::string& widths,
                                     std::function<std::unique_ptr<engine::Cursor>(Session&)> rows,
                                     const char* order) {
  auto* list = new controls::dropdownlst(parent, name);
  list->source = std::move(rows);
  list->ialias = alias;
  list->cols = cols;
  list->colwidth = widths;
  list->codevalue = "code";
  list->iorder = order;
  int width = 0;
  // Adds up the comma-joined widths. For "300,200" the first pass finds the comma at 3, adds 300
  // and moves to 4; the second finds none, adds 200 and jumps to the end, giving 500. Each part
  // must start with a number, since std::stoi throws otherwise.
  for (std::size_t at = 0; at < widths.size();) {
    const std::size_t comma = widths.find(',', at);
    width += std::stoi(widths.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    at = comma == std::string::npos ? widths.size() : comma + 1;
  }
  // The 500 of the example plus 20 is 520, which the cap brings down to 420; widths of 100,100
  // would give 220.
  list->setMinimumWidth(std::min(width + 20, 420));
  list->setSourcetype(3);
  return list;
}

std::vector<std::vector<std::string>> pickerRows(Session& session, const char* alias,
                                                 const std::vector<std::string>& fields,
                                                 const std::function<bool(const engine::Record&)>& keep) {
  std::vector<std::vector<std::string>> out;
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return out;
  engine::TablePlace place(*t);
  // A filter left on the table would hide rows from the picker, so it is cleared before the loop;
  // `keep` alone decides what is left out.
  t->setFilter({});
  t->setOrder("");
  for (t->goTop(); !t->eof(); t->skip()) {
    const engine::Record r = t->record();
    if (keep && !keep(r)) continue;
    std::vector<std::string>& row = out.emplace_back();
    for (const std::string& f : fields) row.push_back(r.trimmed(f));
  }
  // Compares the first field byte by byte, so "Zebra" comes before "apple". Rows with equal names
  // stay in the order they were read. `fields` must name at least one field, because a[0] is read
  // without a test.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
  return out;
}

FromToButtons layFromTo(QDialog* screen, controls::dropdownlst* from, controls::dropdownlst* to,
                        const QString& fromCaption, const QString& toCaption, int minimumWidth,
                        std::function<void()> transfer, std::function<void()> leave) {
  auto* box = new QVBoxLayout(screen);
  auto* grid = new QGridLayout;
  box->addLayout(grid);
  grid->addWidget(new controls::lbl(screen, "lblfrom", fromCaption), 0, 0);
  grid->addWidget(from, 0, 1);
  grid->addWidget(new controls::lbl(screen, "lblto", toCaption), 1, 0);
  grid->addWidget(to, 1, 1);
  grid->setColumnStretch(1, 1);
  FromToButtons b{new controls::btn(screen, "cmdtransfer", "&Transfer"), new controls::btn(screen, "cmdexit", "E&xit")};
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(b.transfer);
  buttons->addWidget(b.exit);
  box->addLayout(buttons);
  box->addStretch(1);
  // In a QDialog, Enter presses the auto-default button that has the focus, so both buttons can be
  // worked from the keyboard.
  for (controls::btn* button : {b.transfer, b.exit}) button->setAutoDefault(true);
  QObject::connect(b.transfer, &QPushButton::clicked, screen, std::move(transfer));
  QObject::connect(b.exit, &QPushButton::clicked, screen, std::move(leave));
  // Each call places its second widget after its first, so the chain has to be built from the
  // front: From, To, Transfer, Exit.
  QWidget::setTabOrder(from, to);
  QWidget::setTabOrder(to, b.transfer);
  QWidget::setTabOrder(b.transfer, b.exit);
  screen->setMinimumSize(minimumWidth, 400);
  from->setFocus();
  return b;
}

namespace {

std::unique_ptr<engine::Cursor> allProducts(Session& s, const char* alias) {
  return pickerCursor({"name", "code"}, productsByName(s), alias);
}

}  // namespace

prdtrnsfer::prdtrnsfer(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "PRDTRNSFER.SCX") {
  setObjectName("prdtrnsfer");
  ctx_.attach(this);
  setWindowTitle("Product Transfer");
  setModal(true);
  // The cursor's fields have to include "code", which rewritePicker sets as the value, and "name",
  // its default order; allProducts supplies both.
  cmbfrom = rewritePicker(this, "cmbfrom", "cprdtrnfrom", 2, "300,200", [](Session& s) { return allProducts(s, "cprdtrnfrom"); });
  cmbto = rewritePicker(this, "cmbto", "cprdtrnto", 2, "300,200", [](Session& s) { return allProducts(s, "cprdtrnto"); });
  const FromToButtons b = layFromTo(this, cmbfrom, cmbto, "Transfer From", "Transfer To", 600, [this] { transfer(); },
                                    [this] { leave(); });
  cmdtransfer = b.transfer;
  cmdexit = b.exit;
}

// Both the right check and the question come before the merge, so a user without the right is
// never asked and a No changes nothing. The 2 makes No the preselected button.
bool prdtrnsfer::transfer() {
  Ui& ui = shell_.session.ui();
  if (!data::getrights(shell_.session, shell_.company.usercd, "spcact", "1")) return false;
  if (ui.message("Are You Sure, This Can't UNDO", "ORV:Alert", MsgIcon::Stop, MsgButtons::YesNo, 2) != MsgAnswer::Yes)
    return false;
  pu::ProductMergeResult r;
  try {
    r = pu::mergeProducts(shell_.session, cmbfrom->seleval(), cmbto->seleval());
  } catch (const LockCancelled&) {
    return false;  // the user stopped a lock wait: nothing written
  }
  if (!r.merged()) {
    // The authorization refusal ends without a message here. It is recognised by its exact text,
    // so a change of that wording in mergeProducts would make the message appear.
    if (r.refusal != "You are not authorized") ui.message(r.refusal, "ORV:Alert", MsgIcon::Stop);
    return false;
  }
  // The merge has removed the From product, so both pickers are refreshed before the report is
  // shown.
  cmbfrom->refresh();
  cmbto->refresh();
  ui.message(pu::productMergeReport(r), "ORV:Message", MsgIcon::None);
  return true;
}

void openprdtrnsfer(Shell& shell) {
  prdtrnsfer screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util

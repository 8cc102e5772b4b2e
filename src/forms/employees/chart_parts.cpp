/*
 * Drives a screen that steps through a list of dated entries and works on the rows of the one
 * shown, plus a small dialog that picks an account and adds it. Buttons and function keys end in
 * the handlers of `ChartScreen`, which call the derived chart's hooks and finish by calling
 * `showEntry`. The position is kept as a key, `unq_`, not an index, so it survives a reload of
 * `entries_`. Nothing here assigns `unq_`, so `showEntry` has to. The derived chart must create
 * `buttons` and `grid` before it calls `wireChart`.
 */
#include "forms/employees/chart_parts.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "controls/lbl.h"
#include "data/rights.h"
#include "forms/masters/master_list.h"
#include "engine/text.h"

#include "engine/value.h"
#include "lib/date.h"

namespace orv::forms::employees {

using engine::Value;

ChartButtons makeChartButtons(QDialog* screen, QVBoxLayout* top) {
  ChartButtons b{};
  b.cmdfirst = new controls::btn(screen, "cmdfirst", "First");
  b.cmdprev = new controls::btn(screen, "cmdprev", "Previous");
  b.cmdnext = new controls::btn(screen, "cmdnext", "Next");
  b.cmdlast = new controls::btn(screen, "cmdlast", "Last");
  b.cmdfind = new controls::btn(screen, "cmdfind", "Find");
  b.txtfind = new controls::txt(screen, "txtfind", controls::txt::Kind::Date);
  // Find starts on today's date, so pressing it untouched looks for today's entry.
  b.txtfind->setValue(Value::date(Date::today().stored()));
  b.txtfind->setMinimumWidth(100);
  b.txtfind->setMaximumWidth(110);
  auto* row = new QHBoxLayout;
  // The casts give the braced list one element type; a mix of `btn*` and `txt*` would not compile.
  for (QWidget* w : {static_cast<QWidget*>(b.cmdfirst), static_cast<QWidget*>(b.cmdprev),
                     static_cast<QWidget*>(b.cmdnext), static_cast<QWidget*>(b.cmdlast),
                     static_cast<QWidget*>(b.cmdfind), static_cast<QWidget*>(b.txtfind)})
    row->addWidget(w);
  row->addStretch(1);
  top->addLayout(row);
  b.cmdrowadd = new controls::btn(screen, "cmdrowadd", "Add");
  b.cmdrowdel = new controls::btn(screen, "cmdrowdel", "Delete");
  b.cmdrowsave = new controls::btn(screen, "cmdrowsave", "Save");
  b.cmdrefresh = new controls::btn(screen, "cmdrefresh", "Refresh Grid");
  b.cmdadd = new controls::btn(screen, "cmdadd", "Add (F2)");
  b.cmdedit = new controls::btn(screen, "cmdedit", "Edit (F3)");
  b.cmddel = new controls::btn(screen, "cmddel", "Delete(F4)");
  b.cmdexit = new controls::btn(screen, "cmdexit", "Exit");
  return b;
}

// Rows stack in `top` in the order of the calls, so the caller places the grid by adding it before
// or after this.
void addRowButtons(const ChartButtons& b, QVBoxLayout* top) {
  auto* row = new QHBoxLayout;
  for (QWidget* w : {b.cmdrowadd, b.cmdrowdel, b.cmdrowsave, b.cmdrefresh}) row->addWidget(w);
  row->addStretch(1);
  top->addLayout(row);
}

void addBottomButtons(const ChartButtons& b, QVBoxLayout* top) {
  auto* row = new QHBoxLayout;
  for (QWidget* w : {b.cmdadd, b.cmdedit, b.cmddel, b.cmdexit}) row->addWidget(w);
  row->addStretch(1);
  top->addLayout(row);
}

// The empty list is tested first, so -1 means only that, and -2 and 2 can index safely afterwards.
// With 5 entries, `at` 4 and step 1 the target is 5, out of range, so the result stays 4; step -1
// gives 3.
int steppedEntry(int at, int count, int step) {
  if (count <= 0) return -1;
  if (step == -2) return 0;
  if (step == 2) return count - 1;
  const int to = at + step;
  return to < 0 || to >= count ? at : to;
}

// A `current` that is blank or not in the list counts as index 0: in A, B, C a step of 1 from a
// blank key gives B. If a key occurred twice, the last match would count.
std::string movedTo(const std::vector<ChartEntry>& entries, const std::string& current, int step) {
  int at = 0;
  for (std::size_t k = 0; k < entries.size(); ++k)
    if (entries[k].unq == current) at = static_cast<int>(k);
  const int to = steppedEntry(at, static_cast<int>(entries.size()), step);
  return to < 0 ? std::string() : entries[static_cast<std::size_t>(to)].unq;
}

// Compares the dates as text, so `date` must be written the same way as `ChartEntry::date`.
std::string entryOfDate(const std::vector<ChartEntry>& entries, const std::string& date) {
  for (const ChartEntry& e : entries)
    if (e.date == date) return e.unq;
  return {};
}

// The bound `k + 1 < size` keeps `k + 1` valid and is also right for an empty list, where `size()
// - 1` would wrap round.
std::string entryAfter(const std::vector<ChartEntry>& entries, const std::string& current) {
  for (std::size_t k = 0; k + 1 < entries.size(); ++k)
    if (entries[k].unq == current) return entries[k + 1].unq;
  return current;
}

std::string stillThereOrLast(const std::vector<ChartEntry>& entries, const std::string& noted) {
  for (const ChartEntry& e : entries)
    if (e.unq == noted) return noted;
  return entries.empty() ? std::string() : entries.back().unq;
}

// `shell_` is a reference and `menu_` a bare pointer, neither of them a copy, so both must outlive
// the screen.
ChartScreen::ChartScreen(Shell& shell, const char* scx, const char* menu, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, scx), menu_(menu) {}

// Call it once, since a second call would connect every button twice and run each handler twice
// per click. It reaches the pure virtual `listEntries` and `showEntry`, so it belongs in the
// derived class, after everything those two use is built.
void ChartScreen::wireChart(const std::vector<QWidget*>& order) {
  const ChartButtons& b = buttons;
  connect(b.cmdfirst, &QPushButton::clicked, this, [this] { move(-2); });
  connect(b.cmdprev, &QPushButton::clicked, this, [this] { move(-1); });
  connect(b.cmdnext, &QPushButton::clicked, this, [this] { move(1); });
  connect(b.cmdlast, &QPushButton::clicked, this, [this] { move(2); });
  connect(b.cmdfind, &QPushButton::clicked, this, [this] { find(); });
  connect(b.cmdrowadd, &QPushButton::clicked, this, [this] { addRow(); });
  connect(b.cmdrowdel, &QPushButton::clicked, this, [this] { deleteRow(); });
  connect(b.cmdrowsave, &QPushButton::clicked, this, [this] { saveGrid(); });
  connect(b.cmdrefresh, &QPushButton::clicked, this, [this] { refreshGrid(); });
  connect(b.cmdadd, &QPushButton::clicked, this, [this] { addEntry(); });
  connect(b.cmdedit, &QPushButton::clicked, this, [this] { editEntry(); });
  connect(b.cmddel, &QPushButton::clicked, this, [this] { deleteEntry(); });
  connect(b.cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });
  // Latches on: an invalid index, as when the grid loses its current row, does not clear it. The
  // connection is to the present selection model, so the grid's model must be set before this and
  // not replaced later.
  connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& at) { rowVisited_ = rowVisited_ || at.isValid(); });
  // Links neighbours in pairs, so three widgets need two calls and an empty or single-item `order`
  // needs none.
  for (std::size_t k = 1; k < order.size(); ++k) setTabOrder(order[k - 1], order[k]);
  for (QWidget* w : order) w->installEventFilter(this);
  reloadList();
  showEntry(entries_.empty() ? std::string() : entries_.back().unq);
  (entries_.empty() ? static_cast<QWidget*>(b.cmdadd) : static_cast<QWidget*>(grid))->setFocus();
}

void ChartScreen::reloadList() { entries_ = listEntries(); }

void ChartScreen::tell(const programs::employees::EmployeeSave& done) {
  if (!done.saved() && !done.rightsRefused) shell_.session.ui().message(done.refusal, "ORV:Error", MsgIcon::Stop);
}

void ChartScreen::move(int step) { showEntry(movedTo(entries_, unq_, step)); }

// When no entry has the date, the one shown stays as it is.
void ChartScreen::find() {
  const std::string found = entryOfDate(entries_, std::string(engine::trim(buttons.txtfind->value().asText())));
  if (found.empty()) {
    shell_.session.ui().message(programs::employees::kDateNotFound, "ORV:Error", MsgIcon::Stop);
    return;
  }
  showEntry(found);
}

// The list is reloaded before the entry is shown, because a key missing from `entries_` would make
// the next move start from index 0. A blank result means nothing was saved, and the former entry
// is shown again.
void ChartScreen::addEntry() {
  if (!data::getrights(shell_.session, shell_.company.usercd, menu_, "136")) return;
  const std::string saved = openEntry(true, "xxx222xxx");
  reloadList();
  showEntry(saved.empty() ? unq_ : saved);
}

void ChartScreen::editEntry() {
  if (unq_.empty() || !data::getrights(shell_.session, shell_.company.usercd, menu_, "146")) return;
  openEntry(false, unq_);
  reloadList();
  showEntry(unq_);
}

void ChartScreen::deleteEntry() {
  if (unq_.empty() || !data::getrights(shell_.session, shell_.company.usercd, menu_, "1")) return;
  if (!askedYes(shell_.session, "Are You Sure", "ORV:Confirmation")) return;
  // Must be noted before the removal, while `unq_` still has a place in the list. In A, B, C,
  // deleting B notes C and shows C; deleting C notes C itself, which is then gone, so
  // `stillThereOrLast` falls back to B.
  const std::string noted = entryAfter(entries_, unq_);
  tell(removeEntry(unq_));
  reloadList();
  showEntry(stillThereOrLast(entries_, noted));
}

void ChartScreen::addRow() {
  if (!rowVisited_ || unq_.empty()) return;
  if (!data::getrights(shell_.session, shell_.company.usercd, menu_, "136")) return;
  openRowAdd(unq_);
  showEntry(unq_);
}

void ChartScreen::deleteRow() {
  if (!rowVisited_ || unq_.empty()) return;
  const int row = grid->currentIndex().row();
  // `rowVisited_` only tells that some row was once current; the grid may have none now, giving
  // row -1.
  if (row < 0 || row >= grid->rows()) return;
  if (!askedYes(shell_.session, "Are You Sure", "ORV:Alert")) return;
  tell(removeRow(unq_, grid->value(row, grid->column("eunq")).toStdString()));
  showEntry(unq_);
}

void ChartScreen::saveGrid() {
  if (!rowVisited_ || unq_.empty()) return;
  const programs::employees::EmployeeSave done = saveRows();
  // Showing the entry reads it again from the tables and would overwrite what was typed, so an
  // ordinary refusal returns first. A rights refusal goes on and shows the stored rows.
  if (!done.saved() && !done.rightsRefused) {
    tell(done);
    return;  // the typed values stay for mending
  }
  showEntry(unq_);
}

// Values typed in the grid but not saved are replaced by the stored ones.
void ChartScreen::refreshGrid() { showEntry(unq_); }

void ChartScreen::exitScreen() {
  if (!exitConfirmed(shell_.session)) return;
  QDialog::reject();
}

void ChartScreen::reject() { QDialog::reject(); }

// By default every watched widget gives up these keys; a chart overrides this to let some widget
// keep them.
bool ChartScreen::takesEntryKeys(QObject*) const { return true; }

// Other keys must reach `QDialog`, which turns Esc into `reject`.
void ChartScreen::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F2: addEntry(); return;
    case Qt::Key_F3: editEntry(); return;
    case Qt::Key_F4: deleteEntry(); return;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

// A focused widget would get the key first, so it is caught here and `true` stops the widget from
// handling it as well. While a grid cell is being edited the key is left to the editor. The cast
// relies on `isListFunctionKey` having been tested first.
bool ChartScreen::eventFilter(QObject* watched, QEvent* event) {
  if (masters::isListFunctionKey(event) && takesEntryKeys(watched) && !grid->editing()) {
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

std::unique_ptr<engine::Cursor> accountCursor(const std::vector<programs::employees::EmployeeAccount>& accounts,
                                              const char* alias) {
  // `accountList` refers to the fields "name" and "code" by these names, so a rename must be made
  // in both places.
  auto c = std::make_unique<engine::Cursor>(
      std::vector<engine::Field>{{"name", 'C', 30, 0}, {"city", 'C', 20, 0}, {"code", 'C', 6, 0}}, alias);
  for (const programs::employees::EmployeeAccount& a : accounts)
    c->appendRecord({{"name", Value(a.name)}, {"city", Value(a.city)}, {"code", Value(a.code)}});
  // Leaves the cursor on the first account, not wherever appending ended.
  c->goTop();
  return c;
}

// `accounts` is stored, not called here, so it must own whatever it captures. Two columns are
// shown, 220 and 120 wide, while the chosen value comes from the third field, `code`.
controls::dropdownlst* accountList(QWidget* parent, const QString& name, const char* alias,
                                   std::function<std::unique_ptr<engine::Cursor>(Session&)> accounts) {
  auto* list = new controls::dropdownlst(parent, name);
  list->source = std::move(accounts);
  list->ialias = alias;
  list->iorder = "name";
  list->codevalue = "code";
  list->cols = 2;
  list->colwidth = "220,120";
  list->setMinimumWidth(320);
  list->setSourcetype(3);
  return list;
}

AccountPickScreen::AccountPickScreen(Shell& shell, const char* name, const char* scx, const QString& title,
                                     const QString& caption, const char* listName, const char* alias,
                                     std::function<std::vector<programs::employees::EmployeeAccount>(Session&)> accounts,
                                     Add add, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, scx), add_(std::move(add)) {
  setObjectName(name);
  ctx_.attach(this);
  setWindowTitle(title);
  setModal(true);
  auto* grid = new QGridLayout;
  grid->addWidget(new controls::lbl(this, QString("lbl") + listName, caption), 0, 0);
  // The lambda can run after the constructor has returned, so it captures its own copy of the
  // alias, not the caller's pointer.
  const std::string cursor = alias;
  cmblist = accountList(this, listName, alias,
                        [accounts, cursor](Session& s) { return accountCursor(accounts(s), cursor.c_str()); });
  grid->addWidget(cmblist, 0, 1);
  grid->setColumnStretch(1, 1);
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  setTabOrder(cmblist, cmdsave);
  setTabOrder(cmdsave, cmdexit);
  cmblist->setSelevalNew("");
  cmblist->setFocus();
}

// Returns true only when the row was added and the dialog closed. A blank choice and a rights
// refusal return false without a message here; another refusal is shown and the focus goes back to
// the list for a new choice.
bool AccountPickScreen::save() {
  const std::string code(engine::trim(cmblist->seleval()));
  if (code.empty()) return false;
  const programs::employees::EmployeeSave done = add_(shell_.session, code);
  if (done.rightsRefused) return false;
  if (!done.saved()) {
    shell_.session.ui().message(done.refusal, "ORV:Error", MsgIcon::Stop);
    cmblist->setFocus();
    return false;
  }
  accept();
  return true;
}

void AccountPickScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The 2 preselects the second button, No, and any answer but Yes counts as a no.
bool askedYes(Session& session, const std::string& question, const char* title) {
  return session.ui().message(question, title, MsgIcon::Question, MsgButtons::YesNo, 2) == MsgAnswer::Yes;
}

// Asks whether or not anything is unsaved, and leaves the closing to the caller.
bool exitConfirmed(Session& session) {
  return askedYes(session, "Are You Sure to Exit? Save your work before exit", "ORV:Alert");
}

}  // namespace orv::forms::employees

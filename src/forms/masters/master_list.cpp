/*
 * Carries the shared workings of the master lists: opening screens, passing mode and key to an
 * entry screen, and the add, edit, delete and refresh actions behind buttons and function keys.
 * MasterListScreen is a whole dialog that keeps its rows in rows_; CodeList is a lighter base for
 * a dialog that builds its own layout and keeps codes in codes_. In both, an action checks the
 * rights, fills the session's hand-over, runs the entry screen, and then reads code21 to find the
 * row to show.
 */
#include "forms/masters/master_list.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <QHBoxLayout>

#include "data/rights.h"
#include "engine/error.h"
#include "engine/text.h"

namespace orv::forms::masters {

// Goes by the window state, so a screen that should open maximized must have that state set before
// this is asked.
controls::ScreenSize sizeOf(const QDialog& screen) {
  return screen.windowState().testFlag(Qt::WindowMaximized) ? controls::ScreenSize::Maximized
                                                            : controls::ScreenSize::Fixed;
}

void runModal(Session& session, QDialog& screen) {
  ModalScreens& modal = session.part<ModalScreens>();
  // A `run` function set in the session's ModalScreens part takes the place of the normal opening;
  // without one the screen opens through openSized().
  if (modal.run)
    modal.run(screen);
  else
    openSized(screen);
}

int openSized(QDialog& screen) {
  const controls::ScreenSize size = sizeOf(screen);
  // A fixed window takes the size its layout asks for, not Qt's default.
  if (size == controls::ScreenSize::Fixed) screen.adjustSize();
  return controls::openScreen(screen, size);
}

// Must run before the entry screen is built, since that reads the values in its constructor. An
// add gets a blank code21 whatever key was passed, so a code found there later is one that was
// saved. frmmaster tells the entry it was called from a list. The returned reference is the
// session's own object, not a copy.
controls::MasterHandover& handOver(Session& session, bool adding, const std::string& key) {
  controls::MasterHandover& h = controls::masterHandover(session);
  h.code21 = adding ? std::string() : key;
  h.addmode = adding;
  h.frmmaster = true;
  return h;
}

// Builds the screen but does not load it: the rows come from the derived class's query(), which
// can't be reached from here. The derived constructor has to call refreshList() once its own
// controls exist.
MasterListScreen::MasterListScreen(Shell& shell, const Layout& layout)
    : shell_(shell), ctx_(shell.session, shell.company, layout.scx), layout_(layout) {
  setObjectName(QString::fromStdString(layout.object));
  setWindowTitle(QString::fromStdString(layout.caption));
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMaximized);
  ctx_.attach(this);
  auto* box = new QVBoxLayout(this);
  heading = new controls::lbl(this, "lblheading", QString::fromStdString(layout.heading));
  box->addWidget(heading);
  list = new controls::clist(this, "lstmaster");
  list->title = layout.listTitle;
  list->setColnos(layout.columns);
  list->setColwdth(layout.widths);
  list->setColhdng(layout.headings);
  list->InteractiveChange = [this] {
    if (const ListRow* row = currentRow()) srchcode = row->code;
    rowChanged();
  };
  box->addWidget(list, 1);
  auto* buttons = new QHBoxLayout;
  const ListButtons made = makeListButtons(this, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}});
  cmdadd = made.add;
  cmdedit = made.edit;
  cmddel = made.del;
  cmdexit = made.exit;
  for (controls::btn* b : {cmdadd, cmdedit, cmddel, cmdexit}) buttons->addWidget(b);
  box->addLayout(buttons);
  list->start();
  // Key presses go to the list while it has the focus; the filter lets the screen see the function
  // keys first.
  list->list1->installEventFilter(this);
}

MasterListScreen::~MasterListScreen() = default;

// The list position is used as an index into rows_, so both must hold the same rows in the same
// order. The pointer becomes invalid when refreshList() replaces rows_.
const ListRow* MasterListScreen::currentRow() const {
  const int index = list->list1->currentRowIndex();
  if (index < 0 || index >= static_cast<int>(rows_.size())) return nullptr;
  return &rows_[static_cast<std::size_t>(index)];
}

// Sets srchcode and calls rowChanged() itself, doing the same work as the list's
// InteractiveChange. A position out of range changes nothing.
void MasterListScreen::selectRow(int index) {
  if (index < 0 || index >= rowCount()) return;
  list->list1->setCurrentRowIndex(index);
  srchcode = rows_[static_cast<std::size_t>(index)].code;
  rowChanged();
}

bool MasterListScreen::selectCode(const std::string& code) {
  for (int i = 0; i < rowCount(); ++i)
    if (rows_[static_cast<std::size_t>(i)].code == code) {
      selectRow(i);
      return true;
    }
  return false;
}

void MasterListScreen::refreshList() {
  // Read first, because the selection below overwrites srchcode. A screen that does not keep its
  // row asks for a blank code and so normally lands on the first row.
  const std::string keep = keepsRowOnRefresh() ? srchcode : std::string();
  rows_ = query();
  // The list shows a cursor of the rows: one text field per column.
  std::vector<engine::Field> fields;
  // The fields are named c1, c2 and so on, up to the number of columns. A row with fewer cells
  // leaves the remaining columns without a value, and extra cells are dropped.
  for (int c = 0; c < layout_.columns; ++c) fields.push_back({"c" + std::to_string(c + 1), 'C', 254, 0});
  cursor_ = std::make_unique<engine::Cursor>(fields, layout_.object);
  for (const ListRow& row : rows_) {
    std::vector<std::pair<std::string, engine::Value>> values;
    for (int c = 0; c < layout_.columns && c < static_cast<int>(row.cells.size()); ++c)
      values.emplace_back("c" + std::to_string(c + 1), row.cells[static_cast<std::size_t>(c)]);
    cursor_->appendRecord(values);
  }
  list->list1->setRows(*cursor_);
  list->list1->setFocus();
  // The kept code may be gone, for instance after a delete; the first row is then selected. With
  // no rows srchcode stays blank and rowChanged() is not called.
  if (!selectCode(keep)) {
    srchcode.clear();
    if (!rows_.empty()) selectRow(0);
  }
  refreshed();
}

bool MasterListScreen::allowed(const char* levels) {
  return data::getrights(shell_.session, shell_.company.usercd, layout_.menuid, levels);
}

void MasterListScreen::add() {
  if (!allowed("136")) return;
  handOver(shell_.session, true, "");
  openEntry(true, "");
  // Must come before refreshList(), which takes the row to select from the srchcode set here.
  returnToSaved();
  refreshList();
}

void MasterListScreen::returnToSaved() {
  // The entry screen leaves the key it saved last in `code21` (blank, or the
  // hand-over key, when nothing was saved): the list comes back on that row.
  const std::string saved(engine::trim(controls::masterHandover(shell_.session).code21));
  if (saved.empty()) return;
  // Queries again because rows_ still holds the state from before the entry and lacks a row just
  // added. The saved key may be a row's code or its editKey, but srchcode gets the code, since
  // selectCode() compares codes.
  for (const ListRow& row : query())
    if (row.code == saved || (!row.editKey.empty() && row.editKey == saved)) {
      srchcode = row.code;
      return;
    }
}

void MasterListScreen::edit() {
  const ListRow* row = currentRow();
  // On an empty list a screen may still want the rights check to run; the second test for a
  // missing row then stops the edit after it.
  if (row == nullptr && !emptyAsksRights()) return;
  if (!allowed("146")) return;
  if (row == nullptr || !allowEditOrDelete(*row, false)) return;
  // Copied out of the row, which does not survive the refresh below. The editKey wins where a row
  // has one.
  const std::string key = row->editKey.empty() ? row->code : row->editKey;
  handOver(shell_.session, false, key);
  openEntry(false, key);
  returnToSaved();
  refreshList();
}

void MasterListScreen::del() {
  const ListRow* row = currentRow();
  if (row == nullptr && !emptyAsksRights()) return;
  if (!allowed("1")) return;
  if (row == nullptr || !allowEditOrDelete(*row, true)) return;
  // A copy, because a refresh replaces rows_ and would leave `row` pointing at nothing valid.
  const ListRow chosen = *row;
  if (!confirmDelete(shell_.session, chosen.name)) {
    refreshList();
    return;
  }
  // A delete that did not happen leaves list and selection untouched, while declining the question
  // above does refresh.
  if (!deleteRow(chosen)) return;
  refreshList();
}

void MasterListScreen::keyPressEvent(QKeyEvent* event) {
  if (!handleListKey(*event, {[this] { add(); }, [this] { edit(); }, [this] { del(); },
                              [this] { refreshList(); }}))
    QDialog::keyPressEvent(event);
}

// Any answer other than Yes counts as a refusal.
bool confirmDelete(Session& session, const std::string& what) {
  return session.ui().message("Are You Sure to Delete " + what, "Confirmation", MsgIcon::Question,
                              MsgButtons::YesNo, 2) == MsgAnswer::Yes;
}

// The actions are copied into the connections, so the ListKeys passed in may be a temporary. The
// buttons belong to the screen, and an empty action makes its button do nothing. Exit rejects the
// dialog.
ListButtons makeListButtons(QDialog* screen, const ListKeys& keys) {
  ListButtons b{new controls::btn(screen, "cmdadd", "&Add (F2)"), new controls::btn(screen, "cmdedit", "&Edit (F3)"),
                new controls::btn(screen, "cmddel", "&Del (F4)"), new controls::btn(screen, "cmdexit", "E&xit")};
  QObject::connect(b.add, &QPushButton::clicked, screen, [run = keys.add] { if (run) run(); });
  QObject::connect(b.edit, &QPushButton::clicked, screen, [run = keys.edit] { if (run) run(); });
  QObject::connect(b.del, &QPushButton::clicked, screen, [run = keys.del] { if (run) run(); });
  QObject::connect(b.exit, &QPushButton::clicked, screen, &QDialog::reject);
  return b;
}

// F5 is left out here, although handleListKey() does take it.
bool isListFunctionKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_F4;
}

// Returns true for F2 to F5 even when the action is empty, so the key counts as used. For other
// keys it returns false and the caller passes the event on to QDialog.
bool handleListKey(const QKeyEvent& event, const ListKeys& keys) {
  const std::function<void()>* run = nullptr;
  switch (event.key()) {
    case Qt::Key_F2: run = &keys.add; break;
    case Qt::Key_F3: run = &keys.edit; break;
    case Qt::Key_F4: run = &keys.del; break;
    case Qt::Key_F5: run = &keys.refresh; break;
    default: return false;
  }
  if (*run) (*run)();
  return true;
}

bool MasterListScreen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_F4 || key == Qt::Key_F5) {
      keyPressEvent(static_cast<QKeyEvent*>(event));
      // Returning true keeps the list from handling the same key a second time.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Gives a blank string when no row is selected or the position lies outside codes_; callers treat
// blank as "no row".
std::string CodeList::current() const {
  const int row = list->list1->currentRowIndex();
  return row >= 0 && row < static_cast<int>(codes_.size()) ? codes_[static_cast<std::size_t>(row)]
                                                            : std::string();
}

void CodeList::openEntry(bool addmode) {
  controls::MasterHandover& h = handOver(listShell_.session, addmode, current());
  controls::MasterCall call{listShell_.session, listShell_.company, h};
  // `h` refers to the session's object, which the entry screen may change, so the key handed over
  // is copied before it runs.
  const std::string before = h.code21;
  runEntry(call);
  rebuild();
  // The entry leaves the key it saved in `code21`: the list shows that row.
  const std::string saved(engine::trim(h.code21));
  // Nothing saved on an add leaves code21 blank and the rebuilt selection stands. An edit that
  // comes back with the same key, say handed over 05 and returned 05, also needs no move. A
  // different key is looked up in the rebuilt codes_.
  if (saved.empty() || (!addmode && saved == engine::trim(before))) return;
  for (std::size_t i = 0; i < codes_.size(); ++i)
    if (codes_[i] == saved) setCurrent(static_cast<int>(i));
}

void CodeList::add() {
  if (data::getrights(listShell_.session, listShell_.company.usercd, menuid_, "136")) openEntry(true);
}

void CodeList::edit() {
  // The rights are checked before the empty list, so the check runs even when there is no row to
  // edit.
  if (data::getrights(listShell_.session, listShell_.company.usercd, menuid_, "146") && !current().empty())
    openEntry(false);
}

void CodeList::del() {
  if (!data::getrights(listShell_.session, listShell_.company.usercd, menuid_, "1") || current().empty()) return;
  // The question shows the text of the first column, so that column should hold the name.
  const std::string name(engine::trim(list->list1->cellText(list->list1->currentRowIndex(), 0)));
  if (!confirmDelete(listShell_.session, name)) return;
  deleteRow(current());
  rebuild();
}

bool CodeList::handleKey(const QKeyEvent& event) {
  return handleListKey(event, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, [this] { rebuild(); }});
}

}  // namespace orv::forms::masters

#pragma once
// The shape every master list screen shares: a heading, a titled list of
// the master's rows (the row's code last), and the buttons "Add (F2)",
// "Edit (F3)", "Del (F4)" and "Exit". The screen sees every key first, so
// F2, F3, F4 press the buttons and F5 refreshes wherever the focus is. Each
// button checks the user's right on the screen's menu id first ("136",
// "146", "1"). After an add or edit the list is built again and shows the
// row saved last; after a delete (or an entry left without a save) the row
// that was current (`srchcode`), else the first.
//
// Add and edit screens open through runModal, so that tests can drive them
// without a real modal loop.
#include <QDialog>
#include <QKeyEvent>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/lbl.h"
#include "controls/masters.h"
#include "controls/screen.h"
#include "engine/table.h"
#include "forms/dispatch.h"

namespace orv::forms::masters {

// How screens opened from another screen run: exec() on the desktop; a test
// puts a script here that fills and saves the screen instead.
struct ModalScreens {
  std::function<void(QDialog&)> run;
};
// The desktop opens it through controls::openScreen, maximised when the
// screen asked for it in its constructor, else at its layout's fixed size.
void runModal(Session& session, QDialog& screen);
controls::ScreenSize sizeOf(const QDialog& screen);
// Opens `screen` on the desktop as runModal does.
int openSized(QDialog& screen);

// "Are You Sure to Delete " + `what` (title "Confirmation", No preselected);
// true when the user answers Yes.
bool confirmDelete(Session& session, const std::string& what);

// The keys of every master list: F2 add, F3 edit, F4 delete, F5 refresh.
// Runs the one pressed and returns true; false for any other key.
struct ListKeys {
  std::function<void()> add, edit, del, refresh;
};
bool handleListKey(const QKeyEvent& event, const ListKeys& keys);
// Whether `event` is F2, F3 or F4 pressed: a list's Add, Edit and Del,
// which act wherever the focus is on its screen (an event filter of the
// screen's controls passes them to the screen).
bool isListFunctionKey(const QEvent* event);

// The buttons of a master list, "Add (F2)", "Edit (F3)", "Del (F4)" and
// "Exit", made on `screen` and connected to `keys` (Exit closes the screen).
struct ListButtons {
  controls::btn* add;
  controls::btn* edit;
  controls::btn* del;
  controls::btn* exit;
};
ListButtons makeListButtons(QDialog* screen, const ListKeys& keys);

// One row of a list: the columns shown and the row's code and name.
struct ListRow {
  std::vector<std::string> cells;
  std::string code;
  std::string name;
  std::string editKey;  // what `code21` gets for an edit (the code, or the city's name)
};

class MasterListScreen : public QDialog {
 public:
  struct Layout {
    std::string object;   // the system's screen name
    std::string scx;      // the screen file of the look store
    std::string menuid;   // rights of every button
    std::string caption;  // window caption
    std::string heading;
    std::string listTitle;
    std::string headings;  // comma-separated, may be blank
    std::string widths;
    int columns = 1;
  };
  MasterListScreen(Shell& shell, const Layout& layout);
  ~MasterListScreen() override;

  // The buttons' handlers.
  void add();
  void edit();
  void del();
  void refreshList();

  int rowCount() const { return static_cast<int>(rows_.size()); }
  const ListRow* currentRow() const;
  // Makes row `index` current as a click would (tests, keys).
  void selectRow(int index);
  bool selectCode(const std::string& code);

  std::string srchcode;  // the code of the list's current row
  controls::lbl* heading = nullptr;
  controls::clist* list = nullptr;
  controls::btn* cmdadd = nullptr;
  controls::btn* cmdedit = nullptr;
  controls::btn* cmddel = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  // The master's rows in list order.
  virtual std::vector<ListRow> query() = 0;
  // Opens the add (key blank) or edit screen with the hand-over values set.
  virtual void openEntry(bool adding, const std::string& key) = 0;
  // The delete searches and the deletion; false when refused (the list is
  // then left as it is).
  virtual bool deleteRow(const ListRow& row) = 0;
  // A check of Edit and Del after the rights check; false stops the action.
  virtual bool allowEditOrDelete(const ListRow&, bool /*deleting*/) { return true; }
  // Whether a refresh returns to the row that was current (else the first).
  virtual bool keepsRowOnRefresh() const { return true; }
  // Whether Edit and Del ask for rights on an empty list.
  virtual bool emptyAsksRights() const { return true; }
  // Called on every change of the current row.
  virtual void rowChanged() {}
  // Called at the end of every refresh.
  virtual void refreshed() {}

  bool allowed(const char* levels);
  // After an add or edit: the saved row becomes `srchcode`.
  void returnToSaved();
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  Shell shell_;
  controls::ScreenContext ctx_;
  Layout layout_;
  std::vector<ListRow> rows_;
  std::unique_ptr<engine::Cursor> cursor_;
  bool started_ = false;
};

// Add, Edit and Del of a list of a master's codes whose entry screen takes
// the hand-over values (tax categories, units, packs): each button checks
// the user's right on the list's menu id ("136", "146", "1"); Edit and Del
// need a current row, Del asks "Are You Sure to Delete " + the row's name;
// the list is built again afterwards, on the row saved last when the entry
// saved one.
class CodeList {
 public:
  virtual ~CodeList() = default;
  void add();
  void edit();
  void del();
  // The code of the list's current row, blank when none.
  std::string current() const;
  virtual void rebuild() = 0;
  // Makes row `row` current as the list's own change would.
  virtual void setCurrent(int row) { list->list1->setCurrentRowIndex(row); }

  controls::clist* list = nullptr;

 protected:
  CodeList(Shell& shell, const char* menuid) : listShell_(shell), menuid_(menuid) {}
  // Runs the entry screen with the hand-over values set.
  virtual void runEntry(controls::MasterCall& call) = 0;
  virtual void deleteRow(const std::string& code) = 0;
  // F2, F3, F4 and F5 (rebuild); false for any other key.
  bool handleKey(const QKeyEvent& event);

  std::vector<std::string> codes_;  // the codes of the list's rows, in order

 private:
  void openEntry(bool addmode);
  Shell& listShell_;
  const char* menuid_;
};

// The hand-over values of an add or edit opened from a list.
controls::MasterHandover& handOver(Session& session, bool adding, const std::string& key);

}  // namespace orv::forms::masters

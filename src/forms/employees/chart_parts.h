#pragma once
// What the employees' two chart screens share: the entry buttons (First,
// Previous, Next, Last, Find with its date box), the row buttons under the
// grid, the bottom buttons, the lists of accounts their small screens
// offer, and the questions they ask.
#include <QDialog>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include <QKeyEvent>
#include <functional>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/editgrid.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "engine/table.h"
#include "lib/session.h"
#include "programs/employees/employee_sheets.h"

namespace orv::forms::employees {

struct ChartButtons {
  controls::btn *cmdfirst, *cmdprev, *cmdnext, *cmdlast, *cmdfind;
  controls::txt* txtfind;
  controls::btn *cmdrowadd, *cmdrowdel, *cmdrowsave, *cmdrefresh;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdexit;
};

// The entry buttons in one row (added to `top` at once); the row buttons
// and the bottom buttons are made here and laid out by `addRowButtons` and
// `addBottomButtons` where the screen wants them.
ChartButtons makeChartButtons(QDialog* screen, QVBoxLayout* top);
void addRowButtons(const ChartButtons& b, QVBoxLayout* top);
void addBottomButtons(const ChartButtons& b, QVBoxLayout* top);

// The entry after moving `step` from `at` in a list of `count` (-2: the
// first, +2: the last); at either end the entry stays.
int steppedEntry(int at, int count, int step);

// A sheet or voucher of a chart's list: its key and date.
struct ChartEntry {
  std::string unq, date;
};
template <class Entry>
std::vector<ChartEntry> chartEntries(const std::vector<Entry>& list) {
  std::vector<ChartEntry> out;
  out.reserve(list.size());
  for (const Entry& e : list) out.push_back({e.unq, e.date});
  return out;
}

// The key moved to from `current` (blank for an empty list).
std::string movedTo(const std::vector<ChartEntry>& entries, const std::string& current, int step);
// The first entry of `date`; blank when none.
std::string entryOfDate(const std::vector<ChartEntry>& entries, const std::string& date);
// The entry after `current` (itself when it is the last): the one a delete
// shows next.
std::string entryAfter(const std::vector<ChartEntry>& entries, const std::string& current);
// `noted` when the list still has it, else its last entry (blank: none).
std::string stillThereOrLast(const std::vector<ChartEntry>& entries, const std::string& noted);

// What the work chart and the expense chart share: the list of entries,
// the entry shown, the moves, Find, and the handlers of the buttons over
// whole entries (F2, F3, F4) and over the grid's rows. A chart supplies how
// an entry is shown and the programs of its sheet or voucher.
class ChartScreen : public QDialog {
 public:
  ChartScreen(Shell& shell, const char* scx, const char* menu, QWidget* parent);

  // The entry shown; blank for none.
  const std::string& current() const { return unq_; }
  const std::vector<ChartEntry>& entries() const { return entries_; }
  // Reads the date list again.
  void reloadList();

  void move(int step);
  void find();
  void addEntry();
  void editEntry();
  void deleteEntry();
  void addRow();
  void deleteRow();
  void saveGrid();
  void refreshGrid();
  void exitScreen();

  controls::editgrid* grid = nullptr;
  ChartButtons buttons{};

 protected:
  // Shows entry `unq` (blank: none), read again from the tables.
  virtual void showEntry(const std::string& unq) = 0;
  virtual std::vector<ChartEntry> listEntries() = 0;
  // The entry screen (add, or edit `unq`); the key saved, blank when none.
  virtual std::string openEntry(bool add, const std::string& unq) = 0;
  virtual programs::employees::EmployeeSave removeEntry(const std::string& unq) = 0;
  virtual void openRowAdd(const std::string& unq) = 0;
  virtual programs::employees::EmployeeSave removeRow(const std::string& unq, const std::string& eunq) = 0;
  // Saves the grid's rows as typed.
  virtual programs::employees::EmployeeSave saveRows() = 0;
  // Whether F2/F3/F4 pressed on `watched` work the entries.
  virtual bool takesEntryKeys(QObject* watched) const;

  // Connects the buttons, sets the Tab order of `order` (each watched for
  // the entry keys), and shows the latest entry.
  void wireChart(const std::vector<QWidget*>& order);

  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Esc leaves at once, as every screen does; "Exit" asks first.
  void reject() override;

  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string unq_;
  bool rowVisited_ = false;  // the cursor has stood on a row of the grid

 private:
  // A refusal of a save or delete, unless it was the rights check's.
  void tell(const programs::employees::EmployeeSave& done);
  const char* menu_;
  std::vector<ChartEntry> entries_;
};

// The accounts as a drop-down list's cursor: name, city, code.
std::unique_ptr<engine::Cursor> accountCursor(const std::vector<programs::employees::EmployeeAccount>& accounts,
                                              const char* alias);

// The account list of the small screens that add a row or pick an
// employee: a cursor of name, city, code under `alias`.
controls::dropdownlst* accountList(QWidget* parent, const QString& name, const char* alias,
                                   std::function<std::unique_ptr<engine::Cursor>(Session&)> accounts);

// A small screen that adds one row to the entry shown: a list of accounts,
// "Save" (`add` with the chosen code: the refusal, or blank when added,
// then it closes) and "Exit".
class AccountPickScreen : public QDialog {
  Q_OBJECT
 public:
  using Add = std::function<programs::employees::EmployeeSave(Session&, const std::string& code)>;
  AccountPickScreen(Shell& shell, const char* name, const char* scx, const QString& title, const QString& caption,
                    const char* listName, const char* alias,
                    std::function<std::vector<programs::employees::EmployeeAccount>(Session&)> accounts, Add add,
                    QWidget* parent = nullptr);
  bool save();

  controls::dropdownlst* cmblist;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  Add add_;
};

// Yes / No with No preselected.
bool askedYes(Session& session, const std::string& question, const char* title);
// "Are You Sure to Exit? Save your work before exit".
bool exitConfirmed(Session& session);

}  // namespace orv::forms::employees

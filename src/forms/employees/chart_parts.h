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

// The same over a list of sheets or vouchers (each with `unq` and `date`),
// by key: the key moved to from `current` (blank for an empty list).
template <class Entry>
std::string movedTo(const std::vector<Entry>& entries, const std::string& current, int step) {
  int at = 0;
  for (std::size_t k = 0; k < entries.size(); ++k)
    if (entries[k].unq == current) at = static_cast<int>(k);
  const int to = steppedEntry(at, static_cast<int>(entries.size()), step);
  return to < 0 ? std::string() : entries[static_cast<std::size_t>(to)].unq;
}
// The first entry of `date`; blank when none.
template <class Entry>
std::string entryOfDate(const std::vector<Entry>& entries, const std::string& date) {
  for (const Entry& e : entries)
    if (e.date == date) return e.unq;
  return {};
}
// The entry after `current` (itself when it is the last): the one a delete
// shows next.
template <class Entry>
std::string entryAfter(const std::vector<Entry>& entries, const std::string& current) {
  for (std::size_t k = 0; k + 1 < entries.size(); ++k)
    if (entries[k].unq == current) return entries[k + 1].unq;
  return current;
}
// `noted` when the list still has it, else its last entry (blank: none).
template <class Entry>
std::string stillThereOrLast(const std::vector<Entry>& entries, const std::string& noted) {
  for (const Entry& e : entries)
    if (e.unq == noted) return noted;
  return entries.empty() ? std::string() : entries.back().unq;
}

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

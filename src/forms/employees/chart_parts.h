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

#include "controls/btn.h"
#include "controls/txt.h"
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

// The accounts as a drop-down list's cursor: name, city, code.
std::unique_ptr<engine::Cursor> accountCursor(const std::vector<programs::employees::EmployeeAccount>& accounts,
                                              const char* alias);

// Yes / No with No preselected.
bool askedYes(Session& session, const std::string& question, const char* title);
// "Are You Sure to Exit? Save your work before exit".
bool exitConfirmed(Session& session);

}  // namespace orv::forms::employees

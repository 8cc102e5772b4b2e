/*
 * Shows one attendance sheet in an editable grid and turns the edited grid back into a sheet for
 * saving. ChartScreen supplies the navigation, and the overrides here pass the work on to
 * programs::employees or open the two add screens. showSheet copies the stored sheet into sheet_
 * and the widgets; gridSheet later joins sheet_ with the grid's texts for saveRows. A sheet must
 * therefore be shown before its rows are saved, since the date and the flags come from sheet_ and
 * not from the header boxes.
 */
#include "forms/employees/empatt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/rights.h"
#include "engine/text.h"
#include "forms/employees/empattadd.h"
#include "forms/employees/empattmasadd.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::employees {

namespace pe = programs::employees;
using engine::Value;

namespace {

// These names are the column keys when the grid is built, made editable and read back. Index i
// stands for loc[i] or work[i] of a row, so "loc3" pairs with loc[2].
const char* kLocations[4] = {"loc1", "loc2", "loc3", "loc4"};
const char* kWorks[4] = {"w1", "w2", "w3", "w4"};

// The order here is the order in which showSheet pushes its cells, so a column added or moved here
// must be added or moved there too. The last two columns have no heading and carry the row's key
// and the employee's code.
std::vector<controls::GridColumn> sheetColumns() {
  using K = controls::GridColumn::Kind;
  std::vector<controls::GridColumn> c = {{"name", "Party", K::Text, 30, 0, false},
                                         {"present", "P/A", K::Number, 1, 0, false},
                                         {"advance", "Advance", K::Number, 12, 2, false},
                                         {"nocalls", "Calls", K::Number, 4, 0, false}};
  for (int i = 0; i < 4; ++i) c.push_back({kLocations[i], QString("Location %1").arg(i + 1), K::Text, 30, 0, false});
  for (int i = 0; i < 4; ++i) c.push_back({kWorks[i], QString("Work %1").arg(i + 1), K::Text, 30, 0, false});
  c.push_back({"eunq", "", K::Text, 9, 0, true});
  c.push_back({"f_mas", "", K::Text, 6, 0, true});
  return c;
}

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }

}  // namespace

std::string dayName(const std::string& date) {
  static const char* names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  // weekday() counts from Sunday as 0, so 6 gives "Saturday". A negative result must be caught
  // before it is used as an index.
  const int d = Date::fromStored(date).weekday();
  return d < 0 ? std::string() : names[d];
}

empatt::empatt(Shell& shell, QWidget* parent)
    : ChartScreen(shell, "EMPATT.SCX", pe::kSheetMenu, parent) {
  setObjectName("empatt");
  ctx_.attach(this);
  setWindowTitle("Employee Work Chart/Attendance ");
  setModal(true);
  setWindowState(Qt::WindowMaximized);
  auto* top = new QVBoxLayout(this);
  auto* header = new QHBoxLayout;
  header->addWidget(new controls::lbl(this, "lbldate", "Date"));
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->setReadOnly(true);
  txtdate->setFocusPolicy(Qt::NoFocus);
  txtdate->setMaximumWidth(110);
  header->addWidget(txtdate);
  chksunday = new QCheckBox("Sunday", this);
  chksunday->setObjectName("chksunday");
  chkholiday = new QCheckBox("Holiday", this);
  chkholiday->setObjectName("chkholiday");
  for (QCheckBox* c : {chksunday, chkholiday}) {
    c->setEnabled(false);
    header->addWidget(c);
  }
  lblday = new controls::lbl(this, "lblday", "");
  header->addWidget(lblday);
  header->addStretch(1);
  top->addLayout(header);
  buttons = makeChartButtons(this, top);
  grid = new controls::editgrid(this, "grdemp");
  grid->setColumns(sheetColumns());
  // The name and the two key columns stay out of this list, because gridSheet relies on the keys
  // coming back as showSheet set them.
  std::vector<std::string> editable = {"present", "advance", "nocalls"};
  for (int i = 0; i < 4; ++i) editable.push_back(kLocations[i]);
  for (int i = 0; i < 4; ++i) editable.push_back(kWorks[i]);
  grid->setEditable(editable);
  grid->setMinimumHeight(260);
  top->addWidget(grid, 1);
  addRowButtons(buttons, top);
  addBottomButtons(buttons, top);

  const ChartButtons& b = buttons;
  wireChart({b.cmdfirst, b.cmdprev, b.cmdnext, b.cmdlast, b.txtfind, b.cmdfind, grid, b.cmdrowadd, b.cmdrowdel,
             b.cmdrowsave, b.cmdrefresh, b.cmdadd, b.cmdedit, b.cmddel, b.cmdexit});
}

std::vector<ChartEntry> empatt::listEntries() { return chartEntries(pe::sheetList(shell_.session)); }

void empatt::showSheet(const std::string& unq) {
  unq_ = unq;
  // Emptied first, so that a blank or unknown key shows an empty sheet instead of the rows of the
  // one before.
  sheet_ = pe::Sheet{};
  if (std::optional<pe::Sheet> stored = pe::readSheet(shell_.session, unq)) sheet_ = std::move(*stored);
  txtdate->setValue(Value::date(sheet_.date));
  chksunday->setChecked(sheet_.sunday);
  chkholiday->setChecked(sheet_.holiday);
  lblday->setText(q(dayName(sheet_.date)));
  std::vector<std::vector<QString>> rows;
  for (const pe::SheetRow& r : sheet_.rows) {
    // Cells go in by position: name, present, advance, calls, four locations, four works, then the
    // two keys.
    std::vector<QString> cells = {q(r.name), QString::number(r.present), q(r.advance.text()),
                                  QString::number(r.calls)};
    for (const std::string& l : r.loc) cells.push_back(q(l));
    for (const std::string& w : r.work) cells.push_back(q(w));
    cells.push_back(q(r.eunq));
    cells.push_back(q(r.employee));
    rows.push_back(std::move(cells));
  }
  grid->setRows(std::move(rows));
  grid->fitColumns();
}

// Starts from a copy of sheet_ to keep what the grid does not hold, then rebuilds the rows from
// the cells, found by column key. The employee's name is not copied back; eunq and employee
// identify the row.
pe::Sheet empatt::gridSheet() const {
  pe::Sheet out = sheet_;
  out.rows.clear();
  const int eunq = grid->column("eunq"), employee = grid->column("f_mas");
  for (int r = 0; r < grid->rows(); ++r) {
    pe::SheetRow row;
    row.eunq = s(grid->value(r, eunq));
    row.employee = s(grid->value(r, employee));
    row.present = grid->value(r, grid->column("present")).trimmed().toInt();
    // Text that cannot be read as an amount becomes a default Amount, and the row is still saved.
    // The number cells behave alike: toInt turns " 1 " into 1 after trimming, and "x" into 0.
    row.advance = Amount::parse(s(grid->value(r, grid->column("advance")).trimmed())).value_or(Amount());
    row.calls = grid->value(r, grid->column("nocalls")).trimmed().toLong();
    for (int i = 0; i < 4; ++i) {
      row.loc[i] = s(grid->value(r, grid->column(kLocations[i])));
      row.work[i] = s(grid->value(r, grid->column(kWorks[i])));
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

std::string empatt::openEntry(bool add, const std::string& unq) { return openempattadd(shell_, {add, unq}); }

pe::EmployeeSave empatt::removeEntry(const std::string& unq) { return pe::deleteSheet(shell_.session, unq); }

void empatt::openRowAdd(const std::string& unq) { openempattmasadd(shell_, unq); }

pe::EmployeeSave empatt::removeRow(const std::string& unq, const std::string& eunq) {
  return pe::deleteSheetRow(shell_.session, unq, eunq);
}

// Saves what the grid holds now, not sheet_ as it was read.
pe::EmployeeSave empatt::saveRows() { return pe::saveSheet(shell_.session, gridSheet()); }

void openempatt(Shell& shell) {
  empatt screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::employees

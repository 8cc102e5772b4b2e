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

const char* kLocations[4] = {"loc1", "loc2", "loc3", "loc4"};
const char* kWorks[4] = {"w1", "w2", "w3", "w4"};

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
  const int d = Date::fromStored(date).weekday();
  return d < 0 ? std::string() : names[d];
}

empatt::empatt(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "EMPATT.SCX") {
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
  std::vector<std::string> editable = {"present", "advance", "nocalls"};
  for (int i = 0; i < 4; ++i) editable.push_back(kLocations[i]);
  for (int i = 0; i < 4; ++i) editable.push_back(kWorks[i]);
  grid->setEditable(editable);
  grid->setMinimumHeight(260);
  top->addWidget(grid, 1);
  addRowButtons(buttons, top);
  addBottomButtons(buttons, top);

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
  connect(b.cmdadd, &QPushButton::clicked, this, [this] { addSheet(); });
  connect(b.cmdedit, &QPushButton::clicked, this, [this] { editSheet(); });
  connect(b.cmddel, &QPushButton::clicked, this, [this] { deleteSheet(); });
  connect(b.cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });
  connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& at) { rowVisited_ = rowVisited_ || at.isValid(); });
  QWidget* order[] = {b.cmdfirst, b.cmdprev, b.cmdnext, b.cmdlast, b.txtfind, b.cmdfind, grid,
                      b.cmdrowadd, b.cmdrowdel, b.cmdrowsave, b.cmdrefresh, b.cmdadd, b.cmdedit, b.cmddel, b.cmdexit};
  for (std::size_t k = 1; k < std::size(order); ++k) setTabOrder(order[k - 1], order[k]);
  for (QWidget* w : order) w->installEventFilter(this);
  reloadList();
  showSheet(entries_.empty() ? std::string() : entries_.back().unq);
  (entries_.empty() ? static_cast<QWidget*>(b.cmdadd) : static_cast<QWidget*>(grid))->setFocus();
}

void empatt::reloadList() { entries_ = pe::sheetList(shell_.session); }

void empatt::showSheet(const std::string& unq) {
  unq_ = unq;
  sheet_ = pe::Sheet{};
  if (std::optional<pe::Sheet> stored = pe::readSheet(shell_.session, unq)) sheet_ = std::move(*stored);
  txtdate->setValue(Value::date(sheet_.date));
  chksunday->setChecked(sheet_.sunday);
  chkholiday->setChecked(sheet_.holiday);
  lblday->setText(q(dayName(sheet_.date)));
  std::vector<std::vector<QString>> rows;
  for (const pe::SheetRow& r : sheet_.rows) {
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

pe::Sheet empatt::gridSheet() const {
  pe::Sheet out = sheet_;
  out.rows.clear();
  const int eunq = grid->column("eunq"), employee = grid->column("f_mas");
  for (int r = 0; r < grid->rows(); ++r) {
    pe::SheetRow row;
    row.eunq = s(grid->value(r, eunq));
    row.employee = s(grid->value(r, employee));
    row.present = grid->value(r, grid->column("present")).trimmed().toInt();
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

void empatt::move(int step) { showSheet(movedTo(entries_, unq_, step)); }

void empatt::find() {
  const std::string found = entryOfDate(entries_, std::string(engine::trim(buttons.txtfind->value().asText())));
  if (found.empty()) {
    shell_.session.ui().message(pe::kDateNotFound, "ORV:Error", MsgIcon::Stop);
    return;
  }
  showSheet(found);
}

void empatt::addSheet() {
  if (!data::getrights(shell_.session, shell_.company.usercd, pe::kSheetMenu, "136")) return;
  const std::string saved = openempattadd(shell_, {true, "xxx222xxx"});
  reloadList();
  showSheet(saved.empty() ? unq_ : saved);
}

void empatt::editSheet() {
  if (unq_.empty() || !data::getrights(shell_.session, shell_.company.usercd, pe::kSheetMenu, "146")) return;
  openempattadd(shell_, {false, unq_});
  reloadList();
  showSheet(unq_);
}

void empatt::deleteSheet() {
  if (unq_.empty() || !data::getrights(shell_.session, shell_.company.usercd, pe::kSheetMenu, "1")) return;
  if (!askedYes(shell_.session, "Are You Sure", "ORV:Confirmation")) return;
  const std::string noted = entryAfter(entries_, unq_);
  const pe::EmployeeSave done = pe::deleteSheet(shell_.session, unq_);
  if (!done.saved() && !done.rightsRefused) shell_.session.ui().message(done.refusal, "ORV:Error", MsgIcon::Stop);
  reloadList();
  showSheet(stillThereOrLast(entries_, noted));
}

void empatt::addRow() {
  if (!rowVisited_ || unq_.empty()) return;
  if (!data::getrights(shell_.session, shell_.company.usercd, pe::kSheetMenu, "136")) return;
  openempattmasadd(shell_, unq_);
  showSheet(unq_);
}

void empatt::deleteRow() {
  if (!rowVisited_ || unq_.empty()) return;
  const int row = grid->currentIndex().row();
  if (row < 0 || row >= grid->rows()) return;
  if (!askedYes(shell_.session, "Are You Sure", "ORV:Alert")) return;
  const pe::EmployeeSave done = pe::deleteSheetRow(shell_.session, unq_, s(grid->value(row, grid->column("eunq"))));
  if (!done.saved() && !done.rightsRefused) shell_.session.ui().message(done.refusal, "ORV:Error", MsgIcon::Stop);
  showSheet(unq_);
}

void empatt::saveGrid() {
  if (!rowVisited_ || unq_.empty()) return;
  const pe::EmployeeSave done = pe::saveSheet(shell_.session, gridSheet());
  if (!done.saved() && !done.rightsRefused) {
    shell_.session.ui().message(done.refusal, "ORV:Error", MsgIcon::Stop);
    return;  // the typed values stay for mending
  }
  showSheet(unq_);
}

void empatt::refreshGrid() { showSheet(unq_); }

void empatt::exitScreen() {
  if (!exitConfirmed(shell_.session)) return;
  QDialog::reject();
}

// Esc leaves at once, as every screen does; "Exit" asks first.
void empatt::reject() { QDialog::reject(); }

void empatt::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F2: addSheet(); return;
    case Qt::Key_F3: editSheet(); return;
    case Qt::Key_F4: deleteSheet(); return;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

bool empatt::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_F4) && !grid->editing()) {
      keyPressEvent(static_cast<QKeyEvent*>(event));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void openempatt(Shell& shell) {
  empatt screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::employees

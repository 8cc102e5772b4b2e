/*
 * Lists the schedules by name and shows the particulars of the current one beside the list, where
 * its alternate schedule can be set or cleared. The base class drives the screen: refreshList()
 * calls query() for the rows, selects one, which runs rowChanged() to fill the panel, and ends
 * with refreshed(). Adding and editing go through masschadd, which takes its mode and key from the
 * session's hand-over. Both alternate-schedule buttons write the change and then refresh the list.
 */
#include "forms/masters/massch.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/query.h"
#include "forms/masters/masschadd.h"
#include "programs/masters/code_masters.h"
#include "programs/masters/delete_guard.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

massch::massch(Shell& shell)
    : MasterListScreen(shell, {"massch", "MASSCH.SCX", "schmas", "Schedule Master", "Schedule Master",
                               "Schedule List", "Name,Anexure", "300,20", 2}) {
  lblname = new controls::lbl(this, "lblname", "");
  lblunder = new controls::lbl(this, "lblunder", "");
  lblanex = new controls::lbl(this, "lblanex", "");
  lblord = new controls::lbl(this, "lblord", "");
  lblalt = new controls::lbl(this, "lblalt", "");
  lblaltname = new controls::lbl(this, "lblaltname", "");
  cmbalt = new controls::dropdownlst(this, "cmbalt");
  // The choices are read from the same schedule table as the list, sorted by name and cut down to
  // name and code.
  cmbalt->source = [](Session& s) {
    return engine::query::orderBy(pm::openMaster(s, "sch"), [](const engine::Record& r) { return r.text("name"); },
                                  false, {}, {"name", "code"});
  };
  cmbalt->ialias = "cmasschalt";
  cmbalt->setSourcetype(3);
  cmdsavealt = new controls::btn(this, "cmdsavealt", "Save Alter Schedule");
  cmdclearalt = new controls::btn(this, "cmdclearalt", "Clear Alter Schedule");
  // The list on the left; the read-only panel and the alternate schedule's
  // controls on the right.
  auto* box = static_cast<QBoxLayout*>(layout());
  // The base class built a vertical box with the heading at 0, the list at 1 and the buttons at 2.
  // The list is taken out, put beside the panel in a horizontal layout, and that layout goes back
  // in at 1, so it stands between heading and buttons again. A change to the base layout has to be
  // followed here.
  box->removeWidget(list);
  auto* middle = new QHBoxLayout;
  middle->addWidget(list, 3);
  auto* side = new QVBoxLayout;
  auto* panel = new QFormLayout;
  // Numbers the caption labels so that their object names differ: lblcaption1 for the first row up
  // to lblcaption6 for the last.
  int n = 0;
  for (const auto& [caption, value] : std::initializer_list<std::pair<const char*, controls::lbl*>>{
           {"Name", lblname}, {"Under ", lblunder}, {"Annexture", lblanex}, {"Order In Print", lblord},
           {"Alternate Schedule", lblalt}, {"Name", lblaltname}})
    panel->addRow(new controls::lbl(this, QString("lblcaption%1").arg(++n), caption), value);
  side->addLayout(panel);
  side->addWidget(cmbalt);
  auto* altButtons = new QHBoxLayout;
  altButtons->addWidget(cmdsavealt);
  altButtons->addWidget(cmdclearalt);
  side->addLayout(altButtons);
  side->addStretch(1);
  middle->addLayout(side, 2);
  box->insertLayout(1, middle, 1);
  connect(cmdsavealt, &QPushButton::clicked, this, [this] { saveAlternate(); });
  connect(cmdclearalt, &QPushButton::clicked, this, [this] { clearAlternate(); });
  // Tab as the screen reads: the list, the alternate schedule beside it,
  // then the buttons under both.
  {
    QWidget* chain[] = {list->list1, cmbalt, cmdsavealt, cmdclearalt, cmdadd, cmdedit, cmddel, cmdexit};
    for (std::size_t i = 1; i < std::size(chain); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  }
  // Has to come last: it selects a row and so runs rowChanged(), which writes to the labels and
  // cmbalt made above. The base constructor can't do this itself, because query() and rowChanged()
  // reach this class's versions only once the base part is built.
  refreshList();
}

// The two cells match the two columns given to the base constructor. The stable sort leaves
// schedules with the same name in the order the table gave them.
std::vector<ListRow> massch::query() {
  std::vector<ListRow> rows;
  pm::eachRow(pm::openMaster(shell_.session, "sch"), [&](const engine::Record& r) {
    ListRow row;
    row.name = r.trimmed("name");
    row.code = r.trimmed("code");
    row.cells = {row.name, r.trimmed("anex")};
    rows.push_back(std::move(row));
  });
  std::stable_sort(rows.begin(), rows.end(), [](const ListRow& a, const ListRow& b) { return a.name < b.name; });
  return rows;
}

std::string massch::underText() const { return lblunder->text().toStdString(); }

// The screen carries the caption "Name" twice, so the second one, for the alternate schedule, is
// asked for here as "Alternate Name". "Under " needs its trailing blank. An unknown caption gives
// an empty string.
std::string massch::panelValue(const std::string& caption) const {
  const controls::lbl* value = caption == "Name"                 ? lblname
                               : caption == "Under "             ? lblunder
                               : caption == "Annexture"          ? lblanex
                               : caption == "Order In Print"     ? lblord
                               : caption == "Alternate Schedule" ? lblalt
                               : caption == "Alternate Name"     ? lblaltname
                                                                 : nullptr;
  return value ? value->text().toStdString() : std::string();
}

// The head is not read from a field but from the first letter of the code: a code starting with B
// shows "Assets". An empty code or another letter leaves it blank. The letters must agree with
// kHeadLetters in masschadd.cpp.
void massch::rowChanged() {
  const ListRow* row = currentRow();
  if (row == nullptr || cmbalt == nullptr) return;
  const char head = row->code.empty() ? ' ' : row->code[0];
  lblunder->setText(head == 'A'   ? "Liabilities"
                    : head == 'B' ? "Assets"
                    : head == 'C' ? "Trading A/c"
                    : head == 'D' ? "Profit & Loss"
                                  : "");
  std::string alt;
  engine::Table& schedules = pm::openMaster(shell_.session, "sch");
  // First of two lookups in the same table: this one finds the current schedule and its
  // alternate's code, the one below turns that code into a name. An alternate code that matches no
  // schedule still shows as a code, with a blank name.
  pm::withRow(schedules, [&](const engine::Record& r) { return r.trimmed("code") == row->code; },
              [&](const engine::Record& r) {
                alt = r.trimmed("altsch");
                lblname->setText(QString::fromStdString(r.trimmed("name")));
                lblanex->setText(QString::fromStdString(r.trimmed("anex")));
                lblord->setText(QString::number(static_cast<int>(r.number("ord"))));
              });
  lblalt->setText(QString::fromStdString(alt));
  std::string altName;
  if (!alt.empty())
    pm::withRow(schedules, [&](const engine::Record& r) { return r.trimmed("code") == alt; },
                [&](const engine::Record& r) { altName = r.trimmed("name"); });
  lblaltname->setText(QString::fromStdString(altName));
  if (!alt.empty()) cmbalt->setSeleval(alt);
  else cmbalt->Text1->clear();
}

// Runs at the end of refreshList(), so the rebuilt lists follow an add, an edit, a confirmed
// delete that went through, and a change of alternate schedule.
void massch::refreshed() { pm::rebuildScheduleLists(shell_.session); }

// Asks for the same rights levels as an edit of the row. The row pointer looks into rows_, which
// refreshList() replaces, so it must not be used after that call.
void massch::saveAlternate() {
  if (!allowed("146")) return;
  const ListRow* row = currentRow();
  // The list's current row, also when its typing box is empty.
  if (row != nullptr) pm::setAlternateSchedule(shell_.session, row->code, cmbalt->seleval());
  refreshList();
}

void massch::clearAlternate() {
  if (!allowed("146")) return;
  // Clearing is the same write as setting, with a blank code as the alternate.
  if (const ListRow* row = currentRow()) pm::setAlternateSchedule(shell_.session, row->code, "");
  refreshList();
}

// Both arguments can be ignored: add() and edit() have already put the mode and key into the
// session's hand-over, and the masschadd constructor reads them from there.
void massch::openEntry(bool, const std::string&) {
  masschadd screen(shell_);
  runModal(shell_.session, screen);
}

// A false result makes del() stop without refreshing the list.
bool massch::deleteRow(const ListRow& row) {
  return pm::deleteGuarded(shell_.session, pm::openMaster(shell_.session, "sch"), "code", row.code,
                           pm::scheduleSearches(row.code));
}

void openmassch(Shell& shell) {
  massch screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters

#include "forms/employees/chart_parts.h"

#include <QHBoxLayout>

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
  b.txtfind->setValue(Value::date(Date::today().stored()));
  b.txtfind->setMaximumWidth(110);
  auto* row = new QHBoxLayout;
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

int steppedEntry(int at, int count, int step) {
  if (count <= 0) return -1;
  if (step == -2) return 0;
  if (step == 2) return count - 1;
  const int to = at + step;
  return to < 0 || to >= count ? at : to;
}

std::unique_ptr<engine::Cursor> accountCursor(const std::vector<programs::employees::EmployeeAccount>& accounts,
                                              const char* alias) {
  auto c = std::make_unique<engine::Cursor>(
      std::vector<engine::Field>{{"name", 'C', 30, 0}, {"city", 'C', 20, 0}, {"code", 'C', 6, 0}}, alias);
  for (const programs::employees::EmployeeAccount& a : accounts)
    c->appendRecord({{"name", Value(a.name)}, {"city", Value(a.city)}, {"code", Value(a.code)}});
  c->goTop();
  return c;
}

bool askedYes(Session& session, const std::string& question, const char* title) {
  return session.ui().message(question, title, MsgIcon::Question, MsgButtons::YesNo, 2) == MsgAnswer::Yes;
}

bool exitConfirmed(Session& session) {
  return askedYes(session, "Are You Sure to Exit? Save your work before exit", "ORV:Alert");
}

}  // namespace orv::forms::employees

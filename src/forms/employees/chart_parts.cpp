#include "forms/employees/chart_parts.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "controls/lbl.h"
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
  b.txtfind->setValue(Value::date(Date::today().stored()));
  b.txtfind->setMinimumWidth(100);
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

bool askedYes(Session& session, const std::string& question, const char* title) {
  return session.ui().message(question, title, MsgIcon::Question, MsgButtons::YesNo, 2) == MsgAnswer::Yes;
}

bool exitConfirmed(Session& session) {
  return askedYes(session, "Are You Sure to Exit? Save your work before exit", "ORV:Alert");
}

}  // namespace orv::forms::employees

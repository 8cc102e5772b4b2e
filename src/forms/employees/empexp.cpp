#include "forms/employees/empexp.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/text.h"
#include "forms/acc/account_lists.h"
#include "forms/employees/empexpadd.h"
#include "forms/employees/empexpmasadd.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::employees {

namespace pe = programs::employees;
namespace pa = programs::accounts;
using engine::Value;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }
std::string dateOf(const controls::txt* box) { return std::string(engine::trim(box->value().asText())); }

std::string nameOf(Session& session, const std::string& code) {
  for (const pe::EmployeeAccount& e : pe::employeeAccounts(session))
    if (e.code == code) return e.name;
  engine::Table* mas = session.workspace().byAlias("mas");
  if (mas == nullptr) return code;
  engine::TablePlace keep(*mas);
  mas->setOrder("");
  for (mas->goTop(); !mas->eof(); mas->skip())
    if (mas->trimmed("code") == code) return mas->trimmed("name");
  return code;
}

}  // namespace

empexp::empexp(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "EMPEXP.SCX") {
  setObjectName("empexp");
  ctx_.attach(this);
  setWindowTitle("Employee Expenses Chart");
  setModal(true);
  setWindowState(Qt::WindowMaximized);
  auto* whole = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  whole->addLayout(left, 2);
  auto* header = new QGridLayout;
  header->addWidget(new controls::lbl(this, "lbldate", "Date"), 0, 0);
  txtdate = accr::readOnlyBox(this, "txtdate", controls::txt::Kind::Date);
  txtdate->setMaximumWidth(110);
  header->addWidget(txtdate, 0, 1);
  header->addWidget(new controls::lbl(this, "lblemployee", "Employee"), 1, 0);
  txtemployee = accr::readOnlyBox(this, "txtemployee");
  header->addWidget(txtemployee, 1, 1, 1, 2);
  header->setColumnStretch(2, 1);
  left->addLayout(header);
  buttons = makeChartButtons(this, left);
  grid = new controls::editgrid(this, "grdexp");
  using K = controls::GridColumn::Kind;
  grid->setColumns({{"name", "Expenses Head", K::Text, 30, 0, false},
                    {"amount", "Amount", K::Number, 12, 2, false},
                    {"eunq", "", K::Text, 9, 0, true},
                    {"f_expac", "", K::Text, 6, 0, true}});
  grid->setEditable({"amount"});
  grid->setMinimumHeight(200);
  left->addWidget(grid, 1);
  addRowButtons(buttons, left);
  addBottomButtons(buttons, left);

  auto* right = new QVBoxLayout;
  whole->addLayout(right, 3);
  auto* panelHead = new QGridLayout;
  panelHead->addWidget(new controls::lbl(this, "lblledger", "A/c Ledger"), 0, 0);
  cmbaccount = new controls::dropdownlst(this, "cmbaccount");
  cmbaccount->source = [](Session& s) { return acc::accountsByName(s, "", false, "cempexpacc"); };
  cmbaccount->ialias = "cempexpacc";
  cmbaccount->cols = 3;
  cmbaccount->colwidth = "200,140,100";
  cmbaccount->invokemaster = true;
  cmbaccount->invokealias = "acc";
  cmbaccount->setMinimumWidth(260);
  cmbaccount->setSourcetype(3);
  panelHead->addWidget(cmbaccount, 0, 1, 1, 4);
  panelHead->addWidget(new controls::lbl(this, "lblfrom", "From"), 1, 0);
  txtfrom = new controls::txt(this, "txtfrom", controls::txt::Kind::Date);
  panelHead->addWidget(txtfrom, 1, 1);
  panelHead->addWidget(new controls::lbl(this, "lblto", "To"), 1, 2);
  txtto = new controls::txt(this, "txtto", controls::txt::Kind::Date);
  panelHead->addWidget(txtto, 1, 3);
  cmdview = new controls::btn(this, "cmdview", "View");
  panelHead->addWidget(cmdview, 1, 4);
  right->addLayout(panelHead);
  right->addLayout(buildLedgerPanel(this, right, "80,150,85,85,85,30"));
  lstledger->setMinimumHeight(200);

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
  connect(b.cmdadd, &QPushButton::clicked, this, [this] { addVoucher(); });
  connect(b.cmdedit, &QPushButton::clicked, this, [this] { editVoucher(); });
  connect(b.cmddel, &QPushButton::clicked, this, [this] { deleteVoucher(); });
  connect(b.cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& at) { rowVisited_ = rowVisited_ || at.isValid(); });
  QWidget* order[] = {b.cmdfirst, b.cmdprev,   b.cmdnext,    b.cmdlast,    b.txtfind, b.cmdfind,
                      grid,       b.cmdrowadd, b.cmdrowdel,  b.cmdrowsave, b.cmdrefresh, b.cmdadd,
                      b.cmdedit,  b.cmddel,    b.cmdexit,    cmbaccount,   txtfrom,   txtto,
                      cmdview,    lstledger->list1};
  for (std::size_t k = 1; k < std::size(order); ++k) setTabOrder(order[k - 1], order[k]);
  for (QWidget* w : order) w->installEventFilter(this);
  reloadList();
  showVoucher(entries_.empty() ? std::string() : entries_.back().unq);
  (entries_.empty() ? static_cast<QWidget*>(b.cmdadd) : static_cast<QWidget*>(grid))->setFocus();
}

void empexp::reloadList() { entries_ = pe::expenseList(shell_.session); }

void empexp::showVoucher(const std::string& unq) {
  unq_ = unq;
  voucher_ = pe::ExpenseVoucher{};
  if (std::optional<pe::ExpenseVoucher> v = pe::readExpenseVoucher(shell_.session, unq)) voucher_ = std::move(*v);
  txtdate->setValue(Value::date(voucher_.date));
  txtemployee->setText(q(voucher_.employee.empty() ? std::string() : nameOf(shell_.session, voucher_.employee)));
  std::vector<std::vector<QString>> rows;
  for (const pe::ExpenseRow& r : voucher_.rows) rows.push_back({q(r.name), q(r.amount.text()), q(r.eunq), q(r.head)});
  grid->setRows(std::move(rows));
  grid->fitColumns();
  // The panel: the voucher's employee over the whole year.
  const data::CompanyGlobals& g = data::companyGlobals(shell_.session);
  cmbaccount->setSeleval(voucher_.employee);
  txtfrom->setValue(Value::date(std::string(engine::trim(g.dtbegfyr))));
  txtto->setValue(Value::date(std::string(engine::trim(g.dtendfyr))));
  view();
}

void empexp::view() {
  const data::CompanyGlobals& g = data::companyGlobals(shell_.session);
  pa::LedgerScope scope;
  scope.account = std::string(engine::trim(cmbaccount->seleval()));
  scope.from = dateOf(txtfrom);
  scope.to = dateOf(txtto);
  scope.branch = shell_.session.globals().branchcode;
  if (scope.account.empty()) {
    shown_ = pa::AccountLedger{};
  } else {
    shown_ = pa::accountLedger(shell_.session, scope);
    // The closing balance counts the rows after "To" as well.
    pa::LedgerScope all = scope;
    const std::string yearEnd(engine::trim(g.dtendfyr));
    all.to = yearEnd.empty() || yearEnd < scope.to ? std::string("99991231") : yearEnd;
    shown_.closing = pa::accountLedger(shell_.session, all).closing;
  }
  fillLedgerList(shown_.lines, true, "cempexplgr");
  showLedgerTotals(shown_);
}

pe::ExpenseVoucher empexp::gridVoucher() const {
  pe::ExpenseVoucher out = voucher_;
  out.rows.clear();
  for (int r = 0; r < grid->rows(); ++r)
    out.rows.push_back({s(grid->value(r, grid->column("eunq"))), s(grid->value(r, grid->column("f_expac"))),
                        s(grid->value(r, grid->column("name"))),
                        Amount::parse(s(grid->value(r, grid->column("amount")).trimmed())).value_or(Amount())});
  return out;
}

void empexp::move(int step) { showVoucher(movedTo(entries_, unq_, step)); }

void empexp::find() {
  const std::string found = entryOfDate(entries_, std::string(engine::trim(buttons.txtfind->value().asText())));
  if (found.empty()) {
    shell_.session.ui().message(pe::kDateNotFound, "ORV:Error", MsgIcon::Stop);
    return;
  }
  showVoucher(found);
}

void empexp::addVoucher() {
  if (!data::getrights(shell_.session, shell_.company.usercd, pe::kExpenseMenu, "136")) return;
  const std::string saved = openempexpadd(shell_, {true, "xxx222xxx"});
  reloadList();
  showVoucher(saved.empty() ? unq_ : saved);
}

void empexp::editVoucher() {
  if (unq_.empty() || !data::getrights(shell_.session, shell_.company.usercd, pe::kExpenseMenu, "146")) return;
  openempexpadd(shell_, {false, unq_});
  reloadList();
  showVoucher(unq_);
}

void empexp::deleteVoucher() {
  if (unq_.empty() || !data::getrights(shell_.session, shell_.company.usercd, pe::kExpenseMenu, "1")) return;
  if (!askedYes(shell_.session, "Are You Sure", "ORV:Confirmation")) return;
  const std::string noted = entryAfter(entries_, unq_);
  const pe::EmployeeSave done = pe::deleteExpenseVoucher(shell_.session, unq_);
  if (!done.saved() && !done.rightsRefused) shell_.session.ui().message(done.refusal, "ORV:Error", MsgIcon::Stop);
  reloadList();
  showVoucher(stillThereOrLast(entries_, noted));
}

void empexp::addRow() {
  if (!rowVisited_ || unq_.empty()) return;
  if (!data::getrights(shell_.session, shell_.company.usercd, pe::kExpenseMenu, "136")) return;
  openempexpmasadd(shell_, unq_);
  showVoucher(unq_);
}

void empexp::deleteRow() {
  if (!rowVisited_ || unq_.empty()) return;
  const int row = grid->currentIndex().row();
  if (row < 0 || row >= grid->rows()) return;
  if (!askedYes(shell_.session, "Are You Sure", "ORV:Alert")) return;
  const pe::EmployeeSave done =
      pe::deleteExpenseRow(shell_.session, unq_, s(grid->value(row, grid->column("eunq"))));
  if (!done.saved() && !done.rightsRefused) shell_.session.ui().message(done.refusal, "ORV:Error", MsgIcon::Stop);
  showVoucher(unq_);
}

void empexp::saveGrid() {
  if (!rowVisited_ || unq_.empty()) return;
  const pe::EmployeeSave done = pe::saveExpenses(shell_.session, gridVoucher());
  if (!done.saved() && !done.rightsRefused) {
    shell_.session.ui().message(done.refusal, "ORV:Error", MsgIcon::Stop);
    return;
  }
  showVoucher(unq_);
}

void empexp::refreshGrid() { showVoucher(unq_); }

void empexp::exitScreen() {
  if (!exitConfirmed(shell_.session)) return;
  QDialog::reject();
}

// Esc leaves at once, as every screen does; "Exit" asks first.
void empexp::reject() { QDialog::reject(); }

void empexp::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F2: addVoucher(); return;
    case Qt::Key_F3: editVoucher(); return;
    case Qt::Key_F4: deleteVoucher(); return;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

bool empexp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched != cmbaccount) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_F4) && !grid->editing()) {
      keyPressEvent(static_cast<QKeyEvent*>(event));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void openempexp(Shell& shell) {
  empexp screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::employees

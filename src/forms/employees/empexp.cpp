/*
 * Shows an expense voucher's heads and amounts beside the ledger of an account. ChartScreen drives
 * the voucher side through the overrides, while LedgerPanel supplies the list and totals that view
 * fills. showVoucher loads voucher_, fills the grid, points the panel at the voucher's employee
 * and calls view, which reads its account and dates from the panel's boxes. For saving,
 * gridVoucher joins voucher_ with the grid's texts, so a voucher must have been shown first.
 */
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

// Looks for the code among the employees first, then through the records of "mas", and falls back
// to the code itself so the box is not left blank. The second step finds names for accounts that
// are not in the employee list.
std::string nameOf(Session& session, const std::string& code) {
  for (const pe::EmployeeAccount& e : pe::employeeAccounts(session))
    if (e.code == code) return e.name;
  engine::Table* mas = session.workspace().byAlias("mas");
  if (mas == nullptr) return code;
  // Taken before the order and the position of the table are changed below, and held until the
  // function returns.
  engine::TablePlace keep(*mas);
  mas->setOrder("");
  for (mas->goTop(); !mas->eof(); mas->skip())
    if (mas->trimmed("code") == code) return mas->trimmed("name");
  return code;
}

}  // namespace

empexp::empexp(Shell& shell, QWidget* parent)
    : ChartScreen(shell, "EMPEXP.SCX", pe::kExpenseMenu, parent) {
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
  // The amount is the one cell to type in; the head's name and the two keys go back to gridVoucher
  // as they were loaded.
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
  // The list is built under the name that ialias repeats on the next line; keep the two the same.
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
  // Must come before lstledger is used below, both for its height and in the list given to
  // wireChart.
  right->addLayout(buildLedgerPanel(this, right, "80,150,85,85,85,30"));
  lstledger->setMinimumHeight(200);

  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  const ChartButtons& b = buttons;
  // The panel's widgets are handed over along with the chart's own; takesEntryKeys then turns down
  // the account list.
  wireChart({b.cmdfirst, b.cmdprev,   b.cmdnext,    b.cmdlast,     b.txtfind, b.cmdfind,
             grid,       b.cmdrowadd, b.cmdrowdel,  b.cmdrowsave,  b.cmdrefresh, b.cmdadd,
             b.cmdedit,  b.cmddel,    b.cmdexit,    cmbaccount,    txtfrom,   txtto,
             cmdview,    lstledger->list1});
}

std::vector<ChartEntry> empexp::listEntries() { return chartEntries(pe::expenseList(shell_.session)); }

void empexp::showVoucher(const std::string& unq) {
  unq_ = unq;
  // Emptied first, so a blank or unknown key leaves no heads or employee of the voucher before.
  voucher_ = pe::ExpenseVoucher{};
  if (std::optional<pe::ExpenseVoucher> v = pe::readExpenseVoucher(shell_.session, unq)) voucher_ = std::move(*v);
  txtdate->setValue(Value::date(voucher_.date));
  // A voucher without an employee skips the lookup and shows a blank box.
  txtemployee->setText(q(voucher_.employee.empty() ? std::string() : nameOf(shell_.session, voucher_.employee)));
  std::vector<std::vector<QString>> rows;
  // The cells follow the column order set in the constructor: name, amount, row key, head.
  for (const pe::ExpenseRow& r : voucher_.rows) rows.push_back({q(r.name), q(r.amount.text()), q(r.eunq), q(r.head)});
  grid->setRows(std::move(rows));
  grid->fitColumns();
  // The panel: the voucher's employee over the whole year.
  const data::CompanyGlobals& g = data::companyGlobals(shell_.session);
  // The account and both dates must be in place before view, which takes its scope from these
  // boxes. Showing a voucher thus replaces an account or a period chosen by hand.
  cmbaccount->setSeleval(voucher_.employee);
  txtfrom->setValue(Value::date(std::string(engine::trim(g.dtbegfyr))));
  txtto->setValue(Value::date(std::string(engine::trim(g.dtendfyr))));
  view();
}

// Runs the ledger twice: once for the period asked for, which gives the lines, and once to a later
// end for the closing balance. Without an account it shows an empty ledger, which clears the
// panel.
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
    // Dates compare as text because they are stored as year, month, day. With a year end of
    // "20250331", a "To" of "20241231" gives "20250331", but a "To" of "20250430" lies past it and
    // gives "99991231", as does a blank year end. The second run therefore never stops before
    // "To".
    all.to = yearEnd.empty() || yearEnd < scope.to ? std::string("99991231") : yearEnd;
    // Only the closing balance is taken from the longer run; the lines and the other figures stay
    // those of the chosen period.
    shown_.closing = pa::accountLedger(shell_.session, all).closing;
  }
  fillLedgerList(shown_.lines, true, "cempexplgr");
  showLedgerTotals(shown_);
}

// Keeps the header from voucher_ and rebuilds the rows from the grid. The braces fill ExpenseRow
// by position as key, head, name, amount, which is not the order of the columns. An amount that
// cannot be read becomes a default Amount.
pe::ExpenseVoucher empexp::gridVoucher() const {
  pe::ExpenseVoucher out = voucher_;
  out.rows.clear();
  for (int r = 0; r < grid->rows(); ++r)
    out.rows.push_back({s(grid->value(r, grid->column("eunq"))), s(grid->value(r, grid->column("f_expac"))),
                        s(grid->value(r, grid->column("name"))),
                        Amount::parse(s(grid->value(r, grid->column("amount")).trimmed())).value_or(Amount())});
  return out;
}

std::string empexp::openEntry(bool add, const std::string& unq) { return openempexpadd(shell_, {add, unq}); }

pe::EmployeeSave empexp::removeEntry(const std::string& unq) { return pe::deleteExpenseVoucher(shell_.session, unq); }

void empexp::openRowAdd(const std::string& unq) { openempexpmasadd(shell_, unq); }

pe::EmployeeSave empexp::removeRow(const std::string& unq, const std::string& eunq) {
  return pe::deleteExpenseRow(shell_.session, unq, eunq);
}

// Sends the amounts as they stand in the grid, with the date and employee of the voucher last
// shown.
pe::EmployeeSave empexp::saveRows() { return pe::saveExpenses(shell_.session, gridVoucher()); }

void openempexp(Shell& shell) {
  empexp screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::employees

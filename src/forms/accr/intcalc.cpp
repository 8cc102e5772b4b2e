/*
 * Takes the inputs of one account's interest statement, checks the numbers, has interestStatement
 * work it out and shows the result as a workbook. Choosing an account copies its rate and credit
 * days into the boxes, where they can be changed before View. view() stops at the first bad number
 * or fault and moves the focus to a field to correct. The statement is asked for the code held in
 * mascd_, so that member has to follow the list's choice.
 */
#include "forms/accr/intcalc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

#include "controls/lbl.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/accounts/interest_statement.h"
#include "programs/accounts/money.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;
using engine::Field;
using engine::Value;

namespace {

// Carries the rate and credit days in the list's own rows, so chooseAccount() can fill the boxes
// without going back to the account master.
std::unique_ptr<engine::Cursor> accountsWithRates(Session& session) {
  engine::Table& accounts = pa::companyTable(session, "mas");
  auto out = std::make_unique<engine::Cursor>(
      std::vector<Field>{{"name", 'C', 30, 0}, {"add1", 'C', 30, 0}, {"city", 'C', 20, 0}, {"code", 'C', 6, 0},
                         {"intrate", 'N', 5, 2}, {"crday", 'N', 2, 0}},
      "masintlst");
  struct Row {
    std::string name, add1, city, code, rate, days;
  };
  std::vector<Row> rows;
  {
    // The inner block ends the KeepPlace guard as soon as the walk is over; sorting and filling
    // the cursor work on the copied rows only.
    pa::KeepPlace keep(accounts);
    accounts.setOrder("");
    for (accounts.goTop(); !accounts.eof(); accounts.skip())
      rows.push_back({accounts.trimmed("name"), accounts.trimmed("add1"), accounts.trimmed("city"),
                      accounts.trimmed("code"), accounts.trimmed("intrate"), accounts.trimmed("crday")});
  }
  // Names compare byte by byte, so "Zed" comes before "adam". The stable sort leaves accounts of
  // the same name in the order they were read.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
  for (const Row& r : rows)
    out->appendRecord({{"name", Value(r.name)}, {"add1", Value(r.add1)}, {"city", Value(r.city)},
                       {"code", Value(r.code)}, {"intrate", Value(r.rate)}, {"crday", Value(r.days)}});
  out->goTop();
  return out;
}

// A whole number typed in a box, within [low, high].
std::optional<int> wholeIn(const controls::txt* box, int low, int high) {
  // Text that does not parse gives no value. "7.00" passes because rounding to no decimals leaves
  // it equal, "7.5" does not, and both ends of the range are allowed.
  const std::optional<Decimal> d = Decimal::parse(box->text().trimmed().toStdString());
  if (!d || d->rounded(0) != *d || *d < Decimal::whole(low) || *d > Decimal::whole(high)) return std::nullopt;
  // Dividing by one at no decimals drops the typed decimals before units() is read, so "30.00"
  // gives 30.
  return static_cast<int>(Decimal::quotient(*d, Decimal::whole(1), 0).units());
}

}  // namespace

intcalc::intcalc(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "INTCALC.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("intcalc");
  ctx_.attach(this);
  setWindowTitle("Interest Calculation");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(new controls::lbl(this, "lblcaption", "Interest Calculation"), row++, 0, 1, 4);
  grid->addWidget(new controls::lbl(this, "lblaccount", "Party/Account"), row, 0);
  masintlst = new controls::dropdownlst(this, "masintlst");
  masintlst->source = [](Session& s) { return accountsWithRates(s); };
  masintlst->ialias = "cmasintlst";
  masintlst->cols = 4;
  masintlst->colwidth = "250,20,200,150";
  masintlst->setMinimumWidth(460);
  masintlst->interchange = [this] { chooseAccount(); };
  // The check waits for the next turn of the event loop, so it runs after the list's refresh has
  // returned. With `this` as its context the call is dropped if the dialog is gone by then.
  masintlst->Refresh = [this] { QTimer::singleShot(0, this, [this] { listRefreshed(); }); };
  grid->addWidget(masintlst, row++, 1, 1, 3);

  // `row` is captured by reference, so each box lands on the row the counter has reached. `col` is
  // the label's column and the box takes the one after it, which is why the second box of a row
  // starts at 2.
  auto dateBox = [&](const char* name, const char* caption, const std::string& start, int col) {
    grid->addWidget(new controls::lbl(this, QString("lbl") + name, caption), row, col);
    auto* box = new controls::txt(this, name, controls::txt::Kind::Date);
    box->datecheck = false;
    box->setMaximumWidth(110);
    box->setValue(Value::date(start));
    grid->addWidget(box, row, col + 1);
    return box;
  };
  dtfrom = dateBox("dtfrom", "From", shell_.company.dtbegfyr, 0);
  dtto = dateBox("dtto", "To", Date::today().stored(), 2);
  ++row;
  auto numberBox = [&](const char* name, const char* caption, int decimals, int col) {
    grid->addWidget(new controls::lbl(this, QString("lbl") + name, caption), row, col);
    auto* box = new controls::txt(this, name, controls::txt::Kind::Number);
    box->setDecimals(decimals);
    box->setMaximumWidth(110);
    grid->addWidget(box, row, col + 1);
    return box;
  };
  rateofint = numberBox("rateofint", "Rate of Int.", 2, 0);
  crday = numberBox("crday", "Cr.Days", 0, 2);
  ++row;
  nodyear = numberBox("nodyear", "No. Days in Year", 0, 0);
  // Three digits match the upper limit of 999 that view() checks.
  nodyear->setMaxLength(3);
  nodyear->setValue(Value(365));
  ++row;
  grid->addWidget(new controls::lbl(this, "lbllesscrdays", "Less Cr.Days in Opening Balance"), row, 0);
  lesscrdays = new controls::txt(this, "lesscrdays", controls::txt::Kind::Logical);
  lesscrdays->setMaximumWidth(40);
  lesscrdays->setValue(Value(false));
  grid->addWidget(lesscrdays, row++, 1);

  auto* holder = new QWidget(this);
  holder->setObjectName("optdaysfrom");
  auto* line = new QHBoxLayout(holder);
  line->setContentsMargins(0, 0, 0, 0);
  daysfrom = new QButtonGroup(this);
  int id = 0;
  // The ids run from 1 in this order, and view() tests for id 1, so a changed order would turn the
  // meaning round.
  for (const char* c : {"Less Credit Days for Interest", "Calculate Interest Without Cr.Days"}) {
    auto* b = new QRadioButton(c, holder);
    b->setObjectName(QString("option%1").arg(++id));
    daysfrom->addButton(b, id);
    line->addWidget(b);
  }
  line->addStretch();
  daysfrom->button(1)->setChecked(true);
  grid->addWidget(holder, row++, 0, 1, 4);

  auto* buttons = new QHBoxLayout;
  cmdView = new controls::btn(this, "cmdView", "&View");
  cmdExit = new controls::btn(this, "cmdExit", "E&xit");
  buttons->addWidget(cmdView);
  buttons->addWidget(cmdExit);
  buttons->addStretch();
  grid->addLayout(buttons, row++, 0, 1, 4);
  grid->setColumnStretch(4, 1);
  grid->setRowStretch(row, 1);
  connect(cmdView, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { accept(); });

  // The list is loaded first, then a row is chosen. chooseAccount() and listRefreshed() are called
  // directly, so the boxes and the View button are set before the dialog is shown.
  masintlst->setSourcetype(3);
  masintlst->setSelevalNew();
  chooseAccount();
  listRefreshed();
  setMinimumSize(720, 360);
  masintlst->setFocus();
}

void intcalc::listRefreshed() {
  engine::Table* list = masintlst->cursor();
  cmdView->setEnabled(list != nullptr && list->recordCount() > 0);
}

void intcalc::chooseAccount() {
  engine::Table* list = masintlst->cursor();
  // With no list, no rows or no current row, the boxes and mascd_ stay as they were.
  if (list == nullptr || list->eof() || list->recordCount() == 0) return;
  mascd_ = list->trimmed("code");
  rateofint->setValue(Value(list->number("intrate")));
  crday->setValue(Value(list->number("crday")));
}

void intcalc::view() {
  auto refuse = [this](controls::txt* box, const char* text) {
    shell_.session.ui().message(text, "ORV:error", MsgIcon::Stop);
    box->setFocus();
  };
  const std::optional<Decimal> rate = Decimal::parse(rateofint->text().trimmed().toStdString());
  // Zero is allowed and 100 is not. 12.5 passes, while 12.345 fails because rounding to two places
  // changes it. The list's intrate field, five wide with two decimals, holds 99.99 at the most.
  if (!rate || rate->negative() || rate->rounded(2) != *rate || *rate >= Decimal::whole(100))
    return refuse(rateofint, "Rate of Int. must be between 0 and 99.99");
  const std::optional<int> days = wholeIn(crday, 0, 99);
  if (!days) return refuse(crday, "Cr.Days must be between 0 and 99");
  const std::optional<int> year = wholeIn(nodyear, 1, 999);
  if (!year) return refuse(nodyear, "No. Days in Year must be between 1 and 999");
  pa::InterestInput in;
  in.account = mascd_;
  in.from = dtfrom->value().asText();
  in.to = dtto->value().asText();
  in.rate = *rate;
  in.creditDays = *days;
  in.daysInYear = *year;
  in.lessCreditDaysInOpening = lesscrdays->value().asLogical();
  in.creditDaysOnLines = daysfrom->checkedId() == 1;
  const pa::InterestResult r = pa::interestStatement(shell_.session, in);
  // A fault ends the view without a workbook. Account faults send the focus to the list, the
  // others to the From date.
  switch (r.fault) {
    case pa::InterestFault::StartAfterEnd: dtfrom->setFocus(); return;
    case pa::InterestFault::NoTransaction:
    case pa::InterestFault::NoAccount: masintlst->setFocus(); return;
    case pa::InterestFault::BadInput: dtfrom->setFocus(); return;
    case pa::InterestFault::None: break;
  }
  if (r.stored) {
    // The list shows the account's rate and credit days as now stored.
    const std::string keep = mascd_;
    // Reading the list again can run chooseAccount() and so change mascd_ and the boxes. The code
    // is therefore kept aside and put back, and the boxes are set again from the values just used.
    masintlst->refresh();
    masintlst->setSeleval(keep);
    mascd_ = keep;
    rateofint->setValue(Value(rate->toNumber()));
    crday->setValue(Value(*days));
  }
  pa::interestPrint(xmlobj_, in, r.statement);
  xmlobj_.xmlshow();
}

void intcalc::keyPressEvent(QKeyEvent* event) {
  // Escape would end in reject() by QDialog's own handling; here it closes with accept(), as the
  // Exit button does.
  if (event->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openintcalc(Shell& shell) {
  intcalc screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::accr

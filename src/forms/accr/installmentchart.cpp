/*
 * Prints the instalment plans of one account, either all of them on a chart or a single chosen
 * one. The account list sets account_, and readBills() loads the bills list from it while Single
 * Chart is chosen. view() does not rely on the plans the bills list was loaded with: it reads them
 * again, finds the chosen one by its eunq and hands the result to the chart writer on xmlobj_.
 */
#include "forms/accr/installmentchart.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>

#include "controls/lbl.h"
#include "engine/value.h"
#include "forms/accr/installmentpost.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/vouchers/instalment_reports.h"

namespace orv::forms::accr {

namespace pv = programs::vouchers;
using engine::Field;
using engine::Value;

installmentchart::installmentchart(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "INSTALLMENTCHART.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("installmentchart");
  ctx_.attach(this);
  setWindowTitle("Installment Chart");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  auto* g = new QGridLayout(this);
  auto* caption = new controls::lbl(this, "lblcaption", "Installment Chart");
  QFont big = caption->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  caption->setFont(big);
  g->addWidget(caption, 0, 0, 1, 2, Qt::AlignHCenter);
  g->addWidget(new controls::lbl(this, "lblaccount", "Account"), 1, 0);
  lstaccount = new controls::dropdownlst(this, "lstaccount");
  lstaccount->source = [](Session& s) { return instalmentAccountRows(s, "cinstchartacc", false); };
  lstaccount->ialias = "cinstchartacc";
  lstaccount->cols = 3;
  lstaccount->colwidth = "250,200,150";
  lstaccount->setMinimumWidth(600);
  lstaccount->setSourcetype(3);
  g->addWidget(lstaccount, 1, 1);

  auto* holder = new QWidget(this);
  holder->setObjectName("optchart");
  auto* line = new QHBoxLayout(holder);
  line->setContentsMargins(0, 0, 0, 0);
  optchart = new QButtonGroup(this);
  int id = 0;
  for (const char* c : {"All Transaction", "Single Chart"}) {
    auto* b = new QRadioButton(c, holder);
    b->setObjectName(QString("option%1").arg(++id));
    // Ids follow the caption order, 1 and 2, and single() depends on Single Chart being 2.
    optchart->addButton(b, id);
    line->addWidget(b);
  }
  line->addStretch(1);
  optchart->button(1)->setChecked(true);
  g->addWidget(holder, 2, 1);

  g->addWidget(new controls::lbl(this, "lblbills", "Bills Detail"), 3, 0);
  lstbills = new controls::dropdownlst(this, "lstbills");
  // Takes account_ as it stands when the list is loaded, so account_ has to be set before a
  // reload.
  lstbills->source = [this](Session& s) {
    auto out = std::make_unique<engine::Cursor>(
        std::vector<Field>{{"bn", 'C', 10, 0},
                           {"bndt", 'C', 10, 0},
                           {"netamt", 'N', 12, 2},
                           {"instdate", 'C', 10, 0},
                           {"noinst", 'N', 3, 0},
                           {"latefee", 'N', 8, 2},
                           {"received", 'N', 12, 2},
                           {"netdue", 'N', 12, 2},
                           {"eunq", 'C', 9, 0}},
        "cinstchartbills");
    // One row per plan. The received column adds the down payment to p.received: 2000 received and
    // 500 down show as 2500.
    for (const pv::ChartPlan& p : pv::accountPlans(s, account_))
      out->appendRecord({{"bn", Value(p.bn)},
                         {"bndt", Value(c8toc(p.billDate))},
                         {"netamt", Value(p.netAmount.toNumber())},
                         {"instdate", Value(c8toc(p.firstDue))},
                         {"noinst", Value(static_cast<double>(p.instalments))},
                         {"latefee", Value(p.lateFee.toNumber())},
                         {"received", Value((p.received + p.downPayment).toNumber())},
                         {"netdue", Value(p.netDue.toNumber())},
                         {"eunq", Value(p.eunq)}});
    out->goTop();
    return out;
  };
  lstbills->ialias = "cinstchartbills";
  lstbills->iorder = "bn";
  lstbills->codevalue = "eunq";
  // The cursor has nine fields and eight are shown; the last, eunq, stays out of sight and serves
  // as the code of the chosen row.
  lstbills->cols = 8;
  lstbills->colwidth = "80,80,90,80,40,70,90,90";
  lstbills->setMinimumWidth(600);
  g->addWidget(lstbills, 3, 1);

  cmdview = new controls::btn(this, "cmdview", "&View");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  cmdview->setAutoDefault(true);
  cmdexit->setAutoDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cmdview);
  row->addWidget(cmdexit);
  row->addStretch(1);
  g->addLayout(row, 4, 0, 1, 2);
  g->setRowStretch(5, 1);
  // Room below the lists for their rows when they open.
  setMinimumSize(760, 420);
  // Set once the bills list exists: the account list's load runs it.
  lstaccount->interchange = [this] { chooseAccount(); };
  connect(optchart, &QButtonGroup::idClicked, this, [this](int) { chooseOption(); });
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  // idClicked comes only from a click, not from the setChecked() above, so the starting state is
  // set by hand: first account_, then the enabled state of the bills list.
  chooseAccount();
  chooseOption();
  lstaccount->setFocus();
}

bool installmentchart::single() const { return optchart->checkedId() == 2; }

void installmentchart::chooseAccount() {
  account_ = lstaccount->seleval();
  // Under All Transaction the bills list is not reloaded; chooseOption() does so when Single Chart
  // is picked, and the list then reads the account of that moment.
  if (single()) readBills();
}

void installmentchart::chooseOption() {
  lstbills->setEnabled(single());
  if (single()) readBills();
}

void installmentchart::readBills() {
  lstbills->setSourcetype(3);
  // The first plan is the chosen one when the list is built.
  engine::Table* c = lstbills->cursor();
  if (c == nullptr) return;
  c->goTop();
  // With no plans the cursor is at its end at once and no code is set.
  if (!c->eof()) lstbills->setSeleval(c->trimmed("eunq"));
}

bool installmentchart::view() {
  Ui& ui = shell_.session.ui();
  account_ = lstaccount->seleval();
  const std::vector<pv::ChartPlan> plans = pv::accountPlans(shell_.session, account_);
  const pv::ChartPlan* plan = nullptr;
  if (single()) {
    const std::string eunq = lstbills->seleval();
    // plan points into plans, so the vector must not change until the chart is printed. It stays
    // null when no eunq matches, for example when the chosen plan has gone since the list was
    // loaded.
    for (const pv::ChartPlan& p : plans)
      if (p.eunq == eunq) plan = &p;
  }
  // An account without plans stops both options; a null plan matters only for Single Chart, as it
  // is never looked up under All Transaction.
  if (plans.empty() || (single() && plan == nullptr)) {
    ui.message(pv::kNoTransaction, "ORV::Alert", MsgIcon::Exclamation);
    lstaccount->setFocus();
    return false;
  }
  pv::InstalmentAccount account;
  for (const pv::InstalmentAccount& a : pv::instalmentAccounts(shell_.session))
    if (a.code == account_) account = a;
  const std::string today = Date::today().stored();
  // A non-null plan means Single Chart, since it is looked up only there. today goes only to the
  // chart of all plans.
  if (plan != nullptr)
    pv::singleChartPrint(xmlobj_, account, *plan);
  else
    pv::allChartPrint(xmlobj_, account, plans, today);
  xmlobj_.xmlshow();
  return true;
}

void openinstallmentchart(Shell& shell) {
  installmentchart screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::accr

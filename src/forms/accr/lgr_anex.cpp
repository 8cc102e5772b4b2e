/*
 * Shows one account's ledger in a modal dialog and opens the voucher behind a line. The
 * constructor builds the widgets and then calls compute(), which works out the period and the
 * ledger and fills the boxes and list. `shown_` holds the result; lineChanged() and drillDown()
 * both find their line in it by the list's current row. A drill-down that is not refused ends in a
 * fresh compute(), so list and `shown_` are renewed together.
 */
#include "forms/accr/lgr_anex.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lst.h"
#include "forms/acc/accshowadd.h"
#include "forms/acc/jrnlshowadd.h"
#include "data/company_globals.h"
#include "lib/date.h"
#include "programs/accounts/annexure.h"
#include "programs/accounts/money.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;
using engine::Value;

lgr_anex::lgr_anex(Shell& shell, const std::string& account)
    : shell_(shell), ctx_(shell.session, shell.company, "LGR_ANEX.SCX"), account_(account) {
  setObjectName("lgr_anex");
  ctx_.attach(this);
  setWindowTitle("Ledger");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  top->addWidget(new controls::lbl(this, "lblaccount", "Account"), 0, 0);
  txtaccount = readOnlyBox(this, "txtaccount");
  txtaccount->setMinimumWidth(520);
  top->addWidget(txtaccount, 0, 1, 1, 3);
  top->addWidget(new controls::lbl(this, "lblfrom", "From"), 1, 0);
  auto* period = new QHBoxLayout;
  txtfrom = readOnlyBox(this, "txtfrom", controls::txt::Kind::Date);
  txtfrom->setMaximumWidth(110);
  period->addWidget(txtfrom);
  period->addWidget(new controls::lbl(this, "lblto", "To"));
  txtto = readOnlyBox(this, "txtto", controls::txt::Kind::Date);
  txtto->setMaximumWidth(110);
  period->addWidget(txtto);
  period->addStretch();
  top->addLayout(period, 1, 1, 1, 3);
  top->setColumnStretch(4, 1);
  box->addLayout(top);

  // Creates `lstledger`, so the row-change hook, the event filter and the double click can be
  // connected only after it.
  QGridLayout* bottom = buildLedgerPanel(this, box, "88,287,92,92,100,20");
  lstledger->InteractiveChange = [this] { lineChanged(); };
  lstledger->list1->installEventFilter(this);
  connect(lstledger->list1, &QTreeWidget::itemDoubleClicked, this, [this] { drillDown(); });
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  bottom->addWidget(cmdexit, 3, 4);
  box->addLayout(bottom);
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });

  // Comes after the widgets are built, because it writes to the account, date, balance and
  // narration boxes and to the list.
  compute();
  setWindowState(Qt::WindowMaximized);
  lstledger->list1->setFocus();
}

void lgr_anex::compute() {
  const pa::LedgerScope scope = pa::annexureLedgerScope(shell_.session, account_);
  txtfrom->setValue(Value::date(scope.from));
  txtto->setValue(Value::date(scope.to));
  {
    // The block ends `keep` before accountLedger() runs. An account code that is not found leaves
    // `line` empty and the account box blank.
    engine::Table& accounts = pa::companyTable(shell_.session, "mas");
    pa::KeepPlace keep(accounts);
    accounts.setOrder("code");
    std::string line;
    if (accounts.seek(account_, engine::CompareMode::Exact))
      line = accounts.trimmed("name") + "," + accounts.trimmed("add1") + "," + accounts.trimmed("city");
    txtaccount->setText(QString::fromStdString(line));
  }
  // `shown_` is replaced before the list is refilled, so a row number taken from the new list
  // meets the new lines.
  shown_ = pa::accountLedger(shell_.session, scope);
  showLedgerTotals(shown_);
  fillLedgerList(shown_.lines, true, "lgranexview");
  // Needed for an empty ledger too: no row is made current then, and this call clears the
  // narration and book left from before.
  lineChanged();
}

void lgr_anex::lineChanged() { showLedgerLine(shell_.session, shown_.lines); }

void lgr_anex::drillDown() {
  const int row = lstledger->list1->currentRowIndex();
  if (row < 0 || row >= static_cast<int>(shown_.lines.size())) return;
  const pa::LedgerDrill drill = pa::ledgerDrillDown(shell_.session, account_, shown_.lines[static_cast<std::size_t>(row)],
                                                    pa::DrillKeys::VouchersOnly);
  // A refusal leaves the list and its current row as they were; the other outcomes go on to the
  // recompute below.
  if (drill.kind == pa::LedgerDrill::Kind::Refused) return;
  if (drill.kind == pa::LedgerDrill::Kind::Open) {
    if (drill.screen == "acc/accshowadd")
      // A ledger row of the voucher may carry either sign: the screen takes
      // receipt or payment from the voucher's own row.
      acc::openaccshowadd(shell_, {drill.book, drill.unq, true, false});
    else if (drill.screen == "acc/jrnlshowadd")
      acc::openjrnlshowadd(shell_, drill.unq, false);
    else
      shell_.session.ui().message(kNotAvailable, "ORV::Info", MsgIcon::Information);
  }
  // Reads the ledger again so that changes to the voucher show in the amounts and running
  // balances. The refill makes the first line current, so the line drilled from loses its place.
  compute();
}

void lgr_anex::keyPressEvent(QKeyEvent* event) {
  // Closes with the accepted result, the same as Exit, where QDialog's own Escape handling would
  // reject.
  if (event->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool lgr_anex::eventFilter(QObject* watched, QEvent* event) {
  // The list has the focus and gets keys before the dialog does, so they are caught here.
  // Returning true stops Enter from going further, such as to a default button; other keys pass on
  // unchanged. Key_Return is the main key and Key_Enter the keypad's.
  if (watched == lstledger->list1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F3 || key == Qt::Key_Return || key == Qt::Key_Enter) {
      drillDown();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace orv::forms::accr

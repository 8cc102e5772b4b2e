#include "forms/accr/lgr_anex.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lst.h"
#include "forms/acc/jrnlshowadd.h"
#include "data/company_globals.h"
#include "lib/date.h"
#include "programs/accounts/annexure.h"
#include "programs/accounts/money.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;
using engine::Value;

namespace {

controls::txt* readOnly(QWidget* parent, const QString& name, controls::txt::Kind kind = controls::txt::Kind::Text) {
  auto* t = new controls::txt(parent, name, kind);
  t->setReadOnly(true);
  t->setFocusPolicy(Qt::NoFocus);
  return t;
}

}  // namespace

lgr_anex::lgr_anex(Shell& shell, const std::string& account)
    : shell_(shell), ctx_(shell.session, shell.company, "LGR_ANEX.SCX"), account_(account) {
  setObjectName("lgr_anex");
  ctx_.attach(this);
  setWindowTitle("Ledger");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  top->addWidget(new controls::lbl(this, "lblaccount", "Account"), 0, 0);
  txtaccount = readOnly(this, "txtaccount");
  txtaccount->setMinimumWidth(520);
  top->addWidget(txtaccount, 0, 1, 1, 3);
  top->addWidget(new controls::lbl(this, "lblfrom", "From"), 1, 0);
  auto* period = new QHBoxLayout;
  txtfrom = readOnly(this, "txtfrom", controls::txt::Kind::Date);
  txtfrom->setMaximumWidth(110);
  period->addWidget(txtfrom);
  period->addWidget(new controls::lbl(this, "lblto", "To"));
  txtto = readOnly(this, "txtto", controls::txt::Kind::Date);
  txtto->setMaximumWidth(110);
  period->addWidget(txtto);
  period->addStretch();
  top->addLayout(period, 1, 1, 1, 3);
  top->setColumnStretch(4, 1);
  box->addLayout(top);

  lstledger = new controls::clist(this, "lstledger");
  lstledger->title = "A/c Ledger";
  lstledger->setColnos(6);
  lstledger->setColwdth("75,300,92,92,100,20");
  lstledger->setColhdng("Date,Partidulars,Debit,Credit,Balance,C/D");
  lstledger->setMinimumHeight(250);
  box->addWidget(lstledger, 1);
  lstledger->InteractiveChange = [this] { lineChanged(); };
  lstledger->list1->installEventFilter(this);
  connect(lstledger->list1, &QTreeWidget::itemDoubleClicked, this, [this] { drillDown(); });

  auto* bottom = new QGridLayout;
  bottom->addWidget(new controls::lbl(this, "lblopening", "Opening Balance"), 0, 0);
  txtopening = readOnly(this, "txtopening");
  bottom->addWidget(txtopening, 0, 1);
  txtclosing = readOnly(this, "txtclosing");
  txtcredits = readOnly(this, "txtcredits");
  txtdebits = readOnly(this, "txtdebits");
  bottom->addWidget(txtdebits, 0, 2);
  bottom->addWidget(txtcredits, 0, 3);
  bottom->addWidget(txtclosing, 0, 4);
  bottom->addWidget(new controls::lbl(this, "lblnaration", "Naration"), 1, 0);
  for (int i = 0; i < 4; ++i) {
    txtnar[i] = readOnly(this, QString("txtnar%1").arg(i + 1));
    bottom->addWidget(txtnar[i], 1 + i / 2, 1 + i % 2 * 2, 1, 2);
  }
  bottom->addWidget(new controls::lbl(this, "lblbook", "Linked Book"), 3, 0);
  txtbook = readOnly(this, "txtbook");
  bottom->addWidget(txtbook, 3, 1, 1, 2);
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  bottom->addWidget(cmdexit, 3, 4);
  box->addLayout(bottom);
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });

  compute();
  setWindowState(Qt::WindowMaximized);
  lstledger->list1->setFocus();
}

void lgr_anex::compute() {
  const pa::LedgerScope scope = pa::annexureLedgerScope(shell_.session, account_);
  txtfrom->setValue(Value::date(scope.from));
  txtto->setValue(Value::date(scope.to));
  {
    engine::Table& accounts = pa::companyTable(shell_.session, "mas");
    pa::KeepPlace keep(accounts);
    accounts.setOrder("code");
    std::string line;
    if (accounts.seek(account_, engine::CompareMode::Exact))
      line = accounts.trimmed("name") + "," + accounts.trimmed("add1") + "," + accounts.trimmed("city");
    txtaccount->setText(QString::fromStdString(line));
  }
  shown_ = pa::accountLedger(shell_.session, scope);
  txtopening->setText(QString::fromStdString(pa::balanceText(shown_.opening)));
  txtclosing->setText(QString::fromStdString(pa::balanceText(shown_.closing)));
  txtcredits->setText(QString::fromStdString(pa::amountOf(shown_.credits).text()));
  txtdebits->setText(QString::fromStdString(pa::amountOf(shown_.debits).text()));
  engine::Cursor rows({{"date", 'C', 10, 0}, {"desa", 'C', 30, 0}, {"debit", 'C', 17, 0}, {"credit", 'C', 17, 0},
                       {"bal", 'C', 17, 0}, {"cd", 'C', 1, 0}},
                      "lgranexview");
  for (const pa::LedgerLine& l : shown_.lines)
    rows.appendRecord({{"date", Value(c8toc(l.date))},
                       {"desa", Value(l.desa)},
                       {"debit", Value(l.amt.debit() ? pa::amountText(l.amt) : std::string(12, ' '))},
                       {"credit", Value(!l.amt.debit() ? pa::amountText(l.amt) : std::string(12, ' '))},
                       {"bal", Value(pa::amountText(l.bal))},
                       {"cd", Value(l.bal.debit() ? "D" : "C")}});
  rows.goTop();
  lstledger->list1->setRows(rows);
  if (!shown_.lines.empty()) lstledger->list1->setCurrentRowIndex(0);
  lineChanged();
}

void lgr_anex::lineChanged() {
  const int row = lstledger->list1->currentRowIndex();
  for (controls::txt* t : txtnar) t->clear();
  txtbook->clear();
  if (row < 0 || row >= static_cast<int>(shown_.lines.size())) return;
  const pa::LedgerLine& l = shown_.lines[static_cast<std::size_t>(row)];
  const std::string* texts[] = {&l.desa, &l.desb, &l.des3, &l.des4};
  for (int i = 0; i < 4; ++i) txtnar[i]->setText(QString::fromStdString(*texts[i]));
  const std::string book = pa::trim(l.unq.substr(0, 3));
  engine::Table& books = pa::companyTable(shell_.session, "bk");
  pa::KeepPlace keep(books);
  books.setOrder("code");
  if (!book.empty() && books.seek(book, engine::CompareMode::Exact))
    txtbook->setText(QString::fromStdString(books.trimmed("name")));
}

void lgr_anex::drillDown() {
  const int row = lstledger->list1->currentRowIndex();
  if (row < 0 || row >= static_cast<int>(shown_.lines.size())) return;
  const pa::LedgerDrill drill = pa::ledgerDrillDown(shell_.session, account_, shown_.lines[static_cast<std::size_t>(row)],
                                                    pa::DrillKeys::VouchersOnly);
  if (drill.kind == pa::LedgerDrill::Kind::Refused) return;
  if (drill.kind == pa::LedgerDrill::Kind::Open) {
    if (drill.screen == "acc/jrnlshowadd")
      acc::openjrnlshowadd(shell_, drill.unq, false);
    else
      // The other voucher screens come with their own part of the system.
      shell_.session.ui().message(kNotAvailable, "ORV::Info", MsgIcon::Information);
  }
  compute();
}

void lgr_anex::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool lgr_anex::eventFilter(QObject* watched, QEvent* event) {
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

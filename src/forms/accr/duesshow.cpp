#include "forms/accr/duesshow.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "forms/acc/accshowadd.h"
#include "forms/accr/dues_lists.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/accounts/dues_print.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;

namespace dl = dues_lists;
using dl::append;
using dl::days;
using dl::fill;
using dl::shown;
using dl::textRows;
using dl::titledList;
using dl::totalBox;

duesshow::duesshow(Shell& shell, const pa::DuesOptions& options)
    : shell_(shell), ctx_(shell.session, shell.company, "DUESSHOW.SCX"), options_(options),
      kind_(pa::duesSummaryKind(options)) {
  setObjectName("duesshow");
  ctx_.attach(this);
  setWindowTitle("Outstanding");
  setModal(true);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* outer = new QVBoxLayout(this);
  outer->setSpacing(4);

  // ---- summary, parties and their totals
  auto* top = new QHBoxLayout;
  AGLST = titledList(this, "AGLST", "Outstanding", 2, "250,100", "Name,Amount");
  MASLST = titledList(this, "MASLST", "Party List", 3, "300,130,100", "Party,City,amt");
  top->addWidget(AGLST, 2);
  top->addWidget(MASLST, 3);
  auto* sums = new QGridLayout;
  totaldue = totalBox(this, "totaldue");
  ptotdue = totalBox(this, "ptotdue");
  sums->addWidget(new controls::lbl(this, "lbltotaldue", "Total Dues"), 0, 0);
  sums->addWidget(totaldue, 0, 1);
  sums->addWidget(new controls::lbl(this, "lblptotdue", "Party Wise Dues"), 1, 0);
  sums->addWidget(ptotdue, 1, 1);
  sums->setRowStretch(2, 1);
  top->addLayout(sums);
  outer->addLayout(top, 3);

  // ---- the bill lists
  pgf = new QTabWidget(this);
  pgf->setObjectName("pgf");
  const std::vector<std::string> ageing = pa::ageingHeadings(options_.ag1, options_.ag2, options_.ag3);
  std::string slabHeads;
  for (const std::string& h : ageing) slabHeads += "," + h;
  lstparty = titledList(pgf, "lstparty", "Outstanding", 11, "90,80,80,100,10,40,80,100,100,100,100",
                        "bn,date,duedate,amt,*,o.days,interst" + slabHeads);
  lstall = titledList(pgf, "lstall", "Outstanding", 10, "150,60,90,80,100,10,80,80,80,80",
                      "Party,City,bn,date,amt,*" + slabHeads);
  pgf->addTab(lstparty, "Party Wise");
  pgf->addTab(lstall, "All Parties");
  outer->addWidget(pgf, 4);

  auto* totals = new QHBoxLayout;
  tot = totalBox(this, "tot");
  intr = totalBox(this, "intr");
  tag1 = totalBox(this, "tag1");
  tag2 = totalBox(this, "tag2");
  tag3 = totalBox(this, "tag3");
  tago = totalBox(this, "tago");
  totals->addWidget(new controls::lbl(this, "lbltot", "Net Due"));
  totals->addWidget(tot);
  totals->addWidget(new controls::lbl(this, "lblintr", "Interest"));
  totals->addWidget(intr);
  totals->addWidget(new controls::lbl(this, "lblageing", " Ageing Total"));
  for (controls::txt* t : {tag1, tag2, tag3, tago}) totals->addWidget(t);
  totals->addStretch();
  outer->addLayout(totals);

  // ---- receipts, items, buttons
  auto* bottom = new QHBoxLayout;
  auto* receipts = new QVBoxLayout;
  recdtl = titledList(this, "recdtl", "Receipts", 2, "85,100", "Date,Amount");
  rcfix = new QCheckBox("Fix", this);
  rcfix->setObjectName("rcfix");
  receipts->addWidget(recdtl, 1);
  receipts->addWidget(rcfix);
  bottom->addLayout(receipts, 2);
  auto* items = new QVBoxLayout;
  itdtl = titledList(this, "itdtl", "Product List", 5, "200,65,90,90,100", "Product,qty,Rate,discount,Amount");
  itfix = new QCheckBox("Fix", this);
  itfix->setObjectName("itfix");
  items->addWidget(itdtl, 1);
  items->addWidget(itfix);
  bottom->addLayout(items, 4);
  auto* side = new QGridLayout;
  BAMT = totalBox(this, "BAMT");
  side->addWidget(new controls::lbl(this, "lblbamt", "BILL AMOUNT"), 0, 0);
  side->addWidget(BAMT, 0, 1);
  cmdprint = new controls::btn(this, "cmdprint", "&Print in Style 1");
  cmdreload = new controls::btn(this, "cmdreload", "&Reload Outstanding");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  side->addWidget(cmdprint, 1, 0, 1, 2);
  side->addWidget(cmdreload, 2, 0, 1, 2);
  side->addWidget(cmdexit, 3, 0, 1, 2);
  side->setRowStretch(4, 1);
  bottom->addLayout(side, 2);
  outer->addLayout(bottom, 3);

  for (controls::clist* l : {AGLST, MASLST, lstparty, lstall, recdtl, itdtl}) {
    l->setMinimumHeight(110);
    l->list1->installEventFilter(this);
  }
  AGLST->InteractiveChange = [this] {
    if (!filling_) chooseSummary(AGLST->list1->currentRowIndex());
  };
  MASLST->InteractiveChange = [this] {
    if (!filling_) chooseParty(MASLST->list1->currentRowIndex());
  };
  lstparty->InteractiveChange = [this] {
    if (!filling_) chooseBill(false, lstparty->list1->currentRowIndex());
  };
  lstall->InteractiveChange = [this] {
    if (!filling_) chooseBill(true, lstall->list1->currentRowIndex());
  };
  connect(pgf, &QTabWidget::currentChanged, this, [this] {
    if (pgf->currentWidget() == lstall) showAllBills();
  });
  connect(recdtl->list1, &QTreeWidget::itemDoubleClicked, this,
          [this] { openReceipt(recdtl->list1->currentRowIndex()); });
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdreload, &QPushButton::clicked, this, [this] { reload(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });

  // As large as the screen: the Party Wise list's columns alone are 880
  // pixels wide.
  resize(1000, 700);
  setWindowState(Qt::WindowMaximized);
  refreshScreen();
  AGLST->list1->setFocus();
}

void duesshow::refreshScreen() {
  cmdprint->setText(QString("&Print in Style %1").arg(options_.style));
  rows_.clear();
  if (!pa::checkDuesOptions(options_)) rows_ = pa::computeDues(shell_.session, options_);
  names_ = pa::duesNames(shell_.session);
  fillAllBills();
  fillSummary();
  fillParties();
  fillPartyBills();
  if (shell_.company.FIFO) clearReceipts();
}

void duesshow::fillSummary() {
  summary_ = pa::duesSummary(rows_, kind_, names_);
  AGLST->Label1->setText(QString::fromStdString(summary_.label));
  engine::Cursor c = textRows(2, "duesagt");
  int current = -1;
  for (std::size_t i = 0; i < summary_.lines.size(); ++i) {
    const pa::SummaryLine& l = summary_.lines[i];
    append(c, {l.name, shown(l.amt)});
    if (l.key == summaryKey_) current = static_cast<int>(i);
  }
  filling_ = true;
  fill(AGLST, c);
  if (current >= 0) AGLST->list1->setCurrentRowIndex(current);
  filling_ = false;
  if (kind_ != pa::DuesSummary::Party) totaldue->setText(QString::fromStdString(summary_.total.text()));
}

void duesshow::fillParties() {
  parties_ = kind_ == pa::DuesSummary::Party || !summaryKey_.empty()
                 ? pa::duesParties(rows_, kind_, summaryKey_, names_)
                 : pa::PartyList{};
  engine::Cursor c = textRows(3, "duesmas");
  int current = -1;
  for (std::size_t i = 0; i < parties_.lines.size(); ++i) {
    const pa::PartyLine& l = parties_.lines[i];
    append(c, {l.name, l.city, shown(l.amt)});
    if (l.code == mascd_) current = static_cast<int>(i);
  }
  filling_ = true;
  fill(MASLST, c);
  if (current >= 0) MASLST->list1->setCurrentRowIndex(current);
  filling_ = false;
  if (kind_ != pa::DuesSummary::Party) ptotdue->setText(QString::fromStdString(parties_.total.text()));
}

void duesshow::fillPartyBills() {
  partyBills_ = pa::partyBills(rows_, mascd_, names_, shell_.company.FIFO);
  engine::Cursor c = textRows(11, "duesbills");
  for (const pa::BillLine& l : partyBills_.lines) {
    const pa::DueRow& r = *l.row;
    append(c, {r.bn, l.date, l.duedate, shown(r.amt), l.star ? "*" : "", days(r.oday), shown(r.intr, 10),
               shown(r.ag1, 11), shown(r.ag2, 11), shown(r.ag3, 11), shown(r.ago, 11)});
  }
  filling_ = true;
  fill(lstparty, c);
  filling_ = false;
  showTotals(partyBills_);
}

void duesshow::fillAllBills() {
  allBills_ = pa::allPartyBills(rows_, names_);
  showTotals(allBills_);
  // Every party's bills can be hundreds of thousands of lines: the list
  // control is filled when its page is shown.
  allShown_ = false;
  if (pgf->currentWidget() == lstall) showAllBills();
}

void duesshow::showAllBills() {
  if (allShown_) return;
  allShown_ = true;
  engine::Cursor c = textRows(10, "duesall");
  for (const pa::BillLine& l : allBills_.lines) {
    const pa::DueRow& r = *l.row;
    append(c, {l.party, l.city, r.bn, l.date, shown(r.amt), l.star ? "*" : "", shown(r.ag1, 11), shown(r.ag2, 11),
               shown(r.ag3, 11), shown(r.ago, 11)});
  }
  filling_ = true;
  fill(lstall, c);
  filling_ = false;
}

void duesshow::showTotals(const pa::BillList& l) {
  const std::pair<controls::txt*, const Amount*> boxes[] = {{tot, &l.amt}, {intr, &l.intr}, {tag1, &l.ag1},
                                                             {tag2, &l.ag2}, {tag3, &l.ag3}, {tago, &l.ago}};
  for (const auto& [box, a] : boxes) box->setText(QString::fromStdString(a->text()));
}

void duesshow::chooseSummary(int row) {
  if (row < 0 || row >= static_cast<int>(summary_.lines.size())) return;
  summaryKey_ = summary_.lines[static_cast<std::size_t>(row)].key;
  fillParties();
}

void duesshow::chooseParty(int row) {
  if (row < 0 || row >= static_cast<int>(parties_.lines.size())) return;
  mascd_ = parties_.lines[static_cast<std::size_t>(row)].code;
  fillPartyBills();
}

void duesshow::chooseBill(bool allParties, int row) {
  const pa::BillList& list = allParties ? allBills_ : partyBills_;
  if (row < 0 || row >= static_cast<int>(list.lines.size())) return;
  const pa::DueRow& r = *list.lines[static_cast<std::size_t>(row)].row;
  bn_ = r.bn;
  unq_ = r.unq;
  bndt_ = r.bndt;
  if (allParties) mascd_ = r.f_mas;
  BAMT->setText(QString::fromStdString(r.oamt.magnitude().text()));
  if (rcfix->isChecked()) buildReceipts();
  if (itfix->isChecked()) buildProducts();
}

void duesshow::buildReceipts() {
  receipts_ = pa::billReceipts(shell_.session, options_, mascd_, bn_, bndt_);
  engine::Cursor c = textRows(2, "duesrec");
  for (const pa::ReceiptLine& l : receipts_) append(c, {c8toc(l.date), shown(l.amt)});
  fill(recdtl, c);
}

void duesshow::clearReceipts() {
  receipts_.clear();
  engine::Cursor c = textRows(2, "duesrec");
  fill(recdtl, c);
}

void duesshow::buildProducts() {
  engine::Cursor c = textRows(5, "duesitm");
  for (const pa::ProductLine& p : pa::billProducts(shell_.session, unq_)) {
    char qty[32];
    std::snprintf(qty, sizeof qty, "%7s", p.qty.rounded(0).text().c_str());
    append(c, {p.name, qty, shown(Amount::of(p.rate.rounded(2)), 10), shown(p.damt, 10), shown(p.amt)});
  }
  fill(itdtl, c);
}

void duesshow::clearProducts() {
  engine::Cursor c = textRows(5, "duesitm");
  fill(itdtl, c);
}

void duesshow::openReceipt(int row) {
  if (row < 0 || row >= static_cast<int>(receipts_.size())) return;
  const auto d = pa::receiptDrillDown(shell_.session, options_, mascd_, receipts_[static_cast<std::size_t>(row)]);
  if (!d || d->drill.kind == pa::LedgerDrill::Kind::Refused) return;
  if (d->drill.kind == pa::LedgerDrill::Kind::Open) {
    if (d->drill.screen == "acc/accshowadd")
      acc::openaccshowadd(shell_, {d->drill.book, d->drill.unq, d->receipt, false});
    else
      // The journal voucher screen comes with its own part of the system.
      shell_.session.ui().message(kNotAvailable, "ORV::Info", MsgIcon::Information);
  }
  refreshScreen();
}

void duesshow::print() {
  pa::printDues(shell_.session, shell_.company, options_, rows_, names_);
}

bool duesshow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == recdtl->list1) {
    if (event->type() == QEvent::FocusIn) buildReceipts();
    if (event->type() == QEvent::FocusOut && !rcfix->isChecked()) clearReceipts();
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F3) {
        openReceipt(recdtl->list1->currentRowIndex());
        return true;
      }
    }
  }
  if (watched == itdtl->list1) {
    if (event->type() == QEvent::FocusIn) buildProducts();
    if (event->type() == QEvent::FocusOut && !itfix->isChecked()) clearProducts();
  }
  return QDialog::eventFilter(watched, event);
}

void duesshow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openduesshow(Shell& shell, const pa::DuesOptions& options) {
  duesshow screen(shell, options);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::accr

#include "forms/invr/stchlgr_os_dueshow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "controls/lbl.h"
#include "forms/acc/accshowadd.h"
#include "forms/accr/dues_lists.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

namespace pa = programs::accounts;
namespace ps = programs::stock;

namespace dl = accr::dues_lists;
using dl::append;
using dl::days;
using dl::fill;
using dl::shown;
using dl::textRows;
using dl::titledList;
using dl::totalBox;

stchlgr_os_dueshow::stchlgr_os_dueshow(Shell& shell, ps::ChallanDuesHandover handover)
    : controls::ExitOnlyDialog(true),
      shell_(shell),
      ctx_(shell.session, shell.company, "STCHLGR_OS_DUESHOW.SCX"),
      handover_(std::move(handover)),
      options_(ps::challanDuesOptions(handover_)) {
  setObjectName("stchlgr_os_dueshow");
  ctx_.attach(this);
  setWindowTitle("Outstanding");
  setModal(true);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  auto* outer = new QVBoxLayout(this);
  outer->setSpacing(4);

  // ---- the (always empty) summary, the parties
  auto* top = new QHBoxLayout;
  AGLST = titledList(this, "AGLST", "Outstanding", 2, "200,100", "Name,Amount");
  MASLST = titledList(this, "MASLST", "Party List", 3, "240,120,100", "Party,City,amt");
  top->addWidget(AGLST, 1);
  top->addWidget(MASLST, 2);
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

  // ---- the item lists
  pgf = new QTabWidget(this);
  pgf->setObjectName("Outstanding");
  std::string slabHeads;
  for (const std::string& h : pa::ageingHeadings(handover_.ag1, handover_.ag2, handover_.ag3)) slabHeads += "," + h;
  lstparty = titledList(pgf, "maswise", "Outstanding", 11, "70,80,80,95,10,45,75,90,90,90,95",
                        "bn,date,duedate,amt,*,o.days,interst" + slabHeads);
  lstall = titledList(pgf, "all", "Outstanding", 10, "150,80,70,80,95,10,90,90,90,95",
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

  // ---- receipts, products, buttons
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
  cmdreload = new controls::btn(this, "cmdreload", "&Reload Outstanding");
  cmdPrint = new controls::btn(this, "cmdPrint", "&Print in Style 2");
  Btn2 = new controls::btn(this, "Btn2", "&Summary Only");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  side->addWidget(cmdreload, 1, 0, 1, 2);
  side->addWidget(cmdPrint, 2, 0, 1, 2);
  side->addWidget(Btn2, 3, 0, 1, 2);
  side->addWidget(cmdexit, 4, 0, 1, 2);
  side->setRowStretch(5, 1);
  bottom->addLayout(side, 2);
  outer->addLayout(bottom, 3);
  for (controls::btn* b : {cmdreload, cmdPrint, Btn2, cmdexit}) b->setAutoDefault(true);

  for (controls::clist* l : {AGLST, MASLST, lstparty, lstall, recdtl, itdtl}) {
    l->setMinimumHeight(100);
    l->list1->installEventFilter(this);
  }
  MASLST->InteractiveChange = [this] {
    if (!filling_) chooseParty(MASLST->list1->currentRowIndex());
  };
  lstparty->InteractiveChange = [this] {
    if (!filling_) chooseBill(false, lstparty->list1->currentRowIndex());
  };
  lstall->InteractiveChange = [this] {
    if (!filling_) chooseBill(true, lstall->list1->currentRowIndex());
  };
  connect(recdtl->list1, &QTreeWidget::itemDoubleClicked, this,
          [this] { openReceipt(recdtl->list1->currentRowIndex()); });
  connect(cmdPrint, &QPushButton::clicked, this, [this] { print(); });
  connect(Btn2, &QPushButton::clicked, this, [this] { summaryOnly(); });
  connect(cmdreload, &QPushButton::clicked, this, [this] { reload(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });

  resize(1000, 700);
  setWindowState(Qt::WindowMaximized);
  refreshScreen();
  MASLST->list1->setFocus();
}

void stchlgr_os_dueshow::refreshScreen() {
  cmdPrint->setText(QString("&Print in Style %1").arg(options_.style));
  rows_ = ps::challanDues(shell_.session, handover_);
  names_ = pa::duesNames(shell_.session);
  // The summary list stays empty on this screen.
  {
    engine::Cursor c = textRows(2, "duesagt");
    fill(AGLST, c);
  }
  fillParties();
  // The All Parties list is built last: its sums stand in the total boxes
  // once the screen has opened.
  fillAllBills();
  if (shell_.company.FIFO) clearReceipts();
}

void stchlgr_os_dueshow::fillParties() {
  parties_ = pa::duesParties(rows_, pa::DuesSummary::Party, "", names_);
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
  fillPartyBills();
}

void stchlgr_os_dueshow::fillPartyBills() {
  partyBills_ = ps::challanPartyBills(rows_, mascd_, names_);
  engine::Cursor c = textRows(11, "duesbills");
  for (const pa::BillLine& l : partyBills_.lines) {
    const pa::DueRow& r = *l.row;
    append(c, {r.bn, l.date, l.duedate.empty() ? "  /  /    " : l.duedate, shown(r.amt), "", days(r.oday),
               shown(r.intr, 10), shown(r.ag1, 11), shown(r.ag2, 11), shown(r.ag3, 11), shown(r.ago, 11)});
  }
  filling_ = true;
  fill(lstparty, c);
  filling_ = false;
  showTotals(partyBills_);
}

void stchlgr_os_dueshow::fillAllBills() {
  allBills_ = pa::allPartyBills(rows_, names_);
  engine::Cursor c = textRows(10, "duesall");
  for (const pa::BillLine& l : allBills_.lines) {
    const pa::DueRow& r = *l.row;
    append(c, {l.party, l.city, r.bn, l.date, shown(r.amt), "", shown(r.ag1, 11), shown(r.ag2, 11), shown(r.ag3, 11),
               shown(r.ago, 11)});
  }
  filling_ = true;
  fill(lstall, c);
  filling_ = false;
  showTotals(allBills_);
}

void stchlgr_os_dueshow::showTotals(const pa::BillList& l) {
  const std::pair<controls::txt*, const Amount*> boxes[] = {{tot, &l.amt}, {intr, &l.intr}, {tag1, &l.ag1},
                                                             {tag2, &l.ag2}, {tag3, &l.ag3}, {tago, &l.ago}};
  for (const auto& [box, a] : boxes) box->setText(QString::fromStdString(a->text()));
}

void stchlgr_os_dueshow::chooseParty(int row) {
  if (row < 0 || row >= static_cast<int>(parties_.lines.size())) return;
  mascd_ = parties_.lines[static_cast<std::size_t>(row)].code;
  fillPartyBills();
}

void stchlgr_os_dueshow::chooseBill(bool allParties, int row) {
  const pa::BillList& list = allParties ? allBills_ : partyBills_;
  if (row < 0 || row >= static_cast<int>(list.lines.size())) return;
  const pa::DueRow& r = *list.lines[static_cast<std::size_t>(row)].row;
  bn_ = r.bn;
  unq_ = r.unq;
  bndt_ = r.bndt;
  if (allParties) mascd_ = r.f_mas;
  BAMT->setText(QString::fromStdString(r.amt.text()));
  if (rcfix->isChecked()) buildReceipts();
  if (itfix->isChecked()) buildProducts();
}

void stchlgr_os_dueshow::buildReceipts() {
  receipts_ = pa::billReceipts(shell_.session, options_, mascd_, bn_, bndt_);
  engine::Cursor c = textRows(2, "duesrec");
  for (const pa::ReceiptLine& l : receipts_) append(c, {c8toc(l.date), shown(l.amt)});
  fill(recdtl, c);
}

void stchlgr_os_dueshow::clearReceipts() {
  receipts_.clear();
  engine::Cursor c = textRows(2, "duesrec");
  fill(recdtl, c);
}

void stchlgr_os_dueshow::buildProducts() {
  engine::Cursor c = textRows(5, "duesitm");
  for (const pa::ProductLine& p : pa::billProducts(shell_.session, unq_)) {
    char qty[32];
    std::snprintf(qty, sizeof qty, "%7s", p.qty.rounded(0).text().c_str());
    append(c, {p.name, qty, shown(Amount::of(p.rate.rounded(2)), 10), shown(p.damt, 10), shown(p.amt)});
  }
  fill(itdtl, c);
}

void stchlgr_os_dueshow::clearProducts() {
  engine::Cursor c = textRows(5, "duesitm");
  fill(itdtl, c);
}

void stchlgr_os_dueshow::openReceipt(int row) {
  if (row < 0 || row >= static_cast<int>(receipts_.size())) return;
  const auto d = pa::receiptDrillDown(shell_.session, options_, mascd_, receipts_[static_cast<std::size_t>(row)]);
  if (!d || d->drill.kind == pa::LedgerDrill::Kind::Refused) return;
  if (d->drill.kind == pa::LedgerDrill::Kind::Open) {
    if (d->drill.screen == "acc/accshowadd")
      acc::openaccshowadd(shell_, {d->drill.book, d->drill.unq, d->receipt, false});
    else
      shell_.session.ui().message("This option is not available in this version", "ORV::Info",
                                  MsgIcon::Information);
  }
  refreshScreen();
}

std::string stchlgr_os_dueshow::print() {
  report::xmlobj x(shell_.session, shell_.company);
  ps::challanDuesWorkbook(x, shell_.session, handover_, rows_, names_);
  return x.xmlshow();
}

std::string stchlgr_os_dueshow::summaryOnly() {
  report::xmlobj x(shell_.session, shell_.company);
  ps::challanDuesSummary(x, handover_, rows_, names_);
  return x.xmlshow();
}

bool stchlgr_os_dueshow::eventFilter(QObject* watched, QEvent* event) {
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

void openstchlgr_os_dueshow(Shell& shell, ps::ChallanDuesHandover handover) {
  stchlgr_os_dueshow screen(shell, std::move(handover));
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr

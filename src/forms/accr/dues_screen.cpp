/*
 * Lays out the dues window's shared lists and boxes and links the user's choices between them.
 * Choosing a party has the derived screen list its bills; choosing a bill stores its keys, shows
 * its amount and feeds the receipts and products lists. Those two are loaded on focus and emptied
 * when it leaves, unless their Fix box is ticked. The choices live in `mascd_`, `bn_`, `bndt_` and
 * `unq_`, which the queries read. The window pieces must be created before `watchLists`, which
 * uses all six lists.
 */
#include "forms/accr/dues_screen.h"

#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "controls/lbl.h"
#include "forms/acc/accshowadd.h"
#include "forms/acc/jrnlshowadd.h"
#include "forms/accr/dues_lists.h"
#include "lib/date.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;
namespace dl = dues_lists;
using dl::append;
using dl::fill;
using dl::shown;
using dl::textRows;
using dl::titledList;
using dl::totalBox;

template <class Dialog>
QVBoxLayout* DuesScreen<Dialog>::dueLists(const ListShape& shape) {
  auto* outer = new QVBoxLayout(this);
  outer->setSpacing(4);
  auto* top = new QHBoxLayout;
  AGLST = titledList(this, "AGLST", "Outstanding", 2, shape.summaryWidths, "Name,Amount");
  MASLST = titledList(this, "MASLST", "Party List", 3, shape.partyWidths, "Party,City,amt");
  top->addWidget(AGLST, shape.summaryStretch);
  top->addWidget(MASLST, shape.partyStretch);
  top->addLayout(sumsGrid());
  outer->addLayout(top, 3);
  pgf = new QTabWidget(this);
  pgf->setObjectName(shape.tabsName);
  std::string slabHeads;
  // Each slab heading brings its own leading comma, so the string joins straight on to the fixed
  // headings. Seven fixed headings in 11 columns, and six in 10, leave room for four slabs in both
  // lists.
  for (const std::string& h : shape.ageingHeadings) slabHeads += "," + h;
  lstparty = titledList(pgf, shape.partyBillsName, "Outstanding", 11, shape.partyBillsWidths,
                        "bn,date,duedate,amt,*,o.days,interst" + slabHeads);
  lstall = titledList(pgf, shape.allBillsName, "Outstanding", 10, shape.allBillsWidths,
                      "Party,City,bn,date,amt,*" + slabHeads);
  pgf->addTab(lstparty, "Party Wise");
  pgf->addTab(lstall, "All Parties");
  outer->addWidget(pgf, 4);
  outer->addLayout(totalsRow());
  return outer;
}

template <class Dialog>
void DuesScreen<Dialog>::sideButtons(QHBoxLayout* bottom,
                                     const std::function<std::vector<controls::btn*>()>& makeButtons) {
  QGridLayout* side = billAmountGrid();
  // Called only after the bill amount box exists, which keeps the widgets' creation order the same
  // as their layout order.
  const std::vector<controls::btn*> buttons = makeButtons();
  // Row 0 already holds the bill amount. Three buttons take rows 1 to 3, and the empty row 4 then
  // stretches to keep them at the top.
  int row = 1;
  for (controls::btn* b : buttons) side->addWidget(b, row++, 0, 1, 2);
  side->setRowStretch(row, 1);
  bottom->addLayout(side, 2);
}

template <class Dialog>
QGridLayout* DuesScreen<Dialog>::sumsGrid() {
  auto* sums = new QGridLayout;
  totaldue = totalBox(this, "totaldue");
  ptotdue = totalBox(this, "ptotdue");
  sums->addWidget(new controls::lbl(this, "lbltotaldue", "Total Dues"), 0, 0);
  sums->addWidget(totaldue, 0, 1);
  sums->addWidget(new controls::lbl(this, "lblptotdue", "Party Wise Dues"), 1, 0);
  sums->addWidget(ptotdue, 1, 1);
  sums->setRowStretch(2, 1);
  return sums;
}

template <class Dialog>
QHBoxLayout* DuesScreen<Dialog>::totalsRow() {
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
  return totals;
}

template <class Dialog>
void DuesScreen<Dialog>::detailLists(QHBoxLayout* bottom) {
  auto* receipts = new QVBoxLayout;
  recdtl = titledList(this, "recdtl", "Receipts", 2, "85,100", "Date,Amount");
  rcfix = new QCheckBox("Fix", this);
  rcfix->setObjectName("rcfix");
  receipts->addWidget(recdtl, 1);
  receipts->addWidget(rcfix);
  bottom->addLayout(receipts, 2);
  auto* items = new QVBoxLayout;
  itdtl = titledList(this, "itdtl", "Product List", 5, "160,55,80,80,95", "Product,qty,Rate,discount,Amount");
  itfix = new QCheckBox("Fix", this);
  itfix->setObjectName("itfix");
  items->addWidget(itdtl, 1);
  items->addWidget(itfix);
  bottom->addLayout(items, 4);
}

template <class Dialog>
QGridLayout* DuesScreen<Dialog>::billAmountGrid() {
  auto* side = new QGridLayout;
  BAMT = totalBox(this, "BAMT");
  side->addWidget(new controls::lbl(this, "lblbamt", "BILL AMOUNT"), 0, 0);
  side->addWidget(BAMT, 0, 1);
  return side;
}

template <class Dialog>
void DuesScreen<Dialog>::watchLists(int minimumHeight) {
  // All six pointers are dereferenced here, so `dueLists` and `detailLists` must both have run.
  for (controls::clist* l : {AGLST, MASLST, lstparty, lstall, recdtl, itdtl}) {
    l->setMinimumHeight(minimumHeight);
    l->list1->installEventFilter(this);
  }
  // While `listParties` fills the list, a change of row is not the user's choice and must not
  // start `chooseParty`.
  MASLST->InteractiveChange = [this] {
    if (!filling_) chooseParty(MASLST->list1->currentRowIndex());
  };
  lstparty->InteractiveChange = [this] {
    if (!filling_) chooseBill(false, lstparty->list1->currentRowIndex());
  };
  lstall->InteractiveChange = [this] {
    if (!filling_) chooseBill(true, lstall->list1->currentRowIndex());
  };
  QObject::connect(recdtl->list1, &QTreeWidget::itemDoubleClicked, this,
                   [this] { openReceipt(recdtl->list1->currentRowIndex()); });
}

template <class Dialog>
void DuesScreen<Dialog>::listParties() {
  engine::Cursor c = textRows(3, "duesmas");
  // Stays -1 when the chosen party is no longer listed; no row is then selected here and `mascd_`
  // keeps its value.
  int current = -1;
  for (std::size_t i = 0; i < parties_.lines.size(); ++i) {
    const pa::PartyLine& l = parties_.lines[i];
    append(c, {l.name, l.city, shown(l.amt)});
    if (l.code == mascd_) current = static_cast<int>(i);
  }
  // Held over both the fill and the reselection, as either may report a change. The party's bills
  // are therefore not relisted from here.
  filling_ = true;
  fill(MASLST, c);
  if (current >= 0) MASLST->list1->setCurrentRowIndex(current);
  filling_ = false;
}

template <class Dialog>
void DuesScreen<Dialog>::showTotals(const pa::BillList& l) {
  const std::pair<controls::txt*, const Amount*> boxes[] = {{tot, &l.amt}, {intr, &l.intr}, {tag1, &l.ag1},
                                                             {tag2, &l.ag2}, {tag3, &l.ag3}, {tago, &l.ago}};
  for (const auto& [box, a] : boxes) box->setText(QString::fromStdString(a->text()));
}

template <class Dialog>
void DuesScreen<Dialog>::chooseParty(int row) {
  // A list without a current row, or a row beyond the data, leaves the earlier choice standing.
  if (row < 0 || row >= static_cast<int>(parties_.lines.size())) return;
  // Set before the call, because `fillPartyBills` takes no argument and can learn the party only
  // from the stored choice.
  mascd_ = parties_.lines[static_cast<std::size_t>(row)].code;
  fillPartyBills();
}

template <class Dialog>
void DuesScreen<Dialog>::chooseBill(bool allParties, int row) {
  // The row number counts within one list only, so the flag must name the list it came from.
  const pa::BillList& list = allParties ? allBills_ : partyBills_;
  if (row < 0 || row >= static_cast<int>(list.lines.size())) return;
  const pa::DueRow& r = *list.lines[static_cast<std::size_t>(row)].row;
  bn_ = r.bn;
  unq_ = r.unq;
  bndt_ = r.bndt;
  // The All Parties list mixes parties, so the bill's own party has to become the current one, or
  // `buildReceipts` would ask with another party's code. In the Party Wise list the party is
  // already chosen.
  if (allParties) mascd_ = r.f_mas;
  BAMT->setText(QString::fromStdString(billAmount(r)));
  // A fixed list stays filled without focus, so it must follow the new bill at once. An unfixed
  // one waits for its next focus.
  if (rcfix->isChecked()) buildReceipts();
  if (itfix->isChecked()) buildProducts();
}

template <class Dialog>
void DuesScreen<Dialog>::buildReceipts() {
  // Kept as well as shown, because `openReceipt` finds the receipt by its row number; the rows
  // must go in unsorted and unskipped.
  receipts_ = pa::billReceipts(shell_.session, options_, mascd_, bn_, bndt_);
  engine::Cursor c = textRows(2, "duesrec");
  for (const pa::ReceiptLine& l : receipts_) append(c, {c8toc(l.date), shown(l.amt)});
  fill(recdtl, c);
}

template <class Dialog>
void DuesScreen<Dialog>::clearReceipts() {
  // Emptied together with the list, so that a leftover row number fails the range check in
  // `openReceipt`.
  receipts_.clear();
  engine::Cursor c = textRows(2, "duesrec");
  fill(recdtl, c);
}

template <class Dialog>
void DuesScreen<Dialog>::buildProducts() {
  engine::Cursor c = textRows(5, "duesitm");
  for (const pa::ProductLine& p : pa::billProducts(shell_.session, unq_)) {
    char qty[32];
    // Rounded to whole units and padded on the left to seven places; longer text is not cut to
    // seven.
    std::snprintf(qty, sizeof qty, "%7s", p.qty.rounded(0).text().c_str());
    // The rate is rounded to two decimals before it becomes an Amount.
    append(c, {p.name, qty, shown(Amount::of(p.rate.rounded(2)), 10), shown(p.damt, 10), shown(p.amt)});
  }
  fill(itdtl, c);
}

template <class Dialog>
void DuesScreen<Dialog>::clearProducts() {
  engine::Cursor c = textRows(5, "duesitm");
  fill(itdtl, c);
}

template <class Dialog>
void DuesScreen<Dialog>::openReceipt(int row) {
  if (row < 0 || row >= static_cast<int>(receipts_.size())) return;
  const auto d = pa::receiptDrillDown(shell_.session, options_, mascd_, receipts_[static_cast<std::size_t>(row)]);
  // With no drill-down, or a refused one, nothing was opened, so the dues are not worked out
  // again.
  if (!d || d->drill.kind == pa::LedgerDrill::Kind::Refused) return;
  if (d->drill.kind == pa::LedgerDrill::Kind::Open) {
    if (d->drill.screen == "acc/accshowadd")
      acc::openaccshowadd(shell_, {d->drill.book, d->drill.unq, d->receipt, false});
    else if (d->drill.screen == "acc/jrnlshowadd")
      acc::openjrnlshowadd(shell_, d->drill.unq, false);
    else
      shell_.session.ui().message(kNotAvailable, "ORV::Info", MsgIcon::Information);
  }
  // Reached after a voucher screen returns, since the voucher may have changed the dues, and also
  // after the not-available message.
  refreshScreen();
}

template <class Dialog>
bool DuesScreen<Dialog>::eventFilter(QObject* watched, QEvent* event) {
  if (watched == recdtl->list1) {
    if (event->type() == QEvent::FocusIn) buildReceipts();
    // With Fix ticked the receipts remain on show after the focus moves to another list.
    if (event->type() == QEvent::FocusOut && !rcfix->isChecked()) clearReceipts();
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F3) {
        openReceipt(recdtl->list1->currentRowIndex());
        // Swallows the key so that the list or dialog does not act on it as well, such as Enter
        // pressing a default button.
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

// The template's bodies are in this source, so a screen on another dialog base needs its own
// instantiation here, matched by an `extern template` line in the header; otherwise it will not
// link.
template class DuesScreen<QDialog>;
template class DuesScreen<controls::ExitOnlyDialog>;

}  // namespace orv::forms::accr

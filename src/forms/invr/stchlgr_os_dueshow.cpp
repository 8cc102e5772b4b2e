/*
 * Works out the dues from a hand-over and shows them by party, by bill and as one list of all
 * bills. refreshScreen computes rows_ and names_ first, and the lists, totals and both workbooks
 * then draw on those two members, so printed figures agree with what is listed until the next
 * reload. The party lists follow mascd_, the current party, and much of the layout and list
 * handling comes from DuesScreen.
 */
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
    : DuesScreen(shell, true),
      ctx_(shell.session, shell.company, "STCHLGR_OS_DUESHOW.SCX"),
      handover_(std::move(handover)) {
  // Reads the member, not the parameter: the parameter was moved from in the initialiser list and
  // no longer holds the rows.
  options_ = ps::challanDuesOptions(handover_);
  setObjectName("stchlgr_os_dueshow");
  ctx_.attach(this);
  setWindowTitle("Outstanding");
  setModal(true);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  // ---- the (always empty) summary, the parties, the item lists
  QVBoxLayout* outer = dueLists({"200,100", "240,120,100", 1, 2, "Outstanding", "maswise",
                                 "70,80,80,95,10,45,75,90,90,90,95", "all", "150,80,70,80,95,10,90,90,90,95",
                                 pa::ageingHeadings(handover_.ag1, handover_.ag2, handover_.ag3)});

  // ---- receipts, products, buttons
  auto* bottom = new QHBoxLayout;
  detailLists(bottom);
  sideButtons(bottom, [this] {
    cmdreload = new controls::btn(this, "cmdreload", "&Reload Outstanding");
    cmdPrint = new controls::btn(this, "cmdPrint", "&Print in Style 2");
    Btn2 = new controls::btn(this, "Btn2", "&Summary Only");
    cmdexit = new controls::btn(this, "cmdexit", "E&xit");
    return std::vector<controls::btn*>{cmdreload, cmdPrint, Btn2, cmdexit};
  });
  outer->addLayout(bottom, 3);
  for (controls::btn* b : {cmdreload, cmdPrint, Btn2, cmdexit}) b->setAutoDefault(true);

  watchLists(100);
  connect(cmdPrint, &QPushButton::clicked, this, [this] { print(); });
  connect(Btn2, &QPushButton::clicked, this, [this] { summaryOnly(); });
  connect(cmdreload, &QPushButton::clicked, this, [this] { reload(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });

  resize(1000, 700);
  setWindowState(Qt::WindowMaximized);
  // Has to follow the building of the lists and buttons, since it fills the lists and sets the
  // text of cmdPrint.
  refreshScreen();
  MASLST->list1->setFocus();
}

void stchlgr_os_dueshow::refreshScreen() {
  cmdPrint->setText(QString("&Print in Style %1").arg(options_.style));
  // Both members are renewed before any list is filled, because every fill below reads them. A
  // reload starts again from the same hand-over, so the agents, the date and the ageing limits
  // stay as chosen.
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

// The parties are listed before the bills, so that the bills are picked for the party that is
// current after the listing.
void stchlgr_os_dueshow::fillParties() {
  parties_ = pa::duesParties(rows_, pa::DuesSummary::Party, "", names_);
  listParties();
  fillPartyBills();
}

// Lists the bills of the party in mascd_ and puts their sums in the total boxes, replacing those
// of whichever list was totalled before.
void stchlgr_os_dueshow::fillPartyBills() {
  partyBills_ = ps::challanPartyBills(rows_, mascd_, names_);
  engine::Cursor c = textRows(11, "duesbills");
  for (const pa::BillLine& l : partyBills_.lines) {
    const pa::DueRow& r = *l.row;
    // A bill without a due date shows the empty date mask, so the column keeps its shape. The
    // empty fifth text fills the separating column.
    append(c, {r.bn, l.date, l.duedate.empty() ? "  /  /    " : l.duedate, shown(r.amt), "", days(r.oday),
               shown(r.intr, 10), shown(r.ag1, 11), shown(r.ag2, 11), shown(r.ag3, 11), shown(r.ago, 11)});
  }
  // The flag is up just while the rows are replaced, marking row changes that come from the refill
  // and not from the user.
  filling_ = true;
  fill(lstparty, c);
  filling_ = false;
  showTotals(partyBills_);
}

// Same steps as for one party but over every row, with party and city in front and no due date,
// overdue days or interest.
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

std::string stchlgr_os_dueshow::billAmount(const pa::DueRow& row) const { return row.amt.text(); }

std::string stchlgr_os_dueshow::print() {
  // Each print starts a workbook object of its own, so nothing carries over from an earlier one.
  report::xmlobj x(shell_.session, shell_.company);
  ps::challanDuesWorkbook(x, shell_.session, handover_, rows_, names_);
  return x.xmlshow();
}

std::string stchlgr_os_dueshow::summaryOnly() {
  report::xmlobj x(shell_.session, shell_.company);
  // Totals come from the rows already worked out, so the summary agrees with the lists without a
  // new calculation.
  ps::challanDuesSummary(x, handover_, rows_, names_);
  return x.xmlshow();
}

void openstchlgr_os_dueshow(Shell& shell, ps::ChallanDuesHandover handover) {
  // Moves the hand-over into the screen, which owns it for as long as the modal run lasts.
  stchlgr_os_dueshow screen(shell, std::move(handover));
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr

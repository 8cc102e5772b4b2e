/*
 * Lists what is owed in steps, each narrowing the one before: a summary, the parties under the
 * chosen summary line, and the chosen party's bills, with all parties' bills on a page of their
 * own. refreshScreen() computes rows_ and names_ once, and the fill methods derive their lists
 * from those two, so they have to run after both are set. When kind_ is Party the summary step
 * drops out and the parties supply the main total. The filling_ flag keeps list changes made by
 * the code from being taken for a choice by the user.
 */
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
    : DuesScreen(shell), ctx_(shell.session, shell.company, "DUESSHOW.SCX"), kind_(pa::duesSummaryKind(options)) {
  options_ = options;
  setObjectName("duesshow");
  ctx_.attach(this);
  setWindowTitle("Outstanding");
  setModal(true);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  // ---- summary, parties and their totals, the bill lists
  QVBoxLayout* outer = dueLists({"200,100", "220,110,110", 2, 3, "pgf", "lstparty",
                                 "90,80,80,100,10,40,80,100,100,100,100", "lstall", "150,60,90,80,100,10,80,80,80,80",
                                 pa::ageingHeadings(options_.ag1, options_.ag2, options_.ag3)});

  // ---- receipts, items, buttons
  auto* bottom = new QHBoxLayout;
  detailLists(bottom);
  sideButtons(bottom, [this] {
    cmdprint = new controls::btn(this, "cmdprint", "&Print in Style 1");
    cmdreload = new controls::btn(this, "cmdreload", "&Reload Outstanding");
    cmdexit = new controls::btn(this, "cmdexit", "E&xit");
    return std::vector<controls::btn*>{cmdprint, cmdreload, cmdexit};
  });
  outer->addLayout(bottom, 3);

  watchLists(110);
  AGLST->InteractiveChange = [this] {
    if (!filling_) chooseSummary(AGLST->list1->currentRowIndex());
  };
  connect(pgf, &QTabWidget::currentChanged, this, [this] {
    if (pgf->currentWidget() == lstall) showAllBills();
  });
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdreload, &QPushButton::clicked, this, [this] { reload(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });

  // As large as the screen: the Party Wise list's columns alone are 880
  // pixels wide.
  resize(1000, 700);
  setWindowState(Qt::WindowMaximized);
  // Needs the controls above in place, since it sets the text of cmdprint and fills the lists and
  // totals.
  refreshScreen();
  AGLST->list1->setFocus();
}

void duesshow::refreshScreen() {
  cmdprint->setText(QString("&Print in Style %1").arg(options_.style));
  // Emptied before the options are checked: when checkDuesOptions() reports something, nothing is
  // computed and the lists are built from no rows instead of keeping those of an earlier run.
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
    // Finds the line chosen before the refresh by its key, because its position may have changed.
    // If no line has that key, current stays -1 and no row is set below.
    if (l.key == summaryKey_) current = static_cast<int>(i);
  }
  filling_ = true;
  fill(AGLST, c);
  if (current >= 0) AGLST->list1->setCurrentRowIndex(current);
  filling_ = false;
  if (kind_ != pa::DuesSummary::Party) totaldue->setText(QString::fromStdString(summary_.total.text()));
}

void duesshow::fillParties() {
  // With kind_ Party there is no summary to choose from, so the parties are always listed;
  // otherwise an empty summaryKey_ gives an empty list and total.
  parties_ = kind_ == pa::DuesSummary::Party || !summaryKey_.empty()
                 ? pa::duesParties(rows_, kind_, summaryKey_, names_)
                 : pa::PartyList{};
  listParties();
  if (kind_ != pa::DuesSummary::Party) ptotdue->setText(QString::fromStdString(parties_.total.text()));
  // Party wise there is no summary above the parties: "Total Dues" is the
  // total of the parties listed.
  else totaldue->setText(QString::fromStdString(parties_.total.text()));
}

void duesshow::fillPartyBills() {
  partyBills_ = pa::partyBills(rows_, mascd_, names_, shell_.company.FIFO);
  engine::Cursor c = textRows(11, "duesbills");
  for (const pa::BillLine& l : partyBills_.lines) {
    const pa::DueRow& r = *l.row;
    // Eleven values, in the order of the eleven widths given to lstparty in the constructor; the
    // two have to change together.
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
  // With the page already in front no currentChanged signal will follow, so the list is filled
  // here at once.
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

void duesshow::chooseSummary(int row) {
  // A row outside the summary, such as -1 for no row, leaves the current choice and the parties as
  // they are.
  if (row < 0 || row >= static_cast<int>(summary_.lines.size())) return;
  summaryKey_ = summary_.lines[static_cast<std::size_t>(row)].key;
  fillParties();
}

std::string duesshow::billAmount(const pa::DueRow& row) const { return row.oamt.magnitude().text(); }

void duesshow::print() {
  // Hands over the rows already computed instead of computing them again, so the print starts from
  // the same dues as the lists.
  pa::printDues(shell_.session, shell_.company, options_, rows_, names_);
}

void duesshow::keyPressEvent(QKeyEvent* event) {
  // QDialog would turn Escape into reject(); here it closes with accept(), the same as the Exit
  // button.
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

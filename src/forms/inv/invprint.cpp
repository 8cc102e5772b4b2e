/*
 * Lets the user tick invoices on six tab pages and print them, or print and preview the current
 * one. The ticks live in one work list, list_. The number, date, custom and party pages draw from
 * it, while the agent and transporter pages keep rows of their own that take their ticks from it.
 * A Select button or the space bar changes list_, and redraw() then carries the change to the
 * pages. request() gathers the print settings anew for each print, and current_ is the invoice the
 * single-invoice buttons work on.
 */
#include "forms/inv/invprint.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/query.h"
#include "forms/inv/print_selection.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/masters/accounts.h"

namespace orv::forms::inv {

using engine::Value;
namespace pp = programs::print;

namespace ps = print_selection;
using ps::kWidths;
using ps::makeList;
using ps::stored;

invprint::invprint(Shell& shell, const InvoicePrintHandover& handover)
    : shell_(shell), handover_(handover), ctx_(shell.session, shell.company, "INVPRINT.SCX") {
  setObjectName("invprint");
  ctx_.attach(this);
  setWindowTitle("Invoice Printing");
  auto* top = new QVBoxLayout(this);

  pgf = new QTabWidget(this);
  pgf->setObjectName("pgf");
  // All six page tabs show: the window is as wide as they are.
  pgf->setUsesScrollButtons(false);
  top->addWidget(pgf, 1);
  // Builds the first four tabs. Their boxes and lists are kept in members, because the select
  // methods and redraw() reach them there.
  const ps::Pages pages = ps::addPages(pgf);
  txtinvfrom = pages.invfrom;
  txtinvupto = pages.invupto;
  txtdatefrom = pages.datefrom;
  txtdateupto = pages.dateupto;
  lstinv = pages.inv;
  lstdate = pages.date;
  lstcustom = pages.custom;
  lstparty = pages.party;
  connect(pages.numberSelect, &QPushButton::clicked, this, [this] { selectByNumber(); });
  connect(pages.dateSelect, &QPushButton::clicked, this, [this] { selectByDate(); });

  // "Agent Wise/Sales Man" and "Transport Wise"
  auto codePage = [&](const char* name, const char* caption, const char* label, const char* alias,
                      const char* listName, const char* title, controls::dropdownlst*& choice,
                      controls::txt*& from, controls::txt*& upto, controls::clist*& list) {
    QWidget* p = ps::addPage(pgf, name, caption);
    auto* g = new QGridLayout(p);
    // Object names are put together from listName: "agent" gives cmbagent, txtagentfrom,
    // txtagentupto, cmdagentsel and lstagent. The controls go back through the reference
    // parameters into the members, so one builder serves both pages.
    choice = new controls::dropdownlst(p, QString("cmb") + listName);
    // The source function stays with the list and runs after this call has ended, so it captures a
    // copy of the table name.
    const std::string table = alias;
    choice->source = [table](Session& s) {
      return engine::query::orderBy(programs::masters::openMaster(s, table),
                                    [](const engine::Record& r) { return r.text("name"); }, false, {},
                                    {"name", "code"});
    };
    // Gives cinvprintagt and cinvprinttpt, so the two lists do not share one cursor alias.
    choice->ialias = std::string("cinvprint") + alias;
    choice->setSourcetype(3);
    from = ps::dateBox(p, (std::string("txt") + listName + "from").c_str());
    upto = ps::dateBox(p, (std::string("txt") + listName + "upto").c_str());
    auto* select = new controls::btn(p, QString("cmd") + listName + "sel", "Select");
    g->addWidget(new QLabel(label, p), 0, 0);
    g->addWidget(choice, 0, 1, 1, 3);
    g->addWidget(new QLabel("Date From", p), 1, 0);
    g->addWidget(from, 1, 1);
    g->addWidget(new QLabel("Date Upto", p), 1, 2);
    g->addWidget(upto, 1, 3);
    g->addWidget(select, 1, 4);
    list = makeList(p, (std::string("lst") + listName).c_str(), title,
                    "Inv.No,Date,Amount,Party,City,Sel.", kWidths);
    g->addWidget(list, 2, 0, 1, 6);
    // Column 5 and row 2 take the spare room: the list grows with the window while the date boxes
    // keep their size.
    g->setColumnStretch(5, 1);
    g->setRowStretch(2, 1);
    choice->setMinimumWidth(300);
    g->setRowMinimumHeight(0, 30);
    return select;
  };
  auto* cmdagtsel = codePage("page5", "Agent Wise/Sales Man", "Agent/S.Man", "agt", "agent",
                             "Agent/S.Man Wise Invoice List", cmbagent, txtagtfrom, txtagtupto, lstagent);
  auto* cmdtptsel = codePage("page6", "Transport Wise", "Transporter", "tpt", "transport",
                             "Transport Wise Invoice List", cmbtransport, txttptfrom, txttptupto,
                             lsttransport);
  connect(cmdagtsel, &QPushButton::clicked, this, [this] { selectByAgent(); });
  connect(cmdtptsel, &QPushButton::clicked, this, [this] { selectByTransporter(); });
  // Tabs count from 0, so 3 is the party page. It is drawn on opening because redraw() passes over
  // it while another tab is in front. The agent and transporter choices are set again on each
  // visit, so an earlier choice is not kept, though the rows selected with it stay listed.
  connect(pgf, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 3) showPartyList();
    // The agent and transporter lists stand on their first entry by name.
    if (index == 4) cmbagent->setSeleval(ps::firstByName(shell_.session, "agt"));
    if (index == 5) cmbtransport->setSeleval(ps::firstByName(shell_.session, "tpt"));
  });

  // The copy label, the option group and the buttons.
  auto* bottom = new QHBoxLayout;
  cmbcopy = new QComboBox(this);
  cmbcopy->setObjectName("cmbcopy");
  for (const char* label : pp::kCopyLabels) cmbcopy->addItem(label);
  cmbcopy->setCurrentIndex(0);
  bottom->addWidget(cmbcopy);
  auto* options = new QGroupBox(this);
  options->setObjectName("optgrp");
  auto* ol = new QHBoxLayout(options);
  optinvoice = new QRadioButton("Invoice", options);
  optchallan = new QRadioButton("Challan/Performa Invoice", options);
  opttransport = new QRadioButton("Transport Copy", options);
  for (auto* o : {optinvoice, optchallan, opttransport}) ol->addWidget(o);
  optinvoice->setChecked(true);
  // Both the installation and the document kind must match. When the group is hidden, optinvoice
  // stays checked and request() sends option 1.
  const bool optionShown = shell.company.instsrno1 == "KQ1113" && handover_.bksub21 == "SLI";
  options->setVisible(optionShown);
  options->setEnabled(optionShown);
  bottom->addWidget(options);
  bottom->addStretch(1);
  cmdprintsel = new controls::btn(this, "cmdprintsel", "Print &Selected");
  cmdprint = new controls::btn(this, "cmdprint", "&Print Current Invoice");
  cmdpreview = new controls::btn(this, "cmdpreview", "Pre&view Current Invoice");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  for (auto* b : {cmdprintsel, cmdprint, cmdpreview, cmdexit}) bottom->addWidget(b);
  top->addLayout(bottom);
  connect(cmdprintsel, &QPushButton::clicked, this, [this] { printSelected(); });
  connect(cmdprint, &QPushButton::clicked, this, [this] { printCurrent(); });
  connect(cmdpreview, &QPushButton::clicked, this, [this] { previewCurrent(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  for (auto* l : {lstinv, lstdate, lstcustom, lstparty, lstagent, lsttransport}) {
    l->start();
    // The inner list1 receives the keys, not the clist around it, so the filter has to sit on
    // list1.
    l->list1->installEventFilter(this);
    l->Label1->setBuddy(l->list1);
  }

  // Opening: the work list unticked, the ranges from the current document
  // up to the book's highest number.
  current_ = handover_.unq21;
  list_ = pp::InvoiceWorkList::build(shell.session, handover_.family, handover_.bkcode21,
                                     shell.session.globals().branchcode);
  // Works from the built list and the current key, so both must be set before it; redraw() then
  // shows the result.
  ps::openingRanges(list_, current_, pages);
  redraw();
  resize(900, 560);
}

// Reads the controls at the moment of the call, so a copy label or option changed just before
// printing still counts.
pp::InvoicePrintRequest invprint::request() const {
  pp::InvoicePrintRequest r;
  r.bookCode = handover_.bkcode21;
  r.unq = current_;
  r.kind = handover_.bksub21;
  r.family = handover_.family;
  r.copyLabel = cmbcopy->currentText().toStdString();
  // Challan gives 2, Transport Copy 3 and anything else 1. The three buttons share one parent, so
  // Qt keeps at most one of them checked.
  r.option = optchallan->isChecked() ? 2 : opttransport->isChecked() ? 3 : 1;
  r.layoutVariant = handover_.layoutVariant;
  return r;
}

void invprint::fill(controls::clist* list, const std::vector<pp::InvoiceListRow>& rows, bool partyFirst) {
  ps::fill(list, rows, partyFirst);
}

void invprint::redraw() {
  for (auto* l : {lstinv, lstdate, lstcustom}) fill(l, list_.rows());
  // agentRows_ and transportRows_ are copies from the last Select on their pages. They must take
  // the present ticks before they are drawn, or a tick changed on another page would not show
  // here.
  ps::takeTicks(agentRows_, list_);
  ps::takeTicks(transportRows_, list_);
  fill(lstagent, agentRows_);
  fill(lsttransport, transportRows_);
  // The party list is put together only while its tab is in front; showPartyList() covers the
  // moment the tab opens.
  if (pgf->currentIndex() == 3) fill(lstparty, list_.partyList(), true);
}

void invprint::showPartyList() { fill(lstparty, list_.partyList(), true); }

void invprint::toggle(controls::clist* list) {
  QTreeWidgetItem* item = list->list1->currentItem();
  if (!item) return;
  // redraw() fills the list again, so the row number is noted first and set again afterwards:
  // Space on row 5 leaves the cursor on row 5.
  const int row = list->list1->currentRowIndex();
  // The row carries its invoice key in column 0 under Qt::UserRole. Going by the key and not the
  // row number makes this work on every page, whatever order it lists the invoices in.
  list_.toggle(item->data(0, Qt::UserRole).toString().toStdString());
  redraw();
  list->list1->setCurrentRowIndex(row);
}

// The casts drop any fraction, so 12.7 counts as 12. After a refusal the focus goes to the upper
// bound and the lists are not redrawn.
void invprint::selectByNumber() {
  if (!list_.selectByNumber(shell_.session, static_cast<long>(txtinvfrom->value().asNumber()),
                            static_cast<long>(txtinvupto->value().asNumber()))) {
    txtinvupto->setFocus();
    return;
  }
  redraw();
}

void invprint::selectByDate() {
  if (!list_.selectByDate(shell_.session, stored(txtdatefrom), stored(txtdateupto))) {
    txtdateupto->setFocus();
    return;
  }
  redraw();
}

void invprint::selectByAgent() {
  // Collected in a local vector and taken over only on success, so a refused selection leaves the
  // page with its earlier rows.
  std::vector<pp::InvoiceListRow> rows;
  if (!list_.selectByAgent(shell_.session, cmbagent->seleval(), stored(txtagtfrom), stored(txtagtupto), rows)) {
    cmbagent->setFocus();
    return;
  }
  agentRows_ = rows;
  redraw();
}

void invprint::selectByTransporter() {
  std::vector<pp::InvoiceListRow> rows;
  if (!list_.selectByTransporter(shell_.session, cmbtransport->seleval(), stored(txttptfrom),
                                 stored(txttptupto), rows)) {
    cmbtransport->setFocus();
    return;
  }
  // Kept in a member because redraw() fills the transporter page from it each time, also after
  // ticks made on other pages.
  transportRows_ = rows;
  redraw();
}

void invprint::printSelected() {
  // The answer is the key of an invoice, which becomes the current one for Print and Preview. An
  // empty answer keeps the present one.
  const std::string last = pp::printSelected(shell_.session, list_, request());
  if (!last.empty()) current_ = last;
}

// Differs from previewCurrent() in the print mode alone; both send the invoice in current_ with
// the settings of the moment.
void invprint::printCurrent() { pp::printInvoice(shell_.session, request(), pp::PrintMode::Print); }

void invprint::previewCurrent() { pp::printInvoice(shell_.session, request(), pp::PrintMode::Show); }

void invprint::keyPressEvent(QKeyEvent* event) {
  // Covers F10 while the focus is outside the list of the custom page, tab 2. Since the pages
  // share one work list, the ticks disappear from the other pages too.
  if (event->key() == Qt::Key_F10 && pgf->currentIndex() == 2) {
    list_.clearTicks();
    redraw();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool invprint::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    // The watched object is the inner widget but toggle() needs the clist around it, so the loop
    // looks for the owner. Returning true keeps the list from acting on Space itself.
    for (auto* l : {lstinv, lstdate, lstcustom, lstparty, lstagent, lsttransport}) {
      if (watched == l->list1) {
        toggle(l);
        return true;
      }
    }
  }
  // F10 inside the custom list is dealt with here, and returning true keeps it from going on to
  // keyPressEvent() for a second clearing.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10 &&
      watched == lstcustom->list1) {
    list_.clearTicks();
    redraw();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void openinvprint(Shell& shell, const InvoicePrintHandover& handover) {
  invprint screen(shell, handover);
  masters::runModal(shell.session, screen);
}

void printFromBrowser(Shell& shell, const InvoicePrintHandover& handover,
                      const pp::DispatchInput& dispatch) {
  // Tested first, so that a book that cannot be printed brings up neither the note nor the screen.
  if (!pp::printEnabled(handover.bkcode21)) return;
  const pp::PrintTarget target = pp::printTarget(dispatch);
  if (pp::isOutsideProgram(target)) {
    shell.session.ui().message(pp::fallbackNote(target), "ORV::Info", MsgIcon::Information);
  }
  openinvprint(shell, handover);
}

}  // namespace orv::forms::inv

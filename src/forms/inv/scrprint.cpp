/*
 * Lets the user tick notes on several tabbed lists and print the ticked ones, or just the note
 * handed over. The work list `list_` is the shared state: a Select button or Space changes it, and
 * redraw() then refills the lists from it. The date and agent pages also keep rows of their own in
 * `dateRows_` and `agentRows_`. Both print actions start from request(), which is built from the
 * handover. The functions at the end fill that handover from the note browser and register the
 * screen as its Print.
 */
#include "forms/inv/scrprint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/query.h"
#include "forms/inv/print_selection.h"
#include "forms/inv/scrinvshow.h"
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

scrprint::scrprint(Shell& shell, const NotePrintHandover& handover)
    : shell_(shell), handover_(handover), ctx_(shell.session, shell.company, "SCRPRINT.SCX") {
  setObjectName("scrprint");
  ctx_.attach(this);
  setWindowTitle("Invoice Printing");
  auto* top = new QVBoxLayout(this);

  pgf = new QTabWidget(this);
  pgf->setObjectName("pgf");
  pgf->setUsesScrollButtons(false);
  // Wide enough for every column of the lists, the ticks' column included.
  pgf->setMinimumWidth(680);
  top->addWidget(pgf, 1);
  // The shared helper builds the first pages and returns their controls, which are kept in this
  // class's members; only the agent page is built here.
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

  // "Agent Wise/Sales Man"
  QWidget* p5 = ps::addPage(pgf, "page5", "Agent Wise/Sales Man");
  auto* g5 = new QGridLayout(p5);
  cmbagent = new controls::dropdownlst(p5, "cmbagent");
  // Offers the agents in name order, with name and code as the fields. The session comes in as a
  // parameter, so nothing is captured.
  cmbagent->source = [](Session& s) {
    return engine::query::orderBy(programs::masters::openMaster(s, "agt"),
                                  [](const engine::Record& r) { return r.text("name"); }, false, {},
                                  {"name", "code"});
  };
  cmbagent->ialias = "cscrprintagt";
  cmbagent->setSourcetype(3);
  cmbagent->setMinimumWidth(300);
  txtagtfrom = ps::dateBox(p5, "txtagentfrom");
  txtagtupto = ps::dateBox(p5, "txtagentupto");
  auto* cmdagtsel = new controls::btn(p5, "cmdagentsel", "Select");
  g5->addWidget(new QLabel("Agent/S.Man", p5), 0, 0);
  g5->addWidget(cmbagent, 0, 1, 1, 3);
  g5->addWidget(new QLabel("Date From", p5), 1, 0);
  g5->addWidget(txtagtfrom, 1, 1);
  g5->addWidget(new QLabel("Date Upto", p5), 1, 2);
  g5->addWidget(txtagtupto, 1, 3);
  g5->addWidget(cmdagtsel, 1, 4);
  lstagent = makeList(p5, "lstagent", "Agent/S.Man Wise Invoice List", "Inv.No,Date,Amount,Party,City,Sel.",
                      kWidths);
  g5->addWidget(lstagent, 2, 0, 1, 6);
  g5->setColumnStretch(5, 1);
  g5->setRowStretch(2, 1);
  g5->setRowMinimumHeight(0, 30);
  connect(cmdagtsel, &QPushButton::clicked, this, [this] { selectByAgent(); });
  // These tab indexes depend on the order in which the pages are added. redraw() and the F10
  // handling test fixed indexes too, so moving a page means changing them all.
  connect(pgf, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 1) showDateList();
    if (index == 3) showPartyList();
  });

  // The buttons.
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  cmdprintsel = new controls::btn(this, "cmdprintsel", "Print &Selected");
  cmdprint = new controls::btn(this, "cmdprint", "&Print Current");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  for (auto* b : {cmdprintsel, cmdprint, cmdexit}) bottom->addWidget(b);
  top->addLayout(bottom);
  connect(cmdprintsel, &QPushButton::clicked, this, [this] { printSelected(); });
  connect(cmdprint, &QPushButton::clicked, this, [this] { printCurrent(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  for (auto* l : {lstinv, lstdate, lstcustom, lstparty, lstagent}) {
    l->start();
    // Space and F10 must be caught before the list sees them; see eventFilter.
    l->list1->installEventFilter(this);
    l->Label1->setBuddy(l->list1);
  }

  // Opening: the work list unticked; the ranges from the current note up to
  // the book's highest number; the agent list on its first agent by name.
  list_ = pp::noteWorkList(shell.session, handover_.family, handover_.bkcode21, shell.session.globals().branchcode);
  ps::openingRanges(list_, handover_.unq21, pages);
  cmbagent->setSeleval(ps::firstByName(shell.session, "agt"));
  // Needs `list_` to be loaded. The date list stays empty at this point, because `dateRows_` is
  // first filled when its page is shown.
  redraw();
  resize(900, 560);
}

// Built afresh for each print. `unq` is the note handed over at opening, whatever row is current
// in a list.
pp::NotePrintRequest scrprint::request() const {
  pp::NotePrintRequest r;
  r.bookCode = handover_.bkcode21;
  r.unq = handover_.unq21;
  r.family = handover_.family;
  r.layoutVariant = handover_.layoutVariant;
  return r;
}

void scrprint::fill(controls::clist* list, const std::vector<pp::InvoiceListRow>& rows, bool partyFirst) {
  ps::fill(list, rows, partyFirst);
}

void scrprint::redraw() {
  for (auto* l : {lstinv, lstcustom}) fill(l, list_.rows());
  // The agent page keeps the rows of its last Select, so their ticks are brought up to date from
  // the work list before they are drawn.
  ps::takeTicks(agentRows_, list_);
  fill(lstagent, agentRows_);
  // The Date Wise list shows its own ticks until its Select shows the work list's.
  fill(lstdate, dateSelected_ ? list_.rows() : dateRows_);
  // Refilled only while its page is open; otherwise showPartyList() does it on the next visit.
  if (pgf->currentIndex() == 3) fill(lstparty, list_.partyList(), true);
}

// Starts the page afresh on each visit. Only the copy is unticked, so the ticks in `list_`
// survive.
void scrprint::showDateList() {
  dateRows_ = list_.rows();
  for (auto& r : dateRows_) r.tik = false;
  // Newest date first, then the highest number first. Numbers are compared by value because as
  // text "9" would rank above "10". Rows equal in both keep their work list order.
  std::stable_sort(dateRows_.begin(), dateRows_.end(), [](const pp::InvoiceListRow& a, const pp::InvoiceListRow& b) {
    if (a.storedDate != b.storedDate) return a.storedDate > b.storedDate;
    return pp::numberValue(a.bn) > pp::numberValue(b.bn);
  });
  // From here redraw() shows `dateRows_` again, until selectByDate() succeeds.
  dateSelected_ = false;
  fill(lstdate, dateRows_);
}

void scrprint::showPartyList() { fill(lstparty, list_.partyList(), true); }

void scrprint::toggle(controls::clist* list) {
  QTreeWidgetItem* item = list->list1->currentItem();
  if (!item) return;
  // Remembered because redraw() refills the list; the row is made current again at the end, so the
  // user can go on from the same place.
  const int row = list->list1->currentRowIndex();
  // Each item carries its note's key as user data in the first column, so the tick does not depend
  // on how the list is sorted.
  const std::string unq = item->data(0, Qt::UserRole).toString().toStdString();
  list_.toggle(unq);
  // The Date Wise copy keeps its own tick beside the work list's.
  if (list == lstdate && !dateSelected_) {
    for (auto& r : dateRows_) {
      if (r.unq == unq) r.tik = !r.tik;
    }
  }
  redraw();
  list->list1->setCurrentRowIndex(row);
}

void scrprint::selectByNumber() {
  // When the selection is refused, the focus goes to the upper bound and the lists stay as they
  // were.
  if (!list_.selectByNumber(shell_.session, static_cast<long>(txtinvfrom->value().asNumber()),
                            static_cast<long>(txtinvupto->value().asNumber()))) {
    txtinvupto->setFocus();
    return;
  }
  redraw();
}

void scrprint::selectByDate() {
  if (!pp::selectNotesByDate(shell_.session, list_, stored(txtdatefrom), stored(txtdateupto))) {
    txtdateupto->setFocus();
    return;
  }
  // Set only after a successful selection; a refused one leaves the page on its own copy.
  dateSelected_ = true;
  redraw();
}

void scrprint::selectByAgent() {
  const std::string from = stored(txtagtfrom), upto = stored(txtagtupto);
  // The dates are checked before the agent, so a refusal here leads back to the date box.
  if (!pp::datesGiven(shell_.session, from, upto)) {
    txtagtupto->setFocus();
    return;
  }
  // Collected in a local vector, so a refused selection leaves the rows of the previous one on the
  // page.
  std::vector<pp::InvoiceListRow> rows;
  if (!list_.selectByAgent(shell_.session, cmbagent->seleval(), from, upto, rows)) {
    // If the range runs backwards the upper date gets the focus, otherwise the agent box does.
    if (upto < from) txtagtupto->setFocus();
    else cmbagent->setFocus();
    return;
  }
  agentRows_ = rows;
  redraw();
}

void scrprint::printSelected() {
  pp::printSelectedNotes(shell_.session, list_, request());
  // Makes the lists match the state in which printing leaves `list_`.
  redraw();
}

// Ignores the ticks and prints the note handed over.
void scrprint::printCurrent() { pp::printNote(shell_.session, request()); }

void scrprint::keyPressEvent(QKeyEvent* event) {
  // Serves F10 when the focus is elsewhere on the page with index 2; from the list itself,
  // eventFilter takes the key first.
  if (event->key() == Qt::Key_F10 && pgf->currentIndex() == 2) {
    list_.clearTicks();
    redraw();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool scrprint::eventFilter(QObject* watched, QEvent* event) {
  // The watched object tells which list to toggle. Returning true keeps the list from also acting
  // on Space.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    for (auto* l : {lstinv, lstdate, lstcustom, lstparty, lstagent}) {
      if (watched == l->list1) {
        toggle(l);
        return true;
      }
    }
  }
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10 &&
      watched == lstcustom->list1) {
    // Consumed after clearing, so keyPressEvent does not clear and redraw a second time.
    list_.clearTicks();
    redraw();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void openscrprint(Shell& shell, const NotePrintHandover& handover) {
  scrprint screen(shell, handover);
  masters::runModal(shell.session, screen);
}

void printNoteFromBrowser(Shell& shell, const programs::inv::DocumentContext& c, const std::string& unq21) {
  if (c.kind != programs::inv::DocumentKind::SCR) return;
  NotePrintHandover h;
  // A blank book code falls back to "SCR".
  h.bkcode21 = c.bkcode21.empty() ? "SCR" : c.bkcode21;
  h.unq21 = unq21;
  // Filled by position, so the order must follow the members of DocumentFamily.
  h.family = {c.invflh, c.invfll, c.invflld, c.invflh2};
  h.layoutVariant = shell.company.layoutVariant();
  openscrprint(shell, h);
}

// The browser reaches this screen through the entry set here, which belongs to the session passed
// in.
void registerNotePrint(Session& session) { noteBrowserScreens(session).scrprint = &printNoteFromBrowser; }

}  // namespace orv::forms::inv

/*
 * Enters or changes one service memo: first its header, then its lines through a separate line
 * screen, then the remarks. adding_ is true until the header is first saved; from then on unq_
 * holds the memo's key and the boxes below the header open up. After a save or a line change the
 * lines are read again (refreshLines), which also settles the selected line eunq, and the total is
 * worked out again (cmdcalc). Leaving goes through cmdexit, which drops a header without lines,
 * refreshes the browser and closes the dialog.
 */
#include "forms/inv/srvinvshowadd.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <cstdlib>

#include "data/company_globals.h"
#include "engine/text.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/entry_parts.h"
#include "forms/inv/line_screen_parts.h"
#include "forms/inv/srvinvshowprdadd.h"
#include "lib/number_format.h"
#include "programs/inv/document_rows.h"
#include "programs/service/memo_books.h"

namespace orv::forms::inv {

namespace pinv = programs::inv;
namespace ps = programs::service;
using pinv::DocumentKind;

namespace {

using engine::trimmed;
using entry_parts::entryBox;

// Blanks at both ends are dropped, so a box holding only spaces counts as empty.
std::string textOf(const QLineEdit* t) { return trimmed(t->text().toStdString()); }
// Takes the date from the control's value and not from the text as it is displayed.
std::string dateOf(const controls::txt* t) { return trimmed(t->value().asText()); }
void setText(QLineEdit* t, std::string_view s) { t->setText(QString::fromStdString(trimmed(s))); }
void setDate(controls::txt* t, std::string_view s) { t->setValue(engine::Value::date(trimmed(s))); }

using entry_parts::listSettings;

const std::vector<std::string> kSerialHeadings = {"ESN/MDN/IMEI", "SERIAL NO", "QTY"};
constexpr const char* kSerialWidths = "120,120,60";
// Asked in two places, escape and endOfEntry; in both, Yes starts a new memo and No leaves the
// screen.
constexpr const char* kAddNew = "Add New Entry? (YES-New Entry) (NO-Exit)";

}  // namespace

srvinvshowadd::srvinvshowadd(Shell& shell, const pinv::DocumentContext& context, const MemoHandOver& handOver,
                             QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      screenctx_(shell.session, shell.company, "SRVINVSHOWADD.SCX"),
      ctx_(context),
      handOver_(handOver) {
  setObjectName("srvinvshowadd");
  screenctx_.attach(this);
  setModal(true);
  setWindowTitle("Service Memo Entry");
  // Both flags start alike but part ways: adding_ turns false at the first save, while
  // openedForAdding_ stays for the life of the screen and decides the heading and whether another
  // memo is offered at the end.
  openedForAdding_ = adding_ = handOver.addmode21;
  // In add mode the key handed over is ignored; unq_ stays blank until cmdsave receives the real
  // one.
  if (!adding_) unq_ = trimmed(handOver.unq21);
  build();
  refreshEntry();
}

srvinvshowadd::~srvinvshowadd() {
  // The filter sits on the whole application, not only on this window, so it is taken off before
  // the screen's members go.
  qApp->removeEventFilter(this);
  closing_ = true;
  // The child controls are destroyed after this body, and one may still lose the focus or change
  // then. Without the callbacks they cannot call into a screen that is half gone.
  for (controls::txt* t : {remark, remarkb}) t->lostevent = nullptr;
  partylst->interchange = nullptr;
}

// Creates the controls and their callbacks without reading a memo; refreshEntry fills them
// afterwards.
void srvinvshowadd::build() {
  auto label = [](QWidget* p, const char* name, const std::string& caption) {
    return new controls::lbl(p, name, QString::fromStdString(caption));
  };
  lblbook = label(this, "lblbook", "SERVICE CENTRE/WARRANTY");
  lblhead = label(this, "lblhead", "");
  QFont big = lblhead->font();
  big.setPointSize(big.pointSize() + 3);
  big.setBold(true);
  lblbook->setFont(big);
  lblhead->setFont(big);

  // ---- "Invoice Header"
  headBox = new QGroupBox("Invoice Header", this);
  headBox->setObjectName("pghead");
  auto* g = new QGridLayout(headBox);
  g->setVerticalSpacing(3);
  date = entryBox(headBox, "date", 95, controls::txt::Kind::Date);
  date->setMaximumWidth(120);
  bn = entryBox(headBox, "bn", 80, controls::txt::Kind::Number);
  bn->setDecimals(0);
  bn->setIntegerDigits(6);
  // Not a tab stop: Alt+N reaches it.
  line_parts::ownKey(this, bn, bn, QKeySequence(Qt::ALT | Qt::Key_N));
  partylst = new controls::dropdownlst(headBox, "partylst");
  partylst->source = entry_parts::accountsWhere(entry_parts::salesSideParty);
  listSettings(*partylst, "srvmasdisp", 3, "280,280,150", "acc", 280);
  agentlst = new controls::dropdownlst(headBox, "agentlst");
  agentlst->source = entry_parts::byName("agt");
  listSettings(*agentlst, "srvagtdisp", 1, "300", "agt", 200);
  psno = entryBox(headBox, "psno", 80, controls::txt::Kind::Number);
  psno->setDecimals(0);
  psno->setIntegerDigits(6);
  psdt = entryBox(headBox, "psdt", 95, controls::txt::Kind::Date);
  psdt->datecheck = false;  // the service centre's date, not bound to the year
  cmdsavebtn = new controls::btn(headBox, "cmdsave", "&Save");
  cmdexitbtn = new controls::btn(headBox, "cmdexit", "E&xit");
  connect(cmdsavebtn, &QPushButton::clicked, this, [this] { cmdsave(); });
  connect(cmdexitbtn, &QPushButton::clicked, this, [this] { cmdexit(); });
  auto put = [&](QWidget* w, int r, int c, int span = 1) { g->addWidget(w, r, c, 1, span); };
  put(label(headBox, "lbldate", "Date"), 0, 0);
  put(date, 0, 1);
  put(label(headBox, "lblbn", "Memo No."), 0, 2);
  put(bn, 0, 3);
  put(label(headBox, "lblparty", "Party"), 1, 0);
  put(partylst, 1, 1, 3);
  put(label(headBox, "lblagt", "S.Man"), 1, 4);
  put(agentlst, 1, 5);
  auto* lblpsno = label(headBox, "lblpsno", "Challan No");
  auto* lblpsdt = label(headBox, "lblpsdt", "Challan Dt");
  put(lblpsno, 2, 0);
  put(psno, 2, 1);
  put(lblpsdt, 2, 2);
  put(psdt, 2, 3);
  {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdsavebtn);
    buttons->addWidget(cmdexitbtn);
    g->addLayout(buttons, 2, 4, 1, 2);
  }
  g->setColumnStretch(1, 1);
  g->setColumnStretch(5, 1);
  // Only a WCR memo has a challan number and date. For the other kinds the boxes exist but are
  // hidden, left out of the tab order and not read by headerEntry.
  const bool challan = ctx_.kind == DocumentKind::WCR;
  for (QWidget* w : std::initializer_list<QWidget*>{lblpsno, psno, lblpsdt, psdt}) w->setVisible(challan);

  // ---- "Item Information"
  itemBox = new QGroupBox("Item Information", this);
  itemBox->setObjectName("pgitems");
  lstitems = new controls::clist(itemBox, "lstitems");
  lstitems->title = "Item Details";
  lstitems->setMinimumHeight(150);
  lstitems->start();
  // Keeps eunq on the highlighted line. A row outside the keys, such as -1 for no row, leaves the
  // last key in place.
  lstitems->InteractiveChange = [this] {
    const int r = lstitems->list1->currentRowIndex();
    if (r >= 0 && r < static_cast<int>(lines_.keys.size())) eunq = lines_.keys[static_cast<std::size_t>(r)];
  };
  totpcs = entryBox(itemBox, "totpcs", 70, controls::txt::Kind::Number);
  totpcs->setDecimals(0);
  totpcs->setReadOnly(true);
  totpcs->setFocusPolicy(Qt::ClickFocus);
  auto* ig = new QGridLayout(itemBox);
  ig->setVerticalSpacing(2);
  ig->addWidget(lstitems, 0, 0, 1, 3);
  ig->addWidget(label(itemBox, "lbltotpcs", "Total Pcs"), 1, 1, Qt::AlignRight);
  ig->addWidget(totpcs, 1, 2);
  ig->setColumnStretch(0, 1);

  // ---- "Remark": the remarks and the serial rows of the selected line
  remarkBox = new QGroupBox("Remark", this);
  remarkBox->setObjectName("pgremark");
  remark = entryBox(remarkBox, "remark", 300);
  remark->setMaxLength(50);
  remarkb = entryBox(remarkBox, "remarkb", 300);
  remarkb->setMaxLength(50);
  lstserial = new controls::clist(remarkBox, "lstserial");
  lstserial->title = "ESN/IMEI/MDN DETAIL";
  lstserial->setMinimumHeight(100);
  lstserial->start();
  lstserial->list1->setFocusPolicy(Qt::ClickFocus);  // not in the tab order
  lstserial->list1->installEventFilter(this);
  controls::fillTextRows(lstserial, kSerialHeadings, kSerialWidths, {});
  auto* rl = new QGridLayout(remarkBox);
  rl->setVerticalSpacing(2);
  rl->addWidget(label(remarkBox, "lblremark", "Remark"), 0, 0);
  rl->addWidget(remark, 0, 1);
  rl->addWidget(remarkb, 1, 1);
  rl->addWidget(lstserial, 0, 2, 3, 1);
  rl->setRowStretch(2, 1);
  rl->setColumnStretch(2, 1);
  // Leaving either remark box runs the recalculation, which is what hands the remarks to the
  // stored memo; there is no separate save for them.
  remark->lostevent = [this] { cmdcalc(); };
  remarkb->lostevent = [this] { cmdcalc(); };

  // ---- "Controls "
  controlsBox = new QGroupBox("Controls ", this);
  controlsBox->setObjectName("pgcontrols");
  cmdadd = new controls::btn(controlsBox, "cmdadd", "Add (F2)");
  cmdedit = new controls::btn(controlsBox, "cmdedit", "Edit (F3)");
  cmddel = new controls::btn(controlsBox, "cmddel", "Del (F4)");
  connect(cmdadd, &QPushButton::clicked, this, [this] { lineAdd(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { lineEdit(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { lineDel(); });
  auto* cb = new QHBoxLayout(controlsBox);
  cb->setContentsMargins(4, 2, 4, 2);
  for (auto* b : {cmdadd, cmdedit, cmddel}) {
    // With this set, Enter presses the button that has the focus.
    b->setAutoDefault(true);
    cb->addWidget(b);
  }
  cb->addStretch(1);
  partylst->interchange = [this] { partyChosen(); };

  auto* top = new QHBoxLayout;
  top->addWidget(lblbook);
  top->addSpacing(20);
  top->addWidget(lblhead);
  top->addStretch(1);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(6, 4, 6, 4);
  v->setSpacing(3);
  v->addLayout(top);
  v->addWidget(headBox);
  v->addWidget(itemBox, 1);
  v->addWidget(remarkBox);
  v->addWidget(controlsBox);
  resize(960, 640);

  // Tab and Enter through the screen as it reads.
  std::vector<QWidget*> chain = {date, partylst, agentlst};
  if (challan) {
    chain.push_back(psno);
    chain.push_back(psdt);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{cmdsavebtn, cmdexitbtn, lstitems->list1, cmdadd, cmdedit, cmddel,
                                                    remark, remarkb})
    chain.push_back(w);
  // Links each control to the one before it: date to partylst, partylst to agentlst, then for WCR
  // psno and psdt, then Save.
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  for (controls::btn* b : {cmdsavebtn, cmdexitbtn}) b->setAutoDefault(true);
  // On the application the filter sees the events of every window, a line screen opened on top
  // included, so eventFilter has to sort out which keys are meant for this one.
  qApp->installEventFilter(this);
}

// ---- opening

void srvinvshowadd::refreshEntry() {
  lblhead->setText(QString::fromStdString(ps::memoEntryHeading(ctx_.kind, openedForAdding_)));
  loadValues();
  refreshLines();
  if (adding_) setBelowHeaderEnabled(false);
  cmdcalc();
  date->setFocus();
}

// Fills the header boxes, either with a proposal for a new memo or from the stored row of unq_.
void srvinvshowadd::loadValues() {
  Session& session = shell_.session;
  psdt->clear();
  // With no party remembered, partyChosen below treats the proposed party as a change and fetches
  // its agent.
  chosenParty_.clear();
  if (adding_) {
    // The book's last memo proposes number + 1, its date and its party.
    const ps::MemoProposal p = ps::proposeMemo(session, ctx_);
    setText(bn, std::to_string(p.number));
    setDate(date, p.date);
    for (controls::txt* t : {psno, remark, remarkb}) t->clear();
    // With no party to propose, the list makes its own choice for a new entry; otherwise the
    // proposed one is selected.
    if (p.party.empty()) partylst->setSelevalNew("");
    else partylst->setSeleval(p.party);
    partyChosen();
    return;
  }
  engine::Table& h = pinv::requiredTable(session, ctx_.invflh);
  const auto rows = pinv::findRows(h, "unq", unq_);
  if (rows.empty()) return;
  h.go(rows.front());
  setDate(date, h.trimmed("date"));
  // Going through a number drops padding and leading zeros: a stored "  0042" shows as "42". A
  // number field without digits shows as "0".
  setText(bn, std::to_string(std::atol(h.trimmed("bn").c_str())));
  setText(remark, h.trimmed("remark"));
  setText(remarkb, h.trimmed("remarkb"));
  if (ctx_.kind == DocumentKind::WCR) {
    const std::string challan = h.trimmed("psno"), challanDate = h.trimmed("psdt");
    setText(psno, challan);
    setDate(psdt, challanDate);
  }
  // Both codes are read before either list is set, so the second does not depend on the table
  // still standing on this row.
  const std::string party = h.trimmed("f_mas"), agent = h.trimmed("f_magt");
  partylst->setSeleval(party);
  // Remembers the party as the list reports it, the same form partyChosen compares with. Leaving
  // the list unchanged then does not replace the memo's salesman.
  chosenParty_ = trimmed(partylst->seleval());
  // The memo's own salesman: the party's agent follows only a change of party.
  agentlst->setSeleval(agent);
}

// Brings in the agent of a newly chosen party. It can be called more than once for one choice,
// from the list's change and from its loss of focus, and returns when the party is the same. A
// salesman picked by hand therefore stays until the party changes.
void srvinvshowadd::partyChosen() {
  const std::string code = trimmed(partylst->seleval());
  if (code == chosenParty_) return;
  chosenParty_ = code;
  engine::Table* mas = pinv::optionalTable(shell_.session, "mas");
  std::string agent;
  if (mas != nullptr)
    if (const auto rows = pinv::findRows(*mas, "code", code); !rows.empty()) {
      mas->go(rows.front());
      agent = mas->trimmed("f_magt");
    }
  // A party without an agent leaves the list's own fallback choice.
  if (agent.empty()) agentlst->setSelevalNew("");
  else agentlst->setSeleval(agent);
}

// Switches everything that needs a saved header. The header box is not touched, so it can still be
// filled and saved.
void srvinvshowadd::setBelowHeaderEnabled(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{itemBox, remarkBox, controlsBox}) w->setEnabled(on);
}

// ---- the line list

void srvinvshowadd::refreshLines() {
  lines_ = ps::memoLines(shell_.session, ctx_, unq_, static_cast<int>(shell_.company.BUSSTYPE),
                         static_cast<int>(shell_.company.QTYDECIMAL));
  controls::fillTextRows(lstitems, lines_.headings, lines_.widths, lines_.rows);
  // The line selected before stays selected while it exists, else the first.
  int at = lines_.keys.empty() ? -1 : 0;
  for (std::size_t i = 0; i < lines_.keys.size(); ++i)
    if (lines_.keys[i] == eunq) at = static_cast<int>(i);
  eunq = at < 0 ? std::string() : lines_.keys[static_cast<std::size_t>(at)];
  if (at >= 0) lstitems->list1->setCurrentRowIndex(at);
  itemBox->setTitle(QString::fromStdString("Item Information  : ITEMS : " +
                                           fixedWidth(static_cast<double>(lines_.keys.size()), 4)));
  // Three states follow from these two flags: before the first save all is off, a saved memo
  // without lines allows only Add, and one with lines allows Edit and Del too.
  const bool saved = !adding_ && !unq_.empty();
  const bool any = saved && !lines_.keys.empty();
  setBelowHeaderEnabled(saved);
  cmdadd->setEnabled(saved);
  cmdedit->setEnabled(any);
  cmddel->setEnabled(any);
  // The selected line may have changed, so serial rows on view are read again; if their list lacks
  // the focus it is emptied.
  showSerials(lstserial->list1->hasFocus());
}

void srvinvshowadd::showSerials(bool focused) {
  const auto rows = focused ? ps::memoSerials(shell_.session, ctx_, eunq) : std::vector<std::vector<std::string>>{};
  controls::fillTextRows(lstserial, kSerialHeadings, kSerialWidths, rows);
}

// ---- save and the recalculation

ps::MemoHeaderEntry srvinvshowadd::headerEntry() const {
  ps::MemoHeaderEntry e;
  e.date = dateOf(date);
  e.number = std::atol(textOf(bn).c_str());
  e.party = trimmed(partylst->seleval());
  e.agent = trimmed(agentlst->seleval());
  if (ctx_.kind == DocumentKind::WCR) {
    e.challan = std::atol(textOf(psno).c_str());
    e.challanDate = dateOf(psdt);
  }
  e.remark = textOf(remark);
  e.remarkb = textOf(remarkb);
  return e;
}

bool srvinvshowadd::cmdsave() {
  // A blank key asks for a new memo, a filled one for a change of the memo with that key.
  const ps::MemoSaveResult r = ps::saveMemoHeader(shell_.session, ctx_, adding_ ? "" : unq_, headerEntry());
  if (!r.saved) {
    // The result names the field that stopped the save, and the focus goes there. With any other
    // name the focus stays where it is.
    if (r.focus == "party") partylst->setFocus();
    else if (r.focus == "agent") agentlst->setFocus();
    else if (r.focus == "date") date->setFocus();
    else if (r.focus == "number") bn->setFocus();
    else if (r.focus == "challan") psno->setFocus();
    return false;
  }
  // The key must be in place before refreshLines, which reads the lines by it and opens the lower
  // boxes only when it is filled.
  unq_ = r.unq;
  chosenParty_ = trimmed(partylst->seleval());
  if (adding_) {
    // The first save of a new memo goes straight on to its first line.
    adding_ = false;
    // Must follow the change of adding_, as refreshLines would otherwise still treat the memo as
    // unsaved and keep the line boxes shut. The line screen opened next does its own recalculation
    // on return.
    refreshLines();
    openLine(true);
    return true;
  }
  refreshLines();
  cmdcalc();
  lstitems->list1->setFocus();
  return true;
}

// Shows the total pieces and, for a saved memo, has the stored memo recalculated with the remarks
// now in the boxes.
void srvinvshowadd::cmdcalc() {
  if (closing_) return;
  // The total of the line list serves before the first save and also when the stored memo is not
  // found.
  Decimal qty = lines_.total;
  if (!adding_ && !unq_.empty()) {
    const ps::MemoTotals t = ps::recalcMemo(shell_.session, ctx_, unq_, textOf(remark), textOf(remarkb));
    if (t.found) qty = t.qty;
  }
  totpcs->setText(QString::fromStdString(qty.rounded(0).text()));
}

// ---- the line buttons

void srvinvshowadd::openLine(bool add) {
  if (add) eunq.clear();
  LineHandOver h;
  h.unq21 = unq_;
  // A new line has no key yet, so ".." is handed over in its place; an edit hands over the
  // selected line's key.
  h.eunq21 = add ? ".." : eunq;
  h.bkcode21 = ctx_.bkcode21;
  h.addmode21 = add;
  h.bksubtype = std::string(pinv::kindCode(ctx_.kind));
  h.listLine = eunq;
  // Runs at each save reported by the line screen. Setting eunq first makes refreshLines select
  // the line just saved.
  h.lineSaved = [this](const std::string& saved) {
    eunq = saved;
    refreshLines();
    cmdcalc();
  };
  const std::string name = memoLineScreen(static_cast<int>(shell_.company.BUSSTYPE));
  entry_parts::openLineScreen(shell_, ctx_, name, h);
  // Needed even after lineSaved has run, because the line screen can close without saving. Add
  // cleared eunq at the start, so a cancelled first attempt selects the first line again.
  refreshLines();
  cmdcalc();
  if (!closing_) lstitems->list1->setFocus();
}

// The test repeats what the disabled button already says, since this method is also called for a
// key press.
void srvinvshowadd::lineAdd() {
  if (adding_ || unq_.empty()) return;
  openLine(true);
}

void srvinvshowadd::lineEdit() {
  if (adding_ || eunq.empty()) return;
  openLine(false);
}

void srvinvshowadd::lineDel() {
  Session& session = shell_.session;
  if (!session.ui().question("Are Sure to Delete Entry", "ORV:Report", false)) return;
  if (adding_ || unq_.empty() || eunq.empty()) return;
  // The line goes with every serial row of it, in one unit.
  if (ps::deleteMemoLine(session, ctx_, eunq)) eunq.clear();
  // If the delete failed, eunq still names the line and it stays selected. After a delete eunq is
  // blank and the first line takes over: from A, B, C without B, that is A.
  refreshLines();
  cmdcalc();
}

// ---- Esc, the end of the entry, Exit

bool srvinvshowadd::inRemarks(const QWidget* w) const { return w == remark || w == remarkb; }

// Clears the keys and runs the opening steps again in add mode. It does not call leaveMemo for the
// memo just finished; both callers come here only when that memo has lines.
void srvinvshowadd::startNewMemo() {
  adding_ = true;
  unq_.clear();
  eunq.clear();
  refreshEntry();
}

// Esc works in two steps on a memo with lines: from elsewhere it goes to the remarks, and from the
// remarks it ends the entry. `from` is the control that got the key; when called from reject it is
// null and the focus decides.
void srvinvshowadd::escape(QWidget* from) {
  QWidget* focus = from ? from : QApplication::focusWidget();
  if (adding_ || unq_.empty() || lines_.keys.empty()) {
    // Nothing saved, or a memo without lines: Esc is Exit (which removes
    // a header left without lines).
    cmdexit();
    return;
  }
  if (!inRemarks(focus)) {
    // A disabled box cannot take the focus, so it is enabled first.
    remarkBox->setEnabled(true);
    remark->setFocus();
    return;
  }
  // The focus is still in the remark box, so its lost-focus callback has not run; this call passes
  // on the text just typed.
  cmdcalc();
  if (!openedForAdding_) {
    cmdexit();
    return;
  }
  if (shell_.session.ui().question(kAddNew, "ORV:Alert")) startNewMemo();
  else cmdexit();
}

// Enter in the second remark ends the entry. A memo opened for editing asks whether to leave, and
// No goes back to the party; one opened for adding offers the next memo, provided this one is
// saved and has lines.
void srvinvshowadd::endOfEntry() {
  cmdcalc();
  if (!openedForAdding_) {
    if (shell_.session.ui().question("Exit From Entry", "ORV:Alert")) cmdexit();
    else partylst->setFocus();
    return;
  }
  if (adding_ || unq_.empty() || lines_.keys.empty()) return;
  if (shell_.session.ui().question(kAddNew, "ORV:Alert")) startNewMemo();
  else cmdexit();
}

// The single way out of the screen. The closing_ test lets it run only once, even if something
// during the closing calls it again.
void srvinvshowadd::cmdexit() {
  if (closing_) return;
  // A saved memo left without lines loses its header.
  if (!adding_ && !unq_.empty()) ps::leaveMemo(shell_.session, ctx_, unq_);
  // From here on cmdcalc does nothing, so a remark box that loses the focus as the window closes
  // cannot recalculate a memo whose header may just have been removed.
  closing_ = true;
  // Comes after leaveMemo, so the browser reads the tables without a header that was dropped.
  if (handOver_.showrun && handOver_.refreshBrowser) handOver_.refreshBrowser();
  // done closes the dialog directly. reject would lead back to escape.
  done(QDialog::Accepted);
}

// Qt also calls this when the window is closed from its title bar, so that acts like Esc: on a
// memo with lines it may only move to the remarks and leave the window open.
void srvinvshowadd::reject() { escape(); }

// Sees every event of the application. It handles the serial list first, then the focus leaving
// the party list, and last the keys meant for this screen.
bool srvinvshowadd::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstserial->list1) {
    // The serial rows of the selected line show while the list has the focus.
    if (event->type() == QEvent::FocusIn) showSerials(true);
    else if (event->type() == QEvent::FocusOut) showSerials(false);
    return QDialog::eventFilter(watched, event);
  }
  if (event->type() == QEvent::FocusOut) {
    // A party typed or picked is taken over at the latest when the focus leaves the list;
    // partyChosen ignores it if nothing changed.
    entry_parts::whenListLeft(this, watched, event, {partylst}, closing_, [this] { partyChosen(); });
    return QDialog::eventFilter(watched, event);
  }
  // Null means the event is not a key for this screen. The cast below relies on that test having
  // passed.
  QWidget* w = entry_parts::screenKeyTarget(this, watched, event);
  if (w == nullptr) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (entry_parts::lineKey(key, w,
                           {cmdadd, cmdedit, cmddel, [this] { lineAdd(); }, [this] { lineEdit(); },
                            [this] { lineDel(); }, [this](QWidget* from) { escape(from); }}))
    return true;
  // Enter in the second remark is used up here, so it neither moves the focus nor presses a
  // button.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && w == remarkb) {
    endOfEntry();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The screen is a local object and the call returns when it has closed, which is why the browser
// can read its list again right after it.
void opensrvinvshowadd(Shell& shell, const pinv::DocumentContext& context, const MemoHandOver& handOver) {
  srvinvshowadd screen(shell, context, handOver);
  runScreen(shell.session, screen);
}

// Until this has run for a session, the browser finds no opener and answers Add and Edit with its
// message. The line screens are registered along with it because openLine looks for them by name.
void registerMemoScreens(Session& session) {
  memoScreens(session).srvinvshowadd = &opensrvinvshowadd;
  registerMemoLineScreens(documentScreens(session));
}

}  // namespace orv::forms::inv

/*
 * Enters or edits one godown memo: the header first, then its lines and remarks. A new memo has no
 * key until cmdsave stores the header; that turns adding_ off, enables the boxes below and opens
 * the first line screen. From then on refreshLines reads the lines and keeps eunq on the selected
 * one, while cmdcalc recalculates the stored memo and shows its totals. An application-wide event
 * filter picks up the keys. Leaving goes through cmdexit, and closing_ then keeps late focus
 * events from recalculating.
 */
#include "forms/inv/gdwninvshowadd.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "engine/text.h"
#include "forms/inv/entry_parts.h"
#include "forms/inv/gdwn_lists.h"
#include "forms/inv/gdwnprdaddissue.h"
#include "forms/inv/gdwnprdaddreceive.h"
#include "forms/inv/side_entry_parts.h"
#include "lib/date.h"

namespace orv::forms::inv {

namespace ps = programs::stock;
using entry_parts::entryBox;
using ps::GodownBook;

namespace {

std::string textOf(const QLineEdit* t) { return std::string(engine::trim(t->text().toStdString())); }
void setText(QLineEdit* t, std::string_view s) { t->setText(QString::fromStdString(std::string(engine::trim(s)))); }

constexpr const char* kAddNew = "Add New Entry? (YES-New Entry) (NO-Exit)";

// The caller passes how the entry was opened, not whether the memo is still unsaved, so the
// heading still reads ADDITION after the first save.
std::string heading(GodownBook book, bool adding) {
  return std::string(adding ? "(ADDITION)" : "(MODIFICATION)") +
         (book == GodownBook::Receipt ? " RECEIVED FROM  GODOWN" : " ISSUE TO GODOWN");
}

}  // namespace

gdwninvshowadd::gdwninvshowadd(Shell& shell, GodownBook book, const GodownMemoHandOver& handOver, QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      screenctx_(shell.session, shell.company, "GDWNINVSHOWADD.SCX"),
      book_(book),
      handOver_(handOver) {
  setObjectName("gdwninvshowadd");
  screenctx_.attach(this);
  setModal(true);
  setWindowTitle("Godown Transfer Entry");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  // openedForAdding_ keeps how the entry was opened, while adding_ turns false at the first save
  // and true again for a further new memo. Esc and the end of the entry choose their question by
  // the former; loading and saving go by the latter.
  openedForAdding_ = adding_ = handOver.addmode21;
  // When adding, the key handed over is ignored and unq_ stays empty, which the other methods read
  // as not yet saved.
  if (!adding_) unq_ = std::string(engine::trim(handOver.unq21));
  build();
  refreshEntry();
}

gdwninvshowadd::~gdwninvshowadd() {
  // The application would go on calling a filter that no longer exists, so it is taken off first.
  // The remark boxes can lose the focus while they are destroyed, and their handlers call back
  // into this object, so those are cleared too.
  qApp->removeEventFilter(this);
  closing_ = true;
  for (controls::txt* t : {remark, remarkb}) t->lostevent = nullptr;
}

void gdwninvshowadd::build() {
  auto label = [](QWidget* p, const char* name, const char* caption) { return new controls::lbl(p, name, caption); };
  lblbook = label(this, "lblbook", "GODOWN TRANSFER");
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
  slno = side_entry::numberBox(headBox, "slno", 6, 0);
  partylst = new controls::dropdownlst(headBox, "partylst");
  partylst->source = entry_parts::accountsWhere(entry_parts::salesSideParty);
  entry_parts::listSettings(*partylst, "gdwnmasdisp", 3, "280,280,150", nullptr, 300);
  psno = gdwn_lists::textBox(headBox, "psno", 10, 110);
  // The challan number is kept in capitals as it is typed.
  connect(psno, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int at = psno->cursorPosition();
    // setText emits textChanged but not textEdited, so this handler does not call itself. It also
    // moves the cursor to the end, hence the saved position; without it, typing in the middle
    // would jump.
    psno->setText(t.toUpper());
    psno->setCursorPosition(at);
  });
  cmdsavebtn = new controls::btn(headBox, "cmdsave", "&Save");
  cmdexitbtn = new controls::btn(headBox, "cmdexit", "E&xit");
  connect(cmdsavebtn, &QPushButton::clicked, this, [this] { cmdsave(); });
  connect(cmdexitbtn, &QPushButton::clicked, this, [this] { cmdexit(); });
  g->addWidget(label(headBox, "lbldate", "Date"), 0, 0);
  g->addWidget(date, 0, 1);
  g->addWidget(label(headBox, "lblslno", "Serial No."), 0, 2);
  g->addWidget(slno, 0, 3);
  g->addWidget(label(headBox, "lblparty", "Party/Godown"), 1, 0);
  g->addWidget(partylst, 1, 1, 1, 3);
  g->addWidget(label(headBox, "lblpsno", "Challan No"), 2, 0);
  g->addWidget(psno, 2, 1);
  auto* hb = new QHBoxLayout;
  hb->addStretch(1);
  hb->addWidget(cmdsavebtn);
  hb->addWidget(cmdexitbtn);
  g->addLayout(hb, 2, 2, 1, 3);
  g->setColumnStretch(4, 1);

  // ---- "Item Information"
  itemBox = new QGroupBox("Item Information", this);
  itemBox->setObjectName("pgitems");
  lstitems = new controls::clist(itemBox, "lstitems");
  lstitems->title = "Item Details";
  lstitems->setMinimumHeight(140);
  lstitems->start();
  // A picked row sets eunq, the key by which editing, deleting and the next refresh find the line.
  // The range check skips an index with no line behind it.
  lstitems->InteractiveChange = [this] {
    const int r = lstitems->list1->currentRowIndex();
    if (r >= 0 && r < static_cast<int>(lines_.size())) eunq = lines_[static_cast<std::size_t>(r)].eunq;
    showSelected();
  };
  txtpack = gdwn_lists::readOnlyBox(itemBox, "txtpack", 40);
  txtlineremark = gdwn_lists::readOnlyBox(itemBox, "txtlineremark", 50);
  totqty = side_entry::shownNumber(itemBox, "totqty");
  totweight = side_entry::shownNumber(itemBox, "totweight");
  auto* ig = new QGridLayout(itemBox);
  ig->setVerticalSpacing(2);
  ig->addWidget(lstitems, 0, 0, 1, 4);
  ig->addWidget(label(itemBox, "lblpack", "Pack"), 1, 0);
  ig->addWidget(txtpack, 1, 1);
  ig->addWidget(label(itemBox, "lbltotqty", "Total Qty"), 1, 2, Qt::AlignRight);
  ig->addWidget(totqty, 1, 3);
  ig->addWidget(label(itemBox, "lbllineremark", "Remark"), 2, 0);
  ig->addWidget(txtlineremark, 2, 1);
  ig->addWidget(label(itemBox, "lbltotweight", "Total Weight"), 2, 2, Qt::AlignRight);
  ig->addWidget(totweight, 2, 3);
  ig->setColumnStretch(1, 1);

  // ---- "Remark"
  remarkBox = new QGroupBox("Remark", this);
  remarkBox->setObjectName("pgremark");
  remark = entryBox(remarkBox, "remark", 300);
  remark->setMaxLength(50);
  remarkb = entryBox(remarkBox, "remarkb", 300);
  remarkb->setMaxLength(50);
  auto* rl = new QGridLayout(remarkBox);
  rl->setVerticalSpacing(2);
  rl->addWidget(label(remarkBox, "lblremark", "Remark"), 0, 0);
  rl->addWidget(remark, 0, 1);
  rl->addWidget(remarkb, 1, 1);
  rl->setColumnStretch(2, 1);
  // Leaving a remark box hands its text to recalcGodownMemo, so a remark typed after the header
  // was saved gets there without another Save.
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
    b->setAutoDefault(true);
    cb->addWidget(b);
  }
  cb->addStretch(1);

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
  resize(900, 600);

  std::vector<QWidget*> chain = {date, slno, partylst, psno, cmdsavebtn, cmdexitbtn, lstitems->list1,
                                 cmdadd, cmdedit, cmddel, remark, remarkb};
  // Tab follows the work: header, Save and Exit, line list, line buttons, remarks.
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  for (controls::btn* b : {cmdsavebtn, cmdexitbtn}) b->setAutoDefault(true);
  // On the application the filter also sees keys for controls created later. The destructor has to
  // remove it.
  qApp->installEventFilter(this);
}

// ---- opening

void gdwninvshowadd::refreshEntry() {
  lblhead->setText(QString::fromStdString(heading(book_, openedForAdding_)));
  // The order matters: cmdcalc passes on the remark boxes, so loadValues must have filled them
  // first, or a stored memo would be recalculated with blank remarks. It also falls back on
  // lines_, which refreshLines reads.
  loadValues();
  refreshLines();
  cmdcalc();
  date->setFocus();
}

void gdwninvshowadd::loadValues() {
  Session& session = shell_.session;
  if (adding_) {
    // The book's highest serial no. + 1, its party, today.
    const ps::GodownProposal p = ps::proposeGodownMemo(session, book_);
    setText(slno, std::to_string(p.slno));
    date->setValue(engine::Value::date(Date::today().stored()));
    // The same form is reused for a further new memo, so the texts of the one before are cleared.
    for (controls::txt* t : {psno, remark, remarkb}) t->clear();
    if (p.party.empty()) partylst->setSelevalNew("");
    else partylst->setSeleval(p.party);
    return;
  }
  // If the key is not in the book's browse list, the loop runs out and the boxes keep what they
  // held.
  for (const ps::GodownStorageMemo& m : ps::godownBrowseList(session, book_)) {
    if (m.unq != unq_) continue;
    date->setValue(engine::Value::date(m.date));
    setText(slno, std::to_string(m.slno));
    setText(psno, m.psno);
    setText(remark, m.remark);
    setText(remarkb, m.remarkb);
    partylst->setSeleval(m.party);
    return;
  }
}

// The header box is left out, so it stays usable while the memo is unsaved. Disabling a group box
// disables the controls inside it.
void gdwninvshowadd::setBelowHeaderEnabled(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{itemBox, remarkBox, controlsBox}) w->setEnabled(on);
}

// ---- the line list

void gdwninvshowadd::refreshLines() {
  lines_ = adding_ || unq_.empty() ? std::vector<ps::GodownStorageLine>{} : ps::godownLines(shell_.session, book_, unq_);
  controls::fillTextRows(lstitems, gdwn_lists::kLineHeadings, gdwn_lists::kLineWidths, gdwn_lists::lineRows(lines_));
  // The line selected before stays selected while it exists, else the first.
  int at = lines_.empty() ? -1 : 0;
  // With three lines and eunq on the second, the place is 1. Once that line is deleted no key
  // matches, the place stays 0 and eunq becomes the key of the first line. An empty list gives -1
  // and a blank eunq.
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].eunq == eunq) at = static_cast<int>(i);
  eunq = at < 0 ? std::string() : lines_[static_cast<std::size_t>(at)].eunq;
  if (at >= 0) lstitems->list1->setCurrentRowIndex(at);
  side_entry::showDecimal(totqty, ps::godownLineTotals(lines_).qty, 3);
  // Lines hang on the memo's key, so adding one waits for a saved header; editing and deleting
  // also need at least one line.
  const bool saved = !adding_ && !unq_.empty();
  const bool any = saved && !lines_.empty();
  setBelowHeaderEnabled(saved);
  cmdadd->setEnabled(saved);
  cmdedit->setEnabled(any);
  cmddel->setEnabled(any);
  showSelected();
}

void gdwninvshowadd::showSelected() {
  // Cleared first, so that without a matching line the boxes do not go on showing the line
  // selected before.
  txtpack->clear();
  txtlineremark->clear();
  for (const ps::GodownStorageLine& l : lines_)
    if (l.eunq == eunq) {
      txtpack->setText(QString::fromStdString(l.packName));
      txtlineremark->setText(QString::fromStdString(l.remark));
    }
}

// ---- save and the recalculation

bool gdwninvshowadd::cmdsave() {
  ps::GodownHeaderEntry e;
  e.date = std::string(engine::trim(date->value().asText()));
  e.slno = static_cast<long>(side_entry::wholeOf(slno));
  e.party = std::string(engine::trim(partylst->seleval()));
  e.challan = textOf(psno);
  e.remark = textOf(remark);
  e.remarkb = textOf(remarkb);
  const ps::GodownStorageSave r = ps::saveGodownHeader(shell_.session, book_, adding_ ? "" : unq_, e);
  if (!r.saved) {
    // A refused save may name the field to go to; a name not tested here leads to the date. unq_
    // and adding_ are unchanged, so Save can be tried again.
    if (r.focus == "party") partylst->setFocus();
    else if (r.focus == "slno") slno->setFocus();
    else if (r.focus == "challan") psno->setFocus();
    else if (r.focus == "remark") remark->setFocus();
    else date->setFocus();
    return false;
  }
  unq_ = r.key;
  setText(psno, e.challan);
  if (adding_) {
    // The first save of a new memo goes straight on to its first line.
    adding_ = false;
    // adding_ is off by now because refreshLines would otherwise take the memo as unsaved and keep
    // the line boxes disabled. The result is true even if no line is then entered, as the header
    // is stored.
    refreshLines();
    openLine(true);
    return true;
  }
  // As after a saved line, the recalculation comes before the list is read, or the rows could show
  // header values from before this save.
  cmdcalc();
  refreshLines();
  lstitems->list1->setFocus();
  return true;
}

void gdwninvshowadd::cmdcalc() {
  // By this time cmdexit may have removed the header, and a remark box losing the focus as the
  // dialog closes still calls here.
  if (closing_) return;
  // The totals of the loaded lines are the fallback; those of the stored memo replace them when it
  // is found. An unsaved memo is not recalculated.
  ps::GodownStorageTotals t = ps::godownLineTotals(lines_);
  if (!adding_ && !unq_.empty()) {
    const ps::GodownStorageTotals stored = ps::recalcGodownMemo(shell_.session, book_, unq_, textOf(remark),
                                                                textOf(remarkb));
    if (stored.found) t = stored;
  }
  side_entry::showDecimal(totqty, t.qty, 3);
  side_entry::showDecimal(totweight, t.weight, 3);
}

// ---- the line buttons

void gdwninvshowadd::openLine(bool add) {
  // If the new line is given up, the blank eunq lets the refresh below select the first line. A
  // saved line sets eunq through lineSaved.
  if (add) eunq.clear();
  LineHandOver h;
  h.unq21 = unq_;
  h.eunq21 = add ? ".." : eunq;
  h.bkcode21 = ps::godownBookCode(book_);
  h.addmode21 = add;
  h.listLine = eunq;
  h.lineSaved = [this](const std::string& saved) {
    eunq = saved;
    // The recalculation copies the header onto the new line before the
    // list reads it (an issue line's challan comes from the memo).
    cmdcalc();
    refreshLines();
  };
  // An opener registered for the session takes the place of the two line screens; without one the
  // book decides which of them opens.
  auto& open = godownLineScreens(shell_.session).open;
  if (open) open(shell_, book_, h);
  else if (book_ == GodownBook::Receipt) opengdwnprdaddreceive(shell_, h);
  else opengdwnprdaddissue(shell_, h);
  // Done once more when the line screen returns, whether or not it reported a saved line.
  cmdcalc();
  refreshLines();
  if (!closing_) lstitems->list1->setFocus();
}

void gdwninvshowadd::lineAdd() {
  // Tested here as well as in the button's enabled state, because the line keys also call this
  // method.
  if (adding_ || unq_.empty()) return;
  openLine(true);
}

void gdwninvshowadd::lineEdit() {
  if (adding_ || eunq.empty()) return;
  openLine(false);
}

void gdwninvshowadd::lineDel() {
  if (adding_ || unq_.empty() || eunq.empty()) return;
  Session& session = shell_.session;
  if (!session.ui().question("Are Sure to Delete Entry", "ORV:Report", false)) return;
  // eunq is cleared after a real deletion, so the selection falls to the first remaining line;
  // otherwise it stays where it was.
  if (ps::deleteGodownLine(session, book_, eunq) == ps::GodownStorageDelete::Deleted) eunq.clear();
  // The lines are read before cmdcalc, so its fallback totals no longer count the deleted line.
  refreshLines();
  cmdcalc();
}

// ---- Esc, the end of the entry, Exit

bool gdwninvshowadd::inRemarks(const QWidget* w) const { return w == remark || w == remarkb; }

void gdwninvshowadd::escape(QWidget* from) {
  QWidget* focus = from ? from : QApplication::focusWidget();
  if (adding_ || unq_.empty() || lines_.empty()) {
    // Nothing saved, or a memo without lines: Esc is Exit (which removes
    // a header left without lines).
    cmdexit();
    return;
  }
  // From elsewhere Esc goes to the remarks first, and a second Esc there ends the entry.
  if (!inRemarks(focus)) {
    remarkBox->setEnabled(true);
    remark->setFocus();
    return;
  }
  // The remark box still has the focus, so its lostevent has not run for the text just typed; this
  // call passes it on.
  cmdcalc();
  if (!openedForAdding_) {
    cmdexit();
    return;
  }
  if (shell_.session.ui().question(kAddNew, "ORV:Alert")) startNewMemo();
  else cmdexit();
}

void gdwninvshowadd::startNewMemo() {
  // Both keys are emptied before refreshEntry, which then proposes a new memo with no lines.
  // openedForAdding_ is already true on both paths that lead here.
  adding_ = true;
  unq_.clear();
  eunq.clear();
  refreshEntry();
}

// Reached by Enter in the second remark box. An edited memo asks whether to leave, and No returns
// to the party. A memo being added asks about a further one, but without lines there is no
// question and the entry stays open.
void gdwninvshowadd::endOfEntry() {
  cmdcalc();
  if (!openedForAdding_) {
    if (shell_.session.ui().question("Exit From Entry", "ORV:Alert")) cmdexit();
    else partylst->setFocus();
    return;
  }
  if (adding_ || unq_.empty() || lines_.empty()) return;
  if (shell_.session.ui().question(kAddNew, "ORV:Alert")) startNewMemo();
  else cmdexit();
}

void gdwninvshowadd::cmdexit() {
  // A second request to leave, raised while the first is under way, returns at once.
  if (closing_) return;
  // A saved memo left without lines loses its header.
  if (!adding_ && !unq_.empty()) ps::leaveGodownMemo(shell_.session, book_, unq_);
  closing_ = true;
  // The refresh comes after leaveGodownMemo, so the browser does not list a header that has just
  // been removed. showrun and the callback are both tested because a caller without a browser
  // hands over an empty function.
  if (handOver_.showrun && handOver_.refreshBrowser) handOver_.refreshBrowser();
  done(QDialog::Accepted);
}

// QDialog calls reject for Esc and for a request to close the window, so neither can end the
// dialog without passing through escape. cmdexit ends with done, which does not come back here.
void gdwninvshowadd::reject() { escape(); }

bool gdwninvshowadd::eventFilter(QObject* watched, QEvent* event) {
  QWidget* w = entry_parts::screenKeyTarget(this, watched, event);
  // A null target leaves the event to QDialog. The cast below relies on screenKeyTarget returning
  // a widget for key events alone.
  if (w == nullptr) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (entry_parts::lineKey(key, w,
                           {cmdadd, cmdedit, cmddel, [this] { lineAdd(); }, [this] { lineEdit(); },
                            [this] { lineDel(); }, [this](QWidget* from) { escape(from); }}))
    return true;
  // Return and the keypad's Enter have separate key codes. Consuming the key also keeps it from
  // pressing a default button.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && w == remarkb) {
    endOfEntry();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void opengdwninvshowadd(Shell& shell, GodownBook book, const GodownMemoHandOver& handOver) {
  gdwninvshowadd screen(shell, book, handOver);
  runScreen(shell.session, screen);
}

void opengdwninvshowaddissue(Shell& shell) {
  // Opened without a browser: showrun is false and the callback is empty, so cmdexit skips the
  // refresh.
  opengdwninvshowadd(shell, GodownBook::Issue, GodownMemoHandOver{"......", true, false, {}});
}

namespace {
LineHandOver newestMemoLine(Shell& shell, GodownBook book) {
  const auto memos = ps::godownBrowseList(shell.session, book);
  LineHandOver h;
  // Takes the last memo of the browse list; a book without memos gives a blank key. The line key
  // and the mode keep the defaults of LineHandOver.
  h.unq21 = memos.empty() ? std::string() : memos.back().unq;
  h.bkcode21 = ps::godownBookCode(book);
  return h;
}
}  // namespace

void opengdwnprdaddissuenewest(Shell& shell) { opengdwnprdaddissue(shell, newestMemoLine(shell, GodownBook::Issue)); }
void opengdwnprdaddreceivenewest(Shell& shell) {
  opengdwnprdaddreceive(shell, newestMemoLine(shell, GodownBook::Receipt));
}

}  // namespace orv::forms::inv

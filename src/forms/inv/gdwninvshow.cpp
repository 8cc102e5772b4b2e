/*
 * Shows the memos of one godown book one at a time and starts adding, editing, deleting and
 * printing them. The constructor builds the controls, reads the browse list and stands on its last
 * memo. From then on moves and finds set pos_ through moveTo, and valfill brings the memo at pos_
 * into the boxes, sets unq_ and reads the lines. After a write, reload reads list_ again and finds
 * the place by memo key, because old positions may no longer fit. A position equal to the list
 * size stands for no memo, which hasMemo tests.
 */
#include "forms/inv/gdwninvshow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/text.h"
#include "forms/inv/browser_parts.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/gdwn_lists.h"
#include "forms/inv/gdwninvshowadd.h"
#include "lib/date.h"
#include "programs/inv/browser_actions.h"
#include "programs/service/memo_print.h"

namespace orv::forms::inv {

namespace ps = programs::stock;
using browser_parts::button;
using browser_parts::dateText;
using browser_parts::label;
using browser_parts::shownBox;
using ps::GodownBook;

namespace {

void set(controls::txt* t, const std::string& v) { t->setText(QString::fromStdString(v)); }

// Checks the user held in the company globals against the godown menu id; levels is the string of
// rights the action asks for.
bool mayDo(Session& session, const char* levels) {
  return data::getrights(session, data::companyGlobals(session).usercd, ps::kGodownMenu, levels);
}

}  // namespace

gdwninvshow::gdwninvshow(Shell& shell, GodownBook book, QWidget* parent)
    : QDialog(parent), shell_(shell), screenctx_(shell.session, shell.company, "GDWNINVSHOW.SCX"), book_(book) {
  setObjectName("gdwninvshow");
  screenctx_.attach(this);
  setModal(true);
  // No title bar: the browser is left by Exit (or Esc).
  setWindowFlag(Qt::FramelessWindowHint);
  // The book code is kept in the shell's menu, which other screens share, so add sets both fields
  // again before it opens the entry.
  shell_.menu.bkcode21 = ps::godownBookCode(book_);
  shell_.menu.bksub = ps::godownBookCode(book_);
  // The controls must exist before refreshBrowser fills them, and list_ must be read before pos_
  // is placed on its last entry.
  build();
  list_ = ps::godownBrowseList(shell_.session, book_);
  // The size is unsigned, so 0 - 1 would wrap to a huge number. An empty list therefore gives 0,
  // and hasMemo is false because 0 < 0 does not hold.
  pos_ = list_.empty() ? 0 : list_.size() - 1;
  refreshBrowser();
}

gdwninvshow::~gdwninvshow() = default;

void gdwninvshow::build() {
  lblfamily = label(this, "lblfamily", "GODOWN TRANSFER");
  lblbook = label(this, "lblbook", "");
  QFont big = lblbook->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  lblfamily->setFont(big);
  lblbook->setFont(big);
  auto* top = new QHBoxLayout;
  top->addWidget(lblfamily);
  top->addStretch(1);
  top->addWidget(lblbook);
  top->addStretch(1);

  // ---- Invoice Header
  auto* head = new QGroupBox("Invoice Header", this);
  head->setObjectName("pgheader");
  auto* hg = new QGridLayout(head);
  hg->setContentsMargins(4, 2, 4, 2);
  hg->setVerticalSpacing(2);
  txtdate = shownBox(head, "txtdate", 90);
  txtslno = shownBox(head, "txtslno", 80);
  txtparty = shownBox(head, "txtparty", 240);
  txtaddr = shownBox(head, "txtaddr", 240);
  txtpsno = shownBox(head, "txtpsno", 100);
  hg->addWidget(label(head, "lbldate", "Date"), 0, 0);
  hg->addWidget(txtdate, 0, 1);
  hg->addWidget(label(head, "lblslno", "Serial No."), 0, 2);
  hg->addWidget(txtslno, 0, 3);
  hg->addWidget(label(head, "lblparty", "Party / Godown"), 0, 4);
  hg->addWidget(txtparty, 0, 5);
  hg->addWidget(txtaddr, 0, 6);
  hg->addWidget(label(head, "lblpsno", "Challan No."), 1, 4);
  hg->addWidget(txtpsno, 1, 5);
  hg->setColumnStretch(5, 1);
  hg->setColumnStretch(6, 1);

  // ---- Item Information and Find
  pages = new QTabWidget(this);
  pages->setObjectName("pages");
  auto* pgitems = new QWidget(pages);
  pgitems->setObjectName("pgitems");
  lstitems = new controls::clist(pgitems, "lstitems");
  lstitems->title = "Item Details";
  txttotal = shownBox(pgitems, "txttotal", 110);
  auto* itemsLayout = new QVBoxLayout(pgitems);
  itemsLayout->setContentsMargins(2, 2, 2, 2);
  itemsLayout->addWidget(lstitems, 1);
  auto* totalRow = new QHBoxLayout;
  totalRow->addStretch(1);
  totalRow->addWidget(label(pgitems, "lbltotal", "Total"));
  totalRow->addWidget(txttotal);
  itemsLayout->addLayout(totalRow);
  pages->addTab(pgitems, "Item Information");

  auto* pgfind = new QWidget(pages);
  pgfind->setObjectName("pgfind");
  auto* find = new QGridLayout(pgfind);
  txtfinddate = new controls::txt(pgfind, "txtfinddate", controls::txt::Kind::Date);
  txtfinddate->datecheck = false;
  txtfindno = new controls::txt(pgfind, "txtfindno");
  txtfindno->setMaxLength(6);
  // The number box empties itself on gotevent, so an earlier search number need not be erased by
  // hand.
  txtfindno->gotevent = [this] { txtfindno->clear(); };
  cmdfinddate = button(pgfind, "cmdfinddate", "Find");
  cmdfindno = button(pgfind, "cmdfindno", "Find");
  find->addWidget(label(pgfind, "lblfinddate", "Search By Date"), 0, 0);
  find->addWidget(txtfinddate, 0, 1);
  find->addWidget(cmdfinddate, 0, 2);
  find->addWidget(label(pgfind, "lblfindno", "Search By Inv.No"), 1, 0);
  find->addWidget(txtfindno, 1, 1);
  find->addWidget(cmdfindno, 1, 2);
  find->setRowStretch(2, 1);
  find->setColumnStretch(3, 1);
  pages->addTab(pgfind, "Find");

  // ---- Other Activities
  sidepages = new QTabWidget(this);
  sidepages->setObjectName("sidepages");
  auto* pgother = new QWidget(sidepages);
  pgother->setObjectName("pgother");
  cmbvouchers = new controls::dropdownlst(pgother, "cmbvouchers");
  cmbvouchers->setMinimumWidth(280);
  auto* otherLayout = new QVBoxLayout(pgother);
  otherLayout->addWidget(label(pgother, "lblvouchers", "List of Vouchers"));
  otherLayout->addWidget(cmbvouchers);
  otherLayout->addStretch(1);
  sidepages->addTab(pgother, "Other Activities");

  // ---- FOOTER
  auto* foot = new QGroupBox("FOOTER", this);
  foot->setObjectName("pgfooter");
  txtremark = shownBox(foot, "txtremark", 300);
  txtremarkb = shownBox(foot, "txtremarkb", 300);
  auto* fl = new QGridLayout(foot);
  fl->setContentsMargins(4, 2, 4, 2);
  fl->addWidget(label(foot, "lblremark", "Remark"), 0, 0);
  fl->addWidget(txtremark, 0, 1);
  fl->addWidget(txtremarkb, 1, 1);
  fl->setColumnStretch(2, 1);

  // ---- buttons
  cmdadd = button(this, "cmdadd", "&Add (F2)");
  cmdedit = button(this, "cmdedit", "&Edit (F3)");
  cmddel = button(this, "cmddel", "&Del (F4)");
  cmdfirst = button(this, "cmdfirst", "&First");
  cmdlast = button(this, "cmdlast", "&Last");
  cmdprev = button(this, "cmdprev", "Pre&v. (Pg.Up)");
  cmdnext = button(this, "cmdnext", "&Next (Pg.Dn)");
  cmdprint = button(this, "cmdprint", "&Print");
  cmdexit = button(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  for (auto* b : {cmdadd, cmdedit, cmddel, cmdfirst, cmdlast, cmdprev, cmdnext, cmdprint, cmdexit})
    buttons->addWidget(b);

  auto* middle = new QHBoxLayout;
  middle->addWidget(pages, 2);
  middle->addWidget(sidepages, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 16, 4);
  layout->setSpacing(4);
  layout->addLayout(top);
  layout->addWidget(head);
  layout->addLayout(middle, 1);
  layout->addWidget(foot);
  layout->addLayout(buttons);

  connect(cmdexit, &QPushButton::clicked, this, [this] { QDialog::reject(); });
  connect(cmdadd, &QPushButton::clicked, this, [this] { add(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { edit(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { del(); });
  connect(cmdfirst, &QPushButton::clicked, this, [this] { first(); });
  connect(cmdlast, &QPushButton::clicked, this, [this] { last(); });
  connect(cmdprev, &QPushButton::clicked, this, [this] { prev(); });
  connect(cmdnext, &QPushButton::clicked, this, [this] { next(); });
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdfinddate, &QPushButton::clicked, this, [this] { findDate(); });
  connect(cmdfindno, &QPushButton::clicked, this, [this] { findNumber(); });
  // Return in the number box searches as its Find button does.
  connect(txtfindno, &QLineEdit::returnPressed, this, [this] { findNumber(); });
  QWidget::setTabOrder(txtfinddate, cmdfinddate);
  QWidget::setTabOrder(cmdfinddate, txtfindno);
  QWidget::setTabOrder(txtfindno, cmdfindno);
  cmbvouchers->interchange = [this] { voucherChosen(); };

  // The source lambda takes its own copy of the book and does not reach back into this screen.
  const GodownBook book = book_;
  cmbvouchers->source = [book](Session& s) {
    auto out = std::make_unique<engine::Cursor>(
        std::vector<engine::Field>{{"shown", 'C', 100, 0}, {"code", 'C', 6, 0}});
    // The shown text joins challan number, date and party. The code field carries the memo key,
    // which voucherChosen looks for in list_.
    for (const ps::GodownStorageMemo& m : ps::godownMemoList(s, book))
      out->appendRecord({{"shown", engine::Value(m.psno + " " + c8toc(m.date) + " " + m.partyName)},
                         {"code", engine::Value(m.unq)}});
    return out;
  };
  gdwn_lists::listOf(cmbvouchers, "gdwnhdrdisp", "shown", 280);

  // The filter goes on the child widgets that exist at this moment, so this stays the last step of
  // build. A control created later would get F2 to F4 and the page keys without the browser seeing
  // them first.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// ---- opening and showing

void gdwninvshow::refreshBrowser() {
  shell_.menu.bkcode21 = ps::godownBookCode(book_);
  // The voucher list is set up again here, but list_ is not read: valfill shows the memo from the
  // list as it stands. add and edit call reload after the entry has closed to bring list_ up to
  // date.
  cmbvouchers->setSourcetype(3);
  lblbook->setText(book_ == GodownBook::Receipt ? "RECEIVED FROM GODOWN" : "ISSUED TO GODOWN");
  setWindowTitle(lblbook->text());
  valfill();
}

// Works on a copy of the memo, or on a blank one when pos_ is outside the list, so the same
// assignments also clear the boxes. unq_ follows the memo shown, and edit, del and print act on
// that key.
void gdwninvshow::valfill() {
  Session& session = shell_.session;
  const bool any = hasMemo();
  const ps::GodownStorageMemo shown = any ? list_[pos_] : ps::GodownStorageMemo{};
  unq_ = shown.unq;
  set(txtdate, shown.date.empty() ? "" : c8toc(shown.date));
  set(txtslno, any ? std::to_string(shown.slno) : "");
  set(txtparty, shown.partyName);
  set(txtaddr, shown.address);
  set(txtpsno, shown.psno);
  set(txtremark, shown.remark);
  set(txtremarkb, shown.remarkb);
  // The lines are read anew for the memo shown and kept in lines_, from which both the total below
  // and the printed total are taken.
  lines_ = any ? ps::godownLines(session, book_, unq_) : std::vector<ps::GodownStorageLine>{};
  controls::fillTextRows(lstitems, gdwn_lists::kLineHeadings, gdwn_lists::kLineWidths, gdwn_lists::lineRows(lines_));
  if (!lines_.empty()) lstitems->list1->setCurrentRowIndex(0);
  set(txttotal, gdwn_lists::threeDecimals(ps::godownLineTotals(lines_).qty, 10));
}

// ---- moves and finds

void gdwninvshow::moveTo(std::size_t index) {
  if (list_.empty()) return;
  // Clamping lets callers ask for a place past the end: with 5 memos, next from position 4 asks
  // for 5 and stays on 4. The memo is filled in again even when the position has not changed.
  pos_ = std::min(index, list_.size() - 1);
  valfill();
}
void gdwninvshow::first() { moveTo(0); }
void gdwninvshow::last() { moveTo(list_.empty() ? 0 : list_.size() - 1); }
void gdwninvshow::prev() { moveTo(browser_parts::previousPlace(pos_, list_.size())); }
void gdwninvshow::next() { moveTo(pos_ + 1); }

bool gdwninvshow::findDate() {
  const std::string wanted = dateText(txtfinddate);
  std::optional<std::size_t> at;
  // The loop stops at the first memo of the wanted date. A blank date matches nothing, so at stays
  // empty and goes to foundOrSaid with the message.
  for (std::size_t i = 0; i < list_.size() && !at; ++i)
    if (!wanted.empty() && list_[i].date == wanted) at = i;
  at = browser_parts::foundOrSaid(shell_.session, at, "Date Not Found");
  if (at) moveTo(*at);
  return at.has_value();
}

bool gdwninvshow::findNumber() {
  // The search runs over list_, the memos this browser can show; a miss leaves position and
  // display as they were.
  const auto at = browser_parts::foundOrSaid(
      shell_.session, ps::findGodownBySerial(list_, txtfindno->text().toStdString()), "Invoice Not Found");
  if (at) moveTo(*at);
  return at.has_value();
}

void gdwninvshow::voucherChosen() {
  const std::string unq(engine::trim(cmbvouchers->seleval()));
  // An empty choice needs no move, and neither does the memo already shown, whose lines would be
  // read again for nothing.
  if (unq.empty() || unq == unq_) return;
  // A voucher whose key is not in list_ falls out of the loop and changes nothing.
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (list_[i].unq == unq) {
      moveTo(i);
      return;
    }
}

// ---- add, edit, delete, print

void gdwninvshow::reload(const std::string& show) {
  list_ = ps::godownBrowseList(shell_.session, book_);
  // The place starts on the last memo and moves when the wanted key turns up, so a blank key and a
  // key that is gone both end on the last one. An empty list gives 0, which hasMemo rejects.
  pos_ = list_.empty() ? 0 : list_.size() - 1;
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (!show.empty() && list_[i].unq == show) pos_ = i;
  cmbvouchers->setSourcetype(3);
  valfill();
}

void gdwninvshow::add() {
  if (!mayDo(shell_.session, "136")) return;
  shell_.menu.bkcode21 = ps::godownBookCode(book_);
  shell_.menu.bksub = ps::godownBookCode(book_);
  // The entry ignores the key handed over when it opens for adding. The third value, with the
  // callback, makes it call refreshBrowser as it exits.
  opengdwninvshowadd(shell_, book_, GodownMemoHandOver{"......", true, true, [this] { refreshBrowser(); }});
  // The browse list of the working branch, on its last memo.
  reload("");
}

void gdwninvshow::edit() {
  if (!hasMemo()) return;
  if (!mayDo(shell_.session, "146")) return;
  // The key is copied because the entry calls refreshBrowser on closing, and the valfill in there
  // sets unq_ anew.
  const std::string unq = unq_;
  opengdwninvshowadd(shell_, book_, GodownMemoHandOver{unq, false, true, [this] { refreshBrowser(); }});
  // The edited memo; when the entry removed it (left without lines), the last.
  reload(unq);
}

void gdwninvshow::del() {
  if (!hasMemo()) return;
  Session& session = shell_.session;
  if (!mayDo(session, "1")) return;
  if (!session.ui().question("Are Sure to Delete Entry", "ORV:Report", false)) return;
  // Place and size are noted before the deletion, since the place to show next is worked out from
  // the list as it was.
  const std::size_t at = pos_, size = list_.size();
  // An outcome other than Deleted ends here with list and display unchanged.
  if (ps::deleteGodownMemo(session, book_, unq_) != ps::GodownStorageDelete::Deleted) return;
  const auto after = programs::inv::positionAfterDelete(at, size);
  // The memo that followed (or preceded) the deleted one, by its key.
  std::string show;
  // list_ has not been read again yet, so the neighbour's key can still be taken from it. With 5
  // memos, deleting at position 2 takes the key at 3; deleting the last, at position 4, finds 5 <
  // 5 false and takes the key at 3 too.
  if (after) show = list_[at + 1 < size ? at + 1 : at - 1].unq;
  reload(show);
  // reload with a blank key stands on the last memo of whatever the list now holds. With no
  // neighbour to show, the place is set past the end instead, so valfill blanks the boxes and
  // hasMemo turns false.
  if (show.empty()) pos_ = list_.size(), valfill();
}

void gdwninvshow::print() {
  if (!hasMemo()) return;
  // The context names the header and line tables of this book, so one printing routine serves
  // issues and receipts alike.
  programs::inv::DocumentContext context;
  context.invflh = ps::godownHeaderTable(book_);
  context.invfll = ps::godownLineTable(book_);
  programs::service::printMemo(shell_.session, context, unq_, ps::godownLineTotals(lines_).qty,
                               programs::service::godownMemoPrint());
}

// ---- keys and exit

void gdwninvshow::reject() { QDialog::reject(); }

// Called by Qt when the dialog itself gets a key, and by eventFilter for keys pressed in a child
// control. Esc is not among the keys the filter takes, so a focused control sees it first.
void gdwninvshow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F2: add(); return;
    case Qt::Key_F3: edit(); return;
    case Qt::Key_F4: del(); return;
    case Qt::Key_PageUp: prev(); return;
    case Qt::Key_PageDown: next(); return;
    case Qt::Key_Escape: QDialog::reject(); return;
    default: QDialog::keyPressEvent(event);
  }
}

bool gdwninvshow::eventFilter(QObject* watched, QEvent* event) {
  // The browser sees these keys before every control, the lists included.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    for (int k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_PageUp, Qt::Key_PageDown})
      if (key->key() == k) {
        keyPressEvent(key);
        // Returning true ends the event here. Otherwise the control would act on the key as well,
        // and a list could page down while the browser moves to the next memo.
        return true;
      }
  }
  return QDialog::eventFilter(watched, event);
}

void opengdwninvshow(Shell& shell, GodownBook book) {
  // The screen lives on the stack and is destroyed with its child controls when this function
  // returns, so nothing may keep a pointer to it.
  gdwninvshow screen(shell, book);
  runScreen(shell.session, screen);
}

void opengdwninvshowissues(Shell& shell) { opengdwninvshow(shell, GodownBook::Issue); }

}  // namespace orv::forms::inv

/*
 * Shows one production receipt at a time from the list held in list_ and starts the actions on it.
 * Moves and finds only pick an index and go through showReceipt, which sets pos_ and unq_;
 * fillLines then sets lineKeys_ and eunq_, and fillRaw shows the material of that line. Lines and
 * raw rows are read through the session at each display, but the receipt's number and date come
 * from list_. An action that changes receipts must therefore refill list_ before showing one, or
 * close the screen as renumber does.
 */
#include "forms/inv/invproductionshow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "engine/text.h"
#include "forms/inv/browser_parts.h"
#include "forms/inv/invproductionshowadd.h"
#include "forms/inv/productionsheet.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/inv/browser_actions.h"

namespace orv::forms::inv {

namespace pp = programs::production;
namespace bp = browser_parts;

namespace {

std::string figure(const Decimal& d, int decimals) { return d.rounded(decimals).text(); }

// Pads on the left and never cuts: 42 at width 5 becomes three spaces and 42, while 123456 at
// width 5 comes back whole.
std::string rightAligned(long n, std::size_t width) {
  std::string s = std::to_string(n);
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

}  // namespace

// The route is worked out once, from the menu's menuid1 or from pp::kMenuId when that is blank,
// and kept in ctx_ for the actions that follow.
invproductionshow::invproductionshow(Shell& shell, QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      screen_(shell.session, shell.company, "INVPRODUCTIONSHOW.SCX"),
      ctx_(programs::inv::routeProduction(shell.session, shell.menu.menuid1.empty() ? pp::kMenuId
                                                                                   : shell.menu.menuid1)) {
  setObjectName("invproductionshow");
  screen_.attach(this);
  setWindowTitle("Receipt of Goods From Production");
  setModal(true);

  lblbook = bp::label(this, "lblbook", "PRODUCTION CONTROL");
  lblhead = bp::label(this, "lblhead", "RECEIPT OF GOODS FROM PRODUCTION");
  QFont big = lblhead->font();
  big.setPointSize(big.pointSize() + 3);
  big.setBold(true);
  lblhead->setFont(big);
  lblbook->setFont(big);

  pages = new QTabWidget(this);
  pages->setObjectName("pages");
  auto* info = new QWidget(pages);
  info->setObjectName("pginfo");
  txtmemono = bp::shownBox(info, "txtmemono", 80);
  txtdate = bp::shownBox(info, "txtdate", 100);
  lstprod = new controls::clist(info, "lstprod");
  lstprod->title = "Production Information";
  auto* ig = new QGridLayout(info);
  ig->addWidget(bp::label(info, "lblmemono", "Memo No."), 0, 0);
  ig->addWidget(txtmemono, 0, 1);
  ig->addWidget(bp::label(info, "lbldate", "Date"), 0, 2);
  ig->addWidget(txtdate, 0, 3);
  ig->setColumnStretch(4, 1);
  ig->addWidget(lstprod, 1, 0, 1, 5);
  ig->setRowStretch(1, 1);
  pages->addTab(info, "Production Information");
  auto* material = new QWidget(pages);
  material->setObjectName("pgmaterial");
  lstraw = new controls::clist(material, "lstraw");
  lstraw->title = "Raw Information";
  auto* mg = new QVBoxLayout(material);
  mg->addWidget(lstraw);
  pages->addTab(material, "Material Info.");

  // The search area.
  auto* search = new QWidget(this);
  search->setObjectName("search");
  txtfinddate = new controls::txt(search, "txtfinddate", controls::txt::Kind::Date);
  txtfinddate->datecheck = false;
  txtfindno = new controls::txt(search, "txtfindno", controls::txt::Kind::Number);
  txtfindno->setIntegerDigits(5);
  // showReceipt leaves the shown memo number in this box, so it is emptied here to keep a new
  // number from being added to the old one.
  txtfindno->gotevent = [this] { txtfindno->setText(""); };
  cmdfinddate = bp::button(search, "cmdfinddate", "Find");
  cmdfindno = bp::button(search, "cmdfindno", "Find");
  cmdsheet = bp::button(search, "cmdsheet", "Prod. S&heet");
  auto* sg = new QHBoxLayout(search);
  sg->setContentsMargins(0, 0, 0, 0);
  sg->addWidget(bp::label(search, "lblsearch", "Search :"));
  sg->addWidget(bp::label(search, "lblfinddate", "Date"));
  sg->addWidget(txtfinddate);
  sg->addWidget(cmdfinddate);
  sg->addSpacing(12);
  sg->addWidget(bp::label(search, "lblfindno", "Memo No."));
  sg->addWidget(txtfindno);
  sg->addWidget(cmdfindno);
  sg->addStretch(1);
  sg->addWidget(cmdsheet);

  auto* controlsBox = new QWidget(this);
  controlsBox->setObjectName("controls");
  cmdadd = bp::button(controlsBox, "cmdadd", "&Add (F2)");
  cmdedit = bp::button(controlsBox, "cmdedit", "&Edit (F3)");
  cmddel = bp::button(controlsBox, "cmddel", "&Del (F4)");
  cmdfirst = bp::button(controlsBox, "cmdfirst", "&First");
  cmdlast = bp::button(controlsBox, "cmdlast", "&Last");
  cmdprev = bp::button(controlsBox, "cmdprev", "Pre&v.");
  cmdnext = bp::button(controlsBox, "cmdnext", "&Next");
  cmdrgen = bp::button(controlsBox, "cmdrgen", "&R.Gen");
  cmdexit = bp::button(controlsBox, "cmdexit", "E&xit");
  auto* cg = new QHBoxLayout(controlsBox);
  cg->setContentsMargins(0, 0, 0, 0);
  for (QWidget* b : {cmdadd, cmdedit, cmddel, cmdfirst, cmdlast, cmdprev, cmdnext, cmdrgen, cmdexit})
    cg->addWidget(b);

  auto* box = new QVBoxLayout(this);
  box->addWidget(lblbook, 0, Qt::AlignHCenter);
  box->addWidget(lblhead, 0, Qt::AlignHCenter);
  box->addWidget(pages, 1);
  box->addWidget(search);
  box->addWidget(controlsBox);

  connect(cmdfinddate, &QPushButton::clicked, this, [this] { findDate(); });
  connect(cmdfindno, &QPushButton::clicked, this, [this] { findNumber(); });
  connect(cmdsheet, &QPushButton::clicked, this, [this] { sheet(); });
  connect(cmdadd, &QPushButton::clicked, this, [this] { add(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { edit(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { del(); });
  connect(cmdfirst, &QPushButton::clicked, this, [this] { first(); });
  connect(cmdlast, &QPushButton::clicked, this, [this] { last(); });
  connect(cmdprev, &QPushButton::clicked, this, [this] { prev(); });
  connect(cmdnext, &QPushButton::clicked, this, [this] { next(); });
  connect(cmdrgen, &QPushButton::clicked, this, [this] { renumber(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });
  // The list row is an index into lineKeys_, which fillLines builds in the same order. A row
  // outside it, such as -1 for no selection, gives "..", the mark fillRaw takes as no line.
  lstprod->InteractiveChange = [this] {
    const int row = lstprod->list1->currentRowIndex();
    eunq_ = row >= 0 && row < static_cast<int>(lineKeys_.size()) ? lineKeys_[static_cast<std::size_t>(row)] : "..";
    fillRaw();
  };

  // Today's date lasts only when there are no receipts: rebuild, called below, shows the last
  // receipt and puts its date in this box. The value must therefore be set before that call.
  txtfinddate->setValue(engine::Value(Date::today().stored()));
  setMinimumSize(760, 560);
  resize(980, 640);
  rebuild();
  cmdadd->setFocus();
}

invproductionshow::~invproductionshow() = default;

// Starts from the last index and moves only when a receipt has the wanted key. An empty list gives
// index 0, which hasReceipt refuses because 0 is not below a size of 0.
void invproductionshow::rebuild(const std::string& unq) {
  list_ = pp::receiptList(shell_.session);
  std::size_t at = list_.empty() ? 0 : list_.size() - 1;
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (!unq.empty() && list_[i].unq == unq) at = i;
  showReceipt(at);
}

void invproductionshow::showReceipt(std::size_t position) {
  // An index of list_.size() stands for no receipt. With three receipts, position 7 is brought
  // down to 3, hasReceipt is false, and the boxes and both lists are emptied. Only the search
  // boxes keep what they held.
  pos_ = std::min(position, list_.size());
  if (!hasReceipt()) {
    unq_.clear();
    txtmemono->setText("");
    txtdate->setText("");
  } else {
    const pp::Receipt& r = list_[pos_];
    unq_ = r.unq;
    txtmemono->setText(QString::fromStdString(rightAligned(r.slno, 5)));
    txtdate->setText(QString::fromStdString(Date::fromStored(r.date).display()));
    txtfinddate->setValue(engine::Value(r.date));
    txtfindno->setText(QString::number(r.slno));
  }
  fillLines();
}

void invproductionshow::fillLines() {
  lineKeys_.clear();
  std::vector<std::vector<std::string>> rows;
  if (hasReceipt())
    for (const pp::FinishedLine& l : pp::finishedLines(shell_.session, unq_)) {
      rows.push_back({l.name, l.batch, figure(l.pqty, 2), figure(l.pqtyf, 0)});
      // Each key is pushed together with its row; skipping one of the two would make a selection
      // show another line's material.
      lineKeys_.push_back(l.eunq);
    }
  controls::fillTextRows(lstprod, {"Product", "Lot No", "Qty", "Loose"}, "300,160,90,70", rows);
  // The key is set and fillRaw called directly, so the raw list is right even if choosing the row
  // in code does not raise InteractiveChange.
  eunq_ = lineKeys_.empty() ? ".." : lineKeys_.front();
  if (!lineKeys_.empty()) lstprod->list1->setCurrentRowIndex(0);
  fillRaw();
}

void invproductionshow::fillRaw() {
  std::vector<std::vector<std::string>> rows;
  // Both tests are needed: a receipt without finished lines still counts as shown, but has no line
  // to read material for.
  if (hasReceipt() && eunq_ != "..")
    for (const pp::RawRow& r : pp::rawRows(shell_.session, unq_, eunq_))
      rows.push_back({r.name, figure(r.pqty, 2), figure(r.pqtyf, 0)});
  controls::fillTextRows(lstraw, {"Product", "Qty", "Loose"}, "300,90,70", rows);
}

void invproductionshow::first() { showReceipt(0); }
// The size is unsigned, so taking 1 from an empty list would wrap to a huge number; hence the
// separate case.
void invproductionshow::last() { showReceipt(list_.empty() ? 0 : list_.size() - 1); }
// Also works from the no-receipt position: with three receipts and pos_ at 3, this shows index 2,
// the last one, while next does nothing.
void invproductionshow::prev() {
  if (pos_ > 0) showReceipt(pos_ - 1);
}
void invproductionshow::next() {
  if (pos_ + 1 < list_.size()) showReceipt(pos_ + 1);
}

// Looks only in list_, the receipts as last read. When nothing matches, the receipt on show stays
// in place.
bool invproductionshow::findDate() {
  const std::string date = bp::dateText(txtfinddate);
  const auto at = pp::findReceiptByDate(list_, date);
  if (!at) {
    shell_.session.ui().message("Date Not Found", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return false;
  }
  showReceipt(*at);
  return true;
}

bool invproductionshow::findNumber() {
  // Typed text that is no number reads as 0.
  bool ok = false;
  const long n = txtfindno->text().trimmed().toLong(&ok);
  const auto at = pp::findReceiptByNumber(list_, ok ? n : 0);
  if (!at) {
    shell_.session.ui().message("Invoice Not Found", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return false;
  }
  showReceipt(*at);
  return true;
}

// Writes this browser's route back into the shared menu fields before the entry screen opens. The
// rebuild afterwards names no key, so the browser lands on the last receipt in list order, also
// when the entry was given up.
void invproductionshow::add() {
  shell_.menu.menuid1 = ctx_.menuid1;
  shell_.menu.bkcode21 = ctx_.bkcode21;
  shell_.menu.bksub = ctx_.bksub;
  invproductionshowadd entry(shell_, ctx_, "", true);
  masters::runModal(shell_.session, entry);
  rebuild();
}

void invproductionshow::edit() {
  if (!hasReceipt()) return;
  const std::string unq = unq_;
  shell_.menu.menuid1 = ctx_.menuid1;
  shell_.menu.bkcode21 = ctx_.bkcode21;
  shell_.menu.bksub = ctx_.bksub;
  {
    // The inner block destroys the entry screen before the list is read again. The receipt is then
    // looked up by key, not by its old index, since an edit may change its date or number, and
    // leaving the entry screen may remove it.
    invproductionshowadd entry(shell_, ctx_, unq, false);
    masters::runModal(shell_.session, entry);
  }
  list_ = pp::receiptList(shell_.session);
  std::size_t at = list_.size();  // gone: nothing shown until the user moves
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (list_[i].unq == unq) at = i;
  showReceipt(at);
}

void invproductionshow::del() {
  Session& session = shell_.session;
  if (!session.ui().question("Are Sure to Delete Entry", "ORV:Report", false)) return;
  if (!hasReceipt()) return;
  // Both figures are taken before the delete, because positionAfterDelete works from the old index
  // and the old count.
  const std::size_t at = pos_, size = list_.size();
  if (pp::deleteReceipt(session, ctx_, unq_) != pp::Outcome::Done) return;
  list_ = pp::receiptList(session);
  const auto place = programs::inv::positionAfterDelete(at, size);
  // The proposed place is held within the list just read: place 4 in a list that now has four
  // receipts becomes index 3. With no place, or an empty list, index 0 is used, and showReceipt
  // copes with the empty case.
  showReceipt(place ? std::min(*place, list_.empty() ? 0 : list_.size() - 1) : 0);
}

void invproductionshow::renumber() {
  if (!shell_.session.ui().question("Are You Sure", "Confirmation", false)) return;
  if (pp::renumber(shell_.session, ctx_) != pp::Outcome::Done) return;
  // list_ still holds the numbers from before the renumbering, so the screen closes instead of
  // showing them. A refused renumbering returns earlier and leaves the browser open.
  exitScreen();
}

void invproductionshow::sheet() {
  productionsheet screen(shell_);
  masters::runModal(shell_.session, screen);
}

void invproductionshow::exitScreen() { reject(); }

// The keys handled here stop at this screen; others go on to QDialog, which keeps its usual
// handling of Enter.
void invproductionshow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F2: add(); return;
    case Qt::Key_F3: edit(); return;
    case Qt::Key_F4: del(); return;
    case Qt::Key_PageUp: prev(); return;
    case Qt::Key_PageDown: next(); return;
    case Qt::Key_Escape: exitScreen(); return;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

void openinvproductionshow(Shell& shell) {
  invproductionshow screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

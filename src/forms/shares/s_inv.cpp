/*
 * Browses the stored share documents of one demat account and one type, showing one at a time in
 * read-only boxes above its item lines. `read` fetches the list into `docs_` and hands an index to
 * `show`, which records it in `at_` and fills the boxes. Previous, Next and the two searches pick
 * another index from the list in memory, while the item lines are fetched afresh whenever a
 * document is shown. Add, Edit and Delete change the stored data, so they end by calling `read`,
 * because the old indexes may no longer fit.
 */
#include "forms/shares/s_inv.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/rights.h"
#include "forms/masters/code_master_entry.h"
#include "forms/masters/master_list.h"
#include "forms/shares/s_invadd.h"
#include "lib/date.h"
#include "programs/masters/accounts.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::shares {

namespace ps = programs::shares;
namespace pm = programs::masters;

namespace {

// Taking the box out of the focus chain as well as making it read-only keeps the cursor on the
// buttons and the two search boxes. `parent` owns the box.
QLineEdit* shownBox(QWidget* parent, const char* name, bool number = false) {
  auto* b = new QLineEdit(parent);
  b->setObjectName(name);
  b->setReadOnly(true);
  b->setFocusPolicy(Qt::NoFocus);
  if (number) b->setAlignment(Qt::AlignRight);
  return b;
}
// A blank stored date gives a blank box and is not handed to `Date`.
QString dmy(const std::string& stored) {
  return stored.empty() ? QString() : QString::fromStdString(Date::fromStored(stored).display());
}
QString text(const Amount& a) { return QString::fromStdString(a.text()); }

}  // namespace

// An unknown or blank `type` falls through to the "T" book. Code that branches on the type
// therefore tests `book_.type`, which is one of "T", "I" or "O", and not the text the caller
// passed.
ShareBook shareBookOf(const std::string& type) {
  if (type == "I") return {"I", "Transfer Inward", "shrstkin"};
  if (type == "O") return {"O", "Transfer Outward", "shrstkout"};
  return {"T", "Shares Transaction", "shrpur"};
}

// Builds every widget first and loads data last, because `show` writes to nearly all the boxes and
// uses the blink timer without testing for null.
s_inv::s_inv(Shell& shell, const std::string& demat, const std::string& type)
    : shell_(shell), ctx_(shell.session, shell.company, "S_INV.SCX"), demat_(demat), book_(shareBookOf(type)) {
  setObjectName("s_inv");
  ctx_.attach(this);
  setModal(true);
  setWindowTitle(QString::fromStdString(book_.label));
  // `name` stays blank when no "smbook" row has this code; the screen still opens, with no name in
  // its title.
  std::string name;
  pm::withRow(
      pm::openMaster(shell.session, "smbook"), [&](const engine::Record& r) { return r.trimmed("code") == demat; },
      [&](const engine::Record& r) { name = r.trimmed("name"); });
  auto* outer = new QVBoxLayout(this);
  auto* titles = new QHBoxLayout;
  lbltitle = new QLabel(QString::fromStdString("Demat A/c : " + name + "     " + book_.label), this);
  lbldiff = new QLabel("** Bill Diff **", this);
  lbldiff->setObjectName("lbldiff");
  titles->addWidget(lbltitle, 1);
  titles->addWidget(lbldiff);
  outer->addLayout(titles);
  auto* top = new QHBoxLayout;
  // ---- header
  auto* grphead = new QGroupBox("Invoice  Header ", this);
  auto* head = new QFormLayout(grphead);
  txtslno = shownBox(grphead, "txtslno", true);
  txtdate = shownBox(grphead, "txtdate");
  txtbn = shownBox(grphead, "txtbn");
  txtbilldate = shownBox(grphead, "txtbilldate");
  txtbillamt = shownBox(grphead, "txtbillamt", true);
  txtbroker = shownBox(grphead, "txtbroker");
  txtadd1 = shownBox(grphead, "txtadd1");
  txtcity = shownBox(grphead, "txtcity");
  head->addRow("Sr No.", txtslno);
  head->addRow("Date", txtdate);
  head->addRow("Invoice No", txtbn);
  head->addRow("Inv. Date", txtbilldate);
  head->addRow("Inv. Amount", txtbillamt);
  // A "T" document names its broker here, a transfer the other party; both come from the same
  // `name` field of the document.
  head->addRow(book_.type == "T" ? "Broker" : "Party", txtbroker);
  head->addRow("Address", txtadd1);
  head->addRow("City", txtcity);
  top->addWidget(grphead);
  // ---- footer
  auto* grpfoot = new QGroupBox("Invoice Footer", this);
  auto* foot = new QFormLayout(grpfoot);
  txtamt = shownBox(grpfoot, "txtamt", true);
  txtstt = shownBox(grpfoot, "txtstt", true);
  txtadd = shownBox(grpfoot, "txtadd", true);
  txtless = shownBox(grpfoot, "txtless", true);
  txtbrokerage = shownBox(grpfoot, "txtbrokerage", true);
  txtsrvtax = shownBox(grpfoot, "txtsrvtax", true);
  txtroamt = shownBox(grpfoot, "txtroamt", true);
  txtnetamt = shownBox(grpfoot, "txtnetamt", true);
  foot->addRow("Sub Total", txtamt);
  foot->addRow("STT", txtstt);
  foot->addRow("Add", txtadd);
  foot->addRow("Less", txtless);
  foot->addRow("Brokerage", txtbrokerage);
  foot->addRow("Service Tax", txtsrvtax);
  foot->addRow("Round Off", txtroamt);
  foot->addRow("Net Amount", txtnetamt);
  top->addWidget(grpfoot);
  // ---- search
  grpsearch = new QGroupBox("Search", this);
  auto* srch = new QFormLayout(grpsearch);
  txtrema = shownBox(grpsearch, "txtrema");
  txtremb = shownBox(grpsearch, "txtremb");
  txtsrchbn = new QLineEdit(grpsearch);
  txtsrchbn->setObjectName("txtsrchbn");
  txtsrchbn->setMaxLength(10);
  txtsrchdate = new controls::txt(grpsearch, "txtsrchdate", controls::txt::Kind::Date);
  srch->addRow("Remark", txtrema);
  srch->addRow("", txtremb);
  srch->addRow("Search By  Inv.No.", txtsrchbn);
  srch->addRow("Search By Inv.Date", txtsrchdate);
  // The group stays disabled until `search` opens it, and its enabled state is also what tells
  // Escape that a search is under way. The two remark boxes sit in the same group, but `show`
  // fills them regardless.
  grpsearch->setEnabled(false);
  top->addWidget(grpsearch);
  outer->addLayout(top);
  // ---- lines
  auto* grplines = new QGroupBox("Item Details", this);
  auto* lines = new QVBoxLayout(grplines);
  lines->addWidget(new QLabel("Items Description", grplines));
  lstitems = new QTreeWidget(grplines);
  lstitems->setObjectName("lstitems");
  lstitems->setRootIsDecorated(false);
  lstitems->setHeaderLabels({"Name", "Listed In", "Qty", "Rate", "Brokerage", "Amount"});
  lstitems->setMinimumHeight(120);
  lines->addWidget(lstitems, 1);
  auto* sums = new QHBoxLayout;
  txtqtytot = shownBox(grplines, "txtqtytot", true);
  txtamttot = shownBox(grplines, "txtamttot", true);
  sums->addStretch(1);
  sums->addWidget(txtqtytot);
  sums->addWidget(txtamttot);
  lines->addLayout(sums);
  outer->addWidget(grplines, 1);
  // ---- controls
  auto* grpctl = new QGroupBox("Controls", this);
  auto* ctl = new QHBoxLayout(grpctl);
  cmdadd = new controls::btn(grpctl, "cmdadd", "Add (F2)");
  cmdedit = new controls::btn(grpctl, "cmdedit", "Edit (F3)");
  cmddel = new controls::btn(grpctl, "cmddel", "Del (F4)");
  cmdprev = new controls::btn(grpctl, "cmdprev", "Previous (PgUp)");
  cmdnext = new controls::btn(grpctl, "cmdnext", "Next (PgDwn)");
  cmdsearch = new controls::btn(grpctl, "cmdsearch", "Search");
  cmdexit = new controls::btn(grpctl, "cmdexit", "Exit");
  for (controls::btn* b : {cmdadd, cmdedit, cmddel, cmdprev, cmdnext, cmdsearch, cmdexit}) ctl->addWidget(b);
  outer->addWidget(grpctl);

  connect(cmdadd, &QPushButton::clicked, this, [this] { add(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { edit(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { del(); });
  connect(cmdprev, &QPushButton::clicked, this, [this] { previous(); });
  connect(cmdnext, &QPushButton::clicked, this, [this] { next(); });
  connect(cmdsearch, &QPushButton::clicked, this, [this] { search(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  connect(txtsrchbn, &QLineEdit::returnPressed, this, [this] { searchByNumber(); });
  connect(txtsrchdate, &QLineEdit::returnPressed, this, [this] { searchByDate(); });
  // Created stopped: `show` starts it for a document whose bill differs and stops it for the
  // others. It has to exist before the first `read` below.
  blink = new QTimer(this);
  blink->setInterval(450);
  connect(blink, &QTimer::timeout, this, [this] { blinkOnce(); });
  // The blank key opens the screen on the last document of the list.
  read("");
  cmdadd->setFocus();
}

// Rights are looked up under the menu id of the current book, so a user may be allowed to add
// purchases under "shrpur" and still be refused transfers under "shrstkin".
bool s_inv::allowed(const char* level) {
  return data::getrights(shell_.session, shell_.company.usercd, book_.menu, level);
}

// Reloads the list and picks what to show: the document whose `unq` is `keep`, or the last one
// when `keep` is blank or no longer there. With five documents, a `keep` found at index 2 shows
// index 2, and a blank one shows index 4. An empty list passes nullopt to `show`.
void s_inv::read(const std::string& keep) {
  docs_ = ps::shareDocuments(shell_.session, demat_, book_.type);
  std::optional<std::size_t> at;
  // A blank `keep` skips the search altogether, so it can't match a document by accident.
  for (std::size_t i = 0; i < docs_.size() && !keep.empty(); ++i)
    if (docs_[i].unq == keep) at = i;
  if (!at && !docs_.empty()) at = docs_.size() - 1;
  show(at);
}

// `at` must be nullopt or an index inside the current `docs_`; it is used without a range check.
// `at_` changes here and nowhere else, which keeps the index and the boxes in step.
void s_inv::show(std::optional<std::size_t> at) {
  at_ = at;
  // With nothing to show, the boxes are filled from this default document, so one run of code
  // serves both cases. `d` is a reference to it or to the list entry, and no copy is made.
  const ps::ShareDocument none;
  const ps::ShareDocument& d = at ? docs_[*at] : none;
  // Tested on its own because a number would otherwise show as a digit where the box should be
  // empty.
  txtslno->setText(at ? QString::number(d.slno) : QString());
  txtdate->setText(dmy(d.date));
  txtbn->setText(QString::fromStdString(d.bn));
  txtbilldate->setText(dmy(d.billdate));
  txtbillamt->setText(text(d.billamt));
  txtbroker->setText(QString::fromStdString(d.name));
  txtadd1->setText(QString::fromStdString(d.add1));
  txtcity->setText(QString::fromStdString(d.city));
  txtamt->setText(text(d.amt));
  txtstt->setText(text(d.stt));
  txtadd->setText(text(d.add));
  txtless->setText(text(d.less));
  txtbrokerage->setText(QString::fromStdString(d.brokerage.rounded(3).text()));
  txtsrvtax->setText(text(d.srvtaxamt));
  txtroamt->setText(text(d.roamt));
  txtnetamt->setText(text(d.netamt));
  txtrema->setText(QString::fromStdString(d.rema));
  txtremb->setText(QString::fromStdString(d.remb));
  lstitems->clear();
  // The two totals under the list are added up from the lines themselves and not taken from the
  // document's footer. Lines of 100 and 50 shares for 2500.00 and 1000.00 give 150 and 3500.00.
  std::int64_t qty = 0;
  Amount amt;
  if (at)
    for (const ps::ShareLine& l : ps::shareLines(shell_.session, d.unq)) {
      qty += l.qty;
      amt += l.amt;
      auto* item = new QTreeWidgetItem(lstitems, {QString::fromStdString(l.name), QString::fromStdString(l.listedin),
                                                  QString::number(l.qty), QString::fromStdString(l.rate.rounded(2).text()),
                                                  QString::fromStdString(l.brokerage.rounded(3).text()), text(l.amt)});
      // Columns 2 to 5 hold the numbers, from Qty to Amount; the name and listing columns keep
      // their left alignment.
      for (int c = 2; c < 6; ++c) item->setTextAlignment(c, Qt::AlignRight);
    }
  if (lstitems->topLevelItemCount() > 0) lstitems->setCurrentItem(lstitems->topLevelItem(0));
  txtqtytot->setText(QString::number(qty));
  txtamttot->setText(text(amt));
  // `at` is tested first, so the blank default document is not asked whether its bill differs.
  const bool differs = at && d.billDiffers();
  lbldiff->setVisible(differs);
  // Starting a running timer again would restart its interval, so it is left alone when the user
  // pages from one differing bill to another.
  if (differs && !blink->isActive()) blink->start();
  if (!differs) blink->stop();
}

// A blank `unq` asks for a new document. Transfers share one entry screen for both directions, so
// the type is passed on to it, while the bill screen works on "T" alone.
void s_inv::openEntry(const std::string& unq) {
  if (book_.type == "T") openShareBill(shell_, demat_, unq);
  else openShareTransfer(shell_, demat_, book_.type, unq);
}

// The blank key makes `read` end on the last document of the list, whether or not the entry screen
// saved anything.
void s_inv::add() {
  if (!allowed("136")) return;
  openEntry("");
  read("");
}

void s_inv::edit() {
  if (!allowed("146") || !at_) return;
  // Copied out of the list on purpose: `read` replaces `docs_` while still comparing against its
  // `keep` argument, so a reference into the old list would dangle.
  const std::string unq = docs_[*at_].unq;
  openEntry(unq);
  read(unq);
}

// An answer other than Yes leaves the document as it is. After a Yes the list is read again and
// its last document shown, not the neighbour of the deleted one.
void s_inv::del() {
  if (!allowed("1") || !at_) return;
  if (shell_.session.ui().message("Want to Delete this Invoice ! ", "ORV :: Message", MsgIcon::Question,
                                  MsgButtons::YesNo, 2) != MsgAnswer::Yes)
    return;
  (void)ps::deleteShareDocument(shell_.session, docs_[*at_].unq);
  read("");
}

// Does nothing on an empty list. The test for index 0 also protects the subtraction, which would
// wrap round on an unsigned index.
void s_inv::previous() {
  if (!at_) return;
  if (*at_ == 0) {
    shell_.session.ui().message("You are at First Record !!", "ORV :: Message", MsgIcon::Information);
    return;
  }
  show(*at_ - 1);
}

void s_inv::next() {
  if (!at_) return;
  // With three documents, index 1 gives 2 >= 3, which is false, and moves on; index 2 gives 3 >= 3
  // and brings up the message.
  if (*at_ + 1 >= docs_.size()) {
    shell_.session.ui().message("You are at Last Record !!", "ORV :: Message", MsgIcon::Information);
    return;
  }
  show(*at_ + 1);
}

void s_inv::search() {
  // Enabled before the focus call, since a disabled box can't take the focus.
  grpsearch->setEnabled(true);
  txtsrchbn->setFocus();
}

// Reached after a hit, after a miss and on Escape. The typed number and date are left in their
// boxes, so the next search starts from them.
void s_inv::endSearch() {
  grpsearch->setEnabled(false);
  cmdsearch->setFocus();
}

// Looks through `docs_`, so a bill of another demat account or type is not found. The typed number
// is trimmed and upper-cased, as the bill screen does when saving: " ab12 " looks for "AB12". A
// miss gives a message and leaves the shown document in place.
void s_inv::searchByNumber() {
  const std::string bn = txtsrchbn->text().trimmed().toUpper().toStdString();
  if (const auto hit = ps::findByBillNo(docs_, bn)) show(hit);
  else shell_.session.ui().message("Invoice Not Found for given Bill No.", "ORV :: Message", MsgIcon::Information);
  endSearch();
}

// The same course as `searchByNumber`, with the date compared in the text form that the date box
// gives.
void s_inv::searchByDate() {
  if (const auto hit = ps::findByBillDate(docs_, txtsrchdate->value().asText())) show(hit);
  else shell_.session.ui().message("Invoice Not Found for given Bill Date", "ORV :: Message", MsgIcon::Information);
  endSearch();
}

// `red_` starts false, so the first tick turns the label red; a full red and black cycle takes two
// ticks, 900 ms.
void s_inv::blinkOnce() {
  red_ = !red_;
  lbldiff->setStyleSheet(red_ ? "color: red;" : "color: black;");
}

// Handles the keys that the focused child has not used itself. The function keys call the same
// methods as the buttons, so the rights checks apply to them too.
void s_inv::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F2: return add();
    case Qt::Key_F3: return edit();
    case Qt::Key_F4: return del();
    case Qt::Key_PageUp: return previous();
    case Qt::Key_PageDown: return next();
    case Qt::Key_F7:
      // F7 clears the invoice number while the cursor is in its box; elsewhere the key is
      // swallowed without effect.
      if (txtsrchbn->hasFocus()) txtsrchbn->clear();
      return;
    case Qt::Key_Escape:
      // The first Escape closes an open search. Without one, the key goes on to `QDialog`, which
      // closes the screen.
      if (grpsearch->isEnabled()) return endSearch();
      break;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace orv::forms::shares

/*
 * Builds three modal report screens and leaves the reading and the workbook writing to the
 * accounts programs. The constructors lay out the controls and wire the buttons to the action
 * methods. Dates pass a check before a program gets them in stored form, and the page number is
 * checked before a print that uses one. The day book keeps View's result in book_, which F5 in a
 * list and Print both work from, so View has to come first. The journal and bill receipts screens
 * read their boxes afresh on each press. The open functions at the end run a screen that lives on
 * the stack.
 */
#include "forms/accr/registers.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/accounts/day_book_print.h"
#include "programs/accounts/registers_print.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;
using engine::Value;

// Compares the number with its floor to find a fraction: 12 passes, while 12.5 has the floor 12
// and is refused. Callers just stop on nullopt, because the user has been told by then.
std::optional<long> lastPageNumber(Session& session, const controls::txt& box) {
  const double n = box.value().asNumber();
  if (n < 0 || std::floor(n) != n) {
    session.ui().message("Last Page No. must be a whole number from 0", "ORV:Error", MsgIcon::Stop);
    return std::nullopt;
  }
  return static_cast<long>(n);
}

namespace {

// A disabled box, so its figure comes from code alone; the day book's view() fills these.
controls::txt* amountBox(QWidget* parent, const char* name) {
  auto* box = new controls::txt(parent, name, controls::txt::Kind::Number);
  box->setInputMask("9999999999.99");
  box->setEnabled(false);
  box->setMaximumWidth(130);
  return box;
}

// Starts at 0, a value lastPageNumber accepts, so a user who numbers from the first page can leave
// the box alone.
controls::txt* pageBox(QWidget* parent, const char* name) {
  auto* box = new controls::txt(parent, name, controls::txt::Kind::Number);
  box->setDecimals(0);
  box->setValue(Value(0.0));
  box->setMaximumWidth(60);
  return box;
}

// A date of a box that must hold a real day; the message when it does not.
bool realDate(Session& session, const Date& d) {
  if (!d.empty()) return true;
  session.ui().message("Enter a valid date", "ORV:Error", MsgIcon::Stop);
  return false;
}

// Eight digits, year first: 5 March 2024 gives "20240305". This is the form Date::fromStored and
// Value::date are given on these screens.
std::string today() { return QDate::currentDate().toString("yyyyMMdd").toStdString(); }

}  // namespace

// ---- day book

jcbbuk::jcbbuk(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "JCBBUK.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("jcbbuk");
  ctx_.attach(this);
  setWindowTitle("Day Book");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  auto* box = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  DATE1 = new controls::date(this, "DATE1");
  DATE1->setFixedSize(DATE1->size());  // the control places its boxes itself
  const Date now = Date::fromStored(today());
  // Both ends start at today, so View without typing gives a one-day book.
  DATE1->setFrom(now);
  DATE1->setTo(now);
  top->addWidget(DATE1);
  cmdview = new controls::btn(this, "cmdview", "&View");
  Btn1 = new controls::btn(this, "Btn1", "&Print");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  top->addWidget(cmdview);
  top->addWidget(Btn1);
  top->addWidget(cmdexit);
  epage = new QCheckBox("New Page on Each Date", this);
  epage->setObjectName("epage");
  top->addWidget(epage);
  top->addWidget(new controls::lbl(this, "lbllastpg", "Last Pageno"));
  lastpg = pageBox(this, "lastpg");
  top->addWidget(lastpg);
  top->addStretch();
  box->addLayout(top);

  hd = new controls::txt(this, "hd");
  hd->setEnabled(false);
  box->addWidget(hd);

  auto* lists = new QGridLayout;
  auto makeList = [this](const char* name) {
    auto* list = new controls::mygrid(this, name);
    // my_init() takes no arguments, so the column count, headings and widths have to be on the
    // list before it runs.
    list->cols = 4;
    list->colsheading = "Date,BK,Particular,Amount";
    list->colswidth = "75,55,210,110";
    list->my_init();
    // The list is laid out after it is made: the Particular column takes
    // what its width leaves, so that the Amount column is whole at any
    // window size (not widened by a width worked out before the layout).
    list->setColumnWidth(3, 110);
    list->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    list->verticalHeader()->hide();
    // The cells are a picture of book_; text typed into them would not reach it or the printout.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setMinimumHeight(300);
    return list;
  };
  lschlst = makeList("lschlst");
  rschlst = makeList("rschlst");
  rschlst->setHorizontalHeaderLabels({"Date", "Bk", "Particular", "Amount"});
  auto* ltitle = new controls::lbl(this, "lbllschlst", "CREDIT (JAMA)");
  auto* rtitle = new controls::lbl(this, "lblrschlst", "DEBIT (NAME)");
  lists->addWidget(ltitle, 0, 0);
  lists->addWidget(rtitle, 0, 1);
  lists->addWidget(lschlst, 1, 0);
  lists->addWidget(rschlst, 1, 1);
  box->addLayout(lists);

  auto* figures = new QGridLayout;
  // Makes one row with the same caption and box on both sides. The pointers go out by reference
  // because view() later hides one side with its label. For "opbal" the names become lblopball,
  // lblopbalr, opbal1 and opbal2.
  auto pairRow = [&](int row, const char* caption, const char* name, controls::txt*& left, controls::txt*& right,
                     QLabel*& leftLabel, QLabel*& rightLabel) {
    leftLabel = new controls::lbl(this, QString("lbl%1l").arg(name), caption);
    rightLabel = new controls::lbl(this, QString("lbl%1r").arg(name), caption);
    left = amountBox(this, (std::string(name) + "1").c_str());
    right = amountBox(this, (std::string(name) + "2").c_str());
    figures->addWidget(leftLabel, row, 0);
    figures->addWidget(left, row, 1);
    figures->addWidget(rightLabel, row, 2);
    figures->addWidget(right, row, 3);
  };
  pairRow(0, "OPENING BALANCE", "opbal", opbalLeft, opbalRight, opbalLeftLabel, opbalRightLabel);
  pairRow(1, "CLOSING BALANCE", "diff", diffLeft, diffRight, diffLeftLabel, diffRightLabel);
  ltot = amountBox(this, "ltot");
  rtot = amountBox(this, "rtot");
  figures->addWidget(new controls::lbl(this, "lblltot", "Total"), 2, 0);
  figures->addWidget(ltot, 2, 1);
  figures->addWidget(new controls::lbl(this, "lblrtot", "Total"), 2, 2);
  figures->addWidget(rtot, 2, 3);
  box->addLayout(figures);

  // Without the filters F5 would go to the focused list and never reach eventFilter().
  lschlst->installEventFilter(this);
  rschlst->installEventFilter(this);
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(Btn1, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  resize(1000, 640);
  DATE1->Date1->setFocus();
}

// The row count is set first, since an item can only be put in a row that exists. It also drops
// surplus rows: after a book of 3 rows, one of 2 loses the third, and an empty one clears the
// list. The table owns the new items and deletes those they replace.
void jcbbuk::fill(controls::mygrid* list, const std::vector<pa::DayBookRow>& rows) {
  list->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const pa::DayBookRow& r = rows[i];
    // The order must match the headings given in the constructor, with the amount last, because
    // column 3 is the one aligned right below.
    const QString cells[] = {QString::fromStdString(c8toc8(r.date)), QString::fromStdString(pa::voucherNumberText(r.vn)),
                             QString::fromUtf8(r.name.data(), static_cast<qsizetype>(r.name.size())),
                             QString::fromStdString(r.amt.text())};
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c == 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      list->setItem(static_cast<int>(i), c, item);
    }
  }
}

// Does nothing before the first View. The current row is noted before the refill and selected
// again afterwards if it still exists; -1 means that no row was current.
void jcbbuk::reread(controls::mygrid* list) {
  if (!book_) return;
  const int row = list->currentRow();
  fill(list, list == lschlst ? book_->credit : book_->debit);
  if (row >= 0 && row < list->rowCount()) list->setCurrentCell(row, 0);
}

// The type test comes first, as the cast to QKeyEvent is valid only for key events. Returning true
// ends the F5 here, so the list does not handle it as well.
bool jcbbuk::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5 &&
      (watched == lschlst || watched == rschlst)) {
    reread(static_cast<controls::mygrid*>(watched));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// A refused date returns before anything changes, so the earlier book, heading and figures stay.
// After that the result replaces book_ as a whole, and the boxes and lists are filled from it.
bool jcbbuk::view() {
  const Date from = DATE1->from(), to = DATE1->to();
  if (!realDate(shell_.session, from) || !realDate(shell_.session, to)) return false;
  hd->setValue(Value("DAY BOOK FROM " + from.display() + " TO " + to.display()));
  book_ = pa::dayBook(shell_.session, from.stored(), to.stored());
  const pa::DayBook& b = *book_;
  // A positive opening stands on the left, anything else on the right without its sign. An opening
  // of 500 shows 500 left; -200 shows 200 right; 0 shows 0 right.
  const bool inHand = b.opening.positive();
  opbalLeft->setValue(Value(inHand ? b.opening.toNumber() : 0.0));
  opbalRight->setValue(Value(inHand ? 0.0 : b.opening.magnitude().toNumber()));
  opbalLeft->setVisible(inHand);
  opbalLeftLabel->setVisible(inHand);
  opbalRight->setVisible(!inHand);
  opbalRightLabel->setVisible(!inHand);
  // The closing balance takes the opposite sides: -150 shows 150 on the left, 300 shows 300 on the
  // right, and 0 also goes right. Swapping the test would put it on the wrong side of the total.
  const bool overdrawn = b.closing.negative();
  diffLeft->setValue(Value(overdrawn ? b.closing.magnitude().toNumber() : 0.0));
  diffRight->setValue(Value(overdrawn ? 0.0 : b.closing.toNumber()));
  diffLeft->setVisible(overdrawn);
  diffLeftLabel->setVisible(overdrawn);
  diffRight->setVisible(!overdrawn);
  diffRightLabel->setVisible(!overdrawn);
  ltot->setValue(Value(b.total.toNumber()));
  rtot->setValue(Value(b.total.toNumber()));
  fill(lschlst, b.credit);
  fill(rschlst, b.debit);
  return true;
}

// Prints the period of the last View, even if the dates in DATE1 were changed since. The page
// number is checked before the writer is touched.
void jcbbuk::print() {
  if (!book_) {
    shell_.session.ui().message("Click on View to Generate Preview", "ORV:Error", MsgIcon::Stop);
    return;
  }
  const std::optional<long> last = lastPageNumber(shell_.session, *lastpg);
  if (!last) return;
  pa::printDayBook(shell_.session, xmlobj_, *book_, {epage->isChecked(), *last});
  xmlobj_.xmlshow();
}

// ---- journal register

jrprpt::jrprpt(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "JRPRPT.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("jrprpt");
  ctx_.attach(this);
  setWindowTitle("Journal Reports");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  auto* outer = new QVBoxLayout(this);
  auto* pages = new QTabWidget(this);
  pages->setObjectName("pageframe1");
  auto* page = new QWidget(pages);
  page->setObjectName("page1");
  pages->addTab(page, "&Print");
  outer->addWidget(pages);
  auto* box = new QVBoxLayout(page);
  auto* title = new controls::lbl(page, "lbltitle", "Journal Book");
  title->setAlignment(Qt::AlignCenter);
  box->addWidget(title);

  auto* dates = new QHBoxLayout;
  dtfrm = new controls::txt(page, "dtfrm", controls::txt::Kind::Date);
  dtto = new controls::txt(page, "dtto", controls::txt::Kind::Date);
  // An untouched screen covers the company's whole span from dtbegfyr to dtendfyr.
  dtfrm->setValue(Value::date(shell.company.dtbegfyr));
  dtto->setValue(Value::date(shell.company.dtendfyr));
  dtfrm->setMaximumWidth(110);
  dtto->setMaximumWidth(110);
  dates->addWidget(new controls::lbl(page, "lblfrom", "From"));
  dates->addWidget(dtfrm);
  dates->addWidget(new controls::lbl(page, "lblto", "To"));
  dates->addWidget(dtto);
  dates->addStretch();
  box->addLayout(dates);

  auto* group = new QGroupBox("Party Address", page);
  group->setObjectName("padd");
  auto* options = new QHBoxLayout(group);
  // The button ids are 1 and 2, and print() asks for the address when id 2 is checked. Option 1 is
  // checked below so that a choice exists from the start.
  padd = new QButtonGroup(this);
  const char* captions[] = {"Only A/c Name", "A/c Name With Address"};
  for (int i = 0; i < 2; ++i) {
    auto* option = new QRadioButton(captions[i], group);
    option->setObjectName(QString("option%1").arg(i + 1));
    padd->addButton(option, i + 1);
    options->addWidget(option);
  }
  padd->button(1)->setChecked(true);
  box->addWidget(group);

  auto* pageRow = new QHBoxLayout;
  pageRow->addWidget(new controls::lbl(page, "lblalastpg", "Last Page No."));
  alastpg = pageBox(page, "alastpg");
  pageRow->addWidget(alastpg);
  lstadrow = new controls::txt(page, "lstadrow", controls::txt::Kind::Number);
  lstadrow->setDecimals(0);
  lstadrow->setEnabled(false);
  lstadrow->setMaximumWidth(80);
  pageRow->addWidget(lstadrow);
  pageRow->addStretch();
  box->addLayout(pageRow);

  auto* buttons = new QHBoxLayout;
  cmdprint = new controls::btn(page, "cmdprint", "&Print");
  cmdexit = new controls::btn(page, "cmdexit", "E&xit");
  buttons->addWidget(cmdprint);
  buttons->addWidget(cmdexit);
  buttons->addStretch();
  box->addLayout(buttons);
  box->addWidget(new controls::lbl(page, "lblhint", "Use TAB KEYS to move between options"));
  box->addStretch();

  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  resize(560, 360);
  dtfrm->setFocus();
}

// Stops at the first failed step, so a bad date or page number writes nothing. When the register
// program returns false, lstadrow keeps its earlier number and no workbook is shown.
bool jrprpt::print() {
  const Date from = Date::fromStored(dtfrm->value().asText());
  const Date to = Date::fromStored(dtto->value().asText());
  if (!realDate(shell_.session, from) || !realDate(shell_.session, to)) return false;
  const std::optional<long> last = lastPageNumber(shell_.session, *alastpg);
  if (!last) return false;
  if (!pa::printJournalRegister(shell_.session, xmlobj_, {from.stored(), to.stored(), padd->checkedId() == 2, *last}))
    return false;
  lstadrow->setValue(Value(static_cast<double>(xmlobj_.state().lastaddrow)));
  xmlobj_.xmlshow();
  return true;
}

// ---- bill receipts register

billrecdtl::billrecdtl(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "BILLRECDTL.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("billrecdtl");
  ctx_.attach(this);
  setWindowTitle("Bills Paymnet Received Register");
  setModal(true);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* box = new QVBoxLayout(this);
  auto* range = new QGroupBox("Date Range", this);
  range->setObjectName("grprange");
  auto* dates = new QHBoxLayout(range);
  from = new controls::txt(range, "from", controls::txt::Kind::Date);
  to = new controls::txt(range, "to", controls::txt::Kind::Date);
  from->setValue(Value::date(shell.company.dtbegfyr));
  // Ends at today, unlike the journal register, which ends at dtendfyr.
  to->setValue(Value::date(today()));
  from->setMaximumWidth(110);
  to->setMaximumWidth(110);
  dates->addWidget(new controls::lbl(range, "lblfrom", "From"));
  dates->addWidget(from);
  dates->addWidget(new controls::lbl(range, "lblto", "To"));
  dates->addWidget(to);
  dates->addStretch();
  box->addWidget(range);
  auto* buttons = new QHBoxLayout;
  cmdview = new controls::btn(this, "cmdview", "&View");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addWidget(cmdview);
  buttons->addWidget(cmdexit);
  buttons->addStretch();
  box->addLayout(buttons);
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  resize(420, 160);
  from->setFocus();
}

// False covers both a refused date and a false result from the receipts program; the workbook is
// shown only after both have passed.
bool billrecdtl::view() {
  const Date f = Date::fromStored(from->value().asText());
  const Date t = Date::fromStored(to->value().asText());
  if (!realDate(shell_.session, f) || !realDate(shell_.session, t)) return false;
  if (!pa::printBillReceipts(shell_.session, xmlobj_, f.stored(), t.stored())) return false;
  xmlobj_.xmlshow();
  return true;
}

// The screen, its writer and its day book are destroyed when runModal returns, so the next opening
// starts without a book and needs a new View.
void openjcbbuk(Shell& shell) {
  jcbbuk screen(shell);
  masters::runModal(shell.session, screen);
}
// Reached from the menu id "jrnrpt", which differs from the class name.
void openjrprpt(Shell& shell) {
  jrprpt screen(shell);
  masters::runModal(shell.session, screen);
}
// Reached from the menu id "payrec".
void openbillrecdtl(Shell& shell) {
  billrecdtl screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::accr

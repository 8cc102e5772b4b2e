/*
 * Builds the option screens of the sales or purchase register and of the GST sales register,
 * together with the heading, book list and period check they are made from. Print first has
 * `periodOk` look at both dates, then hands the values of the controls to the run in
 * `programs::registers`, which works on the screen's own `xmlobj_`, and `xmlshow` follows. The
 * book list carries a name and a code for each row: `seleval` yields the code, and `bookListName`
 * finds the name again in the same cursor. The kind of register is settled in the constructor,
 * before the captions and the book letter that depend on it.
 */
#include "forms/invr/register.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/lbl.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "forms/invr/cmana.h"
#include "forms/invr/report_buttons.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::invr {

namespace pr = programs::registers;
using engine::Field;
using engine::Value;

namespace {

// Copies the matching rows of `bk` into a cursor of its own, so the list does not depend on where
// the workspace's table stands later. Without an open `bk` table the result is an empty cursor,
// not null.
std::unique_ptr<engine::Cursor> booksOf(Session& session, char letter, const char* alias) {
  std::vector<std::pair<std::string, std::string>> rows;
  if (engine::Table* t = session.workspace().byAlias("bk")) {
    // Taken before the order and the row are changed, since `bk` belongs to the whole session and
    // not to this list.
    engine::TablePlace keep(*t);
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) {
      const std::string code = t->trimmed("code");
      // The test for an empty code must come first, because `front()` on an empty string is
      // undefined. With the letter S a code "S01" is taken and "P01" is passed over.
      if (!code.empty() && code.front() == letter) rows.emplace_back(t->trimmed("name"), code);
    }
  }
  // Pairs compare by name and then by code, so two books of the same name stand in code order. The
  // comparison is by bytes: "Zed" comes before "abc".
  std::stable_sort(rows.begin(), rows.end());
  auto out = std::make_unique<engine::Cursor>(std::vector<Field>{{"name", 'C', 40, 0}, {"code", 'C', 3, 0}}, alias);
  for (const auto& [name, code] : rows) out->appendRecord({{"name", Value(name)}, {"code", Value(code)}});
  out->goTop();
  return out;
}

}  // namespace

// The checks of a period's dates: a box without a real date is refused.
bool periodOk(Session& session, controls::date* date) {
  // From is tested first, so with both boxes empty the user gets one message, about From, and
  // meets the one about To on the next try.
  if (date->from().empty()) {
    session.ui().message("Invalid From Date", "ORV:Error", MsgIcon::Stop);
    date->Date1->setFocus();
    return false;
  }
  if (date->to().empty()) {
    session.ui().message("Invalid To Date", "ORV:Error", MsgIcon::Stop);
    date->date2->setFocus();
    return false;
  }
  return true;
}

// The size is relative to the label's own font: 10 points become 16.
QLabel* heading(QWidget* parent, const char* name, const QString& text) {
  auto* l = new controls::lbl(parent, name, text);
  QFont big = l->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  l->setFont(big);
  return l;
}

// The caller's `letter` decides which books the list offers; its cursor's alias is the control's
// name with a "c" before it, so `cmbbook` gives "ccmbbook".
controls::dropdownlst* bookList(QWidget* parent, const char* name, char letter) {
  auto* l = new controls::dropdownlst(parent, name);
  const std::string alias = std::string("c") + name;
  // The letter and the alias are captured by value because the list keeps this function after
  // `bookList` has returned.
  l->source = [letter, alias](Session& s) { return booksOf(s, letter, alias.c_str()); };
  l->ialias = alias;
  l->cols = 1;
  l->colwidth = "350";
  l->setMinimumWidth(360);
  l->setSourcetype(3);
  // The last book chosen on this control, else the first.
  l->prepareNewEntry();
  return l;
}

// Walks the list's cursor for the chosen code and returns the name of the first row that has it; a
// code found in no row gives "".
std::string bookListName(controls::dropdownlst* list) {
  const std::string code = list->seleval();
  engine::Table* c = list->cursor();
  // Must stand before `TablePlace`, which is given the dereferenced cursor.
  if (c == nullptr || code.empty()) return {};
  engine::TablePlace keep(*c);
  // Both sides are trimmed, so padding around a code cannot spoil the match.
  for (c->goTop(); !c->eof(); c->skip())
    if (c->trimmed("code") == engine::trim(code)) return c->trimmed("name");
  return {};
}

// ---- the register

register_::register_(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "REGISTER.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("register");
  ctx_.attach(this);
  // The kind is the menu's runType as the screen opens.
  runtype_ = analysisHandOver(shell.session).runType == "SALE" ? "SALE" : "PURCHASE";
  // `sales()` reads `runtype_`, so the kind has to be set before this line; the title, the heading
  // and the letter of the book list all follow from it.
  setWindowTitle(sales() ? "Sales Register" : "Purchase Register");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMaximized);
  auto* box = new QVBoxLayout(this);
  box->addStretch(1);
  lblheading = heading(this, "lblheading", sales() ? "SALES REGISTER" : "PURCHASE REGISTER");
  box->addWidget(lblheading, 0, Qt::AlignHCenter);
  auto* g = new QGridLayout;
  date = new controls::date(this, "date");
  date->setFixedSize(date->size());
  date->setFrom(Date::fromStored(shell.company.dtbegfyr));
  date->setTo(Date::today());
  g->addWidget(date, 0, 1);
  chkbookwise = new QCheckBox("Book Wise", this);
  chkbookwise->setObjectName("chkbookwise");
  g->addWidget(chkbookwise, 1, 1);
  g->addWidget(new controls::lbl(this, "lblbook", "SELECT BOOK"), 2, 0);
  cmbbook = bookList(this, "cmbbook", sales() ? 'S' : 'P');
  // Matches the unticked Book Wise box. `toggled` fires only on a change, so the starting state
  // has to be set by hand.
  cmbbook->setEnabled(false);
  g->addWidget(cmbbook, 2, 1);
  chkdetails = new QCheckBox("Product Details", this);
  chkdetails->setObjectName("chkdetails");
  chkdetails->setChecked(true);
  chkdaytotal = new QCheckBox("Day Total", this);
  chkdaytotal->setObjectName("chkdaytotal");
  chkdaytotal->setChecked(true);
  chkrepeat = new QCheckBox("Repeat Primary Bill Info.", this);
  chkrepeat->setObjectName("chkrepeat");
  g->addWidget(chkdetails, 3, 1);
  g->addWidget(chkdaytotal, 4, 1);
  g->addWidget(chkrepeat, 5, 1);
  g->addWidget(new controls::lbl(this, "lblregno", "Reg.No."), 6, 0);
  txtregno = new controls::txt(this, "txtregno");
  txtregno->setMaxLength(15);
  txtregno->setFixedWidth(160);
  g->addWidget(txtregno, 6, 1, Qt::AlignLeft);
  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  centre->addLayout(g);
  centre->addStretch(1);
  box->addLayout(centre);
  cmdprint = new controls::btn(this, "cmdprint", "&Print");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  cmdprint->setAutoDefault(true);
  cmdexit->setAutoDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cmdprint);
  row->addWidget(cmdexit);
  row->addStretch(1);
  box->addLayout(row);
  box->addStretch(2);
  connect(chkbookwise, &QCheckBox::toggled, this, [this](bool on) { cmbbook->setEnabled(on); });
  // The list's code becomes the register's book when it is chosen.
  cmbbook->interchange = [this] { bkCd = cmbbook->seleval(); };
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  date->Date1->setFocus();
}

// Reads the controls afresh on each call, and also changes the screen's state: `bkCd` is
// overwritten with the code the list holds now.
pr::RegisterOptions register_::options() {
  pr::RegisterOptions o;
  o.sales = sales();
  o.from = date->from().stored();
  o.to = date->to().stored();
  o.bookWise = chkbookwise->isChecked();
  // The book the list shows, so that the title and the rows agree even
  // before a book was taken from the list.
  bkCd = cmbbook->seleval();
  // Code and name are passed even while Book Wise is unticked and the list is disabled; `bookWise`
  // tells the two cases apart.
  o.book = bkCd;
  o.bookName = bookListName(cmbbook);
  o.details = chkdetails->isChecked();
  o.dayTotal = chkdaytotal->isChecked();
  o.repeatInfo = chkrepeat->isChecked();
  o.regNo = txtregno->text().toStdString();
  // The one option that comes from the company's settings and not from a control or the screen's
  // kind.
  o.busstype = static_cast<int>(shell_.company.BUSSTYPE);
  return o;
}

// A refused date gives back a default `RegisterRun` before any option is read, so `bkCd` also
// stays as it was.
pr::RegisterRun register_::print() {
  if (!periodOk(shell_.session, date)) return {};
  const pr::RegisterRun run = pr::printRegister(shell_.session, xmlobj_, options());
  xmlobj_.xmlshow();
  return run;
}

// ---- the GST sales register

gstsalreg::gstsalreg(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "GSTSALREG.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("gstsalreg");
  ctx_.attach(this);
  setWindowTitle("GST Sales Register");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMaximized);
  auto* box = new QVBoxLayout(this);
  box->addStretch(1);
  box->addWidget(heading(this, "lblheading", "GST SALES REGISTER"), 0, Qt::AlignHCenter);
  date = new controls::date(this, "date");
  date->setFixedSize(date->size());
  // Stored dates are text with the year first, so the greater string is the later date: 20230401
  // against 20230701 gives 20230701. A blank `GSTDATE` sorts lowest and leaves the first day of
  // the year.
  const std::string start = std::max(shell.company.dtbegfyr, shell.company.GSTDATE);
  date->setFrom(Date::fromStored(start));
  date->setTo(Date::today());
  box->addWidget(date, 0, Qt::AlignHCenter);
  // Fills `cmdprint` and `cmdexit` through its reference parameters; both are null until this
  // call.
  printAndExit(this, box, cmdprint, cmdexit, [this] { print(); }, [this] { leave(); });
  date->Date1->setFocus();
}

// True says only that both dates were accepted; the outcome of the run itself is not part of the
// result.
bool gstsalreg::print() {
  if (!periodOk(shell_.session, date)) return false;
  pr::printGstSalesRegister(shell_.session, xmlobj_, date->from().stored(), date->to().stored(),
                            shell_.company.GSTDATE);
  xmlobj_.xmlshow();
  return true;
}

// The constructor reads the menu's `runType`, so it must be in place before this call. The screen
// lives on the stack and is destroyed once `runModal` returns.
void openregister(Shell& shell) {
  register_ screen(shell);
  masters::runModal(shell.session, screen);
}

void opengstsalreg(Shell& shell) {
  gstsalreg screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr

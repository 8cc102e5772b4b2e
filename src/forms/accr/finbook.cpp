/*
 * Two layers of dialogs print the cash and bank books. finbkslc gathers a BookChoice and passes it
 * with a screen id to openReport, which runs the matching report form modally and then returns to
 * the selection. The report forms share BookReportForm: it builds the period, last page and button
 * controls and checks them in input(), while each derived form connects cmdprint to its own
 * print(). A print runs input(), then the writer on the form's xmlobj_, then showWorkbook(), and
 * returns false when input() or the writer fails.
 */
#include "forms/accr/finbook.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "engine/query.h"
#include "engine/text.h"
#include "forms/accr/registers.h"
#include "forms/masters/master_list.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;
using engine::Value;

namespace {

// An option group of captions numbered from 1, the first chosen.
QButtonGroup* optionGroup(QWidget* parent, QBoxLayout* into, const char* name, const QString& caption,
                          const std::vector<QString>& options) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(name);
  auto* line = new QHBoxLayout(box);
  auto* group = new QButtonGroup(box);
  for (std::size_t i = 0; i < options.size(); ++i) {
    auto* b = new QRadioButton(options[i], box);
    b->setObjectName(QString("option%1").arg(i + 1));
    group->addButton(b, static_cast<int>(i + 1));
    line->addWidget(b);
  }
  line->addStretch();
  // Ids start at 1 because print() reads them back with checkedId(). Button 1 has to exist, so
  // options must hold at least one caption.
  group->button(1)->setChecked(true);
  into->addWidget(box);
  return group;
}

}  // namespace

// ---- selection

finbkslc::finbkslc(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "FINBKSLC.SCX") {
  setObjectName("finbkslc");
  ctx_.attach(this);
  setWindowTitle(shell.menu.bk1 == "B" ? "Bank Book Reports" : "Cash Book Reports");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  // The source function below is kept and may run later, so it gets its own copy of the letter
  // rather than a reference into shell.menu.
  const std::string letter = shell.menu.bk1;

  auto* box = new QVBoxLayout(this);
  box->addWidget(new controls::lbl(this, "lblselect", "SELECT BOOK"));
  bprdlst = new controls::dropdownlst(this, "bprdlst");
  bprdlst->source = [letter](Session& s) {
    engine::Table* books = s.workspace().byAlias("bk");
    if (books == nullptr) throw engine::UsageError("table bk (mbook) is not open");
    // Books whose code begins with the letter, in name order. The test for an empty letter is
    // needed because starts_with() with an empty string is true for every code and would list all
    // books.
    return engine::query::orderBy(
        *books, [](const engine::Record& r) { return r.text("name"); }, false,
        [letter](const engine::Record& r) { return !letter.empty() && r.trimmed("code").starts_with(letter); },
        {"name", "code"});
  };
  bprdlst->ialias = "cfinbook";
  bprdlst->iorder = "name";
  bprdlst->codevalue = "code";
  bprdlst->cols = 1;
  bprdlst->colwidth = "350";
  bprdlst->setMinimumWidth(350);
  bprdlst->setSourcetype(3);
  bprdlst->setSelevalNew("");  // the book chosen last, else the first by name
  box->addWidget(bprdlst);
  bkcd = new controls::txt(this, "bkcd");
  bkcd->setVisible(false);
  bkcd->setValue(Value(bprdlst->seleval()));
  bprdlst->interchange = [this] { bkcd->setValue(Value(bprdlst->seleval())); };

  // The report buttons follow the list, so that leaving it reaches
  // "Financial Book"; the branch choice comes after them.
  auto* buttons = new QHBoxLayout;
  cmdfinbook = new controls::btn(this, "cmdfinbook", "Financial Book");
  cmdrecreg = new controls::btn(this, "cmdrecreg", "&Receipt Register");
  cmdpayreg = new controls::btn(this, "cmdpayreg", "&Payment Register");
  cmdcntreg = new controls::btn(this, "cmdcntreg", "&Contra Register");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  for (controls::btn* b : {cmdfinbook, cmdrecreg, cmdpayreg, cmdcntreg, cmdexit}) buttons->addWidget(b);
  buttons->addStretch();
  box->addLayout(buttons);
  Branchselect = new controls::branchselect(this, "Branchselect");
  Branchselect->setMinimumSize(Branchselect->size());  // the control places its parts itself
  Branchselect->refresh();
  box->addWidget(Branchselect);
  box->addStretch();

  connect(cmdfinbook, &QPushButton::clicked, this, [this] { report("accr/finbook"); });
  // The number after the colon picks the register: openReport looks at the last character, 1 for
  // receipts and otherwise payments.
  connect(cmdrecreg, &QPushButton::clicked, this, [this] { report("accr/recpayreg:1"); });
  connect(cmdpayreg, &QPushButton::clicked, this, [this] { report("accr/recpayreg:2"); });
  connect(cmdcntreg, &QPushButton::clicked, this, [this] { report("accr/recpaycnt"); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  // Each form lives on the stack until runModal returns, so nothing typed in one report form
  // carries over to the next. An id matched by neither comparison is opened as recpayreg, so a new
  // report needs its own branch before the last one.
  openReport = [this](const char* screen, const BookChoice& c) {
    const std::string s = screen;
    if (s == "accr/finbook") {
      finbook form(shell_, c);
      masters::runModal(shell_.session, form);
    } else if (s == "accr/recpaycnt") {
      recpaycnt form(shell_, c);
      masters::runModal(shell_.session, form);
    } else {
      recpayreg form(shell_, c, s.back() == '1' ? pa::RegisterKind::Receipts : pa::RegisterKind::Payments);
      masters::runModal(shell_.session, form);
    }
  };
  resize(720, 260);
  bprdlst->setFocus();
}

std::optional<BookChoice> finbkslc::choice() {
  // Reads the list once more, so the code is current even if interchange has not run since the
  // last change. A code that is blank after trimming counts as no book chosen.
  bkcd->setValue(Value(bprdlst->seleval()));
  BookChoice c;
  c.book = std::string(engine::trim(bkcd->value().asText()));
  if (c.book.empty()) {
    shell_.session.ui().message("No Books defined or selected, please check", "ORV:Error", MsgIcon::Stop);
    return std::nullopt;
  }
  c.branch = Branchselect->getbranchcode();
  return c;
}

void finbkslc::report(const char* screen) {
  const std::optional<BookChoice> c = choice();
  if (!c) return;
  openReport(screen, *c);
  bprdlst->setFocus();  // back on the selection for another report
}

void finbkslc::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---- the report forms' page

BookReportForm::BookReportForm(Shell& shell, const BookChoice& choice, const char* name, const char* scx,
                               const QString& heading)
    : shell_(shell), choice_(choice), ctx_(shell.session, shell.company, scx), xmlobj_(shell.session, shell.company) {
  setObjectName(name);
  ctx_.attach(this);
  setWindowTitle(heading);
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  auto* outer = new QVBoxLayout(this);
  auto* pages = new QTabWidget(this);
  pages->setObjectName("pageframe1");
  auto* page = new QWidget(pages);
  page->setObjectName("page1");
  pages->addTab(page, "Print");
  outer->addWidget(pages);
  auto* box = new QVBoxLayout(page);
  auto* title = new controls::lbl(page, "lblheading", heading);
  title->setAlignment(Qt::AlignCenter);
  box->addWidget(title);

  auto* dates = new QHBoxLayout;
  dtfrm = new controls::txt(page, "dtfrm", controls::txt::Kind::Date);
  dtto = new controls::txt(page, "dtto", controls::txt::Kind::Date);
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

  // Left empty here and filled or hidden by the derived constructor, which runs after this one.
  // Its place in the layout is fixed now, between the dates and the last page number.
  options_ = new QWidget(page);
  options_->setObjectName("options");
  auto* optionsBox = new QVBoxLayout(options_);
  optionsBox->setContentsMargins(0, 0, 0, 0);
  box->addWidget(options_);

  auto* pageRow = new QHBoxLayout;
  pageRow->addWidget(new controls::lbl(page, "lblalastpg", "Last Page No."));
  alastpg = new controls::txt(page, "alastpg", controls::txt::Kind::Number);
  alastpg->setDecimals(0);
  alastpg->setValue(Value(0.0));
  alastpg->setMaximumWidth(60);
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
  // Only Exit is connected here. This class has no print() of its own, so each derived form has to
  // connect cmdprint itself.
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  resize(600, 380);
  dtfrm->setFocus();
}

// Checks the dates, then the page number, and puts the focus on the first field that fails. The
// three outputs are written only after all checks pass, so on false the caller's values are
// untouched.
bool BookReportForm::input(std::string& from, std::string& to, long& lastPage) {
  if (!dtfrm->valid()) {
    dtfrm->setFocus();
    return false;
  }
  if (!dtto->valid()) {
    dtto->setFocus();
    return false;
  }
  const std::optional<long> last = lastPageNumber(shell_.session, *alastpg);
  if (!last) {
    alastpg->setFocus();
    return false;
  }
  from = dtfrm->value().asText();
  to = dtto->value().asText();
  lastPage = *last;
  return true;
}

void BookReportForm::showWorkbook() {
  // lastaddrow is one past the last row written: a value of 41 is shown as 40.
  lstadrow->setValue(Value(static_cast<double>(xmlobj_.state().lastaddrow - 1)));
  xmlobj_.xmlshow();
}

void BookReportForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---- the book print

finbook::finbook(Shell& shell, const BookChoice& choice)
    : BookReportForm(shell, choice, "finbook", "FINBOOK.SCX", "Financial Book") {
  // The cast relies on the base constructor giving options() a QVBoxLayout; another layout class
  // there would make it invalid.
  auto* box = static_cast<QVBoxLayout*>(options()->layout());
  padd = optionGroup(options(), box, "padd", "Party Address", {"Only A/c Name", "A/c Name With Address"});
  printStyle = optionGroup(options(), box, "printStyle", "Printing Style",
                           {"Single Column", "Double Column with Day Wise", "Plain Format"});
  // The options stand between the dates and "Last Page No.", and so does
  // their place in the Tab order.
  QWidget* previous = dtto;
  // Qt's default Tab order follows creation, and these radio buttons are created after all of the
  // base form's fields. The loop chains dtto, the two padd buttons, the three printStyle buttons
  // and then alastpg, with previous holding the last link made.
  for (QButtonGroup* group : {padd, printStyle})
    for (QAbstractButton* b : group->buttons()) {
      QWidget::setTabOrder(previous, b);
      previous = b;
    }
  QWidget::setTabOrder(previous, alastpg);
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
}

bool finbook::print() {
  pa::BookPrintOptions o;
  if (!input(o.from, o.to, o.lastPageNo)) return false;
  o.book = choice_.book;
  o.branch = choice_.branch;
  o.withAddress = padd->checkedId() == 2;
  // The button id is cast directly, so the order of the three captions and the numeric values of
  // pa::BookStyle have to agree: the second caption gives the style numbered 2.
  o.style = static_cast<pa::BookStyle>(printStyle->checkedId());
  if (!pa::printFinancialBook(shell_.session, xmlobj_, o)) return false;
  showWorkbook();
  return true;
}

// ---- registers

namespace {
QString registerHeading(const std::string& book, pa::RegisterKind kind) {
  // Only a code starting with C gets the cash wording; any other code, and an empty one, gets the
  // bank wording. C01 reads as cash, B01 as bank.
  const bool cash = !book.empty() && book[0] == 'C';
  if (kind == pa::RegisterKind::Receipts) return cash ? "Receipt Registor" : "Deposite Registor";
  return cash ? "Payment Registor" : "Withdrawls Registor";
}
}  // namespace

// Takes the heading from the parameter kind, since the base is constructed before regtype_ has its
// value.
recpayreg::recpayreg(Shell& shell, const BookChoice& choice, pa::RegisterKind kind)
    : BookReportForm(shell, choice, "recpayreg", "RECPAYREG.SCX", registerHeading(choice.book, kind)), regtype_(kind) {
  options()->hide();
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
}

bool recpayreg::print() {
  pa::RegisterOptions o;
  if (!input(o.from, o.to, o.lastPageNo)) return false;
  o.book = choice_.book;
  o.branch = choice_.branch;
  // A failed register returns before showWorkbook(), so lstadrow keeps the figure of the print
  // before.
  if (!pa::printReceiptPaymentRegister(shell_.session, xmlobj_, regtype_, o)) return false;
  showWorkbook();
  return true;
}

recpaycnt::recpaycnt(Shell& shell, const BookChoice& choice)
    : BookReportForm(shell, choice, "recpaycnt", "RECPAYCNT.SCX", "Contra Register") {
  options()->hide();
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
}

bool recpaycnt::print() {
  pa::RegisterOptions o;
  if (!input(o.from, o.to, o.lastPageNo)) return false;
  o.book = choice_.book;
  if (!pa::printContraRegister(shell_.session, xmlobj_, o)) return false;
  showWorkbook();
  return true;
}

void openfinbkslc(Shell& shell) {
  finbkslc screen(shell);
  // Returns only when the selection itself is closed; the reports run inside this call.
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::accr

/*
 * Three modal report screens share a frame that holds the session, the workbook and the way out.
 * View or Show checks the boxes, copies them into a choice struct, lets the programs::stock
 * functions work out the rows, and then prints them through xmlobj_ and shows the workbook. A
 * check that fails returns false before anything is printed. The stock list and the statement read
 * the report branch switch at that moment, not when the screen is built, so the switch has to be
 * set before the run.
 */
#include "forms/invr/stklists.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/lbl.h"
#include "engine/table_place.h"
#include "forms/invr/stkrpts.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/masters/packs.h"

namespace orv::forms::invr {

namespace ps = programs::stock;
using engine::Field;
using engine::Value;

namespace {

// A master's rows by name for a list: name, (tick,) code.
std::unique_ptr<engine::Cursor> byName(Session& session, const char* alias, const std::string& cursorName,
                                       bool ticks) {
  // The order of the fields matters to masterList(): it counts one column without ticks and two
  // with them, so the name comes first, the tick second, and the code stays last, outside that
  // count.
  std::vector<Field> fields = {{"name", 'C', 40, 0}};
  if (ticks) fields.push_back({"tik", 'C', 1, 0});
  fields.push_back({"code", 'C', 6, 0});
  auto out = std::make_unique<engine::Cursor>(fields, cursorName);
  engine::Table* t = session.workspace().byAlias(alias);
  // A table that is not open gives an empty cursor instead of a null pointer, so the list always
  // has a source to show.
  if (t == nullptr) return out;
  std::vector<std::pair<std::string, std::string>> rows;
  {
    // The table belongs to the session's workspace. The guard has to be built before the filter
    // and order are changed, and the inner block ends its life as soon as the rows are copied.
    engine::TablePlace keep(*t);
    // The walk goes without filter or order; the sorting is done afterwards on the copied rows.
    t->setFilter({});
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) rows.emplace_back(t->trimmed("name"), t->trimmed("code"));
  }
  // Pairs compare by name first and by code second, so masters of the same name come out in code
  // order. The comparison is on bytes, which puts "Zeta" before "alpha".
  std::stable_sort(rows.begin(), rows.end());
  // The tick field, when there is one, is given no value here.
  for (const auto& [name, code] : rows) out->appendRecord({{"name", Value(name)}, {"code", Value(code)}});
  out->goTop();
  return out;
}

// Builds a master list in one of two kinds. An empty tikfile gives a list where one row is chosen,
// read with seleval(); a file name gives a list of ticks, read with tickedCodes(). The pointer
// itself must not be null, as its first character is read.
controls::dropdownlst* masterList(QWidget* parent, const char* name, const char* alias, const char* tikfile,
                                  const std::string& widths) {
  auto* l = new controls::dropdownlst(parent, name);
  const bool ticks = *tikfile != '\0';
  const std::string cursor = std::string("c") + name;
  // The lambda keeps the alias as a bare pointer, so the text must live as long as the list; the
  // callers here pass literals. The cursor name is copied.
  l->source = [alias, cursor, ticks](Session& s) { return byName(s, alias, cursor, ticks); };
  // The alias must match the name byName() gives its cursor: "lstmake" becomes "clstmake" in both
  // places.
  l->ialias = cursor;
  l->cols = ticks ? 2 : 1;
  l->colwidth = widths;
  if (ticks) {
    // The ticks are this seat's: nothing is written to the master.
    l->multisele = true;
    l->tikfile = tikfile;
  }
  l->setMinimumWidth(300);
  l->setSourcetype(3);
  // A check box sends toggled only when it changes, so an unticked box says nothing at the start.
  // The list has to begin disabled to agree with it.
  l->setEnabled(false);
  return l;
}

// The box starts on today's date, so View works at once without typing.
controls::txt* printDateBox(QWidget* parent) {
  auto* t = new controls::txt(parent, "txtdate", controls::txt::Kind::Date);
  t->setMaximumWidth(110);
  t->setValue(Value::date(Date::today().stored()));
  return t;
}

// The print date as stored; nullopt (the box has said why) when the box
// refuses it.
std::optional<std::string> printDate(Session& session, controls::txt* box) {
  const std::string date(engine::trim(box->value().asText()));
  // Blank is tested before valid() and has its own message; for any other refused date only the
  // focus is set here.
  if (date.empty()) {
    session.ui().message("Blank Date Not Allowed", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    box->setFocus();
    return std::nullopt;
  }
  if (!box->valid()) {
    box->setFocus();
    return std::nullopt;
  }
  return date;
}

// Used both when a ticked list has no row chosen and when the run finds no rows.
void noTransaction(Session& session) {
  session.ui().message("No Transaction Found", "ORV:Report", MsgIcon::Stop, MsgButtons::Ok);
}

// The bytes are taken as UTF-8.
QString fromStd(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The workbook object is a member, so repeated Views on one screen all print through the same
// xmlobj_.
StockListScreen::StockListScreen(Shell& shell, const char* name, const char* scx, const QString& title)
    : shell_(shell), ctx_(shell.session, shell.company, scx), xmlobj_(shell.session, shell.company) {
  setObjectName(name);
  ctx_.attach(this);
  setWindowTitle(title);
  setModal(true);
  // Only the minimize and maximize buttons are taken off. The close box may still be drawn, and
  // closeEvent() is what makes it do nothing.
  setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

// The flag goes up before reject(), so a close event raised while the dialog goes away is
// accepted. It is never lowered again: a screen object serves one opening.
void StockListScreen::leave() {
  exiting_ = true;
  reject();
}

// Esc is caught before QDialog sees it, because the base class would reject the dialog without
// setting exiting_.
void StockListScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    leave();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Until leave() has run, a close request from the window system is ignored and the screen stays.
void StockListScreen::closeEvent(QCloseEvent* event) {
  if (exiting_) QDialog::closeEvent(event);
  else event->ignore();
}

// Branch wise is 1 only when the switch is set and itself says 1. Everything else becomes 2 with
// an empty code, so an unset switch holding 1 and an old code still gives all branches.
void StockListScreen::branchOf(int& branchWise, std::string& branchCode) const {
  const ReportBranchSwitch& s = reportBranchSwitch(shell_.session);
  branchWise = s.set && s.rpt_branchWise == 1 ? 1 : 2;
  branchCode = branchWise == 1 ? s.rpt_branchCode : std::string();
}

// ---- Stock List

stklst::stklst(Shell& shell) : StockListScreen(shell, "stklst", "STKLST.SCX", "Stock List") {
  auto* grid = new QGridLayout(this);
  chkmake = new QCheckBox("Make Wise", this);
  chkmake->setObjectName("chkmake");
  lstmake = masterList(this, "lstmake", "cmp", "", "300");
  chkgroup = new QCheckBox("Product Group", this);
  chkgroup->setObjectName("chkgroup");
  lstgroup = masterList(this, "lstgroup", "grp", "", "300");
  chkpack = new QCheckBox("Pack/Size Wise", this);
  chkpack->setObjectName("chkpack");
  chkpack->setChecked(true);
  // The company may have its own word for the serial number; view() uses the same fallback for the
  // heading, and the two should stay alike.
  const std::string serial = shell.company.LBL_SERIAL.empty() ? "Serial No." : shell.company.LBL_SERIAL;
  chkserial = new QCheckBox(fromStd(serial + " Wise"), this);
  chkserial->setObjectName("chkserial");
  txtdate = printDateBox(this);
  grid->addWidget(chkmake, 0, 0);
  grid->addWidget(lstmake, 0, 1);
  grid->addWidget(chkgroup, 1, 0);
  grid->addWidget(lstgroup, 1, 1);
  grid->addWidget(chkpack, 2, 0);
  grid->addWidget(chkserial, 2, 1);
  grid->addWidget(new controls::lbl(this, "lbldate", "Print Date"), 3, 0);
  grid->addWidget(txtdate, 3, 1);
  cmdview = new controls::btn(this, "cmdview", "&View");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  // With auto default on, Enter presses the button that has the focus.
  for (controls::btn* b : {cmdview, cmdexit}) b->setAutoDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdview);
  buttons->addWidget(cmdexit);
  grid->addLayout(buttons, 4, 0, 1, 2);
  // Unticking disables the list but does not clear its row. That does no harm, since view() asks
  // the tick before it reads the list.
  connect(chkmake, &QCheckBox::toggled, lstmake, &QWidget::setEnabled);
  connect(chkgroup, &QCheckBox::toggled, lstgroup, &QWidget::setEnabled);
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setMinimumSize(520, 220);
  chkmake->setFocus();
}

bool stklst::view() {
  Session& session = shell_.session;
  const std::optional<std::string> date = printDate(session, txtdate);
  if (!date) return false;
  ps::StockListChoice choice;
  choice.printDate = *date;
  choice.today = Date::today().stored();
  choice.packWise = chkpack->isChecked();
  // Serial wise counts only together with pack wise. With packs unticked and serials ticked the
  // choice is false, though the box keeps its tick.
  choice.serialWise = choice.packWise && chkserial->isChecked();
  branchOf(choice.branchWise, choice.branchCode);
  ps::StockListHeading heading;
  heading.serialLabel = shell_.company.LBL_SERIAL.empty() ? "Serial No." : shell_.company.LBL_SERIAL;
  heading.decimals = ps::stockReportDecimals(shell_.company.STKRPTDECI);
  // Reads one tick and its list. Unticked returns true and leaves code and name empty, which means
  // no restriction; ticked with no row chosen returns false, and view() then stops instead of
  // printing every make or group.
  auto chosen = [&](QCheckBox* tick, controls::dropdownlst* list, const char* alias, std::string& code,
                    std::string& name) {
    if (!tick->isChecked()) return true;
    code = list->seleval();
    name = programs::masters::masterName(session, alias, code);
    return !code.empty();
  };
  if (!chosen(chkmake, lstmake, "cmp", choice.make, heading.makeName) ||
      !chosen(chkgroup, lstgroup, "grp", choice.group, heading.groupName)) {
    noTransaction(session);
    return false;
  }
  // The rows are worked out before the workbook is touched, so an empty result leaves nothing half
  // printed.
  const ps::StockList list = ps::stockListRows(session, choice);
  if (list.products.empty()) {
    noTransaction(session);
    return false;
  }
  ps::printStockList(xmlobj_, list, choice, heading, ps::stockListLayout(shell_.company));
  xmlobj_.xmlshow();
  return true;
}

// ---- Product List

prdlst::prdlst(Shell& shell) : StockListScreen(shell, "prdlst", "PRDLST.SCX", "Product List") {
  auto* grid = new QGridLayout(this);
  txtdate = printDateBox(this);
  grid->addWidget(new controls::lbl(this, "lbldate", "Print Date"), 0, 0);
  grid->addWidget(txtdate, 0, 1);
  cmdview = new controls::btn(this, "cmdview", "&View");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  for (controls::btn* b : {cmdview, cmdexit}) b->setAutoDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdview);
  buttons->addWidget(cmdexit);
  grid->addLayout(buttons, 1, 0, 1, 2);
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setMinimumSize(320, 120);
  // The date is the only input, so it takes the focus.
  txtdate->setFocus();
}

// The date is only printed: productListRows() does not receive it, so changing it never changes
// which products appear. The branch switch is not read either.
bool prdlst::view() {
  Session& session = shell_.session;
  const std::optional<std::string> date = printDate(session, txtdate);
  if (!date) return false;
  const std::vector<ps::ProductListLine> lines = ps::productListRows(session);
  if (lines.empty()) {
    noTransaction(session);
    return false;
  }
  ps::printProductList(xmlobj_, lines, *date);
  xmlobj_.xmlshow();
  return true;
}

// ---- Stock Statement

stkstmt::stkstmt(Shell& shell) : StockListScreen(shell, "stkstmt", "STKSTMT.SCX", "Stock Statement") {
  auto* box = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  daterange = new controls::date(this, "daterange");
  // The control places its parts itself; its layout cell keeps their size.
  daterange->setFixedSize(daterange->size());
  top->addWidget(daterange, 0, 0, 1, 2);
  chkmake = new QCheckBox("Make Wise", this);
  chkmake->setObjectName("chkmake");
  // Naming a tick file makes both lists multiple choice here, unlike in the stock list. The two
  // widths are for the name and the tick column.
  lstmake = masterList(this, "lstmake", "cmp", "mcmpny", "250,50");
  chkgroup = new QCheckBox("Group Wise", this);
  chkgroup->setObjectName("chkgroup");
  lstgroup = masterList(this, "lstgroup", "grp", "mgrp", "300,40");
  top->addWidget(chkmake, 1, 0);
  top->addWidget(lstmake, 1, 1);
  top->addWidget(chkgroup, 2, 0);
  top->addWidget(lstgroup, 2, 1);

  auto* rate = new QGroupBox("Stock Value On", this);
  rate->setObjectName("optstkval");
  auto* rateBox = new QHBoxLayout(rate);
  // The position of a caption is its meaning: showStatement() passes index plus one as rateChoice,
  // so "MRP" at index 2 is sent as 3. Reordering the captions would change the value the report is
  // asked for.
  const char* rates[] = {"Purchase Rate", "Sales Rate", "MRP", "Last Purchase Rate"};
  auto* rateGroup = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    optrate[i] = new QRadioButton(rates[i], rate);
    optrate[i]->setObjectName(QString("optrate%1").arg(i + 1));
    rateGroup->addButton(optrate[i], i + 1);
    rateBox->addWidget(optrate[i]);
  }
  optrate[0]->setChecked(true);
  auto* vat = new QGroupBox("Add VAT Value in Stock", this);
  vat->setObjectName("optvat");
  auto* vatBox = new QHBoxLayout(vat);
  auto* vatGroup = new QButtonGroup(this);
  const char* vats[] = {"No", "Yes"};
  for (int i = 0; i < 2; ++i) {
    optvat[i] = new QRadioButton(vats[i], vat);
    optvat[i]->setObjectName(QString("optvat%1").arg(i + 1));
    vatGroup->addButton(optvat[i], i + 1);
    vatBox->addWidget(optvat[i]);
  }
  optvat[0]->setChecked(true);
  top->addWidget(rate, 3, 0, 1, 2);
  top->addWidget(vat, 4, 0, 1, 2);
  box->addLayout(top);

  grid = new controls::mygrid(this, "grid");
  // Headings and widths must each have as many entries as cols, and the headings must follow the
  // order of the cells from statementListLines(). They are set before my_init().
  grid->cols = 9;
  grid->colsheading = "Make,Product,Pack,Group,Opening,Purchase,Sale,Closing,Value";
  grid->colswidth = "60,200,60,70,100,100,100,100,120";
  grid->my_init();
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setMinimumHeight(260);
  box->addWidget(grid, 1);

  cmdshow = new controls::btn(this, "cmdshow", "&Show");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  for (controls::btn* b : {cmdshow, cmdexit}) b->setAutoDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdshow);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  connect(chkmake, &QCheckBox::toggled, lstmake, &QWidget::setEnabled);
  connect(chkgroup, &QCheckBox::toggled, lstgroup, &QWidget::setEnabled);
  connect(cmdshow, &QPushButton::clicked, this, [this] { showStatement(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setMinimumSize(980, 560);
  daterange->Date1->setFocus();
}

// Checks the period, then the ticks, and only then runs the statement, which feeds the grid and
// the workbook from the same result.
bool stkstmt::showStatement() {
  Session& session = shell_.session;
  ps::StatementChoice choice;
  const Date from = daterange->from(), to = daterange->to();
  // Either date blank, or a start after the end, is refused with one message. A period of a single
  // day, with both dates equal, passes.
  if (from.empty() || to.empty() || from > to) {
    session.ui().message("Invalid Date Range", "ORV::Error", MsgIcon::Stop);
    daterange->Date1->setFocus();
    return false;
  }
  choice.from = from.stored();
  choice.to = to.stored();
  // A set drops repeated codes and makes the order of ticking irrelevant.
  auto ticked = [](controls::dropdownlst* list) {
    const std::vector<std::string> codes = list->tickedCodes();
    return std::set<std::string>(codes.begin(), codes.end());
  };
  // Ticks left in a disabled list are not read, so they do not narrow the statement.
  if (chkmake->isChecked()) choice.makes = ticked(lstmake);
  if (chkgroup->isChecked()) choice.groups = ticked(lstgroup);
  // An empty text means the selection is accepted. The wording also steers the focus: exactly "No
  // Company Selected" goes to the makes, any other refusal to the groups, so a change of that text
  // must be made in both places.
  if (const std::string refusal = ps::statementSelectionRefusal(choice); !refusal.empty()) {
    session.ui().message(refusal, "ORV:Info", MsgIcon::Exclamation, MsgButtons::Ok);
    (refusal == "No Company Selected" ? lstmake : lstgroup)->setFocus();
    return false;
  }
  for (int i = 0; i < 4; ++i)
    if (optrate[i]->isChecked()) choice.rateChoice = i + 1;
  // The options are sent as 1 for "No" and 2 for "Yes".
  choice.vatValueInc = optvat[1]->isChecked() ? 2 : 1;
  branchOf(choice.branchWise, choice.branchCode);
  const ps::Statement statement = ps::stockStatement(session, choice);

  const std::vector<std::vector<std::string>> lines = ps::statementListLines(statement);
  // Setting the count drops surplus rows of an earlier run. With no lines the grid is emptied and
  // the workbook is still printed; there is no "No Transaction Found" here.
  grid->setRowCount(static_cast<int>(lines.size()));
  for (std::size_t r = 0; r < lines.size(); ++r)
    for (std::size_t c = 0; c < lines[r].size(); ++c) {
      // The grid takes ownership of the item and deletes the one it replaces.
      auto* item = new QTableWidgetItem(fromStd(lines[r][c]));
      // Columns 0 to 3 are texts; from index 4, Opening, they are figures and stand to the right.
      if (c >= 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }

  // The workbook is printed from the statement itself, not from the grid's text lines.
  ps::StatementPrint print;
  print.layout = ps::statementLayout(shell_.company);
  print.decimals = ps::stockReportDecimals(shell_.company.STKRPTDECI);
  print.rateChoice = choice.rateChoice;
  print.categories = ps::taxCategories(session);
  ps::printStockStatement(xmlobj_, statement, choice, print);
  xmlobj_.xmlshow();
  return true;
}

// The screen is a local object, so it and its controls are gone once runModal() returns, and the
// next opening starts with fresh boxes.
void openstklst(Shell& shell) {
  stklst screen(shell);
  masters::runModal(shell.session, screen);
}
void openprdlst(Shell& shell) {
  prdlst screen(shell);
  masters::runModal(shell.session, screen);
}
void openstkstmt(Shell& shell) {
  stkstmt screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr

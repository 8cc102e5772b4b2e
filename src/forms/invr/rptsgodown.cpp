/*
 * Offers a menu of godown reports and the screens behind it, each of which takes a godown with a
 * date or a period. GodownScreen gives them the session context, the modal window, the master
 * lists and the xmlobj that receives the report. Each view() keeps one order: check the input,
 * query the units, stop with a message when there are none, then print and show. The menu opens a
 * report screen as a nested modal run and has control again when that screen closes.
 */
#include "forms/invr/rptsgodown.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/lbl.h"
#include "engine/table_place.h"
#include "forms/masters/master_list.h"

namespace orv::forms::invr {

namespace ps = programs::stock;
using engine::Field;
using engine::Value;

namespace {

// A master's rows by name, for a one-column list: name, then code.
std::unique_ptr<engine::Cursor> byName(Session& session, const char* alias, const char* cursorName) {
  // The code is kept beside the name because a choice is later looked up by code, as godownName
  // does with seleval().
  auto out = std::make_unique<engine::Cursor>(std::vector<Field>{{"name", 'C', 40, 0}, {"code", 'C', 6, 0}}, cursorName);
  engine::Table* t = session.workspace().byAlias(alias);
  // With no table under the alias the caller gets a cursor without rows, not a null pointer.
  if (t == nullptr) return out;
  std::vector<std::pair<std::string, std::string>> rows;
  {
    // The table belongs to the session's workspace, and the lines below change its order and move
    // its position. The guard is therefore built before either happens, and it ends with this
    // block, before the sorting starts.
    engine::TablePlace keep(*t);
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) rows.emplace_back(t->trimmed("name"), t->trimmed("code"));
  }
  // Pairs compare by name first and by code among equal names, so "Main" with code 000001 comes
  // before "Main" with 000002. The comparison is by bytes, which puts "Zeta" before "alpha".
  std::stable_sort(rows.begin(), rows.end());
  for (const auto& [name, code] : rows) out->appendRecord({{"name", Value(name)}, {"code", Value(code)}});
  // Appending leaves the position to the cursor, so it is put on the first row before it is handed
  // over.
  out->goTop();
  return out;
}

// Builds the list without reading the table: the rows come from byName when the list runs its
// source. That callback keeps the two pointers, not copies of the text, so alias and name must
// outlive the list, as the literals passed in this file do. The cursor is named after the control
// and ialias gets a "c" in front, for example "cgdwnList" for "gdwnList".
controls::dropdownlst* masterList(QWidget* parent, const char* name, const char* alias, const char* master = "") {
  auto* l = new controls::dropdownlst(parent, name);
  l->source = [alias, name](Session& s) { return byName(s, alias, name); };
  l->ialias = std::string("c") + name;
  l->cols = 1;
  l->colwidth = "300";
  // Without a master the list only chooses. Here the product lists of the stock and ledger screens
  // pass one, while the godown and make lists do not.
  if (*master) {
    l->invokemaster = true;  // F2 adds, F3 edits
    l->invokealias = master;
  }
  l->setMinimumWidth(320);
  l->setSourcetype(3);
  return l;
}

// From and To as stored dates; the message said and nullopt when a date is
// missing or From is after To.
std::optional<std::pair<std::string, std::string>> period(Session& session, controls::date* range) {
  const Date from = range->from(), to = range->to();
  // Equal dates pass, so a period of one day is allowed: the 5th to the 5th is accepted, the 6th
  // to the 5th refused. Date1 gets the focus whichever of the two dates was wrong.
  if (from.empty() || to.empty() || from > to) {
    session.ui().message("Invalid Date Range", "ORV::Error", MsgIcon::Stop);
    range->Date1->setFocus();
    return std::nullopt;
  }
  return std::make_pair(from.stored(), to.stored());
}

// An empty seleval() counts as no choice. The message and the focus are dealt with here, so a
// caller only has to return false.
bool godownChosen(Session& session, controls::dropdownlst* list) {
  if (!list->seleval().empty()) return true;
  session.ui().message("Error in Godown List", "ORV::Error", MsgIcon::Stop);
  list->setFocus();
  return false;
}

void buttonsRow(QBoxLayout* box, std::initializer_list<controls::btn*> buttons) {
  auto* row = new QHBoxLayout;
  // The stretch comes first and pushes the buttons to the right, in the order the caller lists
  // them.
  row->addStretch(1);
  for (controls::btn* b : buttons) row->addWidget(b);
  box->addLayout(row);
}

}  // namespace

GodownScreen::GodownScreen(Shell& shell, const char* name, const char* screenFile)
    : shell_(shell), ctx_(shell.session, shell.company, screenFile), xmlobj_(shell.session, shell.company) {
  setObjectName(name);
  ctx_.attach(this);
  setModal(true);
  // Clears three button hints and keeps the other flags. Qt hides a visible window when its flags
  // change, so this belongs here, before the screen is shown.
  setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                   Qt::WindowCloseButtonHint));
}

controls::dropdownlst* GodownScreen::godownList(QWidget* parent, const char* name) {
  return masterList(parent, name, "mgdwn");
}

controls::dropdownlst* GodownScreen::productList(QWidget* parent, const char* name) {
  return masterList(parent, name, "prd");
}

// Walks the table until a code equals the list's value and returns the first match. The result is
// also empty when the table is not open or no row carries the code.
std::string GodownScreen::godownName(controls::dropdownlst* list) {
  const std::string code = list->seleval();
  engine::Table* t = shell_.session.workspace().byAlias("mgdwn");
  if (t == nullptr || code.empty()) return {};
  engine::TablePlace keep(*t);
  for (t->goTop(); !t->eof(); t->skip())
    if (t->trimmed("code") == code) return t->trimmed("name");
  return {};
}

// ---- menu

rptsgodown::rptsgodown(Shell& shell) : GodownScreen(shell, "rptsgodown", "RPTSGODOWN.SCX") {
  setWindowTitle("GODOWN REPORTS");
  auto* box = new QVBoxLayout(this);
  Btn1 = new controls::btn(this, "Btn1", "&Inward Register");
  Btn2 = new controls::btn(this, "Btn2", "&Outward Register");
  Btn3 = new controls::btn(this, "Btn3", "&Stock Summary");
  Btn4 = new controls::btn(this, "Btn4", "Item &Ledger");
  cmdExit = new controls::btn(this, "cmdExit", "E&xit");
  for (controls::btn* b : {Btn1, Btn2, Btn3, Btn4, cmdExit}) {
    b->setMinimumWidth(220);
    box->addWidget(b);
  }
  // Each handler keeps its screen on the stack, so the screen and its choices are gone once
  // runModal returns, and the next click starts with a new one. Inward and Outward share one class
  // and differ only in the value passed.
  connect(Btn1, &QPushButton::clicked, this, [this] {
    rptsgodownregister screen(shell_, ps::GodownRegister::Inward);
    masters::runModal(shell_.session, screen);
  });
  connect(Btn2, &QPushButton::clicked, this, [this] {
    rptsgodownregister screen(shell_, ps::GodownRegister::Outward);
    masters::runModal(shell_.session, screen);
  });
  connect(Btn3, &QPushButton::clicked, this, [this] {
    rptsgodownstock screen(shell_);
    masters::runModal(shell_.session, screen);
  });
  connect(Btn4, &QPushButton::clicked, this, [this] {
    rptsgodownstocklgr screen(shell_);
    masters::runModal(shell_.session, screen);
  });
  connect(cmdExit, &QPushButton::clicked, this, [this] { leave(); });
  Btn1->setFocus();
}

// ---- registers

rptsgodownregister::rptsgodownregister(Shell& shell, ps::GodownRegister which)
    : GodownScreen(shell, "rptsgodownregister", "RPTSGODOWNREGISTER.SCX"), which_(which) {
  setWindowTitle(which == ps::GodownRegister::Inward ? "INWARD REGISTER" : "OUTWARD REGISTER");
  // The godown first, then the period, as on the stock and ledger screens.
  auto* box = new QVBoxLayout(this);
  box->addWidget(new controls::lbl(this, "lblgodown", "SELECT GODOWN"));
  bprdlst = godownList(this, "bprdlst");
  box->addWidget(bprdlst);
  DATE1 = new controls::date(this, "DATE1");
  // Fixes the control at the size it already has, so the layout cannot stretch it.
  DATE1->setFixedSize(DATE1->size());
  DATE1->setFrom(Date::today());
  DATE1->setTo(Date::today());
  box->addWidget(DATE1);
  cmdview = new controls::btn(this, "cmdview", "&View");
  cmdExit = new controls::btn(this, "cmdExit", "E&xit");
  buttonsRow(box, {cmdview, cmdExit});
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { leave(); });
  bprdlst->setFocus();
}

bool rptsgodownregister::view() {
  const auto p = period(shell_.session, DATE1);
  // The period is checked first and has already given its message when p is empty, so with both
  // inputs wrong the user sees only the date message.
  if (!p || !godownChosen(shell_.session, bprdlst)) return false;
  const auto units = ps::godownRegister(shell_.session, which_, bprdlst->seleval(), p->first, p->second);
  // Stops before anything is printed, so an empty register opens no report.
  if (units.empty()) {
    shell_.session.ui().message("No Transaction!!", "ORV::Error", MsgIcon::Stop);
    return false;
  }
  ps::printGodownRegister(xmlobj_, which_, units, p->first, p->second);
  xmlobj_.xmlshow();
  return true;
}

// ---- godown stock

rptsgodownstock::rptsgodownstock(Shell& shell) : GodownScreen(shell, "rptsgodownstock", "RPTSGODOWNSTOCK.SCX") {
  setWindowTitle("Stock Report");
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lblgodown", "Select Godown"), 0, 0);
  gdwnList = godownList(this, "gdwnList");
  g->addWidget(gdwnList, 0, 1);
  g->addWidget(new controls::lbl(this, "lbldate", "As On"), 1, 0);
  date = new controls::txt(this, "date", controls::txt::Kind::Date);
  date->setMaximumWidth(110);
  date->setValue(Value::date(Date::today().stored()));
  g->addWidget(date, 1, 1);
  isMakeWise = new QCheckBox("Make Wise ", this);
  isMakeWise->setObjectName("isMakeWise");
  g->addWidget(isMakeWise, 2, 0);
  cmpdesp = masterList(this, "cmpdesp", "cmp");
  // Both lists start disabled to match their unticked boxes, because toggled fires only on a
  // change and would not set this first state.
  cmpdesp->setEnabled(false);
  g->addWidget(cmpdesp, 2, 1);
  isPrdWise = new QCheckBox("Model Wise ", this);
  isPrdWise->setObjectName("isPrdWise");
  g->addWidget(isPrdWise, 3, 0);
  prditdesp = masterList(this, "prditdesp", "prd", "prd");
  prditdesp->setEnabled(false);
  g->addWidget(prditdesp, 3, 1);
  isSerial = new QCheckBox("Serial Wise ", this);
  isSerial->setObjectName("isSerial");
  g->addWidget(isSerial, 4, 0);
  Btn1 = new controls::btn(this, "Btn1", "&View");
  cmdExit = new controls::btn(this, "cmdExit", "E&xit");
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(Btn1);
  row->addWidget(cmdExit);
  g->addLayout(row, 5, 0, 1, 2);
  // At most one of "Make Wise " and "Model Wise ".
  connect(isMakeWise, &QCheckBox::toggled, this, [this](bool on) {
    cmpdesp->setEnabled(on);
    // Unticking the other box fires its own toggled(false), which disables its list and goes no
    // further, so the two handlers cannot loop. With Make ticked, ticking Model enables prditdesp,
    // unticks Make and so disables cmpdesp. Both may be off, and the serial box stands apart from
    // them.
    if (on) isPrdWise->setChecked(false);
  });
  connect(isPrdWise, &QCheckBox::toggled, this, [this](bool on) {
    prditdesp->setEnabled(on);
    if (on) isMakeWise->setChecked(false);
  });
  connect(Btn1, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { leave(); });
  gdwnList->setFocus();
}

bool rptsgodownstock::view() {
  if (!godownChosen(shell_.session, gdwnList)) return false;
  const Date asOn = Date::fromStored(date->value().asText());
  if (asOn.empty()) {
    shell_.session.ui().message("Invalid Date", "ORV::Error", MsgIcon::Stop);
    date->setFocus();
    return false;
  }
  ps::GodownStockOptions o;
  o.godown = gdwnList->seleval();
  o.asOn = asOn.stored();
  // A list can still hold a code after its box is unticked. Make and model are taken only while
  // their box is ticked, so such a leftover does not narrow the report.
  if (isMakeWise->isChecked()) o.make = cmpdesp->seleval();
  if (isPrdWise->isChecked()) o.model = prditdesp->seleval();
  const auto units = ps::godownStock(shell_.session, o);
  if (units.empty()) {
    shell_.session.ui().message("No Transaction!!", "ORV", MsgIcon::Stop);
    return false;
  }
  // The serial box picks the printed form only; the units come from the same query either way.
  if (isSerial->isChecked()) ps::printGodownSerialList(xmlobj_, units, godownName(gdwnList), o.asOn);
  else ps::printGodownStockSummary(xmlobj_, units, godownName(gdwnList), o.asOn);
  xmlobj_.xmlshow();
  return true;
}

// ---- item ledger

rptsgodownstocklgr::rptsgodownstocklgr(Shell& shell)
    : GodownScreen(shell, "rptsgodownstocklgr", "RPTSGODOWNSTOCKLGR.SCX") {
  setWindowTitle("Stock Ledger");
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lblgodown", "Select Godown"), 0, 0);
  gdwnList = godownList(this, "gdwnList");
  g->addWidget(gdwnList, 0, 1);
  DATE1 = new controls::date(this, "DATE1");
  DATE1->setFixedSize(DATE1->size());
  DATE1->setFrom(Date::today());
  DATE1->setTo(Date::today());
  // The period control spans both columns, as it has no label of its own in the grid.
  g->addWidget(DATE1, 1, 0, 1, 2);
  g->addWidget(new controls::lbl(this, "lblmodel", "Model"), 2, 0);
  prditdesp = masterList(this, "prditdesp", "prd", "prd");
  g->addWidget(prditdesp, 2, 1);
  Btn1 = new controls::btn(this, "Btn1", "&View");
  cmdExit = new controls::btn(this, "cmdExit", "E&xit");
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(Btn1);
  row->addWidget(cmdExit);
  g->addLayout(row, 3, 0, 1, 2);
  connect(Btn1, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { leave(); });
  gdwnList->setFocus();
}

bool rptsgodownstocklgr::view() {
  const auto p = period(shell_.session, DATE1);
  // The period comes before the godown, as on the register screen, and each check gives its own
  // message.
  if (!p || !godownChosen(shell_.session, gdwnList)) return false;
  const std::string model = prditdesp->seleval();
  const auto units = ps::godownItemLedger(shell_.session, gdwnList->seleval(), model, p->first, p->second);
  if (units.empty()) {
    shell_.session.ui().message("No Transaction", "ORV");
    return false;
  }
  // Only the code is known from the list, so the name for the report is looked up in the product
  // table. The walk ends at the first matching row with a name that is not blank; without one, or
  // with the table not open, the name stays empty.
  std::string modelName;
  if (engine::Table* prd = shell_.session.workspace().byAlias("prd")) {
    engine::TablePlace keep(*prd);
    for (prd->goTop(); !prd->eof() && modelName.empty(); prd->skip())
      if (prd->trimmed("code") == model) modelName = prd->trimmed("name");
  }
  ps::printGodownItemLedger(xmlobj_, units, modelName, godownName(gdwnList), p->first, p->second);
  xmlobj_.xmlshow();
  return true;
}

void openrptsgodown(Shell& shell) {
  rptsgodown screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr

/*
 * Builds four vehicle register screens on a common base and runs their reports. VehicleScreen
 * supplies the From and To boxes, the date-option buttons and the period check; a derived
 * constructor calls frame() first and adds its own rows from row 2 down. A view then goes the same
 * way in each screen: period() must yield two dates, the widgets are copied into an options value,
 * a print function works on the shared xmlobj_, and shown() displays it if that function returned
 * true. A refused date ends the path before any print function is called.
 */
#include "forms/invr/pdi_registers.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <algorithm>

#include "controls/lbl.h"
#include "engine/table_place.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::invr {

namespace pr = programs::registers;
using engine::Field;
using engine::Value;

namespace {

// The rows of a master by name for a list: name, code.
std::unique_ptr<engine::Cursor> namedRows(Session& session, const char* alias, const std::string& cursorName) {
  // tik is left out of the appended rows below; the column is there for lists that let the user
  // tick.
  auto out = std::make_unique<engine::Cursor>(
      std::vector<Field>{{"name", 'C', 60, 0}, {"tik", 'C', 1, 0}, {"code", 'C', 6, 0}}, cursorName);
  std::vector<std::pair<std::string, std::string>> rows;
  // When the workspace has no table under this alias, the result is an empty cursor, not a null
  // pointer.
  if (engine::Table* t = session.workspace().byAlias(alias)) {
    // The walk changes the filter, the order and the position of a table that belongs to the
    // session's workspace, so keep must be made before those calls and live until the loop ends.
    engine::TablePlace keep(*t);
    t->setFilter({});
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) rows.emplace_back(t->trimmed("name"), t->trimmed("code"));
  }
  // Pairs compare by name first and then by code, byte by byte: Anand 07 comes before Anand 12,
  // and Zeta comes before anand because capitals sort ahead of small letters.
  std::stable_sort(rows.begin(), rows.end());
  for (const auto& [name, code] : rows) out->appendRecord({{"name", Value(name)}, {"code", Value(code)}});
  out->goTop();
  return out;
}

controls::dropdownlst* pickList(QWidget* parent, const char* name, const char* alias, int cols,
                                const std::string& widths) {
  auto* l = new controls::dropdownlst(parent, name);
  // The cursor name is c plus the widget name, so AgtList reads from cAgtList. The source and
  // ialias must use the same name, or the list would look for a cursor its source did not make.
  const std::string cursor = std::string("c") + name;
  // alias is captured as a bare pointer and must outlive the list, which the string literals
  // passed in this code do; cursor is captured by value.
  l->source = [alias, cursor](Session& s) { return namedRows(s, alias, cursor); };
  l->ialias = cursor;
  l->cols = cols;
  l->colwidth = widths;
  l->setMinimumWidth(340);
  return l;
}

controls::btn* button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new controls::btn(parent, name, caption);
  b->setAutoDefault(true);
  return b;
}

// The stretches at both ends centre the buttons, and the row spans the four columns that frame()
// sets up.
void buttonRow(QGridLayout* g, int row, std::initializer_list<controls::btn*> buttons) {
  auto* box = new QHBoxLayout;
  box->addStretch(1);
  for (controls::btn* b : buttons) box->addWidget(b);
  box->addStretch(1);
  g->addLayout(box, row, 0, 1, 4);
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  return c;
}

}  // namespace

VehicleScreen::VehicleScreen(Shell& shell, const char* name, const char* screenFile, const char* caption)
    : GodownScreen(shell, name, screenFile) {
  setWindowTitle(caption);
  // Both boxes are made here and not in frame(), which only places them; they start on today's
  // date.
  txtfrom = new controls::txt(this, "txtfrom", controls::txt::Kind::Date);
  txtfrom->setMaximumWidth(110);
  txtfrom->setValue(Value::date(Date::today().stored()));
  txtto = new controls::txt(this, "txtto", controls::txt::Kind::Date);
  txtto->setMaximumWidth(110);
  txtto->setValue(Value::date(Date::today().stored()));
}

// Passes the print function's answer through, so a view returns true just when there was something
// to show.
bool VehicleScreen::shown(bool printed) {
  if (printed) xmlobj_.xmlshow();
  return printed;
}

// Fills rows 0 and 1 of a four-column grid and installs it as the screen's layout. Call it once
// per screen, since a widget can hold only one layout.
QGridLayout* VehicleScreen::frame(const char* caption) {
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lblcaption", caption), 0, 0, 1, 4);
  g->addWidget(new controls::lbl(this, "lblfrom", "From"), 1, 0);
  g->addWidget(txtfrom, 1, 1);
  g->addWidget(new controls::lbl(this, "lblto", "To"), 1, 2);
  g->addWidget(txtto, 1, 3);
  return g;
}

std::optional<std::pair<std::string, std::string>> VehicleScreen::period() {
  // From is tested before To and the first failure ends the check, so one press gives at most one
  // message from here, with the focus on the box concerned.
  for (auto [box, caption] : {std::pair{txtfrom, "From"}, std::pair{txtto, "To"}}) {
    if (Date::fromStored(box->value().asText()).empty()) {
      shell_.session.ui().message(std::string("Enter a proper date in ") + caption, "ORV:Error", MsgIcon::Stop);
      box->setFocus();
      return std::nullopt;
    }
    // A filled date can still be refused by the box's own rule; no message is given here in that
    // case, only the focus.
    if (!box->valid()) {
      box->setFocus();
      return std::nullopt;
    }
  }
  return std::make_pair(Date::fromStored(txtfrom->value().asText()).stored(),
                        Date::fromStored(txtto->value().asText()).stored());
}

QWidget* VehicleScreen::dateOptions(std::array<QRadioButton*, 5>& buttons, const QString& caption) {
  auto* box = new QGroupBox(caption, this);
  box->setObjectName("datefilter");
  auto* layout = new QGridLayout(box);
  auto* group = new QButtonGroup(box);
  // The index ties it all together: button i carries the caption of VehicleDates value i, and
  // chosenDates() casts the position back to that value. A change in the order of the enum
  // therefore changes the buttons too. With three to a row, i = 4 lands in row 1, column 1.
  for (int i = 0; i < 5; ++i) {
    buttons[static_cast<std::size_t>(i)] =
        new QRadioButton(pr::vehicleDatesCaption(static_cast<pr::VehicleDates>(i)), box);
    buttons[static_cast<std::size_t>(i)]->setObjectName(QString("optdate%1").arg(i + 1));
    group->addButton(buttons[static_cast<std::size_t>(i)], i);
    layout->addWidget(buttons[static_cast<std::size_t>(i)], i / 3, i % 3);
  }
  // One option is checked from the start, so chosenDates() finds a button without the user
  // touching the group.
  buttons[0]->setChecked(true);
  return box;
}

pr::VehicleDates VehicleScreen::chosenDates(const std::array<QRadioButton*, 5>& buttons) const {
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i]->isChecked()) return static_cast<pr::VehicleDates>(i);
  // Reached only if no button is checked; the dates are then not narrowed to one option.
  return pr::VehicleDates::All;
}

// ---- the PDI register

stpdireg::stpdireg(Shell& shell) : VehicleScreen(shell, "stpdireg", "STPDIREG.SCX", "PDI Register") {
  // From takes any date; To one of the open year.
  txtfrom->datecheck = false;
  QGridLayout* g = frame("PDI Register");
  g->addWidget(dateOptions(datefilter, ""), 2, 0, 1, 4);
  onlystock = check(this, "onlystock", "Only Stock");
  isShortStk = check(this, "isShortStk", "Short Stock Summary");
  g->addWidget(onlystock, 3, 0, 1, 2);
  g->addWidget(isShortStk, 3, 2, 1, 2);
  cmdview = button(this, "cmdview", "PDI &View");
  cmdpostock = button(this, "cmdpostock", "PO Wise PDI &Stock");
  cmdexit = button(this, "cmdexit", "E&xit");
  buttonRow(g, 4, {cmdview, cmdpostock, cmdexit});
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdpostock, &QPushButton::clicked, this, [this] { poStock(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setMinimumSize(520, 240);
  txtfrom->setFocus();
}

// Serves both buttons of this screen. An empty result means period() refused a date and has
// already put the focus on its box.
std::optional<pr::PdiOptions> stpdireg::options() {
  const auto dates = period();
  if (!dates) return std::nullopt;
  pr::PdiOptions o;
  o.from = dates->first;
  o.to = dates->second;
  o.dates = chosenDates(datefilter);
  o.onlyStock = onlystock->isChecked();
  o.shortSummary = isShortStk->isChecked();
  return o;
}

bool stpdireg::view() {
  const auto o = options();
  // The order of the test matters: o is dereferenced only once it is known to hold a value, and a
  // refused period gives false without printing.
  return o && shown(pr::printPdiRegister(shell_.session, xmlobj_, *o));
}

bool stpdireg::poStock() {
  const auto o = options();
  return o && shown(pr::printPoStock(shell_.session, xmlobj_, *o));
}

// ---- by financier, RTO and insurance

stpdireg_hyprto::stpdireg_hyprto(Shell& shell)
    : VehicleScreen(shell, "stpdireg_hyprto", "STPDIREG_HYPRTO.SCX", "PDI Register ") {
  QGridLayout* g = frame("PDI Register");
  g->addWidget(dateOptions(datefilter, ""), 2, 0, 1, 4);
  g->addWidget(new controls::lbl(this, "lblhyp", "Financier"), 3, 0);
  hyplist = pickList(this, "hyplist", "hyp", 1, "300");
  hyplist->invokemaster = true;  // F2 adds, F3 edits
  hyplist->invokealias = "hyp";
  hyplist->setSourcetype(3);
  g->addWidget(hyplist, 3, 1, 1, 3);
  hypwise = check(this, "hypwise", "Hyp Wise");
  g->addWidget(hypwise, 4, 1);
  auto* types = new QGroupBox(this);
  types->setObjectName("regtype");
  auto* tl = new QHBoxLayout(types);
  auto* group = new QButtonGroup(types);
  const char* captions[] = {"Hypothication Register", "RTO Register", "Insurance Register"};
  // The order of these captions is what view() relies on when it reads regtype[1] as RTO and
  // regtype[2] as insurance.
  for (int i = 0; i < 3; ++i) {
    regtype[static_cast<std::size_t>(i)] = new QRadioButton(captions[i], types);
    regtype[static_cast<std::size_t>(i)]->setObjectName(QString("opttype%1").arg(i + 1));
    group->addButton(regtype[static_cast<std::size_t>(i)], i);
    tl->addWidget(regtype[static_cast<std::size_t>(i)]);
  }
  regtype[0]->setChecked(true);
  g->addWidget(types, 5, 0, 1, 4);
  cmdview = button(this, "cmdview", "&View");
  cmdexit = button(this, "cmdexit", "E&xit");
  buttonRow(g, 6, {cmdview, cmdexit});
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setMinimumSize(560, 300);
  txtfrom->setFocus();
}

bool stpdireg_hyprto::view() {
  const auto dates = period();
  if (!dates) return false;
  pr::HypOptions o;
  o.from = dates->first;
  o.to = dates->second;
  o.dates = chosenDates(datefilter);
  o.hypWise = hypwise->isChecked();
  // The financier is handed over whether or not Hyp Wise is ticked; the two settings travel
  // separately.
  o.financier = hyplist->seleval();
  // The first button needs no test of its own: whatever is neither RTO nor insurance gives the
  // hypothecation layout.
  o.layout = regtype[1]->isChecked()   ? pr::HypLayout::Rto
             : regtype[2]->isChecked() ? pr::HypLayout::Insurance
                                       : pr::HypLayout::Hypothecation;
  return shown(pr::printHypRegister(shell_.session, xmlobj_, o));
}

// ---- the PO challan register

stporeg::stporeg(Shell& shell) : VehicleScreen(shell, "stporeg", "STPOREG.SCX", "PO Challan Register") {
  QGridLayout* g = frame("PO Challan Register");
  agtwise = check(this, "agtwise", "Sales Man/Agent Wise");
  g->addWidget(agtwise, 2, 0, 1, 4);
  AgtList = pickList(this, "AgtList", "agt", 1, "300");
  AgtList->setSourcetype(3);
  // Matches the unticked agtwise box at opening; the toggled connection below keeps the two in
  // step from then on.
  AgtList->setEnabled(false);
  g->addWidget(AgtList, 3, 0, 1, 4);
  printpototal = check(this, "printpototal", "Print Total of Each P.O.");
  g->addWidget(printpototal, 4, 0, 1, 4);
  cmdview = button(this, "cmdview", "&View");
  cmdexit = button(this, "cmdexit", "E&xit");
  buttonRow(g, 5, {cmdview, cmdexit});
  connect(agtwise, &QCheckBox::toggled, AgtList, &QWidget::setEnabled);
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setMinimumSize(480, 240);
  txtfrom->setFocus();
}

bool stporeg::view() {
  const auto dates = period();
  if (!dates) return false;
  pr::PoRegisterOptions o;
  o.from = dates->first;
  o.to = dates->second;
  o.agentWise = agtwise->isChecked();
  // Read even while the list is disabled, so an agent chosen before the box was unticked can still
  // be in here; agentWise tells whether the box is ticked.
  o.agent = AgtList->seleval();
  o.poTotals = printpototal->isChecked();
  return shown(pr::printPoRegister(shell_.session, xmlobj_, o));
}

// ---- the PO-wise ledger

stpolgr::stpolgr(Shell& shell) : VehicleScreen(shell, "stpolgr", "STPOLGR.SCX", "PO Wise Ledger") {
  QGridLayout* g = frame("PO Wise Ledger");
  // The two columns are name and tik; code is the third field of the cursor and lies outside them.
  AgtList = pickList(this, "AgtList", "agt", 2, "300,50");
  // Space ticks, F10 ticks all; the ticks are this seat's: nothing is
  // written to the agent master.
  AgtList->multisele = true;
  AgtList->tikfile = "agt";
  AgtList->setSourcetype(3);
  g->addWidget(AgtList, 2, 0, 1, 4);
  cmdview = button(this, "cmdview", "&View");
  cmdexit = button(this, "cmdexit", "E&xit");
  buttonRow(g, 3, {cmdview, cmdexit});
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setMinimumSize(480, 220);
  txtfrom->setFocus();
}

bool stpolgr::view() {
  const auto dates = period();
  if (!dates) return false;
  pr::PoLedgerOptions o;
  o.from = dates->first;
  o.to = dates->second;
  // The ticks and the list's current value are separate inputs: ticked takes the codes of the
  // ticked agents, while titleAgent takes the single value of the list.
  o.ticked = AgtList->tickedCodes();
  o.titleAgent = AgtList->seleval();
  return shown(pr::printPoLedger(shell_.session, xmlobj_, o));
}

void openstpdireg(Shell& shell) {
  // As in the three openers below, the screen lives on the stack, so nothing may keep a pointer to
  // it after runModal returns.
  stpdireg screen(shell);
  masters::runModal(shell.session, screen);
}
void openstpdireg_hyprto(Shell& shell) {
  stpdireg_hyprto screen(shell);
  masters::runModal(shell.session, screen);
}
void openstporeg(Shell& shell) {
  stporeg screen(shell);
  masters::runModal(shell.session, screen);
}
void openstpolgr(Shell& shell) {
  stpolgr screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr

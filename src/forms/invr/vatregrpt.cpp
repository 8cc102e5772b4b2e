/*
 * Builds and runs the VAT report dialogs: one class that serves five registers, chosen by
 * `VatRegister`, and a second one for the C form purchase list. Each register gets just the
 * controls it uses and the other pointers stay null, so code shared between registers has to test
 * them. The drop-down lists are fed by callbacks that return cursors sorted by name. `print` and
 * `view` check the dates, turn the controls into arguments for the report routine, and open the
 * workbook only if the run was not refused.
 */
#include "forms/invr/vatregrpt.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/lbl.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "forms/masters/master_list.h"
#include "programs/masters/accounts.h"
#include "programs/vat/purchase_summaries.h"
#include "programs/vat/sales_registers.h"
#include "programs/vat/tax_type_registers.h"
#include "programs/vat/vat_tables.h"

namespace orv::forms::invr {

namespace pv = programs::vat;
using engine::Field;
using engine::Value;

const std::vector<VatRegisterScreen>& vatRegisterScreens() {
  static const std::vector<VatRegisterScreen> screens = {
      {VatRegister::Vat08New, "vat08new", "VAT 08 ( PART 1)"},
      {VatRegister::Vat08New1, "vat08new1", "VAT 08 ( PART 1) Eff. 08-07-2009"},
      {VatRegister::Vat08New2, "vat08new2", "VAT 08 TAX TYPE WISE DETAIL"},
      {VatRegister::Vat08Ii3, "vat08-ii3", "Purchase Register - II"},
      {VatRegister::Vat07aTaxWise, "vat07a_taxwise", "Vat 07 A Tax Wise"},
  };
  return screens;
}

namespace {

// A register missing from the table would take the name and title of the first row, `vat08new`, so
// add the row together with the enum value.
const VatRegisterScreen& screenOf(VatRegister r) {
  for (const VatRegisterScreen& s : vatRegisterScreens())
    if (s.report == r) return s;
  return vatRegisterScreens().front();
}

// Rows of the account master by name, for a list: name, (city,) code.
std::unique_ptr<engine::Cursor> accountsByName(Session& session, const char* cursorName, bool withCity,
                                               bool partiesOnly) {
  // The city goes between name and code, so the leading columns match the widths the callers set:
  // "350" for the name alone, "250,120" for name and city.
  std::vector<Field> fields = {{"name", 'C', 50, 0}};
  if (withCity) fields.push_back({"city", 'C', 25, 0});
  fields.push_back({"code", 'C', 6, 0});
  auto out = std::make_unique<engine::Cursor>(fields, cursorName);
  engine::Table& mas = pv::tables::whole(session, "mas");
  struct Row {
    std::string name, city, code;
  };
  // Rows are copied out as plain strings, so the sort and the filling of the cursor no longer
  // touch the account table.
  std::vector<Row> rows;
  {
    // `keep` lives only for this block. The table is reached by reference, and the scan changes
    // both its order and its current record.
    engine::TablePlace keep(mas);
    mas.setOrder("");
    for (mas.goTop(); !mas.eof(); mas.skip()) {
      // The Party Wise list asks for party schedules only; the debit account list of the C form
      // takes the whole master.
      if (partiesOnly && !programs::masters::isPartySchedule(session, mas.trimmed("f_msch"))) continue;
      rows.push_back({mas.trimmed("name"), mas.trimmed("city"), mas.trimmed("code")});
    }
  }
  // Accounts with the same name stay in the order they were read. The comparison goes by character
  // code, so "Zed" comes before "apex".
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
  for (const Row& r : rows) {
    // Values go in by field name, so their order need not follow the columns. The city may be
    // added only when the column was created above, under the same flag.
    std::vector<std::pair<std::string, Value>> values = {{"name", Value(r.name)}, {"code", Value(r.code)}};
    if (withCity) values.emplace_back("city", Value(r.city));
    out->appendRecord(values);
  }
  // Appending moves through the cursor, so it is set back to the first row before the list
  // receives it.
  out->goTop();
  return out;
}

// The tax categories by name with this seat's tick: name, tik, code.
std::unique_ptr<engine::Cursor> categoriesByName(Session& session) {
  auto out = std::make_unique<engine::Cursor>(
      std::vector<Field>{{"name", 'C', 40, 0}, {"tik", 'C', 1, 0}, {"code", 'C', 6, 0}}, "clsttax");
  std::vector<pv::TaxCategory> cats = pv::taxCategories(session);
  std::stable_sort(cats.begin(), cats.end(),
                   [](const pv::TaxCategory& a, const pv::TaxCategory& b) { return a.name < b.name; });
  // Gives no value for `tik`: only the names and codes are filled in here.
  for (const pv::TaxCategory& c : cats) out->appendRecord({{"name", Value(c.name)}, {"code", Value(c.code)}});
  out->goTop();
  return out;
}

controls::lbl* titleLabel(QWidget* parent, const char* text) {
  auto* l = new controls::lbl(parent, "lbltitle", text);
  QFont big = l->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  l->setFont(big);
  return l;
}

// Shared by both dialogs. It stops at the first empty date, shows one message and moves the focus
// there. A From date later than the To date passes this test, so the order of the two is not
// settled here.
bool checkDates(Ui& ui, controls::date* date) {
  if (date->from().empty()) {
    ui.message("Invalid From Date", "ORV:Error", MsgIcon::Stop);
    date->Date1->setFocus();
    return false;
  }
  if (date->to().empty()) {
    ui.message("Invalid To Date", "ORV:Error", MsgIcon::Stop);
    date->date2->setFocus();
    return false;
  }
  return true;
}

}  // namespace

vatregrpt::vatregrpt(Shell& shell, VatRegister report)
    : shell_(shell),
      ctx_(shell.session, shell.company, "VATREGRPT.SCX"),
      xmlobj_(shell.session, shell.company),
      report_(report) {
  const VatRegisterScreen& s = screenOf(report);
  setObjectName(s.name);
  ctx_.attach(this);
  setWindowTitle(s.title);
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMaximized);
  // Decides on the dealer group and the branch selector. `vat08-ii3` and `vat07a_taxwise` get
  // neither, and `print` and `branch` supply fixed values in their place.
  const bool sales = report == VatRegister::Vat08New || report == VatRegister::Vat08New1 ||
                     report == VatRegister::Vat08New2;
  auto* box = new QVBoxLayout(this);
  box->addStretch(1);
  lbltitle = titleLabel(this, s.title);
  box->addWidget(lbltitle, 0, Qt::AlignHCenter);
  if (sales) {
    auto* group = new QGroupBox("Sales Within State", this);
    group->setObjectName("vatdlr");
    auto* l = new QHBoxLayout(group);
    vatdlr = new QButtonGroup(group);
    vatdlr->setObjectName("vatdlr");
    std::vector<const char*> items = {"Vat Dealers", "Other Than Vat Dealers"};
    // `vat08new` offers two choices, the two later sales registers a third.
    if (report != VatRegister::Vat08New) items.push_back("All Dealers");
    // The ids count from 1 in the order of `items`, and `print` casts the checked id straight to
    // `DealerChoice`. "All Dealers" is therefore 3, and the list must stay in step with that enum.
    int id = 1;
    for (const char* item : items) {
      auto* b = new QRadioButton(item, group);
      b->setObjectName(QString("vatdlr%1").arg(id));
      vatdlr->addButton(b, id);
      l->addWidget(b);
      // One button is checked from the start, so `checkedButton()` at the end of the constructor
      // is not null and `print` does not meet Qt's id of -1.
      if (id == 1) b->setChecked(true);
      ++id;
    }
    box->addWidget(group, 0, Qt::AlignHCenter);
  }
  date = new controls::date(this, "date");
  date->setFixedSize(date->size());
  date->setFrom(Date::today());
  date->setTo(Date::today());
  box->addWidget(date, 0, Qt::AlignHCenter);
  if (sales) {
    branchselect = new controls::branchselect(this, "branchselect");
    branchselect->setMinimumSize(branchselect->size());
    branchselect->refresh();
    box->addWidget(branchselect, 0, Qt::AlignHCenter);
  }
  // Made for exactly the two registers whose branch in `print` reads this box without a null test;
  // keep the two conditions alike.
  if (report == VatRegister::Vat08New || report == VatRegister::Vat08New1) {
    printSchedule = new QCheckBox("Print Schedule No", this);
    printSchedule->setObjectName("printSchedule");
    box->addWidget(printSchedule, 0, Qt::AlignHCenter);
  }
  if (report == VatRegister::Vat08New1 || report == VatRegister::Vat08New2) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    isMasWise = new QCheckBox("Party Wise", this);
    isMasWise->setObjectName("isMasWise");
    row->addWidget(isMasWise);
    MasLstVat = new controls::dropdownlst(this, "MasLstVat");
    MasLstVat->source = [](Session& session) { return accountsByName(session, "cMasLstVat", false, true); };
    // The same name that the source callback gives its cursor; change the two together.
    MasLstVat->ialias = "cMasLstVat";
    MasLstVat->cols = 1;
    MasLstVat->colwidth = "350";
    MasLstVat->setMinimumWidth(360);
    MasLstVat->setSourcetype(3);
    // Set by hand because `toggled` fires only on a change: the box starts clear, so the list has
    // to start disabled.
    MasLstVat->setEnabled(false);
    row->addWidget(MasLstVat);
    row->addStretch(1);
    box->addLayout(row);
    connect(isMasWise, &QCheckBox::toggled, this, [this](bool on) { MasLstVat->setEnabled(on); });
  }
  cmdprint = new controls::btn(this, "cmdprint", "&Print");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  // With auto-default on, Enter presses whichever of the two buttons has the focus.
  cmdprint->setAutoDefault(true);
  cmdexit->setAutoDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cmdprint);
  row->addWidget(cmdexit);
  if (report == VatRegister::Vat08New || report == VatRegister::Vat08New1) {
    // The older fixed layout's button stays hidden and disabled.
    cmdoldprint = new controls::btn(this, "cmdoldprint", "OLDPRINT");
    cmdoldprint->setEnabled(false);
    cmdoldprint->setVisible(false);
    row->addWidget(cmdoldprint);
  }
  row->addStretch(1);
  box->addLayout(row);
  box->addStretch(2);
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  if (vatdlr) vatdlr->checkedButton()->setFocus();
  else date->Date1->setFocus();
}

std::optional<std::string> vatregrpt::branch() {
  // No value means no single branch was asked for: either the register has no selector, or its
  // value is something other than 1.
  if (branchselect == nullptr || branchselect->branchValue() != 1) return std::nullopt;
  return branchselect->getbranchcode();
}

bool vatregrpt::print() {
  Ui& ui = shell_.session.ui();
  if (!checkDates(ui, date)) return false;
  const std::string f = date->from().stored(), t = date->to().stored();
  Session& session = shell_.session;
  // Registers without the dealer group pass 1, since the argument list they share with the sales
  // registers needs some value.
  const auto dealers = static_cast<pv::DealerChoice>(vatdlr ? vatdlr->checkedId() : 1);
  // Stays without a value unless Party Wise exists and is ticked, so a party left in the disabled
  // list does not narrow the report.
  std::optional<std::string> party;
  // The list offers only the master's parties; nothing is typed.
  if (isMasWise != nullptr && isMasWise->isChecked()) party = MasLstVat->seleval();
  pv::BillRun run;
  switch (report_) {
    case VatRegister::Vat08New:
    case VatRegister::Vat08New1: {
      const auto which = report_ == VatRegister::Vat08New ? pv::PartOneRegister::Earlier : pv::PartOneRegister::Later;
      // `vat08new` has no Party Wise box, so `party` is without a value there although both
      // registers use the same call.
      run = pv::printPartOneRegister(session, xmlobj_, which, {f, t, dealers, branch(), printSchedule->isChecked(), party});
      break;
    }
    case VatRegister::Vat08New2:
    case VatRegister::Vat08Ii3: {
      const auto which = report_ == VatRegister::Vat08New2 ? pv::TaxTypeRegister::Sales : pv::TaxTypeRegister::Purchases;
      // For the purchase register this passes dealer choice 1, no branch and no party, as it has
      // none of those controls.
      const pv::TaxTypeRun r = pv::printTaxTypeRegister(session, xmlobj_, which, {f, t, dealers, branch(), party});
      // A refused run must leave before `xmlshow`, because there is no new report to open.
      if (r.refused) return false;
      run = r.reg.run;
      break;
    }
    case VatRegister::Vat07aTaxWise: run = pv::printVat07aTaxWise(session, xmlobj_, f, t); break;
  }
  xmlobj_.xmlshow();
  // The workbook opens first and the notice follows. An empty text means there is nothing to tell,
  // and the print counts as done in either case.
  const std::string missing = pv::vatInNoColumnText(run);
  if (!missing.empty()) ui.message(missing, "ORV:Info", MsgIcon::Information);
  return true;
}

// ---- the C form request list

vatcformrequestform::vatcformrequestform(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "VATCFORMREQUESTFORM.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("vatcformrequestform");
  ctx_.attach(this);
  // The centre sets option1 to PUR: the purchase list is the only one.
  setWindowTitle("Vat: C Form Request Purchase List");
  setModal(true);
  // Replaces the whole set of window flags. With `CustomizeWindowHint` and only the title hint,
  // the window has a caption but no close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* g = new QGridLayout(this);
  date = new controls::date(this, "date");
  date->setFixedSize(date->size());
  // Starts with the company's financial year, while the register screens start with today in both
  // fields.
  date->setFrom(Date::fromStored(shell.company.dtbegfyr));
  date->setTo(Date::fromStored(shell.company.dtendfyr));
  g->addWidget(date, 0, 0, 1, 2, Qt::AlignHCenter);

  chktax = new QCheckBox("Select Tax Category", this);
  chktax->setObjectName("chktax");
  // Ticked before the handler below is connected, so that handler does not run now. The starting
  // state is therefore set directly: `lsttax` stays enabled and `lstacc` is disabled further down.
  chktax->setChecked(true);
  g->addWidget(chktax, 1, 0);
  lsttax = new controls::dropdownlst(this, "lsttax");
  lsttax->source = [](Session& session) { return categoriesByName(session); };
  lsttax->ialias = "clsttax";
  lsttax->cols = 2;
  lsttax->colwidth = "250,30";
  // The ticks are this seat's: nothing is written to the category master.
  lsttax->multisele = true;
  lsttax->tikfile = "stc";
  lsttax->setMinimumWidth(320);
  lsttax->setSourcetype(3);
  g->addWidget(lsttax, 1, 1);

  chkacc = new QCheckBox("Select Debit A/c", this);
  chkacc->setObjectName("chkacc");
  g->addWidget(chkacc, 2, 0);
  lstacc = new controls::dropdownlst(this, "lstacc");
  lstacc->source = [](Session& session) { return accountsByName(session, "clstacc", true, false); };
  lstacc->ialias = "clstacc";
  lstacc->cols = 2;
  lstacc->colwidth = "250,120";
  lstacc->setMinimumWidth(320);
  lstacc->setSourcetype(3);
  lstacc->setEnabled(false);
  g->addWidget(lstacc, 2, 1);

  // Ticking one clears the other: never both ticked, both may be clear.
  connect(chktax, &QCheckBox::toggled, this, [this](bool on) {
    // Ticking the other box clears this one, which runs this handler with `on` false. It disables
    // its list and returns, so the two handlers do not call each other in a circle or fight over
    // the focus.
    lsttax->setEnabled(on);
    if (!on) return;
    chkacc->setChecked(false);
    lsttax->setFocus();
  });
  connect(chkacc, &QCheckBox::toggled, this, [this](bool on) {
    // For example, with the tax box ticked, ticking this one enables `lstacc`, clears `chktax`
    // (whose handler disables `lsttax`) and then moves the focus to `lstacc`.
    lstacc->setEnabled(on);
    if (!on) return;
    chktax->setChecked(false);
    lstacc->setFocus();
  });

  cmdview = new controls::btn(this, "cmdview", "&View");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  cmdview->setAutoDefault(true);
  cmdexit->setAutoDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cmdview);
  row->addWidget(cmdexit);
  row->addStretch(1);
  g->addLayout(row, 3, 0, 1, 2);
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  date->Date1->setFocus();
}

bool vatcformrequestform::view() {
  Ui& ui = shell_.session.ui();
  if (!checkDates(ui, date)) return false;
  pv::CFormChoice c;
  c.from = date->from().stored();
  c.to = date->to().stored();
  // Both flags may be false, since both boxes can be clear. That case is not caught here but comes
  // back from the print routine as a refusal.
  c.byCategory = chktax->isChecked();
  c.byAccount = chkacc->isChecked();
  // Only the list of the ticked way is read; what is left in the disabled list does not reach the
  // report.
  if (c.byCategory) c.categories = lsttax->tickedCodes();
  if (c.byAccount) c.account = lstacc->seleval();
  const pv::CFormList list = pv::printCFormList(shell_.session, xmlobj_, c);
  switch (list.refusal) {
    case pv::CFormRefusal::None: break;
    case pv::CFormRefusal::NoWay:
    case pv::CFormRefusal::NoCategory:
      // The category list takes the focus; while it is disabled (both
      // boxes clear) its check box does.
      if (lsttax->isEnabled()) lsttax->setFocus();
      else chktax->setFocus();
      return false;
    // Nothing on the form needs correcting, so the focus stays where it is.
    case pv::CFormRefusal::NoTransaction: return false;
  }
  xmlobj_.xmlshow();
  return true;
}

void openvatregrpt(Shell& shell, VatRegister report) {
  // Built afresh for each opening, so dates and choices from an earlier run are not carried over.
  vatregrpt screen(shell, report);
  masters::runModal(shell.session, screen);
}

void openvatcformrequestform(Shell& shell) {
  vatcformrequestform screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr

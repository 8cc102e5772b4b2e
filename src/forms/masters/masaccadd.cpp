#include "forms/masters/masaccadd.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>

#include "data/gst.h"
#include "engine/query.h"
#include "programs/masters/kinds.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;
using Kind = controls::txt::Kind;

namespace {

const char* const kMain = "Account";
const char* const kTerms = "Contact and Terms";
const char* const kReference = "Reference";
const char* const kGst = "GST Tax A/c";
const char* const kSalary = "Salary";

EntryField typed(const char* field, const char* label, const char* section, Kind kind = Kind::Text,
                 int width = 0) {
  EntryField f{field, label, kind, width, "", false};
  f.section = section;
  return f;
}
EntryField listed(const char* field, const char* label, const char* alias, const char* section,
                  const char* invoke) {
  EntryField f{field, label, Kind::Text, 0, alias, false};
  f.section = section;
  f.invoke = invoke;
  return f;
}
EntryField ticked(const char* field, const char* label, const char* section) {
  EntryField f{field, label, Kind::Text, 1, "", true};
  f.choose = Choose::Tick;
  f.section = section;
  return f;
}
EntryField picked(const char* field, const char* label, const char* section, std::vector<std::string> captions,
                  bool logical) {
  EntryField f{field, label, logical ? Kind::Text : Kind::Number, 0, "", logical};
  f.choose = Choose::List;
  f.captions = std::move(captions);
  f.section = section;
  return f;
}

std::vector<EntryField> accountFields(const std::vector<std::string>& actypes) {
  EntryField gstKind{"gstaxac", "", Kind::Number, 0, "", false};
  gstKind.choose = Choose::Options;
  gstKind.captions = {"Other", "SGST Tax A/c", "CGST Tax A/c", "IGST Tax A/c", "CESS on GST Tax A/c"};
  gstKind.section = kGst;
  return {
      typed("name", "Account", kMain),
      typed("shrtnm", "Short Name", kMain),
      listed("f_msch", "Schedule", "sch", kMain, "sch"),
      picked("atype", "T&reat Account As", kMain, actypes, false),
      typed("add1", "Address", kMain),
      typed("add2", "", kMain),
      typed("add3", "", kMain),
      typed("city", "City", kMain),
      typed("disct", "District", kMain),
      typed("pin", "PIN", kMain),
      listed("f_mstate", "State", "mstate", kMain, "state"),
      typed("kms", "KMS", kMain, Kind::Number),
      typed("gstin", "GSTIN", kMain, Kind::Text, 30),
      ticked("outofstat", "Out Of State", kMain),
      ticked("vatdealer", "GST Dealer", kMain),
      typed("phone1", "Phone", kTerms),
      typed("phone2", "", kTerms),
      typed("email", "e-mail", kTerms),
      typed("station", "Station", kTerms),
      typed("crday", "Cr. Days", kTerms, Kind::Number),
      typed("crlimit", "Credit Limit", kTerms, Kind::Number),
      picked("lmtvalid", "Activate Limit", kTerms, {"Yes", "No"}, true),
      picked("outvw", "Outstanding Method", kTerms, {"Bill-To-Bill", "Fifo"}, true),
      typed("intrate", "Rate of Int.", kTerms, Kind::Number),
      listed("f_magm", "A/c Group", "agm", kTerms, "agm"),
      listed("f_magt", "Agent", "agt", kTerms, "agt"),
      listed("f_mtpt", "Transport", "tpt", kTerms, "tpt"),
      listed("f_mhyp", "HYP MAS", "hyp", kTerms, "hyp"),
      typed("rstno", "TIN", kTerms),
      typed("cstno", "CST", kTerms),
      typed("bank", "Bank", kTerms),
      typed("badd", "Address", kTerms),
      typed("con_prsn", "Ref. Person", kReference),
      typed("refphno", "Phone", kReference),
      typed("refadd1", "Address", kReference),
      typed("refadd2", "", kReference),
      typed("dlno1", "D.L.No", kReference),
      typed("fname", "Father Name", kReference),
      ticked("instac", "Is Loan A/c", kReference),
      gstKind,
      ticked("salaryac", "Salary A/c", kSalary),
      typed("salary", "Salary", kSalary, Kind::Number),
      typed("l_pay", "Leave With Pay", kSalary, Kind::Number),
      ticked("sunday", "Sunday Holiday", kSalary),
      ticked("resigned", "Resigned", kSalary),
      typed("callcharge", "Call Rate", kSalary, Kind::Number),
  };
}

CodeMasterEntry::Layout accountLayout(const std::vector<std::string>& actypes) {
  CodeMasterEntry::Layout l{"masaccadd", "MASACCADD.SCX", "Account Master", "mas", accountFields(actypes)};
  l.columns = {{kMain}, {kTerms}, {kReference, kGst, kSalary}};
  l.maximised = true;
  return l;
}

}  // namespace

masaccadd::masaccadd(Shell& shell)
    : CodeMasterEntry(shell, accountLayout(shell.company.actypes)) {
  // The short name follows the name: its first ten characters.
  connect(box("name"), &QLineEdit::textEdited, this, [this](const QString& text) {
    setText("shrtnm", pm::trimmed(text.toUpper().toStdString()).substr(0, 10));
  });
  box("gstin")->lostevent = [this] { gstinLeft(); };
  // Leaving KMS checks the GSTIN again (a warning only).
  box("kms")->lostevent = [this] { gstinRechecked(); };
  const bool financiers = pm::carriesFinanciers(pm::businessTypeOf(shell.company.BUSSTYPE));
  choice("f_mhyp")->setVisible(financiers);
  if (QWidget* label = sectionForm(kTerms)->labelForField(choice("f_mhyp"))) label->setVisible(financiers);
  // The account types are chosen with the mouse or Alt+R; Tab passes them by.
  picklist("atype")->setFocusPolicy(Qt::ClickFocus);
  if (auto* label = qobject_cast<QLabel*>(sectionForm(kMain)->labelForField(picklist("atype"))))
    label->setBuddy(picklist("atype"));
  choice("f_msch")->interchange = [this] { applyScheduleType(); };
  cmbcity = new controls::dropdownlst(this, "cmbcity");
  cmbcity->source = [](Session& s) {
    return engine::query::orderBy(pm::openMaster(s, "ara"), [](const engine::Record& r) { return r.text("name"); },
                                  false, {}, {"name", "disct", "pin", "kms", "f_mstate"});
  };
  cmbcity->ialias = "cmasacccity";
  cmbcity->codevalue = "name";  // accounts name their city
  cmbcity->invokemaster = true;
  cmbcity->invokealias = "city";
  cmbcity->setSourcetype(3);
  cmbcity->setVisible(false);
  cmbcity->interchange = [this] {
    if (applying_) return;
    applying_ = true;
    cityChosen();
    applying_ = false;
  };
  // The city list sits under the City box, which it fills.
  {
    QFormLayout* form = sectionForm(kMain);
    int row = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(box("city"), &row, &role);
    form->insertRow(row + 1, new controls::lbl(this, "lblcitylist", "City List"), cmbcity);
    cmbcity->setVisible(false);
    form->labelForField(cmbcity)->setVisible(false);
    // Tab and Enter reach it where it stands, under the City box. Made
    // after the buttons, it would come after Exit; its frame hands the focus
    // to its box but takes none itself, which setTabOrder passes by, so it
    // takes Tab for the move alone (the frame goes with its box and list).
    // (A focus policy set on the frame goes to its box as well: the box's
    // own is put back.)
    const Qt::FocusPolicy boxPolicy = cmbcity->Text1->focusPolicy();
    cmbcity->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(box("city"), cmbcity);
    QWidget::setTabOrder(cmbcity, cmbcity->Text1);
    QWidget::setTabOrder(cmbcity->Text1, cmbcity->List1);
    cmbcity->setFocusPolicy(Qt::NoFocus);
    cmbcity->Text1->setFocusPolicy(boxPolicy);
  }
  connect(tick("salaryac"), &QCheckBox::toggled, this, [this] { followSalary(); });
  // F2 and F3 of the State list: the states are fixed, there is no screen
  // to add or change one; say so rather than do nothing.
  choice("f_mstate")->Text1->installEventFilter(this);
  choice("f_mstate")->List1->installEventFilter(this);
  start();
  applyScheduleType();
  followSalary();
}

void masaccadd::applyScheduleType() {
  if (applying_) return;
  applying_ = true;
  const std::string schedule = choice("f_msch")->seleval();
  applying_ = false;
  const pm::ScheduleType type = pm::scheduleTypeOf(pm::scheduleType(shell_.session, schedule));
  using pm::ScheduleType;
  auto enable = [this](std::initializer_list<const char*> fields, bool on) {
    for (const char* f : fields) {
      if (QWidget* w = control(f)) w->setEnabled(on);
    }
  };
  const bool party = pm::isParty(type);
  enable({"add1", "add2", "phone1", "phone2", "email", "station", "intrate"}, pm::hasAddress(type));
  enable({"crday", "outvw", "rstno", "cstno", "bank", "badd"}, party);
  // An account that is no party's cannot be followed bill by bill: adding
  // one, its greyed method is Fifo, not the parties' Bill-To-Bill, or every
  // voucher to it would ask for bills to adjust. Turning into a party again
  // gives back the parties' default; a party's own choice stays.
  if (addmode && (!party || (partyShown_ && !*partyShown_))) setText("outvw", party ? "Y" : "N");
  partyShown_ = party;
  enable({"crlimit", "lmtvalid"}, pm::sellsOnCredit(type));
  // Debtors choose their city from the list, which fills the boxes; other
  // parties type it.
  enable({"city", "disct", "pin"}, pm::typesCity(type));
  cmbcity->setVisible(pm::choosesCity(type));
  cmbcity->setEnabled(pm::choosesCity(type));
  if (QWidget* label = sectionForm(kMain)->labelForField(cmbcity)) label->setVisible(pm::choosesCity(type));
  enable({"f_magm"}, pm::hasAddress(type));
  enable({"f_magt", "f_mtpt", "f_mhyp"}, pm::sellsOnCredit(type));
  if (type != ScheduleType::Capital) enable({"outofstat"}, party);
}

bool masaccadd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F2 || key == Qt::Key_F3) {
      shell_.session.ui().wait("States are fixed: no state to add or edit", 1.5);
      return true;
    }
  }
  return CodeMasterEntry::eventFilter(watched, event);
}

void masaccadd::cityChosen() { applyCity(pm::trimmed(cmbcity->seleval())); }

void masaccadd::applyCity(const std::string& name) {
  if (name.empty()) return;
  pm::withRow(pm::openMaster(shell_.session, "ara"), [&](const engine::Record& r) { return r.trimmed("name") == name; },
              [&](const engine::Record& r) {
                setText("city", r.trimmed("name"));
                setText("disct", r.trimmed("disct"));
                setText("pin", r.trimmed("pin"));
                box("kms")->setValue(r.value("kms"));
                // A city without a state keeps the state the list holds.
                if (!r.trimmed("f_mstate").empty()) choice("f_mstate")->setSeleval(r.trimmed("f_mstate"));
                if (!box("station")->text().trimmed().isEmpty()) setText("station", r.trimmed("disct"));
              });
}

std::string masaccadd::companyState() {
  const std::optional<pm::GstinPlace> place = pm::gstinPlace(shell_.session, shell_.company.CGSTIN);
  return place ? place->stateCode : std::string();
}

void masaccadd::followSalary() {
  const bool salary = tick("salaryac")->isChecked();
  for (const char* f : {"salary", "l_pay", "sunday", "resigned", "callcharge"}) {
    control(f)->setVisible(salary);
    control(f)->setEnabled(salary);
    if (QWidget* label = sectionForm(kSalary)->labelForField(control(f))) label->setVisible(salary);
  }
}

void masaccadd::newEntryDefaults() {
  controls::prepareNewEntry(this);
  for (controls::txt* b : boxes_)
    if (b != nullptr) b->setValue(b->kind() == Kind::Number ? engine::Value(0) : engine::Value(""));
  setText("lmtvalid", "N");
  setText("outvw", "Y");
  choose("gstaxac", 1);
  choose("atype", 0);
  for (const char* f : {"instac", "outofstat", "vatdealer", "salaryac", "sunday", "resigned"}) setText(f, "N");
  // The lists start where the account stored last stood.
  engine::Table& accounts = pm::openMaster(shell_.session, "mas");
  std::string schedule, group, agent, transporter, financier, city;
  // The account stored last: the highest record number, whatever order
  // the table is in.
  std::uint32_t last = 0;
  pm::eachRow(accounts, [&](const engine::Record& r) {
    if (r.recno() < last) return;
    last = r.recno();
    schedule = r.trimmed("f_msch");
    group = r.trimmed("f_magm");
    agent = r.trimmed("f_magt");
    transporter = r.trimmed("f_mtpt");
    financier = r.trimmed("f_mhyp");
    city = r.trimmed("city");
  });
  choice("f_msch")->setSelevalNew(schedule);
  choice("f_magm")->setSelevalNew(group);
  choice("f_magt")->setSelevalNew(agent);
  choice("f_mtpt")->setSelevalNew(transporter);
  choice("f_mhyp")->setSelevalNew(financier);
  // A new account is in the company's state unless its city says otherwise.
  choice("f_mstate")->setSelevalNew(companyState());
  setText("city", city);
  // The city list starts on the city of the account stored last, and that
  // city's particulars fill the boxes as choosing it does.
  if (cmbcity != nullptr) {
    applying_ = true;
    cmbcity->setSelevalNew(city);
    applying_ = false;
  }
  applyCity(city);
}

void masaccadd::load() {
  if (addmode) {
    newEntryDefaults();
    return;
  }
  CodeMasterEntry::load();
  // The particulars as they stood when the edit began.
  pm::logAccount(shell_.session, code, false);
  engine::Table& accounts = pm::openMaster(shell_.session, "mas");
  const std::string key = pm::trimmed(code);
  pm::withRow(accounts, [&](const engine::Record& r) { return r.trimmed("code") == key; },
              [&](const engine::Record& r) {
                if (r.number("gstaxac") == 0) choose("gstaxac", 1);
                // The city list shows the account's own city.
                applying_ = true;
                cmbcity->setSeleval(r.trimmed("city"));
                applying_ = false;
                box("gstin")->setReadOnly(r.number("gstvrf") == 1);
              });
}

void masaccadd::showEvent(QShowEvent* e) {
  CodeMasterEntry::showEvent(e);
  // The boxes take their stored look when first shown, and a box that was
  // ever shown disabled would come back disabled; the schedule's rule is
  // applied again once they have, so a box the schedule opens stays open.
  applyScheduleType();
  followSalary();
}

void masaccadd::nextEntry() {
  newEntryDefaults();
  box("name")->setFocus();
}

void masaccadd::gstinLeft() {
  const std::string gstin = pm::trimmed(box("gstin")->text().toUpper().toStdString());
  if (gstin.empty()) return;
  if (!data::gstinValid(gstin)) {
    shell_.session.ui().message("OFFLINE VALIDATION: Error in GSTIN", "ORV:Error", MsgIcon::Stop);
    return;
  }
  if (const std::optional<pm::GstinPlace> place = pm::gstinPlace(shell_.session, gstin)) {
    setText("outofstat", place->outOfState ? "Y" : "N");
    if (!place->stateCode.empty()) choice("f_mstate")->setSeleval(place->stateCode);
  }
}

bool masaccadd::gstinRechecked() {
  const std::string gstin = pm::trimmed(box("gstin")->text().toUpper().toStdString());
  if (gstin.empty() || data::gstinValid(gstin)) return true;
  shell_.session.ui().message("OFFLINE VALIDATION: Error in GSTIN", "ORV:Error", MsgIcon::Stop);
  return false;
}

std::optional<std::string> masaccadd::write(const pm::RowValues& values) {
  pm::AccountEntry entry;
  entry.code = addmode ? std::string() : code;
  entry.fields = values;
  const pm::AccountSave saved = pm::saveAccount(shell_.session, entry);
  if (saved.fault == pm::AccountFault::BlankName) box("name")->setFocus();
  if (saved.fault == pm::AccountFault::InvalidGstin) box("gstin")->setFocus();
  if (!saved.ok()) return std::nullopt;
  return saved.code;
}

}  // namespace orv::forms::masters

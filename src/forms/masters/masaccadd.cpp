#include "forms/masters/masaccadd.h"

#include <QLayout>

#include "data/gst.h"
#include "engine/query.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;
using Kind = controls::txt::Kind;

namespace {

std::vector<EntryField> accountFields() {
  return {
      {"name", "Account Name", Kind::Text, 0, "", false},
      {"shrtnm", "Short Name", Kind::Text, 0, "", false},
      {"f_msch", "Schedule", Kind::Text, 0, "sch", false},
      {"add1", "Address", Kind::Text, 0, "", false},
      {"add2", "", Kind::Text, 0, "", false},
      {"add3", "", Kind::Text, 0, "", false},
      {"city", "City", Kind::Text, 0, "", false},
      {"disct", "District", Kind::Text, 0, "", false},
      {"pin", "PIN", Kind::Text, 0, "", false},
      {"phone1", "Phone", Kind::Text, 0, "", false},
      {"phone2", "", Kind::Text, 0, "", false},
      {"email", "e-mail", Kind::Text, 0, "", false},
      {"station", "Station", Kind::Text, 0, "", false},
      {"crday", "Cr. Days", Kind::Number, 0, "", false},
      {"crlimit", "Credit Limit", Kind::Number, 0, "", false},
      {"lmtvalid", "Activate Limit", Kind::Text, 1, "", true},
      {"outvw", "Outstanding Method (Y Bill-To-Bill, N Fifo)", Kind::Text, 1, "", true},
      {"intrate", "Rate of Int.", Kind::Number, 0, "", false},
      {"f_magm", "A/c Group", Kind::Text, 0, "agm", false},
      {"f_magt", "Agent", Kind::Text, 0, "agt", false},
      {"f_mtpt", "Transport", Kind::Text, 0, "tpt", false},
      {"f_mhyp", "HYP MAS", Kind::Text, 0, "hyp", false},
      {"rstno", "TIN", Kind::Text, 0, "", false},
      {"cstno", "CST", Kind::Text, 0, "", false},
      {"bank", "Bank", Kind::Text, 0, "", false},
      {"badd", "Address", Kind::Text, 0, "", false},
      {"atype", "Treat Account As", Kind::Number, 0, "", false},
      {"con_prsn", "Ref. Person", Kind::Text, 0, "", false},
      {"refphno", "Phone", Kind::Text, 0, "", false},
      {"refadd1", "Address", Kind::Text, 0, "", false},
      {"refadd2", "", Kind::Text, 0, "", false},
      {"instac", "Is Loan A/c", Kind::Text, 1, "", true},
      {"dlno1", "D.L.No", Kind::Text, 0, "", false},
      {"fname", "Father Name", Kind::Text, 0, "", false},
      {"gstin", "GSTIN", Kind::Text, 30, "", false},
      {"gstaxac", "GST Tax A/c (1 Other, 2 SGST, 3 CGST, 4 IGST, 5 CESS)", Kind::Number, 0, "", false},
      {"outofstat", "Out Of State", Kind::Text, 1, "", true},
      {"vatdealer", "GST Dealer", Kind::Text, 1, "", true},
      {"f_mstate", "State", Kind::Text, 0, "mstate", false},
      {"kms", "KMS", Kind::Number, 0, "", false},
      {"salaryac", "Salary A/c", Kind::Text, 1, "", true},
      {"salary", "Salary", Kind::Number, 0, "", false},
      {"l_pay", "Leave With Pay", Kind::Number, 0, "", false},
      {"sunday", "Sunday Holiday", Kind::Text, 1, "", true},
      {"resigned", "Resigned", Kind::Text, 1, "", true},
      {"callcharge", "Call Rate", Kind::Number, 0, "", false},
  };
}

}  // namespace

masaccadd::masaccadd(Shell& shell)
    : CodeMasterEntry(shell, {"masaccadd", "MASACCADD.SCX", "Account Master", "mas", accountFields()}) {
  // The short name follows the name: its first ten characters.
  connect(box("name"), &QLineEdit::textEdited, this, [this](const QString& text) {
    setText("shrtnm", pm::trimmed(text.toUpper().toStdString()).substr(0, 10));
  });
  box("gstin")->lostevent = [this] { gstinLeft(); };
  const bool financiers = shell.company.BUSSTYPE == 1 || shell.company.BUSSTYPE == 4;
  choice("f_mhyp")->setVisible(financiers);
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
  layout()->addWidget(cmbcity);
  connect(box("salaryac"), &QLineEdit::textChanged, this, [this] { followSalary(); });
  start();
  followSalary();
}

void masaccadd::applyScheduleType() {
  if (applying_) return;
  applying_ = true;
  const std::string schedule = choice("f_msch")->seleval();
  applying_ = false;
  const int type = pm::scheduleType(shell_.session, schedule);
  auto enable = [this](std::initializer_list<const char*> fields, bool on) {
    for (const char* f : fields) {
      if (controls::txt* b = box(f)) b->setEnabled(on);
      if (controls::dropdownlst* c = choice(f)) c->setEnabled(on);
    }
  };
  const bool party = type == 1 || type == 2;
  enable({"add1", "add2", "phone1", "phone2", "email", "station", "intrate"}, party || type == 3);
  enable({"crday", "outvw", "rstno", "cstno", "bank", "badd"}, party);
  enable({"crlimit", "lmtvalid"}, type == 1);
  // Debtors choose their city from the list; other parties type it.
  enable({"city", "disct", "pin"}, type == 2 || type == 3);
  cmbcity->setVisible(type == 1);
  cmbcity->setEnabled(type == 1);
  enable({"f_magm"}, party || type == 3);
  enable({"f_magt", "f_mtpt", "f_mhyp"}, type == 1);
  if (type != 3) enable({"outofstat"}, party);
}

void masaccadd::cityChosen() {
  const std::string name = pm::trimmed(cmbcity->seleval());
  if (name.empty()) return;
  pm::withRow(pm::openMaster(shell_.session, "ara"), [&](const engine::Record& r) { return r.trimmed("name") == name; },
              [&](const engine::Record& r) {
                setText("city", r.trimmed("name"));
                setText("disct", r.trimmed("disct"));
                setText("pin", r.trimmed("pin"));
                box("kms")->setValue(r.value("kms"));
                choice("f_mstate")->setSeleval(r.trimmed("f_mstate"));
                if (!box("station")->text().trimmed().isEmpty()) setText("station", r.trimmed("disct"));
              });
}

void masaccadd::followSalary() {
  const bool salary = box("salaryac")->text().trimmed().toUpper() == "Y";
  for (const char* f : {"salary", "l_pay", "sunday", "resigned", "callcharge"}) {
    box(f)->setVisible(salary);
    box(f)->setEnabled(salary);
  }
}

void masaccadd::newEntryDefaults() {
  controls::prepareNewEntry(this);
  for (controls::txt* b : boxes_)
    if (b != nullptr) b->setValue(b->kind() == Kind::Number ? engine::Value(0) : engine::Value(""));
  setText("lmtvalid", "N");
  setText("outvw", "Y");
  box("gstaxac")->setValue(engine::Value(1));
  for (const char* f : {"instac", "outofstat", "vatdealer", "salaryac", "sunday", "resigned"}) setText(f, "N");
  // The lists start where the account stored last stood.
  engine::Table& accounts = pm::openMaster(shell_.session, "mas");
  std::string schedule, group, agent, transporter, financier, city;
  pm::eachRow(accounts, [&](const engine::Record& r) {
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
  choice("f_mstate")->setSelevalNew("");
  setText("city", city);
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
                if (r.number("gstaxac") == 0) box("gstaxac")->setValue(engine::Value(1));
                box("gstin")->setReadOnly(r.number("gstvrf") == 1);
              });
}

void masaccadd::nextEntry() {
  newEntryDefaults();
  box("name")->setFocus();
}

void masaccadd::gstinLeft() {
  const std::string gstin = pm::trimmed(box("gstin")->text().toUpper().toStdString());
  if (gstin.empty()) return;
  if (data::ValidateGstin(gstin).rfind("OK:", 0) != 0) {
    shell_.session.ui().message("OFFLINE VALIDATION: Error in GSTIN", "ORV:Error", MsgIcon::Stop);
    return;
  }
  if (const std::optional<pm::GstinPlace> place = pm::gstinPlace(shell_.session, gstin)) {
    setText("outofstat", place->outOfState ? "Y" : "N");
    if (!place->stateCode.empty()) choice("f_mstate")->setSeleval(place->stateCode);
  }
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

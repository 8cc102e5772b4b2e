/*
 * Lists activation records for a period, lets the user correct, delete or import them, and prints
 * a report on them. In activationlog the work centres on listDisplay, which reloads rows_ and the
 * visible list together; imports, saving and deleting go through the programs::registers functions
 * and then call it again. picked_ holds the key of the record being edited, and rowPicked sets it
 * from the current row. activationreport gathers its options in view(), has the report built into
 * xmlobj_ and shows it only if something was listed. Both screens share the account picker and the
 * test of the period against the open year.
 */
#include "forms/invr/activationlog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "engine/query.h"
#include "engine/table.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"

namespace orv::forms::invr {

namespace pr = programs::registers;
using engine::Value;

namespace {

// An account picker over `mas` by name, the code kept; F2 adds, F3 edits.
controls::dropdownlst* accountPicker(QWidget* parent, const char* name) {
  // Each picker gets its own cursor alias from its control name: "cmbsold" gives "ccmbsold" and
  // "cmbschto" gives "ccmbschto", so the two pickers of one screen do not share a cursor.
  auto* l = new controls::dropdownlst(parent, name);
  l->source = [](Session& s) {
    engine::Table& mas = programs::accounts::companyTable(s, "mas");
    return engine::query::orderBy(
        mas, [](const engine::Record& r) { return r.text("name"); }, false, {}, {"name", "city", "code"});
  };
  l->ialias = std::string("c") + name;
  l->iorder = "name";
  l->codevalue = "code";
  l->cols = 2;
  l->colwidth = "250,120";
  l->invokemaster = true;
  l->invokealias = "acc";
  l->setMinimumWidth(300);
  l->setSourcetype(3);
  return l;
}

// Whether both dates of the box are days of the open year.
bool periodIn(const Shell& shell, const controls::date* box, Date& from, Date& to) {
  // Both dates are handed out before any test, so a caller can still look at them after a false
  // result, as activationreport::view does to choose its message and the field to focus.
  from = box->from();
  to = box->to();
  if (from.empty() || to.empty()) return false;
  const std::string f = from.stored(), t = to.stored();
  return f >= shell.company.dtbegfyr && t <= shell.company.dtendfyr && f >= shell.company.dtbegfyr &&
         t >= shell.company.dtbegfyr && f <= shell.company.dtendfyr;
}

// Right-aligns the number in the four-character column: 7 becomes three spaces and "7", 45 becomes
// two spaces and "45". The size test comes before the subtraction because size() is unsigned, and
// 4 - 5 would wrap to a huge padding length.
std::string ageingText(long ageing) {
  std::string s = std::to_string(ageing);
  return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ') + s;
}

}  // namespace

// ---- activationlog

activationlog::activationlog(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "ACTIVATIONLOG.SCX") {
  setObjectName("activationlog");
  ctx_.attach(this);
  setWindowTitle("Activation Data");
  setModal(true);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* box = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  period = new controls::date(this, "date");
  period->setFixedSize(period->size());
  // The period starts blank, and periodIn refuses blank dates, so nothing is listed until the user
  // has entered both.
  period->setFrom(Date());
  period->setTo(Date());
  top->addWidget(period);
  cmdlist = new controls::btn(this, "cmdlist", "&List Display");
  top->addWidget(cmdlist);
  auto* sortBox = new QGroupBox("Soft By", this);
  auto* sortRow = new QHBoxLayout(sortBox);
  optageing = new QRadioButton("Ageing", sortBox);
  optdoa = new QRadioButton("Date of Activtion", sortBox);
  optretailer = new QRadioButton("Retailer Wise", sortBox);
  // Checked before the toggled signals are connected further down, so building the screen does not
  // start a listing.
  optageing->setChecked(true);
  for (QRadioButton* o : {optageing, optdoa, optretailer}) sortRow->addWidget(o);
  top->addWidget(sortBox);
  top->addStretch(1);
  box->addLayout(top);

  lstact = new controls::clist(this, "lstact");
  lstact->title = "List of Activation";
  // The column count, widths and headings must follow the field order of the cursor built in
  // listDisplay: seven fields, from retailer to ageing.
  lstact->setColnos(7);
  lstact->setColwdth("300,150,150,100,90,90,40");
  lstact->setColhdng("Retailer,City,Mdnno,Profile, Doa,POS,Ageing");
  lstact->setMinimumHeight(220);
  lstact->InteractiveChange = [this] { rowPicked(); };
  box->addWidget(lstact, 1);

  auto* imports = new QHBoxLayout;
  cmdactimport = new controls::btn(this, "cmdactimport", "Activation Import");
  cmdretimport = new controls::btn(this, "cmdretimport", "Retailer Update");
  cmdposimport = new controls::btn(this, "cmdposimport", "POS Update");
  cmdfromsales = new controls::btn(this, "cmdfromsales", "Retailer Update from Sales");
  for (controls::btn* b : {cmdactimport, cmdretimport, cmdposimport, cmdfromsales}) imports->addWidget(b);
  imports->addStretch(1);
  box->addLayout(imports);

  auto* edit = new QGridLayout;
  edit->addWidget(new controls::lbl(this, "lblretailer", "Retailer"), 0, 0);
  txtretailer = new controls::txt(this, "txtretailer");
  txtretailer->setMaxLength(60);
  edit->addWidget(txtretailer, 0, 1);
  txtcity = new controls::txt(this, "txtcity");
  txtcity->setMaxLength(30);
  edit->addWidget(txtcity, 0, 2);
  edit->addWidget(new controls::lbl(this, "lblsold", "Sold To"), 1, 0);
  cmbsold = accountPicker(this, "cmbsold");
  edit->addWidget(cmbsold, 1, 1);
  edit->addWidget(new controls::lbl(this, "lblschto", "Scheme Allocate to"), 2, 0);
  cmbschto = accountPicker(this, "cmbschto");
  edit->addWidget(cmbschto, 2, 1);
  box->addLayout(edit);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmddelete = new controls::btn(this, "cmddelete", "&Delete (F4)");
  cmdreports = new controls::btn(this, "cmdreports", "&Reports");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  for (controls::btn* b : {cmdsave, cmddelete, cmdreports, cmdexit}) {
    b->setAutoDefault(true);
    buttons->addWidget(b);
  }
  for (controls::btn* b : {cmdlist, cmdactimport, cmdretimport, cmdposimport, cmdfromsales}) b->setAutoDefault(true);
  box->addLayout(buttons);

  connect(cmdlist, &QPushButton::clicked, this, [this] { listDisplay(); });
  for (QRadioButton* o : {optageing, optdoa, optretailer})
    connect(o, &QRadioButton::toggled, this, [this](bool on) {
      // Changing the option toggles two buttons, one off and one on. Acting only on the one
      // switched on lists once per change.
      if (on) listDisplay();
    });
  connect(cmdactimport, &QPushButton::clicked, this, [this] { importActivations(); });
  connect(cmdretimport, &QPushButton::clicked, this, [this] { importRetailers(); });
  connect(cmdposimport, &QPushButton::clicked, this, [this] { importPos(); });
  connect(cmdfromsales, &QPushButton::clicked, this, [this] { updateFromSales(); });
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmddelete, &QPushButton::clicked, this, [this] { remove(); });
  connect(cmdreports, &QPushButton::clicked, this, [this] { reports(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  // The edit fields and Save stay closed until listDisplay has accepted a period. Delete is not in
  // that group; remove() itself returns when no record is picked.
  enableEdit(false);
  period->Date1->setFocus();
}

bool activationlog::periodSet(Date& from, Date& to) const { return periodIn(shell_, period, from, to); }

void activationlog::enableEdit(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{cmdsave, txtretailer, txtcity, cmbsold, cmbschto}) w->setEnabled(on);
}

void activationlog::listDisplay() {
  Date from, to;
  // A refused period gives no message here: the rows already shown stay, and only the edit fields
  // are closed.
  if (!periodSet(from, to)) {
    enableEdit(false);
    return;
  }
  // Ageing is the fallback of the chain, used when neither of the other two options is checked.
  const pr::ActivationSort sort = optdoa->isChecked()       ? pr::ActivationSort::Activation
                                  : optretailer->isChecked() ? pr::ActivationSort::Retailer
                                                             : pr::ActivationSort::Ageing;
  // rows_ and the cursor below are filled in the same order, so a row index of the visible list is
  // also an index into rows_. rowPicked and select depend on this; sorting or filtering only one
  // of them would edit the wrong record.
  rows_ = pr::activationList(shell_.session, from, to, sort);
  engine::Cursor list({{"retailer", 'C', 60, 0}, {"city", 'C', 30, 0}, {"mdnno", 'C', 15, 0}, {"profile", 'C', 20, 0},
                       {"doa", 'C', 10, 0}, {"pos", 'C', 10, 0}, {"ageing", 'C', 4, 0}},
                      "actilst");
  for (const pr::ActivationRow& r : rows_)
    list.appendRecord({{"retailer", Value(r.retailer)},
                       {"city", Value(r.city)},
                       {"mdnno", Value(std::to_string(r.mdnno))},
                       {"profile", Value(r.profile)},
                       {"doa", Value(r.doa.empty() ? std::string() : r.doa.display())},
                       {"pos", Value(r.pos.empty() ? std::string() : r.pos.display())},
                       {"ageing", Value(ageingText(r.ageing))}});
  list.goTop();
  // The record is found again by its key, not its position, because a new sort or period can move
  // it: first under Ageing, it may be fifth under Retailer. picked_ is cleared before the rows are
  // replaced, so a key that is no longer listed does not remain as the one to save or delete.
  const std::string keep = picked_;
  picked_.clear();
  lstact->list1->setRows(list);
  enableEdit(true);
  if (!keep.empty()) select(keep);
}

// Makes the record with this key the current row. If the key is not in rows_, the current row is
// left as it is.
void activationlog::select(const std::string& unq) {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].unq == unq) {
      lstact->list1->setCurrentRowIndex(static_cast<int>(i));
      return;
    }
}

void activationlog::rowPicked() {
  const int at = lstact->list1->currentRowIndex();
  // The index may be negative when no row is current, and it is also checked against rows_ before
  // it is used.
  if (at < 0 || at >= static_cast<int>(rows_.size())) return;
  const pr::ActivationRow& r = rows_[static_cast<std::size_t>(at)];
  picked_ = r.unq;
  txtretailer->setText(QString::fromStdString(r.retailer));
  txtcity->setText(QString::fromStdString(r.city));
  if (!r.sold.empty()) cmbsold->setSeleval(r.sold);
  if (!r.schto.empty()) cmbschto->setSeleval(r.schto);
}

std::optional<std::string> activationlog::chooseSheet() {
  FileChoice choice;
  choice.title = "Import Actiation DATA";
  choice.extensions = {"xls", "xlsx"};
  std::optional<std::string> file = shell_.session.ui().chooseFile(choice);
  // An empty file name counts as a cancelled choice, so the import methods need only one test.
  if (file && file->empty()) file.reset();
  return file;
}

bool activationlog::confirmImport() {
  return shell_.session.ui().message(pr::kImportThisData, "ORV:Report", MsgIcon::Question, MsgButtons::YesNo) ==
         MsgAnswer::Yes;
}

namespace {
// Shared by the three sheet types, which need only a refused() test and a refusal text. Returns
// true after the refusal has been shown, so the caller just stops.
template <class Sheet>
bool refusedSheet(Session& session, const Sheet& sheet) {
  if (!sheet.refused()) return false;
  session.ui().message(sheet.refusal, "ORV:Error", MsgIcon::Stop);
  return true;
}
}  // namespace

// The three imports keep the same order: choose the file, read it, show a refusal or ask for
// confirmation, then write and list again. The whole sheet is read before the question, and
// nothing is imported until the answer is Yes.
void activationlog::importActivations() {
  const auto file = chooseSheet();
  if (!file) return;
  const auto sheet = pr::readActivationSheet(*file);
  // The || stops at a refused sheet, so the user sees the refusal and is not asked to confirm as
  // well.
  if (refusedSheet(shell_.session, sheet) || !confirmImport()) return;
  pr::importActivations(shell_.session, sheet.rows);
  listDisplay();
}

void activationlog::importRetailers() {
  const auto file = chooseSheet();
  if (!file) return;
  const auto sheet = pr::readRetailerSheet(*file);
  if (refusedSheet(shell_.session, sheet) || !confirmImport()) return;
  pr::importRetailers(shell_.session, sheet.rows);
  listDisplay();
}

void activationlog::importPos() {
  const auto file = chooseSheet();
  if (!file) return;
  const auto sheet = pr::readPosSheet(*file);
  if (refusedSheet(shell_.session, sheet) || !confirmImport()) return;
  pr::importPos(shell_.session, sheet.rows);
  listDisplay();
}

void activationlog::updateFromSales() {
  if (shell_.session.ui().message(pr::kUpdateFromSalesQuestion, "ORV:Report", MsgIcon::Question, MsgButtons::YesNo,
                                  2) != MsgAnswer::Yes)
    return;
  Date from, to;
  // Unlike the sheet imports, this update is limited to the period on screen, so without a valid
  // one it ends here, after the question was answered.
  if (!periodSet(from, to)) return;
  pr::updateFromSales(shell_.session, from, to);
}

void activationlog::save() {
  if (picked_.empty()) return;
  // listDisplay clears picked_, so the key is copied first and can still be given to select()
  // afterwards.
  const std::string unq = picked_;
  // When saving fails, the method returns before relisting, so the typed values stay in the
  // fields.
  if (!pr::saveActivation(shell_.session, unq,
                          {txtretailer->text().toStdString(), txtcity->text().toStdString(), cmbsold->seleval(),
                           cmbschto->seleval()}))
    return;
  listDisplay();
  select(unq);
  lstact->list1->setFocus();
}

void activationlog::remove() {
  if (picked_.empty()) return;
  if (shell_.session.ui().message("Are you Sure", "ORV:Report", MsgIcon::Question, MsgButtons::YesNo, 2) !=
      MsgAnswer::Yes)
    return;
  // The position is read before the list is refilled, as it decides which row becomes current
  // after the deletion.
  const int at = lstact->list1->currentRowIndex();
  if (!pr::deleteActivation(shell_.session, picked_)) return;
  // Cleared so that listDisplay does not search for the key just deleted.
  picked_.clear();
  listDisplay();
  // The row that moved up into the gap becomes current, or the new last row if the last was
  // deleted: with five rows, deleting index 4 leaves four, and min(4, 3) gives 3. An empty list is
  // skipped, as its last index would be -1.
  if (!rows_.empty()) lstact->list1->setCurrentRowIndex(std::min(at, static_cast<int>(rows_.size()) - 1));
  lstact->list1->setFocus();
}

void activationlog::reports() { openactivationreport(shell_); }

void activationlog::keyPressEvent(QKeyEvent* event) {
  // F4 deletes, except while an account picker has the keys.
  if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
    QWidget* f = focusWidget();
    // The focus may be on a child widget inside the picker, hence isAncestorOf; that is false for
    // the widget itself, hence the two direct comparisons. F4 then goes on to the base class.
    const bool inPicker = f && (cmbsold->isAncestorOf(f) || cmbschto->isAncestorOf(f) || f == cmbsold || f == cmbschto);
    if (!inPicker) {
      remove();
      return;
    }
  }
  controls::ExitOnlyDialog::keyPressEvent(event);
}

// ---- activationreport

activationreport::activationreport(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "ACTIVATIONREPORT.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("activationreport");
  ctx_.attach(this);
  setWindowTitle("Activation Report");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMaximized);
  auto* box = new QVBoxLayout(this);
  box->addStretch(1);
  period = new controls::date(this, "date");
  period->setFixedSize(period->size());
  period->setFrom(Date());
  period->setTo(Date());
  box->addWidget(period, 0, Qt::AlignHCenter);
  auto* g = new QGridLayout;
  chksold = new QCheckBox("Sold To", this);
  chksold->setObjectName("chksold");
  cmbsold = accountPicker(this, "cmbsold");
  chkschto = new QCheckBox("Scheme Allocate to", this);
  chkschto->setObjectName("chkschto");
  cmbschto = accountPicker(this, "cmbschto");
  g->addWidget(chksold, 0, 0);
  g->addWidget(cmbsold, 0, 1);
  g->addWidget(chkschto, 1, 0);
  g->addWidget(cmbschto, 1, 1);
  g->addWidget(new controls::lbl(this, "lblageing", "Ageing"), 2, 0);
  auto* ageingRow = new QHBoxLayout;
  txtageing = new controls::txt(this, "txtageing");
  // Validator and length limit keep the entry to at most three digits. If the field is left empty,
  // toLong() in view() gives 0.
  txtageing->setValidator(new QIntValidator(0, 999, txtageing));
  txtageing->setMaxLength(3);
  txtageing->setText("999");
  txtageing->setFixedWidth(60);
  cmbtest = new QComboBox(this);
  cmbtest->setObjectName("cmbtest");
  // The order of these entries matters: view() turns the position into a pr::AgeingTest, so a new
  // or moved entry needs the enum to match.
  cmbtest->addItems({"Less Than Equal", "Greater Than Equal", "Equals "});
  ageingRow->addWidget(txtageing);
  ageingRow->addWidget(cmbtest);
  ageingRow->addStretch(1);
  g->addLayout(ageingRow, 2, 1);
  // The options keep a form's width in the middle of the maximised screen.
  auto* middle = new QHBoxLayout;
  middle->addStretch(1);
  middle->addLayout(g, 3);
  middle->addStretch(1);
  box->addLayout(middle);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  cmdview = new controls::btn(this, "cmdview", "&View");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  cmdview->setAutoDefault(true);
  cmdexit->setAutoDefault(true);
  row->addWidget(cmdview);
  row->addWidget(cmdexit);
  row->addStretch(1);
  box->addLayout(row);
  box->addStretch(1);
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  period->Date1->setFocus();
}

// Returns the number of records listed; 0 stands both for a refused period and for a period with
// nothing to report, each after its own message.
long activationreport::view() {
  Ui& ui = shell_.session.ui();
  pr::ActivationReportOptions o;
  if (!periodIn(shell_, period, o.from, o.to)) {
    ui.message(o.from.empty() ? "Invalid From Date" : "Invalid To Date", "ORV:Error", MsgIcon::Stop);
    (o.from.empty() ? period->Date1 : period->date2)->setFocus();
    return 0;
  }
  // The picker codes are passed even when their boxes are unticked; bySold and bySchto travel
  // beside them to tell the two cases apart.
  o.bySold = chksold->isChecked();
  o.sold = cmbsold->seleval();
  o.bySchto = chkschto->isChecked();
  o.schto = cmbschto->seleval();
  o.ageing = txtageing->text().trimmed().toLong();
  // List positions start at 0 and the enum values used here at 1: "Less Than Equal" at position 0
  // becomes 1, "Equals " at position 2 becomes 3.
  o.test = static_cast<pr::AgeingTest>(cmbtest->currentIndex() + 1);
  const long listed = pr::printActivationReport(shell_.session, xmlobj_, o);
  // Tested before xmlshow(), so an empty report is answered with a message and is not opened.
  if (listed == 0) {
    ui.message(pr::kNoTransactionFound, "ORV:Report", MsgIcon::Stop);
    return 0;
  }
  xmlobj_.xmlshow();
  // Only the comparison goes back to its first entry after a report; the period, accounts and
  // ageing stay for the next one.
  cmbtest->setCurrentIndex(0);
  return listed;
}

void openactivationlog(Shell& shell) {
  // The screen is a local object, so its rows and picked key last only as long as this modal run.
  activationlog screen(shell);
  masters::runModal(shell.session, screen);
}

void openactivationreport(Shell& shell) {
  activationreport screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr

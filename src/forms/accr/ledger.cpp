/*
 * The account ledger with two tabs: View lists one account's lines for a period and opens the
 * document behind a line, Print writes a workbook from the account list and the options.
 * viewLedger() fills shown_, and drillDown() uses the list's row number as an index into it, so
 * the list has to be filled again whenever shown_ changes. queryPrintList() rebuilds the print
 * list when an option that shapes it changes. temporary_ holds the lines added by the two posting
 * buttons; both tabs pass it to their ledger calls, and done() empties it.
 */
#include "forms/accr/ledger.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/lst.h"
#include "forms/acc/accshowadd.h"
#include "forms/acc/jrnlshowadd.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/insurancenoteadd.h"
#include "forms/inv/rtoadd.h"
#include "programs/inv/document_context.h"
#include "data/company_globals.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;
using engine::Field;
using engine::Value;

namespace {

// Puts a caption in column 0 and a row of radio buttons across columns 1 to 3. The ids count from
// 1 in the order of `choices`, so checkedId() == 2 means the second text. `checked` is such an id
// and has to exist, since button() returns null for an unknown one.
QButtonGroup* options(QWidget* parent, QGridLayout* grid, int row, const QString& caption, const QString& name,
                      const std::vector<QString>& choices, int checked) {
  grid->addWidget(new controls::lbl(parent, "lbl" + name, caption), row, 0);
  auto* holder = new QWidget(parent);
  holder->setObjectName("opt" + name);
  auto* line = new QHBoxLayout(holder);
  line->setContentsMargins(0, 0, 0, 0);
  auto* group = new QButtonGroup(parent);
  int id = 0;
  for (const QString& c : choices) {
    auto* b = new QRadioButton(c, holder);
    b->setObjectName(QString("option%1").arg(++id));
    group->addButton(b, id);
    line->addWidget(b);
  }
  line->addStretch();
  group->button(checked)->setChecked(true);
  grid->addWidget(holder, row, 1, 1, 3);
  return group;
}

// Copies the account master into a new cursor sorted by name, with code as the last field for the
// list to choose by. The caller owns the cursor.
std::unique_ptr<engine::Cursor> accountsByName(Session& session) {
  engine::Table& accounts = pa::companyTable(session, "mas");
  auto out = std::make_unique<engine::Cursor>(
      std::vector<Field>{{"name", 'C', 30, 0}, {"add1", 'C', 30, 0}, {"city", 'C', 20, 0}, {"code", 'C', 6, 0}},
      "lgraccounts");
  struct Row {
    std::string name, add1, city, code;
  };
  std::vector<Row> rows;
  {
    // The guard covers the walk only. The rows are plain copies, so the sort and the cursor below
    // no longer touch the shared table.
    pa::KeepPlace keep(accounts);
    accounts.setOrder("");
    for (accounts.goTop(); !accounts.eof(); accounts.skip())
      rows.push_back({accounts.trimmed("name"), accounts.trimmed("add1"), accounts.trimmed("city"),
                      accounts.trimmed("code")});
  }
  // Accounts with the same name stay in the order they were read.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
  for (const Row& r : rows)
    out->appendRecord({{"name", Value(r.name)}, {"add1", Value(r.add1)}, {"city", Value(r.city)}, {"code", Value(r.code)}});
  out->goTop();
  return out;
}

}  // namespace

ledger::ledger(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "LEDGER.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("ledger");
  ctx_.attach(this);
  setWindowTitle("A/c Ledger");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  auto* box = new QVBoxLayout(this);
  pageframe = new QTabWidget(this);
  pageframe->setObjectName("pageframe1");
  pageframe->addTab(buildViewPage(), "&View");
  pageframe->addTab(buildPrintPage(), "&Print");
  box->addWidget(pageframe, 1);
  auto* posting = new QHBoxLayout;
  cmdpostchallan = new controls::btn(this, "cmdpostchallan", "Post &Due Challan To Ledger");
  cmdpostcash = new controls::btn(this, "cmdpostcash", "Post Cash &Bill To Ledger");
  posting->addWidget(cmdpostchallan);
  posting->addWidget(cmdpostcash);
  posting->addStretch();
  box->addLayout(posting);
  connect(cmdpostchallan, &QPushButton::clicked, this, [this] { postDueChallans(); });
  connect(cmdpostcash, &QPushButton::clicked, this, [this] { postCashBills(); });
  // Tabs count from 0, so 1 is the Print page. Its list is read again on each switch to it, which
  // brings in accounts changed in the meantime.
  connect(pageframe, &QTabWidget::currentChanged, this, [this](int page) {
    if (page == 1) queryPrintList();
  });
  // The View tab is the current one at the start, so no tab change has run the query yet. The call
  // reads the option groups and the print list, so it has to come after buildPrintPage().
  queryPrintList();
  resize(1180, 700);
  cmbaccount->setFocus();
}

ledger::~ledger() = default;

QWidget* ledger::buildViewPage() {
  auto* page = new QWidget(pageframe);
  page->setObjectName("page1");
  auto* box = new QVBoxLayout(page);
  auto* top = new QGridLayout;
  top->addWidget(new controls::lbl(page, "lblaccount", "Account"), 0, 0);
  cmbaccount = new controls::dropdownlst(page, "cmbaccount");
  cmbaccount->source = [](Session& s) { return accountsByName(s); };
  cmbaccount->ialias = "clgraccount";
  cmbaccount->cols = 3;
  cmbaccount->colwidth = "250,150,100";
  cmbaccount->invokemaster = true;
  cmbaccount->invokealias = "acc";
  cmbaccount->setMinimumWidth(420);
  cmbaccount->interchange = [this] { chooseAccount(cmbaccount->seleval()); };
  cmbaccount->setSourcetype(3);
  top->addWidget(cmbaccount, 0, 1, 1, 3);
  top->addWidget(new controls::lbl(page, "lblfrom", "From"), 1, 0);
  txtfrom = new controls::txt(page, "txtfrom", controls::txt::Kind::Date);
  txtfrom->setMaximumWidth(110);
  txtfrom->setValue(Value::date(shell_.company.dtbegfyr));
  top->addWidget(txtfrom, 1, 1);
  top->addWidget(new controls::lbl(page, "lblto", "To"), 1, 2);
  txtto = new controls::txt(page, "txtto", controls::txt::Kind::Date);
  txtto->setMaximumWidth(110);
  txtto->setValue(Value::date(shell_.company.dtendfyr));
  top->addWidget(txtto, 1, 3);
  branchview = new controls::branchselect(page, "branchview");
  // The branch filter places its parts itself; its layout cell keeps their size.
  branchview->setMinimumSize(branchview->size());
  branchview->refresh();
  top->addWidget(branchview, 0, 4, 2, 1);
  cmdview = new controls::btn(page, "cmdview", "Vie&w");
  cmdexit = new controls::btn(page, "cmdexit", "E&xit");
  top->addWidget(cmdview, 0, 5);
  top->addWidget(cmdexit, 1, 5);
  top->setColumnStretch(6, 1);
  box->addLayout(top);

  // The panel creates lstledger, which the next lines connect to, so this call has to come first.
  // The returned grid also takes the vehicle boxes.
  QGridLayout* bottom = buildLedgerPanel(page, box, "75,275,107,107,107,18");
  lstledger->InteractiveChange = [this] { lineChanged(); };
  // The filter sits on the inner tree, which receives the key presses, so that eventFilter() can
  // make Enter open a line just as a double click does.
  lstledger->list1->installEventFilter(this);
  connect(lstledger->list1, &QTreeWidget::itemDoubleClicked, this, [this] { drillDown(); });
  vehiclebox = new QWidget(page);
  vehiclebox->setObjectName("vehiclebox");
  auto* vehicle = new QHBoxLayout(vehiclebox);
  vehicle->setContentsMargins(0, 0, 0, 0);
  txtchallan = readOnlyBox(vehiclebox, "txtchallan");
  txthyp = readOnlyBox(vehiclebox, "txthyp");
  vehicle->addWidget(new controls::lbl(vehiclebox, "lblchallan", "Challan No."));
  vehicle->addWidget(txtchallan);
  vehicle->addWidget(new controls::lbl(vehiclebox, "lblhyp", "Hypothication"));
  vehicle->addWidget(txthyp);
  bottom->addWidget(vehiclebox, 3, 3, 1, 2);
  const int business = static_cast<int>(shell_.company.BUSSTYPE);
  // Only business types 1 and 4 see the vehicle boxes. They are created for the other types too,
  // because lineChanged() writes to them without asking for the type.
  vehiclebox->setVisible(business == 4 || business == 1);
  box->addLayout(bottom);

  connect(cmdview, &QPushButton::clicked, this, [this] { viewLedger(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  return page;
}

// Lays out the print options from top to bottom with a running `row`, so an option put in between
// moves those after it. The branch filter is the exception: it stands at fixed rows 0 to 2 in
// column 4, beside the options.
QWidget* ledger::buildPrintPage() {
  auto* page = new QWidget(pageframe);
  page->setObjectName("page2");
  auto* grid = new QGridLayout(page);
  int row = 0;
  optselection = options(page, grid, row++, "A/c Selection by", "selection", {"Alphabeticaly", "Schedule Wise"}, 1);
  grid->addWidget(new controls::lbl(page, "lblschedule", "Select Shedule"), row, 0);
  cmbschedule = new controls::dropdownlst(page, "cmbschedule");
  cmbschedule->source = [](Session& s) {
    engine::Table& schedules = pa::companyTable(s, "sch");
    auto out = std::make_unique<engine::Cursor>(std::vector<Field>{{"name", 'C', 40, 0}, {"code", 'C', 3, 0}}, "lgrsch");
    std::vector<std::pair<std::string, std::string>> rows;
    {
      pa::KeepPlace keep(schedules);
      schedules.setOrder("");
      for (schedules.goTop(); !schedules.eof(); schedules.skip())
        rows.emplace_back(schedules.trimmed("name"), schedules.trimmed("code"));
    }
    // Pairs compare by name and then by code, so schedules with the same name come in code order.
    std::stable_sort(rows.begin(), rows.end());
    for (const auto& [name, code] : rows) out->appendRecord({{"name", Value(name)}, {"code", Value(code)}});
    out->goTop();
    return out;
  };
  cmbschedule->ialias = "clgrsch";
  cmbschedule->colwidth = "300";
  cmbschedule->setMinimumWidth(320);
  cmbschedule->setSourcetype(3);
  // Selection starts on its first choice, which needs no schedule; the handler of optselection
  // below enables the list for choice 2.
  cmbschedule->setEnabled(false);
  cmbschedule->interchange = [this] {
    // The code is kept in a member because both queryPrintList() and printLedger() pass it on, and
    // they do so only while "Schedule Wise" is checked.
    printSchedule_ = cmbschedule->seleval();
    queryPrintList();
  };
  grid->addWidget(cmbschedule, row++, 1, 1, 3);
  optmethod = options(page, grid, row++, "Printe Method", "method", {"Single A/c", "All A/cs"}, 1);
  optmulti = options(page, grid, row++, "Multi Sele.", "multi", {"No", "Yes"}, 1);
  // Several accounts can be ticked only with "All A/cs". The method starts on "Single A/c", so
  // these buttons start disabled.
  for (QAbstractButton* b : optmulti->buttons()) b->setEnabled(false);
  optsort = options(page, grid, row++, "Sorting", "sort", {"By Name", "By City+Name"}, 1);
  grid->addWidget(new controls::lbl(page, "lblprintacc", "Select A/c"), row, 0);
  // Only the fixed parts are set here. The source, order, column count and tick mode depend on the
  // options and come from queryPrintList(), which also loads the list.
  cmbprintacc = new controls::dropdownlst(page, "cmbprintacc");
  cmbprintacc->ialias = "clgrprint";
  cmbprintacc->cols = 4;
  cmbprintacc->colwidth = "350,250,230,30";
  cmbprintacc->tikfile = "mas";
  cmbprintacc->setMinimumWidth(520);
  grid->addWidget(cmbprintacc, row++, 1, 1, 3);
  grid->addWidget(new controls::lbl(page, "lblpfrom", "From"), row, 0);
  auto* period = new QHBoxLayout;
  txtpfrom = new controls::txt(page, "txtpfrom", controls::txt::Kind::Date);
  txtpfrom->setMaximumWidth(110);
  txtpto = new controls::txt(page, "txtpto", controls::txt::Kind::Date);
  txtpto->setMaximumWidth(110);
  txtpfrom->setValue(Value::date(shell_.company.dtbegfyr));
  txtpto->setValue(Value::date(shell_.company.dtendfyr));
  period->addWidget(txtpfrom);
  period->addWidget(new controls::lbl(page, "lblpto", "To"));
  period->addWidget(txtpto);
  period->addStretch();
  grid->addLayout(period, row++, 1, 1, 3);
  branchprint = new controls::branchselect(page, "branchprint");
  branchprint->setMinimumSize(branchprint->size());
  branchprint->refresh();
  grid->addWidget(branchprint, 0, 4, 3, 1);
  optformat = options(page, grid, row++, "Page Format", "format",
                      {"Single Column", "Double Column (Dr | Cr) (paper saving)"}, 1);
  // This group starts on its second choice, so accounts run on in the same page unless the user
  // picks the first one.
  optpagestyle = options(page, grid, row++, "Print Style", "pagestyle",
                         {"Start Each A/c in New Page", "Continue in running page (paper saving)"}, 2);
  optstatement = options(page, grid, row++, "Statement Type", "statement", {"Plant A/c Statement", "Confirmation of A/c"}, 1);
  optaddress = options(page, grid, row++, "Addres Print", "address", {"Yes", "No"}, 1);
  grid->addWidget(new controls::lbl(page, "lbllastpage", "Last Page No."), row, 0);
  txtlastpage = new controls::txt(page, "txtlastpage", controls::txt::Kind::Number);
  txtlastpage->setMaximumWidth(110);
  txtlastpage->setValue(Value(0));
  grid->addWidget(txtlastpage, row, 1);
  txtlastrow = readOnlyBox(page, "txtlastrow");
  grid->addWidget(txtlastrow, row++, 2);
  auto* buttons = new QHBoxLayout;
  cmdprint = new controls::btn(page, "cmdprint", "P&rint");
  cmdpexit = new controls::btn(page, "cmdpexit", "&Exit");
  buttons->addWidget(cmdprint);
  buttons->addWidget(cmdpexit);
  buttons->addWidget(new controls::lbl(page, "lbltabs", "Use TAB KEYS to move between options"));
  buttons->addStretch();
  grid->addLayout(buttons, row++, 0, 1, 4);
  grid->setColumnStretch(5, 1);
  grid->setRowStretch(row, 1);

  // idClicked comes from a click and not from setChecked(). The starting choices above, and the
  // reset of optmulti below, therefore do not run the query on their own.
  connect(optselection, &QButtonGroup::idClicked, this, [this](int id) {
    cmbschedule->setEnabled(id == 2);
    if (id == 1) printSchedule_.clear();
    queryPrintList();
  });
  connect(optmethod, &QButtonGroup::idClicked, this, [this](int id) {
    // Multi selection is put back to "No" before its buttons are disabled. queryPrintList() looks
    // at that group alone, so a "Yes" left behind would still give a tick list for a single
    // account.
    if (id == 1) optmulti->button(1)->setChecked(true);
    for (QAbstractButton* b : optmulti->buttons()) b->setEnabled(id == 2);
    queryPrintList();
  });
  connect(optmulti, &QButtonGroup::idClicked, this, [this](int) { queryPrintList(); });
  connect(optsort, &QButtonGroup::idClicked, this, [this](int) { queryPrintList(); });
  connect(cmdprint, &QPushButton::clicked, this, [this] { printLedger(); });
  connect(cmdpexit, &QPushButton::clicked, this, [this] { exitPrint(); });
  return page;
}

// Choosing an account only stores its code, and the ledger waits for the View button. For one
// value of instsrno1 the choice shows the ledger at once.
void ledger::chooseAccount(const std::string& code) {
  account_ = code;
  if (shell_.company.instsrno1 == "KQ1111") viewLedger();
}

// Shows a given account and period without the user's input. account_ is set directly, so the view
// does not depend on whether setSeleval() runs the list's callback. The dates and the branch value
// have to be in place before viewLedger(), which reads them from the controls.
void ledger::showAccount(const std::string& code, const std::string& from, const std::string& to) {
  cmbaccount->setSeleval(code);
  account_ = code;
  txtfrom->setValue(Value::date(from));
  txtto->setValue(Value::date(to));
  branchview->setBranchValue(2);
  viewLedger();
}

// Reads the period and branch from the controls at each call, so a changed date shows only after
// the next view. temporary_ goes along with the scope, which is how posted challans and cash bills
// appear without being stored.
void ledger::viewLedger() {
  pa::LedgerScope scope;
  scope.account = account_;
  scope.from = txtfrom->value().asText();
  scope.to = txtto->value().asText();
  scope.branch = branchview->getbranchcode();
  shown_ = pa::accountLedger(shell_.session, scope, temporary_);
  showLedgerTotals(shown_);
  fillList();
}

// The details are refreshed with the list; otherwise the challan and hypothecation boxes could
// keep the values of a line from the ledger shown before.
void ledger::fillList() {
  fillLedgerList(shown_.lines, false, "lgrview");
  lineChanged();
}

void ledger::lineChanged() {
  // Both boxes are emptied first, so they stay blank when no line is chosen, the line is not a
  // sale, or a lookup below finds nothing.
  txtchallan->clear();
  txthyp->clear();
  const pa::LedgerLine* line = showLedgerLine(shell_.session, shown_.lines);
  if (line == nullptr) return;
  const pa::LedgerLine& l = *line;
  const std::string book = pa::trim(l.unq.substr(0, 3));
  // The first three characters of unq are the book and the next six the key of the sale:
  // "SAB000123" gives the book "SAB" and the key "000123". The length test makes sure that the key
  // is a full six characters, as substr() would throw on a text shorter than three.
  if (!book.empty() && book[0] == 'S' && l.unq.size() >= 9) {
    // This table is looked up by alias and may not be there; then the boxes stay empty.
    if (engine::Table* sales = shell_.session.workspace().byAlias("twslh")) {
      // The tables searched here are shared, so each search runs under its own KeepPlace, which
      // lasts until the end of the enclosing block.
      pa::KeepPlace keep(*sales);
      sales->setOrder("unq");
      if (sales->seek(l.unq.substr(3, 6), engine::CompareMode::Exact)) {
        txtchallan->setText(QString::fromStdString(sales->trimmed("psno")));
        engine::Table& accounts = pa::companyTable(shell_.session, "mas");
        std::string financier;
        {
          pa::KeepPlace keepAccounts(accounts);
          accounts.setOrder("code");
          // The code comes from the viewed account and not from the sale. It is still looked up
          // only after the sale is found, so without one no name is shown.
          if (accounts.seek(account_, engine::CompareMode::Exact)) financier = accounts.trimmed("f_mhyp");
        }
        if (engine::Table* hyp = shell_.session.workspace().byAlias("hyp"); hyp && !financier.empty()) {
          pa::KeepPlace keepHyp(*hyp);
          // Walks the table from the top and stops at the first row with the code, so a second row
          // with the same code has no effect.
          for (hyp->goTop(); !hyp->eof(); hyp->skip())
            if (hyp->trimmed("code") == financier) {
              txthyp->setText(QString::fromStdString(hyp->trimmed("name")));
              break;
            }
        }
      }
    }
  }
}

// Opens the document behind the current line. ledgerDrillDown() decides whether that is allowed
// and names the screen by its path; the chain below turns the path into a call.
void ledger::drillDown() {
  const int row = lstledger->list1->currentRowIndex();
  // With no line chosen the index is outside the lines, and the cast below would turn a negative
  // row into a huge one.
  if (row < 0 || row >= static_cast<int>(shown_.lines.size())) return;
  const pa::LedgerDrill drill = pa::ledgerDrillDown(shell_.session, account_, shown_.lines[static_cast<std::size_t>(row)]);
  // A refusal ends here with the list untouched. Any other answer goes on to the view at the end,
  // even if no screen was opened.
  if (drill.kind == pa::LedgerDrill::Kind::Refused) return;
  if (drill.kind == pa::LedgerDrill::Kind::Open) {
    if (drill.screen == "acc/accshowadd") {
      // A ledger row of the voucher may carry either sign: the screen takes
      // receipt or payment from the voucher's own row.
      acc::openaccshowadd(shell_, {drill.book, drill.unq, true, false});
    } else if (drill.screen == "acc/jrnlshowadd") {
      acc::openjrnlshowadd(shell_, drill.unq, false);
    } else if (drill.screen == "inv/scrinvshowadd" || drill.screen == "inv/pcrinvshowadd") {
      // A note's row opens the note for editing, without a browser behind it.
      const auto kind = drill.book == "PCR" ? programs::inv::DocumentKind::PCR : programs::inv::DocumentKind::SCR;
      // The note screen is reached through a stored function that can be empty, so it is tested
      // before the call, and the message stands in for it. Book "PCR" goes as kind PCR, any other
      // book that gets here as SCR.
      const auto& open = inv::documentScreens(shell_.session).scrinvshowadd;
      if (open)
        open(shell_, programs::inv::routeDocument(shell_.session, kind, drill.book, drill.menuid),
             inv::NoteHandOver{drill.unq, false, false, {}});
      else
        shell_.session.ui().message(kNotAvailable, "ORV::Info", MsgIcon::Information);
    } else if (drill.screen == "inv/insurancenoteadd") {
      // A cover note's row opens the note for editing; the screen checks
      // the edit right itself.
      inv::openinsurancenoteadd(shell_, {drill.unq, false});
    } else if (drill.screen == "inv/rtoadd") {
      // A registration's row opens the registration; the screen checks the
      // edit right itself.
      inv::openrtoadd(shell_, {drill.unq, false});
    } else {
      // The other entry screens come with their own parts of the system;
      // until then the line opens nothing.
      shell_.session.ui().message(kNotAvailable, "ORV::Info", MsgIcon::Information);
    }
  }
  // The document may have been changed while its screen was open, so the ledger is read again with
  // the same account and the period and branch in the controls.
  viewLedger();
}

// The temporary lines are this screen's own: its view and print show them,
// the shared ledger never holds them.
void ledger::postDueChallans() {
  // The lines go in under the mark "SIP" and the cash bills under "CSH", so one button's lines are
  // kept apart from the other's. A second press replaces the earlier lines and does not add them
  // twice. The ledger on screen shows them at the next view.
  pa::replaceTemporaryLines(temporary_, "SIP", pa::dueChallanLines(shell_.session));
  shell_.session.ui().message("Posting Over", "ORV::Info", MsgIcon::Information);
}

void ledger::postCashBills() {
  pa::replaceTemporaryLines(temporary_, "CSH", pa::cashBillLines(shell_.session));
  shell_.session.ui().message("Posting Over", "ORV::Info", MsgIcon::Information);
}

// Rebuilds the print list from the schedule, sorting and multi selection options. The account
// chosen before is remembered and chosen again at the end, since loading the list anew can move
// the choice.
void ledger::queryPrintList() {
  const bool byCity = optsort->checkedId() == 2;
  const bool multi = optmulti->checkedId() == 2;
  const std::string before = cmbprintacc->seleval();
  printList_ = pa::ledgerPrintAccounts(shell_.session, optselection->checkedId() == 2 ? printSchedule_ : "", byCity);
  // The list keeps the source function after this method has returned. It therefore shares
  // ownership of its own copy of the rows, and does not refer to printList_, which printLedger()
  // replaces.
  auto rows = std::make_shared<std::vector<pa::LedgerPrintAccount>>(printList_);
  cmbprintacc->multisele = multi;
  cmbprintacc->iorder = byCity ? "city" : "name";
  cmbprintacc->source = [rows, byCity](Session&) {
    // The column sorted by comes first, in step with iorder above: city when sorting by city,
    // otherwise name.
    std::vector<Field> f = byCity ? std::vector<Field>{{"city", 'C', 20, 0}, {"name", 'C', 30, 0}, {"add1", 'C', 30, 0}}
                                  : std::vector<Field>{{"name", 'C', 30, 0}, {"add1", 'C', 30, 0}, {"city", 'C', 20, 0}};
    f.push_back({"tik", 'C', 1, 0});
    f.push_back({"code", 'C', 6, 0});
    f.push_back({"f_msch", 'C', 3, 0});
    auto out = std::make_unique<engine::Cursor>(f, "lgrprint");
    for (const auto& a : *rows)
      out->appendRecord({{"name", Value(a.name)}, {"add1", Value(a.add1)}, {"city", Value(a.city)},
                         {"tik", Value(a.ticked ? "#" : "")}, {"code", Value(a.code)}, {"f_msch", Value(a.schedule)}});
    out->goTop();
    return out;
  };
  // tik is the fourth field in both layouts, so three columns leave it out and four show it. code
  // and f_msch come after it and are not among the columns.
  cmbprintacc->cols = multi ? 4 : 3;
  // Loading comes after the source, order, columns and tick mode have been set, and before the
  // earlier choice is restored.
  cmbprintacc->setSourcetype(3);
  cmbprintacc->setSeleval(before);
  cmdprint->setEnabled(!printList_.empty());
}

void ledger::printLedger() {
  // The ticks are the list's own, this seat's choice; the account master
  // holds none.
  const std::string current = cmbprintacc->seleval();
  // The accounts are read again with the options used for the list, so the print works on current
  // data. Each tick is then fetched from the list by code, because positions may have shifted
  // since the list was loaded.
  printList_ = pa::ledgerPrintAccounts(shell_.session, optselection->checkedId() == 2 ? printSchedule_ : "",
                                       optsort->checkedId() == 2);
  for (pa::LedgerPrintAccount& a : printList_) a.ticked = cmbprintacc->ticked(a.code);
  // The print starts at the account chosen in the list. With codes A, B and C and C chosen, start
  // is 2; if the code is no longer there it stays 0, the first account.
  long start = 0;
  for (std::size_t i = 0; i < printList_.size(); ++i)
    if (printList_[i].code == current) start = static_cast<long>(i);
  // New page and address print are set by the first button of their groups, the other flags by the
  // second. A change in the order of the texts in buildPrintPage() has to be followed here.
  pa::LedgerPrintOptions o;
  o.from = txtpfrom->value().asText();
  o.to = txtpto->value().asText();
  o.branch = branchprint->getbranchcode();
  o.allAccounts = optmethod->checkedId() == 2;
  o.multiSelect = optmulti->checkedId() == 2;
  o.doubleColumn = optformat->checkedId() == 2;
  o.newPagePerAccount = optpagestyle->checkedId() == 1;
  o.confirmation = optstatement->checkedId() == 2;
  o.addressPrint = optaddress->checkedId() == 1;
  o.lastPageNo = static_cast<long>(txtlastpage->value().asNumber());
  o.temporary = temporary_;
  const pa::LedgerPrintResult r = pa::ledgerPrint(shell_.session, xmlobj_, o, printList_, start);
  // The choice moves to the account the print names as next, so another press of Print can go on
  // from there. With three accounts, 2 chooses the third, while 3 or a negative index leaves the
  // choice as it is.
  if (r.nextIndex >= 0 && r.nextIndex < static_cast<long>(printList_.size()))
    cmbprintacc->setSeleval(printList_[static_cast<std::size_t>(r.nextIndex)].code);
  txtlastrow->setText(QString::number(r.lastRow));
  // The last row is shown in either case, but the workbook is opened only when the print produced
  // one.
  if (r.workbook) xmlobj_.xmlshow();
}

void ledger::exitPrint() {
  // The ticks live in the list and go with the screen.
  accept();
}

// accept() and reject() both end in done(), so the temporary lines are dropped whichever way the
// dialog is closed.
void ledger::done(int result) {
  temporary_.clear();
  QDialog::done(result);
}

void ledger::keyPressEvent(QKeyEvent* event) {
  // Escape closes with accept(), like the exit buttons, instead of QDialog's own reject().
  if (event->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool ledger::eventFilter(QObject* watched, QEvent* event) {
  // Enter on the ledger list opens the line. Returning true keeps the key from going further;
  // otherwise the dialog could also take it as a press of its default button. Other keys and other
  // objects get the usual handling.
  if (watched == lstledger->list1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      drillDown();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void openledger(Shell& shell) {
  ledger screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::accr

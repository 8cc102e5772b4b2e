/*
 * Builds one modal report screen per SalesAnalysis kind from a table row and turns its controls
 * into a report run. The constructor creates just the controls the row asks for and leaves the
 * other pointers null, so view() may read for each kind only what that kind's row created. List
 * rows come from byName(), which copies a workspace table into a sorted cursor. view() checks the
 * period, takes the branch from the session's ReportBranchSwitch, runs the matching report on
 * xmlobj_ and shows it when the outcome is Written. The functions outside the unnamed namespace
 * export the same list building.
 */
#include "forms/invr/anasales.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/lbl.h"
#include "data/company_globals.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "forms/invr/cmana.h"
#include "forms/invr/register.h"
#include "forms/invr/report_buttons.h"
#include "forms/invr/stkrpts.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/masters/accounts.h"

namespace orv::forms::invr {

namespace pr = programs::registers;
using engine::Field;
using engine::Value;

namespace {

// What each screen is called and asks for.
struct ScreenRow {
  // The lookup key of rowOf(); each kind has one row in kScreens.
  SalesAnalysis kind;
  // Serves as the dialog's object name and, in upper case with ".SCX" added, as the name given to
  // its ScreenContext: "anagrpsal" becomes "ANAGRPSAL.SCX".
  const char* name;
  const char* caption;  // the serial screen adds the serial word
  // Each flag makes the constructor create one block of controls, in the order of its own if
  // blocks and not of this list: `areas` is last here but its block comes first, above the dates.
  bool book, group, accountGroup, make, party, model, agent, commission, areas;
};
// The flags are filled by position, so a flag added in the middle of ScreenRow shifts those after
// it in each row. The Area row, for example, sets the fourth and the ninth, `make` and `areas`,
// and gets cmbmake and lstarea. A flag cleared here leaves its pointer null, and view() uses the
// pointers of its case without a check, so this table and that switch have to change together.
constexpr ScreenRow kScreens[] = {
    {SalesAnalysis::Group, "anagrpsal", "Group Wise Sales", true, true, false, false, false, false, false, false,
     false},
    {SalesAnalysis::AccountGroup, "anaagmsal", "A/c Group Wise Sales", true, false, true, false, false, false, false,
     false, false},
    {SalesAnalysis::MakeParty, "anacmpmassal", "Company Party Wise Sales", false, false, false, true, false, false,
     false, false, false},
    {SalesAnalysis::PartyMake, "anamascmpsal", "Party/Company/Product Wise Sales", false, false, false, false, true,
     false, false, false, false},
    {SalesAnalysis::PartySerial, "anamascmpesn", "Party/Company/Product Wise Sales", false, false, false, false,
     true, true, false, false, false},
    {SalesAnalysis::Area, "rptareacmpsales", "Area / Company Wise Sales Report", false, false, false, true, false,
     false, false, false, true},
    {SalesAnalysis::Salesman, "anaagtsal", "Sales Man/Company/Product Sales", false, false, false, false, false,
     false, true, true, false},
    {SalesAnalysis::Collection, "anaagtcoll", "Sales Man Wise Collecion", false, false, false, false, false, false,
     true, false, false},
};
// The result of the search is dereferenced as found, so a new SalesAnalysis value needs its row in
// kScreens before a screen can be built for it.
const ScreenRow& rowOf(SalesAnalysis kind) {
  return *std::find_if(std::begin(kScreens), std::end(kScreens), [&](const ScreenRow& r) { return r.kind == kind; });
}

// A master's rows by name: `fields` (name first, code last) of the rows
// `keep` takes.
std::unique_ptr<engine::Cursor> byName(Session& session, const char* alias, const std::string& cursor,
                                       std::vector<Field> fields,
                                       const std::function<bool(engine::Table&)>& keep = {}) {
  // The rows are gathered as plain text first and written to the cursor only after sorting. When
  // no table has the alias, this stays empty and the caller still gets a valid cursor with no
  // records.
  std::vector<std::vector<std::string>> rows;
  if (engine::Table* t = session.workspace().byAlias(alias)) {
    engine::TablePlace place(*t);
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) {
      // An empty `keep` is tested before it is called, since calling an empty std::function
      // throws; without a filter each row is taken.
      if (keep && !keep(*t)) continue;
      std::vector<std::string> row;
      // `tik` is not read from the master: it starts blank for the list's own ticks. The row gets
      // an entry for it all the same, so that row[i] goes on matching fields[i].
      for (const Field& f : fields) row.push_back(f.name == "tik" ? std::string() : t->trimmed(f.name));
      rows.push_back(std::move(row));
    }
  }
  // Rows compare field by field from the first, which is why the name has to lead. Equal names
  // fall to the next field: with name, tik, code, two areas called NORTH have equal blank ticks
  // and are ordered by code, 001 before 002. The comparison is by character value, so capitals
  // sort before small letters.
  std::stable_sort(rows.begin(), rows.end());
  auto out = std::make_unique<engine::Cursor>(fields, cursor);
  for (const auto& row : rows) {
    std::vector<std::pair<std::string, Value>> rec;
    // Relies on each row having been built from the same `fields`, one text per field in the same
    // order.
    for (std::size_t i = 0; i < fields.size(); ++i) rec.emplace_back(fields[i].name, Value(row[i]));
    out->appendRecord(rec);
  }
  out->goTop();
  return out;
}

// The list's alias is "c" plus its name, and the sources in this file name their cursors the same
// way: cmbgroup goes with "ccmbgroup", lstarea with "clstarea". Renaming a list means renaming its
// cursor too. The source is only stored here; setSourcetype() and prepareNewEntry() are left to
// the caller.
controls::dropdownlst* picker(QWidget* parent, const char* name, std::function<std::unique_ptr<engine::Cursor>(Session&)> source,
                              int cols = 1, const char* widths = "300") {
  auto* l = new controls::dropdownlst(parent, name);
  l->source = std::move(source);
  l->ialias = std::string("c") + name;
  l->cols = cols;
  l->colwidth = widths;
  l->setMinimumWidth(360);
  return l;
}

// An unset label falls back to "Serial No.", so the serial screen's title never reads "( Wise)"
// with an empty word.
QString serialWord(const data::CompanyGlobals& company) {
  return QString::fromStdString(company.LBL_SERIAL.empty() ? std::string("Serial No.") : company.LBL_SERIAL);
}

}  // namespace

// Gives other files access to byName(), which is local to this one; an empty `keep` takes each row
// here too.
std::unique_ptr<engine::Cursor> masterRowsByName(Session& session, const char* alias, const std::string& cursor,
                                                 std::vector<Field> fields,
                                                 const std::function<bool(engine::Table&)>& keep) {
  return byName(session, alias, cursor, std::move(fields), keep);
}

// Leaves the source to the caller, whose cursor should be named "c" plus `name` to agree with the
// alias picker() sets.
controls::dropdownlst* analysisPicker(QWidget* parent, const char* name,
                                      std::function<std::unique_ptr<engine::Cursor>(Session&)> source, int cols,
                                      const char* widths) {
  return picker(parent, name, std::move(source), cols, widths);
}

// Joins picker() and byName() for a plain master list, deriving the cursor name from `name` so
// that it agrees with the list's alias.
controls::dropdownlst* analysisMasterList(QWidget* parent, const char* name, const char* alias,
                                          std::vector<engine::Field> fields,
                                          std::function<bool(Session&, engine::Table&)> keep, int cols,
                                          const char* widths) {
  const std::string cursor = std::string("c") + name;
  // The source runs after this function has returned, so it holds copies. For `alias` the copy is
  // of the pointer alone, so the text behind it must outlive the list, as a string literal does.
  return picker(parent, name, [=](Session& ss) {
    std::function<bool(engine::Table&)> take;
    // `take` stays empty when there is no filter, because wrapping an empty `keep` would make
    // byName() call it and throw. Capturing by reference is enough here: `take` is used only
    // during the byName() call below.
    if (keep) take = [&](engine::Table& t) { return keep(ss, t); };
    return byName(ss, alias, cursor, fields, take);
  }, cols, widths);
}

anasales::anasales(Shell& shell, SalesAnalysis kind)
    : shell_(shell),
      kind_(kind),
      ctx_(shell.session, shell.company, (QString(rowOf(kind).name).toUpper() + ".SCX").toStdString()),
      xmlobj_(shell.session, shell.company) {
  const ScreenRow& row = rowOf(kind);
  setObjectName(row.name);
  ctx_.attach(this);
  QString caption = row.caption;
  // PartyMake and PartySerial share one caption in the table; the serial word tells them apart, as
  // in "Party/Company/Product Wise Sales (Serial No. Wise)".
  if (kind == SalesAnalysis::PartySerial) caption += " (" + serialWord(shell.company) + " Wise)";
  setWindowTitle(caption);
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMaximized);
  auto* box = new QVBoxLayout(this);
  box->addStretch(1);
  // The window is frameless and so has no title bar; this heading is where the user sees the
  // caption.
  lblheading = heading(this, "lblheading", caption);
  box->addWidget(lblheading, 0, Qt::AlignHCenter);

  auto* g = new QGridLayout;
  // The next free grid row, shared by all the blocks below. A block that puts two widgets side by
  // side advances it only with the second; one that did not advance it would have the next block
  // land on top of it.
  int line = 0;
  auto labelled = [&](const char* label, QWidget* w) {
    if (label != nullptr) g->addWidget(new controls::lbl(this, "lbl" + w->objectName(), label), line, 0);
    g->addWidget(w, line, 1);
    ++line;
  };
  if (row.areas) {
    lstarea = picker(this, "lstarea", [](Session& ss) {
      return byName(ss, "ara", "clstarea", {{"name", 'C', 20, 0}, {"tik", 'C', 1, 0}, {"code", 'C', 3, 0}});
    }, 2, "300,30");
    // The ticks are this seat's: nothing is written to the area master.
    lstarea->multisele = true;
    lstarea->tikfile = "ara";
    labelled("Select Area", lstarea);
  }
  date = new controls::date(this, "date");
  date->setFixedSize(date->size());
  date->setFrom(Date::today());
  date->setTo(Date::today());
  g->addWidget(date, line++, 0, 1, 2, Qt::AlignHCenter);
  if (row.book) {
    cmbbook = bookList(this, "cmbbook", 'S');
    labelled("Book", cmbbook);
  }
  if (row.group) {
    chkgroup = new QCheckBox("Model Group", this);
    chkgroup->setObjectName("chkgroup");
    g->addWidget(chkgroup, line, 0);
    cmbgroup = picker(this, "cmbgroup", [](Session& ss) {
      return byName(ss, "grp", "ccmbgroup", {{"name", 'C', 30, 0}, {"code", 'C', 3, 0}});
    });
    g->addWidget(cmbgroup, line++, 1);
    // `toggled` fires only on a change, so the list has to start disabled to agree with a box that
    // starts unticked.
    cmbgroup->setEnabled(false);
    connect(chkgroup, &QCheckBox::toggled, cmbgroup, &QWidget::setEnabled);
  }
  if (row.accountGroup) {
    cmbagm = picker(this, "cmbagm", [](Session& ss) {
      return byName(ss, "agm", "ccmbagm", {{"name", 'C', 30, 0}, {"code", 'C', 3, 0}});
    });
    g->addWidget(cmbagm, line++, 1);
  }
  if (row.make) {
    cmbmake = picker(this, "cmbmake", [](Session& ss) {
      return byName(ss, "cmp", "ccmbmake", {{"name", 'C', 30, 0}, {"code", 'C', 3, 0}});
    });
    labelled(row.areas ? "Select Company" : "Company", cmbmake);
  }
  if (row.party) {
    // Parties of a debtors' or creditors' schedule, and the cash sale and
    // cash purchase accounts.
    cmbparty = picker(this, "cmbparty", [](Session& ss) {
      return byName(ss, "mas", "ccmbparty",
                    {{"name", 'C', 40, 0}, {"add1", 'C', 30, 0}, {"city", 'C', 20, 0}, {"code", 'C', 6, 0}},
                    [&](engine::Table& t) {
                      const int atype = static_cast<int>(t.number("atype"));
                      return programs::masters::isPartySchedule(ss, t.trimmed("f_msch")) || atype == 11 ||
                             atype == 12;
                    });
    }, 3, "250,150,100");
    cmbparty->invokemaster = true;
    cmbparty->invokealias = "acc";
    cmbparty->setMinimumWidth(520);
    labelled("Party", cmbparty);
  }
  if (row.model) {
    chkmodel = new QCheckBox("Model Wise", this);
    chkmodel->setObjectName("chkmodel");
    g->addWidget(chkmodel, line, 0);
    cmbmodel = picker(this, "cmbmodel", [](Session& ss) {
      return byName(ss, "prd", "ccmbmodel", {{"name", 'C', 40, 0}, {"code", 'C', 6, 0}});
    });
    cmbmodel->invokemaster = true;
    cmbmodel->invokealias = "prd";
    g->addWidget(cmbmodel, line++, 1);
    // Starts disabled for the same reason as cmbgroup: the unticked box has sent no signal yet.
    cmbmodel->setEnabled(false);
    connect(chkmodel, &QCheckBox::toggled, cmbmodel, &QWidget::setEnabled);
  }
  if (row.agent) {
    cmbagent = picker(this, "cmbagent", [](Session& ss) {
      return byName(ss, "agt", "ccmbagent", {{"name", 'C', 30, 0}, {"code", 'C', 6, 0}});
    });
    cmbagent->invokemaster = true;
    cmbagent->invokealias = "agt";
    labelled("Sales Man", cmbagent);
  }
  if (row.commission) {
    chkcomm = new QCheckBox("Commission Statement", this);
    chkcomm->setObjectName("chkcomm");
    g->addWidget(chkcomm, line++, 1);
  }
  box->addLayout(g);
  box->setAlignment(g, Qt::AlignHCenter);
  // Runs after the blocks above because each list needs its source, alias and columns set first.
  // Lists this kind did not create are null and skipped. cmbbook is not among them, as it comes
  // from bookList() and not from picker().
  for (controls::dropdownlst* l : {lstarea, cmbgroup, cmbagm, cmbmake, cmbparty, cmbmodel, cmbagent})
    if (l != nullptr) {
      l->setSourcetype(3);
      l->prepareNewEntry();
    }
  // This call sets cmdview and cmdexit, so the lines that name and label them have to follow it.
  printAndExit(this, box, cmdview, cmdexit, [this] { view(); }, [this] { leave(); });
  cmdview->setObjectName("cmdview");
  cmdview->setText("&View");
  cmdexit->setText("E&xit");
  // Focus goes to the first control from the top: the area list where there is one, otherwise the
  // From date.
  if (lstarea != nullptr)
    lstarea->Text1->setFocus();
  else
    date->Date1->setFocus();
}

bool anasales::view() {
  Ui& ui = shell_.session.ui();
  if (!periodOk(shell_.session, date)) return false;
  const std::string from = date->from().stored(), to = date->to().stored();
  const ReportBranchSwitch& sw = reportBranchSwitch(shell_.session);
  // The code counts only when the switch is 1; for other values the reports that take a branch get
  // an empty text. With switch 1 and code "02" they get "02", with switch 2 they get "".
  const std::string branch = sw.rpt_branchWise == 1 ? sw.rpt_branchCode : std::string();
  Session& s = shell_.session;
  pr::AnalysisRun run;
  switch (kind_) {
    case SalesAnalysis::Group: {
      // The tick decides and not the list: a group picked before the tick was cleared is not
      // passed on. The options are filled by position, so their order must follow the struct.
      pr::GroupSalesOptions o{from, to, cmbbook->seleval(), bookListName(cmbbook), branch,
                              chkgroup->isChecked() ? cmbgroup->seleval() : std::string()};
      run = pr::groupSales(s, xmlobj_, o);
      break;
    }
    case SalesAnalysis::AccountGroup: {
      pr::AccountGroupOptions o{from, to, cmbbook->seleval(), bookListName(cmbbook), branch, cmbagm->seleval(),
                                bookListName(cmbagm)};
      run = pr::accountGroupSales(s, xmlobj_, o);
      break;
    }
    case SalesAnalysis::MakeParty:
      run = pr::makePartySales(s, xmlobj_, {from, to, cmbmake->seleval(), bookListName(cmbmake), branch});
      break;
    // The last value, left empty here, is where the serial report below passes its model.
    case SalesAnalysis::PartyMake: run = pr::partyMakeSales(s, xmlobj_, {from, to, cmbparty->seleval(), {}}); break;
    case SalesAnalysis::PartySerial:
      // The model counts only while Model Wise is ticked, whatever cmbmodel still holds.
      run = pr::partySerialSales(
          s, xmlobj_, {from, to, cmbparty->seleval(), chkmodel->isChecked() ? cmbmodel->seleval() : std::string()});
      break;
    case SalesAnalysis::Area:
      // The areas go as the codes ticked in lstarea; the NoArea outcome has its own message below.
      run = pr::areaSales(s, xmlobj_, {from, to, cmbmake->seleval(), bookListName(cmbmake), lstarea->tickedCodes()});
      break;
    case SalesAnalysis::Salesman:
      run = pr::salesmanSales(s, xmlobj_,
                              {from, to, cmbagent->seleval(), bookListName(cmbagent), branch, chkcomm->isChecked()});
      break;
    case SalesAnalysis::Collection:
      // Passes a constant false where Salesman reads its box, because chkcomm is null on the
      // Collection screen.
      run = pr::salesmanCollection(s, xmlobj_, {from, to, cmbagent->seleval(), bookListName(cmbagent), branch, false});
      break;
  }
  // Only Written shows the workbook and returns true. The other outcomes give their message and
  // fall through to false, and the dialog stays open so that the choices can be changed and tried
  // again.
  switch (run.outcome) {
    case pr::AnalysisOutcome::Written: xmlobj_.xmlshow(); return true;
    case pr::AnalysisOutcome::NoParty: ui.message("No Party Found", "ORV:Error", MsgIcon::Stop); break;
    case pr::AnalysisOutcome::NoArea: ui.message("No Area Selected !! ", "ORV Error", MsgIcon::Stop); break;
    case pr::AnalysisOutcome::NoTransaction:
      if (kind_ == SalesAnalysis::Area)
        ui.message("No Transaction !!", "ORV::Error", MsgIcon::Stop);
      else if (kind_ == SalesAnalysis::AccountGroup)
        ui.message("No Transaction", "ORV:Error", MsgIcon::Stop);
      else
        ui.message("No Transaction Found", "ORV:Error", MsgIcon::Stop);
      break;
  }
  return false;
}

namespace {

// The screen lives on the stack, so runModal() must not return before the dialog is done with; the
// screen is destroyed right after.
void open(Shell& shell, SalesAnalysis kind) {
  anasales screen(shell, kind);
  masters::runModal(shell.session, screen);
}

}  // namespace

// Each of these binds one kind, which gives them all the plain Shell& signature that the menu's
// button table stores.
void openanagrpsal(Shell& shell) { open(shell, SalesAnalysis::Group); }
void openanaagmsal(Shell& shell) { open(shell, SalesAnalysis::AccountGroup); }
void openanacmpmassal(Shell& shell) { open(shell, SalesAnalysis::MakeParty); }
void openanamascmpsal(Shell& shell) { open(shell, SalesAnalysis::PartyMake); }
void openanamascmpesn(Shell& shell) { open(shell, SalesAnalysis::PartySerial); }
void openrptareacmpsales(Shell& shell) { open(shell, SalesAnalysis::Area); }
void openanaagtsal(Shell& shell) { open(shell, SalesAnalysis::Salesman); }
void openanaagtcoll(Shell& shell) { open(shell, SalesAnalysis::Collection); }

}  // namespace orv::forms::invr

// The old data import over old folders written by python-dbf (another DBF
// implementation): the folder file, the refusals of bad folders and values
// with nothing written, the masters merge and its carried codes, a second run
// that adds nothing, a full code space, a killed run, and the old folder left
// byte for byte as it was.
#include "programs/util/old_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/installation.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "engine/text.h"
#include "support/file_bytes.h"
#include "support/processes.h"
#include "support/temp_dir.h"
#include "support/test_company.h"

namespace orv::programs::util {
namespace {

namespace fs = std::filesystem;
using engine::Value;

// An exit status of 0 from the interpreter means the module was imported. The result decides
// whether the corpus can be built at all, and through it whether the tests on the OldImport
// fixture run or are skipped.
bool oldImportHavePythonDbf() { return std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0; }

// The corpus, written once for the suite.
struct OldImportCorpus {
  // Members are destroyed after the destructor's body has run, so the folder still exists when the
  // body restores the permissions.
  orv::testing::TempDir tmp{"orv_old_corpus"};
  // Stays false when the module cannot be imported or the script ends with a non-zero status.
  // SetUp reads it and skips the test in both cases.
  bool made = false;
  OldImportCorpus() {
    if (!oldImportHavePythonDbf()) return;
    // The script lies in the source tree and is run with -B, which keeps Python from writing
    // bytecode files beside it. The quotes around both paths let them hold blanks.
    const std::string script = std::string(ORV_SOURCE_DIR) + "/tests/programs/util/old_data/make_corpus.py";
    // Standard output alone is discarded here, so the script's error text still reaches the test
    // log when the corpus cannot be written.
    made = std::system(("/usr/bin/python3 -B '" + script + "' '" + tmp.str() + "' >/dev/null").c_str()) == 0;
  }
  ~OldImportCorpus() {
    // The read-only copy is made writable again so that it can be removed.
    std::error_code ec;
    // The folder comes before its files, because its entries cannot be listed or changed without
    // rights on the folder itself. The error code overloads are used so that a corpus that was not
    // written, and so has no such folder, throws nothing out of the destructor.
    fs::permissions(tmp.dir / "readonly", fs::perms::owner_all, ec);
    for (const auto& f : fs::directory_iterator(tmp.dir / "readonly", ec))
      fs::permissions(f.path(), fs::perms::owner_read | fs::perms::owner_write, ec);
  }
  // Joins the name to the corpus path and does not check that the folder exists; a wrong name
  // shows up later as a load problem.
  std::string folder(const std::string& name) const { return (tmp.dir / name).string(); }
};

// The static is built on the first call and lives until the process ends, so the script runs once
// however many tests ask. Tests share these folders and must not change them, or later tests would
// read altered data.
OldImportCorpus& oldImportCorpus() {
  static OldImportCorpus corpus;
  return corpus;
}

// Every file of a folder: name -> bytes and modification time.
std::map<std::string, std::string> oldImportFolderState(const std::string& folder) {
  // Keyed by file name, so two states compare equal whatever order the directory is listed in, and
  // an added or removed file shows as a differing key.
  std::map<std::string, std::string> out;
  for (const auto& f : fs::directory_iterator(folder)) {
    struct stat st {};
    ::stat(f.path().c_str(), &st);
    // The time is kept to the nanosecond next to the bytes, so a file rewritten with the same
    // content still counts as changed.
    out[f.path().filename().string()] = orv::testing::readFile(f.path().string()) + "|" +
                                        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }
  return out;
}

class OldImport : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp at once, so no table is opened or seeded and the test body does
  // not run.
  void SetUp() override {
    if (!oldImportCorpus().made) GTEST_SKIP() << "/usr/bin/python3 cannot import dbf (Debian package python3-dbf)";
    // Must come before the rows below, since table() looks its tables up in the workspace that
    // this call fills.
    company.openAsAdministrator(session);
    // The open company: a category, a transporter, an account, a city and
    // a cash book that the old folder also holds.
    table("stc").appendRecord({{"code", Value("T01")}, {"name", Value("VAT 5%")}, {"strate", Value(5.0)},
                               {"cst", Value(0.0)}, {"f_maso", Value("X00001")}});
    table("tpt").appendRecord({{"code", Value("001")}, {"name", Value("FAST CARGO")}});
    // The zero opening balance matters: the merge test reads it back as 0.00 to show that the old
    // folder's balance for this name was not taken over.
    table("mas").appendRecord({{"code", Value("R10001")}, {"name", Value("RAM TRADERS")}, {"add1", Value("MG ROAD")},
                               {"city", Value("PUNE")}, {"opbal", Value(0.0)}});
    table("ara").appendRecord({{"code", Value("001")}, {"name", Value("PUNE")}, {"pin", Value("411002")}});
    table("bk").appendRecord({{"code", Value("C01")}, {"name", Value("CASH")}});
  }
  // Tables are closed here, while the company's folder still exists; the folder goes later, when
  // the company member is destroyed.
  void TearDown() override { session.workspace().closeAll(); }
  // The alias must be one the session has open, as the looked-up pointer is dereferenced directly.
  engine::Table& table(const char* alias) { return *session.workspace().byAlias(alias); }

  // Every row of the masters and vouchers the run may write, as text.
  std::vector<std::string> companyState() {
    // Tests take this list before and after a run and compare the two, so one changed field, an
    // added row or a changed row order makes them differ. Clearing each table's order first gives
    // record order whichever index was in use. The tables are left without an order and at their
    // end.
    std::vector<std::string> out;
    for (const char* alias : {"stc", "tpt", "agt", "sch", "mas", "ara", "bk", "tcbl"}) {
      engine::Table& t = table(alias);
      t.setOrder("");
      for (t.goTop(); !t.eof(); t.skip()) {
        std::string row = std::string(alias) + ":";
        for (const auto& f : t.fields()) row += t.text(f.name) + "|";
        out.push_back(row);
      }
    }
    return out;
  }
  // The first row of `alias` whose `field` (trimmed) is `value`; fields by name.
  std::map<std::string, std::string> rowWhere(const char* alias, const char* field, const std::string& value) {
    // The match is on the exact text, case included, which lets the tests tell PUNE from Pune. An
    // empty map means that no row matched. Calling at() on it throws, so tests check for emptiness
    // first where a clear failure message matters.
    engine::Table& t = table(alias);
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed(field) == value) {
        std::map<std::string, std::string> row;
        // Values are trimmed but the key is the field name as the table gives it, which is why the
        // tests ask for NAME and CODE in capitals although they search by small letters.
        for (const auto& f : t.fields()) row[f.name] = std::string(engine::trim(t.text(f.name)));
        return row;
      }
    return {};
  }
  std::vector<std::map<std::string, std::string>> rowsWhere(const char* alias, const char* field, const std::string& value) {
    // Same search as rowWhere, but it goes on to the end. The rows come in record order, so an
    // index into the result follows the order in which the run appended them.
    std::vector<std::map<std::string, std::string>> out;
    engine::Table& t = table(alias);
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed(field) == value) {
        std::map<std::string, std::string> row;
        for (const auto& f : t.fields()) row[f.name] = std::string(engine::trim(t.text(f.name)));
        out.push_back(row);
      }
    return out;
  }
  std::unique_ptr<OldData> load(const std::string& folder) {
    OldImportLoad l = loadOldData(session, oldImportCorpus().folder(folder));
    // EXPECT is used because ASSERT can only stand in a function returning void. After a failed
    // load the pointer may be null, so callers test it before going on.
    EXPECT_TRUE(l.problem.empty()) << l.problem;
    return std::move(l.data);
  }

  // Declaration order matters: the session is destroyed first, then the user interface it was
  // constructed with, and the company's folder last.
  orv::testing::TestCompany company{"orv_old_import"};
  ScriptedUi ui;
  Session session{ui};
};

// ---------------------------------------------------------------- DATAPATH.TXT

struct OldImportDataPathCase {
  // Becomes the end of the test's name, so it may hold letters and digits but no blanks or
  // punctuation.
  const char* name;
  std::string text;
  std::vector<std::string> entries;  // "firmcode=path"
};
// Lets the test library print the case by its name in failure messages instead of dumping the
// bytes of the structure.
void PrintTo(const OldImportDataPathCase& c, std::ostream* os) { *os << c.name; }

// The heading line gives no entry in these cases. In the byte order mark case the literal is split
// in two on purpose: the f of firmcode is a hexadecimal digit and would otherwise be read as part
// of the last escape. The length cases show the limits at work: 60 letters of path come back as
// 50, and TTX comes back as TT.
const OldImportDataPathCase kOldImportDataPathCases[] = {
    {"Empty", "", {}},
    {"HeadingsOnly", "firmcode,PATH\n", {}},
    {"OneEntry", "firmcode,PATH\nTT,/old/tt/\n", {"TT=/old/tt/"}},
    {"CrLfAndBlankLines", "firmcode,PATH\r\n\r\nTT,/old/tt/\r\n\r\nAB,/old/ab/\r\n", {"TT=/old/tt/", "AB=/old/ab/"}},
    {"ByteOrderMark", "\xEF\xBB\xBF" "firmcode,PATH\nTT,/old/tt/", {"TT=/old/tt/"}},
    {"QuotedValuesAndBlanks", "\"firmcode\",\"PATH\"\n \"TT\" , \"C:\\ORV\\DATA\\\" \n", {"TT=C:\\ORV\\DATA\\"}},
    {"ALineWithoutACommaIsSkipped", "firmcode,PATH\ngarbage\nTT,/x/\n", {"TT=/x/"}},
    {"APathOverFiftyCharactersIsCut", "firmcode,PATH\nTT," + std::string(60, 'p') + "\n", {"TT=" + std::string(50, 'p')}},
    {"AFirmCodeOverTwoIsCut", "firmcode,PATH\nTTX,/x/\n", {"TT=/x/"}},
};

// Built on the plain parameter fixture and not on OldImport, since the parser takes text alone.
// These cases therefore run even where the Python module is not installed.
class OldImportDataPath : public ::testing::TestWithParam<OldImportDataPathCase> {};

TEST_P(OldImportDataPath, ParsesWithoutFailing) {
  std::vector<std::string> got;
  // Code and path are joined into one string, so a single comparison checks the count, the order
  // and both values, and a failure prints the two lists.
  for (const OldDataPathEntry& e : parseDataPathText(GetParam().text)) got.push_back(e.firmcode + "=" + e.path);
  EXPECT_EQ(got, GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(Lines, OldImportDataPath, ::testing::ValuesIn(kOldImportDataPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OldImport, TheFirstEntryOfTheCompanyIsProposedAndNoFileProposesNothing) {
  // No folder file has been written yet, and that gives an empty proposal, not an error.
  EXPECT_EQ(proposedOldFolder(session), "");
  const std::string file = (company.dir / "datapath.txt").string();  // found ignoring case
  // The company is TT. The AB line is passed over, the small-letter tt matches and gives /first/,
  // and the later TT line is not reached.
  orv::testing::writeFile(file, "firmcode,PATH\nAB,/other/\ntt,/first/\nTT,/second/\n");
  EXPECT_EQ(proposedOldFolder(session), "/first/");
  // The same file is overwritten without the company's line. The changed answer also shows that
  // the file is read again on each call.
  orv::testing::writeFile(file, "firmcode,PATH\nAB,/other/\n");
  EXPECT_EQ(proposedOldFolder(session), "");
}

// ---------------------------------------------------------------- bad folders

struct OldImportBadFolderCase {
  const char* name;
  const char* folder;  // in the corpus; "" = the text below as typed
  const char* typed;
  // Matched as a substring, so the rest of the message may be reworded without touching the table.
  const char* problem;  // a part of the message
};
void PrintTo(const OldImportBadFolderCase& c, std::ostream* os) { *os << c.name; }

// A row fills either the corpus folder or the typed text and leaves the other empty. Where a table
// is at fault, the expected text begins with its file name, so the message must say which file the
// user has to look at.
const OldImportBadFolderCase kOldImportBadFolders[] = {
    {"Blank", "", "   ", "Old Data Path is blank"},
    {"NoSuchFolder", "", "/nonexistent/old/", "does not exist"},
    {"ATableMissing", "missing", "", "TTMAS.DBF: missing"},
    {"ItsMemoFileGone", "nomemo", "", "memo file"},
    {"ACountBeyondTheFile", "damaged_count", "", "counts 50 records"},
    {"AHeaderReachingIntoTheRows", "damaged_header", "", "header length"},
    {"AFileCutInsideARow", "damaged_cut", "", "but the file holds"},
    {"AKeyAsANumber", "foreign_unq", "", "TTTWSLH.DBF: field UNQ is of type N"},
    {"NoAddressLine", "foreign_add1", "", "TTMAS.DBF: field ADD1 is missing"},
};

// OldImport already derives from the library's Test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class OldImportBadFolder : public OldImport, public ::testing::WithParamInterface<OldImportBadFolderCase> {};

TEST_P(OldImportBadFolder, IsNamedAndNothingIsOpened) {
  const OldImportBadFolderCase& c = GetParam();
  // An empty folder name selects the typed text, which is passed on exactly as it stands, blanks
  // included.
  const std::string folder = *c.folder ? oldImportCorpus().folder(c.folder) : c.typed;
  const auto before = companyState();
  const OldImportLoad l = loadOldData(session, folder);
  // A refused load gives no data and a filled problem text; the two are checked together because
  // callers rely on either one.
  EXPECT_EQ(l.data, nullptr);
  EXPECT_NE(l.problem.find(c.problem), std::string::npos) << l.problem;
  EXPECT_EQ(companyState(), before);
}

INSTANTIATE_TEST_SUITE_P(Folders, OldImportBadFolder, ::testing::ValuesIn(kOldImportBadFolders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OldImport, TheCompanysOwnFolderIsRefused) {
  // The slash added at the end makes the path differ in spelling from the stored one, so the
  // refusal has to recognise the folder and not just compare the same text.
  const OldImportLoad l = loadOldData(session, company.dataFolder.string() + "/");
  EXPECT_EQ(l.data, nullptr);
  EXPECT_NE(l.problem.find("the open company's own folder"), std::string::npos) << l.problem;
}

// ---------------------------------------------------------------- values

TEST_F(OldImport, ANumberTooWideOrNoNumberRefusesTheRunWithNothingWritten) {
  // The folder itself loads without a problem. Bad values come to light later, when the plan is
  // made.
  auto old = load("wide");
  ASSERT_NE(old, nullptr);
  const OldImportPlan plan = planOldImport(session, *old);
  auto listed = [&](const std::string& part) {
    return std::any_of(plan.refused.begin(), plan.refused.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(listed("OPBAL \"12a.00\" is not a number")) << ::testing::PrintToString(plan.refused);
  EXPECT_TRUE(listed("OPBAL")) << ::testing::PrintToString(plan.refused);
  // The text that is no number also mentions OPBAL, so a plain search for OPBAL could be met by
  // that line alone. Excluding 12a proves that the amount too wide for the field has a refusal of
  // its own, naming the account.
  EXPECT_TRUE(std::any_of(plan.refused.begin(), plan.refused.end(), [](const std::string& l) {
    return l.find("SHYAM STORES: OPBAL") != std::string::npos && l.find("12a") == std::string::npos;
  })) << "the amount beyond the company's width: " << ::testing::PrintToString(plan.refused);
  const auto before = companyState();
  // The run is started although the plan already lists refusals, to show that it refuses by itself
  // and does not depend on the caller having looked at the plan.
  const OldImportResult r = runOldImport(session, *old);
  EXPECT_FALSE(r.done);
  EXPECT_NE(r.refusal.find("cannot be taken"), std::string::npos) << r.refusal;
  EXPECT_EQ(companyState(), before);
}

TEST_F(OldImport, ACutNameIsNamedInTheQuestion) {
  auto old = load("cutonly");
  ASSERT_NE(old, nullptr);
  const OldImportPlan plan = planOldImport(session, *old);
  // A text that is too long is cut and reported, unlike a bad number: it goes into the cut list,
  // the refused list stays empty and the run may go ahead.
  EXPECT_TRUE(plan.refused.empty()) << ::testing::PrintToString(plan.refused);
  ASSERT_EQ(plan.cut.size(), 1u) << ::testing::PrintToString(plan.cut);
  EXPECT_NE(plan.cut[0].find("SHYAM STORES AND GENERAL SUPPLIERS."), std::string::npos) << plan.cut[0];
  // The user must see the cut before agreeing, so the same line has to appear in the question that
  // the plan puts together.
  EXPECT_NE(plan.question().find(plan.cut[0]), std::string::npos);
  const OldImportResult r = runOldImport(session, *old);
  ASSERT_TRUE(r.done) << r.refusal;
  // The stored name is the first 30 characters of the old one, so SUPPLIERS ends as SUPPL.
  EXPECT_EQ(rowWhere("mas", "name", "SHYAM STORES AND GENERAL SUPPL").at("ADD1"), "STATION RD");
}

// ---------------------------------------------------------------- the merge

TEST_F(OldImport, TheCountsOfThePlanAreWhatTheRunAdds) {
  // The old folder also holds RAM TRADERS, PUNE and CASH, which the company already has; the
  // expected numbers below leave such matches out.
  auto old = load("complete");
  ASSERT_NE(old, nullptr);
  const OldImportPlan plan = planOldImport(session, *old);
  EXPECT_TRUE(plan.refused.empty()) << ::testing::PrintToString(plan.refused);
  EXPECT_EQ(plan.categories, 2);
  EXPECT_EQ(plan.transporters, 1);
  EXPECT_EQ(plan.agents, 1);
  EXPECT_EQ(plan.accounts, 4);  // two SHYAM STORES, KIRAN & CO, CAFE CORNER
  EXPECT_EQ(plan.cities, 2);    // NASHIK and Pune
  EXPECT_EQ(plan.books, 1);
  // Taken after the plan and before the run, so the differences below are the run's own additions.
  const std::size_t accounts = table("mas").count(), cities = table("ara").count(), stc = table("stc").count();
  const OldImportResult r = runOldImport(session, *old);
  ASSERT_TRUE(r.done) << r.refusal;
  // Accounts: the four, and the new bank book's own account.
  EXPECT_EQ(table("mas").count(), accounts + 4 + 1);
  EXPECT_EQ(table("ara").count(), cities + 2);
  EXPECT_EQ(table("stc").count(), stc + 2);
}

TEST_F(OldImport, MastersAreMergedByNameAndCarryTheirCodes) {
  auto old = load("complete");
  ASSERT_NE(old, nullptr);
  const OldImportResult r = runOldImport(session, *old);
  ASSERT_TRUE(r.done) << r.refusal;

  // Same name and rate: the name and CST rate rewritten, its accounts kept.
  const auto vat5 = rowWhere("stc", "code", "T01");
  EXPECT_EQ(vat5.at("NAME"), "vat 5%");
  EXPECT_EQ(vat5.at("CST"), "2.00");
  EXPECT_EQ(vat5.at("F_MASO"), "X00001");
  // Same name at another rate: a new category, next number, old type letter,
  // no posting accounts, logged as needing them.
  const auto vat12 = rowWhere("stc", "strate", "12.50");
  // The number runs on across the type letters: T01 is taken, this category becomes T02, and
  // EXEMPT GOODS below becomes F03, not F01.
  EXPECT_EQ(vat12.at("CODE"), "T02");
  EXPECT_EQ(vat12.at("NAME"), "VAT 5%");
  EXPECT_EQ(vat12.at("F_MASO"), "");
  EXPECT_EQ(rowWhere("stc", "name", "EXEMPT GOODS").at("CODE"), "F03");
  // The whole line is compared, because it tells the user which new category still lacks its
  // accounts and under which code to find it.
  EXPECT_NE(std::find(r.log.begin(), r.log.end(), "VAT 5%: tax category added as T02; it needs its posting accounts"),
            r.log.end());

  // Transporters: the old name written back; a new one numbered on.
  EXPECT_EQ(rowWhere("tpt", "code", "001").at("NAME"), "fast cargo");
  const auto roadLines = rowWhere("tpt", "name", "ROAD LINES");
  ASSERT_FALSE(roadLines.empty());
  EXPECT_EQ(roadLines.at("CODE"), "002");
  const auto agent = rowWhere("agt", "name", "SHAH AGENCY");
  ASSERT_FALSE(agent.empty());
  // The agent's code is checked by width alone; its value is used further down to prove that the
  // account's link was carried.
  EXPECT_EQ(agent.at("CODE").size(), 6u);
  const auto debtors = rowWhere("sch", "name", "OLD DEBTORS");
  ASSERT_FALSE(debtors.empty());
  EXPECT_EQ(debtors.at("CODE")[0], 'B');
  EXPECT_EQ(debtors.at("SCHTYPE"), "1");

  // A matched account is left as it was (the old one's balance not taken).
  const auto ram = rowsWhere("mas", "name", "RAM TRADERS");
  ASSERT_EQ(ram.size(), 1u);
  EXPECT_EQ(ram[0].at("CODE"), "R10001");
  EXPECT_EQ(ram[0].at("OPBAL"), "0.00");
  // One name in two cities: two accounts, each whole, codes carried.
  const auto shyam = rowsWhere("mas", "name", "SHYAM STORES");
  ASSERT_EQ(shyam.size(), 2u);
  // The rows come back in the order they were appended, so the first is the PUNE account and the
  // second the NASHIK one.
  EXPECT_EQ(shyam[0].at("CITY"), "PUNE");
  EXPECT_EQ(shyam[0].at("OPBAL"), "1200.00");
  EXPECT_EQ(shyam[0].at("PIN"), "411001");
  // Links must hold this company's codes: ROAD LINES was added as 002, while the other account's
  // FAST CARGO was matched to the existing 001.
  EXPECT_EQ(shyam[0].at("F_MTPT"), "002");
  EXPECT_EQ(shyam[0].at("F_MAGT"), agent.at("CODE"));
  EXPECT_EQ(shyam[0].at("F_MSCH"), debtors.at("CODE"));
  EXPECT_EQ(shyam[0].at("CODE")[0], 'S');
  EXPECT_EQ(shyam[1].at("CITY"), "NASHIK");
  EXPECT_EQ(shyam[1].at("OPBAL"), "-300.00");
  EXPECT_EQ(shyam[1].at("F_MTPT"), "001");
  EXPECT_NE(shyam[0].at("CODE"), shyam[1].at("CODE"));
  // Text in code page 850 comes in as it reads.
  EXPECT_FALSE(rowWhere("mas", "name", "CAF\u00c9 CORNER").empty());
  // Deleted and uncounted old rows, and book accounts, never come in.
  for (const char* name : {"GONE TRADERS", "UNCOUNTED", "CASH"})
    EXPECT_TRUE(rowWhere("mas", "name", name).empty()) << name;
  EXPECT_TRUE(rowWhere("mas", "code", "B01BBB").empty());
  EXPECT_EQ(rowsWhere("mas", "name", "OLD BANK").size(), 1u) << "the new book's own account only";

  // Cities: only the missing ones, by the city master's rule; the one the
  // company had is kept as it was.
  const auto pune = rowsWhere("ara", "name", "PUNE");
  // The exact search finds one PUNE because the old folder's Pune is kept apart as a city of its
  // own, checked at the end of this block.
  ASSERT_EQ(pune.size(), 1u);
  EXPECT_EQ(pune[0].at("CODE"), "001");
  EXPECT_EQ(pune[0].at("PIN"), "411002");
  const auto nashik = rowWhere("ara", "name", "NASHIK");
  ASSERT_FALSE(nashik.empty());
  EXPECT_EQ(nashik.at("PIN"), "422001");
  EXPECT_EQ(nashik.at("CODE").size(), 3u);
  EXPECT_NE(nashik.at("CODE"), "001");
  EXPECT_FALSE(rowWhere("ara", "name", "Pune").empty()) << "a city differing in case is another city";

  // Books: the new one through the book master's save, with its account
  // and the carried schedule.
  const auto bank = rowWhere("bk", "name", "OLD BANK");
  ASSERT_FALSE(bank.empty());
  EXPECT_EQ(bank.at("CODE")[0], 'B');
  const auto bankSchedule = rowWhere("sch", "name", "OLD BANK ACCOUNTS");
  ASSERT_FALSE(bankSchedule.empty());
  EXPECT_EQ(bank.at("F_MSCH"), bankSchedule.at("CODE"));
  // A book's own account carries the book's code followed by BBB. No account B01BBB may exist, as
  // checked above, so the new bank must have received a code other than B01.
  const auto bankAccount = rowWhere("mas", "code", bank.at("CODE") + "BBB");
  ASSERT_FALSE(bankAccount.empty());
  EXPECT_EQ(bankAccount.at("NAME"), "OLD BANK");
  EXPECT_EQ(bankAccount.at("F_MSCH"), bankSchedule.at("CODE"));
  EXPECT_EQ(rowsWhere("bk", "name", "CASH").size(), 1u);
}

TEST_F(OldImport, ASecondRunAddsNothing) {
  auto old = load("complete");
  ASSERT_NE(old, nullptr);
  // Both runs use the same loaded data, so a run must leave it fit to be planned and run again.
  ASSERT_TRUE(runOldImport(session, *old).done);
  const auto once = companyState();
  const OldImportPlan plan = planOldImport(session, *old);
  // Added up in one sum, since a count above zero in any master means that a row written by the
  // first run was not recognised.
  EXPECT_EQ(plan.categories + plan.transporters + plan.agents + plan.schedules + plan.accounts + plan.cities + plan.books, 0);
  const OldImportResult again = runOldImport(session, *old);
  ASSERT_TRUE(again.done) << again.refusal;
  // The second run still reports success: having nothing to add is not a refusal.
  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(companyState(), once);
}

TEST_F(OldImport, SmallLetterFileNamesAndAFolderWithoutAMarkAreRead) {
  auto small = load("smallnames");
  ASSERT_NE(small, nullptr);
  // This folder is only planned, not run, so the company is still as seeded when the next folder
  // is taken in.
  EXPECT_EQ(planOldImport(session, *small).accounts, 4);
  auto nomark = load("nomark");
  ASSERT_NE(nomark, nullptr);
  const OldImportResult r = runOldImport(session, *nomark);
  ASSERT_TRUE(r.done) << r.refusal;
  // DOS 437 bytes read in a DOS page, and the page named in the log.
  EXPECT_FALSE(rowWhere("mas", "name", "CAF\u00c9 CORNER").empty());
  // The accented letter has the same byte in code pages 437 and 850, so the name alone cannot tell
  // which page was used. The log line is what informs the user that a page was assumed.
  EXPECT_TRUE(std::any_of(r.log.begin(), r.log.end(),
                          [](const std::string& l) { return l.find("read as code page") != std::string::npos; }))
      << ::testing::PrintToString(r.log);
}

TEST_F(OldImport, TheOldFolderIsLeftByteForByte) {
  for (const char* name : {"complete", "readonly"}) {
    const std::string folder = oldImportCorpus().folder(name);
    const auto before = oldImportFolderState(folder);
    {
      // The inner block destroys the loaded data before the folder is read again, so anything
      // written while closing the old tables would be caught too.
      auto old = load(name);
      ASSERT_NE(old, nullptr) << name;
      ASSERT_TRUE(runOldImport(session, *old).done) << name;
    }
    EXPECT_EQ(oldImportFolderState(folder), before) << name;
  }
}

TEST_F(OldImport, WithoutTheFullRightNothingIsWritten) {
  // Rights are granted below the full level, and the user is changed after the company was opened.
  // The load still succeeds, which shows that the run itself checks the right at the moment it
  // starts.
  data::grantRights(company.dataFolder.string(), "TT", "CLERK", "spcact", 6);
  data::companyGlobals(session).usercd = "CLERK";
  auto old = load("complete");
  ASSERT_NE(old, nullptr);
  const auto before = companyState();
  const OldImportResult r = runOldImport(session, *old);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.refusal, "You are not authorized");
  EXPECT_EQ(companyState(), before);
}

TEST_F(OldImport, EscStopsTheRunWithNothingWritten) {
  auto old = load("complete");
  ASSERT_NE(old, nullptr);
  const auto before = companyState();
  int logged = 0;
  OldImportProgress progress;
  progress.log = [&](const std::string&) { ++logged; };
  // Asked during the run, this answers no until five lines have been logged. The stop thus falls
  // in the middle of the work, and the check on the count below proves that it did not come before
  // the start.
  progress.stopRequested = [&] { return logged >= 5; };  // after the first accounts
  const OldImportResult r = runOldImport(session, *old, progress);
  EXPECT_FALSE(r.done);
  EXPECT_GE(logged, 5);
  EXPECT_EQ(companyState(), before);
}

// A company whose code space of one master is full: the run is refused
// naming the master, with nothing written.
struct OldImportFullCase {
  const char* name;
  const char* alias;
  // The row holding the highest code of that master; it is appended before the run so that
  // numbering finds no code left.
  std::vector<std::pair<std::string, Value>> row;
  const char* master;
};
void PrintTo(const OldImportFullCase& c, std::ostream* os) { *os << c.name; }

// Numbering goes on from the highest number, whatever the letter in front: after T99 or S99 the
// next would be 100, which does not fit two digits. Transporters have three digits and agents six,
// so their limits are 999 and 999999.
const OldImportFullCase kOldImportFullCases[] = {
    {"TaxCategoriesAt99", "stc", {{"code", Value("T99")}, {"name", Value("LAST")}}, "tax categories"},
    {"TransportersAt999", "tpt", {{"code", Value("999")}, {"name", Value("LAST")}}, "transporters"},
    {"AgentsAtSixNines", "agt", {{"code", Value("999999")}, {"name", Value("LAST")}}, "agents"},
    {"SchedulesAt99", "sch", {{"code", Value("B99")}, {"name", Value("LAST")}}, "schedules"},
    {"BooksAt99", "bk", {{"code", Value("S99")}, {"name", Value("LAST")}}, "books"},
};

class OldImportFullCodes : public OldImport, public ::testing::WithParamInterface<OldImportFullCase> {};

TEST_P(OldImportFullCodes, RefuseTheRunNamingTheMaster) {
  table(GetParam().alias).appendRecord(GetParam().row);
  auto old = load("full");
  ASSERT_NE(old, nullptr);
  // Taken after the full row was appended, so that row belongs to the state the refusal must leave
  // alone.
  const auto before = companyState();
  const OldImportResult r = runOldImport(session, *old);
  EXPECT_FALSE(r.done);
  EXPECT_NE(r.refusal.find(GetParam().master), std::string::npos) << r.refusal;
  EXPECT_EQ(companyState(), before);
}

INSTANTIATE_TEST_SUITE_P(Masters, OldImportFullCodes, ::testing::ValuesIn(kOldImportFullCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OldImport, AKillMidRunLeavesTheCompanyAsBefore) {
  const auto before = companyState();
  // The parent lets go of its tables before the child opens the same company, so the child works
  // with a session and tables of its own.
  session.workspace().closeAll();
  const std::string folder = oldImportCorpus().folder("complete");
  const int status = orv::testing::runChild([&] {
    ScriptedUi childUi;
    Session child{childUi};
    company.open(child);
    OldImportLoad l = loadOldData(child, folder);
    // Exit codes 5 and 6 tell a failed load from a run that was not interrupted. _Exit runs no
    // destructors, so the child does not remove the temporary folders that the parent still needs.
    if (!l.data) std::_Exit(5);
    OldImportProgress progress;
    progress.log = [](const std::string& line) {
      // SIGKILL cannot be caught, so no destructor or cleanup code runs in the child, just as with
      // a power cut to the process.
      if (line.find("SHYAM STORES") != std::string::npos) std::raise(SIGKILL);  // amid the accounts
    };
    runOldImport(child, *l.data, progress);
    std::_Exit(6);  // the run ended: the kill did not come
  });
  // Asserted first: had the child ended in another way, the comparison below would say nothing
  // about an interrupted run.
  ASSERT_TRUE(orv::testing::killedBySigkill(status)) << status;
  // The company is opened afresh, so the state compared is what the next user would find after the
  // kill.
  company.open(session);
  EXPECT_EQ(companyState(), before);
}

}  // namespace
}  // namespace orv::programs::util

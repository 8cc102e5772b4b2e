// The previous-year balance transfer: which years are offered, what each
// account of the other year becomes in this one (set, added under a new
// code, found again, in conflict), the books' openings, the question's
// counts, the refusals of a bad other year, and that the openings balance
// and a second run changes nothing.
#include "programs/util/balance_transfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/path.h"
#include "engine/table.h"
#include "engine/test_hooks.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/trialbld.h"
#include "support/processes.h"
#include "support/test_company.h"

namespace orv::programs::util {
namespace {

namespace fs = std::filesystem;
using engine::Table;
using engine::Value;
using Row = std::vector<std::pair<std::string, Value>>;

// Builds a small company with two years, the open one in a session and the earlier one written
// straight into its files under this path, then transfers the earlier closings into the open year.
// The tests follow one route: earlierYears lists the candidates, planBalanceTransfer reads the
// chosen year and decides or refuses, and applyBalanceTransfer writes what the plan holds.
// Parameterised cases check single accounts and refusals on a fresh company each time. The rest
// check counts, book rows, a repeated run, the list of years and a run killed halfway.
constexpr const char* kOtherData = "data/TT2023";

// Opens a table of the other year outside the session, whose aliases belong to the open year. The
// caller owns the handle; a missing file throws.
std::unique_ptr<Table> fileOf(const fs::path& folder, const std::string& stem) {
  auto found = engine::resolvePath((folder / ("TT" + stem + ".dbf")).string());
  if (!found) throw std::runtime_error("no " + stem + " in " + folder.string());
  return Table::open(*found);
}

// An account of the other year: its closing stored by that year's trial
// balance, and an opening equal to it (no ledger rows), so its ledger sums
// to the stored closing.
struct BalanceTransferAccount {
  const char* code;
  const char* name;
  const char* schedule;
  // In rupees, credit positive and debit negative: capital is 1000, cash in hand -500.
  double clbal;
};

// The members are public because the refusal cases change the company from lambdas outside the
// class.
class BalanceTransferCompany : public ::testing::Test {
 public:
  void SetUp() override {
    data::CompanyYear other;
    other.compname = "TEST TRADERS";
    other.firmcd = "TT";
    other.datestrt = "20230401";
    other.dateend = "20240331";
    other.datapath = kOtherData;
    other.ucode = "ADMIN";
    data::addCompanyYear(company.dir.string(), other);
    otherFolder = company.dir / kOtherData;
    listYear("20230401", "20240331", kOtherData);
    // This year's accounts and book.
    company.openAsAdministrator(session);
    // The working branch: the transfer sets branch openings under this code and must leave those
    // of 000002 alone.
    session.globals().branchcode = "000000";
    add("sch", {{"code", "A01"}, {"name", "CAPITAL"}, {"schtype", 3}});
    add("mas", {{"code", "K00001"}, {"name", "CAPITAL"}, {"f_msch", "A01"}});
    add("mas", {{"code", "S10001"}, {"name", "SHYAM STORES"}, {"f_msch", "B01"}, {"city", "PUNE"}});
    // The opening of 55 is there to be noticed: a transfer turns it to 0, and the refusal and kill
    // tests take 55 as proof that nothing was written.
    add("mas", {{"code", "D00001"}, {"name", "EXPENSES"}, {"f_msch", "D01"}, {"opbal", 55}});
    add("mas", {{"code", "C01BBB"}, {"name", "CASH"}, {"f_msch", "B02"}});
    // Same code as in the other year but a different name, which makes it the conflict.
    add("mas", {{"code", "X00001"}, {"name", "NEW NAME"}, {"f_msch", "B01"}});
    add("bk", {{"code", "C01"}, {"name", "CASH"}, {"f_mbrnch", "000000"}});
    add("masot", {{"code", "S10001"}, {"f_msch", "B01"}, {"f_mbrnch", "000002"}, {"opbal", 40}});
    // The other year, balanced: 1000 - 300 - 200 - 500 - 150 + 150 = 0.
    for (const BalanceTransferAccount& a : std::vector<BalanceTransferAccount>{
             {"K00001", "CAPITAL", "A01", 1000},
             {"S10001", "Shyam Stores ", "B01", -300},
             {"D00001", "EXPENSES", "D01", -200},
             {"C01BBB", "CASH", "B02", -500},
             {"R00005", "RAJU", "B01", -150},
             {"R00008", "MOHAN", "A02", 150},
             {"X00001", "OLD NAME", "B01", 0}})
      otherAccount(a);
    // The book's cash row has the opposite sign to its account: 500 here against a closing of -500
    // in `mas`.
    auto cash = fileOf(otherFolder, "tcbl");
    cash->appendRecord({{"unq", "000001"}, {"f_mbook", "C01"}, {"f_mas", "C01BBB"}, {"amt", 500},
                        {"date", "20230401"}, {"f_mbrnch", "000000"}});
  }
  void TearDown() override { session.workspace().closeAll(); }

  // ASSERT_NE leaves only this helper, so after a missing alias the caller still runs on, with the
  // failure recorded.
  void add(const char* alias, const Row& row) {
    Table* t = session.workspace().byAlias(alias);
    ASSERT_NE(t, nullptr) << alias;
    t->appendRecord(row);
    t->flush();
  }
  void otherAccount(const BalanceTransferAccount& a) {
    auto mas = fileOf(otherFolder, "mas");
    // Name and city of S10001 differ from this year's in capitals and a trailing blank, yet it
    // must count as the same account.
    mas->appendRecord({{"code", a.code}, {"name", a.name}, {"f_msch", a.schedule}, {"clbal", a.clbal},
                       {"opbal", a.clbal}, {"city", std::string(a.code) == "S10001" ? "Pune" : ""}});
  }
  // Adds only a row to the list and creates no folder, so a test can list a year whose data does
  // not exist.
  void listYear(const char* start, const char* end, const std::string& path) {
    const fs::path file = company.dir / "progdata" / "years.dbf";
    fs::create_directories(file.parent_path());
    auto years = Table::openOrCreate(file.string(), {{"firmcd", 'C', 2, 0}, {"datestrt", 'D', 8, 0},
                                                     {"dateend", 'D', 8, 0}, {"datapath", 'C', 100, 0}});
    years->appendRecord({{"firmcd", "TT"}, {"datestrt", Value::date(start)}, {"dateend", Value::date(end)},
                         {"datapath", path}});
  }
  // this year's `field` of the account `code` (trimmed); "" when there is none.
  std::string masField(const std::string& code, const char* field) {
    Table& t = *session.workspace().byAlias("mas");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("code") == code) return t.trimmed(field);
    return "";
  }
  Amount opening(const std::string& code) { return Amount::ofStored(masField(code, "opbal")); }
  // Returns the whole set of branch rows, so comparing it also catches a row that should not be
  // there.
  std::map<std::string, Amount> branchOpenings(const std::string& code) {
    std::map<std::string, Amount> out;
    Table& t = *session.workspace().byAlias("masot");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("code") == code) out[t.trimmed("f_mbrnch")] = Amount::ofStored(t.text("opbal"));
    return out;
  }
  // Returns a list so that an account added twice under two codes shows up as two entries.
  std::vector<std::string> codesNamed(const std::string& name) {
    std::vector<std::string> out;
    Table& t = *session.workspace().byAlias("mas");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("name") == name) out.push_back(t.trimmed("code"));
    return out;
  }
  // Passes null when no earlier year is listed. The list is local to this call, so the returned
  // plan must not depend on it.
  TransferPlan planFirst() {
    const std::vector<ListedYear> years = earlierYears(session);
    return planBalanceTransfer(session, years.empty() ? nullptr : &years.front());
  }
  // Uses EXPECT because ASSERT macros cannot be used in a function that returns a value; a refused
  // plan still goes on to the apply, whose result the caller checks.
  TransferResult runFirst() {
    const TransferPlan plan = planFirst();
    EXPECT_EQ(plan.refusal, "");
    return applyBalanceTransfer(session, plan);
  }

  orv::testing::TestCompany company{"orv_balance_transfer"};
  fs::path otherFolder;
  ScriptedUi ui;
  // Must stay below `ui`, which it is built on: members are constructed in this order and
  // destroyed in reverse.
  Session session{ui};
};

// What each account of the other year gives this one.
struct BalanceTransferCase {
  const char* name;
  const char* code;  // this year's code
  // 100 paise to the rupee with the sign of `mas`, so -30000 is a debit of 300 rupees.
  std::int64_t openingPaise;
  std::map<std::string, Amount> branches;  // this year's `tmas` rows after it
};
void PrintTo(const BalanceTransferCase& c, std::ostream* os) { *os << c.name; }

// Capital takes in the schedule D balance: 1000 - 200 = 800. The highest number in this year's
// codes is 10001, in S10001, so RAJU gets 10002 and MOHAN 10003. The letter comes from the name,
// not the old code: MOHAN was R00008 and becomes M10003. An empty map means that no branch row may
// exist.
const std::vector<BalanceTransferCase> kBalanceTransferCases = {
    {"ScheduleDOpensAtZero", "D00001", 0, {}},
    {"BInBothYearsWorkingBranchSetOtherBranchKept", "S10001", -30000,
     {{"000000", Amount::rupees(-300)}, {"000002", Amount::rupees(40)}}},
    {"TheYearsResultGoesToCapital", "K00001", 80000, {{"000000", Amount::rupees(800)}}},
    {"OnlyInTheOtherYearStartingWithRIsAddedAsRAndFiveDigits", "R10002", -15000, {{"000000", Amount::rupees(-150)}}},
    {"TheNextAddedTakesTheNextNumber", "M10003", 15000, {{"000000", Amount::rupees(150)}}},
    {"ABooksOwnAccountHasNoBranchRow", "C01BBB", -50000, {}},
};

class BalanceTransferCases : public BalanceTransferCompany,
                             public ::testing::WithParamInterface<BalanceTransferCase> {};

TEST_P(BalanceTransferCases, EachAccountOpensAtWhatTheOtherYearCarries) {
  const BalanceTransferCase& c = GetParam();
  const TransferResult r = runFirst();
  ASSERT_TRUE(r.done) << r.message;
  // Checked first, since opening() cannot tell a missing account from one without an opening.
  EXPECT_NE(masField(c.code, "code"), "") << c.code << " is in this year's accounts";
  EXPECT_EQ(opening(c.code), Amount::fromPaise(c.openingPaise));
  EXPECT_EQ(branchOpenings(c.code), c.branches);
}

// These names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(BalanceTransfer, BalanceTransferCases, ::testing::ValuesIn(kBalanceTransferCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BalanceTransferCompany, BalanceTransferPlanCountsAndTheConflictIsNotWritten) {
  add("mas", {});  // a blank row is passed over
  Table& mas = *session.workspace().byAlias("mas");
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (mas.trimmed("code") == "X00001") mas.replace("opbal", Value(77));
  const TransferPlan plan = planFirst();
  ASSERT_EQ(plan.refusal, "");
  // Set are K00001, S10001, D00001 and C01BBB; added are RAJU and MOHAN; X00001 is the conflict.
  EXPECT_EQ(plan.set, 4);
  EXPECT_EQ(plan.added, 2);
  EXPECT_EQ(plan.conflicts, 1);
  EXPECT_EQ(plan.stale, 0);
  const std::string q = transferQuestion(plan);
  EXPECT_NE(q.find("4 accounts set, 2 added, 1 in conflict"), std::string::npos) << q;
  EXPECT_NE(q.find("X00001 OLD NAME is NEW NAME this year"), std::string::npos) << q;
  ASSERT_TRUE(applyBalanceTransfer(session, plan).done);
  EXPECT_EQ(opening("X00001"), Amount::rupees(77)) << "a conflict is shown, not written";
  EXPECT_EQ(masField("X00001", "name"), "NEW NAME");
}

// The fixture gives this year no opening row for the book, so the transfer has to make one, dated
// the first day of this year and not 20230401 as in the other.
TEST_F(BalanceTransferCompany, BalanceTransferTheBookOpensAtItsClosingOnItsOpeningRow) {
  ASSERT_TRUE(runFirst().done);
  Table& cash = *session.workspace().byAlias("tcbl");
  int rows = 0;
  std::string unq;
  for (cash.goTop(); !cash.eof(); cash.skip())
    if (cash.trimmed("f_mas") == "C01BBB") {
      ++rows;
      EXPECT_EQ(Amount::ofStored(cash.text("amt")), Amount::rupees(500));
      EXPECT_EQ(cash.trimmed("date"), "20240401");
      unq = cash.trimmed("unq");
    }
  EXPECT_EQ(rows, 1);
  Table& bk = *session.workspace().byAlias("bk");
  bk.goTop();
  // The book master keeps the sign of the account, so -500 here goes with 500 in the cash row.
  EXPECT_EQ(Amount::ofStored(bk.text("opbal")), Amount::rupees(-500));
  EXPECT_EQ(bk.trimmed("unq"), unq) << "the book master names its opening row";
}

TEST_F(BalanceTransferCompany, BalanceTransferTheOpeningsBalanceAndASecondRunAddsNothing) {
  ASSERT_TRUE(runFirst().done);
  auto sumOfTrialBalance = [&] {
    const accounts::TrialBuild tb = accounts::trialbld(session, false, std::string("20240401"));
    Amount sum;
    for (const accounts::TrialAccount& a : tb.accounts) sum += a.balance;
    return sum;
  };
  // 800 - 300 + 0 - 500 - 150 + 150 = 0: the 200 of expenses opens at nil because capital has
  // already absorbed it.
  EXPECT_EQ(sumOfTrialBalance(), Amount()) << "the openings balance";
  Table& mas = *session.workspace().byAlias("mas");
  const std::uint32_t accountsAfterFirst = mas.recordCount();
  const TransferPlan again = planFirst();
  // RAJU is R00005 in the other year and R10002 here, so looking up the old code alone would add
  // him again on each run.
  EXPECT_EQ(again.added, 0) << "the accounts the first run added are found again";
  ASSERT_TRUE(applyBalanceTransfer(session, again).done);
  EXPECT_EQ(mas.recordCount(), accountsAfterFirst);
  EXPECT_EQ(codesNamed("RAJU"), std::vector<std::string>{"R10002"});
  EXPECT_EQ(opening("R10002"), Amount::rupees(-150));
  EXPECT_EQ(sumOfTrialBalance(), Amount());
}

TEST_F(BalanceTransferCompany, BalanceTransferCountsAccountsWhoseLedgerMovedSinceTheTrialBalance) {
  auto lgr = fileOf(otherFolder, "zlgr");
  // Takes the ledger of S10001 to -300 - 50 = -350 while its stored closing stays at -300, so one
  // account is stale.
  lgr->appendRecord({{"unq", "C01000002"}, {"f_mas", "S10001"}, {"amt", -50}, {"date", "20240301"},
                     {"f_mbrnch", "000000"}});
  const TransferPlan plan = planFirst();
  EXPECT_EQ(plan.stale, 1);
  EXPECT_NE(transferQuestion(plan).find("For 1 accounts"), std::string::npos);
}

// With the fixture's own year four rows are listed and two must remain. The open folder has to be
// recognised despite the dot and extra slashes, but by its whole path, as TT2024 is also the tail
// of XTT2024.
TEST_F(BalanceTransferCompany, BalanceTransferListsEarlierYearsOfOtherFoldersOnly) {
  listYear("20250401", "20260331", "data/TT2025");        // later: not listed
  listYear("20240401", "20250331", "./data//TT2024/");    // the open year, spelled otherwise
  listYear("20220401", "20230331", "data/XTT2024");       // holds the open folder's name: listed
  const std::vector<ListedYear> years = earlierYears(session);
  ASSERT_EQ(years.size(), 2u);
  EXPECT_EQ(years[0].datapath, kOtherData) << "newest end first";
  EXPECT_EQ(years[1].datapath, "data/XTT2024");
}

// Bad other years: the message, and nothing written.
struct BalanceTransferRefusal {
  const char* name;
  // Runs after SetUp on a complete company, so each case breaks one thing only.
  std::function<void(BalanceTransferCompany&)> spoil;
  const char* says;
};
void PrintTo(const BalanceTransferRefusal& c, std::ostream* os) { *os << c.name; }

class BalanceTransferRefusals : public BalanceTransferCompany,
                                public ::testing::WithParamInterface<BalanceTransferRefusal> {};

TEST_P(BalanceTransferRefusals, RefusesBeforeWriting) {
  GetParam().spoil(*this);
  std::vector<ListedYear> years = earlierYears(session);
  const ListedYear* chosen = nullptr;
  for (const ListedYear& y : years)
    if (y.start == "20210401") chosen = &y;
  if (std::string(GetParam().name) == "NoYear") chosen = nullptr;
  else if (chosen == nullptr && !years.empty()) chosen = &years.front();
  const TransferPlan plan = planBalanceTransfer(session, chosen);
  EXPECT_NE(plan.refusal.find(GetParam().says), std::string::npos) << plan.refusal;
  // A refused plan is applied on purpose: the apply itself must decline it and leave the openings
  // alone.
  EXPECT_FALSE(applyBalanceTransfer(session, plan).done);
  EXPECT_EQ(opening("D00001"), Amount::rupees(55)) << "nothing written";
}

const std::vector<BalanceTransferRefusal> kBalanceTransferRefusals = {
    {"NoYear", [](BalanceTransferCompany&) {}, "No Prevoius Year Exist or selected, please check"},
    {"BlankPath", [](BalanceTransferCompany& t) { t.listYear("20210401", "20220331", "  "); },
     "Error in Previous Year data path"},
    {"MissingMaster",
     [](BalanceTransferCompany& t) { fs::remove(*engine::resolvePath((t.otherFolder / "TTmas.dbf").string())); },
     "Previou Year Master File not exist"},
    {"DamagedMaster",
     [](BalanceTransferCompany& t) {
       const fs::path f = *engine::resolvePath((t.otherFolder / "TTmas.dbf").string());
       // Twenty bytes is less than the 32-byte header that starts a dbf file, so the table cannot
       // be opened.
       fs::resize_file(f, 20);
     },
     "TTmas"},
    {"MasterWithoutClosing",
     [](BalanceTransferCompany& t) {
       const fs::path f = *engine::resolvePath((t.otherFolder / "TTmas.dbf").string());
       fs::remove(f);
       // This file opens normally but lacks the closing field, so the refusal must come from
       // checking the fields, not from a failed open.
       Table::create(f.string(), {{"code", 'C', 6, 0}, {"name", 'C', 40, 0}, {"f_msch", 'C', 3, 0}});
     },
     "has no field clbal"},
};

INSTANTIATE_TEST_SUITE_P(BalanceTransfer, BalanceTransferRefusals, ::testing::ValuesIn(kBalanceTransferRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BalanceTransferCompany, BalanceTransferRefusesACodePast99999) {
  Table& mas = *session.workspace().byAlias("mas");
  // Makes 99999 the highest number in use. RAJU would then need 100000, which no longer fits a
  // letter and five digits.
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (mas.trimmed("code") == "X00001") mas.replace("code", Value("X99999"));
  const TransferPlan plan = planFirst();
  EXPECT_NE(plan.refusal.find("99999"), std::string::npos) << plan.refusal;
  EXPECT_EQ(plan.lines.size(), 0u) << "refused before any line counts";
}

TEST_F(BalanceTransferCompany, BalanceTransferKilledBeforeItsCommitLeavesTheOpeningsAsTheyWere) {
  const TransferPlan plan = planFirst();
  ASSERT_EQ(plan.refusal, "");
  // The crash step is set inside the child, so the kill ends that process alone and the parent can
  // inspect what it left on disk.
  const int status = orv::testing::runChild([&] {
    engine::setCrashStep("balancetransfer:written");
    (void)applyBalanceTransfer(session, plan);
  });
  ASSERT_TRUE(orv::testing::killedBySigkill(status));
  // The parent's tables were opened before the child wrote, so they are closed and opened again to
  // read the state on disk. The branch code is then set again, as in SetUp.
  session.workspace().closeAll();
  company.openAsAdministrator(session);
  session.globals().branchcode = "000000";
  EXPECT_EQ(opening("D00001"), Amount::rupees(55));
  EXPECT_EQ(opening("S10001"), Amount());
  EXPECT_EQ(masField("R10002", "code"), "");
  // Run again after the kill, it goes through.
  EXPECT_TRUE(runFirst().done);
  EXPECT_EQ(opening("S10001"), Amount::rupees(-300));
}

}  // namespace
}  // namespace orv::programs::util

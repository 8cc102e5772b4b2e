// The depreciation chart by the half-year rule (a table of the rule's
// cases), its workbook, and its posting as the year's one depreciation
// journal voucher: replaced, not added to; refused in a locked period with
// nothing written; balanced in the journal and the ledger.
#include "programs/accounts/depreciation.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "accounts_fixture.h"
#include "golden.h"
#include "programs/journal/journal_save.h"
#include "engine/test_hooks.h"
#include "support/figures.h"
#include "support/processes.h"

namespace orv::programs::accounts::testing {
namespace {

// Takes whole rupees, not paise. Cases that need paise use Amount::fromPaise or a decimal text
// instead.
Amount rs(std::int64_t rupees) { return Amount::rupees(rupees); }
Decimal pct(const char* text) { return Decimal::ofStored(text); }

// Calls the rule on hand-made movements with no session or tables, so a failure here lies in the
// arithmetic and not in how assets or ledger rows are read.
TEST(DepreciationChartRule, HalfYearsDisposalsAndRounding) {
  struct Case {
    const char* what;
    Amount opening;
    std::vector<AssetMovement> rows;
    // Expected additions of each half-year, net of the sales and returns that fall in the same
    // half.
    Amount first, second;
    const char* full;  // exact partial figures
    const char* half;
    Amount depreciation;
  };
  // A negative amount is a debit that adds to the asset; a positive one is a credit, which counts
  // as a disposal only when its narration speaks of a sale or a return, in capitals or small
  // letters.
  auto row = [](const char* date, std::int64_t rupees, const char* narration = "") {
    return AssetMovement{"F00001", date, Amount::rupees(rupees), narration};
  };
  // All cases use 10% for the opening and first-half additions and 5% for second-half additions.
  // In the May sale case the first half adds 500 and loses 300, leaving 200: (1,000 + 200) at 10%
  // is 120, the November 100 at 5% is 5, together 125. In the case after it 900 is returned
  // against additions of 100, so the half stops at 0 and does not eat into the opening of 1,000,
  // which still gives 100.
  const std::vector<Case> cases = {
      {"September at the 12-month rate, October at the 6-month", rs(0),
       {row("20240915", -1000), row("20241001", -2000)}, rs(1000), rs(2000), "100", "100", rs(200)},
      {"March counts in the second half", rs(0), {row("20250331", -400)}, rs(0), rs(400), "0", "20", rs(20)},
      {"a sale in May reduces the first half only", rs(1000),
       {row("20240510", -500), row("20240520", 300, "Machine SALE to X"), row("20241110", -100)}, rs(200), rs(100),
       "120", "5", rs(125)},
      {"disposals beyond the half's additions: nothing, the opening kept", rs(1000),
       {row("20240510", -100), row("20240601", 900, "goods RETURN"), row("20241201", 50, "sale")}, rs(0), rs(0),
       "100", "0", rs(100)},
      {"a credit of neither word leaves the base", rs(1000), {row("20240601", 800, "transfer to branch")}, rs(0),
       rs(0), "100", "0", rs(100)},
      {"the partial figures stay exact", Amount::fromPaise(123455), {row("20241010", -11)}, rs(0), rs(11), "123.455",
       "0.55", rs(124)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DepreciationChart chart =
        chartDepreciation({{"F00001", "PLANT", c.opening, pct("10.00"), pct("5.00")}}, c.rows);
    ASSERT_EQ(chart.lines.size(), 1u);
    const DepreciationLine& l = chart.lines[0];
    EXPECT_EQ(l.firstAdditions, c.first);
    EXPECT_EQ(l.secondAdditions, c.second);
    // The two partial figures are compared unrounded, and only the total is in whole rupees:
    // 123.455 + 0.55 = 124.005 becomes 124.
    EXPECT_EQ(l.fullDepreciation, pct(c.full));
    EXPECT_EQ(l.halfDepreciation, pct(c.half));
    EXPECT_EQ(l.depreciation, c.depreciation);
    // The magnitude is taken because an asset's opening may carry the debit's minus sign, while
    // the chart shows its value as a positive figure.
    EXPECT_EQ(l.before, c.opening.magnitude() + c.first + c.second);
    EXPECT_EQ(l.net, l.before - l.depreciation);
  }
  // The rounding of a half: 4,125.00 at 10% is 412.50, posted as 413.
  const DepreciationChart half =
      chartDepreciation({{"F00001", "PLANT", rs(4125), pct("10.00"), pct("5.00")}}, {});
  EXPECT_EQ(half.lines[0].fullDepreciation, pct("412.5"));
  EXPECT_EQ(half.lines[0].depreciation, rs(413));
  // An asset with nothing: a line with its name alone.
  const DepreciationChart empty = chartDepreciation({{"F00002", "FURNITURE", {}, {}, {}}}, {});
  EXPECT_EQ(empty.lines[0].name, "FURNITURE");
  EXPECT_TRUE(empty.lines[0].before.isZero());
  EXPECT_TRUE(empty.depreciationTotal.isZero());
}

class DepreciationTest : public AccountsCompany {
 protected:
  // Builds a company with three assets under schedule B05. The plant has only an opening balance,
  // the furniture has one addition in each half-year, and the vehicle has neither balance nor
  // rates, so it appears in the chart but yields no depreciation.
  void SetUp() override {
    AccountsCompany::SetUp();
    // Journal lines start empty, so the marked lines a test finds are those its own postings
    // wrote.
    clear("tjll");
    globals().compname = "TEST TRADERS";
    add("sch", {{"code", Value("B05")}, {"name", Value("FIXED ASSETS")}, {"schtype", Value(4)}});
    schedule("D01", "", 2, "EXPENSES");
    add("mas", {{"code", Value("P00001")}, {"name", Value("PLANT AND MACHINERY")}, {"f_msch", Value("B05")},
                {"opbal", Value("-100000.00")}, {"deprt", Value("15.00")}, {"deprt1", Value("7.50")}});
    add("mas", {{"code", Value("F00001")}, {"name", Value("FURNITURE")}, {"f_msch", Value("B05")},
                {"deprt", Value("10.00")}, {"deprt1", Value("5.00")}});
    add("mas", {{"code", Value("V00001")}, {"name", Value("VEHICLE")}, {"f_msch", Value("B05")}});
    // Account type 14 is how the setup finds the account to debit; the refusal test clears it to
    // make the account disappear.
    add("mas", {{"code", Value("D00009")}, {"name", Value("DEPRECIATION A/C")}, {"f_msch", Value("D01")},
                {"atype", Value(14)}});
    ledger("F00001", "20240920", -12345.50, "J01000009");
    ledger("F00001", "20241105", -4000, "J01000009");
  }
  // Lines with copy "1" are those of the depreciation voucher; this mark is what tells them from
  // ordinary journal lines.
  std::vector<journal::JournalLine> markedLines() {
    std::vector<journal::JournalLine> out;
    engine::Table& t = table("tjll");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("copy") == "1") {
        journal::JournalLine l;
        l.account = t.trimmed("f_mas");
        l.amt = Amount::ofStored(t.record().text("amt"));
        out.push_back(l);
      }
    return out;
  }
  // The lines of one voucher share a key and collapse into one entry, so the size of the set is
  // the number of depreciation vouchers standing.
  std::set<std::string> markedKeys() {
    std::set<std::string> out;
    engine::Table& t = table("tjll");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("copy") == "1") out.insert(t.trimmed("unq"));
    return out;
  }
  // Debits are negative and credits positive, so a balanced voucher sums to zero. A key with no
  // rows also gives zero, which is why the first posting is checked with ledgerRowsOf as well.
  Amount ledgerOf(const std::string& key) {
    Amount sum;
    engine::Table& t = table("lgr");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("unq") == key) sum += Amount::ofStored(t.record().text("amt"));
    return sum;
  }
  int ledgerRowsOf(const std::string& key) {
    int n = 0;
    engine::Table& t = table("lgr");
    for (t.goTop(); !t.eof(); t.skip()) n += t.trimmed("unq") == key ? 1 : 0;
    return n;
  }
  // Reads the setup afresh on each call, so rates or account types a test has just changed in the
  // master take effect. Building the chart also stores the assets' depreciation amounts, even when
  // the posting is then refused.
  DepreciationPosting post(const std::string& date) {
    const DepreciationSetup setup = readDepreciationSetup(session);
    const DepreciationChart chart = depreciationChart(session, setup.assets);
    return postDepreciation(session, setup, chart, date);
  }
};

TEST_F(DepreciationTest, TheChartListsEveryFixedAssetByNameAndStoresItsDepreciation) {
  const DepreciationSetup setup = readDepreciationSetup(session);
  ASSERT_EQ(setup.refusal, "");
  EXPECT_EQ(setup.account, "D00009");
  // The vehicle is listed although it has nothing to depreciate, and the assets come by name, not
  // by code: F00001, P00001, V00001.
  ASSERT_EQ(setup.assets.size(), 3u);
  EXPECT_EQ(setup.assets[0].name, "FURNITURE");
  const DepreciationChart chart = depreciationChart(session, setup.assets);
  // Furniture: 12,345.50 x 10% = 1,234.55 and 4,000 x 5% = 200: 1,435.
  EXPECT_EQ(chart.lines[0].depreciation, rs(1435));
  // The plant's opening of 100,000 at the full rate of 15%; it has no additions.
  EXPECT_EQ(chart.lines[1].depreciation, rs(15000));
  EXPECT_EQ(chart.depreciationTotal, rs(16435));
  EXPECT_FIGURE(Amount::ofStored(rowOf("mas", "F00001").text("depamount")), 1435);
  report::xmlobj x(session, globals());
  writeDepreciationChart(chart, x);
  expectGolden(workbookText(x), "depreciation_chart.xml");
}

TEST_F(DepreciationTest, PostingReplacesTheEarlierVoucherWhateverItsBranchAndBalances) {
  const DepreciationPosting first = post("20250331");
  ASSERT_EQ(first.refusal, "");
  ASSERT_FALSE(first.key.empty());
  const auto lines = markedLines();
  // The vehicle's depreciation is zero, so it gets no journal line.
  ASSERT_EQ(lines.size(), 3u) << "the debit and the two assets with depreciation";
  EXPECT_EQ(lines[0].account, "D00009");
  // One debit carries the whole total, 1,435 + 15,000, against a credit for each asset.
  EXPECT_EQ(lines[0].amt, -rs(16435));
  EXPECT_EQ(lines[1].account, "F00001");
  EXPECT_EQ(lines[2].account, "P00001");
  // The ledger's key is the journal's key with "J01" in front.
  EXPECT_TRUE(ledgerOf("J01" + first.key).isZero());
  EXPECT_EQ(ledgerRowsOf("J01" + first.key), 3);
  EXPECT_EQ(lastDepreciationDate(session), "20250331");

  // The earlier voucher stands in another branch: it goes all the same, and
  // the new one carries this seat's branch.
  engine::Table& t = table("tjll");
  for (t.goTop(); !t.eof(); t.skip()) t.replace("f_mbrnch", Value("000001"));
  session.globals().branchcode = "000000";
  // The date is a day before the first voucher's, so replacement does not depend on the new
  // voucher being later.
  const DepreciationPosting second = post("20250330");
  ASSERT_EQ(second.refusal, "");
  EXPECT_EQ(markedKeys(), std::set<std::string>{second.key});
  // The new voucher takes a key of its own, so the old key must have no ledger rows left;
  // otherwise the depreciation would count twice in the balances.
  EXPECT_EQ(ledgerRowsOf("J01" + first.key), 0);
  EXPECT_TRUE(ledgerOf("J01" + second.key).isZero());
  // The scan can still meet deleted lines, which keep their old branch, so only live ones are
  // compared.
  for (t.goTop(); !t.eof(); t.skip())
    if (!t.deleted()) { EXPECT_EQ(t.trimmed("f_mbrnch"), "000000"); }

  // A second seat posting after this one leaves one voucher too.
  ScriptedUi otherUi;
  // Has its own workspace on the same data folder, so it must find the second voucher in the
  // tables, not in anything the first session remembers.
  Session other{otherUi};
  orv::testing::TestCompany::openYear(other, company.dir, company.dataFolder);
  const DepreciationSetup setup = readDepreciationSetup(other);
  const DepreciationPosting third = postDepreciation(other, setup, depreciationChart(other, setup.assets), "20250329");
  ASSERT_EQ(third.refusal, "");
  other.workspace().closeAll();
  EXPECT_EQ(markedKeys(), std::set<std::string>{third.key});
}

TEST_F(DepreciationTest, ALockedPeriodOrAZeroTotalWritesNoVoucher) {
  // This voucher of 1 March is the one that the refused and zero postings below must leave
  // standing.
  ASSERT_EQ(post("20250301").refusal, "");
  const auto before = markedKeys();
  // Locked: neither the voucher nor the posting date changes.
  globals().ACCTLOCKDT = "20250301";
  // The lock date itself is locked: a posting on the same day is refused.
  EXPECT_EQ(post("20250301").refusal, journal::kCantEdit);
  globals().ACCTLOCKDT = "20250310";
  // The new date is past the lock, but replacing would remove the voucher of 1 March, which is
  // not.
  EXPECT_EQ(post("20250320").refusal, journal::kCantEdit) << "the earlier voucher is in the locked period";
  EXPECT_EQ(markedKeys(), before);
  EXPECT_EQ(lastDepreciationDate(session), "20250301");
  globals().ACCTLOCKDT = "";
  // A total of 0 stores the date and leaves the earlier voucher.
  engine::Table& mas = table("mas");
  for (mas.goTop(); !mas.eof(); mas.skip()) mas.replace({{"deprt", Value("0")}, {"deprt1", Value("0")}});
  // No refusal is reported although no voucher is written, so an empty refusal alone does not
  // prove that a voucher was posted.
  EXPECT_EQ(post("20250320").refusal, "");
  EXPECT_EQ(markedKeys(), before);
  // The posting date now runs ahead of the voucher still standing, which is dated 1 March.
  EXPECT_EQ(lastDepreciationDate(session), "20250320");
}

TEST_F(DepreciationTest, ANoAccountOrNoAssetCompanyIsRefused) {
  engine::Table& mas = table("mas");
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (mas.trimmed("code") == "D00009") mas.replace("atype", Value(0));
  EXPECT_EQ(readDepreciationSetup(session).refusal, "No Depriciation A/c defined in Master");
  for (mas.goTop(); !mas.eof(); mas.skip()) {
    // The account is restored and the other masters moved to the expense schedule, so this second
    // refusal can come only from the lack of assets.
    if (mas.trimmed("code") == "D00009") mas.replace("atype", Value(14));
    else mas.replace("f_msch", Value("D01"));
  }
  EXPECT_EQ(readDepreciationSetup(session).refusal, "No Fixed Assets to Calculate Depriciation");
}

// What the depreciation writes, as a reader sees it: the assets' rates and
// amounts, the marked journal lines, the ledger and the posting records.
std::string depreciationState(Session& s) {
  std::string out;
  auto rows = [&](const char* alias, const std::vector<const char*>& fields) {
    engine::Table& t = companyTable(s, alias);
    // Sets the order explicitly, so an order left by an earlier call cannot make equal data give
    // different text.
    t.setOrder("");
    out += std::string(alias) + ":\n";
    for (t.goTop(); !t.eof(); t.skip()) {
      for (const char* f : fields) out += t.text(f) + "|";
      out += "\n";
    }
  };
  rows("mas", {"code", "deprt", "deprt1", "depamount"});
  rows("tjll", {"unq", "f_mas", "amt", "copy", "date"});
  rows("lgr", {"unq", "f_mas", "amt", "date"});
  rows("mpara", {"date", "code"});
  return out;
}

// Each of the depreciation's writers killed across its write steps, from the
// same company each time (an earlier depreciation posted, the rates since
// changed): the next opening finds what it writes as before the call or as
// after it, never a part.
TEST_F(DepreciationTest, AKillAtAnyWriteStepLeavesTheDepreciationAsBeforeOrAsAfter) {
  ASSERT_EQ(post("20250301").refusal, "");
  struct Case {
    const char* name;
    std::function<void(Session&)> write;
  };
  // Doubles or raises the rates in memory only, so each writer has something to change against the
  // stored 15% and 10%.
  auto setupOf = [](Session& s) {
    DepreciationSetup setup = readDepreciationSetup(s);
    for (DepreciationAsset& a : setup.assets) {
      a.fullRate = pct("20.00");
      a.halfRate = pct("10.00");
    }
    return setup;
  };
  const Case cases[] = {
      {"rates saved", [&](Session& s) { saveDepreciationRates(s, setupOf(s).assets); }},
      {"chart stored", [&](Session& s) { (void)depreciationChart(s, setupOf(s).assets); }},
      {"voucher posted", [&](Session& s) {
         const DepreciationSetup setup = setupOf(s);
         // Passes no movements and uses the rule that takes no session, so the write steps counted
         // are those of the posting and not of the chart's own storing.
         const DepreciationChart chart = chartDepreciation(setup.assets, {});
         // A failed expectation in the child would not reach the parent, so a refusal leaves by
         // exit code 251, which the check for fewer than 250 steps rejects.
         if (!postDepreciation(s, setup, chart, "20250320").refusal.empty()) ::_exit(251);
       }},
  };
  namespace fs = std::filesystem;
  session.workspace().closeAll();
  const fs::path kept = company.dir / "kept-data";
  fs::copy(company.dataFolder, kept, fs::copy_options::recursive);
  // Tables are closed before their files are replaced and opened again afterwards, so the session
  // does not go on working with the files that were removed.
  auto putBack = [&] {
    session.workspace().closeAll();
    fs::remove_all(company.dataFolder);
    fs::copy(kept, company.dataFolder, fs::copy_options::recursive);
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
  };
  // A seat running `c`, killed at its `n`th write step (never when 0); the
  // steps it passed when it was not killed.
  auto seat = [&](const Case& c, long n) {
    session.workspace().closeAll();
    return orv::testing::runChild([&] {
      ScriptedUi seatUi;
      Session s{seatUi};
      orv::testing::TestCompany::openYear(s, company.dir, company.dataFolder);
      // The child opens the company before the counter is set, so opening it uses up no steps. For
      // the counting run the counter is set too high to be reached, and the steps are what it has
      // lost.
      engine::setCrashAtAnyStep(n == 0 ? 1000000 : n);
      c.write(s);
      // An exit status holds only eight bits, so 300 steps would read as 44; the count is capped
      // at 250, which the caller then refuses.
      if (n == 0) ::_exit(static_cast<int>(std::min(250L, 1000000 - engine::crashStepsLeft())));
    });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putBack();
    const std::string before = depreciationState(session);
    const int run = seat(c, 0);
    ASSERT_TRUE(WIFEXITED(run)) << run;
    const long steps = WEXITSTATUS(run);
    ASSERT_GT(steps, 2) << "the call passed almost no write steps";
    ASSERT_LT(steps, 250) << "more steps than are counted";
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
    const std::string after = depreciationState(session);
    // If both states were equal, every kill would pass the comparison below and prove nothing.
    ASSERT_NE(after, before) << "the call changed nothing";
    // Every step with ORV_KILL_EVERY_WRITE=1, else a dozen spread over them.
    const long stride = std::getenv("ORV_KILL_EVERY_WRITE") != nullptr ? 1 : std::max(1L, steps / 12);
    int asBefore = 0;
    // With 60 steps the stride is 5 and the kills fall at 1, 6, 11 and so on to 56; with fewer
    // than 24 it is 1 and every step is tried.
    for (long n = 1; n <= steps; n += stride) {
      SCOPED_TRACE("killed at write step " + std::to_string(n));
      putBack();
      const int status = seat(c, n);
      // A normal exit would mean the call finished before reaching step n, so the state compared
      // would not be that of an interrupted write.
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      // The state is read only after the company has been opened again, since what counts is what
      // the next seat finds.
      orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
      const std::string now = depreciationState(session);
      if (now == before) ++asBefore;
      else EXPECT_EQ(now, after) << "half written";
    }
    std::printf("[ kill steps ] %s: %ld write steps, %d kills left it as before\n", c.name, steps, asBefore);
    // The first step is always among the kills; at least one must leave the old state, or the test
    // would have seen only completed writes.
    EXPECT_GT(asBefore, 0);
  }
  // Puts back the whole data folder with the session open on it, as the last kill may have left
  // either state.
  putBack();
}

}  // namespace
}  // namespace orv::programs::accounts::testing

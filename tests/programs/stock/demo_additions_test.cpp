// The demo's stock additions, made through the masters' and documents'
// saves: every document still agrees with its rows, the running stock with
// the documents and the trial balance balances; and over them the stock
// list, the stock statement and the trial balance agree.
#include "programs/stock/demo_additions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_final_accounts.h"
#include "programs/accounts/demo_openings.h"
#include "programs/accounts/money.h"
#include "programs/accounts/trialbld.h"
#include "programs/inv/posting_check.h"
#include "programs/journal/demo_journal.h"
#include "programs/stock/godown_demo.h"
#include "programs/stock/stock_lists.h"
#include "programs/stock/stock_rebuild.h"
#include "programs/vouchers/demo_vouchers.h"
#include "support/figures.h"
#include "support/temp_dir.h"

namespace orv::programs::stock {
namespace {

// The demo company is built once for the suite, and each test then opens it in a session of its
// own. The tests share the one directory on disk, so a test that changed its rows would change
// what the tests after it read.
class DemoAdditionsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = new orv::testing::TempDir("orv_demo_additions");
    const std::string dir = tmp_->dir.string();
    data::buildDemo(dir);
    // Any message raised while the documents are posted ends the set-up here, with the first one
    // printed. The godowns and the additions go on later, over a demo that already has its
    // openings, vouchers and journal.
    const accounts::DemoDocuments documents = accounts::postDemoDocuments(dir);
    ASSERT_EQ(documents.messages, 0) << documents.firstMessage;
    accounts::postDemoOpenings(dir);
    vouchers::postDemoVouchers(dir);
    journal::postDemoJournal(dir);
    postDemoGodowns(dir);
    // The result is kept for the tests because it carries the make and branch codes the additions
    // were saved under, which the stock lists below are asked for.
    made_ = new DemoAdditions(postDemoAdditions(dir));
  }
  static void TearDownTestSuite() {
    delete made_;
    delete tmp_;
  }
  void SetUp() override { g = &accounts::openDemoCompany(session, tmp_->dir.string()); }
  void TearDown() override { session.workspace().closeAll(); }

  static orv::testing::TempDir* tmp_;
  static DemoAdditions* made_;
  ScriptedUi ui;
  // The session is built on `ui`, so `ui` must stay declared before it: members are constructed in
  // this order and destroyed in reverse.
  Session session{ui};
  data::CompanyGlobals* g = nullptr;
};
orv::testing::TempDir* DemoAdditionsTest::tmp_ = nullptr;
DemoAdditions* DemoAdditionsTest::made_ = nullptr;

TEST_F(DemoAdditionsTest, AreSavedAndLeaveTheBooksAndTheStockAgreeing) {
  // A refusal stops the test at once, since the counts below describe only additions that were
  // saved.
  ASSERT_EQ(made_->refusal, "");
  EXPECT_EQ(made_->documents, 4);
  // Six products of one pack each and the screen guard's two.
  EXPECT_EQ(made_->priceRows, 8);
  EXPECT_EQ(made_->make, "002");
  EXPECT_EQ(made_->branch, "000001");
  // Every year the installation holds is checked, not just the current one. A failure prints how
  // many documents disagree and the first one's problem.
  for (const auto& year : inv::installationYears(tmp_->dir.string())) {
    const inv::YearCheck check = inv::checkYear(tmp_->dir.string(), year, false);
    EXPECT_TRUE(check.mismatches.empty()) << check.mismatches.size() << " documents disagree, the first "
                                          << (check.mismatches.empty() ? "" : check.mismatches[0].problem);
  }
  EXPECT_TRUE(stockDifferences(session, "").empty());

  const accounts::TrialBuild built = accounts::trialbld(session, false, Date::today().stored());
  // The balances carry their sign, so debits and credits cancel and the sum must be exactly zero,
  // with no tolerance.
  Amount balance;
  for (const accounts::TrialAccount& a : built.accounts) balance += a.balance;
  EXPECT_TRUE(balance.isZero()) << balance;
}

TEST_F(DemoAdditionsTest, ScreenGuardIsHeldInBoxesAndPiecesInBothBranches) {
  // Head office: 10 boxes in, 29 pieces out; the branch: 4 boxes in, 15
  // pieces out. 124 pieces: 10 boxes 4 pieces.
  StockListChoice choice;
  choice.printDate = choice.today = Date::today().stored();
  // Choosing the additions' own make narrows the list to the one product saved under it.
  choice.make = made_->make;
  const StockList all = stockListRows(session, choice);
  ASSERT_EQ(all.products.size(), 1u);
  const StockListProduct& guard = all.products[0];
  EXPECT_EQ(guard.name, kDemoScreenGuard);
  EXPECT_EQ(guard.groupName, "ACCESSORIES");
  ASSERT_EQ(guard.packs.size(), 2u);
  // The digits after the point count pieces, not a fraction of a box. At 12 to the box, 14 boxes
  // in are 168 pieces, less 29 and 15 out leaves 124, which is 10 x 12 + 4, or 10.04. In value
  // that is 124 x 95.00 = 11,780.00, and the loose pieces add 1,980.00.
  EXPECT_EQ(guard.packs[0].qty, Decimal::ofStored("10.04"));
  EXPECT_EQ(guard.packs[1].qty, Decimal::ofStored("1.06"));  // 18 loose pieces
  // 124/12 boxes at 1,200.00 less 5%, 18/12 boxes of loose pieces at 1,320.00.
  EXPECT_FIGURE(guard.value, 13760.00);
  choice.branchWise = 1;
  choice.branchCode = made_->branch;
  const StockList branch = stockListRows(session, choice);
  ASSERT_EQ(branch.products.size(), 1u);
  ASSERT_EQ(branch.products[0].packs.size(), 1u);
  // The branch alone has 48 pieces in and 15 out, so 33 are left: 2 boxes and 9 pieces. At 95.00 a
  // piece they come to 3,135.00.
  EXPECT_EQ(branch.products[0].packs[0].qty, Decimal::ofStored("2.09"));
  EXPECT_FIGURE(branch.products[0].value, 3135.00);
}

TEST_F(DemoAdditionsTest, StockListAgreesWithTheStatementAndTheStatementWithTheTrialBalance) {
  const std::string today = Date::today().stored();
  StockListChoice list;
  list.printDate = list.today = today;
  const StockList stock = stockListRows(session, list);
  StatementChoice period;
  period.from = g->dtbegfyr;
  period.to = today;
  const Statement statement = stockStatement(session, period);
  // The map points into `statement.rows`, so it is good only while `statement` lives and its rows
  // stay in place.
  std::map<std::pair<std::string, std::string>, const StatementRow*> byPack;
  for (const StatementRow& r : statement.rows) byPack[{r.row.code, r.row.f_mpack}] = &r;
  int packs = 0;
  std::map<std::string, Decimal> valued;  // at the price rows less their discounts
  // The statement values each pack, the stock list a whole product, so the packs are summed by
  // product code before the two are compared.
  for (const StatementRow& r : statement.rows) valued[r.row.code] = valued[r.row.code] + r.row.tbalval;
  for (const StockListProduct& p : stock.products) {
    EXPECT_EQ(p.value, Amount::of(valued[p.code])) << p.code;
    EXPECT_TRUE(p.value.positive()) << p.code << " has a price row for every pack";
  }
  for (const StockListProduct& p : stock.products)
    for (const StockListPack& k : p.packs) {
      ++packs;
      // A pack the statement lacks gives a null pointer from `operator[]`, which the next line
      // catches before it is used.
      const StatementRow* r = byPack[{p.code, k.pack}];
      ASSERT_NE(r, nullptr) << p.code;
      EXPECT_EQ(k.qty, r->row.tbal.notation) << p.code << " " << k.pack;
    }
  // The loops above would pass over an empty list, so a least number of packs is asked for.
  EXPECT_GE(packs, 8);

  // At the last purchase rate, all branches, to the trial balance's date.
  period.rateChoice = 4;
  report::xmlobj x(session, *g);
  const StatementTotals totals =
      printStockStatement(x, stockStatement(session, period), period,
                          {StatementLayout::Standard, 3, 4, taxCategories(session)});
  const accounts::TrialBuild built = accounts::trialbld(session, false, today);
  bool closing = false;
  for (const accounts::TrialAccount& a : built.accounts)
    if (a.code == accounts::kDemoClosingStockAccount) {
      closing = true;
      // Only the size is compared, as the account's balance carries a sign for its side.
      EXPECT_EQ(a.balance.magnitude(), totals.total);
    }
  // Without this flag a trial balance that lacked the closing stock account would pass the loop
  // unnoticed.
  EXPECT_TRUE(closing);
  EXPECT_TRUE(totals.total.positive());
}

}  // namespace
}  // namespace orv::programs::stock

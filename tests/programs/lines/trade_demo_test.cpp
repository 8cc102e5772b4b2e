// The demo's medical and weight books, made through the masters', documents'
// and lines' saves: the books and the stock still agree, a line with free
// goods lowered its batch by charged and free goods, the agent's challan is
// billed in part, and the weight line reads back its piece weights.
#include "programs/lines/trade_demo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/installation.h"
#include "lib/date.h"
#include "lib/rows.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/accounts/money.h"
#include "programs/accounts/trialbld.h"
#include "programs/inv/posting_check.h"
#include "programs/journal/demo_journal.h"
#include "programs/lines/line_save.h"
#include "programs/lines/vehicle_demo.h"
#include "programs/stock/agent_demo.h"
#include "programs/stock/demo_additions.h"
#include "programs/stock/godown_demo.h"
#include "programs/stock/stock_rebuild.h"
#include "programs/vouchers/demo_vouchers.h"
#include "support/figures.h"
#include "support/temp_dir.h"

namespace orv::programs::lines {
namespace {

// The parse result is dereferenced unchecked, so the text passed in has to be a valid decimal.
Decimal d(const char* text) { return *Decimal::parse(text); }

class DemoTradesTest : public ::testing::Test {
 protected:
  // Builds the demo once for the whole suite. The trades are posted last, on top of the documents,
  // openings, vouchers, godowns and vehicles made before them. Each test then opens its own
  // session on this one directory, so anything a test wrote there would be seen by the tests after
  // it.
  static void SetUpTestSuite() {
    tmp_ = new orv::testing::TempDir("orv_demo_trades");
    const std::string dir = tmp_->dir.string();
    data::buildDemo(dir);
    accounts::postDemoDocuments(dir);
    accounts::postDemoOpenings(dir);
    vouchers::postDemoVouchers(dir);
    journal::postDemoJournal(dir);
    stock::postDemoGodowns(dir);
    stock::postDemoAdditions(dir);
    stock::postDemoAgent(dir);
    postDemoVehicles(dir);
    made_ = new DemoTrades(postDemoTrades(dir));
  }
  static void TearDownTestSuite() {
    delete made_;
    delete tmp_;
  }
  // A refusal while the demo was made fails here with its text, and a fatal failure in SetUp keeps
  // the test body from running on keys that may never have been filled.
  void SetUp() override {
    accounts::openDemoCompany(session, tmp_->dir.string());
    ASSERT_EQ(made_->refusal, "");
  }
  void TearDown() override { session.workspace().closeAll(); }

  // One row of a company table, by its key field.
  engine::Table& row(const char* alias, const char* key, const std::string& value) {
    // The order and filter are cleared so that neither can hide the row from the search. The
    // caller gets the table itself, standing on the row found, not a copy of the row, so fields
    // should be read before another row of the same table is looked up.
    engine::Table& t = accounts::companyTable(session, alias);
    t.setOrder("");
    t.setFilter({});
    // An ASSERT cannot be used in a function that returns a value, so a missing key is reported
    // but the table is still returned.
    EXPECT_TRUE(rows::find(t, {{key, value}})) << alias << " " << value;
    return t;
  }
  Decimal figure(const char* alias, const char* key, const std::string& value, const char* field) {
    return Decimal::ofStored(row(alias, key, value).record().text(field));
  }

  static orv::testing::TempDir* tmp_;
  static DemoTrades* made_;
  ScriptedUi ui;
  Session session{ui};
};

orv::testing::TempDir* DemoTradesTest::tmp_ = nullptr;
DemoTrades* DemoTradesTest::made_ = nullptr;

TEST_F(DemoTradesTest, IsSavedAndLeavesTheBooksAndTheStockAgreeing) {
  for (const auto& year : inv::installationYears(tmp_->dir.string())) {
    const inv::YearCheck check = inv::checkYear(tmp_->dir.string(), year, false);
    EXPECT_TRUE(check.mismatches.empty()) << check.mismatches.size() << " documents disagree, the first "
                                          << (check.mismatches.empty() ? "" : check.mismatches[0].problem);
  }
  // The demo's stock came in through documents, so no gap at all is allowed between the running
  // figures and the recount.
  const auto differences = stock::stockDifferences(session, "");
  EXPECT_TRUE(differences.empty()) << differences.size() << " stock figures disagree, the first "
                                   << (differences.empty() ? "" : differences[0].table + " " + differences[0].row + " " +
                                                                      differences[0].field);
  const accounts::TrialBuild built = accounts::trialbld(session, false, Date::today().stored());
  // The balances are signed, so debits and credits cancel out and the sum is zero when the books
  // balance.
  Amount balance;
  for (const accounts::TrialAccount& a : built.accounts) balance += a.balance;
  EXPECT_TRUE(balance.isZero()) << balance;
}

TEST_F(DemoTradesTest, TheBooksAreOfTheirTradesAndTheBatchesCarryExpiryAndPrices) {
  EXPECT_EQ(figure("bk", "code", made_->medicalSales, "bktype"), Decimal::whole(3));
  EXPECT_EQ(figure("bk", "code", made_->medicalPurchases, "bktype"), Decimal::whole(3));
  EXPECT_EQ(figure("bk", "code", made_->weightSales, "bktype"), Decimal::whole(2));
  EXPECT_EQ(figure("bk", "code", made_->weightPurchases, "bktype"), Decimal::whole(2));
  EXPECT_FALSE(row("prd", "code", made_->tablet).logical("lotwise")) << "kept in batches, not per serial";
  // The second batch ends at 48 after the 12 sent out on the agent's challan; the 5 billed from
  // that challan later do not come off again.
  const struct {
    const char* expiry;
    const char* mrp;
    const char* stock;  // bought, less sold and sent out
  } batches[] = {{"20270331", "40", "88"}, {"20270930", "42", "48"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    engine::Table& b = row("BATCH", "code", made_->batches[i]);
    EXPECT_EQ(b.trimmed("expiry"), batches[i].expiry);
    EXPECT_EQ(Decimal::ofStored(b.record().text("qty")), d(batches[i].stock));
    // The batch holds a key into the rate table, not the price itself. The fatal check stops the
    // test before an empty key is looked up.
    const std::string price = b.trimmed("f_mrate");
    ASSERT_FALSE(price.empty());
    EXPECT_EQ(figure("rate", "code", price, "mrp"), d(batches[i].mrp));
  }
}

TEST_F(DemoTradesTest, TheFreeGoodsLineLowersItsBatchByChargedAndFree) {
  EXPECT_EQ(made_->batchBeforeSale - made_->batchAfterSale, Decimal::whole(22)) << "20 charged and 2 free";
  engine::Table& lines = row("twsll", "unq", made_->freeGoodsInvoice);
  EXPECT_EQ(Decimal::ofStored(lines.record().text("qtyf")), Decimal::whole(2));
  // 640.00 over the 20 charged goods is 32.00 each; charging the 2 free ones as well would give
  // 704.00.
  EXPECT_FIGURE(Amount::ofStored(lines.record().text("amt")), 640.00) << "free goods are not charged";
  EXPECT_EQ(lines.trimmed("f_mbatch"), made_->batches[0]);
}

TEST_F(DemoTradesTest, TheAgentsChallanIsBilledInPartWithoutMovingStockAgain) {
  engine::Table& challan = row("topenl", "eunq", made_->challanLine);
  EXPECT_EQ(challan.trimmed("f_magt"), made_->agent);
  EXPECT_EQ(Decimal::ofStored(challan.record().text("qty")), Decimal::whole(12));
  EXPECT_EQ(Decimal::ofStored(challan.record().text("sqty")), Decimal::whole(5));
  EXPECT_FALSE(challan.logical("bill")) << "7 still due";
  // The invoice line keeps the challan line's key in bnunq, which ties the 5 billed back to the 12
  // sent out.
  engine::Table& billed = row("twsll", "bnunq", made_->challanLine);
  EXPECT_EQ(Decimal::ofStored(billed.record().text("qty")), Decimal::whole(5));
  EXPECT_EQ(billed.trimmed("f_mbatch"), made_->batches[1]);
}

TEST_F(DemoTradesTest, TheWeightLineReopensWithItsPieceWeights) {
  // 3 pieces of 2.500 and 1 of 2.250 make the 4 pieces and the weight of 9.750 that the line's own
  // fields must show below.
  EXPECT_EQ(linePieces(session, "twsl1", made_->weightInvoice, made_->weightLine),
            (std::vector<PieceWeight>{{d("3"), d("2.500")}, {d("1"), d("2.250")}}));
  engine::Table& line = row("twsll", "eunq", made_->weightLine);
  EXPECT_EQ(Decimal::ofStored(line.record().text("qty")), Decimal::whole(4));
  EXPECT_EQ(Decimal::ofStored(line.record().text("weight")), d("9.75"));
  EXPECT_FIGURE(Amount::ofStored(line.record().text("amt")), 8287.50) << "9.750 at 850.00 by weight";
  EXPECT_EQ(figure("prd", "code", made_->wire, "qty"), Decimal::whole(6)) << "10 coils bought, 4 sold";
}

}  // namespace
}  // namespace orv::programs::lines

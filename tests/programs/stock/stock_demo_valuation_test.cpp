// On the demo company the trial balance values the closing stock itself
// (AUTOCLSTK on): each tax category's closing stock is the stock summary
// engine's valuation of the same documents, its quantities are the running
// stock's, and the trial balance still balances.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/amount.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_final_accounts.h"
#include "programs/accounts/money.h"
#include "programs/accounts/trialbld.h"
#include "programs/stock/stock_rebuild.h"
#include "programs/stock/stock_summary.h"
#include "support/temp_dir.h"

namespace orv::programs::stock {
namespace {

// Builds the demo company in a temporary folder, posts its documents and values the stock twice up
// to one date, first with valueClosingStock and then inside trialbld. The engine's rows are
// compared with the product table, its category values with the category table and the closing
// stock account. Both valuations must use the same date, and the category table is read only after
// the trial balance is built.
TEST(DemoValuation, TrialBalanceTakesTheEnginesClosingStockAndBalances) {
  orv::testing::TempDir tmp("orv_demo_valuation");
  data::buildDemo(tmp.dir.string());
  const accounts::DemoDocuments made = accounts::postDemoDocuments(tmp.dir.string());
  ASSERT_EQ(made.messages, 0) << made.firstMessage;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = ::orv::programs::accounts::openDemoCompany(session, tmp.dir.string());
  ASSERT_TRUE(g.AUTOCLSTK) << "the demo values its closing stock on the trial balance";
  ASSERT_TRUE(stockDifferences(session, "").empty());

  // The 30th day of the financial year: a year that begins on 1 April gives 30 April. The running
  // quantity carries no date, so the comparison below needs every demo document to fall on or
  // before this day.
  const std::string monthEnd = Date::fromStored(g.dtbegfyr).addDays(29).stored();
  const Valuation v = valueClosingStock(session, monthEnd);
  // The engine's closing quantities are the running stock's.
  std::map<std::string, Decimal> byProduct;
  Decimal total;
  for (const StockSummaryRow& r : v.rows) {
    // Rows are summed by product code, as the product table holds one quantity for each product.
    byProduct[r.code] = byProduct[r.code] + r.tbal.notation;
    total = total + r.tbalval;
  }
  engine::Table& prd = accounts::companyTable(session, "prd");
  int products = 0;
  // A product without an engine row reads as zero from the map, so its running quantity must be
  // zero too.
  for (prd.goTop(); !prd.eof(); prd.skip(), ++products)
    EXPECT_EQ(byProduct[prd.trimmed("code")], Decimal::ofNumber(prd.number("qty"))) << prd.trimmed("code");
  EXPECT_GT(products, 0);
  EXPECT_TRUE(Amount::of(total).positive());

  const accounts::TrialBuild built = accounts::trialbld(session, false, monthEnd);
  engine::Table& stc = accounts::companyTable(session, "stc");
  Amount stock;
  for (stc.goTop(); !stc.eof(); stc.skip()) {
    // Stays zero for a category the engine does not list, whose clstock must then be zero as well.
    Amount want;
    for (const auto& [code, value] : v.categories)
      if (code == stc.trimmed("code")) want = value;
    EXPECT_EQ(Amount::ofStored(stc.text("clstock")), want) << stc.trimmed("code");
    stock += want;
  }
  EXPECT_TRUE(stock.positive());
  Amount balance;
  // Without this flag a trial balance lacking the account would pass, since the comparison inside
  // the loop would not run.
  bool closingStockAccount = false;
  for (const accounts::TrialAccount& a : built.accounts) {
    balance += a.balance;
    if (a.code == accounts::kDemoClosingStockAccount) {
      closingStockAccount = true;
      EXPECT_EQ(a.balance.magnitude(), stock);
    }
  }
  EXPECT_TRUE(closingStockAccount);
  EXPECT_TRUE(balance.isZero()) << balance;
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::stock

// The demo's receipt of goods from production, made through the production
// saves: the chargers' stock rises by ten, the batteries' and earphones'
// falls by ten, the receipt is listed, and the stock count agrees.
#include "programs/production/production_demo.h"

#include <gtest/gtest.h>

#include <map>

#include "data/installation.h"
#include "lib/rows.h"
#include "lib/scripted_ui.h"
#include "programs/accounts/demo_documents.h"
#include "programs/posting/ledger_rebuild.h"
#include "programs/production/production.h"
#include "programs/stock/stock_rebuild.h"
#include "support/temp_dir.h"

namespace orv::programs::production::testing {
namespace {

double stockOf(Session& session, const char* product) {
  engine::Table& prd = *session.workspace().byAlias("prd");
  rows::orderBy(prd, "code");
  EXPECT_TRUE(rows::find(prd, {{"code", product}}, "code")) << product;
  return prd.number("qty");
}

TEST(ProductionDemo, TheReceiptMovesItsStockAndTheCountAgrees) {
  orv::testing::TempDir tmp("orv_production_demo");
  const std::string dir = (tmp.dir / "demo").string();
  data::buildDemo(dir);
  std::map<std::string, double> before;
  {
    ScriptedUi ui;
    Session session(ui);
    accounts::openDemoCompany(session, dir);
    for (const char* p : {kDemoFinished, kDemoMaterials[0], kDemoMaterials[1]}) before[p] = stockOf(session, p);
  }
  const DemoProduction made = postDemoProduction(dir);
  ASSERT_EQ(made.refusal, "");
  EXPECT_EQ(made.rawRows, 2);

  ScriptedUi ui;
  Session session(ui);
  accounts::openDemoCompany(session, dir);
  EXPECT_DOUBLE_EQ(stockOf(session, kDemoFinished) - before[kDemoFinished], 10);
  for (const char* m : kDemoMaterials) EXPECT_DOUBLE_EQ(stockOf(session, m) - before[m], -10) << m;
  const auto receipts = receiptList(session);
  ASSERT_EQ(receipts.size(), 1u);
  EXPECT_EQ(receipts[0].unq, made.unq);
  EXPECT_EQ(finishedLines(session, made.unq).size(), 1u);
  EXPECT_EQ(rawRows(session, made.unq, made.finished).size(), 2u);
  EXPECT_TRUE(stock::stockDifferences(session, "").empty());

  // Recreate Ledger plans the purchase side's documents again: a receipt
  // is none of them, posts nothing and is not refused.
  const posting::RebuildResult rebuilt = posting::recreateLedger(session, "reclgr");
  ASSERT_TRUE(rebuilt.done) << rebuilt.refusal;
  EXPECT_EQ(rebuilt.counts.documents, 0);
  EXPECT_EQ(rebuilt.counts.refused, 0) << rebuilt.counts.firstRefusal;
  engine::Table& lgr = *session.workspace().byAlias("lgr");
  for (lgr.setOrder(""), lgr.goTop(); !lgr.eof(); lgr.skip())
    EXPECT_NE(lgr.trimmed("unq").rfind("PRP", 0), 0u) << "a ledger row of a receipt";
}

}  // namespace
}  // namespace orv::programs::production::testing

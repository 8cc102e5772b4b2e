// On the demo company: the stock ledger of every product and pack over the
// year ends on the stock summary's closing stock, and the stock by last
// rate leaves each product the quantity it holds.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/stock/stock_last_rate.h"
#include "programs/stock/stock_ledger.h"
#include "programs/stock/stock_summary.h"
#include "support/temp_dir.h"

namespace orv::programs::stock {
namespace {

TEST(DemoStockLedger, EveryPacksLedgerEndsOnTheSummarysClosingAndLastRateKeepsTheStock) {
  orv::testing::TempDir tmp("orv_demo_ledger");
  data::buildDemo(tmp.dir.string());
  const accounts::DemoDocuments made = accounts::postDemoDocuments(tmp.dir.string());
  ASSERT_EQ(made.messages, 0) << made.firstMessage;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = ::orv::programs::accounts::openDemoCompany(session, tmp.dir.string());

  std::vector<StockSummaryRow> rows = everyProductPack(session);
  StockScope scope;
  scope.from = g.dtbegfyr;
  scope.to = g.dtendfyr;
  smstkgen(session, rows, scope);
  std::map<std::string, Decimal> held;  // product -> minor units over its packs
  std::size_t listed = 0, moved = 0;
  for (const StockSummaryRow& r : rows) {
    StockLedgerScope s;
    s.product = r.code;
    s.pack = r.f_mpack;
    s.from = g.dtbegfyr;
    s.to = g.dtendfyr;
    s.busstype = static_cast<int>(g.BUSSTYPE);
    const StockLedger l = smstklgr(session, s);
    EXPECT_EQ(l.closing.minor, r.tbal.minor) << r.code << "/" << r.f_mpack;
    EXPECT_EQ(l.closing.notation, r.tbal.notation) << r.code << "/" << r.f_mpack;
    listed += l.rows.size() - 1;
    if (!r.tbal.minor.isZero() || l.rows.size() > 1) ++moved;
    held[r.code] = held[r.code] + r.tbal.minor;
  }
  EXPECT_GT(listed, 20u) << "the demo's documents are listed";
  EXPECT_GT(moved, 3u);

  const LastRateReport report = stockByLastRate(session, g.dtendfyr);
  std::map<std::string, Decimal> layered;
  for (const LastRateRow& r : report.rows) layered[r.product] = layered[r.product] + r.qty;
  for (const auto& [product, qty] : held) {
    if (qty > Decimal()) { EXPECT_EQ(layered[product], qty) << product; }
  }
  EXPECT_FALSE(report.rows.empty());
}

}  // namespace
}  // namespace orv::programs::stock

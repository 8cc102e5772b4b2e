// The demo as a vehicle dealer: the bike the demo sold by its chassis comes
// back on a party note through the vehicle return line; its chassis is in
// stock again, the line names the bill that sold it, the note's ledger rows
// balance, the running stock agrees with a recount of every document, and
// the same bike cannot come back a second time.
#include "programs/lines/vehicle_return_demo.h"

#include <gtest/gtest.h>

#include "data/company_globals.h"
#include "data/installation.h"
#include "lib/amount.h"
#include "lib/rows.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/lines/return_demo.h"
#include "programs/lines/vehicle_demo.h"
#include "programs/lines/vehicle_returns.h"
#include "programs/stock/stock_rebuild.h"
#include "support/temp_dir.h"

namespace orv::programs::lines {
namespace {

TEST(DemoVehicleReturn, TheSoldBikeComesBackByItsChassisOnceAndTheStockAgrees) {
  orv::testing::TempDir tmp("orv_demo_vehicle_return");
  const std::string dir = (tmp.dir / "demo").string();
  data::buildDemo(dir);
  ASSERT_EQ(accounts::postDemoDocuments(dir).noteRefusal, "");
  const DemoVehicles vehicles = postDemoVehicles(dir);
  ASSERT_EQ(vehicles.refusal, "");
  // The handset back first: the vehicle return must find the bike, not it.
  ASSERT_EQ(postDemoHandsetReturn(dir).refusal, "");
  const DemoVehicleReturn made = postDemoVehicleReturn(dir);
  ASSERT_EQ(made.refusal, "");
  EXPECT_EQ(made.chassis, vehicles.soldVehicle);
  EXPECT_EQ(made.stockAfter, 1);

  {
    ScriptedUi ui;
    Session session{ui};
    const data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
    EXPECT_EQ(g.BUSSTYPE, 4);
    EXPECT_EQ(g.BUSSDIV, 2);
    engine::Table& lines = *session.workspace().byAlias("twsll");
    ASSERT_TRUE(rows::find(lines, {{"eunq", made.line}}, "eunq"));
    EXPECT_EQ(lines.trimmed("f_mbook"), "SCR");
    EXPECT_EQ(lines.trimmed("ttype"), "R");
    EXPECT_EQ(lines.number("qty"), -1);
    EXPECT_EQ(lines.number("partret"), 0);
    EXPECT_EQ(engine::trimmed(lines.text("sr_bn")), made.bill);
    EXPECT_EQ(lines.trimmed("f_mprd"), vehicles.product);
    engine::Table& details = *session.workspace().byAlias("twsld");
    ASSERT_TRUE(rows::find(details, {{"eunq", made.line}}, "eunq"));
    EXPECT_EQ(details.trimmed("f_mbatch"), made.chassis);
    EXPECT_EQ(details.trimmed("f_mbook"), "SCR");
    engine::Table& serials = *session.workspace().byAlias("BATCH");
    ASSERT_TRUE(rows::find(serials, {{"code", made.chassis}}, "code"));
    EXPECT_EQ(serials.trimmed("purunq"), made.note);
    // The note posted balanced.
    engine::Table& ledger = *session.workspace().byAlias("lgr");
    Amount sum;
    int rowsOfNote = 0;
    for (ledger.goTop(); !ledger.eof(); ledger.skip())
      if (const std::string key = ledger.trimmed("unq"); key.starts_with("SCR") && key.ends_with(made.note)) {
        sum += Amount::ofStored(ledger.text("amt"));
        ++rowsOfNote;
      }
    EXPECT_GE(rowsOfNote, 2);
    EXPECT_TRUE(sum.isZero()) << sum;
    for (const stock::StockDifference& d : stock::stockDifferences(session, ""))
      ADD_FAILURE() << d.table << " " << d.row << " " << d.field << " " << d.running << " -> " << d.counted;
    session.workspace().closeAll();
  }

  // Back in stock, the bike is not offered again: a second run finds none.
  const DemoVehicleReturn again = postDemoVehicleReturn(dir);
  EXPECT_NE(again.refusal, "");
  ScriptedUi ui;
  Session session{ui};
  accounts::openDemoCompany(session, dir);
  engine::Table& serials = *session.workspace().byAlias("BATCH");
  ASSERT_TRUE(rows::find(serials, {{"code", made.chassis}}, "code"));
  EXPECT_EQ(serials.number("qty"), 1);
  for (const stock::StockDifference& d : stock::stockDifferences(session, ""))
    ADD_FAILURE() << d.table << " " << d.row << " " << d.field << " " << d.running << " -> " << d.counted;
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::lines

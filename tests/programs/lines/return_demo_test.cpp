// The demo's handset return: a handset the demo bought in and sold comes
// back on a party note; its serial is in stock again, the line names the
// bill that sold it, the note's ledger rows balance, and the running stock
// agrees with a recount of every document.
#include "programs/lines/return_demo.h"

#include <gtest/gtest.h>

#include "data/installation.h"
#include "lib/amount.h"
#include "lib/rows.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/stock/stock_rebuild.h"
#include "support/temp_dir.h"

namespace orv::programs::lines {
namespace {

TEST(DemoHandsetReturn, TheSoldHandsetComesBackLinkedToItsBillAndTheStockAgrees) {
  orv::testing::TempDir tmp("orv_demo_handset_return");
  const std::string dir = (tmp.dir / "demo").string();
  data::buildDemo(dir);
  ASSERT_EQ(accounts::postDemoDocuments(dir).noteRefusal, "");
  const DemoHandsetReturn made = postDemoHandsetReturn(dir);
  ASSERT_EQ(made.refusal, "");
  EXPECT_EQ(made.stockAfter, 1);

  ScriptedUi ui;
  Session session{ui};
  accounts::openDemoCompany(session, dir);
  engine::Table& lines = *session.workspace().byAlias("twsll");
  ASSERT_TRUE(rows::find(lines, {{"eunq", made.line}}, "eunq"));
  EXPECT_EQ(lines.trimmed("f_mbook"), "SCR");
  EXPECT_EQ(lines.trimmed("ttype"), "R");
  EXPECT_EQ(lines.trimmed("sr_bn"), made.bill);
  const std::string billDate = lines.trimmed("sr_bndt");
  const std::string product = lines.trimmed("f_mprd");
  // The bill named is a sale of the handset to the note's party on that day.
  engine::Table& headers = *session.workspace().byAlias("twslh");
  ASSERT_TRUE(rows::find(headers, {{"unq", made.note}}, "unq"));
  const std::string party = headers.trimmed("f_mas");
  bool sold = false;
  for (lines.goTop(); !lines.eof(); lines.skip())
    sold |= lines.trimmed("f_mbook") == "S01" && engine::trim(lines.text("bn")) == made.bill &&
            lines.trimmed("date") == billDate && lines.trimmed("f_mas") == party && lines.trimmed("f_mprd") == product;
  EXPECT_TRUE(sold);
  engine::Table& serials = *session.workspace().byAlias("BATCH");
  ASSERT_TRUE(rows::find(serials, {{"code", made.serial}}, "code"));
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

}  // namespace
}  // namespace orv::programs::lines

// The demo company's notes: a sales return, a discount note with TDS and a
// debit note to its buyers, a purchase return and a supplier's discount
// note, made through the note save and totals run, post balanced rows and
// leave the whole ledger (the trial balance) balanced.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "data/installation.h"
#include "engine/path.h"
#include "engine/table.h"
#include "lib/amount.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/stock/stock_rebuild.h"
#include "support/temp_dir.h"

namespace orv::programs::notes {
namespace {

namespace fs = std::filesystem;

TEST(DemoNotes, TheDemoNotesPostBalancedAndTheTrialBalanceStillBalances) {
  orv::testing::TempDir tmp("orv_demo_notes");
  const std::string dir = (tmp.dir / "demo").string();
  data::buildDemo(dir);
  const accounts::DemoDocuments made = accounts::postDemoDocuments(dir);
  EXPECT_EQ(made.messages, 0) << made.firstMessage;
  EXPECT_EQ(made.noteRefusal, "");
  EXPECT_EQ(made.notes, 5);

  std::string listed;
  {
    auto years = engine::Table::open(*engine::resolvePath((fs::path(dir) / "controls" / "actyears.dbf").string()));
    years->goTop();
    listed = years->trimmed("datapath");
  }
  const std::string folder = data::checkDataFolder(dir, listed, false);
  auto ledger = engine::Table::open(*engine::resolvePath(data::tableFile(folder, "DT", "zlgr")));
  Amount all;
  std::map<std::string, Amount> byNote;
  std::map<std::string, int> rowsByNote;
  for (ledger->goTop(); !ledger->eof(); ledger->skip()) {
    const Amount a = Amount::ofStored(ledger->text("amt"));
    all += a;
    const std::string key = ledger->trimmed("unq");
    if (key.rfind("SCR", 0) == 0 || key.rfind("PCR", 0) == 0) {
      byNote[key] += a;
      ++rowsByNote[key];
    }
  }
  // The cash received with invoices is a ledger credit of the party whose
  // debit is the cash book's row: a book's own account is minus its rows.
  auto cashBook = engine::Table::open(*engine::resolvePath(data::tableFile(folder, "DT", "tcbl")));
  for (cashBook->goTop(); !cashBook->eof(); cashBook->skip()) all -= Amount::ofStored(cashBook->text("amt"));
  EXPECT_TRUE(all.isZero()) << all;
  EXPECT_EQ(byNote.size(), 5u);
  for (const auto& [key, sum] : byNote) {
    EXPECT_TRUE(sum.isZero()) << key << " " << sum;
    EXPECT_GE(rowsByNote[key], 2) << key;
  }
}

// The return notes go through the line save: two chargers come back on the
// party's note and one goes back on the supplier's, their lines negative
// with line type "R", and the running stock agrees with a recount of every
// document (so the notes moved the chargers' stock by +2 and -1).
TEST(DemoNotes, TheReturnNotesMoveTheChargersAndTheStockAgreesWithTheDocuments) {
  orv::testing::TempDir tmp("orv_demo_returns");
  const std::string dir = (tmp.dir / "demo").string();
  data::buildDemo(dir);
  const accounts::DemoDocuments made = accounts::postDemoDocuments(dir);
  ASSERT_EQ(made.noteRefusal, "");
  ScriptedUi ui;
  Session session{ui};
  accounts::openDemoCompany(session, dir);
  struct Case {
    const char *table, *book, *qty;
  } cases[] = {{"twsll", "SCR", "-2"}, {"tpurl", "PCR", "-1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.book);
    engine::Table* lines = session.workspace().byAlias(c.table);
    ASSERT_NE(lines, nullptr);
    int found = 0;
    for (lines->goTop(); !lines->eof(); lines->skip()) {
      if (lines->trimmed("f_mbook") != c.book || lines->trimmed("ttype") != "R") continue;
      ++found;
      EXPECT_EQ(lines->trimmed("f_mprd"), "C00001");
      EXPECT_EQ(Decimal::ofStored(lines->record().text("qty")), *Decimal::parse(c.qty));
      EXPECT_EQ(lines->trimmed("f_mcmpny"), "001");
    }
    EXPECT_EQ(found, 1);
  }
  const std::vector<stock::StockDifference> gaps = stock::stockDifferences(session, "");
  for (const stock::StockDifference& d : gaps)
    ADD_FAILURE() << d.table << " " << d.row << " " << d.field << " " << d.running << " -> " << d.counted;
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::notes

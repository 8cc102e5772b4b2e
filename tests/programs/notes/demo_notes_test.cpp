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
#include "programs/accounts/demo_documents.h"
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
  EXPECT_TRUE(all.isZero()) << all;
  EXPECT_EQ(byNote.size(), 5u);
  for (const auto& [key, sum] : byNote) {
    EXPECT_TRUE(sum.isZero()) << key << " " << sum;
    EXPECT_GE(rowsByNote[key], 2) << key;
  }
}

}  // namespace
}  // namespace orv::programs::notes

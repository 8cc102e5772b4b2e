/*
 * Checks how a company's settings table is filled and read into CompanyGlobals. The fixture tests
 * make an empty psetup table on disk, put rows into it where the case needs them, open it in the
 * session's workspace and call loadsetup. They then check the loaded globals, and in several cases
 * the rows left in the file, which are read through separate table handles. The row numbers used
 * there follow from the order in which rows were added. The last two tests need no table: they
 * check the layout variant rule and the built-in catalogue of settings.
 */
#include "data/settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/temp_dir.h"

namespace orv::data {
namespace {

namespace fs = std::filesystem;
using engine::Value;

class SettingsStore : public ::testing::Test {
 protected:
  // The table is made from the registered psetup fields and has no rows, so the first addRow of a
  // test becomes record 1. The findTable result is dereferenced at once, so psetup has to stay a
  // registered table.
  void SetUp() override {
    dir_ = tmp_.dir;
    fs::create_directories(dir_);
    file_ = (dir_ / "XYPSETUP.DBF").string();
    engine::Table::create(file_, engineFields(*findTable("psetup")));
  }
  // The workspace is emptied here, while tmp_ and the other members are still alive.
  void TearDown() override {
    session_.workspace().closeAll();
  }
  engine::Table& open() {
    session_.workspace().open(file_, "psetup", 65);
    return *session_.workspace().byAlias("psetup");
  }
  // Appends one row through a handle of its own that is gone on return, so call it before open().
  // The key is stored exactly as given, which lets a test store small letters or leading blanks.
  void addRow(const std::string& key, int type, const std::vector<std::pair<std::string, Value>>& more,
              const std::string& caption = "x") {
    auto t = engine::Table::open(file_);
    t->appendBlank();
    std::vector<std::pair<std::string, Value>> v = {
        {"setup", Value(caption)}, {"mvar", Value(key)}, {"type", Value(type)}};
    v.insert(v.end(), more.begin(), more.end());
    t->replace(v);
  }
  // Goes through the file in record order with a new handle, so it shows what was stored and not
  // what the session holds.
  std::vector<std::string> keys() {
    auto t = engine::Table::open(file_);
    std::vector<std::string> k;
    for (t->goTop(); !t->eof(); t->skip()) k.push_back(t->trimmed("mvar"));
    return k;
  }

  // Members are destroyed in reverse order: session_ goes before the ui_ it was built on, and tmp_
  // goes last.
  orv::testing::TempDir tmp_{"orv_settings"};
  fs::path dir_;
  std::string file_;
  ScriptedUi ui_;
  Session session_{ui_};
  CompanyGlobals g_;
};

TEST_F(SettingsStore, EmptyTableGetsEveryKeyInOrderWithItsDefault) {
  open();
  // Has to be set before the load, because the caption and description written for ORVALTID
  // contain this host name.
  g_.cloudHost = "gst.example.in";
  g_.QTYDECIMAL = 99;  // left over from another company
  g_.SIP2INVMOV = false;
  loadsetup(session_, g_);

  const auto k = keys();
  // Stops the test on a wrong count, since the loop below uses positions in k to index the
  // catalogue.
  ASSERT_EQ(k.size(), 66u);
  const auto catalogue = settingCatalogue();
  for (std::size_t i = 0; i < k.size(); ++i) EXPECT_EQ(k[i], catalogue[i].key) << i;
  EXPECT_EQ(k.front(), "GSTAPPLY");
  EXPECT_EQ(k[64], "PSTCHALLAN");
  EXPECT_EQ(k.back(), "LAYOUTVAR");
  EXPECT_EQ(g_.LAYOUTVAR, 0);
  EXPECT_EQ(g_.layoutVariant(), 0);

  EXPECT_EQ(g_.QTYDECIMAL, 5);
  EXPECT_EQ(g_.STKRPTDECI, 3);
  EXPECT_EQ(g_.VATRTROUND, 4);
  EXPECT_EQ(g_.CHKDUPLOT, 0);
  EXPECT_EQ(g_.BUSSTYPE, 0);
  EXPECT_TRUE(g_.SIP2INVMOV);
  EXPECT_TRUE(g_.AGTOFF_INV);
  EXPECT_EQ(g_.LBL_SERIAL, "Serial No.");
  // Every other yes/no is false, including those stored as 2.
  EXPECT_FALSE(g_.GSTAPPLY);
  EXPECT_FALSE(g_.DEACTLRUPD);
  EXPECT_FALSE(g_.FIFO);
  EXPECT_EQ(g_.GSTDATE, "");
  EXPECT_EQ(g_.INVTLOCKDT, "");
  EXPECT_EQ(g_.CGSTIN, "");
  EXPECT_EQ(session_.workspace().compareMode(), engine::CompareMode::Exact);

  // Stored forms of a few new rows, and the caption that names the cloud host.
  auto t = engine::Table::open(file_);
  t->goTop();
  EXPECT_EQ(t->number("type"), 1);
  EXPECT_EQ(t->number("lvalue"), 0);
  EXPECT_EQ(t->trimmed("setup"), ".GST:APPLY GST");
  // Record numbers start at 1, so record 4 is the catalogue entry with index 3.
  t->go(4);
  EXPECT_EQ(t->trimmed("mvar"), "ORVALTID");
  EXPECT_EQ(t->trimmed("setup"), ".GST:ID IN gst.example.in");
  EXPECT_EQ(t->trimmed("desc"), "COMPANY/USER ID IN gst.example.in");
  t->go(41);
  EXPECT_EQ(t->trimmed("mvar"), "DEACTLRUPD");
  // A stored 2 reads as false, as the DEACTLRUPD check above shows; only the stored form tells it
  // from 0.
  EXPECT_EQ(t->number("lvalue"), 2);

  // A second load adds nothing.
  loadsetup(session_, g_);
  EXPECT_EQ(keys().size(), 66u);
}

TEST_F(SettingsStore, ExistingRowsKeepTheirValuesAndGetTheRewrites) {
  // Record 1: a blank label is replaced by the default, both in the globals and in the row itself.
  addRow("LBL_SERIAL", 3, {{"cvalue", Value("")}});
  addRow("QTYDECIMAL", 4, {{"nvalue", Value(2)}});
  addRow("CCITY", 3, {{"cvalue", Value("Pune")}}, "Town of the firm");
  addRow("CCITYPIN", 3, {{"cvalue", Value("411001")}}, "PIN");
  addRow("CADDR", 3, {{"cvalue", Value("  12 MG Road  ")}});
  addRow("CADDR2", 3, {{"cvalue", Value("Camp")}});
  addRow("  fifo", 1, {{"lvalue", Value(1)}});  // lower case, leading blanks
  addRow("NEG_STOCK", 1, {{"lvalue", Value(2)}});
  addRow("GSTDATE", 2, {{"dvalue", Value("20170701")}});
  addRow("ACCTLOCKDT", 2, {{"dvalue", Value("20190230")}});  // impossible date
  addRow("LAYOUTVAR", 4, {{"nvalue", Value(7)}});
  open();
  loadsetup(session_, g_);

  // Eleven keys were there already, so the load adds the other 55. The row "  fifo" counts as
  // FIFO; if it did not, there would be 67 rows.
  EXPECT_EQ(keys().size(), 66u) << "no duplicate for a key stored in small letters";
  EXPECT_EQ(g_.LBL_SERIAL, "Serial No.");
  EXPECT_EQ(g_.QTYDECIMAL, 2);
  EXPECT_EQ(g_.layoutVariant(), 7);  // the company's layout variant, read at opening
  EXPECT_EQ(g_.CCITY, "Pune");
  EXPECT_EQ(g_.compcity, "Pune");
  EXPECT_EQ(g_.compadd1, "12 MG Road");
  EXPECT_EQ(g_.compadd2, "Camp");
  EXPECT_TRUE(g_.FIFO);
  EXPECT_FALSE(g_.NEG_STOCK);
  EXPECT_EQ(g_.GSTDATE, "20170701");
  EXPECT_EQ(g_.ACCTLOCKDT, "");

  auto t = engine::Table::open(file_);
  // Record 3 is CCITY: its caption is rewritten to the catalogue's wording while the value Pune
  // stays.
  t->go(3);
  EXPECT_EQ(t->trimmed("setup"), "COMPANY CITY");
  EXPECT_EQ(t->trimmed("cvalue"), "Pune");
  t->go(4);
  EXPECT_EQ(t->trimmed("setup"), "Cmp:COMPANY CITY PIN CODE");
  t->go(1);
  EXPECT_EQ(t->trimmed("cvalue"), "Serial No.");
}

// Rows are applied in record order, so BUSSTYPE is first 1 and then 4, and 4 remains. A label that
// is not blank is left alone.
TEST_F(SettingsStore, LotNoIsKeptAndALaterDuplicateRowWins) {
  addRow("LBL_SERIAL", 3, {{"cvalue", Value("Lot No")}});
  addRow("BUSSTYPE", 4, {{"nvalue", Value(1)}});
  addRow("BUSSTYPE", 4, {{"nvalue", Value(4)}});
  addRow("MYKEY", 3, {{"cvalue", Value("kept")}});  // a key the system does not know
  // Type 7 is not a type the load takes, so the row leaves no setting behind.
  addRow("ODDTYPE", 7, {{"cvalue", Value("skipped")}});
  open();
  loadsetup(session_, g_);
  EXPECT_EQ(g_.LBL_SERIAL, "Lot No");
  EXPECT_EQ(g_.BUSSTYPE, 4);
  // An unknown key can still be looked up by name, in small or capital letters.
  ASSERT_TRUE(getSetting(g_, "mykey").has_value());
  EXPECT_EQ(getSetting(g_, "MYKEY")->asText(), "kept");
  EXPECT_FALSE(getSetting(g_, "ODDTYPE").has_value());
  EXPECT_EQ(getSetting(g_, "busstype")->asNumber(), 4);
}

TEST_F(SettingsStore, ReadsetupReloadsOneRowByItsCaption) {
  open();
  loadsetup(session_, g_);
  {
    auto t = engine::Table::open(file_);
    t->go(38);
    ASSERT_EQ(t->trimmed("mvar"), "QTYDECIMAL");
    t->replace("nvalue", Value(1));
  }
  EXPECT_EQ(g_.QTYDECIMAL, 5) << "a changed row means nothing until it is reloaded";
  readsetup(session_, g_, "setup:qty in no of decimals in invloice feeding");
  EXPECT_EQ(g_.QTYDECIMAL, 1);
  // An unknown caption is no error and changes nothing.
  readsetup(session_, g_, "no such caption");
  EXPECT_EQ(g_.QTYDECIMAL, 1);
}

TEST(SettingCatalogue, LayoutVariantIsAWholeNumberOneToTwelveElseNone) {
  struct Case {
    const char* what;
    double stored;
    int variant;
  };
  const Case cases[] = {{"none", 0, 0}, {"first", 1, 1}, {"vehicle fill", 7, 7}, {"last", 12, 12},
                        {"past the last", 13, 0}, {"a fraction", 2.5, 0}, {"negative", -3, 0}};
  // A value outside 1 to 12 gives 0 and is not moved to the nearest end, and 2.5 gives 0 rather
  // than being cut to 2.
  for (const Case& c : cases) {
    Settings s;
    s.LAYOUTVAR = c.stored;
    EXPECT_EQ(s.layoutVariant(), c.variant) << c.what;
  }
}

TEST(SettingCatalogue, HoldsSixtySixDistinctKeysOfAtMostTenCharacters) {
  const auto c = settingCatalogue();
  ASSERT_EQ(c.size(), 66u);
  for (std::size_t i = 0; i < c.size(); ++i) {
    EXPECT_LE(c[i].key.size(), 10u) << c[i].key;
    // Comparing only with earlier entries covers each pair once.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(c[i].key, c[j].key);
  }
  ASSERT_NE(findSetting("lbl_serial"), nullptr);
  EXPECT_EQ(findSetting("LBL_SERIAL")->storedText, "Serial No.");
  EXPECT_EQ(findSetting("SIP2INVMOV")->storedNumber, 1);
  EXPECT_EQ(findSetting("NARINCSBNK")->storedNumber, 2);
  EXPECT_EQ(findSetting("NOSUCHKEY"), nullptr);
}

}  // namespace
}  // namespace orv::data

// The year-end separation on a small company: the checks refuse before
// anything is written, the carries (accounts, book, bills, stock) open the
// new year as of the year-end date, both years are cut at it, a second seat
// makes it refuse, and a kill at each named step leaves, after the next
// opening, the old year untouched or both years complete.
#include "programs/accounts/year_end.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/path.h"
#include "engine/table.h"
#include "engine/test_hooks.h"
#include "lib/amount.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "data/rights.h"
#include "programs/accounts/trialbld.h"
#include "programs/posting/ledger_rebuild.h"
#include "programs/shares/share_posting.h"
#include "support/processes.h"
#include "support/temp_dir.h"
#include "support/test_company.h"

namespace orv::programs::accounts::testing {
namespace {

namespace fs = std::filesystem;
using engine::Table;
using engine::Value;
using Row = std::vector<std::pair<std::string, Value>>;
using Rows = std::multiset<std::string>;

constexpr const char* kOldData = "data/TT2024";
constexpr const char* kNewData = "data/TT25";
constexpr const char* kProduct = "PRD001";
constexpr const char* kPcs = "000002";

Value t(const char* s) { return Value(std::string(s)); }

// A table of a company folder, opened by its file.
std::unique_ptr<Table> tableIn(const fs::path& folder, const std::string& stem) {
  auto found = engine::resolvePath((folder / ("TT" + stem + ".DBF")).string());
  if (!found) throw std::runtime_error("no table " + stem + " in " + folder.string());
  return Table::open(*found);
}

Rows rowsIn(const fs::path& folder, const std::string& stem) {
  Rows out;
  auto tb = tableIn(folder, stem);
  for (tb->goTop(); !tb->eof(); tb->skip()) {
    std::string row;
    for (const engine::Field& f : tb->fields()) row += tb->text(f.name) + "|";
    out.insert(row);
  }
  return out;
}

// field values of the rows of `stem` whose `key` field (trimmed) is `value`.
std::vector<std::string> valuesOf(const fs::path& folder, const std::string& stem, const std::string& key,
                                  const std::string& value, const std::string& field) {
  std::vector<std::string> out;
  auto tb = tableIn(folder, stem);
  for (tb->goTop(); !tb->eof(); tb->skip())
    if (tb->trimmed(key) == value) out.push_back(tb->trimmed(field));
  return out;
}

std::string amountOf(const fs::path& folder, const std::string& stem, const std::string& key,
                     const std::string& value, const std::string& field) {
  const auto v = valuesOf(folder, stem, key, value, field);
  if (v.size() != 1) return "rows: " + std::to_string(v.size());
  return Amount::ofStored(v[0]).text();
}

class YearEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The year end needs the full right on its menu item.
    data::setUser(company.dataFolder.string(), "TT", "ADMIN", "ADMINISTRATOR", std::nullopt);
    data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "yend", 1);
    open(session);
    // Accounts: an asset, an expense, a party, capital, the inventory.
    for (const char* alias : {"mas", "lgr", "tcbl", "bk", "olgr"}) clear(alias);
    // (B01 is the chart's "FIXED ASSETS"; no account stands under its
    // capital schedule A01 unless a test puts one there.)
    add("mas", {{"code", t("A00001")}, {"name", t("FURNITURE")}, {"f_msch", t("B01")}});
    add("mas", {{"code", t("D00001")}, {"name", t("RENT")}, {"f_msch", t("D01")}});
    add("mas", {{"code", t("P00001")}, {"name", t("RAVI TRADERS")}, {"f_msch", t("B02")}});
    add("mas", {{"code", t("K00001")}, {"name", t("CAPITAL")}, {"f_msch", t("B01")}, {"opbal", t("5000")}});
    add("mas", {{"code", t("INV001")}, {"name", t("INVENTORY")}, {"f_msch", t("A02")}, {"atype", Value(10)},
                {"opbal", t("-300")}});
    add("mas", {{"code", t("C01BBB")}, {"name", t("CASH")}, {"f_msch", t("A03")}, {"opbal", t("-2000")}});
    add("bk", {{"code", t("C01")}, {"name", t("CASH")}, {"unq", t("000001")}, {"opbal", t("-2000")}});
    ledger("J01000001", "20240601", "A00001", "-5000");
    ledger("J01000002", "20240701", "D00001", "-700");
    ledger("S01000001", "20240801", "P00001", "-1000");
    ledger("C01000002", "20240901", "P00001", "600");
    ledger("J01000003", "20250310", "A00001", "-100");  // after the year end
    cash("000001", "20240401", "2000");                  // the book's opening
    cash("000002", "20240901", "600");
    cash("000003", "20250310", "50");  // after the year end
    // Bills: 1,000 with 600 received; 500 settled in full; 800 with 300
    // received after the year end.
    bill("S1", "20240801", "S01000001", "", "20240801", "-1000");
    bill("S1", "20240801", "C01000002", "1", "20240901", "600");
    bill("S2", "20240805", "S01000002", "", "20240805", "-500");
    bill("S2", "20240805", "C01000003", "1", "20240910", "500");
    bill("S3", "20241001", "S01000003", "", "20241001", "-800");
    bill("S3", "20241001", "C01000004", "1", "20250310", "300");
    // Stock: one product in two packs, bought, sold, bought again after E.
    add("mpack", {{"code", t("000001")}, {"name", t("LOOSE")}});
    add("mpack", {{"code", t("000002")}, {"name", t("CARTON")}});
    add("ucmas", {{"code", t(kPcs)}, {"name", t("PCS")}, {"baseunit", Value(5)}, {"minorunit", Value(5)}});
    add("stc", {{"code", t("T01")}, {"name", t("GOODS")}, {"f_maso", t("O00001")}});
    add("prd", {{"code", t(kProduct)}, {"name", t("SOAP")}, {"f_mstcat", t("T01")}, {"f_ucmas", t(kPcs)}});
    for (const char* pack : {"000001", "000002"}) {
      add("mprdu", {{"code", t(kProduct)}, {"f_mpack", t(pack)}, {"f_ucmas", t(kPcs)}, {"baseunit", t(kPcs)},
                    {"stkround", Value(0)}});
      add("mprdp", {{"code", t(kProduct)}, {"f_mpack", t(pack)}, {"f_ucmas", t(kPcs)}});
    }
    stockLine("tpurl", "000000001", "000001", "P01", "20240601", "000001", "10");
    stockLine("tpurl", "000000002", "000001", "P01", "20240601", "000002", "4");
    stockLine("twsll", "000000003", "000001", "S01", "20240701", "000001", "3");
    stockLine("tpurl", "000000004", "000002", "P01", "20250310", "000002", "5");
    add("tpurh", {{"unq", t("000001")}, {"f_mbook", t("P01")}, {"date", t("20240601")}, {"bn", t("B1")}});
    add("tpurh", {{"unq", t("000002")}, {"f_mbook", t("P01")}, {"date", t("20250310")}, {"bn", t("B2")}});
    add("tpurh", {{"unq", t("000003")}, {"f_mbook", t("P01")}, {"date", t("20240901")}, {"bn", t("Cl.Stock")}});
    for (int area = 2; area <= 1000; ++area)
      if (Table* tb = session.workspace().at(area)) tb->flush();
  }
  void TearDown() override { session.workspace().closeAll(); }

  data::CompanyGlobals& open(Session& s) const {
    return orv::testing::TestCompany::openYear(s, company.dir, company.dataFolder);
  }
  Table& table(const char* alias) { return *session.workspace().byAlias(alias); }
  void clear(const char* alias) {
    Table& tb = table(alias);
    for (tb.goTop(); !tb.eof(); tb.skip()) tb.deleteRecord();
  }
  void add(const char* alias, const Row& row) { table(alias).appendRecord(row); }
  void ledger(const char* unq, const char* date, const char* account, const char* amt) {
    add("lgr", {{"unq", t(unq)}, {"date", t(date)}, {"f_mas", t(account)}, {"amt", t(amt)},
                {"cd", t(amt[0] == '-' ? "D" : "C")}, {"f_mbrnch", t("000000")}, {"f_mbook", Value(std::string(unq, 3))}});
  }
  void cash(const char* unq, const char* date, const char* amt) {
    add("tcbl", {{"unq", t(unq)}, {"f_mbook", t("C01")}, {"f_mas", t("C01BBB")}, {"date", t(date)}, {"amt", t(amt)}});
  }
  void bill(const char* bn, const char* bndt, const char* unq, const char* idx, const char* date, const char* amt) {
    add("olgr", {{"unq", t(unq)}, {"f_mas", t("P00001")}, {"bndt", t(bndt)}, {"bn", t(bn)}, {"idxkey", t(idx)},
                 {"date", t(date)}, {"amt", t(amt)}, {"cd", t(amt[0] == '-' ? "D" : "C")},
                 {"f_mbrnch", t("000000")}});
  }
  void stockLine(const char* alias, const char* eunq, const char* unq, const char* book, const char* date,
                 const char* pack, const char* qty) {
    add(alias, {{"eunq", t(eunq)}, {"unq", t(unq)}, {"f_mbook", t(book)}, {"date", t(date)},
                {"f_mbrnch", t("000000")}, {"f_mprd", t(kProduct)}, {"f_mpack", t(pack)}, {"f_ucmas", t(kPcs)},
                {"f_mstcat", t("T01")}, {"qty", t(qty)}});
  }
  YearEndResult run(const std::string& date = "20250228", const std::string& path = kNewData) {
    ui.calls.clear();
    if (ui.questionAnswers.empty()) ui.questionAnswers = {true, true};
    return fbsepyr(session, {date, path});
  }
  fs::path oldFolder() const { return company.dataFolder; }
  fs::path newFolder() const { return company.dir / kNewData; }
  Rows snapshot() const {
    Rows all;
    for (const char* stem : {"ZLGR", "TCBL", "OLGR", "MAS", "MPRDP", "TPURL", "TPURH", "MBOOK"})
      for (const std::string& r : rowsIn(oldFolder(), stem)) all.insert(std::string(stem) + ":" + r);
    return all;
  }

  orv::testing::TestCompany company{"orv_yearend"};
  ScriptedUi ui;
  Session session{ui};
};

TEST(YearEndDates, TheNewYearRunsToTheThirtyFirstOfMarchAfterItsFirstDay) {
  struct Case {
    const char* name;
    const char* n1;
    const char* openEnd;
    const char* n2;
  } cases[] = {
      {"after a year ending 31/03", "20240401", "20240331", "20250331"},
      {"after a close in January", "20250116", "20250331", "20260331"},
      {"an open year ending later", "20240401", "20250630", "20250630"},
  };
  for (const Case& c : cases) EXPECT_EQ(newYearEnd(c.n1, c.openEnd), c.n2) << c.name;
}

TEST_F(YearEnd, RefusesBeforeWritingAnything) {
  fs::create_directories(company.dir / "data" / "FULL");
  { std::ofstream(company.dir / "data" / "FULL" / "x.txt") << "x"; }
  struct Case {
    const char* name;
    const char* date;
    const char* path;
    const char* says;  // part of the refusal
  } cases[] = {
      {"a last element of three", "20250228", "data/TT2", "Invalid Data Directory\nThe new folder's name"},
      {"a last element of seven", "20250228", "data/TT20256",
       "Invalid Data Directory\nThe new folder's name (the last part of the path, here \"TT20256\") must have 4 to 6 characters"},
      {"a step up", "20250228", "../TT25", "\"..\""},
      {"a folder outside the installation", "20250228", "/tmp/TT25", "outside the installation"},
      {"a folder that is not empty", "20250228", "data/FULL", "not empty"},
      {"a date after the open year", "20250401", kNewData, "within the open year"},
      {"a date before it", "20240331", kNewData, "within the open year"},
      {"no date", "2025022", kNewData, "not a date"},
      {"no path", "20250228", "   ", "Invalid Path"},
  };
  const Rows before = snapshot();
  for (const Case& c : cases) {
    const YearEndResult r = run(c.date, c.path);
    EXPECT_FALSE(r.done) << c.name;
    EXPECT_NE(r.refusal.find(c.says), std::string::npos) << c.name << ": " << r.refusal;
    EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Question).empty()) << c.name << ": asked before refusing";
    EXPECT_FALSE(fs::exists(company.dir / c.path) && std::string(c.path) != "data/FULL" &&
                 std::string(c.path).find("..") == std::string::npos && c.path[0] != '/' &&
                 std::string(c.path) != "   ")
        << c.name << ": the folder was made";
  }
  EXPECT_FALSE(fs::exists(newFolder()));
  EXPECT_FALSE(fs::exists(company.dir / "progdata" / "YEAREND.JNL"));
  EXPECT_TRUE(before == snapshot());
}

TEST_F(YearEnd, DecliningEitherQuestionChangesNothing) {
  const Rows before = snapshot();
  for (std::deque<bool> answers : {std::deque<bool>{false}, std::deque<bool>{true, false}}) {
    ui.questionAnswers = answers;
    const YearEndResult r = run();
    ui.questionAnswers.clear();
    EXPECT_FALSE(r.done);
    EXPECT_FALSE(fs::exists(newFolder()));
  }
  const auto questions = ui.callsOf(ScriptedUi::Kind::Question);
  ASSERT_FALSE(questions.empty());
  EXPECT_EQ(questions.back().text, "New Financial year will be 01/03/2025 - 31/03/2026\n\nWants to Continue.. !!  Are You Sure ");
  EXPECT_EQ(questions.back().title, "ORV::Confirm");
  EXPECT_TRUE(before == snapshot());
}

TEST_F(YearEnd, OpensTheNewYearAtTheClosingsAsOfTheYearEnd) {
  const Rows before = snapshot();
  const YearEndResult r = run("20250228", "data/TT25\\");  // a closing backslash is taken off
  ASSERT_TRUE(r.done) << r.refusal;
  EXPECT_EQ(r.newStart, "20250301");
  EXPECT_EQ(r.newEnd, "20260331");
  const fs::path fresh = newFolder(), old = oldFolder();
  ASSERT_TRUE(fs::exists(fresh));
  // The old folder as it was stays beside it.
  ASSERT_TRUE(fs::exists(r.backupFolder));
  {
    Rows backup;
    for (const char* stem : {"ZLGR", "TCBL", "OLGR", "MAS", "MPRDP", "TPURL", "TPURH", "MBOOK"})
      for (const std::string& row : rowsIn(r.backupFolder, stem)) backup.insert(std::string(stem) + ":" + row);
    EXPECT_TRUE(backup == before);
  }
  // Accounts: asset at its closing as of E (not the row after E), expense
  // and inventory at 0, the party at what it still owes, capital kept.
  struct Opening {
    const char* account;
    const char* opbal;
  } openings[] = {{"A00001", "-5000.00"}, {"D00001", "0.00"},  {"P00001", "-400.00"},
                  {"K00001", "5000.00"},  {"INV001", "0.00"},  {"C01BBB", "-2600.00"}};
  for (const Opening& o : openings) EXPECT_EQ(amountOf(fresh, "MAS", "code", o.account, "opbal"), o.opbal) << o.account;
  // The ledger: the new year holds only the row after E, the old year all but it.
  EXPECT_EQ(valuesOf(fresh, "ZLGR", "f_mas", "A00001", "date"), std::vector<std::string>{"20250310"});
  EXPECT_EQ(valuesOf(old, "ZLGR", "f_mas", "A00001", "date"), std::vector<std::string>{"20240601"});
  // The cash book opens at N1 with its closing as of E, on the row its master names.
  EXPECT_EQ(amountOf(fresh, "TCBL", "unq", "000001", "amt"), "2600.00");
  EXPECT_EQ(valuesOf(fresh, "TCBL", "unq", "000001", "date"), std::vector<std::string>{"20250301"});
  EXPECT_EQ(amountOf(fresh, "TCBL", "unq", "000003", "amt"), "50.00");
  EXPECT_EQ(amountOf(fresh, "MBOOK", "code", "C01", "opbal"), "-2600.00");
  EXPECT_TRUE(valuesOf(old, "TCBL", "unq", "000003", "amt").empty());
  // Bills: the open 400 as one opening row, nothing else carried; the
  // receipt after E stays beside the 800 bill carried whole.
  {
    auto olgr = tableIn(fresh, "OLGR");
    std::map<std::string, std::vector<std::string>> byBill;
    for (olgr->goTop(); !olgr->eof(); olgr->skip())
      byBill[olgr->trimmed("bn")].push_back(olgr->trimmed("unq") + " " + Amount::ofStored(olgr->text("amt")).text() +
                                            " " + Amount::ofStored(olgr->text("disc")).text() + " " +
                                            olgr->trimmed("cd"));
    EXPECT_EQ(byBill["S1"], (std::vector<std::string>{"OPB000000 -400.00 0.00 D"}));
    EXPECT_EQ(byBill.count("S2"), 0u);
    std::vector<std::string> s3 = byBill["S3"];
    std::sort(s3.begin(), s3.end());
    EXPECT_EQ(s3, (std::vector<std::string>{"C01000004 300.00 0.00 C", "OPB000000 -800.00 0.00 D"}));
    EXPECT_EQ(r.carriedBills, 2);
  }
  // Purchases: the bill after E and the closing-stock bill stay in the new year.
  std::vector<std::string> bills = valuesOf(fresh, "TPURH", "f_mbook", "P01", "bn");
  std::sort(bills.begin(), bills.end());
  EXPECT_EQ(bills, (std::vector<std::string>{"B2", "Cl.Stock"}));
  // Stock: one opening document of the category with a line per pack, the
  // running stock counted again with the purchase after E.
  EXPECT_EQ(r.stockDocuments, 1);
  EXPECT_EQ(valuesOf(fresh, "TPURH", "f_mbook", "POB", "date"), std::vector<std::string>{"20250301"});
  EXPECT_EQ(valuesOf(fresh, "TPURH", "f_mbook", "POB", "f_mas"), std::vector<std::string>{"O00001"});
  std::map<std::string, std::string> opening, newStock, oldStock;
  {
    auto l = tableIn(fresh, "TPURL");
    for (l->goTop(); !l->eof(); l->skip())
      if (l->trimmed("f_mbook") == "POB") opening[l->trimmed("f_mpack")] = Decimal::ofStored(l->text("qty")).text();
    auto p = tableIn(fresh, "MPRDP");
    for (p->goTop(); !p->eof(); p->skip()) newStock[p->trimmed("f_mpack")] = Decimal::ofStored(p->text("qty")).text();
    auto o = tableIn(old, "MPRDP");
    for (o->goTop(); !o->eof(); o->skip()) oldStock[o->trimmed("f_mpack")] = Decimal::ofStored(o->text("qty")).text();
  }
  EXPECT_EQ(opening, (std::map<std::string, std::string>{{"000001", "7.00000"}, {"000002", "4.00000"}}));
  EXPECT_EQ(newStock, (std::map<std::string, std::string>{{"000001", "7.00000"}, {"000002", "9.00000"}}));
  EXPECT_EQ(oldStock, (std::map<std::string, std::string>{{"000001", "7.00000"}, {"000002", "4.00000"}}));
  // Both lists name the new year.
  {
    auto years = Table::open((company.dir / "progdata" / "years.dbf").string());
    int found = 0;
    for (years->goTop(); !years->eof(); years->skip())
      if (years->trimmed("datapath") == "data/TT25" && years->value("datestrt").asText() == "20250301") ++found;
    EXPECT_EQ(found, 1);
    auto act = Table::open((company.dir / "controls" / "actyears.dbf").string());
    found = 0;
    for (act->goTop(); !act->eof(); act->skip())
      if (act->trimmed("datapath") == "data/TT25" && act->value("dateend").asText() == "20260331") ++found;
    EXPECT_EQ(found, 1);
  }
  EXPECT_FALSE(fs::exists(company.dir / "progdata" / "YEAREND.JNL"));
  // The company's tables are closed: it is to be opened again.
  EXPECT_EQ(session.workspace().byAlias("lgr"), nullptr);
}

TEST_F(YearEnd, BothYearsComeOutPackedWithTagsThatAgreeWithTheirRows) {
  const YearEndResult r = run();
  ASSERT_TRUE(r.done) << r.refusal;
  struct Cut {
    const char* stem;
    const char* alias;
    // Rows left in the old year and in the new one (there: those after E,
    // with the carried bills in OLGR and the opening-stock document in TPURH).
    std::uint32_t oldRows, newRows;
  } cuts[] = {{"ZLGR", "lgr", 4, 1}, {"TCBL", "tcbl", 2, 2}, {"OLGR", "olgr", 5, 3}, {"TPURH", "tpurh", 2, 3}};
  for (const fs::path& folder : {oldFolder(), newFolder()}) {
    const bool fresh = folder == newFolder();
    ScriptedUi seatUi;
    Session seat{seatUi};
    orv::testing::TestCompany::openYear(seat, company.dir, folder);
    for (const Cut& c : cuts) {
      SCOPED_TRACE(folder.string() + " " + c.stem);
      Table& tb = *seat.workspace().byAlias(c.alias);
      // No row marked deleted is left behind by the cut.
      EXPECT_EQ(tb.recordCount(), fresh ? c.newRows : c.oldRows);
      tb.setShowDeleted(true);
      tb.setOrder("");
      std::uint32_t marked = 0;
      for (tb.goTop(); !tb.eof(); tb.skip()) marked += tb.deleted() ? 1 : 0;
      tb.setShowDeleted(false);
      EXPECT_EQ(marked, 0u);
      // Every tag holds each row once.
      for (const std::string& tag : tb.tagNames()) {
        tb.setOrder(tag);
        std::set<std::uint32_t> seen;
        for (tb.goTop(); !tb.eof(); tb.skip()) seen.insert(tb.recno());
        EXPECT_EQ(seen.size(), tb.recordCount()) << tag;
      }
    }
    seat.workspace().closeAll();
  }
}

TEST_F(YearEnd, EachBranchOpensAtItsOwnClosing) {
  add("mbrnch", {{"code", t("000000")}, {"name", t("HEAD OFFICE")}});
  add("mbrnch", {{"code", t("000002")}, {"name", t("SECOND")}});
  add("masot", {{"code", t("A00001")}, {"f_mbrnch", t("000000")}, {"opbal", t("0")}});
  add("masot", {{"code", t("A00001")}, {"f_mbrnch", t("000002")}, {"opbal", t("-250")}});
  add("masot", {{"code", t("D00001")}, {"f_mbrnch", t("000002")}, {"opbal", t("-90")}});
  add("lgr", {{"unq", t("J01000009")}, {"date", t("20240615")}, {"f_mas", t("A00001")}, {"amt", t("-50")},
              {"cd", t("D")}, {"f_mbrnch", t("000002")}, {"f_mbook", t("J01")}});
  table("masot").flush();
  const YearEndResult r = run();
  ASSERT_TRUE(r.done) << r.refusal;
  std::map<std::string, std::string> openings;
  auto tmas = tableIn(newFolder(), "TMAS");
  for (tmas->goTop(); !tmas->eof(); tmas->skip())
    openings[tmas->trimmed("code") + "/" + tmas->trimmed("f_mbrnch")] = Amount::ofStored(tmas->text("opbal")).text();
  EXPECT_EQ(openings, (std::map<std::string, std::string>{{"A00001/000000", "-5000.00"},
                                                          {"A00001/000002", "-300.00"},
                                                          {"D00001/000002", "0.00"},
                                                          {"P00001/000000", "-400.00"}}));
}

TEST_F(YearEnd, CarriesSerialsInHandChallansStillOpenAndInstallmentsStillDue) {
  const char* serialProduct = "PRD002";
  add("prd", {{"code", t(serialProduct)}, {"name", t("PHONE")}, {"f_mstcat", t("T01")}, {"f_ucmas", t(kPcs)},
              {"lotwise", Value(true)}});
  add("mprdu", {{"code", t(serialProduct)}, {"f_mpack", t("000001")}, {"f_ucmas", t(kPcs)}, {"baseunit", t(kPcs)},
                {"stkround", Value(0)}});
  add("mprdp", {{"code", t(serialProduct)}, {"f_mpack", t("000001")}, {"f_ucmas", t(kPcs)}});
  struct Serial {
    const char* code;
    const char* name;
  } serials[] = {{"000000001", "SOLD"}, {"000000002", "IN HAND"}, {"000000003", "ON OPEN CHALLAN"},
                 {"000000004", "BILLED AFTER E"}, {"000000005", "BILLED BEFORE E"}};
  int n = 10;
  for (const Serial& sr : serials) {
    // The sale's running effect marks the serial sold.
    add("BATCH", {{"code", t(sr.code)}, {"batch", t(sr.name)}, {"f_mprd", t(serialProduct)}, {"f_mpack", t("000001")},
                  {"saleunq", t(std::string(sr.name) == "SOLD" ? "000009" : "")}});
    const std::string eunq = "0000000" + std::to_string(n++);
    add("tpurl", {{"eunq", Value(eunq)}, {"unq", t("000001")}, {"f_mbook", t("P01")}, {"date", t("20240601")},
                  {"f_mbrnch", t("000000")}, {"f_mprd", t(serialProduct)}, {"f_mpack", t("000001")},
                  {"f_ucmas", t(kPcs)}, {"qty", t("1")}});
    add("tpurld", {{"erunq", Value("0" + eunq)}, {"eunq", Value(eunq)}, {"unq", t("000001")}, {"f_mbook", t("P01")},
                   {"date", t("20240601")}, {"f_mbrnch", t("000000")}, {"f_mprd", t(serialProduct)},
                   {"f_mbatch", t(sr.code)}, {"qty", t("1")}});
  }
  add("twsll", {{"eunq", t("000000090")}, {"unq", t("000009")}, {"f_mbook", t("S01")}, {"date", t("20240701")},
                {"f_mbrnch", t("000000")}, {"f_mprd", t(serialProduct)}, {"f_mpack", t("000001")},
                {"f_ucmas", t(kPcs)}, {"qty", t("1")}});
  add("twsld", {{"erunq", t("0000000090")}, {"eunq", t("000000090")}, {"unq", t("000009")}, {"f_mbook", t("S01")},
                {"date", t("20240701")}, {"f_mbrnch", t("000000")}, {"f_mprd", t(serialProduct)},
                {"f_mbatch", t("000000001")}, {"qty", t("1")}});
  struct Challan {
    const char* unq;
    const char* bunq;
    const char* bndate;
    const char* serial;
  } challans[] = {{"000010", "", "", "000000003"},
                  {"000020", "000030", "20250310", "000000004"},
                  {"000021", "000031", "20240901", "000000005"}};
  for (const Challan& c : challans) {
    add("topenh", {{"unq", t(c.unq)}, {"f_mbook", t("S61")}, {"date", t("20240801")}, {"bunq", t(c.bunq)},
                   {"bndate", t(c.bndate)}});
    const std::string eunq = std::string("000") + c.unq;
    add("topenl", {{"eunq", Value(eunq)}, {"unq", t(c.unq)}, {"f_mbook", t("S61")}, {"date", t("20240801")},
                   {"f_mbrnch", t("000000")}, {"f_mprd", t(serialProduct)}, {"f_mpack", t("000001")},
                   {"f_ucmas", t(kPcs)}, {"qty", t("1")}});
    add("topnld", {{"erunq", Value("0" + eunq)}, {"eunq", Value(eunq)}, {"unq", t(c.unq)}, {"f_mbook", t("S61")},
                   {"date", t("20240801")}, {"f_mbrnch", t("000000")}, {"f_mprd", t(serialProduct)},
                   {"f_mbatch", t(c.serial)}, {"qty", t("1")}});
  }
  // An installment sale of 1,000, 400 of it received before E.
  add("twslhi", {{"eunq", t("E00000001")}, {"unq", t("S01000009")}, {"bndt", t("20240801")}, {"f_mas", t("P00001")},
                 {"netamt", t("1000")}, {"downpay", t("100")}});
  add("twshil", {{"unq", t("S01000009")}, {"eunq", t("E00000001")}, {"eiunq", t("I00000001")},
                 {"bndt", t("20240801")}, {"instdate", t("20241001")}, {"f_mas", t("P00001")},
                 {"instamt", t("1000")}, {"recamt", t("400")}, {"trec", t("400")}});
  for (int area = 2; area <= 1000; ++area)
    if (Table* tb = session.workspace().at(area)) tb->flush();

  const YearEndResult r = run();
  ASSERT_TRUE(r.done) << r.refusal;
  const fs::path fresh = newFolder(), old = oldFolder();
  std::map<std::string, std::string> kept;
  {
    auto b = tableIn(fresh, "MBATCH");
    for (b->goTop(); !b->eof(); b->skip()) kept[b->trimmed("batch")] = b->trimmed("tobal");
  }
  EXPECT_EQ(kept, (std::map<std::string, std::string>{
                      {"IN HAND", "1"}, {"ON OPEN CHALLAN", "1"}, {"BILLED AFTER E", "1"}}))
      << "the serials sold go, so does the one on a challan billed before E; those on challans kept stay";
  // The serial in hand is on the opening-stock document.
  EXPECT_EQ(valuesOf(fresh, "TPURLD", "f_mbatch", "000000002", "f_mbook"), (std::vector<std::string>{"POB"}));
  // Challans: open and billed after E in both years, billed before E only in the old.
  std::vector<std::string> newChallans = valuesOf(fresh, "TOPENH", "f_mbook", "S61", "unq");
  std::vector<std::string> oldChallans = valuesOf(old, "TOPENH", "f_mbook", "S61", "unq");
  EXPECT_EQ(newChallans, (std::vector<std::string>{"000010", "000020"}));
  EXPECT_EQ(oldChallans, (std::vector<std::string>{"000010", "000020", "000021"}));
  EXPECT_EQ(valuesOf(fresh, "TOPNLD", "unq", "000021", "f_mbatch").size(), 0u);
  // The product counts the same stock in both years: the serial in hand.
  EXPECT_EQ(Decimal::ofStored(valuesOf(fresh, "MPRDP", "code", serialProduct, "qty").at(0)).text(),
            Decimal::ofStored(valuesOf(old, "MPRDP", "code", serialProduct, "qty").at(0)).text());
  // The installment still due: 600 as an opening row with nothing received.
  EXPECT_EQ(r.carriedInstallments, 1);
  EXPECT_EQ(amountOf(fresh, "TWSHIL", "unq", "OPB000000", "instamt"), "600.00");
  EXPECT_EQ(amountOf(fresh, "TWSHIL", "unq", "OPB000000", "recamt"), "0.00");
  EXPECT_EQ(amountOf(fresh, "TWSLHI", "unq", "OPB000000", "netamt"), "600.00");
  EXPECT_EQ(amountOf(fresh, "TWSLHI", "unq", "OPB000000", "downpay"), "0.00");
  EXPECT_EQ(amountOf(old, "TWSHIL", "unq", "S01000009", "trec"), "0.00");
}

TEST_F(YearEnd, AClosingTheNewYearCannotHoldStopsItWithNothingChanged) {
  // The cash book closes at 199,999,902,600: beyond its amount field.
  cash("000004", "20241001", "99999950000");
  cash("000005", "20241002", "99999950000");
  table("tcbl").flush();
  session.workspace().closeAll();
  open(session);
  session.workspace().closeAll();
  const Rows before = snapshot();
  open(session);
  const YearEndResult r = run();
  EXPECT_FALSE(r.done);
  EXPECT_NE(r.refusal.find("changed nothing"), std::string::npos) << r.refusal;
  EXPECT_NE(r.refusal.find("does not fit"), std::string::npos) << r.refusal;
  EXPECT_FALSE(fs::exists(newFolder()));
  EXPECT_FALSE(fs::exists(company.dir / "progdata" / "YEAREND.JNL"));
  for (const fs::directory_entry& e : fs::directory_iterator(company.dir / "data"))
    EXPECT_EQ(e.path().filename().string().find(".yearend"), std::string::npos) << e.path();
  session.workspace().closeAll();
  EXPECT_TRUE(before == snapshot());
}

TEST_F(YearEnd, WithFifoOnTheNewYearKeepsTheBillRowsWhole) {
  session.workspace().closeAll();
  data::setCompanySetting(company.dataFolder.string(), "TT", "FIFO", "Y");
  open(session);
  ASSERT_TRUE(data::companyGlobals(session).FIFO);
  const Rows bills = rowsIn(oldFolder(), "OLGR");
  const YearEndResult r = run();
  ASSERT_TRUE(r.done) << r.refusal;
  EXPECT_EQ(r.carriedBills, 0);
  EXPECT_TRUE(rowsIn(newFolder(), "OLGR") == bills);
  // The old year loses the receipt after E.
  EXPECT_TRUE(valuesOf(oldFolder(), "OLGR", "unq", "C01000004", "amt").empty());
  EXPECT_EQ(valuesOf(oldFolder(), "OLGR", "unq", "C01000002", "amt").size(), 1u);
}

TEST_F(YearEnd, ASecondSeatWithTheCompanyOpenMakesItRefuse) {
  ScriptedUi otherUi;
  Session other{otherUi};
  open(other);
  const Rows before = snapshot();
  const YearEndResult r = run();
  EXPECT_FALSE(r.done);
  EXPECT_FALSE(r.busyTable.empty());
  EXPECT_NE(r.refusal.find("another seat has the company open"), std::string::npos) << r.refusal;
  EXPECT_FALSE(fs::exists(newFolder()));
  EXPECT_FALSE(fs::exists(company.dir / "progdata" / "YEAREND.JNL"));
  other.workspace().closeAll();
  EXPECT_TRUE(before == snapshot());
  // The tables are the seat's own again, shared: a later run goes through.
  EXPECT_NE(session.workspace().byAlias("lgr"), nullptr);
  EXPECT_TRUE(run().done);
}

TEST_F(YearEnd, ATableOnlyAnotherSeatHasOpenMakesItRefuseToo) {
  // A table the opening never opens, open on another seat.
  auto found = engine::resolvePath((oldFolder() / "TTMSWAP.DBF").string());
  ASSERT_TRUE(found);
  ASSERT_EQ(session.workspace().byAlias("mswap"), nullptr);
  auto other = Table::open(*found);
  const Rows before = snapshot();
  const YearEndResult r = run();
  EXPECT_FALSE(r.done);
  EXPECT_NE(r.busyTable.find("MSWAP"), std::string::npos) << r.busyTable;
  EXPECT_FALSE(fs::exists(newFolder()));
  other.reset();
  EXPECT_TRUE(before == snapshot());
  EXPECT_TRUE(run().done) << "with the other seat gone";
}

// Kills the year end at each named step; the next opening of the
// installation either finds the old year as it was and no new year, or
// both years complete.
TEST_F(YearEnd, AKillAtEachStepLeavesTheOldYearOrBothYears) {
  // The opening's fix-ups (blank branches filled) made once, as every
  // seat's opening makes them, before the old year is taken as it was.
  session.workspace().closeAll();
  open(session);
  session.workspace().closeAll();
  const Rows before = snapshot();
  orv::testing::TempDir pristineDir("orv_yearend_pristine");
  const fs::path pristine = pristineDir.dir / "installation";
  fs::copy(company.dir, pristine, fs::copy_options::recursive);
  struct Step {
    const char* name;
    bool complete;  // after the next opening both years are there
    int nth = 1;    // the arrival at the step that kills
  } steps[] = {{"yearend:journalled", false}, {"yearend:old-built", false}, {"yearend:new-copied", false},
               {"yearend:old-cut", false},    {"yearend:new-built", false}, {"yearend:ready", true},
               {"yearend:old-moved", true},   {"yearend:old-placed", true}, {"yearend:new-placed", true},
               {"yearend:listed", true},      {"unit:commit", false},
               // A cut table's new file written, or renamed in: in the old
               // year's copy, then in the new year's.
               {"pack:written", false},       {"pack:renamed", false},      {"pack:written", false, 25},
               {"pack:renamed", false, 30}};
  for (const Step& step : steps) {
    fs::remove_all(company.dir);
    fs::copy(pristine, company.dir, fs::copy_options::recursive);
    const int status = orv::testing::runChild([&] {
      ScriptedUi childUi;
      childUi.questionAnswers = {true, true};
      Session child{childUi};
      open(child);
      engine::setCrashStep(step.name, step.nth);
      (void)fbsepyr(child, {"20250228", kNewData});
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << step.name << " " << step.nth << ": not killed";
    EXPECT_TRUE(recoverYearEnd(company.dir.string())) << step.name;
    EXPECT_FALSE(fs::exists(company.dir / "progdata" / "YEAREND.JNL")) << step.name;
    for (const fs::directory_entry& e : fs::directory_iterator(company.dir / "data"))
      EXPECT_EQ(e.path().filename().string().find(".yearend"), std::string::npos) << step.name << ": " << e.path();
    if (!step.complete) {
      EXPECT_TRUE(before == snapshot()) << step.name << ": the old year changed";
      EXPECT_FALSE(fs::exists(newFolder())) << step.name;
    } else {
      ASSERT_TRUE(fs::exists(newFolder())) << step.name;
      EXPECT_EQ(valuesOf(oldFolder(), "ZLGR", "f_mas", "A00001", "date"), std::vector<std::string>{"20240601"})
          << step.name;
      EXPECT_EQ(valuesOf(newFolder(), "ZLGR", "f_mas", "A00001", "date"), std::vector<std::string>{"20250310"})
          << step.name;
      EXPECT_EQ(amountOf(newFolder(), "MAS", "code", "P00001", "opbal"), "-400.00") << step.name;
      auto act = Table::open((company.dir / "controls" / "actyears.dbf").string());
      int found = 0;
      for (act->goTop(); !act->eof(); act->skip())
        if (act->trimmed("datapath") == "data/TT25") ++found;
      EXPECT_EQ(found, 1) << step.name;
    }
    // Nothing is left for a second opening to do.
    EXPECT_FALSE(recoverYearEnd(company.dir.string())) << step.name;
  }
}


// Kills the year end at any of its write steps (table writes, unit steps,
// copies renamed in): after the company selection's recovery the old
// year is as it was and no new year stands, or both years are complete.
TEST_F(YearEnd, AKillAtAnyWriteStepLeavesTheOldYearOrBothYears) {
  session.workspace().closeAll();
  open(session);
  session.workspace().closeAll();
  const Rows before = snapshot();
  orv::testing::TempDir pristineDir("orv_yearend_anystep");
  const fs::path pristine = pristineDir.dir / "installation";
  fs::copy(company.dir, pristine, fs::copy_options::recursive);
  const fs::path counted = pristineDir.dir / "steps";
  auto fresh = [&] {
    fs::remove_all(company.dir);
    fs::copy(pristine, company.dir, fs::copy_options::recursive);
  };
  // A year end run through, counting the write steps it passes.
  const int whole = orv::testing::runChild([&] {
    ScriptedUi childUi;
    childUi.questionAnswers = {true, true};
    Session child{childUi};
    open(child);
    engine::setCrashAtAnyStep(100000000);
    if (!fbsepyr(child, {"20250228", kNewData}).done) ::_exit(4);
    std::ofstream(counted) << 100000000 - engine::crashStepsLeft();
  });
  ASSERT_TRUE(WIFEXITED(whole) && WEXITSTATUS(whole) == 0) << whole;
  long steps = 0;
  std::ifstream(counted) >> steps;
  ASSERT_GT(steps, 10) << "the year end passed almost no write steps";
  // The kills: every step with ORV_KILL_EVERY_WRITE=1, else a dozen spread
  // over the copies and cuts and the last few (the folders put in place).
  std::set<long> kills;
  const bool everyWrite = std::getenv("ORV_KILL_EVERY_WRITE") != nullptr;
  const long stride = everyWrite ? 1 : std::max(1L, steps / 12);
  for (long n = 1; n <= steps; n += stride) kills.insert(n);
  for (long n = std::max(1L, steps - 4); n <= steps; ++n) kills.insert(n);
  int oldKept = 0, bothMade = 0;
  for (const long n : kills) {
    SCOPED_TRACE("killed at write step " + std::to_string(n) + " of " + std::to_string(steps));
    fresh();
    const int status = orv::testing::runChild([&] {
      ScriptedUi childUi;
      childUi.questionAnswers = {true, true};
      Session child{childUi};
      open(child);
      engine::setCrashAtAnyStep(n);
      (void)fbsepyr(child, {"20250228", kNewData});
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed: " << status;
    (void)recoverYearEnd(company.dir.string());
    ASSERT_FALSE(fs::exists(company.dir / "progdata" / "YEAREND.JNL"));
    for (const fs::directory_entry& e : fs::directory_iterator(company.dir / "data"))
      ASSERT_EQ(e.path().filename().string().find(".yearend"), std::string::npos) << e.path();
    if (!fs::exists(newFolder())) {
      ASSERT_TRUE(before == snapshot()) << "the old year changed and no new year stands";
      ++oldKept;
    } else {
      ASSERT_EQ(valuesOf(oldFolder(), "ZLGR", "f_mas", "A00001", "date"), std::vector<std::string>{"20240601"});
      ASSERT_EQ(valuesOf(newFolder(), "ZLGR", "f_mas", "A00001", "date"), std::vector<std::string>{"20250310"});
      ASSERT_EQ(amountOf(newFolder(), "MAS", "code", "P00001", "opbal"), "-400.00");
      auto act = Table::open((company.dir / "controls" / "actyears.dbf").string());
      int listed = 0;
      for (act->goTop(); !act->eof(); act->skip())
        if (act->trimmed("datapath") == "data/TT25") ++listed;
      ASSERT_EQ(listed, 1);
      ++bothMade;
    }
    // Either year opens as the next seat opens it.
    ScriptedUi nextUi;
    Session next{nextUi};
    EXPECT_NO_THROW(open(next));
    next.workspace().closeAll();
  }
  std::printf("[ kill steps ] year end: %ld write steps, %d kills left the old year, %d both years\n", steps,
              oldKept, bothMade);
  EXPECT_GT(oldKept, 0);
  EXPECT_GT(bothMade, 0);
  fresh();
}

// The new folder's name: 4 to 6 characters, so that the installation's own
// names for company-year folders (company code and year, "TT2025") pass.
struct FolderName {
  const char* name;
  const char* path;
};
void PrintTo(const FolderName& c, std::ostream* os) { *os << c.name; }

class YearEndFolderName : public YearEnd, public ::testing::WithParamInterface<FolderName> {};

TEST_P(YearEndFolderName, IsAccepted) {
  const YearEndResult r = run("20250228", GetParam().path);
  ASSERT_TRUE(r.done) << r.refusal;
  EXPECT_TRUE(fs::exists(company.dir / GetParam().path));
  EXPECT_EQ(amountOf(company.dir / GetParam().path, "MAS", "code", "P00001", "opbal"), "-400.00");
}

const FolderName kFolderNames[] = {{"four characters", "data/TT25"},
                                   {"five characters", "data/TT251"},
                                   {"six as the installation names its folders", "data/TT2025"}};
INSTANTIATE_TEST_SUITE_P(Names, YearEndFolderName, ::testing::ValuesIn(kFolderNames),
                         [](const ::testing::TestParamInfo<FolderName>& i) { return std::string(i.param.path).substr(5); });

TEST_F(YearEnd, ListsTheNewYearUnderTheCompanysNameAndLeavesNoLockBehind) {
  const YearEndResult r = run();
  ASSERT_TRUE(r.done) << r.refusal;
  auto act = Table::open((company.dir / "controls" / "actyears.dbf").string());
  int found = 0;
  for (act->goTop(); !act->eof(); act->skip())
    if (act->trimmed("datapath") == "data/TT25") {
      ++found;
      EXPECT_EQ(act->trimmed("compname"), "TEST TRADERS");
      EXPECT_EQ(act->trimmed("ucode"), "ADMIN");
      EXPECT_EQ(act->trimmed("f_mbrnch"), "000000");
    }
  EXPECT_EQ(found, 1);
  EXPECT_FALSE(fs::exists(company.dir / "progdata" / "YEAREND.LCK"));
}

TEST(YearEndLock, ADeadSeatsLockIsRemovedAtTheNextOpening) {
  orv::testing::TestCompany company("orv_yearend_lock");
  { std::ofstream(company.dir / "progdata" / "YEAREND.LCK") << ""; }
  EXPECT_FALSE(recoverYearEnd(company.dir.string()));
  EXPECT_FALSE(fs::exists(company.dir / "progdata" / "YEAREND.LCK"));
}

// A user without the full right on the menu item is refused by the year
// end itself, whoever calls it.
TEST_F(YearEnd, RefusesAUserWithoutTheFullRight) {
  struct Case {
    const char* name;
    int level;  // 0: no rights row
    bool runs;
  } cases[] = {{"no right", 0, false}, {"view only", 5, false}, {"add and edit", 6, false}, {"all", 1, true}};
  const std::string user = "CLERK";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data::setUser(company.dataFolder.string(), "TT", user, user, std::nullopt);
    data::grantRights(company.dataFolder.string(), "TT", user, "yend", c.level == 0 ? 2 : c.level);
    session.workspace().closeAll();
    data::CompanyGlobals& g = open(session);
    g.usercd = user;
    const YearEndResult r = run();
    EXPECT_EQ(r.done, c.runs) << r.refusal;
    EXPECT_EQ(fs::exists(newFolder()), c.runs);
    if (!c.runs) {
      EXPECT_EQ(r.refusal, "You are not authorized");
      EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Question).empty());
    }
  }
}

// A symbolic link in the company folder is never followed: the year end
// refuses before it copies anything.
TEST_F(YearEnd, RefusesACompanyFolderHoldingASymbolicLink) {
  orv::testing::TempDir outside("orv_yearend_outside");
  fs::create_directories(outside.dir / "folder");
  { std::ofstream(outside.dir / "secret.txt") << "not the company's"; }
  { std::ofstream(outside.dir / "folder" / "other.txt") << "not the company's"; }
  struct Case {
    const char* name;
    fs::path link, target;
  } cases[] = {{"a link to a file outside", oldFolder() / "notes.txt", outside.dir / "secret.txt"},
               {"a link to a folder outside", oldFolder() / "extra", outside.dir / "folder"},
               {"a link inside a folder of the company", oldFolder() / "sub" / "notes.txt", outside.dir / "secret.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(c.link.parent_path());
    if (fs::is_directory(c.target)) fs::create_directory_symlink(c.target, c.link);
    else fs::create_symlink(c.target, c.link);
    const YearEndResult r = run();
    EXPECT_FALSE(r.done);
    EXPECT_NE(r.refusal.find("symbolic link"), std::string::npos) << r.refusal;
    EXPECT_FALSE(fs::exists(newFolder()));
    EXPECT_FALSE(fs::exists(company.dir / "progdata" / "YEAREND.JNL"));
    fs::remove(c.link);
  }
  EXPECT_TRUE(run().done) << "with the links gone";
}

// A journal left in progdata acts only on the folders a year end of a
// listed company-year makes; any other is put aside and reported, and
// nothing it names is touched.
TEST(YearEndJournal, ACraftedJournalChangesNothingOutsideItsOwnFolders) {
  orv::testing::TestCompany company("orv_yearend_journal");
  orv::testing::TempDir outside("orv_yearend_victim");
  const fs::path victim = outside.dir / "victim";
  const fs::path inside = company.dir / "data" / "OTHER";  // a folder of the installation no list names
  const fs::path progdata = company.dir / "progdata";
  auto rel = [&](const fs::path& p) { return p.lexically_relative(fs::weakly_canonical(progdata)).generic_string(); };
  const fs::path old = fs::weakly_canonical(company.dataFolder);
  const std::string okOld = rel(old), okNew = rel(old.parent_path() / "TT25");
  const std::string okOldStage = rel(old.parent_path() / ".TT2024.yearend-old");
  const std::string okNewStage = rel(old.parent_path() / ".TT25.yearend-new");
  const std::string okBackup = rel(old.parent_path() / "TT2024.before-20250331");
  struct Case {
    const char* name;
    const char* state;
    std::string oldF, newF, oldStage, newStage, backup;
    bool linkStage = false;  // the old stage is a link to the victim
  } cases[] = {
      {"absolute folders outside the installation", "staging", okOld, okNew, victim.string(), victim.string(), okBackup},
      {"a stage folder reached by steps up", "staging", okOld, okNew, rel(victim), okNewStage, okBackup},
      {"a stage not named as the year end names it", "staging", okOld, okNew, rel(inside), okNewStage, okBackup},
      {"an old folder no list names", "staging", rel(inside), okNew, rel(inside.parent_path() / ".OTHER.yearend-old"),
       okNewStage, okBackup},
      {"a backup outside the installation", "ready", okOld, okNew, okOldStage, okNewStage, rel(victim.parent_path() / "taken")},
      {"a new folder outside the installation", "ready", okOld, rel(victim), okOldStage,
       rel(victim.parent_path() / ".victim.yearend-new"), okBackup},
      {"a stage folder that is a link", "staging", okOld, okNew, okOldStage, okNewStage, okBackup, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(victim);
    { std::ofstream(victim / "keep.txt") << "keep"; }
    fs::create_directories(inside);
    { std::ofstream(inside / "keep.txt") << "keep"; }
    fs::create_directories(inside.parent_path() / ".OTHER.yearend-old");
    { std::ofstream(inside.parent_path() / ".OTHER.yearend-old" / "keep.txt") << "keep"; }
    const fs::path stageLink = old.parent_path() / ".TT2024.yearend-old";
    if (c.linkStage) fs::create_directory_symlink(victim, stageLink);
    {
      std::ofstream j(progdata / "YEAREND.JNL");
      j << "state=" << c.state << "\nold=" << c.oldF << "\nnew=" << c.newF << "\noldstage=" << c.oldStage
        << "\nnewstage=" << c.newStage << "\nbackup=" << c.backup
        << "\nfirmcd=TT\ncompname=X\nucode=ADMIN\nbranch=000000\ndatestrt=20250401\ndateend=20260331"
        << "\nlisted=data/TT25\nyearspath=data/TT25\nend=1\n";
    }
    std::string report;
    EXPECT_TRUE(recoverYearEnd(company.dir.string(), &report));
    EXPECT_NE(report.find("was not acted on"), std::string::npos) << report;
    EXPECT_TRUE(fs::exists(victim / "keep.txt"));
    EXPECT_TRUE(fs::exists(inside / "keep.txt"));
    EXPECT_TRUE(fs::exists(inside.parent_path() / ".OTHER.yearend-old" / "keep.txt"));
    EXPECT_TRUE(fs::exists(company.dataFolder / "TTMAS.DBF")) << "the company's folder stays in place";
    EXPECT_FALSE(fs::exists(victim.parent_path() / "taken"));
    if (c.linkStage) {
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(stageLink)));
      fs::remove(stageLink);
    }
    EXPECT_FALSE(fs::exists(progdata / "YEAREND.JNL"));
    EXPECT_TRUE(fs::exists(progdata / "YEAREND.JNL.refused"));
    EXPECT_FALSE(recoverYearEnd(company.dir.string())) << "nothing is left to do";
  }
}

// What the new year opens with where the old year was kept by branch, and
// the year's result and closing stock carried so that the openings agree.
TEST_F(YearEnd, EachBranchsCashBookOpensAtItsOwnClosing) {
  add("mbrnch", {{"code", t("000000")}, {"name", t("HEAD OFFICE")}});
  add("mbrnch", {{"code", t("000001")}, {"name", t("BRANCH")}});
  add("bk", {{"code", t("C02")}, {"name", t("PETTY CASH")}, {"unq", t("000009")}});
  add("tcbl", {{"unq", t("000007")}, {"f_mbook", t("C01")}, {"f_mas", t("D00001")}, {"date", t("20241101")},
               {"amt", t("3800")}, {"f_mbrnch", t("000001")}});
  add("tcbl", {{"unq", t("000008")}, {"f_mbook", t("C01")}, {"f_mas", t("D00001")}, {"date", t("20241102")},
               {"amt", t("-300")}, {"f_mbrnch", t("000000")}});
  table("tcbl").flush();
  const YearEndResult r = run();
  ASSERT_TRUE(r.done) << r.refusal;
  std::map<std::string, std::string> opening;
  auto cash = tableIn(newFolder(), "TCBL");
  for (cash->goTop(); !cash->eof(); cash->skip())
    if (cash->trimmed("f_mas") == cash->trimmed("f_mbook") + "BBB" && cash->trimmed("date") == "20250301")
      opening[cash->trimmed("f_mbook") + "/" + cash->trimmed("f_mbrnch") + "/" + cash->trimmed("date")] =
          Amount::ofStored(cash->text("amt")).text();
  // C01: the head office's 2,000 + 600 - 300 and the branch's 3,800; C02 at 0.
  EXPECT_EQ(opening, (std::map<std::string, std::string>{{"C01/000000/20250301", "2300.00"},
                                                         {"C01/000001/20250301", "3800.00"},
                                                         {"C02/000000/20250301", "0.00"}}));
  EXPECT_EQ(amountOf(newFolder(), "MBOOK", "code", "C01", "opbal"), "-6100.00");
  EXPECT_EQ(valuesOf(newFolder(), "TCBL", "unq", "000001", "f_mbrnch"), std::vector<std::string>{"000000"})
      << "the head office on the row the book names";
}

TEST_F(YearEnd, WithOneBranchEveryAccountWithAnOpeningHasAHeadOfficeRow) {
  // A00001 has its own row; the others have none.
  add("masot", {{"code", t("A00001")}, {"f_mbrnch", t("000000")}, {"opbal", t("0")}});
  table("masot").flush();
  const YearEndResult r = run();
  ASSERT_TRUE(r.done) << r.refusal;
  std::map<std::string, std::string> openings;
  auto tmas = tableIn(newFolder(), "TMAS");
  for (tmas->goTop(); !tmas->eof(); tmas->skip())
    openings[tmas->trimmed("code") + "/" + tmas->trimmed("f_mbrnch")] = Amount::ofStored(tmas->text("opbal")).text();
  EXPECT_EQ(openings, (std::map<std::string, std::string>{{"A00001/000000", "-5000.00"},
                                                          {"P00001/000000", "-400.00"},
                                                          {"K00001/000000", "5000.00"}}))
      << "the expense and the inventory open at 0, the book's own account by its rows";
}

TEST_F(YearEnd, CarriesTheYearsResultToCapitalAndTheClosingStockToItsOpeningAccount) {
  struct Case {
    const char* name;
    bool capitalSchedule;    // K00001 stands under the capital schedule A01 (type 3)
    const char* capital;     // K00001's opening in the new year
    const char* openingStock;  // O00001's
    const char* difference;
  } cases[] = {
      // The year's result is the closing stock of 1,250 less the rent of
      // 700; the stock the trial balance held on the inventory account
      // opens on O00001.
      {"with a capital account", true, "3250.00", "-1250.00", "0.00"},
      {"without one", false, "2700.00", "-1250.00", "-550.00"},
  };
  add("mas", {{"code", t("O00001")}, {"name", t("OPENING STOCK")}, {"f_msch", t("C02")}});
  add("mas", {{"code", t("X00001")}, {"name", t("CLOSING STOCK")}, {"f_msch", t("C05")}});
  {
    Table& stc = table("stc");
    stc.goTop();
    stc.replace({{"f_masc", t("X00001")}, {"clstock", t("1250")}});
  }
  // A balanced year: capital 2,000 and the cash book's 2,000, the rent
  // paid from capital.
  for (const char* alias : {"lgr", "tcbl", "olgr"}) clear(alias);
  cash("000001", "20240401", "2000");
  ledger("J01000001", "20240601", "D00001", "-700");
  ledger("J01000001", "20240601", "K00001", "700");
  {
    Table& mas = table("mas");
    for (mas.goTop(); !mas.eof(); mas.skip()) {
      if (mas.trimmed("code") == "K00001") mas.replace("opbal", t("2000"));
      if (mas.trimmed("code") == "INV001") mas.replace("opbal", t("0"));
    }
  }
  for (int area = 2; area <= 1000; ++area)
    if (Table* tb = session.workspace().at(area)) tb->flush();
  session.workspace().closeAll();
  orv::testing::TempDir copyDir("orv_yearend_result");
  fs::copy(company.dir, copyDir.dir / "i", fs::copy_options::recursive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.workspace().closeAll();
    fs::remove_all(company.dir);
    fs::copy(copyDir.dir / "i", company.dir, fs::copy_options::recursive);
    open(session);
    if (c.capitalSchedule) {
      Table& mas = table("mas");
      for (mas.goTop(); !mas.eof(); mas.skip())
        if (mas.trimmed("code") == "K00001") mas.replace("f_msch", t("A01"));
      mas.flush();
    }
    const YearEndResult r = run();
    ASSERT_TRUE(r.done) << r.refusal;
    EXPECT_EQ(r.yearResult.text(), "550.00");
    EXPECT_EQ(r.capitalAccount, c.capitalSchedule ? "K00001" : "");
    EXPECT_EQ(amountOf(newFolder(), "MAS", "code", "K00001", "opbal"), c.capital);
    EXPECT_EQ(amountOf(newFolder(), "MAS", "code", "O00001", "opbal"), c.openingStock);
    EXPECT_EQ(amountOf(newFolder(), "MAS", "code", "INV001", "opbal"), "0.00");
    // The new year's trial balance on its first day differs only by what
    // could not be carried.
    ScriptedUi seatUi;
    Session seat{seatUi};
    orv::testing::TestCompany::openYear(seat, company.dir, newFolder());
    data::companyGlobals(seat).dtbegfyr = r.newStart;
    data::companyGlobals(seat).dtendfyr = r.newEnd;
    const TrialBuild tb = trialbld(seat, false, r.newStart);
    Amount sum;
    for (const TrialAccount& a : tb.accounts) sum += a.balance;
    EXPECT_EQ(sum.text(), c.difference);
    EXPECT_EQ(r.openingDifference.text(), c.difference);
    seat.workspace().closeAll();
  }
}

// Share documents go into the new year whole, their bills' ledger rows are
// divided by date like every other row, and a ledger rebuild in the new year
// posts only the bills dated in it: last year's bill, whose balance came in
// with the openings, is not posted a second time.
TEST_F(YearEnd, ShareBillsGoIntoTheNewYearWholeAndOnlyItsOwnArePostedThere) {
  add("smtax", {{"code", t("000001")}, {"f_mas", t("P00001")}, {"f_masp", t("A00001")}, {"f_mass", t("A00001")}});
  for (const auto& [unq, date, amt] : {std::tuple{"000001", "20240801", "1000"}, std::tuple{"000002", "20250310", "-400"}})
    add("stph", {{"unq", t(unq)}, {"type", t("T")}, {"f_smbook", t("X01")}, {"bn", t(unq)}, {"billdate", t(date)},
                 {"date", t(date)}, {"billamt", t(amt)}, {"f_mas", t("000001")}, {"f_mbrnch", t("000000")}});
  table("stph").flush();
  table("smtax").flush();
  for (const char* unq : {"000001", "000002"}) ASSERT_EQ(shares::postShareBill(session, unq), "");
  const YearEndResult r = run();
  ASSERT_TRUE(r.done) << r.refusal;
  EXPECT_EQ(valuesOf(newFolder(), "STPH", "type", "T", "unq"), (std::vector<std::string>{"000001", "000002"}));
  EXPECT_TRUE(valuesOf(newFolder(), "ZLGR", "unq", "X01000001", "amt").empty());
  EXPECT_EQ(valuesOf(newFolder(), "ZLGR", "unq", "X01000002", "f_mas").size(), 2u);
  EXPECT_EQ(valuesOf(oldFolder(), "ZLGR", "unq", "X01000001", "f_mas").size(), 2u);

  data::grantRights(newFolder().string(), "TT", "ADMIN", "reclgr", 1);
  ScriptedUi seatUi;
  Session seat{seatUi};
  orv::testing::TestCompany::openYear(seat, company.dir, newFolder());
  data::companyGlobals(seat).dtbegfyr = r.newStart;
  data::companyGlobals(seat).dtendfyr = r.newEnd;
  const posting::RebuildResult rebuilt = posting::recreateLedger(seat, "reclgr");
  ASSERT_TRUE(rebuilt.done) << rebuilt.refusal;
  EXPECT_EQ(rebuilt.counts.shareBills, 1);
  std::map<std::string, std::vector<std::string>> rows;
  Table& lgr = *seat.workspace().byAlias("lgr");
  for (lgr.goTop(); !lgr.eof(); lgr.skip())
    if (lgr.trimmed("unq").rfind("X01", 0) == 0)
      rows[lgr.trimmed("unq")].push_back(lgr.trimmed("f_mas") + " " + Amount::ofStored(lgr.text("amt")).text());
  EXPECT_EQ(rows, (std::map<std::string, std::vector<std::string>>{
                      {"X01000002", {"P00001 -400.00", "A00001 400.00"}}}));
  seat.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::accounts::testing

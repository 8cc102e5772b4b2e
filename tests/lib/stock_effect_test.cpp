/*
 * Runs the stock effects against real table files in a temporary directory and checks the figures
 * they leave. The fixture creates the tables, opens them in a session and adds a small stock; a
 * test then adds document lines and serial rows, applies an effect with 1 and mostly reverses it
 * with -1. Quantities are in boxes with the loose pieces as two decimals, so 5.07 is 5 boxes 7
 * pieces, or 67 pieces. Most reversals are checked by comparing a snapshot of the stock tables
 * taken before the effect with one taken after it. The last tests cover locks, first against a
 * second table object and then between two processes.
 */
#include "lib/stock_effect.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "engine/table.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "lib/rows.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/processes.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using engine::Field;
using engine::Table;
using engine::TagDef;
using engine::Value;
using Row = std::vector<std::pair<std::string, Value>>;

const Field C(const char* n, int w) { return {n, 'C', w, 0}; }
const Field N(const char* n, int w, int d) { return {n, 'N', w, d}; }
const Field L(const char* n) { return {n, 'L', 1, 0}; }

// Shared by sales lines and purchase lines, so addLine can fill either. There is no branch field:
// the branch of a movement comes from the session's branchcode.
const std::vector<Field> kLineFields = {C("eunq", 9),    C("unq", 6),     L("bill"),
                                        C("f_mbook", 3), C("f_mprd", 6),  C("f_mpack", 6),
                                        C("f_ucmas", 6), C("f_mbatch", 9), N("qty", 12, 3),
                                        N("qtyf", 12, 3), N("weight", 12, 3)};
// A serial row has its own key in erunq and names its line in eunq. It carries no document number
// (unq), so a mark that needs one has to take it from the line.
const std::vector<Field> kSerialFields = {C("erunq", 10), C("eunq", 9),   L("bill"),      C("f_mbook", 3),
                                          C("f_mprd", 6), C("f_mbatch", 9), N("qty", 12, 3)};

// The tables a stock effect touches, as the company opening leaves them:
// name, alias, fields, and a tag or two (others are searched by scan).
struct CompanyTable {
  const char* stem;
  const char* alias;
  std::vector<Field> fields;
  // Each tag is a name and the fields whose texts are joined, in this order, to make its key.
  std::vector<std::pair<const char*, std::vector<const char*>>> tags;
};

// Used both to create the files and to open them, so the fields, file names and aliases of the two
// steps cannot drift apart.
std::vector<CompanyTable> companyTables() {
  std::vector<Field> ucmas = {C("code", 6), C("name", 20), N("baseunit", 2, 0), N("minorunit", 2, 0)};
  // One quantity field for each kind of unit, added after the four fixed fields. BOX below fills
  // piece and dozen with 12 and leaves the others blank.
  for (const char* f : {"liter", "kg", "feet", "meter", "piece", "dozen", "box", "cs", "yard"})
    ucmas.push_back(N(f, 10, 3));
  return {
      {"MPRD", "prd", {C("code", 6), C("name", 30), N("qty", 14, 5), L("lotwise"), L("ig_lot_pur")},
       {{"code", {"code"}}}},
      {"MBATCH", "BATCH",
       {C("code", 9), C("batch", 30), C("f_mprd", 6), C("f_mpack", 6), N("qty", 14, 5), C("purunq", 6),
        C("saleunq", 6)},
       {}},
      {"MPRDP", "mprdp", {C("code", 6), C("f_mpack", 6), N("qty", 14, 5), C("f_ucmas", 6)}, {}},
      {"TBRSTK", "tbrstk",
       {C("code", 6), C("f_mprd", 6), C("f_mbrnch", 6), N("qty", 14, 5), N("weight", 14, 3)},
       {{"code", {"code"}}, {"prd", {"f_mprd"}}}},
      {"TPKSTK", "tpkstk",
       {C("f_mprd", 6), C("f_mpack", 6), C("f_mbrnch", 6), N("qty", 14, 5), N("weight", 14, 3)},
       {{"prd", {"f_mprd", "f_mpack"}}}},
      {"UCMAS", "ucmas", ucmas, {}},
      {"MPRDU", "mprdu",
       {C("code", 6), C("f_mpack", 6), C("f_ucmas", 6), C("baseunit", 6), N("stkround", 1, 0)},
       {{"code", {"code"}}}},
      {"TWSLL", "twsll", kLineFields, {{"eunq", {"eunq"}}}},
      {"TWSLD", "twsld", kSerialFields, {}},
      {"TPURL", "tpurl", kLineFields, {}},
      {"TPURLD", "tpurld", kSerialFields, {{"erunq", {"erunq"}}}},
      {"TGDWNL", "tgdwnl", {C("eunq", 9), N("qtyr", 12, 3)}, {}},
      {"TGDRL", "tgdrl", {C("eunq", 9), C("eiunq", 9), N("qty", 12, 3)}, {}},
      {"TSOPL", "tsopl",
       {C("seunq", 9), C("unq", 6), C("eunq", 9), C("f_mbook", 3), C("f_mprd", 6), C("f_mpack", 6),
        C("f_ucmas", 6), C("f_mbatch", 9), N("qty", 12, 3)},
       {}},
      {"TSLSL", "tslsl",
       {C("unq", 6), C("eunq", 9), C("f_mbook", 3), C("f_mprd", 6), C("f_mbatch", 9), N("qty", 12, 3)}, {}},
  };
}

// Opens the tables under their aliases, defines their tags and sets the globals the effects read.
// The files must exist already. The tags are defined on the opened table objects, so each session,
// including those of the child processes, has to come through here.
void openCompany(Session& session, const fs::path& root) {
  for (const auto& s : companyTables()) {
    session.workspace().open((root / (std::string("XY") + s.stem + ".DBF")).string(), s.alias);
    std::vector<TagDef> tags;
    for (const auto& [name, fields] : s.tags) {
      TagDef tag;
      tag.name = name;
      std::vector<std::string> f(fields.begin(), fields.end());
      // The field list is captured by value because the key function outlives this pass of the
      // loop. For the tag on product and pack, P00001 and 000001 give the key P00001000001.
      tag.key = [f](const engine::Record& r) {
        std::string key;
        for (const auto& field : f) key += r.text(field);
        return key;
      };
      for (const auto& field : f) tag.definition += field + "+";
      tags.push_back(std::move(tag));
    }
    if (!tags.empty()) session.workspace().byAlias(s.alias)->defineTags(std::move(tags));
  }
  // The effects find the line table and the serial table by these aliases. The production and
  // godown tests set further names, or replace this one, before they call.
  session.globals().invfll = "twsll";
  session.globals().invflld = "twsld";
  session.globals().branchcode = "000001";
}

// GoogleTest builds a new fixture for each test, so each starts from its own directory and the
// same opening stock.
class StockEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/orv_lib_stock_XXXXXX";
    root = mkdtemp(tmpl);
    for (const auto& s : companyTables()) Table::create((root / (std::string("XY") + s.stem + ".DBF")).string(), s.fields);
    openCompany(session, root);
    // Units: BOX of 12 pieces (2 decimals of notation), PCS, DOZ.
    add("ucmas", {{"code", Value("000001")}, {"name", Value("BOX")}, {"baseunit", Value(7)},
                  {"minorunit", Value(5)}, {"piece", Value(12)}, {"dozen", Value(12)}});
    add("ucmas", {{"code", Value("000002")}, {"name", Value("PCS")}, {"baseunit", Value(5)}, {"minorunit", Value(5)}});
    // Two unit rows for each product, both with BOX as base unit and two decimals, so a line may
    // be written in boxes or in pieces.
    for (const char* product : {"P00001", "L00001", "Q00001"})
      for (const char* unit : {"000001", "000002"})
        add("mprdu", {{"code", Value(product)}, {"f_mpack", Value("000001")}, {"f_ucmas", Value(unit)},
                      {"baseunit", Value("000001")}, {"stkround", Value(2)}});
    // P00001 taken whole; L00001 lot-wise; Q00001 lot-wise but bought without its lots.
    add("prd", {{"code", Value("P00001")}, {"qty", Value(5.07)}});
    // The 2 in stock matches the two serials of 1 added below. L00001 gets no branch or pack rows
    // here; a test that needs them to exist beforehand adds them itself.
    add("prd", {{"code", Value("L00001")}, {"qty", Value(2.0)}, {"lotwise", Value(true)}});
    add("prd", {{"code", Value("Q00001")}, {"qty", Value(1.0)}, {"lotwise", Value(true)}, {"ig_lot_pur", Value(true)}});
    // The same 5.07 stands in the product, pack, branch and branch pack rows, so one movement of
    // P00001 should leave all four equal.
    add("mprdp", {{"code", Value("P00001")}, {"f_mpack", Value("000001")}, {"qty", Value(5.07)}});
    add("tbrstk", {{"code", Value("000001")}, {"f_mprd", Value("P00001")}, {"f_mbrnch", Value("000001")},
                   {"qty", Value(5.07)}, {"weight", Value(100.0)}});
    add("tpkstk", {{"f_mprd", Value("P00001")}, {"f_mpack", Value("000001")}, {"f_mbrnch", Value("000001")},
                   {"qty", Value(5.07)}, {"weight", Value(100.0)}});
    for (const char* serial : {"000000001", "000000002"})
      add("BATCH", {{"code", Value(serial)}, {"f_mprd", Value("L00001")}, {"f_mpack", Value("000001")},
                    {"qty", Value(1.0)}});
  }
  void TearDown() override { fs::remove_all(root); }

  // Appends a row and fills the named fields; the others stay blank. The table is left on the new
  // row, which lets a caller delete it straight afterwards.
  void add(const char* alias, const Row& row) {
    Table& t = *session.workspace().byAlias(alias);
    t.appendBlank();
    t.replace(row);
  }
  // Adds a document line in pack 000001. The arguments with defaults are the free quantity, the
  // weight, the billed flag and the batch named on the line itself.
  void addLine(const char* alias, const char* eunq, const char* unq, const char* book,
               const char* product, const char* unit, double qty, double qtyf = 0, double weight = 0,
               bool bill = false, const char* batch = "") {
    add(alias, {{"eunq", Value(eunq)}, {"unq", Value(unq)}, {"f_mbook", Value(book)},
                {"f_mprd", Value(product)}, {"f_mpack", Value("000001")}, {"f_ucmas", Value(unit)},
                {"qty", Value(qty)}, {"qtyf", Value(qtyf)}, {"weight", Value(weight)},
                {"bill", Value(bill)}, {"f_mbatch", Value(batch)}});
  }
  // Adds a serial row under the line with key eunq. The product is L00001 whatever the line says,
  // so a serial row under a line of Q00001 still names L00001.
  void addSerial(const char* alias, const char* erunq, const char* eunq, const char* book,
                 const char* serial, double qty = 1, bool bill = false) {
    add(alias, {{"erunq", Value(erunq)}, {"eunq", Value(eunq)}, {"f_mbook", Value(book)},
                {"f_mprd", Value("L00001")}, {"f_mbatch", Value(serial)}, {"qty", Value(qty)},
                {"bill", Value(bill)}});
  }

  // Every figure a stock effect can move, keyed "alias row field".
  std::map<std::string, std::string> figures() {
    // The record number is part of the key, so two rows with equal contents stay apart and a newly
    // created row shows up as new keys. The walk clears each table's order and leaves it at its
    // end, so a test that needs a row afterwards must find it again.
    std::map<std::string, std::string> out;
    for (const char* alias : {"prd", "BATCH", "mprdp", "tbrstk", "tpkstk", "tgdwnl"}) {
      Table& t = *session.workspace().byAlias(alias);
      t.setOrder("");
      for (t.goTop(); !t.eof(); t.skip())
        for (const auto& f : t.fields())
          out[std::string(alias) + " " + std::to_string(t.recno()) + " " + f.name] = t.text(f.name);
    }
    return out;
  }
  // The figures that differ from `before`, as "key: before -> now".
  std::string changedSince(const std::map<std::string, std::string>& before) {
    // An empty result means that nothing changed. A row created since the snapshot counts as a
    // change, so a test that expects a full restore needs its branch rows to exist before the
    // snapshot.
    std::string out;
    auto now = figures();
    for (const auto& [key, value] : now) {
      auto it = before.find(key);
      std::string was = it == before.end() ? "(none)" : it->second;
      if (was != value) out += key + ": " + was + " -> " + value + "; ";
    }
    // The loop above sees the present keys alone; this one catches those that have vanished.
    for (const auto& [key, value] : before)
      if (!now.count(key)) out += key + ": " + value + " -> (none); ";
    return out;
  }
  // Returns the field of the first row, in physical order, whose trimmed fields equal the given
  // values as text. It moves the table's position and clears its order. When no row matches, the
  // test is marked as failed and 0 returned, so the remaining checks still run.
  double qtyOf(const char* alias, const Row& match, const char* field = "qty") {
    Table& t = *session.workspace().byAlias(alias);
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip()) {
      bool all = true;
      for (const auto& [f, v] : match) all = all && t.trimmed(f) == v.asText();
      if (all) return t.number(field);
    }
    ADD_FAILURE() << "no row in " << alias;
    return 0;
  }
  std::string textOf(const char* alias, const char* code, const char* field) {
    Table& t = *session.workspace().byAlias(alias);
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("code") == code) return t.trimmed(field);
    // Cannot be mistaken for a blank field, which comes back as an empty string.
    return "?";
  }

  fs::path root;
  // Declared before the session, which is built on it: members are constructed in this order and
  // destroyed in reverse.
  ScriptedUi ui;
  Session session{ui};
};

// 67 pieces less 30 leaves 37, which is 3 boxes 1 piece, written 3.01. The weight is plain
// arithmetic, 100 less 12.5, and moves in the branch and branch pack rows.
TEST_F(StockEffects, SaleOfThirtyPiecesFromFiveBoxesSevenLeavesThreeBoxesOneEverywhere) {
  addLine("twsll", "000000001", "000001", "S01", "P00001", "000002", 30, 0, 12.5);
  estkeff(session, "000000001", 1);
  EXPECT_DOUBLE_EQ(qtyOf("prd", {{"code", "P00001"}}), 3.01);
  EXPECT_DOUBLE_EQ(qtyOf("mprdp", {{"code", "P00001"}}), 3.01);
  EXPECT_DOUBLE_EQ(qtyOf("tbrstk", {{"f_mprd", "P00001"}}), 3.01);
  EXPECT_DOUBLE_EQ(qtyOf("tpkstk", {{"f_mprd", "P00001"}}), 3.01);
  EXPECT_DOUBLE_EQ(qtyOf("tbrstk", {{"f_mprd", "P00001"}}, "weight"), 87.5);
  EXPECT_DOUBLE_EQ(qtyOf("tpkstk", {{"f_mprd", "P00001"}}, "weight"), 87.5);
  EXPECT_EQ(session.workspace().current(), session.workspace().areaOf("twsll"));  // left on the line
  EXPECT_EQ(session.workspace().currentTable().trimmed("eunq"), "000000001");
  EXPECT_TRUE(ui.calls.empty());  // no seat held a lock: no wait message
}

TEST_F(StockEffects, ApplyingAndReversingALineRestoresEveryFigure) {
  struct Case { const char* what; const char* book; const char* unit; double qty, qtyf, weight; };
  // The cases vary the direction, the unit, the sign and the free quantity. The last one sells 9
  // boxes, 108 pieces, while 67 are in stock, so the way back starts from a negative figure.
  const Case cases[] = {
      {"sale in pieces with free pieces", "S01", "000002", 30, 2, 12.5},
      {"purchase in boxes", "P01", "000001", 1.5, 0, 3},
      {"sales return on a note to a party", "SC1", "000002", -7, 0, -1},
      {"stock short of the sale", "S02", "000001", 9, 0, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Gives 000000101, 000000102 and so on. The lines of earlier cases stay in the table, so each
    // case needs a key of its own.
    std::string eunq = "00000010" + std::to_string(++n);
    addLine("twsll", eunq.c_str(), "000009", c.book, "P00001", c.unit, c.qty, c.qtyf, c.weight);
    auto before = figures();
    estkeff(session, eunq, 1);
    // Without this check an effect that did nothing at all would pass the reversal check below.
    EXPECT_NE(changedSince(before), "") << c.what;
    estkeff(session, eunq, -1);
    EXPECT_EQ(changedSince(before), "") << c.what;
  }
}

TEST_F(StockEffects, FirstSaleInABranchCreatesItsRowsWithTheNextFreeCode) {
  // Codes 000002 and 000004 carried (000004 by a row marked deleted): with 3
  // rows the count gives 000004, which is taken, so the new row is 000005.
  add("tbrstk", {{"code", Value("000002")}, {"f_mprd", Value("L00001")}, {"f_mbrnch", Value("000001")}});
  add("tbrstk", {{"code", Value("000004")}, {"f_mprd", Value("Q00001")}, {"f_mbrnch", Value("000001")}});
  // Marks the row just appended, 000004, since add leaves the table on it.
  session.workspace().byAlias("tbrstk")->deleteRecord();
  session.globals().branchcode = "000003";
  addLine("twsll", "000000001", "000001", "S01", "P00001", "000002", 30, 0, 2);
  estkeff(session, "000000001", 1);

  Table& b = *session.workspace().byAlias("tbrstk");
  // Three rows were there before, so the new one is record 4.
  EXPECT_EQ(b.recordCount(), 4u);
  b.go(4);
  EXPECT_EQ(b.trimmed("code"), "000005");
  EXPECT_EQ(b.trimmed("f_mprd"), "P00001");
  EXPECT_EQ(b.trimmed("f_mbrnch"), "000003");
  // The new row starts from nothing, so 30 pieces sold give minus 2 boxes 6 pieces. The product
  // figure below covers the branches together and falls from 5.07 to 3.01 as usual.
  EXPECT_DOUBLE_EQ(b.number("qty"), -2.06);
  EXPECT_DOUBLE_EQ(b.number("weight"), -2);
  EXPECT_DOUBLE_EQ(qtyOf("tpkstk", {{"f_mprd", "P00001"}, {"f_mbrnch", "000003"}}), -2.06);
  EXPECT_DOUBLE_EQ(qtyOf("tbrstk", {{"f_mbrnch", "000001"}, {"f_mprd", "P00001"}}), 5.07);  // untouched
  EXPECT_DOUBLE_EQ(qtyOf("prd", {{"code", "P00001"}}), 3.01);
}

TEST_F(StockEffects, NextBranchStockCodeCountsRowsAndSkipsTakenCodes) {
  Table& b = *session.workspace().byAlias("tbrstk");
  add("tbrstk", {{"code", Value("000002")}});
  add("tbrstk", {{"code", Value("000004")}});
  EXPECT_EQ(nextBranchStockCode(b), "000005");  // 000001 000002 000004: 4 is taken
  b.go(3);
  b.deleteRecord();  // a deleted row still counts and still holds its code
  // The first call worked out a code without adding a row, so the count is still three and the
  // answer the same.
  EXPECT_EQ(nextBranchStockCode(b), "000005");
}

TEST_F(StockEffects, SerialLinksSetOnApplyAndFallBackOnReverse) {
  // Reversed, a mark falls back to the document of an earlier row that sets
  // it (the rows of the cases before stay, on the same serial), as the
  // stock count gives it; blank when there is none.
  struct Case { const char* what; const char* book; const char* field; const char* afterReverse; };
  // The branch rows exist already, so that reversing restores every figure.
  add("tbrstk", {{"code", Value("000002")}, {"f_mprd", Value("L00001")}, {"f_mbrnch", Value("000001")},
                 {"qty", Value(0)}, {"weight", Value(0)}});
  add("tpkstk", {{"f_mprd", Value("L00001")}, {"f_mpack", Value("000001")}, {"f_mbrnch", Value("000001")},
                 {"qty", Value(0)}, {"weight", Value(0)}});
  const Case cases[] = {
      {"sold on S01", "S01", "saleunq", ""},
      {"bought on P01", "P01", "purunq", ""},
      {"credit note to a party", "SC1", "purunq", "000092"},  // bought on P01
      {"note from a supplier", "PCR", "saleunq", "000091"},   // sold on S01
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string eunq = "00000020" + std::to_string(++n);
    std::string unq = "00009" + std::to_string(n);
    addLine("twsll", eunq.c_str(), unq.c_str(), c.book, "L00001", "000002", 1);
    // The key of the serial row is the nine characters of the line's key and one more digit.
    addSerial("twsld", (eunq + "1").c_str(), eunq.c_str(), c.book, "000000001");
    auto before = figures();
    estkeff(session, eunq, 1);
    EXPECT_EQ(textOf("BATCH", "000000001", c.field), unq) << c.what;
    // The first letter of the book gives the direction here: S01 and SC1 take stock out, P01 and
    // PCR bring it in. The mark does not follow it, since SC1 writes purunq and PCR writes
    // saleunq.
    const bool isOut = c.book[0] == 'S';
    EXPECT_DOUBLE_EQ(qtyOf("BATCH", {{"code", "000000001"}}), isOut ? 0 : 2) << c.what;
    // The line is for 1 piece, yet the product moves by a whole 1, from 2 to 1 or 3. A lot-wise
    // product follows the quantity of its serial rows, not the converted quantity of the line.
    EXPECT_DOUBLE_EQ(qtyOf("prd", {{"code", "L00001"}}), isOut ? 1 : 3) << c.what;
    estkeff(session, eunq, -1);
    EXPECT_EQ(textOf("BATCH", "000000001", c.field), c.afterReverse) << c.what;
    // Every other figure is as it was.
    auto now = figures();
    Table& batch = *session.workspace().byAlias("BATCH");
    // Taking the snapshot left the table at its end, so the serial's row is found again before its
    // record number goes into the key.
    ASSERT_TRUE(rows::find(batch, {{"code", "000000001"}}));
    std::string mark = std::string("BATCH ") + std::to_string(batch.recno()) + " ";
    for (const auto& f : batch.fields())
      if (engine::upperAscii(f.name) == engine::upperAscii(c.field)) mark += f.name;
    // Erasing a key that is not there would do nothing and say nothing, so the key is checked
    // first. The mark is left out because it may differ after the reversal: SC1 starts with a
    // blank purunq and ends with 000092.
    ASSERT_EQ(before.count(mark), 1u) << mark;
    before.erase(mark);
    now.erase(mark);
    EXPECT_EQ(now, before) << c.what;
  }
}

// Both effects raise the serial from 1 to 2 on book P61, but estkeff leaves purunq blank while
// erstkeff writes the line's document, 000031, into it.
TEST_F(StockEffects, SerialRowEffectLinksP6PurchasesUnlikeTheLineEffect) {
  addLine("twsll", "000000301", "000031", "P61", "L00001", "000002", 1);
  addSerial("twsld", "0000003011", "000000301", "P61", "000000002");
  estkeff(session, "000000301", 1);
  EXPECT_EQ(textOf("BATCH", "000000002", "purunq"), "");
  EXPECT_DOUBLE_EQ(qtyOf("BATCH", {{"code", "000000002"}}), 2);
  estkeff(session, "000000301", -1);

  // Taken after the first effect and its reversal, so whatever rows these leave behind are already
  // in the snapshot.
  auto before = figures();
  erstkeff(session, "0000003011", 1);
  EXPECT_EQ(textOf("BATCH", "000000002", "purunq"), "000031");
  EXPECT_DOUBLE_EQ(qtyOf("BATCH", {{"code", "000000002"}}), 2);
  EXPECT_DOUBLE_EQ(qtyOf("prd", {{"code", "L00001"}}), 3);
  EXPECT_EQ(session.workspace().byAlias("mprdp")->recordCount(), 1u);  // no pack row is ever made
  erstkeff(session, "0000003011", -1);
  EXPECT_EQ(changedSince(before), "");
}

// Q00001 has ig_lot_pur set besides lotwise, so on this purchase the line's converted quantity
// counts. 12 pieces and 30 make 42, which is 3 boxes 6 pieces, and the serial under the line is
// neither moved nor marked.
TEST_F(StockEffects, LotWiseProductBoughtWithoutItsLotsMovesByTheLine) {
  addLine("twsll", "000000401", "000041", "P01", "Q00001", "000002", 30);
  addSerial("twsld", "0000004011", "000000401", "P01", "000000001");
  estkeff(session, "000000401", 1);
  EXPECT_DOUBLE_EQ(qtyOf("prd", {{"code", "Q00001"}}), 3.06);  // 1 box + 30 pieces
  EXPECT_DOUBLE_EQ(qtyOf("BATCH", {{"code", "000000001"}}), 1);
  EXPECT_EQ(textOf("BATCH", "000000001", "purunq"), "");
}

// The line effect, the batch effect and the serial effect each skip a billed row, and a key
// without a line is ignored. The serial row below is billed while its line is not, so the row's
// own flag is what stops it.
TEST_F(StockEffects, BilledLinesAndRowsChangeNothing) {
  addLine("twsll", "000000501", "000051", "S01", "P00001", "000002", 30, 0, 1, true);
  addLine("twsll", "000000502", "000051", "S01", "L00001", "000002", 1, 0, 0, false, "000000001");
  addSerial("twsld", "0000005021", "000000502", "S01", "000000001", 1, true);
  auto before = figures();
  estkeff(session, "000000501", 1);
  estkeffBch(session, "000000501", 1);
  erstkeff(session, "0000005021", 1);
  estkeff(session, "999999999", 1);  // no such line
  EXPECT_EQ(changedSince(before), "");
  estkeff(session, "000000502", 1);  // its only serial row is billed: branch figures still move
  EXPECT_DOUBLE_EQ(qtyOf("BATCH", {{"code", "000000001"}}), 1);
  EXPECT_DOUBLE_EQ(qtyOf("prd", {{"code", "L00001"}}), 2);
}

// This effect works on the batch named on the line itself, without serial rows, and leaves the
// product figure alone. Unlike a serial movement it converts the quantity: 1 box less 6 pieces is
// 0.06.
TEST_F(StockEffects, BatchEffectConvertsOntoTheMatchingBatchOnly) {
  addLine("twsll", "000000601", "000061", "S01", "L00001", "000002", 6, 0, 0, false, "000000002");
  addLine("twsll", "000000602", "000061", "S01", "P00001", "000002", 6, 0, 0, false, "000000002");
  auto before = figures();
  estkeffBch(session, "000000602", 1);  // batch 2 belongs to another product
  EXPECT_EQ(changedSince(before), "");
  estkeffBch(session, "000000601", 1);
  EXPECT_DOUBLE_EQ(qtyOf("BATCH", {{"code", "000000002"}}), 0.06);  // 12 - 6 pieces
  EXPECT_DOUBLE_EQ(qtyOf("prd", {{"code", "L00001"}}), 2);
  estkeffBch(session, "000000601", -1);
  EXPECT_EQ(changedSince(before), "");
}

// A raw-material row moves out as the stock count takes it: its quantity
// converted on product, branch, pack and pack in the branch, the batch it
// names by its quantity as it stands; its output rows (its receipt's, under
// its key) move their product and batch. A cash memo's row of the output
// table that shares the raw row's key is not one of them.
TEST_F(StockEffects, ProductionMovesRawMaterialOutAndOutputIn) {
  // The production effect reads raw-material rows through invflli and output rows through invfllr,
  // so both aliases must be set before the call.
  session.globals().invflli = "tsopl";
  session.globals().invfllr = "tslsl";
  add("tsopl", {{"seunq", Value("000000701")}, {"unq", Value("000070")}, {"eunq", Value("000000070")},
                {"f_mbook", Value("SOP")}, {"f_mprd", Value("P00001")}, {"f_mpack", Value("000001")},
                {"f_ucmas", Value("000002")}, {"f_mbatch", Value("000000001")}, {"qty", Value(1.0)}});
  // Two output rows name the same batch, and both must count: the batch goes from 1 to 5. Their
  // eunq holds the raw row's seunq, which is what ties them to it.
  for (const char* batch : {"000000002", "000000002"})
    add("tslsl", {{"unq", Value("000070")}, {"eunq", Value("000000701")}, {"f_mbook", Value("PRP")},
                  {"f_mprd", Value("L00001")}, {"f_mbatch", Value(batch)}, {"qty", Value(2.0)}});
  // Same document but the key of another raw row, so its 9 must not be added.
  add("tslsl", {{"unq", Value("000070")}, {"eunq", Value("000000799")}, {"f_mbook", Value("PRP")},
                {"f_mprd", Value("L00001")}, {"f_mbatch", Value("000000001")}, {"qty", Value(9.0)}});
  // The raw row's key but another document and book, so it must stay out as well. Either stray row
  // would lift L00001 above 6 and batch 000000001 above 0.
  add("tslsl", {{"unq", Value("000099")}, {"eunq", Value("000000701")}, {"f_mbook", Value("S01")},
                {"f_mprd", Value("L00001")}, {"f_mbatch", Value("000000001")}, {"qty", Value(9.0)}});
  auto before = figures();
  estkeffPrp(session, "000000701", 1);
  // 5 boxes 7 less 1 piece.
  EXPECT_DOUBLE_EQ(qtyOf("prd", {{"code", "P00001"}}), 5.06);
  EXPECT_DOUBLE_EQ(qtyOf("tbrstk", {{"f_mprd", "P00001"}}), 5.06);
  EXPECT_DOUBLE_EQ(qtyOf("mprdp", {{"code", "P00001"}}), 5.06);
  EXPECT_DOUBLE_EQ(qtyOf("tpkstk", {{"f_mprd", "P00001"}}), 5.06);
  EXPECT_DOUBLE_EQ(qtyOf("BATCH", {{"code", "000000001"}}), 0);
  EXPECT_DOUBLE_EQ(qtyOf("prd", {{"code", "L00001"}}), 6);  // 2 + 2 + 2
  EXPECT_DOUBLE_EQ(qtyOf("BATCH", {{"code", "000000002"}}), 5);
  Table& outputs = *session.workspace().byAlias("tslsl");
  EXPECT_EQ(outputs.recno(), 1u);  // on the first output row of the raw-material row
  estkeffPrp(session, "000000701", -1);
  EXPECT_EQ(changedSince(before), "");
}

// Adds the receipt's quantity to qtyr on the issue line: 1 and 4 make 5, and the reversal returns
// to 1. The function reports whether it did the update.
TEST_F(StockEffects, GodownReceiptAddsToTheIssueLine) {
  // The receipt row is read from the table named here, in place of the sales lines.
  session.globals().invfll = "tgdrl";
  add("tgdwnl", {{"eunq", Value("000000801")}, {"qtyr", Value(1.0)}});
  add("tgdrl", {{"eunq", Value("000000901")}, {"eiunq", Value("000000801")}, {"qty", Value(4.0)}});
  // Refused because the issue key has 8 characters, not 9. The next call is refused because its
  // receipt key is a number and not text, and neither touches the figure.
  EXPECT_FALSE(UpdateGodownIssueStock(session, Value("00000080"), Value("000000901"), 1));
  EXPECT_FALSE(UpdateGodownIssueStock(session, Value("000000801"), Value(901), 1));
  EXPECT_DOUBLE_EQ(qtyOf("tgdwnl", {{"eunq", "000000801"}}, "qtyr"), 1);
  EXPECT_TRUE(UpdateGodownIssueStock(session, Value("000000801"), Value("000000901"), 1));
  EXPECT_DOUBLE_EQ(qtyOf("tgdwnl", {{"eunq", "000000801"}}, "qtyr"), 5);
  EXPECT_TRUE(UpdateGodownIssueStock(session, Value("000000801"), Value("000000901"), -1));
  EXPECT_DOUBLE_EQ(qtyOf("tgdwnl", {{"eunq", "000000801"}}, "qtyr"), 1);
  EXPECT_FALSE(session.workspace().byAlias("tgdwnl")->holdsTableLock());
}

// This effect takes the document number, unq, and works through that document's lines. The sales
// line moves both its serials, so L00001 falls from 2 to 0; counting the SC1 line too would change
// that figure.
TEST_F(StockEffects, WholeDocumentEffectMovesSerialsOfSalesLines) {
  addLine("twsll", "000001001", "000100", "S01", "L00001", "000002", 2);
  addSerial("twsld", "0000010011", "000001001", "S01", "000000001");
  addSerial("twsld", "0000010012", "000001001", "S01", "000000002");
  addLine("twsll", "000001002", "000100", "SC1", "L00001", "000002", 1);  // not S0-S5: skipped
  addSerial("twsld", "0000010021", "000001002", "SC1", "000000001");
  auto before = figures();
  stkeff(session, "000100", 1);
  EXPECT_DOUBLE_EQ(qtyOf("prd", {{"code", "L00001"}}), 0);
  EXPECT_EQ(textOf("BATCH", "000000002", "saleunq"), "000100");
  EXPECT_DOUBLE_EQ(qtyOf("tbrstk", {{"f_mprd", "P00001"}}), 5.07);
  stkeff(session, "000100", -1);
  EXPECT_EQ(changedSince(before), "");
}

// The effect needs a lock on the product table that its caller already holds. It must work under
// that lock and leave it in place, and release the ones it took itself on the other four tables.
TEST_F(StockEffects, ReleasesOnlyTheLocksItTook) {
  addLine("twsll", "000001101", "000110", "S01", "P00001", "000002", 1);
  Table& prd = *session.workspace().byAlias("prd");
  ASSERT_TRUE(prd.tryLockTable());  // the caller's own lock, taken before the call
  estkeff(session, "000001101", 1);
  EXPECT_TRUE(prd.holdsTableLock());
  for (const char* alias : {"tbrstk", "mprdp", "tpkstk", "BATCH"})
    EXPECT_FALSE(session.workspace().byAlias(alias)->holdsTableLock()) << alias;
  prd.unlockTable();
}

TEST_F(StockEffects, WaitsForALockHeldByAnotherSeatAndUsesTheFigureWrittenMeanwhile) {
  addLine("twsll", "000001201", "000120", "S01", "P00001", "000002", 30);
  // A second table object on the same file plays the other seat, and its lock makes the effect
  // wait.
  auto other = Table::open((root / "XYTBRSTK.DBF").string());
  ASSERT_TRUE(other->tryLockTable());
  // Runs inside the effect's wait, before it tries for the lock again. Letting go here is what
  // allows the single wait counted below to be enough.
  ui.onWait = [&](const std::string& text) {
    EXPECT_EQ(text, "Please Wait File Locking");
    // The other seat changes the branch figure before it lets go.
    other->goTop();
    other->replace("qty", Value(10.0));
    other->unlockTable();
  };
  estkeff(session, "000001201", 1);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Wait, "Please Wait File Locking"), 1);
  // 120 pieces less 30 are 90, or 7 boxes 6 pieces. A figure read before the lock was gained would
  // have given 3.01, wiping out the other seat's change.
  EXPECT_DOUBLE_EQ(qtyOf("tbrstk", {{"f_mprd", "P00001"}}), 7.06);  // 10 boxes less 30 pieces
}

TEST_F(StockEffects, TwoProcessesApplyingToOneProductEndWithTheExactTotal) {
  constexpr int kLinesPerProcess = 100;
  // Each line sells 7 pieces; the branch has no row yet, so both seats race
  // to create it too.
  session.globals().branchcode = "000002";
  for (int i = 0; i < 2 * kLinesPerProcess; ++i) {
    // Keys run from 100000000, nine characters wide. The first process takes the first hundred and
    // the second the rest, so no line is applied twice.
    std::string eunq = std::to_string(100000000 + i);
    addLine("twsll", eunq.c_str(), "000200", "S01", "P00001", "000002", 7, 0, 0.5);
  }
  // Each child opens the files again in a session of its own, as another seat would, and must set
  // the branch itself because openCompany puts it back to 000001.
  auto codes = orv::testing::runTogether(2, [&](int child) {
    ScriptedUi childUi;
    // A short pause keeps the many waits for locks from slowing the test.
    childUi.waitPause = std::chrono::milliseconds(1);
    Session s(childUi);
    openCompany(s, root);
    s.globals().branchcode = "000002";
    for (int i = 0; i < kLinesPerProcess; ++i)
      estkeff(s, std::to_string(100000000 + child * kLinesPerProcess + i), 1);
    return 0;
  });
  ASSERT_EQ(codes, (std::vector<int>{0, 0}));
  // 200 lines of 7 pieces = 1400 pieces = 116 boxes 8 pieces, from 5 boxes 7.
  EXPECT_DOUBLE_EQ(qtyOf("prd", {{"code", "P00001"}}), -111.01);
  // 67 pieces less 1400 are minus 1333, which is minus 111 boxes 1 piece. An update lost between
  // the processes would leave a figure nearer to zero.
  EXPECT_DOUBLE_EQ(qtyOf("mprdp", {{"code", "P00001"}}), -111.01);
  Table& b = *session.workspace().byAlias("tbrstk");
  int rows = 0;
  for (b.setOrder(""), b.goTop(); !b.eof(); b.skip())
    if (b.trimmed("f_mbrnch") == "000002") {
      ++rows;
      EXPECT_DOUBLE_EQ(b.number("qty"), -116.08);
      EXPECT_DOUBLE_EQ(b.number("weight"), -100);
      // One branch row existed, so the count gives 000002. The check after the loop makes sure
      // that one process created the row and the other found it.
      EXPECT_EQ(b.trimmed("code"), "000002");
    }
  EXPECT_EQ(rows, 1);
  EXPECT_DOUBLE_EQ(qtyOf("tpkstk", {{"f_mbrnch", "000002"}}), -116.08);
}

}  // namespace
}  // namespace orv

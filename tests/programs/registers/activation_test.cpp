// SIM activations: the three sheet imports (what each adds or changes, and
// the sheets each refuses whole), the sold-to refill from sales, the edit
// and delete of a row behind the menu's rights, and the activation report.
#include "programs/registers/activation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "../inv/document_fixture.h"
#include "data/rights.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "report/cell_reference.h"
#include "report/xlobj.h"
#include "engine/test_hooks.h"
#include "support/processes.h"
#include "support/test_company.h"

namespace orv::programs::registers {
namespace {

using engine::Value;
using inv::testing::addRow;
using inv::testing::tableOf;
using Cells = std::vector<std::vector<Value>>;  // rows of cells from column A

// Serial day numbers of the sheets (day 2 is 1 January 1900).
constexpr double kApril1 = 45383, kApril10 = 45392, kMarch25 = 45376;

// One row of the tasch table copied out, so a test can compare whole rows after the table has
// moved on. Text fields come trimmed, while dates keep their stored form: yyyymmdd, or eight
// blanks when empty.
struct TaschRow {
  std::string unq;
  long long mdnno;
  std::string doa, pos, retailer, city, sold, schto, profile, docu;
  long ageing;
  // Compares each field, so a test that lists whole rows also fails when an import touches a field
  // it should leave alone.
  bool operator==(const TaschRow&) const = default;
};
// gtest prints rows through this when a comparison fails; without it the message would show raw
// bytes.
std::ostream& operator<<(std::ostream& os, const TaschRow& r) {
  return os << r.unq << " " << r.mdnno << " doa " << r.doa << " pos " << r.pos << " [" << r.retailer << "/"
            << r.city << "] sold " << r.sold << " schto " << r.schto << " " << r.profile << " " << r.docu
            << " ageing " << r.ageing;
}

// Gives each test a company with the menu right, two parties, four SIM serials and their sales.
// Tests write a real workbook, stage it with a read function, hand the staged rows to an import
// and then read the table back through rows().
class Activations : public ::testing::Test {
 protected:
  void SetUp() override {
    company.open(session);
    // Level 1 on the activation menu lets the imports, edits and deletes of the tests through; the
    // test of the missing right lowers this row to level 2.
    addRow(session, "udata", {{"ucode", "ADMIN"}, {"fcd", kActivationMenu}, {"lv", 1}});
    addRow(session, "mas", {{"code", "P00001"}, {"name", "RAVI MOBILES"}, {"city", "PUNE"}});
    addRow(session, "mas", {{"code", "P00002"}, {"name", "ASHA TELECOM"}, {"city", "NASIK"}});
    // Two SIMs sold, one still in stock, one serial never sold.
    serial("000000001", "9876543210", 0);
    // This serial gets two sales below, first to P00002 and then to P00001. The tests expect
    // P00002 for its number, so the order of the two sales matters.
    serial("000000002", "9876543211", 0);
    // Quantity 1 is what makes the report show this number as STOCK GOODS.
    serial("000000003", "9876543212", 1);
    serial("000000004", "9876543213", 1);
    addRow(session, "twsld", {{"unq", "000001"}, {"f_mbatch", "000000001"}, {"f_mas", "P00001"}, {"qty", 1}});
    addRow(session, "twsld", {{"unq", "000002"}, {"f_mbatch", "000000002"}, {"f_mas", "P00002"}, {"qty", 1}});
    addRow(session, "twsld", {{"unq", "000003"}, {"f_mbatch", "000000002"}, {"f_mas", "P00001"}, {"qty", 1}});
  }
  // The tables are closed here, before the members are destroyed and the company with them.
  void TearDown() override { session.workspace().closeAll(); }

  void serial(const char* code, const char* number, int qty) {
    addRow(session, "BATCH", {{"code", code}, {"batch", number}, {"qty", qty}});
  }
  // A workbook of our own writer holding `cells` on its first sheet.
  std::filesystem::path sheet(const std::string& name, const Cells& cells) {
    // The name becomes the file name, so two sheets that are needed together in one test must have
    // different names.
    const auto file = company.dir / (name + ".xlsx");
    report::xlobj x(session, data::companyGlobals(session));
    EXPECT_TRUE(x.openfile(file.string()));
    // Indexes count from 0 and the sheet from 1: cells[0][7] lands in H1. Empty texts are not
    // written at all, so the reader meets a truly empty cell, and an empty row leaves a gap in the
    // sheet.
    for (std::size_t r = 0; r < cells.size(); ++r)
      for (std::size_t c = 0; c < cells[r].size(); ++c)
        if (!(cells[r][c].isText() && cells[r][c].asText().empty()))
          x.setvalue(report::colno(static_cast<long>(c) + 1) + std::to_string(r + 1), cells[r][c]);
    x.save();
    return file;
  }
  // Reads and imports in one step for tests that need rows to start from. It checks with EXPECT
  // because ASSERT cannot be used in a function that returns a value; callers that depend on the
  // rows assert the result themselves.
  ActivationWrite importSheet(const Cells& cells) {
    const auto staged = readActivationSheet(sheet("act", cells));
    EXPECT_FALSE(staged.refused()) << staged.refusal;
    const ActivationWrite w = importActivations(session, staged.rows);
    EXPECT_TRUE(w.written) << lastMessage();
    return w;
  }
  std::vector<TaschRow> rows() {
    std::vector<TaschRow> out;
    engine::Table& t = tableOf(session, "tasch");
    // Clears the index order so that rows come in table order, which the expected lists rely on.
    // Deleted rows do not appear.
    t.setOrder("");
    // The values are given by position, so their order must match the fields of TaschRow.
    for (t.goTop(); !t.eof(); t.skip())
      out.push_back({t.trimmed("unq"), static_cast<long long>(t.number("mdnno")), t.date("doa"), t.date("pos"),
                     t.trimmed("retailer"), t.trimmed("city"), t.trimmed("sold"), t.trimmed("schto"),
                     t.trimmed("profile"), t.trimmed("docu"), static_cast<long>(t.number("ageing"))});
    return out;
  }
  // Keeps the row order, so a comparison shows both which numbers are held and where new ones were
  // added.
  std::vector<long long> numbers() {
    std::vector<long long> out;
    for (const TaschRow& r : rows()) out.push_back(r.mdnno);
    return out;
  }
  // An empty string stands for no message, so this can be used in failure texts without checking
  // first.
  std::string lastMessage() const {
    const auto m = ui.callsOf(ScriptedUi::Kind::Message);
    return m.empty() ? std::string() : m.back().text;
  }

  // The order of these members matters: session is built from ui, so ui must come first, and
  // members are destroyed in reverse, session before company.
  orv::testing::TestCompany company{"orv_activations"};
  ScriptedUi ui;
  Session session{ui};
};

// ---- the sheet date

struct DateCase {
  const char* name;
  Value cell;
  const char* stored;  // "" refused
};
// gtest looks this up in the namespace of the type to name the parameter in its output, so it must
// stay beside DateCase.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class SheetDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(SheetDates, SerialDayGivesTheDateOrRefuses) {
  report::CellRead cell;
  const Value& v = GetParam().cell;
  // Builds by hand the cell a reader would deliver: empty text becomes an Empty cell, other text a
  // Text cell, and the rest a Number.
  if (v.isText()) {
    cell.kind = v.asText().empty() ? report::CellKind::Empty : report::CellKind::Text;
    cell.text = v.asText();
  } else {
    cell.kind = report::CellKind::Number;
    cell.number = v.asNumber();
    cell.text = v.asText();
  }
  const Date d = sheetDate(cell);
  // An empty Date means refused and is turned into "", the same mark the cases use.
  EXPECT_EQ(d.empty() ? std::string() : d.stored(), GetParam().stored);
}

// The cases sit on both sides of the limit: day 3 is the first one accepted and day 2 is refused
// although it is a real date. 45383 gives 1 April 2024 as a number, as digits in a text and with
// the fraction .75 cut off, while a date written as 01/04/2024 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cells, SheetDates,
    ::testing::Values(DateCase{"FirstOfApril2024", Value(kApril1), "20240401"},
                      DateCase{"DayThreeIsSecondJanuary1900", Value(3.0), "19000102"},
                      DateCase{"DayTwoIsFirstJanuary1900Refused", Value(2.0), ""},
                      DateCase{"ZeroRefused", Value(0.0), ""},
                      DateCase{"NegativeRefused", Value(-5.0), ""},
                      DateCase{"EmptyRefused", Value(""), ""},
                      DateCase{"TextDateRefused", Value("01/04/2024"), ""},
                      DateCase{"DigitsAsText", Value("45383"), "20240401"},
                      DateCase{"TimeOfDayDropped", Value(45383.75), "20240401"}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- the activation import

struct ImportCase {
  const char* name;
  Cells cells;
  std::vector<long long> held;      // numbers in the table before
  std::vector<long long> expected;  // numbers in the table after, in row order
  const char* refusal;              // part of the refusal; "" none
};
void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }

// A row without a number drops out before its date counts; otherwise the heading's "DOA" would
// refuse the first sheet. Once a row has a number, a bad date or a number that is not whole or too
// long refuses the sheet, good rows included. Row numbers in a refusal count from 1, as on the
// sheet.
const ImportCase kImports[] = {
    {"HeadingAndBlankRowsFallOut",
     {{Value("STATUS"), Value("MDN"), Value("DOA")},
      {},
      {Value("ACT"), Value(9876543210.0), Value(kApril1)},
      {Value("ACT"), Value(""), Value(kApril1)},
      {Value("ACT"), Value(9876543299.0), Value(kApril10)}},
     {},
     {9876543210, 9876543299},
     ""},
    {"NumberHeldIsNotAddedAgain",
     {{Value("ACT"), Value(9876543210.0), Value(kApril1)}, {Value("ACT"), Value(9876543211.0), Value(kApril1)}},
     {9876543210},
     {9876543210, 9876543211},
     ""},
    {"NumberTwiceInSheetKeepsTheFirst",
     {{Value("ACT"), Value(9876543210.0), Value(kApril1)}, {Value("ACT"), Value(9876543210.0), Value(kApril10)}},
     {},
     {9876543210},
     ""},
    {"DateOfTwoRefusesTheSheet",
     {{Value("ACT"), Value(9876543210.0), Value(kApril1)}, {Value("ACT"), Value(9876543211.0), Value(2.0)}},
     {},
     {},
     kChangeDateFormat},
    {"EmptyDateRefusesTheSheet",
     {{Value("ACT"), Value(9876543210.0), Value(kApril1)}, {Value("ACT"), Value(9876543211.0), Value("")}},
     {},
     {},
     kChangeDateFormat},
    {"NumberNotWholeRefusesNamingItsRow",
     {{Value("ACT"), Value(9876543210.0), Value(kApril1)}, {Value("ACT"), Value(98765.5), Value(kApril1)}},
     {},
     {},
     "Row 2"},
    {"NumberOfSixteenDigitsRefused",
     {{Value("ACT"), Value(1234567890123456.0), Value(kApril1)}},
     {},
     {},
     "Row 1"},
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the one from Activations.
class ActivationImports : public Activations, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ActivationImports, SheetAddsTheNewNumbersOrNothing) {
  const ImportCase& c = GetParam();
  // Nine zeros and one digit make the ten-character key, so a case can hold at most nine numbers.
  for (std::size_t i = 0; i < c.held.size(); ++i)
    addRow(session, "tasch", {{"unq", "000000000" + std::to_string(i + 1)}, {"mdnno", static_cast<double>(c.held[i])},
                              {"doa", Value::date("20240301")}, {"retailer", "KEPT RETAILER"}});
  const auto staged = readActivationSheet(sheet("act", c.cells));
  // Refusal happens while reading, before any session is involved, so these cases never call the
  // import and must have no staged rows.
  if (*c.refusal) {
    EXPECT_NE(staged.refusal.find(c.refusal), std::string::npos) << staged.refusal;
    EXPECT_TRUE(staged.rows.empty());
  } else {
    ASSERT_FALSE(staged.refused()) << staged.refusal;
    EXPECT_TRUE(importActivations(session, staged.rows).written);
  }
  EXPECT_EQ(numbers(), c.expected);
  // A number already held must keep its old row as it was, not have it replaced by the sheet's.
  for (const TaschRow& r : rows())
    if (std::find(c.held.begin(), c.held.end(), r.mdnno) != c.held.end()) { EXPECT_EQ(r.retailer, "KEPT RETAILER"); }
}

INSTANTIATE_TEST_SUITE_P(Sheets, ActivationImports, ::testing::ValuesIn(kImports),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Activations, ImportDrawsKeysPastTheHighestAndTakesTheSaleParty) {
  // A deleted row's key is still taken.
  addRow(session, "tasch", {{"unq", "0000000041"}, {"mdnno", 1111.0}, {"doa", Value::date("20240301")}});
  // The table holds just the row added above, so the top row is number 1111 with key 41.
  engine::Table& t = tableOf(session, "tasch");
  t.goTop();
  t.deleteRecord();
  t.flush();
  ASSERT_TRUE(importSheet({{Value("A"), Value(9876543210.0), Value(kApril1)},
                           {Value("A"), Value(9876543210.0), Value(kApril1)},  // dropped: its key goes to no row
                           {Value("A"), Value(9876543211.0), Value(kApril10)},
                           {Value("A"), Value(9876543213.0), Value(kApril10)},   // a serial not sold
                           {Value("A"), Value(9876500000.0), Value(kApril10)}})  // no such serial
                  .written);
  // Keys are drawn for all five staged rows, 42 to 46. The second row repeats a number and is
  // dropped, so 43 is missing. Sold-to and scheme account both start as the party of the sale, and
  // stay empty when the serial has no sale or does not exist.
  const std::vector<TaschRow> want = {
      {"0000000042", 9876543210, "20240401", "        ", "", "", "P00001", "P00001", "", "", 0},
      {"0000000044", 9876543211, "20240410", "        ", "", "", "P00002", "P00002", "", "", 0},
      {"0000000045", 9876543213, "20240410", "        ", "", "", "", "", "", "", 0},
      {"0000000046", 9876500000, "20240410", "        ", "", "", "", "", "", "", 0}};
  EXPECT_EQ(rows(), want);
}

TEST_F(Activations, ImportWithoutTheImportRightWritesNothing) {
  // Staging takes no session and so checks no right; the refusal has to come from
  // importActivations.
  const auto staged = readActivationSheet(sheet("act", {{Value("A"), Value(9876543210.0), Value(kApril1)}}));
  // Level 2 (add only) does not take in an import.
  engine::Table& rights = tableOf(session, "udata");
  // Takes the top rights row to be the one from SetUp. A rights row placed ahead of it would be
  // changed instead, and the import would go through.
  rights.goTop();
  rights.replace("lv", Value(2));
  rights.flush();
  EXPECT_FALSE(importActivations(session, staged.rows).written);
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(lastMessage(), "You are not authorized");
}

// ---- retailer and POS sheets

TEST_F(Activations, RetailerAndPosSheetsChangeHeldRowsAndAddNone) {
  ASSERT_TRUE(importSheet({{Value("A"), Value(9876543210.0), Value(kApril1)},
                           {Value("A"), Value(9876543211.0), Value(kApril10)}})
                  .written);
  // Ten characters longer than the 60 that are expected to be stored, to show that a long name is
  // cut and not refused.
  const std::string longName(70, 'R');
  const auto retailers = readRetailerSheet(sheet("ret", {{Value("MDN"), Value("RETAILER"), Value("CITY")},
                                                         {Value(9876543210.0), Value(longName), Value("PUNE")},
                                                         {Value(9999999999.0), Value("NOBODY"), Value("X")}}));
  ASSERT_FALSE(retailers.refused()) << retailers.refusal;
  // Only the held number counts as updated: the heading falls out and 9999999999 adds no row.
  EXPECT_EQ(importRetailers(session, retailers.rows).updated, 1);

  Cells pos(1, Cells::value_type(23, Value("")));
  pos[0][7] = Value(kMarch25);  // H: a POS date before the activation
  pos[0][8] = Value(9876543210.0);
  pos[0][9] = Value("PREPAID");
  pos[0][22] = Value("DOC-1");
  // The copy differs in date and number only, so it is a valid row that is passed over just
  // because its number is not held.
  Cells other = pos;
  other[0][7] = Value(kApril10);
  other[0][8] = Value(5555555555.0);  // not held
  pos.push_back(other[0]);
  const auto staged = readPosSheet(sheet("pos", pos));
  ASSERT_FALSE(staged.refused()) << staged.refusal;
  EXPECT_EQ(importPos(session, staged.rows).updated, 1);

  const std::vector<TaschRow> got = rows();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].retailer, std::string(60, 'R'));
  EXPECT_EQ(got[0].city, "PUNE");
  EXPECT_EQ(got[0].pos, "20240325");
  // Ageing is the POS date less the activation date, 25 March less 1 April, and may be negative.
  EXPECT_EQ(got[0].ageing, -7);
  EXPECT_EQ(got[0].profile, "PREPAID");
  EXPECT_EQ(got[0].docu, "DOC-1");
  // The second activation was in neither sheet and must keep its empty fields.
  EXPECT_EQ(got[1].retailer, "");
  EXPECT_EQ(got[1].pos, "        ");
  EXPECT_EQ(got[1].ageing, 0);
}

TEST_F(Activations, PosSheetWithABadDateIsRefusedWhole) {
  ASSERT_TRUE(importSheet({{Value("A"), Value(9876543210.0), Value(kApril1)}}).written);
  // Both rows name the same held number and only the second lacks its date, so the first would be
  // a valid change on its own.
  Cells pos(2, Cells::value_type(23, Value("")));
  pos[0][7] = Value(kApril10);
  pos[0][8] = Value(9876543210.0);
  pos[1][7] = Value("");  // empty POS date
  pos[1][8] = Value(9876543210.0);
  const auto staged = readPosSheet(sheet("pos", pos));
  EXPECT_EQ(staged.refusal, kChangeDateFormat);
  EXPECT_EQ(rows()[0].pos, "        ");
}

// ---- refill from sales, edit and delete

TEST_F(Activations, UpdateFromSalesMovesSchemeOnlyWhereItFollowedSoldTo) {
  addRow(session, "tasch", {{"unq", "0000000001"}, {"mdnno", 9876543210.0}, {"doa", Value::date("20240401")},
                            {"sold", "P00002"}, {"schto", "P00002"}});
  addRow(session, "tasch", {{"unq", "0000000002"}, {"mdnno", 9876543211.0}, {"doa", Value::date("20240402")},
                            {"sold", "P00001"}, {"schto", "P00001"}});  // stays: the sale is P00002, but schto differs below
  // No serial has this number, so the refill finds no sale for it.
  addRow(session, "tasch", {{"unq", "0000000003"}, {"mdnno", 9876500000.0}, {"doa", Value::date("20240403")},
                            {"sold", "P00001"}, {"schto", "P00002"}});
  addRow(session, "tasch", {{"unq", "0000000004"}, {"mdnno", 9876543211.0}, {"doa", Value::date("20240601")},
                            {"sold", "P00001"}, {"schto", "P00001"}});  // outside the period
  // Row 1 goes from P00002 to P00001 and row 2 from P00001 to P00002; in both the scheme account
  // equalled sold-to and moves along. Row 3 loses its sold-to for want of a sale but keeps its own
  // scheme account. Row 4 was activated on 1 June and stays as it is, though its number has a
  // sale.
  ASSERT_TRUE(updateFromSales(session, Date(2024, 4, 1), Date(2024, 4, 30)).written);
  const std::vector<TaschRow> got = rows();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].sold + "/" + got[0].schto, "P00001/P00001");
  EXPECT_EQ(got[1].sold + "/" + got[1].schto, "P00002/P00002");
  EXPECT_EQ(got[2].sold + "/" + got[2].schto, "/P00002");
  EXPECT_EQ(got[3].sold + "/" + got[3].schto, "P00001/P00001");
}

TEST_F(Activations, SaveAndDeleteActOnTheRowOfTheKey) {
  ASSERT_TRUE(importSheet({{Value("A"), Value(9876543210.0), Value(kApril1)},
                           {Value("A"), Value(9876543211.0), Value(kApril1)}})
                  .written);
  // The table was empty before the import, so the two rows have keys 1 and 2. The values are
  // retailer, city, sold-to and scheme account, in that order.
  EXPECT_TRUE(saveActivation(session, "0000000002", {"NEW RETAILER", "SATARA", "P00001", "P00002"}));
  // An unknown key gives false and adds no row.
  EXPECT_FALSE(saveActivation(session, "0000000099", {"X", "Y", "", ""}));
  std::vector<TaschRow> got = rows();
  EXPECT_EQ(got[1].retailer + "/" + got[1].city + "/" + got[1].sold + "/" + got[1].schto,
            "NEW RETAILER/SATARA/P00001/P00002");
  EXPECT_EQ(got[0].retailer, "");
  EXPECT_TRUE(deleteActivation(session, "0000000001"));
  EXPECT_EQ(numbers(), std::vector<long long>{9876543211});
}

TEST_F(Activations, ListOfAPeriodSortsByTheAgeingText) {
  // Sorted as numbers the ageings would give 2, 3, 1, so the expected 3, 2, 1 holds only for the
  // text order. The fourth row lies outside the period and must not appear.
  for (auto [unq, mdn, doa, ageing] : {std::tuple{"0000000001", 1.0, "20240401", 12},
                                      std::tuple{"0000000002", 2.0, "20240402", -3},
                                      std::tuple{"0000000003", 3.0, "20240403", 0},
                                      std::tuple{"0000000004", 4.0, "20240501", 1}})
    addRow(session, "tasch", {{"unq", unq}, {"mdnno", mdn}, {"doa", Value::date(doa)}, {"ageing", ageing}});
  std::vector<long long> order;
  for (const ActivationRow& r : activationList(session, Date(2024, 4, 1), Date(2024, 4, 30), ActivationSort::Ageing))
    order.push_back(r.mdnno);
  // "   0" < "  -3" < "  12": the texts' order, as the list sorts them.
  EXPECT_EQ(order, (std::vector<long long>{3, 2, 1}));
}


// ---- several seats, and a kill

TEST_F(Activations, TwoSeatsImportingAtOnceGetDistinctKeys) {
  // The sheets are written before the seats start, because sheet() works through the fixture's own
  // session.
  std::vector<std::filesystem::path> sheets;
  for (int seat = 0; seat < 2; ++seat) {
    Cells cells;
    // Seat 0 has numbers from 9000000000 and seat 1 from 9000001000. The ranges do not overlap, so
    // no row is dropped as already held and each seat must add all 40.
    for (int i = 0; i < 40; ++i)
      cells.push_back({Value("A"), Value(9000000000.0 + seat * 1000 + i), Value(kApril1)});
    sheets.push_back(sheet("seat" + std::to_string(seat), cells));
  }
  // The fixture lets go of its tables so that only the two seats have the company open.
  session.workspace().closeAll();
  const std::vector<int> codes = orv::testing::runTogether(2, [&](int seat) {
    ScriptedUi own;
    Session other(own);
    orv::testing::TestCompany::openYear(other, company.dir, company.dataFolder);
    const auto staged = readActivationSheet(sheets[static_cast<std::size_t>(seat)]);
    // A seat reports through its return value, 0 for success, which the parent then compares.
    const bool ok = !staged.refused() && importActivations(other, staged.rows).added == 40;
    other.workspace().closeAll();
    return ok ? 0 : 1;
  });
  EXPECT_EQ(codes, (std::vector<int>{0, 0}));
  company.open(session);
  std::set<std::string> keys;
  // The set merges equal keys, so 80 rows with fewer than 80 keys would mean that both seats drew
  // the same one.
  for (const TaschRow& r : rows()) keys.insert(r.unq);
  EXPECT_EQ(rows().size(), 80u);
  EXPECT_EQ(keys.size(), 80u) << "a key drawn twice";
}

TEST_F(Activations, KillInsideAnImportLeavesNoRow) {
  Cells cells;
  for (int i = 0; i < 10; ++i) cells.push_back({Value("A"), Value(9000000000.0 + i), Value(kApril1)});
  const auto file = sheet("kill", cells);
  session.workspace().closeAll();
  // The import runs in a child because the crash step ends the whole process. If that step were
  // never reached, the child would end normally and the check for SIGKILL would fail.
  const int status = orv::testing::runChild([&] {
    ScriptedUi own;
    Session other(own);
    orv::testing::TestCompany::openYear(other, company.dir, company.dataFolder);
    const auto staged = readActivationSheet(file);
    engine::setCrashStep("unit:commit");  // every row written, not yet durable
    importActivations(other, staged.rows);
  });
  EXPECT_TRUE(orv::testing::killedBySigkill(status)) << status;
  company.open(session);  // the opening rolls the dead seat's unit back
  EXPECT_TRUE(rows().empty()) << rows().size() << " rows of a killed import";
}

// ---- the report

TEST_F(Activations, ReportListsEveryRowWithinTheAgeingAndStockGoods) {
  // Ageing 10 matches the dates, 1 to 11 April. Sold-to and scheme account differ, so the listing
  // shows which of them supplies the name.
  addRow(session, "tasch", {{"unq", "0000000001"}, {"mdnno", 9876543210.0}, {"doa", Value::date("20240401")},
                            {"pos", Value::date("20240411")}, {"ageing", 10}, {"profile", "PRE"},
                            {"sold", "P00001"}, {"schto", "P00002"}});
  addRow(session, "tasch", {{"unq", "0000000002"}, {"mdnno", 9876543212.0}, {"doa", Value::date("20240402")},
                            {"sold", "P00001"}, {"schto", "P00001"}});  // in stock, no POS
  addRow(session, "tasch", {{"unq", "0000000003"}, {"mdnno", 9876543211.0}, {"doa", Value::date("20240403")}});
  // Activated on 1 May, after the period, so the report lists three of the four rows.
  addRow(session, "tasch", {{"unq", "0000000004"}, {"mdnno", 9876543299.0}, {"doa", Value::date("20240501")}});
  report::xmlobj x(session, data::companyGlobals(session));
  ActivationReportOptions o;
  o.from = Date(2024, 4, 1);
  o.to = Date(2024, 4, 30);
  ASSERT_EQ(printActivationReport(session, x, o), 3);
  using accounts::testing::rowTexts;
  EXPECT_EQ(rowTexts(x, 5)[0], "ACTIVATION LIST");
  EXPECT_EQ(rowTexts(x, 6), (std::vector<std::string>{"MDN NO", "RETAILER", "CITY", "PROFILE", "DOA", "POS", "AGEING"}));
  // No scheme account first, then by the scheme account's name.
  EXPECT_EQ(rowTexts(x, 7), (std::vector<std::string>{"9876543211", "", "", "", "03/04/2024", "", ""}));
  // Name and city are those of the scheme account P00002, not of the sold-to account. The ageing
  // is printed with four decimals, and stays blank on the row above, which has no POS date.
  EXPECT_EQ(rowTexts(x, 8), (std::vector<std::string>{"9876543210", "ASHA TELECOM", "NASIK", "PRE", "01/04/2024",
                                                      "11/04/2024", "10.0000"}));
  // In stock, the words replace the account's name and the city is left empty, but the row still
  // sorts by its scheme account: RAVI MOBILES comes after ASHA TELECOM.
  EXPECT_EQ(rowTexts(x, 9)[1], "STOCK GOODS");
  EXPECT_EQ(rowTexts(x, 9)[2], "");
  accounts::testing::expectGolden(accounts::testing::workbookText(x), "activation_report.xml");

  // Each run gets its own workbook, so row numbers start afresh and earlier output cannot be
  // mistaken for this one's.
  report::xmlobj none(session, data::companyGlobals(session));
  // The highest ageing in the period is 10, so "at least 11" leaves nothing and the count is 0.
  o.ageing = 11;
  o.test = AgeingTest::AtLeast;
  EXPECT_EQ(printActivationReport(session, none, o), 0);
  // Two rows are sold to P00001, but only the first has ageing 10, so exactly one remains.
  o.test = AgeingTest::Equal;
  o.ageing = 10;
  o.bySold = true;
  o.sold = "P00001";
  report::xmlobj one(session, data::companyGlobals(session));
  ASSERT_EQ(printActivationReport(session, one, o), 1);
  // The account line takes row 6, which pushes the first listed row from 7 down to 8.
  EXPECT_EQ(rowTexts(one, 6)[0], "Sold To: RAVI MOBILES");
  EXPECT_EQ(rowTexts(one, 8)[0], "9876543210");
}

}  // namespace
}  // namespace orv::programs::registers

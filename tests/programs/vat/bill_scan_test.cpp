/*
 * Tests the bill scan by writing documents through the fixture, running scanBills over them for
 * one side and one selection, and comparing the bills and category totals it returns. Bills come
 * back in a sorted list, and their totals sit in one shared list that totalsOf slices per bill,
 * with a category index pointing into the scan's own categories. The first tests check the helpers
 * beneath the scan without a company: rate text, in-place amount reading, key trimming and
 * ordering. The rest share the masters set up in the fixture class, so its codes, rates and order
 * are part of their expectations.
 */
#include "programs/vat/bill_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "engine/text.h"
#include "programs/vat/vat_tables.h"

#include "vat_fixture.h"

namespace orv::programs::vat {
namespace {

using testing::Doc;
using testing::VatCompany;
using testing::period;
using engine::Value;

// Lists the bills in the order the scan returned them, so a comparison with this list checks
// sorting as well as selection. The numbers are stored padded with blanks on the left, hence the
// trim.
std::vector<std::string> numbers(const BillScan& scan) {
  std::vector<std::string> out;
  for (const Bill& b : scan.bills) out.push_back(std::string(engine::trim(b.bn)));
  return out;
}

// Adds the masters these tests rely on: five tax categories, two parties and one book. Later tests
// count the categories and address them by position, so adding or reordering one here changes
// their results.
class BillScanTest : public VatCompany {
 protected:
  // The base SetUp runs first because the helpers below write into the company it prepares.
  void SetUp() override {
    VatCompany::SetUp();
    category("T05", "5.00");
    category("T12", "12.50");
    category("F00", "0.00");
    category("F01", "1.00");
    category("P00", "0.00");
    party("P00001", "TIN DEALER", "27123456789");
    // This TIN is made of blanks rather than empty, the way an unfilled fixed-width field looks.
    party("P00002", "NO TIN DEALER", "   ");
    book("S01", "S1");
  }
};

TEST(RateText, WritesRatesAsAPersonDoes) {
  // A Rate counts hundredths of a percent and the second argument of percent is hundredths too,
  // not decimal digits: percent(0, 5) is 5 hundredths and reads 0.05, while percent(12, 50) is
  // 1250 and reads 12.5. Trailing zeros go, zeros after the point that carry place value stay, and
  // the sign goes in front.
  struct Case {
    Rate rate;
    const char* text;
  } cases[] = {{percent(5), "5"}, {percent(12, 50), "12.5"}, {percent(14, 25), "14.25"}, {0, "0"},
               {percent(0, 5), "0.05"}, {-percent(1, 50), "-1.5"}};
  for (const Case& c : cases) EXPECT_EQ(rateText(c.rate), c.text) << c.rate;
}

// The scan reads amounts in place; whatever the stored form, the figure is
// the library's reading of it.
TEST(VatFieldReading, AmountsInPlaceAreTheLibrarysReading) {
  // Pairs a stored text with its value in paise. Halves round away from zero, so 1.005 is 100.5
  // paise and gives 101, and -1.005 gives -101. Text that is not a number gives 0 as a whole:
  // 12a.50 does not yield its leading 12. The zero-byte case is built by count because a literal
  // would end at its first zero byte.
  struct Case {
    const char* name;
    std::string raw;
    std::int64_t paise;
  } cases[] = {
      {"plain", "      213.01", 21301},
      {"negative", "     -12.50", -1250},
      {"whole rupees", "           7", 700},
      {"one decimal", "        12.5", 1250},
      {"point without decimals", "         12.", 1200},
      {"decimals only", "          .5", 50},
      {"negative under a rupee", "       -0.07", -7},
      {"left-aligned, blanks after", "45.10       ", 4510},
      {"blank", "            ", 0},
      {"empty", "", 0},
      {"zero bytes", std::string(12, '\0'), 0},
      {"minus alone", "           -", 0},
      {"plus sign", "       +5.00", 500},
      {"three decimals round", "       1.005", 101},
      {"three decimals, negative", "      -1.005", -101},
      {"not a number", "     12a.50 ", 0},
      {"two points", "     1.2.3  ", 0},
      {"nineteen digits", "1234567890123456789", Amount::ofStored("1234567890123456789").paise()},
  };
  for (const Case& c : cases) {
    // The first check ties the in-place reader to the library, the second ties both to a fixed
    // figure, so a change made to both readers alike still shows. The nineteen-digit case takes
    // its figure from the library and therefore checks agreement alone.
    EXPECT_EQ(tables::amountOf(c.raw), Amount::ofStored(c.raw)) << c.name;
    EXPECT_EQ(tables::amountOf(c.raw).paise(), c.paise) << c.name;
  }
}

TEST(VatFieldReading, KeysAreTrimmedAndOrderedAsTheirBytes) {
  // Zero bytes at the end are stripped like blanks, while a blank between letters stays. The
  // length is passed for the zero-byte text because the string would otherwise stop after AB.
  struct Trim {
    std::string raw, bare;
  } trims[] = {{"  S01 ", "S01"}, {"S01", "S01"}, {"      ", ""}, {"", ""}, {std::string("AB\0\0", 4), "AB"},
               {" A B ", "A B"}};
  for (const Trim& t : trims) {
    EXPECT_EQ(tables::bare(t.raw), t.bare) << "[" << t.raw << "]";
    // Keys trimmed here must equal those trimmed by the engine, or a lookup that mixes the two
    // would miss.
    EXPECT_EQ(tables::bare(t.raw), engine::trim(t.raw)) << "[" << t.raw << "]";
  }
  // Texts of one width order as their numbers do.
  struct Order {
    // Bytes compare as unsigned values from the left. A blank sorts below digits, so a
    // right-aligned 9 comes before 12, and 1234567 with a blank after it comes before 12345678.
    // The pair starting with 0x7f and 0x80 fails if bytes are taken as signed, since 0x80 would
    // then be negative.
    std::string a, b;
  } orders[] = {{"20240405", "20240410"}, {"20231231", "20240101"}, {"       9", "      12"},
                {"       A", "       a"}, {"\x7f\x7f", "\x80\x00"}, {"1234567 ", "12345678"}};
  for (const Order& o : orders) {
    EXPECT_LT(tables::ordered(o.a), tables::ordered(o.b)) << o.a << " / " << o.b;
    EXPECT_EQ(tables::ordered(o.a), tables::ordered(o.a));
  }
  // Longer texts that share their first eight bytes give equal keys, so equal keys do not prove
  // equal texts.
  EXPECT_EQ(tables::ordered("ABCDEFGHIJ"), tables::ordered("ABCDEFGH"));  // eight bytes count
}

TEST_F(BillScanTest, CategoryRatesAreReadExactlyInHundredths) {
  const std::vector<TaxCategory> cats = taxCategories(session);
  // Stops the test before the indexing below if a category is missing. Positions follow the order
  // of SetUp, not of the codes: 0 is T05, 1 is T12 and 3 is F01.
  ASSERT_EQ(cats.size(), 5u);
  EXPECT_EQ(cats[0].rate, 500);
  EXPECT_EQ(cats[1].rate, 1250);
  EXPECT_EQ(cats[1].kind(), 'T');
  EXPECT_EQ(cats[3].kind(), 'F');
}

// Which bills a selection keeps, case by case on one set of documents.
TEST_F(BillScanTest, SelectionTakesPeriodBooksStateAndConditions) {
  // The positional values are record key, book, date, bill number, party, taxable value, VAT and
  // net amount, then the summary rows, the out-of-state flag and the note type. Most bills differ
  // from the first in one respect, so a wrong result points to the condition that failed.
  sale({"000001", "S01", "20240405", "1", "P00001", "100.00", "5.00", "105.00"});
  sale({"000002", "S40", "20240405", "2", "P00001", "100.00", "5.00", "105.00"});           // book S40
  sale({"000003", "SL1", "20240406", "3", "P00002", "100.00", "0.00", "100.00"});           // no VAT, no TIN
  sale({"000004", "S21", "20240407", "4", "P00001", "100.00", "5.00", "105.00", {}, true});  // out of state
  sale({"000005", "SCR", "20240407", "5", "P00001", "50.00", "2.50", "52.50", {}, false, 1});
  sale({"000006", "SCR", "20240407", "6", "P00001", "50.00", "0.00", "0.00", {}, false, 1});  // net zero
  sale({"000007", "SCR", "20240408", "7", "P00001", "10.00", "0.00", "10.00", {}, false, 2});  // a discount note
  sale({"000008", "S01", "20240501", "8", "P00001", "100.00", "5.00", "105.00"});             // after the period
  sale({"000009", "STI", "20240405", "9", "P00001", "100.00", "5.00", "105.00"});             // another sales code
  struct Case {
    const char* name;
    Selection sel;
    std::vector<std::string> expected;
  };
  auto within = [](Selection s) {
    s.state = StateChoice::WithinState;
    return s;
  };
  // Book codes are matched by their beginning: S0 takes S01, S2 takes S21 and SL takes SL1, while
  // S40, SCR and STI match none of the five.
  const Selection sales = period("20240401", "20240430", {"SL", "S0", "S1", "S2", "S3"});
  Selection vat = within(sales);
  vat.headerVat = true;
  // Conditions add up, so each copy narrows the selection before it. Within the state leaves bills
  // 1 and 3, and the header VAT condition then drops 3, whose VAT is zero.
  Selection tin = vat;
  tin.partyTin = true;
  Selection returns = period("20240401", "20240430", {"SCR"});
  // Keeps notes 5 and 6 and drops 7, which has type 2. The net amount condition below then drops
  // 6, whose net is zero although its value is 50.00.
  returns.crdtype = 1;
  Selection returnsNet = returns;
  returnsNet.netAmount = true;
  Selection outside = sales;
  outside.state = StateChoice::OutOfState;
  Selection oneDay = period("20240407", "20240407", {"S2", "SCR"});
  Selection backwards = period("20240430", "20240401", {"S0", "S1", "S2", "S3", "SL"});
  // A From or To that is not a whole date is compared as text.
  Selection openFrom = period("", "20240405", {"S0", "S1", "S2", "S3", "SL"});
  // As text, 20240407 is below 2024041 because its seventh character is 0 against 1, so the bills
  // of 5 to 7 April stay, and 20240501 is above it at the sixth. An empty From is below any date,
  // which leaves the To alone to limit the period.
  Selection shortTo = period("20240401", "2024041", {"S0", "S1", "S2", "S3", "SL"});
  const Case cases[] = {
      {"every state", sales, {"1", "3", "4"}},
      {"within the state", within(sales), {"1", "3"}},
      {"header VAT", vat, {"1"}},
      {"party TIN", tin, {"1"}},
      {"out of state only", outside, {"4"}},
      {"return notes", returns, {"5", "6"}},
      {"return notes with a net amount", returnsNet, {"5"}},
      {"one day", oneDay, {"4", "5", "6"}},
      {"From after To", backwards, {}},
      {"From left empty", openFrom, {"1"}},
      {"To of seven characters", shortTo, {"1", "3", "4"}},
  };
  for (const Case& c : cases) EXPECT_EQ(numbers(scanBills(session, Side::Sales, c.sel)), c.expected) << c.name;
}

TEST_F(BillScanTest, BillsComeByDateThenNumberOrByDateInRecordOrder) {
  // Two dates with two bills each, written so that record order, date order and number order all
  // differ. This lets both sort orders be told apart.
  for (const auto& [unq, date, bn] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"000001", "20240410", "12"}, {"000002", "20240405", "3"}, {"000003", "20240410", "9"},
           {"000004", "20240405", "1"}})
    purchase({unq, "P01", date, bn, "P00001", "100.00", "5.00", "105.00"});
  Selection sel = period("20240401", "20240430", {"P0"});
  // Right-aligned numbers sort as numbers: 9 before 12.
  EXPECT_EQ(numbers(scanBills(session, Side::Purchases, sel)), (std::vector<std::string>{"1", "3", "9", "12"}));
  // Bills of one date now keep their record order: 3 was written before 1, and 12 before 9. The
  // sort by date must therefore not disturb ties.
  sel.order = BillOrder::Date;
  EXPECT_EQ(numbers(scanBills(session, Side::Purchases, sel)), (std::vector<std::string>{"3", "1", "12", "9"}));
}

// Each header amount comes from its own field, and the codes as the
// reports show them (the number as stored, the others trimmed).
TEST_F(BillScanTest, EveryHeaderAmountAndCodeComesFromItsOwnField) {
  // Links each enumerator to the header field it must be read from. The test writes by field name
  // and reads by enumerator, so two swapped fields fail.
  const std::pair<HeaderAmount, const char*> fields[] = {
      {HeaderAmount::amt, "amt"},         {HeaderAmount::disc, "disc"},       {HeaderAmount::discount, "discount"},
      {HeaderAmount::less, "less"},       {HeaderAmount::schamt, "schamt"},   {HeaderAmount::cstamt, "cstamt"},
      {HeaderAmount::octamt, "octamt"},   {HeaderAmount::incdamt, "incdamt"}, {HeaderAmount::addamt, "addamt"},
      {HeaderAmount::labour, "labour"},   {HeaderAmount::roamt, "roamt"},     {HeaderAmount::frtamt, "frtamt"},
      {HeaderAmount::lstamt, "lstamt"},   {HeaderAmount::netamt, "netamt"},   {HeaderAmount::tdiscamt, "tdiscamt"},
      {HeaderAmount::exduty, "exduty"},   {HeaderAmount::billamt, "billamt"},
  };
  // A header amount added to the enumeration stops the build until it is listed here.
  static_assert(std::size(fields) == kHeaderAmounts);
  // Field k holds k + 1 rupees and k paise, negative for odd k.
  auto figure = [](std::size_t k) {
    // Gives every field a different figure: field 0 holds 1.00, field 1 holds -2.01 and field 16
    // holds 17.16. Equal figures would hide a value read from the wrong field.
    const Amount a = Amount::fromPaise(static_cast<std::int64_t>(k + 1) * 100 + static_cast<std::int64_t>(k));
    return k % 2 == 1 ? -a : a;
  };
  // The amounts given by position are zero. The net amount is written again by name in the loop
  // below, and that figure is the one expected back.
  Doc d{"000007", "S01", "20240405", "123", "P00001", "0", "0", "0"};
  for (std::size_t k = 0; k < kHeaderAmounts; ++k) d.more.emplace_back(fields[k].second, figure(k).text());
  d.more.emplace_back("f_mbrnch", "BR0001");
  sale(d);
  // The same document goes through both sides with just the book changed, so sales and purchase
  // headers must map their fields alike.
  for (bool purchases : {false, true}) {
    if (purchases) {
      d.book = "P01";
      purchase(d);
    }
    const BillScan scan = scanBills(session, purchases ? Side::Purchases : Side::Sales,
                                    period("20240401", "20240430", {purchases ? "P0" : "S0"}));
    ASSERT_EQ(scan.bills.size(), 1u);
    const Bill& b = scan.bills[0];
    for (std::size_t k = 0; k < kHeaderAmounts; ++k) EXPECT_EQ(b.header(fields[k].first), figure(k)) << fields[k].second;
    EXPECT_EQ(b.unq, "000007");
    EXPECT_EQ(b.date, "20240405");
    EXPECT_EQ(b.book, purchases ? "P01" : "S01");
    EXPECT_EQ(b.party, "P00001");
    EXPECT_EQ(b.branch, "BR0001");
    // The number keeps its stored width of ten, three digits after seven blanks.
    EXPECT_EQ(b.bn, "       123");
    EXPECT_EQ(b.crdtype, 0);
    EXPECT_FALSE(b.outofst);
  }
}

// A bill's rows need not lie together: they are laid out bill by bill in
// record order, a bill's categories in the order first met.
TEST_F(BillScanTest, RowsOfBillsLyingApartAreGatheredInRecordOrder) {
  sale({"000001", "S01", "20240406", "2", "P00001", "0", "0", "0"});
  sale({"000002", "S01", "20240405", "1", "P00001", "0", "0", "0"});
  sale({"000003", "S01", "20240405", "3", "P00001", "0", "0", "0"});  // no rows
  engine::Table& rows = table("twslh2");
  // Rows of the two bills alternate, and the last row names a record key with no bill. Their VAT
  // is 1 throughout, so a VAT total also tells how many rows went into it.
  const std::tuple<const char*, const char*, const char*> written[] = {
      {"000002", "XXX", "1.00"}, {"000001", "T12", "10.00"}, {"000002", "T05", "2.00"},  {"000001", "T05", "20.00"},
      {"000002", "T12", "4.00"}, {"000001", "T12", "30.00"}, {"000002", "T05", "8.00"},  {"000009", "T05", "99.00"},
  };
  for (const auto& [unq, cat, value] : written)
    rows.appendRecord({{"unq", Value(unq)}, {"f_mstcat", Value(cat)}, {"tsale", Value(value)}, {"lstamt", Value("1")}});
  const BillScan scan = scanBills(session, Side::Sales, period("20240401", "20240430", {"S0"}));
  ASSERT_EQ(numbers(scan), (std::vector<std::string>{"1", "3", "2"}));
  // Turns a bill's slice of the totals into code, value and VAT in the order stored, so the
  // comparison also covers the order of categories.
  auto sums = [&](const Bill& b) {
    std::vector<std::tuple<std::string, Amount, Amount>> out;
    for (const CategoryTotal& t : scan.totalsOf(b)) out.emplace_back(scan.categories[t.category].code, t.value, t.vat);
    return out;
  };
  using Sums = std::vector<std::tuple<std::string, Amount, Amount>>;
  // Bill 000002 comes first by its date. Its T05 rows give 2 + 8 = 10 and its T12 row 4; the XXX
  // row adds no total.
  EXPECT_EQ(sums(scan.bills[0]), (Sums{{"T05", Amount::rupees(10), Amount::rupees(2)},
                                       {"T12", Amount::rupees(4), Amount::rupees(1)}}));
  // The flag depends on the bill's first row in record order, here XXX, even though later rows
  // have known categories. A bill without rows leaves it false.
  EXPECT_TRUE(scan.bills[0].firstRowOutsideMaster);
  EXPECT_TRUE(sums(scan.bills[1]).empty());
  EXPECT_FALSE(scan.bills[1].firstRowOutsideMaster);
  EXPECT_EQ(sums(scan.bills[2]), (Sums{{"T12", Amount::rupees(40), Amount::rupees(2)},
                                       {"T05", Amount::rupees(20), Amount::rupees(1)}}));
  EXPECT_FALSE(scan.bills[2].firstRowOutsideMaster);
  // Two totals for each of the two bills with rows. The row of 000009 leaves nothing behind.
  EXPECT_EQ(scan.totals.size(), 4u);
}

// Over 100,000 summary rows the scan reads them in parts on threads of
// their own; a bill's categories still come in the order first met and its
// sums are whole.
TEST_F(BillScanTest, SummaryRowsReadInPartsAreSummedWhole) {
  sale({"000001", "S01", "20240405", "1", "P00001", "0", "0", "0"});
  sale({"000002", "S01", "20240405", "2", "P00001", "0", "0", "0"});
  engine::Table& rows = table("twslh2");
  // Must stay above 100,000, or the rows are no longer read in parts and this test loses its
  // purpose.
  constexpr int kRows = 120000;
  // Bill 000002 takes every fourth row; its first rows are outside the
  // master until row 70,000 (in the second part), then at 5 %. Bill 000001
  // starts at 12.5 % and takes 5 % from row 30,000.
  for (int i = 0; i < kRows; ++i) {
    // Each row adds one rupee and one paisa, so a total equals its row count and a row lost or
    // read twice where parts meet changes it.
    const bool second = i % 4 == 0;
    const char* cat = second ? (i < 70000 ? "XXX" : "T05") : (i < 30000 ? "T12" : "T05");
    rows.appendRecord({{"unq", Value(second ? "000002" : "000001")}, {"f_mstcat", Value(cat)},
                       {"tsale", Value("1.00")}, {"lstamt", Value("0.01")}});
  }
  const BillScan scan = scanBills(session, Side::Sales, period("20240401", "20240430", {"S0"}));
  ASSERT_EQ(scan.bills.size(), 2u);
  auto sums = [&](const Bill& b) {
    std::vector<std::tuple<std::string, Amount, Amount>> out;
    for (const CategoryTotal& t : scan.totalsOf(b)) out.emplace_back(scan.categories[t.category].code, t.value, t.vat);
    return out;
  };
  using Sums = std::vector<std::tuple<std::string, Amount, Amount>>;
  // 000001: the rows below 30,000 not divisible by 4 at 12.5 % (22,500),
  // its other 67,500 at 5 %.
  EXPECT_EQ(sums(scan.bills[0]), (Sums{{"T12", Amount::rupees(22500), Amount::fromPaise(22500)},
                                       {"T05", Amount::rupees(67500), Amount::fromPaise(67500)}}));
  EXPECT_FALSE(scan.bills[0].firstRowOutsideMaster);
  // Rows 70,000 to 119,999 hold 12,500 multiples of four. The flag below still comes from row 0,
  // not from the first row of a later part.
  EXPECT_EQ(sums(scan.bills[1]), (Sums{{"T05", Amount::rupees(12500), Amount::fromPaise(12500)}}));
  EXPECT_TRUE(scan.bills[1].firstRowOutsideMaster);
}

TEST_F(BillScanTest, SummaryRowsAreSummedPerCategoryAndFiguresTakenByKindAndRate) {
  sale({"000001", "S01", "20240405", "1", "P00001", "1000.00", "60.00", "1060.00",
        {{"T05", "400.00", "20.00"},
         {"T05", "200.00", "10.00"},
         {"T12", "240.00", "30.00"},
         {"F01", "100.00", "0.00"},
         {"F00", "50.00", "0.00"},
         {"XXX", "999.00", "99.00"},  // a category the master lacks adds nothing
         {"P00", "10.00", "0.00"}}});
  sale({"000002", "S01", "20240405", "2", "P00002", "1.00", "0.00", "1.00", {{"T05", "1.00", "0.00"}}});
  const BillScan scan = scanBills(session, Side::Sales, period("20240401", "20240430", {"S0"}));
  ASSERT_EQ(scan.bills.size(), 2u);
  const Bill& b = scan.bills[0];
  // Seven rows make five totals: the two T05 rows merge and XXX is left out.
  EXPECT_EQ(scan.totalsOf(b).size(), 5u);
  EXPECT_EQ(b.partyName(), "TIN DEALER");
  EXPECT_EQ(b.partyTin(), "27123456789");
  EXPECT_EQ(b.series(), "S1");
  EXPECT_EQ(b.header(HeaderAmount::netamt), Amount::rupees(1060));
  // The take function picks categories by kind, rate or both, and value and vat add up the totals
  // of those picked. Free is F01 and F00, 100 + 50 = 150. Taxable at 0 % gives nothing, because
  // the zero-rate categories here are of kind F or P. All categories together give 600 + 240 + 100
  // + 50 + 10 = 1000.
  struct Case {
    const char* name;
    std::function<bool(const TaxCategory&)> take;
    Amount value, vat;
  } cases[] = {
      {"5 %", atRates({percent(5)}), Amount::rupees(600), Amount::rupees(30)},
      {"12.5 %", atRates({percent(12, 50)}), Amount::rupees(240), Amount::rupees(30)},
      // The free category at 1 % counts as free and at 1 % alike.
      {"1 %", atRates({percent(1)}), Amount::rupees(100), Amount()},
      {"free", ofKind('F'), Amount::rupees(150), Amount()},
      {"taxable at 0 %", ofKind('T', 0), Amount(), Amount()},
      {"tax paid", ofKind('P'), Amount::rupees(10), Amount()},
      {"every category", anyCategory, Amount::rupees(1000), Amount::rupees(60)},
      {"5 and 12.5 %", atRates({percent(5), percent(12, 50)}), Amount::rupees(840), Amount::rupees(60)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scan.value(b, c.take), c.value) << c.name;
    EXPECT_EQ(scan.vat(b, c.take), c.vat) << c.name;
  }
  // A party missing from the master leaves its names blank.
  EXPECT_EQ(scan.bills[1].partyName(), "NO TIN DEALER");
  EXPECT_TRUE(scan.hasRate(percent(12, 50)));
  EXPECT_FALSE(scan.hasRate(percent(15)));
}

// A filter a screen left on the live tables hides nothing from the scan,
// and rows marked deleted stay out even while a screen shows them.
TEST_F(BillScanTest, TheScanReadsTheWholeTablesWhateverTheScreensLeft) {
  sale({"000001", "S01", "20240405", "1", "P00001", "10.00", "0.50", "10.50", {{"T05", "10.00", "0.50"}}});
  sale({"000002", "S01", "20240405", "2", "P00001", "10.00", "0.50", "10.50", {{"T05", "10.00", "0.50"}}});
  // The deletion walks the table through its cursor, so it comes before the filter that lets no
  // record through.
  engine::Table& h = table("twslh");
  for (h.goTop(); !h.eof(); h.skip())
    if (engine::trim(h.text("bn")) == "2") h.deleteRecord();
  h.setShowDeleted(true);
  h.setFilter([](const engine::Record&) { return false; });
  // The summary table gets the same filter, since a scan that obeyed it would find the bill but no
  // totals.
  table("twslh2").setFilter([](const engine::Record&) { return false; });
  const BillScan scan = scanBills(session, Side::Sales, period("20240401", "20240430", {"S0"}));
  EXPECT_EQ(numbers(scan), std::vector<std::string>{"1"});
  ASSERT_EQ(scan.bills.size(), 1u);
  EXPECT_EQ(scan.totalsOf(scan.bills[0]).size(), 1u);
}

// Bills of the cash sales account carry the buyer typed in the header;
// other bills' header particulars are not kept.
TEST_F(BillScanTest, CashPartyBillsKeepTheHeadersParticulars) {
  // Written as a record so that its atype can be given; SetUp's party calls pass just code, name
  // and TIN.
  table("mas").appendRecord({{"code", Value("CASH01")}, {"name", Value("CASH SALES A/C")}, {"atype", Value(11)}});
  Doc cash{"000001", "S01", "20240405", "1", "CASH01", "10.00", "0.50", "10.50"};
  cash.more = {{"name", "RAMESH PATIL"}, {"city", "SATARA"}, {"tin", "27999"}};
  sale(cash);
  Doc credit{"000002", "S01", "20240405", "2", "P00001", "10.00", "0.50", "10.50"};
  credit.more = {{"name", "TYPED NAME"}};
  sale(credit);
  const BillScan scan = scanBills(session, Side::Sales, period("20240401", "20240430", {"S0"}));
  ASSERT_EQ(scan.bills.size(), 2u);
  EXPECT_EQ(scan.bills[0].name, "RAMESH PATIL");
  EXPECT_EQ(scan.bills[0].city, "SATARA");
  EXPECT_EQ(scan.bills[0].tin, "27999");
  // The master's name and the typed name are kept side by side: partyName still gives the account,
  // while name holds the buyer.
  EXPECT_EQ(scan.bills[0].partyName(), "CASH SALES A/C");
  // The second header has a typed name too, but its party is not the cash account, so it is
  // dropped.
  EXPECT_EQ(scan.bills[1].name, "");
  EXPECT_GT(scan.bills[1].recno, scan.bills[0].recno);
}

TEST_F(BillScanTest, MissingPartyAndBookLeaveBlanks) {
  sale({"000001", "S09", "20240405", "1", "GONE01", "10.00", "0.50", "10.50"});
  sale({"000002", "S09", "20240405", "2", "", "10.00", "0.50", "10.50"});  // no party at all
  // The first pass looks for codes absent from filled masters, the second searches empty ones.
  // Clearing lasts, so the filled pass has to come first.
  for (bool emptyMasters : {false, true}) {
    // The comma joins both calls into one statement, so the condition covers the two of them.
    if (emptyMasters) clear("mas"), clear("bk");
    const BillScan scan = scanBills(session, Side::Sales, period("20240401", "20240430", {"S0"}));
    // A failed lookup blanks the names but does not drop the bill.
    ASSERT_EQ(scan.bills.size(), 2u);
    for (const Bill& b : scan.bills) {
      EXPECT_EQ(b.partyName(), "") << b.unq;
      EXPECT_EQ(b.partyTin(), "") << b.unq;
      EXPECT_EQ(b.series(), "") << b.unq;
    }
  }
}

}  // namespace
}  // namespace orv::programs::vat

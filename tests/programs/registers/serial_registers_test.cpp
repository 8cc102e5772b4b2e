/*
 * Checks how a quantity is turned into text and how printSerialRegister lays out sales and
 * purchases with their serial rows. SerialRegisters fills the tables of a small company in SetUp,
 * and month() or a test's own purchase adds the bills, which must be in place before the register
 * is printed. The print call writes the sheet into the shared x and returns a SerialRun with
 * document, row and amount counts. Tests compare those counts and, where they look at the sheet,
 * find its rows relative to the S.NO heading. The parameterised cases run one body over many
 * settings.
 */
#include "programs/registers/serial_registers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "../vat/vat_fixture.h"
#include "programs/vat/tax_type_registers.h"

namespace orv::programs::registers {
namespace {

using accounts::testing::expectGolden;
using accounts::testing::rowTexts;
using accounts::testing::workbookRowOf;
using accounts::testing::workbookRowsFrom;
using accounts::testing::workbookText;
using engine::Value;
using vat::testing::Doc;
using Texts = std::vector<std::string>;

// ---- quantities

struct QtyCase {
  const char* name;
  const char* qty;
  int qtyDecimal;
  const char* shown;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of QtyCase. Without it a failure would show the raw bytes of the struct instead of the case
// name.
void PrintTo(const QtyCase& c, std::ostream* os) { *os << c.name; }

class SerialQuantity : public ::testing::TestWithParam<QtyCase> {};

TEST_P(SerialQuantity, WholeQuantitiesStayWholeAndFractionsKeepTheirDecimals) {
  const QtyCase& c = GetParam();
  EXPECT_EQ(quantityText(Decimal::ofStored(c.qty), c.qtyDecimal), c.shown);
}

// Wholeness is judged by value, not by the stored text: "2.00000" with setting 3 gives "2", while
// "2.5" with setting 3 gives "2.500". Settings 0 and 9 both fall back to five places, so "2.5"
// with 0 gives "2.50000". The case names become part of the test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Registers, SerialQuantity,
    ::testing::Values(QtyCase{"whole", "2", 2, "2"}, QtyCase{"whole_stored_with_decimals", "2.00000", 3, "2"},
                      QtyCase{"zero", "0", 2, "0"}, QtyCase{"negative_whole", "-3", 2, "-3"},
                      QtyCase{"half_kilo_is_not_rounded_up", "2.5", 3, "2.500"},
                      QtyCase{"two_places", "0.25", 2, "0.25"},
                      QtyCase{"more_decimals_than_the_setting_rounds", "1.2345", 2, "1.23"},
                      QtyCase{"setting_zero_shows_five_places", "2.5", 0, "2.50000"},
                      QtyCase{"setting_out_of_range_shows_five_places", "0.125", 9, "0.12500"},
                      QtyCase{"negative_fraction", "-1.5", 1, "-1.5"}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- the serial-wise registers on a small company

class SerialRegisters : public vat::testing::VatCompany {
 protected:
  // The base SetUp runs first because the tables and books used here come from VatCompany. The
  // codes link the rows: a product names its make through f_mcmpny, and lines and serial rows name
  // a batch through f_mbatch. Names are stored in mixed case so that the register's own casing
  // shows in the expected rows.
  void SetUp() override {
    VatCompany::SetUp();
    for (const char* alias : {"twsll", "tpurl", "twsld", "tpurld", "prd", "cmp", "BATCH"}) clear(alias);
    book("S01", "AB");
    book("S45", "ZZ");
    book("P01", "PA");
    table("mas").appendRecord({{"code", Value("K00001")}, {"name", Value("KRISHNA DISTRIBUTORS")},
                               {"add1", Value("12 MG ROAD")}, {"city", Value("NASIK")}, {"phone1", Value("0253111")},
                               {"phone2", Value("98900")}, {"con_prsn", Value("RAMESH")}, {"refphno", Value("97000")},
                               {"refadd1", Value("SHOP 4")}});
    table("cmp").appendRecord({{"code", Value("M01")}, {"name", Value("hero motors")}});
    table("cmp").appendRecord({{"code", Value("M02")}, {"name", Value("SAMSUNG india")}});
    table("prd").appendRecord({{"code", Value("PR0001")}, {"name", Value("SPLENDOR plus")}, {"f_mcmpny", Value("M01")}});
    table("prd").appendRecord({{"code", Value("PR0002")}, {"name", Value("usb cable")}, {"f_mcmpny", Value("M02")}});
    table("BATCH").appendRecord({{"code", Value("000000101")}, {"batch", Value("CH001")}, {"pdino", Value(101)}});
    // No pdino is stored for this batch, so its row is expected to show "0" in that cell, where
    // CH001 shows "101".
    table("BATCH").appendRecord({{"code", Value("000000102")}, {"batch", Value("CH002")}});
    table("BATCH").appendRecord({{"code", Value("000000050")}, {"batch", Value("LOT50")}});
  }

  // Filled by position, and all fields are strings, so two swapped values still compile and only
  // show up as a wrong row. Keep the order in step with every braced list passed to line().
  struct Ln {
    std::string unq, eunq, product, make, qty, rate, netrate, lstamt, taxRate, sch, tdisc, batch;
  };
  // The sales flag picks both the table and the column of the tax rate: strate for sales, plst for
  // purchases. unq ties the line to its bill, and eunq is the key its serial rows refer to.
  void line(bool sales, const Ln& l) {
    table(sales ? "twsll" : "tpurl")
        .appendRecord({{"unq", Value(l.unq)},        {"eunq", Value(l.eunq)},       {"f_mprd", Value(l.product)},
                       {"f_mcmpny", Value(l.make)},  {"qty", Value(l.qty)},         {"rate", Value(l.rate)},
                       {"netrate", Value(l.netrate)}, {"lstamt", Value(l.lstamt)},
                       {sales ? "strate" : "plst", Value(l.taxRate)},              {"schamt", Value(l.sch)},
                       {"tdiscamt", Value(l.tdisc)}, {"f_mbatch", Value(l.batch)}, {"amt", Value("0")}});
  }
  // The row is tied to a line through eunq alone, so eunq must equal the one given to line() on
  // the same side, sales or purchase.
  void unit(bool sales, const std::string& eunq, const std::string& batch, const std::string& qty = "1") {
    table(sales ? "twsld" : "tpurld")
        .appendRecord({{"eunq", Value(eunq)}, {"f_mbatch", Value(batch)}, {"qty", Value(qty)}});
  }
  // The month: a cash bill of a vehicle line with two chassis rows; a
  // credit bill of a fractional line without serial rows; a bill without
  // lines; a bill of book 45; a line of no quantity with a serial row.
  void month() {
    // Being a cash bill (cscr "2"), it is expected to show the typed name, address and phone in
    // place of those of account K00001. Its psno appears as the third cell of the style Three
    // rows.
    sale(Doc("000001", "S01", "20240405", "12", "K00001", "1000.00", "100.00", "1180.00", {}, false, 0,
             {{"cscr", "2"}, {"name", "WALK IN BUYER"}, {"add", "STATION RD"}, {"city", "PUNE"}, {"phone", "98220"},
              {"psno", "CH7"}}));
    line(true, {"000001", "000000001", "PR0001", "M01", "2", "500", "590", "100.00", "12.50", "20.00", "10.00", ""});
    unit(true, "000000001", "000000101");
    unit(true, "000000001", "000000102");
    sale(Doc("000002", "S01", "20240405", "13", "K00001", "50.00", "0", "50.00", {}, false, 0, {{"cscr", "1"}}));
    // With no serial rows to expand, the batch comes from the line itself, here LOT50.
    line(true, {"000002", "000000002", "PR0002", "M02", "2.5", "20", "20", "0", "0", "0", "0", "000000050"});
    // No line means no row in the register, yet the bill still counts as a document and adds
    // 300.00 to the net.
    sale(Doc("000003", "S01", "20240406", "14", "K00001", "300.00", "0", "300.00"));
    // Left out unless book wise is chosen, so its 999.00 must not reach the net: 1180 + 50 + 300 +
    // 70 = 1600.00.
    sale(Doc("000004", "S45", "20240406", "1", "K00001", "999.00", "0", "999.00"));
    sale(Doc("000005", "S01", "20240407", "15", "K00001", "70.00", "0", "70.00"));
    // The amounts 7.00, 3.00 and 1.00 sit on a quantity of zero, so a share per unit cannot be
    // worked out by division. The rows differ by business type: a serial row leaves these cells
    // empty, a line row shows them whole.
    line(true, {"000005", "000000003", "PR0002", "M02", "0", "0", "0", "7.00", "0", "3.00", "1.00", ""});
    unit(true, "000000003", "000000050");
  }

  // The period covers every bill of month(). sales and bookWise keep their defaults, which the
  // style cases expect to give a sales register of all books; a test that needs otherwise changes
  // the returned copy.
  SerialOptions options(SerialStyle style, int busstype) {
    SerialOptions o;
    o.style = style;
    o.from = "20240401";
    o.to = "20240430";
    o.busstype = busstype;
    o.qtyDecimal = 2;
    return o;
  }
  Texts row(long n) { return rowTexts(x, n); }
  long rowOf(const std::string& first) { return workbookRowOf(x, first); }
  std::vector<Texts> rowsFrom(long first) { return workbookRowsFrom(x, first); }

  report::xmlobj x{session, report::CompanyHeading{"SERIAL TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
};

// The batch is padded to 30 characters (5 + 25) before the closing dot. This must be defined above
// kFractionalLine, since constants at namespace scope are initialised in order of definition. A
// line with an empty batch shows the dot alone.
const std::string kLot50Line = "LOT50" + std::string(25, ' ') + ".";

struct StyleCase {
  const char* name;
  SerialStyle style;
  int busstype;
  const char* serialHeading;
  long docs;
  std::vector<Texts> rows;  // the data rows, then the closing row
  const char* golden;       // "" for none
};
void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to a fixture that already derives from a test class;
// TestWithParam would bring in a second ::testing::Test base.
class SerialStyles : public SerialRegisters, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(SerialStyles, RowsFollowTheSerialRowsOfEachLine) {
  const StyleCase& c = GetParam();
  month();
  const SerialRun run = printSerialRegister(session, x, options(c.style, c.busstype));
  EXPECT_EQ(run.docs, c.docs);
  EXPECT_EQ(run.net, Amount::ofStored("1600.00"));
  // The title and period lines are read at head - 2 and head - 1, so the test stops here if the
  // heading is not found.
  const long head = rowOf("S.NO");
  ASSERT_GT(head, 0);
  EXPECT_EQ(row(head - 2)[0], "SALES REGISTER All Books");
  EXPECT_EQ(row(head - 1)[0], "FROM :01/04/2024 To 30/04/2024");
  // Style Four has 13 columns and its serial column at index 5; style Three has 20 and index 7.
  EXPECT_EQ(row(head)[c.style == SerialStyle::Four ? 5 : 7], c.serialHeading);
  EXPECT_EQ(rowsFrom(head + 1), c.rows);
  EXPECT_EQ(x.nocolums, c.style == SerialStyle::Four ? 13 : 20);
  EXPECT_EQ(x.workbook().setup.orientation, "Landscape");
  // An empty name skips the golden comparison. The first character is read directly, so golden
  // must be "" and not null.
  if (*c.golden) expectGolden(workbookText(x), c.golden);
}

// One unit of a line of two: the line's 100.00, 20.00 and 10.00 are halved to 50.0000, 10.0000 and
// 5.0000, while the rates 590, 500 and 12.5 are shown undivided. Make and product are in capitals
// on rows that come from serial rows.
const Texts kChassis1 = {"1.0000",   "AB/   12",      "CH7",          "05/04/24",   "Cash",  "HERO MOTORS",
                         "SPLENDOR PLUS", "CH001",    "101",          "1",          "WALK IN BUYER", "STATION RD",
                         "PUNE",     "98220",         "590.0000",     "500.0000",   "50.0000", "12.5000",
                         "10.0000",  "5.0000"};
// Takes the row by value, so the constant it starts from stays unchanged. The index is not checked
// and must lie inside the row, which can be shorter than the register's column count.
Texts with(Texts t, std::size_t at, std::string v) {
  t[at] = std::move(v);
  return t;
}
const Texts kChassis2 = with(with(with(kChassis1, 0, "2.0000"), 7, "CH002"), 8, "0");
// A row made from the line itself: the names are capitalised word by word, the quantity follows
// the setting of 2 decimals (2.50), and the batch carries its padding and dot. The amounts of zero
// leave no text, so the list ends after the two rates.
const Texts kFractionalLine = {"3.0000", "AB/   13",   "",        "05/04/24", "Credit",  "Samsung India",
                               "Usb Cable", kLot50Line, "",       "2.50",     "KRISHNA DISTRIBUTORS",
                               "12 MG ROAD", "NASIK",    "0253111", "20.0000", "20.0000"};
// A line of no quantity: the per-unit cells stay empty.
const Texts kNoQuantityUnit = {"4.0000", "AB/   15", "", "07/04/24", "Credit", "SAMSUNG INDIA", "USB CABLE", "LOT50",
                               "0",      "1",        "KRISHNA DISTRIBUTORS", "12 MG ROAD", "NASIK", "0253111"};

// Types 4 and 1 differ only in the serial heading and give the same rows. Type 2 ignores the
// serial rows, so bill 12 becomes one row with quantity 2 and its undivided 100.0000, 20.0000 and
// 10.0000. In style Four both chassis rows of bill 12 show 1180.0000, because the running total
// grows once for each bill, not for each unit; bill 15 then shows 1180 + 50 + 300 + 70 =
// 1600.0000.
INSTANTIATE_TEST_SUITE_P(
    Registers, SerialStyles,
    ::testing::Values(
        StyleCase{"style3_automobile_chassis_rows", SerialStyle::Three, 4, "CHESSIS NO", 4,
                  {kChassis1, kChassis2, kFractionalLine, kNoQuantityUnit, {}}, "serial_style3_automobile.xml"},
        StyleCase{"style3_mobiles_line_without_rows_is_a_line_row", SerialStyle::Three, 1, "SERIAL NO", 4,
                  {kChassis1, kChassis2, kFractionalLine, kNoQuantityUnit, {}}, ""},
        StyleCase{"style3_fmcg_every_line_one_row_with_whole_amounts",
                  SerialStyle::Three,
                  2,
                  "BATCH NO",
                  4,
                  {{"1.0000", "AB/   12", "CH7", "05/04/24", "Cash", "Hero Motors", "Splendor Plus", ".", "", "2",
                    "WALK IN BUYER", "STATION RD", "PUNE", "98220", "590.0000", "500.0000", "100.0000", "12.5000",
                    "20.0000", "10.0000"},
                   with(kFractionalLine, 0, "2.0000"),
                   {"3.0000", "AB/   15", "", "07/04/24", "Credit", "Samsung India", "Usb Cable", ".", "", "0",
                    "KRISHNA DISTRIBUTORS", "12 MG ROAD", "NASIK", "0253111", "", "", "7.0000", "", "3.0000",
                    "1.0000"},
                   {}},
                  "serial_style3_fmcg.xml"},
        // The running total counts bill 13 (no serial rows) and bill 14 (no
        // lines) on the row of bill 15.
        StyleCase{"style4_units_only_running_total_past_rowless_bills",
                  SerialStyle::Four,
                  4,
                  "CHESSIS NO",
                  4,
                  {{"1.0000", "AB/   12", "05/04/24", "HERO MOTORS", "SPLENDOR PLUS", "CH001", "1", "WALK IN BUYER",
                    "STATION RD", "PUNE", "98220", "", "1180.0000"},
                   {"2.0000", "AB/   12", "05/04/24", "HERO MOTORS", "SPLENDOR PLUS", "CH002", "1", "WALK IN BUYER",
                    "STATION RD", "PUNE", "98220", "", "1180.0000"},
                   {"3.0000", "AB/   15", "07/04/24", "SAMSUNG INDIA", "USB CABLE", "LOT50", "1",
                    "KRISHNA DISTRIBUTORS", "12 MG ROAD", "NASIK", "0253111 98900", "RAMESH 97000 SHOP 4",
                    "1600.0000"},
                   {}},
                  "serial_style4.xml"}),
    [](const auto& i) { return std::string(i.param.name); });

// Book wise with an empty book matches no bill rather than falling back to all books, and its
// title then ends in the blank after REGISTER. The cases print into the same x one after another,
// so each title check needs the S.NO row found to be that of the latest register.
TEST_F(SerialRegisters, TheBookChoiceDecidesTheDocuments) {
  month();
  struct Case {
    const char* name;
    bool bookWise;
    std::string book, bookName;
    long docs;
    std::string title;
  } cases[] = {
      {"without book wise book 45 is left out", false, "", "", 4, "SALES REGISTER All Books"},
      {"book wise lists book 45", true, "S45", "BOOK S45", 1, "SALES REGISTER BOOK S45"},
      {"book wise without a book lists nothing", true, "", "", 0, "SALES REGISTER "},
  };
  for (const Case& c : cases) {
    SerialOptions o = options(SerialStyle::Three, 2);
    o.bookWise = c.bookWise;
    o.book = c.book;
    o.bookName = c.bookName;
    EXPECT_EQ(printSerialRegister(session, x, o).docs, c.docs) << c.name;
    EXPECT_EQ(row(rowOf("S.NO") - 2)[0], c.title) << c.name;
  }
}

// When both dates are equal the period line changes to a single date. The closing row is written
// even with no data, and reads back as one row without text.
TEST_F(SerialRegisters, AnEmptyPeriodOnOneDayHasItsHeadAndClosingRowOnly) {
  month();
  SerialOptions o = options(SerialStyle::Three, 4);
  o.from = o.to = "20240410";
  const SerialRun run = printSerialRegister(session, x, o);
  EXPECT_EQ(run.rows, 0);
  const long head = rowOf("S.NO");
  EXPECT_EQ(row(head - 1)[0], "AS ON DATE : 10/04/2024");
  EXPECT_EQ(rowsFrom(head + 1), (std::vector<Texts>{{}}));
  // From after To: the same empty register.
  o.from = "20240430";
  o.to = "20240401";
  EXPECT_EQ(printSerialRegister(session, x, o).docs, 0);
}

// The net comes from billamt (910.00), not from the 905.00 passed as the bill's total. The typed
// name and psno are not shown: the party is the account and the third cell holds refno. With a
// quantity of 1 the share per unit equals the line's 40.00.
TEST_F(SerialRegisters, APurchaseShowsTheSuppliersNumberAndTheAccountEvenForACashBill) {
  purchase(Doc("000001", "P01", "20240410", "INV/77", "K00001", "900.00", "0", "905.00", {}, false, 0,
               {{"billamt", "910.00"}, {"refno", "REF9"}, {"psno", "PS1"}, {"cscr", "2"}, {"name", "TYPED NAME"}}));
  line(false, {"000001", "000000001", "PR0001", "M01", "1", "900", "940", "40.00", "4.00", "", "", ""});
  unit(false, "000000001", "000000101");
  SerialOptions o = options(SerialStyle::Three, 4);
  o.sales = false;
  const SerialRun run = printSerialRegister(session, x, o);
  EXPECT_EQ(run.docs, 1);
  EXPECT_EQ(run.net, Amount::ofStored("910.00"));
  const long head = rowOf("S.NO");
  EXPECT_EQ(row(head - 2)[0], "PURCHASE REGISTER All Books");
  EXPECT_EQ(rowsFrom(head + 1).front(), (Texts{"1.0000", "INV/77", "REF9", "10/04/24", "Cash", "HERO MOTORS", "SPLENDOR PLUS",
                                  "CH001", "101", "1", "KRISHNA DISTRIBUTORS", "12 MG ROAD", "NASIK", "0253111",
                                  "940.0000", "900.0000", "40.0000", "4.0000"}));
}

TEST_F(SerialRegisters, AListPastTheRowLimitKeepsItsRunningTotal) {
  month();
  // The limit of 9 is not a count of data rows: only two of the three style Four rows fit under
  // it. The row left out is that of bill 15, yet the net still reaches 1600.00, so totals must go
  // on adding up after writing stops. The user is told by a message.
  const SerialRun run = printSerialRegister(session, x, options(SerialStyle::Four, 4), 9);
  EXPECT_EQ(run.rows, 2);
  EXPECT_EQ(run.leftOut, 1);
  EXPECT_EQ(run.net, Amount::ofStored("1600.00"));
  ASSERT_FALSE(ui.callsOf(ScriptedUi::Kind::Message).empty());
}

}  // namespace
}  // namespace orv::programs::registers

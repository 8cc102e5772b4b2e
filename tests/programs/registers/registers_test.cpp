/*
 * Checks the sales and purchase registers, the GST register, the style 2 tax list, the missing
 * bill list and the rate log, along with the small text and sign rules they rest on. The rule
 * tests call plain functions; the others seed a small company through SalesRegisters, print into
 * its workbook x and compare the rows below a heading found by its text. Style2Test and
 * MissingBillsTest build on that fixture, adding tax categories and numbered bills. Prints in one
 * test share x, so the cells read are those of the latest print. Where a report returns a run
 * result, its counts and totals are checked next to the printed cells.
 */
#include "programs/registers/registers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "../vat/vat_fixture.h"
#include "data/company_globals.h"
#include "programs/lines/line_locks.h"
#include "programs/registers/register_frame.h"

namespace orv::programs::registers {
namespace {

using accounts::testing::expectGolden;
using accounts::testing::rowTexts;
using accounts::testing::workbookRowOf;
using accounts::testing::workbookRowsFrom;
using accounts::testing::workbookText;
using engine::Value;
using vat::testing::Doc;
using vat::testing::Part;
using Texts = std::vector<std::string>;

// ---- the frame's texts

struct TextCase {
  const char* name;
  std::string given;
  std::string proper;
  // The number at the start of the text: leading blanks are skipped and reading stops at the first
  // character that is no digit, with 0 when there is none. "12A" gives 12, "A12" and "-5" give 0.
  std::int64_t value;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class FrameTexts : public ::testing::TestWithParam<TextCase> {};

// A letter is raised when it starts the text or follows a blank or punctuation, and lowered when
// it follows a letter or a digit. So "4GB ram" becomes "4gb Ram" and "A/C.PARTY-LTD" becomes
// "A/C.Party-Ltd". properCase() and titleCase() have to agree on all these cases.
TEST_P(FrameTexts, ProperCaseAndNumericValue) {
  const TextCase& c = GetParam();
  EXPECT_EQ(properCase(c.given), c.proper);
  EXPECT_EQ(titleCase(c.given), c.proper);
  EXPECT_EQ(numericValue(c.given), c.value);
}

INSTANTIATE_TEST_SUITE_P(Registers, FrameTexts,
                         ::testing::Values(TextCase{"number_then_letter", "12A", "12a", 12},
                                           TextCase{"letter_then_number", "A12", "A12", 0},
                                           TextCase{"right_aligned_number", "        12", "        12", 12},
                                           TextCase{"empty", "", "", 0},
                                           TextCase{"blanks_only", "   ", "   ", 0},
                                           TextCase{"sign_is_no_digit", "-5", "-5", 0},
                                           TextCase{"capitals_lowered", "MOBILE CHARGER", "Mobile Charger", 0},
                                           TextCase{"small_raised", "mobile charger 2a", "Mobile Charger 2a", 0},
                                           TextCase{"after_punctuation", "A/C.PARTY-LTD", "A/C.Party-Ltd", 0},
                                           TextCase{"digits_inside_a_word", "4GB ram", "4gb Ram", 4},
                                           TextCase{"zero_padded", "000123X", "000123x", 123}),
                         [](const auto& i) { return std::string(i.param.name); });

// Each ditto text is blanks with exactly two quote marks, and the positions count from 0. Ditto::A
// is 25 characters with quotes at 4 and 15, which leaves 23 blanks. The blank count rules out a
// tab or a third mark.
TEST(RegisterFrame, DittoTextsHaveTheirLengthsAndQuotes) {
  struct Case {
    Ditto d;
    std::size_t length, first, second;
  } cases[] = {{Ditto::A, 25, 4, 15}, {Ditto::B, 30, 9, 20}, {Ditto::C, 20, 4, 15}, {Ditto::D, 30, 10, 15}};
  for (const Case& c : cases) {
    const std::string& t = dittoText(c.d);
    EXPECT_EQ(t.size(), c.length);
    EXPECT_EQ(t.find('"'), c.first);
    EXPECT_EQ(t.rfind('"'), c.second);
    EXPECT_EQ(std::count(t.begin(), t.end(), ' '), static_cast<long>(c.length - 2));
  }
}

TEST(RegisterFrame, PeriodTextsAndBookSets) {
  // A period that starts and ends on the same day is worded as a single date.
  EXPECT_EQ(periodText("20240405", "20240405"), "AS ON DATE : 05/04/2024");
  EXPECT_EQ(periodText("20240401", "20240430"), "FROM :01/04/2024 To 30/04/2024");
  // No code here belongs to both sets, and several belong to neither. S31 is a sales book but S40
  // is not, and short codes such as S9 or S are refused. Blanks around a code do not count, as the
  // last entry shows.
  struct Case {
    const char* book;
    bool sales, purchases;
  } cases[] = {{"S01", true, false}, {"S31", true, false}, {"SL1", true, false}, {"S40", false, false},
               {"S9", false, false}, {"SCR", false, false}, {"STI", false, false}, {"SRI", false, false},
               {"P01", false, true}, {"PU1", false, true},  {"P41", false, false}, {"POB", false, false},
               {"PTR", false, false}, {"PCR", false, false}, {"PRP", false, false}, {"S", false, false},
               {" S01 ", true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(inBookSet(c.book, BookSet::SalesRegister), c.sales) << c.book;
    EXPECT_EQ(inBookSet(c.book, BookSet::PurchaseRegister), c.purchases) << c.book;
  }
  EXPECT_TRUE(installationHas("KQ1124", InstallationRule::ProductSales2));
  // Trailing blanks on the installation code are ignored, and the empty code on the last line does
  // not have the rule.
  EXPECT_TRUE(installationHas("KQ1124  ", InstallationRule::ProductSales2));
  EXPECT_FALSE(installationHas("KQ1110", InstallationRule::ProductSales2));
  EXPECT_FALSE(installationHas("", InstallationRule::ProductSales2));
}

struct KindCase {
  const char* name;
  // The note kind stored with the line's document: 0 is an ordinary sale, 1 to 5 are the kinds
  // whose sign rules are tested here.
  int crdtype;
  const char* qty;
  const char* amt;
  const char* wantQty;
  const char* wantAmt;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class NoteLineRule : public ::testing::TestWithParam<KindCase> {};

// Kind 1 keeps its quantity and gives the amount that quantity's sign. Kinds 2 to 5 count no
// quantity at all; 2, 3 and 4 turn the amount negative and 5 leaves it positive. A discount stored
// as 3 and 90.00 therefore counts as 0 and -90.00.
TEST_P(NoteLineRule, LinesCountByTheirNoteKind) {
  const KindCase& c = GetParam();
  const LineFigures f = lineFigures(c.crdtype, Decimal::ofStored(c.qty), Amount::ofStored(c.amt));
  EXPECT_EQ(f.qty, Decimal::ofStored(c.wantQty));
  EXPECT_EQ(f.amt, Amount::ofStored(c.wantAmt));
}

// The two return cases belong together: 500.00 and -500.00 with quantity -2 both end at -500.00.
// Simply flipping the sign would turn the second into a sale.
INSTANTIATE_TEST_SUITE_P(
    Registers, NoteLineRule,
    ::testing::Values(KindCase{"sale_as_stored", 0, "2", "500.00", "2", "500.00"},
                      KindCase{"return_amount_takes_the_quantity_sign", 1, "-2", "500.00", "-2", "-500.00"},
                      KindCase{"return_stored_negative_stays_negative", 1, "-2", "-500.00", "-2", "-500.00"},
                      KindCase{"discount_has_no_quantity_and_subtracts", 2, "3", "90.00", "0", "-90.00"},
                      KindCase{"rate_difference_subtracts", 3, "1", "40.00", "0", "-40.00"},
                      KindCase{"other_credit_subtracts", 4, "0", "15.00", "0", "-15.00"},
                      KindCase{"debit_note_adds", 5, "4", "25.00", "0", "25.00"}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- the registers on a small company

// One line of a bill; fields left empty stay blank.
struct Ln {
  // The calls of line() fill these by position, and every field is a string, so a changed order
  // would still compile and put values under the wrong names.
  std::string unq, eunq, product, pack, unit, qty, qtyf, rate, batch, amt, sch, tdisc, taxon, lstamt;
};

// The small company behind the register tests: books inside and outside the register's sets, one
// party, two products and the masters the line columns look up.
class SalesRegisters : public vat::testing::VatCompany {
 protected:
  void SetUp() override {
    VatCompany::SetUp();
    // These tables are emptied so that the line counts and the looked-up names come from rows
    // added here.
    for (const char* alias : {"twsll", "tpurl", "twsld", "tpurld", "prd", "mpack", "ucmas", "BATCH"}) clear(alias);
    // The second text is the prefix printed before the book's bill numbers, as in "AB/   12".
    book("S01", "AB");
    book("S04", "XY");
    // S41 exists as a book but lies outside the sales set, so its bills are listed only when that
    // book is chosen.
    book("S41", "XZ");
    book("P01", "PA");
    table("bk").appendRecord({{"code", Value("SCR")}, {"name", Value("NOTES")}});
    // The city here is NASIK, while bill() writes PUNE into the header. The printed city thus
    // shows whether a register read the master or the bill.
    table("mas").appendRecord({{"code", Value("K00001")}, {"name", Value("KRISHNA DISTRIBUTORS")},
                               {"city", Value("NASIK")}});
    // Trailing blanks and capitals here, small letters in the next product: the register must
    // print "Mobile Handset" and "Usb Cable".
    table("prd").appendRecord({{"code", Value("PR0001")}, {"name", Value("MOBILE HANDSET  ")}});
    table("prd").appendRecord({{"code", Value("PR0002")}, {"name", Value("usb cable")}});
    table("mpack").appendRecord({{"code", Value("000000")}, {"name", Value("LOOSE")}});
    table("ucmas").appendRecord({{"code", Value("000001")}, {"name", Value("PCS")}});
    // 901 and 902 are reached through serial rows of a line, and LOT50 is the batch on the line
    // itself. The company's busstype option decides which of the two ways is used.
    table("BATCH").appendRecord({{"code", Value("000000901")}, {"batch", Value("IMEI901")}});
    table("BATCH").appendRecord({{"code", Value("000000902")}, {"batch", Value("IMEI902")}});
    table("BATCH").appendRecord({{"code", Value("000000050")}, {"batch", Value("LOT50")}});
  }
  // A sales bill with the fields the register reads from the header.
  void bill(const std::string& unq, const std::string& bookCode, const std::string& date, const std::string& bn,
            const std::string& net, const std::string& name, int cscr = 1, const std::string& ordno = "",
            const std::string& psno = "", const std::string& refno = "") {
    // The party is K00001 on each of these bills, but name and city also go into the header, which
    // is where the sales register takes them from. ordno is what Reg.No. is matched with, and psno
    // prints under CH.NO.
    sale(Doc(unq, bookCode, date, bn, "K00001", net, "0", net, {}, false, 0,
             {{"name", name}, {"city", "PUNE"}, {"cscr", std::to_string(cscr)}, {"ordno", ordno}, {"psno", psno},
              {"refno", refno}}));
  }
  // Sales and purchase lines have the same fields and differ only in the table they are added to.
  void line(bool sales, const Ln& l) {
    table(sales ? "twsll" : "tpurl")
        .appendRecord({{"unq", Value(l.unq)},       {"eunq", Value(l.eunq)},     {"f_mprd", Value(l.product)},
                       {"f_mpack", Value(l.pack)},  {"f_ucmas", Value(l.unit)},  {"qty", Value(l.qty)},
                       {"qtyf", Value(l.qtyf)},     {"rate", Value(l.rate)},     {"f_mbatch", Value(l.batch)},
                       {"amt", Value(l.amt)},       {"schamt", Value(l.sch)},    {"tdiscamt", Value(l.tdisc)},
                       {"taxon", Value(l.taxon)},   {"lstamt", Value(l.lstamt)}});
  }
  // Serial rows hang on the line's key eunq, not on the bill's unq, so one line may have several.
  void serialRow(bool sales, const std::string& eunq, const std::string& batch) {
    table(sales ? "twsld" : "tpurld").appendRecord({{"eunq", Value(eunq)}, {"f_mbatch", Value(batch)}, {"qty", Value(1)}});
  }
  // The month's bills: two days, a right-aligned number of the AB book, one
  // of a book outside the set, a note.
  void month() {
    bill("000001", "S01", "20240405", "12", "1180.00", "RAVI MOBILES", 2, "R1", "CH7");
    // This line has its own batch 050 as well as the two serial rows below, so the printed number
    // tells which source was used.
    line(true, {"000001", "000000001", "PR0001", "000000", "000001", "1", "", "1000", "000000050", "1000.00", "20.00",
                "", "980.00", "176.40"});
    line(true, {"000001", "000000002", "PR0002", "000000", "000001", "2", "1", "10", "", "20.00", "", "", "20.00",
                "3.60"});
    serialRow(true, "000000001", "000000901");
    serialRow(true, "000000001", "000000902");
    bill("000002", "S01", "20240405", "13", "50.00", "GITA STORES");  // no lines
    bill("000003", "S41", "20240405", "1", "999.00", "OUTSIDE BOOK");
    bill("000004", "SCR", "20240405", "1", "77.00", "A NOTE");
    // Six digits do not fit the five places in which shorter numbers are right-aligned. The number
    // must print whole, as "AB/123456".
    bill("000005", "S01", "20240406", "123456", "300.00", "LONG NUMBER", 1, "R2");
    line(true, {"000005", "000000003", "PR0002", "000000", "000001", "30", "", "10", "", "300.00", "", "5.00",
                "295.00", "53.10"});
  }

  // April with both end days, all books, sales. Tests change single fields of the copy they get.
  RegisterOptions options(bool details = true, bool dayTotal = true) {
    RegisterOptions o;
    o.from = "20240401";
    o.to = "20240430";
    o.details = details;
    o.dayTotal = dayTotal;
    return o;
  }
  Texts row(long n) { return rowTexts(x, n); }
  long rowOf(const std::string& first) { return workbookRowOf(x, first); }
  // Every row from `first` on, up to the last row written, each without
  // its trailing empty cells.
  std::vector<Texts> rowsFrom(long first) { return workbookRowsFrom(x, first); }

  report::xmlobj x{session, report::CompanyHeading{"REGISTER TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
};

TEST_F(SalesRegisters, SalesRegisterWithDetailsListsTheSetsBillsLinesAndTotals) {
  month();
  RegisterOptions o = options();
  o.busstype = 1;  // the serial from the line's first serial row
  const RegisterRun run = printRegister(session, x, o);
  EXPECT_EQ(run.bills, 3);
  EXPECT_EQ(run.lines, 3);
  // The bill total is 1180.00 + 50.00 + 300.00 = 1530.00, and the line total adds the stored line
  // amounts, 1000.00 + 20.00 + 300.00 = 1320.00. They are separate sums and need not match.
  EXPECT_EQ(run.total, Amount::ofStored("1530.00"));
  EXPECT_EQ(run.linesTotal, Amount::ofStored("1320.00"));
  const long head = rowOf("INV. NO");
  ASSERT_GT(head, 0);
  // The title stands two rows above the column headings and the period one row above, so both are
  // read relative to head.
  EXPECT_EQ(row(head - 2)[0], "SALES REGISTER All Books");
  EXPECT_EQ(row(head - 1)[0], "FROM :01/04/2024 To 30/04/2024");
  EXPECT_EQ(row(head)[13], "SERIAL NO");
  const std::vector<Texts> rows = rowsFrom(head + 1);
  // An empty row follows the lines of a bill and each day's total, but not a bill without lines,
  // such as 13. The day totals are 1180.00 + 50.00 = 1230.00 with lines of 1020.00, then 300.00
  // with 300.00. Column 16 shows 20.00 from schamt on the first line and 5.00 from tdiscamt on the
  // last.
  const std::vector<Texts> want = {
      {"AB/   12", "05/04/24", "RAVI MOBILES", "PUNE", "1180.0000", "Cash", "CH7", "Mobile Handset", "Loose", "Pcs",
       "1.0000", "", "1000.0000", "IMEI901", "1000.0000", "20.0000", "980.0000", "176.4000"},
      {"", "", "", "", "", "", "", "Usb Cable", "Loose", "Pcs", "2.0000", "1.0000", "10.0000", "", "20.0000", "",
       "20.0000", "3.6000"},
      {},
      {"AB/   13", "05/04/24", "GITA STORES", "PUNE", "50.0000", "Credit"},
      {"", "", "", "", "1230.0000", "", "", "", "", "", "", "", "", "", "1020.0000"},
      {},
      {"AB/123456", "06/04/24", "LONG NUMBER", "PUNE", "300.0000", "Credit", "", "Usb Cable", "Loose", "Pcs",
       "30.0000", "", "10.0000", "", "300.0000", "5.0000", "295.0000", "53.1000"},
      {},
      {"", "", "", "", "300.0000", "", "", "", "", "", "", "", "", "", "300.0000"},
      {},
      {"", "", "", "", "1530.0000", "", "", "", "", "", "", "", "", "", "1320.0000"},
  };
  EXPECT_EQ(rows, want);
  EXPECT_EQ(x.workbook().setup.orientation, "Landscape");
  expectGolden(workbookText(x), "register_sales_details.xml");
}

TEST_F(SalesRegisters, WithoutDetailsOrDayTotalsTheTotalHoldsOnlyTheAmount) {
  month();
  // This leaves a landscape sheet of eighteen columns in x, which the next print has to replace
  // completely.
  printRegister(session, x, options());
  // A second Print without details is portrait with seven columns.
  const RegisterRun run = printRegister(session, x, options(false, false));
  EXPECT_EQ(run.bills, 3);
  // The three lines exist in the table but are not counted when details are off.
  EXPECT_EQ(run.lines, 0);
  const long head = rowOf("INV. NO");
  EXPECT_EQ(row(head), (Texts{"INV. NO", "INV. DATE", "NAME", "CITY", "NET AMOUNT", "INV.TYPE", "CH.NO."}));
  const std::vector<Texts> want = {
      {"AB/   12", "05/04/24", "RAVI MOBILES", "PUNE", "1180.0000", "Cash", "CH7"},
      {"AB/   13", "05/04/24", "GITA STORES", "PUNE", "50.0000", "Credit"},
      {"AB/123456", "06/04/24", "LONG NUMBER", "PUNE", "300.0000", "Credit"},
      {"", "", "", "", "1530.0000"},
  };
  EXPECT_EQ(rowsFrom(head + 1), want);
  EXPECT_EQ(x.workbook().setup.orientation, "Portrait");
  EXPECT_EQ(x.nocolums, 7);
  expectGolden(workbookText(x), "register_sales_plain.xml");
}

TEST_F(SalesRegisters, TheBookChoiceAndRegNoDecideTheBills) {
  month();
  // Reg.No. narrows the list only for sales of all books, as a whole value with trailing blanks
  // ignored. With a book chosen, or for purchases, it has no effect. Book-wise choice lists the
  // named book even when it is outside the set, and an empty book gives no bills. The purchase
  // case finds 0 simply because month() adds none.
  struct Case {
    const char* name;
    bool bookWise;
    std::string book, bookName, regNo;
    bool sales;
    long bills;
    std::string title;
  } cases[] = {
      {"reg no keeps its bill", false, "", "", "R1", true, 1, "SALES REGISTER All Books"},
      {"reg no with trailing blanks", false, "", "", "R2  ", true, 1, "SALES REGISTER All Books"},
      {"reg no of no bill", false, "", "", "R9", true, 0, "SALES REGISTER All Books"},
      {"reg no is a value, not a prefix", false, "", "", "R", true, 0, "SALES REGISTER All Books"},
      {"book wise lists a book outside the set", true, "S41", "BOOK S41", "", true, 1, "SALES REGISTER BOOK S41"},
      {"book wise ignores reg no", true, "S01", " BOOK S01 ", "R9", true, 3, "SALES REGISTER BOOK S01"},
      {"book wise with no book in the list", true, "", "", "", true, 0, "SALES REGISTER "},
      {"purchase ignores reg no", false, "", "", "R9", false, 0, "PURCHASE REGISTER All Books"},
  };
  for (const Case& c : cases) {
    RegisterOptions o = options(false, false);
    o.bookWise = c.bookWise;
    o.book = c.book;
    o.bookName = c.bookName;
    o.regNo = c.regNo;
    o.sales = c.sales;
    EXPECT_EQ(printRegister(session, x, o).bills, c.bills) << c.name;
    // The book name is trimmed on both sides, yet the blank after "REGISTER" stays when the name
    // is empty.
    EXPECT_EQ(row(rowOf("INV. NO") - 2)[0], c.title) << c.name;
  }
}

TEST_F(SalesRegisters, PurchaseRegisterTakesThePartysNameAndTheBillAmount) {
  // Three different amounts, 900.00, 905.00 and billamt 910.00, make it plain which one the
  // register prints and totals: 910.00. The typed name must lose to the account's name.
  purchase(Doc("000001", "P01", "20240410", "INV/77", "K00001", "900.00", "0", "905.00", {}, false, 0,
               {{"billamt", "910.00"}, {"refno", "REF9"}, {"psno", "PS1"}, {"name", "TYPED NAME"}}));
  line(false, {"000001", "000000001", "PR0001", "000000", "000001", "3", "", "300", "000000050", "900.00", "", "",
               "900.00", "5.00"});
  // POB and P41 are purchase documents outside the register's set, so the count stays at 1.
  purchase(Doc("000002", "POB", "20240410", "1", "K00001", "1.00", "0", "1.00"));
  purchase(Doc("000003", "P41", "20240410", "2", "K00001", "1.00", "0", "1.00"));
  RegisterOptions o = options(true, false);
  o.sales = false;
  o.busstype = 3;  // batch numbers: the line's own
  const RegisterRun run = printRegister(session, x, o);
  EXPECT_EQ(run.bills, 1);
  EXPECT_EQ(run.total, Amount::ofStored("910.00"));
  const long head = rowOf("INV. NO");
  EXPECT_EQ(row(head)[13], "BATCH NO");
  // The bill number appears as entered, without the book's prefix PA. The last header column takes
  // refno (REF9) here, not psno as on a sale, and name and city come from the party's account.
  EXPECT_EQ(row(head + 1), (Texts{"INV/77", "10/04/24", "KRISHNA DISTRIBUTORS", "NASIK", "910.0000", "Credit", "REF9",
                                  "Mobile Handset", "Loose", "Pcs", "3.0000", "", "300.0000", "LOT50", "900.0000", "",
                                  "900.0000", "5.0000"}));
  expectGolden(workbookText(x), "register_purchase.xml");
}

TEST_F(SalesRegisters, AListPastTheRowLimitEndsWithItsClosingLineAndKeepsItsTotals) {
  // Counting from 11 keeps unq at six characters, "000011" to "000022". The bill numbers
  // themselves run from 1 to 12.
  for (int i = 1; i <= 12; ++i) bill("0000" + std::to_string(10 + i), "S01", "20240405", std::to_string(i), "10.00", "B");
  // The last argument lowers the row limit to 12. Headings take up rows too, so twelve bills
  // cannot all fit, yet count and total must still cover them: 12 x 10.00 = 120.00.
  const RegisterRun run = printRegister(session, x, options(false, false), 12);
  EXPECT_EQ(run.bills, 12);
  EXPECT_GT(run.leftOut, 0);
  EXPECT_EQ(run.total, Amount::ofStored("120.00"));
  bool closing = false;
  // The sheet has to say how many were left out, with the same figure as the run result.
  for (const report::Cell& c : x.workbook().cells)
    closing = closing || c.value == report::rowLimitText(12, run.leftOut);
  EXPECT_TRUE(closing);
  // The user is told by a message as well.
  ASSERT_FALSE(ui.callsOf(ScriptedUi::Kind::Message).empty());
}

// ---- the GST sales register

TEST_F(SalesRegisters, GstSalesRegisterListsTheBillsFromTheGstDate) {
  // The first two characters of the GSTIN, 27, are printed again in a column of their own.
  table("mas").appendRecord({{"code", Value("G00001")}, {"name", Value("GST BUYER")}, {"gstin", Value("27AAAAA0000A1Z5")}});
  // Dated 3 April, inside the asked period but before the GST date of 5 April, so it must stay
  // out.
  sale(Doc("000001", "S01", "20240403", "1", "G00001", "100.00", "18.00", "118.00", {}, false, 0, {{"name", "GST BUYER"}}));
  sale(Doc("000002", "S01", "20240410", "2", "G00001", "200.00", "36.00", "236.00", {}, false, 0, {{"name", "GST BUYER"}}));
  sale(Doc("000003", "S41", "20240410", "3", "G00001", "1.00", "0", "1.00"));
  // The tax split is read from this row, joined to the bill by unq. It fits the header: 18.00 +
  // 18.00 = 36.00, and 200.00 + 36.00 = 236.00.
  table("twslh2").appendRecord({{"unq", Value("000002")}, {"f_mstcat", Value("G18")}, {"tsale", Value("200.00")},
                                {"cgstamt", Value("18.00")}, {"sgstamt", Value("18.00")}});
  // The arguments are from, to and the GST date. The list starts at the later of the first and the
  // third, and the period heading below shows that date too.
  const GstRun run = printGstSalesRegister(session, x, "20240401", "20240430", "20240405");
  EXPECT_EQ(run.bills, 1);
  EXPECT_EQ(run.cgst, Amount::ofStored("18.00"));
  EXPECT_EQ(run.net, Amount::ofStored("236.00"));
  const long head = rowOf("INV. NO");
  EXPECT_EQ(row(head - 1)[0], "FROM :05/04/2024 To 30/04/2024");
  EXPECT_EQ(row(head + 1), (Texts{"AB/    2", "10/04/2024", "GST BUYER", "27AAAAA0000A1Z5", "27", "200.0000", "18.0000",
                                  "18.0000", "", "", "236.0000", "S01"}));
  EXPECT_EQ(row(head + 2)[2], "Total");
  EXPECT_EQ(row(head + 2)[10], "236.0000");
}

// ---- style 2

class Style2Test : public SalesRegisters {
 protected:
  // The categories cover the goods rates with columns, 5 and 5.5 sharing one pair, then 14.5 and
  // 15. T12 at 12.5 has no column, and two service categories repeat rates that goods also use.
  void SetUp() override {
    SalesRegisters::SetUp();
    taxCategory("T05", "5.00");
    taxCategory("T55", "5.50");
    taxCategory("T14", "14.50");
    taxCategory("T15", "15.00");
    taxCategory("T12", "12.50");
    taxCategory("SV5", "5.00", true);
    taxCategory("SV4", "14.50", true);
  }
  // cstlst "S" marks a service category and "L" stands for goods here. That mark, not the rate,
  // sends an amount to the service columns.
  void taxCategory(const std::string& code, const std::string& rate, bool service = false) {
    table("stc").appendRecord({{"code", Value(code)}, {"name", Value("CATEGORY " + code)}, {"strate", Value(rate)},
                               {"cstlst", Value(service ? "S" : "L")}});
  }
  // An empty branch lists the bills of all branches.
  Style2Options opts(const std::string& branch = "") { return {"S01", "20240401", "20240430", branch}; }
};

// Each bill has one category with 100.00 and 10.00 tax, so a figure that appears in two groups of
// columns, or in none, is seen at once. SV5 is the telling case: it has a goods rate but must fill
// only LABOUR and SERVICE TAX.
TEST_F(Style2Test, EachCategoryCountsInItsOwnColumnsOnce) {
  struct Case {
    const char* name;
    const char* category;
    // the columns 4 to 12 (LABOUR .. SERVICE TAX) the row of 100.00 sales and 10.00 tax fills
    Texts columns;
  } cases[] = {
      {"goods at 5", "T05", {"", "100.0000", "10.0000", "", "", "", "", "10.0000", ""}},
      {"goods at 5.5", "T55", {"", "100.0000", "10.0000", "", "", "", "", "10.0000", ""}},
      {"goods at 14.5", "T14", {"", "", "", "100.0000", "10.0000", "", "", "10.0000", ""}},
      {"goods at 15", "T15", {"", "", "", "", "", "100.0000", "10.0000", "10.0000", ""}},
      {"goods at a rate of no column", "T12", {"", "", "", "", "", "", "", "", ""}},
      {"service at 5 counts as service only", "SV5", {"100.0000", "", "", "", "", "", "", "", "10.0000"}},
      {"service at 14.5", "SV4", {"100.0000", "", "", "", "", "", "", "", "10.0000"}},
      {"category not in the master", "ZZZ", {"", "", "", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    // Both tables are emptied for each case because the bill reuses unq 000001; rows of the
    // previous case would otherwise still be there to join.
    clear("twslh");
    clear("twslh2");
    sale(Doc("000001", "S01", "20240405", "7", "K00001", "100.00", "10.00", "110.00", {{c.category, "100.00", "10.00"}}));
    const Style2Run run = printStyle2(session, x, opts());
    ASSERT_EQ(run.bills, 1) << c.name;
    const Texts r = row(rowOf("AB/    7"));
    // Columns 4 to 12 are indexes 3 to 11, and the range's end index 12 is not included. The sales
    // amount at index 2 and the net at 13 print even when the category has no column.
    ASSERT_EQ(r.size(), 14u) << c.name;
    EXPECT_EQ(Texts(r.begin() + 3, r.begin() + 12), c.columns) << c.name;
    EXPECT_EQ(r[2], "100.0000") << c.name;
    EXPECT_EQ(r[13], "110.0000") << c.name;
  }
  // The goods VAT at 12.5, in no column, is told; a service category's is not.
  const auto noColumn = [&](const char* category) {
    clear("twslh");
    clear("twslh2");
    sale(Doc("000001", "S01", "20240405", "7", "K00001", "100.00", "10.00", "110.00", {{category, "100.00", "10.00"}}));
    // Returns the notice built from the run's rates, empty when there is nothing to tell.
    return vat::vatInNoColumnText(printStyle2(session, x, opts()).rates);
  };
  EXPECT_NE(noColumn("T12"), "");
  EXPECT_EQ(noColumn("SV4"), "");
}

TEST_F(Style2Test, BillsOfTheBookAndBranchWithTheDateOnTheDaysFirstRow) {
  // The header's extra amounts come out as the single 14.0000 in column 13. disc 99.00 shows in no
  // cell, and the header's labour 5.00 does not go to the LABOUR column, which is filled by
  // service categories.
  sale(Doc("000001", "S01", "20240405", "1", "K00001", "100.00", "5.00", "105.00", {{"T05", "100.00", "5.00"}}, false, 0,
           {{"f_mbrnch", "000000"}, {"cstamt", "1.00"}, {"octamt", "2.00"}, {"incdamt", "3.00"}, {"addamt", "4.00"},
            {"labour", "5.00"}, {"roamt", "0.50"}, {"dramt1", "2.50"}, {"cramt1", "1.00"}, {"disc", "99.00"}}));
  sale(Doc("000002", "S01", "20240405", "2", "K00001", "200.00", "29.00", "229.00", {{"T14", "200.00", "29.00"}}, false,
           0, {{"f_mbrnch", "000000"}}));
  sale(Doc("000003", "S01", "20240406", "3", "K00001", "50.00", "0", "50.00", {}, false, 0, {{"f_mbrnch", "000000"}}));
  // Right book, other branch: it is left out of the first print and makes the count 4 in the last
  // one. The next bill is of book S04 and counts in neither.
  sale(Doc("000004", "S01", "20240406", "4", "K00001", "70.00", "0", "70.00", {}, false, 0, {{"f_mbrnch", "000002"}}));
  sale(Doc("000005", "S04", "20240406", "5", "K00001", "70.00", "0", "70.00", {}, false, 0, {{"f_mbrnch", "000000"}}));
  const Style2Run branch = printStyle2(session, x, opts("000000"));
  EXPECT_EQ(branch.bills, 3);
  const long head = rowOf("VAT BILL NO");
  EXPECT_EQ(row(head - 1)[0], "FROM :01/04/2024 To 30/04/2024");
  EXPECT_EQ(row(head - 2)[0], "CASH SALES DETAIL ");
  // The row under the headings numbers the columns, so the first bill stands at head + 2.
  EXPECT_EQ(row(head + 1)[13], "14");
  // Bill 2 falls on the same day as bill 1, and its date cell holds ten blanks, not an empty text.
  // The totals are 100.00 + 200.00 + 50.00 = 350.00, tax 5.00 + 29.00 = 34.00 and net 105.00 +
  // 229.00 + 50.00 = 384.00.
  const std::vector<Texts> want = {
      {"AB/    1", "05/04/2024", "100.0000", "", "100.0000", "5.0000", "", "", "", "", "5.0000", "", "14.0000",
       "105.0000"},
      {"AB/    2", "          ", "200.0000", "", "", "", "200.0000", "29.0000", "", "", "29.0000", "", "", "229.0000"},
      {"AB/    3", "06/04/2024", "50.0000", "", "", "", "", "", "", "", "", "", "", "50.0000"},
      {"", "Total", "350.0000", "", "100.0000", "5.0000", "200.0000", "29.0000", "", "", "34.0000", "", "14.0000",
       "384.0000"},
  };
  EXPECT_EQ(rowsFrom(head + 2), want);
  expectGolden(workbookText(x), "register_style2.xml");
  EXPECT_EQ(printStyle2(session, x, opts()).bills, 4) << "all branches";
}

TEST_F(Style2Test, APeriodWithoutBillsGivesTheHeadAndAnEmptyTotal) {
  const Style2Run run = printStyle2(session, x, {"S01", "20240405", "20240405", ""});
  EXPECT_EQ(run.bills, 0);
  const long head = rowOf("VAT BILL NO");
  EXPECT_EQ(row(head - 1)[0], "AS ON DATE : 05/04/2024");
  // The total row is written even without bills, and its zero sums are empty cells, not "0.0000".
  Texts total(14, "");
  total[1] = "Total";
  EXPECT_EQ(row(head + 2), total);
}

// ---- missing bills

class MissingBillsTest : public SalesRegisters {
 protected:
  // Bills of `bookCode` numbered as given; the one numbered `deleted` is
  // deleted again.
  void numbered(const std::string& bookCode, std::initializer_list<std::string> numbers,
                const std::string& deleted = "") {
    // Numbers the records within one call so that each unq differs, for example "S011" and "S012".
    // A second call for the same book would start again at 1.
    int k = 0;
    for (const std::string& n : numbers) {
      ++k;
      engine::Table& h = table("twslh");
      h.appendRecord({{"unq", Value(bookCode + std::to_string(k))}, {"f_mbook", Value(bookCode)},
                      {"date", Value("20240405")}, {"bn", Value(n)}});
      // Works on the record just appended, which is still the current one.
      if (n == deleted) h.deleteRecord();
    }
  }
  // The form in which a bill number is matched: right-aligned in its field.
  static std::string right(long n) { return stored(std::to_string(n)); }
  // The listed numbers, row by row.
  std::vector<Texts> listed() { return rowsFrom(rowOf("Invoice No") + 1); }
};

TEST_F(MissingBillsTest, ANumberNotCarriedIsMissing) {
  numbered("S01", {right(1), right(2), right(3), right(4), right(5), right(6), right(7), right(8), right(9), right(10)},
           right(7));
  // A live number 7 in another book must not close the gap in S01.
  numbered("S02", {right(7)});
  MissingRun run = printMissingBills(session, x, "S01", "BOOK S01", 1, 10);
  EXPECT_EQ(run.missing, std::vector<std::int64_t>{7});
  EXPECT_EQ(listed(), (std::vector<Texts>{{"7.0000"}}));
  EXPECT_EQ(row(rowOf("Invoice No") - 1)[0], "Missing Invoice List (BOOK S01)");
  expectGolden(workbookText(x), "register_missing_bills.xml");
  // The highest number is taken within one book, and a book without bills gives 0.
  EXPECT_EQ(highestBillNumber(session, "S01"), 10);
  EXPECT_EQ(highestBillNumber(session, "S99"), 0);
}

TEST_F(MissingBillsTest, TheRangeAndTheStoredFormDecide) {
  // Only 2 and 9 are in the right-aligned form. The others read as 4, 5, 6, 7 and 12 by value, but
  // the missing list compares the stored text, so 4 to 7 are reported as missing all the same.
  numbered("S01", {right(2), "0000000004", "5         ", "        6A", "       007", "  12", right(9)});
  struct Case {
    const char* name;
    std::int64_t from, upto;
    std::vector<std::int64_t> missing;
    MissingOutcome outcome;
  } cases[] = {
      {"from 0 tests 1 to 3", 0, 3, {1, 3}, MissingOutcome::Listed},
      {"leading zeros, left-aligned, suffix and short texts never match", 4, 9, {4, 5, 6, 7, 8}, MissingOutcome::Listed},
      {"a range of one carried number", 9, 9, {}, MissingOutcome::NoneMissing},
      {"from after upto", 5, 4, {}, MissingOutcome::BadRange},
  };
  // A from of 0 is tested from 1 on. A range the wrong way round yields BadRange and no numbers,
  // which is kept apart from NoneMissing.
  for (const Case& c : cases) {
    const MissingRun run = printMissingBills(session, x, "S01", "BOOK S01", c.from, c.upto);
    EXPECT_EQ(run.outcome, c.outcome) << c.name;
    EXPECT_EQ(run.missing, c.missing) << c.name;
  }
  EXPECT_EQ(printMissingBills(session, x, "", "", 1, 3).outcome, MissingOutcome::NoBook);
  // The numeric value of "  12" (left in its ten characters) is 12.
  EXPECT_EQ(highestBillNumber(session, "S01"), 12);
}

TEST_F(MissingBillsTest, SevenMissingGiveTwoRowsOfFourAndThree) {
  numbered("S01", {right(8)});
  printMissingBills(session, x, "S01", "BOOK S01", 1, 8);
  // Numbers 1 to 7 are missing below the one bill 8, printed four to a row in ascending order.
  EXPECT_EQ(listed(), (std::vector<Texts>{{"1.0000", "2.0000", "3.0000", "4.0000"}, {"5.0000", "6.0000", "7.0000"}}));
  // A list past the row limit stops with its closing line.
  const long head = rowOf("Invoice No");
  // The limit leaves about ten rows after the heading, far fewer than the 250000 rows that the
  // list would need.
  const MissingRun cut = printMissingBills(session, x, "S01", "BOOK S01", 1, 999999, head + 10);
  // The range holds 999999 numbers and one is carried, which leaves 999998. The result keeps them
  // all; only the sheet is cut.
  EXPECT_EQ(cut.missing.size(), 999998u);
  EXPECT_GT(cut.leftOut, 0);
  // leftOut counts numbers, not rows. 999998 is 4 x 249999 + 2, so after any count of full rows
  // the rest leaves 2 when divided by four.
  EXPECT_EQ(cut.leftOut % 4, 2) << "999998 numbers, four to a row";
}

// ---- the rate log

TEST_F(SalesRegisters, RateLogListsThePeriodsChangesByDateBookAndNumber) {
  table("prd").appendRecord({{"code", Value("PR0003")}, {"icode", Value("CODE3")}, {"name", Value("CHARGER")}});
  table("mas").appendRecord({{"code", Value("A00001")}, {"name", Value("ANAND")}});
  engine::Table* users = session.workspace().byAlias("unames");
  ASSERT_NE(users, nullptr);
  users->appendRecord({{"code", Value("U1")}, {"name", Value("CLERK ONE")}});
  // Builds one log record. edate is the date followed by 101530, which must print as the time
  // 10:15:30, and the bill date stays 1 April whatever the date of the change.
  auto logRow = [&](const char* date, const char* bn, const char* bookCode, const char* kind, const char* product) {
    return std::vector<std::pair<std::string, Value>>{
        {"date", Value(date)},        {"edate", Value(std::string(date) + "101530")}, {"bn", Value(bn)},
        {"bndt", Value("20240401")},  {"oldrate", Value("100.00")},                   {"newrate", Value("95.5")},
        {"f_mprd", Value(product)},   {"f_mbook", Value(bookCode)},                   {"f_mas", Value("A00001")},
        {"ucode", Value("U1")},       {"bksubtype", Value(kind)}};
  };
  // Entered out of order on purpose of the sort: the expected order is by date, then book, then
  // bill number. The row of 1 March lies before the period, so four of the five remain.
  std::vector<std::vector<std::pair<std::string, Value>>> rows = {
      logRow("20240406", "5", "S01", "SLI", "PR0003"), logRow("20240405", "9", "S04", "SIP", "PR0003"),
      logRow("20240405", "3", "S04", "SLI", "PR9999"), logRow("20240405", "8", "S01", "SLI", "PR0003"),
      logRow("20240301", "1", "S01", "SLI", "PR0003")};
  {
    // The open object lives only inside this block. The rows are appended and flushed, and the
    // object is gone, before rateLog() is called.
    lines::PieceTableOpen open(session, "trtlog");
    engine::Table* log = session.workspace().byAlias("trtlog");
    ASSERT_NE(log, nullptr);
    for (auto& r : rows) log->appendRecord(r);
    log->flush();
  }
  const std::vector<RateLogRow> got = rateLog(session, "20240405", "20240430");
  ASSERT_EQ(got.size(), 4u);
  std::vector<std::string> order;
  for (const RateLogRow& r : got) order.push_back(r.book + " " + r.billNo);
  // The kind decides the text before the book's name: SLI gives "INV-" and SIP gives "CHL-". Bill
  // 3 precedes 9 within S04 although it was logged after it.
  EXPECT_EQ(order, (std::vector<std::string>{"INV-BOOK S01 8", "INV-BOOK S04 3", "CHL-BOOK S04 9", "INV-BOOK S01 5"}));
  EXPECT_EQ(got[0].date, "05/04/2024 10:15:30");
  EXPECT_EQ(got[0].billDate, "01/04/2024");
  EXPECT_EQ(got[0].oldRate, "    100.00");
  // Rates are right-aligned in ten characters with two decimals, so the stored 95.5 gains a zero.
  EXPECT_EQ(got[0].newRate, "     95.50");
  EXPECT_EQ(got[0].product, "CODE3           CHARGER");
  EXPECT_EQ(got[0].user, "CLERK ONE");
  EXPECT_EQ(got[0].party, "ANAND");
  // The row itself is kept when its product cannot be found; only the product text is empty.
  EXPECT_EQ(got[1].product, "") << "a product not in the master";
  EXPECT_TRUE(rateLog(session, "20240501", "20240531").empty());
}

}  // namespace
}  // namespace orv::programs::registers

/*
 * Builds small companies in temporary tables, prints the line-level registers and VAT 12 from
 * them, and checks the resulting workbook cell by cell. A test writes headers with sale or
 * purchase and their lines with saleLine or purchaseLine, tied together by unq. A print then runs
 * on the fixture's session and its one workbook x, and the expectations read x back by row,
 * counted from a heading found by its text. Since that search takes the first match, a test reads
 * what it needs from one print before it starts the next. A few tests skip the workbook and check
 * the gather behind it, scanLines, directly.
 */
#include "programs/vat/line_registers.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "../accounts/golden.h"
#include "data/company_globals.h"
#include "vat_fixture.h"

namespace orv::programs::vat {
namespace {

using engine::Value;
using accounts::testing::expectGolden;
using accounts::testing::rowTexts;
using accounts::testing::workbookText;
using testing::Doc;
using testing::Part;
using testing::VatCompany;
using Texts = std::vector<std::string>;

// One line of a document; fields left empty stay blank.
struct Ln {
  // The tests fill this struct by position in brace lists, so the order of the fields is part of
  // every call. Amounts and quantities are the text to be stored, which lets a test store leading
  // blanks or a minus sign.
  std::string unq, product, category, qty, rate, amt, lstamt;
  // The defaults let a plain goods line stop after lstamt. With ttype "O" a note's line counts as
  // money only, and the registers show desa where the product name would stand.
  std::string ttype = "", desa = "";
  // The sold bill that a return line refers to: number, date as yyyymmdd, amount and tax. VAT 12
  // prints them in columns 2, 3, 6 and 7, beside the return's own figures.
  std::string srBn = "", srBndt = "", srAmt = "", srTax = "";
};

// Gives each test the same masters and empty line tables. The headers come from VatCompany's sale
// and purchase, the lines from the helpers here, and nothing checks that the two agree, so a test
// can write a line without a header or a header without lines.
class LineRegistersTest : public VatCompany {
 protected:
  // The base must run first, because it provides the company whose tables are cleared and filled
  // here. The odd entries serve particular tests: S12 is a service category, P00002 is out of
  // state, P00003 has no TIN, and C00001 stands as a contra account.
  void SetUp() override {
    VatCompany::SetUp();
    // Row counts and totals are compared exactly, so lines, products and makes must start out
    // empty.
    for (const char* alias : {"twsll", "tpurl", "prd", "cmp"}) clear(alias);
    taxCategory("T05", "5.00", "VAT 5%");
    taxCategory("T14", "14.00", "VAT 14%");
    taxCategory("S12", "12.36", "S.TAX", true);
    dealer("P00001", "ANAND TRADERS", "27110000001", "NASIK", "ANAND");
    dealer("P00002", "OUTSIDE SUPPLIERS", "29000000002", "BANGALORE", "OUTSIDE", true);
    dealer("P00003", "BHARAT STORES", "", "PUNE", "BHARAT");
    dealer("C00001", "SALES RETURNS A/C", "", "", "");
    table("cmp").appendRecord({{"code", Value("M01")}, {"name", Value("SONY")}});
    product("PR0001", "TV 32 INCH", "M01");
    product("PR0002", "REMOTE", "M01");
    product("PR0003", "CABLE", "M99");  // a make that is not in the master
  }
  // The "S" in cstlst is what makes a category a service. Amounts under it go to the sales
  // register's columns 15 and 17 instead of the goods columns 14 and 16.
  void taxCategory(const std::string& code, const std::string& rate, const std::string& shrt, bool service = false) {
    table("stc").appendRecord({{"code", Value(code)}, {"name", Value("CATEGORY " + code)}, {"strate", Value(rate)},
                               {"shrtname", Value(shrt)}, {"cstlst", Value(service ? "S" : "")}});
  }
  // The outOfState flag belongs to the party and is separate from the flag on a document's header.
  // The purchase register heeds both, so the tests set them independently.
  void dealer(const std::string& code, const std::string& name, const std::string& tin, const std::string& city,
               const std::string& shrt, bool outOfState = false) {
    table("mas").appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"rstno", Value(tin)},
                               {"city", Value(city)}, {"shrtnm", Value(shrt)}, {"outofstat", Value(outOfState)}});
  }
  void product(const std::string& code, const std::string& name, const std::string& make) {
    table("prd").appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"f_mcmpny", Value(make)}});
  }
  // Sale and purchase lines share the same field names, so one writer serves both and the flag
  // merely picks the table. Records are appended, which makes the order of the calls the order of
  // entry that the gather has to keep.
  void line(bool sales, const Ln& l) {
    table(sales ? "twsll" : "tpurl")
        .appendRecord({{"unq", Value(l.unq)},       {"f_mprd", Value(l.product)}, {"f_mstcat", Value(l.category)},
                       {"qty", Value(l.qty)},       {"rate", Value(l.rate)},      {"amt", Value(l.amt)},
                       {"lstamt", Value(l.lstamt)}, {"ttype", Value(l.ttype)},    {"desa", Value(l.desa)},
                       {"sr_bn", Value(l.srBn)},    {"sr_bndt", Value(l.srBndt)}, {"sr_amt", Value(l.srAmt)},
                       {"sr_tax", Value(l.srTax)}});
  }
  void saleLine(const Ln& l) { line(true, l); }
  void purchaseLine(const Ln& l) { line(false, l); }

  // The default period is April 2024, where most of the documents are dated. A smaller lastRow
  // makes the sheet end early, so the row limit can be tested with a handful of lines.
  LineRun account(RegisterMode mode, const std::string& from = "20240401", const std::string& to = "20240430",
                  long lastRow = report::kLastRow) {
    return printAccountRegister(session, x, mode, from, to, lastRow);
  }
  LineRun notes(NoteRegister reg, NoteChoice choice = NoteChoice::All, const std::string& from = "20240401",
                const std::string& to = "20240430") {
    return printNoteRegister(session, x, reg, choice, from, to);
  }
  Texts row(long n) { return rowTexts(x, n); }
  // The first row whose first cell is `text` (0 when none).
  long rowOf(const std::string& text) {
    // Looks at column 1 alone, so the headings "VAT BILL NO", "NO" and "SR. NO" can serve as
    // anchors, as can titles and period lines that start a row.
    for (const report::Cell& c : x.workbook().cells)
      if (c.column == 1 && c.value == text) return c.row;
    // A test can use 0 to show that a text was not printed. firstRow adds 1 or 2 without looking
    // at it, so with a missing heading it points into the top of the sheet.
    return 0;
  }
  // The first row below the column headings (and their number row).
  long firstRow(const std::string& firstHeading, bool numberRow) { return rowOf(firstHeading) + (numberRow ? 2 : 1); }
  // The first cells of the listed rows, up to the total row.
  Texts firstCells(long first) {
    Texts out;
    // Has no upper bound of its own: it ends at the "Total" in the third cell, or at a row that is
    // empty or shorter than three cells. The size has to be tested before t[2] is read.
    for (long n = first;; ++n) {
      const Texts t = row(n);
      if (t.empty() || t.size() < 3 || t[2] == "Total") break;
      out.push_back(t[0]);
    }
    return out;
  }

  // The company heading is given here, so the rows above the list are the same for every test. All
  // prints of a test go into this one workbook.
  report::xmlobj x{session, report::CompanyHeading{"VAT TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
};

// Columns 5 to 11 belong to the line: make, product, quantity, rate, amount, category and tax.
// These seven blanks stand there for a document that has no lines.
const Texts kNoLine(7, "");

// Columns a..b (1-based, inclusive) of a row.
Texts part(const Texts& row, std::size_t a, std::size_t b) {
  // A row that is too short comes back whole, so the comparison fails and shows the row instead of
  // reading past its end. Otherwise part(row, 5, 11) takes indexes 4 to 10, seven cells. The first
  // column must be at least 1.
  if (row.size() < b) return row;
  return Texts(row.begin() + static_cast<long>(a - 1), row.begin() + static_cast<long>(b));
}

// Texts a..b joined: the 19 cells of a row from its parts.
Texts cells(std::initializer_list<Texts> parts) {
  // The 19-column rows are put together from 4 document cells, 7 line cells and 8 figures of the
  // document. The short note layout uses 6 and 3, which makes 9.
  Texts out;
  for (const Texts& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A screen knows two modes, and whatever it does not recognise falls to its return register: "PUR"
// on the sales screen gives SCR, and so does an empty mode. Trailing blanks do not count, so "SAL
// " is still SAL.
TEST_F(LineRegistersTest, ModesFollowTheScreenThatReadsThem) {
  struct Case {
    std::string mode21;
    RegisterMode sales, purchases;
  } cases[] = {
      {"SAL", RegisterMode::SAL, RegisterMode::PCR}, {"SCR", RegisterMode::SCR, RegisterMode::PCR},
      {"PUR", RegisterMode::SCR, RegisterMode::PUR}, {"PCR", RegisterMode::SCR, RegisterMode::PCR},
      {"", RegisterMode::SCR, RegisterMode::PCR},    {"SAL ", RegisterMode::SAL, RegisterMode::PCR},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(salesScreenMode(c.mode21), c.sales) << c.mode21;
    EXPECT_EQ(purchaseScreenMode(c.mode21), c.purchases) << c.mode21;
  }
  EXPECT_EQ(registerCaption(RegisterMode::SCR), "Sales Return Register");
  EXPECT_EQ(registerTitle(RegisterMode::PCR), "PURCHASE RETURN REGISTER WITHIN STATE");
  EXPECT_EQ(registerHeadings(Side::Sales).size(), 19u);
  EXPECT_EQ(registerHeadings(Side::Purchases).back(), "DIFF.");
  // With the flag set, the third heading ends in a blank, and that blank is part of the expected
  // text.
  EXPECT_EQ(registerHeadings(Side::Sales, true)[2], "NAME ");
}

// A document of three lines: three rows, the document's figures on the
// first only, counted once in the total line.
TEST_F(LineRegistersTest, ThreeLinesGiveThreeRowsAndTheDocumentCountsOnce) {
  // The figures in columns 12 to 19 come from the header. addamt has column 13 to itself as
  // 10.0000, while column 18 shows 1.0000 for the other extras. The net is printed as stored,
  // 1050.00, and not worked out again from the columns.
  sale({"000001", "S01", "20240405", "7", "P00001", "1000.00", "50.00", "1050.00", {{"T05", "1000.00", "50.00"}},
        false, 0,
        {{"addamt", "10.00"}, {"labour", "5.00"}, {"less", "3.00"}, {"discount", "2.00"}, {"cramt1", "1.00"},
         {"roamt", "0.50"}, {"dramt1", "0.50"}}});
  saleLine({"000001", "PR0001", "T05", "2", "300", "600.00", "30.00"});
  saleLine({"000001", "PR0002", "T05", "4", "50", "200.00", "10.00"});
  saleLine({"000001", "PR0001", "T05", "1", "200", "200.00", "10.00"});
  sale({"000002", "S01", "20240406", "8", "P00003", "100.00", "5.00", "105.00", {{"T05", "100.00", "5.00"}}});
  saleLine({"000002", "PR0002", "T05", "2", "50", "100.00", "5.00"});
  const LineRun run = account(RegisterMode::SAL);
  EXPECT_EQ(run.documents, 2);
  EXPECT_EQ(run.rows, 4);
  // Everything is counted from the first listed row f: the number row is at f - 1, the period at f
  // - 3 and the title at f - 4. Four lines are listed, so the total stands at f + 4.
  const long f = firstRow("VAT BILL NO", true);
  EXPECT_EQ(row(f - 1).back(), "19");
  const Texts doc1 = {"7", "05/04/2024", "ANAND TRADERS", "27110000001"};
  const Texts empty8(8, "");
  EXPECT_EQ(row(f), cells({doc1,
                           {"SONY", "TV 32 INCH", "2.0000", "300.0000", "600.0000", "VAT 5%", "30.0000"},
                           {"1000.0000", "10.0000", "1000.0000", "", "50.0000", "", "1.0000", "1050.0000"}}));
  // The second and third lines repeat the bill number, date, party and TIN but leave the eight
  // document columns empty. Adding up a column of the sheet therefore gives the same sum as the
  // total line.
  EXPECT_EQ(row(f + 1), cells({doc1, {"SONY", "REMOTE", "4.0000", "50.0000", "200.0000", "VAT 5%", "10.0000"}, empty8}));
  EXPECT_EQ(row(f + 2), cells({doc1, {"SONY", "TV 32 INCH", "1.0000", "200.0000", "200.0000", "VAT 5%", "10.0000"},
                               empty8}));
  EXPECT_EQ(row(f + 3)[0], "8");
  EXPECT_EQ(row(f + 3)[11], "100.0000");
  // Column 11 of the total line: the documents' tax (55), not the lines'.
  EXPECT_EQ(row(f + 4), cells({{"", "", "Total", ""}, {"", "", "", "", "", "", "55.0000"},
                               {"1100.0000", "10.0000", "1100.0000", "", "55.0000", "", "1.0000", "1155.0000"}}));
  EXPECT_EQ(row(f + 5), Texts{});
  EXPECT_EQ(row(f - 4)[0], "SALES REGISTER WITHIN STATE");
  EXPECT_EQ(row(f - 3)[0], "FROM :01/04/2024 To 30/04/2024");
  // Printing also leaves the period in the session's company globals, both as dates and as the
  // ready-made text. The test pins this because it is a side effect outside the workbook.
  const data::CompanyGlobals& g = data::companyGlobals(session);
  EXPECT_EQ(g.date1, "20240401");
  EXPECT_EQ(g.cdate2.asText(), "20240430");
  EXPECT_EQ(g.frmto, "FROM :01/04/2024 To 30/04/2024");
}

// Lines of documents written in turns are gathered document by document,
// each in the order of entry, with what a few of them carry beside.
TEST_F(LineRegistersTest, LinesWrittenInTurnsComeDocumentByDocumentInEntryOrder) {
  // The documents are entered out of date order on purpose. 000001 is dated the 6th, the other two
  // of the mode the 5th, so the scan must give 000002, 000003, 000001.
  sale({"000001", "S01", "20240406", "9", "P00001", "0", "0", "0"});
  sale({"000002", "S01", "20240405", "3", "P00003", "0", "0", "0"});
  sale({"000003", "S01", "20240405", "4", "P00003", "0", "0", "0"});  // no lines
  sale({"000004", "S40", "20240405", "5", "P00003", "0", "0", "0"});  // a book the mode leaves out
  saleLine({"000001", "PR0001", "T05", "1", "10", "10.00", "0.50"});
  saleLine({"000002", "PR0002", "T05", "2", "20", "40.00", "2.00"});
  saleLine({"000004", "PR0002", "T05", "2", "20", "40.00", "2.00"});
  // The amount has leading blanks and must still be read as -725 paise. The product, quantity and
  // rate are blank and come out as an empty name and zeros, while ttype "O" and the particular are
  // kept.
  saleLine({"000001", "", "T14", "", "", "   -7.25", "", "O", "FREIGHT"});
  Ln back{"000002", "PR0003", "T05", "1.125", "3.5", "3.94", "0.20"};
  back.srBn = "12";
  back.srBndt = "20240301";
  back.srAmt = "100.00";
  back.srTax = "5.00";
  saleLine(back);
  saleLine({"000001", "PR0002", "T05", "3", "1", "3.00", "0.15"});
  saleLine({"000009", "PR0002", "T05", "3", "1", "3.00", "0.15"});  // no such document
  const LineScan scan = scanLines(session, modeSelection(RegisterMode::SAL, "20240401", "20240430"));
  ASSERT_EQ(scan.docs.size(), 3u);
  // A flat copy of one scanned line with its product and its extras looked up. The defaulted
  // comparison lets a whole document be checked in one expectation.
  struct Seen {
    std::string unq, product;
    Decimal qty, rate;
    Amount amt;
    char ttype;
    std::string desa, srBn;
    Amount srAmt;
    bool operator==(const Seen&) const = default;
  };
  auto seen = [&](const RegisterDoc& d) {
    std::vector<Seen> out;
    // A RegisterLine holds references, not texts: scan.product turns its product into a name, and
    // scan.moreOf fetches the particular and the sold bill. For a line without either, moreOf
    // still gives an entry, a blank one.
    for (const RegisterLine& l : scan.linesOf(d)) {
      const LineMore& m = scan.moreOf(l);
      out.push_back({d.unq, scan.product(l.product).name, l.qty, l.rate, l.amt, l.ttype, m.desa, m.srBn, m.srAmt});
    }
    return out;
  };
  using Lines = std::vector<Seen>;
  EXPECT_EQ(seen(scan.docs[0]),
            (Lines{{"000002", "REMOTE", Decimal::ofStored("2"), Decimal::ofStored("20"), Amount::rupees(40), ' ', "", "", Amount()},
                   {"000002", "CABLE", Decimal::ofStored("1.125"), Decimal::ofStored("3.5"), Amount::fromPaise(394), ' ',
                    "", "12", Amount::rupees(100)}}));
  // A document without lines stays in the scan with an empty range, because the register still has
  // to print a row for it.
  EXPECT_TRUE(seen(scan.docs[1]).empty());
  EXPECT_EQ(scan.docs[1].unq, "000003");
  EXPECT_EQ(seen(scan.docs[2]),
            (Lines{{"000001", "TV 32 INCH", Decimal::ofStored("1"), Decimal::ofStored("10"), Amount::rupees(10), ' ', "", "", Amount()},
                   {"000001", "", Decimal(), Decimal(), Amount::fromPaise(-725), 'O', "FREIGHT", "", Amount()},
                   {"000001", "REMOTE", Decimal::ofStored("3"), Decimal::ofStored("1"), Amount::rupees(3), ' ', "", "", Amount()}}));
  // Seven lines were written. The one of 000004 drops out with its book S40, the one of 000009
  // because it has no header, and five remain.
  EXPECT_EQ(scan.lines.size(), 5u);
}

// Over 100,000 line rows the gather reads the table in parts on threads of
// their own; a document whose lines lie in several parts keeps them in the
// order of entry, and the documents keep theirs.
TEST_F(LineRegistersTest, LinesReadInPartsKeepTheOrderOfEntry) {
  sale({"000001", "S01", "20240406", "2", "P00001", "0", "0", "0"});
  sale({"000002", "S01", "20240405", "1", "P00003", "0", "0", "0"});
  engine::Table& l = table("twsll");
  // Must stay above the 100,000 rows from which the table is read in parts. With fewer rows the
  // test would pass without touching that path.
  constexpr int kRows = 120000;
  for (int i = 0; i < kRows; ++i) {
    // Document 000002 takes every third row, 000001 the others; qty counts
    // the rows in the order written.
    l.appendRecord({{"unq", Value(i % 3 == 0 ? "000002" : "000001")}, {"f_mprd", Value("PR0001")},
                    {"qty", Value(std::to_string(i))}, {"amt", Value("1.00")}});
  }
  const LineScan scan = scanLines(session, modeSelection(RegisterMode::SAL, "20240401", "20240430"));
  ASSERT_EQ(scan.docs.size(), 2u);
  EXPECT_EQ(scan.docs[0].unq, "000002");
  ASSERT_EQ(scan.lines.size(), static_cast<std::size_t>(kRows));
  for (std::size_t d = 0; d < 2; ++d) {
    const auto lines = scan.linesOf(scan.docs[d]);
    // Rows 0, 3, 6 and so on belong to 000002, which its earlier date puts first: 40,000 lines for
    // it and 80,000 for 000001.
    ASSERT_EQ(lines.size(), d == 0 ? kRows / 3u : kRows - kRows / 3u);
    // Starting at -1 lets the row with quantity 0 pass the ascending check. Faults are counted and
    // checked once per document, so a broken order gives one message and not thousands.
    long previous = -1, wrong = 0;
    for (const RegisterLine& line : lines) {
      const long q = static_cast<long>(line.qty.rounded(0).units());
      // The quantity is the number of the row as written, so it proves two things: it must rise
      // strictly within a document, and its remainder by 3 must fit the document the line was put
      // under.
      if (q <= previous || (q % 3 == 0) != (d == 0)) ++wrong;
      previous = q;
    }
    EXPECT_EQ(wrong, 0) << scan.docs[d].unq;
  }
}

// Over many line rows read in parts, the rare lines with a particular or a
// sold bill keep their own (each part keeps those it read), deleted lines
// stay out, and lines of documents outside the range stay out too.
TEST_F(LineRegistersTest, LinesReadInPartsKeepTheirParticulars) {
  sale({"000001", "S01", "20240406", "2", "P00001", "0", "0", "0"});
  sale({"000002", "S01", "20240405", "1", "P00003", "0", "0", "0"});
  sale({"000003", "S01", "20240505", "3", "P00003", "0", "0", "0"});  // after the range
  engine::Table& l = table("twsll");
  constexpr int kRows = 210000;
  for (int i = 0; i < kRows; ++i) {
    const std::string n = std::to_string(i);
    // Remainders decide the owner, with 7 tested first: row 14 goes to 000003, which lies outside
    // the period, row 4 to 000001 and row 5 to 000002. Each document's lines are thus spread over
    // the whole table.
    const char* unq = i % 7 == 0 ? "000003" : i % 2 == 0 ? "000001" : "000002";
    std::vector<std::pair<std::string, Value>> fields = {
        {"unq", Value(unq)}, {"qty", Value(n)}, {"amt", Value("1.00")}};
    // Rows 1, 5001, 10001 and so on carry a sold bill, and the row after each carries a
    // particular. The row number is part of the text, so an entry attached to the wrong line is
    // noticed.
    if (i % 5000 == 1) fields.push_back({"sr_bn", Value("B" + n)});
    if (i % 5000 == 2) fields.insert(fields.end(), {{"ttype", Value("O")}, {"desa", Value("NOTE " + n)}});
    l.appendRecord(fields);
  }
  // Every 1000th row is marked deleted.
  for (int i = 3; i < kRows; i += 1000) {
    // Record numbers start at 1 while i starts at 0, hence the + 1. The deleted rows leave
    // remainder 3 by 1000, so none of them is a row with a sold bill or a particular.
    l.go(static_cast<std::uint32_t>(i + 1));
    l.deleteRecord();
  }
  const LineScan scan = scanLines(session, modeSelection(RegisterMode::SAL, "20240401", "20240430"));
  ASSERT_EQ(scan.docs.size(), 2u);
  long expected = 0, wrong = 0, particulars = 0;
  // The comparison's result is added as 0 or 1. Of 210,000 rows, 30,000 belong to 000003, and 180
  // of the 210 deleted rows belong to the other two documents, which leaves 179,820.
  for (int i = 0; i < kRows; ++i) expected += i % 7 != 0 && i % 1000 != 3;
  for (const RegisterDoc& d : scan.docs)
    for (const RegisterLine& line : scan.linesOf(d)) {
      const long q = static_cast<long>(line.qty.rounded(0).units());
      const std::string n = std::to_string(q);
      const LineMore& m = scan.moreOf(line);
      // The expected texts are worked out again from the quantity by the rule used for writing. A
      // line without extras must give two empty texts, so an entry that strays to a neighbouring
      // line counts as wrong too.
      const std::string bn = q % 5000 == 1 ? "B" + n : "", desa = q % 5000 == 2 ? "NOTE " + n : "";
      if (q % 7 == 0 || q % 1000 == 3 || (q % 2 == 0) != (d.unq == "000001") || m.srBn != bn || m.desa != desa)
        ++wrong;
      particulars += !m.srBn.empty() || !m.desa.empty();
    }
  EXPECT_EQ(static_cast<long>(scan.lines.size()), expected);
  EXPECT_EQ(wrong, 0);
  // Of the rows with a particular, those of document 000003 are out.
  long kept = 0;
  // There are 42 rows of each kind, 84 together, and 6 of each kind fall to document 000003, so 72
  // are kept.
  for (int i = 0; i < kRows; ++i) kept += (i % 5000 == 1 || i % 5000 == 2) && i % 7 != 0 && i % 1000 != 3;
  EXPECT_EQ(particulars, kept);
  // Guards the test itself: if the constants were changed so that hardly any rows carried extras,
  // the equality above would prove little.
  EXPECT_GT(kept, 60);
}

// The account registers' gather leaves the particulars out and nothing
// else: the same documents, lines and figures, every line's LineMore blank.
TEST_F(LineRegistersTest, AccountGatherLeavesOnlyTheParticularsOut) {
  sale({"000001", "S01", "20240405", "1", "P00001", "10.00", "0.50", "10.50", {{"T05", "10.00", "0.50"}}});
  sale({"000002", "S02", "20240406", "2", "P00003", "0", "0", "0"});
  saleLine({"000001", "PR0001", "T05", "1.5", "10", "15.00", "0.75"});
  saleLine({"000001", "", "T14", "", "", "-7.25", "", "O", "FREIGHT"});
  Ln back{"000002", "PR0003", "T05", "1.125", "3.5", "3.94", "0.20"};
  back.srBn = "12";
  back.srBndt = "20240301";
  back.srAmt = "100.00";
  back.srTax = "5.00";
  saleLine(back);
  const LineScan full = scanLines(session, modeSelection(RegisterMode::SAL, "20240401", "20240430"));
  // The same documents are gathered twice. accountSelection is the gather without particulars, and
  // modeSelection is the full one it is measured against.
  const LineScan account = scanLines(session, accountSelection(RegisterMode::SAL, "20240401", "20240430"));
  ASSERT_EQ(full.docs.size(), 2u);
  ASSERT_EQ(account.docs.size(), full.docs.size());
  ASSERT_EQ(account.lines.size(), 3u);
  ASSERT_EQ(full.lines.size(), 3u);
  for (std::size_t d = 0; d < full.docs.size(); ++d) {
    EXPECT_EQ(account.docs[d].unq, full.docs[d].unq);
    EXPECT_EQ(account.docs[d].goodsValue, full.docs[d].goodsValue);
    EXPECT_EQ(account.docs[d].lineCount, full.docs[d].lineCount);
  }
  long withMore = 0;
  for (std::size_t i = 0; i < full.lines.size(); ++i) {
    const RegisterLine &a = account.lines[i], &f = full.lines[i];
    // Both gathers keep the same order, so lines can be compared by index. The tie covers the
    // fields held in the line itself, and `more` is left out because it is meant to differ.
    EXPECT_EQ(std::tie(a.product, a.category, a.ttype, a.qty, a.rate, a.amt, a.lstamt),
              std::tie(f.product, f.category, f.ttype, f.qty, f.rate, f.amt, f.lstamt))
        << i;
    // Zero in `more` means that the line has no extras, and moreOf must then give a blank entry
    // rather than that of some other line.
    EXPECT_EQ(a.more, 0u) << i;
    const LineMore& m = account.moreOf(a);
    EXPECT_TRUE(m.desa.empty() && m.srBn.empty() && m.srBndt.empty() && m.srAmt.isZero()) << i;
    withMore += f.more != 0;
  }
  // The full gather has both lines' particulars.
  EXPECT_EQ(withMore, 2);
}

// The books of a mode, and the sales screen's out-of-state documents.
TEST_F(LineRegistersTest, ModesTakeTheirBooks) {
  // Each document gets a bill number of its own, because firstCells reads back column 1 and the
  // number is how a listed book is recognised.
  struct Book {
    std::string unq, book, bn;
    int kind;
    bool outofst;
  } books[] = {
      {"000001", "S01", "1", 0, false}, {"000002", "S39", "2", 0, false}, {"000003", "SL1", "3", 0, true},
      {"000004", "S45", "4", 0, false}, {"000005", "STI", "5", 0, false}, {"000006", "S40", "6", 0, false},
      {"000007", "SCR", "7", 1, false}, {"000008", "SCR", "8", 2, false}, {"000009", "SCR", "9", 3, false},
      {"000010", "SCR", "10", 4, false}, {"000011", "SCR", "11", 5, true}, {"000012", "SDR", "12", 5, false},
  };
  for (const Book& b : books) {
    sale({b.unq, b.book, "20240405", b.bn, "P00001", "10.00", "0.50", "10.50", {{"T05", "10.00", "0.50"}}, b.outofst,
          b.kind});
    saleLine({b.unq, "PR0002", "T05", "1", "10", "10.00", "0.50"});
  }
  struct Case {
    RegisterMode mode;
    Texts listed;
  } cases[] = {
      {RegisterMode::SAL, {"1", "2", "3"}},
      {RegisterMode::SCR, {"7", "8", "9", "10", "11"}},
  };
  for (const Case& c : cases) {
    const LineRun run = account(c.mode);
    EXPECT_EQ(firstCells(firstRow("VAT BILL NO", true)), c.listed) << registerTitle(c.mode);
    EXPECT_EQ(run.documents, static_cast<long>(c.listed.size()));
  }
}

// The purchase screen leaves out bills flagged out of state and bills of a
// party flagged so, from the rows and the totals; DIFF. is empty when the
// supplier's bill amount is the net amount.
TEST_F(LineRegistersTest, PurchaseScreenKeepsWithinStateAndShowsTheDifference) {
  // The supplier's bill amount equals the net, 1052.00, so DIFF. stays empty. The extras are
  // chosen to leave 1.0000 in column 13 and 2.0000 in column 16.
  purchase({"000001", "P01", "20240405", "A1", "P00001", "1000.00", "50.00", "1052.00", {{"T05", "1000.00", "50.00"}},
            false, 0,
            {{"exduty", "5.00"}, {"disc", "2.00"}, {"tdiscamt", "1.00"}, {"schamt", "1.00"}, {"addamt", "3.00"},
             {"roamt", "0.50"}, {"less", "1.00"}, {"frtamt", "0.50"}, {"billamt", "1052.00"}}});
  purchaseLine({"000001", "PR0001", "T05", "2", "500", "1000.00", "50.00"});
  // The supplier billed 228.50 against a net of 228.00, so DIFF. shows 0.5000. As the first bill
  // has no difference, the total line shows the same 0.5000.
  purchase({"000002", "P02", "20240406", "B2", "P00003", "200.00", "28.00", "228.00", {{"T14", "200.00", "28.00"}},
            false, 0, {{"billamt", "228.50"}}});
  purchaseLine({"000002", "PR0002", "T14", "4", "50", "200.00", "28.00"});
  // The party is out of state, the header flag is clear.
  purchase({"000003", "P01", "20240405", "C3", "P00002", "500.00", "25.00", "525.00", {{"T05", "500.00", "25.00"}}});
  purchaseLine({"000003", "PR0001", "T05", "1", "500", "500.00", "25.00"});
  // The opposite case to the bill before it: the party is within the state but the header is
  // flagged. Either flag alone is enough to leave a bill out.
  purchase({"000004", "P01", "20240405", "D4", "P00001", "500.00", "25.00", "525.00", {{"T05", "500.00", "25.00"}},
            true});
  purchaseLine({"000004", "PR0001", "T05", "1", "500", "500.00", "25.00"});
  purchase({"000005", "PCR", "20240407", "R1", "P00001", "100.00", "5.00", "105.00", {{"T05", "100.00", "5.00"}},
            false, 1});
  purchaseLine({"000005", "PR0002", "T05", "-2", "50", "100.00", "5.00"});

  // Five purchase documents were entered. C3 and D4 are out of state and R1 belongs to the return
  // book, so two remain, with a net total of 1052.00 + 228.00 = 1280.00.
  const LineRun run = account(RegisterMode::PUR);
  EXPECT_EQ(run.documents, 2);
  const long f = firstRow("VAT BILL NO", true);
  EXPECT_EQ(row(f), cells({{"A1", "05/04/2024", "ANAND TRADERS", "27110000001"},
                           {"SONY", "TV 32 INCH", "2.0000", "500.0000", "1000.0000", "VAT 5%", "50.0000"},
                           {"1000.0000", "1.0000", "1000.0000", "50.0000", "2.0000", "1052.0000", "1052.0000", ""}}));
  EXPECT_EQ(row(f + 1)[18], "0.5000");
  EXPECT_EQ(row(f + 2), cells({{"", "", "Total", ""}, {"", "", "", "", "", "", "78.0000"},
                               {"1200.0000", "1.0000", "1200.0000", "78.0000", "2.0000", "1280.0000", "1280.5000",
                                "0.5000"}}));
  EXPECT_EQ(row(f - 4)[0], "PURCHASE REGISTER WITHIN STATE");

  account(RegisterMode::PCR);
  EXPECT_EQ(firstCells(firstRow("VAT BILL NO", true)), Texts{"R1"});
  // The quantity of a return is printed with its stored minus sign.
  EXPECT_EQ(row(firstRow("VAT BILL NO", true))[6], "-2.0000");
}

// TAX ON and S.TAX ON: goods rows and service rows apart (a row of a
// category not in the master is goods); the header's trade discount and
// scheme are not taken off again, so rows and total agree.
TEST_F(LineRegistersTest, ServiceRowsAndTaxOnAsTheSummaryRowsHoldThem) {
  // X99 has no entry in the category master and counts as goods: TAX ON is 500.00 + 50.00 = 550.00
  // and its tax 25.00 + 2.00 = 27.00. The service part, 200.00 and 24.72, has its own columns, and
  // the 20.00 and 10.00 of discounts leave the 550.00 as it is.
  sale({"000001", "S01", "20240405", "1", "P00001", "800.00", "51.72", "851.72",
        {{"T05", "500.00", "25.00"}, {"S12", "200.00", "24.72"}, {"X99", "50.00", "2.00"}}, false, 0,
        {{"tdiscamt", "20.00"}, {"schamt", "10.00"}}});
  saleLine({"000001", "PR0001", "T05", "1", "500", "500.00", "25.00"});
  saleLine({"000001", "PR0003", "S12", "1", "200", "200.00", "24.72"});
  account(RegisterMode::SAL);
  const long f = firstRow("VAT BILL NO", true);
  const Texts docCols = {"800.0000", "", "550.0000", "200.0000", "27.0000", "24.7200", "", "851.7200"};
  EXPECT_EQ(part(row(f), 12, 19), docCols);
  EXPECT_EQ(part(row(f + 2), 12, 19), docCols);
  // Column 11 of the total line repeats the goods tax alone. The 24.72 of service tax is not in
  // it, although the service line shows that amount in the same column of its own row.
  EXPECT_EQ(row(f + 2)[10], "27.0000");
  // The make not in the master leaves MAKE empty, the service category's
  // short name shows.
  EXPECT_EQ(part(row(f + 1), 5, 11),
            (Texts{"", "CABLE", "1.0000", "200.0000", "200.0000", "S.TAX", "24.7200"}));
}

// A product that no longer exists, and a document without lines: one row
// with its document columns, so the total line is the sum of the rows.
TEST_F(LineRegistersTest, VanishedProductsAndLineLessDocuments) {
  sale({"000001", "S01", "20240405", "1", "P00001", "300.00", "15.00", "315.00", {{"T05", "300.00", "15.00"}}});
  // The product code leads nowhere, so make and name are blank. Quantity, rate, amount and
  // category come from the line and are still printed.
  saleLine({"000001", "GONE01", "T05", "3", "100", "300.00", "15.00"});
  sale({"000002", "S01", "20240405", "2", "P00009", "100.00", "5.00", "105.00", {{"T05", "100.00", "5.00"}}});
  const LineRun run = account(RegisterMode::SAL);
  // The document without lines counts as a row as well. Its 105.00 is part of the 420.00 in the
  // total line, which would otherwise not match the listed rows.
  EXPECT_EQ(run.rows, 2);
  const long f = firstRow("VAT BILL NO", true);
  EXPECT_EQ(part(row(f), 5, 11),
            (Texts{"", "", "3.0000", "100.0000", "300.0000", "VAT 5%", "15.0000"}));
  // The party is not in the master either: name and TIN blank.
  EXPECT_EQ(row(f + 1), cells({{"2", "05/04/2024", "", ""}, kNoLine,
                               {"100.0000", "", "100.0000", "", "5.0000", "", "", "105.0000"}}));
  EXPECT_EQ(row(f + 2)[18], "420.0000");
  EXPECT_EQ(row(f + 2)[10], "20.0000");
}

TEST_F(LineRegistersTest, PeriodLineAndAnEmptyRange) {
  sale({"000001", "S01", "20240405", "1", "P00001", "10.00", "0.50", "10.50", {{"T05", "10.00", "0.50"}}});
  saleLine({"000001", "PR0002", "T05", "1", "10", "10.00", "0.50"});
  // A period of one day is worded as a single date instead of a range.
  account(RegisterMode::SAL, "20240405", "20240405");
  EXPECT_GT(rowOf("AS ON DATE : 05/04/2024"), 0);
  EXPECT_EQ(firstCells(firstRow("VAT BILL NO", true)), Texts{"1"});
  // From after To: the head and a total line of "Total" alone.
  const LineRun run = account(RegisterMode::SAL, "20240430", "20240401");
  // The account registers do not refuse a reversed period, as VAT 12 does: they find nothing and
  // print a total line whose zero amounts are empty cells.
  EXPECT_EQ(run.documents, 0);
  Texts total(19, "");
  total[2] = "Total";
  EXPECT_EQ(row(firstRow("VAT BILL NO", true)), total);
}

// When the sheet's last row is reached, the list stops, a closing line tells how many lines were
// left out, and the total still covers every document.
TEST_F(LineRegistersTest, RowLimitEndsTheListAndKeepsTheWholeTotals) {
  for (int i = 1; i <= 2; ++i) {
    const std::string unq = "00000" + std::to_string(i);
    sale({unq, "S01", "20240405", std::to_string(i), "P00001", "20.00", "1.00", "21.00", {{"T05", "20.00", "1.00"}}});
    saleLine({unq, "PR0002", "T05", "1", "10", "10.00", "0.50"});
    saleLine({unq, "PR0002", "T05", "1", "10", "10.00", "0.50"});
  }
  account(RegisterMode::SAL);
  const long f = firstRow("VAT BILL NO", true);
  // The first print serves to find f, as the head takes the same rows with or without a limit.
  // Four lines would fill f to f + 3. With f + 2 as the last row three are listed, the closing
  // line goes to f + 3 and the total to f + 4, both beyond the limit.
  const LineRun run = account(RegisterMode::SAL, "20240401", "20240430", f + 2);
  EXPECT_EQ(run.rows, 3);
  EXPECT_EQ(run.leftOut, 1);
  const std::string note = report::rowLimitText(f + 2, 1, "line", "lines");
  EXPECT_EQ(row(f + 3)[0], note);
  // The user is told the same text once. The first print had room for all lines and so added no
  // message.
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, note), 1);
  EXPECT_EQ(row(f + 4)[2], "Total");
  // 21.00 + 21.00: the second document counts in full although one of its lines was left out.
  EXPECT_EQ(row(f + 4)[18], "42.0000");
}

// ---- the note registers

class NoteRegistersTest : public LineRegistersTest {
 protected:
  // Sets up the notes that the later totals rest on. Five notes of 105.00 and one of 50.00 make
  // 575.00, and the four supplier notes are 42.00 each. The golden fixture builds on them too, so
  // a change here also changes the golden workbooks.
  void SetUp() override {
    LineRegistersTest::SetUp();
    // Notes to parties: one of every kind, and a row of book SDR.
    for (int kind = 1; kind <= 5; ++kind) {
      const std::string unq = "00000" + std::to_string(kind);
      sale({unq, "SCR", "20240405", std::to_string(kind), "P00001", "100.00", "5.00", "105.00",
            {{"T05", "100.00", "5.00"}}, false, kind, {{"drcode", "C00001"}}});
      // Only the first note has ttype "R" and shows its product. The others have the same product
      // code but ttype "O", so the registers must show the particular in its place.
      saleLine({unq, "PR0002", "T05", "1", "100", "100.00", "5.00", kind == 1 ? "R" : "O", "PARTICULAR"});
    }
    sale({"000006", "SDR", "20240406", "6", "P00003", "50.00", "0.00", "50.00", {}, false, 0});
    saleLine({"000006", "", "", "", "", "50.00", "", "O", "LATE PAYMENT"});
    // Notes from suppliers.
    struct Supplier {
      // The supplier register joins slno and bn in its first column, as in "12 R-45". The notes
      // are entered in slno order, which differs from the order of the references, so the sorting
      // is visible.
      std::string unq, bn, slno;
      int kind;
    } supplier[] = {{"000011", "R-45", "12", 1}, {"000012", "D-1", "13", 2}, {"000013", "DN/7", "14", 5},
                    {"000014", "OT-2", "15", 4}};
    for (const Supplier& s : supplier) {
      purchase({s.unq, "PCR", "20240408", s.bn, "P00003", "40.00", "2.00", "42.00", {{"T05", "40.00", "2.00"}}, false,
                s.kind, {{"slno", s.slno}}});
      purchaseLine({s.unq, "PR0001", "T05", "1", "40", "40.00", "2.00"});
    }
  }
};

// The kind choices: by kind on both sides, book SDR with the debit notes.
TEST_F(NoteRegistersTest, ChoicesListNotesByKind) {
  struct Case {
    NoteRegister reg;
    NoteChoice choice;
    Texts listed;
  } cases[] = {
      {NoteRegister::Detailed, NoteChoice::All, {"1", "2", "3", "4", "5", "6"}},
      {NoteRegister::Detailed, NoteChoice::Credit, {"1", "2", "3", "4"}},
      {NoteRegister::Detailed, NoteChoice::Debit, {"5", "6"}},
      {NoteRegister::Short, NoteChoice::All, {"1", "2", "3", "4", "5", "6"}},
      {NoteRegister::Short, NoteChoice::Credit, {"1", "2", "3", "4"}},
      {NoteRegister::Short, NoteChoice::Debit, {"5", "6"}},
      // One date: by the reference as stored text (right-aligned, so the
      // shorter "D-1" first).
      {NoteRegister::Supplier, NoteChoice::All, {"13 D-1", "14 DN/7", "15 OT-2", "12 R-45"}},
      {NoteRegister::Supplier, NoteChoice::Credit, {"13 D-1", "15 OT-2", "12 R-45"}},
      {NoteRegister::Supplier, NoteChoice::Debit, {"14 DN/7"}},
  };
  for (const Case& c : cases) {
    const LineRun run = notes(c.reg, c.choice);
    // The detailed layout alone has a row of column numbers under its headings, so its list starts
    // one row lower.
    const bool detailed = c.reg == NoteRegister::Detailed;
    EXPECT_EQ(firstCells(firstRow("NO", detailed)), c.listed)
        << static_cast<int>(c.reg) << " choice " << static_cast<int>(c.choice);
    EXPECT_EQ(run.documents, static_cast<long>(c.listed.size()));
    EXPECT_GT(rowOf(noteChoiceTitle(c.choice)), 0);
  }
  struct Kind {
    int crdtype;
    std::string text;
  } kinds[] = {{0, ""}, {1, "SR(CR)"}, {2, "DIS(CR)"}, {3, "RD(CR)"}, {4, "OTH(CR)"}, {5, "DRN"}, {6, ""}};
  // Kinds outside 1 to 5 have no text. 0 and 6 test both ends of that range.
  for (const Kind& k : kinds) EXPECT_EQ(noteKindText(k.crdtype), k.text) << k.crdtype;
}

// The detailed layout: a money-only line shows its particular where the
// product stands and nothing in the goods columns.
TEST_F(NoteRegistersTest, DetailedLayoutShowsMoneyLinesByTheirParticular) {
  notes(NoteRegister::Detailed);
  const long f = firstRow("NO", true);
  EXPECT_EQ(row(f), cells({{"1", "05/04/2024", "ANAND TRADERS", "27110000001"},
                           {"SONY", "REMOTE", "1.0000", "100.0000", "100.0000", "VAT 5%", "5.0000"},
                           {"100.0000", "", "100.0000", "", "5.0000", "", "", "105.0000"}}));
  // The second note's line stores a quantity, a rate, a category and a tax of 5.00, yet these
  // cells stay empty because it is a money line. The note's own tax still counts, which is why the
  // total shows 25.0000.
  EXPECT_EQ(part(row(f + 1), 5, 11),
            (Texts{"", "PARTICULAR", "", "", "100.0000", "", ""}));
  EXPECT_EQ(row(f + 5)[5], "LATE PAYMENT");
  EXPECT_EQ(row(f + 6)[2], "Total");
  EXPECT_EQ(row(f + 6)[10], "25.0000");
  EXPECT_EQ(row(f + 6)[18], "575.0000");
}

// The short layout repeats the note's columns on every line and counts its
// net once; NAME TO is the contra account's name, empty without one.
TEST_F(NoteRegistersTest, ShortLayoutRepeatsTheNoteAndNamesTheContraAccount) {
  // Two more lines for the first note. They are appended after the lines of the other notes but
  // must be listed directly below its first line.
  saleLine({"000001", "PR0001", "T05", "1", "50", "50.00", "2.50", "R"});
  saleLine({"000001", "PR0003", "T05", "1", "20", "20.00", "1.00", "R"});
  sale({"000007", "SCR", "20240409", "7", "P00003", "10.00", "0.00", "10.00", {}, false, 2, {{"drcode", "ZZZZZZ"}}});
  notes(NoteRegister::Short);
  const long f = firstRow("NO", false);
  const Texts note1 = {"1", "05/04/2024", "ANAND TRADERS", "NASIK", "SR(CR)", "SALES RETURNS A/C"};
  // The 105.0000 stands on all three rows of the note, so the last column cannot be added up on
  // the sheet. The total line counts the note once: 575.00 + 10.00 = 585.00.
  EXPECT_EQ(row(f), cells({note1, {"REMOTE", "100.0000", "105.0000"}}));
  EXPECT_EQ(row(f + 1), cells({note1, {"TV 32 INCH", "50.0000", "105.0000"}}));
  EXPECT_EQ(row(f + 2), cells({note1, {"CABLE", "20.0000", "105.0000"}}));
  EXPECT_EQ(row(f + 3)[6], "PARTICULAR");
  // Book SDR without a contra account; the note whose contra is not in the
  // master: NAME TO empty, and its line-less row.
  EXPECT_EQ(row(f + 7), (Texts{"6", "06/04/2024", "BHARAT STORES", "PUNE", "", "", "LATE PAYMENT", "50.0000",
                               "50.0000"}));
  EXPECT_EQ(row(f + 8), (Texts{"7", "09/04/2024", "BHARAT STORES", "PUNE", "DIS(CR)", "", "", "", "10.0000"}));
  EXPECT_EQ(row(f + 9), (Texts{"", "", "Total", "", "", "", "", "", "585.0000"}));

  // The four supplier notes share this date, and of them DN/7 alone is a debit note. A single day
  // gives the "AS ON DATE" wording here as well.
  notes(NoteRegister::Supplier, NoteChoice::Debit, "20240408", "20240408");
  EXPECT_GT(rowOf("AS ON DATE : 08/04/2024"), 0);
  const long s = firstRow("NO", false);
  EXPECT_EQ(row(s), (Texts{"14 DN/7", "08/04/2024", "BHARAT STORES", "PUNE", "DRN", "", "TV 32 INCH", "40.0000",
                           "42.0000"}));
}

// An empty range is no refusal for the note registers: each layout prints its headings and a total
// line at its own width, 19 or 9 cells, holding nothing but "Total".
TEST_F(NoteRegistersTest, NoNoteInRangeGivesTheHeadingsAndAnEmptyTotal) {
  for (NoteRegister reg : {NoteRegister::Detailed, NoteRegister::Short, NoteRegister::Supplier}) {
    const LineRun run = notes(reg, NoteChoice::All, "20240501", "20240531");
    EXPECT_EQ(run.documents, 0);
    const bool detailed = reg == NoteRegister::Detailed;
    Texts total(detailed ? 19 : 9, "");
    total[2] = "Total";
    EXPECT_EQ(row(firstRow("NO", detailed)), total) << static_cast<int>(reg);
  }
}

// The row limit in the note register's short layout and in VAT 12: the
// closing line, and the totals of every note.
TEST_F(NoteRegistersTest, RowLimitKeepsTheWholeTotals) {
  printNoteRegister(session, x, NoteRegister::Short, NoteChoice::All, "20240401", "20240430");
  const long f = firstRow("NO", false);
  // Six notes of one line each, with room for rows f and f + 1: two are listed and four left out,
  // while the total remains 575.00.
  const LineRun run = printNoteRegister(session, x, NoteRegister::Short, NoteChoice::All, "20240401", "20240430", f + 1);
  EXPECT_EQ(run.rows, 2);
  EXPECT_EQ(run.leftOut, 4);
  EXPECT_EQ(row(f + 2)[0], report::rowLimitText(f + 1, 4, "line", "lines"));
  EXPECT_EQ(row(f + 3), (Texts{"", "", "Total", "", "", "", "", "", "575.0000"}));

  // The first note is the one of kind 1, so VAT 12 lists its lines alone. With these two it has
  // three: the first names no sold bill, the others refer to S/9.
  for (int i = 2; i <= 3; ++i)
    saleLine({"000001", "PR0001", "T05", "-1", "10", "10.00", "0.50", "R", "", "S/9", "20240301", "10.00", "0.50"});
  ASSERT_EQ(printVat12(session, x, "20240401", "20240430").outcome, Vat12Outcome::Printed);
  const long v = rowOf("SR. NO") + 1;
  // One row fits and two are left out, but the sums cover all three: sold 10.00 + 10.00 = 20.00,
  // returned 100.00 + 10.00 + 10.00 = 120.00, and a return tax of 5.00 + 0.50 + 0.50 = 6.00.
  const Vat12Run limited = printVat12(session, x, "20240401", "20240430", v);
  EXPECT_EQ(limited.rows, 1);
  EXPECT_EQ(limited.leftOut, 2);
  EXPECT_EQ(row(v + 1)[0], report::rowLimitText(v, 2, "line", "lines"));
  EXPECT_EQ(row(v + 2), (Texts{"", "", "", "", "", "20.0000", "1.0000", "", "", "120.0000", "6.0000"}));
}

// ---- VAT 12

class Vat12Test : public LineRegistersTest {
 protected:
  Vat12Run print(const std::string& from = "20240401", const std::string& to = "20240430") {
    return printVat12(session, x, from, to);
  }
  // VAT 12 has no row of column numbers, so the list starts directly under its headings.
  long first() { return rowOf("SR. NO") + 1; }
};

TEST_F(Vat12Test, ReturnLinesBesideTheirSoldBills) {
  sale({"000001", "SCR", "20240405", "3", "P00001", "300.00", "15.00", "315.00", {}, false, 1});
  // This line stores its amount and tax with a minus sign, the next one without. Both are printed
  // as positive figures and added as such, so the returned total is 200.00 + 100.00 + 50.00 =
  // 350.00.
  saleLine({"000001", "PR0001", "T05", "-1", "200", "-200.00", "-10.00", "R", "", "S/101", "20240320", "200.00",
            "10.00"});
  saleLine({"000001", "PR0002", "T05", "-2", "50", "100.00", "5.00", "R", "", "S/102", "20240321", "100.00", "0.00"});
  sale({"000002", "SCR", "20240406", "4", "P00003", "50.00", "2.50", "52.50", {}, false, 1});
  saleLine({"000002", "PR0003", "T05", "-1", "50", "50.00", "2.50", "R"});
  // Neither a discount note nor a sale is listed.
  sale({"000003", "SCR", "20240406", "5", "P00001", "50.00", "0.00", "50.00", {}, false, 2});
  saleLine({"000003", "PR0002", "T05", "1", "50", "50.00", "0.00", "O"});
  const Vat12Run run = print();
  EXPECT_EQ(run.outcome, Vat12Outcome::Printed);
  EXPECT_EQ(run.rows, 3);
  const long f = first();
  EXPECT_EQ(row(f - 2)[1], "1. DETAILS OF SALES OUT OF WHICH SALES RETURN IS MADE");
  EXPECT_EQ(row(f - 2)[7], "2. DETAILS OF SALES RETURN");
  EXPECT_EQ(row(f - 3)[0], "VAT FORM 12  FROM :01/04/2024 To 30/04/2024");
  EXPECT_EQ(row(f), (Texts{"1", "S/101", "20/03/2024", "ANAND", "TV 32 INCH", "200.0000", "10.0000", "3",
                           "05/04/2024", "200.0000", "10.0000"}));
  // A sold-line tax of zero is an empty cell; a return line without a sold
  // bill shows the date's two slashes and empty amounts.
  EXPECT_EQ(row(f + 1), (Texts{"2", "S/102", "21/03/2024", "ANAND", "REMOTE", "100.0000", "", "3", "05/04/2024",
                               "100.0000", "5.0000"}));
  EXPECT_EQ(row(f + 2), (Texts{"3", "", "  /  /    ", "BHARAT", "CABLE", "", "", "4", "06/04/2024", "50.0000",
                               "2.5000"}));
  EXPECT_EQ(row(f + 3), (Texts{"", "", "", "", "", "300.0000", "10.0000", "", "", "350.0000", "17.5000"}));
  // The heading spans: columns 2 to 7 and 8 to 11.
  int merged = 0;
  for (const report::Cell& c : x.workbook().cells)
    if (c.row == f - 2 && (c.column == 2 || c.column == 8)) {
      // A cell's merge is the number of further columns it covers: 5 after column 2 reaches column
      // 7, and 3 after column 8 reaches column 11.
      EXPECT_EQ(c.merge, c.column == 2 ? 5 : 3);
      ++merged;
    }
  // Without this count the test would pass even if neither heading cell existed, since the check
  // inside the loop would not run.
  EXPECT_EQ(merged, 2);
}

// For two of the codes the goods column shows the make before the product name. The joining blank
// is there even without a make, so the cable, whose make is not in the master, becomes " CABLE".
TEST_F(Vat12Test, InstallationCodeNamesTheMakeFirst) {
  sale({"000001", "SCR", "20240405", "3", "P00001", "100.00", "5.00", "105.00", {}, false, 1});
  saleLine({"000001", "PR0001", "T05", "-1", "100", "100.00", "5.00", "R"});
  saleLine({"000001", "PR0003", "T05", "-1", "100", "100.00", "5.00", "R"});
  struct Case {
    std::string code, goods, noMake;
  } cases[] = {{"KQ1110", "SONY TV 32 INCH", " CABLE"}, {"KQ1114", "SONY TV 32 INCH", " CABLE"},
               {"KQ1116", "TV 32 INCH", "CABLE"},       {"", "TV 32 INCH", "CABLE"}};
  for (const Case& c : cases) {
    // The code is read from the session's globals at the time of the print, so it has to be set
    // before each one.
    data::companyGlobals(session).instsrno1 = c.code;
    print();
    EXPECT_EQ(row(first())[4], c.goods) << c.code;
    EXPECT_EQ(row(first() + 1)[4], c.noMake) << c.code;
  }
}

// Two refusals, each with a message and no workbook. The document entered here is a note of kind
// 2: the period is not empty, but it holds nothing that VAT 12 lists.
TEST_F(Vat12Test, RefusalsMakeNoWorkbook) {
  sale({"000001", "SCR", "20240405", "3", "P00001", "50.00", "0.00", "50.00", {}, false, 2});
  saleLine({"000001", "PR0002", "T05", "1", "50", "50.00", "0.00", "O"});
  struct Case {
    std::string from, to;
    Vat12Outcome outcome;
    std::string message, title;
  } cases[] = {
      {"20240430", "20240401", Vat12Outcome::BadRange, kVat12BadRange, "ORV::Error"},
      {"20240401", "20240430", Vat12Outcome::NoTransaction, kNoTransaction, ""},
  };
  for (const Case& c : cases) {
    // Clearing the recorded calls ties the message count and the last title to the current case.
    ui.calls.clear();
    const Vat12Run run = print(c.from, c.to);
    EXPECT_EQ(run.outcome, c.outcome) << c.message;
    EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, c.message), 1) << c.message;
    ASSERT_FALSE(ui.calls.empty());
    EXPECT_EQ(ui.calls.back().title, c.title);
    // x has not been printed into yet, so finding no heading shows that a refusal leaves it empty.
    // The successful print therefore has to come after this loop.
    EXPECT_EQ(rowOf("SR. NO"), 0);
  }
  // One day: the title keeps the range form.
  sale({"000002", "SCR", "20240410", "4", "P00001", "50.00", "2.50", "52.50", {}, false, 1});
  saleLine({"000002", "PR0002", "T05", "-1", "50", "50.00", "2.50", "R"});
  EXPECT_EQ(print("20240410", "20240410").outcome, Vat12Outcome::Printed);
  EXPECT_EQ(row(first() - 3)[0], "VAT FORM 12  FROM :10/04/2024 To 10/04/2024");
}

// ---- golden workbooks

class LineRegistersGolden : public NoteRegistersTest {
 protected:
  void SetUp() override {
    NoteRegistersTest::SetUp();
    // A bill with two goods categories and one service category, so the golden sales register
    // fills both groups of tax columns.
    sale({"000021", "S01", "20240402", "101", "P00001", "1500.00", "99.72", "1600.00",
          {{"T05", "1000.00", "50.00"}, {"T14", "100.00", "25.00"}, {"S12", "200.00", "24.72"}}, false, 0,
          {{"addamt", "20.00"}, {"roamt", "0.28"}, {"tdiscamt", "5.00"}}});
    saleLine({"000021", "PR0001", "T05", "2", "500", "1000.00", "50.00"});
    saleLine({"000021", "PR0002", "T14", "1", "100", "100.00", "14.00"});
    saleLine({"000021", "PR0003", "S12", "1", "200", "200.00", "24.72"});
    sale({"000022", "S02", "20240403", "102", "P00003", "300.00", "15.00", "315.00", {{"T05", "300.00", "15.00"}}});
    saleLine({"000022", "PR0002", "T05", "3", "100", "300.00", "15.00"});
    // Left without lines on purpose, so the golden sales register also contains a row with
    // document columns alone.
    sale({"000023", "S01", "20240403", "103", "P00001", "80.00", "4.00", "84.00", {{"T05", "80.00", "4.00"}}});
    // Sales and purchases are kept in separate tables, so unq 000021 can be used again here
    // without its lines mixing with those of the sale.
    purchase({"000021", "P01", "20240404", "SUP/9", "P00001", "2000.00", "100.00", "2105.00",
              {{"T05", "2000.00", "100.00"}}, false, 0, {{"frtamt", "5.00"}, {"addamt", "10.00"}, {"billamt", "2105.50"}}});
    purchaseLine({"000021", "PR0001", "T05", "4", "500", "2000.00", "100.00"});
    // The supplier is out of state, so this bill must not appear in the golden purchase register.
    purchase({"000022", "P01", "20240404", "OS/1", "P00002", "900.00", "0.00", "900.00", {{"T05", "900.00", "0.00"}}});
    purchaseLine({"000022", "PR0001", "T05", "2", "450", "900.00", "0.00"});
    // A return of bill 102 entered above. Its line names that bill's number, date, amount and tax,
    // which gives the golden VAT 12 a row with both halves filled.
    sale({"000024", "SCR", "20240412", "8", "P00003", "300.00", "15.00", "315.00", {{"T05", "300.00", "15.00"}}, false,
          1, {{"drcode", "C00001"}}});
    saleLine({"000024", "PR0002", "T05", "-3", "100", "300.00", "15.00", "R", "", "102", "20240403", "300.00",
              "15.00"});
  }
};

// Each workbook is compared right after its print, because the next print uses the same x. The
// files cover the notes of the base fixture as well as the documents added here.
TEST_F(LineRegistersGolden, Workbooks) {
  account(RegisterMode::SAL);
  expectGolden(workbookText(x), "vataccreg_s.xml");
  account(RegisterMode::SCR);
  expectGolden(workbookText(x), "vataccreg_s-scr.xml");
  account(RegisterMode::PUR);
  expectGolden(workbookText(x), "vataccreg_p.xml");
  ASSERT_EQ(printVat12(session, x, "20240401", "20240430").outcome, Vat12Outcome::Printed);
  expectGolden(workbookText(x), "vat12.xml");
  notes(NoteRegister::Detailed);
  expectGolden(workbookText(x), "vataccreg_scr.xml");
  notes(NoteRegister::Short, NoteChoice::Credit);
  expectGolden(workbookText(x), "vataccreg_scr_2.xml");
  notes(NoteRegister::Supplier);
  expectGolden(workbookText(x), "vataccreg_pcr_2.xml");
}

}  // namespace
}  // namespace orv::programs::vat

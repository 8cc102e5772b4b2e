/*
 * Checks three reports against a small company whose figures can be added up by hand: the product
 * and serial analysis, the multiple analysis and the cross-table with ledger balances. A fixture
 * fills the masters, then the documents with their lines and serial rows; a document must be
 * entered before its lines, which take their book from it. Each test runs a report into the
 * fixture's workbook and compares the rows under the headings, the outcome or the whole workbook
 * text with what is expected. Parameterised cases differ only in the options. The cross-table
 * tests replace the sales lines with a set of their own and also compare table snapshots, to show
 * that a report changes no shared data.
 */
#include "programs/registers/analysis_serial.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "../vat/vat_fixture.h"
#include "programs/registers/analysis_ledger.h"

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

// Expected rows hold the ditto mark where a row repeats the party or make of the row above; taking
// it from dittoText keeps them in step with the reports.
const std::string kDitto = dittoText(Ditto::D);
const std::string kFrom = "20240401", kTo = "20240430";

// One line of a document of either family; empty fields stay blank.
struct SerialAnalysisLine {
  // The cases initialise these by position, so the order matters. The multiple analysis adds qtyf
  // to qty and lstamt to amt: 3 and 1 show as 4.0000, 3000.00 and 150.00 as 3150.0000. The product
  // and serial analysis shows qty alone, 3.0000 for the same line.
  std::string unq, eunq, party, product, make, agent, qty, qtyf, amt, lstamt;
};

// Every field of every record of a table, to see that a report wrote nothing.
std::vector<std::string> tableText(engine::Table& t) {
  // A deleted record that the table still yields gets a trailing star, so a mere change of the
  // deletion mark also shows up as a difference. The walk moves the table's record pointer and
  // leaves it at the end.
  std::vector<std::string> out;
  for (t.goTop(); !t.eof(); t.skip()) {
    std::string row;
    for (const engine::Field& f : t.fields()) row += t.trimmed(f.name) + "|";
    out.push_back(row + (t.deleted() ? "*" : ""));
  }
  return out;
}

// A month of sales and purchases of three makes: serial-kept handsets, an
// accessory and a cable; documents of the numbered books, of a book past
// S69 and of the party-note book; a serial-kept line without serial rows.
class SerialAnalysisCompany : public vat::testing::VatCompany {
 protected:
  // The base setup must run first, as it provides the session and tables used here. The listed
  // tables are then emptied so that only the rows below can enter a report.
  void SetUp() override {
    VatCompany::SetUp();
    for (const char* alias : {"twsll", "twsld", "tpurl", "tpurld", "prd", "BATCH", "cmp", "agm", "agt", "lgr"})
      clear(alias);
    // Books on both sides of the counted range are set up, S05 and S62 for the cross-table tests
    // further down.
    for (const char* code : {"S01", "S02", "S05", "S62", "S65", "S70", "SCR", "P01", "PCR"}) book(code, "");
    auto master = [&](const char* alias, const char* code, const char* name) {
      table(alias).appendRecord({{"code", Value(code)}, {"name", Value(name)}});
    };
    master("cmp", "C01", "NOKIA");
    master("cmp", "C02", "CELLTECH");
    master("cmp", "C03", "ZETA");
    master("agt", "A00001", "SURESH");
    master("agm", "R01", "RETAILERS");
    master("agm", "R02", "DEALERS");
    master("agm", "R09", "EMPTY GROUP");
    account("K00001", "RAVI MOBILES", "PUNE", "R01");
    account("K00002", "ASHA STORES", "NASIK", "R01");
    account("K00003", "ZED TRADERS", "PUNE", "R01");  // no sale
    account("K00004", "OTHER TRADERS", "PUNE", "R02");
    product("P00001", "HANDSET A", "C01", true);
    product("P00002", "CHARGER", "C01", false);
    product("P00003", "CABLE", "C02", false);
    product("P00004", "HANDSET Z", "C03", true);
    // The code is eight fixed characters and one digit, so the loop cannot go past 9 without
    // changing the code's width. Code 000000901 reads IMEI1 in the reports.
    for (int i = 1; i <= 9; ++i)
      table("BATCH").appendRecord({{"code", Value("00000090" + std::to_string(i))},
                                   {"batch", Value("IMEI" + std::to_string(i))}});

    // sale() has to come before line() and serial() for the same unq, since both look up the book,
    // and serial() also the date and bill number, in what sale() stored.
    sale("000001", "S01", "20240405", "1", "K00001");
    // Three serial rows go with a qty of 3, while the free piece in qtyf has none. Only this line
    // names a salesman, which the make and salesman case relies on.
    line(true, {"000001", "000000001", "K00001", "P00001", "C01", "A00001", "3", "1", "3000.00", "150.00"});
    line(true, {"000001", "000000002", "K00001", "P00002", "C01", "", "2", "", "200.00", ""});
    serial(true, "000001", "000000001", "000000901");
    serial(true, "000001", "000000001", "000000902");
    serial(true, "000001", "000000001", "000000903");
    // A document without serial rows.
    sale("000002", "S01", "20240410", "2", "K00002");
    // The cable is the one line of its bill and has no serial row, so the serial analysis drops
    // the bill while the multiple analysis lists it with 5.0000.
    line(true, {"000002", "000000003", "K00002", "P00003", "C02", "", "5", "", "50.00", ""});
    // Book S65 counts; this one of another branch.
    sale("000003", "S65", "20240412", "3", "K00002");
    // The branch is passed by hand here and must be the same for the line and its serial row; the
    // others take 000001 by default.
    line(true, {"000003", "000000004", "K00002", "P00004", "C03", "", "1", "", "900.00", ""}, "000002");
    serial(true, "000003", "000000004", "000000909", "000002");
    // Book S70 and the party-note book never count.
    sale("000004", "S70", "20240413", "4", "K00001");
    line(true, {"000004", "000000005", "K00001", "P00001", "C01", "", "1", "", "1000.00", ""});
    serial(true, "000004", "000000005", "000000904");
    sale("000005", "SCR", "20240415", "5", "K00001", 1);
    line(true, {"000005", "000000006", "K00001", "P00001", "C01", "", "-1", "", "1000.00", ""});
    // Serial 901 was sold on bill 1 and comes back here. The expected rows show it once, under
    // bill 1, because the note's book is left out.
    serial(true, "000005", "000000006", "000000901");
    // A serial-kept line without its serial rows beside one with them.
    sale("000006", "S02", "20240420", "6", "K00001");
    // With no box ticked this line still appears, as 1.0000 without serial, bill or date, since
    // another line of the document has a serial row. With the model P00001 chosen it disappears.
    line(true, {"000006", "000000007", "K00001", "P00001", "C01", "", "1", "", "1000.00", ""});
    line(true, {"000006", "000000008", "K00001", "P00004", "C03", "", "1", "", "950.00", ""});
    serial(true, "000006", "000000008", "000000908");
    // After the period.
    sale("000007", "S01", "20240502", "7", "K00001");
    line(true, {"000007", "000000009", "K00001", "P00001", "C01", "", "1", "", "1000.00", ""});
    serial(true, "000007", "000000009", "000000905");

    // Purchases do not pass through docs_. line() and serial() know their book, date and bill
    // number from the two fixed keys 100001 and 100002, so a third purchase needs a change in both
    // helpers.
    purchase(Doc("100001", "P01", "20240403", "11", "K00001", "1800.00", "0", "1800.00"));
    line(false, {"100001", "000000101", "K00001", "P00001", "C01", "", "2", "", "1800.00", ""});
    serial(false, "100001", "000000101", "000000901");
    serial(false, "100001", "000000101", "000000902");
    purchase(Doc("100002", "PCR", "20240404", "12", "K00001", "900.00", "0", "900.00", {}, false, 1));
    line(false, {"100002", "000000102", "K00001", "P00001", "C01", "", "-1", "", "900.00", ""});
    // Serial 902 is also on the purchase bill. It stays in the purchase report with a total of
    // 2.0000, not 1.0000, because the supplier note takes no part.
    serial(false, "100002", "000000102", "000000902");
  }

  void account(const char* code, const char* name, const char* city, const char* group, const char* opbal = "0") {
    table("mas").appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"city", Value(city)},
                               {"add1", Value("MAIN ROAD")}, {"f_magm", Value(group)}, {"opbal", Value(opbal)}});
  }
  // lotwise marks a product as kept by serial; it does not create serial rows, which serial() adds
  // one by one.
  void product(const std::string& code, const std::string& name, const char* make, bool lotwise) {
    table("prd").appendRecord(
        {{"code", Value(code)}, {"name", Value(name)}, {"f_mcmpny", Value(make)}, {"lotwise", Value(lotwise)}});
  }
  // This hides the base class's sale() and calls it with zero amounts, as the reports here take
  // their figures from the lines. crdtype separates the kinds of note: 0 for a bill, and in the
  // cross-table tests 1 for a return and 2 for a discount note.
  void sale(const std::string& unq, const std::string& bk, const std::string& date, const std::string& bn,
            const std::string& party, int crdtype = 0) {
    VatCompany::sale(Doc(unq, bk, date, bn, party, "0", "0", "0", {}, false, crdtype));
    // The bill number is kept in its stored form, so the serial rows carry it in the form that
    // stored() gives.
    docs_[unq] = {bk, date, stored(bn)};
  }
  void line(bool sales, const SerialAnalysisLine& l, const char* branch = "000001") {
    // For a sale an unq that was never entered would create an empty entry here and give the line
    // a blank book instead of failing. For a purchase every key other than 100001 goes to PCR.
    const std::string bk = sales ? docs_[l.unq][0] : (l.unq == "100001" ? "P01" : "PCR");
    table(sales ? "twsll" : "tpurl")
        .appendRecord({{"unq", Value(l.unq)},     {"eunq", Value(l.eunq)},       {"f_mas", Value(l.party)},
                       {"f_mprd", Value(l.product)}, {"f_mcmpny", Value(l.make)}, {"f_magt", Value(l.agent)},
                       {"f_mbrnch", Value(branch)}, {"f_mbook", Value(bk)},      {"qty", Value(l.qty)},
                       {"qtyf", Value(l.qtyf)},   {"amt", Value(l.amt)},         {"lstamt", Value(l.lstamt)}});
  }
  // One call stands for one piece, so qty is fixed at 1 and a line of three pieces takes three
  // calls.
  void serial(bool sales, const std::string& unq, const std::string& eunq, const std::string& batch,
              const char* branch = "000001") {
    std::string bk = "P01", date = "20240403", bn = stored("11");
    // The defaults above describe purchase 100001. A sale replaces them from docs_, and the check
    // after it does so for 100002, so no sale may use that key.
    if (sales) bk = docs_[unq][0], date = docs_[unq][1], bn = docs_[unq][2];
    if (unq == "100002") bk = "PCR", date = "20240404", bn = stored("12");
    // Product and make follow from the serial: 908 and 909 are HANDSET Z of C03, every other code
    // HANDSET A of C01. A serial for a further product needs a branch here, or its row would
    // disagree with its line.
    const std::string make = batch == "000000908" || batch == "000000909" ? "C03" : "C01";
    const std::string prd = make == "C03" ? "P00004" : "P00001";
    table(sales ? "twsld" : "tpurld")
        .appendRecord({{"unq", Value(unq)},       {"eunq", Value(eunq)},      {"f_mbatch", Value(batch)},
                       {"qty", Value(1)},         {"date", Value(date)},      {"bn", Value(bn)},
                       {"f_mbook", Value(bk)},    {"f_mbrnch", Value(branch)}, {"f_mprd", Value(prd)},
                       {"f_mcmpny", Value(make)}});
  }
  // A negative amt is a debit and a positive one a credit. The unq is the letter L and the date,
  // so two entries of one day share it.
  void ledger(const char* party, const char* date, const char* amt) {
    table("lgr").appendRecord({{"f_mas", Value(party)}, {"date", Value(date)}, {"amt", Value(amt)},
                               {"unq", Value(std::string("L") + date)}});
  }

  long rowOf(const std::string& first) { return workbookRowOf(x, first); }
  // Returns the rows below the heading whose first cell is given. A missing heading is recorded as
  // a failure and gives an empty list, so the caller's comparison fails as well instead of reading
  // from a wrong row.
  std::vector<Texts> body(const std::string& first) {
    const long head = rowOf(first);
    EXPECT_GT(head, 0) << first;
    return head > 0 ? workbookRowsFrom(x, head + 1) : std::vector<Texts>{};
  }
  Texts row(long n) { return rowTexts(x, n); }
  // Covers the sales lines and the masters. Serial rows and ledger entries are not in it, so a
  // change to those would go unnoticed by the tests that compare snapshots.
  std::vector<std::vector<std::string>> shared() {
    std::vector<std::vector<std::string>> out;
    for (const char* alias : {"twsll", "mas", "prd", "agm", "cmp", "agt"}) out.push_back(tableText(table(alias)));
    return out;
  }

  // Book, date and stored bill number of each sale, in that order, by its unq.
  std::map<std::string, std::array<std::string, 3>> docs_;
  // Tests that run two reports put both into this one object, and the second must replace the
  // first.
  report::xmlobj x{session, report::CompanyHeading{"SERIAL TEST TRADERS", "1 MARKET ROAD", "", "PUNE"}};
};

// ---- the product and serial analysis

struct SerialAnalysisCase {
  const char* name;
  SerialAnalysisOptions options;
  std::vector<Texts> rows;  // under the headings, the total row last
};
// GoogleTest finds this by argument lookup and prints the case name in a failure instead of the
// raw bytes of the struct. The other case types have one for the same reason.
void PrintTo(const SerialAnalysisCase& c, std::ostream* os) { *os << c.name; }

class SerialAnalysisReports : public SerialAnalysisCompany,
                              public ::testing::WithParamInterface<SerialAnalysisCase> {};

// The headings are checked in the test of titles and workbooks, so the rows compared here begin
// below them and end with the grand total.
TEST_P(SerialAnalysisReports, LinesSerialsAndTotals) {
  const SerialAnalysisCase& c = GetParam();
  const AnalysisRun run = productSerialAnalysis(session, x, c.options);
  ASSERT_EQ(run.outcome, AnalysisOutcome::Written);
  EXPECT_EQ(body("COMPANY"), c.rows);
}

// A row of two blanks and a quantity closes each make: 2 + 1 + 3 gives 6.0000 for NOKIA, 1 + 1
// gives 2.0000 for ZETA, and together 8.0000 ends the report. With a single make the last two rows
// are therefore equal. HANDSET A's two lines are of one party and the 20 April one leads; for
// HANDSET Z the line of K00002 dated 12 April stands above that of K00001 dated 20 April.
INSTANTIATE_TEST_SUITE_P(
    SerialAnalysis, SerialAnalysisReports,
    ::testing::Values(
        // Neither box: every make of the documents holding a serial row
        // (the cable's bill has none); S65 counts, S70 and SCR never; the
        // serial-kept line without serial rows gives one row; within one
        // product the later date first, then the higher party code.
        SerialAnalysisCase{"every_make",
                           {kFrom, kTo, "", Side::Sales, "", ""},
                           {{"NOKIA", "CHARGER", "2.0000"},
                            {kDitto, "HANDSET A", "1.0000"},
                            {kDitto, "HANDSET A", "3.0000", "IMEI1", "1", "05/04/24"},
                            {"", "", "", "IMEI2"},
                            {"", "", "", "IMEI3"},
                            {"", "", "6.0000"},
                            {"ZETA", "HANDSET Z", "1.0000", "IMEI9", "3", "12/04/24"},
                            {kDitto, "HANDSET Z", "1.0000", "IMEI8", "6", "20/04/24"},
                            {"", "", "2.0000"},
                            {"", "", "8.0000"}}},
        // Single Model Wise: the accessory of the model's bill stays out,
        // and the bill whose model line has no serial rows does not appear.
        SerialAnalysisCase{"single_model_hides_accessory",
                           {kFrom, kTo, "", Side::Sales, "P00001", ""},
                           {{"NOKIA", "HANDSET A", "3.0000", "IMEI1", "1", "05/04/24"},
                            {"", "", "", "IMEI2"},
                            {"", "", "", "IMEI3"},
                            {"", "", "3.0000"},
                            {"", "", "3.0000"}}},
        SerialAnalysisCase{"make_wise",
                           {kFrom, kTo, "", Side::Sales, "", "C03"},
                           {{"ZETA", "HANDSET Z", "1.0000", "IMEI9", "3", "12/04/24"},
                            {kDitto, "HANDSET Z", "1.0000", "IMEI8", "6", "20/04/24"},
                            {"", "", "2.0000"},
                            {"", "", "2.0000"}}},
        // The menu's one branch: the S65 bill of the other branch stays out.
        SerialAnalysisCase{"one_branch",
                           {kFrom, kTo, "000001", Side::Sales, "", "C03"},
                           {{"ZETA", "HANDSET Z", "1.0000", "IMEI8", "6", "20/04/24"},
                            {"", "", "1.0000"},
                            {"", "", "1.0000"}}},
        // Purchase mode: the purchase lines and their serial rows; the
        // supplier note PCR never counts.
        SerialAnalysisCase{"purchase",
                           {kFrom, kTo, "", Side::Purchases, "", ""},
                           {{"NOKIA", "HANDSET A", "2.0000", "IMEI1", "11", "03/04/24"},
                            {"", "", "", "IMEI2"},
                            {"", "", "2.0000"},
                            {"", "", "2.0000"}}}),
    [](const auto& i) { return std::string(i.param.name); });

struct SerialAnalysisNothingCase {
  const char* name;
  SerialAnalysisOptions options;
};
void PrintTo(const SerialAnalysisNothingCase& c, std::ostream* os) { *os << c.name; }
class SerialAnalysisNothing : public SerialAnalysisCompany,
                              public ::testing::WithParamInterface<SerialAnalysisNothingCase> {};

// The outcome alone is not enough: the workbook must hold no cell, so that an empty report does
// not leave headings behind.
TEST_P(SerialAnalysisNothing, NoTransactionAndNoWorkbook) {
  const AnalysisRun run = productSerialAnalysis(session, x, GetParam().options);
  EXPECT_EQ(run.outcome, AnalysisOutcome::NoTransaction);
  EXPECT_TRUE(x.workbook().cells.empty());
}

INSTANTIATE_TEST_SUITE_P(
    SerialAnalysis, SerialAnalysisNothing,
    ::testing::Values(SerialAnalysisNothingCase{"from_after_to", {kTo, kFrom, "", Side::Sales, "", ""}},
                      // The cable's make has lines but no serial rows.
                      SerialAnalysisNothingCase{"make_without_serial_rows", {kFrom, kTo, "", Side::Sales, "", "C02"}}),
    [](const auto& i) { return std::string(i.param.name); });

// Both purch and purchase select the purchase side. The title stands two rows above the column
// headings and the period one row above, so these rows are found from the heading and not by fixed
// numbers.
TEST_F(SerialAnalysisCompany, SerialAnalysisModeTitleAndWorkbooks) {
  EXPECT_EQ(analysisSide("sales"), Side::Sales);
  EXPECT_EQ(analysisSide("purch"), Side::Purchases);
  EXPECT_EQ(analysisSide("purchase"), Side::Purchases);
  productSerialAnalysis(session, x, {kFrom, kTo, "", Side::Sales, "", ""});
  const long head = rowOf("COMPANY");
  EXPECT_EQ(row(head - 2)[0], "Product/Serial No. Wise Sales Analysis");
  EXPECT_EQ(row(head - 1)[0], "From:01/04/2024 To:30/04/2024");
  EXPECT_EQ(row(head), (Texts{"COMPANY", "PRODUCT", "QTY", "SERIAL NO.", "INV. NO.", "DATE"}));
  EXPECT_EQ(x.workbook().setup.splitHorizontal, 7);
  EXPECT_EQ(x.workbook().setup.printTitles, "R1:R7");
  EXPECT_EQ(x.workbook().setup.orientation, "Portrait");
  expectGolden(workbookText(x), "serial_analysis_sales.xml");
  productSerialAnalysis(session, x, {kFrom, kTo, "", Side::Purchases, "", ""});
  // The title must now be the purchase one, which shows that nothing of the sales report just
  // written to the same object is left in that place.
  EXPECT_EQ(row(rowOf("COMPANY") - 2)[0], "Product/Serial No. Wise Purchase Analysis");
  expectGolden(workbookText(x), "serial_analysis_purchase.xml");
}

// ---- the multiple analysis

struct MultiAnalysisCase {
  const char* name;
  MultipleAnalysisOptions options;
  std::vector<Texts> rows;
};
void PrintTo(const MultiAnalysisCase& c, std::ostream* os) { *os << c.name; }

class MultiAnalysisReports : public SerialAnalysisCompany, public ::testing::WithParamInterface<MultiAnalysisCase> {};

// The names are expected as Ravi Mobiles although the master holds RAVI MOBILES; this report
// changes the case, while the serial analysis and the cross-table show names as stored.
TEST_P(MultiAnalysisReports, PartiesLinesAndTotals) {
  const MultiAnalysisCase& c = GetParam();
  const AnalysisRun run = multipleAnalysis(session, x, c.options);
  ASSERT_EQ(run.outcome, AnalysisOutcome::Written);
  EXPECT_EQ(body("PARTY"), c.rows);
}

// Leaves every box unticked, which means no restriction. That differs from a list that is set but
// empty: such a box counts as ticked with nothing marked, adds its words to the title and finds no
// transaction.
MultipleAnalysisOptions multi(Side side = Side::Sales) {
  MultipleAnalysisOptions o;
  o.from = kFrom;
  o.to = kTo;
  o.side = side;
  return o;
}
// Takes the options by value and returns the changed copy, so that a case can be written as one
// expression inside the macro that lists the cases.
MultipleAnalysisOptions with(MultipleAnalysisOptions o, const std::function<void(MultipleAnalysisOptions&)>& f) {
  f(o);
  return o;
}

// Each party closes with its quantity, and the last row adds the amounts too. Without a box that
// is 6 + 8 = 14.0000 pieces and 50 + 900 + 1000 + 3150 + 200 + 950 = 6250.0000. Bills 4 and 5 are
// missing through their books and bill 7 through its date. The free piece raises Handset A to
// 4.0000 without adding a serial row, so three serials stand against a quantity of 4.
INSTANTIATE_TEST_SUITE_P(
    MultiAnalysis, MultiAnalysisReports,
    ::testing::Values(
        // No box: every line of S0..S6 with its free goods and tax; by
        // party name, make name, product code; a party's city on its first
        // row; the make's ditto across a change of party only when the
        // make repeats.
        MultiAnalysisCase{"no_box_ticked",
                          multi(),
                          {{"Asha Stores", "Nasik", "Celltech", "Cable", "5.0000", "", "2", "10/04/24", "50.0000"},
                           {kDitto, "", "Zeta", "Handset Z", "1.0000", "", "3", "12/04/24", "900.0000"},
                           {"", "", "", "", "6.0000"},
                           {"Ravi Mobiles", "Pune", "Nokia", "Handset A", "1.0000", "", "6", "20/04/24", "1000.0000"},
                           {kDitto, "", kDitto, "Handset A", "4.0000", "", "1", "05/04/24", "3150.0000"},
                           {kDitto, "", kDitto, "Charger", "2.0000", "", "1", "05/04/24", "200.0000"},
                           {kDitto, "", "Zeta", "Handset Z", "1.0000", "", "6", "20/04/24", "950.0000"},
                           {"", "", "", "", "8.0000"},
                           {"", "", "", "", "14.0000", "", "", "", "6250.0000"}}},
        // The serial rows of the lines that carry them; the serial-kept
        // line without serial rows keeps its one row.
        MultiAnalysisCase{"serials_of_one_party",
                          with(multi(), [](auto& o) { o.parties = std::vector<std::string>{"K00001"}, o.serials = true; }),
                          {{"Ravi Mobiles", "Pune", "Nokia", "Handset A", "1.0000", "", "6", "20/04/24", "1000.0000"},
                           {kDitto, "", kDitto, "Handset A", "4.0000", "IMEI1", "1", "05/04/24", "3150.0000"},
                           {"", "", "", "", "", "IMEI2"},
                           {"", "", "", "", "", "IMEI3"},
                           {kDitto, "", kDitto, "Charger", "2.0000", "", "1", "05/04/24", "200.0000"},
                           {kDitto, "", "Zeta", "Handset Z", "1.0000", "IMEI8", "6", "20/04/24", "950.0000"},
                           {"", "", "", "", "8.0000"},
                           {"", "", "", "", "8.0000", "", "", "", "5300.0000"}}},
        // Date Wise Order: within the party by bill number and date.
        MultiAnalysisCase{"date_wise_order",
                          with(multi(), [](auto& o) { o.parties = std::vector<std::string>{"K00001"}, o.dateWise = true; }),
                          {{"Ravi Mobiles", "Pune", "Nokia", "Handset A", "4.0000", "", "1", "05/04/24", "3150.0000"},
                           {kDitto, "", kDitto, "Charger", "2.0000", "", "1", "05/04/24", "200.0000"},
                           {kDitto, "", kDitto, "Handset A", "1.0000", "", "6", "20/04/24", "1000.0000"},
                           {kDitto, "", "Zeta", "Handset Z", "1.0000", "", "6", "20/04/24", "950.0000"},
                           {"", "", "", "", "8.0000"},
                           {"", "", "", "", "8.0000", "", "", "", "5300.0000"}}},
        MultiAnalysisCase{"make_and_salesman",
                          with(multi(),
                               [](auto& o) {
                                 // Boxes narrow each other. The makes alone would admit the
                                 // charger and the cable, but only the first handset line names
                                 // salesman A00001, so 4.0000 pieces and 3150.0000 remain.
                                 o.makes = std::vector<std::string>{"C01", "C02"};
                                 o.agents = std::vector<std::string>{"A00001"};
                               }),
                          {{"Ravi Mobiles", "Pune", "Nokia", "Handset A", "4.0000", "", "1", "05/04/24", "3150.0000"},
                           {"", "", "", "", "4.0000"},
                           {"", "", "", "", "4.0000", "", "", "", "3150.0000"}}},
        // Purchase mode: the purchase bill, never the supplier note.
        MultiAnalysisCase{"purchase_model_and_party",
                          with(multi(Side::Purchases),
                               [](auto& o) {
                                 // The note on PCR has the same model and party with -1 and
                                 // 900.00. It would bring the totals down to 1.0000 and 900.0000
                                 // if it were counted.
                                 o.models = std::vector<std::string>{"P00001"};
                                 o.parties = std::vector<std::string>{"K00001"};
                               }),
                          {{"Ravi Mobiles", "Pune", "Nokia", "Handset A", "2.0000", "", "11", "03/04/24", "1800.0000"},
                           {"", "", "", "", "2.0000"},
                           {"", "", "", "", "2.0000", "", "", "", "1800.0000"}}}),
    [](const auto& i) { return std::string(i.param.name); });

struct MultiNothingCase {
  const char* name;
  MultipleAnalysisOptions options;
};
void PrintTo(const MultiNothingCase& c, std::ostream* os) { *os << c.name; }
class MultiAnalysisNothing : public SerialAnalysisCompany, public ::testing::WithParamInterface<MultiNothingCase> {};

TEST_P(MultiAnalysisNothing, NoTransactionAndNoWorkbook) {
  EXPECT_EQ(multipleAnalysis(session, x, GetParam().options).outcome, AnalysisOutcome::NoTransaction);
  EXPECT_TRUE(x.workbook().cells.empty());
}

// The first case ticks the model box with nothing marked, the second turns the period round, and
// the third picks K00004, which has an account but no line in this fixture. All three end in the
// same outcome.
INSTANTIATE_TEST_SUITE_P(
    MultiAnalysis, MultiAnalysisNothing,
    ::testing::Values(
        MultiNothingCase{"model_wise_none_marked", with(multi(), [](auto& o) { o.models = std::vector<std::string>{}; })},
        MultiNothingCase{"from_after_to", with(multi(), [](auto& o) { o.from = kTo, o.to = kFrom; })},
        // Only S70, SCR and the supplier note hold these.
        MultiNothingCase{"party_of_other_books_only",
                         with(multi(), [](auto& o) { o.parties = std::vector<std::string>{"K00004"}; })}),
    [](const auto& i) { return std::string(i.param.name); });

struct MultiTitleCase {
  const char* name;
  MultipleAnalysisOptions options;
  const char* title;
};
void PrintTo(const MultiTitleCase& c, std::ostream* os) { *os << c.name; }
// The title depends on the options alone, so these cases run without the company fixture and its
// tables.
class MultiAnalysisTitles : public ::testing::TestWithParam<MultiTitleCase> {};

TEST_P(MultiAnalysisTitles, InTheBoxesOrder) { EXPECT_EQ(multipleAnalysisTitle(GetParam().options), GetParam().title); }

// The parts have a fixed order whatever order the boxes were set in: the last case sets the
// salesman first and the model last, and the title still begins with Model Wise. The lists are
// empty because a ticked box is enough for the title.
INSTANTIATE_TEST_SUITE_P(
    MultiAnalysis, MultiAnalysisTitles,
    ::testing::Values(MultiTitleCase{"none", multi(), "Sales Analysis"},
                      MultiTitleCase{"model_party_purchase", with(multi(Side::Purchases),
                                                                  [](auto& o) {
                                                                    o.models = std::vector<std::string>{};
                                                                    o.parties = std::vector<std::string>{};
                                                                  }),
                                     "Model Wise/Party Wise/Purchase Analysis"},
                      MultiTitleCase{"all_four", with(multi(),
                                                      [](auto& o) {
                                                        o.agents = std::vector<std::string>{};
                                                        o.makes = std::vector<std::string>{};
                                                        o.parties = std::vector<std::string>{};
                                                        o.models = std::vector<std::string>{};
                                                      }),
                                     "Model Wise/Party Wise/Make Wise/Sales Man/Agent Wise/Sales Analysis"}),
    [](const auto& i) { return std::string(i.param.name); });

// Both runs ask for serials, so the stored workbooks also cover the extra rows that hold a serial
// alone. The nine columns go on a landscape page, where the six of the serial analysis are
// portrait.
TEST_F(SerialAnalysisCompany, MultiAnalysisWorkbooksInBothModes) {
  multipleAnalysis(session, x, with(multi(), [](auto& o) { o.serials = true; }));
  const long head = rowOf("PARTY");
  EXPECT_EQ(row(head - 2)[0], "Sales Analysis");
  EXPECT_EQ(row(head), (Texts{"PARTY", "CITY", "MAKE", "MODEL", "QTY", "ESN/IMEI", "INV. NO.", "DATE", "AMOUNT"}));
  EXPECT_EQ(x.workbook().setup.orientation, "Landscape");
  EXPECT_EQ(x.workbook().setup.printTitles, "R1:R7");
  expectGolden(workbookText(x), "multi_analysis_sales.xml");
  multipleAnalysis(session, x, with(multi(Side::Purchases), [](auto& o) { o.serials = true; }));
  EXPECT_EQ(row(rowOf("PARTY") - 2)[0], "Purchase Analysis");
  expectGolden(workbookText(x), "multi_analysis_purchase.xml");
}

// ---- the cross-table with the ledger balance

class LedgerCrossTableCompany : public SerialAnalysisCompany {
 protected:
  // The masters of the base fixture stay, but its sales headers and lines are cleared so that the
  // documents below are the only sales. The ledger was emptied by the base setup and receives its
  // first rows here.
  void SetUp() override {
    SerialAnalysisCompany::SetUp();
    clear("twsll");
    clear("twslh");
    product("P00005", "HANDSET A", "C01", false);  // the same name, another product
    // A sale of 5 and a return of 2 of one model; a discount note of it.
    sale("000011", "S05", "20240405", "1", "K00001");
    // The return has a negative qty but a positive amt, so the report must subtract the amount
    // itself: 5 - 2 = 3 pieces for 5000.00 - 2000.00.
    line(true, {"000011", "000000011", "K00001", "P00001", "C01", "", "5", "", "5000.00", ""});
    sale("000012", "SCR", "20240410", "1", "K00001", 1);
    line(true, {"000012", "000000012", "K00001", "P00001", "C01", "", "-2", "", "2000.00", ""});
    sale("000013", "SCR", "20240411", "2", "K00001", 2);
    // Same book and party as the return, but crdtype 2. Counting it would leave the pieces at 3
    // and spoil only the amount, which is why run.amt is checked as well.
    line(true, {"000013", "000000013", "K00001", "P00001", "C01", "", "0", "", "100.00", ""});
    // S62 is past the counted books; S05 counts, the other product of
    // the same name in a column of its own.
    sale("000014", "S62", "20240411", "2", "K00002");
    // If S62 were counted, Asha would show 7.0000 in the first HANDSET A column, which is expected
    // empty for her.
    line(true, {"000014", "000000014", "K00002", "P00001", "C01", "", "7", "", "7000.00", ""});
    sale("000015", "S05", "20240412", "3", "K00002");
    line(true, {"000015", "000000015", "K00002", "P00005", "C01", "", "1", "", "1000.00", ""});
    // Another make to a listed party; the make to a party of another group.
    line(true, {"000015", "000000016", "K00002", "P00003", "C02", "", "9", "", "90.00", ""});
    sale("000016", "S01", "20240413", "4", "K00004");
    // K00004 belongs to R02. If it slipped in, the charger would add a third product column.
    line(true, {"000016", "000000017", "K00004", "P00002", "C01", "", "4", "", "400.00", ""});
    // A debit of 850.50 for Ravi (a later row out); Asha's credit
    // opening met by a debit: zero.
    ledger("K00001", "20240420", "-850.50");
    // Dated after the period. If it were added, Ravi's balance would be 1850.50 and show as 1.8505
    // instead of 0.8505.
    ledger("K00001", "20240510", "-1000.00");
    engine::Table& mas = table("mas");
    // The account already exists with an opening of 0, so the record is changed in place; a second
    // record would list Asha twice in the master. 500.00 - 500.00 then gives the zero balance that
    // is to be shown as an empty cell with C.
    for (mas.goTop(); !mas.eof(); mas.skip())
      if (mas.trimmed("code") == "K00002") mas.replace("opbal", Value("500.00"));
    ledger("K00002", "20240415", "-500.00");
  }
  // C01 must go with the name NOKIA, which the second title line prints. An empty group list is
  // allowed here and stands for no group chosen.
  LedgerCrossTableOptions options(std::vector<std::string> groups = {"R01"}) {
    return {kFrom, kTo, "C01", "NOKIA", std::move(groups)};
  }
};

TEST_F(LedgerCrossTableCompany, PartiesByProductCodeWithBalancesInThousands) {
  const LedgerCrossTableRun run = ledgerCrossTable(session, x, options());
  ASSERT_EQ(run.outcome, LedgerCrossTableOutcome::Written);
  // Two products, although both are called HANDSET A: columns are kept by product code, P00001
  // before P00005.
  EXPECT_EQ(run.products, 2);
  const long head = rowOf("PARTY");
  EXPECT_EQ(row(head), (Texts{"PARTY", "CITY", "HANDSET A", "HANDSET A", "TOTAL AMT", "LEDGER", ""}));
  // Asha: the S05 sale only, a zero balance empty and "C"; Ravi: 5 less 2,
  // the return's amount against, the discount note not counted, 850.50
  // debit as 0.8505 "D". Zed (no sale) and the other group have no row.
  EXPECT_EQ(body("PARTY"), (std::vector<Texts>{{"ASHA STORES", "NASIK", "", "1.0000", "1.0000", "", "C"},
                                               {"RAVI MOBILES", "PUNE", "3.0000", "", "3.0000", "0.8505", "D"},
                                               {"", "", "3.0000", "1.0000", "4.0000"}}));
  // 5000.00 - 2000.00 for Ravi and 1000.00 for Asha. The discount note, the S62 bill, the cable
  // and the other group's sale add nothing.
  EXPECT_EQ(run.amt, Amount::ofStored("4000.00"));
  EXPECT_EQ(row(head - 3)[0], "MAKE/MODEL/PARTY WISE SALES");
  EXPECT_EQ(row(head - 2)[0], "Company :NOKIA                          From:01/04/2024 To:30/04/2024");
  EXPECT_EQ(row(head - 1)[0], "ALL AMOUNT & BALANCE IN THOUSANDS");
  // One more than in the other two reports, as this one has three lines directly above the
  // headings instead of two.
  EXPECT_EQ(x.workbook().setup.splitHorizontal, 8);
  EXPECT_EQ(x.workbook().setup.splitVertical, 8);
  EXPECT_EQ(x.workbook().setup.orientation, "Landscape");
  expectGolden(workbookText(x), "ledger_cross_table.xml");
}

TEST_F(LedgerCrossTableCompany, ThousandsAreNotRounded) {
  EXPECT_EQ(inThousands(Amount::ofStored("850.50")), Decimal::ofStored("0.8505"));
  EXPECT_EQ(inThousands(Amount::ofStored("-0.01")), Decimal::ofStored("-0.00001"));
  EXPECT_EQ(inThousands(Amount()), Decimal());
}

struct LedgerCrossTableRefusal {
  const char* name;
  std::vector<std::string> groups;
  bool fromAfterTo;
  LedgerCrossTableOutcome outcome;
};
void PrintTo(const LedgerCrossTableRefusal& c, std::ostream* os) { *os << c.name; }
class LedgerCrossTableRefusals : public LedgerCrossTableCompany,
                                 public ::testing::WithParamInterface<LedgerCrossTableRefusal> {};

// The snapshot is taken before the run, so a refusal that had already marked a master or a line
// would be caught.
TEST_P(LedgerCrossTableRefusals, NothingWrittenToTheWorkbookOrTheTables) {
  const LedgerCrossTableRefusal& c = GetParam();
  const auto before = shared();
  LedgerCrossTableOptions o = options(c.groups);
  if (c.fromAfterTo) std::swap(o.from, o.to);
  EXPECT_EQ(ledgerCrossTable(session, x, o).outcome, c.outcome);
  EXPECT_TRUE(x.workbook().cells.empty());
  EXPECT_EQ(shared(), before);
}

// The refusals are told apart: an empty list is NoGroup, R09 exists as a group but has no account
// and is NoParty, and R01 with the dates swapped has parties but no sale in the period.
INSTANTIATE_TEST_SUITE_P(
    LedgerCrossTable, LedgerCrossTableRefusals,
    ::testing::Values(LedgerCrossTableRefusal{"no_group", {}, false, LedgerCrossTableOutcome::NoGroup},
                      LedgerCrossTableRefusal{"group_without_party", {"R09"}, false, LedgerCrossTableOutcome::NoParty},
                      LedgerCrossTableRefusal{"from_after_to", {"R01"}, true, LedgerCrossTableOutcome::NoTransaction}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(LedgerCrossTableCompany, MoreThan251ProductColumnsRefusedWithTheCount) {
  // All 250 lines join bill 000011, which counts, so each product sold brings one column. Their
  // eunq run from 000000500 to 000000749, clear of those used in the setup, and fill the buffer of
  // 10 exactly with the closing null.
  for (int i = 0; i < 250; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "X%05d", i);
    product(code, std::string("MODEL ") + code, "C01", false);
    char eunq[10];
    std::snprintf(eunq, sizeof eunq, "%09d", 500 + i);
    line(true, {"000011", eunq, "K00001", code, "C01", "", "1", "", "10.00", ""});
  }
  // With the two HANDSET A columns: 252 products.
  LedgerCrossTableRun run = ledgerCrossTable(session, x, options());
  EXPECT_EQ(run.outcome, LedgerCrossTableOutcome::TooManyColumns);
  // The count is reported even on refusal, since the message needs it: 252 products and 5 fixed
  // columns make 257, one above the 256 of a workbook.
  EXPECT_EQ(run.products, 252);
  EXPECT_TRUE(x.workbook().cells.empty());
  EXPECT_EQ(tooManyProductColumnsText(252),
            "The make's 252 products sold need 257 columns; a workbook holds at most 256. Nothing printed.");
  // One line fewer: 251 products fit.
  engine::Table& l = table("twsll");
  // Deleting the line of the first added product takes away its only sale, so its column must go
  // although the product stays in the master. 251 + 5 = 256 is the largest table that fits.
  for (l.goTop(); !l.eof(); l.skip())
    if (l.trimmed("eunq") == "000000500") l.deleteRecord();
  run = ledgerCrossTable(session, x, options());
  EXPECT_EQ(run.outcome, LedgerCrossTableOutcome::Written);
  EXPECT_EQ(run.products, 251);
}

// A View reads and writes nothing of the shared tables: not the lines'
// note kinds, nor any mark of the masters.
TEST_F(LedgerCrossTableCompany, ViewsLeaveLinesAndMastersUnchanged) {
  // One snapshot serves both reports. It is compared after each, so a change points to the report
  // that made it; the outcomes are asserted because a run that wrote nothing would prove nothing.
  const auto before = shared();
  ASSERT_EQ(ledgerCrossTable(session, x, options()).outcome, LedgerCrossTableOutcome::Written);
  EXPECT_EQ(shared(), before);
  ASSERT_EQ(multipleAnalysis(session, x, with(multi(), [](auto& o) {
                                o.models = std::vector<std::string>{"P00001"};
                              })).outcome,
            AnalysisOutcome::Written);
  EXPECT_EQ(shared(), before);
}

}  // namespace
}  // namespace orv::programs::registers

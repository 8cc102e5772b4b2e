// The production sheet: finished lines of a range beside the raw material
// issued for them, rows first (a function of the lines), then the workbook.
#include "programs/production/production_sheet.h"

#include <gtest/gtest.h>

#include <ostream>

#include "../accounts/golden.h"
#include "../inv/document_fixture.h"
#include "lib/scripted_ui.h"
#include "programs/production/production.h"
#include "support/test_company.h"

namespace orv::programs::production::testing {
namespace {

namespace pa = programs::accounts;
using inv::testing::addRow;

// Fixture rows go straight into tpurl and tsopl instead of through the production saves, so each
// test picks its own keys, dates and links, including combinations a save might not leave.
class ProductionSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    company.open(session);
    addRow(session, "prd", {{"code", "F00001"}, {"name", "FAN"}});
    addRow(session, "prd", {{"code", "F00002"}, {"name", "COOLER"}});
    for (const char* m : {"R00001", "R00002", "R00003"})
      addRow(session, "prd", {{"code", m}, {"name", std::string("PART ") + m}});
  }
  // A finished line as its screen and the carry step leave it.
  void line(const char* eunq, const char* unq, const char* date, const char* product, double pqty, double pqtyf,
            bool getpqty = true, const char* bnunq = "") {
    // The total counts ten pieces to a box: 2 boxes and 5 loose are stored as qty 25. Book PRP
    // marks the row as a production line, and getpqty false stands for boxes that were not
    // entered.
    addRow(session, "tpurl", {{"eunq", eunq}, {"unq", unq}, {"f_mbook", "PRP"}, {"date", date}, {"f_mprd", product},
                              {"batch", "LOT1"}, {"pqty", pqty}, {"pqtyf", pqtyf}, {"qty", pqty * 10 + pqtyf},
                              {"getpqty", getpqty}, {"bnunq", bnunq}});
  }
  void raw(const char* seunq, const char* unq, const char* eunq, const char* date, const char* product, double pqty,
           double pqtyf) {
    // The raw row hangs on its finished line through eunq; seunq is its own key and unq the
    // receipt's.
    addRow(session, "tsopl", {{"seunq", seunq}, {"unq", unq}, {"eunq", eunq}, {"f_mbook", "STI"}, {"ttype", "I"},
                              {"date", date}, {"f_mprd", product}, {"pqty", pqty}, {"pqtyf", pqtyf}});
  }
  // Only the dates are set, so every other option keeps its default until a test changes it.
  SheetOptions range(const char* from, const char* to) {
    SheetOptions o;
    o.from = from;
    o.to = to;
    return o;
  }
  // Runs reading and row building without a workbook and flattens each row to text. An absent
  // received quantity becomes "-", which keeps it apart from a quantity of zero, printed as 0.00.
  std::vector<std::string> described(const SheetOptions& o) {
    std::vector<std::string> out;
    for (const SheetRow& r : sheetRows(sheetLines(session, o)))
      out.push_back(r.date + "|" + r.recPrd + "|" + (r.recQty ? r.recQty->text() : "-") + "|" + r.recQtyf.text() +
                    "|" + r.isuPrd + "|" + r.isuQty.text() + "|" + r.isuQtyf.text());
    return out;
  }
  report::xmlobj writer() {
    return report::xmlobj(session, report::CompanyHeading{"DEMO TRADERS", "MAIN ROAD", "", "PUNE"});
  }

  // Members are constructed in this order and destroyed in reverse: ui has to exist before
  // session, which takes it, and company outlives the session opened on it.
  orv::testing::TestCompany company{"orv_production_sheet"};
  ScriptedUi ui;
  Session session{ui};
};

TEST_F(ProductionSheet, RowsOfEachFinishedLine) {
  line("000000001", "000001", "20240610", "F00001", 2, 5);
  raw("000000001", "000001", "000000001", "20240610", "R00001", 1, 0);
  raw("000000002", "000001", "000000001", "20240610", "R00002", 2, 3);
  raw("000000003", "000001", "000000001", "20240301", "R00003", 0, 4);  // dated outside: listed all the same
  line("000000002", "000002", "20240610", "F00002", 0, 0, false);      // boxes not entered
  line("000000003", "000003", "20240612", "F00001", 1, 0);            // no raw rows
  line("000000004", "000004", "20240701", "F00001", 1, 0);            // outside the range
  // Its date lies inside the range and its product is a listed one, so only its book P02 keeps it
  // out of the result.
  addRow(session, "tpurl", {{"eunq", "000000005"}, {"unq", "000099"}, {"f_mbook", "P02"}, {"date", "20240611"},
                            {"f_mprd", "F00001"}, {"qty", 3.0}});  // a purchase line
  EXPECT_EQ(described(range("20240601", "20240630")),
            (std::vector<std::string>{"10/06/2024|FAN|2.00|5|PART R00001|1.00|0",
                                      "10/06/2024|FAN|2.00|5|PART R00002|2.00|3",
                                      "10/06/2024|FAN|2.00|5|PART R00003|0.00|4", "10/06/2024|COOLER|-|0||0|0",
                                      "12/06/2024|FAN|1.00|0||0|0"}));
  SheetOptions fans = range("20240601", "20240630");
  fans.product = "F00002";
  EXPECT_EQ(described(fans), (std::vector<std::string>{"10/06/2024|COOLER|-|0||0|0"}));
}

TEST_F(ProductionSheet, UnderKR1106TheLinksLinkedLinesOnly) {
  // With this value raw rows are matched on the finished line's bnunq instead of its eunq. The
  // first line finds its row through 000000777; the second has an empty bnunq, so the row carrying
  // its eunq 000000002 is not listed.
  data::companyGlobals(session).instsrno1 = "KR1106";
  line("000000001", "000001", "20240610", "F00001", 1, 0, true, "000000777");
  line("000000002", "000001", "20240610", "F00002", 1, 0, true, "");
  raw("000000001", "000001", "000000777", "20240610", "R00001", 1, 0);
  raw("000000002", "000001", "000000002", "20240610", "R00002", 1, 0);
  EXPECT_EQ(described(range("20240601", "20240630")),
            (std::vector<std::string>{"10/06/2024|FAN|1.00|0|PART R00001|1.00|0", "10/06/2024|COOLER|1.00|0||0|0"}));
}

TEST_F(ProductionSheet, NoLineInTheRangeSaysSoAndWritesNothing) {
  line("000000001", "000001", "20240610", "F00001", 1, 0);
  report::xmlobj x = writer();
  // The table does hold a line, dated 10 June, so it is the July range that leaves nothing to
  // print. The run then returns an empty string, shows one message and writes no cell.
  EXPECT_EQ(productionSheetRun(session, x, range("20240701", "20240731")), "");
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, kNoTransaction), 1);
  EXPECT_TRUE(x.workbook().cells.empty());
}

// The date once per date, the finished values once per line, an empty
// line after each line.
TEST_F(ProductionSheet, Workbook) {
  line("000000001", "000001", "20240610", "F00001", 2, 5);
  raw("000000001", "000001", "000000001", "20240610", "R00001", 1, 0);
  raw("000000002", "000001", "000000001", "20240610", "R00002", 2, 3);
  line("000000002", "000002", "20240610", "F00002", 1, 0);
  report::xmlobj x = writer();
  printProductionSheet(x, sheetRows(sheetLines(session, range("20240601", "20240630"))), range("20240601", "20240630"));
  const auto row = [&](long r) { return pa::testing::rowTexts(x, r); };
  // The heading's height is not assumed: the first of rows 1 to 19 that starts with the date is
  // taken. If none does, first stays 0 and the assertion stops the test before any row is indexed.
  long first = 0;
  for (long r = 1; r < 20 && first == 0; ++r)
    if (!row(r).empty() && row(r)[0] == "10/06/2024") first = r;
  ASSERT_GT(first, 0);
  // The workbook shows quantities with four decimals, and the first material's loose quantity of 0
  // becomes an empty cell.
  EXPECT_EQ(row(first), (std::vector<std::string>{"10/06/2024", "FAN", "LOT1", "2.0000", "5.0000", "PART R00001", "",
                                                  "1.0000", ""}));
  EXPECT_EQ(row(first + 1), (std::vector<std::string>{"", "", "", "", "", "PART R00002", "", "2.0000", "3.0000"}));
  EXPECT_TRUE(row(first + 2).empty()) << "an empty line after the line";
  // Two material rows and the empty row put the second line at first + 3. It shares the date of
  // the first, so its date cell stays empty while its product is printed.
  EXPECT_EQ(row(first + 3)[0], "") << "the date once";
  EXPECT_EQ(row(first + 3)[1], "COOLER");
  // The golden file holds the whole workbook, so a change to headings or layout shows up here even
  // when the rows above still match.
  pa::testing::expectGolden(pa::testing::workbookText(x), "production_sheet.xml");
}

}  // namespace
}  // namespace orv::programs::production::testing

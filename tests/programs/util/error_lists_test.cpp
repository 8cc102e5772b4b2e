// The purchase bill check list: bills of the books P00 to P49 that carry an
// amount but no tax-category summary row.
#include "programs/util/error_lists.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "../inv/document_fixture.h"

namespace orv::programs::util {
namespace {

using inv::testing::addRow;

// One bill, and whether the list names it.
struct ErrorListBill {
  const char* name;
  const char* book;
  double billamt;
  // Deleted rows are counted apart because a deleted record must weigh the same as none, while a
  // single live one clears the bill.
  int liveSummaryRows, deletedSummaryRows;
  bool listed;
};

void PrintTo(const ErrorListBill& b, std::ostream* os) { *os << b.name; }

// P49 and P50 mark the upper end of the checked books. PCR begins with P too, so the first letter
// alone is not enough to select a bill. An amount of -40 is listed while 0 is not, so the rule is
// "not zero" and not "above zero".
const std::vector<ErrorListBill> kErrorListBills = {
    {"AmountWithoutSummaryIsListed", "P01", 500, 0, 0, true},
    {"ZeroAmountIsNotListed", "P01", 0, 0, 0, false},
    {"BookP49IsChecked", "P49", 12.5, 0, 0, true},
    {"BookP50IsNotChecked", "P50", 500, 0, 0, false},
    {"NoteBookIsNotChecked", "PCR", 500, 0, 0, false},
    {"ASalesLikeBookIsNotChecked", "S01", 500, 0, 0, false},
    {"ASummaryRowClearsIt", "P02", 500, 1, 0, false},
    {"OnlyDeletedSummaryRowsCountAsNone", "P02", 700, 0, 2, true},
    {"ALiveRowBesideDeletedOnesClearsIt", "P03", 700, 1, 1, false},
    {"ANegativeAmountIsListed", "P04", -40, 0, 0, true},
};

// Opens a company of its own for each case, with one supplier that the bills refer to. The session
// comes after ui and company, so it goes first when the fixture is destroyed.
class ErrorListCases : public ::testing::TestWithParam<ErrorListBill> {
 protected:
  void SetUp() override {
    inv::testing::openDocumentCompany(session, company);
    addRow(session, "mas", {{"code", "V00001"}, {"name", "VIJAY SUPPLIERS"}});
  }
  void TearDown() override { session.workspace().closeAll(); }
  orv::testing::TestCompany company{"orv_error_list"};
  ScriptedUi ui;
  Session session{ui};
};

TEST_P(ErrorListCases, TheBillIsListedOnlyWhenItCarriesAnAmountWithoutSummaryRows) {
  const ErrorListBill& b = GetParam();
  addRow(session, "tpurh", {{"unq", "000001"}, {"f_mbook", b.book}, {"date", "20240610"}, {"bn", "INV7"},
                            {"f_mas", "V00001"}, {"billamt", b.billamt}});
  // The bill has a line in each case, so a listed bill is one without rows in tpurh2, not one
  // without lines.
  addRow(session, "tpurl", {{"unq", "000001"}, {"eunq", "000000001"}, {"f_mstcat", "T05"}, {"amt", 0}});
  engine::Table& summary = inv::testing::tableOf(session, "tpurh2");
  for (int i = 0; i < b.deletedSummaryRows; ++i) {
    summary.appendRecord({{"unq", "000001"}, {"f_mstcat", "T05"}, {"tpur", 10}});
    // Deletes the record just appended, which is still the current one.
    summary.deleteRecord();
  }
  // Live rows go in after the deleted ones. In the mixed case the deleted row is met first in
  // entry order, and the live one behind it must still clear the bill.
  for (int i = 0; i < b.liveSummaryRows; ++i) addRow(session, "tpurh2", {{"unq", "000001"}, {"f_mstcat", "T12"}});
  const std::vector<PurchaseBillError> rows = purchaseBillErrors(session);
  // An assertion that ends the test here, so that rows[0] is not read from an empty list.
  ASSERT_EQ(rows.size(), b.listed ? 1u : 0u);
  if (b.listed) {
    EXPECT_EQ(rows[0].bn, "INV7");
    EXPECT_EQ(rows[0].party, "VIJAY SUPPLIERS");
    EXPECT_EQ(rows[0].billamt, Amount::ofNumber(b.billamt));
  }
}

INSTANTIATE_TEST_SUITE_P(ErrorList, ErrorListCases, ::testing::ValuesIn(kErrorListBills),
                         [](const auto& info) { return std::string(info.param.name); });

// Reuses the fixture for plain tests. They must not call GetParam(), which has a value only in
// tests created by INSTANTIATE_TEST_SUITE_P.
class ErrorListWorkbook : public ErrorListCases {};

TEST_F(ErrorListWorkbook, BillsInDateOrderWithTheirPartyAndAFooterRow) {
  // The ampersand and angle brackets have to be escaped in the XML, which the golden file then
  // shows.
  addRow(session, "mas", {{"code", "K00001"}, {"name", "KRISHNA & SONS <WHOLESALE>"}});
  addRow(session, "tpurh", {{"unq", "000003"}, {"f_mbook", "P01"}, {"date", "20240712"}, {"bn", "K-88"},
                            {"f_mas", "K00001"}, {"billamt", 1250.5}});
  addRow(session, "tpurh", {{"unq", "000001"}, {"f_mbook", "P02"}, {"date", "20240605"}, {"bn", "INV7"},
                            {"f_mas", "V00001"}, {"billamt", 99.99}});
  addRow(session, "tpurh", {{"unq", "000002"}, {"f_mbook", "P02"}, {"date", "20240606"}, {"bn", "INV8"},
                            {"f_mas", "X99999"}, {"billamt", 10}});  // its account is gone
  // This bill has the earliest date and would lead the list if its summary row did not clear it.
  addRow(session, "tpurh", {{"unq", "000004"}, {"f_mbook", "P02"}, {"date", "20240601"}, {"bn", "OK1"},
                            {"f_mas", "V00001"}, {"billamt", 10}});
  addRow(session, "tpurh2", {{"unq", "000004"}, {"f_mstcat", "T05"}, {"tpur", 10}});
  const std::vector<PurchaseBillError> rows = purchaseBillErrors(session);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].bn, "INV7");
  // INV8 stays in the list with an empty party name; a missing account does not hide the bill.
  EXPECT_EQ(rows[1].party, "");
  EXPECT_EQ(rows[2].bn, "K-88");

  report::xmlobj x(session, report::CompanyHeading{"TEST TRADERS", "MAIN ROAD", "", "PUNE"});
  printPurchaseBillErrors(x, rows);
  accounts::testing::expectGolden(accounts::testing::workbookText(x), "purchase_bill_check_list.xml");
  // lastaddrow stands one past the footer: the footer is at minus 1 and the bills are at minus 4
  // to minus 2.
  const long first = x.state().lastaddrow - 4;  // three bills, then the footer
  EXPECT_EQ(accounts::testing::rowTexts(x, first),
            (std::vector<std::string>{"INV7", "05/06/24", "VIJAY SUPPLIERS", "99.9900"}));
}

TEST_F(ErrorListWorkbook, WithNoBillTheWorkbookHoldsTheHeadsAndTheFooterOnly) {
  report::xmlobj x(session, report::CompanyHeading{"TEST TRADERS", "MAIN ROAD", "", "PUNE"});
  printPurchaseBillErrors(x, purchaseBillErrors(session));
  // The second workbook gets one row built by hand, so the two differ only by that bill and the
  // row counts can be compared.
  report::xmlobj withOne(session, report::CompanyHeading{"TEST TRADERS", "MAIN ROAD", "", "PUNE"});
  printPurchaseBillErrors(withOne, {{"000001", "P01", "B1", "20240601", "V", Amount::rupees(1)}});
  EXPECT_EQ(withOne.state().lastaddrow, x.state().lastaddrow + 1) << "one bill is one row more";
  // With no bills the headings stand directly above the footer, two rows before lastaddrow.
  const std::vector<std::string> heading = accounts::testing::rowTexts(x, x.state().lastaddrow - 2);
  EXPECT_EQ(heading, (std::vector<std::string>{"BILL NO.", "DATE", "PARTY NAME", "BILL AMOUNT"}));
}

}  // namespace
}  // namespace orv::programs::util

// Purchase register 3: the item-wise register of one purchase book, checked
// cell by cell on purchase documents of a test company.
#include "programs/inv/side_purchase_register.h"

#include <gtest/gtest.h>

#include "programs/inv/document_fixture.h"
#include "programs/inv/side_cells.h"

namespace orv::programs::inv {
namespace {

using testing::addRow;
using testing::at;

// Checks the item-wise purchase register and the list of purchase books to choose from. The
// fixture adds parties, a product, a rate, and purchase headers with their lines to a test
// company. purchaseRegister3 writes into a report object and returns how many document lines it
// listed, and the tests then read the finished workbook by row and column. Rows are located from
// the "Bn" heading, so the expected positions are counted from there.
class PurchaseRegister3Test : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::openDocumentCompany(session, company);
    testing::addDocumentMasters(session);
    addRow(session, "mas", {{"code", "000200"}, {"name", "MEHTA DISTRIBUTORS"}, {"rstno", "27AAACM1234K1Z5"}});
    // The two parties have different names and tax numbers, so a line that took the wrong party
    // would show in the NAME OF DEALER or TIN column.
    addRow(session, "mas", {{"code", "000201"}, {"name", "SHAH AGENCIES"}, {"rstno", "27BBBCS9876L1Z2"}});
    addRow(session, "prd", {{"code", "000003"}, {"name", "EARPHONE"}, {"icode", "EP-10"}});
    // The selling price 999 differs from the rate 450 on the line that refers to this row, so a
    // register that printed the price from here would fail.
    addRow(session, "rate", {{"code", "000000001"}, {"f_mprd", "000003"}, {"sprice", 999}});
    // P02: two documents in range (the later one stored first), one without
    // lines, one out of range; P03 one in range.
    header("000011", "P02", "20240512", "B-20", "000201", "000002");
    header("000010", "P02", "20240510", "B-19", "000200", "000001");
    header("000012", "P02", "20240511", "B-21", "000200", "000001");  // no lines
    header("000013", "P02", "20240601", "B-22", "000200", "000001");
    header("000014", "P03", "20240510", "R-1", "000200", "000001");
    line("000010", "B-19", "20240510", "000003", "000000001", 2, 450, 900);
    line("000010", "B-19", "20240510", "000001", "", 1, 8000, 8000);
    line("000011", "B-20", "20240512", "000002", "", 3, 100.5, 301.5);
    line("000013", "B-22", "20240601", "000002", "", 1, 1, 1);
    line("000014", "R-1", "20240510", "000002", "", 1, 2, 2);
  }
  void TearDown() override { session.workspace().closeAll(); }

  // The branch differs between documents: 000011 is in branch 000002 and the others in 000001. The
  // register of P02 still lists both, so it is not limited to one branch.
  void header(const char* unq, const char* book, const char* date, const char* bn, const char* mas, const char* br) {
    addRow(session, "tpurh", {{"unq", unq}, {"f_mbook", book}, {"date", date}, {"bn", bn}, {"f_mas", mas},
                              {"f_mbrnch", br}});
  }
  void line(const char* unq, const char* bn, const char* date, const char* prd, const char* rate, double qty,
            double r, double amt) {
    // The line key is the document key followed by a running number. It is raised before use, so
    // the first line of 000010 gets 000010101; starting at 100 keeps the added part at three
    // digits.
    addRow(session, "tpurl", {{"unq", unq}, {"eunq", std::string(unq) + std::to_string(++eunq)}, {"bn", bn},
                              {"date", date}, {"f_mprd", prd}, {"f_mrate", rate}, {"qty", qty}, {"rate", r},
                              {"amt", amt}});
  }

  int eunq = 100;
  orv::testing::TestCompany company{"orv_side_purreg3"};
  ScriptedUi ui;
  Session session{ui};
};

TEST_F(PurchaseRegister3Test, OneLinePerDocumentLineWithTheLinesRateAndAmount) {
  report::xmlobj x(session, report::CompanyHeading{"DEMO", "", "", ""});
  // The result counts lines, not documents: two of B-19 and one of B-20. 000012 adds nothing, and
  // 000013 is dated after the range.
  EXPECT_EQ(purchaseRegister3(session, x, "P02", "20240501", "20240531"), 3);
  const auto cells = testing::cellsOf(x);
  EXPECT_GT(testing::rowOf(cells, 1, "PURCHASE REGISTER"), 0);
  EXPECT_GT(testing::rowOf(cells, 1, "FROM :01/05/2024 To 31/05/2024"), 0);
  const int head = testing::rowOf(cells, 1, "Bn");
  // rowOf gives 0 when the heading is missing, and every position below is reckoned from it, so
  // the test stops here in that case.
  ASSERT_GT(head, 0);
  const char* headings[] = {"Bn", "DATE", "NAME OF DEALER", "TIN", "ITEM CODE", "ITEM NAME", "QTY", "RATE", "AMOUNT"};
  // Sheet columns count from 1 and the array from 0, hence c - 1.
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(at(cells, head, c), headings[c - 1]);
  // The second heading row is empty; the lines follow.
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(at(cells, head + 1, c), "") << c;
  // Date, party and tax number are repeated on both lines of B-19. PHONE and CHARGER come from the
  // shared document masters and show an empty item code. Quantities, rates and amounts are printed
  // with four decimals.
  const std::vector<std::vector<std::string>> expected = {
      {"B-19", "10/05/2024", "MEHTA DISTRIBUTORS", "27AAACM1234K1Z5", "EP-10", "EARPHONE", "2.0000", "450.0000", "900.0000"},
      {"B-19", "10/05/2024", "MEHTA DISTRIBUTORS", "27AAACM1234K1Z5", "", "PHONE", "1.0000", "8000.0000", "8000.0000"},
      {"B-20", "12/05/2024", "SHAH AGENCIES", "27BBBCS9876L1Z2", "", "CHARGER", "3.0000", "100.5000", "301.5000"}};
  for (std::size_t i = 0; i < expected.size(); ++i)
    for (int c = 1; c <= 9; ++c)
      EXPECT_EQ(at(cells, head + 2 + static_cast<int>(i), c), expected[i][c - 1]) << "line " << i << " col " << c;
  // The closing row totals quantity and amount and repeats nothing else.
  const int close = head + 5;
  EXPECT_EQ(at(cells, close, 1), "");
  EXPECT_EQ(at(cells, close, 6), "Total");
  // 2 + 1 + 3 = 6.
  EXPECT_EQ(at(cells, close, 7), "6.0000");
  EXPECT_EQ(at(cells, close, 8), "");
  // 900 + 8000 + 301.5 = 9201.5. The rate column stays empty, as a sum of rates has no meaning.
  EXPECT_EQ(at(cells, close, 9), "9201.5000");
  EXPECT_EQ(at(cells, close + 1, 1), "");

  const auto& setup = x.workbook().setup;
  EXPECT_EQ(setup.orientation, "Landscape");
  EXPECT_EQ(setup.paperSize, 5);
  EXPECT_EQ(setup.scale, 90);
  // The split and the repeated print titles cover the same eight rows; a change to the number of
  // rows above the lines affects both.
  EXPECT_EQ(setup.splitHorizontal, 8);
  EXPECT_EQ(setup.printTitles, "R1:R8");
}

TEST_F(PurchaseRegister3Test, OneDayHeadingAndOtherBooks) {
  report::xmlobj x(session, report::CompanyHeading{"DEMO", "", "", ""});
  // Equal from and to dates are a valid range of one day, and they change the heading from a range
  // to AS ON DATE.
  EXPECT_EQ(purchaseRegister3(session, x, "P03", "20240510", "20240510"), 1);
  const auto cells = testing::cellsOf(x);
  EXPECT_GT(testing::rowOf(cells, 1, "AS ON DATE : 10/05/2024"), 0);
  EXPECT_GT(testing::rowOf(cells, 1, "R-1"), 0);
  // B-19 has the same date as R-1 but belongs to P02, so its absence comes from the choice of book
  // and not from the dates.
  EXPECT_EQ(testing::rowOf(cells, 1, "B-19"), 0);
  report::xmlobj none(session, report::CompanyHeading{"DEMO", "", "", ""});
  EXPECT_EQ(purchaseRegister3(session, none, "P02", "20240511", "20240511"), 0);  // a document without lines
}

TEST_F(PurchaseRegister3Test, BookChoiceListsPurchaseBooksByName) {
  const auto books = purchaseBooks(session);
  ASSERT_EQ(books.size(), 2u);
  EXPECT_EQ(books[0].code, "P02");  // PURCHASE
  EXPECT_EQ(books[1].code, "P03");  // REVERSE PURCHASE
}

}  // namespace
}  // namespace orv::programs::inv

/*
 * Builds a small company with memos in book STI beside documents of other books, prints the
 * stock-out register and checks both the workbook rows and the figures the run returns. SetUp
 * enters the books, parties and tax categories; each test then calls month() for the documents,
 * chooses options and finds its rows relative to the MEMO NO heading. The session and the one
 * writer x are shared by all steps of a test, so a changed table or a second print acts on what
 * came before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "../vat/vat_fixture.h"
#include "programs/registers/serial_registers.h"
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

class StockOut : public vat::testing::VatCompany {
 protected:
  void SetUp() override {
    VatCompany::SetUp();
    book("STI", "SO");
    book("S01", "AB");
    table("mas").appendRecord({{"code", Value("K00001")}, {"name", Value("KRISHNA DISTRIBUTORS")},
                               {"rstno", Value("TIN-K1")}});
    table("mas").appendRecord({{"code", Value("C00001")}, {"name", Value("CASH SALES")}, {"rstno", Value("TIN-CASH")},
                               {"atype", Value(11)}});
    // One tax-free category and two taxable ones, entered out of rate order.
    category("T12", "12.50");
    category("E00", "0");
    category("T04", "4.00");
  }
  // A memo of book STI (or another) with its summary rows.
  void memo(const std::string& unq, const std::string& date, const std::string& bn, const std::string& party,
            const std::string& amt, const std::string& net, std::vector<vat::testing::Part> parts,
            std::vector<std::pair<std::string, std::string>> more = {}, const std::string& bookCode = "STI") {
    // The default branch is added only when the caller named none, so memo 000004 keeps its own
    // 000002 and the branch cases have something to tell apart.
    if (std::none_of(more.begin(), more.end(), [](const auto& m) { return m.first == "f_mbrnch"; }))
      more.emplace_back("f_mbrnch", "000000");
    sale(Doc(unq, bookCode, date, bn, party, amt, "0", net, std::move(parts), false, 0, std::move(more)));
  }
  // Four memos: three on the 5th (one of the cash account with a typed
  // buyer, one without), one on the 6th of another branch; and documents
  // of other books on the same days.
  void month() {
    // DISCOUNT is the sum of the first four extras: 1.00 + 2.00 + 3.00 + 4.00 = 10.00. OTHER is
    // made of the rest, with dramt1 subtracted: 1.00 + 2.00 + 0.50 - 0.25 + 1.00 = 4.25.
    memo("000001", "20240405", "1", "K00001", "100.00", "104.00", {{"T04", "100.00", "4.00"}},
         {{"disc", "1.00"}, {"discount", "2.00"}, {"less", "3.00"}, {"schamt", "4.00"}, {"cstamt", "1.00"},
          {"addamt", "2.00"}, {"roamt", "0.50"}, {"dramt1", "0.25"}, {"cramt1", "1.00"}});
    // The typed name and tin take the place of CASH SALES and TIN-CASH in the row; memo 000003 is
    // of the same account without them.
    memo("000002", "20240405", "2", "C00001", "200.00", "225.00", {{"T12", "200.00", "25.00"}},
         {{"name", "WALK IN BUYER"}, {"tin", "TIN-WALK"}});
    memo("000003", "20240405", "3", "C00001", "50.00", "50.00", {{"E00", "50.00", "0"}});
    // Two categories in one memo: the tax is 1.20 + 6.25 = 7.45. The net of 92.40 is not 80.00 +
    // 7.45, so the expected row holds only if the register prints the stored net.
    memo("000004", "20240406", "4", "K00001", "80.00", "92.40", {{"T04", "30.00", "1.20"}, {"T12", "50.00", "6.25"}},
         {{"f_mbrnch", "000002"}});
    // If one of these three other books leaked into the register, the gross total would no longer
    // be 430.00 nor the memo count 4.
    memo("000005", "20240405", "9", "K00001", "999.00", "999.00", {{"T04", "999.00", "39.96"}}, {}, "S01");
    memo("000006", "20240405", "8", "K00001", "888.00", "888.00", {}, {}, "SCR");
    memo("000007", "20240405", "7", "K00001", "777.00", "777.00", {}, {}, "SRI");
  }
  // Branch and party stay unset, which selects all of them; a test narrows the selection by
  // setting them on the returned options.
  StockOutOptions options(bool detail) {
    StockOutOptions o;
    o.from = "20240401";
    o.to = "20240430";
    o.taxDetail = detail;
    return o;
  }
  Texts row(long n) { return rowTexts(x, n); }
  long rowOf(const std::string& first) { return workbookRowOf(x, first); }
  std::vector<Texts> rowsFrom(long first) { return workbookRowsFrom(x, first); }
  // Being a member, the writer is constructed before SetUp runs, so its heading is given here in
  // full and depends on no row that SetUp enters.
  report::xmlobj x{session, report::CompanyHeading{"STOCK TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
};

TEST_F(StockOut, NineColumnsListTheMemosOfBookStiWithTheirTax) {
  month();
  const StockOutRun run = printStockOutRegister(session, x, options(false));
  EXPECT_FALSE(run.refused);
  EXPECT_EQ(run.memos, 4);
  EXPECT_EQ(run.columns, 9);
  const long head = rowOf("MEMO NO");
  ASSERT_GT(head, 0);
  // The title rows are addressed backwards from the column heads, so these checks do not depend on
  // how many company heading rows come before them.
  EXPECT_EQ(row(head - 3)[0], "STOCK OUT REGISTER");
  EXPECT_EQ(row(head - 2)[0], ".");
  EXPECT_EQ(row(head - 1)[0], "FROM :01/04/2024 To 30/04/2024");
  EXPECT_EQ(row(head), (Texts{"MEMO NO", "DATE", "NAME", "TIN", "GROSS AMOUNT", "TOTAL TAX", "DISCOUNT", "OTHER",
                              "NET AMOUNT"}));
  // The date on a date's first memo only; the cash account's memo with a
  // typed buyer shows that buyer, the one without shows the account; the
  // memo of book S01, SCR and SRI never.
  const std::vector<Texts> want = {
      {"SO/    1", "05/04/2024", "KRISHNA DISTRIBUTORS", "TIN-K1", "100.0000", "4.0000", "10.0000", "4.2500",
       "104.0000"},
      {"SO/    2", "", "WALK IN BUYER", "TIN-WALK", "200.0000", "25.0000", "", "", "225.0000"},
      {"SO/    3", "", "CASH SALES", "TIN-CASH", "50.0000", "", "", "", "50.0000"},
      {"SO/    4", "06/04/2024", "KRISHNA DISTRIBUTORS", "TIN-K1", "80.0000", "7.4500", "", "", "92.4000"},
      {"", "", "Total", "", "430.0000", "36.4500", "10.0000", "4.2500", "471.4000"},
  };
  EXPECT_EQ(rowsFrom(head + 1), want);
  // The run returns the same sums as the total row: tax 4.00 + 25.00 + 7.45 = 36.45 and net 104.00
  // + 225.00 + 50.00 + 92.40 = 471.40.
  EXPECT_EQ(run.tax, Amount::ofStored("36.45"));
  EXPECT_EQ(run.net, Amount::ofStored("471.40"));
}

TEST_F(StockOut, TaxDetailAddsAColumnPerCategoryAndOnePerTaxableOneInRateOrder) {
  month();
  const StockOutRun run = printStockOutRegister(session, x, options(true));
  // 9 plain columns, 3 category amounts and 2 tax columns make 14; the tax-free E00 has an amount
  // column but none for tax.
  EXPECT_EQ(run.columns, 14);
  const long head = rowOf("MEMO NO");
  EXPECT_EQ(row(head), (Texts{"MEMO NO", "DATE", "NAME", "TIN", "GROSS AMOUNT", "CATEGORY E00", "CATEGORY T04", "4.00%",
                              "CATEGORY T12", "12.50%", "TOTAL TAX", "DISCOUNT", "OTHER", "NET AMOUNT"}));
  // A memo's gross is spread over its categories and each tax stands right after its own amount.
  // In the total row T04 is 100.00 + 30.00 = 130.00 with tax 4.00 + 1.20 = 5.20, and the two taxes
  // 5.20 + 31.25 give the 36.45 of TOTAL TAX.
  const std::vector<Texts> want = {
      {"SO/    1", "05/04/2024", "KRISHNA DISTRIBUTORS", "TIN-K1", "100.0000", "", "100.0000", "4.0000", "", "",
       "4.0000", "10.0000", "4.2500", "104.0000"},
      {"SO/    2", "", "WALK IN BUYER", "TIN-WALK", "200.0000", "", "", "", "200.0000", "25.0000", "25.0000", "", "",
       "225.0000"},
      {"SO/    3", "", "CASH SALES", "TIN-CASH", "50.0000", "50.0000", "", "", "", "", "", "", "", "50.0000"},
      {"SO/    4", "06/04/2024", "KRISHNA DISTRIBUTORS", "TIN-K1", "80.0000", "", "30.0000", "1.2000", "50.0000",
       "6.2500", "7.4500", "", "", "92.4000"},
      {"", "", "Total", "", "430.0000", "50.0000", "130.0000", "5.2000", "250.0000", "31.2500", "36.4500", "10.0000",
       "4.2500", "471.4000"},
  };
  EXPECT_EQ(rowsFrom(head + 1), want);
  expectGolden(workbookText(x), "stock_out_register_detail.xml");
}

TEST_F(StockOut, BranchPartyAndBookChoices) {
  month();
  // The case that drops the STI book has to stay last: the deletion is not undone, so a case after
  // it would also get numbers beginning with the slash.
  struct Case {
    const char* name;
    std::optional<std::string> branch, party;
    bool dropStiBook;
    long memos;
    std::string firstMemo;
  } cases[] = {
      {"all branches", std::nullopt, std::nullopt, false, 4, "SO/    1"},
      {"one branch", std::string("000000"), std::nullopt, false, 3, "SO/    1"},
      {"party wise", std::nullopt, std::string("C00001"), false, 2, "SO/    2"},
      {"party and branch", std::string("000002"), std::string("K00001"), false, 1, "SO/    4"},
      {"no STI book: the number begins with the slash", std::nullopt, std::nullopt, true, 4, "/    1"},
  };
  for (const Case& c : cases) {
    if (c.dropStiBook) {
      engine::Table& bk = table("bk");
      for (bk.goTop(); !bk.eof(); bk.skip())
        if (bk.trimmed("code") == "STI") bk.deleteRecord();
    }
    StockOutOptions o = options(false);
    o.branch = c.branch;
    o.party = c.party;
    // All cases print to the same x, so the first memo row read below must belong to the latest
    // run and not to the one before.
    const StockOutRun run = printStockOutRegister(session, x, o);
    EXPECT_EQ(run.memos, c.memos) << c.name;
    EXPECT_EQ(row(rowOf("MEMO NO") + 1)[0], c.firstMemo) << c.name;
  }
}

TEST_F(StockOut, AnEmptyPeriodHasATotalRowWithEmptyAmounts) {
  month();
  StockOutOptions o = options(true);
  // Equal dates also switch the period line from the FROM/To form to AS ON DATE.
  o.from = o.to = "20240420";
  const StockOutRun run = printStockOutRegister(session, x, o);
  EXPECT_EQ(run.memos, 0);
  const long head = rowOf("MEMO NO");
  EXPECT_EQ(row(head - 1)[0], "AS ON DATE : 20/04/2024");
  // The row's texts end at Total, even with the detail columns asked for, because no amount
  // follows it.
  EXPECT_EQ(rowsFrom(head + 1), (std::vector<Texts>{{"", "", "Total"}}));
}

TEST_F(StockOut, MoreCategoriesThanAWorkbookHoldsAreRefusedOnlyWithTheDetail) {
  month();
  // 9 + 3 + 2 columns now; 122 more taxable categories make 258.
  for (int i = 0; i < 122; ++i) category("T" + std::to_string(100 + i).substr(1), std::to_string(i % 30) + ".00");
  // Guards the set-up: were the limit raised above 258, the refusal checks below would test
  // nothing.
  ASSERT_GT(vat::taxTypeColumnCount(vat::taxCategories(session)), vat::kMostColumns);
  const StockOutRun refused = printStockOutRegister(session, x, options(true));
  EXPECT_TRUE(refused.refused);
  // Each added category brings an amount and a tax column, also where its rate is 0.00: 14 + 122 *
  // 2 = 258.
  EXPECT_EQ(refused.columns, 258);
  // The refusal comes before anything is written, so the workbook has no heading either.
  EXPECT_TRUE(x.workbook().cells.empty());
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  // The text names the 258 columns and the 125 categories, which are the 3 of SetUp and the 122
  // added here.
  EXPECT_EQ(messages[0].text, vat::tooManyColumnsText(258, 125));
  EXPECT_EQ(messages[0].title, "ORV:Report");
  // Without the detail the register prints.
  const StockOutRun plain = printStockOutRegister(session, x, options(false));
  // The limit concerns the detail columns alone: the same categories leave the plain register at
  // its fixed width.
  EXPECT_FALSE(plain.refused);
  EXPECT_EQ(plain.memos, 4);
}

}  // namespace
}  // namespace orv::programs::registers

// The VAT 08 Part I registers, the tax-type-wise registers, the VAT 07-A
// tax-wise summary and the C form request list on small fixture bills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "engine/text.h"
#include "programs/vat/purchase_summaries.h"
#include "programs/vat/sales_registers.h"
#include "programs/vat/tax_type_registers.h"
#include "vat_fixture.h"

namespace orv::programs::vat {
namespace {

using accounts::testing::expectGolden;
using accounts::testing::rowTexts;
using accounts::testing::workbookText;
using engine::Value;
using testing::Doc;
using testing::Part;
using testing::VatCompany;
using Texts = std::vector<std::string>;
using More = std::vector<std::pair<std::string, std::string>>;

// A cell of a grid by its column heading: a text as it is, an amount as
// its decimal text ("" for zero, as the workbook shows it).
std::string cell(const Grid& g, std::size_t row, const std::string& heading) {
  // Looking a column up by heading keeps the tests independent of its position, which shifts with
  // the 15 % pair and the commodity columns. An unknown heading fails the test but returns "?" so
  // that the remaining cells are still checked.
  const std::size_t c = g.columnOf(heading);
  if (c == std::string::npos) {
    ADD_FAILURE() << "no column " << heading;
    return "?";
  }
  if (g.columns()[c].kind == CellKind::Text) return g.text(row, c);
  const Amount a = g.amount(row, c);
  return a.isZero() ? std::string() : a.text();
}
// Gives a column total in the same form as cell(), with "" for zero. An unknown heading gives "?"
// without a failure of its own, so it shows up when the caller compares the text.
std::string total(const Grid& g, const std::string& heading) {
  const std::size_t c = g.columnOf(heading);
  if (c == std::string::npos) return "?";
  return g.total(c).isZero() ? std::string() : g.total(c).text();
}
Texts headings(const Grid& g) {
  Texts out;
  for (const GridColumn& c : g.columns()) out.push_back(c.heading);
  return out;
}

// Gives the tests a small company with known categories, accounts and books, and helpers that
// write bills whose header amounts agree with their category rows. A test adds its bills, runs a
// register and reads the resulting grid through cell() and total().
class TaxRegisterTest : public VatCompany {
 protected:
  void SetUp() override {
    VatCompany::SetUp();
    // Lines, products and groups are emptied so that the commodity and C form tests see just the
    // rows they add themselves.
    for (const char* alias : {"twsll", "tpurl", "prd", "grp"}) clear(alias);
    // The first letter of a code sets the kind and the rate is separate from it: in the registers
    // T counts as taxable, F as exempted and P as VAT paid. F05 therefore has a rate of 5 %
    // although its sales bear no VAT.
    for (const auto& [code, rate] : std::vector<std::pair<std::string, std::string>>{
             {"T01", "1.00"}, {"T04", "4.00"}, {"T05", "5.00"}, {"T12", "12.50"}, {"T14", "14.00"},
             {"T45", "14.50"}, {"F00", "0.00"}, {"P00", "0.00"}, {"F05", "5.00"}})
      category(code, rate);
    account("A00001", "ANAND TRADERS", "NASIK", "27110000001");
    account("A00002", "BHARAT STORES", "PUNE", "");
    // The type 11 marks this as the cash account; a bill on it may carry its own buyer name and
    // TIN in the header.
    account("CASHS1", "CASH SALES A/C", "PUNE", "", 11);
    // The first two characters of the series show in the bill number: bill 7 of S01, whose series
    // is SV01, prints as "SV/    7".
    book("S01", "SV01");
    book("S41", "SX");
    book("P01", "PV");
  }
  void account(const std::string& code, const std::string& name, const std::string& city, const std::string& tin,
               int atype = 1, bool outOfState = false) {
    table("mas").appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"city", Value(city)},
                               {"rstno", Value(tin)}, {"atype", Value(atype)}, {"outofstat", Value(outOfState)}});
  }
  // A bill whose amount is its categories' value and whose net amount adds
  // their VAT; `more` sets further header fields.
  void bill(bool sales, const std::string& unq, const std::string& book, const std::string& date,
            const std::string& bn, const std::string& party, std::vector<Part> parts, More more = {},
            bool outofst = false) {
    // The header amounts are summed from the parts, so for one T05 part of 100.00 with 5.00 VAT
    // the value is 100.00, the VAT 5.00 and the net amount 105.00.
    Amount value, vat;
    for (const Part& p : parts) value += Amount::ofStored(p.value), vat += Amount::ofStored(p.vat);
    bool net = false, billamt = false;
    // The comparison binds tighter than |=, so each flag stays set once its field is met. A net or
    // bill amount given by the test then replaces the computed one instead of being added a second
    // time.
    for (const auto& [f, v] : more) net |= f == "netamt", billamt |= f == "billamt";
    if (!net) more.emplace_back("netamt", (value + vat).text());
    // Purchases need a bill amount too, which the C form list totals; sales get none.
    if (!sales && !billamt) more.emplace_back("billamt", (value + vat).text());
    // The parts are moved away here, so both sums have to be taken before this call.
    document(sales, Doc(unq, book, date, bn, party, value.text(), vat.text(), "", std::move(parts), outofst, 0,
                        std::move(more)));
  }
  void sold(const std::string& unq, const std::string& book, const std::string& date, const std::string& bn,
            const std::string& party, std::vector<Part> parts, More more = {}) {
    bill(true, unq, book, date, bn, party, std::move(parts), std::move(more));
  }
  void bought(const std::string& unq, const std::string& book, const std::string& date, const std::string& bn,
              const std::string& party, std::vector<Part> parts, More more = {}, bool outofst = false) {
    bill(false, unq, book, date, bn, party, std::move(parts), std::move(more), outofst);
  }
  // Gives the latest UI call if it was a message, otherwise null, so callers assert on null before
  // reading it. The pointer leads into ui.calls and must not be kept over a clear() or a further
  // call.
  const ScriptedUi::Call* lastMessage() const {
    return ui.calls.empty() || ui.calls.back().kind != ScriptedUi::Kind::Message ? nullptr : &ui.calls.back();
  }

  // Dates are year-first texts. Both ends belong to the period: a run from 20240405 to 20240405
  // lists that day's bills.
  const std::string from = "20240401", to = "20240430";
  // Used where a test prints once; tests that print in a loop make a new writer each time, so that
  // one case's cells cannot show up in the next.
  report::xmlobj x{session, report::CompanyHeading{"VAT TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
};

// ======== VAT 08 Part I registers

struct LayoutCase {
  const char* name;
  PartOneRegister reg;
  // The first adds a 15 % category to the master, the second asks for the commodity columns.
  bool with15, schedule;
  std::size_t columns;
  const char* fifth;  // the heading after TIN
  long totalTax;      // its column (1-based)
};

// The later layout has 17 columns; the 15 % pair and the commodity pair add two each, which makes
// 21 with both. The earlier layout has 16, or 18 with commodities, and takes no notice of a 15 %
// category.
TEST_F(TaxRegisterTest, PartOneColumnsFollowTheLayoutTheFifteenPercentCategoryAndTheCommodities) {
  const LayoutCase cases[] = {
      {"later", PartOneRegister::Later, false, false, 17, "GROSS AMOUNT", 14},
      {"later with commodities", PartOneRegister::Later, false, true, 19, "NAME OF COMODITY", 16},
      {"later with 15 %", PartOneRegister::Later, true, false, 19, "GROSS AMOUNT", 16},
      {"later with 15 % and commodities", PartOneRegister::Later, true, true, 21, "NAME OF COMODITY", 18},
      {"earlier", PartOneRegister::Earlier, false, false, 16, "GROSS AMOUNT", 13},
      {"earlier with commodities", PartOneRegister::Earlier, true, true, 18, "NAME OF COMODITY", 15},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The master is rebuilt for each case, or the T16 of one case would still switch on the 15 %
    // pair in the next.
    clear("stc");
    category("T05", "5.00");
    // A 15 % category without a single sale still switches the pair on.
    if (c.with15) category("T16", "15.00");
    const RegisterRun r = partOneRegister(session, c.reg, {from, to, DealerChoice::All, {}, c.schedule});
    const Texts h = headings(r.grid);
    ASSERT_EQ(h.size(), c.columns);
    // The commodity name and its schedule number go in straight after TIN and push GROSS AMOUNT
    // two places to the right.
    EXPECT_EQ(h[4], c.fifth);
    // columnOf counts from zero and the table from one. A missing heading gives npos, which wraps
    // to 0 here and so cannot match.
    EXPECT_EQ(r.grid.columnOf("TOTAL TAX") + 1, static_cast<std::size_t>(c.totalTax));
    EXPECT_EQ(h.back(), "NET AMOUNT");
    // The last case has a 15 % category in the earlier layout, and the pair must stay away there.
    EXPECT_EQ(r.grid.columnOf("SALES 15%") != std::string::npos, c.with15 && c.reg == PartOneRegister::Later);
    EXPECT_EQ(h[2], c.reg == PartOneRegister::Later ? "NAME OF DEALER" : "NAME OF PURCHASING DEALER");
    EXPECT_EQ(r.grid.columnOf("VAT PAID") != std::string::npos, c.reg == PartOneRegister::Later);
  }
}

// One bill carries a part of each kind and a header field for each adjustment, so a figure put in
// the wrong column changes an expected text. The net amount is given as 900.00, which differs from
// value plus VAT (866.50) and so shows that the header's figure is used.
TEST_F(TaxRegisterTest, PartOneBillRowTakesFiguresByKindAndExactRate) {
  // F05 is free at 5 %: it counts under EXEMPTED and under SALES 5%.
  sold("000001", "S01", "20240405", "7", "A00001",
       {{"T05", "100.00", "5.00"}, {"T14", "200.00", "28.00"}, {"T45", "300.00", "43.50"}, {"P00", "40.00", "0.00"},
        {"F05", "60.00", "0.00"}, {"T12", "80.00", "10.00"}},
       {{"disc", "1.00"}, {"discount", "2.00"}, {"less", "3.00"}, {"schamt", "4.00"}, {"cstamt", "10.00"},
        {"addamt", "5.00"}, {"labour", "6.00"}, {"roamt", "0.50"}, {"dramt1", "7.00"}, {"cramt1", "2.00"},
        {"netamt", "900.00"}});
  const RegisterRun later = partOneRegister(session, PartOneRegister::Later, {from, to, DealerChoice::All});
  ASSERT_EQ(later.grid.rowCount(), 1u);
  // SALES 5% is 100.00 of T05 plus 60.00 of F05. TOTAL TAX is 5.00 + 28.00 + 43.50 and leaves out
  // the 10.00 at 12.5 %. DISCOUNT adds disc, discount, less and schamt: 1 + 2 + 3 + 4. OTHER is 10
  // + 5 + 6 + 0.50 for cstamt, addamt, labour and roamt, less 7 for dramt1, plus 2 for cramt1,
  // which gives 16.50.
  const struct {
    const char* heading;
    const char* want;
  } figures[] = {
      {"VAT BILL NO", "SV/    7"}, {"VAT BILL DATE", "05/04/2024"}, {"NAME OF DEALER", "ANAND TRADERS"},
      {"TIN", "27110000001"},      {"GROSS AMOUNT", "780.00"},      {"VAT PAID", "40.00"},
      {"EXEMPTED", "60.00"},       {"SALES 5%", "160.00"},          {"VAT 5%", "5.00"},
      {"SALES 14%", "200.00"},     {"VAT 14%", "28.00"},            {"SALES 14.5%", "300.00"},
      {"VAT 14.5%", "43.50"},      {"TOTAL TAX", "76.50"},          {"DISCOUNT", "10.00"},
      {"OTHER", "16.50"},          {"NET AMOUNT", "900.00"},
  };
  for (const auto& f : figures) EXPECT_EQ(cell(later.grid, 0, f.heading), f.want) << f.heading;
  // The 12.5 % sale has no column: its VAT is named after the run.
  EXPECT_EQ(later.run.vatInNoColumn.size(), 1u);
  // The map is keyed by the rate, given as whole percent and hundredths, so (12, 50) is 12.5 %.
  EXPECT_EQ(later.run.vatInNoColumn.at(percent(12, 50)).text(), "10.00");
  EXPECT_NE(vatInNoColumnText(later.run).find("12.5% 10.00"), std::string::npos);

  // The earlier register: 12.5 % has its column, 5 and 14 % have none.
  const RegisterRun earlier = partOneRegister(session, PartOneRegister::Earlier, {from, to, DealerChoice::VatDealers});
  ASSERT_EQ(earlier.grid.rowCount(), 1u);
  EXPECT_EQ(cell(earlier.grid, 0, "SALES 12.5%"), "80.00");
  EXPECT_EQ(cell(earlier.grid, 0, "TOTAL TAX"), "10.00");
  // The gross amount still holds the value of the rates without a column, so it is the same in
  // both layouts.
  EXPECT_EQ(cell(earlier.grid, 0, "GROSS AMOUNT"), "780.00");
  EXPECT_EQ(earlier.run.vatInNoColumn.at(percent(5)).text(), "5.00");
  EXPECT_EQ(earlier.run.vatInNoColumn.at(percent(14, 50)).text(), "43.50");
}

// Four products fall into three groups, and the group met twice gives one row. The lines come in
// the order G03, G01, G02, G01, but the rows follow the sorted groups.
TEST_F(TaxRegisterTest, PartOneCommoditiesOfThreeGroupsGiveTwoFurtherRows) {
  for (const auto& [code, name, no] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"G03", "SCH C", "3003"}, {"G01", "SCH A", "1001"}, {"G02", "SCH B", "2002"}})
    table("grp").appendRecord({{"code", Value(code)}, {"schname", Value(name)}, {"schno", Value(no)}});
  for (const auto& [prd, grp] : std::vector<std::pair<std::string, std::string>>{
           {"PR0001", "G03"}, {"PR0002", "G01"}, {"PR0003", "G02"}, {"PR0004", "G01"}})
    table("prd").appendRecord({{"code", Value(prd)}, {"f_mgrp", Value(grp)}});
  sold("000001", "S01", "20240405", "1", "A00001", {{"T05", "100.00", "5.00"}});
  sold("000002", "S01", "20240405", "2", "A00002", {{"T05", "50.00", "2.50"}});
  // The lines all belong to the first bill; the second bill has none and still gets its row, with
  // the commodity cells blank.
  for (const char* prd : {"PR0001", "PR0002", "PR0003", "PR0004"})
    table("twsll").appendRecord({{"unq", Value("000001")}, {"f_mprd", Value(prd)}});
  const RegisterRun r = partOneRegister(session, PartOneRegister::Later, {from, to, DealerChoice::All, {}, true});
  ASSERT_EQ(r.grid.rowCount(), 4u);
  const struct {
    const char *bill, *name, *no, *gross;
  } rows[] = {
      {"SV/    1", "SCH A", "1001", "100.00"},
      {"", "SCH B", "2002", ""},
      {"", "SCH C", "3003", ""},
      {"SV/    2", "", "", "50.00"},  // a bill without lines
  };
  // The further rows of a bill carry no number and no amounts, so the column totals count the bill
  // once.
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(cell(r.grid, i, "VAT BILL NO"), rows[i].bill) << i;
    EXPECT_EQ(cell(r.grid, i, "NAME OF COMODITY"), rows[i].name) << i;
    EXPECT_EQ(cell(r.grid, i, "SCH NO"), rows[i].no) << i;
    EXPECT_EQ(cell(r.grid, i, "GROSS AMOUNT"), rows[i].gross) << i;
  }
  // The date shows on the first bill of the date only.
  EXPECT_EQ(cell(r.grid, 0, "VAT BILL DATE"), "05/04/2024");
  EXPECT_EQ(cell(r.grid, 3, "VAT BILL DATE"), "");
  // This counts bills, not grid rows: two bills fill four rows here.
  EXPECT_EQ(r.run.bills, 2);
  EXPECT_EQ(total(r.grid, "GROSS AMOUNT"), "150.00");
}

// One choice of register, dealers and party, with the bills it must list in grid order.
struct PartySetCase {
  const char* name;
  PartOneRegister reg;
  DealerChoice dealers;
  // Left empty, it means no party filter.
  std::optional<std::string> party;
  Texts bills;  // bill numbers listed
};

// The eight bills differ in account, book or date, so each case shows which bills a choice lets
// through. Whether a bill falls under Vat Dealers depends on the TIN of its account.
TEST_F(TaxRegisterTest, PartOnePartySetsBooksAndTheCashSalesAccount) {
  // A cash sale with a typed buyer and TIN: it follows the cash account's
  // own TIN (none), so it is never under Vat Dealers.
  sold("000001", "S01", "20240402", "1", "CASHS1", {{"T05", "10.00", "0.50"}},
       {{"name", "RAVI KUMAR"}, {"tin", "27990000009"}});
  sold("000002", "S01", "20240403", "2", "A00001", {{"T05", "20.00", "1.00"}});
  sold("000003", "S01", "20240404", "3", "A00002", {{"T05", "30.00", "1.50"}});
  // S41 is a book of the later register only; S50, notes and out-of-range
  // dates of neither.
  sold("000004", "S41", "20240405", "4", "A00001", {{"T05", "40.00", "2.00"}});
  // Both books start with S but lie outside the registers: S50 is past S4, and SCR is neither SL
  // nor numbered.
  sold("000005", "S50", "20240405", "5", "A00001", {{"T05", "50.00", "2.50"}});
  sold("000006", "SCR", "20240405", "6", "A00001", {{"T05", "60.00", "3.00"}});
  sold("000007", "S01", "20240501", "7", "A00001", {{"T05", "70.00", "3.50"}});
  // A party missing from the account master is in no party set.
  sold("000008", "S01", "20240406", "8", "ZZZZZZ", {{"T05", "80.00", "4.00"}});
  // In the later register a named party takes the place of the dealer set: A00002 has no TIN and
  // is still listed under VatDealers.
  const PartySetCase cases[] = {
      {"later, VAT dealers", PartOneRegister::Later, DealerChoice::VatDealers, {}, {"SV/    2", "SX/    4"}},
      {"later, others", PartOneRegister::Later, DealerChoice::OtherThanVatDealers, {}, {"SV/    1", "SV/    3"}},
      {"later, all", PartOneRegister::Later, DealerChoice::All, {},
       {"SV/    1", "SV/    2", "SV/    3", "SX/    4"}},
      {"later, party wise without a TIN under VAT dealers", PartOneRegister::Later, DealerChoice::VatDealers,
       "A00002", {"SV/    3"}},
      {"earlier, VAT dealers", PartOneRegister::Earlier, DealerChoice::VatDealers, {}, {"SV/    2"}},
      // The earlier register has two choices; All is the second.
      {"earlier, all is others", PartOneRegister::Earlier, DealerChoice::All, {}, {"SV/    1", "SV/    3"}},
      // and no party filter.
      {"earlier ignores the party", PartOneRegister::Earlier, DealerChoice::VatDealers, "A00002", {"SV/    2"}},
  };
  for (const PartySetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RegisterRun r = partOneRegister(session, c.reg, {from, to, c.dealers, {}, false, c.party});
    Texts listed;
    for (std::size_t i = 0; i < r.grid.rowCount(); ++i) listed.push_back(cell(r.grid, i, "VAT BILL NO"));
    // The whole list is compared, so an extra bill or a changed order fails as well as a missing
    // one.
    EXPECT_EQ(listed, c.bills);
    // The heading follows the choice, not the party.
    const DealerChoice shown =
        c.reg == PartOneRegister::Earlier && c.dealers != DealerChoice::VatDealers ? DealerChoice::OtherThanVatDealers
                                                                                    : c.dealers;
    // The second title line names the dealer set. For the earlier register any choice but
    // VatDealers has to print as the other dealers.
    EXPECT_EQ(r.print.titles.at(1), dealerHeading(shown));
  }
  // The cash buyer typed on the bill is shown.
  const RegisterRun others =
      partOneRegister(session, PartOneRegister::Later, {from, to, DealerChoice::OtherThanVatDealers});
  // The typed name and TIN are for display; the bill stands in this set because the cash account
  // itself has no TIN.
  EXPECT_EQ(cell(others.grid, 0, "NAME OF DEALER"), "RAVI KUMAR");
  EXPECT_EQ(cell(others.grid, 0, "TIN"), "27990000009");
}

// A bill number is the series' two letters, a slash and the number right-aligned in five places.
// Number 12 gets three blanks in front, 1234567 is longer and stays whole, and a book missing from
// the master leaves nothing before the slash.
TEST_F(TaxRegisterTest, BillNumbersFollowTheSeriesRule) {
  book("S02", "AB");
  sold("000001", "S02", "20240402", "12", "A00001", {{"T05", "10.00", "0.50"}});
  sold("000002", "S03", "20240403", "345", "A00001", {{"T05", "10.00", "0.50"}});  // no such book
  sold("000003", "S01", "20240404", "1234567", "A00001", {{"T05", "10.00", "0.50"}});
  const Texts want = {"AB/   12", "/  345", "SV/1234567"};
  const RegisterRun one = partOneRegister(session, PartOneRegister::Later, {from, to, DealerChoice::All});
  // Both registers must number a bill alike, so the same three bills go through each.
  const TaxTypeRun two = taxTypeRegister(session, TaxTypeRegister::Sales, {from, to, DealerChoice::All});
  ASSERT_EQ(one.grid.rowCount(), 3u);
  ASSERT_EQ(two.reg.grid.rowCount(), 3u);
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(cell(one.grid, i, "VAT BILL NO"), want[i]);
    EXPECT_EQ(cell(two.reg.grid, i, "VAT BILL NO"), want[i]);
  }
}

// ======== tax-type-wise registers

TEST_F(TaxRegisterTest, TaxTypeColumnsComeFromTheMasterByRateThenName) {
  // The default categories are replaced because this test needs names with its own sort order,
  // blanks and length.
  clear("stc");
  // The rows are stored out of order. A zero rate gives one column and a taxable rate two, the
  // second headed by the rate. At 5 % the name decides, so A FIVE of T06 comes before B FIVE of
  // T05; leading blanks go, and the longest name is cut to 15 characters.
  const std::vector<std::tuple<std::string, std::string, std::string>> master = {
      {"T14", "14.00", "VAT 14 PERCENT GOODS"}, {"F00", "0.00", "FREE GOODS"}, {"T05", "5.00", "B FIVE"},
      {"T06", "5.00", "A FIVE"},                 {"P00", "0.00", "  ALREADY PAID"}, {"T12", "12.50", "TWELVE"}};
  for (const auto& [code, rate, name] : master)
    table("stc").appendRecord({{"code", Value(code)}, {"strate", Value(rate)}, {"name", Value(name)}});
  const TaxTypeRun r = taxTypeRegister(session, TaxTypeRegister::Sales, {from, to, DealerChoice::All});
  EXPECT_EQ(headings(r.reg.grid),
            (Texts{"VAT BILL NO", "VAT BILL DATE", "NAME OF PURCHASING DEALER", "TIN", "GROSS AMOUNT", "ALREADY PAID",
                   "FREE GOODS", "A FIVE", "5.00%", "B FIVE", "5.00%", "TWELVE", "12.50%", "VAT 14 PERCENT ", "14.00%",
                   "TOTAL TAX", "DISCOUNT", "OTHER", "NET AMOUNT"}));
  // Nine fixed columns, two for the free categories and eight for the four taxable ones.
  EXPECT_EQ(r.columns, 19);

  // A master without categories: the nine fixed columns.
  clear("stc");
  const TaxTypeRun none = taxTypeRegister(session, TaxTypeRegister::Purchases, {from, to});
  EXPECT_EQ(none.reg.grid.columnCount(), 9u);
  // The dealer's heading differs by register: purchases say NAME OF DEALER, sales NAME OF
  // PURCHASING DEALER.
  EXPECT_EQ(headings(none.reg.grid)[2], "NAME OF DEALER");
}

// The width is 9 + 2 × taxable + free and may reach 256. So 123 taxable and one free category fit
// exactly (9 + 246 + 1), while 124 taxable ones make 257 and are refused.
TEST_F(TaxRegisterTest, TaxTypeRefusesAMasterPastTheWorkbooksColumns) {
  struct Case {
    const char* name;
    int taxable, free;
    bool refused;
  } cases[] = {
      {"247 free categories fill 256 columns", 0, 247, false},
      {"248 free categories", 0, 248, true},
      {"123 taxable and one free: 256", 123, 1, false},
      {"124 taxable: 257", 124, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear("stc");
    // Counting from 100 gives each category a distinct code of one letter and three digits.
    for (int i = 0; i < c.taxable; ++i) category("T" + std::to_string(100 + i), "5.00");
    for (int i = 0; i < c.free; ++i) category("F" + std::to_string(100 + i), "0.00");
    // An earlier refusal left in the list would break the check that an accepted run says nothing.
    ui.calls.clear();
    report::xmlobj w{session, report::CompanyHeading{"VAT TEST TRADERS", "", "", ""}};
    const TaxTypeRun r = printTaxTypeRegister(session, w, TaxTypeRegister::Sales, {from, to, DealerChoice::All});
    EXPECT_EQ(r.refused, c.refused);
    // The width is reported for refused runs too, since the message quotes it.
    EXPECT_EQ(r.columns, 9 + 2 * c.taxable + c.free);
    if (c.refused) {
      ASSERT_NE(lastMessage(), nullptr);
      EXPECT_EQ(lastMessage()->text, tooManyColumnsText(r.columns, c.taxable + c.free));
      EXPECT_NE(lastMessage()->text.find(std::to_string(r.columns)), std::string::npos);
      // The refusal must come before anything is written, the company head included.
      EXPECT_TRUE(w.workbook().cells.empty());
    } else {
      EXPECT_TRUE(ui.calls.empty());
      EXPECT_FALSE(w.workbook().cells.empty());
    }
  }
}

// Four sales cover a mixed bill, a cash sale, a book without a master row and a book out of range.
// S50 is the one left out, so three rows remain.
TEST_F(TaxRegisterTest, TaxTypeSalesRowsPlaceEachCategoryInItsOwnColumns) {
  book("S02", "AB");
  sold("000001", "S01", "20240405", "1", "A00001",
       {{"T05", "100.00", "5.00"}, {"F05", "60.00", "0.00"}, {"T12", "80.00", "10.00"}, {"ZZZ", "999.00", "9.00"}},
       {{"disc", "1.00"}, {"less", "2.00"}, {"addamt", "5.00"}, {"dramt1", "3.00"}, {"cramt1", "1.00"},
        {"f_mbrnch", "000001"}});
  sold("000002", "S02", "20240405", "12", "CASHS1", {{"T05", "20.00", "1.00"}}, {{"f_mbrnch", "000002"}});
  sold("000003", "SLI", "20240406", "3", "A00002", {{"T14", "10.00", "1.40"}}, {{"f_mbrnch", "000001"}});
  sold("000004", "S50", "20240406", "4", "A00001", {{"T14", "10.00", "1.40"}}, {{"f_mbrnch", "000001"}});
  const TaxTypeRun r = taxTypeRegister(session, TaxTypeRegister::Sales, {from, to, DealerChoice::All});
  const Grid& g = r.reg.grid;
  ASSERT_EQ(g.rowCount(), 3u);
  // The categories in column order: F00 P00 (0 %), T01, T04, F05 and T05
  // (5 %, by name), T12, T14, T45.
  EXPECT_EQ(g.columnOf("CATEGORY F05") + 2, g.columnOf("CATEGORY T05") + 1);
  EXPECT_EQ(cell(g, 0, "CATEGORY F05"), "60.00");
  EXPECT_EQ(cell(g, 0, "CATEGORY T05"), "100.00");
  // The VAT stands in the column after the value. Its heading is the rate, which F05 and T05
  // share, so it is reached by position and not by heading.
  EXPECT_EQ(g.amount(0, g.columnOf("CATEGORY T05") + 1).text(), "5.00");
  EXPECT_EQ(g.amount(0, g.columnOf("CATEGORY T12") + 1).text(), "10.00");
  // The row of a category not in the master adds to no column, nor to
  // TOTAL TAX; the gross amount is the header's.
  EXPECT_EQ(cell(g, 0, "TOTAL TAX"), "15.00");
  EXPECT_EQ(cell(g, 0, "GROSS AMOUNT"), "1239.00");
  // For sales, disc and less add up to the discount: 1.00 + 2.00. OTHER below is addamt 5.00 less
  // dramt1 3.00 plus cramt1 1.00.
  EXPECT_EQ(cell(g, 0, "DISCOUNT"), "3.00");
  EXPECT_EQ(cell(g, 0, "OTHER"), "3.00");
  // The second bill of a date shows ten blanks; a cash sale without a
  // typed buyer shows the cash account.
  EXPECT_EQ(cell(g, 1, "VAT BILL DATE"), std::string(10, ' '));
  EXPECT_EQ(cell(g, 1, "VAT BILL NO"), "AB/   12");
  EXPECT_EQ(cell(g, 1, "NAME OF PURCHASING DEALER"), "CASH SALES A/C");
  // SLI is read; the book master has no row of it.
  EXPECT_EQ(cell(g, 2, "VAT BILL NO"), "/    3");
  // The three bills give 15.00 + 1.00 + 1.40; the 9.00 of the unknown category stays out.
  EXPECT_EQ(total(g, "TOTAL TAX"), "17.40");

  // Branch Wise keeps the branch's bills.
  TaxTypeChoice one{from, to, DealerChoice::All, std::string("000001")};
  // Bills 1, 3 and 4 are of this branch, but 4 is in book S50, so two remain.
  EXPECT_EQ(taxTypeRegister(session, TaxTypeRegister::Sales, one).reg.grid.rowCount(), 2u);
}

// P01, PUR and P31 are read and P40 is not. Neither the branch, the out-of-state mark of the
// second bill nor the missing account of the fourth keeps a bill out.
TEST_F(TaxRegisterTest, TaxTypePurchasesReadTheirBooksEveryBranchAndParty) {
  bought("000001", "P01", "20240405", "VB/1", "A00001", {{"T05", "100.00", "5.00"}, {"P00", "40.00", "0.00"}},
         {{"disc", "2.00"}, {"roamt", "0.40"}, {"addamt", "5.00"}, {"less", "1.00"}, {"frtamt", "3.00"},
          {"f_mbrnch", "000009"}});
  bought("000002", "PUR", "20240405", "VB/2", "A00002", {{"T14", "10.00", "1.40"}}, {}, true);
  bought("000003", "P40", "20240405", "VB/3", "A00001", {{"T14", "10.00", "1.40"}});
  bought("000004", "P31", "20240406", "VB/4", "ZZZZZZ", {{"T14", "10.00", "1.40"}});
  const TaxTypeRun r = taxTypeRegister(session, TaxTypeRegister::Purchases, {from, to});
  const Grid& g = r.reg.grid;
  ASSERT_EQ(g.rowCount(), 3u);
  const Texts bills = {cell(g, 0, "VAT BILL NO"), cell(g, 1, "VAT BILL NO"), cell(g, 2, "VAT BILL NO")};
  EXPECT_EQ(bills, (Texts{"VB/1", "VB/2", "VB/4"}));
  EXPECT_EQ(cell(g, 0, "NAME OF DEALER"), "ANAND TRADERS");
  EXPECT_EQ(cell(g, 2, "NAME OF DEALER"), "");  // no such account
  EXPECT_EQ(cell(g, 0, "DISCOUNT"), "2.00");
  // For purchases less and freight both reduce this column: 5.00 + 0.40 - 1.00 - 3.00. Unlike in
  // the sales register, less is not part of the discount.
  EXPECT_EQ(cell(g, 0, "OTHER"), "1.40");
  EXPECT_EQ(cell(g, 0, "TOTAL TAX"), "5.00");
  EXPECT_EQ(r.reg.print.titles, (Texts{"PURCHASE REGISTER WITHIN STATE", "FROM :01/04/2024 To 30/04/2024"}));
  // One day: the period line is AS ON DATE.
  const TaxTypeRun day = taxTypeRegister(session, TaxTypeRegister::Purchases, {"20240405", "20240405"});
  EXPECT_EQ(day.reg.print.titles.back(), "AS ON DATE : 05/04/2024");
  // VB/1 and VB/2; VB/3 has the same date but its book is not read.
  EXPECT_EQ(day.reg.grid.rowCount(), 2u);
  // From after To: no bills, the totals empty.
  const TaxTypeRun none = taxTypeRegister(session, TaxTypeRegister::Purchases, {to, from});
  EXPECT_EQ(none.reg.grid.rowCount(), 0u);
  EXPECT_EQ(total(none.reg.grid, "NET AMOUNT"), "");
}

// Rows past the workbook's last row are left out with one line and one
// message; the totals stay those of every bill.
TEST_F(TaxRegisterTest, RowsPastTheLastRowAreLeftOutAndSaid) {
  // The three bills have equal amounts, so the total alone tells whether the left-out ones were
  // counted.
  for (int i = 1; i <= 3; ++i)
    bought("00000" + std::to_string(i), "P01", "20240405", "VB/" + std::to_string(i), "A00001",
           {{"T05", "100.00", "5.00"}});
  // Company head (3 rows), a blank, 2 title lines, the headings: bills from row 8.
  const TaxTypeRun r = printTaxTypeRegister(session, x, TaxTypeRegister::Purchases, {from, to}, 8);
  // With row 8 as the last row there is room for one of the three bills.
  EXPECT_EQ(r.reg.run.leftOut, 2);
  EXPECT_EQ(rowTexts(x, 8).at(0), "VB/1");
  // The line about the stop goes below the limit, in row 9, and the totals follow in row 10.
  EXPECT_EQ(rowTexts(x, 9).at(0), "Report stopped at row 8; 2 bills left out");
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->text, "Report stopped at row 8; 2 bills left out");
  const Texts totals = rowTexts(x, 10);
  ASSERT_GT(totals.size(), 4u);
  EXPECT_EQ(totals[2], "Total");
  // Three times 100.00, so the two bills without a row are included. The workbook text shows four
  // decimals, where cell() gives two.
  EXPECT_EQ(totals[4], "300.0000");
}

// ======== VAT 07-A tax-wise

TEST_F(TaxRegisterTest, TaxWiseGivesOneRowPerAccountEvenWhenTwoShareNameAndCity) {
  // Only the code and the TIN tell this account from A00001, so grouping by name and city would
  // merge the two.
  account("A00003", "ANAND TRADERS", "NASIK", "27110000099");
  // The two accounts' bills alternate by date.
  bought("000001", "P01", "20240402", "1", "A00001", {{"T05", "100.00", "5.00"}});
  bought("000002", "P01", "20240403", "2", "A00003", {{"T05", "200.00", "10.00"}});
  bought("000003", "P01", "20240404", "3", "A00001", {{"T14", "300.00", "42.00"}});
  bought("000004", "P01", "20240405", "4", "A00003", {{"T05", "400.00", "20.00"}});
  bought("000005", "P01", "20240406", "5", "A00002", {{"F00", "50.00", "0.00"}});
  // The bills of the two accounts alternate by date, so a row that closed at each change of
  // account would give more than three rows.
  const RegisterRun r = vat07aTaxWise(session, from, to);
  ASSERT_EQ(r.grid.rowCount(), 3u);
  // A00001 has 100.00 + 300.00 gross and 105.00 + 342.00 net; A00003 has 200.00 + 400.00 gross and
  // 210.00 + 420.00 net.
  const struct {
    const char *sno, *name, *tin, *gross, *pur5, *vat14, *net;
  } rows[] = {
      {"1.00", "ANAND TRADERS", "27110000001", "400.00", "100.00", "42.00", "447.00"},
      {"2.00", "ANAND TRADERS", "27110000099", "600.00", "600.00", "", "630.00"},
      {"3.00", "BHARAT STORES", "", "50.00", "", "", "50.00"},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    // The serial number is held as an amount, hence "1.00".
    EXPECT_EQ(r.grid.amount(i, 0).text(), rows[i].sno);
    EXPECT_EQ(cell(r.grid, i, "NAME OF DEALER"), rows[i].name);
    EXPECT_EQ(cell(r.grid, i, "TIN"), rows[i].tin);
    EXPECT_EQ(cell(r.grid, i, "GROSS AMOUNT"), rows[i].gross);
    EXPECT_EQ(cell(r.grid, i, "PURS 5%"), rows[i].pur5);
    EXPECT_EQ(cell(r.grid, i, "VAT 14%"), rows[i].vat14);
    EXPECT_EQ(cell(r.grid, i, "NET AMOUNT"), rows[i].net);
  }
  EXPECT_EQ(cell(r.grid, 2, "EXEMPTED"), "50.00");
}

// The bill's own out-of-state mark decides, not the account's: bill 5 is left out although its
// party is within the state, and bill 6 is kept although its party is outside.
TEST_F(TaxRegisterTest, TaxWiseReadsItsBooksByTheBillsOwnMarkAndBucketsRates) {
  account("A00004", "DELHI IMPEX", "DELHI", "07220000022", 1, true);
  category("T55", "5.50");
  bought("000001", "PUR", "20240402", "1", "A00001", {{"T55", "100.00", "5.50"}},
         {{"frtamt", "4.00"}, {"roamt", "0.20"}, {"disc", "1.00"}});
  // Neither 12.5 % nor 4 % falls into a bucket, so their VAT must turn up in vatInNoColumn.
  bought("000002", "P01", "20240402", "2", "A00001", {{"T12", "80.00", "10.00"}, {"T04", "20.00", "0.80"}});
  bought("000003", "P41", "20240403", "3", "A00001", {{"T05", "10.00", "0.50"}});  // P4: not read
  bought("000004", "P51", "20240403", "4", "A00001", {{"T05", "10.00", "0.50"}});  // P5: not read
  bought("000005", "P01", "20240404", "5", "A00001", {{"T05", "10.00", "0.50"}}, {}, true);  // bill out of state
  bought("000006", "P01", "20240404", "6", "A00004", {{"T45", "100.00", "14.50"}});  // party out, bill not
  const RegisterRun r = vat07aTaxWise(session, from, to);
  // One row for ANAND from bills 1 and 2, and one for DELHI IMPEX from bill 6.
  ASSERT_EQ(r.grid.rowCount(), 2u);
  EXPECT_EQ(r.grid.columnCount(), 14u);
  EXPECT_EQ(headings(r.grid)[10], "TOTAL TAX");
  // ANAND: PUR at 5.5 % in the 5 % bucket; 12.5 and 4 % in gross and net only.
  EXPECT_EQ(cell(r.grid, 0, "NAME OF DEALER"), "ANAND TRADERS");
  EXPECT_EQ(cell(r.grid, 0, "GROSS AMOUNT"), "200.00");
  EXPECT_EQ(cell(r.grid, 0, "PURS 5%"), "100.00");
  EXPECT_EQ(cell(r.grid, 0, "VAT 5%"), "5.50");
  EXPECT_EQ(cell(r.grid, 0, "TOTAL TAX"), "5.50");
  // Bill 1 gives 105.50 and bill 2 gives 110.80, so VAT without a column is still part of the net
  // amount.
  EXPECT_EQ(cell(r.grid, 0, "NET AMOUNT"), "216.30");
  EXPECT_EQ(cell(r.grid, 0, "DISCOUNT"), "1.00");
  EXPECT_EQ(cell(r.grid, 0, "OTHER"), "-3.80");  // freight reduces it
  // The second row is DELHI IMPEX; its 14.5 % VAT goes into the 14 % column.
  EXPECT_EQ(cell(r.grid, 1, "VAT 14%"), "14.50");
  EXPECT_EQ(r.run.vatInNoColumn.at(percent(12, 50)).text(), "10.00");
  EXPECT_EQ(r.run.vatInNoColumn.at(percent(4)).text(), "0.80");
  EXPECT_EQ(r.run.vatInNoColumn.size(), 2u);
  // A 15 % category gives the 16-column form.
  category("T16", "15.00");
  // The bills are unchanged: the category in the master alone widens the form, and its pair goes
  // in front of TOTAL TAX.
  const RegisterRun with15 = vat07aTaxWise(session, from, to);
  EXPECT_EQ(with15.grid.columnCount(), 16u);
  EXPECT_EQ(headings(with15.grid)[10], "PURS 15%");
}

// ======== C form request list

class CFormTest : public TaxRegisterTest {
 protected:
  void SetUp() override {
    TaxRegisterTest::SetUp();
    // The two suppliers outside the state are stored with blanks around the city or before the
    // name; the lists below expect GUJARAT METALS without them.
    account("D00001", "DELHI IMPEX", " DELHI ", "07220000022", 1, true);
    account("D00002", "  GUJARAT METALS", "SURAT", "24330000033", 1, true);
    // This account serves as the debit account of purchase headers, for the list by account.
    account("EXP001", "FREIGHT INWARD A/C", "", "");
  }
  // A purchase header as the C form list reads it, and its lines' party
  // and categories.
  void header(const std::string& unq, const std::string& book, const std::string& date, const std::string& party,
              const std::string& bn, const std::string& bdate, const std::string& billamt,
              const std::string& drcode = "", std::vector<std::string> lineCategories = {}) {
    // Writes the header directly instead of through document(), so a test can leave out the lines
    // or set the supplier's bill date apart from the entry date.
    table("tpurh").appendRecord({{"unq", Value(unq)}, {"f_mbook", Value(book)}, {"date", Value(date)},
                                 {"f_mas", Value(party)}, {"bn", Value(bn)}, {"bdate", Value::date(bdate)},
                                 {"billamt", Value(billamt)}, {"drcode", Value(drcode)}});
    // Each line carries the party itself, because the list by category finds its suppliers from
    // the lines.
    for (const std::string& c : lineCategories)
      table("tpurl").appendRecord({{"unq", Value(unq)}, {"f_mas", Value(party)}, {"f_mstcat", Value(c)}});
  }
  // Joins party and bill number, as two suppliers may use the same number, and keeps the order of
  // the grid.
  Texts billNos(const CFormList& l) {
    Texts out;
    for (std::size_t i = 0; i < l.reg.grid.rowCount(); ++i)
      out.push_back(cell(l.reg.grid, i, "Party") + " " + cell(l.reg.grid, i, "Bill No"));
    return out;
  }
};

TEST_F(CFormTest, RefusalsSayWhyAndWriteNothing) {
  // One bill that could be listed is present, so the refusals for lack of transactions come from
  // the choice and not from an empty table.
  header("000001", "P01", "20240405", "D00001", "INV-1", "20240403", "500.00", "EXP001", {"T05"});
  struct Case {
    const char* name;
    // The values are the period, the category way, the account way, the ticked categories and the
    // account. In the first case categories and an account are given, but with both ways off it is
    // still refused.
    CFormChoice choice;
    CFormRefusal refusal;
    const char *text, *title;
  } cases[] = {
      {"both boxes clear", {from, to, false, false, {"T05"}, "EXP001"}, CFormRefusal::NoWay,
       "Select any one of the Options : Tax Wise / A/c Wise", "ORV::Error"},
      {"no category ticked", {from, to, true, false, {}, ""}, CFormRefusal::NoCategory,
       "No Tax Cat. Selected, Please Select One", "ORV::Error"},
      {"nothing found by category", {from, to, true, false, {"T14"}, ""}, CFormRefusal::NoTransaction,
       "No Transaction !! ", "ORV"},
      {"nothing found by account", {from, to, false, true, {}, "A00001"}, CFormRefusal::NoTransaction,
       "No Transaction !! ", "ORV"},
      {"nothing in the period", {"20240501", "20240531", true, false, {"T05"}, ""}, CFormRefusal::NoTransaction,
       "No Transaction !! ", "ORV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    report::xmlobj w{session, report::CompanyHeading{"VAT TEST TRADERS", "", "", ""}};
    const CFormList l = printCFormList(session, w, c.choice);
    EXPECT_EQ(l.refusal, c.refusal);
    // Exactly one message per refusal, so a second one after the first would fail too.
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].text, c.text);
    EXPECT_EQ(ui.calls[0].title, c.title);
    EXPECT_EQ(ui.calls[0].icon, MsgIcon::Stop);
    EXPECT_TRUE(w.workbook().cells.empty());
  }
}

// The categories pick the suppliers, and the bills are then taken by supplier and period. A bill
// therefore needs no line of the ticked category itself.
TEST_F(CFormTest, ByCategoryListsEveryBillOfTheSuppliersThatBoughtIt) {
  // D00001 bought T05 once, before the period: all its period bills count.
  header("000001", "P01", "20240320", "D00001", "INV-0", "20240318", "100.00", "", {"T05"});
  // Its line is of T14 and the next bill has no lines; both are listed because the supplier once
  // bought T05.
  header("000002", "P01", "20240410", "D00001", "INV-1", "20240408", "200.00", "", {"T14"});
  header("000003", "P41", "20240405", "D00001", "INV-2", "20240402", "300.00", "", {});
  // The same number from the other supplier: a row of its own.
  header("000004", "P02", "20240406", "D00002", "INV-1", "20240408", "400.00", "", {"T05"});
  // A within-state supplier of T05, and books never listed.
  header("000005", "P01", "20240406", "A00001", "INV-5", "20240406", "500.00", "", {"T05"});
  // PUR, PCR and P51 lie outside books P0 to P4, so these three are left out in spite of supplier,
  // date and category.
  header("000006", "PUR", "20240406", "D00001", "INV-6", "20240406", "600.00", "", {"T05"});
  header("000007", "PCR", "20240406", "D00001", "INV-7", "20240406", "700.00", "", {"T05"});
  header("000008", "P51", "20240406", "D00001", "INV-8", "20240406", "800.00", "", {"T05"});
  const CFormList l = cformList(session, {from, to, true, false, {"T05"}, ""});
  ASSERT_EQ(l.refusal, CFormRefusal::None);
  // By the supplier's bill date, then its number.
  EXPECT_EQ(billNos(l), (Texts{"DELHI IMPEX INV-2", "DELHI IMPEX INV-1", "GUJARAT METALS INV-1"}));
  const Grid& g = l.reg.grid;
  EXPECT_EQ(cell(g, 0, "Form Type"), "CST Form - C");
  EXPECT_EQ(cell(g, 0, "Purchase Order No"), "Verbal");
  // The order date repeats the supplier's bill date, 2 April, and not the entry date of 5 April.
  EXPECT_EQ(cell(g, 0, "Purchase Order Dt"), "02/04/2024");
  EXPECT_EQ(cell(g, 0, "Bill Date"), "02/04/2024");
  EXPECT_EQ(cell(g, 0, "State"), "DELHI");
  EXPECT_EQ(cell(g, 0, "Party Tin"), "07220000022");
  EXPECT_EQ(cell(g, 0, "Comm.Desc Act.2003"), "");
  // 300.00 + 200.00 + 400.00, the three listed bills.
  EXPECT_EQ(total(g, "Bill Amount"), "900.00");
  EXPECT_EQ(l.reg.print.titles,
            (Texts{"C form Request Purcase List (Tax Cat. Wise)", "From:01/04/2024 To:30/04/2024"}));
}

// Over many line rows the supplier set is read in parts: a supplier whose
// only ticked line lies deep in the table counts, one of untouched
// categories does not, and a line of a blank party before a supplier's
// does not hide it.
TEST_F(CFormTest, ByCategoryFindsSuppliersOverManyLines) {
  // The two headers have no lines of their own. The lines added below bear the number 000009, so
  // they lead to these bills through the party alone.
  header("000001", "P01", "20240405", "D00001", "INV-1", "20240404", "100.00");
  header("000002", "P01", "20240406", "D00002", "INV-2", "20240403", "200.00");
  engine::Table& l = table("tpurl");
  constexpr int kRows = 160000;
  for (int i = 0; i < kRows; ++i) {
    // The blank party comes directly before the one T05 line of D00002, ten rows from the end.
    // Passing over the rest of the category after the blank would lose the supplier.
    const bool late = i == kRows - 10, blank = i == kRows - 11;
    l.appendRecord({{"unq", Value("000009")},
                    {"f_mas", Value(late ? "D00002" : blank ? "" : "D00001")},
                    {"f_mstcat", Value(late || blank ? "T05" : "T14")}});
  }
  const CFormList l5 = cformList(session, {from, to, true, false, {"T05"}, ""});
  EXPECT_EQ(billNos(l5), (Texts{"GUJARAT METALS INV-2"}));
  // The same lines read the other way: T14 belongs to D00001 alone, so D00002 must not appear.
  const CFormList l14 = cformList(session, {from, to, true, false, {"T14"}, ""});
  EXPECT_EQ(billNos(l14), (Texts{"DELHI IMPEX INV-1"}));
}

// The debit account in the header selects the bills, with no lines needed. INV-3 has another
// account and INV-4 a supplier within the state; the other two come by the supplier's bill date,
// so INV-2 of 3 April is first.
TEST_F(CFormTest, ByAccountListsTheBillsOfThatDebitAccount) {
  header("000001", "P01", "20240405", "D00001", "INV-1", "20240404", "100.00", "EXP001");
  header("000002", "P01", "20240405", "D00002", "INV-2", "20240403", "200.00", "EXP001");
  header("000003", "P01", "20240405", "D00002", "INV-3", "20240403", "300.00", "A00002");
  header("000004", "P01", "20240405", "A00001", "INV-4", "20240403", "400.00", "EXP001");  // within the state
  const CFormList l = cformList(session, {from, to, false, true, {}, "EXP001"});
  EXPECT_EQ(billNos(l), (Texts{"GUJARAT METALS INV-2", "DELHI IMPEX INV-1"}));
  EXPECT_EQ(l.reg.print.titles.front(), "C form Request Purcase List of Head : FREIGHT INWARD A/C");
}

// ======== golden workbooks

class TaxRegisterGolden : public CFormTest {
 protected:
  void SetUp() override {
    // The accounts, books and categories of the base classes come first, as the bills below use
    // them.
    CFormTest::SetUp();
    table("grp").appendRecord({{"code", Value("G01")}, {"schname", Value("SCH A")}, {"schno", Value("1001")}});
    table("grp").appendRecord({{"code", Value("G02")}, {"schname", Value("SCH B")}, {"schno", Value("1701")}});
    table("prd").appendRecord({{"code", Value("PR0001")}, {"f_mgrp", Value("G02")}});
    table("prd").appendRecord({{"code", Value("PR0002")}, {"f_mgrp", Value("G01")}});
    sold("000001", "S01", "20240402", "1", "A00001", {{"T05", "800.00", "40.00"}, {"F00", "100.00", "0.00"}},
         {{"disc", "5.00"}, {"addamt", "12.00"}});
    sold("000002", "S01", "20240402", "2", "CASHS1", {{"T14", "300.00", "42.00"}},
         {{"name", "SUNIL PATIL"}, {"tin", "27880000008"}});
    sold("000003", "S01", "20240404", "3", "A00002", {{"T01", "60.00", "0.60"}, {"T45", "40.00", "5.80"}});
    // Both products are on the first bill, with the product of the later group first, so the
    // commodity register prints two rows in sorted order.
    for (const char* prd : {"PR0001", "PR0002"})
      table("twsll").appendRecord({{"unq", Value("000001")}, {"f_mprd", Value(prd)}});
    bought("000011", "P01", "20240403", "VB/11", "A00001", {{"T05", "1000.00", "50.00"}, {"P00", "20.00", "0.00"}},
           {{"frtamt", "10.00"}, {"disc", "4.00"}});
    bought("000012", "PUR", "20240405", "VB/12", "A00002", {{"T14", "200.00", "28.00"}, {"T12", "100.00", "12.50"}});
    // These two headers are meant for the C form lists, but P01 and P03 are also books of the
    // purchase registers, so a change here can alter those workbooks too.
    header("000021", "P01", "20240406", "D00001", "DL/7", "20240404", "1180.00", "EXP001", {"T05"});
    header("000022", "P03", "20240407", "D00002", "GJ/19", "20240405", "2360.00", "", {"T05"});
  }
  // Prints into a new workbook through the given function and compares its text with the named
  // golden file, so the workbooks do not depend on each other's cells.
  template <class F>
  void golden(const std::string& name, F print) {
    report::xmlobj w{session, report::CompanyHeading{"VAT TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
    print(w);
    expectGolden(workbookText(w), name);
  }
};

// The order of the calls matters because the category master changes in between: what is printed
// before and after each change has different columns.
TEST_F(TaxRegisterGolden, Workbooks) {
  golden("vat08new.xml", [&](report::xmlobj& w) {
    printPartOneRegister(session, w, PartOneRegister::Earlier, {from, to, DealerChoice::All});
  });
  // From here on the later register and the VAT 07-A summary have their 15 % pair, although no
  // bill uses the category.
  category("T16", "15.00");
  golden("vat08new1.xml", [&](report::xmlobj& w) {
    printPartOneRegister(session, w, PartOneRegister::Later, {from, to, DealerChoice::All, {}, true});
  });
  // The party has no TIN and the choice is VatDealers, so this records how a named party prints
  // under that heading.
  golden("vat08new2-party.xml", [&](report::xmlobj& w) {
    printTaxTypeRegister(session, w, TaxTypeRegister::Sales,
                         {from, to, DealerChoice::VatDealers, {}, std::string("A00002")});
  });
  golden("vat08-ii3.xml",
         [&](report::xmlobj& w) { printTaxTypeRegister(session, w, TaxTypeRegister::Purchases, {from, to}); });
  golden("vat07a_taxwise-16.xml", [&](report::xmlobj& w) { printVat07aTaxWise(session, w, from, to); });
  golden("cform-category.xml",
         [&](report::xmlobj& w) { printCFormList(session, w, {from, to, true, false, {"T05"}, ""}); });
  golden("cform-account.xml",
         [&](report::xmlobj& w) { printCFormList(session, w, {from, to, false, true, {}, "EXP001"}); });
  // Leaving out the 15 % category brings back the 14-column form. The bills still carry codes such
  // as T12 and P00, which the master no longer holds at this point.
  clear("stc");
  category("T05", "5.00");
  category("T14", "14.00");
  golden("vat07a_taxwise-14.xml", [&](report::xmlobj& w) { printVat07aTaxWise(session, w, from, to); });
}

}  // namespace
}  // namespace orv::programs::vat

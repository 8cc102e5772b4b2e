/*
 * Checks the VAT purchase and sales annexures and category summaries at three levels. The first
 * tests call the text, grouping and selection functions directly, with tables of input and
 * expected output. The fixture tests then fill a company's masters in SetUp, add bills through
 * bought, sold or purchase, and compare the rows, totals and notes the report functions compute
 * from those tables. Printed reports are read back from the workbook cell by cell, and the last
 * test compares whole workbooks with stored ones. Session, its company globals and the accounts
 * and books of SetUp are shared by the fixture tests, so bills must come after SetUp and a changed
 * global holds for the calls after it.
 */
#include "programs/vat/annexures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "data/company_globals.h"
#include "support/figures.h"
#include "vat_fixture.h"

namespace orv::programs::vat {
namespace {

using accounts::testing::expectGolden;
using accounts::testing::rowTexts;
using accounts::testing::workbookText;
using testing::Doc;
using testing::VatCompany;
using Texts = std::vector<std::string>;
using engine::Value;

// Cuts as well as pads, since paddedTo shortens a longer text: a 14-character TIN padded to 11
// keeps its first 11.
std::string pad(const std::string& s, std::size_t n) { return paddedTo(s, n); }

// ---- the dealer texts, on stored (padded) fields

TEST(DealerText, EachFormCutsAndPadsItsOwnWay) {
  // Stored widths: account name 30, city 20, rstno 20; bill name 30, city
  // 20, tin 15.
  const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";  // 30 characters
  // The source's fields run in this order: account type, the bill's typed name, city and TIN, then
  // the account's own name, city and TIN. The account type decides which half a form reads, so a
  // case that fills both halves shows that the other one is ignored.
  struct Case {
    const char* name;
    DealerKey (*form)(const DealerSource&);
    DealerSource source;
    std::string dealer, tin;  // before the list's padding to 50 and 11
  } cases[] = {
      {"07-A party: 28 of the name as stored, blank, 15 of the city",
       &vat07aDealer,
       {0, "", "", "", pad(longName, 30), pad("  NASHIK ROAD WEST CITY", 20), pad("27110000001999", 20)},
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ12 NASHIK ROAD WES",
       "27110000001"},
      {"07-A party with a short name keeps its blanks before the city",
       &vat07aDealer,
       {0, "", "", "", pad("ANAND", 30), pad("NASIK", 20), pad("271", 20)},
       pad("ANAND", 28) + " NASIK",
       "271"},
      {"07-A named cash purchase: 30 of the name after its leading blanks, 15 of the city",
       &vat07aDealer,
       {12, pad("  RAVI", 30), pad(" PUNE", 20), pad("  27999", 15), pad("CASH PURCHASE", 30), pad("NASIK", 20),
        pad("", 20)},
       pad("RAVI", 28) + " PUNE",
       "27999"},
      {"07-A cash purchase without a typed name: the account's own",
       &vat07aDealer,
       {12, pad("", 30), pad("PUNE", 20), pad("27999", 15), pad("CASH PURCHASE", 30), pad("NASIK", 20),
        pad("27000", 20)},
       pad("CASH PURCHASE", 28) + " NASIK",
       "27000"},
      {"07-A a typed name on another party's bill is not read",
       &vat07aDealer,
       {0, pad("RAVI", 30), pad("PUNE", 20), pad("27999", 15), pad("ANAND", 30), pad("NASIK", 20), pad("271", 20)},
       pad("ANAND", 28) + " NASIK",
       "271"},
      {"07 NEW: 28 of the typed name, no city, TIN untrimmed",
       &vat07newSupplier,
       {12, pad(" " + longName, 30), pad("PUNE", 20), pad(" 27999123456", 15), pad("CASH", 30), "", ""},
       " ABCDEFGHIJKLMNOPQRSTUVWXYZ1",
       " 2799912345"},
      {"07 NEW party: 28 of its name, no city",
       &vat07newSupplier,
       {0, "", "", "", pad(longName, 30), pad("NASIK", 20), pad("27110000001999", 20)},
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ12",
       "27110000001"},
      {"08 A named cash sale: 30 of the name after its leading blanks, no city",
       &vat08aBuyer,
       {11, pad("   " + longName, 30), pad("PUNE", 20), pad("   27999", 15), pad("CASH SALES", 30), "", ""},
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ1", "27999"},
      {"08 A a cash purchase account (12) is not a cash buyer",
       &vat08aBuyer,
       {12, pad("RAVI", 30), "", pad("27999", 15), pad("CASH PURCHASE", 30), "", pad("", 20)},
       "CASH PURCHASE",
       ""},
      {"08 A party: 28 of the name, 11 of the TIN",
       &vat08aBuyer,
       {0, "", "", "", pad(longName, 30), pad("NASIK", 20), pad("27110000001999", 20)},
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ12",
       "27110000001"},
      {"14-7-2014 named cash purchase: the name padded to 30 whatever its leading blanks",
       &vat07a140714Dealer,
       {12, pad("  RAVI", 30), pad(" PUNE", 20), pad(" 27999", 15), pad("CASH", 30), "", ""},
       pad("RAVI", 30) + " PUNE",
       "27999"},
      {"14-7-2014 party: 28 of the name, blank, the city",
       &vat07a140714Dealer,
       {0, "", "", "", pad(longName, 30), pad(" NASIK", 20), pad("271", 20)},
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ12 NASIK",
       "271"},
  };
  // The expected texts are written without the list's trailing blanks and padded here, so the
  // comparison still covers the full stored width. The first case makes 28 characters of name, one
  // blank and 15 of city, 44 in all, and the key adds six blanks to reach 50.
  for (const Case& c : cases) {
    const DealerKey k = c.form(c.source);
    EXPECT_EQ(k.name, pad(c.dealer, kDealerNameChars)) << c.name;
    EXPECT_EQ(k.tin, pad(c.tin, kDealerTinChars)) << c.name;
  }
}

// The blanks are dropped from a field already padded to 30, and nothing is padded afterwards. A
// name indented by two therefore leaves 28 characters and its city starts in column 30, where the
// plain name puts it in column 32. Since the key is this text, the two spellings are two dealers
// in the 07-A list.
TEST(DealerText, LeadingBlanksOfATypedNameChangeTheVat07aText) {
  // The typed name loses its leading blanks and is cut at 30 characters of
  // what is left: two blanks less before the city.
  const DealerSource plain{12, pad("RAVI", 30), pad("PUNE", 20), "", "", "", ""};
  // The field is padded after the indent, so both sources have a 30-character name as a stored
  // field would; only the position of the text inside it differs.
  const DealerSource indented{12, pad("  RAVI", 30), pad("PUNE", 20), "", "", "", ""};
  EXPECT_EQ(vat07aDealer(plain).name, pad(pad("RAVI", 30) + " PUNE", 50));
  EXPECT_EQ(vat07aDealer(indented).name, pad(pad("RAVI", 28) + " PUNE", 50));
  EXPECT_NE(vat07aDealer(plain).name, vat07aDealer(indented).name);
  // The later form pads the name to 30 again.
  EXPECT_EQ(vat07a140714Dealer(plain).name, vat07a140714Dealer(indented).name);
}

// In UTF-8 the accented letter takes two bytes, so a cut by bytes would give one letter instead of
// two in the first check and one blank too few in the second. The last check shows that blanks
// inside and after the text survive.
TEST(DealerText, CutsCountCharactersNotBytes) {
  EXPECT_EQ(firstChars("ÉCOLE", 2), "ÉC");
  EXPECT_EQ(paddedTo("É", 3), "É  ");
  EXPECT_EQ(paddedTo("ABCDE", 3), "ABC");
  EXPECT_EQ(withoutLeadingBlanks("  A B "), "A B ");
}

// ---- the dealer list

TEST(DealerList, TotalsOnTextAndTinInByteOrder) {
  // Both key parts are padded to the widths the dealer forms produce, because grouping compares
  // the padded texts. The amounts are given as stored text, so no binary fraction enters the sums.
  auto row = [](const std::string& name, const std::string& tin, const char* value, const char* vat) {
    return DealerRow{"X", DealerKey{pad(name, 50), pad(tin, 11)}, Amount::ofStored(value), Amount::ofStored(vat)};
  };
  // Seven rows become five: the two rows of ANAND with TIN 2 give 5.00 + 3.00 = 8.00, and the two
  // of ZETA give 10.00 + 0.01 = 10.01. The equal keys are not next to each other in the input, so
  // grouping must not depend on neighbouring rows.
  const std::vector<DealerRow> grouped = groupDealers({
      row("ZETA", "1", "10.00", "1.00"),
      row("ANAND", "2", "5.00", "0.50"),
      row("anand", "2", "7.00", "0.70"),    // case parts rows
      row("ANAND  X", "2", "1.00", "0.10"),  // so do blanks inside
      row("ANAND", "2", "3.00", "0.30"),    // same text and TIN: summed
      row("ANAND", "1", "2.00", "0.20"),    // same text, other TIN
      row("ZETA", "1", "0.01", "0.00"),
  });
  // Expected order as well as content. In byte order a blank comes before a letter, which puts the
  // padded ANAND before ANAND with an X behind it, and capitals come before small letters, which
  // puts the small-letter name after ZETA. The TIN decides between equal names.
  struct Want {
    std::string name, tin;
    double value, vat;
  } want[] = {{"ANAND", "1", 2.00, 0.20},     {"ANAND", "2", 8.00, 0.80}, {"ANAND  X", "2", 1.00, 0.10},
              {"ZETA", "1", 10.01, 1.00},     {"anand", "2", 7.00, 0.70}};
  // Fatal on purpose: the loop below runs over the result and reads the expected row at the same
  // index, so a longer result would read past the end of the array.
  ASSERT_EQ(grouped.size(), std::size(want));
  for (std::size_t i = 0; i < grouped.size(); ++i) {
    EXPECT_EQ(grouped[i].key.name, pad(want[i].name, 50)) << i;
    EXPECT_EQ(grouped[i].key.tin, pad(want[i].tin, 11)) << i;
    EXPECT_FIGURE(grouped[i].value, want[i].value);
    EXPECT_FIGURE(grouped[i].vat, want[i].vat);
  }
}

// ---- purchase party tests

TEST(PurchaseParties, Vat07aTypesReadFlaggedBills) {
  // The bill's own flag and its party's flag are joined by "or": one of them is enough to make a
  // purchase out of state, and only a bill with neither is within the state. The two lists
  // therefore never share a bill and together hold what All holds, which is why All ignores both
  // flags.
  struct Case {
    PurchaseType type;
    bool bill, party, kept;
  } cases[] = {
      {PurchaseType::WithinState, false, false, true},  {PurchaseType::WithinState, true, false, false},
      {PurchaseType::WithinState, false, true, false},  {PurchaseType::WithinState, true, true, false},
      {PurchaseType::OutOfState, false, false, false},  {PurchaseType::OutOfState, true, false, true},
      {PurchaseType::OutOfState, false, true, true},    {PurchaseType::OutOfState, true, true, true},
      {PurchaseType::All, false, false, true},          {PurchaseType::All, true, true, true},
      {PurchaseType::All, true, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vat07aKeeps(c.type, c.bill, c.party), c.kept)
        << static_cast<int>(c.type) << " bill " << c.bill << " party " << c.party;
}

// Within the state, Allowed keeps the VAT dealers and NotAllowed keeps the rest, so the two
// choices split the list. For out-of-state and for all purchases the credit choice is ignored: a
// non-dealer out of state is kept even under Allowed.
TEST(PurchaseParties, InputCreditCountsOnlyWithinTheState) {
  struct Case {
    PurchaseType type;
    InputCredit credit;
    bool outOfState, dealer, kept;
  } cases[] = {
      {PurchaseType::WithinState, InputCredit::Allowed, false, true, true},
      {PurchaseType::WithinState, InputCredit::Allowed, false, false, false},
      {PurchaseType::WithinState, InputCredit::NotAllowed, false, false, true},
      {PurchaseType::WithinState, InputCredit::NotAllowed, false, true, false},
      {PurchaseType::WithinState, InputCredit::Allowed, true, true, false},
      {PurchaseType::OutOfState, InputCredit::Allowed, true, false, true},
      {PurchaseType::OutOfState, InputCredit::NotAllowed, true, true, true},
      {PurchaseType::OutOfState, InputCredit::Allowed, false, true, false},
      {PurchaseType::All, InputCredit::Allowed, false, false, true},
      {PurchaseType::All, InputCredit::NotAllowed, true, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vat07a140714Keeps(c.type, c.credit, c.outOfState, c.dealer), c.kept)
        << static_cast<int>(c.type) << "/" << static_cast<int>(c.credit) << " out " << c.outOfState << " dealer "
        << c.dealer;
}

// ---- the labour target

TEST(LabourTarget, FirstTaxableByCodeElseFirstWithAValue) {
  // Stored out of code order, with T05 ahead of T01, so that choosing by code and choosing by
  // position in this list give different answers.
  const std::vector<TaxCategory> cats = {
      {"T05", percent(5), "A"}, {"T01", percent(1), "B"}, {"F00", 0, "C"}, {"F01", 0, "D"}, {"P00", 0, "E"}};
  // A total refers to its category by position in the list above, so t(1, "20") is 20 on T01.
  auto t = [](std::size_t cat, const char* value) { return CategoryTotal{cat, Amount::ofStored(value), {}}; };
  struct Case {
    const char* name;
    std::vector<CategoryTotal> totals;
    // This is a position in the totals, not in the category list. In the first case the totals are
    // F00, T05 and T01; T01 has the lowest taxable code and stands third, so the target is 2. An
    // empty target means the labour goes to no category, which also happens when a tax-paid
    // category stands beside a free one and nothing is taxable.
    std::optional<std::size_t> target;
  } cases[] = {
      {"taxable and free: the first taxable by code", {t(2, "5"), t(0, "10"), t(1, "20")}, 2},
      {"a taxable category without value is passed over", {t(1, "0"), t(0, "10")}, 1},
      {"free only: the first by code with a value", {t(3, "4"), t(2, "0"), }, 0},
      {"free only, two with values", {t(3, "4"), t(2, "6")}, 1},
      {"tax paid and free, no taxable: dropped", {t(4, "10"), t(2, "5")}, std::nullopt},
      {"nothing with a value", {t(0, "0")}, std::nullopt},
      {"no rows", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(labourTarget(c.totals, cats), c.target) << c.name;
}

// ---- the reports on fixture bills

class VatAnnexureTest : public VatCompany {
 protected:
  // The base set-up has to come first, because what follows writes to the company's tables.
  // Accounts, books and categories must then be in place before a test adds bills that refer to
  // them by code.
  void SetUp() override {
    VatCompany::SetUp();
    // The tests add their own bill lines, products and groups, so the schedules a bill shows can
    // only come from rows the test itself wrote.
    for (const char* alias : {"tpurl", "prd", "grp"}) clear(alias);
    // T00, F00 and P00 share the rate 0 but are treated differently by the reports: VAT 08 A
    // leaves T00 out altogether, while F00 and P00 are listed until exempted goods are switched
    // off.
    for (const auto& [code, rate] : std::vector<std::pair<std::string, std::string>>{
             {"T05", "5.00"}, {"T14", "14.00"}, {"T01", "1.00"}, {"T02", "2.00"}, {"T00", "0.00"},
             {"F00", "0.00"}, {"P00", "0.00"}})
      category(code, rate);
    // The accounts are built in near-equal pairs. A00001 and A00003 differ only in letter case and
    // must stay apart; A00004 and A00005 differ only in the 30th character of the name, beyond the
    // cut at 28, and must merge. A00002 is the one party out of state: it has a TIN but no dealer
    // flag, which tells a test of the TIN from a test of the flag.
    account("A00001", "ANAND TRADERS", "NASIK", "27110000001", 0, false, true);
    account("A00002", "BHARAT STORES", "SURAT", "24220000002", 0, true, false);
    account("A00003", "anand traders", "NASIK", "27110000001", 0, false, true);
    account("A00004", "CHETAN WHOLESALE DISTRIBUTORSX", "PUNE", "27440000004", 0, false, true);
    account("A00005", "CHETAN WHOLESALE DISTRIBUTORSY", "PUNE", "27440000004", 0, false, true);
    account("A00006", "DINESH AND SONS", "NASIK", "", 0, false, false);
    // Types 12 and 11 are the cash accounts whose bills may carry a typed buyer or seller. Type 12
    // counts as cash only for the purchase forms and type 11 for the sales forms.
    account("CASHP1", "CASH PURCHASE", "NASIK", "", 12, false, false);
    account("CASHS1", "CASH SALES", "NASIK", "", 11, false, false);
    // P02 is the only book flagged for capital goods. PUR and P60 exist to hold bills that VAT
    // 07-A must leave out although their date and party would qualify.
    purchaseBook("P01", false);
    purchaseBook("P02", true);
    purchaseBook("PUR", false);
    purchaseBook("P60", false);
    // Without a chosen book the VAT 08 summary reads S01 but not S50 or SX1; those two are read
    // when the choice names them. SCR holds notes, which VAT 08 A does not read.
    book("S01", "S1");
    book("S50", "S5");
    book("SCR", "CR");
    book("SX1", "SX");
  }
  // Adds one row to the account master. The out-of-state flag written here is the party's,
  // separate from the outofst flag a bill carries, and vatdealer is set independently of the TIN,
  // so the tests can combine them freely.
  void account(const std::string& code, const std::string& name, const std::string& city, const std::string& tin,
               int atype, bool outOfState, bool vatDealer) {
    table("mas").appendRecord({{"code", Value(code)},
                               {"name", Value(name)},
                               {"city", Value(city)},
                               {"rstno", Value(tin)},
                               {"atype", Value(atype)},
                               {"outofstat", Value(outOfState)},
                               {"vatdealer", Value(vatDealer)}});
  }
  // The capital flag goes into prdmfg, the field by which a purchase book's bills fall under
  // capital goods or under the others.
  void purchaseBook(const std::string& code, bool capital) {
    table("bk").appendRecord({{"code", Value(code)}, {"name", Value("BOOK " + code)}, {"prdmfg", Value(capital)}});
  }
  // A purchase bill: billamt = value + VAT unless stated.
  void bought(const std::string& unq, const std::string& book, const std::string& date, const std::string& party,
              std::vector<testing::Part> parts, bool outofst = false,
              std::vector<std::pair<std::string, std::string>> more = {}) {
    // The header's value, VAT and total are summed from the parts, so header and rows agree unless
    // a test overrides a field through more. Tests that need a header at odds with its rows build
    // the Doc themselves.
    Amount value, vat;
    for (const auto& p : parts) value += Amount::ofStored(p.value), vat += Amount::ofStored(p.vat);
    // A stated billamt wins; the sum is added only when the caller gave none. Parts of 100.00 +
    // 14.00 and 50.00 + 2.50 would give 166.50, so a stated 176.50 leaves 10.00 of add/less for
    // the summary to find.
    bool hasBillamt = false;
    for (const auto& [f, v] : more) hasBillamt |= f == "billamt";
    if (!hasBillamt) more.emplace_back("billamt", (value + vat).text());
    purchase(Doc(unq, book, date, unq, party, value.text(), vat.text(), (value + vat).text(), std::move(parts),
                 outofst, 0, std::move(more)));
  }
  // The sales counterpart of bought: the header is again summed from the parts, but the bill is
  // never flagged out of state and no billamt is supplied. A typed buyer, branch or labour amount
  // comes in through more.
  void sold(const std::string& unq, const std::string& book, const std::string& date, const std::string& party,
            std::vector<testing::Part> parts, std::vector<std::pair<std::string, std::string>> more = {}) {
    Amount value, vat;
    for (const auto& p : parts) value += Amount::ofStored(p.value), vat += Amount::ofStored(p.vat);
    sale(Doc(unq, book, date, unq, party, value.text(), vat.text(), (value + vat).text(), std::move(parts), false, 0,
             std::move(more)));
  }
  // Takes off the key's padding so that expected rows can be written short. The blanks between
  // name and city stay, and they matter: they show whether the name was padded to 28 or to 30.
  static std::string shown(const std::string& s) { return std::string(engine::trim(s)); }
  struct Line {
    std::string name, tin;
    double value, vat;
  };
  // Compares rows in order, then the annexure's totals with the sum of the rows it returned. The
  // assertion on the count leaves only this helper, so the calling test goes on after a mismatch,
  // but the rows are not read past their end.
  void expectRows(const DealerAnnexure& a, const std::vector<Line>& want, const std::string& what) {
    ASSERT_EQ(a.rows.size(), want.size()) << what;
    Amount value, vat;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(shown(a.rows[i].key.name), want[i].name) << what << " row " << i;
      EXPECT_EQ(shown(a.rows[i].key.tin), want[i].tin) << what << " row " << i;
      EXPECT_FIGURE(a.rows[i].value, want[i].value);
      EXPECT_FIGURE(a.rows[i].vat, want[i].vat);
      value += a.rows[i].value;
      vat += a.rows[i].vat;
    }
    EXPECT_EQ(a.value, value) << what;
    EXPECT_EQ(a.vat, vat) << what;
  }
  // Dates are year, month, day without separators, so they order correctly as text. Both ends
  // belong to the period: bills of 30 April would count and the one of 1 May does not.
  const std::string from = "20240401", to = "20240430";
  // Built together with the fixture object, before SetUp runs. A test that prints a second report
  // makes its own workbook, because this one already holds the cells of the first.
  report::xmlobj x{session, report::CompanyHeading{"VAT TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
};

// Follows bills into dealer rows. A00001 gets 100 + 200 + 50 = 350.00 with 15.00 of VAT over two
// bills, and the two cash purchases with the same typed name, city and TIN give 40 + 60 = 100.00.
// The bills that must not count carry 999.00, so one let in by mistake would show at once in the
// first row.
TEST_F(VatAnnexureTest, Vat07aDealersCashNamesAndMerging) {
  bought("000001", "P01", "20240402", "A00001", {{"T05", "100.00", "5.00"}});
  bought("000002", "P01", "20240403", "A00001", {{"T05", "200.00", "10.00"}, {"F00", "50.00", "0.00"}});
  bought("000003", "P01", "20240403", "A00003", {{"T14", "100.00", "14.00"}});  // lower case: apart
  bought("000004", "P01", "20240404", "A00004", {{"T05", "10.00", "0.50"}});   // 28 characters agree
  bought("000005", "P01", "20240404", "A00005", {{"T05", "20.00", "1.00"}});
  bought("000006", "P01", "20240405", "CASHP1", {{"T05", "40.00", "2.00"}},
         false, {{"name", "RAVI KUMAR"}, {"city", "PUNE"}, {"tin", "27990000009"}});
  bought("000007", "P01", "20240405", "CASHP1", {{"T05", "60.00", "3.00"}},
         false, {{"name", "RAVI KUMAR"}, {"city", "PUNE"}, {"tin", "27990000009"}});
  bought("000008", "P01", "20240405", "CASHP1", {{"T05", "1.00", "0.05"}},
         false, {{"name", "RAVI KUMAR"}, {"city", "PUNE"}, {"tin", "27990000008"}});  // other TIN: apart
  bought("000009", "P01", "20240406", "CASHP1", {{"T05", "8.00", "0.40"}});  // no typed name
  // With nothing typed on the bill the account's own name and city are used, cut to 28 like any
  // other party, so the city stands two columns further left than on the rows with a typed name.
  bought("000010", "P02", "20240406", "A00001", {{"T05", "999.00", "49.95"}});  // capital goods book
  bought("000011", "PUR", "20240406", "A00001", {{"T05", "999.00", "49.95"}});  // fixed book: never
  bought("000012", "P60", "20240406", "A00001", {{"T05", "999.00", "49.95"}});
  bought("000013", "P01", "20240501", "A00001", {{"T05", "999.00", "49.95"}});  // after the period
  Vat07aChoice c{from, to};
  expectRows(vat07a(session, c),
             {{"ANAND TRADERS                NASIK", "27110000001", 350.00, 15.00},
              {"CASH PURCHASE                NASIK", "", 8.00, 0.40},
              {"CHETAN WHOLESALE DISTRIBUTOR PUNE", "27440000004", 30.00, 1.50},
              {"RAVI KUMAR                     PUNE", "27990000008", 1.00, 0.05},
              {"RAVI KUMAR                     PUNE", "27990000009", 100.00, 5.00},
              {"anand traders                NASIK", "27110000001", 100.00, 14.00}},
             "other than capital goods");
  c.goods = GoodsKind::Capital;
  expectRows(vat07a(session, c), {{"ANAND TRADERS                NASIK", "27110000001", 999.00, 49.95}}, "capital");
  // A period may be a single day; only the first bill falls on it, so 100.00 is left of the
  // 350.00.
  c.from = c.to = "20240402";
  c.goods = GoodsKind::OtherThanCapital;
  expectRows(vat07a(session, c), {{"ANAND TRADERS                NASIK", "27110000001", 100.00, 5.00}}, "one day");
  // A period that ends before it begins is no error: no date lies inside it, and the list is
  // empty.
  c.from = "20240430";
  c.to = "20240401";
  EXPECT_TRUE(vat07a(session, c).rows.empty());
}

// A bill whose counted value is zero gets no dealer row, but if it has VAT the notes count the
// bill and its tax, so that the difference from the books can be explained.
TEST_F(VatAnnexureTest, Vat07aExemptedAndZeroValueBills) {
  bought("000001", "P01", "20240402", "A00001", {{"F00", "100.00", "0.00"}});
  // Free goods with VAT on them: listed while exempted goods count, and a zero-value bill with
  // 3.00 of VAT once they do not.
  bought("000002", "P01", "20240402", "A00002", {{"F00", "100.00", "3.00"}}, false);  // party out of state
  bought("000003", "P01", "20240402", "A00006", {{"T05", "0.00", "7.00"}});           // no value, some VAT
  bought("000004", "P01", "20240402", "A00006", {{"T05", "10.00", "0.50"}, {"F00", "5.00", "0.00"}});
  Vat07aChoice c{from, to};
  c.type = PurchaseType::All;
  DealerAnnexure a = vat07a(session, c);
  expectRows(a,
             {{"ANAND TRADERS                NASIK", "27110000001", 100.00, 0.00},
              {"BHARAT STORES                SURAT", "24220000002", 100.00, 3.00},
              {"DINESH AND SONS              NASIK", "", 15.00, 0.50}},
             "with exempted");
  EXPECT_EQ(a.notes.zeroValueBills, 1);
  EXPECT_FIGURE(a.notes.zeroValueVat, 7.00);
  // Leaving out exempted goods removes rows, not whole bills: the mixed bill keeps its 10.00 at 5
  // % and loses the 5.00. Of the two free-only bills only the one with VAT joins the notes, giving
  // 2 bills and 7.00 + 3.00 = 10.00; the other has no tax to report.
  c.includeExempted = false;
  a = vat07a(session, c);
  expectRows(a, {{"DINESH AND SONS              NASIK", "", 10.00, 0.50}}, "without exempted");
  // The free-only bill with VAT drops its VAT too.
  EXPECT_EQ(a.notes.zeroValueBills, 2);
  EXPECT_FIGURE(a.notes.zeroValueVat, 10.00);
  EXPECT_NE(runNotesText(a.notes).find("2 bills, VAT 10.00"), std::string::npos) << runNotesText(a.notes);
}

// The four bills cover the four combinations of bill flag and party flag. Three of them are out of
// state, which moves A00001's 400.00 there because of the bill alone and A00002's 300.00 because
// of the party alone. The same party can so appear in both lists.
TEST_F(VatAnnexureTest, Vat07aPurchaseTypesReadTheBillsFlaggedOutOfState) {
  bought("000001", "P01", "20240402", "A00001", {{"T05", "100.00", "5.00"}});               // within
  bought("000002", "P01", "20240402", "A00002", {{"T00", "200.00", "0.00"}}, true);         // both flagged
  bought("000003", "P01", "20240402", "A00002", {{"T00", "300.00", "0.00"}}, false);        // party only
  bought("000004", "P01", "20240402", "A00001", {{"T00", "400.00", "0.00"}}, true);         // bill only
  struct Case {
    PurchaseType type;
    std::vector<Line> rows;
  } cases[] = {
      {PurchaseType::WithinState, {{"ANAND TRADERS                NASIK", "27110000001", 100.00, 5.00}}},
      {PurchaseType::OutOfState,
       {{"ANAND TRADERS                NASIK", "27110000001", 400.00, 0.00},
        {"BHARAT STORES                SURAT", "24220000002", 500.00, 0.00}}},
      {PurchaseType::All,
       {{"ANAND TRADERS                NASIK", "27110000001", 500.00, 5.00},
        {"BHARAT STORES                SURAT", "24220000002", 500.00, 0.00}}},
  };
  for (const Case& c : cases) {
    Vat07aChoice choice{from, to};
    choice.type = c.type;
    expectRows(vat07a(session, choice), c.rows, "type " + std::to_string(static_cast<int>(c.type)));
    // The same purchase type is applied to the bill-wise form. Only the first bill has VAT, so the
    // out-of-state choice lists nothing, and the other two choices list one bill each.
    Vat07NewChoice news{from, to};
    news.type = c.type;
    // VAT 07 NEW lists only bills with header VAT: the within-state one.
    EXPECT_EQ(vat07new(session, news).bills.size(), c.type == PurchaseType::OutOfState ? 0u : 1u);
  }
}

TEST_F(VatAnnexureTest, Vat07aBranchWise) {
  bought("000001", "P01", "20240402", "A00001", {{"T05", "100.00", "5.00"}}, false, {{"f_mbrnch", "B00001"}});
  bought("000002", "P01", "20240402", "A00001", {{"T05", "50.00", "2.50"}}, false, {{"f_mbrnch", "B00002"}});
  Vat07aChoice c{from, to};
  // The branch is optional: a code keeps that branch's bills, and an unset choice reads the bills
  // of both branches, 100.00 + 50.00.
  c.branch = "B00002";
  expectRows(vat07a(session, c), {{"ANAND TRADERS                NASIK", "27110000001", 50.00, 2.50}}, "B00002");
  c.branch.reset();
  expectRows(vat07a(session, c), {{"ANAND TRADERS                NASIK", "27110000001", 150.00, 7.50}}, "all");
}

// A bill qualifies here by its VAT, not by its value: the one worth nothing with 1.00 of VAT is
// listed and the one worth 80.00 without VAT is not. The schedules are reached from the bill's
// lines through product and group, so bills, tpurl, prd and grp all need rows.
TEST_F(VatAnnexureTest, Vat07newListsBillsWithVatAndTheirSchedules) {
  // The groups are entered out of order, and the schedule numbers do not rise with the names: SCH
  // B has 1701 and SCH C 1511. A result sorted by number or left in entry order would differ from
  // the expected one.
  table("grp").appendRecord({{"code", Value("G03")}, {"name", Value("OILS")}, {"schname", Value("SCH C")}, {"schno", Value("1511")}});
  table("grp").appendRecord({{"code", Value("G01")}, {"name", Value("GRAIN")}, {"schname", Value("SCH A")}, {"schno", Value("1001")}});
  table("grp").appendRecord({{"code", Value("G02")}, {"name", Value("SUGAR")}, {"schname", Value("SCH B")}, {"schno", Value("1701")}});
  for (const auto& [prd, grp] : std::vector<std::pair<std::string, std::string>>{
           {"PR0001", "G03"}, {"PR0002", "G01"}, {"PR0003", "G02"}, {"PR0004", "G01"}, {"PR0005", "G99"}})
    table("prd").appendRecord({{"code", Value(prd)}, {"f_mgrp", Value(grp)}});
  // The stated 126.00 is one more than the 125.00 of value and VAT, which shows that the printed
  // bill amount is read from the header and not added up from the row.
  bought("000002", "P01", "20240403", "A00001", {{"T05", "100.00", "5.00"}, {"F00", "20.00", "0.00"}}, false,
         {{"billamt", "126.00"}});
  bought("000001", "P01", "20240403", "A00001", {{"T05", "0.00", "1.00"}});  // zero value, VAT: listed
  bought("000003", "P01", "20240404", "A00006", {{"F00", "80.00", "0.00"}});  // no VAT: never
  bought("000004", "P01", "20240404", "CASHP1", {{"T05", "10.00", "0.50"}}, false,
         {{"name", "RAVI KUMAR"}, {"city", "PUNE"}, {"tin", "27990000009"}});
  // The first bill has four lines but three schedules, because PR0002 and PR0004 belong to the
  // same group and a schedule is shown once per bill. PR0005 points to a group that was never
  // added, so its bill has none.
  for (const auto& [unq, prd] : std::vector<std::pair<std::string, std::string>>{
           {"000002", "PR0001"}, {"000002", "PR0002"}, {"000002", "PR0003"}, {"000002", "PR0004"},
           {"000004", "PR0005"}})
    table("tpurl").appendRecord({{"unq", Value(unq)}, {"f_mprd", Value(prd)}});
  Vat07NewChoice c{from, to};
  c.printSchedule = true;
  const Vat07New v = vat07new(session, c);
  ASSERT_EQ(v.bills.size(), 3u);
  // One date's bills in the table's order, not by number.
  EXPECT_EQ(v.bills[0].bn, "000002");
  EXPECT_EQ(v.bills[1].bn, "000001");
  EXPECT_EQ(v.bills[2].bn, "000004");
  EXPECT_FIGURE(v.bills[0].gross, 120.00);
  EXPECT_FIGURE(v.bills[0].vat, 5.00);
  EXPECT_FIGURE(v.bills[0].billamt, 126.00);
  ASSERT_EQ(v.bills[0].schedules.size(), 3u);
  EXPECT_EQ(v.bills[0].schedules[0].name, "SCH A");
  EXPECT_EQ(v.bills[0].schedules[1].number, "1701");
  EXPECT_EQ(v.bills[0].schedules[2].name, "SCH C");
  EXPECT_TRUE(v.bills[2].schedules.empty());  // its product's group is not in the master
  EXPECT_EQ(shown(v.bills[2].supplier.name), "RAVI KUMAR");
  // 120.00 + 0.00 + 10.00 of value and 5.00 + 1.00 + 0.50 of VAT. The bill amounts printed in the
  // total row are 126.00 + 1.00 + 10.50 = 137.50.
  EXPECT_FIGURE(v.gross, 130.00);
  EXPECT_FIGURE(v.vat, 6.50);

  printVat07new(session, x, c);
  // The heading row is found by its text, so the checks below are relative to it and do not depend
  // on how many lines the company heading takes.
  long head = 0;
  for (const report::Cell& cell : x.workbook().cells)
    if (cell.column == 1 && cell.value == "VAT BILL NO") head = cell.row;
  ASSERT_GT(head, 0);
  EXPECT_EQ(rowTexts(x, head).size(), 9u);
  // The first schedule shares the bill's line, and further schedules get lines of their own with
  // the other columns blank, so the amounts appear once. Three schedules make the first bill take
  // three rows, and the next bill starts at head + 4.
  EXPECT_EQ(rowTexts(x, head + 1), (Texts{"000002", "03/04/2024", "ANAND TRADERS", "27110000001", "SCH A", "1001",
                                          "120.0000", "5.0000", "126.0000"}));
  EXPECT_EQ(rowTexts(x, head + 2), (Texts{"", "", "", "", "SCH B", "1701", "", "", ""}));
  EXPECT_EQ(rowTexts(x, head + 3), (Texts{"", "", "", "", "SCH C", "1511", "", "", ""}));
  EXPECT_EQ(rowTexts(x, head + 4)[1], "");  // the same date
  EXPECT_EQ(rowTexts(x, head + 5)[1], "04/04/2024");
  EXPECT_EQ(rowTexts(x, head + 6), (Texts{"", "TOTAL", "", "", "", "", "130.0000", "6.5000", "137.5000"}));
}

// This form splits by the party's dealer flag within the state, and out of state takes its value
// from the header instead of the rows. The bills are added once and one choice object is changed
// step by step, so each check builds on the settings left by the one before.
TEST_F(VatAnnexureTest, Vat07a140714PartiesAndOutOfStateValues) {
  bought("000001", "P01", "20240402", "A00001", {{"T05", "100.00", "5.00"}});        // VAT dealer
  bought("000002", "P01", "20240402", "A00006", {{"T05", "40.00", "2.00"}});         // not a VAT dealer
  bought("000003", "P02", "20240402", "A00002", {{"T05", "500.00", "10.00"}, {"F00", "5.00", "0.00"}}, false,
         {{"cstamt", "20.00"}});                                                      // out of state, capital
  // Built directly because the header differs from its rows: the rows add up to 110.00, while the
  // header has 100.00 of value and 102.00 net. The free row stands first, which decides the
  // category of the whole bill out of state.
  purchase(Doc("000004", "P01", "20240402", "4", "A00002", "100.00", "0.00", "102.00",
               {{"F00", "100.00", "0.00"}, {"T05", "10.00", "0.00"}}, false, 0, {{"cstamt", "2.00"}}));
  bought("000005", "P01", "20240402", "CASHP1", {{"T05", "30.00", "1.50"}}, false,
         {{"name", "  RAVI"}, {"city", "PUNE"}, {"tin", "27990000009"}});
  bought("000006", "P01", "20240402", "CASHP1", {{"T05", "70.00", "3.50"}}, false,
         {{"name", "RAVI"}, {"city", "PUNE"}, {"tin", "27990000009"}});
  // The defaults are purchases within the state, credit allowed and goods of both kinds; the last
  // can be seen further down, where the out-of-state total includes a bill of the capital-goods
  // book.
  Vat07a140714Choice c{from, to};
  expectRows(vat07a140714(session, c),
             {{"ANAND TRADERS                NASIK", "27110000001", 100.00, 5.00}}, "within, credit allowed");
  // The cash purchases fall on this side in spite of their typed TIN, because the cash account has
  // no dealer flag. VAT 08 A goes by the TIN instead.
  c.credit = InputCredit::NotAllowed;
  // Leading blanks of a typed name do not part the cash rows of this form.
  expectRows(vat07a140714(session, c),
             {{"DINESH AND SONS              NASIK", "", 40.00, 2.00},
              {"RAVI                           PUNE", "27990000009", 100.00, 5.00}},
             "within, credit not allowed");
  c.type = PurchaseType::OutOfState;
  // Both credit choices must give the same rows, since the credit plays no part out of state. The
  // value is (515.00 - 20.00) + (102.00 - 2.00) = 595.00 and the tax is the CST of the two bills,
  // 20.00 + 2.00.
  for (InputCredit credit : {InputCredit::Allowed, InputCredit::NotAllowed}) {
    c.credit = credit;
    // netamt - cstamt on the first row's category, the CST as its tax.
    expectRows(vat07a140714(session, c), {{"BHARAT STORES                SURAT", "24220000002", 595.00, 22.00}},
               "out of state");
  }
  c.includeExempted = false;
  // Bill 4's first row is exempted: left out whatever its other rows hold.
  expectRows(vat07a140714(session, c), {{"BHARAT STORES                SURAT", "24220000002", 495.00, 20.00}},
             "out of state without exempted");
  c.goods = GoodsKind::Capital;
  expectRows(vat07a140714(session, c), {{"BHARAT STORES                SURAT", "24220000002", 495.00, 20.00}},
             "capital");
  // Of the two out-of-state bills this leaves only the fourth, and exempted goods are still
  // switched off from the step above, so nothing remains.
  c.goods = GoodsKind::OtherThanCapital;
  EXPECT_TRUE(vat07a140714(session, c).rows.empty());
  // The credit choice is still NotAllowed here but does not narrow the list, as the dealer A00001
  // is counted among the four parties.
  c.type = PurchaseType::All;
  c.includeExempted = true;
  c.goods = GoodsKind::All;
  EXPECT_EQ(vat07a140714(session, c).rows.size(), 4u);
}

// The buyer's text is the name without a city, so buyers of the same name and TIN in different
// cities would share a row. Bills out of state are read like the others.
TEST_F(VatAnnexureTest, Vat08aBuyersDealerChoiceAndExempted) {
  sold("000001", "S01", "20240402", "A00001", {{"T05", "100.00", "5.00"}});
  sold("000002", "S01", "20240402", "A00001", {{"T14", "50.00", "7.00"}});
  sold("000003", "S01", "20240402", "A00003", {{"T05", "10.00", "0.50"}});   // case apart
  sold("000004", "S01", "20240402", "A00004", {{"T05", "10.00", "0.50"}});   // 28 characters agree
  sold("000005", "S01", "20240402", "A00005", {{"T05", "20.00", "1.00"}});
  sold("000006", "S01", "20240402", "CASHS1", {{"T05", "40.00", "2.00"}},
       {{"name", "RAVI KUMAR"}, {"tin", "27990000009"}});
  sold("000007", "S01", "20240402", "CASHS1", {{"T05", "8.00", "0.40"}}, {{"name", "SUNIL"}});  // no TIN
  sold("000008", "S01", "20240402", "CASHS1", {{"T05", "2.00", "0.10"}});                      // no name
  sold("000009", "S01", "20240402", "A00006", {{"F00", "30.00", "0.00"}, {"P00", "20.00", "0.00"}});
  sold("000010", "S01", "20240402", "A00006", {{"T00", "30.00", "0.00"}});   // rate zero, nothing else: no row
  sold("000011", "SCR", "20240402", "A00001", {{"T05", "999.00", "49.95"}}); // a note: not read
  sold("000012", "S50", "20240402", "A00001", {{"T05", "999.00", "49.95"}}); // book 50: not read
  sold("000013", "S01", "20240402", "A00002", {{"T05", "1.00", "0.05"}});    // out of state party: read
  Vat08aChoice c{from, to};
  // The TIN in the row decides, not the account's dealer flag: A00002 has a TIN but no flag and is
  // listed here. For the same reason one cash account is split, with the typed buyer who gave a
  // TIN here and those without one under the other choice.
  c.dealers = DealerChoice::VatDealers;
  expectRows(vat08a(session, c),
             {{"ANAND TRADERS", "27110000001", 150.00, 12.00},
              {"BHARAT STORES", "24220000002", 1.00, 0.05},
              {"CHETAN WHOLESALE DISTRIBUTOR", "27440000004", 30.00, 1.50},
              {"RAVI KUMAR", "27990000009", 40.00, 2.00},
              {"anand traders", "27110000001", 10.00, 0.50}},
             "dealers");
  c.dealers = DealerChoice::OtherThanVatDealers;
  expectRows(vat08a(session, c),
             {{"CASH SALES", "", 2.00, 0.10}, {"DINESH AND SONS", "", 50.00, 0.00}, {"SUNIL", "", 8.00, 0.40}},
             "others");
  // Free and tax-paid goods both count as exempted. The buyer with 30.00 of F00 and 20.00 of P00
  // is left with no value and loses the row, where the 30.00 at T00 had not counted even before.
  c.includeExempted = false;
  expectRows(vat08a(session, c), {{"CASH SALES", "", 2.00, 0.10}, {"SUNIL", "", 8.00, 0.40}}, "others, no exempted");
}

// With the switch on, what a bill adds outside its goods joins the value of one of its own
// categories. On the second bill that is 20.00 - 3.00 + 10.00 - 2.00 = 25.00, which goes to T02
// and not to T01, the lower code that only the first bill uses. No VAT is added with it.
TEST_F(VatAnnexureTest, Vat08aAndSummaryLabourGoesToTheBillsOwnCategory) {
  data::companyGlobals(session).VATONLBR = true;
  sold("000001", "S01", "20240402", "A00001", {{"T01", "100.00", "1.00"}});
  sold("000002", "S01", "20240403", "A00001", {{"T02", "100.00", "2.00"}, {"F00", "50.00", "0.00"}},
       {{"addamt", "20.00"}, {"less", "3.00"}, {"labour", "10.00"}, {"discount", "2.00"}});
  sold("000003", "S01", "20240403", "A00006", {{"F00", "40.00", "0.00"}}, {{"labour", "5.00"}});
  sold("000004", "S01", "20240403", "A00006", {{"P00", "40.00", "0.00"}}, {{"labour", "7.00"}});  // dropped
  Vat08SummaryChoice s{from, to, DealerChoice::All};
  const CategorySummary sum = vat08Summary(session, s);
  ASSERT_EQ(sum.lines.size(), 4u);
  // By name: CATEGORY F00, P00, T01, T02.
  EXPECT_EQ(sum.lines[0].name, "CATEGORY F00");
  // 50.00 and 40.00 of free goods, plus the 5.00 of labour from the bill that has nothing but free
  // goods.
  EXPECT_FIGURE(sum.lines[0].value, 95.00);
  EXPECT_FIGURE(sum.lines[1].value, 40.00);
  EXPECT_FIGURE(sum.lines[2].value, 100.00);
  EXPECT_EQ(sum.lines[3].name, "CATEGORY T02");
  EXPECT_FIGURE(sum.lines[3].value, 125.00);
  EXPECT_FIGURE(sum.lines[3].vat, 2.00);
  // The tax-paid bill has no category that can take labour. Its 7.00 is left out of the value and
  // recorded in the notes, so the amount does not vanish unseen.
  EXPECT_EQ(sum.notes.labourBills, 1);
  EXPECT_FIGURE(sum.notes.labourAmount, 7.00);
  Vat08aChoice a{from, to, DealerChoice::All};
  expectRows(vat08a(session, a),
             {{"ANAND TRADERS", "27110000001", 275.00, 3.00}, {"DINESH AND SONS", "", 85.00, 0.00}}, "08 A");
  // With the switch off only the category rows count: 100 + 100 + 50 + 40 + 40 = 330.00, which is
  // 30.00 less than before, the 25.00 and the 5.00 that had found a category.
  data::companyGlobals(session).VATONLBR = false;
  EXPECT_FIGURE(vat08Summary(session, s).value, 330.00);
}

TEST_F(VatAnnexureTest, Vat08SummaryDealersBranchesAndBookWise) {
  // Has a typed TIN but no typed name; the TIN alone is enough to put the cash sale among the VAT
  // dealers.
  sold("000001", "S01", "20240402", "CASHS1", {{"T05", "40.00", "2.00"}}, {{"tin", "27990000009"}});
  sold("000002", "S01", "20240402", "CASHS1", {{"T05", "8.00", "0.40"}});
  sold("000003", "S01", "20240402", "A00001", {{"T14", "10.00", "1.40"}}, {{"f_mbrnch", "B00002"}});
  sold("000004", "SX1", "20240402", "A00001", {{"T14", "20.00", "2.80"}});
  sold("000005", "S50", "20240402", "A00001", {{"T14", "30.00", "4.20"}});
  // Rows with neither value nor VAT must not add T00 and F00 to the listed categories, which the
  // expected line counts below would show.
  sold("000006", "S01", "20240402", "A00001", {{"T00", "0.00", "0.00"}, {"F00", "0.00", "0.00"}});
  struct Case {
    const char* name;
    // The choice is filled by position: period, dealers, branch, book. The last two are optional
    // and stay unset unless given.
    Vat08SummaryChoice choice;
    double value, vat;
    std::size_t lines;
  } cases[] = {
      {"vat dealers: the typed TIN counts for cash sales", {from, to, DealerChoice::VatDealers}, 50.00, 3.40, 2},
      {"other than vat dealers", {from, to, DealerChoice::OtherThanVatDealers}, 8.00, 0.40, 1},
      {"all", {from, to, DealerChoice::All}, 58.00, 3.80, 2},
      {"branch wise", {from, to, DealerChoice::All, std::string("B00002")}, 10.00, 1.40, 1},
      {"book wise outside S0-S4", {from, to, DealerChoice::All, std::nullopt, std::string("SX1")}, 20.00, 2.80, 1},
      {"book wise S50", {from, to, DealerChoice::All, std::nullopt, std::string("S50")}, 30.00, 4.20, 1},
  };
  for (const Case& c : cases) {
    const CategorySummary s = vat08Summary(session, c.choice);
    EXPECT_FIGURE(s.value, c.value);
    EXPECT_FIGURE(s.vat, c.vat);
    EXPECT_EQ(s.lines.size(), c.lines) << c.name;
  }
  const auto books = salesBookList(session);
  ASSERT_EQ(books.size(), 4u);
  EXPECT_EQ(books.front().first, "S01");  // by name: BOOK S01, BOOK S50, BOOK SCR, BOOK SX1
  EXPECT_EQ(books.back().first, "SX1");
}

// Add/less is the bill amount minus the value and VAT of the bill's rows, and it goes as a whole
// to the category of the first row. Each bill tries one case: more, less, no bill amount, no rows,
// a first row outside the master, and a first row with no figures.
TEST_F(VatAnnexureTest, Vat07SummaryAddLessOnTheFirstRowsCategory) {
  // Bill amount above value + VAT by 10: +10 on T14, its first row.
  bought("000001", "P01", "20240402", "A00001", {{"T14", "100.00", "14.00"}, {"T05", "50.00", "2.50"}}, false,
         {{"billamt", "176.50"}});
  // Below by 4.
  bought("000002", "P01", "20240402", "A00002", {{"T05", "100.00", "5.00"}}, true, {{"billamt", "101.00"}});
  bought("000003", "P01", "20240402", "A00001", {{"T05", "1.00", "0.05"}}, false, {{"billamt", "0.00"}});  // not read
  purchase(Doc("000004", "P01", "20240402", "4", "A00001", "0.00", "0.00", "0.00", {}, false, 0,
               {{"billamt", "25.00"}}));  // no rows: adds nothing
  // The rows come to 60.00 + 10.00 + 1.40 = 71.40 against a bill amount of 100.00. The 28.60
  // belongs to X99, which is not in the master, so neither it nor the 60.00 is shown, while the
  // T14 row still counts in its own category.
  purchase(Doc("000005", "P01", "20240402", "5", "A00001", "0.00", "0.00", "0.00",
               {{"X99", "60.00", "0.00"}, {"T14", "10.00", "1.40"}}, false, 0, {{"billamt", "100.00"}}));
  bought("000006", "P01", "20240402", "A00001", {{"F00", "0.00", "0.00"}}, false, {{"billamt", "3.00"}});
  bought("000007", "P02", "20240402", "A00001", {{"T05", "200.00", "10.00"}});  // capital goods
  CategorySummary s = vat07Summary(session, {from, to});
  ASSERT_EQ(s.lines.size(), 2u) << "F00 has only add/less: not listed";
  EXPECT_TRUE(s.addLessColumns);
  EXPECT_EQ(s.lines[0].name, "CATEGORY T05");
  EXPECT_FIGURE(s.lines[0].value, 150.00);
  EXPECT_FIGURE(s.lines[0].vat, 7.50);
  EXPECT_FIGURE(s.lines[0].addLess, -4.00);
  EXPECT_EQ(s.lines[1].name, "CATEGORY T14");
  // 100.00 from the first bill and 10.00 from the fifth, with 14.00 + 1.40 of VAT. The trading
  // figure below is value plus add/less without the VAT: 110.00 + 10.00.
  EXPECT_FIGURE(s.lines[1].value, 110.00);
  EXPECT_FIGURE(s.lines[1].vat, 15.40);
  EXPECT_FIGURE(s.lines[1].addLess, 10.00);  // bill 5's first row is outside the master: its add/less nowhere
  EXPECT_FIGURE(s.lines[1].trading(), 120.00);

  printVat07Summary(session, x, {from, to});
  long head = 0;
  for (const report::Cell& cell : x.workbook().cells)
    if (cell.column == 1 && cell.value == "CATEGORY") head = cell.row;
  ASSERT_EQ(head, 8);
  // The total covers the listed categories only: add/less is 10.00 - 4.00 = 6.00, without the 3.00
  // of the unlisted F00 or the 25.00 of the bill without rows.
  EXPECT_EQ(rowTexts(x, head + 3), (Texts{"TOTAL", "260.0000", "22.9000", "6.0000", "266.0000"}));

  // This switch does more than hide two columns: the add/less is not gathered at all and its total
  // is zero. Value and VAT stay as they were.
  data::companyGlobals(session).OPURSEPPST = true;
  s = vat07Summary(session, {from, to});
  EXPECT_FALSE(s.addLessColumns);
  EXPECT_FIGURE(s.addLess, 0.00);
  report::xmlobj y{session, report::CompanyHeading{"VAT TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
  printVat07Summary(session, y, {from, to});
  EXPECT_EQ(rowTexts(y, 8), (Texts{"CATEGORY", "VALUE", "TAX"}));
  EXPECT_EQ(rowTexts(y, 11), (Texts{"TOTAL", "260.0000", "22.9000"}));

  const CategorySummary capital = vat07Summary(session, {from, to, GoodsKind::Capital});
  EXPECT_FIGURE(capital.value, 200.00);
}

// A category is listed if it has value or VAT, so tax without value stays visible in the
// summaries. Each bill holds one such category and one row of T05 with neither, and one line is
// expected from each summary.
TEST_F(VatAnnexureTest, SummariesListACategoryWithVatButNoValueAndNotOneWithNeither) {
  sold("000001", "S01", "20240402", "A00001", {{"T01", "0.00", "1.00"}, {"T05", "0.00", "0.00"}});
  purchase(Doc("000002", "P01", "20240402", "2", "A00001", "0.00", "2.00", "2.00",
               {{"T14", "0.00", "2.00"}, {"T05", "0.00", "0.00"}}, false, 0, {{"billamt", "2.00"}}));
  for (const CategorySummary& s : {vat08Summary(session, {from, to, DealerChoice::All}), vat07Summary(session, {from, to})}) {
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_TRUE(s.lines[0].value.isZero());
    EXPECT_FALSE(s.lines[0].vat.isZero());
  }
  // VAT 08 A drops the bill of no value with its VAT, and says so.
  const DealerAnnexure a = vat08a(session, {from, to, DealerChoice::All});
  EXPECT_TRUE(a.rows.empty());
  EXPECT_EQ(a.notes.zeroValueBills, 1);
  EXPECT_FIGURE(a.notes.zeroValueVat, 1.00);
}

// Past the row limit a report lists what fits, then the limit's line, says
// so once, and still totals every row (as the same report without a limit).
TEST_F(VatAnnexureTest, AnnexuresAndSummariesStopAtTheRowLimit) {
  // Three parties with three different categories on each side, so the reports by dealer, by
  // category and by bill each have several rows to cut off.
  sold("000001", "S01", "20240402", "A00001", {{"T05", "100.00", "5.00"}});
  sold("000002", "S01", "20240402", "A00006", {{"T14", "50.00", "7.00"}});
  sold("000003", "S01", "20240402", "CASHS1", {{"T01", "10.00", "0.10"}}, {{"name", "RAVI KUMAR"}});
  bought("000001", "P01", "20240403", "A00001", {{"T05", "100.00", "5.00"}});
  bought("000002", "P01", "20240403", "A00006", {{"T14", "50.00", "7.00"}});
  bought("000003", "P01", "20240404", "CASHP1", {{"T01", "10.00", "0.10"}}, false, {{"name", "RAVI KUMAR"}});
  struct Case {
    const char* name;
    // Takes the workbook and the last row the report may use, which lets one loop drive five print
    // functions with different choice types.
    std::function<void(report::xmlobj&, long)> print;
    long firstRow;  // the first listed row
    // The singular and plural nouns for the limit's line, which is worded for what the report
    // lists.
    const char* one;
    const char* many;
  };
  const Case cases[] = {
      {"VAT 08 A", [&](report::xmlobj& w, long last) { printVat08a(session, w, {from, to, DealerChoice::All}, last); },
       9, "dealer", "dealers"},
      {"VAT 07-A", [&](report::xmlobj& w, long last) { printVat07a(session, w, {from, to}, last); }, 9, "dealer",
       "dealers"},
      {"VAT 08 summary",
       [&](report::xmlobj& w, long last) { printVat08Summary(session, w, {from, to, DealerChoice::All}, last); }, 8,
       "category", "categories"},
      {"VAT 07 summary", [&](report::xmlobj& w, long last) { printVat07Summary(session, w, {from, to}, last); }, 8,
       "category", "categories"},
      {"VAT 07 NEW", [&](report::xmlobj& w, long last) { printVat07new(session, w, {from, to}, last); }, 8, "bill",
       "bills"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report::xmlobj whole{session, report::CompanyHeading{"VAT TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
    c.print(whole, report::kLastRow);
    // Counts rows up to the total. TOTAL stands in the first column of the summaries and in the
    // second of the other reports, so both are looked at; the size is tested first because a short
    // row has no second cell to read.
    long listed = 0;
    while (rowTexts(whole, c.firstRow + listed).size() > 1 && rowTexts(whole, c.firstRow + listed)[1] != "TOTAL" &&
           rowTexts(whole, c.firstRow + listed)[0] != "TOTAL")
      ++listed;
    ASSERT_GE(listed, 2) << "the fixture lists more than one row";
    const Texts wholeTotals = rowTexts(whole, c.firstRow + listed);

    // The limit leaves room for one row, so the line must speak of the others, listed - 1 of them.
    const std::string note = report::rowLimitText(c.firstRow, listed - 1, c.one, c.many);
    // The count is taken before printing and compared as a difference, because VAT 08 A and VAT
    // 07-A start at the same row with the same noun and so produce the same message in one
    // session.
    const int said = ui.count(ScriptedUi::Kind::Message, note);
    report::xmlobj w{session, report::CompanyHeading{"VAT TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
    // The limit applies to the list only: its line and the total still follow in the next two
    // rows. The total must equal that of the unlimited report, so a row that is not printed must
    // still be summed.
    c.print(w, c.firstRow);  // room for one listed row
    EXPECT_EQ(rowTexts(w, c.firstRow), rowTexts(whole, c.firstRow)) << "the first row as without a limit";
    EXPECT_EQ(rowTexts(w, c.firstRow + 1)[0], note);
    EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, note), said + 1) << "said once";
    EXPECT_EQ(rowTexts(w, c.firstRow + 2), wholeTotals) << "the totals are those of every row";
  }
}

// A run that finds no bills still gives a complete form: titles, column headings and a total row
// directly below them, with its amounts blank instead of zero.
TEST_F(VatAnnexureTest, EmptyRunsWriteHeadingsAndAnEmptyFooter) {
  printVat07a(session, x, {from, to, GoodsKind::Capital});  // no capital-goods book holds a bill
  EXPECT_EQ(rowTexts(x, 5)[0], "VAT FORM 07-A");
  EXPECT_EQ(rowTexts(x, 6)[0], "PURCHASE WITHIN STATE ( CAPITAL GOODS)");
  EXPECT_EQ(rowTexts(x, 7)[0], "FROM :01/04/2024 To 30/04/2024");
  EXPECT_EQ(rowTexts(x, 8), (Texts{"SR.No.", "Goods Type", "Name of Selling Dealer", "Registration No. (TIN)",
                                   "Purchase Value", "VAT Paid"}));
  EXPECT_EQ(rowTexts(x, 9), (Texts{"", "TOTAL", "", "", "", ""}));
  report::xmlobj y{session, report::CompanyHeading{"VAT TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
  // Without a dealer choice the summary takes the VAT dealers, as its title shows. It prints a
  // single day as a period from and to the same date, while the VAT 07 summary below turns it into
  // one "as on" date.
  printVat08Summary(session, y, {"20240405", "20240405"});
  EXPECT_EQ(rowTexts(y, 5)[0], "VAT 08 Summary (Vat Dealer)");
  EXPECT_EQ(rowTexts(y, 6)[0], "FROM :05/04/2024 To 05/04/2024");
  report::xmlobj z{session, report::CompanyHeading{"VAT TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
  printVat07Summary(session, z, {"20240405", "20240405"});
  EXPECT_EQ(rowTexts(z, 7)[0], "AS ON DATE : 05/04/2024");
}

// ---- golden workbooks

class VatAnnexureGolden : public VatAnnexureTest {
 protected:
  // Adds one set of bills on top of the masters of the parent's SetUp, which must run first.
  // Between them they reach both kinds of purchase book, both ways of being out of state, typed
  // and untyped cash parties and exempted goods, so changing a bill here changes several stored
  // workbooks.
  void SetUp() override {
    VatAnnexureTest::SetUp();
    // The rows and their VAT come to 1170.00, so the stated bill amount gives the five-column
    // summary an add/less of 5.00 to show.
    bought("000001", "P01", "20240402", "A00001", {{"T05", "1000.00", "50.00"}, {"F00", "120.00", "0.00"}}, false,
           {{"billamt", "1175.00"}});
    bought("000002", "P01", "20240403", "A00002", {{"T05", "400.00", "0.00"}}, true, {{"cstamt", "8.00"}});
    bought("000003", "P02", "20240404", "A00004", {{"T14", "5000.00", "700.00"}});
    bought("000004", "P01", "20240405", "CASHP1", {{"T14", "250.00", "35.00"}}, false,
           {{"name", "RAVI KUMAR"}, {"city", "PUNE"}, {"tin", "27990000009"}});
    // Out of state through the party alone. The net amount is stated with the CST in it, so the
    // 14-7-2014 form gets back 306.00 - 6.00 = 300.00.
    bought("000005", "P01", "20240405", "A00002", {{"T05", "300.00", "0.00"}}, false,
           {{"cstamt", "6.00"}, {"netamt", "306.00"}});
    sold("000001", "S01", "20240402", "A00001", {{"T05", "800.00", "40.00"}, {"F00", "100.00", "0.00"}});
    sold("000002", "S01", "20240403", "CASHS1", {{"T14", "300.00", "42.00"}},
         {{"name", "SUNIL PATIL"}, {"tin", "27880000008"}});
    sold("000003", "S01", "20240404", "CASHS1", {{"T05", "60.00", "3.00"}});
    table("grp").appendRecord({{"code", Value("G01")}, {"schname", Value("SCH A")}, {"schno", Value("1001")}});
    table("grp").appendRecord({{"code", Value("G02")}, {"schname", Value("SCH B")}, {"schno", Value("1701")}});
    table("prd").appendRecord({{"code", Value("PR0001")}, {"f_mgrp", Value("G02")}});
    table("prd").appendRecord({{"code", Value("PR0002")}, {"f_mgrp", Value("G01")}});
    // The two lines name the product of SCH B before that of SCH A, so the stored workbook also
    // fixes that schedules are sorted and not printed in line order.
    table("tpurl").appendRecord({{"unq", Value("000001")}, {"f_mprd", Value("PR0001")}});
    table("tpurl").appendRecord({{"unq", Value("000001")}, {"f_mprd", Value("PR0002")}});
  }
  // Gives each report a fresh workbook, so no cells of an earlier print reach the text that is
  // compared with the stored file.
  template <class F>
  void golden(const std::string& name, F print) {
    report::xmlobj w{session, report::CompanyHeading{"VAT TEST TRADERS", "1 MARKET ROAD", "", "NASIK"}};
    print(w);
    expectGolden(workbookText(w), name);
  }
};

// The order matters in one place: the five-column VAT 07 summary has to be printed before
// OPURSEPPST is set. The switch is not put back, so the reports after it run with it on.
TEST_F(VatAnnexureGolden, Workbooks) {
  golden("vat07a.xml", [&](report::xmlobj& w) { printVat07a(session, w, {from, to}); });
  golden("vat07a-capital.xml",
         [&](report::xmlobj& w) { printVat07a(session, w, {from, to, GoodsKind::Capital}); });
  golden("vat07new-schedules.xml", [&](report::xmlobj& w) {
    Vat07NewChoice c{from, to};
    c.printSchedule = true;
    printVat07new(session, w, c);
  });
  golden("vat07summ-5.xml", [&](report::xmlobj& w) { printVat07Summary(session, w, {from, to}); });
  data::companyGlobals(session).OPURSEPPST = true;
  golden("vat07summ-3.xml", [&](report::xmlobj& w) { printVat07Summary(session, w, {from, to}); });
  golden("vat08summ.xml",
         [&](report::xmlobj& w) { printVat08Summary(session, w, {from, to, DealerChoice::All}); });
  golden("vat08a.xml", [&](report::xmlobj& w) { printVat08a(session, w, {from, to, DealerChoice::All}); });
  golden("vat07a_140714-out.xml", [&](report::xmlobj& w) {
    Vat07a140714Choice c{from, to};
    c.type = PurchaseType::OutOfState;
    printVat07a140714(session, w, c);
  });
}

}  // namespace
}  // namespace orv::programs::vat

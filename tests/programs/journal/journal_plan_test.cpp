// The ledger rows a journal voucher's lines give: the main row of each line
// and the discount, TDS and interest pairs, with the side of their line in
// `cd` whatever the sign of their own amount.
#include "programs/journal/journal_plan.h"

#include <gtest/gtest.h>

namespace orv::programs::journal {
namespace {

// Feeds small vouchers built in memory to `planJournal` and compares the ledger rows it returns,
// with no company or tables opened. The helpers make lines and company accounts, `planCases` pairs
// them with expected rows, and `PlanRows` runs each case through the same checks. Amounts are
// signed, credit positive and debit negative, and each discount, TDS or interest adds a party row
// and an opposite contra row. The separate tests cover narrations, refusals, bill allocations and
// removal.
Amount rs(std::int64_t rupees) { return Amount::rupees(rupees); }

// Holds the four columns that the cases compare. The defaulted equality includes `cd`, so a row
// with the right amount but the wrong side fails.
struct Row {
  std::string account;
  Amount amt;
  std::string cd, desa;
  bool operator==(const Row&) const = default;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of `Row`;
// otherwise a failure would not print in this form.
void PrintTo(const Row& r, std::ostream* os) { *os << r.account << " " << r.amt << " " << r.cd << " '" << r.desa << "'"; }

// The sign of `amt` alone sets the line's side: 900 gives rows marked C, -900 rows marked D. The
// first narration comes back as `desa` of the main row.
JournalLine line(const std::string& account, const std::string& name, Amount amt) {
  JournalLine l;
  l.account = account;
  l.accountName = name;
  l.amt = amt;
  l.narration[0] = "BILL 12 SETTLED";
  return l;
}

// The flag decides whether a line's own `discac` is used for the discount contra; when it is
// false, `D00001` is used whatever the line says.
JournalAccounts company(bool chooseDiscount = false) {
  JournalAccounts a;
  a.chooseDiscountAccount = chooseDiscount;
  a.discount = "D00001";
  a.interest = "I00001";
  a.tds = "T00001";
  return a;
}

// Keeps the plan's order, so comparing the vectors also checks that each pair follows its main
// row.
std::vector<Row> rowsOf(const posting::PostingPlan& p) {
  std::vector<Row> out;
  for (const posting::LedgerRow& r : p.ledger) out.push_back({r.account, r.amt, r.cd, r.desa});
  return out;
}

struct PlanCase {
  const char* name;
  std::vector<JournalLine> lines;
  JournalAccounts accounts;
  std::vector<Row> rows;
};
// A failing case prints by its name.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

std::vector<PlanCase> planCases() {
  std::vector<PlanCase> cases;
  {
    // A credit line of 900 against a bill of 1,000 with a discount of 100.
    JournalLine ram = line("R10001", "RAM TRADERS", rs(900));
    ram.disc = rs(100);
    JournalLine sales = line("S00001", "SALES", rs(-900));
    cases.push_back({"credit_900_with_discount_100",
                     {ram, sales},
                     company(),
                     {{"R10001", rs(900), "C", "BILL 12 SETTLED"},
                      {"R10001", rs(100), "C", "Discount vide Chq/DD "},
                      {"D00001", rs(-100), "C", "RAM TRADERS"},
                      {"S00001", rs(-900), "D", "BILL 12 SETTLED"}}});
  }
  {
    JournalLine supplier = line("V10001", "VIJAY SUPPLIERS", rs(-1000));
    // Entered as a positive figure although the line is a debit; the plan gives it the line's
    // sign. The party gets -1,000 and -100, and the discount account +100.
    supplier.disc = rs(100);
    cases.push_back({"debit_line_discount_debits_the_party",
                     {supplier},
                     company(),
                     {{"V10001", rs(-1000), "D", "BILL 12 SETTLED"},
                      {"V10001", rs(-100), "D", "Discount vide Chq/DD "},
                      {"D00001", rs(100), "D", "VIJAY SUPPLIERS"}}});
  }
  {
    JournalLine ram = line("R10001", "RAM TRADERS", rs(500));
    ram.disc = rs(20);
    ram.discac = "D00002";
    // The line's own number ends the discount description, "Chq/DD 17". In the cases that leave it
    // unset, the text stops after the blank.
    ram.vn = 17;
    cases.push_back({"chosen_discount_account_when_setting_on",
                     {ram},
                     company(true),
                     {{"R10001", rs(500), "C", "BILL 12 SETTLED"},
                      {"R10001", rs(20), "C", "Discount vide Chq/DD 17"},
                      {"D00002", rs(-20), "C", "RAM TRADERS"}}});
    // The same line as in the case above, so only the setting differs: its `discac` of `D00002` is
    // now passed over for the company's `D00001`.
    cases.push_back({"company_discount_account_when_setting_off",
                     {ram},
                     company(false),
                     {{"R10001", rs(500), "C", "BILL 12 SETTLED"},
                      {"R10001", rs(20), "C", "Discount vide Chq/DD 17"},
                      {"D00001", rs(-20), "C", "RAM TRADERS"}}});
  }
  {
    // Two lines with TDS on two TDS accounts: each contra to its own.
    JournalLine a = line("R10001", "RAM TRADERS", rs(1000));
    a.tds = rs(10);
    a.tdsac = "T00001";
    JournalLine b = line("S10001", "SHYAM STORES", rs(-1000));
    b.tds = rs(20);
    b.tdsac = "T00002";
    // The 3 in "TDS vide 3" is the voucher's daily number, set in the test body, unlike the
    // discount text, which uses the line's `vn`.
    cases.push_back({"tds_on_two_accounts",
                     {a, b},
                     company(),
                     {{"R10001", rs(1000), "C", "BILL 12 SETTLED"},
                      {"R10001", rs(10), "C", "TDS vide 3"},
                      {"T00001", rs(-10), "C", "RAM TRADERS"},
                      {"S10001", rs(-1000), "D", "BILL 12 SETTLED"},
                      {"S10001", rs(-20), "D", "TDS vide 3"},
                      {"T00002", rs(20), "D", "SHYAM STORES"}}});
  }
  {
    // Interest runs the other way: a credit line's interest debits the party.
    JournalLine ram = line("R10001", "RAM TRADERS", rs(1050));
    // The 50 is part of the 1,050 on the line. The party is credited 1,050 and debited 50, which
    // leaves 1,000, and the interest account takes the 50.
    ram.intrs = rs(50);
    cases.push_back({"interest_of_a_credit_line_debits_the_party",
                     {ram},
                     company(),
                     {{"R10001", rs(1050), "C", "BILL 12 SETTLED"},
                      {"R10001", rs(-50), "C", "Interest vide Chq/DD "},
                      {"I00001", rs(50), "C", "RAM TRADERS"}}});
  }
  return cases;
}

class PlanRows : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanRows, GiveTheRowsOfEveryLineInOrder) {
  const PlanCase& c = GetParam();
  // The case texts rely on the daily number 3, and the expected ledger key is the voucher key
  // 000007 with J01 in front.
  JournalVoucher v{"000007", "20240615", 3, "000001", c.lines};
  const posting::PostingPlan p = planJournal(v, c.accounts);
  EXPECT_EQ(rowsOf(p), c.rows);
  EXPECT_EQ(p.key, "J01000007");
  EXPECT_EQ(p.date, "20240615");
  EXPECT_EQ(p.branch, "000001");
  EXPECT_TRUE(p.removeLedger);
  EXPECT_FALSE(p.removeBills) << "the other lines' allocations are not the plan's to remove";
  // Each pair nets to nothing: the rows add up to the lines.
  EXPECT_EQ(posting::refusalOf(p), "");
  for (const posting::LedgerRow& r : p.ledger) EXPECT_TRUE(r.f_mbook.empty());
}

// The case name becomes part of the gtest name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Journal, PlanRows, ::testing::ValuesIn(planCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The four narrations go in order to `desa`, `desb`, `des3` and `des4` of the one main row.
TEST(JournalPlan, MainRowCarriesTheDailyNumberAndAllNarrations) {
  JournalLine l = line("R10001", "RAM TRADERS", rs(-250));
  l.narration[1] = "SECOND";
  l.narration[2] = "THIRD";
  l.narration[3] = std::string(40, 'X');
  const posting::PostingPlan p = planJournal({"000001", "20240615", 12, "000000", {l}}, company());
  ASSERT_EQ(p.ledger.size(), 1u);
  EXPECT_EQ(p.ledger[0].vn, 12);
  EXPECT_EQ(p.ledger[0].desb, "SECOND");
  EXPECT_EQ(p.ledger[0].des3, "THIRD");
  EXPECT_EQ(p.ledger[0].des4, std::string(30, 'X')) << "cut to the field";
}

// The rows are checked against the sum of the voucher's lines, not against zero. A lone line of
// 700 passes with a row of 700, and changing that row to 701 is refused.
TEST(JournalPlan, UnbalancedRowsAreRefusedButAnIncompleteVoucherIsNot) {
  JournalVoucher v{"000001", "20240615", 1, "000000", {line("R10001", "RAM", rs(700))}};
  posting::PostingPlan p = planJournal(v, company());
  EXPECT_EQ(posting::refusalOf(p), "") << "one line of a voucher being entered";
  p.ledger[0].amt = rs(701);  // a row that is not its line's
  EXPECT_NE(posting::refusalOf(p).find("Does Not Balance"), std::string::npos);
}

TEST(JournalPlan, PairWithoutItsAccountIsRefusedByName) {
  JournalLine l = line("R10001", "RAM", rs(700));
  l.intrs = rs(5);
  JournalAccounts a = company();
  // The line carries interest of 5, so its contra row needs this account. `planJournal` still
  // returns a plan, and the refusal comes from `refusalOf`.
  a.interest.clear();
  const posting::PostingPlan p = planJournal({"000001", "20240615", 1, "000000", {l}}, a);
  EXPECT_EQ(posting::refusalOf(p), "2 Interest A/c Not Found, Document Not Posted");
}

TEST(JournalPlan, BillChangeReplacesOnlyThatLinesAllocations) {
  BillChange bills;
  // Names the parties whose old allocations are cleared, which may be more than those given new
  // ones: `R10002` is cleared here and gets no settlement.
  bills.accounts = {"R10001", "R10002"};
  posting::SettlementRow s;
  s.account = "R10001";
  // Bill numbers are right-aligned with leading blanks.
  s.bn = "        12";
  s.bndt = "20240601";
  s.amt = rs(900);
  s.disc = rs(100);
  bills.settlements = {s};
  const posting::PostingPlan p =
      planJournal({"000001", "20240615", 1, "000004", {line("R10001", "RAM", rs(900))}}, company(), bills);
  EXPECT_EQ(p.removeBillsOf, (std::vector<std::string>{"R10001", "R10002"}));
  ASSERT_EQ(p.billSettlements.size(), 1u);
  // The settlement was given no branch or posting date; both come from the voucher. The date is
  // therefore 20240615, not the bill's 20240601.
  EXPECT_EQ(p.billSettlements[0].branch, "000004");
  EXPECT_EQ(p.settlementDate, "20240615");
}

// Unlike a save, which leaves `removeBills` false to spare other lines' allocations, a removal
// clears ledger and bill rows alike and puts nothing in their place.
TEST(JournalPlan, RemovalTakesEveryRowOfTheKey) {
  const posting::PostingPlan p = planJournalRemoval("000009", "20240615", "000000");
  EXPECT_EQ(p.key, "J01000009");
  EXPECT_TRUE(p.removeLedger);
  EXPECT_TRUE(p.removeBills);
  EXPECT_TRUE(p.ledger.empty());
}

}  // namespace
}  // namespace orv::programs::journal

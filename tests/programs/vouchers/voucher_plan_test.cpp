// The plan of a cash or bank voucher: its book rows, ledger rows and
// refusals, worked out without any table.
#include "programs/vouchers/voucher_plan.h"

#include <gtest/gtest.h>

#include <functional>

#include "programs/vouchers/voucher_fields.h"

namespace orv::programs::vouchers {
namespace {

// Every amount in these tests is given in rupees, so rs(50) is 50.00, and is compared as an
// Amount.
Amount rs(double rupees) { return Amount::ofNumber(rupees); }

// A voucher planVoucher accepts as it stands, so a case shows only what it changes. The discount,
// interest, commission and TDS accounts are filled in while their amounts stay zero: a case sets
// one amount and gets that account's rows.
VoucherInput base(const std::string& book, bool receipt, double amount) {
  VoucherInput in;
  in.book = book;
  in.receipt = receipt;
  in.date = "20240615";
  in.branch = "000000";
  in.account = {"R10001", "RAM TRADERS"};
  in.amount = rs(amount);
  in.companyDiscount = {"D00001", "DISCOUNT"};
  in.interestAccount = {"I00009", "INTEREST"};
  in.commissionAccount = {"K00009", "BANK COMMISSION"};
  in.tdsAccount = {"T00001", "TDS RECEIVABLE"};
  in.narration[0] = "PAID BY CHEQUE";
  in.narration[1] = "LINE TWO";
  return in;
}

// The parts of a ledger row the cases compare. Exact comparison of doubles works because the
// expected figures are whole rupees, which a double holds exactly.
struct Ledger {
  std::string account;
  double amt;
  std::string desa;
  bool operator==(const Ledger& o) const { return account == o.account && amt == o.amt && desa == o.desa; }
};
// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints the rows in
// readable form instead of their bytes.
void PrintTo(const Ledger& l, std::ostream* os) { *os << l.account << " " << l.amt << " '" << l.desa << "'"; }

// Keeps the order of the plan, so a comparison with the expected list also fixes the order: the
// party's main row first, then the side rows.
std::vector<Ledger> ledgerOf(const PostingPlan& p) {
  std::vector<Ledger> out;
  for (const auto& r : p.ledger) out.push_back({r.account, r.amt.toNumber(), r.desa});
  return out;
}

// The book amount is signed, a receipt positive and a payment negative, while the voucher input
// holds a positive amount and the receipt flag.
struct RowsCase {
  const char* what;
  std::function<VoucherInput()> input;
  double bookAmount;
  std::vector<Ledger> ledger;
};

// The discount, interest, commission and TDS accounts' rows name the party.
TEST(PlanVoucher, RowsOfReceiptsAndPayments) {
  // A credit is positive and a debit negative, and the ledger rows of each case add up to its book
  // amount. In the first case -9950 - 100 + 100 - 50 - 200 + 200 = -10000.
  const std::vector<RowsCase> cases = {
      {"bank payment with commission, discount and TDS",
       [] {
         // The bank's commission comes out of the party's row: of 10,000 paid, the party is
         // debited 9,950 and the commission account 50. Discount and TDS leave that row alone and
         // add a pair of rows each, which cancel out.
         VoucherInput in = base("B01", false, 10000);
         in.commission = rs(50);
         in.discount = rs(100);
         in.tds = rs(200);
         in.number = 4411;
         return in;
       },
       -10000,
       {{"R10001", -9950, "PAID BY CHEQUE"},
        {"R10001", -100, "DISCOUNT A/C"},
        {"D00001", 100, "RAM TRADERS"},
        {"K00009", -50, "RAM TRADERS"},
        {"R10001", -200, "T.D.S. vide Chq/DD 4411"},
        {"T00001", 200, "RAM TRADERS"}}},
      {"cash receipt with discount and interest",
       [] {
         // Without interestLess the party keeps its full 5,000 row and the interest is a pair of
         // its own, -20 and 20.
         VoucherInput in = base("C01", true, 5000);
         in.discount = rs(100);
         in.interest = rs(20);
         return in;
       },
       5000,
       {{"R10001", 5000, "PAID BY CHEQUE"},
        {"R10001", 100, "DISCOUNT A/C"},
        {"D00001", -100, "RAM TRADERS"},
        {"R10001", -20, "INTEREST A/C"},
        {"I00009", 20, "RAM TRADERS"}}},
      {"interest netted into the party row while INT_LESPST is on",
       [] {
         // Here the interest has no pair: the party's row falls to 1000 - 20 = 980, and the single
         // interest row of 20 brings the total back to 1000.
         VoucherInput in = base("C01", true, 1000);
         in.interest = rs(20);
         in.interestLess = true;
         return in;
       },
       1000,
       {{"R10001", 980, "PAID BY CHEQUE"}, {"I00009", 20, "RAM TRADERS"}}},
      {"cash receipt with TDS names the receipt number",
       [] {
         // The wording of the TDS row follows the book: a cash receipt quotes R.No., the bank
         // payment above Chq/DD. On a receipt the pair also changes sides, the party being
         // credited.
         VoucherInput in = base("C01", true, 1000);
         in.tds = rs(50);
         in.number = 17;
         return in;
       },
       1000,
       {{"R10001", 1000, "PAID BY CHEQUE"}, {"R10001", 50, "T.D.S. vide R.No.17"}, {"T00001", -50, "RAM TRADERS"}}},
      {"a cash book takes no bank commission",
       [] {
         // The 25 is ignored without a refusal: no commission row appears and the party is debited
         // the full 700.
         VoucherInput in = base("C01", false, 700);
         in.commission = rs(25);
         return in;
       },
       -700,
       {{"R10001", -700, "PAID BY CHEQUE"}}},
      {"discount account chosen in the screen under DISCINCBJ",
       [] {
         // With chooseDiscountAccount set, the contra row goes to D00002 from the voucher and not
         // to the company's D00001 that base() fills in.
         VoucherInput in = base("B01", true, 900);
         in.discount = rs(10);
         in.chooseDiscountAccount = true;
         in.discountAccount = {"D00002", "RATE DISCOUNT"};
         return in;
       },
       900,
       {{"R10001", 900, "PAID BY CHEQUE"}, {"R10001", 10, "DISCOUNT A/C"}, {"D00002", -10, "RAM TRADERS"}}},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.what);
    const VoucherInput in = c.input();
    const PostingPlan p = planVoucher(in);
    // Stops the case here when the plan is refused, before the voucher and its rows are read
    // below.
    ASSERT_EQ(p.refusal, "");
    // A second check, apart from p.refusal: planVoucher judges the input, posting::refusalOf
    // judges the finished plan.
    EXPECT_EQ(posting::refusalOf(p), "") << "the rows balance the book row";
    ASSERT_TRUE(p.voucher.has_value());
    ASSERT_EQ(p.voucher->rows.size(), 1u);
    EXPECT_EQ(p.voucher->rows[0].amt, rs(c.bookAmount));
    EXPECT_EQ(p.voucher->rows[0].amt.cd(), c.bookAmount < 0 ? "D" : "C");
    EXPECT_EQ(ledgerOf(p), c.ledger);
    // Each ledger row, side rows included, carries the book and number of the voucher it came
    // from.
    for (const auto& r : p.ledger) {
      EXPECT_EQ(r.f_mbook, in.book);
      EXPECT_EQ(r.vn, static_cast<double>(in.number));
    }
    EXPECT_TRUE(p.voucher->voucherKey.empty()) << "a new voucher is numbered under the lock";
  }
}

// A side row's first line is taken by its own text, such as DISCOUNT A/C, so the typed lines start
// one field lower and the fourth, FOUR, no longer fits.
TEST(PlanVoucher, NarrationLinesMoveDownOnTheSideRows) {
  VoucherInput in = base("C01", true, 5000);
  in.narration[2] = "THREE";
  in.narration[3] = "FOUR";
  in.discount = rs(100);
  const PostingPlan p = planVoucher(in);
  ASSERT_EQ(p.ledger.size(), 3u);
  EXPECT_EQ(p.ledger[0].desb, "LINE TWO");
  EXPECT_EQ(p.ledger[0].des3, "THREE");
  EXPECT_EQ(p.ledger[0].des4, "FOUR");
  EXPECT_EQ(p.ledger[1].desb, "PAID BY CHEQUE");
  EXPECT_EQ(p.ledger[1].des3, "LINE TWO");
  EXPECT_EQ(p.ledger[1].des4, "THREE");
  EXPECT_EQ(p.voucher->rows[0].discac, "D00001");
  // base() does supply T00001, but the book row names a side account only when its amount is set,
  // as with the discount above.
  EXPECT_EQ(p.voucher->rows[0].tdsac, "") << "blank while there is no TDS";
}

// An account made of a book's code and BBB, here B01BBB, is that book's own account, which turns
// the voucher into a transfer between two books.
TEST(PlanVoucher, ContraWritesTwoBookRowsAndNoLedger) {
  VoucherInput in = base("C01", false, 500);
  in.account = {"B01BBB", "STATE BANK"};
  in.discount = rs(5);  // disabled for a contra: never taken
  in.otherBookBranch = "000001";
  const PostingPlan p = planVoucher(in);
  ASSERT_EQ(p.refusal, "");
  EXPECT_EQ(posting::refusalOf(p), "");
  EXPECT_TRUE(p.ledger.empty());
  ASSERT_EQ(p.voucher->rows.size(), 2u);
  const auto& entered = p.voucher->rows[0];
  const auto& mirror = p.voucher->rows[1];
  EXPECT_EQ(entered.book, "C01");
  EXPECT_EQ(entered.account, "B01BBB");
  EXPECT_EQ(entered.amt, rs(-500));
  EXPECT_TRUE(entered.disc.isZero());
  // The mirror row swaps book and account and reverses the sign, so -500 in C01 and 500 in B01
  // cancel out. Its branch comes from otherBookBranch, not from the branch of the entering side.
  EXPECT_EQ(mirror.book, "B01");
  EXPECT_EQ(mirror.account, "C01BBB");
  EXPECT_EQ(mirror.amt, rs(500));
  EXPECT_EQ(mirror.branch, "000001");
  EXPECT_EQ(mirror.desa, entered.desa);
}

TEST(PlanVoucher, EditKeepsTheKeyAndRemovesTheOldRows) {
  VoucherInput in = base("B01", true, 250);
  in.voucherKey = "000041";
  in.oldDate = "20240610";
  in.clearingDate = "20240620";
  const PostingPlan p = planVoucher(in);
  ASSERT_EQ(p.refusal, "");
  // The plan's key is the book followed by the voucher's own number, B01 and 000041; the book row
  // keeps the number alone.
  EXPECT_EQ(p.key, "B01000041");
  EXPECT_EQ(p.voucher->voucherKey, "000041");
  EXPECT_TRUE(p.voucher->removeRows);
  EXPECT_TRUE(p.removeLedger);
  // Set although this account is not bill-wise: the voucher may have had settlements under its
  // former account, and they must go too.
  EXPECT_TRUE(p.removeBills);
  EXPECT_EQ(p.voucher->rows[0].clrdate, "20240620");
}

// Each change is made to an input that would otherwise pass, so the message can be traced to that
// change. The message must match to the letter, trailing blanks included.
struct RefusalCase {
  const char* what;
  std::function<void(VoucherInput&)> change;
  const char* message;
};

TEST(PlanVoucher, Refusals) {
  // The lock date itself is locked: 15 June is refused under a lock date of 15 June.
  const std::vector<RefusalCase> cases = {
      {"new date on the lock date", [](VoucherInput& in) { in.lockDate = "20240615"; }, "Invalid Date Invoked !!     "},
      {"old date locked, new date open",
       [](VoucherInput& in) {
         // The new date, 15 June, is open; the old one, 5 June, lies within the days locked up to
         // 10 June, and that alone refuses the edit.
         in.lockDate = "20240610";
         in.voucherKey = "000003";
         in.oldDate = "20240605";
       },
       "Invalid Date Invoked !!     "},
      {"zero amount", [](VoucherInput& in) { in.amount = Amount(); }, "Zero amount not acceptable"},
      {"bill-wise account never adjusted", [](VoucherInput& in) { in.billWise = true; },
       "Please Adjust Bill To Bill First"},
      {"bill-wise account adjusted for another amount",
       [](VoucherInput& in) {
         in.billWise = true;
         in.adjustedAmount = rs(900);
       },
       "Please Adjust Bill To Bill First"},
      {"bank commission changed after the adjustment",
       [](VoucherInput& in) {
         // The adjusted amount still equals the voucher's 1,000, but the commission changes what
         // the party is posted. The book becomes B01 because a cash book would ignore the
         // commission.
         in.book = "B01";
         in.billWise = true;
         in.adjustedAmount = in.amount;
         in.commission = rs(10);
       },
       "Please Adjust Bill To Bill First"},
      {"no account", [](VoucherInput& in) { in.account = {}; }, "error in a/c name, please check"},
      {"edit without a key",
       [](VoucherInput& in) {
         in.voucherKey = "000000";
         in.oldDate = "20240601";
       },
       "Error in Entry Please Edit Directly from Book"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    VoucherInput in = base("C01", true, 1000);
    c.change(in);
    EXPECT_EQ(planVoucher(in).refusal, c.message);
  }
  // The same account kept first in, first out needs no adjustment; a
  // matching adjustment passes.
  VoucherInput fifo = base("C01", true, 1000);
  fifo.billWise = true;
  fifo.fifo = true;
  EXPECT_EQ(planVoucher(fifo).refusal, "");
  VoucherInput adjusted = base("C01", true, 1000);
  adjusted.billWise = true;
  adjusted.adjustedAmount = rs(1000);
  EXPECT_EQ(planVoucher(adjusted).refusal, "");
}

TEST(PlanVoucher, LedgerRowWithoutTdsAccountRefusesTheSave) {
  VoucherInput in = base("C01", true, 1000);
  in.tds = rs(10);
  in.tdsAccount = {};
  // planVoucher still returns a plan here, with a row that has no account; posting::refusalOf is
  // what turns it down.
  EXPECT_EQ(posting::refusalOf(planVoucher(in)), "TDS A/c Not Found, Document Not Posted");
}

TEST(PlanVoucher, FirstNarrationLineIsBuiltFromItsParts) {
  struct Case {
    const char* what;
    std::string typed;
    bool bank;
    std::int64_t number;
    std::string bankName, chequeDate, agent, line;
  };
  // A number replaces the typed text, so OLD TEXT is gone in the first case. The agent follows a
  // dash, and the cheque date 20240612 is shown as 12/06/24.
  const std::vector<Case> cases = {
      {"cash receipt number", "OLD TEXT", false, 41, "", "", "", "Rec.41 "},
      {"bank cheque with bank and date", "", true, 123456, "SBI", "20240612", "", "Chq.123456 SBI Dt:12/06/24"},
      {"number 0 keeps the typed text", "PAID", false, 0, "", "", "MHN", "PAID-MHN"},
      {"cut at thirty characters", "", true, 1234567, "PUNJAB NATIONAL BANK", "20240612", "", "Chq.1234567 PUNJAB NATIONAL BA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string once = firstNarrationLine(c.typed, c.bank, c.number, c.bankName, c.chequeDate, c.agent);
    EXPECT_EQ(once, c.line);
    // Leaving the field again builds the same line, not the parts twice.
    EXPECT_EQ(firstNarrationLine(c.typed, c.bank, c.number, c.bankName, c.chequeDate, c.agent), once);
  }
}

TEST(PlanVoucher, InstalmentAllocation) {
  // Two instalments of 2,000 each, due 10 May and 10 June, in the order they are to be filled.
  const std::vector<UnpaidInstalment> unpaid = {
      {"H1", "I1", "S01000001", "12", "S01", "20240401", "D", "20240510", rs(2000)},
      {"H1", "I2", "S01000001", "12", "S01", "20240401", "D", "20240610", rs(2000)},
  };
  struct Case {
    const char* what;
    double amount;
    std::vector<double> shares;
  };
  // Each instalment is filled before the next gets anything: 3,000 gives 2,000 and 1,000. Of 5,000
  // the last 1,000 is allocated nowhere, and a negative amount is not split.
  const std::vector<Case> cases = {
      {"3,000 over two instalments", 3000, {2000, 1000}},
      {"less than the first", 500, {500}},
      {"exactly the first", 2000, {2000}},
      {"more than both", 5000, {2000, 2000}},
      {"a payment goes whole to the first", -300, {-300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto a = allocateInstalments(unpaid, rs(c.amount), "R10001", "20240620");
    ASSERT_EQ(a.size(), c.shares.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].amount, rs(c.shares[i])) << i;
    // 21 days remain in May after the 10th, and 20 more in June make 41.
    EXPECT_EQ(a[0].lpdays, 41) << "10 May to 20 June";
  }
  // The amount allocated is what the party is credited in all.
  VoucherInput in = base("C01", true, 2950);
  // 2,950 received and 50 discount make 3,000 to allocate, hence the shares of 2,000 and 1,000
  // below.
  in.discount = rs(50);
  in.instalmentTables = true;
  in.instalmentAccount = true;
  in.unpaid = unpaid;
  const PostingPlan p = planVoucher(in);
  ASSERT_EQ(p.voucher->instalments.size(), 2u);
  EXPECT_EQ(p.voucher->instalments[0].amount, rs(2000));
  EXPECT_EQ(p.voucher->instalments[1].amount, rs(1000));
  EXPECT_TRUE(p.voucher->reallocate);
}

TEST(VoucherFields, AmountsNumbersAndSides) {
  struct Case {
    const char* text;
    std::optional<double> amount;
  };
  // Up to ten digits before the point and two after it; blank counts as zero and blanks around the
  // figure are dropped. No value means the text is refused, which differs from zero.
  const std::vector<Case> amounts = {
      {"1234567890.12", 1234567890.12}, {"12345678901", std::nullopt}, {"1.234", std::nullopt},
      {"-5", std::nullopt},             {"", 0},                        {"12a", std::nullopt},
      {".5", 0.5},                      {".", std::nullopt},            {" 75.50 ", 75.5},
  };
  for (const Case& c : amounts) {
    SCOPED_TRACE(c.text);
    const auto got = amountField(c.text);
    // Checked first, so that the amount is read only where both sides have one.
    ASSERT_EQ(got.has_value(), c.amount.has_value());
    if (got) { EXPECT_EQ(*got, rs(*c.amount)); }
  }
  // Seven digits are the most a number may have; a blank field again gives 0, not a refusal.
  EXPECT_EQ(numberField("1234567"), 1234567);
  EXPECT_EQ(numberField("12345678"), std::nullopt);
  EXPECT_EQ(numberField("12-4"), std::nullopt);
  EXPECT_EQ(numberField(""), 0);
  // A small letter is accepted and returned as a capital; anything but a single C or D is refused.
  EXPECT_EQ(sideField("c"), 'C');
  EXPECT_EQ(sideField("D"), 'D');
  EXPECT_EQ(sideField("X"), std::nullopt);
  EXPECT_EQ(sideField("CD"), std::nullopt);
}

}  // namespace
}  // namespace orv::programs::vouchers

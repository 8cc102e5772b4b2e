// Broker bills in the ledger: the plan of one bill, its posting through the
// unit, and the ledger rebuild's repost of every bill of the open year.
#include "programs/shares/share_posting.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/table.h"
#include "lib/amount.h"
#include "lib/date.h"
#include "programs/posting/ledger_rebuild.h"
#include "share_fixture.h"

namespace orv::programs::shares::testing {
namespace {

using engine::Value;

// One broker bill and the two ledger rows planned for it. A positive billamt is a net purchase and
// a negative one a net sale; the amounts are compared as text and the sides as the letters C and
// D. The plan is tested on its own first, without a company, and the later fixture posts stored
// bills and rebuilds the ledger from them.
struct BillCase {
  const char* name;
  const char* bn;
  const char* billamt;
  bool rows;              // two rows, or none
  const char* brokerAmt;  // the broker's row
  const char* brokerCd;
  const char* postingAmt;  // the posting account's row
  const char* postingCd;
  double vn;
  const char* desa;
};
void PrintTo(const BillCase& c, std::ostream* os) { *os << c.name; }

class ShareBillPlan : public ::testing::TestWithParam<BillCase> {};

TEST_P(ShareBillPlan, TwoRowsUnderTheDematAndDocumentKey) {
  const BillCase& c = GetParam();
  // The members go by position: the document's unq, the demat code, the bill number, the date, the
  // amount, the broker's code and the branch. Several are plain strings, so two swapped values
  // would still compile.
  ShareBill bill{"000007", "X01", c.bn, "20230405", *Amount::parse(c.billamt), "000001", "000002"};
  const posting::PostingPlan plan = planShareBill(bill, {"K00001", "I00001"});
  // The demat code followed by the document's unq. The ledger rows are later found again by this
  // key.
  EXPECT_EQ(plan.key, "X01000007");
  EXPECT_TRUE(plan.removeLedger) << "the bill's earlier rows always go";
  EXPECT_EQ(posting::refusalOf(plan), "");
  // A zero amount still gives a plan that removes the earlier rows; it just adds none in their
  // place.
  if (!c.rows) {
    EXPECT_TRUE(plan.ledger.empty());
    return;
  }
  ASSERT_EQ(plan.ledger.size(), 2u);
  EXPECT_EQ(plan.date, "20230405");
  EXPECT_EQ(plan.branch, "000002") << "the document's branch";
  // The order is fixed, with the broker's row first and the posting account's second.
  const posting::LedgerRow& broker = plan.ledger[0];
  const posting::LedgerRow& contra = plan.ledger[1];
  EXPECT_EQ(broker.account, "K00001");
  EXPECT_EQ(broker.amt.text(), c.brokerAmt);
  EXPECT_EQ(broker.amt.cd(), c.brokerCd);
  EXPECT_EQ(contra.account, "I00001");
  EXPECT_EQ(contra.amt.text(), c.postingAmt);
  EXPECT_EQ(contra.amt.cd(), c.postingCd);
  for (const posting::LedgerRow* r : {&broker, &contra}) {
    EXPECT_EQ(r->vn, c.vn);
    EXPECT_EQ(r->desa, c.desa);
  }
}

// Credits are positive and debits negative, so the two rows add up to zero: 10050.00 C against
// -10050.00 D. The voucher number is taken from the digits the bill number begins with: "17/A"
// gives 17 and "A123" gives 0, while the description keeps the whole number without its outer
// blanks.
INSTANTIATE_TEST_SUITE_P(Bills, ShareBillPlan,
                         ::testing::Values(BillCase{"NetPurchaseCreditsTheBroker", "1234", "10050.00", true, "10050.00",
                                                    "C", "-10050.00", "D", 1234, "INV.NO. 1234"},
                                           BillCase{"NetSaleDebitsTheBroker", "1234", "-5000.00", true, "-5000.00", "D",
                                                    "5000.00", "C", 1234, "INV.NO. 1234"},
                                           BillCase{"ZeroAmountLeavesNoRows", "1234", "0.00", false, "", "", "", "", 0,
                                                    ""},
                                           BillCase{"NumberBeginningWithALetterGivesVoucherZero", "A123", "10.00", true,
                                                    "10.00", "C", "-10.00", "D", 0, "INV.NO. A123"},
                                           BillCase{"DigitsBeforeAStrokeGiveTheVoucher", "17/A", "10.00", true, "10.00",
                                                    "C", "-10.00", "D", 17, "INV.NO. 17/A"},
                                           BillCase{"BlanksAroundTheNumberAreDropped", "  88 ", "0.01", true, "0.01",
                                                    "C", "-0.01", "D", 88, "INV.NO. 88"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The accounts are left empty, as for a broker that is not found. The plan then carries a refusal
// text.
TEST(ShareBillPlan, ABrokerWithoutAccountsRefusesThePosting) {
  ShareBill bill{"000007", "X01", "1", "20230405", Amount::rupees(5), "000009", ""};
  EXPECT_NE(posting::refusalOf(planShareBill(bill, {})), "");
}

class ShareBillPosting : public ShareCompany {
 protected:
  void SetUp() override {
    ShareCompany::SetUp();
    // The broker that the "T" bills below name by code. Its f_mas and f_masp supply the accounts
    // of the two ledger rows.
    add("smtax", {{"code", Value("000001")},
                  {"f_mas", Value("K00001")},
                  {"f_masp", Value("I00001")},
                  {"f_mass", Value("I00001")}});
  }
  // Stores a header only and posts nothing. f_mas gets the broker's code on a "T" document and an
  // account code on the others, and billdate and date are given the same day.
  void bill(const char* unq, const char* type, const std::string& billdate, const char* billamt,
            const char* demat = "X01") {
    add("stph", {{"unq", Value(unq)},
                 {"f_smbook", Value(demat)},
                 {"type", Value(type)},
                 {"bn", Value("1234")},
                 {"billdate", Value(billdate)},
                 {"date", Value(billdate)},
                 {"billamt", Value(std::string(billamt))},
                 {"f_mas", Value(type == std::string("T") ? "000001" : "K00001")},
                 {"f_mbrnch", Value("000000")}});
  }
  // Changes the stored bill alone; the ledger keeps its old rows until the bill is posted again.
  void setBillAmount(const char* unq, const char* billamt) {
    engine::Table& t = table("stph");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("unq") == unq) t.replace("billamt", Value(std::string(billamt)));
    t.flush();
  }
  // The ledger rows of `key` as "account amount side".
  std::vector<std::string> ledgerOf(const std::string& key) {
    std::vector<std::string> out;
    // The rows are compared in the order they are found, so the expected lists put the broker's
    // row first.
    for (const engine::Record& r : rowsWith("lgr", "unq", key))
      out.push_back(r.trimmed("f_mas") + " " + Amount::ofStored(r.text("amt")).text() + " " + r.trimmed("cd"));
    return out;
  }
  // The first day of the open year, which puts the rebuild's lower limit to the test: a bill of
  // that very day is posted.
  std::string inYear() { return globals().dtbegfyr; }
  std::string yearBefore() { return Date::fromStored(globals().dtbegfyr).addDays(-10).stored(); }
};

// One bill is posted three times under the same key, as a purchase, as a sale and with no amount.
// Two rows after the second posting, not four, show that the first pair was removed.
TEST_F(ShareBillPosting, SavingAgainReplacesTheRowsAndZeroRemovesThem) {
  bill("000007", "T", inYear(), "10050.00");
  ASSERT_EQ(postShareBill(session, "000007"), "");
  EXPECT_EQ(ledgerOf("X01000007"), (std::vector<std::string>{"K00001 10050.00 C", "I00001 -10050.00 D"}));
  const engine::Record row = rowsWith("lgr", "unq", "X01000007").front();
  EXPECT_EQ(row.trimmed("desa"), "INV.NO. 1234");
  EXPECT_EQ(row.number("vn"), 1234);
  EXPECT_EQ(row.trimmed("date"), inYear());

  setBillAmount("000007", "-5000.00");
  ASSERT_EQ(postShareBill(session, "000007"), "");
  EXPECT_EQ(ledgerOf("X01000007"), (std::vector<std::string>{"K00001 -5000.00 D", "I00001 5000.00 C"}))
      << "replaced, not added to";

  setBillAmount("000007", "0");
  ASSERT_EQ(postShareBill(session, "000007"), "");
  EXPECT_TRUE(ledgerOf("X01000007").empty());
}

// An empty result here means that nothing was refused, not that something was written.
TEST_F(ShareBillPosting, TransfersAreNeverPosted) {
  bill("000008", "I", inYear(), "0");
  EXPECT_EQ(postShareBill(session, "000008"), "");
  EXPECT_TRUE(ledgerOf("X01000008").empty());
}

TEST_F(ShareBillPosting, RebuildPostsTheYearsBillsTwoRowsEachAndLeavesEarlierYearsAlone) {
  // Of the four documents of this year only the first should end up with rows: the second has no
  // amount, and the other two are transfers.
  bill("000001", "T", inYear(), "10050.00");
  bill("000002", "T", inYear(), "0");
  bill("000003", "I", inYear(), "0");
  bill("000004", "O", inYear(), "0", "X02");
  // A bill of the year before, carried into this folder with the share
  // tables: its balance was carried with the accounts, so it is not posted
  // into this year; the row it has stays as it was.
  bill("000005", "T", yearBefore(), "700.00");
  add("lgr", {{"unq", Value("X01000005")},
              {"date", Value(yearBefore())},
              {"f_mas", Value("K00001")},
              {"amt", Value(std::string("700.00"))},
              {"cd", Value("C")}});
  // A row of the first bill that drifted: the rebuild writes the bill again.
  add("lgr", {{"unq", Value("X01000001")},
              {"date", Value(inYear())},
              {"f_mas", Value("K00001")},
              {"amt", Value(std::string("1.00"))},
              {"cd", Value("C")}});
  const posting::RebuildResult r = posting::recreateLedger(session, "reclgr");
  ASSERT_TRUE(r.done) << r.refusal;
  // The drifted row of 1.00 is gone and the pair worked out from the bill stands in its place.
  EXPECT_EQ(ledgerOf("X01000001"), (std::vector<std::string>{"K00001 10050.00 C", "I00001 -10050.00 D"}));
  EXPECT_TRUE(ledgerOf("X01000002").empty());
  EXPECT_TRUE(ledgerOf("X01000003").empty());
  EXPECT_TRUE(ledgerOf("X02000004").empty());
  EXPECT_EQ(ledgerOf("X01000005"), (std::vector<std::string>{"K00001 700.00 C"}));
  // The bill with a zero amount is not counted, although it is a "T" document of the year.
  EXPECT_EQ(r.counts.shareBills, 1);
  EXPECT_NE(r.note.find("1 share bills"), std::string::npos) << r.note;

  // A second rebuild gives the same rows again.
  ASSERT_TRUE(posting::recreateLedger(session, "reclgr").done);
  // Two rows again, not four, so running the rebuild twice adds nothing.
  EXPECT_EQ(ledgerOf("X01000001").size(), 2u);
  EXPECT_EQ(ledgerOf("X01000005").size(), 1u);
}

// With the broker deleted, the bill's accounts can't be worked out and its plan is refused. The
// rebuild counts the refusal, carries on to the end and leaves the rows posted earlier, so the
// ledger does not lose the bill.
TEST_F(ShareBillPosting, RebuildKeepsTheRowsOfABillWhoseBrokerIsGone) {
  bill("000001", "T", inYear(), "10.00");
  ASSERT_EQ(postShareBill(session, "000001"), "");
  engine::Table& brokers = table("smtax");
  brokers.goTop();
  brokers.deleteRecord();
  brokers.flush();
  const posting::RebuildResult r = posting::recreateLedger(session, "reclgr");
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.counts.refused, 1);
  EXPECT_EQ(ledgerOf("X01000001").size(), 2u) << "the rows of a refused plan stay";
}

}  // namespace
}  // namespace orv::programs::shares::testing

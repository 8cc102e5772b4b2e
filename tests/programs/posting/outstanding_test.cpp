// The bill-wise outstanding as its readers see it.
#include "programs/posting/outstanding.h"

#include "posting_fixture.h"

namespace orv::programs::posting::testing {
namespace {

using Outstanding = PostingCompany;

// Amounts owed by the party are negative and settlements positive. The settlement rows go in
// first, and two are dated before the bill, so neither record order nor date order would put the
// bill on top. What marks the bill's own row is a blank `idxkey`; settlements carry "1".
TEST_F(Outstanding, BillRowComesBeforeItsSettlementsWhateverTheirDates) {
  saleDocument("000001", "S01", {{"netamt", 1000}}, {{"F00", 1000}});
  // Settlements written before the bill was posted and dated before it.
  const Values common = {{"f_mas", kRam}, {"bndt", "20240610"}, {"bn", "        12"}, {"idxkey", "1"}};
  auto settle = [&](const char* unq, const char* date, double amt, double disc, double intr, double tds) {
    Values v = common;
    v.insert(v.end(), {{"unq", unq}, {"date", date}, {"amt", amt}, {"disc", disc}, {"intr", intr}, {"tds", tds}});
    add("olgr", v);
  };
  settle("C01000007", "20240601", 300, 0, 0, 0);
  settle("B01000002", "20240720", 400, 20, 0, 10);
  settle("J01000001", "20240605", 100, 0, 15, 0);
  // Same party and bill date but another number: it must join neither the four lines nor the total
  // of bill 12.
  add("olgr", {{"unq", "S01000009"}, {"f_mas", kRam}, {"bndt", "20240610"}, {"bn", "        13"}, {"amt", -50}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());

  const std::vector<BillLine> lines = billLines(session, kRam, "20240610", "        12");
  // Stops the test here on a wrong count, as the lines below index into the vector.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].unq, "S01000001");
  EXPECT_EQ(lines[0].idxkey, "");
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].idxkey, "1");
  // -1000 + 300 + (400 + 20 + 10) + (100 - 15)
  EXPECT_DOUBLE_EQ(openAmount(session, kRam, "20240610", "        12"), -185);
  EXPECT_DOUBLE_EQ(openAmount(session, kRam, "20240610", "        13"), -50);
}

// An opening bill has no document behind it, so its row is added by hand; leaving out `idxkey`
// makes it the bill's own row. The discount settles along with the amount: -700 + 650 + 50 = 0.
TEST_F(Outstanding, OpeningBillAndItsSettlementFollowTheSameFormula) {
  add("olgr", {{"unq", "OPB000000"}, {"f_mas", kRam}, {"bndt", "20240331"}, {"bn", "OLD7"}, {"amt", -700}});
  add("olgr", {{"unq", "C01000003"}, {"f_mas", kRam}, {"bndt", "20240331"}, {"bn", "OLD7"}, {"idxkey", "1"},
               {"amt", 650}, {"disc", 50}});
  EXPECT_DOUBLE_EQ(openAmount(session, kRam, "20240331", "OLD7"), 0);
}

// A receipt's bank commission is the firm's cost: the party's bill is
// settled by the amount and the commission, as the dues reckon it.
TEST_F(Outstanding, BankCommissionOfASettlementCountsTowardsTheBill) {
  add("olgr", {{"unq", "S01000004"}, {"f_mas", kRam}, {"bndt", "20240401"}, {"bn", "        4"}, {"amt", -1000}});
  add("olgr", {{"unq", "B01000005"}, {"f_mas", kRam}, {"bndt", "20240401"}, {"bn", "        4"}, {"idxkey", "1"},
               {"amt", 985}, {"bcomm", 15}});
  // -1000 + 985 + 15 = 0; without the commission 15 would stay open.
  EXPECT_DOUBLE_EQ(openAmount(session, kRam, "20240401", "        4"), 0);
  const std::vector<BillLine> lines = billLines(session, kRam, "20240401", "        4");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].bcomm, Amount::rupees(15));
}

TEST_F(Outstanding, PartyMadeBillWiseLaterGetsBillRowsOnlyWhenDocumentsArePostedAgain) {
  saleDocument("000001", "S01", {{"netamt", 100}, {"f_mas", kShyam}}, {{"F00", 100}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  EXPECT_TRUE(rowsOf("S01000001").bills.empty());
  engine::Table& mas = table("mas");
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (mas.trimmed("code") == kShyam) mas.replace("outvw", engine::Value(true));
  // Switching the flag on writes nothing by itself; the bill row comes from the next posting.
  EXPECT_TRUE(rowsOf("S01000001").bills.empty());
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  ASSERT_EQ(rowsOf("S01000001").bills.size(), 1u);
  // Date and bill number are the defaults `saleDocument` fills in.
  EXPECT_DOUBLE_EQ(openAmount(session, kShyam, "20240610", "        12"), -100);
}

}  // namespace
}  // namespace orv::programs::posting::testing

// GST posting of purchase bills, purchase returns and notes with suppliers.
#include "posting_fixture.h"

namespace orv::programs::posting::testing {
namespace {

using GstPurchasePosting = PostingCompany;

// Bills carry this narration; their purchase rows add " 1" to it, while the tax and supplier rows
// use it as it stands.
const std::string kPur = "Inv. No.:INV55";
// Used for purchase returns and for supplier notes of kinds 2 and 3, which debit the supplier;
// kind 5 credits the supplier and takes the text below.
const std::string kDrNote = "Dr. Note: S.No7 Ref.No.:INV55";
const std::string kCrNote = "Cr. Note: S.No7 Ref.No.:INV55";

// Credits to the supplier are positive here. In the reverse-charge book the supplier is owed 1000
// without tax: -180 on the reverse tax account is met by 90 and 90 on the GST accounts, so the
// rows still come to zero.
TEST_F(GstPurchasePosting, RowsOfEachCaseBalanceAndRepostTheSame) {
  auto none = noSettings;
  // The part of a bill that goods and tax do not explain becomes add/less: 1181 - 1000 - 180 is 1,
  // posted as -1. A kind 2 note puts it on the contra row instead: 600 - 90 is 510, though the
  // category says 500. K.M. tax and entry tax are posted as pairs that cancel, such as -10 and 10,
  // so the supplier still gets the bill amount. In the cash case the ledger rows add up to -1180,
  // the figure of the cash row that stands in for the supplier.
  const std::vector<DocCase> cases = {
      {"bill of 1,180 for 1,000 and tax 180: no other add/less", none,
       {{"billamt", 1180}, {"lstamt", 180}},
       {{"T12", 1000, 180, 90, 90}},
       {{acc('P', "T12"), -1000, kPur + " 1"},
        {acc('1', "T12"), -90, kPur},
        {acc('2', "T12"), -90, kPur},
        {kSupplier, 1180, kPur}},
       {},
       1180,
       "P01",
       "PUR"},
      {"the same bill typed as 1,181: -1 to the additional charges account", none,
       {{"billamt", 1181}, {"lstamt", 180}},
       {{"T12", 1000, 180, 90, 90}},
       {{kAdditional, -1, "Add/Less:" + kPur},
        {acc('P', "T12"), -1000, kPur + " 1"},
        {acc('1', "T12"), -90, kPur},
        {acc('2', "T12"), -90, kPur},
        {kSupplier, 1181, kPur}},
       {},
       1181,
       "P01",
       "PUR"},
      {"reverse-charge book: reverse tax debited, GST accounts credited, no add/less", none,
       {{"billamt", 1000}, {"lstamt", 180}},
       {{"T12", 1000, 180, 90, 90}},
       {{acc('P', "T12"), -1000, kPur + " 1"},
        {kReverseTax, -180, kPur},
        {acc('1', "T12"), 90, kPur},
        {acc('2', "T12"), 90, kPur},
        {kSupplier, 1000, kPur}},
       {},
       1000,
       "P03",
       "PUR"},
      {"exempt category in a reverse-charge book still gets a reverse tax row of zero", none,
       {{"billamt", 500}},
       {{"F00", 500}},
       {{acc('P', "F00"), -500, kPur + " 1"}, {kReverseTax, 0, kPur}, {kSupplier, 500, kPur}},
       {},
       500,
       "P03",
       "PUR"},
      {"purchase return with cess: the cess credited, and it balances", none,
       {{"billamt", 120}, {"lstamt", 18}, {"scstamt", 2}, {"crdtype", 1}},
       {{"T12", 100, 18, 9, 9}},
       {{kCess, 2, kDrNote},
        {acc('Q', "T12"), 100, kDrNote + " 1"},
        {acc('1', "T12"), 9, kDrNote},
        {acc('2', "T12"), 9, kDrNote},
        {kSupplier, -120, kDrNote}},
       {},
       -120,
       "PCR",
       "PCR"},
      {"supplier outside the state: K.M. tax and entry tax to the out-of-state account, purchase stays", none,
       {{"billamt", 105}, {"lstamt", 5}, {"kmtamt", 10}, {"entamt", 5}, {"f_mas", kFarSupplier}},
       {{"T05", 100, 5, 0, 0, 5}},
       {{acc('P', "T05"), -100, kPur + " 1"},
        {acc('3', "T05"), -5, kPur},
        {acc('O', "T05"), -10, "KM.Tax:" + kPur},
        {kKmt, 10, "KM.Tax:" + kPur},
        {acc('O', "T05"), -5, "Ent.Tax:" + kPur},
        {kEntryTax, 5, "Ent.Tax:" + kPur},
        {kFarSupplier, 105, kPur}},
       {},
       105,
       "P01",
       "PUR"},
      {"purchase return with K.M. tax: purchase-type account debited, tax account credited", none,
       {{"billamt", 105}, {"lstamt", 5}, {"kmtamt", 10}, {"crdtype", 1}},
       {{"T05", 100, 5, 2.5, 2.5}},
       {{acc('Q', "T05"), 100, kDrNote + " 1"},
        {acc('1', "T05"), 2.5, kDrNote},
        {acc('2', "T05"), 2.5, kDrNote},
        {acc('Q', "T05"), -10, "KM.Tax:" + kDrNote},
        {kKmt, 10, "KM.Tax:" + kDrNote},
        {kSupplier, -105, kDrNote}},
       {},
       -105,
       "PCR",
       "PCR"},
      {"cash purchase: the C.M.No. payment, no party or bill row", none,
       {{"billamt", 1180}, {"lstamt", 180}, {"cscr", 2}},
       {{"T12", 1000, 180, 90, 90}},
       {{acc('P', "T12"), -1000, kPur + " 1"}, {acc('1', "T12"), -90, kPur}, {acc('2', "T12"), -90, kPur}},
       {{"C01", kCashPurchase, -1180, "VIJAY SUPPLIERS"}},
       std::nullopt,
       "P01",
       "PUR"},
      {"supplier note of kind 2: the other 10 goes to the first category's contra row", none,
       {{"billamt", 600}, {"lstamt", 90}, {"crdtype", 2}, {"drcode", kContra}},
       {{"T12", 500, 90, 45, 45}},
       {{kContra, 510, kDrNote},
        {acc('1', "T12"), 45, kDrNote},
        {acc('2', "T12"), 45, kDrNote},
        {kSupplier, -600, kDrNote}},
       {},
       -600,
       "PCR",
       "PCR"},
      {"supplier note of kind 5 does the reverse, with cess", none,
       {{"billamt", 602}, {"lstamt", 90}, {"scstamt", 2}, {"crdtype", 5}, {"drcode", kContra}},
       {{"T12", 510, 90, 45, 45}},
       {{kCess, -2, kCrNote},
        {kContra, -510, kCrNote},
        {acc('1', "T12"), -45, kCrNote},
        {acc('2', "T12"), -45, kCrNote},
        {kSupplier, 602, kCrNote}},
       {},
       602,
       "PCR",
       "PCR"},
      {"supplier note marked cash still posts the supplier, so it balances", none,
       {{"billamt", 100}, {"crdtype", 3}, {"drcode", kContra}, {"cscr", 2}},
       {{"F00", 100}},
       {{kContra, 100, kDrNote}, {kSupplier, -100, kDrNote}},
       {},
       -100,
       "PCR",
       "PCR"},
  };
  runCases(cases, true);
}

// Serves the tests that post a document, change its header and post it again under the same key.
class GstPurchases : public PostingCompany {
 protected:
  void SetUp() override {
    // The override hides the base's SetUp, so it has to be called by name; the globals are changed
    // after it and before any posting.
    PostingCompany::SetUp();
    globals().GSTAPPLY = true;
    globals().GSTDATE = "20170701";
  }
};

// A second posting has to take away what the first left, even in a table the new mode does not
// write to: with cscr 1 nothing goes to the cash book, yet the old cash row must go, or the
// purchase would be counted twice.
TEST_F(GstPurchases, CashPurchaseTurnedCreditLosesItsCashRow) {
  purchaseDocument("000001", "P01", {{"billamt", 100}, {"cscr", 2}}, {{"F00", 100}});
  ASSERT_TRUE(post("000001", "P01", "PUR").posted());
  Snapshot s = rowsOf("P01000001");
  ASSERT_EQ(s.cash.size(), 1u);
  EXPECT_EQ(s.cash[0].desb, "C.M.No. INV55");
  EXPECT_TRUE(s.bills.empty());

  changeHeader("tpurh", "000001", {{"cscr", 1}});
  ASSERT_TRUE(post("000001", "P01", "PUR").posted());
  s = rowsOf("P01000001");
  EXPECT_TRUE(s.cash.empty());
  EXPECT_EQ(s.bills.size(), 1u);
  EXPECT_EQ(balanceOf("P01000001"), 0);
}

// A bill amount of zero is not posted as rows of zero: the earlier rows are taken away and the
// outcome is Removed.
TEST_F(GstPurchases, SupplierNoteOfZeroBillAmountLosesItsRows) {
  purchaseDocument("000001", "PCR", {{"billamt", 100}, {"crdtype", 2}, {"drcode", kContra}}, {{"F00", 100}});
  ASSERT_TRUE(post("000001", "PCR", "PCR").posted());
  // Shows that the first posting did write rows, without which the empty checks at the end would
  // prove nothing.
  ASSERT_FALSE(rowsOf("PCR000001").ledger.empty());
  changeHeader("tpurh", "000001", {{"billamt", 0}});
  EXPECT_EQ(post("000001", "PCR", "PCR").outcome, PostingOutcome::Removed);
  EXPECT_TRUE(rowsOf("PCR000001").ledger.empty());
  EXPECT_TRUE(rowsOf("PCR000001").bills.empty());
}

}  // namespace
}  // namespace orv::programs::posting::testing

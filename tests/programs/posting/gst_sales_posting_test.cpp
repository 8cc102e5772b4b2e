// GST posting of sales invoices and challans.
#include <functional>
#include <optional>

#include "posting_fixture.h"

namespace orv::programs::posting::testing {
namespace {

using GstSalesPosting = PostingCompany;

// Posted rows are found by this key, the book S01 followed by the document's unq 000001.
constexpr const char* kKey = "S01000001";
// Common narration of an invoice's rows; single cases put a tax name before it or an agent's short
// name after it.
const std::string kNr = "INV. NO. A/12";

// The signs are the reverse of a purchase: sales and tax are positive and the party, who owes,
// negative. Where cash is taken the ledger rows do not come to zero by themselves; they add up to
// the cash book row, such as 1000 in the sale with insurance and registration (200 + 300 + 1000 -
// 300 - 200).
TEST_F(GstSalesPosting, RowsOfEachCaseBalanceAndRepostTheSame) {
  auto none = noSettings;
  // In the first case 200 + 1000 + 50 - 100 is 1150: the less lowers T05 to 900 while its tax
  // stays 25 and 25 and F00 keeps 200. With F00 alone, both less 20 and discount 30 come off its
  // 300. In the footer case the party's 1089.60 is goods 1000, tax 50, charges 30, 15 and 10 and
  // cess 5, less 20 and 0.40. Cash of 1050 received against 1050 leaves nothing due, hence no bill
  // row. No case names a book or kind, so DocCase's defaults apply.
  const std::vector<DocCase> cases = {
      {"less comes off the first taxable category, not the tax-free one before it", none,
       {{"netamt", 1150}, {"less", 100}},
       {{"F00", 200}, {"T05", 1000, 50, 25, 25}},
       {{acc('1', "T05"), 25, " SGST " + kNr},
        {acc('2', "T05"), 25, " CGST " + kNr},
        {acc('S', "F00"), 200, kNr},
        {acc('S', "T05"), 900, kNr},
        {kRam, -1150, kNr}},
       {},
       -1150},
      {"with only tax-free categories the less comes off the first", none,
       {{"netamt", 250}, {"less", 20}, {"discount", 30}},
       {{"F00", 300}},
       {{acc('S', "F00"), 250, kNr}, {kRam, -250, kNr}},
       {},
       -250},
      {"VATMERGE: one row per tax part for two categories of one rate, each its own sales row",
       [](data::CompanyGlobals& g) { g.VATMERGE = true; },
       {{"netamt", 1680}},
       {{"T12", 1000, 120, 60, 60}, {"T13", 500, 60, 30, 30}},
       {{acc('1', "T12"), 90, " SGST " + kNr},
        {acc('2', "T12"), 90, " CGST " + kNr},
        {acc('S', "T12"), 1000, kNr},
        {acc('S', "T13"), 500, kNr},
        {kRam, -1680, kNr}},
       {},
       -1680},
      {"ROFFSEPPST without a Round off account: rounding to the discount account",
       [](data::CompanyGlobals& g) {
         // With separate rounding on but no account to take it, the 0.40 falls back to the
         // discount account under "DISC & R/O" instead of getting a "ROUND OFF" row.
         g.ROFFSEPPST = true;
         g.cdroff = "";
       },
       {{"netamt", 1050.40}, {"roamt", 0.40}},
       {{"T05", 1000, 50, 25, 25}},
       {{kDiscount, 0.40, "DISC & R/O " + kNr},
        {acc('1', "T05"), 25, " SGST " + kNr},
        {acc('2', "T05"), 25, " CGST " + kNr},
        {acc('S', "T05"), 1000, kNr},
        {kRam, -1050.40, kNr}},
       {},
       -1050.40},
      {"ROFFSEPPST with a Round off account; IGST; footer amounts", [](data::CompanyGlobals& g) { g.ROFFSEPPST = true; },
       {{"netamt", 1089.60}, {"roamt", -0.40}, {"dramt1", 20}, {"addamt", 30}, {"labour", 15}, {"cramt1", 10},
        {"scstamt", 5}},
       {{"T05", 1000, 50, 0, 0, 50}},
       {{kRoundOff, -0.40, "ROUND OFF " + kNr},
        {kDiscount, -20, cut("DISCOUNT AFTER VAT " + kNr)},
        {kAdditional, 30, "LABOUR/COURER " + kNr},
        {kLabour, 15, "FREIGHT " + kNr},
        {kLabour, 10, cut("ADDITION AFTER VAT " + kNr)},
        {kCess, 5, kNr},
        {acc('3', "T05"), 50, " IGST " + kNr},
        {acc('S', "T05"), 1000, kNr},
        {kRam, -1089.60, kNr}},
       {},
       -1089.60},
      {"cash sale: the cash book's row instead of a party row, no bill row", none,
       {{"netamt", 1120}, {"cscr", 2}},
       {{"T12", 1000, 120, 60, 60}},
       {{acc('1', "T12"), 60, " SGST " + kNr}, {acc('2', "T12"), 60, " CGST " + kNr}, {acc('S', "T12"), 1000, kNr}},
       {{"C01", kCashSales, 1120, "CASH SALE " + kNr}},
       std::nullopt},
      {"cash sale with insurance and registration: the party owes them, so the sale balances", none,
       {{"netamt", 1000}, {"cscr", 2}, {"insuramt", 300}, {"rtoamt", 200}},
       {{"F00", 1000}},
       {{kRto, 200, "12 RAM TRADERS"},
        {kInsurance, 300, "12 RAM TRADERS"},
        {acc('S', "F00"), 1000, kNr},
        {kRam, -300, "VEHICLE INSURANCE"},
        {kRam, -200, "R.T.O."}},
       {{"C01", kCashSales, 1000, "CASH SALE " + kNr}},
       std::nullopt},
      {"credit vehicle sale: exchange and finance on both sides, insurance and registration billed", none,
       {{"netamt", 60000}, {"insuramt", 1500}, {"rtoamt", 800}, {"exchange", 2000}, {"f_masexc", kExchange},
        {"hypamt", 40000}, {"f_mhyp", "000001"}, {"psno", "7"}},
       {{"F00", 60000}},
       {{kRto, 800, "12- Ch:7 RAM TRADERS"},
        {kInsurance, 1500, "12- Ch:7 RAM TRADERS"},
        {kExchange, -2000, "12- Ch:7 RAM TRADERS"},
        {kRam, 2000, "Exchange:OLD VEHICLES"},
        {kFinancierAc, -40000, "12- Ch:7 RAM TRADERS"},
        {kRam, 40000, "Hyp. :CITY FINANCE LTD"},
        {acc('S', "F00"), 60000, kNr},
        {kRam, -60000, kNr},
        {kRam, -1500, "VEHICLE INSURANCE"},
        {kRam, -800, "R.T.O."}},
       {},
       -60000},
      {"cash received equal to the net amount: party rows, receipt and its twin, no bill row", none,
       {{"netamt", 1050}, {"cashrec", 1050}, {"recno", 5}},
       {{"T05", 1000, 50, 25, 25}},
       {{kRam, 1050, "REC CASH VIDE " + kNr},
        {acc('1', "T05"), 25, " SGST " + kNr},
        {acc('2', "T05"), 25, " CGST " + kNr},
        {acc('S', "T05"), 1000, kNr},
        {kRam, -1050, kNr}},
       {{"C01", kRam, 1050, "REC CASH VIDE " + kNr}},
       std::nullopt},
      {"NAMEPSTLGR: the party row and the bill row carry the typed name",
       [](data::CompanyGlobals& g) { g.NAMEPSTLGR = true; },
       {{"netamt", 100}, {"name", "GOPAL"}},
       {{"F00", 100}},
       {{acc('S', "F00"), 100, kNr}, {kRam, -100, "(12) GOPAL"}},
       {},
       -100},
      {"a party followed first in, first out gets no bill row", none,
       {{"netamt", 100}, {"f_mas", kShyam}},
       {{"F00", 100}},
       {{acc('S', "F00"), 100, kNr}, {kShyam, -100, kNr}},
       {},
       std::nullopt},
      {"KQ1110: the agent's short name joins the narration", [](data::CompanyGlobals& g) { g.instsrno1 = "KQ1110"; },
       {{"netamt", 100}, {"f_magt", "000001"}},
       {{"F00", 100}},
       {{acc('S', "F00"), 100, kNr + " - MHN"}, {kRam, -100, kNr + " - MHN"}},
       {},
       -100},
      {"KQ1110: an agent without a short name adds nothing", [](data::CompanyGlobals& g) { g.instsrno1 = "KQ1110"; },
       {{"netamt", 100}, {"f_magt", "000002"}},
       {{"F00", 100}},
       {{acc('S', "F00"), 100, kNr}, {kRam, -100, kNr}},
       {},
       -100},
  };

  runCases(cases, true);
}

class GstSales : public PostingCompany {
 protected:
  void SetUp() override {
    PostingCompany::SetUp();
    globals().GSTAPPLY = true;
    globals().GSTDATE = "20170701";
  }
};

// A receipt of 100 on an invoice of 500 leaves two traces, a cash book row and its twin in the
// ledger, and the bill stands at -400. Once cashrec is 0 both must vanish and the bill return to
// the full -500, or the party would keep a credit for cash the invoice no longer shows.
TEST_F(GstSales, CashReceivedClearedOnALaterSaveLosesItsCashRowAndTwin) {
  saleDocument("000001", "S01", {{"netamt", 500}, {"cashrec", 100}, {"recno", 9}}, {{"F00", 500}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  Snapshot s = rowsOf(kKey);
  ASSERT_EQ(s.cash.size(), 1u);
  EXPECT_DOUBLE_EQ(s.cash[0].amt, 100);
  EXPECT_EQ(s.cash[0].desb, "REC.NO.9");
  // The twin is known by its filled pstunq. Its own unq is "C01 00001", not the invoice's key, so
  // a removal that looked for the invoice's key in unq alone would leave it behind.
  const auto twin = std::find_if(s.ledger.begin(), s.ledger.end(), [](const Row& r) { return !r.pstunq.empty(); });
  ASSERT_NE(twin, s.ledger.end());
  EXPECT_EQ(twin->unq, "C01 00001");
  EXPECT_EQ(twin->pstunq, kKey);
  EXPECT_EQ(twin->book, "SLI");
  EXPECT_DOUBLE_EQ(twin->amt, 100);
  ASSERT_EQ(s.bills.size(), 1u);
  EXPECT_DOUBLE_EQ(s.bills[0].amt, -400);

  changeHeader("twslh", "000001", {{"cashrec", 0}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  s = rowsOf(kKey);
  EXPECT_TRUE(s.cash.empty());
  EXPECT_TRUE(std::none_of(s.ledger.begin(), s.ledger.end(), [](const Row& r) { return !r.pstunq.empty(); }));
  ASSERT_EQ(s.bills.size(), 1u);
  EXPECT_DOUBLE_EQ(s.bills[0].amt, -500);
  EXPECT_EQ(balanceOf(kKey), 0);
}

// cscr 2 is cash and 1 is credit; each switch has to clear the table the other mode wrote. The
// invoice gives no cscr at first and is posted as credit, with a bill row.
TEST_F(GstSales, PaymentModeChangesMoveTheRowsBetweenPartyAndCashBook) {
  saleDocument("000001", "S01", {{"netamt", 100}}, {{"F00", 100}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  ASSERT_EQ(rowsOf(kKey).bills.size(), 1u);

  changeHeader("twslh", "000001", {{"cscr", 2}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  Snapshot s = rowsOf(kKey);
  EXPECT_EQ(ledgerOf(s), (std::vector<Expected>{{acc('S', "F00"), 100, kNr}}));
  EXPECT_TRUE(s.bills.empty());
  ASSERT_EQ(s.cash.size(), 1u);
  EXPECT_EQ(s.cash[0].account, kCashSales);

  changeHeader("twslh", "000001", {{"cscr", 1}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  s = rowsOf(kKey);
  EXPECT_TRUE(s.cash.empty());
  EXPECT_EQ(s.bills.size(), 1u);
  EXPECT_EQ(ledgerOf(s).back(), (Expected{kRam, -100, kNr}));
}

// With a net amount of 0 and no categories no row is written, but the document still counts as
// posted and the posting clears what hangs on its key: the schedules in twslhi and twshil and the
// old bill row in olgr.
TEST_F(GstSales, CashSaleOfZeroStillLosesItsInstalmentsAndDues) {
  saleDocument("000001", "S01", {{"netamt", 0}, {"cscr", 2}}, {});
  add("twslhi", {{"unq", kKey}, {"eunq", "000000001"}});
  add("twshil", {{"unq", kKey}, {"eunq", "000000001"}});
  // Another invoice's schedule, there to show that the clearing goes by key and does not empty the
  // table.
  add("twslhi", {{"unq", "S01000002"}, {"eunq", "000000002"}});
  add("olgr", {{"unq", kKey}, {"f_mas", kRam}, {"amt", -100}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  const Snapshot s = rowsOf(kKey);
  EXPECT_TRUE(s.cash.empty());
  EXPECT_TRUE(s.ledger.empty());
  EXPECT_TRUE(s.bills.empty());
  EXPECT_EQ(table("twslhi").count(), 1u) << "only the other invoice's schedule is left";
  EXPECT_EQ(table("twshil").count(), 0u);
}

// The document goes to C02 at first; under KQ1110 it is posted again to C01, and the single row
// found then shows that the one in C02 was taken away.
TEST_F(GstSales, CashRowsGoToTheCashBookOfTheBranchUnlessKQ1110) {
  saleDocument("000001", "S01", {{"netamt", 100}, {"cscr", 2}, {"f_mbrnch", "000001"}}, {{"F00", 100}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  ASSERT_EQ(rowsOf(kKey).cash.size(), 1u);
  EXPECT_EQ(rowsOf(kKey).cash[0].book, "C02");

  globals().instsrno1 = "KQ1110";
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  ASSERT_EQ(rowsOf(kKey).cash.size(), 1u);
  EXPECT_EQ(rowsOf(kKey).cash[0].book, "C01");

  // Cleared again, since under KQ1110 the row would be in C01 anyway and the fallback for branch
  // 000009 would not be tested.
  globals().instsrno1 = "";
  changeHeader("twslh", "000001", {{"f_mbrnch", "000009"}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  EXPECT_EQ(rowsOf(kKey).cash[0].book, "C01") << "a branch without its own cash book uses the first";
}

// Both documents have unq 000001, so the key prefix is what keeps them apart: S01 for the invoice,
// SCH for the challan. If they shared a key, posting one would replace the rows of the other.
TEST_F(GstSales, ChallanIsPostedUnderItsOwnKeyBesideTheInvoiceWithTheSameUnq) {
  saleDocument("000001", "S01", {{"netamt", 100}}, {{"F00", 100}});
  // This challan has no bn; its number is psno, padded with blanks on the left. The narration
  // drops the blanks and reads A/5, while the bill row keeps them.
  saleDocument("000001", "S01", {{"netamt", 70}, {"bn", ""}, {"psno", "         5"}}, {{"F00", 70}}, true);
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  ASSERT_TRUE(post("000001", "S01", "SLI", true).posted());

  const Snapshot invoice = rowsOf(kKey);
  const Snapshot challan = rowsOf(challanKey("000001"));
  EXPECT_EQ(challanKey("000001"), "SCH000001");
  EXPECT_EQ(ledgerOf(invoice), (std::vector<Expected>{{acc('S', "F00"), 100, kNr}, {kRam, -100, kNr}}));
  EXPECT_EQ(ledgerOf(challan),
            (std::vector<Expected>{{acc('S', "F00"), 70, "CHALLAN. NO. A/5"}, {kRam, -70, "CHALLAN. NO. A/5"}}));
  ASSERT_EQ(challan.bills.size(), 1u);
  EXPECT_EQ(challan.bills[0].bn, "         5") << "a challan's bill carries its challan number, as stored";
  ASSERT_EQ(invoice.bills.size(), 1u);

  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  EXPECT_TRUE(rowsOf(challanKey("000001")) == challan) << "reposting the invoice leaves the challan's rows";
}

// The kind decides whether a document posts at all: under SDR the existing invoice gives
// NothingToPost, the same outcome as a unq with no document. The ledger stays empty after both.
TEST_F(GstSales, KindThatPostsNothingWritesNothing) {
  saleDocument("000001", "S01", {{"netamt", 100}}, {{"F00", 100}});
  EXPECT_EQ(post("000001", "S01", "SDR").outcome, PostingOutcome::NothingToPost);
  EXPECT_EQ(post("000099", "S01", "SLI").outcome, PostingOutcome::NothingToPost) << "no such document";
  EXPECT_TRUE(rowsOf(kKey).ledger.empty());
}

}  // namespace
}  // namespace orv::programs::posting::testing

// Posting before GST: sales invoices, notes to parties, purchase bills,
// returns and notes with suppliers.
#include "posting_fixture.h"

namespace orv::programs::posting::testing {
namespace {

using VatPosting = PostingCompany;

// None of the cases sets these document numbers, so they come from the fixture's own headers; a
// change there must be followed in these three texts.
const std::string kNr = "INV. NO. A/12";
const std::string kPur = "Inv. No.:INV55";
const std::string kDrNote = "Dr. Note: S.No7 Ref.No.:INV55";

// Amounts are signed: a debit is negative, a credit positive. When no cash is involved the
// expected ledger rows add up to 0; otherwise they add up to the cash row, as in the cash sale:
// 120 + 60 + 1000 = 1180.
TEST_F(VatPosting, SalesInvoicesAndNotesToParties) {
  // Stands for the cases that leave the company's settings as they are.
  auto none = noSettings;
  // Each case gives its settings, header fields, lines, expected ledger rows, cash rows and the
  // bill amount, with nullopt for no bill row. The 100.00 received on the invoice of 500.00 leaves
  // a bill of -400. From 01/04/2012 the less of 30 and discount of 20 lower the T05 sales from 800
  // to 750, while the tax stays 40 and the F00 row, though first, stays 200. VATMERGE joins 120
  // and 60 into one tax row of 180 but keeps the two sales rows apart.
  const std::vector<DocCase> cases = {
      {"cash sale of 1180.00: tax, sales and the cash book's receipt; no party or bill row", none,
       {{"netamt", 1180}, {"cscr", 2}},
       {{"F00", 60}, {"T12", 1000, 120}},
       {{acc('T', "T12"), 120, " TAX " + kNr}, {acc('S', "F00"), 60, kNr}, {acc('S', "T12"), 1000, kNr}},
       {{"C01", kCashSales, 1180, "CASH SALE " + kNr}},
       std::nullopt},
      {"credit invoice of 500.00 with 100.00 received: receipt, its mirror, party and a bill of 400.00", none,
       {{"netamt", 500}, {"cashrec", 100}, {"recno", 4}},
       {{"F00", 500}},
       {{kRam, 100, "REC CASH VIDE " + kNr}, {acc('S', "F00"), 500, kNr}, {kRam, -500, kNr}},
       {{"C01", kRam, 100, "REC CASH VIDE " + kNr}},
       -400},
      {"ROFFSEPPST without a Round off account: rounding inside the discount row",
       [](data::CompanyGlobals& g) {
         // The setting asks for a separate rounding row, but with no account for it the 0.40 lands
         // on the discount account: 100 + 0.40 against the party's 100.40.
         g.ROFFSEPPST = true;
         g.cdroff = "";
       },
       {{"netamt", 100.40}, {"roamt", 0.40}, {"date", "20110505"}},
       {{"F00", 100}},
       {{kDiscount, 0.40, "DISC. & R/OFF " + kNr}, {acc('S', "F00"), 100, kNr}, {kRam, -100.40, kNr}},
       {},
       -100.40},
      {"less and discount before 01/04/2012 go to the discount account", none,
       {{"netamt", 920}, {"less", 50}, {"discount", 30}, {"date", "20120331"}},
       {{"F00", 1000}},
       {{kDiscount, -50, "LESS IN " + kNr},
        {kDiscount, -30, "DISC. & R/OFF " + kNr},
        {acc('S', "F00"), 1000, kNr},
        {kRam, -920, kNr}},
       {},
       -920},
      {"from 01/04/2012 they come off the first taxable category", none,
       {{"netamt", 990}, {"less", 30}, {"discp", 20}, {"date", "20120401"}},
       {{"F00", 200}, {"T05", 800, 40}},
       {{acc('T', "T05"), 40, " TAX " + kNr}, {acc('S', "F00"), 200, kNr}, {acc('S', "T05"), 750, kNr},
        {kRam, -990, kNr}},
       {},
       -990},
      {"KQ1110 takes them off the sales before 2012 too", [](data::CompanyGlobals& g) { g.instsrno1 = "KQ1110"; },
       {{"netamt", 950}, {"less", 50}, {"date", "20110331"}},
       {{"F00", 1000}},
       {{acc('S', "F00"), 950, kNr}, {kRam, -950, kNr}},
       {},
       -950},
      {"VATMERGE: one tax row for two categories of one rate, on the first one's account",
       [](data::CompanyGlobals& g) { g.VATMERGE = true; },
       {{"netamt", 1685}},
       {{"T12", 1000, 120, 0, 0, 0, 5}, {"T13", 500, 60}},
       {{acc('T', "T12"), 180, " TAX " + kNr},
        {acc('Z', "T12"), 5, " CESS " + kNr},
        {acc('S', "T12"), 1000, kNr},
        {acc('S', "T13"), 500, kNr},
        {kRam, -1685, kNr}},
       {},
       -1685},
      {"credit note of kind 2 with TDS: TDS pair, contra debited, party credited", none,
       {{"netamt", 100}, {"crdtype", 2}, {"acpost", true}, {"drcode", kContra}, {"cramt2", -20}, {"crcode", kTds}},
       {},
       {{kTds, 20, "RAM TRADERS"},
        {kRam, -20, "TDS RECEIVABLE"},
        {kContra, -100, "CR.NOTE 12 Discount"},
        {kRam, 100, "CR.NOTE 12 Discount"}},
       {},
       100,
       "SCR",
       "SCR"},
      {"debit note of 500.00 debits the party and credits the contra account", none,
       {{"netamt", 500}, {"crdtype", 5}, {"acpost", true}, {"drcode", kContra}, {"crno1", "REF9"}},
       {},
       {{kContra, 500, "DR.NOTE 12 REF9"}, {kRam, -500, "DR.NOTE 12 REF9"}},
       {},
       -500,
       "SCR",
       "SCR"},
      {"sales return: return accounts and tax debited, less credited, party credited", none,
       {{"netamt", 1515}, {"crdtype", 1}, {"acpost", true}, {"less", 10}},
       {{"F00", 1000}, {"T05", 500, 25}},
       {{kDiscount, 10, "LESS IN CR.NOTE 12 Sales Return"},
        {acc('R', "F00"), -1000, "CR.NOTE 12 Sales Return"},
        {acc('R', "T05"), -500, "CR.NOTE 12 Sales Return"},
        {acc('T', "T05"), -25, " TAX CR.NOTE 12 Sales Return"},
        {kRam, 1515, "CR.NOTE 12 Sales Return"}},
       {},
       1515,
       "SCR",
       "SCR"},
  };
  runCases(cases, false);
}

// One document is posted twice with only GSTAPPLY changed in between. Its date equals GSTDATE, so
// the first posting shows that the start date itself already counts as GST.
TEST_F(VatPosting, DocumentOnTheGstStartDateIsPostedWithGstRowsOnlyWhenGstApplies) {
  // The line carries both forms of the tax, 50 as one figure and 25 + 25 as two halves, so either
  // way of posting reaches the net amount of 1050.
  saleDocument("000001", "S01", {{"netamt", 1050}, {"date", "20170701"}}, {{"T05", 1000, 50, 25, 25}});
  // Picks the tax rows by their text; "GST" also matches the SGST and CGST rows.
  auto taxRows = [&] {
    std::vector<std::string> out;
    for (const Row& r : rowsOf("S01000001").ledger)
      if (r.desa.find("GST") != std::string::npos || r.desa.find("TAX") != std::string::npos) out.push_back(r.desa);
    return out;
  };
  globals().GSTDATE = "20170701";
  globals().GSTAPPLY = true;
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  EXPECT_EQ(taxRows(), (std::vector<std::string>{" SGST " + kNr, " CGST " + kNr}));
  globals().GSTAPPLY = false;
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  // Only the one TAX row may be left: the second posting has to replace the GST rows of the first
  // and not add to them.
  EXPECT_EQ(taxRows(), (std::vector<std::string>{" TAX " + kNr}));
}

// The signs are those of a purchase: the goods and the tax are debited as negative amounts and the
// supplier is credited with a positive one. Returns turn this round.
TEST_F(VatPosting, PurchaseBillsReturnsAndSupplierNotes) {
  auto none = noSettings;
  // The first two cases split one bill in two ways: 118 - 100 - 10 leaves 8, which either raises
  // the purchase row to 108 or stands on a row of its own. For the supplier outside the state the
  // whole 118 is one row, tax included. Freight of 250 is posted beside the bill, so the supplier
  // is still owed 100. The K.M. and entry tax pairs, 4 and 6, cancel themselves and leave the
  // supplier's 105 as it was.
  const std::vector<DocCase> cases = {
      {"bill of 118.00 for 100.00 and tax 10.00: the other 8.00 goes into the purchase row", none,
       {{"billamt", 118}, {"lstamt", 10}},
       {{"T05", 100, 10}},
       {{acc('P', "T05"), -108, kPur + " 1"}, {acc('T', "T05"), -10, kPur}, {kSupplier, 118, kPur}},
       {},
       118,
       "P01",
       "PUR"},
      {"OPURSEPPST puts the other 8.00 on an add/less row", [](data::CompanyGlobals& g) { g.OPURSEPPST = true; },
       {{"billamt", 118}, {"lstamt", 10}},
       {{"T05", 100, 10}},
       {{kAdditional, -8, "Add/Less:" + kPur},
        {acc('P', "T05"), -100, kPur + " 1"},
        {acc('T', "T05"), -10, kPur},
        {kSupplier, 118, kPur}},
       {},
       118,
       "P01",
       "PUR"},
      {"supplier outside the state: one purchase row with the tax, to the out-of-state account", none,
       {{"billamt", 118}, {"lstamt", 10}, {"f_mas", kFarSupplier}},
       {{"T05", 100, 10}},
       {{acc('O', "T05"), -118, kPur + " 1"}, {kFarSupplier, 118, kPur}},
       {},
       118,
       "P01",
       "PUR"},
      {"cash purchase: the C.M.No. payment, no party or bill row", none,
       {{"billamt", 118}, {"lstamt", 10}, {"cscr", 2}},
       {{"T05", 100, 10}},
       {{acc('P', "T05"), -108, kPur + " 1"}, {acc('T', "T05"), -10, kPur}},
       {{"C01", kCashPurchase, -118, "VIJAY SUPPLIERS"}},
       std::nullopt,
       "P01",
       "PUR"},
      {"freight paid of 250.00: cash payment and its mirror keyed by the cash book", none,
       {{"billamt", 100}, {"frtpaid", 250}, {"recno", 3}},
       {{"F00", 100}},
       {{kFreight, -250, "FREIGHT PAID VIDE INV55"}, {acc('P', "F00"), -100, kPur + " 1"}, {kSupplier, 100, kPur}},
       {{"C01", kFreight, -250, "FREIGHT PAID VIDE INV55"}},
       100,
       "P01",
       "PUR"},
      {"K.M. tax and entry tax pairs on the first category", none,
       {{"billamt", 105}, {"lstamt", 5}, {"kmtamt", 4}, {"entamt", 6}},
       {{"T05", 100, 5}},
       {{acc('P', "T05"), -100, kPur + " 1"},
        {acc('T', "T05"), -5, kPur},
        {acc('P', "T05"), -4, "KM.Tax:" + kPur},
        {kKmt, 4, "KM.Tax:" + kPur},
        {acc('P', "T05"), -6, "Ent.Tax:" + kPur},
        {kEntryTax, 6, "Ent.Tax:" + kPur},
        {kSupplier, 105, kPur}},
       {},
       105,
       "P01",
       "PUR"},
      {"retail-business book: the header's debit account instead of the purchase account", none,
       {{"billamt", 100}, {"drcode", kRetailDebit}},
       {{"F00", 100}},
       {{kRetailDebit, -100, kPur + " 1"}, {kSupplier, 100, kPur}},
       {},
       100,
       "P02",
       "PUR"},
      {"purchase return: return account and tax credited, supplier debited", none,
       {{"billamt", 105}, {"lstamt", 5}, {"crdtype", 1}},
       {{"T05", 100, 5}},
       {{acc('Q', "T05"), 100, kDrNote + " 1"}, {acc('T', "T05"), 5, kDrNote}, {kSupplier, -105, kDrNote}},
       {},
       -105,
       "PCR",
       "PCR"},
      {"supplier debit note of 300.00 credits the supplier and debits the header's account", none,
       {{"billamt", 300}, {"crdtype", 5}, {"drcode", kContra}},
       {},
       {{kSupplier, 300, kDrNote}, {kContra, -300, kDrNote}},
       {},
       300,
       "PCR",
       "PCR"},
      {"supplier discount note marked cash still posts the supplier", none,
       {{"billamt", 40}, {"crdtype", 2}, {"drcode", kContra}, {"cscr", 2}},
       {},
       {{kSupplier, -40, kDrNote}, {kContra, 40, kDrNote}},
       {},
       -40,
       "PCR",
       "PCR"},
  };
  runCases(cases, false);
}

// Turns a posted cash sale into a credit sale while PSTCHALLAN is on. The old receipt must go, and
// the 100 received must not put another in its place.
TEST_F(VatPosting, WithPstchallanACreditSalePostsNoCashButKeepsNoCashSaleRow) {
  globals().PSTCHALLAN = true;
  saleDocument("000001", "S01", {{"netamt", 500}, {"cscr", 2}}, {{"F00", 500}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  // Makes sure there is a cash row to lose; without it the empty cash list below would prove
  // nothing.
  ASSERT_EQ(rowsOf("S01000001").cash.size(), 1u);

  changeHeader("twslh", "000001", {{"cscr", 1}, {"cashrec", 100}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  const Snapshot s = rowsOf("S01000001");
  EXPECT_TRUE(s.cash.empty()) << "the cash sale's receipt is gone and the cash received is not posted";
  ASSERT_EQ(s.bills.size(), 1u);
  // The bill stays at the full 500 and not 400: since the cash received is not posted, the ledger
  // shows no payment to take off it.
  EXPECT_DOUBLE_EQ(s.bills[0].amt, -500) << "the bill is what the ledger leaves owing";
  EXPECT_EQ(balanceOf("S01000001"), 0);
}

// The freight makes two rows outside the bill proper, the cash payment and its mirror in the
// ledger, and both must disappear when the amount becomes 0.
TEST_F(VatPosting, FreightEditedToZeroLosesItsCashRowAndMirror) {
  purchaseDocument("000001", "P01", {{"billamt", 100}, {"frtpaid", 250}, {"recno", 3}}, {{"F00", 100}});
  ASSERT_TRUE(post("000001", "P01", "PUR").posted());
  Snapshot s = rowsOf("P01000001");
  ASSERT_EQ(s.cash.size(), 1u);
  EXPECT_EQ(s.cash[0].desb, "REC.NO. 3");
  ASSERT_EQ(s.ledger.size(), 3u);
  // The mirror carries the cash book's key and not P01000001, although its book is still PUR. A
  // removal that went by the document's key in unq alone would leave it behind.
  EXPECT_EQ(s.ledger[0].unq, "C01 00001");
  EXPECT_EQ(s.ledger[0].book, "PUR");

  changeHeader("tpurh", "000001", {{"frtpaid", 0}});
  ASSERT_TRUE(post("000001", "P01", "PUR").posted());
  s = rowsOf("P01000001");
  EXPECT_TRUE(s.cash.empty());
  // Comparing the whole list shows that the mirror is gone and that the purchase and supplier rows
  // were posted again unchanged.
  EXPECT_EQ(ledgerOf(s), (std::vector<Expected>{{acc('P', "F00"), -100, kPur + " 1"}, {kSupplier, 100, kPur}}));
}

// Only the header's bill amount is set to 0; the line of 100 stays. The posting must then remove
// the earlier rows and not write new ones from the line.
TEST_F(VatPosting, BillEditedToZeroLosesItsRowsAndWritesNothing) {
  struct Case {
    const char* what;
    bool gst;
    int cscr;
  };
  // Credit and cash bills leave different rows, a bill row for the one and a cash row for the
  // other, and the cash bill is tried with GST as well, so each kind of row has to be removed.
  const Case cases[] = {{"credit bill", false, 1}, {"cash bill", false, 2}, {"GST cash bill", true, 2}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    globals().GSTAPPLY = c.gst;
    globals().GSTDATE = "20170701";
    const std::string unq = "00000" + std::to_string(++n);
    const std::string key = documentKey("P01", unq);
    purchaseDocument(unq, "P01", {{"billamt", 100}, {"cscr", c.cscr}}, {{"F00", 100}});
    ASSERT_TRUE(post(unq, "P01", "PUR").posted());
    // Shows that the first posting wrote rows, so that their absence below is the work of the
    // second.
    ASSERT_FALSE(rowsOf(key).ledger.empty());
    changeHeader("tpurh", unq, {{"billamt", 0}});
    // The outcome is Removed and not a refusal: a zero bill is a normal edit that ends without
    // rows.
    EXPECT_EQ(post(unq, "P01", "PUR").outcome, PostingOutcome::Removed);
    // All three tables are read again, since a row left in the bills or the cash would not show in
    // the ledger.
    const Snapshot s = rowsOf(key);
    EXPECT_TRUE(s.ledger.empty());
    EXPECT_TRUE(s.bills.empty());
    EXPECT_TRUE(s.cash.empty());
  }
}

}  // namespace
}  // namespace orv::programs::posting::testing

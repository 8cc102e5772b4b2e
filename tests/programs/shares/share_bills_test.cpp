// Broker bills and transfers line by line: the totals step and its
// round-off, the line save with its holding and spread rows in one unit,
// the guards of purchase lines that sales were spread over, leaving a
// bill, the browser's reads and delete, and the broker-rate differences.
#include "programs/shares/share_bills.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/table.h"
#include "engine/test_hooks.h"
#include "lib/date.h"
#include "programs/shares/share_holdings.h"
#include "share_fixture.h"
#include "support/processes.h"

namespace orv::programs::shares::testing {
namespace {

using engine::Value;

// The parse result is dereferenced unchecked, so D and A are meant for well-formed literals
// written in the tests, not for text that may fail to parse.
Decimal D(const char* text) { return *Decimal::parse(text); }
Amount A(const char* text) { return *Amount::parse(text); }

// ---- the totals step's arithmetic

struct ShareRoundCase {
  const char* name;
  const char* lineAmount;
  const char* stt;
  // The expected figures are compared with text(), so the decimals count: no round-off is "0.00",
  // not "0".
  const char* roundOff;
  const char* net;
};
// GoogleTest finds this overload through the type's namespace and prints the case name in failures
// instead of the struct's raw bytes.
void PrintTo(const ShareRoundCase& c, std::ostream* os) { *os << c.name; }

class ShareBillRoundOff : public ::testing::TestWithParam<ShareRoundCase> {};

TEST_P(ShareBillRoundOff, NetAmountGoesToTheRupeeHalvesAwayFromZero) {
  const ShareRoundCase& c = GetParam();
  // One line with zero brokerage isolates the rounding: only the line amount and the first footer
  // figure reach the net. 1234.00 + 0.49 gives 1234.49, so the round-off is -0.49 and the net
  // 1234.00. For -10.00 - 0.50 the tie moves away from zero to -11.00.
  const ShareTotals t = shareTotals({{1, A(c.lineAmount), Decimal()}}, {A(c.stt), Amount(), Amount(), Amount()});
  EXPECT_EQ(t.roundOff.text(), c.roundOff);
  EXPECT_EQ(t.net.text(), c.net);
}

INSTANTIATE_TEST_SUITE_P(Nets, ShareBillRoundOff,
                         ::testing::Values(ShareRoundCase{"BelowHalfGoesDown", "1234.00", "0.49", "-0.49", "1234.00"},
                                           ShareRoundCase{"HalfGoesUp", "1234.00", "0.50", "0.50", "1235.00"},
                                           ShareRoundCase{"NegativeHalfGoesFurtherDown", "-10.00", "-0.50", "-0.50",
                                                          "-11.00"},
                                           ShareRoundCase{"WholeRupeesNeedNone", "100.00", "0", "0.00", "100.00"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShareBillRoundOff, FooterFiguresJoinTheNetAndLessTakesAway) {
  // Each line holds signed shares, the signed amount and the signed brokerage per share. The third
  // footer figure is the one subtracted, so the order inside the braces matters. Brokerage is
  // shares times brokerage per share: 100 x 0.05 = 5.00, and -40 x -0.06 = 2.40 because the two
  // minus signs cancel.
  const ShareTotals t = shareTotals({{100, A("1005.00"), D("0.05")}, {-40, A("-477.60"), D("-0.06")}},
                                    {A("10.00"), A("2.00"), A("5.00"), A("1.25")});
  EXPECT_EQ(t.shares, 60);
  EXPECT_EQ(t.amount.text(), "527.40");
  EXPECT_EQ(t.brokerage, D("7.40")) << "5.00 + 2.40: a sale's brokerage counts too";
  // 527.40 + 10 + 2 - 5 + 1.25 = 535.65
  EXPECT_EQ(t.roundOff.text(), "0.35");
  EXPECT_EQ(t.net.text(), "536.00");
}

// ---- the broker-rate difference check

TEST(ShareBillRates, OnlyDifferingRatesAreListedInOrderAndOnlyTickedOnesTaken) {
  // The position in the array identifies the rate and also indexes kRateNames. Reordering one
  // without the other would show a rate under the wrong name.
  const ShareRates stored = {D("0.50"), D("0.05"), D("25"), D("12.36"), D("2"), D("1")};
  EXPECT_TRUE(rateDifferences(stored, stored).empty()) << "no dialog when nothing changed";
  ShareRates broker = stored;
  broker[3] = D("18.00");  // service tax
  // The broker's copy is changed at index 3 first and index 0 second, so the expected order of
  // rows below proves that differences follow the rate index and not the order in which they were
  // made.
  broker[0] = D("0.40");   // delivery rate
  const std::vector<RateDifference> rows = rateDifferences(stored, broker);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_STREQ(kRateNames[static_cast<std::size_t>(rows[0].rate)], "Delivery Rate");
  EXPECT_STREQ(kRateNames[static_cast<std::size_t>(rows[1].rate)], "Service Tax");
  EXPECT_EQ(rows[1].stored, D("12.36"));
  EXPECT_EQ(rows[1].broker, D("18"));
  // The ticks go by position in rows, not by rate index: the second flag belongs to rows[1], which
  // carries the service tax. That is why two flags are enough for six rates.
  EXPECT_EQ(ratesChosen(stored, rows, {false, false}), stored) << "Exit, or nothing ticked, keeps the stored rates";
  ShareRates onlyTax = stored;
  onlyTax[3] = D("18");
  EXPECT_EQ(ratesChosen(stored, rows, {false, true}), onlyTax) << "only the service tax rate is taken";
}

// ---- the company: a broker, two demat accounts, two shares

class ShareBillCompany : public ShareCompany {
 public:
  // The smtax row 000001 ties the broker K00001 to the second account I00001, and both turn up in
  // the ledger rows of a broker bill. Share 000002 is the only one with adjsales set, so only its
  // sales need a spread. Holdings start at 0, and the recorded UI calls are cleared so that a test
  // sees just its own messages.
  void SetUp() override {
    ShareCompany::SetUp();
    add("mas", {{"code", Value("K00001")}, {"name", Value("KOTAK BROKING")}, {"add1", Value("MG ROAD")},
                {"city", Value("PUNE")}});
    add("mas", {{"code", Value("I00001")}, {"name", Value("SHARE INVESTMENT")}});
    add("smbook", {{"code", Value("X01")}, {"name", Value("KOTAK DEMAT")}});
    add("smbook", {{"code", Value("X02")}, {"name", Value("HDFC DEMAT")}});
    add("smtax", {{"code", Value("000001")}, {"f_mas", Value("K00001")}, {"f_masp", Value("I00001")},
                  {"dlvrate", Value(0.5)}, {"srvtax", Value(12.36)}});
    add("shrmas", {{"code", Value("000001")}, {"name", Value("TATA STEEL")}, {"qty", Value(0)}});
    add("shrmas", {{"code", Value("000002")}, {"name", Value("INFOSYS")}, {"qty", Value(0)}, {"adjsales", Value(true)}});
    add("shrmas", {{"code", Value("000003")}, {"name", Value("HDFC BANK")}, {"qty", Value(0)}});
    ui.calls.clear();
  }
  std::string day() { return globals().dtbegfyr; }
  // Saves a header and returns its key. The serial is taken as given, not proposed, so a test with
  // several documents on one account passes its own. A refused save is recorded as a failure and
  // gives an empty key, which lets the test run on.
  std::string bill(const char* demat = "X01", const char* bn = "1234", const char* billamt = "10050.00",
                   const char* type = "T", std::int64_t slno = 1, std::string date = "") {
    ShareHeaderEntry e;
    e.demat = demat;
    e.type = type;
    e.slno = slno;
    e.date = date.empty() ? day() : date;
    e.billdate = e.date;
    e.bn = bn;
    e.billamt = A(billamt);
    // A type T document names its broker by the smtax code, other types by the account code in
    // mas. The std::string makes this a comparison of text; two char pointers would compare
    // addresses.
    e.broker = type == std::string("T") ? "000001" : "K00001";
    e.branch = "000000";
    const std::optional<std::string> unq = saveShareHeader(session, "", e, brokerRates(session, e.broker));
    EXPECT_TRUE(unq);
    return unq.value_or("");
  }
  // Shares and brokerage are given unsigned, as typed; the save turns them negative for trantype
  // 2. The function is static so that the captureless lambdas in the step table can call it
  // without a fixture object.
  static ShareLineEntry line(const char* share, std::int64_t shares, const char* rate, const char* perShare,
                             int trantype) {
    return {share, shares, D(rate), D(perShare), 1, trantype};
  }
  // With the key of a stored line in eunq the save edits that line, otherwise it adds one. The
  // footer is passed empty, so line totals in these tests come from the lines alone.
  LineSave saveLine(const std::string& unq, const ShareLineEntry& e, const std::string& eunq = "",
                    const std::vector<SpreadRow>& spread = {}) {
    return saveShareLine(session, unq, eunq, e, spread, {});
  }
  // Reads the quantity stored on the share itself and does not add up the lines. The tests pair it
  // with expectHoldingsClean, which runs the program's own mismatch check.
  std::int64_t holding(const char* code) {
    return static_cast<std::int64_t>(row("shrmas", "code", code).number("qty"));
  }
  // Ledger rows are keyed by demat code followed by document key, such as X01000001, so callers
  // pass both joined. Amounts go through Amount to give one text form whatever the stored field
  // looks like.
  std::vector<std::string> ledgerOf(const std::string& key) {
    std::vector<std::string> out;
    for (const engine::Record& r : rowsWith("lgr", "unq", key))
      out.push_back(r.trimmed("f_mas") + " " + Amount::ofStored(r.text("amt")).text());
    return out;
  }
  // Walks the whole table and leaves it positioned at the end, so nothing after a call may rely on
  // a current record in that table.
  int count(const char* alias) {
    int n = 0;
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip()) ++n;
    return n;
  }
  void expectHoldingsClean(const std::string& when) {
    const std::vector<HoldingMismatch> m = holdingMismatches(session);
    EXPECT_TRUE(m.empty()) << when << ": " << (m.empty() ? "" : m.front().code);
  }
};

TEST_F(ShareBillCompany, FirstDocumentsGetTheFirstKeyAndSerialThenTheNextOnes) {
  // With no document yet, the date passed in is proposed and the broker stays blank. Once a bill
  // exists, the same call gives serial 2 with that bill's date and broker, and 20240601 is
  // ignored.
  const ShareHeaderProposal first = proposeShareHeader(session, "X01", "T", "20240601");
  EXPECT_EQ(first.slno, 1);
  EXPECT_EQ(first.date, "20240601") << "today for the first bill";
  EXPECT_EQ(first.broker, "");
  EXPECT_EQ(bill(), "000001");
  const ShareHeaderProposal next = proposeShareHeader(session, "X01", "T", "20240601");
  EXPECT_EQ(next.slno, 2);
  EXPECT_EQ(next.date, day());
  EXPECT_EQ(next.broker, "000001");
  EXPECT_EQ(proposeShareHeader(session, "X02", "T", "20240601").slno, 1) << "serials run per demat account";
  // The header is written whole at once: the broker's rates with it.
  const engine::Record h = row("stph", "unq", "000001");
  EXPECT_EQ(h.trimmed("f_smbook"), "X01");
  EXPECT_EQ(h.trimmed("bn"), "1234");
  EXPECT_EQ(Decimal::ofStored(h.text("dlvrate")), D("0.50"));
  EXPECT_EQ(Decimal::ofStored(h.text("srvtaxrate")), D("12.36"));
}

// Taking the highest remaining key plus one would hand out 0000000002 again after b is deleted,
// and rows still naming the old line could then attach to the new one. The third line must get
// 0000000003, and the same rule is checked for the six-digit document key.
TEST_F(ShareBillCompany, ADeletedHighestKeyIsNeverDrawnAgain) {
  const std::string unq = bill();
  const LineSave a = saveLine(unq, line("000001", 10, "10.00", "0", 1));
  const LineSave b = saveLine(unq, line("000001", 10, "10.00", "0", 1));
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a.eunq, "0000000001");
  EXPECT_EQ(b.eunq, "0000000002");
  ASSERT_EQ(deleteShareLine(session, unq, b.eunq, {}), "");
  EXPECT_EQ(saveLine(unq, line("000001", 10, "10.00", "0", 1)).eunq, "0000000003");
  ASSERT_EQ(deleteShareDocument(session, unq), "");
  EXPECT_EQ(bill(), "000002") << "a deleted document's key stays used";
}

TEST_F(ShareBillCompany, PurchaseAndSaleGiveTheTotalsTheHoldingAndThePosting) {
  const std::string unq = bill();
  // The purchase costs rate plus brokerage: 100 x 10.05 = 1005.00. The sale brings rate less
  // brokerage: 40 x 11.94 = 477.60, stored negative. The sum is 527.40, which rounds to 527.00
  // with a round-off of -0.40.
  ASSERT_TRUE(saveLine(unq, line("000001", 100, "10.00", "0.05", 1)).ok());
  const LineSave sale = saveLine(unq, line("000001", 40, "12.00", "0.06", 2));
  ASSERT_TRUE(sale.ok()) << sale.refusal;
  const engine::Record l = row("stpl", "eunq", sale.eunq);
  EXPECT_EQ(l.number("qty"), -40);
  EXPECT_EQ(Decimal::ofStored(l.text("rate")), D("12.00"));
  EXPECT_EQ(Decimal::ofStored(l.text("brokerage")), D("-0.06"));
  EXPECT_EQ(Amount::ofStored(l.text("amt")).text(), "-477.60") << "a broker pays the rate less brokerage";
  EXPECT_EQ(l.number("trantype"), 2);
  EXPECT_EQ(holding("000001"), 60);
  EXPECT_EQ(sale.totals.shares, 60);
  EXPECT_EQ(sale.totals.amount.text(), "527.40");
  EXPECT_EQ(sale.totals.brokerage, D("7.40"));
  const engine::Record h = row("stph", "unq", unq);
  EXPECT_EQ(Amount::ofStored(h.text("amt")).text(), "527.40");
  EXPECT_EQ(Amount::ofStored(h.text("netamt")).text(), "527.00");
  EXPECT_EQ(Amount::ofStored(h.text("roamt")).text(), "-0.40");
  // The two postings cancel out, and they use the 10050.00 typed in the header although the lines
  // net only 527.00. Changing lines therefore does not change what is posted.
  EXPECT_EQ(ledgerOf("X01" + unq), (std::vector<std::string>{"K00001 10050.00", "I00001 -10050.00"}))
      << "the typed bill amount is posted";
  expectHoldingsClean("after the two lines");
}

// The two expected holdings are totals after the step, not changes made by it. Steps build on each
// other: the first stores the line's key in eunq and the later ones edit or delete that same line,
// so their order cannot be changed.
struct ShareLineStep {
  const char* name;
  std::function<void(ShareBillCompany&, const std::string& unq, std::string& eunq)> act;
  std::int64_t tata, hdfc;
};
[[maybe_unused]] void PrintTo(const ShareLineStep& s, std::ostream* os) { *os << s.name; }

TEST_F(ShareBillCompany, EditsOfASaleMoveTheHoldingOneChangeAtATime) {
  const std::string unq = bill();
  ASSERT_TRUE(saveLine(unq, line("000001", 500, "10.00", "0", 1)).ok());
  // Each edit must undo the old quantity before applying the new one. Going from 40 to 30 gives
  // 500 - 30 = 470; subtracting 30 on top of the earlier 40 would give 430. Moving the line
  // restores share 000001 to 500 and takes share 000003 to -30, so a negative holding is accepted.
  // The refused move leaves both as they were.
  const ShareLineStep steps[] = {
      {"sale of 40",
       [](ShareBillCompany& t, const std::string& u, std::string& e) {
         e = t.saveLine(u, line("000001", 40, "12.00", "0.06", 2)).eunq;
       },
       460, 0},
      {"edited to 30",
       [](ShareBillCompany& t, const std::string& u, std::string& e) {
         EXPECT_TRUE(t.saveLine(u, line("000001", 30, "12.00", "0.06", 2), e).ok());
       },
       470, 0},
      {"moved to another share",
       [](ShareBillCompany& t, const std::string& u, std::string& e) {
         EXPECT_TRUE(t.saveLine(u, line("000003", 30, "12.00", "0.06", 2), e).ok());
       },
       500, -30},
      {"moved to a share sold purchase-wise, without a spread",
       [](ShareBillCompany& t, const std::string& u, std::string& e) {
         EXPECT_EQ(t.saveLine(u, line("000002", 30, "12.00", "0.06", 2), e).refusal, kSpreadIncomplete);
       },
       500, -30},
      {"deleted",
       [](ShareBillCompany& t, const std::string& u, std::string& e) {
         EXPECT_EQ(deleteShareLine(t.session, u, e, {}), "");
       },
       500, 0},
  };
  std::string eunq;
  for (const ShareLineStep& s : steps) {
    s.act(*this, unq, eunq);
    EXPECT_EQ(holding("000001"), s.tata) << s.name;
    EXPECT_EQ(holding("000003"), s.hdfc) << s.name;
    EXPECT_EQ(holding("000002"), 0) << s.name;
    expectHoldingsClean(s.name);
  }
}

// Share 000002 is marked for spreading, yet the move needs no spread because the line is a
// purchase. All 80 leave the old share and arrive at the new one, even though the quantity itself
// did not change.
TEST_F(ShareBillCompany, ChangingTheShareOfAPurchaseMovesTheWholeQuantity) {
  const std::string unq = bill();
  const LineSave p = saveLine(unq, line("000001", 80, "10.00", "0", 1));
  ASSERT_TRUE(saveLine(unq, line("000002", 80, "10.00", "0", 1), p.eunq).ok());
  EXPECT_EQ(holding("000001"), 0);
  EXPECT_EQ(holding("000002"), 80);
  expectHoldingsClean("after the move");
}

// The box is the name of the input that the refusal points at, and it is checked along with the
// message.
struct ShareBadLine {
  const char* name;
  ShareLineEntry entry;
  const char* box;
};
void PrintTo(const ShareBadLine& c, std::ostream* os) { *os << c.name; }

class ShareBillBadInput : public ShareBillCompany, public ::testing::WithParamInterface<ShareBadLine> {};

TEST_P(ShareBillBadInput, IsRefusedAtItsBoxAndNothingIsWritten) {
  // A good line is saved first so that there is a line count, a holding of 10 and a net amount
  // which a partly written bad line would disturb. The UI calls are then cleared, since exactly
  // one message is expected.
  const std::string unq = bill();
  ASSERT_TRUE(saveLine(unq, line("000001", 10, "10.00", "0", 1)).ok());
  const int lines = count("stpl");
  const std::string netamt = row("stph", "unq", unq).trimmed("netamt");
  ui.calls.clear();
  const LineSave s = saveLine(unq, GetParam().entry);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.box, GetParam().box);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages().front().first, s.refusal);
  EXPECT_EQ(count("stpl"), lines);
  EXPECT_EQ(holding("000001"), 10);
  EXPECT_EQ(row("stph", "unq", unq).trimmed("netamt"), netamt);
}

// The eleven-digit quantity and rate would also overflow the amount, yet each is reported at its
// own box, so those checks come before the amount's. In the last case both inputs fit by
// themselves, but 2000000000 x 9.00 = 18000000000.00 has eleven digits before the point.
INSTANTIATE_TEST_SUITE_P(
    Lines, ShareBillBadInput,
    ::testing::Values(
        ShareBadLine{"ZeroQuantity", {"000001", 0, D("10"), D("0"), 1, 1}, "qty"},
        ShareBadLine{"QuantityOfElevenDigits", {"000001", 10000000000, D("1"), D("0"), 1, 1}, "qty"},
        ShareBadLine{"RateOfElevenDigits", {"000001", 1, D("10000000000.00"), D("0"), 1, 1}, "rate"},
        ShareBadLine{"RateOfThreeDecimals", {"000001", 1, D("10.005"), D("0"), 1, 1}, "rate"},
        ShareBadLine{"BrokerageOfSixDigits", {"000001", 1, D("10"), D("100000"), 1, 1}, "broc"},
        ShareBadLine{"AmountBeyondItsField", {"000001", 2000000000, D("9.00"), D("0"), 1, 1}, "amt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareBillCompany, ZeroQuantityIsRefusedWithItsOwnText) {
  const LineSave s = saveLine(bill(), line("000001", 0, "10.00", "0", 1));
  EXPECT_EQ(s.refusal, kZeroQuantity);
  EXPECT_EQ(messages().back(), (std::pair<std::string, std::string>{kZeroQuantity, "ORV :: Error"}));
}

// The amount has eleven digits before the point. The refusal comes back as an empty optional, and
// no header row may remain.
TEST_F(ShareBillCompany, AnInvoiceAmountBeyondItsFieldIsRefused) {
  ShareHeaderEntry e;
  e.demat = "X01";
  e.type = "T";
  e.billamt = A("10000000000.00");
  EXPECT_FALSE(saveShareHeader(session, "", e, {}));
  EXPECT_EQ(count("stph"), 0);
}

TEST_F(ShareBillCompany, ABillLeftWithoutLinesGoesWithItsLedgerRows) {
  const std::string unq = bill();
  const LineSave p = saveLine(unq, line("000001", 10, "10.00", "0", 1));
  // The rows must exist at this point, or the later check that they are gone would prove nothing.
  ASSERT_FALSE(ledgerOf("X01" + unq).empty());
  ASSERT_EQ(deleteShareLine(session, unq, p.eunq, {}), "");
  // A true result means that the document was removed for having no lines. With a line present the
  // call returns false, keeps the bill and stores the two remarks on its header.
  EXPECT_TRUE(leaveShareDocument(session, unq, "", ""));
  EXPECT_TRUE(rowsWith("stph", "unq", unq).empty());
  EXPECT_TRUE(ledgerOf("X01" + unq).empty());

  const std::string kept = bill();
  ASSERT_TRUE(saveLine(kept, line("000001", 10, "10.00", "0", 1)).ok());
  EXPECT_FALSE(leaveShareDocument(session, kept, "first remark", "second"));
  EXPECT_EQ(row("stph", "unq", kept).trimmed("rema"), "first remark");
  EXPECT_EQ(row("stph", "unq", kept).trimmed("remb"), "second");
  expectHoldingsClean("after leaving");
}

TEST_F(ShareBillCompany, ATypedRoundOffIsReplacedAndTheFooterWrittenIntoEveryLine) {
  const std::string unq = bill();
  ASSERT_TRUE(saveLine(unq, line("000001", 3, "10.33", "0", 1)).ok());
  // Puts a stale round-off of 5 straight into the only header and flushes it, so that the totals
  // step meets it as stored data. If that figure were added in, the sum would be 37.34 and the net
  // 37.00 instead of 32.00.
  table("stph").goTop();
  table("stph").replace("roamt", Value(5));
  table("stph").flush();
  const TotalsRun run = cmdcalc(session, unq, {A("1.00"), A("0.50"), A("0.25"), A("0.10")});
  ASSERT_EQ(run.refusal, "");
  // 30.99 + 1.00 + 0.50 - 0.25 + 0.10 = 32.34
  EXPECT_EQ(run.totals.roundOff.text(), "-0.34");
  const engine::Record h = row("stph", "unq", unq);
  EXPECT_EQ(Amount::ofStored(h.text("roamt")).text(), "-0.34");
  EXPECT_EQ(Amount::ofStored(h.text("netamt")).text(), "32.00");
  // The footer figures are copied to the line as well as the header, so a reader of stpl finds
  // them there along with the demat code.
  const engine::Record l = rowsWith("stpl", "unq", unq).front();
  EXPECT_EQ(Amount::ofStored(l.text("stt")).text(), "1.00");
  EXPECT_EQ(Amount::ofStored(l.text("less")).text(), "0.25");
  EXPECT_EQ(l.trimmed("f_smbook"), "X01");
}

// ---- spreads of sales over purchases

class ShareSpread : public ShareBillCompany {
 public:
  // Leaves three documents: a bill with a purchase of 100 and a sale of 70 taken from it, a
  // transfer on X02 with a purchase of 50, and an empty bill for the tests' own sales. The holding
  // of share 000002 is then 100 - 70 + 50 = 80, with 30 and 50 still free to spread.
  void SetUp() override {
    ShareBillCompany::SetUp();
    first = bill("X01", "P-1", "1000.00", "T", 1, day());
    p100 = saveLine(first, line("000002", 100, "10.00", "0", 1)).eunq;
    // An earlier sale took 70 of it.
    std::vector<SpreadRow> rows = gatherSpread(session, "000002", "");
    // Index 0 is certain here because only one purchase exists so far. take returns a refusal text
    // or nothing, so a false result means that the take was accepted.
    EXPECT_FALSE(take(rows, 0, 70));
    const LineSave s = saveLine(first, line("000002", 70, "11.00", "0", 2), "", rows);
    EXPECT_TRUE(s.ok()) << s.refusal;
    earlierSale = s.eunq;
    // A purchase of 50 through another demat account, on an inward transfer.
    second = bill("X02", "", "0", "I", 1, day());
    p50 = saveLine(second, line("000002", 50, "9.00", "0", 1)).eunq;
    sale = bill("X01", "S-9", "-500.00", "T", 2, day());
    ui.calls.clear();
  }
  // Finds a row by its purchase key so that tests need not assume an order in the list. A missing
  // key is recorded as a failure, and 0 is returned only to let the expression finish.
  std::size_t at(const std::vector<SpreadRow>& rows, const std::string& eunq) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].pUnq == eunq) return i;
    ADD_FAILURE() << "no spread row for " << eunq;
    return 0;
  }
  std::string first, second, sale, p100, p50, earlierSale;
};

TEST_F(ShareSpread, BalancesCountOtherSalesAndEveryDematAccount) {
  const std::vector<SpreadRow> rows = gatherSpread(session, "000002", "");
  ASSERT_EQ(rows.size(), 2u);
  const SpreadRow& a = rows[at(rows, p100)];
  const SpreadRow& b = rows[at(rows, p50)];
  // The balance is the purchased quantity less what stored spreads have taken: 100 - 70 = 30. The
  // second purchase has no takes, so all 50 are left.
  EXPECT_EQ(a.purQty, 100);
  EXPECT_EQ(a.salQty, 70);
  EXPECT_EQ(a.bal, 30);
  EXPECT_EQ(a.pbn, "P-1");
  EXPECT_EQ(b.bal, 50);
  EXPECT_EQ(b.demat, "X02") << "a purchase of another demat account is offered";
  EXPECT_EQ(b.type, "I");
  // The transfer has no bill number, and the serial is padded with leading blanks, which must
  // match exactly.
  EXPECT_EQ(b.pbn, "         1") << "a transfer is named by its serial";
  EXPECT_TRUE(gatherSpread(session, "000001", "").empty()) << "only the share's own purchases";
}

struct ShareTakeCase {
  const char* name;
  std::int64_t fromFirst, fromSecond;
  bool firstRefused;
};
void PrintTo(const ShareTakeCase& c, std::ostream* os) { *os << c.name; }

class ShareSpreadTakes : public ShareSpread, public ::testing::WithParamInterface<ShareTakeCase> {};

// A take equal to the balance is allowed and one above it is refused. Asking 40 of the 30 left
// must leave the row at 0, not at 30, and must not stop the following take of 20 from the second
// purchase.
TEST_P(ShareSpreadTakes, ATakeAboveTheBalanceIsRefusedAndChangesNothing) {
  const ShareTakeCase& c = GetParam();
  std::vector<SpreadRow> rows = gatherSpread(session, "000002", "");
  const std::optional<std::string> r = take(rows, at(rows, p100), c.fromFirst);
  EXPECT_EQ(r.has_value(), c.firstRefused);
  if (r) {
    EXPECT_EQ(*r, kOverBalance);
  }
  EXPECT_EQ(rows[at(rows, p100)].qty, c.firstRefused ? 0 : c.fromFirst);
  EXPECT_FALSE(take(rows, at(rows, p50), c.fromSecond));
}

INSTANTIATE_TEST_SUITE_P(Takes, ShareSpreadTakes,
                         ::testing::Values(ShareTakeCase{"ThirtyAndThirty", 30, 30, false},
                                           ShareTakeCase{"FortyOnTheFirstIsRefused", 40, 20, true},
                                           ShareTakeCase{"NothingFromTheFirst", 0, 50, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareSpread, F3ProposesWhatIsLeftCappedAtTheBalance) {
  std::vector<SpreadRow> rows = gatherSpread(session, "000002", "");
  // The proposal is the smaller of the row's balance and the part of the sale not yet spread. For
  // a sale of 60, the first row offers min(60, 30) = 30. After that take, the second offers min(60
  // - 30, 50) = 30.
  EXPECT_EQ(proposedTake(rows, at(rows, p100), 60), 30) << "capped at the balance";
  ASSERT_FALSE(take(rows, at(rows, p100), 30));
  EXPECT_EQ(proposedTake(rows, at(rows, p50), 60), 30) << "what is still to spread";
  EXPECT_EQ(proposedTake(rows, at(rows, p100), 60), 30) << "a row's own take";
}

TEST_F(ShareSpread, ASpreadSaleIsStoredAndShownAgainOnEdit) {
  std::vector<SpreadRow> rows = gatherSpread(session, "000002", "");
  ASSERT_FALSE(take(rows, at(rows, p100), 30));
  ASSERT_FALSE(take(rows, at(rows, p50), 30));
  const LineSave s = saveLine(sale, line("000002", 60, "12.00", "0", 2), "", rows);
  ASSERT_TRUE(s.ok()) << s.refusal;
  // Spread rows are keyed by the sale line, one for each purchase taken from, and they carry the
  // sale's bill number and share.
  const std::vector<engine::Record> spread = rowsWith("sstlgr", "unq", s.eunq);
  ASSERT_EQ(spread.size(), 2u);
  for (const engine::Record& r : spread) {
    EXPECT_EQ(r.number("qty"), 30);
    EXPECT_EQ(r.trimmed("sbn"), "S-9");
    EXPECT_EQ(r.trimmed("f_smas"), "000002");
  }
  EXPECT_EQ(holding("000002"), 100 - 70 + 50 - 60);
  // Editing the line: its own spread comes back; the purchase taken wholly is at 0.
  const std::vector<SpreadRow> again = gatherSpread(session, "000002", s.eunq);
  EXPECT_EQ(again[at(again, p100)].qty, 30);
  EXPECT_EQ(again[at(again, p100)].bal, 30);
  // The key of no stored line is given, so the 30 now count as sold: 100 - 70 - 30 = 0. The row is
  // still in the returned list, and reading it through the index found in again relies on both
  // calls giving the same order.
  EXPECT_EQ(gatherSpread(session, "000002", "")[at(again, p100)].bal, 0) << "wholly taken: not listed";
  expectHoldingsClean("after the spread sale");
}

// Only 30 of the 60 sold are assigned to a purchase. The takes must add up to the quantity of the
// sale, and no line may be written otherwise.
TEST_F(ShareSpread, ASpreadThatDoesNotMatchTheQuantityIsRefused) {
  std::vector<SpreadRow> rows = gatherSpread(session, "000002", "");
  ASSERT_FALSE(take(rows, at(rows, p100), 30));
  const LineSave s = saveLine(sale, line("000002", 60, "12.00", "0", 2), "", rows);
  EXPECT_EQ(s.refusal, kSpreadIncomplete);
  // The title here has no blanks around the colons, unlike the one for a zero quantity, and the
  // comparison is exact.
  EXPECT_EQ(messages().back(), (std::pair<std::string, std::string>{kSpreadIncomplete, "ORV::Error"}));
  EXPECT_TRUE(rowsWith("stpl", "unq", sale).empty());
}

TEST_F(ShareSpread, ATakeMadeMeanwhileByAnotherSeatAsksForTheSpreadAgain) {
  std::vector<SpreadRow> rows = gatherSpread(session, "000002", "");
  ASSERT_FALSE(take(rows, at(rows, p100), 30));
  ASSERT_FALSE(take(rows, at(rows, p50), 30));
  // Another seat spreads 10 of the first purchase after this list was read.
  add("sstlgr", {{"purunq", Value(p100)}, {"unq", Value("0000000777")}, {"qty", Value(10)}, {"f_smas", Value("000002")}});
  const LineSave s = saveLine(sale, line("000002", 60, "12.00", "0", 2), "", rows);
  EXPECT_FALSE(s.ok());
  EXPECT_TRUE(s.spreadAgain);
  EXPECT_TRUE(rowsWith("stpl", "unq", sale).empty());
  EXPECT_EQ(holding("000002"), 80) << "nothing written";
}

TEST_F(ShareSpread, AnyOtherLineIsSavedWithoutSpreadRows) {
  std::vector<SpreadRow> rows = gatherSpread(session, "000002", "");
  ASSERT_FALSE(take(rows, at(rows, p50), 10));
  // A purchase of the marked share, and a sale of an unmarked one, with a
  // working set left from before a change of type or share.
  const LineSave p = saveLine(sale, line("000002", 10, "12.00", "0", 1), "", rows);
  const LineSave q = saveLine(sale, line("000001", 10, "12.00", "0", 2), "", rows);
  ASSERT_TRUE(p.ok() && q.ok());
  EXPECT_TRUE(rowsWith("sstlgr", "unq", p.eunq).empty());
  EXPECT_TRUE(rowsWith("sstlgr", "unq", q.eunq).empty());
}

struct ShareGuardCase {
  const char* name;
  std::function<std::string(ShareSpread&)> act;  // the refusal
  // Optional setup for a case; the default is an empty function, which the test checks for before
  // calling.
  std::function<void(ShareSpread&)> prepare = {};
};
void PrintTo(const ShareGuardCase& c, std::ostream* os) { *os << c.name; }

class ShareSpreadGuards : public ShareSpread, public ::testing::WithParamInterface<ShareGuardCase> {};

TEST_P(ShareSpreadGuards, APurchaseSalesWereSpreadOverIsKept) {
  // Preparation runs before the messages are cleared and the rows counted, so what it saves
  // belongs to the starting state and not to the refused change.
  if (GetParam().prepare) GetParam().prepare(*this);
  ui.calls.clear();
  const int lines = count("stpl"), spreads = count("sstlgr");
  EXPECT_EQ(GetParam().act(*this), kAdjustedAgainstSales);
  EXPECT_EQ(messages().back().first, kAdjustedAgainstSales);
  EXPECT_EQ(count("stpl"), lines);
  EXPECT_EQ(count("sstlgr"), spreads);
  EXPECT_EQ(row("stpl", "eunq", p100).number("qty"), 100);
  EXPECT_EQ(row("stpl", "eunq", p100).trimmed("f_smas"), "000002");
  expectHoldingsClean(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ShareSpreadGuards,
    ::testing::Values(ShareGuardCase{"ReducedBelowWhatWasTaken",
                                     [](ShareSpread& t) {
                                       // 70 of the 100 are already taken, so 69 is the first
                                       // quantity too small to cover them.
                                       return t.saveLine(t.first, t.line("000002", 69, "10.00", "0", 1), t.p100).refusal;
                                     }},
                      ShareGuardCase{"MovedToAnotherShare",
                                     [](ShareSpread& t) {
                                       return t.saveLine(t.first, t.line("000001", 100, "10.00", "0", 1), t.p100)
                                           .refusal;
                                     }},
                      ShareGuardCase{"LineDeleted",
                                     [](ShareSpread& t) { return deleteShareLine(t.session, t.first, t.p100, {}); }},
                      ShareGuardCase{"BillDeletedWhileAnotherBillsSaleTakesFromIt",
                                     [](ShareSpread& t) { return deleteShareDocument(t.session, t.second); },
                                     [](ShareSpread& t) {
                                       // The fixture leaves this purchase untouched, so a sale of
                                       // 5 in a different bill is spread over it first. Without
                                       // that nothing would stand against deleting the transfer.
                                       std::vector<SpreadRow> rows = gatherSpread(t.session, "000002", "");
                                       EXPECT_FALSE(take(rows, t.at(rows, t.p50), 5));
                                       EXPECT_TRUE(t.saveLine(t.sale, t.line("000002", 5, "1", "0", 2), "", rows).ok());
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareSpread, APurchaseMayStillGrowOrShrinkDownToWhatWasTaken) {
  // Exactly 70 is the lower limit: the purchase is then used up with a balance of 0, which is
  // allowed.
  EXPECT_TRUE(saveLine(first, line("000002", 70, "10.00", "0", 1), p100).ok());
  EXPECT_EQ(holding("000002"), 70 - 70 + 50);
  expectHoldingsClean("after shrinking to the taken quantity");
}

// ---- the browser

class ShareBrowser : public ShareSpread {};

TEST_F(ShareBrowser, AnAccountWithoutDocumentsListsNone) {
  // X02 does have a document, but of type I, and X01 has none of type O. An empty list here shows
  // that account and type are both applied.
  EXPECT_TRUE(shareDocuments(session, "X02", "T").empty());
  EXPECT_TRUE(shareDocuments(session, "X01", "O").empty());
}

TEST_F(ShareBrowser, DocumentsByDateAndSerialAndAMissingBrokerUnderItsCode) {
  // This bill has serial 3 but a date three days on, so it must come after serials 4 and 5: the
  // date is compared first, and the serial only within a day.
  const std::string later = bill("X01", "P-2", "10.00", "T", 3, Date::fromStored(day()).addDays(3).stored());
  const std::string earlier = bill("X01", "P-1", "10.00", "T", 4, day());
  // Added straight to the table with a broker code found in neither mas nor smtax. The list must
  // fall back to the code itself and keep the row.
  add("stph", {{"unq", Value("000099")}, {"f_smbook", Value("X01")}, {"type", Value("T")}, {"slno", Value(5)},
               {"date", Value(day())}, {"f_mas", Value("000077")}});
  const std::vector<ShareDocument> docs = shareDocuments(session, "X01", "T");
  ASSERT_EQ(docs.size(), 5u);
  EXPECT_EQ(docs[0].unq, first);
  EXPECT_EQ(docs[1].unq, sale);
  EXPECT_EQ(docs[2].unq, earlier);
  EXPECT_EQ(docs[3].unq, "000099");
  EXPECT_EQ(docs[3].name, "000077") << "listed under its code, no longer hidden";
  EXPECT_EQ(docs[4].unq, later);
  EXPECT_EQ(docs[0].name, "KOTAK BROKING");
  EXPECT_EQ(docs[0].city, "PUNE");
  // The search text is trimmed before comparing. The result is an optional index, since 0 is a
  // valid hit and has to differ from not found.
  EXPECT_EQ(findByBillNo(docs, " P-1 "), 0u) << "two bills share P-1: the first in date and serial order";
  EXPECT_EQ(findByBillDate(docs, Date::fromStored(day()).addDays(3).stored()), 4u);
  EXPECT_FALSE(findByBillNo(docs, "NONE"));
}

TEST_F(ShareBrowser, BillDiffOnlyForABrokerBillWhoseNetIsNotItsAmount) {
  const std::string even = bill("X01", "E-1", "100.00", "T", 3);
  ASSERT_TRUE(saveLine(even, line("000001", 10, "10.00", "0", 1)).ok());
  const std::vector<ShareDocument> bills = shareDocuments(session, "X01", "T");
  ASSERT_EQ(bills.size(), 3u);
  // The first bill: 1000.00 - 770.00 = 230.00 net against 1000.00 typed.
  EXPECT_EQ(bills[0].unq, first);
  EXPECT_TRUE(bills[0].billDiffers());
  EXPECT_EQ(bills[2].unq, even);
  EXPECT_FALSE(bills[2].billDiffers()) << "100.00 net against 100.00 typed";
  const std::vector<ShareDocument> transfers = shareDocuments(session, "X02", "I");
  ASSERT_EQ(transfers.size(), 1u);
  // The lines net 50 x 9.00 = 450.00 against a typed 0, so the figures do differ, and the document
  // type alone keeps the mark off.
  EXPECT_NE(transfers[0].netamt, transfers[0].billamt);
  EXPECT_FALSE(transfers[0].billDiffers()) << "a transfer never";
}

TEST_F(ShareBrowser, DeletingASpreadBillUndoesItsLinesAndLeavesTheOthers) {
  std::vector<SpreadRow> rows = gatherSpread(session, "000002", "");
  ASSERT_FALSE(take(rows, at(rows, p100), 30));
  ASSERT_FALSE(take(rows, at(rows, p50), 30));
  const LineSave s = saveLine(sale, line("000002", 60, "12.00", "0", 2), "", rows);
  ASSERT_TRUE(s.ok());
  // Adds a purchase beside the spread sale so that the delete has to undo both directions at once:
  // 60 go back to share 000002, from 20 to 80, and 25 come off share 000001.
  ASSERT_TRUE(saveLine(sale, line("000001", 25, "12.00", "0", 1)).ok());
  ASSERT_FALSE(ledgerOf("X01" + sale).empty());
  ASSERT_EQ(deleteShareDocument(session, sale), "");
  EXPECT_TRUE(rowsWith("stph", "unq", sale).empty());
  EXPECT_TRUE(rowsWith("stpl", "unq", sale).empty());
  EXPECT_TRUE(rowsWith("sstlgr", "unq", s.eunq).empty());
  EXPECT_TRUE(ledgerOf("X01" + sale).empty());
  EXPECT_EQ(holding("000002"), 80) << "the sale's 60 come back";
  EXPECT_EQ(holding("000001"), 0) << "the purchase's 25 go";
  EXPECT_EQ(rowsWith("sstlgr", "unq", earlierSale).size(), 1u) << "the other bill's spread stays";
  EXPECT_FALSE(ledgerOf("X01" + first).empty());
  EXPECT_EQ(rowsWith("stpl", "unq", first).size(), 2u);
  expectHoldingsClean("after the delete");
}

TEST_F(ShareBrowser, LinesComeInKeyOrderWithTheirShares) {
  const std::vector<ShareLine> lines = shareLines(session, first);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].eunq, p100);
  EXPECT_EQ(lines[0].name, "INFOSYS");
  // Quantities come back signed as stored, so the sale of 70 reads -70 next to trantype 2.
  EXPECT_EQ(lines[1].qty, -70);
  EXPECT_EQ(lines[1].trantype, 2);
}

// ---- a line save killed anywhere

TEST_F(ShareBillCompany, ALineSaveKilledAtAnyStepLeavesTheBillWholeOrUntouched) {
  const std::string unq = bill();
  ASSERT_TRUE(saveLine(unq, line("000001", 100, "10.00", "0.05", 1)).ok());
  // The parent closes its tables before each child starts, so the child works on files that it
  // opened itself and the parent later reads what was left on disk.
  session.workspace().closeAll();
  int kills = 0;
  // Each round kills the save one step later than the one before. The loop ends at the first child
  // that survives, when nth is past the last step of the save; 300 is only an upper bound.
  for (long nth = 1; nth < 300; ++nth) {
    SCOPED_TRACE("killed at step " + std::to_string(nth));
    const int status = orv::testing::runChild([&] {
      ScriptedUi childUi;
      Session child{childUi};
      masters::testing::openCompany(child, dir, dataFolder);
      // Armed after the company is open and disarmed before closing, so only steps of the line
      // save itself are counted.
      engine::setCrashAtAnyStep(nth);
      (void)saveShareLine(child, unq, "", line("000001", 40, "12.00", "0.06", 2), {}, {});
      engine::setCrashAtAnyStep(0);
      child.workspace().closeAll();
    });
    if (!orv::testing::killedBySigkill(status)) break;
    ++kills;
    masters::testing::openCompany(session, dir, dataFolder);
    const int lines = static_cast<int>(rowsWith("stpl", "unq", unq).size());
    // Either count is right, depending on whether the kill came before or after the save took
    // effect. What matters is that the holding, the header amount and the ledger agree with it:
    // 1005.00 for the purchase alone, 527.40 with the sale.
    EXPECT_TRUE(lines == 1 || lines == 2) << lines;
    expectHoldingsClean("after the kill");
    const engine::Record h = row("stph", "unq", unq);
    EXPECT_EQ(Amount::ofStored(h.text("amt")).text(), lines == 1 ? "1005.00" : "527.40");
    EXPECT_EQ(ledgerOf("X01" + unq).size(), 2u);
    if (lines == 2) {
      // Undo the line for the next round, through the delete's own unit.
      const std::string eunq = shareLines(session, unq).back().eunq;
      // Every round must begin with the single purchase, or the expected one or two lines would no
      // longer hold.
      EXPECT_EQ(deleteShareLine(session, unq, eunq, {}), "");
    }
    session.workspace().closeAll();
    // Later rounds would start from a damaged bill and only repeat the failure, so the first bad
    // step ends the loop.
    if (HasFailure()) break;
  }
  // Guards against a run in which the crash hook never fires: the first child would survive, the
  // loop would end at once and all the checks inside would be skipped.
  EXPECT_GT(kills, 3) << "the line's unit was killed somewhere";
}

}  // namespace
}  // namespace orv::programs::shares::testing

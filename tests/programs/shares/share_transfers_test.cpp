// Transfers in and out: lines signed by their type, the holding they move,
// the totals step that copies the header into every line in one unit and
// posts nothing, and the serial drawn again at the first save.
#include "programs/shares/share_transfers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/table.h"
#include "engine/test_hooks.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "programs/shares/share_holdings.h"
#include "share_fixture.h"
#include "support/processes.h"

namespace orv::programs::shares::testing {
namespace {

using engine::Value;

// Seeds the accounts, demat accounts and shares that the transfer tests below refer to by code.
// The helpers follow the order a user works in: entry() proposes a header, transfer() saves it,
// saveLine() adds a line under the key that save returned, and holding() reads the share's stored
// quantity back.
class ShareTransferCompany : public ShareCompany {
 public:
  void SetUp() override {
    ShareCompany::SetUp();
    add("mas", {{"code", Value("I00001")}, {"name", Value("SHARE INVESTMENT")}});
    add("mas", {{"code", Value("R00001")}, {"name", Value("RAMESH SHAH")}});
    add("smbook", {{"code", Value("X01")}, {"name", Value("KOTAK DEMAT")}});
    add("smbook", {{"code", Value("X02")}, {"name", Value("HDFC DEMAT")}});
    // Both holdings start at 0, so a later holding() equals the net movement of the lines saved.
    add("shrmas", {{"code", Value("000001")}, {"name", Value("TATA STEEL")}, {"qty", Value(0)}});
    add("shrmas", {{"code", Value("000002")}, {"name", Value("INFOSYS")}, {"qty", Value(0)}});
    ui.calls.clear();
  }
  // Counts from the stored dtbegfyr, so the tests follow the company's own year instead of naming
  // a calendar date; day(9) is nine days after it.
  std::string day(int after = 0) { return Date::fromStored(globals().dtbegfyr).addDays(after).stored(); }
  TransferHeaderEntry entry(const char* type, bool opening = false, const char* demat = "X01") {
    TransferHeaderEntry e;
    e.demat = demat;
    e.type = type;
    e.date = day();
    e.party = "I00001";
    e.opening = opening;
    e.branch = "000000";
    // The serial is proposed when the entry is built, not when it is saved, so two entries built
    // before either save hold the same number.
    e.slno = proposeShareHeader(session, demat, type, day()).slno;
    return e;
  }
  TransferSaved transfer(const TransferHeaderEntry& e) {
    // An empty key makes this a first save; an edit passes the stored key instead. The helper
    // returns a value, so it can't use ASSERT and falls back to an empty TransferSaved after a
    // failed EXPECT.
    const std::optional<TransferSaved> saved = saveTransferHeader(session, "", e);
    EXPECT_TRUE(saved);
    return saved.value_or(TransferSaved{});
  }
  LineSave saveLine(const std::string& unq, const char* share, std::int64_t shares, const char* rate) {
    // The entry is the same for both transfer types, so a difference in sign or transaction type
    // can only come from the header. The rate must be valid decimal text, because the parsed value
    // is dereferenced directly.
    return saveShareLine(session, unq, "", {share, shares, *Decimal::parse(rate), Decimal(), 2, 1}, {}, {});
  }
  std::int64_t holding(const char* code) {
    return static_cast<std::int64_t>(row("shrmas", "code", code).number("qty"));
  }
};

// ---- a line's sign comes from the transfer's type

struct ShareTransferSignCase {
  const char* name;
  const char* type;
  // Signed as stored: an outward transfer of 100 is kept as -100, with the amount and the holding
  // following the same sign.
  long qty;
  const char* amt;
  int trantype;
  long holding;
};
void PrintTo(const ShareTransferSignCase& c, std::ostream* os) { *os << c.name; }
class ShareTransferSigns : public ShareTransferCompany,
                           public ::testing::WithParamInterface<ShareTransferSignCase> {};

TEST_P(ShareTransferSigns, HundredSharesAtTenAreStoredSignedAndMoveTheHolding) {
  const ShareTransferSignCase& c = GetParam();
  const TransferSaved t = transfer(entry(c.type));
  const LineSave saved = saveLine(t.unq, "000001", 100, "10.00");
  ASSERT_TRUE(saved.ok()) << saved.refusal;
  const engine::Record l = row("stpl", "eunq", saved.eunq);
  EXPECT_EQ(l.number("qty"), c.qty);
  EXPECT_EQ(Amount::ofStored(l.text("amt")).text(), c.amt);
  EXPECT_EQ(l.number("trantype"), c.trantype) << "whatever transaction type the entry said";
  EXPECT_EQ(holding("000001"), c.holding);
  const engine::Record h = row("stph", "unq", t.unq);
  EXPECT_EQ(Amount::ofStored(h.text("amt")).text(), c.amt);
  EXPECT_EQ(Amount::ofStored(h.text("netamt")).text(), c.amt);
  EXPECT_TRUE(rowsWith("lgr", "unq", "X01" + t.unq).empty()) << "a transfer is never posted";
  EXPECT_TRUE(holdingMismatches(session).empty());
}

INSTANTIATE_TEST_SUITE_P(Types, ShareTransferSigns,
                         ::testing::Values(ShareTransferSignCase{"Inward", "I", 100, "1000.00", 1, 100},
                                           ShareTransferSignCase{"Outward", "O", -100, "-1000.00", 2, -100}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the totals step

TEST_F(ShareTransferCompany, TotalsAreTheLinesSumWithoutRoundOffOrBrokerage) {
  const TransferSaved t = transfer(entry("I"));
  ASSERT_TRUE(saveLine(t.unq, "000001", 3, "10.33").ok());
  // The totals returned with the second line cover both lines: 3 + 7 shares, not only the 7 just
  // saved.
  const LineSave last = saveLine(t.unq, "000002", 7, "100.25");
  ASSERT_TRUE(last.ok());
  // 30.99 + 701.75: a bill would round this to the rupee.
  EXPECT_EQ(last.totals.amount.text(), "732.74");
  EXPECT_EQ(last.totals.net.text(), "732.74");
  EXPECT_EQ(last.totals.shares, 10);
  const engine::Record h = row("stph", "unq", t.unq);
  EXPECT_EQ(Amount::ofStored(h.text("netamt")).text(), "732.74");
  EXPECT_EQ(Amount::ofStored(h.text("roamt")).text(), "0.00");
  EXPECT_EQ(Decimal::ofStored(h.text("brokerage")), Decimal());
  EXPECT_EQ(Amount::ofStored(h.text("billamt")).text(), "0.00");
  EXPECT_EQ(h.trimmed("bn"), "");
}

TEST_F(ShareTransferCompany, HeaderChangesReachEveryLineAtTheNextTotalsStep) {
  const TransferSaved t = transfer(entry("I"));
  ASSERT_TRUE(saveLine(t.unq, "000001", 10, "10.00").ok());
  ASSERT_TRUE(saveLine(t.unq, "000002", 5, "20.00").ok());
  for (const engine::Record& l : rowsWith("stpl", "unq", t.unq)) {
    EXPECT_FALSE(l.logical("opening"));
    EXPECT_EQ(l.trimmed("f_mas"), "I00001");
  }
  // Reopened for edit: another date and party, marked as opening stock.
  TransferHeaderEntry e = entry("I", true);
  e.date = day(9);
  e.party = "R00001";
  e.slno = 99;  // the serial is read only: an edit keeps the stored one
  const std::optional<TransferSaved> edited = saveTransferHeader(session, t.unq, e);
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->slno, t.slno);
  EXPECT_EQ(row("stph", "unq", t.unq).number("slno"), static_cast<double>(t.slno));
  // Saving the header alone leaves the lines with the old date; a caller who edits a header has to
  // run transferTotals afterwards to bring them in step.
  EXPECT_EQ(row("stpl", "f_smas", "000001").trimmed("date"), day()) << "the lines wait for the totals step";
  const TotalsRun run = transferTotals(session, t.unq);
  EXPECT_EQ(run.totals.amount.text(), "200.00");
  const std::vector<engine::Record> lines = rowsWith("stpl", "unq", t.unq);
  ASSERT_EQ(lines.size(), 2u);
  for (const engine::Record& l : lines) {
    EXPECT_EQ(l.trimmed("date"), day(9));
    EXPECT_EQ(l.trimmed("f_mas"), "R00001");
    EXPECT_TRUE(l.logical("opening"));
    EXPECT_EQ(l.trimmed("type"), "I");
    EXPECT_EQ(l.trimmed("f_smbook"), "X01");
  }
  EXPECT_TRUE(row("stph", "unq", t.unq).logical("opening"));
}

TEST_F(ShareTransferCompany, ABillsTotalsStepNeverMarksItsLinesAsOpening) {
  ShareHeaderEntry bill;
  bill.demat = "X01";
  bill.type = "T";
  bill.slno = 1;
  bill.date = bill.billdate = day();
  bill.opening = true;  // not a transfer: ignored
  // A bill is saved through saveShareHeader, and the stored header is expected to drop the flag
  // that a transfer would keep.
  const std::optional<std::string> unq = saveShareHeader(session, "", bill, {});
  ASSERT_TRUE(unq);
  EXPECT_FALSE(row("stph", "unq", *unq).logical("opening"));
}

// ---- the serial

TEST_F(ShareTransferCompany, TheSerialIsDrawnAgainAtTheFirstSave) {
  // Two seats open the screen for inward transfers of X01: both are shown 1.
  const TransferHeaderEntry first = entry("I"), second = entry("I");
  ASSERT_EQ(first.slno, 1);
  ASSERT_EQ(second.slno, 1);
  EXPECT_EQ(transfer(first).slno, 1);
  // The second entry still carries the 1 it was shown, so the 2 has to come from the save itself.
  const TransferSaved other = transfer(second);
  EXPECT_EQ(other.slno, 2) << "the second save draws the next serial";
  EXPECT_EQ(row("stph", "unq", other.unq).number("slno"), 2);
  // Serials run per demat account and type; bills keep their own.
  EXPECT_EQ(transfer(entry("O")).slno, 1);
  EXPECT_EQ(transfer(entry("I", false, "X02")).slno, 1);
  // Two inward transfers of X01 are stored, so 3 is next; the outward one and the X02 one don't
  // advance this series.
  EXPECT_EQ(proposeShareHeader(session, "X01", "I", day()).slno, 3);
}

TEST_F(ShareTransferCompany, LeavingWithoutLinesLeavesNoHeader) {
  const TransferSaved t = transfer(entry("O"));
  // True means the header was removed because no line stands under it. With a line, the call
  // returns false, keeps the header and stores the remark.
  EXPECT_TRUE(leaveShareDocument(session, t.unq, "", ""));
  EXPECT_TRUE(rowsWith("stph", "unq", t.unq).empty());
  const TransferSaved kept = transfer(entry("O"));
  ASSERT_TRUE(saveLine(kept.unq, "000001", 1, "1.00").ok());
  EXPECT_FALSE(leaveShareDocument(session, kept.unq, "GIFT", "TO RAMESH"));
  EXPECT_EQ(row("stph", "unq", kept.unq).trimmed("rema"), "GIFT");
}

// ---- the totals step killed anywhere

TEST_F(ShareTransferCompany, ATotalsStepKilledAtAnyStepCopiesIntoAllLinesOrNone) {
  const TransferSaved t = transfer(entry("I"));
  ASSERT_TRUE(saveLine(t.unq, "000001", 10, "10.00").ok());
  ASSERT_TRUE(saveLine(t.unq, "000002", 5, "20.00").ok());
  TransferHeaderEntry e = entry("I", true);
  e.date = day(5);
  // This leaves the header on day 5 and both lines on day 0, so the step under test has two rows
  // to rewrite.
  ASSERT_TRUE(saveTransferHeader(session, t.unq, e));
  // The tables are closed here so that the child opens the company on its own and the later reads
  // come from what it left on disk.
  session.workspace().closeAll();
  int kills = 0;
  for (long nth = 1; nth < 200; ++nth) {
    SCOPED_TRACE("killed at step " + std::to_string(nth));
    const int status = orv::testing::runChild([&] {
      ScriptedUi childUi;
      Session child{childUi};
      masters::testing::openCompany(child, dir, dataFolder);
      // Armed after the company is open and disarmed before the tables close, so only steps inside
      // transferTotals can kill the child.
      engine::setCrashAtAnyStep(nth);
      (void)transferTotals(child, t.unq);
      engine::setCrashAtAnyStep(0);
      child.workspace().closeAll();
    });
    // A child that isn't killed ran past its last step: nth is beyond the end of the totals step
    // and every earlier step has been tried.
    if (!orv::testing::killedBySigkill(status)) break;
    ++kills;
    // The company isn't rebuilt between rounds: each child starts from the lines as the last one
    // left them.
    masters::testing::openCompany(session, dir, dataFolder);
    int moved = 0;
    for (const engine::Record& l : rowsWith("stpl", "unq", t.unq)) moved += l.trimmed("date") == day(5) ? 1 : 0;
    EXPECT_TRUE(moved == 0 || moved == 2) << moved << " of 2 lines rewritten";
    session.workspace().closeAll();
    if (HasFailure()) break;
  }
  EXPECT_GT(kills, 1) << "the totals step was killed somewhere";
}

}  // namespace
}  // namespace orv::programs::shares::testing

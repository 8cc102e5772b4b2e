// The writes of the memo entry, its lines and serial rows: the header's
// numbering rules, the recalculation's copies and totals, the line save
// of both variants with its price row, the serial rows, leaving the entry,
// and the WCR stock rule around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "data/company_globals.h"
#include "engine/text.h"
#include "programs/lines/line_locks.h"
#include "programs/service/memo_list.h"
#include "programs/service/memo_save.h"
#include "programs/stock/stock_rebuild.h"
#include "srv_fixture.h"

namespace orv::programs::service::testing {
namespace {

// Fixture for the tests that go through the save functions. It adds to ServiceCompany a product
// that is both kept per serial and a service, builders for header and line entries that are
// accepted as they stand, and readers for the messages the scripted screen collected. A test
// starts from an accepted entry and changes the one thing it is about.
class MemoSave : public ServiceCompany {
 protected:
  void SetUp() override {
    ServiceCompany::SetUp();
    // A phone kept per serial that is also a service product.
    add("prd", {{"code", "Q00001"}, {"name", "SERVICE PHONE"}, {"lotwise", true}, {"servprd", true},
                {"f_mcmpny", kMake}, {"f_mstcat", "T01"}});
    // Each product present at this point gets a tax category, because saveMemoLine refuses a model
    // without one. Products a test adds later are not reached by this walk, which
    // AModelWithoutMakeOrCategoryIsRefused relies on.
    engine::Table& prd = stock::testing::tableOf(session, "prd");
    for (prd.goTop(); !prd.eof(); prd.skip()) prd.replace("f_mstcat", engine::Value(std::string("T01")));
    // Whatever was said while the company was set up is dropped, so that an empty lastMessage()
    // means the test itself caused no message.
    ui.calls.clear();
  }
  MemoHeaderEntry header(const char* date, long number, const char* party = kRetailer) {
    MemoHeaderEntry e;
    e.date = date;
    e.number = number;
    e.party = party;
    e.agent = kAgent;
    return e;
  }
  // Saves a new memo and gives back its key; the blank key passed to saveMemoHeader is what makes
  // it a new one. The check is an EXPECT because gtest's ASSERT macros need a function returning
  // void, so after a refused save the caller goes on with whatever key the result holds.
  std::string newMemo(DocumentKind kind, const char* date, long number, const char* party = kRetailer) {
    const MemoSaveResult r = saveMemoHeader(session, context(kind), "", header(date, number, party));
    EXPECT_TRUE(r.saved) << messages();
    return r.unq;
  }
  // A line at 10.50 a unit with no price row named. For a model without a price, saving it
  // therefore also creates a row in rate, unless the parts variant is chosen.
  MemoLineEntry line(const char* product, long qty, const char* unit = kBox) {
    MemoLineEntry e;
    e.product = product;
    e.pack = kPack;
    e.unit = unit;
    e.qty = qty;
    e.rate = Decimal::ofStored("10.50");
    return e;
  }
  // Joins all messages so far with bars, as failure text: a save that was refused unexpectedly
  // then shows its reason in the test log.
  std::string messages() const {
    std::string out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out += c.text + "|";
    return out;
  }
  // Messages pile up over the whole test, so this is the latest one said, not necessarily one from
  // the last call. It is empty when nothing was said.
  std::string lastMessage() const {
    const auto m = ui.callsOf(ScriptedUi::Kind::Message);
    return m.empty() ? "" : m.back().text;
  }
  // Reads one field of the row found by a single key, for tables where that key names one row,
  // such as unq in tsrvh or eunq in tsrvl.
  std::string field(const char* alias, const char* key, const std::string& value, const char* f) {
    return text(alias, {{key, value}}, f);
  }
};

// ---- numbering a new memo

struct BackDateCase {
  // The case name serves twice: as the suffix of the generated test name, which gtest limits to
  // letters, digits and underscores, and as the printed parameter.
  const char* name;
  const char* date;
  long number;
  const char* refusal;  // "" saved
};
// gtest finds PrintTo by argument lookup and uses it to show the parameter. Without it a struct
// like this one is printed as raw bytes.
void PrintTo(const BackDateCase& c, std::ostream* os) { *os << c.name; }

// ServiceCompany already brings in the gtest Test base, so the parameter comes through
// WithParamInterface. TestWithParam would add a second Test base and make the fixture ambiguous.
class MemoBackDate : public MemoSave, public ::testing::WithParamInterface<BackDateCase> {};

// The stored memo is number 12 of 10 March. Number 13 on 9 March is higher but earlier, so it is
// refused; 11 on 9 March is lower and 13 on 10 March is not earlier, so both are taken.
TEST_P(MemoBackDate, ANumberAboveTheLastMemosIsRefusedOnAnEarlierDate) {
  const BackDateCase& c = GetParam();
  memo("000001", "WRR", 12, "20250310");
  const MemoSaveResult r = saveMemoHeader(session, context(DocumentKind::WRR), "", header(c.date, c.number));
  EXPECT_EQ(r.saved, *c.refusal == '\0') << messages();
  EXPECT_EQ(lastMessage(), c.refusal);
  // The stored memo counts as one, so a save makes two and a refusal must leave one.
  EXPECT_EQ(count("tsrvh", "f_mbook", "WRR"), r.saved ? 2 : 1);
  if (!r.saved) { EXPECT_EQ(r.focus, "number"); }
}

INSTANTIATE_TEST_SUITE_P(Trio, MemoBackDate,
                         ::testing::Values(BackDateCase{"NinthMarchThirteenRefused", "20250309", 13, kBackDate},
                                           BackDateCase{"NinthMarchElevenTaken", "20250309", 11, ""},
                                           BackDateCase{"TenthMarchThirteenTaken", "20250310", 13, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second memo is dated a day later than the first, so the back-date rule cannot be what
// refuses it: only the repeated number 5 can. The same entry is then accepted in WCI, because each
// book numbers for itself.
TEST_F(MemoSave, ANumberIsADuplicateWithinItsBookOnly) {
  memo("000001", "WRR", 5, "20240610");
  EXPECT_FALSE(saveMemoHeader(session, context(DocumentKind::WRR), "", header("20240611", 5)).saved);
  EXPECT_EQ(lastMessage(), kDuplicateMemo);
  EXPECT_TRUE(saveMemoHeader(session, context(DocumentKind::WCI), "", header("20240611", 5)).saved);
}

// Starts with no memo stored, so the proposal has nothing to follow: number 1 and a blank date.
// The blank date is not accepted by the save, so the user has to enter one for the first memo.
TEST_F(MemoSave, TheFirstMemoIsKeyOneNumberOneAndCarriesTheWorkingBranch) {
  const MemoProposal p = proposeMemo(session, context(DocumentKind::WRI));
  EXPECT_EQ(p.number, 1);
  EXPECT_EQ(p.date, "");
  EXPECT_FALSE(saveMemoHeader(session, context(DocumentKind::WRI), "", header("", 1)).saved);
  EXPECT_EQ(lastMessage(), kBlankDate);
  // The branch must be set before the save, since the header takes the working branch at that
  // moment.
  session.globals().branchcode = kBranchB;
  const std::string unq = newMemo(DocumentKind::WRI, "20240610", 1);
  EXPECT_EQ(unq, "000001");
  EXPECT_EQ(field("tsrvh", "unq", unq, "f_mbrnch"), kBranchB);
  engine::Table& h = stock::testing::tableOf(session, "tsrvh");
  h.goTop();
  // The number is compared with its padding: ten places, nine of them blank. The order of memos by
  // text depends on this width.
  EXPECT_EQ(h.text("bn"), "         1");
  // With a memo stored the proposal follows it: its number plus one, and its date and party
  // carried over.
  const MemoProposal next = proposeMemo(session, context(DocumentKind::WRI));
  EXPECT_EQ(next.number, 2);
  EXPECT_EQ(next.date, "20240610");
  EXPECT_EQ(next.party, kRetailer);
}

// One way to spoil an accepted header, and the box the cursor must return to. The change is a
// function because the cases touch different fields of different types.
struct HeaderInputCase {
  const char* name;
  std::function<void(MemoHeaderEntry&)> change;
  const char* focus;
};
void PrintTo(const HeaderInputCase& c, std::ostream* os) { *os << c.name; }

class MemoHeaderInput : public MemoSave, public ::testing::WithParamInterface<HeaderInputCase> {};

// The entry is valid before the change, so a refusal can come only from the changed field. The
// count proves that the check runs ahead of the write and leaves no half-made header behind.
TEST_P(MemoHeaderInput, IsRefusedBeforeAnythingIsWritten) {
  MemoHeaderEntry e = header("20240610", 1);
  GetParam().change(e);
  const MemoSaveResult r = saveMemoHeader(session, context(DocumentKind::WCR), "", e);
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(r.focus, GetParam().focus);
  EXPECT_EQ(count("tsrvh", "f_mbook", "WCR"), 0);
}

// The two dates lie one day outside the year running from 1 April 2024 to 31 March 2025. The
// number 1000000 is the first with seven digits, and zero is refused at the lower end.
INSTANTIATE_TEST_SUITE_P(
    Boxes, MemoHeaderInput,
    ::testing::Values(HeaderInputCase{"NoParty", [](MemoHeaderEntry& e) { e.party.clear(); }, "party"},
                      HeaderInputCase{"NoAgent", [](MemoHeaderEntry& e) { e.agent.clear(); }, "agent"},
                      HeaderInputCase{"DateBeforeTheYear", [](MemoHeaderEntry& e) { e.date = "20240331"; }, "date"},
                      HeaderInputCase{"DateAfterTheYear", [](MemoHeaderEntry& e) { e.date = "20250401"; }, "date"},
                      HeaderInputCase{"NumberOfSevenDigits", [](MemoHeaderEntry& e) { e.number = 1000000; }, "number"},
                      HeaderInputCase{"NumberZero", [](MemoHeaderEntry& e) { e.number = 0; }, "number"},
                      HeaderInputCase{"ChallanOfSevenDigits", [](MemoHeaderEntry& e) { e.challan = 1234567; },
                                      "challan"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the recalculation

TEST_F(MemoSave, APartyChangeOfAWcrMemoReachesItsLinesAndSerialRows) {
  // WCR is used because its lines carry the memo's own party as party of the goods in f_mas2, so a
  // change of party has to reach two fields on the line and two on the serial row.
  const auto ctx = context(DocumentKind::WCR);
  const std::string unq = newMemo(DocumentKind::WCR, "20240610", 1);
  const MemoLineResult l = saveMemoLine(session, ctx, unq, "", line(kPhone, 1, kPcs));
  ASSERT_TRUE(l.saved) << messages();
  ASSERT_TRUE(saveMemoSerial(session, ctx, unq, l.eunq, "", kSerial1, 1).saved);
  // Pins the state before the change. Without this check the later comparisons with kCentre could
  // pass on a line that never held the first party.
  EXPECT_EQ(field("tsrvl", "eunq", l.eunq, "f_mas2"), kRetailer);
  // The memo is saved again under its own key with number 1 unchanged, so the duplicate check must
  // not count the memo against itself.
  MemoHeaderEntry e = header("20240612", 1, kCentre);
  ASSERT_TRUE(saveMemoHeader(session, ctx, unq, e).saved) << messages();
  // This is the step after which lines and serial rows must agree with the header again. It has to
  // come after the header save, because it copies what the stored header holds.
  recalcMemo(session, ctx, unq, "", "");
  EXPECT_EQ(field("tsrvl", "eunq", l.eunq, "f_mas"), kCentre);
  EXPECT_EQ(field("tsrvl", "eunq", l.eunq, "f_mas2"), kCentre);
  EXPECT_EQ(field("tsrvd", "eunq", l.eunq, "f_mas"), kCentre);
  EXPECT_EQ(field("tsrvd", "eunq", l.eunq, "f_mas2"), kCentre);
  // The date change reaches the serial rows too.
  EXPECT_EQ(field("tsrvd", "eunq", l.eunq, "date"), "20240612");
  // The copies must not disturb what the serial row has from its line: the product and the branch
  // stay as they were.
  EXPECT_EQ(field("tsrvd", "eunq", l.eunq, "f_mprd"), kPhone);
  EXPECT_EQ(field("tsrvd", "eunq", l.eunq, "f_mbrnch"), kBranchA);
}

TEST_F(MemoSave, TheRecalculationTotalsTheLinesIntoAmtAndNetamt) {
  // The two lines come to 3 x 10.50 = 31.50 and 1 x 0.10 = 0.10, together 31.60. The total is
  // returned as 3160 paise and stored in the header as 31.60, in amt and netamt alike. The
  // quantities 3 and 1 give 4.
  const auto ctx = context(DocumentKind::WRR);
  const std::string unq = newMemo(DocumentKind::WRR, "20240610", 1);
  ASSERT_TRUE(saveMemoLine(session, ctx, unq, "", line(kCharger, 3)).saved);
  MemoLineEntry second = line(kCharger, 1);
  second.rate = Decimal::ofStored("0.10");
  ASSERT_TRUE(saveMemoLine(session, ctx, unq, "", second).saved);
  const MemoTotals t = recalcMemo(session, ctx, unq, "FIRST", "SECOND");
  EXPECT_EQ(t.amt, Amount::fromPaise(3160));
  EXPECT_EQ(t.qty, Decimal::whole(4));
  EXPECT_DOUBLE_EQ(number("tsrvh", {{"unq", unq}}, "amt"), 31.60);
  EXPECT_DOUBLE_EQ(number("tsrvh", {{"unq", unq}}, "netamt"), 31.60);
  // The texts given to the recalculation are written with the totals; the second of them lands in
  // remarkb.
  EXPECT_EQ(field("tsrvh", "unq", unq, "remarkb"), "SECOND");
  // A memo not stored writes nothing.
  EXPECT_FALSE(recalcMemo(session, ctx, "009999", "", "").found);
}

// ---- leaving the entry

TEST_F(MemoSave, LeavingAMemoWithoutLinesDeletesItsHeader) {
  // leaveMemo returns true when it removed the header and false when the memo stays. Both ways of
  // having no lines are tried: a memo that never had one, and a memo whose only line was deleted.
  const auto ctx = context(DocumentKind::WRR);
  const std::string bare = newMemo(DocumentKind::WRR, "20240610", 1);
  EXPECT_TRUE(leaveMemo(session, ctx, bare));
  EXPECT_EQ(count("tsrvh", "unq", bare), 0);
  // After the last line's Del.
  const std::string unq = newMemo(DocumentKind::WRR, "20240610", 2);
  const MemoLineResult l = saveMemoLine(session, ctx, unq, "", line(kCharger, 1));
  // With a line present leaving must change nothing. This also shows that the later true comes
  // from the deleted line and not from the memo itself.
  EXPECT_FALSE(leaveMemo(session, ctx, unq));
  EXPECT_EQ(count("tsrvh", "unq", unq), 1);
  ASSERT_TRUE(deleteMemoLine(session, ctx, l.eunq));
  EXPECT_TRUE(leaveMemo(session, ctx, unq));
  EXPECT_EQ(count("tsrvh", "unq", unq), 0);
}

// ---- lines

TEST_F(MemoSave, AnUnpricedModelGetsAPriceRowOfItsRateAndAPricedOneKeepsItsRow) {
  // No price exists for the charger at the start. The first line therefore makes rate row
  // 000000001 from its own rate and points to it through f_mrate. The second line names that row,
  // so no other is made and the count stays at one.
  const auto ctx = context(DocumentKind::WRR);
  const std::string unq = newMemo(DocumentKind::WRR, "20240610", 1);
  const MemoLineResult unpriced = saveMemoLine(session, ctx, unq, "", line(kCharger, 2));
  ASSERT_TRUE(unpriced.saved);
  ASSERT_EQ(unpriced.priceRowMade, "000000001");
  EXPECT_EQ(field("tsrvl", "eunq", unpriced.eunq, "f_mrate"), "000000001");
  // The line's rate goes into pvatpaid and pvr, while pv stays zero. The row takes effect today
  // and names no pack, although the line itself has one.
  EXPECT_DOUBLE_EQ(number("rate", {{"code", "000000001"}}, "pvatpaid"), 10.5);
  EXPECT_DOUBLE_EQ(number("rate", {{"code", "000000001"}}, "pvr"), 10.5);
  EXPECT_DOUBLE_EQ(number("rate", {{"code", "000000001"}}, "pv"), 0.0);
  EXPECT_EQ(field("rate", "code", "000000001", "effdate"), lines::todayStored());
  EXPECT_EQ(field("rate", "code", "000000001", "f_mpack"), "");
  // Two boxes at 10.50 make 21.00.
  EXPECT_DOUBLE_EQ(number("tsrvl", {{"eunq", unpriced.eunq}}, "amt"), 21.0);

  MemoLineEntry priced = line(kCharger, 1);
  // Naming the price row is what marks the model as priced for the save. The line must then keep
  // that same row.
  priced.priceRow = "000000001";
  const MemoLineResult again = saveMemoLine(session, ctx, unq, "", priced);
  EXPECT_EQ(again.priceRowMade, "");
  EXPECT_EQ(field("tsrvl", "eunq", again.eunq, "f_mrate"), "000000001");
  EXPECT_EQ(count("rate", "f_mprd", kCharger), 1);
}

struct CaptureCase {
  const char* name;
  const char* product;
  bool capture;
};
void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class MemoCapture : public MemoSave, public ::testing::WithParamInterface<CaptureCase> {};

// Whether serials are asked for is decided from two product flags together: kept per serial, and
// not a service. Q00001 has both flags set, so it shows that the service flag wins. The expected
// number is the line's quantity, 3, even where no capture follows.
TEST_P(MemoCapture, OnlySerialKeptGoodsThatAreNoServiceAskForSerials) {
  const std::string unq = newMemo(DocumentKind::WCI, "20240610", 1);
  const MemoLineResult r = saveMemoLine(session, context(DocumentKind::WCI), unq, "", line(GetParam().product, 3, kPcs));
  ASSERT_TRUE(r.saved) << messages();
  EXPECT_EQ(r.serialCapture, GetParam().capture);
  EXPECT_EQ(r.expectedSerials, 3);
}

INSTANTIATE_TEST_SUITE_P(Products, MemoCapture,
                         ::testing::Values(CaptureCase{"SerialKeptPhone", kPhone, true},
                                           CaptureCase{"Charger", kCharger, false},
                                           CaptureCase{"ServiceProduct", kService, false},
                                           CaptureCase{"SerialKeptServiceProduct", "Q00001", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both memos can be number 1 because they are in different books. The goods' party is set to
// kCentre while the memo's party is kRetailer, so the stored f_mas2 tells which one the save used:
// the memo's on WCR, the chosen one on WRR.
TEST_F(MemoSave, ThePartsVariantTakesTheMemosPartyOnWcrAndTheChosenOneElsewhere) {
  for (DocumentKind kind : {DocumentKind::WCR, DocumentKind::WRR}) {
    const auto ctx = context(kind);
    const std::string unq = newMemo(kind, "20240610", 1);
    MemoLineEntry e = line(kCharger, 1);
    e.parts = true;
    e.partyOfGoods = kCentre;
    e.callno = "CALL-9";
    e.calldate = "20240611";
    const MemoLineResult r = saveMemoLine(session, ctx, unq, "", e);
    ASSERT_TRUE(r.saved) << messages();
    EXPECT_EQ(field("tsrvl", "eunq", r.eunq, "f_mas2"), kind == DocumentKind::WCR ? kRetailer : kCentre);
    EXPECT_EQ(field("tsrvl", "eunq", r.eunq, "callno"), "CALL-9");
    EXPECT_EQ(field("tsrvl", "eunq", r.eunq, "calldate"), "20240611");
    // The parts variant takes no price: the line names no price row, and the count after the loop
    // shows that none was made for the unpriced charger either.
    EXPECT_EQ(field("tsrvl", "eunq", r.eunq, "f_mrate"), "");
  }
  EXPECT_EQ(count("rate", "f_mprd", kCharger), 0);
}

// One way to spoil an accepted line, with the message and the box expected for it.
struct LineInputCase {
  const char* name;
  std::function<void(MemoLineEntry&)> change;
  const char* message;
  const char* focus;
};
void PrintTo(const LineInputCase& c, std::ostream* os) { *os << c.name; }

class MemoLineInput : public MemoSave, public ::testing::WithParamInterface<LineInputCase> {};

// The charger has no price, so an accepted line would add a rate row as well. Counting both tables
// shows that the refusal comes before either write.
TEST_P(MemoLineInput, IsRefusedAndNothingIsWritten) {
  const std::string unq = newMemo(DocumentKind::WRR, "20240610", 1);
  MemoLineEntry e = line(kCharger, 1);
  GetParam().change(e);
  const MemoLineResult r = saveMemoLine(session, context(DocumentKind::WRR), unq, "", e);
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(lastMessage(), GetParam().message);
  EXPECT_EQ(r.focus, GetParam().focus);
  EXPECT_EQ(count("tsrvl", "unq", unq), 0);
  EXPECT_EQ(count("rate", "f_mprd", kCharger), 0);
}

// The limits at work: 100000 has six digits, 1.005 has a third decimal, and 10000000 has eight
// digits before the point. ZZZZZZ is a code without a product.
INSTANTIATE_TEST_SUITE_P(
    Boxes, MemoLineInput,
    ::testing::Values(
        LineInputCase{"NoModel", [](MemoLineEntry& e) { e.product = "ZZZZZZ"; }, kNoModel, "model"},
        LineInputCase{"ZeroQty", [](MemoLineEntry& e) { e.qty = 0; }, kZeroQty, "qty"},
        LineInputCase{"SixDigitQty", [](MemoLineEntry& e) { e.qty = 100000; }, kBadQty, "qty"},
        LineInputCase{"RateOfThreeDecimals", [](MemoLineEntry& e) { e.rate = Decimal::ofStored("1.005"); }, kBadRate,
                      "rate"},
        LineInputCase{"RateOfEightPlaces", [](MemoLineEntry& e) { e.rate = Decimal::ofStored("10000000"); }, kBadRate,
                      "rate"},
        LineInputCase{"CallNoOfSixteen",
                      [](MemoLineEntry& e) {
                        // The call number goes with the parts variant, so the case switches that
                        // on before giving sixteen characters.
                        e.parts = true;
                        e.callno = "1234567890123456";
                      },
                      kBadCallNo, "callno"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each product lacks exactly one of the two things, so each message can be tied to its cause. They
// are added after SetUp, so N00002 really has no tax category.
TEST_F(MemoSave, AModelWithoutMakeOrCategoryIsRefused) {
  add("prd", {{"code", "N00001"}, {"name", "NO MAKE"}, {"f_mstcat", "T01"}});
  add("prd", {{"code", "N00002"}, {"name", "NO CATEGORY"}, {"f_mcmpny", kMake}});
  const std::string unq = newMemo(DocumentKind::WRR, "20240610", 1);
  EXPECT_FALSE(saveMemoLine(session, context(DocumentKind::WRR), unq, "", line("N00001", 1)).saved);
  EXPECT_EQ(lastMessage(), kNoMake);
  EXPECT_FALSE(saveMemoLine(session, context(DocumentKind::WRR), unq, "", line("N00002", 1)).saved);
  EXPECT_EQ(lastMessage(), kNoTaxCategory);
}

TEST_F(MemoSave, ALineRefusedForItsRightWritesNothing) {
  // The memo is made while the user still has the full right. Lowering the right first could stop
  // the test at the header instead of the line.
  const std::string unq = newMemo(DocumentKind::WRR, "20240610", 1);
  engine::Table& rights = stock::testing::tableOf(session, "udata");
  for (rights.goTop(); !rights.eof(); rights.skip())
    if (rights.trimmed("fcd") == "srvmanage") rights.replace("lv", engine::Value(5.0));
  // Neither the line nor a price row for the unpriced charger may appear, so the right has to be
  // checked before the save writes its first row.
  EXPECT_FALSE(saveMemoLine(session, context(DocumentKind::WRR), unq, "", line(kCharger, 1)).saved);
  EXPECT_EQ(lastMessage(), "You are not authorized");
  EXPECT_EQ(count("tsrvl", "unq", unq), 0);
  EXPECT_EQ(count("rate", "f_mprd", kCharger), 0);
}

// Serial rows belong to a product, so they are kept when the line is saved again with the same
// model and dropped when the model changes from phone to charger.
TEST_F(MemoSave, AnotherModelDropsTheLinesSerialRowsAndDelTakesEveryRow) {
  const auto ctx = context(DocumentKind::WRR);
  const std::string unq = newMemo(DocumentKind::WRR, "20240610", 1);
  const MemoLineResult l = saveMemoLine(session, ctx, unq, "", line(kPhone, 2, kPcs));
  ASSERT_TRUE(saveMemoSerial(session, ctx, unq, l.eunq, "", kSerial1, 1).saved);
  ASSERT_TRUE(saveMemoSerial(session, ctx, unq, l.eunq, "", kSerial2, 1).saved);
  // The same model again keeps them.
  ASSERT_TRUE(saveMemoLine(session, ctx, unq, l.eunq, line(kPhone, 2, kPcs)).saved);
  EXPECT_EQ(memoSerialCount(session, ctx, l.eunq), 2);
  ASSERT_TRUE(saveMemoLine(session, ctx, unq, l.eunq, line(kCharger, 2)).saved);
  EXPECT_EQ(memoSerialCount(session, ctx, l.eunq), 0);
  // A stray serial row on the charger line goes with the line's Del.
  memoSerial("0000000077", l.eunq, unq, kSerial1);
  // The charger is not kept per serial, yet the row must go. The delete therefore has to work by
  // the line's key and not ask the product first.
  ASSERT_TRUE(deleteMemoLine(session, ctx, l.eunq));
  EXPECT_EQ(count("tsrvd", "eunq", l.eunq), 0);
  EXPECT_EQ(count("tsrvl", "eunq", l.eunq), 0);
}

// ---- serial rows

TEST_F(MemoSave, SerialRowKeysFollowTheHighestOfAnyMemoAndAQtyTwoRowCountsOnce) {
  const auto ctx = context(DocumentKind::WRR);
  memo("000009", "WRI", 1, "20240601");
  // This row belongs to another memo in another book and holds the highest key, 41. The next key
  // must be 42, because erunq is unique over the whole table and not per memo.
  memoSerial("0000000041", "000000999", "000009", kSerial2);
  const std::string unq = newMemo(DocumentKind::WRR, "20240610", 1);
  const MemoLineResult l = saveMemoLine(session, ctx, unq, "", line(kPhone, 3, kPcs));
  const SerialSaveResult first = saveMemoSerial(session, ctx, unq, l.eunq, "", kSerial1, 2);
  ASSERT_TRUE(first.saved) << messages();
  EXPECT_EQ(first.erunq, "0000000042");
  EXPECT_DOUBLE_EQ(number("tsrvd", {{"erunq", "0000000042"}}, "qty"), 2.0);
  // The count is of rows, not of their quantities: one row with a quantity of 2 counts as one.
  EXPECT_EQ(memoSerialCount(session, ctx, l.eunq), 1);
  // The same serial twice on the line is refused; a Qty of 0 counts as 1.
  EXPECT_FALSE(saveMemoSerial(session, ctx, unq, l.eunq, "", kSerial1, 1).saved);
  EXPECT_EQ(lastMessage(), "Duplicate Serial No. Entered");
  const SerialSaveResult second = saveMemoSerial(session, ctx, unq, l.eunq, "", kSerial2, 0);
  ASSERT_TRUE(second.saved);
  EXPECT_DOUBLE_EQ(number("tsrvd", {{"erunq", second.erunq}}, "qty"), 1.0);
  // Across memos a unit repeats by design: serial S2 is on memo 000009 too.
  EXPECT_EQ(count("tsrvd", "f_mbatch", kSerial2), 2);
  // A blank serial is refused with its own message, and a quantity of 1000 is not taken either.
  // The count that follows shows that neither attempt left a row.
  EXPECT_FALSE(saveMemoSerial(session, ctx, unq, l.eunq, "", "", 1).saved);
  EXPECT_EQ(lastMessage(), kNothingToSave);
  EXPECT_FALSE(saveMemoSerial(session, ctx, unq, l.eunq, "", kSerial2, 1000).saved);
  // Three rows wanted, two held; the line cut to 2 still holds two.
  EXPECT_EQ(memoSerialCount(session, ctx, l.eunq), 2);
  // Deleting by erunq removes this one row; the line's first serial row stays.
  ASSERT_TRUE(deleteMemoSerial(session, ctx, second.erunq));
  EXPECT_EQ(memoSerialCount(session, ctx, l.eunq), 1);
}

TEST_F(MemoSave, TheCaptureOffersEverySerialOfTheProduct) {
  // The choices come from the serial master, so no memo has to exist. They are listed in order of
  // the serial text, which batch holds.
  const auto choices = serialChoices(session, kPhone);
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].batch, "S1");
  EXPECT_EQ(choices[1].batch, "S2");
}

// ---- WCR lines through the saves: the running stock stays the count's

TEST_F(MemoSave, WcrLinesSavedChangedAndDeletedKeepTheStockCheckClean) {
  // Each save and delete adjusts the running stock as it goes, while stockDifferences counts it
  // afresh from the rows. Comparing the two after each step shows at which one they part.
  const auto ctx = context(DocumentKind::WCR);
  const std::string unq = newMemo(DocumentKind::WCR, "20240610", 1);
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list.
  auto clean = [&](const char* when) {
    const auto d = stock::stockDifferences(session, "");
    EXPECT_TRUE(d.empty()) << when << ": " << d.front().table << " " << d.front().row << " " << d.front().field
                           << " is " << d.front().running << ", counted " << d.front().counted;
  };
  const MemoLineResult l = saveMemoLine(session, ctx, unq, "", line(kCharger, 4));
  ASSERT_TRUE(l.saved);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kCharger}}, "qty"), 4.0);
  clean("after the save");
  // The same line goes from 4 boxes to 30 pieces. The old effect must be taken back before the new
  // one is added: 30 pieces at 12 to the box are 2 boxes and 6 pieces, stored as 2.06. Without the
  // take-back it would read 6.06.
  ASSERT_TRUE(saveMemoLine(session, ctx, unq, l.eunq, line(kCharger, 30, kPcs)).saved);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kCharger}}, "qty"), 2.06);
  clean("after the change");
  // The phone is kept per serial. Its line, its serial row and the recalculation that rewrites
  // both must not bring the running stock and the count apart.
  const MemoLineResult phone = saveMemoLine(session, ctx, unq, "", line(kPhone, 1, kPcs));
  ASSERT_TRUE(saveMemoSerial(session, ctx, unq, phone.eunq, "", kSerial1, 1).saved);
  recalcMemo(session, ctx, unq, "", "");
  clean("after the serial and the recalculation");
  // Taking back 2.06 must land on exactly zero.
  ASSERT_TRUE(deleteMemoLine(session, ctx, l.eunq));
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kCharger}}, "qty"), 0.0);
  clean("after the line's Del");
  // Lines of the other books never move it.
  const std::string wrr = newMemo(DocumentKind::WRR, "20240610", 1);
  ASSERT_TRUE(saveMemoLine(session, context(DocumentKind::WRR), wrr, "", line(kCharger, 5)).saved);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kCharger}}, "qty"), 0.0);
  clean("after a WRR line");
}

}  // namespace
}  // namespace orv::programs::service::testing

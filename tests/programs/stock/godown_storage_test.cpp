// Goods stored at an outside godown: issue and receipt memos, the received
// quantity every issue line keeps (always the sum of its receive lines,
// also when two seats receive at once), the guards on deletes and edits,
// the refusals of bad input, and what a godown still holds.
#include "programs/stock/godown_storage.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "../inv/document_fixture.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/processes.h"
#include "support/test_company.h"

namespace orv::programs::stock {
namespace {

using inv::testing::addRow;
using inv::testing::tableOf;

// Godowns and owners of goods both live in the mas table and are told apart here by code. These
// codes must match the rows that SetUp adds.
constexpr const char* kWarehouse = "G00001";
constexpr const char* kRiverside = "G00002";
constexpr const char* kAnand = "A00001";
constexpr const char* kBalaji = "A00002";
constexpr const char* kRice = "P00001";
constexpr const char* kWheat = "P00002";
constexpr const char* kBag = "K00001";

Decimal dec(const char* text) { return Decimal::ofStored(text); }

// memo saves a header and returns its key, and issue and receive then add lines under that key.
// What they did is read back in two ways: qtyr takes the received quantity stored on the issue
// line, while leftOn asks the holdings list what remains. For a line of 10 with 4 received these
// give 4 and 6.
class GodownStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    company.open(session);
    // Saving lines and deleting depend on this rights row. The test of missing rights deletes it
    // and then expects refusals.
    addRow(session, "udata", {{"ucode", "ADMIN"}, {"fcd", kGodownMenu}, {"lv", 1}});
    // The browse list joins add1 and city into one address, which a later test expects as "MG
    // ROAD, NAGPUR".
    addRow(session, "mas", {{"code", kWarehouse}, {"name", "CITY WAREHOUSE"}, {"add1", "MG ROAD"}, {"city", "NAGPUR"}});
    addRow(session, "mas", {{"code", kRiverside}, {"name", "RIVERSIDE GODOWN"}, {"atype", 12}});
    addRow(session, "mas", {{"code", kAnand}, {"name", "ANAND TRADERS"}, {"atype", 11}});
    addRow(session, "mas", {{"code", kBalaji}, {"name", "BALAJI STORES"}, {"atype", 11}});
    addRow(session, "prd", {{"code", kRice}, {"name", "RICE"}});
    addRow(session, "prd", {{"code", kWheat}, {"name", "WHEAT"}});
    addRow(session, "mpack", {{"code", kBag}, {"name", "BAG 50 KG"}, {"rate", 1200.0}});
  }
  void TearDown() override { session.workspace().closeAll(); }

  // A serial of 0 means take the number the book proposes next. The empty key passed to the save
  // makes a new memo. The check is an EXPECT because gtest's ASSERT macros need a function that
  // returns void.
  std::string memo(GodownBook book, const char* challan, long slno = 0, const char* godown = kWarehouse) {
    GodownHeaderEntry e;
    e.date = "20240501";
    e.slno = slno != 0 ? slno : proposeGodownMemo(session, book).slno;
    e.party = godown;
    e.challan = challan;
    const GodownStorageSave saved = saveGodownHeader(session, book, "", e);
    EXPECT_TRUE(saved.saved) << lastMessage();
    return saved.key;
  }
  // Weight and rate are left at their defaults, so a test that needs them sets them on the
  // returned entry.
  GodownIssueEntry goods(const char* qty, const char* product = kRice, const char* owner = kAnand) {
    GodownIssueEntry e;
    e.product = product;
    e.owner = owner;
    e.pack = kBag;
    e.qty = dec(qty);
    return e;
  }
  // Expects the save to succeed, so tests of refused issue lines call saveGodownIssueLine
  // directly.
  std::string issue(const std::string& unq, const char* qty, const char* product = kRice, const char* owner = kAnand) {
    const GodownStorageSave saved = saveGodownIssueLine(session, unq, "", goods(qty, product, owner));
    EXPECT_TRUE(saved.saved) << lastMessage();
    return saved.key;
  }
  // Returns the whole result without checking it, because many callers expect a refusal. An empty
  // edit key adds a line, any other key changes that receive line. No product, owner or pack is
  // passed, as those come from the issue line.
  GodownStorageSave receive(const std::string& unq, const std::string& issueLine, const char* qty,
                     const std::string& edit = {}, const char* challan = "CH1") {
    GodownReceiveEntry e;
    e.challan = challan;
    e.issueLine = issueLine;
    e.qty = dec(qty);
    return saveGodownReceiveLine(session, unq, edit, e);
  }
  // Walks the table from the top and reads the stored field itself, independent of the holdings
  // functions. A missing line is reported as a failure at once, since the default value returned
  // could otherwise pass for nothing received.
  Decimal qtyr(const std::string& eunq) {
    engine::Table& t = tableOf(session, "tgdwnl");
    for (t.setOrder(""), t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("eunq") == eunq) return Decimal::ofStored(t.text("qtyr"));
    ADD_FAILURE() << "no issue line " << eunq;
    return {};
  }
  std::size_t rows(const char* alias) { return tableOf(session, alias).count(); }
  // Asks for spent lines too, by passing false, so that a line with nothing left is found and
  // gives zero. It works only for lines issued under challan CH1.
  Decimal leftOn(const std::string& eunq) {
    for (const GodownHolding& h : godownHoldingsByChallan(session, "CH1", "", false))
      if (h.eunq == eunq) return h.left;
    ADD_FAILURE() << "issue line " << eunq << " not listed";
    return {};
  }
  // Passing true drops lines with nothing left, and the empty godown code searches all godowns.
  std::vector<std::string> openUnder(const char* challan) {
    std::vector<std::string> keys;
    for (const GodownHolding& h : godownHoldingsByChallan(session, challan, "", true)) keys.push_back(h.eunq);
    return keys;
  }
  // Gives the title and text of the latest message, or an empty string when none was shown. Tests
  // compare it with the expected refusal and also print it when a save fails unexpectedly.
  std::string lastMessage() const {
    const auto m = ui.callsOf(ScriptedUi::Kind::Message);
    return m.empty() ? std::string() : m.back().title + ": " + m.back().text;
  }

  // session takes ui in its constructor, so ui has to be declared earlier. Destruction runs the
  // other way and ends with company.
  orv::testing::TestCompany company{"orv_godown_storage"};
  ScriptedUi ui;
  Session session{ui};
};

TEST_F(GodownStorage, ReceiptsAreHeldToWhatTheIssueLineStillHolds) {
  const std::string issued = memo(GodownBook::Issue, "CH1");
  const std::string line = issue(issued, "10");
  const std::string back = memo(GodownBook::Receipt, "R1");
  const GodownStorageSave four = receive(back, line, "4");
  ASSERT_TRUE(four.saved) << lastMessage();
  EXPECT_EQ(qtyr(line), Decimal::whole(4));
  EXPECT_EQ(leftOn(line), Decimal::whole(6)) << "6 offered";

  // Only 6 of the 10 are left, so 7 must be refused whole: no line is added and the stored 4 does
  // not move.
  EXPECT_FALSE(receive(back, line, "7").saved);
  EXPECT_EQ(lastMessage(), std::string("ORV::Error: ") + kGodownShort);
  EXPECT_EQ(rows("tgdrl"), 1u) << "nothing written";
  EXPECT_EQ(qtyr(line), Decimal::whole(4));

  // Exactly what is left is accepted, 4 + 6 = 10, so the limit itself is allowed.
  const GodownStorageSave six = receive(back, line, "6");
  ASSERT_TRUE(six.saved) << lastMessage();
  EXPECT_EQ(qtyr(line), Decimal::whole(10));
  EXPECT_TRUE(openUnder("CH1").empty()) << "a fully received line is no longer offered";

  // The issue line and its memo stay while anything is received against them.
  EXPECT_EQ(deleteGodownLine(session, GodownBook::Issue, line), GodownStorageDelete::Refused);
  // The refusal for a line is titled as information and the one for the memo as an error, so the
  // two titles are compared separately.
  EXPECT_EQ(lastMessage(), std::string("ORV::Info: ") + kGodownLineReceived);
  EXPECT_EQ(deleteGodownMemo(session, GodownBook::Issue, issued), GodownStorageDelete::Refused);
  EXPECT_EQ(lastMessage(), std::string("ORV::Error: ") + kGodownSomeReceived);
  EXPECT_EQ(rows("tgdwnl"), 1u);

  // Changing the line of 4 on the same issue line: its own 4 are held again.
  EXPECT_FALSE(receive(back, line, "5", four.key).saved);
  // With 10 of 10 received, the edited line gives back its own 4, so up to 4 fits and 5 does not.
  // The refusal must not leave those 4 taken off.
  EXPECT_EQ(qtyr(line), Decimal::whole(10)) << "a refused edit leaves the received quantity";
  // The edit replaces the old quantity instead of adding to it: 10 - 4 + 3 = 9. One is left again,
  // so the line is offered once more.
  ASSERT_TRUE(receive(back, line, "3", four.key).saved) << lastMessage();
  EXPECT_EQ(qtyr(line), Decimal::whole(9));
  EXPECT_EQ(openUnder("CH1"), std::vector<std::string>{line});

  // The receive lines have to go first. Each gives back its quantity, 9 - 3 = 6 and then 6 - 6 =
  // 0, and only at zero can the issue line be deleted.
  EXPECT_EQ(deleteGodownLine(session, GodownBook::Receipt, four.key), GodownStorageDelete::Deleted);
  EXPECT_EQ(deleteGodownLine(session, GodownBook::Receipt, six.key), GodownStorageDelete::Deleted);
  EXPECT_TRUE(qtyr(line).isZero());
  EXPECT_EQ(deleteGodownLine(session, GodownBook::Issue, line), GodownStorageDelete::Deleted);
}

TEST_F(GodownStorage, DeletingAReceiptMemoGivesBackEachOfItsLines) {
  const std::string issued = memo(GodownBook::Issue, "CH1");
  const std::string line = issue(issued, "10");
  const std::string other = issue(issued, "2.5", kWheat);
  const std::string back = memo(GodownBook::Receipt, "R1");
  // Two lines of the same memo draw on one issue line. Deleting the memo must give back both, 5 -
  // 3 - 2 = 0, and also the 0.5 on the other line.
  ASSERT_TRUE(receive(back, line, "3").saved);
  ASSERT_TRUE(receive(back, line, "2").saved);
  ASSERT_TRUE(receive(back, other, "0.5").saved);
  EXPECT_EQ(qtyr(line), Decimal::whole(5));
  EXPECT_EQ(qtyr(other), dec("0.5"));

  EXPECT_EQ(deleteGodownMemo(session, GodownBook::Receipt, back), GodownStorageDelete::Deleted);
  EXPECT_TRUE(qtyr(line).isZero()) << qtyr(line);
  EXPECT_TRUE(qtyr(other).isZero());
  EXPECT_EQ(rows("tgdrl"), 0u);
  EXPECT_EQ(rows("tgdrh"), 0u);
  // With nothing received any more, the issue memo goes whole.
  EXPECT_EQ(deleteGodownMemo(session, GodownBook::Issue, issued), GodownStorageDelete::Deleted);
  EXPECT_EQ(rows("tgdwnl"), 0u);
  EXPECT_EQ(rows("tgdwnh"), 0u);
}

TEST_F(GodownStorage, AReceiveLineMovedToAnotherIssueLineMovesItsQuantity) {
  const std::string issued = memo(GodownBook::Issue, "CH1");
  const std::string rice = issue(issued, "10");
  const std::string wheat = issue(issued, "8", kWheat);
  const std::string back = memo(GodownBook::Receipt, "R1");
  const GodownStorageSave taken = receive(back, rice, "5");
  ASSERT_TRUE(taken.saved);
  // What the new issue line holds alone decides.
  EXPECT_FALSE(receive(back, wheat, "9", taken.key).saved);
  // The 5 held from the rice line do not count towards the wheat line. It holds 8, so 9 is
  // refused, and the rice line must keep its 5 after the failed move.
  EXPECT_EQ(lastMessage(), std::string("ORV::Error: ") + kGodownShort);
  EXPECT_EQ(qtyr(rice), Decimal::whole(5));
  // Taking all 8 succeeds. The old issue line drops from 5 to 0 in the same save, otherwise the
  // quantity would count on both lines.
  ASSERT_TRUE(receive(back, wheat, "8", taken.key).saved) << lastMessage();
  EXPECT_TRUE(qtyr(rice).isZero());
  EXPECT_EQ(qtyr(wheat), Decimal::whole(8));
  // The receive line is changed in place, so the memo still has one line, now pointing at the
  // wheat issue line.
  const auto lines = godownLines(session, GodownBook::Receipt, back);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].eiunq, wheat);
  EXPECT_EQ(lines[0].product, kWheat) << "item, owner and pack are the new issue line's";
}

TEST_F(GodownStorage, AnIssueLineWithReceiptsKeepsItsGoodsAndCannotGoBelowThem) {
  const std::string issued = memo(GodownBook::Issue, "CH1");
  const std::string line = issue(issued, "10");
  const std::string back = memo(GodownBook::Receipt, "R1");
  ASSERT_TRUE(receive(back, line, "4").saved);
  // 3.999 is below the 4 already received by the smallest step that three decimals allow, so this
  // tests the limit right at its edge.
  EXPECT_FALSE(saveGodownIssueLine(session, issued, line, goods("3.999")).saved);
  EXPECT_EQ(lastMessage(), std::string("ORV::Error: ") + kGodownBelowReceived);
  // The quantity stays at 10 here, so the change of product alone causes the refusal. The next
  // save does the same with the owner.
  EXPECT_FALSE(saveGodownIssueLine(session, issued, line, goods("10", kWheat)).saved);
  EXPECT_EQ(lastMessage(), std::string("ORV::Error: ") + kGodownFixedByReceipts);
  EXPECT_FALSE(saveGodownIssueLine(session, issued, line, goods("10", kRice, kBalaji)).saved);
  // Lowering the line to exactly what came back is allowed and leaves 4 - 4 = 0.
  ASSERT_TRUE(saveGodownIssueLine(session, issued, line, goods("4")).saved) << lastMessage();
  EXPECT_TRUE(leftOn(line).isZero());
}

TEST_F(GodownStorage, SerialNumbersAreProposedAndKeptApartPerBook) {
  EXPECT_EQ(proposeGodownMemo(session, GodownBook::Issue).slno, 1);
  // Using 7 in an empty book shows that the proposal follows the number in use and does not fill
  // the gap below it: 8 comes next, not 1. The godown of that memo is proposed again too.
  memo(GodownBook::Issue, "CH1", 7, kRiverside);
  const GodownProposal next = proposeGodownMemo(session, GodownBook::Issue);
  EXPECT_EQ(next.slno, 8);
  EXPECT_EQ(next.party, kRiverside);
  EXPECT_EQ(proposeGodownMemo(session, GodownBook::Receipt).slno, 1) << "each book numbers its own";

  // Date and godown differ from the first memo 7, so the number alone makes this a duplicate
  // within its book.
  GodownHeaderEntry again;
  again.date = "20240502";
  again.slno = 7;
  again.party = kWarehouse;
  const GodownStorageSave refused = saveGodownHeader(session, GodownBook::Issue, "", again);
  EXPECT_FALSE(refused.saved);
  EXPECT_EQ(refused.focus, "slno");
  // Header refusals are titled with a single colon, "ORV:Error", while line refusals use
  // "ORV::Error". The comparison is exact, so the two must not be swapped.
  EXPECT_EQ(lastMessage(), std::string("ORV:Error: ") + kGodownDuplicate);
  EXPECT_EQ(rows("tgdwnh"), 1u);
  EXPECT_TRUE(saveGodownHeader(session, GodownBook::Receipt, "", again).saved) << "GDR has no memo 7";
}

TEST_F(GodownStorage, TheRecalculationCopiesTheHeaderAndTotalsExactly) {
  // The branch has to be set before the memo is saved, because the lines are later expected to
  // carry it.
  session.globals().branchcode = "000003";
  // The blanks and small letters are deliberate: the lines must end up with CH/9.
  const std::string issued = memo(GodownBook::Issue, " ch/9 ");
  GodownIssueEntry a = goods("2.5"), b = goods("3", kWheat);
  a.weight = dec("10.25");
  b.weight = dec("4");
  ASSERT_TRUE(saveGodownIssueLine(session, issued, "", a).saved);
  ASSERT_TRUE(saveGodownIssueLine(session, issued, "", b).saved);
  // The totals are sums over both lines: 2.5 + 3 = 5.5 for quantity and 10.25 + 4 = 14.25 for
  // weight.
  const GodownStorageTotals t = recalcGodownMemo(session, GodownBook::Issue, issued, "FIRST", "");
  EXPECT_TRUE(t.found);
  EXPECT_EQ(t.qty, dec("5.5"));
  EXPECT_EQ(t.weight, dec("14.25"));
  const auto lines = godownLines(session, GodownBook::Issue, issued);
  // godownLineTotals adds up a list already read, and must agree with what the recalculation
  // returned.
  EXPECT_EQ(godownLineTotals(lines).qty, dec("5.5"));
  ASSERT_EQ(lines.size(), 2u);
  engine::Table& l = tableOf(session, "tgdwnl");
  for (l.setOrder(""), l.goTop(); !l.eof(); l.skip()) {
    EXPECT_EQ(l.trimmed("f_mbrnch"), "000003") << "the working branch on every line";
    EXPECT_EQ(l.trimmed("challan"), "CH/9") << "the header's challan, trimmed and in upper case";
    EXPECT_EQ(l.trimmed("f_mas"), kWarehouse);
  }

  // A receive line keeps the challan it was picked under when the issue's changes.
  const std::string back = memo(GodownBook::Receipt, "R1");
  ASSERT_TRUE(receive(back, lines[0].eunq, "1", {}, "CH/9").saved) << lastMessage();
  // Passing the memo's own key makes this an edit, so keeping serial 1 does not count as a
  // duplicate of itself.
  GodownHeaderEntry changed;
  changed.date = "20240501";
  changed.slno = 1;
  changed.party = kWarehouse;
  changed.challan = "CH/10";
  ASSERT_TRUE(saveGodownHeader(session, GodownBook::Issue, issued, changed).saved);
  // The recalculation is run after the header save, and by then the issue lines must show the new
  // challan.
  recalcGodownMemo(session, GodownBook::Issue, issued, "", "");
  for (l.setOrder(""), l.goTop(); !l.eof(); l.skip()) EXPECT_EQ(l.trimmed("challan"), "CH/10");
  const auto received = godownLines(session, GodownBook::Receipt, back);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].challan, "CH/9");
  // A receive line is tied to its issue line by key and not by challan, so after the change the
  // link holds and the received 1 still counts.
  EXPECT_EQ(received[0].eiunq, lines[0].eunq);
  EXPECT_EQ(qtyr(lines[0].eunq), Decimal::whole(1));
}

// ---- what a godown holds

struct GodownHoldingCase {
  // Becomes the last part of the test's name, which gtest requires to be unique and free of blanks
  // and punctuation.
  const char* name;
  const char* challan;
  // An empty code means all godowns.
  const char* godown;
  std::vector<std::string> items;  // "item/left", in list order
};
// gtest calls this to describe a parameter. Without it a failure would print the raw bytes of the
// struct.
void PrintTo(const GodownHoldingCase& c, std::ostream* os) { *os << c.name; }

class GodownStorageHoldings : public GodownStorage, public ::testing::WithParamInterface<GodownHoldingCase> {};

TEST_P(GodownStorageHoldings, ListsTheGodownsOpenLinesOfTheChallan) {
  // At the warehouse: CH1 wheat 5 (2 back) and rice 3 (all back), and a line
  // without challan; at the riverside godown CH1 rice 4.
  const std::string ch1 = memo(GodownBook::Issue, "CH1");
  const std::string wheat = issue(ch1, "5", kWheat, kBalaji);
  const std::string rice = issue(ch1, "3");
  const std::string none = memo(GodownBook::Issue, "");
  issue(none, "1.5");
  const std::string river = memo(GodownBook::Issue, "CH1", 0, kRiverside);
  issue(river, "4");
  const std::string back = memo(GodownBook::Receipt, "R1");
  // This leaves 5 - 2 = 3 of the wheat and 3 - 3 = 0 of the warehouse rice, so that rice line must
  // not show up in any case below.
  ASSERT_TRUE(receive(back, wheat, "2").saved);
  ASSERT_TRUE(receive(back, rice, "3").saved);

  const GodownHoldingCase& c = GetParam();
  std::vector<std::string> listed;
  // Only open lines are asked for. Each becomes text such as WHEAT/3.000, so one comparison covers
  // item, remaining quantity and order.
  for (const GodownHolding& h : godownHoldingsByChallan(session, c.challan, c.godown, true))
    listed.push_back(h.productName + "/" + h.left.text());
  EXPECT_EQ(listed, c.items);
}

// Blanks around the searched challan are ignored but letter case is not. Challans are stored in
// capitals, so searching for ch1 finds nothing. An empty challan is a search for lines without
// one, whereas an empty godown lifts that filter.
INSTANTIATE_TEST_SUITE_P(
    Cases, GodownStorageHoldings,
    ::testing::Values(GodownHoldingCase{"OnlyWhatIsLeftAtThatGodown", "CH1", kWarehouse, {"WHEAT/3.000"}},
                      GodownHoldingCase{"BlanksAroundTheChallanDoNotMatter", "  CH1 ", kWarehouse, {"WHEAT/3.000"}},
                      GodownHoldingCase{"AnotherLetterCaseFindsNothing", "ch1", kWarehouse, {}},
                      GodownHoldingCase{"ABlankChallanListsLinesWithoutOne", "", kWarehouse, {"RICE/1.500"}},
                      GodownHoldingCase{"EveryGodownByItemName", "CH1", "", {"RICE/4.000", "WHEAT/3.000"}},
                      GodownHoldingCase{"TheOtherGodownOnly", "CH1", kRiverside, {"RICE/4.000"}}),
    [](const ::testing::TestParamInfo<GodownHoldingCase>& info) { return std::string(info.param.name); });

TEST_F(GodownStorage, TheItemPageListsOneProductAtTheGodownByChallan) {
  // CH2 is saved before CH1, so the expected CH1, CH2 shows that the list is sorted by challan and
  // not by entry. The rice line of 9 is there to be filtered out by product.
  const std::string b = memo(GodownBook::Issue, "CH2");
  issue(b, "2", kWheat);
  const std::string a = memo(GodownBook::Issue, "CH1");
  const std::string gone = issue(a, "1", kWheat);
  issue(a, "9");
  const std::string back = memo(GodownBook::Receipt, "R1");
  ASSERT_TRUE(receive(back, gone, "1").saved);
  std::vector<std::string> open, all;
  for (const GodownHolding& h : godownHoldingsOfProduct(session, kWheat, kWarehouse, true)) open.push_back(h.challan);
  for (const GodownHolding& h : godownHoldingsOfProduct(session, kWheat, kWarehouse, false)) all.push_back(h.challan);
  EXPECT_EQ(open, std::vector<std::string>{"CH2"});
  EXPECT_EQ(all, (std::vector<std::string>{"CH1", "CH2"})) << "the receive screen's item page lists spent lines too";
}

// ---- bad input

struct GodownBadLineCase {
  // Each case pairs one faulty entry with the message it must raise and the box that must get the
  // focus.
  const char* name;
  GodownIssueEntry entry;
  const char* message;
  const char* focus;
};
void PrintTo(const GodownBadLineCase& c, std::ostream* os) { *os << c.name; }

// Product, owner and pack are valid codes, so a refusal can only come from the quantity, weight,
// rate, stamp or remark that the case sets.
GodownIssueEntry badLine(const char* qty, const char* weight = "0", const char* rate = "0", std::string stamp = {},
                         std::string remark = {}) {
  GodownIssueEntry e;
  e.product = kRice;
  e.owner = kAnand;
  e.pack = kBag;
  e.qty = dec(qty);
  e.weight = dec(weight);
  e.rate = dec(rate);
  e.stamp = stamp;
  e.remark = remark;
  return e;
}

class GodownStorageBadLines : public GodownStorage, public ::testing::WithParamInterface<GodownBadLineCase> {};

TEST_P(GodownStorageBadLines, AreRefusedAtTheBoxWithNothingWritten) {
  const std::string issued = memo(GodownBook::Issue, "CH1");
  const GodownBadLineCase& c = GetParam();
  // The empty line key asks for a new line, so a refusal must leave the table of issue lines at
  // zero rows.
  const GodownStorageSave r = saveGodownIssueLine(session, issued, "", c.entry);
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(r.focus, c.focus);
  EXPECT_EQ(lastMessage(), std::string("ORV::Error: ") + c.message);
  EXPECT_EQ(rows("tgdwnl"), 0u);
}

// The cases sit just past a limit: 100000000 is the first quantity with nine digits before the
// point, and 31 and 51 characters are one too many. Surplus decimals are refused, not rounded, so
// 1.0005 does not become 1.001 or 1.000.
INSTANTIATE_TEST_SUITE_P(
    Cases, GodownStorageBadLines,
    ::testing::Values(
        GodownBadLineCase{"ZeroQty", badLine("0"), kGodownZeroQty, "qty"},
        GodownBadLineCase{"NegativeQty", badLine("-1"), kGodownBadQty, "qty"},
        GodownBadLineCase{"QtyOfNineDigits", badLine("100000000"), kGodownBadQty, "qty"},
        GodownBadLineCase{"QtyOfFourDecimals", badLine("1.0005"), kGodownBadQty, "qty"},
        GodownBadLineCase{"WeightOfNineDigits", badLine("1", "100000000"), kGodownBadWeight, "weight"},
        GodownBadLineCase{"RateOfEightDigits", badLine("1", "0", "10000000"), kGodownBadRate, "rate"},
        GodownBadLineCase{"RateOfThreeDecimals", badLine("1", "0", "1.005"), kGodownBadRate, "rate"},
        GodownBadLineCase{"StampOf31", badLine("1", "0", "0", std::string(31, 'S')), kGodownBadStamp, "stamp"},
        GodownBadLineCase{"RemarkOf51", badLine("1", "0", "0", "", std::string(51, 'R')), kGodownBadRemark, "remark"}),
    [](const ::testing::TestParamInfo<GodownBadLineCase>& info) { return std::string(info.param.name); });

// Counterpart of the refused lines: the same limits approached from below. Reading the line back
// shows that the values are stored without being rounded or cut short.
TEST_F(GodownStorage, LargestValuesAreTaken) {
  const std::string issued = memo(GodownBook::Issue, "CH1");
  const GodownStorageSave r = saveGodownIssueLine(
      session, issued, "", badLine("99999999.999", "99999999.999", "9999999.99", std::string(30, 'S'), std::string(50, 'R')));
  ASSERT_TRUE(r.saved) << lastMessage();
  const auto lines = godownLines(session, GodownBook::Issue, issued);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].qty, dec("99999999.999"));
  EXPECT_EQ(lines[0].rate, dec("9999999.99"));
  EXPECT_EQ(lines[0].stamp, std::string(30, 'S'));
}

TEST_F(GodownStorage, BadHeadersAndReceiptsAreRefusedWithNothingWritten) {
  GodownHeaderEntry h;
  h.date = "20240501";
  h.party = kWarehouse;
  struct Bad {
    long slno;
    const char* challan;
    const char* message;
  };
  // Serial 0 and the seven-digit 1000000 are both outside the range, and the third case has a
  // valid serial with a challan of 11 characters. The party is valid throughout, so each refusal
  // has a single cause.
  for (const Bad& b : {Bad{0, "", kGodownBadSerial}, Bad{1000000, "", kGodownBadSerial},
                       Bad{1, "ABCDEFGHIJK", kGodownBadChallan}}) {
    h.slno = b.slno;
    h.challan = b.challan;
    EXPECT_FALSE(saveGodownHeader(session, GodownBook::Issue, "", h).saved) << b.message;
    EXPECT_EQ(lastMessage(), std::string("ORV:Error: ") + b.message);
  }
  // Serial and challan are made valid again before the party is cleared, so the message can only
  // be about the party.
  h.slno = 1;
  h.challan = "";
  h.party = "";
  EXPECT_FALSE(saveGodownHeader(session, GodownBook::Issue, "", h).saved);
  EXPECT_EQ(lastMessage(), std::string("ORV:Error: ") + kGodownNoParty);
  EXPECT_EQ(rows("tgdwnh"), 0u);

  const std::string issued = memo(GodownBook::Issue, "CH1");
  const std::string line = issue(issued, "10");
  const std::string back = memo(GodownBook::Receipt, "R1");
  // The issue line and the quantity are good here and only the challan is blank. The checks that
  // follow likewise spoil one value at a time.
  EXPECT_FALSE(receive(back, line, "1", {}, " ").saved);
  EXPECT_EQ(lastMessage(), std::string("ORV::Error: ") + kGodownBlankChallan);
  EXPECT_FALSE(receive(back, "", "1").saved);
  EXPECT_EQ(lastMessage(), std::string("ORV::Error: ") + kGodownNoIssueLine);
  EXPECT_FALSE(receive(back, line, "0").saved);
  EXPECT_EQ(lastMessage(), std::string("ORV::Error: ") + kGodownZeroReceived);
  // An issue line that does not exist gives the same message as asking for too much, since nothing
  // is left on it to receive.
  EXPECT_FALSE(receive(back, "000000999", "1").saved) << "an issue line gone is refused";
  EXPECT_EQ(lastMessage(), std::string("ORV::Error: ") + kGodownShort);
  EXPECT_EQ(rows("tgdrl"), 0u);
  EXPECT_TRUE(qtyr(line).isZero());
}

TEST_F(GodownStorage, WithoutTheMenusRightsNothingIsWritten) {
  // The memo and line are saved while the rights are still there, because the helpers expect
  // success and the deletes need something to act on.
  const std::string issued = memo(GodownBook::Issue, "CH1");
  const std::string line = issue(issued, "10");
  engine::Table& rights = tableOf(session, "udata");
  for (rights.setOrder(""), rights.goTop(); !rights.eof(); rights.skip())
    if (rights.trimmed("fcd") == kGodownMenu) rights.deleteRecord();
  // The removal of the rights is flushed before the calls that are expected to miss them.
  rights.flush();
  EXPECT_FALSE(saveGodownIssueLine(session, issued, "", goods("1")).saved);
  EXPECT_EQ(deleteGodownLine(session, GodownBook::Issue, line), GodownStorageDelete::NotAuthorized);
  EXPECT_EQ(deleteGodownMemo(session, GodownBook::Issue, issued), GodownStorageDelete::NotAuthorized);
  EXPECT_EQ(lastMessage(), "Authorization: You are not authorized");
  EXPECT_EQ(rows("tgdwnl"), 1u);
  EXPECT_EQ(rows("tgdwnh"), 1u);
}

TEST_F(GodownStorage, TheBrowseListIsTheWorkingBranchsAndTheSerialFindContains) {
  // Memo 12 belongs to another branch. If the list did not go by branch it would hold three memos,
  // and the search for 12 could land on the wrong one.
  session.globals().branchcode = "000001";
  memo(GodownBook::Issue, "B", 12);
  session.globals().branchcode = "000002";
  memo(GodownBook::Issue, "A", 3);
  memo(GodownBook::Issue, "C", 120);
  const auto list = godownBrowseList(session, GodownBook::Issue);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].slno, 3);
  EXPECT_EQ(list[0].address, "MG ROAD, NAGPUR");
  // The result is a position in the list, not a serial: memo 3 is at 0 and memo 120 at 1. A blank
  // search text finds nothing and does not match everything.
  EXPECT_EQ(findGodownBySerial(list, "12"), std::optional<std::size_t>(1)) << "120 contains 12; memo 12 is elsewhere";
  EXPECT_EQ(findGodownBySerial(list, " "), std::nullopt);
  std::vector<std::string> challans;
  // The memo list follows the working branch too, so B is missing from it. Its psno carries the
  // challan.
  for (const GodownStorageMemo& m : godownMemoList(session, GodownBook::Issue)) challans.push_back(m.psno);
  EXPECT_EQ(challans, (std::vector<std::string>{"A", "C"}));
}

// ---- two seats

// Two processes each receive, change and delete receive lines at random
// against three issue lines of 10; at the end every issue line's received
// quantity is the sum of its receive lines and never more than was issued.
TEST_F(GodownStorage, TwoSeatsNeverReceiveMoreThanWasIssued) {
  const std::string issued = memo(GodownBook::Issue, "CH1");
  // The three lines differ in product or owner but share one challan, so both seats can draw on
  // any of them under CH1.
  const std::vector<std::string> lines = {issue(issued, "10"), issue(issued, "10", kWheat), issue(issued, "10", kRice, kBalaji)};
  // Each seat gets its own receipt memo, so what they compete for is the quantity left on the
  // shared issue lines.
  const std::vector<std::string> receipts = {memo(GodownBook::Receipt, "R1"), memo(GodownBook::Receipt, "R2")};
  // The tables are closed before the seats start, and each seat opens the company in a session of
  // its own, so neither works through tables this session had open.
  session.workspace().closeAll();

  const std::vector<int> codes = orv::testing::runTogether(2, [&](int seat) {
    ScriptedUi seatUi;
    Session s{seatUi};
    company.open(s);
    // A fixed seed per seat, 1234 and 1235, repeats the same random numbers in each run. How the
    // two processes interleave still varies, so the checks at the end rely on rules and not on
    // exact quantities.
    std::mt19937 random(static_cast<unsigned>(1234 + seat));
    // Holds only keys this seat saved itself, so a seat never changes or deletes the other's
    // receive lines.
    std::vector<std::string> mine;
    // The quantities are large enough to exhaust a line of 10: two receipts of 4.125 leave 1.75,
    // and a third is refused.
    const char* quantities[] = {"1", "2.5", "3", "4.125"};
    for (int step = 0; step < 30; ++step) {
      const int op = static_cast<int>(random() % 4);
      GodownReceiveEntry e;
      e.challan = "CH1";
      e.issueLine = lines[random() % lines.size()];
      e.qty = dec(quantities[random() % 4]);
      // Half of the draws, 0 and 1, add a line. So does any draw while the seat has no line to
      // change or delete.
      if (op <= 1 || mine.empty()) {
        // A refusal is normal once an issue line is used up, so it is not a failure. The key is
        // simply not kept.
        const GodownStorageSave r = saveGodownReceiveLine(s, receipts[static_cast<std::size_t>(seat)], "", e);
        if (r.saved) mine.push_back(r.key);
      } else if (op == 2) {
        // The issue line was drawn afresh, so this may also move the receive line to another one.
        // Its key stays valid whether or not the change is accepted.
        saveGodownReceiveLine(s, receipts[static_cast<std::size_t>(seat)], mine[random() % mine.size()], e);
      } else {
        const std::size_t at = random() % mine.size();
        // The key is dropped only after a real delete, because a line whose delete did not succeed
        // is still there.
        if (deleteGodownLine(s, GodownBook::Receipt, mine[at]) == GodownStorageDelete::Deleted) mine.erase(mine.begin() + static_cast<long>(at));
      }
    }
    s.workspace().closeAll();
    return 0;
  });
  // Both seats must have reached their return of 0, otherwise the sums below would be checked on
  // an unfinished run.
  EXPECT_EQ(codes, (std::vector<int>{0, 0}));

  // The company is opened again here to read what the two processes left in the tables.
  company.open(session);
  std::map<std::string, Decimal> sums;
  engine::Table& received = tableOf(session, "tgdrl");
  // Adds up the receive lines per issue line from the table itself. A key not seen before starts
  // from a default Decimal.
  for (received.setOrder(""), received.goTop(); !received.eof(); received.skip())
    sums[received.trimmed("eiunq")] = sums[received.trimmed("eiunq")] + Decimal::ofStored(received.text("qty"));
  EXPECT_GT(received.count(), 0u) << "the seats received something";
  for (const std::string& line : lines) {
    // The stored quantity must equal the sum. If two seats both read 4 and added 1 and 3 on their
    // own, the field could end at 7 while the lines add up to 8.
    EXPECT_EQ(qtyr(line), sums[line]) << "issue line " << line;
    EXPECT_FALSE(qtyr(line).negative());
    EXPECT_LE(qtyr(line), Decimal::whole(10));
  }
}

}  // namespace
}  // namespace orv::programs::stock

// The service memo family: its kinds and routing, the memo list and
// numbers, the browser's number find, the line list, the one stock rule
// (WCR lines count as received) and the delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "engine/text.h"
#include "programs/inv/browser_actions.h"
#include "programs/service/memo_delete.h"
#include "programs/service/memo_list.h"
#include "programs/service/memo_stock.h"
#include "programs/stock/stock_rebuild.h"
#include "srv_fixture.h"

namespace orv::programs::service::testing {
namespace {

using F = ServiceCompany;

// ---- kinds and routing

struct KindCase {
  // The code doubles as the test name and as the book the routed document must carry.
  const char* code;
  DocumentKind kind;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.code; }

// No company or tables are needed for routing, so this suite has no database fixture.
class ServiceKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(ServiceKinds, RouteToTheServiceTablesUnderTheirOwnBook) {
  const KindCase& c = GetParam();
  // kindFromCode gives an optional, and an empty one is unequal to every kind, so an unknown code
  // fails here. It is an ASSERT because the rest means nothing for a wrong kind.
  ASSERT_EQ(inv::kindFromCode(c.code), c.kind);
  EXPECT_EQ(inv::kindCode(c.kind), c.code);
  EXPECT_TRUE(inv::isServiceKind(c.kind));
  EXPECT_FALSE(inv::isNoteKind(c.kind));
  // The book is left blank, so the router must fill it in from the kind. The checks on bkcode21
  // and bk1 below depend on that.
  const inv::DocumentContext ctx = inv::routeDocument(c.kind, "", inv::BookRow{}, 5, 0, "srvmanage");
  EXPECT_EQ(ctx.family, inv::DocumentFamily::Service);
  EXPECT_EQ(ctx.invflh, "tsrvh");
  EXPECT_EQ(ctx.invfll, "tsrvl");
  EXPECT_EQ(ctx.invflld, "tsrvd");
  // No tax summary, HSN or consignee rows: those roles stay blank.
  EXPECT_EQ(ctx.invflh2, "");
  EXPECT_FALSE(ctx.hasHsnSummary());
  EXPECT_FALSE(ctx.hasConsignee());
  EXPECT_EQ(ctx.bkcode21, c.code);
  EXPECT_EQ(ctx.bk1, c.code);
  EXPECT_EQ(ctx.menuid1, "srvmanage");
  // A memo never posts.
  EXPECT_FALSE(inv::postsToAccounts(ctx));
  // Its book is its kind: another book is refused.
  EXPECT_THROW(inv::routeDocument(c.kind, "S01", inv::BookRow{}, 5, 0), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Books, ServiceKinds,
                         ::testing::Values(KindCase{"WRR", DocumentKind::WRR}, KindCase{"WCI", DocumentKind::WCI},
                                           KindCase{"WCR", DocumentKind::WCR}, KindCase{"WRI", DocumentKind::WRI}),
                         [](const auto& info) { return std::string(info.param.code); });

// The counterpart to ServiceKinds: a test for memos that let other kinds through would send them
// to the service tables. The kind's code is streamed so that a failure names the one at fault in
// the loop.
TEST(ServiceKindsApart, OtherKindsAreNoMemos) {
  for (DocumentKind k : {DocumentKind::SLI, DocumentKind::SIP, DocumentKind::PUR, DocumentKind::SCR})
    EXPECT_FALSE(inv::isMemoKind(k)) << inv::kindCode(k);
}

// ---- numbers and the memo list

TEST(MemoNumbers, StoredRightAlignedSoTextOrderIsNumberOrder) {
  // The stored form is ten characters wide, filled with blanks on the left.
  EXPECT_EQ(storedMemoNumber(25), "        25");
  EXPECT_EQ(storedMemoNumber(1), "         1");
  EXPECT_EQ(storedMemoNumber(999999), "    999999");
  // Compared as text, a plain 9 comes after 10. With the padding the blank before the 9 is
  // compared with the 1 and sorts lower, so 9 comes first.
  EXPECT_LT(storedMemoNumber(9), storedMemoNumber(10));
}

// The only memo is number 7 of WCI. WRR must propose 1 and not 8, which shows that both functions
// look at one book alone.
TEST_F(ServiceCompany, AnEmptyBookListsNothingAndProposesNumberOne) {
  memo("000001", "WCI", 7, "20240610");
  const inv::DocumentContext wrr = context(DocumentKind::WRR);
  EXPECT_TRUE(memoList(session, wrr).empty());
  EXPECT_EQ(proposedMemoNumber(session, wrr), 1);
}

// The rows are stored in an order that matches neither date nor number, so the expected order can
// only come from sorting: first 10 March, then numbers 9, 10 and 11 of 10 June.
TEST_F(ServiceCompany, TheListHoldsTheBooksMemosOfEveryBranchByDateAndNumber) {
  memo("000001", "WRR", 10, "20240610");
  memo("000002", "WRR", 9, "20240610", kRetailer, kBranchB);
  memo("000003", "WRR", 12, "20240310");
  memo("000004", "WCI", 1, "20240101");
  memo("000005", "WRR", 11, "20240610", kCentre, "");
  const auto list = memoList(session, context(DocumentKind::WRR));
  std::vector<std::string> keys;
  for (const auto& d : list) keys.push_back(d.unq);
  // 9 before 10 on the same date; the other branch's and the blank
  // branch's memos too; the other book's memo not.
  EXPECT_EQ(keys, (std::vector<std::string>{"000003", "000002", "000001", "000005"}));
}

TEST_F(ServiceCompany, TheProposedNumberFollowsTheLastMemoByDateNotTheHighestNumber) {
  // Memo 12 of 10 March is the last; memo 13 of 9 March came in later.
  memo("000001", "WRR", 12, "20250310");
  // The last memo by date is number 12, so the proposal is 13, although 13 is already held by the
  // earlier memo. Going by the highest number would give 14. A proposal is therefore not proof
  // that a number is free; saveMemoHeader checks for duplicates itself.
  memo("000002", "WRR", 13, "20250309");
  // The override puts this memo into WCI, so its number 40 must not lead to a proposal of 41.
  memo("000003", "WRR", 40, "20250310", kRetailer, kBranchA, {{"f_mbook", "WCI"}});
  EXPECT_EQ(proposedMemoNumber(session, context(DocumentKind::WRR)), 13);
}

// ---- the number find: the trimmed number contains the typed text

struct FindCase {
  // A typed text and the position where the search must stop in a fixed list.
  const char* name;
  const char* typed;
  int found;  // index into {5, 21, 10, 1}; -1 none
};
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class MemoNumberFind : public ::testing::TestWithParam<FindCase> {};

// The search runs in list order and takes the first number that contains the text, not the best
// match. For 1 it stops at 21 in position 1, before reaching 10 and the exact 1 in position 3.
TEST_P(MemoNumberFind, FirstMemoWhoseNumberContainsTheText) {
  std::vector<inv::ListedDocument> list;
  for (long n : {5L, 21L, 10L, 1L}) {
    inv::ListedDocument d;
    d.unq = std::to_string(n);
    // The numbers are given in their stored, padded form, so the find has to trim them as well.
    // Untrimmed, the two blanks of the last case would be found in the first memo, which has nine
    // of them.
    d.number = storedMemoNumber(n);
    list.push_back(d);
  }
  const auto at = inv::findByNumber(list, DocumentKind::WCR, GetParam().typed);
  if (GetParam().found < 0) EXPECT_FALSE(at.has_value());
  else EXPECT_EQ(at, std::optional<std::size_t>(static_cast<std::size_t>(GetParam().found)));
}

// The cases cover a match inside a number, blanks around the typed text, a whole number, a text
// found nowhere, and a text that is empty once trimmed.
INSTANTIATE_TEST_SUITE_P(Typed, MemoNumberFind,
                         ::testing::Values(FindCase{"OneFindsTwentyOneFirst", "1", 1},
                                           FindCase{"TenWithBlanksAround", " 10 ", 2},
                                           FindCase{"FiveWhole", "5", 0},
                                           FindCase{"NoneWithSeven", "7", -1},
                                           FindCase{"EmptyFindsNothing", "  ", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the line list

TEST_F(ServiceCompany, LineListShowsListedLinesInOrderAndCountsTheirQuantityWithoutSign) {
  // The lines are added with key 3 first, so the order in the list cannot be the order of storing.
  // Quantity -3 counts as 3, giving 3 + 1 + 2 = 6.
  memo("000001", "WRR", 1, "20240610");
  memoLine("000000003", "000001", "WRR", "20240610", kPhone, kPcs, 2, {{"f_mas2", kCentre}, {"callno", "C-7"}});
  memoLine("000000001", "000001", "WRR", "20240610", kCharger, kBox, -3, {{"ttype", "W"}});
  // Left open: a party of the goods not in the masters is listed blank.
  memoLine("000000002", "000001", "WRR", "20240610", kCharger, kBox, 1, {{"f_mas2", "Z99999"}});
  // Not listed: a make, tax category or unit missing from the masters.
  memoLine("000000004", "000001", "WRR", "20240610", kCharger, kBox, 50, {{"f_mcmpny", "999"}});
  // The three lines with missing masters have quantities of 50, 60 and 70. Any of them slipping
  // into the total would show at once against the expected 6.
  memoLine("000000005", "000001", "WRR", "20240610", kCharger, kBox, 60, {{"f_mstcat", "Z01"}});
  memoLine("000000006", "000001", "WRR", "20240610", kCharger, "ZZZZZZ", 70);
  const inv::DocumentContext ctx = context(DocumentKind::WRR);

  // The two numbers shape the list. With 5 there are eight columns, among them the party of the
  // goods and the call number; with 1 there are five. The last argument is the number of decimals
  // for quantities.
  const MemoLineList parts = memoLines(session, ctx, "000001", 5, 0);
  EXPECT_EQ(parts.headings.size(), 8u);
  EXPECT_EQ(parts.widths, "100,120,200,80,80,150,100,100");
  // Item code orders before the product name: the charger's lines, then the phone's.
  EXPECT_EQ(parts.keys, (std::vector<std::string>{"000000001", "000000002", "000000003"}));
  ASSERT_EQ(parts.rows.size(), 3u);
  // The line's ttype W is put in front of the product name. In this layout column 5 is the party
  // of the goods, column 6 the quantity and column 7 the call number.
  EXPECT_EQ(parts.rows[0][2], "W-CHARGER");
  EXPECT_EQ(engine::trim(parts.rows[0][6]), "3");
  EXPECT_EQ(parts.rows[1][5], "");
  EXPECT_EQ(parts.rows[2][5], "CARE CENTRE");
  EXPECT_EQ(parts.rows[2][7], "C-7");
  EXPECT_EQ(parts.total, Decimal::whole(6));

  // The same lines in the short layout, with a decimals setting of 7 that lies outside the range.
  // All three lines must still be there.
  const MemoLineList plain = memoLines(session, ctx, "000001", 1, 7);
  EXPECT_EQ(plain.headings, (std::vector<std::string>{"Make", "Model", "Pack", "Unit", "Qty"}));
  ASSERT_EQ(plain.rows.size(), 3u);
  // Without item codes the product name orders: CHARGER, CHARGER, PHONE.
  EXPECT_EQ(plain.rows[2][1], "PHONE");
  // A quantity setting outside 0..5 shows five decimals.
  EXPECT_EQ(plain.rows[2][4], "     2.00000");
}

// The rows are stored with S2 first, and the list must order them by serial. The quantity is shown
// right-aligned in five places.
TEST_F(ServiceCompany, SerialListShowsTheLinesRowsBySerial) {
  memo("000001", "WRR", 1, "20240610");
  memoLine("000000001", "000001", "WRR", "20240610", kPhone, kPcs, 2);
  memoSerial("0000000002", "000000001", "000001", kSerial2);
  memoSerial("0000000001", "000000001", "000001", kSerial1);
  const auto rows = memoSerials(session, context(DocumentKind::WRR), "000000001");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "S1");
  EXPECT_EQ(rows[1][0], "S2");
  EXPECT_EQ(rows[0][2], "    1");
}

// ---- WCR lines and stock: the running effect is the count's

struct StockCase {
  // One line of a memo and the stock it must leave behind. The extra fields override what the
  // fixture would store, such as the branch or the billed mark.
  const char* name;
  const char* book;
  const char* product;
  const char* unit;
  double qty;
  Row extra;
  double productQty;  // the product's stock after the effect
  const char* branch; // the branch stock row that moves ("" none)
};
void PrintTo(const StockCase& c, std::ostream* os) { *os << c.name; }

class WcrStock : public ServiceCompany, public ::testing::WithParamInterface<StockCase> {};

// Two independent ways to the same figure are compared: the running effect of serviceLineEffect
// and the count from the stored rows. If one of them changes its rule for which lines count, the
// other gives it away.
TEST_P(WcrStock, TheEffectIsWhatTheStockCountCountsAndDeleteTakesItBack) {
  const StockCase& c = GetParam();
  // The optional is taken without a check because the cases use only the book codes that
  // ServiceKinds proves to be known.
  const auto kind = *inv::kindFromCode(c.book);
  memo("000001", c.book, 1, "20240610");
  Row extra = c.extra;
  memoLine("000000001", "000001", c.book, "20240610", c.product, c.unit, c.qty, extra);
  // Each case also has a serial row, even for goods not kept per serial, so the stock rule is
  // tested with such a row present.
  memoSerial("0000000001", "000000001", "000001", kSerial1);
  const inv::DocumentContext ctx = context(kind);
  // The fixture only stores the row and moves no stock. The effect is applied here with factor 1,
  // as an added line; deleteMemo takes it back further down.
  serviceLineEffect(session, ctx, "000000001", 1);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", c.product}}, "qty"), c.productQty);
  // One line is all the stock there is, so the branch row must show the same quantity as the
  // product. Cases that move nothing name no branch and skip this.
  if (*c.branch != '\0') { EXPECT_DOUBLE_EQ(number("tbrstk", {{"f_mprd", c.product}, {"f_mbrnch", c.branch}}, "qty"), c.productQty); }
  // The running stock agrees with a count from the rows.
  std::vector<stock::StockNote> notes;
  const auto before = stock::stockDifferences(session, "", &notes);
  // Nothing to report either: a serial-kept line's rows are not counted.
  EXPECT_TRUE(notes.empty()) << notes.front().key << ": " << notes.front().problem;
  // The message reads front() only when the check fails, that is when there is a first entry to
  // read.
  EXPECT_TRUE(before.empty()) << before.front().table << " " << before.front().row << " " << before.front().field
                              << " is " << before.front().running << ", counted " << before.front().counted;

  // The delete must take back just what was applied. A billed line or a WRR line never came in, so
  // taking its quantity back regardless would leave the stock at -1 or -4 instead of zero.
  ASSERT_EQ(deleteMemo(session, ctx, "000001"), MemoDeleteResult::Deleted);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", c.product}}, "qty"), 0.0);
  const auto after = stock::stockDifferences(session, "");
  EXPECT_TRUE(after.empty()) << after.front().table << " " << after.front().row << " " << after.front().field;
}

// Thirty pieces at 12 to the box come in as 2 boxes and 6 pieces, written 2.06. A line's own
// branch decides which branch row moves, and a blank one goes to 000000. Goods kept per serial,
// service products and billed lines move nothing, nor do lines of the other three books.
INSTANTIATE_TEST_SUITE_P(
    Lines, WcrStock,
    ::testing::Values(
        StockCase{"WcrBoxesComeIn", "WCR", kCharger, kBox, 2, {}, 2.0, kBranchA},
        StockCase{"WcrPiecesComeInAsBoxesAndPieces", "WCR", kCharger, kPcs, 30, {}, 2.06, kBranchA},
        StockCase{"WcrOnTheLinesOwnBranch", "WCR", kCharger, kBox, 1, {{"f_mbrnch", kBranchB}}, 1.0, kBranchB},
        StockCase{"WcrBlankBranchIsHeadOffice", "WCR", kCharger, kBox, 1, {{"f_mbrnch", ""}}, 1.0, "000000"},
        StockCase{"WcrSerialKeptProductMovesNothing", "WCR", kPhone, kPcs, 1, {}, 0.0, ""},
        StockCase{"WcrServiceProductMovesNothing", "WCR", kService, kPcs, 1, {}, 0.0, ""},
        StockCase{"WcrBilledLineMovesNothing", "WCR", kCharger, kBox, 1, {{"bill", true}}, 0.0, ""},
        StockCase{"WrrMovesNothing", "WRR", kCharger, kBox, 4, {}, 0.0, ""},
        StockCase{"WciMovesNothing", "WCI", kCharger, kBox, 4, {}, 0.0, ""},
        StockCase{"WriMovesNothing", "WRI", kCharger, kBox, 4, {}, 0.0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- delete

TEST_F(ServiceCompany, DeleteTakesEverySerialRowOfTheMemoAndItsLedgerRows) {
  // The second memo is there to show the limit of the delete: its line, its serial row and its
  // ledger row must survive.
  memo("000001", "WRR", 1, "20240610");
  memo("000002", "WRR", 2, "20240611");
  memoLine("000000001", "000001", "WRR", "20240610", kPhone, kPcs, 2);
  memoSerial("0000000001", "000000001", "000001", kSerial1);
  memoSerial("0000000002", "000000001", "000001", kSerial2);
  // Serial rows of a line whose product is not kept per serial (no longer,
  // or never), and one whose line is gone: all belong to the memo.
  memoLine("000000002", "000001", "WRR", "20240610", kCharger, kBox, 1);
  memoSerial("0000000003", "000000002", "000001", kSerial1);
  // No line with key 000000099 exists, so a delete that went from line to line would miss this
  // row. Serial rows have to be removed by the memo's key.
  memoSerial("0000000004", "000000099", "000001", kSerial2);
  // The other memo keeps its rows.
  memoLine("000000003", "000002", "WRR", "20240611", kPhone, kPcs, 1);
  memoSerial("0000000005", "000000003", "000002", kSerial1);
  // Ledger rows carry the book code and the memo key joined together, here WRR000001. The same key
  // under another book would thus be a different entry.
  add("lgr", {{"f_mas", kRetailer}, {"date", "20240610"}, {"amt", -5}, {"unq", "WRR000001"}});
  add("lgr", {{"f_mas", kRetailer}, {"date", "20240610"}, {"amt", -7}, {"unq", "WRR000002"}});
  add("olgr", {{"unq", "WRR000001"}});

  ASSERT_EQ(deleteMemo(session, context(DocumentKind::WRR), "000001"), MemoDeleteResult::Deleted);
  EXPECT_EQ(count("tsrvh", "unq", "000001"), 0);
  EXPECT_EQ(count("tsrvl", "unq", "000001"), 0);
  EXPECT_EQ(count("tsrvd", "unq", "000001"), 0);
  EXPECT_EQ(count("tsrvd", "unq", "000002"), 1);
  EXPECT_EQ(count("tsrvl", "unq", "000002"), 1);
  EXPECT_EQ(count("lgr", "unq", "WRR000001"), 0);
  EXPECT_EQ(count("lgr", "unq", "WRR000002"), 1);
  // Rows in olgr use the same joined key and must go with those in lgr.
  EXPECT_EQ(count("olgr", "unq", "WRR000001"), 0);
  // The serials themselves stay in the serial master.
  EXPECT_EQ(count("BATCH", "code", kSerial1), 1);
}

TEST_F(ServiceCompany, DeleteOfAKeyNoLongerStoredWritesNothing) {
  memo("000001", "WRR", 1, "20240610");
  // A key without a memo is reported as NotFound, and the memo that does exist must not be touched
  // in its place.
  EXPECT_EQ(deleteMemo(session, context(DocumentKind::WRR), "000009"), MemoDeleteResult::NotFound);
  EXPECT_EQ(count("tsrvh", "unq", "000001"), 1);
}

// A level of the srvmanage right and whether it is enough to delete a memo.
struct RightCase {
  const char* name;
  int level;
  bool allowed;
};
void PrintTo(const RightCase& c, std::ostream* os) { *os << c.name; }

class MemoDeleteRights : public ServiceCompany, public ::testing::WithParamInterface<RightCase> {};

// A WCR memo with its stock applied is used so that a refusal can be checked in three places: the
// header, the line and the stock, which must still show the 2 boxes.
TEST_P(MemoDeleteRights, OnlyTheFullRightDeletes) {
  // The level is changed in each row for srvmanage. It must be in place before deleteMemo runs, as
  // that is where the right is checked.
  engine::Table& rights = stock::testing::tableOf(session, "udata");
  for (rights.goTop(); !rights.eof(); rights.skip())
    if (rights.trimmed("fcd") == "srvmanage") rights.replace("lv", engine::Value(static_cast<double>(GetParam().level)));
  memo("000001", "WCR", 1, "20240610");
  memoLine("000000001", "000001", "WCR", "20240610", kCharger, kBox, 2);
  const inv::DocumentContext ctx = context(DocumentKind::WCR);
  serviceLineEffect(session, ctx, "000000001", 1);
  const MemoDeleteResult r = deleteMemo(session, ctx, "000001");
  EXPECT_EQ(r, GetParam().allowed ? MemoDeleteResult::Deleted : MemoDeleteResult::NotAuthorized);
  EXPECT_EQ(count("tsrvh", "unq", "000001"), GetParam().allowed ? 0 : 1);
  EXPECT_EQ(count("tsrvl", "unq", "000001"), GetParam().allowed ? 0 : 1);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kCharger}}, "qty"), GetParam().allowed ? 0.0 : 2.0);
  const auto said = ui.callsOf(ScriptedUi::Kind::Message);
  // The whole list of messages is searched, and the result must be the opposite of the permission:
  // told when refused, and not told when the delete goes through.
  const bool told = std::any_of(said.begin(), said.end(), [](const auto& c) { return c.text == "You are not authorized"; });
  EXPECT_EQ(told, !GetParam().allowed);
}

// Of the six levels only 1 permits the delete. Rights to add, to edit, or both together are not
// enough.
INSTANTIATE_TEST_SUITE_P(Levels, MemoDeleteRights,
                         ::testing::Values(RightCase{"All", 1, true}, RightCase{"None", 2, false},
                                           RightCase{"AddOnly", 3, false}, RightCase{"EditOnly", 4, false},
                                           RightCase{"ViewOnly", 5, false}, RightCase{"AddAndEdit", 6, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv::programs::service::testing

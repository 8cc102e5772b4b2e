// Production receipts through their program: keys, the quantity rule, the
// stock each kind of row moves (and the stock count agreeing after every
// save, edit and delete), the carry step, the deletes, renumbering and the
// rights, on a company opened as the desktop opens it.
#include "programs/production/production.h"

#include <gtest/gtest.h>

#include <ostream>

#include "../stock/stock_fixture.h"
#include "lib/stock_effect.h"
#include "programs/inv/browser_actions.h"
#include "programs/stock/stock_rebuild.h"

namespace orv::programs::production::testing {
namespace {

using stock::testing::kBatch;
using stock::testing::kBox;
using stock::testing::kBranchA;
using stock::testing::kBranchB;
using stock::testing::kCharger;
using stock::testing::kMedicine;
using stock::testing::kPack;
using stock::testing::kPcs;
using stock::testing::kPhone;
using stock::testing::kSerial1;
using stock::testing::Row;

// ---- keys

struct KeyCase {
  const char* name;
  // Each number becomes a header key padded to six digits; deleted must name numbers that are also
  // listed here, or it has no effect.
  std::vector<int> keys;     // headers present (any purchase-side book)
  std::vector<int> deleted;  // of those, marked deleted and not packed away
  // The text "none" stands for a receiptKey result without a value.
  const char* expected;
};
// GoogleTest finds PrintTo by its argument type and shows the case name in failures instead of the
// struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ReceiptKeys : public stock::testing::StockCompany, public ::testing::WithParamInterface<KeyCase> {};

// Both ends are included. The default except of 0 drops nothing, as the ranges used here start at
// 1; range(1, 50, 10) gives 49 numbers, with 10 missing.
std::vector<int> range(int from, int to, int except = 0) {
  std::vector<int> out;
  for (int i = from; i <= to; ++i)
    if (i != except) out.push_back(i);
  return out;
}

TEST_P(ReceiptKeys, TheLowestFreeKeyAboveTheSmallest) {
  const KeyCase& c = GetParam();
  engine::Table& headers = inv::testing::tableOf(session, "tpurh");
  // Odd keys go to book P02 and even ones to PRP. Both books share one key space, so a search that
  // looked at PRP headers alone would hand out a key already held by a purchase.
  for (int k : c.keys) {
    char key[8];
    std::snprintf(key, sizeof key, "%06d", k);
    headers.appendRecord({{"unq", engine::Value(key)}, {"f_mbook", engine::Value(k % 2 ? "P02" : "PRP")}});
    // The record just appended is the current one, so the mark falls on it. The table is not
    // packed, which leaves the marked record and its key in place.
    if (std::find(c.deleted.begin(), c.deleted.end(), k) != c.deleted.end()) headers.deleteRecord();
  }
  EXPECT_EQ(receiptKey(headers).value_or("none"), c.expected);
}

// The search starts at the smallest key present and takes the first hole above it: 5, 6, 8 gives
// 7, and 1 to 4 are not offered. After 999999 the next number would need a seventh digit, so there
// is no key even though lower numbers are free.
INSTANTIATE_TEST_SUITE_P(
    Production, ReceiptKeys,
    ::testing::Values(KeyCase{"EmptyTableStartsAtOne", {}, {}, "000001"},
                      KeyCase{"AGapAtTenIsFilled", range(1, 50, 10), {}, "000010"},
                      KeyCase{"NoGapGivesTheNextAfterTheLast", range(1, 50), {}, "000051"},
                      KeyCase{"ADeletedTenStillHoldsItsKey", range(1, 50), {10}, "000051"},
                      KeyCase{"KeysBelowTheSmallestAreNotTaken", {5, 6, 8}, {}, "000007"},
                      KeyCase{"AFullKeySpaceGivesNone", {999999}, {}, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the quantity rule

struct QuantityCase {
  // Quantities are held as text and turned into Decimal in the test, so no binary rounding enters
  // the expected values.
  const char* name;
  const char* pqty;
  const char* pqtyf;
  long pack;
  const char* expected;
};
void PrintTo(const QuantityCase& c, std::ostream* os) { *os << c.name; }
class LineQuantities : public ::testing::TestWithParam<QuantityCase> {};

TEST_P(LineQuantities, BoxesOfThePackPlusLoosePieces) {
  const QuantityCase& c = GetParam();
  // Boxes times pack plus loose: 2 × 12 + 5 = 29, and 1.5 × 12 + 0 = 18.
  EXPECT_EQ(lineQuantity(Decimal::ofStored(c.pqty), Decimal::ofStored(c.pqtyf), c.pack),
            Decimal::ofStored(c.expected));
}

// A pack of 0 is treated like a pack of 1, so 2 boxes and 5 loose give 7; multiplying by 0 would
// lose the boxes and leave 5.
INSTANTIATE_TEST_SUITE_P(Production, LineQuantities,
                         ::testing::Values(QuantityCase{"TwoBoxesFiveLooseOfTwelve", "2", "5", 12, "29"},
                                           QuantityCase{"LooseOnly", "0", "3", 12, "3"},
                                           QuantityCase{"HalfABoxOfTwelve", "1.5", "0", 12, "18"},
                                           QuantityCase{"PackOfOneAddsAsTheyStand", "2", "5", 1, "7"},
                                           QuantityCase{"PackOfNoneAddsAsTheyStand", "2", "5", 0, "7"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LooseCase {
  const char* name;
  const char* loose;
  // The pack the loose pieces are counted in, then the pack they are converted to.
  long finishedPack, materialPack;
  const char* expected;
};
void PrintTo(const LooseCase& c, std::ostream* os) { *os << c.name; }
class ProposedLoose : public ::testing::TestWithParam<LooseCase> {};

TEST_P(ProposedLoose, TheFinishedLooseInTheMaterialsPack) {
  const LooseCase& c = GetParam();
  // The loose pieces keep their share of a box: loose × material pack / finished pack, rounded to
  // whole pieces.
  EXPECT_EQ(proposedLoose(Decimal::ofStored(c.loose), c.finishedPack, c.materialPack), Decimal::ofStored(c.expected));
}

// 6 × 24 / 12 = 12. 5 × 6 / 12 = 2.5, which rounds up to 3. A finished pack of 0 cannot be divided
// by, so the loose quantity of 5 comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Production, ProposedLoose,
                         ::testing::Values(LooseCase{"SixOfTwelveIsTwelveOfTwentyFour", "6", 12, 24, "12"},
                                           LooseCase{"RoundedHalfUpToAPiece", "5", 12, 6, "3"},
                                           LooseCase{"AFinishedPackOfNoneKeepsTheLoose", "5", 0, 24, "5"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- receipts on a company

// A product's running figures: product, batch, branch, pack, pack in branch.
struct Stock {
  // The same struct serves for absolute figures, as stockOf reads them, and for the differences
  // expectMoved is given. The order matters because the cases fill it by position.
  double product, batch, branch, pack, packBranch;
};

// Adds to the stock company what a receipt needs: a right on the production menu, a product with a
// real box size and a routed document context. The helpers check that their save succeeded, so a
// test body can chain them and use the returned keys.
class Receipts : public stock::testing::StockCompany {
 public:
  void SetUp() override {
    StockCompany::SetUp();
    // The saves and deletes look this right up; level 1 allows them all, while level 5 is refused
    // in the rights test below.
    add("udata", {{"ucode", "ADMIN"}, {"fcd", kMenuId}, {"lv", 1}});
    // The charger comes in boxes of 12 pieces.
    engine::Table& prd = inv::testing::tableOf(session, "prd");
    ASSERT_TRUE(rows::find(prd, {{"code", kCharger}}, "code"));
    // The replace writes to the record the find above has just positioned on, which is why that
    // find is asserted. The tests' arithmetic on boxes and loose pieces rests on this 12.
    prd.replace("strppk", engine::Value(12.0));
    ctx = inv::routeProduction(session);
  }

  // The key goes in empty, which asks for a new header, and saveHeader fills it in. Passing a key
  // that exists saves that header again.
  std::string receipt(long slno, const char* date) {
    std::string unq;
    EXPECT_EQ(saveHeader(session, ctx, unq, slno, date), Outcome::Done);
    return unq;
  }
  // An empty batch means none is given. The pack is kPack for every line, matching the pack that
  // stockOf reads.
  LineInput input(const char* product, const char* unit, const char* pqty, const char* pqtyf,
                  const char* batch = "") {
    LineInput in;
    in.product = product;
    in.batchCode = batch;
    in.pack = kPack;
    in.unit = unit;
    in.pqty = Decimal::ofStored(pqty);
    in.pqtyf = Decimal::ofStored(pqtyf);
    return in;
  }
  // An empty eunq adds a line; the key of a stored line edits it. A failed save prints the
  // messages shown so far, which name the reason for the refusal.
  std::string finished(const std::string& unq, const LineInput& in, const std::string& eunq = "") {
    const LineSave s = saveFinishedLine(session, ctx, unq, eunq, in);
    EXPECT_EQ(s.outcome, Outcome::Done) << ::testing::PrintToString(messages());
    return s.key;
  }
  // Here eunq is the finished line the material belongs to, and seunq the raw row's own key, empty
  // for a new row.
  std::string raw(const std::string& unq, const std::string& eunq, const LineInput& in,
                  const std::string& seunq = "") {
    const LineSave s = saveRawRow(session, ctx, unq, eunq, seunq, in);
    EXPECT_EQ(s.outcome, Outcome::Done) << ::testing::PrintToString(messages());
    return s.key;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.title + ": " + c.text);
    return out;
  }
  // Every running figure the count checks, and the count's verdict.
  std::string differences() {
    // An empty text means the count agrees. Otherwise it names each row and field with both
    // figures, so a failed comparison with "" shows what drifted.
    std::string out;
    for (const auto& d : stock::stockDifferences(session, ""))
      out += d.table + " " + d.row + " " + d.field + " " + d.running + " counted " + d.counted + "; ";
    return out;
  }
  // Reads the whole table with filter and order cleared, so that nothing set by an earlier save
  // can hide the row. The first match wins, and a missing row reads as 0, the same as a row with
  // no stock. The table's filter, order and position are left changed.
  double figure(const char* alias, const rows::Match& match) {
    engine::Table& t = inv::testing::tableOf(session, alias);
    t.setFilter({});
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (rows::matches(t.record(), match)) return t.number("qty");
    return 0;
  }
  // Without a batch the batch figure is a fixed 0 and no batch row is looked up. The other four
  // figures are read for the product, within the given branch where the table has one.
  Stock stockOf(const char* product, const char* batch = "", const char* branch = kBranchA) {
    return {figure("prd", {{"code", product}}), batch[0] ? figure("BATCH", {{"code", batch}}) : 0,
            figure("tbrstk", {{"f_mprd", product}, {"f_mbrnch", branch}}),
            figure("mprdp", {{"code", product}, {"f_mpack", kPack}}),
            figure("tpkstk", {{"f_mprd", product}, {"f_mpack", kPack}, {"f_mbrnch", branch}})};
  }
  // Clears filter and order like figure does. An empty match counts every record, which the
  // refusal test uses to get table totals.
  int count(const char* alias, const rows::Match& match) {
    engine::Table& t = inv::testing::tableOf(session, alias);
    t.setFilter({});
    t.setOrder("");
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip())
      if (rows::matches(t.record(), match)) ++n;
    return n;
  }

  inv::DocumentContext ctx;
};

// Each kind of row moves product, batch, branch, pack and pack-in-branch
// stock by its converted quantity, in or out, and the stock count agrees
// after the save, an edit and the delete.
struct EffectCase {
  const char* name;
  // Chooses between the raw and finished calls in the test; raw rows take stock out, so their
  // expected moves are negative.
  bool rawRow;
  const char* product;
  const char* batch;
  const char* unit;
  const char* pqty;
  const char* pqtyf;
  Stock moved;        // after the save
  // Only the boxes change in the edit: the loose quantity stays as pqtyf.
  const char* editQty;
  Stock movedEdited;  // after the edit to `editQty` boxes
};
void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }
class RowEffects : public Receipts, public ::testing::WithParamInterface<EffectCase> {};

// Compares differences, not absolute stock, so the opening figures do not matter. The tolerance is
// needed because values such as 1.05 have no exact binary form.
void expectMoved(const char* when, const Stock& before, const Stock& after,
                 const Stock& moved) {
  EXPECT_NEAR(after.product - before.product, moved.product, 1e-9) << when << ": product";
  EXPECT_NEAR(after.batch - before.batch, moved.batch, 1e-9) << when << ": batch";
  EXPECT_NEAR(after.branch - before.branch, moved.branch, 1e-9) << when << ": branch";
  EXPECT_NEAR(after.pack - before.pack, moved.pack, 1e-9) << when << ": pack";
  EXPECT_NEAR(after.packBranch - before.packBranch, moved.packBranch, 1e-9) << when << ": pack in branch";
}

TEST_P(RowEffects, MovesEveryFigureAndTheCountAgrees) {
  const EffectCase& c = GetParam();
  const std::string unq = receipt(1, "20240610");
  // The raw rows hang on a finished line of another product.
  const std::string line = c.rawRow ? finished(unq, input(kMedicine, kPcs, "1", "0")) : "";
  // Taken once, after the carrying finished line is stored and before the row under test. Each
  // later step is measured against it, so the expected figures are totals since then and not steps
  // from one save to the next.
  const Stock before = stockOf(c.product, c.batch);
  ASSERT_EQ(differences(), "");
  std::string key = c.rawRow ? raw(unq, line, input(c.product, c.unit, c.pqty, c.pqtyf, c.batch))
                             : finished(unq, input(c.product, c.unit, c.pqty, c.pqtyf, c.batch));
  expectMoved("saved", before, stockOf(c.product, c.batch), c.moved);
  EXPECT_EQ(differences(), "") << "after the save";

  // The edit must take back the old effect before adding the new one. FinishedPlain goes from 2
  // boxes 5 loose (2.05) to 1 box 5 loose (1.05); adding without taking back would give 3.10.
  const LineInput edited = input(c.product, c.unit, c.editQty, c.pqtyf, c.batch);
  key = c.rawRow ? raw(unq, line, edited, key) : finished(unq, edited, key);
  expectMoved("edited", before, stockOf(c.product, c.batch), c.movedEdited);
  EXPECT_EQ(differences(), "") << "after the edit";

  // The delete returns to the starting figures, not to those before the edit. In the raw cases the
  // finished line stays, and its product differs from the one measured.
  EXPECT_EQ(c.rawRow ? deleteRawRow(session, ctx, unq, key) : deleteFinishedLine(session, ctx, unq, key),
            Outcome::Done);
  expectMoved("deleted", before, stockOf(c.product, c.batch), {0, 0, 0, 0, 0});
  EXPECT_EQ(differences(), "") << "after the delete";
}

// Charger: 12 pieces a box, stock notation of two decimals (1 box 5 pcs =
// 1.05). Phone: kept per serial, counted in pieces.
INSTANTIATE_TEST_SUITE_P(
    Production, RowEffects,
    ::testing::Values(
        // 2 boxes 5 loose of 12 = 29 pieces = 2 boxes 5.
        EffectCase{"FinishedPlain", false, kCharger, "", kPcs, "2", "5", {2.05, 0, 2.05, 2.05, 2.05}, "1",
                   {1.05, 0, 1.05, 1.05, 1.05}},
        EffectCase{"FinishedSerialKept", false, kPhone, kSerial1, kPcs, "0", "2", {2, 2, 2, 2, 2}, "1",
                   {3, 3, 3, 3, 3}},
        EffectCase{"RawPlain", true, kCharger, "", kPcs, "1", "3", {-1.03, 0, -1.03, -1.03, -1.03}, "3",
                   {-3.03, 0, -3.03, -3.03, -3.03}},
        EffectCase{"RawSerialKept", true, kPhone, kSerial1, kPcs, "0", "1", {-1, -1, -1, -1, -1}, "2",
                   {-3, -3, -3, -3, -3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Receipts, AFinishedLineStoresBoxesLooseAndPieces) {
  const std::string unq = receipt(7, "20240610");
  // With the charger's pack of 12, 2 boxes and 5 loose make the 29 pieces expected in qty.
  const std::string eunq = finished(unq, input(kCharger, kPcs, "2", "5"));
  const auto lines = finishedLines(session, unq);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].eunq, eunq);
  EXPECT_EQ(lines[0].pqty, Decimal::whole(2));
  EXPECT_EQ(lines[0].pqtyf, Decimal::whole(5));
  EXPECT_EQ(lines[0].qty, Decimal::whole(29));
  // The line carries its header's date, number and branch as copies of its own, which is why a
  // later header save has to carry changes onto it.
  EXPECT_EQ(count("tpurl", {{"eunq", eunq}, {"f_mbook", "PRP"}, {"date", "20240610"}, {"slno", "7"},
                            {"f_mbrnch", kBranchA}, {"getpqty", "T"}}),
            1);
  EXPECT_EQ(count("tpurh", {{"unq", unq}, {"f_mbook", "PRP"}, {"f_mbrnch", kBranchA}}), 1);
}

// Each input is tried on both a finished line and a raw row, and the counts and stock at the end
// show that no refusal left anything behind.
TEST_F(Receipts, LineSavesRefuseWhatTheScreensRefuse) {
  const std::string unq = receipt(1, "20240610");
  const std::string line = finished(unq, input(kCharger, kPcs, "1", "0"));
  struct Refusal {
    const char* name;
    LineInput in;
    const char* message;
    // The entry the refusal points at, checked along with the message.
    LineField field;
  };
  const Refusal cases[] = {
      {"no product", input("", kPcs, "1", "0"), kNoProduct, LineField::Product},
      {"serial-kept without batch", input(kPhone, kPcs, "1", "0"), kNoBatch, LineField::Batch},
      {"zero and zero", input(kCharger, kPcs, "0", "0"), kZeroQuantity, LineField::Qty},
      {"loose of five digits", input(kCharger, kPcs, "0", "10000"), kOutOfRange, LineField::Loose},
      {"boxes of three decimals", input(kCharger, kPcs, "6.255", "0"), kOutOfRange, LineField::Qty},
  };
  // Taken after the first line is stored, so that line is part of the baseline.
  const int lines = count("tpurl", {}), raws = count("tsopl", {});
  const Stock before = stockOf(kCharger);
  for (const Refusal& r : cases) {
    // Clearing the calls lets the message count cover this case alone. The raw save comes after
    // that count because it may show messages of its own.
    ui.calls.clear();
    const LineSave f = saveFinishedLine(session, ctx, unq, "", r.in);
    EXPECT_EQ(f.outcome, Outcome::Refused) << r.name;
    EXPECT_EQ(f.field, r.field) << r.name;
    EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, r.message), 1) << r.name;
    EXPECT_EQ(saveRawRow(session, ctx, unq, line, "", r.in).outcome, Outcome::Refused) << r.name;
  }
  LineInput remark = input(kCharger, kPcs, "1", "0");
  remark.desa = std::string(31, 'R');
  EXPECT_EQ(saveFinishedLine(session, ctx, unq, "", remark).field, LineField::Remark);
  // Qty 0 with Loose 3 is a quantity.
  EXPECT_EQ(saveFinishedLine(session, ctx, unq, "", input(kCharger, kPcs, "0", "3")).outcome, Outcome::Done);
  // The one extra line is the accepted one of 0 boxes and 3 loose; its 3 pieces of a 12-piece box
  // read as 0.03 in stock notation.
  EXPECT_EQ(count("tpurl", {}), lines + 1);
  EXPECT_EQ(count("tsopl", {}), raws);
  EXPECT_NEAR(stockOf(kCharger).product - before.product, 0.03, 1e-9);
  // A raw row needs a finished line of its receipt.
  ui.calls.clear();
  // The finished line's key is empty here, so a valid product and quantity are still refused.
  EXPECT_EQ(saveRawRow(session, ctx, unq, "", "", input(kCharger, kPcs, "1", "0")).outcome, Outcome::Refused);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, kNoLine), 1);
}

TEST_F(Receipts, ALineMovedToAnotherProductKeepsItsRawRows) {
  const std::string unq = receipt(1, "20240610");
  // Read before the first save, so a charger figure of 0 later means that the box it gained was
  // taken back in full.
  const Stock charger = stockOf(kCharger), medicine = stockOf(kMedicine);
  const std::string line = finished(unq, input(kCharger, kPcs, "1", "0"));
  const std::string seunq = raw(unq, line, input(kPhone, kPcs, "0", "1", kSerial1));
  // The save keeps the line's key, and that key is what ties the raw row to it. The old product
  // loses its box and the new one gains 4.
  EXPECT_EQ(finished(unq, input(kMedicine, kPcs, "4", "0"), line), line);
  expectMoved("charger", charger, stockOf(kCharger), {0, 0, 0, 0, 0});
  expectMoved("medicine", medicine, stockOf(kMedicine), {4, 0, 4, 4, 4});
  EXPECT_EQ(count("tsopl", {{"seunq", seunq}, {"eunq", line}}), 1);
  EXPECT_EQ(differences(), "");
}

// The stock count is compared after each material, so a move put off until the last one would fail
// on the first pass.
TEST_F(Receipts, MaterialsOneAfterAnotherTakeConsecutiveKeysAndStockAtOnce) {
  const std::string unq = receipt(1, "20240610");
  const std::string line = finished(unq, input(kCharger, kPcs, "1", "0"));
  const Stock medicine = stockOf(kMedicine);
  std::vector<long> keys;
  for (const char* q : {"1", "2", "3"}) {
    // The keys are zero-padded text; stol reads them in base 10, so leading zeros do not matter
    // and the keys can be compared as numbers.
    keys.push_back(std::stol(raw(unq, line, input(kMedicine, kPcs, q, "0"))));
    EXPECT_EQ(differences(), "") << "after material " << q;
  }
  EXPECT_EQ(keys[1], keys[0] + 1);
  EXPECT_EQ(keys[2], keys[1] + 1);
  // The three issues add up: 1 + 2 + 3 = 6 out of stock.
  expectMoved("medicine", medicine, stockOf(kMedicine), {-6, 0, -6, -6, -6});
  EXPECT_EQ(rawRows(session, unq, line).size(), 3u);
}

// Output rows of a raw row are its receipt's rows under its key: a cash
// memo's line of the same table whose key happens to be the raw row's
// keeps its stock and its row.
TEST_F(Receipts, ACashMemoLineSharingARawKeyIsLeftAlone) {
  const std::string unq = receipt(1, "20240610");
  const std::string line = finished(unq, input(kCharger, kPcs, "1", "0"));
  const std::string seunq = raw(unq, line, input(kMedicine, kPcs, "2", "0"));
  // Same eunq as the raw row but another receipt key and book. Both rows are added directly to the
  // table, so neither has moved stock yet.
  add("tslsl", {{"unq", "000777"}, {"eunq", seunq}, {"f_mbook", "S01"}, {"f_mprd", kMedicine},
                {"f_mbatch", kBatch}, {"qty", 4.0}});
  add("tslsl", {{"unq", unq}, {"eunq", seunq}, {"f_mbook", "PRP"}, {"f_mprd", kMedicine}, {"qty", 1.0}});
  // Only the memo's line names this batch, so any change in the batch figure would mean the memo
  // had been touched.
  const double medicine = stockOf(kMedicine).product, batch = figure("BATCH", {{"code", kBatch}});
  {
    inv::StockFamilyScope aliases(session, ctx);
    // The sign -1 undoes the row's effect. A raw issue took stock out, so undoing it puts stock
    // back, while undoing its output row takes stock out.
    estkeffPrp(session, seunq, -1);
  }
  // The raw row's 2 back, its own output row's 1 taken back; the memo's 4 untouched.
  EXPECT_NEAR(stockOf(kMedicine).product - medicine, 2 - 1, 1e-9);
  EXPECT_DOUBLE_EQ(figure("BATCH", {{"code", kBatch}}), batch);
  {
    inv::StockFamilyScope aliases(session, ctx);
    // Applies the effect again, because deleteRawRow reverses it itself and would otherwise give
    // the 2 back twice.
    estkeffPrp(session, seunq, 1);
  }
  EXPECT_EQ(deleteRawRow(session, ctx, unq, seunq), Outcome::Done);
  // The delete has to match on the receipt key as well as the raw key: by eunq alone it would also
  // remove the memo's line.
  EXPECT_EQ(count("tslsl", {{"unq", "000777"}, {"eunq", seunq}}), 1);
  EXPECT_EQ(count("tslsl", {{"unq", unq}}), 0);
  EXPECT_DOUBLE_EQ(figure("BATCH", {{"code", kBatch}}), batch);
}

TEST_F(Receipts, DeletingAReceiptReversesEveryLineAndRemovesEveryRow) {
  const std::string unq = receipt(1, "20240610");
  // Read before any line is saved, so the figures after the delete show what all the receipts
  // together have left behind.
  const Stock charger = stockOf(kCharger), medicine = stockOf(kMedicine);
  const std::string first = finished(unq, input(kCharger, kPcs, "2", "0"));
  raw(unq, first, input(kMedicine, kPcs, "3", "0"));
  raw(unq, first, input(kMedicine, kPcs, "1", "0"));
  const std::string second = finished(unq, input(kCharger, kPcs, "0", "4"));
  const std::string seunq = raw(unq, second, input(kMedicine, kPcs, "5", "0"));
  // An output row of quantity 0 moves no stock; it is there so the delete has a tslsl row to
  // remove.
  add("tslsl", {{"unq", unq}, {"eunq", seunq}, {"f_mbook", "PRP"}, {"f_mprd", kMedicine}, {"qty", 0.0}});
  // Another receipt stays as it is.
  const std::string other = receipt(2, "20240611");
  finished(other, input(kCharger, kPcs, "1", "0"));
  ASSERT_EQ(differences(), "");

  EXPECT_EQ(deleteReceipt(session, ctx, unq), Outcome::Done);
  // The other receipt's single box is what remains; the deleted receipt's 2 boxes and 4 loose are
  // gone again. The medicine is back to its start, with 3 + 1 + 5 = 9 returned.
  expectMoved("charger", charger, stockOf(kCharger), {1, 0, 1, 1, 1});
  expectMoved("medicine", medicine, stockOf(kMedicine), {0, 0, 0, 0, 0});
  // Counts cannot be negative, so a sum of 0 means that each of the four tables has no row of the
  // receipt.
  EXPECT_EQ(count("tpurh", {{"unq", unq}}) + count("tpurl", {{"unq", unq}}) + count("tsopl", {{"unq", unq}}) +
                count("tslsl", {{"unq", unq}}),
            0);
  EXPECT_EQ(differences(), "");
  EXPECT_EQ(receiptList(session).size(), 1u);
}

// A receipt saved in branch A and deleted from branch B takes branch A's
// stock back: the effect follows the rows' own branch.
TEST_F(Receipts, AnotherBranchsReceiptIsReversedOnItsOwnBranch) {
  const std::string unq = receipt(1, "20240610");
  const std::string line = finished(unq, input(kCharger, kPcs, "2", "0"));
  raw(unq, line, input(kMedicine, kPcs, "1", "0"));
  // Only the session's branch changes; the rows keep the branch they were saved with.
  session.globals().branchcode = kBranchB;
  ASSERT_EQ(receiptList(session).size(), 1u);  // every branch is listed
  EXPECT_EQ(deleteReceipt(session, ctx, unq), Outcome::Done);
  EXPECT_DOUBLE_EQ(stockOf(kCharger, "", kBranchA).branch, 0);
  EXPECT_DOUBLE_EQ(stockOf(kMedicine, "", kBranchA).branch, 0);
  // A reversal booked on the current branch would have made a stock row for branch B.
  EXPECT_EQ(count("tbrstk", {{"f_mbrnch", kBranchB}}), 0);
  EXPECT_EQ(differences(), "");
}

TEST_F(Receipts, DeletingALineWithThreeRawRowsReversesThemAll) {
  const std::string unq = receipt(1, "20240610");
  const Stock medicine = stockOf(kMedicine);
  const std::string line = finished(unq, input(kCharger, kPcs, "1", "0"));
  // Same receipt and same product as the line to be deleted, with a raw row of its own, so a
  // delete that matched on anything wider than the line's key would be noticed.
  const std::string kept = finished(unq, input(kCharger, kPcs, "1", "0"));
  raw(unq, kept, input(kMedicine, kPcs, "7", "0"));
  for (const char* q : {"1", "2", "3"}) raw(unq, line, input(kMedicine, kPcs, q, "0"));
  EXPECT_EQ(deleteFinishedLine(session, ctx, unq, line), Outcome::Done);
  // The deleted line's 1 + 2 + 3 = 6 come back, and the kept line's 7 stay issued.
  expectMoved("medicine", medicine, stockOf(kMedicine), {-7, 0, -7, -7, -7});
  EXPECT_EQ(count("tsopl", {{"eunq", line}}), 0);
  EXPECT_EQ(count("tsopl", {{"eunq", kept}}), 1);
  EXPECT_EQ(count("tpurl", {{"unq", unq}}), 1);
  EXPECT_EQ(differences(), "");
}

TEST_F(Receipts, AHeaderSaveCarriesItsDateAndNumberOntoEveryRowOnly) {
  std::string unq = receipt(4, "20240610");
  const std::string line = finished(unq, input(kCharger, kPcs, "1", "0"));
  const std::string seunq = raw(unq, line, input(kMedicine, kPcs, "2", "0"));
  // Read after the rows are saved, so the zeros below mean that the header save moved no stock
  // while it rewrote dates and numbers.
  const Stock charger = stockOf(kCharger), medicine = stockOf(kMedicine);
  EXPECT_EQ(count("tsopl", {{"seunq", seunq}, {"date", "20240610"}, {"bn", "4"}, {"ttype", "I"}}), 1);
  // The key is already filled, so this saves the existing header again and does not add a second
  // one.
  EXPECT_EQ(saveHeader(session, ctx, unq, 9, "20240702"), Outcome::Done);
  EXPECT_EQ(count("tpurl", {{"eunq", line}, {"date", "20240702"}, {"slno", "9"}}), 1);
  engine::Table& rawTable = inv::testing::tableOf(session, "tsopl");
  ASSERT_TRUE(rows::find(rawTable, {{"seunq", seunq}}));
  EXPECT_EQ(rawTable.trimmed("date"), "20240702");
  EXPECT_EQ(rawTable.text("bn"), "         9");  // right-aligned in ten
  expectMoved("charger", charger, stockOf(kCharger), {0, 0, 0, 0, 0});
  expectMoved("medicine", medicine, stockOf(kMedicine), {0, 0, 0, 0, 0});
}

// The three calls fail in turn on a date past the company's year, an empty date and a number of
// six digits.
TEST_F(Receipts, AHeaderOutsideTheYearOrOfSixDigitsIsRefused) {
  std::string unq;
  EXPECT_EQ(saveHeader(session, ctx, unq, 1, "20250401"), Outcome::Refused);
  EXPECT_EQ(saveHeader(session, ctx, unq, 1, ""), Outcome::Refused);
  EXPECT_EQ(saveHeader(session, ctx, unq, 100000, "20240601"), Outcome::Refused);
  // A refused save must leave the key empty, since a filled key would make the next save treat it
  // as an existing header.
  EXPECT_TRUE(unq.empty());
  EXPECT_EQ(count("tpurh", {{"f_mbook", "PRP"}}), 0);
}

TEST_F(Receipts, AnEmptyBookProposesOneAndNoDate) {
  const HeaderProposal empty = proposeHeader(session);
  EXPECT_EQ(empty.slno, 1);
  EXPECT_EQ(empty.date, "");
  receipt(5, "20240612");
  receipt(8, "20240611");
  // Number 5 is dated the 12th and number 8 the 11th, so the proposal follows 5 and gives 6. Going
  // by the highest number would give 9.
  const HeaderProposal next = proposeHeader(session);
  EXPECT_EQ(next.slno, 6);  // the last by date, then number
  EXPECT_EQ(next.date, "20240612");
}

TEST_F(Receipts, RenumberingFollowsTheDatesAndCarriesTheNumbers) {
  const std::string late = receipt(1, "20240620");
  const std::string early = receipt(2, "20240605");
  const std::string sameDay = receipt(3, "20240620");  // stored after `late`
  const std::string line = finished(sameDay, input(kCharger, kPcs, "1", "0"));
  const std::string seunq = raw(sameDay, line, input(kMedicine, kPcs, "1", "0"));
  // The receipt of 5 June moves from 2 to 1 and the first of 20 June from 1 to 2. The two of 20
  // June keep their order, so the last stays at 3.
  EXPECT_EQ(renumber(session, ctx), Outcome::Done);
  EXPECT_EQ(storedReceipt(session, early)->slno, 1);
  EXPECT_EQ(storedReceipt(session, late)->slno, 2);
  EXPECT_EQ(storedReceipt(session, sameDay)->slno, 3);
  // The number is kept on the finished line as slno and on the raw row as bn, and both must equal
  // the header's.
  EXPECT_EQ(count("tpurl", {{"eunq", line}, {"slno", "3"}}), 1);
  EXPECT_EQ(count("tsopl", {{"seunq", seunq}, {"bn", "3"}}), 1);
}

// Two receipts may carry the same number or date; a find gives the position in the list of the
// first one that matches.
TEST_F(Receipts, TheFindsTakeTheFirstOfTheList) {
  receipt(3, "20240605");
  const std::string second = receipt(3, "20240606");
  receipt(4, "20240606");
  const auto list = receiptList(session);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(findReceiptByNumber(list, 3), 0u);
  EXPECT_EQ(findReceiptByDate(list, "20240606"), 1u);
  EXPECT_EQ(list[1].unq, second);
  EXPECT_FALSE(findReceiptByDate(list, "20240607"));
  EXPECT_FALSE(findReceiptByNumber(list, 9));
}

TEST_F(Receipts, ExitRemovesOnlyAHeaderWithoutLines) {
  const std::string empty = receipt(1, "20240610");
  const std::string full = receipt(2, "20240610");
  finished(full, input(kCharger, kPcs, "1", "0"));
  // The result tells whether the header was removed. One finished line is enough to keep a
  // receipt.
  EXPECT_TRUE(removeIfEmpty(session, ctx, empty));
  EXPECT_FALSE(removeIfEmpty(session, ctx, full));
  EXPECT_FALSE(storedReceipt(session, empty));
  EXPECT_TRUE(storedReceipt(session, full));
}

// Each write checks its right on recprod: without it nothing changes.
TEST_F(Receipts, EveryWriteChecksItsRight) {
  const std::string unq = receipt(1, "20240610");
  const std::string line = finished(unq, input(kCharger, kPcs, "1", "0"));
  const std::string seunq = raw(unq, line, input(kMedicine, kPcs, "1", "0"));
  engine::Table& rights = inv::testing::tableOf(session, "udata");
  ASSERT_TRUE(rows::find(rights, {{"fcd", kMenuId}}));
  // The rows above had to be saved first, while the right still allowed it.
  rights.replace("lv", engine::Value(5.0));  // view only
  const std::vector<std::string> before = inv::testing::wholeTable(session, "tpurl");
  std::string fresh;
  EXPECT_EQ(saveHeader(session, ctx, fresh, 2, "20240611"), Outcome::Refused);
  EXPECT_EQ(deleteReceipt(session, ctx, unq), Outcome::Refused);
  EXPECT_EQ(deleteFinishedLine(session, ctx, unq, line), Outcome::Refused);
  EXPECT_EQ(deleteRawRow(session, ctx, unq, seunq), Outcome::Refused);
  EXPECT_EQ(renumber(session, ctx), Outcome::Refused);
  // An empty key asks for a new raw row here, while the finished line's save below passes a stored
  // key and so tries an edit.
  EXPECT_EQ(saveRawRow(session, ctx, unq, line, "", input(kMedicine, kPcs, "1", "0")).outcome, Outcome::Refused);
  EXPECT_EQ(saveFinishedLine(session, ctx, unq, line, input(kMedicine, kPcs, "1", "0")).outcome, Outcome::Refused);
  // Seven refused calls, one message each. The saves made before the right was lowered add none,
  // so the calls need no clearing.
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "You are not authorized"), 7);
  // Comparing the full contents also catches a refused edit that changed a field and left the
  // number of rows as it was.
  EXPECT_EQ(inv::testing::wholeTable(session, "tpurl"), before);
  EXPECT_EQ(count("tsopl", {{"seunq", seunq}}), 1);
  EXPECT_EQ(count("tpurh", {{"f_mbook", "PRP"}}), 1);
}

// Receipts live in the purchase-side tables but are no purchase bill: the
// purchase browser's list of a purchase book leaves them out.
TEST_F(Receipts, ThePurchaseBooksDoNotListReceipts) {
  inv::testing::addDocumentMasters(session);
  receipt(1, "20240610");
  // The receipt's header sits in the same table under book PRP, so the list for P02 stays empty
  // only if it selects by book.
  const inv::DocumentContext purchase = inv::routeDocument(session, inv::DocumentKind::PUR, "P02", "incombill");
  EXPECT_TRUE(inv::documentList(session, purchase).empty());
}

}  // namespace
}  // namespace orv::programs::production::testing

// Whatever the seats do through the line saves (lines added, edited and
// deleted, serial rows added and deleted, whole documents deleted), the
// running stock they leave is what a rebuild counts from the documents.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../lines/lines_fixture.h"
#include "programs/inv/document_delete.h"
#include "programs/stock/stock_rebuild.h"

namespace orv::programs::stock {
namespace {

using lines::testing::kBox;
using lines::testing::kCharger;
using lines::testing::kPcs;
using lines::testing::kPhone;

// Holds two documents, one purchase and one sale, and changes them by random steps. The counters
// in done rise only when a call reports success.
class RunningAgainstRebuilt : public lines::testing::LinesCompany {
 protected:
  // context points at the base fixture's purchase or sale and is not owned; its address also tells
  // which side the document is on.
  struct Document {
    const inv::DocumentContext* context;
    std::string unq;
  };

  // The rebuild sets the running figures to what the documents give, so a difference found later
  // comes from the steps. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    LinesCompany::SetUp();
    // A few more serials to buy and sell.
    for (int n = 4; n <= 9; ++n)
      add("BATCH", {{"code", "00000000" + std::to_string(n)}, {"batch", "C" + std::to_string(n)},
                    {"f_mprd", kPhone}, {"f_mpack", lines::testing::kPack}});
    // The fixture's opening figures have no documents behind them.
    ASSERT_TRUE(stprdupd(session, "", "stkrpt").rebuilt);
    documents = {{&purchase, lines::testing::kPurchase}, {&sale, lines::testing::kInvoice}};
  }

  // Adds a header row only; later steps give it lines. 3 gives the key 100003 and 12 gives 100012.
  std::string newDocument(bool sales, int n) {
    const std::string unq = "1000" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    if (sales)
      add("twslh", {{"unq", unq}, {"f_mbook", "S01"}, {"date", "20240612"}, {"f_mbrnch", "000001"},
                    {"f_mas", "R10001"}, {"bn", "        " + std::to_string(n)}});
    else
      add("tpurh", {{"unq", unq}, {"f_mbook", "P02"}, {"date", "20240604"}, {"f_mbrnch", "000001"},
                    {"f_mas", "V10001"}, {"bn", "B" + std::to_string(n)}});
    return unq;
  }

  // Filter and order belong to the shared table and may be left from earlier calls, so both are
  // cleared before the walk. Keys are gathered first and used after, so no row is deleted in
  // mid-walk.
  std::vector<std::string> linesOf(const Document& d) {
    std::vector<std::string> out;
    engine::Table& t = lines::testing::tableOf(session, d.context->invfll);
    t.setFilter({});
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("unq") == d.unq) out.push_back(t.trimmed("eunq"));
    return out;
  }
  std::vector<std::string> serialRowsOf(const Document& d) {
    std::vector<std::string> out;
    engine::Table& t = lines::testing::tableOf(session, d.context->invflld);
    t.setFilter({});
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("unq") == d.unq) out.push_back(t.trimmed("erunq"));
    return out;
  }

  // One random change to one document. Of 20 picks, 0 to 7 add a line, 8 to 10 edit one, 11 to 13
  // delete one, 14 to 18 delete a serial row and 19 deletes the document. A step that finds
  // nothing to change, or is refused, simply ends.
  void step(std::mt19937& random) {
    // Gives 0 to n - 1. n must not be 0, which is why the key and serial lists are tested for
    // empty before a pick from them.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Document& d = documents[static_cast<size_t>(pick(static_cast<int>(documents.size())))];
    const int what = pick(20);
    if (what < 8) {
      // A charger line in boxes or pieces, or a phone line with its serials.
      if (pick(3) == 0) {
        const int qty = 1 + pick(2);
        const lines::LineSaveResult r = addLine(*d.context, d.unq.c_str(), entry(kPhone, qty, 9000, kPcs));
        if (!r.saved) return;
        ++done.saves;
        std::vector<lines::OfferedSerial> offered =
            lines::offeredSerials(session, d.context->bkcode21, kPhone);
        // Stops early when the offer runs out, so a line of 2 may end with fewer serial rows. Each
        // serial tried is erased, taken or not, and is not tried twice for the line.
        for (int n = 0; n < qty && !offered.empty(); ++n) {
          const size_t i = static_cast<size_t>(pick(static_cast<int>(offered.size())));
          if (lines::addSerialRow(session, *d.context, d.unq, r.eunq, offered[i].code, 1)) ++done.serials;
          offered.erase(offered.begin() + static_cast<long>(i));
        }
      } else {
        if (addLine(*d.context, d.unq.c_str(), entry(kCharger, 1 + pick(30), 240, pick(2) ? kBox : kPcs)).saved)
          ++done.saves;
      }
    } else if (what < 11) {
      std::vector<std::string> keys = linesOf(d);
      if (keys.empty()) return;
      const std::string eunq = keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))];
      engine::Table& t = lines::testing::tableOf(session, d.context->invfll);
      // find also puts the table on the line whose product is read next. ASSERT leaves only
      // step(), so the test loop asks HasFatalFailure.
      ASSERT_TRUE(rows::find(t, {{"eunq", eunq}}));
      if (t.trimmed("f_mprd") != kCharger) return;
      if (editLine(*d.context, d.unq.c_str(), eunq, entry(kCharger, 1 + pick(30), 240, pick(2) ? kBox : kPcs)).saved)
        ++done.edits;
    } else if (what < 14) {
      std::vector<std::string> keys = linesOf(d);
      if (!keys.empty() &&
          lines::deleteLine(session, *d.context, keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))],
                            lines::generalLineRules(), handOffs))
        ++done.lineDeletes;
    } else if (what < 19) {
      std::vector<std::string> keys = serialRowsOf(d);
      if (!keys.empty() &&
          lines::deleteSerialRow(session, *d.context, keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))]))
        ++done.serialDeletes;
    } else {
      // The whole document goes; a fresh one of its side takes its place.
      const bool sales = d.context == &sale;
      // d is a reference, so the new key replaces the old in documents, which stays at two. The
      // number from made is not used twice, as it runs on through the seeds.
      if (inv::deleteDocument(session, *d.context, d.unq) == inv::DeleteResult::Deleted) {
        d.unq = newDocument(sales, ++made);
        ++done.documentDeletes;
      }
    }
  }

  std::vector<Document> documents;
  int made = 0;
  struct {
    int saves = 0, serials = 0, edits = 0, lineDeletes = 0, serialDeletes = 0, documentDeletes = 0;
  } done;
};

TEST_F(RunningAgainstRebuilt, RandomSavesEditsAndDeletesLeaveNoDifference) {
  // The company is not reset between seeds, so each later seed starts from what the one before
  // left.
  for (unsigned seed : {1u, 7u, 42u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int n = 0; n < 80; ++n) {
      step(random);
      if (HasFatalFailure()) return;
    }
    std::vector<std::string> seen;
    for (const StockDifference& d : stockDifferences(session, ""))
      seen.push_back(d.table + " " + d.row + " " + d.field + " " + d.running + " -> " + d.counted);
    EXPECT_EQ(seen, std::vector<std::string>{});
  }
  // Every kind of change happened, so the checks compared moved figures.
  EXPECT_GT(done.saves, 0);
  EXPECT_GT(done.serials, 0);
  EXPECT_GT(done.edits, 0);
  EXPECT_GT(done.lineDeletes, 0);
  EXPECT_GT(done.serialDeletes, 0);
  EXPECT_GT(done.documentDeletes, 0);
  std::printf("saves %d serial rows %d edits %d line deletes %d serial deletes %d document deletes %d\n", done.saves,
              done.serials, done.edits, done.lineDeletes, done.serialDeletes, done.documentDeletes);
}

}  // namespace
}  // namespace orv::programs::stock

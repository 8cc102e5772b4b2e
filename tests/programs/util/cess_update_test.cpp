// The cess update: each document's summary rows take the cess of its lines
// per tax category, the documents whose cess has no summary row are named,
// and a changed document is posted again, its ledger then that of the
// document totalled afresh.
#include "programs/util/cess_update.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "programs/inv/cmdcalc.h"
#include "programs/posting/posting_fixture.h"

namespace orv::programs::util {
namespace {

namespace pt = posting::testing;

struct CessUpdateLine {
  const char* category;
  double cess;
};
struct CessUpdateSummary {
  const char* category;
  double cessamt;
};

struct CessUpdateCase {
  const char* name;
  std::vector<CessUpdateLine> lines;
  std::vector<CessUpdateSummary> summary;
  std::vector<std::string> after;   // "category=cessamt" of each summary row, in record order
  // The amount is written with two decimals, as "T12 2.50", unlike the shortened form used in
  // after.
  std::vector<std::string> unkept;  // "category cess" without a summary row
  // Has a default, so a case names it only when the header is to be deleted.
  bool headerDeleted = false;
};

void PrintTo(const CessUpdateCase& c, std::ostream* os) { *os << c.name; }

// A summary row takes the sum of its category's lines: T05 with 1.25 and 0.75 becomes 2, and T12
// goes from 9 to 3. Lines that add up to zero do clear a row, 5 to 0, but a document with no lines
// at all keeps its 4. Z99 is neither written nor reported. Where a category has two rows, the
// first takes the total and the second keeps its 8.
const std::vector<CessUpdateCase> kCessUpdateCases = {
    {"NoLinesKeepsItsRows", {}, {{"T05", 4}}, {"T05=4"}, {}},
    {"LinesWithoutCessLeaveAZeroRowAlone", {{"T05", 0}, {"T05", 0}}, {{"T05", 0}}, {"T05=0"}, {}},
    {"TwoCategoriesEachInItsOwnRow",
     {{"T05", 1.25}, {"T12", 3}, {"T05", 0.75}},
     {{"T12", 9}, {"T05", 0}},
     {"T12=3", "T05=2"},
     {}},
    {"CessWithoutASummaryRowIsNamed", {{"T05", 1}, {"T12", 2.5}}, {{"T05", 0}}, {"T05=1"}, {"T12 2.50"}},
    {"ClearedCessClearsTheRow", {{"T05", 0}}, {{"T05", 5}}, {"T05=0"}, {}},
    {"ALineOfAnUnknownCategoryAddsToNothing", {{"Z99", 3}, {"T05", 1}}, {{"Z99", 7}, {"T05", 0}},
     {"Z99=7", "T05=1"}, {}},
    {"OnlyTheFirstRowOfACategoryTakesTheTotal", {{"T05", 2}}, {{"T05", 0}, {"T05", 8}}, {"T05=2", "T05=8"}, {}},
    {"ADeletedDocumentIsLeftAlone", {{"T05", 2}}, {{"T05", 0}}, {"T05=0"}, {}, true},
};

struct CessUpdateSide {
  const char* header;
  const char* lines;
  const char* summary;
  const char* book;
};
// Purchases and sales run through the same cases, because one cessUpdate call covers both. The
// purchase side comes first, which is also its place in the results.
const CessUpdateSide kCessSides[] = {{"tpurh", "tpurl", "tpurh2", "P01"}, {"twslh", "twsll", "twslh2", "S01"}};

class CessUpdateCases : public pt::PostingCompany, public ::testing::WithParamInterface<CessUpdateCase> {};

TEST_P(CessUpdateCases, SummaryRowsFollowTheLines) {
  const CessUpdateCase& c = GetParam();
  for (const CessUpdateSide& side : kCessSides) {
    SCOPED_TRACE(side.header);
    add(side.header, {{"unq", "000001"}, {"f_mbook", side.book}, {"date", "20240610"}, {"bn", "B1"}});
    if (c.headerDeleted) {
      // The header just added is the last record, so goBottom reaches it. This must happen before
      // document 000002 gets its header, or the wrong one would be deleted.
      table(side.header).goBottom();
      table(side.header).deleteRecord();
    }
    int n = 0;
    for (const CessUpdateLine& l : c.lines)
      add(side.lines, {{"unq", "000001"}, {"eunq", "00000" + std::to_string(++n)}, {"f_mstcat", l.category},
                       {"scstamt", l.cess}});
    for (const CessUpdateSummary& s : c.summary)
      add(side.summary, {{"unq", "000001"}, {"f_mbook", side.book}, {"f_mstcat", s.category}, {"cessamt", s.cessamt}});
    // Another document's rows of the same categories are not touched.
    add(side.header, {{"unq", "000002"}, {"f_mbook", side.book}, {"date", "20240611"}});
    // This document has a T05 row of 6 and no lines, so cess spilling over from document 000001
    // would change the 6.
    add(side.summary, {{"unq", "000002"}, {"f_mbook", side.book}, {"f_mstcat", "T05"}, {"cessamt", 6}});
  }

  const CessUpdateResult r = cessUpdate(session);

  for (const CessUpdateSide& side : kCessSides) {
    SCOPED_TRACE(side.header);
    std::vector<std::string> after;
    engine::Table& s = table(side.summary);
    // The rows are read in record order, because the expected list follows the order in which they
    // were added.
    s.setOrder("");
    for (s.goTop(); !s.eof(); s.skip())
      if (s.trimmed("unq") == "000001") after.push_back(s.trimmed("f_mstcat") + "=" + Amount::ofStored(s.text("cessamt")).text());
      else EXPECT_EQ(Amount::ofStored(s.text("cessamt")), Amount::rupees(6));
    // Only a whole amount is shortened: "T05=2.00" loses its last three characters, while one with
    // paise would stay as it is.
    for (std::string& a : after)  // "2.00" -> "2" as the cases write them
      if (a.size() > 3 && a.compare(a.size() - 3, 3, ".00") == 0) a.resize(a.size() - 3);
    EXPECT_EQ(after, c.after);
  }
  std::vector<std::string> unkept;
  for (const CessUpdateResult::Unkept& u : r.withoutSummary) {
    EXPECT_EQ(u.document.unq, "000001");
    unkept.push_back(u.category + " " + u.cess.text());
  }
  std::vector<std::string> expected;
  // The purchase entry and the sales entry read the same, so the text is expected twice. Doubling
  // in place matches the result only while a case names at most one such category; two would come
  // back grouped by side.
  for (const std::string& u : c.unkept) expected.insert(expected.end(), {u, u});  // once per side
  EXPECT_EQ(unkept, expected);
  // The wording is that of the one case with an unkept cess, T12 at 2.50, so another such case
  // would need its own text here.
  if (!c.unkept.empty()) {
    EXPECT_NE(cessUpdateReport(r).find("Purchase P01 No. B1 (000001) category T12 cess 2.50"), std::string::npos)
        << cessUpdateReport(r);
  }

  // A second run finds nothing to change.
  const CessUpdateResult again = cessUpdate(session);
  EXPECT_EQ(again.rowsChanged, 0);
  EXPECT_TRUE(again.changed.empty());
}

INSTANTIATE_TEST_SUITE_P(CessUpdate, CessUpdateCases, ::testing::ValuesIn(kCessUpdateCases),
                         [](const auto& info) { return std::string(info.param.name); });

class CessUpdateRuns : public pt::PostingCompany {};

// The two lines carry 1.1 and 2.2, whose sum as doubles is not exactly 3.3. The stored cess must
// still read as 330 paise, and the second run must see no difference left over from rounding.
TEST_F(CessUpdateRuns, TwiceIsOnceAndAnUnchangedRunWritesNothing) {
  add("tpurh", {{"unq", "000001"}, {"f_mbook", "P01"}, {"date", "20240610"}});
  add("tpurl", {{"unq", "000001"}, {"eunq", "000001"}, {"f_mstcat", "T05"}, {"scstamt", 1.1}});
  add("tpurl", {{"unq", "000001"}, {"eunq", "000002"}, {"f_mstcat", "T05"}, {"scstamt", 2.2}});
  add("tpurh2", {{"unq", "000001"}, {"f_mbook", "P01"}, {"f_mstcat", "T05"}, {"cessamt", 0}});
  const CessUpdateResult first = cessUpdate(session);
  EXPECT_EQ(first.rowsChanged, 1);
  ASSERT_EQ(first.changed.size(), 1u);
  EXPECT_FALSE(first.changed[0].sales);
  EXPECT_NE(cessUpdateReport(first).find("Cess updated in 1 row(s) of 1 document(s)."), std::string::npos);

  table("tpurh2").goTop();
  const std::uint32_t count = table("tpurh2").recordCount();
  // Kept as stored text, so that even a rewrite of the same amount in another form would be
  // noticed.
  const std::string row = table("tpurh2").record().text("cessamt");
  const CessUpdateResult second = cessUpdate(session);
  EXPECT_EQ(second.rowsChanged, 0);
  EXPECT_EQ(cessUpdateReport(second), "Process Over\nNo cess changed.");
  table("tpurh2").goTop();
  EXPECT_EQ(table("tpurh2").recordCount(), count) << "no row added";
  EXPECT_EQ(table("tpurh2").record().text("cessamt"), row);
  EXPECT_EQ(Amount::ofStored(row), Amount::fromPaise(330));
}

// A pre-GST invoice whose summary lost its cess (and whose cess row is gone
// from the ledger): the update gives the row its cess back and posts the
// invoice again, so its ledger is the one the totals make afresh.
TEST_F(CessUpdateRuns, AChangedInvoiceIsPostedAgainAsTheTotalsPostIt) {
  engine::Table& stc = table("stc");
  // Gives T12 a cess rate of 2, without which the invoice would have no cess to lose.
  for (stc.goTop(); !stc.eof(); stc.skip())
    if (stc.trimmed("code") == "T12") stc.replace("scst", engine::Value(2.0));
  add("twslh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                {"f_mas", pt::kRam}, {"bn", "        12"}, {"cscr", 1}});
  // The lines are added without a cess amount; the first totalling fills it in, and the update
  // later reads it from there. For this line the tax is 120.00 and the cess 2 % of that, 2.40.
  add("twsll", {{"unq", "000001"}, {"eunq", "000000001"}, {"f_mstcat", "T12"}, {"qty", 1}, {"amt", 1000}});
  add("twsll", {{"unq", "000001"}, {"eunq", "000000002"}, {"f_mstcat", "T05"}, {"qty", 1}, {"amt", 300}});
  const inv::DocumentContext c = inv::routeDocument(session, inv::DocumentKind::SLI, "S01", "test");
  // Loads the footer anew on each call, so every totalling starts from the invoice as it is stored
  // at that moment.
  auto totalAfresh = [&] { inv::cmdcalc(session, c, "000001", inv::loadDocument(session, c, "000001").footer, inv::accountsPosting()); };
  totalAfresh();
  const pt::Snapshot totalled = rowsOf("S01000001");
  bool cessRow = false;
  for (const pt::Row& r : totalled.ledger) cessRow = cessRow || r.account == pt::acc('Z', "T12");
  ASSERT_TRUE(cessRow) << "the invoice credits cess (2 % of the tax of 120.00)";

  // The damage: the summary's cess cleared, the ledger's cess row gone.
  engine::Table& s = table("twslh2");
  // Each summary row is set to zero, but only the T12 row had cess to lose, which is why the
  // update reports a single changed row.
  for (s.goTop(); !s.eof(); s.skip()) s.replace("cessamt", engine::Value(0.0));
  engine::Table& lgr = table("lgr");
  for (lgr.goTop(); !lgr.eof(); lgr.skip())
    if (lgr.trimmed("f_mas") == pt::acc('Z', "T12")) lgr.deleteRecord();
  // Makes sure the damage took hold; otherwise the equality after the update would pass without
  // any repair.
  ASSERT_FALSE(rowsOf("S01000001") == totalled);

  const CessUpdateResult r = cessUpdate(session);
  EXPECT_EQ(r.rowsChanged, 1);
  EXPECT_TRUE(r.repostRefused.empty());
  EXPECT_TRUE(rowsOf("S01000001") == totalled) << "posted again with the cess";
  // The missing cess row had left the voucher out of balance, and posting again has to close that
  // gap.
  EXPECT_DOUBLE_EQ(balanceOf("S01000001"), 0);
  // Totals once more over the repaired summary. The same rows come out, so the update left the
  // invoice as the ordinary totals would have it.
  totalAfresh();
  EXPECT_TRUE(rowsOf("S01000001") == totalled);
}

}  // namespace
}  // namespace orv::programs::util

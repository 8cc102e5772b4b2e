// The repairs of stored figures: a purchase document's tax-category summary
// rebuilt from its lines (and agreeing with the totals' own), the challans'
// invoice dates, and the unwanted serial master rows.
#include "programs/stock/stock_repairs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_context.h"
#include "../inv/document_fixture.h"
#include "support/test_company.h"

namespace orv::programs::stock {
namespace {

using inv::testing::addRow;
using inv::testing::rowsWhere;

// Runs three repairs over rows stored in a test company and checks both the returned counts and
// the rows left behind. The fixture opens the company and adds the masters before a test, and
// closes the workspace after it. A test stores its rows, calls the repair on the same session and
// reads the table back; summary rows are compared as text, in the field order listed here. Each
// repair is also run again on its own result, to show that it settles.
const std::vector<std::string> kSummaryFields = {"f_mstcat", "tpur",    "lstamt",  "taxon",   "sgstamt",
                                                 "cgstamt",  "igstamt", "cessamt", "padlamt", "f_mbrnch",
                                                 "date",     "bn"};

// A bar follows each value, an empty one too, so a blank field still holds its place. Rows keep
// the order they came in, which makes that order part of a comparison.
std::vector<std::string> texts(const std::vector<std::vector<engine::Value>>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) {
    std::string line;
    for (const engine::Value& v : row) line += v.asText() + "|";
    out.push_back(line);
  }
  return out;
}

class StockRepairs : public ::testing::Test {
 protected:
  void SetUp() override {
    inv::testing::openDocumentCompany(session, company);
    inv::testing::addDocumentMasters(session);
  }
  void TearDown() override { session.workspace().closeAll(); }

  std::vector<std::string> summaryOf(const std::string& unq) {
    return texts(rowsWhere(session, "tpurh2", "unq", unq, kSummaryFields));
  }
  void purchaseLine(const std::string& unq, int n, const char* category, inv::testing::Row extra) {
    inv::testing::Row row = {{"unq", unq}, {"eunq", unq + "00" + std::to_string(n)}, {"f_mstcat", category}, {"qty", 1}};
    row.insert(row.end(), extra.begin(), extra.end());
    addRow(session, "tpurl", row);
  }

  // Members are destroyed in reverse order: the session first, then the ui it refers to, and the
  // company last.
  orv::testing::TestCompany company{"orv_stock_repairs"};
  ScriptedUi ui;
  Session session{ui};
};

TEST_F(StockRepairs, TheRebuiltSummaryIsTheTotalsOwnForTheStoredLines) {
  // A GST bill with a discount, duty, add/less and freight spread over three
  // lines of three categories, totalled once as the entry screen totals it.
  const std::string branch = session.globals().branchcode;
  addRow(session, "tpurh", {{"unq", "000005"}, {"f_mbook", "P02"}, {"f_mbrnch", branch}, {"date", "20240510"},
                            {"bn", "B7"}, {"disc", 3.33}, {"exduty", 1.11}, {"addamt", 9.99}, {"frtamt", 2.5}});
  const double amounts[] = {100.37, 77.77, 12.01};
  const char* cats[] = {"T05", "T12", "F01"};
  for (int i = 0; i < 3; ++i) purchaseLine("000005", i + 1, cats[i], {{"amt", amounts[i]}});
  const inv::DocumentContext c = inv::routeDocument(session, inv::DocumentKind::PUR, "P02", "incombill");
  inv::cmdcalc(session, c, "000005", inv::loadDocument(session, c, "000005").footer, {});
  // Read before catrepl runs, so the expected rows are what cmdcalc left, not figures typed into
  // the test. The count is asserted next because two empty summaries would also compare equal.
  const std::vector<std::string> totalled = summaryOf("000005");
  ASSERT_EQ(totalled.size(), 3u);

  const CategoryRebuild r = catrepl(session, "000005");
  EXPECT_TRUE(r.rebuilt) << r.refusal;
  EXPECT_EQ(r.rows, 3);
  EXPECT_EQ(summaryOf("000005"), totalled);
  // The count is 3 again, not 0: it tells how many summary rows the run made, not how many differ
  // from before.
  EXPECT_EQ(catrepl(session, "000005").rows, 3);
  EXPECT_EQ(summaryOf("000005"), totalled) << "a second run leaves the same rows";
}

TEST_F(StockRepairs, SummaryRowsFromTheLinesCases) {
  addRow(session, "tpurh", {{"unq", "000001"}, {"f_mbook", "P02"}, {"f_mbrnch", "000002"}, {"date", "20240601"},
                            {"bn", "X/1"}});
  // Two lines of T05 with add/less 10 and 15; a tax-paid line whose stale
  // tax is not carried; a line of a category the master lacks.
  purchaseLine("000001", 1, "T05",
               {{"amt", 100}, {"discount", 5}, {"lstamt", 4.75}, {"taxon", 95}, {"sgstamt", 2.38}, {"cgstamt", 2.37},
                {"padlamt", 10}});
  // This line is worth 50.5, yet taxon is summed as stored: 95 + 50 = 145. The 0.1 in scstamt is
  // what appears under cessamt.
  purchaseLine("000001", 2, "T05",
               {{"amt", 50}, {"schamt", 2}, {"tdiscamt", 1}, {"exdamt", 3}, {"cstamt", 0.5}, {"lstamt", 2.5},
                {"taxon", 50}, {"sgstamt", 1.25}, {"cgstamt", 1.25}, {"scstamt", 0.1}, {"padlamt", 15}});
  purchaseLine("000001", 3, "P01", {{"amt", 20}, {"lstamt", 9.99}, {"padlamt", 1}});
  purchaseLine("000001", 4, "Z99", {{"amt", 70}, {"padlamt", 7}});
  // Rows of an earlier build, one of a category that is no longer there.
  addRow(session, "tpurh2", {{"unq", "000001"}, {"f_mstcat", "T12"}, {"tpur", 300}});

  const CategoryRebuild r = catrepl(session, "000001");
  ASSERT_TRUE(r.rebuilt);
  // P01 and T05 make the two. The Z99 line yields no row, and its 70 and 7 join no other.
  EXPECT_EQ(r.rows, 2);
  // T05: 95 + (50 - 2 - 1 + 3 + 0.5) = 145.50; add/less summed 10 + 15.
  EXPECT_EQ(summaryOf("000001"),
            (std::vector<std::string>{"P01|20|0|0|0|0|0|0|1|000002|20240601|X/1|",
                                      "T05|145.5|7.25|145|3.63|3.62|0|0.1|25|000002|20240601|X/1|"}));
}

TEST_F(StockRepairs, NothingIsWrittenForAMissingHeaderAndZeroLinesLeaveNoRows) {
  addRow(session, "tpurh2", {{"unq", "000009"}, {"f_mstcat", "T05"}, {"tpur", 10}});
  const CategoryRebuild missing = catrepl(session, "000009");
  EXPECT_FALSE(missing.rebuilt);
  EXPECT_FALSE(missing.refusal.empty());
  EXPECT_EQ(summaryOf("000009").size(), 1u) << "a key with no header keeps its rows";

  addRow(session, "tpurh", {{"unq", "000003"}, {"f_mbook", "P02"}, {"date", "20240601"}});
  purchaseLine("000003", 1, "T05", {{"amt", 0}});
  // 10 less a discount of 10 is nothing, so this line makes no row although its amount is not
  // zero.
  purchaseLine("000003", 2, "T12", {{"amt", 10}, {"discount", 10}});
  addRow(session, "tpurh2", {{"unq", "000003"}, {"f_mstcat", "T05"}, {"tpur", 10}});
  // Having no rows to write is still a success: rebuilt is true with a count of 0, and the stored
  // T05 row goes. A missing header gives a refusal instead.
  const CategoryRebuild zero = catrepl(session, "000003");
  EXPECT_TRUE(zero.rebuilt);
  EXPECT_EQ(zero.rows, 0);
  EXPECT_TRUE(summaryOf("000003").empty());
}

TEST_F(StockRepairs, ChallanDatesFollowTheirInvoices) {
  addRow(session, "twslh", {{"unq", "000101"}, {"date", "20240520"}});
  addRow(session, "twslh", {{"unq", "000102"}, {"date", "20240521"}});
  addRow(session, "topenh", {{"unq", "000001"}, {"bunq", "000101"}, {"bndate", "20240501"}});  // stale
  addRow(session, "topenh", {{"unq", "000002"}, {"bunq", "000102"}, {"bndate", "20240521"}});  // current
  addRow(session, "topenh", {{"unq", "000003"}, {"bunq", "000199"}, {"bndate", "20240505"}});  // invoice gone
  addRow(session, "topenh", {{"unq", "000004"}, {"bunq", ""}, {"bndate", "20240506"}});        // unbilled
  // The stale challan is the one counted as updated; the current one needs no write. A blank bunq
  // is not reported as a missing invoice, while 000199, which has no header, is.
  const ChallanDates d = stchdtupd(session);
  EXPECT_EQ(d.updated, 1);
  EXPECT_EQ(d.invoiceMissing, 1);
  std::vector<std::string> dates;
  for (const char* unq : {"000001", "000002", "000003", "000004"})
    dates.push_back(inv::testing::onlyRow(session, "topenh", "unq", unq, {"bndate"})[0].asText());
  EXPECT_EQ(dates, (std::vector<std::string>{"20240520", "20240521", "20240505", "20240506"}));
  EXPECT_EQ(stchdtupd(session).updated, 0);
}

TEST_F(StockRepairs, UnwantedSerialsGoOnlyWhereNothingNamesThem) {
  addRow(session, "BATCH", {{"code", "000000218"}, {"batch", "PDI1"}});
  addRow(session, "BATCH", {{"code", "000000730"}, {"batch", "PDI2"}});
  addRow(session, "BATCH", {{"code", "000000999"}, {"batch", "KEEP"}});  // not one of the five
  addRow(session, "tpurld", {{"unq", "000001"}, {"f_mbatch", "000000730"}});
  // Five codes are tried: 000000218 has a row that nothing names and goes, 000000730 is held by
  // the tpurld row, and three have no row at all.
  const PdiDeletion first = delpdi(session);
  EXPECT_EQ(first.deleted, std::vector<std::string>{"000000218"});
  ASSERT_EQ(first.kept.size(), 1u);
  EXPECT_EQ(first.kept[0].code, "000000730");
  EXPECT_NE(first.kept[0].reason.find("This Entry Link with"), std::string::npos) << first.kept[0].reason;
  EXPECT_EQ(first.absent, (std::vector<std::string>{"000000097", "000000541", "000000676"}));
  EXPECT_EQ(rowsWhere(session, "BATCH", "code", "000000730", {"batch"}).size(), 1u);
  EXPECT_EQ(rowsWhere(session, "BATCH", "code", "000000999", {"batch"}).size(), 1u);
  EXPECT_EQ(rowsWhere(session, "tpurld", "f_mbatch", "000000730", {"unq"}).size(), 1u) << "the serial row keeps it";

  const PdiDeletion second = delpdi(session);
  EXPECT_TRUE(second.deleted.empty()) << "a second run deletes nothing more";
  EXPECT_EQ(second.kept.size(), 1u);
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Message).empty()) << "the caller reports; nothing is shown here";
}

}  // namespace
}  // namespace orv::programs::stock

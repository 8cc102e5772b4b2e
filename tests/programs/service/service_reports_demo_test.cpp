// The service reports on the demo as `orv-admin demo` makes it: the
// returned handset's round in the serial log and its retailer's service
// stock ledger back at zero; the demo's three job cards in the three
// job-card reports; and the figures still agreeing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "programs/accounts/demo_documents.h"
#include "programs/service/job_card_reports.h"
#include "programs/service/service_reports.h"
#include "support/temp_dir.h"

namespace orv::programs::service {
namespace {

// Runs orv-admin through the shell and returns its exit code, or -1 if the pipe could not be
// opened or the process did not exit normally. The 2>&1 puts error messages into out, where the
// assertions print them. args reaches the shell as it stands, so paths in it must not need
// quoting.
int serviceReportsAdmin(const std::string& args, std::string& out) {
  out.clear();
  const std::string cmd = std::string(ORV_BINARY_DIR) + "/src/app/orv-admin " + args + " 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buf[512];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  // pclose waits for the process and gives a wait status, not the exit code, so it has to be
  // unpacked with the macros below.
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The demo, made once for the tests of this file.
const std::string& serviceReportsDemo() {
  // Static like the path below it, so that the directory object lives on after the first test that
  // asks for the demo.
  static orv::testing::TempDir tmp("orv_service_reports_demo");
  static const std::string dir = [] {
    const std::string d = (tmp.dir / "demo").string();
    std::string out;
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a lambda returning a
    // string can't do. The path is therefore returned even when the demo failed.
    EXPECT_EQ(serviceReportsAdmin("demo " + d, out), 0) << out;
    EXPECT_NE(out.find("3 job cards"), std::string::npos) << out;
    return d;
  }();
  return dir;
}

// The trimmed `field` of the first row of `alias` whose `key` is `value`.
std::string fieldWhere(Session& session, const char* alias, const char* key, const std::string& value,
                       const char* field) {
  // The alias must be open in the workspace, as the result is dereferenced at once. The scan
  // leaves the table on the matching row, or at its end with an empty string returned.
  engine::Table& t = *session.workspace().byAlias(alias);
  for (t.setOrder(""), t.goTop(); !t.eof(); t.skip())
    if (t.trimmed(key) == value) return t.trimmed(field);
  return {};
}

TEST(ServiceLogDemo, TheReturnedHandsetReadsItsFourMovesAndItsRetailerClosesAtZero) {
  const std::string& dir = serviceReportsDemo();
  std::string out;
  // Both checks run on the demo before this test opens a session on it, and a failure stops the
  // test, as the figures below would mean little.
  ASSERT_EQ(serviceReportsAdmin("check " + dir, out), 0) << out;
  ASSERT_EQ(serviceReportsAdmin("stock-check " + dir, out), 0) << out;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  // The serial is looked up in the demo's rows instead of being written here, so the test doesn't
  // depend on the number the demo picks.
  const std::string serial = fieldWhere(session, "tsrvd", "f_mbook", "WRR", "f_mbatch");
  ASSERT_FALSE(serial.empty());
  std::vector<std::string> moves;
  for (const ServiceLogRow& r : serialServiceLog(session, serial)) moves.push_back(r.status + "/" + r.inAc);
  EXPECT_EQ(moves, (std::vector<std::string>{"Rec. From/Retailer", "Issue To/Ser.Centre", "Rec. From/Ser.Centre",
                                             "Issue To/Retailer"}));
  // Both lookups stop at the first matching row, so model and retailer come from the same line.
  const std::string model = fieldWhere(session, "tsrvl", "f_mbook", "WRR", "f_mprd");
  const std::string retailer = fieldWhere(session, "tsrvl", "f_mbook", "WRR", "f_mas");
  const ServiceLedger ledger = serviceStockLedger(session, {model, retailer, g.dtbegfyr, g.dtendfyr});
  // One piece received and one issued give the two memo lines; the opening line makes three.
  ASSERT_EQ(ledger.lines.size(), 3u) << "the opening and the retailer's two memos";
  EXPECT_EQ(ledger.received, Decimal::whole(1));
  EXPECT_EQ(ledger.issued, Decimal::whole(1));
  EXPECT_TRUE(ledger.closing().isZero());
  session.workspace().closeAll();
}

TEST(JobCardReportsDemo, TheThreeReportsListTheDemosJobCards) {
  const std::string& dir = serviceReportsDemo();
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  const JobCardOptions year{g.dtbegfyr, g.dtendfyr, false, ""};
  const auto pending = pendingJobCards(session, year);
  // Stops the test before pending[1] is read. The two pending cards and the billed one add up to
  // the 3 that the totals must show below.
  ASSERT_EQ(pending.size(), 2u) << "the billed card is not pending";
  EXPECT_EQ(pending[0].party, pending[1].party);
  // Dates are yyyymmdd text, so comparing them as strings is comparing them by calendar.
  EXPECT_LT(pending[0].date, pending[1].date);
  const auto totals = jobCardTotals(session, year);
  ASSERT_EQ(totals.size(), 1u);
  EXPECT_EQ(totals[0].party, pending[0].party);
  EXPECT_EQ(totals[0].cards, 3);
  const auto warranty = warrantyItems(session, year);
  ASSERT_EQ(warranty.size(), 1u);
  EXPECT_EQ(warranty[0].party, pending[0].party);
  EXPECT_EQ(warranty[0].qty, Decimal::whole(1));
  // A date after both pending cards places the line on the third card, which shows that the
  // warranty report takes lines of billed cards as well.
  EXPECT_GT(warranty[0].date, pending[1].date) << "on the billed card, the last";
  // One branch chosen: the demo's cards are the head office's.
  EXPECT_EQ(pendingJobCards(session, {g.dtbegfyr, g.dtendfyr, true, "000000"}).size(), 2u);
  // The counterpart of the line above: a branch without cards gives nothing, so the filter really
  // is applied.
  EXPECT_TRUE(pendingJobCards(session, {g.dtbegfyr, g.dtendfyr, true, "000001"}).empty());
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::service

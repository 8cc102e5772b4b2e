// The service-centre demo (`orv-admin demo --busstype 5`): the returned
// handset's service round stored through the memo saves, the stock still
// agreeing with the documents, and the WCR memo printing the handset and
// its IMEI.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/scripted_ui.h"
#include "programs/accounts/demo_documents.h"
#include "programs/inv/document_rows.h"
#include "programs/service/memo_list.h"
#include "programs/service/memo_print.h"
#include "report/xmlobj.h"
#include "support/temp_dir.h"

namespace orv::programs::service::testing {
namespace {

// Runs one orv-admin command through the shell and gathers its output in `out`, standard error
// included because of the 2>&1. Returns the exit code, or -1 when the pipe cannot be opened or the
// child does not exit normally. `out` is cleared first, so a search in it sees the latest command
// alone.
int admin(const std::string& args, std::string& out) {
  out.clear();
  const std::string cmd = std::string(ORV_BINARY_DIR) + "/src/app/orv-admin " + args + " 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buf[512];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  // pclose waits for the child and returns a wait status, not the exit code, so it has to be
  // unpacked before it can be compared with 0.
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServiceDemo, TheHandsetGoesTheServiceRoundAndTheFiguresStillAgree) {
  orv::testing::TempDir tmp("orv_srv_demo");
  const std::string dir = (tmp.dir / "demo").string();
  std::string out;
  ASSERT_EQ(admin("demo --busstype 5 " + dir, out), 0) << out;
  EXPECT_NE(out.find("4 service memos"), std::string::npos) << out;
  ASSERT_EQ(admin("check " + dir, out), 0) << out;
  ASSERT_EQ(admin("stock-check " + dir, out), 0) << out;
  // `out` holds just the stock-check report here; no tsrv table may be named in it.
  EXPECT_EQ(out.find("tsrv"), std::string::npos) << out;

  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  EXPECT_EQ(g.BUSSTYPE, 5);
  std::string serial;
  // The order matters: the first kind, WRR, supplies the serial that the three after it are
  // compared with.
  for (inv::DocumentKind kind : {inv::DocumentKind::WRR, inv::DocumentKind::WCI, inv::DocumentKind::WCR,
                                 inv::DocumentKind::WRI}) {
    SCOPED_TRACE(std::string(inv::kindCode(kind)));
    const inv::DocumentContext ctx = inv::routeDocument(session, kind, inv::kindCode(kind), "srvmanage");
    const auto memos = memoList(session, ctx);
    ASSERT_EQ(memos.size(), 1u);
    const MemoLineList lines = memoLines(session, ctx, memos[0].unq, 5, 0);
    ASSERT_EQ(lines.keys.size(), 1u);
    EXPECT_EQ(lines.total, Decimal::whole(1));
    const auto serials = memoSerials(session, ctx, lines.keys[0]);
    ASSERT_EQ(serials.size(), 1u);
    if (serial.empty()) serial = serials[0][0];
    EXPECT_EQ(serials[0][0], serial);  // the same handset all the way
    engine::Table& l = inv::requiredTable(session, "tsrvl");
    // front() needs at least one row; the key comes from the line list just read.
    l.go(inv::findRows(l, "eunq", lines.keys[0]).front());
    EXPECT_EQ(l.trimmed("f_mbrnch"), "000000");
    if (kind == inv::DocumentKind::WCR) {
      EXPECT_EQ(l.trimmed("f_mas2"), l.trimmed("f_mas"));
      report::xmlobj x(session, g);
      layMemoPrint(x, readMemoPrint(session, ctx, memos[0].unq, lines.total, serviceMemoPrint()));
      bool printed = false;
      // The expected cell text is at most the first 18 characters of the serial; a shorter serial
      // is compared whole.
      for (const report::Cell& c : x.workbook().cells) printed |= c.value == serial.substr(0, 18);
      EXPECT_TRUE(printed) << serial;
    }
  }
  // Closes the tables while the temporary folder still exists, since `tmp` is destroyed last.
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::service::testing

// The benchmark demo company: its trial balance balances, and every
// account's balance is what an outside DBF reader sums from the ledger.
#include "programs/accounts/demo_ledger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/structure_catalogue.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/money.h"
#include "programs/accounts/trialbld.h"
#include "support/temp_dir.h"

namespace orv::programs::accounts::testing {
namespace {

bool havePythonDbf() { return std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0; }

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << command;
  return out;
}

TEST(DemoLedger, TrialBalanceBalancesAndAgreesWithAnOutsideReader) {
  if (!havePythonDbf()) GTEST_SKIP() << "/usr/bin/python3 cannot import dbf (Debian package python3-dbf)";
  orv::testing::TempDir tmp("orv_demo_ledger");
  const DemoLedger demo = buildDemoLedger(tmp.dir.string(), 3001, 40);
  EXPECT_EQ(demo.rows, 3002);
  EXPECT_EQ(demo.accounts, 40);

  ScriptedUi ui;
  Session session(ui);
  session.globals().installFolder = tmp.dir.string();
  data::CompanyGlobals& g = data::companyGlobals(session);
  g.path = demo.dataFolder + "/";
  g.compcode = "DT";
  g.usercd = "ADMIN";
  g.dtbegfyr = demo.yearStart;
  g.dtendfyr = demo.yearEnd;
  data::fileload(session, g, false, false);
  // As on a date inside the year, so that some rows fall after it.
  const std::string asOn = demo.yearStart.substr(0, 4) + "1015";
  trialbld(session, false, asOn);

  std::map<std::string, Paise> ours;
  Paise sum = 0;
  engine::Table& accounts = companyTable(session, "mas");
  for (accounts.goTop(); !accounts.eof(); accounts.skip()) {
    const Paise b = paiseOf(accounts.number("clbal"));
    sum += b;
    if (b != 0) ours[accounts.trimmed("code")] = b;
  }
  session.workspace().closeAll();
  EXPECT_EQ(sum, 0);
  EXPECT_GT(ours.size(), 30u);

  std::map<std::string, Paise> theirs;
  std::istringstream lines(run("/usr/bin/python3 -B '" ORV_SOURCE_DIR "/tests/programs/accounts/scripts/ledger_sums.py' '" +
                               data::tableFile(demo.dataFolder, "DT", "zlgr") + "' " + asOn));
  std::string code;
  long long paise;
  while (lines >> code >> paise) theirs[code] = paise;
  EXPECT_EQ(ours, theirs);
}

}  // namespace
}  // namespace orv::programs::accounts::testing

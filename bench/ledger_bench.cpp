// Opening one account's ledger among a large ledger, as the ledger screen's
// "View" computes it (openings, rows and running balances in memory).
//
//   ledger_bench [ROWS] [DIR]
//
// Builds `orv-admin demo --ledger-rows ROWS` (1,000,000 rows over 2,000
// accounts) in DIR (a fresh temporary folder when not given), opens the
// company, and prints the median of 21 views of a party's ledger for the
// whole year, of the same party for the year's second half (the opening
// summed from the rows before it), and of the sales account, which holds
// half of all rows.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/company_globals.h"
#include "data/fileload.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_ledger.h"
#include "programs/accounts/interest_statement.h"
#include "programs/accounts/ledger.h"
#include "programs/accounts/ledger_summary.h"
#include "report/xmlobj.h"
#include "programs/accounts/money.h"
#include "programs/accounts/demo_documents.h"

namespace pa = orv::programs::accounts;

namespace {

// The process's resident memory, in MB: its own (heap) and its mapped
// files' pages (the page cache's, shared with every process that maps them).
struct Resident {
  double own = 0, files = 0;
};
Resident resident() {
  Resident r;
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return r;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "RssAnon: %lf kB", &kb) == 1) r.own = kb / 1024;
    if (std::sscanf(line, "RssFile: %lf kB", &kb) == 1) r.files = kb / 1024;
  }
  std::fclose(f);
  return r;
}

using orv::bench::medianMs;

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::stol(argv[1]) : 1000000;
  namespace fs = std::filesystem;
  const bool own = argc <= 2;
  const fs::path dir = own ? fs::temp_directory_path() / ("orv_lgrbench_" + std::to_string(::getpid())) : fs::path(argv[2]);
  const pa::DemoLedger demo = pa::buildDemoLedger(dir.string(), rows);
  std::printf("demo company: %ld ledger rows over %d accounts\n", demo.rows, demo.accounts);

  orv::ScriptedUi ui;
  orv::Session session(ui);
  std::size_t salesFirst = 0;
  ::malloc_trim(0);  // what building the demo freed goes back, so the figures below are the opening's
  const Resident before = resident();
  auto t0 = std::chrono::steady_clock::now();
  // The desktop's opening of the company-year: the list's row, the user, fileload.
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());
  const double opening = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const Resident afterOpening = resident();
  // The first view reads the ledger's account tag, when tags are read on
  // use: the reading alone first (the view's own order kept), then the view.
  double tagRead = 0;
  {
    orv::engine::Table& ledger = pa::companyTable(session, "lgr");
    const std::string order = ledger.order();
    t0 = std::chrono::steady_clock::now();
    ledger.setOrder("code");
    (void)ledger.keyCount("S00001");
    tagRead = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ledger.setOrder(order);
  }
  t0 = std::chrono::steady_clock::now();
  salesFirst = pa::accountLedger(session, {"S00001", demo.yearStart, demo.yearEnd, ""}).lines.size();
  const double first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

  const std::string half = orv::Date::fromStored(demo.yearStart).addDays(182).stored();
  std::size_t lines = 0, salesLines = 0;
  const Resident afterFirst = resident();
  const double party = medianMs(21, [&] {
    lines = pa::accountLedger(session, {"P10500", demo.yearStart, demo.yearEnd, ""}).lines.size();
  });
  const double partyHalf = medianMs(21, [&] {
    pa::accountLedger(session, {"P10500", half, demo.yearEnd, "000000"});
  });
  const double sales = medianMs(5, [&] {
    salesLines = pa::accountLedger(session, {"S00001", demo.yearStart, demo.yearEnd, ""}).lines.size();
  });
  std::size_t months = 0, interestLines = 0;
  const double summary = medianMs(5, [&] {
    months = pa::ledgerSummary(session, "S00001", demo.yearStart, demo.yearEnd, false).periods.size();
  });
  const double interest = medianMs(21, [&] {
    pa::InterestInput in;
    in.account = "P10500";
    in.from = demo.yearStart;
    in.to = demo.yearEnd;
    in.rate = orv::Decimal::whole(18);
    in.creditDays = 30;
    const pa::InterestResult r = pa::interestStatement(session, in);
    orv::report::xmlobj x(session, g);
    pa::interestPrint(x, in, r.statement);
    (void)x.finishedWorkbook();
    interestLines = r.statement.lines.size();
  });
  std::printf("%-58s %9.1f ms\n", "opening the company (fileload, ledger tags from the .cdx)", opening);
  std::printf("%-58s %9.2f ms  (%zu lines)\n", "a party's ledger, whole year, all branches", party, lines);
  std::printf("%-58s %9.2f ms\n", "the same party, second half, one branch", partyHalf);
  std::printf("%-58s %9.1f ms  (%zu lines)\n", "the sales account, whole year", sales, salesLines);
  std::printf("%-58s %9.1f ms  (%zu months)\n", "the sales account's monthly summary, whole year", summary, months);
  std::printf("%-58s %9.2f ms  (%zu lines)\n", "a party's interest statement with its workbook", interest,
              interestLines);
  std::printf("%-58s %9.1f ms\n", "reading the ledger's account tag (first use)", tagRead);
  std::printf("%-58s %9.1f ms  (%zu lines)\n", "the sales account, first view after that", first, salesFirst);
  std::printf("%-58s %9.1f MB own, %.1f MB of mapped files\n", "resident memory the opening added",
              afterOpening.own - before.own, afterOpening.files - before.files);
  std::printf("%-58s %9.1f MB own, %.1f MB of mapped files\n", "... and the first sales view (lines freed)",
              afterFirst.own - afterOpening.own, afterFirst.files - afterOpening.files);
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}

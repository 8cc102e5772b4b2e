// The cash book browser's listing and the negative cash list over a large
// cash-book table, beside a plain parallel scan of the same table.
//
//   book_bench [BOOKROWS] [DIR]
//
// Builds the demo installation in DIR (a fresh temporary folder when not
// given) and appends 3 x BOOKROWS rows (default 100,000) to `tcbl`: a third
// in cash book C01 of the head office, the rest in bank book B01 and cash
// book C01 of another branch. Prints the table's size and the median of 7
// runs of: a record-order scan summing `amt` of C01 (query::scanRecords, the
// floor), reading the book's rows, the whole listing of C01 with its running balances and accounts
// (bookListing), a month of it, and the negative-balance list, each with the
// CPU time of a run (every thread). ORV_BENCH_RUNS=N sets the runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "data/company_globals.h"
#include "data/fileload.h"
#include "engine/query.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_ledger.h"
#include "programs/accounts/money.h"
#include "programs/vouchers/book_view.h"
#include "programs/accounts/demo_documents.h"

namespace pa = orv::programs::accounts;
namespace pv = orv::programs::vouchers;

namespace {

using orv::bench::cpuMs;
using orv::bench::medianMs;

// The median wall time of `runs` runs, and the CPU time of every thread a
// run into `cpu`.
double timed(int runs, double& cpu, const std::function<void()>& body) {
  const double cpu0 = cpuMs();
  const double ms = medianMs(runs, body);
  cpu = (cpuMs() - cpu0) / runs;
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const long bookRows = argc > 1 ? std::stol(argv[1]) : 100000;
  namespace fs = std::filesystem;
  const fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / ("orv_bookbench_" + std::to_string(::getpid()));
  const pa::DemoLedger demo = pa::buildDemoLedger(dir.string(), 2);

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());

  orv::engine::Table& tcbl = pa::companyTable(session, "tcbl");
  const orv::Date start = orv::Date::fromStored(demo.yearStart);
  auto t0 = std::chrono::steady_clock::now();
  const long total = 3 * bookRows;
  for (long i = 0; i < total; ++i) {
    const int kind = static_cast<int>(i % 3);
    const char* book = kind == 1 ? "B01" : "C01";
    const char* branch = kind == 2 ? "000001" : "000000";
    const long amount = (i % 7 == 0 ? -1 : 1) * (100 + (i * 37) % 90000);
    char key[8];
    std::snprintf(key, sizeof key, "%06ld", 100 + i);
    tcbl.appendRecord({{"unq", orv::engine::Value(std::string(key))},
                       {"f_mbook", orv::engine::Value(book)},
                       {"f_mas", orv::engine::Value(i % 2 ? "A00001" : "M00001")},
                       {"date", orv::engine::Value(start.addDays(static_cast<int>((i * 365) / total)).stored())},
                       {"vn", orv::engine::Value(static_cast<long>(i % 1000000))},
                       {"amt", orv::engine::Value(pa::Paise::fromPaise(amount * 100).text())},
                       {"cd", orv::engine::Value(amount < 0 ? "D" : "C")},
                       {"f_mbrnch", orv::engine::Value(branch)}});
  }
  tcbl.flush();
  std::error_code ec;
  const auto bytes = fs::file_size(tcbl.path(), ec);
  std::printf("tcbl: %u rows (%.1f MB), %ld in cash book C01 of the head office; appended in %.1f s\n",
              tcbl.recordCount(), static_cast<double>(bytes) / 1e6, bookRows,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  const int runs = std::getenv("ORV_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("ORV_BENCH_RUNS"))) : 7;
  const int fBook = tcbl.fieldIndex("f_mbook"), fBranch = tcbl.fieldIndex("f_mbrnch"), fAmt = tcbl.fieldIndex("amt");
  const unsigned parts = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  pa::Paise scanned;
  double scanCpu = 0, readingCpu = 0, listingCpu = 0, periodCpu = 0, negativesCpu = 0;
  const double scan = timed(runs, scanCpu, [&] {
    std::vector<pa::Paise> sums(parts);
    orv::engine::query::scanRecords(tcbl, parts, [&](unsigned part, const orv::engine::Record& r) {
      if (r.raw(fBook).substr(0, 3) == "C01" && r.raw(fBranch).substr(0, 6) == "000000")
        sums[part] += pa::paiseOf(r.raw(fAmt));
    });
    scanned = {};
    for (const auto& s : sums) scanned += s;
  });
  std::size_t read = 0;
  const double reading = timed(runs, readingCpu, [&] { read = pv::readBookRows(session, "C01", "000000").size(); });
  std::size_t listed = 0;
  pa::Paise last;
  const double listing = timed(runs, listingCpu, [&] {
    const pv::BookListing l = pv::bookListing(session, "C01", "000000", pv::BookOrder::AccountsDate, {});
    listed = l.rows.size();
    last = l.rows.empty() ? pa::Paise() : l.rows.back().bal;
  });
  const std::string month = start.addDays(180).stored().substr(0, 6);
  std::size_t monthRows = 0;
  const double period = timed(runs, periodCpu, [&] {
    monthRows = pv::bookListing(session, "C01", "000000", pv::BookOrder::AccountsDate, {month + "01", month + "31", ""})
                    .rows.size();
  });
  std::size_t negative = 0;
  const double negatives = timed(runs, negativesCpu, [&] { negative = pv::negativeBalanceListing(session, "C01", "000000").rows.size(); });

  std::printf("scan (scanRecords, %u parts), sum of C01: %8.1f ms, CPU %6.1f ms  (%s)\n", parts, scan, scanCpu,
              scanned.text().c_str());
  std::printf("readBookRows (the rows, unordered):       %8.1f ms, CPU %6.1f ms  (%zu rows)\n", reading, readingCpu,
              read);
  std::printf("bookListing, whole year:                  %8.1f ms, CPU %6.1f ms  (%zu rows, balance %s)\n", listing,
              listingCpu, listed, last.text().c_str());
  std::printf("bookListing, one month:                   %8.1f ms, CPU %6.1f ms  (%zu rows)\n", period, periodCpu,
              monthRows);
  std::printf("negativeBalanceListing:                   %8.1f ms, CPU %6.1f ms  (%zu rows)\n", negatives,
              negativesCpu, negative);
  if (last != scanned) std::printf("MISMATCH: the listing's last balance differs from the scan's sum\n");
  session.workspace().closeAll();
  if (argc <= 2) fs::remove_all(dir, ec);
  return 0;
}

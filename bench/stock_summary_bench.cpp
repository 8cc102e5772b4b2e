// The stock summary engine over many document lines, beside a hand parse
// of the mapped line files and SQLite on the same rows.
//
//   stock_summary_bench [LINES] [PRODUCTS] [DIR]
//
// Builds `orv-admin demo --line-rows LINES` (1,000,000 purchase, sales and
// challan lines over 10,000 products, one pack each, three branches) in
// DIR (a fresh temporary folder when not given), opens the company as the
// desktop program does, and prints the median of 5 runs of: the valuation
// (every product and pack, the year to its last day, all branches, at the
// running purchase rate: the trial balance's closing stock); a report run
// of one branch at price choice 1; the trial balance build with AUTOCLSTK
// on (the valuation and this company's small ledger); a hand parse of the mapped line files
// putting each row's quantity into its opening, purchase, sale or other
// bucket per product and pack (the floor); and SQLite 3 in memory, the same
// buckets by GROUP BY without an index.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/trialbld.h"
#include "programs/stock/stock_demo.h"
#include "stock_bench_demo.h"
#include "programs/stock/stock_lists.h"
#include "programs/stock/stock_rebuild.h"
#include "programs/stock/stock_summary.h"
#include "bench_support.h"
#include "programs/accounts/demo_documents.h"

namespace ps = orv::programs::stock;
using orv::bench::cpuMs;

namespace {

double medianMs(int runs, const std::function<void(int)>& body) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    body(i);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

// One mapped table file with the places of its fields.
struct Mapped {
  const char* file = nullptr;
  std::size_t size = 0;
  std::uint32_t count = 0;
  std::uint16_t header = 0, length = 0;
  std::unordered_map<std::string, std::pair<int, int>> at;  // name -> offset, width
  explicit Mapped(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st {};
    ::fstat(fd, &st);
    size = static_cast<std::size_t>(st.st_size);
    file = static_cast<const char*>(::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0));
    ::close(fd);
    std::memcpy(&count, file + 4, 4);
    std::memcpy(&header, file + 8, 2);
    std::memcpy(&length, file + 10, 2);
    for (int p = 32, offset = 1; file[p] != 0x0D; p += 32) {
      const int width = static_cast<unsigned char>(file[p + 16]);
      at[std::string(file + p, strnlen(file + p, 11))] = {offset, width};
      offset += width;
    }
  }
  ~Mapped() { ::munmap(const_cast<char*>(file), size); }
};

long long thousandths(const char* c, int width) {
  long long v = 0;
  bool negative = false, point = false;
  int decimals = 0;
  for (const char* e = c + width; c < e; ++c) {
    if (*c == '-') negative = true;
    else if (*c == '.') point = true;
    else if (*c >= '0' && *c <= '9' && decimals < 3) {
      v = v * 10 + (*c - '0');
      if (point) ++decimals;
    }
  }
  while (decimals++ < 3) v *= 10;
  return negative ? -v : v;
}

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 1000000;
  const int products = argc > 2 ? std::stoi(argv[2]) : 10000;
  namespace fs = std::filesystem;
  const fs::path dir =
      argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / ("orv_smbench_" + std::to_string(::getpid()));
  auto t0 = std::chrono::steady_clock::now();
  const ps::DemoLines demo = orv::bench::stockDemoLines(dir.string(), lines, products);
  std::printf("demo company: %ld line rows over %d products, built in %.1f s\n", demo.lines, demo.products,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());
  const int runs = std::getenv("ORV_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("ORV_BENCH_RUNS"))) : 5;
  // ORV_BENCH_ONLY=valuation times the valuation and the trial balance with
  // AUTOCLSTK alone, with the process's CPU time a run (for A/B and profiling).
  if (std::getenv("ORV_BENCH_ONLY") && std::string(std::getenv("ORV_BENCH_ONLY")) == "valuation") {
    ps::Valuation v;
    double cpu0 = cpuMs();
    const double valuation = medianMs(runs, [&](int) { v = ps::valueClosingStock(session, g.dtendfyr); });
    const double valuationCpu = (cpuMs() - cpu0) / runs;
    g.AUTOCLSTK = true;
    cpu0 = cpuMs();
    const double trial =
        medianMs(runs, [&](int) { orv::programs::accounts::trialbld(session, false, g.dtendfyr); });
    const double trialCpu = (cpuMs() - cpu0) / runs;
    orv::Amount total;
    for (const auto& [code, value] : v.categories) total = total + value;
    std::printf("valuation, every pair %.1f ms (CPU %.1f ms a run; %zu pairs, %ld rows read, %ld counted, total %s)\n",
                valuation, valuationCpu, v.rows.size(), v.run.rowsRead, v.run.rowsCounted, total.text().c_str());
    std::printf("trial balance with AUTOCLSTK %.1f ms (CPU %.1f ms a run)\n", trial, trialCpu);
    session.workspace().closeAll();
    if (argc <= 3) fs::remove_all(dir);
    return 0;
  }

  ps::Valuation last;
  const double valuation = medianMs(runs, [&](int) { last = ps::valueClosingStock(session, g.dtendfyr); });
  long pairs = 0;
  for (const ps::StockSummaryRow& r : last.rows)
    if (!r.tbalval.isZero() || !r.tbal.minor.isZero()) ++pairs;
  std::printf("valuation: %zu product packs (%ld with stock), %ld line rows read, %ld counted\n", last.rows.size(),
              pairs, last.run.rowsRead, last.run.rowsCounted);
  const double report = medianMs(runs, [&](int) {
    std::vector<ps::StockSummaryRow> rows = ps::everyProductPack(session);
    ps::StockScope scope;
    scope.from = g.dtbegfyr;
    scope.to = g.dtendfyr;
    scope.branchWise = 1;
    scope.branchCode = "000001";
    scope.rateChoice = 1;
    ps::smstkgen(session, rows, scope);
  });

  // The trial balance build with AUTOCLSTK on: the valuation, then the
  // (small) ledger of this company.
  g.AUTOCLSTK = true;
  const double trial = medianMs(runs, [&](int) { orv::programs::accounts::trialbld(session, false, g.dtendfyr); });

  // The stock statement, Show to the written workbook (standard layout,
  // every make and group), and the stock list over the running stock the
  // rebuild counts.
  const std::vector<ps::TaxCategoryName> categories = ps::taxCategories(session);
  std::size_t statementRows = 0;
  const double statement = medianMs(runs, [&](int) {
    ps::StatementChoice choice;
    choice.from = g.dtbegfyr;
    choice.to = g.dtendfyr;
    const ps::Statement s = ps::stockStatement(session, choice);
    statementRows = s.rows.size();
    ps::statementListLines(s);
    orv::report::xmlobj x(session, g);
    ps::printStockStatement(x, s, choice, {ps::StatementLayout::Standard, 3, 1, categories});
    x.xmlshow();
  });
  ps::stprdupd(session, g.dtendfyr, "stkrpt");
  std::size_t listed = 0;
  const double stockList = medianMs(runs, [&](int) {
    ps::StockListChoice choice;
    choice.printDate = choice.today = g.dtendfyr;
    const ps::StockList list = ps::stockListRows(session, choice);
    listed = list.products.size();
    orv::report::xmlobj x(session, g);
    ps::printStockList(x, list, choice, {}, ps::StockListLayout::Standard);
    x.xmlshow();
  });

  // The floor: each row's quantity into one of four buckets per product and
  // pack, straight from the mapped line files.
  std::vector<std::string> files;
  for (const char* alias : {"tpurl", "twsll", "topenl"}) files.push_back(session.workspace().byAlias(alias)->path());
  std::size_t groups = 0;
  const std::string from = g.dtbegfyr, to = g.dtendfyr;
  const double hand = medianMs(runs, [&](int) {
    std::unordered_map<std::string, std::array<long long, 4>> sums;
    std::string key;
    for (const std::string& path : files) {
      Mapped m(path);
      const auto [prdAt, prdW] = m.at["F_MPRD"];
      const auto [pckAt, pckW] = m.at["F_MPACK"];
      const auto [qtyAt, qtyW] = m.at["QTY"];
      const auto [bookAt, bookW] = m.at["F_MBOOK"];
      const auto [dateAt, dateW] = m.at["DATE"];
      const auto [billAt, billW] = m.at["BILL"];
      for (std::uint32_t n = 0; n < m.count; ++n) {
        const char* r = m.file + m.header + std::size_t{n} * m.length;
        if (r[0] != ' ' || r[billAt] == 'T') continue;
        const std::string_view date(r + dateAt, 8);
        if (date > to) continue;
        const long long v = thousandths(r + qtyAt, qtyW);
        const bool out = r[bookAt] == 'S';
        const int bucket = date < from ? 0 : out ? 2 : (r[bookAt + 1] == '0' || r[bookAt + 1] == 'U') ? 1 : 3;
        key.assign(r + prdAt, prdW).append(r + pckAt, pckW);
        sums[key][bucket] += out ? -v : v;
      }
      (void)bookW;
      (void)dateW;
      (void)billW;
    }
    groups = sums.size();
  });

  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  check(sqlite3_exec(db, "CREATE TABLE lines(prd TEXT, pack TEXT, book TEXT, date TEXT, qty REAL, amt REAL)",
                     nullptr, nullptr, nullptr),
        db, "create");
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO lines VALUES(?,?,?,?,?,?)", -1, &insert, nullptr);
  for (const char* alias : {"tpurl", "twsll", "topenl"}) {
    orv::engine::Table& t = *session.workspace().byAlias(alias);
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip()) {
      const orv::engine::Record r = t.record();
      const std::string prd = r.trimmed("f_mprd"), pack = r.trimmed("f_mpack"), book = r.trimmed("f_mbook"),
                        date = r.trimmed("date");
      sqlite3_bind_text(insert, 1, prd.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, pack.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, book.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 4, date.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 5, r.number("qty"));
      sqlite3_bind_double(insert, 6, r.number("amt"));
      check(sqlite3_step(insert), db, "insert");
      sqlite3_reset(insert);
    }
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  const std::string query =
      "SELECT prd, pack,"
      " SUM(CASE WHEN date < '" + from + "' THEN (CASE WHEN book LIKE 'S%' THEN -qty ELSE qty END) END),"
      " SUM(CASE WHEN date >= '" + from + "' AND book LIKE 'P0%' THEN qty END),"
      " SUM(CASE WHEN date >= '" + from + "' AND book LIKE 'P0%' THEN amt END),"
      " SUM(CASE WHEN date >= '" + from + "' AND book LIKE 'S%' THEN qty END)"
      " FROM lines WHERE date <= '" + to + "' GROUP BY prd, pack";
  std::size_t sqlGroups = 0;
  const double sqlite = medianMs(runs, [&](int) {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, query.c_str(), -1, &q, nullptr);
    std::size_t n = 0;
    while (sqlite3_step(q) == SQLITE_ROW) ++n;
    sqlite3_finalize(q);
    sqlGroups = n;
  });
  sqlite3_close(db);

  std::printf("median of %d runs:\n", runs);
  std::printf("  valuation, every pair, all branches  %9.1f ms\n", valuation);
  std::printf("  report run, one branch, choice 1     %9.1f ms\n", report);
  std::printf("  trial balance build with AUTOCLSTK  %9.1f ms\n", trial);
  std::printf("  stock statement, Show to workbook  %9.1f ms  (%zu rows)\n", statement, statementRows);
  std::printf("  stock list, View to workbook        %9.1f ms  (%zu products)\n", stockList, listed);
  std::printf("  hand parse of the line files         %9.1f ms  (%zu groups)\n", hand, groups);
  std::printf("  SQLite in memory, GROUP BY           %9.1f ms  (%zu groups)\n", sqlite, sqlGroups);
  session.workspace().closeAll();
  if (argc <= 3) fs::remove_all(dir);
  return 0;
}

// The unused-masters tool's scans over large tables, beside SQLite.
//
//   unused_masters_bench [ROWS]
//
// Accounts: `orv-admin demo --ledger-rows ROWS` (1,000,000 ledger rows over
// 2,000 accounts) and the unused accounts found (the set of codes in use
// gathered in one pass a table). Products and serials: the line demo of the
// stock benchmarks (ROWS purchase, sales and challan lines over 2,000
// products, three in ten kept per serial). Each is printed with SQLite's
// SELECT DISTINCT of the same codes over the same rows (in memory, no
// index). Medians of 5 runs.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_ledger.h"
#include "programs/stock/stock_demo.h"
#include "programs/util/unused_masters.h"
// The shared bench headers keep a parameter they do not read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "bench_support.h"
#include "stock_bench_demo.h"
#pragma GCC diagnostic pop

namespace fs = std::filesystem;
namespace pu = orv::programs::util;
using orv::bench::medianMs;

namespace {

// SQLite's distinct codes of `field` over the rows of the open tables
// `aliases`, loaded into one table in memory.
double sqliteDistinct(orv::Session& session, const std::vector<const char*>& aliases, const char* field,
                      std::size_t& distinct) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE t(code TEXT)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?)", -1, &insert, nullptr);
  for (const char* alias : aliases) {
    orv::engine::Table* t = session.workspace().byAlias(alias);
    if (t == nullptr) continue;
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) {
      const std::string code = t->trimmed(field);
      sqlite3_bind_text(insert, 1, code.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const double ms = medianMs(5, [&] {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT DISTINCT code FROM t", -1, &q, nullptr);
    distinct = 0;
    while (sqlite3_step(q) == SQLITE_ROW) ++distinct;
    sqlite3_finalize(q);
  });
  sqlite3_close(db);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::stol(argv[1]) : 1000000;
  const std::string tag = std::to_string(::getpid());
  {
    const fs::path dir = fs::temp_directory_path() / ("orv_unusedbench_acc_" + tag);
    auto t0 = std::chrono::steady_clock::now();
    const auto demo = orv::programs::accounts::buildDemoLedger(dir.string(), rows);
    std::printf("demo company: %ld ledger rows over %d accounts, built in %.1f s\n", demo.rows, demo.accounts,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    orv::ScriptedUi ui;
    orv::Session session(ui);
    orv::programs::accounts::openDemoCompany(session, dir.string());
    std::size_t found = 0, distinct = 0;
    const double ours = medianMs(5, [&] { found = pu::unusedAccounts(session).size(); });
    const double lite = sqliteDistinct(session, {"lgr"}, "f_mas", distinct);
    std::printf("%-58s %9.1f ms  (%zu unused)\n", "unused accounts, every searched table (median)", ours, found);
    std::printf("%-58s %9.1f ms  (%zu codes)\n", "SQLite 3: SELECT DISTINCT f_mas over the ledger (median)", lite,
                distinct);
    session.workspace().closeAll();
    fs::remove_all(dir);
  }
  {
    const fs::path dir = fs::temp_directory_path() / ("orv_unusedbench_prd_" + tag);
    auto t0 = std::chrono::steady_clock::now();
    const auto demo = orv::bench::stockDemoLines(dir.string(), rows);
    std::printf("demo company: %ld line rows, %ld serial rows over %d products, built in %.1f s\n", demo.lines,
                demo.serialRows, demo.products,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    orv::ScriptedUi ui;
    orv::Session session(ui);
    orv::bench::openStockDemo(session, dir.string(), demo);
    std::size_t products = 0, serials = 0, distinct = 0;
    const double ours = medianMs(5, [&] { products = pu::unusedProducts(session).size(); });
    const double oursSerials = medianMs(5, [&] { serials = pu::unusedSerials(session).size(); });
    const double lite = sqliteDistinct(session, {"tpurl", "twsll", "topenl"}, "f_mprd", distinct);
    std::printf("%-58s %9.1f ms  (%zu unused)\n", "unused products, every searched table (median)", ours, products);
    std::printf("%-58s %9.1f ms  (%zu unused)\n", "unused serials, every searched table (median)", oursSerials,
                serials);
    std::printf("%-58s %9.1f ms  (%zu codes)\n", "SQLite 3: SELECT DISTINCT f_mprd over the lines (median)", lite,
                distinct);
    session.workspace().closeAll();
    if (std::getenv("ORV_BENCH_REUSE") == nullptr) fs::remove_all(dir);
  }
  return 0;
}

// The product and serial merges over a company of many lines, beside
// SQLite's UPDATE of one product code over as many narrow rows.
//
//   product_merge_bench [LINES] [DIR]
//
// Builds the stock benchmarks' line demo (1,000,000 purchase, sales and
// challan lines over 2,000 products, three in ten kept per serial with a
// serial row a line) in DIR (a fresh temporary folder when not given),
// opens it as the desktop program does, and prints the median of 5 runs:
// the product merge (each run merges another product into its neighbour, so
// each one moves rows), the serial merge (another pair of serials each
// run), and SQLite 3 in memory: UPDATE ... SET f_mprd = ... WHERE f_mprd =
// ... over LINES rows of two text columns without an index.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/util/product_merge.h"
// The shared demo header leaves a parameter unused.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "stock_bench_demo.h"
#pragma GCC diagnostic pop

namespace pu = orv::programs::util;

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

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 1000000;
  namespace fs = std::filesystem;
  const fs::path dir =
      argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / ("orv_mergebench_" + std::to_string(::getpid()));
  const orv::programs::stock::DemoLines demo = orv::bench::stockDemoLines(dir.string(), lines);
  std::printf("demo company: %ld line rows, %ld serial rows over %d products\n", demo.lines, demo.serialRows,
              demo.products);
  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::bench::openStockDemo(session, dir.string(), demo);
  orv::engine::Table& udata = *session.workspace().byAlias("udata");
  udata.appendRecord({{"ucode", orv::engine::Value(orv::data::companyGlobals(session).usercd)},
                      {"fcd", orv::engine::Value("spcact")}, {"lv", orv::engine::Value(1)}});
  const int runs = std::getenv("ORV_BENCH_RUNS") ? std::atoi(std::getenv("ORV_BENCH_RUNS")) : 5;

  // Products in master order, and the serials of the first product kept per serial.
  std::vector<std::string> products;
  orv::engine::Table& prd = *session.workspace().byAlias("prd");
  prd.setOrder("");
  std::string serialProduct;
  for (prd.goTop(); !prd.eof(); prd.skip()) {
    products.push_back(prd.trimmed("code"));
    if (serialProduct.empty() && prd.logical("lotwise")) serialProduct = prd.trimmed("code");
  }
  std::vector<std::string> serials;
  orv::engine::Table& batch = *session.workspace().byAlias("BATCH");
  for (batch.goTop(); !batch.eof() && serials.size() < static_cast<std::size_t>(2 * runs); batch.skip())
    if (batch.trimmed("f_mprd") == serialProduct) serials.push_back(batch.trimmed("code"));

  long moved = 0;
  const double merge = medianMs(runs, [&](int i) {
    const pu::ProductMergeResult r = pu::mergeProducts(session, products[2 * i + 1], products[2 * i + 2]);
    if (!r.merged()) std::fprintf(stderr, "refused: %s\n", r.refusal.c_str());
    for (const pu::MergeCount& c : r.rewritten) moved += c.rows;
  });
  std::printf("product merge: %.1f ms (median of %d; %ld rows moved in all)\n", merge, runs, moved);

  long serialMoved = 0;
  const double serialMerge = medianMs(runs, [&](int i) {
    if (serials.size() < static_cast<std::size_t>(2 * i + 2)) return;
    const pu::SerialMergeResult r = pu::mergeSerials(session, serialProduct, serials[2 * i], serials[2 * i + 1]);
    if (!r.merged()) std::fprintf(stderr, "refused: %s\n", r.refusal.c_str());
    for (const pu::MergeCount& c : r.rewritten) serialMoved += c.rows;
  });
  std::printf("serial merge: %.1f ms (median of %d; %ld rows moved in all)\n", serialMerge, runs, serialMoved);

  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE l(eunq TEXT, f_mprd TEXT)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO l VALUES(?, ?)", -1, &ins, nullptr);
  char code[32], key[32];
  for (long n = 0; n < lines; ++n) {
    std::snprintf(key, sizeof key, "%09ld", n);
    std::snprintf(code, sizeof code, "%06ld", n % 2000);
    sqlite3_bind_text(ins, 1, key, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, code, -1, SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const double sqlite = medianMs(runs, [&](int i) {
    char sql[96];
    std::snprintf(sql, sizeof sql, "UPDATE l SET f_mprd = '%06d' WHERE f_mprd = '%06d'", 2 * i + 2, 2 * i + 1);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  });
  sqlite3_close(db);
  std::printf("SQLite UPDATE of one product code over %ld rows: %.1f ms\n", lines, sqlite);
  session.workspace().closeAll();
  if (argc <= 2) fs::remove_all(dir);
  return 0;
}

// Many rows of one table changed in one unit of work (Table::replaceRecords),
// as the stock rebuild rewrites the serial master: 150,000 rows of 255 bytes
// (the serial master's fields), each run changing every row's quantity and
// serial marks, alternating two sets of figures so that every row changes in
// every run.
//
//   replace_records_bench [ROWS] [DIR]
//
// Prints the median of 9 runs (ORV_BENCH_RUNS) of the replace alone (wall and CPU) and of the
// unit's commit after it (the tables' syncs and the done mark), and the
// rollback of one more.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/table.h"
#include "engine/unit.h"

using orv::engine::Table;
using orv::engine::Value;

namespace {

std::vector<orv::engine::Field> serialFields() {
  return {{"code", 'C', 9, 0},     {"batch", 'C', 30, 0},  {"rsn", 'C', 30, 0},     {"f_mprd", 'C', 6, 0},
          {"f_mpack", 'C', 6, 0},  {"f_mcmpny", 'C', 3, 0}, {"expiry", 'D', 8, 0},   {"f_mrate", 'C', 9, 0},
          {"date", 'C', 7, 0},     {"model", 'C', 15, 0},  {"make", 'C', 15, 0},    {"pan", 'C', 20, 0},
          {"ofadd1", 'C', 20, 0},  {"ofadd2", 'C', 20, 0}, {"pdino", 'N', 6, 0},    {"pdidate", 'C', 8, 0},
          {"qty", 'N', 15, 5},     {"purunq", 'C', 6, 0},  {"saleunq", 'C', 6, 0},  {"f_mgdwn", 'C', 6, 0},
          {"dob", 'D', 8, 0},      {"tobal", 'N', 1, 0}};
}

std::vector<orv::engine::TagDef> serialTags() {
  return {{"code", [](const orv::engine::Record& r) { return r.text("code"); }, false, 0, "code"},
          {"prdpack", [](const orv::engine::Record& r) { return r.text("f_mprd") + r.text("f_mpack"); }, false, 0,
           "f_mprd+f_mpack"}};
}

std::string zeros(long n, int width) {
  std::string s = std::to_string(n);
  return std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t rows = argc > 1 ? static_cast<std::uint32_t>(std::stoul(argv[1])) : 150000;
  namespace fs = std::filesystem;
  bool own = true;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_replrecbench", own);
  fs::create_directories(dir);
  const std::string path = (dir / "serials.dbf").string();
  {
    auto t = Table::create(path, serialFields());
    std::vector<std::vector<std::pair<std::string, Value>>> add;
    add.reserve(rows);
    for (std::uint32_t i = 1; i <= rows; ++i)
      add.push_back({{"code", Value(zeros(i, 9))},
                     {"batch", Value("SN" + zeros(i, 9))},
                     {"f_mprd", Value(zeros(i % 2000 + 1, 6))},
                     {"f_mpack", Value(std::string("Q00750"))},
                     {"qty", Value(0)},
                     {"purunq", Value(std::string("000002"))},
                     {"saleunq", Value(std::string("000003"))}});
    t->appendRecords(add);
    t->defineTags(serialTags());
  }
  auto table = Table::open(path);
  table->defineTags(serialTags());
  // Two sets of figures as a rebuild at two dates gives them, every row
  // different in each: at the one, a serial in stock (quantity 1) or sold
  // (0) with the marks of the rows that bought and sold it (each its own);
  // at the other, not bought yet (0, no marks).
  std::vector<Table::RowValues> sets[2];
  for (int s = 0; s < 2; ++s) {
    sets[s].reserve(rows);
    for (std::uint32_t n = 1; n <= rows; ++n) {
      const bool sold = n % 3 == 0;
      if (s == 0)
        sets[s].push_back({n,
                           {{"qty", Value(sold ? 0 : 1)},
                            {"purunq", Value(zeros(n, 6))},
                            {"saleunq", Value(sold ? zeros(rows - n + 1, 6) : std::string())}}});
      else
        sets[s].push_back({n, {{"qty", Value(sold ? 1 : 0)}, {"purunq", Value()}, {"saleunq", Value()}}});
    }
  }
  const char* runsText = std::getenv("ORV_BENCH_RUNS");
  const int kRuns = runsText ? std::max(1, std::atoi(runsText)) : 9;
  std::vector<double> replaceMs, commitMs, replaceCpu;
  for (int run = 0; run < kRuns; ++run) {
    orv::engine::Unit unit(*table);
    const double c0 = orv::bench::cpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    table->replaceRecords(sets[run % 2]);
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = orv::bench::cpuMs();
    unit.commit();
    const auto t2 = std::chrono::steady_clock::now();
    replaceMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    commitMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    replaceCpu.push_back(c1 - c0);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("replaceRecords of %u rows: %.1f ms (CPU %.1f ms); the commit after it: %.1f ms\n", rows,
              median(replaceMs), median(replaceCpu), median(commitMs));
  {
    // Once more, rolled back.
    orv::engine::Unit unit(*table);
    table->replaceRecords(sets[kRuns % 2]);
    const auto t0 = std::chrono::steady_clock::now();
    unit.rollback();
    std::printf("the same rolled back: %.1f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  table.reset();
  if (own) fs::remove_all(dir);
  return 0;
}

// The key of a new production receipt: the lowest free key above the
// smallest, deleted rows counted, walking the `unq` tag of the purchase-side
// headers.
//
//   production_key_bench [HEADERS]
//
// Writes HEADERS purchase-side headers (default 200,000) with keys 1 to
// HEADERS and no gap, the worst case (the walk reads every key), one in
// ten marked deleted, in a fresh temporary folder, and prints the median of
// the runs (ORV_BENCH_RUNS, default 21) of one key drawn. Target: 30 ms.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "engine/table.h"
#include "programs/production/production.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const long headers = argc > 1 ? std::stol(argv[1]) : 200000;
  const int runs = std::getenv("ORV_BENCH_RUNS") ? std::atoi(std::getenv("ORV_BENCH_RUNS")) : 21;
  const fs::path dir = fs::temp_directory_path() / ("orv_prpkey_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    auto t = orv::engine::Table::create((dir / "tpurh.dbf").string(),
                                        {{"unq", 'C', 6, 0}, {"f_mbook", 'C', 3, 0}, {"date", 'C', 8, 0}});
    std::vector<std::vector<std::pair<std::string, orv::engine::Value>>> rows;
    char key[24];
    for (long i = 1; i <= headers; ++i) {
      std::snprintf(key, sizeof key, "%06ld", i);
      rows.push_back({{"unq", orv::engine::Value(key)}, {"f_mbook", orv::engine::Value(i % 50 ? "P01" : "PRP")},
                      {"date", orv::engine::Value("20240601")}});
    }
    t->appendRecords(rows);
    for (long i = 10; i <= headers; i += 10) {
      t->go(static_cast<std::uint32_t>(i));
      t->deleteRecord();
    }
    orv::engine::TagDef tag;
    tag.name = "unq";
    tag.definition = "unq";
    tag.key = [](const orv::engine::Record& r) { return r.text("unq"); };
    t->defineTags({tag});
    t->flush();
    std::optional<std::string> key1;
    const double ms = orv::bench::medianMs(runs, [&] { key1 = orv::programs::production::receiptKey(*t); });
    std::printf("%ld headers: new receipt key %s, median %.2f ms over %d runs (target 30 ms)\n", headers,
                key1.value_or("none").c_str(), ms, runs);
  }
  fs::remove_all(dir);
  return 0;
}

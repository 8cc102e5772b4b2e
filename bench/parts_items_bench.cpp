// The Item No. lists of the spare-parts line screens over a large master.
//
//   parts_items_bench [PRODUCTS] [DIR]
//
// Builds the plain demo in DIR (a fresh temporary folder when not given,
// removed after) and adds PRODUCTS parts (20,000 by default) with one and a
// half packs each (30,000 product packs) and two price rows a pack (60,000),
// every tenth part kept per serial. Prints the median of 5 runs (or
// ORV_BENCH_RUNS) of the automobile list (a row per product, pack and price
// row), of the service list (a row per product, with the branch stock), and
// beside them a plain scan of the same tables reading the same fields.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/lines/line_parts.h"

namespace fs = std::filesystem;
using orv::engine::Value;

namespace {

std::string zeroFilled(long n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, n);
  return buf;
}

// Every row of `t`, the named fields read as the list builder reads them.
std::size_t scan(orv::engine::Table& t, const std::vector<const char*>& fields) {
  orv::engine::TablePlace keep(t);
  t.setOrder("");
  std::vector<int> at;
  for (const char* f : fields) at.push_back(t.fieldIndex(f));
  std::size_t bytes = 0;
  for (t.goTop(); !t.eof(); t.skip()) {
    const orv::engine::Record r = t.record();
    for (int i : at) bytes += r.raw(i).size();
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const long products = argc > 1 ? std::atol(argv[1]) : 20000;
  bool own = false;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_partsbench", own);
  orv::data::buildDemo(dir.string());
  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::programs::accounts::openDemoCompany(session, dir.string());
  auto table = [&](const char* alias) -> orv::engine::Table& {
    return orv::programs::accounts::companyTable(session, alias);
  };
  table("mpack").appendRecord({{"code", Value("000009")}, {"name", Value("BOX OF 10")}});
  long packs = 0, prices = 0;
  for (long p = 1; p <= products; ++p) {
    const std::string code = "Q" + zeroFilled(p, 5);
    table("prd").appendRecord({{"code", Value(code)}, {"name", Value("PART " + std::to_string(p))},
                               {"icode", Value("IC-" + zeroFilled((p * 7919) % 1000003, 7))},
                               {"hsncode", Value("87089900")}, {"lotwise", Value(p % 10 == 0)},
                               {"qty", Value(static_cast<double>(p % 50))}});
    table("tbrstk").appendRecord({{"code", Value(zeroFilled(p, 6))}, {"f_mprd", Value(code)},
                                  {"f_mbrnch", Value("000000")}, {"qty", Value(static_cast<double>(p % 50))}});
    for (const char* pack : {"000000", "000009"}) {
      if (pack[5] == '9' && p % 2 == 0) continue;  // one and a half packs a part
      table("mprdp").appendRecord({{"code", Value(code)}, {"f_mpack", Value(pack)}, {"f_ucmas", Value("000001")}});
      ++packs;
      for (int r = 0; r < 2; ++r)
        table("rate").appendRecord({{"code", Value(zeroFilled(++prices, 9))}, {"f_mprd", Value(code)},
                                    {"f_mpack", Value(pack)}, {"effdate", Value(r == 0 ? "20260501" : "20260401")},
                                    {"netprice", Value(static_cast<double>(100 + p % 900 + r))}});
    }
  }
  for (const char* alias : {"prd", "tbrstk", "mprdp", "rate", "mpack"}) table(alias).flush();
  std::printf("%ld products, %ld product packs, %ld price rows\n", products, packs, prices);

  const int runs = std::getenv("ORV_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("ORV_BENCH_RUNS"))) : 5;
  std::size_t rows = 0;
  const double autoMs = orv::bench::medianMs(runs, [&] { rows = orv::programs::lines::autoItems(session).size(); });
  std::printf("automobile Item No. list: %zu rows, median %.1f ms\n", rows, autoMs);
  const double serviceMs =
      orv::bench::medianMs(runs, [&] { rows = orv::programs::lines::serviceItems(session).size(); });
  std::printf("service item list: %zu rows, median %.1f ms\n", rows, serviceMs);
  std::size_t bytes = 0;
  const double scanMs = orv::bench::medianMs(runs, [&] {
    bytes = scan(table("prd"), {"code", "icode", "name", "hsncode", "lotwise", "servprd", "qty"}) +
            scan(table("mpack"), {"code", "name"}) + scan(table("mprdp"), {"code", "f_mpack"}) +
            scan(table("rate"), {"code", "f_mprd", "f_mpack", "effdate", "netprice"});
  });
  std::printf("plain scan of product, pack, product pack and price rows: %zu bytes, median %.1f ms\n", bytes, scanMs);
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}

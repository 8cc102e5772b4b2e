// The multiple chassis pick's save: 20 vehicles ticked, written as 20 lines
// with their detail rows and stock effects and the invoice totalled once, on
// a company of many document lines.
//
//   vehicle_pick_bench [LINES] [DIR]
//
// Builds `orv-admin demo --line-rows LINES` (1,000,000 by default) in DIR (a
// fresh temporary folder when not given), adds 20 bought-in vehicles of a
// product kept per serial and an empty sales invoice, and prints the median
// of 5 saves of the pick (the lines deleted again between runs, untimed).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/company_globals.h"
#include "data/fileload.h"
#include "lib/rows.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"
#include "programs/lines/line_save.h"
#include "programs/lines/vehicle_lines.h"
#include "programs/stock/stock_demo.h"
#include "stock_bench_demo.h"

namespace fs = std::filesystem;
namespace pl = orv::programs::lines;
namespace pinv = orv::programs::inv;

int main(int argc, char** argv) {
  const long lineRows = argc > 1 ? std::stol(argv[1]) : 1000000;
  bool own = false;
  // The flag own comes back from benchFolder and decides at the end whether the folder is deleted,
  // so a DIR named by the caller is kept.
  const fs::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_vpbench", own);
  auto t0 = std::chrono::steady_clock::now();
  const orv::programs::stock::DemoLines demo = orv::programs::stock::buildDemoLines(dir.string(), lineRows);
  std::printf("demo company: %ld line rows, %ld serial rows, built in %.1f s\n", demo.lines, demo.serialRows,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  orv::ScriptedUi ui;
  orv::Session session(ui);
  // g is a reference, so the two settings below change the company globals themselves, and they
  // are in place before the document is routed and saved.
  orv::data::CompanyGlobals& g = orv::bench::openStockDemo(session, dir.string(), demo);
  g.instsrno1 = "KQ1110";
  g.PDIENABLE = false;

  // A product kept per serial with its pack and unit.
  auto& ws = session.workspace();
  std::string product, pack, unit, category;
  orv::engine::Table& prd = *ws.byAlias("prd");
  // Stops on the first product marked lotwise and copies its fields while the table still stands
  // on that row. With no such product the code stays empty and the check further down ends the
  // run.
  for (prd.goTop(); !prd.eof(); prd.skip())
    if (prd.logical("lotwise")) {
      product = prd.trimmed("code");
      category = prd.trimmed("f_mstcat");
      break;
    }
  orv::engine::Table& mprdu = *ws.byAlias("mprdu");
  if (orv::rows::find(mprdu, {{"code", product}})) {
    pack = mprdu.trimmed("f_mpack");
    unit = mprdu.trimmed("f_ucmas");
  }
  std::string book;
  orv::engine::Table& bk = *ws.byAlias("bk");
  for (bk.goTop(); !bk.eof(); bk.skip())
    if (pinv::isNumberedSalesBook(bk.trimmed("code"))) {
      book = bk.trimmed("code");
      break;
    }
  // An empty pack also covers a product without a row in mprdu. The unit is not checked here.
  if (product.empty() || pack.empty() || book.empty()) {
    std::fprintf(stderr, "no product kept per serial, or no sales book\n");
    return 1;
  }
  const pinv::DocumentContext sale = pinv::routeDocument(session, pinv::DocumentKind::SLI, book, "salinv");
  orv::engine::Table& header = *ws.byAlias(sale.invflh);
  // The unq given here must match the one passed to saveVehicleLines, which is how the save is
  // pointed at this invoice.
  header.appendRecord({{"unq", "999999"}, {"f_mbook", book}, {"date", g.dtbegfyr},
                       {"f_mbrnch", session.globals().branchcode}, {"bn", "     99999"}});
  header.flush();
  orv::engine::Table& batches = *ws.byAlias("BATCH");
  std::vector<std::string> picked;
  for (int i = 0; i < 20; ++i) {
    // The extra zero keeps each code nine characters long: 7 gives 900000007 and 12 gives
    // 900000012.
    const std::string code = "9000000" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    batches.appendRecord({{"code", code}, {"batch", "BENCH-CH-" + std::to_string(i)}, {"f_mprd", product},
                          {"f_mpack", pack}, {"purunq", "999998"}, {"qty", 1.0}});
    picked.push_back(code);
  }
  batches.flush();

  pl::VehicleLineEntry entry;
  entry.product = product;
  entry.pack = pack;
  entry.unit = unit;
  entry.category = category.empty() ? "T01" : category;
  entry.qty = orv::Decimal::whole(1);
  entry.rate = orv::Decimal::whole(52000);
  // atoi gives 0 for text that is not a number, and max lifts that to 1, so there is at least one
  // time to take the median of.
  const int runs = std::getenv("ORV_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("ORV_BENCH_RUNS"))) : 5;
  std::vector<double> times;
  std::size_t written = 0;
  for (int r = 0; r < runs; ++r) {
    auto s = std::chrono::steady_clock::now();
    const pl::VehicleSaveResult saved = pl::saveVehicleLines(session, sale, "999999", entry, pl::LineMode::Add, "",
                                                             picked, {}, pl::documentTotalsOnly());
    // The time is taken before the result is looked at and before the lines are deleted, so
    // neither counts towards the figure.
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s).count());
    if (!saved.saved) {
      std::fprintf(stderr, "the pick was refused: %s\n",
                   ui.calls.empty() ? "" : ui.calls.back().text.c_str());
      return 1;
    }
    written = saved.lines.size();
    // Each run adds the same 20 vehicles to the same invoice, so the lines just written are
    // removed by the keys the save returned. Without this, later runs would start from a fuller
    // invoice than the first.
    for (const std::string& eunq : saved.lines)
      pl::deleteLine(session, sale, eunq, pl::generalLineRules(), pl::documentTotalsOnly());
  }
  std::sort(times.begin(), times.end());
  // With 5 sorted times this takes index 2, the true middle; with an even count such as 4 it also
  // takes index 2, the upper of the two middle times.
  std::printf("%-62s %9.1f ms  (%zu lines)\n", "multiple pick of 20 vehicles, save (median)", times[times.size() / 2],
              written);
  // The tables are closed before the folder holding their files is removed.
  ws.closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}

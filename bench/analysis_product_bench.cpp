// The product analyses over a large company, before the writer's file:
// product sales of book S01 in cases and pieces (`anaprdsal`) and with
// batch and cartons (`anaprdsal2`) over the year, the tax category and
// product group analyses of the year, and the scheme and trade discount
// summary's four groupings of both sides.
//
//   analysis_product_bench [LINES] [DIR]
//
// Builds the demo with LINES line rows (as `orv-admin demo --line-rows N`
// does, 300,000 by default) in a folder of its own, or opens the one made in
// DIR; gives every sales line's key without a header one (book S01, the
// date of its first line, the next number), written straight into the
// header table; and prints the median of 7 runs of each with the CPU time
// of every thread a run beside.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "bench_support.h"
#include "sales_lines_bench.h"
#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/registers/analysis_product.h"
#include "programs/registers/analysis_scheme.h"
#include "programs/registers/analysis_tax.h"
#include "programs/stock/stock_demo.h"
#include "report/xmlobj.h"

namespace fs = std::filesystem;
namespace pr = orv::programs::registers;

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 300000;
  bool own = false;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_analysis_product_bench", own);
  orv::bench::makeSalesLinesDemo(dir, lines, own);
  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());
  const std::string from = g.dtbegfyr, to = g.dtendfyr;
  orv::bench::addSalesHeadersForLines(session);

  pr::ProductSalesOptions o;
  o.book = "S01";
  o.from = from;
  o.to = to;
  long rows = 0;
  const double plain = orv::bench::timed(7, [&] {
    orv::report::xmlobj x(session, g);
    rows = pr::productSales(session, x, o).rows;
  });
  std::printf("product sales of S01 in cases and pieces (%ld rows): %.1f ms, CPU %.1f ms\n", rows, plain, orv::bench::lastCpu);
  const double batch = orv::bench::timed(7, [&] {
    orv::report::xmlobj x(session, g);
    rows = pr::productSalesWithBatch(session, x, o).rows;
  });
  std::printf("product sales of S01 with batch and cartons (%ld rows): %.1f ms, CPU %.1f ms\n", rows, batch, orv::bench::lastCpu);

  for (const auto& [limit, code, what] :
       {std::tuple{pr::ProductLimit::TaxCategory, "T01", "tax category T01"},
        std::tuple{pr::ProductLimit::ProductGroup, "001", "product group 001"}}) {
    const double ms = orv::bench::timed(7, [&] {
      orv::report::xmlobj x(session, g);
      rows = pr::productTaxSales(session, x, {limit, code, "", from, to, ""}).rows;
    });
    std::printf("product sales of %s (%ld rows): %.1f ms, CPU %.1f ms\n", what, rows, ms, orv::bench::lastCpu);
  }

  std::size_t products = 0;
  const std::string mid = from.substr(0, 4) + "1001";
  const double scheme = orv::bench::timed(7, [&] { products = pr::schemeDiscountRows(session, {mid, to, ""}).rows.size(); });
  std::printf("scheme and trade discount, four groupings from %s (%zu products): %.1f ms, CPU %.1f ms\n", mid.c_str(),
              products, scheme, orv::bench::lastCpu);
  return 0;
}

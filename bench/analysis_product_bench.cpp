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

namespace {

double lastCpu = 0;

double timed(int runs, const std::function<void()>& body) {
  const double cpu0 = orv::bench::cpuMs();
  const double wall = orv::bench::medianMs(runs, body);
  lastCpu = (orv::bench::cpuMs() - cpu0) / runs;
  return wall;
}

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 300000;
  bool own = false;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_analysis_product_bench", own);
  if (own) {
    const auto t0 = std::chrono::steady_clock::now();
    const orv::programs::stock::DemoLines made = orv::programs::stock::buildDemoLines(dir.string(), lines);
    std::printf("demo of %ld line rows built in %.1f s\n", made.lines,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());
  const std::string from = g.dtbegfyr, to = g.dtendfyr;
  {
    orv::engine::Table& h = orv::programs::accounts::companyTable(session, "twslh");
    std::set<std::string> have;
    long number = 0;
    for (h.setOrder(""), h.goTop(); !h.eof(); h.skip()) {
      have.insert(h.trimmed("unq"));
      if (h.trimmed("f_mbook") == "S01") number = std::max(number, std::stol("0" + h.trimmed("bn")));
    }
    std::map<std::string, std::string> dates;
    orv::engine::Table& l = orv::programs::accounts::companyTable(session, "twsll");
    for (l.setOrder(""), l.goTop(); !l.eof(); l.skip()) {
      const std::string unq = l.trimmed("unq");
      if (!have.count(unq)) dates.try_emplace(unq, l.trimmed("date"));
    }
    for (const auto& [unq, date] : dates) {
      char bn[16];
      std::snprintf(bn, sizeof bn, "%10ld", ++number);
      h.appendRecord({{"unq", orv::engine::Value(unq)}, {"f_mbook", orv::engine::Value("S01")},
                      {"date", orv::engine::Value(date)}, {"bn", orv::engine::Value(bn)},
                      {"f_mas", orv::engine::Value("A00001")}, {"f_mbrnch", orv::engine::Value("000000")},
                      {"cscr", orv::engine::Value(1)}});
    }
    h.flush();
    std::printf("%zu sales headers added for the lines' keys\n", dates.size());
  }

  pr::ProductSalesOptions o;
  o.book = "S01";
  o.from = from;
  o.to = to;
  long rows = 0;
  const double plain = timed(7, [&] {
    orv::report::xmlobj x(session, g);
    rows = pr::productSales(session, x, o).rows;
  });
  std::printf("product sales of S01 in cases and pieces (%ld rows): %.1f ms, CPU %.1f ms\n", rows, plain, lastCpu);
  const double batch = timed(7, [&] {
    orv::report::xmlobj x(session, g);
    rows = pr::productSalesWithBatch(session, x, o).rows;
  });
  std::printf("product sales of S01 with batch and cartons (%ld rows): %.1f ms, CPU %.1f ms\n", rows, batch, lastCpu);

  for (const auto& [limit, code, what] :
       {std::tuple{pr::ProductLimit::TaxCategory, "T01", "tax category T01"},
        std::tuple{pr::ProductLimit::ProductGroup, "001", "product group 001"}}) {
    const double ms = timed(7, [&] {
      orv::report::xmlobj x(session, g);
      rows = pr::productTaxSales(session, x, {limit, code, "", from, to, ""}).rows;
    });
    std::printf("product sales of %s (%ld rows): %.1f ms, CPU %.1f ms\n", what, rows, ms, lastCpu);
  }

  std::size_t products = 0;
  const std::string mid = from.substr(0, 4) + "1001";
  const double scheme = timed(7, [&] { products = pr::schemeDiscountRows(session, {mid, to, ""}).rows.size(); });
  std::printf("scheme and trade discount, four groupings from %s (%zu products): %.1f ms, CPU %.1f ms\n", mid.c_str(),
              products, scheme, lastCpu);
  return 0;
}

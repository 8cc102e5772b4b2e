// The serial, multiple and cross-table analyses over a large company: the
// product and serial analysis of one make, the multiple analysis with no box
// ticked (and with the serials), the cross-table of one make over the
// customers' group with each party's ledger balance. Each to its rows in the
// writer's memory (no workbook file).
//
//   analysis_serial_bench [LINES] [DIR]
//
// Builds the demo with LINES line rows (as `orv-admin demo --line-rows N`
// does, 300,000 by default) in a folder of its own, or opens the one made in
// DIR; gives every sales line's key that has no header one, as
// register_bench does; prints the median of 7 runs of each with the CPU time
// of every thread a run beside.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench_support.h"
#include "sales_lines_bench.h"
#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/money.h"
#include "programs/registers/analysis_ledger.h"
#include "programs/registers/analysis_serial.h"
#include "programs/stock/stock_demo.h"
#include "report/xmlobj.h"

namespace fs = std::filesystem;
namespace pr = orv::programs::registers;
using orv::Amount;

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 300000;
  bool own = false;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_analysis_serial_bench", own);
  orv::bench::makeSalesLinesDemo(dir, lines, own);
  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());
  const std::string from = g.dtbegfyr, to = g.dtendfyr;
  orv::bench::addSalesHeadersForLines(session);

  {
    // The lines carry no make or party: every line and serial row gets a
    // make, each sales line one of 500 customers of group R01, each customer
    // an opening and two ledger rows.
    orv::engine::Table& mas = orv::programs::accounts::companyTable(session, "mas");
    orv::engine::Table& lgr = orv::programs::accounts::companyTable(session, "lgr");
    std::vector<std::string> parties;
    for (int i = 1; i <= 500; ++i) {
      char code[8];
      std::snprintf(code, sizeof code, "B%05d", i);
      parties.push_back(code);
      mas.appendRecord({{"code", orv::engine::Value(code)}, {"name", orv::engine::Value(std::string("BENCH ") + code)},
                        {"city", orv::engine::Value(i % 2 ? "PUNE" : "NASIK")}, {"f_magm", orv::engine::Value("R01")},
                        {"opbal", orv::engine::Value("1000.00")}});
      for (const char* amt : {"-850.50", "120.25"})
        lgr.appendRecord({{"f_mas", orv::engine::Value(code)}, {"date", orv::engine::Value(from)},
                          {"amt", orv::engine::Value(amt)}, {"unq", orv::engine::Value("B" + std::to_string(i))}});
    }
    mas.flush();
    lgr.flush();
    orv::engine::Table& l = orv::programs::accounts::companyTable(session, "twsll");
    long n = 0;
    // Make 001 for the first 200 products (the cross-table holds 251 product
    // columns), 002 for the others.
    auto makeOf = [](const std::string& product) { return std::stol("0" + product.substr(1)) <= 200 ? "001" : "002"; };
    for (l.setOrder(""), l.goTop(); !l.eof(); l.skip())
      l.replace({{"f_mcmpny", orv::engine::Value(makeOf(l.trimmed("f_mprd")))},
                 {"f_mas", orv::engine::Value(parties[static_cast<std::size_t>(n++ % 500)])}});
    l.flush();
    orv::engine::Table& d = orv::programs::accounts::companyTable(session, "twsld");
    for (d.setOrder(""), d.goTop(); !d.eof(); d.skip())
      d.replace("f_mcmpny", orv::engine::Value(makeOf(d.trimmed("f_mprd"))));
    d.flush();
  }
  long rows = 0;
  const double serial = orv::bench::timed(7, [&] {
    orv::report::xmlobj y(session, g);
    rows = pr::productSerialAnalysis(session, y, {from, to, "", pr::Side::Sales, "", "001"}).totals.rows;
  });
  std::printf("product and serial analysis of make 001 (%ld lines): %.1f ms, CPU %.1f ms\n", rows, serial, orv::bench::lastCpu);
  for (const bool serials : {false, true}) {
    pr::MultipleAnalysisOptions o;
    o.from = from;
    o.to = to;
    o.serials = serials;
    const double multi = orv::bench::timed(7, [&] {
      orv::report::xmlobj y(session, g);
      rows = pr::multipleAnalysis(session, y, o).totals.rows;
    });
    std::printf("multiple analysis, no box ticked%s (%ld lines): %.1f ms, CPU %.1f ms\n",
                serials ? ", serials listed" : "", rows, multi, orv::bench::lastCpu);
  }
  long parties = 0;
  const double cross = orv::bench::timed(7, [&] {
    orv::report::xmlobj y(session, g);
    parties = pr::ledgerCrossTable(session, y, {from, to, "001", "DEMO BRANDS", {"R01"}}).parties;
  });
  std::printf("cross-table of make 001 over group R01 (%ld parties with balances): %.1f ms, CPU %.1f ms\n", parties,
              cross, orv::bench::lastCpu);
  return 0;
}

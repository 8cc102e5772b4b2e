// The registers over a large company: the all-books sales register with
// product details (its bills, lines, masters and first serial rows gathered,
// the work before the writer), the same register printed to the row limit
// with its workbook written, sales register style 2 of one book and the
// missing bills of one book over the whole six-digit range; beside them the
// line-level VAT register's gather of the same year (`scanLines`); and the
// sales analyses of the year (make, party, salesman, group, account group,
// collection).
//
//   register_bench [LINES] [DIR] [gather]
//
// Builds the demo with LINES line rows (as `orv-admin demo --line-rows N`
// does, 300,000 by default) in a folder of its own, or opens the one made in
// DIR by `orv-admin demo --line-rows N DIR`; gives every sales line's key
// that has no header one (book S01, the date of its first line, the next
// number, NET AMOUNT its lines' amount), written straight into the header
// table; and prints the median of 7 runs of each (the print: of 3), with
// the CPU time of every thread a run beside.
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "bench_support.h"
#include "sales_lines_bench.h"
#include "data/company_globals.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "engine/table.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/registers/analysis.h"
#include "programs/registers/registers.h"
#include "programs/stock/stock_demo.h"
#include "programs/vat/line_registers.h"
#include "report/xmlobj.h"

namespace fs = std::filesystem;
namespace pr = orv::programs::registers;
namespace pv = orv::programs::vat;
using orv::Amount;

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 300000;
  bool own = false;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_register_bench", own);
  orv::bench::makeSalesLinesDemo(dir, lines, own);
  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());
  const std::string from = g.dtbegfyr, to = g.dtendfyr;
  orv::bench::addSalesHeadersForLines(session);

  long docs = 0, kept = 0;
  Amount check;
  const double scan = orv::bench::timed(7, [&] {
    const pv::LineScan s = pv::scanLines(session, pv::accountSelection(pv::RegisterMode::SAL, from, to));
    docs = static_cast<long>(s.docs.size());
    kept = static_cast<long>(s.lines.size());
  });
  std::printf("scanLines (vataccreg_s) of %ld bills and %ld lines: %.1f ms, CPU %.1f ms\n", docs, kept, scan, orv::bench::lastCpu);

  pr::RegisterRequest q;
  q.side = pv::Side::Sales;
  q.from = from;
  q.to = to;
  q.books = pr::bookPrefixes(pr::BookSet::SalesRegister);
  q.serials = true;
  // As the Print gathers: the bills' texts for the bills the row limit lets through.
  q.billFields = false;
  const double gather = orv::bench::timed(7, [&] {
    pr::RegisterGather r = pr::gatherRegister(session, q);
    pr::readBillFields(session, r, orv::report::kLastRow);
    docs = static_cast<long>(r.scan.docs.size());
    kept = static_cast<long>(r.scan.lines.size());
    check = Amount();
    for (const pv::RegisterLine& l : r.scan.lines) check += l.amt;
  });
  if (argc > 3 && std::string(argv[3]) == "gather") {
    // For a profiler: the gather alone, 30 times.
    for (int i = 0; i < 30; ++i) pr::readBillFields(session, *std::make_unique<pr::RegisterGather>(pr::gatherRegister(session, q)), 0);
    return 0;
  }
  std::printf("sales register gather (bills, lines, masters, first serial rows, texts to the row limit) of %ld bills and "
              "%ld lines: %.1f ms, "
              "CPU %.1f ms (amount %s)\n",
              docs, kept, gather, orv::bench::lastCpu, check.text().c_str());

  pr::RegisterOptions o;
  o.from = from;
  o.to = to;
  o.busstype = 1;
  pr::RegisterRun run;
  orv::report::xmlobj x(session, g);
  const double print = orv::bench::timed(3, [&] { run = pr::printRegister(session, x, o); });
  const double printCpu = orv::bench::lastCpu;
  const double show = orv::bench::timed(3, [&] { x.xmlshow(); });
  std::printf("sales register print to the row limit (%ld rows, %ld left out): %.1f ms, CPU %.1f ms; workbook "
              "written: %.1f ms, CPU %.1f ms\n",
              run.rows, run.leftOut, print, printCpu, show, orv::bench::lastCpu);

  long bills = 0;
  const double style2 = orv::bench::timed(7, [&] {
    orv::report::xmlobj y(session, g);
    bills = pr::printStyle2(session, y, {"S01", from, to, ""}).bills;
  });
  std::printf("style 2 of book S01 (%ld bills): %.1f ms, CPU %.1f ms\n", bills, style2, orv::bench::lastCpu);

  std::size_t missing = 0;
  const double gaps = orv::bench::timed(7, [&] {
    orv::report::xmlobj y(session, g);
    missing = pr::printMissingBills(session, y, "S01", "SALES", 1, 999999).missing.size();
  });
  std::printf("missing bills of S01 over 1..999999 (%zu missing): %.1f ms, CPU %.1f ms\n", missing, gaps, orv::bench::lastCpu);

  // The sales analyses, each to its rows in the writer's memory (no
  // workbook file): the make, party and salesman reports over every book,
  // the group and account group reports of one book, the collection.
  auto analysis = [&](const char* what, const std::function<pr::AnalysisRun(orv::report::xmlobj&)>& run) {
    long rows = 0;
    const double ms = orv::bench::timed(7, [&] {
      orv::report::xmlobj y(session, g);
      rows = run(y).totals.rows;
    });
    std::printf("%s (%ld rows): %.1f ms, CPU %.1f ms\n", what, rows, ms, orv::bench::lastCpu);
  };
  analysis("make / party sales of make 001", [&](orv::report::xmlobj& y) {
    return pr::makePartySales(session, y, {from, to, "001", "DEMO BRANDS", ""});
  });
  analysis("party / make sales of A00001", [&](orv::report::xmlobj& y) {
    return pr::partyMakeSales(session, y, {from, to, "A00001", ""});
  });
  analysis("salesman sales of 000001 with commission", [&](orv::report::xmlobj& y) {
    return pr::salesmanSales(session, y, {from, to, "000001", "COUNTER SALES", "", true});
  });
  analysis("group sales of book S01", [&](orv::report::xmlobj& y) {
    return pr::groupSales(session, y, {from, to, "S01", "SALES", "", ""});
  });
  analysis("account group sales of R01 in book S01", [&](orv::report::xmlobj& y) {
    return pr::accountGroupSales(session, y, {from, to, "S01", "SALES", "", "R01", "RETAIL DEALERS"});
  });
  analysis("salesman collection of 000001", [&](orv::report::xmlobj& y) {
    return pr::salesmanCollection(session, y, {from, to, "000001", "COUNTER SALES", "", false});
  });

  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}

// The HSN import on a large list: a workbook of ROWS item rows (20,000
// unless given) run against 50,000 products and 200,000 price rows (four a
// product), products found by item code through one map, price rows
// through the `date` tag, every write in one unit, the marked copy written.
// Beside it: reading the sheet with the workbook reader against unzipping
// it and parsing its sheet with pugixml alone.
//
//   hsn_import_bench [ROWS] [DIR]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/util/hsn_import.h"
#include "report/workbook_reader.h"
#include "report/xlobj.h"
#include "report/xlsx_package.h"

namespace fs = std::filesystem;
namespace pu = orv::programs::util;
using orv::engine::Value;

namespace {

// The median wall time of `runs` runs of `body`, in milliseconds.
double hsnMedianMs(int runs, const std::function<void()>& body) {
  // The runs must number at least one, since an empty list has no middle element. Each timing is
  // kept rather than summed, so one slow run can't shift the result: 40, 42 and 90 ms give 42.
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    body();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  // An odd count gives the true middle; an even one gives the upper of the two middle times.
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::stol(argv[1]) : 20000;
  constexpr long kProducts = 50000, kRatesEach = 4;
  // A folder named on the command line also gets the demo built in it, but is kept at the end;
  // only the temporary one is removed.
  const bool own = argc <= 2;
  const fs::path dir = own ? fs::temp_directory_path() / ("orv_hsnbench_" + std::to_string(::getpid())) : fs::path(argv[2]);
  orv::data::buildDemo(dir.string());
  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());
  orv::engine::Table& rights = *session.workspace().byAlias("udata");
  rights.appendRecord({{"ucode", Value(g.usercd)}, {"fcd", Value("spcact")}, {"lv", Value(1)}});
  rights.flush();
  // Every product below points at this category through f_mstcat, so it goes in first.
  session.workspace().byAlias("stc")->appendRecord(
      {{"code", Value("B18")}, {"name", Value("GST 18 BENCH")}, {"strate", Value(18.0)}});

  std::vector<std::vector<std::pair<std::string, Value>>> products, rates;
  for (long i = 0; i < kProducts; ++i) {
    char code[8], icode[16];
    std::snprintf(code, sizeof code, "B%05ld", i);
    std::snprintf(icode, sizeof icode, "ITM%06ld", i);
    products.push_back({{"code", Value(code)}, {"name", Value(std::string("BENCH ") + icode)},
                        {"icode", Value(icode)}, {"f_mstcat", Value("B18")}});
    for (long k = 0; k < kRatesEach; ++k) {
      char rcode[12], date[12];
      // The number runs on across products, so no two price rows share a code: product 3 with k =
      // 2 gives 3 * 4 + 2 = 14, hence "800000014".
      std::snprintf(rcode, sizeof rcode, "8%08ld", i * kRatesEach + k);
      // The four rows of a product start a month apart, from 20240401 to 20240701.
      std::snprintf(date, sizeof date, "2024%02ld01", 4 + k);
      rates.push_back({{"code", Value(rcode)}, {"f_mprd", Value(code)}, {"f_mpack", Value("000000")},
                       {"effdate", Value(date)}, {"sprice", Value(50.0)}, {"svatpaid", Value(59.0)}});
    }
  }
  session.workspace().byAlias("prd")->appendRecords(products);
  session.workspace().byAlias("rate")->appendRecords(rates);

  const fs::path sheet = dir / "hsnbench.xlsx";
  {
    orv::report::xlobj x(session, g);
    if (!x.openfile(sheet.string())) return 1;
    x.setvalue("A1", Value("Part No"));
    x.setvalue("B1", Value("HSN"));
    x.setvalue("C1", Value("GST"));
    x.setvalue("D1", Value("MRP"));
    for (long i = 0; i < rows; ++i) {
      char icode[16];
      // The code is lower case with a trailing blank while the product holds "ITM000007", so a
      // plain comparison would find nothing. Stepping by 7 scatters the lookups, and as 7 and
      // 50,000 share no factor, codes repeat only after 50,000 rows: row 7143 gives 50001 % 50000
      // = 1.
      std::snprintf(icode, sizeof icode, "itm%06ld ", (i * 7) % kProducts);
      // Row 1 holds the headings, so item 0 lands on row 2.
      const std::string r = std::to_string(i + 2);
      x.setvalue("A" + r, Value(icode));
      x.setvalue("B" + r, Value("H3004"));
      x.setvalue("C" + r, Value(0.18));
      x.setvalue("D" + r, Value(118.0 + static_cast<double>(i % 50)));
    }
    x.save();
  }

  int updated = 0, written = 0;
  // Loading the workbook is part of the timed work. Each run meets the tables as the previous one
  // left them, and the counts printed are those of the last run.
  const double runMs = hsnMedianMs(3, [&] {
    pu::HsnWorkbook wb = pu::HsnWorkbook::load(sheet, dir / "excel");
    const pu::HsnRun run = pu::runHsnImport(session, wb, {1, 2, 3, 4}, pu::HsnRunKind::Hsn);
    updated = run.updated;
    written = run.pricesWritten;
  });
  long cells = 0;
  const double readMs = hsnMedianMs(5, [&] {
    orv::report::WorkbookReader book(sheet);
    if (!book.selectSheet("sheet1")) std::abort();
    // Reset in each run, so the figure covers one reading: 20,000 rows and the heading give 80,004
    // filled cells.
    cells = 0;
    for (long r = 1; r <= book.lastRow(); ++r)
      for (long c = 1; c <= 4; ++c) cells += book.cell(c, r).empty() ? 0 : 1;
  });
  std::size_t nodes = 0;
  // This only counts the cell elements and never takes out their values, which makes it a floor
  // for the reader above.
  const double pugiMs = hsnMedianMs(5, [&] {
    const orv::report::XlsxPackage pkg = orv::report::XlsxPackage::read(sheet);
    pugi::xml_document doc;
    // The reference points into pkg, which has to stay alive until the buffer is parsed.
    const std::string& part = pkg.part("xl/worksheets/sheet1.xml");
    doc.load_buffer(part.data(), part.size());
    nodes = 0;
    for (auto row : doc.child("worksheet").child("sheetData").children("row"))
      for (auto c : row.children("c")) nodes += c ? 1 : 0;
  });
  std::printf("hsn import: %ld rows, %ld products, %ld price rows: run and written %.0f ms (median of 3), "
              "%d products and %d price rows updated\n",
              rows, kProducts, kProducts * kRatesEach, runMs, updated, written);
  // The ratio is reader over floor: 120 ms against 80 ms prints 1.50x.
  std::printf("reading the sheet: workbook reader %.0f ms (%ld cells), unzip + pugixml alone %.0f ms (%zu cells): "
              "%.2fx\n",
              readMs, cells, pugiMs, nodes, readMs / pugiMs);
  // The tables are closed before their folder is deleted.
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}

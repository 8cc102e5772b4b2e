// The report writer on a large report: 100,000 lines of 10 columns (a
// product code, a name, a date and seven amounts), from pg_varclear to the
// written workbooks (the XML file and the .xlsx the desktop opens). Reports the peak resident memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace {

using orv::engine::Value;

void buildReport(benchmark::State& state, bool autofit) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("orv-report-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  orv::ScriptedUi ui;
  orv::Session session(ui);
  session.globals().installFolder = folder.string();
  orv::report::CompanyHeading heading{"ACME TRADERS", "12 Main Road", "", "PUNE"};
  const long rows = state.range(0);
  std::uintmax_t bytes = 0, xlsxBytes = 0;

  for (auto _ : state) {
    orv::report::xmlobj x(session, heading);
    x.nocolums = 10;
    x.addpgbreak = true;
    x.autofit = autofit;
    x.pg_varclear();
    auto& r = x.state();
    r.hdng = "Stock Statement";
    const char* titles[] = {"Code", "Product", "Date", "Opening", "Receipts",
                            "Issues", "Closing", "Rate", "Value", "Margin"};
    for (int c = 1; c <= 10; ++c) r.colhdng1[c] = titles[c - 1];
    x.pg_head();
    r.nolnprint = 1;
    for (long i = 1; i <= rows; ++i) {
      r.xmlrow1[1] = "P" + std::to_string(10000 + i % 90000);
      r.xmlrow1[2] = "Product name number " + std::to_string(i);
      r.xmlrow1[3] = Value::date("20250331");
      for (int c = 4; c <= 10; ++c) r.xmlrow1[c] = (i % 7 == 0) ? 0.0 : i * 1.25 + c;
      x.pg_line();
    }
    std::string file = x.xmlshow();
    bytes = fs::file_size(file);
    xlsxBytes = fs::file_size(x.state().xlsxName);
    fs::remove(file);
    fs::remove(x.state().xlsxName);
  }
  fs::remove_all(folder);
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["file_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["xlsx_MB"] = static_cast<double>(xlsxBytes) / (1024.0 * 1024.0);
}

void BM_Report(benchmark::State& state) { buildReport(state, false); }
void BM_ReportAutofit(benchmark::State& state) { buildReport(state, true); }

BENCHMARK(BM_Report)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportAutofit)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

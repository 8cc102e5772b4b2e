// The .xlsx writer on a large sheet: 100,000 rows of 10 columns (a product
// code, a name, a date and seven amounts) written cell by cell with
// setvalue, then saved (BM_XlobjFill); and the same rows through the page
// layout's pg_line, which also styles every cell (BM_XlobjLines). Reports
// the peak resident memory of the process: run one case per process
// (--benchmark_filter) for a figure of that case alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "report/xlobj.h"

namespace {

using orv::engine::Value;

void fill(benchmark::State& state, bool lines) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("orv-xlobj-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder / "excel");
  orv::ScriptedUi ui;
  orv::Session session(ui);
  session.globals().installFolder = folder.string();
  orv::report::CompanyHeading heading{"ACME TRADERS", "12 Main Road", "", "PUNE"};
  const long rows = state.range(0);
  std::uintmax_t bytes = 0;

  for (auto _ : state) {
    orv::report::xlobj x(session, heading);
    std::string file;
    if (lines) {
      x.nocolums = 10;
      x.pg_varclear();
      x.state().hdng = "Stock Statement";
      x.pg_head();
      x.state().nolnprint = 1;
      for (long i = 1; i <= rows; ++i) {
        x.xlsline1[1] = "P" + std::to_string(10000 + i % 90000);
        x.xlsline1[2] = "Product name number " + std::to_string(i);
        x.xlsline1[3] = Value::date("20250331");
        for (int c = 4; c <= 10; ++c) x.xlsline1[c] = i * 1.25 + c;
        x.pg_line();
      }
      file = x.XlsName;
    } else {
      file = (folder / "fill.xlsx").string();
      if (!x.openfile(file)) state.SkipWithError("openfile failed");
      for (long i = 1; i <= rows; ++i) {
        x.setvalue(x.rgen(1, i), Value("P" + std::to_string(10000 + i % 90000)));
        x.setvalue(x.rgen(2, i), Value("Product name number " + std::to_string(i)));
        x.setvalue(x.rgen(3, i), Value::date("20250331"));
        for (int c = 4; c <= 10; ++c) x.setvalue(x.rgen(c, i), Value(i * 1.25 + c));
      }
    }
    x.save();
    bytes = fs::file_size(file);
    fs::remove(file);
  }
  fs::remove_all(folder);
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["file_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void BM_XlobjFill(benchmark::State& state) { fill(state, false); }
void BM_XlobjLines(benchmark::State& state) { fill(state, true); }

}  // namespace

BENCHMARK(BM_XlobjFill)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XlobjLines)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();

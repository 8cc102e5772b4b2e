// The report writer on a large report: 100,000 lines of 10 columns (a
// product code, a name, a date and seven amounts), from pg_varclear to the
// written .xlsx the desktop opens; beside it the same rows written by
// libxlsxwriter in its constant-memory mode, where the bench was built with
// it (Debian's libxlsxwriter-dev).
//
// Each run is made in a child process of its own, so that peak_MB is the
// peak resident memory of that run alone (the child's, read by wait4), not
// of whichever case ran first in this process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#ifdef ORV_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace {

namespace fs = std::filesystem;
using orv::engine::Value;

const char* kTitles[] = {"Code", "Product", "Date", "Opening", "Receipts", "Issues", "Closing", "Rate", "Value", "Margin"};

// Runs `work` in a child process; the child's peak resident memory in MB,
// or -1 when it failed. `work` returns the size of what it wrote (bytes).
double inChild(const std::function<std::uintmax_t()>& work, std::uintmax_t& bytes) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipefd[0]);
    const std::uintmax_t n = work();
    (void)!::write(pipefd[1], &n, sizeof n);
    ::_exit(0);
  }
  ::close(pipefd[1]);
  std::uintmax_t n = 0;
  (void)!::read(pipefd[0], &n, sizeof n);
  ::close(pipefd[0]);
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  bytes = n;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

fs::path benchFolder() {
  fs::path folder = fs::temp_directory_path() / ("orv-report-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

std::uintmax_t writeReport(const fs::path& folder, long rows, bool autofit, bool keepXml) {
  orv::ScriptedUi ui;
  orv::Session session(ui);
  session.globals().installFolder = folder.string();
  orv::report::CompanyHeading heading{"ACME TRADERS", "12 Main Road", "", "PUNE"};
  orv::report::xmlobj x(session, heading);
  x.nocolums = 10;
  x.addpgbreak = true;
  x.autofit = autofit;
  x.keepxml = keepXml;
  x.pg_varclear();
  auto& r = x.state();
  r.hdng = "Stock Statement";
  for (int c = 1; c <= 10; ++c) r.colhdng1[c] = kTitles[c - 1];
  x.pg_head();
  r.nolnprint = 1;
  for (long i = 1; i <= rows; ++i) {
    r.xmlrow1[1] = "P" + std::to_string(10000 + i % 90000);
    r.xmlrow1[2] = "Product name number " + std::to_string(i);
    r.xmlrow1[3] = Value::date("20250331");
    for (int c = 4; c <= 10; ++c) r.xmlrow1[c] = (i % 7 == 0) ? 0.0 : i * 1.25 + c;
    x.pg_line();
  }
  x.xmlshow();
  std::uintmax_t bytes = fs::file_size(x.state().xlsxName);
  fs::remove(x.state().xlsxName);
  if (keepXml) {
    bytes += fs::file_size(x.state().xmlName);
    fs::remove(x.state().xmlName);
  }
  return bytes;
}

void run(benchmark::State& state, const std::function<std::uintmax_t(const fs::path&, long)>& work) {
  const fs::path folder = benchFolder();
  const long rows = state.range(0);
  double peak = 0;
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    peak = std::max(peak, inChild([&] { return work(folder, rows); }, bytes));
  }
  fs::remove_all(folder);
  state.counters["peak_MB"] = peak;
  state.counters["file_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void BM_Report(benchmark::State& state) {
  run(state, [](const fs::path& f, long rows) { return writeReport(f, rows, false, false); });
}
void BM_ReportAutofit(benchmark::State& state) {
  run(state, [](const fs::path& f, long rows) { return writeReport(f, rows, true, false); });
}
// A caller that reads the XML 2003 file too.
void BM_ReportKeepingXml(benchmark::State& state) {
  run(state, [](const fs::path& f, long rows) { return writeReport(f, rows, false, true); });
}

BENCHMARK(BM_Report)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReportAutofit)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReportKeepingXml)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

#ifdef ORV_HAVE_XLSXWRITER
// The same rows through libxlsxwriter, rows written as they come.
std::uintmax_t writeWithLibxlsxwriter(const fs::path& folder, long rows) {
  const std::string file = (folder / "lxw.xlsx").string();
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "ORV Report");
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "dd/mm/yyyy");
  worksheet_write_string(sheet, 0, 0, "ACME TRADERS", nullptr);
  worksheet_write_string(sheet, 1, 0, "12 Main Road", nullptr);
  worksheet_write_string(sheet, 2, 0, "PUNE", nullptr);
  worksheet_write_string(sheet, 4, 0, "Stock Statement", nullptr);
  for (int c = 0; c < 10; ++c) worksheet_write_string(sheet, 5, static_cast<lxw_col_t>(c), kTitles[c], nullptr);
  lxw_datetime day = {2025, 3, 31, 0, 0, 0};
  for (long i = 1; i <= rows; ++i) {
    const lxw_row_t row = static_cast<lxw_row_t>(5 + i);
    worksheet_write_string(sheet, row, 0, ("P" + std::to_string(10000 + i % 90000)).c_str(), nullptr);
    worksheet_write_string(sheet, row, 1, ("Product name number " + std::to_string(i)).c_str(), nullptr);
    worksheet_write_datetime(sheet, row, 2, &day, date);
    for (int c = 4; c <= 10; ++c) {
      if (i % 7 == 0) worksheet_write_blank(sheet, row, static_cast<lxw_col_t>(c - 1), nullptr);
      else worksheet_write_number(sheet, row, static_cast<lxw_col_t>(c - 1), i * 1.25 + c, nullptr);
    }
  }
  if (workbook_close(book) != LXW_NO_ERROR) return 0;
  const std::uintmax_t bytes = fs::file_size(file);
  fs::remove(file);
  return bytes;
}
void BM_Libxlsxwriter(benchmark::State& state) { run(state, writeWithLibxlsxwriter); }
BENCHMARK(BM_Libxlsxwriter)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
#endif

}  // namespace

BENCHMARK_MAIN();

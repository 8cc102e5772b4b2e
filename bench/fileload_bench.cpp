// Opening a company: fileload over the demo installation's 109 tables, as
// the company-selection screen runs it (the tables already exist and their
// index files are current).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"

namespace fs = std::filesystem;

namespace {

fs::path demoFolder() {
  static fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("orv_bench_fileload_" + std::to_string(::getpid()));
    fs::remove_all(d);
    orv::data::buildDemo(d.string());
    return d;
  }();
  return dir;
}

// The demo's company-year opened as the company selection opens it (the
// list's row, the user, then fileload).
orv::data::CompanyGlobals& openDemo(orv::Session& session) {
  return orv::programs::accounts::openDemoCompany(session, demoFolder().string());
}

void BM_FileloadDemoCompany(benchmark::State& state) {
  orv::ScriptedUi ui;
  {
    // The first opening packs and indexes the new company; not measured.
    orv::Session session(ui);
    openDemo(session);
  }
  for (auto _ : state) {
    orv::Session session(ui);
    auto& g = openDemo(session);
    benchmark::DoNotOptimize(g.cdroff);
    session.workspace().closeAll();
  }
}
BENCHMARK(BM_FileloadDemoCompany)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(demoFolder());
  return 0;
}

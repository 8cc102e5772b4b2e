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

// The demo's company-year as the company list gives it.
void chooseDemo(orv::Session& session, orv::data::CompanyGlobals& g) {
  fs::path dir = demoFolder();
  auto years = orv::engine::Table::open((dir / "controls" / "actyears.dbf").string());
  years->goTop();
  session.globals().installFolder = dir.string();
  // The list keeps the data folder relative to the installation.
  g.path = (dir / years->trimmed("datapath")).lexically_normal().string() + "/";
  g.compcode = years->trimmed("firmcd");
  g.usercd = years->trimmed("ucode");
}

void BM_FileloadDemoCompany(benchmark::State& state) {
  orv::ScriptedUi ui;
  {
    // The first opening packs and indexes the new company; not measured.
    orv::Session session(ui);
    auto& g = orv::data::companyGlobals(session);
    chooseDemo(session, g);
    orv::data::fileload(session, g, true, false);
  }
  for (auto _ : state) {
    orv::Session session(ui);
    auto& g = orv::data::companyGlobals(session);
    chooseDemo(session, g);
    orv::data::fileload(session, g, true, false);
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

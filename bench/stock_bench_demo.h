#pragma once
// The line demo of the stock benchmarks, built once and reused: with
// ORV_BENCH_REUSE set and DIR already holding an installation, the benches
// open it as it is (so two builds can be timed on the same files one after
// the other).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "engine/table.h"
#include "lib/session.h"
#include "programs/stock/stock_demo.h"
#include "programs/accounts/demo_documents.h"

namespace orv::bench {

inline programs::stock::DemoLines stockDemoLines(const std::string& dir, long lines, int products = 2000) {
  namespace fs = std::filesystem;
  const fs::path years = fs::path(dir) / "controls" / "actyears.dbf";
  if (std::getenv("ORV_BENCH_REUSE") == nullptr || !fs::exists(years))
    return programs::stock::buildDemoLines(dir, lines, products);
  programs::stock::DemoLines demo;
  auto t = engine::Table::open(years.string());
  t->goTop();
  demo.dataFolder = (fs::path(dir) / t->trimmed("datapath")).lexically_normal().string();
  demo.lines = lines;
  demo.products = products;
  return demo;
}

// Opens the line demo's company into `session` (user ADMIN), as the desktop
// program opens it.
inline data::CompanyGlobals& openStockDemo(Session& session, const std::string& installation,
                                           const programs::stock::DemoLines& demo) {
  data::CompanyGlobals& g = programs::accounts::openDemoCompany(session, installation);
  return g;
}

}  // namespace orv::bench

// Where vehicles stand: a model's vehicles in a godown at a date (the
// chassis transfer entry's vehicle list) and every vehicle's place (the
// vehicle register's current godown), over a large serial master.
//
//   vehicle_place_bench [VEHICLES] [TRANSFERS] [DIR]
//
// Builds the demo installation in DIR (a fresh temporary folder when not
// given), adds VEHICLES vehicles (50,000) of 50 models spread over four
// godowns and TRANSFERS chassis transfers (20,000), opens the company as
// the desktop program does and prints the median of 15 runs of each.
// Targets: a model's vehicles in a godown within 10 ms, every vehicle's
// place within 50 ms.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/stock/vehicle_place.h"

namespace ps = orv::programs::stock;
namespace fs = std::filesystem;
using orv::engine::Value;

namespace {

std::string zeros(long n, int width) {
  std::string s = std::to_string(n);
  return std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
}

std::string prefixed(const char* prefix, long n, int width) {
  std::string out = prefix;
  out += zeros(n, width);
  return out;
}

// A day of 2026, yyyymmdd.
std::string day(long month, long dayOfMonth) {
  std::string out = "2026";
  out += zeros(month, 2);
  out += zeros(dayOfMonth, 2);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const long vehicles = argc > 1 ? std::stol(argv[1]) : 50000;
  const long transfers = argc > 2 ? std::stol(argv[2]) : 20000;
  bool own = false;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 3, "orv_vpbench", own);
  orv::data::buildDemo(dir.string());
  const char* godowns[] = {"G00001", "G00002", "G00003", "G00004"};
  {
    orv::ScriptedUi ui;
    orv::Session session(ui);
    orv::programs::accounts::openDemoCompany(session, dir.string());
    orv::engine::Table& batches = *session.workspace().byAlias("BATCH");
    std::vector<std::vector<std::pair<std::string, Value>>> rows;
    for (long i = 0; i < vehicles; ++i)
      rows.push_back({{"code", zeros(900000 + i, 9)},
                      {"batch", prefixed("CH", i, 12)},
                      {"f_mprd", prefixed("B", i % 50, 5)},
                      {"pdino", Value(i + 1)},
                      {"pdidate", day(4 + i % 5, 10)},
                      {"f_mgdwn", godowns[i % 4]}});
    batches.appendRecords(rows);
    batches.flush();
    orv::engine::Table& moves = *session.workspace().byAlias("tgdtrn");
    rows.clear();
    for (long i = 0; i < transfers; ++i) {
      const long v = (i * 7919) % vehicles;
      rows.push_back({{"unq", zeros(i + 1, 6)},
                      {"slno", Value(i + 1)},
                      {"date", day(5 + i % 6, 15)},
                      {"f_mgdwn", godowns[v % 4]},
                      {"f_mgdwn2", godowns[(v + 1 + i) % 4]},
                      {"f_mprd", prefixed("B", v % 50, 5)},
                      {"f_mbatch", zeros(900000 + v, 9)}});
    }
    moves.appendRecords(rows);
    moves.flush();
    session.workspace().closeAll();
  }

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::programs::accounts::openDemoCompany(session, dir.string());
  std::size_t standing = 0, placed = 0;
  const double model = orv::bench::medianMs(15, [&] {
    standing = ps::vehiclesStandingIn(session, "B00007", "G00002", "20261231").size();
  });
  const double every = orv::bench::medianMs(15, [&] { placed = ps::vehiclePlaces(session, "20261231").size(); });
  std::printf("%ld vehicles of 50 models, %ld transfers\n", vehicles, transfers);
  std::printf("%-52s %8.1f ms  (%zu vehicles; target 10 ms)\n", "a model's vehicles in a godown (median)", model, standing);
  std::printf("%-52s %8.1f ms  (%zu vehicles; target 50 ms)\n", "every vehicle's place (median)", every, placed);
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}

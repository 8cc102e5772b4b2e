// The stock ledger of one product and the stock by last rate of every
// product over many document lines.
//
//   stock_ledger_bench [LINES] [PRODUCTS] [DIR]
//
// Builds `orv-admin demo --line-rows LINES` (1,000,000 purchase, sales and
// challan lines over 10,000 products, one pack each, three branches) in
// DIR (a fresh temporary folder, removed afterwards, when not given), opens
// the company as the desktop program does and prints the median of 5 runs
// of: the ledger of the product with the most lines (the year, all
// branches); the same of one branch and one party; the stock by last rate of
// every product as on the year's last day.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/company_globals.h"
#include "data/fileload.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/stock/stock_demo.h"
#include "programs/stock/stock_last_rate.h"
#include "programs/stock/stock_ledger.h"
#include "programs/accounts/demo_documents.h"

namespace ps = orv::programs::stock;

namespace {

using orv::bench::medianMs;

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 1000000;
  const int products = argc > 2 ? std::stoi(argv[2]) : 10000;
  namespace fs = std::filesystem;
  const fs::path dir =
      argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / ("orv_lgrbench_" + std::to_string(::getpid()));
  auto t0 = std::chrono::steady_clock::now();
  const ps::DemoLines demo = ps::buildDemoLines(dir.string(), lines, products);
  std::printf("demo company: %ld line rows over %d products, built in %.1f s\n", demo.lines, demo.products,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());

  // The product with the most purchase-side lines, its pack and a party.
  std::string product, pack, party;
  {
    std::map<std::string, long> count;
    orv::engine::Table* t = session.workspace().byAlias("tpurl");
    for (t->goTop(); !t->eof(); t->skip()) ++count[t->trimmed("f_mprd")];
    long most = -1;
    for (const auto& [code, n] : count)
      if (n > most) most = n, product = code;
    for (t->goTop(); !t->eof(); t->skip())
      if (t->trimmed("f_mprd") == product) {
        pack = t->trimmed("f_mpack");
        party = t->trimmed("f_mas");
        break;
      }
  }
  const int runs = 5;
  ps::StockLedgerScope scope;
  scope.product = product;
  scope.pack = pack;
  scope.from = g.dtbegfyr;
  scope.to = g.dtendfyr;
  ps::StockLedger ledger;
  const double whole = medianMs(runs, [&] { ledger = ps::smstklgr(session, scope); });
  std::printf("ledger of %s/%s: %zu rows, %ld lines of the product looked at: %.1f ms\n", product.c_str(),
              pack.c_str(), ledger.rows.size(), ledger.linesRead, whole);
  scope.branchWise = 1;
  scope.branchCode = "000001";
  scope.party = party;
  const double narrow = medianMs(runs, [&] { ledger = ps::smstklgr(session, scope); });
  std::printf("one branch and party: %zu rows: %.1f ms\n", ledger.rows.size(), narrow);
  ps::LastRateReport report;
  const double lastRate = medianMs(runs, [&] { report = ps::stockByLastRate(session, g.dtendfyr); });
  std::printf("stock by last rate: %zu layers left: %.1f ms\n", report.rows.size(), lastRate);
  session.workspace().closeAll();
  if (argc <= 3) fs::remove_all(dir);
  return 0;
}

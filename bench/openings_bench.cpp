// The opening balances list over 10,000 accounts: every account with its
// company and branch openings, the "*" marks, the totals and difference.
//
//   openings_bench [ACCOUNTS] [DIR]
//
// Builds a small demo ledger company in DIR (a fresh temporary folder when
// not given), adds ACCOUNTS accounts (10,000) with a company opening each
// and a branch row for every one, a third of them differing (marked "*"),
// opens the company as the desktop program does and prints the median of 9
// runs of the list.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/company_globals.h"
#include "data/fileload.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_ledger.h"
#include "programs/accounts/money.h"
#include "programs/accounts/openings.h"
#include "programs/accounts/demo_documents.h"

namespace pa = orv::programs::accounts;
using orv::engine::Value;

namespace {

using orv::bench::medianMs;

}  // namespace

int main(int argc, char** argv) {
  const int wanted = argc > 1 ? std::stoi(argv[1]) : 10000;
  namespace fs = std::filesystem;
  const bool own = argc <= 2;
  const fs::path dir = own ? fs::temp_directory_path() / ("orv_opbench_" + std::to_string(::getpid())) : fs::path(argv[2]);
  const pa::DemoLedger demo = pa::buildDemoLedger(dir.string(), 1000);

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());

  orv::engine::Table& accounts = pa::companyTable(session, "mas");
  orv::engine::Table& openings = pa::companyTable(session, "masot");
  int present = 0;
  for (accounts.goTop(); !accounts.eof(); accounts.skip()) ++present;
  for (int i = present; i < wanted; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "Z%05d", i);
    const long paise = (i % 2 == 0 ? 1 : -1) * (100L * (i % 977) + 37);
    const std::string opbal = orv::Amount::fromPaise(paise).text();
    accounts.appendRecord({{"code", Value(code)}, {"name", Value("ACCOUNT " + std::to_string(wanted - i))},
                           {"city", Value(i % 3 == 0 ? "PUNE" : "NASIK")}, {"f_msch", Value("B02")},
                           {"opbal", Value(opbal)}, {"outvw", Value(i % 5 == 0)}});
    const std::string branch = i % 3 == 0 ? orv::Amount::fromPaise(paise / 2).text() : opbal;
    openings.appendRecord({{"code", Value(code)}, {"f_msch", Value("B02")}, {"f_mbrnch", Value("000000")},
                           {"opbal", Value(branch)}});
  }
  accounts.flush();
  openings.flush();

  pa::OpeningList list;
  const double ms = medianMs(9, [&] { list = pa::openingList(session, "000000"); });
  int marked = 0;
  for (const pa::OpeningRow& r : list.rows) marked += !r.name.empty() && r.name[0] == '*';
  std::printf("opening balances list: %zu accounts (%d marked \"*\"), debit %s, credit %s: median %.1f ms\n",
              list.rows.size(), marked, list.debit.text().c_str(), list.credit.text().c_str(), ms);
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}

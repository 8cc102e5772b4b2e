// One agent's challan-wise ledger among many challans and a large ledger,
// as the challan-wise ledger screen's "View" makes it: the gathering, the
// statement with interest and the workbook written.
//
//   agent_challans_bench [ROWS] [DIR]
//
// Builds `orv-admin demo --ledger-rows ROWS` (1,000,000 rows over 2,000
// accounts) in DIR (a fresh temporary folder when not given), adds 100,000
// challans of ten agents (one line each, half of them billed five to an
// invoice with RTO and insurance amounts), the agents' ledger
// accounts being parties of the ledger, and prints the median of 11 runs of
// one agent's ledger (10,000 challans) and of its FIFO interest sheet.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_ledger.h"
#include "programs/accounts/money.h"
#include "programs/stock/agent_challans.h"
#include "report/xmlobj.h"

namespace pa = orv::programs::accounts;
namespace ps = orv::programs::stock;
using orv::engine::Value;

namespace {

std::string zeroFilled(long n, int width) {
  std::string s = std::to_string(n);
  return std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::stol(argv[1]) : 1000000;
  bool own = false;
  const std::filesystem::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_chlgrbench", own);
  const pa::DemoLedger demo = pa::buildDemoLedger(dir.string(), rows);
  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::bench::openDemoLedger(session, dir.string(), demo);

  constexpr int kAgents = 10;
  constexpr long kChallans = 100000;
  orv::engine::Table& agents = pa::companyTable(session, "agt");
  for (int a = 1; a <= kAgents; ++a)
    agents.appendRecord({{"code", Value(zeroFilled(a, 6))},
                         {"name", Value("AGENT " + std::to_string(a))},
                         {"f_mas", Value("P" + std::to_string(10000 + 100 * a))}});
  agents.flush();
  orv::engine::Table& headers = pa::companyTable(session, "topenh");
  orv::engine::Table& lines = pa::companyTable(session, "topenl");
  orv::engine::Table& invoices = pa::companyTable(session, "twslh");
  const orv::Date start = orv::Date::fromStored(demo.yearStart);
  for (long c = 1; c <= kChallans; ++c) {
    const std::string unq = zeroFilled(c, 6);
    const std::string date = start.addDays(c % 360).stored();
    // Five consecutive challans of an agent on one invoice (the first's
    // key), every other five billed.
    const bool billed = c / 50 % 2 == 0;
    const std::string invoice = zeroFilled(c - c / 10 % 5 * 10, 6);
    headers.appendRecord({{"unq", Value(unq)},
                          {"date", Value(date)},
                          {"psno", Value(std::to_string(c))},
                          {"f_magt", Value(zeroFilled(c % kAgents + 1, 6))},
                          {"pono", Value(static_cast<double>(c / 3 % 50))},
                          {"netamt", Value("45250.00")},
                          {"bunq", Value(billed ? invoice : std::string())}});
    lines.appendRecord({{"unq", Value(unq)}, {"sprice", Value("41000.00")}, {"qty", Value("1")}});
    if (billed && invoice == unq)
      invoices.appendRecord({{"unq", Value(unq)},
                             {"bn", Value(std::to_string(c))},
                             {"date", Value(date)},
                             {"name", Value("CUSTOMER " + std::to_string(c))},
                             {"netamt", Value("49250.00")},
                             {"rtoamt", Value("1500.00")},
                             {"insuramt", Value("2500.00")}});
  }
  headers.flush();
  lines.flush();
  invoices.flush();
  std::printf("demo company: %ld ledger rows over %d accounts, %ld challans of %d agents\n", demo.rows,
              demo.accounts, kChallans, kAgents);

  ps::ChallanOptions o;
  o.from = demo.yearStart;
  o.to = demo.yearEnd;
  o.rate = orv::Decimal::whole(18);
  o.creditDays = 30;
  orv::report::xmlobj x(session, g);
  std::size_t ledgerRows = 0, sheetLines = 0;
  const std::vector<std::string> agent = {"000005"};
  // ORV_BENCH_PROFILE=N: only the ledger, N times, for a profiler to attach.
  if (const char* n = std::getenv("ORV_BENCH_PROFILE")) {
    std::printf("profiling\n");
    std::fflush(stdout);
    for (int i = std::atoi(n); i > 0; --i) ps::challanRun(session, x, agent, o, ps::ChallanOutput::Ledger);
    return 0;
  }
  const double ledger = orv::bench::medianMs(11, [&] {
    ps::challanRun(session, x, agent, o, ps::ChallanOutput::Ledger);
  });
  const double sheet = orv::bench::medianMs(11, [&] {
    ps::challanRun(session, x, agent, o, ps::ChallanOutput::InterestSheet);
  });
  const double gathering = orv::bench::medianMs(11, [&] {
    ledgerRows = ps::gatherAgentRows(session, *ps::challanAgent(session, "000005"), o.to).rows.size();
  });
  double statement = 0, print = 0;
  {
    const auto a = *ps::challanAgent(session, "000005");
    const auto gathered = ps::gatherAgentRows(session, a, o.to).rows;
    ps::ChallanStatement st;
    statement = orv::bench::medianMs(5, [&] { st = ps::challanStatement(a, gathered, o); });
    print = orv::bench::medianMs(5, [&] {
      orv::report::xmlobj px(session, g);
      ps::printChallanLedger(px, st, o);
    });
    sheetLines = ps::interestSheet(a, ps::gatherAgentRows(session, a, o.to).rows, o).lines.size();
  }
  std::printf("%-58s %9.1f ms  (%zu rows)\n", "an agent's rows gathered (10,000 challans)", gathering, ledgerRows);
  std::printf("%-58s %9.1f ms\n", "  of which the statement (order, balance, interest)", statement);
  std::printf("%-58s %9.1f ms\n", "  and the sheet's cells placed", print);
  std::printf("%-58s %9.1f ms\n", "its challan-wise ledger with interest, workbook written", ledger);
  std::printf("%-58s %9.1f ms  (%zu lines)\n", "its FIFO interest sheet, workbook written", sheet, sheetLines);
  session.workspace().closeAll();
  if (own) std::filesystem::remove_all(dir);
  return 0;
}

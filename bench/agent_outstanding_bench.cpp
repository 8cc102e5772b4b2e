// The challan-wise outstanding of many agents and the pending challan
// report, among many challans and a large ledger.
//
//   agent_outstanding_bench [ROWS] [DIR]
//
// Builds `orv-admin demo --ledger-rows ROWS` (1,000,000 rows over 2,000
// accounts) in DIR (a fresh temporary folder when not given), adds 100,000
// challans of 50 agents to 2,000 parties (one line each, half of them billed
// five to an invoice with RTO and insurance amounts), the agents' accounts
// being parties of the ledger, and prints the median of 11 runs of: every
// agent's outstanding as the dues screen opens on it (the rows gathered and
// handed over, the dues worked out, the party list and both item lists
// built), and the pending challan report of the year (the parties' ledger
// sums and its workbook's cells). With ORV_BENCH_STEPS set, each run's
// lists are timed apart on the error stream.
#include <unistd.h>

#include <chrono>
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
#include "programs/accounts/dues_views.h"
#include "programs/accounts/money.h"
#include "programs/stock/agent_outstanding.h"
#include "programs/stock/pending_challans.h"
#include "report/xmlobj.h"

namespace pa = orv::programs::accounts;
namespace ps = orv::programs::stock;
using orv::engine::Value;

namespace {

// Pads with a computed count of zeros, so n must be non-negative and have at most `width` digits:
// the subtraction is unsigned, and a longer number would wrap it to a huge count. 100000, the
// largest key made here, just fits the six places.
std::string zeroFilled(long n, int width) {
  std::string s = std::to_string(n);
  return std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
}

}  // namespace

// Data is appended and flushed first, then the outstanding is timed and after it the pending
// report, all in one process and one session. The timed bodies only read what the set-up wrote, so
// their runs can be repeated on the same tables.
int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::stol(argv[1]) : 1000000;
  bool own = false;
  // `own` comes back true only when no second argument was given; it decides at the end whether
  // the folder is deleted.
  const std::filesystem::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_chosbench", own);
  const pa::DemoLedger demo = pa::buildDemoLedger(dir.string(), rows);
  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::bench::openDemoLedger(session, dir.string(), demo);

  constexpr int kAgents = 50;
  constexpr long kChallans = 100000;
  orv::engine::Table& agents = pa::companyTable(session, "agt");
  // Filled in the same loop as the agent table, so the list asked for later holds exactly the
  // codes appended here.
  std::vector<std::string> codes;
  for (int a = 1; a <= kAgents; ++a) {
    codes.push_back(zeroFilled(a, 6));
    // The account numbers step by 39, so agent 50 gets P11950, still inside P10000 to P11999, the
    // range the challans' parties are drawn from.
    agents.appendRecord({{"code", Value(codes.back())},
                         {"name", Value("AGENT " + std::to_string(a))},
                         {"f_mas", Value("P" + std::to_string(10000 + 39 * a))}});
  }
  agents.flush();
  orv::engine::Table& headers = pa::companyTable(session, "topenh");
  orv::engine::Table& lines = pa::companyTable(session, "topenl");
  orv::engine::Table& invoices = pa::companyTable(session, "twslh");
  const orv::Date start = orv::Date::fromStored(demo.yearStart);
  for (long c = 1; c <= kChallans; ++c) {
    const std::string unq = zeroFilled(c, 6);
    // The offset runs from 0 to 359 days, which keeps every challan inside the year that both
    // reports cover.
    const std::string date = start.addDays(c % 360).stored();
    // Keys alternate in blocks of fifty: 100 to 149 are billed, 150 to 199 are not. An agent's
    // keys lie fifty apart, so its challans are billed and unbilled by turns.
    const bool billed = c / 50 % 2 == 0;
    // Takes the key back to the first of five that lie ten apart: for 137, 137 / 10 % 5 is 3, so
    // 137 - 30 gives 107, shared by 107, 117, 127, 137 and 147. With 50 agents these five belong
    // to five different agents and parties.
    const std::string invoice = zeroFilled(c - c / 10 % 5 * 10, 6);
    // The RTO amount sits on the header only while the challan is unbilled; once billed it is zero
    // here and the invoice row carries it. An empty `bunq` marks the unbilled ones.
    headers.appendRecord({{"unq", Value(unq)},
                          {"date", Value(date)},
                          {"psno", Value(std::to_string(c))},
                          {"f_magt", Value(zeroFilled(c % kAgents + 1, 6))},
                          {"f_mas", Value("P" + std::to_string(10000 + c % 2000))},
                          {"pono", Value(static_cast<double>(c / 3 % 50))},
                          {"netamt", Value("45250.00")},
                          {"rtoamt", Value(billed ? "0" : "1500.00")},
                          {"bunq", Value(billed ? invoice : std::string())}});
    lines.appendRecord({{"unq", Value(unq)}, {"sprice", Value("41000.00")}, {"qty", Value("1")}});
    // Only the challan whose own key is the invoice key writes the invoice row, so the five
    // sharing it don't append it five times.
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

  std::size_t prepared = 0, items = 0, parties = 0, pending = 0;
  // Overwritten by each run, so these hold the last run's times and need not add up to the median
  // printed above them.
  double gathering = 0, working = 0, listing = 0;
  auto since = [](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
  };
  // Read outside the timed runs, so the CPU figure is a mean over all of them, not a median; the
  // divisor below must stay equal to the run count given to `medianMs`.
  const double cpu0 = orv::bench::cpuMs();
  const double outstanding = orv::bench::medianMs(11, [&] {
    const auto t0 = std::chrono::steady_clock::now();
    const auto h = ps::prepareChallanOutstanding(session, codes, demo.yearEnd, 30, 60, 90);
    gathering = since(t0);
    const auto t1 = std::chrono::steady_clock::now();
    const std::vector<pa::DueRow> dues = ps::challanDues(session, *h);
    working = since(t1);
    const auto t2 = std::chrono::steady_clock::now();
    const pa::DuesNames names = pa::duesNames(session);
    const pa::PartyList list = pa::duesParties(dues, pa::DuesSummary::Party, "", names);
    const auto t3 = std::chrono::steady_clock::now();
    const pa::BillList all = pa::allPartyBills(dues, names);
    const auto t4 = std::chrono::steady_clock::now();
    const pa::BillList first = ps::challanPartyBills(dues, list.lines.empty() ? "" : list.lines[0].code, names);
    listing = since(t2);
    // Each step is the difference of two elapsed times, so since(t2) - since(t3) is roughly t3 -
    // t2. The printing happens after `listing` is taken but still inside the timed body, so it
    // counts towards the overall median.
    if (std::getenv("ORV_BENCH_STEPS"))
      std::fprintf(stderr, "names and parties %.1f, all parties' bills %.1f, first party's %.1f\n", since(t2) - since(t3),
                   since(t3) - since(t4), since(t4));
    prepared = h->rows.size();
    items = dues.size();
    // A cross-check on the lists: the one for all parties must have a line for each due, and a
    // single party's can't have more than that. A mismatch is only printed and the run goes on.
    if (all.lines.size() != dues.size() || first.lines.size() > dues.size()) std::printf("lists disagree\n");
  });
  const double outstandingCpu = (orv::bench::cpuMs() - cpu0) / 11;
  const ps::PendingChallanOptions o{demo.yearStart, demo.yearEnd, false, ""};
  const double cpu1 = orv::bench::cpuMs();
  const double sums = orv::bench::medianMs(11, [&] {
    const std::vector<ps::PendingParty> p = ps::pendingChallans(session, o);
    parties = p.size();
    // Reset in each run, since the loop below adds to it; otherwise the printed count would be
    // eleven times too high.
    pending = 0;
    for (const ps::PendingParty& party : p) pending += party.challans.size();
  });
  const double sumsCpu = (orv::bench::cpuMs() - cpu1) / 11;
  // Gathered once more outside the timer, so that the next figure covers only placing the cells,
  // each run into a fresh writer.
  const std::vector<ps::PendingParty> list = ps::pendingChallans(session, o);
  const double sheet = orv::bench::medianMs(5, [&] {
    orv::report::xmlobj x(session, g);
    ps::printPendingChallans(x, list, o);
  });
  std::printf("%-62s %9.1f ms  (%zu rows handed over, %zu open items)\n",
              "50 agents' outstanding to the open dues screen", outstanding, prepared, items);
  std::printf("%-62s %9.1f ms\n", "  of which the rows gathered (last run)", gathering);
  std::printf("%-62s %9.1f ms\n", "  and the dues worked out (last run)", working);
  std::printf("%-62s %9.1f ms\n", "  and the lists built (last run)", listing);
  std::printf("%-62s %9.1f ms\n", "  CPU a run (every thread)", outstandingCpu);
  std::printf("%-62s %9.1f ms  (%zu parties, %zu challans)\n", "pending challans with the parties' ledger sums", sums,
              parties, pending);
  std::printf("%-62s %9.1f ms\n", "  CPU a run (every thread)", sumsCpu);
  std::printf("%-62s %9.1f ms\n", "  and the report's cells placed", sheet);
  session.workspace().closeAll();
  // Comes after the tables are closed, and spares a folder named on the command line.
  if (own) std::filesystem::remove_all(dir);
  return 0;
}

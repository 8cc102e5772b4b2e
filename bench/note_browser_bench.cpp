// The note browser's reads of the header table the invoices share: the
// note list and the header list of 2,000 party notes among 200,000 sales
// headers, beside a plain record-order scan of the same table; and the
// A/c Ledger page of one account among 1,000,000 ledger rows.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "lib/values.h"
#include "programs/inv/browser_actions.h"
#include "programs/notes/note_browser.h"
#include "programs/accounts/demo_documents.h"

namespace fs = std::filesystem;
using orv::engine::Table;

namespace {

namespace inv = orv::programs::inv;
namespace notes = orv::programs::notes;

// Should stay a multiple of kNotes: fill() makes a note of each (kHeaders / kNotes)th header, here
// each 100th, and the benchmarks check for exactly kNotes of them.
constexpr long kHeaders = 200000;
constexpr long kNotes = 2000;
// Spread over 1,000 account codes, which leaves 1,000 rows for each account.
constexpr long kLedgerRows = 1000000;

// The ui member precedes session because session is constructed from it, and members are built in
// declaration order.
struct Company {
  orv::ScriptedUi ui;
  orv::Session session{ui};
  fs::path dir;

  // Sets up the installation, year, user and rights on disk before opening the company, since
  // fill() needs the open tables. The process id in the folder name separates runs at the same
  // time.
  Company() {
    dir = fs::temp_directory_path() / ("orv_bench_note_browser_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    orv::data::initInstallation(dir.string());
    orv::data::CompanyYear year;
    year.compname = "BENCH TRADERS";
    year.firmcd = "BT";
    year.datestrt = "20240401";
    year.dateend = "20250331";
    year.datapath = "data/BT2024";
    year.ucode = "ADMIN";
    orv::data::addCompanyYear(dir.string(), year);
    orv::data::setUser((dir / year.datapath).string(), year.firmcd, "ADMIN", "ADMINISTRATOR", std::nullopt);
    orv::data::grantRights((dir / year.datapath).string(), year.firmcd, "ADMIN", "all", 1);
    auto& g = orv::programs::accounts::openDemoCompany(session, dir.string());
    fill();
  }
  // Closes the tables first, then deletes the folder that holds them.
  ~Company() {
    session.workspace().closeAll();
    fs::remove_all(dir);
  }

  Table& t(const char* alias) { return *session.workspace().byAlias(alias); }

  // Fills parties, headers and ledger in turn, then sets the branch and makes one untimed ledger
  // read. The row counts the benchmarks check follow from the arithmetic here, so change both
  // together.
  void fill() {
    for (int p = 0; p < 100; ++p)
      t("mas").appendRecord({{"code", "R" + orv::ZeroCode(p, 5).text()}, {"name", "PARTY " + std::to_string(p)}});
    Table& h = t("twslh");
    {
      Table::BatchAppend batch(h);
      // Every hundredth header is a party note; the others invoices of two books.
      for (long i = 0; i < kHeaders; ++i) {
        // True for i = 0, 100, 200 and so on up to 199900, which makes 2,000 notes. As the party
        // is chosen by i % 100, all the notes fall on party R00000.
        const bool note = i % (kHeaders / kNotes) == 0;
        // The month climbs from 04 to 12 with the record number, while the day cycles through 1 to
        // 28 and so is valid in any month. For i = 100000 the month is 4 + 4 and the day 1 + 12,
        // giving 20240813.
        const std::string date = "2024" + orv::ZeroCode(4 + (i * 9 / kHeaders), 2).text() +
                                 orv::ZeroCode(1 + i % 28, 2).text();
        h.appendRecord({{"unq", orv::ZeroCode(i + 1, 6).text()},
                        {"f_mbook", note ? "SCR" : (i % 2 ? "S01" : "S02")},
                        {"f_mbrnch", "000000"},
                        {"date", date},
                        {"bn", orv::ZeroCode(i, 10).text()},
                        {"f_mas", "R" + orv::ZeroCode(i % 100, 5).text()},
                        {"crdtype", note ? 2 : 0},
                        {"netamt", 100 + i % 1000},
                        {"acpost", note}});
      }
    }
    Table& lgr = t("lgr");
    {
      Table::BatchAppend batch(lgr);
      // Four rows share a document key, and i % 1000 picks the account. R00007 gets the rows 7,
      // 1007, 2007 and so on; these are all odd with i % 100 = 7, so each carries the amount -17.
      // The months stay within 04 to 12, so the date range the page asks for leaves no row out.
      for (long i = 0; i < kLedgerRows; ++i)
        lgr.appendRecord({{"unq", "S01" + orv::ZeroCode(i / 4, 6).text()},
                          {"f_mas", "R" + orv::ZeroCode(i % 1000, 5).text()},
                          {"f_mbrnch", "000000"},
                          {"date", "2024" + orv::ZeroCode(4 + i % 9, 2).text() + orv::ZeroCode(1 + i % 28, 2).text()},
                          {"desa", "SALES"},
                          {"amt", (i % 2 ? -1 : 1) * (10 + i % 100)}});
    }
    // Equals the branch written to the headers and ledger rows above.
    session.globals().branchcode = "000000";
    // The tags of the rows appended in bulk are keyed at their first use:
    // that use is not what the page costs afterwards.
    (void)inv::accountLedger(session, "R00001", "000000", "20240401", "20250331");
  }
};

// One company serves all the benchmarks here, built at the first call, so filling it stays out of
// the timed loops.
Company& company() {
  static std::unique_ptr<Company> c = std::make_unique<Company>();
  return *c;
}

// What any read of the headers costs at least: every row in record order,
// its book and branch compared.
void BM_HeaderTableRecordOrderScan(benchmark::State& state) {
  // The baseline for the two list benchmarks below, which find their notes in this same table.
  Company& c = company();
  Table& h = c.t("twslh");
  for (auto _ : state) {
    long n = 0;
    h.setOrder("");
    // Field positions are looked up once per pass, not once per row.
    const int fBook = h.fieldIndex("f_mbook"), fBranch = h.fieldIndex("f_mbrnch");
    h.goTop();
    // The first function always answers true, so the scan runs to the end of the table. The second
    // trims the raw field text before comparing, so that padding cannot hide a match.
    h.scanWhile([](const orv::engine::Record&) { return true; }, [&](const orv::engine::Record& r) {
      n += orv::engine::trim(r.raw(fBook)) == "SCR" && orv::engine::trim(r.raw(fBranch)) == "000000";
    });
    // Hands the count to the library so that the compiler cannot drop the scan as unused work.
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_HeaderTableRecordOrderScan)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_NoteList(benchmark::State& state) {
  Company& c = company();
  const inv::DocumentContext ctx = inv::routeDocument(c.session, inv::DocumentKind::SCR, "");
  for (auto _ : state) {
    auto list = inv::documentList(c.session, ctx);
    // An exact count shows that no invoice slipped into the list and no note was missed; a time
    // for the wrong rows would mean nothing.
    if (list.size() != static_cast<std::size_t>(kNotes)) state.SkipWithError("wrong note count");
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_NoteList)->Iterations(20)->Unit(benchmark::kMillisecond);

// Reads the same 2,000 notes through noteVouchers instead of documentList, under the same count
// check, so the two times can be compared.
void BM_NoteHeaderList(benchmark::State& state) {
  Company& c = company();
  const inv::DocumentContext ctx = inv::routeDocument(c.session, inv::DocumentKind::SCR, "");
  for (auto _ : state) {
    auto list = notes::noteVouchers(c.session, ctx);
    if (list.size() != static_cast<std::size_t>(kNotes)) state.SkipWithError("wrong note count");
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_NoteHeaderList)->Iterations(20)->Unit(benchmark::kMillisecond);

// Asks for a different account from the one fill() read beforehand. The expected count is the
// account's share of the ledger, 1000000 / 1000 = 1,000 lines.
void BM_AccountLedgerPage(benchmark::State& state) {
  Company& c = company();
  for (auto _ : state) {
    auto v = inv::accountLedger(c.session, "R00007", "000000", "20240401", "20250331");
    if (v.lines.size() != static_cast<std::size_t>(kLedgerRows / 1000)) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(v);
  }
}
// A fixed count of 20 iterations, as for the other benchmarks here, instead of one the library
// would choose from the running time.
BENCHMARK(BM_AccountLedgerPage)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

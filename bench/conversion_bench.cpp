// The conversion of 10 challans of 20 lines each into one invoice (copies,
// totals, posting, marks), in a company whose invoice line table holds
// 1,000,000 rows of other invoices; and the drawing of the next line key
// on that table, from the key tag's end beside a read of every row.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "lib/values.h"
#include "programs/inv/smchallan2inv.h"
#include "programs/lines/line_save.h"
#include "programs/accounts/demo_documents.h"

namespace fs = std::filesystem;
using orv::engine::Table;

namespace {

namespace inv = orv::programs::inv;

// Measures challan conversion and two ways of drawing the next line key, all against one company
// built in a temporary folder. The first benchmark to run builds that company through company(),
// outside its timed loop, and the others reuse it with whatever rows earlier ones left. Each
// conversion takes the next set of challans, so the number of sets prepared and the number of
// iterations have to agree.
constexpr long kOtherLines = 1000000;
constexpr int kSets = 5;       // one set of challans per iteration
constexpr int kChallans = 10;  // per invoice
constexpr int kLines = 20;     // per challan

// The session is constructed with ui, so ui has to be declared before it; members are built in
// this order and destroyed in reverse.
struct Company {
  orv::ScriptedUi ui;
  orv::Session session{ui};
  fs::path dir;

  Company() {
    dir = fs::temp_directory_path() / ("orv_bench_conversion_" + std::to_string(::getpid()));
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
    auto& g = orv::programs::accounts::openDemoCompany(session, dir.string());
    fill(g);
  }
  // Closes the tables before their folder is deleted.
  ~Company() {
    session.workspace().closeAll();
    fs::remove_all(dir);
  }

  Table& t(const char* alias) { return *session.workspace().byAlias(alias); }

  void fill(orv::data::CompanyGlobals& g) {
    t("udata").appendRecord({{"ucode", "ADMIN"}, {"fcd", "chtoinv"}, {"lv", 1}});
    t("mas").appendRecord({{"code", "R00001"}, {"name", "PARTY"}, {"outvw", true}});
    t("mas").appendRecord({{"code", "Z00001"}, {"name", "ROUND OFF"}, {"atype", 19}});
    g.cdroff = "Z00001";
    g.GSTAPPLY = true;
    g.GSTDATE = "20170701";
    t("stc").appendRecord({{"code", "T02"}, {"strate", 12}, {"f_mass", "ST0200"}, {"f_massgst", "1T0200"},
                           {"f_mascgst", "2T0200"}, {"f_masigst", "3T0200"}});
    t("bk").appendRecord({{"code", "S01"}, {"name", "SALES"}, {"rof", true}});
    Table& lines = t("twsll");
    {
      Table::BatchAppend batch(lines);
      // Twenty lines share one invoice key: unq runs from 000010 to 050009, while eunq is
      // different on every row, from 000000001 to 001000000.
      for (long i = 0; i < kOtherLines; ++i)
        lines.appendRecord({{"unq", orv::ZeroCode(10 + i / 20, 6).text()}, {"eunq", orv::ZeroCode(1 + i, 9).text()},
                            {"f_mstcat", "T02"}, {"qty", 1}, {"amt", 100}});
    }
    Table& h = t("topenh");
    Table& l = t("topenl");
    // Counts on across all challans, so the 50 challans of 20 lines get the keys 1 to 1000 without
    // a repeat.
    long eunq = 0;
    for (int c = 1; c <= kSets * kChallans; ++c) {
      const std::string unq = orv::ZeroCode(c, 6).text();
      h.appendRecord({{"unq", unq}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                      {"f_mas", "R00001"}, {"psno", std::string(8, ' ') + orv::ZeroCode(c, 2).text()}, {"cscr", 1}});
      // Quantities cycle through 1, 2 and 3 at a rate of 100, so the amounts of a challan add up
      // to 3,900 and those of a set of ten to 39,000.
      for (int n = 0; n < kLines; ++n)
        l.appendRecord({{"unq", unq}, {"eunq", orv::ZeroCode(++eunq, 9).text()}, {"f_mbook", "S01"},
                        {"f_mstcat", "T02"}, {"qty", 1 + n % 3}, {"rate", 100}, {"amt", 100 * (1 + n % 3)},
                        {"date", "20240610"}, {"f_mbrnch", "000000"}});
    }
    session.globals().branchcode = "000000";
  }
};

Company& company() {
  static std::unique_ptr<Company> c = std::make_unique<Company>();
  return *c;
}

void BM_ConvertTenChallansOf20Lines(benchmark::State& state) {
  Company& c = company();
  int set = 0;
  for (auto _ : state) {
    inv::ConversionRequest rq;
    rq.book = "S01";
    rq.party = "R00001";
    // Picks the challans of this set by the keys fill gave them: set 0 takes 000001 to 000010, set
    // 1 takes 000011 to 000020.
    for (int n = 1; n <= kChallans; ++n) rq.challans.push_back(orv::ZeroCode(set * kChallans + n, 6).text());
    rq.number = std::to_string(100 + set);
    rq.date = "20240615";
    ++set;
    const inv::ConversionResult r = inv::smchallan2inv(c.session, rq);
    // A refused conversion is reported as a benchmark error with its message, so its time does not
    // pass for a result.
    if (!r.converted()) state.SkipWithError(r.message.c_str());
    benchmark::DoNotOptimize(r);
  }
}
// Fixed at kSets because fill prepares challans for just that many passes; a further one would ask
// for keys that fill never wrote.
BENCHMARK(BM_ConvertTenChallansOf20Lines)->Iterations(kSets)->Unit(benchmark::kMillisecond);

void BM_NextLineKeyFromTheTag(benchmark::State& state) {
  Company& c = company();
  for (auto _ : state) benchmark::DoNotOptimize(inv::nextKeyNumber(c.t("twsll"), "eunq", 9));
}
BENCHMARK(BM_NextLineKeyFromTheTag)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_NextLineKeyReadingEveryRow(benchmark::State& state) {
  Company& c = company();
  for (auto _ : state) benchmark::DoNotOptimize(orv::programs::lines::drawKey(c.t("twsll"), "eunq", 9));
}
BENCHMARK(BM_NextLineKeyReadingEveryRow)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

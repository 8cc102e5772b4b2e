// The totals run of a 50-line credit note to a party (totalled, stored and
// posted) beside the totals run of a 50-line sales invoice, in one company
// whose sales line table holds 1,000,000 rows of other documents. Each
// iteration runs the whole run again, as the entry screen does when a box is
// left: under the family's locks, one unit with its posting.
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
#include "programs/inv/cmdcalc.h"
#include "programs/notes/notecalc.h"
#include "programs/accounts/demo_documents.h"

namespace fs = std::filesystem;
using orv::engine::Table;

namespace {

namespace inv = orv::programs::inv;
namespace notes = orv::programs::notes;

// At twenty lines a document these rows take the document keys 000010 to 050009, which fit six
// digits and stay clear of the two measured documents, 000001 and 000002.
constexpr long kOtherLines = 1000000;

// Members are built in the order they are declared, so ui has to stand before session, which is
// constructed from it.
struct Company {
  orv::ScriptedUi ui;
  orv::Session session{ui};
  fs::path dir;

  // The order matters: the company year, its user and the user's rights are written to disk first,
  // then the company is opened, and only then can fill() reach its tables by alias.
  Company() {
    // The process id keeps two runs at the same time in separate folders. The removal that follows
    // clears what an earlier process with the same id may have left behind.
    dir = fs::temp_directory_path() / ("orv_bench_notes_" + std::to_string(::getpid()));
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
    fill(g);
  }
  // The tables are closed before their folder is deleted. The session member is still alive here,
  // because members are destroyed after this body has run.
  ~Company() {
    session.workspace().closeAll();
    fs::remove_all(dir);
  }

  // The result is dereferenced unchecked, so the alias must name a table that is already open.
  Table& t(const char* alias) { return *session.workspace().byAlias(alias); }

  void fill(orv::data::CompanyGlobals& g) {
    Table& mas = t("mas");
    mas.appendRecord({{"code", "R00001"}, {"name", "PARTY"}, {"outvw", true}});
    mas.appendRecord({{"code", "X00001"}, {"name", "DISCOUNT ALLOWED"}});
    mas.appendRecord({{"code", "D00001"}, {"name", "DISCOUNT"}, {"atype", 3}});
    mas.appendRecord({{"code", "Z00001"}, {"name", "ROUND OFF"}, {"atype", 19}});
    // These codes must match the DISCOUNT and ROUND OFF accounts appended above.
    g.cddisc = "D00001";
    g.cdroff = "Z00001";
    g.GSTAPPLY = true;
    g.GSTDATE = "20170701";
    const double rates[] = {0, 5, 12, 18, 28};
    for (int c = 0; c < 5; ++c) {
      const std::string code = "T" + orv::ZeroCode(c, 2).text();
      // Builds a six-character account code from a letter and the category: for c = 2, a('S')
      // gives ST0200.
      auto a = [&](char k) { return std::string(1, k) + code + "00"; };
      t("stc").appendRecord({{"code", code}, {"strate", rates[c]}, {"f_mass", a('S')}, {"f_masr", a('R')},
                             {"f_massgst", a('1')}, {"f_mascgst", a('2')}, {"f_masigst", a('3')}});
    }
    t("bk").appendRecord({{"code", "S01"}, {"name", "SALES"}, {"rof", true}});

    Table& lines = t("twsll");
    {
      // The inner braces end the batch before the headers and the lines of the two measured
      // documents are appended.
      Table::BatchAppend batch(lines);
      // The line keys run from 1000 to 1000999, while the measured documents use 100 to 149 and
      // 200 to 249, so no line key occurs twice.
      for (long i = 0; i < kOtherLines; ++i)
        lines.appendRecord({{"unq", orv::ZeroCode(10 + i / 20, 6).text()}, {"eunq", orv::ZeroCode(1000 + i, 9).text()},
                            {"f_mstcat", "T02"}, {"qty", 1}, {"amt", 100}});
    }
    t("twslh").appendRecord({{"unq", "000001"}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                             {"f_mas", "R00001"}, {"bn", "        12"}, {"cscr", 1}, {"less", 100}});
    t("twslh").appendRecord({{"unq", "000002"}, {"f_mbook", "SCR"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                             {"f_mas", "R00001"}, {"bn", "         3"}, {"cscr", 1}, {"crdtype", 2},
                             {"acpost", true}, {"drcode", "X00001"}, {"addamt", 100}});
    // Both documents get the same fifty lines, so the two benchmarks compare like with like: ten
    // lines in each of the five categories, quantities 1 to 3, and amounts 1000 to 1049 that sum
    // to 51225.
    for (int doc = 1; doc <= 2; ++doc)
      for (int l = 0; l < 50; ++l)
        lines.appendRecord({{"unq", orv::ZeroCode(doc, 6).text()}, {"eunq", orv::ZeroCode(doc * 100 + l, 9).text()},
                            {"f_mstcat", "T" + orv::ZeroCode(l % 5, 2).text()}, {"qty", 1 + l % 3},
                            {"amt", 1000 + l}});
    // The same branch as in the two headers above.
    session.globals().branchcode = "000000";
  }
};

// Built at the first call and shared by both benchmarks, so the million rows are written once and
// outside the timed loops. The static pointer destroys the company, and with it the folder, at
// normal program exit.
Company& company() {
  static std::unique_ptr<Company> c = std::make_unique<Company>();
  return *c;
}

// Routing and loading happen once, before timing starts. Each iteration gets the same footer, so
// the runs differ only in what the previous one stored.
void BM_CmdcalcInvoiceOf50Lines(benchmark::State& state) {
  Company& c = company();
  const inv::DocumentContext ctx = inv::routeDocument(c.session, inv::DocumentKind::SLI, "S01");
  const inv::DocumentFooter footer = inv::loadDocument(c.session, ctx, "000001").footer;
  for (auto _ : state) {
    inv::DocumentFigures x = inv::cmdcalc(c.session, ctx, "000001", footer, inv::accountsPosting());
    // A refused posting is reported as an error, so that its time is not taken for that of a full
    // run.
    if (!x.postingRefusal.empty()) state.SkipWithError(x.postingRefusal.c_str());
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_CmdcalcInvoiceOf50Lines)->Iterations(50)->Unit(benchmark::kMillisecond);

// The counterpart of the invoice benchmark, with the same shape and the same posting argument, so
// the two times can be set side by side. The note is document 000002, whose header carries the
// book SCR.
void BM_NotecalcNoteOf50Lines(benchmark::State& state) {
  Company& c = company();
  const inv::DocumentContext ctx = inv::routeDocument(c.session, inv::DocumentKind::SCR, "");
  const notes::NoteFooter footer = notes::loadNote(c.session, ctx, "000002").footer;
  for (auto _ : state) {
    notes::NoteRun r = notes::notecalc(c.session, ctx, "000002", footer, inv::accountsPosting(), false);
    if (!r.postingRefusal.empty()) state.SkipWithError(r.postingRefusal.c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_NotecalcNoteOf50Lines)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

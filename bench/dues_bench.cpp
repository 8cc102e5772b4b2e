// Outstanding dues over a large company, as the options screen's Show
// computes them, beside SQLite answering the same questions over the same
// rows (window functions, an index on party, side and date).
//
//   dues_bench [ROWS] [DIR]
//
// Builds the large demo ledger (`orv-admin demo --ledger-rows`) with ROWS
// ledger rows (1,000,000: nine tenths invoices and their sales rows, one
// tenth receipts) over 2,000 accounts settling bill by bill (the
// outstanding table holds each invoice's bill row and each receipt's
// settlements); prints the median of 7 runs of: receivable dues of every
// party by FIFO, the same bill by bill, one party's dues, the dues
// screen's first display, Style 2 of 100,000 rows, and SQLite's FIFO and
// bill-by-bill sums.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_ledger.h"
#include "programs/accounts/dues.h"
#include "programs/accounts/dues_print.h"
#include "programs/accounts/dues_views.h"
#include "report/workbook.h"
#include "programs/accounts/money.h"
#include "programs/accounts/demo_documents.h"

namespace pa = orv::programs::accounts;
using orv::engine::Table;
using orv::engine::Value;

namespace {

using orv::bench::medianMs;

std::string digits(long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, value);
  return buf;
}

std::unique_ptr<Table> openWithTags(const std::string& data, const char* stem) {
  auto t = Table::open(orv::data::tableFile(data, "DT", stem), orv::engine::OpenMode::Exclusive);
  t->defineTags(orv::data::engineTags(*orv::data::findTable(stem)));
  return t;
}

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
    std::exit(1);
  }
}

long long scalar(sqlite3* db, const char* sql, const std::string& asOn) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) sqlite3_bind_text(st, i, asOn.c_str(), -1, SQLITE_TRANSIENT);
  long long v = 0;
  if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::stol(argv[1]) : 1000000;
  namespace fs = std::filesystem;
  const bool own = argc <= 2;
  const fs::path dir = own ? fs::temp_directory_path() / ("orv_duesbench_" + std::to_string(::getpid())) : fs::path(argv[2]);
  const long receipts = rows / 10;
  // The demo's parties settle bill by bill: each invoice's bill row and
  // each receipt's settlements are in the outstanding table.
  const pa::DemoLedger demo = pa::buildDemoLedger(dir.string(), rows - receipts, 2000, receipts);
  const int parties = demo.accounts - 1;
  std::vector<std::string> codes;
  for (int p = 0; p < parties; ++p) codes.push_back("P" + digits(10001 + p, 5));

  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  exec(db, "CREATE TABLE lgr(party TEXT, side INT, date TEXT, recno INT, amt INT);"
           "CREATE TABLE olgr(party TEXT, bndt TEXT, bn TEXT, idxkey TEXT, date TEXT, amt INT);");
  {
    // The same rows in SQLite, amounts in paise.
    auto ledger = openWithTags(demo.dataFolder, "zlgr");
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO lgr VALUES(?,?,?,?,?)", -1, &st, nullptr);
    for (ledger->goTop(); !ledger->eof(); ledger->skip()) {
      const orv::engine::Record rec = ledger->record();
      const long long amt = pa::paiseOf(rec.text("amt")).paise();
      sqlite3_bind_text(st, 1, rec.trimmed("f_mas").c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 2, amt < 0 ? 1 : 0);
      sqlite3_bind_text(st, 3, rec.text("date").c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 4, rec.recno());
      sqlite3_bind_int64(st, 5, amt < 0 ? -amt : amt);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT; CREATE INDEX lgr_party ON lgr(party, side, date);");
  }
  {
    auto olgr = openWithTags(demo.dataFolder, "olgr");
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO olgr VALUES(?,?,?,?,?,?)", -1, &st, nullptr);
    for (olgr->goTop(); !olgr->eof(); olgr->skip()) {
      const orv::engine::Record rec = olgr->record();
      const std::string bn = rec.trimmed("bn");
      if (bn.rfind("On", 0) == 0) continue;  // on-account amounts are not bills
      sqlite3_bind_text(st, 1, rec.trimmed("f_mas").c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, rec.text("bndt").c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, bn.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, rec.trimmed("idxkey").c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 5, rec.text("date").c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 6, pa::paiseOf(rec.text("amt")).paise());
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT; CREATE INDEX olgr_party ON olgr(party, bndt, bn, idxkey);");
  }
  std::printf("demo company: %ld ledger rows (%ld receipts), %ld outstanding rows, %d parties\n", demo.rows,
              demo.receiptRows, demo.outstandingRows, parties);

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());

  pa::DuesOptions all;
  all.maswise = true;
  all.parties = codes;
  all.date = demo.yearEnd;
  pa::DuesOptions one = all;
  one.parties = {codes[codes.size() / 2]};
  std::size_t fifoRows = 0, billRows = 0, oneRows = 0;
  g.FIFO = true;
  (void)pa::computeDues(session, all);  // the tags read once, as on a first Show
  // ORV_BENCH_PROFILE=N: only the FIFO dues of every party, N times, for a
  // profiler to attach (bill by bill with ORV_BENCH_BILLWISE=1).
  if (const char* n = std::getenv("ORV_BENCH_PROFILE")) {
    if (const char* b = std::getenv("ORV_BENCH_BILLWISE"); b != nullptr && *b == '1') g.FIFO = false;
    std::printf("profiling\n");
    std::fflush(stdout);
    for (int i = std::atoi(n); i > 0; --i) (void)pa::computeDues(session, all);
    return 0;
  }
  // CPU time a run (every thread) beside the wall time: the machine is shared.
  double cpu0 = orv::bench::cpuMs();
  const double fifo = medianMs(7, [&] { fifoRows = pa::computeDues(session, all).size(); });
  const double fifoCpu = (orv::bench::cpuMs() - cpu0) / 7;
  const double fifoOne = medianMs(21, [&] { oneRows = pa::computeDues(session, one).size(); });
  g.FIFO = false;
  cpu0 = orv::bench::cpuMs();
  const double bills = medianMs(7, [&] { billRows = pa::computeDues(session, all).size(); });
  const double billsCpu = (orv::bench::cpuMs() - cpu0) / 7;
  const double billOne = medianMs(21, [&] { (void)pa::computeDues(session, one); });

  // The dues screen's first display: the computation, the masters' names,
  // the All Parties list, the summary, the party list and one party's bills.
  std::size_t listed = 0;
  cpu0 = orv::bench::cpuMs();
  const double screen = medianMs(7, [&] {
    const std::vector<pa::DueRow> r = pa::computeDues(session, all);
    const pa::DuesNames names = pa::duesNames(session);
    listed = pa::allPartyBills(r, names).lines.size();
    (void)pa::duesSummary(r, pa::DuesSummary::Party, names);
    (void)pa::duesParties(r, pa::DuesSummary::Party, "", names);
    (void)pa::partyBills(r, codes[codes.size() / 2], names, false);
  });
  const double screenCpu = (orv::bench::cpuMs() - cpu0) / 7;
  // Style 2 of 100,000 dues rows, from the head to the written workbook.
  std::vector<pa::DueRow> printed = pa::computeDues(session, all);
  if (printed.size() > 100000) printed.resize(100000);
  const pa::DuesNames names = pa::duesNames(session);
  pa::DuesOptions style2 = all;
  style2.style = 2;
  style2.intp = true;
  const fs::path book = dir / "dues_style2.xml";
  const double print = medianMs(3, [&] {
    orv::report::xmlobj x(session, g);
    pa::duesWorkbook(x, session, style2, printed, names);
    std::ofstream out(book, std::ios::binary);
    orv::report::writeWorkbook(x.finishedWorkbook(), out);
  });

  const char* fifoSql =
      "WITH r AS (SELECT party, SUM(amt) tot FROM lgr WHERE side = 0 AND date <= ?1 GROUP BY party),"
      " b AS (SELECT party, amt, SUM(amt) OVER (PARTITION BY party ORDER BY date, recno) cum"
      "       FROM lgr WHERE side = 1 AND date <= ?1)"
      " SELECT COUNT(*) FROM b LEFT JOIN r USING (party) WHERE b.cum - COALESCE(r.tot, 0) > 0";
  const char* billSql =
      "SELECT COUNT(*) FROM (SELECT SUM(amt) s FROM olgr WHERE date <= ?1 GROUP BY party, bndt, bn HAVING s <> 0)";
  long long sqlFifoRows = 0, sqlBillRows = 0;
  const double sqlFifo = medianMs(7, [&] { sqlFifoRows = scalar(db, fifoSql, demo.yearEnd); });
  const double sqlBill = medianMs(7, [&] { sqlBillRows = scalar(db, billSql, demo.yearEnd); });

  std::printf("%-58s %9.1f ms  (%zu rows; CPU %.1f ms)\n", "receivable dues, every party, FIFO from the ledger", fifo,
              fifoRows, fifoCpu);
  std::printf("%-58s %9.1f ms  (%zu rows; CPU %.1f ms)\n", "receivable dues, every party, bill by bill", bills, billRows,
              billsCpu);
  std::printf("%-58s %9.2f ms  (%zu rows)\n", "one party's dues, FIFO", fifoOne, oneRows);
  std::printf("%-58s %9.2f ms\n", "one party's dues, bill by bill", billOne);
  std::printf("%-58s %9.1f ms  (%zu rows listed; CPU %.1f ms)\n", "dues screen: computation and lists, bill by bill",
              screen, listed, screenCpu);
  std::printf("%-58s %9.1f ms  (%zu rows, %ld bytes)\n", "Style 2 workbook written", print, printed.size(),
              static_cast<long>(fs::file_size(book)));
  std::printf("%-58s %9.1f ms  (%lld bills open)\n", "SQLite: FIFO open bills (window functions)", sqlFifo, sqlFifoRows);
  std::printf("%-58s %9.1f ms  (%lld bills open)\n", "SQLite: bill-by-bill open bills", sqlBill, sqlBillRows);
  sqlite3_close(db);
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}

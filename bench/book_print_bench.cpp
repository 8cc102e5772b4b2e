// The cash and bank book print and the day book over busy books, beside
// SQLite on the same rows.
//
//   book_print_bench [CASH_ROWS] [JOURNAL_LINES] [DIR]
//
// Builds `orv-admin demo --cash-rows CASH_ROWS --journal-lines
// JOURNAL_LINES` (300,000 rows, a third of them in the bank book B01, and
// 50,000 journal lines) in DIR (a fresh temporary folder when not given),
// opens the company as the desktop program does and prints the median of 7
// runs of:
//   - the bank book's rows with their running balances and the period's rows;
//   - the same in SQLite (in memory, amounts in paise, an index on book,
//     date, side and key): a window-function running sum over the book;
//   - the single-column print of the bank book's year, written as a workbook;
//   - the day book of the year (builder and both lists);
//   - SQLite's union of the same rows in the same order;
//   - the day book's print of a period holding about 20,000 rows.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "data/structure_catalogue.h"
#include "engine/workspace.h"
#include "engine/query.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/book_print.h"
#include "programs/accounts/day_book.h"
#include "programs/accounts/day_book_print.h"
#include "programs/accounts/demo_cash_book.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/posting/book_rows.h"
#include "report/workbook.h"


namespace pa = orv::programs::accounts;

namespace {

using orv::bench::cpuMs;
using orv::bench::medianMs;

// Times the accounting code on generated books beside SQLite on copies of the same rows, and
// prints row counts and closing balances from both sides so they can be compared. main builds the
// demo folder and opens one session on it, which the book and day book cases share; the bill
// register gets its own folder and session. Timed lambdas leave their counts in outer variables,
// so what is printed comes from the last run. Environment variables cut the work to a single case
// that returns before SQLite is loaded. check ends the process on an SQLite error and accepts the
// row and done codes of a step.
void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

}  // namespace

// The bill receipts register over BILLS sales bills with ROWS outstanding
// rows: each bill's own row, its settlement rows ("1") and, for every
// fourth bill, a challan's bill row of the same party, number and date.
double billReceiptsMs(const std::filesystem::path& dir, long bills, long rows, std::size_t& listed,
                      std::size_t& receipts) {
  namespace fs = std::filesystem;
  // The plain demo company supplies the folder layout and the year; the bills and outstanding rows
  // are then written straight into its tables, and only afterwards is the company opened through a
  // session.
  orv::data::buildDemo(dir.string());
  std::string data, start, end;
  {
    // The first company year gives the data folder, stored relative to the installation, and the
    // period. The block closes the control table again before the company is opened below.
    auto years = orv::engine::Table::open((dir / "controls" / "actyears.dbf").string());
    years->goTop();
    data = (dir / years->trimmed("datapath")).lexically_normal().string();
    start = years->text("datestrt");
    end = years->text("dateend");
  }
  auto open = [&](const char* stem) {
    return orv::engine::Table::open(orv::data::tableFile(data, "DT", stem), orv::engine::OpenMode::Exclusive);
  };
  const orv::Date first = orv::Date::fromStored(start);
  {
    // Both tables are opened exclusively, so this block has to end, and release them, before
    // openDemoCompany opens the same company.
    auto h = open("twslh");
    auto o = open("olgr");
    // Settlement rows per bill, leaving out the bill's own row. With 1,000,000 rows over 30,000
    // bills this is 33 - 1 = 32, so each bill has 33 rows and the table gets 990,000, a little
    // under the figure asked for. The inner max avoids a division by zero, the outer one keeps at
    // least one.
    const long perBill = std::max(1L, rows / std::max(1L, bills) - 1);
    char bn[16], key[16], party[16];
    for (long b = 0; b < bills; ++b) {
      std::snprintf(bn, sizeof bn, "%10ld", b + 1);
      std::snprintf(key, sizeof key, "%06ld", b + 1);
      // Parties repeat after 2,000 bills, from P10001 to P12000, so with 30,000 bills each party
      // has 15 of them.
      std::snprintf(party, sizeof party, "P%05ld", 10001 + b % 2000);
      // Spreads the bills evenly and in date order over 365 days: b stays below bills, so the
      // offset runs from 0 to 364. Of 30,000 bills, number 15,000 falls on day 182.
      const std::string date = first.addDays(b * 365 / bills).stored();
      h->appendRecord({{"unq", orv::engine::Value(key)}, {"f_mbook", orv::engine::Value("S01")},
                       {"f_mas", orv::engine::Value(party)}, {"date", orv::engine::Value(date)},
                       {"bn", orv::engine::Value(bn)}, {"netamt", orv::engine::Value("1000.00")}});
      // Appends one outstanding row for the current bill. Party, bill number and bill date are
      // taken from the enclosing loop, so the rows of a bill agree on them; only the key, idxkey,
      // row date and amount differ.
      auto row = [&](const std::string& unq, const char* idx, const std::string& on, const char* amt) {
        o->appendRecord({{"unq", orv::engine::Value(unq)}, {"f_mas", orv::engine::Value(party)},
                         {"bndt", orv::engine::Value(date)}, {"bn", orv::engine::Value(bn)},
                         {"idxkey", orv::engine::Value(idx)}, {"date", orv::engine::Value(on)},
                         {"amt", orv::engine::Value(amt)}});
      };
      // The bill's own row: its key is the header's book followed by the header's unq, such as
      // S01000001, and its amount is the header's netamt with the sign turned.
      row("S01" + std::string(key), " ", date, "-1000.00");
      if (b % 4 == 0) row("SCH" + std::string(key), " ", date, "-1000.00");
      // A bill with a challan row gets one settlement row less, 31 instead of 32 in the default
      // case, so every bill ends with the same number of rows.
      for (long k = 0; k < perBill - (b % 4 == 0 ? 1 : 0); ++k) row("C01" + std::string(key), "1", date, "10.00");
    }
    // The tags come from the schema catalogue and are rebuilt after the last append, so they cover
    // all the rows written above.
    h->defineTags(orv::data::engineTags(*orv::data::findTable("twslh")));
    h->reindex();
    o->defineTags(orv::data::engineTags(*orv::data::findTable("olgr")));
    o->reindex();
  }
  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = pa::openDemoCompany(session, dir.string());
  (void)g;
  const int runs = std::getenv("ORV_BENCH_RUNS") ? std::atoi(std::getenv("ORV_BENCH_RUNS")) : 7;
  if (std::getenv("ORV_BENCH_ONLY")) {
    std::printf("profiling\n");  // for a profiler to attach from here
    std::fflush(stdout);
  }
  // CPU time is taken around all the runs together and divided by their number, so it is a mean,
  // while the returned figure is a median of elapsed time. The two need not move together.
  const double cpu0 = cpuMs();
  const double ms = medianMs(runs, [&] {
    const std::vector<pa::ReceiptBill> got = pa::billReceipts(session, start, end);
    listed = got.size();
    // The lambda runs several times over the same outer counters, so the sum has to start from
    // zero each time or it would grow with the number of runs.
    receipts = 0;
    for (const pa::ReceiptBill& b : got) receipts += b.receipts.size();
  });
  std::printf("bill receipts register: CPU %.1f ms a run\n", (cpuMs() - cpu0) / runs);
  // The tables are closed here because the caller deletes the folder as soon as this returns.
  session.workspace().closeAll();
  return ms;
}

int main(int argc, char** argv) {
  const long cashRows = argc > 1 ? std::stol(argv[1]) : 300000;
  const long journalLines = argc > 2 ? std::stol(argv[2]) : 50000;
  namespace fs = std::filesystem;
  // The process id in the name keeps two benches running at once out of each other's folder. A
  // folder named on the command line is used as it stands.
  const fs::path dir = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / ("orv_bookbench_" + std::to_string(::getpid()));
  auto t0 = std::chrono::steady_clock::now();
  const pa::DemoCashBook demo = pa::buildDemoCashBook(dir.string(), cashRows, journalLines);
  std::printf("demo company: %ld cash, %ld bank rows, %ld journal lines, built in %.1f s\n", demo.cashRows,
              demo.bankRows, demo.journalLines,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());
  const int runs = std::getenv("ORV_BENCH_RUNS") ? std::atoi(std::getenv("ORV_BENCH_RUNS")) : 7;
  // ORV_BENCH_ONLY=daybook or =bills times that case alone (for profiling).
  const std::string only = std::getenv("ORV_BENCH_ONLY") ? std::getenv("ORV_BENCH_ONLY") : "";
  // Any other value of the variable, or none, matches no single case below and falls through to
  // the full run.
  if (only == "daybook") {
    std::size_t credit = 0, debit = 0;
    const double cpu0 = cpuMs();
    const double ms = medianMs(runs, [&] {
      const pa::DayBook b = pa::dayBook(session, demo.yearStart, demo.yearEnd);
      credit = b.credit.size();
      debit = b.debit.size();
    });
    std::printf("day book builder and lists (ours): %.1f ms (CPU %.1f ms a run), %zu credit and %zu debit rows\n", ms,
                (cpuMs() - cpu0) / runs, credit, debit);
    // Only the temporary folder made by this run is deleted; a DIR given as the third argument
    // stays. Each early return repeats this test.
    if (argc <= 3) fs::remove_all(dir);
    return 0;
  }
  if (only == "bills") {
    std::size_t listed = 0, receipts = 0;
    // The register builds its own company in a sibling folder with the suffix _bills, so its rows
    // do not mix with the cash book demo. That folder is removed even when DIR was given.
    const double ms = billReceiptsMs(dir.string() + "_bills", 30000, 1000000, listed, receipts);
    std::printf("bill receipts register: %.1f ms (%zu bills, %zu receipts)\n", ms, listed, receipts);
    fs::remove_all(dir.string() + "_bills");
    if (argc <= 3) fs::remove_all(dir);
    return 0;
  }

  // ORV_BENCH_ONLY=single times the single column print of the bank book's
  // year alone, workbook written.
  if (only == "single") {
    std::printf("profiling\n");
    std::fflush(stdout);
    std::size_t bytes = 0;
    const double cpu0 = cpuMs();
    const double ms = medianMs(runs, [&] {
      // A fresh report object for each run, so a run does not add to the workbook of the one
      // before. The workbook goes to a string stream, which keeps disk writing out of the time and
      // gives the byte count.
      orv::report::xmlobj x(session, g);
      pa::BookPrintOptions o;
      o.book = "B01";
      o.from = demo.yearStart;
      o.to = demo.yearEnd;
      pa::printFinancialBook(session, x, o);
      std::ostringstream out;
      orv::report::writeWorkbook(x.finishedWorkbook(), out);
      bytes = out.str().size();
    });
    std::printf("single column of the year, written: %.1f ms (CPU %.1f ms a run), %zu bytes\n", ms,
                (cpuMs() - cpu0) / runs, bytes);
    if (argc <= 3) fs::remove_all(dir);
    return 0;
  }

  // The running balance and the period's rows of the busy bank book.
  if (std::getenv("ORV_BENCH_RUNNING_ONLY")) {
    std::printf("profiling\n");  // for a profiler to attach from here
    std::fflush(stdout);
  }
  std::size_t bookRows = 0, periodRows = 0;
  orv::Amount closing;
  const double runningCpu0 = cpuMs();
  const double running = medianMs(runs, [&] {
    // The whole book is read, not just the year, and the period is then cut out of the rows by
    // date.
    const std::vector<orv::programs::posting::BookRow> rows = orv::programs::posting::bookRows(session, "B01", "");
    const std::size_t first = orv::programs::posting::firstOnOrAfter(rows, demo.yearStart);
    std::vector<const orv::programs::posting::BookRow*> period;
    // Relies on the rows being in date order: it starts at the first row of the year and stops at
    // the first one past its end. The pointers refer to the local rows and die with them, so only
    // the counts leave the lambda.
    for (std::size_t i = first; i < rows.size() && rows[i].date <= demo.yearEnd; ++i) period.push_back(&rows[i]);
    bookRows = rows.size();
    periodRows = period.size();
    // The balance after the last row of the whole book, which is what the SQLite sum over all B01
    // rows ends on; an empty book gives a default amount.
    closing = rows.empty() ? orv::Amount() : rows.back().bal;
  });

  const double runningCpu = (cpuMs() - runningCpu0) / runs;
  // The floor: one pass over the table finding the book's rows, no field read.
  std::atomic<std::size_t> found{0};
  orv::engine::Table& cashBook = pa::companyTable(session, "tcbl");
  // The field's position is looked up once here, so the scan does not search for the name on every
  // record.
  const int fBook = cashBook.fieldIndex("f_mbook");
  const double scanFloor = medianMs(runs, [&] {
    found = 0;
    // The counter is atomic, so increments made by callbacks running at the same time are not
    // lost. It is set back to zero before each scan.
    orv::engine::query::scanRecords(cashBook, 4, [&](unsigned, const orv::engine::Record& r) {
      if (r.raw(fBook) == "B01") ++found;
    });
  });
  if (std::getenv("ORV_BENCH_RUNNING_ONLY")) {
    std::printf("running balance and period rows (ours): %.1f ms (CPU %.1f ms a run), %zu rows; scan floor %.1f ms\n",
                running, runningCpu, bookRows, scanFloor);
    if (argc <= 3) fs::remove_all(dir);
    return 0;
  }
  // SQLite: the same rows, the running sum by a window function.
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  check(sqlite3_exec(db,
                     "CREATE TABLE tcbl(f_mbook TEXT, date TEXT, cd TEXT, unq TEXT, f_mas TEXT, amt INTEGER);"
                     "CREATE TABLE tjll(date TEXT, unq TEXT, f_mas TEXT, amt INTEGER)",
                     nullptr, nullptr, nullptr),
        db, "create");
  // One transaction around both loads; without it every insert would be a transaction of its own.
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
  {
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tcbl VALUES(?,?,?,?,?,?)", -1, &insert, nullptr);
    orv::engine::Table& tcbl = pa::companyTable(session, "tcbl");
    for (tcbl.goTop(); !tcbl.eof(); tcbl.skip()) {
      const orv::engine::Record r = tcbl.record();
      // Book and account are trimmed because the queries compare the book with 'B01' and match
      // accounts against a pattern ending in BBB, which trailing blanks would defeat.
      const std::string book = r.trimmed("f_mbook"), date = r.text("date"), cd = r.text("cd"), unq = r.text("unq"),
                        mas = r.trimmed("f_mas");
      // SQLITE_TRANSIENT makes SQLite copy the text. The strings end with this pass of the loop,
      // while a reset statement keeps its bindings until the next ones replace them.
      sqlite3_bind_text(insert, 1, book.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, date.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, cd.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 4, unq.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 5, mas.c_str(), -1, SQLITE_TRANSIENT);
      // Amounts go in as whole paise, so 10.00 becomes 1000 and SQLite adds integers without
      // rounding.
      sqlite3_bind_int64(insert, 6, orv::Amount::ofStored(r.text("amt")).paise());
      check(sqlite3_step(insert), db, "insert");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_prepare_v2(db, "INSERT INTO tjll VALUES(?,?,?,?)", -1, &insert, nullptr);
    orv::engine::Table& tjll = pa::companyTable(session, "tjll");
    for (tjll.goTop(); !tjll.eof(); tjll.skip()) {
      const orv::engine::Record r = tjll.record();
      const std::string date = r.text("date"), unq = r.text("unq"), mas = r.trimmed("f_mas");
      sqlite3_bind_text(insert, 1, date.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, unq.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, mas.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 4, orv::Amount::ofStored(r.text("amt")).paise());
      check(sqlite3_step(insert), db, "insert");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
  }
  // Created after the load, so the inserts do not have to maintain it. Its columns follow the
  // window query: the book is fixed first, then date, cd and unq give the order, so the rows can
  // be read in sequence without a sort.
  check(sqlite3_exec(db, "COMMIT; CREATE INDEX tcbl_book ON tcbl(f_mbook, date, cd, unq)", nullptr, nullptr, nullptr),
        db, "index");
  std::size_t sqliteRows = 0;
  long long sqliteClosing = 0;
  sqlite3_stmt* window = nullptr;
  // ROWS makes the sum advance one row at a time, even between rows with equal date, cd and unq;
  // the default frame would give such rows one shared total. Amounts 100, -30 and 50 yield 100, 70
  // and 120.
  check(sqlite3_prepare_v2(db,
                           "SELECT amt, SUM(amt) OVER (ORDER BY date, cd, unq ROWS UNBOUNDED PRECEDING) FROM tcbl "
                           "WHERE f_mbook = 'B01' ORDER BY date, cd, unq",
                           -1, &window, nullptr),
        db, "prepare window");
  const double sqliteRunning = medianMs(runs, [&] {
    sqliteRows = 0;
    while (sqlite3_step(window) == SQLITE_ROW) {
      ++sqliteRows;
      // Overwritten on each row, so after the loop it holds the last running sum, the book's
      // closing balance in paise.
      sqliteClosing = sqlite3_column_int64(window, 1);
    }
    sqlite3_reset(window);
  });

  // The single column of the bank book's year, written as the workbook
  // (stopped at the workbook's last row).
  std::size_t written = 0;
  // Three runs here and for the day book print, whatever ORV_BENCH_RUNS says.
  const double single = medianMs(3, [&] {
    orv::report::xmlobj x(session, g);
    pa::BookPrintOptions o;
    o.book = "B01";
    o.from = demo.yearStart;
    o.to = demo.yearEnd;
    pa::printFinancialBook(session, x, o);
    std::ostringstream out;
    orv::report::writeWorkbook(x.finishedWorkbook(), out);
    written = out.str().size();
  });

  // The day book of the year, and SQLite's union of the same rows.
  std::size_t credit = 0, debit = 0;
  const double dayBook = medianMs(runs, [&] {
    const pa::DayBook b = pa::dayBook(session, demo.yearStart, demo.yearEnd);
    credit = b.credit.size();
    debit = b.debit.size();
  });
  sqlite3_stmt* unionAll = nullptr;
  // A bank row outside the C%BBB accounts appears twice: under its own account, and again under
  // the book's code with BBB and the sign turned. A B01 row of 500 for P10001 also gives B01BBB
  // with -500. Bank rows on a C%BBB account are left out of both parts. Zero amounts are dropped,
  // and amt > 0 DESC lists positive rows first.
  check(sqlite3_prepare_v2(
            db,
            "SELECT date, unq, f_mas, amt FROM ("
            " SELECT date, unq, f_mas, amt FROM tcbl WHERE f_mbook LIKE 'C%' AND date BETWEEN ?1 AND ?2"
            " UNION ALL SELECT date, unq, f_mas, amt FROM tcbl WHERE f_mbook LIKE 'B%' AND date BETWEEN ?1 AND ?2"
            "   AND NOT (f_mas LIKE 'C%BBB')"
            " UNION ALL SELECT date, unq, f_mbook || 'BBB', -amt FROM tcbl WHERE f_mbook LIKE 'B%'"
            "   AND date BETWEEN ?1 AND ?2 AND NOT (f_mas LIKE 'C%BBB')"
            " UNION ALL SELECT date, unq, f_mas, amt FROM tjll WHERE date BETWEEN ?1 AND ?2)"
            " WHERE amt <> 0 ORDER BY amt > 0 DESC, date, unq, f_mas",
            -1, &unionAll, nullptr),
        db, "prepare union");
  // The numbered parameters are shared by all four parts of the union, so two bindings cover it,
  // and they survive the reset between runs.
  sqlite3_bind_text(unionAll, 1, demo.yearStart.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(unionAll, 2, demo.yearEnd.c_str(), -1, SQLITE_TRANSIENT);
  std::size_t unionRows = 0;
  const double sqliteUnion = medianMs(runs, [&] {
    unionRows = 0;
    while (sqlite3_step(unionAll) == SQLITE_ROW) ++unionRows;
    sqlite3_reset(unionAll);
  });

  // The day book's print over a period of about 20,000 rows.
  const long days = std::max(1L, 20000L * 365 / std::max(1L, static_cast<long>(credit + debit)));
  // The days are scaled from the year's row count: 400,000 rows give 20,000 * 365 / 400,000 = 18
  // days. One is taken off because the start day counts itself, so a period of one day ends where
  // it starts.
  const std::string printTo = orv::Date::fromStored(demo.yearStart).addDays(days - 1).stored();
  // Built outside the lambda, so the time below covers the print and the workbook but not the
  // collecting of rows.
  const pa::DayBook part = pa::dayBook(session, demo.yearStart, printTo);
  const double dayPrint = medianMs(3, [&] {
    orv::report::xmlobj x(session, g);
    pa::printDayBook(session, x, part, {false, 0});
    std::ostringstream out;
    orv::report::writeWorkbook(x.finishedWorkbook(), out);
  });
  // Both statements must be finalized first, since sqlite3_close refuses to close a connection
  // that still has prepared statements.
  sqlite3_finalize(window);
  sqlite3_finalize(unionAll);
  sqlite3_close(db);

  // The SQLite sum is divided by 100 to turn paise back into the unit that closing is shown in.
  std::printf("bank book: %zu rows (SQLite %zu), %zu in the period, closing %s (SQLite %.2f)\n", bookRows, sqliteRows,
              periodRows, closing.text().c_str(), static_cast<double>(sqliteClosing) / 100.0);
  std::printf("%-52s %10.1f ms\n", "running balance and period rows (ours)", running);
  std::printf("%-52s %10.1f ms\n", "running balance, SQLite window sum (index)", sqliteRunning);
  std::printf("%-52s %10.1f ms\n", "floor: one scan finding the book's rows", scanFloor);
  std::printf("%-52s %10.1f ms (%zu bytes)\n", "single column of the year, written", single, written);
  std::printf("day book: %zu credit and %zu debit rows (SQLite union %zu)\n", credit, debit, unionRows);
  std::printf("%-52s %10.1f ms\n", "day book builder and lists (ours)", dayBook);
  std::printf("%-52s %10.1f ms\n", "day book rows, SQLite union in the same order", sqliteUnion);
  std::printf("%-52s %10.1f ms (%zu rows, %ld days)\n", "day book print, written", dayPrint,
              part.credit.size() + part.debit.size(), days);
  if (argc <= 3) fs::remove_all(dir);

  std::size_t listed = 0, receipts = 0;
  const fs::path billsDir = dir.string() + "_bills";
  const double bills = billReceiptsMs(billsDir, 30000, 1000000, listed, receipts);
  std::printf("%-52s %10.1f ms (%zu bills, %zu receipts)\n", "bill receipts register, 30,000 bills / 1,000,000 rows",
              bills, listed, receipts);
  fs::remove_all(billsDir);
  return 0;
}

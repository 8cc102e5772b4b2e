// The service reports among many rows: the serial log of one serial among
// the service memos' serial rows, the service stock ledger of one model and
// party among the memo lines, and the three job-card reports (the warranty
// items over the job-card lines, the pending and the per-party counts over
// the headers), each beside SQLite in memory on the same rows.
//
//   service_bench [SERIAL_ROWS] [LINES] [DIR]
//
// Builds a small demo ledger in DIR (a fresh temporary folder when not
// given), writes SERIAL_ROWS `tsrvd` rows (default 300,000) of SERIAL_ROWS/10
// serials, LINES `tsrvl` and `tjobl` rows (default 1,000,000) and LINES/5
// `tjobh` headers, and prints the median of 7 runs of each report (the
// workbooks not written).
#include <sqlite3.h>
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
#include "programs/service/job_card_reports.h"
#include "programs/service/service_reports.h"

namespace pa = orv::programs::accounts;
namespace psv = orv::programs::service;
using orv::engine::Value;

namespace {

// Pads with zeros on the left. The min keeps the unsigned subtraction from going below zero, so a
// number longer than `width` is returned whole: (7, 5) gives "00007" and (1234567, 6) gives
// "1234567".
std::string serviceZeroFilled(long n, int width) {
  std::string s = std::to_string(n);
  return std::string(static_cast<std::size_t>(width) - std::min<std::size_t>(s.size(), width), '0') + s;
}

// Used for set-up statements only. An error prints SQLite's message and ends the process, so no
// caller tests a result.
void serviceExec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
    std::exit(1);
  }
}

// Steps through the whole result and returns the number of rows, so SQLite has to produce every
// one of them. An empty `b` means that the statement has a single placeholder, and nothing is
// bound to the second. Preparing happens inside, so it is part of each timed run.
long serviceCount(sqlite3* db, const char* sql, const std::string& a, const std::string& b = "") {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  sqlite3_bind_text(st, 1, a.c_str(), -1, SQLITE_TRANSIENT);
  if (!b.empty()) sqlite3_bind_text(st, 2, b.c_str(), -1, SQLITE_TRANSIENT);
  long n = 0;
  while (sqlite3_step(st) == SQLITE_ROW) ++n;
  sqlite3_finalize(st);
  return n;
}

// The fill loops pick from these with a remainder of 4, which has to change if a book is added or
// removed.
const char* const kBooks[] = {"WRR", "WCI", "WCR", "WRI"};

}  // namespace

int main(int argc, char** argv) {
  const long serialRows = argc > 1 ? std::stol(argv[1]) : 300000;
  const long lines = argc > 2 ? std::stol(argv[2]) : 1000000;
  bool own = false;
  const std::filesystem::path dir = orv::bench::benchFolder(argc, argv, 3, "orv_srvbench", own);
  const pa::DemoLedger demo = pa::buildDemoLedger(dir.string(), 1000, 200);
  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::bench::openDemoLedger(session, dir.string(), demo);
  const orv::Date start = orv::Date::fromStored(demo.yearStart);
  // At least one serial, because the fill loop divides by this number; fewer than ten rows would
  // otherwise make it zero. The default 300,000 rows give 30,000 serials of ten rows each.
  const long serials = std::max(1L, serialRows / 10), models = 100, parties = 200;

  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  serviceExec(db, "CREATE TABLE d(f_mbatch TEXT, date TEXT, erunq TEXT, f_mbook TEXT, f_mas TEXT, qty INT)");
  serviceExec(db, "CREATE TABLE l(f_mprd TEXT, f_mas TEXT, date TEXT, eunq TEXT, f_mbook TEXT, qty INT)");
  // This transaction stays open over both fill loops, up to the COMMIT after the statements are
  // finalized, so no insert is committed on its own.
  serviceExec(db, "BEGIN");
  sqlite3_stmt* insD = nullptr;
  // The quantity is the literal 1, which leaves five parameters to bind; the same holds for the
  // other table.
  sqlite3_prepare_v2(db, "INSERT INTO d VALUES(?,?,?,?,?,1)", -1, &insD, nullptr);
  sqlite3_stmt* insL = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO l VALUES(?,?,?,?,?,1)", -1, &insL, nullptr);

  orv::engine::Table& d = pa::companyTable(session, "tsrvd");
  // The rows go round all the serials once before any serial gets its next row, so one serial's
  // rows lie far apart. Each round moves the date on by a day and takes the next book. With 30,000
  // serials, i = 60004 is round 2: serial "000000005", two days after the start, book WCR, party
  // P10004.
  for (long i = 0; i < serialRows; ++i) {
    const std::string serial = serviceZeroFilled(i % serials + 1, 9), date = start.addDays(i / serials % 360).stored(),
                      erunq = serviceZeroFilled(i + 1, 10), party = "P" + std::to_string(10000 + i % parties);
    const char* book = kBooks[i / serials % 4];
    d.appendRecord({{"unq", Value(serviceZeroFilled(i / 4 + 1, 6))},
                    {"eunq", Value(serviceZeroFilled(i + 1, 9))},
                    {"erunq", Value(erunq)},
                    {"f_mbatch", Value(serial)},
                    {"qty", Value(1.0)},
                    {"bn", Value("      " + serviceZeroFilled(i / 4 + 1, 4))},
                    {"date", Value(date)},
                    {"f_mbook", Value(book)},
                    {"f_mas", Value(party)},
                    {"f_mas2", Value(party)},
                    {"f_mbrnch", Value("000000")}});
    // In the order of the INSERT's parameters. The fourth place is null because the book is a
    // plain C string; the loop takes `book` at c == 3 and does not touch the null.
    const std::string* texts[] = {&serial, &date, &erunq, nullptr, &party};
    for (int c = 0; c < 5; ++c)
      sqlite3_bind_text(insD, c + 1, c == 3 ? book : texts[c]->c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insD);
    sqlite3_reset(insD);
  }
  d.flush();
  orv::engine::Table& prd = pa::companyTable(session, "prd");
  // The codes M00000 to M00099 are those the lines below use. The names repeat after fifty, so
  // M00000 and M00050 are both "MODEL 0", while each `icode` differs.
  for (long m = 0; m < models; ++m)
    prd.appendRecord({{"code", Value("M" + serviceZeroFilled(m, 5))},
                      {"name", Value("MODEL " + std::to_string(m % 50))},
                      {"icode", Value("IC" + std::to_string(m))}});
  prd.flush();
  orv::engine::Table& l = pa::companyTable(session, "tsrvl");
  orv::engine::Table& jl = pa::companyTable(session, "tjobl");
  orv::engine::Table& jh = pa::companyTable(session, "tjobh");
  const long headers = std::max(1L, lines / 5);
  for (long i = 0; i < lines; ++i) {
    const std::string model = "M" + serviceZeroFilled(i % models, 5), party = "P" + std::to_string(10000 + i / 7 % parties),
                      date = start.addDays(i * 360 / lines).stored(), eunq = serviceZeroFilled(i + 1, 9),
                      unq = serviceZeroFilled(i % headers + 1, 6);
    // As 100 models is a multiple of 4 books, a model has the same book on all its lines: M00007
    // is always in WRI.
    const char* book = kBooks[i % 4];
    l.appendRecord({{"unq", Value(unq)},       {"eunq", Value(eunq)},   {"f_mprd", Value(model)},
                    {"f_mas", Value(party)},   {"f_mas2", Value(party)}, {"f_mbook", Value(book)},
                    {"date", Value(date)},     {"qty", Value(1.0)},     {"bn", Value("      " + unq.substr(2))},
                    {"f_mbrnch", Value("000000")}});
    // The job-card line takes the memo line's keys, model, party and date. Every tenth one has
    // `ttype` "W".
    jl.appendRecord({{"unq", Value(unq)},       {"eunq", Value(eunq)},   {"f_mprd", Value(model)},
                     {"f_mas", Value(party)},   {"date", Value(date)},   {"qty", Value(1.0)},
                     {"ttype", Value(i % 10 == 0 ? "W" : "")}, {"f_mbrnch", Value("000000")}});
    // Only the four strings are bound in the loop; the book, a C string, follows as the fifth
    // parameter.
    const std::string* texts[] = {&model, &party, &date, &eunq};
    for (int c = 0; c < 4; ++c) sqlite3_bind_text(insL, c + 1, texts[c]->c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insL, 5, book, -1, SQLITE_TRANSIENT);
    sqlite3_step(insL);
    sqlite3_reset(insL);
  }
  l.flush();
  jl.flush();
  // Keys run from 1 to `headers`, the same range the lines used, so each line's `unq` has a
  // header. Every other header, from the first on, carries a `bunq`, which leaves half the cards
  // with it empty.
  for (long h = 0; h < headers; ++h)
    jh.appendRecord({{"unq", Value(serviceZeroFilled(h + 1, 6))},
                     {"date", Value(start.addDays(h * 360 / headers).stored())},
                     {"psno", Value(std::to_string(h + 1))},
                     {"f_mas", Value("P" + std::to_string(10000 + h % parties))},
                     {"netamt", Value("450.00")},
                     {"bunq", Value(h % 2 == 0 ? std::string("000001") : std::string())},
                     {"f_mbrnch", Value("000000")}});
  jh.flush();
  sqlite3_finalize(insD);
  sqlite3_finalize(insL);
  serviceExec(db, "COMMIT");
  std::printf("%ld serial rows of %ld serials, %ld memo lines and job-card lines, %ld job-card headers\n", serialRows,
              serials, lines, headers);

  // A serial from the middle of the range: "000015000" by default, with ten rows in SQLite's
  // table, one from each round of the fill.
  const std::string serial = serviceZeroFilled(serials / 2, 9);
  std::size_t logRows = 0;
  const double logMs = orv::bench::medianMs(7, [&] { logRows = psv::serialServiceLog(session, serial).size(); });
  const char* logSql = "SELECT * FROM d WHERE f_mbatch = ? ORDER BY date, erunq";
  long sqlRows = 0;
  // Timed before the index exists, so SQLite reads the whole table. The CREATE INDEX below must
  // stay after this call, or both figures would be taken with the index.
  const double logSqlNoIndex = orv::bench::medianMs(7, [&] { sqlRows = serviceCount(db, logSql, serial); });
  std::printf("serial log: %zu rows %.2f ms; SQLite %ld rows %.2f ms without an index", logRows, logMs, sqlRows,
              logSqlNoIndex);
  serviceExec(db, "CREATE INDEX d_serial ON d(f_mbatch, date)");
  std::printf(", %.3f ms with one\n", orv::bench::medianMs(7, [&] { serviceCount(db, logSql, serial); }));

  // This pair meets where i % 100 is 7 and i / 7 % 200 is 1, that is at i = 7 and every 1400 lines
  // after it: 715 of 1,000,000 lines.
  const std::string model = "M" + serviceZeroFilled(7, 5), party = "P" + std::to_string(10000 + 1);
  std::size_t ledgerLines = 0;
  const double ledgerMs = orv::bench::medianMs(7, [&] {
    // The report starts 90 days into the year, while the SQL has no date condition and returns the
    // pair's rows of all days, so the two printed counts need not agree.
    ledgerLines = psv::serviceStockLedger(session, {model, party, start.addDays(90).stored(), demo.yearEnd}).lines.size();
  });
  const char* ledgerSql = "SELECT * FROM l WHERE f_mprd = ? AND f_mas = ? ORDER BY date, eunq";
  const double ledgerSqlNoIndex = orv::bench::medianMs(7, [&] { sqlRows = serviceCount(db, ledgerSql, model, party); });
  std::printf("stock ledger: %zu lines %.2f ms; SQLite %ld rows %.2f ms without an index", ledgerLines, ledgerMs,
              sqlRows, ledgerSqlNoIndex);
  // Both leading columns are matched by equality, so their order against the WHERE clause does not
  // matter; the entries then come by date.
  serviceExec(db, "CREATE INDEX l_mas ON l(f_mas, f_mprd, date)");
  std::printf(", %.3f ms with one\n", orv::bench::medianMs(7, [&] { serviceCount(db, ledgerSql, model, party); }));

  const psv::JobCardOptions year{demo.yearStart, demo.yearEnd, false, ""};
  std::size_t found = 0;
  // The count is printed by a separate call because C++ does not fix the order in which arguments
  // are evaluated: in one call, `found` could be read before the timed runs had set it. The two
  // reports below do the same.
  std::printf("warranty items: %.2f ms", orv::bench::medianMs(7, [&] { found = psv::warrantyItems(session, year).size(); }));
  std::printf(" (%zu lines)\n", found);
  std::printf("pending job cards: %.2f ms", orv::bench::medianMs(7, [&] { found = psv::pendingJobCards(session, year).size(); }));
  std::printf(" (%zu cards)\n", found);
  std::printf("job cards per party: %.2f ms", orv::bench::medianMs(7, [&] { found = psv::jobCardTotals(session, year).size(); }));
  std::printf(" (%zu parties)\n", found);
  sqlite3_close(db);
  // Tables are closed before the folder that holds them may be removed.
  session.workspace().closeAll();
  if (own) std::filesystem::remove_all(dir);
  return 0;
}

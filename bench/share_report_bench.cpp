// The portfolio's stock reports on a large portfolio, beside SQLite on the
// same rows.
//
//   share_report_bench [LINES] [SHARES] [DIR]
//
// Builds a small demo ledger company in DIR (a fresh temporary folder when
// not given), adds LINES share lines (200,000) of SHARES shares (2,000) over
// the year, opens it as the desktop program does, then times (median of 5):
//   statement: `s_stkgen` over every share for the whole year;
//   ledger:    the stock ledger of one share for the whole year;
// and the same two sums in SQLite (in memory) with and without an index on
// (share, date).
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

// The shared bench helpers leave a parameter unused.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "bench_support.h"
#pragma GCC diagnostic pop
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "programs/shares/share_reports.h"

namespace pa = orv::programs::accounts;
namespace ps = orv::programs::shares;
using orv::engine::Value;

namespace {

// The table rows, the SQLite rows and the ledger query must spell a share code alike, so all of
// them build it here: 7 at width 6 is "000007". A longer number is returned uncut.
std::string zeroFilled(long n, int width) {
  std::string s = std::to_string(n);
  return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
}

// Reports a failure on stderr and lets the run go on. SQLite allocates the message, so it is
// released with sqlite3_free.
void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error);
    sqlite3_free(error);
  }
}

// Rows a query gives for `share` (blank: no parameter).
long rows(sqlite3* db, const char* sql, const std::string& share, const std::string& from, const std::string& to) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  int at = 1;
  // The bind order must match the SQL. With a share, the places are share, from, to; with a blank
  // one, from moves up to place 1 and to to place 2, which is what ?1 and ?2 in the statement
  // query expect.
  if (!share.empty()) sqlite3_bind_text(st, at++, share.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, at++, from.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, at, to.c_str(), -1, SQLITE_TRANSIENT);
  // Stepping to the end makes SQLite work out each row; the column values are neither read nor
  // compared.
  long n = 0;
  while (sqlite3_step(st) == SQLITE_ROW) ++n;
  sqlite3_finalize(st);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 200000;
  const long shares = argc > 2 ? std::stol(argv[2]) : 2000;
  bool own = false;
  const std::filesystem::path dir = orv::bench::benchFolder(argc, argv, 3, "orv_sharerptbench", own);
  const pa::DemoLedger demo = pa::buildDemoLedger(dir.string(), 1000, 100, 100);
  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::bench::openDemoLedger(session, dir.string(), demo);
  orv::engine::Workspace& ws = session.workspace();
  if (ws.byAlias("stpl") == nullptr || ws.byAlias("shrmas") == nullptr || ws.byAlias("stph") == nullptr) {
    std::fprintf(stderr, "the company keeps no share tables\n");
    return 1;
  }
  const orv::Date first = orv::Date::fromStored(g.dtbegfyr);
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  // Amounts are kept as whole paise, so SQLite sums integers. Dates are text in the stored form
  // and are compared as text.
  exec(db, "CREATE TABLE stpl(f_smas TEXT, date TEXT, type TEXT, trantype INT, qty INT, amt INT, opening INT)");
  {
    orv::engine::Table& t = *ws.byAlias("stpl");
    orv::engine::Table::BatchAppend batch(t);
    // One transaction round all the inserts spares SQLite a commit for each row.
    exec(db, "BEGIN");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO stpl VALUES(?,?,?,?,?,?,?)", -1, &ins, nullptr);
    for (long i = 0; i < lines; ++i) {
      const std::string share = zeroFilled(i % shares + 1, 6);
      // Multiplies before dividing, so the lines spread evenly over days 0 to 359 and the dates
      // never go back as i grows. With 200,000 lines, i = 100,000 lands on day 180 and the last
      // line on day 359.
      const std::string date = first.addDays(static_cast<int>(i * 360 / lines)).stored();
      const bool sale = i % 4 == 3;
      const char* type = i % 10 == 0 ? "I" : (i % 10 == 5 ? "O" : "T");
      const int trantype = sale || type[0] == 'O' ? 2 : 1;
      const long qty = trantype == 2 ? -10 : 25;
      // The sign follows the quantity: 25 gives 308625 paise and -10 gives -123450. The table gets
      // this as amount text, SQLite as the integer.
      const long paise = qty * 12345;
      t.appendRecord({{"unq", Value(zeroFilled(i / 4 + 1, 6))},
                      {"eunq", Value(zeroFilled(i + 1, 10))},
                      {"f_smas", Value(share)},
                      {"date", Value(date)},
                      {"type", Value(type)},
                      {"trantype", Value(trantype)},
                      {"qty", Value(static_cast<double>(qty))},
                      {"amt", Value(orv::Amount::fromPaise(paise).text())},
                      {"f_smbook", Value("X01")}});
      // SQLITE_TRANSIENT makes SQLite take its own copy, as share and date end with this pass of
      // the loop.
      sqlite3_bind_text(ins, 1, share.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, date.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 3, type, -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(ins, 4, trantype);
      sqlite3_bind_int64(ins, 5, qty);
      sqlite3_bind_int64(ins, 6, paise);
      sqlite3_bind_int(ins, 7, 0);
      sqlite3_step(ins);
      // The statement must be reset before it can be stepped again; the next pass binds all seven
      // places anew.
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec(db, "COMMIT");
    t.flush();
    orv::engine::Table& m = *ws.byAlias("shrmas");
    for (long s = 1; s <= shares; ++s)
      m.appendRecord({{"code", Value(zeroFilled(s, 6))}, {"name", Value("SHARE " + std::to_string(s))}});
    m.flush();
  }
  // With 2,000 shares, one is 001000, which owns i = 999, 2999 and so on: 100 of the 200,000
  // lines, each a T line of -10.
  const std::string from = g.dtbegfyr, to = g.dtendfyr, one = zeroFilled(shares / 2, 6);
  std::size_t statementRows = 0, ledgerRows = 0;
  const double statementMs =
      orv::bench::medianMs(5, [&] { statementRows = ps::s_stkgen(session, from, to).size(); });
  const double ledgerMs =
      orv::bench::medianMs(5, [&] { ledgerRows = ps::stockLedger(session, one, from, to).size(); });
  std::printf("statement: %ld lines of %ld shares in %.1f ms (%zu rows)\n", lines, shares, statementMs, statementRows);
  std::printf("ledger of one share: %.1f ms (%zu rows)\n", ledgerMs, ledgerRows);

  // A CASE without ELSE gives NULL, which SUM skips, so each column adds only its own kind of
  // line. Outgoing quantities are stored negative and turned round by -qty. No line is dated
  // before the first day or marked opening, so both opening sums come out NULL here.
  const char* statementSql =
      "SELECT f_smas,"
      " SUM(CASE WHEN date<?1 OR opening THEN qty END), SUM(CASE WHEN date<?1 OR opening THEN amt END),"
      " SUM(CASE WHEN date>=?1 AND NOT opening AND type='T' AND trantype=1 THEN qty END),"
      " SUM(CASE WHEN date>=?1 AND NOT opening AND type='T' AND trantype=2 THEN -qty END),"
      " SUM(CASE WHEN date>=?1 AND NOT opening AND type='I' THEN qty END),"
      " SUM(CASE WHEN date>=?1 AND NOT opening AND type='O' THEN -qty END)"
      " FROM stpl WHERE date<=?2 GROUP BY f_smas";
  const char* ledgerSql = "SELECT date, qty FROM stpl WHERE f_smas=? AND date BETWEEN ? AND ? ORDER BY date";
  long sqlStatement = 0, sqlLedger = 0;
  // The order of the labels matters: the index made in the second pass stays, so the plain run has
  // to come first.
  for (const char* label : {"no index", "index on (share, date)"}) {
    if (std::string(label) != "no index") exec(db, "CREATE INDEX sd ON stpl(f_smas, date)");
    const double s = orv::bench::medianMs(5, [&] { sqlStatement = rows(db, statementSql, "", from, to); });
    const double l = orv::bench::medianMs(5, [&] { sqlLedger = rows(db, ledgerSql, one, from, to); });
    std::printf("SQLite, %s: statement %.1f ms (%ld rows), ledger %.1f ms (%ld rows)\n", label, s, sqlStatement, l,
                sqlLedger);
  }
  sqlite3_close(db);
  session.workspace().closeAll();
  if (own) std::filesystem::remove_all(dir);
  // Succeeds when the statement has one row per share and the ledger one row more than SQLite's
  // line query, such as 101 against 100 at the default sizes. Speed does not count.
  return statementRows == static_cast<std::size_t>(shares) && ledgerRows == static_cast<std::size_t>(sqlLedger) + 1
             ? 0
             : 1;
}

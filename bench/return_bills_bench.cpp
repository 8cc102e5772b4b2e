// The sold-bills list and the quantity check of a party return's link to
// its bill, on many sales-family line rows, beside SQLite.
//
//   return_bills_bench [LINES] [DIR]
//
// Builds the demo installation in DIR (a fresh temporary folder when not
// given, removed afterwards) and writes LINES (1,000,000) line rows into
// the sales family's line table: bill lines of books S01 and SL1 over 300
// parties and 600 products through the year, and one row in ten a return
// line of a party note linked to an earlier bill of its party and product.
// Opens the company as the desktop program does and prints the median of
// 5 runs of each read for a party and product with rows, then the same
// reads in SQLite over the same rows indexed on (party, product, date).
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "data/structure_catalogue.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"
#include "programs/lines/return_bills.h"
#include "programs/accounts/demo_documents.h"

namespace fs = std::filesystem;
namespace pl = orv::programs::lines;
using orv::engine::Value;

namespace {

// Pads with zeros to at least `width` places; a longer number comes back whole, not cut. digits(7,
// 5) gives "00007", which becomes party "R00007" below.
std::string digits(long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, value);
  return buf;
}

// One generated line, kept in memory after it goes to the table so that SQLite can be filled with
// the same rows. `qty` is positive for returns too: the sign is applied where the table is written
// and in the SQL sum. `srbn` and `srdate` stay empty on bill lines.
struct Row {
  std::string party, product, date, bn, book, ttype, srbn, srdate;
  int qty;
};

// Runs statements that return nothing of interest. A failure prints SQLite's message and ends the
// process, so callers have no result to test.
void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 1000000;
  bool own = false;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_retbench", own);
  // The variable overrides the 5 runs. atoi gives 0 for text that is not a number, and max turns
  // that into one run, so a median has at least one time to work on.
  const int runs = std::getenv("ORV_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("ORV_BENCH_RUNS"))) : 5;
  auto t0 = std::chrono::steady_clock::now();
  orv::data::buildDemo(dir.string());
  std::string data, yearStart;
  {
    // The first year row tells where the company's data lies, relative to the installation folder,
    // and when its year starts.
    auto years = orv::engine::Table::open((dir / "controls" / "actyears.dbf").string());
    years->goTop();
    data = (dir / years->trimmed("datapath")).lexically_normal().string();
    yearStart = years->text("datestrt");
    // The stored text is used as it stands only when it has the eight characters of a yyyymmdd
    // date; otherwise the field is read as a date.
    if (yearStart.size() != 8) yearStart = years->date("datestrt");
  }
  const orv::Date start = orv::Date::fromStored(yearStart);
  std::vector<Row> rows;
  rows.reserve(static_cast<std::size_t>(lines));
  {
    auto table = orv::engine::Table::open(orv::data::tableFile(data, "DT", "twsll"), orv::engine::OpenMode::Exclusive);
    // A fixed seed, so the same LINES gives the same rows on each run and timings can be compared.
    // It must not be zero: the three shift-and-xor steps below would then yield zero for ever.
    std::uint64_t seed = 88172645463325252ull;
    for (long i = 0; i < lines; ++i) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      Row r;
      // Each field is taken from a different shift of the one random number. The remainder 0 to
      // 299 plus 1 gives parties R00001 to R00300, and the products run likewise from Q00001 to
      // Q00600.
      r.party = "R" + digits(static_cast<long>(seed % 300) + 1, 5);
      r.product = "Q" + digits(static_cast<long>((seed >> 12) % 600) + 1, 5);
      // An offset of 0 to 359 days keeps each date within a year of the start.
      r.date = start.addDays(static_cast<long>((seed >> 24) % 360)).stored();
      r.qty = 1 + static_cast<int>((seed >> 36) % 5);
      const bool ret = (seed >> 44) % 10 == 0;
      // Returns go to book SCR. Of the bills, about one in four goes to SL1 and the rest to S01,
      // so the list has to gather from two books.
      r.book = ret ? "SCR" : ((seed >> 48) % 4 == 0 ? "SL1" : "S01");
      r.ttype = ret ? "R" : "";
      r.bn = ret ? "CN" + std::to_string(i) : std::to_string(i + 1);
      if (ret) {
        r.srbn = std::to_string(1 + static_cast<long>((seed >> 20) % static_cast<std::uint64_t>(i + 1)));
        r.srdate = start.addDays(static_cast<long>((seed >> 28) % 360)).stored();
      }
      // Four lines in a row share one `unq`, while `eunq` is different for each line: i = 0 to 3
      // have "000001" and i = 4 starts "000002". A return's quantity is written negative here.
      table->appendRecord({{"unq", Value(digits(i / 4 + 1, 6))},
                           {"eunq", Value(digits(i + 1, 9))},
                           {"f_mbook", Value(r.book)},
                           {"bn", Value(r.bn)},
                           {"date", Value(r.date)},
                           {"f_mas", Value(r.party)},
                           {"f_mprd", Value(r.product)},
                           {"f_mpack", Value("000000")},
                           {"f_ucmas", Value("000001")},
                           {"qty", Value(static_cast<double>(ret ? -r.qty : r.qty))},
                           {"rate", Value(100.0)},
                           {"amt", Value(r.qty * 100.0)},
                           {"ttype", Value(r.ttype)},
                           {"sr_bn", Value(r.srbn)},
                           {"sr_bndt", Value(r.srdate)}});
      // Moved only now, because the append above still reads the row's strings; `r` is not used
      // again.
      rows.push_back(std::move(r));
    }
    // The tags are set and the table reindexed after the last append and before the company is
    // opened, so this work falls outside the timed reads. It counts in the build time printed
    // next.
    table->defineTags(orv::data::engineTags(*orv::data::findTable("twsll")));
    table->reindex();
  }
  std::printf("demo company: %ld sales-family line rows, built in %.1f s\n", lines,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  // The party and product of the first bill line, and that bill.
  std::size_t at = 0;
  while (at < rows.size() && rows[at].book == "SCR") ++at;
  // A reference into `rows`, good to the end of the program because nothing is added to the vector
  // after this point. Return lines were passed over so that `probe.bn` and `probe.date` name a
  // bill.
  const Row& probe = rows[at];

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());
  // Routed once, outside the timing, and shared by both reads below.
  const orv::programs::inv::DocumentContext note =
      orv::programs::inv::routeDocument(session, orv::programs::inv::DocumentKind::SCR, "");

  std::size_t listed = 0;
  // The assignment keeps the last run's row count for the printout; the runs repeat the same read,
  // so any of them would do.
  const double listMs = orv::bench::medianMs(runs, [&] { listed = pl::soldBills(session, note, probe.party, probe.product).size(); });
  pl::BillRoom room;
  const double checkMs = orv::bench::medianMs(
      runs, [&] { room = pl::billRoom(session, note, probe.party, probe.product, probe.bn, probe.date, ""); });
  std::printf("party %s product %s: sold-bills list %zu rows %.3f ms; quantity check of bill %s sold %.0f %.3f ms\n",
              probe.party.c_str(), probe.product.c_str(), listed, listMs, probe.bn.c_str(), room.sold, checkMs);
  // The engine's tables are closed before SQLite is timed and before the folder may be removed.
  session.workspace().closeAll();

  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  exec(db,
       "CREATE TABLE l(party TEXT, product TEXT, date TEXT, bn TEXT, book TEXT, ttype TEXT, qty INT, srbn TEXT,"
       " srdate TEXT)");
  // One transaction round all the inserts spares a commit for each row.
  exec(db, "BEGIN");
  {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO l VALUES(?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    for (const Row& r : rows) {
      // The order must follow the table's first six columns, since the position in this array
      // decides the parameter number. SQLITE_TRANSIENT makes SQLite take its own copy of each
      // text.
      const std::string* texts[] = {&r.party, &r.product, &r.date, &r.bn, &r.book, &r.ttype};
      for (int i = 0; i < 6; ++i) sqlite3_bind_text(st, i + 1, texts[i]->c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 7, r.qty);
      sqlite3_bind_text(st, 8, r.srbn.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 9, r.srdate.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      // A stepped statement has to be reset before its parameters can be bound again for the next
      // row.
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  exec(db, "COMMIT");
  // Made after the fill, so it is built once instead of being kept up on each insert. Party and
  // product are matched by equality, and the entries then lie in date order.
  exec(db, "CREATE INDEX mas ON l(party, product, date)");
  long sqlListed = 0, sqlSold = 0;
  // Adds up the first column of the result: with SELECT 1 that is the number of rows, and with a
  // single SUM row it is the sum, a NULL counting as 0. The statement is prepared on each call, so
  // preparation is part of the time measured.
  const auto query = [&](const char* sql, const std::vector<std::string>& args, long& out) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    for (std::size_t i = 0; i < args.size(); ++i)
      sqlite3_bind_text(st, static_cast<int>(i + 1), args[i].c_str(), -1, SQLITE_TRANSIENT);
    out = 0;
    while (sqlite3_step(st) == SQLITE_ROW) out += sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  };
  const double sqlListMs = orv::bench::medianMs(runs, [&] {
    // LIKE takes SL1 and the range takes S01; SCR falls outside both, since "C" sorts after "6".
    // Ordering by length before text puts bill 9 ahead of bill 10.
    query("SELECT 1 FROM l WHERE party=? AND product=? AND (book LIKE 'SL%' OR book BETWEEN 'S0' AND 'S6~')"
          " ORDER BY date, length(bn), bn",
          {probe.party, probe.product}, sqlListed);
  });
  const double sqlCheckMs = orv::bench::medianMs(runs, [&] {
    // What is left of the bill: its own quantity less the returns linked to it by number and date.
    // A bill of 3 with a linked return of 1 gives 2. Number and date are bound twice, once for
    // each side of the OR.
    query("SELECT SUM(CASE WHEN book='SCR' THEN -qty ELSE qty END) FROM l WHERE party=? AND product=? AND"
          " ((book<>'SCR' AND bn=? AND date=?) OR (book='SCR' AND ttype='R' AND srbn=? AND srdate=?))",
          {probe.party, probe.product, probe.bn, probe.date, probe.bn, probe.date}, sqlSold);
  });
  std::printf("SQLite (party, product, date): sold-bills list %ld rows %.3f ms; quantity check %.3f ms\n", sqlListed,
              sqlListMs, sqlCheckMs);
  sqlite3_close(db);
  if (own) fs::remove_all(dir);
  return 0;
}

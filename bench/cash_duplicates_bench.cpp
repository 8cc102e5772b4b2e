// The search for cash and bank lines sharing a voucher number over the
// demo's busy cash and bank books (as `orv-admin demo --cash-rows N` makes
// them, 200,000 rows by default), a few of them numbered twice; beside it
// SQLite counting the same rows' keys with GROUP BY ... HAVING.
//
//   cash_duplicates_bench [ROWS] [DIR]
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_cash_book.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/util/cash_duplicates.h"

namespace pa = orv::programs::accounts;
namespace pu = orv::programs::util;
using orv::engine::Value;

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::stol(argv[1]) : 200000;
  namespace fs = std::filesystem;
  bool own = true;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_cashdupbench", own);
  (void)pa::buildDemoCashBook(dir.string(), rows, 0);

  orv::ScriptedUi ui;
  orv::Session session(ui);
  pa::openDemoCompany(session, dir.string());
  orv::engine::Table& tcbl = pa::companyTable(session, "tcbl");
  // Every 10,000th line copied, as a second save of its voucher leaves it.
  {
    std::vector<std::vector<std::pair<std::string, Value>>> copies;
    long n = 0;
    for (tcbl.setOrder(""), tcbl.goTop(); !tcbl.eof(); tcbl.skip())
      if (++n % 10000 == 0) {
        std::vector<std::pair<std::string, Value>> row;
        for (const orv::engine::Field& f : tcbl.fields()) row.emplace_back(f.name, tcbl.value(f.name));
        copies.push_back(std::move(row));
      }
    tcbl.appendRecords(copies);
    tcbl.flush();
  }

  std::size_t keys = 0;
  const double oursMs = orv::bench::medianMs(7, [&] { keys = pu::duplicateCashKeys(tcbl).size(); });

  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE tcbl(unq TEXT, f_mas TEXT)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO tcbl VALUES(?,?)", -1, &insert, nullptr);
  long lines = 0;
  for (tcbl.goTop(); !tcbl.eof(); tcbl.skip(), ++lines) {
    const std::string unq = tcbl.trimmed("unq"), mas = tcbl.trimmed("f_mas");
    sqlite3_bind_text(insert, 1, unq.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, mas.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  long sqliteKeys = 0;
  const double sqliteMs = orv::bench::medianMs(7, [&] {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT unq FROM tcbl WHERE f_mas NOT LIKE '%BBB' GROUP BY unq HAVING COUNT(*) > 1", -1,
                       &q, nullptr);
    sqliteKeys = 0;
    while (sqlite3_step(q) == SQLITE_ROW) ++sqliteKeys;
    sqlite3_finalize(q);
  });
  sqlite3_close(db);

  std::printf("duplicate voucher numbers over %ld cash and bank lines: %.1f ms (%zu keys)\n", lines, oursMs, keys);
  std::printf("sqlite %s GROUP BY unq HAVING COUNT(*) > 1 on the same rows: %.1f ms (%ld keys)\n",
              sqlite3_libversion(), sqliteMs, sqliteKeys);
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}

// The cess update over LINES (1,000,000) purchase lines and DOCS (300,000)
// purchase documents with one summary row each, when nothing changes: one
// pass over the lines by document and category, one over the summary rows;
// beside it SQLite grouping the same lines by document and category.
// Then the purchase bill check list over the same bills.
//
//   utility_bench [LINES] [DOCS] [DIR]
//
// Builds a small demo ledger company in DIR (a fresh temporary folder when
// not given), appends the documents, lines and summary rows (each summary
// row already holding its lines' cess), opens the company as the desktop
// program does and prints the median of 5 runs of each.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/table.h"
#include "lib/amount.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_ledger.h"
#include "programs/accounts/money.h"
#include "programs/util/cess_update.h"
#include "programs/util/error_lists.h"

namespace pa = orv::programs::accounts;
namespace pu = orv::programs::util;
using orv::engine::Value;

namespace {

std::string key(long n, int width) {
  std::string s = std::to_string(n);
  return std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
}

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 1000000;
  const long docs = argc > 2 ? std::stol(argv[2]) : 300000;
  namespace fs = std::filesystem;
  bool own = true;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 3, "orv_utilitybench", own);
  const pa::DemoLedger demo = pa::buildDemoLedger(dir.string(), 100);

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::bench::openDemoLedger(session, dir.string(), demo);
  // The cess of line i is i mod 7 paise-free rupees; each document's
  // summary row holds what its lines add up to.
  std::vector<orv::Amount> cessOf(static_cast<std::size_t>(docs));
  struct LineRow {
    std::string unq;
    orv::Amount cess;
  };
  std::vector<LineRow> made;
  made.reserve(static_cast<std::size_t>(lines));
  for (long i = 0; i < lines; ++i) {
    const long d = i % docs;
    const orv::Amount cess = orv::Amount::fromPaise((i % 7) * 125);
    cessOf[static_cast<std::size_t>(d)] += cess;
    made.push_back({key(d + 1, 6), cess});
  }
  {
    orv::engine::Table& h = pa::companyTable(session, "tpurh");
    orv::engine::Table& l = pa::companyTable(session, "tpurl");
    orv::engine::Table& s = pa::companyTable(session, "tpurh2");
    orv::engine::Table::BatchAppend bh(h), bl(l), bs(s);
    std::vector<std::vector<std::pair<std::string, Value>>> rows;
    auto flush = [&](orv::engine::Table& t) {
      t.appendRecords(rows);
      rows.clear();
    };
    for (long d = 0; d < docs; ++d) {
      rows.push_back({{"unq", Value(key(d + 1, 6))}, {"f_mbook", Value("P01")}, {"date", Value("20240610")},
                      {"billamt", Value(100.0)}});
      if (rows.size() == 10000) flush(h);
    }
    flush(h);
    for (long i = 0; i < lines; ++i) {
      const LineRow& r = made[static_cast<std::size_t>(i)];
      rows.push_back({{"unq", Value(r.unq)}, {"eunq", Value(key(i + 1, 9))}, {"f_mstcat", Value("T01")},
                      {"scstamt", Value(r.cess.text())}});
      if (rows.size() == 10000) flush(l);
    }
    flush(l);
    for (long d = 0; d < docs; ++d) {
      rows.push_back({{"unq", Value(key(d + 1, 6))}, {"f_mstcat", Value("T01")},
                      {"cessamt", Value(cessOf[static_cast<std::size_t>(d)].text())}});
      if (rows.size() == 10000) flush(s);
    }
    flush(s);
  }
  {
    orv::engine::Table& stc = pa::companyTable(session, "stc");
    bool have = false;
    for (stc.goTop(); !stc.eof(); stc.skip()) have = have || stc.trimmed("code") == "T01";
    if (!have) stc.appendRecord({{"code", Value("T01")}, {"name", Value("CESS BENCH")}});
  }

  int changed = -1;
  const double cessMs = orv::bench::medianMs(5, [&] { changed = pu::cessUpdate(session).rowsChanged; });
  std::size_t listed = 0;
  const double listMs = orv::bench::medianMs(5, [&] { listed = pu::purchaseBillErrors(session).size(); });

  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE tpurl(unq TEXT, f_mstcat TEXT, scstamt INTEGER)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO tpurl VALUES(?,'T01',?)", -1, &insert, nullptr);
  for (const LineRow& r : made) {
    sqlite3_bind_text(insert, 1, r.unq.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 2, r.cess.paise());
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  long groups = 0;
  const double sqliteMs = orv::bench::medianMs(5, [&] {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT unq, f_mstcat, SUM(scstamt) FROM tpurl GROUP BY unq, f_mstcat", -1, &q, nullptr);
    groups = 0;
    while (sqlite3_step(q) == SQLITE_ROW) ++groups;
    sqlite3_finalize(q);
  });
  sqlite3_close(db);

  std::printf("cess update, %ld lines, %ld documents, nothing to change: %.1f ms (rows changed %d)\n", lines, docs,
              cessMs, changed);
  std::printf("sqlite %s grouping the lines by document and category: %.1f ms (%ld groups)\n", sqlite3_libversion(),
              sqliteMs, groups);
  std::printf("purchase bill check list over %ld bills: %.1f ms (%zu listed)\n", docs, listMs, listed);
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}

// The trial balance build over a large ledger, beside the plain scans it is
// measured against and SQLite on the same rows.
//
//   trialbld_bench [ROWS] [DIR]
//
// Builds `orv-admin demo --ledger-rows ROWS` (1,000,000 rows over 2,000
// accounts) in DIR (a fresh temporary folder when not given), opens the
// company as the desktop program does, and prints the median of 7 runs of:
// the whole build; a record-order scan summing `amt` per account up to a
// date; query::groupSum doing the same; and SQLite 3 (in memory) with the
// same rows, without an index and with a covering index on
// (account, date, amount).
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <thread>
#include <unordered_map>
#include <vector>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "engine/query.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_ledger.h"
#include "programs/accounts/money.h"
#include "programs/accounts/trialbld.h"
#include "programs/accounts/demo_documents.h"

namespace pa = orv::programs::accounts;

namespace {

double medianMs(int runs, const std::function<void()>& setup, const std::function<void()>& body) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    if (setup) setup();
    auto t0 = std::chrono::steady_clock::now();
    body();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::stol(argv[1]) : 1000000;
  namespace fs = std::filesystem;
  const bool own = argc <= 2;
  const fs::path dir = own ? fs::temp_directory_path() / ("orv_tbbench_" + std::to_string(::getpid())) : fs::path(argv[2]);
  pa::DemoLedger demo;
  auto t0 = std::chrono::steady_clock::now();
  demo = pa::buildDemoLedger(dir.string(), rows);
  std::printf("demo company: %ld ledger rows over %d accounts, built in %.1f s\n", demo.rows, demo.accounts,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());
  const std::string asOn = demo.yearEnd;

  orv::engine::Table& ledger = pa::companyTable(session, "lgr");
  orv::engine::Table& accounts = pa::companyTable(session, "mas");
  const int runs = 7;

  // The whole build, with every stored figure to write (the balances are
  // cleared before each run, outside the timing) and again with the stored
  // figures already current.
  auto clear = [&] {
    for (accounts.goTop(); !accounts.eof(); accounts.skip())
      if (accounts.number("clbal") != 0) accounts.replace("clbal", orv::engine::Value(0.0));
  };
  const double build = medianMs(runs, clear, [&] { pa::trialbld(session, false, asOn); });
  const double rebuild = medianMs(runs, {}, [&] { pa::trialbld(session, false, asOn); });

  // A plain record-order scan through the engine: per-account sum up to a date.
  const int fMas = ledger.fieldIndex("f_mas"), fDate = ledger.fieldIndex("date"), fAmt = ledger.fieldIndex("amt");
  std::size_t groups = 0;
  auto scanBody = [&] {
    // The key is kept in one string, as the hand parse keeps it, so the two
    // differ only in how a row and its fields are reached and read. The
    // amount is read as the reports read it: exact paise from its stored
    // text, strictly (a malformed text still goes to the general reader).
    std::unordered_map<std::string, orv::Amount> sums;
    std::string code;
    ledger.setOrder("");
    for (ledger.goTop(); !ledger.eof(); ledger.skip()) {
      orv::engine::Record r = ledger.record();
      if (r.raw(fDate) > std::string_view(asOn)) continue;
      code.assign(r.raw(fMas));
      sums[code] += orv::programs::accounts::paiseOf(r.raw(fAmt));
    }
    groups = sums.size();
  };
  // The floor: the same sums by a hand parse of the mapped table file (field
  // places from the file's own descriptors, the amount read as whole paise).
  const std::string ledgerFile = ledger.path();
  const int fd = ::open(ledgerFile.c_str(), O_RDONLY);
  struct stat st {};
  ::fstat(fd, &st);
  const auto* file = static_cast<const char*>(::mmap(nullptr, st.st_size, PROT_READ, MAP_SHARED, fd, 0));
  std::uint32_t recordCount;
  std::uint16_t headerLength, recordLength;
  std::memcpy(&recordCount, file + 4, 4);
  std::memcpy(&headerLength, file + 8, 2);
  std::memcpy(&recordLength, file + 10, 2);
  int masAt = 0, masWidth = 0, dateAt = 0, amtAt = 0, amtWidth = 0;
  for (int at = 32, offset = 1; file[at] != 0x0D; at += 32) {
    const std::string name(file + at, strnlen(file + at, 11));
    const int width = static_cast<unsigned char>(file[at + 16]);
    if (name == "F_MAS") masAt = offset, masWidth = width;
    if (name == "DATE") dateAt = offset;
    if (name == "AMT") amtAt = offset, amtWidth = width;
    offset += width;
  }
  std::size_t handGroups = 0;
  auto handBody = [&] {
    std::unordered_map<std::string, long long> sums;
    std::string code;
    for (std::uint32_t n = 0; n < recordCount; ++n) {
      const char* r = file + headerLength + std::size_t{n} * recordLength;
      if (r[0] != ' ' || std::memcmp(r + dateAt, asOn.data(), 8) > 0) continue;
      long long v = 0;
      bool negative = false;
      for (const char* c = r + amtAt; c < r + amtAt + amtWidth; ++c)
        if (*c == '-') negative = true;
        else if (*c >= '0' && *c <= '9') v = v * 10 + (*c - '0');
      code.assign(r + masAt, masWidth);
      sums[code] += negative ? -v : v;
    }
    handGroups = sums.size();
  };
  // The scan and the floor alternate, round by round, so a busy machine
  // slows both alike; the ratio is the median of the rounds' ratios.
  double scan = 0, hand = 0, scanRatio = 0;
  {
    std::vector<double> scans, hands, ratios;
    for (int i = 0; i < 3 * runs; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      scanBody();
      auto t1 = std::chrono::steady_clock::now();
      handBody();
      auto t2 = std::chrono::steady_clock::now();
      scans.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      hands.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
      ratios.push_back(scans.back() / hands.back());
    }
    for (auto* v : {&scans, &hands, &ratios}) std::sort(v->begin(), v->end());
    scan = scans[scans.size() / 2];
    hand = hands[hands.size() / 2];
    scanRatio = ratios[ratios.size() / 2];
  }
  ::munmap(const_cast<char*>(file), st.st_size);
  ::close(fd);
  std::size_t grouped = 0;
  const double groupSum = medianMs(runs, {}, [&] {
    auto out = orv::engine::query::groupSum(ledger, {"f_mas"}, {"amt"}, [&](const orv::engine::Record& r) {
      return r.raw(fDate) <= std::string_view(asOn);
    });
    grouped = out->recordCount();
  });

  // SQLite on the same rows.
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  check(sqlite3_exec(db, "CREATE TABLE zlgr(f_mas TEXT, date TEXT, amt REAL)", nullptr, nullptr, nullptr), db, "create");
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO zlgr VALUES(?,?,?)", -1, &insert, nullptr);
  for (ledger.goTop(); !ledger.eof(); ledger.skip()) {
    orv::engine::Record r = ledger.record();
    const std::string mas = r.trimmed("f_mas"), date = r.text("date");
    sqlite3_bind_text(insert, 1, mas.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 3, r.number(fAmt));
    check(sqlite3_step(insert), db, "insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  auto sqliteSums = [&] {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT f_mas, SUM(amt) FROM zlgr WHERE date <= ? GROUP BY f_mas", -1, &q, nullptr);
    sqlite3_bind_text(q, 1, asOn.c_str(), -1, SQLITE_TRANSIENT);
    std::size_t n = 0;
    while (sqlite3_step(q) == SQLITE_ROW) ++n;
    sqlite3_finalize(q);
    return n;
  };
  std::size_t sqliteGroups = 0;
  const double sqliteNoIndex = medianMs(runs, {}, [&] { sqliteGroups = sqliteSums(); });
  check(sqlite3_exec(db, "CREATE INDEX covering ON zlgr(f_mas, date, amt)", nullptr, nullptr, nullptr), db, "index");
  const double sqliteIndex = medianMs(runs, {}, [&] { sqliteGroups = sqliteSums(); });
  sqlite3_close(db);

  std::printf("sqlite %s, %u hardware threads, median of %d runs\n", sqlite3_libversion(),
              std::thread::hardware_concurrency(), runs);
  std::printf("%-62s %9.1f ms\n", "trialbld, whole, every stored figure rewritten", build);
  std::printf("%-62s %9.1f ms\n", "trialbld, whole, stored figures already current", rebuild);
  std::printf("%-62s %9.1f ms  (%zu accounts)\n", "record-order scan through the engine (goTop/skip)", scan, groups);
  std::printf("%-62s %9.1f ms  (%zu accounts; the scan %.2fx this, median of rounds)\n",
              "hand parse of the mapped file (the floor)", hand, handGroups, scanRatio);
  std::printf("%-62s %9.1f ms  (%zu accounts, %.2fx the scan)\n", "query::groupSum", groupSum, grouped, groupSum / scan);
  std::printf("%-62s %9.1f ms  (%zu accounts)\n", "SQLite, no index", sqliteNoIndex, sqliteGroups);
  std::printf("%-62s %9.1f ms\n", "SQLite, covering index (f_mas, date, amt)", sqliteIndex);
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}

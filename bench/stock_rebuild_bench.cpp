// The stock rebuild over many document lines, beside a hand parse of the
// mapped line files and SQLite on the same rows.
//
//   stock_rebuild_bench [LINES] [DIR]
//
// Builds `orv-admin demo --line-rows LINES` (1,000,000 purchase, sales and
// challan lines over 2,000 products and three branches, three in ten
// products kept per serial with a serial row per line) in DIR (a fresh
// temporary folder when not given), opens the company as the desktop
// program does, and prints the median of 5 runs of: the whole rebuild,
// written (the runs alternate two dates, so each one rewrites nearly every
// running figure, every serial's among them); the rebuild again when the
// figures are already what it counts; the same count by the check, which
// writes nothing; a
// hand parse of the mapped line files summing qty per product, pack and
// branch (the floor); and SQLite 3 in memory, GROUP BY without an index.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/stock/stock_demo.h"
#include "stock_bench_demo.h"
#include "programs/stock/stock_rebuild.h"

#include <ctime>

// The process's CPU time (every thread, user and system) so far, in ms.
inline double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

namespace ps = orv::programs::stock;

namespace {

double medianMs(int runs, const std::function<void(int)>& body) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    body(i);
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

// One mapped table file with the places of the fields the sums read.
struct Mapped {
  const char* file = nullptr;
  std::size_t size = 0;
  std::uint32_t count = 0;
  std::uint16_t header = 0, length = 0;
  std::unordered_map<std::string, std::pair<int, int>> at;  // name -> offset, width
  explicit Mapped(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st {};
    ::fstat(fd, &st);
    size = static_cast<std::size_t>(st.st_size);
    file = static_cast<const char*>(::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0));
    ::close(fd);
    std::memcpy(&count, file + 4, 4);
    std::memcpy(&header, file + 8, 2);
    std::memcpy(&length, file + 10, 2);
    for (int p = 32, offset = 1; file[p] != 0x0D; p += 32) {
      const int width = static_cast<unsigned char>(file[p + 16]);
      at[std::string(file + p, strnlen(file + p, 11))] = {offset, width};
      offset += width;
    }
  }
  ~Mapped() { ::munmap(const_cast<char*>(file), size); }
};

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 1000000;
  namespace fs = std::filesystem;
  const fs::path dir =
      argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / ("orv_stbench_" + std::to_string(::getpid()));
  auto t0 = std::chrono::steady_clock::now();
  const ps::DemoLines demo = orv::bench::stockDemoLines(dir.string(), lines);
  std::printf("demo company: %ld line rows, %ld serial rows over %d products, built in %.1f s\n", demo.lines,
              demo.serialRows, demo.products,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::bench::openStockDemo(session, dir.string(), demo);
  const int runs = std::getenv("ORV_BENCH_RUNS") ? std::atoi(std::getenv("ORV_BENCH_RUNS")) : 5;
  // ORV_BENCH_ONLY=steady times the rebuild with the figures current alone (for profiling).
  if (std::getenv("ORV_BENCH_ONLY") && std::string(std::getenv("ORV_BENCH_ONLY")) == "steady") {
    ps::RebuildResult first = ps::stprdupd(session, "", "stkrpt");
    const double cpu0 = cpuMs();
    const double steady = medianMs(runs, [&](int) { first = ps::stprdupd(session, "", "stkrpt"); });
    std::printf("stock rebuild, figures current %.1f ms (CPU %.1f ms a run; %ld rows counted, %ld written)\n", steady,
                (cpuMs() - cpu0) / runs, first.rowsCounted, first.rowsWritten);
    if (argc <= 2) fs::remove_all(dir);
    return 0;
  }

  // ORV_BENCH_ONLY=rewrite times the rebuild at two dates in turn alone, so
  // each run rewrites the figures the one before left (for profiling).
  if (std::getenv("ORV_BENCH_ONLY") && std::string(std::getenv("ORV_BENCH_ONLY")) == "rewrite") {
    ps::RebuildResult first = ps::stprdupd(session, "", "stkrpt");
    const double cpu0 = cpuMs();
    const double rewrite =
        medianMs(runs, [&](int i) { first = ps::stprdupd(session, i % 2 ? "" : "20000101", "stkrpt"); });
    std::printf("stock rebuild, figures rewritten %.1f ms (CPU %.1f ms a run; %ld rows counted, %ld written)\n",
                rewrite, (cpuMs() - cpu0) / runs, first.rowsCounted, first.rowsWritten);
    if (argc <= 2) fs::remove_all(dir);
    return 0;
  }

  // Two dates, so that every run rewrites the figures the one before left.
  ps::RebuildResult last;
  const double rebuild = medianMs(runs, [&](int i) { last = ps::stprdupd(session, i % 2 ? "20000101" : "", "stkrpt"); });
  const long rewritten = last.rowsWritten;
  last = ps::stprdupd(session, "", "stkrpt");
  const double steady = medianMs(runs, [&](int) { last = ps::stprdupd(session, "", "stkrpt"); });
  std::printf("rebuild: %ld rows counted; %ld stock rows written by a run after the other date, %ld by a run of the "
              "same date; %zu notes\n",
              last.rowsCounted, rewritten, last.rowsWritten, last.notes.size());
  std::size_t differences = 0;
  const double checkRun = medianMs(runs, [&](int) { differences = ps::stockDifferences(session, "").size(); });

  // The floor: qty summed per product, pack and branch straight from the
  // mapped line files (the quantity read as thousandths).
  std::vector<std::string> files;
  for (const char* alias : {"tpurl", "twsll", "topenl"}) files.push_back(session.workspace().byAlias(alias)->path());
  std::size_t groups = 0;
  const double hand = medianMs(runs, [&](int) {
    std::unordered_map<std::string, long long> sums;
    std::string key;
    for (const std::string& path : files) {
      Mapped m(path);
      const auto [prdAt, prdW] = m.at["F_MPRD"];
      const auto [pckAt, pckW] = m.at["F_MPACK"];
      const auto [brAt, brW] = m.at["F_MBRNCH"];
      const auto [qtyAt, qtyW] = m.at["QTY"];
      const auto [bookAt, bookW] = m.at["F_MBOOK"];
      for (std::uint32_t n = 0; n < m.count; ++n) {
        const char* r = m.file + m.header + std::size_t{n} * m.length;
        if (r[0] != ' ') continue;
        long long v = 0;
        bool negative = false, point = false;
        int decimals = 0;
        for (const char* c = r + qtyAt; c < r + qtyAt + qtyW; ++c) {
          if (*c == '-') negative = true;
          else if (*c == '.') point = true;
          else if (*c >= '0' && *c <= '9') {
            v = v * 10 + (*c - '0');
            if (point) ++decimals;
          }
        }
        while (decimals++ < 3) v *= 10;
        if (negative) v = -v;
        if (r[bookAt] == 'S') v = -v;
        key.assign(r + prdAt, prdW).append(r + pckAt, pckW).append(r + brAt, brW);
        sums[key] += v;
      }
      (void)bookW;
    }
    groups = sums.size();
  });

  // SQLite on the same rows, loaded outside the timing.
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  check(sqlite3_exec(db, "CREATE TABLE lines(prd TEXT, pack TEXT, branch TEXT, qty REAL)", nullptr, nullptr, nullptr),
        db, "create");
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO lines VALUES(?,?,?,?)", -1, &insert, nullptr);
  for (const char* alias : {"tpurl", "twsll", "topenl"}) {
    orv::engine::Table& t = *session.workspace().byAlias(alias);
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip()) {
      const orv::engine::Record r = t.record();
      const std::string prd = r.trimmed("f_mprd"), pack = r.trimmed("f_mpack"), branch = r.trimmed("f_mbrnch");
      const double q = r.number("qty") * (r.trimmed("f_mbook")[0] == 'S' ? -1 : 1);
      sqlite3_bind_text(insert, 1, prd.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, pack.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, branch.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 4, q);
      check(sqlite3_step(insert), db, "insert");
      sqlite3_reset(insert);
    }
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  std::size_t sqlGroups = 0;
  const double sqlite = medianMs(runs, [&](int) {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT prd, pack, branch, SUM(qty) FROM lines GROUP BY prd, pack, branch", -1, &q, nullptr);
    std::size_t n = 0;
    while (sqlite3_step(q) == SQLITE_ROW) ++n;
    sqlite3_finalize(q);
    sqlGroups = n;
  });
  sqlite3_close(db);

  std::printf("median of %d runs:\n", runs);
  std::printf("  stock rebuild, figures rewritten %9.1f ms\n", rebuild);
  std::printf("  stock rebuild, figures current   %9.1f ms\n", steady);
  std::printf("  stock check (%zu differences)     %9.1f ms\n", differences, checkRun);
  std::printf("  hand parse of the line files     %9.1f ms  (%zu groups)\n", hand, groups);
  std::printf("  SQLite in memory, GROUP BY       %9.1f ms  (%zu groups)\n", sqlite, sqlGroups);
  session.workspace().closeAll();
  if (argc <= 2) fs::remove_all(dir);
  return 0;
}

// Engine speed: the index alone, then a whole table (docs/performance.md).
// Run: build-bench/bench/engine_bench  (see docs/performance.md for the build)
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/cdx_file.h"
#include "engine/key.h"
#include "engine/ordered_index.h"
#include "engine/number.h"
#include "engine/table.h"

namespace {

using namespace orv::engine;
namespace fs = std::filesystem;

// Record numbers run from 1 to kRows throughout, while the sample vectors are indexed from 0, so
// record r takes its keys from index r - 1.
constexpr std::uint32_t kRows = 200000;

// Three tags shaped like the catalogue's: a 10-character code, a number, and
// date + code + unq (26 characters), keys arriving in random order.
struct TagKeys {
  // Three parallel vectors of equal length: index i holds the code, amount and dated key of record
  // i + 1.
  std::vector<std::string> code, amount, dated;
};

// The keys are built on the first call and shared by reference afterwards. A benchmark that calls
// this before its timing loop keeps the generation out of the measurement, and the fixed seed
// gives repeated runs of one build the same keys.
const TagKeys& sampleKeys() {
  static const TagKeys keys = [] {
    TagKeys k;
    std::mt19937 rng(42);
    // A shuffle of 1..kRows gives every row its own number, so codes are unique yet arrive
    // unsorted. The same number ends the dated key and makes that unique too.
    std::vector<std::uint32_t> perm(kRows);
    std::iota(perm.begin(), perm.end(), 1);
    std::shuffle(perm.begin(), perm.end(), rng);
    char buf[64];
    for (std::uint32_t i = 0; i < kRows; ++i) {
      std::snprintf(buf, sizeof buf, "C%09u", perm[i]);
      k.code.emplace_back(buf);
      // Amounts run from -10000.00 to 9999.99 in steps of a hundredth: a draw of 1234567 becomes
      // 12345.67 - 10000 = 2345.67. Nothing prevents two rows from drawing the same amount.
      k.amount.push_back(numberKey(static_cast<double>(rng() % 2000000) / 100 - 10000));
      // The parts are 8 characters of date, 10 of code (C and nine digits) and 8 of row number, 26
      // in all. Days stop at 28, so every month yields a valid date. rowValues cuts the key at
      // these same positions.
      std::snprintf(buf, sizeof buf, "2026%02u%02uC%09u%08u", static_cast<unsigned>(1 + rng() % 12), static_cast<unsigned>(1 + rng() % 28),
                    static_cast<unsigned>(rng() % 5000), perm[i]);
      k.dated.emplace_back(buf);
    }
    return k;
  }();
  return keys;
}

struct ThreeTags {
  // The widths must match what sampleKeys produces: 10 characters for a code, kNumberKeyWidth for
  // a numberKey result and 26 for a dated key.
  OrderedIndex code{"code", 10}, amount{"amount", kNumberKeyWidth, true}, dated{"date", 26};
};

void fill(ThreeTags& t) {
  const TagKeys& k = sampleKeys();
  for (std::uint32_t r = 1; r <= kRows; ++r) {
    t.code.set(r, k.code[r - 1]);
    t.amount.set(r, k.amount[r - 1]);
    t.dated.set(r, k.dated[r - 1]);
  }
}

// Rows a second inserted with all three tags kept current.
void BM_IndexInsert3Tags(benchmark::State& state) {
  // Called for its side effect: without it the first timed fill would also pay for generating the
  // keys.
  sampleKeys();
  for (auto _ : state) {
    ThreeTags t;
    fill(t);
    benchmark::DoNotOptimize(t.code.size());
  }
  // A row counts as one item although it sets a key in three indexes. Constructing and destroying
  // the indexes falls inside the timed loop as well.
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kRows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IndexInsert3Tags)->Unit(benchmark::kMillisecond);

// One tag updated in place: a record's key replaced by another random key.
void BM_IndexReplaceKey(benchmark::State& state) {
  static ThreeTags t;
  // The library may call this function several times while it settles on an iteration count. The
  // static flag's initializer runs fill once, before the loop, and later calls reuse the filled
  // indexes.
  static bool filled = (fill(t), true);
  (void)filled;
  std::mt19937 rng(7);
  const TagKeys& k = sampleKeys();
  for (auto _ : state) {
    std::uint32_t r = 1 + rng() % kRows;
    // The new key may come from another row, so several records can end up sharing one key.
    // Changes stay in the static index from one call of this function to the next, which is why
    // the seek benchmarks fill indexes of their own.
    t.dated.set(r, k.dated[rng() % kRows]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IndexReplaceKey);

void BM_IndexSeekExact(benchmark::State& state) {
  static ThreeTags t;
  static bool filled = (fill(t), true);
  (void)filled;
  const TagKeys& k = sampleKeys();
  std::mt19937 rng(9);
  std::size_t found = 0;
  for (auto _ : state) {
    auto r = t.dated.seek(k.dated[rng() % kRows], CompareMode::Exact);
    // Each key sought was put in by fill and this function's index is not changed afterwards, so
    // every seek has to succeed. The count is compared with the iterations after the loop, and one
    // miss marks the run as failed.
    found += r.found;
    benchmark::DoNotOptimize(r);
  }
  if (static_cast<benchmark::IterationCount>(found) != state.iterations()) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IndexSeekExact);

void BM_IndexSeekPrefix(benchmark::State& state) {
  static ThreeTags t;
  static bool filled = (fill(t), true);
  (void)filled;
  const TagKeys& k = sampleKeys();
  std::mt19937 rng(11);
  for (auto _ : state) {
    // Six characters leave four digits open: C000123456 is cut to C00012, which matches the codes
    // of 120000 to 129999, up to 10,000 entries. The view points into the static sample keys, so
    // it stays valid during the seek and copies nothing.
    auto r = t.code.seek(std::string_view(k.code[rng() % kRows]).substr(0, 6), CompareMode::Prefix);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IndexSeekPrefix);

// Walking a whole tag in its order, reading each record number.
void BM_IndexScan(benchmark::State& state) {
  static ThreeTags t;
  static bool filled = (fill(t), true);
  (void)filled;
  for (auto _ : state) {
    // The sum needs 64 bits: record numbers 1 to 200,000 add up to 20,000,100,000. Handing it to
    // DoNotOptimize keeps the compiler from dropping the walk.
    std::uint64_t sum = 0;
    for (auto p = t.dated.begin(); p != OrderedIndex::end(); p = t.dated.next(p))
      sum += t.dated.recnoAt(p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_IndexScan)->Unit(benchmark::kMillisecond);

// Reindex of three tags from (recno, key) pairs: one sort each.
void BM_IndexBuild3Tags(benchmark::State& state) {
  const TagKeys& k = sampleKeys();
  // The pairs are laid out in record order, so their keys are unsorted. They are prepared before
  // the loop, which leaves the building and the life of the indexes to be timed.
  std::vector<std::pair<std::uint32_t, std::string>> a, b, c;
  for (std::uint32_t r = 1; r <= kRows; ++r) {
    a.emplace_back(r, k.code[r - 1]);
    b.emplace_back(r, k.amount[r - 1]);
    c.emplace_back(r, k.dated[r - 1]);
  }
  for (auto _ : state) {
    ThreeTags t;
    t.code.build(a);
    t.amount.build(b);
    t.dated.build(c);
    benchmark::DoNotOptimize(t.dated.size());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_IndexBuild3Tags)->Unit(benchmark::kMillisecond);

// Set once the temporary folder exists. main tests it before cleaning up, because calling
// benchFolder there after a run that needed no files would create a folder just to delete it.
bool folderMade = false;

std::string benchFolder() {
  static const std::string dir = [] {
    // mkdtemp writes the unique name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal. The static makes one folder serve the whole run, and a
    // failure aborts.
    char tmpl[] = "/tmp/orv_bench_XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    folderMade = true;
    return std::string(tmpl);
  }();
  return dir;
}

// Opening a current .cdx of three 200,000-entry tags and the first seek.
void BM_CdxLoadAndFirstSeek(benchmark::State& state) {
  const std::string path = benchFolder() + "/index.cdx";
  {
    // The snapshot is written before the timing starts, and these indexes are destroyed at the end
    // of the block. What the loop seeks in therefore comes from the file.
    ThreeTags t;
    fill(t);
    CdxFile cdx(path);
    cdx.writeSnapshot(1, kRows, {{&t.code, "code"}, {&t.amount, "-amount"}, {&t.dated, "date+cd+unq"}});
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
  }
  const TagKeys& k = sampleKeys();
  for (auto _ : state) {
    // A new CdxFile each time means that every iteration loads again. An empty result must leave
    // the loop before snap is dereferenced. tags[0] is the code index because it was first in the
    // list written above.
    CdxFile cdx(path);
    auto snap = cdx.load();
    if (!snap) {
      state.SkipWithError(cdx.problem().c_str());
      break;
    }
    auto r = snap->tags[0].index.seek(k.code[17], CompareMode::Exact);
    if (!r.found) state.SkipWithError("first seek missed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_CdxLoadAndFirstSeek)->Unit(benchmark::kMillisecond);

void BM_CdxWriteSnapshot(benchmark::State& state) {
  const std::string path = benchFolder() + "/written.cdx";
  ThreeTags t;
  fill(t);
  // The indexes are filled once outside the loop. Each iteration opens the same path and writes
  // the full snapshot of three tags again, so after the first one it works on an existing file.
  for (auto _ : state) {
    CdxFile cdx(path);
    cdx.writeSnapshot(1, kRows, {{&t.code, "code"}, {&t.amount, "-amount"}, {&t.dated, "date+cd+unq"}});
  }
}
BENCHMARK(BM_CdxWriteSnapshot)->Unit(benchmark::kMillisecond);

void BM_CdxAppendChange(benchmark::State& state) {
  const std::string path = benchFolder() + "/log.cdx";
  OrderedIndex one("code", 10);
  // The log starts from a snapshot of an empty index. This CdxFile is a temporary, gone by the end
  // of the statement, before the next line opens the same path for the timed appends.
  CdxFile(path).writeSnapshot(1, 0, {{&one, "code"}});
  CdxFile cdx(path);
  std::uint32_t r = 0;
  for (auto _ : state) cdx.appendChange(++r);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CdxAppendChange);

// Memory of three loaded tags (bytes per row, all tags together).
void BM_IndexMemory(benchmark::State& state) {
  ThreeTags t;
  fill(t);
  // The loop is a formality, as the result lies in the counters. bytes_per_row can be read against
  // key_bytes_per_row, the 10 + 8 + 26 = 44 bytes that the bare keys would take.
  for (auto _ : state) benchmark::DoNotOptimize(t.code.size());
  double bytes = static_cast<double>(t.code.memoryBytes() + t.amount.memoryBytes() + t.dated.memoryBytes());
  state.counters["bytes_per_row"] = bytes / kRows;
  state.counters["key_bytes_per_row"] = 10 + 8 + 26;
}
BENCHMARK(BM_IndexMemory)->Iterations(1);

// ---- a whole table: 200,000 rows of 10 fields (120 bytes a row), 3 tags.

std::vector<Field> tableFields() {
  // Field positions matter: the tag keys and the scans read by number, with 0 code, 2 to 4 date,
  // cd and unq, 5 amt and 7 vn. Moving or inserting a field means changing those numbers too. The
  // widths add up to 119.
  return {{"code", 'C', 10, 0}, {"name", 'C', 30, 0}, {"date", 'C', 8, 0}, {"cd", 'C', 10, 0},
          {"unq", 'C', 8, 0},   {"amt", 'N', 12, 2},  {"qty", 'N', 10, 3}, {"vn", 'N', 6, 0},
          {"flag", 'L', 1, 0},  {"note", 'C', 24, 0}};
}

std::vector<TagDef> tableTags() {
  std::vector<TagDef> tags(3);
  tags[0].name = "code";
  tags[0].key = [](const Record& r) { return r.text(0); };
  tags[0].definition = "code";
  tags[1].name = "amt";
  tags[1].key = [](const Record& r) { return numberKey(r.number(5)); };
  tags[1].keyWidth = kNumberKeyWidth;
  tags[1].descending = true;
  tags[1].definition = "-amt";
  tags[2].name = "date";
  // Fields of 8, 10 and 8 characters join into the same 26-character layout as the sample's dated
  // keys, which lets the table benchmarks seek with those keys directly.
  tags[2].key = [](const Record& r) { return r.text(2) + r.text(3) + r.text(4); };
  tags[2].definition = "date+cd+unq";
  return tags;
}

// The values of row i (1-based), keys in random order.
std::vector<std::pair<std::string, Value>> rowValues(std::uint32_t i) {
  const TagKeys& k = sampleKeys();
  const std::string& dated = k.dated[i - 1];
  // Code, dated parts and amount are taken back from the sample keys, so a tag rebuilt from the
  // row equals the sample key of the same row. qty fits three decimals exactly (row 1001 gives 1 /
  // 8 = 0.125), and vn stays below 99,999, within its six places.
  return {{"code", Value(k.code[i - 1])},
          {"name", Value("Customer name " + std::to_string(i))},
          {"date", Value(dated.substr(0, 8))},
          {"cd", Value(dated.substr(8, 10))},
          {"unq", Value(dated.substr(18, 8))},
          {"amt", Value(numberFromKey(k.amount[i - 1]))},
          {"qty", Value(static_cast<double>(i % 1000) / 8)},
          {"vn", Value(static_cast<double>(i % 99999))},
          {"flag", Value(i % 2 == 0)},
          {"note", Value("note")}};
}

// The append benchmarks delete and rebuild this file, and openTable later reads whatever they
// left. They are registered ahead of the readers; an append placed after them would remove the
// file while sharedTable still has it open.
std::string tablePath() { return benchFolder() + "/sales.dbf"; }

// Appending every row with the three tags kept current (a fresh file each time).
void BM_TableAppend3Tags(benchmark::State& state) {
  sampleKeys();
  std::vector<std::vector<std::pair<std::string, Value>>> rows;
  // The rows are prepared in advance so that formatting strings and converting keys is not counted
  // as append time.
  for (std::uint32_t i = 1; i <= kRows; ++i) rows.push_back(rowValues(i));
  for (auto _ : state) {
    // The index file has to go with the table, or the new table would meet an index of the old
    // one. Removing a file that does not exist is no error, so the first pass needs no check.
    // Removal and creation are timed here, unlike in appendRecords.
    fs::remove(tablePath());
    fs::remove(CdxFile::pathFor(tablePath()));
    auto t = Table::create(tablePath(), tableFields());
    t->defineTags(tableTags());
    for (std::uint32_t i = 1; i <= kRows; ++i) {
      t->appendBlank();
      t->replace(rows[i - 1]);
    }
    t->flush();
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kRows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TableAppend3Tags)->Unit(benchmark::kMillisecond)->Iterations(2);

// Appending with appendRecord (one write, keyed once), as entry screens and
// posting add rows; `shared` opens the table shared as a seat does.
void appendRecords(benchmark::State& state, bool shared) {
  sampleKeys();
  std::vector<std::vector<std::pair<std::string, Value>>> rows;
  for (std::uint32_t i = 1; i <= kRows; ++i) rows.push_back(rowValues(i));
  for (auto _ : state) {
    // Deleting, creating and reopening the table are left out of the measurement; the appends, the
    // flush and the closing of the table at the end of the iteration are in it.
    state.PauseTiming();
    fs::remove(tablePath());
    fs::remove(CdxFile::pathFor(tablePath()));
    auto t = Table::create(tablePath(), tableFields());
    t->defineTags(tableTags());
    if (shared) {
      // The table is closed before it is opened again. With the assignment alone, Table::open
      // would run while the first object still held the file.
      t.reset();
      t = Table::open(tablePath());
      t->defineTags(tableTags());
    }
    state.ResumeTiming();
    for (std::uint32_t i = 1; i <= kRows; ++i) t->appendRecord(rows[i - 1]);
    t->flush();
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kRows), benchmark::Counter::kIsRate);
}
// Shared appends of a seat that posts many rows at once: the header lock is
// taken once for the whole batch (Table::BatchAppend) instead of once a row.
void BM_TableAppendRecord3TagsSharedBatch(benchmark::State& state) {
  sampleKeys();
  std::vector<std::vector<std::pair<std::string, Value>>> rows;
  for (std::uint32_t i = 1; i <= kRows; ++i) rows.push_back(rowValues(i));
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(tablePath());
    fs::remove(CdxFile::pathFor(tablePath()));
    { Table::create(tablePath(), tableFields())->defineTags(tableTags()); }
    auto t = Table::open(tablePath());
    t->defineTags(tableTags());
    state.ResumeTiming();
    {
      // The inner block ends the batch before the flush, so the rows are flushed after the batch's
      // destructor has run. Both are timed.
      Table::BatchAppend batch(*t);
      for (std::uint32_t i = 1; i <= kRows; ++i) t->appendRecord(rows[i - 1]);
    }
    t->flush();
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kRows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TableAppendRecord3TagsSharedBatch)->Unit(benchmark::kMillisecond)->Iterations(2);

// BENCHMARK registers a function that takes the state alone, so these two wrappers fix the shared
// flag.
void BM_TableAppendRecord3Tags(benchmark::State& state) { appendRecords(state, false); }
void BM_TableAppendRecord3TagsShared(benchmark::State& state) { appendRecords(state, true); }
BENCHMARK(BM_TableAppendRecord3Tags)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TableAppendRecord3TagsShared)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same without tags: what the table itself costs a row.
void BM_TableAppendNoTags(benchmark::State& state) {
  std::vector<std::vector<std::pair<std::string, Value>>> rows;
  for (std::uint32_t i = 1; i <= kRows; ++i) rows.push_back(rowValues(i));
  // A path of its own, with no tags defined. The rows and the appendBlank and replace calls are
  // those of BM_TableAppend3Tags, so the difference between the two results is the cost of the
  // tags.
  const std::string path = benchFolder() + "/plain.dbf";
  for (auto _ : state) {
    fs::remove(path);
    auto t = Table::create(path, tableFields());
    for (std::uint32_t i = 1; i <= kRows; ++i) {
      t->appendBlank();
      t->replace(rows[i - 1]);
    }
    t->flush();
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kRows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TableAppendNoTags)->Unit(benchmark::kMillisecond)->Iterations(2);

// The table the reading benchmarks share, opened shared with its tags;
// closed by main before the folder goes.
std::unique_ptr<Table> sharedTable;

Table& openTable() {
  if (!sharedTable) sharedTable = [] {
    // The file is normally there from the append benchmarks. When a filter has skipped them it is
    // built here with the same rows, and the writer is closed at the end of this block, before the
    // table is opened for reading.
    if (!fs::exists(tablePath())) {
      auto w = Table::create(tablePath(), tableFields());
      w->defineTags(tableTags());
      for (std::uint32_t i = 1; i <= kRows; ++i) {
        w->appendBlank();
        w->replace(rowValues(i));
      }
      w->flush();
    }
    auto r = Table::open(tablePath());
    r->defineTags(tableTags());
    return r;
  }();
  return *sharedTable;
}

void BM_TableSeek(benchmark::State& state) {
  Table& t = openTable();
  // The shared table keeps its order and position from one benchmark to the next, so each reader
  // sets the order it needs before its loop.
  t.setOrder("date");
  const TagKeys& k = sampleKeys();
  std::mt19937 rng(5);
  std::size_t found = 0;
  for (auto _ : state) found += t.seek(k.dated[rng() % kRows]);
  if (static_cast<benchmark::IterationCount>(found) != state.iterations())
    state.SkipWithError("a key was not found");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableSeek);

void BM_TableSeekNumber(benchmark::State& state) {
  Table& t = openTable();
  t.setOrder("amt");
  const TagKeys& k = sampleKeys();
  std::mt19937 rng(6);
  // The tag holds encoded keys while seekNumber takes a plain number, hence the conversion back.
  // Several rows may share an amount, and the result is not checked here.
  for (auto _ : state) benchmark::DoNotOptimize(t.seekNumber(numberFromKey(k.amount[rng() % kRows])));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableSeekNumber);

// Record order, reading one number and one text field of every row.
void BM_TableRecordScan(benchmark::State& state) {
  Table& t = openTable();
  t.setOrder("");
  // The 119 bytes of the fields plus the one-byte deletion mark that starts a dBASE record.
  const std::size_t rowBytes = 120;
  for (auto _ : state) {
    double sum = 0;
    std::size_t n = 0;
    for (t.goTop(); !t.eof(); t.skip()) {
      Record r = t.record();
      sum += r.number(5);
      n += r.text(0).size();
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * kRows * rowBytes);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TableRecordScan)->Unit(benchmark::kMillisecond);

// The same through scanWhile (no per-row positioning call).
void BM_TableRecordScanWhile(benchmark::State& state) {
  Table& t = openTable();
  t.setOrder("");
  const std::size_t rowBytes = 120;
  for (auto _ : state) {
    double sum = 0;
    t.goTop();
    // The condition is true for every row, so the scan ends at the last one. goTop has to come
    // first in each pass, since the previous pass left the table at its end.
    t.scanWhile([](const Record&) { return true; }, [&](const Record& r) { sum += r.number(5); });
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kRows * rowBytes);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TableRecordScanWhile)->Unit(benchmark::kMillisecond);

// Tag order: every row, reading its record number.
void BM_TableTagScan(benchmark::State& state) {
  Table& t = openTable();
  t.setOrder("date");
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (t.goTop(); !t.eof(); t.skip()) sum += t.recno();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TableTagScan)->Unit(benchmark::kMillisecond);

// Open with a current .cdx, attach the tags, and the first seek.
void BM_TableOpenFirstSeek(benchmark::State& state) {
  // Makes sure that the table and its index file exist before the loop opens them again. Each
  // iteration then uses a second Table on the same file, and closing it is part of the time.
  openTable();
  const TagKeys& k = sampleKeys();
  for (auto _ : state) {
    auto t = Table::open(tablePath());
    t->defineTags(tableTags());
    t->setOrder("code");
    if (!t->seek(k.code[12345])) state.SkipWithError("first seek missed");
  }
}
BENCHMARK(BM_TableOpenFirstSeek)->Unit(benchmark::kMillisecond);

// Reindex of the three tags (exclusive use).
void BM_TableReindex(benchmark::State& state) {
  openTable();
  // The shared table stays open on the original file, so exclusive use needs a copy. Copying,
  // opening and defining the tags happen before the loop, which times reindex alone.
  const std::string copy = benchFolder() + "/reindex.dbf";
  fs::copy_file(tablePath(), copy, fs::copy_options::overwrite_existing);
  auto t = Table::open(copy, OpenMode::Exclusive);
  t->defineTags(tableTags());
  for (auto _ : state) t->reindex();
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TableReindex)->Unit(benchmark::kMillisecond);

// A ledger of 1,000,000 rows with four tags (account code, descending
// amount, date + code + voucher, voucher), reindexed under exclusive use.
constexpr std::uint32_t kLedgerRows = 1000000;

std::vector<TagDef> ledgerTags() {
  std::vector<TagDef> tags = tableTags();
  TagDef unq;
  unq.name = "unq";
  // Both fields enter at full width, 8 + 6 = 14 characters, so rows with the same unq follow each
  // other by vn.
  unq.key = [](const Record& r) { return r.text(4) + r.text(7); };
  unq.definition = "unq+vn";
  tags.push_back(std::move(unq));
  return tags;
}

const std::string& ledgerPath() {
  // Built on the first call and kept for later ones. No tags are defined while the rows are
  // written; the benchmark defines them when it opens the file.
  static const std::string path = [] {
    std::string p = benchFolder() + "/ledger.dbf";
    auto t = Table::create(p, tableFields());
    std::mt19937 rng(7);
    char code[16], date[16], cd[16], unq[16];
    // Declared after the table, so it is destroyed first and the batch ends while the table is
    // still open.
    Table::BatchAppend batch(*t);
    for (std::uint32_t i = 1; i <= kLedgerRows; ++i) {
      // Unlike the sample keys, these values repeat: 50,000 codes over 1,000,000 rows give about
      // 20 rows a code, and 5,000 cd values about 200 rows each. The sorts therefore meet many
      // equal keys.
      std::snprintf(code, sizeof code, "C%09u", static_cast<unsigned>(rng() % 50000));
      std::snprintf(date, sizeof date, "2026%02u%02u", static_cast<unsigned>(1 + rng() % 12),
                    static_cast<unsigned>(1 + rng() % 28));
      std::snprintf(cd, sizeof cd, "A%09u", static_cast<unsigned>(rng() % 5000));
      std::snprintf(unq, sizeof unq, "%08u", static_cast<unsigned>(rng() % 300000));
      t->appendRecord({{"code", Value(code)},
                       {"date", Value(date)},
                       {"cd", Value(cd)},
                       {"unq", Value(unq)},
                       {"amt", Value(static_cast<double>(rng() % 2000000) / 100 - 10000)},
                       {"vn", Value(static_cast<double>(i % 99999))}});
    }
    return p;
  }();
  return path;
}

void BM_LedgerReindex4Tags1M(benchmark::State& state) {
  auto t = Table::open(ledgerPath(), OpenMode::Exclusive);
  t->defineTags(ledgerTags());
  for (auto _ : state) t->reindex();
  state.SetItemsProcessed(state.iterations() * kLedgerRows);
}
BENCHMARK(BM_LedgerReindex4Tags1M)->Unit(benchmark::kMillisecond)->Iterations(3);

std::size_t residentBytes() {
  long pages = 0, resident = 0;
  // The first two numbers in statm are total and resident size, counted in pages. The first is
  // read to get past it, and the second is multiplied by the page size. If the file cannot be
  // read, the result is 0.
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}
std::size_t heapBytes() { return mallinfo2().uordblks; }

// Memory an open table adds: heap in use after opening (no tags), resident
// growth after a full record scan (the file is mapped: those are page-cache
// pages shared with every process), and heap the three tags add.
void BM_TableMemory(benchmark::State& state) {
  openTable();
  for (auto _ : state) {
    // The readings must stay in this order, as each counter is the difference between two
    // neighbouring stages: open, scan, then tags. Anything that allocates between them would be
    // charged to the wrong stage.
    std::size_t heap0 = heapBytes(), rss0 = residentBytes();
    auto t = Table::open(tablePath());
    std::size_t heapOpen = heapBytes();
    for (t->goTop(); !t->eof(); t->skip()) benchmark::DoNotOptimize(t->record().recno());
    std::size_t rssScanned = residentBytes(), heapScanned = heapBytes();
    t->defineTags(tableTags());
    std::size_t heapTagged = heapBytes();
    state.counters["open_heap_KB"] = static_cast<double>(heapOpen - heap0) / 1e3;
    state.counters["scan_heap_KB"] = static_cast<double>(heapScanned - heapOpen) / 1e3;
    state.counters["scan_rss_MB"] = static_cast<double>(rssScanned - rss0) / 1e6;
    state.counters["tags_heap_MB"] = static_cast<double>(heapTagged - heapScanned) / 1e6;
  }
}
BENCHMARK(BM_TableMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken the library's own flags out of argv, so what remains is unknown. Leaving
  // at this point is clean, as no benchmark has yet made a folder.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The tables and index files written under /tmp go with the run.
  sharedTable.reset();
  // The shared table has to be closed before its folder is deleted, so this follows the reset.
  if (folderMade) fs::remove_all(benchFolder());
  return 0;
}

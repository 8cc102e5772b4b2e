// Replacing the values of a row, and of many rows at once.
#include <sys/types.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/table_impl.h"
#include "engine/test_hooks.h"
#include "engine/unit_hooks.h"

namespace orv::engine {

void Table::replace(std::string_view field, const Value& value) { replace({{std::string(field), value}}); }

void Table::replace(const std::vector<std::pair<std::string, Value>>& values) {
  Impl& d = *d_;
  d.requireWritable();
  // The blank row just appended is keyed once, after this write.
  std::uint32_t pending = d.pendingRow == d.recno && !d.atEof ? d.pendingRow : 0;
  if (pending) d.pendingRow = 0;
  std::vector<detail::Encoded> enc;
  try {
    d.sync();
    if (d.atEof) throw UsageError(d.name + ": replace without a current record");
    enc = detail::encodeAll(d, values);
  } catch (...) {
    if (pending) d.tagsAppended(pending, pending);
    throw;
  }
  std::uint32_t n = d.recno;
  detail::writeRowUnderHeaderLock(d, n, [&] {
    std::string rec(d.recordBytes(n), d.header.recordLength);
    detail::patch(d, rec, enc);
    // The change-log entry goes first: a seat that dies after it and before
    // the record leaves only a harmless re-key; one that dies after the
    // record leaves an entry that every later reader (who reads the log
    // under the header lock) applies to the new bytes.
    if (detail::activeUnit) detail::unitBeforeWrite(d, n, rec.data());
    if (!d.memory) d.tagsLogChange(n);
    crashStep("replace:logged");
    d.writeRecord(n, rec.data());
    crashStep("replace:written");
    if (!d.memory) d.writeFixedHeader();
  });
}

namespace {

// The first byte in [from, to) where `a` and `b` differ (`to` when none),
// eight bytes at a time.
std::size_t firstDifference(const char* a, const char* b, std::size_t from, std::size_t to) {
  for (; from + 8 <= to; from += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + from, 8);
    std::memcpy(&y, b + from, 8);
    if (x != y) return from + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
  }
  while (from < to && a[from] == b[from]) ++from;
  return from;
}

// One past the last byte in [from, to) where `a` and `b` differ (`from`
// when none).
std::size_t lastDifferenceEnd(const char* a, const char* b, std::size_t from, std::size_t to) {
  for (; to >= from + 8; to -= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + to - 8, 8);
    std::memcpy(&y, b + to - 8, 8);
    if (x != y) return to - static_cast<std::size_t>(std::countl_zero(x ^ y)) / 8;
  }
  while (to > from && a[to - 1] == b[to - 1]) --to;
  return to;
}

// The values of a replaceRecords, encoded: each value's place in the record
// and its bytes in one buffer (a value met again on the same field shares
// the bytes of its first encoding), memo texts aside.
struct EncodedRows {
  struct Put {
    std::uint32_t offset = 0, width = 0;  // the field's place in the record
    std::uint32_t at = 0;                 // its bytes in `bytes`, or its memo in `memos`
    bool memo = false;
  };
  std::vector<Put> puts;
  std::vector<std::uint32_t> firstPut;  // row r's puts: firstPut[r] .. firstPut[r + 1]
  std::string bytes;
  std::vector<std::string> memos;
};

// Whether two short texts (field names, figures) are the same, without a
// library call for the few bytes.
bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

EncodedRows encodeRows(const Table::Impl& d, const std::vector<Table::RowValues>& rows) {
  // A field of the write: found by name once; a few values given it
  // remembered with their bytes (the figures a rebuild writes repeat a lot),
  // a new one in the last place, until they prove not to repeat. Values are
  // the same as Value::operator== has it: same kind, numbers equal as
  // doubles, texts byte for byte.
  struct Seen {
    Value::Kind kind;
    double number;
    bool logical;
    std::string text;
    std::uint32_t at, width;  // its bytes' place
  };
  struct Known {
    std::string_view name;
    int index = 0;
    EncodedRows::Put put;
    std::vector<Seen> recent;
    std::size_t hits = 0, misses = 0;
    bool repeats = true;
    bool plainText = false;  // a text field of a UTF-8 table
  };
  constexpr std::size_t kRecent = 4;
  std::vector<Known> known;
  auto fieldOf = [&](const std::string& name) -> Known& {
    for (Known& k : known)
      if (sameText(k.name, name)) return k;
    Known& k = known.emplace_back();
    k.name = name;
    k.index = d.requireField(name);
    const FieldLayout& f = d.layoutOf(k.index);
    k.put.offset = f.offset;
    k.put.width = static_cast<std::uint32_t>(f.field.width);
    k.put.memo = f.field.type == 'M';
    k.plainText = f.field.type == 'C' && d.codePage == CodePage::Utf8;
    return k;
  };
  EncodedRows out;
  std::size_t values = 0;
  for (const Table::RowValues& r : rows) values += r.values.size();
  out.puts.reserve(values);
  out.firstPut.reserve(rows.size() + 1);
  detail::Encoded e;
  std::string text;
  for (const Table::RowValues& r : rows) {
    out.firstPut.push_back(static_cast<std::uint32_t>(out.puts.size()));
    for (const auto& [name, value] : r.values) {
      Known& k = fieldOf(name);
      EncodedRows::Put put = k.put;
      const Value::Kind kind = value.kind();
      const bool textual = kind == Value::Kind::Text || kind == Value::Kind::Date;
      if (textual && !put.memo) text = value.asText();
      const double number = kind == Value::Kind::Number ? value.asNumber() : 0;
      const bool logical = kind == Value::Kind::Logical && value.asLogical();
      auto same = [&](const Seen& seen) {
        if (seen.kind != kind) return false;
        if (kind == Value::Kind::Number) return seen.number == number;
        if (kind == Value::Kind::Logical) return seen.logical == logical;
        return sameText(seen.text, text);
      };
      if (!put.memo && k.repeats) {
        bool found = false;
        for (std::size_t s = 0; s < k.recent.size(); ++s) {
          if (!same(k.recent[s])) continue;
          put.at = k.recent[s].at;
          put.width = k.recent[s].width;
          // Met again in the place a new value takes: a step to the front.
          if (s + 1 == kRecent) std::swap(k.recent[s], k.recent[s - 1]);
          found = true;
          break;
        }
        if (found) {
          ++k.hits;
          out.puts.push_back(put);
          continue;
        }
        ++k.misses;
      }
      e.memo = false;  // (encodeField sets it only for a memo)
      e.bytes.clear();
      if (k.plainText && kind == Value::Kind::Text && text.size() <= put.width) {
        // Text that fits a field of a UTF-8 table: itself, blank padded (as
        // encodeField gives it), written straight in.
        put.at = static_cast<std::uint32_t>(out.bytes.size());
        out.bytes += text;
        out.bytes.append(put.width - text.size(), ' ');
      } else {
        detail::encodeField(d, k.index, value, e, nullptr);
        if (e.memo) {
          put.at = static_cast<std::uint32_t>(out.memos.size());
          out.memos.push_back(std::move(e.bytes));
          out.puts.push_back(put);
          continue;
        }
        put.width = static_cast<std::uint32_t>(e.bytes.size());
        put.at = static_cast<std::uint32_t>(out.bytes.size());
        out.bytes += e.bytes;
      }
      if (k.repeats && k.misses >= 64 && k.hits * 4 < k.misses) {
        k.repeats = false;  // a field of values each its own (codes, names)
        k.recent.clear();
      } else if (k.repeats && k.recent.size() < kRecent) {
        k.recent.push_back({kind, number, logical, textual ? text : std::string(), put.at, put.width});
      } else if (k.repeats) {
        k.recent.back() = {kind, number, logical, textual ? text : std::string(), put.at, put.width};  // in place of the one met least
      }
      out.puts.push_back(put);
    }
  }
  out.firstPut.push_back(static_cast<std::uint32_t>(out.puts.size()));
  return out;
}

// Starts the disk's write of ranges of a file just written, on a thread of
// its own, while the writer goes on (a large rewrite's pages are then mostly
// on their way when the unit's commit syncs the file, which still waits for
// every one of them). A running unit's journal, which holds what undoes
// those rows, is synced first, so the rows never reach the disk ahead of
// their undo: a power cut meanwhile leaves them undone by the recovery.
// Only starts the table's writes: nothing is waited for by the writer, and
// an error is left to the commit's sync to report.
class WriteBehind {
 public:
  WriteBehind(int fd, int journal) : fd_(fd), journal_(journal) {}
  ~WriteBehind() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  void start(std::uint64_t at, std::uint64_t size) {
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { run(); });
      } catch (const std::system_error&) {
        return;  // no thread: the sync writes it all
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ranges_.emplace_back(at, size);
    }
    wake_.notify_one();
  }

 private:
  void run() {
    std::deque<std::pair<std::uint64_t, std::uint64_t>> batch;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return done_ || !ranges_.empty(); });
        if (ranges_.empty()) return;
        batch.swap(ranges_);
      }
      // Each range's journal entry was written before its rows.
      if (journal_ >= 0 && ::fdatasync(journal_) != 0) {
        batch.clear();  // left to the commit, which syncs the journal again
        continue;
      }
      for (const auto& [at, size] : batch)
        (void)::sync_file_range(fd_, static_cast<off_t>(at), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
      batch.clear();
    }
  }

  int fd_, journal_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<std::uint64_t, std::uint64_t>> ranges_;
  bool done_ = false;
  std::thread thread_;
};

// Writes the changed parts of `changes` (rows of one run, ascending): a
// stretch of rows next to each other as one write to the file (a store into
// a clean page of the mapping costs a write fault a page, more than the
// write call's copy), a row far from the others into the mapping.
void writeChanges(Table::Impl& d, const std::vector<detail::RowChange>& changes, std::string& stretch,
                  std::optional<WriteBehind>& behind, const char* step) {
  const std::uint64_t length = d.header.recordLength;
  auto rowAt = [&](const detail::RowChange& c) { return (c.recno - 1) * length; };
  constexpr std::uint64_t kThrough = 16384;  // a stretch worth one write call
  for (std::size_t i = 0; i < changes.size();) {
    const std::uint64_t begin = rowAt(changes[i]) + changes[i].from;
    std::uint64_t end = rowAt(changes[i]) + changes[i].to;
    std::size_t j = i + 1;
    // Bytes between two parts are the rows' own, as they are: no other
    // writer changes rows while this one holds the header lock.
    for (; j < changes.size() && rowAt(changes[j]) + changes[j].from <= end + length; ++j)
      end = rowAt(changes[j]) + changes[j].to;
    if (!d.memory && end - begin >= kThrough) {
      const std::uint64_t fileAt = d.header.headerLength + begin;
      stretch.assign(d.recordBytes(changes[i].recno) + changes[i].from, end - begin);
      for (std::size_t k = i; k < j; ++k)
        std::memcpy(stretch.data() + (rowAt(changes[k]) + changes[k].from - begin), changes[k].bytes,
                    changes[k].to - changes[k].from);
      d.requireWritable();
      const char* p = stretch.data();
      std::size_t left = stretch.size();
      std::uint64_t at = fileAt;
      while (left > 0) {
        const ssize_t w = ::pwrite(d.fd, p, left, static_cast<off_t>(at));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) throw FileError(d.path + ": cannot write: " + std::strerror(w < 0 ? errno : ENOSPC));
        p += w;
        left -= static_cast<std::size_t>(w);
        at += static_cast<std::uint64_t>(w);
      }
      if (!behind) behind.emplace(d.fd, detail::unitJournalOf(d));
      behind->start(fileAt, stretch.size());
      if (step)
        for (std::size_t k = i; k < j; ++k) crashStep(step);
    } else {
      for (std::size_t k = i; k < j; ++k) {
        const detail::RowChange& c = changes[k];
        if (d.memory) std::memcpy(d.rows.data() + rowAt(c) + c.from, c.bytes, c.to - c.from);
        else d.writeAt(d.header.headerLength + rowAt(c) + c.from, c.bytes, c.to - c.from);
        if (step) crashStep(step);
      }
    }
    i = j;
  }
}

}  // namespace

void detail::writeChangedParts(Table::Impl& d, const std::vector<RowChange>& changes) {
  std::string stretch;
  std::optional<WriteBehind> behind;
  writeChanges(d, changes, stretch, behind, nullptr);
}

void Table::replaceRecords(const std::vector<RowValues>& rows) {
  Impl& d = *d_;
  d.requireWritable();
  if (rows.empty()) return;
  // Every value encoded before anything is written.
  EncodedRows enc = encodeRows(d, rows);
  // The rows in number order, a number's changes in the order given (most
  // callers give them in order already).
  std::vector<std::uint32_t> order(rows.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  bool sorted = true;
  for (std::size_t i = 1; i < rows.size() && sorted; ++i) sorted = rows[i - 1].recno <= rows[i].recno;
  if (!sorted)
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return rows[a].recno < rows[b].recno; });
  std::vector<std::uint32_t> recnos;  // distinct, ascending
  std::vector<std::uint32_t> firstChange;  // recnos[k]'s first entry in `order`
  recnos.reserve(rows.size());
  firstChange.reserve(rows.size() + 1);
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (recnos.empty() || recnos.back() != rows[order[k]].recno) {
      recnos.push_back(rows[order[k]].recno);
      firstChange.push_back(static_cast<std::uint32_t>(k));
    }
  }
  firstChange.push_back(static_cast<std::uint32_t>(order.size()));
  std::vector<std::uint32_t> changed;  // the rows whose bytes change, ascending
  changed.reserve(recnos.size());
  bool writing = false;
  d.lockHeader();
  try {
    // Under the header lock: others' work up to now taken in, none after.
    d.sync();
    if (recnos.front() == 0 || recnos.back() > d.count())
      throw UsageError(d.name + ": replace of record " + std::to_string(recnos.front() == 0 ? 0 : recnos.back()) +
                       " outside the table");
    // In runs of rows: each run's journal entry and change-log entries are
    // written before its rows, as for one replace, all under the one header
    // lock. Of each row only the bytes from the first to the last that
    // change are kept and written; a row that stays as it is is left alone.
    constexpr std::size_t kRun = 4096;
    const std::uint32_t length = d.header.recordLength;
    std::string row(length, ' ');  // the changed part of the row at hand, in place
    std::string parts;             // the run's changed parts, one after the other
    std::string stretch;           // the bytes of a stretch of rows written at once
    std::optional<WriteBehind> behind;
    std::vector<detail::RowChange> run;
    std::vector<std::uint32_t> runRows, partAt;
    run.reserve(std::min(recnos.size(), kRun));
    constexpr std::size_t kAhead = 8;
    std::uint32_t lastLo = 0, lastHi = 1;  // the last row's part, where the next ones' likely lie
    for (std::size_t from = 0; from < recnos.size(); from += kRun) {
      const std::size_t to = std::min(recnos.size(), from + kRun);
      run.clear();
      partAt.clear();
      parts.clear();
      for (std::size_t k = from; k < to; ++k) {
        const std::uint32_t n = recnos[k];
        const char* now = d.recordBytes(n);
        // The rows ahead fetched meanwhile: most of the time is the wait for them.
        if (k + kAhead < to) {
          const char* ahead = d.recordBytes(recnos[k + kAhead]);
          __builtin_prefetch(ahead + lastLo);
          __builtin_prefetch(ahead + lastHi - 1);
        }
        std::uint32_t lo = length, hi = 0;
        for (std::uint32_t c = firstChange[k]; c < firstChange[k + 1]; ++c) {
          const std::uint32_t r = order[c];
          for (std::uint32_t p = enc.firstPut[r]; p < enc.firstPut[r + 1]; ++p) {
            lo = std::min(lo, enc.puts[p].offset);
            hi = std::max(hi, enc.puts[p].offset + enc.puts[p].width);
          }
        }
        if (lo >= hi) continue;
        lastLo = lo;
        lastHi = hi;
        std::memcpy(row.data() + lo, now + lo, hi - lo);
        for (std::uint32_t c = firstChange[k]; c < firstChange[k + 1]; ++c) {
          const std::uint32_t r = order[c];
          for (std::uint32_t p = enc.firstPut[r]; p < enc.firstPut[r + 1]; ++p) {
            const EncodedRows::Put& put = enc.puts[p];
            if (!put.memo) {
              std::memcpy(row.data() + put.offset, enc.bytes.data() + put.at, put.width);
              continue;
            }
            // Memos go to fresh blocks first, as for one replace.
            const std::uint32_t block = d.writeMemo(enc.memos[put.at]);
            if (put.width == 4) {
              std::memcpy(row.data() + put.offset, &block, 4);
            } else {
              std::string ptr = block ? std::to_string(block) : std::string();
              ptr.insert(0, 10 - ptr.size(), ' ');
              std::memcpy(row.data() + put.offset, ptr.data(), 10);
            }
          }
        }
        const std::uint32_t first = static_cast<std::uint32_t>(firstDifference(row.data(), now, lo, hi));
        if (first == hi) continue;  // the row stays as it is
        const std::uint32_t last = static_cast<std::uint32_t>(lastDifferenceEnd(row.data(), now, first, hi));
        run.push_back({n, first, last, nullptr});
        partAt.push_back(static_cast<std::uint32_t>(parts.size()));
        parts.append(row.data() + first, last - first);
      }
      if (run.empty()) continue;
      runRows.clear();
      for (std::size_t i = 0; i < run.size(); ++i) {
        run[i].bytes = parts.data() + partAt[i];
        runRows.push_back(run[i].recno);
      }
      if (detail::activeUnit) detail::unitBeforeWriteMany(d, run.data(), run.size());
      if (!d.memory) d.tagsLogChanges(runRows);
      crashStep("replace:logged");
      writing = true;
      changed.insert(changed.end(), runRows.begin(), runRows.end());
      writeChanges(d, run, stretch, behind, "replace:written");
    }
    if (!d.memory && !changed.empty()) d.writeFixedHeader();
  } catch (...) {
    d.unlockHeader();
    if (writing) d.tagsChangedMany(changed);
    throw;
  }
  d.unlockHeader();
  d.tagsChangedMany(changed);
}
}  // namespace orv::engine

#include "engine/unit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/error.h"
#include "engine/file_lock.h"
#include "engine/path.h"
#include "engine/table.h"
#include "engine/table_impl.h"
#include "engine/test_hooks.h"
#include "engine/unit_hooks.h"

// The journal file:
//   bytes 0-7   "ORVUNIT1"
//   byte  8     state: 'L' live, 'C' committed (the tables are synced)
//   bytes 9-15  zero
//   entries, each: u32 length of the whole entry, u8 kind, u16 path length,
//   path, u32 record number, u32 data length, data, u64 FNV-1a hash of the
//   entry's bytes before it. Kinds:
//     'R' before-image of a record that existed before the unit (data: the record)
//     'A' a row the unit appended (data: the 8-byte hash of its bytes)
//     'H' a later content of such a row (data: its hash)
//     'B' before-images of parts of many records of one table that existed
//         before the unit (record number 0; data: for each record, u32 its
//         number, u16 offset and u16 length of the part, the part's bytes);
//         the rest of each record was as before the unit when it was written
//     'P' the same as 'B', checked by a word-wise hash instead of FNV-1a
//         (written by this build; 'B' entries of earlier ones are read)
// The hash is FNV-1a for every kind but 'P' (see entrySum).
// A short or damaged last entry is one whose write the kill cut: the change
// it guards was never made (each entry is written before its change).
// The seat holds a write lock on byte kLockBase of its journal for as long
// as the unit runs.

namespace orv::engine {

namespace detail {
thread_local Unit::State* activeUnit = nullptr;
}

namespace {

constexpr char kMagic[8] = {'O', 'R', 'V', 'U', 'N', 'I', 'T', '1'};
constexpr size_t kJournalHeader = 16;
constexpr const char* kJournalFolder = "journal";
constexpr const char* kJournalSuffix = ".jnl";
constexpr const char* kSeatPrefix = "seat-";
constexpr std::time_t kUnnamedAge = 5;  // seconds

std::uint64_t fnv(const char* p, size_t n, std::uint64_t h = 0xCBF29CE484222325ull) {
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001B3ull;
  return h;
}

template <class T>
void put(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
bool get(std::string_view& in, T& v) {
  if (in.size() < sizeof v) return false;
  std::memcpy(&v, in.data(), sizeof v);
  in.remove_prefix(sizeof v);
  return true;
}

// A word-wise 64-bit check for the entries of many rows' parts (kind 'P'):
// four lanes of eight bytes, so the multiplies overlap; every step is
// invertible, so a change in any one word always changes the result. It
// catches an entry cut short or damaged, not malice.
std::uint64_t wordSum(const char* p, size_t n) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h[4] = {0x243F6A8885A308D3ull ^ n, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                        0x082EFA98EC4E6C89ull};
  size_t i = 0;
  for (; i + 32 <= n; i += 32)
    for (int l = 0; l < 4; ++l) {
      std::uint64_t w;
      std::memcpy(&w, p + i + 8 * l, 8);
      h[l] = (h[l] ^ w) * kMul;
      h[l] ^= h[l] >> 32;
    }
  std::uint64_t r = h[0] ^ std::rotl(h[1], 17) ^ std::rotl(h[2], 31) ^ std::rotl(h[3], 47);
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    r = (r ^ w) * kMul;
    r ^= r >> 32;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, p + i, n - i);
  r = (r ^ tail) * kMul;
  return r ^ (r >> 29);
}

// The check an entry of `kind` carries over its bytes before it: FNV-1a for
// every kind but 'P' (as every journal before 'P' entries has them).
std::uint64_t entrySum(char kind, const char* p, size_t n) { return kind == 'P' ? wordSum(p, n) : fnv(p, n); }

// An entry: views into the journal bytes that hold it (the unit's own
// copy of what it wrote, or a journal read back for recovery).
struct Entry {
  char kind = 0;
  std::string_view path;
  std::uint32_t recno = 0;
  std::string_view data;
};

constexpr size_t kEntryFrame = 4 + 1 + 2 + 4 + 4 + 8;  // an entry's bytes besides its path and data

// Starts an entry at the end of `out` (its data follows); returns where it
// starts, for finishEntry.
size_t startEntry(std::string& out, char kind, std::string_view path, std::uint32_t recno) {
  const size_t start = out.size();
  put<std::uint32_t>(out, 0);
  out += kind;
  put<std::uint16_t>(out, static_cast<std::uint16_t>(path.size()));
  out += path;
  put<std::uint32_t>(out, recno);
  put<std::uint32_t>(out, 0);
  return start;
}

// Ends the entry begun at `start`: its lengths and its check.
void finishEntry(std::string& out, size_t start) {
  std::uint16_t plen;
  std::memcpy(&plen, out.data() + start + 5, 2);
  const size_t dataAt = start + 7 + plen + 8;
  const std::uint32_t dlen = static_cast<std::uint32_t>(out.size() - dataAt);
  std::memcpy(out.data() + dataAt - 4, &dlen, 4);
  const std::uint32_t total = static_cast<std::uint32_t>(out.size() - start + 8);
  std::memcpy(out.data() + start, &total, 4);
  put<std::uint64_t>(out, entrySum(out[start + 4], out.data() + start, out.size() - start));
}

// Appends a whole entry to `out`.
void encodeTo(std::string& out, char kind, std::string_view path, std::uint32_t recno, std::string_view data) {
  const size_t start = startEntry(out, kind, path, recno);
  out += data;
  finishEntry(out, start);
}

// The entries of a journal's bytes (views into them), up to the first
// damaged one; `check` false for bytes known whole (the unit's own).
void decodeInto(std::string_view bytes, std::vector<Entry>& out, bool check = true) {
  while (bytes.size() >= 4) {
    std::uint32_t total;
    std::memcpy(&total, bytes.data(), 4);
    if (total < kEntryFrame || total > bytes.size()) break;
    if (check) {
      std::uint64_t hash;
      std::memcpy(&hash, bytes.data() + total - 8, 8);
      if (entrySum(bytes[4], bytes.data(), total - 8) != hash) break;
    }
    std::string_view in = bytes.substr(4, total - 12);
    Entry e;
    std::uint16_t plen = 0;
    std::uint32_t dlen = 0;
    e.kind = in[0];
    in.remove_prefix(1);
    if (!get(in, plen) || in.size() < plen) break;
    e.path = in.substr(0, plen);
    in.remove_prefix(plen);
    if (!get(in, e.recno) || !get(in, dlen) || in.size() != dlen) break;
    e.data = in;
    out.push_back(e);
    bytes.remove_prefix(total);
  }
}

std::vector<Entry> decode(std::string_view bytes) {
  std::vector<Entry> out;
  decodeInto(bytes, out);
  return out;
}

// The 8-byte hash of a row an 'A' or 'H' entry holds.
struct RowHash {
  char bytes[8];
  std::string_view view() const { return {bytes, 8}; }
};

RowHash hashBytes(const char* row, size_t n) {
  RowHash out;
  const std::uint64_t h = fnv(row, n);
  std::memcpy(out.bytes, &h, 8);
  return out;
}

void writeAll(int fd, const std::string& bytes, const std::string& path) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw FileError(path + ": cannot write the unit's journal: " + std::strerror(w < 0 ? errno : ENOSPC));
    p += w;
    left -= static_cast<size_t>(w);
  }
}

void syncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    (void)::fsync(fd);
    ::close(fd);
  }
}

std::string folderPart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string canonicalFolder(const std::string& folder) {
  auto resolved = resolvePath(folder);
  std::string f = resolved ? *resolved : folder;
  if (char* real = ::realpath(f.c_str(), nullptr)) {
    f = real;
    std::free(real);
  }
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

bool inside(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// `path` made absolute and lexically normal, links left as they are.
std::string lexicalAbsolute(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) return path;
  std::string out = p.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// The name a unit of `folder` (canonical) journals the open table `d` under:
// its canonical path relative to the folder; empty when it is not inside.
std::string_view nameIn(const Table::Impl& d, std::string_view folder) {
  if (folder.empty() || !inside(d.realPath, folder)) return {};
  return std::string_view(d.realPath).substr(folder.size() + 1);
}

// The file a journal's name stands for inside `folder`.
std::string fileIn(const std::string& folder, std::string_view name) {
  return (std::filesystem::path(folder) / std::filesystem::path(name)).string();
}

}  // namespace

namespace {
int recoverWith(const std::string& folderIn, int* waiting, Unit::State* holder);
}  // namespace

struct Unit::State {
  std::string folder;  // canonical
  std::string given;   // the folder as the unit was given it, made absolute (links as they are)
  std::string journalPath;
  int fd = -1;
  std::uint64_t size = 0;  // bytes of whole entries in the journal
  bool running = true;
  std::uint64_t syncs = 0;
  int undos = 0;                    // rollbacks of the unit so far (parts that joined it)
  Unit::State* previous = nullptr;  // the thread's unit before this one (none: units join)
  Unit* unit = nullptr;             // the object that owns this state
  // The journal's entries as written (views into `written`, the bytes
  // written, kept for rolling back in-process).
  std::vector<Entry> entries;
  std::deque<std::string> written;
  std::map<std::string, Table::Impl*, std::less<>> live;  // table name -> its open object (nullptr once closed)
  // Of each row of a table (by path) the unit wrote: the bytes whose
  // before-image is written (from, to: the whole row, or the part a 'P'
  // entry holds; the rest of the row is as it was before the unit), or
  // that the unit appended it. Kept by record number in pages of 1,024
  // rows, made as rows in them are first written.
  struct Imaged {
    std::uint32_t from = 0, to = 0;  // to == 0: no image
    static constexpr std::uint32_t kAppended = 0xFFFFFFFF;  // from and to both: appended by the unit
    bool imaged() const { return to != 0 && to != kAppended; }
    bool appended() const { return to == kAppended; }
  };
  struct Rows {
    static constexpr unsigned kShift = 10;
    std::vector<std::unique_ptr<Imaged[]>> pages;
    Imaged get(std::uint32_t n) const {
      const size_t p = n >> kShift;
      return p < pages.size() && pages[p] ? pages[p][n & ((1u << kShift) - 1)] : Imaged{};
    }
    Imaged& at(std::uint32_t n) {
      const size_t p = n >> kShift;
      if (p >= pages.size()) pages.resize(p + 1);
      if (!pages[p]) pages[p] = std::make_unique<Imaged[]>(size_t{1} << kShift);
      return pages[p][n & ((1u << kShift) - 1)];
    }
  };
  std::map<std::string, Rows, std::less<>> rows;
  std::vector<Table::Impl*> tableLocks;
  std::vector<std::pair<Table::Impl*, std::uint32_t>> recordLocks;

  void open();
  void write(char kind, std::string_view path, std::uint32_t recno, std::string_view data);
  // Writes whole entries (their bytes) to the journal, and keeps them.
  void writeEntries(std::string&& bytes);
  void finishJournal(bool removeOnly);
  void releaseLocks();
  // Undoes the entries from `from` on (0: the whole unit).
  void undo(size_t from = 0);
  // Makes the next change of every record write a fresh before-image, so
  // a part undone from here on restores the records as they are now.
  void forgetImages() { rows.clear(); }
  void end();
};

void Unit::State::open() {
  const std::string dir = folder + "/" + kJournalFolder;
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
    throw FileError(dir + ": cannot make the journal folder: " + std::strerror(errno));
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw FileError(dir + ": the journal folder is not a folder of its own (a symbolic link?); nothing written");
  // Made with the mode every table gets (0666 less the umask): the seat that
  // recovers it may be another user of the installation's group.
  std::string temp;
  int f = -1;
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; f < 0 && attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "/%s%d-%lx-%u", kSeatPrefix, static_cast<int>(::getpid()),
                  static_cast<unsigned long>(std::time(nullptr)), counter.fetch_add(1));
    temp = dir + name;
    f = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (f < 0 && errno != EEXIST) break;
  }
  if (f < 0) throw FileError(dir + ": cannot create the unit's journal: " + std::strerror(errno));
  // Locked before its name ends in .jnl: no seat ever takes a live journal
  // for a dead seat's.
  if (!tryLockRange(f, kLockBase, 1, LockKind::Write)) {
    ::close(f);
    ::unlink(temp.c_str());
    throw FileError(temp + ": cannot lock the unit's journal");
  }
  std::string head(kMagic, 8);
  head += 'L';
  head.append(7, '\0');
  try {
    writeAll(f, head, temp);
  } catch (...) {
    ::close(f);
    ::unlink(temp.c_str());
    throw;
  }
  std::string named = temp + kJournalSuffix;
  if (::rename(temp.c_str(), named.c_str()) != 0) {
    int e = errno;
    ::close(f);
    ::unlink(temp.c_str());
    throw FileError(named + ": cannot name the unit's journal: " + std::strerror(e));
  }
  fd = f;
  journalPath = named;
  size = head.size();
}

void Unit::State::writeEntries(std::string&& bytes) {
  const bool first = fd < 0;
  if (first) open();
  try {
    writeAll(fd, bytes, journalPath);
  } catch (...) {
    // A part-written entry would hide every later one from a recovery: the
    // journal goes back to its last whole entry (the change is not made).
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0 || ::lseek(fd, static_cast<off_t>(size), SEEK_SET) < 0) {
      // Left as is: the recovery stops at the cut entry, whose change was never made.
    }
    throw;
  }
  size += bytes.size();
  written.push_back(std::move(bytes));  // a deque: the bytes of earlier entries stay where they are
  decodeInto(written.back(), entries, false);
  if (first) {
    // The journal and its name are on the disk before the first change.
    if (::fdatasync(fd) != 0) throw FileError(journalPath + ": cannot sync: " + std::strerror(errno));
    syncDir(folderPart(journalPath));
    syncs += 2;
  }
  crashStep("unit:journalled");
}

void Unit::State::write(char kind, std::string_view path, std::uint32_t recno, std::string_view data) {
  std::string bytes;
  bytes.reserve(kEntryFrame + path.size() + data.size());
  encodeTo(bytes, kind, path, recno, data);
  writeEntries(std::move(bytes));
}

void Unit::State::releaseLocks() {
  for (auto& [d, recno] : recordLocks)
    if (d) const_cast<Table*>(d->owner)->unlockRecord(recno);
  for (Table::Impl* d : tableLocks)
    if (d) const_cast<Table*>(d->owner)->unlockTable();
  recordLocks.clear();
  tableLocks.clear();
}

// Ends the journal: removes it (after marking it done when the unit
// committed, so a journal whose removal a power cut lost is not undone).
void Unit::State::finishJournal(bool committed) {
  if (fd < 0) return;
  if (committed) {
    const char mark = 'C';
    if (::pwrite(fd, &mark, 1, 8) != 1 || ::fdatasync(fd) != 0)
      throw FileError(journalPath + ": cannot mark the unit done: " + std::strerror(errno));
    ++syncs;
  }
  crashStep("unit:marked");
  ::unlink(journalPath.c_str());
  ::close(fd);
  fd = -1;
}

namespace {

// Puts one table's rows back as the entries (newest first) say.
void undoEntries(Table::Impl& d, const std::vector<const Entry*>& newestFirst) {
  std::map<std::uint32_t, std::set<std::string_view>> ours;  // appended row -> hashes it had
  for (const Entry* e : newestFirst)
    if (e->kind == 'A' || e->kind == 'H') ours[e->recno].insert(e->data);
  d.syncNow();
  const std::size_t length = d.header.recordLength;
  // The appended rows of consecutive 'A' entries are marked deleted in one
  // write (no other entry touches a row the unit appended but its 'H').
  static const char kDeleted = '*';
  std::vector<detail::RowChange> gone, parts;
  auto markGone = [&] {
    if (!gone.empty()) detail::restoreParts(d, gone);
    gone.clear();
  };
  for (const Entry* e : newestFirst) {
    if (e->kind != 'A') markGone();
    if (e->kind == 'R') {
      if (e->data.size() == length) detail::restoreRecord(d, e->recno, e->data.data());
    } else if (e->kind == 'B' || e->kind == 'P') {
      // Each record's part put back into the record as it stands, all in
      // one write.
      std::string_view in = e->data;
      std::uint32_t n = 0;
      std::uint16_t from = 0, size = 0;
      parts.clear();
      while (get(in, n) && get(in, from) && get(in, size) && in.size() >= size) {
        parts.push_back({n, from, static_cast<std::uint32_t>(from + size), in.data()});
        in.remove_prefix(size);
      }
      detail::restoreParts(d, parts);
    } else if (e->kind == 'A') {
      // Only a row still holding what this unit wrote is ours: an append the
      // kill cut before it was counted may have been overwritten since by
      // another seat's row.
      if (e->recno > d.count()) continue;
      const char* row = d.recordBytes(e->recno);
      if (!ours[e->recno].count(hashBytes(row, d.header.recordLength).view())) continue;
      gone.push_back({e->recno, 0, 1, &kDeleted});
    }
  }
  markGone();
}

std::map<std::string, std::vector<const Entry*>, std::less<>> byTable(const std::vector<Entry>& entries) {
  std::map<std::string, std::vector<const Entry*>, std::less<>> out;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    auto table = out.find(it->path);
    if (table == out.end()) table = out.emplace(std::string(it->path), std::vector<const Entry*>{}).first;
    table->second.push_back(&*it);
  }
  return out;
}

}  // namespace

void Unit::State::undo(size_t from) {
  Unit::State* saved = detail::activeUnit;
  detail::activeUnit = nullptr;  // the undoing writes are not journalled
  struct Restore {
    Unit::State* s;
    ~Restore() { detail::activeUnit = s; }
  } restore{saved};
  const std::vector<Entry> part(entries.begin() + static_cast<std::ptrdiff_t>(std::min(from, entries.size())),
                                entries.end());
  ++undos;
  forgetImages();
  if (part.empty()) return;
  for (auto& [path, list] : byTable(part)) {
    auto it = live.find(path);
    if (it != live.end() && it->second) {
      if (it->second->refusal.empty()) undoEntries(*it->second, list);
      continue;
    }
    try {
      auto table = Table::open(fileIn(folder, path));
      if (table->writable()) undoEntries(table->impl(), list);
    } catch (const EngineError&) {
      // A table gone since cannot hold the unit's rows.
    }
  }
  for (auto& [path, d] : live)
    if (d && d->fd >= 0) (void)::fdatasync(d->fd);
  entries.resize(std::min(from, entries.size()));
}

void Unit::State::end() {
  running = false;
  releaseLocks();
  if (detail::activeUnit == this) detail::activeUnit = previous;
}

Unit::Unit(const Table& table) : Unit(unitFolderOf(table)) {}

Unit::Unit(const std::string& folder) {
  uncaught_ = std::uncaught_exceptions();
  if (detail::activeUnit != nullptr) {
    joined_ = true;  // the thread's unit: one journal, one commit
    mark_ = detail::activeUnit->entries.size();
    detail::activeUnit->forgetImages();
    return;
  }
  own_ = std::make_unique<State>();
  // A unit of cursors (no folder) journals nothing.
  own_->folder = folder.empty() ? std::string() : canonicalFolder(folder);
  own_->given = folder.empty() ? std::string() : lexicalAbsolute(folder);
  // A dead seat's half-done unit is undone before this one reads anything.
  if (!own_->folder.empty()) recoverUnits(own_->folder);
  own_->previous = detail::activeUnit;
  own_->unit = this;
  detail::activeUnit = own_.get();
}

Unit::State& Unit::state() const { return own_ ? *own_ : *detail::activeUnit; }

Unit::~Unit() {
  if (!own_) {
    // A joined unit left by an exception: its part goes back (the outer
    // one decides the rest, and what happens on a plain return).
    if (!committedJoined_ && std::uncaught_exceptions() > uncaught_ && detail::activeUnit &&
        detail::activeUnit->running) {
      try {
        detail::activeUnit->undo(mark_);
      } catch (...) {
      }
    }
    return;
  }
  if (own_->running) {
    try {
      rollback();
    } catch (...) {
      // Left to the recovery of the next unit or opening: the journal stays.
      own_->end();
    }
  }
}

bool Unit::running() const { return own_ ? own_->running : detail::activeUnit && detail::activeUnit->running; }

void Unit::commit() {
  if (!own_) {
    committedJoined_ = true;
    return;
  }
  State& s = *own_;
  if (!s.running) throw UsageError("commit of a unit that has ended");
  try {
    if (s.fd >= 0) {
      crashStep("unit:commit");
      // Every table written, synced at once (one thread each): the wait is
      // that of the slowest sync, not of their sum.
      std::vector<std::pair<std::string, int>> files;  // path, descriptor (-1: open it by path)
      for (auto& [name, d] : s.live) files.emplace_back(fileIn(s.folder, name), d && d->fd >= 0 ? d->fd : -1);
      std::vector<int> errors(files.size(), 0);
      auto syncOne = [&](size_t i) {
        int f = files[i].second;
        const bool own = f < 0;
        if (own) f = ::open(files[i].first.c_str(), O_RDONLY | O_CLOEXEC);
        if (f < 0) return;  // a table gone since holds nothing to keep
        if (::fdatasync(f) != 0) errors[i] = errno;
        if (own) ::close(f);
      };
      std::vector<std::thread> threads;
      for (size_t i = 1; i < files.size(); ++i) {
        try {
          threads.emplace_back(syncOne, i);
        } catch (const std::system_error&) {
          syncOne(i);
        }
      }
      if (!files.empty()) syncOne(0);
      for (std::thread& t : threads) t.join();
      s.syncs += files.size();
      for (size_t i = 0; i < files.size(); ++i)
        if (errors[i]) throw FileError(files[i].first + ": cannot sync: " + std::strerror(errors[i]));
      crashStep("unit:synced");
    }
    s.finishJournal(true);
  } catch (...) {
    rollback();
    throw;
  }
  s.entries.clear();
  s.written.clear();
  s.end();
}

void Unit::rollback() {
  State& s = state();
  if (!own_) {
    s.undo(mark_);
    return;
  }
  if (!s.running) return;
  crashStep("unit:rollback");
  s.undo();
  s.finishJournal(false);
  s.end();
}

// A lock just taken may have been let go by a seat that died inside its
// unit: that unit is undone before this one reads what the lock guards.
void Unit::keepTableLock(Table& table) {
  State& s = state();
  s.tableLocks.push_back(&table.impl());
  if (!s.folder.empty()) recoverWith(s.folder, nullptr, &s);
}

void Unit::keepRecordLock(Table& table, std::uint32_t recno) {
  State& s = state();
  s.recordLocks.emplace_back(&table.impl(), recno);
  if (!s.folder.empty()) recoverWith(s.folder, nullptr, &s);
}

bool Unit::undone() const { return state().undos > 0; }

std::uint64_t Unit::syncs() const { return state().syncs; }
const std::string& Unit::folder() const { return state().folder; }

Unit* Unit::current() { return detail::activeUnit ? detail::activeUnit->unit : nullptr; }

std::string unitFolderOf(const Table& table) {
  if (table.inMemory()) return {};
  return folderPart(table.path());
}

// ---- hooks from the table's write paths

namespace detail {

namespace {

// The unit that journals writes to `d`, or nullptr; `name` is set to the
// table's name in the journal. A table of the unit's folder is compared by
// its canonical path, whatever road reached it; one that is the folder's by
// the path it was opened under but that the unit cannot journal (a link out
// of the folder, a path that could not be made canonical) is refused: its
// write would outlive a rollback.
Unit::State* unitFor(Table::Impl& d, std::string_view& name) {
  Unit::State* s = activeUnit;
  if (!s || !s->running || d.memory || d.path.empty() || s->folder.empty()) return nullptr;
  name = nameIn(d, s->folder);
  if (name.empty()) {
    const std::string opened = lexicalAbsolute(d.path);
    if (inside(opened, s->given) || inside(opened, s->folder))
      throw FileError(d.path + ": not written: the unit of " + s->folder +
                      " cannot keep it in its journal (the file lies outside the folder, through a link)");
    return nullptr;
  }
  auto it = s->live.find(name);
  if (it == s->live.end()) {
    s->live.emplace(std::string(name), &d);
  } else if (it->second == nullptr) {
    it->second = &d;
  }
  return s;
}

Unit::State::Rows& rowsOf(Unit::State& s, std::string_view name) {
  auto it = s.rows.find(name);
  if (it == s.rows.end()) it = s.rows.emplace(std::string(name), Unit::State::Rows{}).first;
  return it->second;
}

}  // namespace

void unitBeforeWrite(Table::Impl& d, std::uint32_t n, const char* newBytes) {
  std::string_view name;
  Unit::State* s = unitFor(d, name);
  if (!s) return;
  Unit::State::Rows& rows = rowsOf(*s, name);
  const Unit::State::Imaged mark = rows.get(n);
  if (mark.appended()) {
    s->write('H', name, n, hashBytes(newBytes, d.header.recordLength).view());
    return;
  }
  const std::uint32_t length = d.header.recordLength;
  if (mark.imaged()) {
    // Imaged in part: nothing more to keep while the bytes outside that part
    // stay as they were.
    const char* now = d.recordBytes(n);
    if (std::memcmp(now, newBytes, mark.from) == 0 &&
        std::memcmp(now + mark.to, newBytes + mark.to, length - mark.to) == 0)
      return;
  }
  // The whole row as it is now; undone newest first, an earlier part's image
  // then puts that part back as before the unit. Noted once written: a
  // journal write that failed leaves the row unchanged and its image still
  // to write.
  s->write('R', name, n, std::string_view(d.recordBytes(n), length));
  rows.at(n) = {0, length};
}

void unitBeforeWriteMany(Table::Impl& d, const RowChange* changes, std::size_t count) {
  if (count == 0) return;
  std::string_view name;
  Unit::State* s = unitFor(d, name);
  if (!s) return;
  const std::uint32_t length = d.header.recordLength;
  Unit::State::Rows& rows = rowsOf(*s, name);
  // The rows that existed before the unit: only the bytes this write changes
  // (from the first to the last that differ) are kept, all in one entry
  // built in place; the rows the unit appended: an entry each with the hash
  // of their new bytes.
  std::vector<std::size_t> appended;  // the changes of rows the unit appended
  std::vector<std::pair<std::uint32_t, Unit::State::Imaged>> noted;  // the parts to keep
  noted.reserve(count);
  size_t data = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const RowChange& c = changes[i];
    const Unit::State::Imaged mark = rows.get(c.recno);
    if (mark.appended()) {
      appended.push_back(i);
      continue;
    }
    std::uint32_t from = c.from, to = c.to;
    if (mark.imaged()) {
      if (from >= mark.from && to <= mark.to) continue;
      // The part imaged before and this one, and the bytes between (as
      // they were: outside an image nothing has changed yet).
      from = std::min(from, mark.from);
      to = std::max(to, mark.to);
    }
    noted.push_back({c.recno, {from, to}});
    data += 8 + (to - from);
  }
  std::string bytes;
  if (!noted.empty()) {
    bytes.reserve(kEntryFrame + name.size() + data + appended.size() * (kEntryFrame + name.size() + 8));
    const size_t block = startEntry(bytes, 'P', name, 0);
    size_t at = bytes.size();
    bytes.resize(at + data);
    char* out = bytes.data();
    for (const auto& [n, part] : noted) {
      const std::uint16_t from = static_cast<std::uint16_t>(part.from), size = static_cast<std::uint16_t>(part.to - part.from);
      std::memcpy(out + at, &n, 4);
      std::memcpy(out + at + 4, &from, 2);
      std::memcpy(out + at + 6, &size, 2);
      std::memcpy(out + at + 8, d.recordBytes(n) + from, size);
      at += 8 + size;
    }
    finishEntry(bytes, block);
  }
  if (!appended.empty()) {
    std::string row;
    for (const std::size_t i : appended) {
      const RowChange& c = changes[i];
      row.assign(d.recordBytes(c.recno), length);
      std::memcpy(row.data() + c.from, c.bytes, c.to - c.from);
      encodeTo(bytes, 'H', name, c.recno, hashBytes(row.data(), length).view());
    }
  }
  if (bytes.empty()) return;
  s->writeEntries(std::move(bytes));
  for (const auto& [n, part] : noted) rows.at(n) = part;
}

void unitBeforeAppend(Table::Impl& d, std::uint32_t first, const char* newRows, std::uint32_t count) {
  std::string_view name;
  Unit::State* s = unitFor(d, name);
  if (!s) return;
  const std::uint32_t length = d.header.recordLength;
  std::string bytes;
  bytes.reserve(static_cast<size_t>(count) * (kEntryFrame + name.size() + 8));
  for (std::uint32_t i = 0; i < count; ++i)
    encodeTo(bytes, 'A', name, first + i, hashBytes(newRows + static_cast<size_t>(i) * length, length).view());
  s->writeEntries(std::move(bytes));
  Unit::State::Rows& rows = rowsOf(*s, name);
  for (std::uint32_t i = 0; i < count; ++i)
    rows.at(first + i) = {Unit::State::Imaged::kAppended, Unit::State::Imaged::kAppended};
}

int unitJournalOf(Table::Impl& d) {
  std::string_view name;
  Unit::State* s = unitFor(d, name);
  return s ? s->fd : -1;
}

void unitForget(Table::Impl& d) {
  Unit::State* s = activeUnit;
  for (; s; s = s->previous) {
    const std::string_view name = nameIn(d, s->folder);
    auto it = name.empty() ? s->live.end() : s->live.find(name);
    if (it != s->live.end() && it->second == &d) {
      if (d.fd >= 0) (void)::fdatasync(d.fd);  // its writes outlive the object
      it->second = nullptr;
    }
    for (auto& t : s->tableLocks)
      if (t == &d) t = nullptr;
    for (auto& r : s->recordLocks)
      if (r.first == &d) r.first = nullptr;
  }
}

}  // namespace detail

// ---- recovery

namespace {

struct Journal {
  std::string path;
  int fd = -1;
  ~Journal() {
    if (fd >= 0) ::close(fd);
  }
};

std::string readAll(int fd) {
  std::string out;
  char buf[1 << 16];
  off_t at = 0;
  for (;;) {
    ssize_t r = ::pread(fd, buf, sizeof buf, at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    out.append(buf, static_cast<size_t>(r));
    at += r;
  }
  return out;
}

// The table a journal's stored name stands for, relative to `folder` (the
// form the writer makes: a path inside the folder without "." or ".."
// steps); a name an earlier build stored as the absolute path of a table in
// this folder counts too. "" for anything else.
std::string journalledName(std::string_view stored, const std::string& folder) {
  std::string name(stored);
  if (!name.empty() && name.front() == '/') {
    if (!inside(name, folder)) return {};
    name.erase(0, folder.size() + 1);
  }
  if (name.empty() || name.find('\0') != std::string::npos) return {};
  size_t at = 0;
  for (;;) {
    const size_t slash = name.find('/', at);
    const std::string_view step = std::string_view(name).substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (step.empty() || step == "." || step == "..") return {};
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  if (name == kJournalFolder || name.rfind(std::string(kJournalFolder) + "/", 0) == 0) return {};
  return name;
}

// Why the file `name` of `folder` may not be recovered through: a step of
// it that is a symbolic link, or a file that is not a plain one; "" when
// neither.
std::string linkOnTheWay(const std::string& folder, const std::string& name) {
  std::filesystem::path at(folder);
  for (const auto& step : std::filesystem::path(name)) {
    at /= step;
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) return {};  // gone: its open says so
    if (S_ISLNK(st.st_mode)) return "reached through the symbolic link " + at.string();
  }
  return {};
}

// A stored name as a message shows it: control characters as "?", cut.
std::string shownName(std::string_view stored) {
  std::string out;
  for (char c : stored.substr(0, 200)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  return "\"" + out + "\"";
}

// The open table of `holder`'s unit on `path` through which the unit holds
// a lock (a table lock, or a record lock: the rows of a dead seat's unit are
// free of every other seat's locks), nullptr when none.
Table::Impl* heldBy(Unit::State* holder, const std::string& path);

// Rolls back one claimed journal. False when a table stays locked by
// another seat. Tables the recovering seat's own unit holds locks on are
// undone through its own open tables (a fresh opener could not take their
// lock from it).
bool rollBackJournal(const std::string& bytes, Unit::State* holder, const std::string& folder,
                     const std::string& journal) {
  if (bytes.size() < kJournalHeader || std::memcmp(bytes.data(), kMagic, 8) != 0) return true;  // not ours: drop
  if (bytes[8] == 'C') return true;  // committed; only its removal was lost
  std::vector<Entry> entries = decode(std::string_view(bytes).substr(kJournalHeader));
  auto tables = byTable(entries);
  std::vector<std::unique_ptr<Table>> open;
  std::vector<std::pair<Table::Impl*, const std::vector<const Entry*>*>> work;
  for (auto& [stored, list] : tables) {
    // Only a table of this folder, named as the writer names it, and reached
    // without a link: a journal copied from elsewhere or made by hand changes
    // nothing outside its folder.
    const std::string path = journalledName(stored, folder);
    const std::string problem = path.empty() ? "a table outside its folder" : linkOnTheWay(folder, path);
    if (!problem.empty()) {
      reportWarning(journal + ": names " + shownName(stored) + ", " + problem + "; that part is ignored");
      continue;
    }
    if (Table::Impl* mine = heldBy(holder, path)) {
      if (mine->refusal.empty()) work.emplace_back(mine, &list);
      continue;
    }
    std::unique_ptr<Table> t;
    try {
      t = Table::open(fileIn(folder, path));
    } catch (const InUseError&) {
      return false;
    } catch (const EngineError&) {
      continue;  // a table gone since cannot hold the unit's rows
    }
    if (nameIn(t->impl(), folder) != path) {
      reportWarning(journal + ": names " + shownName(stored) + ", a table outside its folder; that part is ignored");
      continue;
    }
    if (!t->writable()) continue;
    // Under the table's lock: no seat changes these rows meanwhile.
    bool locked = false;
    for (int i = 0; i < 200 && !(locked = t->tryLockTable()); ++i) ::usleep(10000);
    if (!locked) return false;
    work.emplace_back(&t->impl(), &list);
    open.push_back(std::move(t));
  }
  Unit::State* saved = detail::activeUnit;
  detail::activeUnit = nullptr;
  struct Restore {
    Unit::State* s;
    ~Restore() { detail::activeUnit = s; }
  } restore{saved};
  for (auto& [d, list] : work) {
    undoEntries(*d, *list);
    crashStep("unit:recovering");
    if (d->fd >= 0) (void)::fdatasync(d->fd);
  }
  return true;
}

}  // namespace

int recoverUnits(const std::string& folderIn, int* waiting) { return recoverWith(folderIn, waiting, nullptr); }

namespace {

Table::Impl* heldBy(Unit::State* holder, const std::string& path) {
  if (!holder) return nullptr;
  for (Table::Impl* d : holder->tableLocks)
    if (d && nameIn(*d, holder->folder) == path) return d;
  for (auto& [d, recno] : holder->recordLocks)
    if (d && nameIn(*d, holder->folder) == path) return d;
  return nullptr;
}

int recoverWith(const std::string& folderIn, int* waiting, Unit::State* holder) {
  const std::string folder = canonicalFolder(folderIn);
  const std::string dir = folder + "/" + kJournalFolder;
  struct stat dirStat {};
  if (::lstat(dir.c_str(), &dirStat) != 0) return 0;
  if (!S_ISDIR(dirStat.st_mode)) {
    reportWarning(dir + ": not a folder (a symbolic link?); no journal in it is recovered");
    return 0;
  }
  DIR* dp = ::opendir(dir.c_str());
  if (!dp) return 0;
  std::vector<std::string> names, unnamed;
  while (dirent* e = ::readdir(dp)) {
    std::string name = e->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, kJournalSuffix) == 0) names.push_back(name);
    else if (name.rfind(kSeatPrefix, 0) == 0) unnamed.push_back(name);
  }
  ::closedir(dp);
  std::sort(names.begin(), names.end());
  // A journal a seat was killed in before naming it holds no entry (its
  // first entry is written after the name): once no seat holds its lock and
  // it is older than the instant between its creation and its lock, it is a
  // dead seat's and goes.
  for (const std::string& name : unnamed) {
    const std::string path = dir + "/" + name;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= static_cast<off_t>(kJournalHeader) &&
        std::time(nullptr) - st.st_mtime >= kUnnamedAge && tryLockRange(fd, kLockBase, 1, LockKind::Write))
      ::unlink(path.c_str());
    ::close(fd);
  }
  int done = 0;
  for (const std::string& name : names) {
    Journal j;
    j.path = dir + "/" + name;
    j.fd = ::open(j.path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (j.fd < 0) {
      if (errno == ELOOP) {
        // Only the link goes, never what it names.
        reportWarning(j.path + ": a symbolic link, not a journal; removed, nothing it names was read");
        ::unlink(j.path.c_str());
      }
      continue;
    }
    if (!tryLockRange(j.fd, kLockBase, 1, LockKind::Write)) continue;  // its seat is at work
    struct stat st {};
    if (::fstat(j.fd, &st) != 0 || st.st_nlink == 0) continue;  // removed meanwhile
    if (!S_ISREG(st.st_mode)) continue;
    if (!rollBackJournal(readAll(j.fd), holder, folder, j.path)) {
      if (waiting) ++*waiting;
      continue;
    }
    ::unlink(j.path.c_str());
    ++done;
  }
  return done;
}

}  // namespace

std::string lockProblem(const std::string& folderIn) {
  const std::string folder = canonicalFolder(folderIn);
  const std::string dir = folder + "/" + kJournalFolder;
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
    return dir + ": cannot make the journal folder: " + std::strerror(errno);
  std::string probe = dir + "/lockprobe-XXXXXX";
  int a = ::mkstemp(probe.data());
  if (a < 0) return dir + ": cannot create a file: " + std::strerror(errno);
  int b = ::open(probe.c_str(), O_RDWR | O_CLOEXEC);
  ::unlink(probe.c_str());
  std::string problem;
  try {
    if (b < 0) problem = "cannot open a file twice";
    else if (!tryLockRange(a, kLockBase, 1, LockKind::Write)) problem = "a byte-range lock is refused";
    else if (locklessShareSimulated() || tryLockRange(b, kLockBase, 1, LockKind::Write))
      problem = "a byte-range lock does not exclude another opener";
    else {
      unlockRange(a, kLockBase, 1);
      if (!tryLockRange(b, kLockBase, 1, LockKind::Write)) problem = "a released byte-range lock stays held";
    }
  } catch (const FileError& e) {
    problem = e.what();
  }
  ::close(a);
  if (b >= 0) ::close(b);
  if (problem.empty()) return {};
  return folder + ": the file system does not keep byte-range locks between seats (" + problem + ")";
}

}  // namespace orv::engine

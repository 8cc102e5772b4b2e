#pragma once
// The inside of a Table, shared by the table's files (table_open.cpp,
// table_file.cpp, table_record.cpp, table_position.cpp, table_encode.cpp,
// table_append.cpp, table_replace.cpp, table_delete.cpp, table_undo.cpp,
// table_pack.cpp, table_locks.cpp, table_copy.cpp), table_tags.cpp (index
// tags, seek, the .cdx) and the cursor and query code. Not part of the
// engine's public interface.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/codepage.h"
#include "engine/dbf_format.h"
#include "engine/memo_file.h"
#include "engine/table.h"

namespace orv::engine {

struct TagState;  // table_tags.cpp
struct CdxLink;   // table_tags.cpp

struct Table::Impl {
  Impl();
  ~Impl();

  // ---- identity and structure
  const Table* owner = nullptr;
  std::string path;  // resolved file path; "" for cursors
  // The file's canonical path (links and relative steps resolved), made once
  // when it is opened: what a unit compares with its own canonical folder.
  // "" for cursors or when it could not be made.
  std::string realPath;
  std::string name;
  bool memory = false;
  bool exclusiveUse = false;
  bool stagingSwept = false;  // the stale staging files were looked for once as the sole opener
  DbfHeader header;             // cached; header.recordCount = rows we trust
  std::vector<Field> fieldList; // visible fields
  std::vector<int> slot;        // visible field i -> header.fields index
  std::vector<FieldSpan> spans;  // visible field i -> its place in a record
  std::unordered_map<std::string, int> byName;  // upper-case name -> visible index
  CodePage codePage = CodePage::Utf8;
  std::string blank;            // a blank record
  std::vector<std::string> warnings;  // problems met on open
  // Why the table is not written ("" = it may be): a file we may only read,
  // or one whose header disagrees with it. Every write path checks it.
  std::string refusal;
  // Malformed values met by reads, per visible field, and rows whose
  // deletion flag is neither '*' nor blank; shown through warnings().
  mutable std::vector<std::uint64_t> malformed;
  mutable std::uint64_t badFlags = 0;
  mutable std::vector<std::string> shownWarnings;
  // Relaxed atomic increments: a reindex reads rows from several threads.
  void countMalformed(int visibleField) const {
    if (static_cast<size_t>(visibleField) < malformed.size())
      std::atomic_ref<std::uint64_t>(malformed[visibleField]).fetch_add(1, std::memory_order_relaxed);
  }
  // Whether a record's flag byte marks it deleted; a flag that is neither
  // '*' nor blank is damage: counted, and the row is kept out of reads as a
  // deleted one is (pack keeps it: only rows marked '*' are dropped).
  bool flaggedDeleted(char flag) const {
    if (flag == ' ') return false;
    if (flag == '*') return true;
    std::atomic_ref<std::uint64_t>(badFlags).fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  // Throws FileError naming the table and the reason when it is not written.
  void requireWritable() const;
  // The shared appends of a batch hold the header lock (see Table::BatchAppend).
  int batchDepth = 0;

  // ---- file storage
  int fd = -1;
  bool readOnly = false;        // the file could only be opened for reading
  bool neverWrite = false;      // opened in OpenMode::ReadOnly: no file beside it is touched
  const std::uint8_t* map = nullptr;
  std::uint8_t* writableMap = nullptr;  // map itself when the file is writable
  size_t mapLength = 0;         // bytes reserved in the address space
  std::uint64_t fileSize = 0;   // bytes known to exist
  std::uint64_t cachedStamp = 0;
  std::uint8_t fixed[32] = {};  // the header's first 32 bytes as last written by us
  std::unique_ptr<MemoFile> memoFile;
  MemoKind memoKind = MemoKind::Fpt;
  long dateMinute = -1;

  // ---- memory storage (cursors)
  std::vector<char> rows;
  std::vector<std::string> memos;  // memo block n is memos[n-1]

  // ---- position
  std::uint32_t recno = 0;  // count+1 at eof
  bool atEof = true;
  bool atBof = true;
  bool showDeleted = false;
  std::function<bool(const Record&)> filter;
  std::string order;        // current tag name, "" = record order

  // A blank row appended by appendBlank whose tag keys wait for the replace
  // that usually follows (so the row is keyed once); keyed by the next
  // sync() at the latest, which every read and positioning call makes.
  std::uint32_t pendingRow = 0;
  // Rows appended inside a BatchAppend, from this one to the last, whose
  // keys wait for the batch's end or the next read (keyed in one go).
  std::uint32_t batchFrom = 0;
  void flushPending() {
    std::uint32_t n = pendingRow;
    pendingRow = 0;
    if (n && n <= count()) tagsAppended(n, n);
    std::uint32_t from = batchFrom;
    batchFrom = 0;
    if (from && from <= count()) tagsAppendedMany(from, count());
  }

  // ---- locks
  std::set<std::uint32_t> recordLocks;
  bool tableLock = false;
  int headerDepth = 0;

  // ---- tags
  std::unique_ptr<TagState> tags;

  // ---- helpers (table_file.cpp, table_record.cpp)
  std::uint32_t count() const { return header.recordCount; }
  const char* recordBytes(std::uint32_t n) const {
    return memory ? rows.data() + static_cast<size_t>(n - 1) * header.recordLength
                  : reinterpret_cast<const char*>(map) + header.headerLength +
                        static_cast<size_t>(n - 1) * header.recordLength;
  }
  const FieldLayout& layoutOf(int visible) const { return header.fields[slot[visible]]; }
  int findField(std::string_view fieldName) const;
  int requireField(std::string_view fieldName) const;  // throws ValueError

  // Checks the change stamp and takes in other writers' work (count, tags).
  // Takes in other writers' changes when the file's stamp or count moved.
  // Called at every step of a scan, so the check itself stays inline.
  void sync() {
    if (pendingRow || batchFrom) flushPending();
    if (memory) return;
    std::uint64_t stamp;
    std::uint32_t onDisk;
    std::memcpy(&stamp, map + kStampOffset, 8);
    std::memcpy(&onDisk, map + kCountOffset, 4);  // little-endian, as the machine
    if (stamp != cachedStamp || onDisk != header.recordCount) syncNow();
  }
  void syncNow();
  void remap(std::uint64_t neededSize);
  bool visible(std::uint32_t n, const Table& owner) const {
    const char* r = recordBytes(n);
    if (r[0] != ' ' && !showDeleted && flaggedDeleted(r[0])) return false;
    return !filter || filterPasses(n, r, owner);
  }
  bool filterPasses(std::uint32_t n, const char* r, const Table& owner) const;

  void lockHeader();
  void unlockHeader();
  // Advances the stamp and writes the fixed header (date, stamp, and the
  // count when `countChanged`; otherwise the count on disk is kept, since
  // other writers may have appended since we last looked). Under the header lock.
  void writeFixedHeader(bool countChanged = false);
  void writeRecord(std::uint32_t n, const char* bytes);
  void writeAt(std::uint64_t offset, const void* data, size_t length);
  // Makes the file at least `end` bytes long (in steps) and mapped. Under
  // the header lock. The bytes past the end mark are zeros until used.
  void reserveFile(std::uint64_t end);
  // Cuts the file back to its exact length when no other Table has it open.
  void trimIfSole();
  std::string readMemo(std::uint32_t block) const;
  std::uint32_t writeMemo(std::string_view bytes);
  void reloadFile();

  // ---- tag hooks (table_tags.cpp)
  void tagsAfterOpen();             // open the .cdx for logging
  void tagsAppended(std::uint32_t first, std::uint32_t last);  // new rows
  void tagsAppendedMany(std::uint32_t first, std::uint32_t last);  // a batch of them
  void tagsChanged(std::uint32_t n); // a row of ours changed
  void tagsLogChange(std::uint32_t n);  // under the header lock
  // The same for many rows at once (replaceRecords): one change-log write
  // for them all, and the rows re-keyed in one pass.
  void tagsLogChanges(const std::vector<std::uint32_t>& rows);  // under the header lock
  void tagsChangedMany(const std::vector<std::uint32_t>& rows);
  void tagsOthersChanged(std::uint32_t oldCount, std::uint32_t newCount);
  void tagsRebuild();
  // Reads every tag taken from the .cdx but not read yet, with the rows
  // changed since its snapshot, and leaves the rows marked deleted out of
  // every tag (before the file under them is replaced).
  void tagsReadyLive();
  // After the rows were cut to those kept, in their order (keepRows): each
  // tag keeps the entries of the rows kept, renumbered by `renumbered`
  // (old number -> new, 0 for a row gone). A row keeps its bytes, so its
  // keys are the same, and a renumbering that keeps the rows' order keeps
  // the tags' order: no key is computed and nothing is sorted.
  void tagsKeepRenumbered(const std::vector<std::uint32_t>& renumbered);
  void tagsSave(bool force);        // snapshot when alone (or exclusive)
  void tagsClose();                 // saves when worth it and alone
  void tagsDropFile();              // removes the .cdx (before pack, zap)
  bool soleOpener();
  // A hash of the table file's device and inode numbers, stored in the .cdx
  // so an index is only used beside the file it was made for.
  std::uint32_t fileIdentity() const;
  Record recordOf(std::uint32_t n) const;
  bool ordered() const { return !order.empty(); }
  std::uint32_t orderFirst(const Table& owner);
  std::uint32_t orderLast(const Table& owner);
  std::uint32_t orderNext(std::uint32_t from);  // raw next in order, 0 = none
  std::uint32_t orderPrev(std::uint32_t from);
};

// ---- between the table's files
namespace detail {

inline bool binaryMemo(const DbfHeader& h) { return h.layout == TableLayout::VisualFoxPro; }

inline bool isMemoType(char type, const DbfHeader& h) {
  return type == 'M' || type == 'G' || type == 'P' || type == 'W' || (type == 'B' && !binaryMemo(h));
}

// A real calendar date yyyymmdd (year 1 to 9999). (table_record.cpp)
bool validDate(std::string_view d);
// A memo pointer of ten characters: blank or digits (a block number).
std::optional<std::uint32_t> readMemoPointer(std::string_view text);

// Makes row `n` current (0: eof). (table_position.cpp)
void place(Table::Impl& d, std::uint32_t n);

// A value encoded for a field (table_encode.cpp).
struct Encoded {
  int field;              // visible index
  std::string bytes;      // for non-memo fields: the stored bytes
  bool memo = false;      // bytes hold the memo text (encoded) to write
};
// Encodes `v` for field `i`. On a problem: with `problem` set, fills it and
// returns false; otherwise throws ValueError naming table, field and value.
bool encodeField(const Table::Impl& d, int i, const Value& v, Encoded& out, std::string* problem);
// Puts encoded values into `record` (memos written first).
void patch(Table::Impl& d, std::string& record, std::vector<Encoded>& values);
// Each named value encoded for its field; throws ValueError on the first
// that does not fit.
std::vector<Encoded> encodeAll(const Table::Impl& d, const std::vector<std::pair<std::string, Value>>& values);

// Appends ready records (each recordLength bytes) in one write, then the
// header that counts them. (table_append.cpp)
void appendRows(Table::Impl& d, const std::string& rowsBytes, std::uint32_t n, bool keyNow = true);

// Runs `write` on row `n` under the header lock and re-keys the row after it,
// whether the write went through or threw.
template <class Write>
void writeRowUnderHeaderLock(Table::Impl& d, std::uint32_t n, Write write) {
  d.lockHeader();
  try {
    write();
  } catch (...) {
    d.unlockHeader();
    d.tagsChanged(n);
    throw;
  }
  d.unlockHeader();
  d.tagsChanged(n);
}

struct RowChange;  // unit_hooks.h
// Writes the changed parts `changes` (rows ascending) as a replace of many
// rows does, under the header lock the caller holds. (table_replace.cpp)
void writeChangedParts(Table::Impl& d, const std::vector<RowChange>& changes);

// Whole-file writes (table_open.cpp).
void syncFolder(const std::string& path);
void writeWhole(int fd, const void* data, size_t length, const std::string& path);
// Writes the .cpg file beside a table naming its code page (replacing one).
void writeCodePageFile(const std::string& table, CodePage page, unsigned mode);

}  // namespace detail

}  // namespace orv::engine

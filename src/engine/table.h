#pragma once
// Tables: DBF files (with their .dbt/.fpt memo files and our .cdx index file)
// and in-memory cursors, behind one navigation and read/write API.
//
// Threads: a Table object is used by one thread at a time. Processes: any
// number of processes (and any number of Table objects in one process) may
// open one file shared. Every writer advances the table's change stamp (kept
// in the DBF header); every positioning call and record read first checks
// the stamp, so a Table sees other processes' appends and changes at its
// next read, through its tags too. Locks are byte-range locks of the
// operating system bound to each Table object's own open file: closing one
// Table never drops another's locks, and a dead process's locks vanish.
//
// Record numbers run from 1 to recordCount(); deleted rows keep their number
// until pack. Deleted rows are hidden from every read, count and seek unless
// setShowDeleted(true).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/error.h"
#include "engine/text.h"
#include "engine/value.h"

namespace orv::engine {

// One field of a table's structure. `type` is the DBF type letter:
// C text, N/F number, D date, L logical, M memo, T date-time (Visual
// FoxPro) are read and written; I integer, Y currency, B double (or binary
// memo), G general are read only. Names are up to 10 characters, compared ignoring case;
// they are kept as given and written in capitals.
struct Field {
  std::string name;
  char type = 'C';
  int width = 10;
  int decimals = 0;
  bool operator==(const Field&) const = default;
};

// The on-disk layout of a table file. New tables are FoxPro 2.x (.fpt memo)
// unless asked otherwise; an opened table keeps the layout it has.
enum class TableLayout { DBase3, FoxPro, VisualFoxPro };

// ReadOnly opens another installation's table to be read and nothing else:
// the file is never written, cut back or swept of staging files, and no
// index file is read or made beside it (its tags live in memory only).
enum class OpenMode { Shared, Exclusive, ReadOnly };

class Table;

// Where a field lies in a record: its first byte and its width.
struct FieldSpan {
  std::uint32_t offset = 0;
  std::uint32_t width = 0;
};

// A read-only view of one record (it points into the table's mapping),
// valid until the table is written, moved or closed. Getters throw ValueError naming the table and field when the
// field does not exist.
class Record {
 public:
  std::uint32_t recno() const { return recno_; }
  // Marked deleted ('*'); a flag byte that is neither '*' nor blank is
  // damage, counted in the table's warnings() and read as deleted.
  bool deleted() const;
  // The field's text as stored (fixed width, blank padded; decoded to UTF-8
  // for tables in a Windows code page), and without trailing blanks.
  std::string text(std::string_view field) const;
  std::string trimmed(std::string_view field) const;
  // A number field's value; a stored text that is not a number ("12a.x",
  // "1,5", "nan") reads as 0 and is counted in the table's warnings().
  double number(std::string_view field) const;
  // A currency (Y) field exactly, in ten-thousandths (12.3456 -> 123456);
  // number() gives it as a double, which keeps about 15 digits. text() of a
  // currency field is exact too ("1234567890123.4567").
  std::int64_t currency(std::string_view field) const;
  bool logical(std::string_view field) const;
  // A date field's eight characters yyyymmdd, or blank when empty (a
  // date-time field's day). A stored text that is no calendar date reads
  // as empty and is counted in the table's warnings().
  std::string date(std::string_view field) const;
  // A date-time field (VFP type T) as "yyyymmddhhmmss", or blank; a date
  // field gives its day at 000000.
  std::string dateTime(std::string_view field) const;
  std::string memo(std::string_view field) const;
  // The value in the kind of its field (C/M text, N/F/I/Y/B number,
  // L logical, D date, T date holding "yyyymmddhhmmss").
  Value value(std::string_view field) const;
  // The same by position (0-based), for hot loops.
  std::string text(int field) const;
  double number(int field) const;
  Value value(int field) const;
  // The stored bytes of a field, not decoded (fixed width). Inline, for the
  // scans that read a few fields of every row.
  std::string_view raw(int field) const {
    const FieldSpan& s = spans_[field];
    return std::string_view(bytes_ + s.offset, s.width);
  }

  const Table& table() const { return *table_; }

 private:
  friend class Table;
  const Table* table_ = nullptr;
  const char* bytes_ = nullptr;
  const FieldSpan* spans_ = nullptr;  // by visible field, the table's own
  std::uint32_t recno_ = 0;
};

// A named index tag: a key function of the record and a direction. Keys are
// byte strings that order correctly (use the encodings of key.h for numbers).
// Every key of a tag has one width: `keyWidth`, or when 0 the width of the
// key of a blank record; shorter keys are blank padded, longer ones cut.
// `definition` is a text that changes whenever the key function changes
// (e.g. "f_mas+f_mprd+date"); a stored tag with another definition is rebuilt.
struct TagDef {
  std::string name;  // up to 10 characters, compared ignoring case
  std::function<std::string(const Record&)> key;
  bool descending = false;
  int keyWidth = 0;
  std::string definition;
};

// One value of appendFrom that had to be cut or could not be converted.
struct AppendIssue {
  std::uint32_t sourceRecno = 0;
  std::string field;
  std::string value;   // the source value as text
  std::string problem; // "cut", "too wide", "not a number", ...
};

class Table {
 public:
  // Opens an existing table. The path is matched without regard to case,
  // segment by segment; backslashes separate folders; a drive letter is
  // ignored. Throws FileError for a missing or damaged file, InUseError when
  // the mode conflicts with another opener (any process, this one included).
  // A header whose lengths disagree with the file (a record count larger
  // than the file holds, a header or record length that does not fit it)
  // opens read-only, with the rows really present and a warning in
  // warnings() naming the file and the reason (see writable()).
  static std::unique_ptr<Table> open(const std::string& path,
                                     OpenMode mode = OpenMode::Shared);

  // Creates a new empty table (replacing a file of that name) and opens it
  // exclusively. Memo fields get a companion .fpt (.dbt for DBase3). Text is
  // UTF-8, and a .cpg file beside the table says so to other DBF readers.
  // The files get `mode` less the umask (0660 for a group-shared folder).
  // The table appears complete in one rename: a seat never sees it half
  // written. Throws FileError/ValueError for a bad field list or a file that
  // cannot be written.
  static std::unique_ptr<Table> create(const std::string& path,
                                       const std::vector<Field>& fields,
                                       TableLayout layout = TableLayout::FoxPro,
                                       unsigned mode = 0666);

  // Opens the table at `path` in `openMode`, creating it first when no file
  // of that name exists. Creation is exclusive: two seats creating one table
  // at once never truncate each other's; the one that finds the file made
  // meanwhile opens it (whatever fields it has). Throws as open and create.
  static std::unique_ptr<Table> openOrCreate(const std::string& path,
                                             const std::vector<Field>& fields,
                                             TableLayout layout = TableLayout::FoxPro,
                                             unsigned mode = 0666,
                                             OpenMode openMode = OpenMode::Shared);

  virtual ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // ---- what the table is
  const std::string& path() const;       // the file as opened ("" for cursors)
  const std::string& name() const;       // file stem, or the cursor's name
  bool inMemory() const;                 // a cursor
  bool exclusive() const;
  TableLayout layout() const;
  const std::vector<Field>& fields() const;
  int fieldIndex(std::string_view name) const;  // -1 when absent
  bool hasField(std::string_view name) const { return fieldIndex(name) >= 0; }
  // Problems met: on open (lengths that disagree with the file: the table
  // is then read-only), and malformed values or deletion flags met by reads
  // so far (counted per field; such values read as blank). Each line names
  // the file (or cursor) and the field. Valid until the next call.
  const std::vector<std::string>& warnings() const;
  // Whether writes are allowed. A table opened with a warning about its
  // layout, or a file we may only read, refuses every write with FileError
  // naming it and readOnlyReason() ("" when writable). Repair: copy its rows
  // out (copyTo reads it) or restore the file; reopening does not clear it.
  bool writable() const;
  const std::string& readOnlyReason() const;

  // ---- position
  std::uint32_t recordCount() const;  // every slot, deleted ones included
  std::uint32_t recno() const;        // recordCount()+1 at eof, 0 when empty
  bool eof() const;
  bool bof() const;
  // Moves in the current order, skipping deleted rows (unless shown) and
  // rows the filter refuses. go() positions on a record number as it is.
  void goTop();
  void goBottom();
  void go(std::uint32_t recno);
  void skip(long count = 1);
  bool deleted() const;  // the current record is marked deleted

  // Rows visible to reads: not deleted (unless shown) and passing the filter.
  std::size_t count();
  void setShowDeleted(bool show);
  bool showDeleted() const;
  // A predicate every positioning call applies; empty clears it.
  void setFilter(std::function<bool(const Record&)> filter);

  // ---- reading the current record (at eof: a blank record)
  Record record() const;
  std::string text(std::string_view field) const { return record().text(field); }
  std::string trimmed(std::string_view field) const { return record().trimmed(field); }
  double number(std::string_view field) const { return record().number(field); }
  bool logical(std::string_view field) const { return record().logical(field); }
  std::string date(std::string_view field) const { return record().date(field); }
  std::string memo(std::string_view field) const { return record().memo(field); }
  Value value(std::string_view field) const { return record().value(field); }

  // ---- writing (shared tables: other processes see it at their next read)
  // Appends a blank record and makes it current. The record is written
  // before the header counts it, under the header lock.
  void appendBlank();
  // Sets fields of the current record. Text is cut at the width (never
  // splitting a UTF-8 character); a number is rounded to the field's
  // decimals and refused with ValueError (naming table, field and value)
  // when it does not fit, and so is text (or a memo) holding a character
  // the table's code page cannot store; dates take "yyyymmdd" or blank,
  // date-times "yyyymmddhhmmss". A table that is not writable() refuses
  // with FileError. Several fields at
  // once are written as one record write.
  void replace(std::string_view field, const Value& value);
  void replace(const std::vector<std::pair<std::string, Value>>& values);
  // Appends a record holding `values` (other fields blank) in one write and
  // makes it current: the fast way to add rows, same rules as replace.
  void appendRecord(const std::vector<std::pair<std::string, Value>>& values);
  // Appends one record for each of `rows` (as appendRecord would, in that
  // order) in one write: one header write, one entry of a running unit's
  // journal, the tags keyed once for them all. Every row is encoded before
  // anything is written, so a value that does not fit appends none. The
  // last one becomes current.
  void appendRecords(const std::vector<std::vector<std::pair<std::string, Value>>>& rows);
  // Sets fields of several records, each named by its number, as replace()
  // would one after the other (a number named twice takes its changes in
  // order), in one go: every value is encoded before anything is written,
  // so a value that does not fit (or a number outside the table) changes
  // no row; one header lock over the whole write; a running unit's
  // before-images, then the change-log entries, each written as one block
  // before the first row; one stamp; the rows re-keyed once at the end. A unit
  // rolled back, or a seat killed at any step inside a unit, leaves every
  // row as before. The current record stays where it was.
  struct RowValues {
    std::uint32_t recno = 0;
    std::vector<std::pair<std::string, Value>> values;
  };
  void replaceRecords(const std::vector<RowValues>& rows);
  // Holds the table's header lock from construction to destruction, so a
  // seat appending many rows at once (posting, imports) pays for the lock
  // once, not once a row: every append, replace and memo write of this
  // Table in between runs under it. Other seats' appends and reads of
  // changed rows wait meanwhile: keep the batch to the writes, never across
  // a message or question. Nests; cursors and exclusive use need no lock.
  // Another Table object on the same file must not be read by this thread
  // while the batch runs: its reads of others' changes wait for the lock.
  class BatchAppend {
   public:
    explicit BatchAppend(Table& table);
    ~BatchAppend();
    BatchAppend(const BatchAppend&) = delete;
    BatchAppend& operator=(const BatchAppend&) = delete;

   private:
    Table& table_;
  };

  void deleteRecord();  // marks the current record deleted
  void recall();        // clears the mark
  // Removes deleted rows / all rows. Need exclusive use (InUseError).
  void pack();
  void zap();
  // Pushes written data to the disk (fdatasync) and saves the .cdx when this
  // is the sole opener.
  void flush();

  // ---- index tags
  // Attaches the table's tags (replacing earlier ones; temporary tags stay).
  // For a file table they are loaded from the .cdx when it is ours, holds a
  // tag of that name, width, direction and definition, and its snapshot plus
  // change log cover the table as it is; otherwise built from the rows. The
  // .cdx is (re)written only by a sole opener (exclusive use, or no other
  // Table open on the file), so other seats never see it replaced under them.
  void defineTags(std::vector<TagDef> tags);
  // Rebuilds every tag from the rows and rewrites the .cdx.
  void reindex();
  // A tag kept in memory only, gone when the table closes.
  void addTemporaryTag(TagDef tag);
  std::vector<std::string> tagNames() const;
  // Makes a tag current ("" = record order). Throws UsageError for an
  // unknown tag. Keeps the current record.
  void setOrder(std::string_view tag);
  const std::string& order() const;  // "" in record order
  // Seeks in the current order. Exact: the stored key equals `key` once
  // trailing blanks are ignored; Prefix: the stored key begins with `key`.
  // Found: positions on the first match, returns true. Not found: false and
  // eof, or with `soft` the nearest following key (eof when none).
  bool seek(std::string_view key, CompareMode mode = CompareMode::Exact,
            bool soft = false);
  // Seeks a tag whose key is one number field (key.h number encoding).
  bool seekNumber(double key, bool soft = false);
  // Visits rows from the current one, in the current order, while `condition`
  // holds; leaves the table on the first row that fails it (or eof).
  void scanWhile(const std::function<bool(const Record&)>& condition,
                 const std::function<void(const Record&)>& body);
  // The current record's key in the current tag ("" in record order).
  std::string currentKey() const;
  // How many rows the current tag holds under keys beginning with `prefix`:
  // the rows not marked deleted (all while deleted rows are shown), the
  // filter not applied; a size to reserve for a walk over them. Quick: no
  // row is read. UsageError in record order.
  std::size_t keyCount(std::string_view prefix);

  // ---- locks (file tables; cursors always succeed)
  // A record lock re-reads the record. A table lock excludes every other
  // Table's record and table locks on this file. Never wait.
  bool tryLockRecord();  // the current record
  bool tryLockRecord(std::uint32_t recno);
  bool tryLockTable();
  void unlockRecord(std::uint32_t recno);
  void unlockTable();
  void unlockAll();
  bool holdsTableLock() const;
  bool holdsRecordLock(std::uint32_t recno) const;

  // ---- structure
  // A new empty table with this table's fields (layout kept).
  void copyStructure(const std::string& path) const;
  // A new table with this table's fields and rows, in the current order and
  // under the filter; deleted rows only when `withDeleted`.
  void copyTo(const std::string& path, bool withDeleted = false);
  // Appends every visible row of `source`, field by field by name: fields
  // this table lacks are dropped, fields the source lacks stay blank. Values
  // that had to be cut or could not be converted are returned, one entry each.
  std::vector<AppendIssue> appendFrom(Table& source);

  // Low-level access for the engine's own code (cursors, queries).
  struct Impl;
  Impl& impl() { return *d_; }
  const Impl& impl() const { return *d_; }

 protected:
  explicit Table(std::unique_ptr<Impl> impl);

 private:
  friend class Record;
  static Record recordAt(const Table& table, const char* bytes, std::uint32_t recno);
  void tagsSaveQuietly();
  std::unique_ptr<Impl> d_;
};

// A query result held in memory, with the same read, write and navigation API
// as a table (no locks, no change stamp, memo values kept in memory).
class Cursor : public Table {
 public:
  explicit Cursor(std::vector<Field> fields, std::string name = "cursor");
  // Writes the rows (deleted ones excluded) to a new table file.
  void writeTo(const std::string& path, TableLayout layout = TableLayout::FoxPro);
};

// The staging files the engine writes beside a table before renaming them
// into place (an index snapshot "<name>.CDX.XXXXXX", a whole file
// "<file>.new.XXXXXX", a packed copy "<name>.DBF.pack.XXXXXX"): whether
// `name` (a file name in the table's folder) is one of `tableFile`'s
// (compared ignoring case). A seat killed while writing one leaves it; the
// sole opener of the table removes them (once per open, at its first flush
// or close as the sole opener), and removeStagingFiles does it for a path.
bool isStagingFileOf(std::string_view tableFile, std::string_view name);
// Removes the staging files of the table at `tablePath` (regular files
// only); returns how many. The caller is the table's only opener.
int removeStagingFiles(const std::string& tablePath);

// While one lives on a thread, the sweeps of that thread's closes list each
// folder once, not once a table: closing a company's hundred tables would
// read its folder a hundred times. A staging file made meanwhile by another
// seat belongs to a table that seat has open, and so is not swept anyway.
class SweepBatch {
 public:
  SweepBatch();
  ~SweepBatch();
  SweepBatch(const SweepBatch&) = delete;
  SweepBatch& operator=(const SweepBatch&) = delete;

 private:
  bool outer_;
};

}  // namespace orv::engine

#pragma once
// CdxFile: the .cdx file beside a table, in our own format (layout and
// crash-safety argument in docs/engine_index.md). It holds
//   - a signature and format version (a file without our signature, e.g. one
//     left by another xBase program, counts as missing),
//   - the table's change stamp and record count for which the snapshot holds,
//   - per tag: name, key width, direction, definition text, and its sorted
//     entries (the base snapshot),
//   - an append-only change log of record numbers: every process that
//     changes an existing record appends its number, so other processes with
//     the table open re-read those records and re-key them (OrderedIndex::set).
//     Appended records need no entry: readers see the record count grow.
//
// Protocol for the table code (one CdxFile per open table):
//   open:    load(); use the snapshot when it is ours, its tag definitions
//            match, and its stamp and record count are not past the table's
//            (or build from the rows); then apply readChanges() and key rows
//            past snapshot.recordCount. An older stamp is safe because every
//            change made after a snapshot is in its log, provided snapshots
//            are written while no other process writes the table (the table
//            code writes them as the sole opener). A snapshot built from
//            rows is labelled with the stamp read BEFORE the rows were read.
//   write:   write the record to the DBF, then appendChange(recno), then
//            advance the table's change stamp.
//   read:    when the table's stamp moved: if replaced(), load() again and
//            use it with its log even when its stamp is older (the process
//            that replaced our file was current on it, and every change since
//            is in the new file's log); if it is not usable, rebuild.
//            Otherwise apply readChanges() and key any new rows.
//   save:    writeSnapshot() after reindex, pack or zap, or when logBytes()
//            has grown large; not on every flush, since every other process
//            reloads after a replacement. The table code loads with `defer`
//            and reads each tag's entries at its first use.
//
// Several processes: an append is one O_APPEND write of whole 8-byte
// entries, then a check that the file is still linked; when it was replaced
// or removed meanwhile, the entries are appended again to the file the path
// now names (readers take repeats in their stride). A snapshot replacement
// takes an exclusive byte-range lock (open file description lock) on the
// file this object is bound to, checks it is still the file at path(),
// renames the new file into place, then copies the bound file's entries this
// object had not read into the new file. So no logged change is lost, and
// two writers never overwrite each other's newer snapshot. Locks die with
// their process. Hard links to a .cdx are not supported. One thread at a
// time per CdxFile object.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ordered_index.h"

namespace orv::engine {

class CdxFile {
 public:
  static constexpr std::uint32_t kFormatVersion = 2;

  // A tag's entries left in the file by a deferred load: read, checked
  // (their own checksum, the record numbers) and adopted by the tag's index
  // where they were read (OrderedIndex::adoptSorted) on first use, so a
  // seat holds in memory only the tags it uses. The snapshot part of a file
  // is never written after it is put in place, so the bytes stay valid
  // whatever happens to the path meanwhile.
  struct DeferredTag {
    struct Source {
      Source(int fd, std::string path) : fd(fd), path(std::move(path)) {}
      ~Source();
      Source(const Source&) = delete;
      Source& operator=(const Source&) = delete;
      int fd;
      std::string path;
    };
    std::shared_ptr<const Source> source;
    std::uint64_t dataAt = 0;
    std::uint32_t count = 0;
    std::uint64_t dataSum = 0;
    std::uint32_t recordCount = 0;  // the snapshot's
    // Loads the entries into `index` (made with the tag's name, width and
    // direction). False, with the reason in *problem (naming the file) and
    // the index left empty, when the bytes are damaged or cannot be read.
    bool fill(OrderedIndex& index, std::string* problem) const;
    bool fillFrom(int fd, const std::string& path, OrderedIndex& index, std::string* problem) const;
  };

  // One tag as stored: the index (built from the file, or empty with
  // `deferred` set after a deferred load) and the definition text it was
  // built for.
  struct StoredTag {
    OrderedIndex index;
    std::string definition;
    std::shared_ptr<const DeferredTag> deferred;
  };
  struct Snapshot {
    std::uint64_t changeStamp = 0;
    std::uint32_t recordCount = 0;
    // Names the table file the snapshot was made for (the table code's
    // fileIdentity: a hash of its device and inode numbers; 0 = unknown).
    std::uint32_t tableIdentity = 0;
    std::vector<StoredTag> tags;
    // The stored tag named `name` (ignoring case) when its width, direction
    // and definition are these; nullptr when absent or outdated.
    StoredTag* find(const std::string& name, int keyWidth, bool descending,
                    const std::string& definition);
  };
  // What writeSnapshot stores for one tag (the index is only read).
  struct TagSource {
    const OrderedIndex* index = nullptr;
    std::string definition;
  };

  // The .cdx path beside a table file: its extension replaced by ".cdx"
  // (the table code matches existing names without regard to case).
  static std::string pathFor(const std::string& tablePath);
  // Whether the file at `path` is one this engine writes (or is empty): an
  // index file of another program is never replaced or removed.
  static bool isEngineIndex(const std::string& path);
  // Rewrites the table identity in the header of the .cdx at `path` to
  // `to`, when it is one of ours, of this format, and names `from`; returns
  // whether it did. For a .cdx copied with its table (see
  // adoptCopiedIndex). The header is one small write: a kill in it leaves
  // a header that fails its checksum, which reads as no index (a rebuild).
  static bool rebind(const std::string& path, std::uint32_t from, std::uint32_t to);

  explicit CdxFile(std::string path);
  ~CdxFile();
  CdxFile(const CdxFile&) = delete;
  CdxFile& operator=(const CdxFile&) = delete;

  const std::string& path() const { return path_; }

  // The mode (less the umask) a first snapshot's file gets when no index
  // file is there to keep the mode of; 0 = 0666. The table code gives its
  // table file's mode, so a group-shared table gets a group-shared index.
  void setNewFileMode(unsigned mode) { newFileMode_ = mode; }

  // Reads and checks the file at path(). std::nullopt when it is missing,
  // not ours, of another format version, truncated or damaged, or made for
  // more than `tableRecordCount` records (problem() says which, naming the
  // file); never throws for a bad file, and never reads or allocates beyond
  // what the file's own lengths, checked against its size, allow. On success
  // this object is bound to that file, with the log read position at the
  // start of its log (so readChanges() next returns the entries already
  // logged since the snapshot).
  // With `defer`, only the header and the tag list are read and checked;
  // each tag's entries are left for StoredTag::deferred.
  std::optional<Snapshot> load(std::uint32_t tableRecordCount = UINT32_MAX, bool defer = false);
  // Recomputes the checksums in the header of a file image whose log start
  // (bytes 32-39) is set, so tools and tests can craft files that pass them.
  static void seal(std::string& image);

  // Why the last load() gave nothing ("" after a successful one).
  const std::string& problem() const { return problem_; }

  // Writes a full snapshot atomically: a temporary file in the same folder,
  // fsync, rename over path(), fsync of the folder. Entries that other
  // processes logged in the replaced file and this object had not read yet
  // are carried into the new file's log, so readChanges() still returns
  // them. Afterwards this object is bound to the new file.
  // Returns false, writing nothing, when another process replaced the file
  // since this object loaded it (load() again, re-apply, then retry).
  // Throws FileError (naming the file) when it cannot be written; the old
  // file then stays.
  bool writeSnapshot(std::uint64_t changeStamp, std::uint32_t recordCount,
                     const std::vector<TagSource>& tags, std::uint32_t tableIdentity = 0);

  // Logs that records changed. Appends to the file now at path() (reopening
  // it when it was replaced). Returns false, logging nothing, when path()
  // holds no file of ours: readers bound to a file then see replaced() and
  // rebuild, so nothing is missed. Throws FileError on an I/O failure.
  bool appendChange(std::uint32_t recno);
  bool appendChanges(const std::vector<std::uint32_t>& recnos);

  // Record numbers logged in the bound file since the last call (or since
  // load/writeSnapshot), in log order, possibly repeated, including this
  // process's own. An entry that does not check (a writer died mid-write)
  // sets *damaged (when given) and stops the read: rebuild the tags then.
  std::vector<std::uint32_t> readChanges(bool* damaged = nullptr);

  // True when path() no longer names the bound file: it was replaced by
  // another process's snapshot, removed, or nothing was ever bound.
  bool replaced() const;

  // Bytes of log in the bound file (to decide when to write a snapshot).
  std::uint64_t logBytes() const;

  // Lets go of the bound file (one this seat has just removed): the next
  // writeSnapshot writes a first file instead of finding its file gone.
  void release() { unbind(); }

 private:
  std::string path_;
  std::string problem_;
  int fd_ = -1;                // bound file
  std::uint64_t dev_ = 0, ino_ = 0;
  std::uint64_t logStart_ = 0;
  std::uint64_t logRead_ = 0;  // absolute offset of the next entry to read
  int appendFd_ = -1;          // file appended to (may differ from fd_)
  unsigned newFileMode_ = 0;

  void unbind();
  bool openForAppend();
  bool appendEntries(const char* bytes, std::size_t size);
};

}  // namespace orv::engine

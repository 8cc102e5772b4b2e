#pragma once
// OrderedIndex: one index tag held in memory. Entries are (key, record
// number) pairs in key order, duplicates ordered by record number; the index
// also knows each record's current key, so callers update by record number
// (set / erase) without remembering old keys.
//
// Every key of a tag has the tag's fixed width: a shorter key is blank-padded,
// a longer one is a programming error (UsageError naming the tag). Keys are
// compared as unsigned bytes. A descending tag orders keys from high to low
// (duplicates still by ascending record number); seeks work on it unchanged.
//
// Storage: a list of sorted leaves of about 4 KB (keys packed at the fixed
// width, record numbers beside them), found by binary search over a flat
// array of each leaf's last key head. Insert and erase are O(log n) plus a
// memmove inside one leaf (a split or a merge also shifts the leaf list, a
// few bytes a leaf); a bulk build (reindex) is one sort; a tag read from a
// .cdx adopts the block it was read into (adoptSorted: no copy, the record
// map built at its first use). Memory: the key bytes plus 12 bytes an
// entry, over the leaves' fill (7/8 after a build or load, about 70% after
// random inserts); an adopted block goes when its last leaf has been copied
// out of it.
//
// Threads: none of its own; one thread at a time (const calls may run
// concurrently with each other).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/text.h"

namespace orv::engine {

// A block of sorted entries read or merged in one piece (see
// OrderedIndex::adoptSorted): 8-byte aligned, not cleared. Throws
// std::bad_alloc. mapFile gives the bytes of a file in place instead,
// read-only (nullptr when they cannot be mapped): the index never writes
// into an adopted block (a leaf is copied out before its first change).
// The file must not be cut short while it is mapped, as for a mapped table.
class EntryBlock {
 public:
  explicit EntryBlock(std::size_t bytes);
  static std::unique_ptr<EntryBlock> mapFile(int fd, std::uint64_t offset, std::size_t bytes);
  ~EntryBlock();
  EntryBlock(const EntryBlock&) = delete;
  EntryBlock& operator=(const EntryBlock&) = delete;
  char* data() { return data_; }
  std::size_t size() const { return size_; }

 private:
  EntryBlock() = default;
  char* data_ = nullptr;
  std::size_t size_ = 0;
  void* map_ = nullptr;  // a mapped file's pages
  std::size_t mapLength_ = 0;
};

class OrderedIndex {
 public:
  // A place in the tag order, or end() (off either edge). Any set, erase,
  // build or clear invalidates every Position; find the record again with
  // locate(recno).
  struct Position {
    std::uint32_t leaf = UINT32_MAX;
    std::uint32_t slot = 0;
    bool operator==(const Position&) const = default;
  };

  struct SeekResult {
    Position position;  // the first match; when not found: end(), or with
                        // `soft` the nearest following entry (end() if none)
    bool found = false;
  };

  // `name` (up to 10 characters) is used in error messages. `keyWidth` >= 1.
  OrderedIndex(std::string name, int keyWidth, bool descending = false);
  ~OrderedIndex();
  OrderedIndex(OrderedIndex&& other) noexcept;
  OrderedIndex& operator=(OrderedIndex&& other) noexcept;
  OrderedIndex(const OrderedIndex&) = delete;
  OrderedIndex& operator=(const OrderedIndex&) = delete;

  const std::string& name() const { return name_; }
  int keyWidth() const { return width_; }
  bool descending() const { return descending_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // ---- updates by record number (recno >= 1; 0 is a UsageError)
  // Inserts the record's entry, or moves it when the record already has one.
  void set(std::uint32_t recno, std::string_view key);
  // Removes the record's entry; false when it had none.
  bool erase(std::uint32_t recno);
  bool contains(std::uint32_t recno) const;
  // The record's key (blank-padded to the width); UsageError when absent.
  std::string keyOf(std::uint32_t recno) const;
  void clear();

  // Adds many records at once (a batch of appended rows): keys[i*keyWidth
  // ...] belongs to recnos[i], every key exactly keyWidth bytes. A record
  // that already has an entry is moved, as set() does. Much faster than one
  // set() a record: a batch as large as half the tag is merged by one sort,
  // a smaller one is inserted in key order.
  void insertMany(const std::uint32_t* recnos, const char* keys, std::size_t count);
  // Many changes at once in one pass over the entries (rows that changed
  // and rows appended since a snapshot was read): every record in `removed`
  // and in `recnos` loses its entry, then recnos[i] gets the key at
  // keys[i*keyWidth ...] (each exactly keyWidth bytes, recnos unique). The
  // result is what erase() and set() one record at a time would leave;
  // worth it when the changes are more than about a hundredth of the tag.
  void mergeChanges(const std::vector<std::uint32_t>& removed, const std::uint32_t* recnos, const char* keys,
                    std::size_t count);

  // ---- bulk build (reindex): replaces the whole content with one sort.
  // A record number given twice is a UsageError.
  void build(const std::vector<std::pair<std::uint32_t, std::string>>& entries);
  // The same from flat arrays: keys[i*keyWidth ...] belongs to recnos[i];
  // every key already exactly keyWidth bytes.
  void build(const std::uint32_t* recnos, const char* keys, std::size_t count);

  // ---- seek. Exact: the sought key blank-padded to the width equals the
  // stored key (trailing blanks ignored on both sides). Prefix: the stored
  // key begins with the sought bytes (an empty sought key matches the first
  // entry). Bytes of the sought key past the width must be blanks to match.
  SeekResult seek(std::string_view key, CompareMode mode, bool soft = false) const;

  // ---- ordered iteration (in the tag's direction)
  Position begin() const;                 // first entry, end() when empty
  Position last() const;                  // last entry, end() when empty
  static Position end() { return Position{}; }
  Position next(Position p) const;        // end() after the last
  Position prev(Position p) const;        // end() before the first
  Position locate(std::uint32_t recno) const;  // the record's entry or end()
  // How many entries have keys beginning with `prefix` (bytes past the
  // width ignored): one walk over the leaves they fill.
  std::size_t countPrefix(std::string_view prefix) const;
  // The first entry after where (key, recno) stands in the order: for a
  // record not in the tag, the entry that follows its place; end() if none.
  Position placeFor(std::string_view key, std::uint32_t recno) const;
  std::uint32_t recnoAt(Position p) const;
  std::string keyAt(Position p) const;    // the key as given (padded)
  // Does the entry's key match `key` as seek() would match it?
  bool matches(Position p, std::string_view key, CompareMode mode) const;

  // ---- raw sorted content, for the .cdx file. Keys are in stored form:
  // for a descending tag each byte is complemented, so stored keys always
  // ascend. loadSorted checks record numbers (none 0, none twice) and, with
  // `checkOrder`, the order; it throws FileError (naming the tag) on damage.
  // Without `checkOrder` (bytes whose checksum proved them as written from a
  // sorted index) misordered input gives wrong seeks but never a crash.
  void exportSorted(std::string& keys, std::vector<std::uint32_t>& recnos) const;
  void loadSorted(const char* keys, const std::uint32_t* recnos, std::size_t count,
                  bool checkOrder = true);
  // The same without copying: `block` holds the sorted stored keys at
  // `keys` and their record numbers at `recnos` (4-byte aligned), already
  // checked by the caller (none 0, none twice); the index keeps the block
  // and its leaves read the entries where they are. A leaf is copied out of
  // the block at its first change, and the record map is built at the first
  // use by record number (contains, locate, set, erase...), so a seek and a
  // walk in order after an adoption touch only the leaves they read.
  void adoptSorted(std::unique_ptr<EntryBlock> block, const char* keys, const std::uint32_t* recnos,
                   std::size_t count);

  // Bytes held (leaves and the record map), for memory figures.
  std::size_t memoryBytes() const;

 private:
  struct Leaf;
  std::string name_;
  int width_ = 0;
  bool descending_ = false;
  std::size_t size_ = 0;
  std::uint32_t leafCapacity_ = 0;
  std::vector<std::unique_ptr<Leaf>> leaves_;  // in key order
  // recno -> leaf holding it; after adoptSorted built at its first use
  // (ownersStale_), under a lock, since const calls may run side by side.
  mutable std::vector<Leaf*> owner_;
  mutable std::atomic<bool> ownersStale_{false};
  std::unique_ptr<EntryBlock> block_;  // adopted entries (see adoptSorted)
  std::size_t blockBytes_ = 0;
  std::size_t borrowed_ = 0;  // leaves still reading the block
  // First 8 bytes (as a big-endian integer) of each leaf's last key: the
  // search over leaves reads this flat array, not the leaves.
  std::vector<std::uint64_t> heads_;

  std::string stored(std::string_view key) const;  // padded, transformed
  // First leaf whose last entry is >= (key, recno); leaves_.size() if none.
  std::size_t findLeaf(const char* key, std::uint64_t recno) const;
  Position lowerBound(const char* key, std::uint64_t recno) const;
  std::uint32_t slotOf(const Leaf& leaf, std::uint32_t recno) const;
  void insertStored(const char* key, std::uint32_t recno);
  void removeAt(std::size_t leaf, std::uint32_t slot);
  std::size_t indexOf(const Leaf& leaf) const;  // its place in leaves_
  void refreshHead(std::size_t leaf);
  std::uint64_t headOf(const char* key) const;
  void ensureOwners() const;
  void makeOwned(Leaf& leaf);
  void releaseBorrowed();
  void fillFromSorted(const char* keys, const std::uint32_t* recnos, std::size_t count,
                      bool fromFile);
};

}  // namespace orv::engine

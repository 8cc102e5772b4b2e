/*
 * Keeps (key, record number) entries in memory as one sorted sequence cut into leaves, so a seek
 * is a binary search and a single insert or removal rewrites the entries of at most two leaves.
 * Keys are held in a stored form, padded and for a descending tag complemented, so that plain byte
 * order is the wanted order. heads_ runs parallel to leaves_ with the start of each leaf's last
 * key, and owner_ maps a record to its leaf; code that changes a leaf must keep both in step.
 * Leaves may be views into one adopted block until their first change.
 */
#include "engine/ordered_index.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/error.h"
#include "engine/key.h"

namespace orv::engine {

namespace {

constexpr std::uint64_t kAfterAll = std::uint64_t{1} << 32;  // past every recno
constexpr std::size_t kLeafBytes = 4096;

// The descending transform: complementing every byte reverses the order of
// equal-width keys, so the leaves always hold ascending stored keys.
void complement(char* p, std::size_t n) {
  // The transform is its own inverse: 0x41 becomes 0xBE and then 0x41 again, which is how keyAt
  // gives back the original bytes.
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<char>(~static_cast<unsigned char>(p[i]));
}

}  // namespace

// One run of entries: the keys lie end to end, and recnos[i] belongs to the key in slot i. The key
// width is not kept here, so callers pass the index's own. Readers go through keys and recnos and
// need not know who owns the memory.
struct OrderedIndex::Leaf {
  std::uint32_t count = 0;
  // The entries: in the leaf's own arrays (room for the index's leaf
  // capacity), or, for a leaf of an adopted block, in that block, with room
  // for exactly the entries it was given (borrowed(): copied out before the
  // first change).
  char* keys = nullptr;
  std::uint32_t* recnos = nullptr;
  std::unique_ptr<char[]> ownKeys;
  std::unique_ptr<std::uint32_t[]> ownRecnos;

  // Room for the full capacity is taken at once and left unset; only the first count slots hold
  // entries.
  Leaf(std::uint32_t capacity, int width)
      : ownKeys(new char[static_cast<std::size_t>(capacity) * width]), ownRecnos(new std::uint32_t[capacity]) {
    keys = ownKeys.get();
    recnos = ownRecnos.get();
  }
  // A view owns nothing, so the block it points into must outlive it or be copied out first.
  Leaf(char* keysAt, std::uint32_t* recnosAt, std::uint32_t n) : count(n), keys(keysAt), recnos(recnosAt) {}
  bool borrowed() const { return !ownKeys; }
  const char* key(std::uint32_t slot, int width) const {
    return keys + static_cast<std::size_t>(slot) * width;
  }
  char* key(std::uint32_t slot, int width) {
    return keys + static_cast<std::size_t>(slot) * width;
  }
};

namespace {

// (key, recno) against the target (target key of `width` bytes, recno).
inline std::uint64_t head8(const char* p) {
  std::uint64_t v;
  // Copied rather than read through a cast pointer, because keys need not lie on 8-byte
  // boundaries: with width 10, slot 1 starts at byte 10.
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);  // big-endian: integer order is byte order
}

// Most keys differ in their first 8 bytes: compare those as one integer and
// call memcmp only for the rest.
inline int compareEntry(const char* key, std::uint32_t recno, const char* target,
                        std::uint64_t targetRecno, int width) {
  // The record number breaks ties, so entries with equal keys lie in record order. targetRecno has
  // 64 bits to let kAfterAll stand behind every record, while 0 stands before every record from 1
  // up.
  int c;
  if (width >= 8) {
    std::uint64_t a = head8(key), b = head8(target);
    c = a < b ? -1 : (a > b ? 1 : 0);
    // The first 8 bytes are known to be equal here, so only the rest is compared.
    if (c == 0 && width > 8) c = std::memcmp(key + 8, target + 8, static_cast<std::size_t>(width) - 8);
  } else {
    c = std::memcmp(key, target, static_cast<std::size_t>(width));
  }
  if (c != 0) return c;
  return recno < targetRecno ? -1 : (recno > targetRecno ? 1 : 0);
}

}  // namespace

EntryBlock::EntryBlock(std::size_t bytes) {
  // Plain pages: asking for large ones (madvise) made a read wait for the
  // system to gather 2 MB pages whenever memory was fragmented, tens of ms.
  data_ = static_cast<char*>(std::malloc(bytes + 8));
  // The 8 extra bytes keep even an empty request above zero, so null means that memory ran out.
  if (data_ == nullptr) throw std::bad_alloc();
  size_ = bytes;
}

std::unique_ptr<EntryBlock> EntryBlock::mapFile(int fd, std::uint64_t offset, std::size_t bytes) {
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  // mmap takes only page-aligned offsets, so the mapping starts at the page holding the offset.
  // With 4096-byte pages, offset 5000 maps from 4096 and the data begins 904 bytes in.
  const std::uint64_t start = offset / page * page;
  const std::size_t length = static_cast<std::size_t>(offset - start) + bytes;
  // The pages are read-only, so a leaf that views them has to be copied before it is changed.
  void* p = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, static_cast<off_t>(start));
  // A failed mapping is reported as null and not thrown, which leaves the choice of another way to
  // the caller.
  if (p == MAP_FAILED) return nullptr;
  std::unique_ptr<EntryBlock> block(new EntryBlock());
  // The page start and full length are kept apart from data_, because munmap needs them and data_
  // may point into the middle of a page.
  block->map_ = p;
  block->mapLength_ = length;
  block->data_ = static_cast<char*>(p) + (offset - start);
  block->size_ = bytes;
  return block;
}

EntryBlock::~EntryBlock() {
  // map_ is set only by mapFile, so it tells which of the two ways the memory was obtained.
  if (map_ != nullptr)
    ::munmap(map_, mapLength_);
  else
    std::free(data_);
}

OrderedIndex::OrderedIndex(std::string name, int keyWidth, bool descending)
    : name_(std::move(name)), width_(keyWidth), descending_(descending) {
  if (keyWidth < 1) throw UsageError("tag " + name_ + ": key width must be at least 1");
  // As many entries as fit 4096 bytes with a 4-byte record number each, held between 16 and 1024.
  // Width 8 gives 4096 / 12 = 341; width 300 would give 13 and is raised to 16.
  leafCapacity_ = static_cast<std::uint32_t>(
      std::clamp<std::size_t>(kLeafBytes / (static_cast<std::size_t>(keyWidth) + 4), 16, 1024));
}

OrderedIndex::~OrderedIndex() = default;

// The raw Leaf pointers in owner_ stay valid, because moving leaves_ moves the owning pointers and
// not the leaves. The atomic flag cannot be moved, so its value is copied.
OrderedIndex::OrderedIndex(OrderedIndex&& other) noexcept
    : name_(std::move(other.name_)),
      width_(other.width_),
      descending_(other.descending_),
      size_(other.size_),
      leafCapacity_(other.leafCapacity_),
      leaves_(std::move(other.leaves_)),
      owner_(std::move(other.owner_)),
      ownersStale_(other.ownersStale_.load()),
      block_(std::move(other.block_)),
      blockBytes_(other.blockBytes_),
      borrowed_(other.borrowed_),
      heads_(std::move(other.heads_)) {
  // Plain counters keep their values in a move; clearing resets them, so the source is an empty
  // index and does not claim entries it no longer has.
  other.clear();
}

OrderedIndex& OrderedIndex::operator=(OrderedIndex&& other) noexcept {
  // Without this test the clear() at the end would empty the index assigned to itself.
  if (this == &other) return *this;
  name_ = std::move(other.name_);
  width_ = other.width_;
  descending_ = other.descending_;
  size_ = other.size_;
  leafCapacity_ = other.leafCapacity_;
  leaves_ = std::move(other.leaves_);
  owner_ = std::move(other.owner_);
  ownersStale_.store(other.ownersStale_.load());
  block_ = std::move(other.block_);
  blockBytes_ = other.blockBytes_;
  borrowed_ = other.borrowed_;
  heads_ = std::move(other.heads_);
  other.clear();
  return *this;
}

namespace {
// Guards the lazy build of a record map (rare: once a tag's adoption).
std::mutex ownersBuilding;
}  // namespace

void OrderedIndex::ensureOwners() const {
  // The common path takes no lock. The acquire load pairs with the release store below, so a
  // thread that sees false also sees the finished map.
  if (!ownersStale_.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> hold(ownersBuilding);
  // Tested again under the lock, since another thread may have built the map while this one
  // waited.
  if (!ownersStale_.load(std::memory_order_relaxed)) return;
  std::uint32_t maxRecno = 0;
  for (const auto& l : leaves_)
    for (std::uint32_t i = 0; i < l->count; ++i) maxRecno = std::max(maxRecno, l->recnos[i]);
  owner_.assign(static_cast<std::size_t>(maxRecno) + 1, nullptr);
  for (const auto& l : leaves_)
    for (std::uint32_t i = 0; i < l->count; ++i) owner_[l->recnos[i]] = l.get();
  // Stored last: clearing the flag earlier would let another reader use a half-filled map.
  ownersStale_.store(false, std::memory_order_release);
}

// Must be called exactly once for each view that is copied out or folded away, and not for an
// owned leaf. borrowed_ counts the views left, and one call too many would free the block under
// them.
void OrderedIndex::releaseBorrowed() {
  // The last leaf of the block copied out (or gone): the block goes too.
  if (--borrowed_ == 0) {
    block_.reset();
    blockBytes_ = 0;
  }
}

void OrderedIndex::makeOwned(Leaf& l) {
  if (!l.borrowed()) return;
  // The arrays are made in a temporary and then handed over, so the Leaf keeps its address and the
  // pointers to it in owner_ stay right.
  Leaf own(leafCapacity_, width_);
  std::memcpy(own.keys, l.keys, static_cast<std::size_t>(l.count) * static_cast<std::size_t>(width_));
  std::memcpy(own.recnos, l.recnos, l.count * sizeof(std::uint32_t));
  l.keys = own.keys;
  l.recnos = own.recnos;
  l.ownKeys = std::move(own.ownKeys);
  l.ownRecnos = std::move(own.ownRecnos);
  // Comes after the copying, because it may free the block the entries were copied from.
  releaseBorrowed();
}

std::string OrderedIndex::stored(std::string_view key) const {
  if (key.size() > static_cast<std::size_t>(width_))
    throw UsageError("tag " + name_ + ": key of " + std::to_string(key.size()) +
                     " bytes is longer than the key width " + std::to_string(width_));
  std::string s(key);
  // Padding goes before the complement, so the blanks are reversed too: "ab" in a descending tag
  // of width 4 is stored as 9E 9D DF DF.
  s.resize(static_cast<std::size_t>(width_), ' ');
  if (descending_) complement(s.data(), s.size());
  return s;
}

// ---- search

std::uint64_t OrderedIndex::headOf(const char* key) const {
  // Narrower keys are placed at the top and filled with zeros, so "ABC" gives 0x4142430000000000.
  // Integer order still agrees with the byte order of the keys.
  if (width_ >= 8) return head8(key);
  std::uint64_t v = 0;
  for (int b = 0; b < width_; ++b)
    v |= std::uint64_t{static_cast<unsigned char>(key[b])} << (56 - 8 * b);
  return v;
}

// Gives the first leaf whose last entry does not come before the target, or leaves_.size() when
// there is none. Every leaf must hold at least one entry and heads_ must be up to date.
std::size_t OrderedIndex::findLeaf(const char* key, std::uint64_t recno) const {
  // Leaves whose last head is below the target's end before it, those above
  // end after it; only equal heads need a full comparison.
  const std::uint64_t th = headOf(key);
  std::size_t lo = static_cast<std::size_t>(
      std::lower_bound(heads_.begin(), heads_.end(), th) - heads_.begin());
  // With heads 10, 20, 20, 30 and a target head of 20, lo is 1 and hi is 3, so only leaves 1 and 2
  // can need their entries read.
  std::size_t hi = static_cast<std::size_t>(
      std::upper_bound(heads_.begin() + static_cast<std::ptrdiff_t>(lo), heads_.end(), th) -
      heads_.begin());
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    const Leaf& l = *leaves_[mid];
    std::uint32_t lastSlot = l.count - 1;
    if (compareEntry(l.key(lastSlot, width_), l.recnos[lastSlot], key, recno, width_) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Must follow any change to a leaf's last entry, or findLeaf would search by an old bound. The 0
// for an empty leaf is only a placeholder.
void OrderedIndex::refreshHead(std::size_t li) {
  const Leaf& l = *leaves_[li];
  heads_[li] = l.count == 0 ? 0 : headOf(l.key(l.count - 1, width_));
}

OrderedIndex::Position OrderedIndex::lowerBound(const char* key, std::uint64_t recno) const {
  std::size_t li = findLeaf(key, recno);
  if (li == leaves_.size()) return end();
  const Leaf& l = *leaves_[li];
  // The last entry of this leaf does not come before the target, so the search ends on a real slot
  // and never past the leaf.
  std::uint32_t lo = 0, hi = l.count;
  while (lo < hi) {
    std::uint32_t mid = (lo + hi) / 2;
    if (compareEntry(l.key(mid, width_), l.recnos[mid], key, recno, width_) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return Position{static_cast<std::uint32_t>(li), lo};
}

std::uint32_t OrderedIndex::slotOf(const Leaf& leaf, std::uint32_t recno) const {
  const std::uint32_t* r = leaf.recnos;
  // A plain scan, as entries are ordered by key and the record number alone gives no order to
  // search by.
  for (std::uint32_t i = 0; i < leaf.count; ++i)
    if (r[i] == recno) return i;
  throw UsageError("tag " + name_ + ": record " + std::to_string(recno) +
                   " missing from its leaf (index damaged)");
}

OrderedIndex::SeekResult OrderedIndex::seek(std::string_view key, CompareMode mode,
                                            bool soft) const {
  const std::size_t w = static_cast<std::size_t>(width_);
  bool beyond = false;        // non-blank bytes past the width: no match
  bool beyondAfter = false;   // ... and the sought key follows its first w bytes
  if (key.size() > w) {
    for (unsigned char c : key.substr(w)) {
      if (c == ' ') continue;
      beyond = true;
      // Width 3 and the sought key "ABCD": D is above a blank, so the key belongs behind every
      // "ABC" entry and a soft seek lands on what follows them. In a descending tag the same key
      // belongs before them.
      beyondAfter = descending_ ? c < ' ' : c > ' ';
      break;
    }
    key = key.substr(0, w);
  }
  std::string target(key);
  std::size_t compared = w;
  if (mode == CompareMode::Prefix && key.size() < w) {
    // The first stored key beginning with the prefix (or following it) is the
    // lower bound of the prefix padded with the lowest byte.
    compared = key.size();
    // Here the complement comes before the padding: the zero bytes must be the lowest in stored
    // form, whichever way the tag runs.
    if (descending_) complement(target.data(), target.size());
    target.resize(w, '\0');
  } else {
    target.resize(w, ' ');
    // An exact key is padded first and then complemented, just as stored() does, so that it can
    // equal a stored key.
    if (descending_) complement(target.data(), target.size());
  }
  SeekResult r;
  // Record 0 leads to the first entry with the target key, and kAfterAll to the first entry behind
  // all of them.
  r.position = lowerBound(target.data(), beyondAfter ? kAfterAll : 0);
  if (!beyond && r.position != end()) {
    const Leaf& l = *leaves_[r.position.leaf];
    // For a prefix only its own bytes are compared, so an empty prefix matches whatever entry
    // comes first.
    r.found = std::memcmp(l.key(r.position.slot, width_), target.data(), compared) == 0;
  }
  // A hard seek without a match reports end(); a soft one keeps the place where the key would
  // stand.
  if (!r.found && !soft) r.position = end();
  return r;
}

bool OrderedIndex::matches(Position p, std::string_view key, CompareMode mode) const {
  const std::size_t w = static_cast<std::size_t>(width_);
  if (key.size() > w) {
    // Blanks past the width carry no meaning and are cut, as in seek; any other byte there rules
    // out a match.
    if (key.substr(w).find_first_not_of(' ') != std::string_view::npos) return false;
    key = key.substr(0, w);
  }
  std::string k = keyAt(p);
  if (mode == CompareMode::Prefix) return std::string_view(k).substr(0, key.size()) == key;
  // keyAt returns the key at full width and in its original form, so the sought key is padded but
  // not complemented.
  return k == padKey(key, w);
}

// ---- iteration

OrderedIndex::Position OrderedIndex::begin() const {
  return leaves_.empty() ? end() : Position{0, 0};
}

OrderedIndex::Position OrderedIndex::last() const {
  if (leaves_.empty()) return end();
  // The count is at least 1, since removeAt drops a leaf as soon as it becomes empty.
  return Position{static_cast<std::uint32_t>(leaves_.size() - 1), leaves_.back()->count - 1};
}

OrderedIndex::Position OrderedIndex::next(Position p) const {
  // Positions are plain leaf and slot numbers, so an insert or removal can make an older one point
  // to another entry or to none.
  if (p.leaf >= leaves_.size()) return end();
  if (p.slot + 1 < leaves_[p.leaf]->count) return Position{p.leaf, p.slot + 1};
  if (p.leaf + 1 < leaves_.size()) return Position{p.leaf + 1, 0};
  return end();
}

OrderedIndex::Position OrderedIndex::prev(Position p) const {
  // A position past the last leaf stays at end(); stepping back from there does not reach the last
  // entry, for which last() is meant.
  if (p.leaf >= leaves_.size()) return end();
  if (p.slot > 0) return Position{p.leaf, p.slot - 1};
  if (p.leaf > 0) return Position{p.leaf - 1, leaves_[p.leaf - 1]->count - 1};
  return end();
}

OrderedIndex::Position OrderedIndex::locate(std::uint32_t recno) const {
  ensureOwners();
  if (recno >= owner_.size() || owner_[recno] == nullptr) return end();
  const Leaf& l = *owner_[recno];
  // owner_ names the leaf but neither its number nor the slot: the number comes from a search for
  // the leaf's last entry, the slot from a scan.
  return Position{static_cast<std::uint32_t>(indexOf(l)), slotOf(l, recno)};
}

std::size_t OrderedIndex::countPrefix(std::string_view prefix) const {
  const std::size_t w = static_cast<std::size_t>(width_);
  if (prefix.size() > w) prefix = prefix.substr(0, w);
  std::string low(prefix);
  if (descending_) complement(low.data(), low.size());
  std::string high = low;
  low.resize(w, '\0');
  // The prefix filled with 0x00 and with 0xFF bounds every stored key that begins with it.
  // Complementing the prefix first makes this hold for descending tags as well.
  high.resize(w, '\xFF');
  Position first = lowerBound(low.data(), 0);
  if (first == end()) return 0;
  Position past = lowerBound(high.data(), kAfterAll);
  const std::size_t lastLeaf = past == end() ? leaves_.size() : past.leaf;
  // Within one leaf the slots are subtracted. From leaf 2 slot 5 to leaf 4 slot 3, the sum is the
  // count of leaf 2 less 5, the count of leaf 3, and 3.
  if (first.leaf == lastLeaf) return past.slot - first.slot;
  std::size_t n = leaves_[first.leaf]->count - first.slot;
  for (std::size_t l = first.leaf + 1; l < lastLeaf; ++l) n += leaves_[l]->count;
  if (past != end()) n += past.slot;
  return n;
}

OrderedIndex::Position OrderedIndex::placeFor(std::string_view key, std::uint32_t recno) const {
  // An overlong key is cut here, since stored() would throw for it. The result is where this key
  // and record stand or would be inserted.
  std::string k = key.size() > static_cast<std::size_t>(width_) ? std::string(key.substr(0, width_)) : std::string(key);
  return lowerBound(stored(k).data(), recno);
}

std::uint32_t OrderedIndex::recnoAt(Position p) const {
  if (p.leaf >= leaves_.size() || p.slot >= leaves_[p.leaf]->count)
    throw UsageError("tag " + name_ + ": no entry at this position");
  return leaves_[p.leaf]->recnos[p.slot];
}

std::string OrderedIndex::keyAt(Position p) const {
  if (p.leaf >= leaves_.size() || p.slot >= leaves_[p.leaf]->count)
    throw UsageError("tag " + name_ + ": no entry at this position");
  std::string k(leaves_[p.leaf]->key(p.slot, width_), static_cast<std::size_t>(width_));
  // Undoes the stored form for descending tags; the padding blanks stay in the returned key.
  if (descending_) complement(k.data(), k.size());
  return k;
}

// ---- updates

bool OrderedIndex::contains(std::uint32_t recno) const {
  // The record map may not exist yet after an adoption, so it is built before it is consulted.
  ensureOwners();
  return recno < owner_.size() && owner_[recno] != nullptr;
}

std::string OrderedIndex::keyOf(std::uint32_t recno) const {
  Position p = locate(recno);
  if (p == end())
    throw UsageError("tag " + name_ + ": record " + std::to_string(recno) + " has no key");
  return keyAt(p);
}

// The leaf must not be empty, and its last entry must still agree with heads_, so callers ask for
// the number before they change the leaf.
std::size_t OrderedIndex::indexOf(const Leaf& l) const {
  // Entries are unique, so the leaf holding l's last entry is l itself.
  return findLeaf(l.key(l.count - 1, width_), l.recnos[l.count - 1]);
}

void OrderedIndex::insertStored(const char* key, std::uint32_t recno) {
  const std::size_t w = static_cast<std::size_t>(width_);
  // The record map must be complete before leaves change, because the steps below write into it
  // entry by entry.
  ensureOwners();
  // Grows by at least half, so records added in rising order do not force a new allocation each
  // time.
  if (recno >= owner_.size()) owner_.resize(std::max<std::size_t>(recno + 1, owner_.size() * 3 / 2), nullptr);
  if (leaves_.empty()) {
    leaves_.push_back(std::make_unique<Leaf>(leafCapacity_, width_));
    heads_.push_back(0);
  }
  // findLeaf reads each candidate's last entry, which the new empty first leaf does not have, so
  // that case goes straight to leaf 0.
  std::size_t li = leaves_[0]->count == 0 ? 0 : findLeaf(key, recno);
  if (li == leaves_.size()) li = leaves_.size() - 1;  // after every entry
  Leaf* l = leaves_[li].get();
  // A view has room for exactly its own entries; adding one in place would overwrite the start of
  // the next leaf's keys.
  makeOwned(*l);
  std::uint32_t lo = 0, hi = l->count;
  while (lo < hi) {
    std::uint32_t mid = (lo + hi) / 2;
    if (compareEntry(l->key(mid, width_), l->recnos[mid], key, recno, width_) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  std::uint32_t slot = lo;
  std::size_t at = li;  // the leaf that takes the entry
  if (l->count == leafCapacity_) {
    auto fresh = std::make_unique<Leaf>(leafCapacity_, width_);
    Leaf* n = fresh.get();
    if (slot == l->count && li + 1 == leaves_.size()) {
      // Keys arriving in ascending order: start a new leaf instead of leaving
      // a chain of half-full ones.
      leaves_.push_back(std::move(fresh));
      heads_.push_back(0);
      l = n;
      at = li + 1;
      slot = 0;
    } else {
      // The upper half moves to a new leaf right behind. With 341 entries, 170 stay and 171 move.
      std::uint32_t keep = l->count / 2, moved = l->count - keep;
      std::memcpy(n->keys, l->key(keep, width_), moved * w);
      std::memcpy(n->recnos, l->recnos + keep, moved * sizeof(std::uint32_t));
      n->count = moved;
      l->count = keep;
      // The moved records must point to their new leaf, or a later erase or set would search the
      // wrong one.
      for (std::uint32_t i = 0; i < moved; ++i) owner_[n->recnos[i]] = n;
      leaves_.insert(leaves_.begin() + static_cast<std::ptrdiff_t>(li + 1), std::move(fresh));
      heads_.insert(heads_.begin() + static_cast<std::ptrdiff_t>(li + 1), 0);
      refreshHead(li + 1);
      // With 170 kept, slot 200 becomes slot 30 of the new leaf. Slot 170 itself stays with the
      // old leaf and is added at its end.
      if (slot > keep) {
        l = n;
        at = li + 1;
        slot -= keep;
      }
    }
  }
  std::uint32_t tail = l->count - slot;
  // Source and target overlap, so this has to be memmove.
  std::memmove(l->key(slot + 1, width_), l->key(slot, width_), tail * w);
  std::memmove(l->recnos + slot + 1, l->recnos + slot, tail * sizeof(std::uint32_t));
  std::memcpy(l->key(slot, width_), key, w);
  l->recnos[slot] = recno;
  ++l->count;
  owner_[recno] = l;
  ++size_;
  // A split lowers the last key of the old leaf, and the insert may raise that of the leaf taking
  // the entry, so both heads are renewed.
  refreshHead(li);
  refreshHead(at);
}

void OrderedIndex::removeAt(std::size_t li, std::uint32_t slot) {
  const std::size_t w = static_cast<std::size_t>(width_);
  Leaf* l = leaves_[li].get();
  makeOwned(*l);
  // Done before the shift below, which overwrites the slot holding the record number.
  owner_[l->recnos[slot]] = nullptr;
  std::uint32_t tail = l->count - slot - 1;
  std::memmove(l->key(slot, width_), l->key(slot + 1, width_), tail * w);
  std::memmove(l->recnos + slot, l->recnos + slot + 1, tail * sizeof(std::uint32_t));
  --l->count;
  --size_;
  // An empty leaf is dropped with its head, because findLeaf, last and prev rely on each leaf
  // having a last entry.
  if (l->count == 0) {
    leaves_.erase(leaves_.begin() + static_cast<std::ptrdiff_t>(li));
    heads_.erase(heads_.begin() + static_cast<std::ptrdiff_t>(li));
    return;
  }
  refreshHead(li);
  // Keep leaves at least a quarter full: fold a thin leaf into its follower
  // when both fit in three quarters of one.
  if (l->count < leafCapacity_ / 4 && li + 1 < leaves_.size()) {
    Leaf* n = leaves_[li + 1].get();
    // With a capacity of 341, a leaf of fewer than 85 entries takes in its follower if both come
    // to 255 or less. The limit leaves room for inserts before the next split.
    if (l->count + n->count <= leafCapacity_ * 3 / 4) {
      std::memcpy(l->key(l->count, width_), n->keys, n->count * w);
      std::memcpy(l->recnos + l->count, n->recnos, n->count * sizeof(std::uint32_t));
      for (std::uint32_t i = 0; i < n->count; ++i) owner_[n->recnos[i]] = l;
      l->count += n->count;
      // The vanishing view no longer needs the block, which may be freed here, so this waits until
      // its entries are copied.
      if (n->borrowed()) releaseBorrowed();
      leaves_.erase(leaves_.begin() + static_cast<std::ptrdiff_t>(li + 1));
      heads_.erase(heads_.begin() + static_cast<std::ptrdiff_t>(li + 1));
      refreshHead(li);
    }
  }
}

void OrderedIndex::set(std::uint32_t recno, std::string_view key) {
  if (recno == 0) throw UsageError("tag " + name_ + ": record number 0");
  // Converted first, so a key that is too long throws while the record's old entry is still in
  // place.
  std::string s = stored(key);
  if (contains(recno)) {
    Leaf& l = *owner_[recno];
    std::uint32_t slot = slotOf(l, recno);
    // An unchanged key leaves the index untouched, and a borrowed leaf is then not copied either.
    if (std::memcmp(l.key(slot, width_), s.data(), s.size()) == 0) return;
    removeAt(indexOf(l), slot);
  }
  insertStored(s.data(), recno);
}

void OrderedIndex::insertMany(const std::uint32_t* recnos, const char* keys, std::size_t count) {
  const std::size_t w = static_cast<std::size_t>(width_);
  bool fresh = true;
  // One record that is already indexed is enough to send the whole batch through set(), which
  // removes the old entry before inserting.
  for (std::size_t i = 0; i < count && fresh; ++i) {
    if (recnos[i] == 0) throw UsageError("tag " + name_ + ": record number 0");
    fresh = !contains(recnos[i]);
  }
  if (!fresh) {
    for (std::size_t i = 0; i < count; ++i) set(recnos[i], std::string_view(keys + i * w, w));
    return;
  }
  // In an index of 1000 entries a batch of 500 or more is sorted in together with the rest; 499
  // are inserted one at a time.
  if (count * 2 >= size_) {
    // Everything again in one sort: the stored entries (back to the form
    // build() takes) and the new ones.
    std::string all;
    std::vector<std::uint32_t> allRecnos;
    exportSorted(all, allRecnos);
    // exportSorted gives keys in stored form and build() complements its input, so without this
    // step the old keys would be reversed twice.
    if (descending_) complement(all.data(), all.size());
    all.append(keys, count * w);
    allRecnos.insert(allRecnos.end(), recnos, recnos + count);
    build(allRecnos.data(), all.data(), allRecnos.size());
    return;
  }
  // Few: inserted in key order, so neighbours land in leaves still in cache.
  std::string storedKeys(keys, count * w);
  if (descending_) complement(storedKeys.data(), storedKeys.size());
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
  const char* base = storedKeys.data();
  std::sort(order.begin(), order.end(), [base, w](std::uint32_t a, std::uint32_t b) {
    return std::memcmp(base + a * w, base + b * w, w) < 0;
  });
  for (std::uint32_t i : order) insertStored(base + i * w, recnos[i]);
}

// Applies a batch in one pass: the old entries of removed and given records are left out, and the
// new ones are merged in. The given keys are in the caller's form, each of full width. The old
// leaves are only read until the new block is complete, so an error thrown before that leaves the
// index as it was.
void OrderedIndex::mergeChanges(const std::vector<std::uint32_t>& removed, const std::uint32_t* recnos,
                                const char* keys, std::size_t count) {
  const std::size_t w = static_cast<std::size_t>(width_);
  std::uint32_t maxRecno = 0;
  for (std::uint32_t r : removed) maxRecno = std::max(maxRecno, r);
  for (std::size_t i = 0; i < count; ++i) {
    if (recnos[i] == 0) throw UsageError("tag " + name_ + ": record number 0");
    maxRecno = std::max(maxRecno, recnos[i]);
  }
  for (const auto& l : leaves_)
    for (std::uint32_t i = 0; i < l->count; ++i) maxRecno = std::max(maxRecno, l->recnos[i]);
  // One bit a record: the records whose old entries go.
  std::vector<std::uint64_t> gone(static_cast<std::size_t>(maxRecno) / 64 + 1, 0);
  const auto mark = [&gone](std::uint32_t r) { gone[r / 64] |= std::uint64_t{1} << (r % 64); };
  {
    std::vector<std::uint64_t> added(gone.size(), 0);
    for (std::size_t i = 0; i < count; ++i) {
      std::uint64_t& word = added[recnos[i] / 64];
      const std::uint64_t bit = std::uint64_t{1} << (recnos[i] % 64);
      // Two entries for one record would break the rule that a record has one key, so the batch is
      // refused before anything is changed.
      if (word & bit) throw UsageError("tag " + name_ + ": record " + std::to_string(recnos[i]) + " given twice");
      word |= bit;
    }
    // A given record loses its old entry without being listed in removed as well.
    for (std::size_t i = 0; i < gone.size(); ++i) gone[i] = added[i];
  }
  for (std::uint32_t r : removed) mark(r);
  // The new entries in stored form, in order.
  std::string fresh(keys, count * w);
  if (descending_) complement(fresh.data(), fresh.size());
  // Sorted as items carrying the key's first 16 bytes as integers, so most
  // comparisons read only the items.
  struct Item {
    std::uint64_t head[2];
    std::uint32_t recno;
    std::uint32_t at;
  };
  const char* base = fresh.data();
  std::vector<Item> items(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto* k = reinterpret_cast<const unsigned char*>(base + i * w);
    for (std::size_t part = 0; part < 2; ++part) {
      std::uint64_t head = 0;
      // Bytes past the width count as zero. With width 10, the second integer holds bytes 8 and 9
      // at its top and zeros below.
      for (std::size_t b = part * 8; b < part * 8 + 8; ++b) head = (head << 8) | (b < w ? k[b] : 0);
      items[i].head[part] = head;
    }
    items[i].recno = recnos[i];
    items[i].at = static_cast<std::uint32_t>(i);
  }
  std::sort(items.begin(), items.end(), [base, w](const Item& a, const Item& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    if (w > 16) {
      const int c = std::memcmp(base + std::size_t{a.at} * w + 16, base + std::size_t{b.at} * w + 16, w - 16);
      if (c != 0) return c < 0;
    }
    return a.recno < b.recno;
  });
  // Kept old entries and new ones side by side into one block, which the
  // index then adopts (its record map built at its first use).
  std::size_t kept = 0;
  // The kept entries are counted first, so the block can be allocated once at its final size.
  for (const auto& l : leaves_)
    for (std::uint32_t i = 0; i < l->count; ++i)
      if (!(gone[l->recnos[i] / 64] & (std::uint64_t{1} << (l->recnos[i] % 64)))) ++kept;
  const std::size_t total = kept + count;
  // Rounded up to a multiple of 8 so that the record numbers behind the keys are aligned: 3 keys
  // of 10 bytes take 30 and the numbers start at 32.
  const std::size_t keyBytes = (total * w + 7) & ~std::size_t{7};
  auto block = std::make_unique<EntryBlock>(keyBytes + total * 4);
  char* outKeys = block->data();
  auto* outRecnos = reinterpret_cast<std::uint32_t*>(outKeys + keyBytes);
  // Leaf by leaf: the place of the next new entry found by a binary search
  // in the leaf, the kept entries before it copied in runs.
  std::size_t at = 0, next = 0;
  const auto isGone = [&gone](std::uint32_t r) { return (gone[r / 64] >> (r % 64)) & 1; };
  const auto copyKept = [&](const Leaf& l, std::uint32_t from, std::uint32_t to) {
    // Skips a run of dropped entries, then copies the run of kept ones after it in one go, until
    // the range is used up.
    while (from < to) {
      while (from < to && isGone(l.recnos[from])) ++from;
      std::uint32_t end = from;
      while (end < to && !isGone(l.recnos[end])) ++end;
      if (end > from) {
        std::memcpy(outKeys + at * w, l.key(from, width_), (end - from) * w);
        std::memcpy(outRecnos + at, l.recnos + from, (end - from) * sizeof(std::uint32_t));
        at += end - from;
      }
      from = end;
    }
  };
  const auto emitNew = [&] {
    const Item& item = items[next++];
    std::memcpy(outKeys + at * w, base + std::size_t{item.at} * w, w);
    outRecnos[at++] = item.recno;
  };
  for (const auto& leaf : leaves_) {
    const Leaf& l = *leaf;
    std::uint32_t i = 0;
    while (i < l.count) {
      // With no new entry left, the rest of the leaf is copied whole.
      std::uint32_t j = l.count;
      if (next < count) {
        const Item& item = items[next];
        const char* k = base + std::size_t{item.at} * w;
        std::uint32_t lo = i, hi = l.count;
        while (lo < hi) {
          const std::uint32_t mid = (lo + hi) / 2;
          if (compareEntry(l.key(mid, width_), l.recnos[mid], k, item.recno, width_) < 0)
            lo = mid + 1;
          else
            hi = mid;
        }
        j = lo;
      }
      copyKept(l, i, j);
      i = j;
      // If j reached the end of the leaf, the new entry may still belong behind entries of the
      // next leaf, so it waits.
      if (j < l.count) emitNew();
    }
  }
  while (next < count) emitNew();
  // This clears the old leaves, which are the source of the copies above, so it has to come last.
  adoptSorted(std::move(block), outKeys, outRecnos, total);
}

bool OrderedIndex::erase(std::uint32_t recno) {
  if (!contains(recno)) return false;
  Leaf& l = *owner_[recno];
  // Both arguments are worked out before removeAt changes the leaf.
  removeAt(indexOf(l), slotOf(l, recno));
  return true;
}

void OrderedIndex::clear() {
  leaves_.clear();
  heads_.clear();
  owner_.clear();
  // An empty map is the right one for an empty index, so nothing is left to build.
  ownersStale_.store(false);
  block_.reset();
  blockBytes_ = 0;
  borrowed_ = 0;
  size_ = 0;
}

// ---- bulk

void OrderedIndex::fillFromSorted(const char* keys, const std::uint32_t* recnos,
                                  std::size_t count, bool fromFile) {
  // The old entries go first, so keys and recnos must not point into this index's own leaves or
  // block.
  clear();
  const std::size_t w = static_cast<std::size_t>(width_);
  auto fail = [&](const std::string& what) {
    // Leaves may already have been added when an error turns up; clearing leaves an empty index
    // instead of a partial one.
    clear();
    if (fromFile) throw FileError("tag " + name_ + ": " + what);
    throw UsageError("tag " + name_ + ": " + what);
  };
  std::uint32_t maxRecno = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (recnos[i] == 0) fail("record number 0");
    maxRecno = std::max(maxRecno, recnos[i]);
  }
  owner_.assign(static_cast<std::size_t>(maxRecno) + 1, nullptr);
  // Leaves filled to 7/8, so later inserts rarely split at once.
  const std::uint32_t fill = std::max<std::uint32_t>(1, leafCapacity_ - leafCapacity_ / 8);
  leaves_.reserve(count / fill + 1);
  for (std::size_t at = 0; at < count;) {
    // With width 8 the capacity is 341 and a leaf is filled with 299, so 1000 entries make leaves
    // of 299, 299, 299 and 103.
    std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(fill, count - at));
    auto leaf = std::make_unique<Leaf>(leafCapacity_, width_);
    std::memcpy(leaf->keys, keys + at * w, n * w);
    std::memcpy(leaf->recnos, recnos + at, n * sizeof(std::uint32_t));
    leaf->count = n;
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint32_t r = recnos[at + i];
      // The map doubles as the check: a record that already has a leaf was seen earlier in this
      // load.
      if (owner_[r] != nullptr) fail("record " + std::to_string(r) + " given twice");
      owner_[r] = leaf.get();
    }
    leaves_.push_back(std::move(leaf));
    heads_.push_back(0);
    refreshHead(leaves_.size() - 1);
    at += n;
  }
  size_ = count;
}

void OrderedIndex::build(const std::uint32_t* recnos, const char* keys, std::size_t count) {
  const std::size_t w = static_cast<std::size_t>(width_);
  std::string stored(keys, count * w);
  if (descending_) complement(stored.data(), stored.size());
  // Sort items that carry the key's first 32 bytes as four big-endian
  // integers: comparisons and the gather afterwards read only the items
  // (no random access into the keys) for keys up to 32 bytes.
  constexpr std::size_t kHeads = 4;
  struct Item {
    std::uint64_t head[kHeads];
    std::uint32_t recno;
    std::uint32_t at;
  };
  // Only the integers that hold key bytes are compared; width 10 needs two of the four.
  const std::size_t parts = std::min<std::size_t>(kHeads, (w + 7) / 8);
  std::vector<Item> items(count);
  for (std::size_t i = 0; i < count; ++i) {
    Item& item = items[i];
    const unsigned char* k = reinterpret_cast<const unsigned char*>(stored.data() + i * w);
    for (std::size_t part = 0; part < kHeads; ++part) {
      std::uint64_t head = 0;
      for (std::size_t b = part * 8; b < part * 8 + 8; ++b) head = (head << 8) | (b < w ? k[b] : 0);
      item.head[part] = head;
    }
    item.recno = recnos[i];
    item.at = static_cast<std::uint32_t>(i);
  }
  const char* base = stored.data();
  auto less = [base, w, parts](const Item& a, const Item& b) {
    for (std::size_t p = 0; p < parts; ++p)
      if (a.head[p] != b.head[p]) return a.head[p] < b.head[p];
    if (w > 8 * kHeads) {
      int c = std::memcmp(base + a.at * w + 8 * kHeads, base + b.at * w + 8 * kHeads, w - 8 * kHeads);
      if (c != 0) return c < 0;
    }
    // The record number settles equal keys, so the result is the same whether the sort runs in one
    // piece or four.
    return a.recno < b.recno;
  };
  // A large tag is sorted in four pieces on threads of their own, then
  // merged: reindexing a big table is bound by this sort.
  const std::size_t pieces = count >= (std::size_t{1} << 18) && std::thread::hardware_concurrency() >= 4 ? 4 : 1;
  if (pieces == 1) {
    std::sort(items.begin(), items.end(), less);
  } else {
    std::vector<std::size_t> edge(pieces + 1);
    // For 300000 entries the edges are 0, 75000, 150000, 225000 and 300000.
    for (std::size_t p = 0; p <= pieces; ++p) edge[p] = count * p / pieces;
    auto run = [&](std::size_t from, std::size_t to, auto&& work) {
      std::vector<std::thread> threads;
      for (std::size_t p = from; p < to; ++p) threads.emplace_back(work, p);
      for (std::thread& t : threads) t.join();
    };
    run(0, pieces, [&](std::size_t p) { std::sort(items.begin() + edge[p], items.begin() + edge[p + 1], less); });
    // The two merges touch separate halves, so they can run side by side. run() joins its threads
    // before the last merge joins the halves.
    run(0, 2, [&](std::size_t p) {
      std::inplace_merge(items.begin() + edge[2 * p], items.begin() + edge[2 * p + 1], items.begin() + edge[2 * p + 2],
                         less);
    });
    std::inplace_merge(items.begin(), items.begin() + edge[2], items.end(), less);
  }
  std::string sortedKeys(count * w, '\0');
  std::vector<std::uint32_t> sortedRecnos(count);
  for (std::size_t i = 0; i < count; ++i) {
    char* out = sortedKeys.data() + i * w;
    if (w <= 8 * kHeads) {
      // Takes the key bytes back out of the integers, highest first: byte 9 is the second integer
      // shifted right by 48.
      for (std::size_t b = 0; b < w; ++b)
        out[b] = static_cast<char>(items[i].head[b / 8] >> (56 - 8 * (b % 8)));
    } else {
      std::memcpy(out, base + static_cast<std::size_t>(items[i].at) * w, w);
    }
    sortedRecnos[i] = items[i].recno;
  }
  fillFromSorted(sortedKeys.data(), sortedRecnos.data(), count, false);
}

void OrderedIndex::build(const std::vector<std::pair<std::uint32_t, std::string>>& entries) {
  const std::size_t w = static_cast<std::size_t>(width_);
  std::string keys(entries.size() * w, ' ');
  std::vector<std::uint32_t> recnos(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& k = entries[i].second;
    if (k.size() > w)
      throw UsageError("tag " + name_ + ": key of " + std::to_string(k.size()) +
                       " bytes is longer than the key width " + std::to_string(width_));
    // The buffer was filled with blanks, so a shorter key is padded by copying only its own bytes.
    std::memcpy(keys.data() + i * w, k.data(), k.size());
    recnos[i] = entries[i].first;
  }
  build(recnos.data(), keys.data(), entries.size());
}

void OrderedIndex::exportSorted(std::string& keys, std::vector<std::uint32_t>& recnos) const {
  const std::size_t w = static_cast<std::size_t>(width_);
  // The keys come out in stored form, complemented for a descending tag, which is the form
  // loadSorted and adoptSorted expect.
  keys.resize(size_ * w);
  recnos.resize(size_);
  std::size_t at = 0;
  for (const auto& l : leaves_) {
    std::memcpy(keys.data() + at * w, l->keys, l->count * w);
    std::memcpy(recnos.data() + at, l->recnos, l->count * sizeof(std::uint32_t));
    at += l->count;
  }
}

void OrderedIndex::loadSorted(const char* keys, const std::uint32_t* recnos, std::size_t count,
                              bool checkOrder) {
  const std::size_t w = static_cast<std::size_t>(width_);
  // Each entry must strictly follow the one before it by key and then record number. The check
  // runs before the index is cleared, so a bad order leaves the old entries in place.
  for (std::size_t i = 1; checkOrder && i < count; ++i) {
    int c = std::memcmp(keys + (i - 1) * w, keys + i * w, w);
    if (c > 0 || (c == 0 && recnos[i - 1] >= recnos[i]))
      throw FileError("tag " + name_ + ": entries out of order at " + std::to_string(i));
  }
  fillFromSorted(keys, recnos, count, true);
}

// Takes over a block of sorted entries in stored form without copying them. keys and recnos must
// point into that block, and their order is not checked here, so the caller answers for it.
void OrderedIndex::adoptSorted(std::unique_ptr<EntryBlock> block, const char* keys,
                               const std::uint32_t* recnos, std::size_t count) {
  clear();
  const std::size_t w = static_cast<std::size_t>(width_);
  // The block is ours now: its leaves are views into it, filled as a load
  // fills them (7/8), each copied out at its first change.
  char* k = const_cast<char*>(keys);
  // The const is dropped only to fit Leaf's fields. insertStored and removeAt call makeOwned
  // before they write, so the block itself is not changed.
  std::uint32_t* r = const_cast<std::uint32_t*>(recnos);
  const std::uint32_t fill = std::max<std::uint32_t>(1, leafCapacity_ - leafCapacity_ / 8);
  leaves_.reserve(count / fill + 1);
  heads_.reserve(count / fill + 1);
  for (std::size_t at = 0; at < count;) {
    std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(fill, count - at));
    leaves_.push_back(std::make_unique<Leaf>(k + at * w, r + at, n));
    // The head comes from the last key of the run, the same one refreshHead would use.
    heads_.push_back(headOf(k + (at + n - 1) * w));
    at += n;
  }
  block_ = std::move(block);
  blockBytes_ = count * (w + sizeof(std::uint32_t));
  // Every leaf starts as a view. With no leaves releaseBorrowed would never run, so an empty block
  // is dropped at once.
  borrowed_ = leaves_.size();
  if (borrowed_ == 0) {
    block_.reset();
    blockBytes_ = 0;
  }
  size_ = count;
  // The record map is left for ensureOwners to build, so an index that is only searched by key
  // does not pay for it.
  ownersStale_.store(count > 0);
}

std::size_t OrderedIndex::memoryBytes() const {
  const std::size_t own = leafCapacity_ * (static_cast<std::size_t>(width_) + 4);
  std::size_t bytes = heads_.capacity() * sizeof(std::uint64_t) + owner_.capacity() * sizeof(Leaf*) + blockBytes_;
  // An owned leaf counts at full capacity, as that is what it allocates. Views add only their own
  // structure, because blockBytes_ already covers their entries.
  for (const auto& l : leaves_) bytes += sizeof(Leaf) + sizeof(void*) + (l->borrowed() ? 0 : own);
  return bytes;
}

}  // namespace orv::engine

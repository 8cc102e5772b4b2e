// Index tags of a Table: keeping them current under our own writes and other
// processes' writes, loading and saving the .cdx, ordered navigation, seek.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

#include "engine/cdx_file.h"
#include "engine/key.h"
#include "engine/path.h"
#include "engine/table_impl.h"

namespace orv::engine {

struct TagState {
  struct Tag {
    TagDef def;
    OrderedIndex index;
    bool temporary = false;
    // A tag taken from the .cdx but not read yet (see ready()): its entries
    // wait in the file, and `pending` lists the rows of the snapshot that
    // changed since (rows past the snapshot's count are keyed anyway).
    std::shared_ptr<const CdxFile::DeferredTag> deferred;
    std::vector<std::uint32_t> pending;
  };
  std::vector<Tag> tags;
  std::unique_ptr<CdxFile> cdx;
  bool bound = false;   // cdx bound to a snapshot we took in (log readable)
  // Whether our writes go to the change log: only when a .cdx exists (only
  // a sole opener creates one, so this holds while the table is open), so
  // tables nobody indexes get no log file beside them.
  bool logChanges = false;
  bool dirty = false;   // tags differ from the saved snapshot
  // Some tag was built from the rows since the last snapshot (the file
  // lacks it), so saving saves a rebuild; otherwise the bound snapshot and
  // its log describe the tags and a save only shortens the next opener's
  // catching up (see worthSaving).
  bool rebuilt = false;
  std::uint32_t snapshotCount = 0;  // rows the bound snapshot holds for
  // The tags hold only rows not marked deleted (a row whose flag is not
  // blank), so seeks and walks never pass over the rows that re-posting and
  // editing leave behind. While the table shows deleted rows and is read in
  // a tag's order they hold those rows too (put back at the first such read,
  // taken out again at the first read that hides them or before a save).
  bool deadIncluded = false;
  int current = -1;
  // Iteration cache: the position of posRecno in the current tag.
  OrderedIndex::Position pos;
  std::uint32_t posRecno = 0;
  std::uint64_t generation = 0;
  std::uint64_t posGeneration = ~std::uint64_t{0};

  bool persistent() const {
    for (const Tag& t : tags)
      if (!t.temporary) return true;
    return false;
  }
};

namespace {

bool rowDead(const Table::Impl& d, std::uint32_t n) { return d.recordBytes(n)[0] != ' '; }

std::string keyFor(const Table::Impl& d, const TagState::Tag& tag, std::uint32_t n) {
  std::string key = tag.def.key(d.recordOf(n));
  size_t width = static_cast<size_t>(tag.index.keyWidth());
  if (key.size() > width) key.resize(width);
  return key;
}

// Keys the row in the tag, or takes it out when it is dead and dead rows
// stay out.
void placeRow(const Table::Impl& d, bool withDead, TagState::Tag& t, std::uint32_t n) {
  if (!withDead && rowDead(d, n)) t.index.erase(n);
  else t.index.set(n, keyFor(d, t, n));
}

// The keys of `recnos` side by side, each blank-padded (or cut) to the
// tag's width. Many rows are keyed on threads of their own (key functions
// only read the record they are given, as the builds rely on).
std::string keysOf(const Table::Impl& d, const TagState::Tag& t, const std::vector<std::uint32_t>& recnos) {
  const size_t width = static_cast<size_t>(t.index.keyWidth());
  std::string keys(recnos.size() * width, ' ');
  const auto part = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      std::string key = t.def.key(d.recordOf(recnos[i]));
      std::memcpy(keys.data() + i * width, key.data(), std::min(key.size(), width));
    }
  };
  const unsigned threads = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
  if (recnos.size() < 16384 || threads < 2) {
    part(0, recnos.size());
    return keys;
  }
  std::vector<std::exception_ptr> failed(threads);
  std::vector<std::thread> running;
  for (unsigned p = 1; p < threads; ++p)
    running.emplace_back([&, p] {
      try {
        part(recnos.size() * p / threads, recnos.size() * (p + 1) / threads);
      } catch (...) {
        failed[p] = std::current_exception();
      }
    });
  try {
    part(0, recnos.size() / threads);
  } catch (...) {
    failed[0] = std::current_exception();
  }
  for (std::thread& th : running) th.join();
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
  return keys;
}

// Keys rows first..last (new to the tag) in one go: a batch append, or the
// rows appended after a snapshot when its tag is read.
void keyNewRows(const Table::Impl& d, bool withDead, TagState::Tag& t, std::uint32_t first, std::uint32_t last) {
  if (first > last) return;
  if (last - first < 64) {
    for (std::uint32_t n = first; n <= last; ++n) placeRow(d, withDead, t, n);
    return;
  }
  std::vector<std::uint32_t> recnos;
  recnos.reserve(last - first + 1);
  for (std::uint32_t n = first; n <= last; ++n)
    if (withDead || !rowDead(d, n)) recnos.push_back(n);
  const std::string keys = keysOf(d, t, recnos);
  t.index.insertMany(recnos.data(), keys.data(), recnos.size());
}

int widthOf(const Table::Impl& d, const TagDef& def) {
  if (def.keyWidth > 0) return def.keyWidth;
  if (!def.key) throw UsageError(d.name + ": tag " + def.name + " has no key function");
  size_t w = def.key(d.recordOf(0)).size();
  if (w == 0) throw UsageError(d.name + ": tag " + def.name + " gives an empty key for a blank record; give keyWidth");
  return static_cast<int>(w);
}

void buildTag(const Table::Impl& d, TagState::Tag& tag, bool withDead) {
  tag.deferred.reset();
  tag.pending.clear();
  // Flat arrays: one sort, no allocation per row beyond the key function's.
  size_t width = static_cast<size_t>(tag.index.keyWidth());
  std::vector<std::uint32_t> recnos(d.count());
  std::string keys(static_cast<size_t>(d.count()) * width, ' ');
  size_t at = 0;
  for (std::uint32_t n = 1; n <= d.count(); ++n) {
    if (!withDead && rowDead(d, n)) continue;
    std::string key = tag.def.key(d.recordOf(n));
    std::memcpy(keys.data() + at * width, key.data(), std::min(key.size(), width));
    recnos[at++] = n;
  }
  tag.index.build(recnos.data(), keys.data(), at);
}

// Builds several tags from the rows, each on a thread of its own when the
// table is large (key functions only read the record they are given).
void buildTags(const Table::Impl& d, const std::vector<TagState::Tag*>& tags, bool withDead) {
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  if (tags.size() < 2 || d.count() < 50000 || cores < 2) {
    for (TagState::Tag* t : tags) buildTag(d, *t, withDead);
    return;
  }
  std::vector<std::exception_ptr> failed(tags.size());
  std::vector<std::thread> threads;
  size_t next = 0;
  while (next < tags.size()) {
    threads.clear();
    for (; next < tags.size() && threads.size() < cores; ++next)
      threads.emplace_back([&d, &tags, &failed, next, withDead] {
        try {
          buildTag(d, *tags[next], withDead);
        } catch (...) {
          failed[next] = std::current_exception();
        }
      });
    for (std::thread& th : threads) th.join();
  }
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
}

// Notes rows of a deferred tag's snapshot to key when the tag is read.
void deferRows(TagState::Tag& t, std::uint32_t first, std::uint32_t last) {
  last = std::min(last, t.deferred->recordCount);
  for (std::uint32_t n = first; n <= last; ++n) t.pending.push_back(n);
}

void rekey(const Table::Impl& d, TagState& s, std::uint32_t first, std::uint32_t last) {
  for (TagState::Tag& t : s.tags) {
    if (t.deferred) {
      deferRows(t, first, last);
      continue;
    }
    for (std::uint32_t n = first; n <= last; ++n) placeRow(d, s.deadIncluded, t, n);
  }
  if (first <= last) {
    ++s.generation;
    s.dirty = true;
  }
}

// Takes in the .cdx now at the path, or rebuilds from the rows when it is not
// usable. Temporary tags are always rebuilt. Caller holds the header lock
// or accepts that later writes show up at the next stamp check.
void loadOrBuild(Table::Impl& d, TagState& s) {
  s.deadIncluded = false;  // as every snapshot holds them
  std::optional<CdxFile::Snapshot> snap;
  if (s.cdx) snap = s.cdx->load(d.count(), /*defer=*/true);
  // A .cdx copied beside another table with the same stamp and count would
  // pass every other check: the snapshot names the table file it was made
  // for, and one made for another file is not used.
  bool usable = snap && snap->recordCount <= d.count() && snap->changeStamp <= d.cachedStamp &&
                snap->tableIdentity == d.fileIdentity();
  s.bound = usable;
  bool allFound = usable;
  std::vector<bool> fromFile(s.tags.size(), false);
  if (usable) {
    for (size_t i = 0; i < s.tags.size(); ++i) {
      TagState::Tag& t = s.tags[i];
      if (t.temporary) continue;
      auto* stored = snap->find(t.def.name, t.index.keyWidth(), t.def.descending, t.def.definition);
      if (stored) {
        t.index = std::move(stored->index);
        t.deferred = std::move(stored->deferred);
        t.pending.clear();
        fromFile[i] = true;
      } else {
        allFound = false;
      }
    }
  }
  std::vector<TagState::Tag*> toBuild;
  for (size_t i = 0; i < s.tags.size(); ++i)
    if (!fromFile[i]) toBuild.push_back(&s.tags[i]);
  buildTags(d, toBuild, false);
  if (usable) {
    bool damaged = false;
    std::vector<std::uint32_t> changed = s.cdx->readChanges(&damaged);
    if (damaged) {
      toBuild.clear();
      for (size_t i = 0; i < s.tags.size(); ++i)
        if (fromFile[i]) toBuild.push_back(&s.tags[i]);
      buildTags(d, toBuild, false);
      allFound = false;
    } else {
      for (size_t i = 0; i < s.tags.size(); ++i) {
        if (!fromFile[i]) continue;
        TagState::Tag& t = s.tags[i];
        if (t.deferred) {
          for (std::uint32_t n : changed)
            if (n >= 1 && n <= snap->recordCount) t.pending.push_back(n);
          continue;
        }
        for (std::uint32_t n : changed)
          if (n >= 1 && n <= snap->recordCount) placeRow(d, false, t, n);
        for (std::uint32_t n = snap->recordCount + 1; n <= d.count(); ++n) placeRow(d, false, t, n);
      }
    }
  }
  s.dirty = !allFound || !usable || (snap && (snap->changeStamp != d.cachedStamp || snap->recordCount != d.count()));
  s.rebuilt = !allFound || !usable;
  s.snapshotCount = usable ? snap->recordCount : 0;
  ++s.generation;
}

// Reads a deferred tag: its entries from the .cdx, then the rows changed
// since the snapshot and those appended after it keyed from the rows. A tag
// whose bytes fail their checks is built from the rows instead.
void ready(Table::Impl& d, TagState& s, TagState::Tag& t) {
  if (!t.deferred) return;
  std::shared_ptr<const CdxFile::DeferredTag> deferred = std::move(t.deferred);
  std::vector<std::uint32_t> pending = std::move(t.pending);
  t.deferred.reset();
  t.pending.clear();
  ++s.generation;
  if (!deferred->fill(t.index, nullptr) || deferred->recordCount > d.count()) {
    buildTag(d, t, s.deadIncluded);
    s.dirty = true;
    s.rebuilt = true;
    return;
  }
  std::sort(pending.begin(), pending.end());
  pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
  while (!pending.empty() && (pending.back() > deferred->recordCount)) pending.pop_back();
  while (!pending.empty() && pending.front() < 1) pending.erase(pending.begin());
  const std::uint32_t firstNew = deferred->recordCount + 1;
  const std::size_t backlog = pending.size() + (d.count() >= firstNew ? d.count() - firstNew + 1 : 0);
  if (backlog < 64 || backlog * 128 < t.index.size()) {
    // A few: each row in its place.
    for (std::uint32_t n : pending) placeRow(d, s.deadIncluded, t, n);
    keyNewRows(d, s.deadIncluded, t, firstNew, d.count());
    return;
  }
  // Many: one pass over the entries read, the changed rows' old entries
  // out and every live row's new key in.
  std::vector<std::uint32_t> keyed;
  keyed.reserve(backlog);
  for (std::uint32_t n : pending)
    if (s.deadIncluded || !rowDead(d, n)) keyed.push_back(n);
  for (std::uint32_t n = firstNew; n <= d.count(); ++n)
    if (s.deadIncluded || !rowDead(d, n)) keyed.push_back(n);
  const std::string keys = keysOf(d, t, keyed);
  t.index.mergeChanges(pending, keyed.data(), keys.data(), keyed.size());
}

void readyAll(Table::Impl& d, TagState& s) {
  for (TagState::Tag& t : s.tags) ready(d, s, t);
}

TagState::Tag& currentTag(Table::Impl& d) {
  TagState& s = *d.tags;
  if (s.current < 0 || s.current >= static_cast<int>(s.tags.size()))
    throw UsageError(d.name + ": no current tag (record order)");
  ready(d, s, s.tags[s.current]);
  return s.tags[s.current];
}

std::uint32_t remember(TagState& s, const OrderedIndex& idx, OrderedIndex::Position p) {
  if (p == OrderedIndex::end()) {
    s.posGeneration = ~std::uint64_t{0};
    return 0;
  }
  s.pos = p;
  s.posRecno = idx.recnoAt(p);
  s.posGeneration = s.generation;
  return s.posRecno;
}

OrderedIndex::Position positionOf(TagState& s, const OrderedIndex& idx, std::uint32_t recno) {
  if (s.posGeneration == s.generation && s.posRecno == recno) return s.pos;
  return idx.locate(recno);
}

// Puts the dead rows into the tags or takes them out, as the table now shows
// or hides deleted rows.
void includeDead(Table::Impl& d, TagState& s, bool include) {
  if (s.deadIncluded == include) return;
  readyAll(d, s);
  s.deadIncluded = include;
  for (std::uint32_t n = 1; n <= d.count(); ++n)
    if (rowDead(d, n))
      for (TagState::Tag& t : s.tags) placeRow(d, include, t, n);
  ++s.generation;
}

void matchDeleted(Table::Impl& d) { includeDead(d, *d.tags, d.showDeleted); }

}  // namespace

Table::Impl::Impl() = default;

Table::Impl::~Impl() {
  if (map) ::munmap(const_cast<std::uint8_t*>(map), mapLength);
  if (fd >= 0) ::close(fd);  // drops every lock this open file holds
}

void Table::Impl::tagsAfterOpen() {
  tags = std::make_unique<TagState>();
  if (!memory && !neverWrite) {
    std::string cdxPath = companionPath(path, ".cdx");
    if (auto existing = resolvePath(cdxPath); existing && !CdxFile::isEngineIndex(*existing)) {
      // Another program's index: left byte for byte; our tags live beside it.
      cdxPath = companionPath(path, ".ocdx");
      warnings.push_back(path + ": " + *existing + " is another program's index; it is left as it is, so it " +
                         "goes stale for that program as the table changes; this system keeps its tags in " +
                         cdxPath);
    }
    tags->logChanges = resolvePath(cdxPath).has_value();
    tags->cdx = std::make_unique<CdxFile>(cdxPath);
    struct stat st {};
    if (::fstat(fd, &st) == 0) tags->cdx->setNewFileMode(st.st_mode & 0666);
  }
}

void Table::Impl::tagsAppended(std::uint32_t first, std::uint32_t last) { rekey(*this, *tags, first, last); }

void Table::Impl::tagsChanged(std::uint32_t n) { rekey(*this, *tags, n, n); }

void Table::Impl::tagsAppendedMany(std::uint32_t first, std::uint32_t last) {
  if (!tags || tags->tags.empty() || first > last) return;
  if (last - first < 64) {
    tagsAppended(first, last);
    return;
  }
  for (TagState::Tag& t : tags->tags)
    if (!t.deferred) keyNewRows(*this, tags->deadIncluded, t, first, last);  // a deferred one keys them when read
  ++tags->generation;
  tags->dirty = true;
}

void Table::Impl::tagsLogChange(std::uint32_t n) {
  if (!tags || !tags->cdx || !tags->logChanges) return;
  if (exclusiveUse) {
    // Nobody else reads a log now: instead of logging every change, the
    // .cdx goes once (a crash then means a rebuild, never stale tags) and is
    // written again on flush or close.
    tagsDropFile();
    tags->dirty = true;
    return;
  }
  tags->cdx->appendChange(n);
}

// Many rows at once (Table::replaceRecords): one change-log write, one
// re-keying pass.
void Table::Impl::tagsLogChanges(const std::vector<std::uint32_t>& rows) {
  if (rows.empty() || !tags || !tags->cdx || !tags->logChanges) return;
  if (exclusiveUse) {
    tagsDropFile();  // as for one change (tagsLogChange)
    tags->dirty = true;
    return;
  }
  tags->cdx->appendChanges(rows);
}

void Table::Impl::tagsChangedMany(const std::vector<std::uint32_t>& rows) {
  if (!tags || rows.empty()) return;
  TagState& s = *tags;
  for (TagState::Tag& t : s.tags) {
    if (t.deferred) {
      for (std::uint32_t n : rows) deferRows(t, n, n);
      continue;
    }
    for (std::uint32_t n : rows) placeRow(*this, s.deadIncluded, t, n);
  }
  ++s.generation;
  s.dirty = true;
}

void Table::Impl::tagsOthersChanged(std::uint32_t oldCount, std::uint32_t newCount) {
  if (!tags || tags->tags.empty()) return;
  TagState& s = *tags;
  if (newCount < oldCount || !s.cdx) {
    tagsRebuild();
    return;
  }
  if (!s.bound || s.cdx->replaced()) {
    loadOrBuild(*this, s);
    return;
  }
  bool damaged = false;
  std::vector<std::uint32_t> changed = s.cdx->readChanges(&damaged);
  if (damaged) {
    tagsRebuild();
    return;
  }
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  for (TagState::Tag& t : s.tags) {
    if (t.deferred) {
      for (std::uint32_t n : changed)
        if (n >= 1 && n <= oldCount) deferRows(t, n, n);
      continue;
    }
    for (std::uint32_t n : changed)
      if (n >= 1 && n <= oldCount) placeRow(*this, s.deadIncluded, t, n);
    for (std::uint32_t n = oldCount + 1; n <= newCount; ++n) placeRow(*this, s.deadIncluded, t, n);
  }
  ++s.generation;
  s.dirty = true;
}

void Table::Impl::tagsRebuild() {
  if (!tags) return;
  std::vector<TagState::Tag*> all;
  for (TagState::Tag& t : tags->tags) all.push_back(&t);
  buildTags(*this, all, tags->deadIncluded);
  tags->rebuilt = true;
  ++tags->generation;
  tags->dirty = true;
}

void Table::Impl::tagsReadyLive() {
  if (!tags) return;
  readyAll(*this, *tags);
  includeDead(*this, *tags, false);  // put back at the next read that shows them
}

void Table::Impl::tagsKeepRenumbered(const std::vector<std::uint32_t>& renumbered) {
  if (!tags) return;
  TagState& s = *tags;
  std::string keys;
  std::vector<std::uint32_t> recnos;
  for (TagState::Tag& t : s.tags) {
    if (t.deferred) throw UsageError(name + ": tag " + t.def.name + " not read before the rows were cut");
    const std::size_t w = static_cast<std::size_t>(t.index.keyWidth());
    t.index.exportSorted(keys, recnos);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < recnos.size(); ++i) {
      const std::uint32_t old = recnos[i];
      const std::uint32_t now = old < renumbered.size() ? renumbered[old] : 0;
      if (now == 0) continue;
      if (kept != i) std::memcpy(keys.data() + kept * w, keys.data() + i * w, w);
      recnos[kept++] = now;
    }
    t.index.clear();
    t.index.loadSorted(keys.data(), recnos.data(), kept, /*checkOrder=*/false);
  }
  s.rebuilt = true;        // the .cdx went before the cut: a save writes them
  s.dirty = true;
  ++s.generation;
}

namespace {

// Whether a snapshot is worth writing when not asked for: when the file
// lacks what we built from the rows, or is gone, or the changes since it
// (its log, rows appended after it) have grown long. A short backlog is
// cheaper for the next opener to key than a snapshot is to write, and
// writing one would read every tag not read yet.
bool worthSaving(const Table::Impl& d, const TagState& s) {
  if (!s.dirty) return false;
  if (s.rebuilt || !s.bound || s.cdx->replaced()) return true;
  constexpr std::uint64_t kLogBytes = 256 * 1024;  // 32,768 changed rows
  constexpr std::uint32_t kNewRows = 32768;
  return s.cdx->logBytes() > kLogBytes || d.count() > s.snapshotCount + kNewRows;
}

}  // namespace

void Table::Impl::tagsSave(bool force) {
  if (memory || !tags || !tags->persistent() || !tags->cdx) return;
  TagState& s = *tags;
  if (!force && !worthSaving(*this, s)) return;
  lockHeader();
  try {
    syncNow();
    if (soleOpener()) {
      readyAll(*this, s);
      includeDead(*this, s, false);  // a snapshot holds the live rows only
      std::vector<CdxFile::TagSource> sources;
      for (const TagState::Tag& t : s.tags)
        if (!t.temporary) sources.push_back({&t.index, t.def.definition});
      s.cdx->writeSnapshot(cachedStamp, count(), sources, fileIdentity());
      s.bound = true;
      s.logChanges = true;
      s.dirty = false;
      s.rebuilt = false;
      s.snapshotCount = count();
    }
  } catch (...) {
    unlockHeader();
    throw;
  }
  unlockHeader();
}

void Table::Impl::tagsClose() { tagsSave(false); }

void Table::Impl::tagsDropFile() {
  if (!tags || !tags->cdx) return;
  if (auto existing = resolvePath(tags->cdx->path())) ::unlink(existing->c_str());
  tags->cdx->release();
  tags->bound = false;
  tags->logChanges = false;
}

std::uint32_t Table::Impl::orderFirst(const Table&) {
  matchDeleted(*this);
  TagState::Tag& t = currentTag(*this);
  return remember(*tags, t.index, t.index.begin());
}

std::uint32_t Table::Impl::orderLast(const Table&) {
  matchDeleted(*this);
  TagState::Tag& t = currentTag(*this);
  return remember(*tags, t.index, t.index.last());
}

// A row not in the tag (one just deleted, say) still has its place in the
// order: the walk goes on from where its key would stand.
std::uint32_t Table::Impl::orderNext(std::uint32_t from) {
  matchDeleted(*this);
  TagState::Tag& t = currentTag(*this);
  auto p = positionOf(*tags, t.index, from);
  if (p != OrderedIndex::end()) return remember(*tags, t.index, t.index.next(p));
  if (from < 1 || from > count()) return 0;
  return remember(*tags, t.index, t.index.placeFor(keyFor(*this, t, from), from));
}

std::uint32_t Table::Impl::orderPrev(std::uint32_t from) {
  matchDeleted(*this);
  TagState::Tag& t = currentTag(*this);
  auto p = positionOf(*tags, t.index, from);
  if (p != OrderedIndex::end()) return remember(*tags, t.index, t.index.prev(p));
  if (from < 1 || from > count()) return 0;
  auto after = t.index.placeFor(keyFor(*this, t, from), from);
  return remember(*tags, t.index, after == OrderedIndex::end() ? t.index.last() : t.index.prev(after));
}

// ---------------------------------------------------------------- public

void Table::defineTags(std::vector<TagDef> defs) {
  Impl& d = *d_;
  TagState& s = *d.tags;
  std::string keepOrder = d.order;
  std::vector<TagState::Tag> temporary;
  for (TagState::Tag& t : s.tags)
    if (t.temporary) temporary.push_back(std::move(t));
  s.tags.clear();
  for (TagDef& def : defs) {
    int width = widthOf(d, def);
    for (const TagState::Tag& t : s.tags)
      if (equalsIgnoreCase(t.def.name, def.name)) throw UsageError(d.name + ": tag " + def.name + " defined twice");
    std::string tagName = def.name;
    bool desc = def.descending;
    s.tags.push_back({std::move(def), OrderedIndex(tagName, width, desc), false, nullptr, {}});
  }
  for (TagState::Tag& t : temporary) s.tags.push_back(std::move(t));
  d.lockHeader();
  try {
    d.syncNow();
    if (d.memory) {
      s.deadIncluded = false;
      for (TagState::Tag& t : s.tags) buildTag(d, t, false);
    } else {
      loadOrBuild(d, s);
    }
  } catch (...) {
    d.unlockHeader();
    throw;
  }
  d.unlockHeader();
  if (!d.memory && s.dirty) tagsSaveQuietly();
  d.order.clear();
  s.current = -1;
  for (size_t i = 0; i < s.tags.size(); ++i)
    if (!keepOrder.empty() && equalsIgnoreCase(s.tags[i].def.name, keepOrder)) {
      s.current = static_cast<int>(i);
      d.order = s.tags[i].def.name;
    }
}

void Table::tagsSaveQuietly() {
  try {
    d_->tagsSave(false);
  } catch (const FileError&) {
    // A folder we cannot write to: the tags live in memory only.
  }
}

void Table::reindex() {
  Impl& d = *d_;
  d.lockHeader();
  try {
    d.syncNow();
    d.tagsRebuild();
  } catch (...) {
    d.unlockHeader();
    throw;
  }
  d.unlockHeader();
  d.tagsSave(true);
}

void Table::addTemporaryTag(TagDef def) {
  Impl& d = *d_;
  TagState& s = *d.tags;
  int width = widthOf(d, def);
  for (size_t i = 0; i < s.tags.size(); ++i)
    if (equalsIgnoreCase(s.tags[i].def.name, def.name)) {
      if (!s.tags[i].temporary) throw UsageError(d.name + ": tag " + def.name + " exists");
      s.tags.erase(s.tags.begin() + static_cast<long>(i));
      if (s.current == static_cast<int>(i)) {
        s.current = -1;
        d.order.clear();
      } else if (s.current > static_cast<int>(i)) {
        --s.current;
      }
      break;
    }
  d.sync();
  std::string tagName = def.name;
  bool desc = def.descending;
  s.tags.push_back({std::move(def), OrderedIndex(tagName, width, desc), true, nullptr, {}});
  buildTag(d, s.tags.back(), s.deadIncluded);
  ++s.generation;
}

std::vector<std::string> Table::tagNames() const {
  std::vector<std::string> out;
  for (const TagState::Tag& t : d_->tags->tags) out.push_back(t.def.name);
  return out;
}

void Table::setOrder(std::string_view tag) {
  Impl& d = *d_;
  TagState& s = *d.tags;
  if (trim(tag).empty()) {
    s.current = -1;
    d.order.clear();
    return;
  }
  for (size_t i = 0; i < s.tags.size(); ++i)
    if (equalsIgnoreCase(s.tags[i].def.name, trim(tag))) {
      s.current = static_cast<int>(i);
      d.order = s.tags[i].def.name;
      ++s.generation;
      return;
    }
  throw UsageError(d.name + ": no tag " + std::string(tag));
}

const std::string& Table::order() const { return d_->order; }

bool Table::seek(std::string_view key, CompareMode mode, bool soft) {
  Impl& d = *d_;
  d.sync();
  TagState& s = *d.tags;
  TagState::Tag& t = currentTag(d);
  matchDeleted(d);
  d.atBof = false;
  auto res = t.index.seek(key, mode, soft);
  auto p = res.position;
  if (res.found) {
    while (p != OrderedIndex::end() && t.index.matches(p, key, mode)) {
      std::uint32_t n = t.index.recnoAt(p);
      if (d.visible(n, *this)) {
        remember(s, t.index, p);
        d.recno = n;
        d.atEof = false;
        return true;
      }
      p = t.index.next(p);
    }
    if (!soft) p = OrderedIndex::end();
  }
  while (p != OrderedIndex::end() && !d.visible(t.index.recnoAt(p), *this)) p = t.index.next(p);
  if (p == OrderedIndex::end()) {
    d.recno = d.count() + 1;
    d.atEof = true;
  } else {
    d.recno = remember(s, t.index, p);
    d.atEof = false;
  }
  return false;
}

bool Table::seekNumber(double key, bool soft) { return seek(numberKey(key), CompareMode::Exact, soft); }

void Table::scanWhile(const std::function<bool(const Record&)>& condition,
                      const std::function<void(const Record&)>& body) {
  while (!eof()) {
    Record r = record();
    if (!condition(r)) return;
    body(r);
    skip();
  }
}

std::size_t Table::keyCount(std::string_view prefix) {
  Impl& d = *d_;
  d.sync();
  TagState::Tag& t = currentTag(d);
  matchDeleted(d);
  return t.index.countPrefix(prefix);
}

std::string Table::currentKey() const {
  Impl& d = *d_;
  d.sync();
  if (d.order.empty() || d.atEof) return {};
  TagState::Tag& t = currentTag(d);
  if (t.index.contains(d.recno)) return t.index.keyOf(d.recno);
  if (d.recno < 1 || d.recno > d.count()) return {};
  std::string key = keyFor(d, t, d.recno);  // a dead row's key, as it would stand
  key.resize(static_cast<size_t>(t.index.keyWidth()), ' ');
  return key;
}

}  // namespace orv::engine

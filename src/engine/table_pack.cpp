// Cutting a table to the rows it keeps: pack, keepRows and zap, each
// writing a new file (or emptying this one) under exclusive use.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/file_lock.h"
#include "engine/table_files.h"
#include "engine/table_impl.h"
#include "engine/test_hooks.h"
#include "engine/unit_hooks.h"

namespace orv::engine {

namespace {

// Writes the header and `kept` rows to a new file beside the table, syncs
// it, and renames it over the table, so a power cut leaves the old file or
// the new one, never a mix. The new file keeps the old one's mode (and owner
// and group where allowed) and is taken for exclusive use before it is
// renamed in; then this Table reads it.
// Rows kept, as runs of consecutive rows in the mapped file (first row,
// how many): written straight from the map, no copy of the rows made.
using RowRuns = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

void addToRuns(RowRuns& runs, std::uint32_t row) {
  if (!runs.empty() && runs.back().first + runs.back().second == row) ++runs.back().second;
  else runs.emplace_back(row, 1);
}

void packIntoNewFile(Table::Impl& d, const RowRuns& runs, std::uint32_t n) {
  std::string image(reinterpret_cast<const char*>(d.map), d.header.headerLength);
  std::uint64_t stamp;
  std::memcpy(&stamp, d.map + kStampOffset, 8);
  ++stamp;
  DbfHeader h = d.header;
  h.recordCount = n;
  h.stamp = stamp;
  std::uint8_t fixedBytes[32];
  encodeFixedHeader(h, fixedBytes);
  // Only date, count and stamp change; the rest of the 32 bytes stays as found.
  std::memcpy(image.data() + 1, fixedBytes + 1, 3);
  std::memcpy(image.data() + kCountOffset, fixedBytes + kCountOffset, 4);
  std::memcpy(image.data() + kStampOffset, &stamp, 8);
  const char end = '\x1A';
  std::uint64_t keptBytes = 1;

  struct stat old {};
  if (::fstat(d.fd, &old) != 0) throw FileError(d.path + ": cannot read: " + std::strerror(errno));
  std::string temp = d.path + ".pack.XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) throw FileError(d.path + ": cannot create the packed copy: " + std::strerror(errno));
  try {
    (void)!::fchown(fd, old.st_uid, old.st_gid);  // kept where allowed
    if (::fchmod(fd, old.st_mode & 07777) != 0)
      throw FileError(d.path + ": cannot set the packed copy's mode: " + std::strerror(errno));
    detail::writeWhole(fd, image.data(), image.size(), temp);
    for (const auto& [first, count] : runs) {
      const std::size_t bytes = static_cast<std::size_t>(count) * d.header.recordLength;
      detail::writeWhole(fd, d.recordBytes(first), bytes, temp);
      keptBytes += bytes;
    }
    detail::writeWhole(fd, &end, 1, temp);
    if (::fsync(fd) != 0) throw FileError(d.path + ": cannot sync the packed copy: " + std::strerror(errno));
    if (!tryLockRange(fd, kOpenByte, 1, LockKind::Write))
      throw FileError(d.path + ": cannot lock the packed copy");
    crashStep("pack:written");
    if (::rename(temp.c_str(), d.path.c_str()) != 0)
      throw FileError(d.path + ": cannot put the packed copy in place: " + std::strerror(errno));
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  detail::syncFolder(d.path);
  crashStep("pack:renamed");
  // From here on this Table reads and writes the new file. Closing the old
  // one drops its locks; a seat that opened the old file meanwhile finds
  // it no longer in place and opens again.
  if (d.map) ::munmap(const_cast<std::uint8_t*>(d.map), d.mapLength);
  d.map = nullptr;
  d.writableMap = nullptr;
  d.mapLength = 0;
  ::close(d.fd);
  d.fd = fd;
  d.fileSize = image.size() + keptBytes;
  d.remap(d.fileSize);
  d.header.recordCount = n;
  d.header.stamp = stamp;
  d.cachedStamp = stamp;
  std::memcpy(d.fixed, d.map, 32);
}

// A cursor's rows cut to the runs kept.
void keepRunsInMemory(Table::Impl& d, const RowRuns& runs, std::uint32_t n) {
  std::vector<char> kept;
  kept.reserve(static_cast<std::size_t>(n) * d.header.recordLength);
  for (const auto& [first, count] : runs) {
    const char* from = d.recordBytes(first);
    kept.insert(kept.end(), from, from + static_cast<std::size_t>(count) * d.header.recordLength);
  }
  d.rows.swap(kept);
  d.header.recordCount = n;
}

}  // namespace

void Table::pack() {
  Impl& d = *d_;
  d.requireWritable();
  if (!d.exclusiveUse) throw InUseError(d.path + ": pack needs exclusive use");
  d.sync();
  RowRuns runs;
  std::uint32_t n = 0;
  for (std::uint32_t r = 1; r <= d.count(); ++r) {
    const char* rec = d.recordBytes(r);
    if (rec[0] == '*') continue;
    addToRuns(runs, r);
    ++n;
  }
  if (d.memory) {
    keepRunsInMemory(d, runs, n);
  } else {
    d.tagsDropFile();  // the old .cdx goes first: a crash meanwhile leaves a rebuild
    packIntoNewFile(d, runs, n);
  }
  d.tagsRebuild();
  d.tagsSave(true);
  goTop();
}

std::uint32_t keepRows(Table& table, const std::function<bool(const Record&)>& keep) {
  Table::Impl& d = table.impl();
  if (detail::activeUnit != nullptr)
    throw UsageError(d.name + ": rows cannot be cut into a new file inside a unit of work (no unit can undo it)");
  d.requireWritable();
  if (!d.exclusiveUse) throw InUseError(d.path + ": keeping rows needs exclusive use");
  d.sync();
  // The tags as they stand over the old rows: the kept rows' entries carry
  // over to the new file renumbered, instead of every tag built again.
  d.tagsReadyLive();
  std::vector<std::uint32_t> renumbered(static_cast<std::size_t>(d.count()) + 1, 0);
  RowRuns runs;
  std::uint32_t n = 0, dropped = 0;
  for (std::uint32_t r = 1; r <= d.count(); ++r) {
    const char* rec = d.recordBytes(r);
    if (rec[0] == '*') continue;
    if (!keep(d.recordOf(r))) {
      ++dropped;
      continue;
    }
    addToRuns(runs, r);
    renumbered[r] = ++n;
  }
  if (d.memory) {
    keepRunsInMemory(d, runs, n);
  } else {
    d.tagsDropFile();  // as pack: a kill before the new file's tags are saved leaves a rebuild
    packIntoNewFile(d, runs, n);
  }
  d.tagsKeepRenumbered(renumbered);
  d.tagsSave(true);
  table.goTop();
  return dropped;
}

void Table::zap() {
  Impl& d = *d_;
  d.requireWritable();
  if (!d.exclusiveUse) throw InUseError(d.path + ": zap needs exclusive use");
  if (d.memory) {
    d.rows.clear();
    d.memos.clear();
    d.header.recordCount = 0;
  } else {
    d.tagsDropFile();
    d.header.recordCount = 0;
    char end = 0x1A;
    d.writeAt(d.header.headerLength, &end, 1);
    d.writeFixedHeader(true);
    if (::ftruncate(d.fd, static_cast<off_t>(d.header.headerLength + 1)) != 0)
      throw FileError(d.path + ": cannot shorten the file: " + std::strerror(errno));
    d.fileSize = d.header.headerLength + 1;
    if (d.memoFile) {
      std::string memoPath = d.memoFile->path();
      d.memoFile.reset();
      MemoFile::create(memoPath, d.memoKind);
      d.memoFile = std::make_unique<MemoFile>(memoPath, d.memoKind, true);
    }
  }
  d.tagsRebuild();
  d.tagsSave(true);
  goTop();
}
}  // namespace orv::engine

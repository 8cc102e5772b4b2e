// The file under a Table: its mapping, taking in other writers' work,
// growing it, the header lock and the fixed header's writes, memo blocks,
// and the staging files a killed seat leaves beside it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>

#include "engine/cdx_file.h"
#include "engine/file_lock.h"
#include "engine/path.h"
#include "engine/table_files.h"
#include "engine/table_impl.h"
#include "engine/test_hooks.h"

namespace orv::engine {
namespace {

std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr size_t kReserve = size_t{64} << 20;

}  // namespace

void Table::Impl::remap(std::uint64_t neededSize) {
  if (memory || neededSize <= mapLength) return;
  if (map) ::munmap(const_cast<std::uint8_t*>(map), mapLength);
  map = nullptr;
  size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  size_t length = static_cast<size_t>(neededSize) * 2 + kReserve;
  length = (length + page - 1) / page * page;
  // Mapping past the end of the file is allowed; we only touch bytes the
  // file holds, and pages filled by later appends become readable as is.
  // Writable when the file is: stores into the map reach the page cache that
  // every process reads, without a system call per write.
  void* p = ::mmap(nullptr, length, readOnly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) throw FileError(path + ": cannot map the table: " + std::strerror(errno));
  map = static_cast<const std::uint8_t*>(p);
  writableMap = readOnly ? nullptr : static_cast<std::uint8_t*>(p);
  mapLength = length;
}

void Table::Impl::syncNow() {
  if (pendingRow || batchFrom) flushPending();
  if (memory) return;
  // Other writers' changes are taken in under the header lock (shared with
  // other readers): a writer holds it from its change-log entry to its
  // stamp, so a logged record is never re-keyed from its old bytes and then
  // left so when the new bytes land.
  bool locked = false;
  if (!exclusiveUse && headerDepth == 0) {
    lockRange(fd, kHeaderByte, 1, LockKind::Read);
    locked = true;
  }
  struct Release {
    Impl& d;
    bool locked;
    ~Release() {
      if (locked) unlockRange(d.fd, kHeaderByte, 1);
    }
  } release{*this, locked};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw FileError(path + ": cannot read the table: " + std::strerror(errno));
  fileSize = static_cast<std::uint64_t>(st.st_size);
  remap(fileSize);
  std::uint64_t stamp;
  std::memcpy(&stamp, map + kStampOffset, 8);
  const std::uint64_t seen = cachedStamp;
  DbfHeader probe = header;
  probe.recordCount = le32(map + kCountOffset);
  std::uint32_t rows = rowsPresent(probe, fileSize);
  std::uint32_t old = header.recordCount;
  header.recordCount = rows;
  header.stamp = stamp;
  cachedStamp = stamp;
  std::memcpy(fixed, map, 32);
  // With the table to ourselves and neither its stamp nor its count moved
  // since we last looked (our own writes keep the stamp we cache), no other
  // writer changed a row: our tags are current, and taking "others'
  // changes" in would rebuild every tag while no .cdx is bound (exclusive
  // writes drop it until the next save).
  if (!(exclusiveUse && rows == old && stamp == seen)) tagsOthersChanged(old, rows);
  if (atEof) recno = rows + 1;
  else if (recno > rows) {
    recno = rows + 1;
    atEof = true;
  }
}

void Table::Impl::reserveFile(std::uint64_t end) {
  if (end <= fileSize) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw FileError(path + ": cannot read the table: " + std::strerror(errno));
  fileSize = static_cast<std::uint64_t>(st.st_size);
  if (end > fileSize) {
    // Grow in steps so appends are plain stores into the map; the blocks are
    // allocated now, so a full disk is an error here, never a fault later.
    std::uint64_t grow = std::max<std::uint64_t>(end, fileSize + std::max<std::uint64_t>(1u << 20, fileSize / 8));
    int rc = fallocateSimulatedAway()
                 ? EOPNOTSUPP
                 : ::posix_fallocate(fd, static_cast<off_t>(fileSize), static_cast<off_t>(grow - fileSize));
    if (rc == ENOSPC && grow > end) {
      // A nearly full disk may still hold this append: reserve only that.
      grow = (end + 4095) & ~std::uint64_t{4095};
      rc = ::posix_fallocate(fd, static_cast<off_t>(fileSize), static_cast<off_t>(grow - fileSize));
    }
    if (rc == EOPNOTSUPP || rc == EINVAL) {
      // No reserving on this file system: the zeros are written through the
      // file, so a full disk fails here. A file merely made longer would
      // have holes, and a store into a hole on a full disk is a SIGBUS.
      // Only what this append needs is written, rounded to 64 KB.
      grow = std::min(grow, (end + 0xFFFF) & ~std::uint64_t{0xFFFF});
      static const std::string zeros(1 << 16, '\0');
      rc = 0;
      for (std::uint64_t at = fileSize; at < grow && rc == 0;) {
        size_t n = static_cast<size_t>(std::min<std::uint64_t>(zeros.size(), grow - at));
        ssize_t w = ::pwrite(fd, zeros.data(), n, static_cast<off_t>(at));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) rc = w < 0 ? errno : ENOSPC;
        else at += static_cast<std::uint64_t>(w);
      }
      if (rc != 0 && ::ftruncate(fd, static_cast<off_t>(fileSize)) != 0) {
        // The short tail stays; the header's count still decides.
      }
    }
    if (rc != 0) throw FileError(path + ": cannot extend the table: " + std::strerror(rc));
    fileSize = grow;
  }
  remap(fileSize);
}

namespace {

bool sixNameCharacters(std::string_view s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

bool isStagingFileOf(std::string_view tableFile, std::string_view name) {
  std::string_view stem = tableFile;
  if (auto dot = stem.rfind('.'); dot != std::string_view::npos) stem = stem.substr(0, dot);
  if (name.size() <= stem.size() + 1 || !equalsIgnoreCase(name.substr(0, stem.size()), stem) ||
      name[stem.size()] != '.')
    return false;
  std::string_view rest = name.substr(stem.size() + 1);
  const auto dot = rest.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = rest.substr(0, dot);
  bool known = false;
  for (std::string_view e : {"dbf", "cdx", "cpg", "fpt", "dbt"}) known = known || equalsIgnoreCase(ext, e);
  if (!known) return false;
  rest = rest.substr(dot + 1);
  // The names mkstemp gave: "<ext>.XXXXXX", "<ext>.new.XXXXXX", "<ext>.pack.XXXXXX".
  if (rest.rfind("new.", 0) == 0) rest = rest.substr(4);
  else if (rest.rfind("pack.", 0) == 0) rest = rest.substr(5);
  return sixNameCharacters(rest);
}

namespace {

// The staging candidates of each folder listed during a batch of closes
// (names with two dots or more), for this thread; null outside a batch.
thread_local std::map<std::string, std::vector<std::string>>* sweepListings = nullptr;

std::vector<std::string> listStagingCandidates(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* e = ::readdir(dir)) {
    const char* first = std::strchr(e->d_name, '.');
    if (first != nullptr && std::strchr(first + 1, '.') != nullptr) names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  return names;
}

std::vector<std::string> stagingCandidates(const std::string& folder) {
  if (sweepListings == nullptr) return listStagingCandidates(folder);
  auto it = sweepListings->find(folder);
  if (it == sweepListings->end()) it = sweepListings->emplace(folder, listStagingCandidates(folder)).first;
  return it->second;
}

}  // namespace

SweepBatch::SweepBatch() : outer_(sweepListings == nullptr) {
  if (outer_) sweepListings = new std::map<std::string, std::vector<std::string>>();
}

SweepBatch::~SweepBatch() {
  if (!outer_) return;
  delete sweepListings;
  sweepListings = nullptr;
}

int removeStagingFiles(const std::string& tablePath) {
  const std::string::size_type slash = tablePath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : tablePath.substr(0, slash);
  const std::string file = slash == std::string::npos ? tablePath : tablePath.substr(slash + 1);
  std::vector<std::string> stale;
  for (const std::string& name : stagingCandidates(folder))
    if (isStagingFileOf(file, name)) stale.push_back(name);
  int removed = 0;
  for (const std::string& name : stale) {
    const std::string full = folder + "/" + name;
    struct stat st {};
    if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(full.c_str()) == 0) ++removed;
  }
  return removed;
}

void Table::Impl::trimIfSole() {
  if (memory || !refusal.empty() || fd < 0) return;
  lockHeader();
  // Holding the open byte for writing keeps new openers out until the file
  // has its exact length again (they retry for a moment).
  bool sole = exclusiveUse || tryLockRange(fd, kOpenByte, 1, LockKind::Write);
  if (sole) {
    struct stat st {};
    std::uint32_t onDisk = le32(map + kCountOffset);
    std::uint64_t exact = header.headerLength + static_cast<std::uint64_t>(onDisk) * header.recordLength + 1;
    if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) > exact &&
        ::ftruncate(fd, static_cast<off_t>(exact)) == 0)
      fileSize = exact;
    // No other seat has the table open, so none is writing a staging file
    // of it: those beside it are a killed seat's, never to be renamed.
    if (!stagingSwept) {
      stagingSwept = true;
      removeStagingFiles(path);
    }
    if (!exclusiveUse) tryLockRange(fd, kOpenByte, 1, LockKind::Read);
  }
  unlockHeader();
}

bool Table::Impl::soleOpener() {
  if (memory || exclusiveUse) return true;
  if (!tryLockRange(fd, kOpenByte, 1, LockKind::Write)) return false;
  tryLockRange(fd, kOpenByte, 1, LockKind::Read);  // back to a shared opener
  return true;
}

void Table::Impl::requireWritable() const {
  if (!refusal.empty()) throw FileError(path + ": not written, the table is open read-only: " + refusal);
}

namespace {

std::uint32_t identityOf(const struct stat& st) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (std::uint64_t part : {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)})
    for (int i = 0; i < 8; ++i) h = (h ^ ((part >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
  std::uint32_t id = static_cast<std::uint32_t>(h ^ (h >> 32));
  return id ? id : 1;
}

}  // namespace

std::uint32_t Table::Impl::fileIdentity() const {
  struct stat st {};
  if (memory || ::fstat(fd, &st) != 0) return 0;
  return identityOf(st);
}

bool adoptCopiedIndex(const std::string& from, const std::string& to) {
  struct stat a {}, b {};
  const auto cdx = resolvePath(companionPath(to, ".cdx"));
  if (!cdx || ::stat(from.c_str(), &a) != 0 || ::stat(to.c_str(), &b) != 0) return false;
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return false;  // the same file, not a copy
  // Only a copy of the table as it was: same size and the same header (its
  // change stamp and record count among it).
  if (a.st_size != b.st_size) return false;
  {
    const auto headerOf = [](const std::string& path) {
      std::string bytes(32, '\0');
      std::ifstream in(path, std::ios::binary);
      in.read(bytes.data(), 32);
      return in ? bytes : std::string();
    };
    const std::string ha = headerOf(from);
    if (ha.empty() || ha != headerOf(to)) return false;
  }
  return CdxFile::rebind(*cdx, identityOf(a), identityOf(b));
}

void Table::Impl::lockHeader() {
  if (memory || exclusiveUse) return;
  // A file we may only read cannot hold a write lock; a read lock keeps
  // writers out just as well while we look.
  if (headerDepth++ == 0) lockRange(fd, kHeaderByte, 1, readOnly ? LockKind::Read : LockKind::Write);
}

void Table::Impl::unlockHeader() {
  if (memory || exclusiveUse) return;
  if (--headerDepth == 0) unlockRange(fd, kHeaderByte, 1);
}

void Table::Impl::writeAt(std::uint64_t offset, const void* data, size_t length) {
  requireWritable();
  if (writableMap && offset + length <= fileSize) {
    std::memcpy(writableMap + offset, data, length);
    return;
  }
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t w = ::pwrite(fd, p, length, static_cast<off_t>(offset));
    if (w < 0) {
      if (errno == EINTR) continue;
      throw FileError(path + ": cannot write: " + std::strerror(errno));
    }
    p += w;
    length -= static_cast<size_t>(w);
    offset += static_cast<std::uint64_t>(w);
  }
}

void Table::Impl::writeFixedHeader(bool countChanged) {
  if (memory) return;
  std::uint64_t onDisk;
  std::memcpy(&onDisk, map + kStampOffset, 8);
  header.stamp = std::max(onDisk, cachedStamp) + 1;
  long minute = static_cast<long>(std::time(nullptr) / 60);
  if (minute != dateMinute) {
    std::uint8_t fresh[32];
    encodeFixedHeader(header, fresh);
    std::memcpy(fixed + 1, fresh + 1, 3);
    dateMinute = minute;
  }
  if (countChanged)
    for (int i = 0; i < 4; ++i) fixed[kCountOffset + i] = static_cast<std::uint8_t>(header.recordCount >> (8 * i));
  else
    std::memcpy(fixed + kCountOffset, map + kCountOffset, 4);
  std::memcpy(fixed + kStampOffset, &header.stamp, 8);
  writeAt(0, fixed, 32);
  // When another writer came between our last look and this write, keep the
  // cached stamp stale so the next read takes in their changes too.
  cachedStamp = onDisk == cachedStamp ? header.stamp : onDisk;
}

void Table::Impl::writeRecord(std::uint32_t n, const char* bytes) {
  if (memory) {
    std::memcpy(rows.data() + static_cast<size_t>(n - 1) * header.recordLength, bytes, header.recordLength);
    return;
  }
  writeAt(header.headerLength + static_cast<std::uint64_t>(n - 1) * header.recordLength, bytes, header.recordLength);
}

std::string Table::Impl::readMemo(std::uint32_t block) const {
  if (block == 0) return {};
  if (memory) {
    if (block > memos.size()) throw FileError(name + ": memo " + std::to_string(block) + " outside the cursor");
    return memos[block - 1];
  }
  if (!memoFile) throw FileError(path + ": memo field without a memo file");
  return memoFile->read(block);
}

std::uint32_t Table::Impl::writeMemo(std::string_view bytes) {
  if (bytes.empty()) return 0;
  if (memory) {
    memos.emplace_back(bytes);
    return static_cast<std::uint32_t>(memos.size());
  }
  if (!memoFile) throw FileError(path + ": memo field without a memo file");
  return memoFile->write(bytes);
}

void Table::flush() {
  Impl& d = *d_;
  if (d.memory) return;
  d.trimIfSole();
  ::fdatasync(d.fd);
  if (d.memoFile) d.memoFile->sync();
  d.tagsSave(false);
}
}  // namespace orv::engine

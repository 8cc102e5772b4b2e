#include "engine/table.h"
#include "engine/file_mode.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/cdx_file.h"
#include "engine/test_hooks.h"
#include "engine/file_lock.h"
#include "engine/number.h"
#include "engine/path.h"
#include "engine/table_files.h"
#include "engine/table_impl.h"
#include "engine/unit_hooks.h"

namespace orv::engine {
namespace {

std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::string stemOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.rfind('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

constexpr size_t kReserve = size_t{64} << 20;

bool binaryMemo(const DbfHeader& h) { return h.layout == TableLayout::VisualFoxPro; }

bool isMemoType(char type, const DbfHeader& h) {
  return type == 'M' || type == 'G' || type == 'P' || type == 'W' || (type == 'B' && !binaryMemo(h));
}

// dBase 7 keeps its binary numbers big-endian with the sign bit inverted,
// so that they sort as bytes.
std::uint64_t bigEndian(const char* p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}
std::int64_t level7Integer(const char* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bigEndian(p, 4)) ^ 0x80000000u);
}
double level7Double(const char* p) {
  std::uint64_t bits = bigEndian(p, 8);
  bits = (bits & (std::uint64_t{1} << 63)) ? bits & ~(std::uint64_t{1} << 63) : ~bits;
  double v;
  std::memcpy(&v, &bits, 8);
  return std::isfinite(v) ? v : 0.0;
}

// The bytes a variable-length field (V, Q) holds: a value shorter than the
// field ends in NULs, its length in the last byte.
std::string_view variableBytes(std::string_view r) {
  if (r.empty()) return r;
  auto n = static_cast<unsigned char>(r.back());
  if (n < r.size() && r.find_first_not_of('\0', n) == r.size() - 1) return r.substr(0, n);
  size_t end = r.find_last_not_of('\0');
  return end == std::string_view::npos ? std::string_view() : r.substr(0, end + 1);
}

// Julian day number -> yyyymmdd.
std::string julianToDate(long jd) {
  if (jd <= 0) return std::string(8, ' ');
  long l = jd + 68569;
  long n = 4 * l / 146097;
  l = l - (146097 * n + 3) / 4;
  long i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  long j = 80 * l / 2447;
  long day = l - 2447 * j / 80;
  l = j / 11;
  long month = j + 2 - 12 * l;
  long year = 100 * (n - 49) + i + l;
  if (year < 1 || year > 9999) return std::string(8, ' ');
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04ld%02ld%02ld", year, month, day);
  return buf;
}

// A real calendar date yyyymmdd (year 1 to 9999).
bool validDate(std::string_view d) {
  if (d.size() != 8) return false;
  for (char c : d)
    if (c < '0' || c > '9') return false;
  int year = (d[0] - '0') * 1000 + (d[1] - '0') * 100 + (d[2] - '0') * 10 + (d[3] - '0');
  int month = (d[4] - '0') * 10 + (d[5] - '0');
  int day = (d[6] - '0') * 10 + (d[7] - '0');
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > kDays[month - 1]) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month != 2 || day <= 28 || leap;
}

// yyyymmdd -> Julian day number (the date must be valid).
long dateToJulian(std::string_view d) {
  long y = std::stol(std::string(d.substr(0, 4)));
  long m = std::stol(std::string(d.substr(4, 2)));
  long day = std::stol(std::string(d.substr(6, 2)));
  long a = (14 - m) / 12;
  long yy = y + 4800 - a;
  long mm = m + 12 * a - 3;
  return day + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// A memo pointer of ten characters: blank or digits (a block number).
std::optional<std::uint32_t> readMemoPointer(std::string_view text) {
  text = trim(text);
  std::uint64_t block = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    block = block * 10 + static_cast<std::uint64_t>(c - '0');
    if (block > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(block);
}

// Whether `text` reads wholly as a number (blanks around allowed).
bool readsAsNumber(std::string_view text, double& out) {
  text = trim(text);
  if (text.empty()) {
    out = 0;
    return true;
  }
  std::string t(text);
  if (t[0] == '+') t.erase(0, 1);
  if (!t.empty() && t[0] == '.') t.insert(0, "0");
  if (t.size() > 1 && t[0] == '-' && t[1] == '.') t.insert(1, "0");
  auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

}  // namespace

// ---------------------------------------------------------------- Impl


int Table::Impl::findField(std::string_view fieldName) const {
  fieldName = trim(fieldName);
  if (fieldList.size() <= 24) {  // a short scan beats hashing an upper-cased copy
    for (size_t i = 0; i < fieldList.size(); ++i)
      if (fieldList[i].name.size() == fieldName.size() && equalsIgnoreCase(fieldList[i].name, fieldName))
        return static_cast<int>(i);
    return -1;
  }
  auto it = byName.find(upperAscii(fieldName));
  return it == byName.end() ? -1 : it->second;
}

int Table::Impl::requireField(std::string_view fieldName) const {
  int i = findField(fieldName);
  if (i < 0) throw ValueError(name + ": no field " + std::string(fieldName));
  return i;
}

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

Record Table::Impl::recordOf(std::uint32_t n) const {
  if (n == 0 || n > count()) return Table::recordAt(*owner, blank.data(), count() + 1);
  return Table::recordAt(*owner, recordBytes(n), n);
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

bool Table::Impl::filterPasses(std::uint32_t n, const char* r, const Table& owner) const {
  return filter(Table::recordAt(owner, r, n));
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

// ---------------------------------------------------------------- Record

Record Table::recordAt(const Table& table, const char* bytes, std::uint32_t recno) {
  Record r;
  r.table_ = &table;
  r.bytes_ = bytes;
  r.spans_ = table.d_->spans.data();
  r.recno_ = recno;
  return r;
}

bool Record::deleted() const { return bytes_[0] != ' ' && table_->impl().flaggedDeleted(bytes_[0]); }

std::string Record::text(int field) const {
  const auto& d = table_->impl();
  const FieldLayout& f = d.layoutOf(field);
  std::string_view r(bytes_ + f.offset, static_cast<size_t>(f.field.width));
  switch (f.field.type) {
    case 'C': return decodeText(r, d.codePage);
    case 'V': return decodeText(variableBytes(r), d.codePage);
    case 'Q': return std::string(variableBytes(r));
    case 'M':
    case 'P':
    case 'W': return memo(d.fieldList[field].name);
    case '@': return dateTime(d.fieldList[field].name);
    case 'Y': {
      // Exact: the ten-thousandths as digits with the point put in.
      std::int64_t units;
      std::memcpy(&units, bytes_ + f.offset, 8);
      bool negative = units < 0;
      std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
      std::string out = (negative ? "-" : "") + std::to_string(magnitude / 10000);
      std::string fraction = std::to_string(magnitude % 10000);
      fraction.insert(0, 4 - fraction.size(), '0');
      while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
      return fraction.empty() ? out : out + "." + fraction;
    }
    case 'I':
    case '+':
    case 'O':
    case 'B': return value(field).asText();
    case 'T': return dateTime(d.fieldList[field].name);
    case 'D': return date(d.fieldList[field].name);
    default: return decodeText(r, d.codePage);  // whatever a damaged field holds, UTF-8
  }
}

std::string Record::text(std::string_view field) const { return text(table_->impl().requireField(field)); }

std::string Record::trimmed(std::string_view field) const {
  std::string t = text(field);
  t.resize(trimRight(t).size());
  return t;
}

double Record::number(int field) const {
  const auto& d = table_->impl();
  const FieldLayout& f = d.layoutOf(field);
  const char* p = bytes_ + f.offset;
  switch (f.field.type) {
    case 'I': {
      if (d.header.level7) return static_cast<double>(level7Integer(p));
      std::int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case '+': return static_cast<double>(level7Integer(p));
    case 'O': return level7Double(p);
    case 'Y': {
      std::int64_t v;
      std::memcpy(&v, p, 8);
      return static_cast<double>(v) / 10000.0;
    }
    case 'B':
      if (binaryMemo(d.header)) {
        double v;
        std::memcpy(&v, p, 8);
        return std::isfinite(v) ? v : 0.0;
      }
      return 0;
    case 'L': return logical(d.fieldList[field].name) ? 1 : 0;
    case 'N':
    case 'F': {
      std::optional<double> v = readNumber(std::string_view(p, static_cast<size_t>(f.field.width)));
      if (v) return *v;
      d.countMalformed(field);  // read as blank, shown in warnings()
      return 0;
    }
    default: return parseNumber(std::string_view(p, static_cast<size_t>(f.field.width)));
  }
}

double Record::number(std::string_view field) const { return number(table_->impl().requireField(field)); }

std::int64_t Record::currency(std::string_view field) const {
  const auto& d = table_->impl();
  int i = d.requireField(field);
  const FieldLayout& f = d.layoutOf(i);
  if (f.field.type != 'Y') return static_cast<std::int64_t>(std::llround(number(i) * 10000.0));
  std::int64_t units;
  std::memcpy(&units, bytes_ + f.offset, 8);
  return units;
}

bool Record::logical(std::string_view field) const {
  const auto& d = table_->impl();
  int i = d.requireField(field);
  const FieldLayout& f = d.layoutOf(i);
  char c = bytes_[f.offset];
  if (f.field.type == 'L') {
    if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return true;
    if (c != 'F' && c != 'f' && c != 'N' && c != 'n' && c != '?' && c != ' ') d.countMalformed(i);
    return false;
  }
  if (f.field.type == 'C') return c == 'T' || c == 't' || c == 'Y' || c == 'y';
  return number(i) != 0;
}

std::string Record::date(std::string_view field) const {
  const auto& d = table_->impl();
  int i = d.requireField(field);
  const FieldLayout& f = d.layoutOf(i);
  const char* p = bytes_ + f.offset;
  if (f.field.type == 'T') {
    std::int32_t jd;
    std::memcpy(&jd, p, 4);
    return julianToDate(jd);
  }
  if (f.field.type == '@') return dateTime(field).substr(0, 8);
  if (f.field.type == 'D') {
    std::string_view r(p, 8);
    if (trim(r).empty()) return std::string(8, ' ');
    if (validDate(r)) return std::string(r);
    d.countMalformed(i);  // "2024ab99" is no date: read as empty
    return std::string(8, ' ');
  }
  return text(i);
}

std::string Record::dateTime(std::string_view field) const {
  const auto& d = table_->impl();
  int i = d.requireField(field);
  const FieldLayout& f = d.layoutOf(i);
  if (f.field.type != 'T' && f.field.type != '@') {
    std::string day = date(field);
    return trim(day).empty() ? std::string(14, ' ') : day + "000000";
  }
  const char* p = bytes_ + f.offset;
  std::int32_t jd;
  std::uint32_t ms;
  if (f.field.type == '@') {
    // dBase 7: two big-endian numbers, the day (Julian) and the
    // milliseconds of it, some writers with the sign bit inverted.
    jd = static_cast<std::int32_t>(bigEndian(p, 4) & 0x7FFFFFFFu);
    ms = static_cast<std::uint32_t>(bigEndian(p + 4, 4) & 0x7FFFFFFFu);
  } else {
    std::memcpy(&jd, p, 4);
    std::memcpy(&ms, p + 4, 4);
  }
  std::string day = julianToDate(jd);
  if (trim(day).empty()) return std::string(14, ' ');
  if (ms >= 86400000u) {
    d.countMalformed(i);
    ms = 0;
  }
  std::uint32_t secs = (ms + 500) / 1000;
  if (secs >= 86400) secs = 86399;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u%02u%02u", secs / 3600, secs / 60 % 60, secs % 60);
  return day + buf;
}

std::string Record::memo(std::string_view field) const {
  const auto& d = table_->impl();
  int i = d.requireField(field);
  const FieldLayout& f = d.layoutOf(i);
  if (!isMemoType(f.field.type, d.header)) return text(i);
  const char* p = bytes_ + f.offset;
  std::uint32_t block = 0;
  if (f.field.width == 4) {
    std::memcpy(&block, p, 4);
  } else {
    std::optional<std::uint32_t> ptr = readMemoPointer(std::string_view(p, static_cast<size_t>(f.field.width)));
    if (!ptr) {
      d.countMalformed(i);  // no block number: read as no memo
      return {};
    }
    block = *ptr;
  }
  std::string bytes = d.readMemo(block);
  return f.field.type == 'M' ? decodeText(bytes, d.codePage) : bytes;
}

Value Record::value(int field) const {
  const auto& d = table_->impl();
  const FieldLayout& f = d.layoutOf(field);
  switch (f.field.type) {
    case 'N':
    case 'F':
    case 'I':
    case 'Y':
    case '+':
    case 'O':
    case 'B': return Value(number(field));
    case 'L': return Value(logical(d.fieldList[field].name));
    case 'D': return Value::date(date(d.fieldList[field].name));
    case 'T':
    case '@': return Value::date(dateTime(d.fieldList[field].name));
    case 'M':
    case 'G':
    case 'P':
    case 'W': return Value(memo(d.fieldList[field].name));
    default: return Value(text(field));
  }
}

Value Record::value(std::string_view field) const { return value(table_->impl().requireField(field)); }

// ---------------------------------------------------------------- opening

Table::Table(std::unique_ptr<Impl> impl) : d_(std::move(impl)) { d_->owner = this; }

namespace {
WarningHandler& warningHandler() {
  static WarningHandler handler;
  return handler;
}
}  // namespace

void setWarningHandler(WarningHandler handler) { warningHandler() = std::move(handler); }

void reportWarning(const std::string& line) noexcept {
  try {
    if (warningHandler()) warningHandler()(line);
  } catch (...) {
    // A handler that fails loses the line, never the caller's work.
  }
}

Table::~Table() {
  if (d_) {
    if (detail::activeUnit) detail::unitForget(*d_);
    // Problems met by reads, for a handler that shows or logs them.
    if (d_->badFlags || std::any_of(d_->malformed.begin(), d_->malformed.end(), [](std::uint64_t n) { return n; })) {
      const std::vector<std::string>& all = warnings();
      for (size_t i = d_->warnings.size(); i < all.size(); ++i) reportWarning(all[i]);
    }
    try {
      d_->trimIfSole();
      d_->tagsClose();
    } catch (...) {
      // A .cdx that cannot be saved is rebuilt at the next open.
    }
  }
}

namespace {

void finishStructure(Table::Impl& d) {
  d.fieldList.clear();
  d.slot.clear();
  d.spans.clear();
  d.byName.clear();
  for (size_t i = 0; i < d.header.fields.size(); ++i) {
    const FieldLayout& f = d.header.fields[i];
    if (f.hidden) continue;
    d.byName.emplace(upperAscii(f.field.name), static_cast<int>(d.fieldList.size()));
    d.slot.push_back(static_cast<int>(i));
    d.spans.push_back({static_cast<std::uint32_t>(f.offset), static_cast<std::uint32_t>(f.field.width)});
    d.fieldList.push_back(f.field);
  }
  d.codePage = codePageFromMark(d.header.codePageMark);
  d.malformed.assign(d.fieldList.size(), 0);
  d.blank.assign(d.header.recordLength, ' ');
  for (const FieldLayout& f : d.header.fields) {
    bool binary = f.field.type == 'I' || f.field.type == 'Y' || f.field.type == 'T' ||
                  (f.field.type == 'B' && binaryMemo(d.header)) ||
                  (isMemoType(f.field.type, d.header) && f.field.width == 4) || f.field.type == '0' ||
                  f.field.type == '+' || f.field.type == '@' || f.field.type == 'O' || f.field.type == 'Q';
    if (binary) std::memset(d.blank.data() + f.offset, 0, static_cast<size_t>(f.field.width));
  }
}

// The code page a table's text is in: the one its mark names, else the
// one its .cpg file names. A table with neither is another program's: its
// text is UTF-8 when the rows looked at hold UTF-8 beyond ASCII, else it
// is in the installation's legacy code page, with a warning naming the
// first field that holds bytes that are not UTF-8.
void chooseCodePage(Table::Impl& d, std::uint32_t rows) {
  if (auto page = codePageOfMark(d.header.codePageMark)) {
    d.codePage = *page;
    return;
  }
  if (auto cpg = resolvePath(companionPath(d.path, ".cpg"))) {
    std::ifstream in(*cpg, std::ios::binary);
    std::string name(64, '\0');
    in.read(name.data(), static_cast<std::streamsize>(name.size()));
    name.resize(static_cast<size_t>(in.gcount()));
    if (auto page = codePageFromName(name)) {
      d.codePage = *page;
      return;
    }
  }
  // Looks at the text fields of the first rows (about 4 MB at most).
  std::uint32_t look = std::min<std::uint32_t>(rows, std::max<std::uint32_t>(1, (4u << 20) / d.header.recordLength));
  bool beyondAscii = false;
  for (std::uint32_t r = 0; r < look; ++r) {
    const char* row = reinterpret_cast<const char*>(d.map) + d.header.headerLength +
                      std::size_t{r} * d.header.recordLength;
    for (const FieldLayout& f : d.header.fields) {
      if (f.field.type != 'C' && f.field.type != 'V') continue;
      std::string_view text(row + f.offset, static_cast<size_t>(f.field.width));
      bool ascii = true;
      for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
      if (ascii) continue;
      if (validUtf8(text)) {
        beyondAscii = true;
        continue;
      }
      d.codePage = legacyCodePage();
      d.warnings.push_back(d.path + ": field " + f.field.name +
                           " holds text that is not UTF-8 and the table names no code page (no mark, no .cpg); "
                           "read as code page " + codePageName(d.codePage));
      return;
    }
  }
  d.codePage = beyondAscii ? CodePage::Utf8 : legacyCodePage();
}

}  // namespace

std::unique_ptr<Table> Table::open(const std::string& path, OpenMode mode) {
  auto resolved = resolvePath(path);
  if (!resolved) throw FileError(path + ": no such table");
  auto d = std::make_unique<Impl>();
  d->path = *resolved;
  d->name = stemOf(d->path);
  d->exclusiveUse = mode == OpenMode::Exclusive;
  struct stat st {};
  // A pack renames a new file over the table: a lock taken on the file the
  // path named a moment ago may be on a file no longer in place. Open again.
  for (int attempt = 0;; ++attempt) {
    d->readOnly = false;
    d->fd = ::open(d->path.c_str(), O_RDWR | O_CLOEXEC);
    if (d->fd < 0 && (errno == EACCES || errno == EROFS)) {
      d->fd = ::open(d->path.c_str(), O_RDONLY | O_CLOEXEC);
      d->readOnly = true;
    }
    if (d->fd < 0) throw FileError(d->path + ": cannot open: " + std::strerror(errno));
    if (::fstat(d->fd, &st) != 0 || !S_ISREG(st.st_mode)) throw FileError(d->path + ": not a table file");
    if (mode == OpenMode::Exclusive) {
      if (!tryLockRange(d->fd, kOpenByte, 1, d->readOnly ? LockKind::Read : LockKind::Write))
        throw InUseError(d->path + ": the table is open elsewhere; exclusive use refused");
    } else {
      // A sole opener saving its .cdx holds the byte for an instant; retry briefly.
      bool ok = false;
      for (int wait = 0; wait < 20 && !ok; ++wait) {
        ok = tryLockRange(d->fd, kOpenByte, 1, LockKind::Read);
        if (!ok) ::usleep(5000);
      }
      if (!ok) throw InUseError(d->path + ": the table is in exclusive use elsewhere");
    }
    struct stat now {};
    if (::stat(d->path.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev) {
      if (char* real = ::realpath(d->path.c_str(), nullptr)) {
        d->realPath = real;
        std::free(real);
      }
      break;
    }
    ::close(d->fd);
    d->fd = -1;
    if (attempt == 50) throw FileError(d->path + ": the table keeps being replaced");
  }
  d->lockHeader();
  struct HeaderUnlock {
    Impl& d;
    ~HeaderUnlock() { d.unlockHeader(); }
  } unlock{*d};
  if (::fstat(d->fd, &st) != 0) throw FileError(d->path + ": cannot read: " + std::strerror(errno));
  d->fileSize = static_cast<std::uint64_t>(st.st_size);
  if (d->fileSize < 32) throw FileError(d->path + ": not a readable table: file shorter than a table header");
  d->remap(d->fileSize);
  d->header = parseHeader(d->map, static_cast<size_t>(d->fileSize), d->path);
  std::uint32_t rows = rowsPresent(d->header, d->fileSize);
  // A header whose lengths do not fit the file would read shifted values
  // and let an append overwrite a row: such a table is read, never written.
  std::string disagreement = layoutDisagreement(d->header, d->map, d->fileSize);
  if (!disagreement.empty()) {
    d->warnings.push_back(d->path + ": " + disagreement + "; the table is opened read-only until it is repaired");
    d->refusal = disagreement;
  }
  for (const std::string& note : d->header.notes) d->warnings.push_back(d->path + ": " + note);
  if (!d->header.writeRefusal.empty() && d->refusal.empty()) d->refusal = d->header.writeRefusal;
  if (d->readOnly && d->refusal.empty()) d->refusal = "the file may only be read";
  d->header.recordCount = rows;
  d->cachedStamp = d->header.stamp;
  std::memcpy(d->fixed, d->map, 32);
  finishStructure(*d);
  chooseCodePage(*d, rows);
  if (d->header.memo) {
    // Only FoxPro's layouts keep their memos in .fpt; dBase's in .dbt.
    bool dbt = d->header.layout == TableLayout::DBase3 && d->header.version != 0xF5 && d->header.version != 0x03;
    std::string memoPath = companionPath(d->path, dbt ? ".dbt" : ".fpt");
    if (!dbt && !resolvePath(memoPath)) {
      std::string alt = companionPath(d->path, ".dbt");
      if (resolvePath(alt)) {
        memoPath = alt;
        dbt = true;
      }
    }
    d->memoKind = dbt ? MemoKind::Dbt : MemoKind::Fpt;
    if (!resolvePath(memoPath)) throw FileError(d->path + ": its memo file " + memoPath + " is missing");
    d->memoFile = std::make_unique<MemoFile>(memoPath, d->memoKind, true);
  }
  auto table = std::unique_ptr<Table>(new Table(std::move(d)));
  table->d_->tagsAfterOpen();
  for (const std::string& w : table->d_->warnings) reportWarning(w);
  table->d_->recno = table->d_->count() + 1;
  table->goTop();
  return table;
}

namespace {

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void syncFolder(const std::string& path) {
  int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void writeWhole(int fd, const void* data, size_t length, const std::string& path) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t w = ::write(fd, p, length);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw FileError(path + ": cannot write: " + std::strerror(w < 0 ? errno : ENOSPC));
    p += w;
    length -= static_cast<size_t>(w);
  }
}

// A complete file written beside `target` under a temporary name (mode as
// given, less the umask), synced; returns the temporary's name.
std::string stageFile(const std::string& target, const void* data, size_t length, unsigned mode) {
  std::string temp = target + ".new.XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) throw FileError(target + ": cannot create: " + std::strerror(errno));
  try {
    const mode_t mask = static_cast<mode_t>(fileCreationMask());
    if (::fchmod(fd, static_cast<mode_t>(mode) & ~mask & 07777) != 0)
      throw FileError(target + ": cannot set the file mode: " + std::strerror(errno));
    writeWhole(fd, data, length, target);
    if (::fsync(fd) != 0) throw FileError(target + ": cannot sync: " + std::strerror(errno));
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  ::close(fd);
  return temp;
}

// Writes the .cpg file beside a table naming its code page (replacing one).
void writeCodePageFile(const std::string& table, CodePage page, unsigned mode) {
  std::string name = codePageName(page);
  std::string cpg = companionPath(table, ".cpg");
  std::string temp = stageFile(cpg, name.data(), name.size(), mode & 0666);
  if (::rename(temp.c_str(), cpg.c_str()) != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    throw FileError(cpg + ": cannot write: " + std::strerror(e));
  }
}

// Serializes the creators of tables in one folder (flock on the folder),
// so a memo file and its table are put in place as a pair.
struct FolderLock {
  int fd = -1;
  explicit FolderLock(const std::string& file) {
    fd = ::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw FileError(file + ": cannot open its folder: " + std::strerror(errno));
    // A file system without folder locks still gets the table put in place
    // without replacing (below); only the memo pairing is then unguarded.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() { ::close(fd); }
};

// Creates the table file (and memo, .cpg) at `target`. With `replace` an
// existing file is replaced; without, false when one exists (nothing is
// changed then). The table appears complete, in one rename.
bool createFile(const std::string& target, const std::vector<Field>& fields, TableLayout layout, unsigned mode,
                bool replace) {
  DbfHeader h = makeHeader(fields, layout, stemOf(target));
  std::vector<std::uint8_t> bytes = encodeHeader(h);
  bytes.push_back(0x1A);
  FolderLock folder(target);
  struct stat st {};
  if (!replace && ::lstat(target.c_str(), &st) == 0) return false;
  if (h.memo) {
    bool dbt = layout == TableLayout::DBase3;
    MemoFile::create(companionPath(target, dbt ? ".dbt" : ".fpt"), dbt ? MemoKind::Dbt : MemoKind::Fpt, mode);
  }
  // An index file left from an earlier table of that name describes other rows.
  if (auto cdx = resolvePath(companionPath(target, ".cdx"))) ::unlink(cdx->c_str());
  writeCodePageFile(target, codePageFromMark(h.codePageMark), mode);
  std::string temp = stageFile(target, bytes.data(), bytes.size(), mode);
  int rc = replace ? ::rename(temp.c_str(), target.c_str())
                   : ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  int e = errno;
  if (!replace && rc != 0 && e == EINVAL) {
    // No rename-without-replacing here: a hard link fails the same way
    // when the name exists.
    rc = ::link(temp.c_str(), target.c_str());
    e = errno;
    if (rc == 0) ::unlink(temp.c_str());
  }
  if (rc != 0) {
    ::unlink(temp.c_str());
    if (!replace && e == EEXIST) return false;  // a writer that takes no folder lock
    throw FileError(target + ": cannot create: " + std::strerror(e));
  }
  syncFolder(target);
  return true;
}

}  // namespace

std::unique_ptr<Table> Table::create(const std::string& path, const std::vector<Field>& fields, TableLayout layout,
                                     unsigned mode) {
  std::string target = resolveForCreate(path);
  createFile(target, fields, layout, mode, true);
  return open(target, OpenMode::Exclusive);
}

std::unique_ptr<Table> Table::openOrCreate(const std::string& path, const std::vector<Field>& fields,
                                           TableLayout layout, unsigned mode, OpenMode openMode) {
  if (auto existing = resolvePath(path)) return open(*existing, openMode);
  std::string target = resolveForCreate(path);
  createFile(target, fields, layout, mode, false);  // false: another seat made it meanwhile
  return open(target, openMode);
}

// ---------------------------------------------------------------- cursors

Cursor::Cursor(std::vector<Field> fields, std::string name) : Table(std::make_unique<Impl>()) {
  Impl& d = impl();
  d.memory = true;
  d.name = name;
  d.header = makeHeader(fields, TableLayout::FoxPro, name);
  d.header.recordCount = 0;
  d.exclusiveUse = true;
  finishStructure(d);
  d.tagsAfterOpen();
  d.recno = 1;
}

void Cursor::writeTo(const std::string& path, TableLayout layout) {
  auto target = Table::create(path, fields(), layout);
  bool shown = showDeleted();
  setShowDeleted(false);
  target->appendFrom(*this);
  setShowDeleted(shown);
  target->flush();
}

// ---------------------------------------------------------------- identity

const std::string& Table::path() const { return d_->path; }
const std::string& Table::name() const { return d_->name; }
bool Table::inMemory() const { return d_->memory; }
bool Table::exclusive() const { return d_->exclusiveUse; }
TableLayout Table::layout() const { return d_->header.layout; }
const std::vector<Field>& Table::fields() const { return d_->fieldList; }
int Table::fieldIndex(std::string_view name) const { return d_->findField(name); }
const std::vector<std::string>& Table::warnings() const {
  const Impl& d = *d_;
  d.shownWarnings = d.warnings;
  const std::string& who = d.memory ? d.name : d.path;
  for (size_t i = 0; i < d.malformed.size(); ++i)
    if (d.malformed[i])
      d.shownWarnings.push_back(who + ": field " + d.fieldList[i].name + ": " + std::to_string(d.malformed[i]) +
                                " malformed value" + (d.malformed[i] == 1 ? "" : "s") + " read as blank");
  if (d.badFlags)
    d.shownWarnings.push_back(who + ": " + std::to_string(d.badFlags) +
                              " reads of rows whose deletion flag is neither '*' nor blank; kept out as deleted");
  return d.shownWarnings;
}

bool Table::writable() const { return d_->refusal.empty(); }
const std::string& Table::readOnlyReason() const { return d_->refusal; }

// ---------------------------------------------------------------- position

std::uint32_t Table::recordCount() const {
  d_->sync();
  return d_->count();
}

std::uint32_t Table::recno() const {
  d_->sync();
  return d_->recno;
}

bool Table::eof() const {
  d_->sync();
  return d_->atEof;
}

bool Table::bof() const { return d_->atBof; }

namespace {

void place(Table::Impl& d, std::uint32_t n) {
  if (n == 0) {
    d.recno = d.count() + 1;
    d.atEof = true;
  } else {
    d.recno = n;
    d.atEof = false;
  }
}

}  // namespace

void Table::goTop() {
  Impl& d = *d_;
  d.sync();
  d.atBof = false;
  std::uint32_t n = 0;
  if (d.ordered()) {
    n = d.orderFirst(*this);
    while (n && !d.visible(n, *this)) n = d.orderNext(n);
  } else {
    for (std::uint32_t r = 1; r <= d.count(); ++r)
      if (d.visible(r, *this)) {
        n = r;
        break;
      }
  }
  place(d, n);
  if (n == 0) d.atBof = true;
}

void Table::goBottom() {
  Impl& d = *d_;
  d.sync();
  d.atBof = false;
  std::uint32_t n = 0;
  if (d.ordered()) {
    n = d.orderLast(*this);
    while (n && !d.visible(n, *this)) n = d.orderPrev(n);
  } else {
    for (std::uint32_t r = d.count(); r >= 1; --r)
      if (d.visible(r, *this)) {
        n = r;
        break;
      }
  }
  place(d, n);
  if (n == 0) d.atBof = true;
}

void Table::go(std::uint32_t recno) {
  Impl& d = *d_;
  d.sync();
  if (recno == 0 || recno > d.count() + 1)
    throw UsageError(d.name + ": record " + std::to_string(recno) + " is out of range (1 to " +
                     std::to_string(d.count()) + ")");
  d.atBof = false;
  place(d, recno > d.count() ? 0 : recno);
}

void Table::skip(long count) {
  Impl& d = *d_;
  d.sync();
  d.atBof = false;
  if (count == 1 && !d.ordered() && !d.filter) {
    // The common scan, one row on in record order without a filter: step
    // over the deleted rows on the record bytes themselves.
    if (d.atEof) return;
    const std::uint32_t total = d.count();
    const std::size_t length = d.header.recordLength;
    std::uint32_t n = d.recno;
    const char* r = d.recordBytes(n);
    while (n < total) {
      ++n;
      r += length;
      if (r[0] == ' ' || d.showDeleted || !d.flaggedDeleted(r[0])) {
        place(d, n);
        return;
      }
    }
    place(d, 0);
    return;
  }
  if (count >= 0) {
    for (long k = 0; k < count && !d.atEof; ++k) {
      std::uint32_t n = d.recno;
      do {
        n = d.ordered() ? d.orderNext(n) : (n >= d.count() ? 0 : n + 1);
      } while (n && !d.visible(n, *this));
      place(d, n);
    }
    return;
  }
  for (long k = 0; k < -count; ++k) {
    std::uint32_t n;
    if (d.atEof) {
      n = d.ordered() ? d.orderLast(*this) : d.count();
    } else {
      n = d.ordered() ? d.orderPrev(d.recno) : d.recno - 1;
    }
    while (n && !d.visible(n, *this)) n = d.ordered() ? d.orderPrev(n) : n - 1;
    if (n == 0) {
      // Before the first row: on the first visible one, with bof.
      goTop();
      d.atBof = true;
      return;
    }
    place(d, n);
  }
}

bool Table::deleted() const {
  d_->sync();
  return !d_->atEof && d_->flaggedDeleted(d_->recordBytes(d_->recno)[0]);
}

std::size_t Table::count() {
  Impl& d = *d_;
  d.sync();
  std::size_t total = 0;
  for (std::uint32_t r = 1; r <= d.count(); ++r)
    if (d.visible(r, *this)) ++total;
  return total;
}

void Table::setShowDeleted(bool show) { d_->showDeleted = show; }
bool Table::showDeleted() const { return d_->showDeleted; }
void Table::setFilter(std::function<bool(const Record&)> filter) { d_->filter = std::move(filter); }

Record Table::record() const {
  Impl& d = *d_;
  d.sync();
  if (d.atEof || d.recno == 0 || d.recno > d.count()) return recordAt(*this, d.blank.data(), d.count() + 1);
  return recordAt(*this, d.recordBytes(d.recno), d.recno);
}

// ---------------------------------------------------------------- writing

namespace {

struct Encoded {
  int field;              // visible index
  std::string bytes;      // for non-memo fields: the stored bytes
  bool memo = false;      // bytes hold the memo text (encoded) to write
};

// Encodes `v` for field `i`. On a problem: with `problem` set, fills it and
// returns false; otherwise throws ValueError naming table, field and value.
bool encodeField(const Table::Impl& d, int i, const Value& v, Encoded& out, std::string* problem) {
  const FieldLayout& f = d.layoutOf(i);
  out.field = i;
  const std::string& fname = f.field.name;
  auto fail = [&](const std::string& why) -> bool {
    if (problem) {
      *problem = why;
      return false;
    }
    throw ValueError(d.name + ": field " + fname + ": value " + v.asText() + ": " + why);
  };
  size_t width = static_cast<size_t>(f.field.width);
  switch (f.field.type) {
    case 'C': {
      std::string text = v.asText();
      bool cut = false;
      if (d.codePage == CodePage::Utf8) {
        out.bytes = fitText(text, width, &cut);
      } else {
        bool lossy = false;
        std::string enc = encodeText(text, d.codePage, &lossy);
        // Never stored as '?': a character the code page lacks is refused,
        // as a number that does not fit is.
        if (lossy) return fail("holds a character the table's code page cannot store");
        size_t keep = fitEncoded(enc, width, d.codePage);  // never half a double-byte character
        cut = enc.size() > keep && !trimRight(std::string_view(enc).substr(keep)).empty();
        enc.resize(keep);
        enc.resize(width, ' ');
        out.bytes = std::move(enc);
      }
      if (cut && problem) *problem = "cut";
      return true;
    }
    case 'N':
    case 'F': {
      double n = 0;
      if (v.isText()) {
        // A number's decimal text is stored on its digits, never through a double.
        std::string exact;
        const DecimalFit fit = formatDecimalText(v.asText(), f.field.width, f.field.decimals, exact);
        if (fit == DecimalFit::Fits && !trim(v.asText()).empty()) {
          out.bytes = std::move(exact);
          return true;
        }
      }
      if (v.isNumber()) {
        n = v.asNumber();
      } else if (v.isLogical()) {
        return fail("not a number");
      } else if (!readsAsNumber(v.asText(), n)) {
        return fail("not a number");
      }
      auto text = formatNumber(n, f.field.width, f.field.decimals);
      if (!text) text = formatNumberInOtherForms(n, f.field.type, f.field.width, f.field.decimals);
      if (!text)
        return fail("does not fit " + std::string(1, f.field.type) + "(" + std::to_string(f.field.width) + "," +
                    std::to_string(f.field.decimals) + ")");
      out.bytes = std::move(*text);
      return true;
    }
    case 'D': {
      std::string t(trim(v.asText()));
      if (v.isNumber() || v.isLogical() || (!t.empty() && !validDate(t))) return fail("not a date yyyymmdd");
      out.bytes = t.empty() ? std::string(8, ' ') : t;
      return true;
    }
    case 'L': {
      bool b;
      if (v.isLogical() || v.isNumber()) {
        b = v.asLogical();
      } else {
        std::string t = upperAscii(trim(v.asText()));
        if (t.empty() || t == "F" || t == "N" || t == ".F." || t == "FALSE") b = false;
        else if (t == "T" || t == "Y" || t == ".T." || t == "TRUE") b = true;
        else return fail("not a logical");
      }
      out.bytes = b ? "T" : "F";
      return true;
    }
    case 'T': {
      // "yyyymmdd" or "yyyymmddhhmmss" (blank: empty): Julian day and
      // milliseconds since midnight, as Visual FoxPro keeps them.
      std::string t(trim(v.asText()));
      out.bytes.assign(8, '\0');
      if (t.empty()) return true;
      if (v.isNumber() || v.isLogical() || (t.size() != 8 && t.size() != 14) || !validDate(t.substr(0, 8)))
        return fail("not a date-time yyyymmddhhmmss");
      std::uint32_t ms = 0;
      if (t.size() == 14) {
        for (size_t k = 8; k < 14; ++k)
          if (t[k] < '0' || t[k] > '9') return fail("not a date-time yyyymmddhhmmss");
        int hh = std::stoi(t.substr(8, 2)), mi = std::stoi(t.substr(10, 2)), ss = std::stoi(t.substr(12, 2));
        if (hh > 23 || mi > 59 || ss > 59) return fail("not a date-time yyyymmddhhmmss");
        ms = static_cast<std::uint32_t>((hh * 3600 + mi * 60 + ss) * 1000);
      }
      auto jd = static_cast<std::int32_t>(dateToJulian(t));
      std::memcpy(out.bytes.data(), &jd, 4);
      std::memcpy(out.bytes.data() + 4, &ms, 4);
      return true;
    }
    case 'M': {
      out.memo = true;
      if (d.codePage == CodePage::Utf8) {
        out.bytes = v.asText();
      } else {
        bool lossy = false;
        out.bytes = encodeText(v.asText(), d.codePage, &lossy);
        if (lossy) return fail("holds a character the table's code page cannot store");
      }
      return true;
    }
    default:
      if (problem) {
        *problem = "field of type " + std::string(1, f.field.type) + " is not written";
        return false;
      }
      throw UsageError(d.name + ": field " + fname + " of type " + std::string(1, f.field.type) + " cannot be written");
  }
}

// Puts encoded values into the record at `record` (recordLength bytes; memos
// written first).
void patchInPlace(Table::Impl& d, char* record, std::vector<Encoded>& values) {
  for (Encoded& e : values) {
    const FieldLayout& f = d.layoutOf(e.field);
    if (e.memo) {
      std::uint32_t block = d.writeMemo(e.bytes);
      if (f.field.width == 4) {
        std::memcpy(record + f.offset, &block, 4);
      } else {
        std::string ptr = block ? std::to_string(block) : std::string();
        ptr.insert(0, 10 - ptr.size(), ' ');
        std::memcpy(record + f.offset, ptr.data(), 10);
      }
    } else {
      std::memcpy(record + f.offset, e.bytes.data(), e.bytes.size());
    }
  }
}

// Puts encoded values into `record` (memos written first).
void patch(Table::Impl& d, std::string& record, std::vector<Encoded>& values) { patchInPlace(d, record.data(), values); }

std::vector<Encoded> encodeAll(const Table::Impl& d, const std::vector<std::pair<std::string, Value>>& values) {
  std::vector<Encoded> out;
  out.reserve(values.size());
  for (const auto& [field, value] : values) {
    Encoded e;
    encodeField(d, d.requireField(field), value, e, nullptr);
    out.push_back(std::move(e));
  }
  return out;
}

// Appends ready records (each recordLength bytes) in one write, then the
// header that counts them.
void appendRows(Table::Impl& d, const std::string& rowsBytes, std::uint32_t n, bool keyNow = true) {
  if (n == 0) return;
  std::uint32_t first = d.count() + 1;
  if (d.memory) {
    d.rows.insert(d.rows.end(), rowsBytes.begin(), rowsBytes.end());
    d.header.recordCount += n;
  } else {
    d.requireWritable();
    std::uint64_t offset = d.header.headerLength + static_cast<std::uint64_t>(first - 1) * d.header.recordLength;
    std::uint64_t end = offset + rowsBytes.size() + 1;
    d.reserveFile(end);
    // What undoes the append goes to the unit's journal first, if one runs.
    if (detail::activeUnit) detail::unitBeforeAppend(d, first, rowsBytes.data(), n);
    crashStep("append:journalled");
    // Record first, end mark, then the header that counts it.
    std::memcpy(d.writableMap + offset, rowsBytes.data(), rowsBytes.size());
    crashStep("append:written");
    d.writableMap[end - 1] = 0x1A;
    d.header.recordCount += n;
    d.writeFixedHeader(true);
  }
  if (keyNow) d.tagsAppended(first, first + n - 1);
  else d.pendingRow = first;
}

}  // namespace

Table::BatchAppend::BatchAppend(Table& table) : table_(table) {
  Impl& d = *table_.d_;
  d.requireWritable();
  d.lockHeader();
  try {
    d.syncNow();  // other seats' work before the batch, taken in under the lock
  } catch (...) {
    d.unlockHeader();
    throw;
  }
  ++d.batchDepth;
}

Table::BatchAppend::~BatchAppend() {
  Impl& d = *table_.d_;
  if (--d.batchDepth == 0) {
    try {
      d.flushPending();
    } catch (...) {
      // Keyed again at the next read, which flushes what is still pending.
    }
  }
  d.unlockHeader();
}

void Table::appendBlank() { appendRecord({}); }

void Table::appendRecord(const std::vector<std::pair<std::string, Value>>& values) {
  Impl& d = *d_;
  d.requireWritable();
  std::vector<Encoded> enc = encodeAll(d, values);
  d.lockHeader();
  try {
    // Under the header lock: the count and stamp as last written. Inside a
    // batch nobody else can have written since the batch began.
    if (d.batchDepth == 0) d.sync();
    std::string rec = d.blank;
    patch(d, rec, enc);
    if (d.batchDepth > 0) {
      appendRows(d, rec, 1, false);
      d.pendingRow = 0;
      if (!d.batchFrom) d.batchFrom = d.count();
    } else {
      appendRows(d, rec, 1, !values.empty());
    }
  } catch (...) {
    d.unlockHeader();
    throw;
  }
  d.unlockHeader();
  d.atBof = false;
  place(d, d.count());
}

void Table::appendRecords(const std::vector<std::vector<std::pair<std::string, Value>>>& rows) {
  Impl& d = *d_;
  d.requireWritable();
  if (rows.empty()) return;
  std::vector<std::vector<Encoded>> enc;
  enc.reserve(rows.size());
  for (const auto& values : rows) enc.push_back(encodeAll(d, values));
  d.lockHeader();
  std::uint32_t first = 0;
  try {
    if (d.batchDepth == 0) d.sync();
    else d.flushPending();  // rows of an open batch go first, keyed
    first = d.count() + 1;
    std::string bytes;
    bytes.reserve(rows.size() * d.header.recordLength);
    std::string rec;
    for (std::vector<Encoded>& e : enc) {
      rec = d.blank;
      patch(d, rec, e);
      bytes += rec;
    }
    appendRows(d, bytes, static_cast<std::uint32_t>(rows.size()), false);
    d.pendingRow = 0;
    d.tagsAppendedMany(first, d.count());
  } catch (...) {
    d.unlockHeader();
    throw;
  }
  d.unlockHeader();
  d.atBof = false;
  place(d, d.count());
}

void Table::replace(std::string_view field, const Value& value) { replace({{std::string(field), value}}); }

namespace {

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

}  // namespace

void Table::replace(const std::vector<std::pair<std::string, Value>>& values) {
  Impl& d = *d_;
  d.requireWritable();
  // The blank row just appended is keyed once, after this write.
  std::uint32_t pending = d.pendingRow == d.recno && !d.atEof ? d.pendingRow : 0;
  if (pending) d.pendingRow = 0;
  std::vector<Encoded> enc;
  try {
    d.sync();
    if (d.atEof) throw UsageError(d.name + ": replace without a current record");
    enc = encodeAll(d, values);
  } catch (...) {
    if (pending) d.tagsAppended(pending, pending);
    throw;
  }
  std::uint32_t n = d.recno;
  writeRowUnderHeaderLock(d, n, [&] {
    std::string rec(d.recordBytes(n), d.header.recordLength);
    patch(d, rec, enc);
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
  Encoded e;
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
        encodeField(d, k.index, value, e, nullptr);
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

namespace {

void setDeletionFlag(Table::Impl& d, char flag) {
  d.requireWritable();
  if (d.atEof) throw UsageError(d.name + ": no current record");
  std::uint32_t n = d.recno;
  if (d.memory) {
    d.rows[static_cast<size_t>(n - 1) * d.header.recordLength] = flag;
    d.tagsChanged(n);
    return;
  }
  // Tags hold only rows not deleted, so the flag is a change every seat
  // takes into its tags: logged first, as a replace is.
  writeRowUnderHeaderLock(d, n, [&] {
    if (detail::activeUnit) {
      std::string rec(d.recordBytes(n), d.header.recordLength);
      rec[0] = flag;
      detail::unitBeforeWrite(d, n, rec.data());
    }
    d.tagsLogChange(n);
    d.writeAt(d.header.headerLength + static_cast<std::uint64_t>(n - 1) * d.header.recordLength, &flag, 1);
    d.writeFixedHeader();
  });
}

}  // namespace

void detail::restoreParts(Table::Impl& d, std::vector<RowChange>& parts) {
  d.sync();
  const std::uint32_t length = d.header.recordLength;
  std::erase_if(parts, [&](const RowChange& c) {
    return c.recno == 0 || c.recno > d.count() || c.from >= c.to || c.to > length ||
           std::memcmp(d.recordBytes(c.recno) + c.from, c.bytes, c.to - c.from) == 0;
  });
  if (parts.empty()) return;
  std::stable_sort(parts.begin(), parts.end(),
                   [](const RowChange& a, const RowChange& b) { return a.recno < b.recno; });
  std::vector<std::uint32_t> rows;
  rows.reserve(parts.size());
  for (const RowChange& c : parts)
    if (rows.empty() || rows.back() != c.recno) rows.push_back(c.recno);
  d.lockHeader();
  try {
    if (!d.memory) d.tagsLogChanges(rows);
    std::string stretch;
    std::optional<WriteBehind> behind;
    writeChanges(d, parts, stretch, behind, nullptr);
    if (!d.memory) d.writeFixedHeader();
  } catch (...) {
    d.unlockHeader();
    d.tagsChangedMany(rows);
    throw;
  }
  d.unlockHeader();
  d.tagsChangedMany(rows);
}

void detail::restoreRecord(Table::Impl& d, std::uint32_t n, const char* bytes) {
  d.sync();
  if (n == 0 || n > d.count()) return;
  if (std::memcmp(d.recordBytes(n), bytes, d.header.recordLength) == 0) return;
  writeRowUnderHeaderLock(d, n, [&] {
    if (!d.memory) d.tagsLogChange(n);
    d.writeRecord(n, bytes);
    if (!d.memory) d.writeFixedHeader();
  });
}

void Table::deleteRecord() {
  d_->sync();
  setDeletionFlag(*d_, '*');
}

void Table::recall() {
  d_->sync();
  setDeletionFlag(*d_, ' ');
}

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
    writeWhole(fd, image.data(), image.size(), temp);
    for (const auto& [first, count] : runs) {
      const std::size_t bytes = static_cast<std::size_t>(count) * d.header.recordLength;
      writeWhole(fd, d.recordBytes(first), bytes, temp);
      keptBytes += bytes;
    }
    writeWhole(fd, &end, 1, temp);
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
  syncFolder(d.path);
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

bool storedCalendarDay(std::string_view bytes) { return validDate(bytes); }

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

void Table::flush() {
  Impl& d = *d_;
  if (d.memory) return;
  d.trimIfSole();
  ::fdatasync(d.fd);
  if (d.memoFile) d.memoFile->sync();
  d.tagsSave(false);
}

// ---------------------------------------------------------------- locks

bool Table::tryLockRecord() {
  d_->sync();
  if (d_->atEof) return false;
  return tryLockRecord(d_->recno);
}

bool Table::tryLockRecord(std::uint32_t recno) {
  Impl& d = *d_;
  if (d.memory || d.exclusiveUse) return true;
  if (d.tableLock || d.recordLocks.count(recno)) {
    d.recordLocks.insert(recno);
    d.syncNow();
    return true;
  }
  if (!tryLockRange(d.fd, kRecordBase + recno, 1, LockKind::Write)) return false;
  d.recordLocks.insert(recno);
  d.syncNow();  // the record as it is now, after whatever the last holder wrote
  return true;
}

bool Table::tryLockTable() {
  Impl& d = *d_;
  if (d.memory || d.exclusiveUse) return true;
  if (d.tableLock) return true;
  if (!tryLockRange(d.fd, kRecordBase, kRecordRange, LockKind::Write)) return false;
  d.tableLock = true;
  d.syncNow();
  return true;
}

void Table::unlockRecord(std::uint32_t recno) {
  Impl& d = *d_;
  if (!d.recordLocks.erase(recno)) return;
  if (d.memory || d.exclusiveUse || d.tableLock) return;
  unlockRange(d.fd, kRecordBase + recno, 1);
}

void Table::unlockTable() {
  Impl& d = *d_;
  if (!d.tableLock) return;
  d.tableLock = false;
  if (d.memory || d.exclusiveUse) return;
  // Release the range around the record locks still held, never those.
  off_t from = kRecordBase;
  for (std::uint32_t r : d.recordLocks) {
    off_t at = kRecordBase + r;
    if (at > from) unlockRange(d.fd, from, at - from);
    from = at + 1;
  }
  off_t end = kRecordBase + kRecordRange;
  if (end > from) unlockRange(d.fd, from, end - from);
}

void Table::unlockAll() {
  Impl& d = *d_;
  bool any = d.tableLock || !d.recordLocks.empty();
  d.tableLock = false;
  d.recordLocks.clear();
  if (any && !d.memory && !d.exclusiveUse) unlockRange(d.fd, kRecordBase, kRecordRange);
}

bool Table::holdsTableLock() const { return d_->tableLock || d_->exclusiveUse || d_->memory; }
bool Table::holdsRecordLock(std::uint32_t recno) const {
  return d_->tableLock || d_->exclusiveUse || d_->memory || d_->recordLocks.count(recno) > 0;
}

// ---------------------------------------------------------------- structure

void Table::copyStructure(const std::string& path) const {
  auto t = Table::create(path, d_->fieldList, d_->header.layout == TableLayout::DBase3 ? TableLayout::DBase3
                                              : d_->header.layout);
  (void)t;
}

void Table::copyTo(const std::string& path, bool withDeleted) {
  Impl& d = *d_;
  auto target = Table::create(path, d.fieldList, d.header.layout);
  Impl& t = *target->d_;
  // The copy keeps the source's code page, so its bytes copy as they are.
  t.header.codePageMark = d.header.codePageMark;
  t.codePage = d.codePage;
  t.fixed[29] = d.header.codePageMark;
  if (t.codePage != CodePage::Utf8) {
    t.writeAt(29, &t.fixed[29], 1);  // on disk even when no row follows
    struct stat st {};
    ::fstat(t.fd, &st);
    writeCodePageFile(t.path, t.codePage, st.st_mode & 0666);
  }
  bool shown = d.showDeleted;
  d.showDeleted = withDeleted;
  std::uint32_t keep = d.recno;
  bool keepEof = d.atEof;
  std::string batch;
  std::uint32_t n = 0;
  std::vector<int> memoFields;
  for (size_t i = 0; i < d.fieldList.size(); ++i)
    if (isMemoType(d.fieldList[i].type, d.header)) memoFields.push_back(static_cast<int>(i));
  try {
    for (goTop(); !eof(); skip()) {
      const char* src = d.recordBytes(d.recno);
      std::string rec = t.blank;
      for (size_t i = 0; i < d.fieldList.size(); ++i) {
        const FieldLayout& a = d.layoutOf(static_cast<int>(i));
        const FieldLayout& b = t.layoutOf(static_cast<int>(i));
        std::memcpy(rec.data() + b.offset, src + a.offset, static_cast<size_t>(a.field.width));
      }
      rec[0] = src[0];
      for (int i : memoFields) {
        const FieldLayout& a = d.layoutOf(i);
        const FieldLayout& b = t.layoutOf(i);
        std::uint32_t block = 0;
        if (a.field.width == 4) std::memcpy(&block, src + a.offset, 4);
        else block = readMemoPointer(std::string_view(src + a.offset, 10)).value_or(0);
        std::uint32_t nb = t.writeMemo(d.readMemo(block));
        if (b.field.width == 4) {
          std::memcpy(rec.data() + b.offset, &nb, 4);
        } else {
          std::string ptr = nb ? std::to_string(nb) : std::string();
          ptr.insert(0, 10 - ptr.size(), ' ');
          std::memcpy(rec.data() + b.offset, ptr.data(), 10);
        }
      }
      batch += rec;
      if (++n == 4096) {
        appendRows(t, batch, n);
        batch.clear();
        n = 0;
      }
    }
    appendRows(t, batch, n);
  } catch (...) {
    d.showDeleted = shown;
    throw;
  }
  d.showDeleted = shown;
  if (keepEof) place(d, 0);
  else place(d, keep);
  target->flush();
}

std::vector<AppendIssue> Table::appendFrom(Table& source) {
  Impl& d = *d_;
  Impl& s = *source.d_;
  d.requireWritable();
  std::vector<std::pair<int, int>> pairs;  // source field -> our field
  for (size_t i = 0; i < s.fieldList.size(); ++i) {
    int j = d.findField(s.fieldList[i].name);
    if (j >= 0) pairs.emplace_back(static_cast<int>(i), j);
  }
  std::vector<AppendIssue> issues;
  std::uint32_t keep = s.recno;
  bool keepEof = s.atEof;
  std::string batch;
  std::uint32_t n = 0;
  d.lockHeader();
  try {
    d.syncNow();
    for (source.goTop(); !source.eof(); source.skip()) {
      Record r = source.record();
      std::string rec = d.blank;
      std::vector<Encoded> enc;
      for (auto [si, di] : pairs) {
        Value v = r.value(si);
        Encoded e;
        std::string problem;
        bool ok = encodeField(d, di, v, e, &problem);
        if (!problem.empty()) issues.push_back({r.recno(), d.fieldList[di].name, v.asText(), problem});
        if (ok) enc.push_back(std::move(e));
      }
      patch(d, rec, enc);
      if (r.deleted()) rec[0] = '*';
      batch += rec;
      if (++n == 4096) {
        appendRows(d, batch, n);
        batch.clear();
        n = 0;
      }
    }
    appendRows(d, batch, n);
  } catch (...) {
    d.unlockHeader();
    throw;
  }
  d.unlockHeader();
  if (keepEof) place(s, 0);
  else place(s, keep);
  goBottom();
  return issues;
}

}  // namespace orv::engine

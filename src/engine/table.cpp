#include "engine/table.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "engine/file_lock.h"
#include "engine/number.h"
#include "engine/path.h"
#include "engine/table_impl.h"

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
  return type == 'M' || type == 'G' || (type == 'B' && !binaryMemo(h));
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

bool validDate(std::string_view d) {
  if (d.size() != 8) return false;
  for (char c : d)
    if (c < '0' || c > '9') return false;
  int month = (d[4] - '0') * 10 + (d[5] - '0');
  int day = (d[6] - '0') * 10 + (d[7] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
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

void Table::Impl::sync() {
  if (pendingRow) flushPending();
  if (memory) return;
  std::uint64_t stamp;
  std::memcpy(&stamp, map + kStampOffset, 8);
  if (stamp != cachedStamp || le32(map + kCountOffset) != header.recordCount) syncNow();
}

void Table::Impl::syncNow() {
  if (pendingRow) flushPending();
  if (memory) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw FileError(path + ": cannot read the table: " + std::strerror(errno));
  fileSize = static_cast<std::uint64_t>(st.st_size);
  remap(fileSize);
  std::uint64_t stamp;
  std::memcpy(&stamp, map + kStampOffset, 8);
  DbfHeader probe = header;
  probe.recordCount = le32(map + kCountOffset);
  std::uint32_t rows = rowsPresent(probe, fileSize);
  std::uint32_t old = header.recordCount;
  header.recordCount = rows;
  header.stamp = stamp;
  cachedStamp = stamp;
  std::memcpy(fixed, map, 32);
  tagsOthersChanged(old, rows);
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
    int rc = ::posix_fallocate(fd, static_cast<off_t>(fileSize), static_cast<off_t>(grow - fileSize));
    if (rc == EOPNOTSUPP || rc == EINVAL) rc = ::ftruncate(fd, static_cast<off_t>(grow)) == 0 ? 0 : errno;
    if (rc != 0) throw FileError(path + ": cannot extend the table: " + std::strerror(rc));
    fileSize = grow;
  }
  remap(fileSize);
}

void Table::Impl::trimIfSole() {
  if (memory || readOnly || fd < 0) return;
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

bool Table::Impl::visible(std::uint32_t n, const Table& owner) const {
  const char* r = recordBytes(n);
  if (!showDeleted && r[0] == '*') return false;
  if (filter) return filter(Table::recordAt(owner, r, n));
  return true;
}

void Table::Impl::lockHeader() {
  if (memory || exclusiveUse) return;
  if (headerDepth++ == 0) lockRange(fd, kHeaderByte, 1, LockKind::Write);
}

void Table::Impl::unlockHeader() {
  if (memory || exclusiveUse) return;
  if (--headerDepth == 0) unlockRange(fd, kHeaderByte, 1);
}

void Table::Impl::writeAt(std::uint64_t offset, const void* data, size_t length) {
  if (readOnly) throw FileError(path + ": the table is read-only");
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
  r.recno_ = recno;
  return r;
}

bool Record::deleted() const { return bytes_[0] == '*'; }

std::string_view Record::raw(int field) const {
  const auto& d = table_->impl();
  const FieldLayout& f = d.layoutOf(field);
  return std::string_view(bytes_ + f.offset, static_cast<size_t>(f.field.width));
}

std::string Record::text(int field) const {
  const auto& d = table_->impl();
  const FieldLayout& f = d.layoutOf(field);
  std::string_view r(bytes_ + f.offset, static_cast<size_t>(f.field.width));
  switch (f.field.type) {
    case 'C': return decodeText(r, d.codePage);
    case 'M': return memo(d.fieldList[field].name);
    case 'I':
    case 'Y':
    case 'B':
    case 'T': return value(field).asText();
    default: return std::string(r);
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
      std::int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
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
    default: return parseNumber(std::string_view(p, static_cast<size_t>(f.field.width)));
  }
}

double Record::number(std::string_view field) const { return number(table_->impl().requireField(field)); }

bool Record::logical(std::string_view field) const {
  const auto& d = table_->impl();
  int i = d.requireField(field);
  const FieldLayout& f = d.layoutOf(i);
  char c = bytes_[f.offset];
  if (f.field.type == 'L' || f.field.type == 'C') return c == 'T' || c == 't' || c == 'Y' || c == 'y';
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
  if (f.field.type == 'D') {
    std::string_view r(p, 8);
    return trim(r).empty() ? std::string(8, ' ') : std::string(r);
  }
  return text(i);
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
    double v = parseNumber(std::string_view(p, static_cast<size_t>(f.field.width)));
    if (v < 0 || v > 4294967295.0) throw FileError(d.path + ": memo pointer of field " + f.field.name + " out of range");
    block = static_cast<std::uint32_t>(v);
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
    case 'B': return Value(number(field));
    case 'L': return Value(logical(d.fieldList[field].name));
    case 'D':
    case 'T': return Value::date(date(d.fieldList[field].name));
    case 'M':
    case 'G': return Value(memo(d.fieldList[field].name));
    default: return Value(text(field));
  }
}

Value Record::value(std::string_view field) const { return value(table_->impl().requireField(field)); }

// ---------------------------------------------------------------- opening

Table::Table(std::unique_ptr<Impl> impl) : d_(std::move(impl)) { d_->owner = this; }

Table::~Table() {
  if (d_) {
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
  d.byName.clear();
  for (size_t i = 0; i < d.header.fields.size(); ++i) {
    const FieldLayout& f = d.header.fields[i];
    if (f.hidden) continue;
    d.byName.emplace(upperAscii(f.field.name), static_cast<int>(d.fieldList.size()));
    d.slot.push_back(static_cast<int>(i));
    d.fieldList.push_back(f.field);
  }
  d.codePage = codePageFromMark(d.header.codePageMark);
  d.blank.assign(d.header.recordLength, ' ');
  for (const FieldLayout& f : d.header.fields) {
    bool binary = f.field.type == 'I' || f.field.type == 'Y' || f.field.type == 'T' ||
                  (f.field.type == 'B' && binaryMemo(d.header)) ||
                  ((f.field.type == 'M' || f.field.type == 'G') && f.field.width == 4) || f.field.type == '0';
    if (binary) std::memset(d.blank.data() + f.offset, 0, static_cast<size_t>(f.field.width));
  }
}

}  // namespace

std::unique_ptr<Table> Table::open(const std::string& path, OpenMode mode) {
  auto resolved = resolvePath(path);
  if (!resolved) throw FileError(path + ": no such table");
  auto d = std::make_unique<Impl>();
  d->path = *resolved;
  d->name = stemOf(d->path);
  d->exclusiveUse = mode == OpenMode::Exclusive;
  d->fd = ::open(d->path.c_str(), O_RDWR | O_CLOEXEC);
  if (d->fd < 0 && (errno == EACCES || errno == EROFS)) {
    d->fd = ::open(d->path.c_str(), O_RDONLY | O_CLOEXEC);
    d->readOnly = true;
  }
  if (d->fd < 0) throw FileError(d->path + ": cannot open: " + std::strerror(errno));
  struct stat st {};
  if (::fstat(d->fd, &st) != 0 || !S_ISREG(st.st_mode)) throw FileError(d->path + ": not a table file");
  if (mode == OpenMode::Exclusive) {
    if (!tryLockRange(d->fd, kOpenByte, 1, LockKind::Write))
      throw InUseError(d->path + ": the table is open elsewhere; exclusive use refused");
  } else {
    // A sole opener saving its .cdx holds the byte for an instant; retry briefly.
    bool ok = false;
    for (int attempt = 0; attempt < 20 && !ok; ++attempt) {
      ok = tryLockRange(d->fd, kOpenByte, 1, LockKind::Read);
      if (!ok) ::usleep(5000);
    }
    if (!ok) throw InUseError(d->path + ": the table is in exclusive use elsewhere");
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
  if (rows < d->header.recordCount)
    d->warnings.push_back(d->path + ": the header counts " + std::to_string(d->header.recordCount) +
                          " records but the file holds " + std::to_string(rows) + "; reading those");
  d->header.recordCount = rows;
  d->cachedStamp = d->header.stamp;
  std::memcpy(d->fixed, d->map, 32);
  finishStructure(*d);
  if (d->header.memo) {
    bool dbt = d->header.version == 0x83;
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
  table->d_->recno = table->d_->count() + 1;
  table->goTop();
  return table;
}

std::unique_ptr<Table> Table::create(const std::string& path, const std::vector<Field>& fields, TableLayout layout) {
  std::string target = resolveForCreate(path);
  DbfHeader h = makeHeader(fields, layout, stemOf(target));
  std::vector<std::uint8_t> bytes = encodeHeader(h);
  bytes.push_back(0x1A);
  int fd = ::open(target.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw FileError(target + ": cannot create: " + std::strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ::close(fd);
      throw FileError(target + ": cannot write: " + std::strerror(errno));
    }
    done += static_cast<size_t>(w);
  }
  ::close(fd);
  if (h.memo) {
    bool dbt = layout == TableLayout::DBase3;
    MemoFile::create(companionPath(target, dbt ? ".dbt" : ".fpt"), dbt ? MemoKind::Dbt : MemoKind::Fpt);
  }
  // An index file left from an earlier table of that name describes other rows.
  if (auto cdx = resolvePath(companionPath(target, ".cdx"))) ::unlink(cdx->c_str());
  return open(target, OpenMode::Exclusive);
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
const std::vector<std::string>& Table::warnings() const { return d_->warnings; }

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
  return !d_->atEof && d_->recordBytes(d_->recno)[0] == '*';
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
        cut = enc.size() > width && !trimRight(std::string_view(enc).substr(width)).empty();
        enc.resize(width, ' ');
        out.bytes = std::move(enc);
        if (lossy && problem) *problem = "not in the table's code page";
      }
      if (cut && problem) *problem = "cut";
      return true;
    }
    case 'N':
    case 'F': {
      double n = 0;
      if (v.isNumber()) {
        n = v.asNumber();
      } else if (v.isLogical()) {
        return fail("not a number");
      } else if (!readsAsNumber(v.asText(), n)) {
        return fail("not a number");
      }
      auto text = formatNumber(n, f.field.width, f.field.decimals);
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
    case 'M': {
      out.memo = true;
      out.bytes = d.codePage == CodePage::Utf8 ? v.asText() : encodeText(v.asText(), d.codePage);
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

// Puts encoded values into `record` (memos written first).
void patch(Table::Impl& d, std::string& record, std::vector<Encoded>& values) {
  for (Encoded& e : values) {
    const FieldLayout& f = d.layoutOf(e.field);
    if (e.memo) {
      std::uint32_t block = d.writeMemo(e.bytes);
      if (f.field.width == 4) {
        std::memcpy(record.data() + f.offset, &block, 4);
      } else {
        std::string ptr = block ? std::to_string(block) : std::string();
        ptr.insert(0, 10 - ptr.size(), ' ');
        std::memcpy(record.data() + f.offset, ptr.data(), 10);
      }
    } else {
      std::memcpy(record.data() + f.offset, e.bytes.data(), e.bytes.size());
    }
  }
}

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
    if (d.readOnly) throw FileError(d.path + ": the table is read-only");
    std::uint64_t offset = d.header.headerLength + static_cast<std::uint64_t>(first - 1) * d.header.recordLength;
    std::uint64_t end = offset + rowsBytes.size() + 1;
    d.reserveFile(end);
    // Record first, end mark, then the header that counts it.
    std::memcpy(d.writableMap + offset, rowsBytes.data(), rowsBytes.size());
    d.writableMap[end - 1] = 0x1A;
    d.header.recordCount += n;
    d.writeFixedHeader(true);
  }
  if (keyNow) d.tagsAppended(first, first + n - 1);
  else d.pendingRow = first;
}

}  // namespace

void Table::appendBlank() { appendRecord({}); }

void Table::appendRecord(const std::vector<std::pair<std::string, Value>>& values) {
  Impl& d = *d_;
  std::vector<Encoded> enc = encodeAll(d, values);
  d.lockHeader();
  try {
    d.sync();  // under the header lock: the count and stamp as last written
    std::string rec = d.blank;
    patch(d, rec, enc);
    appendRows(d, rec, 1, !values.empty());
  } catch (...) {
    d.unlockHeader();
    throw;
  }
  d.unlockHeader();
  d.atBof = false;
  place(d, d.count());
}

void Table::replace(std::string_view field, const Value& value) { replace({{std::string(field), value}}); }

void Table::replace(const std::vector<std::pair<std::string, Value>>& values) {
  Impl& d = *d_;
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
  d.lockHeader();
  try {
    std::string rec(d.recordBytes(n), d.header.recordLength);
    patch(d, rec, enc);
    d.writeRecord(n, rec.data());
    if (!d.memory) {
      d.tagsLogChange(n);
      d.writeFixedHeader();
    }
  } catch (...) {
    d.unlockHeader();
    d.tagsChanged(n);
    throw;
  }
  d.unlockHeader();
  d.tagsChanged(n);
}

namespace {

void setDeletionFlag(Table::Impl& d, char flag) {
  if (d.atEof) throw UsageError(d.name + ": no current record");
  std::uint32_t n = d.recno;
  if (d.memory) {
    d.rows[static_cast<size_t>(n - 1) * d.header.recordLength] = flag;
    return;
  }
  d.lockHeader();
  try {
    d.writeAt(d.header.headerLength + static_cast<std::uint64_t>(n - 1) * d.header.recordLength, &flag, 1);
    d.writeFixedHeader();
  } catch (...) {
    d.unlockHeader();
    throw;
  }
  d.unlockHeader();
}

}  // namespace

void Table::deleteRecord() {
  d_->sync();
  setDeletionFlag(*d_, '*');
}

void Table::recall() {
  d_->sync();
  setDeletionFlag(*d_, ' ');
}

void Table::pack() {
  Impl& d = *d_;
  if (!d.exclusiveUse) throw InUseError(d.path + ": pack needs exclusive use");
  d.sync();
  std::string kept;
  std::uint32_t n = 0;
  for (std::uint32_t r = 1; r <= d.count(); ++r) {
    const char* rec = d.recordBytes(r);
    if (rec[0] == '*') continue;
    kept.append(rec, d.header.recordLength);
    ++n;
  }
  if (d.memory) {
    d.rows.assign(kept.begin(), kept.end());
    d.header.recordCount = n;
  } else {
    d.tagsDropFile();  // the old .cdx goes first: a crash meanwhile leaves a rebuild
    kept += '\x1A';
    d.writeAt(d.header.headerLength, kept.data(), kept.size());
    d.header.recordCount = n;
    d.writeFixedHeader(true);
    if (::ftruncate(d.fd, static_cast<off_t>(d.header.headerLength + kept.size())) != 0)
      throw FileError(d.path + ": cannot shorten the file: " + std::strerror(errno));
    d.fileSize = d.header.headerLength + kept.size();
  }
  d.tagsRebuild();
  d.tagsSave(true);
  goTop();
}

void Table::zap() {
  Impl& d = *d_;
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
        else block = static_cast<std::uint32_t>(parseNumber(std::string_view(src + a.offset, 10)));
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

#include "engine/cdx_file.h"
#include "engine/file_mode.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <random>

#include "engine/error.h"
#include "engine/text.h"

static_assert(std::endian::native == std::endian::little,
              "the index file is written in the host's byte order, little-endian");

namespace orv::engine {

namespace {

// Layout (little-endian), see docs/engine_index.md:
//   header (64 bytes) | tag descriptors | tag data | change log ...
constexpr char kSignature[8] = {'O', 'R', 'V', 'I', 'D', 'X', '\r', '\x1A'};
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kDescriptorSize = 48;  // before the definition text
constexpr std::uint32_t kLogMark = 0x5EED1D0Fu;
constexpr off_t kLockOffset = off_t{1} << 62;  // a byte no data ever reaches

struct Header {
  std::uint32_t version;
  std::uint32_t tagCount;
  std::uint64_t changeStamp;
  std::uint32_t recordCount;
  std::uint32_t tableIdentity;
  std::uint64_t logStart;
  std::uint64_t generation;
  std::uint64_t bodySum;
  std::uint64_t headerSum;
};

template <typename T>
T get(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void put(char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

std::size_t align8(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

// A fast 64-bit checksum: four independent lanes of 8 bytes, so the
// multiplies overlap. It catches damage and truncation, not malice.
std::uint64_t checksum(const char* p, std::size_t n) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h[4] = {0x243F6A8885A308D3ull ^ n, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                        0x082EFA98EC4E6C89ull};
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32)
    for (int l = 0; l < 4; ++l) {
      h[l] = (h[l] ^ get<std::uint64_t>(p + i + 8 * l)) * kMul;
      h[l] ^= h[l] >> 32;
    }
  std::uint64_t r = h[0] ^ std::rotl(h[1], 17) ^ std::rotl(h[2], 31) ^ std::rotl(h[3], 47);
  for (; i + 8 <= n; i += 8) {
    r = (r ^ get<std::uint64_t>(p + i)) * kMul;
    r ^= r >> 32;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, p + i, n - i);
  r = (r ^ tail) * kMul;
  return r ^ (r >> 29);
}

std::string errnoText() { return std::strerror(errno); }

bool readFull(int fd, char* p, std::size_t n, off_t at) {
  while (n > 0) {
    ssize_t got = ::pread(fd, p, n, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
    at += got;
  }
  return true;
}

bool writeFull(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t put = ::write(fd, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

// Parses and checks a header; false when the bytes are not our header.
bool parseHeader(const char* p, Header& h) {
  if (std::memcmp(p, kSignature, sizeof kSignature) != 0) return false;
  h.version = get<std::uint32_t>(p + 8);
  h.tagCount = get<std::uint32_t>(p + 12);
  h.changeStamp = get<std::uint64_t>(p + 16);
  h.recordCount = get<std::uint32_t>(p + 24);
  h.tableIdentity = get<std::uint32_t>(p + 28);
  h.logStart = get<std::uint64_t>(p + 32);
  h.generation = get<std::uint64_t>(p + 40);
  h.bodySum = get<std::uint64_t>(p + 48);
  h.headerSum = get<std::uint64_t>(p + 56);
  return h.headerSum == checksum(p, 56);
}

// Reads the header of an open file: is it one of ours, of our version?
bool isOurs(int fd) {
  char buf[kHeaderSize];
  Header h;
  return readFull(fd, buf, kHeaderSize, 0) && parseHeader(buf, h) && h.version == CdxFile::kFormatVersion;
}

bool sameFile(const struct stat& st, std::uint64_t dev, std::uint64_t ino) {
  return static_cast<std::uint64_t>(st.st_dev) == dev && static_cast<std::uint64_t>(st.st_ino) == ino;
}

// Open-file-description locks: owned by the open file, not the process, so
// closing another descriptor of the same file never drops them; released
// when the process dies.
bool lockFile(int fd, short type, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockOffset;
  fl.l_len = 1;
  for (;;) {
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}
void unlockFile(int fd) { lockFile(fd, F_UNLCK, false); }

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void syncFolder(const std::string& path) {
  int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Valid log entries from `at` to the end of the file (whole entries only: a
// writer's entry still arriving is left for the next read).
std::vector<std::uint32_t> readLogFrom(int fd, std::uint64_t& at, bool* damaged) {
  std::vector<std::uint32_t> out;
  if (damaged) *damaged = false;
  struct stat st;
  if (::fstat(fd, &st) != 0) throw FileError("index file: " + errnoText());
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  if (size <= at) return out;
  std::size_t n = static_cast<std::size_t>((size - at) / 8);
  std::vector<char> buf(n * 8);
  if (n == 0 || !readFull(fd, buf.data(), buf.size(), static_cast<off_t>(at))) return out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t recno = get<std::uint32_t>(buf.data() + i * 8);
    std::uint32_t check = get<std::uint32_t>(buf.data() + i * 8 + 4);
    if (recno == 0 || check != (recno ^ kLogMark)) {
      if (damaged) *damaged = true;
      break;
    }
    out.push_back(recno);
    at += 8;
  }
  return out;
}

std::string encodeLog(const std::vector<std::uint32_t>& recnos) {
  std::string buf(recnos.size() * 8, '\0');
  for (std::size_t i = 0; i < recnos.size(); ++i) {
    put<std::uint32_t>(buf.data() + i * 8, recnos[i]);
    put<std::uint32_t>(buf.data() + i * 8 + 4, recnos[i] ^ kLogMark);
  }
  return buf;
}

}  // namespace

CdxFile::DeferredTag::Source::~Source() {
  if (fd >= 0) ::close(fd);
}

bool CdxFile::DeferredTag::fill(OrderedIndex& index, std::string* problem) const {
  if (!source) {
    if (problem) *problem = "index entries not kept";
    return false;
  }
  return fillFrom(source->fd, source->path, index, problem);
}

bool CdxFile::DeferredTag::fillFrom(int fd, const std::string& path, OrderedIndex& index,
                                    std::string* problem) const {
  const std::string& name = index.name();
  auto refuse = [&](const std::string& why) {
    index.clear();
    if (problem) *problem = path + ": " + why;
    return false;
  };
  const std::size_t width = static_cast<std::size_t>(index.keyWidth());
  const std::size_t keyBytes = static_cast<std::size_t>(count) * width;
  const std::size_t dataBytes = align8(keyBytes) + static_cast<std::size_t>(count) * 4;
  try {
    // 8-byte aligned either way, so the record numbers are read in place.
    // A large tag is read where the file's pages lie (mapped, no copy and
    // no fresh pages to fill); a small one is read into a block. Either way
    // the file's size is checked first: nothing past its end is touched.
    struct stat st;
    if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) < dataAt ||
        static_cast<std::uint64_t>(st.st_size) - dataAt < dataBytes)
      return refuse("truncated index file (tag " + name + ")");
    constexpr std::size_t kMapped = std::size_t{1} << 20;
    std::unique_ptr<EntryBlock> buffer;
    if (dataBytes >= kMapped) buffer = EntryBlock::mapFile(fd, dataAt, dataBytes);
    if (!buffer) {
      buffer = std::make_unique<EntryBlock>(dataBytes);
      if (!readFull(fd, buffer->data(), dataBytes, static_cast<off_t>(dataAt)))
        return refuse("truncated index file (tag " + name + ")");
    }
    const char* data = buffer->data();
    if (checksum(data, dataBytes) != dataSum) return refuse("damaged index file (checksum of tag " + name + ")");
    const auto* recnos = reinterpret_cast<const std::uint32_t*>(data + align8(keyBytes));
    // Record numbers past the snapshot's count, or one given twice, would
    // mean damage (and an absurd record map); the checksum does not prove
    // what a writer meant. One bit a record tells a repeat.
    std::vector<std::uint64_t> seen(static_cast<std::size_t>(recordCount) / 64 + 1, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t r = recnos[i];
      if (r == 0 || r > recordCount) return refuse("damaged tag " + name + " (record number)");
      std::uint64_t& word = seen[r / 64];
      const std::uint64_t bit = std::uint64_t{1} << (r % 64);
      if (word & bit) return refuse("damaged tag " + name + " (record " + std::to_string(r) + " given twice)");
      word |= bit;
    }
    // The entries stay where they were read (the order of checksummed
    // entries is trusted).
    index.adoptSorted(std::move(buffer), data, recnos, count);
  } catch (const EngineError& e) {
    return refuse(e.what());
  } catch (const std::bad_alloc&) {
    return refuse("index too large to load");
  }
  return true;
}

CdxFile::StoredTag* CdxFile::Snapshot::find(const std::string& name, int keyWidth,
                                            bool descending, const std::string& definition) {
  for (auto& t : tags)
    if (equalsIgnoreCase(t.index.name(), name))
      return t.index.keyWidth() == keyWidth && t.index.descending() == descending &&
                     t.definition == definition
                 ? &t
                 : nullptr;
  return nullptr;
}

std::string CdxFile::pathFor(const std::string& tablePath) {
  auto slash = tablePath.rfind('/');
  auto dot = tablePath.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return tablePath + ".cdx";
  return tablePath.substr(0, dot) + ".cdx";
}

bool CdxFile::isEngineIndex(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // nothing there to keep
  char head[sizeof kSignature] = {};
  ssize_t got = ::pread(fd, head, sizeof head, 0);
  ::close(fd);
  return got == 0 || (got == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0);
}

bool CdxFile::rebind(const std::string& path, std::uint32_t from, std::uint32_t to) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[kHeaderSize];
  Header h;
  if (!readFull(fd, buf, kHeaderSize, 0) || !parseHeader(buf, h) || h.version != kFormatVersion ||
      h.tableIdentity != from || from == 0) {
    ::close(fd);
    return false;
  }
  put<std::uint32_t>(buf + 28, to);
  put<std::uint64_t>(buf + 56, checksum(buf, 56));
  const bool ok = ::pwrite(fd, buf, kHeaderSize, 0) == static_cast<ssize_t>(kHeaderSize) && ::fdatasync(fd) == 0;
  const std::string why = ok ? std::string() : errnoText();
  ::close(fd);
  if (!ok) throw FileError(path + ": cannot bind the index to its table: " + why);
  return true;
}

CdxFile::CdxFile(std::string path) : path_(std::move(path)) {}

CdxFile::~CdxFile() {
  unbind();
  if (appendFd_ >= 0) ::close(appendFd_);
}

void CdxFile::unbind() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  dev_ = ino_ = 0;
  logStart_ = logRead_ = 0;
}

std::optional<CdxFile::Snapshot> CdxFile::load(std::uint32_t tableRecordCount, bool defer) {
  unbind();
  problem_.clear();
  auto refuse = [this](const std::string& why) {
    problem_ = path_ + ": " + why;
    return std::nullopt;
  };
  // Read-write when allowed: a snapshot replacement locks this file for writing.
  int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return refuse(errno == ENOENT ? "no index file" : errnoText());
  struct Closer {
    int& fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) return refuse(errnoText());
  std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
  char head[kHeaderSize];
  Header h;
  if (fileSize < kHeaderSize || !readFull(fd, head, kHeaderSize, 0) || !parseHeader(head, h))
    return refuse("not an index file of ours");
  if (h.version != kFormatVersion)
    return refuse("index format version " + std::to_string(h.version));
  if (h.logStart < kHeaderSize || h.logStart > fileSize || h.tagCount > 4096)
    return refuse("truncated index file");
  // Checked before anything is sized by it: a snapshot for more rows than
  // the table holds is not this table's (and would size the record map).
  if (h.recordCount > tableRecordCount)
    return refuse("index for " + std::to_string(h.recordCount) + " records, the table holds " +
                  std::to_string(tableRecordCount));
  if (h.logStart > std::numeric_limits<std::size_t>::max() / 2) return refuse("truncated index file");

  // The tag list (header to the first tag's data) is read and checked
  // whole; each tag's entries carry a checksum of their own, so a deferred
  // load reads a tag's bytes only when the tag is first used.
  const std::size_t snapshotEnd = static_cast<std::size_t>(h.logStart);
  std::size_t listEnd = kHeaderSize;
  for (std::uint32_t t = 0; t < h.tagCount; ++t) {
    char d[kDescriptorSize];
    if (kDescriptorSize > snapshotEnd - listEnd || !readFull(fd, d, kDescriptorSize, static_cast<off_t>(listEnd)))
      return refuse("damaged tag list");
    std::uint32_t defLength = get<std::uint32_t>(d + 24);
    listEnd += kDescriptorSize;
    if (defLength > snapshotEnd - listEnd) return refuse("damaged tag " + std::string(d, strnlen(d, 12)));
    listEnd = std::min(snapshotEnd, listEnd + align8(defLength));
  }
  std::string list(listEnd - kHeaderSize, '\0');
  if (!readFull(fd, list.data(), list.size(), kHeaderSize)) return refuse("truncated index file");
  if (checksum(list.data(), list.size()) != h.bodySum) return refuse("damaged index file (checksum)");

  Snapshot snap;
  snap.changeStamp = h.changeStamp;
  snap.recordCount = h.recordCount;
  snap.tableIdentity = h.tableIdentity;
  std::shared_ptr<const DeferredTag::Source> source;
  if (defer) {
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return refuse(errnoText());
    source = std::make_shared<const DeferredTag::Source>(copy, path_);
  }
  // Every offset and length below comes from the file: each is compared
  // with what is left of the snapshot before it is added to anything, so no
  // sum can wrap around.
  std::size_t at = 0;
  const std::size_t bodySize = list.size();
  try {
    for (std::uint32_t t = 0; t < h.tagCount; ++t) {
      const char* d = list.data() + at;
      std::string name(d, strnlen(d, 12));
      std::uint32_t width = get<std::uint32_t>(d + 12);
      std::uint32_t flags = get<std::uint32_t>(d + 16);
      std::uint32_t count = get<std::uint32_t>(d + 20);
      std::uint32_t defLength = get<std::uint32_t>(d + 24);
      std::uint64_t dataAt = get<std::uint64_t>(d + 32);
      std::uint64_t dataSum = get<std::uint64_t>(d + 40);
      at += kDescriptorSize;
      if (width == 0 || width > 4096 || defLength > bodySize - at) return refuse("damaged tag " + name);
      std::string definition(list.data() + at, defLength);
      at = std::min(bodySize, at + align8(defLength));
      // A tag holds at most one entry a record.
      if (count > h.recordCount) return refuse("damaged tag " + name + " (entry count)");
      std::uint64_t keyBytes = std::uint64_t{count} * width;  // < 2^44
      std::uint64_t dataBytes = align8(keyBytes) + std::uint64_t{count} * 4;
      if (dataAt < listEnd || dataAt % 8 != 0 || dataAt > h.logStart || dataBytes > h.logStart - dataAt)
        return refuse("damaged tag " + name + " (data offset)");
      StoredTag stored{OrderedIndex(name, static_cast<int>(width), (flags & 1) != 0), std::move(definition), {}};
      auto deferred = std::make_shared<DeferredTag>();
      deferred->source = source;
      deferred->dataAt = dataAt;
      deferred->count = count;
      deferred->dataSum = dataSum;
      deferred->recordCount = h.recordCount;
      if (defer) {
        stored.deferred = std::move(deferred);
      } else {
        // Read at once from this descriptor (the deferred source is not made).
        std::string why;
        if (!deferred->fillFrom(fd, path_, stored.index, &why)) return refuse(why);
      }
      snap.tags.push_back(std::move(stored));
    }
  } catch (const std::bad_alloc&) {
    return refuse("index too large to load");
  }
  fd_ = fd;
  fd = -1;
  dev_ = static_cast<std::uint64_t>(st.st_dev);
  ino_ = static_cast<std::uint64_t>(st.st_ino);
  logStart_ = logRead_ = h.logStart;
  return snap;
}

void CdxFile::seal(std::string& image) {
  if (image.size() < kHeaderSize) image.resize(kHeaderSize, '\0');
  std::uint64_t logStart = get<std::uint64_t>(image.data() + 32);
  std::size_t end = logStart < kHeaderSize ? kHeaderSize
                    : logStart > image.size() ? image.size()
                                              : static_cast<std::size_t>(logStart);
  // Each tag's entries where its descriptor's numbers fit, then the tag list.
  std::uint32_t tagCount = get<std::uint32_t>(image.data() + 12);
  std::size_t listEnd = kHeaderSize;
  for (std::uint32_t t = 0; t < tagCount && t < 4096 && kDescriptorSize <= end - listEnd; ++t) {
    char* d = image.data() + listEnd;
    std::uint64_t width = get<std::uint32_t>(d + 12), count = get<std::uint32_t>(d + 20);
    std::uint32_t defLength = get<std::uint32_t>(d + 24);
    std::uint64_t dataAt = get<std::uint64_t>(d + 32);
    std::uint64_t dataBytes = align8(width * count) + count * 4;
    if (dataAt <= end && dataBytes <= end - dataAt)
      put<std::uint64_t>(d + 40, checksum(image.data() + dataAt, static_cast<std::size_t>(dataBytes)));
    listEnd += kDescriptorSize;
    if (defLength > end - listEnd) break;
    listEnd = std::min(end, listEnd + align8(defLength));
  }
  put<std::uint64_t>(image.data() + 48, checksum(image.data() + kHeaderSize, listEnd - kHeaderSize));
  put<std::uint64_t>(image.data() + 56, checksum(image.data(), 56));
}

bool CdxFile::writeSnapshot(std::uint64_t changeStamp, std::uint32_t recordCount,
                            const std::vector<TagSource>& tags, std::uint32_t tableIdentity) {
  // ---- the image
  std::string descriptors;
  std::vector<std::string> keyData(tags.size());
  std::vector<std::vector<std::uint32_t>> recnoData(tags.size());
  for (std::size_t t = 0; t < tags.size(); ++t) {
    const OrderedIndex& ix = *tags[t].index;
    if (ix.name().size() > 10)
      throw UsageError("tag name " + ix.name() + " is longer than 10 characters");
    ix.exportSorted(keyData[t], recnoData[t]);
  }
  for (const auto& t : tags) descriptors.resize(descriptors.size() + kDescriptorSize + align8(t.definition.size()));
  std::size_t dataAt = kHeaderSize + descriptors.size();
  std::size_t total = dataAt;
  for (std::size_t t = 0; t < tags.size(); ++t)
    total += align8(keyData[t].size()) + align8(recnoData[t].size() * 4);
  std::string image;
  image.reserve(total);  // one allocation for a file of tens of MB
  image.assign(dataAt, '\0');
  std::size_t d = kHeaderSize;
  for (std::size_t t = 0; t < tags.size(); ++t) {
    const OrderedIndex& ix = *tags[t].index;
    char* p = image.data() + d;
    std::memcpy(p, ix.name().data(), ix.name().size());
    put<std::uint32_t>(p + 12, static_cast<std::uint32_t>(ix.keyWidth()));
    put<std::uint32_t>(p + 16, ix.descending() ? 1u : 0u);
    put<std::uint32_t>(p + 20, static_cast<std::uint32_t>(ix.size()));
    put<std::uint32_t>(p + 24, static_cast<std::uint32_t>(tags[t].definition.size()));
    put<std::uint64_t>(p + 32, image.size());
    d += kDescriptorSize;
    std::memcpy(image.data() + d, tags[t].definition.data(), tags[t].definition.size());
    d += align8(tags[t].definition.size());
    const std::size_t from = image.size();
    image += keyData[t];
    image.resize(align8(image.size()), '\0');
    image.append(reinterpret_cast<const char*>(recnoData[t].data()), recnoData[t].size() * 4);
    put<std::uint64_t>(image.data() + d - kDescriptorSize - align8(tags[t].definition.size()) + 40,
                       checksum(image.data() + from, image.size() - from));
    image.resize(align8(image.size()), '\0');
  }
  char* h = image.data();
  std::memcpy(h, kSignature, sizeof kSignature);
  put<std::uint32_t>(h + 8, kFormatVersion);
  put<std::uint32_t>(h + 12, static_cast<std::uint32_t>(tags.size()));
  put<std::uint64_t>(h + 16, changeStamp);
  put<std::uint32_t>(h + 24, recordCount);
  put<std::uint32_t>(h + 28, tableIdentity);
  put<std::uint64_t>(h + 32, image.size());
  put<std::uint64_t>(h + 40, std::random_device{}() | (std::uint64_t{std::random_device{}()} << 32));
  put<std::uint64_t>(h + 48, checksum(image.data() + kHeaderSize, dataAt - kHeaderSize));
  put<std::uint64_t>(h + 56, checksum(image.data(), 56));

  // ---- a temporary file beside the target, complete and on disk
  std::string temp = path_ + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) throw FileError(path_ + ": cannot create a temporary index file: " + errnoText());
  auto fail = [&](const std::string& what) {
    std::string why = errnoText();
    ::close(fd);
    ::unlink(temp.c_str());
    throw FileError(path_ + ": " + what + ": " + why);
  };
  if (!writeFull(fd, image.data(), image.size())) fail("cannot write the index");
  if (::fsync(fd) != 0) fail("cannot sync the index");
  {
    // Every seat must be able to append: keep the old file's mode, or give
    // what a plain create would.
    struct stat old;
    mode_t mode;
    if (::stat(path_.c_str(), &old) == 0) {
      mode = old.st_mode & 07777;
    } else {
      const mode_t mask = static_cast<mode_t>(fileCreationMask());
      mode = static_cast<mode_t>(newFileMode_ ? newFileMode_ & 0666 : 0666) & ~mask;
    }
    ::fchmod(fd, mode);
  }
  // From here on the file grows only at its end, like every appender's.
  if (::fcntl(fd, F_SETFL, O_APPEND) != 0) fail("cannot set the index to append");

  // ---- into place. Bound: hold our file's lock exclusively so no other
  // writer replaces it meanwhile, check it is still the file at the path,
  // rename, then carry over the entries we had not read. An appender that
  // wrote to the old file before the rename finds it still linked and is
  // carried over; one that checks after the rename finds it unlinked and
  // appends again to the new file (a repeat is harmless).
  std::vector<std::uint32_t> carried;
  int oldFd = -1;
  if (fd_ >= 0) {
    if (!lockFile(fd_, F_WRLCK, true)) fail("cannot lock the index");
    struct stat st;
    if (::stat(path_.c_str(), &st) != 0 || !sameFile(st, dev_, ino_)) {
      unlockFile(fd_);
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
      unlockFile(fd_);
      fail("cannot replace the index");
    }
    carried = readLogFrom(fd_, logRead_, nullptr);
    oldFd = fd_;
    fd_ = -1;
  } else {
    // Unbound (no file of ours was loaded): never silently replace one that
    // another process put there meanwhile.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EEXIST) fail("cannot create the index");
      int existing = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
      bool ours = existing >= 0 && isOurs(existing);
      if (existing >= 0) ::close(existing);
      if (ours) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
      }
      // A foreign file: ours replaces it.
      if (::rename(temp.c_str(), path_.c_str()) != 0) fail("cannot replace the index");
    }
  }
  syncFolder(path_);

  unbind();
  struct stat st;
  ::fstat(fd, &st);
  fd_ = fd;
  dev_ = static_cast<std::uint64_t>(st.st_dev);
  ino_ = static_cast<std::uint64_t>(st.st_ino);
  logStart_ = logRead_ = image.size();
  bool carriedOk = true;
  if (!carried.empty()) {
    std::string buf = encodeLog(carried);
    carriedOk = ::write(fd_, buf.data(), buf.size()) == static_cast<ssize_t>(buf.size());
  }
  if (oldFd >= 0) {
    unlockFile(oldFd);
    ::close(oldFd);
  }
  if (!carriedOk) {
    // The new file lacks changes other processes logged: make it unusable
    // (readers rebuild) rather than silently stale.
    ::unlink(path_.c_str());
    unbind();
    throw FileError(path_ + ": cannot carry the change log into the new index");
  }
  return true;
}

bool CdxFile::openForAppend() {
  if (appendFd_ >= 0) return true;
  appendFd_ = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (appendFd_ < 0) {
    if (errno == ENOENT) return false;
    throw FileError(path_ + ": cannot open the index for its change log: " + errnoText());
  }
  if (!isOurs(appendFd_)) {
    ::close(appendFd_);
    appendFd_ = -1;
    return false;
  }
  return true;
}

bool CdxFile::appendChange(std::uint32_t recno) {
  if (recno == 0) throw UsageError(path_ + ": record number 0 in the change log");
  char entry[8];
  put<std::uint32_t>(entry, recno);
  put<std::uint32_t>(entry + 4, recno ^ kLogMark);
  return appendEntries(entry, sizeof entry);
}

bool CdxFile::appendChanges(const std::vector<std::uint32_t>& recnos) {
  for (std::uint32_t r : recnos)
    if (r == 0) throw UsageError(path_ + ": record number 0 in the change log");
  if (recnos.empty()) return true;
  std::string buf = encodeLog(recnos);
  return appendEntries(buf.data(), buf.size());
}

bool CdxFile::appendEntries(const char* bytes, std::size_t size) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (!openForAppend()) return false;
    // One write call of whole entries: O_APPEND makes it land at the end as
    // one piece, whatever other processes append.
    if (::write(appendFd_, bytes, size) != static_cast<ssize_t>(size))
      throw FileError(path_ + ": cannot append to the change log: " + errnoText());
    // Written to a file that is still linked: a replacement renames over it
    // only after this, so it reads our entry when it carries the log over.
    // Unlinked (replaced or removed): append again to what the path holds.
    struct stat st;
    if (::fstat(appendFd_, &st) != 0)
      throw FileError(path_ + ": cannot check the index: " + errnoText());
    if (st.st_nlink > 0) return true;
    ::close(appendFd_);
    appendFd_ = -1;
  }
  throw FileError(path_ + ": the index keeps being replaced; change not logged");
}

std::vector<std::uint32_t> CdxFile::readChanges(bool* damaged) {
  if (damaged) *damaged = false;
  if (fd_ < 0) return {};
  return readLogFrom(fd_, logRead_, damaged);
}

bool CdxFile::replaced() const {
  if (fd_ < 0) return true;
  struct stat st;
  return ::stat(path_.c_str(), &st) != 0 || !sameFile(st, dev_, ino_);
}

std::uint64_t CdxFile::logBytes() const {
  if (fd_ < 0) return 0;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size) > logStart_
             ? static_cast<std::uint64_t>(st.st_size) - logStart_
             : 0;
}

}  // namespace orv::engine

/*
 * Reads and appends memo texts in block-structured companion files of two kinds. The decoding
 * works through a read callback and a file size, so it does not depend on where the bytes come
 * from; MemoFile supplies a callback over its descriptor. A write places the text behind
 * everything already in the file and only then moves the next-free pointer in the header. The
 * block number it returns is what a later read takes.
 */
#include "engine/memo_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/error.h"

namespace orv::engine {
namespace {

std::uint32_t be32(const unsigned char* p) {
  // Most significant byte first: 00 00 02 08 gives 520.
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
void putBe32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

void writeAll(int fd, const void* data, size_t n, std::uint64_t offset, const std::string& path) {
  const char* p = static_cast<const char*>(data);
  // pwrite may take only part of the data, so the pointer, the rest and the offset move on
  // together until nothing is left.
  while (n > 0) {
    ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(offset));
    if (w < 0) {
      if (errno == EINTR) continue;
      throw FileError(path + ": cannot write: " + std::strerror(errno));
    }
    p += w;
    n -= static_cast<size_t>(w);
    offset += static_cast<std::uint64_t>(w);
  }
}

constexpr std::uint32_t kFptBlock = 64;
constexpr std::uint32_t kDbtBlock = 512;
// A memo longer than this is taken for a damaged length.
constexpr std::uint64_t kMaxMemo = 256u << 20;

}  // namespace

std::string readMemoAt(const MemoReader& read, std::uint64_t fileSize, MemoKind kind,
                       std::uint32_t blockSize, std::uint32_t block, const std::string& fileName) {
  if (block == 0) return {};
  // Widened before multiplying, since a large block number times the block size does not fit 32
  // bits.
  std::uint64_t start = static_cast<std::uint64_t>(block) * blockSize;
  auto outside = [&](const std::string& what) {
    return FileError(fileName + ": memo block " + std::to_string(block) + " " + what);
  };
  if (kind == MemoKind::Fpt) {
    if (start + 8 > fileSize) throw outside("lies outside the memo file");
    unsigned char head[8];
    if (read(start, reinterpret_cast<char*>(head), 8) != 8) throw outside("cannot be read");
    std::uint64_t length = be32(head + 4);
    // Checked before the string is allocated, so a damaged length cannot ask for gigabytes.
    if (length > kMaxMemo || start + 8 + length > fileSize) throw outside("runs past the end of the memo file");
    std::string out(length, '\0');
    if (read(start + 8, out.data(), length) != length) throw outside("cannot be read");
    return out;
  }
  if (start >= fileSize) throw outside("lies outside the memo file");
  {
    // dBase IV starts a memo with FF FF 08 00 and its length (LE32, these
    // eight bytes included) instead of ending it with 0x1A.
    unsigned char head[8];
    // Without this exact mark, the text is taken for the older form and scanned for its end byte
    // below.
    if (start + 8 <= fileSize && read(start, reinterpret_cast<char*>(head), 8) == 8 && head[0] == 0xFF &&
        head[1] == 0xFF && head[2] == 0x08 && head[3] == 0x00) {
      std::uint64_t length = head[4] | (head[5] << 8) | (head[6] << 16) | (std::uint64_t{head[7]} << 24);
      // The test for less than 8 comes first, as the subtraction would wrap around to a huge
      // number. A stored length of 20 means 12 bytes of text.
      if (length < 8 || length - 8 > kMaxMemo || start + length > fileSize)
        throw outside("runs past the end of the memo file");
      std::string out(length - 8, '\0');
      if (read(start + 8, out.data(), length - 8) != length - 8) throw outside("cannot be read");
      return out;
    }
  }
  std::string out;
  char buf[512];
  std::uint64_t pos = start;
  while (pos < fileSize) {
    size_t want = static_cast<size_t>(std::min<std::uint64_t>(sizeof buf, fileSize - pos));
    size_t got = read(pos, buf, want);
    if (got == 0) break;
    // Only the bytes just read are searched; the rest of buf may hold the previous piece.
    const void* end = std::memchr(buf, 0x1A, got);
    if (end) {
      out.append(buf, static_cast<const char*>(end) - buf);
      return out;
    }
    out.append(buf, got);
    if (out.size() > kMaxMemo) throw outside("has no end mark");
    pos += got;
  }
  return out;  // a memo running to the end of the file without its mark
}

MemoFile::MemoFile(const std::string& path, MemoKind kind, bool writable) : path_(path), kind_(kind) {
  fd_ = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  // A file that may not be written can still be opened for reading. A later write() on it then
  // fails with a FileError from its first pwrite.
  if (fd_ < 0 && writable) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw FileError(path + ": cannot open the memo file: " + std::strerror(errno));
  unsigned char head[8] = {};
  ssize_t got = ::pread(fd_, head, 8, 0);
  if (kind == MemoKind::Fpt) {
    // The destructor does not run for an object whose constructor throws, so the descriptor is
    // closed here.
    if (got != 8) {
      ::close(fd_);
      throw FileError(path + ": memo file shorter than its header");
    }
    // Big-endian, so the bytes 00 40 give blocks of 64.
    blockSize_ = static_cast<std::uint32_t>((head[6] << 8) | head[7]);
    if (blockSize_ == 0) blockSize_ = 1;  // some writers store 0 meaning 1-byte blocks
  } else {
    // dBase IV keeps its block size at 20-21 (a multiple of 512); dBase III
    // leaves those bytes 0 and always uses 512.
    unsigned char more[2] = {};
    blockSize_ = kDbtBlock;
    if (::pread(fd_, more, 2, 20) == 2) {
      std::uint32_t size = static_cast<std::uint32_t>(more[0] | (more[1] << 8));
      // Any size that is not a multiple of 512 up to 16384 is ignored and 512 stays in force. The
      // bytes 00 04 give 1024.
      if (size != 0 && size % kDbtBlock == 0 && size <= 32 * kDbtBlock) blockSize_ = size;
    }
  }
}

MemoFile::~MemoFile() {
  if (fd_ >= 0) ::close(fd_);
}

void MemoFile::create(const std::string& path, MemoKind kind, unsigned mode) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode & 07777));
  if (fd < 0) throw FileError(path + ": cannot create the memo file: " + std::strerror(errno));
  std::vector<unsigned char> head(512, 0);
  if (kind == MemoKind::Fpt) {
    // The first free block is 512 / 64 = 8, the one right behind the header.
    putBe32(head.data(), 512 / kFptBlock);
    head[6] = 0;
    head[7] = kFptBlock;
  } else {
    head[0] = 1;  // next free block, little-endian
    head[16] = 0x03;  // dBase III memo version mark
  }
  try {
    writeAll(fd, head.data(), head.size(), 0, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

std::string MemoFile::read(std::uint32_t block) const {
  struct stat st {};
  // The size is asked for at each read, so memos appended since the file was opened, by this
  // object or another process, count as inside it.
  if (::fstat(fd_, &st) != 0) throw FileError(path_ + ": cannot read the memo file");
  int fd = fd_;
  MemoReader reader = [fd](std::uint64_t offset, char* out, size_t length) -> size_t {
    size_t done = 0;
    while (done < length) {
      ssize_t r = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
      if (r < 0 && errno == EINTR) continue;
      // End of file and a read error both end the loop with a short count, which readMemoAt
      // compares with what it asked for.
      if (r <= 0) break;
      done += static_cast<size_t>(r);
    }
    return done;
  };
  return readMemoAt(reader, static_cast<std::uint64_t>(st.st_size), kind_, blockSize_, block, path_);
}

std::uint32_t MemoFile::write(std::string_view bytes) {
  if (bytes.empty()) return 0;
  unsigned char head[4] = {};
  // The pointer is read afresh each time because another writer may have moved it since the last
  // call.
  if (::pread(fd_, head, 4, 0) != 4) throw FileError(path_ + ": memo file shorter than its header");
  std::uint32_t next = kind_ == MemoKind::Fpt
                           ? be32(head)
                           : (head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<std::uint32_t>(head[3]) << 24));
  struct stat st {};
  ::fstat(fd_, &st);
  // Never write inside the header or over data another writer left past a
  // stale next-free pointer.
  std::uint64_t firstFree = (static_cast<std::uint64_t>(st.st_size) + blockSize_ - 1) / blockSize_;
  // The 512-byte header rounded up to whole blocks: 8 blocks of 64, or 1 block of 512 or more.
  std::uint64_t minBlock = (512 + blockSize_ - 1) / blockSize_;
  // The furthest of the three wins. With 64-byte blocks, a file of 1000 bytes and a stored pointer
  // of 12, firstFree is 16, so the memo starts at byte 1024.
  std::uint64_t block = std::max<std::uint64_t>({next, firstFree, minBlock});
  std::string data;
  if (kind_ == MemoKind::Fpt) {
    data.resize(8);
    putBe32(reinterpret_cast<unsigned char*>(data.data()), 1);
    putBe32(reinterpret_cast<unsigned char*>(data.data()) + 4, static_cast<std::uint32_t>(bytes.size()));
    data.append(bytes);
  } else {
    data.assign(bytes);
    data += "\x1A\x1A";
  }
  // Rounded up to whole blocks, the rest filled with zeros. A text of 100 bytes in an .fpt file
  // takes 108 with its head, hence 2 blocks of 64.
  std::uint64_t blocks = (data.size() + blockSize_ - 1) / blockSize_;
  data.resize(blocks * blockSize_, '\0');
  std::uint64_t newNext = block + blocks;
  // Tested before anything is written, so a full file stays as it was; it also ensures that the
  // returned block fits 32 bits.
  if (newNext > 0xFFFFFFFFu) throw FileError(path_ + ": memo file full");
  writeAll(fd_, data.data(), data.size(), block * blockSize_, path_);
  unsigned char nh[4];
  if (kind_ == MemoKind::Fpt) {
    putBe32(nh, static_cast<std::uint32_t>(newNext));
  } else {
    for (int i = 0; i < 4; ++i) nh[i] = static_cast<unsigned char>(newNext >> (8 * i));
  }
  // The pointer moves only after the text is written. If this step fails, the old pointer stays,
  // and the next write still passes over the text because it also goes by the file's size.
  writeAll(fd_, nh, 4, 0, path_);
  return static_cast<std::uint32_t>(block);
}

// write() only hands its bytes to the system; this waits for them to be passed on to the device.
void MemoFile::sync() { ::fdatasync(fd_); }

}  // namespace orv::engine

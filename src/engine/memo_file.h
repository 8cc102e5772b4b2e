#pragma once
// Companion memo files. A record's memo field holds a block number (ten
// digits in dBase III and FoxPro 2.x, a 4-byte integer in Visual FoxPro;
// blank or 0 = no memo).
//  .fpt (FoxPro): 512-byte header: next free block (big-endian u32 at 0),
//       block size (big-endian u16 at 6). A memo starts at block*size with
//       type (BE u32, 1 = text) and length (BE u32), then the bytes.
//  .dbt (dBase III): 512-byte blocks; header: next free block (LE u32 at 0).
//       A memo runs from block*512 to its 0x1A terminator.
// Writes never reuse blocks: a changed memo goes to the end of the file and
// the record points there (the old blocks stay until pack rewrites the file).
// Writers must hold the table's header lock, which serializes memo appends.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orv::engine {

enum class MemoKind { Fpt, Dbt };

// Reads `length` bytes at `offset` into `out`; returns the bytes read.
using MemoReader = std::function<size_t(std::uint64_t offset, char* out, size_t length)>;

// Decodes the memo at `block`. Throws FileError naming `fileName` when the
// block lies outside the file or its length runs past the end.
std::string readMemoAt(const MemoReader& read, std::uint64_t fileSize, MemoKind kind,
                       std::uint32_t blockSize, std::uint32_t block, const std::string& fileName);

class MemoFile {
 public:
  // Opens an existing memo file; throws FileError when missing or damaged.
  MemoFile(const std::string& path, MemoKind kind, bool writable);
  // Creates an empty memo file (replacing one of that name) with `mode`
  // less the umask.
  static void create(const std::string& path, MemoKind kind, unsigned mode = 0666);
  ~MemoFile();
  MemoFile(const MemoFile&) = delete;
  MemoFile& operator=(const MemoFile&) = delete;

  std::string read(std::uint32_t block) const;
  // Appends a memo and returns its block (0 for an empty text: no memo).
  std::uint32_t write(std::string_view bytes);
  void sync();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  MemoKind kind_;
  int fd_ = -1;
  std::uint32_t blockSize_ = 512;
};

}  // namespace orv::engine

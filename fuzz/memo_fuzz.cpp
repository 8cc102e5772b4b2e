// Feeds arbitrary bytes to the memo block reader, as a memo file of either
// kind with an arbitrary block size and block number.
//
// Input: 1 byte kind (even: .fpt, odd: .dbt), 2 bytes block size, 4 bytes
// block number (little-endian), the rest is the memo file.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/error.h"
#include "engine/memo_file.h"

using namespace orv::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  MemoKind kind = (data[0] & 1) ? MemoKind::Dbt : MemoKind::Fpt;
  std::uint32_t blockSize = data[1] | (data[2] << 8);
  if (blockSize == 0) blockSize = 1;
  std::uint32_t block;
  std::memcpy(&block, data + 3, 4);
  const uint8_t* file = data + 7;
  size_t fileSize = size - 7;
  MemoReader read = [&](std::uint64_t offset, char* out, size_t length) -> size_t {
    if (offset >= fileSize) return 0;
    size_t n = std::min<std::uint64_t>(length, fileSize - offset);
    std::memcpy(out, file + offset, n);
    return n;
  };
  try {
    (void)readMemoAt(read, fileSize, kind, blockSize, block, "fuzz.fpt");
  } catch (const EngineError&) {
  }
  return 0;
}

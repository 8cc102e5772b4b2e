// Feeds arbitrary bytes to the table reader as a .dbf file with a companion
// memo file: header and descriptor parsing, record reads of every type,
// memo pointers and memo blocks. Any engine exception is a fine outcome; a
// crash, a sanitizer report or a hang is a bug.
//
// Input: 1 byte memo kind (even: .fpt, odd: .dbt), 2 bytes little-endian
// length L of the table part, L bytes of .dbf, the rest is the memo file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/error.h"
#include "engine/table.h"

using namespace orv::engine;

namespace {

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const std::string base = "/dev/shm/orv_fuzz_" + std::to_string(::getpid());
  static const struct Cleanup {
    ~Cleanup() {
      for (const char* ext : {".dbf", ".dbt", ".fpt", ".cdx"}) ::unlink((base + ext).c_str());
    }
  } cleanup;
  bool dbt = data[0] & 1;
  size_t tableLength = data[1] | (data[2] << 8);
  data += 3;
  size -= 3;
  if (tableLength > size) tableLength = size;
  std::string table = base + ".dbf";
  std::string memo = base + (dbt ? ".dbt" : ".fpt");
  ::unlink((base + ".dbt").c_str());
  ::unlink((base + ".fpt").c_str());
  ::unlink((base + ".cdx").c_str());
  writeFile(table, data, tableLength);
  writeFile(memo, data + tableLength, size - tableLength);
  try {
    auto t = Table::open(table, OpenMode::Exclusive);
    t->setShowDeleted(true);
    int rows = 0;
    for (t->goTop(); !t->eof() && rows < 64; t->skip(), ++rows) {
      for (size_t i = 0; i < t->fields().size(); ++i) {
        try {
          Record r = t->record();
          (void)r.value(static_cast<int>(i)).asText();
          (void)r.text(static_cast<int>(i));
          (void)r.deleted();
        } catch (const EngineError&) {
        }
      }
    }
    t->goBottom();
    t->skip(-1);
  } catch (const EngineError&) {
  }
  return 0;
}

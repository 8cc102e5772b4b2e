// Feeds crafted .cdx files, with valid checksums, to the index reader: the
// file loader on its own (every tag walked and sought) and a table that
// takes its tags from the file. Any engine exception, or a rebuild from the
// rows, is a fine outcome; a crash, a sanitizer report, an allocation far
// beyond the file's size or a hang is a bug.
//
// Input: 1 byte of switches, then bytes of the file.
//   bit 0: the bytes are laid over (XORed into) a valid index of the table,
//          from the offset in the next 2 bytes (little-endian), so most
//          inputs pass the signature and reach the tags;
//   bit 1: the signature and format version are set right;
//   bit 2: the table identity is set to the table's;
//   bit 3: the change stamp and record count are set to the table's.
// The checksums are always recomputed over the result.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/cdx_file.h"
#include "engine/error.h"
#include "engine/table.h"

using namespace orv::engine;

namespace {

const std::string base = "/dev/shm/orv_cdx_fuzz_" + std::to_string(::getpid());
const std::string tablePath = base + ".dbf";
const std::string cdxPath = base + ".cdx";
std::string validImage;
const std::uint32_t kRows = 40;

std::vector<TagDef> tags() {
  return {{"code", [](const Record& r) { return r.text("code"); }, false, 0, "code"},
          {"amt", [](const Record& r) { return r.text("amt"); }, true, 0, "amt"}};
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void makeTable() {
  {
    auto t = Table::create(tablePath, {{"code", 'C', 6, 0}, {"amt", 'N', 8, 2}});
    for (std::uint32_t i = 1; i <= kRows; ++i)
      t->appendRecord({{"code", "C" + std::to_string(i * 7919 % 1000)}, {"amt", i * 1.25}});
    t->defineTags(tags());
    t->flush();
  }
  validImage = readAll(cdxPath);
}

struct Cleanup {
  ~Cleanup() {
    for (const char* ext : {".dbf", ".cdx", ".cpg"}) ::unlink((base + ext).c_str());
  }
} cleanup;

void walk(OrderedIndex& index) {
  std::size_t steps = 0;
  for (auto p = index.begin(); p != OrderedIndex::end() && steps < 1000; p = index.next(p), ++steps)
    (void)index.recnoAt(p);
  (void)index.seek("C1", CompareMode::Prefix, true);
  (void)index.seek("zzzzzz", CompareMode::Exact, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (validImage.empty()) makeTable();
  if (size < 1) return 0;
  const std::uint8_t switches = data[0];
  ++data;
  --size;
  std::string image;
  if (switches & 1) {
    if (size < 2) return 0;
    std::size_t at = data[0] | (data[1] << 8);
    data += 2;
    size -= 2;
    image = validImage;
    if (at + size > image.size()) image.resize(at + size, '\0');
    for (std::size_t i = 0; i < size; ++i) image[at + i] = static_cast<char>(image[at + i] ^ data[i]);
  } else {
    image.assign(reinterpret_cast<const char*>(data), size);
  }
  if (image.size() < 64) image.resize(64, '\0');
  if (switches & 2) std::memcpy(image.data(), validImage.data(), 12);
  if (switches & 4) std::memcpy(image.data() + 28, validImage.data() + 28, 4);
  if (switches & 8) std::memcpy(image.data() + 16, validImage.data() + 16, 12);
  CdxFile::seal(image);
  writeAll(cdxPath, image);

  {
    CdxFile file(cdxPath);
    if (auto snap = file.load(kRows)) {
      for (auto& tag : snap->tags) walk(tag.index);
      (void)file.readChanges(nullptr);
    }
  }
  try {
    auto t = Table::open(tablePath, OpenMode::Shared);
    t->defineTags(tags());
    for (const char* order : {"code", "amt"}) {
      t->setOrder(order);
      std::uint32_t rows = 0;
      for (t->goTop(); !t->eof() && rows < 2 * kRows; t->skip()) ++rows;
      (void)t->seek("C", CompareMode::Prefix, true);
      t->goBottom();
      t->skip(-1);
    }
  } catch (const EngineError&) {
  }
  return 0;
}

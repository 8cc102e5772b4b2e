#pragma once
// An Office Open XML package (.xlsx) held in memory as its named parts, read
// from and written to a zip file with libzip. A new package holds the parts
// of an empty one-sheet workbook of our own making.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace orv::report {

// A part deflated ahead of the zip writer: raw deflate data, the size of
// the text it holds and that text's CRC-32. Built from pieces deflated
// each on its own (on threads), each but the last ended on a byte boundary
// by a sync flush, so that the pieces laid end to end are one stream.
struct DeflatedPart {
  std::string data;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};
// One piece of a part: `last` for the part's final piece.
DeflatedPart deflatePiece(std::string_view text, bool last);
// Appends `piece` (deflated after the pieces already in `part`).
void appendPiece(DeflatedPart& part, const DeflatedPart& piece);

class XlsxPackage {
 public:
  // The parts of an empty workbook with one sheet "Sheet1".
  static XlsxPackage empty();
  // The most a read package unpacks to, each part and all its parts together.
  static constexpr std::uint64_t kMaxUnpacked = 64ull * 1024 * 1024;
  // Reads every part of the zip file. Throws std::runtime_error naming the
  // file when it is not a readable zip, or when a part or the whole would
  // unpack to more than kMaxUnpacked (judged by the sizes the archive
  // declares, before anything is unpacked).
  static XlsxPackage read(const std::filesystem::path& file);
  // Writes every part, replacing the file. Throws std::runtime_error naming
  // the file on failure.
  void write(const std::filesystem::path& file) const;

  bool has(const std::string& name) const { return parts_.count(name) != 0; }
  // Throws std::out_of_range naming the part when it is missing.
  const std::string& part(const std::string& name) const;
  void set(const std::string& name, std::string content) {
    deflated_.erase(name);
    parts_[name] = std::move(content);
  }
  // A part given already deflated (a large sheet, deflated as it was laid
  // out); written as it is. It replaces a part of the same name.
  void setDeflated(const std::string& name, DeflatedPart part);

 private:
  std::map<std::string, std::string> parts_;
  std::map<std::string, DeflatedPart> deflated_;
};

}  // namespace orv::report

#pragma once
// An Office Open XML package (.xlsx) held in memory as its named parts, read
// from and written to a zip file with libzip. A new package holds the parts
// of an empty one-sheet workbook of our own making.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace orv::report {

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
  void set(const std::string& name, std::string content) { parts_[name] = std::move(content); }

 private:
  std::map<std::string, std::string> parts_;
};

}  // namespace orv::report

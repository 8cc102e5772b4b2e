#pragma once
// A file's bytes read and written whole, for tests that craft or compare
// table files byte by byte.
#include <fstream>
#include <iterator>
#include <string>

namespace orv::testing {

// The file's bytes; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file's bytes with `bytes`, creating it when missing.
inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace orv::testing

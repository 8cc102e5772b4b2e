#pragma once
// A folder of a test's own under /tmp, removed with everything in it when the
// object goes. `dir / "name"` gives the path of a file in it.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace orv::testing {

struct TempDir {
  std::filesystem::path dir;
  explicit TempDir(const std::string& tag = "orv") {
    std::string tmpl = "/tmp/" + tag + "_XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a folder from " + tmpl);
    dir = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return (dir / name).string(); }
  std::string str() const { return dir.string(); }
};

}  // namespace orv::testing

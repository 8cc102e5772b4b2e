#include "engine/path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "engine/text.h"

namespace orv::engine {
namespace {

bool exists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring case.
std::optional<std::string> findEntry(const std::string& folder, const std::string& name) {
  std::string base = folder.empty() ? "." : folder;
  std::string direct = folder.empty() ? name : (folder == "/" ? "/" + name : folder + "/" + name);
  if (exists(direct)) return direct;
  DIR* dir = ::opendir(base.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = ::readdir(dir)) {
    if (equalsIgnoreCase(e->d_name, name)) {
      found = folder.empty() ? std::string(e->d_name)
                             : (folder == "/" ? "/" : folder + "/") + e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::vector<std::string> segments(const std::string& path) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) out.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

}  // namespace

std::string normalizePath(std::string_view stored) {
  std::string p(trim(stored));
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')))
    p.erase(0, 2);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

std::optional<std::string> resolvePath(std::string_view path) {
  std::string p = normalizePath(path);
  if (p.empty()) return std::nullopt;
  if (exists(p)) return p;
  std::string current = p[0] == '/' ? "/" : "";
  for (const std::string& seg : segments(p)) {
    if (seg == "." || seg == "..") {
      current = current.empty() ? seg : (current == "/" ? "/" + seg : current + "/" + seg);
      continue;
    }
    auto next = findEntry(current, seg);
    if (!next) return std::nullopt;
    current = *next;
  }
  return current;
}

std::string resolveForCreate(std::string_view path) {
  std::string p = normalizePath(path);
  if (auto whole = resolvePath(p)) return *whole;
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return p;
  std::string folder = slash == 0 ? "/" : p.substr(0, slash);
  auto resolved = resolvePath(folder);
  std::string base = resolved ? *resolved : folder;
  return (base == "/" ? "/" : base + "/") + p.substr(slash + 1);
}

std::string companionPath(const std::string& path, std::string_view extension) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? path : path.substr(0, dot);
  std::string ext(extension);
  // Follow the case of the table's own extension: XY.DBF -> XY.FPT.
  bool upper = dot != std::string::npos && dot + 1 < path.size() && path[dot + 1] >= 'A' && path[dot + 1] <= 'Z';
  if (upper) ext = upperAscii(ext);
  std::string candidate = stem + ext;
  if (auto found = resolvePath(candidate)) return *found;
  return candidate;
}

}  // namespace orv::engine

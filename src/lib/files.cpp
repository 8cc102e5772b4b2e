/*
 * Creates uniquely named temporary files under the installation folder, clears out old ones,
 * appends to log files and hands documents to the user interface to open. The temporary-file
 * functions share one route: find the folder, draw a name, create the file exclusively. The file
 * therefore already exists, empty, when the caller receives its path or name, and the caller fills
 * it.
 */
#include "lib/files.h"
#include "engine/file_mode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/error.h"
#include "engine/path.h"
#include "lib/session.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

// Eight characters: "_" and seven of 0-9A-Z drawn from the microsecond
// clock mixed with the process id, a counter and a random seed. Upper case
// only, so that two names never differ only in letter case (the tables'
// file names are matched without regard to case).
std::string uniqueName() {
  // The counter separates calls within one microsecond, from several threads too; the seed and
  // process id separate processes whose counters stand at the same value.
  static std::atomic<unsigned long long> counter{0};
  static const unsigned long long seed = std::random_device{}();
  auto micros = static_cast<unsigned long long>(
      std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::system_clock::now().time_since_epoch())
          .count());
  unsigned long long x = micros * 1000003ULL ^ (static_cast<unsigned long long>(getpid()) << 32) ^
                         seed ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 32;
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string name = "_";
  for (int i = 0; i < 7; ++i) {
    // Seven base-36 digits allow about 78 billion names. A repeat is unlikely but possible, and
    // drawFile deals with it.
    name += kDigits[x % 36];
    x /= 36;
  }
  return name;
}

std::string installFolder(const Session& session) {
  const std::string& folder = session.globals().installFolder;
  return folder.empty() ? fs::current_path().string() : engine::normalizePath(folder);
}

// The installation's subfolder, found without regard to case; created when
// it does not exist yet.
std::string subfolder(const Session& session, std::string_view name) {
  std::string wanted = (fs::path(installFolder(session)) / std::string(name)).string();
  if (auto found = engine::resolvePath(wanted)) return *found;
  std::error_code ec;
  // A folder that another process creates after the lookup is not an error here, so two first
  // users can race without harm.
  fs::create_directories(wanted, ec);
  if (ec) throw engine::FileError("cannot create folder " + wanted + ": " + ec.message());
  return wanted;
}

// Creates folder/name+extension exclusively under a fresh name and returns
// the full path and the name.
std::pair<std::string, std::string> drawFile(const std::string& folder, std::string_view extension) {
  for (int attempt = 0; attempt < 100000; ++attempt) {
    std::string name = uniqueName();
    std::string path = (fs::path(folder) / (name + std::string(extension))).string();
    // O_EXCL makes the check and the creation one step, so no two callers can be given the same
    // file.
    int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, kTemporaryFileMode);
    if (fd >= 0) {
      ::close(fd);
      return {path, name};
    }
    // Only a taken name is worth another draw; a missing folder or a denied permission would fail
    // for every name.
    if (errno != EEXIST)
      throw engine::FileError("cannot create temporary file " + path + ": " + std::strerror(errno));
  }
  throw engine::FileError("no free temporary name in " + folder);
}

}  // namespace

std::string TMPFILE(Session& session) { return drawFile(subfolder(session, "tempdata"), ".tmp").first; }
std::string tmpxls(Session& session) { return drawFile(subfolder(session, "excel"), ".xls").first; }
std::string tmpxlsx(Session& session) { return drawFile(subfolder(session, "excel"), ".xlsx").first; }
std::string tmpxml(Session& session) { return drawFile(subfolder(session, "excel"), ".xml").first; }
std::string tmphtml(Session& session) { return drawFile(subfolder(session, "excel"), ".html").first; }
// Unlike its siblings this returns the bare name, without folder or extension, and its file lies
// in the installation folder itself.
std::string tmphtm(Session& session) { return drawFile(installFolder(session), ".HTM").second; }

// Mask 007 removes all access for others and leaves the owner's and group's bits as the creating
// call asks.
unsigned useInstallationModes() { return engine::setFileCreationMask(007); }

int removeStaleTemporaryFiles(const std::string& installFolder, std::chrono::seconds age) {
  const std::string root = installFolder.empty() ? fs::current_path().string() : engine::normalizePath(installFolder);
  // Taken from the file system's own clock, so it can be compared directly with last_write_time.
  const auto limit = fs::file_time_type::clock::now() - age;
  int removed = 0;
  for (const char* name : {"excel", "tempdata"}) {
    const auto folder = engine::resolvePath((fs::path(root) / name).string());
    if (!folder) continue;
    std::error_code ec;
    // A folder that cannot be read ends its loop quietly, and the next one is still tried.
    // Subfolders are not entered.
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code fileEc;
      // is_regular_file follows links, so a link to a file needs its own test to be left alone.
      if (!it->is_regular_file(fileEc) || it->is_symlink(fileEc)) continue;
      const auto changed = it->last_write_time(fileEc);
      // A file whose time cannot be read is kept, as is one changed exactly `age` ago.
      if (fileEc || changed >= limit) continue;
      if (fs::remove(it->path(), fileEc)) ++removed;
    }
  }
  return removed;
}

void ErrorLog(const std::string& file, std::string_view text) {
  // Binary mode keeps the "\r\n" written below exactly as it is on every platform.
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << text << "\r\n";
  if (!out) throw engine::FileError("cannot append to " + file);
}

void openHtmlinWrod(Session& session, const std::string& file, bool preview) {
  (void)preview;  // printing and preview both go through the desktop's application
  auto found = engine::resolvePath(file);
  // A missing file or a folder is passed over silently, so the caller gets no sign that nothing
  // was opened.
  if (!found || !fs::is_regular_file(*found)) return;
  session.ui().openDocument(*found);
}

}  // namespace orv

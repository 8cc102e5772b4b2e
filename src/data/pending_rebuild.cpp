#include "data/pending_rebuild.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/error.h"
#include "engine/path.h"
#include "engine/table.h"
#include "engine/test_hooks.h"
#include "engine/text.h"

namespace orv::data {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStagingSuffix = "_RB";

void syncPath(const fs::path& path, bool folder) {
  const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// Whether `name` is a bare file name: no folder, not "." or "..".
bool bareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Whether `path` is a plain file, not followed through a link.
bool plainFile(const fs::path& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool absent(const fs::path& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// The staging name the rebuild gives `target`: its stem + "_RB", same extension.
std::string stagingName(const std::string& target) {
  const fs::path p(target);
  return p.stem().string() + kStagingSuffix + p.extension().string();
}

// The companion of `name` in `folder` with extension `ext`, matched ignoring case.
std::optional<fs::path> companionIn(const fs::path& folder, const std::string& name, const char* ext) {
  const std::string path = engine::companionPath((folder / name).string(), ext);
  if (!plainFile(path)) return std::nullopt;
  return fs::path(path);
}

void renameOver(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0)
    throw engine::FileError(to.string() + ": cannot put the recreated table in place");
}

// A line of the note in the writer's form: two bare names, the first the
// staging name of the second, the staged file a plain file and the target
// a plain file or absent (never a link).
bool writersForm(const fs::path& folder, const PendingLine& l) {
  if (!bareName(l.staged) || !bareName(l.target)) return false;
  if (engine::upperAscii(l.staged) != engine::upperAscii(stagingName(l.target))) return false;
  const fs::path target = folder / l.target;
  return plainFile(target) || absent(target);
}

// Holds an exclusive lock on the folder for as long as it lives, so two
// seats opening at once never finish the same note together.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) (void)::flock(fd_, LOCK_EX);
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

// Whether no other seat has `file` open: it opens for exclusive use.
bool soleOpener(const std::string& file) {
  const auto found = engine::resolvePath(file);
  if (!found) return true;
  try {
    auto t = engine::Table::open(*found, engine::OpenMode::Exclusive);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The staging files and temporary copies of a dead run beside `table`.
int removeLeftoversOf(const fs::path& table) {
  const fs::path folder = table.parent_path();
  const std::string stem = engine::upperAscii(table.stem().string());
  const std::string full = engine::upperAscii(table.filename().string());
  const std::string staged = stem + kStagingSuffix + ".";
  int removed = 0;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    const std::string upper = engine::upperAscii(name);
    bool leftover = upper.rfind(staged, 0) == 0;
    // The engine's copies: "<name>.new.XXXXXX" (six characters drawn by mkstemp).
    const std::string copy = full + ".NEW.";
    if (upper.rfind(copy, 0) == 0 && upper.size() == copy.size() + 6) leftover = true;
    if (!leftover || !plainFile(e.path())) continue;
    if (::unlink(e.path().c_str()) == 0) ++removed;
  }
  if (removed > 0) syncPath(folder, true);
  return removed;
}

}  // namespace

void writeRebuildNote(const std::string& folder, const std::vector<PendingLine>& lines) {
  const fs::path note = fs::path(folder) / kRebuildNote;
  const fs::path temp = fs::path(folder) / (std::string(kRebuildNote) + ".tmp");
  {
    std::ofstream out(temp, std::ios::trunc);
    for (const PendingLine& l : lines) out << l.staged << '\t' << l.target << '\n';
    out.flush();
    if (!out) throw engine::FileError(note.string() + ": cannot be written");
  }
  syncPath(temp, false);
  renameOver(temp, note);
  syncPath(folder, true);
}

PendingRebuildOutcome finishPendingRebuild(const std::string& folderText, const std::vector<std::string>& ledgerFiles) {
  PendingRebuildOutcome out;
  const fs::path folder(folderText);
  FolderLock lock(folder);
  const fs::path note = folder / kRebuildNote;
  if (plainFile(note)) {
    std::vector<PendingLine> lines;
    {
      std::ifstream in(note);
      std::string line;
      while (std::getline(in, line)) {
        if (engine::trim(line).empty()) continue;
        const auto tab = line.find('\t');
        PendingLine l;
        if (tab != std::string::npos) l = {line.substr(0, tab), line.substr(tab + 1)};
        if (tab == std::string::npos || !writersForm(folder, l)) {
          out.refused.push_back(line);
          continue;
        }
        lines.push_back(l);
      }
    }
    for (const PendingLine& l : lines) {
      const fs::path staged = folder / l.staged;
      if (!plainFile(staged)) continue;  // renamed in before the kill
      const fs::path target = folder / l.target;
      // The index and code page first (an index beside the old table names
      // another file and is not used), then the table.
      for (const char* ext : {".cdx", ".cpg"})
        if (auto from = companionIn(folder, l.staged, ext)) renameOver(*from, engine::companionPath(target.string(), ext));
      renameOver(staged, target);
      syncPath(folder, true);
      engine::crashStep("rebuild:renamed");
    }
    ::unlink(note.c_str());
    syncPath(folder, true);
    out.completed = true;
  } else if (!absent(note)) {
    // A link or a folder under the note's name: never read, never removed.
    out.refused.push_back(std::string(kRebuildNote) + " is not a plain file");
    return out;
  }
  // What a dead run left beside the tables goes, while no seat has them open.
  bool sole = true;
  for (const std::string& f : ledgerFiles) sole = sole && soleOpener(f);
  if (sole)
    for (const std::string& f : ledgerFiles)
      if (auto found = engine::resolvePath(f)) out.stagedRemoved += removeLeftoversOf(*found);
  return out;
}

std::string pendingRefusalText(const std::string& folder, const PendingRebuildOutcome& outcome) {
  if (outcome.refused.empty()) return "";
  std::string text = (fs::path(folder) / kRebuildNote).string() +
                     ": these lines do not name a recreated table of this folder and were ignored:";
  for (const std::string& l : outcome.refused) text += "\n" + l;
  return text;
}

}  // namespace orv::data

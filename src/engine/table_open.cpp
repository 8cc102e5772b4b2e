// Opening a table: the file and its header, the structure and code page
// taken from it, the memo file; creating a table; cursors; what a table
// says about itself (name, fields, warnings).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/file_lock.h"
#include "engine/file_mode.h"
#include "engine/path.h"
#include "engine/table_impl.h"
#include "engine/unit_hooks.h"

namespace orv::engine {
namespace {

std::string stemOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.rfind('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

}  // namespace

Table::Table(std::unique_ptr<Impl> impl) : d_(std::move(impl)) { d_->owner = this; }

namespace {
WarningHandler& warningHandler() {
  static WarningHandler handler;
  return handler;
}
}  // namespace

void setWarningHandler(WarningHandler handler) { warningHandler() = std::move(handler); }

void reportWarning(const std::string& line) noexcept {
  try {
    if (warningHandler()) warningHandler()(line);
  } catch (...) {
    // A handler that fails loses the line, never the caller's work.
  }
}

Table::~Table() {
  if (d_) {
    if (detail::activeUnit) detail::unitForget(*d_);
    // Problems met by reads, for a handler that shows or logs them.
    if (d_->badFlags || std::any_of(d_->malformed.begin(), d_->malformed.end(), [](std::uint64_t n) { return n; })) {
      const std::vector<std::string>& all = warnings();
      for (size_t i = d_->warnings.size(); i < all.size(); ++i) reportWarning(all[i]);
    }
    try {
      d_->trimIfSole();
      d_->tagsClose();
    } catch (...) {
      // A .cdx that cannot be saved is rebuilt at the next open.
    }
  }
}

namespace {

void finishStructure(Table::Impl& d) {
  d.fieldList.clear();
  d.slot.clear();
  d.spans.clear();
  d.byName.clear();
  for (size_t i = 0; i < d.header.fields.size(); ++i) {
    const FieldLayout& f = d.header.fields[i];
    if (f.hidden) continue;
    d.byName.emplace(upperAscii(f.field.name), static_cast<int>(d.fieldList.size()));
    d.slot.push_back(static_cast<int>(i));
    d.spans.push_back({static_cast<std::uint32_t>(f.offset), static_cast<std::uint32_t>(f.field.width)});
    d.fieldList.push_back(f.field);
  }
  d.codePage = codePageFromMark(d.header.codePageMark);
  d.malformed.assign(d.fieldList.size(), 0);
  d.blank.assign(d.header.recordLength, ' ');
  for (const FieldLayout& f : d.header.fields) {
    bool binary = f.field.type == 'I' || f.field.type == 'Y' || f.field.type == 'T' ||
                  (f.field.type == 'B' && detail::binaryMemo(d.header)) ||
                  (detail::isMemoType(f.field.type, d.header) && f.field.width == 4) || f.field.type == '0' ||
                  f.field.type == '+' || f.field.type == '@' || f.field.type == 'O' || f.field.type == 'Q';
    if (binary) std::memset(d.blank.data() + f.offset, 0, static_cast<size_t>(f.field.width));
  }
}

// The code page a table's text is in: the one its mark names, else the
// one its .cpg file names. A table with neither is another program's: its
// text is UTF-8 when the rows looked at hold UTF-8 beyond ASCII and nothing
// else; when they hold bytes that are not UTF-8 it is in the installation's
// legacy code page if the installation sets one, else in the page its bytes
// are guessed to be in; a warning names the first field that holds such
// bytes, the page chosen and, for a guess, how to name the page for good.
void chooseCodePage(Table::Impl& d, std::uint32_t rows) {
  if (auto page = codePageOfMark(d.header.codePageMark)) {
    d.codePage = *page;
    return;
  }
  if (auto cpg = resolvePath(companionPath(d.path, ".cpg"))) {
    std::ifstream in(*cpg, std::ios::binary);
    std::string name(64, '\0');
    in.read(name.data(), static_cast<std::streamsize>(name.size()));
    name.resize(static_cast<size_t>(in.gcount()));
    if (auto page = codePageFromName(name)) {
      d.codePage = *page;
      return;
    }
  }
  // Looks at the text fields of the first rows (about 4 MB at most).
  std::uint32_t look = std::min<std::uint32_t>(rows, std::max<std::uint32_t>(1, (4u << 20) / d.header.recordLength));
  bool beyondAscii = false;
  const FieldLayout* notUtf8 = nullptr;  // the first field met holding bytes that are not UTF-8
  CodePageGuess guess;
  for (std::uint32_t r = 0; r < look; ++r) {
    const char* row = reinterpret_cast<const char*>(d.map) + d.header.headerLength +
                      std::size_t{r} * d.header.recordLength;
    for (const FieldLayout& f : d.header.fields) {
      if (f.field.type != 'C' && f.field.type != 'V') continue;
      std::string_view text(row + f.offset, static_cast<size_t>(f.field.width));
      bool ascii = true;
      for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
      if (ascii) continue;
      guess.add(text);
      if (validUtf8(text)) beyondAscii = true;
      else if (!notUtf8) notUtf8 = &f;
      // With the installation's page set, the first such field decides.
      if (notUtf8 && legacyCodePageSet()) break;
    }
    if (notUtf8 && legacyCodePageSet()) break;
  }
  if (!notUtf8) {
    d.codePage = beyondAscii ? CodePage::Utf8 : legacyCodePage();
    return;
  }
  const std::string start = d.path + ": field " + notUtf8->field.name +
                            " holds text that is not UTF-8 and the table names no code page (no mark, no .cpg); ";
  if (legacyCodePageSet()) {
    d.codePage = legacyCodePage();
    d.warnings.push_back(start + "read as code page " + codePageName(d.codePage) +
                         ", the installation's legacy code page");
    return;
  }
  d.codePage = guess.best();
  const std::string cpg = companionPath(d.path, ".cpg");
  char mark[8];
  std::snprintf(mark, sizeof mark, "0x%02X", markFromCodePage(d.codePage));
  d.warnings.push_back(start + "read as code page " + codePageName(d.codePage) +
                       ", guessed from its bytes; to read it so for good, put a file " +
                       cpg.substr(cpg.rfind('/') + 1) + " holding \"" + codePageName(d.codePage) +
                       "\" beside it, or set the table's code-page mark (byte 29) to " + mark);
}

}  // namespace

namespace {

constexpr const char* kLinkRefusal =
    ": a symbolic link; a table's files are opened only as files of their own folder, never through a link "
    "(it may lead to another installation's table)";

// A table file or one of its companions (memo, index, code-page mark) that
// is a symbolic link is refused: its writes would land wherever it points.
void refuseLinkedFiles(const std::string& table) {
  for (const char* ext : {"", ".fpt", ".dbt", ".cdx", ".cpg"}) {
    const std::string file = *ext ? companionPath(table, ext) : table;
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) throw FileError(file + kLinkRefusal);
  }
}

}  // namespace

std::unique_ptr<Table> Table::open(const std::string& path, OpenMode mode) {
  auto resolved = resolvePath(path);
  if (!resolved) throw FileError(path + ": no such table");
  auto d = std::make_unique<Impl>();
  d->path = *resolved;
  d->name = stemOf(d->path);
  d->exclusiveUse = mode == OpenMode::Exclusive;
  d->neverWrite = mode == OpenMode::ReadOnly;
  refuseLinkedFiles(d->path);
  struct stat st {};
  // A pack renames a new file over the table: a lock taken on the file the
  // path named a moment ago may be on a file no longer in place. Open again.
  for (int attempt = 0;; ++attempt) {
    d->readOnly = d->neverWrite;
    d->fd = ::open(d->path.c_str(), (d->neverWrite ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOFOLLOW);
    if (d->fd < 0 && (errno == EACCES || errno == EROFS)) {
      d->fd = ::open(d->path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      d->readOnly = true;
    }
    if (d->fd < 0 && errno == ELOOP) throw FileError(d->path + kLinkRefusal);
    if (d->fd < 0) throw FileError(d->path + ": cannot open: " + std::strerror(errno));
    if (::fstat(d->fd, &st) != 0 || !S_ISREG(st.st_mode)) throw FileError(d->path + ": not a table file");
    if (mode == OpenMode::Exclusive) {
      if (!tryLockRange(d->fd, kOpenByte, 1, d->readOnly ? LockKind::Read : LockKind::Write))
        throw InUseError(d->path + ": the table is open elsewhere; exclusive use refused");
    } else {
      // A sole opener saving its .cdx holds the byte for an instant; retry briefly.
      bool ok = false;
      for (int wait = 0; wait < 20 && !ok; ++wait) {
        ok = tryLockRange(d->fd, kOpenByte, 1, LockKind::Read);
        if (!ok) ::usleep(5000);
      }
      if (!ok) throw InUseError(d->path + ": the table is in exclusive use elsewhere");
    }
    struct stat now {};
    if (::stat(d->path.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev) {
      if (char* real = ::realpath(d->path.c_str(), nullptr)) {
        d->realPath = real;
        std::free(real);
      }
      break;
    }
    ::close(d->fd);
    d->fd = -1;
    if (attempt == 50) throw FileError(d->path + ": the table keeps being replaced");
  }
  d->lockHeader();
  struct HeaderUnlock {
    Impl& d;
    ~HeaderUnlock() { d.unlockHeader(); }
  } unlock{*d};
  if (::fstat(d->fd, &st) != 0) throw FileError(d->path + ": cannot read: " + std::strerror(errno));
  d->fileSize = static_cast<std::uint64_t>(st.st_size);
  if (d->fileSize < 32) throw FileError(d->path + ": not a readable table: file shorter than a table header");
  d->remap(d->fileSize);
  d->header = parseHeader(d->map, static_cast<size_t>(d->fileSize), d->path);
  std::uint32_t rows = rowsPresent(d->header, d->fileSize);
  // A header whose lengths do not fit the file would read shifted values
  // and let an append overwrite a row: such a table is read, never written.
  std::string disagreement = layoutDisagreement(d->header, d->map, d->fileSize);
  if (!disagreement.empty()) {
    d->warnings.push_back(d->path + ": " + disagreement + "; the table is opened read-only until it is repaired");
    d->refusal = disagreement;
  }
  for (const std::string& note : d->header.notes) d->warnings.push_back(d->path + ": " + note);
  if (!d->header.writeRefusal.empty() && d->refusal.empty()) d->refusal = d->header.writeRefusal;
  if (d->neverWrite && d->refusal.empty()) d->refusal = "opened to be read only";
  if (d->readOnly && d->refusal.empty()) d->refusal = "the file may only be read";
  d->header.recordCount = rows;
  d->cachedStamp = d->header.stamp;
  std::memcpy(d->fixed, d->map, 32);
  finishStructure(*d);
  chooseCodePage(*d, rows);
  if (d->header.memo) {
    // Only FoxPro's layouts keep their memos in .fpt; dBase's in .dbt.
    bool dbt = d->header.layout == TableLayout::DBase3 && d->header.version != 0xF5 && d->header.version != 0x03;
    std::string memoPath = companionPath(d->path, dbt ? ".dbt" : ".fpt");
    if (!dbt && !resolvePath(memoPath)) {
      std::string alt = companionPath(d->path, ".dbt");
      if (resolvePath(alt)) {
        memoPath = alt;
        dbt = true;
      }
    }
    d->memoKind = dbt ? MemoKind::Dbt : MemoKind::Fpt;
    if (!resolvePath(memoPath)) throw FileError(d->path + ": its memo file " + memoPath + " is missing");
    d->memoFile = std::make_unique<MemoFile>(memoPath, d->memoKind, !d->neverWrite);
  }
  auto table = std::unique_ptr<Table>(new Table(std::move(d)));
  table->d_->tagsAfterOpen();
  for (const std::string& w : table->d_->warnings) reportWarning(w);
  table->d_->recno = table->d_->count() + 1;
  table->goTop();
  return table;
}

namespace {

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void detail::syncFolder(const std::string& path) {
  int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void detail::writeWhole(int fd, const void* data, size_t length, const std::string& path) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t w = ::write(fd, p, length);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw FileError(path + ": cannot write: " + std::strerror(w < 0 ? errno : ENOSPC));
    p += w;
    length -= static_cast<size_t>(w);
  }
}

namespace {

// A complete file written beside `target` under a temporary name (mode as
// given, less the umask), synced; returns the temporary's name.
std::string stageFile(const std::string& target, const void* data, size_t length, unsigned mode) {
  std::string temp = target + ".new.XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) throw FileError(target + ": cannot create: " + std::strerror(errno));
  try {
    const mode_t mask = static_cast<mode_t>(fileCreationMask());
    if (::fchmod(fd, static_cast<mode_t>(mode) & ~mask & 07777) != 0)
      throw FileError(target + ": cannot set the file mode: " + std::strerror(errno));
    detail::writeWhole(fd, data, length, target);
    if (::fsync(fd) != 0) throw FileError(target + ": cannot sync: " + std::strerror(errno));
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  ::close(fd);
  return temp;
}

}  // namespace

void detail::writeCodePageFile(const std::string& table, CodePage page, unsigned mode) {
  std::string name = codePageName(page);
  std::string cpg = companionPath(table, ".cpg");
  std::string temp = stageFile(cpg, name.data(), name.size(), mode & 0666);
  if (::rename(temp.c_str(), cpg.c_str()) != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    throw FileError(cpg + ": cannot write: " + std::strerror(e));
  }
}

namespace {

// Serializes the creators of tables in one folder (flock on the folder),
// so a memo file and its table are put in place as a pair.
struct FolderLock {
  int fd = -1;
  explicit FolderLock(const std::string& file) {
    fd = ::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw FileError(file + ": cannot open its folder: " + std::strerror(errno));
    // A file system without folder locks still gets the table put in place
    // without replacing (below); only the memo pairing is then unguarded.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() { ::close(fd); }
};

// Creates the table file (and memo, .cpg) at `target`. With `replace` an
// existing file is replaced; without, false when one exists (nothing is
// changed then). The table appears complete, in one rename.
bool createFile(const std::string& target, const std::vector<Field>& fields, TableLayout layout, unsigned mode,
                bool replace) {
  DbfHeader h = makeHeader(fields, layout, stemOf(target));
  std::vector<std::uint8_t> bytes = encodeHeader(h);
  bytes.push_back(0x1A);
  FolderLock folder(target);
  struct stat st {};
  if (!replace && ::lstat(target.c_str(), &st) == 0) return false;
  if (h.memo) {
    bool dbt = layout == TableLayout::DBase3;
    MemoFile::create(companionPath(target, dbt ? ".dbt" : ".fpt"), dbt ? MemoKind::Dbt : MemoKind::Fpt, mode);
  }
  // An index file left from an earlier table of that name describes other rows.
  if (auto cdx = resolvePath(companionPath(target, ".cdx"))) ::unlink(cdx->c_str());
  detail::writeCodePageFile(target, codePageFromMark(h.codePageMark), mode);
  std::string temp = stageFile(target, bytes.data(), bytes.size(), mode);
  int rc = replace ? ::rename(temp.c_str(), target.c_str())
                   : ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  int e = errno;
  if (!replace && rc != 0 && e == EINVAL) {
    // No rename-without-replacing here: a hard link fails the same way
    // when the name exists.
    rc = ::link(temp.c_str(), target.c_str());
    e = errno;
    if (rc == 0) ::unlink(temp.c_str());
  }
  if (rc != 0) {
    ::unlink(temp.c_str());
    if (!replace && e == EEXIST) return false;  // a writer that takes no folder lock
    throw FileError(target + ": cannot create: " + std::strerror(e));
  }
  detail::syncFolder(target);
  return true;
}

}  // namespace

std::unique_ptr<Table> Table::create(const std::string& path, const std::vector<Field>& fields, TableLayout layout,
                                     unsigned mode) {
  std::string target = resolveForCreate(path);
  createFile(target, fields, layout, mode, true);
  return open(target, OpenMode::Exclusive);
}

std::unique_ptr<Table> Table::openOrCreate(const std::string& path, const std::vector<Field>& fields,
                                           TableLayout layout, unsigned mode, OpenMode openMode) {
  if (auto existing = resolvePath(path)) return open(*existing, openMode);
  std::string target = resolveForCreate(path);
  createFile(target, fields, layout, mode, false);  // false: another seat made it meanwhile
  return open(target, openMode);
}

// ---------------------------------------------------------------- cursors

Cursor::Cursor(std::vector<Field> fields, std::string name) : Table(std::make_unique<Impl>()) {
  Impl& d = impl();
  d.memory = true;
  d.name = name;
  d.header = makeHeader(fields, TableLayout::FoxPro, name);
  d.header.recordCount = 0;
  d.exclusiveUse = true;
  finishStructure(d);
  d.tagsAfterOpen();
  d.recno = 1;
}

void Cursor::writeTo(const std::string& path, TableLayout layout) {
  auto target = Table::create(path, fields(), layout);
  bool shown = showDeleted();
  setShowDeleted(false);
  target->appendFrom(*this);
  setShowDeleted(shown);
  target->flush();
}

// ---------------------------------------------------------------- identity

const std::string& Table::path() const { return d_->path; }
const std::string& Table::name() const { return d_->name; }
bool Table::inMemory() const { return d_->memory; }
bool Table::exclusive() const { return d_->exclusiveUse; }
TableLayout Table::layout() const { return d_->header.layout; }
const std::vector<Field>& Table::fields() const { return d_->fieldList; }
int Table::fieldIndex(std::string_view name) const { return d_->findField(name); }
const std::vector<std::string>& Table::warnings() const {
  const Impl& d = *d_;
  d.shownWarnings = d.warnings;
  const std::string& who = d.memory ? d.name : d.path;
  for (size_t i = 0; i < d.malformed.size(); ++i)
    if (d.malformed[i])
      d.shownWarnings.push_back(who + ": field " + d.fieldList[i].name + ": " + std::to_string(d.malformed[i]) +
                                " malformed value" + (d.malformed[i] == 1 ? "" : "s") + " read as blank");
  if (d.badFlags)
    d.shownWarnings.push_back(who + ": " + std::to_string(d.badFlags) +
                              " reads of rows whose deletion flag is neither '*' nor blank; kept out as deleted");
  return d.shownWarnings;
}

bool Table::writable() const { return d_->refusal.empty(); }
const std::string& Table::readOnlyReason() const { return d_->refusal; }
}  // namespace orv::engine

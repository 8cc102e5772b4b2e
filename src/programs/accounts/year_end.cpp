#include "programs/accounts/year_end.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <sstream>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "data/rights.h"
#include "data/schema.h"
#include "data/seat_hold.h"
#include "engine/error.h"
#include "engine/path.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/table_files.h"
#include "engine/test_hooks.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/value.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "programs/accounts/openings.h"
#include "programs/accounts/trialbld.h"
#include "programs/posting/outstanding.h"
#include "programs/stock/stock_rebuild.h"
#include "programs/stock/stock_summary.h"
#include "programs/stock/stock_repairs.h"
#include "programs/stock/stock_units.h"
#include "lib/unit_conversion.h"

namespace orv::programs::accounts {
namespace {

namespace fs = std::filesystem;
using engine::Table;
using engine::Value;

constexpr const char* kJournal = "progdata/YEAREND.JNL";
constexpr const char* kLock = "progdata/YEAREND.LCK";
constexpr const char* kOpeningKey = "OPB000000";

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// ---- folders and files

void syncPath(const std::string& path, bool folder) {
  const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// The bytes of the files under `folder`; std::nullopt when it cannot be
// read (then nothing is known of the room it needs).
std::optional<std::uintmax_t> folderBytes(const fs::path& folder, std::string& why) {
  std::uintmax_t total = 0;
  std::error_code ec;
  auto it = fs::recursive_directory_iterator(folder, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  if (ec) {
    why = folder.string() + ": " + ec.message();
    return std::nullopt;
  }
  return total;
}

std::uintmax_t freeBytes(const fs::path& folder) {
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) return 0;
  return static_cast<std::uintmax_t>(st.f_bavail) * st.f_frsize;
}

bool isLink(const fs::path& p) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(p, ec));
}

// The first symbolic link under the company folder (the units' journal
// folder aside, which is not copied), or an empty path.
fs::path linkIn(const fs::path& folder) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it.depth() == 0 && it->path().filename() == "journal") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink(ec)) return it->path();
  }
  return {};
}

// Copies a folder's files and folders as they are: a symbolic link is
// refused, never followed (it could bring in a file from outside).
void copyTree(const fs::path& from, const fs::path& to, bool top) {
  fs::create_directory(to);
  for (const fs::directory_entry& e : fs::directory_iterator(from)) {
    const fs::path name = e.path().filename();
    const fs::file_status st = e.symlink_status();
    if (top && name == "journal" && fs::is_directory(st)) continue;
    if (fs::is_symlink(st))
      throw engine::FileError(e.path().string() + ": a symbolic link in the company folder (the year end copies no links)");
    if (fs::is_directory(st)) copyTree(e.path(), to / name, false);
    else if (fs::is_regular_file(st)) fs::copy_file(e.path(), to / name);
  }
}

// Copies the company folder: every file, and every folder but the journal
// folder of the units (no unit runs while the year end holds the tables).
void copyFolder(const fs::path& from, const fs::path& to) {
  copyTree(from, to, true);
  // The copies' index files bound to the copies, so that opening them loads
  // their tags instead of building every tag from the rows again.
  for (const fs::directory_entry& e : fs::directory_iterator(from))
    if (fs::is_regular_file(e.symlink_status()) && engine::upperAscii(e.path().extension().string()) == ".DBF")
      (void)engine::adoptCopiedIndex(e.path().string(), (to / e.path().filename()).string());
  // Not synced here: the copies count only once the journal says "ready",
  // and syncStage makes them durable before that (a kill before it removes
  // them).
}

// One sync of the file system holding a staged folder, for every file
// copied or written there, then the folder itself.
void syncStage(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    (void)::syncfs(fd);
    ::close(fd);
  }
  syncPath(folder.string(), true);
}

void removeFolder(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// A free name beside `folder` for the old year as it was.
fs::path backupName(const fs::path& folder, const std::string& e8) {
  const fs::path base = folder.parent_path() / (folder.filename().string() + ".before-" + e8);
  fs::path p = base;
  for (int n = 2; fs::exists(p); ++n) p = base.string() + "-" + std::to_string(n);
  return p;
}

// ---- the journal

struct Journal {
  std::string state;  // "staging" or "ready"
  // Absolute folders in memory; stored relative to the journal's folder.
  fs::path oldFolder, newFolder, oldStage, newStage, backup;
  std::string firmcd, compname, ucode, branch, datestrt, dateend, listed, yearsPath;
};

fs::path journalFolder(const std::string& install) {
  std::error_code ec;
  const fs::path p = fs::path(install) / "progdata";
  const fs::path c = fs::weakly_canonical(p, ec);
  return ec ? fs::absolute(p) : c;
}

std::string stored(const fs::path& folder, const std::string& install) {
  return folder.lexically_relative(journalFolder(install)).generic_string();
}

// The names a year end gives its stage folders and its backup.
fs::path oldStageOf(const fs::path& old) { return old.parent_path() / ("." + old.filename().string() + ".yearend-old"); }
fs::path newStageOf(const fs::path& fresh) {
  return fresh.parent_path() / ("." + fresh.filename().string() + ".yearend-new");
}
bool isBackupOf(const fs::path& backup, const fs::path& old) {
  if (backup.parent_path() != old.parent_path()) return false;
  const std::string name = backup.filename().string();
  const std::string head = old.filename().string() + ".before-";
  if (name.compare(0, head.size(), head) != 0) return false;
  const std::string rest = name.substr(head.size());
  if (rest.size() < 8) return false;
  for (std::size_t i = 0; i < 8; ++i)
    if (rest[i] < '0' || rest[i] > '9') return false;
  if (rest.size() == 8) return true;
  if (rest[8] != '-' || rest.size() == 9) return false;
  for (std::size_t i = 9; i < rest.size(); ++i)
    if (rest[i] < '0' || rest[i] > '9') return false;
  return true;
}

std::string journalText(const Journal& j, const std::string& install) {
  std::ostringstream out;
  out << "state=" << j.state << "\nold=" << stored(j.oldFolder, install) << "\nnew=" << stored(j.newFolder, install)
      << "\noldstage=" << stored(j.oldStage, install) << "\nnewstage=" << stored(j.newStage, install)
      << "\nbackup=" << stored(j.backup, install) << "\nfirmcd=" << j.firmcd << "\ncompname=" << j.compname
      << "\nucode=" << j.ucode << "\nbranch=" << j.branch << "\ndatestrt=" << j.datestrt << "\ndateend=" << j.dateend
      << "\nlisted=" << j.listed << "\nyearspath=" << j.yearsPath << "\nend=1\n";
  return out.str();
}

// The data folders the company-year list names, as the company opening
// finds them.
std::set<fs::path> listedFolders(const std::string& install) {
  std::set<fs::path> out;
  const fs::path actFile = fs::path(install) / "controls" / "actyears.dbf";
  const auto found = engine::resolvePath(actFile.string());
  if (!found) return out;
  auto act = Table::open(*found);
  for (act->goTop(); !act->eof(); act->skip()) {
    try {
      const std::string folder = data::checkDataFolder(install, act->trimmed("datapath"), data::outsideDataAllowed(install));
      std::error_code ec;
      out.insert(fs::weakly_canonical(folder, ec));
    } catch (const data::InstallError&) {
    }
  }
  return out;
}

// A journal as its writer makes it: every folder named relative to the
// journal's folder, the old one a listed data folder, the new one a data
// folder the company list could hold, the stages and the backup named as
// the year end names them beside those two, and none of them (nor the
// folders holding them) a symbolic link. Otherwise `why` says what is wrong.
std::optional<Journal> readJournal(const std::string& file, const std::string& install, std::string& why) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::map<std::string, std::string> v;
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) v[line.substr(0, eq)] = line.substr(eq + 1);
  }
  if (v["end"] != "1") return std::nullopt;  // a journal cut short was never put in place
  Journal j;
  j.state = v["state"];
  if (j.state != "staging" && j.state != "ready") {
    why = "its state \"" + j.state + "\" is none a year end writes";
    return std::nullopt;
  }
  const fs::path base = journalFolder(install);
  auto folderOf = [&](const char* key, fs::path& out) {
    const fs::path rel(v[key]);
    if (rel.empty() || rel.is_absolute()) {
      why = std::string(key) + " \"" + v[key] + "\" is not a name relative to the journal's folder";
      return false;
    }
    out = (base / rel).lexically_normal();
    while (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
    return true;
  };
  if (!folderOf("old", j.oldFolder) || !folderOf("new", j.newFolder) || !folderOf("oldstage", j.oldStage) ||
      !folderOf("newstage", j.newStage) || !folderOf("backup", j.backup))
    return std::nullopt;
  for (const fs::path* p : {&j.oldFolder, &j.newFolder, &j.oldStage, &j.newStage, &j.backup})
    if (isLink(*p) || isLink(p->parent_path())) {
      why = p->string() + " is a symbolic link";
      return std::nullopt;
    }
  if (!listedFolders(install).count(j.oldFolder)) {
    why = j.oldFolder.string() + " is no data folder of the company-year list";
    return std::nullopt;
  }
  try {
    const std::string fresh = data::checkDataFolder(install, j.newFolder.string(), data::outsideDataAllowed(install));
    if (fs::path(fresh).lexically_normal() != j.newFolder) throw data::InstallError("not the folder named");
    data::checkCompanyCode(v["firmcd"]);
  } catch (const data::InstallError& e) {
    why = j.newFolder.string() + ": " + e.what();
    return std::nullopt;
  }
  {
    const auto [end, _] = std::mismatch(j.oldFolder.begin(), j.oldFolder.end(), j.newFolder.begin(), j.newFolder.end());
    if (end == j.oldFolder.end()) {
      why = j.newFolder.string() + " is the old year's folder or lies inside it";
      return std::nullopt;
    }
  }
  if (j.oldStage != oldStageOf(j.oldFolder) || j.newStage != newStageOf(j.newFolder) ||
      !isBackupOf(j.backup, j.oldFolder)) {
    why = "its stage or backup folders are not those a year end of " + j.oldFolder.string() + " makes";
    return std::nullopt;
  }
  j.firmcd = v["firmcd"];
  j.compname = v["compname"];
  j.ucode = v["ucode"];
  j.branch = v["branch"];
  j.datestrt = v["datestrt"];
  j.dateend = v["dateend"];
  j.yearsPath = v["yearspath"];
  try {
    const std::string typed = data::checkDataFolder(install, j.yearsPath, data::outsideDataAllowed(install));
    std::error_code ec;
    if (fs::weakly_canonical(typed, ec) != fs::weakly_canonical(j.newFolder, ec))
      throw data::InstallError("not the new folder");
  } catch (const data::InstallError& e) {
    why = "its path for the year list \"" + j.yearsPath + "\" is not the new folder (" + e.what() + ")";
    return std::nullopt;
  }
  {
    // The list row names the folder as the list holds its others: from the
    // installation when inside it.
    std::error_code ec;
    const fs::path rel = j.newFolder.lexically_relative(fs::weakly_canonical(install, ec));
    j.listed = !rel.empty() && *rel.begin() != ".." ? rel.generic_string() : j.newFolder.string();
  }
  if (Date::fromStored(j.datestrt).stored() != j.datestrt || Date::fromStored(j.dateend).stored() != j.dateend) {
    why = "its dates are not dates";
    return std::nullopt;
  }
  return j;
}

// Written whole beside its place and renamed in, so a reader finds the old
// journal or the new one, never a part.
void writeJournal(const std::string& install, const Journal& j) {
  const std::string file = (fs::path(install) / kJournal).string();
  const std::string temp = file + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << journalText(j, install);
    out.flush();
    if (!out) throw engine::FileError(temp + ": cannot write the year-end journal");
  }
  syncPath(temp, false);
  if (::rename(temp.c_str(), file.c_str()) != 0) throw engine::FileError(file + ": cannot put the journal in place");
  syncPath(fs::path(file).parent_path().string(), true);
}

void removeJournal(const std::string& install) {
  const fs::path file = fs::path(install) / kJournal;
  ::unlink(file.c_str());
  syncPath(file.parent_path().string(), true);
}

// The lock a running year end holds; recovery needs it free. The holder
// removes the file when it lets go, so none is left behind; a seat that
// locked a file another seat removed meanwhile tries again on the new one.
class JournalLock {
 public:
  explicit JournalLock(const std::string& install) : file_((fs::path(install) / kLock).string()) {
    for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
      const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0) return;
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        ::close(fd);
        return;  // another seat holds it
      }
      struct stat mine {}, named {};
      if (::fstat(fd, &mine) == 0 && ::lstat(file_.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
          mine.st_ino == named.st_ino) {
        fd_ = fd;
      } else {
        ::close(fd);  // removed by its last holder while this seat waited: the new file
      }
    }
  }
  ~JournalLock() {
    if (fd_ < 0) return;
    ::unlink(file_.c_str());
    ::close(fd_);
  }
  JournalLock(const JournalLock&) = delete;
  JournalLock& operator=(const JournalLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  std::string file_;
  int fd_ = -1;
};

// ---- the company-year lists

std::unique_ptr<Table> openYearsList(const std::string& install) {
  const fs::path file = fs::path(install) / "progdata" / "years.dbf";
  if (auto found = engine::resolvePath(file.string())) return Table::open(*found);
  fs::create_directories(file.parent_path());
  return Table::openOrCreate(file.string(), {{"firmcd", 'C', 2, 0}, {"datestrt", 'D', 8, 0}, {"dateend", 'D', 8, 0},
                                             {"datapath", 'C', 100, 0}});
}

// Appends the new year's rows unless they are there (a recovery may run
// this a second time).
void listNewYear(const std::string& install, const Journal& j) {
  {
    auto years = openYearsList(install);
    bool listed = false;
    for (years->goTop(); !years->eof(); years->skip())
      if (engine::equalsIgnoreCase(years->trimmed("firmcd"), j.firmcd) && years->trimmed("datapath") == j.yearsPath &&
          years->value("datestrt").asText() == j.datestrt)
        listed = true;
    if (!listed) {
      years->appendRecord({{"firmcd", Value(j.firmcd)},
                           {"datestrt", Value::date(j.datestrt)},
                           {"dateend", Value::date(j.dateend)},
                           {"datapath", Value(j.yearsPath)}});
      years->flush();
    }
  }
  const fs::path actFile = fs::path(install) / "controls" / "actyears.dbf";
  if (auto found = engine::resolvePath(actFile.string())) {
    auto act = Table::open(*found);
    bool listed = false;
    for (act->goTop(); !act->eof(); act->skip())
      if (engine::equalsIgnoreCase(act->trimmed("firmcd"), j.firmcd) && act->trimmed("datapath") == j.listed)
        listed = true;
    if (!listed) {
      act->appendRecord({{"compname", Value(j.compname)},
                         {"firmcd", Value(j.firmcd)},
                         {"datestrt", Value::date(j.datestrt)},
                         {"dateend", Value::date(j.dateend)},
                         {"datapath", Value(j.listed)},
                         {"ucode", Value(j.ucode)},
                         {"f_mbrnch", Value(j.branch.empty() ? std::string("000000") : j.branch)}});
      act->flush();
    }
  }
}

// The renames that put both years in place, each done only when not done
// yet, so a recovery can run them again after a kill at any of them.
void placeFolders(const std::string& install, const Journal& j) {
  auto renameFolder = [](const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
      throw engine::FileError(to.string() + ": cannot put the folder in place");
    syncPath(to.parent_path().string(), true);
  };
  if (!fs::exists(j.backup) && fs::exists(j.oldStage)) renameFolder(j.oldFolder, j.backup);
  engine::crashStep("yearend:old-moved");
  if (fs::exists(j.oldStage) && !fs::exists(j.oldFolder)) renameFolder(j.oldStage, j.oldFolder);
  engine::crashStep("yearend:old-placed");
  if (fs::exists(j.newStage)) {
    std::error_code ec;
    fs::remove(j.newFolder, ec);  // the empty folder the user may have made
    renameFolder(j.newStage, j.newFolder);
  }
  engine::crashStep("yearend:new-placed");
  listNewYear(install, j);
  engine::crashStep("yearend:listed");
  removeJournal(install);
}

// ---- a company folder opened in a session of its own

struct FolderSession {
  ScriptedUi ui;
  Session session{ui};
  data::CompanyGlobals* g = nullptr;

  fs::path folder;

  FolderSession(const std::string& install, const fs::path& folderIn, const data::CompanyGlobals& from,
                const std::string& start, const std::string& end)
      : folder(folderIn) {
    session.globals().installFolder = install;
    session.globals().branchcode = "000000";
    g = &data::companyGlobals(session);
    g->path = (folder / "").string();
    g->compcode = from.compcode;
    g->firm1 = from.firm1;
    g->usercd = from.usercd;
    g->dtbegfyr = start;
    g->dtendfyr = end;
    g->date1 = end;
    g->date2 = end;
    data::fileload(session, *g, true, false);
  }
  ~FolderSession() { session.workspace().closeAll(); }
  Table* table(const char* alias) { return session.workspace().byAlias(alias); }
};

std::string dateOf(const Table& t, const char* field) {
  return t.value(field).asText();
}
std::string dateOf(const engine::Record& r, const char* field) { return r.value(field).asText(); }

// A date read from its stored bytes, as dateOf reads it but without
// decoding the row: the cuts test every row of the largest tables. A date
// field gives its day, or empty when blank; a text field of digits and
// blanks its bytes as they are (the text it reads as in every code page).
// The field is found once per table; anything else (a date field holding
// no date among them) is read by dateOf.
class StoredDay {
 public:
  explicit StoredDay(const char* field) : field_(field) {}
  std::string_view of(const engine::Record& r) {
    if (&r.table() != table_) {
      table_ = &r.table();
      const int i = table_->fieldIndex(field_);
      index_ = i;
      type_ = i >= 0 ? table_->fields()[static_cast<std::size_t>(i)].type : '?';
    }
    if (type_ == 'D') {
      const std::string_view bytes = r.raw(index_);
      if (engine::storedCalendarDay(bytes)) return bytes;
      if (engine::trim(bytes).empty()) return {};
      // No date: read as dateOf reads it, which counts it in the warnings.
    }
    if (type_ == 'C') {
      const std::string_view bytes = r.raw(index_);
      bool plain = true;
      for (const char c : bytes) plain = plain && ((c >= '0' && c <= '9') || c == ' ');
      if (plain) return bytes;
    }
    slow_ = dateOf(r, field_);
    return slow_;
  }

 private:
  const char* field_;
  const engine::Table* table_ = nullptr;
  int index_ = -1;
  char type_ = '?';
  std::string slow_;
};

// Which rows of a table a cut drops.
using RowTest = std::function<bool(const engine::Record&)>;
using Cuts = std::vector<std::pair<std::string, RowTest>>;

// Cuts each table of `cuts` (by alias; one the company lacks is passed
// over) to the rows its test keeps, by writing them to a new file that is
// swapped in, as a pack does: no before-image a row for a unit to journal,
// and the tables come out packed. Only for the staged copies, which no seat
// has open and which the year-end journal removes after a kill. Runs
// outside any unit.
void cutTables(FolderSession& fsn, const Cuts& cuts) {
  data::SeatHold hold(fsn.session);
  std::vector<data::SeatHold::Wanted> wanted;
  for (const auto& [alias, drop] : cuts) wanted.push_back({alias, true});
  if (std::string busy = hold.take(wanted); !busy.empty())
    throw engine::InUseError(busy + ": the year end cannot take the copy's table for itself");
  for (const auto& [alias, drop] : cuts)
    if (fsn.table(alias.c_str()) != nullptr)
      (void)hold.keepRows(alias, [&drop](const engine::Record& r) { return !drop(r); });
}

// ---- what the old year gives the new one, read after its rebuild

struct Carry {
  // book code -> branch -> sum of its rows dated on or before E (debit positive)
  std::map<std::string, std::map<std::string, Amount>> bookClosing;
  // (product, pack) -> the value of its closing stock as of E (all branches)
  // at the running purchase rate, as the stock valuation gives it.
  std::map<std::pair<std::string, std::string>, Decimal> stockValue;
  std::map<std::string, Amount> categoryStock;  // tax category -> closing stock of the old trial balance
  // account -> branch -> closing (credit positive) from tmas and the ledger
  std::map<std::string, std::map<std::string, Amount>> branchClosing;
  bool branches = false;
  struct Product {
    std::string code, category, company, group;
    bool lotwise = false, lotPurchase = false;
    std::string unit;
  };
  std::vector<Product> products;  // in stored order
  struct Pack {
    std::string product, pack, unit, qty;
  };
  std::vector<Pack> packs;  // mprdp rows, in stored order
  std::map<std::pair<std::string, std::string>, std::map<std::string, std::string>> branchPackQty;  // (prd, pack) -> branch -> qty
  struct Serial {
    std::string code, product, pack, qty;
    bool positive = false;
    bool sold = false;  // the old year left a sale on it (`saleunq`)
  };
  std::vector<Serial> serials;
  std::vector<std::pair<std::string, std::string>> categories;  // code, opening-stock account, in stored order
  std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> rates;  // (prd, pack) -> (effdate, code)
};

std::string blankBranch(std::string b) { return b.empty() ? std::string("000000") : b; }

Carry readCarry(FolderSession& old, const std::string& e8) {
  Carry c;
  c.branches = moreThanOneBranch(old.session);
  if (Table* t = old.table("tcbl")) {
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip())
      if (dateOf(*t, "date") <= e8)
        c.bookClosing[t->trimmed("f_mbook")][blankBranch(t->trimmed("f_mbrnch"))] += Amount::ofStored(t->text("amt"));
  }
  if (c.branches) {
    if (Table* t = old.table("masot")) {
      t->setOrder("");
      for (t->goTop(); !t->eof(); t->skip())
        c.branchClosing[t->trimmed("code")][blankBranch(t->trimmed("f_mbrnch"))] += Amount::ofStored(t->text("opbal"));
    }
    if (Table* t = old.table("lgr")) {
      t->setOrder("");
      for (t->goTop(); !t->eof(); t->skip())
        if (dateOf(*t, "date") <= e8)
          c.branchClosing[t->trimmed("f_mas")][blankBranch(t->trimmed("f_mbrnch"))] += Amount::ofStored(t->text("amt"));
    }
  }
  if (Table* t = old.table("stc")) {
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) {
      c.categories.push_back({t->trimmed("code"), t->trimmed("f_maso")});
      c.categoryStock[t->trimmed("code")] += Amount::ofStored(t->text("clstock"));
    }
  }
  {
    const stock::Valuation v = stock::valueClosingStock(old.session, e8);
    for (const stock::StockSummaryRow& r : v.rows)
      c.stockValue[{trimmed(r.code), trimmed(r.f_mpack)}] = r.tbalval;
  }
  if (Table* t = old.table("prd")) {
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) {
      c.products.push_back({t->trimmed("code"), t->trimmed("f_mstcat"), t->trimmed("f_mcmpny"), t->trimmed("f_mgrp"),
                            t->logical("lotwise"), t->logical("ig_lot_pur"), t->trimmed("f_ucmas")});
    }
  }
  if (Table* t = old.table("mprdp")) {
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip())
        c.packs.push_back({t->trimmed("code"), t->trimmed("f_mpack"), t->trimmed("f_ucmas"), trimmed(t->text("qty"))});
  }
  if (Table* t = old.table("tpkstk")) {
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip())
      if (!Decimal::ofStored(t->text("qty")).isZero())
        c.branchPackQty[{t->trimmed("f_mprd"), t->trimmed("f_mpack")}][blankBranch(t->trimmed("f_mbrnch"))] =
            trimmed(t->text("qty"));
  }
  if (Table* t = old.table("BATCH")) {
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) {
      const Decimal q = Decimal::ofStored(t->text("qty"));
      c.serials.push_back({t->trimmed("code"), t->trimmed("f_mprd"), t->trimmed("f_mpack"), trimmed(t->text("qty")),
                           q > Decimal(), !t->trimmed("saleunq").empty()});
    }
  }
  if (Table* t = old.table("rate")) {
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) {
      auto& r = c.rates[{t->trimmed("f_mprd"), t->trimmed("f_mpack")}];
      const std::string eff = t->trimmed("effdate");
      if (r.second.empty() || eff >= r.first) r = {eff, t->trimmed("code")};
    }
  }
  return c;
}

// ---- the cut of the old year (rows after E go)

struct Installment {
  std::vector<std::pair<std::string, Value>> row;
  std::string eunq;
  Amount due;
};
struct InstallmentHeader {
  std::vector<std::pair<std::string, Value>> row;
  std::string eunq;
};

// The current row's values in field order (so a field's position in the
// table is its place here).
std::vector<std::pair<std::string, Value>> rowValues(const Table& t) {
  std::vector<std::pair<std::string, Value>> out;
  const engine::Record r = t.record();
  const std::vector<engine::Field>& fields = t.fields();
  out.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) out.emplace_back(fields[i].name, r.value(static_cast<int>(i)));
  return out;
}

void setValue(std::vector<std::pair<std::string, Value>>& row, const std::string& name, const Value& v) {
  for (auto& [n, value] : row)
    if (engine::equalsIgnoreCase(n, name)) value = v;
}

void cutOldYear(FolderSession& old, const std::string& e8, std::vector<Installment>& dues,
                std::vector<InstallmentHeader>& headers) {
  auto after = [&e8](const char* field) {
    return RowTest([&e8, day = StoredDay(field)](const engine::Record& r) mutable { return day.of(r) > e8; });
  };
  Cuts cuts;
  for (const char* alias : {"tcbl", "tjll", "tslsh", "tslsl", "tpurh", "tpurh2", "tpurl", "tpurld", "lgr", "olgr",
                            "twslh", "twslh2", "twsll", "twsld", "vins"})
    cuts.emplace_back(alias, after("date"));
  const RowTest installmentAfter = [&e8, inst = StoredDay("instdate"),
                                    bill = StoredDay("bndt")](const engine::Record& r) mutable {
    return inst.of(r) > e8 && bill.of(r) > e8;
  };
  cuts.emplace_back("twshil", installmentAfter);
  cuts.emplace_back("twslhi", installmentAfter);
  cuts.emplace_back("twslhr", after("recdate"));
  cutTables(old, cuts);
  engine::Unit unit(old.folder.string());
  // Unpaid installments: noted for the new year; every old row's `trec` 0.
  std::set<std::string> owing;
  if (Table* t = old.table("twshil")) {
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) {
      const Amount due = Amount::ofStored(t->text("instamt")) - Amount::ofStored(t->text("recamt"));
      if (!due.isZero()) {
        dues.push_back({rowValues(*t), t->trimmed("eunq"), due});
        owing.insert(t->trimmed("eunq"));
      }
      t->replace("trec", Value(std::string("0")));
    }
  }
  if (Table* t = old.table("twslhi")) {
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip())
      if (owing.count(t->trimmed("eunq"))) headers.push_back({rowValues(*t), t->trimmed("eunq")});
  }
  unit.commit();
}

// ---- the new year

void openNewYear(FolderSession& fresh, const Carry& carry, const std::string& e8, const std::string& n1,
                 const std::vector<Installment>& dues, const std::vector<InstallmentHeader>& headers,
                 YearEndResult& result) {
  data::CompanyGlobals& g = *fresh.g;
  const std::string inventory = trimmed(g.cdinve);

  // Bills, with FIFO off: each bill's rows dated on or before E become one
  // "OPB000000" row holding what the bill still asks
  // (read before the cut, written after it).
  std::vector<std::vector<std::pair<std::string, Value>>> carried;
  if (!g.FIFO) {
    Table& olgr = *fresh.table("olgr");
    const auto at = [&olgr](const char* name) {
      const int i = olgr.fieldIndex(name);
      if (i < 0) throw engine::ValueError(olgr.name() + ": no field " + name);
      return i;
    };
    const int fAmt = at("amt"), fIdx = at("idxkey");
    const std::vector<BillUpTo> bills = billsUpTo(olgr, e8, 4);
    // The fields the carried row changes, by position in the row.
    std::vector<std::pair<int, const char*>> zeroed;
    for (const char* f : {"disc", "intr", "tds", "bcomm", "recamt"})
      if (const int i = olgr.fieldIndex(f); i >= 0) zeroed.emplace_back(i, f);
    const int fUnq = olgr.fieldIndex("unq"), fCd = olgr.fieldIndex("cd");
    const Value zero{std::string("0")}, opening{std::string(kOpeningKey)}, none{std::string()};
    carried.reserve(bills.size() / 4);
    for (const BillUpTo& b : bills) {
      if (b.open.isZero()) continue;
      olgr.go(b.first);
      auto row = rowValues(olgr);
      const auto set = [&row](int i, const Value& v) {
        if (i >= 0) row[static_cast<std::size_t>(i)].second = v;
      };
      set(fUnq, opening);
      set(fIdx, none);
      set(fAmt, Value(b.open.text()));
      set(fCd, Value(b.open.cd()));
      for (const auto& [i, f] : zeroed) set(i, zero);
      carried.push_back(std::move(row));
    }
  }

  // The cut: what lies on or before E goes (the sets that choose read first).
  auto upTo = [&e8](const char* field) {
    return RowTest([&e8, day = StoredDay(field)](const engine::Record& r) mutable { return day.of(r) <= e8; });
  };
  Cuts cuts;
  if (!g.FIFO) cuts.emplace_back("olgr", upTo("date"));
  for (const char* alias : {"tcbl", "tjll", "lgr", "tslsh", "tslsl", "twslh", "twslh2", "twsll", "twsld", "vins"})
    cuts.emplace_back(alias, upTo("date"));
  std::set<std::string> closingStock;
  if (Table* t = fresh.table("tpurh")) {
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip())
      if (t->trimmed("bn") == "Cl.Stock") closingStock.insert(t->trimmed("unq"));
  }
  for (const char* alias : {"tpurh", "tpurh2", "tpurl", "tpurld"})
    cuts.emplace_back(alias, [&e8, &closingStock, day = StoredDay("date")](const engine::Record& r) mutable {
      if (day.of(r) > e8) return false;
      if (r.table().hasField("bn") && r.trimmed("bn") == "Cl.Stock") return false;
      return !closingStock.count(r.trimmed("unq"));
    });
  const RowTest installmentUpTo = [&e8, inst = StoredDay("instdate"),
                                   bill = StoredDay("bndt")](const engine::Record& r) mutable {
    return inst.of(r) <= e8 || bill.of(r) <= e8;
  };
  cuts.emplace_back("twslhi", installmentUpTo);
  cuts.emplace_back("twshil", installmentUpTo);
  cuts.emplace_back("twslhr", upTo("recdate"));
  std::set<std::string> billedChallans;
  if (Table* t = fresh.table("topenh")) {
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip())
      if (!t->trimmed("bunq").empty() && t->trimmed("bndate") <= e8) billedChallans.insert(t->trimmed("unq"));
  }
  for (const char* alias : {"topenh", "topenl", "topnld"})
    cuts.emplace_back(alias,
                      [&billedChallans](const engine::Record& r) { return billedChallans.count(r.trimmed("unq")) > 0; });
  cutTables(fresh, cuts);

  engine::Unit unit(fresh.folder.string());
  // Accounts: the closing as of E; trading and profit and loss, and the
  // inventory (carried as stock), at 0.
  std::set<std::string> zeroed;
  Amount yearResult;
  Table& mas = *fresh.table("mas");
  mas.setOrder("");
  for (mas.goTop(); !mas.eof(); mas.skip()) {
    const std::string code = mas.trimmed("code");
    const std::string sch = mas.trimmed("f_msch");
    Amount opening = Amount::ofStored(mas.text("clbal"));
    const bool result = !sch.empty() && (sch[0] == 'C' || sch[0] == 'D');
    if (result || (!inventory.empty() && code == inventory)) {
      if (result && code != inventory) yearResult += opening;
      opening = Amount();
      zeroed.insert(code);
    }
    mas.replace("opbal", Value(opening.text()));
  }
  result.yearResult = yearResult;

  // What the new year adds to those openings, by account: the year's
  // result to the first account under a capital schedule (type 3), and the
  // closing stock the inventory account held, as a debit of each category's
  // opening-stock account (the stock itself opens on the opening-stock
  // documents below). Then the new year's trial balance balances on its
  // first day as the old one did on its last.
  std::map<std::string, Amount> added;
  {
    std::set<std::string> capitalSchedules;
    if (Table* sch = fresh.table("sch")) {
      sch->setOrder("");
      for (sch->goTop(); !sch->eof(); sch->skip())
        if (Decimal::ofStored(sch->text("schtype")) == Decimal::whole(3)) capitalSchedules.insert(sch->trimmed("code"));
    }
    for (mas.goTop(); !mas.eof() && result.capitalAccount.empty(); mas.skip())
      if (capitalSchedules.count(mas.trimmed("f_msch")) && !zeroed.count(mas.trimmed("code"))) {
        result.capitalAccount = mas.trimmed("code");
        result.capitalName = mas.trimmed("name");
      }
    if (!result.capitalAccount.empty() && !yearResult.isZero()) added[result.capitalAccount] += yearResult;
    bool haveInventory = false;
    for (mas.goTop(); !mas.eof() && !haveInventory; mas.skip()) haveInventory = !inventory.empty() && mas.trimmed("code") == inventory;
    if (haveInventory)
      for (const auto& [category, account] : carry.categories) {
        const auto v = carry.categoryStock.find(category);
        if (account.empty() || v == carry.categoryStock.end() || v->second.isZero()) continue;
        added[account] -= v->second;
        result.openingStock -= v->second;
      }
  }
  std::map<std::string, Amount> company;
  Amount sum;
  for (mas.goTop(); !mas.eof(); mas.skip()) {
    const std::string code = mas.trimmed("code");
    Amount opening = Amount::ofStored(mas.text("opbal"));
    if (auto a = added.find(code); a != added.end()) {
      opening += a->second;
      mas.replace("opbal", Value(opening.text()));
    }
    company[code] = opening;
    sum += opening;
  }
  result.openingDifference = sum;

  // Branch openings: each branch at its own closing; with one branch every
  // row of an account at the account's opening, and a head-office row for
  // each account that has an opening and no row (a book's own account
  // aside: a book's balance by branch is its rows'). What the new year adds
  // goes to the head office.
  if (Table* tmas = fresh.table("masot")) {
    auto ownAccount = [](const std::string& code) { return code.size() > 3 && code.substr(3) == "BBB"; };
    std::set<std::pair<std::string, std::string>> seen;
    std::map<std::string, std::uint32_t> headOffice;
    tmas->setOrder("");
    for (tmas->goTop(); !tmas->eof(); tmas->skip()) {
      const std::string code = tmas->trimmed("code");
      const std::string branch = blankBranch(tmas->trimmed("f_mbrnch"));
      seen.insert({code, branch});
      if (branch == "000000") headOffice.emplace(code, tmas->recno());
      Amount opening;
      if (zeroed.count(code)) {
        opening = Amount();
      } else if (!carry.branches) {
        auto it = company.find(code);
        opening = it == company.end() ? Amount() : it->second;
      } else {
        auto a = carry.branchClosing.find(code);
        if (a != carry.branchClosing.end())
          if (auto b = a->second.find(branch); b != a->second.end()) opening = b->second;
      }
      tmas->replace("opbal", Value(opening.text()));
    }
    auto schedule = [&](const std::string& code) {
      for (mas.goTop(); !mas.eof(); mas.skip())
        if (mas.trimmed("code") == code) return mas.trimmed("f_msch");
      return std::string();
    };
    auto addRow = [&](const std::string& code, const std::string& branch, const Amount& opening) {
      tmas->appendRecord({{"code", Value(code)},
                          {"f_msch", Value(schedule(code))},
                          {"f_mbrnch", Value(branch)},
                          {"opbal", Value(opening.text())}});
      seen.insert({code, branch});
      if (branch == "000000") headOffice.emplace(code, tmas->recno());
    };
    if (carry.branches) {
      for (const auto& [code, byBranch] : carry.branchClosing) {
        if (zeroed.count(code) || !company.count(code) || ownAccount(code)) continue;
        for (const auto& [branch, closing] : byBranch)
          if (!closing.isZero() && !seen.count({code, branch})) addRow(code, branch, closing);
      }
      for (const auto& [code, amount] : added) {
        if (amount.isZero() || !company.count(code)) continue;
        if (auto h = headOffice.find(code); h != headOffice.end()) {
          tmas->go(h->second);
          tmas->replace("opbal", Value((Amount::ofStored(tmas->text("opbal")) + amount).text()));
        } else {
          addRow(code, "000000", amount);
        }
      }
    } else {
      for (const auto& [code, opening] : company) {
        if (ownAccount(code)) continue;
        if (auto h = headOffice.find(code); h != headOffice.end()) {
          if (added.count(code)) {
            tmas->go(h->second);
            tmas->replace("opbal", Value(opening.text()));
          }
        } else if (!opening.isZero()) {
          addRow(code, "000000", opening);
        }
      }
    }
  }

  if (!g.FIFO) {
    Table& olgr = *fresh.table("olgr");
    olgr.appendRecords(carried);
    result.carriedBills = static_cast<int>(carried.size());
  }

  Table* serials = fresh.table("BATCH");
  std::map<std::string, std::uint32_t> serialRow;
  if (serials != nullptr) {
    serials->setOrder("");
    for (serials->goTop(); !serials->eof(); serials->skip()) {
      serials->replace("tobal", Value(std::string("0")));
      serialRow[serials->trimmed("code")] = serials->recno();
    }
  }
  auto carrySerial = [&](const std::string& code) {
    auto it = serialRow.find(code);
    if (serials == nullptr || it == serialRow.end()) return;
    serials->go(it->second);
    serials->replace("tobal", Value(std::string("1")));
  };
  if (Table* t = fresh.table("topnld")) {
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip())
      if (!t->trimmed("f_mbatch").empty()) carrySerial(t->trimmed("f_mbatch"));
  }

  // Cash and bank books: each opens at N1 with its closing as of E, one row
  // per branch that used it: the book's own branch on the row its master
  // names, every other branch with a closing on a row of its own.
  if (Table* books = fresh.table("bk")) {
    Table& cash = *fresh.table("tcbl");
    books->setOrder("");
    long next = 0;
    std::set<std::string> used;
    cash.setOrder("");
    for (cash.goTop(); !cash.eof(); cash.skip()) {
      next = std::max(next, std::atol(cash.trimmed("unq").c_str()));
      used.insert(cash.trimmed("unq"));
    }
    auto fresh6 = [&next, &used] {
      char buf[24];
      std::snprintf(buf, sizeof buf, "%06ld", ++next);
      used.insert(buf);
      return std::string(buf);
    };
    for (books->goTop(); !books->eof(); books->skip()) {
      const std::string code = books->trimmed("code");
      if (code.empty() || (code[0] != 'C' && code[0] != 'B')) continue;
      const std::string home = blankBranch(books->trimmed("f_mbrnch"));
      std::map<std::string, Amount> byBranch;
      if (auto it = carry.bookClosing.find(code); it != carry.bookClosing.end()) byBranch = it->second;
      byBranch.try_emplace(home, Amount());
      Amount total;
      std::string unq = books->trimmed("unq");
      if (unq.empty() || used.count(unq)) unq = fresh6();
      else used.insert(unq);
      const std::string masterRow = unq;
      for (const auto& [branch, closing] : byBranch) {
        if (branch != home && closing.isZero()) continue;
        total += closing;
        cash.appendRecord({{"unq", Value(branch == home ? masterRow : fresh6())},
                           {"f_mas", Value(code + "BBB")},
                           {"f_mbook", Value(code)},
                           {"date", Value(n1)},
                           {"clrdate", Value::date(n1)},
                           {"f_mbrnch", Value(branch)},
                           {"amt", Value(closing.text())}});
      }
      books->replace({{"unq", Value(masterRow)}, {"opbal", Value((-total).text())}});
    }
  }

  // Opening stock: one purchase-side document of book "POB" per tax
  // category (and branch, with several), its lines from the stock as of E.
  Table& heads = *fresh.table("tpurh");
  Table& lines = *fresh.table("tpurl");
  Table& details = *fresh.table("tpurld");
  auto highest = [](Table& t, const char* field) {
    long long top = 0;
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip()) top = std::max(top, std::atoll(t.trimmed(field).c_str()));
    return top;
  };
  long long unq = highest(heads, "unq");
  long long eunq = highest(lines, "eunq");
  long long erunq = highest(details, "erunq");
  auto digits = [](long long n, int width) {
    std::string s = std::to_string(n);
    return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
  };
  const int busstype = static_cast<int>(g.BUSSTYPE);

  // What the rows the new year keeps from on or before E move already (the
  // pending challans and those billed after E, the closing-stock bills):
  // counted as of E in the new folder, and left out of the openings, so
  // that the new year's count gives the old year's closing stock again.
  (void)stock::rebuildRunningStock(fresh.session, e8);
  std::map<std::pair<std::string, std::string>, std::string> leftPack;
  std::map<std::pair<std::string, std::string>, std::map<std::string, std::string>> leftBranch;
  std::map<std::string, Decimal> leftSerial;
  if (Table* t = fresh.table("mprdp")) {
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) leftPack[{t->trimmed("code"), t->trimmed("f_mpack")}] = trimmed(t->text("qty"));
  }
  if (Table* t = fresh.table("tpkstk")) {
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip())
      leftBranch[{t->trimmed("f_mprd"), t->trimmed("f_mpack")}][blankBranch(t->trimmed("f_mbrnch"))] =
          trimmed(t->text("qty"));
  }
  if (serials != nullptr)
    for (serials->goTop(); !serials->eof(); serials->skip())
      leftSerial[serials->trimmed("code")] = Decimal::ofStored(serials->text("qty"));
  stock::units::ProductUnits units;
  units.read(fresh.session, "");
  // The opening of a pack: the old closing less what is left, in the
  // pack's stock notation.
  auto opening = [&](const std::string& product, const std::string& pack, const std::string& closing,
                     const std::string& left) {
    const ConversionBasis basis = units.basis(product, pack, kBaseUnitCode);
    const std::int64_t minor = stock::units::minorOf(basis, true, stock::units::fixed(closing)) -
                               stock::units::minorOf(basis, true, stock::units::fixed(left));
    return stock::units::notationOf(basis, minor);
  };
  auto serialOpening = [&](const Carry::Serial& s) {
    auto it = leftSerial.find(s.code);
    return Decimal::ofStored(s.qty) - (it == leftSerial.end() ? Decimal() : it->second);
  };

  std::vector<std::string> branchList = {""};
  if (carry.branches) {
    std::set<std::string> all;
    for (const auto& [key, byBranch] : carry.branchPackQty)
      for (const auto& [b, q] : byBranch) all.insert(b);
    for (const auto& [key, byBranch] : leftBranch)
      for (const auto& [b, q] : byBranch) all.insert(b);
    branchList.assign(all.begin(), all.end());
  }
  std::map<std::string, std::vector<const Carry::Pack*>> packsOf;
  for (const Carry::Pack& pk : carry.packs) packsOf[pk.product].push_back(&pk);
  std::map<std::pair<std::string, std::string>, std::vector<const Carry::Serial*>> serialsOf;
  for (const Carry::Serial& sr : carry.serials) serialsOf[{sr.product, sr.pack}].push_back(&sr);
  std::set<std::string> serialsPlaced;  // with several branches a serial goes to the first document of its pack
  for (const std::string& branch : branchList)
    for (const auto& [category, openingAccount] : carry.categories) {
      std::string docUnq;
      for (const Carry::Product& p : carry.products) {
        if (p.category != category) continue;
        auto packList = packsOf.find(p.code);
        if (packList == packsOf.end()) continue;
        for (const Carry::Pack* packRow : packList->second) {
          const Carry::Pack& pk = *packRow;
          Decimal qty;
          if (carry.branches) {
            std::string closing, left;
            if (auto q = carry.branchPackQty.find({pk.product, pk.pack}); q != carry.branchPackQty.end())
              if (auto b = q->second.find(branch); b != q->second.end()) closing = b->second;
            if (auto q = leftBranch.find({pk.product, pk.pack}); q != leftBranch.end())
              if (auto b = q->second.find(branch); b != q->second.end()) left = b->second;
            qty = opening(pk.product, pk.pack, closing, left);
          } else {
            auto left = leftPack.find({pk.product, pk.pack});
            qty = opening(pk.product, pk.pack, pk.qty, left == leftPack.end() ? std::string() : left->second);
          }
          std::vector<std::pair<const Carry::Serial*, Decimal>> taken;
          if (auto list = serialsOf.find({p.code, pk.pack}); list != serialsOf.end())
            for (const Carry::Serial* sr : list->second) {
              if (serialsPlaced.count(sr->code)) continue;
              const Decimal q = serialOpening(*sr);
              if (p.lotPurchase && !(q > Decimal())) continue;
              taken.push_back({sr, q});
            }
          bool anySerial = false;
          for (const auto& [s, q] : taken) anySerial = anySerial || (busstype == 4 ? q > Decimal() : !q.isZero());
          if (busstype == 3 ? !anySerial : busstype == 4 ? !(p.lotwise && anySerial) : qty.isZero() && !(p.lotwise && anySerial))
            continue;
          const auto rate = carry.rates.find({p.code, pk.pack});
          const std::string rateCode = rate == carry.rates.end() ? std::string() : rate->second.second;
          if (docUnq.empty()) {
            docUnq = digits(++unq, 6);
            heads.appendRecord({{"unq", Value(docUnq)},
                                {"f_mbook", Value(std::string("POB"))},
                                {"f_mas", Value(openingAccount)},
                                {"date", Value(n1)},
                                {"bdate", Value::date(n1)},
                                {"f_mbrnch", Value(branch)}});
            ++result.stockDocuments;
          }
          // A line's value: its share of the pack's closing value as of E,
          // by quantity in minor units, so the new year's valuation finds
          // its opening stock at the old year's closing rate.
          auto valueOf = [&](const Decimal& q, const std::string& unit) {
            const auto v = carry.stockValue.find({p.code, pk.pack});
            if (v == carry.stockValue.end()) return Amount();
            const ConversionBasis packBasis = units.basis(p.code, pk.pack, kBaseUnitCode);
            const std::int64_t closing = stock::units::minorOf(packBasis, true, stock::units::fixed(pk.qty));
            const std::int64_t part = stock::units::minorOf(units.basis(p.code, pk.pack, unit), unit == kBaseUnitCode,
                                                            stock::units::fixed(q.text()));
            if (closing == 0) return Amount();
            return Amount::of(v->second).times(Decimal::whole(part), Decimal::whole(closing));
          };
          auto line = [&](const Decimal& q, const std::string& serial, const std::string& unit) {
            const std::string key = digits(++eunq, 9);
            const Amount value = valueOf(q, unit);
            lines.appendRecord({{"f_mbook", Value(std::string("POB"))},
                                {"date", Value(n1)},
                                {"unq", Value(docUnq)},
                                {"f_mas", Value(openingAccount)},
                                {"f_mprd", Value(p.code)},
                                {"f_mstcat", Value(p.category)},
                                {"f_mcmpny", Value(p.company)},
                                {"f_mgrp", Value(p.group)},
                                {"f_mpack", Value(pk.pack)},
                                {"f_ucmas", Value(unit)},
                                {"eunq", Value(key)},
                                {"f_mrate", Value(rateCode)},
                                {"f_mbatch", Value(serial)},
                                {"f_mbrnch", Value(branch)},
                                {"qty", Value(q.text())},
                                {"amt", Value(value.text())},
                                {"rate", Value(q.isZero() ? std::string("0")
                                                          : Decimal::quotient(value.toDecimal(), q, 2).text())}});
            return key;
          };
          auto detail = [&](const std::string& lineKey, const Carry::Serial& s, const Decimal& q) {
            details.appendRecord({{"f_mbook", Value(std::string("POB"))},
                                  {"date", Value(n1)},
                                  {"unq", Value(docUnq)},
                                  {"f_mas", Value(openingAccount)},
                                  {"f_mprd", Value(p.code)},
                                  {"f_mbatch", Value(s.code)},
                                  {"f_mcmpny", Value(p.company)},
                                  {"f_mgrp", Value(p.group)},
                                  {"eunq", Value(lineKey)},
                                  {"erunq", Value(digits(++erunq, 10))},
                                  {"f_mrate", Value(rateCode)},
                                  {"f_mbrnch", Value(branch)},
                                  {"qty", Value(q.text())}});
            carrySerial(s.code);
            serialsPlaced.insert(s.code);
          };
          if (busstype == 3) {
            for (const auto& [s, q] : taken) {
              if (q.isZero()) continue;
              line(q, s->code, pk.unit);
              carrySerial(s->code);
              serialsPlaced.insert(s->code);
            }
          } else if (busstype == 4) {
            for (const auto& [s, q] : taken)
              if (q > Decimal()) detail(line(q, "", pk.unit), *s, q);
          } else {
            // The quantity in the pack's stock notation, as the count keeps it.
            const std::string key = line(qty, "", kBaseUnitCode);
            if (p.lotwise)
              for (const auto& [s, q] : taken)
                if (!q.isZero()) detail(key, *s, q);
          }
        }
      }
    }
  // Unpaid installments: what is still due, as "OPB000000" rows.
  if (Table* rows = fresh.table("twshil")) {
    std::map<std::string, Amount> perSale;
    for (const Installment& d : dues) {
      auto row = d.row;
      setValue(row, "unq", Value(std::string(kOpeningKey)));
      setValue(row, "instamt", Value(d.due.text()));
      setValue(row, "recamt", Value(std::string("0")));
      setValue(row, "trec", Value(std::string("0")));
      rows->appendRecord(row);
      perSale[d.eunq] += d.due;
      ++result.carriedInstallments;
    }
    if (Table* heads2 = fresh.table("twslhi"))
      for (const InstallmentHeader& h : headers) {
        auto row = h.row;
        setValue(row, "unq", Value(std::string(kOpeningKey)));
        setValue(row, "netamt", Value(perSale[h.eunq].text()));
        setValue(row, "downpay", Value(std::string("0")));
        heads2->appendRecord(row);
      }
  }
  unit.commit();

  // Serials sold and carried nowhere go (sold as the old year's count
  // left them: the count of what is left above cleared the marks here).
  if (serials != nullptr) {
    std::set<std::string> sold;
    for (const Carry::Serial& sr : carry.serials)
      if (sr.sold) sold.insert(sr.code);
    cutTables(fresh, {{"BATCH", [&sold](const engine::Record& r) {
                         return sold.count(r.trimmed("code")) && Decimal::ofStored(r.text("tobal")).isZero();
                       }}});
  }
}

// The open company's data folder as a path value. The company opening
// keeps it with a closing separator (a backslash in the desktop program),
// which names the folder itself.
fs::path companyFolder(const data::CompanyGlobals& g) {
  const std::optional<std::string> found = engine::resolvePath(g.path);
  return canonicalFolder(found ? *found : engine::normalizePath(g.path));
}

// A typed folder as a path, backslashes read as separators and closing
// ones dropped.
fs::path typedFolder(const std::string& typed) {
  fs::path p(engine::normalizePath(trimmed(typed)));
  while (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p;
}

// The new folder's name: 4 to 6 characters, as "dx12" or the company code
// and year the installation tool gives its folders ("DT2026").
constexpr std::size_t kShortestName = 4, kLongestName = 6;

std::string invalidDirectory(const std::string& name) {
  return "Invalid Data Directory\nThe new folder's name (the last part of the path, here \"" + name +
         "\") must have " + std::to_string(kShortestName) + " to " + std::to_string(kLongestName) +
         " characters, for example DT2027.";
}

// The year end's company-year row of the installation's list: the open
// company and year, as the company selection listed it.
struct ListedYear {
  std::string compname, ucode, branch;
};
std::optional<ListedYear> listedYear(const std::string& install, const data::CompanyGlobals& g) {
  const auto found = engine::resolvePath((fs::path(install) / "controls" / "actyears.dbf").string());
  if (!found) return std::nullopt;
  auto act = Table::open(*found);
  for (act->goTop(); !act->eof(); act->skip())
    if (engine::equalsIgnoreCase(act->trimmed("firmcd"), trimmed(g.compcode)) &&
        act->value("datestrt").asText() == g.dtbegfyr)
      return ListedYear{act->trimmed("compname"), act->trimmed("ucode"), act->trimmed("f_mbrnch")};
  return std::nullopt;
}

std::vector<data::SeatHold::Wanted> companyAliases(Session& session, const std::string& folder) {
  std::vector<data::SeatHold::Wanted> wanted;
  engine::Workspace& ws = session.workspace();
  const fs::path root = fs::weakly_canonical(folder);
  for (int area = 2; area <= 1000; ++area) {
    Table* t = ws.at(area);
    if (t == nullptr || t->path().empty()) continue;
    std::error_code ec;
    const fs::path where = fs::weakly_canonical(fs::path(t->path()).parent_path(), ec);
    if (ec || where != root) continue;
    wanted.push_back({ws.alias(area), true});
  }
  return wanted;
}

}  // namespace

std::vector<BillUpTo> billsUpTo(engine::Table& olgr, const std::string& e8, unsigned parts) {
  // A bill by its key, in the order first met.
  struct Bills {
    std::unordered_map<std::string, std::size_t> at;
    std::vector<BillUpTo> list;
  };
  olgr.setOrder("");
  // By field position and stored bytes: this walks every bill row.
  const auto at = [&olgr](const char* name) {
    const int i = olgr.fieldIndex(name);
    if (i < 0) throw engine::ValueError(olgr.name() + ": no field " + name);
    return i;
  };
  const int fMas = at("f_mas"), fBndt = at("bndt"), fBn = at("bn"), fAmt = at("amt"), fDisc = at("disc"),
            fIntr = at("intr"), fTds = at("tds"), fBcomm = at("bcomm"), fIdx = at("idxkey");
  (void)at("date");
  parts = std::max(1u, parts);
  std::vector<Bills> found(parts);
  std::vector<StoredDay> days(parts, StoredDay("date"));
  std::vector<std::string> keys(parts);
  engine::query::scanRecords(olgr, parts, [&](unsigned part, const engine::Record& r) {
    if (days[part].of(r) > e8) return;
    std::string& key = keys[part];
    key.assign(r.raw(fMas)).append("|").append(r.raw(fBndt)).append("|").append(r.raw(fBn));
    Bills& mine = found[part];
    auto [it, added] = mine.at.try_emplace(key, mine.list.size());
    if (added) mine.list.push_back({key, Amount(), 0, false});
    BillUpTo& b = mine.list[it->second];
    b.open += posting::billRowOpen(Amount::ofStored(r.raw(fAmt)), Amount::ofStored(r.raw(fDisc)),
                                   Amount::ofStored(r.raw(fIntr)), Amount::ofStored(r.raw(fTds)),
                                   Amount::ofStored(r.raw(fBcomm)));
    const bool own = engine::trim(r.raw(fIdx)).empty();
    if (b.first == 0 || (own && !b.own)) {
      b.first = r.recno();
      b.own = own;
    }
  });
  // The parts joined in row order: a bill met in an earlier part keeps its
  // place and its row, unless only a later part holds its own row.
  Bills& all = found[0];
  for (unsigned p = 1; p < parts; ++p)
    for (BillUpTo& later : found[p].list) {
      auto [it, added] = all.at.try_emplace(later.key, all.list.size());
      if (added) {
        all.list.push_back(std::move(later));
        continue;
      }
      BillUpTo& b = all.list[it->second];
      b.open += later.open;
      if (later.own && !b.own) {
        b.first = later.first;
        b.own = true;
      }
    }
  return std::move(all.list);
}

std::string newYearEnd(const std::string& n1, const std::string& openYearEnd) {
  const Date first = Date::fromStored(n1);
  const std::string march = Date(first.year() + 1, 3, 31).stored();
  return openYearEnd > march ? openYearEnd : march;
}

std::string yearEndRefusal(Session& session, const YearEndRequest& request, std::string* folderOut) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string& e8 = request.yearEnd;
  const Date e = Date::fromStored(e8);
  if (e.stored() != e8 || e8.size() != 8) return "The year-end date is not a date";
  if (e8 < g.dtbegfyr || e8 > g.dtendfyr)
    return "The year-end date must lie within the open year (" + c8toc(g.dtbegfyr) + " - " + c8toc(g.dtendfyr) + ")";
  const fs::path typed = typedFolder(request.newPath);
  if (typed.empty() || !typed.has_filename()) return newPathRule("");
  const std::string name = typed.filename().string();
  if (name.size() < kShortestName || name.size() > kLongestName) return invalidDirectory(name);
  const std::string install = session.globals().installFolder.empty() ? "." : session.globals().installFolder;
  std::string folder;
  try {
    folder = data::checkDataFolder(install, typed.generic_string(), data::outsideDataAllowed(install));
  } catch (const data::InstallError& e) {
    return e.what();
  }
  const fs::path oldFolder = companyFolder(g);
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(folder, ec);
  {
    const auto [end, _] = std::mismatch(oldFolder.begin(), oldFolder.end(), target.begin(), target.end());
    if (end == oldFolder.end()) return "The new data folder may not be the open year's folder or lie inside it";
  }
  if (fs::exists(target, ec)) {
    if (!fs::is_directory(target, ec)) return folder + " is a file, not a folder";
    if (!fs::is_empty(target, ec)) return "The new data folder " + folder + " is not empty";
  }
  if (!fs::exists(target.parent_path(), ec)) return "The folder " + target.parent_path().string() + " does not exist";
  std::string unreadable;
  const std::optional<std::uintmax_t> bytes = folderBytes(oldFolder, unreadable);
  if (!bytes) return "The open year's folder cannot be read: " + unreadable;
  const std::uintmax_t need = *bytes;
  if (const fs::path link = linkIn(oldFolder); !link.empty())
    return "The company folder holds a symbolic link (" + link.string() +
           "); the year end copies no links. Put the file itself in its place and try again.";
  if (freeBytes(target.parent_path()) < 2 * need + (1u << 20))
    return "Not enough free disk: the year end needs room for two copies of the company folder (" +
           std::to_string(2 * need / (1024 * 1024) + 1) + " MB)";
  if (freeBytes(oldFolder.parent_path()) < need + (1u << 20))
    return "Not enough free disk beside the open year's folder for a copy of it";
  if (fs::exists(fs::path(install) / kJournal)) return "An earlier year end is not finished: open the installation again";
  if (folderOut) *folderOut = target.string();
  return {};
}

YearEndResult fbsepyr(Session& session, const YearEndRequest& request) {
  YearEndResult result;
  data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string install = session.globals().installFolder.empty() ? "." : session.globals().installFolder;
  const std::string e8 = request.yearEnd;
  Ui& ui = session.ui();
  auto refuse = [&](const std::string& text, const std::string& title) {
    result.refusal = text;
    ui.message(text, title, MsgIcon::Stop, MsgButtons::Ok);
    return result;
  };

  // The right first, whoever calls: the menu's check is not the only door.
  if (!data::getrights(session, g.usercd, request.menuid.empty() ? std::string("yend") : request.menuid, "1")) {
    result.refusal = "You are not authorized";
    return result;
  }
  std::string report;
  (void)recoverYearEnd(install, &report);
  if (!report.empty()) ui.message(report, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
  std::string folder;
  if (std::string why = yearEndRefusal(session, request, &folder); !why.empty()) {
    const bool rule = why.rfind("Invalid Data Directory", 0) == 0 || why.rfind("Invalid Path", 0) == 0;
    return refuse(why, rule ? "Error" : "ORV:Error");
  }
  const std::string n1 = Date::fromStored(e8).addDays(1).stored();
  const std::string n2 = newYearEnd(n1, g.dtendfyr);
  result.newStart = n1;
  result.newEnd = n2;
  if (!ui.question("You are Going to Close the Financial year From " + c8toc(g.dtbegfyr) + "  To  " + c8toc(e8),
                   "ORV::Confirm", false)) {
    result.refusal = "declined";
    return result;
  }
  if (!ui.question("New Financial year will be " + c8toc(n1) + " - " + c8toc(n2) +
                       "\n\nWants to Continue.. !!  Are You Sure ",
                   "ORV::Confirm", false)) {
    result.refusal = "declined";
    return result;
  }

  const fs::path oldFolder = companyFolder(g);
  JournalLock lock(install);
  if (!lock.held()) return refuse("Another seat is running a year end of this installation", "ORV:Error");
  data::SeatHold hold(session);
  std::string busy = hold.take(companyAliases(session, oldFolder.string()));
  // The company's tables this seat has not open (those the opening never
  // opens, those of screens closed) are held too, so no seat writes one
  // while the folder is copied.
  std::vector<std::unique_ptr<Table>> others;
  if (busy.empty()) {
    std::set<std::string> held;
    for (int area = 2; area <= 1000; ++area)
      if (Table* t = session.workspace().at(area)) {
        std::error_code ec;
        held.insert(fs::weakly_canonical(t->path(), ec).string());
      }
    for (const fs::directory_entry& e : fs::directory_iterator(oldFolder)) {
      if (!e.is_regular_file() || engine::upperAscii(e.path().extension().string()) != ".DBF") continue;
      std::error_code ec;
      if (held.count(fs::weakly_canonical(e.path(), ec).string())) continue;
      try {
        others.push_back(Table::open(e.path().string(), engine::OpenMode::Exclusive));
      } catch (const engine::InUseError&) {
        busy = e.path().string();
        break;
      } catch (const engine::EngineError&) {
        // A file that is no table of ours is copied as it is.
      }
    }
    if (!busy.empty()) {
      others.clear();
      hold.release();
    }
  }
  if (!busy.empty()) {
    result.busyTable = busy;
    return refuse("Year End needs every table of the company to itself, but another seat has the company open (" +
                      busy + " is in use). Close the company on every other seat and try again.",
                  "ORV:Error");
  }
  for (int area = 2; area <= 1000; ++area)
    if (Table* t = session.workspace().at(area)) t->flush();

  // The journal first: from here a kill is undone or finished at the next opening.
  Journal j;
  j.state = "staging";
  j.oldFolder = oldFolder;
  j.newFolder = fs::path(folder);
  j.oldStage = oldStageOf(oldFolder);
  j.newStage = newStageOf(j.newFolder);
  j.backup = backupName(oldFolder, e8);
  j.firmcd = trimmed(g.compcode);
  j.datestrt = n1;
  j.dateend = n2;
  j.yearsPath = typedFolder(request.newPath).generic_string();
  {
    const fs::path rel = j.newFolder.lexically_relative(fs::weakly_canonical(install));
    j.listed = !rel.empty() && *rel.begin() != ".." ? rel.generic_string() : folder;
  }
  // The new year is listed under the name, user and branch the company
  // selection lists the open year with.
  j.compname = trimmed(g.compname);
  j.ucode = trimmed(g.usercd);
  j.branch = session.globals().branchcode;
  if (const std::optional<ListedYear> listed = listedYear(install, g)) {
    if (!listed->compname.empty()) j.compname = listed->compname;
    if (!listed->ucode.empty()) j.ucode = listed->ucode;
    if (!listed->branch.empty()) j.branch = listed->branch;
  }
  removeFolder(j.oldStage);
  removeFolder(j.newStage);
  writeJournal(install, j);
  engine::crashStep("yearend:journalled");

  auto step = [&](const char* text) {
    if (request.progress) request.progress(text);
  };
  try {
    step("Copying the year");
    copyFolder(oldFolder, j.oldStage);
    Carry carry;
    {
      FolderSession old(install, j.oldStage, g, g.dtbegfyr, g.dtendfyr);
      step("Updating Stock....");
      (void)stock::rebuildRunningStock(old.session, e8);
      step("Updating Challan Dates");
      (void)stock::stchdtupd(old.session);
      step("Building the trial balance");
      (void)trialbld(old.session, false, e8);
      carry = readCarry(old, e8);
    }
    engine::crashStep("yearend:old-built");
    step("Wait for year ending ....");
    copyFolder(j.oldStage, j.newStage);
    engine::crashStep("yearend:new-copied");
    std::vector<Installment> dues;
    std::vector<InstallmentHeader> headers;
    {
      step("Cutting the old year");
      FolderSession old(install, j.oldStage, g, g.dtbegfyr, g.dtendfyr);
      cutOldYear(old, e8, dues, headers);
    }
    engine::crashStep("yearend:old-cut");
    {
      step("Opening the new year");
      FolderSession fresh(install, j.newStage, g, n1, n2);
      openNewYear(fresh, carry, e8, n1, dues, headers, result);
      step("Counting the new year's stock");
      // The running stock and serial marks of the new year from its own
      // documents: the opening stock and what was entered after E.
      (void)stock::rebuildRunningStock(fresh.session, "");
    }
    engine::crashStep("yearend:new-built");
  } catch (const engine::EngineError& e) {
    // A value that does not fit, a damaged table, a full disk: the copies
    // go and the old year stays as it was.
    removeFolder(j.oldStage);
    removeFolder(j.newStage);
    removeJournal(install);
    return refuse(std::string("The year end stopped and changed nothing: ") + e.what(), "ORV:Error");
  } catch (...) {
    removeFolder(j.oldStage);
    removeFolder(j.newStage);
    removeJournal(install);
    throw;
  }

  step("Putting the years in place");
  syncStage(j.oldStage);
  syncStage(j.newStage);
  j.state = "ready";
  writeJournal(install, j);
  engine::crashStep("yearend:ready");
  // The tables go back to the folder's name (the cut old year) and are
  // closed: the company is to be opened again.
  placeFolders(install, j);
  others.clear();
  hold.release();
  for (int area = 2; area <= 1000; ++area) session.workspace().close(area);
  result.done = true;
  result.newFolder = folder;
  result.backupFolder = j.backup;
  return result;
}

bool recoverYearEnd(const std::string& installFolder, std::string* report) {
  const std::string file = (fs::path(installFolder) / kJournal).string();
  if (!fs::exists(fs::symlink_status(file))) {
    // A lock file a dead year end left: taken (so its seat is gone) and
    // removed with the lock.
    if (fs::exists(fs::symlink_status(fs::path(installFolder) / kLock))) JournalLock stale(installFolder);
    return false;
  }
  JournalLock lock(installFolder);
  if (!lock.held()) return false;  // its seat is still at work
  std::string why;
  std::optional<Journal> j;
  if (isLink(file)) why = "it is a symbolic link";
  else j = readJournal(file, installFolder, why);
  if (!j && !why.empty()) {
    // Not one a year end of this installation wrote: nothing named in it is
    // touched; it is put aside for the administrator.
    const std::string aside = file + ".refused";
    ::rename(file.c_str(), aside.c_str());
    syncPath(fs::path(file).parent_path().string(), true);
    if (report)
      *report = "The year-end journal " + std::string(kJournal) + " was not acted on: " + why +
                ". It is kept as " + std::string(kJournal) + ".refused.";
    return true;
  }
  if (!j) {
    removeJournal(installFolder);
    return true;
  }
  if (j->state == "ready") {
    placeFolders(installFolder, *j);
  } else {
    // Killed before the renames: the old folder was never touched.
    removeFolder(j->oldStage);
    removeFolder(j->newStage);
    removeJournal(installFolder);
  }
  return true;
}

std::string newPathRule(const std::string& typed) {
  if (trimmed(typed).size() >= 11) return {};
  return "Invalid Path      \nThe new year's path must have at least 11 characters, for example data/DT2027.";
}

std::filesystem::path canonicalFolder(const std::filesystem::path& folder) {
  std::filesystem::path p = folder.lexically_normal();
  while (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(p, ec);
  return ec ? p : canonical;
}

}  // namespace orv::programs::accounts

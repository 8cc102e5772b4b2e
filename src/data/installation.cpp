/*
 * Builds an installation folder with its shared tables, adds company-years to it, and maintains
 * their users, rights and settings. Nothing is kept in memory between calls: each function opens
 * the table files or orv.ini it needs, changes them and closes them again. initInstallation has to
 * come first, because addCompanyYear reads the structure catalogue and the company list it makes;
 * the user, rights and settings functions then need the tables that addCompanyYear creates.
 * buildDemo runs that whole chain and fills the master tables. Refusals are thrown as
 * InstallError, a missing table as engine::FileError.
 */
#include "data/installation.h"

#include <grp.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "data/fileload.h"
#include "data/menu_tree.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "data/settings.h"
#include "engine/codepage.h"
#include "engine/error.h"
#include "engine/number.h"
#include "engine/path.h"
#include "engine/text.h"
#include "lib/session.h"
#include "lib/ui.h"

namespace orv::data {

namespace fs = std::filesystem;
using engine::Table;
using engine::Value;

const std::vector<std::string>& installationFolders() {
  static const std::vector<std::string> folders = {"controls", "emptydata", "formats", "tempdata",
                                                   "excel",    "graphics",  "progdata"};
  return folders;
}

// Takes the structures from the registry built into the program. initInstallation writes them to
// the smdata table, and addCompanyYear reads them back from there, so a new company's tables
// follow the installation's file and not this function directly.
StructureCatalogue registryCatalogue() {
  std::vector<TableStructure> tables;
  for (const auto& spec : companyTables()) tables.push_back({spec.stem, engineFields(spec)});
  return StructureCatalogue(std::move(tables));
}

namespace {

// Asks the same resolver that openExisting uses, so both agree on whether a file is there.
bool exists(const std::string& path) { return engine::resolvePath(path).has_value(); }

std::string inDir(const std::string& dir, const std::string& storedFile) {
  return (fs::path(dir) / engine::normalizePath(storedFile)).string();
}

// A name the registry lacks is a mistake in the calling code, not in the user's input, hence
// UsageError and not InstallError. The reference returned is never to a missing entry.
const TableSpec& installationTable(std::string_view name) {
  const TableSpec* spec = findInstallationTable(name);
  if (!spec) throw engine::UsageError("installation table " + std::string(name) + " is not in the registry");
  return *spec;
}

std::string installationFile(const std::string& dir, std::string_view name) {
  return inDir(dir, installationTable(name).file);
}

std::unique_ptr<Table> openExisting(const std::string& path) {
  auto resolved = engine::resolvePath(path);
  if (!resolved) throw engine::FileError("table not found: " + path);
  return Table::open(*resolved);
}

std::unique_ptr<Table> openCompanyTable(const std::string& dataFolder, const std::string& compcode,
                                        std::string_view stem) {
  return openExisting(tableFile(dataFolder, compcode, stem));
}

// Takes the current record's lock, waiting a little for another seat.
void lockCurrent(Table& table) {
  // A hundred tries with a tenth of a second between them give another seat about ten seconds
  // before the call gives up. On success the lock stays with the table, and the caller releases it
  // with unlockAll.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (table.tryLockRecord()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  throw InstallError("a record of " + table.path() + " is locked by another seat; try again later");
}

// Takes the whole table's lock, waiting a little for another seat.
void lockTable(Table& table) {
  // The same limit of about ten seconds as for a single record. grantRights holds this lock across
  // its deletions and appends.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (table.tryLockTable()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  throw InstallError(table.path() + " is locked by another seat; try again later");
}

// Appends one row with the given values (under the engine's header lock).
void appendRow(Table& table, const std::vector<std::pair<std::string, Value>>& values) {
  // The replace works on the row just appended, which is the current record at that point. Fields
  // not named in the values stay blank. Nothing is flushed here, so a caller adding many rows
  // flushes once at the end.
  table.appendBlank();
  table.replace(values);
}

// Plain ASCII tests, so the outcome does not depend on the locale. An empty text fails, which
// spares callers a separate test. A company code becomes the start of its file names, and this
// keeps separators and dots out of it.
bool lettersAndDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

bool validStoredDate(std::string_view d) {
  if (d.size() != 8 || !std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  // The digit test above has already passed, so none of these conversions can throw. Leap years
  // follow the full rule: 29 February is accepted in 2000 and 2024 and refused in 1900 and 2023.
  int year = std::stoi(std::string(d.substr(0, 4)));
  int month = std::stoi(std::string(d.substr(4, 2)));
  int day = std::stoi(std::string(d.substr(6, 2)));
  if (month < 1 || month > 12 || day < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = days[month - 1];
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) last = 29;
  return day <= last;
}

// Trims as well as raising the case, so codes put through it match whatever their padding or case:
// " admin " and "ADMIN" are the same user.
std::string upper(std::string_view text) { return engine::upperAscii(engine::trim(text)); }

// ---- installation contents

struct Schedule {
  const char* code;
  const char* name;
  int schtype;  // 1 debtors, 2 creditors, 3 capital, 4 fixed assets, 5 others
};

// The default chart: liabilities (A), assets (B), trading account (C),
// profit and loss account (D).
const Schedule kDefaultChart[] = {
    {"A01", "CAPITAL ACCOUNT", 3},       {"A02", "LOANS (LIABILITY)", 5},
    {"A03", "SUNDRY CREDITORS", 2},      {"A04", "DUTIES & TAXES", 5},
    {"A05", "PROVISIONS", 5},            {"B01", "FIXED ASSETS", 4},
    {"B02", "SUNDRY DEBTORS", 1},        {"B03", "CASH & BANK BALANCES", 5},
    {"B04", "LOANS & ADVANCES (ASSET)", 5}, {"B05", "DEPOSITS (ASSET)", 5},
    {"C01", "SALES ACCOUNTS", 5},        {"C02", "PURCHASE ACCOUNTS", 5},
    {"C03", "DIRECT EXPENSES", 5},       {"C04", "DIRECT INCOMES", 5},
    {"D01", "INDIRECT EXPENSES", 5},     {"D02", "INDIRECT INCOMES", 5},
};

// The row number and the state code are separate fields. They agree for the first 38 rows, but the
// last row is number 39 with code 97, so one cannot stand in for the other.
struct State {
  int sn;
  const char* name;
  const char* tincode;
};

// The GST state codes.
const State kStates[] = {
    {1, "JAMMU AND KASHMIR", "01"},   {2, "HIMACHAL PRADESH", "02"},
    {3, "PUNJAB", "03"},              {4, "CHANDIGARH", "04"},
    {5, "UTTARAKHAND", "05"},         {6, "HARYANA", "06"},
    {7, "DELHI", "07"},               {8, "RAJASTHAN", "08"},
    {9, "UTTAR PRADESH", "09"},       {10, "BIHAR", "10"},
    {11, "SIKKIM", "11"},             {12, "ARUNACHAL PRADESH", "12"},
    {13, "NAGALAND", "13"},           {14, "MANIPUR", "14"},
    {15, "MIZORAM", "15"},            {16, "TRIPURA", "16"},
    {17, "MEGHALAYA", "17"},          {18, "ASSAM", "18"},
    {19, "WEST BENGAL", "19"},        {20, "JHARKHAND", "20"},
    {21, "ODISHA", "21"},             {22, "CHHATTISGARH", "22"},
    {23, "MADHYA PRADESH", "23"},     {24, "GUJARAT", "24"},
    {25, "DAMAN AND DIU", "25"},      {26, "DADRA AND NAGAR HAVELI AND DAMAN AND DIU", "26"},
    {27, "MAHARASHTRA", "27"},        {28, "ANDHRA PRADESH (OLD)", "28"},
    {29, "KARNATAKA", "29"},          {30, "GOA", "30"},
    {31, "LAKSHADWEEP", "31"},        {32, "KERALA", "32"},
    {33, "TAMIL NADU", "33"},         {34, "PUDUCHERRY", "34"},
    {35, "ANDAMAN AND NICOBAR ISLANDS", "35"}, {36, "TELANGANA", "36"},
    {37, "ANDHRA PRADESH", "37"},     {38, "LADAKH", "38"},
    {39, "OTHER TERRITORY", "97"},
};

void createInstallationTable(const std::string& dir, const TableSpec& spec) {
  std::string file = inDir(dir, spec.file);
  // An existing table is left exactly as it is, which lets init run again over a working
  // installation without adding the default rows a second time or undoing changes to them.
  if (exists(file)) return;
  auto table = Table::create(file, engineFields(spec));
  if (spec.stem == "sch") {
    for (const auto& s : kDefaultChart)
      appendRow(*table, {{"code", s.code}, {"name", s.name}, {"schtype", s.schtype}});
  } else if (spec.stem == "states") {
    for (const auto& s : kStates)
      appendRow(*table, {{"sn", s.sn}, {"name", s.name}, {"tincode", s.tincode}});
  }
  table->flush();
}

}  // namespace

// Copies templates from two subfolders of the source: those under "company" get the company code
// in front of their name, those under "common" keep theirs. For company DT, a file "bill.xlsx"
// under "company" becomes "DTbill.xlsx", so several companies can share one formats folder. A
// subfolder that does not exist is passed over.
void installTemplates(const std::string& dir, const std::string& compcode, const std::string& from) {
  const fs::path source = from.empty() ? fs::path(ORV_FORMATS_DIR) : fs::path(from);
  for (const auto& [sub, prefix] : {std::pair<const char*, std::string>{"company", compcode}, {"common", ""}}) {
    std::error_code ec;
    if (!fs::is_directory(source / sub, ec)) continue;
    for (const auto& entry : fs::directory_iterator(source / sub)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".xlsx") continue;
      const fs::path target = fs::path(dir) / "formats" / (prefix + entry.path().filename().string());
      // A template already in place is kept, so one that a company has changed survives when its
      // next year is added.
      if (fs::exists(target, ec)) continue;
      // The error code is not tested here: if the folder could not be made, the copy that follows
      // fails and reports it.
      fs::create_directories(target.parent_path(), ec);
      if (!fs::copy_file(entry.path(), target, ec) || ec) {
        throw InstallError("cannot copy " + entry.path().string() + " to " + target.string());
      }
    }
  }
}

// An empty name stands for the effective group of the running process. Callers also use this
// function as a plain test before they write anything, ignoring the result and relying on the
// exception for an unknown name.
unsigned installationGroup(const std::string& name) {
  if (name.empty()) return static_cast<unsigned>(::getegid());
  if (const group* g = ::getgrnam(name.c_str())) return static_cast<unsigned>(g->gr_gid);
  throw InstallError("no group is called '" + name + "'");
}

namespace {

void shareOne(const fs::path& path, bool folder, gid_t gid) {
  struct stat st {};
  // lstat looks at the link itself, so a symbolic link is skipped and whatever it points to keeps
  // its group and mode. A path that has gone in the meantime is skipped too, without an error.
  if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
  if (st.st_uid != ::geteuid() && ::geteuid() != 0) return;  // another user's: theirs to share
  // The owner argument of -1 leaves the owner unchanged. The call is made just when the group
  // differs, so a second run over a shared folder has nothing to do here.
  if (st.st_gid != gid && ::lchown(path.c_str(), static_cast<uid_t>(-1), gid) != 0)
    throw InstallError("cannot give " + path.string() + " to the installation's group (" +
                       std::strerror(errno) + "); is the user a member of it?");
  // Owner and group may read and write, others get nothing. The extra bit on folders makes files
  // created in them later take the folder's group, so tables made by one user stay reachable for
  // the rest.
  const mode_t mode = folder ? 02770 : 0660;
  // The comparison covers the special bits as well: a folder at 0770 still differs from 02770 and
  // is changed.
  if ((st.st_mode & 07777) != mode && ::chmod(path.c_str(), mode) != 0)
    throw InstallError("cannot set the mode of " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

void shareInstallationFolder(const std::string& root, unsigned gidValue) {
  const gid_t gid = static_cast<gid_t>(gidValue);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return;
  // The walk below yields what is inside the folder but not the folder itself, so it is handled
  // first.
  shareOne(root, true, gid);
  // Links to folders are not followed, which keeps the walk inside the tree. The first error ends
  // the loop and is thrown after it; entries already passed keep their new group and mode, and
  // calling again is harmless because shareOne changes what differs and nothing else.
  for (fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code kind;
    if (it->is_symlink(kind)) continue;
    shareOne(it->path(), it->is_directory(kind), gid);
  }
  if (ec) throw InstallError("cannot walk " + root + ": " + ec.message());
}

// Can be repeated on an existing installation: folders, tables and the catalogue that are already
// there stay, missing ones are added, and the sharing is applied to the whole tree again. Sharing
// comes last so that it covers everything made in this run.
void initInstallation(const std::string& dir, const std::string& groupName) {
  if (dir.empty()) throw InstallError("no installation folder given");
  installationGroup(groupName);  // an unknown group is refused before anything is made
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw InstallError("cannot create " + dir + ": " + ec.message());
  for (const auto& folder : installationFolders()) {
    fs::create_directories(fs::path(dir) / folder, ec);
    if (ec) throw InstallError("cannot create " + (fs::path(dir) / folder).string() + ": " + ec.message());
  }
  for (const auto& spec : installationTables()) {
    // The catalogue must not be created empty by this loop: the exists test after it would then
    // find the file and skip writing the structures, and addCompanyYear would have none to read.
    if (spec.stem == "smdata") continue;
    createInstallationTable(dir, spec);
  }
  std::string catalogue = installationFile(dir, "smdata");
  if (!exists(catalogue)) registryCatalogue().write(catalogue);
  shareInstallationFolder(dir, installationGroup(groupName));
}

// Creates the tables a company still lacks and returns their stems; ones already present are not
// opened. Called for a company that has part of its tables, it completes the set.
std::vector<std::string> createCompanyTables(const StructureCatalogue& catalogue,
                                             const std::string& dataFolder,
                                             const std::string& compcode) {
  std::vector<std::string> created;
  for (const auto& structure : catalogue.tables()) {
    std::string file = tableFile(dataFolder, compcode, structure.stem);
    if (exists(file)) continue;
    // Exclusive: a table another seat made meanwhile is opened, never truncated.
    auto table = Table::openOrCreate(file, structure.fields);
    // Tags come from the registry, not the catalogue. A structure whose stem the registry does not
    // know still becomes a table, but without tags.
    if (const TableSpec* spec = findTable(structure.stem); spec && !spec->tags.empty())
      table->defineTags(engineTags(*spec));
    table->flush();
    created.push_back(structure.stem);
  }
  return created;
}

namespace {

// A yes/no line "key=1" of the installation's orv.ini.
bool iniSwitch(const std::string& dir, std::string_view key) {
  // The first line with the key decides and later ones are not read. Key and value are trimmed and
  // compared without regard to case, so "AllowOutside = yes" switches on. A missing file, a
  // missing key or another value all count as no.
  std::ifstream in(fs::path(dir) / "orv.ini");
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (!engine::equalsIgnoreCase(engine::trim(std::string_view(line).substr(0, eq)), key)) continue;
    const std::string value = engine::upperAscii(engine::trim(std::string_view(line).substr(eq + 1)));
    return value == "1" || value == "Y" || value == "YES";
  }
  return false;
}

}  // namespace

bool outsideDataAllowed(const std::string& dir) { return iniSwitch(dir, "allowoutside"); }
bool outsideTemplatesAllowed(const std::string& dir) { return iniSwitch(dir, "outsidetemplates"); }

void checkCompanyCode(std::string_view code) {
  const TableSpec& list = installationTable("actyears");
  std::string firmcd(engine::trim(code));
  if (!lettersAndDigits(firmcd))
    throw InstallError("the company code must be letters and digits: '" + std::string(code) + "'");
  // The limit is the width of the firmcd field in the company list, so it follows the registry if
  // that field is ever widened. The length is measured after trimming.
  if (const FieldSpec* f = list.field("firmcd"); f && static_cast<int>(firmcd.size()) > f->width)
    throw InstallError("the company code '" + firmcd + "' is longer than " + std::to_string(f->width) +
                       " characters");
}

// Turns a folder as typed or stored into the path to use: relative ones are taken from the
// installation folder, the result is normalised and has no closing slash. Unless outside folders
// are allowed, it must lie in the installation or be that folder itself.
std::string checkDataFolder(const std::string& dir, std::string_view stored, bool allowOutside) {
  const std::string text(engine::trim(stored));
  if (text.empty()) throw InstallError("no data folder given");
  const fs::path given(engine::normalizePath(text));
  // This has to happen before lexically_normal, which would fold such a step away and hide it.
  // Even "data/../DT" is refused, although it would end up inside the installation.
  for (const fs::path& step : given)
    if (step == "..") throw InstallError("the data folder '" + text + "' may not hold a \"..\" step");
  fs::path data = given.is_relative() ? fs::path(dir) / given : given;
  data = data.lexically_normal();
  if (!allowOutside) {
    // Inside the installation: compared with links resolved as far as the
    // folders exist, so a link cannot lead out of it either (a relative
    // folder through a symbolic link inside the installation included).
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::absolute(dir, ec), ec);
    const fs::path where = fs::weakly_canonical(data, ec);
    // The paths are compared step by step, not as text: with the installation in /srv/orv, a
    // folder /srv/orv2 shares the first letters but differs in its second step and is refused. The
    // folder lies inside when every step of the root was matched. An error while resolving also
    // refuses it.
    const auto [end, _] = std::mismatch(root.begin(), root.end(), where.begin(), where.end());
    if (ec || end != root.end())
      throw InstallError("the data folder '" + text + "' lies outside the installation " + dir +
                         " (allow it with add-year --allow-outside)");
  }
  // Normalising keeps a closing slash, and without this "data/DT" and "data/DT/" would be two
  // different paths in later comparisons. A lone "/" is left whole.
  std::string path = data.string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Checks everything it can before it writes, then creates the folder, tables and templates, and
// adds the row to the company list after those have succeeded. A failure on the way therefore
// leaves files behind but no listed year that lacks its tables; a second attempt picks up the
// tables and templates already made.
void addCompanyYear(const std::string& dir, const CompanyYear& year) {
  std::string firmcd(engine::trim(year.firmcd));
  checkCompanyCode(firmcd);
  if (!year.group.empty()) installationGroup(year.group);  // refused before anything is made
  if (engine::trim(year.compname).empty()) throw InstallError("no company name given");
  if (!validStoredDate(year.datestrt) || !validStoredDate(year.dateend))
    throw InstallError("the year's first and last days must be real dates");
  // Both dates are eight digits in the order year, month, day, so comparing them as text gives
  // their order in time. Equal dates are refused as well.
  if (year.dateend <= year.datestrt) throw InstallError("the year must end after it starts");
  if (engine::trim(year.datapath).empty()) throw InstallError("no data folder given");
  if (year.f_mbrnch.size() != 6 || !lettersAndDigits(year.f_mbrnch))
    throw InstallError("the branch must be a six-digit branch code");

  std::string catalogueFile = installationFile(dir, "smdata");
  std::string listFile = installationFile(dir, "actyears");
  if (!exists(catalogueFile) || !exists(listFile))
    throw InstallError(dir + " is not an installation folder (run init first)");

  const std::string datapath = checkDataFolder(dir, year.datapath, year.allowOutside);
  const fs::path data(datapath);
  if (year.allowOutside && !outsideDataAllowed(dir)) {
    // The program checks the list as this tool does: tell it too.
    std::ofstream ini(fs::path(dir) / "orv.ini", std::ios::app);
    ini << "allowoutside=1\n";
    if (!ini) throw InstallError("cannot write " + (fs::path(dir) / "orv.ini").string());
  }

  // A folder given relative is listed relative to the installation, so the
  // installation can be moved (or reached from another folder) as a whole.
  const fs::path given = fs::path(engine::normalizePath(std::string(engine::trim(year.datapath)))).lexically_normal();
  // "data/DT2024/" is listed as "data/DT2024", while the tables go to that folder under the
  // installation. An absolute folder is listed as checkDataFolder returned it.
  std::string listed = given.is_relative() ? given.string() : datapath;
  while (listed.size() > 1 && listed.back() == '/') listed.pop_back();
  auto years = openExisting(listFile);
  for (years->goTop(); !years->eof(); years->skip()) {
    const fs::path stored(engine::normalizePath(years->trimmed("datapath")));
    // Code and folder must both match for a refusal. The same company may have further years in
    // other folders, and two companies may share one folder because their file names start with
    // different codes. A relative entry is joined to the installation folder before it is
    // compared.
    if (engine::equalsIgnoreCase(years->trimmed("firmcd"), firmcd) &&
        (stored.is_relative() ? fs::path(dir) / stored : stored).lexically_normal() == data)
      throw InstallError("company " + firmcd + " already has a year in " + datapath);
  }

  std::error_code ec;
  fs::create_directories(data, ec);
  if (ec) throw InstallError("cannot create " + datapath + ": " + ec.message());
  // The structures are read from the installation's own catalogue file, so a change made there
  // reaches each company added later.
  createCompanyTables(StructureCatalogue::read(catalogueFile), datapath, firmcd);
  installTemplates(dir, firmcd);  // the company's print templates

  appendRow(*years, {{"compname", std::string(engine::trim(year.compname))},
                     {"firmcd", firmcd},
                     {"datestrt", Value::date(year.datestrt)},
                     {"dateend", Value::date(year.dateend)},
                     {"datapath", listed},
                     {"ucode", upper(year.ucode)},
                     {"f_mbrnch", year.f_mbrnch}});
  years->flush();
  years.reset();

  // The year's folder and the list shared with the installation's group.
  struct stat st {};
  // A group given by name wins; otherwise the year gets the group the installation folder already
  // has, and the process's own group if that folder cannot be read.
  const unsigned gid = !year.group.empty()           ? installationGroup(year.group)
                       : ::stat(dir.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_gid)
                                                       : installationGroup({});
  shareInstallationFolder(datapath, gid);
  // The folders made on the way to it inside the installation ("data").
  const fs::path root = fs::path(dir).lexically_normal();
  // Climbs from the year's folder towards the installation folder and stops there. For
  // /srv/orv/data/DT2024 it shares /srv/orv/data, then meets /srv/orv, whose relative path is ".",
  // and ends. For a year outside the installation the relative path begins with "..", so the
  // folders above it are left alone.
  for (fs::path p = data.parent_path(); !p.empty() && p != p.parent_path(); p = p.parent_path()) {
    const fs::path rel = p.lexically_relative(root);
    if (rel.empty() || rel == "." || *rel.begin() == "..") break;
    shareOne(p, true, static_cast<gid_t>(gid));
  }
  shareInstallationFolder((fs::path(dir) / "controls").string(), gid);
  // The templates just copied keep their source's mode until shared.
  shareInstallationFolder((fs::path(dir) / "formats").string(), gid);
  std::error_code iniEc;
  // The file lies directly in the installation folder, which none of the walks above covers, and
  // it may have been created by this very call.
  if (fs::exists(fs::path(dir) / "orv.ini", iniEc)) shareOne(fs::path(dir) / "orv.ini", false, static_cast<gid_t>(gid));
}

// Adds a user or changes an existing one. No password given leaves the stored hash as it is, while
// an empty password stores an empty hash, after which checkPassword accepts nothing but an empty
// password. An empty name leaves an existing user's name unchanged.
void setUser(const std::string& dataFolder, const std::string& compcode, const std::string& code,
             const std::string& name, const std::optional<std::string>& password) {
  std::string ucode = upper(code);
  if (ucode.empty()) throw InstallError("no user code given");
  const TableSpec* spec = findTable("unames");
  if (const FieldSpec* f = spec->field("code"); static_cast<int>(ucode.size()) > f->width)
    throw InstallError("the user code '" + ucode + "' is longer than " + std::to_string(f->width) + " characters");

  std::string hash;
  if (password && !password->empty()) {
    if (sodium_init() < 0) throw InstallError("the password library cannot start");
    char out[crypto_pwhash_STRBYTES];
    // The hashing is slow by design, so it is done before the table is opened and no record stays
    // locked meanwhile. The result is a text that carries its own random salt and cost settings,
    // so the same password gives a different text each time.
    if (crypto_pwhash_str(out, password->data(), password->size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
      throw InstallError("not enough memory to hash the password");
    hash = out;
  }

  auto users = openCompanyTable(dataFolder, compcode, "unames");
  bool found = false;
  // Reads row by row and compares through upper, so codes stored in small letters are found too.
  // Leaving the loop at the match keeps that row current, and the lock and the replace below
  // depend on it.
  for (users->goTop(); !users->eof(); users->skip())
    if (upper(users->trimmed("code")) == ucode) {
      found = true;
      break;
    }
  if (!found) {
    // The new row stays current after this, so the replace below fills in its remaining fields. An
    // existing row is locked instead, because another seat may be changing it.
    appendRow(*users, {{"code", ucode}});
  } else {
    lockCurrent(*users);
  }
  std::vector<std::pair<std::string, Value>> values;
  if (!name.empty() || !found) values.push_back({"name", std::string(engine::trim(name))});
  if (password) values.push_back({"pwhash", hash});
  if (!values.empty()) users->replace(values);
  users->unlockAll();
  users->flush();
}

// The first row with the user's code decides. Without a stored hash the password must be empty
// too; an unknown user, or a password library that does not start, gives false. A missing users
// table throws instead.
bool checkPassword(const std::string& dataFolder, const std::string& compcode, const std::string& code,
                   const std::string& password) {
  auto users = openCompanyTable(dataFolder, compcode, "unames");
  std::string ucode = upper(code);
  for (users->goTop(); !users->eof(); users->skip()) {
    if (upper(users->trimmed("code")) != ucode) continue;
    std::string hash = users->trimmed("pwhash");
    if (hash.empty()) return password.empty();
    if (sodium_init() < 0) return false;
    // Salt and cost are read from the stored text, so hashes made with other limits than those in
    // setUser can still be checked.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
  }
  return false;
}

// Gives a user one level on one menu item, or on every item when the id is "all". Rights are
// replaced, not added to: a user with rows at levels 3 and 5 for an item ends up with a single row
// at the new level. The meaning of the six levels is spelled out in levelsText.
void grantRights(const std::string& dataFolder, const std::string& compcode, const std::string& ucode,
                 const std::string& menuid, int level) {
  if (level < 1 || level > 6) throw InstallError("the level must be 1 to 6");
  std::string user = upper(ucode);
  if (user.empty()) throw InstallError("no user code given");
  std::vector<const MenuItem*> items;
  for (const auto& item : menuItems())
    if (menuid == "all" || menuid == item.menuid) items.push_back(&item);
  if (items.empty()) throw InstallError("no menu item has the id '" + menuid + "'");

  auto rights = openCompanyTable(dataFolder, compcode, "udata");
  // The lock covers all the items, so another seat cannot slip in a row between the deletion of
  // the old rights and the append of the new one.
  lockTable(*rights);
  for (const MenuItem* item : items) {
    for (rights->goTop(); !rights->eof(); rights->skip())
      if (engine::trim(rights->text("ucode")) == user && engine::trim(rights->text("fcd")) == item->menuid)
        rights->deleteRecord();
    appendRow(*rights, {{"ucode", user}, {"fcd", item->menuid}, {"lv", level}, {"und", item->under}});
  }
  rights->unlockAll();
  rights->flush();
}

// Gathers a user's rows into one entry for each menu id, since the table may hold several levels
// for the same item. The entries are then put in menu order, and the levels within each are sorted
// and free of duplicates.
std::vector<UserRight> userRights(const std::string& dataFolder, const std::string& compcode,
                                  const std::string& ucode) {
  const std::string user = upper(ucode);
  std::vector<UserRight> found;
  auto rights = openCompanyTable(dataFolder, compcode, "udata");
  for (rights->goTop(); !rights->eof(); rights->skip()) {
    if (engine::trim(rights->text("ucode")) != user) continue;
    const std::string id(engine::trim(rights->text("fcd")));
    const double lv = rights->number("lv");
    auto at = std::find_if(found.begin(), found.end(), [&](const UserRight& r) { return r.menuid == id; });
    // Inserting may move the whole vector, so the position is taken from what insert returns and
    // stays valid for the lines below.
    if (at == found.end()) at = found.insert(found.end(), UserRight{id, "", {}});
    const int level = static_cast<int>(lv);
    // A level with a fraction is dropped: 2.5 becomes 2 as an integer and no longer equals the
    // stored number. The menu id keeps its entry even when it ends up with no level at all.
    if (level == lv && std::find(at->levels.begin(), at->levels.end(), level) == at->levels.end())
      at->levels.push_back(level);
  }
  // Menu order first, then the ids the menu does not know.
  std::vector<UserRight> ordered;
  // Marks the entries already placed. It keeps an id that the menu holds twice from being listed
  // twice, and it shows which entries are left over for the end of the list.
  std::vector<bool> taken(found.size(), false);
  for (const MenuItem& item : menuItems()) {
    for (size_t i = 0; i < found.size(); ++i) {
      if (taken[i] || found[i].menuid != item.menuid) continue;
      taken[i] = true;
      // An item with an empty caption is shown by its description. Ids the menu does not know keep
      // the empty caption they were given above.
      found[i].caption = *item.caption ? item.caption : item.description;
      ordered.push_back(found[i]);
    }
  }
  for (size_t i = 0; i < found.size(); ++i)
    if (!taken[i]) ordered.push_back(found[i]);
  for (UserRight& r : ordered) std::sort(r.levels.begin(), r.levels.end());
  return ordered;
}

// Levels 3 and 5 give "3 add, 5 view". The name list has a blank at index 0 so that a level is its
// own index; a number outside 1 to 6 is written without a name.
std::string levelsText(const std::vector<int>& levels) {
  static const char* const kNames[] = {"", "all", "none", "add", "edit", "view", "add and edit"};
  std::string out;
  for (int level : levels) {
    if (!out.empty()) out += ", ";
    out += std::to_string(level);
    if (level >= 1 && level <= 6) out += std::string(" ") + kNames[level];
  }
  return out;
}

namespace {

// The installation tool has no screen: what the settings code would show is
// written to the standard error stream, and questions take their preselection.
class ConsoleUi : public Ui {
 public:
  MsgAnswer message(const std::string& text, const std::string& title, MsgIcon, MsgButtons,
                    int) override {
    std::cerr << title << ": " << text << "\n";
    return MsgAnswer::Ok;
  }
  bool question(const std::string&, const std::string&, bool preselectedYes) override {
    return preselectedYes;
  }
  bool wait(const std::string& text, double seconds) override {
    std::cerr << text << "\n";
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return false;
  }
  std::optional<std::string> chooseFile(const FileChoice&) override { return std::nullopt; }
  void openDocument(const std::string&) override {}
  void releasePopup(const std::string&) override {}
  ScreenPoint pointer() override { return {}; }
};

// The stored value of a setting typed as text, or InstallError.
Value parseSettingValue(const SettingDef& def, const std::string& text) {
  std::string t(engine::trim(text));
  switch (def.type) {
    case SettingType::YesNo: {
      std::string u = engine::upperAscii(t);
      if (u == "Y" || u == "YES" || u == "T" || u == "1") return Value(1);
      if (u == "N" || u == "NO" || u == "F" || u == "0") return Value(0);
      throw InstallError("setting " + std::string(def.key) + " takes Y or N, not '" + text + "'");
    }
    case SettingType::Date: {
      // An empty date is valid and stored as eight blanks, so a date setting can be cleared.
      if (t.empty()) return Value(std::string(8, ' '));
      std::string stored = t;
      // Slashes in the third and sixth place mark the dd/mm/yyyy form: "01/07/2017" is put
      // together again as "20170701". A text already in the stored form passes through unchanged,
      // and both go through the same date test.
      if (t.size() == 10 && t[2] == '/' && t[5] == '/')
        stored = t.substr(6, 4) + t.substr(3, 2) + t.substr(0, 2);
      if (!validStoredDate(stored))
        throw InstallError("setting " + std::string(def.key) + " takes a date dd/mm/yyyy, not '" + text + "'");
      return Value(stored);
    }
    case SettingType::Text:
      return Value(t);
    case SettingType::Number: {
      bool digits = !t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '-';
      });
      if (!digits) throw InstallError("setting " + std::string(def.key) + " takes a number, not '" + text + "'");
      return Value(engine::parseNumber(t));
    }
  }
  throw InstallError("setting " + std::string(def.key) + " has an unknown type");
}

// Each settings row has a separate value field for each type. The value parseSettingValue returns
// must suit the field named here, so a new setting type has to be added to both functions.
const char* valueField(SettingType type) {
  switch (type) {
    case SettingType::YesNo: return "lvalue";
    case SettingType::Date: return "dvalue";
    case SettingType::Text: return "cvalue";
    case SettingType::Number: return "nvalue";
  }
  return "cvalue";
}

}  // namespace

// The key and the value are checked before the table is opened, so a mistyped value changes
// nothing in the company's files.
void setCompanySetting(const std::string& dataFolder, const std::string& compcode, const std::string& key,
                       const std::string& value) {
  const SettingDef* def = findSetting(key);
  if (!def) throw InstallError("no setting has the key '" + key + "'");
  Value stored = parseSettingValue(*def, value);

  std::string file = tableFile(dataFolder, compcode, "psetup");
  auto resolved = engine::resolvePath(file);
  if (!resolved) throw engine::FileError("table not found: " + file);
  {
    // Adds the rows a company lacks, with their defaults.
    ConsoleUi ui;
    // checksetup works on a session with the settings table open under its alias, so a temporary
    // one is set up for it. The braces end that session before the table is opened again below,
    // where the search can then find rows that were just added.
    Session session(ui);
    session.workspace().open(*resolved, "psetup", 65);
    CompanyGlobals globals;
    checksetup(session, globals);
  }
  auto settings = Table::open(*resolved);
  for (settings->goTop(); !settings->eof(); settings->skip()) {
    if (upper(settings->trimmed("mvar")) != def->key) continue;
    lockCurrent(*settings);
    // Just the field that belongs to the setting's type is written; the other value fields of the
    // row stay as they were.
    settings->replace(valueField(def->type), stored);
    settings->unlockAll();
    settings->flush();
    return;
  }
  throw InstallError("the settings table of " + compcode + " has no row for " + std::string(def->key));
}

// ---- the demo

namespace {

// The last three fields have defaults, so an account that is not a party to an invoice can end its
// row after the GSTIN.
struct Account {
  const char* code;
  const char* name;
  const char* schedule;
  int atype;
  const char* city;
  const char* gstin;
  // The particulars a tax invoice shows of its buyer.
  const char* add1 = "";
  const char* add2 = "";
  const char* state = "";  // mstate code: the state's number in six digits
};

// The schedule codes must exist in the chart that buildDemo copies into the company. S00001,
// P00001 and G00001 are also named by the demo's tax categories, so renaming one of these accounts
// means changing it there too.
const Account kDemoAccounts[] = {
    {"C01BBB", "CASH A/C", "B03", 1, "", ""},
    {"B01BBB", "STATE BANK OF INDIA", "B03", 1, "", ""},
    {"C00001", "CAPITAL A/C", "A01", 1, "", ""},
    {"S00001", "SALES A/C", "C01", 1, "", ""},
    {"P00001", "PURCHASE A/C", "C02", 1, "", ""},
    {"G00001", "GST PAYABLE A/C", "A04", 5, "", ""},
    {"R00001", "ROUND OFF A/C", "D01", 19, "", ""},
    {"D00001", "DISCOUNT A/C", "D01", 3, "", ""},
    {"F00001", "FREIGHT A/C", "C03", 6, "", ""},
    // Each party has a GSTIN of its own (the company's is 27AAPFU0939F1ZV);
    // MEHTA TELECOM is an unregistered buyer.
    {"A00001", "ANAND MOBILE CENTRE", "B02", 1, "PUNE", "27AABFA5123K1ZO", "SHOP 4, FC ROAD", "SHIVAJINAGAR",
     "000027"},
    {"M00001", "MEHTA TELECOM", "B02", 1, "MUMBAI", "", "22 LAMINGTON ROAD", "GRANT ROAD", "000027"},
    {"K00001", "KAPOOR DISTRIBUTORS", "A03", 1, "DELHI", "07AAGFK4455R1ZO", "B-14 NEHRU PLACE", "",
     "000007"},
    // A retailer whose dues are followed bill by bill; its opening bills
    // are the demo's openings (programs/accounts/demo_openings).
    {"H00001", "HARSH ELECTRONICS", "B02", 1, "PUNE", "", "12 LAXMI ROAD", "", "000027"},
};

struct Book {
  const char* code;
  const char* name;
  const char* schedule;
};

// The first letter of a book's code counts: buildDemo marks the books beginning with S or P as GST
// books.
const Book kDemoBooks[] = {
    {"C01", "CASH BOOK", "B03"},
    {"B01", "STATE BANK OF INDIA", "B03"},
    {"J01", "JOURNAL", ""},
    {"S01", "SALES", "C01"},
    {"P01", "PURCHASE", "C02"},
};

struct TaxCategory {
  const char* code;
  const char* name;
  double rate;
};

const TaxCategory kDemoTaxes[] = {
    // A tax category's code begins with its kind: T taxable, F tax free.
    {"T01", "GST 18%", 18}, {"T02", "GST 12%", 12}, {"T03", "GST 5%", 5}, {"F04", "EXEMPT", 0}};

struct Product {
  const char* code;
  const char* name;
  const char* tax;
  const char* hsn;
};

// The third value is the code of a row in kDemoTaxes. Unit, pack and make are the same for every
// product and are filled in by buildDemo.
const Product kDemoProducts[] = {
    {"M00001", "MOBILE HANDSET BASIC", "T02", "85171300"},
    {"S00001", "SMART PHONE 128GB", "T02", "85171300"},
    {"C00001", "MOBILE CHARGER", "T01", "85044030"},
    {"E00001", "EARPHONES WIRED", "T01", "85183000"},
    {"B00001", "BATTERY 4000MAH", "T01", "85076000"},
};

// The current financial year: 1 April to 31 March.
std::pair<std::string, std::string> currentFinancialYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int year = local.tm_year + 1900;
  // The month is counted from 0 and the year from 1900, hence the corrections. In February 2025
  // the month is 2, below 4, so the year began in 2024 and the result is "20240401" and
  // "20250331". The machine's local date is used.
  int first = local.tm_mon + 1 >= 4 ? year : year - 1;
  return {std::to_string(first) + "0401", std::to_string(first + 1) + "0331"};
}

}  // namespace

// Tests whether a demo can be built in the folder without creating anything, and returns the
// absolute path without a closing slash. An installation that was initialised but has no
// company-years yet is accepted.
std::string demoFolder(const std::string& given) {
  if (engine::trim(given).empty()) throw InstallError("no folder given for the demo installation");
  std::error_code ec;
  const fs::path dir = fs::absolute(fs::path(given), ec).lexically_normal();
  if (ec) throw InstallError("cannot find the folder " + given + ": " + ec.message());
  std::string text = dir.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) throw InstallError(text + " is not a folder");
  const std::string listFile = (dir / "controls" / "actyears.dbf").string();
  if (exists(listFile)) {
    auto years = openExisting(listFile);
    if (years->count() > 0) throw InstallError(text + " already holds an installation with company-years");
  }
  // The folder or the nearest folder above it that exists must take files.
  fs::path existing = dir;
  // If /tmp/a/demo is wanted and just /tmp exists, the climb ends at /tmp and that folder is
  // tested. The last condition stops it at the root, whose parent is itself.
  while (!existing.empty() && !fs::exists(existing, ec) && existing != existing.parent_path())
    existing = existing.parent_path();
  if (!fs::is_directory(existing, ec))
    throw InstallError("cannot create the demo installation in " + text + ": " + existing.string() +
                       " is not a folder");
  // Making an entry in a folder takes both write and search permission, so both are asked for.
  if (::access(existing.c_str(), W_OK | X_OK) != 0)
    throw InstallError("cannot create the demo installation in " + text + ": " + existing.string() +
                       " cannot be written");
  return text;
}

// The steps build on each other: the installation, then the company-year with its empty tables,
// then user, rights and settings, and last the master rows. demoFolder refuses an installation
// that already lists a year, so these rows are not added a second time to a finished demo.
void buildDemo(const std::string& given) {
  // Checked before anything is written; made absolute so that nothing
  // depends on the folder the tool was started from.
  const std::string dir = demoFolder(given);
  initInstallation(dir);

  // The demo opens on the inventory menu (the sales and purchase books and
  // the stock documents); the selector is the installation's start-up
  // setting, which orv.ini changes.
  fs::path ini = fs::path(dir) / "orv.ini";
  // An orv.ini that is already there is kept with whatever start-up settings it holds.
  if (!fs::exists(ini)) {
    std::ofstream out(ini);
    out << "; Start-up settings of this installation.\n"
           "; softrun chooses the menu group: 1 or 2 inventory, 3 masters, 4 or 5 accounts,\n"
           "; 6 utilities, 7 shares and insurance.\n"
           "softrun=1\n";
    if (!out) throw InstallError("cannot write " + ini.string());
  }

  auto [start, end] = currentFinancialYear();
  CompanyYear year;
  year.compname = "DEMO TRADERS";
  year.firmcd = "DT";
  year.datestrt = start;
  year.dateend = end;
  // With a year starting on "20240401" this is "data/DT2024". Being relative, it is listed
  // relative to the installation, and the full path for the calls below is put together again from
  // the same two parts.
  year.datapath = "data/DT" + start.substr(0, 4);
  year.ucode = "ADMIN";
  addCompanyYear(dir, year);
  std::string data = (fs::path(dir) / year.datapath).lexically_normal().string();

  setUser(data, "DT", "ADMIN", "ADMINISTRATOR", std::nullopt);
  grantRights(data, "DT", "ADMIN", "all", 1);
  // The values go through the same parser as typed ones, so "Y" is stored as 1 and the date as
  // "20170701". The first of these calls also adds the settings rows the new company lacks.
  setCompanySetting(data, "DT", "CADDR", "12 MARKET ROAD");
  setCompanySetting(data, "DT", "CCITY", "PUNE");
  setCompanySetting(data, "DT", "CGSTIN", "27AAPFU0939F1ZV");
  setCompanySetting(data, "DT", "GSTAPPLY", "Y");
  setCompanySetting(data, "DT", "GSTDATE", "01/07/2017");

  {
    // The company gets its own copy of the installation's chart. The schedule codes in the
    // accounts and books below refer to these rows.
    auto chart = openExisting(installationFile(dir, "sch"));
    auto schedules = openCompanyTable(data, "DT", "msch");
    schedules->appendFrom(*chart);
    schedules->flush();
  }
  {
    auto accounts = openCompanyTable(data, "DT", "mas");
    for (const auto& a : kDemoAccounts)
      appendRow(*accounts, {{"code", a.code}, {"name", a.name}, {"f_msch", a.schedule}, {"atype", a.atype},
                            {"city", a.city}, {"gstin", a.gstin}, {"add1", a.add1}, {"add2", a.add2},
                            {"f_mstate", a.state}});
    accounts->flush();
  }
  {
    auto books = openCompanyTable(data, "DT", "mbook");
    for (const auto& b : kDemoBooks)
      // The sales and purchase books are GST books, as the demo is in the GST era.
      appendRow(*books, {{"code", b.code}, {"name", b.name}, {"f_msch", b.schedule}, {"f_mbrnch", "000000"},
                         {"bktype", 1}, {"cmnl", 1},
                         {"gstbook", b.code[0] == 'S' || b.code[0] == 'P' ? 1 : 0}});
    books->flush();
  }
  {
    // Sales and purchases of every category go to one account each, and all the GST parts to the
    // single account G00001.
    auto taxes = openCompanyTable(data, "DT", "mstcat");
    for (const auto& t : kDemoTaxes)
      appendRow(*taxes, {{"code", t.code}, {"name", t.name}, {"strate", t.rate}, {"f_mass", "S00001"},
                         {"f_masp", "P00001"}, {"f_massgst", "G00001"}, {"f_mascgst", "G00001"},
                         {"f_masigst", "G00001"},
                         // GST categories: the ones a GST book's line entry offers.
                         {"ftype", "G"}});
    taxes->flush();
  }
  {
    auto units = openCompanyTable(data, "DT", "ucmas");
    // The codes of this unit and of the empty pack below are the ones each product row carries,
    // and the branch code is the one the demo books name. Changing one here leaves those rows
    // pointing at nothing.
    appendRow(*units, {{"code", "000001"}, {"name", "PCS"}, {"baseunit", 5}, {"minorunit", 5}, {"piece", 1}});
    units->flush();
    auto packs = openCompanyTable(data, "DT", "mpack");
    appendRow(*packs, {{"code", "000000"}, {"name", "Z..Nil"}});
    packs->flush();
    auto branches = openCompanyTable(data, "DT", "mbrnch");
    appendRow(*branches, {{"code", "000000"}, {"name", "HEAD OFFICE"}, {"under", ""}});
    branches->flush();
  }
  {
    // Sales documents ask for the agent or salesman while the agent list
    // is on, as it is by default.
    auto agents = openCompanyTable(data, "DT", "magt");
    appendRow(*agents, {{"code", "000001"}, {"name", "COUNTER SALES"}, {"city", "PUNE"}});
    agents->flush();
    // The line entry chooses a product under its make, so every demo
    // product has one.
    auto makes = openCompanyTable(data, "DT", "mcmpny");
    appendRow(*makes, {{"code", "001"}, {"name", "DEMO BRANDS"}});
    makes->flush();
    auto products = openCompanyTable(data, "DT", "mprd");
    auto productPacks = openCompanyTable(data, "DT", "mprdp");
    auto packUnits = openCompanyTable(data, "DT", "mprdu");
    // Each product needs a row in three tables, tied together by its code; the pack and unit rows
    // must also repeat the same pack and unit codes.
    for (const auto& p : kDemoProducts) {
      appendRow(*products, {{"code", p.code}, {"name", p.name}, {"f_mstcat", p.tax}, {"f_ucmas", "000001"},
                            {"hsncode", p.hsn}, {"f_mcmpny", "001"}});
      appendRow(*productPacks, {{"code", p.code}, {"f_mpack", "000000"}, {"f_ucmas", "000001"}});
      // The pack's unit, as the product master adds it for a single unit:
      // the line entry offers the units of this table.
      appendRow(*packUnits, {{"code", p.code}, {"f_mpack", "000000"}, {"f_ucmas", "000001"},
                             {"baseunit", "000001"}, {"stkround", 0}});
    }
    products->flush();
    productPacks->flush();
    packUnits->flush();
  }
}

namespace {

constexpr const char* kLegacyKey = "legacycodepage";

// Whatever stands before the first "=" is trimmed and compared without regard to case.
// "LegacyCodePage = 850" counts, while a remark such as "; legacycodepage=850" does not, because
// the semicolon belongs to the key.
bool isLegacyLine(const std::string& line) {
  const auto eq = line.find('=');
  return eq != std::string::npos &&
         engine::equalsIgnoreCase(engine::trim(std::string_view(line).substr(0, eq)), kLegacyKey);
}

// Returns the engine's own name for the page, so different spellings it accepts end up as one. An
// unknown page throws, with the ini file named in the message.
std::string knownPage(const std::string& dir, std::string_view name) {
  auto page = engine::codePageFromName(name);
  if (!page)
    throw InstallError((fs::path(dir) / "orv.ini").string() + ": the legacy code page '" + std::string(engine::trim(name)) +
                       "' is not one the system knows (437, 850, 852, 866, 1250, 1251, 1252 ...)");
  return engine::codePageName(*page);
}

}  // namespace

std::string legacyCodePageSetting(const std::string& dir) {
  std::ifstream in(fs::path(dir) / "orv.ini");
  std::string line;
  while (std::getline(in, line))
    if (isLegacyLine(line)) return knownPage(dir, std::string_view(line).substr(line.find('=') + 1));
  // This default is what gets reported when no line names a page. applyLegacyCodePage does not use
  // it in that case, but leaves the page open for the engine to guess.
  return "437";
}

std::string setLegacyCodePageSetting(const std::string& dir, const std::string& page) {
  // The name is checked before the file is touched, so an unknown page leaves orv.ini as it was.
  const std::string name = knownPage(dir, page);
  const fs::path ini = fs::path(dir) / "orv.ini";
  std::vector<std::string> lines;
  {
    // The whole file is read and closed before it is emptied for writing. Every earlier line for
    // the page is dropped and one new line is put at the end; the other lines keep their order. A
    // missing file simply gives no lines and is created.
    std::ifstream in(ini);
    std::string line;
    while (std::getline(in, line))
      if (!isLegacyLine(line)) lines.push_back(line);
  }
  lines.push_back(std::string(kLegacyKey) + "=" + name);
  // Written in place: the file keeps its group and mode.
  std::ofstream out(ini, std::ios::trunc);
  for (const std::string& l : lines) out << l << "\n";
  // Pushes the buffered text out first, so that a failed write, on a full disk for instance, shows
  // in the test that follows.
  out.flush();
  if (!out) throw InstallError("cannot write " + ini.string());
  return name;
}

void applyLegacyCodePage(const std::string& dir) {
  // Without a line the engine guesses each such table's page from its bytes.
  bool named = false;
  {
    std::ifstream in(fs::path(dir) / "orv.ini");
    std::string line;
    while (!named && std::getline(in, line)) named = isLegacyLine(line);
  }
  if (!named) {
    engine::setLegacyCodePage(std::nullopt);
    return;
  }
  // The name has been through knownPage or is the default, so it is one the engine can read back;
  // an unknown page in the file has already thrown by then. The dereference relies on that.
  engine::setLegacyCodePage(*engine::codePageFromName(legacyCodePageSetting(dir)));
}

}  // namespace orv::data

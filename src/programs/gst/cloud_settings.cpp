/*
 * Reads and rewrites three service settings in an installation's orv.ini, looks up a company's two
 * ids in its database tables, and supplies a wiped memory buffer and a password check. Reading
 * takes the file as it finds it, while saving validates first, merges the values into the existing
 * lines and swaps the whole file in by rename. Both directions recognise a line by the same key
 * normalisation, so what one writes the other finds. The id lookup goes from the company-year list
 * to one data folder and then to that folder's settings table. Refusals are thrown as
 * CloudSettingsError.
 */
#include "programs/gst/cloud_settings.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

#include "data/installation.h"
#include "data/schema.h"
#include "data/structure_catalogue.h"
#include "engine/path.h"
#include "engine/table.h"
#include "engine/text.h"
#include "programs/gst/service_address.h"

namespace orv::programs::gst {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kCloudKey = "gstcloud";
constexpr std::string_view kToolKey = "gsttool";
constexpr std::string_view kUserKey = "gst2auser";
constexpr std::size_t kMaxPassword = 256;

// The cast matters where char is signed: a byte of 0x80 or above, as in UTF-8 text, would
// otherwise be negative, compare below 0x20 and be refused as a control character.
bool hasControl(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

// Gives the comparable form of a line's key, so "GstCloud =x" yields "GSTCLOUD". A line without
// "=" yields an empty key, which matches no setting: reading skips such a line and saving keeps
// it.
std::string iniKey(std::string_view line) {
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  return engine::upperAscii(engine::trim(line.substr(0, eq)));
}

// Writes `bytes` as `target` in one rename: a reader sees the old file or
// the new one, never half of it. The file gets `mode` and the group of the
// folder it is in.
void replaceFile(const fs::path& target, std::string_view bytes, mode_t mode) {
  // The temporary file sits in the target's own folder because a rename is atomic only within one
  // file system. mkstemp writes the name it chose into tmpl, which the later unlink and rename
  // rely on.
  std::string tmpl = (target.parent_path() / (target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) throw CloudSettingsError("cannot write in " + target.parent_path().string() + ": " + std::strerror(errno));
  // The mode is set after creation, so the process's umask cannot widen or
  // narrow it; the group is the installation's, so every seat can read it.
  struct stat folder {};
  // A uid of -1 leaves the owner as it is and changes only the group.
  const bool owned = ::fchmod(fd, mode) == 0 && ::stat(target.parent_path().c_str(), &folder) == 0 &&
                     ::fchown(fd, static_cast<uid_t>(-1), folder.st_gid) == 0;
  if (!owned) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    throw CloudSettingsError("cannot give " + target.string() + " the mode and group of its folder");
  }
  bool good = true;
  std::size_t done = 0;
  // A write may take only part of the bytes: of 500 with 300 taken, the next pass starts at offset
  // 300 with 200 left. An interrupted call is repeated; a result of 0 counts as failure, since
  // retrying it could loop forever.
  while (good && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) good = false;
    else done += static_cast<std::size_t>(n);
  }
  // The data is flushed before the rename, so a crash cannot leave the target's name on contents
  // that never reached the disk. A failed close also stops the rename.
  if (good) good = ::fsync(fd) == 0;
  if (::close(fd) != 0) good = false;
  if (!good || ::rename(tmpl.c_str(), target.c_str()) != 0) {
    ::unlink(tmpl.c_str());
    throw CloudSettingsError("cannot write " + target.string());
  }
}

// sodium_init returns 1 when the library is already initialised, so only a negative result is a
// failure and repeated calls are harmless.
void sodiumReady() {
  if (sodium_init() < 0) throw CloudSettingsError("the secret memory library cannot start");
}

}  // namespace

std::string oldGstToolKeyFile(const std::string& dir) { return (fs::path(dir) / "gstcloud.key").string(); }

// A missing or unreadable orv.ini is no error here: the loop never runs and the three settings
// stay empty. When a key occurs twice, the last line wins.
CloudSettings readCloudSettings(const std::string& dir) {
  CloudSettings settings;
  settings.oldKeyFile = oldGstToolKeyFile(dir);
  std::ifstream in(fs::path(dir) / "orv.ini");
  std::string line;
  while (std::getline(in, line)) {
    // getline removes only the newline, so a file with CRLF line ends leaves a carriage return
    // that must not become part of a value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string key = iniKey(line);
    if (key.empty()) continue;
    std::string value(engine::trim(std::string_view(line).substr(line.find('=') + 1)));
    if (key == engine::upperAscii(kCloudKey)) settings.cloudAddress = value;
    else if (key == engine::upperAscii(kToolKey)) settings.toolAddress = value;
    else if (key == engine::upperAscii(kUserKey)) settings.GST2AUSER = value;
  }
  return settings;
}

void checkCloudSettings(const CloudSettings& settings) {
  if (auto why = serviceAddressProblem(settings.cloudAddress, "the cloud service address"); !why.empty())
    throw CloudSettingsError(why);
  if (auto why = serviceAddressProblem(settings.toolAddress, "the GST tool address"); !why.empty())
    throw CloudSettingsError(why);
  if (engine::trim(settings.GST2AUSER).empty()) throw CloudSettingsError("no GST tool user name given");
  if (hasControl(settings.GST2AUSER)) throw CloudSettingsError("the GST tool user name holds a control character");
}

void saveCloudSettings(const std::string& dir, const CloudSettings& settings) {
  checkCloudSettings(settings);
  if (!fs::is_directory(dir)) throw CloudSettingsError(dir + " is not a folder");

  const fs::path ini = fs::path(dir) / "orv.ini";
  std::vector<std::string> lines;
  {
    std::ifstream in(ini);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
  }
  const std::pair<std::string_view, std::string> values[] = {
      {kCloudKey, settings.cloudAddress}, {kToolKey, settings.toolAddress}, {kUserKey, std::string(engine::trim(settings.GST2AUSER))}};
  // The first line of a key is rewritten in place and later ones are erased, so "gstcloud=a",
  // "x=1", "GSTCLOUD=b" becomes "gstcloud=new", "x=1". A key not found is appended.
  for (const auto& [key, value] : values) {
    bool placed = false;
    for (auto it = lines.begin(); it != lines.end();) {
      if (iniKey(*it) != engine::upperAscii(key)) {
        ++it;
        continue;
      }
      if (placed) {
        it = lines.erase(it);
        continue;
      }
      *it = std::string(key) + "=" + value;
      placed = true;
      ++it;
    }
    if (!placed) lines.push_back(std::string(key) + "=" + value);
  }
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  struct stat st {};
  // The rename puts a new file in place, so the old permissions must be carried over by hand. The
  // mask drops the file type bits: 0100640 becomes 0640.
  const mode_t mode = ::stat(ini.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0660;
  replaceFile(ini, text, mode);
}

// The limit counts bytes, not characters: 256 pass and 257 are refused, and a non-ASCII letter in
// UTF-8 takes more than one.
void checkGstToolPassword(std::string_view password) {
  if (password.empty()) throw CloudSettingsError("the password is empty");
  if (password.size() > kMaxPassword) throw CloudSettingsError("the password is longer than 256 bytes");
  if (hasControl(password)) throw CloudSettingsError("the password holds a control character");
}

LockedBytes::LockedBytes(std::size_t size) : size_(size) {
  sodiumReady();
  // A size of 0 still allocates one byte, so data() is a real pointer while size() reports 0.
  data_ = static_cast<char*>(sodium_malloc(size == 0 ? 1 : size));
  if (!data_) throw std::bad_alloc();
}

LockedBytes::~LockedBytes() {
  if (data_) sodium_free(data_);  // wipes before it frees
}

// The source is left null and empty, so its destructor frees nothing and the buffer has one owner.
LockedBytes::LockedBytes(LockedBytes&& other) noexcept : data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

LockedBytes& LockedBytes::operator=(LockedBytes&& other) noexcept {
  // Without this test a self-move would free the very buffer it is about to keep.
  if (this != &other) {
    if (data_) sodium_free(data_);
    data_ = other.data_;
    size_ = other.size_;
    other.data_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

// Only the reported size drops; the allocation stays whole until it is freed. Shrinking 256 to 10
// wipes the 246 bytes after the tenth, and a larger size changes nothing.
void LockedBytes::shrink(std::size_t size) {
  if (size >= size_) return;
  sodium_memzero(data_ + size, size_ - size);
  size_ = size;
}

CompanyIds companyCloudIds(const std::string& dir, const std::string& compcode) {
  const data::TableSpec* listSpec = data::findInstallationTable("actyears");
  if (!listSpec) throw CloudSettingsError("the company-year list is not in the registry");
  const auto listFile = engine::resolvePath((fs::path(dir) / engine::normalizePath(listSpec->file)).string());
  if (!listFile) throw CloudSettingsError(dir + " is not an installation folder");
  const std::string wanted = engine::upperAscii(engine::trim(compcode));
  std::string code, datapath, latest;
  {
    auto years = engine::Table::open(*listFile);
    for (years->goTop(); !years->eof(); years->skip()) {
      const std::string firmcd = engine::upperAscii(years->trimmed("firmcd"));
      if (!wanted.empty() && firmcd != wanted) continue;
      // With no company named, the first row sets the code and any row of another company ends the
      // search, while further years of the same company pass.
      if (wanted.empty() && !code.empty() && firmcd != code)
        throw CloudSettingsError("the installation lists several companies: name one with --company");
      const std::string start = years->trimmed("datestrt");
      // Start dates are compared as text, and on a tie the later row of the list wins.
      if (code.empty() || start >= latest) {
        code = firmcd;
        latest = start;
        datapath = years->trimmed("datapath");
      }
    }
  }
  if (code.empty())
    throw CloudSettingsError(wanted.empty() ? "the installation lists no company" : "the installation lists no company " + wanted);
  const std::string data = data::checkDataFolder(dir, datapath, data::outsideDataAllowed(dir));
  const auto settingsFile = engine::resolvePath(data::tableFile(data, code, "psetup"));
  if (!settingsFile) throw CloudSettingsError("company " + code + " has no settings table");
  CompanyIds ids;
  auto settings = engine::Table::open(*settingsFile);
  // The scan runs to the end without stopping at a match, so a repeated name takes its last row's
  // value, and an id with no row stays empty.
  for (settings->goTop(); !settings->eof(); settings->skip()) {
    const std::string key = engine::upperAscii(engine::trim(settings->trimmed("mvar")));
    if (key == "ORVALTID") ids.ORVALTID = std::string(engine::trim(settings->trimmed("cvalue")));
    else if (key == "CGSTIN") ids.CGSTIN = std::string(engine::trim(settings->trimmed("cvalue")));
  }
  return ids;
}

}  // namespace orv::programs::gst

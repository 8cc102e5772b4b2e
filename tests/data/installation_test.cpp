/*
 * Exercises the setting up and administration of an installation, partly by calling the library
 * functions and partly by running the orv-admin tool as a separate process. Each test works in its
 * own temporary folder from the fixture; the usual order is initInstallation, then addCompanyYear,
 * then users, rights or settings, because the company's tables exist only after the second step.
 * Results are read back from the tables, the file system, or the tool's output and exit code.
 */
#include "data/installation.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "data/gst.h"
#include "data/menu_tree.h"
#include "data/schema.h"
#include "engine/path.h"
#include "engine/table.h"
#include "support/temp_dir.h"

namespace orv::data {
namespace {

namespace fs = std::filesystem;
using engine::Table;

// Company TC in data/tc is the common subject: year() describes it, data() names its folder and
// company() opens one of its tables. The three must agree on code and folder, or company() looks
// for files that year() did not cause to be made.
class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.dir;
  }

  // A valid description that tests copy and then spoil in one field. The user code is in small
  // letters on purpose, so that a stored RAM shows the conversion to capitals.
  CompanyYear year() const {
    CompanyYear y;
    y.compname = "TEST CO";
    y.firmcd = "TC";
    y.datestrt = "20250401";
    y.dateend = "20260331";
    y.datapath = "data/tc";
    y.ucode = "ram";
    return y;
  }
  std::string data() const { return (dir_ / "data" / "tc").string(); }
  std::unique_ptr<Table> company(std::string_view stem) const {
    // The resolved path is dereferenced at once, so the company-year must have been added before
    // this is called.
    return Table::open(*engine::resolvePath(tableFile(data(), "TC", stem)));
  }

  orv::testing::TempDir tmp_{"orv_inst"};
  fs::path dir_;
};

TEST_F(InstallationTest, DemoPartiesHaveTheirOwnParticularsAndGstins) {
  buildDemo(dir_.string());
  auto years = Table::open(*engine::resolvePath((dir_ / "controls/actyears.dbf").string()));
  years->goTop();
  // The data folder is listed relative to the installation.
  const std::string datapath = (dir_ / years->trimmed("datapath")).string();
  const auto masFile = engine::resolvePath(tableFile(datapath, years->trimmed("firmcd"), "mas"));
  ASSERT_TRUE(masFile) << datapath;
  auto mas = Table::open(*masFile);
  const std::string own = "27AAPFU0939F1ZV";  // the demo company's CGSTIN
  std::map<std::string, std::string> gstins;
  int parties = 0;
  for (mas->goTop(); !mas->eof(); mas->skip()) {
    // Rows without a city are left out of the count and of the checks on address, state and GSTIN.
    if (mas->trimmed("city").empty()) continue;  // the company's own accounts
    ++parties;
    const std::string name = mas->trimmed("name");
    EXPECT_FALSE(mas->trimmed("add1").empty()) << name << " has no address";
    EXPECT_FALSE(mas->trimmed("f_mstate").empty()) << name << " has no state";
    const std::string gstin = mas->trimmed("gstin");
    if (gstin.empty()) continue;  // an unregistered buyer
    EXPECT_TRUE(gstinValid(gstin)) << name << " " << gstin;
    EXPECT_NE(gstin, own) << name << " carries the company's own GSTIN";
    // Characters 5 and 6 of f_mstate hold the state code that a GSTIN starts with, so a party
    // whose GSTIN begins with 27 needs 27 there. A state value shorter than four characters makes
    // substr throw.
    EXPECT_EQ(gstin.substr(0, 2), mas->trimmed("f_mstate").substr(4, 2)) << name << ": GSTIN of another state";
    // emplace does not insert a key that is already present and returns false in second, which is
    // how a GSTIN used by two parties shows up.
    EXPECT_TRUE(gstins.emplace(gstin, name).second) << name << " shares " << gstin;
  }
  EXPECT_EQ(parties, 4);  // three trading parties and the bill-wise retailer
  // With four parties and two distinct GSTINs, the other two parties are unregistered buyers.
  EXPECT_EQ(gstins.size(), 2u);
}

TEST_F(InstallationTest, DemoInstallationOpensEveryTable) {
  buildDemo(dir_.string());
  for (const auto& folder : installationFolders()) EXPECT_TRUE(fs::is_directory(dir_ / folder)) << folder;
  for (const auto& spec : installationTables()) {
    auto path = engine::resolvePath((dir_ / engine::normalizePath(spec.file)).string());
    ASSERT_TRUE(path) << spec.file;
    EXPECT_NO_THROW(Table::open(*path)) << spec.file;
  }
  auto years = Table::open(*engine::resolvePath((dir_ / "controls/actyears.dbf").string()));
  // The rest of the test reads only the first row, so exactly one company-year must be listed.
  ASSERT_EQ(years->count(), 1u);
  years->goTop();
  // Listed relative to the installation, which can therefore be moved.
  EXPECT_EQ(years->trimmed("datapath").rfind("data/DT", 0), 0u) << years->trimmed("datapath");
  std::string datapath = (dir_ / years->trimmed("datapath")).string();
  std::string code = years->trimmed("firmcd");
  EXPECT_EQ(years->trimmed("ucode"), "ADMIN");
  for (const auto& spec : companyTables()) {
    auto path = engine::resolvePath(tableFile(datapath, code, spec.stem));
    ASSERT_TRUE(path) << spec.stem;
    EXPECT_NO_THROW(Table::open(*path)) << spec.stem;
  }
  auto rights = Table::open(*engine::resolvePath(tableFile(datapath, code, "udata")));
  // The demo user gets one rights row for each menu item, so a new menu item must also reach the
  // demo's rights.
  EXPECT_EQ(rights->count(), menuItems().size());
  std::ifstream ini(dir_ / "orv.ini");
  std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("softrun=1"), std::string::npos);
  EXPECT_THROW(buildDemo(dir_.string()), InstallError) << "a second demo over the first is refused";

}

TEST_F(InstallationTest, RefusedCompanyYearWritesNothing) {
  initInstallation(dir_.string());
  // Each case starts again from the valid base and changes one field, so a refusal can be traced
  // to that field alone.
  struct Case { const char* what; CompanyYear y; };
  std::vector<Case> cases;
  auto base = year();
  auto c = base; c.firmcd = "T/C"; cases.push_back({"code with a slash", c});
  c = base; c.firmcd = "TOOLONGCODE"; cases.push_back({"code too long", c});
  // The end is one day before the start, 20250401.
  c = base; c.dateend = "20250331"; cases.push_back({"year ends before it starts", c});
  // Eight digits in the right form, but 30 February does not exist, so the date has to be checked
  // against the calendar.
  c = base; c.datestrt = "20250230"; cases.push_back({"no such day", c});
  c = base; c.f_mbrnch = "1"; cases.push_back({"short branch", c});
  c = base; c.datapath = "data/../../elsewhere"; cases.push_back({"data folder with ..", c});
  c = base; c.datapath = "data\\..\\x"; cases.push_back({"data folder with .. and backslashes", c});
  c = base; c.datapath = (dir_.parent_path() / "orv_elsewhere").string(); cases.push_back({"absolute outside", c});
  for (const auto& k : cases) {
    EXPECT_THROW(addCompanyYear(dir_.string(), k.y), InstallError) << k.what;
    // Initialising makes no data folder, so finding one here would mean that folders were created
    // before the values had been checked.
    EXPECT_FALSE(fs::exists(dir_ / "data")) << k.what;
  }
  auto years = Table::open(*engine::resolvePath((dir_ / "controls/actyears.dbf").string()));
  EXPECT_EQ(years->count(), 0u);

  // The unchanged base is accepted, which shows that the refusals above came from the altered
  // fields and not from something the cases share.
  addCompanyYear(dir_.string(), base);
  EXPECT_THROW(addCompanyYear(dir_.string(), base), InstallError) << "the same company-year twice";
  // Opened afresh after the additions. A count of one shows that the refused repeat left no second
  // row.
  years = Table::open(*engine::resolvePath((dir_ / "controls/actyears.dbf").string()));
  EXPECT_EQ(years->count(), 1u);
  years->goTop();
  EXPECT_EQ(years->trimmed("ucode"), "RAM") << "user codes are stored in capitals";
}

TEST_F(InstallationTest, PasswordIsStoredOnlyAsSaltedHash) {
  initInstallation(dir_.string());
  addCompanyYear(dir_.string(), year());
  setUser(data(), "TC", "ram", "RAM KUMAR", std::string("s3cret"));
  // The same password as the first user's, so that equal hashes would reveal a missing salt.
  setUser(data(), "TC", "sita", "SITA", std::string("s3cret"));

  auto users = company("unames");
  std::vector<std::string> hashes;
  for (users->goTop(); !users->eof(); users->skip()) {
    std::string hash = users->trimmed("pwhash");
    EXPECT_EQ(hash.find("s3cret"), std::string::npos);
    hashes.push_back(hash);
  }
  // One row for each user; the comparison of hashes[0] and hashes[1] needs both.
  ASSERT_EQ(hashes.size(), 2u);
  EXPECT_NE(hashes[0], hashes[1]) << "each hash has its own salt";
  EXPECT_TRUE(checkPassword(data(), "TC", "RAM", "s3cret"));
  // A trailing blank is part of the password and is not trimmed before the comparison.
  EXPECT_FALSE(checkPassword(data(), "TC", "RAM", "s3cret "));
  // An unknown user is refused even with an empty password, unlike a known user whose password has
  // been removed, who passes with an empty one further down.
  EXPECT_FALSE(checkPassword(data(), "TC", "NOBODY", ""));

  // Changing the name keeps the password; an empty password removes it.
  setUser(data(), "TC", "RAM", "RAM K.", std::nullopt);
  EXPECT_TRUE(checkPassword(data(), "TC", "RAM", "s3cret"));
  // Here the empty name means leave the name as it is, while the empty password is a real value.
  // Only nullopt, as in the call before, leaves the password alone.
  setUser(data(), "TC", "RAM", "", std::string());
  EXPECT_TRUE(checkPassword(data(), "TC", "RAM", ""));
  users = company("unames");
  users->goTop();
  EXPECT_EQ(users->trimmed("name"), "RAM K.");
}

TEST_F(InstallationTest, DataFolderOutsideTheInstallationOnlyWhenAllowed) {
  initInstallation(dir_.string());
  orv::testing::TempDir outside("orv_outside");
  auto y = year();
  y.datapath = (outside.dir / "tc").string();
  EXPECT_THROW(addCompanyYear(dir_.string(), y), InstallError);
  // The refused attempt must not have recorded the permission.
  EXPECT_FALSE(outsideDataAllowed(dir_.string()));
  // The same description passes once the caller allows it, and the permission is then kept with
  // the installation, where outsideDataAllowed finds it.
  y.allowOutside = true;
  addCompanyYear(dir_.string(), y);
  EXPECT_TRUE(fs::exists(outside.dir / "tc"));
  EXPECT_TRUE(outsideDataAllowed(dir_.string())) << "the program is told as well";
  // Absolute inside the installation needs no permission; ".." never passes.
  EXPECT_EQ(checkDataFolder(dir_.string(), (dir_ / "data" / "x").string(), false), (dir_ / "data" / "x").string());
  // The last argument permits outside folders, yet the path is still refused because it contains
  // "..".
  EXPECT_THROW(checkDataFolder(dir_.string(), (dir_ / "data" / ".." / "..").string(), true), InstallError);
}

// A relative folder is resolved before the inside-the-installation rule:
// a symbolic link inside the installation cannot lead out of it.
TEST_F(InstallationTest, RelativeDataFolderThroughALinkOutOfTheInstallationIsRefused) {
  initInstallation(dir_.string());
  orv::testing::TempDir outside("orv_outside");
  // Only the folder real and the two links are made. The tc folders in the cases do not exist, so
  // the check has to work on a path whose last part is still to be created.
  fs::create_directories(dir_ / "data" / "real");
  fs::create_directory_symlink(outside.dir, dir_ / "data" / "out");
  fs::create_directory_symlink(dir_ / "data" / "real", dir_ / "data" / "in");
  struct Case {
    const char* what;
    const char* stored;
    bool allowOutside;
    bool accepted;
  } cases[] = {
      {"plain", "data/real/tc", false, true},
      {"a link leading out", "data/out/tc", false, false},
      {"a link leading out, the folder itself", "data/out", false, false},
      {"a link leading out, allowed", "data/out/tc", true, true},
      {"a link staying inside", "data/in/tc", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An accepted folder comes back as the installation path joined with the stored text. The link
    // is followed for the decision only: data/in/tc is returned under data/in and not under
    // data/real.
    if (c.accepted)
      EXPECT_EQ(checkDataFolder(dir_.string(), c.stored, c.allowOutside), (dir_ / c.stored).string());
    else
      EXPECT_THROW(checkDataFolder(dir_.string(), c.stored, c.allowOutside), InstallError);
  }
  auto y = year();
  y.datapath = "data/out/tc";
  // The same rule has to hold when a company-year is added, and before any folder is made, since
  // creating data/out/tc would create tc in the other directory.
  EXPECT_THROW(addCompanyYear(dir_.string(), y), InstallError);
  EXPECT_FALSE(fs::exists(outside.dir / "tc")) << "nothing made outside";
}

// Restores the file-creation mask when it goes.
struct MaskFor {
  // umask sets the new mask and returns the old one in a single call, so saved holds what the
  // destructor must put back. The mask belongs to the whole process and would otherwise carry over
  // into later tests.
  explicit MaskFor(mode_t mask) : saved(::umask(mask)) {}
  ~MaskFor() { ::umask(saved); }
  mode_t saved;
};

// Every folder 2770 and every file 0660 of the group, checked over the whole
// tree; returns the first offender.
std::string firstNotShared(const fs::path& root, gid_t gid) {
  auto check = [&](const fs::path& p) -> std::string {
    struct stat st {};
    // lstat judges an entry itself and does not follow a symbolic link to its target.
    if (::lstat(p.c_str(), &st) != 0) return p.string() + ": gone";
    // The leading 2 is the set-group-ID bit, which on Linux makes new entries in a folder take the
    // folder's group instead of the creator's.
    const mode_t want = S_ISDIR(st.st_mode) ? 02770 : 0660;
    // 07777 removes the file type but keeps the set-ID and sticky bits, so a folder with plain
    // 0770 is reported as well.
    if ((st.st_mode & 07777) != want || st.st_gid != gid) {
      // Four octal digits at most, as in 2770, and the closing null fit in 8 bytes.
      char mode[8];
      std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode & 07777));
      return p.string() + ": mode " + mode + " group " + std::to_string(st.st_gid);
    }
    return {};
  };
  // The recursive iterator yields what lies below the root but not the root itself, so the root is
  // checked first.
  if (auto bad = check(root); !bad.empty()) return bad;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (auto bad = check(entry.path()); !bad.empty()) return bad;
  return {};
}

// With umask 000 every file would be 666 and every folder 777 (anyone could
// blank a password hash or add rights); the tool shares the installation
// with its group alone, whatever the mask.
TEST_F(InstallationTest, InstallationAndYearAreSharedWithTheGroupAloneWhateverTheMask) {
  // The masks err on both sides: 022 would take write access from the group, 077 would shut it out
  // entirely, and 0 would let everyone in. Only modes set explicitly come out the same under all
  // three.
  for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    // Each round starts from an empty folder, so modes set in an earlier round cannot make a later
    // one pass. The root is made before the mask changes, and initInstallation has to correct its
    // mode too.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    MaskFor m(mask);
    initInstallation(dir_.string());
    auto y = year();
    addCompanyYear(dir_.string(), y);
    setUser(data(), "TC", "RAM", "RAM", std::string("pw"));
    EXPECT_EQ(firstNotShared(dir_, ::getegid()), "") << "umask " << mask;
  }
}

TEST_F(InstallationTest, TheGroupIsTheOneNamedAndAnUnknownOneIsRefused) {
  // A group the user belongs to other than their own, when there is one.
  std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
  // The first call, with size 0, only counts the groups. This one fills the list and trims it to
  // the number actually returned.
  if (!groups.empty()) groups.resize(static_cast<size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
  // Without a second group the user's own one stays chosen, and the test then runs with that.
  gid_t chosen = ::getegid();
  for (gid_t g : groups)
    if (g != ::getegid()) chosen = g;
  const group* entry = ::getgrgid(chosen);
  ASSERT_NE(entry, nullptr);
  // Copied because getgrgid returns a pointer to storage that a later group lookup may overwrite.
  const std::string name = entry->gr_name;

  // The name has to be looked up before anything is written, which the missing controls folder
  // confirms.
  EXPECT_THROW(initInstallation(dir_.string(), "no-such-group-here"), InstallError);
  EXPECT_FALSE(fs::exists(dir_ / "controls")) << "nothing is made for an unknown group";
  initInstallation(dir_.string(), name);
  addCompanyYear(dir_.string(), year());  // takes the installation folder's group
  EXPECT_EQ(firstNotShared(dir_, chosen), "");
}

TEST_F(InstallationTest, GrantAndSettingChecks) {
  initInstallation(dir_.string());
  addCompanyYear(dir_.string(), year());
  // The user code is given in small letters and expected in capitals in the table, while the menu
  // id stays as written.
  grantRights(data(), "TC", "ram", "salinv", 5);
  EXPECT_THROW(grantRights(data(), "TC", "ram", "nosuch", 1), InstallError);
  EXPECT_THROW(grantRights(data(), "TC", "ram", "salinv", 7), InstallError);
  auto rights = company("udata");
  // One row only: the grants refused for an unknown menu id and for level 7 left nothing behind.
  ASSERT_EQ(rights->count(), 1u);
  rights->goTop();
  EXPECT_EQ(rights->trimmed("ucode"), "RAM");
  EXPECT_EQ(rights->trimmed("fcd"), "salinv");
  EXPECT_EQ(rights->number("lv"), 5);
  EXPECT_EQ(rights->number("und"), 1) << "the group is the item's top menu";

  // The key is accepted in small letters and found as GSTDATE below. The date goes in as
  // day/month/year and is stored as 20170701 in dvalue, whereas a yes/no setting is stored in
  // lvalue.
  setCompanySetting(data(), "TC", "gstdate", "01/07/2017");
  setCompanySetting(data(), "TC", "GSTAPPLY", "y");
  // These come after the valid values were set, so the comparisons at the end also show that a
  // refused value does not replace the stored one.
  EXPECT_THROW(setCompanySetting(data(), "TC", "GSTAPPLY", "maybe"), InstallError);
  EXPECT_THROW(setCompanySetting(data(), "TC", "GSTDATE", "31/02/2017"), InstallError);
  EXPECT_THROW(setCompanySetting(data(), "TC", "NOSUCHKEY", "1"), InstallError);
  auto settings = company("psetup");
  std::map<std::string, std::string> seen;
  // The table may hold other settings, so the two keys are picked out by name and not by position.
  for (settings->goTop(); !settings->eof(); settings->skip()) {
    std::string key = settings->trimmed("mvar");
    if (key == "GSTDATE") seen[key] = settings->trimmed("dvalue");
    if (key == "GSTAPPLY") seen[key] = std::to_string(static_cast<int>(settings->number("lvalue")));
  }
  EXPECT_EQ(seen["GSTDATE"], "20170701");
  EXPECT_EQ(seen["GSTAPPLY"], "1");
}

// Returns the tool's exit code, or -1 if it did not end normally, for instance when killed by a
// signal. The shell splits args at blanks, so paths passed in must contain none. All output is
// dropped; adminOutput is the counterpart that keeps it.
int runAdmin(const std::string& args) {
  std::string cmd = std::string(ORV_BINARY_DIR) + "/src/app/orv-admin " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tool's standard output for `args`, run through the shell.
std::string adminOutput(const std::string& args) {
  std::string cmd = std::string(ORV_BINARY_DIR) + "/src/app/orv-admin " + args + " 2>/dev/null";
  std::string out;
  // If the pipe cannot be opened the result is an empty string. The exit code is not reported, so
  // tests that need it call runAdmin as well.
  if (FILE* pipe = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    ::pclose(pipe);
  }
  return out;
}

// The tool takes every folder as the absolute path with its links resolved,
// whatever road the command line gives (relative, through a link), so what
// it opens and the units it runs name the folder by one path.
TEST_F(InstallationTest, TheToolNamesTheFolderByItsCanonicalPathWhateverRoadWasGiven) {
  const fs::path real = dir_ / "real";
  fs::create_directories(real);
  fs::create_directory_symlink(real, dir_ / "link");
  // canonical needs an existing path, and inst is not there yet, so only its parent is resolved
  // and the name is added afterwards. This also resolves links in the path of the temporary folder
  // itself.
  const std::string canonical = fs::canonical(real).string() + "/inst";
  const std::string tool = std::string(ORV_BINARY_DIR) + "/src/app/orv-admin";
  // All three commands lead to the same folder, so from the second round on the tool initialises
  // an installation that already exists and must still report it ready.
  for (const auto& [name, command] :
       std::vector<std::pair<std::string, std::string>>{
           {"relative through a link", "cd " + dir_.string() + " && " + tool + " init link/inst"},
           {"absolute through a link", tool + " init " + (dir_ / "link" / "inst").string()},
           {"relative with a dot step", "cd " + (dir_ / "link").string() + " && " + tool + " init ./inst"}}) {
    SCOPED_TRACE(name);
    std::string out;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
      char buf[512];
      while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
      ::pclose(pipe);
    }
    const std::string ready = "Installation ready in " + canonical + "\n";
    // Compares only the end of the output, since other messages may come first. The size test has
    // to stand before the subtraction, which would wrap round on output shorter than the expected
    // line.
    EXPECT_TRUE(out.size() >= ready.size() && out.compare(out.size() - ready.size(), ready.size(), ready) == 0)
        << out;
  }
}

// The check of a company's documents against their rows: the demo agrees;
// a ledger row and a header amount changed behind the programs' back are
// listed (exit 1), and --repost mends both.
TEST_F(InstallationTest, CheckListsDocumentsWhoseRowsDisagreeAndRepostMendsThem) {
  const std::string dir = dir_.string();
  ASSERT_EQ(runAdmin("demo " + dir), 0);
  EXPECT_EQ(runAdmin("check " + dir), 0);
  std::string data;
  // The demo has a single company folder, so the last entry seen is the one wanted.
  for (const auto& e : fs::directory_iterator(dir_ / "data")) data = e.path().string();
  ASSERT_FALSE(data.empty());
  {
    // Both tables live in this inner block and are closed at its end, before the tool opens the
    // same files.
    auto lgr = engine::Table::open(data + "/DTZLGR.DBF");
    bool changed = false;
    for (lgr->goTop(); !lgr->eof() && !changed; lgr->skip())
      if (lgr->trimmed("unq") == "S01000001") {
        // Changes one ledger row and leaves its document's other rows alone, so the rows no longer
        // match the document. The loop stops after this one row.
        lgr->replace("amt", lgr->number("amt") + 1);
        changed = true;
      }
    ASSERT_TRUE(changed) << "the demo's first invoice has no ledger rows";
    auto h = engine::Table::open(data + "/DTTWSLH.DBF");
    changed = false;
    // Header rows carry the bare number 000002, while the ledger key puts the series in front, as
    // in S01000001. A different document is damaged here, so the two kinds of disagreement are
    // reported separately.
    for (h->goTop(); !h->eof() && !changed; h->skip())
      if (h->trimmed("unq") == "000002") {
        h->replace("netamt", h->number("netamt") + 5);
        changed = true;
      }
    ASSERT_TRUE(changed);
  }
  const std::string listed = adminOutput("check " + dir);
  EXPECT_NE(listed.find("twslh S01 000001"), std::string::npos) << listed;
  EXPECT_NE(listed.find("ledger rows S01000001"), std::string::npos) << listed;
  EXPECT_NE(listed.find("twslh S01 000002"), std::string::npos) << listed;
  EXPECT_NE(listed.find("header's amounts"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("000003"), std::string::npos) << "a sound document was listed: " << listed;
  // A second plain check still exits with 1, so listing the differences does not mend them.
  EXPECT_EQ(runAdmin("check " + dir), 1);
  const std::string mended = adminOutput("check --repost " + dir);
  EXPECT_NE(mended.find("2 of 2 documents reposted to agree"), std::string::npos) << mended;
  EXPECT_EQ(runAdmin("check " + dir), 0) << adminOutput("check " + dir);
}

// A later grant replaces the earlier one for that menu id; "none" takes the
// right back, and the listing shows what is left.
TEST_F(InstallationTest, GrantReplacesTheUsersRightAndRightsListsWhatIsLeft) {
  initInstallation(dir_.string());
  addCompanyYear(dir_.string(), year());
  grantRights(data(), "TC", "RAM", "salinv", 1);
  grantRights(data(), "TC", "RAM", "narmas", 5);
  grantRights(data(), "TC", "SITA", "salinv", 1);
  // Replaces the first grant, level 1 for the same user and menu id. Four grants therefore leave
  // three rows, and SITA's right to the same item is untouched.
  grantRights(data(), "TC", "RAM", "salinv", 2);

  auto rights = company("udata");
  std::vector<std::string> rows;
  for (rights->goTop(); !rights->eof(); rights->skip())
    rows.push_back(rights->trimmed("ucode") + ":" + rights->trimmed("fcd") + ":" +
                   std::to_string(static_cast<int>(rights->number("lv"))));
  // Sorted so that the comparison does not depend on the order of the rows in the table.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"RAM:narmas:5", "RAM:salinv:2", "SITA:salinv:1"}));

  std::vector<UserRight> listed = userRights(data(), "TC", "ram");
  ASSERT_EQ(listed.size(), 2u);
  std::map<std::string, std::vector<int>> byId;
  for (const auto& r : listed) byId[r.menuid] = r.levels;
  EXPECT_EQ(byId["salinv"], std::vector<int>{2});
  EXPECT_EQ(byId["narmas"], std::vector<int>{5});
  // RA is the beginning of RAM, so a comparison by prefix would wrongly return RAM's rights here.
  EXPECT_TRUE(userRights(data(), "TC", "RA").empty()) << "the user code is compared exactly";

  const std::string out = adminOutput("rights " + data() + " TC RAM");
  EXPECT_NE(out.find("salinv"), std::string::npos) << out;
  // Level 2 stands for none: the right is taken back by a row that stays in the table and is still
  // listed.
  EXPECT_NE(out.find("2 none"), std::string::npos) << out;
  EXPECT_NE(out.find("5 view"), std::string::npos) << out;
  EXPECT_EQ(out.find("1 all"), std::string::npos) << out;
  EXPECT_EQ(runAdmin("rights " + data() + " TC"), 2) << "the user is required";
}

// Everything the terminal shows until `until` appears (or a few seconds
// pass, or the other side closes).
std::string readTerminal(int master, const std::string& until, int milliseconds = 5000) {
  std::string seen;
  for (int waited = 0; waited < milliseconds && (until.empty() || seen.find(until) == std::string::npos);) {
    pollfd p{master, POLLIN, 0};
    // Waits in steps of 100 ms. Only idle steps count towards the limit, so a program that keeps
    // writing is not cut off by it.
    if (::poll(&p, 1, 100) <= 0) {
      waited += 100;
      continue;
    }
    char buf[256];
    const ssize_t n = ::read(master, buf, sizeof buf);
    // Covers both end of file and an error; on Linux, reading the master fails once the other side
    // has been closed by everyone.
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
  }
  return seen;
}

// Typed at a terminal, the password is asked for and never shown.
TEST_F(InstallationTest, PasswordFromATerminalIsNotEchoed) {
  initInstallation(dir_.string());
  addCompanyYear(dir_.string(), year());
  // O_NOCTTY keeps the test process from acquiring this terminal as its own controlling terminal.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // Access must be granted and the pair unlocked before the other side can be opened by name.
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slaveName = ::ptsname(master);
  const std::string tool = std::string(ORV_BINARY_DIR) + "/src/app/orv-admin";
  // The strings are built before the fork, so the child only has to use them and make system calls
  // up to execl.
  const std::string folder = data();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setsid();
    // After setsid the child has no controlling terminal, and on Linux opening this one makes it
    // the controlling terminal, as in a login session.
    const int slave = ::open(slaveName.c_str(), O_RDWR);
    // Codes 90 and 91 tell a failed open from a failed exec, and _exit skips the exit handlers
    // copied from the test process.
    if (slave < 0) ::_exit(90);
    for (int fd : {0, 1, 2}) ::dup2(slave, fd);
    ::execl(tool.c_str(), "orv-admin", "user", folder.c_str(), "TC", "RAM", "--password-stdin",
            static_cast<char*>(nullptr));
    ::_exit(91);
  }
  // Typing has to wait for the prompt: characters sent while echo is still on would be shown by
  // the terminal and fail the test.
  std::string shown = readTerminal(master, "Password:");
  EXPECT_NE(shown.find("Password:"), std::string::npos) << shown;
  const std::string typed = "tty-s3cret\r";  // Enter at a terminal
  ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  // Appended to the earlier output so that the search for the password covers everything shown,
  // both before and after typing.
  shown += readTerminal(master, "saved");
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
  EXPECT_EQ(shown.find("tty-s3cret"), std::string::npos) << "the password was shown: " << shown;
  EXPECT_TRUE(checkPassword(data(), "TC", "RAM", "tty-s3cret"));
}

// A password piped from a file with Windows line ends is the password
// without its carriage return.
TEST_F(InstallationTest, PasswordFromStandardInputLosesItsLineEnd) {
  initInstallation(dir_.string());
  addCompanyYear(dir_.string(), year());
  // The doubled backslashes reach the shell's printf as \r and \n, which turns them into the real
  // characters. The third case shows that only the line end goes and the blank before it stays.
  const struct {
    const char* piped;
    const char* password;
  } cases[] = {{"s3cret\\r\\n", "s3cret"}, {"s3cret\\n", "s3cret"}, {"two words \\r\\n", "two words "}};
  for (const auto& c : cases) {
    std::string cmd = std::string("printf '") + c.piped + "' | " + ORV_BINARY_DIR + "/src/app/orv-admin user " +
                      data() + " TC RAM --password-stdin >/dev/null 2>&1";
    // The status of a pipeline is that of its last command, here the tool and not printf.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << c.piped;
    EXPECT_TRUE(checkPassword(data(), "TC", "RAM", c.password)) << c.piped;
    // Would succeed if the carriage return had been stored as part of the password.
    EXPECT_FALSE(checkPassword(data(), "TC", "RAM", std::string(c.password) + "\r")) << c.piped;
  }
}

TEST_F(InstallationTest, CommandLineRefusesBadArgumentsWithNonZeroExit) {
  std::string dir = dir_.string();
  EXPECT_EQ(runAdmin("--help"), 0);
  EXPECT_NE(runAdmin(""), 0);
  EXPECT_NE(runAdmin("frobnicate"), 0);
  EXPECT_NE(runAdmin("init"), 0);
  EXPECT_EQ(runAdmin("init " + dir), 0);
  // Only the form of --from is wrong here, and the next call lacks only --to. The complete command
  // further down succeeds, so these faults alone cause the refusals.
  EXPECT_NE(runAdmin("add-year " + dir + " --name X --code XY --from 2025-04-01 --to 31/03/2026 --data d"), 0);
  EXPECT_NE(runAdmin("add-year " + dir + " --name X --code XY --from 01/04/2025 --data d"), 0);
  // Neither refused command may have made the data folder.
  EXPECT_FALSE(fs::exists(dir_ / "d"));
  EXPECT_EQ(runAdmin("add-year " + dir + " --name X --code XY --from 01/04/2025 --to 31/03/2026 --data d"), 0);
  EXPECT_NE(runAdmin("grant " + dir + "/d XY RAM salinv nine"), 0);
  EXPECT_EQ(runAdmin("grant " + dir + "/d XY RAM salinv 1"), 0);
}

}  // namespace
}  // namespace orv::data

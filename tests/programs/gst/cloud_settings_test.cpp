// The installation's settings of the GST cloud service, the GST tool's
// password store and the company's ids.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "data/installation.h"
#include "programs/gst/cloud_settings.h"
#include "programs/gst/secret_store.h"
#include "support/temp_dir.h"
#include "support/test_company.h"

namespace orv::programs::gst {
namespace {

// A file that cannot be opened gives an empty string and no error, so a missing file and an empty
// one look alike here.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

CloudSettings good() {
  CloudSettings s;
  s.cloudAddress = "https://gst.example.in/";
  s.toolAddress = "https://tool.example.in/gst/";
  s.GST2AUSER = "firmuser";
  return s;
}

TEST(CloudSettingsStore, SettingsAreWrittenIntoOrvIniKeepingItsOtherLines) {
  orv::testing::TempDir dir("orv_gstset");
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the save reads it. The same key stands twice, in lower and in upper case.
  std::ofstream(dir / "orv.ini") << "; start-up\nsoftrun=1\ngstcloud=https://old.example.in/\nGSTCLOUD=https://older.example.in/\nallowoutside=1\n";
  saveCloudSettings(dir.str(), good());
  const std::string text = slurp(dir / "orv.ini");
  // The first gstcloud line takes the new address where it stands and the GSTCLOUD duplicate goes,
  // so keys match without regard to case. The two keys that orv.ini did not have are added at the
  // end.
  EXPECT_EQ(text,
            "; start-up\nsoftrun=1\ngstcloud=https://gst.example.in/\nallowoutside=1\n"
            "gsttool=https://tool.example.in/gst/\ngst2auser=firmuser\n");
  const CloudSettings read = readCloudSettings(dir.str());
  EXPECT_EQ(read.cloudAddress, "https://gst.example.in/");
  EXPECT_EQ(read.toolAddress, "https://tool.example.in/gst/");
  EXPECT_EQ(read.GST2AUSER, "firmuser");
  EXPECT_EQ(read.oldKeyFile, dir / "gstcloud.key");
}

TEST(CloudSettingsStore, RefusedSettingWritesNothing) {
  orv::testing::TempDir dir("orv_gstset");
  const std::string before = "softrun=1\n";
  std::ofstream(dir / "orv.ini") << before;
  // Each row spoils one field, so a throw points to that field. The line-break rows matter because
  // a value written as it is would start a second line, such as gsttool=x, that reads as a setting
  // of its own. A user of one blank counts as empty.
  const struct {
    const char* name;
    std::function<void(CloudSettings&)> spoil;
  } cases[] = {
      {"plain http cloud", [](CloudSettings& s) { s.cloudAddress = "http://gst.example.in/"; }},
      {"user part in tool", [](CloudSettings& s) { s.toolAddress = "https://me@tool.example.in/"; }},
      {"line break in address", [](CloudSettings& s) { s.cloudAddress = "https://gst.example.in/\ngsttool=x"; }},
      {"empty cloud", [](CloudSettings& s) { s.cloudAddress.clear(); }},
      {"empty user", [](CloudSettings& s) { s.GST2AUSER = " "; }},
      {"line break in user", [](CloudSettings& s) { s.GST2AUSER = "a\ngstcloud=http://x/"; }},
  };
  for (const auto& c : cases) {
    CloudSettings s = good();
    c.spoil(s);
    EXPECT_THROW(saveCloudSettings(dir.str(), s), CloudSettingsError) << c.name;
    EXPECT_EQ(slurp(dir / "orv.ini"), before) << c.name;
  }
}

// The user's own store in a folder of the test: the file, never the
// machine's keyring.
class ToolPasswordStore : public ::testing::Test {
 protected:
  // Both variables must be set before a test asks for the password's path, which lies under
  // XDG_CONFIG_HOME.
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("ORV_SECRET_STORE", "file", 1);
    settings = good();
    settings.oldKeyFile = oldGstToolKeyFile(install.str());
  }
  // Every file under `folder` whose bytes hold `text`.
  static std::vector<std::string> holding(const std::filesystem::path& folder, const std::string& text) {
    // Matches by content and not by name, so a copy left under another name or in a subfolder is
    // found too.
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      if (e.is_regular_file() && slurp(e.path().string()).find(text) != std::string::npos)
        found.push_back(e.path().string());
    return found;
  }
  orv::testing::TempDir home{"orv_gsthome"};
  orv::testing::TempDir install{"orv_gstinst"};
  CloudSettings settings;
};

TEST_F(ToolPasswordStore, PasswordIsStoredForItsUserAloneOutsideTheInstallation) {
  ::umask(0);  // even a permissive mask gives the file no more than 0600
  const std::string place = storeToolPassword(settings, "abcde");
  ::umask(022);
  const std::filesystem::path file = toolPasswordFile(settings);
  EXPECT_EQ(place, file.string());
  EXPECT_EQ(file.parent_path(), home.dir / "config" / "orv");
  struct stat st {}, folder {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  ASSERT_EQ(::stat(file.parent_path().c_str(), &folder), 0);
  // The mask drops the file-type bits but keeps the set-id and sticky bits: a regular file's
  // 0100600 becomes 0600.
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "no one of the group reads it";
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(slurp(file.string()), "abcde");
  (void)storeToolPassword(settings, "vwxyz");
  EXPECT_EQ(readToolPassword(settings).view(), "vwxyz");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), std::filesystem::directory_iterator()), 1)
      << "no temporary file is left beside it";
  EXPECT_TRUE(holding(install.dir, "vwxyz").empty());
  // Another tool user's password is kept apart.
  CloudSettings other = settings;
  // The tool user's name takes part in choosing the file, so a user without a stored password gets
  // an error and not firmuser's password.
  other.GST2AUSER = "seconduser";
  EXPECT_NE(toolPasswordFile(other), file);
  EXPECT_THROW(readToolPassword(other), CloudSettingsError);
}

TEST_F(ToolPasswordStore, UnfitPasswordIsRefusedAndNotStored) {
  const struct {
    const char* name;
    // A std::string with a given length, so that the nul row keeps its four bytes; as a C string
    // it would end after ab.
    std::string password;
  } cases[] = {
      {"empty", ""},
      {"line break", "abc\ndef"},
      {"carriage return", "abc\r"},
      {"nul", std::string("ab\0c", 4)},
      {"too long", std::string(257, 'a')},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(storeToolPassword(settings, c.password), CloudSettingsError) << c.name;
    EXPECT_FALSE(std::filesystem::exists(toolPasswordFile(settings))) << c.name;
  }
}

TEST_F(ToolPasswordStore, KeyFileIsReadOnlyWhenItIsTheUsersAlone) {
  const std::string key = toolPasswordFile(settings).string();
  // Several rows write the key file directly, and an ofstream does not create folders. Without
  // this line those writes would fail silently and the rows would test a missing file.
  std::filesystem::create_directories(toolPasswordFile(settings).parent_path());
  // The link row points here. The target has a fit password and mode 0600, so the refusal must
  // come from the key being a link.
  std::ofstream(home / "real.key") << "abcde";
  ::chmod((home / "real.key").c_str(), 0600);
  const struct {
    const char* name;
    // Puts one state of the key file in place. The chmod follows the write so that the mode is
    // exact whatever the umask. A line end after the password is dropped on reading, so abcde\r\n
    // gives abcde, while a lone \n leaves nothing and is refused.
    std::function<void()> make;
    bool readable;
    const char* password;
  } cases[] = {
      {"stored by the tool", [&] { (void)storeToolPassword(settings, "abcde"); }, true, "abcde"},
      {"written with an editor", [&] { std::ofstream(key) << "abcde\r\n"; ::chmod(key.c_str(), 0600); }, true, "abcde"},
      {"missing", [] {}, false, ""},
      {"readable by the group", [&] { std::ofstream(key) << "abcde"; ::chmod(key.c_str(), 0640); }, false, ""},
      {"readable by anyone", [&] { std::ofstream(key) << "abcde"; ::chmod(key.c_str(), 0604); }, false, ""},
      {"a link", [&] { std::filesystem::create_symlink(home / "real.key", key); }, false, ""},
      {"a folder", [&] { std::filesystem::create_directory(key); }, false, ""},
      {"empty", [&] { std::ofstream(key) << ""; ::chmod(key.c_str(), 0600); }, false, ""},
      {"only a line end", [&] { std::ofstream(key) << "\n"; ::chmod(key.c_str(), 0600); }, false, ""},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    // The row before may have left a file, a link or a folder. On a link this removes the link
    // itself and leaves real.key for later; a key that is not there is no error.
    std::filesystem::remove_all(key, ec);
    c.make();
    if (c.readable) {
      EXPECT_EQ(readToolPassword(settings).view(), c.password) << c.name;
    } else {
      // Not EXPECT_THROW, because the message is checked too: it must not quote what the file
      // holds.
      try {
        (void)readToolPassword(settings);
        ADD_FAILURE() << c.name << " was read";
      } catch (const CloudSettingsError& e) {
        EXPECT_EQ(std::string(e.what()).find("abcde"), std::string::npos) << c.name;
      }
    }
  }
}

// An installation that kept the password for its whole group: at first use
// the password moves into the user's store and the file goes, with a note.
TEST_F(ToolPasswordStore, OldKeyFileOfTheInstallationIsMovedAndRemoved) {
  EXPECT_EQ(moveOldKeyFile(settings), "") << "nothing to move";
  // The move accepts a file that the group may read, a mode that readToolPassword refuses in the
  // user's own store. The line end is not carried over.
  std::ofstream(settings.oldKeyFile) << "oldpw\n";
  ::chmod(settings.oldKeyFile.c_str(), 0640);
  const std::string note = moveOldKeyFile(settings);
  EXPECT_NE(note.find("moved from " + settings.oldKeyFile), std::string::npos) << note;
  EXPECT_NE(note.find(toolPasswordFile(settings).string()), std::string::npos) << note;
  EXPECT_EQ(note.find("oldpw"), std::string::npos) << note;
  EXPECT_FALSE(std::filesystem::exists(settings.oldKeyFile));
  EXPECT_EQ(readToolPassword(settings).view(), "oldpw");
  EXPECT_TRUE(holding(install.dir, "oldpw").empty());
  // A user who has stored their own keeps it; the old file still goes.
  (void)storeToolPassword(settings, "minee");
  // The first move removed the file, so it is written anew, with a different password that would
  // show if the move overwrote the stored one.
  std::ofstream(settings.oldKeyFile) << "other";
  EXPECT_NE(moveOldKeyFile(settings).find("kept"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(settings.oldKeyFile));
  EXPECT_EQ(readToolPassword(settings).view(), "minee");
}

TEST(LockedBytesTest, WipeWhatTheyDropAndMoveWhole) {
  LockedBytes a(8);
  std::memcpy(a.data(), "secret!!", 8);
  a.shrink(6);
  EXPECT_EQ(a.view(), "secret");
  // Index 6 is past the new size but within the original eight bytes; it held the first
  // exclamation mark and must now be zero.
  EXPECT_EQ(a.data()[6], '\0');
  LockedBytes b(std::move(a));
  EXPECT_EQ(b.view(), "secret");
  // The source must be left with no pointer to the block, or two objects would hold the same
  // secret.
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(a.data(), nullptr);
}

TEST(CompanyIds, IdsComeFromTheCompanysSettings) {
  orv::testing::TestCompany company("orv_gstids");
  data::setCompanySetting(company.dataFolder.string(), "TT", "ORVALTID", "ALT77");
  data::setCompanySetting(company.dataFolder.string(), "TT", "CGSTIN", "27AAPFU0939F1ZV");
  // With one company in the installation an empty code picks it, and a code matches in lower case
  // as well.
  for (const std::string code : {"", "TT", "tt"}) {
    const CompanyIds ids = companyCloudIds(company.dir.string(), code);
    EXPECT_EQ(ids.ORVALTID, "ALT77") << code;
    EXPECT_EQ(ids.CGSTIN, "27AAPFU0939F1ZV") << code;
  }
  EXPECT_THROW(companyCloudIds(company.dir.string(), "ZZ"), CloudSettingsError);
  // A second company makes the empty code ambiguous: the call that worked in the loop above must
  // now throw, while a named code still works.
  data::CompanyYear other;
  other.compname = "OTHER";
  other.firmcd = "OT";
  other.datestrt = "20240401";
  other.dateend = "20250331";
  other.datapath = "data/OT2024";
  data::addCompanyYear(company.dir.string(), other);
  EXPECT_THROW(companyCloudIds(company.dir.string(), ""), CloudSettingsError) << "two companies: one must be named";
  EXPECT_EQ(companyCloudIds(company.dir.string(), "TT").ORVALTID, "ALT77");
}

}  // namespace
}  // namespace orv::programs::gst

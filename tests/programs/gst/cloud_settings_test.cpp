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
#include "support/temp_dir.h"
#include "support/test_company.h"

namespace orv::programs::gst {
namespace {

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
  std::ofstream(dir / "orv.ini") << "; start-up\nsoftrun=1\ngstcloud=https://old.example.in/\nGSTCLOUD=https://older.example.in/\nallowoutside=1\n";
  saveCloudSettings(dir.str(), good());
  const std::string text = slurp(dir / "orv.ini");
  EXPECT_EQ(text,
            "; start-up\nsoftrun=1\ngstcloud=https://gst.example.in/\nallowoutside=1\n"
            "gsttool=https://tool.example.in/gst/\ngst2auser=firmuser\n");
  const CloudSettings read = readCloudSettings(dir.str());
  EXPECT_EQ(read.cloudAddress, "https://gst.example.in/");
  EXPECT_EQ(read.toolAddress, "https://tool.example.in/gst/");
  EXPECT_EQ(read.GST2AUSER, "firmuser");
  EXPECT_EQ(read.keyFile, dir / "gstcloud.key");
}

TEST(CloudSettingsStore, RefusedSettingWritesNothing) {
  orv::testing::TempDir dir("orv_gstset");
  const std::string before = "softrun=1\n";
  std::ofstream(dir / "orv.ini") << before;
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

TEST(ToolPasswordStore, PasswordIsStoredAloneForTheGroupOnly) {
  orv::testing::TempDir dir("orv_gstkey");
  ::umask(0);  // even a permissive mask gives the file no more than 0640
  storeGstToolPassword(dir.str(), "abcde");
  ::umask(022);
  const std::string key = gstToolKeyFile(dir.str());
  struct stat st {}, folder {};
  ASSERT_EQ(::stat(key.c_str(), &st), 0);
  ASSERT_EQ(::stat(dir.str().c_str(), &folder), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_gid, folder.st_gid);
  EXPECT_EQ(slurp(key), "abcde");
  storeGstToolPassword(dir.str(), "vwxyz");
  EXPECT_EQ(slurp(key), "vwxyz");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.dir), std::filesystem::directory_iterator()), 1)
      << "no temporary file is left beside it";
  const LockedBytes read = readGstToolPassword(key);
  EXPECT_EQ(read.view(), "vwxyz");
}

TEST(ToolPasswordStore, UnfitPasswordIsRefusedAndNotStored) {
  orv::testing::TempDir dir("orv_gstkey");
  const struct {
    const char* name;
    std::string password;
  } cases[] = {
      {"empty", ""},
      {"line break", "abc\ndef"},
      {"carriage return", "abc\r"},
      {"nul", std::string("ab\0c", 4)},
      {"too long", std::string(257, 'a')},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(storeGstToolPassword(dir.str(), c.password), CloudSettingsError) << c.name;
    EXPECT_FALSE(std::filesystem::exists(gstToolKeyFile(dir.str()))) << c.name;
  }
}

TEST(ToolPasswordStore, KeyFileIsReadOnlyWhenItIsTheGroupsAlone) {
  orv::testing::TempDir dir("orv_gstkey");
  const std::string key = gstToolKeyFile(dir.str());
  std::ofstream(dir / "real.key") << "abcde";
  ::chmod((dir / "real.key").c_str(), 0640);
  const struct {
    const char* name;
    std::function<void()> make;
    bool readable;
    const char* password;
  } cases[] = {
      {"stored by the tool", [&] { storeGstToolPassword(dir.str(), "abcde"); }, true, "abcde"},
      {"written with an editor", [&] { std::ofstream(key) << "abcde\r\n"; ::chmod(key.c_str(), 0600); }, true, "abcde"},
      {"missing", [] {}, false, ""},
      {"readable by anyone", [&] { std::ofstream(key) << "abcde"; ::chmod(key.c_str(), 0644); }, false, ""},
      {"a link", [&] { std::filesystem::create_symlink(dir / "real.key", key); }, false, ""},
      {"a folder", [&] { std::filesystem::create_directory(key); }, false, ""},
      {"empty", [&] { std::ofstream(key) << ""; ::chmod(key.c_str(), 0640); }, false, ""},
      {"only a line end", [&] { std::ofstream(key) << "\n"; ::chmod(key.c_str(), 0640); }, false, ""},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    std::filesystem::remove_all(key, ec);
    c.make();
    if (c.readable) {
      EXPECT_EQ(readGstToolPassword(key).view(), c.password) << c.name;
    } else {
      try {
        readGstToolPassword(key);
        ADD_FAILURE() << c.name << " was read";
      } catch (const CloudSettingsError& e) {
        EXPECT_EQ(std::string(e.what()).find("abcde"), std::string::npos) << c.name;
      }
    }
  }
}

TEST(ToolPasswordStore, LockedBytesWipeWhatTheyDropAndMoveWhole) {
  LockedBytes a(8);
  std::memcpy(a.data(), "secret!!", 8);
  a.shrink(6);
  EXPECT_EQ(a.view(), "secret");
  EXPECT_EQ(a.data()[6], '\0');
  LockedBytes b(std::move(a));
  EXPECT_EQ(b.view(), "secret");
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(a.data(), nullptr);
}

TEST(CompanyIds, IdsComeFromTheCompanysSettings) {
  orv::testing::TestCompany company("orv_gstids");
  data::setCompanySetting(company.dataFolder.string(), "TT", "ORVALTID", "ALT77");
  data::setCompanySetting(company.dataFolder.string(), "TT", "CGSTIN", "27AAPFU0939F1ZV");
  for (const std::string code : {"", "TT", "tt"}) {
    const CompanyIds ids = companyCloudIds(company.dir.string(), code);
    EXPECT_EQ(ids.ORVALTID, "ALT77") << code;
    EXPECT_EQ(ids.CGSTIN, "27AAPFU0939F1ZV") << code;
  }
  EXPECT_THROW(companyCloudIds(company.dir.string(), "ZZ"), CloudSettingsError);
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

// The installation's legacy code page: the page other programs' tables that
// name none are read in, kept in orv.ini and set with orv-admin.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "data/installation.h"
#include "engine/codepage.h"
#include "engine/table.h"
#include "support/temp_dir.h"

namespace orv::data {
namespace {

namespace fs = std::filesystem;

// Binary mode returns the stored bytes unchanged, so a search for "softrun=1\n" sees the real line
// end. A file that cannot be opened reads as an empty string.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The tool's exit status and standard output for `args`.
std::pair<int, std::string> admin(const std::string& args) {
  // The command goes through the shell, so quotes inside args group words: 'OEM 866' reaches the
  // tool as one argument. Standard error is discarded and takes no part in the output comparison.
  std::string cmd = std::string(ORV_BINARY_DIR) + "/src/app/orv-admin " + args + " 2>/dev/null";
  std::string out;
  int status = -1;
  if (FILE* pipe = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    // pclose gives a wait status, not an exit code, hence the decoding below. If popen fails, the
    // initial -1 stands and the caller gets -1 with empty output.
    status = ::pclose(pipe);
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

struct RestoreLegacy {
  ~RestoreLegacy() { engine::setLegacyCodePage(std::nullopt); }
};

TEST(LegacyCodePage, OrvAdminSetsItInOrvIniKeepingTheOtherLines) {
  orv::testing::TempDir tmp("orv_legacy");
  const fs::path ini = tmp.dir / "orv.ini";
  EXPECT_EQ(legacyCodePageSetting(tmp.dir.string()), "437") << "without a line";
  {
    // The inner block closes the stream, which flushes both lines to disk before the separate tool
    // process reads the file.
    std::ofstream out(ini);
    out << "; settings\nsoftrun=1\n";
  }
  struct Step {
    const char* page;
    int status;
    const char* output;   // "" when refused
    const char* setting;  // as read afterwards
  } steps[] = {
      {"850", 0, "Legacy code page set to 850\n", "850"},
      {"CP1252", 0, "Legacy code page set to 1252\n", "1252"},
      {"banana", 1, "", "1252"},
      {"'OEM 866'", 0, "Legacy code page set to 866\n", "866"},
  };
  // The steps share one orv.ini and depend on their order: the refused "banana" must leave the
  // 1252 set by the step before it.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.page);
    auto [status, out] = admin("codepage " + tmp.dir.string() + " " + s.page);
    EXPECT_EQ(status != 0, s.status != 0) << out;
    EXPECT_EQ(out, s.output);
    EXPECT_EQ(legacyCodePageSetting(tmp.dir.string()), s.setting);
    EXPECT_EQ(admin("codepage " + tmp.dir.string()).second, std::string("Legacy code page: ") + s.setting + "\n");
  }
  const std::string text = readText(ini);
  EXPECT_NE(text.find("softrun=1\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("legacycodepage="), text.rfind("legacycodepage=")) << "one line only: " << text;
}

TEST(LegacyCodePage, UnmarkedTablesReadInTheInstallationsPage) {
  RestoreLegacy restore;
  orv::testing::TempDir tmp("orv_legacy");
  // A one-field dBase III table with no code-page mark holding 0xE9 ("é"
  // in 1252, "Θ" in 437).
  std::string b(32 + 32 + 1, '\0');
  // The header describes itself: 65 bytes long (32 fixed, 32 for the one field, 1 terminator) with
  // records of 5 bytes, a deletion flag plus 4 characters.
  b[0] = 0x03;
  b[4] = 1;
  b[8] = 65;
  b[10] = 5;
  std::memcpy(&b[32], "NAME", 4);
  b[32 + 11] = 'C';
  b[32 + 16] = 4;
  b[64] = 0x0D;
  b += " caf\xE9\x1A";
  std::ofstream(tmp.dir / "t.dbf", std::ios::binary) << b;
  struct Case {
    const char* setting;  // nullptr: no line
    const char* text;
  } cases[] = {{nullptr, "café"}, {"1252", "café"}, {"850", "caf\xC3\x9A"}};  // none: guessed, 1252
  // The nullptr case has to run first, while the folder has no orv.ini, because a setting written
  // by a later case stays in place.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "none");
    if (c.setting) setLegacyCodePageSetting(tmp.dir.string(), c.setting);
    applyLegacyCodePage(tmp.dir.string());
    auto t = engine::Table::open((tmp.dir / "t.dbf").string());
    t->goTop();
    EXPECT_EQ(t->text("NAME"), c.text);
  }
  std::ofstream(tmp.dir / "orv.ini") << "legacycodepage=999\n";
  EXPECT_THROW(applyLegacyCodePage(tmp.dir.string()), InstallError);
}

}  // namespace
}  // namespace orv::data

// The desktop launchers `orv-admin init` writes: one a menu group, each
// starting the desktop program on the installation with `--menu N`, the
// folder kept one argument whatever characters it holds.
#include "data/launchers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace orv::data::testing {
namespace {

namespace fs = std::filesystem;

// The keys of a desktop entry file.
std::map<std::string, std::string> entryKeys(const fs::path& file) {
  // A file that cannot be opened gives an empty map, and the callers' at() then throws.
  std::ifstream in(file);
  std::map<std::string, std::string> keys;
  std::string line;
  while (std::getline(in, line)) {
    // Splits at the first equals sign only, so a value may contain further ones. Lines without
    // one, such as a group heading, are skipped.
    const auto eq = line.find('=');
    if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

// The arguments of an Exec value as a desktop reads them: the value's own
// escapes first, then the quoting of each argument.
std::vector<std::string> execArguments(const std::string& value) {
  // The two layers must be undone in this order. A value with four backslashes between a and b
  // becomes two here, and the quoting step below reduces them to the single one in the folder's
  // name.
  std::string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char n = value[++i];
      unescaped += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
    } else {
      unescaped += value[i];
    }
  }
  std::vector<std::string> args;
  std::string current;
  // inArg is kept apart from current so that an empty pair of quotes still counts as an argument,
  // while a run of blanks adds none.
  bool quoted = false, inArg = false;
  for (std::size_t i = 0; i < unescaped.size(); ++i) {
    const char c = unescaped[i];
    if (quoted) {
      if (c == '\\' && i + 1 < unescaped.size()) current += unescaped[++i];
      else if (c == '"') quoted = false;
      else current += c;
    } else if (c == '"') {
      quoted = inArg = true;
    } else if (c == ' ') {
      if (inArg) args.push_back(current);
      current.clear();
      inArg = false;
    } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
      // Outside quotes a doubled percent sign is one literal sign; the second is stepped over.
      current += '%';
      ++i;
      inArg = true;
    } else {
      current += c;
      inArg = true;
    }
  }
  // The last argument has no blank after it to end it.
  if (inArg) args.push_back(current);
  // A %% inside quotes is a literal % too.
  for (std::string& a : args)
    for (std::size_t p = a.find("%%"); p != std::string::npos; p = a.find("%%", p + 1)) a.erase(p, 1);
  return args;
}

TEST(Launchers, OneLauncherAMenuGroupStartsTheProgramInIt) {
  orv::testing::TempDir tmp("orv_launchers");
  const fs::path install = tmp.dir / "firm";
  fs::create_directories(install);
  // Nothing is created at this path, so writing launchers must not depend on the program being
  // there.
  const fs::path program = tmp.dir / "bin" / "orv";
  const auto files = writeLaunchers(install, program);
  // Has to hold before the loop, which uses one index for both lists and so also expects the
  // launchers in the order of the menu groups.
  ASSERT_EQ(files.size(), menuGroups().size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const MenuGroup& g = menuGroups()[i];
    SCOPED_TRACE(g.file);
    EXPECT_EQ(files[i], install / "launchers" / g.file);
    const auto keys = entryKeys(files[i]);
    EXPECT_EQ(keys.at("Type"), "Application");
    EXPECT_EQ(keys.at("Name"), g.title);
    EXPECT_EQ(execArguments(keys.at("Exec")),
              (std::vector<std::string>{program.string(), install.string(), "--menu", std::to_string(g.softrun)}));
    struct stat st {};
    ASSERT_EQ(::stat(files[i].c_str(), &st), 0);
    // The owner may do everything, the group may read and run, and others have no access. The mask
    // leaves special bits out of the comparison.
    EXPECT_EQ(st.st_mode & 0777, 0750u);
  }
  // Written again over the old ones, nothing left beside them.
  writeLaunchers(install, program);
  // Counts everything in the folder, so a leftover temporary or backup file would make the number
  // too high.
  EXPECT_EQ(std::distance(fs::directory_iterator(install / "launchers"), fs::directory_iterator()),
            static_cast<long>(menuGroups().size()));
}

// The name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores; the odd characters therefore go in folder alone.
struct OddFolder {
  const char* name;
  const char* folder;
};
// A failing case prints by its name.
void PrintTo(const OddFolder& c, std::ostream* os) { *os << c.name; }

class LauncherFolders : public ::testing::TestWithParam<OddFolder> {};

TEST_P(LauncherFolders, TheFolderStaysOneArgument) {
  orv::testing::TempDir tmp("orv_launchers_odd");
  const fs::path install = tmp.dir / GetParam().folder;
  fs::create_directories(install);
  // The program lies in the odd folder too, so both path arguments of the Exec line have to
  // survive quoting.
  const fs::path program = tmp.dir / GetParam().folder / "orv";
  const auto files = writeLaunchers(install, program);
  ASSERT_FALSE(files.empty());
  // The first launcher belongs to menu group 1, hence the last argument.
  EXPECT_EQ(execArguments(entryKeys(files.front()).at("Exec")),
            (std::vector<std::string>{program.string(), install.string(), "--menu", "1"}));
}

// Each folder holds characters with a meaning in an Exec line: blanks separate arguments, quotes
// and backslashes belong to the quoting, the dollar sign and backquote need escaping inside
// quotes, and a percent sign starts a field code.
INSTANTIATE_TEST_SUITE_P(Folders, LauncherFolders,
                         ::testing::Values(OddFolder{"Blanks", "Demo Traders 2026"}, OddFolder{"Quote", "Ram's \"Shop\""},
                                           OddFolder{"Dollar", "a$HOME`b`"}, OddFolder{"Backslash", "a\\b"},
                                           OddFolder{"Percent", "100%firm"}),
                         [](const ::testing::TestParamInfo<OddFolder>& i) { return std::string(i.param.name); });

TEST(Launchers, OnlyTheKnownMenuGroupsAreTaken) {
  for (int n : {1, 2, 3, 4, 5, 6, 7}) EXPECT_TRUE(knownMenuGroup(n)) << n;
  // Takes the neighbours on both sides of the range 1 to 7, plus a negative number and one far
  // outside.
  for (int n : {0, -1, 8, 99}) EXPECT_FALSE(knownMenuGroup(n)) << n;
}

}  // namespace
}  // namespace orv::data::testing

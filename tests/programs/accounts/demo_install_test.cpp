// The demo installation as `orv-admin demo DIR` makes it: from a relative
// folder, checked before anything is written, listed relative to itself so
// that it opens wherever it is moved, and without leftovers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "data/installation.h"
#include "data/structure_catalogue.h"
#include "engine/path.h"
#include "engine/table.h"
#include "programs/accounts/demo_documents.h"
#include "support/temp_dir.h"

namespace orv::programs::accounts::testing {
namespace {

namespace fs = std::filesystem;

// Makes `p` the process's working directory for as long as the object lives. `before` is
// initialised ahead of the constructor's body, so it holds the old folder, which the destructor
// puts back even when an exception leaves the scope.
struct InFolder {
  explicit InFolder(const fs::path& p) : before(fs::current_path()) { fs::current_path(p); }
  ~InFolder() { fs::current_path(before); }
  fs::path before;
};

// Reads the first record only, so it speaks for an installation's first listed company-year.
std::string listedDataFolder(const fs::path& install) {
  auto years = engine::Table::open(*engine::resolvePath((install / "controls" / "actyears.dbf").string()));
  years->goTop();
  return years->trimmed("datapath");
}

TEST(DemoInstallation, ARelativeFolderGivesAnInstallationThatOpensWhereverItIsMoved) {
  orv::testing::TempDir tmp("orv_demo");
  // Declared outside the block so that the counts outlive the change of folder.
  DemoDocuments made;
  {
    // Both calls name the folder as plain "demo", so they must run under the same working
    // directory.
    InFolder here(tmp.dir);
    data::buildDemo("demo");
    made = postDemoDocuments("demo");
  }
  EXPECT_EQ(made.messages, 0) << made.firstMessage;
  EXPECT_GT(made.invoices, 0);
  const std::string listed = listedDataFolder(tmp.dir / "demo");
  // Searching backwards from position 0 can match only at the start, so an absolute path or
  // "demo/data/DT" gives npos and fails.
  EXPECT_EQ(listed.rfind("data/DT", 0), 0u) << "relative to the installation: " << listed;
  // No leftovers of the tool in the installation's root.
  for (const auto& e : fs::directory_iterator(tmp.dir / "demo"))
    EXPECT_NE(e.path().filename().string()[0], '~') << e.path();

  // After the rename the folder built in is gone, so a stored path that still named it could not
  // lead to the ledger.
  fs::rename(tmp.dir / "demo", tmp.dir / "moved");
  const std::string install = (tmp.dir / "moved").string();
  const std::string folder = data::checkDataFolder(install, listedDataFolder(tmp.dir / "moved"), false);
  EXPECT_EQ(folder.rfind(install, 0), 0u) << folder;
  auto ledger = engine::Table::open(*engine::resolvePath(data::tableFile(folder, "DT", "zlgr")));
  EXPECT_GT(ledger->count(), 0u) << "the moved installation's ledger holds the posted documents";
}

TEST(DemoInstallation, TheFolderIsCheckedBeforeAnythingIsWritten) {
  orv::testing::TempDir tmp("orv_demo");
  std::ofstream(tmp.dir / "afile") << "x";
  data::buildDemo((tmp.dir / "done").string());
  // Taken after the one build that succeeds and compared after the refused ones, to show that they
  // left the list of years alone.
  const auto before = fs::last_write_time(tmp.dir / "done" / "controls" / "actyears.dbf");
  struct Case {
    const char* what;
    fs::path dir;
  } cases[] = {
      {"a file", tmp.dir / "afile"},
      {"inside a file", tmp.dir / "afile" / "demo"},
      {"an installation with a company-year", tmp.dir / "done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The check must refuse the folder by itself, and the build must refuse it too.
    EXPECT_THROW(data::demoFolder(c.dir.string()), data::InstallError);
    EXPECT_THROW(data::buildDemo(c.dir.string()), data::InstallError);
  }
  EXPECT_EQ(fs::last_write_time(tmp.dir / "done" / "controls" / "actyears.dbf"), before);
  std::string text;
  std::getline(std::ifstream(tmp.dir / "afile"), text);
  EXPECT_EQ(text, "x");
  // A folder that does not exist yet is accepted, and its path comes back normalised: new/./demo
  // becomes new/demo.
  EXPECT_EQ(data::demoFolder((tmp.dir / "new" / "." / "demo").string()), (tmp.dir / "new" / "demo").string());
}

}  // namespace
}  // namespace orv::programs::accounts::testing

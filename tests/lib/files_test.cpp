/*
 * Exercises the file helpers on a real folder: the fixture makes a fresh installation folder under
 * /tmp for each test, points a session at it and deletes it afterwards. The tests draw temporary
 * names, sweep old files, append to a log and open a page, then look at the file system or at the
 * calls the scripted ui recorded. Drawing a name also creates the file, which is what claims the
 * name against other callers.
 */
#include "lib/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "lib/text.h"
#include "support/processes.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class TempNames : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/orv_lib_files_XXXXXX";
    root = mkdtemp(tmpl);
    fs::create_directories(root / "TEMPDATA");  // found without regard to case
    fs::create_directories(root / "excel");
    session.globals().installFolder = root.string();
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
  ScriptedUi ui;
  // Must stay below ui: members are built in declaration order and destroyed in reverse, so ui
  // outlives the session that was given it.
  Session session{ui};
};

// The shared excel/ and tempdata/ folders are open to every seat's user:
// a drawn file is its seat's alone whatever the file-creation mask.
TEST_F(TempNames, DrawnFilesAreTheSeatsOwn) {
  // With the mask cleared, the mode asked for at creation arrives unfiltered; a usual mask of 022
  // would hide part of an over-wide mode. The mask belongs to the whole process, so it is put back
  // right after the draws.
  const mode_t saved = ::umask(0);
  const std::string files[] = {TMPFILE(session), tmpxls(session), tmpxml(session), tmphtml(session)};
  ::umask(saved);
  for (const auto& file : files) {
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
}

// Leftovers older than a day go; newer files, folders (a running seat's menu
// folder) and other installation folders stay.
TEST_F(TempNames, StaleTemporaryFilesAreRemoved) {
  // One hour past the one-day limit, so the aged files are clearly over it.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(25);
  auto make = [&](const fs::path& p, bool stale) {
    std::ofstream(p) << "x";
    if (stale) fs::last_write_time(p, old);
  };
  fs::create_directories(root / "controls");
  fs::create_directories(root / "TEMPDATA" / "menuABC123");
  make(root / "TEMPDATA" / "_OLD0001.tmp", true);
  make(root / "TEMPDATA" / "_NEW0001.tmp", false);
  make(root / "excel" / "_OLD0002.xls", true);
  make(root / "excel" / "_NEW0002.xls", false);
  make(root / "TEMPDATA" / "menuABC123" / "streeview.htm", true);
  make(root / "controls" / "actyears.dbf", true);
  // Has to come after the page is written into the folder, since adding an entry refreshes the
  // folder's own modification time.
  fs::last_write_time(root / "TEMPDATA" / "menuABC123", old);

  // Four files are aged but two count: the menu page lies one level down, and controls is not a
  // swept folder.
  EXPECT_EQ(removeStaleTemporaryFiles(root.string()), 2);
  EXPECT_FALSE(fs::exists(root / "TEMPDATA" / "_OLD0001.tmp"));
  EXPECT_FALSE(fs::exists(root / "excel" / "_OLD0002.xls"));
  for (const char* kept : {"TEMPDATA/_NEW0001.tmp", "excel/_NEW0002.xls", "TEMPDATA/menuABC123/streeview.htm",
                           "controls/actyears.dbf"})
    EXPECT_TRUE(fs::exists(root / kept)) << kept;
}

TEST_F(TempNames, EachProcedureCreatesItsFileUnderItsFolder) {
  struct Case { std::string (*draw)(Session&); const char* folder; const char* extension; };
  const Case cases[] = {{TMPFILE, "TEMPDATA", ".tmp"}, {tmpxls, "excel", ".xls"},
                        {tmpxml, "excel", ".xml"},     {tmphtml, "excel", ".html"}};
  for (const auto& c : cases) {
    std::string a = c.draw(session), b = c.draw(session);
    EXPECT_NE(a, b);
    for (const auto& name : {a, b}) {
      fs::path p(name);
      EXPECT_EQ(p.parent_path(), root / c.folder) << name;
      EXPECT_EQ(p.extension().string(), c.extension) << name;
      EXPECT_EQ(p.stem().string().size(), 8u) << name;
      EXPECT_TRUE(fs::is_regular_file(p)) << name;  // the name is already the caller's
    }
  }
  // This one returns a bare eight-character name with neither folder nor extension; its file sits
  // directly in the installation folder with .HTM in capitals.
  std::string htm = tmphtm(session);
  EXPECT_EQ(htm.size(), 8u);
  EXPECT_EQ(htm.find('/'), std::string::npos);
  EXPECT_TRUE(fs::exists(root / (htm + ".HTM")));
}

TEST_F(TempNames, TwoProcessesDrawingAtOnceNeverShareAName) {
  constexpr int kPerProcess = 300;
  // Each child process has its own Session on the shared folder and lists its names in a file of
  // its own, which the parent reads once both have ended.
  auto codes = orv::testing::runTogether(2, [&](int child) {
    ScriptedUi childUi;
    Session s(childUi);
    s.globals().installFolder = root.string();
    std::ofstream out(root / ("names" + std::to_string(child)));
    for (int i = 0; i < kPerProcess; ++i) out << TMPFILE(s) << "\n";
    // Closed before the stream is tested, so that a failed final flush also turns into a non-zero
    // exit code.
    out.close();
    return out ? 0 : 1;
  });
  EXPECT_EQ(codes, (std::vector<int>{0, 0}));
  std::set<std::string> names;
  for (int child = 0; child < 2; ++child) {
    std::ifstream in(root / ("names" + std::to_string(child)));
    for (std::string line; std::getline(in, line);) names.insert(line);
  }
  // The set drops repeats, so 600 entries mean no name was drawn twice; the folder count below
  // confirms a separate file for each.
  EXPECT_EQ(names.size(), 2u * kPerProcess);
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "TEMPDATA"), fs::directory_iterator()),
            2 * kPerProcess);
}

TEST_F(TempNames, MissingFolderIsCreated) {
  fs::remove_all(root / "excel");
  std::string name = tmpxls(session);
  EXPECT_TRUE(fs::is_regular_file(name));
}

TEST_F(TempNames, ErrorLogAppendsLinesEndingInCarriageReturnLineFeed) {
  std::string log = (root / "error.log").string();
  ErrorLog(log, "first");
  ErrorLog(log, "second");
  std::ifstream in(log, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(all.str(), "first\r\nsecond\r\n");
}

TEST_F(TempNames, HtmlOpensThroughTheUiOnlyWhenTheFileExists) {
  // A missing page is passed over silently: no call of any kind may reach the ui.
  openHtmlinWrod(session, (root / "missing.htm").string(), true);
  EXPECT_TRUE(ui.calls.empty());
  std::string page = (root / "page.htm").string();
  std::ofstream(page) << "<html></html>";
  openHtmlinWrod(session, page, false);
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
  EXPECT_EQ(ui.calls.back().text, page);
}

}  // namespace
}  // namespace orv

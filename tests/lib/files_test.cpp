#include "lib/files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
    char tmpl[] = "/tmp/orv_lib_files_XXXXXX";
    root = mkdtemp(tmpl);
    fs::create_directories(root / "TEMPDATA");  // found without regard to case
    fs::create_directories(root / "excel");
    session.globals().installFolder = root.string();
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
  ScriptedUi ui;
  Session session{ui};
};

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
  std::string htm = tmphtm(session);
  EXPECT_EQ(htm.size(), 8u);
  EXPECT_EQ(htm.find('/'), std::string::npos);
  EXPECT_TRUE(fs::exists(root / (htm + ".HTM")));
}

TEST_F(TempNames, TwoProcessesDrawingAtOnceNeverShareAName) {
  constexpr int kPerProcess = 300;
  auto codes = orv::testing::runTogether(2, [&](int child) {
    ScriptedUi childUi;
    Session s(childUi);
    s.globals().installFolder = root.string();
    std::ofstream out(root / ("names" + std::to_string(child)));
    for (int i = 0; i < kPerProcess; ++i) out << TMPFILE(s) << "\n";
    out.close();
    return out ? 0 : 1;
  });
  EXPECT_EQ(codes, (std::vector<int>{0, 0}));
  std::set<std::string> names;
  for (int child = 0; child < 2; ++child) {
    std::ifstream in(root / ("names" + std::to_string(child)));
    for (std::string line; std::getline(in, line);) names.insert(line);
  }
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

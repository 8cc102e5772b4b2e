#pragma once
// Shared helpers of the report writer's tests: a session over a temporary
// installation folder, golden-file comparison and XML parsing.
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "report/workbook.h"
#include "report/xmlobj.h"

namespace orv::report::testing {

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string written(const Workbook& book) {
  std::ostringstream out;
  writeWorkbook(book, out);
  return out.str();
}

// Compares text with tests/report/golden/<name>. With ORV_UPDATE_GOLDEN set
// in the environment the golden file is rewritten instead.
inline void expectGolden(const std::string& text, const std::string& name) {
  std::filesystem::path file =
      std::filesystem::path(ORV_SOURCE_DIR) / "tests" / "report" / "golden" / name;
  if (std::getenv("ORV_UPDATE_GOLDEN")) {
    std::ofstream(file, std::ios::binary) << text;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  std::string golden = readFile(file);
  if (golden == text) return;
  // Name the first differing line to make a failure readable.
  std::istringstream a(golden), b(text);
  std::string la, lb;
  int line = 1;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
  ADD_FAILURE() << name << " differs at line " << line << ":\n golden: " << la
                << "\n written: " << lb;
}

// Parses workbook text; fails the test when it is not well-formed.
inline void parseWorkbook(const std::string& text, pugi::xml_document& doc) {
  pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
  ASSERT_TRUE(r) << r.description() << " at offset " << r.offset;
}

// A session whose installation folder is a fresh temporary folder.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    folder_ = std::filesystem::temp_directory_path() /
              ("orv-report-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    session_.globals().installFolder = folder_.string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  CompanyHeading heading{"ACME TRADERS", "12 Main Road", "Near Clock Tower", "PUNE"};
  ScriptedUi ui_;
  Session session_{ui_};
  std::filesystem::path folder_;
};

}  // namespace orv::report::testing

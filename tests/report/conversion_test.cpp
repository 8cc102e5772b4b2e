// A generated workbook opens in a real spreadsheet program: converted to CSV
// by LibreOffice (soffice --headless) or gnumeric (ssconvert) when either is
// installed; skipped otherwise.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "report_fixture.h"

namespace orv::report::testing {
namespace {

// Searches the PATH folders in order and returns the first candidate with execute permission, or
// an empty string when there is none.
std::string onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  std::size_t start = 0;
  // The test is <= so that an empty last entry is still tried. With "/a:/b" (size 5) start goes 0,
  // 3, 6 and the loop ends.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(start, end - start)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

// Runs a program with its arguments (no shell); returns its exit status.
int run(const std::vector<std::string>& argv) {
  pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> args;
    // execv takes non-const pointers but leaves the strings unchanged; argv outlives the call, so
    // the pointers stay valid.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A program that could not be started gives 127 from the child's _exit; one ended by a signal
  // gives -1. Neither equals the 0 that the test expects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ConversionTest : public ReportTest {};

TEST_F(ConversionTest, SpreadsheetProgramReadsTheCells) {
  std::string soffice = onPath("soffice");
  std::string ssconvert = onPath("ssconvert");
  if (soffice.empty() && ssconvert.empty()) {
    GTEST_SKIP() << "neither soffice nor ssconvert is installed; workbook not converted";
  }
  xmlobj x(session_, heading);
  x.nocolums = 3;
  x.pg_varclear();
  // The ampersand has to be escaped in the XML and come back from the conversion as a single
  // character.
  x.state().hdng = "Sales & Returns";
  x.state().colhdng1[1] = "Party";
  x.state().colhdng1[2] = "Amount";
  x.pg_head();
  x.state().xmlrow1[1] = "Shree Ganesh Traders";
  x.state().xmlrow1[2] = 1250.75;
  x.pg_line();
  const std::filesystem::path xml = folder_ / "report.xml";
  writeWorkbookFile(x.finishedWorkbook(), xml);

  std::filesystem::path csv;
  // With both programs installed, ssconvert is used.
  if (!ssconvert.empty()) {
    csv = folder_ / "report.csv";
    ASSERT_EQ(run({ssconvert, xml.string(), csv.string()}), 0);
  } else {
    // soffice is given only a folder and names the result after the input, so report.xml becomes
    // report.csv.
    ASSERT_EQ(run({soffice, "--headless", "--convert-to", "csv", "--outdir", folder_.string(),
                   xml.string()}),
              0);
    csv = folder_ / "report.csv";
  }
  std::string text = readFile(csv);
  // The company name comes from the fixture's heading, not from this test.
  EXPECT_NE(text.find("ACME TRADERS"), std::string::npos) << text;
  EXPECT_NE(text.find("Sales & Returns"), std::string::npos) << text;
  EXPECT_NE(text.find("Shree Ganesh Traders"), std::string::npos) << text;
  EXPECT_NE(text.find("1250.75"), std::string::npos) << text;
}

}  // namespace
}  // namespace orv::report::testing

/*
 * Checks how a company-year is opened, how a company's table files are named, and that the sources
 * leave that naming to companyFile. The opening tests build a company, hand one list row to the
 * opening, and read back the globals, the work areas and the messages kept by ScriptedUi. The
 * naming tests call companyFile on globals filled by hand, with no session. The last tests try a
 * line pattern on sample lines and run the same function over the source folders, so a pattern
 * gone blind shows up in the samples.
 */
#include "data/company_opening.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "data/fileload.h"
#include "data/installation.h"
#include "engine/path.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/test_company.h"

namespace orv::data {
namespace {

namespace fs = std::filesystem;

// Title and text are joined as "title: text", so one comparison covers both, and an empty result
// means the user was told nothing.
std::vector<std::string> messagesOf(const ScriptedUi& ui) {
  std::vector<std::string> out;
  for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.title + ": " + c.text);
  return out;
}

// ---- the opening every road takes

TEST(DesktopOpening, HoldsTheDataFolderInTheListsFormAndAsAPath) {
  orv::testing::TestCompany company;
  ScriptedUi ui;
  Session session(ui);
  CompanyGlobals& g = company.open(session);
  // The same folder is held twice: as text closed by a backslash, and as a plain file system path
  // without one.
  EXPECT_EQ(g.path, company.dataFolder.string() + "\\");
  EXPECT_EQ(g.folder, company.dataFolder);
  EXPECT_EQ(g.compcode, "TT");
  EXPECT_EQ(g.firm1, "TT");
  EXPECT_EQ(g.compname, "TEST TRADERS");
  EXPECT_EQ(g.usercd, "ADMIN");
  EXPECT_EQ(g.uname, "ADMINISTRATOR");
  EXPECT_EQ(g.dtbegfyr, "20240401");
  EXPECT_EQ(session.globals().branchcode, "000000");
  // Every table-file global names its file so that the file system finds it
  // as the engine does.
  int found = 0;
  // The first check only asks that file system and engine agree, which they also do when both find
  // nothing. The count after the loop rules that out by requiring a real file for every entry.
  for (const auto& [stem, file] : g.tables) {
    EXPECT_EQ(fs::is_regular_file(file), engine::resolvePath(file).has_value()) << stem << ": " << file;
    found += fs::is_regular_file(file) ? 1 : 0;
  }
  EXPECT_EQ(found, static_cast<int>(g.tables.size())) << "the fixture makes every table";
  EXPECT_TRUE(messagesOf(ui).empty());
}

TEST(DesktopOpening, TheSelectionsListRowsAreTheInstallationsYears) {
  orv::testing::TestCompany company;
  const std::vector<CompanyYearRow> years = companyYears(company.dir.string());
  ASSERT_EQ(years.size(), 1u);
  EXPECT_EQ(engine::trimmed(years[0].firmcd), "TT");
  EXPECT_EQ(years[0].datestrt, "20240401");
  EXPECT_EQ(years[0].dateend, "20250331");
  EXPECT_EQ(engine::trimmed(years[0].datapath), "data/TT2024");
  // A folder that does not exist gives an empty list, not an exception.
  EXPECT_TRUE(companyYears((company.dir / "nowhere").string()).empty());
}

// One row the opening must refuse. The row is built by a plain function pointer, so the lambdas in
// the table below must not capture anything.
struct RefusedCase {
  const char* name;
  CompanyYearRow (*row)(const orv::testing::TestCompany&);
  const char* message;  // the start of what the user is told
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// The fixture's row as the company list holds it.
CompanyYearRow listedRow(const orv::testing::TestCompany&) {
  // The values stand in the order of the row's members. Each refused case copies this row and
  // spoils one member, so the refusal can only come from that member.
  return {"TEST TRADERS", "TT", "20240401", "20250331", "data/TT2024", "ADMIN", "000000"};
}

const RefusedCase kRefused[] = {
    {"UnknownUser",
     [](const orv::testing::TestCompany& c) {
       CompanyYearRow r = listedRow(c);
       r.ucode = "NOBODY";
       return r;
     },
     "ORV:Error: User Not Found"},
    {"UserCodeInSmallLetters",
     [](const orv::testing::TestCompany& c) {
       CompanyYearRow r = listedRow(c);
       // Differs from the accepted ADMIN in case alone, so this case fails if user codes are ever
       // compared ignoring case.
       r.ucode = "admin";
       return r;
     },
     "ORV:Error: User Not Found"},
    {"CompanyCodeWithAPathInIt",
     [](const orv::testing::TestCompany& c) {
       CompanyYearRow r = listedRow(c);
       r.firmcd = "../TT";
       return r;
     },
     "ORV:Error: The company-year ../TT cannot be opened: "},
    {"FolderOutsideTheInstallation",
     [](const orv::testing::TestCompany& c) {
       CompanyYearRow r = listedRow(c);
       r.datapath = "/tmp";
       return r;
     },
     "ORV:Error: The company-year TT cannot be opened: "},
    {"FolderWithAStepUp",
     [](const orv::testing::TestCompany& c) {
       CompanyYearRow r = listedRow(c);
       // From data the first step up reaches the installation folder and the second leaves it. The
       // steps are written with backslashes, so they must be understood as separators for the
       // refusal to come.
       r.datapath = "data\\..\\..\\elsewhere";
       return r;
     },
     "ORV:Error: The company-year TT cannot be opened: "},
};

class RefusedOpening : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedOpening, TellsWhyAndLeavesNothingOpen) {
  const RefusedCase& c = GetParam();
  orv::testing::TestCompany company;
  ScriptedUi ui;
  Session session(ui);
  // The fixture's own opening is not used here, so the installation folder has to be set by hand
  // before a row is opened.
  session.globals().installFolder = company.dir.string();
  CompanyGlobals& g = companyGlobals(session);
  const YearOpening opening = openCompanyYear(session, g, c.row(company));
  EXPECT_FALSE(opening.opened);
  const std::vector<std::string> shown = messagesOf(ui);
  ASSERT_EQ(shown.size(), 1u);
  // rfind with position 0 matches at the start only. The expected text stops before the reason,
  // which is free to change.
  EXPECT_EQ(shown[0].rfind(c.message, 0), 0u) << shown[0];
  EXPECT_FALSE(opening.refusal.empty());
  // The user code must stay blank after a refusal, even where the row names the valid user ADMIN.
  EXPECT_TRUE(g.usercd.empty());
  // ASSERT ends the test at the first area still holding a table, instead of repeating the failure
  // for each later area.
  for (int area = 2; area <= engine::Workspace::kMaxArea; ++area)
    ASSERT_EQ(session.workspace().at(area), nullptr) << "area " << area;
}

// The case name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, RefusedOpening, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

// ---- one road to a company's file

struct FolderForm {
  const char* name;
  // The data folder as a company list might store it, from the real one.
  std::string (*stored)(const fs::path& folder);
};
void PrintTo(const FolderForm& c, std::ostream* os) { *os << c.name; }

// On a POSIX system a backslash is an ordinary character in a file name, so the result is text to
// be parsed, not a path the file system would follow.
std::string withBackslashes(const fs::path& folder) {
  std::string s = folder.string();
  for (char& ch : s)
    if (ch == '/') ch = '\\';
  return s;
}

const FolderForm kFolderForms[] = {
    {"ClosingBackslash", [](const fs::path& f) { return f.string() + "\\"; }},
    {"ClosingSlash", [](const fs::path& f) { return f.string() + "/"; }},
    {"NoClosingSeparator", [](const fs::path& f) { return f.string(); }},
    {"BackslashesThroughout", [](const fs::path& f) { return withBackslashes(f) + "\\"; }},
    {"LastFolderInOtherCase",
     [](const fs::path& f) {
       // Only the last folder is put in small letters. The parents keep their case, so the lookup
       // has one name to match ignoring case. The cast to unsigned char is needed because tolower
       // is undefined for negative values.
       std::string last = f.filename().string();
       for (char& ch : last) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
       return (f.parent_path() / last).string() + "\\";
     }},
};

class CompanyFile : public ::testing::TestWithParam<FolderForm> {};

TEST_P(CompanyFile, IsTheTablesFileWhateverFormTheFolderIsStoredIn) {
  orv::testing::TestCompany company;
  CompanyGlobals g;
  // The closing blank is deliberate: the file expected below is TTMPRD.DBF, so the code must be
  // trimmed before the table name is added.
  g.compcode = "TT ";
  g.path = GetParam().stored(company.dataFolder);
  // Before an opening sets the folder, and after fileload's own setting.
  for (const fs::path& folder : {fs::path(), dataFolderOf(g.path)}) {
    g.folder = folder;
    const fs::path file = companyFile(g, "mprd");
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
    // Comparing with the real folder, not the stored form, shows that separators and letter case
    // have been settled by the time the path is returned.
    EXPECT_EQ(file, company.dataFolder / "TTMPRD.DBF");
    EXPECT_EQ(companyTableFile(g, "mprd"), file.string());
  }
  EXPECT_EQ(dataFolderOf(g.path), company.dataFolder);
}

INSTANTIATE_TEST_SUITE_P(StoredForms, CompanyFile, ::testing::ValuesIn(kFolderForms),
                         [](const ::testing::TestParamInfo<FolderForm>& i) { return std::string(i.param.name); });

TEST(CompanyFileNames, AreMatchedIgnoringCaseAndNamedInCapitalsToCreate) {
  orv::testing::TestCompany company;
  // With the capital name gone, a result in small letters can only come from looking at what is in
  // the folder.
  fs::rename(company.dataFolder / "TTMPRD.DBF", company.dataFolder / "ttmprd.dbf");
  CompanyGlobals g;
  g.compcode = "TT";
  g.path = company.dataFolder.string() + "\\";
  EXPECT_EQ(companyFile(g, "mprd"), company.dataFolder / "ttmprd.dbf");
  // No such file exists, so there is no spelling to take over and the name is built in capitals,
  // ready to be created.
  EXPECT_EQ(companyFile(g, "NEWONE"), company.dataFolder / "TTNEWONE.DBF");
}

// ---- no company file path joined or tested by text

// A line that joins a company's data folder by text: `g.path + ...`, the
// same through another name of the globals, or a folder closed by hand with
// a backslash.
bool joinsCompanyPathByText(const std::string& line) {
  // The word boundary lets g, g_ and names starting with company match, while d.path or cfg.path
  // do not. A plus sign must follow path, so plain reads and assignments pass.
  static const std::regex globals(R"((\bg\w*|\bcompany\w*|\bglobals)\s*(\.|->)\s*path\s*\+)");
  // In the raw string the four backslashes match two in the scanned line, which is how source code
  // spells one backslash in a literal.
  static const std::regex closing(R"(path\s*\+\s*"\\\\")");
  return std::regex_search(line, globals) || std::regex_search(line, closing);
}

struct LineCase {
  const char* name;
  const char* line;
  bool joins;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

const LineCase kLines[] = {
    {"GlobalsPathPlusName", R"(const std::string f = g.path + "TTMPRD.DBF";)", true},
    {"GlobalsPointerPathPlus", R"(return g->path + code;)", true},
    {"FixtureGlobalsPathPlus", R"(EXPECT_EQ(f, g_.path + "XYMPARA.DBF");)", true},
    {"CompanyPathPlus", R"(open(company.path + stem);)", true},
    {"FolderClosedByBackslash", R"(g.path = folder + "\\"; x = path + "\\";)", true},
    {"TheOpeningsStoredForm", R"(g.path = folder + "\\";)", false},
    {"EnginesOwnTablePathInAMessage", R"(throw FileError(d.path + ": cannot open");)", false},
    {"CompanyFile", R"(const fs::path f = data::companyFile(g, "twsl1");)", false},
    {"FolderPathValue", R"(for (auto& e : fs::directory_iterator(g.folder)) {})", false},
};

class PathJoinPattern : public ::testing::TestWithParam<LineCase> {};

TEST_P(PathJoinPattern, FindsTheJoinsAndOnlyThem) {
  EXPECT_EQ(joinsCompanyPathByText(GetParam().line), GetParam().joins) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Lines, PathJoinPattern, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

// The lines of the C++ files under `folder` for which `bad` holds, as
// "file:line: text".
std::vector<std::string> linesWhere(const fs::path& folder, const std::function<bool(const std::string&)>& bad,
                                    int& files) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    // The count is added to and never reset here, so the caller must start it at 0.
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
      if (bad(line)) found.push_back(fs::relative(entry.path(), folder).string() + ":" + std::to_string(n) + ": " + line);
  }
  return found;
}

// Each entry starts with a line break, so the list begins below the failure message it is appended
// to.
std::string listed(const std::vector<std::string>& found) {
  std::string list;
  for (const std::string& f : found) list += "\n" + f;
  return list;
}

TEST(CompanyPaths, NoSourceJoinsACompanyFilePathByText) {
  for (const char* part : {"src", "bench"}) {
    const fs::path folder = fs::path(ORV_SOURCE_DIR) / part;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    int files = 0;
    const std::vector<std::string> found = linesWhere(folder, joinsCompanyPathByText, files);
    // An empty walk would also find no bad lines, so the number of files is checked before the
    // result is believed.
    EXPECT_GT(files, 20) << "the walk found the sources of " << part;
    EXPECT_TRUE(found.empty()) << "company file paths joined by text in " << part << " (use data::companyFile):"
                               << listed(found);
  }
}

// The benchmarks open their company as the desktop does (the company-year
// list's row through data::openCompanyYear), never by setting the company's
// folder in the globals by hand.
TEST(CompanyPaths, NoBenchmarkSetsTheCompanyFolderByHand) {
  // The character after the equals sign must not be another one: g.path = x is caught, while the
  // comparison g.path == x is not.
  static const std::regex byHand(R"((\bg\w*|\bcompany\w*|\bglobals)\s*(\.|->)\s*(path|folder)\s*=[^=])");
  int files = 0;
  const std::vector<std::string> found = linesWhere(
      fs::path(ORV_SOURCE_DIR) / "bench", [](const std::string& line) { return std::regex_search(line, byHand); }, files);
  EXPECT_GT(files, 20) << "the walk found the benchmarks";
  EXPECT_TRUE(found.empty()) << "company folders set by hand:" << listed(found);
}

}  // namespace
}  // namespace orv::data

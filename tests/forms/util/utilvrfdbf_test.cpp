/*
 * Runs the table verification screen against a small company folder on disk. The fixture writes a
 * catalogue of three tables and leaves one of them missing, one different and one matching. The
 * tests build the screen, call start() and, where it stops with a question, pick Yes or No and
 * call proceed(). Results are read back from the screen's lists and from the disk: the table's
 * bytes, its fields on reopening, and whether an .OLD file appeared.
 */
#include "forms/util/utilvrfdbf.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "data/structure_catalogue.h"
#include "engine/table.h"
#include "forms/shell_fixture.h"

namespace orv::forms::testing {
namespace {

std::vector<std::string> texts(QListWidget* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
  return out;
}

// A file that cannot be opened reads as an empty string, so a before-and-after comparison means
// something just because SetUp has created the table.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class VerificationTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    fs::create_directories(dir / "data");
    company.path = (dir / "data").string() + "\\";
    company.compcode = "T";
    // Catalogue in small letters: names are found all the same.
    data::StructureCatalogue({{"ccc", {{"code", 'C', 6, 0}}},
                              {"bbb", {{"code", 'C', 6, 0}, {"name", 'C', 10, 0}, {"qty", 'N', 5, 0}}},
                              {"aaa", {{"code", 'C', 6, 0}}}})
        .write((dir / "smdata.str").string());
    // Differs from the catalogue in three ways: NAME is 20 wide instead of 10, EXTRA is not in the
    // catalogue, and QTY is absent.
    auto bbb = engine::Table::create(file("BBB"), {{"CODE", 'C', 6, 0}, {"NAME", 'C', 20, 0}, {"EXTRA", 'C', 3, 0}});
    // The name fills all 20 characters, so narrowing the field to 10 would lose text; SHORT in the
    // next record fits and must raise no issue.
    bbb->appendRecord({{"code", engine::Value("000001")}, {"name", engine::Value("A NAME OF 20 LETTERS")},
                       {"extra", engine::Value("X")}});
    bbb->appendRecord({{"code", engine::Value("000002")}, {"name", engine::Value("SHORT")}});
    bbb->flush();
    engine::Table::create(file("CCC"), {{"CODE", 'C', 6, 0}})->flush();
  }
  // The leading T is the company code set in SetUp: file("BBB") is data/TBBB.DBF.
  std::string file(const std::string& stem) { return (dir / "data" / ("T" + stem + ".DBF")).string(); }
};

TEST_F(VerificationTest, CreatesMissingTablesAndStopsAtADifferentOne) {
  const std::string before = fileBytes(file("BBB"));
  utilvrfdbf screen(shell);
  ASSERT_FALSE(screen.closed());
  ASSERT_EQ(screen.tables()->count(), 3);
  // The catalogue was written ccc, bbb, aaa, yet aaa comes first; the missing table is therefore
  // handled before the stop at bbb.
  EXPECT_EQ(screen.tables()->itemText(0).toStdString(), "aaa");
  EXPECT_FALSE(screen.confirmPanel()->isEnabled());

  screen.start();
  // The missing table was created without a question; the check stops at bbb.
  EXPECT_TRUE(fs::exists(file("AAA")));
  ASSERT_EQ(screen.waitingAt(), "bbb");
  EXPECT_TRUE(screen.confirmPanel()->isEnabled());
  EXPECT_TRUE(screen.yes()->isChecked());
  EXPECT_EQ(texts(screen.missingList()), (std::vector<std::string>{"QTY"}));
  EXPECT_EQ(texts(screen.mismatchList()), (std::vector<std::string>{"NAME"}));
  // NAME stands here as well as among the mismatches, because the table's 20-wide form is not the
  // catalogue's.
  EXPECT_EQ(texts(screen.extraList()), (std::vector<std::string>{"EXTRA", "NAME"}));
  // Before "Yes": the name that would be cut to the catalogue's width.
  ASSERT_EQ(screen.issueList()->count(), 1);
  EXPECT_NE(screen.issueList()->item(0)->text().toStdString().find("A NAME OF 20 LETTERS"), std::string::npos);
  // Nothing is changed while the user decides, and the table is the
  // verification's alone: no seat can write a row the rebuild would miss.
  EXPECT_EQ(fileBytes(file("BBB")), before);
  EXPECT_THROW(engine::Table::open(file("BBB")), engine::InUseError);

  screen.proceed();  // Yes
  // Opening succeeds now, so proceed() must have released its exclusive hold on the table.
  auto bbb = engine::Table::open(file("BBB"));
  ASSERT_EQ(bbb->fields().size(), 3u);
  EXPECT_TRUE(bbb->hasField("qty"));
  EXPECT_FALSE(bbb->hasField("extra"));
  bbb->goTop();
  EXPECT_EQ(bbb->trimmed("code"), "000001");
  bbb->skip();
  EXPECT_EQ(bbb->trimmed("name"), "SHORT");
  // The rebuild leaves the former table under this name; the other tests take its absence as the
  // sign that nothing was rebuilt.
  EXPECT_TRUE(fs::exists(dir / "data" / "TBBB.OLD"));
  // ccc matches the catalogue: no question, and the screen closes after it.
  EXPECT_TRUE(screen.closed());
}

TEST_F(VerificationTest, NoLeavesTheTableAsItWas) {
  utilvrfdbf screen(shell);
  screen.start();
  ASSERT_EQ(screen.waitingAt(), "bbb");
  // Yes is preselected, so No has to be chosen explicitly before proceed().
  screen.no()->setChecked(true);
  screen.proceed();
  auto bbb = engine::Table::open(file("BBB"));
  EXPECT_TRUE(bbb->hasField("extra"));
  EXPECT_FALSE(fs::exists(dir / "data" / "TBBB.OLD"));
  EXPECT_TRUE(screen.closed());
}

// A table another seat has open cannot be held for the rebuild: the screen
// names it and goes on with the next one, changing nothing.
TEST_F(VerificationTest, ATableAnotherSeatHasOpenIsNamedAndLeftAlone) {
  const std::string before = fileBytes(file("BBB"));
  // One pipe for each direction: the child reports on ready that it has the table open, the parent
  // tells it on done to finish.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto seat = engine::Table::open(file("BBB"));
    char c = 'R';
    if (::write(ready[1], &c, 1) != 1) ::_exit(2);
    // Blocks with the table still open until the parent has run the check; _exit then ends the
    // child without running the test program's own cleanup a second time.
    if (::read(done[0], &c, 1) != 1) ::_exit(2);
    ::_exit(0);
  }
  char c;
  // Without this wait the screen could reach bbb before the child has opened it, and the outcome
  // would depend on timing.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  utilvrfdbf screen(shell);
  screen.start();
  ASSERT_EQ(::write(done[1], "D", 1), 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);

  const auto shown = ui.callsOf(ScriptedUi::Kind::Message);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find("TBBB.DBF"), std::string::npos) << shown[0].text;
  EXPECT_NE(shown[0].text.find("another seat"), std::string::npos) << shown[0].text;
  EXPECT_TRUE(screen.closed()) << "the check went on past bbb";
  EXPECT_EQ(fileBytes(file("BBB")), before);
  EXPECT_FALSE(fs::exists(dir / "data" / "TBBB.OLD"));
}

TEST_F(VerificationTest, AMissingCatalogueIsReportedAndNothingIsChecked) {
  fs::remove(dir / "smdata.str");
  utilvrfdbf screen(shell);
  // The constructor itself closes the screen, before start() is called; exec() then returns
  // Rejected instead of waiting for a user.
  EXPECT_TRUE(screen.closed());
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Verification DATABASE dose not exist"), 1);
  EXPECT_EQ(screen.exec(), QDialog::Rejected);
  EXPECT_FALSE(fs::exists(file("AAA")));
}

}  // namespace
}  // namespace orv::forms::testing

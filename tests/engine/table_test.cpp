/*
 * Tables are written, closed and opened again in a temporary folder to check what reaches the disk
 * and what a reader gets back. The tests go from single values, with their rounding, fitting and
 * refusals, to stepping over deleted and filtered rows, copying between tables of different
 * structure and finding files by path. The last one edits the bytes of a good table and expects an
 * error naming the file, or the rows that can still be read. Rows are mostly set up through
 * appendRecord, which leaves the new row current for the call that follows.
 */
#include "engine/table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/path.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

using namespace orv::engine;
namespace fs = std::filesystem;

namespace {

struct TempDir : orv::testing::TempDir {
  TempDir() : orv::testing::TempDir("orv_table") {}
};

// The widths matter to the value tests: code holds 6 bytes, name 10, and amt 10 characters
// including the point and two decimals.
std::vector<Field> sampleFields() {
  return {{"code", 'C', 6, 0}, {"name", 'C', 10, 0}, {"amt", 'N', 10, 2}, {"qty", 'N', 5, 0},
          {"date", 'D', 8, 0}, {"paid", 'L', 1, 0},  {"note", 'M', 10, 0}, {"rate", 'F', 8, 3}};
}

using orv::testing::readFile;
using orv::testing::writeFile;

}  // namespace

TEST(TableValues, EveryWrittenTypeRoundTripsThroughTheFile) {
  TempDir tmp;
  for (TableLayout layout : {TableLayout::FoxPro, TableLayout::DBase3, TableLayout::VisualFoxPro}) {
    std::string path = tmp / ("t" + std::to_string(static_cast<int>(layout)) + ".dbf");
    {
      // The table is closed at the end of this block, so the checks below read what a new opening
      // finds in the file.
      auto t = Table::create(path, sampleFields(), layout);
      // The double nearest 1.005 lies just below it, so rounding its binary value would give 1.00;
      // the 1.01 expected below needs rounding on the decimal digits.
      t->appendRecord({{"code", "A1"}, {"name", "Caf\xC3\xA9"}, {"amt", 1.005}, {"qty", -42}, {"date", Value::date("20240229")},
                       {"paid", true}, {"note", "line one\r\nline two \xE2\x82\xAC"}, {"rate", 84.74575}});
      t->appendBlank();
    }
    auto t = Table::open(path);
    ASSERT_EQ(t->recordCount(), 2u);
    EXPECT_EQ(t->layout(), layout);
    t->go(1);
    // Field names match in either case, and text() keeps the padding up to the field width where
    // trimmed() drops it.
    EXPECT_EQ(t->text("CODE"), "A1    ");
    EXPECT_EQ(t->trimmed("code"), "A1");
    EXPECT_EQ(t->trimmed("name"), "Caf\xC3\xA9");
    EXPECT_EQ(t->text("amt"), "      1.01");
    EXPECT_EQ(t->number("amt"), 1.01);
    EXPECT_EQ(t->number("qty"), -42);
    EXPECT_EQ(t->number("rate"), 84.746);
    EXPECT_EQ(t->date("date"), "20240229");
    EXPECT_TRUE(t->logical("paid"));
    EXPECT_EQ(t->memo("note"), "line one\r\nline two \xE2\x82\xAC");
    EXPECT_EQ(t->value("amt"), Value(1.01));
    EXPECT_EQ(t->value("date"), Value::date("20240229"));
    t->go(2);
    EXPECT_EQ(t->text("code"), "      ");
    EXPECT_EQ(t->number("amt"), 0);
    EXPECT_EQ(t->date("date"), "        ") << "blank date stays empty";
    EXPECT_FALSE(t->logical("paid"));
    EXPECT_EQ(t->memo("note"), "");
    std::string bytes = readFile(path);
    EXPECT_EQ(bytes.back(), '\x1A') << "end-of-file mark";
  }
}

TEST(TableValues, WritesAreFittedOrRefused) {
  TempDir tmp;
  auto t = Table::create(tmp / "stock.dbf", sampleFields());
  t->appendBlank();
  // The two accented letters take two bytes each, so the text up to and including the comma is
  // exactly 10 bytes.
  t->replace("name", "d\xC3\xA9j\xC3\xA0 vu, twice");
  EXPECT_EQ(t->text("name"), "d\xC3\xA9j\xC3\xA0 vu,") << "cut at 10 bytes";
  t->replace("code", "ab\xC3\xA9\xC3\xA9\xC3\xA9");  // 8 bytes into 6: the third é would split
  EXPECT_EQ(t->text("code"), "ab\xC3\xA9\xC3\xA9");
  // Rounds down to 9999999.99, which fills all 10 characters of the field; one cent more no longer
  // fits.
  t->replace("amt", 9999999.994);
  EXPECT_EQ(t->text("amt"), "9999999.99");
  try {
    t->replace("amt", 9999999.995);  // rounds to 10000000.00: 11 characters
    FAIL() << "an overflowing number was written";
  } catch (const ValueError& e) {
    // The message has to name the table, the field in upper case and the value as it was given,
    // before rounding.
    std::string what = e.what();
    EXPECT_NE(what.find("stock"), std::string::npos) << what;
    EXPECT_NE(what.find("AMT"), std::string::npos) << what;
    EXPECT_NE(what.find("9999999.995"), std::string::npos) << what;
  }
  EXPECT_EQ(t->text("amt"), "9999999.99") << "a refused write leaves the field as it was";
  t->replace("amt", "60.905");  // a decimal text is stored on its digits
  EXPECT_EQ(t->text("amt"), "     60.91");
  // The leading blank is accepted, and a negative that rounds to zero loses its sign: 0.00, not
  // -0.00.
  t->replace("amt", " -0.004");
  EXPECT_EQ(t->text("amt"), "      0.00");
  EXPECT_THROW(t->replace("amt", "9999999.995"), ValueError);
  EXPECT_EQ(t->text("amt"), "      0.00");
  EXPECT_THROW(t->replace("qty", "twelve"), ValueError);
  // A date text must be eight digits without separators, as in the 19991231 accepted further down.
  EXPECT_THROW(t->replace("date", "2024-01-31"), ValueError);
  EXPECT_THROW(t->replace("nosuch", 1), ValueError);
  t->replace("date", "");
  EXPECT_EQ(t->date("date"), "        ");
  // One call sets several fields, and number, logical and date fields take their values from text.
  t->replace({{"qty", "12"}, {"paid", "T"}, {"date", "19991231"}});
  EXPECT_EQ(t->number("qty"), 12);
  EXPECT_TRUE(t->logical("paid"));
  EXPECT_EQ(t->date("date"), "19991231");
}

TEST(TableNavigation, DeletedRowsAndFilterHiddenFromEveryRead) {
  TempDir tmp;
  auto t = Table::create(tmp / "nav.dbf", {{"n", 'N', 3, 0}});
  for (int i = 1; i <= 6; ++i) t->appendRecord({{"n", i}});
  t->go(1);
  t->deleteRecord();
  t->go(4);
  t->deleteRecord();
  // count() gives the visible rows, recordCount() the rows in the file: records 1 and 4 are marked
  // but still there.
  EXPECT_EQ(t->count(), 4u);
  EXPECT_EQ(t->recordCount(), 6u);
  std::vector<int> seen;
  for (t->goTop(); !t->eof(); t->skip()) seen.push_back(static_cast<int>(t->number("n")));
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 5, 6}));
  t->goBottom();
  EXPECT_EQ(t->recno(), 6u);
  // Steps count visible rows: from 6, two back passes 5 and lands on 3, with deleted record 4 not
  // counted.
  t->skip(-2);
  EXPECT_EQ(t->recno(), 3u);
  t->skip(-5);
  EXPECT_TRUE(t->bof());
  EXPECT_EQ(t->recno(), 2u) << "bof leaves the first visible row current";
  // The filter works on top of the deleted marks: of the even rows 2, 4 and 6, record 4 stays
  // hidden.
  t->setFilter([](const Record& r) { return static_cast<int>(r.number("n")) % 2 == 0; });
  EXPECT_EQ(t->count(), 2u);
  t->goTop();
  EXPECT_EQ(t->recno(), 2u);
  t->skip();
  EXPECT_EQ(t->recno(), 6u);
  t->skip();
  EXPECT_TRUE(t->eof());
  // At the end recno() is one past the last record in the file, 6 + 1, not one past the last
  // visible row.
  EXPECT_EQ(t->recno(), 7u);
  t->setFilter({});
  t->setShowDeleted(true);
  EXPECT_EQ(t->count(), 6u);
  seen.clear();
  for (t->goTop(); !t->eof(); t->skip()) seen.push_back(static_cast<int>(t->number("n")));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6})) << "shown deleted rows are stepped on, not over";
  // Recalling record 4 leaves record 1 as the sole deleted row, so five are visible and pack()
  // drops one.
  t->go(4);
  EXPECT_TRUE(t->deleted());
  t->recall();
  t->setShowDeleted(false);
  EXPECT_EQ(t->count(), 5u);
  t->pack();
  EXPECT_EQ(t->recordCount(), 5u);
  seen.clear();
  for (t->goTop(); !t->eof(); t->skip()) seen.push_back(static_cast<int>(t->number("n")));
  // Packing renumbers the records 1 to 5 but keeps their order, so the values still start at 2.
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6}));
  t->zap();
  EXPECT_EQ(t->recordCount(), 0u);
  EXPECT_TRUE(t->eof());
  EXPECT_TRUE(t->bof());
  EXPECT_FALSE(fs::exists(tmp / "nav.cdx")) << "a table without tags gets no index file";
}

TEST(TableNavigation, StepsOverDeletedRowsAtTheEndToEof) {
  TempDir tmp;
  auto t = Table::create(tmp / "end.dbf", {{"n", 'N', 3, 0}});
  for (int i = 1; i <= 4; ++i) {
    t->appendBlank();
    t->replace("n", Value(i));
  }
  for (std::uint32_t n : {2u, 3u, 4u}) {
    t->go(n);
    t->deleteRecord();
  }
  // Record 1 is the sole visible row; one skip has to pass 2, 3 and 4 and stop at 5, one past the
  // last record.
  t->goTop();
  EXPECT_EQ(t->recno(), 1u);
  t->skip();
  EXPECT_TRUE(t->eof());
  EXPECT_EQ(t->recno(), 5u);
  t->skip();
  EXPECT_TRUE(t->eof()) << "a step at the end stays at the end";
}

TEST(TableNavigation, PackAndZapNeedExclusiveUse) {
  TempDir tmp;
  { Table::create(tmp / "p.dbf", {{"n", 'N', 3, 0}})->appendBlank(); }
  auto t = Table::open(tmp / "p.dbf");
  // The default opening is shared, and that alone is enough for a refusal, though no one else has
  // the table open here.
  EXPECT_THROW(t->pack(), InUseError);
  EXPECT_THROW(t->zap(), InUseError);
  EXPECT_EQ(t->recordCount(), 1u);
}

TEST(TableStructure, CopyAndAppendFromByFieldName) {
  TempDir tmp;
  auto src = Table::create(tmp / "src.dbf", {{"code", 'C', 8, 0}, {"amt", 'N', 8, 2}, {"gone", 'C', 3, 0}, {"memo", 'M', 10, 0}});
  src->appendRecord({{"code", "LONGCODE"}, {"amt", 12345.67}, {"gone", "x"}, {"memo", "hello"}});
  src->appendRecord({{"code", "B"}, {"amt", -1.5}, {"memo", ""}});
  src->appendRecord({{"code", "DEL"}});
  // Marks the DEL row just appended, which the plain copy leaves out and the copy made with true
  // keeps.
  src->deleteRecord();
  src->copyTo(tmp / "copy.dbf");
  src->copyTo(tmp / "copyall.dbf", true);
  src->copyStructure(tmp / "empty.dbf");
  EXPECT_EQ(Table::open(tmp / "copy.dbf")->recordCount(), 2u);
  EXPECT_EQ(Table::open(tmp / "copyall.dbf")->recordCount(), 3u);
  auto empty = Table::open(tmp / "empty.dbf");
  EXPECT_EQ(empty->recordCount(), 0u);
  EXPECT_EQ(empty->fields(), src->fields());
  auto copy = Table::open(tmp / "copy.dbf");
  copy->go(1);
  EXPECT_EQ(copy->memo("memo"), "hello");

  // The target differs on purpose: code and amt are narrower, gone is missing and fresh is new.
  // Fields are paired by name whatever the case, and those without a partner are left blank or
  // dropped without an issue.
  auto dst = Table::create(tmp / "dst.dbf", {{"CODE", 'C', 4, 0}, {"amt", 'N', 6, 2}, {"fresh", 'C', 2, 0}, {"memo", 'M', 10, 0}});
  auto issues = dst->appendFrom(*src);
  ASSERT_EQ(dst->recordCount(), 2u) << "deleted source rows are left out";
  dst->go(1);
  EXPECT_EQ(dst->text("code"), "LONG");
  EXPECT_EQ(dst->text("fresh"), "  ");
  EXPECT_EQ(dst->memo("memo"), "hello");
  EXPECT_EQ(dst->number("amt"), 0) << "a number that does not fit is reported, not cut";
  dst->go(2);
  EXPECT_EQ(dst->number("amt"), -1.5);
  // Both issues come from source row 1: LONGCODE is cut to 4 characters, while 12345.67 needs 8
  // characters where amt has 6 and is not stored. Row 2 fits, since -1.50 takes 5.
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].sourceRecno, 1u);
  EXPECT_EQ(issues[0].field, "CODE");
  EXPECT_EQ(issues[0].problem, "cut");
  EXPECT_EQ(issues[1].field, "AMT");
  EXPECT_EQ(issues[1].value, "12345.67");
}

TEST(TablePaths, MatchedIgnoringCaseWithBackslashFolders) {
  TempDir tmp;
  fs::create_directories(tmp.dir / "Data");
  { Table::create(tmp / "Data/XYMAS.DBF", {{"code", 'C', 4, 0}, {"note", 'M', 10, 0}})->appendRecord({{"note", "m"}}); }
  auto t = Table::open(tmp.dir.string() + "\\data\\xymas.dbf");
  // path() gives the name as it is on disk, not as it was asked for.
  EXPECT_EQ(t->path(), tmp / "Data/XYMAS.DBF");
  EXPECT_EQ(t->name(), "XYMAS");
  EXPECT_TRUE(fs::exists(tmp / "Data/XYMAS.FPT")) << "the memo file follows the table's case";
  EXPECT_EQ(t->memo("note"), "m");
  // The drive letter goes and backslashes become slashes; a relative path stays relative.
  EXPECT_EQ(normalizePath("C:\\ORV\\DATA\\X.DBF"), "/ORV/DATA/X.DBF");
  EXPECT_EQ(normalizePath("data\\x.dbf"), "data/x.dbf");
  EXPECT_THROW(Table::open(tmp / "nothere.dbf"), FileError);
}

TEST(TableRobustness, DamagedFilesGiveAnErrorNamingTheFile) {
  TempDir tmp;
  std::string good = tmp / "good.dbf";
  {
    auto t = Table::create(good, {{"code", 'C', 4, 0}, {"note", 'M', 10, 0}});
    t->appendRecord({{"code", "A"}, {"note", "memo text"}});
    t->appendRecord({{"code", "B"}});
  }
  const std::string bytes = readFile(good);
  // A 32-byte file header, 32 bytes for each of the two fields and one terminator byte: 97, where
  // the first record starts.
  const size_t headerLength = 32 + 2 * 32 + 1;
  // Writes the altered table beside a good memo file of the same base name, so a failure to open
  // comes from the table's own bytes and not from a lacking memo.
  auto damaged = [&](const std::string& name, std::string content) {
    std::string path = tmp / name;
    writeFile(path, content);
    fs::copy_file(tmp / "good.fpt", tmp / (name.substr(0, name.size() - 4) + ".fpt"), fs::copy_options::overwrite_existing);
    return path;
  };
  // Each change breaks one thing: the file ends inside the header or inside a field's description,
  // or a wrong value stands in the header length (offset 8), record length (10), first field's
  // type (43), version (0) or terminator (96). The record length becomes 5 where the fields need
  // 15: 1 for the deleted mark, 4 and 10.
  struct Case {
    const char* name;
    std::function<std::string(std::string)> change;
  } cases[] = {
      {"short.dbf", [](std::string b) { return b.substr(0, 20); }},
      {"cuthead.dbf", [](std::string b) { return b.substr(0, 50); }},
      {"hdrlen.dbf", [](std::string b) { return b.replace(8, 2, "\xFF\x7F"); }},
      {"reclen.dbf", [](std::string b) { return b.replace(10, 2, std::string("\x05\x00", 2)); }},
      {"type.dbf", [](std::string b) { return b.replace(32 + 11, 1, "Z"); }},
      {"version.dbf", [](std::string b) { return b.replace(0, 1, "\x7B"); }},
      {"noterm.dbf", [](std::string b) { return b.replace(32 + 64, 1, "X"); }},
  };
  for (const Case& c : cases) {
    std::string path = damaged(c.name, c.change(bytes));
    try {
      Table::open(path);
      ADD_FAILURE() << c.name << " opened";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
    }
  }
  // A record count larger than the file holds: the rows present, and a warning.
  std::string big = bytes;
  // Offset 4 is the low byte of the record count, so the header now claims 100 rows where the file
  // holds 2.
  big[4] = 100;
  auto t = Table::open(damaged("count.dbf", big));
  EXPECT_EQ(t->recordCount(), 2u);
  ASSERT_EQ(t->warnings().size(), 1u);
  EXPECT_NE(t->warnings()[0].find("100"), std::string::npos);
  // The last record cut in half: only whole rows count.
  auto cut = Table::open(damaged("cutrow.dbf", bytes.substr(0, headerLength + 15 + 7)));
  // The file was cut after the header, one whole row of 15 bytes and 7 bytes of the second.
  EXPECT_EQ(cut->recordCount(), 1u);
  // A memo pointer outside the memo file.
  std::string wild = bytes;
  // In the first record, the deleted mark and the 4 bytes of code come before the memo's block
  // number, 10 characters aligned right.
  wild.replace(headerLength + 1 + 4, 10, "     99999");
  auto w = Table::open(damaged("wild.dbf", wild));
  // A bad memo pointer does not stop the opening or the reading of other fields; the error comes
  // when the memo is read, and names the memo file.
  w->go(1);
  EXPECT_EQ(w->trimmed("code"), "A");
  try {
    w->memo("note");
    ADD_FAILURE() << "memo outside the file was read";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("wild.fpt"), std::string::npos) << e.what();
  }
}

// Crafted files for the readers: index files with valid checksums but wild
// offsets or counts, an index copied from another table, tables whose
// lengths disagree with the file, malformed values, code pages.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/cdx_file.h"
#include "engine/table.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

using namespace orv::engine;
namespace fs = std::filesystem;

namespace {

struct TempDir : orv::testing::TempDir {
  TempDir() : orv::testing::TempDir("orv_damaged") {}
};

using orv::testing::readFile;
using orv::testing::writeFile;

// Overwrites sizeof v bytes at offset at, in the host's byte order, which has to be little-endian
// for the values to match the file. It never grows the string, so at + sizeof v must stay within
// bytes. T is named at each call because it fixes how many bytes change: a 4-byte count or an
// 8-byte offset.
template <typename T>
void put(std::string& bytes, size_t at, T v) {
  std::memcpy(bytes.data() + at, &v, sizeof v);
}

std::vector<TagDef> codeTag() {
  return {{"code", [](const Record& r) { return r.text("code"); }, false, 0, "code"}};
}

// Walks the table in whatever order is set at the moment and returns the record numbers met. It
// leaves the table at end of file, so a caller that needs a current row has to move again.
std::vector<std::uint32_t> inOrder(Table& t) {
  std::vector<std::uint32_t> out;
  for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.recno());
  return out;
}

// A table of `codes` with a current .cdx for its code tag.
std::string makeTable(const TempDir& tmp, const std::string& name, const std::vector<std::string>& codes) {
  std::string path = tmp / name;
  auto t = Table::create(path, {{"code", 'C', 4, 0}, {"amt", 'N', 8, 2}});
  for (const std::string& c : codes) t->appendRecord({{"code", c}});
  // The tag is defined after the rows are in, and the table is closed when t goes out of scope on
  // return. Callers can therefore read or overwrite both files at once.
  t->defineTags(codeTag());
  return path;
}

}  // namespace

// The first tag's descriptor starts at 64: name 12, width 4, flags 4,
// count 4, definition length 4, reserved 4, data offset 8.
TEST(CraftedIndex, WildOffsetsAndCountsWithValidChecksumsCountAsMissing) {
  // Each change breaks one field of the index image, and problem is a piece of the message
  // expected for it. This shows which check refused the file, not just that some check did.
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    const char* problem;  // in CdxFile::problem()
  } cases[] = {
      {"data offset near 2^64",
       [](std::string& b) {
         // Wide keys, so offset + length wraps around to a small number.
         put<std::uint32_t>(b, 64 + 12, 4096);
         // The offset is 2^64 - 16384, and four keys of 4096 bytes take 16384 bytes, so the keys
         // alone bring the sum round to 0. A check that adds first and compares afterwards would
         // let it pass.
         put<std::uint64_t>(b, 64 + 32, ~std::uint64_t{0} - 16383);
       },
       "data offset"},
      {"data offset past the snapshot", [](std::string& b) { put<std::uint64_t>(b, 64 + 32, std::uint64_t{1} << 40); },
       "data offset"},
      {"entry count past the record count", [](std::string& b) { put<std::uint32_t>(b, 64 + 20, 0xFFFFFFF0u); },
       "entry count"},
      {"record count far past the table's",
       [](std::string& b) {
         put<std::uint32_t>(b, 24, 0x7FFFFFF0u);
         // ... and a record number to match, so only the table's count can refuse it.
         std::uint64_t dataAt;
         // The place of the first tag's data is read from the image itself, so the record number
         // is changed wherever the engine put it.
         std::memcpy(&dataAt, b.data() + 64 + 32, 8);
         put<std::uint32_t>(b, static_cast<size_t>(dataAt) + 8, 0x7FFFFFF0u);
       },
       "records"},
      {"definition length past the file", [](std::string& b) { put<std::uint32_t>(b, 64 + 24, 0xFFFFFFF0u); },
       "damaged tag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    std::string path = makeTable(tmp, "stk.dbf", {"D", "B", "C", "A"});
    std::string cdx = tmp / "stk.cdx";
    std::string image = readFile(cdx);
    c.change(image);
    // Sealing comes after the change so that the checksums match the altered bytes. Without it the
    // load would stop at a checksum and the bounds checks would never run.
    CdxFile::seal(image);
    writeFile(cdx, image);

    CdxFile file(cdx);
    // The argument is the number of rows in the table. The case with the inflated record count
    // depends on it, since the index there agrees with itself.
    EXPECT_FALSE(file.load(4).has_value());
    EXPECT_NE(file.problem().find(c.problem), std::string::npos) << file.problem();
    // Through the table: no crash, no allocation sized by the file, tags
    // rebuilt from the rows.
    auto t = Table::open(path);
    EXPECT_NO_THROW(t->defineTags(codeTag()));
    t->setOrder("code");
    // The rows hold D, B, C, A, so key order is record 4 (A), 2 (B), 3 (C), 1 (D). It differs from
    // record order, so a walk that ignored the tag would fail here.
    EXPECT_EQ(inOrder(*t), (std::vector<std::uint32_t>{4, 2, 3, 1}));
    EXPECT_TRUE(t->seek("C"));
    EXPECT_EQ(t->recno(), 3u);
  }
}

// Stamp and record count both agree here, so only the contents can tell the two indexes apart. The
// copied index would give the order 1, 2, 3, 4 and find "A" at record 1, while this table has "A"
// at record 4.
TEST(CraftedIndex, IndexCopiedFromAnotherTableWithTheSameStampAndCountIsRebuilt) {
  TempDir tmp;
  // Same structure, same number of writes (so the same stamp), other rows.
  std::string mine = makeTable(tmp, "mine.dbf", {"D", "B", "C", "A"});
  std::string theirs = makeTable(tmp, "theirs.dbf", {"A", "B", "C", "D"});
  fs::copy_file(tmp / "theirs.cdx", tmp / "mine.cdx", fs::copy_options::overwrite_existing);
  auto t = Table::open(mine);
  t->defineTags(codeTag());
  t->setOrder("code");
  EXPECT_EQ(inOrder(*t), (std::vector<std::uint32_t>{4, 2, 3, 1})) << "the other table's order was trusted";
  EXPECT_TRUE(t->seek("A"));
  EXPECT_EQ(t->recno(), 4u);
}

// Each case alters one header byte of a good table. The header length and the record length (1 + 4
// + 6 = 11) each grow by one, and the low byte of the row count goes from 3 to 50. Such a table
// still opens for reading, but each write tried has to fail and the file has to keep its bytes.
TEST(CraftedTable, LengthsThatDisagreeWithTheFileOpenReadOnlyNamingTableAndReason) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> change;
    const char* reason;
  } cases[] = {
      {"hdrlen.dbf", [](std::string& b) { b[8] = static_cast<char>(b[8] + 1); }, "header length"},
      {"reclen.dbf", [](std::string& b) { b[10] = static_cast<char>(b[10] + 1); }, "records of"},
      {"count.dbf", [](std::string& b) { b[4] = 50; }, "counts 50"},
  };
  TempDir tmp;
  std::string good = tmp / "good.dbf";
  {
    auto t = Table::create(good, {{"code", 'C', 4, 0}, {"amt", 'N', 6, 0}});
    for (int i = 1; i <= 3; ++i) t->appendRecord({{"code", "K" + std::to_string(i)}, {"amt", i}});
  }
  // Read once the block above has closed the table, so each case starts from the same finished
  // image.
  const std::string bytes = readFile(good);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = tmp / c.name;
    std::string damaged = bytes;
    c.change(damaged);
    writeFile(path, damaged);
    {
      auto t = Table::open(path);
      // The layout first (rows read shifted may add warnings of their own).
      ASSERT_GE(t->warnings().size(), 1u);
      EXPECT_NE(t->warnings()[0].find(c.name), std::string::npos) << t->warnings()[0];
      EXPECT_NE(t->warnings()[0].find(c.reason), std::string::npos) << t->warnings()[0];
      EXPECT_FALSE(t->writable());
      try {
        t->appendRecord({{"code", "NEW"}});
        ADD_FAILURE() << "an append was let into a misread table";
      } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
      }
      // replace and deleteRecord act on the current row, so they are tried only if the misread
      // table reports a row.
      if (t->recordCount() > 0) {
        t->goTop();
        EXPECT_THROW(t->replace("code", "X"), FileError);
        EXPECT_THROW(t->deleteRecord(), FileError);
      }
    }
    // Compared after the inner block has closed the table, so that a write made on closing would
    // show as well.
    EXPECT_EQ(readFile(path), damaged) << "the file was changed (closing must not trim it either)";
  }
  // The undamaged source opens writable and without warnings, which ties the refusals above to the
  // one changed byte.
  auto t = Table::open(good);
  EXPECT_TRUE(t->warnings().empty());
  EXPECT_TRUE(t->writable());
}

// A kill inside an append leaves bytes after the counted rows: a row cut
// short, one whose flag byte was not yet stored, one written but not
// counted. The header's count decides: the table stays writable, readers
// see the counted rows only and the next append takes the torn row's place.
TEST(CraftedTable, BytesAfterTheCountedRowsAreAnInterruptedAppendThatTheNextAppendOverwrites) {
  TempDir tmp;
  std::string good = tmp / "good.dbf";
  {
    auto t = Table::create(good, {{"code", 'C', 4, 0}, {"amt", 'N', 6, 0}});
    for (int i = 1; i <= 3; ++i) t->appendRecord({{"code", "K" + std::to_string(i)}, {"amt", i}});
  }
  const std::string bytes = readFile(good);
  const size_t rowLength = 1 + 4 + 6;
  // With the end mark dropped, each tail begins right where the fourth row would, at the place the
  // next append writes to.
  const std::string end = bytes.substr(0, bytes.size() - 1);  // without the end mark
  // The tails are shorter than a row (5 bytes), exactly one row (11 bytes) and longer than two, so
  // the result can't depend on the leftover bytes being a multiple of the row length.
  struct Case {
    const char* name;
    std::string tail;
  } cases[] = {
      {"garbage", "Q garbage after the rows"},
      {"half a row", " K9  "},
      {"row without its flag", std::string(1, '\0') + "K9       9"},
      {"a whole uncounted row", " K9       9\x1A"},
      {"two uncounted rows and zeros", " K8       8 K9       9\x1A" + std::string(300, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = tmp / "torn.dbf";
    writeFile(path, end + c.tail);
    {
      auto t = Table::open(path);
      EXPECT_TRUE(t->warnings().empty()) << t->warnings()[0];
      ASSERT_TRUE(t->writable()) << t->readOnlyReason();
      // recordCount is the header's number, while count leaves out rows that are hidden. Both must
      // ignore the tail.
      EXPECT_EQ(t->recordCount(), 3u);
      EXPECT_EQ(t->count(), 3u);
      t->appendRecord({{"code", "NEW"}, {"amt", 4}});
      EXPECT_EQ(t->recordCount(), 4u);
    }
    // A second open reads the rows from disk. Row 4 shows that the append replaced the tail, and
    // row 3 that it did not land one row too early.
    auto t = Table::open(path);
    ASSERT_EQ(t->recordCount(), 4u);
    t->go(4);
    EXPECT_EQ(t->trimmed("code"), "NEW");
    EXPECT_EQ(t->number("amt"), 4);
    t->go(3);
    EXPECT_EQ(t->trimmed("code"), "K3");
    // The good file is 97 header bytes, 33 row bytes and the end mark, 131 in all. One more row
    // makes 142, so leftovers such as the 300 zeros must be gone after the close.
    EXPECT_EQ(readFile(path).size(), bytes.size() + rowLength) << "the sole opener cuts the file to its rows";
  }
}

TEST(CraftedTable, MalformedValuesReadAsBlankAndAreCountedInTheWarnings) {
  TempDir tmp;
  std::string path = tmp / "vals.dbf";
  {
    auto t = Table::create(path, {{"amt", 'N', 8, 2}, {"day", 'D', 8, 0}, {"ok", 'L', 1, 0}, {"note", 'M', 10, 0}});
    for (int i = 0; i < 7; ++i) t->appendRecord({{"amt", 1}, {"day", "20240101"}, {"ok", true}, {"note", "n"}});
  }
  // Row layout: flag, amt 8, day 8, ok 1, note 10.
  const size_t header = 32 + 4 * 32 + 1, width = 1 + 8 + 8 + 1 + 10;
  std::string bytes = readFile(path);
  // Rows count from 0 here but from 1 in go(), so at(3, 18) is the memo reference of record 4.
  auto at = [&](int row, size_t offset) { return header + static_cast<size_t>(row) * width + offset; };
  const char* numbers[] = {"  12a.x ", "     1,5", "     --5", "     nan", "     inf"};
  // Each replacement is exactly as long as what it replaces. A shorter or longer one would shift
  // the later rows and damage more than the value meant.
  for (int row = 0; row < 5; ++row) bytes.replace(at(row, 1), 8, numbers[row]);
  bytes.replace(at(0, 9), 8, "2024ab99");
  // Eight digits, but there is no 30 February: the date has to be checked against the calendar as
  // well as for digits.
  bytes.replace(at(1, 9), 8, "20240230");
  bytes.replace(at(2, 17), 1, "X");
  bytes.replace(at(3, 18), 10, "       nan");
  bytes[at(6, 0)] = 'X';  // a deletion flag that is neither '*' nor blank
  writeFile(path, bytes);

  auto t = Table::open(path);
  EXPECT_TRUE(t->warnings().empty()) << "nothing read yet";
  for (std::uint32_t n = 1; n <= 5; ++n) {
    t->go(n);
    EXPECT_EQ(t->number("amt"), 0) << numbers[n - 1];
  }
  t->go(1);
  EXPECT_EQ(t->date("day"), "        ");
  t->go(2);
  EXPECT_EQ(t->value("day"), Value::date(""));
  t->go(3);
  EXPECT_FALSE(t->logical("ok"));
  t->go(4);
  EXPECT_EQ(t->memo("note"), "");
  // Row 6 was left alone, as a control. Row 7 has the damaged flag: it drops out of the count, yet
  // go() still reaches it and it reads as deleted.
  t->go(6);
  EXPECT_EQ(t->number("amt"), 1) << "a good row reads as written";
  EXPECT_EQ(t->count(), 6u) << "the row with a damaged flag is kept out";
  t->go(7);
  EXPECT_TRUE(t->deleted());

  const std::vector<std::string>& w = t->warnings();
  // Returns the first warning that contains part, or an empty string if there is none, so a
  // missing warning fails the checks below instead of ending the test.
  auto line = [&](const std::string& part) {
    for (const std::string& s : w)
      if (s.find(part) != std::string::npos) return s;
    return std::string();
  };
  EXPECT_NE(line("field AMT: 5 malformed values").find("vals.dbf"), std::string::npos) << ::testing::PrintToString(w);
  EXPECT_FALSE(line("field DAY: 2 malformed values").empty()) << ::testing::PrintToString(w);
  EXPECT_FALSE(line("field OK: 1 malformed value").empty()) << ::testing::PrintToString(w);
  EXPECT_FALSE(line("field NOTE: 1 malformed value").empty()) << ::testing::PrintToString(w);
  EXPECT_FALSE(line("deletion flag").empty()) << ::testing::PrintToString(w);
  EXPECT_TRUE(t->writable()) << "values are repaired by writing them again";
  // Row 1 held an unreadable number. Writing a new value replaces it, so such damage doesn't make
  // the table read-only.
  t->go(1);
  t->replace("amt", 12.5);
  EXPECT_EQ(t->number("amt"), 12.5);
}

// The first two cases store the same bytes. 0x82 is é in both pages, but 0x9B is ¢ in 437 and ø in
// 850, so mixing up the two pages would show.
TEST(CodePages, DosAndWindowsTablesDecodeAndRefuseWhatTheyCannotHold) {
  TempDir tmp;
  struct Case {
    std::uint8_t mark;
    std::string stored;   // bytes in the table
    std::string decoded;  // UTF-8
    const char* refused;  // a text the code page cannot hold
    const char* cpg;      // the code page as other readers name it
  } cases[] = {
      {0x01, "Caf\x82 \x9B", "Café ¢", "€", "437"},   // 437
      {0x02, "Caf\x82 \x9B", "Café ø", "€", "850"},   // 850
      {0x03, "\x80 5", "€ 5", "₹", "1252"},            // 1252
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mark));
    std::string path = tmp / "cp.dbf";
    { Table::create(path, {{"name", 'C', 10, 0}, {"note", 'M', 10, 0}})->appendRecord({{"name", "x"}}); }
    std::string bytes = readFile(path);
    // The engine created this table as UTF-8. Changing byte 29 alone is enough to switch the page,
    // since the mark counts for more than the .cpg file.
    bytes[29] = static_cast<char>(c.mark);
    std::string field = c.stored;
    field.resize(10, ' ');
    // The first row starts after the 97-byte header, and one more byte skips its deletion flag.
    // The field is padded to its full 10 bytes so that the memo reference behind it stays in
    // place.
    bytes.replace(32 + 2 * 32 + 1 + 1, 10, field);
    writeFile(path, bytes);
    auto t = Table::open(path);
    t->goTop();
    EXPECT_EQ(t->trimmed("name"), c.decoded);
    t->replace("name", c.decoded);
    EXPECT_EQ(t->record().raw(0), field) << "written back in the table's code page";
    // The memo text is tried as well as the character field, because it is stored elsewhere but
    // has to keep to the same page.
    for (const char* f : {"name", "note"}) {
      try {
        t->replace(f, std::string("Rs ") + c.refused);
        ADD_FAILURE() << f << ": stored what the code page cannot hold";
      } catch (const ValueError& e) {
        std::string named = std::string("cp: field ") + (f == std::string("name") ? "NAME" : "NOTE");
        EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(t->trimmed("name"), c.decoded);
    // A copy keeps the code page, in its header and in its .cpg.
    t->copyTo(tmp / "copy.dbf");
    EXPECT_EQ(static_cast<std::uint8_t>(readFile(tmp / "copy.dbf")[29]), c.mark);
    EXPECT_EQ(readFile(tmp / "copy.cpg"), c.cpg);
    EXPECT_EQ(Table::open(tmp / "copy.dbf")->trimmed("name"), c.decoded);
  }
}

// The companion file's extension follows the table's own case: Stamp.DBF gets Stamp.CPG.
TEST(CodePages, NewTablesSayUtf8InACpgFileAndDateTimesKeepTheirTime) {
  TempDir tmp;
  std::string path = tmp / "Stamp.DBF";
  auto t = Table::create(path, {{"ts", 'T', 8, 0}, {"name", 'C', 10, 0}}, TableLayout::VisualFoxPro);
  EXPECT_EQ(readFile(tmp / "Stamp.CPG"), "UTF-8");
  t->appendRecord({{"ts", "20240315134530"}, {"name", "₹ ok"}});
  EXPECT_EQ(t->record().dateTime("ts"), "20240315134530");
  EXPECT_EQ(t->date("ts"), "20240315");
  EXPECT_EQ(t->value("ts").asText(), "20240315134530");
  EXPECT_EQ(t->trimmed("name"), "₹ ok");
  // Visual FoxPro's form: Julian day, then milliseconds since midnight.
  std::string_view raw = t->record().raw(0);
  std::int32_t day;
  std::uint32_t ms;
  std::memcpy(&day, raw.data(), 4);
  std::memcpy(&ms, raw.data() + 4, 4);
  // 15 March 2024 is 385 days after 24 February 2023, which is Julian day 2460000. The time
  // 13:45:30 is 49530 seconds, so 49530000 ms.
  EXPECT_EQ(day, 2460385);
  EXPECT_EQ(ms, (13u * 3600 + 45 * 60 + 30) * 1000);
  // Hour 25 and minute 60 do not exist, so the value is refused and not carried over into the next
  // day.
  EXPECT_THROW(t->replace("ts", "20240315256000"), ValueError);
}

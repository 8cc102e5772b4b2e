// Tables written by other DBF programs, built byte by byte: header forms
// other readers accept, field types the system only reads, Clipper's wide
// text fields, records the fields do not fill, refusals that say why.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/codepage.h"
#include "engine/table.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

using namespace orv::engine;

namespace {

struct TempDir : orv::testing::TempDir {
  TempDir() : orv::testing::TempDir("orv_foreign") {}
};

using orv::testing::readFile;
using orv::testing::writeFile;

// One field descriptor as raw bytes. Nothing is checked, so tests can also describe fields that a
// reader should refuse, such as a date of width 0.
struct Desc {
  std::string name;
  char type;
  int width;         // byte 16 (low byte)
  int byte17 = 0;    // decimals, or Clipper's high width byte
  int flags = 0;     // VFP byte 18
};

// A table file of `version` with descriptors `fields` and `rows` (each a
// whole record, deletion flag included). recordLength 0: the widths' sum.
struct DbfBytes {
  std::uint8_t version = 0x03;
  std::vector<Desc> fields;
  std::vector<std::string> rows;
  int recordLength = 0;
  char terminator = 0x0D;
  std::uint8_t mark = 0;
  std::string tail = "\x1A";
  bool level7 = false;  // dBase 7: 48-byte descriptors from offset 68

  // Lays out the header, the descriptors, the terminator, the rows and the tail in that order.
  // Lengths and offsets are worked out from the fields, while rows and tail are added as given: a
  // row whose size differs from the record length shifts the ones after it.
  std::string build() const {
    bool vfp = version == 0x30;
    size_t first = level7 ? 68 : 32, step = level7 ? 48 : 32;
    // The header length includes the terminator byte and, for version 0x30, another 263 zero bytes
    // after it. Rows start exactly there, so a change to the layout has to be made here too.
    size_t headerLength = first + step * fields.size() + 1 + (vfp ? 263 : 0);
    int length = 1;
    // The length starts at 1 for the deletion flag. Byte 17 adds 256 times its value only for a
    // text field outside Visual FoxPro; for the others it holds decimals. A text field with bytes
    // 44 and 1 therefore counts 44 + 256 = 300.
    for (const Desc& f : fields) length += f.width + (f.type == 'C' && !vfp ? 256 * f.byte17 : 0);
    // A given record length replaces the sum, which lets a test make the header disagree with its
    // fields.
    if (recordLength) length = recordLength;
    std::string b(headerLength, '\0');
    b[0] = static_cast<char>(version);
    b[1] = 124, b[2] = 5, b[3] = 17;
    std::uint32_t count = static_cast<std::uint32_t>(rows.size());
    std::memcpy(&b[4], &count, 4);
    std::uint16_t hl = static_cast<std::uint16_t>(headerLength), rl = static_cast<std::uint16_t>(length);
    std::memcpy(&b[8], &hl, 2);
    std::memcpy(&b[10], &rl, 2);
    b[29] = static_cast<char>(mark);
    std::uint32_t offset = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
      char* d = &b[first + step * i];
      const Desc& f = fields[i];
      // The name is copied without a length check and has to be shorter than the offset of the
      // type byte (11, or 32 at level 7), so that a zero is left to end it.
      std::memcpy(d, f.name.data(), f.name.size());
      size_t typeAt = level7 ? 32 : 11, widthAt = level7 ? 33 : 16;
      d[typeAt] = f.type;
      // Visual FoxPro descriptors also hold the field's place in the record. The first is 1, just
      // after the deletion flag, and each later one adds the width before it.
      if (vfp) std::memcpy(d + 12, &offset, 4);
      d[widthAt] = static_cast<char>(f.width);
      d[widthAt + 1] = static_cast<char>(f.byte17);
      if (vfp) d[18] = static_cast<char>(f.flags);
      offset += static_cast<std::uint32_t>(f.width + 256 * (f.type == 'C' && !vfp ? f.byte17 : 0));
    }
    b[first + step * fields.size()] = terminator;
    for (const std::string& r : rows) b += r;
    return b + tail;
  }
};

// Most significant byte first, as .fpt files and dBase 7 fields store numbers: be32(8) is 00 00 00
// 08.
std::string be32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (24 - 8 * i));
  return s;
}

// The host's own byte order, so it gives least significant byte first only on a little-endian
// machine. Visual FoxPro memo references are stored that way.
std::string le32(std::uint32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}

// The text must not be longer than width: the subtraction is unsigned and would wrap to a huge
// count.
std::string padded(const std::string& s, size_t width) { return s + std::string(width - s.size(), ' '); }

// An .fpt of 64-byte blocks with one memo at block 8.
std::string fptWith(std::uint32_t type, const std::string& memo) {
  // The 512 header bytes fill blocks 0 to 7 of 64 bytes each, which is why the memo lands at block
  // 8.
  std::string b(512, '\0');
  std::string block = be32(type) + be32(static_cast<std::uint32_t>(memo.size())) + memo;
  // Type, length and text are rounded up to whole blocks. A 6-byte memo makes 14 bytes, which
  // becomes 64, so the next free block is 9.
  block.resize((block.size() + 63) / 64 * 64, '\0');
  std::uint32_t nextFree = 8 + static_cast<std::uint32_t>(block.size() / 64);
  std::string n = be32(nextFree);
  std::memcpy(b.data(), n.data(), 4);
  // The block size is a big-endian 16-bit number in bytes 6 and 7, here 64.
  b[6] = 0, b[7] = 64;
  return b + block;
}

}  // namespace

// Version bytes and header forms other readers open: each reads its row,
// and is writable only where the system can write the layout back.
TEST(ForeignHeader, OpensTheFormsOtherReadersAccept) {
  // Only the version byte, the descriptor terminator, the tail and the memo file vary, while
  // fields and rows stay the same. A failure therefore points at the header form named in what.
  struct Case {
    const char* what;
    std::uint8_t version;
    char terminator;
    std::string tail;
    bool memoFile;  // write an empty .dbt beside it
    bool writable;
  } cases[] = {
      {"dBase III", 0x03, 0x0D, "\x1A", false, true},
      {"descriptors ended by a line feed", 0x03, 0x0A, "\x1A", false, true},
      {"CR LF after the end mark", 0x03, 0x0D, "\x1A\r\n", false, true},
      {"LF after the end mark", 0x03, 0x0D, "\x1A\n", false, true},
      {"FoxBASE", 0x02, 0x0D, "\x1A", false, true},
      {"FoxBASE with memo", 0xFB, 0x0D, "\x1A", true, false},
      {"dBase IV SQL table", 0x43, 0x0D, "\x1A", false, true},
      {"dBase IV SQL system table", 0x63, 0x0D, "\x1A", false, true},
      {"dBase IV SQL table with memo", 0xCB, 0x0D, "\x1A", true, false},
      {"dBase IV with memo", 0x8B, 0x0D, "\x1A", true, false},
      {"dBase IV with memo (0x7B)", 0x7B, 0x0D, "\x1A", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    DbfBytes f;
    f.version = c.version;
    f.terminator = c.terminator;
    f.tail = c.tail;
    f.fields = {{"CODE", 'C', 4}, {"AMT", 'N', 6, 2}};
    f.rows = {" AB12  1.50", " CD34 -2.25"};
    std::string path = tmp / "t.dbf";
    writeFile(path, f.build());
    // The versions with memo get a .dbt so that a missing companion file can't be the reason for a
    // warning.
    if (c.memoFile) writeFile(tmp / "t.dbt", std::string(512, '\0'));
    std::unique_ptr<Table> t;
    // The exception is caught here so that one refused form is reported and the remaining cases
    // still run.
    try {
      t = Table::open(path);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "refused: " << e.what();
      continue;
    }
    EXPECT_EQ(t->writable(), c.writable) << t->readOnlyReason();
    EXPECT_EQ(t->warnings().size(), 0u) << (t->warnings().empty() ? "" : t->warnings()[0]);
    ASSERT_EQ(t->recordCount(), 2u);
    // The second row is read because a wrong header length or record length would show there as
    // shifted text.
    t->go(2);
    EXPECT_EQ(t->record().text(0), "CD34");
    EXPECT_DOUBLE_EQ(t->record().number(1), -2.25);
    if (c.writable) {
      t->appendRecord({{"CODE", "EF56"}, {"AMT", 3.0}});
      // Closing before the second open makes the check read what reached the disk. For the tails
      // with CR LF it also shows that the new row went in at the old end mark and not after the
      // extra bytes.
      t.reset();
      auto again = Table::open(path);
      ASSERT_EQ(again->recordCount(), 3u);
      again->go(3);
      EXPECT_EQ(again->record().text(0), "EF56");
      EXPECT_TRUE(again->writable());
    } else {
      EXPECT_THROW(t->appendRecord({{"CODE", "EF56"}}), FileError);
    }
  }
}

// A refused table says why, in words.
TEST(ForeignHeader, RefusalsNameTheirCause) {
  // The cause has to name the field by position, with its name or width where that helps. A date
  // of width 0 is refused outright, whereas a text field of width 0 opens read-only, as the
  // read-only header cases further down show.
  struct Case {
    const char* what;
    std::vector<Desc> fields;
    const char* cause;
  } cases[] = {
      {"date of width 0", {{"CODE", 'C', 4}, {"DAY", 'D', 0}}, "field 2 has width 0"},
      {"unknown type letter", {{"CODE", 'Z', 4}}, "field 1 (CODE) has unknown type letter 'Z'"},
      {"logical of width 2", {{"OK", 'L', 2}}, "field 1 (OK) of type L has width 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    DbfBytes f;
    f.fields = c.fields;
    // One length serves the three cases, which have no rows. The refusal has to come from the
    // field itself, before the record length matters.
    f.recordLength = 5;
    std::string path = tmp / "t.dbf";
    writeFile(path, f.build());
    try {
      Table::open(path);
      ADD_FAILURE() << "opened";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
    }
  }
}

// Names are compared without regard to case, so CODE and code clash. Looking up by name gives the
// first of the two, and the second can be reached only by its index. A write by name could not say
// which field it meant, so the table is read-only.
TEST(ForeignHeader, DuplicateFieldNamesOpenReadOnlyWithBothReadable) {
  TempDir tmp;
  DbfBytes f;
  f.fields = {{"CODE", 'C', 3}, {"code", 'C', 2}};
  f.rows = {" ABCxy"};
  std::string path = tmp / "t.dbf";
  writeFile(path, f.build());
  auto t = Table::open(path);
  EXPECT_FALSE(t->writable());
  EXPECT_NE(t->readOnlyReason().find("CODE appears twice"), std::string::npos) << t->readOnlyReason();
  ASSERT_EQ(t->warnings().size(), 1u);
  EXPECT_NE(t->warnings()[0].find("field 2"), std::string::npos) << t->warnings()[0];
  t->goTop();
  EXPECT_EQ(t->text("CODE"), "ABC");
  EXPECT_EQ(t->record().text(1), "xy");
}

// dBase 7: 48-byte descriptors, big-endian numbers with the sign inverted.
TEST(ForeignTypes, DBase7FieldsReadAsTheirValues) {
  TempDir tmp;
  DbfBytes f;
  f.version = 0x04;
  f.level7 = true;
  f.fields = {{"A_LONG_FIELD_NAME_OF_DBASE7", 'C', 3}, {"ID", '+', 4}, {"N", 'I', 4}, {"X", 'O', 8}, {"AT", '@', 8}};
  // Builds the 8-byte form in which doubles sort as plain bytes. A value of zero or more gets its
  // top bit set, a negative one has all its bits inverted, and the result is stored most
  // significant byte first. For 0.25 the leading bytes 3F D0 become BF D0.
  auto sortable = [](double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    bits = v >= 0 ? bits | (std::uint64_t{1} << 63) : ~bits;
    std::string s(8, '\0');
    for (int i = 0; i < 8; ++i) s[i] = static_cast<char>(bits >> (56 - 8 * i));
    return s;
  };
  // 2460000 is the Julian day of 2023-02-24; 45296000 ms is 12:34:56.
  std::string row = " abc" + be32(7u ^ 0x80000000u) + be32(static_cast<std::uint32_t>(-5) ^ 0x80000000u) +
                    sortable(-1234.5) + be32(2460000u | 0x80000000u) + be32(45296000u);
  // The second row stores the day number without the top bit that the first row sets, and both
  // forms have to read as a date. Day 2460001 with 0 ms is midnight on the next day, 25 February
  // 2023.
  std::string row2 = " xyz" + be32(8u ^ 0x80000000u) + be32(42u ^ 0x80000000u) + sortable(0.25) + be32(2460001u) +
                     be32(0);
  f.rows = {row, row2};
  std::string path = tmp / "t.dbf";
  writeFile(path, f.build());
  auto t = Table::open(path);
  EXPECT_FALSE(t->writable());
  ASSERT_EQ(t->fields().size(), 5u);
  // The name has 27 characters, more than the 11 name bytes of an ordinary descriptor, so it comes
  // through whole only if the level 7 layout was used.
  EXPECT_EQ(t->fields()[0].name, "A_LONG_FIELD_NAME_OF_DBASE7");
  struct Row {
    const char* text;
    double id, n, x;
    const char* at;
  } expected[] = {{"abc", 7, -5, -1234.5, "20230224123456"}, {"xyz", 8, 42, 0.25, "20230225000000"}};
  t->goTop();
  for (const Row& e : expected) {
    SCOPED_TRACE(e.text);
    Record r = t->record();
    EXPECT_EQ(r.text(0), e.text);
    EXPECT_DOUBLE_EQ(r.number(1), e.id);
    EXPECT_DOUBLE_EQ(r.number(2), e.n);
    EXPECT_DOUBLE_EQ(r.number(3), e.x);
    EXPECT_EQ(r.dateTime("AT"), e.at);
    // The row's values are read before moving on, so each expected entry matches the current row.
    t->skip();
  }
}

// Visual FoxPro's V, Q, W and FoxPro's P: read, never written.
TEST(ForeignTypes, VisualFoxProVariableAndBinaryFieldsRead) {
  TempDir tmp;
  DbfBytes f;
  f.version = 0x30;
  f.fields = {{"NAME", 'V', 6}, {"RAW", 'Q', 4}, {"BLOB", 'W', 4}, {"PIC", 'P', 4}};
  // "abc" in a V(6): NULs, then its length in the last byte.
  std::string row = std::string(" abc\0\0\x03", 7) + std::string("\x01\x02\0\x02", 4) + le32(8) + le32(0);
  // A full field has no room for a length byte, so its last byte is data: 'f' is 102 in a field of
  // 6, and 0xFC is 252 in a field of 4. Neither can be a length, and all the bytes belong to the
  // value. The memo references swap places too, with block 0 meaning no memo.
  std::string full = std::string(" abcdef") + std::string("\xFF\xFE\xFD\xFC", 4) + le32(0) + le32(8);
  f.rows = {row, full};
  std::string path = tmp / "t.dbf";
  writeFile(path, f.build());
  // The memo contains a zero byte, hence the explicit length: a plain literal would stop at it,
  // and so would a reader that treats the memo as a C string.
  writeFile(tmp / "t.fpt", fptWith(0, std::string("\x89PNG\0\x01", 6)));
  auto t = Table::open(path);
  EXPECT_FALSE(t->writable());
  EXPECT_NE(t->readOnlyReason().find("type V"), std::string::npos) << t->readOnlyReason();
  t->goTop();
  EXPECT_EQ(t->record().text(0), "abc");
  EXPECT_EQ(t->record().text(1), std::string("\x01\x02", 2));
  EXPECT_EQ(t->record().memo("BLOB"), std::string("\x89PNG\0\x01", 6));
  EXPECT_EQ(t->record().memo("PIC"), "");
  t->skip();
  EXPECT_EQ(t->record().text(0), "abcdef");
  EXPECT_EQ(t->record().text(1), "\xFF\xFE\xFD\xFC");
  EXPECT_EQ(t->record().memo("BLOB"), "");
  EXPECT_EQ(t->record().memo("PIC"), std::string("\x89PNG\0\x01", 6));
  // NAME is a field that could be read a moment ago, yet even a short text is refused, because the
  // whole table is read-only.
  EXPECT_THROW(t->replace("NAME", Value("x")), FileError);
}

// Clipper's text field of 300: width byte 44, high byte 1 in the decimals.
TEST(WideClipperText, ReadsAllItsBytesAndSurvivesAppendAndRewrite) {
  TempDir tmp;
  DbfBytes f;
  // The width is 44 + 256 * 1 = 300. TAIL comes after the wide field, so taking the width as 44
  // would give it bytes from the middle of NOTE.
  f.fields = {{"ID", 'N', 3}, {"NOTE", 'C', 44, 1}, {"TAIL", 'C', 2}};
  std::string note(300, ' ');
  // The letters run through the alphabet, so a cut, a shift or a repeated piece changes the text.
  // A single repeated letter would hide that.
  for (int i = 0; i < 300; ++i) note[i] = static_cast<char>('a' + i % 26);
  f.rows = {"   1" + note + "zz"};
  std::string path = tmp / "t.dbf";
  std::string original = f.build();
  writeFile(path, original);
  {
    auto t = Table::open(path);
    ASSERT_TRUE(t->writable()) << t->readOnlyReason();
    EXPECT_TRUE(t->warnings().empty());
    ASSERT_EQ(t->fields()[1].width, 300);
    t->goTop();
    EXPECT_EQ(t->text("NOTE"), note);
    EXPECT_EQ(t->text("TAIL"), "zz");
    std::string longer(300, 'Q');
    t->appendRecord({{"ID", 2.0}, {"NOTE", longer}, {"TAIL", "yy"}});
    t->go(1);
    // Writing the same values again sends the whole row through the encoder, and the file check
    // below then compares it byte for byte with the original.
    t->replace({{"ID", 1.0}, {"NOTE", note}, {"TAIL", "zz"}});  // unchanged
  }
  std::string after = readFile(path);
  size_t headerLength = 32 + 3 * 32 + 1;
  // The descriptors as they were, width bytes included.
  EXPECT_EQ(after.substr(32, headerLength - 32), original.substr(32, headerLength - 32));
  // A record is 1 + 3 + 300 + 2 = 306 bytes. The size is asserted first because substr throws when
  // it starts past the end.
  ASSERT_GE(after.size(), headerLength + 2 * 306);
  EXPECT_EQ(after.substr(headerLength, 306), "   1" + note + "zz");
  EXPECT_EQ(after.substr(headerLength + 306, 306), "   2" + std::string(300, 'Q') + "yy");
  auto t = Table::open(path, OpenMode::Exclusive);
  t->go(2);
  EXPECT_EQ(t->text("TAIL"), "yy");
  // pack writes the table anew even though no row is deleted, so the descriptors must again split
  // 300 into 44 and 1. The two checks at the end read those bytes from the second descriptor.
  t->pack();
  t->go(1);
  EXPECT_EQ(t->text("NOTE"), note);
  std::string packed = readFile(path);
  EXPECT_EQ(static_cast<unsigned char>(packed[32 + 32 + 16]), 44u);
  EXPECT_EQ(static_cast<unsigned char>(packed[32 + 32 + 17]), 1u);
}

// Fields that do not fill the record: read-only, with a warning naming the
// table; Visual FoxPro's decimals byte is never a width.
TEST(WideClipperText, FieldsNotFillingTheRecordOpenReadOnly) {
  // The first case fills 1 + 4 + 5 = 10 of 12 bytes. In the second, a high byte of 1 would give
  // 261 bytes where the record has 8, so it isn't taken as part of the width. The third makes the
  // record exactly 261 bytes, where the high byte would fit, and version 0x30 must still count
  // only 5.
  struct Case {
    const char* what;
    std::uint8_t version;
    std::vector<Desc> fields;
    int recordLength;
    const char* warning;
  } cases[] = {
      {"two bytes to spare", 0x03, {{"CODE", 'C', 4}, {"AMT", 'N', 5}}, 12, "fill 10 of the 12 bytes"},
      {"high byte that does not add up", 0x03, {{"CODE", 'C', 4, 1}}, 8, "fill 5 of the 8 bytes"},
      {"Visual FoxPro decimals byte", 0x30, {{"CODE", 'C', 4, 1}}, 261, "fill 5 of the 261 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    DbfBytes f;
    f.version = c.version;
    f.fields = c.fields;
    f.recordLength = c.recordLength;
    // Each row is filled with x up to the declared record length, so CODE reads "xxxx" from its
    // four bytes whatever the spare bytes are for.
    f.rows = {" " + std::string(static_cast<size_t>(c.recordLength - 1), 'x')};
    std::string path = tmp / "t.dbf";
    writeFile(path, f.build());
    auto t = Table::open(path);
    EXPECT_FALSE(t->writable());
    ASSERT_FALSE(t->warnings().empty());
    EXPECT_NE(t->warnings()[0].find(path), std::string::npos) << t->warnings()[0];
    EXPECT_NE(t->warnings()[0].find(c.warning), std::string::npos) << t->warnings()[0];
    t->goTop();
    EXPECT_EQ(t->record().text(0), "xxxx");
    EXPECT_THROW(t->appendRecord({{"CODE", "ab"}}), FileError);
  }
}

// ---------------------------------------------------------------- code pages

namespace {

// A one-field C(width) table with mark `mark` holding `stored` (padded).
std::string textTable(const TempDir& tmp, std::uint8_t mark, const std::string& stored, int width = 8) {
  // Version, terminator and tail keep their defaults, so the code-page mark and the stored bytes
  // are what a test sees vary. The text is padded to the width and must not be longer than it.
  DbfBytes f;
  f.mark = mark;
  f.fields = {{"NAME", 'C', width}};
  f.rows = {" " + padded(stored, static_cast<size_t>(width))};
  std::string path = tmp / "t.dbf";
  writeFile(path, f.build());
  return path;
}

// Reads the first row's field straight from the file: 65 header bytes, then one for the deletion
// flag. The width has to be the one given to textTable, and the table should be closed first so
// that its writes are on disk.
std::string storedName(const std::string& path, int width = 8) {
  std::string b = readFile(path);
  return b.substr(32 + 32 + 1 + 1, static_cast<size_t>(width));
}

}  // namespace

// Each mark reads in its page, and a value written back is stored in it.
TEST(TableCodePage, MarksReadAndWriteInTheirOwnPage) {
  // Several pages appear under two marks, which have to behave alike: 0x26 and 0x65 both read the
  // same three bytes as Мир. The double-byte pages are here too, among them one whose second byte
  // (0x41) is an ASCII letter.
  struct Case {
    const char* what;
    std::uint8_t mark;
    std::string stored;
    std::string text;
  } cases[] = {
      {"437 English OEM (US)", 0x1B, "Lom\x82", "Lomé"},
      {"850 international", 0x02, "Z\x81rich", "Zürich"},
      {"1252 Western European ANSI", 0x58, "caf\xE9", "café"},
      {"1252 Spanish ANSI", 0x59, "a\xF1o", "año"},
      {"866 Russian OEM", 0x26, "\x8C\xA8\xE0", "Мир"},
      {"866 Russian MS-DOS", 0x65, "\x8C\xA8\xE0", "Мир"},
      {"852 Eastern European MS-DOS", 0x64, "\xA5\x86", "ąć"},
      {"1253 Greek Windows", 0xCB, "\xE1\xE2", "αβ"},
      {"1254 Turkish Windows", 0xCA, "\xFE", "ş"},
      {"1257 Baltic Windows", 0xCC, "\xE0", "ą"},
      {"Macintosh", 0x04, "\x8E", "é"},
      {"932 Shift-JIS", 0x13, "\x93\xFA\x96\x7B", "日本"},
      {"932 Shift-JIS (0x7B)", 0x7B, "\x83\x41", "ア"},
      {"936 GBK", 0x7A, "\xC4\xE3", "你"},
      {"949 Korean", 0x79, "\xB0\xA1", "가"},
      {"950 Big 5", 0x78, "\xA4\x40", "一"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    std::string path = textTable(tmp, c.mark, c.stored);
    {
      auto t = Table::open(path);
      EXPECT_TRUE(t->warnings().empty());
      t->goTop();
      EXPECT_EQ(t->trimmed("NAME"), c.text);
      // Another value goes in first so that the second write really encodes the text. Without it,
      // an engine that skips unchanged values would pass with the original bytes still in place.
      t->replace("NAME", Value(std::string("x")));
      t->replace("NAME", Value(c.text));
    }
    EXPECT_EQ(storedName(path), padded(c.stored, 8));
  }
}

// A value that can't be stored must raise an error, since a substitute character would lose the
// text for good. The field keeps "old", so the refusal comes before any byte of it changes.
TEST(TableCodePage, ACharacterThePageLacksIsRefusedNotStoredAsQuestionMark) {
  struct Case {
    const char* what;
    std::uint8_t mark;
    std::string text;
  } cases[] = {
      {"euro in 437", 0x01, "5€"},
      {"rupee in 1252", 0x03, "₹5"},
      {"Cyrillic in Shift-JIS's absent set", 0x13, "ѣ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    std::string path = textTable(tmp, c.mark, "old");
    auto t = Table::open(path);
    t->goTop();
    EXPECT_THROW(t->replace("NAME", Value(c.text)), ValueError);
    EXPECT_EQ(t->trimmed("NAME"), "old");
  }
}

// A double-byte page's character is never cut in two at the field's end.
TEST(TableCodePage, DoubleByteTextIsCutAtACharacter) {
  TempDir tmp;
  // Five bytes hold two characters of two bytes each and leave one over. Filling that one with the
  // first half of the third character would store a broken text, so it stays blank.
  std::string path = textTable(tmp, 0x13, "", 5);
  {
    auto t = Table::open(path);
    t->goTop();
    t->replace("NAME", Value(std::string("日本語")));  // 6 bytes in Shift-JIS
    EXPECT_EQ(t->trimmed("NAME"), "日本");
  }
  EXPECT_EQ(storedName(path, 5), "\x93\xFA\x96\x7B ");
}

// The .cpg beside a table names its page; without mark or .cpg the bytes
// decide, and text that is not UTF-8 reads in the legacy page, with a
// warning naming table and field.
TEST(TableCodePage, CpgFileAndLegacyPageForUnmarkedTables) {
  // The cases fix the order of precedence: a known mark, then the .cpg, then the bytes themselves.
  // A warning comes only when neither names a page and the bytes are not UTF-8. Plain ASCII gives
  // no warning, but new text is still written in the legacy page, so ü becomes 0x81 under 850. The
  // mark 0x68 names no page here and counts as none.
  struct Case {
    const char* what;
    std::uint8_t mark;
    std::string stored;
    const char* cpg;       // nullptr: none
    CodePage legacy;
    std::string text;
    bool warned;
    std::string written;   // "Müller" as stored, "" where the page lacks ü
  } cases[] = {
      {"cpg ANSI 1251", 0, "\xCC\xE8\xF0", "ANSI 1251", CodePage::Cp437, "Мир", false, ""},
      {"cpg 850 with no mark", 0, "Z\x81rich", "850\r\n", CodePage::Cp437, "Zürich", false, "M\x81ller"},
      {"a 1252 mark over a cpg naming 850", 0x03, "caf\xE9", "850", CodePage::Cp437, "café", false, "M\xFCller"},
      {"cpg UTF-8", 0, "Müll", "UTF-8", CodePage::Cp437, "Müll", false, "Müller"},
      {"no mark, DOS bytes, legacy 437", 0, "Z\x81rich", nullptr, CodePage::Cp437, "Zürich", true, "M\x81ller"},
      {"no mark, DOS bytes, legacy 1252", 0, "caf\xE9", nullptr, CodePage::Cp1252, "café", true, "M\xFCller"},
      {"no mark, UTF-8 text", 0, "Müll", nullptr, CodePage::Cp437, "Müll", false, "Müller"},
      {"no mark, ASCII: legacy page for writes", 0, "plain", nullptr, CodePage::Cp850, "plain", false, "M\x81ller"},
      {"unknown mark 0x68, DOS bytes", 0x68, "Z\x81rich", nullptr, CodePage::Cp437, "Zürich", true, "M\x81ller"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    std::string path = textTable(tmp, c.mark, c.stored, 10);
    if (c.cpg) writeFile(tmp / "t.cpg", c.cpg);
    // This setting belongs to the process, not to a table, so it is set before the table is
    // opened.
    setLegacyCodePage(c.legacy);
    {
      auto t = Table::open(path);
      ASSERT_EQ(t->warnings().size(), c.warned ? 1u : 0u);
      if (c.warned) {
        EXPECT_NE(t->warnings()[0].find(path), std::string::npos) << t->warnings()[0];
        EXPECT_NE(t->warnings()[0].find("field NAME"), std::string::npos) << t->warnings()[0];
      }
      t->goTop();
      EXPECT_EQ(t->trimmed("NAME"), c.text);
      if (c.written.empty()) {
        // Code page 1251 has no ü, so the write is refused. An empty written in the case stands
        // for this.
        EXPECT_THROW(t->replace("NAME", Value(std::string("Müller"))), ValueError);
      } else {
        t->replace("NAME", Value(std::string("Müller")));
      }
    }
    // The file is read only after the block above has closed the table.
    if (!c.written.empty()) {
      EXPECT_EQ(storedName(path, 10), padded(c.written, 10));
    }
    // Clears the process-wide page again so that the next case and later tests start without one.
    setLegacyCodePage(std::nullopt);
  }
}

// Whatever a UTF-8 table holds, the text returned is UTF-8.
TEST(TableCodePage, MalformedBytesInAUtf8TableReadAsReplacementCharacters) {
  TempDir tmp;
  DbfBytes f;
  f.mark = 0xF0;
  f.fields = {{"NAME", 'C', 8}, {"AMT", 'N', 4}};
  // NAME takes the first eight bytes: a lead byte followed by "(" instead of a continuation, then
  // three bytes that encode a surrogate, which UTF-8 forbids. AMT gets two bytes that never occur
  // in UTF-8, then "12". That literal is split because the digits would otherwise be read as part
  // of the escape.
  f.rows = {" a\xC3(\xED\xA0\x80z \xFF\xFE" "12"};
  std::string path = tmp / "t.dbf";
  writeFile(path, f.build());
  auto t = Table::open(path);
  t->goTop();
  struct Case {
    const char* field;
    std::string start, end;
  } cases[] = {{"NAME", "a", "z"}, {"AMT", "\xEF\xBF\xBD", "12"}};
  // Only the intact ends and the presence of a replacement character are checked. How many of them
  // stand for one bad sequence is left open.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::string text = t->trimmed(c.field);
    EXPECT_TRUE(validUtf8(text)) << text;
    EXPECT_EQ(text.substr(0, c.start.size()), c.start);
    EXPECT_EQ(text.substr(text.size() - c.end.size()), c.end);
    EXPECT_NE(text.find("\xEF\xBF\xBD"), std::string::npos);
  }
}

// Prefix, case, punctuation and surrounding blanks don't matter, but a prefix without a number is
// no name. ISO-8859-1 is read as 1252.
TEST(CodePageNames, NamesOfCpgFilesAndSettings) {
  struct Case {
    const char* name;
    std::optional<CodePage> page;
  } cases[] = {
      {"UTF-8", CodePage::Utf8},     {" utf8\n", CodePage::Utf8},     {"437", CodePage::Cp437},
      {"CP850", CodePage::Cp850},    {"ANSI 1252", CodePage::Cp1252}, {"OEM 866", CodePage::Cp866},
      {"Windows-1251", CodePage::Cp1251}, {"ISO-8859-1", CodePage::Cp1252}, {"10007", CodePage::Mac10007},
      {"Shift_JIS", CodePage::Cp932}, {"936", CodePage::Cp936},      {"banana", std::nullopt},
      {"", std::nullopt},            {"CP", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codePageFromName(c.name), c.page);
    if (c.page) {
      // The name the engine gives a page must lead back to that page, because it writes such names
      // into .cpg files and later reads them.
      EXPECT_EQ(codePageFromName(codePageName(*c.page)), c.page);
    }
  }
}

// ---------------------------------------------------------------- foreign index

// Another program's .cdx beside a table is never replaced or removed: the
// engine keeps its tags in a file of its own and says so.
TEST(ForeignIndex, AnotherProgramsCdxStaysByteIdentical) {
  TempDir tmp;
  std::string path = tmp / "t.dbf";
  {
    auto t = Table::create(path, {{"code", 'C', 4, 0}});
    for (const char* c : {"dd", "bb", "aa"}) t->appendRecord({{"code", std::string(c)}});
  }
  // The result is ignored because no tag has been defined yet and there may be no such file to
  // remove.
  std::remove((tmp / "t.cdx").c_str());
  // A FoxPro compound index starts with its root node pointer, not our mark.
  std::string foreign(1024, '\0');
  foreign[0] = 0x00, foreign[1] = 0x04;
  // The filler changes from byte to byte, so a write anywhere in the file would show in the
  // comparison.
  for (size_t i = 16; i < foreign.size(); ++i) foreign[i] = static_cast<char>(i * 7);
  writeFile(tmp / "t.cdx", foreign);
  std::vector<TagDef> tags = {{"code", [](const Record& r) { return r.text("code"); }, false, 0, "code"}};
  // The steps run in order on the same table, each building on the one before. The first leaves
  // ee, bb, aa, cc. The second appends ab as record 5, which is the number it expects from the
  // seek. The third packs with nothing deleted, so five rows remain.
  struct Step {
    const char* what;
    OpenMode mode;
    std::function<void(Table&)> act;
  } steps[] = {
      {"exclusive: define the tag, append, replace", OpenMode::Exclusive,
       [&](Table& t) {
         t.defineTags(tags);
         t.appendRecord({{"code", std::string("cc")}});
         t.go(1);
         t.replace("code", Value(std::string("ee")));
       }},
      {"shared: append and seek", OpenMode::Shared,
       [&](Table& t) {
         t.defineTags(tags);
         t.appendRecord({{"code", std::string("ab")}});
         t.setOrder("code");
         EXPECT_TRUE(t.seek("ab"));
         EXPECT_EQ(t.recno(), 5u);
       }},
      {"exclusive: pack", OpenMode::Exclusive,
       [&](Table& t) {
         t.defineTags(tags);
         t.pack();
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    {
      auto t = Table::open(path, s.mode);
      bool warned = false;
      // The warning must begin with the table's path and name the index file, and it has to come
      // at each open, not just the first.
      for (const std::string& w : t->warnings())
        warned = warned || (w.find("t.cdx is another program's index") != std::string::npos && w.find(path) == 0);
      EXPECT_TRUE(warned) << ::testing::PrintToString(t->warnings());
      s.act(*t);
    }
    // Checked once the table is closed, because tags may be saved on closing. The engine's own
    // file must hold something by then, or the tags would have been dropped without a sound.
    EXPECT_EQ(readFile(tmp / "t.cdx"), foreign);
    EXPECT_FALSE(readFile(tmp / "t.ocdx").empty());
  }
  // The engine's own tags, in their own file, order the rows.
  auto t = Table::open(path);
  t->defineTags(tags);
  t->setOrder("code");
  std::vector<std::string> order;
  for (t->goTop(); !t->eof(); t->skip()) order.push_back(t->trimmed("code"));
  // The records are stored as ee, bb, aa, cc, ab, so this order can come only from the tag.
  EXPECT_EQ(order, (std::vector<std::string>{"aa", "ab", "bb", "cc", "ee"}));
}

// ---------------------------------------------------------------- numbers

// Numbers other writers stored with fewer places than declared, or in
// exponent form, are written back; only a value no form keeps is refused.
TEST(ForeignNumbers, WrittenInTheFormsOtherWritersUseWhenTheDeclaredOneDoesNotFit) {
  // The forms are tried from the declared one onwards, and a form counts only if it reads back as
  // the same number. In N(6,2), 1234.50 needs 7 characters but 1234.5 fits. 1234.56 also needs 7,
  // and one place less would change it, so it is refused. Exponent form is for type F alone:
  // 1.5e+25 fits in 8, while 1.2345e+25 needs 10 and doesn't fit in 6.
  struct Case {
    const char* what;
    char type;
    int width, decimals;
    std::string stored;   // as another writer left it ("" for a blank field)
    double value;         // written
    const char* written;  // nullptr: refused
  } cases[] = {
      {"exponent form in F(19,11), rewritten", 'F', 19, 11, "1.62381982381e+009", 1623819823.81, "1623819823.81"},
      {"fewer places in F(19,11), rewritten", 'F', 19, 11, "1623819823.8", 1623819823.8, "1623819823.8"},
      {"a value the declared places would round", 'N', 6, 2, "", 1234.555, nullptr},
      {"fewer places in N(6,2)", 'N', 6, 2, "1234.5", 1234.5, "1234.5"},
      {"a whole number in N(4,2)", 'N', 4, 2, "", 1234, "1234"},
      {"exponent for a large F(8,2)", 'F', 8, 2, "", 1.5e25, " 1.5e+25"},
      {"fewer places would change it", 'N', 6, 2, "", 1234.56, nullptr},
      {"N never takes exponent form", 'N', 8, 2, "", 1.5e25, nullptr},
      {"exponent form would lose digits", 'F', 6, 2, "", 1.2345e25, nullptr},
      {"the declared form when it fits", 'F', 10, 3, "", 12.5, "    12.500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    DbfBytes f;
    f.fields = {{"AMT", c.type, c.width, c.decimals}};
    std::string field(static_cast<size_t>(c.width), ' ');
    // The stored text goes at the right end of the field, as numbers are aligned; a blank field
    // stays all blanks.
    field.replace(field.size() - c.stored.size(), c.stored.size(), c.stored);
    f.rows = {" " + field};
    std::string path = tmp / "t.dbf";
    writeFile(path, f.build());
    auto t = Table::open(path);
    ASSERT_TRUE(t->writable()) << t->readOnlyReason();
    t->goTop();
    if (!c.stored.empty()) {
      EXPECT_DOUBLE_EQ(t->number("AMT"), c.value) << "read right";
    }
    if (!c.written) {
      EXPECT_THROW(t->replace("AMT", c.value), ValueError);
      // A refused write must leave the raw bytes alone, not blank the field or store a rounded
      // number.
      EXPECT_EQ(std::string(t->record().raw(0)), field) << "left as it was";
      continue;
    }
    t->replace("AMT", c.value);
    EXPECT_EQ(std::string(t->record().raw(0)), std::string(static_cast<size_t>(c.width) - std::strlen(c.written), ' ') + c.written);
    // Exact equality, unlike the tolerant comparison used for the value read at first: a form that
    // loses even the last bit should have been refused.
    EXPECT_EQ(t->number("AMT"), c.value) << "reads back the same";
  }
}

// Currency above what a double holds exactly reads exactly.
TEST(ForeignNumbers, CurrencyReadsExactly) {
  // Currency is a 64-bit count of ten-thousandths. 12345678901234567 is above 2^53, so passing it
  // through a double would change its last digits. The smallest value has no positive counterpart
  // in 64 bits, which catches a conversion that negates first. Trailing zeros are dropped: -15000
  // reads as -1.5 and 20000 as 2.
  struct Case {
    const char* what;
    std::int64_t units;
    const char* text;
  } cases[] = {
      {"above 9e11 with four places", 12345678901234567, "1234567890123.4567"},
      {"the largest", INT64_MAX, "922337203685477.5807"},
      {"the smallest", INT64_MIN, "-922337203685477.5808"},
      {"negative with places", -15000, "-1.5"},
      {"whole", 20000, "2"},
      {"zero", 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    DbfBytes f;
    f.version = 0x30;
    f.fields = {{"PRICE", 'Y', 8, 4}};
    std::string row(" ");
    // Copies the integer's bytes as they lie in memory, which matches the file on a little-endian
    // machine.
    row.append(reinterpret_cast<const char*>(&c.units), 8);
    f.rows = {row};
    std::string path = tmp / "t.dbf";
    writeFile(path, f.build());
    auto t = Table::open(path);
    t->goTop();
    EXPECT_EQ(t->record().currency("PRICE"), c.units);
    EXPECT_EQ(t->record().text(0), c.text);
  }
}

// dBase IV memos: a block header with the length instead of an end mark,
// and the block size the memo file's header names.
TEST(ForeignTypes, DBase4MemosReadWithTheirBlockHeaders) {
  // The length in a dBase IV block counts its own 8-byte header, so 0x11 is 17 bytes, of which 9
  // are text. The two 0x1A bytes inside that text are part of the memo. In the dBase III form
  // there is no length and the first 0x1A ends it.
  struct Case {
    const char* what;
    int blockSize;  // at bytes 20-21 of the .dbt; 0: none (dBase III)
    std::string block;
    std::string memo;
  } cases[] = {
      {"dBase IV, 512-byte blocks", 512, std::string("\xFF\xFF\x08\x00\x11\x00\x00\x00hello\x1A\x1Aww", 17),
       "hello\x1A\x1Aww"},
      {"dBase IV, 1024-byte blocks", 1024, std::string("\xFF\xFF\x08\x00\x0A\x00\x00\x00hi", 10), "hi"},
      {"dBase III end mark", 0, "plain text\x1A\x1A", "plain text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    DbfBytes f;
    f.version = 0x8B;
    f.fields = {{"CODE", 'C', 2}, {"NOTE", 'M', 10}};
    // The memo reference is the number 1, right-aligned in ten characters.
    f.rows = {" ab         1"};
    std::string path = tmp / "t.dbf";
    writeFile(path, f.build());
    // The file's header fills block 0, so block 1 starts one block size into the file. With
    // 1024-byte blocks, a reader that assumed 512 would land in the empty part of the header.
    size_t size = c.blockSize ? static_cast<size_t>(c.blockSize) : 512;
    std::string dbt(size, '\0');
    dbt[0] = 3;  // next free block
    dbt[20] = static_cast<char>(c.blockSize & 0xFF);
    dbt[21] = static_cast<char>(c.blockSize >> 8);
    std::string block = c.block;
    block.resize(size, '\0');
    writeFile(tmp / "t.dbt", dbt + block);
    auto t = Table::open(path);
    t->goTop();
    EXPECT_EQ(t->record().memo("NOTE"), c.memo);
    EXPECT_EQ(t->trimmed("CODE"), "ab");
  }
}

// ---------------------------------------------------------------- unmarked tables

namespace {

// An unmarked table of another program (no mark, no .cpg) whose text is in
// `page`: each row's stored bytes and the text dbfread gives for them when
// told that page.
struct UnmarkedCase {
  const char* name;
  const char* page;   // as the warning and a .cpg name it
  const char* mark;   // the mark naming it, as the warning writes it
  std::uint8_t markByte;
  std::vector<std::pair<std::string, std::string>> rows;
};
// The test library calls this to show a parameter in its messages. Without it, the case would be
// printed as raw bytes.
void PrintTo(const UnmarkedCase& c, std::ostream* os) { *os << c.name; }

// Visits the visible rows in the current order and leaves the table at end of file, so a caller
// has to move to a row before it writes.
std::vector<std::string> namesOf(Table& t) {
  std::vector<std::string> out;
  for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.trimmed("NAME"));
  return out;
}

class UnmarkedTablePage : public ::testing::TestWithParam<UnmarkedCase> {
 protected:
  // The page is a process-wide setting. If an earlier test left one set, the table would be read
  // in that page and nothing would be guessed.
  void SetUp() override { setLegacyCodePage(std::nullopt); }  // the installation names no page
};

}  // namespace

// The page is guessed from the bytes; the warning names it and the two ways
// to name it for good, and each of them reads the table the same without a
// warning; a write keeps the table's page.
TEST_P(UnmarkedTablePage, IsGuessedFromItsBytesAndTheWarningSaysHowToNameItForGood) {
  const UnmarkedCase& c = GetParam();
  DbfBytes f;
  f.fields = {{"NAME", 'C', 20}};
  std::vector<std::string> texts;
  for (const auto& [stored, text] : c.rows) {
    f.rows.push_back(" " + padded(stored, 20));
    texts.push_back(text);
  }
  const std::string bytes = f.build();
  TempDir tmp;
  const std::string path = tmp / "t.dbf";
  writeFile(path, bytes);
  {
    auto t = Table::open(path);
    EXPECT_EQ(namesOf(*t), texts);
    ASSERT_EQ(t->warnings().size(), 1u);
    const std::string& w = t->warnings()[0];
    // The parts cover the table and field, the page guessed and both remedies, so a user could act
    // on this one message alone.
    for (const std::string& part : {path + ": field NAME", std::string("read as code page ") + c.page + ", guessed",
                                    std::string("t.cpg holding \"") + c.page + "\"",
                                    std::string("code-page mark (byte 29) to ") + c.mark})
      EXPECT_NE(w.find(part), std::string::npos) << part << " in: " << w;
    // Listing the names left the table at end of file, and a write needs a current row.
    t->goTop();
    t->replace("NAME", Value(texts[0]));
  }
  const size_t rowsAt = 32 + 32 + 1;  // header and one descriptor; the date and stamp in it change
  // Row 1 was rewritten with its own text. Had it been stored as UTF-8 or in another page, its
  // bytes would differ from the original here.
  EXPECT_EQ(readFile(path).substr(rowsAt), bytes.substr(rowsAt)) << "the text written back in the table's page";

  // The two remedies act in different places: one adds a file to the folder, the other changes the
  // table's bytes in memory. That is why apply gets both and runs before the table is written.
  struct Fix {
    const char* what;
    std::function<void(const std::string& folder, std::string& table)> apply;
  } fixes[] = {
      {".cpg", [&](const std::string& folder, std::string&) { writeFile(folder + "/t.cpg", c.page); }},
      {"mark", [&](const std::string&, std::string& table) { table[29] = static_cast<char>(c.markByte); }},
  };
  for (const Fix& fix : fixes) {
    SCOPED_TRACE(fix.what);
    TempDir fixed;
    // Each remedy starts from the original bytes in a new folder, so neither can profit from the
    // other or from the write above.
    std::string table = bytes;
    fix.apply(fixed.dir.string(), table);
    writeFile(fixed / "t.dbf", table);
    auto t = Table::open(fixed / "t.dbf");
    EXPECT_TRUE(t->warnings().empty()) << t->warnings()[0];
    EXPECT_EQ(namesOf(*t), texts);
  }
}

// Some literals are split in two because a letter from a to f after a hex escape would be read as
// part of it. The name of each case becomes part of the test's name, so it has to be unique and
// made of letters and digits. In the 437 case, the row of line-drawing characters would read as a
// run of Í in 1252.
INSTANTIATE_TEST_SUITE_P(
    OtherPrograms, UnmarkedTablePage,
    ::testing::Values(
        UnmarkedCase{"Windows1252", "1252", "0x03", 0x03,
                     {{"Crucil\xE2ndia", "Crucilândia"},
                      {"M\xDCNCHEN HOTEL", "MÜNCHEN HOTEL"},
                      {"S\xFC" "dliche Weinstra\xDF" "e", "Südliche Weinstraße"},
                      {"T\xE5rneby in V\xE5ler", "Tårneby in Våler"},
                      {"C\xF3rdoba", "Córdoba"},
                      {"Z\xFCrich", "Zürich"}}},
        UnmarkedCase{"Windows1250", "1250", "0xC8", 0xC8,
                     {{"Hn\xECvo\x9Aick\xFD h\xE1j", "Hněvošický háj"},
                      {"Brno-\x8E" "abov\xF8" "esky", "Brno-Žabovřesky"},
                      {"\xA3\xF3" "d\x9F", "Łódź"},
                      {"P\xF8\xED" "bram", "Příbram"}}},
        UnmarkedCase{"Dos850", "850", "0x02", 0x02,
                     {{"S\xC6o Jo\xC6o", "São João"}, {"B\x9Bgh", "Bøgh"}, {"\x8Flesund", "Ålesund"}}},
        UnmarkedCase{"Dos437", "437", "0x01", 0x01,
                     {{"Z\x81rich", "Zürich"}, {"M\x81ller", "Müller"}, {"caf\x82", "café"}, {"M\xA0laga", "Málaga"},
                      {"\xCD\xCD\xCD\xCD\xCD\xCD", "══════"}}}),
    [](const ::testing::TestParamInfo<UnmarkedCase>& info) { return std::string(info.param.name); });

namespace {

// A table that names its page, or read where the installation names one:
// never guessed, whatever its bytes look like.
struct NamedPageCase {
  const char* name;
  std::uint8_t mark;
  const char* cpg;                   // nullptr: no .cpg
  std::optional<CodePage> legacy;    // the installation's page
  std::string stored, text;
  const char* warning;               // nullptr: none
};
void PrintTo(const NamedPageCase& c, std::ostream* os) { *os << c.name; }

class NamedTablePage : public ::testing::TestWithParam<NamedPageCase> {
 protected:
  // Runs even when an assertion ends the test early, so a page set by one case can't reach the
  // next.
  void TearDown() override { setLegacyCodePage(std::nullopt); }
};

}  // namespace

TEST_P(NamedTablePage, IsNeverGuessed) {
  const NamedPageCase& c = GetParam();
  // Set before the table is opened, so that the open already finds the installation's page.
  setLegacyCodePage(c.legacy);
  TempDir tmp;
  DbfBytes f;
  f.mark = c.mark;
  f.fields = {{"NAME", 'C', 20}};
  f.rows = {" " + padded(c.stored, 20)};
  writeFile(tmp / "t.dbf", f.build());
  if (c.cpg) writeFile(tmp / "t.cpg", c.cpg);
  auto t = Table::open(tmp / "t.dbf");
  EXPECT_EQ(namesOf(*t), std::vector<std::string>{c.text});
  if (!c.warning) {
    EXPECT_TRUE(t->warnings().empty()) << t->warnings()[0];
  } else {
    ASSERT_EQ(t->warnings().size(), 1u);
    EXPECT_NE(t->warnings()[0].find(c.warning), std::string::npos) << t->warnings()[0];
  }
}

// Byte 0xE2 is â in 1252, Γ in 437 and Ô in 850. The odd-looking results are intended: they show
// that the named page was obeyed even where a guess would have read better. Only the
// installation's page gives a warning, because there the table itself names none.
INSTANTIATE_TEST_SUITE_P(
    OtherPrograms, NamedTablePage,
    ::testing::Values(
        NamedPageCase{"Mark437OverWindowsBytes", 0x01, nullptr, std::nullopt, "Crucil\xE2ndia", "CrucilΓndia", nullptr},
        NamedPageCase{"Cpg850OverWindowsBytes", 0, "850", std::nullopt, "Crucil\xE2ndia", "CrucilÔndia", nullptr},
        NamedPageCase{"InstallationPage437", 0, nullptr, CodePage::Cp437, "Crucil\xE2ndia", "CrucilΓndia",
                      "read as code page 437, the installation's legacy code page"},
        NamedPageCase{"OursUtf8", 0xF0, "UTF-8", std::nullopt, "Crucil\xC3\xA2ndia", "Crucilândia", nullptr}),
    [](const ::testing::TestParamInfo<NamedPageCase>& info) { return std::string(info.param.name); });

// Our own tables carry the UTF-8 mark and .cpg: read as UTF-8, never guessed.
TEST(OtherPrograms, OurOwnTableIsNeverGuessed) {
  // With no legacy page set, a table that lacked both names would be guessed from its bytes. The
  // accented letters make sure there would be something to guess from.
  setLegacyCodePage(std::nullopt);
  TempDir tmp;
  {
    auto t = Table::create(tmp / "t.dbf", {{"NAME", 'C', 20, 0}});
    t->appendRecord({{"NAME", std::string("Tårneby in Våler")}});
  }
  auto t = Table::open(tmp / "t.dbf");
  EXPECT_TRUE(t->warnings().empty()) << t->warnings()[0];
  EXPECT_EQ(namesOf(*t), std::vector<std::string>{"Tårneby in Våler"});
}

namespace {

// Header forms dBase and dbfread read that the system reads but never
// writes: the rows they hold (deleted ones hidden, as dbfread skips them),
// each field's text as dbfread gives it.
struct ReadOnlyCase {
  const char* name;
  DbfBytes table;
  std::vector<std::vector<std::string>> visible;  // each visible row's field texts
  const char* note;                               // in the one warning and the read-only reason
};
void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

// A record here is the deletion flag and nothing else, so the record length is 1. One of the three
// rows is deleted, which leaves two visible rows without any text.
DbfBytes noFields() {
  DbfBytes f;
  f.rows = {" ", "*", " "};
  return f;
}

// The empty field sits between two others and takes no bytes, so CITY follows CODE directly in
// each 11-byte row. CITY reads right only if NOTE is counted as 0 wide and not left out of the
// field list.
DbfBytes zeroWidthText() {
  DbfBytes f;
  f.fields = {{"CODE", 'C', 4}, {"NOTE", 'C', 0}, {"CITY", 'C', 6}};
  f.rows = {" AB12Pune  ", "*CD34Delhi ", " EF56Surat "};
  return f;
}

DbfBytes versionZero() {
  DbfBytes f;
  f.version = 0x00;
  f.fields = {{"CODE", 'C', 4}, {"CITY", 'C', 6}};
  f.rows = {" AB12Pune  ", " CD34Delhi "};
  return f;
}

class ReadOnlyHeader : public ::testing::TestWithParam<ReadOnlyCase> {};

}  // namespace

TEST_P(ReadOnlyHeader, OpensReadOnlyWithTheRowsItHolds) {
  const ReadOnlyCase& c = GetParam();
  TempDir tmp;
  const std::string path = tmp / "t.dbf";
  writeFile(path, c.table.build());
  auto t = Table::open(path);
  EXPECT_FALSE(t->writable());
  EXPECT_NE(t->readOnlyReason().find(c.note), std::string::npos) << t->readOnlyReason();
  ASSERT_EQ(t->warnings().size(), 1u);
  EXPECT_NE(t->warnings()[0].find(c.note), std::string::npos) << t->warnings()[0];
  // recordCount includes deleted rows, while the walk below skips them, so for two of the cases
  // this number is larger than the number of rows collected.
  EXPECT_EQ(t->recordCount(), c.table.rows.size());
  EXPECT_EQ(t->fields().size(), c.table.fields.size());
  std::vector<std::vector<std::string>> rows;
  for (t->goTop(); !t->eof(); t->skip()) {
    std::vector<std::string> row;
    for (size_t i = 0; i < t->fields().size(); ++i) {
      std::string text = t->record().text(static_cast<int>(i));
      // For a text that is empty or all blanks the search returns npos, and adding 1 wraps to 0,
      // so the result is an empty string.
      text.resize(text.find_last_not_of(' ') + 1);
      row.push_back(text);
    }
    rows.push_back(row);
  }
  EXPECT_EQ(rows, c.visible);
  // appendBlank names no field, so the same check also works for the table that has none.
  EXPECT_THROW(t->appendBlank(), FileError);
}

INSTANTIATE_TEST_SUITE_P(
    OtherPrograms, ReadOnlyHeader,
    ::testing::Values(ReadOnlyCase{"NoFields", noFields(), {{}, {}}, "the table has no fields"},
                      ReadOnlyCase{"ZeroWidthText", zeroWidthText(), {{"AB12", "", "Pune"}, {"EF56", "", "Surat"}},
                                   "field 2 (NOTE) has width 0"},
                      ReadOnlyCase{"VersionByteZero", versionZero(), {{"AB12", "Pune"}, {"CD34", "Delhi"}},
                                   "version byte 0"}),
    [](const ::testing::TestParamInfo<ReadOnlyCase>& info) { return std::string(info.param.name); });

namespace {

// Tables of several rows in one page and language, as a firm's customer
// and supplier lists hold them.
struct GuessCase {
  // The texts are stored bytes in the page named by page; the expected reading is worked out by
  // decoding them, not written down.
  const char* name;
  CodePage page;  // the page the bytes are in
  std::vector<std::string> texts;
};
void PrintTo(const GuessCase& c, std::ostream* os) { *os << c.name; }

class CodePageGuessOfRows : public ::testing::TestWithParam<GuessCase> {};

}  // namespace

// The page guessed reads every text as the page it is in does (437 and 850
// read most DOS letters alike, and either is right for such a table).
TEST_P(CodePageGuessOfRows, ReadsEachTextAsItsOwnPage) {
  const GuessCase& c = GetParam();
  CodePageGuess guess;
  // All rows are added before the page is asked for, since a single short name may suit several
  // pages and only the rows together decide.
  for (const std::string& text : c.texts) guess.add(text);
  ASSERT_TRUE(guess.any());
  const CodePage chosen = guess.best();
  // The decoded texts are compared, not the page numbers, so another page passes as long as it
  // reads each of these rows the same way.
  for (const std::string& text : c.texts)
    EXPECT_EQ(decodeText(text, chosen), decodeText(text, c.page)) << "read as " << codePageName(chosen);
}

// The sets are chosen around letters that pages disagree on: 0xF5 is ő in 1250 but õ in 1252, and
// 0xC6 is ã in 850 but a line-drawing character in 437. Two of the DOS sets include a ruled line,
// whose bytes would be accented capitals in a Windows page, so repeated bytes of that kind must
// not tip the guess.
INSTANTIATE_TEST_SUITE_P(
    OtherPrograms, CodePageGuessOfRows,
    ::testing::Values(
        GuessCase{"ItalianWindows1252", CodePage::Cp1252, {"Citt\xE0 di Castello", "Forl\xEC", "perch\xE9", "Cant\xF9", "Niccol\xF2", "caff\xE8"}},
        GuessCase{"NordicWindows1252", CodePage::Cp1252, {"Troms\xF8", "Malm\xF6", "\xC5sa Lindstr\xF6m", "J\xF6nk\xF6ping", "\xC6r\xF8", "B\xF8gh"}},
        GuessCase{"FrenchWindows1252", CodePage::Cp1252, {"Cr\xE8me br\xFBl\xE9" "e", "Soci\xE9t\xE9 G\xE9n\xE9rale", "H\xF4tel de Ville", "No\xEBl", "gar\xE7on", "Orl\xE9" "ans"}},
        GuessCase{"HungarianWindows1250", CodePage::Cp1250, {"Gy\xF5r", "P\xE9" "cs", "Sz\xE9kesfeh\xE9rv\xE1r", "H\xF3" "dmez\xF5v\xE1s\xE1rhely", "Ny\xEDregyh\xE1za", "Sz\xF5l\xF5 utca"}},
        GuessCase{"PolishWindows1250", CodePage::Cp1250, {"\xA3\xF3" "d\x9F", "Krak\xF3w", "Gda\xF1sk", "Wroc\xB3" "aw", "Bielsko-Bia\xB3" "a", "\xAFywiec"}},
        GuessCase{"CzechWindows1250", CodePage::Cp1250, {"P\xF8\xED" "bram", "\xC8" "esk\xE9 Bud\xECjovice", "Plze\xF2", "Ji\xF8\xED Nov\xE1k", "Dv\xF9r Kr\xE1lov\xE9", "T\xF8" "eb\xED\xE8"}},
        GuessCase{"GermanDos850", CodePage::Cp850, {"M\x81ller GmbH", "Gr\x94\xE1" "e", "K\x94ln", "D\x81sseldorf", "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD", "\x99sterreich"}},
        GuessCase{"PortugueseDos850", CodePage::Cp850, {"S\xC6o Paulo", "Concei\x87\xC6o", "Maranh\xC6o", "Ribeir\xC6o Preto", "Bras\xA1lia"}},
        GuessCase{"SpanishDos437", CodePage::Cp437, {"C\xA2rdoba", "M\xA0laga", "Espa\xA4" "a", "Pe\xA4" "a", "Ram\xA2n N\xA3\xA4" "ez", "\xC4\xC4\xC4\xC4\xC4\xC4\xC4"}}),
    [](const ::testing::TestParamInfo<GuessCase>& info) { return std::string(info.param.name); });

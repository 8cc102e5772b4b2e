/*
 * Checks the text helpers: trimmed length, escaping, removal of special characters, the name part
 * of a path, and spreadsheet cell references.
 */
#include "lib/text.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(TextProcedures, ClenEscapeAndClean) {
  EXPECT_EQ(clen("  000001  "), 6);
  EXPECT_EQ(clen("      "), 0);
  EXPECT_EQ(escapeString(R"(  a\'b  )"), R"(a\\\'b)");  // backslash doubled, then quote escaped
  EXPECT_EQ(escapeString(R"(say "hi")"), R"(say \"hi\")");
  EXPECT_EQ(ES("it's"), R"(it\'s)");
  // The ampersand becomes "and", brackets turn into blanks and the full stop is dropped. The ends
  // are trimmed before the replacing, so "[x]" keeps its new blanks.
  EXPECT_EQ(rmSpChr(" A&B (P) Ltd. "), "AandB  P  Ltd");
  EXPECT_EQ(rmSpChr("[x]"), " x ");  // not trimmed again
  EXPECT_EQ(rmSpChr(R"(a\b"c)"), "a b c");
  EXPECT_EQ(rmSpChr("-./><+*%^$#@?'"), "'");
}

TEST(TextProcedures, FileNamePart) {
  EXPECT_EQ(filenm(R"(C:\ORV\FORMS\MASACC.SCX)"), "MASACC.SCX");
  EXPECT_EQ(filenm(R"(C:\ORV\FORMS\)"), "");
  EXPECT_EQ(filenm("MASACC.SCX"), "MASACC.SCX");
  EXPECT_EQ(filenm("/opt/orv/forms/x.scx"), "x.scx");
}

TEST(CellReferences, ColumnLettersAndRow) {
  // Past column 26 a second letter starts: 27 is AA and 53 is BA. A row of 3.6 is rounded to 4.
  struct Case { int column; double row; const char* ref; };
  const Case cases[] = {{3, 10, "C10"}, {27, 5, "AA5"}, {26, 1, "Z1"}, {52, 2, "AZ2"},
                        {1, 1, "A1"},   {53, 7, "BA7"}, {28, 3.6, "AB4"}};
  for (const auto& c : cases) EXPECT_EQ(GetColChar(c.column, c.row), c.ref);

  auto cells = xlsCellNo(5);
  // Columns a to z and aa to ag, 26 and 7.
  EXPECT_EQ(cells.size(), 33u);
  EXPECT_EQ(cells.at("a1"), "a5");
  EXPECT_EQ(cells.at("g1"), "G5");
  EXPECT_EQ(cells.at("z1"), "z5");
  EXPECT_EQ(cells.at("ag1"), "ag5");
}

}  // namespace
}  // namespace orv

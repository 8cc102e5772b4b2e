// Column widths fitted to the cells' text.
#include "report/column_fit.h"
#include "report_fixture.h"

namespace orv::report::testing {
namespace {

TEST(ColumnFit, TextWidthFollowsCharactersFontSizeAndWeight) {
  // Digits are all one width: ten of them at 10 points are 55.6 points.
  EXPECT_NEAR(textWidth("0123456789", "Arial", 10, false), 55.6, 1e-9);
  // Glyph widths differ by letter, so equal character counts do not mean equal widths: three W
  // must exceed three i more than threefold.
  EXPECT_GT(textWidth("WWW", "Arial", 10, false), textWidth("iii", "Arial", 10, false) * 3);
  EXPECT_GT(textWidth("Ledger", "Arial", 10, true), textWidth("Ledger", "Arial", 10, false));
  EXPECT_LT(textWidth("Ledger", "Arial Narrow", 10, false),
            textWidth("Ledger", "Arial", 10, false));
  // Width grows in proportion to the point size; the tiny tolerance only absorbs floating-point
  // rounding.
  EXPECT_NEAR(textWidth("Ledger", "Arial", 20, false),
              2 * textWidth("Ledger", "Arial", 10, false), 1e-9);
  // One character per UTF-8 sequence, not per byte.
  EXPECT_NEAR(textWidth("\xc3\xa9", "Arial", 10, false), 5.56, 1e-9);
}

// The style, not the stored text, decides how many decimals are measured: 1234.5000 is shown with
// two, three, five or one of them.
TEST(ColumnFit, NumbersAreMeasuredAsTheirFormatShowsThem) {
  Cell n;
  n.type = CellType::Number;
  n.value = "1234.5000";
  EXPECT_EQ(shownText(n, findStyle("No_Cell1")), "1234.50");
  EXPECT_EQ(shownText(n, findStyle("No_Cell3")), "1234.500");
  EXPECT_EQ(shownText(n, findStyle("No_Cell13")), "1234.50000");
  EXPECT_EQ(shownText(n, findStyle("No_Cell7")), "1234.5");
  n.value = "12.0000";
  // A format without decimals drops the point as well.
  EXPECT_EQ(shownText(n, findStyle("No_Cell9")), "12");
  Cell t;
  t.type = CellType::String;
  t.value = "  as is  ";
  // Text loses its outer blanks but keeps the inner one.
  EXPECT_EQ(shownText(t, findStyle("Str_Cell1")), "as is");
}

TEST(ColumnFit, WidestUnmergedCellOfEachColumnByItsLongestLine) {
  Workbook book;
  auto add = [&](int row, int col, std::string value, const char* style, int merge = -1) {
    Cell c;
    c.row = row;
    c.column = col;
    c.merge = merge;
    c.type = CellType::String;
    c.value = std::move(value);
    c.style = book.pool.intern(style);
    book.cells.push_back(c);
  };
  add(1, 1, "A very long company name across all columns", "Str_Comp", 3);
  add(2, 1, "short", "Str_Cell1");
  // The line break arrives as a character reference inside the value, so the text must be split
  // there before measuring.
  add(3, 1, "tiny&#10;a longer second line", "Str_Cell1");
  add(2, 3, "Total", "Str_Colh2-B");
  add(3, 3, "", "Str_Cell1");
  std::vector<double> w = fitColumnWidths(book);
  // Entries are indexed by column number, so cells up to column 3 need four entries.
  ASSERT_EQ(w.size(), 4u);
  const double line = textWidth("a longer second line", "Arial", 10, false);
  EXPECT_GT(w[1], line);
  // Had the merged title counted, column 1 would be wider than this part of it.
  EXPECT_LT(w[1], textWidth("A very long company name", "Times New Roman", 18, true));
  EXPECT_EQ(w[2], 0);  // only covered by the merged title
  EXPECT_GT(w[3], textWidth("Total", "Arial", 8, true));
}

}  // namespace
}  // namespace orv::report::testing

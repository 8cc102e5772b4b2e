// The 99 styles of the catalogue and how the writer spells them out.
#include <map>

#include "report/style_catalogue.h"
#include "report_fixture.h"

namespace orv::report::testing {
namespace {

// The workbook text of one style, as the styles section writes it.
std::string styleText(const std::string& id) {
  // One cell using the style is enough to bring it into the written styles section, so each style
  // can be examined in a small workbook of its own.
  Workbook book;
  Cell c;
  c.style = book.pool.intern(id);
  book.cells.push_back(c);
  std::string text = written(book);
  // The closing quote and bracket belong to the search text, so that looking for Str_Cell1 cannot
  // stop at a longer name that merely begins the same way.
  std::size_t b = text.find("<Style ss:ID=\"" + id + "\">");
  std::size_t e = text.find("</Style>", b);
  EXPECT_NE(b, std::string::npos) << id;
  // The slice starts at the opening tag and stops just before the closing one. That is why the
  // expected texts further down end in two blanks: they are the indentation of the closing tag.
  std::string s = text.substr(b, e - b);
  // Carriage returns are dropped so that the expected texts can use plain \n line ends.
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

// Pins the size, the order and the lookup of the catalogue together. Positions count from zero, so
// index 6 is the seventh style, and inserting or moving a style shifts the ones checked here.
TEST(StyleCatalogue, HoldsNinetyNineStylesInOrderWithUniqueNames) {
  const auto& styles = styleCatalogue();
  // This check is fatal because the fixed indexes below, up to 97, would read past the end of a
  // shorter catalogue.
  ASSERT_EQ(styles.size(), 99u);
  EXPECT_EQ(styles.front().id, "Str_Cell1");
  EXPECT_EQ(styles[6].id, "Str_Comp");
  EXPECT_EQ(styles[68].id, "Str-Ar-B-C-12");
  EXPECT_EQ(styles[97].id, "No_Colh9-B");
  EXPECT_EQ(styles.back().id, "Big_Colh-B");
  std::map<std::string, int> seen;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    // emplace reports false in second when the name is already in the map, which is how a
    // duplicate shows up.
    EXPECT_TRUE(seen.emplace(styles[i].id, static_cast<int>(i)).second) << styles[i].id;
    EXPECT_EQ(styles[i].idnt, "") << styles[i].id;
    // Looking a name up must lead back to its own position. With a duplicate name, one of the two
    // positions could not pass.
    EXPECT_EQ(styleIndex(styles[i].id), static_cast<int>(i));
  }
  EXPECT_EQ(findStyle("Str_Ar-B-C-12"), nullptr);  // the hyphenated one is the real name
  // An unknown name gives a null pointer, not a default style.
  EXPECT_EQ(findStyle("Footer"), nullptr);
}

TEST(StyleCatalogue, RotationsOnlyOnTheRotatedHeadings) {
  for (const CellStyle& s : styleCatalogue()) {
    // rfind with position 0 can only match at the start, so this is a prefix test: Str_Colh3-R
    // expects 90 degrees. Str_Colh6-B carries an explicit "0", which is not the same as the empty
    // string expected of all the others.
    std::string expected = s.id.rfind("Str_Colh3", 0) == 0 ? "90"
                           : s.id == "Str_Colh6-B"          ? "0"
                                                            : "";
    EXPECT_EQ(s.rotate, expected) << s.id;
  }
}

// Compares whole elements, so indentation, attribute order and left-out parts count as much as the
// values. Borders come in the order left, top, right, bottom, and a side without a border is
// omitted.
TEST(StyleCatalogue, WrittenStylesSpellTheirBordersFontsAndFormats) {
  // The cases are picked for their differences: No_Colh4 has a patterned interior, No_Colh6-B a
  // heavier right border and no number format, and Str_Comp no borders element at all.
  // Str_Ar-B-10-Box shows that a border of weight 0 is still written, and No_Cell10 that wrapping
  // is left out rather than written as 0.
  const std::pair<std::string, std::string> cases[] = {
      {"No_Colh4",
       "<Style ss:ID=\"No_Colh4\">\n"
       "   <Alignment ss:Horizontal=\"Right\" ss:Vertical=\"Top\" ss:WrapText=\"1\"/>\n"
       "   <Borders>\n"
       "    <Border ss:Position=\"Top\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
       "    <Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
       "   </Borders>\n"
       "   <Font ss:FontName=\"Arial Narrow\" ss:Size=\"8\" ss:Bold=\"1\" ss:Color=\"#000000\"/>\n"
       "   <NumberFormat ss:Format=\"0.000\"/>\n"
       "   <Interior ss:Color=\"#000000\" ss:Pattern=\"Gray125\" ss:PatternColor=\"#000000\"/>\n"
       "  "},
      {"No_Colh6-B",
       "<Style ss:ID=\"No_Colh6-B\">\n"
       "   <Alignment ss:Horizontal=\"Right\" ss:Vertical=\"Top\" ss:WrapText=\"1\"/>\n"
       "   <Borders>\n"
       "    <Border ss:Position=\"Left\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
       "    <Border ss:Position=\"Top\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
       "    <Border ss:Position=\"Right\" ss:LineStyle=\"Continuous\" ss:Weight=\"2\"/>\n"
       "    <Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
       "   </Borders>\n"
       "   <Font ss:FontName=\"Arial Narrow\" ss:Size=\"8\" ss:Bold=\"1\" ss:Color=\"#000000\"/>\n"
       "  "},
      // The large-print stock list's lines: bold 13-point over a bottom rule.
      {"Big_Colh-B",
       "<Style ss:ID=\"Big_Colh-B\">\n"
       "   <Alignment ss:Horizontal=\"Left\" ss:Vertical=\"Center\" ss:WrapText=\"1\"/>\n"
       "   <Borders>\n"
       "    <Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
       "   </Borders>\n"
       "   <Font ss:FontName=\"Arial\" ss:Size=\"13\" ss:Bold=\"1\" ss:Color=\"#000000\"/>\n"
       "   <NumberFormat ss:Format=\"0.00000\"/>\n"
       "  "},
      {"Str_Comp",
       "<Style ss:ID=\"Str_Comp\">\n"
       "   <Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Center\" ss:WrapText=\"1\"/>\n"
       "   <Font ss:FontName=\"Times New Roman\" ss:Size=\"18\" ss:Bold=\"1\" ss:Italic=\"1\" "
       "ss:Color=\"#000000\" ss:Underline=\"Single\"/>\n"
       "   <NumberFormat ss:Format=\"@\"/>\n"
       "  "},
      {"Str_Colh2-LR",
       "<Style ss:ID=\"Str_Colh2-LR\">\n"
       "   <Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Center\" ss:WrapText=\"1\"/>\n"
       "   <Borders>\n"
       "    <Border ss:Position=\"Left\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
       "    <Border ss:Position=\"Right\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
       "   </Borders>\n"
       "   <Font ss:FontName=\"Arial\" ss:Size=\"8\" ss:Bold=\"1\" ss:Color=\"#000000\"/>\n"
       "   <NumberFormat ss:Format=\"@\"/>\n"
       "  "},
      {"Str_Colh3-R",
       "<Style ss:ID=\"Str_Colh3-R\">\n"
       "   <Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Center\" ss:WrapText=\"1\" "
       "ss:Rotate=\"90\"/>\n"
       "   <Borders>\n"
       "    <Border ss:Position=\"Top\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
       "    <Border ss:Position=\"Right\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
       "    <Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
       "   </Borders>\n"
       "   <Font ss:FontName=\"Arial\" ss:Size=\"8\" ss:Bold=\"1\" ss:Color=\"#000000\"/>\n"
       "   <NumberFormat ss:Format=\"@\"/>\n"
       "  "},
      {"Str_Ar-B-10-Box",
       "<Style ss:ID=\"Str_Ar-B-10-Box\">\n"
       "   <Alignment ss:Horizontal=\"Left\" ss:Vertical=\"Center\"/>\n"
       "   <Borders>\n"
       "    <Border ss:Position=\"Left\" ss:LineStyle=\"Continuous\" ss:Weight=\"0\"/>\n"
       "    <Border ss:Position=\"Top\" ss:LineStyle=\"Continuous\" ss:Weight=\"0\"/>\n"
       "    <Border ss:Position=\"Right\" ss:LineStyle=\"Continuous\" ss:Weight=\"0\"/>\n"
       "    <Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"0\"/>\n"
       "   </Borders>\n"
       "   <Font ss:FontName=\"Arial\" ss:Size=\"10\" ss:Bold=\"1\" ss:Color=\"#000000\"/>\n"
       "   <NumberFormat ss:Format=\"@\"/>\n"
       "  "},
      {"PTO",
       "<Style ss:ID=\"PTO\">\n"
       "   <Alignment ss:Horizontal=\"Right\" ss:Vertical=\"Center\" ss:WrapText=\"1\"/>\n"
       "   <Borders>\n"
       "    <Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
       "   </Borders>\n"
       "   <Font ss:FontName=\"Arial\" ss:Size=\"10\" ss:Bold=\"1\" ss:Color=\"#000000\"/>\n"
       "   <NumberFormat ss:Format=\"@\"/>\n"
       "  "},
      {"No_Cell10",
       "<Style ss:ID=\"No_Cell10\">\n"
       "   <Alignment ss:Horizontal=\"Right\" ss:Vertical=\"Center\"/>\n"
       "   <Font ss:FontName=\"Arial\" ss:Size=\"10\" ss:Bold=\"1\" ss:Color=\"#000000\"/>\n"
       "   <NumberFormat ss:Format=\"Fixed\"/>\n"
       "  "},
  };
  // The style name is added to the message because all cases share this one line.
  for (const auto& [id, expected] : cases) EXPECT_EQ(styleText(id), expected) << id;
}

// For these styles the attribute or element has to be absent, not present with an empty value.
TEST(StyleCatalogue, StylesWithoutColourOrFormat) {
  for (const char* id :
       {"Str_Cell7", "Str_Cell8", "Str_Arn-8", "Str_Arn-9", "Str_Ar-B-C-10", "Str-Ar-B-C-12"}) {
    std::string s = styleText(id);
    // Searching the whole style text also rules out a colour on a border or an interior, not just
    // on the font.
    EXPECT_EQ(s.find("ss:Color"), std::string::npos) << id;
    EXPECT_EQ(s.find("NumberFormat"), std::string::npos) << id;
    // Makes sure the font element itself is still written; without it the missing colour would
    // prove nothing.
    EXPECT_NE(s.find("<Font ss:FontName="), std::string::npos) << id;
  }
  // And the fonts of a few number headings by suffix group.
  const std::pair<const char*, const char*> fonts[] = {
      {"No_Colh1", "\"Arial\" ss:Size=\"9\""},    {"No_Colh1-L", "\"Arial\" ss:Size=\"8\""},
      {"No_Colh1-B", "\"Arial\" ss:Size=\"10\""}, {"No_Colh2-B", "\"Arial\" ss:Size=\"10\""},
      {"No_Colh9-B", "\"Arial\" ss:Size=\"13\""}, {"Lgr-No_Colh3-B", "\"Arial Narrow\" ss:Size=\"9\""}};
  // Each fragment runs from the quoted font name to the quoted size, so it depends on the size
  // following the name directly. The quotes keep "Arial" from matching Arial Narrow.
  for (auto [id, font] : fonts) EXPECT_NE(styleText(id).find(font), std::string::npos) << id;
}

}  // namespace
}  // namespace orv::report::testing

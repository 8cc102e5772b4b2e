// The rules of template choice, value forms and print dispatch.
#include <gtest/gtest.h>

#include "programs/print/print_dispatch.h"
#include "programs/print/print_template.h"

namespace orv::programs::print {
namespace {

// For "SLI" the rows show the precedence: variant 1 comes before the book's own file, that before
// the challan option, that before GST, and GST before the multi-line template. "SIP" and "SRI"
// ignore an own file altogether.
TEST(PrintTemplate, ChoiceByKindVariantBranchBookAndOption) {
  struct Case {
    const char* what;
    const char* kind;
    int variant;
    const char* branch;
    bool challan, gst;
    BookType type;
    bool multi;
    const char* bookFile;
    const char* want;
  };
  const BookType V = BookType::Vehicle, N = BookType::None;
  // The own file is given with blanks around it in one row and must come back trimmed. Branch
  // "000001" changes the template only together with variant 1: the rent issue from that branch
  // still gets inv.xlsx.
  const Case cases[] = {
      {"variant 1 head office", "SLI", 1, "000000", false, true, N, false, "/x/own.xlsx", "F/TTINV.xlsx"},
      {"variant 1 branch", "SLI", 1, "000001", false, false, N, false, "", "F/TTINV2.xlsx"},
      {"challan option", "SLI", 0, "000000", true, true, V, false, "", "F/TTINVCH.xlsx"},
      {"own file beats the challan option", "SLI", 0, "000000", true, false, N, false, " /x/own.xlsx ", "/x/own.xlsx"},
      {"GST vehicle", "SLI", 3, "000000", false, true, V, true, "", "F/TTINV2G.xlsx"},
      {"GST", "SLI", 0, "000000", false, true, N, false, "", "F/TTINVG.xlsx"},
      {"VAT vehicle multi-line, variant 3", "SLI", 3, "000000", false, false, V, true, "", "F/TTINV3.xlsx"},
      {"VAT vehicle single line, variant 3", "SLI", 3, "000000", false, false, V, false, "", "F/TTINV2.xlsx"},
      {"VAT vehicle", "SLI", 0, "000000", false, false, V, true, "", "F/TTINV2.xlsx"},
      {"VAT", "SLI", 0, "000000", false, false, N, false, "", "F/TTINV.xlsx"},
      {"challan", "SIP", 1, "000001", false, true, N, false, "/x/own.xlsx", "F/TTCHALLAN.xlsx"},
      {"job card, variant 1 branch", "SJC", 1, "000001", false, false, N, false, "", "F/inv2.xlsx"},
      {"stock issue, variant 1 head office", "STI", 1, "000000", false, false, N, false, "", "F/inv.xlsx"},
      {"rent issue", "SRI", 0, "000001", false, false, N, false, "/x/own.xlsx", "F/inv.xlsx"},
  };
  for (const Case& c : cases) {
    TemplateRequest r;
    r.kind = c.kind;
    r.compcode = "TT";
    r.formatsFolder = "F";
    r.branchcode = c.branch;
    r.layoutVariant = c.variant;
    r.challanOption = c.challan;
    r.gstBook = c.gst;
    r.bookType = c.type;
    r.multiLine = c.multi;
    r.bookFile = c.bookFile;
    EXPECT_EQ(invoiceTemplate(r), c.want) << c.what;
  }
}

// The second character of the series decides: "S4A" is in and "S5A" is out. Series, book type and
// line count must all fit, so each refused row breaks just one of them.
TEST(PrintTemplate, MultiLineIsAVehicleBookOfSeriesS0ToS4WithMoreThanOneLine) {
  EXPECT_TRUE(isMultiLine("S01", BookType::Vehicle, 2));
  EXPECT_TRUE(isMultiLine("S4A", BookType::Vehicle, 3));
  EXPECT_FALSE(isMultiLine("S5A", BookType::Vehicle, 3));
  EXPECT_FALSE(isMultiLine("S01", BookType::Vehicle, 1));
  EXPECT_FALSE(isMultiLine("S01", BookType::Mobile, 2));
  EXPECT_FALSE(isMultiLine("P01", BookType::Vehicle, 2));
}

TEST(PrintTemplate, DateAndQuantityTexts) {
  // Eight digits are turned from year-month-day into day-month-year. An empty or blank date gives
  // a form of the same ten characters, so the width of the text does not change.
  EXPECT_EQ(dateText("20180814"), "14-08-2018");
  EXPECT_EQ(dateText(""), "  -  -    ");
  EXPECT_EQ(dateText("        "), "  -  -    ");
  struct Case {
    double q;
    QuantityStyle style;
    const char* unit;
    const char* want;
  };
  // The first flag of the style asks for three decimals and the second appends the unit. Whole
  // numbers show no decimals under either flag. They are padded to five characters, or four before
  // a unit; fractions to eight, or seven before a unit. 123456 is wider than five and is printed
  // whole, not cut.
  const Case cases[] = {
      {3, {}, "", "    3"},
      {2.5, {}, "", "    2.50"},
      {2.5, {true, false}, "", "   2.500"},
      {3, {true, false}, "", "    3"},
      {3, {false, true}, "BOX", "   3 BOX"},
      {2.5, {false, true}, "KG", "   2.50 KG"},
      {123456, {}, "", "123456"},
      {0, {}, "", "    0"},
  };
  for (const Case& c : cases) EXPECT_EQ(quantityText(c.q, c.style, c.unit), c.want) << c.q;
  // Weights follow the same idea without padding: no decimals for a whole number, three for any
  // other.
  EXPECT_EQ(pieceWeight(10), "10");
  EXPECT_EQ(pieceWeight(12.5), "12.500");
}

TEST(PrintDispatch, FirstCaseThatAppliesAndEveryOutsideProgramFallsBack) {
  struct Case {
    const char* what;
    BookType type;
    int variant;
    bool invinexcl;
    const char* inst;
    PrintTarget want;
  };
  // The order shows where two rules meet. Spare parts in variant 7 go to the company's GST program
  // even at KQ1124, while at variant 9 the installation's program wins over CompanyProgram1.
  // INVINEXCL turns the variant 7 case back to the print screen.
  const Case cases[] = {
      {"variant 7 spare parts", BookType::SpareParts, 7, false, "KQ1124", PrintTarget::CompanyGstProgram},
      {"variant 7 with INVINEXCL", BookType::SpareParts, 7, true, "", PrintTarget::PrintScreen},
      {"variant 7 other book", BookType::Mobile, 7, false, "", PrintTarget::PrintScreen},
      {"KQ1124 whatever the variant", BookType::Mobile, 9, false, "KQ1124", PrintTarget::InstallationProgram},
      {"variant 9", BookType::None, 9, false, "", PrintTarget::CompanyProgram1},
      {"variant 10", BookType::None, 10, false, "", PrintTarget::CompanyProgram2},
      {"plain", BookType::None, 0, false, "", PrintTarget::PrintScreen},
  };
  for (const Case& c : cases) {
    DispatchInput in;
    in.bookCode = "S01";
    in.bookType = c.type;
    in.layoutVariant = c.variant;
    in.INVINEXCL = c.invinexcl;
    in.instsrno1 = c.inst;
    const PrintTarget t = printTarget(in);
    EXPECT_EQ(t, c.want) << c.what;
    // Ties the two functions together: a target has a fallback note exactly when it is an outside
    // program. A new target must be added to both or this fails.
    EXPECT_EQ(fallbackNote(t).empty(), !isOutsideProgram(t)) << c.what;
  }
  // The code alone decides here, and an empty code counts as not printable.
  EXPECT_TRUE(printEnabled("SJC"));
  EXPECT_FALSE(printEnabled("P01"));
  EXPECT_FALSE(printEnabled(""));
}

}  // namespace
}  // namespace orv::programs::print

// Printing notes to parties: the template by kind and era, the filled
// cells of both eras (named cells, item rows with serial and sales-bill
// sub-rows, the tax summary), a note whose lines run past the summary's
// row, Print Selected with its mended choices, the work list and the PDF.
#include "programs/print/note_print.h"

#include <fstream>
#include <sstream>

#include "engine/text.h"
#include "lib/words.h"
#include "note_fixture.h"
#include "programs/print/note_fill.h"
#include "programs/print/outside_program.h"
#include "report/xlsx_package.h"

namespace orv::programs::print::testing {
namespace {

// Prints through printNote() with a scripted user interface, then reads the result back from the
// copy it was asked to open. Tests write their rows with the fixture, call printed() for the
// filled data sheet and compare cells by address or by name; opened() and messages() turn the
// recorded calls into texts.
class NotePrint : public DemoNotes {
 protected:
  NotePrintRequest request(const std::string& unq, int variant = 0) {
    NotePrintRequest r;
    r.unq = unq;
    r.layoutVariant = variant;
    return r;
  }
  // The copies opened so far, in order.
  std::vector<std::string> opened() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::OpenDocument)) out.push_back(c.text);
    return out;
  }
  // Prints the note and opens its copy on the data sheet.
  std::unique_ptr<report::xlobj> printed(const std::string& unq, int variant = 0) {
    // Needed when a test prints more than once: without it opened() would still hold the earlier
    // copies and the check for exactly one would fail.
    ui.calls.clear();
    EXPECT_EQ(printNote(session, request(unq, variant)), NotePrinted::Printed) << ::testing::PrintToString(messages());
    auto x = std::make_unique<report::xlobj>(session, report::CompanyHeading{});
    // On failure the unopened object is returned, not null, so the caller's cell checks fail
    // without a crash.
    if (opened().size() != 1u) {
      ADD_FAILURE() << "no copy shown";
      return x;
    }
    EXPECT_TRUE(x->openfile(opened()[0]));
    EXPECT_TRUE(x->selectsheet("hdata"));
    return x;
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.title + ": " + c.text);
    return out;
  }
  struct Cell {
    const char* cell;
    std::string want;
  };
  // `what` goes into the failure text beside the cell address, which tells apart the cases of a
  // table-driven test.
  void expectCells(report::xlobj& x, const std::vector<Cell>& cells, const std::string& what) {
    for (const Cell& c : cells) EXPECT_EQ(x.celltext(c.cell), c.want) << what << " " << c.cell;
  }
};

// Kind 3 is the one to watch: before GST it shares DRNOTE with the kinds above it, and from GST on
// it shares CRNOTE2G with kind 2. That makes it the kind used below to tell the eras apart.
TEST_F(NotePrint, TemplateByKindAndEra) {
  struct Case {
    int kind;
    const char* vat;
    const char* gst;
  } cases[] = {
      {1, "CRNOTE.XLS", "CRNOTEG.XLS"}, {2, "CRNOTE2.XLS", "CRNOTE2G.XLS"}, {3, "DRNOTE.XLS", "CRNOTE2G.XLS"},
      {4, "DRNOTE.XLS", "DRNOTEG.XLS"}, {5, "DRNOTE.XLS", "DRNOTEG.XLS"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(noteTemplateName(c.kind, false), c.vat) << c.kind;
    EXPECT_EQ(noteTemplateName(c.kind, true), c.gst) << c.kind;
  }
  // The era of a kind 3 note by its date and the settings.
  note("000101", "1", year() + "0701", 3);
  // The note stays dated 1 July and the settings move around it. With GSTDATE on 1 July the note
  // is already a GST note, so the limit is inclusive; with 2 July it is not. GST switched off or a
  // blank GSTDATE both give the VAT template.
  struct Era {
    const char* what;
    bool apply;
    std::string gstdate;
    const char* want;
  } eras[] = {
      {"dated on GSTDATE", true, year() + "0701", "CRNOTE2G.XLS"},
      {"dated the day before GSTDATE", true, year() + "0702", "DRNOTE.XLS"},
      {"GSTAPPLY off", false, year() + "0401", "DRNOTE.XLS"},
      {"GSTDATE blank", true, "", "DRNOTE.XLS"},
  };
  data::CompanyGlobals& g = data::companyGlobals(session);
  for (const Era& e : eras) {
    // Set afresh for each case, which works because the template is chosen from the settings as
    // they stand at the call.
    g.GSTAPPLY = e.apply;
    g.GSTDATE = e.gstdate;
    EXPECT_EQ(noteTemplateFor(session, request("000101")), e.want) << e.what;
  }
  EXPECT_EQ(noteTemplateFor(session, request("999999")), "") << "a note that is gone";
}

// The name asked for ends in .XLS, yet the file returned may be an .xlsx in any letter case. Where
// both kinds exist the .xlsx wins, an .xls alone is still returned, and with neither the path is
// empty.
TEST_F(NotePrint, TemplateFileFoundWithoutRegardToCase) {
  const fs::path f = tmp.dir / "look";
  fs::create_directories(f);
  std::ofstream(f / "crnote2g.XLSX") << "x";
  std::ofstream(f / "DrNote.xls") << "x";
  std::ofstream(f / "CRNOTE.xls") << "x";
  std::ofstream(f / "crnote.xlsx") << "x";
  EXPECT_EQ(noteTemplatePath(f.string(), "CRNOTE2G.XLS"), (f / "crnote2g.XLSX").string());
  EXPECT_EQ(noteTemplatePath(f.string(), "DRNOTE.XLS"), (f / "DrNote.xls").string()) << "refused later, by name";
  EXPECT_EQ(noteTemplatePath(f.string(), "CRNOTE.XLS"), (f / "crnote.xlsx").string()) << "the workbook first";
  EXPECT_EQ(noteTemplatePath(f.string(), "DRNOTEG.XLS"), "");
  // The installation has all six of ours.
  for (const char* name : {"CRNOTE.XLS", "CRNOTE2.XLS", "DRNOTE.XLS", "CRNOTEG.XLS", "CRNOTE2G.XLS", "DRNOTEG.XLS"}) {
    const std::string path = noteTemplatePath((tmp.dir / "formats").string(), name);
    EXPECT_EQ(fs::path(path).extension(), ".xlsx") << name;
  }
}

// Runs the five kinds, with 1 and 5 in both eras, against one set of header amounts, so that the
// differences between cases lie in the title, the number label, the date and the verb.
TEST_F(NotePrint, NamedCellsByKindInBothEras) {
  struct Case {
    const char* what;
    int kind;
    bool gst;
    const char* itype;
    const char* label;
    const char* verb;
  } cases[] = {
      {"return, VAT era", 1, false, "CREDIT NOTE (SALES RETURN)", "CR. No.", "credited"},
      {"return, GST era", 1, true, "CREDIT NOTE (SALES RETURN)", "CR. No.", "credited"},
      {"discount", 2, true, "CR NOTE DISC", "CR. No.", "credited"},
      {"rate difference", 3, false, "CR NOTE RATE DIFF", "CR. No.", "credited"},
      {"other", 4, true, "CR NOTE", "CR. No.", "credited"},
      {"debit note, GST era", 5, true, "DEBIT NOTE", "DR. No.", "debited"},
      {"debit note, VAT era", 5, false, "DEBIT NOTE", "DR. No.", "debited"},
  };
  // Gives each case its own key, 000210 to 000216, as all the notes stay in the same table for the
  // length of the test.
  int n = 0;
  for (const Case& c : cases) {
    const std::string unq = "0002" + std::to_string(10 + n++);
    // The amounts differ from one another so that a mix-up shows. FREIGHT is expected as 1.25 +
    // 2.5 + 3 = 6.75 and ADD as 4 + 5 + 6 = 15, while LESSAFTVAT repeats dramt1 alone. NET comes
    // from the fixture's default of 1234.56, which the sentence rounds to 1235.
    note(unq, "        17", c.gst ? gstDate() : vatDate(), c.kind,
         {{"tdiscamt", 10.5}, {"schamt", 2.0}, {"discount", 1.25}, {"less", 2.5}, {"dramt1", 3.0},
          {"addamt", 4.0}, {"labour", 5.0}, {"cramt1", 6.0}, {"lstamt", 120.25}, {"roamt", -0.44},
          {"grno", "GR9"}, {"remark", "DAMAGED"}});
    auto x = printed(unq);
    const std::map<std::string, std::string> named = {
        {"compnm", "DEMO TRADERS"},
        {"comptin", "TIN:27111111111V"},
        {"itype", c.itype},
        {"pname", "ANAND MOBILE CENTRE"},
        {"padd1", "SHOP 4, FC ROAD"},
        {"PCITY", "PUNE"},
        {"PDISCT", "PUNE DIST"},
        {"PTIN", "27222222222V"},
        {"ORIGDUP", "Original/Duplicate"},
        {"CSCR", c.label},
        {"BN", "17"},
        {"DATE", (c.gst ? "15-08-" : "10-06-") + year()},
        {"DUD", "  -  -    "},
        {"DISCOUNT", "10.5"},
        {"SCHEME", "2"},
        {"FREIGHT", "6.75"},
        {"ADD", "15"},
        {"ADDAFTVAT", "FAST ROADWAYS"},
        {"LESSAFTVAT", "3"},
        {"TPT", "FAST ROADWAYS"},
        {"VAT", "120.25"},
        {"ROFF", "-0.44"},
        {"GRNO", "GR9"},
        {"REMARK", "DAMAGED"},
        {"NET", "1234.56"},
        {"AWORD", "ONE THOUSAND TWO HUNDRED THIRTY FOUR AND PAISE FIFTY SIX ONLY"},
        {"DES", std::string("We have ") + c.verb +
                    " your A/c with a sum of Rs.- 1235/- as per particular(s) given below:-"},
    };
    for (const auto& [name, want] : named) EXPECT_EQ(x->namedtext(name), want) << c.what << " " << name;
    // Only the GST templates show the GSTINs.
    EXPECT_EQ(x->hasname("PGSTIN"), true) << c.what;
    // The data sheet holds both numbers in the VAT cases too. Whether they reach the page depends
    // on the template's printed sheet, which the Print Selected test examines through cell A4.
    EXPECT_EQ(x->namedtext("PGSTIN"), "27AABFA5123K1ZO") << c.what;
    EXPECT_EQ(x->namedtext("CGSTIN"), "27AAPFU0939F1ZV") << c.what;
  }
}

// The case 1234.50 decides the rounding rule: rounding halves to the even rupee would give 1234,
// whereas 1235 is wanted. The net amount is passed as text, and kind 5 alone changes the verb to
// "debited".
TEST_F(NotePrint, SentenceRoundsToTheRupeeHalvesAwayFromZero) {
  struct Case {
    const char* net;
    int kind;
    const char* want;
  } cases[] = {
      {"1234.49", 1, "We have credited your A/c with a sum of Rs.- 1234/- as per particular(s) given below:-"},
      {"1234.50", 5, "We have debited your A/c with a sum of Rs.- 1235/- as per particular(s) given below:-"},
      {"99.99", 2, "We have credited your A/c with a sum of Rs.- 100/- as per particular(s) given below:-"},
      {"0.00", 4, "We have credited your A/c with a sum of Rs.- 0/- as per particular(s) given below:-"},
  };
  for (const Case& c : cases) EXPECT_EQ(noteSentence(c.kind, c.net), c.want) << c.net;
}

// Three lines take nine rows from row 52 on. The first has no sub-rows, the second is followed by
// two rows for its sales bill (54 and 55), and the third, on row 56, by two serials and then its
// bill (57 to 60). Sub-rows leave column A empty, so the numbering stays 1, 2, 3.
TEST_F(NotePrint, ReturnLinesWithMakesGroupHsnSerialsAndSalesBills) {
  note("000301", "3", gstDate(), 1);
  // Quantity and amount are both stored negative, but only the quantity loses its sign on the
  // sheet: D52 shows 2 while F52 keeps -2000 and the tax columns keep -120.
  line("000301", "000000001", {{"f_mprd", "M00001"}, {"f_mcmpny", "001"}, {"f_mstcat", "T02"}, {"qty", -2.0},
                               {"rate", 1000.0}, {"amt", -2000.0}, {"netrate", 1120.0}, {"sgstamt", -120.0},
                               {"cgstamt", -120.0}, {"sch", 1.5}, {"schtype", 1.0}, {"schamt", 30.0},
                               {"f_ucmas", "000001"}, {"f_mpack", "000000"}});
  // This product has no HSN of its own, which makes AM53 fall back to that of group G01. The bill
  // number is stored with leading blanks and is expected trimmed.
  line("000301", "000000002", {{"f_mprd", "K00001"}, {"f_mcmpny", "002"}, {"f_mstcat", "T01"}, {"qty", -1.5},
                               {"rate", 40.0}, {"amt", -60.0}, {"sr_bn", "      A/31"},
                               {"sr_bndt", year() + "0501"}});
  line("000301", "000000003", {{"f_mprd", "L00001"}, {"f_mstcat", "T01"}, {"qty", -2.0}, {"rate", 500.0},
                               {"amt", -1000.0}, {"sr_bn", "32"}, {"sr_bndt", year() + "0502"}});
  // Joined by eunq to the third line, so the two serials print beneath that line and no other.
  serials("000000003", 2);
  auto x = printed("000301");
  const std::string y = year();
  expectCells(*x, {
      {"A52", "1"}, {"B52", "DEMO BRANDS MOBILE HANDSET BASIC"}, {"C52", "GST12"}, {"D52", "2"},  // as entered, without the stored minus
      {"E52", "1000"}, {"F52", "-2000"}, {"G52", "1120"}, {"I52", "Z..Nil"}, {"J52", "PCS"},
      {"Q52", "1"}, {"R52", "1.5"}, {"S52", "30"}, {"AJ52", "-120"}, {"AK52", "-120"}, {"AM52", "85171300"},
      {"AA52", ""}, {"AD52", ""},  // the invoice's scheme and free quantity columns stay empty
      {"A53", "2"}, {"B53", "PHONE COVER"}, {"D53", "1.5"}, {"AM53", "39269099"},  // the group's HSN
      {"A54", ""}, {"B54", "SALES BILL No.:A/31"}, {"D54", ""},
      {"A55", ""}, {"B55", "SALES BILL DATE.:01/05/" + y},
      {"A56", "3"}, {"B56", "SMART WATCH"}, {"AM56", "85176290"},
      // the serials first, the sales bill after them
      {"A57", ""}, {"B57", "S.No.:SER1"}, {"C57", ""}, {"E57", ""}, {"F57", ""},
      {"B58", "S.No.:SER2"},
      {"B59", "SALES BILL No.:32"}, {"B60", "SALES BILL DATE.:02/05/" + y},
      {"A61", ""}, {"B61", ""},
  }, "return");
}

// On a discount note column E shows oldrate, not the rate, and AE shows how it is meant. The data
// agree with that: 2.5 % of 3 x 1000 is 75, and 12 on each of 4 pieces is 48. Notes of kinds 4 and
// 5 have no product, so their lines print the typed text and the line's own shsncode.
TEST_F(NotePrint, DiscountAndParticularLines) {
  note("000401", "4", gstDate(), 2);
  line("000401", "000000011", {{"f_mprd", "M00001"}, {"f_mstcat", "T02"}, {"qty", 3.0}, {"rate", 1000.0},
                               {"oldrate", 2.5}, {"discon", "%"}, {"amt", 75.0}});
  line("000401", "000000012", {{"f_mprd", "C00001"}, {"f_mstcat", "T01"}, {"qty", 4.0}, {"rate", 200.0},
                               {"oldrate", 12.0}, {"discon", "P"}, {"amt", 48.0}});
  auto disc = printed("000401");
  expectCells(*disc, {{"E52", "2.5"}, {"AE52", "%"}, {"F52", "75"}, {"E53", "12"}, {"AE53", "P"},
                      // the make is the line's own: none here, though the product's prints
                      {"B53", "MOBILE CHARGER"}}, "discount");

  for (int kind : {4, 5}) {
    const std::string unq = "00050" + std::to_string(kind);
    note(unq, "5", gstDate(), kind);
    line(unq, "00000002" + std::to_string(kind), {{"desa", "  RATE ADJUSTMENT OF MAY  "}, {"f_mstcat", "T01"},
                                                   {"shsncode", "998599"}, {"amt", 500.0}});
    auto x = printed(unq);
    expectCells(*x, {{"A52", "1"}, {"B52", "RATE ADJUSTMENT OF MAY"}, {"AM52", "998599"}, {"F52", "500"},
                     {"A53", ""}}, "kind " + std::to_string(kind));
  }
}

// The same two lines are printed four times while the installation number, the variant and the
// book type change. Under KQ1105 the quantity becomes text, with two decimals only when it has a
// fraction: -2.5 gives 2.50 and -3 gives 3. The word after it is the unit in variant 8 and
// otherwise the start of the product's pack.
TEST_F(NotePrint, QuantityTextsOfKQ1105AndTheMedicalBooksColumns) {
  change("prd", "code", "M00001", {{"pack", "10X10 STRIP"}});
  // The batch name is padded and the expiry is a full date; the sheet is expected to show "B77"
  // and just month and year.
  add("BATCH", {{"code", "000000077"}, {"batch", "  B77  "}, {"expiry", Value::date(year() + "0930")}});
  note("001401", "14", gstDate(), 1);
  line("001401", "000000401", {{"f_mprd", "M00001"}, {"f_ucmas", "000001"}, {"qty", -2.5}, {"mrp", 99.5},
                               {"f_mbatch", "000000077"}});
  // Has neither price nor batch, to show that the medical columns then read 0 for the price and
  // stay blank for batch and expiry.
  line("001401", "000000402", {{"f_mprd", "M00001"}, {"f_ucmas", "000001"}, {"qty", -3.0}});
  struct Case {
    const char* what;
    const char* installation;
    int variant;
    double bookType;
    std::vector<Cell> cells;
  } cases[] = {
      {"any installation: numbers", "KQ1000", 0, 1, {{"D52", "2.5"}, {"D53", "3"}, {"K52", ""}, {"L52", ""}}},
      {"KQ1105, variant 8: the unit", "KQ1105", 8, 1, {{"D52", "   2.50 PCS"}, {"D53", "   3 PCS"}}},
      {"KQ1105: the product's pack", "KQ1105", 0, 1, {{"D52", "   2.50 10X10"}, {"D53", "   3 10X10"}}},
      {"medical book", "KQ1000", 0, 3,
       {{"K52", "99.5"}, {"L52", "B77"}, {"M52", "09/" + year()}, {"K53", "0"}, {"L53", ""}, {"M53", ""}}},
  };
  // The book's row has to exist before the loop, which only changes its type.
  add("bk", {{"code", "SCR"}, {"name", "NOTES"}, {"bktype", 1.0}});
  for (const Case& c : cases) {
    data::companyGlobals(session).instsrno1 = c.installation;
    change("bk", "code", "SCR", {{"bktype", c.bookType}});
    auto x = printed("001401", c.variant);
    expectCells(*x, c.cells, c.what);
  }
}

// Seven serials fill three rows, 3 + 3 + 1, starting on the line's own row 52, so the second line
// begins on row 55. Its two serials fit beside it and its sales bill follows on rows 56 and 57.
TEST_F(NotePrint, SerialsThreeToARowInLayoutVariantFour) {
  note("000601", "6", gstDate(), 1);
  line("000601", "000000031", {{"f_mprd", "L00001"}, {"f_mstcat", "T01"}, {"qty", -7.0}, {"amt", -70.0}});
  serials("000000031", 7);
  line("000601", "000000032", {{"f_mprd", "L00001"}, {"f_mstcat", "T01"}, {"qty", -2.0}, {"amt", -20.0},
                               {"sr_bn", "44"}, {"sr_bndt", year() + "0503"}});
  serials("000000032", 2);
  // Each serial is padded to 16 characters and followed by a comma and a blank, the last one
  // included, so a full row of three is 54 characters long. The trailing blanks are part of the
  // comparison.
  auto serialText = [](std::initializer_list<int> ns) {
    std::string t;
    for (int n : ns) {
      std::string s = "SER" + std::to_string(n);
      s.resize(16, ' ');
      t += s + ", ";
    }
    return t;
  };
  auto x = printed("000601", 4);
  expectCells(*x, {
      {"A52", "1"}, {"B52", "SMART WATCH"}, {"U52", serialText({1, 2, 3})},
      {"A53", ""}, {"B53", ""}, {"F53", ""}, {"U53", serialText({4, 5, 6})},
      {"A54", ""}, {"U54", serialText({7})},
      {"A55", "2"}, {"U55", serialText({1, 2})},
      {"B56", "SALES BILL No.:44"}, {"B57", "SALES BILL DATE.:03/05/" + year()},
      {"A58", ""}, {"B58", ""}, {"U58", ""},
  }, "variant 4");
  // Other variants: one "S.No.:" row per serial, nothing in u.
  auto other = printed("000601", 5);
  // Here the first line needs one row for itself and seven for its serials, 52 to 59, which puts
  // the second line on row 60 and its bill number on row 63.
  expectCells(*other, {{"U52", ""}, {"B53", "S.No.:SER1"}, {"B59", "S.No.:SER7"}, {"A60", "2"},
                       {"B61", "S.No.:SER1"}, {"B63", "SALES BILL No.:44"}}, "variant 5");
}

// The last two rows of grouped serials have no line number in column A. Hiding unused rows by that
// column would cut them off, so the printed sheet's XML is read to see which rows are hidden. Data
// row 52 is printed row 15, hence row 54 is row 17.
TEST_F(NotePrint, RowsOfGroupedSerialsAtTheEndAreShown) {
  note("000701", "7", gstDate(), 1);
  line("000701", "000000041", {{"f_mprd", "L00001"}, {"f_mstcat", "T01"}, {"qty", -7.0}, {"amt", -70.0}});
  serials("000000041", 7);
  ui.calls.clear();
  ASSERT_EQ(printNote(session, request("000701", 4)), NotePrinted::Printed);
  // Three data rows (52-54): the printed rows 15 to 17 show, 18 on are hidden.
  const std::string sheet = report::XlsxPackage::read(opened()[0]).part("xl/worksheets/sheet2.xml");
  // A row absent from the XML counts as visible, so the check on row 18 passes only if the row is
  // there and marked. Both "1" and "true" are valid ways to write the attribute.
  auto hidden = [&](int row) {
    const std::size_t at = sheet.find("<row r=\"" + std::to_string(row) + "\"");
    if (at == std::string::npos) return false;
    const std::string tag = sheet.substr(at, sheet.find('>', at) - at);
    return tag.find("hidden=\"1\"") != std::string::npos || tag.find("hidden=\"true\"") != std::string::npos;
  };
  EXPECT_FALSE(hidden(17)) << "the row of the seventh serial";
  EXPECT_TRUE(hidden(18));
}

// Rows of one category are added together: the two T01 rows give 1000 + 100 = 1100 taxable and 180
// + 18 = 198 tax on row 64, although other categories stand between them. With VATONLBR on, the
// header's charges of 55.25 raise that first row to 1155.25 and leave the tax as it is.
TEST_F(NotePrint, TaxSummaryByCategoryName) {
  for (bool onLabour : {false, true}) {
    data::companyGlobals(session).VATONLBR = onLabour;
    const std::string unq = onLabour ? "000802" : "000801";
    note(unq, "8", gstDate(), 1, {{"addamt", 50.0}, {"less", 10.0}, {"discount", 5.0}, {"labour", 20.25}});
    taxRow(unq, "T01", 1000.0, 180.0, 90.0, 90.0);
    taxRow(unq, "T03", 200.0, 10.0, 0.0, 0.0, 10.0);
    taxRow(unq, "T02", 0.0, 5.0);       // tax without a taxable value: not printed
    taxRow(unq, "X99", 400.0, 40.0);    // no such category: adds nothing
    // A category with taxable value but no tax is still printed, with a single blank in the tax
    // column where a zero would otherwise stand.
    taxRow(unq, "F01", 300.0, 0.0);
    taxRow(unq, "T01", 100.0, 18.0, 9.0, 9.0);
    auto x = printed(unq);
    const std::string first = onLabour ? "1155.25" : "1100";  // 50 - 10 - 5 + 20.25 on the first row only
    expectCells(*x, {
        {"R64", "GST 18%"}, {"S64", first}, {"T64", "198"}, {"U64", "99"}, {"V64", "99"}, {"W64", "0"},
        {"R65", "GST 5%"}, {"S65", "200"}, {"T65", "10"}, {"W65", "10"},
        {"R66", "TAX FREE"}, {"S66", "300"}, {"T66", " "},
        {"R67", ""}, {"S67", ""},
        {"AN64", ""}, {"AO64", ""},  // no rate columns on a note
    }, onLabour ? "VATONLBR on" : "VATONLBR off");
    EXPECT_EQ(x->namedtext("TAXROW"), "64");
  }
}

TEST_F(NotePrint, LinesPastRowSixtyThreeMoveTheSummaryDown) {
  note("000901", "9", gstDate(), 1);
  for (int i = 1; i <= 14; ++i) {
    line("000901", "0000001" + std::to_string(10 + i),
         {{"f_mprd", "M00001"}, {"f_mstcat", "T02"}, {"qty", -1.0}, {"amt", -10.0 * i},
          {"schtype", 2.0}, {"sch", 7.0}, {"schamt", 9.0}});
  }
  taxRow("000901", "T02", 1050.0, 126.0, 63.0, 63.0);
  auto x = printed("000901");
  // All fourteen lines, their scheme columns intact, and the summary after them.
  expectCells(*x, {{"A64", "13"}, {"R64", "7"}, {"S64", "9"}, {"Q64", "2"}, {"A65", "14"}, {"F65", "-140"},
                   {"R65", "7"}, {"R66", "GST 12%"}, {"S66", "1050"}, {"U66", "63"}, {"A66", ""}},
              "long note");
  EXPECT_EQ(x->namedtext("TAXROW"), "66");

  // A template without the name cannot move the summary: refused, not shown.
  const fs::path templ = tmp.dir / "formats" / "CRNOTEG.xlsx";
  report::XlsxPackage pkg = report::XlsxPackage::read(templ);
  std::string wb = pkg.part("xl/workbook.xml");
  const std::size_t at = wb.find("<definedName name=\"TAXROW\">");
  ASSERT_NE(at, std::string::npos);
  // Cuts the whole element: 14 is the length of the closing tag, so the erased stretch runs from
  // `at` to just past it.
  wb.erase(at, wb.find("</definedName>", at) + 14 - at);
  pkg.set("xl/workbook.xml", wb);
  pkg.write(templ);
  ui.calls.clear();
  // The refusal must leave no copy opened and give one message that names what the template lacks.
  EXPECT_EQ(printNote(session, request("000901")), NotePrinted::NotFilled);
  EXPECT_TRUE(opened().empty());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("TAXROW"), std::string::npos) << messages()[0];
  // A note that fits prints with it.
  note("000902", "10", gstDate(), 1);
  // One line leaves row 64 free, the summary need not move, and the same altered template is then
  // accepted.
  line("000902", "000000201", {{"f_mprd", "M00001"}, {"qty", -1.0}});
  auto fits = printed("000902");
  EXPECT_EQ(fits->celltext("A52"), "1");
}

// A missing note ends without a word to the user, whereas a missing template gives a message. In
// the second case nothing may be left in tempdata either.
TEST_F(NotePrint, PrintCurrentOfANoteGoneOrWithoutItsTemplate) {
  EXPECT_EQ(printNote(session, request("999999")), NotePrinted::Gone);
  EXPECT_TRUE(ui.calls.empty());
  note("001001", "11", vatDate(), 3);
  fs::remove(tmp.dir / "formats" / "DRNOTE.xlsx");
  EXPECT_EQ(printNote(session, request("001001")), NotePrinted::NoTemplate);
  EXPECT_EQ(messages(), std::vector<std::string>{"ORV::Error: Printing File doesnot Exist"});
  EXPECT_TRUE(fs::is_empty(tmp.dir / "tempdata"));
}

// The list takes one book and one branch and drops notes whose party has no account, so two of the
// four remain. The June note comes before the August one although its number is higher.
TEST_F(NotePrint, WorkListOfNotesWithTheirAccounts) {
  note("001101", "      21", gstDate(), 1);
  note("001102", "      22", gstDate(), 2, {{"f_mas", "Z99999"}});  // party not in the account master
  note("001103", "      23", vatDate(), 5);
  note("001104", "      24", gstDate(), 4, {{"f_mbrnch", "000002"}});  // another branch
  InvoiceWorkList list = noteWorkList(session, {}, "SCR", "000000");
  std::vector<std::string> listed;
  for (const auto& r : list.rows()) listed.push_back(std::string(engine::trim(r.bn)) + " " + r.name + " " + r.city);
  EXPECT_EQ(listed, (std::vector<std::string>{"23 ANAND MOBILE CENTRE PUNE", "21 ANAND MOBILE CENTRE PUNE"}));
  // Not listed, but printed as the current note.
  EXPECT_EQ(printNote(session, request("001102")), NotePrinted::Printed);

  ASSERT_TRUE(list.selectByNumber(session, 23, 23));
  EXPECT_EQ(list.ticked(), std::vector<std::string>{"001103"});
  // A range that matches nothing still succeeds, and it clears the tick left by the selection
  // before it: each selection replaces the last.
  ASSERT_TRUE(list.selectByNumber(session, 30, 40));
  EXPECT_TRUE(list.ticked().empty());
  // An empty date box is refused with the date message; the ticks stay.
  list.toggle("001101");
  ui.calls.clear();
  EXPECT_FALSE(selectNotesByDate(session, list, "", gstDate()));
  EXPECT_FALSE(selectNotesByDate(session, list, vatDate(), ""));
  EXPECT_EQ(messages(), (std::vector<std::string>{"ORV:Error: Date Upto cant be less than Date From",
                                                  "ORV:Error: Date Upto cant be less than Date From"}));
  EXPECT_EQ(list.ticked(), std::vector<std::string>{"001101"});
  // Both ends of the range count, so a single day given twice finds the note of that day.
  EXPECT_TRUE(selectNotesByDate(session, list, gstDate(), gstDate()));
  EXPECT_EQ(list.ticked(), std::vector<std::string>{"001101"});
}

// Five notes of different kinds and eras are printed in one go with one template removed. The
// failing note must be reported by its number and must not stop the others, whatever the layout
// variant.
TEST_F(NotePrint, PrintSelectedChoosesAsPrintCurrentInEveryVariantAndNamesWhatFailed) {
  note("001201", "31", gstDate(), 1);
  note("001202", "32", gstDate(), 2);
  note("001203", "33", vatDate(), 3);
  note("001204", "34", gstDate(), 5);
  note("001205", "35", vatDate(), 4);
  // Of the five, just the debit note 34 is of a kind and date that needs this template.
  fs::remove(tmp.dir / "formats" / "DRNOTEG.xlsx");
  InvoiceWorkList list = noteWorkList(session, {}, "SCR", "000000");
  ui.calls.clear();
  // The request carries no note key here, as the notes come from the list's ticks. With none
  // ticked the call gives a message and returns an empty list of failures.
  EXPECT_TRUE(printSelectedNotes(session, list, request("")).empty());
  EXPECT_EQ(messages(), std::vector<std::string>{"ORV:Error: No Invoice selected to print"});
  // Ticked once, before the loop: the ticks have to outlast a print run, or the second variant
  // would find nothing selected.
  for (const auto& r : list.rows()) list.toggle(r.unq);
  for (int variant : {3, 4, 7, 0}) {
    ui.calls.clear();
    const std::vector<std::string> missed = printSelectedNotes(session, list, request("", variant));
    EXPECT_EQ(missed, std::vector<std::string>{"34"}) << variant;
    EXPECT_EQ(messages(), (std::vector<std::string>{"ORV::Error: Printing File doesnot Exist",
                                                    "ORV:Error: Notes not printed: 34"}))
        << variant;
    // Four copies, in list order (35, 33, 32, 31), each of its own template.
    std::vector<std::string> types;
    for (const std::string& copy : opened()) {
      report::xlobj x(session, report::CompanyHeading{});
      ASSERT_TRUE(x.openfile(copy));
      const std::string type = x.namedtext("itype");
      ASSERT_TRUE(x.selectsheet("sheet1"));
      // Cell A4 of the printed sheet mentions CGSTIN on the GST templates, which tells the two
      // eras apart where the title alone does not.
      types.push_back(type + (x.celltext("A4").find("CGSTIN") == std::string::npos ? "" : " +GSTIN"));
    }
    // Notes 35 and 33 are dated in June and come first; within one date the higher number leads.
    // Note 34 is the gap in the August pair.
    EXPECT_EQ(types, (std::vector<std::string>{"CR NOTE", "CR NOTE RATE DIFF", "CR NOTE DISC +GSTIN",
                                               "CREDIT NOTE (SALES RETURN) +GSTIN"}))
        << variant;
  }
}

// Gives empty text if pdftotext fails, which the search for the wanted phrases then reports.
std::string pdfText(const std::string& pdf) {
  const std::string out = pdf + ".txt";
  if (runProgram({"pdftotext", "-layout", pdf, out}) != 0) return {};
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Follows one return through to the PDF. Its text is not collapsed, so a phrase broken over two
// lines would not match; the long sentence and the amount in words are therefore sought by their
// opening words. The net amount appears twice in different forms, rounded as 1235/- and in full as
// 1,234.56.
TEST_F(NotePrint, FilledNoteBecomesAPdfHoldingItsParticulars) {
  if (findProgram("soffice").empty() || findProgram("pdftotext").empty())
    GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
  note("001301", "41", gstDate(), 1);
  line("001301", "000000301", {{"f_mprd", "M00001"}, {"f_mstcat", "T02"}, {"qty", -2.0}, {"rate", 1000.0},
                               {"amt", -2000.0}, {"sr_bn", "A/15"}, {"sr_bndt", year() + "0814"}});
  taxRow("001301", "T02", 1000.0, 120.0, 60.0, 60.0);
  ui.calls.clear();
  ASSERT_EQ(printNote(session, request("001301")), NotePrinted::Printed);
  const std::string pdf = convertToPdf(opened()[0], (tmp.dir / "tempdata").string());
  ASSERT_FALSE(pdf.empty());
  const std::string text = pdfText(pdf);
  for (const char* want : {"DEMO TRADERS", "CREDIT NOTE (SALES RETURN)", "CR. No.", "41", "ANAND MOBILE CENTRE",
                           "MOBILE HANDSET BASIC", "SALES BILL No.:A/15", "We have credited your A/c",
                           "1235/-", "GST 12%", "1,234.56", "ONE THOUSAND TWO HUNDRED"}) {
    EXPECT_NE(text.find(want), std::string::npos) << want << " not in:\n" << text;
  }
  EXPECT_EQ(text.find("AWORD"), std::string::npos) << "the data sheet is not printed";
}

}  // namespace
}  // namespace orv::programs::print::testing

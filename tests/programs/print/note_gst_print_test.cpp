// The demo's GST credit notes as a GST credit note must be printed: the
// supplier's city, state and code, the recipient's state and code (an
// unregistered recipient by name, address and state), the place of supply,
// the invoice the note is issued against, and a return's quantities as
// entered. Read from the filled copy's data sheet, and where LibreOffice is
// installed from the PDF it makes.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "data/installation.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/date.h"
#include "lib/rows.h"
#include "lib/scripted_ui.h"
#include "programs/accounts/demo_documents.h"
#include "programs/print/note_fill.h"
#include "programs/print/note_print.h"
#include "programs/print/outside_program.h"
#include "programs/print/print_run.h"
#include "report/xlobj.h"
#include "report/xlsx_package.h"
#include "support/temp_dir.h"

namespace orv::programs::print::testing {
namespace {

namespace fs = std::filesystem;

struct Named {
  const char* name;
  std::string want;
};

// Reduces each run of blanks and line breaks to one space, so that "Invoice   Date" from the
// laid-out PDF text compares equal to "Invoice Date". Leading and trailing space goes too.
std::string collapsed(const std::string& text) {
  std::istringstream in(text);
  std::string out, w;
  while (in >> w) out += (out.empty() ? "" : " ") + w;
  return out;
}

class DemoGstNote : public ::testing::Test {
 protected:
  // The order matters: the documents are posted into the company that buildDemo has made, and the
  // session opens it only afterwards. The count of five is asserted because the tests look their
  // notes up by kind among those postings.
  void SetUp() override {
    data::buildDemo(dir);
    ASSERT_EQ(programs::accounts::postDemoDocuments(dir).notes, 5);
    programs::accounts::openDemoCompany(session, dir).compname = "DEMO TRADERS";
    ui.calls.clear();
  }
  // The demo's note to a party of `kind`: its header row.
  engine::Table& note(int kind) {
    engine::Table& headers = *session.workspace().byAlias("twslh");
    // The search leaves the table on the row it finds, which is how callers read the note's fields
    // from the returned reference. A miss is reported with the kind.
    EXPECT_TRUE(rows::find(headers, {{"f_mbook", "SCR"}, {"crdtype", std::to_string(kind)}})) << kind;
    return headers;
  }
  // The filled copy of the note, opened on its data sheet.
  std::unique_ptr<report::xlobj> printed(const std::string& unq) {
    // Calls from earlier steps are dropped so that the single OpenDocument expected below can only
    // come from this print.
    ui.calls.clear();
    NotePrintRequest r;
    r.unq = unq;
    EXPECT_EQ(printNote(session, r), NotePrinted::Printed);
    // Made before the check on the copy so that the failing path also returns an object and
    // callers can dereference the pointer.
    auto x = std::make_unique<report::xlobj>(session, report::CompanyHeading{});
    const auto opened = ui.callsOf(ScriptedUi::Kind::OpenDocument);
    if (opened.size() != 1u) {
      ADD_FAILURE() << "no copy shown";
      return x;
    }
    // Kept for pdfText(), which converts this same copy; printed() therefore has to run first.
    copy = opened[0].text;
    EXPECT_TRUE(x->openfile(copy));
    EXPECT_TRUE(x->selectsheet("hdata"));
    return x;
  }
  // The number and date (dd/mm/yyyy) the note's header names as its
  // invoice, checked against that invoice of the party.
  std::pair<std::string, std::string> invoiceOf(engine::Table& headers) {
    // Number and party are copied out before the loop, because the loop moves through the table of
    // the same alias and the header's position is lost. For the same reason callers take the
    // note's unq before calling this.
    const std::string number = headers.trimmed("crno1");
    const std::string party = headers.trimmed("f_mas");
    EXPECT_FALSE(number.empty()) << "the demo's note names its invoice";
    engine::Table& all = *session.workspace().byAlias("twslh");
    for (std::uint32_t recno : rows::findAll(all, {{"f_mas", party}})) {
      all.go(recno);
      // Rows of book SCR are notes themselves and are passed over, so a note that happens to share
      // the number is not taken for the invoice. The number is trimmed because bn may be stored
      // padded.
      if (all.trimmed("f_mbook") != "SCR" && engine::trim(all.text("bn")) == number)
        return {number, Date::fromStored(all.trimmed("date")).display()};
    }
    ADD_FAILURE() << "no invoice " << number << " of " << party;
    return {};
  }
  std::string pdfText() {
    // Empty text tells the caller to skip its PDF checks when either program is not installed.
    if (findProgram("soffice").empty() || findProgram("pdftotext").empty()) return {};
    const std::string pdf = convertToPdf(copy, (fs::path(dir) / "tempdata").string());
    EXPECT_FALSE(pdf.empty());
    if (pdf.empty() || runProgram({"pdftotext", "-layout", pdf, pdf + ".txt"}) != 0) return {};
    std::ifstream in(pdf + ".txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The order of these members counts: dir is built from tmp, and session holds on to ui, so each
  // must be declared after what it uses.
  orv::testing::TempDir tmp{"orv_demo_gst_note"};
  std::string dir = (tmp.dir / "demo").string();
  ScriptedUi ui;
  Session session{ui};
  std::string copy;
};

// Takes the expected number, date and quantity from the posted rows and compares them with the
// filled sheet, so only the fixed demo texts are written out here. The PDF is checked last.
TEST_F(DemoGstNote, SalesReturnShowsBothPartiesPlacesTheInvoiceAndTheQuantityAsEntered) {
  engine::Table& h = note(1);
  const std::string unq = h.trimmed("unq");
  const auto [number, date] = invoiceOf(h);
  engine::Table& lines = *session.workspace().byAlias("twsll");
  ASSERT_TRUE(rows::find(lines, {{"unq", unq}}));
  ASSERT_LT(lines.number("qty"), 0) << "a return line stores its quantity negative";
  // A stored quantity of -2 would be expected as 2 in D52, the first item row.
  const double entered = -lines.number("qty");
  auto x = printed(unq);
  const Named named[] = {
      {"COMPCITY", "PUNE"},        {"CSTATE", "MAHARASHTRA"},   {"CSTCODE", "27"},
      {"pname", "ANAND MOBILE CENTRE"}, {"PGSTIN", "27AABFA5123K1ZO"},
      {"PSTATE", "MAHARASHTRA"},   {"PSTCODE", "27"},           {"POS", "MAHARASHTRA (27)"},
      {kOriginalNumberName, number}, {kOriginalDateName, date},
  };
  for (const Named& n : named) EXPECT_EQ(x->namedtext(n.name), n.want) << n.name;
  // Compared as numbers, so the way the cell writes its decimals does not matter.
  EXPECT_EQ(std::stod(x->celltext("D52")), entered) << "the quantity as the user entered it";

  const std::string text = collapsed(pdfText());
  // The skip comes after the data sheet checks, which therefore run on a machine without the two
  // programs as well.
  if (text.empty()) GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
  for (const std::string& want :
       {std::string("PUNE, State: MAHARASHTRA (Code 27)"), std::string("GSTIN: 27AAPFU0939F1ZV"),
        std::string("GSTIN: 27AABFA5123K1ZO"), std::string("State: MAHARASHTRA (Code 27)"),
        std::string("Place of Supply MAHARASHTRA (27)"), "Against Invoice " + number, "Invoice Date " + date,
        std::string("Authorised Signatory")})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\nnot in:\n" << text;
  // Both spellings are needed, since a search for "VAT" does not find "V.A.T.".
  for (const char* unwanted : {"V.A.T.", "VAT"})
    EXPECT_EQ(text.find(unwanted), std::string::npos) << unwanted << " in:\n" << text;
}

// Covers the recipient without a GSTIN: the PGSTIN cell stays empty and the printed page says
// "Unregistered" in its place, while state and place of supply are still filled.
TEST_F(DemoGstNote, DiscountToAnUnregisteredPartyShowsItsNameAddressAndPlaceOfSupply) {
  engine::Table& h = note(2);
  const std::string unq = h.trimmed("unq");
  const auto [number, date] = invoiceOf(h);
  // Stops here if invoiceOf() found nothing, since the comparisons below would otherwise run
  // against empty texts.
  ASSERT_FALSE(number.empty());
  // Shows that the number can only have been taken from the header's crno1: no line of this note
  // carries it in sr_bn.
  ASSERT_FALSE(rows::find(*session.workspace().byAlias("twsll"), {{"unq", unq}, {"sr_bn", number}}))
      << "no line names the invoice: the header does";
  auto x = printed(unq);
  const Named named[] = {
      {"pname", "MEHTA TELECOM"}, {"padd1", "22 LAMINGTON ROAD"}, {"padd2", "GRANT ROAD"},
      {"PCITY", "MUMBAI"},        {"PGSTIN", ""},                  {"PSTATE", "MAHARASHTRA"},
      {"PSTCODE", "27"},          {"POS", "MAHARASHTRA (27)"},     {"CSTATE", "MAHARASHTRA"},
      {kOriginalNumberName, number}, {kOriginalDateName, date},
  };
  for (const Named& n : named) EXPECT_EQ(x->namedtext(n.name), n.want) << n.name;

  const std::string text = collapsed(pdfText());
  if (text.empty()) GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
  for (const std::string& want :
       {std::string("MEHTA TELECOM"), std::string("22 LAMINGTON ROAD"), std::string("GSTIN: Unregistered"),
        std::string("State: MAHARASHTRA (Code 27)"), std::string("Place of Supply MAHARASHTRA (27)"),
        "Against Invoice " + number, "Invoice Date " + date, std::string("TURNOVER DISCOUNT")})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\nnot in:\n" << text;
  for (const char* unwanted : {"V.A.T.", "VAT"})
    EXPECT_EQ(text.find(unwanted), std::string::npos) << unwanted << " in:\n" << text;
}

// A workbook's defined names are one in any letter case: the note
// templates carry each name once (the party's GSTIN as PGSTIN alone).
TEST(NoteTemplates, EachNameIsDefinedOnceWhateverItsCase) {
  for (const char* name : {"CRNOTE", "CRNOTE2", "DRNOTE", "CRNOTEG", "CRNOTE2G", "DRNOTEG"}) {
    const auto pkg = report::XlsxPackage::read(fs::path(ORV_SOURCE_DIR) / "formats" / "common" / (std::string(name) + ".xlsx"));
    const std::string& book = pkg.part("xl/workbook.xml");
    // Counts each name after folding it to capitals, so PGSTIN and pgstin in one workbook would
    // add up to 2 and fail.
    std::map<std::string, int> seen;
    for (std::size_t at = book.find("<definedName name=\""); at != std::string::npos;
         at = book.find("<definedName name=\"", at + 1)) {
      // 19 is the length of the searched text, from the angle bracket to the opening quote, so
      // `from` is the name's first character.
      const std::size_t from = at + 19;
      std::string n = book.substr(from, book.find('"', from) - from);
      // The cast to unsigned char is needed because toupper is undefined for negative values,
      // which a plain char can hold.
      for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // Print areas and titles are per sheet (localSheetId): one each.
      ++seen[n];
    }
    for (const auto& [n, count] : seen) EXPECT_EQ(count, 1) << name << ": " << n;
    // The keys were folded, so a name looked up here has to be in capitals to be found.
    EXPECT_EQ(seen.count("PGSTIN"), 1u) << name;
    EXPECT_EQ(seen.count(kOriginalNumberName), 1u) << name;
  }
}

}  // namespace
}  // namespace orv::programs::print::testing

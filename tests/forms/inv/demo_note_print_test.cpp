// The demo company's sales return printed from the note browser's Print:
// the print screen's Print Current fills the GST era's return template
// with the note's number, party, lines, sentence, tax summary and amount in
// words, and LibreOffice (where installed) makes a PDF that shows them.
#include <gtest/gtest.h>

#include <QDialog>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "controls/control_ui.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/text.h"
#include "forms/dispatch.h"
#include "forms/inv/scrinvshow.h"
#include "forms/inv/scrprint.h"
#include "forms/masters/master_list.h"
#include "lib/amount.h"
#include "lib/rows.h"
#include "lib/words.h"
#include "programs/accounts/demo_documents.h"
#include "programs/inv/document_context.h"
#include "programs/print/note_print.h"
#include "programs/print/outside_program.h"
#include "programs/print/print_run.h"
#include "report/xlobj.h"
#include "support/temp_dir.h"

namespace orv::forms::inv::testing {
namespace {

namespace fs = std::filesystem;

// Builds the demo company, reads one sales return straight from its tables, prints the same note
// through the browser's Print, and compares the workbook with what was read. The expected values
// come from stored rows and not from constants, so the test follows the demo if its figures
// change. A replaced modal runner presses Print Current, and the path of the finished workbook is
// taken from the recorded OpenDocument call. Where the outside programs exist, the workbook is
// turned into a PDF and then into text, and the same values are looked for there.
TEST(DemoNotePrint, TheSalesReturnPrintsThroughTheGstReturnTemplate) {
  orv::testing::TempDir tmp("orv_demo_note_print");
  const std::string dir = (tmp.dir / "demo").string();
  data::buildDemo(dir);
  ASSERT_EQ(programs::accounts::postDemoDocuments(dir).notes, 5);
  controls::ScriptedControlUi ui;
  Session session(ui);
  // The company's name, as the company selection gives it.
  programs::accounts::openDemoCompany(session, dir).compname = "DEMO TRADERS";
  Shell shell = shellOf(session);
  const auto scr = programs::inv::routeDocument(session, programs::inv::DocumentKind::SCR, "");

  // The demo's sales return, its lines and figures as they are stored.
  engine::Table* headers = session.workspace().byAlias(scr.invflh);
  ASSERT_NE(headers, nullptr);
  // A successful find leaves the table on the row it found, and the reads below depend on that
  // position.
  ASSERT_TRUE(rows::find(*headers, {{"f_mbook", "SCR"}, {"crdtype", "1"}}));
  const std::string unq = headers->trimmed("unq");
  const std::string bn(engine::trim(headers->text("bn")));
  const Amount net = Amount::ofStored(headers->text("netamt"));
  EXPECT_EQ(programs::print::noteTemplateFor(session, {"SCR", unq, {}, 0}), "CRNOTEG.XLS");
  std::vector<std::string> products;
  engine::Table* lines = session.workspace().byAlias(scr.invfll);
  engine::Table* masters = session.workspace().byAlias("prd");
  // Names are collected in the order of the note's lines, because they are compared row by row
  // with the sheet later.
  for (std::uint32_t recno : rows::findAll(*lines, {{"unq", unq}})) {
    lines->go(recno);
    ASSERT_TRUE(rows::find(*masters, {{"code", lines->trimmed("f_mprd")}}));
    products.push_back(masters->trimmed("name"));
  }
  // With no products the row comparison below would loop zero times and pass.
  ASSERT_FALSE(products.empty());

  // The browser's Print opens the screen; its Print Current shows the copy.
  registerNotePrint(session);
  // The runner must be replaced before the Print call: it stands in for the wait on a user, clicks
  // the print screen's button and returns.
  session.part<masters::ModalScreens>().run = [&](QDialog& d) {
    if (auto* s = dynamic_cast<scrprint*>(&d)) s->cmdprint->click();
  };
  noteBrowserScreens(session).scrprint(shell, scr, unq);
  const auto opened = ui.callsOf(ScriptedUi::Kind::OpenDocument);
  ASSERT_EQ(opened.size(), 1u);
  report::xlobj x(session, report::CompanyHeading{});
  ASSERT_TRUE(x.openfile(opened[0].text));
  ASSERT_TRUE(x.selectsheet("hdata"));
  // The sentence carries whole rupees: a net that rounds to 1235.00 holds 123500 paise, and 123500
  // / 100 gives "1235/-".
  const std::string sentence =
      "We have credited your A/c with a sum of Rs.- " + std::to_string(net.roundedToRupee().paise() / 100) +
      "/- as per particular(s) given below:-";
  EXPECT_EQ(x.namedtext("BN"), bn);
  EXPECT_EQ(x.namedtext("CSCR"), "CR. No.");
  EXPECT_EQ(x.namedtext("DES"), sentence);
  EXPECT_EQ(x.namedtext("itype"), "CREDIT NOTE (SALES RETURN)");
  EXPECT_FALSE(x.namedtext("pname").empty());
  // Compared as amounts, so the cell's number format does not matter; unlike the sentence, this is
  // the unrounded net.
  EXPECT_EQ(Amount::ofStored(x.namedtext("NET")), net);
  // Lines start at row 52, one to a row: the first product is in B52, the second in B53.
  for (std::size_t i = 0; i < products.size(); ++i)
    EXPECT_EQ(x.celltext("B" + std::to_string(52 + i)), products[i]) << i;
  EXPECT_FALSE(x.celltext("R64").empty()) << "the tax summary";
  EXPECT_NE(x.namedtext("AWORD").find("ONLY"), std::string::npos);

  // The workbook checks have already run by this point, so a machine without these programs still
  // tests the filling of the template.
  if (programs::print::findProgram("soffice").empty() || programs::print::findProgram("pdftotext").empty())
    GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
  const std::string pdf = programs::print::convertToPdf(opened[0].text, (fs::path(dir) / "tempdata").string());
  ASSERT_FALSE(pdf.empty());
  ASSERT_EQ(programs::print::runProgram({"pdftotext", "-layout", pdf, pdf + ".txt"}), 0);
  std::ifstream in(pdf + ".txt");
  std::stringstream text;
  text << in.rdbuf();
  // The search needs an unbroken run of text, so just the first 30 characters of the amount in
  // words are looked for, as a long amount may wrap on the page.
  std::vector<std::string> wanted = {"DEMO TRADERS", bn, x.namedtext("pname"), sentence, x.celltext("R64"),
                                     x.namedtext("AWORD").substr(0, 30)};
  wanted.insert(wanted.end(), products.begin(), products.end());
  for (const std::string& want : wanted)
    EXPECT_NE(text.str().find(want), std::string::npos) << want << " not in:\n" << text.str();
}

}  // namespace
}  // namespace orv::forms::inv::testing

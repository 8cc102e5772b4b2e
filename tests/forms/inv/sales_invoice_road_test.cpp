// One sales invoice taken the whole road on the demo company, through the
// real screens with the scripted ui: the main menu chooses "salinv", the book
// selection opens the sales book S01, the browser's Add (F2) opens the entry
// screen, the header (party, date) is saved, two lines are saved on the line
// entry, and the entry is left through its footer. Then: the products' stock
// went down by the lines' quantities, the ledger holds the invoice's rows and
// they sum to zero, the trial balance balances, and the invoice prints (the
// filled workbook, and the PDF's text when LibreOffice is installed).
//
// Every screen opened modally comes to the session's modal-screen runner,
// which works it as a user would and returns when the user would close it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/text.h"
#include "forms/accactcomp.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/invbkslc.h"
#include "forms/inv/invshow.h"
#include "forms/inv/invshowadd.h"
#include "forms/inv/invshowprdadd.h"
#include "forms/mainmenu.h"
#include "forms/masters/master_list.h"
#include "lib/rows.h"
#include "lib/stock_effect.h"
#include "lib/words.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/tbal_print.h"
#include "programs/accounts/trialbld.h"
#include "programs/print/invoice_print.h"
#include "programs/print/outside_program.h"
#include "report/xlobj.h"
#include "support/temp_dir.h"

namespace orv::forms::inv {
namespace {

namespace fs = std::filesystem;
using engine::Value;

struct Sold {
  const char* product;
  const char* name;
  double qty, rate;
};
// The two lines of the invoice, sold from the stock the demo's documents
// leave (its opening stock of 100 each, less the month's sales).
const Sold kLines[] = {{"M00001", "MOBILE HANDSET BASIC", 2, 1450}, {"C00001", "MOBILE CHARGER", 3, 240}};
constexpr const char* kParty = "A00001";
constexpr const char* kPartyName = "ANAND MOBILE CENTRE";

class SalesInvoiceRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The demo installation as `orv-admin demo` makes it.
    data::buildDemo(tmp.str());
    programs::accounts::postDemoDocuments(tmp.str());
    session.globals().installFolder = tmp.str();
    faset(session, shell.company, shell.menu);
    registerDocumentScreens(session);
    registerEntryScreens(session);
    session.part<masters::ModalScreens>().run = [this](QDialog& d) { work(d); };
  }
  void TearDown() override { session.workspace().closeAll(); }

  engine::Table& table(const char* alias) {
    engine::Table* t = session.workspace().byAlias(alias);
    if (t == nullptr) throw std::runtime_error(std::string("not open: ") + alias);
    return *t;
  }
  void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.title + ": " + c.text);
    return out;
  }

  // The user at each screen.
  void work(QDialog& d) {
    seen.push_back(d.objectName().toStdString());
    if (auto* books = dynamic_cast<invbkslc*>(&d)) {
      books->cmbbook->setSeleval("S01");
      books->cmdcontinue->click();  // opens the browser; back here when it closes
      books->cmdexit->click();
    } else if (auto* browser = dynamic_cast<invshow*>(&d)) {
      listedBefore = browser->documents().size();
      for (const Sold& s : kLines) stockBefore[s.product] = stockFigures(s.product);
      key(browser, Qt::Key_F2);
      listedAfter = browser->documents().size();
      shownAfter = browser->invunq();
      browser->exitScreen();
    } else if (auto* entry = dynamic_cast<invshowadd*>(&d)) {
      enterInvoice(*entry);
    } else if (auto* lines = dynamic_cast<invshowprdadd*>(&d)) {
      for (const Sold& s : kLines) {
        lines->cmbmake->setSeleval("001");
        lines->makeLeft();
        lines->cmbmodel->setSeleval(s.product);
        lines->modelChanged();
        lines->modelLeft();
        lines->packLeft();
        lines->taxLeft();
        lines->txtqty->setValue(Value(s.qty));
        lines->txtrate->setValue(Value(s.rate));
        lines->amountAgain();
        const std::string before = lines->savedEunq();
        lines->cmdsave->click();
        EXPECT_NE(lines->savedEunq(), before) << s.product << " not saved " << ::testing::PrintToString(messages());
      }
      key(lines, Qt::Key_Escape);  // Exit: the lines are saved already
    } else {
      ADD_FAILURE() << "unexpected screen " << d.objectName().toStdString();
    }
  }

  void enterInvoice(invshowadd& entry) {
    number = entry.bn->text().toStdString();
    entry.date->setValue(Value::date(date));
    entry.pnmlst->setSeleval(kParty);
    entry.partyChosen();
    EXPECT_EQ(entry.pname->text().toStdString(), kPartyName);
    entry.agtdisp->setSeleval("000001");  // the demo's salesman
    // Save stores the header and opens the line entry, whose saved lines
    // the entry screen lists and totals.
    entry.cmdsavebtn->click();
    unq = entry.invunq();
    ASSERT_FALSE(unq.empty()) << ::testing::PrintToString(messages());
    EXPECT_EQ(entry.lineCount(), 2);
    // Esc in the header goes to the footer; Esc there asks for another
    // entry, and No leaves the screen.
    key(entry.pname, Qt::Key_Escape);
    ui.questionAnswers = {false};
    key(entry.salesBoxes["less"], Qt::Key_Escape);
    EXPECT_EQ(entry.result(), QDialog::Accepted) << ::testing::PrintToString(messages());
  }

  // The main menu of the demo's company-year, with `choice` chosen on it;
  // `afterward` runs while the company is still open.
  void fromTheMainMenu(const std::string& choice, const std::function<void()>& afterward) {
    accactcomp start(shell);
    start.menuPages = false;
    bool reached = false;
    start.runMenu = [&](mainmenu& menu) {
      reached = true;
      partyBefore = trialBalance().party;
      date = shell.company.dtbegfyr.substr(0, 4) + "0520";  // after the demo's month
      menu.choose(choice);
      afterward();
      menu.exitMenu();
    };
    ASSERT_FALSE(start.years().empty());
    ASSERT_TRUE(start.openYear(0));
    ASSERT_TRUE(reached);
  }

  // The trial balance built as on the year's end: its debit and credit
  // totals and the party's balance (credit positive).
  struct Trial {
    programs::accounts::Paise debit, credit, party;
  };
  Trial trialBalance() {
    programs::accounts::trialbld(session, false, shell.company.dtendfyr);
    Trial t;
    for (const auto& a : programs::accounts::trialAccounts(session)) {
      (a.balance.negative() ? t.debit : t.credit) += a.balance.magnitude();
      if (a.code == kParty) t.party = a.balance;
    }
    return t;
  }

  void checkTheRoad();
  double figure(const char* alias, const rows::Match& match, const char* field) {
    engine::Table& t = table(alias);
    EXPECT_TRUE(rows::find(t, match)) << alias;
    return t.number(field);
  }
  // The product's running figures: product, pack, branch, pack in branch.
  std::vector<double> stockFigures(const char* product) {
    const std::string branch = session.globals().branchcode;
    return {figure("prd", {{"code", product}}, "qty"),
            figure("mprdp", {{"code", product}, {"f_mpack", "000000"}}, "qty"),
            figure("tbrstk", {{"f_mprd", product}, {"f_mbrnch", branch}}, "qty"),
            figure("tpkstk", {{"f_mprd", product}, {"f_mpack", "000000"}, {"f_mbrnch", branch}}, "qty")};
  }
  std::map<std::string, std::vector<double>> stockBefore;

  orv::testing::TempDir tmp{"orv_road"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::vector<std::string> seen;
  std::size_t listedBefore = 0, listedAfter = 0;
  programs::accounts::Paise partyBefore;
  std::string shownAfter, number, unq, date;
};

TEST_F(SalesInvoiceRoad, FromTheMainMenuToThePrintedInvoice) {
  fromTheMainMenu("salinv", [this] { checkTheRoad(); });
}

void SalesInvoiceRoad::checkTheRoad() {
  ASSERT_EQ(seen, (std::vector<std::string>{"invbkslc", "invshow", "invshowadd", "invshowprdadd"}))
      << ::testing::PrintToString(messages());
  ASSERT_FALSE(unq.empty());
  EXPECT_EQ(number, "32") << "the demo's 30 invoices and the one its challan conversion made are numbered 1 to 31";
  EXPECT_EQ(listedAfter, listedBefore + 1) << "the browser lists the new invoice";
  EXPECT_EQ(shownAfter, unq) << "and shows it";

  // The header as stored, with its two lines.
  engine::Table& headers = table("twslh");
  ASSERT_TRUE(rows::find(headers, {{"unq", unq}}));
  EXPECT_EQ(engine::trim(headers.text("bn")), number);
  EXPECT_EQ(headers.trimmed("f_mas"), kParty);
  EXPECT_EQ(headers.trimmed("f_mbook"), "S01");
  EXPECT_EQ(headers.text("date"), date);
  const double netamt = headers.number("netamt");
  // 2 x 1450 at 12% and 3 x 240 at 18%: 3248 + 849.60 (the book does not
  // round to the rupee).
  EXPECT_NEAR(netamt, 4097.60, 0.001);
  std::vector<std::string> lineProducts;
  engine::Table& lines = table("twsll");
  for (lines.setOrder(""), lines.goTop(); !lines.eof(); lines.skip())
    if (lines.trimmed("unq") == unq) lineProducts.push_back(lines.trimmed("f_mprd"));
  EXPECT_EQ(lineProducts, (std::vector<std::string>{"M00001", "C00001"}));

  // Stock: every running figure went down by the line's quantity.
  for (const Sold& s : kLines) {
    SCOPED_TRACE(s.product);
    std::vector<double> want = stockBefore[s.product];
    ASSERT_EQ(want.size(), 4u);
    for (double& w : want) w -= s.qty;
    EXPECT_EQ(stockFigures(s.product), want);
  }

  // The ledger: the invoice's rows (key "S01" + unq) sum to zero, the party
  // owing the net amount and the sales account credited with the value.
  engine::Table& ledger = table("lgr");
  long long paise = 0;
  double party = 0, sales = 0;
  int rowsFound = 0;
  for (ledger.setOrder(""), ledger.goTop(); !ledger.eof(); ledger.skip()) {
    if (ledger.trimmed("unq") != "S01" + unq) continue;
    ++rowsFound;
    paise += std::llround(ledger.number("amt") * 100);
    if (ledger.trimmed("f_mas") == kParty) party += ledger.number("amt");
    if (ledger.trimmed("f_mas") == "S00001") sales += ledger.number("amt");
  }
  EXPECT_GE(rowsFound, 3) << "party, sales and tax";
  EXPECT_EQ(paise, 0) << "the invoice's ledger rows balance";
  EXPECT_NEAR(party, -netamt, 0.001);
  EXPECT_NEAR(sales, 2 * 1450 + 3 * 240, 0.001);

  // The trial balance: debit total = credit total, and the party owes the
  // invoice's net amount more than before it.
  const Trial trial = trialBalance();
  EXPECT_TRUE(trial.debit.positive());
  EXPECT_EQ(trial.debit, trial.credit);
  EXPECT_EQ(trial.party, partyBefore - Amount::ofNumber(netamt));

  // The print: the filled workbook's data sheet.
  programs::print::InvoicePrintRequest request;
  request.bookCode = "S01";
  request.unq = unq;
  ui.calls.clear();
  const programs::print::PrintResult shown = programs::print::printInvoice(session, request,
                                                                           programs::print::PrintMode::Show);
  ASSERT_TRUE(shown.filled) << ::testing::PrintToString(messages());
  report::xlobj x(session, report::CompanyHeading{});
  ASSERT_TRUE(x.openfile(shown.copy));
  ASSERT_TRUE(x.selectsheet("hdata"));
  const std::string words = amountInWords(netamt);
  EXPECT_EQ(x.namedtext("BN"), number);
  EXPECT_EQ(x.namedtext("pname"), kPartyName);
  EXPECT_EQ(x.namedtext("NET"), "4097.6");
  EXPECT_EQ(x.namedtext("AWORD"), words);
  EXPECT_TRUE(words.starts_with("FOUR THOUSAND ") && words.ends_with(" SEVEN AND PAISE SIXTY ONLY")) << words;
  // One item row per line from row 52: number, description, quantity, amount.
  for (int i = 0; i < 2; ++i) {
    const std::string row = std::to_string(52 + i);
    EXPECT_EQ(x.celltext("A" + row), std::to_string(i + 1));
    EXPECT_EQ(x.celltext("B" + row), kLines[i].name);
    EXPECT_EQ(x.celltext("D" + row), std::to_string(static_cast<int>(kLines[i].qty)));  // a number
    EXPECT_EQ(x.celltext("F" + row), std::to_string(static_cast<int>(kLines[i].qty * kLines[i].rate)));
  }
  EXPECT_EQ(x.celltext("B54"), "") << "two lines only";

  // And the PDF of the printed sheet, where LibreOffice is installed.
  if (programs::print::findProgram("soffice").empty() || programs::print::findProgram("pdftotext").empty())
    GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed: the PDF is not checked";
  const programs::print::PrintResult printed = programs::print::printInvoice(session, request,
                                                                             programs::print::PrintMode::Print);
  ASSERT_FALSE(printed.pdf.empty()) << "conversion failed";
  const std::string out = printed.pdf + ".txt";
  ASSERT_EQ(programs::print::runProgram({"pdftotext", "-layout", printed.pdf, out}), 0);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(std::regex_search(text.str(), std::regex("Invoice No\\.\\s+" + number + "\\b"))) << text.str();
  for (const std::string& want : {std::string(kPartyName), std::string(kLines[0].name), std::string(kLines[1].name),
                                  std::string("4,097.60"), words})
    EXPECT_NE(text.str().find(want), std::string::npos) << want << " not in:\n" << text.str();
}

}  // namespace
}  // namespace orv::forms::inv

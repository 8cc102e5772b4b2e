// The whole road from the keyboard alone, on the demo company: a clerk
// chooses the book from the main menu's "Option Choosed" box, adds a
// document with F2 in the browser, chooses the party by typing its name,
// reaches Save with Tab, enters the lines on the line entry by typing, goes
// to the footer with Esc, types the freight and the discount there, and
// leaves every screen with Esc. Only key presses reach the screens: each
// goes to the control that has the focus, as it would from a keyboard.
// Then the stored document holds what was typed, its totals add up and its
// ledger rows balance.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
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
#include "programs/accounts/demo_documents.h"
#include "lib/number_format.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_save.h"
#include "support/keyboard.h"
#include "support/temp_dir.h"

namespace orv::forms::inv {
namespace {

using orv::testing::backTo;
using orv::testing::focused;
using orv::testing::holds;
using orv::testing::press;
using orv::testing::retype;
using orv::testing::showAndActivate;
using orv::testing::tabTo;
using orv::testing::type;

struct Line {
  const char* typedName;  // what the clerk types in the model list
  const char* product;
  double qty, rate;
};

// One document of the road: the menu item, the party typed, the lines and
// what is typed in the footer.
struct Road {
  const char* name;
  const char* menuid;
  programs::inv::DocumentKind kind;
  const char* book;
  const char* header, * lines;
  const char* typedParty;
  const char* party;
  const char* supplierBill;  // typed in the purchase side's "Invoice No." box; blank on sales
  const char* billAmount;    // typed in "Bill Amount" from the supplier's bill
  std::vector<Line> items;
  // The footer boxes typed (by object name) and their figures.
  std::vector<std::pair<const char*, double>> footer;
};

const Road kRoads[] = {
    {"sales invoice with freight and discount", "salinv", programs::inv::DocumentKind::SLI, "S01", "twslh", "twsll", "ANAND", "A00001", "", "",
     {{"MOBILE HANDSET", "M00001", 2, 1450}, {"MOBILE CHARGER", "C00001", 3, 240}},
     {{"discount", 50}, {"labour", 100}}},
    {"purchase bill with freight", "incombill", programs::inv::DocumentKind::PUR, "P01", "tpurh", "tpurl", "KAPOOR", "K00001", "KD77",
     // 4 x 150, GST 18% within the state, less the freight
     "688",
     {{"EARPHONES", "E00001", 4, 150}},
     {{"frtamt", 20}}},
};

void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

class KeyboardRoad : public ::testing::TestWithParam<Road> {
 protected:
  void SetUp() override {
    data::buildDemo(tmp.str());
    programs::accounts::postDemoDocuments(tmp.str());
    session.globals().installFolder = tmp.str();
    faset(session, shell.company, shell.menu);
    registerDocumentScreens(session);
    registerEntryScreens(session);
    session.part<masters::ModalScreens>().run = [this](QDialog& d) { work(d); };
  }
  void TearDown() override { session.workspace().closeAll(); }

  // ---- the clerk at each screen
  void work(QDialog& d) {
    seen.push_back(d.objectName().toStdString());
    showAndActivate(d);
    if (auto* books = dynamic_cast<invbkslc*>(&d)) {
      // The book chosen last (the first): on to Continue, and Space.
      ASSERT_TRUE(tabTo(books->cmdcontinue));
      press(Qt::Key_Space);  // the browser, back here when it closes
      backTo(d);
      if (d.isVisible()) press(Qt::Key_Escape);
    } else if (auto* browser = dynamic_cast<invshow*>(&d)) {
      press(Qt::Key_F2);
      backTo(d);
      shownAfter = browser->invunq();
      press(Qt::Key_Escape);
    } else if (auto* entry = dynamic_cast<invshowadd*>(&d)) {
      enter(*entry);
    } else if (auto* lines = dynamic_cast<invshowprdadd*>(&d)) {
      for (const Line& l : road.items) {
        ASSERT_TRUE(holds(lines->cmbmake, focused())) << "the line starts at the make";
        retype("DEMO");
        press(Qt::Key_Return);
        ASSERT_TRUE(holds(lines->cmbmodel, focused()));
        retype(l.typedName);
        press(Qt::Key_Return);
        // Pack and unit as offered, then the quantity and the rate.
        ASSERT_TRUE(tabTo(lines->txtqty));
        retype(std::to_string(static_cast<int>(l.qty)));
        ASSERT_TRUE(tabTo(lines->txtrate));
        retype(std::to_string(static_cast<int>(l.rate)));
        press(Qt::Key_Return);
        if (!lines->txtamt->isReadOnly()) {
          // A purchase bill's amount is typed from the bill.
          ASSERT_TRUE(tabTo(lines->txtamt));
          retype(std::to_string(static_cast<int>(l.qty * l.rate)));
          press(Qt::Key_Return);
        }
        const std::string before = lines->savedEunq();
        ASSERT_TRUE(tabTo(lines->cmdsave));
        press(Qt::Key_Space);
        EXPECT_NE(lines->savedEunq(), before) << l.product << " not saved " << ::testing::PrintToString(messages());
      }
      press(Qt::Key_Escape);
    } else {
      ADD_FAILURE() << "unexpected screen " << d.objectName().toStdString();
      d.reject();
    }
  }

  void enter(invshowadd& entry) {
    ASSERT_TRUE(holds(entry.date, focused())) << "the entry starts at the date";

    // The proposed date is kept; the party is typed on its list.
    ASSERT_TRUE(tabTo(entry.pnmlst));
    retype(road.typedParty);
    press(Qt::Key_Return);
    EXPECT_EQ(entry.pnmlst->seleval(), road.party);
    if (*road.supplierBill) {
      ASSERT_TRUE(tabTo(entry.pbn));
      retype(road.supplierBill);
      ASSERT_TRUE(tabTo(entry.billamt));
      retype(road.billAmount);
    }
    const QString balanceBefore = entry.lblclbal->text();
    ASSERT_TRUE(tabTo(entry.cmdsavebtn));
    press(Qt::Key_Space);  // stores the header and opens the line entry
    backTo(entry);
    // "Cl. Bal." shows the party's balance with the new document posted.
    EXPECT_NE(entry.lblclbal->text(), balanceBefore);
    const double balance = programs::inv::partyBalance(session, road.party, session.globals().branchcode,
                                                       entry.date->value().asText());
    EXPECT_EQ(entry.lblclbal->text().toStdString().substr(0, 12), orv::fixedWidth(std::abs(balance), 12, 2));
    unq = entry.invunq();
    ASSERT_FALSE(unq.empty()) << ::testing::PrintToString(messages());
    EXPECT_EQ(entry.lineCount(), static_cast<int>(road.items.size()));
    // The line list names the pack and the unit (the demo's "Z..Nil" and "PCS").
    if (QTreeWidgetItem* first = entry.ilns->list1->topLevelItem(0)) {
      EXPECT_EQ(first->text(2).trimmed().toStdString(), "Z..Nil");
      EXPECT_EQ(first->text(3).trimmed().toStdString(), "PCS");
    } else {
      ADD_FAILURE() << "the line list is empty";
    }
    // Esc goes to the footer, whose boxes are open now that lines exist.
    press(Qt::Key_Escape);
    auto& boxes = entry.layout().footer == programs::inv::FooterKind::Sales ? entry.salesBoxes : entry.purchaseBoxes;
    for (const auto& [field, figure] : road.footer) {
      controls::txt* box = boxes.at(field);
      ASSERT_TRUE(box->isEnabled()) << field;
      ASSERT_TRUE(tabTo(box)) << field;
      retype(std::to_string(static_cast<int>(figure)));
    }
    // Esc in the footer: another entry? No leaves the screen.
    ui.questionAnswers = {false};
    press(Qt::Key_Escape);
    EXPECT_EQ(entry.result(), QDialog::Accepted) << ::testing::PrintToString(messages());
  }

  // The document as stored: what was typed, totals that are the document's
  // own, and ledger rows that balance with the party owing or owed the net.
  void check() {
    ASSERT_EQ(seen, (std::vector<std::string>{"invbkslc", "invshow", "invshowadd", "invshowprdadd"}))
        << ::testing::PrintToString(messages());
    ASSERT_FALSE(unq.empty());
    EXPECT_EQ(shownAfter, unq) << "the browser shows the new document";
    engine::Table& h = table(road.header);
    ASSERT_TRUE(rows::find(h, {{"unq", unq}}));
    EXPECT_EQ(h.trimmed("f_mas"), road.party);
    if (*road.supplierBill) { EXPECT_EQ(h.trimmed("bn"), road.supplierBill); }
    for (const auto& [field, figure] : road.footer) EXPECT_DOUBLE_EQ(h.number(field), figure) << field;
    const double netamt = h.number("netamt");
    double gross = 0;
    std::map<std::string, double> want, got;
    for (const Line& l : road.items) {
      want[l.product] += l.qty;
      gross += l.qty * l.rate;
    }
    EXPECT_DOUBLE_EQ(h.number("amt"), gross);
    engine::Table& lt = table(road.lines);
    for (lt.setOrder(""), lt.goTop(); !lt.eof(); lt.skip())
      if (lt.trimmed("unq") == unq) got[lt.trimmed("f_mprd")] += lt.number("qty");
    EXPECT_EQ(got, want);
    const programs::inv::DocumentContext c = programs::inv::routeDocument(session, road.kind, road.book, road.menuid);
    const programs::inv::DocumentFigures again = programs::inv::computeDocument(
        programs::inv::totalsInput(session, c, unq, programs::inv::loadDocument(session, c, unq).footer, false));
    EXPECT_EQ(Amount::ofNumber(netamt), again.netamt) << "the stored net is that of the document with its footer";
    using Footer = programs::inv::DocumentFooter;
    const std::map<std::string, double Footer::*> members = {
        {"discount", &Footer::discount}, {"labour", &Footer::labour}, {"frtamt", &Footer::frtamt}};
    Footer bare = programs::inv::loadDocument(session, c, unq).footer;
    for (const auto& [field, figure] : road.footer) bare.*members.at(field) = 0;
    const Amount withoutFooter =
        programs::inv::computeDocument(programs::inv::totalsInput(session, c, unq, bare, false)).netamt;
    EXPECT_NE(Amount::ofNumber(netamt), withoutFooter) << "the footer's figures are in the net";
    engine::Table& ledger = table("lgr");
    long long paise = 0;
    double party = 0;
    int rowsFound = 0;
    for (ledger.setOrder(""), ledger.goTop(); !ledger.eof(); ledger.skip()) {
      if (ledger.trimmed("unq") != std::string(road.book) + unq) continue;
      ++rowsFound;
      paise += std::llround(ledger.number("amt") * 100);
      if (ledger.trimmed("f_mas") == road.party) party += ledger.number("amt");
    }
    EXPECT_GE(rowsFound, 3);
    EXPECT_EQ(paise, 0) << "the document's ledger rows balance";
    EXPECT_NEAR(std::abs(party), netamt, 0.001) << ::testing::PrintToString(messages());
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.title + ": " + c.text);
    return out;
  }
  engine::Table& table(const char* alias) {
    engine::Table* t = session.workspace().byAlias(alias);
    if (t == nullptr) throw std::runtime_error(std::string("not open: ") + alias);
    return *t;
  }

  orv::testing::TempDir tmp{"orv_keyboard_road"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  Road road = GetParam();
  std::vector<std::string> seen;
  std::string shownAfter, unq;
};

TEST_P(KeyboardRoad, FromTheMenuToTheStoredDocumentByKeysAlone) {
  accactcomp start(shell);
  start.menuPages = false;
  bool reached = false;
  start.runMenu = [&](mainmenu& menu) {
    reached = true;
    showAndActivate(menu);
    ASSERT_TRUE(holds(menu.searchBox(), focused())) << "the menu starts in \"Option Choosed\"";
    // The item's caption as the menu lists it, typed into the box.
    std::string caption;
    QTreeWidget* list = menu.mnulist();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(1).toStdString() == road.menuid) caption = list->topLevelItem(i)->text(0).toStdString();
    ASSERT_FALSE(caption.empty()) << road.menuid;
    type(caption);
    press(Qt::Key_Return);
    check();
    menu.exitMenu();
  };
  ASSERT_FALSE(start.years().empty());
  ASSERT_TRUE(start.openYear(0));
  ASSERT_TRUE(reached);
}

INSTANTIATE_TEST_SUITE_P(Documents, KeyboardRoad, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& i) {
                           return std::string(i.param.menuid);
                         });

}  // namespace
}  // namespace orv::forms::inv

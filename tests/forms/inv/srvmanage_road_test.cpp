// The service centre's main job from the company selection by keys alone,
// on the service-centre demo (`orv-admin demo --busstype 5`): the clerk
// types "Service Centre/Warranty" in the main menu, chooses a book with
// the keyboard, and prints the memo the browser shows; then leaves every
// screen with Esc. On the same demo a parts invoice is entered by keys and
// its part sold below its price reaches the rate change log.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <map>

#include "controls/btn.h"
#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/amount.h"
#include "forms/accactcomp.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/invbkslc.h"
#include "forms/inv/invshow.h"
#include "forms/inv/invshowadd.h"
#include "forms/inv/invshowprdadd_parts.h"
#include "forms/inv/srvinvshow.h"
#include "forms/inv/srvinvshowadd.h"
#include "forms/inv/srvinvshowbchadd.h"
#include "forms/inv/srvinvshowprdadd.h"
#include "forms/inv/srvmanage.h"
#include "forms/mainmenu.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/demo_documents.h"
#include "programs/lines/parts_demo.h"
#include "programs/lines/line_locks.h"
#include "programs/masters/accounts.h"
#include "programs/service/memo_save.h"
#include "report/xlsx_package.h"
#include "support/keyboard.h"
#include "support/temp_dir.h"

namespace orv::forms {
namespace {

using orv::testing::backTo;
using orv::testing::focused;
using orv::testing::holds;
using orv::testing::press;
using orv::testing::retype;
using orv::testing::showAndActivate;
using orv::testing::tabTo;
using orv::testing::type;

// The service-centre demo, made once: the plain demo's documents, then the
// parts books that make it business type 5.
const std::filesystem::path& serviceDemo() {
  static orv::testing::TempDir made{"orv_srv_road_demo"};
  static const bool built = [] {
    data::buildDemo(made.str());
    const auto documents = programs::accounts::postDemoDocuments(made.str());
    if (!documents.noteRefusal.empty()) throw std::runtime_error(documents.noteRefusal);
    programs::lines::addPartsDemo(made.str(), 5);
    return true;
  }();
  (void)built;
  return made.dir;
}

class ServiceRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(serviceDemo(), tmp.dir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::ofstream(std::filesystem::path(tmp.str()) / "orv.ini") << "softrun=1\n";
    session.globals().installFolder = tmp.str();
    faset(session, shell.company, shell.menu);
    inv::registerDocumentScreens(session);
    inv::registerEntryScreens(session);
    session.part<masters::ModalScreens>().run = [this](QDialog& d) { work(d); };
  }
  void TearDown() override { session.workspace().closeAll(); }

  void work(QDialog& d) {
    const std::string name = d.objectName().toStdString();
    seen.push_back(name);
    showAndActivate(d);
    auto clerk = screens.find(name);
    if (clerk == screens.end()) {
      ADD_FAILURE() << "unexpected screen " << name;
      d.reject();
      return;
    }
    clerk->second(d);
  }
  void leave(QDialog& d) {
    backTo(d);
    if (d.isVisible()) press(Qt::Key_Escape);
  }
  engine::Table& table(const char* alias) {
    engine::Table* t = session.workspace().byAlias(alias);
    if (t == nullptr) throw std::runtime_error(std::string("not open: ") + alias);
    return *t;
  }
  // The menu item typed at the main menu after the company opened.
  void fromTheCompanySelection(const std::string& menuid, const std::function<void()>& before = {}) {
    accactcomp start(shell);
    start.menuPages = false;
    bool reached = false;
    start.runMenu = [&](mainmenu& menu) {
      reached = true;
      showAndActivate(menu);
      ASSERT_TRUE(holds(menu.searchBox(), focused()));
      if (before) before();
      std::string caption;
      QTreeWidget* list = menu.mnulist();
      for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1).toStdString() == menuid) caption = list->topLevelItem(i)->text(0).toStdString();
      ASSERT_FALSE(caption.empty()) << menuid << " is not in the menu";
      type(caption);
      press(Qt::Key_Return);
      if (menu.isVisible()) menu.exitMenu();
    };
    ASSERT_FALSE(start.years().empty());
    ASSERT_TRUE(start.openYear(0));
    ASSERT_TRUE(reached);
  }
  std::vector<std::string> workbookStrings() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::OpenDocument)) {
      const report::XlsxPackage book = report::XlsxPackage::read(std::filesystem::path(c.text));
      out.push_back((book.has("xl/sharedStrings.xml") ? book.part("xl/sharedStrings.xml") : "") +
                    book.part("xl/worksheets/sheet1.xml"));
    }
    return out;
  }

  orv::testing::TempDir tmp{"orv_srv_road"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::vector<std::string> seen;
  std::string product;
  std::map<std::string, std::function<void(QDialog&)>> screens;
};

TEST_F(ServiceRoad, ServiceCentreMenuOpensTheBookAndPrintsItsMemo) {
  screens["srvmanage"] = [this](QDialog& d) {
    auto& menuScreen = static_cast<inv::srvmanage&>(d);
    // The third book: Receive from Service Centre/Supplier.
    ASSERT_TRUE(tabTo(menuScreen.bookButtons[2]));
    press(Qt::Key_Space);
    leave(d);
  };
  screens["srvinvshow"] = [this](QDialog& d) {
    auto& browser = static_cast<inv::srvinvshow&>(d);
    EXPECT_EQ(browser.context().bkcode21, "WCR");
    EXPECT_EQ(browser.memoKey(), "000002");
    ASSERT_TRUE(tabTo(browser.cmdprint));
    press(Qt::Key_Space);
    leave(d);
  };
  fromTheCompanySelection("srvmanage", [this] {
    // Two memos of the book as the memo screens leave them.
    engine::Table& h = table("tsrvh");
    h.appendRecord({{"unq", engine::Value("000001")}, {"f_mbook", engine::Value("WCR")},
                    {"bn", engine::Value("         1")}, {"date", engine::Value(shell.company.dtbegfyr)},
                    {"f_mbrnch", engine::Value("000000")}});
    h.appendRecord({{"unq", engine::Value("000002")}, {"f_mbook", engine::Value("WCR")},
                    {"bn", engine::Value("         2")}, {"date", engine::Value(shell.company.dtbegfyr)},
                    {"f_mbrnch", engine::Value("000000")}, {"psno", engine::Value("SC-77")}});
    h.flush();
    engine::Table& prd = table("prd");
    prd.goTop();
    product = prd.trimmed("name");
    engine::Table& l = table("tsrvl");
    l.appendRecord({{"unq", engine::Value("000002")}, {"eunq", engine::Value("000000001")},
                    {"f_mbook", engine::Value("WCR")}, {"f_mprd", engine::Value(prd.trimmed("code"))},
                    {"qty", engine::Value(1.0)}});
    l.flush();
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"srvmanage", "srvinvshow"}));
  const auto books = workbookStrings();
  ASSERT_EQ(books.size(), 1u);
  EXPECT_NE(books[0].find("MEMORANDOM FOR SERVICEING/REPLACEMENT"), std::string::npos);
  EXPECT_NE(books[0].find(shell.company.compname), std::string::npos);
  EXPECT_NE(books[0].find(product), std::string::npos) << product;
}

// A memo added from the browser by keys: Add, Save of the proposed header,
// the line (the model the last line had) with its quantity, the handset's
// IMEI picked in the capture, and out through the remarks. The browser then
// shows the new memo with its line, and its serial row is stored.
TEST_F(ServiceRoad, AMemoIsAddedWithALineAndItsSerial) {
  namespace ps = programs::service;
  std::string handset, firstMemoLine;
  screens["srvmanage"] = [this](QDialog& d) {
    auto& menuScreen = static_cast<inv::srvmanage&>(d);
    ASSERT_TRUE(tabTo(menuScreen.bookButtons[0]));  // Receive from Retailer
    press(Qt::Key_Space);
    leave(d);
  };
  screens["srvinvshow"] = [&](QDialog& d) {
    auto& browser = static_cast<inv::srvinvshow&>(d);
    ASSERT_EQ(browser.memos().size(), 1u);
    press(Qt::Key_F2);
    backTo(d);
    ASSERT_EQ(browser.memos().size(), 2u);
    EXPECT_EQ(browser.memoKey(), browser.memos().back().unq);
    ASSERT_EQ(browser.lineList().keys.size(), 1u);
    // The new memo's line is the handset's, with one serial row of it.
    const std::string newLine = browser.lineList().keys.front();
    EXPECT_NE(newLine, firstMemoLine);
    engine::Table& serials = table("tsrvd");
    int rowsOfLine = 0;
    for (serials.goTop(); !serials.eof(); serials.skip())
      if (serials.trimmed("eunq") == newLine) {
        ++rowsOfLine;
        EXPECT_EQ(serials.trimmed("f_mprd"), handset);
      }
    EXPECT_EQ(rowsOfLine, 1);
    leave(d);
  };
  screens["srvinvshowadd"] = [this](QDialog& d) {
    auto& entry = static_cast<inv::srvinvshowadd&>(d);
    ASSERT_TRUE(holds(entry.date, focused()));
    EXPECT_EQ(entry.bn->text().trimmed().toStdString(), "2");
    ASSERT_TRUE(tabTo(entry.cmdsavebtn));
    press(Qt::Key_Space);  // Save goes on to the first line
    backTo(d);
    ASSERT_FALSE(entry.adding());
    EXPECT_EQ(entry.lineList().keys.size(), 1u);
    press(Qt::Key_Escape);  // to the remarks
    EXPECT_TRUE(holds(entry.remark, focused()));
    ui.questionAnswers = {false};  // "Add New Entry?": No is Exit
    press(Qt::Key_Escape);
  };
  screens["srvinvshowprdaddparts"] = [this](QDialog& d) {
    auto& line = static_cast<inv::srvinvshowprdadd&>(d);
    ASSERT_TRUE(tabTo(line.txtqty));
    type("1");
    ASSERT_TRUE(tabTo(line.cmdsave));
    press(Qt::Key_Space);
    backTo(d);
    leave(d);
  };
  screens["srvinvshowbchadd"] = [this](QDialog& d) {
    auto& capture = static_cast<inv::srvinvshowbchadd&>(d);
    EXPECT_EQ(capture.lbltotal->text().toStdString(), "1");
    press(Qt::Key_F2);
    backTo(d);
  };
  screens["srvinvbchadd"] = [this](QDialog& d) {
    auto& row = static_cast<inv::srvinvbchadd&>(d);
    EXPECT_TRUE(holds(row.cmbserial, focused()));
    ui.messageAnswers = {MsgAnswer::Yes};  // "Entry Completed Exit "
    ASSERT_TRUE(tabTo(row.cmdsave));
    press(Qt::Key_Space);
  };
  fromTheCompanySelection("srvmanage", [&] {
    // One memo of the handset, saved as the memo screens save it: the new
    // line starts on its model.
    engine::Table& prd = table("prd");
    for (prd.goTop(); !prd.eof() && handset.empty(); prd.skip())
      if (prd.logical("lotwise") && prd.trimmed("name") == "DEMO HANDSET") handset = prd.trimmed("code");
    ASSERT_FALSE(handset.empty());
    std::string party, agent;
    engine::Table& mas = table("mas");
    for (mas.goTop(); !mas.eof() && party.empty(); mas.skip())
      if (programs::masters::isPartySchedule(session, mas.trimmed("f_msch"))) party = mas.trimmed("code");
    engine::Table& agt = table("agt");
    agt.goTop();
    agent = agt.trimmed("code");
    const auto context = programs::inv::routeDocument(session, programs::inv::DocumentKind::WRR, "WRR", "srvmanage");
    ps::MemoHeaderEntry header;
    header.date = shell.company.dtbegfyr;
    header.number = 1;
    header.party = party;
    header.agent = agent;
    const ps::MemoSaveResult memo = ps::saveMemoHeader(session, context, "", header);
    ASSERT_TRUE(memo.saved);
    ps::MemoLineEntry line;
    line.product = handset;
    line.pack = "000000";
    line.unit = "000001";
    line.qty = 1;
    line.parts = true;
    line.partyOfGoods = party;
    const ps::MemoLineResult saved = ps::saveMemoLine(session, context, memo.unq, "", line);
    ASSERT_TRUE(saved.saved);
    firstMemoLine = saved.eunq;
    ps::recalcMemo(session, context, memo.unq, "", "");
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"srvmanage", "srvinvshow", "srvinvshowadd", "srvinvshowprdaddparts",
                                            "srvinvshowbchadd", "srvinvbchadd"}));
}

// A parts invoice by keys on the service centre's parts book: the party
// typed, the header saved, a part chosen by its item number and sold below
// its price. The rate change log holds the line's old and new rate, and
// the invoice's line keeps the rate typed.
TEST_F(ServiceRoad, APartSoldBelowItsPriceIsInTheRateChangeLog) {
  std::string invoice, offered;
  screens["invbkslc"] = [this](QDialog& d) {
    auto& books = static_cast<inv::invbkslc&>(d);
    ASSERT_TRUE(tabTo(books.cmbbook));
    retype("PARTS SALES");
    press(Qt::Key_Return);
    ASSERT_TRUE(tabTo(books.cmdcontinue));
    press(Qt::Key_Space);
    leave(d);
  };
  std::vector<std::string> sold, logged;
  screens["invshow"] = [&](QDialog& d) {
    press(Qt::Key_F2);
    backTo(d);
    // Back in the browser: the stored line and the log.
    engine::Table& lines = table("twsll");
    for (lines.goTop(); !lines.eof(); lines.skip())
      if (lines.trimmed("unq") == invoice)
        sold.push_back(lines.trimmed("f_mprd") + " " + Amount::ofStored(lines.text("rate")).text());
    programs::lines::PieceTableOpen open(session, "trtlog");
    engine::Table& log = table("trtlog");
    for (log.goTop(); !log.eof(); log.skip())
      if (log.trimmed("f_mas") == "A00001" && log.trimmed("f_mprd") == "Q00001")
        logged.push_back(Amount::ofStored(log.text("oldrate")).text() + " " + Amount::ofStored(log.text("newrate")).text() + " " +
                         log.trimmed("bksubtype"));
    leave(d);
  };
  screens["invshowadd"] = [&](QDialog& d) {
    auto& entry = static_cast<inv::invshowadd&>(d);
    ASSERT_TRUE(tabTo(entry.pnmlst));
    retype("ANAND");
    press(Qt::Key_Return);
    ASSERT_EQ(std::string(engine::trim(entry.pnmlst->seleval())), "A00001");
    ASSERT_TRUE(tabTo(entry.cmdsavebtn));
    press(Qt::Key_Space);  // the header, then the line entry
    backTo(d);
    invoice = entry.invunq();
    press(Qt::Key_Escape);  // to the footer
    ui.questionAnswers = {false};  // another entry? No leaves
    press(Qt::Key_Escape);
  };
  screens["invshowprdaddparts"] = [&](QDialog& d) {
    auto& line = static_cast<inv::invshowprdaddparts&>(d);
    ASSERT_TRUE(holds(line.cmbitemno, focused())) << "the line starts at the item number";
    retype("DSP-650");
    press(Qt::Key_Return);
    ASSERT_TRUE(tabTo(line.txtqty));
    retype("1");
    offered = Amount::ofNumber(line.txtrate->value().asNumber()).text();
    EXPECT_TRUE(offered == "1800.00" || offered == "1620.00") << offered << ": a price row's sale price is offered";
    // The rate is worked out from the tax-inclusive rate (leaving the call
    // date does it again): 2035.50 with GST 18 % is 1725.00.
    ASSERT_TRUE(tabTo(line.txtnetrate));
    retype("2035.50");
    press(Qt::Key_Return);
    EXPECT_EQ(Amount::ofNumber(line.txtrate->value().asNumber()).text(), "1725.00");
    const std::string before = line.savedEunq();
    ASSERT_TRUE(tabTo(line.cmdsave));
    press(Qt::Key_Space);
    EXPECT_NE(line.savedEunq(), before) << "the line is saved";
    leave(d);
  };
  fromTheCompanySelection("salinv");
  EXPECT_EQ(seen, (std::vector<std::string>{"invbkslc", "invshow", "invshowadd", "invshowprdaddparts"}));
  ASSERT_FALSE(invoice.empty());
  EXPECT_EQ(sold, std::vector<std::string>{"Q00001 1725.00"});
  EXPECT_EQ(logged, std::vector<std::string>{offered + " 1725.00 SLI"}) << "the demo's own row is another party's";
}

}  // namespace
}  // namespace orv::forms

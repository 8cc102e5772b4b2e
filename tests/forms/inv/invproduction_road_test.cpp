// Production's main job by keys alone, from the company selection of the
// demo: "Receipt of Goods From Production" typed in the main menu, F2 in
// the browser, the receipt's date typed and saved, the finished line (the
// charger, 10) saved, and its raw material (batteries, the quantity
// proposed from the line) saved; each screen left with Esc. Then the
// stored rows hold the receipt and the stock count agrees with them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "controls/btn.h"
#include "controls/control_ui.h"
#include "data/installation.h"
#include "forms/accactcomp.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/invproductionprdadd.h"
#include "forms/inv/invproductionprdaddrw.h"
#include "forms/inv/invproductionshowadd.h"
#include "forms/mainmenu.h"
#include "forms/masters/master_list.h"
#include "engine/text.h"
#include "lib/date.h"
#include "lib/rows.h"
#include "programs/stock/stock_rebuild.h"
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

// The modal hook set in SetUp hands an opened dialog to work(), which finds a function in screens
// by the dialog's object name and lets it act as the clerk. A clerk's key can open the next screen
// before press returns, so the calls nest: the raw material screen is worked inside the Save of
// the line screen, and that one inside the Save of the receipt.
class ProductionRoad : public ::testing::Test {
 public:
  void SetUp() override {
    data::buildDemo(tmp.str());
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before faset runs with the folder as the install folder.
    std::ofstream(std::filesystem::path(tmp.str()) / "orv.ini") << "softrun=1\n";
    session.globals().installFolder = tmp.str();
    faset(session, shell.company, shell.menu);
    inv::registerDocumentScreens(session);
    inv::registerEntryScreens(session);
    session.part<masters::ModalScreens>().run = [this](QDialog& d) { work(d); };
  }
  void TearDown() override { session.workspace().closeAll(); }

  // The name is noted before the lookup, so seen also shows a screen that has no clerk. Such a
  // screen is rejected and the test goes on, so that check() can still report the whole sequence.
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
  // The button is reached by Tab, so one that is disabled or out of the tab order fails here. A
  // failed ASSERT ends this helper alone; the calling clerk goes on with its next step.
  void pressButton(QDialog& d, const char* name) {
    auto* b = d.findChild<controls::btn*>(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    ASSERT_TRUE(tabTo(b)) << name;
    press(Qt::Key_Space);
    backTo(d);
  }
  // A save may already have closed the dialog. Escape is therefore pressed only while it is
  // visible, since press names no target and the key would go to another screen.
  void leave(QDialog& d) {
    backTo(d);
    if (d.isVisible()) press(Qt::Key_Escape);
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

  // Members are destroyed in reverse order, so the folder, declared first, outlives the session
  // that works on files in it.
  orv::testing::TempDir tmp{"orv_production_road"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::vector<std::string> seen;
  std::map<std::string, std::function<void(QDialog&)>> screens;
  // Stored form of the receipt's date. It is set in runMenu before the first screen opens, because
  // the entry's clerk types it and check() compares with it.
  std::string date;
};

TEST_F(ProductionRoad, AReceiptWithAFinishedAndARawLineSavedByKeys) {
  screens["invproductionshow"] = [this](QDialog& d) {
    press(Qt::Key_F2);
    // This browser is opened first and left last: F2 returns after the entry and the screens under
    // it are closed.
    leave(d);
  };
  screens["invproductionshowadd"] = [this](QDialog& d) {
    auto& e = dynamic_cast<inv::invproductionshowadd&>(d);
    ASSERT_TRUE(holds(e.txtdate, focused())) << "the entry starts at the date";
    retype(Date::fromStored(date).display());
    pressButton(d, "cmdsave");
    leave(d);
  };
  screens["invproductionprdadd"] = [this](QDialog& d) {
    auto& l = dynamic_cast<inv::invproductionprdadd&>(d);
    ASSERT_TRUE(tabTo(l.cmbproduct));
    retype("MOBILE CH");
    press(Qt::Key_Return);
    // The choice is checked by its code right away, before a wrong pick could be saved and show up
    // only in the stored rows.
    ASSERT_EQ(engine::trimmed(l.cmbproduct->seleval()), "C00001");
    ASSERT_TRUE(tabTo(l.txtqty));
    retype("10");
    pressButton(d, "cmdsave");
    EXPECT_FALSE(d.isVisible()) << "the line screen closes with its raw screen";
  };
  screens["invproductionprdaddrw"] = [this](QDialog& d) {
    auto& r = dynamic_cast<inv::invproductionprdaddrw&>(d);
    ASSERT_TRUE(tabTo(r.cmbproduct));
    retype("BATTERY");
    press(Qt::Key_Return);
    ASSERT_EQ(engine::trimmed(r.cmbproduct->seleval()), "B00001");
    ASSERT_TRUE(tabTo(r.txtqty));
    // Nothing is typed into this box, so the quantity 10 that check() finds in tsopl comes from
    // this proposal.
    EXPECT_EQ(r.txtqty->text().toStdString(), "10.00") << "the line's boxes proposed";
    pressButton(d, "cmdsave");
    leave(d);
  };

  // What the clerk's keys stored, read while the company is open.
  auto check = [&] {
    EXPECT_EQ(seen, (std::vector<std::string>{"invproductionshow", "invproductionshowadd", "invproductionprdadd",
                                              "invproductionprdaddrw"}))
        << ::testing::PrintToString(messages());
    std::string unq;
    engine::Table& headers = table("tpurh");
    // Headers of other books are passed over. The key kept here ties the finished line and the raw
    // row to the receipt in the two scans below.
    for (headers.setOrder(""), headers.goTop(); !headers.eof(); headers.skip())
      if (headers.trimmed("f_mbook") == "PRP") {
        EXPECT_EQ(headers.trimmed("date"), date);
        EXPECT_EQ(headers.number("slno"), 1);
        unq = headers.trimmed("unq");
      }
    ASSERT_FALSE(unq.empty()) << "the receipt is stored";
    engine::Table& lines = table("tpurl");
    std::string eunq;
    for (lines.setOrder(""), lines.goTop(); !lines.eof(); lines.skip())
      if (lines.trimmed("unq") == unq && lines.trimmed("f_mbook") == "PRP") {
        EXPECT_EQ(lines.trimmed("f_mprd"), "C00001");
        EXPECT_EQ(lines.number("qty"), 10);
        EXPECT_EQ(lines.trimmed("date"), date);
        eunq = lines.trimmed("eunq");
      }
    ASSERT_FALSE(eunq.empty()) << "the finished line is stored";
    engine::Table& raw = table("tsopl");
    int raws = 0;
    // Rows are matched by the receipt's key alone, so a raw row filed under another finished line
    // is still counted and then fails on eunq.
    for (raw.setOrder(""), raw.goTop(); !raw.eof(); raw.skip())
      if (raw.trimmed("unq") == unq) {
        ++raws;
        EXPECT_EQ(raw.trimmed("eunq"), eunq);
        EXPECT_EQ(raw.trimmed("f_mprd"), "B00001");
        EXPECT_EQ(raw.number("qty"), 10);
        EXPECT_EQ(raw.trimmed("date"), date);
      }
    EXPECT_EQ(raws, 1);
    EXPECT_TRUE(programs::stock::stockDifferences(session, "").empty()) << "the stock count agrees";
  };

  accactcomp start(shell);
  start.menuPages = false;
  bool reached = false;
  start.runMenu = [&](mainmenu& menu) {
    reached = true;
    showAndActivate(menu);
    // Ten days into the financial year keeps the date inside it: a year that begins on 20240401
    // gives 20240411.
    date = Date::fromStored(shell.company.dtbegfyr).addDays(10).stored();
    std::string caption;
    QTreeWidget* list = menu.mnulist();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(1).toStdString() == "recprod") caption = list->topLevelItem(i)->text(0).toStdString();
    ASSERT_FALSE(caption.empty()) << "recprod is in the Inventory menu";
    type(caption);
    press(Qt::Key_Return);
    check();
    if (menu.isVisible()) menu.exitMenu();
  };
  ASSERT_FALSE(start.years().empty());
  ASSERT_TRUE(start.openYear(0));
  // The checks all run inside runMenu. Without this flag the test would pass with nothing checked
  // if the menu were never reached.
  ASSERT_TRUE(reached);
}

}  // namespace
}  // namespace orv::forms

// The instalment schedule by keys alone, from the company selection on the
// demo company: the sales invoice menu, the book, the instalment invoice
// whose schedule was never saved edited and left with Esc, the schedule
// that opens then (three instalments saved, the last one edited to make
// them add up, Exit); and the view of the demo's receipt showing what it
// paid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "data/installation.h"
#include "engine/table.h"
#include "forms/acc/accshowadd.h"
#include "forms/acc/installmentadd.h"
#include "forms/acc/installmentlnadd.h"
#include "forms/acc/installmentview.h"
#include "forms/accactcomp.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/invbkslc.h"
#include "forms/mainmenu.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/journal/demo_journal.h"
#include "programs/vouchers/demo_vouchers.h"
#include "programs/vouchers/instalment_demo.h"
#include "programs/vouchers/instalment_plan.h"
#include "programs/vouchers/instalment_post.h"
#include "programs/vouchers/instalment_view.h"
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
namespace pv = programs::vouchers;

// The demo's documents, vouchers and journal as `orv-admin demo` makes
// them, then its instalment sales.
const std::filesystem::path& demoTemplate() {
  static orv::testing::TempDir made{"orv_instalment_road_demo"};
  static const bool built = [] {
    const std::string dir = made.str();
    data::buildDemo(dir);
    programs::accounts::postDemoDocuments(dir);
    programs::accounts::postDemoOpenings(dir);
    programs::vouchers::postDemoVouchers(dir);
    programs::journal::postDemoJournal(dir);
    const pv::DemoInstalments i = pv::postDemoInstalments(dir);
    if (!i.refusal.empty()) throw std::runtime_error("the demo's instalments stopped at " + i.refusal);
    return true;
  }();
  (void)built;
  return made.dir;
}

class InstalmentRoad : public ::testing::Test {
 public:
  void SetUp() override {
    std::filesystem::copy(demoTemplate(), tmp.dir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    session.globals().installFolder = tmp.str();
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
      ADD_FAILURE() << "unexpected screen " << name << " " << ::testing::PrintToString(messages());
      d.done(0);
      return;
    }
    clerk->second(d);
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
  // The source key of the demo's second instalment invoice (the book's last).
  std::string secondBill() {
    std::string last;
    engine::Table& h = table("twslhi");
    for (h.setOrder(""), h.goTop(); !h.eof(); h.skip())
      if (h.trimmed("f_mas") == pv::kDemoInstalmentAccount && h.trimmed("unq") > last) last = h.trimmed("unq");
    return last;
  }
  // The menu item typed in "Option Choosed", from the company selection.
  void road(const char* menuid, int softrun, const std::function<void()>& before, const std::function<void()>& check) {
    // The installation starts on the item's menu group, as its orv.ini says.
    std::ofstream(std::filesystem::path(tmp.str()) / "orv.ini") << "softrun=" << softrun << "\n";
    faset(session, shell.company, shell.menu);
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
      ASSERT_FALSE(caption.empty()) << menuid;
      type(caption);
      press(Qt::Key_Return);
      check();
      if (menu.isVisible()) menu.exitMenu();
    };
    ASSERT_FALSE(start.years().empty());
    ASSERT_TRUE(start.openYear(0));
    ASSERT_TRUE(reached);
  }

  orv::testing::TempDir tmp{"orv_instalment_road"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::vector<std::string> seen;
  std::map<std::string, std::function<void(QDialog&)>> screens;
  std::string noted;
};

TEST_F(InstalmentRoad, ACreditInvoiceOpensItsScheduleWhichIsSavedByKeys) {
  std::string source;
  screens["invbkslc"] = [](QDialog& d) {
    auto* books = dynamic_cast<inv::invbkslc*>(&d);
    ASSERT_NE(books, nullptr);
    ASSERT_TRUE(tabTo(books->cmdcontinue));
    press(Qt::Key_Space);
    backTo(d);
    if (d.isVisible()) press(Qt::Key_Escape);
  };
  // The browser opens on the book's last invoice, the second instalment
  // bill: F3 edits it; Esc leaves once the entry has closed.
  screens["invshow"] = [](QDialog& d) {
    press(Qt::Key_F3);
    backTo(d);
    if (d.isVisible()) press(Qt::Key_Escape);
  };
  // The entry: Esc to the footer, Esc in the footer leaves the bill.
  screens["invshowadd"] = [](QDialog& d) {
    for (int i = 0; i < 3 && d.isVisible(); ++i) {
      backTo(d);
      press(Qt::Key_Escape);
    }
    EXPECT_FALSE(d.isVisible()) << "Esc leaves the invoice";
  };
  screens["installmentadd"] = [this, &source](QDialog& d) {
    auto& s = dynamic_cast<acc::installmentadd&>(d);
    ASSERT_TRUE(holds(s.txtlatefee, focused())) << "the schedule starts at the LP fee";
    retype("30");
    press(Qt::Key_Return);
    ASSERT_TRUE(holds(s.txtnoinst, focused())) << "then the number of instalments, not " << orv::testing::focusName();
    retype("3");
    press(Qt::Key_Return);
    ASSERT_TRUE(holds(s.txtstart, focused()));
    press(Qt::Key_Return);
    ASSERT_TRUE(holds(s.cmdsavebtn, focused()));
    ui.questionAnswers = {true};  // "Installment Modified, Regenrate": Yes
    press(Qt::Key_Space);
    backTo(d);
    ASSERT_EQ(s.schedule().rows.size(), 3u) << ::testing::PrintToString(messages());
    ASSERT_TRUE(holds(s.lstinst, focused())) << "the list gets the focus after Save";
    const pv::Schedule plan = s.schedule();
    // Exit first: the instalments do not add up, the screen stays.
    if (plan.total != plan.due) {
      ASSERT_TRUE(tabTo(s.cmdexitbtn));
      press(Qt::Key_Space);
      backTo(d);
      ASSERT_TRUE(d.isVisible()) << "Exit refuses a schedule that does not add up";
      ASSERT_TRUE(tabTo(s.lstinst->list1));
    }
    // The last instalment takes the difference: F3 on it.
    press(Qt::Key_End);
    noted = (plan.rows.back().amount + (plan.due - plan.total)).text();
    press(Qt::Key_F3);
    backTo(d);
    source = plan.source;
    ASSERT_TRUE(tabTo(s.cmdexitbtn));
    press(Qt::Key_Space);
    EXPECT_FALSE(d.isVisible()) << "Exit closes a schedule that adds up " << ::testing::PrintToString(messages());
  };
  screens["installmentlnadd"] = [this](QDialog& d) {
    auto& l = dynamic_cast<acc::installmentlnadd&>(d);
    ASSERT_TRUE(holds(l.txtdate, focused()));
    press(Qt::Key_Return);
    ASSERT_TRUE(holds(l.txtamount, focused()));
    retype(noted);
    press(Qt::Key_Return);
    ASSERT_TRUE(holds(l.cmdsavebtn, focused()));
    press(Qt::Key_Space);
    EXPECT_FALSE(d.isVisible());
  };
  road(
      "salinv", 1,
      [this] {
        // The second invoice as left before its schedule was saved: its
        // plan without instalments.
        const std::string bill = secondBill();
        engine::Table& rows = table("twshil");
        for (rows.setOrder(""), rows.goTop(); !rows.eof(); rows.skip())
          if (rows.trimmed("unq") == bill) rows.deleteRecord();
      },
      [&] {
        EXPECT_EQ(seen, (std::vector<std::string>{"invbkslc", "invshow", "invshowadd", "installmentadd",
                                                  "installmentlnadd"}))
            << ::testing::PrintToString(messages());
        ASSERT_FALSE(source.empty());
        // Stored: three instalments a month apart that add up to the due.
        std::optional<pv::Schedule> s = pv::Schedule{};
        s->source = source;
        pv::reread(session, *s);
        ASSERT_EQ(s->rows.size(), 3u);
        EXPECT_EQ(s->total, s->due);
        EXPECT_EQ(s->lateFee, Amount::rupees(30));
        EXPECT_EQ(s->rows.back().amount.text(), noted);
        EXPECT_EQ(pv::exitRefusal(session, *s), "");
      });
}

// A cash receipt of the instalment customer by keys: saved, the view of
// the instalments it paid opens, and a rebuild of the account afterwards
// finds the allocation the save wrote.
TEST_F(InstalmentRoad, AReceiptShowsTheInstalmentsItPaid) {
  std::string saved;
  pv::InstalmentView shown;
  screens["accbkslc"] = [](QDialog& d) {
    auto* b = d.findChild<controls::btn*>("cmdcontinue");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(tabTo(b));
    press(Qt::Key_Space);
    backTo(d);
    if (d.isVisible()) press(Qt::Key_Escape);
  };
  screens["accshow"] = [](QDialog& d) {
    press(Qt::Key_F2);
    backTo(d);
    if (d.isVisible()) press(Qt::Key_Escape);
  };
  screens["accshowadd"] = [&](QDialog& d) {
    auto& v = dynamic_cast<acc::accshowadd&>(d);
    ASSERT_TRUE(holds(v.txtdate, focused()));
    auto* rec = v.kindbox->findChild<QRadioButton*>("optreceipt");
    auto* pay = v.kindbox->findChild<QRadioButton*>("optpayment");
    ASSERT_TRUE(rec && pay);
    ASSERT_TRUE(tabTo(rec->isChecked() ? static_cast<QWidget*>(rec) : pay));
    press(Qt::Key_Left);
    ASSERT_TRUE(v.receipt());
    press(Qt::Key_Return);
    ASSERT_TRUE(holds(v.cmbaccount, focused()));
    retype("RAVI");
    press(Qt::Key_Return);
    ASSERT_EQ(v.cmbaccount->seleval(), pv::kDemoInstalmentAccount);
    ASSERT_TRUE(tabTo(v.txtamt));
    retype("1500");
    auto* save = d.findChild<controls::btn*>("cmdsave");
    ASSERT_TRUE(tabTo(save));
    press(Qt::Key_Space);
    backTo(d);
    saved = v.savedKey();
    if (d.isVisible()) press(Qt::Key_Escape);
  };
  screens["installmentview"] = [&](QDialog& d) {
    auto& view = dynamic_cast<acc::installmentview&>(d);
    shown = view.view();
    press(Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible()) << "Esc closes the view";
  };
  road("cashbk", 4, {}, [&] {
    ASSERT_FALSE(saved.empty()) << ::testing::PrintToString(messages());
    ASSERT_EQ(std::count(seen.begin(), seen.end(), "installmentview"), 1) << ::testing::PrintToString(seen);
    EXPECT_EQ(shown.totalReceived, Amount::rupees(1500)) << "the receipt paid its whole amount";
    EXPECT_EQ(shown.receipt, Amount::rupees(1500)) << "\"Receipt Amount\" shows the voucher's amount";
    ASSERT_FALSE(shown.lines.empty());
    EXPECT_FALSE(shown.lines.front().received.isZero()) << "the oldest open instalment is paid first";
    EXPECT_EQ(pv::ipost(session, pv::kDemoInstalmentAccount).written, 0u) << "the rebuild agrees with the save";
  });
}

}  // namespace
}  // namespace orv::forms

// The share portfolio's master screens: lists, entry screens, F2/F3 from a
// share list, and their fit on the two screen sizes.
#include <QApplication>
#include <QKeyEvent>

#include "../masters/masters_fixture.h"
#include "controls/dropdownlst.h"
#include "controls/masters.h"
#include "engine/query.h"
#include "forms/masters/account_side_masters.h"
#include "forms/shares/s_demat.h"

namespace orv::forms::shares::testing {
namespace {

using engine::Value;
using masters::testing::MasterScreens;

// The handler given to whenOpened runs while list.add() has the entry open, so it is registered
// first. The same entry refuses a blank name and then saves; afterwards the list's delete is tried
// against linked bills.
TEST_F(MasterScreens, DematAccountIsAddedAndTheListClosesOnItsGuards) {
  s_demat list(shell);
  EXPECT_EQ(list.rowCount(), 0);
  whenOpened<s_dematadd>([&](s_dematadd& entry) {
    EXPECT_TRUE(entry.addmode);
    EXPECT_EQ(entry.box("name")->maxLength(), 15) << "a longer name is refused at the box";
    EXPECT_EQ(entry.box("hname")->maxLength(), 30);
    entry.setText("name", "");
    EXPECT_FALSE(entry.save());
    EXPECT_EQ(messages().back(), (std::pair<std::string, std::string>{"Can't Save Blank Record", "ORV : Error"}));
    entry.setText("name", "hdfc demat");
    entry.setText("hname", "hdfc bank");
    EXPECT_TRUE(entry.save());
    EXPECT_EQ(entry.result(), QDialog::Accepted) << "closes after every save";
  });
  list.add();
  ASSERT_EQ(list.rowCount(), 1);
  EXPECT_EQ(list.srchcode, "X01");
  EXPECT_EQ(list.currentRow()->cells, (std::vector<std::string>{"HDFC DEMAT", "HDFC BANK"}));

  add("stph", {{"unq", Value("000001")}, {"type", Value("I")}, {"f_smbook", Value("X01")}});
  add("stph", {{"unq", Value("000002")}, {"type", Value("O")}, {"f_smbook", Value("X01")}});
  // The answer is Yes, so it is the linked bills that stop the deletion and not the user.
  ui.messageAnswers.push_back(MsgAnswer::Yes);
  list.del();
  EXPECT_EQ(messages().back(),
            (std::pair<std::string, std::string>{"This Entry Link with 2 Purchase Bills", "Deletion Aborted"}));
  EXPECT_EQ(list.rowCount(), 1);
}

// Two shares are saved in one opening of the entry. The name is cleared between them but the place
// and the choice stay, so the second share, given just a name, is stored with those of the first.
TEST_F(MasterScreens, ShareListStaysOpenForTheNextShareAndShowsItsHolding) {
  s_sharemas list(shell);
  whenOpened<s_sharemasadd>([&](s_sharemasadd& entry) {
    ASSERT_NE(entry.picklist("adjsales"), nullptr);
    EXPECT_EQ(entry.chosen("adjsales"), 0) << "a new share starts on No";
    entry.setText("name", "tata steel");
    entry.setText("listedin", "nse");
    entry.choose("adjsales", 1);
    EXPECT_TRUE(entry.save());
    EXPECT_EQ(entry.box("name")->text(), "") << "ready for the next share";
    EXPECT_EQ(entry.box("listedin")->text(), "nse") << "keeps the place";
    entry.setText("name", "infosys");
    EXPECT_TRUE(entry.save());
  });
  list.add();
  ASSERT_EQ(list.rowCount(), 2);
  EXPECT_EQ(list.srchcode, "000002");
  const auto rows = rowsWith("shrmas", "code", "000002");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].logical("adjsales")) << "the choice is kept for the next share";
  EXPECT_EQ(list.currentRow()->cells, (std::vector<std::string>{"INFOSYS", "NSE", "0"}));
}

// Both smtax rows post to I00001, but the second names an account missing from mas and so drops
// out of the list. The edit makes one choice, f_masp, and the save writes it to f_mass too: both
// go from I00001 to I00002.
TEST_F(MasterScreens, BrokerEditShowsItsAccountReadOnlyAndChangesOnlyThePosting) {
  add("mas", {{"code", Value("Z00001")}, {"name", Value("ZERODHA BROKING")}});
  add("mas", {{"code", Value("I00001")}, {"name", Value("INVESTMENT A/C")}});
  add("mas", {{"code", Value("I00002")}, {"name", Value("INVESTMENT II")}});
  add("smtax", {{"code", Value("000001")},
                {"f_mas", Value("Z00001")},
                {"f_masp", Value("I00001")},
                {"f_mass", Value("I00001")}});
  add("smtax", {{"code", Value("000002")}, {"f_mas", Value("GONE01")}, {"f_masp", Value("I00001")}});
  s_taxmas list(shell);
  ASSERT_EQ(list.rowCount(), 1) << "a broker whose account is gone is not listed";
  list.selectRow(0);
  EXPECT_EQ(list.txtaccount->text(), "ZERODHA BROKING");
  EXPECT_EQ(list.txtposting->text(), "INVESTMENT A/C");
  whenOpened<s_taxmasadd>([&](s_taxmasadd& entry) {
    EXPECT_FALSE(entry.addmode);
    EXPECT_FALSE(entry.choice("f_mas")->isVisibleTo(&entry)) << "the broker's account can't change";
    EXPECT_TRUE(entry.txtaname->isVisibleTo(&entry));
    EXPECT_EQ(entry.txtaname->text(), "ZERODHA BROKING");
    entry.choice("f_masp")->setSeleval("I00002");
    EXPECT_TRUE(entry.save());
  });
  list.edit();
  const auto rows = rowsWith("smtax", "code", "000001");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].trimmed("f_mas"), "Z00001");
  EXPECT_EQ(rows[0].trimmed("f_masp"), "I00002");
  EXPECT_EQ(rows[0].trimmed("f_mass"), "I00002");
  EXPECT_EQ(list.txtposting->text(), "INVESTMENT II");
}

// The stored broker's own account Z00001 has no row in mas, yet its posting account I00001 is
// still the one proposed.
TEST_F(MasterScreens, NewBrokerIsOfferedTheLastBrokersPostingAccount) {
  add("mas", {{"code", Value("A00001")}, {"name", Value("AAA")}});
  add("mas", {{"code", Value("I00001")}, {"name", Value("INVESTMENT A/C")}});
  add("smtax", {{"code", Value("000001")}, {"f_mas", Value("Z00001")}, {"f_masp", Value("I00001")}});
  s_taxmas list(shell);
  whenOpened<s_taxmasadd>([&](s_taxmasadd& entry) {
    EXPECT_TRUE(entry.addmode);
    EXPECT_FALSE(entry.txtaname->isVisibleTo(&entry));
    EXPECT_EQ(entry.choice("f_masp")->seleval(), "I00001");
    entry.choice("f_mas")->setSeleval("A00001");
    EXPECT_TRUE(entry.save());
    EXPECT_NE(entry.result(), QDialog::Accepted) << "stays open for the next broker";
    // The entry still has A00001 chosen after the save, so saving again meets the row just
    // written.
    EXPECT_FALSE(entry.save()) << "the same broker again";
    EXPECT_EQ(messages().back(),
              (std::pair<std::string, std::string>{"This Broker Already Exists", "Duplicate Entry"}));
  });
  list.add();
  EXPECT_EQ(rowsWith("smtax", "f_mas", "A00001").size(), 1u);
}

// A share list of the line entry, as its screen builds it: F2 and F3 open
// the share master's entry through the master key `smas`.
struct ShareListScreen {
  explicit ShareListScreen(Shell& shell) : ctx(shell.session, shell.company, "S_SHRLINE.SCX") {
    ctx.attach(&screen);
    list = new controls::dropdownlst(&screen, "cmbshare");
    list->source = [](Session& s) {
      return engine::query::orderBy(
          *s.workspace().byAlias("shrmas"), [](const engine::Record& r) { return r.text("name"); }, false, {},
          std::vector<std::string>{"name", "code"});
    };
    list->invokemaster = true;
    // The key is looked up among the registered master screens, so a test has to call
    // registerAccountSideMasters() before it presses F2 or F3.
    list->invokealias = "smas";
    list->setSourcetype(3);
  }
  // sendEvent delivers the key synchronously, so the entry has opened and run its handler by the
  // time press() returns, and the caller can read seleval() straight away.
  void press(Qt::Key key) {
    screen.show();
    list->Text1->setFocus();
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(list->Text1, &event);
  }
  // Declared ahead of ctx, so it is built first and destroyed last: the screen given to
  // ctx.attach() outlives ctx.
  QDialog screen;
  controls::ScreenContext ctx;
  controls::dropdownlst* list = nullptr;
};

// The registered master screens do not belong to the fixture, so they are cleared first against
// leftovers and again at the end for the next test. The key presses cover F2 with a save, F2 with
// Exit, and F3 on the chosen share.
TEST_F(MasterScreens, AShareAddedFromAListComesBackSelectedAndExitLeavesTheChoice) {
  controls::clearMasterScreens();
  masters::registerAccountSideMasters();
  add("shrmas", {{"code", Value("000001")}, {"name", Value("HDFC BANK")}});
  ShareListScreen lines(shell);
  lines.list->setSeleval("000001");
  whenOpened<s_sharemasadd>([&](s_sharemasadd& entry) {
    // Opened from the share master's own list, the entry stays open for the next share; opened
    // from a picklist it closes, and the new code goes back to that list.
    EXPECT_FALSE(entry.frmmaster);
    entry.setText("name", "wipro");
    EXPECT_TRUE(entry.save());
    EXPECT_EQ(entry.result(), QDialog::Accepted) << "from a list it closes after the save";
  });
  lines.press(Qt::Key_F2);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(lines.list->seleval(), "000002") << "the new share is chosen";

  whenOpened<s_sharemasadd>([&](s_sharemasadd& entry) { entry.reject(); });
  // The first F2 left 000002 chosen; going back to 000001 lets the next check show that Exit hands
  // nothing back.
  lines.list->setSeleval("000001");
  lines.press(Qt::Key_F2);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(lines.list->seleval(), "000001") << "Exit leaves the choice as it was";

  whenOpened<s_sharemasadd>([&](s_sharemasadd& entry) {
    EXPECT_FALSE(entry.addmode);
    EXPECT_EQ(entry.box("name")->text(), "HDFC BANK");
    entry.setText("listedin", "bse");
    EXPECT_TRUE(entry.save());
  });
  lines.press(Qt::Key_F3);
  EXPECT_EQ(lines.list->seleval(), "000001");
  EXPECT_EQ(rowsWith("shrmas", "code", "000001")[0].trimmed("listedin"), "BSE");
  controls::clearMasterScreens();
}

// The clerk's right is set under the table name shrmas, although the call asks by the key smas.
// code21 goes in as three commas, so that a refused call can be seen to leave it alone.
TEST_F(MasterScreens, ShareEntryFromAListNeedsTheShareMastersRight) {
  controls::clearMasterScreens();
  masters::registerAccountSideMasters();
  workAsClerk("shrmas", 5);  // may open, may not add
  controls::MasterHandover call;
  call.invkalias = "smas";
  call.addmode = true;
  call.code21 = ",,,";
  EXPECT_EQ(controls::masters(session, company, call), controls::MastersResult::NotAuthorized);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(call.code21, ",,,");
  controls::clearMasterScreens();
}

// A case holds a maker and not a screen: the test parameters are built when the suite is
// registered, before a fixture and its shell exist.
struct FitCase {
  const char* name;
  std::function<std::unique_ptr<QDialog>(Shell&)> make;
};
// GoogleTest prints a case's parameter through this function; without it the struct would appear
// as raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class ShareScreensFit : public MasterScreens, public ::testing::WithParamInterface<FitCase> {};

// One screen is measured at both sizes. EXPECT lets the second size be checked even if the first
// fails, and a new `why` each time keeps the reasons apart.
TEST_P(ShareScreensFit, AtBothScreenSizes) {
  std::unique_ptr<QDialog> screen = GetParam().make(shell);
  for (const QSize size : {QSize(1366, 768), QSize(1024, 768)}) {
    std::string why;
    EXPECT_TRUE(masters::fitsScreen(*screen, size, &why)) << size.width() << ": " << why;
  }
}

// made<s_demat> is a plain function that converts to the maker in a FitCase, so a screen listed
// below has to be constructible from a Shell& alone.
template <class Screen>
std::unique_ptr<QDialog> made(Shell& shell) {
  return std::make_unique<Screen>(shell);
}

// The last argument makes the case's name the ending of the test name, as in
// AtBothScreenSizes/s_demat. GoogleTest needs these endings unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Screens, ShareScreensFit,
                         ::testing::Values(FitCase{"s_demat", made<s_demat>}, FitCase{"s_dematadd", made<s_dematadd>},
                                           FitCase{"s_taxmas", made<s_taxmas>},
                                           FitCase{"s_taxmasadd", made<s_taxmasadd>},
                                           FitCase{"s_sharemas", made<s_sharemas>},
                                           FitCase{"s_sharemasadd", made<s_sharemasadd>}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv::forms::shares::testing

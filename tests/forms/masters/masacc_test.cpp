/*
 * Runs the account list, its entry dialog, the edit log and the account list workbook, and
 * compares what they show with the rows they store. Scripts for the modal dialogs are installed
 * before add(), edit() or showLog(), which do not return until the dialog closes. In the entry
 * dialog the schedule decides which boxes are open and how bills are followed: setSeleval() only
 * picks the schedule, and applyScheduleType() must follow to put it into effect. A new account
 * takes its first values from the account stored last.
 */
#include "forms/masters/masacc.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <fstream>
#include <sstream>

#include "engine/text.h"
#include "forms/masters/masacc_list.h"
#include "programs/masters/account_list.h"
#include "forms/masters/masaccadd.h"
#include "forms/masters/master_log.h"
#include "masters_fixture.h"
#include "report/xmlobj.h"

namespace orv::forms::masters::testing {
namespace {

using AccountScreens = MasterScreens;

// The city list sits under the City box: Tab reaches its box right after
// City, and Tab from Exit goes round to the top, not back to the list
// (made after the buttons, its box used to come after Exit).
TEST_F(AccountScreens, TheCityListStandsInTheTabOrderUnderTheCityBox) {
  // The stored account's schedule B02 is carried into the new entry, which therefore opens as a
  // debtor's, with the city list in use.
  add("mas", {{"code", "R10001"}, {"name", "RAM TRADERS"}, {"f_msch", "B02"}});
  masacc screen(shell);
  whenOpened<masaccadd>([&](masaccadd& entry) {
    // Where Tab goes from `from`: the next widget of the focus chain that
    // takes Tab, itself or through its focus proxy (the drop-down list's
    // frame hands the focus to its box).
    auto nextStop = [&entry](QWidget* from) {
      // The focus chain is a ring, so the walk ends when it comes back to its start.
      for (QWidget* w = from->nextInFocusChain(); w != nullptr && w != from; w = w->nextInFocusChain()) {
        QWidget* target = w;
        while (target->focusProxy() != nullptr) target = target->focusProxy();
        // A proxy can lead back to the starting widget, so the target is compared with it again.
        // isVisibleTo() asks whether the widget would show if the dialog did, so the dialog need
        // not be on screen.
        if (target != from && (target->focusPolicy() & Qt::TabFocus) && target->isVisibleTo(&entry)) return target;
      }
      // The cast gives both return statements the type QWidget*, without which the lambda's return
      // type could not be deduced.
      return static_cast<QWidget*>(nullptr);
    };
    ASSERT_NE(entry.cmbcity, nullptr);
    EXPECT_EQ(nextStop(entry.box("city")), entry.cmbcity->Text1);
    QWidget* afterExit = nextStop(entry.findChild<QWidget*>("cmdexit"));
    ASSERT_NE(afterExit, nullptr);
    EXPECT_FALSE(entry.cmbcity->isAncestorOf(afterExit)) << afterExit->objectName().toStdString();
    EXPECT_EQ(afterExit, entry.box("name"));
    // Leaves without saving and lets screen.add() return.
    entry.reject();
  });
  screen.add();
}

TEST_F(AccountScreens, DuplicateNameWarnsAndTheListLoopSavesEachAccount) {
  add("mas", {{"code", "R10001"}, {"name", "RAM TRADERS"}, {"f_msch", "B02"}});
  masacc screen(shell);
  whenOpened<masaccadd>([&](masaccadd& entry) {
    EXPECT_EQ(entry.choice("f_msch")->seleval(), "B02") << "the last account's schedule";
    entry.setText("name", "RAM TRADERS");
    // A duplicate name only warns; the save still goes through, which is why two rows of that name
    // are expected below.
    EXPECT_TRUE(entry.save());
    EXPECT_EQ(entry.box("name")->text(), "") << "ready for the next account";
    entry.setText("name", "SHYAM & SONS");
    EXPECT_TRUE(entry.save());
  });
  screen.add();
  EXPECT_EQ(messages(), (Messages{{"RAM TRADERS Already Exists", "Duplicate Entry"}}));
  EXPECT_EQ(rowsWith("mas", "name", "RAM TRADERS").size(), 2u);
  // A code is the first letter of the name and a number that runs on across all letters: after
  // R10001 the second RAM TRADERS becomes R10002, and SHYAM & SONS becomes S10003.
  EXPECT_EQ(rowsWith("mas", "code", "R10002").size(), 1u);
  EXPECT_EQ(rowsWith("mas", "code", "S10003")[0].trimmed("f_msch"), "B02");
  EXPECT_EQ(handover().code21, "S10003");
  EXPECT_EQ(screen.srchcode, "S10003") << "on the account saved last";
}

TEST_F(AccountScreens, EditLogsBeforeOnOpeningAndAfterOnSave) {
  add("mas", {{"code", "R10001"}, {"name", "RAM TRADERS"}, {"f_msch", "A02"}, {"city", "DELHI"}});
  masacc screen(shell);
  // Opening the dialog is enough to log the before state, so even an abandoned edit leaves one
  // row.
  whenOpened<masaccadd>([&](masaccadd& entry) { entry.reject(); });  // Esc
  screen.edit();
  EXPECT_EQ(rowsWith("maslog", "code", "R10001").size(), 1u);

  whenOpened<masaccadd>([&](masaccadd& entry) {
    EXPECT_EQ(entry.box("city")->text(), "DELHI");
    entry.setText("add1", "MAIN ROAD");
    EXPECT_TRUE(entry.save());
  });
  screen.edit();
  // One row from the abandoned edit, then a before and an after row from the saved one: 1 + 2 = 3.
  EXPECT_EQ(rowsWith("maslog", "code", "R10001").size(), 3u) << "a second before row and the after row";
  EXPECT_EQ(rowsWith("mas", "code", "R10001")[0].trimmed("add1"), "MAIN ROAD");

  whenOpened<master_log>([&](master_log& log) {
    const std::string text = log.txtlog->toPlainText().toStdString();
    // Empty fields keep their commas, so the missing address shows as nothing between the line
    // break and the next comma. After the edit MAIN ROAD fills that place.
    EXPECT_NE(text.find("Task:Edit\n(ADMINISTRATOR)Before Edit:RAM TRADERS,\n,,DELHI"), std::string::npos) << text;
    EXPECT_NE(text.find("(ADMINISTRATOR)After Edit:RAM TRADERS,\nMAIN ROAD,,DELHI"), std::string::npos) << text;
    EXPECT_LT(text.find("Before Edit"), text.find("After Edit")) << "oldest first";
  });
  screen.showLog();
  // Two edits and the log window.
  EXPECT_EQ(opened, 3);
}

TEST_F(AccountScreens, BookAccountsCannotBeEditedAndTransactedAccountsNotDeleted) {
  add("mas", {{"code", "C01BBB"}, {"name", "CASH"}});
  add("mas", {{"code", "R10001"}, {"name", "RAM"}});
  // A single ledger row is enough to count the account as transacted.
  add("lgr", {{"unq", "000000001"}, {"f_mas", "R10001"}});
  masacc screen(shell);
  screen.selectCode("C01BBB");
  screen.edit();
  EXPECT_EQ(messages(), (Messages{{"ACCOUNT BOOKS CAN'T EDIT", "ORV:Error"}}));
  // The refusal comes before any dialog is built.
  EXPECT_EQ(opened, 0);

  // Drops the refusal above, so the next comparison covers the delete alone.
  ui.calls.clear();
  screen.selectCode("R10001");
  ui.messageAnswers.push_back(MsgAnswer::Yes);
  screen.del();
  // The ledger is looked at only after the user has said Yes, so the confirmation comes before the
  // refusal.
  EXPECT_EQ(messages(), (Messages{{"Are You Sure to Delete RAM", "Confirmation"}, {"Account Transacted ", "Accounts"}}));
  EXPECT_EQ(rowsWith("mas", "code", "R10001").size(), 1u);
}

TEST_F(AccountScreens, SearchAndPanel) {
  add("agt", {{"code", "000001"}, {"name", "RAJU"}});
  add("mas", {{"code", "S10001"}, {"name", "SHYAM"}, {"f_msch", "B02"}, {"f_magt", "000001"}});
  // No agent 000009 is stored, so this account points at a missing row.
  add("mas", {{"code", "R10002"}, {"name", "RAM"}, {"f_msch", "A03"}, {"f_magt", "000009"}});
  masacc screen(shell);
  screen.search("SH");
  EXPECT_EQ(screen.srchcode, "S10001");
  EXPECT_EQ(screen.panelValue("Schedule"), "SUNDRY DEBTORS");
  EXPECT_EQ(screen.panelValue("Agent"), "RAJU");
  // No type was stored, which reads as 0. The panel shows the first type for it, and the row keeps
  // its 0.
  EXPECT_EQ(screen.panelValue("Treat Account As"), "01 Other A/cs");
  EXPECT_EQ(rowsWith("mas", "code", "S10001")[0].number("atype"), 0) << "shown as the first type, not written";
  // Lower case finds RAM as well: the search ignores case.
  screen.search("ra");
  EXPECT_EQ(screen.panelValue("Agent"), "") << "an agent the master lacks shows no name";
  // The quote is searched for like any other character. Nothing matches, so R10002 from the search
  // before stays current.
  screen.search("'; DROP");
  EXPECT_EQ(screen.srchcode, "R10002") << "a text matching nothing moves nowhere";
}

TEST_F(AccountScreens, AccountListWorkbookOfOneSchedule) {
  add("mas", {{"code", "S10001"}, {"name", "SHYAM"}, {"f_msch", "B02"}, {"add1", "MAIN ROAD"}, {"add2", "SECTOR 5"},
              {"phone1", "12345"}});
  add("mas", {{"code", "A10002"}, {"name", "AMAR"}, {"f_msch", "B02"}});
  add("mas", {{"code", "R10003"}, {"name", "RAM"}, {"f_msch", "A03"}});
  // Has to be set before printing, so that the XML file is still there to be read afterwards.
  report::reportFiles(session).keepXml = true;  // the test reads the XML 2003 file
  const std::string file = programs::masters::printAccountList(session, company, "B02");
  std::ifstream in(file);
  ASSERT_TRUE(in.good()) << file;
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string xml = ss.str();
  EXPECT_NE(xml.find("ACCOUNT LIST"), std::string::npos);
  // The two address lines share one cell; the line break between them is written as the character
  // reference for a line feed.
  EXPECT_NE(xml.find("MAIN ROAD&#10;SECTOR 5"), std::string::npos);
  EXPECT_NE(xml.find("12345&#10;"), std::string::npos);
  // SHYAM was stored before AMAR, so this order can come only from sorting by name.
  EXPECT_LT(xml.find("AMAR"), xml.find("SHYAM")) << "name order";
  // The angle brackets limit the match to a cell holding exactly RAM, so longer texts containing
  // those letters do not count.
  EXPECT_EQ(xml.find(">RAM<"), std::string::npos) << "another schedule's account";
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
  // The workbook is in name order, but the shared account table must be back in code order for
  // whatever uses it next.
  EXPECT_EQ(table("mas").order(), "code");
}

}  // namespace
}  // namespace orv::forms::masters::testing

namespace orv::forms::masters::testing {
namespace {

// A new account of a schedule that is no party's (provisions, expenses) is
// stored Fifo: its greyed method may not be the parties' Bill-To-Bill. A
// party's own choice stays while the schedule stays a party's.
TEST_F(AccountScreens, ANewAccountThatIsNoPartysIsNotFollowedBillByBill) {
  whenOpened<masaccadd>([&](masaccadd& entry) {
    struct Step {
      const char* schedule;
      const char* method;  // shown after the schedule is applied
      bool enabled;
    };
    entry.choice("f_msch")->setSeleval("B02");
    entry.applyScheduleType();
    EXPECT_EQ(entry.picklist("outvw")->currentText(), "Bill-To-Bill");
    entry.picklist("outvw")->setCurrentIndex(1);  // the debtor chosen Fifo
    // The steps run on from one another. Fifo chosen under B02 survives the move to A03, as both
    // are parties. A02 forces Fifo and greys the list, and going back to B02 gives the default
    // Bill-To-Bill and not the earlier choice.
    const Step steps[] = {{"A03", "Fifo", true},           // creditors: the party's choice stays
                          {"A02", "Fifo", false},          // others: greyed and Fifo
                          {"B02", "Bill-To-Bill", true}};  // a party again: the parties' default
    for (const Step& st : steps) {
      entry.choice("f_msch")->setSeleval(st.schedule);
      entry.applyScheduleType();
      EXPECT_EQ(entry.picklist("outvw")->currentText().toStdString(), st.method) << st.schedule;
      EXPECT_EQ(entry.picklist("outvw")->isEnabled(), st.enabled) << st.schedule;
    }
    // The last step left Bill-To-Bill showing, so the Fifo stored below can come only from this
    // change of schedule.
    entry.choice("f_msch")->setSeleval("A02");
    entry.applyScheduleType();
    entry.setText("name", "PROVISION FOR EXPENSES");
    EXPECT_TRUE(entry.save());
    // Save keeps the dialog open for another account, so the script has to close it.
    entry.reject();
  });
  masacc screen(shell);
  screen.add();
  const auto rows = rowsWith("mas", "name", "PROVISION FOR EXPENSES");
  ASSERT_EQ(rows.size(), 1u);
  // The field is logical: false is Fifo and true is Bill-To-Bill.
  EXPECT_FALSE(rows[0].logical("outvw"));
}

TEST_F(AccountScreens, ScheduleTypeEnablesThePartyBoxesAndSalaryFollowsItsBox) {
  add("ara", {{"code", "001"}, {"name", "DELHI"}, {"pin", "110001"}, {"kms", 12}});
  whenOpened<masaccadd>([&](masaccadd& entry) {
    struct Case {
      const char* schedule;
      bool address, creditLimit, agent, city;
    };
    // The schedules are applied in turn to one dialog, so each case also shows that boxes closed
    // or opened by the one before are set again.
    const Case cases[] = {{"B02", true, true, true, false},    // debtors: the city list instead
                          {"A03", true, false, false, true},   // creditors
                          {"A01", true, false, false, true},   // capital
                          {"A02", false, false, false, false}};  // others
    for (const Case& c : cases) {
      entry.choice("f_msch")->setSeleval(c.schedule);
      entry.applyScheduleType();
      EXPECT_EQ(entry.box("add1")->isEnabled(), c.address) << c.schedule;
      EXPECT_EQ(entry.box("crlimit")->isEnabled(), c.creditLimit) << c.schedule;
      EXPECT_EQ(entry.choice("f_magt")->isEnabled(), c.agent) << c.schedule;
      EXPECT_EQ(entry.box("city")->isEnabled(), c.city) << c.schedule;
      // The city list is open only where an agent is allowed and the plain City box is closed.
      // That holds for B02 alone; A02 has neither a city list nor a City box.
      EXPECT_EQ(entry.cmbcity->isEnabled(), !c.city && c.agent) << c.schedule;
    }
    // A debtor's city comes from the city list with its particulars.
    entry.choice("f_msch")->setSeleval("B02");
    entry.applyScheduleType();
    entry.cmbcity->setSeleval("DELHI");
    // setSeleval() only moves the list to DELHI; cityChosen() then copies the name, pin and kms
    // into the boxes, though a debtor's City box is disabled for typing.
    entry.cityChosen();
    EXPECT_EQ(entry.box("city")->text(), "DELHI");
    EXPECT_EQ(entry.box("pin")->text(), "110001");
    EXPECT_EQ(entry.box("kms")->value().asNumber(), 12);
    EXPECT_FALSE(entry.box("salary")->isEnabled());
    entry.setText("salaryac", "Y");
    EXPECT_TRUE(entry.box("salary")->isEnabled());
    // A disabled box keeps its value and Save stores it.
    entry.setText("name", "STAFF SALARY");
    // Typed while the debtor schedule still has the box open; the A02 schedule applied next
    // disables it with the text in place.
    entry.setText("add1", "KEPT");
    entry.choice("f_msch")->setSeleval("A02");
    entry.applyScheduleType();
    EXPECT_TRUE(entry.save());
  });
  masacc screen(shell);
  screen.add();
  const auto rows = rowsWith("mas", "name", "STAFF SALARY");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].trimmed("add1"), "KEPT");
  EXPECT_TRUE(rows[0].logical("salaryac"));
}

}  // namespace
}  // namespace orv::forms::masters::testing

namespace orv::forms::masters::testing {
namespace {

// Reads the whole file in binary mode, so no line ending is translated. A file that cannot be
// opened gives an empty string and no error, so the caller has to check for that.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST_F(AccountScreens, ANewAccountStartsFromTheAccountStoredLastWhateverTheOrder) {
  add("ara", {{"code", "001"}, {"name", "PUNE"}, {"disct", "PUNE"}, {"pin", "411001"}});
  add("mas", {{"code", "Z10001"}, {"name", "ZED"}, {"f_msch", "A02"}, {"city", ""}});
  add("mas", {{"code", "A10002"}, {"name", "ABC"}, {"f_msch", "B02"}, {"city", "PUNE"}});
  // In name order the last row is ZED, with schedule A02. Taking the final row of the current
  // order would therefore show the wrong schedule; the dialog must go by the order of storing.
  table("mas").setOrder("name");
  whenOpened<masaccadd>([&](masaccadd& entry) {
    EXPECT_EQ(entry.choice("f_msch")->seleval(), "B02") << "ABC was stored last, ZED sorts last";
    EXPECT_EQ(std::string(engine::trim(entry.cmbcity->seleval())), "PUNE") << "the city list starts on that account's city";
    EXPECT_TRUE(entry.cmbcity->isVisibleTo(&entry)) << "a debtor chooses the city from the list";
    EXPECT_FALSE(entry.box("city")->isEnabled());
    entry.reject();
  });
  masacc screen(shell);
  screen.add();
  EXPECT_EQ(opened, 1);
}

TEST_F(AccountScreens, ANewAccountTakesTheRememberedCitysParticularsAndStartsInTheCompanysState) {
  // The states by their GSTIN codes, and the company's GSTIN in state 27.
  auto stateOf = [&](const char* tincode, const char* code, const char* name) {
    // Returns the code of the first state already stored with this tincode. One is added only if
    // there is none, so the tincode never gets a second row from here.
    for (const engine::Record& r : rowsWith("mstate", "tincode", tincode)) return r.trimmed("code");
    add("mstate", {{"code", code}, {"name", name}, {"tincode", tincode}});
    return std::string(code);
  };
  const std::string home = stateOf("27", "900027", "MAHARASHTRA");
  const std::string other = stateOf("09", "900009", "UTTAR PRADESH");
  // The first two digits of a GSTIN are the state code, so 27 makes the state held in home the
  // company's own.
  company.CGSTIN = "27AAPFU0939F1ZV";
  add("ara", {{"code", "001"}, {"name", "AGRA"}, {"disct", "AGRA"}, {"pin", "282001"}, {"kms", 1200},
              {"f_mstate", other}});
  // WAI is stored without a state, so an account in it has to fall back on the company's.
  add("ara", {{"code", "002"}, {"name", "WAI"}, {"disct", "SATARA"}, {"pin", "412803"}, {"kms", 40}});
  struct Case {
    const char* name;
    const char* lastCity;  // the city of the account stored last
    std::string state;
    const char* district;
    const char* pin;
    double kms;
  };
  // AGRA brings its own state, WAI brings its district, pin and kms but takes the company's state,
  // and with no city only the company's state is filled in.
  const Case cases[] = {
      {"a remembered city with its own state", "AGRA", other, "AGRA", "282001", 1200},
      {"a remembered city without a state", "WAI", home, "SATARA", "412803", 40},
      {"no city remembered", "", home, "", "", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string last = "R1000" + std::to_string(++n);
    // Stored after the party saved in the round before, so in each round this row is the one
    // stored last and its city is the one remembered.
    add("mas", {{"code", last}, {"name", "LAST " + std::to_string(n)}, {"f_msch", "B02"}, {"city", c.lastCity}});
    const std::string name = "NEW PARTY " + std::to_string(n);
    // The counter runs on through a test, so it is set back for the check that one dialog opened
    // in this round.
    opened = 0;
    whenOpened<masaccadd>([&](masaccadd& entry) {
      EXPECT_EQ(entry.box("city")->text().toStdString(), c.lastCity);
      EXPECT_EQ(entry.choice("f_mstate")->seleval(), c.state);
      EXPECT_EQ(entry.box("disct")->text().toStdString(), c.district);
      EXPECT_EQ(entry.box("pin")->text().toStdString(), c.pin);
      EXPECT_DOUBLE_EQ(entry.box("kms")->value().asNumber(), c.kms);
      entry.setText("name", name);
      // On failure the messages are printed, since they tell why the save was refused.
      EXPECT_TRUE(entry.save()) << ::testing::PrintToString(messages());
      entry.reject();
    });
    masacc screen(shell);
    screen.add();
    EXPECT_EQ(opened, 1);
    const auto rows = rowsWith("mas", "name", name);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].trimmed("f_mstate"), c.state) << "the state shown is the state saved";
    EXPECT_EQ(rows[0].trimmed("pin"), c.pin);
    EXPECT_EQ(rows[0].trimmed("disct"), c.district);
    EXPECT_DOUBLE_EQ(rows[0].number("kms"), c.kms);
  }
}

TEST_F(AccountScreens, BoxesAnExpenseAccountDisabledAreOpenForTheNextDebtor) {
  add("ara", {{"code", "001"}, {"name", "PUNE"}});
  add("mas", {{"code", "S10001"}, {"name", "SALES"}, {"f_msch", "D02"}});
  add("mas", {{"code", "R10002"}, {"name", "RAVI"}, {"f_msch", "B02"}, {"city", "PUNE"}});
  // Opens an account for editing without a list screen. The handover has to be filled before the
  // constructor runs, as it is the only way the dialog learns which account to show.
  auto open = [&](const std::string& code) {
    controls::MasterHandover& h = handover();
    h.addmode = false;
    h.frmmaster = true;
    h.code21 = code;
    auto entry = std::make_unique<masaccadd>(shell);
    // Lets show() go through its full course, events included, without a window appearing.
    entry->setAttribute(Qt::WA_DontShowOnScreen);
    entry->show();  // the boxes take their stored look here
    return entry;
  };
  {
    auto expense = open("S10001");
    EXPECT_FALSE(expense->box("crday")->isEnabled()) << "not a party";
    expense->reject();
  }
  // The expense dialog has been closed and destroyed by now, so a box still greyed here would show
  // that its state had been carried over.
  auto debtor = open("R10002");
  for (const char* field : {"crday", "crlimit", "rstno", "cstno", "bank", "badd", "add1", "phone1"})
    EXPECT_TRUE(debtor->box(field)->isEnabled()) << field << " of a debtor, once shown";
  EXPECT_EQ(std::string(engine::trim(debtor->cmbcity->seleval())), "PUNE") << "the list shows the account's city";
  debtor->reject();
}

TEST_F(AccountScreens, LeavingKmsChecksTheGstinAgainAndTheStateListSaysItHasNoMaster) {
  // No list screen opens this dialog, so the test clears the handover and asks for a new account
  // itself.
  handover() = {};
  handover().addmode = true;
  masaccadd entry(shell);
  struct Case {
    const char* gstin;
    bool warns;
  } cases[] = {{"", false}, {"27AAPFU0939F1ZV", false}, {"27AAPFU0939F1ZX", true}};
  for (const Case& c : cases) {
    ui.calls.clear();
    entry.setText("gstin", c.gstin);
    // gstinRechecked() returns true when there was nothing to warn of, so an empty number passes
    // like a valid one.
    EXPECT_EQ(entry.gstinRechecked(), !c.warns) << c.gstin;
    EXPECT_EQ(messages().size(), c.warns ? 1u : 0u) << c.gstin;
  }
  ui.calls.clear();
  for (int key : {Qt::Key_F2, Qt::Key_F3}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // The key goes to the list's text box, which holds the focus for it. sendEvent() handles the
    // event before it returns, so an event on the stack is sufficient.
    QCoreApplication::sendEvent(entry.choice("f_mstate")->Text1, &press);
  }
  // One notice for each of the two keys.
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Wait, "States are fixed: no state to add or edit"), 2);
  EXPECT_EQ(opened, 0) << "no screen opens for a state";
}

TEST_F(AccountScreens, ChoicesAreStoredAsTheirCodes) {
  masacc screen(shell);
  whenOpened<masaccadd>([&](masaccadd& entry) {
    ASSERT_EQ(entry.picklist("atype")->count(), 24);
    EXPECT_EQ(entry.picklist("atype")->currentIndex(), -1) << "no type chosen on a new account";
    EXPECT_EQ(entry.options("gstaxac")->checkedId(), 1) << "Other";
    EXPECT_EQ(entry.picklist("lmtvalid")->currentText(), "No");
    // The last account's schedule is no party's: such an account is not
    // followed bill by bill.
    EXPECT_EQ(entry.picklist("outvw")->currentText(), "Fifo");
    entry.setText("name", "CGST PAYABLE");
    // The index counts from 0 but the stored number from 1, so index 4 is saved as 5.
    entry.picklist("atype")->setCurrentIndex(4);  // "05 Vat A/c"
    // Radio buttons are stored by their id, so button 3 is saved as 3 with no shift.
    entry.options("gstaxac")->button(3)->setChecked(true);  // CGST Tax A/c
    entry.picklist("outvw")->setCurrentIndex(1);  // Fifo
    entry.tick("instac")->setChecked(true);
    EXPECT_TRUE(entry.save());
    entry.reject();
  });
  screen.add();
  // at() throws if the account was not stored, so a failed save shows up here and not as a read
  // past the end.
  const engine::Record r = rowsWith("mas", "name", "CGST PAYABLE").at(0);
  EXPECT_EQ(r.number("atype"), 5);
  EXPECT_EQ(r.number("gstaxac"), 3);
  EXPECT_FALSE(r.logical("outvw"));
  EXPECT_FALSE(r.logical("lmtvalid"));
  EXPECT_TRUE(r.logical("instac"));
  // The script ticked instac alone; saving sets instig along with it.
  EXPECT_TRUE(r.logical("instig")) << "follows the loan tick";
}

TEST_F(AccountScreens, MovingThroughTheListWritesNothing) {
  // The zeros matter: the panel shows them as the first type, and a screen that wrote back what it
  // shows would change the file.
  add("mas", {{"code", "A10001"}, {"name", "AMIT"}, {"f_msch", "B02"}, {"atype", 0}});
  add("mas", {{"code", "B10002"}, {"name", "BALU"}, {"f_msch", "B02"}, {"atype", 0}, {"gstaxac", 0}});
  add("mas", {{"code", "C10003"}, {"name", "CHAND"}, {"f_msch", "A02"}, {"atype", 5}});
  const std::string path = table("mas").path();
  const std::string before = fileBytes(path);
  // An unreadable file would give two equal empty strings and let the last check pass without
  // comparing anything.
  ASSERT_FALSE(before.empty());
  masacc screen(shell);
  // Each selection fills the panel from its row, so every account is viewed once before the
  // searches.
  for (int i = 0; i < screen.rowCount(); ++i) screen.selectRow(i);
  screen.search("B");
  EXPECT_EQ(screen.panelValue("Treat Account As"), "01 Other A/cs");
  EXPECT_EQ(screen.panelValue("GST Tax A/c"), "Other") << "a stored 0 shows as Other";
  screen.search("C");
  EXPECT_EQ(screen.panelValue("Treat Account As"), "05 Vat A/c");
  EXPECT_EQ(fileBytes(path), before) << "a view changes no byte of the account file";
}

}  // namespace
}  // namespace orv::forms::masters::testing

// The godown register's screens: the selection opens the chosen godown's
// browser, the browser's grid marks taken units, and the outward entry
// lists the godown's units of the model, takes one and leaves it out of the
// list for the next unit.
#include "forms/inv/invgodownshow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/dispatch.h"
#include "forms/inv/invgdwnslc.h"
#include "forms/inv/invgodownprdadd.h"
#include "forms/masters/master_list.h"
#include "support/test_company.h"

namespace orv::forms::inv {
namespace {

namespace ps = programs::stock;

// Runs the godown selection, register and entry screens against a test company with one make, two
// models and, once a test asks for them, two godowns. Screens opened modally go to a recorder,
// while the tests build others directly and call their methods.
class GodownRegisterScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    data::grantRights(company_.dataFolder.string(), "TT", "ADMIN", "all", 1);
    company_.open(session);
    controls::LookStore::open(session, data::companyTableFile(company, "csetup"));
    add("cmp", {{"code", "001"}, {"name", "DEMO"}});
    add("prd", {{"code", "S00001"}, {"name", "SMART PHONE"}, {"f_mcmpny", "001"}});
    add("prd", {{"code", "M00001"}, {"name", "BASIC PHONE"}, {"f_mcmpny", "001"}});
    // Replaces the modal loop. The object name is noted, the test's script may look into the
    // screen while it is alive, and reject() then ends it, so a nested opening returns to its
    // caller.
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      opened.push_back(d.objectName().toStdString());
      // Calling an empty std::function throws, so tests that set no script need this check.
      if (script) script(d);
      d.reject();
    };
  }
  void TearDown() override { session.workspace().closeAll(); }

  void add(const char* alias, const std::vector<std::pair<std::string, engine::Value>>& row) {
    engine::Table& t = *session.workspace().byAlias(alias);
    t.appendRecord(row);
    t.flush();
  }
  // TRANSPORT GODOWN is added before MAIN GODOWN, so a choice that comes first by name can be told
  // from one that was entered first.
  void godowns() {
    add("mgdwn", {{"code", "G00002"}, {"name", "TRANSPORT GODOWN"}});
    add("mgdwn", {{"code", "G00001"}, {"name", "MAIN GODOWN"}});
  }
  // Books a unit in through the same save routine the program uses, so the outward side finds real
  // inward entries. The returned key, not the serial, is what the unit combo selects by.
  std::string received(const char* model, const char* serial, const char* color, const char* godown = "G00001") {
    ps::GodownEntry e;
    e.date = "20240405";
    e.make = "001";
    e.model = model;
    e.serial = serial;
    e.color = color;
    const ps::GodownSave r = ps::saveGodownEntry(session, ps::GodownKind::Inward, godown, "gdwnin", e);
    EXPECT_TRUE(r.saved);
    return r.unq;
  }
  // Walks the unit combo's cursor to its end and gives the serials in list order; a missing cursor
  // reads as an empty list.
  std::vector<std::string> unitList(invgodownprdadd& e) {
    std::vector<std::string> out;
    engine::Table* c = e.cmbunit->cursor();
    if (c == nullptr) return out;
    for (c->goTop(); !c->eof(); c->skip()) out.push_back(c->trimmed("batch"));
    return out;
  }
  // A call for a new outward entry from G00001. Its callback raises rebuilt, so a test can tell
  // how often the entry reported a save to its browser.
  GodownEntryCall outwardCall() {
    GodownEntryCall call;
    call.godowncd21 = "G00001";
    call.godowntype21 = ps::GodownKind::Outward;
    call.menuid1 = "gdwnout";
    call.saved = [this] { ++rebuilt; };
    return call;
  }

  orv::testing::TestCompany company_{"orv_godown_screens"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  data::CompanyGlobals& company = data::companyGlobals(session);
  MenuGlobals& menu = menuGlobals(session);
  Shell shell{session, company, menu};
  std::vector<std::string> opened;
  std::function<void(QDialog&)> script;
  int rebuilt = 0;
};

TEST_F(GodownRegisterScreens, TheSelectionRefusesWithoutAGodownAndOpensTheChosenGodownsRegister) {
  menu.bksub = "GOUT";
  menu.menuid1 = "gdwnout";
  {
    // This screen is built while no godown exists and is gone before the godowns are added; the
    // one below is built afresh and finds them.
    invgdwnslc screen(shell);
    EXPECT_FALSE(screen.proceed());
    EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "No Godown defined or selected, please check"), 1);
    EXPECT_TRUE(opened.empty());
  }
  godowns();
  received("S00001", "IMEI01", "BLACK");
  // 99 is a value the register can't give here, so a final 0 proves that the script ran.
  std::size_t rows = 99;
  script = [&](QDialog& d) {
    // A cast to a reference throws if another dialog was opened, so a wrong screen can't pass
    // unnoticed.
    auto& browser = dynamic_cast<invgodownshow&>(d);
    EXPECT_STREQ(browser.invfll(), "tgdout");
    rows = browser.rows().size();
  };
  invgdwnslc screen(shell);
  // No godown is chosen by the test, so proceed() takes the one the screen stands on. The unit
  // booked above is inward and must not appear in the outward register.
  EXPECT_TRUE(screen.proceed());
  EXPECT_EQ(opened, std::vector<std::string>{"invgodownshow"});
  EXPECT_EQ(rows, 0u) << "the outward register of MAIN GODOWN, first by name, is empty";
}

TEST_F(GodownRegisterScreens, TheOutwardEntryTakesAUnitOfTheModelAndOffersTheRestForTheNext) {
  godowns();
  // Of the four receipts two qualify for the entry: BASIC1 is another model and IMEI09 lies in the
  // other godown. IMEI02 is booked before IMEI01, so the expected list also shows ordering by
  // serial.
  const std::string a = received("S00001", "IMEI02", "BLUE");
  received("S00001", "IMEI01", "BLACK");
  received("M00001", "BASIC1", "GREY");
  received("S00001", "IMEI09", "RED", "G00002");
  GodownEntryCall call = outwardCall();
  invgodownprdadd entry(shell, call);
  entry.cmbmodel->setSeleval("S00001");
  // Setting the value from code is followed by the combo's change handler, so that the entry
  // reacts to the model as it would to a user's choice.
  entry.cmbmodel->interchange();
  EXPECT_EQ(unitList(entry), (std::vector<std::string>{"IMEI01", "IMEI02"}));
  entry.cmbunit->setSeleval(a);
  // Leaving the unit field is what brings in the colour from the inward entry and locks it against
  // typing.
  entry.unitLeft();
  EXPECT_EQ(entry.txtcolor->text().toStdString(), "BLUE") << "the unit's colour";
  EXPECT_TRUE(entry.txtcolor->isReadOnly());
  entry.txtdate->setValue(engine::Value("20240410"));
  // save() keeps the entry open for the next unit, so its list has to be refreshed without the one
  // just taken.
  ASSERT_TRUE(entry.save()) << ::testing::PrintToString(ui.callsOf(ScriptedUi::Kind::Message).size());
  EXPECT_EQ(rebuilt, 1) << "the browser's grid is rebuilt behind the entry";
  EXPECT_EQ(unitList(entry), std::vector<std::string>{"IMEI01"}) << "the taken unit leaves the list";

  // The inward register lists all models of G00001, hence three rows; IMEI09 belongs to G00002.
  invgodownshow inward(shell, {"G00001", ps::GodownKind::Inward, "gdwnin"});
  ASSERT_EQ(inward.grid->rowCount(), 3);
  std::vector<std::string> marks;
  for (int r = 0; r < inward.grid->rowCount(); ++r)
    marks.push_back(inward.grid->item(r, 3)->text().toStdString() + inward.grid->item(r, 9)->text().toStdString());
  // Column 3 holds the serial and column 9 the mark, $ for an issued unit and a blank otherwise.
  // The rows follow the order of booking, unlike the entry's unit list.
  EXPECT_EQ(marks, (std::vector<std::string>{"IMEI02$", "IMEI01 ", "BASIC1 "}));
  EXPECT_EQ(inward.grid->currentRow(), 2) << "placed on the last row";
  // Row 0 is IMEI02, the issued unit, so edit() must stop with a message before the modal recorder
  // is reached.
  inward.grid->setCurrentCell(0, 0);
  inward.edit();
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Item Issued for this entry, Cant edit"), 1);
  EXPECT_TRUE(opened.empty()) << "no entry opens on an issued unit";

  // Editing the outward row: its own unit is listed again.
  GodownEntryCall edit = outwardCall();
  edit.addmode21 = false;
  // The key of the outward entry saved above, not of the inward unit. The screen finds the unit
  // from it and selects the inward key again.
  edit.unq21 = entry.lastSaved();
  invgodownprdadd again(shell, edit);
  EXPECT_EQ(again.cmbunit->seleval(), a);
  EXPECT_EQ(unitList(again), (std::vector<std::string>{"IMEI01", "IMEI02"}));
}

}  // namespace
}  // namespace orv::forms::inv

/*
 * Runs the screen that gives a product's pack its units, and the list of such packs, on the tables
 * of a test company. The fixture fills units, products and packs; call() points the handover at
 * one product, and the entry screen gets it through call_. The entry test saves and then opens a
 * second screen to see what was stored, while the list test writes rows straight into the tables
 * and answers the delete questions in advance.
 */
#include "forms/masters/masprdunitadd.h"

#include <gtest/gtest.h>

#include "programs/masters/products_fixture.h"

namespace orv::forms::masters {
namespace {

using engine::Value;
using programs::masters::testing::Messages;

class PackUnitScreens : public programs::masters::testing::MastersCompany {
 protected:
  void SetUp() override {
    MastersCompany::SetUp();
    add("ucmas", {{"code", "000001"}, {"name", "CARTON"}, {"baseunit", 8}, {"minorunit", 5}, {"piece", 12}});
    add("ucmas", {{"code", "000002"}, {"name", "PCS"}, {"baseunit", 5}});
    add("ucmas", {{"code", "000003"}, {"name", "KG"}, {"baseunit", 2}});
    add("ucmas", {{"code", "000004"}, {"name", "GRAM"}, {"baseunit", 2}});
    add("mpack", {{"code", "000001"}, {"name", "BOX"}});
    add("cmp", {{"code", "001"}, {"name", "NOKIA"}});
    add("prd", {{"code", "A10001"}, {"name", "ALPHA"}, {"f_mcmpny", "001"}});
    add("prd", {{"code", "B10002"}, {"name", "BETA"}});
    add("mprdp", {{"code", "B10002"}, {"f_mpack", "000001"}});
    add("mprdp", {{"code", "A10001"}, {"f_mpack", "000001"}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "prdpackuni"}, {"lv", 1}});
  }
  // Starts from an empty handover each time, so nothing an earlier screen left there reaches the
  // next one. The pack is fixed to 000001, the one pack in the fixture.
  controls::MasterCall& call(const std::string& product) {
    handover = {};
    handover.addmode = false;
    handover.code21 = product;
    handover.pkcode21 = "000001";
    return call_;
  }
  void choose(masprdunitadd& screen, const std::string& name) {
    // The row has to be current before selectUnit() is called. A name that is not in the list
    // leaves the current row as it was.
    for (int i = 0; i < screen.lstavailable->count(); ++i)
      if (screen.lstavailable->item(i)->text().toStdString() == name) screen.lstavailable->setCurrentRow(i);
    screen.selectUnit();
  }
  // The order of these fields matters: members are initialised as declared, and call_ is built
  // from company and handover, shell from company.
  data::CompanyGlobals& company = data::companyGlobals(session);
  controls::MasterHandover handover;
  controls::MasterCall call_{session, company, handover};
  Shell shell{session, company, menuGlobals(session)};
};

TEST_F(PackUnitScreens, EntryRefusesATooSmallRoundOffThenSavesTheUnits) {
  masprdunitadd screen(call("A10001"));
  screen.cmbbase->setSeleval("000001");
  choose(screen, "CARTON");
  choose(screen, "PCS");
  screen.txtstkround->setValue(Value(1.0));
  // The 11 in the message is one less than the 12 pieces of a CARTON, the most that can stay loose
  // before they make another carton. A round-off of 1 is refused for it, 2 is accepted.
  EXPECT_FALSE(screen.save());
  EXPECT_EQ(messages(), (Messages{{"Round Off Stock Upto 1 can't hold 11 minor units, Please Check", "ORV::Error"}}));
  screen.txtstkround->setValue(Value(2.0));
  ASSERT_TRUE(screen.save());
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  EXPECT_EQ(row("mprdp", "code", "A10001").trimmed("f_ucmas"), "000001");
  // Reopened: the stored base unit, round-off and units.
  masprdunitadd again(call("A10001"));
  EXPECT_EQ(programs::masters::trimmedText(again.cmbbase->seleval()), "000001");
  EXPECT_DOUBLE_EQ(again.txtstkround->value().asNumber(), 2);
  EXPECT_EQ(again.selectedUnits(), (std::vector<std::string>{"000001", "000002"}));
}

TEST_F(PackUnitScreens, ListByNameWithUnitsAndGuardedDelete) {
  add("mprdu", {{"code", "A10001"}, {"f_mpack", "000001"}, {"f_ucmas", "000002"}, {"baseunit", "000002"}});
  add("mprdu", {{"code", "A10001"}, {"f_mpack", "000001"}, {"f_ucmas", "000001"}, {"baseunit", "000002"}});
  masprdpackunit list(shell);
  ASSERT_EQ(list.rows().size(), 2u);
  EXPECT_EQ(list.rows()[0].first, "A10001");
  // PCS was stored before CARTON, so the names come out sorted and not in the order of the rows.
  EXPECT_EQ(list.unitTypes(), (std::vector<std::string>{"CARTON", "PCS"}));
  list.chkmake->setChecked(true);  // redraws: only NOKIA's
  EXPECT_EQ(list.rows().size(), 1u);
  add("tpurl", {{"f_mprd", "A10001"}, {"f_mpack", "000001"}});
  ui.messageAnswers = {MsgAnswer::Yes};
  list.del();
  EXPECT_EQ(messages(), (Messages{{"Are You Sure to Delete ALPHA", "Confirmation"},
                                  {"Cant Delete!!, Purchase Entry exist for this Pack", "Deletion Aborted"}}));
  table("tpurl").deleteRecord();
  add("topenl", {{"f_mprd", "A10001"}, {"f_mpack", "000001"}});  // challans do not count
  ui.messageAnswers = {MsgAnswer::Yes};
  list.del();
  EXPECT_EQ(table("mprdu").count(), 0u);
  EXPECT_EQ(list.rows().size(), 1u);  // the pack row stays, without units
  EXPECT_TRUE(list.unitTypes().empty());
}

}  // namespace
}  // namespace orv::forms::masters

/*
 * Exercises the unit conversion entry screen and the list of units. A unit has a base kind, and
 * its factors and modes sit in arrays indexed by kind number. The first test follows them from the
 * fields into the ucmas row; the others start from a stored row and check what the screens show,
 * and that a product using a unit keeps it from being deleted.
 */
#include "forms/masters/masunitconvadd.h"

#include <gtest/gtest.h>

#include "programs/masters/products_fixture.h"

namespace orv::forms::masters {
namespace {

using engine::Value;
using programs::masters::testing::Messages;

class UnitScreens : public programs::masters::testing::MastersCompany {
 protected:
  void SetUp() override {
    MastersCompany::SetUp();
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "unitconmas"}, {"lv", 1}});
  }
  controls::MasterCall& call(bool addmode, const std::string& code21, bool frmmaster) {
    handover = {};
    handover.addmode = addmode;
    handover.code21 = code21;
    handover.frmmaster = frmmaster;
    return call_;
  }
  data::CompanyGlobals& company = data::companyGlobals(session);
  controls::MasterHandover handover;
  controls::MasterCall call_{session, company, handover};
  Shell shell{session, company, menuGlobals(session)};
};

TEST_F(UnitScreens, AddFromTheListKeepsKindFactorsAndModesForTheNextUnit) {
  masunitconvadd screen(call(true, "", true));
  EXPECT_EQ(screen.baseKind(), 7);  // Box, the first by name
  EXPECT_FALSE(screen.modes[7]->isEnabled());
  // Carton is kind 8. baseUnitLeft() is called directly because setting the index from code does
  // not move the focus out of the field.
  screen.cmbbase->setCurrentIndex(screen.cmbbase->findText("Carton"));
  screen.baseUnitLeft();
  screen.txtname->setValue(Value("CARTON"));
  screen.factors[8]->setValue(Value(12.0));
  screen.factors[3]->setValue(Value(3.5));
  screen.modes[3]->setCurrentIndex(1);  // Multiply
  screen.factors[6]->setValue(Value(0.0));
  ASSERT_TRUE(screen.save());
  EXPECT_EQ(handover.code21, "000001");
  const engine::Record r = row("ucmas", "code", "000001");
  // The 12 entered for kind 8 is not kept: a unit's factor to its own kind is stored as 1. The 0
  // in factors[6] likewise ends up as 1 in dozen.
  EXPECT_DOUBLE_EQ(r.number("cs"), 1);
  EXPECT_DOUBLE_EQ(r.number("dozen"), 1);
  EXPECT_DOUBLE_EQ(r.number("feet"), 3.5);
  // Stored modes count from 1 and the list from 0, so index 1, Multiply, is saved as 2.
  EXPECT_EQ(r.number("ffeet"), 2);
  EXPECT_EQ(r.number("minorunit"), 1);  // the button of kind 1 set at opening
  // Still open: empty name, the rest as entered.
  EXPECT_EQ(screen.txtname->value().asText(), "");
  EXPECT_EQ(screen.baseKind(), 8);
  EXPECT_EQ(screen.modes[3]->currentIndex(), 1);
  screen.txtname->setValue(Value("Carton"));
  ASSERT_TRUE(screen.save());  // the name test respects case
  screen.txtname->setValue(Value("CARTON"));
  EXPECT_FALSE(screen.save());
  // The single message shows that the earlier saves raised none.
  EXPECT_EQ(messages(), (Messages{{"CARTON Already Exists", "Duplicate Entry"}}));
}

TEST_F(UnitScreens, EditKeepsTheKindAndTheListShowsModes) {
  add("ucmas", {{"code", "000004"}, {"name", "LTR"}, {"baseunit", 1}, {"minorunit", 1}, {"liter", 1},
                {"kg", 0.9}, {"fliter", 2}, {"fkg", 1}});
  {
    masunitconvadd screen(call(false, "000004", true));
    EXPECT_FALSE(screen.cmbbase->isEnabled());
    EXPECT_EQ(screen.baseKind(), 1);
    screen.txtname->setValue(Value("LITRE"));
    ASSERT_TRUE(screen.save());
    // An edit closes on saving even with frmmaster true, where an add stays open.
    EXPECT_EQ(screen.result(), QDialog::Accepted);
  }
  masunitconv list(shell);
  EXPECT_EQ(list.units(), (std::vector<std::string>{"000004"}));
  EXPECT_EQ(list.modeShown(1), "Multiply");  // kept as stored, its list disabled
  EXPECT_EQ(list.modeShown(2), "Divide");
  EXPECT_EQ(list.factorShown(2), "0.900");
}

TEST_F(UnitScreens, ListDeleteRefusedForAProductsBaseUnit) {
  add("ucmas", {{"code", "000001"}, {"name", "PCS"}, {"baseunit", 5}, {"fpiece", 2}});
  add("prd", {{"code", "A10001"}, {"f_ucmas", "000001"}});
  masunitconv list(shell);
  EXPECT_EQ(list.modeShown(5), "Multiply");
  ui.messageAnswers = {MsgAnswer::Yes};
  // Yes to the question is not enough: the product's f_ucmas still stops the delete, and the unit
  // stays in the list.
  list.del();
  EXPECT_EQ(messages(), (Messages{{"Are You Sure to Delete PCS", "Confirmation"},
                                  {"Unit links to 1 Products", "Deletion Aborted"}}));
  EXPECT_EQ(list.units().size(), 1u);
}

}  // namespace
}  // namespace orv::forms::masters

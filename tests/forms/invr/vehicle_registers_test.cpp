// The vehicle register screens as a user works them: the date boxes refuse
// an empty date by naming the box, To keeps to the open year while the PDI
// register's From takes any date, the PO register's agent list follows its
// tick box, and the PO-wise ledger's ticks are the seat's own.
#include "forms/invr/pdi_registers.h"

#include <gtest/gtest.h>

#include <string>

#include "../../programs/inv/document_fixture.h"
#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "forms/masters/master_list.h"
#include "support/test_company.h"

namespace orv::forms::invr::testing {
namespace {

using engine::Value;
using programs::inv::testing::addRow;

class VehicleRegisterScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    programs::inv::testing::openDocumentCompany(session, company);
    addRow(session, "prd", {{"code", "000001"}, {"name", "SPLENDOR"}});
    addRow(session, "BATCH", {{"code", "000000001"}, {"batch", "CH1"}, {"pdino", 1.0}, {"pdidate", "20240405"},
                              {"f_mprd", "000001"}});
    addRow(session, "agt", {{"code", "A00002"}, {"name", "RAVI AUTO"}, {"f_mas", "M00010"}});
    addRow(session, "agt", {{"code", "A00001"}, {"name", "ANAND MOTORS"}});
    addRow(session, "topenh", {{"unq", "000001"}, {"date", "20240410"}, {"psno", "11"}, {"f_magt", "A00002"},
                               {"pono", 7.0}, {"podate", "20240408"}});
    session.part<masters::ModalScreens>().run = [](QDialog&) {};
  }
  void TearDown() override { session.workspace().closeAll(); }

  std::size_t shown() const { return ui.callsOf(ScriptedUi::Kind::OpenDocument).size(); }

  orv::testing::TestCompany company{"orv_vehicle_screens"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

// A date box and what it holds; which message View gives.
struct DateCase {
  const char* name;
  bool fromBox;       // the box changed: From, else To
  const char* value;  // yyyymmdd, "" for an empty box
  const char* message;  // "" for none
  bool written;
};
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }
class PdiRegisterDates : public VehicleRegisterScreens, public ::testing::WithParamInterface<DateCase> {};

TEST_P(PdiRegisterDates, RefuseAnEmptyDateByTheBoxAndToOutsideTheYear) {
  const DateCase& c = GetParam();
  stpdireg s(shell);
  EXPECT_EQ(s.windowTitle(), "PDI Register");
  s.txtfrom->setValue(Value::date("20240401"));
  s.txtto->setValue(Value::date("20240430"));
  (c.fromBox ? s.txtfrom : s.txtto)->setValue(*c.value ? Value::date(c.value) : Value::date(""));
  EXPECT_EQ(s.view(), c.written);
  EXPECT_EQ(shown(), c.written ? 1u : 0u);
  if (*c.message) EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, c.message), 1);
  else EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Message).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PdiRegisterDates,
    ::testing::Values(DateCase{"Period", true, "20240401", "", true},
                      DateCase{"FromBeforeTheYear", true, "20230101", "", true},
                      DateCase{"EmptyFrom", true, "", "Enter a proper date in From", false},
                      DateCase{"EmptyTo", false, "", "Enter a proper date in To", false},
                      DateCase{"ToAfterTheYear", false, "20250501",
                               "Date is out of Financial year 01/04/2024 To 31/03/2025", false}),
    [](const ::testing::TestParamInfo<DateCase>& i) { return std::string(i.param.name); });

TEST_F(VehicleRegisterScreens, PoRegistersAgentListFollowsItsTickBox) {
  stporeg s(shell);
  EXPECT_EQ(s.windowTitle(), "PO Challan Register");
  EXPECT_FALSE(s.AgtList->isEnabled());
  s.agtwise->setChecked(true);
  EXPECT_TRUE(s.AgtList->isEnabled());
  s.txtfrom->setValue(Value::date("20240401"));
  s.txtto->setValue(Value::date("20240430"));
  s.AgtList->setSeleval("A00001");
  EXPECT_FALSE(s.view());  // the challan is RAVI's
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, programs::registers::kNoTransaction), 1);
  s.AgtList->setSeleval("A00002");
  EXPECT_TRUE(s.view());
  s.agtwise->setChecked(false);
  EXPECT_FALSE(s.AgtList->isEnabled());
}

TEST_F(VehicleRegisterScreens, PoLedgerTicksAreTheSeatsOwn) {
  stpolgr s(shell);
  s.txtfrom->setValue(Value::date("20240401"));
  s.txtto->setValue(Value::date("20240430"));
  EXPECT_FALSE(s.view());
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, programs::registers::kSelectAgent), 1);
  s.AgtList->setSeleval("A00002");
  s.AgtList->multiseleevt(false);
  EXPECT_EQ(s.AgtList->tickedCodes(), std::vector<std::string>{"A00002"});
  EXPECT_TRUE(s.view());
  EXPECT_EQ(shown(), 1u);
  // Nothing was marked in the agent master.
  const auto marks = programs::inv::testing::rowsWhere(session, "agt", "code", "A00002", {"tik"});
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0][0].asText(), "");
}

}  // namespace
}  // namespace orv::forms::invr::testing

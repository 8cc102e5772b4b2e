// The godown reports over the inward and outward registers: which units
// each lists, on which dates, and their workbooks.
#include "programs/stock/godown_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "../inv/document_fixture.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/test_company.h"

namespace orv::programs::stock {
namespace {

using inv::testing::addRow;

// Keeps just the batch of each unit, in list order, so one comparison checks which units are
// listed, how many there are and their order.
std::vector<std::string> serials(const std::vector<GodownUnit>& units) {
  std::vector<std::string> out;
  for (const GodownUnit& u : units) out.push_back(u.batch);
  return out;
}

// Each test starts from a company seeded with two godowns, two makes and three products, and adds
// its own register rows through in and outward. The functions under test then read those rows
// through the same session.
class GodownReports : public ::testing::Test {
 protected:
  void SetUp() override {
    inv::testing::openDocumentCompany(session, company);
    addRow(session, "mgdwn", {{"code", "G00001"}, {"name", "MAIN GODOWN"}});
    addRow(session, "mgdwn", {{"code", "G00002"}, {"name", "CITY GODOWN"}});
    addRow(session, "cmp", {{"code", "M01"}, {"name", "HERO"}});
    addRow(session, "cmp", {{"code", "M02"}, {"name", "BAJAJ"}});
    addRow(session, "prd", {{"code", "V00001"}, {"name", "SPLENDOR"}, {"f_mcmpny", "M01"}});
    addRow(session, "prd", {{"code", "V00002"}, {"name", "PULSAR"}, {"f_mcmpny", "M02"}});
    addRow(session, "prd", {{"code", "V00003"}, {"name", "ORPHAN"}, {"f_mcmpny", "M09"}});  // make missing
  }
  void TearDown() override { session.workspace().closeAll(); }

  // Writes the inward row straight into the table, so a test can store combinations such as a
  // product code with no master row. An empty out date means the unit has not left. The make here
  // is the one entered with the unit and may differ from the make in the product's own row.
  void in(const char* unq, const char* date, const char* product, const char* color, const char* serial,
          const char* out = "", const char* godown = "G00001", const char* make = "M01") {
    addRow(session, "tgdin", {{"unq", unq},        {"date", date},   {"f_mgdwn", godown}, {"f_mcmpny", make},
                              {"f_mprd", product}, {"color", color}, {"batch", serial},   {"qty", 1},
                              {"person", "RAJU"},  {"outdate", out}});
  }
  // Godown, make and colour are fixed, so outward rows differ only in key, date, product and
  // serial.
  void outward(const char* unq, const char* date, const char* product, const char* serial) {
    addRow(session, "tgdout", {{"unq", unq},         {"date", date},     {"f_mgdwn", "G00001"}, {"f_mcmpny", "M01"},
                               {"f_mprd", product},  {"color", "RED"},   {"batch", serial},     {"qty", 1},
                               {"gr_con", "SHARMA"}});
  }

  // session is constructed from ui, so ui must be declared before it. Members are destroyed in
  // reverse order, so session goes first and company last.
  orv::testing::TestCompany company{"orv_godown"};
  ScriptedUi ui;
  Session session{ui};
};

// Equal dates give the one-day wording and different dates the range. Dates go in as yyyymmdd and
// come out as dd/mm/yyyy.
TEST_F(GodownReports, PeriodLines) {
  EXPECT_EQ(godownPeriodLine("20190405", "20190405"), "AS ON 05/04/2019");
  EXPECT_EQ(godownPeriodLine("20190401", "20190430"), "From 01/04/2019  Upto 30/04/2019");
}

TEST_F(GodownReports, RegistersListTheGodownsUnitsOfThePeriodWithTheirProductAndMake) {
  // The rows are added out of date order, so the expected list also proves the sorting: SN3 of 2
  // April comes first although it is added third.
  in("000000002", "20190410", "V00001", "RED", "SN2", "20190520");  // issued after To: its out date shows
  in("000000001", "20190410", "V00002", "BLACK", "SN1");
  in("000000003", "20190402", "V00001", "RED", "SN3", "20190415");
  in("000000004", "20190331", "V00001", "RED", "SN4");                     // before From
  in("000000005", "20190411", "V00003", "RED", "SN5");                     // its make is missing
  in("000000006", "20190411", "V00009", "RED", "SN6");                     // its product is gone
  in("000000007", "20190411", "V00001", "RED", "SN7", "", "G00002");      // another godown
  // Of the seven rows three remain. A unit whose product or make cannot be found is left out, not
  // listed with a blank name.
  const auto inward = godownRegister(session, GodownRegister::Inward, "G00001", "20190401", "20190430");
  EXPECT_EQ(serials(inward), (std::vector<std::string>{"SN3", "SN1", "SN2"}));
  ASSERT_EQ(inward.size(), 3u);
  // SN1 was entered under the default make M01 but its product belongs to M02, so this name can
  // only come from the product.
  EXPECT_EQ(inward[1].makeName, "BAJAJ");
  EXPECT_EQ(inward[2].outdate, "20190520");

  // SN2 goes out on 1 May, one day after To, so only SN3 is in the outward register for April.
  outward("000000011", "20190415", "V00001", "SN3");
  outward("000000012", "20190501", "V00001", "SN2");
  EXPECT_EQ(serials(godownRegister(session, GodownRegister::Outward, "G00001", "20190401", "20190430")),
            std::vector<std::string>{"SN3"});

  // The heading is given here as fixed text, so the expected workbook does not hang on what the
  // test company stores about itself.
  report::xmlobj x(session, report::CompanyHeading{"DEMO MOTORS", "STATION ROAD", "", "NAGPUR"});
  printGodownRegister(x, GodownRegister::Inward, inward, "20190401", "20190430");
  accounts::testing::expectGolden(accounts::testing::workbookText(x), "godown_inward_register.xml");
  report::xmlobj o(session, report::CompanyHeading{"DEMO MOTORS", "STATION ROAD", "", "NAGPUR"});
  // From and To are both 15 April, the date of SN3's outward row, so both ends of the period count
  // as inside it.
  printGodownRegister(o, GodownRegister::Outward,
                      godownRegister(session, GodownRegister::Outward, "G00001", "20190415", "20190415"), "20190415",
                      "20190415");
  accounts::testing::expectGolden(accounts::testing::workbookText(o), "godown_outward_register.xml");
}

TEST_F(GodownReports, AUnitIsInTheGodownFromItsInwardDateUntilItsOutDate) {
  // The unit comes in on the 10th and goes out on the 20th. It counts on the 10th itself but no
  // longer on the 20th, so the inward date is inclusive and the out date exclusive.
  in("000000001", "20190410", "V00001", "RED", "SN1", "20190420");
  const struct {
    const char* asOn;
    bool listed;
  } cases[] = {{"20190405", false}, {"20190410", true}, {"20190415", true}, {"20190420", false}, {"20190425", false}};
  // The date is added to the failure text because the sizes alone would not tell which case
  // failed.
  for (const auto& c : cases)
    EXPECT_EQ(godownStock(session, {"G00001", c.asOn, "", ""}).size(), c.listed ? 1u : 0u) << c.asOn;
}

TEST_F(GodownReports, MakeWiseTakesTheMakeEnteredWithTheUnitAndShowsTheProductsMake) {
  // Both units are of V00001, whose product row says M01. Only the make entered with the unit
  // differs, so the filter and the printed name can be told apart.
  in("000000001", "20190410", "V00001", "RED", "SN1", "", "G00001", "M02");  // entered under BAJAJ
  in("000000002", "20190410", "V00001", "RED", "SN2", "", "G00001", "M01");
  const auto hero = godownStock(session, {"G00001", "20190430", "M01", ""});
  EXPECT_EQ(serials(hero), std::vector<std::string>{"SN2"});
  const auto bajaj = godownStock(session, {"G00001", "20190430", "M02", ""});
  ASSERT_EQ(serials(bajaj), std::vector<std::string>{"SN1"});
  EXPECT_EQ(bajaj[0].makeName, "HERO") << "the make printed is the product's";
  // A blank make leaves that filter off. Neither unit is of V00002, so the product filter alone
  // empties the list.
  EXPECT_EQ(serials(godownStock(session, {"G00001", "20190430", "", "V00002"})), std::vector<std::string>{});
}

TEST_F(GodownReports, SummaryTotalsEachModelOnceAndTheSerialListSeparatesModels) {
  // V00001 comes in two colours and three units, V00002 in one unit, so the summary has a model
  // with several rows to total beside one with a single row.
  in("000000001", "20190401", "V00001", "RED", "SN1");
  in("000000002", "20190401", "V00001", "BLUE", "SN2");
  in("000000003", "20190401", "V00001", "RED", "SN3");
  in("000000004", "20190401", "V00002", "BLACK", "SN4");
  const auto units = godownStock(session, {"G00001", "20190430", "", ""});
  ASSERT_EQ(units.size(), 4u);
  // The unit in front is SN4, the last one added, so the order cannot be that of entry.
  EXPECT_EQ(units.front().makeName, "BAJAJ") << "by make name first";
  report::xmlobj s(session, report::CompanyHeading{"DEMO MOTORS", "STATION ROAD", "", "NAGPUR"});
  printGodownStockSummary(s, units, "MAIN GODOWN", "20190430");
  accounts::testing::expectGolden(accounts::testing::workbookText(s), "godown_stock_summary.xml");
  report::xmlobj l(session, report::CompanyHeading{"DEMO MOTORS", "STATION ROAD", "", "NAGPUR"});
  printGodownSerialList(l, units, "MAIN GODOWN", "20190430");
  accounts::testing::expectGolden(accounts::testing::workbookText(l), "godown_serial_list.xml");
}

TEST_F(GodownReports, TheItemLedgerListsOnlyUnitsReceivedInThePeriod) {
  // The ledger goes by the inward date alone: SN1 came in on 20 March and stays out of it,
  // although it left the godown on 5 April, inside the period.
  in("000000001", "20190320", "V00001", "RED", "SN1", "20190405");  // received earlier, out in the period
  in("000000002", "20190410", "V00001", "RED", "SN3", "20190412");
  in("000000003", "20190410", "V00001", "RED", "SN2");
  in("000000004", "20190410", "V00002", "RED", "SN4");  // another model
  const auto ledger = godownItemLedger(session, "G00001", "V00001", "20190401", "20190430");
  // SN3 has the lower key and was added first, so entry order would give SN3 before SN2. With
  // equal dates the serial decides.
  EXPECT_EQ(serials(ledger), (std::vector<std::string>{"SN2", "SN3"})) << "by date, then serial";
  report::xmlobj x(session, report::CompanyHeading{"DEMO MOTORS", "STATION ROAD", "", "NAGPUR"});
  printGodownItemLedger(x, ledger, "SPLENDOR", "MAIN GODOWN", "20190401", "20190430");
  accounts::testing::expectGolden(accounts::testing::workbookText(x), "godown_item_ledger.xml");
}

}  // namespace
}  // namespace orv::programs::stock

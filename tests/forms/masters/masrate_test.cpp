/*
 * Checks how stored prices are listed, printed and entered. RateList lays down two units, two
 * packs, three products and three prices; its tests compute the list lines and compare the printed
 * document with a golden file. PriceScreens builds on the same rows, adds a tax category and
 * drives the entry and list screens, with a function standing in for the modal loop where the list
 * opens a dialog. The expected codes, order and figures rest on the rows in RateList::SetUp, so a
 * change there affects both groups of tests.
 */
#include "forms/masters/masrate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "programs/masters/prices.h"
#include "programs/masters/products_fixture.h"

namespace orv::forms::masters {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares with tests/forms/masters/golden/<name>; ORV_UPDATE_GOLDEN rewrites it.
void expectGolden(const std::string& text, const std::string& name) {
  const fs::path file = fs::path(ORV_SOURCE_DIR) / "tests" / "forms" / "masters" / "golden" / name;
  // Any value of the variable counts, even an empty one. The run then writes the golden and
  // returns before the comparison.
  if (std::getenv("ORV_UPDATE_GOLDEN")) {
    std::ofstream(file, std::ios::binary) << text;
    return;
  }
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_TRUE(fs::exists(file)) << file;
  EXPECT_EQ(fileText(file), text);
}

class RateList : public programs::masters::testing::MastersCompany {
 protected:
  void SetUp() override {
    MastersCompany::SetUp();
    // The golden is the XML 2003 file beside the .xlsx.
    report::reportFiles(session).keepXml = true;
    // A carton of 12 pieces, multiplied; a box whose piece rate is a twelfth.
    add("ucmas", {{"code", "000001"}, {"name", "CARTON"}, {"baseunit", 8}, {"minorunit", 5},
                  {"piece", 12}, {"fpiece", 2}});
    add("ucmas", {{"code", "000002"}, {"name", "BOX"}, {"baseunit", 7}, {"minorunit", 5},
                  {"piece", 12}, {"fpiece", 1}});
    add("mpack", {{"code", "000001"}, {"name", "CARTON PACK"}});
    add("mpack", {{"code", "000002"}, {"name", "BOX & LOOSE"}});
    add("prd", {{"code", "S10001"}, {"name", "SOAP"}});
    add("prd", {{"code", "T10002"}, {"name", "TEA"}});
    add("prd", {{"code", "R10003"}, {"name", "RICE"}});  // no price row: not printed
    add("mprdp", {{"code", "T10002"}, {"f_mpack", "000002"}, {"f_ucmas", "000002"}});
    add("mprdp", {{"code", "S10001"}, {"f_mpack", "000001"}, {"f_ucmas", "000001"}});
    add("mprdp", {{"code", "R10003"}, {"f_mpack", "000001"}, {"f_ucmas", "000001"}});
    add("rate", {{"code", "000000001"}, {"f_mprd", "S10001"}, {"f_mpack", "000001"},
                 {"effdate", "20240401"}, {"svatpaid", 10}});
    add("rate", {{"code", "000000002"}, {"f_mprd", "T10002"}, {"f_mpack", "000002"},
                 {"effdate", "20240501"}, {"svatpaid", 100}});
    add("rate", {{"code", "000000003"}, {"f_mprd", "S10001"}, {"f_mpack", "000001"},
                 {"effdate", "20240601"}, {"svatpaid", 10.5}});
  }
};

TEST_F(RateList, ThreeRowsNewestFirstWithTheUnitRateOfTheMinorUnit) {
  const auto lines = programs::masters::rateListLines(session);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].effdate, "20240601");  // SOAP, newest first
  // 10.5 times 12 is 126, and the older price of 10 times 12 is 120.
  EXPECT_DOUBLE_EQ(lines[0].unitRate, 126);
  EXPECT_DOUBLE_EQ(lines[1].unitRate, 120);
  // TEA's date, 20240501, lies between the two SOAP dates, so the product comes before the date in
  // the sort.
  EXPECT_EQ(lines[2].product, "TEA");
  // 100 / 12 is 8.333..., so the rate must already be rounded to two decimals to pass this
  // near-exact comparison.
  EXPECT_DOUBLE_EQ(lines[2].unitRate, 8.33);

  report::xmlobj writer(session, report::CompanyHeading{"TEST TRADERS", "1 MAIN ROAD", "", "AGRA"});
  const std::string file = printRateList(session, writer);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
  expectGolden(fileText(file), "masrate_ratelist.xml");
}

TEST_F(RateList, APackWithoutAUnitPrintsItsRateAndNoRowsGiveTheMessage) {
  // The walk uses no index order, so that changing f_ucmas cannot move a row within the order
  // skip() follows.
  table("mprdp").setOrder("");
  for (table("mprdp").goTop(); !table("mprdp").eof(); table("mprdp").skip()) table("mprdp").replace("f_ucmas", "");
  for (const auto& line : programs::masters::rateListLines(session)) EXPECT_DOUBLE_EQ(line.unitRate, line.rate);

  engine::Table& rates = table("rate");
  // Each pass goes back to the first row still left, so the loop ends once goTop() finds none. It
  // relies on goTop() passing over deleted rows.
  for (rates.goTop(); !rates.eof(); rates.goTop()) rates.deleteRecord();
  report::xmlobj writer(session, report::CompanyHeading{"TEST TRADERS", "", "", ""});
  EXPECT_EQ(printRateList(session, writer), "");
  EXPECT_EQ(messages(), (programs::masters::testing::Messages{{"Products rate not feeded, Please Check!", "ORV"}}));
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::OpenDocument).empty());
}

}  // namespace
}  // namespace orv::forms::masters

#include "forms/masters/master_list.h"
#include "forms/masters/masrateadd.h"
#include "forms/masters/masrateaddmd.h"
#include "report/xmlobj.h"

namespace orv::forms::masters {
namespace {

using engine::Value;

class PriceScreens : public RateList {
 protected:
  void SetUp() override {
    RateList::SetUp();
    add("stc", {{"code", "T01"}, {"name", "VAT 5"}, {"strate", 5}, {"cst", 2}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "pricemas"}, {"lv", 1}});
  }
  controls::MasterCall& entry(bool addmode, const std::string& code21) {
    handover = {};
    handover.addmode = addmode;
    handover.code21 = code21;
    handover.prdcode21 = "S10001";
    handover.pkcode21 = "000001";
    return call_;
  }
  data::CompanyGlobals& company = data::companyGlobals(session);
  controls::MasterHandover handover;
  controls::MasterCall call_{session, company, handover};
  Shell shell{session, company, menuGlobals(session)};
};

TEST_F(PriceScreens, EntryShowsLiveFiguresAndStoresTheDerivedOnes) {
  masrateadd screen(entry(true, ""));
  EXPECT_EQ(screen.windowTitle().toStdString(), "PRICE OF MODEL :- SOAP CARTON PACK");
  screen.cmbtax->setSeleval("T01");
  screen.categoryChanged();
  EXPECT_DOUBLE_EQ(screen.txtvat->value().asNumber(), 5);
  screen.txtpvatpaid->setValue(Value(105.0));
  screen.txtpuradl->setValue(Value(2.0));
  screen.purchaseFromPaid();
  // 105 / 1.02 = 102.94, and the remaining 2.06 is tax. The add/less of 2 does not enter these
  // live figures.
  EXPECT_DOUBLE_EQ(screen.txtpgross->value().asNumber(), 102.94);  // at the CST rate 2
  EXPECT_DOUBLE_EQ(screen.txtptax->value().asNumber(), 2.06);
  screen.txtsvatpaid->setValue(Value(105.0));
  screen.txtschless->setValue(Value(4.0));
  screen.txtrcvless->setValue(Value(1.0));
  screen.salesFromPaid();
  EXPECT_DOUBLE_EQ(screen.txtsgross->value().asNumber(), 100);
  // 100 less 4 less 1 is 95; 5 percent of that is 4.75, and together they make 99.75.
  EXPECT_DOUBLE_EQ(screen.txtnet->value().asNumber(), 95);
  EXPECT_DOUBLE_EQ(screen.txtstax->value().asNumber(), 4.75);
  EXPECT_DOUBLE_EQ(screen.txtnetpaid->value().asNumber(), 99.75);
  screen.txtsgross->setValue(Value(200.0));
  screen.salesFromGross();
  EXPECT_DOUBLE_EQ(screen.txtsvatpaid->value().asNumber(), 210);
  // The gross of 200 goes with a paid price of 210, so the paid price is put back to 105 before
  // saving. The stored netsv then agrees with 105: a gross of 200 would give 195 net and 204.75
  // with tax.
  screen.txtsvatpaid->setValue(Value(105.0));
  screen.save();
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  EXPECT_EQ(handover.code21, "000000004");
  const engine::Record r = row("rate", "code", "000000004");
  // Here 105 / 1.05 = 100, plus the 2, gives 102, and pv is the 3 left up to 105, unlike the
  // 102.94 and 2.06 shown on the screen.
  EXPECT_DOUBLE_EQ(r.number("pvr"), 102);  // at the tax rate, add/less added
  EXPECT_DOUBLE_EQ(r.number("pv"), 3);
  EXPECT_DOUBLE_EQ(r.number("netsv"), 99.75);
  EXPECT_EQ(r.trimmed("f_mprd"), "S10001");
}

TEST_F(PriceScreens, ListShowsNewestFirstAndGuardsTheDelete) {
  masrate screen(shell);
  // The screen opens on RICE, the first product by name, which has no price to edit.
  EXPECT_FALSE(screen.cmdedit->isEnabled());
  screen.choose("S10001", "000001");
  EXPECT_EQ(screen.rows(), (std::vector<std::string>{"000000003", "000000001"}));
  EXPECT_EQ(screen.current(), "000000003");
  EXPECT_TRUE(screen.cmddel->isEnabled());
  // One batch that refers to the newest price is enough to stop its deletion, even after the user
  // says yes.
  add("BATCH", {{"code", "000000001"}, {"f_mrate", "000000003"}});
  ui.messageAnswers = {MsgAnswer::Yes};
  screen.del();
  EXPECT_EQ(messages(), (programs::masters::testing::Messages{
                            {"Are You Sure to Delete Selected Price", "Confirmation"},
                            {"This Entry Link with 1 Batches ", "Deletion Aborted"}}));
  EXPECT_EQ(screen.rows().size(), 2u);
  screen.choose("R10003", "000001");
  EXPECT_TRUE(screen.rows().empty());
  EXPECT_FALSE(screen.cmdedit->isEnabled());
  EXPECT_FALSE(screen.rateList().empty());  // the rate list does not depend on the choice
}

TEST_F(PriceScreens, MdVersionAddsThroughTheShortScreenAndTheNewestRowComesFirst) {
  // This function runs in place of the dialog's modal loop. The cast to a reference throws if
  // add() opens a screen other than the short one.
  session.part<ModalScreens>().run = [](QDialog& dialog) {
    auto& entry = dynamic_cast<masrateaddmd&>(dialog);
    entry.txtmrp->setValue(Value(30.0));
    entry.txtsprice->setValue(Value(25.0));
    entry.txteffdate->setValue(Value::date("20240901"));
    ASSERT_TRUE(entry.save());
  };
  masrate screen(shell);
  screen.chkmdversion->setChecked(true);
  screen.choose("S10001", "000001");
  screen.add();
  EXPECT_EQ(screen.rows(), (std::vector<std::string>{"000000004", "000000003", "000000001"}));
  EXPECT_EQ(screen.current(), "000000004");
  EXPECT_DOUBLE_EQ(row("rate", "code", "000000004").number("mrp"), 30);
  EXPECT_TRUE(messages().empty());
}

TEST_F(PriceScreens, OpensOnAProductSoAddPricesItAndSaysSoWhenThereIsNone) {
  std::string priced;
  session.part<ModalScreens>().run = [&](QDialog& dialog) {
    priced = dynamic_cast<masrateadd&>(dialog).windowTitle().toStdString();
  };
  {
    // The inner scope destroys this screen before the packs are deleted; the second one is then
    // built on the changed table.
    masrate screen(shell);
    screen.add();
    EXPECT_EQ(priced, "PRICE OF MODEL :- RICE CARTON PACK") << "the first product and pack by name";
  }
  priced.clear();
  engine::Table& packs = table("mprdp");
  for (packs.goTop(); !packs.eof(); packs.skip()) packs.deleteRecord();
  packs.flush();
  // Clears what was logged so far, so the count of 1 below belongs to the second screen alone.
  ui.calls.clear();
  masrate screen(shell);
  screen.add();
  EXPECT_TRUE(priced.empty()) << "nothing to price";
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Wait, "No Product has a Pack to price"), 1);
}

}  // namespace
}  // namespace orv::forms::masters

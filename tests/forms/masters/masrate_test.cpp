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
  if (std::getenv("ORV_UPDATE_GOLDEN")) {
    std::ofstream(file, std::ios::binary) << text;
    return;
  }
  ASSERT_TRUE(fs::exists(file)) << file;
  EXPECT_EQ(fileText(file), text);
}

class RateList : public programs::masters::testing::MastersCompany {
 protected:
  void SetUp() override {
    MastersCompany::SetUp();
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
  EXPECT_DOUBLE_EQ(lines[0].unitRate, 126);
  EXPECT_DOUBLE_EQ(lines[1].unitRate, 120);
  EXPECT_EQ(lines[2].product, "TEA");
  EXPECT_DOUBLE_EQ(lines[2].unitRate, 8.33);

  report::xmlobj writer(session, report::CompanyHeading{"TEST TRADERS", "1 MAIN ROAD", "", "AGRA"});
  const std::string file = printRateList(session, writer);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
  expectGolden(fileText(file), "masrate_ratelist.xml");
}

TEST_F(RateList, APackWithoutAUnitPrintsItsRateAndNoRowsGiveTheMessage) {
  table("mprdp").setOrder("");
  for (table("mprdp").goTop(); !table("mprdp").eof(); table("mprdp").skip()) table("mprdp").replace("f_ucmas", "");
  for (const auto& line : programs::masters::rateListLines(session)) EXPECT_DOUBLE_EQ(line.unitRate, line.rate);

  engine::Table& rates = table("rate");
  for (rates.goTop(); !rates.eof(); rates.goTop()) rates.deleteRecord();
  report::xmlobj writer(session, report::CompanyHeading{"TEST TRADERS", "", "", ""});
  EXPECT_EQ(printRateList(session, writer), "");
  EXPECT_EQ(messages(), (programs::masters::testing::Messages{{"Products rate not feeded, Please Check!", "ORV"}}));
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::OpenDocument).empty());
}

}  // namespace
}  // namespace orv::forms::masters

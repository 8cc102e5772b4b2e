/*
 * Checks the conversion between a typed month/year and a stored expiry date, and then the saving
 * and deleting of serial numbers in BATCH. SerialRules supplies the word used in the messages and
 * decides whether duplicates are compared. A serial without a code is added and gets the next one;
 * a serial with a code is edited in place.
 */
#include "programs/masters/serials.h"

#include <gtest/gtest.h>

#include "products_fixture.h"

namespace orv::programs::masters {
namespace {

using testing::Messages;

TEST(SerialExpiry, LastDayOfTheTypedMonth) {
  const struct {
    const char* typed;
    bool valid;
    // Years are taken as 20yy and the day is the month's last, leap years included: 02/24 is
    // 20240229, 02/25 is 20250228. Blank text is valid and stores no date; a one digit month or
    // another separator is refused.
    const char* stored;
  } cases[] = {{"02/24", true, "20240229"}, {"02/25", true, "20250228"}, {"11/30", true, "20301130"},
               {"01/26", true, "20260131"}, {"04/27", true, "20270430"}, {"12/99", true, "20991231"},
               {"", true, ""},              {"     ", true, ""},         {"13/25", false, ""},
               {"00/25", false, ""},        {"2/25", false, ""},         {"02-25", false, ""},
               {"ab/25", false, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(expiryTextValid(c.typed), c.valid) << c.typed;
    EXPECT_EQ(expiryDate(c.typed), c.stored) << c.typed;
  }
  EXPECT_EQ(expiryText("20240229"), "02/24");
  EXPECT_EQ(expiryText(""), "");
}

class Serials : public testing::MastersCompany {
 protected:
  void SetUp() override {
    MastersCompany::SetUp();
    add("prd", {{"code", "N10001"}, {"name", "NOKIA 1100"}, {"f_mcmpny", "002"}});
    add("prd", {{"code", "S10002"}, {"name", "SAMSUNG"}, {"f_mcmpny", "003"}});
  }
  Serial serial(const std::string& product, const std::string& batch) {
    Serial s;
    s.product = product;
    s.pack = "000000";
    s.batch = batch;
    return s;
  }
  // The members are the label in the messages, whether duplicates are checked, and whether the
  // trade is vehicles.
  SerialRules rules{"IMEI No.", true, false};
};

TEST_F(Serials, BlankAndDuplicateSerialsAreRefusedWithTheirTexts) {
  EXPECT_EQ(saveSerial(session, serial("N10001", "   "), rules), std::nullopt);
  EXPECT_EQ(saveSerial(session, serial("N10001", "AB123"), rules), "000000001");
  // Surrounding spaces and letter case do not make a serial different.
  EXPECT_EQ(saveSerial(session, serial("N10001", "  ab123 "), rules), std::nullopt);
  // The same serial for another product is accepted.
  EXPECT_EQ(saveSerial(session, serial("S10002", "AB123"), rules), "000000002");
  EXPECT_EQ(messages(), (Messages{{"Blank IMEI No. not allowed, Please Check", "ORV::Error"},
                                  {"Duplicate IMEI No. Entered", "ORV:Error"}}));
  EXPECT_EQ(table("BATCH").count(), 2u);
}

TEST_F(Serials, DuplicatesPassWhenNotCheckedExceptForVehicles) {
  ASSERT_TRUE(saveSerial(session, serial("N10001", "CH1"), rules));
  SerialRules unchecked{"Chassis No.", false, false};
  EXPECT_EQ(saveSerial(session, serial("N10001", "ch1"), unchecked), "000000002");
  // The vehicle flag overrides the switched off check.
  SerialRules vehicle{"Chassis No.", false, true};
  EXPECT_EQ(saveSerial(session, serial("N10001", "CH1"), vehicle), std::nullopt);
  EXPECT_EQ(messages(), (Messages{{"Duplicate Chassis No. Entered", "ORV:Error"}}));
}

TEST_F(Serials, EditKeepsThePackTakesTheProductsMakeAndIgnoresItself) {
  Serial s = serial("N10001", "AB1");
  s.expiry = "02/24";
  const auto code = saveSerial(session, s, rules);
  ASSERT_TRUE(code);
  EXPECT_EQ(row("BATCH", "code", *code).date("expiry"), "20240229");
  s.code = *code;
  // Product, pack and expiry all change here; the pack change is ignored while the make follows
  // the new product.
  s.product = "S10002";
  s.pack = "000001";
  s.expiry = "";
  EXPECT_EQ(saveSerial(session, s, rules), code);  // its own serial is no duplicate
  const engine::Record r = row("BATCH", "code", *code);
  EXPECT_EQ(r.trimmed("f_mprd"), "S10002");
  EXPECT_EQ(r.trimmed("f_mcmpny"), "003");
  EXPECT_EQ(r.trimmed("f_mpack"), "000000");
  // An empty date reads back as eight blanks.
  EXPECT_EQ(r.date("expiry"), "        ");
}

TEST_F(Serials, DeleteRefusedWhileAChallanDetailNamesIt) {
  add("BATCH", {{"code", "000000001"}, {"batch", "X"}});
  // One detail line pointing at the serial through f_mbatch is enough to refuse the delete.
  add("topnld", {{"f_mbatch", "000000001"}});
  EXPECT_FALSE(deleteSerial(session, "000000001"));
  EXPECT_EQ(messages(), (Messages{{"This Entry Link with 1 Cash/Credit Challans ", "Deletion Aborted"}}));
}

}  // namespace
}  // namespace orv::programs::masters

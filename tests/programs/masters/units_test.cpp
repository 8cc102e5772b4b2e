/*
 * Exercises saving, reading back and deleting units in the ucmas table of a test company. Each
 * test starts with no units, so codes run from 000001. A refused save returns no code, a refused
 * delete returns false, and the refusals leave their texts in messages(), compared as one ordered
 * list at the end of a test. An edit goes through readUnit first, so that the saved Unit carries
 * its code.
 */
#include "programs/masters/units.h"

#include <gtest/gtest.h>

#include "products_fixture.h"

namespace orv::programs::masters {
namespace {

using testing::Messages;

class Units : public testing::MastersCompany {
 protected:
  // Sets only name and kind; factors, modes and minor kind stay at their defaults, so a test shows
  // just the fields it is about.
  Unit unit(const std::string& name, int kind) {
    Unit u;
    u.name = name;
    u.kind = kind;
    return u;
  }
};

TEST_F(Units, FactorsAndModesAreStoredAsTheEntryNormalisesThem) {
  Unit carton = unit("Carton", 8);
  carton.factor[8] = 12;   // its own kind: always 1
  carton.factor[5] = 12;   // 12 pieces
  carton.factor[3] = 3.5;  // feet, multiplied
  carton.mode[3] = 2;
  const auto code = saveUnit(session, carton);
  ASSERT_EQ(code, "000001");
  const engine::Record r = row("ucmas", "code", "000001");
  EXPECT_DOUBLE_EQ(r.number("cs"), 1);
  EXPECT_DOUBLE_EQ(r.number("piece"), 12);
  EXPECT_DOUBLE_EQ(r.number("dozen"), 1);  // left at 0
  EXPECT_DOUBLE_EQ(r.number("feet"), 3.5);
  EXPECT_EQ(r.number("ffeet"), 2);
  EXPECT_EQ(r.number("fkg"), 1);
  EXPECT_EQ(r.number("minorunit"), 8);  // none chosen: its own kind
}

TEST_F(Units, NamesAreRequiredAndUniqueRespectingCase) {
  EXPECT_EQ(saveUnit(session, unit("  ", 7)), std::nullopt);
  EXPECT_EQ(saveUnit(session, unit("CARTON", 8)), "000001");
  EXPECT_EQ(saveUnit(session, unit("Carton", 8)), "000002");
  // Outer spaces don't count when names are compared: " CARTON " meets 000001, while "Carton"
  // above passed because case does count.
  EXPECT_EQ(saveUnit(session, unit(" CARTON ", 8)), std::nullopt);
  Unit renamed = *readUnit(session, "000002");
  renamed.name = "CARTON";
  EXPECT_EQ(saveUnit(session, renamed), std::nullopt);
  EXPECT_EQ(messages(), (Messages{{"Name can't be left blank ! ", "ORV::Error"},
                                  {"CARTON Already Exists", "Duplicate Entry"},
                                  {"CARTON Already Exists", "Duplicate Entry"}}));
}

// A code given again would make an old reference to 000002, once KG, point to LTR.
TEST_F(Units, DeletedHighestCodeIsNotGivenAgain) {
  ASSERT_EQ(saveUnit(session, unit("BOX", 7)), "000001");
  ASSERT_EQ(saveUnit(session, unit("KG", 2)), "000002");
  ASSERT_TRUE(deleteUnit(session, "000002"));
  EXPECT_EQ(saveUnit(session, unit("LTR", 1)), "000003");
}

TEST_F(Units, FactorsCannotChangeWhilePacksHoldStockInTheUnit) {
  Unit box = unit("BOX", 7);
  box.minorKind = 5;
  box.factor[5] = 10;
  ASSERT_EQ(saveUnit(session, box), "000001");
  // The pack row ties its quantity to the unit through f_ucmas; this nonzero 5.07 is what blocks
  // the two edits below.
  add("mprdp", {{"code", "A10001"}, {"f_mpack", "000000"}, {"f_ucmas", "000001"}, {"qty", 5.07}});

  Unit edited = *readUnit(session, "000001");
  edited.factor[5] = 12;
  EXPECT_EQ(saveUnit(session, edited), std::nullopt);
  // Read again, because the refused edit still holds factor 12; otherwise the minor kind would not
  // be the only change tried.
  edited = *readUnit(session, "000001");
  edited.minorKind = 6;
  EXPECT_EQ(saveUnit(session, edited), std::nullopt);
  EXPECT_EQ(messages(), (Messages{{"Stock exists in 1 Product Packs of this Unit, Factors can't be changed",
                                   "ORV::Error"},
                                  {"Stock exists in 1 Product Packs of this Unit, Factors can't be changed",
                                   "ORV::Error"}}));
  EXPECT_DOUBLE_EQ(row("ucmas", "code", "000001").number("piece"), 10);

  // A new name or mode does not touch the stock's meaning.
  edited = *readUnit(session, "000001");
  edited.name = "BOX OF 10";
  edited.mode[5] = 2;
  EXPECT_EQ(saveUnit(session, edited), "000001");

  // Once the stock is out the factors may change.
  table("mprdp").goTop();
  // The table holds one pack row, so goTop is enough to place the replace on it.
  table("mprdp").replace("qty", 0);
  edited.factor[5] = 12;
  EXPECT_EQ(saveUnit(session, edited), "000001");
  EXPECT_DOUBLE_EQ(row("ucmas", "code", "000001").number("piece"), 12);
}

TEST_F(Units, DeleteRefusedWhileProductsOrLinesNameIt) {
  ASSERT_EQ(saveUnit(session, unit("PCS", 5)), "000001");
  ASSERT_EQ(saveUnit(session, unit("BOX", 7)), "000002");
  ASSERT_EQ(saveUnit(session, unit("DOZ", 6)), "000003");
  add("prd", {{"code", "A10001"}, {"f_ucmas", "000001"}});
  add("prd", {{"code", "A10002"}, {"f_ucmas", "000001"}});
  // One sales line and one job line are counted together, which gives the "2 Entries" of the
  // second message.
  add("twsll", {{"f_ucmas", "000002"}});
  add("tjobl", {{"f_ucmas", "000002"}});
  add("mprdu", {{"code", "A10001"}, {"f_ucmas", "000003"}});
  EXPECT_FALSE(deleteUnit(session, "000001"));
  EXPECT_FALSE(deleteUnit(session, "000002"));
  EXPECT_TRUE(deleteUnit(session, "000003"));  // named by a pack unit row only
  EXPECT_EQ(messages(), (Messages{{"Unit links to 2 Products", "Deletion Aborted"},
                                  {"Unit links to 2 Entries", "Deletion Aborted"}}));
}

}  // namespace
}  // namespace orv::programs::masters

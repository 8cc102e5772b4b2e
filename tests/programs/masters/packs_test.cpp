/*
 * Saves packs by name in an empty company and then asks whether a product's pack is still in use.
 * Rows are put straight into the tables, so each case decides exactly what the lookups can find.
 */
#include "programs/masters/packs.h"

#include <gtest/gtest.h>

#include "products_fixture.h"

namespace orv::programs::masters {
namespace {

using testing::Messages;

class Packs : public testing::MastersCompany {};

TEST_F(Packs, FirstPackAfterTheFixedRowIs000001AndNamesStayUnique) {
  ASSERT_EQ(row("mpack", "code", "000000").trimmed("name"), "Z..Nil");
  EXPECT_EQ(savePack(session, "", "BOX OF 10", 12.5), "000001");
  EXPECT_EQ(savePack(session, "", "LOOSE", 0), "000002");
  // Spaces around the name are cut before the comparison, so this equals LOOSE.
  EXPECT_EQ(savePack(session, "", " LOOSE ", 0), std::nullopt);
  EXPECT_EQ(savePack(session, "000002", "BOX OF 10", 0), std::nullopt);  // rename onto another
  EXPECT_EQ(savePack(session, "000002", "LOOSE", 3), "000002");            // its own name
  EXPECT_DOUBLE_EQ(row("mpack", "code", "000002").number("rate"), 3);
  EXPECT_EQ(messages(), (Messages{{"LOOSE Already Exists", "Duplicate Entry"},
                                  {"BOX OF 10 Already Exists", "Duplicate Entry"}}));
}

TEST_F(Packs, StockAndNamesOfAProductPack) {
  add("mprdp", {{"code", "A10001"}, {"f_mpack", "000001"}, {"qty", 0}});
  EXPECT_FALSE(packHoldsStock(session, "A10001", "000001"));
  EXPECT_EQ(rowsNamingPack(session, "A10001", "000001"), 0);
  add("tpkstk", {{"f_mprd", "A10001"}, {"f_mpack", "000001"}, {"qty", -1}});
  add("tsopl", {{"f_mprd", "A10001"}, {"f_mpack", "000001"}});
  add("twsll", {{"f_mprd", "A10001"}, {"f_mpack", "000002"}});  // another pack
  // The -1 in tpkstk counts as stock: a negative quantity holds the pack too.
  EXPECT_TRUE(packHoldsStock(session, "A10001", "000001"));
  // The tpkstk and tsopl rows make two; the twsll row names pack 000002 and is left out.
  EXPECT_EQ(rowsNamingPack(session, "A10001", "000001"), 2);
  EXPECT_DOUBLE_EQ(packStock(session, "A10001", "000001"), 0);
}

}  // namespace
}  // namespace orv::programs::masters

/*
 * Runs the rules for products, their packs and the units of those packs against an empty company,
 * checking return values, message texts and the rows left behind. A product is saved first, since
 * its code keys the mprdp pack rows and the mprdu unit rows. Tests then plant stock or lines
 * directly in other tables to see which changes are refused. Whether new packs get unit rows
 * depends on how many units exist in ucmas when the product is saved, so the order of that setup
 * matters.
 */
#include "programs/masters/products.h"

#include <gtest/gtest.h>

#include "products_fixture.h"

namespace orv::programs::masters {
namespace {

using testing::Messages;

class Products : public testing::MastersCompany {
 protected:
  // The base SetUp opens the company, so it has to run before rows can be added.
  void SetUp() override {
    MastersCompany::SetUp();
    add("mpack", {{"code", "000001"}, {"name", "BOX"}});
    add("mpack", {{"code", "000002"}, {"name", "LOOSE"}});
  }
  // The qty of 99 is bait: the test of the codes expects 0 in the stored row.
  ProductEntry entry(const std::string& name, std::vector<std::string> packs = {"000001"}) {
    ProductEntry e;
    e.name = name;
    e.packs = std::move(packs);
    e.fields = {{"f_mstcat", "T01"}, {"hsncode", "8517"}, {"lotwise", true}, {"qty", 99}};
    return e;
  }
  int packRows(const std::string& product) {
    return countRows(session, "mprdp", [&](const engine::Record& r) { return r.trimmed("code") == product; });
  }
  // Without minorKind the unit is its own minor unit and no factor is written. With it, the factor
  // goes into the column named after the minor kind: kind 8 with minorKind 5 and factor 12 stores
  // baseunit 8, minorunit 5 and piece 12.
  void addUnit(const std::string& code, const std::string& name, int kind, int minorKind = 0,
               double minorFactor = 1) {
    FieldValues row = {{"code", code}, {"name", name}, {"baseunit", kind}, {"minorunit", minorKind ? minorKind : kind}};
    if (minorKind) row.emplace_back(kFactorName(minorKind), minorFactor);
    add("ucmas", row);
  }
  // The kind is the index into the names, so it must lie between 0 and 9; 5 gives piece.
  static std::string kFactorName(int kind) {
    static const char* names[] = {"", "liter", "kg", "feet", "meter", "piece", "dozen", "box", "cs", "yard"};
    return names[kind];
  }
};

TEST_F(Products, CodesAreTheFirstLetterAndACounterFromRowCountPlus10001) {
  EXPECT_EQ(saveProduct(session, entry("ALPHA"), 1), "A10001");
  EXPECT_EQ(saveProduct(session, entry("beta"), 1), "b10002");  // taken as typed
  add("prd", {{"code", "G10004"}, {"name", "OLD"}});
  table("prd").deleteRecord();
  // Three rows (one deleted) start the counter at 10004, held by the deleted row.
  EXPECT_EQ(saveProduct(session, entry("GAMMA"), 1), "G10005");
  const engine::Record r = row("prd", "code", "A10001");
  EXPECT_EQ(r.trimmed("hsncode"), "8517");
  EXPECT_TRUE(r.logical("lotwise"));
  EXPECT_DOUBLE_EQ(r.number("qty"), 0);  // the running stock is never written here
}

TEST_F(Products, BlankNameNoPackAndDuplicatesFollowTheBusinessType) {
  EXPECT_EQ(saveProduct(session, entry("   "), 1), std::nullopt);
  EXPECT_EQ(saveProduct(session, entry("ALPHA", {}), 1), std::nullopt);
  ProductEntry first = entry("ALPHA");
  first.icode = "P-1";
  ASSERT_EQ(saveProduct(session, first, 1), "A10001");
  // Other trades: same name is a notice, same product code is accepted on add.
  EXPECT_EQ(saveProduct(session, first, 1), "A10002");
  // Vehicles: the product code is refused, the name not compared.
  EXPECT_EQ(saveProduct(session, first, 4), std::nullopt);
  // On edit the product code is refused whatever the trade.
  ProductEntry second = first;
  second.code = "A10002";
  EXPECT_EQ(saveProduct(session, second, 1), std::nullopt);
  // The save that returned A10002 shows the third text and still stores its row; the last two
  // texts come from refused saves.
  EXPECT_EQ(messages(), (Messages{{"Blank Name Not Allowed", "ORV:Error"},
                                  {"Please Select atleast one Pack/Size Type", "ORV::Error"},
                                  {"ALPHA Already Exists", "Duplicate Entry"},
                                  {"P-1 Already Exists", "Duplicate Entry"},
                                  {"P-1 Already Exists", "Duplicate Entry"}}));
}

TEST_F(Products, EditKeepsStockAndUnitOfPacksThatStay) {
  ProductEntry e = entry("ALPHA", {"000001"});
  const auto code = saveProduct(session, e, 1);
  ASSERT_TRUE(code);
  engine::Table& packs = table("mprdp");
  packs.goTop();
  packs.replace({{"qty", 5.07}, {"f_ucmas", "000009"}});
  // The record number proves later that the same row stayed in place; deleting it and adding a new
  // one would lose its stock and unit.
  const std::uint32_t recno = packs.recno();

  e.code = *code;
  e.packs = {"000001", "000002"};
  ASSERT_EQ(saveProduct(session, e, 1), code);
  EXPECT_EQ(packRows(*code), 2);
  packs.go(recno);
  EXPECT_FALSE(packs.deleted());
  EXPECT_DOUBLE_EQ(packs.number("qty"), 5.07);
  EXPECT_EQ(packs.trimmed("f_ucmas"), "000009");
}

TEST_F(Products, UntickingAPackIsRefusedWhileItHoldsStockOrIsNamed) {
  ProductEntry e = entry("ALPHA", {"000001", "000002"});
  e.code = *saveProduct(session, e, 1);
  const std::string code = e.code;
  e.packs = {"000002"};

  // Each case puts one row naming the pack in another table. The tpkstk row blocks even with qty
  // 0, because it is counted as an entry, while the BATCH row with qty 1 gets the stock text.
  const struct {
    const char* what;
    const char* alias;
    FieldValues row;
    const char* message;
  } cases[] = {
      {"purchase line", "tpurl", {{"f_mprd", code}, {"f_mpack", "000001"}},
       "Cant Move !! This Pack/Size links to [ 1] Purchase Entries "},
      {"sales line", "twsll", {{"f_mprd", code}, {"f_mpack", "000001"}},
       "Cant Move !! This Pack/Size links to [ 1] Sales Entries "},
      {"challan line", "topenl", {{"f_mprd", code}, {"f_mpack", "000001"}},
       "Cant Move !! This Pack/Size links to [ 1] Entries "},
      {"branch pack stock", "tpkstk", {{"f_mprd", code}, {"f_mpack", "000001"}, {"qty", 0}},
       "Cant Move !! This Pack/Size links to [ 1] Entries "},
      {"serial stock", "BATCH", {{"f_mprd", code}, {"f_mpack", "000001"}, {"qty", 1}},
       "Cant Move !! This Pack/Size holds Stock "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui.calls.clear();
    add(c.alias, c.row);
    EXPECT_EQ(saveProduct(session, e, 1), std::nullopt);
    EXPECT_EQ(messages(), (Messages{{c.message, "ORV::Error"}}));
    // One refused pack refuses the whole save, so both pack rows are still there.
    EXPECT_EQ(packRows(code), 2);
    // The row goes again so that the next case finds only its own.
    table(c.alias).deleteRecord();
  }
  // The pack row's own stock.
  ui.calls.clear();
  engine::Table& packs = table("mprdp");
  // Even 0.01 in the pack row's own qty is enough to refuse.
  for (packs.goTop(); !packs.eof(); packs.skip())
    if (packs.trimmed("f_mpack") == "000001") packs.replace("qty", 0.01);
  EXPECT_FALSE(unselectPackAllowed(session, code, "000001"));
  for (packs.goTop(); !packs.eof(); packs.skip())
    if (packs.trimmed("f_mpack") == "000001") packs.replace("qty", 0);
  // Nothing left: the pack leaves.
  EXPECT_EQ(saveProduct(session, e, 1), code);
  EXPECT_EQ(packRows(code), 1);
}

TEST_F(Products, SingleUnitCompanyGivesNewPacksTheirUnitRow) {
  // PCS is the only unit added to ucmas, which makes this a single unit company.
  addUnit("000001", "PCS", 5);
  const auto code = saveProduct(session, entry("ALPHA", {"000001", "000002"}), 1);
  ASSERT_TRUE(code);
  EXPECT_EQ(row("mprdp", "f_mpack", "000002").trimmed("f_ucmas"), "000001");
  // One mprdu row per pack, each with that unit and round off 0.
  EXPECT_EQ(countRows(session, "mprdu", [&](const engine::Record& r) {
              return r.trimmed("code") == *code && r.trimmed("baseunit") == "000001" && r.number("stkround") == 0;
            }),
            2);
  // Two units: no unit rows and no base unit.
  addUnit("000002", "BOX", 7);
  const auto other = saveProduct(session, entry("BETA"), 1);
  EXPECT_EQ(countRows(session, "mprdu", [&](const engine::Record& r) { return r.trimmed("code") == *other; }), 0);
  EXPECT_EQ(row("mprdp", "code", *other).trimmed("f_ucmas"), "");
}

// With stkround 1 a factor of 10 holds, since 10 > 9, but 11 does not, since 10 > 10 is false.
// With 7, a factor of 99999 passes and 100001 is refused, so its limit lies far below 10 to the
// power of 7.
TEST(StockRounding, TenToItsPowerMustBeAboveTheFactorLessOne) {
  const struct {
    int stkround;
    double factor;
    bool holds;
  } cases[] = {{1, 10, true},  {1, 11, false}, {0, 12, false}, {2, 12, true}, {2, 100, true},
               {2, 101, false}, {7, 99999, true}, {7, 100001, false}, {0, 0, true}, {3, 1000, true}};
  for (const auto& c : cases)
    EXPECT_EQ(stkroundHoldsFactor(c.stkround, c.factor), c.holds) << c.stkround << " / " << c.factor;
}

class PackUnitsEntry : public Products {
 protected:
  // Five units are added before the product is saved, so that save creates no mprdu rows and the
  // rows counted later come from savePackUnits.
  void SetUp() override {
    Products::SetUp();
    addUnit("000001", "CARTON", 8, 5, 12);  // 12 pieces
    addUnit("000002", "PCS", 5);
    addUnit("000003", "KG", 2);
    addUnit("000004", "GRAM", 2);
    addUnit("000005", "BOX", 7);
    product = *saveProduct(session, entry("ALPHA"), 1);
  }
  PackUnits units(std::string base, int stkround, std::vector<std::string> selected) {
    return {product, "000001", std::move(base), stkround, std::move(selected)};
  }
  std::string product;
};

TEST_F(PackUnitsEntry, RefusalsOfTheSaveWithTheirTexts) {
  EXPECT_FALSE(savePackUnits(session, units("000003", 2, {})));
  // KG and GRAM are both kind 2, and two selected units may not share a kind.
  EXPECT_FALSE(savePackUnits(session, units("000003", 2, {"000003", "000004"})));
  // A carton is 12 pieces, so up to 11 loose pieces must fit in the round off digits: 10 to the
  // power of 1 is not above 11, while 100 would be.
  EXPECT_FALSE(savePackUnits(session, units("000001", 1, {"000001", "000002"})));
  EXPECT_FALSE(savePackUnits(session, units("000001", 0, {"000001", "000002"})));
  EXPECT_EQ(messages(), (Messages{{"Please Select atleast one Unit Type", "ORV::Error"},
                                  {"Cant Save!!, Selected 2 units are of the same base unit type", "ORV::Error"},
                                  {"Round Off Stock Upto 1 can't hold 11 minor units, Please Check", "ORV::Error"},
                                  {"Round Off Stock Upto 0 can't hold 11 minor units, Please Check", "ORV::Error"}}));
  // None of the refused saves wrote a unit row.
  EXPECT_EQ(table("mprdu").count(), 0u);
}

TEST_F(PackUnitsEntry, SaveReplacesTheRowsAndSetsTheBaseUnitOfThePack) {
  // One kilogram unit with a box and a carton: accepted; the base unit
  // need not be among the selected units.
  ASSERT_TRUE(savePackUnits(session, units("000003", 7, {"000004", "000005", "000001"})));
  EXPECT_EQ(row("mprdp", "code", product).trimmed("f_ucmas"), "000003");
  // Three rows, one for each selected unit, carry the base unit and round off of the request.
  EXPECT_EQ(countRows(session, "mprdu", [&](const engine::Record& r) {
              return r.trimmed("code") == product && r.trimmed("baseunit") == "000003" && r.number("stkround") == 7;
            }),
            3);
  ASSERT_TRUE(savePackUnits(session, units("000001", 2, {"000001", "000002"})));
  // Two rows rather than five: the earlier three are replaced.
  EXPECT_EQ(countRows(session, "mprdu", [&](const engine::Record& r) { return r.trimmed("code") == product; }), 2);
}

TEST_F(PackUnitsEntry, BaseUnitAndRoundOffStayWhileThePackHoldsStock) {
  ASSERT_TRUE(savePackUnits(session, units("000001", 2, {"000001", "000002"})));
  engine::Table& packs = table("mprdp");
  packs.goTop();
  packs.replace("qty", 3.05);
  // Here the base unit differs and in the next call the round off; either is refused while qty is
  // 3.05.
  EXPECT_FALSE(savePackUnits(session, units("000005", 2, {"000005", "000002"})));
  EXPECT_FALSE(savePackUnits(session, units("000001", 3, {"000001", "000002"})));
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Stock exists for this Pack, Base Unit and Round Off can't be changed"), 2);
  // Units may still be added while base unit and round-off stay.
  EXPECT_TRUE(savePackUnits(session, units("000001", 2, {"000001", "000002", "000003"})));
  EXPECT_EQ(row("mprdp", "code", product).trimmed("f_ucmas"), "000001");
  EXPECT_DOUBLE_EQ(row("mprdp", "code", product).number("qty"), 3.05);
}

TEST_F(PackUnitsEntry, UnitRowsOfAPackNamedByLinesAreKept) {
  ASSERT_TRUE(savePackUnits(session, units("000001", 2, {"000001", "000002"})));
  auto rowsOfPack = [&] {
    return countRows(session, "mprdu",
                     [&](const engine::Record& r) { return r.trimmed("code") == product && r.trimmed("f_mpack") == "000001"; });
  };
  struct Case {
    const char* alias;
    const char* text;
  };
  // Each table has its own text. The lines are deleted at the end of a pass so that the next table
  // is tested alone.
  for (const Case c : {Case{"twsll", "Cant Delete!!, Sales Entry exist for this Pack"},
                       Case{"tpurl", "Cant Delete!!, Purchase Entry exist for this Pack"}}) {
    add(c.alias, {{"f_mprd", product}, {"f_mpack", "000001"}});
    ui.calls.clear();
    EXPECT_FALSE(deletePackUnits(session, product, "000001")) << c.alias;
    EXPECT_EQ(messages(), (Messages{{c.text, "Deletion Aborted"}}));
    EXPECT_EQ(rowsOfPack(), 2);
    engine::Table& lines = table(c.alias);
    for (lines.goTop(); !lines.eof(); lines.skip()) lines.deleteRecord();
    lines.flush();
  }
  EXPECT_TRUE(deletePackUnits(session, product, "000001"));
  EXPECT_EQ(rowsOfPack(), 0);
}

TEST_F(Products, DeleteSearchesLinesThenRefusesWhileStockIsHeld) {
  const std::string code = *saveProduct(session, entry("ALPHA"), 1);
  add("topenl", {{"f_mprd", code}});
  EXPECT_FALSE(deleteProduct(session, code));
  table("topenl").deleteRecord();
  add("tjobl", {{"f_mprd", code}});
  add("tjobl", {{"f_mprd", code}});
  EXPECT_FALSE(deleteProduct(session, code));
  // The filter is cleared so that the loop below sees both lines.
  table("tjobl").setFilter({});
  // Each pass goes back to the first row; deleted rows are passed over, so the loop ends at eof
  // once both are gone.
  for (table("tjobl").goTop(); !table("tjobl").eof(); table("tjobl").goTop()) table("tjobl").deleteRecord();
  add("tbrstk", {{"f_mprd", code}, {"qty", 2}});
  EXPECT_FALSE(deleteProduct(session, code));
  // A stock row with qty 0 no longer blocks the delete.
  table("tbrstk").replace("qty", 0);
  EXPECT_EQ(messages(), (Messages{{"This Entry Link with 1 Challans", "Deletion Aborted"},
                                  {"This Entry Link with 2 Job Cards", "Deletion Aborted"},
                                  {"Stock of this Product is not Zero, Cant Delete", "Deletion Aborted"}}));
  add("mprdu", {{"code", code}, {"f_mpack", "000001"}});
  add("tpkstk", {{"f_mprd", code}, {"f_mpack", "000001"}});
  EXPECT_TRUE(deleteProduct(session, code));
  // The delete takes the product's rows in the pack, unit and stock tables with it, so none remain
  // under a code that no longer exists.
  for (const char* alias : {"prd", "mprdp", "mprdu", "tpkstk", "tbrstk"}) EXPECT_EQ(table(alias).count(), 0u) << alias;
}

TEST_F(Products, SalesLinesAreSearchedFirst) {
  const std::string code = *saveProduct(session, entry("ALPHA"), 1);
  add("tpurl", {{"f_mprd", code}});
  add("twsll", {{"f_mprd", code}});
  add("twsll", {{"f_mprd", code}});
  EXPECT_FALSE(deleteProduct(session, code));
  // The search stops at the first table with lines: the tpurl line was added first, but only the
  // two sales lines are reported.
  EXPECT_EQ(messages(), (Messages{{"This Entry Link with 2 Sales Invoices", "Deletion Aborted"}}));
}

}  // namespace
}  // namespace orv::programs::masters

/*
 * Tests the product list: its order, the panel beside it, search, filters, deletion and the rights
 * behind its buttons. SetUp writes four products and the masters they refer to, so that each test
 * can predict which product stands on which row. Moving the current row refills the panel and the
 * pack and unit lists, while a filter takes effect when rebuild() is called. The business type is
 * put in the company globals before a screen is built, since the screen shows different
 * particulars for each trade.
 */
#include "forms/masters/masprd.h"

#include <gtest/gtest.h>

#include "forms/masters/master_list.h"
#include "forms/masters/masprdadd.h"
#include "programs/masters/products_fixture.h"

namespace orv::forms::masters {
namespace {

using programs::masters::testing::Messages;

class ProductList : public programs::masters::testing::MastersCompany {
 protected:
  void SetUp() override {
    MastersCompany::SetUp();
    add("cmp", {{"code", "001"}, {"name", "NOKIA"}});
    add("cmp", {{"code", "002"}, {"name", "SAMSUNG"}});
    add("mpack", {{"code", "000001"}, {"name", "BOX"}});
    add("ucmas", {{"code", "000001"}, {"name", "PCS"}, {"baseunit", 5}});
    // The four products go in as D, A, C, B, so a list in the order of entry would fail.
    add("prd", {{"code", "D10001"}, {"name", "DELTA"}, {"icode", "D-4"}, {"f_mcmpny", "001"}, {"agcommtyp", 2},
                {"lotwise", true}, {"hsncode", "851712"}});
    // ALPHA has the unit and, further down, the pack and pack unit; the other three have none,
    // which the empty pack list of DELTA relies on.
    add("prd", {{"code", "A10002"}, {"name", "ALPHA"}, {"icode", "A-1"}, {"f_mcmpny", "002"}, {"f_ucmas", "000001"}});
    add("prd", {{"code", "C10003"}, {"name", "CHARLIE"}, {"icode", "C-3"}, {"f_mcmpny", "001"}, {"hsncode", "8517"}});
    add("prd", {{"code", "B10004"}, {"name", "BRAVO"}, {"icode", "B-2"}, {"f_mcmpny", "002"}});
    add("mprdp", {{"code", "A10002"}, {"f_mpack", "000001"}});
    add("mprdu", {{"code", "A10002"}, {"f_mpack", "000001"}, {"f_ucmas", "000001"}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "prdmas"}, {"lv", 1}});
    data::companyGlobals(session).BUSSTYPE = 1;
  }
  Shell shell{session, data::companyGlobals(session), menuGlobals(session)};
};

TEST_F(ProductList, ListsByNameWithThePanelOfTheCurrentProduct) {
  masprd screen(shell);
  EXPECT_EQ(screen.products(), (std::vector<std::string>{"A10002", "B10004", "C10003", "D10001"}));
  EXPECT_EQ(screen.current(), "A10002");
  EXPECT_EQ(screen.panel("Make"), "SAMSUNG");
  EXPECT_EQ(screen.panel("Base Unit"), "PCS");
  EXPECT_EQ(screen.panel("Type"), "PER PCS");
  EXPECT_EQ(screen.packTypes(), (std::vector<std::string>{"BOX"}));
  EXPECT_EQ(screen.unitTypes(), (std::vector<std::string>{"PCS"}));
  screen.setCurrent(3);
  // DELTA was stored with agcommtyp 2, shown as a percentage; ALPHA has none set and reads PER
  // followed by its unit.
  EXPECT_EQ(screen.panel("Type"), "%");
  EXPECT_EQ(screen.panel("Wise Stock"), "Yes");
  EXPECT_TRUE(screen.packTypes().empty());
}

TEST_F(ProductList, MedicalTradeHidesTheSerialAndEtopParticulars) {
  data::companyGlobals(session).BUSSTYPE = 3;
  masprd screen(shell);
  for (const char* caption : {"Wise Stock", "Etop", "Purchase %", "Service Product", "Unit Weight"})
    EXPECT_EQ(screen.panel(caption), "") << caption;
  // The panel is filled for ALPHA, so the blanks above come from hidden captions and not from an
  // empty panel.
  EXPECT_EQ(screen.panel("Name"), "ALPHA");
}

TEST_F(ProductList, SearchAndFiltersKeepTheirPlace) {
  masprd screen(shell);
  // The second argument picks the column: false searches by name, true by the product code in
  // icode.
  screen.search("CH", false);
  EXPECT_EQ(screen.current(), "C10003");
  // A search without a match leaves the current row where it was.
  screen.search("Z-", true);  // no product code begins so
  EXPECT_EQ(screen.current(), "C10003");
  screen.search("B-", true);
  EXPECT_EQ(screen.current(), "B10004");
  // Row 3 will lie beyond the end once the make filter leaves two products.
  screen.setCurrent(3);
  screen.chkmake->setChecked(true);
  screen.cmbmake->setSeleval("001");
  screen.rebuild();
  EXPECT_EQ(screen.products(), (std::vector<std::string>{"C10003", "D10001"}));
  EXPECT_EQ(screen.current(), "D10001");  // the last row of the shorter list
  screen.chkhsn->setChecked(true);
  // Works on top of the make filter and needs the full code: CHARLIE with 8517 drops out, DELTA
  // with 851712 stays.
  screen.txthsn->setValue(engine::Value("851712"));
  screen.rebuild();
  EXPECT_EQ(screen.products(), (std::vector<std::string>{"D10001"}));
}

TEST_F(ProductList, DeleteAsksThenSearchesAndRemovesTheRows) {
  // One sales line names BRAVO, which is enough to abort its deletion after the Yes.
  add("twsll", {{"f_mprd", "B10004"}});
  masprd screen(shell);
  screen.setCurrent(1);  // BRAVO
  ui.messageAnswers = {MsgAnswer::Yes};
  screen.del();
  screen.setCurrent(0);  // ALPHA
  // Answering No ends the deletion at the question, so all four products are still listed.
  ui.messageAnswers = {MsgAnswer::No};
  screen.del();
  EXPECT_EQ(screen.products().size(), 4u);
  ui.messageAnswers = {MsgAnswer::Yes};
  screen.del();
  EXPECT_EQ(messages(), (Messages{{"Are You Sure to Delete BRAVO", "Confirmation"},
                                  {"This Entry Link with 1 Sales Invoices", "Deletion Aborted"},
                                  {"Are You Sure to Delete ALPHA", "Confirmation"},
                                  {"Are You Sure to Delete ALPHA", "Confirmation"}}));
  EXPECT_EQ(screen.products(), (std::vector<std::string>{"B10004", "C10003", "D10001"}));
  // ALPHA was on row 0, and the product that moved up into its place becomes current.
  EXPECT_EQ(screen.current(), "B10004");
  // The pack and unit rows belonged to ALPHA and go with it.
  EXPECT_EQ(table("mprdp").count(), 0u);
  EXPECT_EQ(table("mprdu").count(), 0u);
}

TEST_F(ProductList, ButtonsCheckTheRightsOfPrdmas) {
  // Puts the table on its first row, the one whose level the replace below changes.
  table("udata").goTop();
  table("udata").replace("lv", 5);  // view only
  masprd screen(shell);
  screen.del();
  screen.add();
  EXPECT_EQ(messages(), (Messages{{"You are not authorized", "Authorization"},
                                  {"You are not authorized", "Authorization"}}));
  EXPECT_EQ(screen.products().size(), 4u);
}

TEST_F(ProductList, AddOpensTheEntryForTheListAndRebuildsAfterIt) {
  std::vector<std::string> opened;
  session.part<ModalScreens>().run = [&](QDialog& dialog) {
    auto& entry = dynamic_cast<masprdadd&>(dialog);
    opened.push_back(entry.txtname->value().asText());  // a new product starts blank
    entry.txtname->setValue(engine::Value("ECHO"));
    // A product is not saved without a pack, so the first one on offer is selected.
    entry.lstavailable->setCurrentRow(0);
    entry.selectPack();
    ASSERT_TRUE(entry.save());
  };
  masprd screen(shell);
  screen.add();
  EXPECT_EQ(opened, (std::vector<std::string>{""}));
  EXPECT_EQ(screen.products().size(), 5u);
  // The code is the first letter of the name and a number that runs on across all letters: after
  // B10004, ECHO becomes E10005.
  EXPECT_EQ(screen.products().back(), "E10005");
}

}  // namespace
}  // namespace orv::forms::masters

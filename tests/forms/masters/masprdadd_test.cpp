/*
 * Covers the product entry screen and the pack entry and pack list that work with it. Every entry
 * gets its mode, code and origin through the shared handover, which call() sets before the screen
 * is built, and the new code comes back the same way. With frmmaster true an add stays open for
 * the next entry, while with false it closes after one save; an edit closes either way. Packs move
 * between an available and a selected list, and a product needs at least one selected. The
 * business type must be set before construction, because it decides which boxes are shown.
 */
#include "forms/masters/masprdadd.h"

#include <gtest/gtest.h>

#include "forms/masters/maspackadd.h"
#include "forms/masters/master_list.h"
#include "programs/masters/products_fixture.h"

namespace orv::forms::masters {
namespace {

using engine::Value;
using programs::masters::testing::Messages;

class ProductEntryScreen : public programs::masters::testing::MastersCompany {
 protected:
  void SetUp() override {
    MastersCompany::SetUp();
    add("mpack", {{"code", "000001"}, {"name", "BOX"}});
    add("mpack", {{"code", "000002"}, {"name", "LOOSE"}});
    add("stc", {{"code", "T01"}, {"name", "GST 5"}});
    add("stc", {{"code", "T02"}, {"name", "GST 12"}});
  }
  // Sets only the three fields the tests vary and hands out the same call_ each time, so a later
  // call() changes what an open screen shares with it.
  controls::MasterCall& call(bool addmode, const std::string& code21, bool frmmaster) {
    handover.addmode = addmode;
    handover.code21 = code21;
    handover.frmmaster = frmmaster;
    return call_;
  }
  // Selects by the visible name, since the list's order changes as packs are added or moved. A
  // name not on offer leaves the current row as it was, so callers must pass one that is still in
  // the available list.
  void choosePack(masprdadd& screen, const std::string& name) {
    for (int i = 0; i < screen.lstavailable->count(); ++i)
      if (screen.lstavailable->item(i)->text().toStdString() == name) screen.lstavailable->setCurrentRow(i);
    screen.selectPack();
  }
  data::CompanyGlobals& company = data::companyGlobals(session);
  controls::MasterHandover handover;
  controls::MasterCall call_{session, company, handover};
};

TEST_F(ProductEntryScreen, AddFromADropDownSavesOneProductAndClosesWithItsCode) {
  masprdadd screen(call(true, ",,,", false));
  screen.txtname->setValue(Value("ALPHA 10"));
  screen.cmbtax->setSeleval("T02");
  screen.txthsn->setValue(Value("8517"));
  choosePack(screen, "LOOSE");
  EXPECT_EQ(screen.selectedPacks(), (std::vector<std::string>{"000002"}));
  ASSERT_TRUE(screen.save());
  // Built from the first letter of the name and a running number, which starts at 10001.
  EXPECT_EQ(handover.code21, "A10001");
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  const engine::Record r = row("prd", "code", "A10001");
  EXPECT_EQ(r.trimmed("f_mstcat"), "T02");
  EXPECT_EQ(r.trimmed("hsncode"), "8517");
  // The box was left on its first entry, index 0, which is stored as 1.
  EXPECT_EQ(r.number("rateon"), 1);
  EXPECT_EQ(row("mprdp", "code", "A10001").trimmed("f_mpack"), "000002");
}

TEST_F(ProductEntryScreen, AddStartsBlankSaysSavedAndStartsBlankAgainForTheNext) {
  // The product added last has another tax category, a product code, an
  // HSN code, flags and a pack: none of it reaches a new product.
  add("prd", {{"code", "Z10001"}, {"name", "ZETA"}, {"icode", "ZX1"}, {"hsncode", "8504"}, {"f_mstcat", "T01"},
              {"servprd", true}, {"rateon", 2}, {"agcomm", 1.5}});
  add("mprdp", {{"code", "Z10001"}, {"f_mpack", "000001"}});
  masprdadd screen(call(true, "", true));
  for (controls::txt* box : {screen.txtname, screen.txticode, screen.txthsn, screen.txtpack})
    EXPECT_EQ(box->value().asText(), "") << box->objectName().toStdString();
  EXPECT_DOUBLE_EQ(screen.txtagcomm->value().asNumber(), 0);
  EXPECT_FALSE(screen.chkservprd->isChecked());
  EXPECT_EQ(screen.cmbrateon->currentIndex(), 0);
  // Names sort as text, so GST 12 comes before GST 5 and T02 is the first row.
  EXPECT_EQ(screen.cmbtax->seleval(), "T02") << "the list's first row by name, not the last product's T01";
  EXPECT_TRUE(screen.selectedPacks().empty());
  EXPECT_EQ(screen.lblsaved->text(), "");

  // The outer spaces are dropped before saving, as the Saved label below shows.
  screen.txtname->setValue(Value(" ALPHA "));
  screen.cmbtax->setSeleval("T01");
  choosePack(screen, "BOX");
  ASSERT_TRUE(screen.save());
  EXPECT_NE(screen.result(), QDialog::Accepted);
  // The number follows Z10001 although the letter differs: the count is shared by all first
  // letters.
  EXPECT_EQ(handover.code21, "A10002");
  EXPECT_EQ(screen.lblsaved->text(), "ALPHA Saved");
  EXPECT_EQ(row("prd", "code", "A10002").trimmed("f_mstcat"), "T01");
  // The next product starts blank again: saved as it stands it is refused.
  EXPECT_EQ(screen.txtname->value().asText(), "");
  EXPECT_TRUE(screen.selectedPacks().empty());
  // Only the name is given, so the save fails for want of a pack. The pack chosen for ALPHA must
  // not have been carried over.
  screen.txtname->setValue(Value("BETA"));
  EXPECT_FALSE(screen.save());
  EXPECT_EQ(messages(), (Messages{{"Please Select atleast one Pack/Size Type", "ORV::Error"}}));
  // A refusal does not clear the label; it still speaks of the last product that was saved.
  EXPECT_EQ(screen.lblsaved->text(), "ALPHA Saved");
}

TEST_F(ProductEntryScreen, EveryCaptionShownHasItsBoxAndTheBusinessTypeChoosesThem) {
  struct Case {
    int busstype;
    const char* caption;
    bool shown;
  } cases[] = {
      {0, "Rate On", true},           {0, "Margin on E Top", false},   {0, "Round Off Stock Upto", false},
      {0, "Unit Weight", false},      {0, "Purchase Rate On", false},  {1, "Margin on E Top", true},
      {1, "Round Off Stock Upto", true}, {1, "Unit Weight", false},    {2, "Unit Weight", true},
      {2, "Purchase Rate On", true},  {2, "Round Off Stock Upto", false}, {4, "Unit Weight", false},
      {4, "Purchase Rate On", false}, {4, "HSN Code", true},
  };
  for (const Case& k : cases) {
    // Set before the screen is constructed, and a new screen is built for each case, because the
    // rows are chosen at that point.
    company.BUSSTYPE = k.busstype;
    masprdadd screen(call(true, "", false));
    EXPECT_EQ(screen.rowShown(k.caption), k.shown) << "type " << k.busstype << ", " << k.caption;
  }
  // Business type 1 types both margins and the round-off, and they are stored.
  company.BUSSTYPE = 1;
  masprdadd screen(call(true, "", false));
  screen.txtname->setValue(Value("TOPUP"));
  screen.chketop->setChecked(true);
  screen.txtmarginp->setValue(Value(2.5));
  screen.txtmargin->setValue(Value(3.25));
  screen.txtstkround->setValue(Value(3.0));
  choosePack(screen, "LOOSE");
  ASSERT_TRUE(screen.save());
  const engine::Record r = row("prd", "code", "T10001");
  EXPECT_TRUE(r.logical("etop"));
  EXPECT_DOUBLE_EQ(r.number("marginp"), 2.5);
  EXPECT_DOUBLE_EQ(r.number("margin"), 3.25);
  EXPECT_DOUBLE_EQ(r.number("stkround"), 3);
}

TEST_F(ProductEntryScreen, EditRefusesToDropAPackALineNamesAndKeepsItsStock) {
  add("prd", {{"code", "A10001"}, {"name", "ALPHA"}, {"f_mstcat", "T01"}});
  // The qty and f_ucmas of a pack line are not touched in this test, so saving must carry them
  // over.
  add("mprdp", {{"code", "A10001"}, {"f_mpack", "000001"}, {"qty", 4.5}, {"f_ucmas", "000003"}});
  // One purchase line with this product and pack is what blocks taking the pack off.
  add("tpurl", {{"f_mprd", "A10001"}, {"f_mpack", "000001"}});
  masprdadd screen(call(false, "A10001", true));
  EXPECT_EQ(screen.txtname->value().asText(), "ALPHA");
  EXPECT_EQ(screen.cmbtax->seleval(), "T01");
  screen.lstselected->setCurrentRow(0);
  // The refusal leaves BOX selected, and the count in its message is padded to two places: [ 1].
  screen.unselectPack();
  EXPECT_EQ(screen.selectedPacks(), (std::vector<std::string>{"000001"}));
  EXPECT_EQ(messages(),
            (Messages{{"Cant Move !! This Pack/Size links to [ 1] Purchase Entries ", "ORV::Error"}}));
  choosePack(screen, "LOOSE");
  ASSERT_TRUE(screen.save());
  // Closes even with frmmaster true, as there is no next product to enter after an edit.
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  // Adding LOOSE and saving keeps what the BOX line held before.
  EXPECT_DOUBLE_EQ(row("mprdp", "f_mpack", "000001").number("qty"), 4.5);
  EXPECT_EQ(row("mprdp", "f_mpack", "000001").trimmed("f_ucmas"), "000003");
}

TEST_F(ProductEntryScreen, BusinessTypesChooseTheFields) {
  company.BUSSTYPE = 4;
  add("prd", {{"code", "H10001"}, {"name", "HERO"}, {"icode", "HX1"}, {"comps1", "SALOON"}, {"wbase", 2400},
              {"dozwght", 1250.5}});
  {
    masprdadd screen(call(false, "H10001", true));
    EXPECT_TRUE(screen.vehiclePanelShown());
    EXPECT_TRUE(screen.chketop->isHidden());
    EXPECT_EQ(screen.vehicle.at("comps1")->value().asText(), "SALOON");
    EXPECT_DOUBLE_EQ(screen.vehicle.at("wbase")->value().asNumber(), 2400);
    // The gross weight is the vehicle panel's, stored in the weight field.
    EXPECT_DOUBLE_EQ(screen.vehicle.at("dozwght")->value().asNumber(), 1250.5);
    screen.vehicle.at("dozwght")->setValue(Value(1310.25));
    choosePack(screen, "BOX");
    ASSERT_TRUE(screen.save());
    EXPECT_DOUBLE_EQ(row("prd", "code", "H10001").number("dozwght"), 1310.25);
  }
  {
    masprdadd screen(call(true, "", false));
    EXPECT_EQ(screen.txticode->value().asText(), "");
    screen.txtname->setValue(Value("HERO 2"));
    // HX1 with a trailing space still clashes with the code of HERO, and the message shows it
    // trimmed.
    screen.txticode->setValue(Value("HX1 "));
    choosePack(screen, "BOX");
    EXPECT_FALSE(screen.save());
    EXPECT_EQ(messages(), (Messages{{"HX1 Already Exists", "Duplicate Entry"}}));
  }
  company.BUSSTYPE = 1;
  masprdadd screen(call(true, "", false));
  EXPECT_FALSE(screen.vehiclePanelShown());
  EXPECT_FALSE(screen.chketop->isHidden());
  // chkigpur depends on chklotwise, so the order matters: with lotwise on it can be ticked, and
  // taking lotwise off both clears and disables it.
  screen.chklotwise->setChecked(true);
  screen.chkigpur->setChecked(true);
  screen.chklotwise->setChecked(false);
  EXPECT_FALSE(screen.chkigpur->isChecked());
  EXPECT_FALSE(screen.chkigpur->isEnabled());
}

TEST_F(ProductEntryScreen, PackEntryFromTheListStaysOpenKeepingTheRate) {
  maspackadd packs(call(true, "", true));
  packs.txtname->setValue(Value("JAR"));
  packs.txtrate->setValue(Value(12.5));
  ASSERT_TRUE(packs.save());
  // Pack codes are six digits counted up from the last one: 000002 is followed by 000003.
  EXPECT_EQ(handover.code21, "000003");
  EXPECT_EQ(packs.txtname->value().asText(), "");
  // After a save in add mode the name is blank for the next pack, but the rate stays to be used
  // again.
  EXPECT_DOUBLE_EQ(packs.txtrate->value().asNumber(), 12.5);
  packs.txtname->setValue(Value("BOX"));
  EXPECT_FALSE(packs.save());
  EXPECT_EQ(messages(), (Messages{{"BOX Already Exists", "Duplicate Entry"}}));
  maspackadd edit(call(false, "000002", true));
  EXPECT_EQ(edit.txtname->value().asText(), "LOOSE");
  // Saving LOOSE under its own name is no duplicate: the check must not count the row being
  // edited.
  ASSERT_TRUE(edit.save());
  EXPECT_EQ(edit.result(), QDialog::Accepted);
}

TEST_F(ProductEntryScreen, NewPackFromTheDotsButtonKeepsTheSelectionAndTheScreensValues) {
  std::vector<std::string> seen;
  session.part<ModalScreens>().run = [&](QDialog& dialog) {
    auto& pack = dynamic_cast<maspackadd&>(dialog);
    // Noted while the pack dialog is open, to show that it gets a code of its own in the handover
    // instead of the product screen's.
    seen.push_back(handover.code21);
    pack.txtname->setValue(Value("JAR"));
    ASSERT_TRUE(pack.save());
    EXPECT_EQ(pack.result(), QDialog::Accepted);  // opened in place: closes after one save
  };
  masprdadd screen(call(true, ",,,", false));
  choosePack(screen, "LOOSE");
  // The click runs the callback above to its end, so JAR is already stored when the next line is
  // reached.
  screen.cmdpack->click();
  EXPECT_EQ(seen, (std::vector<std::string>{"..."}));
  EXPECT_EQ(handover.code21, ",,,");  // the product screen's own value again
  EXPECT_EQ(screen.selectedPacks(), (std::vector<std::string>{"000002"}));
  // LOOSE is missing from this count because it is still on the selected side.
  EXPECT_EQ(screen.lstavailable->count(), 3);  // BOX, JAR, Z..Nil
}

TEST_F(ProductEntryScreen, PackListDeletesOnlyUnusedPacks) {
  add("udata", {{"ucode", "ADMIN"}, {"fcd", "packmas"}, {"lv", 1}});
  // A single product line with BOX gives the 1 in the refusal below.
  add("mprdp", {{"code", "A10001"}, {"f_mpack", "000001"}});
  Shell shell{session, company, menuGlobals(session)};
  maspack list(shell);
  EXPECT_EQ(list.packs(), (std::vector<std::string>{"000001", "000002", "000000"}));  // BOX, LOOSE, Z..Nil
  // Refusals are message boxes too: each takes an answer off the script.
  ui.messageAnswers = {MsgAnswer::Yes, MsgAnswer::Ok};
  list.del();  // BOX: a product's pack
  // Rows follow the names, so Z..Nil with code 000000 stands last, at index 2.
  list.setCurrent(2);
  ui.messageAnswers = {MsgAnswer::Yes, MsgAnswer::Ok};
  list.del();  // the fixed row
  list.setCurrent(1);
  // One answer is enough here: an unused pack is deleted without a second box.
  ui.messageAnswers = {MsgAnswer::Yes};
  list.del();  // LOOSE: unused
  EXPECT_EQ(messages(), (Messages{{"Are You Sure to Delete BOX", "Confirmation"},
                                  {"This Entry Link with 1 Products", "Deletion Aborted"},
                                  {"Are You Sure to Delete Z..Nil", "Confirmation"},
                                  {"Z..Nil can't be Deleted", "Deletion Aborted"},
                                  {"Are You Sure to Delete LOOSE", "Confirmation"}}));
  EXPECT_EQ(list.packs(), (std::vector<std::string>{"000001", "000000"}));
}

TEST_F(ProductEntryScreen, PackListShowsThePackSavedLast) {
  add("udata", {{"ucode", "ADMIN"}, {"fcd", "packmas"}, {"lv", 1}});
  Shell shell{session, company, menuGlobals(session)};
  maspack list(shell);
  ASSERT_EQ(list.current(), "000001") << "BOX first";
  session.part<ModalScreens>().run = [](QDialog& dialog) {
    auto& entry = dynamic_cast<maspackadd&>(dialog);
    entry.txtname->setText("CRATE");
    ASSERT_TRUE(entry.save());
  };
  list.add();
  ASSERT_EQ(list.packs().size(), 4u);
  // By name CRATE falls on row 1, between BOX and LOOSE, so a list that merely stayed on its first
  // row would still show BOX.
  EXPECT_EQ(programs::masters::masterName(session, "mpack", list.current()), "CRATE");
}

}  // namespace
}  // namespace orv::forms::masters

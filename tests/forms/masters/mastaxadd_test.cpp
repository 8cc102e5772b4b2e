/*
 * Exercises the tax category entry screen and the list of categories. The tests store the
 * categories they need, open the entry screen through the handover or the list through the shell,
 * and read back either the stc row or what the screen shows. Codes tie the cases together: the
 * letter follows the kind, the number runs on across kinds, and the category with the last code
 * supplies the accounts a new one starts with.
 */
#include "forms/masters/mastaxadd.h"

#include <gtest/gtest.h>

#include "programs/masters/products_fixture.h"
#include "programs/masters/tax_category.h"

namespace orv::forms::masters {
namespace {

using engine::Value;
using programs::masters::testing::Messages;

class TaxScreens : public programs::masters::testing::MastersCompany {
 protected:
  void SetUp() override {
    MastersCompany::SetUp();
    add("mas", {{"code", "S00001"}, {"name", "SALES 5"}});
    add("mas", {{"code", "S00002"}, {"name", "SALES 12"}});
    // gstaxac decides which GST list offers an account: 2 puts it in the SGST list and 3 in the
    // CGST list.
    add("mas", {{"code", "G00001"}, {"name", "SGST PAYABLE"}, {"gstaxac", 2}});
    add("mas", {{"code", "G00002"}, {"name", "CGST PAYABLE"}, {"gstaxac", 3}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "taxmas"}, {"lv", 1}});
  }
  // frmmaster changes what save() does after adding: with true the screen stays open and clears
  // the name, with false it closes as accepted.
  controls::MasterCall& call(bool addmode, const std::string& code21, bool frmmaster) {
    handover = {};
    handover.addmode = addmode;
    handover.code21 = code21;
    handover.frmmaster = frmmaster;
    return call_;
  }
  std::vector<std::string> listed(controls::dropdownlst* list) {
    std::vector<std::string> codes;
    engine::Table* rows = list->cursor();
    for (rows->goTop(); !rows->eof(); rows->skip()) codes.push_back(rows->trimmed("code"));
    return codes;
  }
  data::CompanyGlobals& company = data::companyGlobals(session);
  controls::MasterHandover handover;
  controls::MasterCall call_{session, company, handover};
  Shell shell{session, company, menuGlobals(session)};
};

TEST_F(TaxScreens, FirstTaxFreeThenTaxableGiveF01AndT02) {
  mastaxadd screen(call(true, "", true));
  screen.cmbkind->setCurrentIndex(1);  // TAX FREE
  screen.applyKind();
  EXPECT_FALSE(screen.txtstrate->isEnabled());
  screen.txtname->setValue(Value("EXEMPT"));
  ASSERT_TRUE(screen.save());
  EXPECT_EQ(handover.code21, "F01");
  EXPECT_EQ(screen.txtname->value().asText(), "");  // stays for the next one
  screen.cmbkind->setCurrentIndex(0);
  screen.txtname->setValue(Value("GST 5"));
  ASSERT_TRUE(screen.save());
  // One running number serves both kinds: after F01 the next taxable code is T02, not T01.
  EXPECT_EQ(handover.code21, "T02");
}

TEST_F(TaxScreens, BlankAccountsStayBlankAndANewCategoryStartsFromTheLastCode) {
  // T02 goes in before F01, so the accounts copied below show that the highest code is taken and
  // not the last row added.
  add("stc", {{"code", "T02"}, {"name", "GST 12"}, {"f_mass", "S00002"}, {"f_massgst", "G00001"}});
  add("stc", {{"code", "F01"}, {"name", "EXEMPT"}, {"f_mass", "S00001"}});
  mastaxadd screen(call(true, "", false));
  EXPECT_EQ(screen.accounts[2]->seleval(), "S00002");  // T02 sorts last
  EXPECT_EQ(programs::masters::trimmedText(screen.accounts[0]->seleval()), "");  // blank in T02
  screen.txtname->setValue(Value("GST 18"));
  ASSERT_TRUE(screen.save());
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  const engine::Record r = row("stc", "code", "T03");
  EXPECT_EQ(r.trimmed("f_mass"), "S00002");
  EXPECT_EQ(r.trimmed("f_massgst"), "G00001");
  // Accounts left blank must be saved blank. A list that fell back to its first account would put
  // a wrong one here.
  for (const char* field : {"f_maso", "f_masp", "f_masc", "f_mast", "f_mascgst", "f_mascess"})
    EXPECT_EQ(r.trimmed(field), "") << field;
}

TEST_F(TaxScreens, GstListsOfferOnlyTheirTaxAccounts) {
  mastaxadd screen(call(true, "", false));
  EXPECT_EQ(listed(screen.accounts[8]), (std::vector<std::string>{"", "G00001"}));   // SGST
  EXPECT_EQ(listed(screen.accounts[9]), (std::vector<std::string>{"", "G00002"}));   // CGST
  EXPECT_EQ(listed(screen.accounts[11]), (std::vector<std::string>{""}));            // cess: none marked
  // The blank entry and the four accounts of SetUp: this list is not filtered by gstaxac.
  EXPECT_EQ(listed(screen.accounts[2]).size(), 5u);
}

TEST_F(TaxScreens, EditingATaxPaidCategoryKeepsItsRatesAndCode) {
  add("stc", {{"code", "P01"}, {"name", "PAID"}, {"strate", 4}, {"ftype", ""}});
  mastaxadd screen(call(false, "P01", true));
  EXPECT_EQ(screen.cmbkind->currentText().toStdString(), "TAX PAID");
  EXPECT_FALSE(screen.cmbkind->isEnabled());
  EXPECT_FALSE(screen.txtstrate->isEnabled());
  EXPECT_FALSE(screen.accounts[4]->isEnabled());
  // A blank ftype is shown as VAT. Picking the first entry makes save() write G.
  EXPECT_EQ(screen.cmbtype->currentText().toStdString(), "VAT Tax Type");
  screen.cmbtype->setCurrentIndex(0);
  ASSERT_TRUE(screen.save());
  const engine::Record r = row("stc", "code", "P01");
  EXPECT_DOUBLE_EQ(r.number("strate"), 4);
  EXPECT_EQ(r.trimmed("ftype"), "G");
  EXPECT_EQ(table("stc").count(), 1u);
}

TEST_F(TaxScreens, ListShowsKindAndOnlyTheAccountsACategoryCarries) {
  add("stc", {{"code", "T01"}, {"name", "SERVICE"}, {"cstlst", "S"}, {"f_mass", "S00001"}});
  add("stc", {{"code", "T02"}, {"name", "GST 5"}});
  add("prd", {{"code", "A10001"}, {"f_mstcat", "T02"}});
  mastax screen(shell);
  // Sorted by name, GST 5 before SERVICE, so row 0 is T02 and row 1 is T01.
  EXPECT_EQ(screen.categories(), (std::vector<std::string>{"T02", "T01"}));
  screen.setCurrent(1);
  // cstlst S makes this SERVICE TAX although its code starts with T.
  EXPECT_EQ(screen.panel("Tax Type"), "SERVICE TAX");
  EXPECT_EQ(screen.panel("Sales A/c"), "SALES 5");
  EXPECT_EQ(screen.panel("Purchase A/c"), "");
  screen.setCurrent(0);
  EXPECT_EQ(screen.panel("Tax Type"), "TAXABLE");
  ASSERT_EQ(screen.lsttype->count(), 4) << "every kind listed, the category's highlighted";
  EXPECT_EQ(screen.lsttype->currentItem()->text(), "TAXABLE");
  for (const auto* account : screen.findChildren<controls::dropdownlst*>())
    EXPECT_FALSE(account->isEnabled()) << account->objectName().toStdString() << " is shown, not chosen";
  // Without this count the loop above would also pass if no list were found.
  EXPECT_EQ(screen.findChildren<controls::dropdownlst*>().size(), 8u);
  ui.messageAnswers = {MsgAnswer::Yes};
  screen.del();
  EXPECT_EQ(messages(), (Messages{{"Are You Sure to Delete GST 5", "Confirmation"},
                                  {"This Entry Link with 1 Products", "Deletion Aborted"}}));
  EXPECT_EQ(screen.current(), "T02");  // back on the same row
}

}  // namespace
}  // namespace orv::forms::masters

/*
 * Drives the serial list screen against a small company with one product kept serial-wise and one
 * not. SetUp writes the master, purchase and sale rows; each test builds the screen, chooses the
 * product and then the pack, and reads back the serials, histories or buttons that follow from
 * that choice. Answers to message boxes are queued in ui before the call that asks, and the texts
 * shown are compared afterwards.
 */
#include "forms/masters/masbatch.h"

#include <gtest/gtest.h>

#include "programs/masters/products_fixture.h"

namespace orv::forms::masters {
namespace {

using programs::masters::testing::Messages;

class SerialList : public programs::masters::testing::MastersCompany {
 protected:
  void SetUp() override {
    MastersCompany::SetUp();
    add("mpack", {{"code", "000001"}, {"name", "BLACK"}});
    add("prd", {{"code", "N10001"}, {"name", "NOKIA 1100"}, {"lotwise", true}});
    add("prd", {{"code", "C10002"}, {"name", "CHARGER"}, {"lotwise", false}});
    add("mprdp", {{"code", "N10001"}, {"f_mpack", "000001"}});
    // The higher code is written first, so the expected 1, 2 order cannot simply be the order of
    // entry.
    add("BATCH", {{"code", "000000002"}, {"batch", "IMEI-B"}, {"f_mprd", "N10001"}, {"f_mpack", "000001"}});
    add("BATCH", {{"code", "000000001"}, {"batch", "IMEI-A"}, {"f_mprd", "N10001"}, {"f_mpack", "000001"}});
    add("mas", {{"code", "P00001"}, {"name", "SUPPLIER"}});
    add("mas", {{"code", "C00001"}, {"name", "CUSTOMER"}});
    add("tpurld", {{"f_mbatch", "000000001"}, {"f_mas", "P00001"}, {"bn", "PB/2024/12"}, {"date", "20240405"},
                   {"qty", 1}});
    add("twsld", {{"f_mbatch", "000000001"}, {"f_mas", "C00001"}, {"bn", "SB00001234"}, {"date", "20240410"},
                  {"qty", 1}});
    // A sale with a blank bn stays in the history, where its first cell reads BILL NO; the next
    // row names an account not added here and drops out.
    add("twsld", {{"f_mbatch", "000000001"}, {"f_mas", "C00001"}, {"bn", ""}, {"date", "20240411"}, {"qty", 1}});
    add("twsld", {{"f_mbatch", "000000001"}, {"f_mas", "GONE01"}, {"bn", "9"}, {"date", "20240412"}, {"qty", 1}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "batchmas"}, {"lv", 1}});
    company.BUSSTYPE = 1;
  }
  // Declared before shell, because members are initialised in order of declaration and shell is
  // built from it.
  data::CompanyGlobals& company = data::companyGlobals(session);
  Shell shell{session, company, menuGlobals(session)};
};

TEST_F(SerialList, SerialsOfTheChosenPackWithTheirHistories) {
  masbatch screen(shell);
  EXPECT_EQ(screen.cmbproduct->cursor()->count(), 1u);  // only the serial-wise product
  screen.chooseProduct("N10001");
  screen.add();  // no pack yet: nothing happens
  EXPECT_TRUE(ui.calls.empty());
  screen.showProductDetails();
  screen.choosePack("000001");
  EXPECT_EQ(screen.serials(), (std::vector<std::string>{"000000001", "000000002"}));
  EXPECT_TRUE(screen.cmdedit->isEnabled());
  ASSERT_EQ(screen.purchaseHistory().size(), 1u);
  EXPECT_EQ(screen.purchaseHistory()[0][0], "PB/2024/12");  // all 10 characters
  EXPECT_EQ(screen.purchaseHistory()[0][3], "SUPPLIER");
  const auto sales = screen.salesHistory();
  ASSERT_EQ(sales.size(), 2u);  // the row without an account is left out
  EXPECT_EQ(sales[0][0], "001234");  // the last 6
  EXPECT_EQ(sales[1][0], "BILL NO");
  EXPECT_EQ(sales[0][2], "    1");
}

TEST_F(SerialList, DeleteRefusedWhileAChallanDetailNamesTheSerial) {
  add("topnld", {{"f_mbatch", "000000002"}});
  masbatch screen(shell);
  screen.chooseProduct("N10001");
  screen.showProductDetails();
  screen.choosePack("000001");
  // Row 1 is code 000000002, IMEI-B, the serial the topnld row names.
  screen.setCurrent(1);
  ui.messageAnswers = {MsgAnswer::Yes};
  screen.del();
  EXPECT_EQ(messages(), (Messages{{"Are You Sure to Delete IMEI-B", "Confirmation"},
                                  {"This Entry Link with 1 Cash/Credit Challans ", "Deletion Aborted"}}));
  EXPECT_EQ(screen.serials().size(), 2u);
  // Neither serial is held in this pack, so the list empties and Delete is switched off with it.
  screen.choosePack("000002");
  EXPECT_TRUE(screen.serials().empty());
  EXPECT_FALSE(screen.cmddel->isEnabled());
}

}  // namespace
}  // namespace orv::forms::masters

/*
 * Exercises the entry screen for one batch or serial: adding, editing, refusals, the vehicle
 * variant and the price rows beside it. A test fills the shared handover through call(), builds
 * the screen on it, sets the boxes and saves; the code of the saved row comes back in
 * handover.code21, which a refused save leaves alone. Price rows are edited in a second dialog,
 * which a callback in ModalScreens plays in place of a user. Rights are read for the user who has
 * the company open, so workAs() must run before the screen is built.
 */
#include "forms/masters/masbatchadd.h"

#include "forms/masters/master_list.h"
#include "forms/masters/masrateaddmd.h"

#include <gtest/gtest.h>

#include "programs/masters/products_fixture.h"

namespace orv::forms::masters {
namespace {

using engine::Value;
using programs::masters::testing::Messages;

class SerialScreen : public programs::masters::testing::MastersCompany {
 protected:
  void SetUp() override {
    MastersCompany::SetUp();
    add("mpack", {{"code", "000001"}, {"name", "STRIP"}});
    add("prd", {{"code", "P10001"}, {"name", "PARACET"}, {"f_mcmpny", "004"}});
    add("rate", {{"code", "000000001"}, {"f_mprd", "P10001"}, {"f_mpack", "000001"}, {"mrp", 20}, {"pvr", 12.5}});
    // Two prices for the same product and pack, so linkRate(0) and linkRate(1) have different rows
    // to pick: mrp 20 and mrp 22.
    add("rate", {{"code", "000000002"}, {"f_mprd", "P10001"}, {"f_mpack", "000001"}, {"mrp", 22}, {"pvr", 13}});
    company.LBL_SERIAL = "Batch No.";
  }
  // Works as `user` holding `level` on `menuid` (and nothing else).
  void workAs(const std::string& user, const std::string& menuid, int level) {
    data::setUser(company_.dataFolder.string(), "TT", user, user, std::nullopt);
    data::grantRights(company_.dataFolder.string(), "TT", user, menuid, level);
    session.workspace().closeAll();
    company_.open(session, user);
    // Cleared last, so that ui.calls[0] in a test is the first message of the screen and nothing
    // left over from the setup.
    ui.calls.clear();
  }
  // Resets the one handover that every screen of a test shares, so results of an earlier screen
  // must be read before the next call(). Product and pack are fixed; only the mode and the
  // incoming code vary.
  controls::MasterCall& call(bool addmode, const std::string& code21) {
    handover = {};
    handover.addmode = addmode;
    handover.code21 = code21;
    handover.prdcode21 = "P10001";
    handover.pkcode21 = "000001";
    return call_;
  }
  data::CompanyGlobals& company = data::companyGlobals(session);
  controls::MasterHandover handover;
  // Must stay below company and handover, from which it is initialised.
  controls::MasterCall call_{session, company, handover};
};

TEST_F(SerialScreen, RefusalsKeepTheCallersCodeAndASaveGivesTheNewOne) {
  masbatchadd screen(call(true, "newentry"), true);
  EXPECT_EQ(screen.windowTitle().toStdString(), "Product: PARACET (STRIP)");
  EXPECT_FALSE(screen.save());
  EXPECT_EQ(handover.code21, "newentry");
  screen.txtbatch->setValue(Value("B-77"));
  // There is no month 13, so leaving the box is refused.
  screen.txtexpiry->setValue(Value("13/25"));
  EXPECT_FALSE(screen.expiryLeft());
  // An expiry is typed as month and year but stored as the last day of that month: 02/24 becomes
  // 20240229, leap day included.
  screen.txtexpiry->setValue(Value("02/24"));
  EXPECT_TRUE(screen.expiryLeft());
  screen.linkRate(1);
  EXPECT_DOUBLE_EQ(screen.txtmrp->value().asNumber(), 22);
  ASSERT_TRUE(screen.save());
  EXPECT_EQ(handover.code21, "000000001");
  const engine::Record r = row("BATCH", "code", "000000001");
  EXPECT_EQ(r.date("expiry"), "20240229");
  EXPECT_EQ(r.trimmed("f_mrate"), "000000002");
  EXPECT_EQ(r.trimmed("f_mcmpny"), "004");

  masbatchadd again(call(true, "newentry"), true);
  // Differs from the saved B-77 only in case and outer spaces, and still counts as a duplicate.
  again.txtbatch->setValue(Value(" b-77 "));
  EXPECT_FALSE(again.save());
  EXPECT_EQ(handover.code21, "newentry");
  EXPECT_EQ(messages(), (Messages{{"Blank Batch No. not allowed, Please Check", "ORV::Error"},
                                  {"Duplicate Batch No. Entered", "ORV:Error"}}));
}

TEST_F(SerialScreen, EditShowsTheExpiryAndTheLinkedPrice) {
  add("BATCH", {{"code", "000000005"}, {"batch", "B1"}, {"f_mprd", "P10001"}, {"f_mpack", "000001"},
                {"expiry", Value::date("20301130")}, {"f_mrate", "000000001"}});
  masbatchadd screen(call(false, "000000005"), true);
  EXPECT_EQ(screen.txtexpiry->value().asText(), "11/30");
  EXPECT_EQ(screen.linkedRate(), "000000001");
  EXPECT_DOUBLE_EQ(screen.txtpvr->value().asNumber(), 12.5);
  ASSERT_TRUE(screen.save());
  EXPECT_EQ(handover.code21, "000000005");
}

TEST_F(SerialScreen, VehiclesCheckDuplicatesAlwaysAndKeepTheirParticulars) {
  company.BUSSTYPE = 4;
  company.CHKDUPLOT = 1;
  // With code 000000001 taken here, the vehicle saved below has to receive 000000002.
  add("BATCH", {{"code", "000000001"}, {"batch", "CH-1"}, {"f_mprd", "P10001"}});
  masbatchadd screen(call(true, ""), true);
  EXPECT_TRUE(screen.vehicleMode());
  EXPECT_FALSE(screen.priceMode());
  EXPECT_TRUE(screen.txtexpiry->isHidden());
  screen.txtbatch->setValue(Value("ch-1"));
  EXPECT_FALSE(screen.save());
  screen.txtbatch->setValue(Value("CH-2"));
  screen.vehicleBoxes.at("model")->setValue(Value("SPLENDOR"));
  screen.vehicleBoxes.at("pdino")->setValue(Value(12.0));
  ASSERT_TRUE(screen.save());
  const engine::Record r = row("BATCH", "code", "000000002");
  EXPECT_EQ(r.trimmed("model"), "SPLENDOR");
  EXPECT_EQ(r.number("pdino"), 12);
  EXPECT_EQ(messages(), (Messages{{"Duplicate Batch No. Entered", "ORV:Error"}}));
}

TEST_F(SerialScreen, EditingTheLinkedPriceRowShowsItsNewPrices) {
  std::vector<double> shownMrp;
  // Stands in for running the dialog: it types the new prices and saves before control returns to
  // editRate() or addRate().
  session.part<ModalScreens>().run = [&](QDialog& dialog) {
    auto& entry = dynamic_cast<masrateaddmd&>(dialog);
    // Read before the box is overwritten, to record what the dialog opened with.
    shownMrp.push_back(entry.txtmrp->value().asNumber());
    entry.txtmrp->setValue(Value(24.0));
    entry.txtsprice->setValue(Value(20.0));
    // ASSERT_TRUE returns from this lambda only; the test body goes on after a failure here.
    ASSERT_TRUE(entry.save());
  };
  workAs("ADMIN", "pricemas", 1);
  masbatchadd screen(call(true, ""), true);
  screen.linkRate(1);
  screen.editRate();
  EXPECT_EQ(screen.linkedRate(), "000000002");
  EXPECT_DOUBLE_EQ(screen.txtmrp->value().asNumber(), 24);
  screen.addRate();  // a new row: listed, but not linked until chosen
  EXPECT_EQ(screen.rateRows().size(), 3u);
  EXPECT_EQ(screen.linkedRate(), "000000002");
  EXPECT_EQ(shownMrp, (std::vector<double>{22, 0}));  // the highlighted row, then a new one
}

TEST_F(SerialScreen, PriceRowsNeedThePriceMastersRight) {
  int opened = 0;
  session.part<ModalScreens>().run = [&](QDialog&) { ++opened; };
  struct Case {
    int level;  // on pricemas; 0: none
    bool adds, edits;
  };
  // Level 1 allows both actions, 3 only adding, 4 only editing, and 5 neither.
  for (const Case c : {Case{0, false, false}, Case{5, false, false}, Case{3, true, false}, Case{4, false, true},
                       Case{1, true, true}}) {
    const std::string user = "CLERK" + std::to_string(c.level);  // rights rows add up: a user per case
    if (c.level != 0) workAs(user, "pricemas", c.level);
    else workAs(user, "batchmas", 1);
    opened = 0;
    masbatchadd screen(call(true, ""), true);
    screen.linkRate(0);
    screen.addRate();
    EXPECT_EQ(opened, c.adds ? 1 : 0) << "F2 with level " << c.level;
    opened = 0;
    screen.editRate();
    EXPECT_EQ(opened, c.edits ? 1 : 0) << "F3 with level " << c.level;
    // Whichever key is refused first leaves the first message; for level 3 that is F3, since F2
    // opened its dialog.
    if (!c.adds || !c.edits) {
      ASSERT_FALSE(ui.calls.empty());
      EXPECT_EQ(ui.calls[0].text, "You are not authorized");
    }
  }
}

}  // namespace
}  // namespace orv::forms::masters

// The share document screens: the demat selection, the browser's moves,
// search, blink and delete, the rate check's tick boxes, and the broker
// bill's entry leaving an empty bill and continuing with the next.
#include <QCheckBox>
#include <QComboBox>

#include "../masters/masters_fixture.h"
#include "forms/shares/s_bkslc.h"
#include "forms/shares/s_chkval.h"
#include "forms/shares/s_inv.h"
#include "forms/shares/s_invadd.h"
#include "forms/shares/s_invladd.h"
#include "lib/date.h"
#include "programs/shares/share_bills.h"
#include "programs/shares/share_holdings.h"

namespace orv::forms::shares::testing {
namespace {

using engine::Value;
using masters::testing::MasterScreens;
namespace ps = programs::shares;

// Each test starts with a broker account, an investment account, the smtax row joining them and
// one share holding 0. SetUp adds no demat account, so a test calls demat() before it makes bills,
// which name X01. The screens are then driven by direct calls, and the outcome is read from their
// widgets, the recorded messages and the stored rows.
class ShareBrowserScreens : public MasterScreens {
 protected:
  void SetUp() override {
    MasterScreens::SetUp();
    add("mas", {{"code", Value("K00001")}, {"name", Value("KOTAK BROKING")}, {"city", Value("PUNE")}});
    add("mas", {{"code", Value("I00001")}, {"name", Value("SHARE INVESTMENT")}});
    add("smtax", {{"code", Value("000001")}, {"f_mas", Value("K00001")}, {"f_masp", Value("I00001")}});
    add("shrmas", {{"code", Value("000001")}, {"name", Value("TATA STEEL")}, {"qty", Value(0)}});
    ui.calls.clear();
  }
  void demat() { add("smbook", {{"code", Value("X01")}, {"name", Value("KOTAK DEMAT")}}); }
  // Dates count from the first day of the company year, in stored form: day() is that first day
  // and day(2) the third.
  std::string day(int plus = 0) { return Date::fromStored(company.dtbegfyr).addDays(plus).stored(); }
  // A bill saved as its entry saves it, with one purchase line.
  std::string bill(const char* bn, const char* billamt, int plus, std::int64_t slno, std::int64_t shares = 10) {
    // The parsed amount is dereferenced at once, so billamt has to be text that Amount::parse
    // accepts.
    ps::ShareHeaderEntry e{"X01", "T", slno, day(plus), bn, day(plus), *Amount::parse(billamt), "000001", "000000"};
    const std::string unq = ps::saveShareHeader(session, "", e, {}).value_or("");
    // The line's rate is fixed at 10.00, so the default of 10 shares nets 100.00 and a billamt of
    // "100.00" agrees with it.
    EXPECT_TRUE(ps::saveShareLine(session, unq, "", {"000001", shares, *Decimal::parse("10.00"), Decimal(), 1, 1}, {},
                                  {})
                    .ok());
    return unq;
  }
  std::pair<std::string, std::string> lastMessage() const {
    const masters::testing::Messages m = messages();
    return m.empty() ? std::pair<std::string, std::string>{} : m.back();
  }
};

TEST_F(ShareBrowserScreens, WithoutADematAccountContinueNeverOpens) {
  menu.bktyp = "T";
  s_bkslc selection(shell);
  EXPECT_EQ(selection.cbodemat->count(), 0);
  EXPECT_FALSE(selection.cmdcontinue->isEnabled());
  demat();
  s_bkslc again(shell);
  EXPECT_FALSE(again.cmdcontinue->isEnabled()) << "disabled until an account is chosen";
  // The combo box reports index 0 only if that is a change, so it must start with nothing selected
  // although it holds one account.
  again.cbodemat->setCurrentIndex(0);
  EXPECT_TRUE(again.cmdcontinue->isEnabled());
  // Choosing alone writes the account's code to the menu globals; Continue has not been clicked.
  EXPECT_EQ(menu.bkcode21, "X01");
}

TEST_F(ShareBrowserScreens, AnEmptyAccountShowsNothingAndMovesSayNothing) {
  demat();
  s_inv browser(shell, "X01", "T");
  EXPECT_FALSE(browser.shown());
  EXPECT_EQ(browser.txtbn->text(), "");
  EXPECT_EQ(browser.txtbillamt->text(), "0.00");
  EXPECT_EQ(browser.lstitems->topLevelItemCount(), 0);
  // The browser is never shown here, so isVisible() would be false for its children; isVisibleTo()
  // tells whether the label would show along with its parent.
  EXPECT_FALSE(browser.lbldiff->isVisibleTo(&browser));
  browser.previous();
  browser.next();
  browser.edit();
  browser.del();
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(opened, 0) << "Edit opens nothing";
}

// The bills lie on days 0, 2 and 5 and two of them are numbered 77, so a move or search that lands
// on the wrong one shows in its unq.
TEST_F(ShareBrowserScreens, MovesStopAtTheEndsAndSearchFindsTheFirstInOrder) {
  demat();
  const std::string a = bill("77", "100.00", 0, 1);
  const std::string b = bill("78", "100.00", 2, 2);
  const std::string c = bill("77", "100.00", 5, 3);
  s_inv browser(shell, "X01", "T");
  ASSERT_TRUE(browser.shown());
  EXPECT_EQ(browser.documents()[*browser.shown()].unq, c) << "opens on the last";
  browser.next();
  EXPECT_EQ(lastMessage(), (std::pair<std::string, std::string>{"You are at Last Record !!", "ORV :: Message"}));
  browser.previous();
  // Two steps lead from the last bill over 78 to the first, which also proves that the refused
  // next() did not move.
  browser.previous();
  EXPECT_EQ(browser.documents()[*browser.shown()].unq, a);
  browser.previous();
  EXPECT_EQ(lastMessage(), (std::pair<std::string, std::string>{"You are at First Record !!", "ORV :: Message"}));
  browser.next();
  // Back on the last bill, itself a 77, before searching: a search that began at the shown bill
  // would stop there instead of at the earliest.
  browser.next();
  browser.search();
  EXPECT_TRUE(browser.grpsearch->isEnabled());
  browser.txtsrchbn->setText("77");
  browser.searchByNumber();
  EXPECT_EQ(browser.documents()[*browser.shown()].unq, a) << "the first of the two bills 77";
  EXPECT_FALSE(browser.grpsearch->isEnabled()) << "the search page is disabled again";
  browser.search();
  browser.txtsrchbn->setText("99");
  browser.searchByNumber();
  EXPECT_EQ(lastMessage(),
            (std::pair<std::string, std::string>{"Invoice Not Found for given Bill No.", "ORV :: Message"}));
  EXPECT_EQ(browser.documents()[*browser.shown()].unq, a) << "the shown bill stays";
  (void)b;
}

TEST_F(ShareBrowserScreens, BillDiffBlinksEvery450MillisecondsOnlyWhileTheNetDiffers) {
  demat();
  bill("1", "100.00", 0, 1);     // 10 × 10.00 = 100.00: agrees
  bill("2", "5000.00", 1, 2);    // differs
  s_inv browser(shell, "X01", "T");
  EXPECT_TRUE(browser.lbldiff->isVisibleTo(&browser));
  EXPECT_TRUE(browser.blink->isActive());
  EXPECT_EQ(browser.blink->interval(), 450);
  browser.blinkOnce();
  const QString once = browser.lbldiff->styleSheet();
  browser.blinkOnce();
  const QString twice = browser.lbldiff->styleSheet();
  EXPECT_NE(once, twice) << "red and black alternate";
  for (const QString& look : {once, twice})
    EXPECT_TRUE(look.contains("red") || look.contains("black")) << look.toStdString();
  // Bill 1 nets 10 × 10.00 = 100.00 against a bill amount of 100.00, so moving to it has to hide
  // the label and stop the timer as well.
  browser.previous();
  EXPECT_FALSE(browser.lbldiff->isVisibleTo(&browser));
  EXPECT_FALSE(browser.blink->isActive());
}

// The two bills bring 10 and 25 shares, a holding of 35; deleting the last one must leave 10. No
// is answered first, to show that a refusal changes nothing.
TEST_F(ShareBrowserScreens, DeleteAsksFirstAndTakesTheBillsSharesOff) {
  demat();
  bill("1", "100.00", 0, 1, 10);
  const std::string last = bill("2", "100.00", 1, 2, 25);
  s_inv browser(shell, "X01", "T");
  ui.messageAnswers = {MsgAnswer::No};
  browser.del();
  EXPECT_EQ(lastMessage(), (std::pair<std::string, std::string>{"Want to Delete this Invoice ! ", "ORV :: Message"}));
  EXPECT_EQ(browser.documents().size(), 2u) << "No keeps it";
  ui.messageAnswers = {MsgAnswer::Yes};
  browser.del();
  ASSERT_EQ(browser.documents().size(), 1u);
  EXPECT_TRUE(rowsWith("stph", "unq", last).empty());
  EXPECT_EQ(rowsWith("shrmas", "code", "000001").front().number("qty"), 10);
  EXPECT_TRUE(ps::holdingMismatches(session).empty());
}

// Stored and broker rates differ at indexes 0 and 3, which makes two rows. The ticks follow those
// rows in index order, not the order the rates were set in, so ticks[1] belongs to index 3.
TEST_F(ShareBrowserScreens, RateCheckUpdatesOnlyWhileABoxIsTickedAndTakesTheTickedRate) {
  ps::ShareRates stored{}, broker{};
  stored[3] = *Decimal::parse("12.36");
  broker[3] = *Decimal::parse("18.00");
  broker[0] = *Decimal::parse("0.50");
  const std::vector<ps::RateDifference> rows = ps::rateDifferences(stored, broker);
  s_chkval dialog(shell, stored, rows);
  ASSERT_EQ(dialog.ticks.size(), 2u);
  EXPECT_FALSE(dialog.cmdupdate->isEnabled());
  dialog.ticks[1]->setChecked(true);
  EXPECT_TRUE(dialog.cmdupdate->isEnabled());
  dialog.ticks[1]->setChecked(false);
  EXPECT_FALSE(dialog.cmdupdate->isEnabled()) << "none ticked again";
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint) << "no close box";
  dialog.ticks[1]->setChecked(true);
  dialog.cmdupdate->click();
  EXPECT_EQ(dialog.result[3], *Decimal::parse("18.00")) << "the ticked service tax";
  // An unticked row keeps the stored value, here the default Decimal(), and not the broker's 0.50.
  EXPECT_EQ(dialog.result[0], Decimal()) << "the unticked delivery rate stays";
}

TEST_F(ShareBrowserScreens, ABillLeftWithoutLinesGoesAndContinueOpensTheNextSerial) {
  demat();
  // saveHeader() opens the line entry inside its own call, so this handler has to be registered
  // before it. The line entry stays open after a save, hence the reject().
  whenOpened<s_invladd>([&](s_invladd& line) {
    line.txtqty->setText("10");
    line.txtrate->setText("10");
    EXPECT_TRUE(line.save());
    line.reject();
  });
  s_invadd entry(shell, "X01", "");
  entry.txtbn->setText("A1");
  entry.txtbillamt->setText("100");
  ASSERT_TRUE(entry.saveHeader());
  ASSERT_EQ(entry.lstitems->topLevelItemCount(), 1);
  // The key is copied now because leave() empties entry.invunq for the next bill.
  const std::string first = entry.invunq;
  EXPECT_EQ(entry.txtnet->text(), "100.00");
  // Both answers are queued together, so their order must match the calls below: deleteLine() asks
  // first, leave() second.
  ui.questionAnswers = {true, true};  // delete the line; continue with another bill
  entry.deleteLine();
  EXPECT_EQ(entry.lstitems->topLevelItemCount(), 0);
  entry.leave();
  EXPECT_TRUE(rowsWith("stph", "unq", first).empty()) << "left without lines: deleted";
  ASSERT_FALSE(ui.callsOf(ScriptedUi::Kind::Question).empty());
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Question).back().text, "Continue - (Yes) else (No)");
  EXPECT_TRUE(entry.addmode) << "a new bill";
  EXPECT_TRUE(entry.invunq.empty());
  EXPECT_EQ(entry.txtslno->text(), "1") << "the deleted bill's serial is free again";
}

}  // namespace
}  // namespace orv::forms::shares::testing

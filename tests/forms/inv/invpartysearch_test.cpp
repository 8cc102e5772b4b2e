// "Search " of the browser: the result list, "Not Found !! ", Select and
// Clear Search.
#include "forms/inv/invpartysearch.h"

#include "controls/control_ui.h"
#include "programs/print/invoice_fixture.h"

namespace orv::forms::inv::testing {
namespace {

// The search works on the voucher list handed over by the browser, so three rows built in memory
// are enough and bills 16 and 17 need no invoice in the tables. The names differ in case and in
// where the word stands, to pin down how matching is done.
class InvpartysearchTest : public programs::print::testing::DemoInvoiceT<controls::ScriptedControlUi> {
 protected:
  void SetUp() override {
    DemoInvoiceT::SetUp();
    handover.unq21 = "000001";
    handover.vouchers = {{"01/05/2024", "        15", "", "STEEL CENTRE", 590, "000001"},
                         {"02/05/2024", "        16", "", "NEW STEEL HOUSE", 20, "000002"},
                         {"03/05/2024", "        17", "", "Steel Centre", 80, "000003"}};
    context = programs::inv::routeDocument(session, programs::inv::DocumentKind::SLI, "S01", "salinv");
  }
  Shell shell = shellOf(session);
  PartySearchHandover handover;
  programs::inv::DocumentContext context;
};

TEST_F(InvpartysearchTest, SearchListsTheMatchesAndSelectHandsTheKeyBack) {
  invpartysearch screen(shell, context, handover);
  EXPECT_EQ(screen.windowTitle(), "Search ");
  // Every control fits the smaller of the two screens the layouts serve.
  EXPECT_LE(screen.minimumSizeHint().width(), 1024);
  EXPECT_LE(screen.minimumSizeHint().height(), 768);
  EXPECT_EQ(screen.cmbsearchby->count(), 1);
  EXPECT_FALSE(screen.cmdselect->isEnabled());
  // STEEL is found at the start of one name and in the middle of another. Steel Centre is passed
  // over, so capitals and small letters count as different.
  screen.txtsearch->setValue(engine::Value("STEEL"));
  screen.search();
  ASSERT_EQ(screen.lstresult->list1->rowCount(), 2);
  EXPECT_EQ(screen.lstresult->list1->cellText(0, 2), "NEW STEEL HOUSE");
  EXPECT_EQ(screen.lstresult->list1->cellText(0, 1), "16");
  EXPECT_TRUE(screen.cmdselect->isEnabled());
  // The result order differs from the hand-over's: row 1 is bill 15, whose key 000001 must come
  // back. Taking the key by the hand-over's position would give 000002.
  screen.lstresult->list1->setCurrentRowIndex(1);
  screen.select();
  EXPECT_EQ(screen.searchUnq21(), "000001");
  EXPECT_EQ(screen.result(), QDialog::Accepted);
}

TEST_F(InvpartysearchTest, NothingFoundAndClear) {
  invpartysearch screen(shell, context, handover);
  screen.txtsearch->setValue(engine::Value("IRON"));
  screen.search();
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].text, "Not Found !! ");
  EXPECT_EQ(ui.calls[0].title, "ORV");
  EXPECT_FALSE(screen.cmdselect->isEnabled());
  // The same rule from the other side: just the mixed-case name matches, giving one row.
  screen.txtsearch->setValue(engine::Value("Steel"));
  screen.search();
  EXPECT_EQ(screen.lstresult->list1->rowCount(), 1);
  screen.clearSearch();
  EXPECT_EQ(screen.lstresult->list1->rowCount(), 0);
  EXPECT_EQ(screen.txtsearch->value().asText(), "");
  EXPECT_FALSE(screen.cmdselect->isEnabled());
  // With no result to choose from, select() leaves the returned key at its three dots, which the
  // browser can tell from a real key.
  screen.select();
  EXPECT_EQ(screen.searchUnq21(), "...");
}

}  // namespace
}  // namespace orv::forms::inv::testing

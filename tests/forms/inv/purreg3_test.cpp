// "Purchase Register 3" over the demo company: its book list and the
// workbook its Print writes.
#include "forms/inv/purreg3.h"

#include "controls/control_ui.h"
#include "programs/print/invoice_fixture.h"

namespace orv::forms::inv::testing {
namespace {

using Purreg3Test = programs::print::testing::DemoInvoiceT<controls::ScriptedControlUi>;

TEST_F(Purreg3Test, PurchaseRegisterScreenListsPurchaseBooksAndWritesTheWorkbook) {
  Shell shell = shellOf(session);
  purreg3 screen(shell);
  EXPECT_EQ(screen.windowTitle(), "Purchase Register 3");
  // Every control fits the smaller of the two screens the layouts serve.
  EXPECT_LE(screen.minimumSizeHint().width(), 1024);
  EXPECT_LE(screen.minimumSizeHint().height(), 768);
  ASSERT_FALSE(screen.books().empty());
  for (const auto& b : screen.books()) EXPECT_EQ(b.code.front(), 'P');
  EXPECT_EQ(screen.cmbbook->count(), static_cast<int>(screen.books().size()));
  screen.print();
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
}

}  // namespace
}  // namespace orv::forms::inv::testing

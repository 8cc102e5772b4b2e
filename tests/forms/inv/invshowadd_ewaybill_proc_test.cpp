// The consignee form: party defaults on first opening, Save writes the
// record, Exit writes nothing.
#include "forms/inv/invshowadd_ewaybill_proc.h"

#include "controls/control_ui.h"
#include "programs/print/invoice_fixture.h"

namespace orv::forms::inv::testing {
namespace {

// Each form is built from a fresh handover() that names the same book and unq, so one form can
// learn what another did only from the stored record.
class ConsigneeForm : public programs::print::testing::DemoInvoiceT<controls::ScriptedControlUi> {
 protected:
  ConsigneeHandover handover() {
    ConsigneeHandover h;
    h.unq21 = "000001";
    h.bkcode21 = "S01";
    return h;
  }
  Shell shell = shellOf(session);
};

// Three forms open in turn on one invoice: one is rejected, one saved, one only read. The inner
// braces destroy a form before the table is looked at.
TEST_F(ConsigneeForm, OpensOnThePartyAndSaveKeepsWhatWasTyped) {
  {
    invshowadd_ewaybill_proc form(shell, handover());
    EXPECT_EQ(form.windowTitle(), "Consignee Details for EWAY Bill");
    EXPECT_EQ(form.txtname->text(), "ANAND MOBILE CENTRE");
    EXPECT_EQ(form.txtgstin->text(), "27AABFA5123K1ZO");
    form.txtname->setText("GODOWN NO 2");
    form.reject();  // Exit writes nothing
  }
  // Zero records also prove that opening on the party's defaults stores nothing by itself.
  EXPECT_EQ(table("twslht").recordCount(), 0u);
  {
    invshowadd_ewaybill_proc form(shell, handover());
    form.txtname->setText("GODOWN NO 2");
    form.txtkms->setValue(engine::Value(35.0));
    EXPECT_TRUE(form.save());
    EXPECT_EQ(form.result(), QDialog::Accepted);
  }
  invshowadd_ewaybill_proc again(shell, handover());
  EXPECT_EQ(again.txtname->text(), "GODOWN NO 2");
  EXPECT_EQ(again.txtkms->value().asNumber(), 35);
}

}  // namespace
}  // namespace orv::forms::inv::testing

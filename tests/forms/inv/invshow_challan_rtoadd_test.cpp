// The on-road charges window over the demo company: what it opens with, the
// save writing the document (and an invoice's challans) and posting the
// charges under the document's key in the document's branch, the refusal of
// a charge without an account, a billed challan's rows, Esc.
#include "forms/inv/invshow_challan_rtoadd.h"

#include <QApplication>
#include <QKeyEvent>

#include "controls/control_ui.h"
#include "programs/print/invoice_fixture.h"

namespace orv::forms::inv::testing {
namespace {

class OnRoadWindowTest : public programs::print::testing::DemoInvoiceT<controls::ScriptedControlUi> {
 protected:
  void SetUp() override {
    DemoInvoiceT::SetUp();
    engine::Table& mas = table("mas");
    for (mas.goTop(); !mas.eof() && accounts.size() < 2; mas.skip())
      if (mas.trimmed("code") != "A00001") accounts.push_back(mas.trimmed("code"));
    ASSERT_EQ(accounts.size(), 2u);
    change("twslh", "unq", "000001", {{"f_mbrnch", "000002"}, {"psno", " 7 "}, {"rto", 550.0},
                                      {"rdr_mas", accounts[0]}, {"rtono", "R1"}});
    add("topenh", {{"unq", "000009"}, {"f_mbook", "S01"}, {"bunq", "000001"}, {"date", invoiceDate()},
                   {"f_mas", "A00001"}});
    // A billed challan's old rows of its own key.
    add("lgr", {{"unq", "CHP000009"}, {"f_mas", "A00001"}, {"amt", std::string("-10.00")}});
    sales = programs::inv::routeDocument(session, programs::inv::DocumentKind::SLI, "S01", "salinv");
    challans = programs::inv::routeDocument(session, programs::inv::DocumentKind::SIP, "S01", "challan");
    ui.calls.clear();
  }
  void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }
  // The ledger rows of `key`: account, amount, branch, in record order.
  std::vector<std::string> rowsOf(const std::string& key) {
    std::vector<std::string> out;
    engine::Table& t = table("lgr");
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("unq") == key)
        out.push_back(t.trimmed("f_mas") + " " + Amount::ofStored(t.text("amt")).text() + " " + t.trimmed("f_mbrnch"));
    return out;
  }
  std::string field(const char* alias, const char* unq, const char* name) {
    engine::Table& t = table(alias);
    EXPECT_TRUE(rows::find(t, {{"unq", unq}}));
    return t.trimmed(name);
  }
  std::string amount(const char* alias, const char* unq, const char* name) {
    engine::Table& t = table(alias);
    EXPECT_TRUE(rows::find(t, {{"unq", unq}}));
    return Amount::ofStored(t.text(name)).text();
  }
  Shell shell = shellOf(session);
  programs::inv::DocumentContext sales, challans;
  std::vector<std::string> accounts;
};

TEST_F(OnRoadWindowTest, SavesTheChargesOnTheInvoiceItsChallanAndTheLedger) {
  invshow_challan_rtoadd screen(shell, sales, "000001");
  EXPECT_EQ(screen.windowTitle(), "Item Modification Window");
  EXPECT_LE(screen.minimumSizeHint().width(), 1024);
  EXPECT_LE(screen.minimumSizeHint().height(), 768);
  EXPECT_EQ(screen.rows[0].amount->text().trimmed(), "550.00");
  EXPECT_EQ(screen.rows[0].date->value().asText(), invoiceDate()) << "a blank date shows the document's";
  EXPECT_EQ(screen.rows[0].account->seleval(), accounts[0]);
  // A wallet amount typed negative, from the keyboard's order of controls.
  screen.rows[3].amount->setValue(engine::Value(std::string("-50.00")));
  screen.rows[3].account->setSeleval(accounts[1]);
  ASSERT_TRUE(screen.save());
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  EXPECT_EQ(amount("twslh", "000001", "wallet"), "50.00");
  EXPECT_EQ(field("twslh", "000001", "rtodt"), invoiceDate());
  EXPECT_EQ(amount("topenh", "000009", "wallet"), "50.00") << "the invoice's challan takes the same charges";
  EXPECT_EQ(field("topenh", "000009", "rdr_mas"), accounts[0]);
  // Customer debit 550, R.T.O. account credit 550, customer credit 50,
  // wallet account debit 50, in the document's own branch.
  EXPECT_EQ(rowsOf("RTO000001"),
            (std::vector<std::string>{"A00001 -550.00 000002", accounts[0] + " 550.00 000002",
                                      "A00001 50.00 000002", accounts[1] + " -50.00 000002"}));
  EXPECT_EQ(rowsOf("CHP000009").size(), 1u) << "the challan's own rows are the invoice save's to leave";
  // Saved again: the key's rows are replaced, not added to.
  invshow_challan_rtoadd again(shell, sales, "000001");
  ASSERT_TRUE(again.save());
  EXPECT_EQ(rowsOf("RTO000001").size(), 4u);
}

TEST_F(OnRoadWindowTest, AChargeWithoutAnAccountIsRefusedNamingItAndNothingChanges) {
  invshow_challan_rtoadd screen(shell, sales, "000001");
  screen.rows[2].amount->setValue(engine::Value(std::string("25.00")));  // fees, no account
  EXPECT_FALSE(screen.save());
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Fees A/c Not Found, Document Not Posted"), 1);
  EXPECT_EQ(amount("twslh", "000001", "fees"), "0.00");
  EXPECT_TRUE(rowsOf("RTO000001").empty());
  EXPECT_NE(screen.result(), QDialog::Accepted);
}

TEST_F(OnRoadWindowTest, ABilledChallanLosesItsRowsAndEscLeavesWithoutSaving) {
  {
    invshow_challan_rtoadd screen(shell, challans, "000009");
    screen.rows[0].amount->setValue(engine::Value(std::string("100.00")));
    screen.rows[0].account->setSeleval(accounts[0]);
    ASSERT_TRUE(screen.save());
    EXPECT_EQ(amount("topenh", "000009", "rto"), "100.00");
    EXPECT_TRUE(rowsOf("CHP000009").empty()) << "billed, oldrto not 1: removed, none written";
  }
  invshow_challan_rtoadd screen(shell, challans, "000009");
  // Tab and Enter go from the first box through the rows to the buttons.
  screen.show();
  screen.txtonroad->setFocus();
  QApplication::processEvents();
  std::vector<QWidget*> seen;
  for (int i = 0; i < 40 && QApplication::focusWidget() != screen.cmdexit; ++i) {
    seen.push_back(QApplication::focusWidget());
    key(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
  }
  EXPECT_EQ(QApplication::focusWidget(), screen.cmdexit);
  EXPECT_NE(std::find(seen.begin(), seen.end(), screen.othside), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), screen.cmdsave), seen.end());
  screen.rows[0].amount->setValue(engine::Value(std::string("999.00")));
  key(&screen, Qt::Key_Escape);
  EXPECT_EQ(screen.result(), QDialog::Rejected);
  EXPECT_EQ(amount("topenh", "000009", "rto"), "100.00");
}

}  // namespace
}  // namespace orv::forms::inv::testing

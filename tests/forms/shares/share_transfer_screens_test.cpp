// The transfer entry and the portfolio's report screens: the transfer's
// titles by type, its first save opening a line, its leaving messages, an
// edit's opening-stock mark; the stock ledger's list, the statement's
// refusal of a reversed range and the adjustment report's "No Transaction".
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include "../masters/masters_fixture.h"
#include "forms/shares/s_invioadd.h"
#include "forms/shares/s_invladd.h"
#include "forms/shares/s_stkadjrpt.h"
#include "forms/shares/s_stklgr.h"
#include "forms/shares/s_stkstmt.h"
#include "lib/date.h"
#include "support/keyboard.h"
#include "programs/shares/share_reports.h"
#include "programs/shares/share_transfers.h"

namespace orv::forms::shares::testing {
namespace {

using engine::Value;
using masters::testing::MasterScreens;
namespace ps = programs::shares;

// Two accounts, one demat account and one share holding 0 stand ready, and no transfer is stored.
// A test registers its line handler, often through oneLine(), before the first saveHeader(),
// because that save opens the line entry inside its own call. It then leaves or reopens the
// transfer and reads the totals, messages and stored rows. The report tests reuse the same rows
// through a derived fixture.
class ShareTransferScreens : public MasterScreens {
 protected:
  void SetUp() override {
    MasterScreens::SetUp();
    add("mas", {{"code", Value("I00001")}, {"name", Value("SHARE INVESTMENT")}, {"city", Value("PUNE")}});
    add("mas", {{"code", Value("A00001")}, {"name", Value("AMIT SHAH")}, {"city", Value("SURAT")}});
    add("smbook", {{"code", Value("X01")}, {"name", Value("KOTAK DEMAT")}});
    add("shrmas", {{"code", Value("000001")}, {"name", Value("TATA STEEL")}, {"listedin", Value("NSE")},
                   {"qty", Value(0)}});
    ui.calls.clear();
  }
  std::string day(int plus = 0) { return Date::fromStored(company.dtbegfyr).addDays(plus).stored(); }
  void oneLine(int shares) {
    // shares is captured by value because the handler runs after oneLine() has returned. At the
    // fixed rate of 10, 100 shares come to 1000.00.
    whenOpened<s_invladd>([shares](s_invladd& line) {
      line.txtqty->setText(QString::number(shares));
      line.txtrate->setText("10");
      EXPECT_TRUE(line.save());
      line.reject();
    });
  }
  std::pair<std::string, std::string> lastMessage() const {
    const masters::testing::Messages m = messages();
    return m.empty() ? std::pair<std::string, std::string>{} : m.back();
  }
};

// title is the bare name: the test adds " :: Add " or " :: Edit ", each with its closing blank.
struct ShareTransferTitleCase {
  const char* name;
  const char* type;
  const char* title;
  const char* party;
};
void PrintTo(const ShareTransferTitleCase& c, std::ostream* os) { *os << c.name; }
class ShareTransferTitles : public ShareTransferScreens,
                            public ::testing::WithParamInterface<ShareTransferTitleCase> {};

// An empty last argument opens the entry as a new transfer. The first save stores the header,
// opens a line and turns the same screen into an edit, which the title shows.
TEST_P(ShareTransferTitles, TitleAndPartyLabelFollowTheTypeAndTheFirstSaveOpensALine) {
  const ShareTransferTitleCase& c = GetParam();
  oneLine(100);
  s_invioadd entry(shell, "X01", c.type, "");
  EXPECT_EQ(entry.windowTitle().toStdString(), std::string(c.title) + " :: Add ");
  EXPECT_EQ(entry.lblparty->text().toStdString(), c.party);
  EXPECT_EQ(entry.txtslno->text(), "1");
  EXPECT_FALSE(entry.cmdadd->isEnabled()) << "lines wait for the first save";
  EXPECT_EQ(entry.cboparty->currentText(), "AMIT SHAH") << "every account by name, the first proposed";
  ASSERT_TRUE(entry.saveHeader());
  EXPECT_EQ(opened, 1) << "the first save opens a line at once";
  EXPECT_EQ(entry.windowTitle().toStdString(), std::string(c.title) + " :: Edit ");
  ASSERT_EQ(entry.lstitems->topLevelItemCount(), 1);
  EXPECT_EQ(entry.txttotal->text(), std::string(c.type) == "I" ? "1000.00" : "-1000.00");
  entry.leave();
  EXPECT_EQ(lastMessage(), (std::pair<std::string, std::string>{ps::kEntryCompleted, "ORV :: Message"}));
  EXPECT_FALSE(rowsWith("stph", "unq", entry.invunq).empty());
}

INSTANTIATE_TEST_SUITE_P(Types, ShareTransferTitles,
                         ::testing::Values(ShareTransferTitleCase{"Inward", "I", "Transfer Inward", "Tr. From"},
                                           ShareTransferTitleCase{"Outward", "O", "Transfer Outward", "Tr. To"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The header is written before a line exists, so leave() has to take it away again when no line
// followed.
TEST_F(ShareTransferScreens, LeavingATransferWithoutLinesSaysSoAndLeavesNoHeader) {
  whenOpened<s_invladd>([](s_invladd& line) { line.reject(); });  // the first line not saved
  s_invioadd entry(shell, "X01", "I", "");
  ASSERT_TRUE(entry.saveHeader());
  const std::string unq = entry.invunq;
  // This shows that the header was really stored, so its absence below is the work of leave().
  ASSERT_FALSE(rowsWith("stph", "unq", unq).empty());
  entry.leave();
  EXPECT_EQ(lastMessage(), (std::pair<std::string, std::string>{ps::kNoRecordAdded, "ORV :: Message"}));
  EXPECT_TRUE(rowsWith("stph", "unq", unq).empty());
}

TEST_F(ShareTransferScreens, AnEditShowsTheStoredTransferAndItsSaveMarksTheLinesAsOpening) {
  oneLine(40);
  std::string unq;
  {
    // The first entry lives in a block of its own and is gone before the edit opens, so what the
    // edit shows comes from the stored rows.
    s_invioadd entry(shell, "X01", "I", "");
    // The combo items carry the account code as their data. Choosing the account that is not
    // proposed first makes sure the edit can't match by the default alone.
    entry.cboparty->setCurrentIndex(entry.cboparty->findData("I00001"));
    ASSERT_TRUE(entry.saveHeader());
    unq = entry.invunq;
    entry.txtrema->setText("FROM FATHER");
    entry.leave();
  }
  s_invioadd edit(shell, "X01", "I", unq);
  EXPECT_EQ(edit.windowTitle(), "Transfer Inward :: Edit ");
  EXPECT_EQ(edit.cboparty->currentText(), "SHARE INVESTMENT");
  EXPECT_EQ(edit.txtcity->text(), "PUNE");
  EXPECT_EQ(edit.txttotal->text(), "400.00");
  EXPECT_EQ(edit.txtrema->text(), "FROM FATHER");
  EXPECT_EQ(edit.cboopening->currentText(), "NO");
  EXPECT_FALSE(edit.cmdadd->isEnabled()) << "the line controls wait for Save";
  EXPECT_FALSE(edit.grpfooter->isEnabled());
  // The mark is changed on the header alone; the line entry isn't opened again, yet the save
  // carries the mark to the stored line.
  edit.cboopening->setCurrentIndex(1);
  ASSERT_TRUE(edit.saveHeader());
  EXPECT_TRUE(edit.cmdadd->isEnabled());
  const std::vector<engine::Record> lines = rowsWith("stpl", "unq", unq);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].logical("opening")) << "the totals step of the edit's save";
}

TEST_F(ShareTransferScreens, EscRunsTheTotalsAndGoesToTheFirstRemark) {
  oneLine(5);
  s_invioadd entry(shell, "X01", "O", "");
  // focusWidget() answers for the active window, so the entry has to be shown and activated before
  // the focus check.
  orv::testing::showAndActivate(entry);
  ASSERT_TRUE(entry.saveHeader());
  // Emptied so that the -5 below can only come from Esc running the totals again; outward shares
  // count as minus.
  entry.txtshares->clear();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&entry, &esc);
  EXPECT_TRUE(entry.isVisible()) << "Esc does not leave once lines can be entered";
  EXPECT_EQ(entry.txtshares->text(), "-5");
  EXPECT_EQ(QApplication::focusWidget(), entry.txtrema);
  entry.leave();
}

// ---- the report screens

class ShareReportScreens : public ShareTransferScreens {};

// The 70 shares come in on day(2). The first period shows an opening row and the transfer. From
// day(9) to day(5) no transfer fits, and the 70, being earlier than day(9), stand in the opening
// row.
TEST_F(ShareReportScreens, TheLedgerListsItsRowsAndAcceptsFromAfterTo) {
  ps::TransferHeaderEntry e{"X01", "I", 1, day(2), "I00001", true, "000000"};
  const std::string unq = ps::saveTransferHeader(session, "", e).value_or(ps::TransferSaved{}).unq;
  ASSERT_TRUE(ps::saveShareLine(session, unq, "", {"000001", 70, *Decimal::parse("10"), Decimal(), 1, 1}, {}, {}).ok());
  s_stklgr ledger(shell);
  EXPECT_FALSE(ledger.cmdexport->isEnabled());
  EXPECT_EQ(ledger.lbltitle->text(), "Stock Ledger of  :");
  EXPECT_EQ(ledger.txtfrom->value().asText(), company.dtbegfyr);
  // This show() is the screen's own and returns a result to test; QWidget::show() returns nothing.
  ASSERT_TRUE(ledger.show());
  EXPECT_EQ(ledger.lbltitle->text(), "Stock Ledger of : TATA STEEL, NSE");
  ASSERT_EQ(ledger.lstledger->topLevelItemCount(), 2);
  EXPECT_EQ(ledger.lstledger->topLevelItem(1)->text(1), "Opn     1");
  EXPECT_EQ(ledger.lstledger->topLevelItem(1)->text(7), "SHARE INVESTMENT");
  EXPECT_EQ(ledger.lstledger->currentItem(), ledger.lstledger->topLevelItem(1)) << "the second row highlighted";
  EXPECT_TRUE(ledger.cmdexport->isEnabled());
  // From after To: the opening row alone, holding the 70.
  ledger.txtfrom->setValue(Value::date(day(9)));
  ledger.txtto->setValue(Value::date(day(5)));
  ASSERT_TRUE(ledger.show());
  ASSERT_EQ(ledger.lstledger->topLevelItemCount(), 1);
  EXPECT_EQ(ledger.lstledger->topLevelItem(0)->text(5).trimmed(), "70");
  EXPECT_FALSE(ledger.exportRows().empty());
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
}

// From day(3) to day(2) is refused, while day(3) to day(3) passes: the two dates may be equal.
TEST_F(ShareReportScreens, TheStatementRefusesFromAfterToWithTheCursorOnFrom) {
  s_stkstmt statement(shell);
  orv::testing::showAndActivate(statement);
  statement.daterange->setFrom(Date::fromStored(day(3)));
  statement.daterange->setTo(Date::fromStored(day(2)));
  // The focus is put on the View button first; otherwise it could already be on Date1 and the
  // check below would prove nothing.
  statement.cmdview->setFocus();
  EXPECT_FALSE(statement.view());
  EXPECT_EQ(lastMessage(), (std::pair<std::string, std::string>{ps::kProperDateRange, "ORV::Error"}));
  EXPECT_EQ(QApplication::focusWidget(), statement.daterange->Date1);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 0u);
  statement.daterange->setTo(Date::fromStored(day(3)));
  EXPECT_TRUE(statement.view()) << "one day is a period";
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
}

// The share list is empty, and view() still has to end with a message and false, although there is
// no share to report on.
TEST_F(ShareReportScreens, WithoutASharesSoldPurchaseWiseTheAdjustmentReportSaysNoTransaction) {
  s_stkadjrpt report(shell);
  EXPECT_EQ(report.cboshare->count(), 0) << "TATA STEEL is not sold purchase-wise";
  EXPECT_FALSE(report.view());
  EXPECT_EQ(lastMessage(), (std::pair<std::string, std::string>{ps::kNoTransaction, "ORV::Info"}));
}

}  // namespace
}  // namespace orv::forms::shares::testing

// The ledgers opened from the annexure and the dues screen open the voucher
// behind a line on Enter: the demo company's bank receipt Chq.204518 of ANAND
// MOBILE CENTRE opens in the voucher entry, and the date column shows the
// whole date.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <string>

#include "controls/control_ui.h"
#include "controls/lst.h"
#include "engine/text.h"
#include "../../controls/events.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/acc/accshowadd.h"
#include "forms/accr/lgr_anex.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/accounts/trialbld.h"
#include "programs/vouchers/demo_vouchers.h"
#include "support/temp_dir.h"

namespace orv::forms::accr::testing {
namespace {

namespace pa = programs::accounts;

constexpr const char* kAnand = "A00001";  // ANAND MOBILE CENTRE, bill by bill

class AnnexureDrill : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = new orv::testing::TempDir("orv_annex_drill");
    dir_ = (tmp_->dir / "demo").string();
    data::buildDemo(dir_);
    (void)pa::postDemoDocuments(dir_);
    (void)pa::postDemoOpenings(dir_);
    bankReceipt_ = programs::vouchers::postDemoVouchers(dir_).bankReceiptKey;
  }
  static void TearDownTestSuite() {
    delete tmp_;
    tmp_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(bankReceipt_.empty());
    data::CompanyGlobals& g = pa::openDemoCompany(session, dir_);
    pa::setTrialBalanceDate(session, g.dtendfyr);
    pa::trialbld(session, false, g.dtendfyr);
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      if (auto* voucher = dynamic_cast<acc::accshowadd*>(&d)) {
        openedNumber = voucher->txtvn->text().toStdString();
        openedAccount = voucher->cmbaccount->seleval();
      }
    };
  }
  void TearDown() override { session.workspace().closeAll(); }

  // The row of the annexure ledger whose key is the bank receipt's.
  static int bankReceiptRow(const lgr_anex& screen) {
    const auto& lines = screen.shown().lines;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].unq.rfind(bankReceipt_, 0) == 0) return static_cast<int>(i);
    return -1;
  }

  static orv::testing::TempDir* tmp_;
  static std::string dir_;
  static std::string bankReceipt_;
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  std::string openedNumber, openedAccount;
};

orv::testing::TempDir* AnnexureDrill::tmp_ = nullptr;
std::string AnnexureDrill::dir_;
std::string AnnexureDrill::bankReceipt_;

TEST_F(AnnexureDrill, EnterOnABankReceiptOpensItsVoucherForEditing) {
  lgr_anex screen(shell, kAnand);
  const int row = bankReceiptRow(screen);
  ASSERT_GE(row, 0) << "the annexure ledger lists the bank receipt";
  screen.lstledger->list1->setCurrentRowIndex(row);
  controls::testing::key(screen.lstledger->list1, Qt::Key_Return);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).size(), 0u) << "no message, the voucher opens";
  EXPECT_EQ(std::string(engine::trim(openedNumber)), "204518");
  EXPECT_EQ(openedAccount.substr(0, 6), kAnand);
}

TEST_F(AnnexureDrill, TheDateColumnHoldsTheWholeDate) {
  lgr_anex screen(shell, kAnand);
  screen.resize(1024, 768);
  screen.show();
  ASSERT_GT(screen.lstledger->list1->rowCount(), 0);
  const std::string date = screen.lstledger->list1->cellText(0, 0);
  ASSERT_EQ(date.size(), 10u) << date;
  const QFontMetrics metrics(screen.lstledger->list1->font());
  // The text and the cell's margins fit the column.
  EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(date)) + 8,
            screen.lstledger->list1->header()->sectionSize(0));
}

}  // namespace
}  // namespace orv::forms::accr::testing

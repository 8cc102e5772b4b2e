// The demo as a medical trader: the plain demo's year (its handset return
// saved by serial before the trade included), business type 3, and the
// tablet returned on a party note and a supplier note by batch -- each
// batch's stock moves with its line, and the books, the stock and the trial
// balance still agree.
#include "programs/lines/medical_return_demo.h"

#include <gtest/gtest.h>

#include <string>

#include "data/company_globals.h"
#include "data/installation.h"
#include "lib/date.h"
#include "lib/rows.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/accounts/money.h"
#include "programs/accounts/trialbld.h"
#include "programs/inv/posting_check.h"
#include "programs/journal/demo_journal.h"
#include "programs/lines/return_demo.h"
#include "programs/lines/trade_demo.h"
#include "programs/lines/vehicle_demo.h"
#include "programs/stock/agent_demo.h"
#include "programs/stock/demo_additions.h"
#include "programs/stock/godown_demo.h"
#include "programs/stock/stock_rebuild.h"
#include "programs/vouchers/demo_vouchers.h"
#include "support/temp_dir.h"

namespace orv::programs::lines {
namespace {

// The demo year is built once for the whole suite, since that takes many posting steps, and each
// test then opens its own session on it. The tests only read, so they do not depend on the order
// in which they run.
class DemoMedicalReturnsTest : public ::testing::Test {
 protected:
  // Each step posts onto the year that the earlier ones left, so the order matters. The handset
  // return comes before the medical returns, so the year holds both a return kept by serial and
  // returns kept by batch. The last three steps keep their results, which name the lines and
  // batches that the tests look up.
  static void SetUpTestSuite() {
    tmp_ = new orv::testing::TempDir("orv_demo_medical_returns");
    const std::string dir = tmp_->dir.string();
    data::buildDemo(dir);
    accounts::postDemoDocuments(dir);
    accounts::postDemoOpenings(dir);
    vouchers::postDemoVouchers(dir);
    journal::postDemoJournal(dir);
    stock::postDemoGodowns(dir);
    stock::postDemoAdditions(dir);
    stock::postDemoAgent(dir);
    postDemoVehicles(dir);
    handset_ = new DemoHandsetReturn(postDemoHandsetReturn(dir));
    trades_ = new DemoTrades(postDemoTrades(dir));
    made_ = new DemoMedicalReturns(postDemoMedicalReturns(dir));
  }
  static void TearDownTestSuite() {
    // The results go first and the temporary directory last. They are plain pointers because
    // static members of a suite outlive the single tests.
    delete made_;
    delete trades_;
    delete handset_;
    delete tmp_;
  }
  void SetUp() override {
    accounts::openDemoCompany(session, tmp_->dir.string());
    // A refused posting step reports its reason as text, and empty means it went through. A fatal
    // failure in SetUp skips the test body, so a refusal shows as its own message rather than as
    // missing rows later on.
    ASSERT_EQ(handset_->refusal, "");
    ASSERT_EQ(trades_->refusal, "");
    ASSERT_EQ(made_->refusal, "");
  }
  // Closes the tables after each test, so the next session opens the same files afresh.
  void TearDown() override { session.workspace().closeAll(); }

  engine::Table& row(const char* alias, const char* key, const std::string& value) {
    engine::Table& t = accounts::companyTable(session, alias);
    // The order and filter are cleared first, so the search sees the whole table whatever an
    // earlier step left set on it.
    t.setOrder("");
    t.setFilter({});
    EXPECT_TRUE(rows::find(t, {{key, value}})) << alias << " " << value;
    return t;
  }
  Decimal figure(const char* alias, const char* key, const std::string& value, const char* field) {
    // Reads the stored text rather than a floating point number, so quantities compare exactly as
    // decimals.
    return Decimal::ofStored(row(alias, key, value).record().text(field));
  }

  static orv::testing::TempDir* tmp_;
  static DemoHandsetReturn* handset_;
  static DemoTrades* trades_;
  static DemoMedicalReturns* made_;
  ScriptedUi ui;
  Session session{ui};
};

orv::testing::TempDir* DemoMedicalReturnsTest::tmp_ = nullptr;
DemoHandsetReturn* DemoMedicalReturnsTest::handset_ = nullptr;
DemoTrades* DemoMedicalReturnsTest::trades_ = nullptr;
DemoMedicalReturns* DemoMedicalReturnsTest::made_ = nullptr;

TEST_F(DemoMedicalReturnsTest, IsAMedicalTraderWhoseBooksStockAndTrialBalanceAgree) {
  EXPECT_EQ(static_cast<int>(data::companyGlobals(session).BUSSTYPE), 3);
  // Every year of the installation is checked, not only the one that is open, and only the first
  // mismatch is printed to keep a failure readable.
  for (const auto& year : inv::installationYears(tmp_->dir.string())) {
    const inv::YearCheck check = inv::checkYear(tmp_->dir.string(), year, false);
    EXPECT_TRUE(check.mismatches.empty()) << check.mismatches.size() << " documents disagree, the first "
                                          << (check.mismatches.empty() ? "" : check.mismatches[0].problem);
  }
  const auto differences = stock::stockDifferences(session, "");
  EXPECT_TRUE(differences.empty()) << differences.size() << " stock figures disagree, the first "
                                   << (differences.empty() ? "" : differences[0].table + " " + differences[0].row + " " +
                                                                      differences[0].field);
  const accounts::TrialBuild built = accounts::trialbld(session, false, Date::today().stored());
  Amount balance;
  // Debit and credit balances carry opposite signs, so a trial balance that agrees adds up to
  // exactly zero.
  for (const accounts::TrialAccount& a : built.accounts) balance += a.balance;
  EXPECT_TRUE(balance.isZero()) << balance.text();
}

TEST_F(DemoMedicalReturnsTest, EachBatchReturnedMovesWithItsLine) {
  struct Case {
    const char* name;
    const char* table;
    std::string line, batch;
    Decimal before, after;
    // The line stores returned goods as negative on both sides, while moved is the change of the
    // batch's stock. A sales return of 2 and 1 free is stored as -2 and -1 but brings 3 in; a
    // purchase return of 3 is stored as -3 and takes 3 out.
    const char *qty, *qtyf, *moved;
  } cases[] = {
      {"back from the buyer: 2 and 1 free come in", "twsll", made_->partyLine, made_->soldBatch, made_->soldBefore,
       made_->soldAfter, "-2", "-1", "3"},
      {"back to the supplier: 3 go out", "tpurl", made_->supplierLine, made_->boughtBatch, made_->boughtBefore,
       made_->boughtAfter, "-3", "0", "-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.after - c.before, *Decimal::parse(c.moved));
    // The figure noted while posting must still be the one in the table, which shows that nothing
    // posted afterwards moved the batch again.
    EXPECT_EQ(figure("BATCH", "code", c.batch, "qty"), c.after);
    engine::Table& line = row(c.table, "eunq", c.line);
    EXPECT_EQ(line.trimmed("ttype"), "R");
    EXPECT_EQ(line.trimmed("f_mbatch"), c.batch);
    EXPECT_EQ(Decimal::ofStored(line.record().text("qty")), *Decimal::parse(c.qty));
    EXPECT_EQ(Decimal::ofStored(line.record().text("qtyf")), *Decimal::parse(c.qtyf));
  }
  EXPECT_EQ(made_->soldBatch, trades_->batches[0]) << "the batch the free goods were sold from";
  // Two different batches are needed here: one batch taking +3 and -3 would end where it began and
  // could hide a movement that was never made.
  EXPECT_NE(made_->boughtBatch, made_->soldBatch);
}

}  // namespace
}  // namespace orv::programs::lines

// The demo company's openings: entered through the opening saves, debit and
// credit equal, the bill-wise party's opening the sum of its two bills, and
// the trial balance still balanced.
#include "programs/accounts/demo_openings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/ledger.h"
#include "programs/accounts/money.h"
#include "programs/accounts/openings.h"
#include "programs/accounts/trialbld.h"
#include "programs/posting/outstanding.h"
#include "support/temp_dir.h"

namespace orv::programs::accounts::testing {
namespace {

namespace fs = std::filesystem;

void openDemo(Session& session, const fs::path& dir) {
  ::orv::programs::accounts::openDemoCompany(session, dir.string());
}

TEST(DemoOpenings, AreInBalanceAndTheBillWisePartyOpensWithItsTwoBills) {
  orv::testing::TempDir tmp("orv_demo_openings");
  const fs::path dir = tmp.dir / "demo";
  data::buildDemo(dir.string());
  const DemoDocuments documents = postDemoDocuments(dir.string());
  ASSERT_EQ(documents.messages, 0) << documents.firstMessage;
  const DemoOpenings made = postDemoOpenings(dir.string());
  EXPECT_EQ(made.messages, 0) << made.firstMessage;
  EXPECT_EQ(made.accounts, 4);
  EXPECT_EQ(made.bills, 2);
  EXPECT_EQ(made.debit, Amount::rupees(90000));
  EXPECT_EQ(made.credit, Amount::rupees(90000));

  ScriptedUi ui;
  Session session(ui);
  openDemo(session, dir);
  const OpeningList list = openingList(session, "000000");
  EXPECT_FALSE(openingDifference(list.debit, list.credit).shown);
  EXPECT_FALSE(openingDifference(list.branchDebit, list.branchCredit).shown);
  for (const OpeningRow& r : list.rows) EXPECT_NE(r.name.substr(0, 1), "*") << r.code;

  const auto bills = openingBills(session, kDemoBillWiseParty, "000000");
  ASSERT_EQ(bills.size(), 2u);
  EXPECT_EQ(bills[0].amt + bills[1].amt, Amount::rupees(-50000));
  EXPECT_LT(bills[1].bndt, data::companyGlobals(session).dtbegfyr);
  // The bills are open to a settlement as any bill is.
  EXPECT_DOUBLE_EQ(posting::openAmount(session, kDemoBillWiseParty, bills[0].bndt, bills[0].bn), -30000.0);
  // The party's ledger opens with the bills' sum, for the company and the branch.
  EXPECT_EQ(yearOpening(session, kDemoBillWiseParty, ""), Amount::rupees(-50000));
  EXPECT_EQ(yearOpening(session, kDemoBillWiseParty, "000000"), Amount::rupees(-50000));
  EXPECT_EQ(yearOpening(session, "C00001", ""), Amount::rupees(50000));

  trialbld(session, false);
  Paise sum;
  engine::Table& accounts = companyTable(session, "mas");
  for (accounts.goTop(); !accounts.eof(); accounts.skip()) sum += paiseOf(accounts.text("clbal"));
  EXPECT_TRUE(sum.isZero()) << "the trial balance differs by " << sum.text();
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::accounts::testing

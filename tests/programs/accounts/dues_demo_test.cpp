// The demo company's receivable dues agree with its ledger: each
// customer's open invoices, net of the cash received with them, sum to the
// customer's ledger balance at the month's end, and the pending challans
// join once posted.
#include <gtest/gtest.h>

#include <map>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_dues.h"
#include "programs/accounts/dues.h"
#include "programs/accounts/ledger.h"
#include "programs/accounts/money.h"
#include "support/temp_dir.h"

namespace orv::programs::accounts::testing {
namespace {

TEST(DemoDues, ReceivableDuesOfEachCustomerSumToItsLedgerBalance) {
  orv::testing::TempDir tmp("orv_demo_dues");
  data::buildDemo(tmp.dir.string());
  const DemoDocuments made = postDemoDocuments(tmp.dir.string());
  ASSERT_EQ(made.messages, 0) << made.firstMessage;

  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = ::orv::programs::accounts::openDemoCompany(session, tmp.dir.string());
  const std::string monthEnd = Date::fromStored(g.dtbegfyr).addDays(29).stored();

  DuesOptions o;
  o.agtwise = true;
  o.agents = {"000001", "000002"};  // every demo customer is under one of them
  o.date = monthEnd;
  o.allParty = true;
  auto dueOf = [&](const std::vector<DueRow>& rows) {
    std::map<std::string, Paise> sums;
    for (const DueRow& r : rows) sums[r.f_mas] += r.amt;
    return sums;
  };
  const std::map<std::string, Paise> dues = dueOf(computeDues(session, o));
  std::map<std::string, Paise> challans;
  for (const TemporaryLine& l : pendingChallanLines(session)) challans[l.account] -= l.amt;
  EXPECT_EQ(challans.size(), 2u) << "the pending challans are of both customers";

  for (const char* customer : kDemoCustomers) {
    SCOPED_TRACE(customer);
    const AccountLedger ledger = accountLedger(session, {customer, g.dtbegfyr, monthEnd, ""});
    ASSERT_FALSE(ledger.lines.empty());
    // Cash was received with some invoices: the ledger holds the credits.
    bool credit = false;
    for (const LedgerLine& l : ledger.lines) credit |= l.amt > Amount();
    EXPECT_TRUE(credit);
    ASSERT_TRUE(dues.count(customer));
    EXPECT_EQ(dues.at(customer), -ledger.closing);
  }
  // The bill-wise customer's dues come from its bill rows.
  {
    engine::Table& olgr = companyTable(session, "olgr");
    std::size_t bills = 0;
    for (olgr.goTop(); !olgr.eof(); olgr.skip()) bills += olgr.trimmed("f_mas") == "A00001";
    EXPECT_GT(bills, 0u);
  }

  // Posted challans join the dues once.
  o.pending = pendingChallanLines(session);
  const std::map<std::string, Paise> withChallans = dueOf(computeDues(session, o));
  for (const char* customer : kDemoCustomers)
    EXPECT_EQ(withChallans.at(customer), dues.at(customer) + challans[customer]) << customer;
  std::size_t challanRows = 0;
  for (const DueRow& r : computeDues(session, o)) challanRows += r.unq.rfind("SIP", 0) == 0;
  EXPECT_EQ(challanRows, 5u) << "six challans, one of them billed into an invoice";
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::accounts::testing

// The dues lists and Style 2 on the demo company's receivable dues, party
// wise, both customers, at the first month's end: each customer's total is
// its ledger balance; ANAND MOBILE CENTRE (bill by bill) lists its open
// invoices with their days, interest and slab; MEHTA TELECOM (first in,
// first out) marks the invoice the cash received has partly settled, whose
// bill amount is the invoice's net amount; Style 2 prints every bill.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/table.h"
#include "golden.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_dues.h"
#include "programs/accounts/dues.h"
#include "programs/accounts/dues_print.h"
#include "programs/accounts/dues_views.h"
#include "programs/accounts/ledger.h"
#include "support/temp_dir.h"

namespace orv::programs::accounts::testing {
namespace {

struct Invoice {
  Amount netamt, cashrec;
  std::string date, bn;
};

TEST(DemoDuesViews, PartyWiseListsOfBothCustomersAndStyleTwo) {
  orv::testing::TempDir tmp("orv_demo_dues_views");
  data::buildDemo(tmp.dir.string());
  const DemoDocuments made = postDemoDocuments(tmp.dir.string());
  ASSERT_EQ(made.messages, 0) << made.firstMessage;

  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = ::orv::programs::accounts::openDemoCompany(session, tmp.dir.string());
  ASSERT_FALSE(g.FIFO);
  const std::string monthEnd = Date::fromStored(g.dtbegfyr).addDays(29).stored();

  // The customers' invoices as saved.
  std::map<std::string, Invoice> invoices;  // by ledger key
  {
    engine::Table& h = companyTable(session, "twslh");
    for (h.goTop(); !h.eof(); h.skip())
      invoices[h.trimmed("f_mbook") + h.text("unq")] = {Amount::ofStored(h.text("netamt")),
                                                         Amount::ofStored(h.text("cashrec")), h.text("date"),
                                                         h.trimmed("bn")};
  }

  DuesOptions o;
  o.maswise = true;
  o.parties = {kDemoCustomers[0], kDemoCustomers[1]};
  o.date = monthEnd;
  o.crdayfrm = true;  // the customers' own credit days
  o.style = 2;
  const std::vector<DueRow> rows = computeDues(session, o);
  const DuesNames names = duesNames(session);

  // The party list: each customer's dues are its ledger balance.
  const PartyList parties = duesParties(rows, DuesSummary::Party, "", names);
  ASSERT_EQ(parties.lines.size(), 2u);
  EXPECT_EQ(parties.lines[0].name, "ANAND MOBILE CENTRE");
  for (const PartyLine& p : parties.lines) {
    SCOPED_TRACE(p.name);
    const AccountLedger ledger = accountLedger(session, {p.code, g.dtbegfyr, monthEnd, ""});
    EXPECT_EQ(p.amt, -ledger.closing);
    EXPECT_FALSE(p.amt.isZero());
  }

  // ANAND MOBILE CENTRE, bill by bill: its open invoices (and its credit
  // note, on the other side), each with the days since its date less its
  // 15 credit days, 18 % interest on those days and its slab; the bill
  // amount is what the document left on credit.
  const BillList anand = partyBills(rows, "A00001", names, g.FIFO);
  ASSERT_FALSE(anand.lines.empty());
  const Date asOn = Date::fromStored(monthEnd);
  for (const BillLine& l : anand.lines) {
    const DueRow& r = *l.row;
    SCOPED_TRACE(r.unq);
    ASSERT_TRUE(invoices.count(r.unq));
    const Invoice& inv = invoices.at(r.unq);
    EXPECT_EQ(r.bn, inv.bn);
    const long days = asOn.daysSince(Date::fromStored(inv.date)) - 15;
    EXPECT_EQ(r.oday, days);
    EXPECT_EQ(r.intr, dueInterest(r.amt, Decimal::whole(18), days));
    EXPECT_EQ(r.ag1, days <= 30 ? r.amt : Amount());
    const int side = r.unq.rfind("SCR", 0) == 0 ? -1 : 1;
    EXPECT_EQ(r.oamt, (inv.netamt - inv.cashrec) * side);
    EXPECT_EQ(l.star, r.amt != r.oamt);
  }
  EXPECT_FALSE(anand.intr.isZero());

  // MEHTA TELECOM, first in, first out: the cash received came off its
  // oldest invoices, one of which shows "*", and a bill amount is the
  // invoice's net amount.
  const BillList mehta = partyBills(rows, "M00001", names, g.FIFO);
  int starred = 0;
  for (const BillLine& l : mehta.lines) {
    const DueRow& r = *l.row;
    SCOPED_TRACE(r.unq);
    if (r.unq.rfind("S01", 0) != 0) continue;  // its note: the ledger's first row of the key
    ASSERT_TRUE(invoices.count(r.unq));
    EXPECT_EQ(r.oamt, invoices.at(r.unq).netamt);
    if (!l.star) continue;
    ++starred;
    EXPECT_LT(r.amt, r.oamt);
  }
  EXPECT_GE(starred, 1);

  // Style 2 prints every bill of both, under its customer.
  report::xmlobj x(session, g);
  duesWorkbook(x, session, o, rows, names);
  std::set<std::string> printed, listed;
  long last = 0;
  for (const report::Cell& c : x.workbook().cells) last = std::max<long>(last, c.row);
  for (long row = 7; row <= last; ++row) {
    const std::vector<std::string> t = rowTexts(x, row);
    if (t.size() > 1 && !t[1].empty()) printed.insert(t[1]);
  }
  for (const DueRow& r : rows)
    if (!r.bn.empty()) listed.insert(r.bn);
  EXPECT_EQ(printed, listed);
  EXPECT_EQ(rowTexts(x, 7)[0], "ANAND MOBILE CENTRE");
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::accounts::testing

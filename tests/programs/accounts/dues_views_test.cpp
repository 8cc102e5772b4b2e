// The dues screen's lists over computed rows: the summary by agent, the
// parties of an entry, a party's bills and every party's bills with the
// partly-settled mark, the ageing headings, the receipts adjusted against a
// bill (receivable and payable), their drill-down, and a bill's items.
#include "programs/accounts/dues_views.h"

#include "accounts_fixture.h"
#include "data/rights.h"

namespace orv::programs::accounts::testing {
namespace {

Amount rs(std::int64_t rupees) { return Amount::rupees(rupees); }

DueRow due(const std::string& party, const std::string& unq, const std::string& bn, const std::string& bndt,
           Amount amt, Amount oamt, const std::string& agent = "") {
  DueRow r;
  r.f_mas = party;
  r.f_magt = agent;
  r.unq = unq;
  r.bn = bn;
  r.bndt = r.date = bndt;
  r.amt = amt;
  r.oamt = oamt;
  r.ag1 = amt;
  return r;
}

DuesNames names() {
  DuesNames n;
  n.parties["P00001"] = {"ANAND", "PUNE", "MG ROAD", "", "PUNE                "};
  n.parties["P00002"] = {"BHARAT", "NASIK", "", "", "NASIK               "};
  n.parties["P00003"] = {"CHETAN", "PUNE", "", "", "PUNE                "};
  n.agents["000001"] = "SURESH";
  n.agents["000002"] = "RAJESH";
  return n;
}

std::vector<bool> stars(const BillList& l) {
  std::vector<bool> out;
  for (const BillLine& b : l.lines) out.push_back(b.star);
  return out;
}

// A bill partly settled (300 left of 1000) carries "*" in the Party Wise
// list only while the setting FIFO is off; the All Parties list marks it
// whatever the setting.
TEST(DuesLists, PartlySettledMarkFollowsTheSettingInThePartyListOnly) {
  const std::vector<DueRow> rows = {due("P00001", "S01000001", "1", "20240401", rs(300), rs(1000)),
                                    due("P00001", "S01000002", "2", "20240501", rs(2000), rs(2000))};
  const DuesNames n = names();
  struct Case {
    const char* name;
    BillList list;
    std::vector<bool> stars;
  } cases[] = {
      {"party wise, FIFO off", partyBills(rows, "P00001", n, false), {true, false}},
      {"party wise, FIFO on", partyBills(rows, "P00001", n, true), {false, false}},
      {"all parties", allPartyBills(rows, n), {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stars(c.list), c.stars);
    EXPECT_EQ(c.list.amt, rs(2300));
  }
}

// Summary by agent: each agent's total by name, a row without a master
// entry (a blank agent) not listed and not in "Total Dues"; the party list
// of one agent totals its parties by name.
TEST(DuesLists, SummaryByAgentAndThePartiesOfOneAgent) {
  const std::vector<DueRow> rows = {
      due("P00002", "S01000001", "1", "20240401", rs(500), rs(500), "000001"),
      due("P00001", "S01000002", "2", "20240402", rs(300), rs(300), "000001"),
      due("P00001", "S01000003", "3", "20240403", rs(200), rs(200), "000001"),
      due("P00003", "S01000004", "4", "20240404", rs(700), rs(700), "000002"),
      due("P00003", "S01000005", "5", "20240405", rs(900), rs(900), ""),
  };
  const DuesNames n = names();
  const SummaryList s = duesSummary(rows, DuesSummary::Agent, n);
  EXPECT_EQ(s.label, "AGENT");
  ASSERT_EQ(s.lines.size(), 2u);
  EXPECT_EQ(s.lines[0].name, "RAJESH");
  EXPECT_EQ(s.lines[0].amt, rs(700));
  EXPECT_EQ(s.lines[1].name, "SURESH");
  EXPECT_EQ(s.lines[1].key, "000001");
  EXPECT_EQ(s.lines[1].amt, rs(1000));
  EXPECT_EQ(s.total, rs(1700));

  const PartyList p = duesParties(rows, DuesSummary::Agent, "000001", n);
  ASSERT_EQ(p.lines.size(), 2u);
  EXPECT_EQ(p.lines[0].name, "ANAND");
  EXPECT_EQ(p.lines[0].amt, rs(500));
  EXPECT_EQ(p.lines[1].name, "BHARAT");
  EXPECT_EQ(p.lines[1].city, "NASIK");
  EXPECT_EQ(p.total, rs(1000));

  // By party: no summary, every party listed.
  EXPECT_TRUE(duesSummary(rows, DuesSummary::Party, n).lines.empty());
  EXPECT_EQ(duesParties(rows, DuesSummary::Party, "", n).lines.size(), 3u);
}

// Bills by bill number as text; an on-account row shows its own date; the
// totals add the listed rows.
TEST(DuesLists, PartyBillsByNumberWithTheirDatesAndTotals) {
  std::vector<DueRow> rows = {due("P00001", "S01000002", "20", "20240410", rs(100), rs(100)),
                              due("P00001", "S01000001", "100", "20240401", rs(50), rs(50)),
                              due("P00001", "C01000009", "On A/c", "99991231", rs(-30), rs(-30))};
  rows[2].date = "20240420";
  rows[2].duedate = "";
  rows[0].duedate = "20240425";
  rows[0].intr = rs(2);
  rows[1].ag1 = Amount();
  rows[1].ago = rs(50);
  const BillList l = partyBills(rows, "P00001", names(), false);
  ASSERT_EQ(l.lines.size(), 3u);
  EXPECT_EQ(l.lines[0].row->bn, "100");
  EXPECT_EQ(l.lines[1].row->bn, "20");
  EXPECT_EQ(l.lines[1].duedate, "25/04/2024");
  EXPECT_EQ(l.lines[2].date, "20/04/2024");
  EXPECT_EQ(l.amt, rs(120));
  EXPECT_EQ(l.intr, rs(2));
  EXPECT_EQ(l.ag1, rs(70));
  EXPECT_EQ(l.ago, rs(50));
}

TEST(DuesLists, AgeingHeadingsFollowTheBounds) {
  EXPECT_EQ(ageingHeadings(30, 60, 90), (std::vector<std::string>{"30 Days", "60 Days", "90 Days", "Above 90 Days"}));
  EXPECT_EQ(ageingHeadings(15, 45, 75), (std::vector<std::string>{"15 Days", "45 Days", "75 Days", "Above 75 Days"}));
}

class DuesTables : public AccountsCompany {
 protected:
  void SetUp() override {
    AccountsCompany::SetUp();
    for (const char* alias : {"olgr", "twsll", "topenl", "tpurl", "prd"}) clear(alias);
    globals().FIFO = false;
  }
  void olgr(const std::string& party, const std::string& unq, const std::string& bn, const std::string& bndt,
            const std::string& date, double amt, const std::string& idxkey) {
    add("olgr", {{"unq", Value(unq)}, {"f_mas", Value(party)}, {"bn", Value(bn)}, {"bndt", Value(bndt)},
                 {"date", Value(date)}, {"amt", Value(amt)}, {"idxkey", Value(idxkey)},
                 {"cd", Value(amt < 0 ? "D" : "C")}});
  }
  static DuesOptions side(bool receivable) {
    DuesOptions o;
    o.rcvbl = receivable;
    o.date = "20240531";
    return o;
  }
};

std::vector<std::string> listed(const std::vector<ReceiptLine>& lines) {
  std::vector<std::string> out;
  for (const ReceiptLine& l : lines) out.push_back(l.unq + " " + l.date + " " + l.amt.text());
  return out;
}

// Receivable: the customer's credits against the bill, by date, not the
// bill row, not a debit adjustment, not another bill's, not after the
// as-on date. Payable: the supplier's bill is a credit; the payments
// (debits) against it are listed, the bill row is not.
TEST_F(DuesTables, ReceiptsOfABillAreTheSettlementsOnTheReceiptSide) {
  olgr("P00001", "S01000001", "11", "20240401", "20240401", -1000, "");
  olgr("P00001", "B01000007", "11", "20240401", "20240420", 250, "1");
  olgr("P00001", "C01000005", "11", "20240401", "20240410", 600, "1");
  olgr("P00001", "J01000002", "11", "20240401", "20240412", -40, "1");  // interest charged: a debit
  olgr("P00001", "C01000006", "11", "20240401", "20240610", 150, "1");  // after the as-on date
  olgr("P00001", "C01000008", "12", "20240401", "20240415", 70, "1");   // another bill
  EXPECT_EQ(listed(billReceipts(session, side(true), "P00001", "11", "20240401")),
            (std::vector<std::string>{"C01000005 20240410 600.00", "B01000007 20240420 250.00"}));

  olgr("S00001", "P01000003", "A-7", "20240402", "20240402", 5000, "");
  olgr("S00001", "B01000009", "A-7", "20240402", "20240502", -3000, "1");
  olgr("S00001", "C01000010", "A-7", "20240402", "20240503", -500, "1");
  EXPECT_EQ(listed(billReceipts(session, side(false), "S00001", "A-7", "20240402")),
            (std::vector<std::string>{"B01000009 20240502 3000.00", "C01000010 20240503 500.00"}));
  // The same bill asked for as receivable dues finds no receipts.
  EXPECT_TRUE(billReceipts(session, side(true), "S00001", "A-7", "20240402").empty());
}

// A double-click on a receipt: inert with FIFO on; an automatic cash
// receipt refused; a voucher of the locked period refused; otherwise the
// voucher screen of its book, as a receipt for receivables and a payment
// for payables.
TEST_F(DuesTables, ReceiptDrillDownChecksFifoLockDateAndAutomaticEntries) {
  data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "all", 1);
  globals().ACCTLOCKDT = "20240415";
  ledger("P00001", "20240410", 100, "C01000004");
  ledger("P00001", "20240501", 100, "C01   005");
  ledger("P00001", "20240502", 100, "C01000006");
  ledger("S00001", "20240503", -100, "B01000007");
  struct Case {
    const char* name;
    bool fifo, receivable;
    const char *party, *key, *date;
    bool inert;
    LedgerDrill::Kind kind;
    const char* screen;
    const char* message;
    bool receipt;
  } cases[] = {
      {"FIFO on", true, true, "P00001", "C01000006", "20240502", true, {}, "", "", true},
      {"automatic cash receipt", false, true, "P00001", "C01   005", "20240501", false, LedgerDrill::Kind::Refused, "",
       "Autoposted Entry found, Cann't Edit", true},
      {"locked period", false, true, "P00001", "C01000004", "20240410", false, LedgerDrill::Kind::Refused, "",
       "Invalid Date Invoked !!     ", true},
      {"cash receipt", false, true, "P00001", "C01000006", "20240502", false, LedgerDrill::Kind::Open,
       "acc/accshowadd", "", true},
      {"bank payment", false, false, "S00001", "B01000007", "20240503", false, LedgerDrill::Kind::Open,
       "acc/accshowadd", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    globals().FIFO = c.fifo;
    const auto d = receiptDrillDown(session, side(c.receivable), c.party, {c.key, c.date, rs(100)});
    ASSERT_EQ(!d.has_value(), c.inert);
    const auto shown = ui.callsOf(ScriptedUi::Kind::Message);
    EXPECT_EQ(shown.empty() ? std::string() : shown[0].text, c.message);
    if (!d) continue;
    EXPECT_EQ(d->drill.kind, c.kind);
    EXPECT_EQ(d->drill.screen, c.screen);
    EXPECT_EQ(d->receipt, c.receipt);
  }
}

// A bill's items by the key's family, by product name; keys of vouchers,
// the opening balance and on-account rows have none.
TEST_F(DuesTables, ProductsOfABillComeFromItsFamilysLines) {
  add("prd", {{"code", Value("X00001")}, {"name", Value("ZEN PHONE")}});
  add("prd", {{"code", Value("X00002")}, {"name", Value("ALPHA CHARGER")}});
  auto line = [&](const char* alias, const char* unq, const char* prd, double qty, double amt) {
    add(alias, {{"unq", Value(unq)}, {"f_mprd", Value(prd)}, {"qty", Value(qty)}, {"rate", Value(amt / qty)},
                {"damt", Value(1.5)}, {"amt", Value(amt)}});
  };
  line("twsll", "000001", "X00001", 2, 9000);
  line("twsll", "000001", "X00002", 1, 450);
  line("twsll", "000002", "X00002", 3, 1350);
  line("topenl", "000001", "X00002", 4, 1800);
  line("tpurl", "000001", "X00001", 5, 40000);
  auto names = [&](const std::string& key) {
    std::string out;
    for (const ProductLine& p : billProducts(session, key)) out += p.name + " " + p.qty.text() + " " + p.amt.text() + ";";
    return out;
  };
  EXPECT_EQ(names("S01000001"), "ALPHA CHARGER 1.00000 450.00;ZEN PHONE 2.00000 9000.00;");
  EXPECT_EQ(names("SCR000002"), "ALPHA CHARGER 3.00000 1350.00;");
  EXPECT_EQ(names("SIP000001"), "ALPHA CHARGER 4.00000 1800.00;");
  EXPECT_EQ(names("SCH000001"), "ALPHA CHARGER 4.00000 1800.00;");
  EXPECT_EQ(names("P01000001"), "ZEN PHONE 5.00000 40000.00;");
  EXPECT_EQ(names("PCR000001"), "ZEN PHONE 5.00000 40000.00;");
  for (const char* none : {"C01000001", "B01000001", "J01000001", "OPB------", "OPB000000"}) {
    SCOPED_TRACE(none);
    EXPECT_EQ(names(none), "");
  }
}

}  // namespace
}  // namespace orv::programs::accounts::testing

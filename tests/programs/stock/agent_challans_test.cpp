// The agents' challan statements: the gathering (with an invoice's RTO and
// insurance once), the statement order, balance and interest, the FIFO
// interest sheet, the difference list, their workbooks and the runs.
#include "programs/stock/agent_challans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "../inv/document_fixture.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/figures.h"
#include "support/file_bytes.h"
#include "support/test_company.h"
#include "report/xmlobj.h"

namespace orv::programs::stock {
namespace {

using inv::testing::addRow;
using inv::testing::Row;

Amount rs(const char* text) { return *Amount::parse(text); }

const char* kindName(ChallanRowKind k) {
  switch (k) {
    case ChallanRowKind::Challan: return "challan";
    case ChallanRowKind::Rto: return "rto";
    case ChallanRowKind::Insurance: return "insurance";
    case ChallanRowKind::Receipt: return "receipt";
    case ChallanRowKind::Debit: return "debit";
  }
  return "?";
}

// Flattens the fields a test cares about into one line, so a failed comparison of lists shows
// which field moved. An unbilled row has bill 0 and no bill date, which leaves two spaces: "b0
// po0".
std::string described(const ChallanRow& r) {
  return std::to_string(r.rc) + " " + kindName(r.kind) + " " + r.date + " c" + std::to_string(r.psno) + " b" +
         std::to_string(r.bn) + " " + r.bndt + " po" + std::to_string(r.pono) + " [" + r.desa + "] " +
         r.amt.text() + " dp " + r.dpamt.text();
}

std::vector<std::string> described(const std::vector<ChallanRow>& rows) {
  std::vector<std::string> out;
  for (const ChallanRow& r : rows) out.push_back(described(r));
  return out;
}

// One company with three agents: RAVI AUTO has the challans, invoices and postings that cover the
// gathering rules, ANAND MOTORS has a few rows that must stay out of the first agent's, and ZED
// CARS has none. Debits are negative and credits positive in the postings and opening balances;
// challan and invoice amounts are stored positive and turn negative when gathered.
class AgentChallans : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test reads the XML 2003 file beside the .xlsx.
    report::reportFiles(session).keepXml = true;
    inv::testing::openDocumentCompany(session, company);
    // Two kinds of book: the posting keyed SV1 repeats a sale already covered by the challan rows
    // and is left out, while the one keyed S01 comes in as an ordinary debit.
    addRow(session, "bk", {{"code", "SV1"}, {"name", "VEHICLE SALES"}, {"bktype", 4}});
    addRow(session, "bk", {{"code", "S01"}, {"name", "SALES"}, {"bktype", 1}});
    // Stored out of code and name order, so the order of the run's files can't come from the order
    // of storing.
    addRow(session, "agt", {{"code", "A00002"}, {"name", "RAVI AUTO"}, {"f_mas", "M00010"}});
    addRow(session, "agt", {{"code", "A00001"}, {"name", "ANAND MOTORS"}, {"f_mas", "M00011"}});
    addRow(session, "agt", {{"code", "A00003"}, {"name", "ZED CARS"}, {"f_mas", "M00012"}});
    addRow(session, "mas", {{"code", "M00010"}, {"name", "RAVI AUTO"}, {"opbal", "-2000.00"}, {"intrate", "18"},
                            {"crday", 5}});
    addRow(session, "mas", {{"code", "M00011"}, {"name", "ANAND MOTORS"}});
    addRow(session, "mas", {{"code", "M00012"}, {"name", "ZED CARS"}});

    // The arguments are the challan's key, date, number, PO number, net amount and invoice key; an
    // empty invoice key means not billed yet. Each challan here stands for one case of the
    // gathering.
    challan("000001", "20240405", "11", 7, "50000.00", "000101");
    challan("000002", "20240405", "12", 7, "60000.00", "000101");  // billed on the same invoice
    challan("000003", "20240410", "13", 0, "40000.00", "");
    challan("000004", "20240415", "14", 0, "30000.00", "000102");  // its invoice is gone
    challan("000005", "20240420", "15", 9, "20000.00", "000103");
    challan("000006", "20240501", "16", 9, "10000.00", "");        // after To
    challan("000007", "20240406", "21", 0, "9000.00", "", "A00001");
    // A challan's DP value is the sum of price times quantity over its lines: 12000.50 times 3
    // gives 36001.50 for challan 13. Challan 14 gets no line, so its DP value is 0.
    challanLine("000001", "45000", "1");
    challanLine("000002", "27500", "2");
    challanLine("000003", "12000.50", "3");
    challanLine("000005", "9999.99", "2");
    challanLine("000007", "9000", "1");
    // The invoice's name differs from the agent's, so the expected rows show that a billed challan
    // is described by its invoice. No invoice 000102 is stored, which is what makes challan 14's
    // missing.
    invoice("000101", "501", "20240408", "RAVI AUTO PARTS", "112000.00", "1500.00", "2500.00");
    invoice("000103", "503", "20240422", "RAVI AUTO PARTS", "20500.00", "0", "0");

    ledger("C01000001", "M00010", "20240412", "70000.00", "RECEIPT CHQ 1");
    ledger("C01000002", "M00010", "20240425", "25000.00", "RECEIPT CHQ 2");
    ledger("SIP000001", "M00010", "20240405", "-50000.00", "CHALLAN 11");
    ledger("SV1000101", "M00010", "20240408", "-112000.00", "SALE 501");
    ledger("SCH000003", "M00010", "20240410", "-40000.00", "CHALLAN 13");  // the challan key of postings
    ledger("CHP000004", "M00010", "20240415", "-800.00", "R.T.O.");       // a pending challan's charges
    ledger("RTO000101", "M00010", "20240408", "-1500.00", "R.T.O.");      // the invoice's registration
    ledger("S01000900", "M00010", "20240419", "-300.00", "SPARES SOLD");  // a sale of another book
    ledger("J01000001", "M00010", "20240418", "-1200.00", "FREIGHT DEBITED");
    ledger("J01000002", "M00010", "20240418", "0", "NOTHING");
    ledger("C01000003", "M00010", "20240505", "1000.00", "AFTER TO");
    ledger("C01000004", "M00011", "20240412", "500.00", "OTHER AGENT");

    options.from = "20240401";
    options.to = "20240430";
    options.rate = Decimal::whole(18);
  }
  void TearDown() override { session.workspace().closeAll(); }

  // f_mas gets an account that none of the agents has, so a challan can only reach a statement
  // through f_magt.
  void challan(const char* unq, const char* date, const char* psno, long pono, const char* net, const char* bunq,
               const char* agent = "A00002") {
    addRow(session, "topenh", {{"unq", unq},   {"date", date},   {"psno", psno},    {"f_magt", agent},
                               {"f_mas", "M00099"}, {"pono", static_cast<double>(pono)}, {"netamt", net},
                               {"bunq", bunq}, {"f_mbook", "SIP"}});
  }
  void challanLine(const char* unq, const char* price, const char* qty) {
    addRow(session, "topenl", {{"unq", unq}, {"sprice", price}, {"qty", qty}, {"f_mbook", "SIP"}});
  }
  void invoice(const char* unq, const char* bn, const char* date, const char* name, const char* net, const char* rto,
               const char* ins) {
    addRow(session, "twslh", {{"unq", unq},   {"bn", bn},         {"date", date},      {"name", name},
                              {"netamt", net}, {"rtoamt", rto}, {"insuramt", ins}, {"f_mbook", "SV1"}});
  }
  void ledger(const char* unq, const char* account, const char* date, const char* amt, const char* desa) {
    addRow(session, "lgr", {{"unq", unq}, {"f_mas", account}, {"date", date}, {"amt", amt}, {"desa", desa}});
  }
  ChallanAgent ravi() { return *challanAgent(session, "A00002"); }
  report::xmlobj writer() { return report::xmlobj(session, report::CompanyHeading{"DEMO MOTORS", "STATION ROAD", "", "NAGPUR"}); }

  // Members are destroyed in reverse order, so the session, which is built on ui, goes before both
  // ui and the test company.
  orv::testing::TestCompany company{"orv_challans"};
  ScriptedUi ui;
  Session session{ui};
  ChallanOptions options;
};

TEST_F(AgentChallans, GatheringTakesChallansThenReceiptsThenOtherDebitsWithAnInvoicesRtoAndInsuranceOnce) {
  const ChallanAgent agent = ravi();
  EXPECT_EQ(agent.account, "M00010");
  EXPECT_FIGURE(agent.opbal, -2000.00);
  EXPECT_EQ(agent.crday, 5);
  // Only To limits the gathering; rows before From are needed later for the Opening. The 1500
  // posted under RTO000101 isn't taken from the ledger, as the invoice itself supplies it in row
  // 2.
  const AgentRows rows = gatherAgentRows(session, agent, "20240430");
  // rc numbers the rows across the three groups, so the receipt of 12 April comes as row 8, after
  // the challan of 20 April; putting the whole list in date order is left to orderStatementRows.
  EXPECT_TRUE(rows.anyChallan);
  // Challans 11 and 12 share invoice 501: its RTO and insurance come in
  // once, after challan 11; challan 14's invoice is gone, so it reads as
  // pending; the challan and vehicle-sale postings, the zero row and rows
  // after To are not taken.
  EXPECT_EQ(described(rows.rows),
            (std::vector<std::string>{
                "1 challan 20240405 c11 b501 08/04/24 po7 [RAVI AUTO PARTS] -50000.00 dp 45000.00",
                "2 rto 20240405 c11 b501 08/04/24 po7 [RTO AMOUNT] -1500.00 dp 0.00",
                "3 insurance 20240405 c11 b501 08/04/24 po7 [INSURANCE AMOUNT] -2500.00 dp 0.00",
                "4 challan 20240405 c12 b501 08/04/24 po7 [RAVI AUTO PARTS] -60000.00 dp 55000.00",
                "5 challan 20240410 c13 b0  po0 [] -40000.00 dp 36001.50",
                "6 challan 20240415 c14 b0  po0 [] -30000.00 dp 0.00",
                "7 challan 20240420 c15 b503 22/04/24 po9 [RAVI AUTO PARTS] -20000.00 dp 19999.98",
                "8 receipt 20240412 c0 b0  po0 [RECEIPT CHQ 1] 70000.00 dp 0.00",
                "9 receipt 20240425 c0 b0  po0 [RECEIPT CHQ 2] 25000.00 dp 0.00",
                "10 debit 20240418 c0 b0  po0 [FREIGHT DEBITED] -1200.00 dp 0.00",
                "11 debit 20240419 c0 b0  po0 [SPARES SOLD] -300.00 dp 0.00",
            }));
  Amount debits;
  for (const ChallanRow& r : rows.rows)
    if (r.kind == ChallanRowKind::Rto || r.kind == ChallanRowKind::Insurance) debits += r.amt;
  EXPECT_FIGURE(debits, -4000.00);
}

TEST_F(AgentChallans, SeveralAgentsGatheredAtOnceGetTheRowsEachGetsAlone) {
  const std::vector<ChallanAgent> agents = challanAgents(session, {"A00001", "A00002", "A00003"});
  ASSERT_EQ(agents.size(), 3u);
  // Few lines, then many of one challan: the DP values are read in one
  // pass, then by seeks.
  for (int round = 0; round < 2; ++round) {
    // The joint gathering is checked against the single one and not against fixed figures, because
    // the added lines change ANAND MOTORS' DP value from 9000 to 11000 between the rounds.
    const std::vector<AgentRows> together = gatherAgentsRows(session, agents, "20240430");
    ASSERT_EQ(together.size(), agents.size());
    for (std::size_t i = 0; i < agents.size(); ++i) {
      const AgentRows alone = gatherAgentRows(session, agents[i], "20240430");
      EXPECT_EQ(together[i].anyChallan, alone.anyChallan) << agents[i].code;
      EXPECT_EQ(described(together[i].rows), described(alone.rows)) << agents[i].code;
    }
    for (int i = 0; i < 200; ++i) challanLine("000007", "10", "1");
  }
}

TEST_F(AgentChallans, PoSummaryTakesRunsOfOnePoNumberWithTheLastChallansInvoice) {
  // A third challan on invoice 501 in its own run: the invoice's RTO and
  // insurance are in already with the first run, so it brings none.
  challan("000008", "20240421", "17", 0, "1000.00", "000101");
  // A run is an unbroken stretch of challans with one PO number, in date and number order.
  // Challans 11 and 12 make 110000.00 under the number and invoice of 12; 13 and 14 share PO
  // number 0 and make 70000.00. Challan 17 also has 0 but stands after 15, so it starts a new run.
  const AgentRows rows = gatherAgentRows(session, ravi(), "20240430", ChallanGrouping::PoRuns);
  const std::vector<std::string> got = described(rows.rows);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 6),
            (std::vector<std::string>{
                "1 challan 20240405 c12 b501 08/04/24 po7 [RAVI AUTO PARTS] -110000.00 dp 100000.00",
                "2 rto 20240405 c12 b501 08/04/24 po7 [RTO AMOUNT] -1500.00 dp 0.00",
                "3 insurance 20240405 c12 b501 08/04/24 po7 [INSURANCE AMOUNT] -2500.00 dp 0.00",
                "4 challan 20240415 c14 b0  po0 [] -70000.00 dp 36001.50",
                "5 challan 20240420 c15 b503 22/04/24 po9 [RAVI AUTO PARTS] -20000.00 dp 19999.98",
                "6 challan 20240421 c17 b501 08/04/24 po0 [RAVI AUTO PARTS] -1000.00 dp 0.00",
            }));
  EXPECT_EQ(got.size(), 10u);
}

TEST_F(AgentChallans, DpValuesAreTheSameReadChallanByChallanOrInOnePass) {
  // Few lines: one pass over them; many lines of another agent's challan:
  // a seek a challan.
  auto dps = [&] {
    std::vector<std::string> out;
    for (const ChallanRow& r : gatherAgentRows(session, ravi(), "20240430").rows)
      if (r.kind == ChallanRowKind::Challan) out.push_back(r.dpamt.text());
    return out;
  };
  const std::vector<std::string> expected = {"45000.00", "55000.00", "36001.50", "0.00", "19999.98"};
  EXPECT_EQ(dps(), expected);
  // The added lines belong to another agent's challan: they only raise the number of lines, so
  // RAVI AUTO's values must not change.
  for (int i = 0; i < 100; ++i) challanLine("000007", "10", "1");
  EXPECT_EQ(dps(), expected);
}

TEST_F(AgentChallans, ChallansGoByDateAndChallanNumberTextWhateverOrderTheyWereStoredIn) {
  // These three are stored last but don't come last: 99 goes first by its date, and within 5 April
  // the texts run 10, 11, 12, 9. Numeric order would put 9 before 10.
  challan("000009", "20240405", "10", 0, "100.00", "");
  challan("000010", "20240405", "9", 0, "100.00", "");  // "9" sorts after "12" as text
  challan("000011", "20240401", "99", 0, "100.00", "");
  std::vector<long long> numbers;
  for (const ChallanRow& r : gatherAgentRows(session, ravi(), "20240430").rows)
    if (r.kind == ChallanRowKind::Challan) numbers.push_back(r.psno);
  EXPECT_EQ(numbers, (std::vector<long long>{99, 10, 11, 12, 9, 13, 14, 15}));
}

TEST_F(AgentChallans, AnAgentWithoutChallansUpToToHasNone) {
  const ChallanAgent zed = *challanAgent(session, "A00003");
  EXPECT_FALSE(gatherAgentRows(session, zed, "20240430").anyChallan);
  // Ravi's first challan is dated 5 April.
  EXPECT_FALSE(gatherAgentRows(session, ravi(), "20240404").anyChallan);
  EXPECT_TRUE(gatherAgentRows(session, ravi(), "20240405").anyChallan);
}

// A row with only what the statement and the sheet need in these tests; dp stays 0 for rows that
// have no DP value, and the statement then uses the amount itself.
ChallanRow row(const char* date, const char* amt, const char* dp = "0") {
  ChallanRow r;
  r.date = date;
  r.amt = rs(amt);
  r.dpamt = rs(dp);
  r.desa = "R";
  return r;
}

// Within a date the amounts sort as text right-aligned in twelve characters, where a space comes
// before a minus and a minus before a digit. So -5.00 stands after 7.25 for being one character
// longer, and before 50.00 of the same length for its minus. The order isn't numeric, and the row
// positions in the printed ledger depend on it.
TEST(ChallanStatement, RowsOfOneDateGoByTheirAmountsTwelveCharacterText) {
  std::vector<ChallanRow> rows = {row("20240402", "1000"), row("20240401", "9"), row("20240402", "-100"),
                                  row("20240402", "50"),   row("20240402", "-5"), row("20240402", "7.25"),
                                  row("20240402", "3")};
  orderStatementRows(rows);
  std::vector<std::string> got;
  for (const ChallanRow& r : rows) got.push_back(r.date.substr(6) + ":" + r.amt.text());
  EXPECT_EQ(got, (std::vector<std::string>{"01:9.00", "02:3.00", "02:7.25", "02:-5.00", "02:50.00", "02:-100.00",
                                           "02:1000.00"}));
}

// Days run from the row's date to To, both counted, less the credit days and never below 0;
// interest is amount times rate times days / 36500. 18 February to 30 April 2024 is 73 days, so
// 8000 at 18 % gives 288.0000. The Opening gets one day less than a row dated From: 29 for a whole
// April where the row gets 30.
TEST(ChallanStatement, BalanceDaysAndInterestOfEveryRow) {
  struct Case {
    const char* name;
    const char* from;
    const char* rate;
    int creditDays;
    // True charges a challan on its DP value when it has one; false charges the row's own amount.
    bool fromDp;
    const char* opbal;
    std::vector<ChallanRow> rows;
    // Each shown row: "days interest bal" (interest four decimals, on the
    // row's side); then the Opening's "days interest carried".
    std::vector<std::string> shown;
    std::string opening;
    std::string interestLine;
  };
  // The case with rows before From nets both sides: the Opening of -1500 owes 14.0548 for 19 days,
  // the receipt of 400 earns 2.1699 for 11, and the line shows 11.88 receivable. The DP value of
  // 900 on the earlier row plays no part.
  const Case cases[] = {
      {"a rate of 0 gives no interest", "20240401", "0", 0, true, "0", {row("20240401", "-10000")},
       {"30 0.0000 -10000.00"}, "29 0.0000 0.00", "Interest Receivable :        0.00"},
      {"credit days beyond the age of a row give 0 days", "20240401", "18", 10, true, "0",
       {row("20240425", "-10000")}, {"0 0.0000 -10000.00"}, "19 0.0000 0.00", "Interest Receivable :        0.00"},
      {"a row on To with 0 credit days gets 1 day", "20240401", "10", 0, true, "0", {row("20240430", "-36500")},
       {"1 10.0000 -36500.00"}, "29 0.0000 0.00", "Interest Receivable :       10.00"},
      {"interest from DP takes a challan's DP value", "20240201", "18", 0, true, "0",
       {row("20240218", "-10000", "8000")}, {"73 288.0000 -10000.00"}, "89 0.0000 0.00",
       "Interest Receivable :      288.00"},
      {"without interest from DP the row's own amount", "20240201", "18", 0, false, "0",
       {row("20240218", "-10000", "8000")}, {"73 360.0000 -10000.00"}, "89 0.0000 0.00",
       "Interest Receivable :      360.00"},
      {"a credit row earns credit interest less the credit days", "20240401", "12", 3, true, "0",
       {row("20240401", "5000")}, {"27 44.3836 5000.00"}, "26 0.0000 0.00", "Interest Payable :       44.38"},
      {"rows before From only move the Opening, whose interest is never on DP", "20240411", "18", 0, true, "-500",
       {row("20240405", "-1000", "900"), row("20240420", "400")}, {"11 2.1699 -1100.00"}, "19 14.0548 -1500.00",
       "Interest Receivable :       11.88"},
      {"a credit opening balance earns on the credit side", "20240411", "36.5", 0, true, "1000", {},
       {}, "19 19.0000 1000.00", "Interest Payable :       19.00"},
  };
  for (const Case& c : cases) {
    ChallanAgent agent;
    agent.opbal = rs(c.opbal);
    ChallanOptions o;
    o.from = c.from;
    o.to = "20240430";
    o.rate = *Decimal::parse(c.rate);
    o.creditDays = c.creditDays;
    o.interestFromDp = c.fromDp;
    const ChallanStatement s = challanStatement(agent, c.rows, o);
    std::vector<std::string> shown;
    // Reading starts at firstShown, so rows that only moved the Opening don't count as shown.
    for (std::size_t i = s.firstShown; i < s.rows.size(); ++i) {
      const ChallanRow& r = s.rows[i];
      // A row has interest on one side at most, which is why adding the two below gives the one
      // that counts.
      EXPECT_TRUE(r.intcr == 0 || r.intdr == 0) << c.name;
      if (r.amt.positive()) { EXPECT_EQ(r.intdr, 0) << c.name; }
      shown.push_back(std::to_string(r.days) + " " + interestShown(r.intcr + r.intdr).text() + " " + r.bal.text());
    }
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(std::to_string(s.openingDays) + " " + interestShown(s.openingInterest).text() + " " + s.carried.text(),
              c.opening)
        << c.name;
    // The line says Receivable when debit interest outweighs credit interest and Payable the other
    // way round; no interest at all reads as Receivable.
    EXPECT_EQ(s.interestLine(), c.interestLine) << c.name;
  }
}

TEST(ChallanStatement, TotalsCountFromTheOpeningAndAChallansDrStaysItsNetAmount) {
  ChallanAgent agent;
  agent.opbal = rs("-500");
  ChallanOptions o;
  o.from = "20240411";
  o.to = "20240430";
  o.rate = Decimal::whole(18);
  // Before From: only in the Opening. A challan with a DP value, an RTO row
  // without one (its DP column shows its amount) and a receipt.
  const ChallanStatement s = challanStatement(
      agent, {row("20240405", "-1000", "900"), row("20240415", "-10000", "8000"), row("20240415", "-700"),
              row("20240420", "3000")},
      o);
  EXPECT_FIGURE(s.carried, -1500.00);
  // 8000 for the challan and 700 for the RTO row, which has no DP value; the Opening isn't in this
  // total, though it is in the DR total.
  EXPECT_FIGURE(s.dpTotal, 8700.00);
  EXPECT_FIGURE(s.drTotal, 12200.00);  // the Opening's 1500 with 10000 and 700
  EXPECT_FIGURE(s.crTotal, 3000.00);
  EXPECT_FIGURE(s.rows.back().bal, -9200.00);
}

struct SheetCase {
  const char* name;
  const char* from;
  const char* rate;
  const char* opbal;
  std::vector<ChallanRow> rows;  // in gathering order
  std::vector<std::string> lines;  // "date|desa|DR|CR date|CR|days|interest"
  std::string totals;              // "DR CR interest"
};

// Writes a sheet line with its blank columns left empty. Only a bill, an opening or an advance
// shows a date and a DR amount; further payments of the same bill and its unpaid rest leave them
// blank, as in "|UNPAID 1500.00||||26|39.0000".
std::string sheetLine(const InterestSheetLine& l) {
  const bool head = l.bill || l.opening || l.advance;
  return (head ? c8toc8(l.date) : std::string()) + "|" + (l.remainder ? "UNPAID " + l.open.text() : l.desa) + "|" +
         (head ? l.drAmt.text() : std::string()) + "|" + (l.crDate.empty() ? std::string() : c8toc8(l.crDate)) + "|" +
         (l.crAmt.isZero() ? std::string() : l.crAmt.text()) + "|" + (l.hasDays ? std::to_string(l.days) : "") + "|" +
         (l.hasDays ? interestShown(l.interest).text() : "");
}

// Despite its name this makes receipts too: a negative amount is a debit, a positive one money
// received.
ChallanRow bill(const char* date, const char* amt, const char* desa) {
  ChallanRow r = row(date, amt);
  r.desa = desa;
  return r;
}

// Receipts are matched first in, first out, and each part earns interest from its bill's date to
// the receipt's date, both days counted. With 1500 received on 10 April, B1 of 1 April takes 1000
// for 10 days (10.0000), B2 of 5 April takes 500 for 6 days (3.0000), and its open 1500 runs 26
// days to To (39.0000): 52.0000 in all.
TEST(InterestSheet, ReceiptsPayTheOldestDebitsAndEachPaymentEarnsItsDays) {
  // At 36.50 % a year a rupee earns a tenth of a paisa a day.
  const SheetCase cases[] = {
      {"an agent with no receipts: days to To on the whole bill", "20240401", "36.5", "0",
       {bill("20240401", "-1000", "B1"), bill("20240411", "-2000", "B2")},
       {"01/04/24|B1|1000.00|||30|30.0000", "11/04/24|B2|2000.00|||20|40.0000"}, "3000.00 0.00 70.0000"},
      {"a receipt that pays two bills shows under each, the rest runs to To", "20240401", "36.5", "0",
       {bill("20240401", "-1000", "B1"), bill("20240405", "-2000", "B2"), bill("20240410", "1500", "R1")},
       {"01/04/24|B1|1000.00|10/04/24|1000.00|10|10.0000", "05/04/24|B2|2000.00|10/04/24|500.00|6|3.0000",
        "|UNPAID 1500.00||||26|39.0000"},
       "3000.00 1500.00 52.0000"},
      {"a receipt dated before its bill gives negative days and interest", "20240401", "36.5", "0",
       {bill("20240410", "-1000", "B1"), bill("20240401", "1000", "R1")},
       {"10/04/24|B1|1000.00|01/04/24|1000.00|-8|-8.0000"}, "1000.00 1000.00 -8.0000"},
      {"a debit opening balance is the first bill, on From", "20240401", "36.5", "-500",
       {bill("20240405", "-1000", "B1"), bill("20240410", "800", "R1")},
       {"01/04/24|OPENING BALANCE|500.00|10/04/24|500.00|10|5.0000", "05/04/24|B1|1000.00|10/04/24|300.00|6|1.8000",
        "|UNPAID 700.00||||26|18.2000"},
       "1500.00 800.00 25.0000"},
      {"a credit opening balance pays the oldest bill, dated From", "20240401", "36.5", "600",
       {bill("20240405", "-1000", "B1")},
       {"05/04/24|B1|1000.00|01/04/24|600.00|-3|-1.8000", "|UNPAID 400.00||||26|10.4000"}, "1000.00 600.00 8.6000"},
      {"bills before From are not printed but take the receipts first", "20240411", "36.5", "0",
       {bill("20240405", "-1000", "B0"), bill("20240415", "-1000", "B1"), bill("20240420", "1000", "R1")},
       {"15/04/24|B1|1000.00|||16|16.0000"}, "1000.00 0.00 16.0000"},
      {"a rate of 0 gives days but no interest", "20240401", "0", "0",
       {bill("20240401", "-1000", "B1"), bill("20240411", "-2000", "B2")},
       {"01/04/24|B1|1000.00|||30|0.0000", "11/04/24|B2|2000.00|||20|0.0000"}, "3000.00 0.00 0.0000"},
      {"a receipt beyond every bill is an advance without days", "20240401", "36.5", "0",
       {bill("20240401", "-1000", "B1"), bill("20240410", "1500", "R1")},
       {"01/04/24|B1|1000.00|10/04/24|1000.00|10|10.0000", "10/04/24|R1|-500.00||||"}, "500.00 1000.00 10.0000"},
  };
  // In the advance case the 500 left over from a 1500 receipt goes in as a negative DR, so the
  // totals read 500.00 and 1000.00 instead of 1000.00 and 1500.00. In the case with a bill before
  // From, that unprinted bill has used up the receipt, so the CR total is 0.00.
  for (const SheetCase& c : cases) {
    std::vector<ChallanRow> rows = c.rows;
    // rc is filled from 1 in list order, as the gathering numbers its rows; the copy is needed
    // because the cases are const.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].rc = static_cast<long>(i + 1);
    ChallanAgent agent;
    agent.opbal = rs(c.opbal);
    ChallanOptions o;
    o.from = c.from;
    o.to = "20240430";
    o.rate = *Decimal::parse(c.rate);
    const InterestSheet s = interestSheet(agent, rows, o);
    std::vector<std::string> got;
    for (const InterestSheetLine& l : s.lines) got.push_back(sheetLine(l));
    EXPECT_EQ(got, c.lines) << c.name;
    EXPECT_EQ(s.drTotal.text() + " " + s.crTotal.text() + " " + interestShown(s.interestTotal).text(), c.totals)
        << c.name;
  }
}

TEST_F(AgentChallans, DifferenceListHoldsBilledChallansWhoseInvoiceTotalDiffers) {
  // An agent with no challans gives no value at all, as the last check shows, and callers must
  // test for it before reading the list.
  const auto rows = challanDifferences(session, ravi(), "20240430");
  ASSERT_TRUE(rows.has_value());
  std::vector<std::string> got;
  // The difference is the challan's net less the whole invoice's net, so challan 15 gives 20000 -
  // 20500 = -500. Challans sharing an invoice aren't added up first.
  for (const ChallanDifference& d : *rows)
    got.push_back(std::to_string(d.psno) + " b" + std::to_string(d.bn) + " " + d.amt.text() + " " + d.bamt.text() +
                  " " + d.diff.text());
  // 11 and 12 were billed together, each differing from the invoice; 14's
  // invoice is gone (bill 0, amount 0); 13 is pending.
  EXPECT_EQ(got, (std::vector<std::string>{"11 b501 50000.00 112000.00 -62000.00", "12 b501 60000.00 112000.00 -52000.00",
                                           "14 b0 30000.00 0.00 30000.00", "15 b503 20000.00 20500.00 -500.00"}));
  EXPECT_FALSE(challanDifferences(session, *challanAgent(session, "A00003"), "20240430").has_value());
}

TEST_F(AgentChallans, Workbooks) {
  const ChallanAgent agent = ravi();
  {
    // Each block builds its own writer, so a stored workbook holds one statement only.
    report::xmlobj x = writer();
    printChallanLedger(x, challanStatement(agent, gatherAgentRows(session, agent, options.to).rows, options), options);
    accounts::testing::expectGolden(accounts::testing::workbookText(x), "challan_ledger_interest.xml");
  }
  {
    ChallanOptions o = options;
    // Without interest and from 11 April: the rows of 5 and 10 April then show only through the
    // Opening.
    o.withInterest = false;
    o.from = "20240411";
    report::xmlobj x = writer();
    printChallanLedger(x, challanStatement(agent, gatherAgentRows(session, agent, o.to).rows, o), o);
    accounts::testing::expectGolden(accounts::testing::workbookText(x), "challan_ledger_plain.xml");
  }
  {
    report::xmlobj x = writer();
    printChallanLedger(
        x, challanStatement(agent, gatherAgentRows(session, agent, options.to, ChallanGrouping::PoRuns).rows, options),
        options);
    accounts::testing::expectGolden(accounts::testing::workbookText(x), "challan_po_summary.xml");
  }
  {
    report::xmlobj x = writer();
    printInterestSheet(x, interestSheet(agent, gatherAgentRows(session, agent, options.to).rows, options), options);
    accounts::testing::expectGolden(accounts::testing::workbookText(x), "challan_interest_sheet.xml");
  }
  {
    report::xmlobj x = writer();
    printChallanDifferences(x, agent, *challanDifferences(session, agent, options.to), options);
    accounts::testing::expectGolden(accounts::testing::workbookText(x), "challan_difference_list.xml");
  }
}

TEST_F(AgentChallans, LedgerSheetShowsTheOpeningTheRowsTheTotalsAndTheInterestLine) {
  const ChallanAgent agent = ravi();
  // The account's 5 credit days are read into the agent; the statement counts with the ones in the
  // options, set to 0 here so the figures below are fixed.
  options.creditDays = 0;
  const ChallanStatement s = challanStatement(agent, gatherAgentRows(session, agent, options.to).rows, options);
  report::xmlobj x = writer();
  printChallanLedger(x, s, options);
  // Rows 1-5 the head, 6 the headings, 7 the Opening.
  const auto opening = accounts::testing::rowTexts(x, 7);
  ASSERT_GE(opening.size(), 10u);
  EXPECT_EQ(opening[5], "Opening");
  EXPECT_EQ(opening[7], "2000.0000");
  EXPECT_EQ(opening[9], "-2000.0000");
  // Within 5 April the RTO row comes first (its amount's text is shorter):
  // without a DP value its DP column shows its amount.
  const auto rto = accounts::testing::rowTexts(x, 8);
  EXPECT_EQ(rto[5], "RTO AMOUNT");
  EXPECT_EQ(rto[6], "1500.0000");
  // Challan 11: DP 45000 with its net 50000 under DR.
  const auto first = accounts::testing::rowTexts(x, 10);
  EXPECT_EQ(first[0], "05/04/24");
  EXPECT_EQ(first[1], "11");
  EXPECT_EQ(first[6], "45000.0000");
  EXPECT_EQ(first[7], "50000.0000");
  // The eleven gathered rows fill 8 to 18 and the totals 19, so the interest line is on 20.
  const auto line = accounts::testing::rowTexts(x, 20);
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line[0], s.interestLine());
  // Interest runs on DP values, with the amount itself where there is none. Amount times days
  // comes to 4237231.28 on the debit side, the Opening's 2000 for 29 days included, and 1480000 on
  // the credit side; the difference of 2757231.28 at 18 % over 365 days is 1359.73.
  EXPECT_EQ(s.interestLine(), "Interest Receivable :     1359.73");
  // 2000 opening, 200000 challans, 4000 RTO and insurance, 1200 and 300.
  EXPECT_FIGURE(s.drTotal, 207500.00);
  EXPECT_FIGURE(s.crTotal, 95000.00);
  EXPECT_FIGURE(s.rows.back().bal, -112500.00);
}

TEST_F(AgentChallans, RunsWriteOneWorkbookPerTickedAgentInNameOrder) {
  report::xmlobj x = writer();
  EXPECT_TRUE(challanRun(session, x, {}, options, ChallanOutput::Ledger).empty());
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].text, "Please select at least one agent");
  EXPECT_EQ(ui.calls[0].title, "ORV:Error");
  ui.calls.clear();

  for (ChallanOutput output : {ChallanOutput::Ledger, ChallanOutput::PoSummary, ChallanOutput::InterestSheet}) {
    // Calls pile up across runs, so they are cleared for each output to make the counts below
    // belong to one run.
    ui.calls.clear();
    // The codes are ticked in reverse; the files come back in name order, and the agent without
    // challans gets a message in place of a file.
    const auto files = challanRun(session, x, {"A00003", "A00002", "A00001"}, options, output);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(orv::testing::readFile(files[0]).find("ANAND MOTORS"), std::string::npos);
    EXPECT_NE(orv::testing::readFile(files[1]).find("RAVI AUTO"), std::string::npos);
    const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "No Transaction Found : ZED CARS");
    EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 2u);
  }

  ui.calls.clear();
  EXPECT_TRUE(challanDifferenceRun(session, x, "A00003", options).empty());
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::Message).size(), 1u);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message)[0].text, "No Transaction Found");
  EXPECT_FALSE(challanDifferenceRun(session, x, "A00002", options).empty());
}

}  // namespace
}  // namespace orv::programs::stock

// The agents' challan outstanding: the selection's prepared rows and
// accounts, the dues worked out first in, first out in the rows' order from
// the company opening, the refusals of bad input, and the two reports.
#include "programs/stock/agent_outstanding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "../inv/document_fixture.h"
#include "data/company_globals.h"
#include "engine/text.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/figures.h"
#include "support/test_company.h"

namespace orv::programs::stock {
namespace {

namespace pa = programs::accounts;
using inv::testing::addRow;

// The optional from parse is dereferenced unchecked, so the text must be a well-formed amount, as
// the literals here are.
Amount rs(const char* text) { return *Amount::parse(text); }

// Each prepared row becomes one line of text, so a failed comparison shows which row or place in
// the order differs. The brackets keep an empty reference visible: a receipt without one reads
// "M00011 20240420 [] 9000.00".
std::vector<std::string> described(const std::vector<PreparedRow>& rows) {
  std::vector<std::string> out;
  for (const PreparedRow& r : rows) out.push_back(r.f_mas + " " + r.date + " [" + r.bn + "] " + r.amt.text());
  return out;
}

// An item as "party bn date amt oday intr slab", the slab 1 to 4.
std::vector<std::string> described(const std::vector<pa::DueRow>& rows) {
  std::vector<std::string> out;
  for (const pa::DueRow& r : rows) {
    // A due stands in one ageing column, so the first column that is not zero names the slab. The
    // fourth is never looked at: a row with the first three at zero reads as slab 4.
    const int slab = !r.ag1.isZero() ? 1 : !r.ag2.isZero() ? 2 : !r.ag3.isZero() ? 3 : 4;
    out.push_back(r.f_mas.str() + " " + r.bn + " " + r.date.str() + " " + r.amt.text() + " d" +
                  std::to_string(r.oday) + " i" + r.intr.text() + " a" + std::to_string(slab));
  }
  return out;
}

// The fixture's company has three agents, each tied to an account in mas, with challans, one
// vehicle invoice and ledger postings between them. Throughout, a negative amount is a debit the
// party owes and a positive one is a receipt. The agents are added out of name order, so a result
// sorted by name cannot come from the order of adding.
class AgentOutstanding : public ::testing::Test {
 protected:
  void SetUp() override {
    inv::testing::openDocumentCompany(session, company);
    addRow(session, "bk", {{"code", "SV1"}, {"name", "VEHICLE SALES"}, {"bktype", 4}});
    addRow(session, "bk", {{"code", "S01"}, {"name", "SALES"}, {"bktype", 1}});
    addRow(session, "agt", {{"code", "A00002"}, {"name", "RAVI AUTO"}, {"f_mas", "M00010"}});
    addRow(session, "agt", {{"code", "A00001"}, {"name", "ANAND MOTORS"}, {"f_mas", "M00011"}});
    addRow(session, "agt", {{"code", "A00003"}, {"name", "ZED CARS"}, {"f_mas", "M00012"}});
    // Only this account has an interest rate and credit days; the two below have neither, so their
    // overdue days run from the bill date itself. M00012 is the one with an opening, 700.00 debit.
    addRow(session, "mas", {{"code", "M00010"}, {"name", "RAVI AUTO"}, {"city", "NAGPUR"}, {"add1", "MAIN ROAD"},
                            {"phone1", "2233"}, {"intrate", "18"}, {"crday", 5}});
    addRow(session, "mas", {{"code", "M00011"}, {"name", "ANAND MOTORS"}, {"city", "WARDHA"}});
    addRow(session, "mas", {{"code", "M00012"}, {"name", "ZED CARS"}, {"city", "AKOLA"}, {"opbal", "-700.00"}});

    // Challan 11 points by its last argument at invoice 000101, while challan 12 has no invoice.
    // Challan 21 belongs to the other agent and is dated between these two.
    challan("000001", "20240405", "11", "50000.00", "000101");
    challan("000002", "20240410", "12", "40000.00", "");
    challan("000003", "20240406", "21", "9000.00", "", "A00001");
    // The 1,500.00 and 2,500.00 are the RTO and insurance amounts. They come out as separate
    // debits under challan 11, dated 5 April like the challan and not 8 April like this invoice.
    invoice("000101", "501", "20240408", "50000.00", "1500.00", "2500.00");
    ledger("C01000001", "M00010", "20240412", "30000.00", "");
    ledger("SIP000001", "M00010", "20240405", "-50000.00", "");    // the challan's own posting
    ledger("SV1000101", "M00010", "20240408", "-50000.00", "501");  // the vehicle sale
    // The blanks around the bill number are deliberate: the reference expected from this posting
    // is "J01.J 77", the key's first three characters, a point and the trimmed number, with the
    // inner blank kept.
    ledger("J01000001", "M00010", "20240402", "-1200.00", "  J 77 ");
    ledger("C01000002", "M00011", "20240420", "9000.00", "");
  }
  void TearDown() override { session.workspace().closeAll(); }

  // The challan's own f_mas is M00099, an account no agent here has. The prepared rows must carry
  // the agent's account from agt, so a mix-up of the two would show at once.
  void challan(const char* unq, const char* date, const char* psno, const char* net, const char* bunq,
               const char* agent = "A00002") {
    addRow(session, "topenh", {{"unq", unq},     {"date", date},     {"psno", psno},    {"f_magt", agent},
                               {"f_mas", "M00099"}, {"netamt", net}, {"bunq", bunq}, {"f_mbook", "SIP"}});
  }
  // The book is SV1, set up above with bktype 4. Of the three amounts only rto and ins become rows
  // of their own, since the vehicle's price is already in the challan.
  void invoice(const char* unq, const char* bn, const char* date, const char* net, const char* rto, const char* ins) {
    addRow(session, "twslh", {{"unq", unq},       {"bn", bn},         {"date", date},      {"name", "RAVI"},
                              {"netamt", net},    {"rtoamt", rto},    {"insuramt", ins},   {"f_mbook", "SV1"}});
  }
  void ledger(const char* unq, const char* account, const char* date, const char* amt, const char* bn) {
    addRow(session, "lgr", {{"unq", unq}, {"f_mas", account}, {"date", date}, {"amt", amt}, {"bn", bn}});
  }
  // Unless a test says otherwise, As On is 30 April 2024 and the ageing limits are 30, 60 and 90
  // days; the day counts expected below are measured from that date.
  std::optional<ChallanDuesHandover> prepare(const std::vector<std::string>& agents, const char* asOn = "20240430") {
    return prepareChallanOutstanding(session, agents, asOn, 30, 60, 90);
  }
  report::xmlobj writer() {
    return report::xmlobj(session, report::CompanyHeading{"DEMO MOTORS", "STATION ROAD", "", "NAGPUR"});
  }

  // Members are destroyed in reverse order, so the session goes before the ui it refers to and
  // before the company. Keep this order when adding members.
  orv::testing::TestCompany company{"orv_agent_os"};
  ScriptedUi ui;
  Session session{ui};
};

TEST_F(AgentOutstanding, PreparedRowsComeInGatheringOrderWithTheirReferences) {
  const auto h = prepare({"A00002", "A00001"});
  ASSERT_TRUE(h);
  EXPECT_TRUE(ui.calls.empty());
  // Agents by name: ANAND MOTORS first. Challan 11's invoice brings two more
  // rows under its number; the challan and vehicle-sale postings are never
  // taken; the journal debit carries its book and bill number.
  EXPECT_EQ(h->accounts, (std::vector<std::string>{"M00011", "M00010"}));
  // The order is that of gathering and not of dates: an agent's challans with their charges, then
  // the receipt of 12 April, then the journal debit of 2 April. The dues are settled in this same
  // order, so a change here also changes which bills stay open.
  EXPECT_EQ(described(h->rows), (std::vector<std::string>{
                                    "M00011 20240406 [21] -9000.00",
                                    "M00011 20240420 [] 9000.00",
                                    "M00010 20240405 [11] -50000.00",
                                    "M00010 20240405 [11] -1500.00",
                                    "M00010 20240405 [11] -2500.00",
                                    "M00010 20240410 [12] -40000.00",
                                    "M00010 20240412 [] 30000.00",
                                    "M00010 20240402 [J01.J 77] -1200.00",
                                }));
}

// The hand-over is gathered in one compact pass of its own; it must give
// exactly what the statements' gathering gives the same agents, row for row.
TEST_F(AgentOutstanding, TheHandOverHoldsTheStatementsRowsOfEveryChosenAgent) {
  // BETA AGENCY shares RAVI AUTO's account and, on challan 9, its invoice.
  addRow(session, "agt", {{"code", "A00004"}, {"name", "BETA AGENCY"}, {"f_mas", "M00010"}});
  // This challan names the same invoice as RAVI AUTO's challan 11 but belongs to another agent, so
  // the two charges are expected under 9 as well as under 11.
  challan("000004", "20240405", "9", "7000.00", "000101", "A00004");
  challan("000005", "20240405", "10", "6000.00", "000102", "A00004");  // no such invoice
  challan("000006", "20240405", "10", "5000.00", "", "A00004");        // same date and number
  challan("000007", "20240501", "40", "4000.00", "", "A00004");        // after As On 30 April
  challan("000008", "20240407", "31", "3000.00", "B00103", "A00004");
  challan("000009", "20240408", "32", "2000.00", "b00103", "A00004");  // the key in small letters
  // Challans 13 and 14 bring four rows together, two for themselves and one each for the RTO and
  // insurance of their common invoice. Charging the invoice for both challans would give six and
  // break the counts below.
  challan("000010", "20240409", "13", "1000.00", "000104");            // RAVI: two challans, one invoice
  challan("000011", "20240409", "14", "1100.00", "000104");
  // The insurance of 0 gives no row. Challans 31 and 32 therefore have three rows between them:
  // their own two and one RTO charge of 700.00.
  invoice("B00103", "503", "20240407", "3000.00", "700.00", "0");
  invoice("000104", "504", "20240409", "2100.00", "250.00", "350.00");
  // Receipts of one date stored against their keys' order; the postings the
  // challan rows stand for; a key with a leading blank; a long bill number;
  // a zero row; a row after As On.
  ledger("C01000009", "M00010", "20240412", "100.00", "");
  ledger("C01000003", "M00010", "20240412", "200.00", "");
  ledger("CHP000001", "M00010", "20240406", "-300.00", "9");
  ledger("RTO000001", "M00010", "20240406", "-400.00", "9");
  ledger("SCH000004", "M00010", "20240405", "-7000.00", "9");
  ledger(" J0100009", "M00010", "20240403", "-80.00", "8");
  // The reference is held to ten characters, so this bill number comes out as "J02.123456".
  ledger("J02000001", "M00010", "20240403", "-90.00", "1234567890");
  ledger("J03000001", "M00010", "20240403", "0.00", "5");
  ledger("J04000001", "M00010", "20240502", "-60.00", "6");

  // This builds the expected rows by the statements' own route: resolve the agents, drop those
  // without an account, gather, and pass over an agent without a challan even when its account has
  // postings. The row's reference goes through preparedReference so that both sides are in the
  // same form.
  auto statementRows = [&](const std::vector<std::string>& codes, const std::string& asOn) {
    std::vector<ChallanAgent> chosen;
    for (ChallanAgent& a : challanAgents(session, codes))
      if (!a.account.empty()) chosen.push_back(std::move(a));
    std::vector<PreparedRow> rows;
    // The gathered lists run parallel to the chosen agents, so the index ties a list to its
    // account. Dropping or sorting agents after this call would put rows under the wrong party.
    const std::vector<AgentRows> gathered = gatherAgentsRows(session, chosen, asOn);
    for (std::size_t i = 0; i < chosen.size(); ++i)
      if (gathered[i].anyChallan)
        for (const ChallanRow& r : gathered[i].rows) rows.push_back({chosen[i].account, r.date, preparedReference(r), r.amt});
    return described(rows);
  };
  // The fixed row count stands beside the comparison because both gatherings could lose the same
  // row and still agree.
  struct Case {
    const char* name;
    std::vector<std::string> agents;
    const char* asOn;
    std::size_t rows;
  };
  // The 30 rows are 2 of ANAND MOTORS and 14 each of RAVI AUTO and BETA AGENCY. As on 5 April BETA
  // has challan 9 with its two charges, the two challans numbered 10 and three ledger rows: 8. The
  // last case has 31: the 28 of the two sharing agents, challan 40 once, and the debit of 2 May
  // once under each agent.
  const Case cases[] = {
      {"every agent, the shared account twice", {"A00002", "A00004", "A00001", "A00003"}, "20240430", 30},
      {"one agent as on the first challans' day", {"A00004"}, "20240405", 8},
      {"after every row", {"A00004", "A00002"}, "20240601", 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto h = prepare(c.agents, c.asOn);
    ASSERT_TRUE(h);
    const std::vector<std::string> expected = statementRows(c.agents, c.asOn);
    EXPECT_EQ(described(h->rows), expected);
    EXPECT_EQ(expected.size(), c.rows);
  }
  // Each agent meeting invoice 000101 is charged its RTO amount once.
  const auto h = prepare({"A00002", "A00004"});
  ASSERT_TRUE(h);
  const std::vector<std::string> rows = described(h->rows);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "M00010 20240405 [11] -1500.00"), 1);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "M00010 20240405 [9] -1500.00"), 1);
  // A ledger row of a shared account is gathered for each agent that has the account, hence two
  // copies when both are chosen.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "M00010 20240403 [J02.123456] -90.00"), 2);
}

// The hand-over keeps accounts and rows apart, and these cases show why: an account can be taken
// with no rows, as its opening may still be due. An unknown code is not refused; it gives a
// hand-over with both lists empty.
TEST_F(AgentOutstanding, SelectionCases) {
  struct Case {
    const char* name;
    std::vector<std::string> agents;
    const char* asOn;
    std::vector<std::string> accounts;
    std::size_t rows;
  };
  const Case cases[] = {
      // Challan 11 with its two charges and the earlier journal debit; the
      // agent without challans up to As On gives no rows at all.
      {"as on before every challan of one agent", {"A00001", "A00002"}, "20240405", {"M00011", "M00010"}, 4},
      // ZED CARS has no challan: its account is still taken (its opening alone).
      {"an agent without challans", {"A00003"}, "20240430", {"M00012"}, 0},
      {"a second view after an untick", {"A00002"}, "20240430", {"M00010"}, 6},
      {"an unknown code", {"X99999"}, "20240430", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto h = prepare(c.agents, c.asOn);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->accounts, c.accounts);
    EXPECT_EQ(h->rows.size(), c.rows);
  }
  // The second View after unticking ANAND MOTORS no longer shows it.
  const auto first = prepare({"A00001", "A00002"});
  const auto second = prepare({"A00002"});
  ASSERT_TRUE(first && second);
  std::vector<std::string> shown;
  for (const pa::DueRow& r : challanDues(session, *second)) shown.push_back(r.f_mas.str());
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "M00011"), 0);
  // Without this check an empty list of dues would also pass the line above.
  EXPECT_GT(std::count(shown.begin(), shown.end(), "M00010"), 0);
}

// The checks run before any gathering, and a refusal gives an empty result with a single message.
// Limits must not be negative and must rise strictly, so 30 and 30 is refused as well as 60 and
// 45.
TEST_F(AgentOutstanding, BadInputIsRefusedNamingTheBoxAndNothingIsGathered) {
  struct Case {
    const char* name;
    std::vector<std::string> agents;
    const char* asOn;
    int ag1, ag2, ag3;
    const char* message;
  };
  const Case cases[] = {
      {"no agent ticked", {}, "20240430", 30, 60, 90, "Please select at least one agent"},
      {"a negative first limit", {"A00002"}, "20240430", -1, 60, 90, "The first Ageing box cannot be below zero"},
      {"a negative third limit", {"A00002"}, "20240430", 30, 60, -5, "The third Ageing box cannot be below zero"},
      {"limits that do not rise", {"A00002"}, "20240430", 30, 30, 90,
       "The second Ageing box must be above the first Ageing box"},
      {"a third below the second", {"A00002"}, "20240430", 30, 60, 45,
       "The third Ageing box must be above the second Ageing box"},
      {"no date", {"A00002"}, "", 30, 60, 90, "As On is not a date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scripted ui lives through the whole loop, so messages of the case before would otherwise
    // be counted in this one.
    ui.calls.clear();
    EXPECT_FALSE(prepareChallanOutstanding(session, c.agents, c.asOn, c.ag1, c.ag2, c.ag3));
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].text, c.message);
    EXPECT_EQ(ui.calls[0].title, "ORV:Error");
  }
  // The lowest limits that pass are 0, 1 and 2: zero is allowed in the first box and a step of one
  // day is enough. An accepted input gives nullopt, and a refusal gives the number of its box,
  // counted from 1.
  EXPECT_EQ(checkOutstandingInput("20240430", 0, 1, 2), std::nullopt);
  EXPECT_EQ(checkOutstandingInput("20240430", 30, 60, 45)->box, 3);
}

// The dues of hand-overs built here: one party RAVI AUTO (18 %, 5 credit
// days) unless a case changes its master.
TEST_F(AgentOutstanding, DuesCases) {
  // A case gives the rows in settling order and the master's terms. Its items are what is left, in
  // the form party, bill, date, balance, days, interest and slab.
  struct Case {
    const char* name;
    std::vector<PreparedRow> rows;
    const char* opbal;  // RAVI AUTO's company opening
    const char* rate;
    int crday;
    std::vector<std::string> items;
  };
  const std::string p = "M00010";
  // In the third case the 500.00 received clears the 400.00 of bill 11 and takes 100.00 off bill
  // 12, leaving 200.00; the journal debit of 2 April is older but stands last, so it stays whole.
  // With a debit opening of 5,000.00, a receipt of 3,000.00 goes to the opening first and leaves
  // 2,000.00, dated 1 April and 29 days old. Credit days come off the age: 28 April is 2 days
  // back, less 5 gives -3.
  const Case cases[] = {
      {"receipts equal to the debits leave the party out",
       {{p, "20240405", "11", rs("-500.00")}, {p, "20240410", "", rs("500.00")}}, "0", "18", 5, {}},
      {"receipts above the debits leave the party out",
       {{p, "20240405", "11", rs("-500.00")}, {p, "20240410", "", rs("900.00")}}, "0", "18", 5, {}},
      {"receipts settle in the rows' order, not by date",
       {{p, "20240410", "11", rs("-400.00")},
        {p, "20240415", "12", rs("-300.00")},
        {p, "20240420", "", rs("500.00")},
        {p, "20240402", "J01.7", rs("-100.00")}},
       "0", "0", 5,
       {"M00010 12 20240415 200.00 d10 i0.00 a1", "M00010 J01.7 20240402 100.00 d23 i0.00 a1"}},
      {"a debit opening is the first bill",
       {{p, "20240405", "11", rs("-1000.00")}, {p, "20240406", "", rs("3000.00")}}, "-5000.00", "0", 0,
       {"M00010 Op.Bal 20240401 2000.00 d29 i0.00 a1", "M00010 11 20240405 1000.00 d25 i0.00 a1"}},
      {"a credit opening is the first receipt", {{p, "20240405", "11", rs("-1000.00")}}, "400.00", "0", 0,
       {"M00010 11 20240405 600.00 d25 i0.00 a1"}},
      // As on 30 April less 5 credit days: 31 March is 30 days overdue,
      // 30 March 31 days.
      {"A1 days overdue is the first slab, one more the second",
       {{p, "20240326", "A", rs("-100.00")}, {p, "20240325", "B", rs("-100.00")}}, "0", "0", 5,
       {"M00010 A 20240326 100.00 d30 i0.00 a1", "M00010 B 20240325 100.00 d31 i0.00 a2"}},
      {"not yet past the credit days: first slab, no interest", {{p, "20240428", "11", rs("-100.00")}}, "0", "18",
       5, {"M00010 11 20240428 100.00 d-3 i0.00 a1"}},
      {"rate 0 gives no interest", {{p, "20240101", "11", rs("-10000.00")}}, "0", "0", 0,
       {"M00010 11 20240101 10000.00 d120 i0.00 a4"}},
      // 10,000.00 × 18 % × 45 / 365 = 221.92: 222.00.
      {"interest to whole rupees", {{p, "20240316", "11", rs("-10000.00")}}, "0", "18", 0,
       {"M00010 11 20240316 10000.00 d45 i222.00 a2"}},
      // 2,875.00 × 18 % × 73 / 365 = 103.50 exactly: 104.00 (doubles give 103).
      {"interest half a rupee rounds up", {{p, "20240217", "11", rs("-2875.00")}}, "0", "18", 0,
       {"M00010 11 20240217 2875.00 d73 i104.00 a3"}},
      {"a zero row changes nothing", {{p, "20240405", "11", rs("-100.00")}, {p, "20240406", "", Amount()}}, "0",
       "0", 0, {"M00010 11 20240405 100.00 d25 i0.00 a1"}},
  };
  engine::Table& mas = inv::testing::tableOf(session, "mas");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The replacements below act on the record the seek finds, so the order and position are set
    // afresh for each case. They are flushed before the dues are worked out, which take the
    // opening, rate and credit days from this master.
    mas.setOrder("code");
    ASSERT_TRUE(mas.seek("M00010", engine::CompareMode::Exact));
    mas.replace("opbal", engine::Value(c.opbal));
    mas.replace("intrate", engine::Value(c.rate));
    mas.replace("crday", engine::Value(static_cast<double>(c.crday)));
    mas.flush();
    // The hand-over is filled by hand, without the gathering, so that a case can fix the exact
    // order and amounts of its rows.
    ChallanDuesHandover h;
    h.asOn = "20240430";
    h.accounts = {p};
    h.rows = c.rows;
    EXPECT_EQ(described(challanDues(session, h)), c.items);
  }
}

// The given lines come in two forms: with a key and a due date each, or
// kept in place without them. Both settle and age alike.
TEST_F(AgentOutstanding, GivenLinesOfEitherFormGiveTheSameDues) {
  // The accounts and rows are given with ZED CARS ahead in places, yet the dues must come out by
  // party name, RAVI AUTO first. The 500.00 clears bill 11 and 100.00 of bill 12. Interest on the
  // 200.00 left is 200 × 18 % × 10 / 365 = 0.99, which becomes 1.00.
  ChallanDuesHandover h;
  h.asOn = "20240430";
  h.accounts = {"M00012", "M00010"};
  h.rows = {{"M00010", "20240310", "11", rs("-400.00")}, {"M00012", "20240405", "7", rs("-50.00")},
            {"M00010", "20240415", "12", rs("-300.00")}, {"M00010", "20240420", "", rs("500.00")},
            {"M00010", "20240402", "J01.7", rs("-100.00")}};
  std::vector<pa::GivenDueLine> lines;
  // The due date of 1 May lies after As On and would make the bills one day early. The expected
  // days are still 10 and 23, counted from the bill dates, so a given due date is carried along
  // but does not age the bill.
  for (const PreparedRow& r : h.rows)
    lines.push_back({r.f_mas.str(), r.date.str(), r.bn.str(), "K" + r.bn.str(), r.bn.empty() ? "" : "20240501", r.amt});
  const std::vector<pa::DueRow> compact = challanDues(session, h);
  const std::vector<pa::DueRow> wide = pa::computeGivenDues(session, challanDuesOptions(h), lines);
  // Parties by name; RAVI AUTO at 18 % less 5 credit days.
  const std::vector<std::string> items = {"M00010 12 20240415 200.00 d10 i1.00 a1",
                                          "M00010 J01.7 20240402 100.00 d23 i1.00 a1",
                                          "M00012 Op.Bal 20240401 700.00 d29 i0.00 a1",
                                          "M00012 7 20240405 50.00 d25 i0.00 a1"};
  EXPECT_EQ(described(compact), items);
  EXPECT_EQ(described(wide), items);
  ASSERT_EQ(wide.size(), 4u);
  // The settling must not lose what the wide form brought: key and due date come back on the item
  // they were given with. The compact form has none to give, so both stay empty.
  EXPECT_EQ(wide[0].unq, "K12");
  EXPECT_EQ(wide[0].duedate, "20240501");
  EXPECT_EQ(compact[0].unq, "");
  EXPECT_EQ(compact[0].duedate, "");
}

// Many lines are worked out in runs of parties side by side; the rows must
// be each party's own, in the parties' order, as when each is worked alone.
TEST_F(AgentOutstanding, ManyLinesGiveEachPartysDuesAsWhenWorkedAlone) {
  // The number of rows is chosen large to reach the split into runs. The account changes after
  // seven rows, so a party's rows lie scattered and have to be brought together without losing
  // their order.
  const std::vector<std::string> accounts = {"M00010", "M00011", "M00012"};
  ChallanDuesHandover h;
  h.asOn = "20240430";
  h.accounts = accounts;
  const Date start = Date::fromStored("20230401");
  for (int i = 0; i < 150000; ++i) {
    const std::string& account = accounts[static_cast<std::size_t>(i / 7 % 3)];
    // The dates run over 390 days from 1 April 2023 and end on 24 April 2024, so no row falls
    // after As On.
    const std::string date = start.addDays(i % 390).stored();
    // One row in ten is a receipt of 50.00 to 50.12, and the others are debits of 1.00 to 97.99.
    // The receipts cover only a small part of the debits, so each party keeps many open items.
    if (i % 10 == 9)
      h.rows.push_back({account, date, "", Amount::fromPaise(5000 + i % 13)});
    else
      h.rows.push_back({account, date, std::to_string(i % 100000), Amount::fromPaise(-(100 + i % 9700))});
  }
  const std::vector<pa::DueRow> together = challanDues(session, h);
  std::vector<std::string> alone;
  for (const char* account : {"M00011", "M00010", "M00012"}) {  // by name
    // The copy keeps the rows of all three parties and narrows only the accounts, so rows of a
    // party that was not chosen must be passed over.
    ChallanDuesHandover one = h;
    one.accounts = {account};
    for (const std::string& row : described(challanDues(session, one))) alone.push_back(row);
  }
  // This guards the comparison below, which two short or empty lists would also pass.
  EXPECT_GT(together.size(), 100000u);
  EXPECT_EQ(described(together), alone);
}

// ZED CARS has no challan, so its only item is the opening, and that item alone shows which of the
// two openings was read. The loop at the end checks that a party without an opening gets no such
// item.
TEST_F(AgentOutstanding, TheOpeningIsTheCompanysWhateverTheBranchOpeningsSay) {
  // The working branch's opening row says 9,999: the rows cover every
  // branch, so the company opening counts; a party without a branch row
  // keeps its opening too.
  addRow(session, "masot", {{"code", "M00012"}, {"f_mbrnch", "000001"}, {"opbal", "-9999.00"}});
  const auto h = prepare({"A00003"});
  ASSERT_TRUE(h);
  EXPECT_EQ(described(challanDues(session, *h)), (std::vector<std::string>{"M00012 Op.Bal 20240401 700.00 d29 i0.00 a1"}));
  const auto other = prepare({"A00002"});
  ASSERT_TRUE(other);
  for (const pa::DueRow& r : challanDues(session, *other)) EXPECT_NE(r.bn, "Op.Bal");
}

TEST_F(AgentOutstanding, TheFifoSettingChangesNothingAndItsDrillDownIsOff) {
  const auto h = prepare({"A00002", "A00001"});
  ASSERT_TRUE(h);
  // This is a reference to the session's own settings, so a change made through it is seen by the
  // next call on the same session.
  data::CompanyGlobals& g = data::companyGlobals(session);
  g.FIFO = false;
  const std::vector<std::string> off = described(challanDues(session, *h));
  g.FIFO = true;
  EXPECT_EQ(described(challanDues(session, *h)), off);
  // RAVI AUTO: 50,000 + 1,500 + 2,500 + 40,000 + 1,200 less 30,000 received.
  EXPECT_EQ(off, (std::vector<std::string>{
                     "M00010 11 20240405 20000.00 d20 i197.00 a1",
                     "M00010 11 20240405 1500.00 d20 i15.00 a1",
                     "M00010 11 20240405 2500.00 d20 i25.00 a1",
                     "M00010 12 20240410 40000.00 d15 i296.00 a1",
                     "M00010 J01.J 77 20240402 1200.00 d23 i14.00 a1",
                 }));
  // FIFO is still on at this point and the receipt is one of the fixture's, so the refusal comes
  // from the options made for this hand-over.
  const pa::DuesOptions o = challanDuesOptions(*h);
  EXPECT_FALSE(pa::receiptDrillDown(session, o, "M00010", {"C01000001", "20240412", rs("30000.00")}));
}

// The dues keep the settling order, with the journal debit last, while the party list puts it
// first for its date of 2 April. The total is 1,200 + 20,000 + 1,500 + 2,500 + 40,000 = 65,200.
TEST_F(AgentOutstanding, ListsHaveNoProductsNoStarAndThePartyListGoesByBillDate) {
  const auto h = prepare({"A00002"});
  ASSERT_TRUE(h);
  const std::vector<pa::DueRow> rows = challanDues(session, *h);
  const pa::DuesNames names = pa::duesNames(session);
  // Items of a hand-over have an empty key, so there is no bill to look products up by. The
  // reference is printed on failure because the key would tell nothing.
  for (const pa::DueRow& r : rows) EXPECT_TRUE(pa::billProducts(session, r.unq.str()).empty()) << r.bn;
  const pa::BillList party = challanPartyBills(rows, "M00010", names);
  std::vector<std::string> order;
  for (const pa::BillLine& l : party.lines) {
    EXPECT_FALSE(l.star);
    order.push_back(l.row->bn);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"J01.J 77", "11", "11", "11", "12"}));
  EXPECT_FIGURE(party.amt, 65200.00);
  for (const pa::BillLine& l : pa::allPartyBills(rows, names).lines) EXPECT_FALSE(l.star);
}

// BHARAT is added so that one party has a single item, besides RAVI AUTO with several and ZED CARS
// with its opening alone. It comes first by name and so starts at row 7.
TEST_F(AgentOutstanding, DetailedAndSummaryWorkbooks) {
  addRow(session, "agt", {{"code", "A00004"}, {"name", "BHARAT"}, {"f_mas", "M00013"}});
  addRow(session, "mas", {{"code", "M00013"}, {"name", "BHARAT"}, {"city", "AMRAVATI"}, {"phone1", "99"}});
  challan("000004", "20240301", "31", "1234.50", "", "A00004");
  const auto h = prepare({"A00002", "A00003", "A00004"});
  ASSERT_TRUE(h);
  const std::vector<pa::DueRow> rows = challanDues(session, *h);
  const pa::DuesNames names = pa::duesNames(session);
  {
    report::xmlobj x = writer();
    challanDuesWorkbook(x, session, *h, rows, names);
    // A single item's party: its city line alone under it.
    const auto texts = [&](long row) { return pa::testing::rowTexts(x, row); };
    EXPECT_EQ(texts(7)[0], "BHARAT");
    // The text is trimmed because only its words are of interest here; the golden file below holds
    // the whole layout.
    EXPECT_EQ(engine::trim(texts(8)[0]), "AMRAVATI (99)");
    pa::testing::expectGolden(pa::testing::workbookText(x), "challan_dues_detailed.xml");
  }
  {
    // The summary gets a writer of its own, so that nothing of the detailed sheet can be in it.
    report::xmlobj x = writer();
    challanDuesSummary(x, *h, rows, names);
    pa::testing::expectGolden(pa::testing::workbookText(x), "challan_dues_summary.xml");
  }
}

// With no parties the total line moves up to row 7, where the first party would stand, and its
// figures are blank and not 0.00.
TEST_F(AgentOutstanding, ReportsOfNoItemsHoldTheirHeadOnly) {
  ChallanDuesHandover h;
  h.asOn = "20240430";
  report::xmlobj x = writer();
  challanDuesSummary(x, h, {}, pa::duesNames(session));
  EXPECT_EQ(pa::testing::rowTexts(x, 7), (std::vector<std::string>{"Grand Total", "", "", "", "", "", ""}));
}

}  // namespace
}  // namespace orv::programs::stock

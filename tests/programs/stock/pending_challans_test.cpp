// The pending challan report: which challans are pending, each party's
// ledger amount (opening, branch rule, rows after To), the net due and its
// side, and the workbook.
#include "programs/stock/pending_challans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "../accounts/golden.h"
#include "../inv/document_fixture.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/figures.h"
#include "support/test_company.h"

namespace orv::programs::stock {
namespace {

namespace pa = programs::accounts;
using inv::testing::addRow;

class PendingChallans : public ::testing::Test {
 protected:
  void SetUp() override {
    inv::testing::openDocumentCompany(session, company);
    party("M00001", "KAMAL TRADERS", "-10000.00");
    party("M00002", "ANIL STORES", "500.00");
    party("M00003", "ZEENAT", "2500.00");
    addRow(session, "masot", {{"code", "M00001"}, {"f_mbrnch", "000001"}, {"opbal", "-4000.00"}});

    challan("000001", "M00001", "20240410", "  101", "2000.00", "300.00", "200.00", "", "000001", "20240425");
    challan("000002", "M00001", "20240405", "  100", "1000.00", "0", "0", "000900", "000001");  // billed
    challan("000003", "M00002", "20240412", "7", "800.00", "0", "0", "", "000002");
    challan("000004", "M00002", "20240415", "8", "200.00", "0", "0", "", "000001");
    challan("000005", "M00003", "20240420", "9", "2500.00", "0", "0", "", "000001");
    challan("000006", "M00003", "20240320", "5", "900.00", "0", "0", "", "000001");  // before From
    ledger("M00002", "20240601", "-300.00", "000002");  // after To
    ledger("M00002", "20240410", "100.00", "000001");
  }
  void TearDown() override { session.workspace().closeAll(); }

  void party(const char* code, const char* name, const char* opbal) {
    addRow(session, "mas", {{"code", code}, {"name", name}, {"opbal", opbal}, {"add1", "MAIN RD"}, {"add2", "WARD 4"},
                            {"phone1", "2211"}, {"phone2", "98"}});
  }
  void challan(const char* unq, const char* party, const char* date, const char* psno, const char* net,
               const char* rto, const char* ins, const char* bunq, const char* branch, const char* due = "") {
    addRow(session, "topenh", {{"unq", unq},         {"f_mas", party},   {"date", date},    {"psno", psno},
                               {"netamt", net},      {"rtoamt", rto},    {"insuramt", ins}, {"bunq", bunq},
                               {"f_mbrnch", branch}, {"f_mbook", "SIP"}, {"duedate", engine::Value::date(due)}});
  }
  void ledger(const char* party, const char* date, const char* amt, const char* branch) {
    addRow(session, "lgr", {{"unq", "C01000001"}, {"f_mas", party}, {"date", date}, {"amt", amt},
                            {"f_mbrnch", branch}});
  }
  PendingChallanOptions all() { return {"20240401", "20240430", false, ""}; }
  report::xmlobj writer() {
    return report::xmlobj(session, report::CompanyHeading{"DEMO MOTORS", "STATION ROAD", "", "NAGPUR"});
  }

  orv::testing::TestCompany company{"orv_pending_challans"};
  ScriptedUi ui;
  Session session{ui};
};

std::string described(const PendingParty& p) {
  std::string s = p.code + " " + p.name + " lgr " + p.ledger.text() + " net " + p.netDue().text() + " " +
                  drCr(p.netDue()) + ":";
  for (const PendingChallan& c : p.challans) s += " " + c.date + "/" + c.psno + "/" + c.amt.text() + "/" + c.duedate;
  return s;
}

// Many challans are read in parts side by side: each party's still come by
// date and number as stored, those of one date and number in record order.
TEST_F(PendingChallans, ManyChallansComeByDateAndNumberInRecordOrderWithin) {
  engine::Table& h = inv::testing::tableOf(session, "topenh");
  struct Made {
    std::string party, date, psno;
    Amount amt;
  };
  std::vector<Made> made;  // the pending ones, in record order
  const char* parties[] = {"M00001", "M00002", "M00003"};
  for (int i = 0; i < 100000; ++i) {
    const std::string party = parties[i % 3];
    const std::string date = "202404" + std::string(i % 29 < 9 ? "0" : "") + std::to_string(i % 29 + 1);
    const std::string psno = std::to_string(i % 7 * 10);  // "0", "10" ... "60": "60" before "7" were it there
    const Amount amt = Amount::fromPaise(1000000 + i);  // the record order, seen in the amount
    const bool billed = i % 5 == 4;
    h.appendRecord({{"unq", engine::Value("X" + std::to_string(i % 100000))}, {"f_mas", engine::Value(party)},
                    {"date", engine::Value(date)}, {"psno", engine::Value(psno)},
                    {"netamt", engine::Value(amt.text())}, {"bunq", engine::Value(billed ? "000900" : "")},
                    {"f_mbrnch", engine::Value("000001")}, {"f_mbook", engine::Value("SIP")}});
    if (!billed) made.push_back({party, date, psno, amt});
  }
  h.flush();
  std::stable_sort(made.begin(), made.end(), [](const Made& a, const Made& b) {
    return std::tie(a.party, a.date, a.psno) < std::tie(b.party, b.date, b.psno);
  });
  const std::vector<PendingParty> found = pendingChallans(session, all());
  // The fixture's own pending challans join them.
  std::vector<std::string> expected, shown;
  for (const char* code : {"M00002", "M00001", "M00003"}) {  // ANIL, KAMAL, ZEENAT
    for (const Made& m : made)
      if (m.party == code) expected.push_back(m.date + "/" + m.psno + "/" + m.amt.text());
    for (const PendingParty& p : found)
      if (p.code == code)
        for (const PendingChallan& c : p.challans)
          if (c.amt.paise() >= 1000000) shown.push_back(c.date + "/" + c.psno + "/" + c.amt.text());
  }
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(shown.size(), 80000u);
  EXPECT_EQ(shown, expected);
}

TEST_F(PendingChallans, Cases) {
  struct Case {
    const char* name;
    PendingChallanOptions options;
    std::vector<std::string> parties;
  };
  const Case cases[] = {
      // KAMAL: a debit of 10,000.00 and 2,500.00 pending (2,000 + RTO 300
      // + insurance 200): 12,500.00 Dr; its billed challan is not listed.
      // ANIL: no rows of its own but the two ledger rows, the one after To
      // counted: 500 + 100 − 300. ZEENAT: a credit of 2,500.00 against
      // 2,500.00 pending nets to nothing, marked Cr.
      {"all branches",
       {"20240401", "20240430", false, ""},
       {"M00002 ANIL STORES lgr 300.00 net -700.00 Dr: 20240412/7/800.00/ 20240415/8/200.00/",
        "M00001 KAMAL TRADERS lgr -10000.00 net -12500.00 Dr: 20240410/101/2500.00/20240425",
        "M00003 ZEENAT lgr 2500.00 net 0.00 Cr: 20240420/9/2500.00/"}},
      // Branch 000001: KAMAL's branch opening; ANIL and ZEENAT have no
      // branch row (0), ANIL's branch-2 challan and ledger row are left out.
      {"one branch",
       {"20240401", "20240430", true, "000001"},
       {"M00002 ANIL STORES lgr 100.00 net -100.00 Dr: 20240415/8/200.00/",
        "M00001 KAMAL TRADERS lgr -4000.00 net -6500.00 Dr: 20240410/101/2500.00/20240425",
        "M00003 ZEENAT lgr 0.00 net -2500.00 Dr: 20240420/9/2500.00/"}},
      {"a range of one day", {"20240320", "20240320", false, ""}, {"M00003 ZEENAT lgr 2500.00 net 1600.00 Cr: 20240320/5/900.00/"}},
      {"nothing pending", {"20240501", "20240530", false, ""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> got;
    for (const PendingParty& p : pendingChallans(session, c.options)) got.push_back(described(p));
    EXPECT_EQ(got, c.parties);
  }
}

// A challan of older data without a branch is the head office's, as the
// other stock reports read it; a ledger row without one too.
TEST_F(PendingChallans, ABlankBranchIsTheHeadOffices) {
  challan("000007", "M00003", "20240422", "11", "150.00", "0", "0", "", "");
  ledger("M00003", "20240423", "-40.00", "");
  struct Case {
    const char* name;
    const char* branch;
    std::vector<std::string> parties;
  };
  const Case cases[] = {
      {"the head office lists the challan and the ledger row of no branch", "000000",
       {"M00003 ZEENAT lgr -40.00 net -190.00 Dr: 20240422/11/150.00/"}},
      {"branch 000002 does not", "000002", {"M00002 ANIL STORES lgr -300.00 net -1100.00 Dr: 20240412/7/800.00/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> got;
    for (const PendingParty& p : pendingChallans(session, {"20240401", "20240430", true, c.branch}))
      got.push_back(described(p));
    EXPECT_EQ(got, c.parties);
  }
}

TEST_F(PendingChallans, NothingPendingSaysSoAndWritesNothing) {
  report::xmlobj x = writer();
  EXPECT_EQ(pendingChallanRun(session, x, {"20240501", "20240530", false, ""}), "");
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].text, "No Transaction Found");
  EXPECT_EQ(ui.calls[0].title, "ORV:Error");
}

TEST_F(PendingChallans, Workbook) {
  report::xmlobj x = writer();
  printPendingChallans(x, pendingChallans(session, all()), all());
  const auto row = [&](long r) { return pa::testing::rowTexts(x, r); };
  // ANIL's two challans: the ledger amount on both lines, the total line
  // with the challans' sum and the net due only.
  long first = 0;
  for (long r = 1; r < 40 && first == 0; ++r)
    if (!row(r).empty() && row(r)[0] == "ANIL STORES (2211  98)") first = r;
  ASSERT_GT(first, 0);
  EXPECT_EQ(row(first + 1)[0], "MAIN RD WARD 4");
  EXPECT_EQ(row(first + 2), (std::vector<std::string>{"12/04/2024", "7", "800.0000", "", "", "300.0000", "Cr", "", ""}));
  EXPECT_EQ(row(first + 3), (std::vector<std::string>{"15/04/2024", "8", "200.0000", "", "", "300.0000", "Cr", "", ""}));
  EXPECT_EQ(row(first + 4), (std::vector<std::string>{"", "", "1000.0000", "", "", "", "", "700.0000", "Dr"}));
  pa::testing::expectGolden(pa::testing::workbookText(x), "pending_challans.xml");
}

}  // namespace
}  // namespace orv::programs::stock

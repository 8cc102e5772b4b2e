// The dues prints: Style 1 and 2 columns by the print options, party
// totals, group headings and subtotals with the grand total of group with
// area, Style 2's address and slabs, Style 4's lines of a sales bill, the
// refusal of Style 3, and golden workbooks of each style.
#include "programs/accounts/dues_print.h"

#include "accounts_fixture.h"
#include "golden.h"

namespace orv::programs::accounts::testing {
namespace {

Amount rs(std::int64_t rupees) { return Amount::rupees(rupees); }

struct Bill {
  const char *party, *unq, *bn, *bndt;
  std::int64_t amt, oamt;
  int oday = 10;
  std::int64_t intr = 0;
  int slab = 1;  // 1 to 3, 4 above the last bound
};

struct Party {
  const char *code, *agent, *group, *city;
};

const Party kParties[] = {
    {"P00001", "000001", "R01", "PUNE"},
    {"P00002", "000001", "W01", "NASIK"},
    {"P00003", "000002", "R01", "PUNE"},
};

std::vector<DueRow> rowsOf(const std::vector<Bill>& bills) {
  std::vector<DueRow> out;
  for (const Bill& b : bills) {
    DueRow r;
    r.f_mas = b.party;
    for (const Party& p : kParties)
      if (r.f_mas == p.code) r.f_magt = p.agent, r.f_magm = p.group, r.area = p.city;
    r.unq = b.unq;
    r.bn = b.bn;
    r.bndt = r.date = b.bndt;
    r.duedate = b.bndt;
    r.amt = rs(b.amt);
    r.oamt = rs(b.oamt);
    r.oday = b.oday;
    r.intr = rs(b.intr);
    (b.slab == 1 ? r.ag1 : b.slab == 2 ? r.ag2 : b.slab == 3 ? r.ag3 : r.ago) = r.amt;
    out.push_back(r);
  }
  return out;
}

DuesNames names() {
  DuesNames n;
  n.parties["P00001"] = {"ANAND MOBILE", "PUNE", "MG ROAD", "9822012345", "PUNE                "};
  n.parties["P00002"] = {"BHARAT TELECOM", "NASIK", "STATION ROAD", "", "NASIK               "};
  n.parties["P00003"] = {"CHETAN STORES", "PUNE", "FC ROAD", "", "PUNE                "};
  n.agents["000001"] = "SURESH";
  n.agents["000002"] = "RAJESH";
  n.groups["R01"] = "RETAIL";
  n.groups["W01"] = "WHOLESALE";
  n.areas["PUNE"] = "PUNE";
  n.areas["NASIK"] = "NASIK";
  return n;
}

// Two bills of ANAND (one partly settled), one of BHARAT, one of CHETAN.
const std::vector<Bill> kBills = {
    {"P00001", "S01000001", "101", "20240405", 300, 1000, 56, 8, 2},
    {"P00001", "S01000002", "102", "20240510", 2000, 2000, 21, 0, 1},
    {"P00002", "S01000003", "103", "20240412", 500, 500, 49, 12, 2},
    {"P00003", "S01000004", "104", "20240201", 700, 700, 120, 41, 4},
};

class DuesPrint : public AccountsCompany {
 protected:
  void SetUp() override {
    AccountsCompany::SetUp();
    for (const char* alias : {"twsll"}) clear(alias);
    globals().FIFO = false;
  }
  static DuesOptions options(int style, const std::function<void(DuesOptions&)>& change = {}) {
    DuesOptions o;
    o.style = style;
    o.date = "20240531";
    o.odp = false;
    if (change) change(o);
    return o;
  }
  // Every row's cells, "|"-joined, from the first line under the head to
  // the last row holding a cell.
  std::vector<std::string> lines(const report::xmlobj& x) {
    std::vector<std::string> out;
    long last = 0;
    for (const report::Cell& c : x.workbook().cells) last = std::max<long>(last, c.row);
    for (long row = 7; row <= last; ++row) {
      std::string s;
      for (const std::string& t : rowTexts(x, row)) s += t + "|";
      while (!s.empty() && s.back() == '|') s.pop_back();
      out.push_back(s);
    }
    return out;
  }
};

// Style 1: six columns with "City" 100 wide; any of the three print
// options narrows "City" to 80 and adds its column.
TEST_F(DuesPrint, StyleOneColumnsFollowThePrintOptions) {
  struct Case {
    const char* name;
    std::function<void(DuesOptions&)> change;
    std::vector<std::string> headings;
    double city;
  } cases[] = {
      {"none", {}, {"Party Name", "City", "Bill No.", "Date", "Due Amt.", "*"}, 100},
      {"due date", [](DuesOptions& o) { o.dudp = true; }, {"Party Name", "City", "Bill No.", "Date", "Due Date", "Due Amt.", "*"}, 80},
      {"overdue days", [](DuesOptions& o) { o.odp = true; }, {"Party Name", "City", "Bill No.", "Date", "Due Amt.", "*", "O.Day"}, 80},
      {"interest", [](DuesOptions& o) { o.intp = true; }, {"Party Name", "City", "Bill No.", "Date", "Due Amt.", "*", "Interest"}, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report::xmlobj x(session, globals());
    duesWorkbook(x, session, options(1, c.change), rowsOf(kBills), names());
    EXPECT_EQ(rowTexts(x, 6), c.headings);
    EXPECT_EQ(x.state().colidx(2, 2).asNumber(), c.city);
    EXPECT_EQ(rowTexts(x, 5)[0], "Receivable Outstanding as on 31/05/2024");
  }
}

// A party of one bill has no total row; a party of two has one, with the
// party's sums; every party is followed by an empty row. The city is
// printed as stored, its blanks kept (the workbook's writer drops those at
// the cell's end).
TEST_F(DuesPrint, PartyTotalOnlyAfterAPartyOfMoreThanOneRow) {
  report::xmlobj x(session, globals());
  duesWorkbook(x, session, options(1, [](DuesOptions& o) { o.maswise = true; }), rowsOf(kBills), names());
  EXPECT_EQ(lines(x), (std::vector<std::string>{
                          "ANAND MOBILE|MG ROAD PUNE                 (9822012345)|101|05/04/24|300.0000|*",
                          "||102|10/05/24|2000.0000",
                          "||||2300.0000",
                          "",
                          "BHARAT TELECOM|STATION ROAD NASIK               |103|12/04/24|500.0000",
                          "",
                          "CHETAN STORES|FC ROAD PUNE                |104|01/02/24|700.0000",
                      }));
}

// Group with area (installation code KQ1110): rows by group, area, party;
// a heading of each before its first row, a subtotal captioned by the last
// changed grouping, and the grand total.
TEST_F(DuesPrint, GroupAndAreaHeadingsSubtotalsAndGrandTotal) {
  report::xmlobj x(session, globals());
  const DuesOptions o = options(1, [](DuesOptions& o) {
    o.instsrno = "KQ1110";
    o.agmwise = o.arawise = true;
  });
  duesWorkbook(x, session, o, rowsOf(kBills), names());
  EXPECT_EQ(lines(x), (std::vector<std::string>{
                          "Party Group:RETAIL",
                          "Party Area:PUNE",
                          "ANAND MOBILE|MG ROAD PUNE                 (9822012345)|101|05/04/24|300.0000|*",
                          "||102|10/05/24|2000.0000",
                          "||||2300.0000",
                          "",
                          "CHETAN STORES|FC ROAD PUNE                |104|01/02/24|700.0000",
                          "",
                          "|Place Total:|||3000.0000",
                          "",
                          "Party Group:WHOLESALE",
                          "Party Area:NASIK",
                          "BHARAT TELECOM|STATION ROAD NASIK               |103|12/04/24|500.0000",
                          "",
                          "|Place Total:|||500.0000",
                          "",
                          "|Grand Total|||3500.0000",
                      }));
  // The subtotal caption spans from column 2 to the column before "Due Amt.".
  for (const report::Cell& c : x.workbook().cells) {
    if (c.value == "Place Total:") {
      EXPECT_EQ(c.merge, 2);
    }
  }
}

// By agent: a heading per agent and an "Agent Total:"; agents come by name.
TEST_F(DuesPrint, AgentHeadingsAndSubtotals) {
  report::xmlobj x(session, globals());
  duesWorkbook(x, session, options(1, [](DuesOptions& o) { o.agtwise = true; }), rowsOf(kBills), names());
  const std::vector<std::string> l = lines(x);
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[0], "Agent:RAJESH");
  EXPECT_EQ(l[1], "CHETAN STORES|FC ROAD PUNE                |104|01/02/24|700.0000");
  EXPECT_EQ(l[3], "|Agent Total:|||700.0000");
  EXPECT_EQ(l[5], "Agent:SURESH");
  EXPECT_EQ(l.back(), "|Agent Total:|||2800.0000");
}

// Style 2: the address under the party's name (on its second row, or the
// row after a single one), the four slabs with their sums, no "City".
TEST_F(DuesPrint, StyleTwoAddressAndSlabs) {
  report::xmlobj x(session, globals());
  duesWorkbook(x, session, options(2, [](DuesOptions& o) {
    o.maswise = true;
    o.ag1 = 15, o.ag2 = 45, o.ag3 = 75;
  }), rowsOf(kBills), names());
  EXPECT_EQ(rowTexts(x, 6), (std::vector<std::string>{"Party Name", "Bill No.", "Date", "Due Amt.", "*", "15 Days",
                                                      "45 Days", "75 Days", "Above 75 Days"}));
  EXPECT_EQ(lines(x), (std::vector<std::string>{
                          "ANAND MOBILE|101|05/04/24|300.0000|*||300.0000",
                          "MG ROAD PUNE (9822012345)|102|10/05/24|2000.0000||2000.0000",
                          "|||2300.0000||2000.0000|300.0000",
                          "",
                          "BHARAT TELECOM|103|12/04/24|500.0000|||500.0000",
                          "STATION ROAD NASIK",
                          "CHETAN STORES|104|01/02/24|700.0000|||||700.0000",
                          "FC ROAD PUNE",
                      }));
}

// Style 4: a sales bill's lines by tax category (the first on the bill's
// row), a cash receipt row with "Detail" and "Amount" empty, totals in
// column 5 only.
TEST_F(DuesPrint, StyleFourPrintsTheLinesOfSalesBills) {
  add("stc", {{"code", Value("T05")}, {"name", Value("GST 5 PERCENT SALES")}});
  add("stc", {{"code", Value("T18")}, {"name", Value("GST 18")}});
  add("twsll", {{"unq", Value("000001")}, {"f_mstcat", Value("T18")}, {"amt", Value(800.0)}});
  add("twsll", {{"unq", Value("000001")}, {"f_mstcat", Value("T05")}, {"amt", Value(200.0)}});
  std::vector<Bill> bills = {{"P00001", "S01000001", "101", "20240405", 300, 1000, 56},
                             {"P00001", "C01000009", "", "20240420", -50, -50, 41}};
  report::xmlobj x(session, globals());
  duesWorkbook(x, session, options(4, [](DuesOptions& o) { o.maswise = true; }), rowsOf(bills), names());
  EXPECT_EQ(rowTexts(x, 6), (std::vector<std::string>{"Party Name", "City", "Bill No.", "Date", "Due Amt.", "*", "Days",
                                                      "Detail", "Amount"}));
  EXPECT_EQ(lines(x), (std::vector<std::string>{
                          "ANAND MOBILE|PUNE                |101|05/04/24|300.0000|*|56.0000|GST 18      |800.0000",
                          "|||||||GST 5 PERCEN|200.0000",
                          "|||20/04/24|-50.0000||41.0000",
                          "||||250.0000",
                      }));
}

// Style 3 prints nothing: the message, no workbook.
TEST_F(DuesPrint, StyleThreeIsRefused) {
  EXPECT_FALSE(printDues(session, globals(), options(3), rowsOf(kBills), names()));
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "This option is not available in this version"), 1);
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::OpenDocument).empty());
  EXPECT_TRUE(printDues(session, globals(), options(1), rowsOf(kBills), names()));
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u);
}

TEST_F(DuesPrint, GoldenStyleOneByAgent) {
  report::xmlobj x(session, globals());
  duesWorkbook(x, session, options(1, [](DuesOptions& o) {
    o.agtwise = true;
    o.intp = o.odp = o.dudp = true;
  }), rowsOf(kBills), names());
  expectGolden(workbookText(x), "dues_style1_agent.xml");
}

TEST_F(DuesPrint, GoldenStyleTwoByArea) {
  report::xmlobj x(session, globals());
  // By area there is no address: the area heading stands instead.
  duesWorkbook(x, session, options(2, [](DuesOptions& o) {
    o.arawise = true;
    o.intp = o.odp = true;
  }), rowsOf(kBills), names());
  expectGolden(workbookText(x), "dues_style2_area.xml");
  // And by party, with the addresses.
  report::xmlobj y(session, globals());
  duesWorkbook(y, session, options(2, [](DuesOptions& o) { o.maswise = true; }), rowsOf(kBills), names());
  expectGolden(workbookText(y), "dues_style2_party.xml");
}

TEST_F(DuesPrint, GoldenStyleFour) {
  add("stc", {{"code", Value("T18")}, {"name", Value("GST 18")}});
  add("twsll", {{"unq", Value("000001")}, {"f_mstcat", Value("T18")}, {"amt", Value(1000.0)}});
  add("twsll", {{"unq", Value("000002")}, {"f_mstcat", Value("T18")}, {"amt", Value(1500.0)}});
  add("twsll", {{"unq", Value("000002")}, {"f_mstcat", Value("T18")}, {"amt", Value(500.0)}});
  report::xmlobj x(session, globals());
  duesWorkbook(x, session, options(4, [](DuesOptions& o) { o.agtwise = true; }), rowsOf(kBills), names());
  expectGolden(workbookText(x), "dues_style4.xml");
}

}  // namespace
}  // namespace orv::programs::accounts::testing

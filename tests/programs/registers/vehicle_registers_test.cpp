// The vehicle registers: the PDI register's life lines, placement and
// godowns, the make/model summary, the PO-wise PDI stock, the register by
// financier, RTO and insurance with the buyer's balance, the PO challan
// register and the PO-wise ledger, and their workbooks.
#include "programs/registers/vehicle_registers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "../inv/document_fixture.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "report/xmlobj.h"
#include "support/test_company.h"

namespace orv::programs::registers {
namespace {

using accounts::testing::expectGolden;
using accounts::testing::rowTexts;
using accounts::testing::workbookText;
using inv::testing::addRow;

// Dates are text in year, month, day order. The documents dated in May are there to lie after this
// To: the sale of vehicle 6 and the last transfer of vehicle 3.
constexpr const char* kFrom = "20240401";
constexpr const char* kTo = "20240430";

// The world of the fixture (To is 30/04/2024):
//   1 bought, challaned on PO 7 to RAM (whose account names HDFC) by agent
//     RAVI, then sold to RAM with ICICI on the bill and salesman ZED;
//   2 a PDI and nothing else;
//   3 bought, moved to SHOWROOM, then YARD, then (after To) MAIN;
//   4 bought, sold for cash with a typed financier, taken back on a party
//     return note;
//   5 bought in a "PO" book, returned to the supplier;
//   6 bought, sold after To;
//   7 bought, challaned on PO 7 beside vehicle 1 (one line of two).
class PdiRegisters : public ::testing::Test {
 protected:
  // Enters masters first, then vehicles and the documents that refer to them by code. Many
  // expected lists depend on exact dates and numbers here, so a changed row has to be followed
  // through the case tables below and the golden workbooks.
  void SetUp() override {
    inv::testing::openDocumentCompany(session, company);
    addRow(session, "cmp", {{"code", "010"}, {"name", "HERO"}});
    addRow(session, "prd", {{"code", "000001"}, {"name", "SPLENDOR"}, {"f_mcmpny", "010"}});
    addRow(session, "prd", {{"code", "000002"}, {"name", "PASSION"}, {"f_mcmpny", "010"}});
    addRow(session, "mas", {{"code", "M00001"}, {"name", "HERO SUPPLY"}});
    // The account names H00001 while RAM's bill names H00002, so a test can tell whether a
    // register took its financier from the party or from the bill.
    addRow(session, "mas", {{"code", "M00002"}, {"name", "RAM KUMAR"}, {"phone1", "98100"}, {"phone2", "2233"},
                            {"add1", "MAIN ROAD"}, {"add2", "NEAR PARK"}, {"city", "AGRA"}, {"f_mhyp", "H00001"}});
    addRow(session, "mas", {{"code", "M00003"}, {"name", "SHYAM"}});
    addRow(session, "mas", {{"code", "M00010"}, {"name", "RAVI AUTO A/C"}});
    addRow(session, "hyp", {{"code", "H00001"}, {"name", "HDFC BANK"}});
    addRow(session, "hyp", {{"code", "H00002"}, {"name", "ICICI BANK"}});
    // Agent A00001 is tied to account M00010, where the PO-wise ledger finds its credits; A00002
    // has no account and so brings none.
    addRow(session, "agt", {{"code", "A00001"}, {"name", "RAVI AUTO"}, {"f_mas", "M00010"}});
    addRow(session, "agt", {{"code", "A00002"}, {"name", "ZED AGENT"}});
    addRow(session, "mgdwn", {{"code", "G00001"}, {"name", "MAIN"}});
    addRow(session, "mgdwn", {{"code", "G00002"}, {"name", "SHOWROOM"}});
    addRow(session, "mgdwn", {{"code", "G00003"}, {"name", "YARD"}});

    for (int n = 1; n <= 7; ++n) vehicle(n, n == 5 ? "000002" : "000001");

    for (int n : {1, 3, 4, 6, 7}) purchase(n, "P01", "20240403", "PB" + std::to_string(n), "50000");
    // This purchase is apart from the loop because its book code begins with PO: the PDI register
    // finds it there, the PO-wise stock does not.
    purchase(5, "PO1", "20240404", "PO5", "48000");
    purchaseReturn(5, "20240418");

    challan("000001", "11", "20240410", 7, "20240408", "A00001", "M00002");
    // One line for two chassis, worth 2 * 45000 = 90000 and 2 * 50000 = 100000. Both serial rows
    // carry the line's eunq, which is how a register can tell that they share a single value.
    challanLine("000001", "000000001", "2", "45000", "50000", "000001");
    challanSerial("000001", "000000001", 1);
    challanSerial("000001", "000000001", 7);
    challan("000002", "12", "20240411", 7, "20240409", "A00001", "M00003");
    challanLine("000002", "000000002", "1", "30000", "32000", "000001");  // no serial rows
    challan("000003", "13", "20240421", 9, "20240420", "A00002", "M00003");  // no lines
    challan("000004", "14", "20240422", 0, "", "A00001", "M00003");          // no PO
    // The eight-digit challan number is wider than the seven places such numbers are padded to,
    // which tests that it is printed whole.
    challan("000005", "12345678", "20240426", 123456, "20240425", "A00001", "M00003");
    challanLine("000005", "000000005", "1", "1000", "1100", "000001");

    // The bill disagrees with the challan on purpose: its agent is A00002 where the challan has
    // A00001, and it gives a financier code as well as a typed bank.
    sale("000101", "501", "20240412", 1, "M00002", "60000", 1, "A00002", "H00002", "TYPED BANK");
    // The cash sale has cscr 2 and no financier code, only typed text, so filters by code must
    // pass it over while the name is still shown.
    sale("000102", "502", "20240414", 4, "M00003", "55000", 2, "A00002", "", "TYPED FIN");
    partyReturn(4, "20240420");
    sale("000103", "503", "20240505", 6, "M00003", "52000", 1, "", "", "");

    // All three transfers name MAIN as their origin, though the vehicle has moved on by then; the
    // godown expected by the tests follows the destination and the date.
    move(3, "20240410", "G00002");
    move(3, "20240415", "G00003");
    move(3, "20240501", "G00001");  // after To
  }
  // Tables are closed here, before the members are destroyed and the company goes with them.
  void TearDown() override { session.workspace().closeAll(); }

  // Gives the nine-character serial code for a single digit n, such as 000000007 for 7; a
  // two-digit n would make it ten characters long.
  static std::string code(int n) { return "00000000" + std::to_string(n); }
  // Adds one vehicle to the serial master. Odd numbers are RED and even ones BLACK, and all start
  // in godown G00001. The PDI date is one day after the vehicle's number, so vehicle 4 has 5 April
  // and vehicle 7 has 8 April, which the PDI date cases rely on.
  void vehicle(int n, const char* product) {
    addRow(session, "BATCH", {{"code", code(n)},
                              {"batch", "CH" + std::to_string(n)},
                              {"rsn", "EN" + std::to_string(n)},
                              {"make", n % 2 ? "RED" : "BLACK"},
                              {"pdino", static_cast<double>(n)},
                              {"pdidate", "2024040" + std::to_string(n + 1 > 9 ? 9 : n + 1)},
                              {"f_mprd", product},
                              {"f_mgdwn", "G00001"}});
  }
  // A purchase is two rows tied by eunq: the line with rate and quantity, and the serial row that
  // names the vehicle. Book, bill number, date and supplier are repeated in both.
  void purchase(int n, const char* book, const char* date, const std::string& bn, const char* rate) {
    const std::string eunq = "90000000" + std::to_string(n);
    addRow(session, "tpurl", {{"eunq", eunq}, {"bn", bn}, {"date", date}, {"f_mas", "M00001"}, {"rate", rate},
                              {"qty", "1"}, {"f_mbook", book}});
    addRow(session, "tpurld", {{"unq", "00020" + std::to_string(n)}, {"eunq", eunq}, {"f_mbatch", code(n)},
                               {"f_mbook", book}, {"qty", "1"}, {"bn", bn}, {"date", date}, {"f_mas", "M00001"}});
  }
  // A return is only a serial row with quantity -1, in book PCR. With the +1 of the purchase the
  // vehicle's balance becomes zero, which takes it out of stock from that date.
  void purchaseReturn(int n, const char* date) {
    addRow(session, "tpurld", {{"unq", "00030" + std::to_string(n)}, {"eunq", "800000001"}, {"f_mbatch", code(n)},
                               {"f_mbook", "PCR"}, {"qty", "-1"}, {"bn", "DN1"}, {"date", date}, {"f_mas", "M00001"}});
  }
  // Writes the challan header alone; lines and serial rows are added separately, so a test world
  // can have challans without either. The billing date is 12 April for all of them, whether or not
  // the vehicles were sold.
  void challan(const char* unq, const char* psno, const char* date, long pono, const char* podate, const char* agent,
               const char* party) {
    addRow(session, "topenh", {{"unq", unq},          {"psno", psno},     {"date", date},
                               {"pono", static_cast<double>(pono)}, {"podate", podate}, {"f_magt", agent},
                               {"f_mas", party},      {"f_mbook", "S01"}, {"bndate", "20240412"}});
  }
  // sprice and netrate are rates for one piece; the PO register and ledger multiply them by the
  // quantity. The rate field gets the netrate too.
  void challanLine(const char* unq, const char* eunq, const char* qty, const char* sprice, const char* netrate,
                   const char* product) {
    addRow(session, "topenl", {{"unq", unq}, {"eunq", eunq}, {"qty", qty}, {"sprice", sprice}, {"netrate", netrate},
                               {"rate", netrate}, {"f_mprd", product}, {"f_mbook", "S01"}});
  }
  // Links one vehicle to a challan line; unq and eunq must repeat those of the line. The default
  // date is that of challan 11, so serials of another challan should pass their own.
  void challanSerial(const char* unq, const char* eunq, int n, const char* date = "20240410") {
    addRow(session, "topnld", {{"unq", unq}, {"eunq", eunq}, {"f_mbatch", code(n)}, {"f_mbook", "S01"},
                               {"qty", "1"}, {"date", date}});
  }
  // A sale is a header, a line and a serial row under one unq, with eunq joining the last two. The
  // header always carries a typed buyer, address and phone besides the account, because one
  // setting decides which of the two the registers show.
  void sale(const char* unq, const char* bn, const char* date, int n, const char* party, const char* rate, int cscr,
            const char* agent, const char* hyp, const char* bank) {
    const std::string eunq = std::string("700") + unq;
    addRow(session, "twslh", {{"unq", unq},       {"bn", bn},          {"date", date},       {"f_mas", party},
                              {"cscr", cscr},     {"f_magt", agent},   {"f_mhyp", hyp},      {"bank", bank},
                              {"name", "TYPED " + std::string(bn)}, {"add", "TYPED STREET"}, {"add1", "BLOCK 2"},
                              {"city", "TYPED CITY"}, {"phone", "777"}, {"hypamt", "40000"}, {"downpay", "20000"},
                              {"onroad", "65000"}, {"rtoamt", "3000"}, {"insuramt", "2500"}, {"f_mbook", "S01"}});
    addRow(session, "twsll", {{"unq", unq}, {"eunq", eunq}, {"rate", rate}, {"qty", "1"},
                              {"f_mas", party}, {"f_mbook", "S01"}});
    addRow(session, "twsld", {{"unq", unq}, {"eunq", eunq}, {"f_mbatch", code(n)}, {"f_mbook", "S01"},
                              {"qty", "1"}, {"bn", bn}, {"date", date}, {"f_mas", party}});
  }
  // Takes a vehicle back with quantity -1 in book SCR, the counterpart of its sale. The sale rows
  // stay, so a list by sale date still finds the bill.
  void partyReturn(int n, const char* date) {
    addRow(session, "twsld", {{"unq", "000900"}, {"eunq", "600000001"}, {"f_mbatch", code(n)}, {"f_mbook", "SCR"},
                              {"qty", "-1"}, {"bn", "CN1"}, {"date", date}, {"f_mas", "M00003"}});
  }
  void move(int n, const char* date, const char* to) {
    addRow(session, "tgdtrn", {{"date", date}, {"f_mbatch", code(n)}, {"f_mprd", "000001"}, {"f_mgdwn", "G00001"},
                               {"f_mgdwn2", to}});
  }
  // Positive amounts act as credits and negative ones as debits in the tests. The default branch
  // 000001 is the working branch; a row of another one must not enter the balance.
  void ledger(const char* account, const char* date, const char* amt, const char* desa,
              const char* branch = "000001") {
    addRow(session, "lgr", {{"unq", "J01000001"}, {"f_mas", account}, {"date", date}, {"amt", amt},
                            {"desa", desa}, {"f_mbrnch", branch}});
  }
  // Gives a new writer on each call, for tests that print several workbooks or expect one without
  // cells.
  report::xmlobj writer() {
    return report::xmlobj(session, report::CompanyHeading{"DEMO MOTORS", "STATION ROAD", "", "AGRA"});
  }

  // The order of these members matters: session is constructed from ui, so ui must come first, and
  // destruction in reverse order ends the session before the ui and the company.
  orv::testing::TestCompany company{"orv_vehicle_registers"};
  ScriptedUi ui;
  Session session{ui};
};

// PDI numbers are padded to seven characters; trimming lets the case tables name vehicles as plain
// "1" or "7".
std::vector<std::string> pdis(const std::vector<LifeLine>& lines) {
  std::vector<std::string> out;
  for (const LifeLine& l : lines) out.push_back(std::string(engine::trim(l.pdiNo)));
  return out;
}

// ---- the PDI register's lists

struct PdiCase {
  const char* name;
  VehicleDates dates;
  bool onlyStock;
  const char* from;
  std::vector<std::string> main, stock;
};
void PrintTo(const PdiCase& c, std::ostream* os) { *os << c.name; }

// PdiRegisters is already a test class, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PdiListCases : public PdiRegisters, public ::testing::WithParamInterface<PdiCase> {};

// Each vehicle lands in at most one of the two lists: stock when its last movement up to To leaves
// it with the dealer, main otherwise. The date choice then filters by the date of the chosen
// document.
TEST_P(PdiListCases, PlaceEachVehicleByItsLastMovementUpToTo) {
  const PdiCase& c = GetParam();
  PdiOptions o;
  o.from = c.from;
  o.to = kTo;
  o.dates = c.dates;
  o.onlyStock = c.onlyStock;
  const PdiLists lists = pdiLists(session, o);
  EXPECT_EQ(pdis(lists.main), c.main);
  EXPECT_EQ(pdis(lists.stock), c.stock);
}

// From 5 April the PDI case keeps vehicles 4 to 7, whose PDI dates are the 5th to the 8th. The
// purchase case drops only vehicle 2, which has no purchase date to compare.
INSTANTIATE_TEST_SUITE_P(
    Cases, PdiListCases,
    ::testing::Values(
        // 4 came back after its sale and 6 is sold only after To: both in
        // stock; 5 went back to its supplier; 2 was never bought.
        PdiCase{"All", VehicleDates::All, false, kFrom, {"1", "2", "5", "7"}, {"3", "4", "6"}},
        PdiCase{"OnlyStock", VehicleDates::All, true, kFrom, {}, {"3", "4", "6"}},
        PdiCase{"ChallanDateWise", VehicleDates::Challan, false, kFrom, {"1", "7"}, {}},
        // Vehicles in stock carry no challan date.
        PdiCase{"OnlyStockChallanDateWise", VehicleDates::Challan, true, kFrom, {}, {}},
        // The sale of 4 is still shown, though it came back; 6's sale is after To.
        PdiCase{"SalesBillDateWise", VehicleDates::Sale, false, kFrom, {"1"}, {"4"}},
        PdiCase{"PurchaseDateWiseFindsThePoBook", VehicleDates::Purchase, false, kFrom, {"1", "5", "7"},
                {"3", "4", "6"}},
        PdiCase{"PdiDateWise", VehicleDates::Pdi, false, "20240405", {"5", "7"}, {"4", "6"}}),
    [](const ::testing::TestParamInfo<PdiCase>& i) { return std::string(i.param.name); });

TEST_F(PdiRegisters, BoughtChallanedAndSoldVehicleShowsTheChallansAgentAndThePartysFinancier) {
  PdiOptions o;
  o.from = kFrom;
  o.to = kTo;
  const PdiLists lists = pdiLists(session, o);
  // Main holds vehicles 1, 2, 5 and 7, so index 0 is vehicle 1 and index 1 the one that was never
  // bought.
  ASSERT_EQ(lists.main.size(), 4u);
  const LifeLine& l = lists.main[0];
  EXPECT_EQ(l.pdiNo, "      1");
  EXPECT_EQ(l.make, "HERO");
  EXPECT_EQ(l.model, "SPLENDOR");
  EXPECT_EQ(l.pbn, "PB1");
  EXPECT_EQ(l.pdt, "20240403");
  EXPECT_EQ(l.purname, "HERO SUPPLY");
  EXPECT_EQ(l.pamt.text(), "50000.00");
  EXPECT_EQ(l.sbn, "501");
  EXPECT_EQ(l.salname, "RAM KUMAR");
  EXPECT_EQ(l.mobile, "98100");
  EXPECT_EQ(l.samt.text(), "60000.00");
  EXPECT_EQ(l.cbn, "11");
  EXPECT_EQ(l.chname, "RAM KUMAR");
  EXPECT_EQ(l.chamt.text(), "50000.00");  // one chassis at the line's rate
  EXPECT_EQ(l.pono, 7);
  EXPECT_EQ(l.podate, "20240408");
  EXPECT_EQ(l.sman, "RAVI AUTO");  // the challan's agent, not the bill's
  EXPECT_EQ(l.hpname, "HDFC BANK");  // the challan party's financier
  EXPECT_EQ(l.godown, "MAIN");
  // Without a challan the bill's financier and salesman stand.
  const LifeLine& returned = lists.stock[1];
  EXPECT_EQ(returned.pdiNo, "      4");
  EXPECT_EQ(returned.sbn, "502");
  EXPECT_EQ(returned.hpname, "TYPED FIN");
  EXPECT_EQ(returned.sman, "ZED AGENT");
  // The PDI without purchase shows no documents.
  EXPECT_TRUE(lists.main[1].pbn.empty());
  EXPECT_TRUE(lists.main[1].sbn.empty());
}

// Index 0 of the stock list is vehicle 3 for all three dates. Up to 12 April only the move of the
// 10th counts, up to 30 April also that of the 15th, and up to 31 May the one of 1 May brings it
// back to MAIN.
TEST_F(PdiRegisters, TheLatestTransferUpToToDecidesTheGodown) {
  PdiOptions o;
  o.from = kFrom;
  o.to = kTo;
  EXPECT_EQ(pdiLists(session, o).stock[0].godown, "YARD");
  o.to = "20240412";
  EXPECT_EQ(pdiLists(session, o).stock[0].godown, "SHOWROOM");
  o.to = "20240531";
  EXPECT_EQ(pdiLists(session, o).stock[0].godown, "MAIN");
}

TEST_F(PdiRegisters, SummaryCountsChallanedAndSoldApartFromStockAndLeavesTheUnboughtOut) {
  PdiOptions o;
  o.from = kFrom;
  o.to = kTo;
  // The counts overlap, so they need not add up to the total: vehicle 1 is both challaned and
  // sold, which makes RED 2 + 1 + 1 against a total of 3. PASSION keeps its row with a total of 1
  // although the vehicle is gone.
  const std::vector<StockSumRow> rows = stockSummary(pdiLists(session, o, false));
  auto described = [](const StockSumRow& r) {
    return r.make + "/" + r.model + "/" + r.colour + " " + std::to_string(r.total) + " " +
           std::to_string(r.challaned) + " " + std::to_string(r.sold) + " " + std::to_string(r.stock);
  };
  std::vector<std::string> got;
  for (const StockSumRow& r : rows) got.push_back(described(r));
  // BLACK: 2 (no purchase) and 4, 6 (in stock, 4 sold before it came back,
  // 6 sold after To). RED: 1 (challaned and sold), 3 (stock), 7 (challaned).
  // PASSION: 5 bought in the PO book and sent back.
  EXPECT_EQ(got, (std::vector<std::string>{"HERO/PASSION/RED 1 0 0 0", "HERO/SPLENDOR/BLACK 2 0 2 2",
                                           "HERO/SPLENDOR/RED 3 2 1 1"}));
}

TEST_F(PdiRegisters, NoVehicleInThePdiPeriodWritesNothing) {
  report::xmlobj x = writer();
  PdiOptions o;
  o.from = "20250101";
  o.to = "20250131";
  o.dates = VehicleDates::Pdi;
  // An empty selection makes the register return false after one message, and the writer must
  // still be without cells.
  EXPECT_FALSE(printPdiRegister(session, x, o));
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, kNoTransaction), 1);
  EXPECT_TRUE(x.workbook().cells.empty());
}

// ---- the PO-wise PDI stock

struct PoStockCase {
  const char* name;
  VehicleDates dates;
  const char* from;
  const char* to;
  std::vector<std::string> pdis;  // in order
};
void PrintTo(const PoStockCase& c, std::ostream* os) { *os << c.name; }
class PoStockCases : public PdiRegisters, public ::testing::WithParamInterface<PoStockCase> {};

// Cell 0 of a row is the padded PDI number, which is all these cases need to identify the vehicle.
TEST_P(PoStockCases, SelectTheChallanedVehiclesByTheirDate) {
  const PoStockCase& c = GetParam();
  PdiOptions o;
  o.from = c.from;
  o.to = c.to;
  o.dates = c.dates;
  std::vector<std::string> got;
  for (const PoStockRow& r : poStockRows(session, o)) got.push_back(std::string(engine::trim(r.cells[0])));
  EXPECT_EQ(got, c.pdis);
}

// Single-day ranges show which date each choice reads: the PO date is 8 April, the challan date
// the 10th and the billing date the 12th. Vehicle 7 appears in the sales bill case without having
// been sold, because that date is the one on the challan header.
INSTANTIATE_TEST_SUITE_P(
    Cases, PoStockCases,
    ::testing::Values(PoStockCase{"AllTakesThePoDate", VehicleDates::All, "20240408", "20240408", {"1", "7"}},
                      PoStockCase{"PurchaseDateWiseTakesThePoDate", VehicleDates::Purchase, "20240408", "20240408", {"1", "7"}},
                      PoStockCase{"ChallanDateWise", VehicleDates::Challan, "20240410", "20240410", {"1", "7"}},
                      PoStockCase{"PdiDateWise", VehicleDates::Pdi, "20240408", kTo, {"7"}},
                      PoStockCase{"SalesBillDateWiseTakesTheBillingDate", VehicleDates::Sale, "20240412",
                                  "20240412", {"1", "7"}}),
    [](const ::testing::TestParamInfo<PoStockCase>& i) { return std::string(i.param.name); });

TEST_F(PdiRegisters, PoStockLooksUpDocumentsUpToToAndLeavesOutThePoBook) {
  // Vehicle 5 challaned too: its purchase is in the "PO" book only.
  challanSerial("000001", "000000001", 5);
  PdiOptions o;
  o.from = kFrom;
  o.to = "20240411";
  const std::vector<PoStockRow> rows = poStockRows(session, o);
  // The rows come in PDI order, so the added vehicle 5 stands at index 1, between 1 and 7.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].cells[2], "PB1");
  EXPECT_EQ(rows[0].cells[5], "      7");
  EXPECT_EQ(rows[0].cells[7], "RAVI AUTO");
  EXPECT_EQ(rows[0].cells[11], "");  // sold on the 12th, after To
  EXPECT_EQ(rows[2].cells[0], "      7");
  EXPECT_EQ(rows[1].cells[2], "");   // vehicle 5: no purchase outside the PO book
  // Only To changes, so the bill of 12 April now comes into view. The financier is the bill's
  // ICICI BANK, where the PDI register shows the challan party's HDFC BANK for the same vehicle.
  o.to = kTo;
  const std::vector<PoStockRow> later = poStockRows(session, o);
  EXPECT_EQ(later[0].cells[11], "501");
  EXPECT_EQ(later[0].cells[13], "RAM KUMAR");
  EXPECT_EQ(later[0].cells[14], "ICICI BANK");
}

// ---- by financier, RTO and insurance

struct HypCase {
  const char* name;
  VehicleDates dates;
  bool hypWise;
  const char* financier;
  std::vector<std::string> pdis;
};
void PrintTo(const HypCase& c, std::ostream* os) { *os << c.name; }
class HypCases : public PdiRegisters, public ::testing::WithParamInterface<HypCase> {};

// hypLines returns an optional, so the result is asserted before it is dereferenced.
TEST_P(HypCases, FilterByDateOptionAndFinancierCode) {
  const HypCase& c = GetParam();
  HypOptions o;
  o.from = kFrom;
  o.to = kTo;
  o.dates = c.dates;
  o.hypWise = c.hypWise;
  o.financier = c.financier;
  const auto lines = hypLines(session, o);
  ASSERT_TRUE(lines);
  std::vector<std::string> got;
  for (const HypLine& l : *lines) got.push_back(std::string(engine::trim(l.pdiNo)));
  EXPECT_EQ(got, c.pdis);
}

// The last case shows that the bill's code alone counts: H00001 is the financier in RAM's account,
// yet no bill names it and the list is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, HypCases,
    ::testing::Values(HypCase{"AllListsEveryVehicle", VehicleDates::All, false, "", {"1", "2", "3", "4", "5", "6", "7"}},
                      HypCase{"ChallanDateWise", VehicleDates::Challan, false, "", {"1", "7"}},
                      HypCase{"SalesBillDateWise", VehicleDates::Sale, false, "", {"1", "4"}},
                      HypCase{"PurchaseDateWiseWithThePoBook", VehicleDates::Purchase, false, "",
                              {"1", "3", "4", "5", "6", "7"}},
                      // 4's bill names its financier in typed text only.
                      HypCase{"HypWiseTakesTheCodeOnly", VehicleDates::All, true, "H00002", {"1"}},
                      HypCase{"HypWiseOfAnUnusedFinancier", VehicleDates::All, true, "H00001", {}}),
    [](const ::testing::TestParamInfo<HypCase>& i) { return std::string(i.param.name); });

// For vehicle 1 the balance is -1000.00 - 60000.00 + 20000.00 = -41000.00, shown as 41000.00 DR.
// Branch 000002's opening and entry and the receipt of 5 May stay out of it. Vehicle 4's buyer
// also has a ledger, but its sale was for cash, so its balance is zero.
TEST_F(PdiRegisters, CurrentBalanceIsTheWorkingBranchsUpToToAndCashSalesShowNone) {
  addRow(session, "masot", {{"code", "M00002"}, {"f_mbrnch", "000001"}, {"opbal", "-1000.00"}});
  addRow(session, "masot", {{"code", "M00002"}, {"f_mbrnch", "000002"}, {"opbal", "-7777.00"}});
  ledger("M00002", "20240412", "-60000.00", "SALE 501");
  ledger("M00002", "20240420", "20000.00", "RECEIPT");
  ledger("M00002", "20240421", "-999.00", "OTHER BRANCH", "000002");
  ledger("M00002", "20240505", "5000.00", "AFTER TO");
  // Vehicle 4's cash sale is to M00003, who has a ledger of his own.
  ledger("M00003", "20240414", "-55000.00", "CASH SALE");
  HypOptions o;
  o.from = kFrom;
  o.to = kTo;
  const auto lines = hypLines(session, o);
  ASSERT_TRUE(lines);
  // The lists are indexed by PDI order, so 0, 1 and 3 are vehicles 1, 2 and 4. Negative amounts
  // get DR, positive ones CR and zero neither.
  EXPECT_EQ(currentBalanceText((*lines)[0].bal), "    41000.00 DR");
  EXPECT_EQ(currentBalanceText((*lines)[1].bal), "        0.00 ");  // never sold
  EXPECT_EQ(currentBalanceText((*lines)[3].bal), "        0.00 ");  // cash sale
  EXPECT_EQ(currentBalanceText(Amount::fromPaise(150)), "        1.50 CR");
  // The bill's own financier (no challan party's in this register), the
  // challan's agent.
  EXPECT_EQ((*lines)[0].hpname, "ICICI BANK");
  EXPECT_EQ((*lines)[0].hypCode, "H00002");
  EXPECT_EQ((*lines)[0].sman, "RAVI AUTO");
  EXPECT_EQ((*lines)[0].pono, "         7");
  // Address and mobile are joined from two account fields each, with one space between them.
  EXPECT_EQ((*lines)[0].address, "MAIN ROAD NEAR PARK");
  EXPECT_EQ((*lines)[0].mobile, "98100 2233");
  EXPECT_EQ((*lines)[3].hpname, "TYPED FIN");
  EXPECT_EQ((*lines)[3].hypCode, "");
}

TEST_F(PdiRegisters, NamedOnBillTheBuyerIsWhatTheBillTyped) {
  // The flag must be set before the lines are built, since it decides whether the buyer's name,
  // address and phone come from the account or from the bill header.
  data::companyGlobals(session).NAMEPSTLGR = true;
  HypOptions o;
  o.from = kFrom;
  o.to = kTo;
  const auto lines = hypLines(session, o);
  ASSERT_TRUE(lines);
  EXPECT_EQ((*lines)[0].salname, "TYPED 501");
  EXPECT_EQ((*lines)[0].address, "TYPED STREET BLOCK 2");
  EXPECT_EQ((*lines)[0].city, "TYPED CITY");
  EXPECT_EQ((*lines)[0].mobile, "777");
  PdiOptions p;
  p.from = kFrom;
  p.to = kTo;
  // The PDI register follows the same flag; without it this line reads RAM KUMAR.
  EXPECT_EQ(pdiLists(session, p).main[0].salname, "TYPED 501");
}

// Unlike the PDI register, this one returns true for an empty list and writes its titles. The
// total then takes row 8, where the first line would stand.
TEST_F(PdiRegisters, AnEmptyFilteredListStillWritesTitlesAndTotal) {
  report::xmlobj x = writer();
  HypOptions o;
  o.from = kFrom;
  o.to = kTo;
  o.hypWise = true;
  o.financier = "H00001";
  ASSERT_TRUE(printHypRegister(session, x, o));
  EXPECT_EQ(rowTexts(x, 5)[0], "HPN WISE PDI Register  OF :HDFC BANK");
  EXPECT_EQ(rowTexts(x, 6)[0], "HYP BY");
  EXPECT_EQ(rowTexts(x, 8)[0], "Total");
}

// ---- the PO challan register

TEST_F(PdiRegisters, PoTotalsGroupOnePoOverTwoDatesAndALineOfTwoChassisCountsOnce) {
  // Without this serial row challan 12345678 would have a line but no chassis, and so no row of
  // its own in the register.
  challanSerial("000005", "000000005", 2, "20240426");  // the last PO's one chassis
  report::xmlobj x = writer();
  PoRegisterOptions o;
  o.from = kFrom;
  o.to = kTo;
  o.poTotals = true;
  ASSERT_TRUE(printPoRegister(session, x, o));
  EXPECT_EQ(rowTexts(x, 5)[0], "PO Challan Register 01/04/2024 To 30/04/2024");
  // Two chassis of challan 11 (one line of two: its value counts once),
  // then PO 7's total with challan 12, which has no serial rows, under it,
  // an empty row, PO 9's (zero) total, PO 123456's line and total, and the
  // closing total.
  const std::vector<std::string> first = rowTexts(x, 7);
  EXPECT_EQ(first[0], "      7");
  EXPECT_EQ(first[2], "RAVI AUTO");
  EXPECT_EQ(first[3], "45000.0000");
  EXPECT_EQ(first[7], "50000.0000");
  EXPECT_EQ(first[8], "501");
  EXPECT_EQ(first[11], "      1");
  EXPECT_EQ(first[12], "SPLENDOR");
  EXPECT_EQ(first[13], "CH1");
  EXPECT_EQ(first[15], "ICICI BANK");
  EXPECT_EQ(rowTexts(x, 8)[13], "CH7");
  // The second chassis repeats the line's rate of 45000 in its row, yet the line must be added to
  // the total only once.
  EXPECT_EQ(rowTexts(x, 8)[3], "45000.0000");
  EXPECT_EQ(rowTexts(x, 8)[8], "");  // not sold
  const std::vector<std::string> poTotal = rowTexts(x, 9);
  EXPECT_EQ(poTotal[0], "");
  // Quantity 2 times the rate gives 90000 and 100000, not twice that for the two chassis. Challan
  // 12's 30000 is not included, as it has no serial rows.
  EXPECT_EQ(poTotal[3], "90000.0000");
  EXPECT_EQ(poTotal[7], "100000.0000");
  EXPECT_EQ(rowTexts(x, 13)[4], "12345678");
  EXPECT_EQ(rowTexts(x, 14)[3], "1000.0000");  // the last PO's total too
  EXPECT_EQ(rowTexts(x, 14)[7], "1100.0000");
  // The closing total is the sum of the PO totals: 90000 + 0 + 1000 = 91000 and 100000 + 0 + 1100
  // = 101100.
  EXPECT_EQ(rowTexts(x, 16)[3], "91000.0000");
  EXPECT_EQ(rowTexts(x, 16)[7], "101100.0000");
  expectGolden(workbookText(x), "vehicle_po_register.xml");
  // Without the PO totals the closing total follows the lines.
  o.poTotals = false;
  report::xmlobj plain = writer();
  ASSERT_TRUE(printPoRegister(session, plain, o));
  // With no PO total rows between them, the last PO's line moves up from row 13 to row 9, and the
  // closing total is the same 91000.
  EXPECT_EQ(rowTexts(plain, 9)[4], "12345678");
  EXPECT_EQ(rowTexts(plain, 10)[3], "91000.0000");
}

TEST_F(PdiRegisters, OneAgentsPoRegisterNamesTheAgent) {
  report::xmlobj x = writer();
  PoRegisterOptions o;
  o.from = kFrom;
  o.to = kTo;
  o.agentWise = true;
  o.agent = "A00002";
  // This agent's one PO challan has no lines at all, but its header is enough for the register to
  // be printed.
  ASSERT_TRUE(printPoRegister(session, x, o));
  EXPECT_EQ(rowTexts(x, 5)[0], "PO Challan Register 01/04/2024 To 30/04/2024 For Sales Man/Agent ZED AGENT");
  o.from = o.to = "20240401";
  // No challan is dated 1 April, so the second print returns false. The message count of 1 also
  // shows that the first print gave none.
  EXPECT_FALSE(printPoRegister(session, x, o));
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, kNoTransaction), 1);
}

// ---- the PO-wise ledger

struct LedgerCase {
  const char* name;
  const char* from;
  std::vector<std::string> ticked;
  const char* titleAgent;
  std::vector<std::string> debits, credits;
};
void PrintTo(const LedgerCase& c, std::ostream* os) { *os << c.name; }
// Adds entries to the account of agent A00001. The two receipts are entered in the wrong date
// order to show that the credits are sorted; the negative entry and the one after To must not
// appear among them.
class PoLedgerCases : public PdiRegisters, public ::testing::WithParamInterface<LedgerCase> {
 protected:
  void SetUp() override {
    PdiRegisters::SetUp();
    ledger("M00010", "20240416", "10000.00", "RECEIPT 2");
    ledger("M00010", "20240415", "50000.00", "RECEIPT 1");
    ledger("M00010", "20240417", "-5000.00", "A DEBIT");
    ledger("M00010", "20240505", "7000.00", "AFTER TO");
  }
};

// Each debit becomes "PO/challan dp mrp" and each credit "date text amount", so that order and
// amounts are compared in one go.
TEST_P(PoLedgerCases, DebitsAreTheTickedAgentsChallansAndCreditsTheirAccountsReceipts) {
  const LedgerCase& c = GetParam();
  PoLedgerOptions o;
  o.from = c.from;
  o.to = kTo;
  o.ticked = c.ticked;
  o.titleAgent = c.titleAgent;
  const auto ledger = poLedger(session, o);
  ASSERT_TRUE(ledger);
  std::vector<std::string> debits, credits;
  for (const PoDebit& d : ledger->debits)
    debits.push_back(std::to_string(d.pono) + "/" + std::to_string(d.psno) + " " + d.dp.text() + " " + d.mrp.text());
  for (const PoCredit& cr : ledger->credits) credits.push_back(cr.date + " " + cr.desa + " " + cr.amt.text());
  EXPECT_EQ(debits, c.debits);
  EXPECT_EQ(credits, c.credits);
}

// Debits are whole challans: 7/11 is 2 * 45000 and 2 * 50000. Challan 12 counts here without
// serial rows, unlike in the PO register, and challan 13 without lines gives zeros. Challan 14 has
// no PO and is left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, PoLedgerCases,
    ::testing::Values(
        LedgerCase{"BothAgents",
                   kFrom,
                   {"A00001", "A00002"},
                   "A00001",
                   {"7/11 90000.00 100000.00", "7/12 30000.00 32000.00", "9/13 0.00 0.00",
                    "123456/12345678 1000.00 1100.00"},
                   {"20240415 RECEIPT 1 50000.00", "20240416 RECEIPT 2 10000.00"}},
        // An agent without an account of its own brings challans, no credits.
        LedgerCase{"AgentWithoutAccount", kFrom, {"A00002"}, "A00002", {"9/13 0.00 0.00"}, {}},
        // The title's agent unticked selects nothing of its own.
        LedgerCase{"MoreCreditsThanDebits",
                   "20240415",
                   {"A00001"},
                   "A00002",
                   {"123456/12345678 1000.00 1100.00"},
                   {"20240415 RECEIPT 1 50000.00", "20240416 RECEIPT 2 10000.00"}}),
    [](const ::testing::TestParamInfo<LedgerCase>& i) { return std::string(i.param.name); });

// Uses the plain fixture, so it enters the two receipts itself. From 15 April there is one debit
// against two credits, which leaves the left half of the second row empty.
TEST_F(PdiRegisters, PoLedgerSetsTheListsSideBySideUnderTheListsAgent) {
  ledger("M00010", "20240415", "50000.00", "RECEIPT 1");
  ledger("M00010", "20240416", "10000.00", "RECEIPT 2");
  report::xmlobj x = writer();
  PoLedgerOptions o;
  o.from = "20240415";
  o.to = kTo;
  o.ticked = {"A00001"};
  o.titleAgent = "A00002";
  ASSERT_TRUE(printPoLedger(session, x, o));
  // The title names ZED AGENT although only A00001 is ticked, and the rows below are those of the
  // ticked agent.
  EXPECT_EQ(rowTexts(x, 5)[0], "PO Wise Ledger : 15/04/2024 To 30/04/2024 For Sales Man/Agent ZED AGENT");
  const std::vector<std::string> first = rowTexts(x, 7), second = rowTexts(x, 8);
  EXPECT_EQ(first[0], " 123456");
  EXPECT_EQ(first[2], "12345678");  // longer than its room, printed whole
  EXPECT_EQ(first[6], "RECEIPT 1");
  // Cell 6 is read from this row, so its length is asserted before the indexing.
  ASSERT_GE(second.size(), 9u);
  EXPECT_EQ(second[0], "");
  EXPECT_EQ(second[6], "RECEIPT 2");
  expectGolden(workbookText(x), "vehicle_po_ledger.xml");
}

// The ticks are checked before the challans: with none ticked the message asks for an agent, and
// only then can an empty period give the other message. Neither refusal writes a cell.
TEST_F(PdiRegisters, PoLedgerRefusesWithoutTicksOrChallans) {
  report::xmlobj x = writer();
  PoLedgerOptions o;
  o.from = kFrom;
  o.to = kTo;
  EXPECT_FALSE(printPoLedger(session, x, o));
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, kSelectAgent), 1);
  o.ticked = {"A00001"};
  o.from = o.to = "20240401";
  EXPECT_FALSE(printPoLedger(session, x, o));
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, kNoTransaction), 1);
  EXPECT_TRUE(x.workbook().cells.empty());
}

// ---- golden workbooks

TEST_F(PdiRegisters, GoldenWorkbooks) {
  // Gives RAM an opening of -1000.00 and a debit of 60000.00, so the balance of vehicle 1 is
  // 61000.00 DR when the lines are built.
  addRow(session, "masot", {{"code", "M00002"}, {"f_mbrnch", "000001"}, {"opbal", "-1000.00"}});
  ledger("M00002", "20240412", "-60000.00", "SALE 501");
  // Pairs a stored workbook with the call that must reproduce it. The lambdas hold the options by
  // reference, so these have to stay unchanged until the loop below has run.
  struct Run {
    const char* file;
    std::function<bool(report::xmlobj&)> print;
  };
  PdiOptions pdi;
  pdi.from = kFrom;
  pdi.to = kTo;
  PdiOptions summary = pdi;
  // The summary is printed by the same function as the full register; this flag alone selects the
  // short form.
  summary.shortSummary = true;
  summary.dates = VehicleDates::Purchase;
  HypOptions hyp;
  hyp.from = kFrom;
  hyp.to = kTo;
  HypOptions rto = hyp, insurance = hyp;
  rto.layout = HypLayout::Rto;
  rto.dates = VehicleDates::Sale;
  insurance.layout = HypLayout::Insurance;
  const Run runs[] = {
      {"vehicle_pdi_register.xml", [&](report::xmlobj& x) { return printPdiRegister(session, x, pdi); }},
      {"vehicle_stock_summary.xml", [&](report::xmlobj& x) { return printPdiRegister(session, x, summary); }},
      {"vehicle_po_stock.xml", [&](report::xmlobj& x) { return printPoStock(session, x, pdi); }},
      {"vehicle_hyp_register.xml", [&](report::xmlobj& x) { return printHypRegister(session, x, hyp); }},
      {"vehicle_rto_register.xml", [&](report::xmlobj& x) { return printHypRegister(session, x, rto); }},
      {"vehicle_hyp_insurance_register.xml", [&](report::xmlobj& x) { return printHypRegister(session, x, insurance); }},
  };
  for (const Run& r : runs) {
    // Adds the file name to a failure inside the loop, where all runs share the same lines of
    // code.
    SCOPED_TRACE(r.file);
    // A new writer for each run keeps the rows of one register out of the next one's golden text.
    report::xmlobj x = writer();
    ASSERT_TRUE(r.print(x));
    expectGolden(workbookText(x), r.file);
  }
}

}  // namespace
}  // namespace orv::programs::registers

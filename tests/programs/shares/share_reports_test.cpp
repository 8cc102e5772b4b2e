// The portfolio's stock reports read from small tables: the stock ledger's
// opening balance, ranks within a day, bill numbers and parties; the
// adjustment report's groups of purchase lines and their spreads; the
// stock statement's pairs, its average cost and its refusal of a reversed
// range; and their workbooks against golden files.
#include "programs/shares/share_reports.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "lib/scripted_ui.h"
#include "report/xmlobj.h"
#include "share_fixture.h"

namespace orv::programs::shares::testing {
namespace {

using accounts::testing::expectGolden;
using accounts::testing::rowTexts;
using accounts::testing::workbookText;
using engine::Value;

// The company heading that the report writers get. It is fixed, because it is part of the
// workbooks compared with the golden files.
report::CompanyHeading heading() { return {"SHARE TRADERS", "MG ROAD", "", "PUNE"}; }

// A share line as stored: signed quantity and amount.
struct StoredLine {
  const char* unq;
  const char* eunq;
  const char* share;
  const char* date;
  const char* type;
  int trantype;
  long qty;
  const char* amt;
  // The members from here on have defaults, so a line in a table of cases can stop after its
  // amount. They are filled by position: to give a demat account, the opening flag must be given
  // too.
  bool opening = false;
  const char* demat = "X01";
  const char* account = "";
  const char* rate = "10.00";
};

// Sets up the accounts, demat accounts and broker that the reports turn into names, and gives
// helpers for shares, headers and lines. The three groups of tests add their own rows on top.
class ShareReportCompany : public ShareCompany {
 public:
  void SetUp() override {
    ShareCompany::SetUp();
    add("mas", {{"code", Value("K00001")}, {"name", Value("KOTAK BROKING")}});
    add("mas", {{"code", Value("I00001")}, {"name", Value("SHARE INVESTMENT")}});
    add("smbook", {{"code", Value("X01")}, {"name", Value("KOTAK DEMAT")}});
    add("smbook", {{"code", Value("X02")}, {"name", Value("HDFC DEMAT")}});
    // Links broker code 000001, as bills carry it, to account K00001, whose name the ledger shows
    // as the party.
    add("smtax", {{"code", Value("000001")}, {"f_mas", Value("K00001")}, {"f_masp", Value("I00001")}});
    // Starts the record of messages empty, so that the counts in the tests cover the report alone.
    ui.calls.clear();
  }
  // adjsales marks a share whose sales are set against its purchases; only such shares are offered
  // for the adjustment report.
  void share(const char* code, const char* name, bool adjsales = false, long qty = 0) {
    add("shrmas", {{"code", Value(code)}, {"name", Value(name)}, {"listedin", Value("NSE")},
                   {"adjsales", Value(adjsales)}, {"qty", Value(static_cast<double>(qty))}});
  }
  // A bill is shown by its bn and a transfer by its slno, so the callers fill the one that matters
  // for the type.
  void header(const char* unq, const char* type, const char* demat, long slno, const char* date, const char* bn = "",
              const char* billdate = "", bool opening = false, const char* account = "") {
    add("stph", {{"unq", Value(unq)}, {"type", Value(type)}, {"f_smbook", Value(demat)},
                 {"slno", Value(static_cast<double>(slno))}, {"date", Value(date)}, {"bn", Value(bn)},
                 {"billdate", Value(billdate)}, {"opening", Value(opening)}, {"f_mas", Value(account)}});
  }
  // stpl and the older sales table stsl take the same fields here, so the alias alone decides
  // where the line goes.
  void line(const StoredLine& l, const char* alias = "stpl") {
    add(alias, {{"unq", Value(l.unq)}, {"eunq", Value(l.eunq)}, {"f_smas", Value(l.share)}, {"date", Value(l.date)},
                {"type", Value(l.type)}, {"trantype", Value(l.trantype)}, {"qty", Value(static_cast<double>(l.qty))},
                {"amt", Value(l.amt)}, {"opening", Value(l.opening)}, {"f_smbook", Value(l.demat)},
                {"f_mas", Value(l.account)}, {"rate", Value(l.rate)}});
  }
  // Gives a fresh workbook on each call, so that one test can write two reports without mixing
  // their cells.
  report::xmlobj writer() { return report::xmlobj(session, heading()); }
};

// ---- the stock ledger

// One share's year: a purchase on the from-date, a sale entered before a
// purchase of the same day, an opening-stock transfer of that day, an
// outward transfer, a line before the period and one after it, a line of
// another share, and two older sales lines.
class ShareStockLedgerCompany : public ShareReportCompany {
 public:
  void SetUp() override {
    ShareReportCompany::SetUp();
    share("000001", "TATA STEEL");
    share("000002", "INFOSYS");
    share("000003", "HDFC BANK");
    // Dated a month before its line in April. The ledger lists the purchase on 05/04/2024, so the
    // line's own date decides and not the header's.
    header("000001", "T", "X01", 1, "20240301", "B-1", "20240301", false, "000001");
    // The opening flag and serial 7 together make the number shown as "Opn     7".
    header("000002", "I", "X02", 7, "20240415", "", "", true, "I00001");
    header("000003", "O", "X01", 3, "20240420", "", "", false, "I00001");
    header("000004", "T", "X01", 2, "20240415", "B-2", "20240415", false, "000001");
    header("000005", "T", "X02", 1, "20240415", "B-3", "20240415", false, "000001");
    line({"000001", "0000000001", "000001", "20240405", "T", 1, 100, "1000.00", false, "X01", "000001"});
    // Entered before the purchase of the same day but listed after it, because outward rows rank
    // behind inward ones.
    line({"000004", "0000000002", "000001", "20240415", "T", 2, -30, "-360.00", false, "X01", "000001", "12.00"});
    line({"000005", "0000000003", "000001", "20240415", "T", 1, 20, "220.00", false, "X02", "000001", "11.00"});
    // Entered last for its day but listed first, as opening stock ranks ahead of purchases.
    line({"000002", "0000000004", "000001", "20240415", "I", 1, 50, "500.00", true, "X02", "I00001"});
    line({"000003", "0000000005", "000001", "20240420", "O", 2, -5, "-50.00", false, "X01", "I00001"});
    line({"000001", "0000000006", "000001", "20240301", "T", 1, 40, "400.00", false, "X01", "000001"});
    line({"000001", "0000000007", "000002", "20240415", "T", 1, 9, "90.00", false, "X01", "000001"});
    // Dated after the periods asked for. Its 1000 shares would stand out in a balance that wrongly
    // took it in.
    line({"000001", "0000000008", "000001", "20240601", "T", 1, 1000, "10000.00", false, "X01", "000001"});
    // Older sales lines, one stored positive, one negative: outward both.
    line({"000099", "0000000098", "000001", "20240310", "T", 2, 10, "100.00"}, "stsl");
    // No header 000099 is stored and the line has no account, so its row shows neither a bill
    // number nor a party.
    line({"000099", "0000000099", "000001", "20240418", "T", 2, -4, "-40.00"}, "stsl");
  }
  // A row as "date|bill|type|in|out|bal|party|demat".
  static std::string shown(const StockLedgerRow& r) {
    return r.showdate + "|" + r.bn + "|" + r.type + "|" + r.qtyin + "|" + r.qtyout + "|" + r.bal + "|" + r.name + "|" +
           r.dematac;
  }
  std::vector<std::string> ledger(const char* share, const char* from, const char* to) {
    std::vector<std::string> out;
    for (const StockLedgerRow& r : stockLedger(session, share, from, to)) out.push_back(shown(r));
    return out;
  }
};

struct ShareStockLedgerCase {
  const char* name;
  const char* share;
  const char* from;
  const char* to;
  std::vector<std::string> rows;
};
void PrintTo(const ShareStockLedgerCase& c, std::ostream* os) { *os << c.name; }

class ShareStockLedgerPeriods : public ShareStockLedgerCompany,
                                public ::testing::WithParamInterface<ShareStockLedgerCase> {};

TEST_P(ShareStockLedgerPeriods, ListsTheOpeningThenTheDaysRowsRankedWithTheirBalance) {
  const ShareStockLedgerCase& c = GetParam();
  EXPECT_EQ(ledger(c.share, c.from, c.to), c.rows);
}

// The balance runs down the rows: 30 at the opening, +100 = 130, +50 = 180, +20 = 200, -30 = 170,
// -4 = 166, -5 = 161. For the one-day period the purchase of 05/04 has moved into the opening, 30
// + 100 = 130. A from-date after the to-date is not refused here; it gives the opening row alone.
INSTANTIATE_TEST_SUITE_P(
    Ledgers, ShareStockLedgerPeriods,
    ::testing::Values(
        // 40 bought before the period, 10 sold on an older sales line: 30.
        ShareStockLedgerCase{"OpeningStockFirstOnItsDayInwardBeforeOutward",
                             "000001",
                             "20240405",
                             "20240430",
                             {"|   Op.Bal|B|        30||        30||",
                              "05/04/2024|B-1|T|       100||       130|KOTAK BROKING|KOTAK DEMAT",
                              "15/04/2024|Opn     7|I|        50||       180|SHARE INVESTMENT|HDFC DEMAT",
                              "15/04/2024|B-3|T|        20||       200|KOTAK BROKING|HDFC DEMAT",
                              "15/04/2024|B-2|T||        30|       170|KOTAK BROKING|KOTAK DEMAT",
                              "18/04/2024||T||         4|       166||KOTAK DEMAT",
                              "20/04/2024||O||         5|       161|SHARE INVESTMENT|KOTAK DEMAT"}},
        ShareStockLedgerCase{"OneDayPeriod",
                             "000001",
                             "20240415",
                             "20240415",
                             {"|   Op.Bal|B|       130||       130||",
                              "15/04/2024|Opn     7|I|        50||       180|SHARE INVESTMENT|HDFC DEMAT",
                              "15/04/2024|B-3|T|        20||       200|KOTAK BROKING|HDFC DEMAT",
                              "15/04/2024|B-2|T||        30|       170|KOTAK BROKING|KOTAK DEMAT"}},
        // Everything before the from-date: 40+100-30+20+50-5, less 10 and 4 sold earlier.
        ShareStockLedgerCase{"FromAfterToShowsTheOpeningRowAlone",
                             "000001",
                             "20240430",
                             "20240401",
                             {"|   Op.Bal|B|       161||       161||"}},
        ShareStockLedgerCase{"AShareWithoutLinesShowsTheDashes",
                             "000003",
                             "20240401",
                             "20250331",
                             {"|   Op.Bal|B|        - ||        - ||"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareStockLedgerCompany, TheOpeningRowKeepsItsMarksAndRowsCarryTheirLineFields) {
  const std::vector<StockLedgerRow> rows = stockLedger(session, "000001", "20240405", "20240430");
  // The opening row, five stpl lines and one older sales line.
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0].unq, "OPB000");
  EXPECT_EQ(rows[0].eunq, "OPB0000000");
  // The opening row has no date in the printed column, but its date field holds the from-date.
  EXPECT_EQ(rows[0].date, "20240405");
  // The rank is a character that orders the rows within a day: '0' for openings, '1' for inward
  // and '2' for outward.
  EXPECT_EQ(rows[0].idx, '0');
  EXPECT_EQ(rows[2].idx, '0') << "an opening-stock line ranks with the opening";
  EXPECT_EQ(rows[3].idx, '1');
  EXPECT_EQ(rows[4].idx, '2');
  // The row keeps the signed quantity; only the printed column shows 30 without a sign.
  EXPECT_EQ(rows[4].qty, -30);
  EXPECT_EQ(rows[4].rate, *Decimal::parse("12.00"));
  EXPECT_EQ(rows[4].eunq, "0000000002");
}

TEST(ShareStockLedgerQuantity, ZeroIsADashAndOthersAreRightAlignedInTen) {
  // Eight blanks, the dash and one more blank fill the ten places, so the dash stands one place
  // left of the last digit of a number.
  EXPECT_EQ(ledgerQuantity(0), "        - ");
  EXPECT_EQ(ledgerQuantity(7), "         7");
  EXPECT_EQ(ledgerQuantity(-25), "       -25");
  EXPECT_EQ(ledgerQuantity(1234567890), "1234567890");
}

TEST_F(ShareStockLedgerCompany, SharesAreOfferedByNameWithTheTitleOfTheChosenOne) {
  // False asks for all shares, sorted by name: HDFC BANK comes first although it was stored last.
  const std::vector<ShareChoice> all = shareChoices(session, false);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].name, "HDFC BANK");
  EXPECT_EQ(all[2].name, "TATA STEEL");
  EXPECT_EQ(ledgerTitle(all[2]), "Stock Ledger of : TATA STEEL, NSE");
}

TEST_F(ShareStockLedgerCompany, GoldenWorkbooks) {
  // Code, name, exchange and quantity, built by hand so that the title does not depend on the list
  // of shares.
  const ShareChoice tata{"000001", "TATA STEEL", "NSE", 0};
  const ShareChoice hdfc{"000003", "HDFC BANK", "NSE", 0};
  {
    report::xmlobj x = writer();
    writeStockLedger(x, tata, stockLedger(session, "000001", "20240405", "20240430"));
    expectGolden(workbookText(x), "share_stock_ledger.xml");
  }
  {
    report::xmlobj x = writer();
    writeStockLedger(x, hdfc, stockLedger(session, "000003", "20240401", "20250331"));
    expectGolden(workbookText(x), "share_stock_ledger_opening_only.xml");
  }
}

// ---- the adjustment report

// INFOSYS sold purchase-wise: a bill's purchase and an inward transfer,
// sales spread over them (one recorded later but dated earlier), a spread
// whose purchase line is gone, and a sale line that opens no group.
class ShareAdjustmentCompany : public ShareReportCompany {
 public:
  // Two purchase lines of INFOSYS with spreads of one sale over them, and rows that must be left
  // out: the sale line itself, a purchase of another share, and a spread that points at no stored
  // line.
  void SetUp() override {
    ShareReportCompany::SetUp();
    share("000001", "TATA STEEL");
    share("000002", "INFOSYS", true, 110);
    // Sold purchase-wise too, but without lines, for the case where there is nothing to report.
    share("000003", "WIPRO", true);
    header("000001", "T", "X01", 1, "20240405", "B-1", "20240402", false, "000001");
    header("000002", "I", "X02", 4, "20240403", "", "", true, "I00001");
    header("000003", "T", "X01", 2, "20240420", "S-9", "20240420", false, "000001");
    line({"000001", "0000000001", "000002", "20240405", "T", 1, 100, "1000.00"});
    line({"000002", "0000000002", "000002", "20240403", "I", 1, 50, "500.00", true, "X02"});
    line({"000003", "0000000003", "000002", "20240420", "T", 2, -60, "-720.00"});
    line({"000001", "0000000004", "000001", "20240405", "T", 1, 10, "100.00"});
    spread("0000000001", "0000000003", "S-9", "20240420", 30);
    // Recorded after the spread above but dated ten days earlier, so it must come out before it.
    spread("0000000001", "0000000003", "S-7", "20240410", 20);
    spread("0000000002", "0000000003", "S-9", "20240420", 10);
    spread("0000000077", "0000000003", "S-1", "20240401", 5);  // its purchase line was deleted
  }
  // purunq names the eunq of the purchase line the quantity is set against, and unq the eunq of
  // the sale line.
  void spread(const char* purunq, const char* unq, const char* sbn, const char* sbndt, long qty) {
    add("sstlgr", {{"purunq", Value(purunq)}, {"unq", Value(unq)}, {"f_smas", Value("000002")}, {"type", Value("T")},
                   {"sbn", Value(sbn)}, {"sbndt", Value(sbndt)}, {"qty", Value(static_cast<double>(qty))}});
  }
  static std::string shown(const AdjustmentRow& r) {
    return r.date + "|" + r.bn + "|" + std::to_string(r.purQty) + "|" + std::to_string(r.salQty) + "|" +
           std::to_string(r.bal) + "|" + std::to_string(r.tranType);
  }
};

TEST_F(ShareAdjustmentCompany, PurchaseLinesByDateEachFollowedByItsSpreadsBySaleDate) {
  std::vector<std::string> rows;
  for (const AdjustmentRow& r : adjustmentRows(session, "000002")) rows.push_back(shown(r));
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "20240403|         4|50|0|50|1",  // the transfer: its serial, its line's date
                      "20240420|S-9|0|10|40|2",
                      "20240402|B-1|100|0|100|1",  // the bill: its number and bill date
                      "20240410|S-7|0|20|80|2",
                      "20240420|S-9|0|30|50|2",
                  }))
      << "the spread of a deleted purchase line and the sale line itself open nothing";
}

TEST_F(ShareAdjustmentCompany, OnlySharesSoldPurchaseWiseAreOfferedInStoredOrder) {
  // True leaves out the shares without adjsales, here TATA STEEL.
  const std::vector<ShareChoice> offered = shareChoices(session, true);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].name, "INFOSYS");
  EXPECT_EQ(offered[0].qty, 110);
  EXPECT_EQ(offered[1].name, "WIPRO");
}

struct ShareAdjustmentNothing {
  const char* name;
  ShareChoice share;
};
void PrintTo(const ShareAdjustmentNothing& c, std::ostream* os) { *os << c.name; }
class ShareAdjustmentEmpty : public ShareAdjustmentCompany,
                             public ::testing::WithParamInterface<ShareAdjustmentNothing> {};

TEST_P(ShareAdjustmentEmpty, SaysNoTransactionAndWritesNoWorkbook) {
  report::xmlobj x = writer();
  EXPECT_FALSE(printAdjustmentReport(session, x, GetParam().share));
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, kNoTransaction), 1);
  // Nothing at all is in the workbook, so the report finds out that it has no rows before it
  // writes a heading.
  EXPECT_TRUE(x.workbook().cells.empty());
}

// The second case passes an empty choice, as when no share was picked, and gets the same message.
INSTANTIATE_TEST_SUITE_P(Nothing, ShareAdjustmentEmpty,
                         ::testing::Values(ShareAdjustmentNothing{"AShareWithoutPurchaseLines", {"000003", "WIPRO", "NSE", 0}},
                                           ShareAdjustmentNothing{"NoShareChosen", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareAdjustmentCompany, GoldenWorkbooks) {
  report::xmlobj x = writer();
  ASSERT_TRUE(printAdjustmentReport(session, x, {"000002", "INFOSYS", "NSE", 110}));
  // The total row: the purchases and the spreads.
  bool found = false;
  // Looks for the total row by its label within the first 20 rows, so the check does not depend on
  // how many heading rows come before it.
  for (long r = 1; r <= 20; ++r) {
    const std::vector<std::string> t = rowTexts(x, r);
    if (!t.empty() && t[0] == "Total:") {
      found = true;
      // Stops here when the row is too short, because the checks below read the third and fourth
      // cells.
      ASSERT_GE(t.size(), 4u);
      // 100 + 50 bought, and 30 + 20 + 10 spread. The spread of 5 whose purchase line is gone
      // stays out of the total.
      EXPECT_EQ(t[2], "150.0000");
      EXPECT_EQ(t[3], "60.0000");
    }
  }
  EXPECT_TRUE(found);
  expectGolden(workbookText(x), "share_adjustment_report.xml");
  // One purchase line alone: no spread rows.
  line({"000001", "0000000005", "000003", "20240405", "T", 1, 15, "150.00"});
  const std::vector<AdjustmentRow> alone = adjustmentRows(session, "000003");
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].purQty, 15);
  // With no spreads the balance is the whole purchase.
  EXPECT_EQ(alone[0].bal, 15);
  report::xmlobj y = writer();
  ASSERT_TRUE(printAdjustmentReport(session, y, {"000003", "WIPRO", "NSE", 0}));
  expectGolden(workbookText(y), "share_adjustment_report_no_spreads.xml");
}

// ---- the stock statement

// One share per case, the period April 2024; lines of both demat accounts.
struct ShareStatementCase {
  const char* name;
  std::vector<StoredLine> lines;
  // Quantities as the statement shows them: sales and issues are positive here, though their lines
  // are stored negative. Only the opening and the balance can fall below zero.
  long opnstk, pur, rec, sal, issue, stkbal;
  const char *opnval, *purval, *recval, *salval, *issueval, *stkval;
};
void PrintTo(const ShareStatementCase& c, std::ostream* os) { *os << c.name; }
class ShareStatementFigures : public ShareReportCompany,
                              public ::testing::WithParamInterface<ShareStatementCase> {};

TEST_P(ShareStatementFigures, PairsBalanceAndValueAtTheAverageOfOpeningAndPurchases) {
  const ShareStatementCase& c = GetParam();
  share("000001", "TATA STEEL");
  // No headers are stored, so the figures must come from the lines alone.
  for (const StoredLine& l : c.lines) line(l);
  const std::vector<StatementRow> rows = s_stkgen(session, "20240401", "20240430");
  // A share without lines still gets its row, with zeros throughout.
  ASSERT_EQ(rows.size(), 1u);
  const StatementRow& s = rows[0];
  EXPECT_EQ(s.opnstk, c.opnstk);
  EXPECT_EQ(s.pur, c.pur);
  EXPECT_EQ(s.rec, c.rec);
  EXPECT_EQ(s.sal, c.sal);
  EXPECT_EQ(s.issue, c.issue);
  EXPECT_EQ(s.stkbal, c.stkbal);
  EXPECT_EQ(s.opnval.text(), c.opnval);
  EXPECT_EQ(s.purval.text(), c.purval);
  EXPECT_EQ(s.recval.text(), c.recval);
  EXPECT_EQ(s.salval.text(), c.salval);
  EXPECT_EQ(s.issueval.text(), c.issueval);
  EXPECT_EQ(s.stkval.text(), c.stkval);
}

// The average is (opening value + purchase value) / (opening quantity + purchased quantity), and
// the balance is valued at it: 2200.00 / 20 = 110, times 15 = 1650.00. A divisor of -10 + 10 = 0
// gives no value. 100.00 / 3 x 2 gives 66.67; rounding the average to 33.33 first would give
// 66.66. Both ends of the range count, and the line of 31 March goes to the opening.
INSTANTIATE_TEST_SUITE_P(
    Statements, ShareStatementFigures,
    ::testing::Values(
        ShareStatementCase{"AShareWithoutLines", {}, 0, 0, 0, 0, 0, 0, "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
        // 10 at 100 before the period; 10 bought at 120, 5 sold: 15 at 110.
        ShareStatementCase{"OpeningAndPurchaseMakeTheAverage",
                           {{"1", "1", "000001", "20240320", "T", 1, 10, "1000.00"},
                            {"2", "2", "000001", "20240405", "T", 1, 10, "1200.00", false, "X02"},
                            {"3", "3", "000001", "20240410", "T", 2, -5, "-600.00"}},
                           10, 10, 0, 5, 0, 15, "1000.00", "1200.00", "0.00", "600.00", "0.00", "1650.00"},
        // Inward transfers raise the balance, not the average (1000 / 10).
        ShareStatementCase{"InwardTransfersStayOutOfTheAverage",
                           {{"1", "1", "000001", "20240320", "T", 1, 10, "1000.00"},
                            {"2", "2", "000001", "20240405", "I", 1, 10, "5000.00"},
                            {"3", "3", "000001", "20240406", "O", 2, -4, "-40.00"}},
                           10, 0, 10, 0, 4, 16, "1000.00", "0.00", "5000.00", "0.00", "40.00", "1600.00"},
        // Sold 10 before the period beyond the holding, 10 bought in it.
        ShareStatementCase{"ZeroQuantityForTheAverageGivesNoValue",
                           {{"1", "1", "000001", "20240320", "T", 2, -10, "-900.00"},
                            {"2", "2", "000001", "20240405", "T", 1, 10, "1000.00"},
                            {"3", "3", "000001", "20240406", "I", 1, 5, "50.00"}},
                           -10, 10, 5, 0, 0, 5, "-900.00", "1000.00", "50.00", "0.00", "0.00", "0.00"},
        ShareStatementCase{"ZeroValueForTheAverageGivesNoValue",
                           {{"1", "1", "000001", "20240405", "T", 1, 10, "0.00"}},
                           0, 10, 0, 0, 0, 10, "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
        ShareStatementCase{"SoldBeyondTheHoldingIsANegativeValue",
                           {{"1", "1", "000001", "20240405", "T", 1, 10, "1000.00"},
                            {"2", "2", "000001", "20240406", "T", 2, -15, "-1800.00", false, "X02"}},
                           0, 10, 0, 15, 0, -5, "0.00", "1000.00", "0.00", "1800.00", "0.00", "-500.00"},
        // Opening-stock lines inside the period open it; one after the to-date is not read.
        ShareStatementCase{"OpeningStockLinesInsideThePeriodAreOpening",
                           {{"1", "1", "000001", "20240410", "I", 1, 20, "2000.00", true},
                            {"2", "2", "000001", "20240501", "I", 1, 99, "9900.00", true}},
                           20, 0, 0, 0, 0, 20, "2000.00", "0.00", "0.00", "0.00", "0.00", "2000.00"},
        // 100.00 over 3 shares, 2 left: 66.666... rounded once to the paisa.
        ShareStatementCase{"TheValueIsRoundedOnceToThePaisa",
                           {{"1", "1", "000001", "20240405", "T", 1, 3, "100.00"},
                            {"2", "2", "000001", "20240430", "T", 2, -1, "-40.00"}},
                           0, 3, 0, 1, 0, 2, "0.00", "100.00", "0.00", "40.00", "0.00", "66.67"},
        ShareStatementCase{"LinesOnTheDaysOfTheRangeCount",
                           {{"1", "1", "000001", "20240401", "T", 1, 4, "40.00"},
                            {"2", "2", "000001", "20240430", "T", 1, 6, "60.00"},
                            {"3", "3", "000001", "20240331", "T", 1, 1, "10.00"}},
                           1, 10, 0, 0, 0, 11, "10.00", "100.00", "0.00", "0.00", "0.00", "110.00"}),
    [](const auto& info) { return std::string(info.param.name); });

// The range is reversed by a single day. Unlike the stock ledger, which shows its opening row for
// such a range, the statement refuses it with a message.
TEST_F(ShareReportCompany, ShareStatementRefusesFromAfterToAndWritesNothing) {
  share("000001", "TATA STEEL");
  report::xmlobj x = writer();
  EXPECT_FALSE(printStockStatement(session, x, "20240402", "20240401"));
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, kProperDateRange), 1);
  EXPECT_TRUE(x.workbook().cells.empty());
}

TEST_F(ShareReportCompany, ShareStatementGoldenWorkbook) {
  // Listed by name; one share without lines, one of each kind above.
  share("000001", "WIPRO");
  // The codes run against the names, so a statement listed by code would not match the golden
  // file.
  share("000002", "TATA STEEL");
  share("000003", "INFOSYS");
  share("000004", "HDFC BANK");
  share("000005", "AXIS BANK");
  // These five lines leave 10 + 10 - 5 + 3 - 2 = 16 shares. The average is 2200.00 / 20 = 110, as
  // the transfers stay out of it, so the stock is worth 1760.00.
  line({"1", "1", "000002", "20240320", "T", 1, 10, "1000.00"});
  line({"1", "2", "000002", "20240405", "T", 1, 10, "1200.00", false, "X02"});
  line({"1", "3", "000002", "20240410", "T", 2, -5, "-600.00"});
  line({"2", "4", "000002", "20240412", "I", 1, 3, "30.00"});
  line({"2", "5", "000002", "20240412", "O", 2, -2, "-20.00", false, "X02"});
  // Sold before the period and bought back in it: the balance and the average's divisor are both
  // 0, so there is no value.
  line({"3", "6", "000003", "20240320", "T", 2, -10, "-900.00"});
  line({"3", "7", "000003", "20240405", "T", 1, 10, "1000.00"});
  // 10 bought and 15 sold leave -5 at an average of 100, which is -500.00.
  line({"4", "8", "000004", "20240405", "T", 1, 10, "1000.00"});
  line({"4", "9", "000004", "20240406", "T", 2, -15, "-1800.00", false, "X02"});
  // Dated inside the period but flagged as opening stock, so it belongs in the opening columns and
  // not among the receipts.
  line({"5", "10", "000005", "20240410", "I", 1, 20, "2000.00", true});
  report::xmlobj x = writer();
  ASSERT_TRUE(printStockStatement(session, x, "20240401", "20240430"));
  expectGolden(workbookText(x), "share_stock_statement.xml");
}

}  // namespace
}  // namespace orv::programs::shares::testing

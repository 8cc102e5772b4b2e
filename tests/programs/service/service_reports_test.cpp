// The serial service log and the service stock ledger over memo rows
// written as the memo screens leave them: which rows each takes, their
// order, the texts of the log's columns, the ledger's opening and running
// balance, and the ledger's workbook.
#include "programs/service/service_reports.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "srv_fixture.h"

namespace orv::programs::service::testing {
namespace {

namespace pa = programs::accounts;

constexpr const char* kOtherRetailer = "R00002";
constexpr const char* kNoAccount = "Z99999";

// A serial row of a memo, with what the log and the ledger read.
struct ServiceRowSpec {
  const char* book;
  const char* date;
  const char* bn;
  const char* party;
  const char* goodsOf;
  const char* branch;
  const char* erunq;
};

class ServiceReports : public ServiceCompany {
 public:
  void SetUp() override {
    ServiceCompany::SetUp();
    add("mas", {{"code", kOtherRetailer}, {"name", "SHREE TELECOM"}, {"add1", "LINE 2"}, {"city", "WARDHA"}});
  }
  void serialRow(const char* serial, const ServiceRowSpec& r, double qty = 1) {
    add("tsrvd", {{"unq", "000001"},    {"eunq", "000000001"}, {"erunq", r.erunq},   {"f_mbatch", serial},
                  {"qty", qty},         {"bn", r.bn},          {"date", r.date},     {"f_mbook", r.book},
                  {"f_mas", r.party},   {"f_mas2", r.goodsOf}, {"f_mbrnch", r.branch}, {"f_mprd", kPhone}});
  }
  // A memo line of the ledger: model, memo party, goods party, book, date, quantity.
  void ledgerLine(const char* product, const char* party, const char* goodsOf, const char* book, const char* date,
                  double qty, const char* eunq, const char* branch = kBranchA, const char* bn = "      1001") {
    add("tsrvl", {{"unq", "000001"}, {"eunq", eunq},       {"f_mprd", product}, {"f_mas", party},
                  {"f_mas2", goodsOf}, {"f_mbook", book},  {"date", date},      {"qty", qty},
                  {"f_mbrnch", branch}, {"bn", bn}});
  }
};

std::vector<std::string> logTexts(const std::vector<ServiceLogRow>& rows) {
  std::vector<std::string> out;
  for (const ServiceLogRow& r : rows)
    out.push_back(r.billNo + "|" + r.date + "|" + r.qty + "|" + r.party + "|" + r.goodsOf + "|" + r.status + "|" +
                  r.inAc);
  return out;
}

// ---- the log

// A handset received from its retailer, sent to the service centre,
// received back and returned; the rows written out of date order and on
// both branches.
TEST_F(ServiceReports, ServiceLogReadsTheFourMovesOfARoundInDateOrderOverEveryBranch) {
  serialRow(kSerial1, {"WCR", "20240420", "   WCR0003", kCentre, kRetailer, kBranchA, "0000000003"});
  serialRow(kSerial1, {"WRR", "20240401", "   WRR0001", kRetailer, kRetailer, kBranchB, "0000000001"});
  serialRow(kSerial1, {"WRI", "20240425", "   WRI0004", kRetailer, kRetailer, kBranchB, "0000000004"});
  serialRow(kSerial1, {"WCI", "20240405", "   WCI0002", kCentre, kRetailer, kBranchA, "0000000002"});
  serialRow(kSerial2, {"WRR", "20240402", "   WRR0009", kOtherRetailer, kOtherRetailer, kBranchA, "0000000009"});
  EXPECT_EQ(logTexts(serialServiceLog(session, kSerial1)),
            (std::vector<std::string>{
                "RR0001|01/04/24|    1|RAJ MOBILES|RAJ MOBILES|Rec. From|Retailer",
                "CI0002|05/04/24|    1|CARE CENTRE|RAJ MOBILES|Issue To|Ser.Centre",
                "CR0003|20/04/24|    1|CARE CENTRE|RAJ MOBILES|Rec. From|Ser.Centre",
                "RI0004|25/04/24|    1|RAJ MOBILES|RAJ MOBILES|Issue To|Retailer",
            }));
}

// Rows of one date come in entry order; a row whose goods party names no
// account keeps its place with an empty GOODS OF PARTY; a row whose memo
// party has no account is left out.
TEST_F(ServiceReports, ServiceLogKeepsEntryOrderWithinADateAndReadsMissingAccounts) {
  serialRow(kSerial1, {"WCI", "20240405", "      2002", kCentre, "", kBranchA, "0000000012"});
  serialRow(kSerial1, {"WRR", "20240405", "      2001", kRetailer, kNoAccount, kBranchA, "0000000011"});
  serialRow(kSerial1, {"WCR", "20240405", "      2003", kNoAccount, kRetailer, kBranchA, "0000000013"});
  EXPECT_EQ(logTexts(serialServiceLog(session, kSerial1)),
            (std::vector<std::string>{
                "  2001|05/04/24|    1|RAJ MOBILES||Rec. From|Retailer",
                "  2002|05/04/24|    1|CARE CENTRE||Issue To|Ser.Centre",
            }));
}

struct ServiceLogEmptyCase {
  const char* name;
  const char* model;   // whose serial list is read
  const char* serial;  // whose log is read
};
void PrintTo(const ServiceLogEmptyCase& c, std::ostream* os) { *os << c.name; }

class ServiceLogEmpty : public ServiceReports, public ::testing::WithParamInterface<ServiceLogEmptyCase> {};

// Nothing chosen, a model without serials, a serial never on a memo: an
// empty log (and for the model, an empty serial list).
TEST_P(ServiceLogEmpty, GivesNoRows) {
  serialRow(kSerial1, {"WRR", "20240401", "      1001", kRetailer, kRetailer, kBranchA, "0000000001"});
  const ServiceLogEmptyCase& c = GetParam();
  if (*c.model) {
    EXPECT_TRUE(modelSerials(session, c.model).empty());
  }
  EXPECT_TRUE(serialServiceLog(session, c.serial).empty());
}

INSTANTIATE_TEST_SUITE_P(ServiceLogCases, ServiceLogEmpty,
                         ::testing::Values(ServiceLogEmptyCase{"NothingChosen", "", ""},
                                           ServiceLogEmptyCase{"ModelWithoutSerials", kCharger, ""},
                                           ServiceLogEmptyCase{"SerialNeverOnAMemo", "", kSerial2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceReports, ServiceLogSerialListHoldsTheModelsSerialsBySerial) {
  add("BATCH", {{"code", "000000003"}, {"batch", "A0"}, {"rsn", "R-3"}, {"f_mprd", kPhone}, {"f_mpack", kPack}});
  std::vector<std::string> got;
  for (const ModelSerial& m : modelSerials(session, kPhone)) got.push_back(m.batch + "/" + m.rsn + "/" + m.code);
  EXPECT_EQ(got, (std::vector<std::string>{"A0/R-3/000000003", "S1//000000001", "S2//000000002"}));
}

// ---- the stock ledger

struct ServiceLedgerLineSpec {
  const char* product;
  const char* party;
  const char* book;
  const char* date;
  double qty;
  const char* branch;
};

struct ServiceLedgerCase {
  const char* name;
  const char* party;  // the chosen party
  std::vector<ServiceLedgerLineSpec> lines;
  // Each ledger line as "date memo-or-blank opening/received/issued=balance".
  std::vector<std::string> expected;
  std::string closing;
};
void PrintTo(const ServiceLedgerCase& c, std::ostream* os) { *os << c.name; }

class ServiceStockLedgerCases : public ServiceReports, public ::testing::WithParamInterface<ServiceLedgerCase> {};

// Quantities are whole numbers.
std::string whole(const Decimal& d) { return d.rounded(0).text(); }

std::string described(const ServiceLedgerLine& l) {
  return l.date + " " + whole(l.opening) + "/" + whole(l.received) + "/" + whole(l.issued) + "=" + whole(l.balance);
}

TEST_P(ServiceStockLedgerCases, OpensCountsAndRunsTheBalance) {
  const ServiceLedgerCase& c = GetParam();
  int n = 0;
  for (const ServiceLedgerLineSpec& l : c.lines) {
    char eunq[16];
    std::snprintf(eunq, sizeof eunq, "%09d", ++n);
    ledgerLine(l.product, l.party, kRetailer, l.book, l.date, l.qty, eunq, l.branch);
  }
  const ServiceLedger ledger = serviceStockLedger(session, {kPhone, c.party, "20240401", "20240430"});
  std::vector<std::string> got;
  for (const ServiceLedgerLine& l : ledger.lines) got.push_back(described(l));
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(whole(ledger.closing()), c.closing);
  ASSERT_FALSE(ledger.lines.empty());
  EXPECT_EQ(ledger.lines.front().memo, "Opening...");
}

INSTANTIATE_TEST_SUITE_P(
    ServiceStockLedger, ServiceStockLedgerCases,
    ::testing::Values(
        ServiceLedgerCase{"NoLinesOneOpeningLineAtZero", kRetailer, {}, {"20240401 0/0/0=0"}, "0"},
        ServiceLedgerCase{"LinesBeforeFromOnlyOpen",
                          kRetailer,
                          {{kPhone, kRetailer, "WRR", "20240310", 5, kBranchA},
                           {kPhone, kRetailer, "WRI", "20240331", 2, kBranchB}},
                          {"20240401 3/0/0=3"},
                          "3"},
        ServiceLedgerCase{"LinesOnFromAndOnToListedAfterToNot",
                          kRetailer,
                          {{kPhone, kRetailer, "WRI", "20240430", 1, kBranchA},
                           {kPhone, kRetailer, "WRR", "20240401", 2, kBranchA},
                           {kPhone, kRetailer, "WRR", "20240501", 7, kBranchA}},
                          {"20240401 0/0/0=0", "20240401 0/2/0=2", "20240430 0/0/1=1"},
                          "1"},
        ServiceLedgerCase{"CentreIssuedMoreThanReceivedGoesNegative",
                          kCentre,
                          {{kPhone, kCentre, "WCI", "20240405", 4, kBranchA},
                           {kPhone, kCentre, "WCR", "20240420", 1, kBranchB}},
                          {"20240401 0/0/0=0", "20240405 0/0/4=-4", "20240420 0/1/0=-3"},
                          "-3"},
        ServiceLedgerCase{"OtherModelsPartiesAndBooksLeftOut",
                          kRetailer,
                          {{kCharger, kRetailer, "WRR", "20240405", 3, kBranchA},
                           {kPhone, kOtherRetailer, "WRR", "20240405", 3, kBranchA},
                           {kPhone, kRetailer, "SLI", "20240405", 3, kBranchA},
                           {kPhone, kRetailer, "WRR", "20240406", 1, kBranchB}},
                          {"20240401 0/0/0=0", "20240406 0/1/0=1"},
                          "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The PARTY column is the goods' party of each line, whatever the memo's
// party; lines of one date keep their entry order; and the workbook.
TEST_F(ServiceReports, ServiceStockLedgerWorkbookShowsEachLinesGoodsParty) {
  ledgerLine(kPhone, kCentre, kRetailer, "WCI", "20240405", 2, "000000002", kBranchA, "   WCI0002");
  ledgerLine(kPhone, kCentre, kOtherRetailer, "WCI", "20240405", 1, "000000001", kBranchA, "   WCI0001");
  ledgerLine(kPhone, kCentre, kRetailer, "WCR", "20240410", 2, "000000003", kBranchB, "   WCR0003");
  ledgerLine(kPhone, kCentre, kRetailer, "WCI", "20240320", 1, "000000004", kBranchA, "   WCI0000");
  const ServiceLedger ledger = serviceStockLedger(session, {kPhone, kCentre, "20240401", "20240430"});
  std::vector<std::string> got;
  for (const ServiceLedgerLine& l : ledger.lines) got.push_back(l.memo + " " + l.goodsOf + " " + whole(l.balance));
  EXPECT_EQ(got, (std::vector<std::string>{"Opening...  -1", "   WCI0001 SHREE TELECOM -2", "   WCI0002 RAJ MOBILES -4",
                                           "   WCR0003 RAJ MOBILES -2"}));
  report::xmlobj x(session, report::CompanyHeading{"DEMO MOBILES", "STATION ROAD", "", "NAGPUR"});
  printServiceStockLedger(x, ledger);
  EXPECT_EQ(pa::testing::rowTexts(x, 7), (std::vector<std::string>{"Party: CARE CENTRE, RING ROAD,PUNE"}));
  pa::testing::expectGolden(pa::testing::workbookText(x), "service_stock_ledger.xml");
}

}  // namespace
}  // namespace orv::programs::service::testing

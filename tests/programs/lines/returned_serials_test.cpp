// A serial's life through the real saves: bought, sold, brought back by the
// party, sold again, sent back to the supplier, bought again. After each
// history the books whose picks offer it must be those that may take it
// (a serial the firm holds is offered to the books taking stock out), the
// saves must accept exactly what the picks offer, the stock check must
// find nothing the history did not bring, and a rebuild of the stock must
// leave the offers as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "lines_fixture.h"
#include "programs/lines/line_rules.h"
#include "programs/lines/return_lines.h"
#include "programs/stock/stock_rebuild.h"

namespace orv::programs::lines {
namespace {

using testing::kInvoice;
using testing::kPhone;
using testing::kPurchase;

constexpr const char* kSerial = "000000003";  // B1: the fixture's serial not yet bought in
// Documents of the sales family (twslh) and of the purchase family (tpurh),
// dated in the order a history meets them.
constexpr const char* kReturn = "000003";      // SCR 12/06
constexpr const char* kInvoice2 = "000004";    // S01 15/06
constexpr const char* kReturn2 = "000006";     // SCR 18/06
constexpr const char* kSendBack = "000004";    // PCR 20/06
constexpr const char* kPurchase2 = "000005";   // P02 25/06

enum class Step {
  Buy, Sell, Return, DeleteReturn, SellAgain, ReturnAgain, SendBack, BuyAgain, DeleteRebuy, DeleteFirstPurchase
};

struct History {
  const char* name;
  std::vector<Step> steps;
  double stock;                      // the serial's own stock after
  std::vector<const char*> offeredOn;  // the books whose picks offer it after
};
// A failing case prints by its name.
void PrintTo(const History& c, std::ostream* os) { *os << c.name; }

// The books a pick is asked on: a sale, a party's return, a supplier's
// return, a stock issue, a purchase bill, a stock receipt.
const char* const kBooks[] = {"S01", "SCR", "PCR", "STI", "P02", "PTR"};

class ReturnedSerials : public testing::LinesCompany, public ::testing::WithParamInterface<History> {
 protected:
  void SetUp() override {
    LinesCompany::SetUp();
    add("bk", {{"code", "SCR"}, {"name", "PARTY NOTES"}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "crdrdealer"}, {"lv", 1}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "partycrdr"}, {"lv", 1}});
    for (const auto& [unq, book, date, bn] : {std::tuple{kReturn, "SCR", "20240612", "CN1"},
                                              std::tuple{kInvoice2, "S01", "20240615", "        13"},
                                              std::tuple{kReturn2, "SCR", "20240618", "CN2"}})
      add("twslh", {{"unq", unq}, {"f_mbook", book}, {"date", date}, {"f_mbrnch", "000001"}, {"f_mas", "R10001"},
                    {"f_magt", "A00001"}, {"bn", bn}, {"crdtype", 1}});
    add("tpurh", {{"unq", kSendBack}, {"f_mbook", "PCR"}, {"date", "20240620"}, {"f_mbrnch", "000001"},
                  {"f_mas", "V10001"}, {"crdtype", 1}});
    add("tpurh", {{"unq", kPurchase2}, {"f_mbook", "P02"}, {"date", "20240625"}, {"f_mbrnch", "000001"},
                  {"f_mas", "V10001"}, {"bn", "INV9"}});
    party = inv::routeDocument(session, inv::DocumentKind::SCR, "SCR", "crdrdealer");
    supplier = inv::routeDocument(session, inv::DocumentKind::PCR, "PCR", "partycrdr");
    handOffs.totals = {};
    before = stockCheck();
  }

  // Every figure and mark where the running stock differs from a recount
  // of the documents: quantities by their gap, marks as stored and counted
  // (the fixture's opening stock has no documents behind it, so a history
  // must leave exactly the differences it found).
  std::map<std::string, std::string> stockCheck() {
    std::map<std::string, std::string> out;
    for (const stock::StockDifference& x : stock::stockDifferences(session, "")) {
      const std::string at = x.table + " " + x.row + " " + x.field;
      if (x.field == "qty" || x.field == "weight") {
        const double gap = std::atof(x.running.c_str()) - std::atof(x.counted.c_str());
        if (std::fabs(gap) > 1e-9) out[at] = std::to_string(gap);
      } else {
        out[at] = "'" + x.running + "' counted '" + x.counted + "'";
      }
    }
    return out;
  }

  // One line of the phone on document `unq` carrying the serial.
  std::optional<std::string> line(const inv::DocumentContext& c, const char* unq, bool returnLine) {
    LineEntry e = entry(kPhone, 1, 5000);
    if (returnLine) {
      e.make = "";
      e.category = "";
    }
    const LineSaveResult r = returnLine
                                 ? saveLine(session, c, unq, e, LineMode::Add, "", returnLineRules(c.kind), handOffs)
                                 : addLine(c, unq, e);
    EXPECT_TRUE(r.saved) << unq << ::testing::PrintToString(messages());
    if (!r.saved) return std::nullopt;
    EXPECT_TRUE(addSerialRow(session, c, unq, r.eunq, kSerial, 1)) << unq << ::testing::PrintToString(messages());
    return r.eunq;
  }

  void run(Step s) {
    switch (s) {
      case Step::Buy: bought = line(purchase, kPurchase, false).value_or(""); break;
      case Step::Sell: line(sale, kInvoice, false); break;
      case Step::Return: returned = line(party, kReturn, true).value_or(""); break;
      case Step::DeleteReturn:
        EXPECT_TRUE(deleteLine(session, party, returned, returnLineRules(party.kind), handOffs))
            << ::testing::PrintToString(messages());
        break;
      case Step::SellAgain: line(sale, kInvoice2, false); break;
      case Step::ReturnAgain: line(party, kReturn2, true); break;
      case Step::SendBack: line(supplier, kSendBack, true); break;
      case Step::BuyAgain: rebought = line(purchase, kPurchase2, false).value_or(""); break;
      // Neither purchase is refused as sold since: the serial went back to
      // the supplier, and what either brought in is here.
      case Step::DeleteRebuy:
        EXPECT_TRUE(deleteLine(session, purchase, rebought, generalLineRules(), handOffs))
            << ::testing::PrintToString(messages());
        break;
      case Step::DeleteFirstPurchase:
        EXPECT_TRUE(deleteLine(session, purchase, bought, generalLineRules(), handOffs))
            << ::testing::PrintToString(messages());
        break;
    }
  }

  std::vector<std::string> offeredOn() {
    std::vector<std::string> out;
    for (const char* book : kBooks)
      for (const OfferedSerial& o : offeredSerials(session, book, kPhone))
        if (o.code == kSerial) out.push_back(book);
    return out;
  }

  inv::DocumentContext party, supplier;
  std::map<std::string, std::string> before;
  std::string returned, bought, rebought;
};

TEST_P(ReturnedSerials, ThePicksOfferWhatTheFirmHoldsAndTheCountAgrees) {
  const History& h = GetParam();
  for (Step s : h.steps) {
    run(s);
    // Every step leaves the running stock as the documents count it.
    ASSERT_EQ(stockCheck(), before) << "after step " << static_cast<int>(s);
  }
  EXPECT_DOUBLE_EQ(number("BATCH", {{"code", kSerial}}, "qty"), h.stock);
  const std::vector<std::string> offered = offeredOn();
  EXPECT_EQ(offered, std::vector<std::string>(h.offeredOn.begin(), h.offeredOn.end()));

  // What a pick leaves out, the save refuses under its locks; a sale of
  // what it offers goes through.
  const LineSaveResult probe = addLine(sale, kInvoice2, entry(kPhone, 1, 5000));
  ASSERT_TRUE(probe.saved) << ::testing::PrintToString(messages());
  const bool saleOffers = std::find(offered.begin(), offered.end(), "S01") != offered.end();
  const auto stock = stockState();
  const auto row = addSerialRow(session, sale, kInvoice2, probe.eunq, kSerial, 1);
  EXPECT_EQ(row.has_value(), saleOffers);
  if (row) {
    EXPECT_DOUBLE_EQ(number("BATCH", {{"code", kSerial}}, "qty"), h.stock - 1);
    EXPECT_EQ(text("BATCH", "code", kSerial, "saleunq"), kInvoice2);
    EXPECT_EQ(stockCheck(), before);
    ASSERT_TRUE(deleteSerialRow(session, sale, *row));
  } else {
    EXPECT_EQ(messages().back(), "Serial No. not available, Please Check");
  }
  EXPECT_EQ(stockState(), stock);
  EXPECT_EQ(stockCheck(), before);

  // The rebuild sets the marks as the running effects left them.
  ASSERT_TRUE(stock::stprdupd(session, "", "stkrpt").rebuilt);
  EXPECT_EQ(offeredOn(), offered);
}

const History kHistories[] = {
    {"Bought", {Step::Buy}, 1, {"S01", "PCR", "STI"}},
    {"Sold", {Step::Buy, Step::Sell}, 0, {"SCR"}},
    {"ReturnedByTheParty", {Step::Buy, Step::Sell, Step::Return}, 1, {"S01", "PCR", "STI"}},
    {"SoldAgainAfterTheReturn", {Step::Buy, Step::Sell, Step::Return, Step::SellAgain}, 0, {"SCR"}},
    {"ReturnedASecondTime", {Step::Buy, Step::Sell, Step::Return, Step::SellAgain, Step::ReturnAgain}, 1,
     {"S01", "PCR", "STI"}},
    {"ReturnDeleted", {Step::Buy, Step::Sell, Step::Return, Step::DeleteReturn}, 0, {"SCR"}},
    {"SentBackToTheSupplier", {Step::Buy, Step::SendBack}, 0, {"P02", "PTR"}},
    {"BoughtAgainAfterGoingBack", {Step::Buy, Step::SendBack, Step::BuyAgain}, 1, {"S01", "PCR", "STI"}},
    {"ReturnedThenSentBack", {Step::Buy, Step::Sell, Step::Return, Step::SendBack}, 0, {"P02", "PTR"}},
    {"RebuyDeleted", {Step::Buy, Step::SendBack, Step::BuyAgain, Step::DeleteRebuy}, 0, {"P02", "PTR"}},
    {"FirstPurchaseDeletedAfterTheRebuy", {Step::Buy, Step::SendBack, Step::BuyAgain, Step::DeleteFirstPurchase}, 0,
     {"P02", "PTR"}},
};

INSTANTIATE_TEST_SUITE_P(Histories, ReturnedSerials, ::testing::ValuesIn(kHistories),
                         [](const ::testing::TestParamInfo<History>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace orv::programs::lines

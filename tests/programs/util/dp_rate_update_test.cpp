// The challan dealer price and order number update: the rows it shows, the
// values it refuses, and a save that writes only what was changed, keeps
// what another seat changed meanwhile, and leaves locked challans alone.
#include "programs/util/dp_rate_update.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "../inv/document_fixture.h"
#include "support/processes.h"

namespace orv::programs::util {
namespace {

using inv::testing::addRow;
using inv::testing::onlyRow;
using inv::testing::wholeTable;

// Runs the dealer price update on a small company built afresh for each test. dealerPriceRows()
// loads the lines, a test wraps loaded rows in edits, and saveDealerPrices() writes the edits or
// reports what it kept. A row holds the values it was loaded with, which is how a later change by
// another seat can be noticed. An edit carries only the values typed, and an empty optional leaves
// the stored value alone. Prices are checked in topenl by eunq and order data in topenh by unq,
// because the lines of a challan share one header. The session uses ui and the company's files, so
// it is declared last and destroyed first.
class DealerPriceGrid : public ::testing::Test {
 protected:
  // The expected lists and row indexes of the tests rest on these records. Six lines go in, but
  // only three have a header, a party and a product that exist, and they come back as rows[0] to
  // rows[2].
  void SetUp() override {
    inv::testing::openDocumentCompany(session, company).usercd = "ADMIN";
    inv::testing::addDocumentMasters(session);
    // Level 1 on dprateupd lets ADMIN save; the test of the edit right raises it to 5 to have the
    // save refused.
    addRow(session, "udata", {{"ucode", "ADMIN"}, {"fcd", "dprateupd"}, {"lv", 1}});
    addRow(session, "mas", {{"code", "R00001"}, {"name", "RAM MOTORS"}});
    addRow(session, "mas", {{"code", "S00001"}, {"name", "SHYAM AUTO"}});
    // Challan 7 (two lines) and challan 3 of a later day; challan 9's party
    // is gone, challan 5's header is gone.
    challan("000002", "7", "20240612", "R00001", 4512, "20240610");
    // An order number of 0 and an empty order date must both come back as blank text, not as "0".
    challan("000001", "3", "20240615", "S00001", 0, "");
    challan("000004", "9", "20240611", "X99999", 0, "");
    line("000001001", "000002", "R00001", "000001", 61000);
    // This line stands between the two lines of challan 7, so the expected order cannot come from
    // the order of entry.
    line("000001002", "000001", "S00001", "000001", 59000.5);
    line("000001003", "000002", "R00001", "000002", 450);
    line("000001004", "000004", "X99999", "000001", 100);
    line("000001005", "000005", "R00001", "000001", 100);
    line("000001006", "000002", "R00001", "000099", 100);  // a product not in the master
  }
  void TearDown() override { session.workspace().closeAll(); }

  void challan(const char* unq, const char* psno, const char* date, const char* party, int pono, const char* podate) {
    addRow(session, "topenh", {{"unq", unq}, {"f_mbook", "S01"}, {"psno", psno}, {"date", date}, {"f_mas", party},
                               {"pono", pono}, {"podate", engine::Value::date(podate)}});
  }
  // eunq identifies the line itself and unq the challan it belongs to; the arguments take them in
  // the reverse order of the columns below.
  void line(const char* eunq, const char* unq, const char* party, const char* product, double price) {
    addRow(session, "topenl", {{"unq", unq}, {"eunq", eunq}, {"f_mas", party}, {"f_mprd", product},
                               {"qty", 1}, {"sprice", price}});
  }
  std::string field(const char* alias, const char* key, const char* value, const char* name) {
    return onlyRow(session, alias, key, value, {name})[0].asText();
  }

  orv::testing::TestCompany company{"orv_dp_grid"};
  ScriptedUi ui;
  Session session{ui};
};

// Challan 7 of 12 June comes before challan 3 of 15 June, so the date decides before the number
// does.
TEST_F(DealerPriceGrid, RowsAreTheLinesWithChallanPartyAndProductByDateThenNumber) {
  const std::vector<DealerPriceRow> rows = dealerPriceRows(session);
  std::vector<std::string> seen;
  for (const DealerPriceRow& r : rows)
    seen.push_back(r.psno + "|" + r.date + "|" + r.party + "|" + r.model + "|" + r.sprice.rounded(2).text() + "|" +
                   r.pono + "|" + r.podate);
  EXPECT_EQ(seen, (std::vector<std::string>{"7|20240612|RAM MOTORS|PHONE|61000.00|4512|20240610",
                                            "7|20240612|RAM MOTORS|CHARGER|450.00|4512|20240610",
                                            "3|20240615|SHYAM AUTO|PHONE|59000.50||"}));
  EXPECT_EQ(rows[0].eunq, "000001001");
  EXPECT_EQ(rows[0].unq, "000002");
}

// A typed value and why it is refused ("" when it is taken).
struct DealerPriceValue {
  const char* name;
  // The function also tells the test which value of an edit the typed text belongs to.
  std::string (*check)(const std::string&);
  const char* typed;
  bool refused;
};
// GoogleTest finds this by argument lookup and prints the case name in failures instead of the
// bytes of the struct.
void PrintTo(const DealerPriceValue& v, std::ostream* os) { *os << v.name; }

const std::vector<DealerPriceValue> kDealerPriceValues = {
    {"PriceZero", dealerPriceProblem, "0", false},
    {"PriceWithFiveDecimals", dealerPriceProblem, "12.12345", false},
    {"PriceWithSixDecimals", dealerPriceProblem, "12.123456", true},
    {"PriceBelowZero", dealerPriceProblem, "-1", true},
    {"PriceNineDigits", dealerPriceProblem, "999999999.99", false},
    {"PriceTenDigits", dealerPriceProblem, "1000000000", true},
    {"PriceNotANumber", dealerPriceProblem, "12a", true},
    {"OrderSixDigits", orderNumberProblem, "999999", false},
    {"OrderSevenDigits", orderNumberProblem, "1000000", true},
    {"OrderBlank", orderNumberProblem, "", false},
    {"OrderNegative", orderNumberProblem, "-5", true},
    {"OrderWithAPoint", orderNumberProblem, "12.5", true},
    {"DateReal", orderDateProblem, "20240229", false},
    {"DateNotInTheCalendar", orderDateProblem, "20230229", true},
    {"DateBlank", orderDateProblem, "", false},
};

// WithParamInterface adds the parameter without a second Test base, so the company of
// DealerPriceGrid can be reused as it is.
class DealerPriceValues : public DealerPriceGrid, public ::testing::WithParamInterface<DealerPriceValue> {};

TEST_P(DealerPriceValues, ARefusedValueStopsTheWholeSave) {
  const DealerPriceValue& v = GetParam();
  EXPECT_EQ(!v.check(v.typed).empty(), v.refused);
  // For a value that is taken, only the check function is tested; the save below is for refused
  // ones.
  if (!v.refused) return;
  const std::vector<DealerPriceRow> rows = dealerPriceRows(session);
  // Both tables are copied before the save, so that any write at all shows up as a difference.
  const auto lines = wholeTable(session, "topenl"), heads = wholeTable(session, "topenh");
  // A good edit beside the refused one is not written either.
  DealerPriceEdit good{rows[2], std::string("1"), std::nullopt, std::nullopt};
  DealerPriceEdit bad{rows[0], std::nullopt, std::nullopt, std::nullopt};
  // The check function picks the field to fill. The date is what remains, so a further kind of
  // check in the table needs its own branch here.
  if (v.check == dealerPriceProblem) bad.sprice = v.typed;
  else if (v.check == orderNumberProblem) bad.pono = v.typed;
  else bad.podate = v.typed;
  // The good edit comes first, so a save that wrote each edit as soon as it had checked it would
  // already have changed challan 3.
  const DealerPriceSave s = saveDealerPrices(session, {good, bad});
  EXPECT_FALSE(s.saved());
  EXPECT_EQ(wholeTable(session, "topenl"), lines);
  EXPECT_EQ(wholeTable(session, "topenh"), heads);
}

INSTANTIATE_TEST_SUITE_P(DealerPriceGrid, DealerPriceValues, ::testing::ValuesIn(kDealerPriceValues),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DealerPriceGrid, OnlyTheChangedValuesAreWritten) {
  const std::vector<DealerPriceRow> rows = dealerPriceRows(session);
  const auto before = wholeTable(session, "topenl");
  // An empty list of edits counts as a successful save, not as a refusal.
  EXPECT_TRUE(saveDealerPrices(session, {}).saved());
  EXPECT_EQ(wholeTable(session, "topenl"), before) << "nothing to write, nothing written";

  // The first edit touches only a line and the second only a header, so two edits give one line
  // and one challan written.
  const DealerPriceSave s = saveDealerPrices(
      session, {{rows[1], std::string("475.25"), std::nullopt, std::nullopt},
                {rows[2], std::nullopt, std::string("88"), std::string("20240614")}});
  ASSERT_TRUE(s.saved()) << s.refusal;
  EXPECT_EQ(s.linesWritten, 1);
  EXPECT_EQ(s.challansWritten, 1);
  EXPECT_TRUE(s.kept.empty());
  // Prices are compared as decimals, so the way the table pads or writes 475.25 does not matter.
  EXPECT_EQ(Decimal::ofStored(field("topenl", "eunq", "000001003", "sprice")), *Decimal::parse("475.25"));
  EXPECT_EQ(Decimal::ofStored(field("topenl", "eunq", "000001001", "sprice")), Decimal::whole(61000));
  EXPECT_EQ(onlyRow(session, "topenh", "unq", "000001", {"pono"})[0].asNumber(), 88);
  EXPECT_EQ(onlyRow(session, "topenh", "unq", "000001", {"podate"})[0].asText(), "20240614");
  EXPECT_EQ(onlyRow(session, "topenh", "unq", "000002", {"pono"})[0].asNumber(), 4512) << "challan 7 untouched";
}

// The order number is stored once per challan but shown on each of its rows. The edit of the
// second row holds only a price, so the old number 4512 it was loaded with must not overwrite 777.
TEST_F(DealerPriceGrid, AnOrderNumberOnTheFirstRowOfATwoLineChallanIsTheChallans) {
  const std::vector<DealerPriceRow> rows = dealerPriceRows(session);
  ASSERT_EQ(rows[0].unq, rows[1].unq);
  // The second row, unedited, does not put the old number back.
  const DealerPriceSave s =
      saveDealerPrices(session, {{rows[0], std::nullopt, std::string("777"), std::nullopt},
                                 {rows[1], std::string("451"), std::nullopt, std::nullopt}});
  ASSERT_TRUE(s.saved());
  EXPECT_EQ(onlyRow(session, "topenh", "unq", "000002", {"pono"})[0].asNumber(), 777);
  EXPECT_EQ(onlyRow(session, "topenh", "unq", "000002", {"podate"})[0].asText(), "20240610");
  // A fresh load shows the new number on both rows, though only the first was edited.
  const std::vector<DealerPriceRow> again = dealerPriceRows(session);
  EXPECT_EQ(again[0].pono, "777");
  EXPECT_EQ(again[1].pono, "777");
}

TEST_F(DealerPriceGrid, ChallansOnOrBeforeTheLockDateAreNotWritten) {
  // The lock date equals the date of challan 7, which tests that the day itself is locked. It is
  // set before the load because the rows report their own lock state.
  data::companyGlobals(session).INVTLOCKDT = "20240612";
  const std::vector<DealerPriceRow> rows = dealerPriceRows(session);
  EXPECT_TRUE(rows[0].locked && rows[1].locked);
  EXPECT_FALSE(rows[2].locked);
  const DealerPriceSave s = saveDealerPrices(session, {{rows[0], std::string("1"), std::string("1"), std::nullopt},
                                                        {rows[2], std::string("2"), std::nullopt, std::nullopt}});
  // A locked challan does not refuse the save: the edit of challan 3 is written and the locked one
  // is listed in kept.
  ASSERT_TRUE(s.saved());
  EXPECT_EQ(s.linesWritten, 1);
  // The locked edit changes both a price and an order number, yet it gives a single entry.
  EXPECT_EQ(s.kept.size(), 1u);
  EXPECT_EQ(Decimal::ofStored(field("topenl", "eunq", "000001001", "sprice")), Decimal::whole(61000));
  EXPECT_EQ(onlyRow(session, "topenh", "unq", "000002", {"pono"})[0].asNumber(), 4512);
}

TEST_F(DealerPriceGrid, AUserWithoutTheEditRightWritesNothing) {
  engine::Table& udata = inv::testing::tableOf(session, "udata");
  for (udata.goTop(); !udata.eof(); udata.skip())
    if (udata.trimmed("fcd") == "dprateupd") udata.replace("lv", engine::Value(5));
  // Loading works without the edit right; it is the save that is refused.
  const std::vector<DealerPriceRow> rows = dealerPriceRows(session);
  const auto before = wholeTable(session, "topenl");
  const DealerPriceSave s = saveDealerPrices(session, {{rows[0], std::string("5"), std::nullopt, std::nullopt}});
  EXPECT_FALSE(s.saved());
  EXPECT_EQ(wholeTable(session, "topenl"), before);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).size(), 1u) << "You are not authorized, once";
}

TEST_F(DealerPriceGrid, TwoSeatsTheLaterKeepsWhatTheOtherWroteAndNamesIt) {
  // These rows must be loaded before the other seat writes, so that this session holds the old
  // price 61000 and order number 4512.
  const std::vector<DealerPriceRow> loaded = dealerPriceRows(session);
  // Another seat, a process of its own, changes the first line's price and
  // challan 7's order number first.
  const int status = orv::testing::runChild([this] {
    // If the child hangs, SIGALRM ends it after two minutes; WIFEXITED is then false and the
    // parent's assertion fails.
    alarm(120);
    ScriptedUi otherUi;
    Session other{otherUi};
    inv::testing::openDocumentCompany(other, company).usercd = "ADMIN";
    const std::vector<DealerPriceRow> theirs = dealerPriceRows(other);
    const DealerPriceSave s = saveDealerPrices(
        other, {{theirs[0], std::string("60500"), std::string("9001"), std::nullopt}});
    // _exit runs no destructors, so the tables have to be closed by hand first.
    other.workspace().closeAll();
    // The result travels in the exit status, 0 for the expected counts and 5 otherwise, which the
    // parent checks.
    _exit(s.saved() && s.linesWritten == 1 && s.challansWritten == 1 ? 0 : 5);
  });
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Three values are changed here and two collide. The price 62000 meets 60500, and the order
  // number 1234 meets 9001, although the other seat entered that through the first row. Only the
  // price 455 is free to be written.
  const DealerPriceSave s =
      saveDealerPrices(session, {{loaded[0], std::string("62000"), std::nullopt, std::nullopt},
                                 {loaded[1], std::string("455"), std::string("1234"), std::nullopt}});
  ASSERT_TRUE(s.saved()) << s.refusal;
  EXPECT_EQ(Decimal::ofStored(field("topenl", "eunq", "000001001", "sprice")), Decimal::whole(60500))
      << "the other seat's price stays";
  EXPECT_EQ(Decimal::ofStored(field("topenl", "eunq", "000001003", "sprice")), Decimal::whole(455));
  EXPECT_EQ(onlyRow(session, "topenh", "unq", "000002", {"pono"})[0].asNumber(), 9001);
  EXPECT_EQ(s.linesWritten, 1);
  // The only header change was the order number that lost, so no challan counts as written.
  EXPECT_EQ(s.challansWritten, 0);
  // Here each colliding value has an entry of its own, in the order of the edits.
  ASSERT_EQ(s.kept.size(), 2u);
  EXPECT_EQ(s.kept[0], "Challan 7 of 12/06/2024: Dealer Price changed by another user");
  EXPECT_EQ(s.kept[1], "Challan 7 of 12/06/2024: P.O. changed by another user");
}

}  // namespace
}  // namespace orv::programs::util

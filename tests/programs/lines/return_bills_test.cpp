// The link of a party return line to the sales bill it returns: the sold
// bills a return can name, the link stored, and the rule that a bill takes
// back no more than it sold (in minor units, over every note linked to it).
#include "programs/lines/return_bills.h"

#include <gtest/gtest.h>

#include "lines_fixture.h"
#include "programs/lines/return_lines.h"
#include "programs/notes/money_lines.h"

namespace orv::programs::lines {
namespace {

using testing::kBox;
using testing::kCharger;
using testing::kPack;
using testing::kPcs;
using testing::kPhone;

constexpr const char* kParty = "R10001";
constexpr const char* kOther = "R10002";

class ReturnBills : public testing::LinesCompany {
 protected:
  void SetUp() override {
    LinesCompany::SetUp();
    add("bk", {{"code", "SCR"}, {"name", "PARTY NOTES"}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "crdrdealer"}, {"lv", 1}});
    for (const char* unq : {"000031", "000032", "000033"})
      add("twslh", {{"unq", unq}, {"f_mbook", "SCR"}, {"date", "20240620"}, {"f_mbrnch", "000001"},
                    {"f_mas", kParty}, {"crdtype", 1}});
    add("twslh", {{"unq", "000034"}, {"f_mbook", "SCR"}, {"date", "20240620"}, {"f_mbrnch", "000001"},
                  {"f_mas", kParty}, {"crdtype", 2}});
    party = inv::routeDocument(session, inv::DocumentKind::SCR, "SCR", "crdrdealer");
    handOffs.totals = notes::storedFooterTotals;
  }

  // A line of another document of the sales family, as its save leaves it.
  void saleLine(const char* eunq, const char* book, const char* bn, const char* date, const char* who,
                const char* product, const char* qty, const char* unit = kBox, const char* amt = "0",
                const char* tax = "0") {
    add("twsll", {{"unq", "000090"}, {"eunq", eunq}, {"f_mbook", book}, {"bn", bn}, {"date", date},
                  {"f_mas", who}, {"f_mprd", product}, {"f_mpack", kPack}, {"f_ucmas", unit},
                  {"qty", engine::Value(qty)}, {"rate", engine::Value("100")}, {"amt", engine::Value(amt)},
                  {"lstamt", engine::Value(tax)}, {"ttype", "S"}});
  }
  // A return line of `qty` on note `unq`, through the line save.
  std::string returned(const char* unq, double qty, const char* unit = kBox) {
    LineEntry e = entry(kCharger, qty, 100, unit);
    e.make = "";
    e.category = "";
    const LineSaveResult r = saveLine(session, party, unq, e, LineMode::Add, "", returnLineRules(party.kind), handOffs);
    EXPECT_TRUE(r.saved) << ::testing::PrintToString(messages());
    return r.eunq;
  }
  BillLink bill(const char* bn, const char* date) { return {bn, date, Amount::rupees(200), Amount::rupees(24), ""}; }
  std::vector<std::string> billNumbers(const char* who, const char* product) {
    std::vector<std::string> out;
    for (const SoldBill& b : soldBills(session, party, who, product)) out.push_back(b.bn + " " + b.date);
    return out;
  }

  inv::DocumentContext party;
};

TEST_F(ReturnBills, TheSoldBillsAreTheBillBooksSalesOfTheProductToTheParty) {
  struct Case {
    const char *eunq, *book, *bn, *date, *who, *product;
  } lines[] = {
      {"000000101", "S01", "10", "20240610", kParty, kCharger},
      {"000000102", "S01", "9", "20240610", kParty, kCharger},   // same day: by bill number
      {"000000103", "SL1", "A7", "20240501", kParty, kCharger},  // an earlier day first
      {"000000104", "S61", "3", "20240701", kParty, kCharger},
      {"000000105", "SCR", "CN1", "20240605", kParty, kCharger},  // a note
      {"000000106", "STI", "5", "20240605", kParty, kCharger},    // a stock issue
      {"000000107", "S71", "6", "20240605", kParty, kCharger},    // not a bill book
      {"000000108", "S01", "11", "20240610", kOther, kCharger},   // another party
      {"000000109", "S01", "12", "20240610", kParty, kPhone},     // another product
  };
  for (const Case& c : lines) saleLine(c.eunq, c.book, c.bn, c.date, c.who, c.product, "1");
  EXPECT_EQ(billNumbers(kParty, kCharger),
            (std::vector<std::string>{"A7 20240501", "9 20240610", "10 20240610", "3 20240701"}));
  EXPECT_TRUE(billNumbers("R19999", kCharger).empty());
  EXPECT_TRUE(billNumbers("", kCharger).empty());
  for (const char* book : {"SL", "S0", "S6", "S01"}) EXPECT_TRUE(isBillBook(book)) << book;
  for (const char* book : {"SCR", "STI", "SRI", "S7", "P01", ""}) EXPECT_FALSE(isBillBook(book)) << book;
}

TEST_F(ReturnBills, ABillTakesBackNoMoreThanItSoldOverEveryLinkedNote) {
  // Stored right-aligned, as the header copies leave a bill number.
  saleLine("000000101", "S01", "        12", "20240610", kParty, kCharger, "2", kBox, "200.00", "24.00");
  EXPECT_EQ(soldBills(session, party, kParty, kCharger).at(0).bn, "12");
  const auto lines = inv::testing::wholeTable(session, "twsll");
  struct Step {
    const char* name;
    const char* note;
    double qty;
    bool taken;
    const char* left;  // shown when refused
  } steps[] = {
      {"3 back against a bill of 2", "000031", 3, false, "2.00"},
      {"a first note of 1", "000031", 1, true, ""},
      {"a second note of 1", "000032", 1, true, ""},
      {"a third note of 1", "000033", 1, false, "0.00"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ui.calls.clear();
    const std::string eunq = returned(s.note, s.qty);
    EXPECT_EQ(saveBillLink(session, party, eunq, bill("12", "20240610")), s.taken);
    const BillLink stored = *storedBillLink(session, party, eunq);
    if (s.taken) {
      EXPECT_TRUE(messages().empty());
      EXPECT_EQ(stored, (BillLink{"12", "20240610", Amount::rupees(200), Amount::rupees(24), ""}));
    } else {
      EXPECT_EQ(messages(), std::vector<std::string>{std::string(kBeyondBill) + "12, left to return : " + s.left});
      EXPECT_EQ(stored.bn, "");  // left unlinked
      ASSERT_TRUE(deleteLine(session, party, eunq, returnLineRules(party.kind), handOffs));
    }
  }
  const BillRoom room = billRoom(session, party, kParty, kCharger, "12", "20240610", "");
  EXPECT_TRUE(room.found);
  EXPECT_DOUBLE_EQ(room.sold, 24);  // 2 boxes of 12 pieces
  EXPECT_DOUBLE_EQ(room.returned, 24);
}

// A return naming its bill before the save is checked first: 5 boxes
// against a bill of 2 are refused with nothing written (the stock stays
// 10, no line); 2 are taken, the link stored with the line. An edit of a
// linked line beyond its bill is refused by the save itself.
TEST_F(ReturnBills, AReturnBeyondItsBillIsRefusedBeforeAnythingIsWritten) {
  saleLine("000000101", "S01", "12", "20240610", kParty, kCharger, "2");
  const double stock = number("prd", {{"code", kCharger}}, "qty");
  ASSERT_EQ(stock, 10);
  const auto lines = inv::testing::wholeTable(session, "twsll");
  LineEntry e = entry(kCharger, 5, 100);
  e.make = "";
  e.category = "";
  e.returnBillNo = "12";
  e.returnBillDate = "20240610";
  ui.calls.clear();
  LineSaveResult r = saveLine(session, party, "000031", e, LineMode::Add, "", returnLineRules(party.kind), handOffs);
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(messages(), std::vector<std::string>{std::string(kBeyondBill) + "12, left to return : 2.00"});
  EXPECT_EQ(number("prd", {{"code", kCharger}}, "qty"), 10);
  EXPECT_EQ(inv::testing::wholeTable(session, "twsll"), lines);
  e.qty = 2;
  r = saveLine(session, party, "000031", e, LineMode::Add, "", returnLineRules(party.kind), handOffs);
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  EXPECT_EQ(number("prd", {{"code", kCharger}}, "qty"), 12);
  EXPECT_EQ(storedBillLink(session, party, r.eunq)->bn, "12");
  // The linked line edited to 3, through the save alone.
  LineEntry edit = entry(kCharger, 3, 100);
  edit.make = "";
  edit.category = "";
  ui.calls.clear();
  EXPECT_FALSE(saveLine(session, party, "000031", edit, LineMode::Edit, r.eunq, returnLineRules(party.kind), handOffs)
                   .saved);
  EXPECT_EQ(messages(), std::vector<std::string>{std::string(kBeyondBill) + "12, left to return : 2.00"});
  EXPECT_EQ(number("prd", {{"code", kCharger}}, "qty"), 12);
}

TEST_F(ReturnBills, TheRuleCountsMinorUnitsAndTakesABillNotInTheseBooks) {
  saleLine("000000101", "S01", "12", "20240610", kParty, kCharger, "1");  // a box of 12
  const std::string twelve = returned("000031", 12, kPcs);
  EXPECT_TRUE(saveBillLink(session, party, twelve, bill("12", "20240610")));
  const std::string one = returned("000032", 1, kPcs);
  EXPECT_FALSE(saveBillLink(session, party, one, bill("12", "20240610")));
  // The same number of another day, another year's bill: not in these books.
  EXPECT_TRUE(saveBillLink(session, party, one, bill("12", "20230610")));
  EXPECT_FALSE(billRoom(session, party, kParty, kCharger, "12", "20230610", "").found);
  // A money line of a discount note naming the bill is no return.
  add("twsll", {{"unq", "000034"}, {"eunq", "000000201"}, {"f_mbook", "SCR"}, {"f_mas", kParty},
                {"f_mprd", kCharger}, {"f_mpack", kPack}, {"f_ucmas", kBox}, {"qty", 5}, {"ttype", "O"},
                {"sr_bn", "12"}, {"sr_bndt", "20240610"}});
  EXPECT_DOUBLE_EQ(billRoom(session, party, kParty, kCharger, "12", "20240610", "").returned, 12);
}

TEST_F(ReturnBills, TheLinkIsStoredAsTypedTrimmedAndAnEditIsCheckedFirst) {
  saleLine("000000101", "S01", "12", "20240610", kParty, kCharger, "2");
  const std::string eunq = returned("000031", 1);
  struct Case {
    const char* name;
    BillLink typed, stored;
  } cases[] = {
      {"an empty link", {"", "", Amount(), Amount(), "  WET BOX  "}, {"", "", Amount(), Amount(), "WET BOX"}},
      {"a bill of an earlier year",
       {"7", "20220115", Amount::fromPaise(1234567), Amount::fromPaise(5), "x"},
       {"7", "20220115", Amount::fromPaise(1234567), Amount::fromPaise(5), "x"}},
      {"texts cut to their fields",
       {"12345678901", "20220115", Amount(), Amount(), std::string(60, 'D')},
       {"1234567890", "20220115", Amount(), Amount(), std::string(50, 'D')}},
      {"the bill itself", {"12", "20240610", Amount::rupees(100), Amount::rupees(12), ""},
       {"12", "20240610", Amount::rupees(100), Amount::rupees(12), ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(saveBillLink(session, party, eunq, c.typed)) << ::testing::PrintToString(messages());
    EXPECT_EQ(*storedBillLink(session, party, eunq), c.stored);
  }
  EXPECT_EQ(text("twsll", "eunq", eunq.c_str(), "sr_bndt"), "20240610");
  // An edit of the linked line to 3 is refused before the save; 2 fits.
  LineEntry e = entry(kCharger, 3, 100);
  EXPECT_EQ(linkedReturnRefusal(session, party, "000031", eunq, e),
            std::string(kBeyondBill) + "12, left to return : 2.00");
  e.qty = 2;
  EXPECT_EQ(linkedReturnRefusal(session, party, "000031", eunq, e), "");
  EXPECT_EQ(noteKind(session, party, "000031"), 1);
  EXPECT_EQ(noteKind(session, party, "000034"), 2);
  EXPECT_EQ(noteParty(session, party, "000031"), kParty);
}

}  // namespace
}  // namespace orv::programs::lines

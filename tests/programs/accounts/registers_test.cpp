/*
 * Checks the journal register and the bill receipts twice over: first as the plain lists that
 * journalRegister and billReceipts return, then as the workbooks the print functions build from
 * the same session. A test writes its rows straight into the tables, asks for a period, and
 * compares what comes back, so the order of its writes is part of its data: ties in date and
 * number are settled by it. The large tests exist to pass the row counts at which reading is split
 * over threads, and expect the same order there as in the small ones. The print tests compare a
 * whole workbook with a golden text, or look at the messages gathered in ui.calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "accounts_fixture.h"
#include "lib/date.h"
#include "golden.h"
#include "programs/accounts/day_book.h"
#include "programs/accounts/registers_print.h"

namespace orv::programs::accounts {
namespace {

using testing::AccountsCompany;
using engine::Value;

// The helpers fill three tables that the reports join by value: journal writes tjll, bill writes
// twslh, and bills writes the olgr rows that settle a bill. Nothing checks that the rows agree, so
// a test can leave a party, a bill or a book unmatched on purpose.
class RegistersTest : public AccountsCompany {
 protected:
  void SetUp() override {
    AccountsCompany::SetUp();
    // The three tables start empty, so a test may count on its own rows alone; the two parties
    // below are added to whatever mas holds.
    for (const char* alias : {"tjll", "olgr", "twslh"}) clear(alias);
    // The name is 46 letters long, and the journal lines expect its first 30. The second party has
    // an empty city and no add2, to show how blanks come out.
    add("mas", {{"code", Value("P00001")}, {"name", Value("A PARTY WITH A NAME LONGER THAN THIRTY LETTERS")},
                {"add1", Value("12 MAIN ROAD")}, {"add2", Value("")}, {"city", Value("PUNE")}});
    add("mas", {{"code", Value("P00002")}, {"name", Value("SECOND PARTY")}, {"add1", Value("MARKET")},
                {"city", Value("")}});
  }
  // Every row gets the same unq and f_mbook, so only date, vn and the order of the calls tell
  // vouchers apart. Two calls with one date and one vn make the two sides of a voucher.
  void journal(const std::string& account, const std::string& date, double amt, long vn,
               const std::string& desa = "", const std::string& desb = "", const std::string& des3 = "") {
    add("tjll", {{"unq", Value("000001")}, {"f_mbook", Value("J01")}, {"f_mas", Value(account)},
                 {"date", Value(date)}, {"amt", Value(amt)}, {"vn", Value(static_cast<double>(vn))},
                 {"desa", Value(desa)}, {"desb", Value(desb)}, {"des3", Value(des3)}});
  }
  // The number is stored right-aligned in ten places: "7" becomes nine spaces and a 7. It must not
  // be longer than ten characters, since the subtraction is unsigned and would wrap to a huge
  // count.
  void bill(const std::string& book, const std::string& party, const std::string& date, const std::string& bn,
            double net) {
    add("twslh", {{"unq", Value(bn)}, {"f_mbook", Value(book)}, {"f_mas", Value(party)}, {"date", Value(date)},
                  {"bn", Value(std::string(10 - bn.size(), ' ') + bn)}, {"netamt", Value(net)}});
  }
  // Party, bndt and bn name the bill the row belongs to, and bn is padded exactly as in bill or
  // the two would not match. The date is the row's own, which the days of a receipt are counted
  // to. The tests pass idxkey " " for a bill's own row and "1" for a settlement.
  void bills(const std::string& unq, const std::string& party, const std::string& bndt, const std::string& bn,
             const std::string& idxkey, const std::string& date, double amt) {
    add("olgr", {{"unq", Value(unq)}, {"f_mas", Value(party)}, {"bndt", Value(bndt)},
                 {"bn", Value(std::string(10 - bn.size(), ' ') + bn)}, {"idxkey", Value(idxkey)},
                 {"date", Value(date)}, {"amt", Value(amt)}});
  }
};

// The brackets make a missing name visible as "[]". The space before the city is written even when
// the city is empty, so such a line ends in a space, or has two before its narration; the expected
// strings below depend on that.
std::string describe(const JournalEntry& e) {
  std::string s = e.date + " " + e.account + " [" + e.name + "] " + e.amt.text() + " " + e.city;
  for (const std::string& n : e.narration) s += " /" + n;
  return s;
}

// On 10 April voucher 2 is written before voucher 1 and must still come after it, while inside
// voucher 2 P00002 stays ahead of P00001 because it was written first. The line of nil amount is
// kept, the blank desa leaves no empty narration, and GONE01, which has no row in mas, is listed
// without name or address.
TEST_F(RegistersTest, JournalLinesInDateVoucherAndEntryOrder) {
  journal("P00002", "20260410", 300, 2, "SECOND VOUCHER");
  journal("P00001", "20260410", -300, 2);
  journal("P00001", "20260405", -100, 1, "", "NARRATION TWO", "NARRATION THREE");
  journal("GONE01", "20260405", 100, 1);
  journal("P00001", "20260410", 0, 1);
  journal("P00001", "20260301", 50, 1);  // before the period
  const JournalRegister r = journalRegister(session, "20260401", "20260430");
  EXPECT_TRUE(r.anyOnOrAfter);
  std::vector<std::string> got;
  for (const JournalEntry& e : r.lines) got.push_back(describe(e));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "20260405 P00001 [A PARTY WITH A NAME LONGER THA] -100.00 PUNE /NARRATION TWO /NARRATION THREE",
                     "20260405 GONE01 [] 100.00 ",
                     "20260410 P00001 [A PARTY WITH A NAME LONGER THA] 0.00 PUNE",
                     "20260410 P00002 [SECOND PARTY] 300.00  /SECOND VOUCHER",
                     "20260410 P00001 [A PARTY WITH A NAME LONGER THA] -300.00 PUNE",
                 }));
  EXPECT_EQ(r.lines[0].add1, "12 MAIN ROAD");
  EXPECT_TRUE(r.lines[1].add1.empty());
}

TEST_F(RegistersTest, JournalRegisterTellsWhetherAnyLineIsOnOrAfterFrom) {
  journal("P00001", "20260405", -100, 1);
  // The flag looks at the from date alone. In the last case the period ends before it begins, so
  // no line is listed, yet the line of 5 April is on or after 1 April and the flag is true.
  struct {
    const char* name;
    const char* from;
    const char* to;
    bool any;
    std::size_t lines;
  } cases[] = {
      {"in range", "20260401", "20260430", true, 1},
      {"all before from", "20260406", "20260430", false, 0},
      {"from after to", "20260401", "20260301", true, 0},
  };
  for (const auto& c : cases) {
    const JournalRegister r = journalRegister(session, c.from, c.to);
    EXPECT_EQ(r.anyOnOrAfter, c.any) << c.name;
    EXPECT_EQ(r.lines.size(), c.lines) << c.name;
  }
}

// Six bills are written and two are listed. Of the seven olgr rows three count as receipts of bill
// 7: those with idxkey "1" whose party, bill date and number all agree with it.
TEST_F(RegistersTest, BillReceiptsAreTheSettlementRowsOfListedSalesBills) {
  bill("SLI", "P00001", "20260410", "7", 1180);
  bill("S05", "P00002", "20260405", "3", 500);
  bill("S40", "P00001", "20260410", "8", 900);   // a book past S39
  bill("STI", "P00001", "20260411", "9", 900);   // not a sales bill
  bill("SCR", "P00001", "20260412", "10", 100);  // a credit note
  bill("SLI", "P00001", "20260501", "11", 100);  // after the period
  bills("SLI000007", "P00001", "20260410", "7", " ", "20260410", -1180);  // the bill's own row
  bills("SCH000004", "P00001", "20260410", "7", " ", "20260410", -1180);  // a challan's bill row: no receipt
  bills("S45000001", "P00001", "20260410", "7", " ", "20260410", -50);    // another book's bill row
  bills("C01000012", "P00001", "20260410", "7", "1", "20260410", 500);    // cash on the bill date
  bills("SCR000010", "P00001", "20260410", "7", "1", "20260412", 100);    // a credit note adjusted
  bills("J01000002", "P00001", "20260410", "7", "1", "20260408", 80);     // dated before the bill
  bills("B01000003", "P00001", "20260409", "7", "1", "20260420", 999);    // another bill date
  const std::vector<ReceiptBill> got = billReceipts(session, "20260401", "20260430");
  // An ASSERT, because the lines below index into the list and must not run on a shorter one.
  ASSERT_EQ(got.size(), 2u);
  // S05 was written second but is dated five days earlier, so it comes first. A bill nobody has
  // paid is still listed, with no receipts.
  EXPECT_EQ(got[0].book, "S05");
  EXPECT_TRUE(got[0].receipts.empty());
  EXPECT_EQ(got[0].name, "SECOND PARTY");
  EXPECT_EQ(got[1].bn, "         7");
  EXPECT_EQ(got[1].add1, "12 MAIN ROAD");
  EXPECT_EQ(got[1].netamt.text(), "1180.00");
  std::vector<std::string> receipts;
  for (const BillReceipt& r : got[1].receipts) receipts.push_back(r.date + " " + r.amt.text() + " " + std::to_string(r.days));
  // Days run from the bill's date to the receipt's: 12 April less 10 April is 2, and 8 April gives
  // -2. The earliest date stands last, which shows that receipts keep the order they were written
  // in and are not sorted by date.
  EXPECT_EQ(receipts, (std::vector<std::string>{"20260410 500.00 0", "20260412 100.00 2", "20260408 80.00 -2"}));
}

// The bills stand by date, then number as stored, then entry order,
// whatever order they were written in; a receipt without a real date is
// 0 days from its bill.
TEST_F(RegistersTest, BillReceiptsStandByDateNumberAndEntryOrder) {
  // Numbers compare as padded text, so 9 comes before 10: at the ninth place a space is less than
  // "1". Without the padding "10" would sort ahead of "9".
  bill("SLI", "P00001", "20260415", "2", 100);
  bill("SLI", "P00002", "20260405", "10", 200);
  bill("SLI", "P00002", "20260405", "9", 300);
  bill("S01", "P00001", "20260405", "9", 400);  // same date and number, written after
  // A blank date and 31 February are the two dates that are not real; both receipts are kept, at 0
  // days. The third, 7 April against a bill of 5 April, shows that a real date is still counted.
  bills("C01000001", "P00001", "20260405", "9", "1", "        ", 40);
  bills("C01000002", "P00001", "20260405", "9", "1", "20260231", 41);
  bills("C01000003", "P00001", "20260405", "9", "1", "20260407", 42);
  const std::vector<ReceiptBill> got = billReceipts(session, "20260401", "20260430");
  std::vector<std::string> order;
  for (const ReceiptBill& b : got) order.push_back(b.date + b.bn + " " + b.party + " " + b.netamt.text());
  EXPECT_EQ(order, (std::vector<std::string>{"20260405         9 P00002 300.00", "20260405         9 P00001 400.00",
                                             "20260405        10 P00002 200.00", "20260415         2 P00001 100.00"}));
  ASSERT_EQ(got.size(), 4u);
  std::vector<std::string> receipts;
  for (const BillReceipt& r : got[1].receipts) receipts.push_back(r.amt.text() + " " + std::to_string(r.days));
  EXPECT_EQ(receipts, (std::vector<std::string>{"40.00 0", "41.00 0", "42.00 2"}));
  // This bill shares date and number with the next one but belongs to P00002, so the receipts of
  // P00001 must not reach it.
  EXPECT_TRUE(got[0].receipts.empty());
}

// Many bills, each with receipts written apart from it and out of bill
// order: every bill gets its own, in the order they were written.
TEST_F(RegistersTest, EveryOneOfManyBillsGetsItsOwnReceipts) {
  constexpr int kBills = 5000;
  // All bills share one date, and the parties alternate: an even i is P00002, an odd one P00001.
  // The receipts below must use the same rule or they would match no bill.
  for (int i = 0; i < kBills; ++i)
    bill("SLI", i % 2 ? "P00001" : "P00002", "20260410", std::to_string(i + 1), 1000);
  // Counting down puts the receipts of the last bill first in the table. Each amount carries i, so
  // a receipt given to the wrong bill shows: bill 3 has i = 2 and must get 2.00 and 2.50.
  for (int i = kBills - 1; i >= 0; --i) {
    const std::string bn = std::to_string(i + 1);
    bills("C01000001", i % 2 ? "P00001" : "P00002", "20260410", bn, "1", "20260411", i);
    bills("C01000002", i % 2 ? "P00001" : "P00002", "20260410", bn, "1", "20260412", i + 0.5);
  }
  const std::vector<ReceiptBill> got = billReceipts(session, "20260401", "20260430");
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kBills));
  for (const ReceiptBill& b : got) {
    // std::stoi skips the leading spaces of the padded number, which gives back the i the bill was
    // written with.
    const int i = std::stoi(b.bn) - 1;
    ASSERT_EQ(b.receipts.size(), 2u) << b.bn;
    EXPECT_EQ(b.receipts[0].amt, Amount::rupees(i)) << b.bn;
    EXPECT_EQ(b.receipts[0].days, 1) << b.bn;
    EXPECT_EQ(b.receipts[1].amt, Amount::fromPaise(i * 100 + 50)) << b.bn;
    EXPECT_EQ(b.receipts[1].date, "20260412") << b.bn;
  }
}

// Past 100,000 rows the outstanding table is read in parts on threads: a
// bill's receipts from every part stand in the order they were written.
TEST_F(RegistersTest, ReceiptsReadInPartsKeepTheOrderOfEntry) {
  // 200 bills times 501 receipts is just over the 100,000 rows needed; lowering either number
  // would leave the reading in parts untested.
  constexpr int kBills = 200, kEach = 501;  // 100,200 settlement rows
  for (int i = 0; i < kBills; ++i) bill("SLI", i % 2 ? "P00001" : "P00002", "20260410", std::to_string(i + 1), 1000);
  engine::Table& olgr = table("olgr");
  const Date billDate(2026, 4, 10);
  // The receipt number is the outer loop, so a bill's receipts lie 200 rows apart through the
  // whole table and every part holds some of each bill.
  for (int j = 0; j < kEach; ++j)
    for (int i = kBills - 1; i >= 0; --i) {
      // Dates repeat every 40 receipts while the amount keeps rising. Receipt 45 is 0.45, dated 15
      // April, at 5 days; a list sorted by date would therefore fail on the amounts.
      const std::string bn = std::to_string(i + 1);
      // The receipt's place among its bill's in its amount, in paise.
      olgr.appendRecord({{"unq", Value("C01000001")}, {"f_mas", Value(i % 2 ? "P00001" : "P00002")},
                         {"bndt", Value("20260410")}, {"bn", Value(std::string(10 - bn.size(), ' ') + bn)},
                         {"idxkey", Value("1")}, {"date", Value(billDate.addDays(j % 40).stored())},
                         {"amt", Value(Amount::fromPaise(j).text())}});
    }
  // Confirms that the table really is past the limit, so the test cannot pass by way of the
  // unsplit reading.
  ASSERT_GT(olgr.recordCount(), 100000u);
  const std::vector<ReceiptBill> got = billReceipts(session, "20260401", "20260430");
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kBills));
  // Mismatches are counted and checked once at the end, as an expectation for each of 100,200
  // receipts could bury the output.
  std::size_t wrong = 0;
  for (const ReceiptBill& b : got) {
    ASSERT_EQ(b.receipts.size(), static_cast<std::size_t>(kEach)) << b.bn;
    for (int j = 0; j < kEach; ++j) {
      const BillReceipt& r = b.receipts[static_cast<std::size_t>(j)];
      if (r.amt != Amount::fromPaise(j) || r.days != j % 40 || r.date != billDate.addDays(j % 40).stored()) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0u);
}

// Past 16,000 bills the sales bills are read in parts on threads: they
// still stand by date, number and entry order across the parts (bills of
// one date and number written far apart, in several parts), each with its
// party's name and its own receipts.
TEST_F(RegistersTest, ManyBillsReadInPartsStandByDateNumberAndEntryOrder) {
  constexpr int kBills = 24000;
  engine::Table& h = table("twslh");
  engine::Table& olgr = table("olgr");
  const Date first(2026, 4, 1);
  struct Want {
    std::string date, bn, party;
    int entry;
  };
  std::vector<Want> want;
  // Entry 6031 has k = 31, so it is dated 29 April with number 2, for P00001 in book SLI. Entries
  // 31, 12031 and 18031 have the same date and number, so four bills share each pair and lie 6,000
  // rows apart.
  for (int i = 0; i < kBills; ++i) {
    // Dates and numbers repeat every 6,000 bills, written in falling date order.
    const int k = i % 6000;
    const std::string date = first.addDays(29 - k % 30).stored();
    const std::string bn = std::to_string(k / 30 + 1);
    const std::string party = i / 6000 % 2 ? "P00001" : "P00002";
    const std::string book = i / 12000 ? "S01" : "SLI";
    const std::string padded = std::string(10 - bn.size(), ' ') + bn;
    h.appendRecord({{"unq", Value(std::to_string(i))}, {"f_mbook", Value(book)}, {"f_mas", Value(party)},
                    {"date", Value(date)}, {"bn", Value(padded)}, {"netamt", Value(Amount::fromPaise(i).text())}});
    want.push_back({date, padded, party, i});
    // Each (party, date, number) has two bills, of books SLI and S01: the
    // receipts go to the first written.
    if (i < 12000)
      olgr.appendRecord({{"unq", Value("C01000001")}, {"f_mas", Value(party)}, {"bndt", Value(date)}, {"bn", Value(padded)},
                         {"idxkey", Value("1")}, {"date", Value(date)}, {"amt", Value(Amount::fromPaise(i).text())}});
  }
  // Only date and number are compared. The sort is stable and want was filled in entry order, so
  // the four bills of a pair stay in that order, which is the order asked of the report.
  std::stable_sort(want.begin(), want.end(),
                   [](const Want& a, const Want& b) { return std::tie(a.date, a.bn) < std::tie(b.date, b.bn); });
  std::map<std::string, std::string> names;  // as the master holds them (cut to its width)
  {
    engine::Table& mas = table("mas");
    for (mas.goTop(); !mas.eof(); mas.skip()) names[mas.record().trimmed("code")] = mas.record().trimmed("name");
  }
  // Looking up a code that is not in the map yields an empty name, and the comparison below would
  // then accept bills without names. This makes sure the master was read.
  ASSERT_EQ(names["P00002"], "SECOND PARTY");
  const std::vector<ReceiptBill> got = billReceipts(session, "20260401", "20260430");
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kBills));
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const ReceiptBill& b = got[i];
    const Want& w = want[i];
    const bool receipted = w.entry < 12000;
    const bool right = b.date == w.date && b.bn == w.bn && b.party == w.party &&
                       b.netamt == Amount::fromPaise(w.entry) &&
                       b.name == names[w.party] &&
                       b.receipts.size() == (receipted ? 1u : 0u) &&
                       (!receipted || b.receipts[0].amt == Amount::fromPaise(w.entry));
    // The count goes up for each wrong bill, but only the first is described, since one misplaced
    // bill can shift all that follow.
    if (!right && wrong++ == 0)
      ADD_FAILURE() << "bill " << i << ": " << b.date << b.bn << " " << b.party << " " << b.netamt.text() << " [" << b.name
                    << "] " << b.receipts.size() << " receipts, want entry " << w.entry;
  }
  EXPECT_EQ(wrong, 0u);
}

TEST_F(RegistersTest, JournalRegisterWorkbook) {
  journal("P00001", "20260405", -100, 1, "BEING RENT", "", "FOR APRIL");
  journal("P00002", "20260405", 100, 1);
  journal("P00001", "20260410", 0, 2);
  report::xmlobj x(session, globals());
  ASSERT_TRUE(printJournalRegister(session, x, {"20260401", "20260430", true, 4}));
  // The options give 4 as the last number, and the register begins at the page after it, 5.
  EXPECT_EQ(x.frstpg, 5);
  testing::expectGolden(testing::workbookText(x), "journal_register.xml");
}

// A register longer than the workbook's rows stops at its last row, says
// how many entries it left out, and tells the user.
TEST_F(RegistersTest, JournalRegisterStopsAtTheLastRowAndSaysWhatItLeftOut) {
  // Three vouchers of two lines make six entries, the figure the check on leftOut relies on.
  for (int v = 1; v <= 3; ++v) {
    journal("P00001", "20260405", -100 * v, v);
    journal("P00002", "20260405", 100 * v, v);
  }
  report::xmlobj x(session, globals());
  JournalPrintOptions options{"20260401", "20260430", false, 0};
  // Counted from the writer's own starting row, so the limit stays just inside the register
  // wherever that row is.
  options.lastRow = x.state().lastaddrow + 8;  // room for a few entries of two rows each
  ASSERT_TRUE(printJournalRegister(session, x, options));
  const std::string text = testing::workbookText(x);
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].title, "ORV:Report");
  const std::string prefix = "Report stopped at row " + std::to_string(options.lastRow) + "; ";
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // message begins with the prefix. The substr below needs that to hold.
  ASSERT_EQ(ui.calls[0].text.rfind(prefix, 0), 0u) << ui.calls[0].text;
  // std::stol reads the digits after the prefix and stops at the first other character, giving the
  // count of entries left out.
  const long leftOut = std::stol(ui.calls[0].text.substr(prefix.size()));
  EXPECT_GT(leftOut, 0);
  EXPECT_LT(leftOut, 6) << "no entry was written";
  EXPECT_EQ(ui.calls[0].text, report::rowLimitText(options.lastRow, leftOut, "entry", "entries"));
  EXPECT_NE(text.find(ui.calls[0].text), std::string::npos) << "the register's last line says it too";
  // The limit is not held to the exact row: up to twelve rows past it are accepted.
  EXPECT_LE(x.state().lastaddrow, options.lastRow + 12) << "entries went on past the last row";
}

TEST_F(RegistersTest, JournalRegisterWithoutLinesSaysSoAndWritesNothing) {
  // A line before the period, so the register is empty because of its dates and not because the
  // table is.
  journal("P00001", "20260301", -100, 1);
  report::xmlobj x(session, globals());
  EXPECT_FALSE(printJournalRegister(session, x, {"20260401", "20260430", false, 0}));
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].text, "No Transaction Found");
  EXPECT_EQ(ui.calls[0].title, "ORV:Error");
  EXPECT_TRUE(x.workbook().cells.empty());
}

// The receipts of bill 7, 500 + 600 + 80, add up to its 1180, so the golden text holds one bill
// settled in full and one with no receipt at all.
TEST_F(RegistersTest, BillReceiptsWorkbook) {
  bill("SLI", "P00001", "20260410", "7", 1180);
  bill("SLI", "P00002", "20260411", "8", 500);
  bills("C01000012", "P00001", "20260410", "7", "1", "20260410", 500);
  bills("B01000003", "P00001", "20260410", "7", "1", "20260425", 600);
  bills("SCR000010", "P00001", "20260410", "7", "1", "20260426", 80);
  report::xmlobj x(session, globals());
  ASSERT_TRUE(printBillReceipts(session, x, "20260401", "20260430"));
  testing::expectGolden(testing::workbookText(x), "bill_receipts.xml");
}

}  // namespace
}  // namespace orv::programs::accounts

#include "programs/accounts/day_book.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <cstdio>
#include <string>
#include <vector>

#include "accounts_fixture.h"
#include "golden.h"
#include "lib/date.h"
#include "programs/accounts/day_book_print.h"
#include "programs/accounts/stored_paise.h"
#include "programs/posting/cash_book.h"

namespace orv::programs::accounts {
namespace {

using testing::AccountsCompany;
using engine::Value;

// A cash or bank book line as the voucher screens store it.
struct Line {
  std::string book, account, date;
  double amt;
  std::string unq = "000001";
  double disc = 0, tds = 0, intrs = 0;
  long vn = 1;
};
// A journal line.
struct Jline {
  std::string account, date;
  double amt;
  std::string unq = "000009";
  long vn = 0;
};

class DayBookTest : public AccountsCompany {
 protected:
  void SetUp() override {
    AccountsCompany::SetUp();
    for (const char* alias : {"tjll", "olgr", "twslh"}) clear(alias);
    for (const char* code : {"C01BBB", "B01BBB", "B02BBB", "P00001", "DSC001", "TDS001", "INT001"})
      account(code, "S00001");
    globals().cddisc = "DSC001";
    globals().tdsac1 = "TDS001";
    globals().cdintr = "INT001";
  }
  void put(const Line& l) {
    add("tcbl", {{"unq", Value(l.unq)}, {"f_mbook", Value(l.book)}, {"f_mas", Value(l.account)},
                 {"date", Value(l.date)}, {"amt", Value(l.amt)}, {"cd", Value(l.amt < 0 ? "D" : "C")},
                 {"disc", Value(l.disc)}, {"tds", Value(l.tds)}, {"intrs", Value(l.intrs)},
                 {"vn", Value(static_cast<double>(l.vn))}});
  }
  void put(const Jline& l) {
    add("tjll", {{"unq", Value(l.unq)}, {"f_mbook", Value("J01")}, {"f_mas", Value(l.account)},
                 {"date", Value(l.date)}, {"amt", Value(l.amt)}, {"vn", Value(static_cast<double>(l.vn))}});
  }
};

// "account amount" of each row of a side, in the list's order.
std::vector<std::string> side(const std::vector<DayBookRow>& rows, bool withDate = false) {
  std::vector<std::string> out;
  for (const DayBookRow& r : rows)
    out.push_back((withDate ? std::string(r.date) + " " : "") + std::string(r.account) + " " + r.amt.text());
  return out;
}

struct BuilderCase {
  const char* name;
  std::vector<Line> lines;
  std::vector<Jline> journal;
  bool blankDiscount;
  std::vector<std::string> credit, debit;
  const char* opening;
  const char* closing;
};
// A failing case prints by its name.
void PrintTo(const BuilderCase& c, std::ostream* os) { *os << c.name; }

const char* const kDay = "20260410";

const BuilderCase kBuilderCases[] = {
    {"contra_cash_to_bank_shows_once_as_the_cash_line",
     {{"C01", "B01BBB", kDay, -500}, {"B01", "C01BBB", kDay, 500}}, {}, false,
     {}, {"B01BBB 500.00"}, "0.00", "-500.00"},
    {"transfer_between_two_banks_shows_four_times",
     {{"B01", "B02BBB", kDay, -300, "000002"}, {"B02", "B01BBB", kDay, 300, "000002"}}, {}, false,
     {"B01BBB 300.00", "B01BBB 300.00"}, {"B02BBB 300.00", "B02BBB 300.00"}, "0.00", "0.00"},
    {"receipt_with_discount_pairs_party_and_discount",
     {{"C01", "P00001", kDay, 1000, "000001", 50}}, {}, false,
     {"P00001 1000.00", "P00001 50.00"}, {"DSC001 50.00"}, "0.00", "1000.00"},
    {"payment_with_tds_credits_the_tds_account",
     {{"C01", "P00001", kDay, -900, "000001", 0, 100}}, {}, false,
     {"TDS001 100.00"}, {"P00001 900.00", "P00001 100.00"}, "0.00", "-900.00"},
    {"receipt_with_interest_debits_the_party",
     {{"C01", "P00001", kDay, 1000, "000001", 0, 0, 30}}, {}, false,
     {"INT001 30.00", "P00001 1000.00"}, {"P00001 30.00"}, "0.00", "1000.00"},
    {"zero_line_keeps_its_pairs_on_the_payment_column",
     {{"C01", "P00001", kDay, 0, "000001", 20}}, {}, false,
     {"DSC001 20.00"}, {"P00001 20.00"}, "0.00", "0.00"},
    {"blank_special_account_gives_no_pair_on_either_side",
     {{"C01", "P00001", kDay, 1000, "000001", 50}}, {}, true,
     {"P00001 1000.00"}, {}, "0.00", "1000.00"},
    {"unknown_account_stays_named_by_its_code",
     {{"C01", "GONE01", kDay, 400}}, {}, false,
     {"GONE01 400.00"}, {}, "0.00", "400.00"},
    {"bank_receipt_with_discount_has_mirror_and_pair",
     {{"B01", "P00001", kDay, 600, "000003", 10}}, {}, false,
     {"P00001 600.00", "P00001 10.00"}, {"B01BBB 600.00", "DSC001 10.00"}, "0.00", "0.00"},
    {"positive_opening_from_cash_before_from",
     {{"C01", "C01BBB", "20260301", 700}, {"C01", "P00001", kDay, -200}}, {}, false,
     {}, {"P00001 200.00"}, "700.00", "500.00"},
    {"negative_opening",
     {{"C01", "P00001", "20260301", -700}}, {}, false,
     {}, {}, "-700.00", "-700.00"},
    {"bank_rows_before_from_are_no_part_of_the_opening",
     {{"B01", "P00001", "20260301", 900}}, {}, false,
     {}, {}, "0.00", "0.00"},
    {"cash_book_opening_row_in_the_period_is_a_credit",
     {{"C01", "C01BBB", "20260401", 5000}}, {}, false,
     {"C01BBB 5000.00"}, {}, "0.00", "5000.00"},
    {"bank_book_opening_row_stands_on_both_sides",
     {{"B01", "B01BBB", "20260401", 8000}}, {}, false,
     {"B01BBB 8000.00"}, {"B01BBB 8000.00"}, "0.00", "0.00"},
    {"journal_voucher_balances",
     {}, {{"P00001", kDay, -250}, {"DSC001", kDay, 250}}, false,
     {"DSC001 250.00"}, {"P00001 250.00"}, "0.00", "0.00"},
    {"rows_outside_the_period_are_left_out",
     {{"C01", "P00001", "20260501", 100}}, {{"P00001", "20260501", -100}}, false,
     {}, {}, "0.00", "0.00"},
};

class DayBookCases : public DayBookTest, public ::testing::WithParamInterface<BuilderCase> {};

TEST_P(DayBookCases, SidesOpeningAndClosing) {
  const BuilderCase& c = GetParam();
  if (c.blankDiscount) globals().cddisc = "";
  for (const Line& l : c.lines) put(l);
  for (const Jline& l : c.journal) put(l);
  const DayBook book = dayBook(session, "20260401", "20260430");
  EXPECT_EQ(side(book.credit), c.credit);
  EXPECT_EQ(side(book.debit), c.debit);
  EXPECT_EQ(book.opening.text(), c.opening);
  EXPECT_EQ(book.closing.text(), c.closing);
  // The closing is the cash in hand at To, whatever the rows are.
  EXPECT_EQ(book.closing, posting::bookBalance(session, "C01", "20260430"));
  // Both shown totals are the larger side with the balances.
  Amount lt = book.credits + (book.opening.negative() ? Amount() : book.opening);
  Amount rt = book.debits + (book.opening.negative() ? book.opening.magnitude() : Amount());
  EXPECT_EQ(book.total, lt < rt ? rt : lt);
}

INSTANTIATE_TEST_SUITE_P(Builder, DayBookCases, ::testing::ValuesIn(kBuilderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DayBookTest, DaysStandInDateOrderAndTheClosingIsTheCashOfTwoBooks) {
  globals().cddisc = "";
  account("C02BBB", "S00001");
  put(Line{"C02", "C02BBB", "20260301", 250});         // opening of a second cash book
  put(Line{"C01", "P00001", "20260412", -150, "000005"});  // a day of payments only
  put(Line{"C01", "GONE01", "20260402", 400, "000004"});   // a deleted account's receipt
  put(Line{"C02", "P00001", "20260402", 60, "000006", 5}); // a discount with no discount account
  put(Line{"B01", "C02BBB", "20260403", -80, "000007"});   // a contra bank -> cash
  put(Line{"C02", "B01BBB", "20260403", 80, "000007"});
  const DayBook book = dayBook(session, "20260401", "20260430");
  EXPECT_EQ(side(book.credit, true),
            (std::vector<std::string>{"20260402 GONE01 400.00", "20260402 P00001 60.00", "20260403 B01BBB 80.00"}));
  EXPECT_EQ(side(book.debit, true), (std::vector<std::string>{"20260412 P00001 150.00"}));
  EXPECT_EQ(book.opening.text(), "250.00");
  const Amount cash = posting::bookBalance(session, "C01", "20260430") +
                      posting::bookBalance(session, "C02", "20260430");
  EXPECT_EQ(book.closing, cash);
  EXPECT_EQ(book.closing.text(), "640.00");
  EXPECT_EQ(book.credit[0].name, "GONE01");
  EXPECT_EQ(book.credit[1].name, "ACCOUNT P00001");
}

// Within a day the lists stand by voucher key, then by the name shown (the
// master's, or the code of an account it lacks); rows of equal name keep
// their source order: cash and bank lines in record order, then journal
// lines, then the discount pairs. The rows' texts outlive the day book they
// came from in any copy of it.
TEST_F(DayBookTest, RowsOfADayStandByKeyThenNameAndEqualNamesKeepTheirSourceOrder) {
  account("Z00001", "S00001", 0, "ALPHA TRADERS");
  account("M00001", "S00001", 0, "ALPHA TRADERS");
  account("A00001", "S00001", 0, "ZETA STORES");
  globals().cddisc = "NODISC";  // set, but not in the master
  put(Jline{"M00001", kDay, 300, "000010"});
  put(Jline{"A00001", kDay, -300, "000010"});
  put(Line{"C01", "A00001", kDay, 100, "000010", 5});
  put(Line{"C01", "Z00001", kDay, 200, "000010"});
  put(Line{"C01", "M00001", kDay, 250, "000010"});
  put(Line{"C01", "AAAAAA", kDay, 40, "000010"});
  put(Line{"C01", "A00001", kDay, 50, "000005"});
  put(Line{"C01", "A00001", "20260405", 70, "000099"});
  DayBook copy;
  {
    const DayBook book = dayBook(session, "20260401", "20260430");
    copy = book;
  }
  EXPECT_EQ(side(copy.credit, true),
            (std::vector<std::string>{"20260405 A00001 70.00", "20260410 A00001 50.00", "20260410 AAAAAA 40.00",
                                      "20260410 Z00001 200.00", "20260410 M00001 250.00", "20260410 M00001 300.00",
                                      "20260410 A00001 100.00", "20260410 A00001 5.00"}));
  EXPECT_EQ(side(copy.debit, true), (std::vector<std::string>{"20260410 NODISC 5.00", "20260410 A00001 300.00"}));
  ASSERT_EQ(copy.credit.size(), 8u);
  EXPECT_EQ(copy.credit[2].name, "AAAAAA");
  EXPECT_EQ(copy.credit[3].name, "ALPHA TRADERS");
  EXPECT_EQ(copy.credit[6].name, "ZETA STORES");
  EXPECT_EQ(copy.credit[6].unq, "000010");
  EXPECT_EQ(copy.credit[6].book, "C01");
  EXPECT_EQ(copy.credit[5].book, "J01");
  EXPECT_EQ(copy.debit[0].name, "NODISC");
  EXPECT_EQ(copy.credits.text(), "1015.00");
  EXPECT_EQ(copy.debits.text(), "305.00");
}

TEST_F(DayBookTest, FromAfterToHasNoEntriesAndTheCashBeforeFrom) {
  put(Line{"C01", "P00001", "20260405", 300});
  put(Line{"C01", "P00001", "20260420", 100});
  const DayBook book = dayBook(session, "20260410", "20260401");
  EXPECT_TRUE(book.credit.empty());
  EXPECT_TRUE(book.debit.empty());
  EXPECT_EQ(book.opening.text(), "300.00");
  EXPECT_EQ(book.closing.text(), "300.00");
}

TEST(VoucherNumberText, SixCharactersOrAsterisks) {
  struct {
    long vn;
    const char* text;
  } cases[] = {{0, "     0"}, {42, "    42"}, {999999, "999999"}, {1000000, "******"}};
  for (const auto& c : cases) EXPECT_EQ(voucherNumberText(c.vn), c.text) << c.vn;
}

// The workbook rows whose first cell begins with `text`.
std::vector<long> rowsStarting(const report::xmlobj& x, const std::string& text) {
  std::vector<long> out;
  for (const report::Cell& c : x.workbook().cells)
    if (c.column == 1 && c.value.rfind(text, 0) == 0) out.push_back(c.row);
  return out;
}

TEST_F(DayBookTest, PrintNewPageOnEachDateBreaksBetweenDatesOnly) {
  add("tcbl", {{"unq", Value("000001")}, {"f_mbook", Value("C01")}, {"f_mas", Value("P00001")},
               {"date", Value("20260402")}, {"amt", Value(1000.0)}, {"cd", Value("C")}, {"disc", Value(50.0)},
               {"vn", Value(11.0)}, {"desa", Value("CASH RECEIVED")}, {"des3", Value("AGAINST BILL 7")}});
  put(Line{"C01", "C01BBB", "20260301", 300});
  put(Line{"C01", "P00001", "20260405", -1500, "000002", 0, 0, 0, 12});  // payments only: cash goes negative
  put(Jline{"P00001", "20260407", -40});
  put(Jline{"DSC001", "20260407", 40});
  const DayBook book = dayBook(session, "20260401", "20260430");
  report::xmlobj x(session, globals());
  printDayBook(session, x, book, {true, 2});
  EXPECT_EQ(x.frstpg, 3);
  EXPECT_TRUE(x.addpgbreak);
  // Three dates, two breaks: none after the last date.
  EXPECT_EQ(x.state().rowbrk.size(), 2u);
  EXPECT_EQ(rowsStarting(x, "D A T E").size(), 3u);
  testing::expectGolden(testing::workbookText(x), "day_book_new_page.xml");
}

TEST_F(DayBookTest, PrintRepeatsTheDayHeadingAtThePageLimit) {
  globals().cddisc = "";
  for (int i = 1; i <= 70; ++i) {
    char unq[8];
    std::snprintf(unq, sizeof unq, "%06d", i);
    put(Line{"C01", "P00001", "20260410", 10.0 * i, unq, 0, 0, 0, i});
  }
  const DayBook book = dayBook(session, "20260401", "20260430");
  report::xmlobj x(session, globals());
  printDayBook(session, x, book, {false, 0});
  EXPECT_FALSE(x.addpgbreak);
  EXPECT_TRUE(x.state().rowbrk.empty());  // the switch is off: the writer paginates by count alone
  const std::vector<long> headings = rowsStarting(x, "D A T E");
  ASSERT_EQ(headings.size(), 2u);
  // The repeated heading is the first row of the writer's second page: the
  // first page holds the page limit plus the frozen rows.
  EXPECT_EQ(headings[1], x.pagelmt + x.sh + 1);
  EXPECT_EQ(testing::rowTexts(x, headings[1] + 1)[2], "CREDIT (JAMA)");
  testing::expectGolden(testing::workbookText(x), "day_book_page_limit.xml");

  // Once a new-page print has turned the switch on it stays on: the same
  // writer now records the page-limit break too.
  put(Line{"C01", "P00001", "20260411", 5, "000099"});
  const DayBook twoDays = dayBook(session, "20260401", "20260430");
  printDayBook(session, x, twoDays, {true, 0});
  EXPECT_TRUE(x.addpgbreak);
  printDayBook(session, x, twoDays, {false, 0});
  const std::vector<long>& breaks = x.state().rowbrk;
  EXPECT_NE(std::find(breaks.begin(), breaks.end(), x.pagelmt + x.sh), breaks.end());
}

TEST_F(DayBookTest, EmptyPeriodPrintsThePageHeadAlone) {
  const DayBook book = dayBook(session, "20260401", "20260430");
  report::xmlobj x(session, globals());
  printDayBook(session, x, book, {true, 0});
  EXPECT_TRUE(rowsStarting(x, "D A T E").empty());
  EXPECT_EQ(testing::rowTexts(x, 5)[0], "DAY BOOK (CASH/BANK/JOURNAL)");
}

// The amounts the day book reads on their bytes are paiseOf's, whatever the
// text: blanks, the plain form, and every form the quick reading hands on.
TEST(StoredPaise, IsPaiseOfForEveryText) {
  const char* const texts[] = {"",
                               "              ",
                               "       1234.50",
                               "         -0.05",
                               "  -12.5",
                               "12.",
                               ".5",
                               "-.25",
                               "           100",
                               "1234567890123456",
                               "12345678901234567",
                               "  12.345",
                               "  12.355",
                               "1.5E+02",
                               "  12.50  ",
                               "+5",
                               "-",
                               "abc",
                               "                  -99999999.99",
                               "        12 34"};
  for (const char* t : texts) EXPECT_EQ(storedPaise(t), paiseOf(std::string_view(t)).paise()) << '"' << t << '"';
  // And the plain form read right, so the comparison above is not of two
  // wrong readings.
  EXPECT_EQ(storedPaise("       1234.50"), 123450);
  EXPECT_EQ(storedPaise("         -0.05"), -5);
  EXPECT_EQ(storedPaise("              "), 0);
}

// Past 100,000 rows the cash book is read in parts on threads, the rows of
// each side placed day by day and sorted within the day. Rows are written
// out of date order, with few voucher keys and names shared by several
// accounts, so most rows of a day tie on date, key and name and stand by
// their place in the source order alone: the lists must equal the rows
// put in that order by a plain stable sort.
TEST_F(DayBookTest, ManyRowsReadInPartsStandAsAStableSortOfTheSourceOrder) {
  const char* const accounts[] = {"P00001", "Q00001", "R00001", "S00002", "T00001", "GONE01"};
  account("Q00001", "S00001", 0, "ACCOUNT P00001");  // the same name as P00001's
  account("R00001", "S00001", 0, "AAA FIRST NAME");
  account("S00002", "S00001", 0, "ACCOUNT P00001");
  account("T00001", "S00001", 0, "ZZZ LAST NAME");
  std::map<std::string, std::string> names;
  {
    engine::Table& mas = table("mas");
    for (mas.goTop(); !mas.eof(); mas.skip()) names[mas.record().trimmed("code")] = mas.record().trimmed("name");
  }
  auto nameOf = [&](const std::string& code) {
    const auto it = names.find(code);
    return it == names.end() ? code : it->second;
  };
  struct Src {
    std::string date, unq, account;
    long long paise;
  };
  std::vector<Src> cash, bank, journal;
  const Date first(2026, 4, 1);
  constexpr int kRows = 160000;
  engine::Table& tcbl = table("tcbl");
  std::vector<std::pair<long long, std::string>> cashDisc, bankDisc;  // (discount, party) of each line, in order
  for (int i = 0; i < kRows; ++i) {
    const bool isBank = i % 3 == 0;
    const std::string date = first.addDays((i * 7) % 30).stored();  // out of date order
    const std::string unq = "00000" + std::to_string(i % 4);
    const std::string acc = accounts[(i / 3) % 6];
    const long long paise = (i % 5 == 0 ? -1 : 1) * (100 + i % 997);
    const long long disc = i % 11 == 0 ? 25 : 0;
    tcbl.appendRecord({{"unq", Value(unq)}, {"f_mbook", Value(isBank ? "B01" : "C01")}, {"f_mas", Value(acc)},
                       {"date", Value(date)}, {"amt", Value(Amount::fromPaise(paise).text())},
                       {"cd", Value(paise < 0 ? "D" : "C")}, {"disc", Value(Amount::fromPaise(disc).text())},
                       {"vn", Value(std::to_string(i % 50))}});
    (isBank ? bank : cash).push_back({date, unq, acc, paise});
    (isBank ? bankDisc : cashDisc).push_back({disc, acc});
  }
  for (int i = 0; i < 3000; ++i) {  // vouchers of two lines that balance
    const std::string date = first.addDays((i / 2 * 13) % 30).stored();
    const std::string acc = accounts[i % 6];
    const long long paise = (i % 2 ? 1 : -1) * (500 + i / 2);
    add("tjll", {{"unq", Value("000002")}, {"f_mbook", Value("J01")}, {"f_mas", Value(acc)}, {"date", Value(date)},
                 {"amt", Value(Amount::fromPaise(paise).text())}, {"vn", Value("0")}});
    journal.push_back({date, "000002", acc, paise});
  }
  ASSERT_GT(tcbl.recordCount(), 150000u);

  // The source order: cash lines, bank lines, the bank book's own side,
  // journal lines, then the discount pairs of the cash and bank lines.
  struct Row {
    std::string date, unq, name, text;
  };
  std::vector<Row> credit, debit;
  auto put = [&](const Src& s, const std::string& acc, long long paise) {
    if (paise == 0) return;
    (paise > 0 ? credit : debit)
        .push_back({s.date, s.unq, nameOf(acc), s.date + " " + acc + " " + Amount::fromPaise(paise > 0 ? paise : -paise).text()});
  };
  for (const Src& s : cash) put(s, s.account, s.paise);
  for (const Src& s : bank) put(s, s.account, s.paise);
  for (const Src& s : bank) put(s, "B01BBB", -s.paise);
  for (const Src& s : journal) put(s, s.account, s.paise);
  auto pairs = [&](const std::vector<Src>& lines, const std::vector<std::pair<long long, std::string>>& discs) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (discs[i].first == 0) continue;
      const bool receipt = lines[i].paise > 0;
      const std::string amount = Amount::fromPaise(discs[i].first).text();
      const std::string creditAcc = receipt ? lines[i].account : "DSC001", debitAcc = receipt ? "DSC001" : lines[i].account;
      credit.push_back({lines[i].date, lines[i].unq, nameOf(creditAcc), lines[i].date + " " + creditAcc + " " + amount});
      debit.push_back({lines[i].date, lines[i].unq, nameOf(debitAcc), lines[i].date + " " + debitAcc + " " + amount});
    }
  };
  pairs(cash, cashDisc);
  pairs(bank, bankDisc);
  auto sorted = [](std::vector<Row> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      return std::tie(a.date, a.unq, a.name) < std::tie(b.date, b.unq, b.name);
    });
    std::vector<std::string> out;
    for (const Row& r : rows) out.push_back(r.text);
    return out;
  };
  const DayBook book = dayBook(session, "20260401", "20260430");
  const std::vector<std::string> wantCredit = sorted(credit), wantDebit = sorted(debit);
  const std::vector<std::string> gotCredit = side(book.credit, true), gotDebit = side(book.debit, true);
  ASSERT_EQ(gotCredit.size(), wantCredit.size());
  ASSERT_EQ(gotDebit.size(), wantDebit.size());
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < wantCredit.size(); ++i) wrong += gotCredit[i] != wantCredit[i];
  for (std::size_t i = 0; i < wantDebit.size(); ++i) wrong += gotDebit[i] != wantDebit[i];
  EXPECT_EQ(wrong, 0u);
  if (wrong) {
    for (std::size_t i = 0; i < wantCredit.size(); ++i)
      if (gotCredit[i] != wantCredit[i]) {
        ADD_FAILURE() << "credit row " << i << ": " << gotCredit[i] << ", want " << wantCredit[i];
        break;
      }
  }
  EXPECT_EQ(book.closing, posting::bookBalance(session, "C01", "20260430"));
}

}  // namespace
}  // namespace orv::programs::accounts

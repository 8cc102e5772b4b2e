/*
 * Writes hand-made vouchers into the table tcbl, prints cash books, bank books and registers from
 * them, and compares the resulting workbook with expected text. A test puts its rows through the
 * fixture, prints into a report::xmlobj, then reads the cells back as lines joined by bars, or as
 * a whole against a golden file. Some tests skip the print and check the ordered rows, narrations
 * or day totals it is built from. The tests of a class share its masters and account codes, while
 * ui.calls gathers messages, so a test that prints repeatedly clears it before counting.
 */
#include "programs/accounts/book_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "accounts_fixture.h"
#include "lib/date.h"
#include "golden.h"
#include "programs/posting/book_rows.h"
#include "programs/posting/cash_book.h"

namespace orv::programs::accounts {

// A failing golden case prints its style by number, not as bytes.
static void PrintTo(BookStyle s, std::ostream* os) { *os << "style " << static_cast<int>(s); }

namespace {

using testing::AccountsCompany;
using engine::Value;

// A row of a cash or bank book as the voucher save writes it (the
// opening row as the book master writes it has a blank side).
struct Row {
  // The code of the book, the code of the account on the other side, and the date as yyyymmdd
  // text. Tests fill a Row by position, so the order of the members below is part of every brace
  // list in this document.
  std::string book, account, date;
  // Signed from the book's point of view: a receipt is positive and a payment negative. put()
  // derives the side from this sign.
  double amt;
  // Six digits padded with zeros, because the book orders keys as text: 000009 comes before
  // 000010, which unpadded numbers would not do.
  std::string unq = "000001";
  // Discount, interest and commission, in that order, directly after the key. In {"C01", "P00001",
  // "20260403", 95, "000001", 5} the last 5 is therefore the discount.
  double disc = 0, intrs = 0, commi = 0;
  std::string branch = "000000";
  std::string desa = "";
  bool opening = false;  // the book master's row: no side
};

// Fixture for the book and register tests. It sets up two parties, one cash and one bank book, and
// the accounts that charges are posted to, and offers helpers to write rows, print a book and read
// the printed rows back.
class BookPrintTest : public AccountsCompany {
 protected:
  void SetUp() override {
    AccountsCompany::SetUp();
    // This party has both address lines and a city. The plain style prints them all behind the
    // name, while the single and double column styles print the city on a line of its own.
    add("mas", {{"code", Value("P00001")}, {"name", Value("RAMESH TRADERS")}, {"add1", Value("12 MAIN ROAD")},
                {"add2", Value("CAMP")}, {"city", Value("PUNE")}});
    // Name and city are longer than the print allows, so this party shows the cuts: the name ends
    // at LONGER, the city after 20 characters in the books (A CITY NAME LONGER T) and after 15 in
    // the registers (A CITY NAME LON).
    add("mas", {{"code", Value("P00002")}, {"name", Value("A SUPPLIER WITH A NAME LONGER THAN THIRTY")},
                {"city", Value("A CITY NAME LONGER THAN FIFTEEN")}});
    // A book's own account is the book code followed by BBB. Opening rows name the book's own
    // account, and a transfer between the two books names the account of the other one.
    account("C01BBB", "B03", 0, "CASH A/C");
    account("B01BBB", "B03", 0, "STATE BANK");
    account("DSC001", "D01", 0, "DISCOUNT A/C");
    account("COM001", "D01", 0, "BANK COMMISSION A/C");
    account("INT001", "D01", 0, "INTEREST A/C");
    add("bk", {{"code", Value("C01")}, {"name", Value("CASH BOOK")}});
    add("bk", {{"code", Value("B01")}, {"name", Value("STATE BANK")}});
    // The extra lines for discount, commission and interest find their account through these
    // codes, so each must match an account added above: with DSC001 here the print shows DISCOUNT
    // A/C.
    globals().cddisc = "DSC001";
    globals().cdcomm = "COM001";
    globals().cdintr = "INT001";
    // Starts with interest printed on both sides in the double column style. DoubleColumnCases
    // sets it again for each case.
    globals().INT_LESPST = false;
  }
  // Writes one row to tcbl with the side taken from the sign of the amount: -30 becomes D, 50
  // becomes C, and zero also becomes C. An opening row gets a blank side whatever its sign. The
  // voucher number is 7 on every row, which is the 7 seen in the second column of the plain style.
  void put(const Row& r) {
    add("tcbl", {{"unq", Value(r.unq)}, {"f_mbook", Value(r.book)}, {"f_mas", Value(r.account)},
                 {"date", Value(r.date)}, {"amt", Value(r.amt)},
                 {"cd", Value(r.opening ? "" : r.amt < 0 ? "D" : "C")}, {"disc", Value(r.disc)},
                 {"intrs", Value(r.intrs)}, {"commi", Value(r.commi)}, {"f_mbrnch", Value(r.branch)},
                 {"desa", Value(r.desa)}, {"vn", Value(7.0)}});
  }
  // Six cash vouchers of 10 to 60 on 03/04/2026 and the options of the
  // year's print of their book in `style`, stopping at `lastRow`.
  BookPrintOptions sixVouchers(BookStyle style, long lastRow) {
    for (int i = 1; i <= 6; ++i) {
      // Room for six digits and the closing null; snprintf cuts a longer number instead of writing
      // past the end.
      char unq[8];
      std::snprintf(unq, sizeof unq, "%06d", i);
      put(Row{"C01", "P00001", "20260403", 10.0 * i, unq});
    }
    BookPrintOptions o;
    o.book = "C01";
    o.from = "20260401";
    o.to = "20270331";
    o.style = style;
    o.lastRow = lastRow;
    return o;
  }
  // Appends the rows in list order, so the list also fixes the record order that decides between
  // rows of equal date, side and key.
  void put(const std::vector<Row>& rows) {
    for (const Row& r : rows) put(r);
  }

  // The rows below the head ("a|b|c", trailing empty cells left out;
  // numbers with two decimals).
  std::vector<std::string> body(const report::xmlobj& x, long headRows = 7) {
    // Each workbook row gives one string, so a list position maps back to a row: entry 0 is row
    // headRows + 1. The double column style has eight head rows and its callers pass 8.
    std::vector<std::string> out;
    long last = 0;
    // The highest row that holds a cell marks the end. With no cells at all it stays 0, the loop
    // below does not run, and the result is an empty list.
    for (const report::Cell& c : x.workbook().cells) last = std::max<long>(last, c.row);
    // Walks row numbers and not the cells, so that a row without cells still yields an empty
    // string. The blank lines in the expected bodies depend on this.
    for (long row = headRows + 1; row <= last; ++row) {
      std::vector<std::string> cells;
      // The full cell list is scanned again for each row, so the cost grows with rows times cells.
      // The test with 20,000 rows reads the cells directly instead of calling this.
      for (const report::Cell& c : x.workbook().cells) {
        if (c.row != row) continue;
        // Columns count from 1. The row grows just when a cell lies beyond its end, so cells may
        // come in any column order and a skipped column stays an empty string.
        if (cells.size() < static_cast<std::size_t>(c.column)) cells.resize(static_cast<std::size_t>(c.column));
        std::string v = c.value;
        if (c.type == report::CellType::Number) {
          char buf[32];
          // Numbers are brought to two decimals so that the expectations do not depend on how the
          // value is stored: 5000 and 5000.0 both read 5000.00.
          std::snprintf(buf, sizeof buf, "%.2f", std::stod(v));
          v = buf;
        }
        cells[static_cast<std::size_t>(c.column - 1)] = v;
      }
      while (!cells.empty() && (cells.back().empty() || cells.back() == "  ")) cells.pop_back();
      // Leading empty cells keep their bars, which shows the column: text in the third column
      // alone reads ||PUNE. The two blanks that the print puts beside a zero balance were dropped
      // above like an empty cell.
      std::string line;
      for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "|" : "") + cells[i];
      out.push_back(line);
    }
    return out;
  }

  // Prints the year from April 2026 to March 2027 of the cash book unless told otherwise. An empty
  // branch stands for all branches. Options not set here, such as lastRow, keep their defaults; a
  // test that needs them fills BookPrintOptions itself and calls printFinancialBook.
  bool print(report::xmlobj& x, BookStyle style, const std::string& book = "C01", const std::string& from = "20260401",
             const std::string& to = "20270331", const std::string& branch = "") {
    BookPrintOptions o;
    o.book = book;
    o.from = from;
    o.to = to;
    o.branch = branch;
    o.style = style;
    return printFinancialBook(session, x, o);
  }
};

// ---- the running balance

TEST_F(BookPrintTest, RunningBalanceIsWorkedOutInMemoryInTagOrderAndNothingIsWritten) {
  // The rows are written out of order on purpose of the check: the balance must follow the book's
  // order and not the record order. Sorted, it runs -10, then 100 to 90, 20 to 110, 50 to 160 and
  // -30 to 130. The 999 of B01 must not enter it.
  put({{"C01", "P00001", "20260405", -30, "000004"},
       {"C01", "P00001", "20260405", 50, "000009"},
       {"C01", "C01BBB", "20260405", 100, "000001", 0, 0, 0, "000000", "", true},
       {"C01", "P00001", "20260405", 20, "000003"},
       {"B01", "P00001", "20260404", 999, "000002"},
       {"C01", "P00001", "20260403", -10, "000005", 0, 0, 0, "000001"}});
  const std::vector<posting::BookRow> rows = posting::bookRows(session, "C01", "");
  std::vector<std::string> got;
  for (const posting::BookRow& r : rows)
    got.push_back(std::to_string(r.que) + " " + r.unq + " " + r.amt.text() + " " + r.bal.text());
  // The opening row (no side) first of its day, then receipts, then
  // payments, each by key.
  EXPECT_EQ(got, (std::vector<std::string>{"1 000005 -10.00 -10.00", "2 000001 100.00 90.00", "3 000003 20.00 110.00",
                                           "4 000009 50.00 160.00", "5 000004 -30.00 130.00"}));
  // Given a branch, the list is narrowed to that branch's rows; just the -10 voucher was written
  // under 000001.
  EXPECT_EQ(posting::bookRows(session, "C01", "000001").size(), 1u);
  report::xmlobj x(session, globals());
  ASSERT_TRUE(print(x, BookStyle::SingleColumn));
  engine::Table& tcbl = table("tcbl");
  // put() sets neither bal nor que, so both read 0 until something stores them. A print that saved
  // its running figures would leave a value such as 130 here.
  for (tcbl.goTop(); !tcbl.eof(); tcbl.skip()) {
    EXPECT_EQ(tcbl.number("bal"), 0) << "the print wrote a balance into the shared table";
    EXPECT_EQ(tcbl.number("que"), 0);
  }
}

// Rows of one date, side and key stay in the order they were written,
// whatever other books' rows lie between; each row's fields come with it.
TEST_F(BookPrintTest, RowsOfEqualKeyKeepTheirWrittenOrderWithTheirOwnFields) {
  // FIRST and SECOND share date, side and key, so their record order alone decides, though a row
  // of B01 lies between them. The payment with the same key follows because C sorts before D, and
  // THIRD, written first, comes last by its date. The balances run 10, 30, 25, 95.
  put({{"C01", "P00001", "20260406", 70, "000007", 0, 0, 0, "000000", "  THIRD  "},
       {"C01", "P00001", "20260405", 10, "000007", 1, 0, 0, "000000", "FIRST"},
       {"B01", "P00002", "20260405", 99, "000007"},
       {"C01", "P00002", "20260405", 20, "000007", 0, 2, 0, "000001", "SECOND, A LONGER NARRATION"},
       {"C01", "P00001", "20260405", -5, "000007"}});
  const std::vector<posting::BookRow> rows = posting::bookRows(session, "C01", "");
  const std::vector<posting::BookNarration> narrations = posting::bookNarrations(session, rows);
  ASSERT_EQ(narrations.size(), rows.size());
  std::vector<std::string> got;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const posting::BookRow& r = rows[i];
    got.push_back(r.date + " " + r.cd + " " + r.account + " " + r.branch + " " + r.amt.text() + " " + r.disc.text() +
                  " " + r.intrs.text() + " [" + narrations[i][0] + "] " + r.bal.text());
  }
  EXPECT_EQ(got, (std::vector<std::string>{
                     "20260405 C P00001 000000 10.00 1.00 0.00 [FIRST] 10.00",
                     "20260405 C P00002 000001 20.00 0.00 2.00 [SECOND, A LONGER NARRATION] 30.00",
                     "20260405 D P00001 000000 -5.00 0.00 0.00 [] 25.00",
                     "20260406 C P00001 000000 70.00 0.00 0.00 [THIRD] 95.00",
                 }));
  ASSERT_EQ(rows.size(), 4u);
  // Confirms that the tie was settled by record number, not by account or amount.
  EXPECT_LT(rows[0].recno, rows[1].recno);
}

// Past 100,000 rows the table is read in parts on threads: the parts' rows
// come together in the book's order, rows of equal date, side and key in
// record order even when they lie in different parts; so for a book whose
// rows were written in date order (C01's dates are scattered, B01's run in
// record order with sides and keys mixed within each date).
TEST_F(BookPrintTest, RowsReadInPartsComeInTheBooksOrder) {
  engine::Table& tcbl = table("tcbl");
  const Date first(2026, 4, 1);
  // Just above the 100,000 rows from which the table is read in parts; a smaller count would leave
  // that path untested.
  for (int i = 0; i < 100200; ++i) {
    char unq[8];
    // Keys repeat every 500 records, which creates ties far apart in the table. In C01, records i
    // = 0 and i = 4500 share key 000000, the first day and a negative amount, so their order rests
    // on the record number.
    std::snprintf(unq, sizeof unq, "%06d", (i * 31) % 500);
    // Amounts run from 1.00 to 90.99, and each fifth one is a payment. For i = 5 this is 100 + 185
    // paise, negated, so -2.85.
    const Amount amt = Amount::fromPaise((i % 5 == 0 ? -1 : 1) * (100 + (i * 37) % 9000));
    // One row in three belongs to the bank book, so the rows of both books are interleaved through
    // the whole table.
    const bool bank = i % 3 == 1;
    // For the bank the day climbs with i from 0 to 89, giving dates in record order. For cash,
    // 7919 is one short of a multiple of 90, so the day steps backwards: i = 2 gives 88 and i = 3
    // gives 87, and each date is spread over the table.
    const int day = bank ? static_cast<int>(static_cast<long>(i) * 90 / 100200) : (i * 7919) % 90;
    tcbl.appendRecord({{"unq", Value(unq)}, {"f_mbook", Value(bank ? "B01" : "C01")},
                       {"f_mas", Value("P00001")}, {"date", Value(first.addDays(day).stored())},
                       {"amt", Value(amt.text())}, {"cd", Value(amt.cd())}, {"f_mbrnch", Value("000000")},
                       {"vn", Value(static_cast<double>(i))}, {"desa", Value("ROW " + std::to_string(i))},
                       {"des4", Value(i % 2 ? "ODD" : "")}});
  }
  // The order by hand: the book's rows in record order, stably sorted by
  // date, side and key.
  struct Expected {
    // Date, side and key joined into one string. Each part has a fixed width here (8, 1 and 6
    // characters), so comparing the joined text equals comparing the three parts in turn.
    std::string key;
    std::uint32_t recno;
    Amount amt;
    std::string desa, des4;
  };
  for (const char* book : {"C01", "B01"}) {
    SCOPED_TRACE(book);
    std::vector<Expected> expected;
    // Reads the table record by record in one pass, which gives the reference list its record
    // order before sorting.
    for (tcbl.goTop(); !tcbl.eof(); tcbl.skip())
      if (tcbl.text("f_mbook") == book)
        expected.push_back({tcbl.text("date") + tcbl.text("cd") + tcbl.text("unq"), tcbl.recno(),
                            Amount::ofStored(tcbl.text("amt")), tcbl.trimmed("desa"), tcbl.trimmed("des4")});
    // The sort must be stable: equal keys have to stay in record order, and std::sort would be
    // free to swap them.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Expected& a, const Expected& b) { return a.key < b.key; });
    const std::vector<posting::BookRow> rows = posting::bookRows(session, book, "");
    // An assertion that ends the test, because the loop below indexes both lists with the same i.
    ASSERT_EQ(rows.size(), expected.size());
    Amount running;
    // Mismatches are counted and checked once after the loop, so a wrong order gives one failure
    // and not tens of thousands of messages.
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The expected balance is summed from the reference list before the comparison, since a
      // row's balance includes its own amount. The number que counts from 1, hence i + 1.
      running += expected[i].amt;
      if (rows[i].recno != expected[i].recno || rows[i].bal != running || rows[i].amt != expected[i].amt ||
          rows[i].que != static_cast<long>(i + 1))
        ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(rows.back().bal, running);
    // The narrations, read in parts too, each by its row's place.
    const std::vector<posting::BookNarration> narrations = posting::bookNarrations(session, rows);
    ASSERT_EQ(narrations.size(), rows.size());
    // The first and fourth narration lines were filled and the second left empty, so a line read
    // from the wrong field or the wrong row shows up here.
    std::size_t wrongText = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (narrations[i][0] != expected[i].desa || narrations[i][3] != expected[i].des4 || !narrations[i][1].empty())
        ++wrongText;
    EXPECT_EQ(wrongText, 0u);
  }
}

// The narration lines are read by the rows' record numbers, for whichever
// rows are asked in whatever order; each comes trimmed as the table holds
// it, plain or not; a record that no longer holds its row reads blank.
TEST_F(BookPrintTest, NarrationsAreReadForTheRowsAskedByTheirRecords) {
  struct Case {
    // Shown in the message when the comparison fails, so it has to tell the cases apart.
    const char* name;
    const char* unq;
    std::vector<std::string> stored;  // desa, desb, des3, des4
    posting::BookNarration read;
  };
  // The case of thirty characters checks that a full line keeps its last character, and the last
  // case that text outside ASCII is trimmed and returned unchanged. A field of blanks must read
  // the same as an empty one.
  const std::vector<Case> cases = {
      {"one line", "000001", {"PAID VIDE CHQ 1234", "", "", ""}, {"PAID VIDE CHQ 1234", "", "", ""}},
      {"blanks around", "000002", {"  LEADING AND TRAILING  ", "", "   ", ""}, {"LEADING AND TRAILING", "", "", ""}},
      {"four lines, one full", "000003",
       {"FIRST", "SECOND LINE OF THE NARRATION", "THIRTY CHARACTERS EXACTLY 1234", "4"},
       {"FIRST", "SECOND LINE OF THE NARRATION", "THIRTY CHARACTERS EXACTLY 1234", "4"}},
      {"none", "000004", {"", "", "", ""}, {"", "", "", ""}},
      {"not plain text", "000005", {"CHÃQUE REÃ§U", "", "", "â¹ 100"},
       {"CHÃQUE REÃ§U", "", "", "â¹ 100"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Case i gets day i + 1, so the book's order equals the order of the cases and rows[i] belongs
    // to cases[i]. The single digit appended to the date holds for up to nine cases.
    add("tcbl", {{"unq", Value(c.unq)}, {"f_mbook", Value("C01")}, {"f_mas", Value("P00001")},
                 {"date", Value("2026040" + std::to_string(i + 1))}, {"amt", Value(10.0)}, {"cd", Value("C")},
                 {"f_mbrnch", Value("000000")}, {"desa", Value(c.stored[0])}, {"desb", Value(c.stored[1])},
                 {"des3", Value(c.stored[2])}, {"des4", Value(c.stored[3])}});
    // Another book's row between them.
    add("tcbl", {{"unq", Value(c.unq)}, {"f_mbook", Value("B01")}, {"f_mas", Value("P00001")},
                 {"date", Value("2026040" + std::to_string(i + 1))}, {"amt", Value(10.0)}, {"cd", Value("C")},
                 {"desa", Value("THE BANK'S ROW")}});
  }
  const std::vector<posting::BookRow> rows = posting::bookRows(session, "C01", "");
  ASSERT_EQ(rows.size(), cases.size());
  const std::vector<posting::BookNarration> all = posting::bookNarrations(session, rows);
  ASSERT_EQ(all.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(all[i], cases[i].read) << cases[i].name;

  // Some of the rows, backwards.
  const std::vector<posting::BookRow> some = {rows[4], rows[2], rows[0]};
  // The result follows the order of the rows passed in, not the order of the book or of the
  // records: the fifth, third and first case come back in that sequence.
  const std::vector<posting::BookNarration> backwards = posting::bookNarrations(session, some);
  ASSERT_EQ(backwards.size(), 3u);
  EXPECT_EQ(backwards[0], cases[4].read);
  EXPECT_EQ(backwards[1], cases[2].read);
  EXPECT_EQ(backwards[2], cases[0].read);

  // A record whose key or date has changed since the rows were read, and a
  // row that names no record, read blank; the others are still read.
  engine::Table& tcbl = table("tcbl");
  // The BookRow list was read earlier and still holds the old key and date. Changing the record
  // underneath it makes the two disagree, and the reader must then give blank lines instead of the
  // text of a record that may now be another voucher.
  tcbl.go(rows[0].recno);
  tcbl.replace("unq", Value("000099"));
  tcbl.go(rows[3].recno);
  tcbl.replace("date", Value("20260420"));
  // Copied from a row whose record is intact, so date and key are valid and the record number 0 is
  // the one reason for a blank result.
  posting::BookRow none = rows[1];
  none.recno = 0;
  const std::vector<posting::BookNarration> after =
      posting::bookNarrations(session, {rows[0], rows[1], rows[2], rows[3], none});
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[0], (posting::BookNarration{})) << "the key changed";
  // The untouched neighbours must still be read: one stale row may not spoil the rest of the
  // request.
  EXPECT_EQ(after[1], cases[1].read);
  EXPECT_EQ(after[2], cases[2].read);
  EXPECT_EQ(after[3], (posting::BookNarration{})) << "the date changed";
  EXPECT_EQ(after[4], (posting::BookNarration{})) << "no record";
}

// ---- single column

struct SingleCase {
  // Also becomes the test's name through the generator below, so it must be unique and hold just
  // letters, digits and underscores.
  const char* name;
  // The first row decides which book is printed, so a case has to start with a row of the book it
  // is about.
  std::vector<Row> rows;
  const char* from;
  const char* branch;
  // The expected rows from row 8 on, in the form body() gives them.
  std::vector<std::string> body;
};
// A failing case prints by its name.
void PrintTo(const SingleCase& c, std::ostream* os) { *os << c.name; }

// A payment of 110 with commission 10 prints 100.00 for the party and 10.00 for the charge, yet
// balance and month total show 110.00. A discount of 5 on a receipt of 95 adds one line on each
// side, and the month total stays 95.00. Where the period starts on the 2nd, the 500 of the 1st
// becomes the opening balance; the payment of 500 then brings it to zero, which prints no balance,
// and May's total starts afresh at 70.00.
const SingleCase kSingleCases[] = {
    {"opening_row_of_a_debit_opening_is_the_first_receipt",
     {{"C01", "P00001", "20260401", 200, "000002"},
      {"C01", "C01BBB", "20260401", 5000, "000001", 0, 0, 0, "000000", "", true}},
     "20260401", "",
     {"||Opening Balance ...", "01/04/2026|To|CASH A/C|5000.00||5000.00|Dr", "",
      "01/04/2026|To|RAMESH TRADERS|200.00||5200.00|Dr", "||PUNE", "", "||Total Transaction|5200.00", ""}},
    {"credit_opening_prints_by_under_payments",
     {{"C01", "C01BBB", "20260401", -300, "000001", 0, 0, 0, "000000", "", true}},
     "20260401", "",
     {"||Opening Balance ...", "01/04/2026|By|CASH A/C||300.00|300.00|Cr", "", "||Total Transaction||300.00", ""}},
    {"another_branch_leaves_out_the_head_office_opening",
     {{"C01", "C01BBB", "20260401", 5000, "000001", 0, 0, 0, "000000", "", true},
      {"C01", "P00001", "20260402", -40, "000002", 0, 0, 0, "000001"}},
     "20260401", "000001",
     {"||Opening Balance ...", "02/04/2026|By|RAMESH TRADERS||40.00|40.00|Cr", "||PUNE", "",
      "||Total Transaction||40.00", ""}},
    {"opening_of_the_period_is_the_balance_before_from",
     {{"C01", "P00001", "20260401", 500, "000001"}, {"C01", "P00001", "20260402", -500, "000002"},
      {"C01", "P00001", "20260510", 70, "000003"}},
     "20260402", "",
     {"||Opening Balance ...|||500.00|Dr", "02/04/2026|By|RAMESH TRADERS||500.00", "||PUNE", "",
      "||Total Transaction||500.00", "", "10/05/2026|To|RAMESH TRADERS|70.00||70.00|Dr", "||PUNE", "",
      "||Total Transaction|70.00", ""}},
    {"payment_with_commission_shows_the_charge_and_the_month_counts_all",
     {{"B01", "P00001", "20260403", -110, "000001", 0, 0, 10, "000000", "CHQ 12"}},
     "20260401", "",
     {"||Opening Balance ...", "03/04/2026|By|RAMESH TRADERS||100.00|110.00|Cr", "||PUNE", "||CHQ 12",
      "|By|BANK COMMISSION A/C||10.00", "||Commission Charge", "", "||Total Transaction||110.00", ""}},
    {"receipt_with_discount_pairs_it_outside_the_month_sums",
     {{"C01", "P00001", "20260403", 95, "000001", 5}},
     "20260401", "",
     {"||Opening Balance ...", "03/04/2026|To|RAMESH TRADERS|95.00||95.00|Dr", "||PUNE",
      "|To|RAMESH TRADERS|5.00", "||Being discount given.", "|By|DISCOUNT A/C||5.00", "",
      "||Total Transaction|95.00", ""}},
    {"payment_with_discount_and_a_receipts_commission_is_not_printed",
     {{"C01", "P00002", "20260403", -95, "000001", 5}, {"C01", "P00001", "20260403", 95, "000002", 0, 0, 3}},
     "20260401", "",
     {"||Opening Balance ...", "03/04/2026|To|RAMESH TRADERS|95.00||95.00|Dr", "||PUNE", "",
      "03/04/2026|By|A SUPPLIER WITH A NAME LONGER||95.00", "||A CITY NAME LONGER T",
      "|By|A SUPPLIER WITH A NAME LONGER||5.00", "||Being discount taken.", "|To|DISCOUNT A/C|5.00", "",
      "||Total Transaction|95.00|95.00", ""}},
    {"zero_row_prints_only_its_blank_row",
     {{"C01", "P00001", "20260403", 0, "000001", 5}},
     "20260401", "",
     {"||Opening Balance ...", "", "||Total Transaction", ""}},
};

// Runs each entry of kSingleCases on a fixture of its own, so rows of one case are not seen by the
// next.
class SingleColumnCases : public BookPrintTest, public ::testing::WithParamInterface<SingleCase> {};

TEST_P(SingleColumnCases, Lines) {
  const SingleCase& c = GetParam();
  put(c.rows);
  report::xmlobj x(session, globals());
  // The end of the period is the same for all cases; the start and the branch come from the case,
  // because they decide what counts as opening balance.
  ASSERT_TRUE(print(x, BookStyle::SingleColumn, c.rows.front().book, c.from, "20270331", c.branch));
  EXPECT_EQ(body(x), c.body);
}

INSTANTIATE_TEST_SUITE_P(SingleColumn, SingleColumnCases, ::testing::ValuesIn(kSingleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Head texts and page settings of the three styles. The same xmlobj is printed into three times,
// so a setting left over from an earlier style would show.
TEST_F(BookPrintTest, HeadAndColumnsOfCashAndBankBooks) {
  put({{"C01", "P00001", "20260403", 10}, {"B01", "P00001", "20260403", 10}});
  report::xmlobj x(session, globals());
  ASSERT_TRUE(print(x, BookStyle::SingleColumn, "C01", "20260401", "20260430"));
  EXPECT_EQ(testing::rowTexts(x, 5)[0], "CASH BOOK");
  // Row 6 holds the period with dates as dd/mm/yyyy, converted from the yyyymmdd options.
  EXPECT_EQ(testing::rowTexts(x, 6)[0], "From: 01/04/2026 To: 30/04/2026");
  EXPECT_EQ(testing::rowTexts(x, 7), (std::vector<std::string>{"DATE", "", "PARTICULARS", "RECEIPT", "PAYMENT",
                                                               "BALANCE", "C/D"}));
  // Printing also leaves the period text in the shared globals, so code that reads frmto
  // afterwards sees the last period printed.
  EXPECT_EQ(globals().frmto, "From: 01/04/2026 To: 30/04/2026");
  EXPECT_DOUBLE_EQ(x.pml, 1.25);
  EXPECT_EQ(x.pagetitle_t, 7);
  ASSERT_TRUE(print(x, BookStyle::Plain, "B01", "20260401", "20260430"));
  EXPECT_EQ(testing::rowTexts(x, 7), (std::vector<std::string>{"DATE", "V.N.", "PARTICULARS", "NARATION", "DEPOSITES",
                                                               "WITHDRAWLS", "BALANCE", "C/D"}));
  EXPECT_TRUE(x.autofit);
  // Each print takes its own style's settings, whatever was printed before.
  ASSERT_TRUE(print(x, BookStyle::DoubleColumn, "B01", "20260401", "20260430"));
  // The plain print just before set autofit to true. Expecting false here proves that the double
  // column style resets it and does not merely leave it alone.
  EXPECT_FALSE(x.autofit);
  EXPECT_DOUBLE_EQ(x.pml, 0.45);
  EXPECT_EQ(x.pagetitle_t, 8);
  EXPECT_EQ(x.sh, 8);
  EXPECT_EQ(testing::rowTexts(x, 7)[0], "DEPOSITES");
  EXPECT_EQ(testing::rowTexts(x, 7)[4], "WITHDRAWLS");
  EXPECT_EQ(testing::rowTexts(x, 8), (std::vector<std::string>{"DATE", "PARTICULARS", "AMOUNT", "", "DATE",
                                                               "PARTICULARS", "AMOUNT"}));
}

// The one voucher is dated the 3rd and the print starts on the 4th. The print must then return
// false after a single message and leave the workbook without any cell, head included.
TEST_F(BookPrintTest, NothingOnOrAfterFromSaysSoAndWritesNothing) {
  put(Row{"C01", "P00001", "20260403", 10});
  report::xmlobj x(session, globals());
  for (BookStyle style : {BookStyle::SingleColumn, BookStyle::DoubleColumn, BookStyle::Plain}) {
    // Messages pile up across the loop, so without this the count of 1 below would fail on the
    // second style.
    ui.calls.clear();
    EXPECT_FALSE(print(x, style, "C01", "20260404"));
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].text, "No Transaction Found");
    EXPECT_EQ(ui.calls[0].title, "ORV:Error");
    EXPECT_TRUE(x.workbook().cells.empty());
  }
}

TEST_F(BookPrintTest, PeriodWithoutRowsWhileLaterOnesExistGivesTheHeadAlone) {
  // The voucher lies after the start of the period, which is enough for the print to go ahead and
  // return true. Whether a row falls inside the period is a separate matter.
  put(Row{"C01", "P00001", "20260503", 10});
  for (BookStyle style : {BookStyle::SingleColumn, BookStyle::DoubleColumn, BookStyle::Plain}) {
    report::xmlobj x(session, globals());
    // The period ends before it begins, so no row can fall inside it. What remains is the head:
    // eight rows for the double column style and seven for the others.
    ASSERT_TRUE(print(x, style, "C01", "20260410", "20260401"));
    EXPECT_TRUE(body(x, style == BookStyle::DoubleColumn ? 8 : 7).empty()) << static_cast<int>(style);
    EXPECT_TRUE(ui.calls.empty());
  }
}

TEST_F(BookPrintTest, PlainTotalsRunFromTheStartOfThePeriod) {
  // The totals add up over the months: April 1000 and 100, May 1300 and 100, June 1300 and 150. In
  // the single column style each month's totals start again from zero.
  put({{"C01", "C01BBB", "20260401", 1000, "000001", 0, 0, 0, "000000", "", true},
       {"C01", "P00001", "20260415", -100, "000002", 0, 0, 0, "000000", "PAID"},
       {"C01", "P00002", "20260520", 300, "000003"},
       {"C01", "P00001", "20260610", -50, "000004"}});
  report::xmlobj x(session, globals());
  ASSERT_TRUE(print(x, BookStyle::Plain, "C01", "20260401", "20260630"));
  EXPECT_EQ(body(x), (std::vector<std::string>{
                         "||Opening Balance ...",
                         "01/04/2026|         7|CASH A/C||1000.00||1000.00|Dr",
                         "15/04/2026|         7|RAMESH TRADERS 12 MAIN ROAD CAMP PUNE|PAID||100.00|900.00|Dr",
                         "||Total Transaction||1000.00|100.00", "",
                         "20/05/2026|         7|A SUPPLIER WITH A NAME LONGER A CITY NAME LONGER T||300.00||1200.00|Dr",
                         "||Total Transaction||1300.00|100.00", "",
                         "10/06/2026|         7|RAMESH TRADERS 12 MAIN ROAD CAMP PUNE|||50.00|1150.00|Dr",
                         "||Total Transaction||1300.00|150.00", ""}));
}

// A print reads its rows' narrations a block of rows at a time as it
// reaches them: past the first block every row still prints its own.
TEST_F(BookPrintTest, PlainPrintOfManyRowsShowsEachRowsOwnNarration) {
  engine::Table& tcbl = table("tcbl");
  const Date first(2026, 4, 1);
  constexpr int kRows = 20000;
  // Keys rise with i and so do the dates, from 1 April over 60 days, so book order equals record
  // order and the narration in the i-th printed row must be number i. Each date holds 333 or 334
  // rows.
  for (int i = 0; i < kRows; ++i) {
    char unq[8];
    std::snprintf(unq, sizeof unq, "%06d", i + 1);
    tcbl.appendRecord({{"unq", Value(unq)}, {"f_mbook", Value("C01")}, {"f_mas", Value("P00001")},
                       {"date", Value(first.addDays(i * 60 / kRows).stored())}, {"amt", Value("1.00")},
                       {"cd", Value("C")}, {"f_mbrnch", Value("000000")}, {"vn", Value(static_cast<double>(i))},
                       {"desa", Value("NARRATION " + std::to_string(i))}});
  }
  report::xmlobj x(session, globals());
  ASSERT_TRUE(print(x, BookStyle::Plain, "C01", "20260401", "20260630"));
  std::vector<std::pair<long, std::string>> shown;  // the NARATION column, by workbook row
  // Column 4 is the narration column of the plain style. The prefix test keeps out the heading and
  // any other cell of that column.
  for (const report::Cell& c : x.workbook().cells)
    if (c.column == 4 && c.value.rfind("NARRATION ", 0) == 0) shown.emplace_back(c.row, c.value);
  // Sorting the pairs orders them by workbook row, so the check does not rely on the order in
  // which cells are stored.
  std::sort(shown.begin(), shown.end());
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(kRows));
  std::size_t wrong = 0;
  for (int i = 0; i < kRows; ++i)
    if (shown[static_cast<std::size_t>(i)].second != "NARRATION " + std::to_string(i)) ++wrong;
  EXPECT_EQ(wrong, 0u);
}

TEST_F(BookPrintTest, ZeroRunningBalancePrintsAnEmptyBalanceAndTwoBlanks) {
  // A receipt and a payment of 40 on one day bring the balance to exactly zero after the second
  // row.
  put({{"C01", "P00001", "20260403", 40, "000001"}, {"C01", "P00001", "20260403", -40, "000002"}});
  report::xmlobj x(session, globals());
  ASSERT_TRUE(print(x, BookStyle::SingleColumn));
  // Seven head rows, then the opening in row 8, the receipt in 9, its city in 10 and a blank in 11
  // put the payment in row 12. It is read with rowTexts because body() would cut off the two
  // trailing blanks checked here.
  const std::vector<std::string> payment = testing::rowTexts(x, 12);  // the opening, the receipt, its city, a blank
  ASSERT_EQ(payment.size(), 7u);
  EXPECT_EQ(payment[1], "By");
  EXPECT_EQ(payment[5], "");
  EXPECT_EQ(payment[6], "  ");
}

TEST_F(BookPrintTest, SingleColumnStopsAtTheLastRowAndSaysWhatItLeftOut) {
  // Room for the opening row and two vouchers of three rows.
  const BookPrintOptions o = sixVouchers(BookStyle::SingleColumn, 14);
  report::xmlobj x(session, globals());
  ASSERT_TRUE(printFinancialBook(session, x, o));
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].text, report::rowLimitText(14, 4, "entry", "entries"));
  EXPECT_EQ(ui.calls[0].title, "ORV:Report");
  const std::vector<std::string> lines = body(x);
  // The same sentence goes to the user and into the third column of the last row, so a printed
  // copy also tells that it is incomplete.
  EXPECT_EQ(lines.back(), "||" + ui.calls[0].text);
  // A receipt's first line alone has To in its second column, so this counts vouchers and not
  // rows: 2 printed and 4 reported as left out.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("|To|") != std::string::npos; }), 2);
}

// The plain format has no row limit: every voucher is printed and nothing is
// said, whatever the last row of the other styles.
TEST_F(BookPrintTest, PlainFormatPrintsTheWholeBookPastTheLastRow) {
  // A last row of 3 lies inside the head itself, so if the plain style obeyed the limit at all,
  // the result would change visibly.
  const BookPrintOptions o = sixVouchers(BookStyle::Plain, 3);
  report::xmlobj x(session, globals());
  ASSERT_TRUE(printFinancialBook(session, x, o));
  // The message after the check is evaluated just when the check fails, that is when ui.calls
  // holds something, so front() is not called on an empty list.
  EXPECT_TRUE(ui.calls.empty()) << ui.calls.front().text;
  const std::vector<std::string> lines = body(x);
  // The plain style repeats the date on each voucher's row, so rows that begin with it can be
  // counted as vouchers.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("03/04/2026|", 0) == 0; }),
            6);
}

// ---- double column

struct DoubleCase {
  // Used as the test's name as well, so the same limits on characters and uniqueness apply as for
  // the single column cases.
  const char* name;
  std::vector<Row> rows;
  // Copied to INT_LESPST before the print. With a receipt of 1000 and interest 50, false prints
  // the full 1000 and the interest on both sides, and true prints 950 and 50 on the receipt side
  // alone.
  bool interestLess;
  std::vector<std::string> body;
};
// A failing case prints by its name.
void PrintTo(const DoubleCase& c, std::ostream* os) { *os << c.name; }

// Columns 1 to 3 are receipts and 5 to 7 payments. In the first case the second day brings 100
// forward and receives 60, so 160 stands against a payment of 5 and a closing of 155. The grand
// total counts the vouchers and the last closing but not the daily carry-overs: 100 + 60 on one
// side, 5 + 155 on the other. When payments win, 50 against 80, the 30 is carried on the receipt
// side and brought forward on the payment side.
const DoubleCase kDoubleCases[] = {
    {"three_receipts_beside_one_payment",
     {{"C01", "C01BBB", "20260401", 100, "000001", 0, 0, 0, "000000", "", true},
      {"C01", "P00001", "20260402", 10, "000002"}, {"C01", "P00001", "20260402", 20, "000003"},
      {"C01", "P00001", "20260402", 30, "000004"}, {"C01", "P00002", "20260402", -5, "000005"}},
     false,
     {"01/04/2026|Opening Balance ...", "01/04/2026|CASH A/C|100.00", "", "|||||CLOSING BALANCE C/F|100.00",
      "||100.00||||100.00", "",
      "02/04/2026|Balance B/F ...    |100.00",
      "02/04/2026|RAMESH TRADERS|10.00||02/04/2026|A SUPPLIER WITH A NAME LONGER|5.00",
      "|PUNE||||A CITY NAME LONGER T", "02/04/2026|RAMESH TRADERS|20.00", "|PUNE",
      "02/04/2026|RAMESH TRADERS|30.00", "|PUNE", "", "|||||CLOSING BALANCE C/F|155.00", "||160.00||||160.00", "",
      "||160.00||||160.00"}},
    {"payments_exceeding_carry_forward_on_the_receipt_side",
     {{"C01", "P00001", "20260402", 50, "000001"}, {"C01", "P00002", "20260402", -80, "000002"},
      {"C01", "P00001", "20260403", 10, "000003"}},
     false,
     {"02/04/2026|Opening Balance ...", "02/04/2026|RAMESH TRADERS|50.00||02/04/2026|A SUPPLIER WITH A NAME LONGER|80.00",
      "|PUNE||||A CITY NAME LONGER T", "", "|CLOSING BALANCE C/F|30.00", "||80.00||||80.00", "",
      "||||03/04/2026|Balance B/F ...    |30.00", "03/04/2026|RAMESH TRADERS|10.00", "|PUNE", "",
      "|CLOSING BALANCE C/F|20.00", "||30.00||||30.00", "", "||80.00||||80.00"}},
    {"receipt_with_interest_stands_on_both_sides",
     {{"C01", "P00001", "20260402", 1000, "000001", 0, 50}},
     false,
     {"02/04/2026|Opening Balance ...", "02/04/2026|RAMESH TRADERS|1000.00||02/04/2026|RAMESH TRADERS|50.00",
      "|PUNE||||Interest Charge", "02/04/2026|INTEREST A/C|50.00", "|Interest Charge", "",
      "|||||CLOSING BALANCE C/F|1000.00", "||1050.00||||1050.00", "", "||1050.00||||1050.00"}},
    {"receipt_with_interest_taken_out_of_it",
     {{"C01", "P00001", "20260402", 1000, "000001", 0, 50}},
     true,
     {"02/04/2026|Opening Balance ...", "02/04/2026|RAMESH TRADERS|950.00", "|PUNE", "02/04/2026|INTEREST A/C|50.00",
      "|Interest Charge", "", "|||||CLOSING BALANCE C/F|1000.00", "||1000.00||||1000.00", "",
      "||1000.00||||1000.00"}},
    {"receipt_commission_stays_out_payment_commission_and_discount_pair",
     {{"B01", "P00001", "20260402", 500, "000001", 20, 0, 7}, {"B01", "P00002", "20260402", -110, "000002", 0, 0, 10}},
     false,
     // Each side in the order of its book rows: the receipt's discount
     // pair comes before the payment on the payment side.
     {"02/04/2026|Opening Balance ...", "02/04/2026|RAMESH TRADERS|500.00||02/04/2026|DISCOUNT A/C|20.00",
      "|PUNE||||RAMESH TRADERS", "02/04/2026|RAMESH TRADERS|20.00||02/04/2026|A SUPPLIER WITH A NAME LONGER|100.00",
      "|Being discount given.||||A CITY NAME LONGER T", "||||02/04/2026|BANK COMMISSION A/C|10.00",
      "|||||Commission Charge", "", "|||||CLOSING BALANCE C/F|390.00", "||520.00||||520.00", "",
      "||520.00||||520.00"}},
};

class DoubleColumnCases : public BookPrintTest, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(DoubleColumnCases, Days) {
  const DoubleCase& c = GetParam();
  // Has to be set before the print, which takes the choice from the globals and not from the print
  // options.
  globals().INT_LESPST = c.interestLess;
  put(c.rows);
  report::xmlobj x(session, globals());
  ASSERT_TRUE(print(x, BookStyle::DoubleColumn, c.rows.front().book));
  // This style has a second heading row, so the body starts at row 9.
  EXPECT_EQ(body(x, 8), c.body);
}

INSTANTIATE_TEST_SUITE_P(DoubleColumn, DoubleColumnCases, ::testing::ValuesIn(kDoubleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each day carries forward the book's balance after its last row, with
// commissions, discounts and interest of both kinds on it, and every day's
// two totals are equal, as are the grand totals.
TEST_F(BookPrintTest, EachDayCarriesForwardTheBalanceAfterItsLastRow) {
  // The charges change how a day is split over the two sides but not its balance. By amounts alone
  // the five days close at 1000, 1390, -610, -310 and -270.
  put({{"B01", "B01BBB", "20260401", 1000, "000001", 0, 0, 0, "000000", "", true},
       {"B01", "P00001", "20260402", 500, "000002", 20, 5, 7},
       {"B01", "P00002", "20260402", -110, "000003", 3, 4, 10},
       {"B01", "P00001", "20260405", -2000, "000004", 0, 0, 15},
       {"B01", "C01BBB", "20260406", 300, "000005"},
       {"B01", "P00001", "20260408", 40, "000006", 0, 2, 1}});
  // Both ways of showing interest must lead to the same closings, since they differ in the lines
  // printed and not in the money in the book.
  for (bool interestLess : {false, true}) {
    const std::vector<posting::BookRow> rows = posting::bookRows(session, "B01", "");
    const DoubleColumnBook book = doubleColumnBook(session, rows, Amount(), false, interestLess);
    ASSERT_EQ(book.days.size(), 5u);
    // Index of the row reached in the book, kept across the days. It relies on the days coming in
    // the same order as the rows.
    std::size_t r = 0;
    for (const BookDay& day : book.days) {
      while (r + 1 < rows.size() && rows[r + 1].date == day.date) ++r;
      // At this point r stands on the day's last row: for 2 April it moves from row 1 to row 2,
      // whose balance is 1390. The increment at the end of the loop then steps to the first row of
      // the next day.
      EXPECT_EQ(day.closing, rows[r].bal) << day.date << " interestLess " << interestLess;
      EXPECT_EQ(day.receiptTotal, day.paymentTotal) << day.date;
      ++r;
    }
    EXPECT_EQ(book.closing, rows.back().bal);
    EXPECT_EQ(book.receiptTotal, book.paymentTotal);
  }
  // The 5th of April overdraws the bank: carried forward on the receipt
  // side, brought forward on the payment side.
  const DoubleColumnBook book = doubleColumnBook(session, posting::bookRows(session, "B01", ""), Amount(), false, false);
  // Index 2 is 5 April, which closes at -610; index 3 is 6 April, which must open with the same
  // negative sign.
  EXPECT_TRUE(book.days[2].closing.negative());
  EXPECT_TRUE(book.days[3].opening.negative());
}

TEST_F(BookPrintTest, ReceiptsOnlyCloseOnThePaymentSideAndOpenOnTheReceiptSide) {
  // With receipts of 10, 20 and 30 the balances are 10, 30 and 60. Each is carried forward on the
  // payment side, and the first two return as openings on the receipt side.
  put({{"C01", "P00001", "20260402", 10, "000001"}, {"C01", "P00001", "20260403", 20, "000002"},
       {"C01", "P00001", "20260404", 30, "000003"}});
  report::xmlobj x(session, globals());
  ASSERT_TRUE(print(x, BookStyle::DoubleColumn));
  const std::vector<std::string> lines = body(x, 8);
  std::vector<std::string> openings, closings;
  // The first day opens with the words Opening Balance and not Balance B/F, which is why three
  // days give three closings but two openings.
  for (const std::string& l : lines) {
    if (l.find("Balance B/F") != std::string::npos) openings.push_back(l);
    if (l.find("CLOSING BALANCE C/F") != std::string::npos) closings.push_back(l);
  }
  EXPECT_EQ(openings, (std::vector<std::string>{"03/04/2026|Balance B/F ...    |10.00", "04/04/2026|Balance B/F ...    |30.00"}));
  EXPECT_EQ(closings, (std::vector<std::string>{"|||||CLOSING BALANCE C/F|10.00", "|||||CLOSING BALANCE C/F|30.00",
                                                "|||||CLOSING BALANCE C/F|60.00"}));
  // The last row is the grand total: 10 + 20 + 30 received against the final closing of 60,
  // without the amounts carried from day to day.
  EXPECT_EQ(lines.back(), "||60.00||||60.00");
}

// ---- golden workbooks of the three styles, for a cash and a bank book


class BookGolden : public BookPrintTest, public ::testing::WithParamInterface<std::pair<const char*, BookStyle>> {};

TEST_P(BookGolden, Workbook) {
  const auto [book, style] = GetParam();
  // One data set serves both books. The 1000 moved from cash to bank appears twice under key
  // 000005, as a payment in C01 and as a receipt in B01, so each print must pick the half of its
  // own book.
  put({{"C01", "C01BBB", "20260401", 2500, "000001", 0, 0, 0, "000000", "", true},
       {"B01", "B01BBB", "20260401", 20000, "000002", 0, 0, 0, "000000", "", true},
       {"C01", "P00001", "20260403", 1180, "000003", 20, 0, 0, "000000", "REC.12"},
       {"C01", "P00002", "20260403", -400, "000004", 0, 0, 0, "000000", "PAID FOR GOODS"},
       {"C01", "B01BBB", "20260410", -1000, "000005", 0, 0, 0, "000000", "CASH DEPOSITED"},
       {"B01", "C01BBB", "20260410", 1000, "000005", 0, 0, 0, "000000", "CASH DEPOSITED"},
       {"B01", "P00001", "20260502", 5000, "000006", 0, 30, 0, "000000", "CHQ 204518"},
       {"B01", "P00002", "20260503", -4035, "000007", 0, 0, 35, "000000", "CHQ 310077"},
       {"C01", "P00001", "20260515", 300, "000008"}});
  report::xmlobj x(session, globals());
  BookPrintOptions o;
  o.book = book;
  o.from = "20260401";
  o.to = "20260531";
  o.style = style;
  o.withAddress = style == BookStyle::SingleColumn;
  // Page numbers continue from the given last page, so the first page of this print is 4.
  o.lastPageNo = 3;
  ASSERT_TRUE(printFinancialBook(session, x, o));
  EXPECT_EQ(x.frstpg, 4);
  // Indexed by the number of the style, which starts at 1 for the single column, hence the empty
  // first slot. A new style needs an entry here and in styleCaseName, or the index runs past the
  // array.
  const char* names[] = {"", "single", "double", "plain"};
  // Builds names such as book_cash_single.xml from the first letter of the book code and the
  // style.
  testing::expectGolden(testing::workbookText(x),
                        std::string("book_") + (book[0] == 'C' ? "cash_" : "bank_") + names[static_cast<int>(style)] + ".xml");
}

// Gives names such as CashSingle. Without it the cases would be told apart by their index alone.
std::string styleCaseName(const ::testing::TestParamInfo<std::pair<const char*, BookStyle>>& info) {
  const char* names[] = {"", "Single", "Double", "Plain"};
  return std::string(info.param.first[0] == 'C' ? "Cash" : "Bank") + names[static_cast<int>(info.param.second)];
}

const std::pair<const char*, BookStyle> kGoldenStyles[] = {
    {"C01", BookStyle::SingleColumn}, {"B01", BookStyle::SingleColumn}, {"C01", BookStyle::DoubleColumn},
    {"B01", BookStyle::DoubleColumn}, {"C01", BookStyle::Plain},        {"B01", BookStyle::Plain}};

INSTANTIATE_TEST_SUITE_P(Styles, BookGolden, ::testing::ValuesIn(kGoldenStyles), styleCaseName);

// ---- registers

class RegisterTest : public BookPrintTest {
 protected:
  // Prints the receipts or the payments of one book over the whole year. The options are filled by
  // position: book, from, to, branch.
  bool reg(report::xmlobj& x, RegisterKind kind, const std::string& book = "C01", const std::string& branch = "") {
    RegisterOptions o{book, "20260401", "20270331", branch};
    return printReceiptPaymentRegister(session, x, kind, o);
  }
  // The options name branch 000001, yet the tests expect rows of branch 000000 as well, so they
  // fail if the contra register starts to filter by branch.
  bool contra(report::xmlobj& x, const std::string& book, const std::string& from = "20260401") {
    RegisterOptions o{book, from, "20270331", "000001"};
    return printContraRegister(session, x, o);
  }
};

TEST_F(RegisterTest, NetAmountsDiscountInterestAndCommission) {
  // The net column is worked out from the row: for the receipt 500 + 20 discount - 5 interest
  // gives 515, and for the payment 510 - 10 commission gives 500. The last column shows the amount
  // that moved through the book, 500 and 510.
  put({{"B01", "P00001", "20260403", 500, "000001", 20, 5}, {"B01", "P00002", "20260404", -510, "000002", 0, 0, 10}});
  report::xmlobj x(session, globals());
  ASSERT_TRUE(reg(x, RegisterKind::Receipts, "B01"));
  EXPECT_EQ(testing::rowTexts(x, 5)[0], "    DEPOSITS REGISTOR (STATE BANK)");
  EXPECT_EQ(testing::rowTexts(x, 7)[7], "    DEPOSITS");
  EXPECT_EQ(body(x), (std::vector<std::string>{"03/04/2026||RAMESH TRADERS                 PUNE|515.00|20.00|5.00||500.00",
                                               "||Monthly Total:|515.00|20.00|5.00||500.00"}));
  // Printed into the same xmlobj as the receipts. The expected body holds payments alone, so the
  // second print must replace the first and not add to it.
  ASSERT_TRUE(reg(x, RegisterKind::Payments, "B01"));
  EXPECT_EQ(testing::rowTexts(x, 5)[0], "   WITHDRAWS REGISTOR (STATE BANK)");
  EXPECT_EQ(body(x), (std::vector<std::string>{
                         "04/04/2026||A SUPPLIER WITH A NAME LONGER  A CITY NAME LON|500.00|||10.00|510.00",
                         "||Monthly Total:|500.00|||10.00|510.00"}));
}

TEST_F(RegisterTest, DateOnTheFirstLineOfADayAndMonthlyTotals) {
  // The date stands on the first line of a day, and later lines of that day carry ten blanks in
  // its place. The payment of 99 is left out of the April total of 60, and May starts again with
  // 40. A narration takes a line of its own, and a row without one adds no line.
  put({{"C01", "P00001", "20260403", 10, "000001", 0, 0, 0, "000000", "FIRST"},
       {"C01", "P00001", "20260403", 20, "000002"},
       {"C01", "P00001", "20260403", 30, "000003"},
       {"C01", "P00002", "20260403", -99, "000004"},
       {"C01", "P00001", "20260502", 40, "000005"}});
  report::xmlobj x(session, globals());
  ASSERT_TRUE(reg(x, RegisterKind::Receipts));
  EXPECT_EQ(testing::rowTexts(x, 5)[0], "    RECEIPTS REGISTOR (CASH BOOK)");
  EXPECT_EQ(body(x), (std::vector<std::string>{
                         "03/04/2026||RAMESH TRADERS                 PUNE|10.00||||10.00", "||FIRST",
                         "          ||RAMESH TRADERS                 PUNE|20.00||||20.00",
                         "          ||RAMESH TRADERS                 PUNE|30.00||||30.00",
                         "||Monthly Total:|60.00||||60.00",
                         "02/05/2026||RAMESH TRADERS                 PUNE|40.00||||40.00",
                         "||Monthly Total:|40.00||||40.00"}));
}

TEST_F(RegisterTest, BranchWiseRegistersAndTheContraRegisterOfEveryBranch) {
  put({{"C01", "C01BBB", "20260401", 900, "000001", 0, 0, 0, "000000", "", true},
       {"C01", "P00001", "20260403", 10, "000002", 0, 0, 0, "000001"},
       {"C01", "P00001", "20260403", 20, "000003", 0, 0, 0, "000000"},
       {"C01", "B01BBB", "20260404", -300, "000004", 0, 0, 0, "000000", "DEPOSITED"},
       {"B01", "C01BBB", "20260404", 300, "000004", 0, 0, 0, "000001", "DEPOSITED"}});
  report::xmlobj x(session, globals());
  ASSERT_TRUE(reg(x, RegisterKind::Receipts, "C01", "000001"));
  EXPECT_EQ(body(x), (std::vector<std::string>{"03/04/2026||RAMESH TRADERS                 PUNE|10.00||||10.00",
                                               "||Monthly Total:|10.00||||10.00"}));
  ui.calls.clear();
  // The one payment in C01 belongs to branch 000000, so nothing is left for 000001. The registers
  // give the same text as the book print here, but under the title ORV:Report instead of
  // ORV:Error.
  EXPECT_FALSE(reg(x, RegisterKind::Payments, "C01", "000001"));
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].text, "No Transaction Found");
  EXPECT_EQ(ui.calls[0].title, "ORV:Report");

  // The contra register takes every branch; the period's first day brings
  // the book's own opening row.
  ASSERT_TRUE(contra(x, "C01"));
  EXPECT_EQ(testing::rowTexts(x, 5)[0], "CONTRA REGISTOR (CASH BOOK)");
  EXPECT_EQ(testing::rowTexts(x, 6)[0], "CASH BOOK From: 01/04/2026 To: 31/03/2027");
  EXPECT_EQ(body(x), (std::vector<std::string>{"01/04/2026||CASH A/C|900.00", "04/04/2026||STATE BANK||300.00",
                                               "||DEPOSITED", "||Total:|900.00|300.00"}));
  // Seen from the bank, the same transfer is a receipt of 300 from the cash account. Rows against
  // a party such as P00001 do not appear in either contra register.
  ASSERT_TRUE(contra(x, "B01"));
  EXPECT_EQ(body(x), (std::vector<std::string>{"04/04/2026||CASH A/C|300.00", "||DEPOSITED", "||Total:|300.00"}));
  // Starting one day later drops the opening row of 1 April, so the transfer becomes the first
  // line.
  ASSERT_TRUE(contra(x, "C01", "20260402"));
  EXPECT_EQ(body(x).front(), "04/04/2026||STATE BANK||300.00");
}

TEST_F(RegisterTest, GoldenRegisters) {
  put({{"C01", "C01BBB", "20260401", 2500, "000001", 0, 0, 0, "000000", "", true},
       {"C01", "P00001", "20260403", 1180, "000003", 20, 5, 0, "000000", "REC.12", false},
       {"C01", "P00002", "20260403", -400, "000004", 0, 0, 0, "000000", "PAID FOR GOODS"},
       {"C01", "B01BBB", "20260410", -1000, "000005", 0, 0, 0, "000000", "CASH DEPOSITED"},
       {"C01", "P00001", "20260515", 300, "000008"},
       {"C01", "P00002", "20260516", -250, "000009", 10}});
  // Pairs each golden file with the call that produces it. The callables capture the fixture by
  // reference and are used within this test.
  const std::pair<const char*, std::function<bool(report::xmlobj&)>> reports[] = {
      {"register_receipts.xml", [&](report::xmlobj& x) { return reg(x, RegisterKind::Receipts); }},
      {"register_payments.xml", [&](report::xmlobj& x) { return reg(x, RegisterKind::Payments); }},
      {"register_contra.xml", [&](report::xmlobj& x) { return contra(x, "C01"); }},
  };
  for (const auto& [name, run] : reports) {
    // A new workbook for each report keeps the settings of one register out of the golden text of
    // the next.
    report::xmlobj x(session, globals());
    ASSERT_TRUE(run(x)) << name;
    testing::expectGolden(testing::workbookText(x), name);
  }
}

TEST_F(RegisterTest, RegisterStopsAtTheLastRowAndSaysWhatItLeftOut) {
  for (int i = 1; i <= 6; ++i) {
    char unq[8];
    std::snprintf(unq, sizeof unq, "%06d", i);
    put(Row{"C01", "P00001", "20260403", 10.0 * i, unq});
  }
  report::xmlobj x(session, globals());
  RegisterOptions o{"C01", "20260401", "20270331", ""};
  // Seven head rows leave rows 8, 9 and 10. Without a narration each entry takes one row, so three
  // are printed and three are reported as left out.
  o.lastRow = 10;
  ASSERT_TRUE(printReceiptPaymentRegister(session, x, RegisterKind::Receipts, o));
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].text, report::rowLimitText(10, 3, "entry", "entries"));
  EXPECT_EQ(body(x).back(), "||" + ui.calls[0].text);
}

}  // namespace
}  // namespace orv::programs::accounts

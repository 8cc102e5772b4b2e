/*
 * Saves, edits and deletes account books in a freshly made company and reads the tables back. A
 * cash book spreads over three of them: its row in bk, an account in mas coded as the book's code
 * plus BBB, and an opening line in tcbl that shares the book's unq. Tests call saveBook or
 * deleteBook, then compare stored rows and the messages kept by the scripted ui. Expected codes
 * such as C01 and S02 rest on the company starting without books, so the order of saves inside a
 * test matters.
 */
#include "programs/masters/books.h"

#include "company_fixture.h"

namespace orv::programs::masters::testing {
namespace {

using BookSaves = AccountCompany;

// Leaves the code unset, which makes saveBook add a new book; setting code to C01 on the result
// turns the same entry into an edit.
BookEntry cashBook(const std::string& name, double opbal) {
  BookEntry e;
  e.kind = 'C';
  e.name = name;
  e.fields = {{"city", "DELHI"}, {"f_msch", "B03"}, {"f_mbrnch", "000000"}, {"bktype", 1}};
  e.opbal = opbal;
  return e;
}

TEST_F(BookSaves, CashBookGetsItsAccountAndOpeningLine) {
  const std::string code = saveBook(session, cashBook("CASH BOOK", -1000)).value_or("");
  ASSERT_EQ(code, "C01");
  const engine::Record book = row("bk", "code", "C01");
  EXPECT_DOUBLE_EQ(book.number("opbal"), -1000);
  const engine::Record account = row("mas", "code", "C01BBB");
  EXPECT_EQ(account.trimmed("name"), "CASH BOOK");
  EXPECT_EQ(account.trimmed("f_msch"), "B03");
  EXPECT_DOUBLE_EQ(account.number("opbal"), -1000);
  const auto lines = rowsWith("tcbl", "f_mbook", "C01");
  ASSERT_EQ(lines.size(), 1u);
  // The line carries the opposite sign of the opening balance: opbal -1000, a debit, is stored as
  // amt 1000.
  EXPECT_DOUBLE_EQ(lines[0].number("amt"), 1000);
  EXPECT_EQ(lines[0].trimmed("f_mas"), "C01BBB");
  EXPECT_EQ(lines[0].trimmed("date"), "20240401");
  // The shared unq ties the book to its opening line, so a later edit can find that line again.
  EXPECT_EQ(lines[0].trimmed("unq"), book.trimmed("unq"));
  EXPECT_EQ(bookBalanceText(book.number("opbal")), "    -1000.00 DR");

  // An edit to a credit opening keeps the line, its number and its date.
  BookEntry edit = cashBook("CASH BOOK", 500);
  edit.code = "C01";
  ASSERT_EQ(saveBook(session, edit).value_or(""), "C01");
  const auto after = rowsWith("tcbl", "f_mbook", "C01");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_DOUBLE_EQ(after[0].number("amt"), -500);
  EXPECT_EQ(after[0].trimmed("unq"), lines[0].trimmed("unq"));
  EXPECT_DOUBLE_EQ(row("mas", "code", "C01BBB").number("opbal"), 500);
}

TEST_F(BookSaves, EditWithoutItsOpeningLineAppendsANewOne) {
  saveBook(session, cashBook("CASH BOOK", 0));
  // A second line numbered 000007 puts a gap in the numbers. The replacement line must then be
  // 000008, the highest plus one, and not 000003 as a row count would give.
  add("tcbl", {{"unq", "000007"}, {"f_mbook", "C01"}, {"f_mas", "R10001"}});
  engine::Table& lines = table("tcbl");
  // Record 1 is the opening line written by the save above; the row just added comes after it.
  lines.go(1);
  lines.deleteRecord();
  lines.flush();
  BookEntry edit = cashBook("CASH BOOK", 250);
  edit.code = "C01";
  saveBook(session, edit);
  const engine::Record book = row("bk", "code", "C01");
  // The edit also rewrites the book's own unq, so that it points to the new line and no longer to
  // the deleted one.
  EXPECT_EQ(book.trimmed("unq"), "000008");
  EXPECT_DOUBLE_EQ(row("tcbl", "unq", "000008").number("amt"), -250);
}

TEST_F(BookSaves, NamesAreUniqueAcrossKindsOnAdd) {
  saveBook(session, cashBook("MAIN BOOK", 0));
  BookEntry sales;
  sales.kind = 'S';
  sales.name = "MAIN BOOK";
  EXPECT_FALSE(saveBook(session, sales).has_value());
  EXPECT_EQ(messages(), (Messages{{"MAIN BOOK Already Exists, Duplicate Entry Not Aceptable", "Duplicate Entry"}}));
  sales.name = "SALES BOOK";
  // The number runs on over all kinds: C01 took 1, so the sales book gets 2. The refused save
  // before it used up no number.
  EXPECT_EQ(saveBook(session, sales).value_or(""), "S02");
  EXPECT_FALSE(visible("mas", "S02BBB")) << "sales books have no account of their own";
  EXPECT_TRUE(rowsWith("tcbl", "f_mbook", "S02").empty());
}

TEST_F(BookSaves, CodedFieldsOutsideTheirChoicesAreRefused) {
  struct Case {
    char kind;
    const char* field;
    double value;
    bool saved;
  };
  // Each limit is tried from both sides: invtype 4 is saved while 5 and 0 are refused. A zero is
  // accepted for cscr but not for bktype, and cmnl 1.5 shows that a fraction between two valid
  // choices is refused too.
  const Case cases[] = {
      {'S', "invtype", 4, true},  {'S', "invtype", 5, false}, {'S', "invtype", 0, false},
      {'S', "cmnl", 3, true},     {'P', "cmnl", 4, false},    {'S', "bktype", 5, true},
      {'P', "bktype", 6, false},  {'P', "bktype", 0, false},  {'C', "bktype", 1, true},
      {'C', "bktype", 2, false},  {'S', "cscr", 2, true},     {'S', "cscr", 0, true},
      {'S', "cscr", 3, false},    {'S', "cmnl", 1.5, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    BookEntry e;
    e.kind = c.kind;
    // A fresh name for each case keeps the duplicate-name check, which spans all kinds, from
    // refusing a book for the wrong reason.
    e.name = "BOOK " + std::to_string(++n);
    e.fields = {{c.field, c.value}};
    // The other coded fields get valid values, so a refusal can only come from the field under
    // test.
    if (c.kind != 'C' && std::string(c.field) != "bktype") e.fields.emplace_back("bktype", 1);
    if (std::string(c.field) != "cmnl" && c.kind != 'C') e.fields.emplace_back("cmnl", 1);
    ui.calls.clear();
    const std::optional<std::string> code = saveBook(session, e);
    EXPECT_EQ(code.has_value(), c.saved) << c.kind << " " << c.field << " " << c.value;
    if (!c.saved) {
      EXPECT_TRUE(rowsWith("bk", "name", e.name).empty()) << "nothing stored";
      ASSERT_EQ(messages().size(), 1u);
      EXPECT_EQ(messages()[0].second, "ORV:Error");
    }
  }
}

TEST_F(BookSaves, LedgerRowsOfTheBooksOwnAccountHoldTheBook) {
  saveBook(session, cashBook("CASH BOOK", 0));
  // The ledger row names the account C01BBB and not the book, so deleteBook has to search for the
  // book's account as well as its code.
  add("lgr", {{"unq", "000001"}, {"f_mas", "C01BBB"}});
  ui.calls.clear();
  EXPECT_FALSE(deleteBook(session, "C01"));
  EXPECT_EQ(messages(), (Messages{{"This Entry Link with 1 Ledger Entries ", "Deletion Aborted"}}));
  EXPECT_TRUE(visible("bk", "C01"));
  EXPECT_TRUE(visible("mas", "C01BBB"));
}

TEST_F(BookSaves, BalanceColumn) {
  struct Case {
    double opbal;
    const char* shown;
  };
  // The sign picks CR or DR, and rounding goes away from zero on both sides: -0.005 shows as -0.01
  // DR. An amount that rounds to nothing, such as 0.004, shows as blanks of the full column width,
  // without a suffix.
  const Case cases[] = {
      {750, "      750.00 CR"}, {-750, "     -750.00 DR"}, {0, "               "}, {0.004, "               "},
      // 1.005 x 100 is 100.49999999999999 in binary: the half still rounds up.
      {1.005, "        1.01 CR"}, {-1.005, "       -1.01 DR"}, {-0.005, "       -0.01 DR"}};
  for (const Case& c : cases) EXPECT_EQ(bookBalanceText(c.opbal), c.shown) << c.opbal;
}

}  // namespace
}  // namespace orv::programs::masters::testing

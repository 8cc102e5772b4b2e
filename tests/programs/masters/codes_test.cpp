/*
 * Pins down how new codes are numbered. An account code is built from the number of rows in the
 * table, code masters take the highest number plus one, and schedules and books each run one
 * sequence over all their letters. The next-code functions are called here with the table lock
 * held, since a number is only good while no other seat can add a row. The last test goes through
 * saveAccount from two processes to show that no code is given twice.
 */
#include "programs/masters/codes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "company_fixture.h"
#include "lib/locks.h"

namespace orv::programs::masters::testing {
namespace {

using CodeRules = AccountCompany;

// Fills `mas` with numbered accounts until it holds `rows` rows.
void fillAccounts(engine::Table& accounts, std::uint32_t rows) {
  // Counting starts from the rows already present, so a test can put its own rows in first and
  // still end with exactly the number asked for. The Z codes keep clear of the codes the tests
  // expect.
  for (std::uint32_t n = accounts.recordCount(); n < rows; ++n)
    accounts.appendRecord({{"code", "Z" + std::to_string(90000 + n)}, {"name", "FILLER"}});
  accounts.flush();
}

TEST_F(CodeRules, AccountCodeIsFirstLetterAndRowCountPlus10001) {
  engine::Table& accounts = table("mas");
  fillAccounts(accounts, 523);
  TableLock lock(session, accounts);
  struct Case {
    const char* name;
    const char* expected;
  };
  // With 523 rows the number is 523 + 10001 = 10524, set after the first non-blank character of
  // the name. A digit serves as well as a letter, hence 710524.
  const Case cases[] = {
      {"RAM TRADERS", "R10524"},
      {"   RAM TRADERS", "R10524"},  // leading blanks: its first non-blank character
      {"7 STAR AGENCIES", "710524"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nextAccountCode(session, accounts, c.name).value_or("none"), c.expected) << c.name;
}

TEST_F(CodeRules, AccountCodeGoesUpPastATakenCode) {
  engine::Table& accounts = table("mas");
  // This row already holds the code that 523 rows lead to, R10524, so the function has to step on
  // to the next free one.
  accounts.appendRecord({{"code", "R10524"}, {"name", "RAM TRADERS"}});
  fillAccounts(accounts, 523);
  TableLock lock(session, accounts);
  EXPECT_EQ(nextAccountCode(session, accounts, "RAM TRADERS").value_or("none"), "R10525");
}

TEST_F(CodeRules, AccountCodeCountsRowsMarkedDeleted) {
  engine::Table& accounts = table("mas");
  fillAccounts(accounts, 3);
  accounts.goTop();
  accounts.deleteRecord();
  accounts.flush();
  TableLock lock(session, accounts);
  // Three rows, one of them marked deleted, give 3 + 10001 = 10004. Counting only visible rows
  // would give R10003.
  EXPECT_EQ(nextAccountCode(session, accounts, "RAM").value_or("none"), "R10004");
}

TEST_F(CodeRules, CodeMasterTakesHighestPlusOneCountingDeletedRows) {
  engine::Table& makes = table("cmp");
  {
    TableLock lock(session, makes);
    EXPECT_EQ(nextCode(session, makes, "code", 3).value_or("none"), "001") << "an empty master";
  }
  makes.appendRecord({{"code", "004"}, {"name", "A"}});
  makes.appendRecord({{"code", "H12"}, {"name", "IMPORTED"}});  // letter codes never count
  makes.appendRecord({{"code", "007"}, {"name", "B"}});
  makes.deleteRecord();  // the highest, marked deleted: its code is still not free
  makes.flush();
  TableLock lock(session, makes);
  // The highest number is 7, from the deleted row, so the next is 8. Reading H12 as 12 would give
  // 013, and skipping deleted rows would give 005.
  EXPECT_EQ(nextCode(session, makes, "code", 3).value_or("none"), "008");
  // The last argument only sets how far the number is padded with zeros; the number itself stays
  // 8.
  EXPECT_EQ(nextCode(session, makes, "code", 6).value_or("none"), "000008");
}

TEST_F(CodeRules, FullCodeSpaceIsRefusedWithAMessage) {
  engine::Table& makes = table("cmp");
  makes.appendRecord({{"code", "999"}, {"name", "LAST"}});
  makes.flush();
  TableLock lock(session, makes);
  // 999 + 1 needs four digits in a code of three, so nothing is returned; gaps below 999 are not
  // searched for.
  EXPECT_FALSE(nextCode(session, makes, "code", 3).has_value());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].second, "ORV:Error");
  EXPECT_EQ(messages()[0].first.find('*'), std::string::npos);
}

TEST_F(CodeRules, ScheduleAndBookCodesRunOneSequenceOverAllLetters) {
  // The default chart's highest number is 05, under every head.
  engine::Table& schedules = table("sch");
  {
    TableLock lock(session, schedules);
    EXPECT_EQ(nextScheduleCode(session, schedules, 'C').value_or("none"), "C06");
  }
  schedules.appendRecord({{"code", "A99"}, {"name", "LAST"}});
  schedules.flush();
  {
    TableLock lock(session, schedules);
    // A99 uses up the two-digit sequence for every head, so B is refused although its own numbers
    // are not at 99.
    EXPECT_FALSE(nextScheduleCode(session, schedules, 'B').has_value());
    EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "No more schedule codes are free"), 1);
  }

  engine::Table& books = table("bk");
  {
    TableLock lock(session, books);
    EXPECT_EQ(nextBookCode(session, books, 'C').value_or("none"), "C01") << "the first book";
  }
  books.appendRecord({{"code", "C01"}, {"name", "CASH"}});
  books.appendRecord({{"code", "B02"}, {"name", "BANK"}});
  books.appendRecord({{"code", "S03"}, {"name", "SALES"}});
  // The row just appended is the current one, so this marks S03, the highest book.
  books.deleteRecord();
  books.flush();
  TableLock lock(session, books);
  EXPECT_EQ(nextBookCode(session, books, 'S').value_or("none"), "S04") << "a deleted book's number is not given again";
  books.appendRecord({{"code", "P99"}, {"name", "LAST"}});
  EXPECT_FALSE(nextBookCode(session, books, 'S').has_value()) << "the 100th book";
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "No more book codes are free"), 1);
}

// Two seats of the same company add accounts at the same moment, each in a
// process of its own: every account gets a code of its own.
TEST_F(CodeRules, TwoSeatsAddingAccountsAtOnceGetDifferentCodes) {
  const int perSeat = 15;
  // Forked children share the parent's open files, so the tables are closed first and each process
  // opens its own.
  session.workspace().closeAll();
  // The pipe is a starting gate: each child opens the company, then blocks on reading one byte,
  // and the parent's two bytes release both together. Without it the first seat could finish
  // before the second had begun.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> seats;
  for (int seat = 0; seat < 2; ++seat) {
    const pid_t pid = ::fork();
    // The child works with its own ui and session and leaves through _exit, so neither the test
    // framework nor the fixture's cleanup runs a second time in it. The exit code tells what went
    // wrong: 1 for a refused save, 97 for a failed read, 98 for an exception.
    if (pid == 0) {
      int code = 0;
      try {
        ScriptedUi seatUi;
        Session seatSession{seatUi};
        openCompany(seatSession, dir, dataFolder);
        char c;
        if (::read(go[0], &c, 1) != 1) ::_exit(97);
        for (int n = 0; n < perSeat; ++n) {
          AccountEntry entry;
          entry.fields = {{"name", "RAM TRADERS"}};
          if (!saveAccount(seatSession, entry).ok()) code = 1;
        }
        seatSession.workspace().closeAll();
      } catch (...) {
        code = 98;
      }
      ::_exit(code);
    }
    seats.push_back(pid);
  }
  (void)!::write(go[1], "xx", 2);
  // Both seats must have ended before the tables are reopened and counted.
  for (pid_t pid : seats) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "seat exit " << status;
  }
  ::close(go[0]);
  ::close(go[1]);

  openCompany(session, dir, dataFolder);
  const auto rows = rowsWith("mas", "name", "RAM TRADERS");
  std::set<std::string> codes;
  for (const auto& r : rows) codes.insert(r.trimmed("code"));
  // Two seats of 15 make 30 rows. All share one name, which only draws a warning for accounts, so
  // a smaller count means a lost row.
  EXPECT_EQ(rows.size(), 2u * perSeat);
  EXPECT_EQ(codes.size(), rows.size()) << "no code given twice";
}

}  // namespace
}  // namespace orv::programs::masters::testing

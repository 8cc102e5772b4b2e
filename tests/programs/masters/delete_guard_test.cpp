/*
 * Checks that a master's row is deleted only when no other table refers to it. Each master has a
 * list of searches that deleteGuarded runs in order under the table lock; the first with matching
 * rows stops the deletion and words the message, otherwise the row is marked deleted. Books go
 * through deleteBook, which also covers the account and the opening line that belong to the book.
 * Tests add the referring rows by hand, attempt the deletion, then look at both the message and
 * the rows left.
 */
#include "programs/masters/delete_guard.h"

#include "company_fixture.h"
#include "programs/masters/books.h"

namespace orv::programs::masters::testing {
namespace {

using DeleteGuard = AccountCompany;

TEST_F(DeleteGuard, TransporterOnTwoPurchaseHeadersIsRefusedWithTheirCount) {
  add("tpt", {{"code", "001"}, {"name", "FAST ROADWAYS"}});
  add("tpurh", {{"unq", "000001"}, {"f_mtpt", "001"}});
  add("tpurh", {{"unq", "000002"}, {"f_mtpt", "001"}});
  add("tslsh", {{"unq", "000001"}, {"f_mtpt", "001"}});  // a later search; never reached

  // False means the row was kept. The count in the message covers only the search that stopped the
  // deletion: two purchase headers, without the tslsh row.
  EXPECT_FALSE(deleteGuarded(session, table("tpt"), "code", "001", transporterSearches("001")));
  EXPECT_EQ(messages(), (Messages{{"This Entry Link with 2 INCOMING INVOICES", "Deletion Aborted"}}));
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message)[0].icon, MsgIcon::None);
  EXPECT_TRUE(visible("tpt", "001"));
}

// Each master's searches run in order; the first table naming the row gives
// the message. The document tables of today count with the same form.
TEST_F(DeleteGuard, FirstSearchWithRowsGivesItsWords) {
  struct Case {
    const char* what;
    const char* alias;  // row added naming the master's code
    const char* field;
    const char* code;
    std::vector<LinkSearch> searches;
    const char* expected;
  };
  // The texts are compared exactly, including the blank that ends some of them, so a change to a
  // search's wording shows up here.
  const Case cases[] = {
      {"agent on one account only", "mas", "f_magt", "000001", agentSearches("000001"),
       "This Entry Link with 1 A/c Masters"},
      {"agent on a sales invoice of today", "twslh", "f_magt", "000001", agentSearches("000001"),
       "This Entry Link with 1 Sales Invoices"},
      {"transporter on a job card", "tjobh", "f_mtpt", "001", transporterSearches("001"),
       "This Entry Link with 1 Job Cards"},
      {"group on an account", "mas", "f_magm", "001", accountGroupSearches("001"),
       "This Entry Link with 1 Account Masters "},
      {"make on a challan line", "topenl", "f_mcmpny", "001", makeSearches("001"),
       "This Entry Link with 1 Challans"},
      {"book on a sales invoice of today", "twslh", "f_mbook", "S01", bookSearches("S01"),
       "This Entry Link with 1 Sales Invoices"},
  };
  for (const Case& c : cases) {
    ui.calls.clear();
    engine::Table& t = table(c.alias);
    t.appendRecord({{c.field, c.code}});
    // This runs the searches alone, with no row to delete, so the masters' own rows need not
    // exist.
    EXPECT_FALSE(linksAllowDelete(session, c.searches)) << c.what;
    EXPECT_EQ(messages(), (Messages{{c.expected, "Deletion Aborted"}})) << c.what;
    // The row must go before the next case. The first two cases name the same agent, 000001, so a
    // row left in mas could answer for the one in twslh. The appended row is still current, so it
    // is the one marked.
    t.deleteRecord();
    t.flush();
  }
}

TEST_F(DeleteGuard, ScheduleWithTwelveAccountsIsRefused) {
  for (int n = 0; n < 12; ++n) add("mas", {{"code", "X1000" + std::to_string(n)}, {"f_msch", "A02"}});
  EXPECT_FALSE(deleteGuarded(session, table("sch"), "code", "A02", scheduleSearches("A02")));
  EXPECT_EQ(messages(), (Messages{{"This Entry Link with 12 Accounts ", "Deletion Aborted"}}));
}

TEST_F(DeleteGuard, ScheduleNamedAsAnotherAlternateIsKeptButItsOwnAlternateIsNot) {
  // A schedule that is its own alternate would otherwise block its own deletion, so the search
  // leaves out the row being deleted.
  add("sch", {{"code", "A20"}, {"name", "SELF"}, {"altsch", "A20"}});
  EXPECT_TRUE(deleteGuarded(session, table("sch"), "code", "A20", scheduleSearches("A20")));
  EXPECT_FALSE(visible("sch", "A20"));

  // Here another schedule, A21, names A05 as its alternate, and that reference does count.
  add("sch", {{"code", "A21"}, {"name", "OTHER"}, {"altsch", "A05"}});
  EXPECT_FALSE(deleteGuarded(session, table("sch"), "code", "A05", scheduleSearches("A05")));
  EXPECT_EQ(messages().back().first, "This Entry Link with 1 Alternate Schedules ");
}

TEST_F(DeleteGuard, CityCountsWholeNamesInAnyCase) {
  add("ara", {{"code", "001"}, {"name", "DELHI"}});
  add("mas", {{"code", "A10001"}, {"city", "delhi"}});
  add("mas", {{"code", "A10002"}, {"city", "  DELHI  "}});
  add("mas", {{"code", "A10003"}, {"city", "DELHI CANTT"}});
  add("mas", {{"code", "A10004"}, {"city", "DEL"}});
  add("mas", {{"code", "A10005"}, {"city", ""}});
  // The search takes the city's name, since accounts store the name and not the code. Two of the
  // five accounts match, one in lower case and one with blanks around it. DELHI CANTT and DEL do
  // not, so neither a longer nor a shorter name passes for the whole.
  EXPECT_FALSE(deleteGuarded(session, table("ara"), "code", "001", citySearches("DELHI")));
  EXPECT_EQ(messages(), (Messages{{"This Entry Link with 2 Parties ", "Deletion Aborted"}}));
}

TEST_F(DeleteGuard, DeleteOnlyMarksTheRowDeleted) {
  add("nar", {{"code", "001"}, {"name", "BEING CASH PAID"}});
  add("nar", {{"code", "002"}, {"name", "BEING CASH RECEIVED"}});
  // With an empty list of searches nothing can refuse, so the row is marked at once.
  EXPECT_TRUE(deleteGuarded(session, table("nar"), "code", "001", {}));
  engine::Table& t = table("nar");
  EXPECT_EQ(t.recordCount(), 2u);
  // Going to a record by its number still reaches a row marked deleted, which the fixture's
  // visible does not find.
  t.go(1);
  EXPECT_TRUE(t.deleted());
  EXPECT_TRUE(visible("nar", "002"));
}

TEST_F(DeleteGuard, AccountWithLedgerRowsOrOfAnExistingBookIsRefused) {
  add("mas", {{"code", "R10001"}, {"name", "RAM"}});
  add("lgr", {{"unq", "000000001"}, {"f_mas", "R10001"}});
  EXPECT_FALSE(deleteGuarded(session, table("mas"), "code", "R10001", accountSearches("R10001")));
  // An account with ledger rows gets a fixed text and title, without the count that the other
  // searches give.
  EXPECT_EQ(messages(), (Messages{{"Account Transacted ", "Accounts"}}));

  ui.calls.clear();
  add("bk", {{"code", "C01"}, {"name", "CASH"}});
  add("mas", {{"code", "C01BBB"}, {"name", "CASH"}});
  // The account is held because its first three characters, C01, are the code of a row in bk. No
  // ledger row is involved.
  EXPECT_FALSE(deleteGuarded(session, table("mas"), "code", "C01BBB", accountSearches("C01BBB")));
  EXPECT_EQ(messages(), (Messages{{"ACCOUNT BOOKS CAN'T DELETE", "ORV:Error"}}));

  // The account of a book that is gone is an ordinary account.
  ui.calls.clear();
  add("mas", {{"code", "B07BBB"}, {"name", "OLD BANK"}});
  // The BBB ending alone protects nothing: without a book B07 in bk this account can be deleted.
  EXPECT_TRUE(deleteGuarded(session, table("mas"), "code", "B07BBB", accountSearches("B07BBB")));
  EXPECT_TRUE(messages().empty());
}

TEST_F(DeleteGuard, CashBookGoesWithItsOwnAccountAndOpeningLine) {
  BookEntry cash;
  cash.kind = 'C';
  cash.name = "CASH BOOK";
  cash.fields = {{"f_msch", "B03"}};
  cash.opbal = -1000;
  const std::string code = saveBook(session, cash).value_or("");
  ASSERT_EQ(code, "C01");
  ASSERT_EQ(rowsWith("tcbl", "f_mbook", "C01").size(), 1u);

  // The book now has two tcbl lines, but the message counts 1, because its own opening line is
  // left out. Counting it would make a cash book impossible to delete.
  add("tcbl", {{"unq", "000002"}, {"f_mbook", "C01"}, {"f_mas", "R10001"}, {"amt", 50.0}});
  EXPECT_FALSE(deleteBook(session, "C01")) << "a voucher of the book";
  EXPECT_EQ(messages(), (Messages{{"This Entry Link with 1 Cash/Bank ", "Deletion Aborted"}}));

  engine::Table& lines = table("tcbl");
  // The last record is the voucher added above, so the opening line stays in place for the
  // deletion that follows.
  lines.go(lines.recordCount());
  lines.deleteRecord();
  lines.flush();
  EXPECT_TRUE(deleteBook(session, "C01")) << "only its own opening line is left";
  EXPECT_FALSE(visible("bk", "C01"));
  EXPECT_FALSE(visible("mas", "C01BBB"));
  // The opening line goes together with the book and its account, so no line is left naming a book
  // that is gone.
  EXPECT_TRUE(rowsWith("tcbl", "f_mbook", "C01").empty());
}

TEST_F(DeleteGuard, SalesBookUsedByChallansIsRefusedAtTheChallanSearch) {
  add("bk", {{"code", "S01"}, {"name", "SALES"}});
  add("topenh", {{"unq", "000001"}, {"f_mbook", "S01"}});
  add("topenh", {{"unq", "000002"}, {"f_mbook", "S01"}});
  // This invoice names the book too, but challans are searched earlier, so the message speaks of
  // the 2 challans and leaves the invoice out.
  add("twslh", {{"unq", "000001"}, {"f_mbook", "S01"}});
  EXPECT_FALSE(deleteBook(session, "S01"));
  EXPECT_EQ(messages(), (Messages{{"This Entry Link with 2 Challans", "Deletion Aborted"}}));
}

TEST_F(DeleteGuard, GuardHoldsTheMastersTableLockWhileItSearches) {
  add("tpt", {{"code", "001"}, {"name", "FAST ROADWAYS"}});
  bool heldDuringSearch = false;
  LinkSearch probe;
  probe.alias = "mas";
  // The search calls this for rows of mas, which lets the test look at the lock in the middle of a
  // search. Returning false means no row refers to the transporter, so the deletion goes ahead.
  probe.refers = [&](const engine::Record&) {
    heldDuringSearch = table("tpt").holdsTableLock();
    return false;
  };
  // The search needs a row to look at; without one the probe would not run and the flag would stay
  // false.
  add("mas", {{"code", "A10001"}});
  EXPECT_TRUE(deleteGuarded(session, table("tpt"), "code", "001", {probe}));
  EXPECT_TRUE(heldDuringSearch);
  EXPECT_FALSE(table("tpt").holdsTableLock()) << "released after the deletion";
}

}  // namespace
}  // namespace orv::programs::masters::testing

// The cash invoices of a sales book with what was received on them: which
// invoices the list takes, the marking written to the headers under the
// rights check and the inventory lock date, and the printed list.
#include "programs/inv/side_receipts.h"

#include <gtest/gtest.h>

#include "programs/inv/document_fixture.h"
#include "programs/inv/side_cells.h"
#include "lib/rows.h"

namespace orv::programs::inv {
namespace {

using testing::addRow;
using testing::onlyRow;

// Checks the list of cash invoices, the storing of what was received on them, and the printed
// list. cashInvoices reads twslh headers into rows by book, dates, bill numbers and filter.
// markReceived changes such a row in memory, and storeReceipt writes it to the header after
// checking the user's right and the lock date. Rows can therefore be older than the table, which
// is why the tests also delete, lock or redate a header between listing and storing. The seven
// invoices of the fixture supply the expected keys and sums.
class CashReceiptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::openDocumentCompany(session, company);
    testing::addDocumentMasters(session);
    addRow(session, "mas", {{"code", "000100"}, {"name", "RAVI TRADERS"}, {"city", "NASIK"}});
    addRow(session, "mas", {{"code", "000101"}, {"name", "CASH SALES"}, {"city", "PUNE"}});
    // Only salinv is given a right here; the refusal test stores under stkin to be turned away.
    addRow(session, "udata", {{"ucode", "ADMIN"}, {"fcd", "salinv"}, {"lv", 4}});
    // The cash invoices of S01, out of order in the table.
    invoice("000001", "S01", "20240512", "        12", 2, 590, 500);
    invoice("000002", "S01", "20240510", "       12A", 2, 300, 300);
    // Bill numbers are right-aligned in ten characters, so text order puts 9 before 12A: where 12A
    // has its 1, the other still has a blank, which sorts lower.
    invoice("000003", "S01", "20240510", "         9", 2, 100, 0);
    invoice("000004", "S01", "20240510", "       A15", 2, 80, 0);
    invoice("000005", "S01", "20240511", "        13", 1, 700, 0);  // credit
    invoice("000006", "S04", "20240511", "        14", 2, 400, 0);  // other book
    invoice("000007", "S01", "20240601", "        11", 2, 50, 60);  // overpaid
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  void invoice(const std::string& unq, const std::string& book, const std::string& date, const std::string& bn,
               int cscr, double net, double rec) {
    // The typed name is the same on every header, while 000002 has a party account of its own. A
    // row that shows CASH SALES must therefore have taken the name from the account.
    addRow(session, "twslh", {{"unq", unq}, {"f_mbrnch", unq == "000003" ? "000002" : "000001"},
                              {"f_mbook", book}, {"date", date}, {"bn", bn}, {"cscr", cscr},
                              {"f_mas", unq == "000002" ? "000101" : "000100"},
                              {"name", "TYPED CUSTOMER"}, {"netamt", net}, {"hyprec", rec}});
  }
  std::vector<std::string> keys(const CashListQuery& q) {
    std::vector<std::string> out;
    for (const CashRow& r : cashInvoices(session, q)) out.push_back(r.unq);
    return out;
  }
  // Covers the year from 1 April 2024 to 31 March 2025 and leaves the bill range at its defaults,
  // which keep out bill numbers of value 0.
  CashListQuery query(ReceiptFilter f = ReceiptFilter::All) {
    CashListQuery q;
    q.book = "S01";
    q.from = "20240401";
    q.to = "20250331";
    q.filter = f;
    return q;
  }

  orv::testing::TestCompany company{"orv_side_receipts"};
  ScriptedUi ui;
  Session session{ui};
};

// Leading blanks are skipped and reading stops at the first character that is not a digit, so 12A
// counts as 12, and A15 and an empty number as 0.
TEST_F(CashReceiptsTest, BillNumberValueReadsLeadingDigits) {
  EXPECT_EQ(billNumberValue("       12A"), 12);
  EXPECT_EQ(billNumberValue("        15"), 15);
  EXPECT_EQ(billNumberValue("       A15"), 0);
  EXPECT_EQ(billNumberValue(""), 0);
}

TEST_F(CashReceiptsTest, ListTakesCashInvoicesOfTheBookOfEveryBranchInDateThenBillOrder) {
  // Credit invoice 000005 and S04's 000006 never appear; branch 000002's
  // invoice 000003 does; A15 (value 0) only when Bill From is 0, after
  // 12A of the same day in the text order of bill numbers.
  EXPECT_EQ(keys(query()), (std::vector<std::string>{"000003", "000002", "000001", "000007"}));
  CashListQuery q = query();
  q.billFrom = 0;
  EXPECT_EQ(keys(q), (std::vector<std::string>{"000003", "000002", "000004", "000001", "000007"}));
  q = query();
  // The range goes by value: 12A and 12 both count as 12 and 11 fits as well, while 9 and A15
  // (value 0) drop out.
  q.billFrom = 10;
  q.billTo = 15;
  EXPECT_EQ(keys(q), (std::vector<std::string>{"000002", "000001", "000007"}));
  q = query();
  // Both ends of the date range are included, so a single day finds its own invoices.
  q.from = q.to = "20240510";
  EXPECT_EQ(keys(q), (std::vector<std::string>{"000003", "000002"}));
  CashListQuery other = query();
  other.book = "P02";
  EXPECT_TRUE(keys(other).empty());
}

TEST_F(CashReceiptsTest, FilterSeparatesPaidFromUnpaidPartlyPaidAndOverpaid) {
  // Pending means that received and billed differ in either direction: 0 of 100, 500 of 590, and
  // 60 of 50. Only 300 of 300 counts as received.
  EXPECT_EQ(keys(query(ReceiptFilter::Pending)), (std::vector<std::string>{"000003", "000001", "000007"}));
  EXPECT_EQ(keys(query(ReceiptFilter::Received)), (std::vector<std::string>{"000002"}));
}

TEST_F(CashReceiptsTest, RowsCarryThePartyAccountAndTotals) {
  const auto rows = cashInvoices(session, query());
  ASSERT_EQ(rows.size(), 4u);
  const CashRow& r = rows[1];  // 000002, party 000101
  EXPECT_EQ(r.masname, "CASH SALES");
  EXPECT_EQ(r.mascity, "PUNE");
  EXPECT_EQ(r.bn, "12A");
  EXPECT_EQ(r.bndt, "10/05/2024");
  // The tick starts off even for an invoice paid in full; it does not mirror the stored amount.
  EXPECT_FALSE(r.recyn);
  const CashTotals t = cashTotals(rows);
  // Billed is 100 + 300 + 590 + 50 = 1040 and received is 0 + 300 + 500 + 60 = 860. The 10
  // overpaid on 000007 lowers the due amount, which is 100 + 90 - 10 = 180.
  EXPECT_EQ(t.billed, Amount::rupees(1040));
  EXPECT_EQ(t.received, Amount::rupees(860));
  EXPECT_EQ(t.due(), Amount::rupees(180));
}

TEST_F(CashReceiptsTest, RangeChecks) {
  CashListQuery q = query();
  q.billFrom = 20;
  q.billTo = 10;
  EXPECT_EQ(cashListRangeError(q), "Bill Upto Invalid");
  // A reversed range gives an empty list as well as an error text, so a caller that skips the
  // check gets no rows.
  EXPECT_TRUE(cashInvoices(session, q).empty());
  q = query();
  q.from = "20240601";
  q.to = "20240501";
  EXPECT_EQ(cashListRangeError(q), "Date Upto Invalid");
  EXPECT_EQ(cashListRangeError(query()), "");
}

TEST_F(CashReceiptsTest, MarkingAPartlyPaidInvoiceStoresItsBillAmountAndDate) {
  auto rows = cashInvoices(session, query(ReceiptFilter::Pending));
  CashRow& row = rows[1];
  ASSERT_EQ(row.unq, "000001");
  EXPECT_EQ(cashTotals({row}).due(), Amount::rupees(90));
  // Sets the amount received to the full bill, 590 and not the missing 90, and the receipt date to
  // the bill's own date. The table is unchanged until storeReceipt.
  markReceived(row);
  EXPECT_EQ(storeReceipt(session, "salinv", row), ReceiptStore::Stored);
  const auto h = onlyRow(session, "twslh", "unq", "000001", {"hyprec", "hypdate"});
  EXPECT_DOUBLE_EQ(h[0].asNumber(), 590);
  EXPECT_EQ(h[1].asText(), "20240512");
  // Now that 590 of 590 is stored the invoice passes the filter, and follows 000002 because its
  // date is later.
  EXPECT_EQ(keys(query(ReceiptFilter::Received)), (std::vector<std::string>{"000002", "000001"}));
  EXPECT_TRUE(ui.calls.empty());
}

TEST_F(CashReceiptsTest, ATypedAmountIsRoundedAndZeroMakesTheInvoicePendingAgain) {
  auto rows = cashInvoices(session, query(ReceiptFilter::Received));
  ASSERT_EQ(rows.size(), 1u);
  // Set directly, without markReceived, as a typed amount would be. The store rounds to two
  // decimals, 120.456 to 120.46, and keeps the date given.
  rows[0].hyprec = 120.456;
  rows[0].hypdate = "20240515";
  ASSERT_EQ(storeReceipt(session, "salinv", rows[0]), ReceiptStore::Stored);
  auto h = onlyRow(session, "twslh", "unq", "000002", {"hyprec", "hypdate"});
  EXPECT_DOUBLE_EQ(h[0].asNumber(), 120.46);
  EXPECT_EQ(h[1].asText(), "20240515");
  rows[0].hyprec = 0;
  ASSERT_EQ(storeReceipt(session, "salinv", rows[0]), ReceiptStore::Stored);
  EXPECT_EQ(keys(query(ReceiptFilter::Pending)), (std::vector<std::string>{"000003", "000002", "000001", "000007"}));
}

TEST_F(CashReceiptsTest, RefusalsChangeNothing) {
  const auto before = testing::wholeTable(session, "twslh");
  auto rows = cashInvoices(session, query(ReceiptFilter::Pending));
  markReceived(rows[0]);
  // The menu id passed in decides the right, so the same row that salinv may store is refused
  // under stkin.
  EXPECT_EQ(storeReceipt(session, "stkin", rows[0]), ReceiptStore::NotAuthorized);
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].text, "You are not authorized");

  ui.calls.clear();
  // An invoice dated on the lock day counts as locked, not only earlier ones.
  data::companyGlobals(session).INVTLOCKDT = "20240510";  // 000003 is dated on it
  EXPECT_EQ(storeReceipt(session, "salinv", rows[0]), ReceiptStore::DateLocked);
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].text, "Invalid Date Invoked !!     ");
  EXPECT_EQ(ui.calls[0].title, "ORV::Info");
  EXPECT_EQ(testing::wholeTable(session, "twslh"), before);

  // A day after the lock date is stored.
  EXPECT_EQ(storeReceipt(session, "salinv", rows[1]), ReceiptStore::Stored);
  // A header deleted since the list was built is not written.
  engine::Table& h = testing::tableOf(session, "twslh");
  // The rows were listed before this delete, so rows[2] still carries 000007. The store has to
  // look the header up again to answer Missing.
  ASSERT_TRUE(rows::find(h, {{"unq", "000007"}}));
  ASSERT_TRUE(h.tryLockRecord());
  h.deleteRecord();
  // Released before the store, so that the answer comes from the deleted header and not from a
  // lock still held.
  h.unlockRecord(h.recno());
  EXPECT_EQ(storeReceipt(session, "salinv", rows[2]), ReceiptStore::Missing);
}

TEST_F(CashReceiptsTest, PrintHasTheGridColumnsRowsAndClosingTotals) {
  auto rows = cashInvoices(session, query());
  // The mark is not stored. The print works from the rows it is given, so it shows 000003 as
  // received although the table still has 0.
  markReceived(rows[0]);
  report::xmlobj x(session, report::CompanyHeading{"DEMO", "", "", ""});
  printCashList(x, cashListHeading("20240401", "20250331"), cashGridColumns(), rows);
  EXPECT_EQ(x.pgorient, "Landscape");
  EXPECT_EQ(x.workbook().setup.splitHorizontal, 6);
  const auto cells = testing::cellsOf(x);
  EXPECT_EQ(testing::rowOf(cells, 1, "All Invoices List  From 01/04/2024 To 31/03/2025") > 0, true);
  const int head = testing::rowOf(cells, 1, "Bill No");
  ASSERT_GT(head, 0);
  const char* headings[] = {"Bill No", "Bill Date", "Bill Amount", "Party Name", "City", "Rec.(y/n)", "Rec Date", "Amt Rec"};
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(testing::at(cells, head, c), headings[c - 1]) << c;
  // first line: 000003, ticked
  EXPECT_EQ(testing::at(cells, head + 1, 1), "9");
  EXPECT_EQ(testing::at(cells, head + 1, 6), "Yes");
  EXPECT_EQ(testing::at(cells, head + 1, 7), "10/05/2024");
  EXPECT_EQ(testing::at(cells, head + 1, 8), "100.0000");
  EXPECT_EQ(testing::at(cells, head + 2, 6), "No");
  // The four invoices follow the heading directly, with no empty row between, so the total is five
  // rows below it.
  EXPECT_EQ(testing::at(cells, head + 5, 1), "Total : ");
  EXPECT_EQ(testing::at(cells, head + 5, 3), "1040.0000");
  // The stored receipts of 860 plus the 100 just marked on 000003.
  EXPECT_EQ(testing::at(cells, head + 5, 8), "960.0000");
  // Widths: three quarters of the screen's.
  const auto book = x.finishedWorkbook();
  ASSERT_GE(book.columns.size(), 8u);
  EXPECT_EQ(book.columns[0].width, "90");
  EXPECT_EQ(book.columns[7].width, "113");
}

}  // namespace
}  // namespace orv::programs::inv

namespace orv::programs::inv {
namespace {

// Another seat holds the invoice while this one marks it, and moves its date
// back before the lock date before letting go: the mark, read again under
// the lock, is refused and nothing is written.
TEST_F(CashReceiptsTest, TheHeaderIsReadAgainOnceTheOtherSeatLetsGo) {
  // The invoice's date, 12 May, lies after this lock date, so the mark would be accepted if the
  // header were not changed meanwhile.
  data::companyGlobals(session).INVTLOCKDT = "20240331";
  auto rows = cashInvoices(session, query(ReceiptFilter::Pending));
  CashRow& row = rows[1];
  ASSERT_EQ(row.unq, "000001");
  markReceived(row);

  ScriptedUi otherUi;
  // A second session on the same company has its own workspace and table handles, so its record
  // lock stands in the way of the first.
  Session other{otherUi};
  testing::openDocumentCompany(other, company);
  engine::Table& theirs = testing::tableOf(other, "twslh");
  ASSERT_TRUE(rows::find(theirs, {{"unq", "000001"}}));
  ASSERT_TRUE(theirs.tryLockRecord());
  int waits = 0;
  // Everything runs on one thread, so the other seat can act only from this callback, which is
  // called while storeReceipt waits for the record. The first call changes the date and lets go;
  // later calls do nothing, as the lock is already released.
  ui.onWait = [&](const std::string&) {
    if (++waits != 1) return;
    theirs.replace("date", engine::Value("20240301"));
    // Flushed before the unlock, so that the waiting session finds the new date once it gets the
    // record.
    theirs.flush();
    theirs.unlockRecord(theirs.recno());
  };
  EXPECT_EQ(storeReceipt(session, "salinv", row), ReceiptStore::DateLocked);
  // Without at least one wait the lock was never contested, and the refusal would not show a
  // second read.
  EXPECT_GE(waits, 1);
  const auto h = onlyRow(session, "twslh", "unq", "000001", {"hyprec", "date"});
  // The amount is still the 500 of the fixture, and the date is the one the other seat wrote.
  EXPECT_DOUBLE_EQ(h[0].asNumber(), 500);
  EXPECT_EQ(h[1].asText(), "20240301");
  // TearDown closes only the fixture's session, so this one is closed here.
  other.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::inv

namespace orv::programs::inv {
namespace {

// The browser keeps the header table open on its document: listing and
// marking leave it in its order and on its row.
TEST_F(CashReceiptsTest, TheHeaderTableKeepsItsOrderAndRow) {
  engine::Table& h = testing::tableOf(session, "twslh");
  h.setOrder("date");
  // 000006 belongs to S04, which the listing of S01 leaves out, so a table left on the last row
  // listed or stored would fail the checks below.
  ASSERT_TRUE(rows::find(h, {{"unq", "000006"}}, "date"));
  // Set again after the search, so that the test starts from the date order whatever the search
  // did to it.
  h.setOrder("date");
  // The record number identifies the row itself, whatever order the table is in.
  const std::uint32_t at = h.recno();
  auto rows = cashInvoices(session, query());
  markReceived(rows[0]);
  ASSERT_EQ(storeReceipt(session, "salinv", rows[0]), ReceiptStore::Stored);
  EXPECT_EQ(h.order(), "date");
  EXPECT_EQ(h.recno(), at);
  EXPECT_EQ(h.trimmed("unq"), "000006");
}

}  // namespace
}  // namespace orv::programs::inv

#pragma once
// The day book: every cash-book, bank-book and journal entry of a period in
// two sides, receipts (credit) and payments (debit), with the cash in hand
// brought forward; and the two registers beside it: the journal register
// (every journal line of a period) and the bill receipts register (each
// sales bill with the settlements made against it).
//
// All three read the shared tables and work in memory: nothing is written,
// no work table is made, nothing is left open.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/session.h"
#include "programs/accounts/money.h"

namespace orv::programs::accounts {

// One amount on one side of the day book. Its texts are views into the
// day book that holds the row (a copy of the day book keeps them; a row
// kept beyond every copy of its day book does not).
struct DayBookRow {
  std::string_view date;     // yyyymmdd
  std::string_view account;  // the account shown
  std::string_view name;     // its name from the master, or its code when the master lacks it
  std::string_view book;     // the book the row comes from (narrations are looked up by it)
  std::string_view unq;      // voucher key
  long vn = 0;               // voucher number (0 for lines entered on the journal screen)
  Amount amt;                // always positive
};

struct DayBook {
  Amount opening;                  // cash in hand before From (positive: in hand)
  std::vector<DayBookRow> credit;  // receipts, by date, voucher key, name
  std::vector<DayBookRow> debit;   // payments, in the same order
  Amount credits, debits;          // the sums of the two lists
  Amount closing;                  // opening + credits - debits: the cash in hand at To
  Amount total;                    // the side totals shown, the larger side with balances
  std::shared_ptr<const void> texts;  // what the rows' texts point into
};

// The day book of `from` to `to` (yyyymmdd, both included) over every cash
// book, bank book and the journal of the company, all branches.
//  - a contra between a cash and a bank book shows once, as the cash line;
//  - a bank line shows as its party row and its mirror (the bank's own side);
//  - discount, TDS and interest of a cash or bank line add one row to each
//    side, against the company's discount, TDS and interest accounts; a
//    special account the company has not set gives no pair at all;
//  - a row whose account is not in the master stays, named by its code, so
//    the closing is always the cash books' balance at To.
DayBook dayBook(Session& session, const std::string& from, const std::string& to);

// The voucher number as the lists show it: six characters right-aligned,
// six asterisks for a number of more than six digits.
std::string voucherNumberText(long vn);

// ---- journal register

struct JournalEntry {
  std::string date;     // yyyymmdd
  std::string account;
  std::string name;     // first 30 characters; empty when the master lacks the account
  std::string add1, add2, city;
  Amount amt;           // negative debit ("To"), positive credit ("By")
  std::vector<std::string> narration;  // the non-empty narration lines, in order
};

// Every journal line dated `from` to `to`, in date, voucher number and entry
// order. `anyOnOrAfter` tells whether any line is dated on or after `from`
// (without one the register says "No Transaction Found").
struct JournalRegister {
  bool anyOnOrAfter = false;
  std::vector<JournalEntry> lines;
};
JournalRegister journalRegister(Session& session, const std::string& from, const std::string& to);

// ---- bill receipts register

struct BillReceipt {
  std::string date;  // yyyymmdd of the receipt or adjustment
  Amount amt;        // as stored: a receipt (a credit) is positive
  long days = 0;     // receipt date - bill date
};

struct ReceiptBill {
  std::string date, bn, book, party, name, add1;
  Amount netamt;
  std::vector<BillReceipt> receipts;  // in the order of entry
};

// The sales bills (books "SL..", "S0".."S3") dated `from` to `to`, all
// branches, in bill date and number order, each with its settlement rows
// of the bill-wise outstanding (`idxkey` "1": cash, bank and journal
// settlements and credit notes; never another document's bill row, nor a
// sales document's own settlements such as its insurance and R.T.O. rows).
std::vector<ReceiptBill> billReceipts(Session& session, const std::string& from, const std::string& to);

}  // namespace orv::programs::accounts

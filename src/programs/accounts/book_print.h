#pragma once
// The cash and bank book print ("Financial Book") in its three styles, and
// the receipt, payment and contra registers of a book. All of them read the
// book's rows with their running balances worked out in memory
// (posting::bookRows): nothing is written into the shared `tcbl`.
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/posting/book_rows.h"
#include "report/xmlobj.h"

namespace orv::programs::accounts {

enum class BookStyle { SingleColumn = 1, DoubleColumn = 2, Plain = 3 };

struct BookPrintOptions {
  std::string book;            // book code ("C01", "B01")
  std::string from, to;        // yyyymmdd, both included
  std::string branch;          // blank: all branches
  bool withAddress = false;    // "A/c Name With Address" (else "Only A/c Name")
  BookStyle style = BookStyle::SingleColumn;
  long lastPageNo = 0;         // "Last Page No."
  long lastRow = report::kLastRow;  // the workbook's last row for entries
};

// Writes the book print into `x` (the screen's writer; every print sets the
// page settings of its own style). False, with "No Transaction Found" (title
// "ORV:Error") said and nothing written, when the book has no row of the
// branch dated on or after From. A period without rows gives the head rows
// alone. Past `lastRow` the single and double column styles write no
// further vouchers, end with a line saying how many they left out and tell
// the user the same; the plain format has no row limit. The caller shows the
// workbook.
bool printFinancialBook(Session& session, report::xmlobj& x, const BookPrintOptions& options);

// ---- the double column, day by day

// One entry of a side of the double column: a head entry (an account with
// an amount) or a sub-line (text alone).
struct SideEntry {
  std::string date;  // yyyymmdd of its voucher
  bool head = false;
  std::string text;  // account name, or the sub-line's text
  Amount amt;        // head entries only; shown as its magnitude
};

struct BookDay {
  std::string date;  // yyyymmdd
  Amount opening;    // brought forward (positive: a debit balance)
  std::vector<SideEntry> receipts, payments;
  Amount closing;    // carried forward
  Amount receiptTotal, paymentTotal;  // the day's totals with the balances: always equal
};

struct DoubleColumnBook {
  Amount opening, closing;  // of the period
  std::vector<BookDay> days;
  Amount receiptTotal, paymentTotal;  // the grand totals with the closing: always equal
};

// The double column of `rows` (the period's rows, with their running
// balances) opened at `opening`. `interestLess` is the setting INT_LESPST.
// A receipt's bank commission is not shown (the book's balance does not
// deduct it), so each day's closing is the balance after its last row.
DoubleColumnBook doubleColumnBook(Session& session, const std::vector<posting::BookRow>& rows, const Amount& opening,
                                  bool withAddress, bool interestLess);

// ---- registers

enum class RegisterKind { Receipts = 1, Payments = 2 };

struct RegisterOptions {
  std::string book;
  std::string from, to;  // yyyymmdd
  std::string branch;    // blank: all branches (receipt and payment registers only)
  long lastPageNo = 0;
  long lastRow = report::kLastRow;
};

// The receipt (deposit) or payment (withdrawal) register. False, with "No
// Transaction Found" (title "ORV:Report"), when the period holds no such row.
bool printReceiptPaymentRegister(Session& session, report::xmlobj& x, RegisterKind kind,
                                 const RegisterOptions& options);
// The contra register: the book's rows against another book's own account
// (and its own opening row), of every branch.
bool printContraRegister(Session& session, report::xmlobj& x, const RegisterOptions& options);

// "Dr" for a positive balance, "Cr" for a negative one, two blanks for zero.
std::string balanceSide(const Amount& balance);

}  // namespace orv::programs::accounts

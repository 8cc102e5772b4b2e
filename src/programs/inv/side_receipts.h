#pragma once
// Cash invoices due and received: the list of one sales book's cash
// invoices with what was received on each, and the marking of an invoice as
// received, which writes `hyprec` (amount) and `hypdate` (date) on the
// invoice header itself. The screen `invcash_recpay` shows and edits the
// list; everything it stores goes through storeReceipt.
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::inv {

enum class ReceiptFilter { Pending, Received, All };

struct CashListQuery {
  std::string book;            // bkcode21 of the browser
  std::string from, to;        // yyyymmdd, inclusive
  long billFrom = 1, billTo = 999999;
  ReceiptFilter filter = ReceiptFilter::Pending;
};

// One row of the work list `multidata`.
struct CashRow {
  std::string unq;
  std::string masname, mascity;
  double hyprec = 0;
  std::string hypdate;  // yyyymmdd, blank when none
  double netamt = 0;
  std::string bn;       // as stored, without surrounding blanks
  std::string bndt;     // dd/mm/yyyy
  std::string date;     // yyyymmdd
  bool recyn = false;
};

struct CashTotals {
  Amount billed, received;
  Amount due() const { return billed - received; }
};

// The numeric value of a bill number: its leading digits after leading
// blanks ("12A" is 12; "A12" is 0).
long billNumberValue(std::string_view bn);

// The range check of the list: "Bill Upto Invalid" or "Date Upto Invalid"
// (the first that applies), blank when the ranges are sound.
std::string cashListRangeError(const CashListQuery& query);

// The cash invoices (`cscr` 2) of the book, of every branch, dated within
// the range, whose bill number's value lies within the bill range, filtered
// by what was received, in the order of date then bill number. The caller
// checks the ranges first (an unsound range gives an empty list).
std::vector<CashRow> cashInvoices(Session& session, const CashListQuery& query);

CashTotals cashTotals(const std::vector<CashRow>& rows);

// The F10 mark: the row's tick set, its received amount becomes the bill
// amount and its received date the bill date.
void markReceived(CashRow& row);

enum class ReceiptStore { Stored, NotAuthorized, DateLocked, Missing, Cancelled };

// Writes the row's received amount (rounded to two decimals) and date to
// the invoice header with the row's key, after the edit-rights check for
// `menuid`. The header is locked from the check of its date to the write and
// read again under the lock; a header dated on or before the inventory lock
// date `INVTLOCKDT` is not changed and the user is told so after the lock
// is let go. A ticked row is first marked received (see markReceived).
ReceiptStore storeReceipt(Session& session, std::string_view menuid, CashRow& row);

// The print of the list: `columns` are the grid's visible columns in their
// current order, each the field name of `multidata` and its on-screen width.
struct PrintColumn {
  std::string field;    // "bn", "bndt", "netamt", "masname", "mascity", "recyn", "hypdate", "hyprec"
  std::string heading;
  int width = 0;        // on screen
};
// The head of a grid's print: the heading, one row of the columns'
// headings, each column three quarters of its width on screen, the six
// title rows repeated on every page and frozen; the lines follow through
// pg_line.
void printGridHead(report::xmlobj& xmlobj, const std::string& heading, const std::string& orientation,
                   const std::vector<PrintColumn>& columns);
// The default grid columns, in their first order.
std::vector<PrintColumn> cashGridColumns();
// The heading fixed when the screen opens.
std::string cashListHeading(std::string_view from, std::string_view to);
// Fills `xmlobj` with the report (landscape, six rows frozen and repeated);
// the caller writes it with xmlshow.
void printCashList(report::xmlobj& xmlobj, const std::string& heading,
                   const std::vector<PrintColumn>& columns, const std::vector<CashRow>& rows);

}  // namespace orv::programs::inv

#pragma once
// The cash and bank book table `tcbl`: voucher keys, the writer of a
// voucher's rows, book balances and the running balances the book browser
// leaves in its rows. (The automatic rows that documents post are written
// by farepl; the posting cash book is chosen by postingCashBook.)
//
// Several seats share the table: a voucher is numbered and appended under
// one holding of the table lock, so two seats never give out one key.
#include <string>
#include <string_view>
#include <vector>

#include "engine/table.h"
#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::posting {

// The next voucher key of the whole table (all books): the highest key made
// of six digits, rows marked deleted included, plus one, zero filled, raised
// again while a row (deleted or not) holds it. "000001" for an empty table.
// Keys beginning with a blank (rows posted from documents) never count.
// REQUIRES: the caller holds the table lock of `tcbl`.
std::string nextVoucherKey(engine::Table& tcbl);
// `count` distinct keys from nextVoucherKey on, none held by a row (for
// the several rows that one posting numbers at once). REQUIRES: the lock
// of `tcbl`, held until the rows are appended.
std::vector<std::string> nextVoucherKeys(engine::Table& tcbl, std::size_t count);

// One row of a voucher; `amt` positive for a receipt into the book, negative
// for a payment. `cd` is set from the sign.
struct VoucherRow {
  std::string f_mbook, f_mas, date;  // date yyyymmdd
  Amount amt;
  double vn = 0;  // the voucher number
  std::string desa{}, desb{}, des3{}, des4{};
  std::string f_mbrnch = "000000";
};

// Numbers a new voucher and appends its rows (one, or two for a contra)
// with that key under one holding of the table lock of `tcbl`; returns the
// key. A lock the seat already held stays held.
std::string appendVoucher(Session& session, const std::vector<VoucherRow>& rows);

// The balance of a book at a date: the sum of `amt` of its rows dated on
// or before `date` (yyyymmdd), all branches, opening row included. Positive:
// money in hand or in the bank. The book account's ledger balance is its
// negation.
Amount bookBalance(Session& session, std::string_view book, std::string_view date);

// The browser's refresh of one book: each row's `cd` from the sign of its
// amount, and `bal` the running sum of `amt` in the order date, side ("C"
// before "D"), key. `branch` blank takes every branch (bank books), else the
// rows of that branch only (cash books). With `clearedOnly` only rows with a
// clearing date take part, in the order clearing date, side, key.
void writeRunningBalances(Session& session, std::string_view book, std::string_view branch,
                          bool clearedOnly = false);

}  // namespace orv::programs::posting

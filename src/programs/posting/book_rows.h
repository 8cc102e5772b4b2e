#pragma once
// One cash or bank book's rows with their running balances, worked out in
// memory. The book print, the book browser and the negative cash list all
// read balances from here; nothing is written into the shared `tcbl`, so
// one seat's view never changes the balances another seat is looking at.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/fixed_text.h"
#include "lib/session.h"

namespace orv::programs::posting {

// One row of a book, as its print and registers read it. The narration
// lines are not carried: most uses of a book's rows (balances, the period's
// rows, totals) never show them; bookNarrations reads them for the rows
// printed.
struct BookRow {
  // Codes and dates in place: a busy book runs to hundreds of thousands of rows.
  FixedText<8> date;     // yyyymmdd
  FixedText<1> cd;       // as stored: "C", "D", or blank on an opening row
  FixedText<9> unq;      // voucher key
  FixedText<6> account;  // counter account (another book's own account ends "BBB")
  FixedText<6> branch;
  std::int64_t vn = 0;  // voucher, receipt or cheque number
  Amount amt;           // receipt (deposit) positive, payment (withdrawal) negative
  Amount disc, intrs, commi, tds;
  std::uint32_t recno = 0;
  long que = 0;         // position in the book's order, from 1
  Amount bal;           // the running balance after this row
};

// Every row of `book` of `branch` (blank: every branch) in the order of the
// `date` tag (date, stored side, voucher key; rows of equal key in the
// order they were written), each with its position and the running sum of
// `amt` up to and including it. Reads without locks; writes nothing.
std::vector<BookRow> bookRows(Session& session, std::string_view book, std::string_view branch);

// A row's four narration lines (desa, desb, des3, des4), trimmed.
using BookNarration = std::array<std::string, 4>;

// The narrations of `rows` (rows bookRows gave, any of them, in any order),
// by their place in `rows`: one pass over their records, in parts on
// threads. A record that no longer holds its row (its key or date no longer
// the row's) gives blank lines, never another row's text.
std::vector<BookNarration> bookNarrations(Session& session, std::span<const BookRow> rows);
std::vector<BookNarration> bookNarrations(Session& session, const std::vector<BookRow>& rows);

// The first row of `rows` dated on or after `from`; rows.size() when none.
std::size_t firstOnOrAfter(const std::vector<BookRow>& rows, std::string_view from);

}  // namespace orv::programs::posting

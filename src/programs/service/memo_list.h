#pragma once
// What the memo browser reads of the memo tables: the book's memos (all
// branches) in date and number order, the list of vouchers, a memo's line
// list with its "Total", and a line's serial rows. Reads only.
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/inv/browser_actions.h"
#include "programs/inv/document_context.h"

namespace orv::programs::service {

// Every memo of the context's book, of all branches, ordered by `date` and
// then by the stored (right-aligned) `bn`, ties in record order. `number`
// holds `bn` as stored, so the browser's finds work on it.
std::vector<inv::ListedDocument> memoList(Session& session, const inv::DocumentContext& context);

// One row of the list of vouchers: the memos whose party is in the account
// master, in the memo list's order.
struct MemoVoucher {
  std::string unq, date, bn, party;
  Amount netamt;
};
std::vector<MemoVoucher> memoVouchers(Session& session, const inv::DocumentContext& context);

// The memo's line list as the browser shows it.
struct MemoLineList {
  std::vector<std::string> headings;
  std::string widths;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> keys;  // each row's `eunq`
  Decimal total;                  // the listed lines' quantities, without sign
};
// A line is listed when its make, product, tax category, unit and pack are
// in their masters; a party of the goods not in the account master shows an
// empty "Party" and the line is still listed and counted. Ordered by make
// name, then (business types 4 and 5) item code, product name and `eunq`.
// `qtyDecimals` outside 0..5 counts as 5.
MemoLineList memoLines(Session& session, const inv::DocumentContext& context, std::string_view unq, int busstype,
                       int qtyDecimals);

// The serial rows of line `eunq`: serial text, second number and quantity
// (five places), ordered by serial text and `erunq`.
std::vector<std::vector<std::string>> memoSerials(Session& session, const inv::DocumentContext& context,
                                                  std::string_view eunq);
// The same rows with each row's key (`erunq`) and serial code (`f_mbatch`),
// as the serial capture works on them.
struct MemoSerialList {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> keys, serials;
};
MemoSerialList memoSerialList(Session& session, const inv::DocumentContext& context, std::string_view eunq);

// A memo number as stored: the number right-aligned in ten characters
// (25 -> eight blanks and "25").
std::string storedMemoNumber(long number);
// The number proposed for a new memo of the book: the number of the book's
// last memo (latest date, on it the highest `bn`) + 1; 1 for an empty book.
long proposedMemoNumber(Session& session, const inv::DocumentContext& context);

}  // namespace orv::programs::service

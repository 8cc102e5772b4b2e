#pragma once
// Saving and deleting cash and bank vouchers: the company's settings,
// special accounts and the chosen accounts' flags filled into the input,
// the plan of voucher_plan.h checked and written by applyPlan in one unit
// under the locks, and a refusal told as the entry screen shows it.
#include <cstdint>
#include <optional>
#include <string>

#include "lib/session.h"
#include "programs/vouchers/voucher_fields.h"
#include "programs/vouchers/voucher_plan.h"

namespace orv::programs::vouchers {

// A voucher as its row in one book stores it (for editing).
struct StoredVoucher {
  std::string book, key, account, date, chequeDate, clearingDate, agent, branch, tdsAccount, discountAccount;
  std::string narration[4];
  std::int64_t number = 0;
  bool receipt = true;  // the row's amount is zero or more
  Amount amount, discount, interest, commission, tds;
  std::string bank;
  std::string pstunq;  // set on a row another entry posted (a work chart's advance)
};

// The voucher `key` as its row of `book` holds it; std::nullopt when the
// book has no row of that key.
std::optional<StoredVoucher> readVoucher(Session& session, const std::string& book, const std::string& key);

// Fills what the company decides: the settings (FIFO, DISCINCBJ,
// INT_LESPST, ACCTLOCKDT), the discount, interest and commission accounts,
// the names of the chosen accounts, the account's bill-wise and
// instalment flags with its unpaid instalments, a contra's other book's
// branch, and for an edited voucher its stored date and account.
void fillFromCompany(Session& session, VoucherInput& in);

struct VoucherSave {
  std::string key;      // the ledger key written (book + voucher key), empty when refused
  std::string refusal;  // the message shown, empty when saved
  bool saved() const { return refusal.empty(); }
};

inline constexpr const char* kNotAuthorized = "You are not authorized";

// The menu id whose rights guard the vouchers of `book`: "bankbk" for a
// bank book, "cashbk" for the cash book.
inline const char* voucherMenuId(const std::string& book) { return isBankBook(book) ? "bankbk" : "cashbk"; }
inline constexpr const char* kNoBook = "Book not found";
inline constexpr const char* kAmountTooLarge = "Amount beyond 99999999.99 not acceptable";
inline constexpr std::int64_t kLargestNumber = 9999999;  // the seven digits of `vn`
// The most an amount field (N12.2) holds with either sign: the rows store
// the voucher's figures as debits and credits.
inline constexpr Amount kLargestAmount = Amount::fromPaise(9999999999);

// Fills `in` from the company and writes the voucher; nothing is written
// when it is refused: without the add ("136", a new voucher) or edit
// ("146") right of `menuid` (kNotAuthorized, after the rights message); a
// date that is no real day of the open year; a book that is not there
// (kNoBook); a number or an amount wider than its field; the save's
// messages, a ledger row without account, a bill settled meanwhile ("Bill
// ... settled meanwhile, adjust again"), one that is not there or settled
// beyond what is open of it.
VoucherSave saveVoucher(Session& session, VoucherInput in, std::string_view menuid);

// Deletes the voucher `key` of `book` with its ledger, outstanding and
// instalment rows; refused without the delete right ("1") of `menuid`, and
// when its date is locked.
VoucherSave deleteVoucher(Session& session, const std::string& book, const std::string& key,
                          std::string_view menuid);

// The account's current balance: its opening balance for `branch` plus its
// ledger rows of that branch dated on or before `date`, credit positive. A
// book's own account (book code + "BBB", the counter account of a contra)
// has no ledger rows: its balance is that book's rows, all branches, as the
// ledger sees them (money in the bank is a debit).
Amount currentBalance(Session& session, const std::string& account, const std::string& branch,
                      const std::string& date);
// "1234.50 CR" / "1234.50 DR" / "0.00".
std::string balanceCaption(const Amount& balance);

}  // namespace orv::programs::vouchers

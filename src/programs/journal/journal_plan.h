#pragma once
// A journal voucher of book "J01" planned in memory: the ledger rows of all
// its lines (a main row per line and a pair of rows for each line's
// discount, TDS and interest) and, when a line's bill-to-bill adjustment
// changes, that line's allocations in the bill-wise outstanding table.
//
// The planner is pure: it reads no table. The save, a line delete and the
// ledger rebuild call it on the voucher's lines as `tjll` holds them, and
// applyPlan writes the result in one unit.
//
// Amounts are exact and signed, credit positive. A line's side is "C" when
// its amount is above zero, else "D"; the discount, TDS and interest rows of
// a line keep that side in `cd` whatever the sign of their own amount.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "programs/posting/posting_plan.h"

namespace orv::programs::journal {

inline constexpr const char* kJournalBook = "J01";
// The key a new voucher has until its first line is saved.
inline constexpr const char* kNewVoucher = "new unq";

// One line of a voucher (a row of `tjll`).
struct JournalLine {
  std::uint32_t recno = 0;  // the stored row; 0 for a line not yet stored
  std::string account;      // `f_mas`
  std::string accountName;  // the narration of the line's contra rows
  Amount amt;               // signed: below zero debit, above zero credit
  std::int64_t vn = 0;      // `vn`: 0 unless another writer filled it
  Amount disc, intrs, tds;  // unsigned, from the bill adjustment
  std::string discac, tdsac;
  std::string narration[4];
  std::string copy;         // "1" on the depreciation voucher's lines
  bool credit() const { return amt.positive(); }
  std::string side() const { return credit() ? "C" : "D"; }
};

// A voucher: the key, date, daily number and branch its lines share, and
// the lines in the order they were stored.
struct JournalVoucher {
  std::string key;   // six digits
  std::string date;  // yyyymmdd
  std::int64_t dvn = 0;
  std::string branch;
  std::vector<JournalLine> lines;
  Amount total() const;  // zero when the voucher balances
};

// The company's accounts and setting the rows use.
struct JournalAccounts {
  bool chooseDiscountAccount = false;  // DISCINCBJ: a line's own `discac`
  std::string discount;                // cddisc
  std::string interest;                // cdintr
  std::string tds;                     // tdsac1: a TDS line without its own account
};

// The allocations of one line replaced by a save: the voucher's `olgr`
// rows of `accounts` (the line's account, and the account it had before an
// edit changed it) go, and `settlements` are written under the voucher's key.
struct BillChange {
  std::vector<std::string> accounts;
  std::vector<posting::SettlementRow> settlements;
};

// "J01" + the voucher key: the ledger and outstanding key of a voucher.
std::string journalLedgerKey(const std::string& voucherKey);

// The plan of posting `voucher` again: its earlier ledger rows go and the
// rows of every line are written, in line order, each dated and branched as
// the voucher; with `bills` that line's allocations are replaced. A refused
// plan (a contra row without account) carries the message in `refusal`.
posting::PostingPlan planJournal(const JournalVoucher& voucher, const JournalAccounts& accounts,
                                 const BillChange& bills = {});

// The plan of removing the voucher `voucherKey` whole: its ledger and
// outstanding rows, whatever their account.
posting::PostingPlan planJournalRemoval(const std::string& voucherKey, const std::string& date,
                                        const std::string& branch);

}  // namespace orv::programs::journal

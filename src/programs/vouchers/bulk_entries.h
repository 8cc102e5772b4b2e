#pragma once
// Bulk recurring entries: a series of ordinary cash or bank vouchers for one
// account over a period (a payment every day, a payment once a month on a
// fixed or random day, or a receipt once a month), each planned as a hand
// voucher without discount, interest or TDS and written with the others in
// one unit under one holding of the locks.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::vouchers {

struct BulkEntryInput {
  std::string account;
  std::string from, to;  // yyyymmdd
  char postingType = 'D';  // 'D' day wise, 'M' monthly
  std::string firstMonthFrom, firstMonthTo;  // yyyymmdd or blank
  Amount amount;          // taken without sign
  char kind = 'P';        // 'R' receipt, 'P' payment
  char amountType = 'F';  // 'F' fixed, 'V' variable (90% to 110%)
  std::string book;
  std::string narration1, narration2;
  std::string branch;
};

// One voucher of the series: its date and signed amount (a receipt above
// zero, a payment below).
struct BulkVoucher {
  std::string date;  // yyyymmdd
  Amount amount;
};

// The draws of a series. Seeded, so a test fixes the series.
class BulkDraws {
 public:
  explicit BulkDraws(std::uint64_t seed) : engine_(seed) {}
  // A whole number of rupees nearest a value drawn uniformly between 90%
  // and 110% of `amount` (drawn to the paisa).
  Amount variable(const Amount& amount);
  // The day nearest a value drawn uniformly between `low` and `high`.
  int day(int low, int high);

 private:
  std::mt19937_64 engine_;
};

// The dates and amounts of the series, before any check against the year
// or the lock date. Receipts fall every month on the start day (the first
// month's first date, else the From date), at least once; months without
// that day get none. Day-wise payments fall on every date from From to To,
// at least once. Monthly payments fall once a month from From's month to
// To's, on the first month's last day when its two days are one apart or
// equal, else on a day drawn between them; a day past a month's end falls on
// its last day; a last day below the first makes no voucher.
std::vector<BulkVoucher> bulkSeries(const BulkEntryInput& in, BulkDraws& draws);

struct BulkEntryResult {
  int written = 0;
  std::string refusal;  // the message shown, empty when written
  // Where the screen puts the focus after a refusal: "from", "amount",
  // "account", "book"; empty otherwise.
  std::string focus;
  std::string lastKey;  // the ledger key of the last voucher written
};

// Checks the user's right and the screen's values (the lock date against the From date, a zero
// amount, no account, no book: the screen's messages), makes the series,
// refuses it naming the first date outside the financial year or on or
// before the accounts lock date, and writes every voucher in one unit,
// numbered under the `tcbl` lock held for the whole series. A series of no
// voucher writes nothing and says so.
// The user needs the add right ("136") of `menuid` ("blkentry").
BulkEntryResult smexprep(Session& session, const BulkEntryInput& in, BulkDraws& draws, std::string_view menuid);

}  // namespace orv::programs::vouchers

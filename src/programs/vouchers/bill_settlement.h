#pragma once
// Bill-to-bill settlement: one voucher line's amount spread over the open
// bills of one account. The work table is an object the voucher line owns
// until the save (opening the screen again shows it as it was left); it
// writes nothing to the outstanding table. At the save its adjusted rows
// become the voucher's settlement rows, each carrying the open amount the
// bill was seen with, which the writer checks again under the `olgr` lock.
//
// Amounts are exact and signed, credit positive, as in `olgr`.
#include <optional>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/posting/posting_plan.h"

namespace orv::programs::vouchers {

struct BillWorkRow {
  std::string account, bndt, bn;  // the bill's identity (`bn` as stored)
  std::string date, unq;          // from the bill's first row
  Amount open;                    // the bill's open amount without this voucher
  Amount recamt, disc, intr, tds;  // this voucher's adjustment, signed
  bool adjusted = false;          // `idxkey` "1"
  bool onAccount() const;         // the "On A/c" row (a bill number beginning with ON)
  // "C" for a positive open amount, "D" for a negative one, blank at zero.
  std::string side() const;
};

// One outstanding row as the work table reads it.
struct OutstandingRow {
  std::string account, bndt, bn, idxkey, date, unq, branch;
  Amount amt, disc, intr, tds;
};

struct BillWorkRequest {
  bool receipt = true;      // the amount credits the account
  Amount amount;            // the amount to spread, positive (A - K)
  std::string account;
  std::string asOn = "99991231";
  bool adding = true;
  std::string voucherKey;   // the voucher's outstanding key (book + key)
  std::string branch;       // the working branch
};

// What F3 proposes on a bill.
struct Proposal {
  Amount amount;  // unsigned
  char side = 'C';
};

// The figures proposed on leaving the amount or side of a bill.
struct Figures {
  Amount discount, interest, tds;
  Amount maxDiscount, maxInterest, maxTds;
  std::string message;  // "Bill amount is already CREDIT" / "... DEBIT", or empty
};

class BillWork {
 public:
  // Builds the work table from `rows` (the account's outstanding rows in
  // the order of the `date` tag): the rows of the branch dated on or before
  // the as-on date, this voucher's own rows left out when editing, grouped
  // one row per bill with its open amount; bills open at zero dropped; an
  // "On A/c" row added when none is left; then, when editing, this
  // voucher's own adjustments put back on their bills.
  static BillWork build(const BillWorkRequest& request, const std::vector<OutstandingRow>& rows);
  // The same, reading `olgr` (unlocked, as the screen reads it).
  static BillWork read(Session& session, const BillWorkRequest& request);

  const BillWorkRequest& request() const { return request_; }
  // The line's amount changed before the save: the adjustments made stay,
  // and the exit check asks them to add up to the new amount.
  void setAmount(const Amount& amount) { request_.amount = amount.magnitude(); }
  const std::vector<BillWorkRow>& rows() const { return rows_; }
  // The amount to adjust, signed: + for a receipt, - for a payment.
  Amount toAdjust() const;

  // F3 on row `i`: the bill's adjustment when it has one, else the
  // remainder of the amount (on "On A/c" whole, on a bill at most its open
  // amount), on the side the voucher takes.
  Proposal propose(std::size_t i) const;
  // Leaving the amount or side with `amount` (unsigned) on `side`.
  // `noDiscountProposed` is installation KQ1113 (the maximum stays).
  Figures figures(std::size_t i, const Amount& amount, char side, bool noDiscountProposed) const;
  // Saves the adjustment of row `i`; returns the refusal, empty when
  // saved: "Only C or D Allowed, C=Credit,D=Debit", "Maximum Discount "
  // + maximum, "Maximum Interest " + maximum, and "Maximum TDS " + maximum
  // (a bill is never settled beyond what amount and discount leave of it).
  std::string adjust(std::size_t i, const Amount& amount, char side, const Amount& discount, const Amount& interest,
                     const Amount& tds);
  // "Amount Not Adjusted Completly " while the adjustments do not add up to
  // the amount to the paisa, else empty.
  std::string exitRefusal() const;

  // Sums over the table, signed.
  Amount adjustedTotal() const;
  Amount discountTotal() const;
  Amount interestTotal() const;
  Amount tdsTotal() const;
  Amount openTotal() const;  // the unsigned open amounts added up

  // The voucher's settlement rows: the rows with an adjustment (amount,
  // discount, interest and TDS not all zero), each with the open amount it
  // was seen with (the "On A/c" row unchecked).
  std::vector<posting::SettlementRow> settlements() const;

 private:
  BillWorkRequest request_;
  std::vector<BillWorkRow> rows_;
};

}  // namespace orv::programs::vouchers

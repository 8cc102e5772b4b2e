#pragma once
// What the instalment view shows after a voucher of an instalment account
// is saved: the account's instalments that were unpaid before the voucher,
// with what this voucher allocated to each, and their bills. Read only.
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::vouchers {

struct InstalmentLine {
  std::string date;   // the instalment's date, yyyymmdd
  std::string bn;     // the bill's number
  Amount amount;      // instamt
  int lpdays = 0;     // days from the instalment's date to the voucher's
  Amount paid;        // received before this voucher
  Amount due;         // amount - paid
  Amount received;    // allocated by this voucher
};

struct InstalmentBill {
  std::string bn, date;  // bndt
  Amount amount, downPayment, instalment, lateFee, received, due;  // netamt, downpay, instamt, latefee, recamt, netdue
  std::string product;   // the bill header's `desa`
};

struct InstalmentView {
  std::vector<InstalmentLine> lines;  // in instalment date, key order
  std::vector<InstalmentBill> bills;
  Amount totalAmount, totalPaid, totalDue, totalReceived;
  Amount receipt;  // the voucher's own amount ("Receipt Amount")
};

// The view of the voucher whose ledger key is `voucherKey` (book code +
// voucher key) for `account`; empty when the company keeps no instalments.
InstalmentView instalmentView(Session& session, const std::string& account, const std::string& voucherKey);

}  // namespace orv::programs::vouchers

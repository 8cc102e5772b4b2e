#pragma once
// The demo company's instalment sales: a customer kept as an instalment
// account, two credit invoices of the sales book made out to it, each with
// its monthly schedule made at the schedule's Save (the last instalment
// edited so the instalments add up to the due, as a user does), and a cash
// receipt of the customer saved through the voucher save, which applies it
// to the oldest instalments. A rebuild of the account then finds nothing
// to change.
#include <string>

namespace orv::programs::vouchers {

struct DemoInstalments {
  std::string account;                  // the instalment customer
  std::string firstBill, secondBill;    // the invoices' keys
  std::string receiptKey;               // ledger key of the receipt
  int instalments = 0;                  // rows of the two schedules
  int allocations = 0;                  // allocation rows after the receipt
  std::size_t rebuildWrites = 0;        // what the rebuild changed (0 when the figures agree)
  std::string refusal;                  // blank when all was saved
};

// Adds them to the demo installation in `dir` (after its documents and vouchers).
DemoInstalments postDemoInstalments(const std::string& dir);

inline constexpr const char* kDemoInstalmentAccount = "Q00001";

}  // namespace orv::programs::vouchers

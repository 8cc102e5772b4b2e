#pragma once
// The cash and bank side of the demo company: interest, TDS and bank
// commission accounts, the books' opening balances (against capital), one
// customer whose dues are followed bill by bill, and four vouchers posted
// through the voucher save: a cash receipt with discount, a bank receipt
// against two invoices, a bank payment with commission and TDS, and a
// contra from the cash book into the bank; and the shop's monthly rent,
// paid from the cash book as a series of the bulk entries.
#include <string>

namespace orv::programs::vouchers {

struct DemoVouchers {
  int vouchers = 0;   // saved
  std::string refusal;  // the first refused save, empty when all were saved
  std::string billWiseParty;  // the customer followed bill by bill
  std::string bankReceiptKey;  // ledger key of the bank receipt
  int rentVouchers = 0;  // the monthly rent series (of `vouchers`)
};

// Adds them to the demo installation in `dir` after its documents
// (accounts::postDemoDocuments).
DemoVouchers postDemoVouchers(const std::string& dir);

}  // namespace orv::programs::vouchers

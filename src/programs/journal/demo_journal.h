#pragma once
// The journal of the demo company: two vouchers saved a line at a time
// through the journal save, as the entry screen saves them. One sets a rate
// difference allowed to the customer followed bill by bill against its
// oldest open invoice, the rest of that invoice taken as discount; the
// other books a supplier's freight bill; a third buys furniture, a fixed
// asset with an opening balance and depreciation rates, beside the
// depreciation account.
#include <string>

namespace orv::programs::journal {

struct DemoJournal {
  int vouchers = 0;
  std::string refusal;         // the first refused save, empty when all were saved
  std::string settlementKey;   // the voucher key of the first one
  std::string assetKey;        // the furniture's purchase
};

// Adds them to the demo installation in `dir` after its cash and bank
// vouchers (vouchers::postDemoVouchers).
DemoJournal postDemoJournal(const std::string& dir);

}  // namespace orv::programs::journal

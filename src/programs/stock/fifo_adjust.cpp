#include "programs/stock/fifo_adjust.h"

#include <utility>

namespace orv::programs::stock {

FifoSettlement genfifoadj(std::vector<FifoBill> bills, std::vector<FifoReceipt> receipts) {
  FifoSettlement out;
  for (FifoBill& b : bills) b.amt = b.amt.magnitude();
  std::size_t current = 0;
  std::size_t r = 0;
  for (; r < receipts.size(); ++r) {
    const FifoReceipt& receipt = receipts[r];
    Amount left = receipt.amt.magnitude();
    while (!left.isZero() && current < bills.size()) {
      FifoBill& b = bills[current];
      const Amount open = b.amt - b.adjamt;
      if (open > left) {
        out.adjustments.push_back({b.rc, left, receipt.date, receipt.desa});
        b.adjamt += left;
        left = Amount();
      } else {
        // The bill is settled to the paisa; the next one becomes current.
        out.adjustments.push_back({b.rc, open, receipt.date, receipt.desa});
        b.adjamt += open;
        left -= open;
        ++current;
      }
    }
    if (!left.isZero()) {
      // The bills ran out: this receipt's remainder and every later receipt
      // whole become advances, in list order.
      out.advances.push_back({receipt.date, receipt.desa, -left});
      for (++r; r < receipts.size(); ++r)
        out.advances.push_back({receipts[r].date, receipts[r].desa, -receipts[r].amt.magnitude()});
      break;
    }
  }
  out.bills = std::move(bills);
  return out;
}

}  // namespace orv::programs::stock

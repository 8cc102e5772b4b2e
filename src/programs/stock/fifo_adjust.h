#pragma once
// Receipts settled against bills first in, first out: each receipt pays the
// oldest bill still open, in the order of the two lists, one adjustment a
// payment; what the receipts hold beyond the last bill becomes advance
// rows. Pure: the caller gives both lists in settlement order.
#include <string>
#include <vector>

#include "lib/amount.h"

namespace orv::programs::stock {

struct FifoBill {
  long rc = 0;  // the bill's sequence number, which adjustments name
  std::string date, desa;
  Amount amt;     // the bill; made a magnitude (callers pass debits negative)
  Amount adjamt;  // paid so far
};

struct FifoReceipt {
  std::string date, desa;
  Amount amt;  // made a magnitude
};

struct FifoAdjustment {
  long linkrc = 0;  // the bill paid
  Amount amt;       // paid to it by the receipt (positive)
  std::string date, desa;  // the receipt's
};

// An advance: a receipt's amount left after the last bill (negative, as the
// bills list holds it), with that receipt's date and description.
struct FifoAdvance {
  std::string date, desa;
  Amount amt;
};

struct FifoSettlement {
  std::vector<FifoBill> bills;  // every amt positive, adjamt from 0 to amt
  std::vector<FifoAdjustment> adjustments;  // in the order made
  std::vector<FifoAdvance> advances;        // in receipt order, after the bills
};

FifoSettlement genfifoadj(std::vector<FifoBill> bills, std::vector<FifoReceipt> receipts);

}  // namespace orv::programs::stock

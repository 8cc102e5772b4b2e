#pragma once
// The due challan list of one product (`duechallan`): the rows a salesman
// has taken out on sales challans and that are not billed yet, from which
// the sales invoice's line entry bills some. Ticks are the seat's own,
// held in memory while the list is open: the shared challan rows are never
// written by the list, so two seats never see each other's ticks and no
// tick is left behind.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::inv {

// One due row: a challan line (`topenl`), or for a product kept per serial
// a challan serial row (`topnld`) with its serial.
struct DueChallanRow {
  std::string eunq;       // the challan line
  std::string erunq;      // the challan serial row (serial-wise products)
  std::string batch;      // `f_mbatch`
  std::string serial;     // the serial's text (`mbatch.batch`)
  std::string reference;  // the serial's `rsn`
  std::string date;       // yyyymmdd
  std::string psno;       // challan number
  Decimal pending;        // qty + qtyf - sqty: charged and free goods still due
  Decimal free;           // of `pending`, the free goods
};

// What a challan row has still to bill: it took `qty` charged and `qtyf`
// free goods out, and `sqty` counts the goods (charged and free) billed from
// it. Billing takes the charged goods first, the free goods last.
struct ChallanDue {
  Decimal charged, free;
  Decimal total() const { return charged + free; }
};
ChallanDue challanDue(const Decimal& qty, const Decimal& qtyf, const Decimal& sqty);

struct DueChallans {
  std::string caption;  // "Due Challan List :" and the product's name
  bool lotwise = false;
  std::vector<DueChallanRow> rows;
};

// Whether a challan row (its `f_mbrnch` as stored) may be billed at the
// working branch: a row of that branch, or of older data without one.
bool billedAtWorkingBranch(Session& session, std::string_view storedBranch);

// The unbilled rows of the product issued to the salesman at the working
// branch (a challan of another branch is billed there): serial rows by
// serial text for a product kept per serial, else challan lines by date.
// Tables by alias: prd, topenl, topnld, BATCH (those not open give none).
DueChallans dueChallans(Session& session, std::string_view product, std::string_view salesman);

// Whether the salesman has an unbilled challan row of the product.
bool hasDueChallan(Session& session, std::string_view product, std::string_view salesman);

// The seat's ticks, by the row's key (`erunq` for serial rows, `eunq` else).
class ChallanTicks {
 public:
  void toggle(const std::string& key);
  bool ticked(const std::string& key) const { return keys_.count(key) != 0; }
  bool empty() const { return keys_.empty(); }

 private:
  std::set<std::string> keys_;
};
std::string tickKey(const DueChallans& list, const DueChallanRow& row);

// What "Add to Invoice" hands back: every ticked row, each with its own
// challan line (and serial row), in list order; with none ticked, a
// product not kept per serial hands back the row under the cursor
// (`cursor`, -1 none) and a serial-wise product nothing (quantity 0).
std::vector<DueChallanRow> challanPicks(const DueChallans& list, const ChallanTicks& ticks, int cursor);

// The list's pending figure, five characters wide.
std::string pendingText(const Decimal& pending);

}  // namespace orv::programs::inv

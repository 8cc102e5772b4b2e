#pragma once
// Transfers of shares into or out of a demat account without a broker's
// bill (documents of type "I" and "O"): the header save and the totals
// step. Lines are saved and deleted through the bill's own line saves
// (share_bills.h), whose totals step runs the transfer's for these types.
// Transfers are never posted to the ledger.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/session.h"
#include "programs/shares/share_bills.h"

namespace orv::programs::shares {

inline constexpr const char* kNoRecordAdded = " No Record Added !! Please Confirm ";
inline constexpr const char* kEntryCompleted = " Entry Completed !! Press OK ";

struct TransferHeaderEntry {
  std::string demat, type;  // `f_smbook`; "I" or "O"
  std::int64_t slno = 0;    // the serial shown (kept on an edit)
  std::string date;         // yyyymmdd
  std::string party;        // `f_mas`: an account of the account master
  bool opening = false;     // "Op.Stock" "YES"
  std::string branch;       // `f_mbrnch` of a new document
};

struct TransferSaved {
  std::string unq;
  std::int64_t slno = 0;  // on an add, the serial drawn under the lock
};

// Saves a transfer's header: `unq` blank adds one, its serial drawn again
// (the highest of the demat account and type + 1) and its key drawn under
// the header table's lock, the row appended whole there; otherwise the row
// is rewritten, its serial and branch kept. nullopt when no key is free.
std::optional<TransferSaved> saveTransferHeader(Session& session, std::string_view unq,
                                                const TransferHeaderEntry& entry);

// The totals step of transfer `unq`, in one unit: the header's party,
// demat account, type, date and opening mark written into every line, the
// lines' amounts summed into `amt` and `netamt`. Nothing is posted.
TotalsRun transferTotals(Session& session, std::string_view unq);

}  // namespace orv::programs::shares

#pragma once
// The cash and bank duplicate entries: the lines of `tcbl` whose voucher key
// `unq` more than one line uses. Only lines of parties count (a book's own
// line, account book code + "BBB", neither counts nor keeps a key from
// counting); every line of such a key is listed, in the book's date order
// (date, side, key).
//
// The repair, after the list was shown and the user agreed: a line that
// copies an earlier line of its key (book, account, amount, date, number
// and narration alike, as a second save of one voucher leaves it) goes with
// the ledger rows its save posted, so the kept voucher's ledger is one
// voucher's; the lines that differ are genuine vouchers two seats numbered
// alike, and move to keys of their own with their ledger and bill rows (the
// voucher renumbering). Before anything is deleted the listed lines are
// kept in the company folder's `backup/` as a dated table `cbkerrlst` and a
// workbook of the list.
//
// Named kill point (engine::crashStep): "cashduplicates:deleted" (the copies
// and their ledger rows deleted, the unit not committed).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::engine {
class Table;
}

namespace orv::programs::util {

// The keys used by more than one party line of `tcbl` (rows marked deleted
// aside), in key order. Reads the stored bytes only.
std::vector<std::string> duplicateCashKeys(engine::Table& tcbl);

struct CashDuplicateLine {
  std::uint32_t recno = 0;
  std::string unq, date, cd;  // date yyyymmdd
  std::string book, bookName, account, accountName;
  Amount amt;
  std::int64_t vn = 0;
  std::string desa, desb;
  bool copy = false;  // copies an earlier line of its key: deleted
};

struct CashDuplicates {
  std::vector<std::string> keys;
  std::vector<CashDuplicateLine> lines;  // every line of those keys, in date order
  int copies = 0;                        // lines that go
  int differing = 0;                     // keys left with more than one voucher (renumbered)
};

// Finds the duplicate lines of the open company; writes nothing.
CashDuplicates findCashDuplicates(Session& session);

// The question the screen asks before the repair (No preselected).
std::string duplicatesQuestion(const CashDuplicates& found);

// Writes the list as the workbook "Cash/Bank Error List": date dd/mm/yyyy,
// book name, party, payment or receipt, number, narration, a blank footer.
void printCashDuplicates(report::xmlobj& x, const CashDuplicates& found);

struct CashRepairResult {
  bool done = false;
  std::string message;          // a refusal
  int deleted = 0;              // copies deleted
  int ledgerRowsDeleted = 0;    // their ledger rows
  int renumbered = 0;           // vouchers moved to keys of their own
  std::filesystem::path backupTable, backupWorkbook;
};

// The repair of the lines found (see above): the backup, the copies' deletion
// in one unit, then the renumbering.
CashRepairResult repairCashDuplicates(Session& session, const CashDuplicates& found);

}  // namespace orv::programs::util

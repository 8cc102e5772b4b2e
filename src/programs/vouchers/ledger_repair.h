#pragma once
// Two repairs of the voucher and dues tables of the open company.
//
// The voucher renumbering gives a fresh key to every voucher of `tcbl` whose
// key another voucher also uses (a contra's two rows, paired by key, book
// pair and negated amount, are one voucher). The first voucher of a key in
// stored order keeps it; each of the others moves, in a unit of its own, to
// the next free key with everything filed under it: its `tcbl` rows, its
// ledger rows (found by planning the voucher again from its row), its bill
// settlements in `olgr` and its instalment allocations (`twslhr.cbjunq`). A
// book's opening row keeps its place and the book master's `unq` follows it
// when it moves; rows posted from documents are left alone. Killed between
// two vouchers, a second run completes what is left.
//
// The outstanding repair removes the `olgr` rows whose voucher or document
// is gone, looking each key up in its own table: the cash and bank books by
// book and key, the journal, purchase documents and notes, sales documents
// and notes, and sales challans ("SCH"). Keys of no book (opening bills,
// registration and on-road charges) are never removed.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/session.h"
#include "programs/posting/posting_plan.h"

namespace orv::engine {
class Table;
}

namespace orv::programs::vouchers {

struct RenumberResult {
  bool refused = false;  // another seat has one of the tables open
  std::string message;   // the refusal
  int renumbered = 0;    // vouchers moved to a new key
  int unmatchedLedgerRows = 0;  // planned ledger rows the old key did not hold
};

// The message a refusal shows.
inline constexpr const char* kProgramInUse = "Program Open or useing by another person";

RenumberResult updtcblunq(Session& session);

struct OutstandingRepairResult {
  bool refused = false;
  std::string message;
  int removed = 0;
};

OutstandingRepairResult upd_repairolgr(Session& session);

// The ledger rows the voucher row `recno` of `tcbl` stands for, as its save
// plans them (no settlement, allocation or lock date). Moves the table.
std::vector<posting::LedgerRow> plannedLedger(Session& session, engine::Table& tcbl, std::uint32_t recno);

}  // namespace orv::programs::vouchers

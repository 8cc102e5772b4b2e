#pragma once
// Which receipt paid which instalment, rebuilt from the ledger.
//
// An instalment account's dues are the instalments of its bills' plans and
// the debits made to it through cash, bank and journal vouchers (each such
// voucher key becomes a plan of one instalment due on its date); its
// receipts are the credits of those books (rows a document's save posted
// by itself left out) and of credit notes. Every receipt, by date then
// ledger key, is applied to the open instalments, the earliest due date
// first and of one date the lowest row key first; the voucher save applies
// a new receipt the same way (allocateInstalments over unpaidInstalments).
//
// Each account is rebuilt in one unit under the locks of the ledger and of
// the three instalment tables, taken before anything is read, so a voucher
// saved at the same moment either comes before the rebuild (and is read by
// it) or after it (and allocates over what it left). Rows that would be
// written as they stand are left alone: a second rebuild writes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/table.h"
#include "lib/amount.h"
#include "lib/session.h"
#include "programs/vouchers/voucher_plan.h"

namespace orv::programs::vouchers {

// The instalments of `account` with something open (instamt - recamt not
// zero), by due date, then row key. Allocations of the ledger key `key`
// are taken out of what each received, so an edited voucher is planned as
// if it were not saved. False when the company keeps no instalments or the
// account has no plan header of a non-zero amount.
bool unpaidInstalments(Session& session, const std::string& account, const std::string& key,
                       std::vector<UnpaidInstalment>& out);

// What one rebuild wrote: rows appended, changed or deleted, over the three
// tables, and the allocation rows the accounts hold afterwards.
struct RebuildCount {
  std::size_t written = 0;
  std::size_t allocations = 0;
  RebuildCount& operator+=(const RebuildCount& o) {
    written += o.written;
    allocations += o.allocations;
    return *this;
  }
};

// One cash, bank or journal debit of an instalment account: the voucher's
// ledger key, date and narration, and its amount without sign (the sum of
// the voucher's rows to the account, however many it has).
struct VoucherDebit {
  std::string key, account, date, narration;
  Amount amount;
};

// The rebuild of `account` with every ledger row of the account, or with
// those dated on or before `asOn` (yyyymmdd) when it is not blank. Throws
// LockCancelled when a lock wait is stopped (nothing written).
RebuildCount rebuildAccount(Session& session, const std::string& account, const std::string& asOn = "");

// The rebuild of one account with all its ledger rows, for the account the
// schedule entry works on.
RebuildCount ipost(Session& session, const std::string& account);

// The rebuild of each of `accounts` in the given order as on `asOn`
// (yyyymmdd), several accounts to a unit (each account whole in one), the
// counts added to `count`. A cancelled lock wait stops the run and rolls
// back the unit it fell in: returns how many accounts, from the first, were
// rebuilt and committed (all of them when none was cancelled).
std::size_t rebuildAccounts(Session& session, const std::vector<std::string>& accounts, const std::string& asOn,
                            RebuildCount& count);

// The orphan clean-up, then the rebuild of each of `accounts` (in the
// given order) as on `asOn` (yyyymmdd). Throws LockCancelled when a lock
// wait is stopped.
RebuildCount instpost(Session& session, const std::vector<std::string>& accounts, const std::string& asOn);

// Removes the plans of sales bills that are no longer in `twslh` (header,
// rows and allocations), and the rows whose header is gone with their
// allocations, in one unit. Voucher plans and carried plans stay.
RebuildCount instchk(Session& session);

// The plan of one voucher debit, written to the open tables: a header
// (key = the debit's ledger key, `netamt` = `dueamt` = `instamt` = the
// amount, one instalment, no down payment or late fee) and its one row
// due on the debit's date for the exact amount. `eunq` and `eiunq` are the
// keys to write it under. The caller holds both tables' locks in a unit.
void newadj(engine::Table& heads, engine::Table& lines, const VoucherDebit& debit, const std::string& eunq,
            const std::string& eiunq);

// The record numbers of the rows of `table` whose `field` (trimmed) is
// `value`: an account's through the tag led by the account, a key's through
// its tag.
std::vector<std::uint32_t> instalmentRows(engine::Table& table, const char* field, const std::string& value);

// The highest all-digit key of `field` over every row, deleted ones too
// (their slots keep the key taken), for drawing the next keys under the
// table's lock.
long highestKey(engine::Table& table, const char* field);
// `n` zero-filled to nine digits.
std::string nineDigits(long n);

}  // namespace orv::programs::vouchers

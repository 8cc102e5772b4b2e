#pragma once
// The account ledger of one account over a period, for one branch or all:
// the opening balance, every ledger row of the period with its running
// balance, the closing balance and the period's debits and credits, as the
// ledger screen shows them and the ledger print writes them.
//
// Read only: the running balances are worked out in memory for the caller
// and never written into the shared ledger rows, so one seat's view never
// changes what another seat's list shows.
//
// Also the temporary ledger lines of the ledger screen: pending challans
// ("SIP") and cash bills ("CSH"). They are worked out in memory and held by
// the seat's screen, which adds them to its own view and print; they are
// never written into the shared ledger, so no other seat's ledger, trial
// balance or dues ever sees them, and nothing is left behind by a seat that
// ends without closing the screen.
#include <string>
#include <vector>

#include "lib/session.h"
#include "programs/accounts/money.h"

namespace orv::programs::accounts {

struct LedgerScope {
  std::string account;  // account code
  std::string from, to; // yyyymmdd, both included
  // Branch Wise: the rows of `branch` and the account's per-branch opening;
  // All Branches (`branch` blank): every row and the company opening.
  std::string branch;
};

struct LedgerLine {
  std::uint32_t recno = 0;  // the ledger row
  std::string date;         // yyyymmdd
  std::string unq;          // ledger key
  Paise amt;            // negative debit, positive credit
  std::string desa, desb, des3, des4;
  Paise bal;            // running balance after the row
};

// A ledger line of the seat's own that is not a stored ledger row.
struct TemporaryLine {
  std::string account;  // account code
  std::string date;     // yyyymmdd
  std::string unq;      // "SIP" or "CSH" and the document's key
  Paise amt;        // negative debit, positive credit
  std::string desa;
  std::string branch;   // the working branch when the line was made
};
using TemporaryLines = std::vector<TemporaryLine>;

struct AccountLedger {
  Paise opening;
  std::vector<LedgerLine> lines;
  Paise closing;
  Paise debits;   // as a positive amount
  Paise credits;
};

// The account's year opening for the scope: `mas.opbal` for all branches,
// the `tmas` row of the account and branch (0 without one) for one branch.
Paise yearOpening(Session& session, const std::string& account, const std::string& branch);

// The ledger of the scope, rows in date and key order (rows of equal key in
// the order written). Seeks the account in the ledger's `code` order and
// reads only its rows; the ledger's order and position are kept. The
// `temporary` lines of the scope's account and branch are merged in by date
// and key, after stored rows of the same date and key (recno 0).
AccountLedger accountLedger(Session& session, const LedgerScope& scope, const TemporaryLines& temporary = {});

// "1,234.00 Dr" style text of a balance: the magnitude in 12 characters with
// two decimals, a blank and "Dr" (below zero) or "Cr" (zero or above).
std::string balanceText(Paise balance);
// A magnitude in 12 characters with two decimals.
std::string amountText(Paise amount);

// What a double click on a ledger line leads to.
struct LedgerDrill {
  enum class Kind {
    Refused,  // a lock date, a missing right or an automatic entry; told
    Open,     // `screen` under `menuid`, then the view is computed again
    Nothing,  // no screen for the key; the view is computed again
  } kind = Kind::Nothing;
  std::string screen;  // "inv/invshowadd", "acc/accshowadd", ...
  std::string menuid;
  std::string book;    // characters 1 to 3 of the key
  std::string unq;     // characters 4 to 9
};

// The drill-down of a line of `account`'s ledger: the lock dates
// (INVTLOCKDT for purchase and sales keys, ACCTLOCKDT for cash, bank and
// journal keys, by the date of the key's first ledger row: "Invalid Date
// Invoked !!     "), the screen the key's prefix opens, and for cash, bank
// and journal lines the edit right "146" of their menu id and the refusal
// of automatic entries ("Autoposted Entry found, Cann't Edit"). The
// temporary "SIP" and "CSH" lines open nothing (after the lock dates).
//
// `VouchersOnly` is the form of the ledgers opened from the annexure and
// the dues lists: only cash, bank and journal keys open their voucher, with
// the same ACCTLOCKDT check, edit right and refusal of automatic entries;
// every other key opens nothing.
enum class DrillKeys { All, VouchersOnly };
LedgerDrill ledgerDrillDown(Session& session, const std::string& account, const LedgerLine& line,
                            DrillKeys keys = DrillKeys::All);

// "Post Due Challan To Ledger": one debit line per challan not billed, or
// billed by an invoice dated after the last sales document's date, for the
// working branch. Reads only.
TemporaryLines dueChallanLines(Session& session);
// "Post Cash Bill To Ledger": a debit and a credit line per cash sales
// document, for the working branch. Reads only.
TemporaryLines cashBillLines(Session& session);
// Replaces the lines of `held` whose key begins with `prefix` ("SIP",
// "CSH") by `fresh`; returns how many lines `fresh` held.
int replaceTemporaryLines(TemporaryLines& held, const std::string& prefix, TemporaryLines fresh);

}  // namespace orv::programs::accounts

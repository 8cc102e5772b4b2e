#pragma once
// What one posting of one document writes and removes, built in memory
// before any table is touched, and the writer that applies it as one unit.
//
// Amounts are signed in the ledger's convention: negative debit, positive
// credit; a cash-book amount is positive for money received into the book.
// Every row carries the label of the account it goes to ("19 Round off A/c",
// "Sales A/c of tax category T01", ...), so that a row whose account is
// blank refuses the posting with a message naming what is missing.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::posting {

struct LedgerRow {
  std::string account;
  std::string label;  // what the account is, for the refusal message
  Amount amt;
  std::string desa, desb;
  double vn = 0;
  std::string bn;
  std::string duedate;  // yyyymmdd or blank
  std::string f_mbook;
  std::string pstunq;
  std::string unq;  // blank: the plan's key
};

struct BillRow {
  std::string account;
  Amount amt;
  std::string desa;
  std::string bn;
  std::string bndt;  // yyyymmdd
  double vn = 0;
  std::string duedate;
};

struct CashRow {
  std::string book;
  std::string account;
  std::string label;
  Amount amt;
  double vn = 0;
  std::string desa, desb;
  std::string unq;  // the automatic key (blank + last five of the document's unq)
};

// Rows of the plan's key found by `pstunq`: none, all, or those of some
// accounts only.
struct PstunqRemoval {
  bool all = false;
  std::vector<std::string> accounts;
  bool any() const { return all || !accounts.empty(); }
};

struct PostingPlan {
  std::string key;     // the document's ledger key
  std::string date;    // yyyymmdd, the date of every row
  std::string branch;  // the branch of every row

  bool removeLedger = false;     // `zlgr` rows with `unq` = key
  PstunqRemoval ledgerByPstunq;  // `zlgr` rows with `pstunq` = key
  bool removeBills = false;      // `olgr` rows with `unq` = key
  PstunqRemoval cashByPstunq;    // `tcbl` rows with `pstunq` = key
  bool removeInstallments = false;  // `twslhi`, `twshil` rows with `unq` = key

  std::vector<LedgerRow> ledger;
  std::optional<BillRow> bill;
  // Rows settling the bill at once (`idxkey` "1", under the bill's account,
  // date and number): what a vehicle sale's exchange and finance pay of it
  // (credit) and its insurance and registration add to it (debit), so that
  // the bill keeps the invoice's amount and its open amount is what the
  // party's ledger rows leave it owing.
  std::vector<BillRow> settlements;
  std::vector<CashRow> cash;
  bool setEod = false;
  // A note that is not to be posted or a purchase of zero bill amount: the
  // old rows go and nothing is written.
  bool removesOnly = false;

  // Set by a planner that cannot post the document: the message to show.
  std::string refusal;
};

// Where the header row of the document is, for `eod`.
struct HeaderRef {
  std::string alias;
  std::uint32_t recno = 0;
};

// The message that refuses `plan`, or empty when it can be written: a
// planner's refusal, a row with a blank account or book, an amount that does
// not fit its field, or rows that do not balance (the ledger rows less the
// cash-book rows not exactly zero), naming the document and the difference. (A bill number too long for a row's `vn` leaves `vn` 0;
// `bn` keeps it.)
std::string refusalOf(const PostingPlan& plan);

// Writes `plan`: takes the header row's lock and the table locks of `lgr`,
// `olgr` and `tcbl` (and of the instalment tables when the plan removes
// instalments) that the seat does not hold yet, removes the old rows, appends
// the new ones, sets the header's `eod`, and releases only the locks it took.
// Leaves every table on its order and record. The caller has checked
// refusalOf(plan) and shows nothing while the locks are held; a plan whose
// rows do not balance throws UnbalancedPlan before anything
// is locked or written.
struct UnbalancedPlan : std::runtime_error {
  using std::runtime_error::runtime_error;
};
void applyPlan(Session& session, const PostingPlan& plan, const HeaderRef& header);

// An amount is zero when it rounds to 0.00 (taken at the paisa, lib/amount.h).
bool isZero(double amount);
// The amount as stored: the number taken exactly to the paisa.
double money(double amount);

}  // namespace orv::programs::posting

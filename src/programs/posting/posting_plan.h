#pragma once
// What one posting of one document writes and removes, built in memory
// before any table is touched, and the writer that applies it as one unit.
//
// Amounts are signed in the ledger's convention: negative debit, positive
// credit; a cash-book amount is positive for money received into the book.
// Every row carries the label of the account it goes to ("19 Round off A/c",
// "Sales A/c of tax category T01", ...), so that a row whose account is
// blank refuses the posting with a message naming what is missing.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/value.h"
#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::posting {

struct LedgerRow {
  std::string account;
  std::string label;  // what the account is, for the refusal message
  Amount amt;
  std::string desa, desb{};
  std::string des3{}, des4{};  // further narration lines of voucher rows
  double vn = 0;
  std::string bn{};
  std::string duedate{};  // yyyymmdd or blank
  std::string f_mbook{};
  std::string pstunq{};
  std::string unq{};  // blank: the plan's key
  // The row's side as stored; blank: the side of `amt`. The discount, TDS
  // and interest rows of a journal line keep the side of the line.
  std::string cd{};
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

// One row of a cash or bank voucher in `tcbl`: the entered row, or the
// mirror row of a contra in the other book. Receipts into the book are
// positive. `unq` is the voucher's key (PostingPlan::Voucher).
struct VoucherBookRow {
  std::string book;     // `f_mbook`
  std::string account;  // `f_mas`: the party, or another book's account (code + "BBB")
  Amount amt;
  std::int64_t vn = 0;
  std::string vndt;     // yyyymmdd or blank
  Amount disc, intrs, commi, tds;
  std::string desa, desb, des3, des4;
  std::string tdsac, discac, bank;
  std::string clrdate;  // yyyymmdd or blank
  std::string branch;
  std::string agent;    // `f_magt`
};

// A settlement of one bill by a voucher (`olgr`, `idxkey` "1", under the
// voucher's key): the bill's account, date and number and the signed
// figures the open amount adds up. `openBefore`, when set, is what the bill
// was seen to ask (its open amount without this voucher's rows) when the
// settlement was made; the writer checks it again under the table lock.
struct SettlementRow {
  std::string account, bndt, bn;
  Amount amt, disc, intr, tds;
  std::optional<Amount> openBefore;
  std::string branch;  // the rows of this branch make up `openBefore`; blank: all
};

// A bill settled by another seat between the adjustment and the save.
struct BillSettledMeanwhile : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The allocation of a voucher over the instalments of an instalment
// account (`twslhr`, keyed by the voucher's ledger key in `cbjunq`).
struct InstalmentAllocation {
  std::string eunq, eiunq, unq, account, bn, book, bndt, cd;
  Amount amount;
  int lpdays = 0;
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
  // `olgr` rows with `unq` = key of these accounts only (a journal line's
  // allocations, replaced while the voucher's other lines keep theirs).
  std::vector<std::string> removeBillsOf;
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

  // A cash or bank voucher. `key` (the ledger key) is the book code and
  // the six-digit voucher key; a new voucher leaves `voucherKey` empty and
  // is numbered under the `tcbl` lock (nextVoucherKey), and every row of
  // the plan then takes book + that key. `removeVoucher` deletes the
  // `tcbl` rows of the voucher key first (both rows of a contra, in
  // whichever book they stand).
  struct Voucher {
    std::string book;
    std::string voucherKey;  // six digits, or empty for a new voucher
    bool removeRows = false;
    std::vector<VoucherBookRow> rows;
    // The voucher's allocation over instalments: with `reallocate` the old
    // rows (`cbjunq` = key) go and these are written, and the instalments'
    // received figures of `instalmentAccount` are summed again.
    bool reallocate = false;
    std::vector<std::string> instalmentAccounts;  // the voucher's account, and its old one when changed
    std::vector<InstalmentAllocation> instalments;
    // When set, the allocation is made again under the instalment tables'
    // locks from the instalments as they stand then (given the ledger key
    // written), and replaces `instalments`: a rebuild or another voucher
    // may have changed what is open since the plan was made.
    std::function<std::vector<InstalmentAllocation>(Session&, const std::string&)> allocateUnderLocks;
  };
  std::optional<Voucher> voucher;
  std::vector<SettlementRow> billSettlements;
  std::string settlementDate;  // `date` of the settlement rows (the voucher date)
  // A journal voucher is entered a line at a time and balances only once it
  // is complete: the sum of its stored lines, which its ledger rows must add
  // up to exactly (zero for a complete voucher).
  Amount journalLinesSum;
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
// Returns the ledger key written (for a new voucher, the book code and the
// key it was numbered under). A voucher plan whose settled bill no longer
// asks what it asked at the adjustment throws BillSettledMeanwhile under
// the locks, before anything is written.
std::string applyPlan(Session& session, const PostingPlan& plan, const HeaderRef& header = {});

// The field values of the rows a plan writes, exactly as applyPlan appends
// them under `key` (the plan's key, or a new voucher's): the ledger rebuild
// writes its rows through the same functions, so a rebuilt row is the
// saved row.
using RowValues = std::vector<std::pair<std::string, engine::Value>>;
RowValues ledgerRowValues(const PostingPlan& plan, const LedgerRow& row, const std::string& key);
RowValues billRowValues(const PostingPlan& plan, const BillRow& bill, const std::string& key);
// A settlement of the plan's own bill (`idxkey` "1").
RowValues billSettlementValues(const PostingPlan& plan, const BillRow& bill, const BillRow& settlement,
                               const std::string& key);
RowValues cashRowValues(const PostingPlan& plan, const CashRow& row, const std::string& key);

// An amount is zero when it rounds to 0.00 (taken at the paisa, lib/amount.h).
bool isZero(double amount);
// The amount as stored: the number taken exactly to the paisa.
double money(double amount);

}  // namespace orv::programs::posting

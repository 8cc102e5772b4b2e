#pragma once
// A receipt or payment of a cash or bank book, planned in memory: the
// voucher's `tcbl` row (and the mirror row of a contra), its ledger rows,
// its bill-wise settlements and its allocation over instalments, as one
// PostingPlan that applyPlan writes in one unit under the locks.
//
// Amounts are exact (whole paise). A = the amount (always positive), D the
// discount, I the interest, K the bank commission, T the TDS; s = +1 for a
// receipt and -1 for a payment.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "programs/posting/posting_plan.h"

namespace orv::programs::vouchers {

using posting::PostingPlan;

// An account with the name its ledger row shows.
struct NamedAccount {
  std::string code, name;
};

// One unpaid instalment of an instalment account, in instalment-date order.
struct UnpaidInstalment {
  std::string eunq, eiunq, unq, bn, book, bndt, cd;
  std::string instdate;  // yyyymmdd
  Amount due;            // instamt - recamt
};

struct VoucherInput {
  std::string book;        // "C01" (cash) or "B01" (bank)
  std::string voucherKey;  // six digits when editing, empty for a new voucher
  bool receipt = true;
  std::string date;        // yyyymmdd
  std::string oldDate;     // the edited voucher's date as stored, blank when new
  std::int64_t number = 0;
  std::string chequeDate;  // yyyymmdd, blank when none (bank books)
  std::string clearingDate;  // kept on edit
  NamedAccount account;
  std::string narration[4];
  std::string bankName;
  std::string agent;
  std::string branch;        // the voucher's branch
  std::string otherBookBranch;  // a contra's mirror row
  Amount amount, discount, interest, commission, tds;
  NamedAccount discountAccount;  // chosen in the screen (DISCINCBJ)
  NamedAccount companyDiscount;  // cddisc
  NamedAccount interestAccount;  // cdintr
  NamedAccount commissionAccount;  // cdcomm
  NamedAccount tdsAccount;
  // Settings.
  std::string lockDate;  // ACCTLOCKDT, yyyymmdd or blank
  bool fifo = false;
  bool chooseDiscountAccount = false;  // DISCINCBJ
  bool interestLess = false;           // INT_LESPST
  bool billWise = false;               // the account's `outvw`
  // The bill-to-bill adjustment made for this voucher line: the amount it
  // spread (A - K at the time) and its settlements; unset when none was made.
  std::optional<Amount> adjustedAmount;
  std::vector<posting::SettlementRow> settlements;
  // Instalments: whether the company keeps them (the tables are open), the
  // account is an instalment account with a header of non-zero `netamt`,
  // and its unpaid instalments.
  bool instalmentTables = false;
  bool instalmentAccount = false;
  std::vector<UnpaidInstalment> unpaid;
  // The party is an instalment account: the save allocates again under the
  // instalment tables' locks over what is open then.
  bool instalmentParty = false;
  std::string oldAccount;  // the edited voucher's account as stored
};

bool isContra(const VoucherInput& in);
bool isBankBook(const std::string& book);

// The plan of saving `in` (added or edited), or a plan whose `refusal`
// holds the message the save shows:
// "Invalid Date Invoked !!     " when the new date or the old one is on or
// before the lock date; "Zero amount not acceptable"; "Please Adjust Bill To
// Bill First" for a bill-wise account whose adjustment is missing or was
// made for another amount; "error in a/c name, please check";
// "Error in Entry Please Edit Directly from Book" for an edit without a key.
PostingPlan planVoucher(const VoucherInput& in);

// The plan of deleting the voucher `voucherKey` of `book` dated `date`:
// its `tcbl` rows (both of a contra), ledger and outstanding rows, and its
// instalment allocations, with `account`'s instalments summed again.
PostingPlan planVoucherRemoval(const std::string& book, const std::string& voucherKey, const std::string& date,
                               const std::string& account, const std::string& lockDate, bool instalmentTables);

// The first narration line as the number, bank name, cheque date and agent
// make it: "Chq."/"Rec." + number + " " when the number is not 0 (else the
// text the user typed, `typed`), then the bank name and a blank, "Dt:" and
// the cheque date as dd/mm/yy, and "-" with the agent's short name; built
// from its parts each time, so leaving a field again gives the same line.
// Cut at 30 characters.
std::string firstNarrationLine(const std::string& typed, bool bankBook, std::int64_t number,
                               const std::string& bankName, const std::string& chequeDate,
                               const std::string& agentShortName);

// The allocation of amount `amount` (s x A + D - I - K + T) over `unpaid`:
// each instalment its due while the remainder covers it, else the
// remainder; the first always receives (a payment its whole negative
// amount); the walk stops when nothing above zero remains.
std::vector<posting::InstalmentAllocation> allocateInstalments(const std::vector<UnpaidInstalment>& unpaid,
                                                               const Amount& amount, const std::string& account,
                                                               const std::string& date);

// "T.D.S. vide R.No.17" (cash) or "T.D.S. vide Chq/DD 17" (bank).
std::string tdsNarration(bool bankBook, std::int64_t number);

}  // namespace orv::programs::vouchers

#pragma once
// The firm's own insurance policies (`insmas`) and the premiums it pays on
// them (`instrn`): the first due date of a new policy, the due-date roll
// and the due list (each taking today's date, so that they are reckoned for
// any day), the saves and deletes of both tables.
//
// Every write checks the user's right on its menu id first (add "136",
// edit "146", delete "1") and refuses input its field cannot hold. New
// codes and keys are drawn under the table's lock, counting rows marked
// deleted, and the row is appended before the lock goes. A refusal is shown
// through the session's ui once every lock is let go and nothing is
// written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/date.h"
#include "lib/session.h"

namespace orv::programs::insurance {

inline constexpr const char* kPolicyMenu = "insmas";
inline constexpr const char* kPaymentMenu = "instrn";
inline constexpr const char* kDueMenu = "insdue";

// The boxes' limits: amounts of 13 whole digits and 2 decimals, warning
// days of 3 digits, cheque numbers of the field's 10 digits.
inline constexpr int kAmountDigits = 13;
inline constexpr int kWarnDigits = 3;
inline constexpr int kChequeDigits = 10;

inline constexpr const char* kBlankName = "Can't Save Blank Policy Name/No.";
inline constexpr const char* kZeroPolicy = "Can't Save Zero Amount Policy";
inline constexpr const char* kBlankIssue = "Can't Save Blank Policy Issue Date";
inline constexpr const char* kZeroPayment = "Can't Save !! Amount is Zero ";
inline constexpr const char* kNoPolicy = "No Policy in Insurance Master !! ";
inline constexpr const char* kTransactionExists = "Can't Delete ! Transaction Exists ";

// Months of one installment period: M 1, Q 3, H 6, Y 12; 0 for a one-time
// policy (O) and anything else.
int periodMonths(char insttype);

// The first due date of a new policy, stored form: the issue date plus one
// period, the issue date itself for a one-time policy; blank for a blank
// (or unreadable) issue date.
std::string firstDueDate(std::string_view idate, char insttype);

// What the roll and the due list read of a policy.
struct PolicyDue {
  char policytype = 'L';  // G general, L life
  char insttype = 'Q';
  std::string duedate;  // stored form, blank when none
  std::string mdate;
  int warnbef = 0, warnaft = 0;
};

// The due date the roll gives a policy on `today`: one period on when the
// due date lies before today minus `warnaft` days; nullopt when the policy
// is not rolled (general, one-time, no due date, not overdue). One period
// at most per call.
std::optional<std::string> rolledDueDate(const PolicyDue& policy, const Date& today);

// Whether a policy is listed as due on `today`: not general, its due date
// within today - warnaft .. today + warnbef (both inclusive) and before its
// maturity date. An empty due or maturity date keeps it out.
bool listedAsDue(const PolicyDue& policy, const Date& today);

// The due-date roll of every policy, as the due list runs it on opening:
// each row that rolls is locked, read again and rolled from what it then
// holds. Returns the number of rows moved on.
int rollDueDates(Session& session, const Date& today);

struct DueRow {
  std::string code, name, company, duedate;
  bool ahead = false;  // due after today (light green), else light red
};
// The policies listed as due on `today`, by due date.
std::vector<DueRow> dueList(Session& session, const Date& today);

// ---- the policy master

struct Policy {
  std::string code;  // blank for a new policy
  std::string name, company;
  char policytype = 'L';
  Amount amt, mamt, pamt;
  std::string idate, mdate, duedate;  // stored form
  char insttype = 'Q';
  int warnbef = 10, warnaft = 10;
  std::string remark, remark2, agtcode, agtname, tableno;
};

// The policies ordered by name (code within a name).
std::vector<Policy> policiesByName(Session& session);
std::optional<Policy> readPolicy(Session& session, std::string_view code);

struct SaveResult {
  std::string key;      // the code or key saved; blank when refused
  std::string box;      // where a refusal puts the cursor
  bool saved() const { return !key.empty(); }
};

// Adds (`policy.code` blank) or rewrites a policy. Refused, in this order:
// the right; a blank name (kBlankName, box "name"), a zero policy amount
// (kZeroPolicy, "amt"), a blank issue date (kBlankIssue, "idate"), each
// under "ORV :: Error"; then what no field holds: a text too long, an
// amount past 13 digits and 2 decimals, warning days outside 0..999, a date
// that is no day. Texts but the agent code and table number are stored
// upper case; a new row's `edate` is `today`.
SaveResult savePolicy(Session& session, const Policy& policy, std::string_view today);

// Whether a premium payment names the policy.
bool policyHasPayments(Session& session, std::string_view code);
// Deletes the policy after the right "1", refused with kTransactionExists
// (title "ORV :: Message", stop icon) while a payment names it; the
// payments' table stays locked from that search to the deletion. True when
// deleted.
bool deletePolicy(Session& session, std::string_view code);

// ---- premium payments

struct Payment {
  std::string unq;  // blank for a new payment
  std::string date;
  std::string policy;  // `f_insmas`
  Amount amt;
  char paymode = 'C';  // C cash, B cheque
  std::string bank;
  std::int64_t chqno = 0;
  std::string chqdate;  // blank when none
  std::string precno, desa, desb;
};

struct PaymentRow {
  Payment payment;
  std::string name, company;  // of its policy
};
// Every payment whose policy exists, by payment date (key within a date).
std::vector<PaymentRow> paymentList(Session& session);
std::optional<Payment> readPayment(Session& session, std::string_view unq);

// Adds (`payment.unq` blank) or rewrites a payment. Refused, in this order:
// the right; an add while the master has no policy (kNoPolicy); a zero
// amount (kZeroPayment, box "amt"); a payment date that is no day or lies
// outside the open year (box "date"); a policy that is not in the master
// (box "policy"); what no field holds. A cheque payment keeps only "B",
// anything else is cash; the bank, cheque number and date are stored as
// given whatever the mode. The payments' lock is held from the search of
// the policy to the write, so a delete of the policy waits for it.
SaveResult savePayment(Session& session, const Payment& payment);

// Deletes the payment after the right "1"; true when deleted.
bool deletePayment(Session& session, std::string_view unq);

}  // namespace orv::programs::insurance

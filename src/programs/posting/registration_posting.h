#pragma once
// Vehicle registrations with the transport office (`vrto`) and their posting
// (`farto_pst`), and the buyers' registration receipts (`vrtorc`). A posted
// registration (`postyn` 1) owns two ledger rows under "RTR" + its key (not
// "RTO", which the on-road charges of sales bills use): the debit party
// debited and the credit party credited with the total. A receipt is
// pending until a registration is saved with its number; it is then linked
// (`unq_vrto`) until that registration takes another receipt or is deleted.
//
// Every write is one unit of work: a registration's save (the row, the
// receipt re-checked and linked under the lock of `vrtorc`, the ledger
// rows), its toggle and its delete (the row, its rows, its receipt
// released); keys are drawn under the table's lock, rows marked deleted
// counted. Only registrations dated in the open year are posted: the year
// end copies `vrto` whole, and a closed year's registration must not post
// into this year's ledger.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "lib/amount.h"
#include "lib/session.h"
#include "programs/posting/posting_plan.h"

namespace orv::programs::posting {

inline constexpr const char* kRegistrationMenu = "vrtoreg";
inline constexpr const char* kReceiptMenu = "vrtorec";
inline constexpr const char* kRegistrationZero = "Amount is Zero, Please Check!";
inline constexpr const char* kReceiptNotValid = "Receipt for Debit Party is not valid, Please Check!";
inline constexpr const char* kToggleAllQuestion = "Change the Posting of All Registrations ?";

// RTO = ROUND(price × RTO % / 100, 0), reckoned once, half away from zero.
Amount registrationRto(const Amount& price, const Decimal& rtoPct);

struct Registration {
  std::string unq;  // blank for a new registration
  std::int64_t slno = 0;
  std::string date;  // yyyymmdd
  std::string regno;
  std::string debit, credit;  // `f_mas`, `f_mas2`
  std::string make, model, vehicle;
  std::string pname, padd1, pcity, chessdtl;
  Amount price;
  Decimal rtoper;
  Amount rto, green, regfee, smart, numplate, hypfee, offexp, oth;
  Amount amount;
  int postyn = 1;  // 1 posted, 2 saved with posting "No", 0 unposted from the browser
  std::int64_t recno = 0;
  std::string recdate;  // yyyymmdd or blank
  Amount recamt;
};

// The registration with its RTO worked out again from price and rate and
// its amount summed: RTO + green + reg. fee + smart card + number plate +
// hyp. fee + office expenses + others.
Registration withRegistrationAmount(Registration r);

// `farto_pst` as a plan: the registration's rows (key "RTR" + `unq`) removed
// and, when it is posted (`postyn` 1) and `inYear`, two rows written in
// `branch`: the debit party debited with the amount's magnitude (narration:
// the credit party's name, "Veh.Reg.No: " + number), the credit party
// credited (narration: the debit party's name).
PostingPlan planRegistration(const Registration& r, const std::string& debitName, const std::string& creditName,
                             const std::string& branch, bool inYear);

// What `vrto` cannot take, the zero amount, or a date outside the open year:
// the message and its box ("slno", "date", "regno", "price", "rtoper",
// "charges", "amount", "recno"); an empty message when it may be saved.
struct RegistrationFault {
  std::string message;
  std::string box;
};
RegistrationFault registrationFault(const Registration& r, const data::CompanyGlobals& company);

// Saves `r` (add: a new key; edit: `r.unq`) with its amount worked out
// again, links the receipt of its debit party numbered `recno` (pending, or
// already this registration's; the first in table order) after releasing
// any other receipt of it, and posts it: one unit. The rights of `vrtoreg`
// first ("136" add, "146" edit). `receiptNotValid` when no receipt
// qualified: saved all the same, the links left as they were.
struct RegistrationSave {
  std::string unq;
  std::string refusal;
  bool rightsRefused = false;
  bool receiptNotValid = false;
  bool saved() const { return !unq.empty() && refusal.empty() && !rightsRefused; }
};
RegistrationSave saveRegistration(Session& session, const Registration& r, bool add);

// Deletes registration `unq` with its ledger rows, its receipt released:
// one unit after the delete right ("1"). False when refused or not found.
bool deleteRegistration(Session& session, const std::string& unq);

// Space: a posted registration becomes 0 and loses its rows, any other
// becomes 1 and is posted (rights "146"). False when refused or not found.
bool toggleRegistration(Session& session, const std::string& unq);
// F10, after its question: every registration toggled so, in one unit.
bool toggleAllRegistrations(Session& session);

std::optional<Registration> readRegistration(Session& session, const std::string& unq);
// The last registration's serial by date, then serial, + 1; 1 for none.
std::int64_t nextRegistrationSerial(Session& session);

// One row of the browser's list; a party whose account is gone shows its
// code.
struct RegistrationRow {
  std::string unq, date;
  std::int64_t slno = 0;
  bool posted = false;
  std::string debitName, creditName, regno;
  Amount amount;
};
std::vector<RegistrationRow> registrationList(Session& session);

// Every registration as the rebuild posts it (planRegistration, the branch
// of its ledger rows by `branchOf`, else `fallbackBranch`).
std::vector<PostingPlan> planRegistrations(Session& session,
                                           const std::function<std::string(const std::string&)>& accountName,
                                           const std::function<std::string(const std::string&)>& branchOf,
                                           const std::string& fallbackBranch);

// ---- receipts

struct RegistrationReceipt {
  std::string unq;  // blank for a new receipt
  std::int64_t recno = 0;
  std::string date;  // yyyymmdd
  std::string account;
  Amount amt;
  std::string registration;  // `unq_vrto`, blank while pending
};

// The first pending receipt of `account` in table order, proposed by a new
// registration.
std::optional<RegistrationReceipt> pendingReceiptOf(Session& session, const std::string& account);

// Saves a receipt (add: a new key, pending; edit: its link kept) after the
// rights of `vrtorec`; the refusal (zero amount, a figure beyond its field,
// a date outside the year) or the key.
struct ReceiptSave {
  std::string unq;
  std::string refusal;
  bool rightsRefused = false;
  bool saved() const { return !unq.empty() && refusal.empty() && !rightsRefused; }
};
ReceiptSave saveReceipt(Session& session, const RegistrationReceipt& receipt, bool add);
bool deleteReceipt(Session& session, const std::string& unq);
std::optional<RegistrationReceipt> readReceipt(Session& session, const std::string& unq);
std::int64_t nextReceiptNumber(Session& session);

enum class ReceiptFilter { All, Received, Pending };
struct ReceiptRow {
  std::string unq, date;
  std::int64_t recno = 0;
  std::string party;  // name, or the code when the account is gone
  Amount amt;
  std::string registration;  // the linked registration's number
};
std::vector<ReceiptRow> receiptList(Session& session, ReceiptFilter filter);

}  // namespace orv::programs::posting

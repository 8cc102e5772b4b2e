#pragma once
// The instalment plan of one credit sales invoice of an instalment
// account: the header made or brought up to date from the bill when the
// schedule opens, the monthly instalments generated at Save, the checks of
// Exit, and the edit of one instalment. Every write is one unit under the
// locks of the ledger and the three instalment tables, in the order the
// rebuild takes them.
#include <optional>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::vouchers {

struct ScheduleRow {
  std::string eiunq, date;  // yyyymmdd
  Amount amount, received;
  int lpdays = 0;
};

struct Schedule {
  std::string source;  // the bill's book code + its key
  std::string eunq;    // the header's key
  std::string book, billKey, bn, billDate, party;
  Amount net, downPayment, due;
  std::string product;  // "A(1),B(2)"
  // The header as stored.
  Amount instalment, lateFee, received;
  int count = 0;
  std::string start;
  std::vector<ScheduleRow> rows;  // by due date, then key
  Amount total;                   // of the rows' amounts
};

// The product summary of a bill's lines: each product with lines, in code
// order, its trimmed name and the number of its lines in parentheses,
// joined by commas.
std::string productSummary(Session& session, const std::string& linesAlias, const std::string& billKey);

// Opening the schedule of bill `billKey` of `book` (header table
// `headerAlias`, lines `linesAlias`): the bill's figures; a bill with
// several headers loses them all, with their rows and allocations; the
// header made when there is none, then brought up to date with the bill
// (amounts, party, product summary). Nothing when the bill is not there or
// the company keeps no instalments.
std::optional<Schedule> openSchedule(Session& session, const std::string& headerAlias, const std::string& linesAlias,
                                     const std::string& book, const std::string& billKey);

// The header and rows as stored now (the list read again).
void reread(Session& session, Schedule& schedule);

// What Save takes from the screen.
struct ScheduleEntry {
  long count = 1;     // "No. Of Installment": sign and 0 ignored (0 is 1)
  Amount lateFee;     // "LP Fee"
  std::string start;  // "Starting Date", yyyymmdd
};

// Why the entry cannot be saved, and the box at fault ("count", "fee",
// "start"); empty when it can.
struct EntryRefusal {
  std::string message, box;
  bool refused() const { return !message.empty(); }
};
EntryRefusal entryRefusal(const ScheduleEntry& entry);

// The instalment amount of a due spread over `count`: the due over |count|
// (1 for 0) rounded to the rupee; every instalment the same.
Amount instalmentOf(const Amount& due, long count);

// The due dates of `count` instalments from `start`: each the same day of
// the next month that has it.
std::vector<std::string> dueDates(const std::string& start, long count);

// Save. In add mode the instalments are generated; in edit mode a changed
// amount, start or a total off the due asks "Installment Modified,
// Regenrate" and a plan without rows "No Installment Found, Add New ?"
// (Yes regenerates; No keeps the rows). The late fee is stored either way.
// Rows carrying another party than the header get the header's, and the
// former party's allocations go with a rebuild of both. After a
// regeneration or a correction the account is rebuilt. Generation leaves
// add mode. Throws LockCancelled when a lock wait is stopped.
struct SaveOutcome {
  EntryRefusal refusal;
  bool generated = false;
  bool corrected = false;  // rows given the header's party
  bool rebuilt = false;
};
SaveOutcome saveSchedule(Session& session, Schedule& schedule, const ScheduleEntry& entry, bool& addMode);

// The message Exit refuses with, or "" when the screen may close: no rows;
// rows that do not add up to the due; a first row of another party.
std::string exitRefusal(Session& session, const Schedule& schedule);

// The edit of one instalment: its due date and amount written back by
// `eiunq`; nothing else is recomputed. The refusal, or "" when written.
EntryRefusal saveInstalment(Session& session, const std::string& eiunq, const std::string& date,
                            const Amount& amount);

inline constexpr const char* kNoInstalment = "Generate atleast One Installment";
inline constexpr const char* kPartyChanged = "Installment A/c Changed, Please Save";
inline constexpr const char* kRegenerate = "Installment Modified, Regenrate";
inline constexpr const char* kAddNew = "No Installment Found, Add New ?";
inline constexpr const char* kCountRefusal = "No. Of Installment beyond 999 not acceptable";
inline constexpr const char* kFeeRefusal = "LP Fee beyond 99999.99 not acceptable";
inline constexpr const char* kInstalmentAmountRefusal = "Amount beyond 999999999.99 not acceptable";
// The message of a total that is not the due.
std::string mismatchMessage(const Amount& due, const Amount& total);

}  // namespace orv::programs::vouchers

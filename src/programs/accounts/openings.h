#pragma once
// Opening balances of the accounts and the account settings kept beside them.
//
// An account's opening is held twice, both signed with credit positive: for
// the whole company in `mas.opbal`, and per branch in `tmas.opbal` (alias
// `masot`, one row per account and branch). An account followed bill by
// bill (`outvw` set while `FIFO` is off) takes its opening as a list of
// opening bills: rows of `olgr` under the key "OPB000000"; its two openings
// are then the sums of those bills. A cash or bank book's own account
// (book code + "BBB") has no opening here: the book's opening is its row in
// the cash and bank book, set in the book master.
//
// Every write checks the user's rights on its menu id first, takes the locks
// of the tables it changes (in the order olgr, mas, tmas), re-reads under
// them and changes them in one unit of work. A refused write has written
// nothing and has told the user why; a cancelled lock wait likewise.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::accounts {

inline constexpr const char* kOpeningBillKey = "OPB000000";
inline constexpr const char* kOpeningsMenu = "acopb";    // "A/c Opening Balances"
inline constexpr const char* kSettingsMenu = "lfno";     // "LF No.(Manual)/Int.Rate"

// Largest opening the entry takes: nine places before the point.
inline constexpr std::int64_t kMaxOpeningPaise = 99999999999;

// Whether the company keeps more than one branch (`mbrnch` holds more than
// one row); a company without the branch master has one.
bool moreThanOneBranch(Session& session);

// Whether `account` is followed bill by bill: its `outvw` set while the
// company's `FIFO` is off.
bool billWiseAccount(Session& session, std::string_view account);

// ---- opening bills of one account in one branch

struct OpeningBill {
  std::string bn;    // bill number, trimmed
  std::string bndt;  // bill date, yyyymmdd
  Amount amt;        // signed: a debit bill negative, a credit bill positive
};

// The account's opening bills in `branch`, by bill date, then bill number.
std::vector<OpeningBill> openingBills(Session& session, std::string_view account, std::string_view branch);
// The "Totals:" of the opening bills list: their amounts without sign, added up.
Amount unsignedTotal(const std::vector<OpeningBill>& bills);

// What the opening bill entry typed.
struct BillEntry {
  std::string bn;
  std::string bndt;    // yyyymmdd
  std::string amount;  // the amount as typed, without sign
  std::string side;    // "C" or "D"; blank counts as credit
};

enum class BillFault {
  None,
  NotAuthorized,  // "You are not authorized" was shown
  BlankNumber,    // "Bill Blank Not Allowed "
  LongNumber,     // a bill number beyond 10 characters
  BadDate,        // no date
  BadAmount,      // not a number, negative, or beyond nine places
  ZeroAmount,     // "Bill Amount is Zero"
  BadSide,        // "Only C or D Allowed,C=Credit,D=Debit"
  Duplicate,      // an opening bill of that number and date exists
  Missing,        // the bill edited or deleted is no longer there
  Settled,        // settlements were made against the bill
  Declined,       // the user answered No
  Cancelled,      // a lock wait was cancelled
};

// The side field's check on leaving it: true for C, D or blank; otherwise
// shows "Only C or D Allowed,C=Credit,D=Debit" and returns false.
bool sideAllowed(Session& session, std::string_view side);

// Adds a new opening bill of `account` in `branch` (rights "136" on
// "acopb"). Refuses a second bill of the same number and date.
BillFault addOpeningBill(Session& session, std::string_view account, std::string_view branch,
                         const BillEntry& entry);
// Changes the amount and side of the opening bill `bn` of `bndt` (rights
// "146"); its number and date are its identity and stay as they are.
BillFault editOpeningBill(Session& session, std::string_view account, std::string_view branch,
                          std::string_view bn, std::string_view bndt, const BillEntry& entry);
// Asks "Are You Sure " (No preselected) and deletes the opening bill (rights
// "1"); refuses a bill that has settlements, which would point at nothing.
BillFault deleteOpeningBill(Session& session, std::string_view account, std::string_view branch,
                            std::string_view bn, std::string_view bndt);

// What closing the opening bills leaves: the account's openings summed
// from its bills, for the company and for `branch`.
struct BillOpenings {
  Amount company;
  Amount branch;
};
// Closing the opening bills screen: removes this account's zero-amount
// opening bills in `branch` (no other account's or branch's) and sets
// `mas.opbal` to the sum of the account's opening bills in every branch and
// the branch's `tmas.opbal` to the sum in `branch` (the row made when
// missing), in one unit. std::nullopt when a lock wait was cancelled.
std::optional<BillOpenings> closeOpeningBills(Session& session, std::string_view account, std::string_view branch);

// ---- account openings

struct OpeningRow {
  std::string code;
  std::string name;  // preceded by "*" when the company opening differs from the branch's
  std::string city;
  Amount company;                // mas.opbal
  std::optional<Amount> branch;  // tmas.opbal of the working branch; none without a row
  bool billWise = false;         // `outvw`
};

struct OpeningList {
  std::vector<OpeningRow> rows;  // by name, then city
  Amount debit, credit;              // company openings by side, without sign
  Amount branchDebit, branchCredit;  // the branch's likewise
};

// Every account with its openings, in one pass over `mas` and one over `tmas`.
OpeningList openingList(Session& session, std::string_view branch);

// "Diff. in Op.Balance": credit − debit; positive shows in the debit
// difference field, negative (without sign) in the credit one.
struct OpeningDifference {
  bool shown = false;
  Amount debitField, creditField;
};
OpeningDifference openingDifference(const Amount& debit, const Amount& credit);

// Gives every account without a `tmas` row for `branch` one, under the
// table's lock after a re-check: with one branch its opening is the
// company's, with more than one it starts at zero (so the branch openings
// never add up to more than the company's). Returns how many were made;
// std::nullopt when the wait was cancelled.
std::optional<int> ensureBranchRows(Session& session, std::string_view branch);
// The same for one account (selecting it in the list).
std::optional<int> ensureBranchRow(Session& session, std::string_view account, std::string_view branch);

// Where F3 on an account leads.
enum class OpeningEntry { None, Bills, NetBalance, BookAccount };
// None for an empty code; BookAccount (after "Opening of a book is set in
// the Book Master") for a book's own account.
OpeningEntry openingEntryFor(Session& session, std::string_view account);

// The two openings "Net Balance Feeding" shows.
struct NetOpening {
  std::string name, city;
  Amount company;
  Amount branch;  // zero without a row
};
NetOpening netOpening(Session& session, std::string_view account, std::string_view branch);

// An amount typed in an opening field: up to nine places before the point,
// two decimals, not negative. Shows the message and returns std::nullopt
// otherwise; blank reads zero.
std::optional<Amount> openingAmount(Session& session, std::string_view typed);

enum class OpeningFault { None, NotAuthorized, BookAccount, NoAccount, TooLarge, Cancelled };

// "Save & Exit" of "Net Balance Feeding" (rights "146"): `company` to
// `mas.opbal`; with more than one branch `branch` to the branch's row only,
// with one branch the company opening to every row of the account.
OpeningFault saveNetOpening(Session& session, std::string_view account, std::string_view branch,
                            const Amount& company, const Amount& branchOpening);

// "Delete All Opening Balance" (rights "1"): asks "Are You Sure " (No
// preselected); on Yes removes every `tmas` row and sets every `mas.opbal`
// to zero in one unit under the locks of `mas` and `tmas`. Opening bills
// stay. True when deleted.
bool deleteAllOpenings(Session& session);

// ---- interest rate, folio and bill-to-bill flag

struct AccountSetting {
  std::string code, name, city, f_msch;
  Decimal intrate;
  std::string lfno;
  bool outvw = false;
};
// Every account, by name then city.
std::vector<AccountSetting> accountSettings(Session& session);
// One account; std::nullopt when there is none of that code.
std::optional<AccountSetting> accountSetting(Session& session, std::string_view code);
// The "Int.Rate" column: width 12, two decimals, right-aligned ("        0.00").
std::string rateText(const Decimal& rate);
// " NO" / "YES" of the "Bill To Bill" column.
inline std::string yesNo(bool on) { return on ? "YES" : " NO"; }

enum class SettingFault { None, NotAuthorized, NoAccount, BadRate, LongFolio, Cancelled };
// "Save & Exit" of "Interest/LF No/Bill to Bill" (rights "146" on "lfno"):
// the rate must fit `intrate` (0 to 99.99), the folio ten characters. An
// empty code writes nothing and says nothing.
SettingFault saveAccountSetting(Session& session, std::string_view code, std::string_view rate,
                                std::string_view lfno, bool outvw);

}  // namespace orv::programs::accounts

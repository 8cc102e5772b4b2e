#pragma once
// Journal vouchers in the company's tables: reading a voucher, saving one
// line of it, deleting a line or the whole voucher, and putting an edited
// voucher back as it was when its screen opened.
//
// Every write is one unit (engine/unit.h) under the table locks of `tjll`,
// `lgr` and `olgr`, taken before the voucher is read: a new voucher's key
// is drawn under the `tjll` lock (highest key, rows marked deleted
// included, plus one), so two seats never share a key, and the lines the
// voucher is posted from are the ones stored at that moment. After each
// change the whole voucher is planned again (journal_plan.h), so its
// ledger rows are always those of its lines.
//
// A refusal is the system's message; nothing is written then.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/value.h"
#include "lib/session.h"
#include "programs/journal/journal_plan.h"

namespace orv::programs::journal {

inline constexpr const char* kCantEdit = "Cant Edit          ";
inline constexpr const char* kCantDelete = "Cant Delete          ";
inline constexpr const char* kAutoposted = "Autoposted Entry found, Cann't Edit";
inline constexpr const char* kAccountTwice = "Account already selected in this voucher";
inline constexpr const char* kNoAccount = "error in a/c name, please check";
inline constexpr const char* kAdjustFirst = "Please Adjust Bill To Bill First";
inline constexpr const char* kKeysUsedUp = "Journal voucher numbers are used up (999999)";
inline constexpr const char* kAmountRefusal = "Amount beyond 999999999.99 not acceptable";
inline constexpr const char* kDailyNumberRefusal = "Daily V.N. must be a whole number from 1 to 99999";
inline constexpr const char* kVoucherDeleted = "The document was deleted by another user";
inline constexpr const char* kNotAuthorized = "You are not authorized";

// An amount box: blank reads 0; std::nullopt for a sign, more than nine
// digits before the point or two after it, or anything not a number.
std::optional<Amount> journalAmountField(const std::string& text);
// The daily number box: a whole number from 1 to 99999 (the field's five
// digits), else std::nullopt.
std::optional<std::int64_t> dailyNumberField(const std::string& text);

// Whether a voucher key marks rows made by automatic posting (its first
// three characters blank; a blank key counts too).
bool autoposted(const std::string& key);

// The voucher `key` as `tjll` holds it (every branch), its lines in record
// order with their account names; std::nullopt when it has no line.
std::optional<JournalVoucher> readJournal(Session& session, const std::string& key);

// The daily number proposed for a voucher dated `date`: the highest `dvn`
// of the journal lines of that date (all vouchers, all branches) plus one,
// 1 for a date without any. One seek on the `dvn` tag.
std::int64_t nextDailyNumber(Session& session, const std::string& date);

// The line being saved, as the entry page holds it.
struct JournalEntry {
  std::string voucherKey;     // six digits, or kNewVoucher / empty for a new voucher
  bool adding = true;         // a new line; false: the loaded line is edited
  std::string loadedAccount;  // the edited line's account as loaded
  std::string date;           // yyyymmdd
  std::int64_t dvn = 0;
  bool dvnProposed = true;    // proposed by the screen, not typed over
  std::string account;
  Amount amount;              // unsigned
  bool credit = false;
  Amount disc, intrs, tds;    // unsigned
  std::string discac, tdsac;  // as chosen; kept only where the rules say
  std::string narration[4];
  // The bill-to-bill adjustment made for the line (the bill form's rows);
  // std::nullopt when the form was not opened for it.
  std::optional<std::vector<posting::SettlementRow>> settlements;
};

struct JournalSave {
  std::string key;          // the voucher key written; empty when refused
  std::int64_t dvn = 0;     // the daily number the voucher took
  std::string refusal;      // the message; empty when saved
  bool saved() const { return refusal.empty(); }
};

// Saves one line and posts the voucher again. Refused: the new date, or the
// voucher's stored date, on or before ACCTLOCKDT (kCantEdit); a line
// without a known account (kNoAccount); a second line of one account
// (kAccountTwice); a daily number outside 1..99999; a bill-wise line
// (FIFO off, account `outvw` on) with an amount and no adjustment adding
// up to it (kAdjustFirst); a bill settled by another seat since the
// adjustment; a full key space. A voucher keeps its branch; a new one takes
// the working branch. A proposed daily number that another voucher of the
// date took meanwhile becomes the date's next free one; a typed one stays.
// A bill-wise line edited with a zero amount and no adjustment keeps its
// earlier allocations.
// The user needs the add ("136") right of `menuid` for a new line, the edit
// ("146") right for a changed one; the date must be a real day of the open
// year, and an existing voucher's key one that is stored (kVoucherDeleted
// when another seat deleted it, read again under the locks).
JournalSave saveJournalLine(Session& session, const JournalEntry& entry, std::string_view menuid);

// Deletes the line of `account` from voucher `key` with its allocations,
// and posts the rest of the voucher again (so no discount, TDS or interest
// row of the deleted line stays). Refused: kAutoposted, kCantDelete.
std::string deleteJournalLine(Session& session, const std::string& key, const std::string& account);

// Deletes the voucher `key` whole with its ledger and outstanding rows.
// Refused: kAutoposted (tested before anything else), kNotAuthorized
// without the delete right ("1") of `menuid`, kCantDelete.
std::string deleteJournalVoucher(Session& session, const std::string& key, std::string_view menuid);

// Writes a voucher of `lines` dated `date` in `branch` in place of every
// voucher with lines marked `copy` (those lines go, with their vouchers'
// ledger rows; a voucher left with other lines is posted again from them),
// in one unit under the journal's locks. The key is drawn there, the daily
// number is the date's next. Refused with nothing written: kCantEdit when
// `date`, or the date of a voucher it replaces, is on or before ACCTLOCKDT;
// a line without a known account (kNoAccount); a full key space.
JournalSave replaceMarkedVoucher(Session& session, const std::string& copy, const std::string& date,
                                 const std::string& branch, const std::vector<JournalLine>& lines);

// Every stored row a voucher has in `tjll`, `olgr` and `lgr`, field by
// field, as it was when taken.
struct JournalSnapshot {
  std::string key;
  using Row = std::vector<std::pair<std::string, engine::Value>>;
  std::vector<Row> lines, bills, ledger;
};
JournalSnapshot takeJournalSnapshot(Session& session, const std::string& key);
// Puts the voucher back as the snapshot holds it: its rows of the three
// tables now are replaced by the snapshot's, in one unit.
void restoreJournal(Session& session, const JournalSnapshot& snapshot);

}  // namespace orv::programs::journal

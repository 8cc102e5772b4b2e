#pragma once
// The year-end separation `fbsepyr`: closes the open year at a date E and
// starts the next year in a new data folder.
//
// How it stays safe:
//   - Everything is checked before anything is written: the date inside the
//     open year, the user's right on the menu item, the new folder (no ".."
//     step, inside the installation unless it allows data outside, a last
//     element of 4 to 6 characters, absent or empty, not the old folder), no
//     symbolic link in the company folder, free disk for two copies of the
//     company folder. Then every table of the company is taken for this
//     seat alone (refused, naming the table, while another seat has one
//     open) and held to the end.
//   - Both years are built as copies beside their final places: the old
//     year's copy (stock rebuilt and trial balance built as on E, then cut
//     after E) and the new year's copy (openings as of E, cut on or before
//     E, opening stock, stock recounted). Only then are the folders put in
//     place by renames: the old folder as it was moves aside as the backup,
//     the cut copy takes its name, the new copy takes the new folder's.
//   - A journal (`progdata/YEAREND.JNL` of the installation) records the
//     folders, by names relative to its own folder, and the step reached. The next opening of the installation
//     (recoverYearEnd) undoes a year end killed before its renames (the
//     copies go, the old folder was never touched) and finishes one killed
//     during them (the renames and the list rows are done again where
//     missing). Recovery acts only on the names a year end writes (the
//     stage folders ".<name>.yearend-old/new" beside the listed data folder
//     and the new one, the backup "<name>.before-<date>" beside the former)
//     and on no symbolic link; any other journal is put aside and reported.
//     A seat's running year end holds `progdata/YEAREND.LCK`, so no other
//     seat recovers it under its feet; the last holder removes it.
//
// Named kill points (engine::crashStep): "yearend:journalled",
// "yearend:old-built", "yearend:new-copied", "yearend:old-cut",
// "yearend:new-built", "yearend:ready", "yearend:old-moved",
// "yearend:old-placed", "yearend:new-placed", "yearend:listed".
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/table.h"
#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::accounts {

// A folder as the company opening names it: normal form, a closing
// separator dropped, and the real path where it exists.
std::filesystem::path canonicalFolder(const std::filesystem::path& folder);

struct YearEndRequest {
  std::string yearEnd;  // E, yyyymmdd
  std::string newPath;  // the new data folder as typed (relative: from the installation)
  // Told each step as it begins ("Updating Stock....", "Wait for year
  // ending ...."), for a screen's working notice.
  std::function<void(const std::string& step)> progress{};
  // The menu item the year end runs under: the user needs right level 1 on it.
  std::string menuid = "yend";
};

struct YearEndResult {
  bool done = false;
  std::string refusal;    // why nothing was done (shown to the user)
  std::string busyTable;  // the table another seat holds, when that was why
  std::string newStart, newEnd;  // N1, N2 (yyyymmdd)
  std::string newFolder;         // as placed (absolute)
  std::string backupFolder;      // the old folder as it was before the year end
  // The year's result (credit positive: a profit): the trading and profit
  // and loss accounts' closings as of E, carried to `capitalAccount` (blank
  // when the company has no account under a capital schedule, type 3).
  Amount yearResult;
  std::string capitalAccount, capitalName;
  // The closing stock as the old trial balance holds it, which the new
  // year opens with on the categories' opening-stock accounts (debit).
  Amount openingStock;
  // The sum of the new year's account openings (credit positive): the
  // difference the old year's trial balance had as of E, plus the year's
  // result when there is no capital account to carry it to.
  Amount openingDifference;
  int carriedBills = 0;       // "OPB000000" rows written
  int stockDocuments = 0;     // opening-stock documents written
  int carriedInstallments = 0;
};

// The new year's last day for a first day N1 (yyyymmdd): 31/03 of the year
// after N1's year, or `openYearEnd` when that is later.
std::string newYearEnd(const std::string& n1, const std::string& openYearEnd);

// Checks a request against the open company without writing anything:
// "" when it may run, otherwise the message that refuses it. `folder`
// receives the new folder as an absolute path.
std::string yearEndRefusal(Session& session, const YearEndRequest& request, std::string* folder = nullptr);

// Runs the year end on the open company of `session`: the two questions
// (title "ORV::Confirm", No preselected), the checks, then the separation.
// On success the company's tables are closed (the company is to be opened
// again) and the new year is listed in `progdata/years.dbf` and in
// `controls/actyears.dbf`. On a refusal nothing is changed.
YearEndResult fbsepyr(Session& session, const YearEndRequest& request);

// A bill of the bill rows (`olgr`) dated on or before a day: its key
// (account, bill date and bill number as stored, joined by "|"), what it
// still asks (the sum of posting::billRowOpen over those rows), and the row
// its carry copies: its own row (blank `idxkey`) when it has one there,
// else its first.
struct BillUpTo {
  std::string key;
  Amount open;
  std::uint32_t first = 0;
  bool own = false;
};
// The bills of `olgr`'s rows dated on or before `e8`, in the order their
// first rows stand, read in up to `parts` parts of consecutive rows on
// threads of their own (the parts give the same bills as one part).
std::vector<BillUpTo> billsUpTo(engine::Table& olgr, const std::string& e8, unsigned parts);

// Finishes or undoes a year end that a kill interrupted, from the journal
// of the installation `installFolder`. Returns true when it found one to
// deal with; false when there was none or its seat is still at work. A
// journal naming anything but what a year end writes is not acted on: it
// is put aside as `progdata/YEAREND.JNL.refused` and `report` (when given)
// says why. A lock file left by a dead year end is removed.
bool recoverYearEnd(const std::string& installFolder, std::string* report = nullptr);

// The year-end screen's rule on the typed new data folder, as the user is
// told it: "" when the path (blanks around it aside) has at least 11
// characters, else "Invalid Path      " and the rule.
std::string newPathRule(const std::string& typed);

}  // namespace orv::programs::accounts

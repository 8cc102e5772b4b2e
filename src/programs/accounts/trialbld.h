#pragma once
// The trial balance build `trialbld`: as on one date, every account's
// closing balance (`mas.clbal`, credit positive), the schedule it is
// reported under (`mas.f_asch`) and every schedule's total (`msch.clbal`),
// stored in the masters for the trial balance, final accounts and annexure
// screens, which read only these stored figures. Its companion step
// `fbclstkf` brings each tax category's closing stock (`mstcat.clstock`)
// into the closing-stock and inventory accounts, showing the closing-stock
// window first when the caller asks for the stock feed.
//
// Several seats: a build holds the table locks of the account, schedule
// and tax category masters from its first read to its last write, so two
// builds started at once run one after the other and each stores a whole
// build of its own. The closing-stock window is shown before the locks are
// taken (no lock is held while the user types).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/session.h"
#include "programs/accounts/money.h"

namespace orv::programs::accounts {

// One row of the closing-stock window "<CLOSING STOCK IN RUPEES>".
struct ClosingStockLine {
  std::string code;   // tax category code
  std::string name;   // "Particulars", read-only
  Amount clstock;      // "Closing Stock", the only value the user changes
};

// Shows the closing-stock window over `lines`; what the user typed comes
// back in them. Screens pass a modal window, tests a scripted one.
using ClosingStockWindow = std::function<void(std::vector<ClosingStockLine>& lines)>;

// The date of the last build made from the trial balance form: `mpara`
// record 2 `date` (yyyymmdd, blank when none).
std::string trialBalanceDate(Session& session);
// The date the trial balance form starts with: the date of the last build,
// else the year's end or today, whichever is earlier (a blank date would
// build the openings alone). Dates are yyyymmdd.
std::string trialStartDate(const std::string& stored, const std::string& yearEnd, const std::string& today);
// Stores it (the form's "Build" does, just before the build).
void setTrialBalanceDate(Session& session, const std::string& yyyymmdd);
// The as-on date of the figures the last build stored, whoever built and
// for whatever date: every build writes it with its figures, under its
// locks and in the same unit of work (its own `mpara` record, 3; record 2
// keeps the date of the form's last "Build"). Blank before any build.
std::string figuresDate(Session& session);
// The date the statements show and their ledgers end at: the figures'
// date, or the trial balance date while no build has recorded one.
std::string statementDate(Session& session);

// An account with a balance, as the prints and the view list it.
struct TrialAccount {
  std::string code, name, city, pfx, add1;
  std::string schedule;      // reporting schedule `f_asch`
  std::string scheduleName;  // blank when it names no schedule
  Paise balance;         // credit positive
};

// A schedule with a total.
struct TrialSchedule {
  std::string code, name, anex;
  Paise balance;
  int ord = 0;  // order in printing, 0 to 99
};

// What a build did, for the screens and tests.
struct TrialBuild {
  std::string asOn;                    // yyyymmdd
  bool openingOnly = false;            // the date lay before the year start
  std::vector<std::string> addedAccounts;  // ledger codes that had no account
  // The build's own figures: every account whose balance is not zero, in
  // record order (added accounts last), as the masters held them when the
  // build wrote them. The seat prints from these; another seat's later build
  // changes the stored columns, not these.
  std::vector<TrialAccount> accounts;
};

// Builds the trial balance as on `tbdt` (yyyymmdd), or as on the stored
// trial balance date when none is given. `stkfeed` shows the closing-stock
// window for a date within the year (never for one before the year start).
// With the setting AUTOCLSTK on the stock of every tax category is valued
// first (stkvaltbl: the categories' `clstock` and the products' running
// purchase rate `pprice` and last price row `f_mrate` are refreshed). Shows nothing else and has no failure of its own: a
// book without its account, a category whose closing-stock account does not
// exist, a missing inventory account and an account whose schedule does not
// exist are passed over. Waits, with the system's lock message, while
// another seat's build holds the masters.
TrialBuild trialbld(Session& session, bool stkfeed, std::optional<std::string> tbdt = std::nullopt,
                    const ClosingStockWindow& window = {});

// The tax categories with their closing stock as the window shows them:
// the values stkvaltbl gives as on `asOn` when AUTOCLSTK is on (stkvaltbl
// runs, and writes them with the products' running purchase rates),
// otherwise the stored `clstock`; then the window (when `stkfeed`). Used by
// trialbld.
std::vector<ClosingStockLine> fbclstkf(Session& session, bool stkfeed, const std::string& asOn,
                                       const ClosingStockWindow& window);

}  // namespace orv::programs::accounts

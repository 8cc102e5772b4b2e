#pragma once
// The trial balance prints of the trial balance form, in four styles, from
// the figures the last build stored (`mas.clbal`, `mas.f_asch`); printing
// never builds. Accounts with a zero balance are left out.
#include <string>
#include <vector>

#include "lib/session.h"
#include "programs/accounts/money.h"
#include "report/xmlobj.h"

namespace orv::programs::accounts {

enum class TrialPrintStyle { NameWise = 1, ScheduleWise = 2, DoubleColumn = 3, DoubleColumnScheduleWise = 4 };

// An account with a stored balance, as the prints and the view list it.
struct TrialAccount {
  std::string code, name, city, pfx, add1;
  std::string schedule;      // reporting schedule `f_asch`
  std::string scheduleName;  // blank when it names no schedule
  Paise balance = 0;         // credit positive
};

// Every account whose stored balance is not zero, in record order.
std::vector<TrialAccount> trialAccounts(Session& session);

// A schedule with a stored total, for the view's "Schedule Wise" list.
struct TrialSchedule {
  std::string code, name, anex;
  Paise balance = 0;
};
std::vector<TrialSchedule> trialSchedules(Session& session);

// Fills `x` (a fresh report of its screen) with the trial balance as on the
// date `asOn` (yyyymmdd) shown in the title; the caller shows it
// (x.xmlshow()). `cityWise` as the form's "City Wise" tick.
void trialBalancePrint(Session& session, report::xmlobj& x, TrialPrintStyle style, bool cityWise,
                       const std::string& asOn);

}  // namespace orv::programs::accounts

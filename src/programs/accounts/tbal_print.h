#pragma once
// The trial balance prints of the trial balance form, in four styles, from
// a build's own result (the figures the seat's build worked out, which a
// second seat's build cannot change under it), or from the figures the last
// build stored (`mas.clbal`, `mas.f_asch`) when the seat has not built;
// printing never builds. Accounts with a zero balance are left out.
#include <string>
#include <vector>

#include "lib/session.h"
#include "programs/accounts/money.h"
#include "programs/accounts/trialbld.h"
#include "report/xmlobj.h"

namespace orv::programs::accounts {

enum class TrialPrintStyle { NameWise = 1, ScheduleWise = 2, DoubleColumn = 3, DoubleColumnScheduleWise = 4 };

// Every account whose stored balance is not zero, in record order.
std::vector<TrialAccount> trialAccounts(Session& session);

// Every schedule whose stored total is not zero, for the view's "Schedule
// Wise" list.
std::vector<TrialSchedule> trialSchedules(Session& session);

// Fills `x` (a fresh report of its screen) with the trial balance as on the
// date `asOn` (yyyymmdd) shown in the title; the caller shows it
// (x.xmlshow()). `cityWise` as the form's "City Wise" tick.
void trialBalancePrint(Session& session, report::xmlobj& x, TrialPrintStyle style, bool cityWise,
                       const std::string& asOn);
// The same from `accounts`, a build's own result (TrialBuild::accounts).
void trialBalancePrint(report::xmlobj& x, TrialPrintStyle style, bool cityWise, const std::string& asOn,
                       const std::vector<TrialAccount>& accounts);

}  // namespace orv::programs::accounts

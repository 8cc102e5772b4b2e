#pragma once
// The annexure: the accounts behind one line of the final accounts, those
// reported under one schedule (`mas.f_asch`) or those of one party group
// (`mas.f_magm`), each with the closing balance the last trial balance
// build stored; its print; and the period of the ledger it opens. Read
// only.
#include <string>
#include <vector>

#include "lib/session.h"
#include "programs/accounts/ledger.h"
#include "programs/accounts/money.h"
#include "report/xmlobj.h"

namespace orv::programs::accounts {

enum class AnnexureMode { BySchedule, ByGroup };

struct AnnexureAccount {
  std::string code, name, city, add1;
  Amount balance;  // credit positive
};

struct Annexure {
  std::vector<AnnexureAccount> accounts;  // by name and city; balances not zero
  Amount debits, credits;                 // without sign
};

// The accounts of the schedule or the party group `code`.
Annexure annexure(Session& session, AnnexureMode mode, const std::string& code);

// A code and name of the annexure's two drop-down lists.
struct AnnexureChoice {
  std::string code, name;
};
// "Schedule (Balance Only)": the schedules whose stored total is not zero,
// by name.
std::vector<AnnexureChoice> annexureSchedules(Session& session);
// "A/c Group ": every party group, by name.
std::vector<AnnexureChoice> annexureGroups(Session& session);

struct AnnexurePrinted {
  bool workbook = false;  // false: the list was empty ("No Transaction Found" was said)
  long lastRow = 0;       // the last workbook row written
  long leftOut = 0;       // accounts not written for the row limit
};

// Fills `x` with the annexure print ("Annexure of " + `subject`): one row an
// account up to workbook row `lastRow`, then, when accounts are left out, a
// line and a message saying so; the totals row holds the whole list's
// totals. An empty list says "No Transaction Found" and writes nothing. The
// caller shows the workbook when `workbook`.
AnnexurePrinted annexurePrint(Session& session, report::xmlobj& x, const Annexure& list, const std::string& subject,
                              long lastRow = report::kLastRow);

// The ledger the annexure and the trial balance view open: the account's
// rows of every branch from the year's first day up to the date of the
// stored figures (rows after it left out), with the company opening.
LedgerScope annexureLedgerScope(Session& session, const std::string& account);

}  // namespace orv::programs::accounts

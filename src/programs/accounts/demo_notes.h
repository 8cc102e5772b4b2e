#pragma once
// The credit and debit notes of the demo company: a sales return, a
// discount note with TDS and a debit note to its buyers, a purchase return
// and a discount note from its supplier, saved through the note save,
// totalled and posted by the note totals run, as the note screens do.
#include <string>

#include "data/company_globals.h"
#include "lib/date.h"
#include "lib/session.h"

namespace orv::programs::accounts {

struct DemoNotes {
  int party = 0, supplier = 0;  // notes saved and posted
  std::string refusal;          // the first refusal, when a note was not saved or posted
};

// Adds the notes, dated `day` days after `start`, to the open demo company.
// The demo's tax categories get their sales and purchase return accounts,
// and the company a TDS account, where they have none.
DemoNotes postDemoNotes(Session& session, data::CompanyGlobals& g, const Date& start, int day);

}  // namespace orv::programs::accounts

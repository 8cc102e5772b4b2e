#pragma once
// The credit and debit notes of the VAT demo: a sales return of one sold
// bill's line (the line refers to the bill: number, date, amount and tax of
// the sold line), a discount note to a buyer, a return to the supplier and
// a debit note from it, saved through the note save, their lines through
// the line save (the returns, which move their stock) and the money line
// save, totalled and posted by the note totals run.
#include <string>

#include "lib/date.h"
#include "lib/session.h"

namespace orv::programs::vat {

struct VatDemoNotes {
  int party = 0, supplier = 0;  // notes saved and posted
  std::string refusal;          // the first refusal, when a note was not saved or posted
  std::string soldBill;         // the bill number the return refers to, trimmed
};

// Adds the notes, dated `day` days after `start`, to the open VAT demo
// company (its bills saved already).
VatDemoNotes postVatDemoNotes(Session& session, const Date& start, int day);

}  // namespace orv::programs::vat

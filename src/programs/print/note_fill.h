#pragma once
// The fill of a credit or debit note to a party (book SCR): the named cells
// of the note (its kind, the sentence, the number's label), one item row
// per line followed by its serial and sales-bill sub-rows, and the tax
// summary. It shares the row and summary writers and the GST places of the
// invoice fill (fill_rows.h) and writes only the template copy. A return's
// quantities print as the user entered them, without the stored minus.
#include <string>

#include "lib/session.h"
#include "programs/print/invoice_fill.h"
#include "programs/print/print_template.h"
#include "report/xlobj.h"

namespace orv::programs::print {

struct NoteFillContext {
  DocumentFamily family;
  std::string unq;                 // the note's key in the header table
  BookType bookType = BookType::None;
  int layoutVariant = 0;
  std::string instsrno1;           // installation code
};

// The optional name of a note template that receives the row where the
// tax summary begins: row 64, or the row after the last item row when the
// lines run past row 63 (a note's columns q, r, s and u share the summary's
// R, S and U, so the summary moves down rather than being overwritten).
inline constexpr const char* kTaxRowName = "TAXROW";

// The optional names of a note template that receive the invoice the note
// is issued against: its number and its date (dd/mm/yyyy).
inline constexpr const char* kOriginalNumberName = "OINVNO";
inline constexpr const char* kOriginalDateName = "OINVDT";

// What one fill wrote: the item rows (from row 52) and the first row of
// the tax summary.
struct NoteFillResult {
  long itemRows = 0;
  long taxRow = 0;
};

// Fills the open template copy from the note whose header has the
// context's `unq` (nothing when it is gone). `CGSTIN`, `PGSTIN`, TAXROW,
// the original invoice's names and the GST places (COMPCITY, CSTATE,
// CSTCODE, PSTATE, PSTCODE, POS, RCM) are skipped when the template lacks
// them; any other missing name throws
// std::out_of_range naming it. A note whose rows run past row 63 in a
// template without TAXROW throws std::out_of_range too: the summary is
// never overwritten and no line is dropped. A missing master row gives
// empty texts and zeros.
NoteFillResult BILLPRINT(Session& session, report::xlobj& xlobj, const NoteFillContext& context);

// The sentence of the note: "We have credited (debited, kind 5) your A/c
// with a sum of Rs.- 1235/- as per particular(s) given below:-", the net
// amount (stored text) rounded to the rupee, halves away from zero.
std::string noteSentence(int crdtype, std::string_view netamt);

}  // namespace orv::programs::print

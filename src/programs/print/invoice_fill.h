#pragma once
// The standard fill of an invoice, challan or other sales-side document
// (`BILLPRINT`): the named cells, the item grid with each line's sub-rows
// and the tax summary grid of the template's data sheet. It reads the
// document's rows and their masters and writes only the template copy.
#include <string>

#include "lib/session.h"
#include "programs/print/print_template.h"
#include "report/xlobj.h"

namespace orv::programs::print {

// The aliases of one document family's header, line, line-detail and
// tax-category tables (the sales family unless the caller says otherwise).
struct DocumentFamily {
  std::string header = "twslh", lines = "twsll", details = "twsld", taxes = "twslh2";
};

struct InvoiceFillContext {
  DocumentFamily family;
  std::string unq;                 // the document's key in the header table
  std::string kind = "SLI";        // document kind
  BookType bookType = BookType::None;
  std::string series;              // the book's series
  std::string copyLabel = "Orignal";
  int layoutVariant = 0;
  std::string instsrno1;           // installation code
};

// Fills the open template copy from the document whose header has the
// context's `unq` (the run has found it). Names marked optional in
// docs/printing.md are skipped when the template lacks them; a missing
// required name throws std::out_of_range naming it. A master row that is
// missing gives empty texts and zeros.
void BILLPRINT(Session& session, report::xlobj& xlobj, const InvoiceFillContext& context);

// The multi-line vehicle fill of VAT vehicle books (installation KQ1110,
// layout variant 3): one row per product with its vehicles below it, the
// tax summary from row 164 (name, taxable amount, tax). Every name it
// writes must exist in the template. Where a product's lines differ, rate,
// discounts, tax category, pack and unit come from its first line.
void CmdMultiLnPrint(Session& session, report::xlobj& xlobj, const InvoiceFillContext& context);

}  // namespace orv::programs::print

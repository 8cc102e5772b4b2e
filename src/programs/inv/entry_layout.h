#pragma once
// The layout of the document entry screen `invshowadd` by document kind,
// book flags and business type: which boxes it shows, what its labels say,
// which line list and footer it uses and which line-entry screen its line
// buttons open. One table, read by the screen and tested without it.
#include <string>

#include "data/company_globals.h"
#include "programs/inv/document_context.h"

namespace orv::programs::inv {

// The header field the number box shows and the save writes.
enum class NumberField { bn, psno, slno };
// The page "Amt Calculations" of the kind.
enum class FooterKind { None, Sales, Purchase };
// The line list in the middle of the screen (only one is shown).
enum class LineList { Items, AmountWise };

// The line-entry screen the line buttons open, first match wins.
enum class LineScreen {
  invshowamtadd,           // amount lines, non-GST "Only Amount" books
  invshowprdrevadd,        // GST amount lines (reverse charge, or Ask Debit A/c in a GST book)
  invshowprdaddparts,      // service parts
  invshowprdaddautoparts,  // automobile parts
  invshowprdaddauto,       // vehicles
  invshowprdaddmd,         // medical batches
  invshowprdaddwt,         // weight
  invshowprdadd,           // the general product line
};
const char* lineScreenName(LineScreen screen);

struct EntryLayout {
  std::string bookLabel;    // `lblbook`
  std::string heading;      // `lblhead` after "(ADDITION) " / "(MODIFICATION) "
  std::string numberLabel;  // `lblinv`
  NumberField numberField = NumberField::bn;
  bool challanNumber = false;  // `psno` box "Challan No." of an invoice
  bool supplierBill = false;   // `pbn` "Invoice No." and `bdate` "Bill Date"
  bool billAmount = false;     // `billamt` "Bill Amount"
  bool agent = false;          // `agtdisp` "Agt/S.Man" shown (and checked by the save)
  bool agentEnabled = false;   // shown and AGTOFF_INV on; only then the save asks for it
  FooterKind footer = FooterKind::None;
  bool cashBox = false;        // "Cash Paid" inside the sales footer
  LineList lines = LineList::Items;
  bool askDbAc = false;        // the book asks for a debit account (`retbus`, book kinds only)
  bool drAccount = false;      // "Dr.A/c" list shown and enabled
  bool dlNo = false;           // "DL No"
  bool vehicleFinance = false; // box `hpDtl` on "LR Details", with `padd2` and `fname`
  bool purchaseOrder = false;  // "P.O.No" and "P.O. Date" (challans of book type 1 or 4)
  bool jobBox = false;         // box `jobDtl` on "LR Details"
  bool entryTax = false;       // box `entkmt` on "LR Details"
  bool dueDateEnabled = false; // challans and job cards
  int itemLimit = 0;           // the book's `itemlmt` on the sales-book kinds, 0 none
  LineScreen lineScreen = LineScreen::invshowprdadd;
};

// True for the kinds whose documents keep the party's dues and a numbered
// sales number text (`bn` / `psno`): every kind except PUR, POB and PTR.
bool isSalesSide(DocumentKind kind);

// The lines of the book are amount lines: the book's `cmnl` is 3 or it asks
// for a debit account, except for the stock kinds, which always list items.
bool amountWiseLines(DocumentKind kind, const BookRow& book);

// The line-entry screen of the context's book and kind under `busstype`.
LineScreen lineScreenFor(const DocumentContext& context, int busstype);

// The layout of `context` in a company with `globals` (AGTOFF_INV, BUSSTYPE).
EntryLayout entryLayout(const DocumentContext& context, const data::CompanyGlobals& globals);

// "(ADDITION) SALES INVOICE" while the screen was opened to add (also after
// its first save), "(MODIFICATION) ..." when it was opened to edit.
std::string entryHeading(const EntryLayout& layout, bool openedToAdd);

// The account "Cash" in the mode list puts into the party list: the
// cash-purchase account on the purchase-side kinds, the cash-sales
// account elsewhere.
std::string cashAccountFor(DocumentKind kind, const data::CompanyGlobals& globals);

}  // namespace orv::programs::inv

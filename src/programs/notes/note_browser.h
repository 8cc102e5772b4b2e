#pragma once
// What the note browser (`scrinvshow` for notes to parties, `pcrinvshow`
// for notes from suppliers) shows of a note, without the screen: the item
// panel of the note's kind, the tax detail rows, the header list of the
// book's notes for the working branch and the captions that differ by
// book. Everything here only reads.
//
// The note list itself, the finds, the rights and lock-date checks and the
// A/c Ledger figures are the document browser's (programs/inv/
// browser_actions.h); the delete is the document delete
// (programs/inv/document_delete.h) with its note rules.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::notes {

// The kind a stored `crdtype` is shown as: 1 to 5 as stored; 0 (and any
// value outside 1 to 5) as 1, a return.
int shownKind(int storedKind);

// One of the four item panels with the lines of a note.
struct NotePanelView {
  int panel = 0;  // 0 returns, 1 discounts, 2 rate differences, 3 other (kinds 4 and 5)
  std::string title;
  std::vector<std::string> headings;  // as given to the list control
  std::string widths;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> keys;      // each row's line key (`eunq`)
  // Each row's quantity as the row shows it (rounded), and their sum: the
  // "Total" box. Kinds 4 and 5 show no quantity: 0.
  std::vector<Decimal> quantities;
  Decimal total;
};

// The panel of `kind` (as shown: 1 to 5) with the lines of note `unq`:
// those whose product, make, tax category, unit and pack, as far as the
// panel shows them, are in their masters, ordered by make name, product
// name and line key (kinds 4 and 5: by line key). `busstype` 3 (medical)
// chooses the medical return panel, whose quantities have `qtyDecimals`
// places; the others show whole quantities. Return quantities are stored
// negative and shown as their size. A blank key gives an empty panel.
NotePanelView notePanel(Session& session, const inv::DocumentContext& context, std::string_view unq, int kind,
                        int busstype, int qtyDecimals);

// The tax detail list ("Tax Type", "Collected on", "Tax Amt"): one row per
// tax-category summary row of the note, by category name; the amount is
// `tsale` on party notes, `tpur` on supplier notes, both with the tax
// `lstamt` as two-decimal text. A row whose category is not in the master
// is left out.
std::vector<std::vector<std::string>> noteTaxRows(Session& session, const inv::DocumentContext& context,
                                                  std::string_view unq);

// One row of the header list ("List of Vouchers").
struct NoteVoucher {
  std::string unq;
  std::vector<std::string> cells;  // the row's columns
  bool posted = false;             // `acpost`: the last column, "Y" or "N"
  // What the list's box shows for the row: its columns before "Y"/"N"
  // joined by blanks.
  std::string shown() const;
};

// The header list: the book's notes of the working branch whose party is
// in the account master. Party notes: date, number, party, `netamt`,
// ordered by date and number; supplier notes: `slno` (4 places), the
// supplier's bill date, his reference number, party, `billamt`, ordered by
// the note's date and `slno`. Amounts have 12 places and 2 decimals.
std::vector<NoteVoucher> noteVouchers(Session& session, const inv::DocumentContext& context);

// The book's captions and headings.
struct NoteBrowserLayout {
  std::string heading;        // "CREDIT NOTE TO PARTY" / "CREDIT NOTE FROM SUPPLIER"
  std::string numberCaption;  // "C.M. No." / "C.N. No."
  std::array<std::string, 5> kindCaptions;
  bool partyExtras = true;    // "Mode", address, "GSTIN" (else the supplier's bill)
  bool salesFooter = true;    // the sales-side footer with TDS (else the purchase side)
  bool printable = true;      // Print is offered (party notes only)
};
NoteBrowserLayout noteBrowserLayout(inv::DocumentKind book);

// The number a note shows: `bn` trimmed on party notes, `slno` in five
// places on supplier notes.
std::string shownNoteNumber(inv::DocumentKind book, std::string_view bn, const Decimal& slno);

// The tax label of the sales-side footer: "G.S.T." for a note in the GST
// era, "V.A.T." otherwise.
std::string taxLabel(Session& session, std::string_view noteDate);

}  // namespace orv::programs::notes

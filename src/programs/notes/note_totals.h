#pragma once
// The totals of a credit or debit note as a pure computation, beside the
// document totals: the stored note (its saved kind, date, party, lines), the
// footer on screen, the tax categories and the settings go in; the lines'
// tax and its split, the category totals, the header totals, the round-off
// and the tax-category summary rows come out. Nothing is read or written,
// so a screen may run it as the user types; notecalc (notecalc.h) stores
// and posts around it.
//
// The computation follows the note's saved kind (`crdtype` of its header),
// the kind posting reads, never a Type option not yet saved. Its working
// totals per tax category are values of the result, never columns of the
// shared tax category rows.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "programs/inv/document_context.h"

namespace orv::programs::notes {

// One line of the note, the fields the totals read (as stored) and those
// they compute.
struct NoteLine {
  std::uint32_t recno = 0;  // the line's record; 0 for a line made in memory
  std::string eunq;
  std::string f_mstcat;
  Decimal qty, qtyf, mrp;   // returns store negative quantities
  int vaton = 0;            // 2: tax included in the MRP (medical lines)
  Amount amt, tdiscamt, schamt;
  // supplier notes: the line's bill discount and excise share, its CST and
  // VAT rates (percent)
  Amount discount, exdamt;
  Decimal pcst, plst;
  // computed
  Amount taxon, lstamt, sgstamt, cgstamt, igstamt, scstamt, cstamt;
  Decimal strate, scst;  // the category's rates (0 for a code the master lacks)
};

// The footer boxes of the note entry, each standing for the header field of
// the same name.
struct NoteFooter {
  // SCR: "Less", "Discount", "Courier", "Freight", "TDS" and its account
  Amount less, discount, addamt, labour, cramt2;
  std::string crcode;
  // PCR: "Discount", "Exise", "Add" (addamt), "Less" (less), "Freight",
  // "Freight Paid" receipt number and amount
  Amount disc, exduty, frtamt, frtpaid;
  Decimal recno;
  // both: transporter, cases, lorry receipt, remarks
  std::string f_mtpt, grno, grdt, remark, remarkb;
  Decimal cases;
};

// A tax category: code ("T" taxable, "F" free, "P" tax paid elsewhere), its
// tax rate and its cess rate (a surcharge on the tax before GST), percent.
struct NoteCategory {
  std::string code;
  Decimal strate, scst;
};

struct NoteInput {
  inv::DocumentKind book = inv::DocumentKind::SCR;  // SCR or PCR
  bool exists = false;     // false: no stored header (a note not yet saved)
  int crdtype = 0;         // the saved kind
  std::string date;        // stored yyyymmdd
  bool partyOutOfState = false;  // `outofstat` of the note's party
  Amount billamt;          // PCR "Ref. Amt"
  std::vector<NoteLine> lines;   // in line order
  NoteFooter footer;
  std::vector<NoteCategory> categories;  // any order; used in code order
  bool gstApply = false;
  std::string gstDate;     // stored yyyymmdd, blank for none
  int busstype = 0;        // 3: medical (VAT on the MRP)
};

// The totals of one category for one computation; the summary row made
// from them (`tsale` on SCR, `tpur` on PCR).
struct NoteCategoryTotals {
  std::string code;
  Amount tamt, tstamt, tstamton, sgstamt, cgstamt, igstamt, scstamt;
};

enum class NoteComputation {
  None,            // no computation: nothing is stored, posting still runs
  PartyReturn,     // SCR kind 1
  PartyAdjustment, // SCR kinds 2 to 5
  SupplierReturn,  // PCR kind 1
  SupplierAdjustment,  // PCR kinds 2 to 5
};

// The computation of a book and saved kind.
NoteComputation noteComputation(inv::DocumentKind book, int crdtype);

struct NoteFigures {
  NoteComputation computation = NoteComputation::None;
  bool gstEra = false;
  std::vector<NoteLine> lines;  // with their computed fields, in line order
  // header totals
  Amount amt, lstamt, cstamt, scstamt, schamt, tdiscamt, roamt, netamt;
  Decimal totqty;  // "Total Pcs": the lines' quantities without sign (SCR)
  // the footer's tax box: the tax, on PCR returns the tax and the CST
  Amount taxBox;
  // The footer as it is stored: on SCR an empty L.R. date is the note date
  // and a TDS amount of 0 clears its account.
  NoteFooter footer;
  // One row per category whose taxable total is not zero, in code order.
  std::vector<NoteCategoryTotals> summary;
  bool computed() const { return computation != NoteComputation::None; }
};

// Computes the note. A note that does not exist, or whose saved kind chooses
// no computation, gives zero figures and no rows. A line whose category the
// master lacks is taxed at 0 and makes no summary row; its amount still
// counts in the totals and the net.
NoteFigures computeNote(const NoteInput& input);

}  // namespace orv::programs::notes

#pragma once
// The save and the exit of the document entry screen `invshowadd`, without
// the screen: `cmdsave` checks the header as typed, numbers a new document
// and stores its header row; `cmdexit` removes a saved header left without
// lines through the browser's delete, and the instalment plan of a party
// that is no instalment account.
//
// A new header is one unit under the header table's lock: the stored rows
// are read again once the lock is held, the back-date and duplicate checks
// are made on them, the key (`unq`, highest + 1 of the whole table, rows
// marked deleted counted) and, on the purchase side, the serial `slno` are
// drawn, and the complete row is appended once. No message or question is
// shown while the lock is held: the purchase bill's "already exists"
// question comes before the lock, every refusal after its release.
#include <optional>
#include <string>
#include <string_view>

#include "lib/session.h"
#include "programs/inv/document_context.h"
#include "programs/inv/entry_layout.h"

namespace orv::programs::inv {

// What the header boxes of the screen hold when Save is pressed. Dates are
// stored texts yyyymmdd (blank when empty).
struct HeaderEntry {
  std::string date;
  std::string party;       // account code of the party list
  std::string partyName;   // the account's name (change log)
  std::string agent;       // agent list, where shown
  std::string drAccount;   // "Dr.A/c" list, where the book asks for it
  int cscr = 1;            // 1 Credit, 2 Cash
  bool outOfState = false;
  long number = 0;         // number box: `bn`/`psno` of the sales side (the serial is drawn)
  std::string challanNos;  // "Challan No." box of an invoice
  std::string supplierBill, billDate;
  double billAmount = 0;
  std::string dueDate;
  std::string name, address, address2, fname, city, gstin, phone, dlno;
  long pono = 0;
  std::string podate;
  // The figures shown when Save is pressed (the change-log row).
  double gross = 0, sgst = 0, cgst = 0, igst = 0, net = 0;
};

enum class SaveOutcome {
  Saved,
  NotAuthorized,   // the rights routine has shown its message
  LockDate,        // "Invalid Date Invoked !!     "
  CreditLimit,     // "Party's crossed the credit limit of ..."
  NoParty,         // "Error in party name please check"
  NoDrAccount,     // "Error in Debit A/c, please check"
  NoAgent,         // "Error in agent/sales man name please check"
  NoDate,          // "Blank Date Not Allowed"
  GstOff,          // a GST book while the company's GST Apply is off (kGstOffRefusal)
  BackDate,        // "Bill No not acceptable in back date entry"
  Duplicate,       // "Duplicate Bill No." / "Duplicate Challan No."
  BillNotConfirmed,// the purchase bill's "already exists" question not answered Yes
  NotFound,        // an edited header no longer stored
  Cancelled,       // the user stopped a lock wait
};

// A book marked as a GST book needs the company's GST switch: without it
// the document would be posted by the rules before GST, to tax accounts
// the GST categories do not fill.
inline constexpr const char* kGstOffRefusal =
    "GST is off for this company (Setup: GST Apply), a document of a GST book cannot be saved";

struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Saved;
  std::string focus;   // refused: the box to put the focus on ("date", "party", ...)
  std::string unq;     // saved: the document's key
  long number = 0;     // saved: its number (the drawn serial on the purchase side)
  bool created = false;
  bool saved() const { return outcome == SaveOutcome::Saved; }
};

// Options of the installation and the screen.
struct SaveOptions {
  std::string menuid;     // rights ("136" add, "146" edit) and the change log
  std::string userName;   // change log
};

// The party's balance as the credit check and "Cl. Bal." read it: its
// ledger amounts of `branch` dated on or before `date`, plus its opening
// balance for the branch; debit negative.
double partyBalance(Session& session, std::string_view party, std::string_view branch, std::string_view date);

// "Cash Bal." of the entry header: the amounts of the cash books' lines
// (book code beginning with C) of `branch` dated on or before `date`.
double cashBookBalance(Session& session, std::string_view branch, std::string_view date);
// The text it shows: the absolute value in 15 places with 2 decimals, then
// " DR" for a positive sum, " CR" for a negative one, nothing for zero.
std::string cashBookBalanceText(double balance);

// The place of supply as the party's GSTIN gives it: out of state when its
// state code is not the company's (`CGSTIN`). The GSTIN typed on the header
// counts, else the party's own; std::nullopt when neither is a valid GSTIN
// (or the company has none), and OUT OF STATE as ticked decides.
std::optional<bool> gstinOutOfState(Session& session, const HeaderEntry& entry);

// Saves the header of the screen. `unq` blank: a new document. Where the
// party has a GSTIN its state code, not the tick, decides OUT OF STATE. Shows the
// refusal (and the rights message) itself; a refused save writes nothing.
// `layout` says whether the agent and debit account are asked for.
SaveResult cmdsave(Session& session, const DocumentContext& context, const EntryLayout& layout,
                   std::string_view unq, const HeaderEntry& entry, const SaveOptions& options);

// The back-date and duplicate checks Save makes on a new sales invoice
// number of the context's book in the working branch, on the header rows as
// stored now (the caller holds the header table's lock): the refusal text
// ("Bill No not acceptable in back date entry", "Duplicate Bill No.") or ""
// when the number may be taken.
std::string newInvoiceNumberRefusal(Session& session, const DocumentContext& context, long number,
                                    std::string_view date);

// What Exit did.
struct ExitResult {
  bool headerDeleted = false;     // the header had no lines and is gone with its header side
  bool instalmentsDropped = false;// the plan of a non-instalment party was removed
  bool instalmentStepDue = false; // a credit invoice of an instalment party lacks its plan
};

// Exit of the screen. `addMode`: no header saved yet, nothing is done. A
// stored header without lines is deleted with the browser's delete (ledger,
// outstanding, cash-book, H2, HSN, consignee and instalment rows); the
// instalment plan of a party that is not an instalment account is removed.
ExitResult cmdexit(Session& session, const DocumentContext& context, std::string_view unq, bool addMode);

// The number of lines stored for document `unq` in the context's line table.
std::size_t lineCount(Session& session, const DocumentContext& context, std::string_view unq);

// OUT OF STATE when a stored document opens: the header's own field where
// its table has one, else the party's `outofstat`.
bool outOfStateOnOpen(Session& session, const DocumentContext& context, std::string_view unq);

// The proposals for a new document: number, date and party of the book's
// last document in the working branch (sales side: by date, then number;
// purchase side: by date, then serial, the serial being the highest + 1).
struct Proposal {
  long number = 1;
  std::string date;
  std::string party;
};
Proposal proposeNew(Session& session, const DocumentContext& context);

}  // namespace orv::programs::inv

namespace orv::programs::inv {

// ---- Amount lines (books that keep each line as an amount under a tax
// category: `invshowamtadd` and, with `gst`, `invshowprdrevadd`)

struct AmountLine {
  bool gst = false;          // the GST amount line screen's fields
  std::string category;      // f_mstcat
  double amt = 0, lstamt = 0;
  // amount line screen only
  std::string group;         // f_mgrp
  double discount = 0, taxon = 0, cstamt = 0;
  // rates: `plst` and `pcst` (purchase documents; the GST screen writes
  // its hidden rate into `plst` in every book)
  double plst = 0, pcst = 0;
  // GST amount line screen only
  std::string desa, hsncode;
};

enum class AmountLineOutcome { Saved, NoCategory, ZeroAmount, KeysFull, Cancelled, NotFound };
struct AmountLineResult {
  AmountLineOutcome outcome = AmountLineOutcome::Saved;
  std::string eunq;
  bool itemLimitReached = false;
};

// Saves an amount line of document `unq`: `eunq` blank adds one (the key
// the highest of the whole line table, rows marked deleted counted, + 1,
// drawn and the row inserted under the line table's lock). Shows "error in
// tax category " or "Zero Amont Not Allowed" (title "ORV:Error") and
// writes nothing; after an add that brings the document's lines to
// `itemLimit` (not 0) shows "Invoice Item Limit is Over" ("ORV::Info").
// The document totals are the caller's next step.
AmountLineResult saveAmountLine(Session& session, const DocumentContext& context, std::string_view unq,
                                std::string_view eunq, const AmountLine& line, int itemLimit);

// Tax on an amount at a rate, to the paisa.
double taxAt(double base, double rate);

}  // namespace orv::programs::inv

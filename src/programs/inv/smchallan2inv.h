#pragma once
// The conversion of pending sales challans of one party, or of one job
// card, into a new sales invoice of the same book (`smchallan2inv`), and
// what the two conversion screens read before they run it: the number and
// date proposal, the parties with pending challans and their challans.
//
// A conversion is one unit of work under the table locks of both families
// (invoice header, lines, details, tax summary, HSN rows; then the source's
// header, lines, details), the ledger's and the serial master's, taken in
// the order the document delete takes them and held to the last write.
// Under them every chosen challan is read again and refused when another
// seat billed it meanwhile, the number and date are checked as the entry
// screen checks a new invoice, the three keys are drawn once each and
// counted up, and then, whole or not at all:
//  - the invoice header is written with the challans' summed amounts, their
//    last non-empty remarks and particulars and their number list;
//  - every row still due (not billed, `qty` - `sqty` above zero) is copied
//    under new keys with that due quantity, pointing back at its source
//    (`bnunq`, `cheunq`); a copy never takes `bill`, `sqty` or `tik`;
//  - the invoice is totalled and posted by `cmdcalc`, as the entry screen
//    totals it (the book's round-off, HSN rows, one posting);
//  - the copied source rows are marked billed (`bill`, `sqty` = `qty`,
//    `bn`), the challan headers get `bunq`, `bn`, `bndate`; the charges the
//    challans posted while pending ("CHP" rows) are removed unless the
//    challan keeps them (`oldrto` 1), and under business type 4 the
//    registration charges are posted under the invoice's "RTO" key.
// No stock moves: the challans took the goods out when they were saved, and
// the invoice's rows carry what the stock count reads of them from now on
// (the serials' sale marks move to the invoice). A refusal writes nothing
// and is shown once every lock is released.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::inv {

// The name and address typed in the single conversion screen with
// NAMEPSTLGR on (`name21`, `fname21`, `add21`, `add22`, `city21`, `phone21`).
struct TypedParticulars {
  std::string name, fname, add, add1, city, phone;
};

struct ConversionRequest {
  DocumentKind source = DocumentKind::SIP;  // SIP challans, SJC a job card
  std::string book;                         // `bkCd1`: the challans' sales book
  std::string party;                        // `mas_cd1`
  std::vector<std::string> challans;        // `chitdesp`: keys in the order taken
  std::string number;                       // `bn21` as typed: digits only
  std::string date;                         // `dt1`, yyyymmdd
  std::optional<TypedParticulars> typed;    // the single screen's box, NAMEPSTLGR on
};

enum class ConversionOutcome {
  Converted,
  NotAuthorized,   // the rights routine has shown its message
  NoChallan,       // "No Challan Selected, Please Check!!"
  BadNumber,       // not digits, or 0
  BadDate,         // not a real day
  OutOfYear,       // outside the open financial year
  LockDate,        // on or before INVTLOCKDT
  BackDate,        // "Bill No not acceptable in back date entry"
  Duplicate,       // "Duplicate Bill No."
  NotFound,        // a chosen challan is gone
  AlreadyBilled,   // "Invoice already generated for this Challan"
  NotConvertible,  // another party, book or branch than the conversion's
  SeveralCharges,  // vehicle charges on more than one challan
  NothingDue,      // every row already billed
  PostingRefused,  // the posting's own message
  KeysFull,        // no more keys in a table
  Cancelled,       // the user stopped a lock wait
};

struct ConversionResult {
  ConversionOutcome outcome = ConversionOutcome::Converted;
  std::string unq;      // `genInvUnq21`: the new invoice, when converted
  std::string message;  // the refusal shown ("" when converted)
  bool converted() const { return outcome == ConversionOutcome::Converted; }
};

// Messages of the conversion.
// What the conversion screens say of the invoice they made (`number` as typed).
inline std::string invoiceMadeText(const std::string& number) {
  const auto first = number.find_first_not_of(' ');
  return "Invoice No. " + (first == std::string::npos ? number : number.substr(first)) + " Generated";
}
inline constexpr const char* kNoChallanSelected = "No Challan Selected, Please Check!!";
inline constexpr const char* kAlreadyGenerated = "Invoice already generated for this Challan";
inline constexpr const char* kBadInvoiceNumber = "Invalid Invoice No., digits only and not 0";
inline constexpr const char* kBadInvoiceDate = "Invalid Invoice Date, Please Check";
inline constexpr const char* kSeveralCharges =
    "Vehicle charges are found on more than one Challan, convert them one by one";
inline constexpr const char* kNothingDue = "Nothing is due on the selected Challans";
inline constexpr const char* kChallanGone = "Challan not found, it may have been deleted";
inline constexpr const char* kNotConvertible = "Challan of another party, book or branch, Please Check";

// Runs the conversion. Checks the add right of `chtoinv` first. Shows its
// refusal itself (titles "ORV::Error", "ORV:Error", "ORV::Info") and returns
// the outcome; a refusal writes nothing.
ConversionResult smchallan2inv(Session& session, const ConversionRequest& request);

// The number and date proposal of both conversion screens: the book's last
// sales invoice (every branch) by date and then number: its number + 1 and
// its date; none: 1 and today.
struct InvoiceProposal {
  long number = 1;
  std::string date;  // yyyymmdd
};
InvoiceProposal proposeInvoice(Session& session, std::string_view book);

// A party with pending challans of the book in the working branch.
struct PendingParty {
  std::string code, name, add1, city;
};
// Ordered by name. Only the working branch's challans are offered: the
// invoice's rows are stamped with the seat's branch, so a challan of
// another branch would move its stock there.
std::vector<PendingParty> pendingParties(Session& session, std::string_view book);

struct PendingChallan {
  std::string unq, psno, date;  // psno as stored (right-aligned), date yyyymmdd
  Amount netamt;
};
// The party's pending challans of the book in the working branch, by
// challan number.
std::vector<PendingChallan> pendingChallans(Session& session, std::string_view book, std::string_view party);

// The first challan the sales invoice `unq` billed (the source of its first
// line made from a challan); "" when it was made from a job card or from no
// challan.
std::string firstBilledChallan(Session& session, const DocumentContext& invoice, std::string_view unq);

// The next key of `field` (all digits, `width` wide) of `table`: one more
// than the highest all-digit key of every row, those marked deleted
// included; nullopt when the key space is full. With a tag of that name it
// takes the highest live key from the tag's end and reads only the rows
// appended after that row (a deleted row's key above it can only be
// there, every key having been drawn above all rows); without one it reads
// every row. The caller holds the table's lock until its rows are appended.
std::optional<long long> nextKeyNumber(engine::Table& table, std::string_view field, int width);

}  // namespace orv::programs::inv

#pragma once
// The writes of the memo entry and its line and serial screens, without the
// screens: the header save (`cmdsave`: checks, key and number inside the
// header lock), the recalculation (`cmdcalc`: header totals and the copies
// of header fields on lines and serial rows), the line save and delete,
// the serial rows, and the leaving of the entry.
//
// Every write is one unit; its locks are taken in the writers' one order
// (header, lines, serial rows, price list, then stock) before the rows it
// checks are read again, and held to its last write. Keys are the highest
// value + 1 with rows marked deleted counted (so a deleted last key is
// handed out again only after a pack), drawn under the table's lock. No
// message is shown while a lock is held; each refusal is a stop message
// titled "ORV:Error" that writes nothing. The only stock effect is the WCR
// rule (memo_stock.h), applied and reversed inside the same unit.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::service {

// ---- the header

// What Add proposes: the book's last memo (latest date, on it the highest
// number) gives its number + 1, its date and its party; an empty book
// gives 1, no date and no party.
struct MemoProposal {
  long number = 1;
  std::string date, party;
};
MemoProposal proposeMemo(Session& session, const inv::DocumentContext& context);

// The header boxes when Save is pressed; dates yyyymmdd (blank: none).
struct MemoHeaderEntry {
  std::string date;
  long number = 0;
  std::string party, agent;
  long challan = 0;        // WCR: the service centre's challan number (0: none)
  std::string challanDate; // WCR: its date, not bound to the year
  std::string remark, remarkb;
};

struct MemoSaveResult {
  bool saved = false;
  std::string unq;    // the memo's key
  std::string focus;  // refused: "party", "agent", "date", "number", "challan"
};

inline constexpr const char* kNoParty = "Error in party name please check";
inline constexpr const char* kNoAgent = "Error in agent/sales man name please check";
inline constexpr const char* kBlankDate = "Blank Date Not Allowed";
inline constexpr const char* kBackDate = "Memo No not acceptable in back date entry";
inline constexpr const char* kDuplicateMemo = "Duplicate Memo No.";
inline constexpr const char* kBadMemoNo = "Memo No. is a whole number from 1 to 999999";
inline constexpr const char* kBadChallanNo = "Challan No is a whole number of at most six digits";
inline constexpr const char* kMemoKeysFull = "No memo key is left in the memo table";

// Saves the header of memo `unq` (blank: a new memo, whose key is drawn;
// the back-date and duplicate rules apply to it alone). Rights "136" for a
// new memo, "146" for a change, of the context's menu id. A new memo
// carries the working branch, as a stored memo without one is given it.
MemoSaveResult saveMemoHeader(Session& session, const inv::DocumentContext& context, std::string_view unq,
                              const MemoHeaderEntry& entry);

// ---- the recalculation

struct MemoTotals {
  bool found = false;
  Amount amt;
  Decimal qty;  // the lines' quantities without sign
};
// Writes the remarks, `amt` (the lines' amounts) and `netamt` (= `amt`) on
// the header; copies `bn`, `date`, `f_mbook`, `f_mas`, `f_magt`,
// `f_mbrnch` of the header onto every line (on WCR also `f_mas2` :=
// `f_mas`) and, with the line's make, group, product and party of the
// goods, onto every serial row of the memo. A WCR line whose effect the
// copy changes (its branch) is reversed before and applied after. Nothing
// is written for a memo not stored.
MemoTotals recalcMemo(Session& session, const inv::DocumentContext& context, std::string_view unq,
                      std::string_view remark, std::string_view remarkb);

// ---- lines

// A line as typed. `parts`: the parts variant (party of the goods and call
// instead of rate and price row).
struct MemoLineEntry {
  std::string product, pack, unit;
  long qty = 0;
  Decimal rate;
  std::string priceRow;  // general variant: the row current in "Prices"; blank when the list is empty
  bool parts = false;
  std::string partyOfGoods, callno, calldate;  // parts variant
};

struct MemoLineResult {
  bool saved = false;
  std::string eunq;
  std::string focus;         // refused: "model", "make", "qty", "rate", "callno"
  std::string priceRowMade;  // the price row added for an unpriced model
  bool serialCapture = false;  // the product is kept per serial and no service product
  int expectedSerials = 0;
};

inline constexpr const char* kNoModel = "error in model name";
inline constexpr const char* kNoMake = "error in make name";
inline constexpr const char* kNoTaxCategory = "error in tax category ";
inline constexpr const char* kZeroQty = "Zero Quantity not acceptable";
inline constexpr const char* kBadQty = "Qty is a whole number from 1 to 99999";
inline constexpr const char* kBadRate = "Rate is at most 9999999.99";
inline constexpr const char* kBadCallNo = "Call No is at most 15 characters";
inline constexpr const char* kLineGone = "The entry was changed by another user, Please Check";

// Saves line `eunq` (blank: a new line) of memo `unq`. Rights "136" for a
// new line, "146" for a change. A change to another model removes the
// line's serial rows (the capture asks for them anew).
MemoLineResult saveMemoLine(Session& session, const inv::DocumentContext& context, std::string_view unq,
                            std::string_view eunq, const MemoLineEntry& entry);

// Deletes line `eunq` with every serial row of it (the WCR effect
// reversed). Right "1". False when refused or gone.
bool deleteMemoLine(Session& session, const inv::DocumentContext& context, std::string_view eunq);

// The lines of memo `unq` as stored.
std::size_t memoLineCount(Session& session, const inv::DocumentContext& context, std::string_view unq);

// ---- serial rows

// A serial the capture offers: every serial of the product in the serial
// master, in stored order.
struct SerialChoice {
  std::string code, batch, rsn;
  double qty = 0;
};
std::vector<SerialChoice> serialChoices(Session& session, std::string_view product);

inline constexpr const char* kNothingToSave = "Nothing to Save";
inline constexpr const char* kBadSerialQty = "Qty is a whole number of at most three digits";
// "Duplicate " + LBL_SERIAL + " Entered".
std::string duplicateSerialText(Session& session);

struct SerialSaveResult {
  bool saved = false;
  std::string erunq;
};
// Saves serial row `erunq` (blank: a new one) of line `eunq` of memo
// `unq`: the serial and its quantity (0 taken as 1). A serial the line
// holds in another row is refused. The memo's serial rows take the header
// and line copies in the same unit.
SerialSaveResult saveMemoSerial(Session& session, const inv::DocumentContext& context, std::string_view unq,
                                std::string_view eunq, std::string_view erunq, std::string_view serial, long qty);
bool deleteMemoSerial(Session& session, const inv::DocumentContext& context, std::string_view erunq);
// The serial rows of a line (a row of Qty 2 counts once).
int memoSerialCount(Session& session, const inv::DocumentContext& context, std::string_view eunq);

// ---- leaving the entry

// Exit: a saved memo left without lines loses its header. True when it did.
bool leaveMemo(Session& session, const inv::DocumentContext& context, std::string_view unq);

}  // namespace orv::programs::service

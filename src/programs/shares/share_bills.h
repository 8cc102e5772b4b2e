#pragma once
// Share documents and their lines (`stph`, `stpl`) with the spreads of sales
// over earlier purchases (`sstlgr`): the header save, the line save and
// delete, the totals step (`cmdcalc`), leaving a bill, the browser's
// document delete and the reads of the entry screens and the browser.
//
// Every write that touches more than one table runs in one unit: a line
// save moves the holding (`s_qtyrep`), writes the line and its spread rows,
// writes the bill's totals and posts the bill, or writes nothing. Keys are
// drawn under the table's lock, counting rows marked deleted, and the row is
// written whole before the lock goes. Refusals are shown through the
// session's ui once every lock is let go, and returned.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::shares {

inline constexpr const char* kZeroQuantity = "Zero Quantity Not Allowed  !!  Please Check  ";
inline constexpr const char* kAdjustedAgainstSales = "Adjusted against Sales, Please Check";
inline constexpr const char* kSpreadIncomplete = "Stock Not Adjust Properly !!  Please Check ";
inline constexpr const char* kOverBalance = "Adjust Qty cant be greater than bal Qty ";

// ---- broker rates and their difference check (`s_chkval`)

// The six rates a bill copies from its broker, in the order the difference
// check compares them: delivery, trading, minimum brokerage, service tax,
// education cess, higher education cess.
using ShareRates = std::array<Decimal, 6>;
inline constexpr std::array<const char*, 6> kRateNames = {"Delivery Rate", "Trading Rate", "Min. Brokerage",
                                                           "Service Tax",   "E. Cess",      "H.E. Cess"};

// The rates of broker row `code` (`dlvrate`, `trdrate`, `minrate`, `srvtax`,
// `ecess`, `hecess`); zeros when there is no such row.
ShareRates brokerRates(Session& session, std::string_view code);
// The rates stored on document `unq` (`dlvrate`, `trdrate`, `minchrg`,
// `srvtaxrate`, `ecessrate`, `hecessrate`).
ShareRates documentRates(Session& session, std::string_view unq);

struct RateDifference {
  int rate = 0;  // index into ShareRates / kRateNames
  Decimal stored, broker;
};
// One row per rate that differs, in comparison order (at most six).
std::vector<RateDifference> rateDifferences(const ShareRates& stored, const ShareRates& broker);
// The rates "Update" writes: the broker's value of each ticked difference,
// the stored value of every other rate.
ShareRates ratesChosen(const ShareRates& stored, const std::vector<RateDifference>& rows,
                       const std::vector<bool>& ticked);

// ---- the header

struct ShareHeaderEntry {
  std::string demat, type;  // `f_smbook`, "T", "I" or "O"
  std::int64_t slno = 0;
  std::string date, bn, billdate;  // dates yyyymmdd
  Amount billamt;
  std::string broker;  // `f_mas`: the broker row (type T) or the party
  std::string branch;  // `f_mbrnch` of a new document
  bool opening = false;  // types I and O: holdings brought forward ("Op.Stock")
};

// What a new document of `demat` and `type` is offered: the highest serial
// + 1 (1 for the first), the latest date (`today` for the first), and the
// broker of the latest-dated document (blank for the first).
struct ShareHeaderProposal {
  std::int64_t slno = 1;
  std::string date, broker;
};
ShareHeaderProposal proposeShareHeader(Session& session, std::string_view demat, std::string_view type,
                                       std::string_view today);

// Saves a header: `unq` blank adds one, drawing its key under the table's
// lock and appending the complete row there; otherwise the row is
// rewritten (its branch kept). `rates` are written with it. An invoice
// amount too large for its field is refused ("Inv. Amount" box). Returns
// the key; nullopt when refused.
std::optional<std::string> saveShareHeader(Session& session, std::string_view unq, const ShareHeaderEntry& entry,
                                           const ShareRates& rates);

// ---- the totals step (`cmdcalc`)

struct ShareFooter {
  Amount stt, add, less, srvtax;
};
struct ShareTotals {
  std::int64_t shares = 0;  // signed sum of the lines' quantities
  Amount amount;            // signed sum of the lines' amounts (Sub Total)
  Decimal brokerage;        // sum of brokerage × quantity (never negative)
  Amount roundOff, net;     // net = amount + STT + Add − Less + Service Tax, to the rupee
};
// One stored line as the totals read it.
struct TotalsLine {
  std::int64_t qty = 0;
  Amount amt;
  Decimal brokerage;  // per share, signed
};
ShareTotals shareTotals(const std::vector<TotalsLine>& lines, const ShareFooter& footer);

// `cmdcalc`: the totals of document `unq` from its stored lines, the
// footer's values written into every line and the totals into the header,
// then the bill posted again (`s_lgrpst`), all in one unit (joining the
// caller's). Returns the refusal of the posting (nothing written then).
struct TotalsRun {
  ShareTotals totals;
  std::string refusal;
};
TotalsRun cmdcalc(Session& session, std::string_view unq, const ShareFooter& footer);

// ---- spreads of a sale over purchase lines

// One purchase or inward line of a share as the adjustment screen lists it
// (the working set `tmpStkAdj`).
struct SpreadRow {
  std::string pUnq;      // the purchase line's `eunq`
  std::string demat;     // its document's `f_smbook`
  std::string type;      // "T" or "I"
  std::string pbn;       // `bn` of a bill, the serial right-aligned in ten of a transfer
  std::string pbndt;     // `billdate` of a bill, `date` of a transfer
  std::string share;
  std::int64_t purQty = 0, salQty = 0, bal = 0;
  std::int64_t qty = 0;  // taken by the present line
};
// Every purchase and inward line of `share` in every demat account (type T
// or I documents, any date), by date then key, with what other lines took
// from it and what line `present` (blank for a new line) takes.
std::vector<SpreadRow> gatherSpread(Session& session, std::string_view share, std::string_view present);
// Whether a line of transaction type `trantype` of `share` must be spread:
// a sale or outward line of a share marked for purchase-wise sales.
bool spreadNeeded(Session& session, std::string_view share, int trantype);
// The quantity F3 proposes on `row`: what it takes already, else what is
// still to spread of `saleQty`, at most its balance.
std::int64_t proposedTake(const std::vector<SpreadRow>& rows, std::size_t row, std::int64_t saleQty);
// Sets what the present line takes from `row`; refused (kOverBalance) when
// more than its balance, the working set unchanged.
std::optional<std::string> take(std::vector<SpreadRow>& rows, std::size_t row, std::int64_t qty);
std::int64_t spreadTotal(const std::vector<SpreadRow>& rows);

// ---- lines

struct ShareLineEntry {
  std::string share;
  std::int64_t shares = 0;  // typed; the sign comes from the transaction type
  Decimal rate, perShare;   // typed; taken without sign
  int brokrgon = 1;         // 1 trading rate, 2 delivery rate
  int trantype = 1;         // 1 purchase / inward, 2 sale / outward (forced by types I and O)
};

// The amount the line screen shows and stores (signed).
Amount lineAmount(const ShareLineEntry& entry, std::string_view docType);

struct LineSave {
  std::string eunq;     // the line saved
  std::string refusal;  // blank when saved
  std::string box;      // where the cursor goes on a refusal ("qty", "rate", "broc", "amt", "spread")
  bool spreadAgain = false;  // the purchases' balances moved: make the spread again
  ShareTotals totals;
  bool ok() const { return refusal.empty(); }
};
// Saves a line of document `unq`: `eunq` blank adds one, `oldShare` the
// share the stored line had. `spread` is the working set; its takes are
// written only for a line that must be spread, and must total the line's
// shares. Each take is checked again under the lock against what other
// lines took meanwhile. A purchase line that sales were spread over keeps
// its share and type and at least the shares taken ("Adjusted against
// Sales, Please Check").
LineSave saveShareLine(Session& session, std::string_view unq, std::string_view eunq, const ShareLineEntry& entry,
                       const std::vector<SpreadRow>& spread, const ShareFooter& footer);

// Deletes line `eunq` of document `unq` with its spread rows, its shares
// leaving the holding, and runs the totals step; refused for a purchase
// line that sales were spread over. The refusal, blank when deleted.
std::string deleteShareLine(Session& session, std::string_view unq, std::string_view eunq, const ShareFooter& footer);

// Leaving the entry screen: a document without lines is deleted with its
// ledger rows (true); otherwise its two remark lines are written (false).
bool leaveShareDocument(Session& session, std::string_view unq, std::string_view rema, std::string_view remb);

// The browser's delete: every line's shares leave the holding, the lines
// and their spread rows, the header and its ledger rows go, in one unit;
// refused when a purchase line of it is spread over by a line of another
// document. The refusal, blank when deleted.
std::string deleteShareDocument(Session& session, std::string_view unq);

// ---- the browser's reads

struct ShareDocument {
  std::string unq, type, date, bn, billdate, account, rema, remb;
  std::int64_t slno = 0;
  Amount billamt, amt, stt, add, less, srvtaxamt, roamt, netamt;
  Decimal brokerage;
  std::string name, add1, city;  // the broker's account (type T) or the party
  // A broker bill whose net amount is not its typed amount ("** Bill Diff **").
  bool billDiffers() const { return type == "T" && netamt != billamt; }
};
// The documents of `demat` and `type`, by date then serial, whatever their
// branch. A document whose account can't be found is listed under its
// code (blank address and city).
std::vector<ShareDocument> shareDocuments(Session& session, std::string_view demat, std::string_view type);

struct ShareLine {
  std::string eunq, share, name, listedin;
  std::int64_t qty = 0;
  Decimal rate, brokerage;
  Amount amt;
  int brokrgon = 1, trantype = 1;
};
// The lines of document `unq` by key, with their shares' names.
std::vector<ShareLine> shareLines(Session& session, std::string_view unq);

// The first document (in list order) of bill number `bn` (trimmed) / of
// bill date `billdate`; nullopt when none.
std::optional<std::size_t> findByBillNo(const std::vector<ShareDocument>& docs, std::string_view bn);
std::optional<std::size_t> findByBillDate(const std::vector<ShareDocument>& docs, std::string_view billdate);

}  // namespace orv::programs::shares

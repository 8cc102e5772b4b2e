#pragma once
// Parties' goods stored at an outside godown, without the screens: the
// issue memos (book GDI, `tgdwnh` and `tgdwnl`) and the receipt memos (book
// GDR, `tgdrh` and `tgdrl`), their headers, lines, recalculation, deletes,
// and what still lies at a godown. Nothing here posts or moves the firm's
// stock.
//
// Every issue line keeps in `qtyr` the sum of `qty` of the receive lines
// that name it in `eiunq`. Each write that changes it is one unit holding
// the receipt family's locks and then the issue lines' lock: the stored
// receive line is taken off its issue line (-1), rewritten, and put on the
// one it names now (+1); what the issue line still holds is read again
// under that lock, so two seats never receive more than was issued. Keys
// and serial numbers are drawn under the table's lock. Rights are those of
// the menu id `gwdnstk`: "136" to add, "146" to change, "1" to delete. No
// message is shown while a lock is held.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::stock {

inline constexpr const char* kGodownMenu = "gwdnstk";

enum class GodownBook { Issue, Receipt };  // GDI, GDR

// "GDI" or "GDR".
const char* godownBookCode(GodownBook book);
// The header and line tables of a book: "tgdwnh"/"tgdwnl", "tgdrh"/"tgdrl".
const char* godownHeaderTable(GodownBook book);
const char* godownLineTable(GodownBook book);

// ---- refusals (stop messages; nothing written)

inline constexpr const char* kGodownNoParty = "Error in party name please check";
inline constexpr const char* kGodownBlankDate = "Blank Date Not Allowed";
inline constexpr const char* kGodownDuplicate = "Duplicate Memo No.";
inline constexpr const char* kGodownBadSerial = "Serial No. is a whole number from 1 to 999999";
inline constexpr const char* kGodownBadChallan = "Challan No is at most 10 characters";
inline constexpr const char* kGodownBadRemark = "Remark is at most 50 characters";
inline constexpr const char* kGodownNoItem = "No Item Selected !! Please Select One";
inline constexpr const char* kGodownNoOwner = "No Party Selected !! Please Select One";
inline constexpr const char* kGodownNoPack = "No Pack Selected !! Please Select One";
inline constexpr const char* kGodownZeroQty = "Zero Qty not allowed !! Please Check";
inline constexpr const char* kGodownBadQty = "Qty is at most 99999999.999";
inline constexpr const char* kGodownBadWeight = "Weight is at most 99999999.999";
inline constexpr const char* kGodownBadRate = "Rate is at most 9999999.99";
inline constexpr const char* kGodownBadStamp = "Stamp is at most 30 characters";
inline constexpr const char* kGodownBelowReceived = "Qty is less than the Qty Received for this entry";
inline constexpr const char* kGodownFixedByReceipts =
    "Item, Party and Pack cannot change once Qty is Received for this entry";
inline constexpr const char* kGodownBlankChallan = "Blank Challan Not Excepted !! Please Check";
inline constexpr const char* kGodownNoIssueLine = "No Item Selected !! Please Check";
inline constexpr const char* kGodownZeroReceived = "Zero Qty not accepted !! Please Check";
inline constexpr const char* kGodownShort = "Physical Qty as Godown is less than entered Qty!! Please Check";
inline constexpr const char* kGodownSomeReceived = "Cant Delete !! Some Item are Received";
inline constexpr const char* kGodownLineReceived = "Cant Delete !! Qty Received for this entry ";
inline constexpr const char* kGodownGone = "The entry was changed by another user, Please Check";

// ---- the browser's lists

struct GodownStorageMemo {
  std::string unq, branch, date;
  long slno = 0;
  std::string party, partyName, address, psno, remark, remarkb;
};
// The browse list: the book's memos of the working branch, by date (one
// date in stored order). The memo list and the finds work on it too.
std::vector<GodownStorageMemo> godownBrowseList(Session& session, GodownBook book);
// The memo list "List of Vouchers": the browse list's memos whose party is
// an account, by challan number.
std::vector<GodownStorageMemo> godownMemoList(Session& session, GodownBook book);
// "Search By Inv.No": the first memo whose serial number contains the typed
// text (trimmed); nullopt for a blank text or none.
std::optional<std::size_t> findGodownBySerial(const std::vector<GodownStorageMemo>& list, std::string_view typed);

// A line as the memo's list shows it: only lines whose item and owner are
// found in their masters, by line key.
struct GodownStorageLine {
  std::string eunq, challan, product, productName, owner, ownerName, pack, packName;
  Decimal qty, weight, qtyr, rate;
  std::string stamp, remark, eiunq;
};
std::vector<GodownStorageLine> godownLines(Session& session, GodownBook book, std::string_view unq);
// The sums of the listed quantities and weights.
struct GodownStorageTotals {
  bool found = false;  // the memo's header is stored
  Decimal qty, weight;
};
GodownStorageTotals godownLineTotals(const std::vector<GodownStorageLine>& lines);

// Parties of the line screens and of the stock at a godown: accounts of a
// debtors' or creditors' schedule or of account type 11 or 12, by name.
struct GodownStorageParty {
  std::string code, name, add1, city;
};
std::vector<GodownStorageParty> godownParties(Session& session);

// ---- the header

// What Add proposes: the book's highest serial number + 1 (all branches; 1
// for an empty book) and the party of the memo carrying it.
struct GodownProposal {
  long slno = 1;
  std::string party;
};
GodownProposal proposeGodownMemo(Session& session, GodownBook book);

struct GodownHeaderEntry {
  std::string date;  // yyyymmdd
  long slno = 0;
  std::string party, challan, remark, remarkb;
};
struct GodownStorageSave {
  bool saved = false;
  std::string key;    // the memo's or the line's key
  std::string focus;  // refused: the box at fault
};
// Saves the header of memo `unq` (blank: a new memo with a key drawn, the
// working branch, and a serial number no memo of the book carries). The
// challan is stored trimmed and in upper case.
GodownStorageSave saveGodownHeader(Session& session, GodownBook book, std::string_view unq, const GodownHeaderEntry& entry);

// The recalculation: writes the remarks on the header and copies `slno`,
// `date`, `f_mbook`, `f_mas`, `psno`, `f_mbrnch` onto every line (issue
// lines also `challan` := `psno`); the totals of every line of the memo.
GodownStorageTotals recalcGodownMemo(Session& session, GodownBook book, std::string_view unq, std::string_view remark,
                              std::string_view remarkb);

// ---- lines

struct GodownIssueEntry {
  std::string product, owner, pack;
  Decimal qty, weight, rate;
  std::string stamp, remark;
};
// Saves issue line `eunq` (blank: a new one) of memo `unq`. A line with
// goods received against it keeps its item, owner and pack and cannot go
// below what was received.
GodownStorageSave saveGodownIssueLine(Session& session, std::string_view unq, std::string_view eunq,
                               const GodownIssueEntry& entry);

struct GodownReceiveEntry {
  std::string challan;    // the challan the issue line was picked under
  std::string issueLine;  // its `eunq`
  Decimal qty, weight;
  std::string stamp, remark;
};
// Saves receive line `eunq` (blank: a new one) of receipt memo `unq`
// against an issue line: refused when the issue line is gone or holds less
// than the quantity (its own stored quantity counts as held again when the
// line is changed on the same issue line).
GodownStorageSave saveGodownReceiveLine(Session& session, std::string_view unq, std::string_view eunq,
                                 const GodownReceiveEntry& entry);

enum class GodownStorageDelete { Deleted, Refused, NotFound, NotAuthorized, Cancelled };
// Deletes one line (the caller has asked the user): an issue line with
// goods received is refused; a receive line is taken off its issue line.
GodownStorageDelete deleteGodownLine(Session& session, GodownBook book, std::string_view eunq);
// Deletes a whole memo: an issue memo with any goods received is refused;
// a receipt memo's lines are taken off their issue lines first.
GodownStorageDelete deleteGodownMemo(Session& session, GodownBook book, std::string_view unq);
// Exit of the entry: a saved memo left without lines loses its header.
bool leaveGodownMemo(Session& session, GodownBook book, std::string_view unq);

// ---- what lies at the godown

// An issue line with what it still holds (`qty` - `qtyr`).
struct GodownHolding {
  std::string eunq, godown, challan, product, productName, owner, ownerName, pack, packName, stamp, remark;
  Decimal left;
};
// Issue lines of every GDI memo whose challan, trimmed, equals `challan`,
// trimmed (a blank challan: lines without one), by item name; `godown`
// blank: every godown; `openOnly`: only those still holding something.
std::vector<GodownHolding> godownHoldingsByChallan(Session& session, std::string_view challan,
                                                   std::string_view godown, bool openOnly);
// Issue lines of one product, by challan number.
std::vector<GodownHolding> godownHoldingsOfProduct(Session& session, std::string_view product,
                                                   std::string_view godown, bool openOnly);

// ---- the demo

struct DemoGodownStorage {
  std::string refusal;  // blank when every step was saved
  std::string godown, owner, issue, receipt;
  Decimal issued, received;
};
// Adds to the demo in `dir` a godown account, an owner party, an issue of
// two lines and a receipt of part of one, through the saves above.
DemoGodownStorage postDemoGodownStorage(const std::string& dir);

}  // namespace orv::programs::stock

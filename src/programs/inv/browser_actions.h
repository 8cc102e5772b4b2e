#pragma once
// The rules of the document browser `invshow` that are not about the
// screen: its document list, the finds, the rights and lock-date checks of
// every action that changes data, Settle, the challan-link toggle, the
// change-log rows of an edit and their viewer text, and the figures of the
// A/c Ledger and Total Tran pages.
//
// Every action that writes re-reads the stored header (never the browser's
// list) after taking the locks of what it changes, holds them to its last
// write and shows its message only after releasing them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::inv {

// ---- the document list (`HEAD`)

// One header of the list, as the browser's moves and finds read it.
struct ListedDocument {
  std::string unq;
  std::string date;    // yyyymmdd
  std::string number;  // `psno` for challans and job cards, else `bn` (as stored)
  std::string bunq;    // challans and job cards: the invoice that billed it
  std::string crcode;  // the invoice key parked while the link is unlocked
  // What the party search reads of the document.
  std::string name;         // the name typed on the header (a cash bill's buyer)
  std::string party;        // the party's account code (`f_mas`)
  std::string bn, psno;     // bill and challan numbers (purchase: the supplier's bill number)
  std::string voucherDate;  // yyyymmdd; purchase books: the supplier's bill date
  double netamt = 0;        // purchase books: the supplier's bill amount
  bool posted = false;      // the header's `eod`: the last posting went through
};

// Every header of the context's book for the working branch, ordered by
// date and then by the kind's number: `slno` for purchase books, `psno` for
// challans and job cards, `bn` otherwise (numbers are right-aligned text,
// so their text order is their number order).
std::vector<ListedDocument> documentList(Session& session, const DocumentContext& context);

// The documents of `list` that are not posted as they stand (`eod` off:
// never posted, or their last posting was refused), in list order; none for
// a kind that does not post.
std::vector<std::size_t> unpostedDocuments(const DocumentContext& context, const std::vector<ListedDocument>& list);
// Whether the context's documents post to the accounts (sales invoices,
// purchase bills and the notes).
bool postsToAccounts(const DocumentContext& context);

// The e-way bill fields of the displayed sales invoice or challan (kinds
// SLI and SIP; nothing is written for others): the number `ewaybn` (trimmed,
// at most 12 characters) and the generation flag `genewbn`, each written
// under the header row's lock. No rights level or lock date applies.
// False when nothing was written.
bool storeEwayBillNumber(Session& session, const DocumentContext& context, std::string_view unq,
                         std::string_view number);
bool storeEwayBillFlag(Session& session, const DocumentContext& context, std::string_view unq, bool generate);

// The first document dated `date` (yyyymmdd); nullopt when none.
std::optional<std::size_t> findByDate(const std::vector<ListedDocument>& list, std::string_view date);
// The number find: the typed text without surrounding blanks; challans,
// job cards, notes (both books: their `bn`) and memos match when their
// number contains it, other kinds when their number (supplier's bill number in
// purchase books) equals it. An empty text matches nothing.
std::optional<std::size_t> findByNumber(const std::vector<ListedDocument>& list, DocumentKind kind,
                                        std::string_view typed);
// Where a browser stands after the document at `index` was deleted from a
// list of `size` rows (the size before the delete): the one after it, or
// the one before when it was the last; nullopt for an emptied list. The
// index is into the new list.
std::optional<std::size_t> positionAfterDelete(std::size_t index, std::size_t size);

// ---- rights and lock date

enum class BrowserAction { Add, Edit, Delete, Settle, Convert, Contra, MultipleUpdate, CashRecDue };

// The rights levels an action accepts: Add and Convert "136", Delete "1",
// the others "146".
std::string_view rightsLevels(BrowserAction action);
// The rights check for the context's menu id and the session's user
// (`usercd`); a refusal shows "You are not authorized".
bool mayDo(Session& session, const DocumentContext& context, BrowserAction action);

enum class CheckResult { Allowed, Refused, NotFound };

// Edit: rights; the stored header dated on or before INVTLOCKDT, or a
// challan or job card whose `bunq` is set: "Cant Edit" and ten blanks
// (title "ORV::Info").
CheckResult checkEdit(Session& session, const DocumentContext& context, std::string_view unq);
// Conv. To Inv: rights ("136"); a stored challan already billed: "Invoice
// already generated for this Challan" (title "ORV::Error"); dated on or
// before INVTLOCKDT: "Cant Edit". The conversion screen itself must re-read
// the challan under its own locks before it writes.
CheckResult checkConversion(Session& session, const DocumentContext& context, std::string_view unq);
// Contra: rights ("146") and the stored document's date against INVTLOCKDT.
CheckResult checkDocumentAction(Session& session, const DocumentContext& context, BrowserAction action,
                                std::string_view unq);

// ---- Settle

enum class SettleResult { Settled, NothingToSettle, Refused, NotFound, Cancelled };

// Closes the open lines of a challan or job card without an invoice: each
// unbilled serial row of a serial-wise line (the line keeps its flag), and
// each other unbilled line, has its stock effect reversed and is flagged
// billed in the document's own family. Rights "146" and the lock date are
// checked first; a billed header (`bunq` set) and any kind but SIP and SJC
// change nothing. Stock and family tables are locked for the whole run.
SettleResult settle(Session& session, const DocumentContext& context, std::string_view unq);

// ---- Ctrl+F11: the challan's link to its invoice

enum class LinkResult { Unlocked, Locked, Unchanged, Refused };
// Parks a billed challan's `bunq` in `crcode` ("Challan Unloacked "), or
// restores it ("Challan Locked With Bill "); both empty: nothing. Under the
// header's record lock, on the stored row. The edit right "146" of the
// context's menu id first ("You are not authorized"), then the stored date
// against INVTLOCKDT ("Cant Edit"), as Settle: Refused, nothing written.
LinkResult toggleChallanLink(Session& session, const DocumentContext& context, std::string_view unq);

// ---- the change log (`trnlog`)

// What the browser shows of a document when an edit starts and ends.
struct ShownDocument {
  std::string bookName;
  std::string numberCaption;  // "PO NO" or "Invoice No."
  std::string number;
  std::string party;
  std::optional<bool> outOfState;  // SLI and PUR only
  double gross = 0, sgst = 0, cgst = 0, igst = 0, netamt = 0;
};
// "(" user ")Before Edit:" (or ")After Edit:") + the book, number, party
// and amounts, each amount as TN(x, 12, 2).
std::string editLogText(std::string_view userName, bool after, const ShownDocument& shown);
// Appends one row: book, key, the stamp yyyymmddhhmmss now, the menu id,
// the task and the text. Nothing when the company has no `trnlog`.
void writeTrnLog(Session& session, std::string_view book, std::string_view unq, std::string_view menuid,
                 std::string_view task, std::string_view dtl);
// The viewer's text: the rows of the menu id, key and book in stamp order,
// each "dd/mm/yyyy, hh:mm:ss" CR "Task:" task CR dtl CR CR.
std::string transactionLogText(Session& session, std::string_view menuid, std::string_view book,
                               std::string_view unq);

// ---- A/c Ledger and Total Tran pages (read only)

struct LedgerLine {
  std::string date;  // yyyymmdd
  std::string desa;
  double amt = 0;    // signed, negative debit
  double bal = 0;    // running balance after the row
};
struct LedgerView {
  double opening = 0, closing = 0;
  std::vector<LedgerLine> lines;
};
// Where the closing balance of the A/c Ledger page stops: after the last
// row up to To (the documents' browser), or after the account's last row of
// the branch, rows after To included (the note browsers).
enum class LedgerClosing { AtTo, LastRow };
// The account's ledger in the branch from `from` to `to` (yyyymmdd): the
// opening (branch opening balance + rows before From), the rows up to To in
// date and ledger-key order with their running balances, and the closing.
// Computed in memory: nothing is written to the shared ledger.
LedgerView accountLedger(Session& session, std::string_view account, std::string_view branch,
                         std::string_view from, std::string_view to,
                         LedgerClosing closing = LedgerClosing::AtTo);
// An amount as the balance boxes show it: |x| in `width` with 2 decimals,
// then `separator` and "Dr" when negative, else "Cr".
std::string balanceText(double amount, int width, std::string_view separator = " ");

struct TaxTurnover {
  std::string name;
  double purchase = 0, sale = 0;
};
struct TotalTran {
  double partyBalance = 0;
  std::vector<TaxTurnover> categories;  // only those with a purchase or sale
};
TotalTran totalTran(Session& session, std::string_view party, std::string_view branch);

}  // namespace orv::programs::inv

/*
 * Backs the document browser: it lists one book's documents for a branch, finds a document by date
 * or number, and decides whether the user may edit, delete, convert or settle it. The checks run
 * the user's right first, then read the stored header by its `unq`, then compare its date with the
 * lock date. Settling and relinking a challan repeat those checks on data read under their locks,
 * and show their messages once the locks are gone. The rest writes and formats the change log and
 * works out ledger balances, where a negative amount is a debit.
 */
#include "programs/inv/browser_actions.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <map>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/number.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/unit.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "lib/amount.h"
#include "lib/locks.h"
#include "lib/number_format.h"
#include "lib/rows.h"
#include "lib/stock_effect.h"
#include "programs/inv/document_delete.h"
#include "programs/inv/document_rows.h"
#include "programs/inv/document_totals.h"

namespace orv::programs::inv {

namespace {

using engine::Table;

// Only these two kinds can be converted or settled, and for them a filled `bunq` in the header
// means a bill has already been made.
bool isChallanKind(DocumentKind kind) { return kind == DocumentKind::SIP || kind == DocumentKind::SJC; }

// Local time as 14 digits, year first, so that comparing two stamps as text compares them in time.
// The buffer's fifteenth byte is for the terminating zero.
std::string stampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[15];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
  return text;
}

// A copy of the header fields the checks need, so that they stay readable after the table moves to
// another record. `bunq` and `crcode` stay blank where the table has no such field.
struct StoredHeader {
  std::uint32_t recno = 0;
  std::string date, bunq, crcode;
};

// Takes the first row with this `unq` and leaves the header table standing on it; a caller that
// needs its old place has to keep it itself. Nullopt means no such row.
std::optional<StoredHeader> storedHeader(Table& header, std::string_view unq) {
  const auto rows = findRows(header, "unq", unq);
  if (rows.empty()) return std::nullopt;
  header.go(rows.front());
  StoredHeader h;
  h.recno = rows.front();
  h.date = header.trimmed("date");
  if (header.hasField("bunq")) h.bunq = header.trimmed("bunq");
  if (header.hasField("crcode")) h.crcode = header.trimmed("crcode");
  return h;
}

void cantEdit(Session& session) {
  session.ui().message(kCantEdit, "ORV::Info", MsgIcon::Information, MsgButtons::Ok);
}

}  // namespace

// ---- the document list

namespace {

// Shared by both e-way setters. False covers every way of not writing: another document kind, a
// table without the field, no such document, or a lock the user gave up waiting for. The record
// lock is taken before the row is written and held through the flush, so the change is out before
// another user can lock the row.
bool storeEwayField(Session& session, const DocumentContext& context, std::string_view unq, const char* field,
                    const engine::Value& value) {
  if (context.kind != DocumentKind::SLI && context.kind != DocumentKind::SIP) return false;
  Table& header = requiredTable(session, context.invflh);
  if (!header.hasField(field)) return false;
  const auto rows = findRows(header, "unq", engine::trim(unq));
  if (rows.empty()) return false;
  try {
    RecordLock lock(session, header, rows.front());
    engine::TablePlace keep(header);
    header.go(rows.front());
    header.replace(field, value);
    header.flush();
  } catch (const LockCancelled&) {
    return false;
  }
  return true;
}

}  // namespace

// Blanks around the number are dropped before the cut to 12 characters, so they don't use up its
// room: "  12345678901234" is stored as "123456789012". A blank number clears the field.
bool storeEwayBillNumber(Session& session, const DocumentContext& context, std::string_view unq,
                         std::string_view number) {
  std::string n(engine::trim(number));
  if (n.size() > 12) n.resize(12);
  return storeEwayField(session, context, unq, "ewaybn", engine::Value(n));
}

bool storeEwayBillFlag(Session& session, const DocumentContext& context, std::string_view unq, bool generate) {
  return storeEwayField(session, context, unq, "genewbn", engine::Value(generate));
}

// The answer rests on the posting kind worked out from the context, not on the document kind
// itself. Books outside these four codes have nothing to post, which is why unpostedDocuments
// returns an empty list for them.
bool postsToAccounts(const DocumentContext& context) {
  const std::string kind = postingKindFor(context);
  return kind == "SLI" || kind == "PUR" || kind == "SCR" || kind == "PCR";
}

// The results are positions in `list`, not keys, so they hold only as long as the caller neither
// reorders nor reloads that list.
std::vector<std::size_t> unpostedDocuments(const DocumentContext& context, const std::vector<ListedDocument>& list) {
  std::vector<std::size_t> out;
  if (!postsToAccounts(context)) return out;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i].posted) out.push_back(i);
  return out;
}

// Scans the whole header table in record order, keeps the rows of this book and branch, then sorts
// them. Books whose code starts with "P" are purchase books: they show the bill's own date and
// amount where the table has those fields, and sort by `slno` instead of the document number.
std::vector<ListedDocument> documentList(Session& session, const DocumentContext& context) {
  Table& header = requiredTable(session, context.invflh);
  const std::string book(engine::trim(context.bkcode21));
  const std::string branch(engine::trim(session.globals().branchcode));
  const bool purchase = book.starts_with("P");
  const bool challan = isChallanKind(context.kind);
  // The sort keys stand beside the document because `slno` is not part of what the caller gets;
  // only `doc` is handed on.
  struct Entry {
    ListedDocument doc;
    std::string date;
    double slno = 0;
    std::string number;
    std::uint32_t recno = 0;
  };
  std::vector<Entry> entries;
  const std::string order = header.order();
  header.setOrder("");
  // Each row is read once, its fields by their places, and the book and
  // branch are compared on their stored bytes: most of the table is other
  // books' documents.
  auto at = [&](const char* f) { return header.fieldIndex(f); };
  // Places are looked up once, before the scan. A negative place stands for a field that is
  // missing or not wanted for this book, and the code below tests for it to pick a fallback.
  const int fBook = at("f_mbook"), fBranch = at("f_mbrnch"), fUnq = at("unq"), fDate = at("date"), fBn = at("bn"),
            fPsno = at("psno"), fBunq = at("bunq"), fCrcode = at("crcode"), fName = at("name"), fMas = at("f_mas"),
            fBdate = purchase ? at("bdate") : -1, fBillamt = purchase ? at("billamt") : -1, fNetamt = at("netamt"),
            fEod = at("eod"), fSlno = purchase ? at("slno") : -1;
  // Cuts trailing blanks only. Leading blanks stay, so a right-aligned `bn` still carries them in
  // the list, and findByNumber trims both sides before it compares.
  auto text = [](const engine::Record& r, int f) {
    if (f < 0) return std::string();
    std::string t = r.text(f);
    t.resize(engine::trimRight(t).size());
    return t;
  };
  // Read in parts on threads of their own, each part's entries in record
  // order, joined in the parts' order.
  constexpr unsigned kParts = 8;
  // One list for each part, so the threads need no lock between them. Code added to the scan below
  // may write only to `found[part]`; anything else it touches is shared by all the threads.
  std::vector<std::vector<Entry>> found(kParts);
  engine::query::scanRecords(header, kParts, [&](unsigned part, const engine::Record& r) {
    if (engine::trim(r.raw(fBook)) != book || engine::trim(r.raw(fBranch)) != branch) return;
    Entry e;
    e.recno = r.recno();
    e.doc.unq = text(r, fUnq);
    e.doc.date = text(r, fDate);
    e.doc.bn = text(r, fBn);
    e.doc.psno = text(r, fPsno);
    // The number as stored: right-aligned numbers keep their text order.
    e.doc.number = challan ? (fPsno >= 0 ? r.text(fPsno) : std::string()) : r.text(fBn);
    e.doc.bunq = text(r, fBunq);
    e.doc.crcode = text(r, fCrcode);
    e.doc.name = text(r, fName);
    e.doc.party = text(r, fMas);
    e.doc.voucherDate = fBdate >= 0 ? text(r, fBdate) : e.doc.date;
    // The bill amount wins on purchase books, then the net amount, then zero when the table has
    // neither field.
    e.doc.netamt = fBillamt >= 0 ? r.number(fBillamt) : fNetamt >= 0 ? r.number(fNetamt) : 0.0;
    if (fEod >= 0) e.doc.posted = r.logical("eod");
    e.date = e.doc.date;
    if (fSlno >= 0) e.slno = r.number(fSlno);
    e.number = e.doc.number;
    found[part].push_back(std::move(e));
  });
  for (auto& part : found) std::move(part.begin(), part.end(), std::back_inserter(entries));
  header.setOrder(order);
  // Date first, then `slno` or the number. The sort is stable and the parts were joined in record
  // order, so documents equal on both keys stay in the order they were entered in the table.
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.date != b.date) return a.date < b.date;
    if (purchase) return a.slno < b.slno;
    return a.number < b.number;
  });
  std::vector<ListedDocument> out;
  out.reserve(entries.size());
  for (auto& e : entries) out.push_back(std::move(e.doc));
  return out;
}

// Gives the first document of that exact date. A date without documents gives nullopt, not the
// nearest one.
std::optional<std::size_t> findByDate(const std::vector<ListedDocument>& list, std::string_view date) {
  const std::string wanted(engine::trim(date));
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].date == wanted) return i;
  return std::nullopt;
}

// Gives the first match in list order, which for a partial match need not be the closest: typing
// "12" on a challan list stops at "112" if that stands before "12". Other kinds need the whole
// number. A blank entry is turned away first, since an empty text would be found in every number.
std::optional<std::size_t> findByNumber(const std::vector<ListedDocument>& list, DocumentKind kind,
                                        std::string_view typed) {
  const std::string wanted(engine::trim(typed));
  if (wanted.empty()) return std::nullopt;
  // Challans, job cards and notes match on part of their number (a note's
  // `bn`, on supplier notes the supplier's reference).
  // Memos match on part of their trimmed number too.
  const bool contains = isChallanKind(kind) || isNoteKind(kind) || isMemoKind(kind);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string number(engine::trim(list[i].number));
    if (contains ? number.find(wanted) != std::string::npos : number == wanted) return i;
  }
  return std::nullopt;
}

// Both `index` and `size` are those from before the deletion. Of 5 documents, deleting index 2
// gives 2 and deleting index 4 gives 3; deleting the only one gives nullopt.
std::optional<std::size_t> positionAfterDelete(std::size_t index, std::size_t size) {
  if (size <= 1) return std::nullopt;
  // The one after moves into the deleted one's place; the last one's
  // predecessor stays where it was.
  return index + 1 < size ? index : index - 1;
}

// ---- rights and lock date

std::string_view rightsLevels(BrowserAction action) {
  switch (action) {
    case BrowserAction::Add:
    case BrowserAction::Convert:
      return "136";
    case BrowserAction::Delete:
      return "1";
    default:
      return "146";
  }
}

bool mayDo(Session& session, const DocumentContext& context, BrowserAction action) {
  return data::getrights(session, data::companyGlobals(session).usercd, context.menuid1, rightsLevels(action));
}

// Besides the lock date, a challan that already has a bill is closed to editing. NotFound is
// returned without a message here, so that the caller can tell a vanished document from a refusal.
CheckResult checkEdit(Session& session, const DocumentContext& context, std::string_view unq) {
  if (!mayDo(session, context, BrowserAction::Edit)) return CheckResult::Refused;
  const auto h = storedHeader(requiredTable(session, context.invflh), unq);
  if (!h) return CheckResult::NotFound;
  if (onOrBeforeLockDate(session, h->date) || (isChallanKind(context.kind) && !h->bunq.empty())) {
    cantEdit(session);
    return CheckResult::Refused;
  }
  return CheckResult::Allowed;
}

// The bill is tested before the lock date, so a billed challan from a locked period is reported as
// already invoiced rather than as not editable.
CheckResult checkConversion(Session& session, const DocumentContext& context, std::string_view unq) {
  if (!isChallanKind(context.kind)) return CheckResult::Refused;
  if (!mayDo(session, context, BrowserAction::Convert)) return CheckResult::Refused;
  const auto h = storedHeader(requiredTable(session, context.invflh), unq);
  if (!h) return CheckResult::NotFound;
  if (!h->bunq.empty()) {
    session.ui().message("Invoice already generated for this Challan", "ORV::Error", MsgIcon::Stop,
                         MsgButtons::Ok);
    return CheckResult::Refused;
  }
  if (onOrBeforeLockDate(session, h->date)) {
    cantEdit(session);
    return CheckResult::Refused;
  }
  return CheckResult::Allowed;
}

// Tests the right for the given action and the lock date only. The link to a bill plays no part
// here, unlike in checkEdit and checkConversion.
CheckResult checkDocumentAction(Session& session, const DocumentContext& context, BrowserAction action,
                                std::string_view unq) {
  if (!mayDo(session, context, action)) return CheckResult::Refused;
  const auto h = storedHeader(requiredTable(session, context.invflh), unq);
  if (!h) return CheckResult::NotFound;
  if (onOrBeforeLockDate(session, h->date)) {
    cantEdit(session);
    return CheckResult::Refused;
  }
  return CheckResult::Allowed;
}

// ---- Settle

SettleResult settle(Session& session, const DocumentContext& context, std::string_view unqIn) {
  if (!isChallanKind(context.kind)) return SettleResult::NothingToSettle;
  const std::string unq(engine::trim(unqIn));
  if (!mayDo(session, context, BrowserAction::Settle)) return SettleResult::Refused;
  Table& header = requiredTable(session, context.invflh);
  Table& lines = requiredTable(session, context.invfll);
  Table* details = optionalTable(session, context.invflld);
  Table* prd = optionalTable(session, "prd");

  SettleResult result = SettleResult::NothingToSettle;
  bool locked = false;
  {
    // The order of these objects matters, as they are destroyed in reverse: the locks go first,
    // then the unit, and the stock tables' scope last. The commit at the end of the block
    // therefore runs while every lock is still held.
    StockFamilyScope aliases(session, context);
    // The settlement's marks and stock effects are one unit of work.
    engine::Unit unit(header);
    std::vector<TableLock> locks;
    try {
      // All tables are locked before anything is read, and in one fixed order, so two settlements
      // can't each hold a table the other waits for. Tables the company lacks come as null and are
      // skipped.
      for (Table* t : {&header, &lines, details, prd, optionalTable(session, "BATCH"),
                       optionalTable(session, "tbrstk"), optionalTable(session, "mprdp"),
                       optionalTable(session, "tpkstk")})
        if (t != nullptr) locks.emplace_back(session, *t);
    } catch (const LockCancelled&) {
      return SettleResult::Cancelled;
    }
    // Read only now, under the locks, so a bill linked or a document deleted while this call
    // waited is seen.
    const auto h = storedHeader(header, unq);
    if (!h) return SettleResult::NotFound;
    if (onOrBeforeLockDate(session, h->date)) {
      locked = true;
    } else if (h->bunq.empty()) {
      // Copies of the lines and their serial rows, read under the locks.
      struct Line {
        std::string eunq, product;
        bool bill;
      };
      // Collected before any work is done, because marking the rows below moves the lines table to
      // other records.
      std::vector<Line> docLines;
      for (std::uint32_t r : findRows(lines, "unq", unq)) {
        lines.go(r);
        docLines.push_back({lines.trimmed("eunq"), lines.trimmed("f_mprd"), lines.logical("bill")});
      }
      for (const Line& line : docLines) {
        // The find has to come first: `lotwise` is read from the product record it lands on. With
        // no product table, or an unknown product, the line is treated as an ordinary one.
        const bool lotwise = prd != nullptr && rows::find(*prd, {{"code", line.product}}, "code") &&
                             prd->logical("lotwise");
        if (lotwise) {
          if (details == nullptr) continue;
          // A lotwise line is settled serial by serial, and its own `bill` is neither tested nor
          // set. With three serials of which one is marked, the other two get the effect and the
          // mark. The keys are gathered first because the marking moves the same table.
          std::vector<std::string> open;
          for (std::uint32_t d : findRows(*details, "eunq", line.eunq)) {
            details->go(d);
            if (!details->logical("bill")) open.push_back(details->trimmed("erunq"));
          }
          for (const std::string& erunq : open) {
            erstkeff(session, erunq, -1);
            for (std::uint32_t d : findRows(*details, "erunq", erunq)) {
              details->go(d);
              details->replace("bill", engine::Value(true));
            }
            result = SettleResult::Settled;
          }
        } else if (!line.bill) {
          estkeff(session, line.eunq, -1);
          for (std::uint32_t r : findRows(lines, "eunq", line.eunq)) {
            lines.go(r);
            lines.replace("bill", engine::Value(true));
          }
          result = SettleResult::Settled;
        }
      }
    }
    // Also reached when the date is locked or a bill exists; nothing has been written then. The
    // early returns above leave before any write.
    unit.commit();
  }
  // Shown after the block has closed, so other users don't wait on the locks while the message
  // stands on screen.
  if (locked) {
    cantEdit(session);
    return SettleResult::Refused;
  }
  return result;
}

// ---- Ctrl+F11

LinkResult toggleChallanLink(Session& session, const DocumentContext& context, std::string_view unq) {
  if (context.kind != DocumentKind::SIP) return LinkResult::Unchanged;
  // Unlinking offers a billed challan to the conversion again: an edit of
  // the stored challan, under the edit right and the lock date.
  if (!mayDo(session, context, BrowserAction::Edit)) return LinkResult::Refused;
  Table& header = requiredTable(session, context.invflh);
  LinkResult result = LinkResult::Unchanged;
  {
    const auto rows = findRows(header, "unq", unq);
    if (rows.empty()) return LinkResult::Unchanged;
    RecordLock lock(session, header, rows.front());
    // The search above only found which row to lock. The values are read again under the lock, so
    // two users toggling at once act one after the other on what is really stored.
    const auto h = storedHeader(header, unq);
    if (!h) return LinkResult::Unchanged;
    header.go(h->recno);
    if (onOrBeforeLockDate(session, h->date)) {
      result = LinkResult::Refused;
    } else if (!h->bunq.empty()) {
      // Both fields go in one replace, and the filled `bunq` is tested first, so a value already
      // in `crcode` is overwritten by the current link.
      header.replace({{"crcode", engine::Value(h->bunq)}, {"bunq", engine::Value(std::string())}});
      result = LinkResult::Unlocked;
    } else if (!h->crcode.empty()) {
      header.replace({{"bunq", engine::Value(h->crcode)}, {"crcode", engine::Value(std::string())}});
      result = LinkResult::Locked;
    }
    if (result != LinkResult::Refused) header.flush();
  }
  if (result == LinkResult::Refused)
    cantEdit(session);
  else if (result == LinkResult::Unlocked)
    session.ui().message("Challan Unloacked ", "ORV:Info", MsgIcon::Information, MsgButtons::Ok);
  else if (result == LinkResult::Locked)
    session.ui().message("Challan Locked With Bill ", "ORV:Info", MsgIcon::Information, MsgButtons::Ok);
  return result;
}

// ---- the change log

std::string editLogText(std::string_view userName, bool after, const ShownDocument& shown) {
  auto trim = [](std::string_view s) { return std::string(engine::trim(s)); };
  std::string mark;
  if (shown.outOfState) mark = *shown.outOfState ? "O/s" : "W/s";
  std::string t = "(" + trim(userName) + (after ? ")After Edit:" : ")Before Edit:");
  t += trim(shown.bookName);
  t += ", " + trim(shown.numberCaption) + "=" + trim(shown.number);
  t += ", A/c=" + trim(shown.party) + "(" + mark + ")";
  t += ", Gross=" + TN(shown.gross, 12, 2);
  t += ",Sgst=" + TN(shown.sgst, 12, 2);
  t += ",Cgst=" + TN(shown.cgst, 12, 2);
  t += ",Igst=" + TN(shown.igst, 12, 2);
  t += ",NetAmount=" + TN(shown.netamt, 12, 2);
  return t;
}

// A company without the log table simply gets no entry; the caller isn't told. The time is taken
// here, at the moment of writing.
void writeTrnLog(Session& session, std::string_view book, std::string_view unq, std::string_view menuid,
                 std::string_view task, std::string_view dtl) {
  Table* log = optionalTable(session, "trnlog");
  if (log == nullptr) return;
  log->appendRecord({{"f_mbook", engine::Value(std::string(book))},
                     {"unq", engine::Value(std::string(unq))},
                     {"date", engine::Value(stampNow())},
                     {"trn", engine::Value(std::string(menuid))},
                     {"task", engine::Value(std::string(task))},
                     {"dtl", engine::Value(std::string(dtl))}});
  log->flush();
}

// Builds the text of the entries that match menu, book and document all three, oldest first.
// Entries of the same second keep their record order. Lines end in a bare carriage return, with a
// blank line after each entry.
std::string transactionLogText(Session& session, std::string_view menuid, std::string_view book,
                               std::string_view unq) {
  Table* log = optionalTable(session, "trnlog");
  if (log == nullptr) return {};
  const std::string id(engine::trim(menuid)), b(engine::trim(book)), key(engine::trim(unq));
  struct Row {
    std::string stamp, task, dtl;
    std::uint32_t recno;
  };
  std::vector<Row> rows;
  const std::string order = log->order();
  log->setOrder("");
  for (log->goTop(); !log->eof(); log->skip())
    if (log->trimmed("trn") == id && log->trimmed("unq") == key && log->trimmed("f_mbook") == b)
      rows.push_back({log->text("date"), log->trimmed("task"), log->memo("dtl"), log->recno()});
  log->setOrder(order);
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& c) { return a.stamp < c.stamp; });
  std::string out;
  for (const Row& r : rows) {
    // Padded to 14 characters because `substr` throws when it starts past the end of a short
    // stamp. "20240305143015" comes out as "05/03/2024, 14:30:15".
    const std::string s = r.stamp + std::string(14 - std::min<std::size_t>(14, r.stamp.size()), ' ');
    out += s.substr(6, 2) + "/" + s.substr(4, 2) + "/" + s.substr(0, 4) + ", " + s.substr(8, 2) + ":" +
           s.substr(10, 2) + ":" + s.substr(12, 2) + "\r";
    out += "Task:" + r.task + "\r";
    out += r.dtl + "\r\r";
  }
  return out;
}

// ---- A/c Ledger and Total Tran

namespace {

// Takes the first row of the account that belongs to the branch and does not add up several. No
// table or no row counts as zero.
double openingBalance(Session& session, std::string_view account, std::string_view branch) {
  Table* opening = optionalTable(session, "masot");
  if (opening == nullptr) return 0;
  for (std::uint32_t r : findRows(*opening, "code", account)) {
    opening->go(r);
    if (opening->trimmed("f_mbrnch") == engine::trim(branch)) return opening->number("opbal");
  }
  return 0;
}

}  // namespace

// Rows before From go into the opening balance; the rest run on from it. With 100 stored, 50
// before From and -30 in the period, the view opens at 150 and closes at 120. A later row of 10 is
// left out, unless the closing is LastRow: then it makes the closing 130 but is still not listed.
LedgerView accountLedger(Session& session, std::string_view account, std::string_view branch,
                         std::string_view from, std::string_view to, LedgerClosing closing) {
  LedgerView view;
  Table& ledger = requiredTable(session, "lgr");
  const std::string a(engine::trim(account)), b(engine::trim(branch)), f(engine::trim(from)),
      t(engine::trim(to));
  Amount opening = Amount::ofNumber(openingBalance(session, a, b));
  struct Row {
    LedgerLine line;
    std::string unq;
    bool listed = true;  // dated up to To
  };
  std::vector<Row> period;
  const bool laterRows = closing == LedgerClosing::LastRow;
  // Both ways of reading the ledger below feed this, so they can't differ in what they count.
  // Dates are compared as text; with a blank From no row falls before the period.
  auto take = [&](const engine::Record& r) {
    if (r.trimmed("f_mbrnch") != b) return;
    const std::string date = r.trimmed("date");
    const Amount amt = Amount::ofStored(r.text("amt"));
    if (date < f) opening += amt;
    else if (date <= t || laterRows)
      period.push_back({{date, r.trimmed("desa"), amt.toNumber(), 0}, r.text("unq"), date <= t});
  };
  {
    engine::TablePlace keep(ledger);
    // The account's rows through the ledger's account tag (account, date,
    // key) where the company has it; else every row in record order.
    const std::vector<std::string> tags = ledger.tagNames();
    if (!a.empty() && std::find(tags.begin(), tags.end(), "code") != tags.end()) {
      ledger.setOrder("code");
      std::string key = a;
      // Padded to the field's full width, so that a prefix seek for "A1" looks for "A1  " and
      // can't land on account "A10 ".
      if (const int i = ledger.fieldIndex("f_mas"); i >= 0) {
        const std::size_t w = static_cast<std::size_t>(ledger.fields()[static_cast<std::size_t>(i)].width);
        if (key.size() < w) key.resize(w, ' ');
      }
      if (ledger.seek(key, engine::CompareMode::Prefix))
        ledger.scanWhile([&](const engine::Record& r) { return r.trimmed("f_mas") == a; }, take);
    } else {
      ledger.setOrder("");
      for (ledger.goTop(); !ledger.eof(); ledger.skip())
        if (ledger.trimmed("f_mas") == a) take(ledger.record());
    }
  }
  // The running balance depends on this order, and neither way of reading is relied on for it.
  // Rows of one day follow their key.
  std::stable_sort(period.begin(), period.end(), [](const Row& x, const Row& y) {
    return x.line.date != y.line.date ? x.line.date < y.line.date : x.unq < y.unq;
  });
  view.opening = opening.toNumber();
  Amount running = opening;
  // Rows after To still move the running total, which is how LastRow reaches its closing balance.
  for (Row& r : period) {
    running += Amount::ofNumber(r.line.amt);
    r.line.bal = running.toNumber();
    if (r.listed) view.lines.push_back(r.line);
  }
  view.closing = running.toNumber();
  return view;
}

// The sign is shown as a word: -1250.5 prints as 1250.50 with "Dr", while zero counts as "Cr".
std::string balanceText(double amount, int width, std::string_view separator) {
  return fixedWidth(std::abs(amount), width, 2) + std::string(separator) + (amount < 0 ? "Dr" : "Cr");
}

// Adds up the branch's whole ledger by account in a single pass, with no date limit, then looks up
// the party and each category's accounts in those sums. Only the party's balance includes the
// stored opening balance.
TotalTran totalTran(Session& session, std::string_view party, std::string_view branch) {
  TotalTran out;
  Table& ledger = requiredTable(session, "lgr");
  const std::string p(engine::trim(party)), b(engine::trim(branch));
  std::map<std::string, Amount> byAccount;
  const std::string order = ledger.order();
  ledger.setOrder("");
  for (ledger.goTop(); !ledger.eof(); ledger.skip())
    if (ledger.trimmed("f_mbrnch") == b) byAccount[ledger.trimmed("f_mas")] += Amount::ofStored(ledger.text("amt"));
  ledger.setOrder(order);
  out.partyBalance = (Amount::ofNumber(openingBalance(session, p, b)) + byAccount[p]).toNumber();
  Table& categories = requiredTable(session, "stc");
  const std::string catOrder = categories.order();
  categories.setOrder("");
  for (categories.goTop(); !categories.eof(); categories.skip()) {
    // A category without an account must give zero: ledger rows with a blank account were summed
    // under the empty key and would otherwise show up here.
    auto sum = [&](const char* field) {
      const auto it = byAccount.find(categories.trimmed(field));
      return it == byAccount.end() || categories.trimmed(field).empty() ? 0.0 : it->second.toNumber();
    };
    const double purchase = sum("f_masp"), sale = sum("f_mass");
    // A category is listed when either side has a balance, so one whose entries cancel out to zero
    // on both is left out.
    if (purchase != 0 || sale != 0) out.categories.push_back({categories.trimmed("name"), purchase, sale});
  }
  categories.setOrder(catOrder);
  return out;
}

}  // namespace orv::programs::inv

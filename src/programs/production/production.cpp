/*
 * Keeps production receipts and their effect on stock. A receipt is a header row, its finished
 * lines, the raw rows of a line and the output rows of a raw row, tied together by the keys unq,
 * eunq and seunq. The savers and deleters check the input, open a Unit, take the locks of Held and
 * look their rows up again under them. Stock effects are worked out from stored rows, so an old
 * effect is reversed before its row changes or goes, and a new one is applied after the row is
 * written. The commit comes last, while the locks are still held.
 */
#include "programs/production/production.h"

#include <algorithm>
#include <stdexcept>

#include "data/company_globals.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "lib/stock_effect.h"
#include "programs/inv/browser_actions.h"
#include "programs/lines/line_save.h"

namespace orv::programs::production {

namespace {

using engine::Table;
using engine::Value;
using Values = std::vector<std::pair<std::string, Value>>;

// Clears the table's filter as well, so a lookup that follows is not narrowed by what a screen had
// set. The filter is not put back.
Table& required(Session& session, std::string_view alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError("table " + std::string(alias) + " is not open");
  t->setFilter({});
  return *t;
}

// Like required, but a table that is not open gives null, which the caller has to test.
Table* optional(Session& session, std::string_view alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t != nullptr) t->setFilter({});
  return t;
}

// An empty text is not a number here, which keeps receiptKey from passing one to stoll.
bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// 42 in width 6 gives 000042; a longer number is kept whole. The max keeps the count of zeros from
// turning negative and then, as an unsigned size, huge.
std::string zeroFilled(long long n, int width) {
  std::string s = std::to_string(n);
  return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(s.size()))), '0') + s;
}

// The receipt number as the raw rows keep it: right-aligned in ten.
std::string numberText(long slno) {
  // 42 becomes eight blanks and "42". The min keeps the subtraction from wrapping below zero for a
  // longer number.
  std::string s = std::to_string(slno);
  return std::string(10 - std::min<std::size_t>(10, s.size()), ' ') + s;
}

void say(Session& session, const std::string& text, const char* title = "ORV:Error") {
  session.ui().message(text, title, MsgIcon::Stop, MsgButtons::Ok);
}

// The receipt's tables, then the stock tables in the library's order, each
// locked for the holder's life; `cancelled` when the user stopped a wait.
struct Held {
  std::vector<TableLock> locks;
  bool cancelled = false;
  Held(Session& session, const inv::DocumentContext& c) {
    try {
      // The callers share this one order, so two seats cannot each hold a table that the other is
      // waiting for. Blank aliases and tables that are not open are passed over.
      for (const std::string& alias : {c.invflh, c.invfll, c.invflld, c.invflli, c.invfllr, std::string("prd"),
                                       std::string("BATCH"), std::string("tbrstk"), std::string("mprdp"),
                                       std::string("tpkstk")})
        if (Table* t = alias.empty() ? nullptr : optional(session, alias)) locks.emplace_back(session, *t);
    } catch (const LockCancelled&) {
      // The locks already taken are given up at once. The constructor does not pass the exception
      // on, so each user of Held has to test `cancelled` before it touches a row.
      locks.clear();
      cancelled = true;
    }
  }
};

// On success the table is left standing on the header, and callers read or replace the current
// record straight after. A blank key finds nothing, so a receipt not yet saved is not mistaken for
// a stored one.
std::optional<std::uint32_t> headerRow(Table& headers, std::string_view unq) {
  if (engine::trim(unq).empty()) return std::nullopt;
  rows::orderBy(headers, "unq");
  if (!rows::find(headers, {{"unq", unq}, {"f_mbook", kBook}}, "unq")) return std::nullopt;
  return headers.recno();
}

// Reads the sort texts first and sorts record numbers, as going to a record moves the table. The
// comparison is by text, and rows with equal keys keep the order in which they were found.
std::vector<std::uint32_t> sortedBy(Table& t, std::vector<std::uint32_t> recnos, const char* field) {
  std::vector<std::pair<std::string, std::uint32_t>> keyed;
  for (std::uint32_t r : recnos) {
    t.go(r);
    keyed.emplace_back(t.trimmed(field), r);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::uint32_t> out;
  for (const auto& [k, r] : keyed) out.push_back(r);
  return out;
}

// The receipt's finished lines, by `eunq`.
std::vector<std::uint32_t> lineRows(Table& lines, std::string_view unq) {
  rows::orderBy(lines, "unq");
  return sortedBy(lines, rows::findAll(lines, {{"unq", unq}, {"f_mbook", kBook}}, "unq"), "eunq");
}

// The raw rows of one finished line of the receipt, by `seunq`.
std::vector<std::uint32_t> rawRowsOf(Table& raw, std::string_view unq, std::string_view eunq) {
  rows::orderBy(raw, "eunq");
  return sortedBy(raw,
                  rows::findAll(raw, {{"eunq", eunq}, {"unq", unq}, {"f_mbook", kRawBook}, {"ttype", kRawType}},
                                "eunq"),
                  "seunq");
}

// Every raw row of the receipt, whatever its finished line.
std::vector<std::uint32_t> allRawRows(Table& raw, std::string_view unq) {
  // Leaves eunq out of the search on purpose: deleteReceipt relies on this to reach raw rows that
  // belong to none of the receipt's lines.
  rows::orderBy(raw, "unq");
  return rows::findAll(raw, {{"unq", unq}, {"f_mbook", kRawBook}, {"ttype", kRawType}}, "unq");
}

// The output rows of a raw row: its receipt's key and its own.
std::vector<std::uint32_t> outputRows(Table* outputs, std::string_view unq, std::string_view seunq) {
  if (outputs == nullptr) return {};
  // The output table keeps the raw row's seunq in its own column eunq, hence the crossed names in
  // the search.
  rows::orderBy(*outputs, "eunq");
  return rows::findAll(*outputs, {{"eunq", seunq}, {"unq", unq}}, "eunq");
}

// Works from record numbers collected beforehand, so deleting does not disturb a search in
// progress. A row already deleted is passed over.
void removeRows(Table& t, const std::vector<std::uint32_t>& recnos) {
  for (std::uint32_t r : recnos) {
    t.go(r);
    if (!t.deleted()) t.deleteRecord();
  }
}

// A product that is not in prd counts as not lotwise.
bool lotwise(Session& session, const std::string& product) {
  Table& prd = required(session, "prd");
  rows::orderBy(prd, "code");
  return rows::find(prd, {{"code", product}}, "code") && prd.logical("lotwise");
}

// A finished line's effect: its own quantity converted, and the batch it
// names (stock_effect.h movesByOwnQuantity).
void finishedEffect(Session& session, const inv::DocumentContext& c, std::string_view eunq, double factor) {
  Table& lines = required(session, c.invfll);
  rows::orderBy(lines, "eunq");
  if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) return;
  // Both texts are copied before estkeff runs, so the batch test does not depend on where the
  // lines table stands afterwards. The effect follows the row as stored: a call with -1 belongs
  // before the row is changed, a call with 1 after it.
  const std::string batch = lines.trimmed("f_mbatch");
  const std::string product = lines.trimmed("f_mprd");
  estkeff(session, eunq, factor, EffectBasis::Line);
  // Batch stock moves only if the line names a batch, the product is lotwise and the BATCH table
  // is open.
  if (!batch.empty() && lotwise(session, product) && optional(session, "BATCH") != nullptr)
    estkeffBch(session, eunq, factor);
}

// Reverses every raw row of a finished line, then the line.
void reverseLine(Session& session, const inv::DocumentContext& c, std::string_view unq, std::string_view eunq) {
  Table& raw = required(session, c.invflli);
  // The keys are copied out before the first effect, so the second loop does not rely on the raw
  // table's position.
  std::vector<std::string> keys;
  for (std::uint32_t r : rawRowsOf(raw, unq, eunq)) {
    raw.go(r);
    keys.push_back(raw.trimmed("seunq"));
  }
  for (const std::string& k : keys) estkeffPrp(session, k, -1);
  finishedEffect(session, c, eunq, -1);
}

// Removes a finished line with its raw rows and their output rows.
void removeLine(Session& session, const inv::DocumentContext& c, std::string_view unq, std::string_view eunq) {
  // Call reverseLine first: once these rows are gone there is nothing left to work the reversal
  // out from.
  Table& lines = required(session, c.invfll);
  Table& raw = required(session, c.invflli);
  Table* outputs = optional(session, c.invfllr);
  rows::orderBy(lines, "eunq");
  removeRows(lines, rows::findAll(lines, {{"eunq", eunq}, {"unq", unq}, {"f_mbook", kBook}}, "eunq"));
  const std::vector<std::uint32_t> rawRecnos = rawRowsOf(raw, unq, eunq);
  // Output rows are found through the raw row's seunq, so they go while the raw rows can still be
  // read.
  for (std::uint32_t r : rawRecnos) {
    raw.go(r);
    const std::string seunq = raw.trimmed("seunq");
    if (outputs != nullptr) removeRows(*outputs, outputRows(outputs, unq, seunq));
  }
  removeRows(raw, rawRecnos);
}

void carryRows(Session& session, const inv::DocumentContext& c, std::string_view unq, long slno,
               std::string_view date) {
  // Lines and raw rows hold their own copies of the receipt's date and number, and this brings
  // them level with the header. The lines take the number as a number, the raw rows as
  // right-aligned text in bn.
  Table& lines = required(session, c.invfll);
  for (std::uint32_t r : lineRows(lines, unq)) {
    lines.go(r);
    lines.replace({{"date", Value(std::string(date))}, {"slno", Value(static_cast<double>(slno))}});
  }
  Table& raw = required(session, c.invflli);
  for (std::uint32_t r : allRawRows(raw, unq)) {
    raw.go(r);
    raw.replace({{"date", Value(std::string(date))}, {"ttype", Value(kRawType)}, {"bn", Value(numberText(slno))}});
  }
}

bool validDate(Session& session, std::string_view date) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string d(engine::trim(date));
  // The text must come back unchanged from Date, so one that is read as some other date is
  // refused. The year's limits are compared as text, which works because yyyymmdd sorts in date
  // order; both end days are allowed.
  return !d.empty() && Date::fromStored(d).stored() == d && d >= g.dtbegfyr && d <= g.dtendfyr;
}

bool may(Session& session, const inv::DocumentContext& c, inv::BrowserAction action) {
  return inv::mayDo(session, c, action);
}

Receipt receiptOf(const engine::Record& r) {
  return {r.trimmed("unq"), r.trimmed("date"), static_cast<long>(r.number("slno")), r.trimmed("f_mbrnch")};
}

// `found` tells a product without a name from one that does not exist; both give an empty text.
std::string productName(Session& session, const std::string& code, bool& found) {
  Table& prd = required(session, "prd");
  rows::orderBy(prd, "code");
  found = rows::find(prd, {{"code", code}}, "code");
  return found ? prd.trimmed("name") : std::string();
}

// Goes through the stored text and not a floating number, so quantities keep their exact decimals.
Decimal stored(const Table& t, const char* field) { return Decimal::ofStored(t.record().text(field)); }

}  // namespace

// 3 packs of 12 and 5 loose make 3 * 12 + 5 = 41. With a pack size of 0 or 1 the two figures are
// simply added, so 3 and 5 make 8.
Decimal lineQuantity(const Decimal& pqty, const Decimal& pqtyf, long strppk) {
  if (strppk <= 1) return pqty + pqtyf;
  return pqty * Decimal::whole(strppk) + pqtyf;
}

// 5 loose of a finished pack of 10, with a material pack of 20, propose 5 * 20 / 10 = 10.
// Multiplying first leaves one rounding, to whole pieces, at the end. Without a finished pack size
// the loose figure is returned as it is, which also avoids dividing by zero.
Decimal proposedLoose(const Decimal& finishedLoose, long finishedPack, long materialPack) {
  if (finishedPack <= 0) return finishedLoose;
  return Decimal::quotient(finishedLoose * Decimal::whole(materialPack), Decimal::whole(finishedPack), 0);
}

// Draws the next free six-digit key. With 000003, 000004 and 000006 in the table the result is
// 000005; an empty table gives 000001. Numbers below the smallest key are not used. Callers hold
// the table's lock until the new row is committed, otherwise two seats could draw the same key.
std::optional<std::string> receiptKey(Table& headers) {
  const bool shown = headers.showDeleted();
  const std::string order = headers.order();
  const std::uint32_t keep = headers.recno();
  // Deleted rows are walked too, so a key still held by a deleted receipt is not given out again.
  headers.setShowDeleted(true);
  headers.setOrder("unq");
  long long smallest = -1, next = 1;
  const int column = headers.fieldIndex("unq");
  for (headers.goTop(); !headers.eof(); headers.skip()) {
    const std::string_view key = engine::trim(headers.record().raw(column));
    // Blank keys, keys with other characters and keys longer than six digits take no part in the
    // numbering.
    if (!allDigits(key) || key.size() > 6) continue;
    const long long n = std::stoll(std::string(key));
    if (smallest < 0) {
      smallest = n;
      next = n + 1;
    } else if (n == next) {
      // A repeated key is lower than `next` by now and matches neither branch, so duplicates do no
      // harm to the count.
      ++next;
    } else if (n > next) {
      break;  // the first gap above the smallest
    }
  }
  // Puts the caller's order, view of deleted rows and position back, as the table is shared with
  // the rest of the session.
  headers.setOrder(order);
  headers.setShowDeleted(shown);
  if (keep != 0 && keep <= headers.recordCount()) headers.go(keep);
  if (next > 999999) return std::nullopt;
  return zeroFilled(next, 6);
}

std::vector<Receipt> receiptList(Session& session) {
  Table& headers = required(session, "tpurh");
  const std::string order = headers.order();
  // Walks the table without an index order and sorts the list afterwards; the order found on entry
  // is set again after the walk.
  headers.setOrder("");
  std::vector<Receipt> list;
  for (headers.goTop(); !headers.eof(); headers.skip()) {
    const engine::Record r = headers.record();
    if (r.trimmed("f_mbook") == kBook) list.push_back(receiptOf(r));
  }
  headers.setOrder(order);
  // By date and then by number. proposeHeader takes the last entry and findReceiptByDate the first
  // match, so both lean on this order.
  std::stable_sort(list.begin(), list.end(), [](const Receipt& a, const Receipt& b) {
    return a.date != b.date ? a.date < b.date : a.slno < b.slno;
  });
  return list;
}

// In a list from receiptList the match is the day's lowest number. A blank date finds nothing,
// even if a receipt has no date.
std::optional<std::size_t> findReceiptByDate(const std::vector<Receipt>& list, std::string_view date) {
  const std::string_view d = engine::trim(date);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!d.empty() && list[i].date == d) return i;
  return std::nullopt;
}

std::optional<std::size_t> findReceiptByNumber(const std::vector<Receipt>& list, long slno) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].slno == slno) return i;
  return std::nullopt;
}

// Reads the header from the table afresh, so it also tells whether a receipt in an older list
// still exists.
std::optional<Receipt> storedReceipt(Session& session, std::string_view unq) {
  Table& headers = required(session, "tpurh");
  if (!headerRow(headers, unq)) return std::nullopt;
  return receiptOf(headers.record());
}

std::vector<FinishedLine> finishedLines(Session& session, std::string_view unq) {
  Table& lines = required(session, "tpurl");
  std::vector<FinishedLine> out;
  for (std::uint32_t r : lineRows(lines, unq)) {
    lines.go(r);
    FinishedLine l;
    l.eunq = lines.trimmed("eunq");
    l.product = lines.trimmed("f_mprd");
    l.batchCode = lines.trimmed("f_mbatch");
    l.batch = lines.trimmed("batch");
    l.pack = lines.trimmed("f_mpack");
    l.unit = lines.trimmed("f_ucmas");
    l.desa = lines.trimmed("desa");
    l.pqty = stored(lines, "pqty");
    l.pqtyf = stored(lines, "pqtyf");
    l.qty = stored(lines, "qty");
    bool found = false;
    l.name = productName(session, l.product, found);
    // A line whose product is missing from prd is not listed. deleteReceipt works from the table
    // itself and so still covers it.
    if (found) out.push_back(std::move(l));
  }
  return out;
}

std::vector<RawRow> rawRows(Session& session, std::string_view unq, std::string_view eunq) {
  Table* raw = optional(session, "tsopl");
  std::vector<RawRow> out;
  // No line chosen gives an empty list, and so does a raw table that is not open, where
  // finishedLines would throw for its own table.
  if (raw == nullptr || engine::trim(eunq).empty()) return out;
  for (std::uint32_t r : rawRowsOf(*raw, unq, eunq)) {
    raw->go(r);
    RawRow row;
    row.seunq = raw->trimmed("seunq");
    row.eunq = raw->trimmed("eunq");
    row.product = raw->trimmed("f_mprd");
    row.batchCode = raw->trimmed("f_mbatch");
    row.batch = raw->trimmed("batch");
    row.pack = raw->trimmed("f_mpack");
    row.unit = raw->trimmed("f_ucmas");
    row.pqty = stored(*raw, "pqty");
    row.pqtyf = stored(*raw, "pqtyf");
    row.qty = stored(*raw, "qty");
    bool found = false;
    row.name = productName(session, row.product, found);
    if (found) out.push_back(std::move(row));
  }
  return out;
}

HeaderProposal proposeHeader(Session& session) {
  const std::vector<Receipt> list = receiptList(session);
  if (list.empty()) return {};
  // One above the number of the latest receipt by date, which need not be the highest number in
  // the book: after number 9 of the 1st and number 7 of the 2nd it proposes 8, dated the 2nd.
  return {list.back().slno + 1, list.back().date};
}

Outcome saveHeader(Session& session, const inv::DocumentContext& c, std::string& unq, long slno,
                   std::string_view date) {
  // A blank key means a new receipt. The same test picks the right to check and later whether to
  // append or to find the row.
  const bool adding = engine::trim(unq).empty();
  if (!may(session, c, adding ? inv::BrowserAction::Add : inv::BrowserAction::Edit)) return Outcome::Refused;
  if (slno < 0 || slno > 99999) {
    say(session, kOutOfRange);
    return Outcome::Refused;
  }
  if (!validDate(session, date)) {
    const data::CompanyGlobals& g = data::companyGlobals(session);
    say(session, "Date is out of Financial year " + Date::fromStored(g.dtbegfyr).display() + " To " +
                     Date::fromStored(g.dtendfyr).display());
    return Outcome::Refused;
  }
  Table& headers = required(session, c.invflh);
  inv::StockFamilyScope aliases(session, c);
  engine::Unit unit(headers);
  Held held(session, c);
  if (held.cancelled) return Outcome::Cancelled;
  std::string key(engine::trim(unq));
  if (adding) {
    // Drawn after the locks are taken, so no other seat can take the same number between the draw
    // and the append.
    const std::optional<std::string> drawn = receiptKey(headers);
    if (!drawn) {
      say(session, "No more codes are free in " + headers.name());
      return Outcome::Refused;
    }
    key = *drawn;
    headers.appendRecord({{"unq", Value(key)},
                          {"f_mbook", Value(kBook)},
                          {"f_mbrnch", Value(session.globals().branchcode)}});
  } else if (!headerRow(headers, key)) {
    return Outcome::NotFound;
  }
  headers.replace({{"slno", Value(static_cast<double>(slno))}, {"date", Value(std::string(engine::trim(date)))}});
  // A new receipt has no lines yet, so there is nothing to carry.
  if (!adding) carryRows(session, c, key, slno, engine::trim(date));
  unit.commit();
  // The caller's key changes only after the commit; a refused or cancelled save leaves it blank
  // and the receipt still counts as new.
  unq = key;
  return Outcome::Done;
}

// Writes the given number and date onto the lines and raw rows, not onto the header, which is
// looked up just to prove that the receipt exists. Neither value is checked here, as saveHeader
// does, so the caller has to pass the header's own.
Outcome cmdCalc(Session& session, const inv::DocumentContext& c, std::string_view unq, long slno,
                std::string_view date) {
  Table& headers = required(session, c.invflh);
  engine::Unit unit(headers);
  Held held(session, c);
  if (held.cancelled) return Outcome::Cancelled;
  if (!headerRow(headers, unq)) return Outcome::NotFound;
  carryRows(session, c, unq, slno, engine::trim(date));
  unit.commit();
  return Outcome::Done;
}

Outcome deleteReceipt(Session& session, const inv::DocumentContext& c, std::string_view unq) {
  if (!may(session, c, inv::BrowserAction::Delete)) return Outcome::Refused;
  Table& headers = required(session, c.invflh);
  inv::StockFamilyScope aliases(session, c);
  engine::Unit unit(headers);
  Held held(session, c);
  if (held.cancelled) return Outcome::Cancelled;
  // The record number is kept because the header is deleted later, after the stock work, by going
  // back to it.
  const std::optional<std::uint32_t> header = headerRow(headers, unq);
  if (!header) return Outcome::NotFound;
  Table& lines = required(session, c.invfll);
  Table& raw = required(session, c.invflli);
  Table* outputs = optional(session, c.invfllr);
  std::vector<std::string> lineKeys;
  for (std::uint32_t r : lineRows(lines, unq)) {
    lines.go(r);
    lineKeys.push_back(lines.trimmed("eunq"));
  }
  // Every effect is reversed, line by line, before the first row goes;
  // then any raw row of the receipt that names none of its lines.
  for (const std::string& eunq : lineKeys) reverseLine(session, c, unq, eunq);
  for (std::uint32_t r : allRawRows(raw, unq)) {
    raw.go(r);
    // Raw rows of known lines were reversed in the loop above; reversing them again would count
    // them twice.
    if (std::find(lineKeys.begin(), lineKeys.end(), raw.trimmed("eunq")) == lineKeys.end())
      estkeffPrp(session, raw.trimmed("seunq"), -1);
  }
  headers.go(*header);
  headers.deleteRecord();
  removeRows(lines, lineRows(lines, unq));
  // Taken by receipt and not by line, so the raw rows without a line are removed together with the
  // others.
  const std::vector<std::uint32_t> rawRecnos = allRawRows(raw, unq);
  for (std::uint32_t r : rawRecnos) {
    raw.go(r);
    const std::string seunq = raw.trimmed("seunq");
    if (outputs != nullptr) removeRows(*outputs, outputRows(outputs, unq, seunq));
  }
  removeRows(raw, rawRecnos);
  unit.commit();
  return Outcome::Done;
}

Outcome deleteFinishedLine(Session& session, const inv::DocumentContext& c, std::string_view unq,
                           std::string_view eunq) {
  if (!may(session, c, inv::BrowserAction::Delete)) return Outcome::Refused;
  // Blank keys are turned away before any table is locked.
  if (engine::trim(unq).empty() || engine::trim(eunq).empty()) return Outcome::NotFound;
  Table& lines = required(session, c.invfll);
  inv::StockFamilyScope aliases(session, c);
  engine::Unit unit(lines);
  Held held(session, c);
  if (held.cancelled) return Outcome::Cancelled;
  rows::orderBy(lines, "eunq");
  // Looked up under the locks, as another seat may have removed the line since the screen was
  // drawn. It must belong to this receipt and book, so a key from elsewhere changes nothing.
  if (!rows::find(lines, {{"eunq", eunq}, {"unq", unq}, {"f_mbook", kBook}}, "eunq")) return Outcome::NotFound;
  // The reversal reads the very rows that the next call deletes, so these two cannot change
  // places.
  reverseLine(session, c, unq, eunq);
  removeLine(session, c, unq, eunq);
  unit.commit();
  return Outcome::Done;
}

Outcome deleteRawRow(Session& session, const inv::DocumentContext& c, std::string_view unq,
                     std::string_view seunq) {
  if (!may(session, c, inv::BrowserAction::Delete)) return Outcome::Refused;
  if (engine::trim(unq).empty() || engine::trim(seunq).empty()) return Outcome::NotFound;
  Table& raw = required(session, c.invflli);
  inv::StockFamilyScope aliases(session, c);
  engine::Unit unit(raw);
  Held held(session, c);
  if (held.cancelled) return Outcome::Cancelled;
  rows::orderBy(raw, "seunq");
  // Record numbers are collected before the stock effect runs, so the removal below does not
  // depend on the table's position.
  const std::vector<std::uint32_t> found =
      rows::findAll(raw, {{"seunq", seunq}, {"unq", unq}, {"f_mbook", kRawBook}, {"ttype", kRawType}}, "seunq");
  if (found.empty()) return Outcome::NotFound;
  // Reverses this raw row alone; the finished line above it keeps its quantity and its effect.
  estkeffPrp(session, seunq, -1);
  if (Table* outputs = optional(session, c.invfllr)) removeRows(*outputs, outputRows(outputs, unq, seunq));
  removeRows(raw, found);
  unit.commit();
  return Outcome::Done;
}

// False covers a cancelled wait, a missing header and a receipt that still has lines. No stock is
// reversed, since a finished line keeps the header from being removed.
bool removeIfEmpty(Session& session, const inv::DocumentContext& c, std::string_view unq) {
  Table& headers = required(session, c.invflh);
  engine::Unit unit(headers);
  Held held(session, c);
  if (held.cancelled) return false;
  const std::optional<std::uint32_t> header = headerRow(headers, unq);
  if (!header) return false;
  Table& lines = required(session, c.invfll);
  rows::orderBy(lines, "unq");
  // The search is by receipt key without the book, so a line under any book keeps the header.
  if (!rows::findAll(lines, {{"unq", unq}}, "unq").empty()) return false;
  headers.go(*header);
  headers.deleteRecord();
  unit.commit();
  return true;
}

Outcome renumber(Session& session, const inv::DocumentContext& c) {
  if (!may(session, c, inv::BrowserAction::Edit)) return Outcome::Refused;
  Table& headers = required(session, c.invflh);
  engine::Unit unit(headers);
  Held held(session, c);
  if (held.cancelled) return Outcome::Cancelled;
  struct Dated {
    std::string date;
    std::uint32_t recno;
  };
  // Collected in full before the first change, because carryRows and replace move tables about
  // while the numbers are written.
  std::vector<Dated> book;
  const std::string order = headers.order();
  headers.setOrder("");
  for (headers.goTop(); !headers.eof(); headers.skip())
    if (headers.trimmed("f_mbook") == kBook) book.push_back({headers.trimmed("date"), headers.recno()});
  headers.setOrder(order);
  // Sorted by date alone: receipts of one day keep the order in which the walk met them, not that
  // of their old numbers.
  std::stable_sort(book.begin(), book.end(), [](const Dated& a, const Dated& b) { return a.date < b.date; });
  long n = 0;
  for (const Dated& d : book) {
    headers.go(d.recno);
    const std::string key = headers.trimmed("unq");
    // Numbers run from 1 without gaps: receipts met with the dates 5th, 1st and 5th become 2, 1
    // and 3. The key unq stays as it is, so lines and raw rows remain tied to their receipt.
    headers.replace("slno", Value(static_cast<double>(++n)));
    carryRows(session, c, key, n, d.date);
  }
  unit.commit();
  return Outcome::Done;
}

namespace {

// What a save needs from the product's row, copied once so that later lookups in prd do not
// matter.
struct ProductFacts {
  bool found = false, lotwise = false;
  std::string group, taxCategory, make;
  long pack = 0;
};

ProductFacts productFacts(Session& session, const std::string& code) {
  ProductFacts f;
  Table& prd = required(session, "prd");
  rows::orderBy(prd, "code");
  // A blank code is refused before the search, and every fact then keeps its default, with `found`
  // false.
  if (code.empty() || !rows::find(prd, {{"code", code}}, "code")) return f;
  f.found = true;
  f.lotwise = prd.logical("lotwise");
  f.group = prd.trimmed("f_mgrp");
  f.taxCategory = prd.trimmed("f_mstcat");
  f.make = prd.trimmed("f_mcmpny");
  f.pack = static_cast<long>(prd.number("strppk"));
  return f;
}

// The checks of both line screens, in their order; the batch text of a
// serial-kept product's chosen batch in `batchText`.
LineSave check(Session& session, const LineInput& in, const ProductFacts& f, std::string& batchText) {
  // The product comes first because the batch rule below depends on its lotwise flag. Each refusal
  // names the field at fault, and the first one found ends the checks.
  if (!f.found) {
    say(session, kNoProduct);
    return {Outcome::Refused, LineField::Product, ""};
  }
  if (f.lotwise) {
    Table* batches = optional(session, "BATCH");
    bool found = false;
    if (batches != nullptr && !in.batchCode.empty()) {
      rows::orderBy(*batches, "code");
      // The batch must belong to this product, so a code left over from another product is
      // refused. A BATCH table that is not open counts as no batch.
      found = rows::find(*batches, {{"code", in.batchCode}, {"f_mprd", in.product}}, "code");
      if (found) batchText = batches->trimmed("batch");
    }
    if (!found) {
      say(session, kNoBatch);
      return {Outcome::Refused, LineField::Batch, ""};
    }
  }
  // One of the two may be zero, so a line of loose pieces alone is accepted.
  if (in.pqty.isZero() && in.pqtyf.isZero()) {
    say(session, kZeroQuantity);
    return {Outcome::Refused, LineField::Qty, ""};
  }
  // The boxes the screens take: digits with two decimals, up to 999999.99;
  // loose pieces whole, up to 9999; a remark up to 30 characters.
  if (in.pqty.negative() || in.pqty > Decimal(99999999, 2) || in.pqty.rounded(2) != in.pqty) {
    say(session, kOutOfRange);
    return {Outcome::Refused, LineField::Qty, ""};
  }
  if (in.pqtyf.negative() || in.pqtyf > Decimal::whole(9999) || in.pqtyf.rounded(0) != in.pqtyf) {
    say(session, kOutOfRange);
    return {Outcome::Refused, LineField::Loose, ""};
  }
  if (engine::trim(in.desa).size() > 30) {
    say(session, kOutOfRange);
    return {Outcome::Refused, LineField::Remark, ""};
  }
  return {};
}

// The fields that finished lines and raw rows share. Batch fields are blanked for a product that
// is not lotwise, which also clears the old batch when an edit changes the product. The pack size
// is stored with the row beside the qty worked out from it.
Values commonFields(const LineInput& in, const ProductFacts& f, const std::string& batchText) {
  return {{"f_mprd", Value(in.product)},
          {"f_mgrp", Value(f.group)},
          {"f_mstcat", Value(f.taxCategory)},
          {"f_mcmpny", Value(f.make)},
          {"f_mbatch", Value(f.lotwise ? in.batchCode : std::string())},
          {"batch", Value(f.lotwise ? batchText : std::string())},
          {"strppk", Value(static_cast<double>(f.pack))},
          {"f_mpack", Value(in.pack)},
          {"f_ucmas", Value(in.unit)},
          {"pqty", Value(in.pqty.text())},
          {"pqtyf", Value(in.pqtyf.text())},
          {"qty", Value(lineQuantity(in.pqty, in.pqtyf, f.pack).text())},
          {"amt", Value(0.0)}};
}

}  // namespace

LineSave saveFinishedLine(Session& session, const inv::DocumentContext& c, std::string_view unq,
                          std::string_view eunq, const LineInput& in) {
  const bool adding = engine::trim(eunq).empty();
  if (!may(session, c, adding ? inv::BrowserAction::Add : inv::BrowserAction::Edit))
    return {Outcome::Refused, LineField::None, ""};
  const ProductFacts facts = productFacts(session, in.product);
  std::string batchText;
  // The checks and their messages come before the locks, so other seats do not wait while the user
  // reads one.
  if (LineSave refused = check(session, in, facts, batchText); refused.outcome != Outcome::Done) return refused;

  Table& headers = required(session, c.invflh);
  Table& lines = required(session, c.invfll);
  inv::StockFamilyScope aliases(session, c);
  engine::Unit unit(lines);
  Held held(session, c);
  if (held.cancelled) return {Outcome::Cancelled, LineField::None, ""};
  if (!headerRow(headers, unq)) return {Outcome::NotFound, LineField::None, ""};
  // Number and date are taken from the stored header under the lock, not from the screen.
  const Receipt header = receiptOf(headers.record());
  std::string key(engine::trim(eunq));
  if (adding) {
    const std::optional<std::string> drawn = lines::drawKey(lines, "eunq", 9);
    if (!drawn) {
      say(session, "No more codes are free in " + lines.name());
      return {Outcome::Refused, LineField::None, ""};
    }
    key = *drawn;
    // Appended with its keys alone; the replace below fills new and old rows alike.
    lines.appendRecord({{"unq", Value(header.unq)}, {"eunq", Value(key)}});
  } else {
    rows::orderBy(lines, "eunq");
    if (!rows::find(lines, {{"eunq", key}, {"unq", header.unq}, {"f_mbook", kBook}}, "eunq"))
      return {Outcome::NotFound, LineField::None, ""};
    // Takes the old quantity back while the row still holds it. An edit from 10 to 12 thus moves
    // stock by -10 and then +12, also when the product itself changes.
    finishedEffect(session, c, key, -1);
    // The replace below writes to whatever row the table stands on, so the line is found again
    // after the effect.
    rows::find(lines, {{"eunq", key}}, "eunq");
  }
  Values v = commonFields(in, facts, batchText);
  v.emplace_back("f_mbook", Value(kBook));
  v.emplace_back("getpqty", Value(true));
  v.emplace_back("desa", Value(std::string(engine::trim(in.desa))));
  v.emplace_back("ttype", Value(std::string()));
  v.emplace_back("f_mbrnch", Value(session.globals().branchcode));
  lines.replace(v);
  // Must follow the replace: carryRows finds lines by their book, which a new row has only from
  // there on, and it gives that row its date and number.
  carryRows(session, c, header.unq, header.slno, header.date);
  finishedEffect(session, c, key, 1);
  unit.commit();
  return {Outcome::Done, LineField::None, key};
}

LineSave saveRawRow(Session& session, const inv::DocumentContext& c, std::string_view unq, std::string_view eunq,
                    std::string_view seunq, const LineInput& in) {
  const bool adding = engine::trim(seunq).empty();
  if (!may(session, c, adding ? inv::BrowserAction::Add : inv::BrowserAction::Edit))
    return {Outcome::Refused, LineField::None, ""};
  const ProductFacts facts = productFacts(session, in.product);
  std::string batchText;
  if (LineSave refused = check(session, in, facts, batchText); refused.outcome != Outcome::Done) return refused;

  Table& headers = required(session, c.invflh);
  Table& lines = required(session, c.invfll);
  Table& raw = required(session, c.invflli);
  inv::StockFamilyScope aliases(session, c);
  engine::Unit unit(raw);
  Held held(session, c);
  if (held.cancelled) return {Outcome::Cancelled, LineField::None, ""};
  if (!headerRow(headers, unq)) return {Outcome::NotFound, LineField::None, ""};
  const Receipt header = receiptOf(headers.record());
  rows::orderBy(lines, "eunq");
  // A raw row needs a stored finished line of the same receipt. This is tested under the locks, so
  // the line cannot vanish before the row is written.
  if (engine::trim(eunq).empty() ||
      !rows::find(lines, {{"eunq", eunq}, {"unq", header.unq}, {"f_mbook", kBook}}, "eunq")) {
    say(session, kNoLine);
    return {Outcome::Refused, LineField::None, ""};
  }
  std::string key(engine::trim(seunq));
  if (adding) {
    const std::optional<std::string> drawn = lines::drawKey(raw, "seunq", 9);
    if (!drawn) {
      say(session, "No more codes are free in " + raw.name());
      return {Outcome::Refused, LineField::None, ""};
    }
    key = *drawn;
    raw.appendRecord({{"unq", Value(header.unq)}, {"eunq", Value(std::string(engine::trim(eunq)))},
                      {"seunq", Value(key)}});
  } else {
    rows::orderBy(raw, "seunq");
    if (!rows::find(raw, {{"seunq", key}, {"unq", header.unq}, {"f_mbook", kRawBook}, {"ttype", kRawType}},
                    "seunq"))
      return {Outcome::NotFound, LineField::None, ""};
    // Reverses the effect of the row as it was, before its product or quantity is overwritten; the
    // search after it brings the table back to the row.
    estkeffPrp(session, key, -1);
    rows::find(raw, {{"seunq", key}}, "seunq");
  }
  Values v = commonFields(in, facts, batchText);
  // Book and type together mark the row as a raw row of production; without them rawRowsOf and
  // allRawRows would not find it.
  v.emplace_back("f_mbook", Value(kRawBook));
  v.emplace_back("ttype", Value(kRawType));
  v.emplace_back("f_mbrnch", Value(session.globals().branchcode));
  raw.replace(v);
  // After the replace, because allRawRows needs the book and type just written to pass the date
  // and number on to a new row.
  carryRows(session, c, header.unq, header.slno, header.date);
  // Last of the steps before the commit, so the effect is worked out from the row in its final
  // form.
  estkeffPrp(session, key, 1);
  unit.commit();
  return {Outcome::Done, LineField::None, key};
}

}  // namespace orv::programs::production

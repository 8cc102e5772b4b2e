/*
 * Keeps the memos of goods issued to a godown and received back from it, each a header with lines,
 * and lists what still lies there. An issue line holds its quantity in qty and what came back in
 * qtyr; a receive line names its issue line in eiunq, and saving or deleting it moves qtyr through
 * moveReceived. The saves check the typed fields, then the right, then lock and read the rows
 * again inside one unit, committing only if nothing was refused. Lines carry copies of header
 * fields, which recalcGodownMemo renews after a header change.
 */
#include "programs/stock/godown_storage.h"

#include <algorithm>
#include <initializer_list>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "lib/scripted_ui.h"
#include "lib/stock_effect.h"
#include "programs/accounts/demo_documents.h"
#include "programs/inv/document_rows.h"
#include "programs/lines/line_save.h"
#include "programs/masters/accounts.h"

namespace orv::programs::stock {

namespace {

using engine::Table;
using engine::Value;
using inv::findRows;
using inv::optionalTable;
using inv::requiredTable;

constexpr const char* kIssueLines = "tgdwnl";
constexpr const char* kReceiveLines = "tgdrl";

std::string trim(std::string_view s) { return std::string(engine::trim(s)); }

std::string upper(std::string s) {
  // The cast matters because std::toupper is undefined for a negative char value.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void stop(Session& session, const std::string& text, const char* title = "ORV::Error") {
  session.ui().message(text, title, MsgIcon::Stop, MsgButtons::Ok);
}

// Callers pass "136" to add, "146" to edit and "1" to delete.
bool allowed(Session& session, const char* levels) {
  return data::getrights(session, data::companyGlobals(session).usercd, kGodownMenu, levels);
}

// New memos are stored and the browser's list is filtered by this value, so a blank branch must
// become the same "000000" in both places.
std::string workingBranch(Session& session) {
  std::string b = trim(session.globals().branchcode);
  return b.empty() ? "000000" : b;
}

// The locks of one write, in the order given; false when a wait was
// cancelled (what was taken is released by the caller's unit or scope).
bool lockAll(Session& session, std::vector<TableLock>& held, std::initializer_list<Table*> tables) {
  try {
    // The callers keep to one order of tables, since two seats taking the same locks in opposite
    // orders could each wait for the other.
    for (Table* t : tables) held.emplace_back(session, *t);
  } catch (const LockCancelled&) {
    return false;
  }
  return true;
}

Decimal decimalOf(const Table& t, const char* field) { return Decimal::ofStored(t.text(field)); }

// Line keys are drawn nine characters long. An eiunq of another length, blank included, is treated
// as naming no issue line, and no quantity is moved for it.
bool validKey(std::string_view key) { return engine::trim(key).size() == 9; }

// A quantity or weight of the lines: 0 up to 99999999.999, three decimals.
bool fitsQuantity(const Decimal& d) {
  // Rounding to three places must leave the value unchanged: 12.345 passes, while 12.3456 becomes
  // 12.346 and fails. Zero passes, so callers that need a quantity test for zero themselves.
  return !d.negative() && d.rounded(3) == d && d <= Decimal::ofStored("99999999.999");
}

// The name of a master row by code; nullopt when the master lacks it.
std::optional<std::string> nameIn(Session& session, const char* alias, std::string_view code) {
  // An unopened master, a blank code and an unknown code all give nullopt, while a row with an
  // empty name counts as found. A successful lookup moves the master's current record.
  Table* t = optionalTable(session, alias);
  if (t == nullptr || trim(code).empty()) return std::nullopt;
  const auto rows = findRows(*t, "code", code);
  if (rows.empty()) return std::nullopt;
  t->go(rows.front());
  return t->trimmed("name");
}

// UpdateGodownIssueStock reads the receive line through the receive lines
// alias of the entry screen; set for the call and put back after.
class ReceiveLinesRouted {
 public:
  explicit ReceiveLinesRouted(Session& session) : session_(session), saved_(session.globals().invfll) {
    session.globals().invfll = kReceiveLines;
  }
  // Restoring in the destructor puts the alias back even when the call throws.
  ~ReceiveLinesRouted() { session_.globals().invfll = saved_; }
  ReceiveLinesRouted(const ReceiveLinesRouted&) = delete;
  ReceiveLinesRouted& operator=(const ReceiveLinesRouted&) = delete;

 private:
  Session& session_;
  std::string saved_;
};

// Counts the receive line's quantity into the issue line's qtyr with factor 1 and takes it out
// with -1. The quantity is read from the stored receive line, so -1 must run before that line is
// changed or deleted, and 1 after its new values are written. On false the callers leave their
// unit uncommitted.
bool moveReceived(Session& session, const std::string& issueKey, const std::string& receiveKey, double factor) {
  ReceiveLinesRouted routed(session);
  return UpdateGodownIssueStock(session, Value(issueKey), Value(receiveKey), factor);
}

// Reads the record h stands on, so the caller positions it first. A party missing from the master
// leaves name and address blank, and the memo is still returned.
GodownStorageMemo memoOf(Session& session, const Table& h) {
  GodownStorageMemo m;
  m.unq = h.trimmed("unq");
  m.branch = h.trimmed("f_mbrnch");
  m.date = h.trimmed("date");
  m.slno = static_cast<long>(h.number("slno"));
  m.party = h.trimmed("f_mas");
  m.psno = h.trimmed("psno");
  m.remark = h.trimmed("remark");
  m.remarkb = h.trimmed("remarkb");
  if (Table* mas = optionalTable(session, "mas")) {
    const auto rows = findRows(*mas, "code", m.party);
    if (!rows.empty()) {
      mas->go(rows.front());
      m.partyName = mas->trimmed("name");
      m.address = mas->trimmed("add1");
      if (!mas->trimmed("city").empty()) m.address += ", " + mas->trimmed("city");
    }
  }
  return m;
}

// The header copies every line of the memo carries.
std::vector<std::pair<std::string, Value>> headerCopies(const Table& h, GodownBook book) {
  std::vector<std::pair<std::string, Value>> v = {
      {"slno", Value(h.number("slno"))},         {"date", Value(h.trimmed("date"))},
      {"f_mbook", Value(h.trimmed("f_mbook"))},  {"f_mas", Value(h.trimmed("f_mas"))},
      {"psno", Value(h.trimmed("psno"))},        {"f_mbrnch", Value(h.trimmed("f_mbrnch"))}};
  // An issue line's challan is its memo's psno. A receive line has a challan of its own, typed
  // with the line, so the receipt header must not overwrite it.
  if (book == GodownBook::Issue) v.emplace_back("challan", Value(h.trimmed("psno")));
  return v;
}

// Builds the list behind both holdings queries. picks is called with the table standing on the
// line to judge. A blank godown takes the lines of every godown; otherwise it is matched with
// f_mas, the memo's party as copied to the line by headerCopies.
std::vector<GodownHolding> holdings(Session& session, std::string_view godown, bool openOnly,
                                    const std::function<bool(const Table&)>& picks) {
  std::vector<GodownHolding> out;
  Table* lines = optionalTable(session, kIssueLines);
  if (lines == nullptr) return out;
  lines->setOrder("");
  // Record numbers are gathered first, so the walk is finished before the master lookups begin.
  std::vector<std::uint32_t> picked;
  for (lines->goTop(); !lines->eof(); lines->skip())
    if ((trim(godown).empty() || lines->trimmed("f_mas") == trim(godown)) && picks(*lines))
      picked.push_back(lines->recno());
  for (std::uint32_t r : picked) {
    lines->go(r);
    GodownHolding h;
    h.eunq = lines->trimmed("eunq");
    h.godown = lines->trimmed("f_mas");
    h.challan = lines->trimmed("challan");
    h.product = lines->trimmed("f_mprd");
    h.owner = lines->trimmed("f_masf");
    h.pack = lines->trimmed("f_mpack");
    h.stamp = lines->trimmed("stamp");
    h.remark = lines->trimmed("remark");
    // An issue of 10 with 4 received back leaves 6.
    h.left = decimalOf(*lines, "qty") - decimalOf(*lines, "qtyr");
    // Settled lines are dropped here, before the three master lookups are spent on them.
    if (openOnly && h.left.isZero()) continue;
    const auto product = nameIn(session, "prd", h.product);
    const auto owner = nameIn(session, "mas", h.owner);
    const auto pack = nameIn(session, "mpack", h.pack);
    // The product, owner and pack must each be found, or the line is left out of the list.
    if (!product || !owner || !pack) continue;
    h.productName = *product;
    h.ownerName = *owner;
    h.packName = *pack;
    out.push_back(std::move(h));
  }
  return out;
}

}  // namespace

const char* godownBookCode(GodownBook book) { return book == GodownBook::Receipt ? "GDR" : "GDI"; }
const char* godownHeaderTable(GodownBook book) { return book == GodownBook::Receipt ? "tgdrh" : "tgdwnh"; }
const char* godownLineTable(GodownBook book) { return book == GodownBook::Receipt ? kReceiveLines : kIssueLines; }

// ---- the browser's lists

std::vector<GodownStorageMemo> godownBrowseList(Session& session, GodownBook book) {
  std::vector<GodownStorageMemo> out;
  Table* h = optionalTable(session, godownHeaderTable(book));
  if (h == nullptr) return out;
  const std::string branch = workingBranch(session);
  h->setOrder("");
  std::vector<std::uint32_t> rows;
  for (h->goTop(); !h->eof(); h->skip())
    if (h->trimmed("f_mbook") == godownBookCode(book) && h->trimmed("f_mbrnch") == branch) rows.push_back(h->recno());
  for (std::uint32_t r : rows) {
    h->go(r);
    out.push_back(memoOf(session, *h));
  }
  // Stored dates sort as text, and the stable sort leaves memos of one date in table order.
  std::stable_sort(out.begin(), out.end(), [](const GodownStorageMemo& a, const GodownStorageMemo& b) { return a.date < b.date; });
  return out;
}

std::vector<GodownStorageMemo> godownMemoList(Session& session, GodownBook book) {
  std::vector<GodownStorageMemo> out;
  // Starting from the browser's list keeps the same book and branch; memos whose party is missing
  // from the master are dropped.
  for (GodownStorageMemo& m : godownBrowseList(session, book))
    if (nameIn(session, "mas", m.party)) out.push_back(std::move(m));
  // The psno is compared as text, so "10" comes before "9". Memos with equal numbers keep the date
  // order they arrived in.
  std::stable_sort(out.begin(), out.end(), [](const GodownStorageMemo& a, const GodownStorageMemo& b) { return a.psno < b.psno; });
  return out;
}

std::optional<std::size_t> findGodownBySerial(const std::vector<GodownStorageMemo>& list, std::string_view typed) {
  const std::string t = trim(typed);
  if (t.empty()) return std::nullopt;
  // The typed digits may stand anywhere in the number, and the first match in list order wins:
  // with memo 112 ahead of memo 12, typing 12 finds 112.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (std::to_string(list[i].slno).find(t) != std::string::npos) return i;
  return std::nullopt;
}

std::vector<GodownStorageLine> godownLines(Session& session, GodownBook book, std::string_view unq) {
  std::vector<GodownStorageLine> out;
  Table* lines = optionalTable(session, godownLineTable(book));
  if (lines == nullptr) return out;
  for (std::uint32_t r : findRows(*lines, "unq", unq)) {
    lines->go(r);
    GodownStorageLine l;
    l.eunq = lines->trimmed("eunq");
    l.challan = lines->trimmed("challan");
    l.product = lines->trimmed("f_mprd");
    l.owner = lines->trimmed("f_masf");
    l.pack = lines->trimmed("f_mpack");
    l.qty = decimalOf(*lines, "qty");
    l.weight = decimalOf(*lines, "weight");
    l.qtyr = decimalOf(*lines, "qtyr");
    l.rate = decimalOf(*lines, "rate");
    l.stamp = lines->trimmed("stamp");
    l.remark = lines->trimmed("remark");
    // One function reads both line tables, so the link to the issue line is fetched only where the
    // table has that field.
    if (lines->hasField("eiunq")) l.eiunq = lines->trimmed("eiunq");
    const auto product = nameIn(session, "prd", l.product);
    const auto owner = nameIn(session, "mas", l.owner);
    // A line without its product or owner in the masters is left out, whereas a missing pack only
    // leaves the pack name blank.
    if (!product || !owner) continue;
    l.productName = *product;
    l.ownerName = *owner;
    l.packName = nameIn(session, "mpack", l.pack).value_or(std::string());
    out.push_back(std::move(l));
  }
  std::stable_sort(out.begin(), out.end(), [](const GodownStorageLine& a, const GodownStorageLine& b) { return a.eunq < b.eunq; });
  return out;
}

// Sums just the lines handed in. A list from godownLines may lack lines with missing masters,
// while recalcGodownMemo adds up the stored lines without that test.
GodownStorageTotals godownLineTotals(const std::vector<GodownStorageLine>& lines) {
  GodownStorageTotals t;
  for (const GodownStorageLine& l : lines) {
    t.qty = t.qty + l.qty;
    t.weight = t.weight + l.weight;
  }
  return t;
}

std::vector<GodownStorageParty> godownParties(Session& session) {
  std::vector<GodownStorageParty> out;
  Table* mas = optionalTable(session, "mas");
  if (mas == nullptr) return out;
  mas->setOrder("");
  std::vector<GodownStorageParty> rows;
  std::vector<std::string> schedules;
  for (mas->goTop(); !mas->eof(); mas->skip()) {
    const int atype = static_cast<int>(mas->number("atype"));
    rows.push_back({mas->trimmed("code"), mas->trimmed("name"), mas->trimmed("add1"), mas->trimmed("city")});
    // Accounts with atype 11 or 12 qualify whatever their schedule; the "*" marks them so that the
    // loop below skips the schedule test.
    schedules.push_back(atype == 11 || atype == 12 ? std::string("*") : mas->trimmed("f_msch"));
  }
  // The schedules are judged after the walk of the master has ended, so no lookup runs in the
  // middle of it.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (schedules[i] == "*" || masters::isPartySchedule(session, schedules[i])) out.push_back(rows[i]);
  std::stable_sort(out.begin(), out.end(), [](const GodownStorageParty& a, const GodownStorageParty& b) { return a.name < b.name; });
  return out;
}

// ---- the header

GodownProposal proposeGodownMemo(Session& session, GodownBook book) {
  GodownProposal p;
  Table* h = optionalTable(session, godownHeaderTable(book));
  if (h == nullptr) return p;
  // The search covers the whole book, whatever the branch, as the duplicate test in
  // saveGodownHeader does. Numbers 3, 7 and 5 propose 8 with the party of memo 7; an empty book
  // proposes 1 and no party.
  long highest = 0;
  h->setOrder("");
  for (h->goTop(); !h->eof(); h->skip()) {
    if (h->trimmed("f_mbook") != godownBookCode(book)) continue;
    const long slno = static_cast<long>(h->number("slno"));
    if (slno > highest) highest = slno, p.party = h->trimmed("f_mas");
  }
  p.slno = highest + 1;
  return p;
}

// A blank key adds a memo, any other key rewrites that one. A refusal shows its message and sets
// focus to the field to return to; a missing right or a cancelled lock returns unsaved with no
// focus set.
GodownStorageSave saveGodownHeader(Session& session, GodownBook book, std::string_view unqIn, const GodownHeaderEntry& e) {
  GodownStorageSave r;
  const bool add = trim(unqIn).empty();
  auto refused = [&](const std::string& text, const char* focus) {
    stop(session, text, "ORV:Error");
    r.focus = focus;
    return r;
  };
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string date = trim(e.date);
  const std::string challan = upper(trim(e.challan));
  if (trim(e.party).empty() || !nameIn(session, "mas", e.party)) return refused(kGodownNoParty, "party");
  if (date.empty()) return refused(kGodownBlankDate, "date");
  // The round trip through Date refuses eight characters that do not form a date. The limits of
  // the year are compared as yyyymmdd text and are both inclusive; a blank end of year sets no
  // upper limit.
  if (date.size() != 8 || Date::fromStored(date).stored() != date || date < trim(g.dtbegfyr) ||
      (!trim(g.dtendfyr).empty() && date > trim(g.dtendfyr)))
    return refused("Date is out of Financial year " + c8toc(g.dtbegfyr) + " To " + c8toc(g.dtendfyr), "date");
  if (e.slno < 1 || e.slno > 999999) return refused(kGodownBadSerial, "slno");
  if (challan.size() > 10) return refused(kGodownBadChallan, "challan");
  if (trim(e.remark).size() > 50 || trim(e.remarkb).size() > 50) return refused(kGodownBadRemark, "remark");
  // The right is asked only once the fields have passed, and a different one is needed for adding
  // than for editing.
  if (!allowed(session, add ? "136" : "146")) return r;

  Table& header = requiredTable(session, godownHeaderTable(book));
  std::string refusal, focus = "slno";
  {
    // Refusals found inside this block are only noted and shown after it ends, so no table stays
    // locked while a message waits for the user.
    engine::Unit unit(header);
    std::vector<TableLock> held;
    if (!lockAll(session, held, {&header})) return r;
    std::string unq = trim(unqIn);
    if (add) {
      header.setOrder("");
      // The number is looked for under the lock, so two seats adding at once cannot both find it
      // free.
      for (header.goTop(); !header.eof(); header.skip())
        if (header.trimmed("f_mbook") == godownBookCode(book) && static_cast<long>(header.number("slno")) == e.slno) {
          refusal = kGodownDuplicate;
          break;
        }
      if (refusal.empty()) {
        const auto key = lines::drawKey(header, "unq", 6);
        if (!key) {
          refusal = "No memo key is left in the memo table";
        } else {
          unq = *key;
          // The new row gets just its key and branch here. The branch is not among the fields
          // written below, so a later edit keeps the branch the memo was added under.
          header.appendRecord({{"unq", Value(unq)}, {"f_mbrnch", Value(workingBranch(session))}});
        }
      }
    }
    if (refusal.empty()) {
      // New and edited memos share this path. On an edit the row may have been deleted by another
      // seat before the lock was taken, which is why it is looked up again.
      const auto rows = findRows(header, "unq", unq);
      if (rows.empty()) {
        refusal = kGodownGone, focus = "date";
      } else {
        header.go(rows.front());
        header.replace({{"date", Value(date)},
                        {"slno", Value(static_cast<double>(e.slno))},
                        {"f_mas", Value(trim(e.party))},
                        {"f_mbook", Value(std::string(godownBookCode(book)))},
                        {"psno", Value(challan)},
                        {"remark", Value(trim(e.remark))},
                        {"remarkb", Value(trim(e.remarkb))}});
        r.saved = true;
        r.key = unq;
        unit.commit();
      }
    }
  }
  if (!refusal.empty()) return refused(refusal, focus.c_str());
  return r;
}

// Stores the remarks, renews the header copies on the memo's lines and totals those lines, in one
// unit. found stays false, with nothing written, for a blank key, a cancelled lock or a missing
// memo.
GodownStorageTotals recalcGodownMemo(Session& session, GodownBook book, std::string_view unqIn, std::string_view remark,
                              std::string_view remarkb) {
  GodownStorageTotals t;
  const std::string unq = trim(unqIn);
  if (unq.empty()) return t;
  Table& header = requiredTable(session, godownHeaderTable(book));
  Table& lines = requiredTable(session, godownLineTable(book));
  engine::Unit unit(header);
  std::vector<TableLock> held;
  if (!lockAll(session, held, {&header, &lines})) return t;
  const auto rows = findRows(header, "unq", unq);
  if (rows.empty()) return t;
  t.found = true;
  header.go(rows.front());
  // Remarks longer than 50 characters are cut here, where saveGodownHeader refuses them.
  header.replace({{"remark", Value(trim(remark).substr(0, 50))}, {"remarkb", Value(trim(remarkb).substr(0, 50))}});
  // The copies are taken once from the header's current record and then written to each line,
  // which leaves the line's own quantity, item and remark alone.
  const auto copies = headerCopies(header, book);
  for (std::uint32_t l : findRows(lines, "unq", unq)) {
    lines.go(l);
    t.qty = t.qty + decimalOf(lines, "qty");
    t.weight = t.weight + decimalOf(lines, "weight");
    lines.replace(copies);
  }
  unit.commit();
  return t;
}

// ---- lines

GodownStorageSave saveGodownIssueLine(Session& session, std::string_view unqIn, std::string_view eunqIn,
                               const GodownIssueEntry& e) {
  GodownStorageSave r;
  const std::string unq = trim(unqIn);
  const bool add = trim(eunqIn).empty();
  auto refused = [&](const std::string& text, const char* focus) {
    stop(session, text);
    r.focus = focus;
    return r;
  };
  if (trim(e.product).empty() || !nameIn(session, "prd", e.product)) return refused(kGodownNoItem, "item");
  if (trim(e.owner).empty() || !nameIn(session, "mas", e.owner)) return refused(kGodownNoOwner, "party");
  if (trim(e.pack).empty() || !nameIn(session, "mpack", e.pack)) return refused(kGodownNoPack, "pack");
  // Zero needs its own test because fitsQuantity accepts it; the weight, by contrast, may be zero.
  if (e.qty.isZero()) return refused(kGodownZeroQty, "qty");
  if (!fitsQuantity(e.qty)) return refused(kGodownBadQty, "qty");
  if (!fitsQuantity(e.weight)) return refused(kGodownBadWeight, "weight");
  if (trim(e.stamp).size() > 30) return refused(kGodownBadStamp, "stamp");
  if (trim(e.remark).size() > 50) return refused(kGodownBadRemark, "remark");
  // A rate may have two decimals at most: 12.50 passes and 12.505 is refused. Zero is accepted.
  if (e.rate.negative() || e.rate.rounded(2) != e.rate || e.rate > Decimal::ofStored("9999999.99"))
    return refused(kGodownBadRate, "rate");
  if (!allowed(session, add ? "136" : "146")) return r;

  Table& header = requiredTable(session, godownHeaderTable(GodownBook::Issue));
  Table& lines = requiredTable(session, kIssueLines);
  std::string refusal, focus = "item";
  {
    engine::Unit unit(header);
    std::vector<TableLock> held;
    if (!lockAll(session, held, {&header, &lines})) return r;
    const auto headers = findRows(header, "unq", unq);
    std::string eunq = trim(eunqIn);
    if (headers.empty()) {
      refusal = kGodownGone;
    } else if (!add) {
      const auto found = findRows(lines, "eunq", eunq);
      if (found.empty()) {
        refusal = kGodownGone;
      } else {
        lines.go(found.front());
        // Receive lines copied item, owner and pack and count on the quantity.
        const Decimal received = decimalOf(lines, "qtyr");
        // With 6 already received back, the quantity may be lowered to 6 but not to 5, and the
        // item, owner and pack must stay as stored. With nothing received, the whole line may
        // change.
        if (!received.isZero()) {
          if (lines.trimmed("f_mprd") != trim(e.product) || lines.trimmed("f_masf") != trim(e.owner) ||
              lines.trimmed("f_mpack") != trim(e.pack))
            refusal = kGodownFixedByReceipts;
          else if (e.qty < received)
            refusal = kGodownBelowReceived, focus = "qty";
        }
      }
    } else {
      const auto key = lines::drawKey(lines, "eunq", 9);
      if (!key) {
        refusal = "No line key is left in the line table";
      } else {
        eunq = *key;
        // qtyr starts at zero and is not among the fields written below, so editing an issue line
        // never disturbs what has been received against it.
        lines.appendRecord({{"unq", Value(unq)}, {"eunq", Value(eunq)}, {"qtyr", Value(0.0)}});
      }
    }
    if (refusal.empty()) {
      // An empty headers list was turned into a refusal above, so front() has a row here.
      header.go(headers.front());
      // Header copies and the line's own fields go into one list, so a single replace writes both
      // and the saved line matches its header as it stands now.
      auto v = headerCopies(header, GodownBook::Issue);
      for (auto& kv : std::vector<std::pair<std::string, Value>>{
               {"f_mprd", Value(trim(e.product))}, {"f_masf", Value(trim(e.owner))},
               {"f_mpack", Value(trim(e.pack))},   {"qty", Value(e.qty.text())},
               {"weight", Value(e.weight.text())}, {"stamp", Value(trim(e.stamp))},
               {"remark", Value(trim(e.remark))},  {"rate", Value(e.rate.text())}})
        v.push_back(std::move(kv));
      // The line is found again by key because a fresh row and an edited one both arrive here.
      lines.go(findRows(lines, "eunq", eunq).front());
      lines.replace(v);
      r.saved = true;
      r.key = eunq;
      unit.commit();
    }
  }
  if (!refusal.empty()) return refused(refusal, focus.c_str());
  return r;
}

// Records a quantity received back against one issue line. Item, owner and pack come from that
// issue line, not from the entry. An edit first gives the old quantity back to the old issue line,
// then counts the new one on the chosen line, so the two may be different lines.
GodownStorageSave saveGodownReceiveLine(Session& session, std::string_view unqIn, std::string_view eunqIn,
                                 const GodownReceiveEntry& e) {
  GodownStorageSave r;
  const std::string unq = trim(unqIn), challan = trim(e.challan), issueKey = trim(e.issueLine);
  const bool add = trim(eunqIn).empty();
  auto refused = [&](const std::string& text, const char* focus) {
    stop(session, text);
    r.focus = focus;
    return r;
  };
  if (challan.empty()) return refused(kGodownBlankChallan, "challan");
  if (challan.size() > 10) return refused(kGodownBadChallan, "challan");
  if (issueKey.empty()) return refused(kGodownNoIssueLine, "challan");
  if (e.qty.isZero()) return refused(kGodownZeroReceived, "qty");
  if (!fitsQuantity(e.qty)) return refused(kGodownBadQty, "qty");
  if (!fitsQuantity(e.weight)) return refused(kGodownBadWeight, "weight");
  if (e.stamp.size() > 30) return refused(kGodownBadStamp, "stamp");
  if (e.remark.size() > 50) return refused(kGodownBadRemark, "remark");
  if (!allowed(session, add ? "136" : "146")) return r;

  Table& header = requiredTable(session, godownHeaderTable(GodownBook::Receipt));
  Table& lines = requiredTable(session, kReceiveLines);
  Table& issues = requiredTable(session, kIssueLines);
  std::string refusal, focus = "qty";
  {
    engine::Unit unit(header);
    std::vector<TableLock> held;
    // The receipt family, then the issue lines: the one order of every
    // writer of `qtyr`.
    if (!lockAll(session, held, {&header, &lines, &issues})) return r;
    const auto headers = findRows(header, "unq", unq);
    // The old link, product and quantity are read before the line is overwritten; the balance test
    // needs them to see what this line already holds.
    std::string eunq = trim(eunqIn), oldIssue, oldProduct;
    Decimal oldQty;
    if (headers.empty()) refusal = kGodownGone, focus = "challan";
    if (refusal.empty() && !add) {
      const auto found = findRows(lines, "eunq", eunq);
      if (found.empty()) {
        refusal = kGodownGone, focus = "challan";
      } else {
        lines.go(found.front());
        oldIssue = lines.trimmed("eiunq");
        oldProduct = lines.trimmed("f_mprd");
        oldQty = decimalOf(lines, "qty");
      }
    }
    // What the issue line holds now, read under its lock.
    std::string product, owner, pack;
    if (refusal.empty()) {
      const auto issue = findRows(issues, "eunq", issueKey);
      if (issue.empty()) {
        refusal = kGodownShort;
      } else {
        issues.go(issue.front());
        product = issues.trimmed("f_mprd");
        owner = issues.trimmed("f_masf");
        pack = issues.trimmed("f_mpack");
        Decimal available = decimalOf(issues, "qty") - decimalOf(issues, "qtyr");
        // An edited line may reuse its own share. Issued 10, received 6, of which this line holds
        // 4: the balance is 10 - 6 + 4 = 8, so the line can grow from 4 to 8. If it moves to
        // another issue line, nothing is added, since its old quantity was never counted there.
        if (!add && oldIssue == issueKey && oldProduct == product) available = available + oldQty;
        // The test runs under the lock on the issue lines, so two seats cannot both use up the
        // same balance.
        if (available < e.qty) refusal = kGodownShort;
      }
    }
    // This must come before the replace below, while the stored line still has its old quantity.
    // In the example qtyr falls from 6 to 2.
    if (refusal.empty() && !add && validKey(oldIssue) && !moveReceived(session, oldIssue, eunq, -1))
      refusal = kGodownGone;
    if (refusal.empty() && add) {
      const auto key = lines::drawKey(lines, "eunq", 9);
      if (!key) {
        refusal = "No line key is left in the line table";
      } else {
        eunq = *key;
        lines.appendRecord({{"unq", Value(unq)}, {"eunq", Value(eunq)}});
      }
    }
    if (refusal.empty()) {
      header.go(headers.front());
      auto v = headerCopies(header, GodownBook::Receipt);
      for (auto& kv : std::vector<std::pair<std::string, Value>>{
               {"challan", Value(challan)},       {"eiunq", Value(issueKey)},
               {"qty", Value(e.qty.text())},      {"weight", Value(e.weight.text())},
               {"stamp", Value(e.stamp)},         {"remark", Value(e.remark)},
               {"f_mprd", Value(product)},        {"f_masf", Value(owner)},
               {"f_mpack", Value(pack)}})
        v.push_back(std::move(kv));
      lines.go(findRows(lines, "eunq", eunq).front());
      lines.replace(v);
      // The line now holds its new quantity, so counting it in brings the example's qtyr from 2 to
      // 10. A failure here leaves the unit uncommitted, including the release of the old quantity
      // and any new row.
      if (!moveReceived(session, issueKey, eunq, 1)) {
        refusal = kGodownGone;
      } else {
        r.saved = true;
        r.key = eunq;
        unit.commit();
      }
    }
  }
  if (!refusal.empty()) return refused(refusal, focus.c_str());
  return r;
}

// Deletes one line if the user has the right. NotFound also covers a blank key, Cancelled means a
// lock wait was given up, and Refused means the received quantity stood in the way or could not be
// moved.
GodownStorageDelete deleteGodownLine(Session& session, GodownBook book, std::string_view eunqIn) {
  const std::string eunq = trim(eunqIn);
  if (eunq.empty()) return GodownStorageDelete::NotFound;
  if (!allowed(session, "1")) return GodownStorageDelete::NotAuthorized;
  Table& header = requiredTable(session, godownHeaderTable(book));
  Table& lines = requiredTable(session, godownLineTable(book));
  Table& issues = requiredTable(session, kIssueLines);
  bool received = false;
  {
    engine::Unit unit(header);
    std::vector<TableLock> held;
    // For the issue book, lines and issues are the same table, so it is locked once. For receipts
    // the order matches saveGodownReceiveLine.
    const bool locked = book == GodownBook::Receipt ? lockAll(session, held, {&header, &lines, &issues})
                                                    : lockAll(session, held, {&header, &lines});
    if (!locked) return GodownStorageDelete::Cancelled;
    const auto found = findRows(lines, "eunq", eunq);
    if (found.empty()) return GodownStorageDelete::NotFound;
    lines.go(found.front());
    if (book == GodownBook::Issue) {
      // An issue line with goods received against it must stay, because receive lines point to it
      // by key.
      received = !decimalOf(lines, "qtyr").isZero();
    } else {
      const std::string issueKey = lines.trimmed("eiunq");
      // The quantity is given back while the receive line still exists, since moveReceived reads
      // it from there.
      if (validKey(issueKey) && !moveReceived(session, issueKey, eunq, -1)) return GodownStorageDelete::Refused;
    }
    if (!received) {
      inv::deleteRows(lines, "eunq", eunq);
      unit.commit();
      return GodownStorageDelete::Deleted;
    }
  }
  // Only an issue line with received goods reaches this point, and its locks are already released.
  stop(session, kGodownLineReceived, "ORV::Info");
  return GodownStorageDelete::Refused;
}

// Deletes a memo with its lines, or nothing at all. A receipt first gives its quantities back to
// the issue lines; an issue is refused as a whole when one of its lines has goods received against
// it.
GodownStorageDelete deleteGodownMemo(Session& session, GodownBook book, std::string_view unqIn) {
  const std::string unq = trim(unqIn);
  if (!allowed(session, "1")) return GodownStorageDelete::NotAuthorized;
  if (unq.empty()) return GodownStorageDelete::NotFound;
  Table& header = requiredTable(session, godownHeaderTable(book));
  Table& lines = requiredTable(session, godownLineTable(book));
  Table& issues = requiredTable(session, kIssueLines);
  {
    engine::Unit unit(header);
    std::vector<TableLock> held;
    const bool locked = book == GodownBook::Receipt ? lockAll(session, held, {&header, &lines, &issues})
                                                    : lockAll(session, held, {&header, &lines});
    if (!locked) return GodownStorageDelete::Cancelled;
    if (findRows(header, "unq", unq).empty()) return GodownStorageDelete::NotFound;
    // The keys are collected before anything changes, because moveReceived works on the same line
    // table and could move its current record during the loop.
    std::vector<std::pair<std::string, std::string>> keys;  // eunq, eiunq
    bool received = false;
    for (std::uint32_t l : findRows(lines, "unq", unq)) {
      lines.go(l);
      keys.emplace_back(lines.trimmed("eunq"), lines.hasField("eiunq") ? lines.trimmed("eiunq") : std::string());
      if (book == GodownBook::Issue && !decimalOf(lines, "qtyr").isZero()) received = true;
    }
    if (!received) {
      // Sorting by line key makes the issue lines be adjusted in a fixed order, whatever order the
      // rows were found in.
      std::sort(keys.begin(), keys.end());
      if (book == GodownBook::Receipt)
        for (const auto& [eunq, issueKey] : keys)
          if (validKey(issueKey) && !moveReceived(session, issueKey, eunq, -1)) return GodownStorageDelete::Refused;
      // The lines go first and the header last, both before the one commit, so a header is not
      // stored without its lines or the reverse.
      inv::deleteRows(lines, "unq", unq);
      inv::deleteRows(header, "unq", unq);
      unit.commit();
      return GodownStorageDelete::Deleted;
    }
  }
  stop(session, kGodownSomeReceived);
  return GodownStorageDelete::Refused;
}

// Removes the header of a memo that ended up with no lines. True means a header was deleted; a
// memo that has lines, a blank key and a cancelled lock all give false.
bool leaveGodownMemo(Session& session, GodownBook book, std::string_view unqIn) {
  const std::string unq = trim(unqIn);
  if (unq.empty()) return false;
  Table& header = requiredTable(session, godownHeaderTable(book));
  Table& lines = requiredTable(session, godownLineTable(book));
  engine::Unit unit(header);
  std::vector<TableLock> held;
  if (!lockAll(session, held, {&header, &lines})) return false;
  // The lines are checked with both tables locked, so a line another seat has just saved is seen
  // and keeps its header.
  if (!findRows(lines, "unq", unq).empty()) return false;
  const bool gone = inv::deleteRows(header, "unq", unq) > 0;
  unit.commit();
  return gone;
}

// ---- what lies at the godown

std::vector<GodownHolding> godownHoldingsByChallan(Session& session, std::string_view challan,
                                                   std::string_view godown, bool openOnly) {
  const std::string wanted = trim(challan);
  auto out = holdings(session, godown, openOnly, [&](const Table& t) {
    // The book and challan tested are the copies on the line, so no header has to be read. The
    // challan must match exactly once trimmed.
    return t.trimmed("f_mbook") == "GDI" && t.trimmed("challan") == wanted;
  });
  // Holdings of products with the same name stay in table order.
  std::stable_sort(out.begin(), out.end(),
                   [](const GodownHolding& a, const GodownHolding& b) { return a.productName < b.productName; });
  return out;
}

std::vector<GodownHolding> godownHoldingsOfProduct(Session& session, std::string_view product,
                                                   std::string_view godown, bool openOnly) {
  const std::string wanted = trim(product);
  auto out = holdings(session, godown, openOnly, [&](const Table& t) {
    // A blank product picks nothing; without that test it would match lines that have no product
    // code.
    return t.trimmed("f_mbook") == "GDI" && !wanted.empty() && t.trimmed("f_mprd") == wanted;
  });
  // Challans sort as text, and lines of one challan keep their table order.
  std::stable_sort(out.begin(), out.end(),
                   [](const GodownHolding& a, const GodownHolding& b) { return a.challan < b.challan; });
  return out;
}

}  // namespace orv::programs::stock

/*
 * Carries out the writes of the memo entry: the header, its recalculation, lines, serial rows, and
 * the removal of a memo left without lines. A write checks its input and, where one is asked for,
 * the user's right; it then opens a unit, takes the table locks and reads the stored rows again
 * before changing them. Refusals found under the locks are kept as text and shown after the locked
 * block ends. Header, line and serial rows are tied by the keys `unq`, `eunq` and `erunq`. Fields
 * are read and written through a table's current row, so code positions the row again after a
 * helper that may have moved it. Header and line saves leave the memo's totals alone; recalcMemo
 * rebuilds them from the lines.
 */
#include "programs/service/memo_save.h"

#include <algorithm>
#include <functional>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "programs/inv/document_rows.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_save.h"
#include "programs/service/memo_list.h"
#include "programs/service/memo_stock.h"

namespace orv::programs::service {

namespace {

using engine::Table;
using engine::Value;
using inv::findRows;
using inv::optionalTable;
using inv::requiredTable;

void refuse(Session& session, const std::string& text) {
  session.ui().message(text, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
}

// Gives an owned string, so the result can be kept after the viewed text is changed or gone.
std::string trim(std::string_view s) { return std::string(engine::trim(s)); }

// The locks of one write, taken in the order given (those not open
// skipped) and handed to the running unit. False when a wait was
// cancelled: the caller writes nothing.
bool lockAll(Session& session, std::vector<TableLock>& held, std::initializer_list<Table*> tables) {
  try {
    for (Table* t : tables)
      if (t != nullptr) held.emplace_back(session, *t);
  } catch (const LockCancelled&) {
    // Locks taken before the cancelled wait stay in `held`; callers return at once, which ends
    // their hold on the vector.
    return false;
  }
  return true;
}

// The order of this list is the order of locking, so it must stay the same for all users of it:
// two writers taking the same tables in opposite orders could wait for each other. Tables that are
// not open are null here and skipped by the caller.
std::vector<Table*> stockTables(Session& session) {
  return {optionalTable(session, "prd"), optionalTable(session, "BATCH"), optionalTable(session, "tbrstk"),
          optionalTable(session, "mprdp"), optionalTable(session, "tpkstk")};
}

// Takes the document's own tables first and the stock tables after them. The stock list is a
// vector, which cannot be passed on as an initializer_list, hence a loop of its own.
bool lockWithStock(Session& session, std::vector<TableLock>& held, std::initializer_list<Table*> family) {
  if (!lockAll(session, held, family)) return false;
  try {
    for (Table* t : stockTables(session))
      if (t != nullptr) held.emplace_back(session, *t);
  } catch (const LockCancelled&) {
    return false;
  }
  return true;
}

std::string outOfYear(const data::CompanyGlobals& g) {
  return "Date is out of Financial year " + c8toc(g.dtbegfyr) + " To " + c8toc(g.dtendfyr);
}

// The text must be eight characters and come back unchanged from Date, so a text Date does not
// reproduce is refused. Plain string comparison then follows the calendar, as yyyymmdd sorts by
// time: "20240331" is below "20240401". A blank year start sets no lower bound by itself, since
// any text is at least ""; a blank year end needs its own test, because no date is at most "".
bool insideYear(const data::CompanyGlobals& g, const std::string& date) {
  return date.size() == 8 && Date::fromStored(date).stored() == date && date >= trim(g.dtbegfyr) &&
         (trim(g.dtendfyr).empty() || date <= trim(g.dtendfyr));
}

bool rights(Session& session, const inv::DocumentContext& context, const char* levels) {
  return data::getrights(session, data::companyGlobals(session).usercd, context.menuid1, levels);
}

// The fallback of six zeros is the same one serviceLineEffect uses for a line without a branch, so
// both name the same branch. Change them together.
std::string branchOf(Session& session) {
  std::string b = trim(session.globals().branchcode);
  return b.empty() ? "000000" : b;
}

// The copies of header and line fields on every serial row of the memo.
void copyToSerialRows(Table& header, Table& lines, Table* details, std::string_view unq) {
  if (details == nullptr) return;
  // The row numbers are collected before the first write, so the replacements below do not disturb
  // the walk.
  for (std::uint32_t d : findRows(*details, "unq", unq)) {
    details->go(d);
    // These values come from the header's current row: the caller must have positioned `header` on
    // the memo. `bn` is taken untrimmed, so the copy keeps its stored form.
    std::vector<std::pair<std::string, Value>> v = {
        {"bn", Value(header.text("bn"))},          {"date", Value(header.trimmed("date"))},
        {"f_mbook", Value(header.trimmed("f_mbook"))}, {"f_mas", Value(header.trimmed("f_mas"))},
        {"f_magt", Value(header.trimmed("f_magt"))},   {"f_mbrnch", Value(header.trimmed("f_mbrnch"))}};
    const auto line = findRows(lines, "eunq", details->trimmed("eunq"));
    // A serial row whose line is not found still gets the header fields and keeps its own make,
    // group, product and party. The lookup moves the current row of `lines`, which callers must
    // not rely on afterwards.
    if (!line.empty()) {
      lines.go(line.front());
      for (const char* f : {"f_mcmpny", "f_mgrp", "f_mprd", "f_mas2"}) v.emplace_back(f, Value(lines.trimmed(f)));
    }
    details->go(d);
    details->replace(v);
  }
}

struct Product {
  bool found = false;
  std::string group, category, make, name;
  bool lotwise = false, service = false;
};
// A blank code, a product table that is not open and an unknown code all end with `found` false,
// which saveMemoLine turns into one refusal.
Product productOf(Session& session, std::string_view code) {
  Product p;
  Table* prd = optionalTable(session, "prd");
  if (prd == nullptr || trim(code).empty()) return p;
  const auto rows = findRows(*prd, "code", code);
  if (rows.empty()) return p;
  prd->go(rows.front());
  p.found = true;
  p.group = prd->trimmed("f_mgrp");
  p.category = prd->trimmed("f_mstcat");
  p.make = prd->trimmed("f_mcmpny");
  p.name = prd->trimmed("name");
  p.lotwise = prd->logical("lotwise");
  // The field is asked for first because a product table may lack it; such a product counts as no
  // service product.
  p.service = prd->hasField("servprd") && prd->logical("servprd");
  return p;
}

}  // namespace

// ---- the header

MemoProposal proposeMemo(Session& session, const inv::DocumentContext& context) {
  MemoProposal p;
  const auto list = memoList(session, context);
  if (list.empty()) return p;
  // With 123 as the last number, 124 is proposed; a number without leading digits reads as 0 and
  // gives 1. After 999999 the proposal is 1000000, which saveMemoHeader refuses. No lock is held
  // here, so another user may take the number first, and the save tests it again.
  p.number = std::atol(trim(list.back().number).c_str()) + 1;
  p.date = list.back().date;
  p.party = list.back().party;
  return p;
}

MemoSaveResult saveMemoHeader(Session& session, const inv::DocumentContext& context, std::string_view unqIn,
                              const MemoHeaderEntry& e) {
  // A result with `saved` false and a blank `focus` means the rights test failed or a lock wait
  // was cancelled; the other refusals name the box to return to.
  MemoSaveResult r;
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const bool add = trim(unqIn).empty();
  auto refused = [&](const std::string& text, const char* focus) {
    refuse(session, text);
    r.focus = focus;
    return r;
  };
  // A blank key makes this a new memo, which asks for other rights than a change and alone runs
  // the number checks further down.
  if (!rights(session, context, add ? "136" : "146")) return r;
  if (trim(e.party).empty()) return refused(kNoParty, "party");
  if (trim(e.agent).empty()) return refused(kNoAgent, "agent");
  if (trim(e.date).empty()) return refused(kBlankDate, "date");
  if (!insideYear(g, trim(e.date))) return refused(outOfYear(g), "date");
  if (e.number < 1 || e.number > 999999) return refused(kBadMemoNo, "number");
  const bool wcr = context.kind == inv::DocumentKind::WCR;
  if (wcr && (e.challan < 0 || e.challan > 999999)) return refused(kBadChallanNo, "challan");
  const std::string number = storedMemoNumber(e.number);

  Table& header = requiredTable(session, context.invflh);
  // Declared outside the block so that the reason outlives the unit and its locks and can be shown
  // once they have ended.
  std::string refusal, focus;
  {
    engine::Unit unit(header);
    std::vector<TableLock> held;
    if (!lockAll(session, held, {&header})) return r;
    std::string unq = trim(unqIn);
    if (add) {
      // The book's memos as stored now, under the lock.
      const auto list = memoList(session, context);
      if (!list.empty()) {
        const inv::ListedDocument& last = list.back();
        const long lastNumber = std::atol(trim(last.number).c_str());
        // Only a higher number on an earlier date is refused. If the last memo is 120 of 20240510,
        // then 121 of 20240509 fails, 121 of 20240510 passes, and 119 of 20240509 goes on to the
        // duplicate test.
        if (e.number > lastNumber && trim(e.date) < last.date) refusal = kBackDate, focus = "number";
      }
      if (refusal.empty())
        for (const auto& d : list)
          if (d.number == number) {
            refusal = kDuplicateMemo, focus = "number";
            break;
          }
      if (refusal.empty()) {
        // Drawn while the header lock is held, so two users adding at once cannot be given the
        // same key.
        const auto key = lines::drawKey(header, "unq", 6);
        if (!key) {
          refusal = kMemoKeysFull, focus = "number";
        } else {
          unq = *key;
          // Only the key and branch are stored at first; the shared path below finds the row by
          // its key and fills in the rest, as for a changed memo.
          header.appendRecord({{"unq", Value(unq)}, {"f_mbrnch", Value(branchOf(session))}});
        }
      }
    }
    if (refusal.empty()) {
      const auto rows = findRows(header, "unq", unq);
      // For a change this means the memo was deleted before the lock was obtained.
      if (rows.empty()) {
        refusal = kLineGone, focus = "date";
      } else {
        header.go(rows.front());
        // The challan number and date are written for all books, but as blanks outside WCR, and a
        // WCR challan of 0 is also stored as a blank number.
        std::vector<std::pair<std::string, Value>> v = {
            {"date", Value(trim(e.date))},          {"bn", Value(number)},
            {"f_mas", Value(trim(e.party))},        {"f_mbook", Value(context.bkcode21)},
            {"f_magt", Value(trim(e.agent))},
            {"psno", Value(wcr && e.challan > 0 ? storedMemoNumber(e.challan) : std::string())},
            {"psdt", Value::date(wcr ? trim(e.challanDate) : std::string())},
            {"remark", Value(std::string(e.remark))}, {"remarkb", Value(std::string(e.remarkb))}};
        if (header.trimmed("f_mbrnch").empty()) v.emplace_back("f_mbrnch", Value(branchOf(session)));
        // Existing lines and serial rows keep their old copies of these fields until recalcMemo
        // passes the new ones on.
        header.replace(v);
        r.saved = true;
        r.unq = unq;
      }
    }
    if (r.saved) unit.commit();
  }
  if (!refusal.empty()) return refused(refusal, focus.c_str());
  return r;
}

// ---- the recalculation

MemoTotals recalcMemo(Session& session, const inv::DocumentContext& context, std::string_view unqIn,
                      std::string_view remark, std::string_view remarkb) {
  // A blank key, a cancelled wait and a memo not stored all return with `found` false and zero
  // totals.
  MemoTotals t;
  const std::string unq = trim(unqIn);
  if (unq.empty()) return t;
  Table& header = requiredTable(session, context.invflh);
  Table& lines = requiredTable(session, context.invfll);
  Table* details = optionalTable(session, context.invflld);
  engine::Unit unit(header);
  std::vector<TableLock> held;
  // The stock tables are locked from the start, because whether a line's effect has to move is
  // known only once the lines are read.
  if (!lockWithStock(session, held, {&header, &lines, details})) return t;
  const auto rows = findRows(header, "unq", unq);
  if (rows.empty()) return t;
  t.found = true;
  header.go(rows.front());
  // Held in local strings, so the loop does not depend on where the header's current row stands.
  const std::string bn = header.text("bn"), date = header.trimmed("date"), book = header.trimmed("f_mbook"),
                    party = header.trimmed("f_mas"), agent = header.trimmed("f_magt");
  std::string branch = header.trimmed("f_mbrnch");
  if (branch.empty()) branch = branchOf(session);
  const bool wcr = book == "WCR";
  for (std::uint32_t l : findRows(lines, "unq", unq)) {
    lines.go(l);
    t.amt = t.amt + Amount::ofStored(lines.text("amt"));
    Decimal q = Decimal::ofStored(lines.text("qty"));
    // Quantities are added without their sign: lines of -2 and 3 give 5, not 1.
    t.qty = t.qty + (q.negative() ? -q : q);
    const std::string eunq = lines.trimmed("eunq");
    // The effect follows the line's branch and book: moved with them.
    const bool moves = (wcr || lines.trimmed("f_mbook") == "WCR") &&
                       (lines.trimmed("f_mbrnch") != branch || lines.trimmed("f_mbook") != book);
    // serviceLineEffect reads book and branch from the stored line, so the old effect must be
    // taken back before the copy overwrites them. A WCR line of branch 000001 under a header of
    // 000002 is reversed in 000001 here and applied in 000002 after the replace. An unchanged line
    // skips both calls, as they would cancel out.
    if (moves) serviceLineEffect(session, context, eunq, -1);
    lines.go(l);
    std::vector<std::pair<std::string, Value>> v = {{"bn", Value(bn)},         {"date", Value(date)},
                                                    {"f_mbook", Value(book)},  {"f_mas", Value(party)},
                                                    {"f_magt", Value(agent)},  {"f_mbrnch", Value(branch)}};
    // On other books the line keeps the party of the goods entered for it.
    if (wcr) v.emplace_back("f_mas2", Value(party));
    lines.replace(v);
    if (moves) serviceLineEffect(session, context, eunq, 1);
  }
  header.go(rows.front());
  header.replace({{"remark", Value(std::string(remark))},
                  {"remarkb", Value(std::string(remarkb))},
                  {"amt", Value(t.amt.text())},
                  {"netamt", Value(t.amt.text())},
                  {"f_mbrnch", Value(branch)}});
  // Runs after the lines are rewritten, because the serial rows take `f_mas2` from them, and with
  // the header positioned on the memo.
  copyToSerialRows(header, lines, details, unq);
  unit.commit();
  return t;
}

// ---- lines

MemoLineResult saveMemoLine(Session& session, const inv::DocumentContext& context, std::string_view unqIn,
                            std::string_view eunqIn, const MemoLineEntry& e) {
  // The effect of a line must be taken back with its old stored values and applied with its new
  // ones, so the order of reversal, replacement and application below is fixed. Only the outcome
  // is returned; totals are left to recalcMemo.
  MemoLineResult r;
  const std::string unq = trim(unqIn);
  const bool add = trim(eunqIn).empty();
  auto refused = [&](const std::string& text, const char* focus) {
    refuse(session, text);
    r.focus = focus;
    return r;
  };
  if (unq.empty()) return refused(lines::kNoDocumentKey, "model");
  const Product p = productOf(session, e.product);
  if (!p.found) return refused(kNoModel, "model");
  // Make and tax category are copied onto the line and onto a newly made price row, so a product
  // without them is refused before anything is stored.
  if (p.make.empty()) return refused(kNoMake, "make");
  if (p.category.empty()) return refused(kNoTaxCategory, "make");
  if (e.qty == 0) return refused(kZeroQty, "qty");
  if (e.qty < 0 || e.qty > 99999) return refused(kBadQty, "qty");
  // A rate that changes when rounded to two places is refused: 12.345 fails, 12.50 passes. The
  // parts variant stores no rate and skips the test.
  if (!e.parts && (e.rate.negative() || e.rate > Decimal::ofStored("9999999.99") || e.rate.rounded(2) != e.rate))
    return refused(kBadRate, "rate");
  if (e.parts && engine::trim(e.callno).size() > 15) return refused(kBadCallNo, "callno");
  if (!rights(session, context, add ? "136" : "146")) return r;

  Table& header = requiredTable(session, context.invflh);
  Table& lines = requiredTable(session, context.invfll);
  Table* details = optionalTable(session, context.invflld);
  // Null for the parts variant or when the price table is not open; the lock list then skips it
  // and no price row is looked for or made.
  Table* prices = e.parts ? nullptr : optionalTable(session, "rate");
  std::string refusal;
  {
    engine::Unit unit(header);
    std::vector<TableLock> held;
    if (!lockWithStock(session, held, {&header, &lines, details, prices})) return r;
    const auto headers = findRows(header, "unq", unq);
    if (headers.empty()) refusal = inv::kDocumentDeleted;
    std::string eunq = trim(eunqIn);
    // Holds the stored row of an existing line and stays empty for a new one, which decides below
    // whether there is an old effect to reverse.
    std::optional<std::uint32_t> at;
    if (refusal.empty() && !add) {
      const auto found = findRows(lines, "eunq", eunq);
      if (found.empty()) refusal = kLineGone;
      else at = found.front();
    }
    if (refusal.empty()) {
      header.go(headers.front());
      const std::string party = header.trimmed("f_mas");
      const std::string book = header.trimmed("f_mbook");
      std::string branch = header.trimmed("f_mbrnch");
      if (branch.empty()) branch = branchOf(session);
      // The price row: the one chosen, else one made for the model.
      std::string priceRow;
      if (prices != nullptr) {
        const auto chosen = trim(e.priceRow).empty() ? std::vector<std::uint32_t>{} : findRows(*prices, "code", e.priceRow);
        bool ofModel = false;
        if (!chosen.empty()) {
          prices->go(chosen.front());
          // A chosen row counts only if it belongs to the product on the line. One left over from
          // another model, or no longer stored, leads to a new row just as a blank choice does.
          ofModel = prices->trimmed("f_mprd") == trim(e.product);
        }
        if (ofModel) {
          // The chosen price row is linked as it stands; a different typed rate goes to the line
          // only.
          priceRow = trim(e.priceRow);
        } else {
          // If no key is left, `priceRow` stays blank and the line is saved without a link to a
          // price row.
          const auto code = lines::drawKey(*prices, "code", 9);
          if (code) {
            priceRow = *code;
            prices->appendRecord({{"code", Value(priceRow)},
                                  {"f_mprd", Value(trim(e.product))},
                                  {"f_mstcat", Value(p.category)},
                                  {"f_mcmpny", Value(p.make)},
                                  {"pvatpaid", Value(e.rate.text())},
                                  {"pvr", Value(e.rate.text())},
                                  {"pv", Value(0.0)},
                                  {"effdate", Value(lines::todayStored())}});
            r.priceRowMade = priceRow;
          }
        }
      }
      if (at) {
        lines.go(*at);
        // Read before the replace below, as it is the only trace of the former model.
        const std::string before = lines.trimmed("f_mprd");
        // Uses the line as still stored. When the quantity goes from 3 to 5, the effect of 3 is
        // taken back here and that of 5 applied after the replace; doing this after the replace
        // would take back 5 instead.
        serviceLineEffect(session, context, eunq, -1);
        // Another model: the old model's serial rows go; the capture asks anew.
        if (before != trim(e.product) && details != nullptr) inv::deleteRows(*details, "eunq", eunq);
        lines.go(*at);
      } else {
        const auto key = lines::drawKey(lines, "eunq", 9);
        if (!key) {
          refusal = "No line key is left in the line table";
        } else {
          eunq = *key;
          // The new line holds only its keys until the shared replace below. Having had no effect
          // yet, it needs no reversal.
          lines.appendRecord({{"unq", Value(unq)}, {"eunq", Value(eunq)}});
        }
      }
      if (refusal.empty()) {
        // Found by key, so new and changed lines go through the same write from here on.
        const auto found = findRows(lines, "eunq", eunq);
        lines.go(found.front());
        const Decimal qty = Decimal::whole(e.qty);
        // serviceLineEffect reads product, book and branch back from the stored line, so they must
        // be written before it is called. The blank `ttype` also keeps the line out of the types
        // that function passes over.
        std::vector<std::pair<std::string, Value>> v = {
            {"f_mprd", Value(trim(e.product))}, {"f_mgrp", Value(p.group)},   {"f_mstcat", Value(p.category)},
            {"f_mcmpny", Value(p.make)},        {"f_mpack", Value(trim(e.pack))}, {"f_ucmas", Value(trim(e.unit))},
            {"qty", Value(qty.text())},         {"ttype", Value(std::string())},
            // The header's copies, so the line's book and branch are its own from the start.
            {"bn", Value(header.text("bn"))},   {"date", Value(header.trimmed("date"))},
            {"f_mbook", Value(book)},           {"f_mas", Value(party)},
            {"f_magt", Value(header.trimmed("f_magt"))}, {"f_mbrnch", Value(branch)}};
        if (e.parts) {
          // On WCR the memo's own party is stored, whatever was typed as party of the goods.
          v.emplace_back("f_mas2", Value(book == "WCR" ? party : trim(e.partyOfGoods)));
          v.emplace_back("callno", Value(trim(e.callno)));
          v.emplace_back("calldate", Value(trim(e.calldate)));
        } else {
          v.emplace_back("rate", Value(e.rate.text()));
          // A quantity of 3 at 12.50 stores 37.50; recalcMemo adds up these stored amounts and
          // does not multiply again.
          v.emplace_back("amt", Value(Amount::product(qty, e.rate).text()));
          v.emplace_back("f_mrate", Value(priceRow));
          if (book == "WCR") v.emplace_back("f_mas2", Value(party));
        }
        lines.replace(v);
        serviceLineEffect(session, context, eunq, 1);
        r.saved = true;
        r.eunq = eunq;
        // Tells the caller to ask for serials next; service products are left out even when they
        // are kept per serial.
        r.serialCapture = p.lotwise && !p.service;
        r.expectedSerials = static_cast<int>(e.qty);
      }
    }
    if (r.saved) unit.commit();
  }
  if (!refusal.empty()) return refused(refusal, "model");
  return r;
}

// False stands for a blank key, a missing right, a cancelled wait or a line already gone. The
// header's totals still include the line until recalcMemo runs.
bool deleteMemoLine(Session& session, const inv::DocumentContext& context, std::string_view eunqIn) {
  const std::string eunq = trim(eunqIn);
  if (eunq.empty()) return false;
  if (!rights(session, context, "1")) return false;
  Table& header = requiredTable(session, context.invflh);
  Table& lines = requiredTable(session, context.invfll);
  Table* details = optionalTable(session, context.invflld);
  engine::Unit unit(header);
  std::vector<TableLock> held;
  if (!lockWithStock(session, held, {&header, &lines, details})) return false;
  if (findRows(lines, "eunq", eunq).empty()) return false;
  // Must come before the deletions: serviceLineEffect looks the line up by its key and does
  // nothing when it is not there, so the stock would keep the deleted line's effect.
  serviceLineEffect(session, context, eunq, -1);
  // Every serial row of the line, whatever its product's keeping now.
  if (details != nullptr) inv::deleteRows(*details, "eunq", eunq);
  inv::deleteRows(lines, "eunq", eunq);
  unit.commit();
  return true;
}

// Counts without a lock, so the figure may be out of date at once; leaveMemo looks for lines again
// under its own locks.
std::size_t memoLineCount(Session& session, const inv::DocumentContext& context, std::string_view unq) {
  Table* lines = optionalTable(session, context.invfll);
  return lines == nullptr ? 0 : findRows(*lines, "unq", unq).size();
}

// ---- serial rows

std::vector<SerialChoice> serialChoices(Session& session, std::string_view product) {
  std::vector<SerialChoice> out;
  Table* batch = optionalTable(session, "BATCH");
  if (batch == nullptr || trim(product).empty()) return out;
  std::vector<std::uint32_t> rows = findRows(*batch, "f_mprd", product);
  // Ascending row numbers are the stored order, whatever order the lookup returned them in.
  std::sort(rows.begin(), rows.end());
  for (std::uint32_t b : rows) {
    batch->go(b);
    out.push_back({batch->trimmed("code"), batch->trimmed("batch"), batch->trimmed("rsn"), batch->number("qty")});
  }
  return out;
}

std::string duplicateSerialText(Session& session) {
  const std::string word = trim(data::companyGlobals(session).LBL_SERIAL);
  return "Duplicate " + (word.empty() ? std::string("Serial No.") : word) + " Entered";
}

SerialSaveResult saveMemoSerial(Session& session, const inv::DocumentContext& context, std::string_view unqIn,
                                std::string_view eunqIn, std::string_view erunqIn, std::string_view serialIn,
                                long qty) {
  SerialSaveResult r;
  const std::string unq = trim(unqIn), eunq = trim(eunqIn), serial = trim(serialIn);
  if (serial.empty()) {
    refuse(session, kNothingToSave);
    return r;
  }
  // Comes before the range test, so 0 is stored as 1 while -1 and 1000 are refused.
  if (qty == 0) qty = 1;
  if (qty < 0 || qty > 999) {
    refuse(session, kBadSerialQty);
    return r;
  }
  const bool add = trim(erunqIn).empty();
  if (!rights(session, context, add ? "136" : "146")) return r;
  Table& header = requiredTable(session, context.invflh);
  Table& lines = requiredTable(session, context.invfll);
  Table& details = requiredTable(session, context.invflld);
  std::string refusal;
  {
    engine::Unit unit(header);
    std::vector<TableLock> held;
    // The writers' one order: header, lines, serial rows.
    if (!lockAll(session, held, {&header, &lines, &details})) return r;
    if (findRows(header, "unq", unq).empty()) refusal = inv::kDocumentDeleted;
    else if (findRows(lines, "eunq", eunq).empty()) refusal = kLineGone;
    std::string erunq = trim(erunqIn);
    if (refusal.empty())
      for (std::uint32_t d : findRows(details, "eunq", eunq)) {
        details.go(d);
        // The row being changed is passed over by its key, so saving it again with the same serial
        // is accepted. For a new row `erunq` is still blank, so a stored row with a key and this
        // serial counts as a duplicate.
        if (details.trimmed("f_mbatch") == serial && details.trimmed("erunq") != erunq) {
          refusal = duplicateSerialText(session);
          break;
        }
      }
    // A row deleted since it was shown is refused here, which is what lets the later lookup take
    // the first match without a test.
    if (refusal.empty() && !add && findRows(details, "erunq", erunq).empty()) refusal = kLineGone;
    if (refusal.empty() && add) {
      const auto key = lines::drawKey(details, "erunq", 10);
      if (!key) refusal = "No serial row key is left";
      else {
        erunq = *key;
        details.appendRecord({{"unq", Value(unq)}, {"eunq", Value(eunq)}, {"erunq", Value(erunq)}});
      }
    }
    if (refusal.empty()) {
      details.go(findRows(details, "erunq", erunq).front());
      details.replace({{"f_mbatch", Value(serial)}, {"qty", Value(static_cast<double>(qty))}});
      const auto h = findRows(header, "unq", unq);
      header.go(h.front());
      // A new serial row has only its keys, serial and quantity so far; this call gives it the
      // header and line copies. It covers all serial rows of the memo and needs the header
      // positioned as above.
      copyToSerialRows(header, lines, &details, unq);
      r.saved = true;
      r.erunq = erunq;
      unit.commit();
    }
  }
  if (!refusal.empty()) refuse(session, refusal);
  return r;
}

// Removing a serial counts as a change to the memo and asks for the rights of one. Only the serial
// table is touched, so the unit and the lock are on it alone.
bool deleteMemoSerial(Session& session, const inv::DocumentContext& context, std::string_view erunq) {
  if (trim(erunq).empty()) return false;
  if (!rights(session, context, "146")) return false;
  Table& details = requiredTable(session, context.invflld);
  engine::Unit unit(details);
  std::vector<TableLock> held;
  if (!lockAll(session, held, {&details})) return false;
  // False when another user removed the row first; the unit is committed either way.
  const bool gone = inv::deleteRows(details, "erunq", erunq) > 0;
  unit.commit();
  return gone;
}

int memoSerialCount(Session& session, const inv::DocumentContext& context, std::string_view eunq) {
  Table* details = optionalTable(session, context.invflld);
  return details == nullptr ? 0 : static_cast<int>(findRows(*details, "eunq", eunq).size());
}

// ---- leaving the entry

bool leaveMemo(Session& session, const inv::DocumentContext& context, std::string_view unqIn) {
  const std::string unq = trim(unqIn);
  if (unq.empty()) return false;
  Table& header = requiredTable(session, context.invflh);
  Table& lines = requiredTable(session, context.invfll);
  Table* details = optionalTable(session, context.invflld);
  engine::Unit unit(header);
  std::vector<TableLock> held;
  // The stock tables are left out because a memo is removed only when it has no lines, and so no
  // effect to reverse.
  if (!lockAll(session, held, {&header, &lines, details})) return false;
  // Read again under the locks: a line saved meanwhile keeps the memo.
  if (!findRows(lines, "unq", unq).empty()) return false;
  // Serial rows are removed by the memo's key, as there is no line left through which to find
  // them.
  if (details != nullptr) inv::deleteRows(*details, "unq", unq);
  const bool gone = inv::deleteRows(header, "unq", unq) > 0;
  unit.commit();
  return gone;
}

}  // namespace orv::programs::service

/*
 * Finds the latest earlier deal by passing candidate rows to a callback that keeps the best one so
 * far. Where the table has the needed tag, only a run of its index is read; otherwise the whole
 * table is walked with the same callback. The table's order and record are put back on return, so
 * a screen standing on a line can call these lookups.
 */
#include "programs/lines/line_history.h"

#include "engine/key.h"
#include "engine/table.h"
#include "engine/text.h"
#include "programs/lines/line_rules.h"

namespace orv::programs::lines {

namespace {

using engine::trimmed;

// A column the table lacks reads as zero, which lets one callback serve both the sales and the
// purchase lines.
Decimal decimalOf(const engine::Record& r, const char* field) {
  return r.table().hasField(field) ? Decimal::ofStored(r.text(field)) : Decimal();
}

// Keeps a table's order and record across a read.
struct PlaceKept {
  engine::Table& table;
  std::string order;
  std::uint32_t recno;
  explicit PlaceKept(engine::Table& t) : table(t), order(t.order()), recno(t.recno()) {}
  ~PlaceKept() {
    table.setOrder(order);
    // The record is restored after the order, and only if its number still lies within the table;
    // an empty table has none to return to.
    if (recno >= 1 && recno <= table.recordCount()) table.go(recno);
  }
};

bool hasTag(const engine::Table& t, const char* name) {
  for (const std::string& n : t.tagNames())
    if (n == name) return true;
  return false;
}

}  // namespace

LastDeal lastDeal(Session& session, std::string_view bookCode, std::string_view party, std::string_view product,
                  std::string_view pack) {
  LastDeal deal;
  engine::Table* lines = session.workspace().byAlias(isSalesBook(bookCode) ? "twsll" : "tpurl");
  if (lines == nullptr || trimmed(party).empty() || trimmed(product).empty()) return deal;
  const std::string book = trimmed(bookCode), wantedPack = trimmed(pack);
  std::string bestUnq;
  const auto take = [&](const engine::Record& r) {
    // Both sides are trimmed, so a blank pack matches only lines without a pack, not lines of
    // every pack.
    if (r.trimmed("f_mbook") != book || r.trimmed("f_mpack") != wantedPack) return;
    const std::string date = r.trimmed("date"), unq = r.trimmed("unq");
    // On the same day the greater unq wins, whatever order the rows arrive in, so the walk and the
    // index scan agree.
    if (deal.found && (date < deal.date || (date == deal.date && unq <= bestUnq))) return;
    deal.found = true;
    deal.date = date;
    bestUnq = unq;
    deal.bn = r.text("bn");
    deal.qty = decimalOf(r, "qty");
    deal.qtyf = decimalOf(r, "qtyf");
    deal.rate = decimalOf(r, "rate");
    deal.netrate = decimalOf(r, "netrate");
    deal.sch = decimalOf(r, "sch");
    deal.disc = decimalOf(r, "tdisc");
    deal.schtype = static_cast<int>(decimalOf(r, "schtype").units());
    deal.tdisctype = static_cast<int>(decimalOf(r, "tdisctype").units());
  };
  PlaceKept kept(*lines);
  if (!hasTag(*lines, "mas")) {
    for (lines->goTop(); !lines->eof(); lines->skip())
      if (lines->trimmed("f_mas") == trimmed(party) && lines->trimmed("f_mprd") == trimmed(product))
        take(lines->record());
    return deal;
  }
  // The party's rows of the product, newest first: the first day with a
  // row of the book and pack is the day wanted.
  lines->setOrder("mas");
  // Padding each code to six places makes the product start at the seventh, so a short party code
  // cannot run into it. The date is left out of the prefix, so the seek lands on the pair's first
  // row.
  const std::string prefix = engine::padKey(trimmed(party), 6) + engine::padKey(trimmed(product), 6);
  if (!lines->seek(prefix, engine::CompareMode::Prefix)) return deal;
  // The condition depends on what the callback has found. Rows of other books or packs are passed
  // until one fits, then the rest of that day is read for a greater unq. With a fit on 20240607,
  // the scan ends at a row of 20240601. This relies on the tag giving newer dates first.
  lines->scanWhile(
      [&](const engine::Record& r) {
        return r.trimmed("f_mas") == trimmed(party) && r.trimmed("f_mprd") == trimmed(product) &&
               (!deal.found || r.trimmed("date") >= deal.date);
      },
      take);
  return deal;
}

LastPurchase lastPurchase(Session& session, std::string_view product, std::string_view date) {
  LastPurchase last;
  engine::Table* lines = session.workspace().byAlias("tpurl");
  if (lines == nullptr || trimmed(product).empty()) return last;
  const std::string wanted = trimmed(product), upTo = trimmed(date);
  std::string bestBn;
  const auto take = [&](const engine::Record& r) {
    const std::string d = r.trimmed("date");
    if (d > upTo) return;
    // Kept as stored for the comparison, padding included, so a right-aligned " 9" ranks below
    // "10"; it is trimmed only for the result.
    const std::string bn = r.text("bn");
    if (last.found && (d < last.date || (d == last.date && bn < bestBn))) return;
    last = {true, trimmed(bn), d, decimalOf(r, "rate")};
    bestBn = bn;
  };
  PlaceKept kept(*lines);
  if (!hasTag(*lines, "prddate")) {
    for (lines->goTop(); !lines->eof(); lines->skip())
      if (lines->trimmed("f_mprd") == wanted) take(lines->record());
    return last;
  }
  lines->setOrder("prddate");
  if (!lines->seek(engine::padKey(wanted, 6), engine::CompareMode::Prefix)) return last;
  // Here dates must rise along the tag: the scan ends at the first row after the wanted day, and
  // each later purchase replaces the one before.
  lines->scanWhile([&](const engine::Record& r) { return r.trimmed("f_mprd") == wanted && r.trimmed("date") <= upTo; },
                   take);
  return last;
}

std::string lastPurchaseText(const LastPurchase& last) {
  std::string date;
  // A stored date that is not eight characters long is shown as blank instead of being cut up.
  if (last.found && last.date.size() == 8)
    date = last.date.substr(6, 2) + "/" + last.date.substr(4, 2) + "/" + last.date.substr(0, 4);
  return "Bn:" + last.bn + "," + date + " Rate:" + Amount::of(last.rate.rounded(2)).text();
}

}  // namespace orv::programs::lines

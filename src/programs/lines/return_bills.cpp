/*
 * Works out how much of a sales bill can still be returned, and stores a return line's bill link
 * only within that limit. billRoom walks the party's lines of one product and adds up goods sold
 * and goods returned in minor units; returnBeyondBill turns the difference into a refusal text,
 * empty when the return fits. saveBillLink applies that to a line's stored quantity,
 * linkedReturnRefusal to a quantity still being entered. They share the lines table and its
 * current row, so a row's values are copied out before another read.
 */
#include "programs/lines/return_bills.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/key.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "lib/rows.h"
#include "lib/unit_conversion.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_save.h"

namespace orv::programs::lines {

namespace {

using engine::trimmed;

bool hasTag(const engine::Table& t, const char* name) {
  for (const std::string& n : t.tagNames())
    if (n == name) return true;
  return false;
}

// Every line of the party and product, through the `mas` order when the
// table has it (the rows of other parties and products are not read).
void eachPartyLine(engine::Table& lines, std::string_view partyView, std::string_view productView,
                   const std::function<void(const engine::Record&)>& body) {
  const std::string party = trimmed(partyView), product = trimmed(productView);
  if (party.empty() || product.empty()) return;
  engine::TablePlace kept(lines);
  const auto ours = [&](const engine::Record& r) {
    return r.trimmed("f_mas") == party && r.trimmed("f_mprd") == product;
  };
  // Without the order the whole table is walked in record order and filtered, giving the same rows
  // at the cost of reading the others.
  if (!hasTag(lines, "mas")) {
    lines.setOrder("");
    // The body runs while the table stands on the row, and the walk goes on from there, so a body
    // must not move this table.
    for (lines.goTop(); !lines.eof(); lines.skip())
      if (ours(lines.record())) body(lines.record());
    return;
  }
  lines.setOrder("mas");
  // The key is both codes padded to 6 characters. The order keeps a party's rows of one product
  // together, so the scan can stop at the first row that is not ours.
  if (!lines.seek(engine::padKey(party, 6) + engine::padKey(product, 6), engine::CompareMode::Prefix)) return;
  lines.scanWhile(ours, body);
}

// A table without the field counts as holding zero, so one lacking free goods can still be summed.
Decimal decimalOf(const engine::Record& r, const char* field) {
  return r.table().hasField(field) ? Decimal::ofStored(r.text(field)) : Decimal();
}

Decimal magnitude(const Decimal& d) { return d.negative() ? -d : d; }

// The goods of a line (charged and free) in minor units of its pack.
double minorOf(Session& session, const Decimal& qty, const Decimal& qtyf, std::string_view product,
               std::string_view pack, std::string_view unit) {
  // Each figure loses its sign before the sum, so a return stored as -3 with 1 free counts as 4,
  // not 2.
  const Decimal goods = magnitude(qty) + magnitude(qtyf);
  return stkConvCalc(session, goods.toNumber(), engine::Value(std::string(product)), engine::Value(std::string(pack)),
                     engine::Value(std::string(unit)), false, engine::Value(0), engine::Value(""), true);
}

double minorOf(Session& session, const engine::Record& r) {
  return minorOf(session, decimalOf(r, "qty"), decimalOf(r, "qtyf"), r.trimmed("f_mprd"), r.text("f_mpack"),
                 r.text("f_ucmas"));
}

// A missing header table, row or field gives the same empty text as a blank field; callers cannot
// tell them apart.
std::string headerField(Session& session, const inv::DocumentContext& c, std::string_view unq, const char* field) {
  engine::Table* header = session.workspace().byAlias(c.invflh);
  if (header == nullptr) return "";
  engine::TablePlace kept(*header);
  if (!rows::find(*header, {{"unq", unq}}, "unq") || !header->hasField(field)) return "";
  return header->trimmed(field);
}

std::string cut(std::string_view text, std::size_t width) {
  std::string t = trimmed(text);
  if (t.size() > width) t.resize(width);
  // Trimmed again because the cut may fall just after a blank: "ABCDEFGHI JK" at width 10 would
  // otherwise keep a trailing one.
  return trimmed(t);
}

}  // namespace

bool isBillBook(std::string_view bookCode) {
  const std::string b = trimmed(bookCode);
  // The length is tested first, so b[1] exists below. Only the first two characters decide: "S3"
  // passes, while "SCR" fails on its C.
  if (b.size() < 2 || b[0] != 'S') return false;
  return b[1] == 'L' || (b[1] >= '0' && b[1] <= '6');
}

std::vector<SoldBill> soldBills(Session& session, const inv::DocumentContext& c, std::string_view party,
                                std::string_view product) {
  std::vector<SoldBill> out;
  engine::Table& lines = requireTable(session, c.invfll);
  eachPartyLine(lines, party, product, [&](const engine::Record& r) {
    if (!isBillBook(r.text("f_mbook"))) return;
    // Bill numbers are stored right-aligned: shown and matched without blanks.
    out.push_back({trimmed(r.text("bn")), r.trimmed("date"), decimalOf(r, "qty"), decimalOf(r, "rate"),
                   Amount::ofStored(r.text("amt")), Amount::ofStored(r.text("lstamt")), r.trimmed("eunq"),
                   r.trimmed("desa")});
  });
  // Dates are yyyymmdd, so comparing them as text follows the calendar. Within a date bill 9 comes
  // before 12, which plain text order would reverse, and the line key settles two lines of the
  // same bill.
  std::stable_sort(out.begin(), out.end(), [](const SoldBill& a, const SoldBill& b) {
    if (a.date != b.date) return a.date < b.date;
    // Bill numbers are right-aligned texts: the shorter is the smaller.
    if (a.bn.size() != b.bn.size()) return a.bn.size() < b.bn.size();
    if (a.bn != b.bn) return a.bn < b.bn;
    return a.eunq < b.eunq;
  });
  return out;
}

std::optional<BillLink> storedBillLink(Session& session, const inv::DocumentContext& c, std::string_view eunq) {
  engine::Table& lines = requireTable(session, c.invfll);
  engine::TablePlace kept(lines);
  if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) return std::nullopt;
  const engine::Record r = lines.record();
  // An unlinked line still gives a link, with a blank bill number; callers test `bn` as well as
  // the optional.
  return BillLink{trimmed(r.text("sr_bn")), r.trimmed("sr_bndt"), Amount::ofStored(r.text("sr_amt")),
                  Amount::ofStored(r.text("sr_tax")), r.trimmed("desa")};
}

// Gathers both sides of the rule in one walk. If a bill sold 10 pieces and linked returns took 4
// and 3, editing the return of 3 passes its key as `exceptLine`: sold is 10, returned 4, and 6 are
// left for the new quantity.
BillRoom billRoom(Session& session, const inv::DocumentContext& c, std::string_view party, std::string_view product,
                  std::string_view bnView, std::string_view dateView, std::string_view exceptLine) {
  BillRoom room;
  const std::string bn = trimmed(bnView), date = trimmed(dateView), except = trimmed(exceptLine);
  if (bn.empty()) return room;
  engine::Table& lines = requireTable(session, c.invfll);
  eachPartyLine(lines, party, product, [&](const engine::Record& r) {
    const std::string book = r.trimmed("f_mbook");
    if (isBillBook(book)) {
      // Number and date must both agree; the same number on another date is another bill.
      if (trimmed(r.text("bn")) != bn || r.trimmed("date") != date) return;
      room.found = true;
      // Added rather than set, since a bill may hold the product on several lines.
      room.sold += minorOf(session, r);
    } else if (book == "SCR" && r.trimmed("ttype") == "R" && r.trimmed("eunq") != except &&
               trimmed(r.text("sr_bn")) == bn && r.trimmed("sr_bndt") == date) {
      room.returned += minorOf(session, r);
    }
  });
  return room;
}

std::string returnBeyondBill(Session& session, const inv::DocumentContext& c, std::string_view party,
                             std::string_view product, const BillLink& link, std::string_view exceptLine,
                             const Decimal& qty, const Decimal& qtyf, std::string_view pack, std::string_view unit) {
  const BillRoom room = billRoom(session, c, party, product, link.bn, link.date, exceptLine);
  if (!room.found) return "";
  const double asked = minorOf(session, qty, qtyf, product, pack, unit);
  const double left = room.sold - room.returned;
  // The small tolerance keeps rounding in the double sums from refusing a return that exactly uses
  // up the bill. With 10 sold and 7 returned, 3 passes and 4 is refused. The figure shown is held
  // at zero when returns already exceed the sale.
  if (asked <= left + 1e-9) return "";
  // What is left, in the stock notation of the returned line's pack.
  const double shown = stkConvCalc(session, std::max(left, 0.0), engine::Value(std::string(product)),
                                   engine::Value(std::string(pack)), engine::Value(std::string(kBaseUnitCode)), false,
                                   engine::Value(0), engine::Value(""), false, true);
  char figure[32];
  std::snprintf(figure, sizeof figure, "%.2f", shown);
  return std::string(kBeyondBill) + trimmed(link.bn) + ", left to return : " + figure;
}

bool saveBillLink(Session& session, const inv::DocumentContext& c, std::string_view eunqView, BillLink link) {
  const std::string eunq = trimmed(eunqView);
  link.bn = cut(link.bn, 10);
  link.date = cut(link.date, 8);
  link.desa = cut(link.desa, 50);
  // Declared outside the block so that the text outlives the locks: the message waits for the
  // user, and nobody else should wait on the locks meanwhile.
  std::string refusal;
  {
    LineLocks locks(session, c, LineLocks::Scope::LineOnly, "");
    if (locks.cancelled()) return false;
    engine::Table& lines = requireTable(session, c.invfll);
    engine::TablePlace kept(lines);
    if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) return false;
    // The line's figures taken out before the other reads move the table.
    const engine::Record r = lines.record();
    const std::string unq = r.trimmed("unq"), product = r.trimmed("f_mprd"), pack = r.text("f_mpack"),
                      unit = r.text("f_ucmas"), lineParty = r.trimmed("f_mas");
    const Decimal qty = decimalOf(r, "qty"), qtyf = decimalOf(r, "qtyf");
    // The note's header decides the party; the line's own is used only when the header gives none.
    std::string party = headerField(session, c, unq, "f_mas");
    if (party.empty()) party = lineParty;
    // The line itself is excepted, so linking it again to the same bill does not count its goods
    // twice.
    refusal = returnBeyondBill(session, c, party, product, link, eunq, qty, qtyf, pack, unit);
    if (refusal.empty()) {
      // The check has walked the same table, so the line is found again before the replace;
      // otherwise another row could be written.
      if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) return false;
      lines.replace({{"sr_bn", engine::Value(link.bn)},
                     {"sr_bndt", engine::Value(link.date.empty() ? std::string(8, ' ') : link.date)},
                     {"sr_amt", engine::Value(link.amt.text())},
                     {"sr_tax", engine::Value(link.tax.text())},
                     {"desa", engine::Value(link.desa)}});
      // Flushed while the locks are still held, before the block ends.
      lines.flush();
    }
  }
  if (!refusal.empty()) {
    session.ui().message(refusal, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return false;
  }
  return true;
}

std::string linkedReturnRefusal(Session& session, const inv::DocumentContext& c, std::string_view unq,
                                std::string_view eunq, const LineEntry& e) {
  const std::optional<BillLink> link = storedBillLink(session, c, eunq);
  if (!link || link->bn.empty()) return "";
  std::string party = noteParty(session, c, unq);
  // Excepting `eunq` leaves the line's old stored quantity out. With 3 sold and 2 stored on this
  // line, an edit to 3 fits; counting the old 2 would leave only 1.
  return returnBeyondBill(session, c, party, e.product, *link, eunq, Decimal::ofNumber(e.qty), e.qtyf, e.pack,
                          e.unit);
}

int noteKind(Session& session, const inv::DocumentContext& c, std::string_view unq) {
  const std::string k = headerField(session, c, unq, "crdtype");
  // Blank, missing or non-numeric text comes out as 0, which is not the return kind.
  return k.empty() ? 0 : std::atoi(k.c_str());
}

std::string noteParty(Session& session, const inv::DocumentContext& c, std::string_view unq) {
  return headerField(session, c, unq, "f_mas");
}

}  // namespace orv::programs::lines

/*
 * Checks and saves the lines of vehicle documents, where a vehicle is a row of the serial master
 * BATCH tied to its line by a detail row. vehicleWay decides whether a save writes a single line,
 * a line per picked vehicle, or a line per newly typed one. saveVehicleLines checks the entry,
 * takes the locks, checks again, and then writes lines, details, stock effects and totals in one
 * unit that is committed or rolled back whole. The other functions serve the screen before and
 * after that: cell checks, the chassis list, rates, tax percents and the list of saved lines.
 */
#include "programs/lines/vehicle_lines.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "lib/stock_effect.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_rules.h"
#include "programs/lines/line_trades.h"
#include "programs/lines/serial_capture.h"
#include "programs/masters/serials.h"

namespace orv::programs::lines {

namespace {

using engine::trimmed;
using inv::DocumentKind;
using Values = std::vector<std::pair<std::string, engine::Value>>;

// Decimals and amounts go into the tables in their text form, without a detour through floating
// point.
engine::Value text(const Decimal& d) { return engine::Value(d.text()); }
engine::Value text(const Amount& a) { return engine::Value(a.text()); }

bool purchaseOrOpening(const inv::DocumentContext& c) {
  return c.kind == DocumentKind::PUR || c.kind == DocumentKind::POB;
}
bool salesOrChallan(const inv::DocumentContext& c) {
  return c.kind == DocumentKind::SLI || c.kind == DocumentKind::SIP;
}

struct Product {
  bool found = false, service = false, etop = false, ignoredOnPurchase = false;
  std::string group, make;
};

// A blank or unknown code comes back with `found` false and all else blank, so callers must test
// `found` before trusting the flags.
Product productOf(Session& session, std::string_view code) {
  Product p;
  engine::Table& prd = requireTable(session, "prd");
  if (trimmed(code).empty() || !rows::find(prd, {{"code", code}}, "code")) return p;
  p.found = true;
  p.service = prd.logical("servprd");
  p.etop = prd.logical("etop");
  // The column is asked for first because a product table may not have it; without it the flag is
  // off.
  p.ignoredOnPurchase = prd.hasField("ig_lot_pur") && prd.logical("ig_lot_pur");
  p.group = prd.trimmed("f_mgrp");
  p.make = prd.trimmed("f_mcmpny");
  return p;
}

// Guards the stock effects in saveVehicleLines: lines of services and `etop` products are written
// without any.
bool movesStock(const Product& p) { return !p.service && !p.etop; }

// Whether the chassis list of the context offers this vehicle. A vehicle
// a party brought back keeps its sale's mark: by its mark alone it would
// never be sold again, so one in stock is offered all the same.
bool vehicleFree(const engine::Record& v, const inv::DocumentContext& c, bool pdiEnabled, bool ignoredOnPurchase) {
  if (salesOrChallan(c)) {
    if (pdiEnabled || ignoredOnPurchase) return v.trimmed("saleunq").empty() || serialInStock(v);
    // With PDI off and no flag on the product, the quantity in stock alone decides, and the sale's
    // mark is not looked at.
    return Decimal::ofStored(v.text("qty")) > Decimal();
  }
  // Outside sales and challans a vehicle is free as long as no purchase has marked it.
  return v.trimmed("purunq").empty();
}

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  return s;
}

// Empty text counts as not all digits, so the number conversions behind this test are never handed
// an empty string.
bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; });
}

void refuse(Session& session, const std::string& message) {
  session.ui().message(message, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
}

}  // namespace

// ---- keys

KeyCounter::KeyCounter(engine::Table& table, std::string_view field, int width)
    : table_(table), field_(field), width_(width) {}

// Only the first call draws from the table; later ones count up in memory, so several rows can be
// keyed with one search for the highest key. This holds only while no other user can add rows, so
// callers use it under the save's locks.
std::optional<std::string> KeyCounter::next() {
  if (!drawn_) {
    const std::optional<std::string> first = drawKey(table_, field_, width_);
    drawn_ = true;
    if (!first) {
      // Remembered as -1, so later calls also give nothing and do not draw again.
      next_ = -1;
      return std::nullopt;
    }
    next_ = std::stoll(*first);
  }
  if (next_ < 0) return std::nullopt;
  // The first number too long for the field: with width 9 the last key given is 999999999, and the
  // next call gives nothing.
  long long limit = 1;
  for (int i = 0; i < width_; ++i) limit *= 10;
  if (next_ >= limit) return std::nullopt;
  // drawKey gave one above the highest key stored: every key after it is free.
  return zeroFilledKey(next_++, width_);
}

// ---- the details window's cells

int vehicleCellWidth(VehicleCell cell) {
  // Widths are in characters. Manufacture month, PDI number and PDI date fall to 0, because
  // vehicleCellValue checks those by their form and not by a width.
  switch (cell) {
    case VehicleCell::Chassis:
    case VehicleCell::Engine: return 30;
    case VehicleCell::Colour:
    case VehicleCell::Model: return 15;
    case VehicleCell::Battery:
    case VehicleCell::Key: return 20;
    default: return 0;
  }
}

// Gives the text to store, in capitals. A blank cell is allowed and comes back as an empty string,
// while nullopt means that the typed text is refused.
std::optional<std::string> vehicleCellValue(VehicleCell cell, std::string_view typed) {
  const std::string t = upper(trimmed(typed));
  if (t.empty()) return t;
  switch (cell) {
    case VehicleCell::Mfg: {
      // The month needs its leading zero: "03/2024" passes, "3/2024" fails on length, and
      // "13/2024" fails on the month test below.
      if (t.size() != 7 || t[2] != '/' || !allDigits(t.substr(0, 2)) || !allDigits(t.substr(3))) return std::nullopt;
      const int month = std::stoi(t.substr(0, 2));
      if (month < 1 || month > 12 || std::stoi(t.substr(3)) < 1900) return std::nullopt;
      return t;
    }
    case VehicleCell::PdiNo:
      if (!allDigits(t) || t.size() > 6) return std::nullopt;
      // Going through a number drops leading zeros, so "000123" is kept as "123"; at most six
      // digits are taken.
      return std::to_string(std::stoll(t));
    case VehicleCell::PdiDate: {
      const Date d = Date::fromTyped(t);
      if (d.empty()) return std::nullopt;
      return d.stored();
    }
    default:
      if (static_cast<int>(t.size()) > vehicleCellWidth(cell)) return std::nullopt;
      return t;
  }
}

// ---- the way of a save

VehicleWay vehicleWay(const inv::DocumentContext& c, bool add, std::string_view installation, bool pdiEnabled) {
  // An edit is always of one stored line, whatever the installation. For an add, sales and
  // challans pick from the list on KQ1110 and go as a single line elsewhere; purchases and
  // openings without PDI take new vehicles everywhere.
  if (!add) return VehicleWay::Single;
  const bool kq1110 = trimmed(installation) == "KQ1110";
  if (kq1110 && (salesOrChallan(c) || (purchaseOrOpening(c) && pdiEnabled))) return VehicleWay::Pick;
  if (purchaseOrOpening(c) && !pdiEnabled) return VehicleWay::NewVehicles;
  return VehicleWay::Single;
}

bool singleLineNamesVehicle(const inv::DocumentContext& c) { return !purchaseOrOpening(c); }

// ---- new vehicles

std::vector<NewVehicle> vehicleRowsFor(std::vector<NewVehicle> rows, const Decimal& quantity) {
  // The sign is dropped and the scaled units are divided as integers, so a fraction is cut off:
  // 2.5 asks for 2 rows and -3 for 3.
  const Decimal whole = (quantity.negative() ? -quantity : quantity).rounded(9);
  const long long want = whole.units() / [&] {
    long long p = 1;
    for (int i = 0; i < whole.scale(); ++i) p *= 10;
    return p;
  }();
  while (static_cast<long long>(rows.size()) < want) rows.push_back({});
  return rows;
}

// Tests in a fixed order and stops at the first refusal: whole quantity, no blank chassis, no
// duplicate, then as many rows as the quantity. The rows come back without the empty ones and with
// duplicates marked, so a caller should store those and not its own.
NewVehicleCheck checkNewVehicles(Session& session, std::string_view product, std::vector<NewVehicle> rows,
                                 const Decimal& quantity) {
  NewVehicleCheck out;
  for (NewVehicle& r : rows) {
    r.duplicate = false;
    // A row counts as filled when it has a chassis or an engine. One with only a colour or a key
    // is dropped, while one with an engine but no chassis stays and is refused below.
    if (!trimmed(r.chassis).empty() || !trimmed(r.engine).empty()) out.rows.push_back(r);
  }
  const Decimal q = quantity.negative() ? -quantity : quantity;
  if (q.rounded(0) != q) {
    out.refusal = kWholeVehicles;
    return out;
  }
  for (const NewVehicle& r : out.rows)
    if (trimmed(r.chassis).empty()) {
      out.refusal = kChassisBlank;
      return out;
    }
  // Among the rows themselves, then against the vehicles stored for the product.
  std::set<std::string> seen;
  bool twice = false;
  for (NewVehicle& r : out.rows) {
    // Compared in the form that serialCompareText gives, here and against the stored ones, so both
    // tests agree on what is the same chassis. Among typed rows the later one is marked, not the
    // first.
    const std::string k = masters::serialCompareText(r.chassis);
    if (!seen.insert(k).second) {
      r.duplicate = true;
      twice = true;
    }
  }
  std::set<std::string> stored;
  engine::Table& batches = requireTable(session, "BATCH");
  // The search is by product alone, so a chassis stored under another pack of the same product
  // still counts as a duplicate.
  for (std::uint32_t rec : rows::findAll(batches, {{"f_mprd", product}})) {
    batches.go(rec);
    stored.insert(masters::serialCompareText(batches.record().text("batch")));
  }
  for (NewVehicle& r : out.rows)
    if (stored.count(masters::serialCompareText(r.chassis))) r.duplicate = true;
  if (twice || std::any_of(out.rows.begin(), out.rows.end(), [](const NewVehicle& r) { return r.duplicate; })) {
    out.refusal = kChassisDuplicate;
    return out;
  }
  // Compared without the sign: three filled rows fit a quantity of 3 or -3, and four do not.
  if (Decimal::whole(static_cast<std::int64_t>(out.rows.size())) != q) out.refusal = kChassisMismatch;
  return out;
}

// ---- the chassis list

std::vector<OfferedVehicle> offeredVehicles(Session& session, const inv::DocumentContext& c, std::string_view product,
                                            std::string_view pack, bool pdiEnabled, std::string_view current) {
  // Looked up for its `ig_lot_pur` flag, which makes vehicleFree go by the sale's mark even with
  // PDI off.
  const Product p = productOf(session, product);
  engine::Table& batches = requireTable(session, "BATCH");
  std::vector<OfferedVehicle> out;
  const std::string cur = trimmed(current);
  for (std::uint32_t r : rows::findAll(batches, {{"f_mprd", product}})) {
    batches.go(r);
    const engine::Record v = batches.record();
    const std::string code = v.trimmed("code");
    // The vehicle already on the line being edited stays in the list though it is no longer free
    // or has another pack; otherwise an edit could not show its own choice.
    if (code != cur && (v.trimmed("f_mpack") != trimmed(pack) || !vehicleFree(v, c, pdiEnabled, p.ignoredOnPurchase)))
      continue;
    out.push_back({code, v.trimmed("batch"), v.trimmed("rsn"), Decimal::ofStored(v.text("pdino")).rounded(0).units()});
  }
  std::stable_sort(out.begin(), out.end(), [pdiEnabled](const OfferedVehicle& a, const OfferedVehicle& b) {
    // PDI numbers lead the order only where PDI is in use; otherwise the list runs by chassis
    // alone.
    if (pdiEnabled && a.pdiNo != b.pdiNo) return a.pdiNo < b.pdiNo;
    return a.chassis < b.chassis;
  });
  return out;
}

// ---- figures

Decimal vehicleRate(const Decimal& vatPaid, std::string_view category, const Decimal& categoryRate,
                    const Decimal& current, int decimals) {
  // Zero means that no price is known, so the rate already on the line is kept.
  if (vatPaid.isZero()) return current;
  // Only categories that begin with T have the tax taken out of the price; for others the tax-paid
  // price is the rate.
  if (!trimmed(category).starts_with('T')) return vatPaid;
  if (categoryRate.isZero()) return current;
  // Takes the tax out of a price that includes it: 56,000 at 12 percent is 56,000 x 100 / 112 =
  // 50,000. A category rate of -100 would make the divisor zero and is caught below.
  const Decimal divisor = Decimal::whole(100) + categoryRate;
  if (divisor.isZero()) return current;
  // Four decimals are used when the caller asks for none or fewer.
  return Decimal::quotient(vatPaid * Decimal::whole(100), divisor, decimals <= 0 ? 4 : decimals);
}

// At most one of the two percents is set. An out-of-state party takes the CST side even when that
// percent is zero, and so pays neither; a category beginning with F clears both.
VehicleTaxPercents vehicleTaxPercents(std::string_view category, const Decimal& rate, const Decimal& cst,
                                      bool partyOutOfState) {
  VehicleTaxPercents p;
  if (!cst.isZero() || partyOutOfState) p.cst = cst;
  else p.vat = rate;
  if (trimmed(category).starts_with('F')) p = {};
  return p;
}

// Compares the dates as text, which puts them in order only when both are stored as yyyymmdd. A
// blank GST date makes every document qualify.
bool vehicleGstCategories(std::string_view gstDate, std::string_view documentDate) {
  return trimmed(documentDate) >= trimmed(gstDate);
}

// ---- the save

VehicleSaveResult saveVehicleLines(Session& session, const inv::DocumentContext& c, std::string_view unqView,
                                   const VehicleLineEntry& in, LineMode mode, std::string_view eunqView,
                                   const std::vector<std::string>& picked, const std::vector<NewVehicle>& typed,
                                   const LineHandOffs& handOffs, int itemLimit) {
  VehicleSaveResult result;
  const std::string unq = trimmed(unqView);
  const bool add = mode == LineMode::Add;
  data::CompanyGlobals& company = data::companyGlobals(session);
  const bool pdiEnabled = company.PDIENABLE;
  const VehicleWay way = vehicleWay(c, add, company.instsrno1, pdiEnabled);
  // On KQ1108 the PDI number and date of new vehicles are cleared before saving, so they are
  // stored as 0 and blank whatever was typed.
  const bool pdiColumns = trimmed(company.instsrno1) != "KQ1108";
  std::string eunq = trimmed(eunqView);
  const std::string product = trimmed(in.product), pack = trimmed(in.pack);
  const std::string word = serialWord(session);

  // 1. Every check of what was typed, before anything is locked.
  const Product prd = productOf(session, product);
  // Shows the message and names the field to return to; the result goes back with nothing saved.
  // It is only for the checks ahead of the locks, while later refusals are collected in `refusal`
  // so that the unit can be rolled back first.
  const auto fail = [&](const std::string& message, const char* focus) {
    refuse(session, message);
    result.focus = focus;
    return result;
  };
  if (!add) {
    engine::Table& lines = requireTable(session, c.invfll);
    // A line that cannot be found here means a wrong key from the caller, not a typing error, so
    // it throws and shows no message.
    if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) throw std::logic_error("line " + eunq + " is not stored");
    if (lines.trimmed("f_mprd") != product) return fail("Product Change Not Allowed", "Model");
  }
  if (!prd.found) return fail("error in model name", "Model");
  if (pack.empty()) return fail("error in pack name", "Pack/Size");
  if (trimmed(in.unit).empty()) return fail("error in unti name", "Unit");
  if (way == VehicleWay::Single && singleLineNamesVehicle(c) && trimmed(in.vehicle).empty())
    return fail("error in " + word, "Chassis");
  if (trimmed(in.category).empty()) return fail("error in tax category ", "Tax Type");
  if (in.qty.isZero()) return fail("Zero Quantity not acceptable", "Qty");
  // From here on the quantity has no sign, so an entry of -1 is checked and written as 1.
  const Decimal qty = in.qty.negative() ? -in.qty : in.qty;
  const bool singleVehicle = way == VehicleWay::Single && singleLineNamesVehicle(c);
  // A line that names a vehicle stands for that one chassis, so any other quantity would not fit
  // its detail row.
  if (singleVehicle && qty != Decimal::whole(1)) return fail(kOneVehicleOneUnit, "Qty");
  std::vector<NewVehicle> vehicles;
  if (way == VehicleWay::NewVehicles) {
    NewVehicleCheck check = checkNewVehicles(session, product, typed, qty);
    if (!check.refusal.empty()) return fail(check.refusal, "Qty");
    // Takes the rows returned by the check, so the empty ones are never stored.
    vehicles = check.rows;
    if (!pdiColumns)
      for (NewVehicle& v : vehicles) v.pdiNo.clear(), v.pdiDate.clear();
  }
  std::vector<std::string> chosen;
  if (way == VehicleWay::Pick) {
    // A code ticked twice is written once, and the order of the ticks is kept.
    std::set<std::string> once;
    for (const std::string& code : picked)
      if (!trimmed(code).empty() && once.insert(trimmed(code)).second) chosen.push_back(trimmed(code));
    if (chosen.empty()) return result;  // nothing ticked: nothing to write
  }
  // Asked once the entry is known to be good and before any lock, with separate rights for adding
  // and editing. Without the right the save ends unsaved, with no message from here.
  if (!data::getrights(session, company.usercd, c.menuid1, add ? "136" : "146")) return result;

  // The figures of a line: the single line's from its quantity and amount,
  // a per-vehicle line's from one vehicle at the rate.
  const bool typedAmount = purchaseOrOpening(c) && way == VehicleWay::Single;
  const Amount singleAmount = typedAmount ? in.amt : Amount::of(qty * in.rate);
  // The amount of one vehicle: three bikes at 52,000 become three lines of 52,000 each, not one of
  // 156,000.
  const Amount oneAmount = Amount::of(in.rate);
  const auto cuts = [&](const Decimal& q, const Amount& amount) {
    return discountAndScheme(DiscountOrder::EachOnAmount, discountTypeOf(in.tdisctype), in.tdisc,
                             discountTypeOf(in.schtype), in.sch, q, amount);
  };

  std::string refusal, focus;
  // Opened before the first write, so the price row, new vehicles, lines, stock effects and totals
  // are all kept or all dropped.
  engine::Unit unit(requireTable(session, c.invfll));
  if (engine::Table* header = session.workspace().byAlias(c.invflh)) {
    try {
      TableLock headerLock(session, *header);
    } catch (const LockCancelled&) {
      // A user who gives up waiting for the header leaves with nothing written.
      return result;
    }
  }
  {
    // The block sets how long the family scope and the locks live. The second reading, all key
    // draws and the stock effects must stay inside it.
    inv::StockFamilyScope family(session, c);
    LineLocks locks(session, c, LineLocks::Scope::LineAndStock, "");
    if (locks.cancelled()) return result;
    engine::Table& lines = requireTable(session, c.invfll);
    engine::Table& details = requireTable(session, c.invflld);
    engine::Table& batches = requireTable(session, "BATCH");

    // 2. Read again under the locks.
    std::string storedVehicle, storedDetail;
    Decimal storedQty;
    if (!add) {
      if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) throw std::logic_error("line " + eunq + " vanished");
      storedQty = Decimal::ofStored(lines.record().text("qty"));
      // Made unsigned like `qty`, so that the stock check below can subtract one from the other.
      if (storedQty.negative()) storedQty = -storedQty;
      std::vector<std::uint32_t> own = rows::findAll(details, {{"eunq", eunq}}, "eunq");
      // Sorted by record number, so the earliest detail row is the one taken, the same one
      // vehicleLineList shows.
      std::sort(own.begin(), own.end());
      if (!own.empty()) {
        details.go(own.front());
        storedDetail = details.trimmed("erunq");
        storedVehicle = details.trimmed("f_mbatch");
        // This also catches edits on the purchase side, where the first check does not apply: a
        // stored detail row means that the line is one vehicle.
        if (qty != Decimal::whole(1)) refusal = kOneVehicleOneUnit, focus = "Qty";
      }
    }
    const auto stillFree = [&](const std::string& code) {
      // The line's own vehicle passes at once, since this very line may be the reason it is sold
      // or out of stock.
      if (code == storedVehicle && !storedVehicle.empty()) return true;
      return rows::find(batches, {{"code", code}}, "code") && batches.trimmed("f_mprd") == product &&
             batches.trimmed("f_mpack") == pack && vehicleFree(batches.record(), c, pdiEnabled, prd.ignoredOnPurchase);
    };
    // The same condition as the pick in vehicleWay, but without the test for an add. It matters
    // for edits: on such an installation they leave the detail row and its vehicle as they are and
    // skip the stock check.
    const bool pickOn = trimmed(company.instsrno1) == "KQ1110" &&
                        (salesOrChallan(c) || (purchaseOrOpening(c) && pdiEnabled));
    // An edit names its vehicle anew only where no pick keeps the rows.
    const bool rewriteDetail = singleVehicle && !(!add && pickOn);
    if (refusal.empty() && rewriteDetail && !stillFree(trimmed(in.vehicle)))
      refusal = word + " not available, Please Check", focus = "Chassis";
    // The first picked vehicle that is no longer free stops the whole save; none of the others is
    // written without it.
    for (const std::string& code : chosen)
      if (refusal.empty() && !stillFree(code)) refusal = word + " not available, Please Check", focus = "Chassis";
    if (refusal.empty() && way == VehicleWay::NewVehicles) {
      // Another user may have stored the same chassis between the first check and the locks.
      const NewVehicleCheck again = checkNewVehicles(session, product, vehicles, qty);
      if (!again.refusal.empty()) refusal = again.refusal, focus = "Qty";
    }

    // The stock check of a single line on the sales-side books.
    if (refusal.empty() && way == VehicleWay::Single && !(!add && pickOn) &&
        underStockCheck(c.bkcode21, prd.service, prd.etop) && !company.NEG_STOCK) {
      Decimal need = qty;
      // An edit needs only what it adds: a stored 1 that stays 1 needs 0 and passes even with
      // empty stock, while a new line of 1 against a stock of 0 is refused.
      if (!add) need = need - storedQty;
      const Decimal stock = Decimal::ofNumber(branchPackStock(session, product, pack));
      if (need > Decimal() && need > stock) {
        // For an edit the line's stored quantity is added back, so the message shows what the line
        // could take in all.
        refusal = stockRefusal((stock + (add ? Decimal() : storedQty)).toNumber());
        focus = "Qty";
      }
    }

    // 3. The price row of an unpriced line.
    std::string priceRow = trimmed(in.priceRow);
    if (refusal.empty() && priceRow.empty()) {
      engine::Table& prices = requireTable(session, "rate");
      // Only a product and pack without any price row gets one. Where a row exists nothing is
      // made, and the line's own `priceRow` stays blank.
      if (!rows::find(prices, {{"f_mprd", product}, {"f_mpack", pack}}, "date")) {
        const std::optional<std::string> code = drawKey(prices, "code", 9);
        if (!code) {
          refusal = "No more codes are free in " + prices.name();
        } else {
          Values row = {{"code", *code},       {"effdate", todayStored()}, {"f_mprd", product},
                        {"f_mcmpny", prd.make}, {"f_mpack", pack},          {"f_mstcat", trimmed(in.category)}};
          // The tax is the gap between net rate and rate, 6,000 for 56,000 and 50,000. With no net
          // rate entered it is zero, which avoids a negative tax.
          const Decimal tax = in.netrate.isZero() ? Decimal() : in.netrate - in.rate;
          // A sales book fills the selling columns and any other book the purchase ones, so the
          // row starts with one side's prices only.
          if (isSalesBook(c.bkcode21))
            row.insert(row.end(), {{"svatpaid", text(in.netrate)}, {"sprice", text(in.netrate)},
                                   {"netprice", text(in.netrate)}, {"sv", text(tax)}, {"netsv", text(in.rate)}});
          else
            row.insert(row.end(), {{"pvatpaid", text(in.netrate)}, {"pvr", text(in.rate)}, {"pv", text(tax)}});
          prices.appendRecord(row);
          priceRow = *code;
          result.priceRowMade = *code;
        }
      }
    }

    // What every line written takes from the header (so the stock effect
    // reads the line's own book before the totals copy the header again).
    Values fromHeader;
    engine::Table* header = session.workspace().byAlias(c.invflh);
    if (header != nullptr && rows::find(*header, {{"unq", unq}}, "unq"))
      fromHeader = {{"f_mbook", header->value("f_mbook")},
                    {"bn", header->value("bn")},
                    {"date", header->value("date")},
                    {"f_mas", header->value("f_mas")}};
    else
      fromHeader = {{"f_mbook", engine::Value(c.bkcode21)}};
    const std::string branch = session.globals().branchcode;

    // Builds the fields shared by new, edited and matched lines. The keys `unq` and `eunq` are
    // left out, so replacing a row with these values never changes which document or line it is.
    const auto lineValues = [&](const Decimal& q, const Amount& amount) {
      const DiscountFigures f = cuts(q, amount);
      Values v = {{"f_mprd", product},          {"f_mgrp", prd.group},           {"f_ucmas", trimmed(in.unit)},
                  {"f_mpack", pack},            {"f_mstcat", trimmed(in.category)}, {"f_mcmpny", prd.make},
                  {"f_mrate", priceRow},        {"tdisctype", in.tdisctype},     {"tdisc", text(in.tdisc)},
                  {"tdiscamt", text(f.discount)}, {"schtype", in.schtype},       {"sch", text(in.sch)},
                  {"schamt", text(f.scheme)},   {"amt", text(amount)},           {"netrate", text(in.netrate)},
                  {"qty", text(q)},             {"rate", text(in.rate)},         {"ttype", ""},
                  {"f_mbrnch", branch}};
      if (isSalesBook(c.bkcode21)) v.push_back({"sprice", text(in.dprate)});
      if (purchaseOrOpening(c)) v.insert(v.end(), {{"plst", text(in.plst)}, {"pcst", text(in.pcst)}});
      v.insert(v.end(), fromHeader.begin(), fromHeader.end());
      return v;
    };
    // Repeats the chassis and the header's fields in the detail row. `erunq` is not among them, so
    // a caller that appends a new row has to supply it.
    const auto detailValues = [&](const std::string& line, const std::string& vehicle, const std::string& chassis,
                                  const Decimal& q) {
      Values v = {{"unq", unq},         {"eunq", line},       {"f_mbatch", vehicle}, {"qty", text(q)},
                  {"batch", chassis},   {"f_mprd", product},  {"f_mcmpny", prd.make}, {"f_mbrnch", branch}};
      v.insert(v.end(), fromHeader.begin(), fromHeader.end());
      return v;
    };
    const auto chassisOf = [&](const std::string& code) {
      return rows::find(batches, {{"code", code}}, "code") ? std::string(engine::trim(batches.record().text("batch")))
                                                          : std::string();
    };

    if (refusal.empty() && way == VehicleWay::Single) {
      // 4. The single line: its old effect reversed, written, applied again.
      if (!add && movesStock(prd)) estkeff(session, eunq, -1);
      if (add) {
        const std::optional<std::string> key = KeyCounter(lines, "eunq", 9).next();
        if (!key) {
          refusal = "No more codes are free in " + lines.name();
        } else {
          eunq = *key;
          // A bare row with just its keys goes in first, so that adds and edits share the same
          // find and replace below.
          lines.appendRecord({{"unq", unq}, {"eunq", eunq}});
        }
      }
      if (refusal.empty()) {
        if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) throw std::logic_error("line " + eunq + " vanished");
        lines.replace(lineValues(qty, singleAmount));
        // Flushed before the new stock effect, which works from the stored line.
        lines.flush();
        if (rewriteDetail) {
          const std::string vehicle = trimmed(in.vehicle);
          // An edit writes over its existing detail row; a new key is drawn only when the line has
          // none.
          std::string detail = storedDetail;
          if (detail.empty()) {
            const std::optional<std::string> key = KeyCounter(details, "erunq", 10).next();
            if (!key) refusal = "No more codes are free in " + details.name();
            else {
              detail = *key;
              details.appendRecord({{"erunq", detail}});
            }
          }
          if (refusal.empty()) {
            const std::string chassis = chassisOf(vehicle);
            if (!rows::find(details, {{"erunq", detail}}, "erunq")) throw std::logic_error("detail row vanished");
            details.replace(detailValues(eunq, vehicle, chassis, qty));
            details.flush();
          }
        }
        // A refusal in the detail part skips the stock effect, and the rollback at the end removes
        // the line already written.
        if (refusal.empty()) {
          if (movesStock(prd)) estkeff(session, eunq, 1);
          result.lines.push_back(eunq);
        }
      }
      // 5. Apply to same items: every other line of the same goods takes the
      // figures, its stock moved by what its quantity becomes.
      if (refusal.empty() && !add && in.applyToSame) {
        // The keys are collected before anything is written, because the loop that follows moves
        // the table and changes the rows. Product, pack and make must all agree.
        std::vector<std::string> same;
        for (std::uint32_t r : rows::findAll(lines, {{"unq", unq}}, "unq")) {
          lines.go(r);
          if (lines.trimmed("eunq") != eunq && lines.trimmed("f_mprd") == product && lines.trimmed("f_mpack") == pack &&
              lines.trimmed("f_mcmpny") == prd.make)
            same.push_back(lines.trimmed("eunq"));
        }
        for (const std::string& other : same) {
          const bool hasVehicle = !rows::findAll(details, {{"eunq", other}}, "eunq").empty();
          if (hasVehicle && qty != Decimal::whole(1)) {
            // This gives up the whole save, including the edited line and any matching lines
            // already changed, as all are in one unit.
            refusal = kOneVehicleOneUnit;
            focus = "Qty";
            break;
          }
          if (movesStock(prd)) estkeff(session, other, -1);
          if (!rows::find(lines, {{"eunq", other}}, "eunq")) throw std::logic_error("line " + other + " vanished");
          // Each matching line takes the full quantity and amount of the edited one, not a share
          // of it.
          Values v = lineValues(qty, singleAmount);
          lines.replace(v);
          lines.flush();
          for (std::uint32_t d : rows::findAll(details, {{"eunq", other}}, "eunq")) {
            details.go(d);
            // Only the quantity changes, so every line keeps its own vehicle and chassis.
            details.replace("qty", text(qty));
          }
          details.flush();
          if (movesStock(prd)) estkeff(session, other, 1);
        }
      }
    }

    if (refusal.empty() && way != VehicleWay::Single) {
      // 6. A line per vehicle: new ones stored first, in the same unit.
      KeyCounter lineKeys(lines, "eunq", 9), detailKeys(details, "erunq", 10), vehicleKeys(batches, "code", 9);
      struct Going {
        std::string code, chassis;
      };
      // Both ways end in this list of code and chassis, so the loop that writes lines need not
      // know whether a vehicle was just stored or picked.
      std::vector<Going> going;
      if (way == VehicleWay::NewVehicles) {
        for (const NewVehicle& v : vehicles) {
          const std::optional<std::string> code = vehicleKeys.next();
          if (!code) {
            refusal = "No more codes are free in " + batches.name();
            break;
          }
          // Some columns hold something other than their names say: `rsn` takes the engine, `make`
          // the colour, `ofadd1` the battery, `ofadd2` the key and `date` the month of
          // manufacture. A blank PDI number is stored as 0.
          batches.appendRecord({{"code", *code},
                                {"f_mprd", product},
                                {"f_mcmpny", prd.make},
                                {"f_mpack", pack},
                                {"batch", trimmed(v.chassis)},
                                {"rsn", trimmed(v.engine)},
                                {"model", trimmed(v.model)},
                                {"make", trimmed(v.colour)},
                                {"pan", ""},
                                {"ofadd1", trimmed(v.battery)},
                                {"ofadd2", trimmed(v.key)},
                                {"date", trimmed(v.mfg)},
                                {"pdino", engine::Value(v.pdiNo.empty() ? std::string("0") : v.pdiNo)},
                                {"pdidate", v.pdiDate}});
          going.push_back({*code, trimmed(v.chassis)});
          result.vehicles.push_back(*code);
        }
        batches.flush();
      } else {
        for (const std::string& code : chosen) going.push_back({code, chassisOf(code)});
      }
      const Decimal one = Decimal::whole(1);
      for (const Going& g : going) {
        // Stops at once when storing the vehicles ran out of codes, so that no lines are written
        // only to be rolled back.
        if (!refusal.empty()) break;
        const std::optional<std::string> line = lineKeys.next();
        const std::optional<std::string> detail = detailKeys.next();
        if (!line || !detail) {
          // Names the table that ran out: the details if a line key was drawn, otherwise the
          // lines.
          refusal = "No more codes are free in " + (line ? details.name() : lines.name());
          break;
        }
        lines.appendRecord({{"unq", unq}, {"eunq", *line}});
        lines.replace(lineValues(one, oneAmount));
        lines.flush();
        Values row = detailValues(*line, g.code, g.chassis, one);
        row.push_back({"erunq", *detail});
        details.appendRecord(row);
        details.flush();
        // Comes after line and detail are both flushed, since the effect finds the vehicle's rows
        // through the line's key.
        if (movesStock(prd)) estkeff(session, *line, 1);
        result.lines.push_back(*line);
      }
    }
  }
  if (!refusal.empty()) {
    // Rolled back before the message is shown, so that nothing half-written waits on the user's
    // answer. The keys are cleared too, as the rows they named are gone.
    unit.rollback();
    result.lines.clear();
    result.vehicles.clear();
    result.priceRowMade.clear();
    refuse(session, refusal);
    result.focus = focus;
    return result;
  }
  // 7. The totals once, in the same unit.
  if (handOffs.totals) handOffs.totals(session, c, unq);
  // Committed after the totals, so a document is never left with new lines and old totals.
  unit.commit();
  result.saved = true;

  // 8. The item limit, once every line is written.
  if (add && itemLimit > 0) {
    engine::Table& lines = requireTable(session, c.invfll);
    // The limit only informs: the lines stay saved. With a limit of 10, three vehicles added to 8
    // lines give 11 and one message.
    if (static_cast<int>(rows::findAll(lines, {{"unq", unq}}, "unq").size()) >= itemLimit) {
      result.itemLimitReached = true;
      session.ui().message("Invoice Item Limit is Over", "ORV::Info", MsgIcon::Exclamation, MsgButtons::Ok);
    }
  }
  return result;
}

// Lists the document's lines in record order, each with the vehicle of its first detail row. A
// line without one, such as a purchase line saved the single way, shows a blank vehicle and
// chassis.
std::vector<VehicleListRow> vehicleLineList(Session& session, const inv::DocumentContext& c, std::string_view unq) {
  engine::Table& lines = requireTable(session, c.invfll);
  engine::Table& details = requireTable(session, c.invflld);
  std::vector<std::uint32_t> found = rows::findAll(lines, {{"unq", trimmed(unq)}}, "unq");
  std::sort(found.begin(), found.end());
  std::vector<VehicleListRow> out;
  for (std::uint32_t r : found) {
    lines.go(r);
    const engine::Record line = lines.record();
    VehicleListRow row{line.trimmed("eunq"), line.trimmed("f_mprd"), "", "",
                       Decimal::ofStored(line.text("qty")), Decimal::ofStored(line.text("rate")),
                       Amount::ofStored(line.text("amt"))};
    std::vector<std::uint32_t> own = rows::findAll(details, {{"eunq", row.eunq}}, "eunq");
    std::sort(own.begin(), own.end());
    if (!own.empty()) {
      details.go(own.front());
      row.vehicle = details.trimmed("f_mbatch");
      row.chassis = std::string(engine::trim(details.record().text("batch")));
    }
    out.push_back(row);
  }
  return out;
}

}  // namespace orv::programs::lines

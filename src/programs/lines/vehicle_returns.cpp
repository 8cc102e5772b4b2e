/*
 * Saves the return of a vehicle or part and works out the figures that go with it: which chassis
 * may come back, the tax percents, the rate without tax and the discount. The save checks the
 * typed entry, takes the locks, checks again what others may have changed, and then writes the
 * price row, line, serial row and stock effect in one unit of work. From the locks on, a refusal
 * is only noted in a string that later steps test before they write; one place after the locked
 * block rolls back and shows it. Quantities are typed positive and stored negative.
 */
#include "programs/lines/vehicle_returns.h"

#include <algorithm>
#include <stdexcept>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "lib/stock_effect.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_prices.h"
#include "programs/lines/line_rules.h"
#include "programs/lines/line_trades.h"
#include "programs/lines/return_bills.h"
#include "programs/lines/return_lines.h"
#include "programs/lines/serial_capture.h"

namespace orv::programs::lines {

namespace {

using engine::trimmed;
using Values = std::vector<std::pair<std::string, engine::Value>>;

// Figures go to the tables as their own decimal text, so no binary floating point comes between
// the calculation and the stored value.
engine::Value text(const Decimal& d) { return engine::Value(d.text()); }
engine::Value text(const Amount& a) { return engine::Value(a.text()); }

// With found false the rest keeps its defaults, so callers must test found before they rely on the
// flags.
struct Product {
  bool found = false, serialKept = false, service = false, etop = false;
  std::string group, make, category;
};

Product productOf(Session& session, std::string_view code) {
  Product p;
  engine::Table& prd = requireTable(session, "prd");
  if (trimmed(code).empty() || !rows::find(prd, {{"code", trimmed(code)}}, "code")) return p;
  p.found = true;
  p.serialKept = prd.logical("lotwise");
  p.service = prd.logical("servprd");
  // A product table without this column reads as not flagged.
  p.etop = prd.hasField("etop") && prd.logical("etop");
  p.group = prd.trimmed("f_mgrp");
  p.make = prd.trimmed("f_mcmpny");
  p.category = prd.trimmed("f_mstcat");
  return p;
}

// Decides both the undoing and the applying of the stock effect. An edit cannot change the
// product, so both calls get the same answer and stay in balance.
bool movesStock(const Product& p) { return !p.service && !p.etop; }

// Whether `d` fits a box of `whole` digits and `places` decimals, and is not
// negative.
bool fits(const Decimal& d, int whole, int places) {
  if (d.negative()) return false;
  // Extra decimals show up as a difference from the rounded value: at 2 places 1.234 rounds to
  // 1.23 and is refused, while 1.230 passes.
  if (d.rounded(places) != d) return false;
  // Ten to the power of the whole digits, itself excluded: for 6 digits the limit is 1000000, so
  // 999999 fits and 1000000 does not.
  std::int64_t limit = 1;
  for (int i = 0; i < whole; ++i) limit *= 10;
  return d < Decimal::whole(limit);
}

// Trims before it measures, so surrounding blanks do not use up the width.
std::string cut(std::string_view s, std::size_t n) {
  std::string t = trimmed(s);
  return t.size() > n ? t.substr(0, n) : t;
}

}  // namespace

int vehicleReturnQtyDecimals(long long setting) { return setting < 0 || setting > 5 ? 5 : static_cast<int>(setting); }

// Reports the first figure that does not fit, in the order tested here. The decimals are clamped
// again because the same number both limits the quantity and is printed in the message.
FigureRefusal vehicleReturnFigureRefusal(const VehicleReturnEntry& e, int qtyDecimals) {
  const int q = std::clamp(qtyDecimals, 0, 5);
  if (!fits(e.qty, 6, q))
    return {"Qty takes up to 6 digits and " + std::to_string(q) + " decimals", "Qty"};
  if (!fits(e.netrate, 7, 5)) return {"Vat Paid Rate takes up to 7 digits and 5 decimals", "Vat Paid Rate"};
  if (!fits(e.rate, 7, 5)) return {"Rate takes up to 7 digits and 5 decimals", "Rate"};
  if (!fits(e.tdisc, 7, 2)) return {"Disc. takes up to 7 digits and 2 decimals", "Disc."};
  if (!fits(e.sch, 7, 2)) return {"Scheme takes up to 7 digits and 2 decimals", "Scheme"};
  return {};
}

// Starts from the serials offered for book SCR, drops those without a BATCH record and those of
// another pack, then sorts. The current chassis skips the pack test, so a caller that edits a line
// has to compare its pack itself, as the save does.
std::vector<OfferedVehicle> returnableChassis(Session& session, std::string_view product, std::string_view pack,
                                              bool pdiEnabled, std::string_view current, std::string_view party) {
  engine::Table& batches = requireTable(session, "BATCH");
  const std::string cur = trimmed(current), packCode = trimmed(pack);
  std::vector<OfferedVehicle> out;
  for (const OfferedSerial& s : offeredSerials(session, "SCR", trimmed(product), cur, party)) {
    if (!rows::find(batches, {{"code", s.code}}, "code")) continue;
    if (s.code != cur && batches.trimmed("f_mpack") != packCode) continue;
    out.push_back({s.code, s.batch, s.rsn,
                   batches.hasField("pdino") ? Decimal::ofStored(batches.record().text("pdino")).rounded(0).units() : 0});
  }
  // With PDI on, number 7 comes before number 9 whatever their chassis, and equal numbers fall
  // back to the chassis. A missing PDI column gives 0 throughout, which leaves plain chassis
  // order.
  std::stable_sort(out.begin(), out.end(), [pdiEnabled](const OfferedVehicle& a, const OfferedVehicle& b) {
    if (pdiEnabled && a.pdiNo != b.pdiNo) return a.pdiNo < b.pdiNo;
    return a.chassis < b.chassis;
  });
  return out;
}

// Runs the shared discount rule with an empty scheme and takes only the discount part. The save
// calls it once for the discount and once for the scheme on the same full amount, so neither
// lowers the other: 10% and 5% on 1000 give 100 and 50, not 100 and 45.
Amount vehicleReturnCut(int kind, const Decimal& value, const Decimal& qty, const Amount& amount) {
  return discountAndScheme(DiscountOrder::EachOnAmount, discountTypeOf(kind), value, DiscountType::Amount, Decimal(),
                           qty, amount)
      .discount;
}

// Reads the category's two rates and the party's state flag and leaves the choice between them to
// vehicleTaxPercents. The category table must be open, but the account table may be missing: the
// party then counts as in state, as does a blank or unknown one.
VehicleTaxPercents returnTaxPercents(Session& session, std::string_view categoryCode, std::string_view party) {
  const std::string code = trimmed(categoryCode);
  engine::Table& stc = requireTable(session, "stc");
  if (code.empty() || !rows::find(stc, {{"code", code}}, "code")) return {};
  const Decimal rate = Decimal::ofStored(stc.record().text("strate"));
  const Decimal cst = stc.hasField("cst") ? Decimal::ofStored(stc.record().text("cst")) : Decimal();
  bool outOfState = false;
  if (engine::Table* mas = session.workspace().byAlias("mas");
      mas != nullptr && !trimmed(party).empty() && rows::find(*mas, {{"code", trimmed(party)}}, "code"))
    outOfState = mas->hasField("outofstat") && mas->logical("outofstat");
  return vehicleTaxPercents(code, rate, cst, outOfState);
}

// Zero means something else here than for the quantity: there it allows no decimals, here it gives
// 4.
int vehicleReturnRateDecimals(long long setting) { return setting <= 0 ? 4 : setting > 5 ? 5 : static_cast<int>(setting); }

// Takes the tax out of a price that includes it. A VAT-paid rate of 112 with VAT 12 and CST 0
// gives 112 * 100 / 112 = 100; with CST 2 the divisor is 102 and VAT plays no part.
Decimal vehicleReturnRate(const Decimal& vatPaid, std::string_view category, const VehicleTaxPercents& p,
                          const Decimal& current, int decimals) {
  if (vatPaid.isZero()) return current;
  if (!trimmed(category).starts_with('T')) return vatPaid;
  const Decimal percent = p.cst.isZero() ? p.vat : p.cst;
  if (percent.isZero()) return current;
  const Decimal divisor = Decimal::whole(100) + percent;
  // A percent of -100 or less would divide by zero or turn the rate negative, so the current rate
  // stays.
  if (divisor.isZero() || divisor.negative()) return current;
  return Decimal::quotient(vatPaid * Decimal::whole(100), divisor, decimals);
}

// Returns with saved false after a refusal and sets focus where a control is to blame. A stored
// line or serial row that cannot be found is no user error and throws instead.
VehicleReturnResult saveVehicleReturnLine(Session& session, const inv::DocumentContext& c, std::string_view unqView,
                                          const VehicleReturnEntry& in, LineMode mode, std::string_view eunqView,
                                          const LineHandOffs& handOffs) {
  VehicleReturnResult result;
  const std::string unq = trimmed(unqView);
  const bool add = mode == LineMode::Add;
  data::CompanyGlobals& company = data::companyGlobals(session);
  std::string eunq = add ? std::string() : trimmed(eunqView);
  const std::string product = trimmed(in.product), pack = trimmed(in.pack), unit = trimmed(in.unit);
  const std::string category = trimmed(in.category), chassis = trimmed(in.chassis);
  const std::string word = serialWord(session);
  const auto refuse = [&](const std::string& message) {
    session.ui().message(message, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
  };
  // Serves only the checks made before the unit and the locks exist; later refusals need a
  // rollback first.
  const auto fail = [&](const std::string& message, const char* focus) {
    refuse(message);
    result.focus = focus;
    return result;
  };

  // 1. What was typed, before anything is locked.
  if (unq.empty() || (!add && eunq.empty())) return fail(kNoNoteKey, "Model");
  const Product prd = productOf(session, product);
  // The stored line must keep its product. This early look spares the user the wait for locks, and
  // it is repeated under them because the line may have changed by then.
  if (!add) {
    engine::Table& lines = requireTable(session, c.invfll);
    if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) throw std::logic_error("line " + eunq + " is not stored");
    if (lines.trimmed("f_mprd") != product) return fail(kProductChangeRefused, "Model");
  }
  if (!prd.found) return fail("error in model name", "Model");
  if (pack.empty()) return fail("error in pack name", "Pack/Size");
  if (unit.empty()) return fail("error in unti name", "Unit");
  // A serial-kept product always names its chassis, parts return or not: a
  // serial row naming none would move the product and no serial.
  if (chassis.empty() && (prd.serialKept || !in.partsReturn)) return fail("error in " + word, "Chassis");
  if (category.empty()) return fail("error in tax category ", "Tax Type");
  // Negative quantities are caught by the figure check that follows, so from there on the quantity
  // is above zero.
  if (in.qty.isZero()) return fail("Zero Quantity not acceptable", "Qty");
  const FigureRefusal figures = vehicleReturnFigureRefusal(in, vehicleReturnQtyDecimals(company.QTYDECIMAL));
  if (!figures.message.empty()) {
    refuse(figures.message);
    result.focus = figures.focus;
    return result;
  }
  const Decimal qty = in.qty;
  if (prd.serialKept && qty != Decimal::whole(1)) return fail(kOneVehicleOneUnit, "Qty");
  // Without the right the save ends here, with no focus set and no message from this function.
  if (!data::getrights(session, company.usercd, c.menuid1, add ? "136" : "146")) return result;

  // Worked on the positive quantity, so the line stores a positive amount beside a negative
  // quantity: 2 at 500 is kept as amount 1000 and quantity -2.
  const Amount amount = Amount::of(qty * in.rate);
  const Amount discount = vehicleReturnCut(in.tdisctype, in.tdisc, qty, amount);
  const Amount scheme = vehicleReturnCut(in.schtype, in.sch, qty, amount);
  const std::string billNo = cut(in.billNo, 10), billDate = cut(in.billDate, 8);

  std::string refusal, focus;
  engine::Table* header = session.workspace().byAlias(c.invflh);
  // Opened outside the locked block so that it outlives it: the rollback or commit comes after the
  // block, and the user is not reading a message while others wait for the locks.
  engine::Unit work(requireTable(session, c.invfll));
  {
    inv::StockFamilyScope family(session, c);
    LineLocks locks(session, c, LineLocks::Scope::LineAndStock, "");
    // Nothing has been written yet, so leaving here needs no rollback.
    if (locks.cancelled()) return result;
    engine::Table& lines = requireTable(session, c.invfll);
    engine::Table& details = requireTable(session, c.invflld);

    // 2. Read again under the locks.
    std::string storedDetail, storedChassis;
    if (!add) {
      if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) throw std::logic_error("line " + eunq + " vanished");
      if (lines.trimmed("f_mprd") != product) refusal = kProductChangeRefused, focus = "Model";
      std::vector<std::uint32_t> own = rows::findAll(details, {{"eunq", eunq}}, "eunq");
      // Picks the serial row with the lowest record number, whatever order the search returned.
      // Its key is reused in step 5, so an edit rewrites that row instead of adding another.
      std::sort(own.begin(), own.end());
      if (!own.empty()) {
        details.go(own.front());
        storedDetail = details.trimmed("erunq");
        storedChassis = details.trimmed("f_mbatch");
      }
      // Tests the stored chassis, not the typed one: choosing another chassis would also undo this
      // line's effect on the old one.
      if (refusal.empty() && !storedChassis.empty() && soldSinceBroughtIn(session, "SCR", storedChassis, 1))
        refusal = kReturnedChassisLeft, focus = "Chassis";
    }
    if (refusal.empty() && prd.serialKept) {
      // Passes the line's stored chassis as current, because this very line has brought it back
      // into stock and it would otherwise no longer qualify. The note's party limits the rest to
      // chassis sold to that party.
      const std::vector<OfferedVehicle> open =
          returnableChassis(session, product, pack, false, storedChassis, noteParty(session, c, unq));
      const bool returnable =
          std::any_of(open.begin(), open.end(), [&](const OfferedVehicle& v) { return v.code == chassis; });
      // The line's own chassis stays only while the pack stays its pack.
      bool ownElsewhere = false;
      if (returnable && chassis == storedChassis) {
        engine::Table& batches = requireTable(session, "BATCH");
        ownElsewhere = rows::find(batches, {{"code", chassis}}, "code") && batches.trimmed("f_mpack") != pack;
      }
      if (!returnable || ownElsewhere) refusal = word + kChassisNotOut, focus = "Chassis";
    }
    // The typed bill, when the books hold it, takes back no more than it sold.
    if (refusal.empty() && !billNo.empty()) {
      const std::string beyond =
          returnBeyondBill(session, c, noteParty(session, c, unq), product, BillLink{billNo, billDate, {}, {}, ""},
                           eunq, qty, Decimal(), pack, unit);
      if (!beyond.empty()) refusal = beyond, focus = "Qty";
    }

    // 3. The price row of a product and pack that has none.
    std::string priceRow = trimmed(in.priceRow);
    // The highlighted row wins, then the first row the pack already has; a new one is made only
    // when there is neither.
    if (refusal.empty() && priceRow.empty()) {
      const std::vector<PriceRow> rowsOfPack = priceRows(session, product, pack);
      if (!rowsOfPack.empty()) {
        priceRow = rowsOfPack.front().code;
      } else {
        engine::Table& prices = requireTable(session, "rate");
        const std::optional<std::string> code = drawKey(prices, "code", 9);
        if (!code) {
          refusal = "No more codes are free in " + prices.name();
        } else {
          // The VAT-paid rate fills the three price fields and the tax part is the difference: 112
          // typed with a rate of 100 stores sv 12 and netsv 100. The category is the product's
          // own, not the one typed on the line.
          prices.appendRecord({{"code", *code},
                               {"effdate", todayStored()},
                               {"f_mprd", product},
                               {"f_mcmpny", prd.make},
                               {"f_mpack", pack},
                               {"f_mstcat", prd.category},
                               {"svatpaid", text(in.netrate)},
                               {"sprice", text(in.netrate)},
                               {"netprice", text(in.netrate)},
                               {"sv", text(in.netrate - in.rate)},
                               {"netsv", text(in.rate)}});
          prices.flush();
          priceRow = *code;
          result.priceRowMade = *code;
        }
      }
    }

    // What the line takes from the header, so that its stock effect reads
    // the note's own book before the totals copy the header again.
    Values fromHeader;
    // When the header is not open or lacks the note, only the book is known, from the context;
    // number, date and party are then left out of the write.
    if (header != nullptr && rows::find(*header, {{"unq", unq}}, "unq"))
      fromHeader = {{"f_mbook", header->value("f_mbook")},
                    {"bn", header->value("bn")},
                    {"date", header->value("date")},
                    {"f_mas", header->value("f_mas")}};
    else
      fromHeader = {{"f_mbook", engine::Value(c.bkcode21)}};
    const std::string branch = session.globals().branchcode;
    const Decimal stored = -qty;

    // 4. The line: its old effect undone, written, applied again.
    if (refusal.empty()) {
      // Has to run before the line is rewritten, since the call gets only the key and works from
      // what is stored.
      if (!add && movesStock(prd)) estkeff(session, eunq, -1);
      if (add) {
        const std::optional<std::string> key = drawKey(lines, "eunq", 9);
        if (!key) {
          refusal = "No more codes are free in " + lines.name();
        } else {
          eunq = *key;
          // An added line starts as a bare row with its two keys, so that adding and editing share
          // the write below.
          lines.appendRecord({{"unq", unq}, {"eunq", eunq}});
        }
      }
    }
    if (refusal.empty()) {
      // The stock and key calls above may have moved the table, and replace writes to the row it
      // stands on.
      if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) throw std::logic_error("line " + eunq + " vanished");
      // A blank bill date is written as eight spaces, the width of a yyyymmdd date.
      Values v = {{"f_mprd", product},        {"f_mgrp", prd.group},         {"f_mcmpny", prd.make},
                  {"f_mpack", pack},          {"f_ucmas", unit},             {"f_mstcat", category},
                  {"f_mrate", priceRow},      {"tdisctype", in.tdisctype},   {"tdisc", text(in.tdisc)},
                  {"tdiscamt", text(discount)}, {"schtype", in.schtype},     {"sch", text(in.sch)},
                  {"schamt", text(scheme)},   {"sprice", 0},                 {"amt", text(amount)},
                  {"netrate", text(in.netrate)}, {"qty", text(stored)},      {"rate", text(in.rate)},
                  {"ttype", "R"},             {"sr_bn", billNo},
                  {"sr_bndt", engine::Value(billDate.empty() ? std::string(8, ' ') : billDate)},
                  {"partret", in.partsReturn ? 1 : 0}, {"f_mbrnch", branch}};
      v.insert(v.end(), fromHeader.begin(), fromHeader.end());
      lines.replace(v);
      lines.flush();

      // 5. The chassis row of a serial-kept product, its key drawn under the lock.
      if (prd.serialKept) {
        std::string detail = storedDetail;
        if (detail.empty()) {
          const std::optional<std::string> key = drawKey(details, "erunq", 10);
          if (!key) {
            // The line is already written by now; the rollback after the block takes it back.
            refusal = "No more codes are free in " + details.name();
          } else {
            detail = *key;
            details.appendRecord({{"erunq", detail}});
          }
        }
        if (refusal.empty()) {
          engine::Table& batches = requireTable(session, "BATCH");
          std::string serialText;
          if (rows::find(batches, {{"code", chassis}}, "code"))
            serialText = std::string(engine::trim(batches.record().text("batch")));
          // Found again by key so that replace writes to this row, new or reused.
          if (!rows::find(details, {{"erunq", detail}}, "erunq")) throw std::logic_error("serial row vanished");
          Values d = {{"unq", unq},       {"eunq", eunq},          {"f_mbatch", chassis},
                      {"batch", serialText}, {"qty", text(stored)},   {"f_mprd", product},
                      {"f_mcmpny", prd.make}, {"f_mbrnch", branch}};
          d.insert(d.end(), fromHeader.begin(), fromHeader.end());
          details.replace(d);
          details.flush();
        }
      }
      // Comes last because the effect is meant to cover the new line together with its chassis
      // row, both of which are now stored.
      if (refusal.empty() && movesStock(prd)) estkeff(session, eunq, 1);
    }
  }
  // Refusals noted under the locks all end here. The rollback also removes a price row made above,
  // which is why its code is cleared from the result.
  if (!refusal.empty()) {
    work.rollback();
    refuse(refusal);
    result.focus = focus;
    result.priceRowMade.clear();
    return result;
  }
  // 6. The note's totals, in the same unit.
  if (handOffs.totals) handOffs.totals(session, c, unq);
  // Line, serial row, stock and totals become permanent together, and saved is set only after
  // that.
  work.commit();
  result.saved = true;
  result.eunq = eunq;
  return result;
}

}  // namespace orv::programs::lines

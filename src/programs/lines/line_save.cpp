#include "programs/lines/line_save.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/text.h"
#include "lib/amount.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "lib/stock_effect.h"
#include "lib/unit_conversion.h"
#include "programs/inv/cmdcalc.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_rules.h"

namespace orv::programs::lines {

namespace {

using inv::DocumentKind;

using engine::trimmed;

struct ProductFacts {
  bool found = false;
  bool service = false, etop = false, lotwise = false, ignoredOnPurchase = false;
  std::string group, make, category;
};

ProductFacts productFacts(Session& session, std::string_view code) {
  ProductFacts f;
  engine::Table& prd = requireTable(session, "prd");
  if (trimmed(code).empty() || !rows::find(prd, {{"code", code}}, "code")) return f;
  f.found = true;
  f.service = prd.logical("servprd");
  f.etop = prd.logical("etop");
  f.lotwise = prd.logical("lotwise");
  f.ignoredOnPurchase = prd.logical("ig_lot_pur");
  f.group = prd.trimmed("f_mgrp");
  f.make = prd.trimmed("f_mcmpny");
  f.category = prd.trimmed("f_mstcat");
  return f;
}

bool purchaseOrOpening(const inv::DocumentContext& c) {
  return c.kind == DocumentKind::PUR || c.kind == DocumentKind::POB || c.kind == DocumentKind::PCR;
}

// Whether the line itself carries the stock effect (and not its serial
// rows): a product that moves stock, not kept per serial, or kept per serial
// with its serials ignored on a purchase or opening stock.
bool lineMovesStock(const inv::DocumentContext& c, const ProductFacts& p) {
  if (p.service || p.etop) return false;
  return !p.lotwise || (p.ignoredOnPurchase && purchaseOrOpening(c));
}

bool serialsCaptured(const inv::DocumentContext& c, const ProductFacts& p) {
  return p.lotwise && !(p.ignoredOnPurchase && purchaseOrOpening(c));
}

void refuse(Session& session, const std::string& text) {
  session.ui().message(text, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
}

struct StoredLine {
  std::string product, pack, unit;
  double qty = 0;
};

double minorUnits(Session& session, double qty, std::string_view product, std::string_view pack,
                  std::string_view unit) {
  return stkConvCalc(session, qty, engine::Value(std::string(product)), engine::Value(std::string(pack)),
                     engine::Value(std::string(unit)), false, engine::Value(0), engine::Value(""), true);
}

void copyLineIntoDetails(Session& session, const inv::DocumentContext& c, std::string_view eunq) {
  engine::Table& lines = requireTable(session, c.invfll);
  engine::Table& details = requireTable(session, c.invflld);
  if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) return;
  const engine::Record line = lines.record();
  for (std::uint32_t r : rows::findAll(details, {{"eunq", eunq}}, "eunq")) {
    details.go(r);
    details.replace({{"bn", line.value("bn")},
                     {"date", line.value("date")},
                     {"f_mprd", line.value("f_mprd")},
                     {"f_mcmpny", line.value("f_mcmpny")},
                     {"f_mbook", line.value("f_mbook")},
                     {"f_mas", line.value("f_mas")}});
  }
  details.flush();
}

}  // namespace

LineVariantRules generalLineRules() { return {}; }

LineVariantRules lineRulesFor(const inv::DocumentContext& c) {
  LineVariantRules rules;
  rules.batchEffect = c.bkType == static_cast<int>(inv::BookType::Medical);
  if (c.bkType == static_cast<int>(inv::BookType::Fmcg)) {
    if (c.kind == DocumentKind::SLI) rules.pieceWeightTable = "twsl1";
    else if (c.kind == DocumentKind::PUR) rules.pieceWeightTable = "tpurl1";
  }
  return rules;
}

LineHandOffs documentTotalsOnly() {
  LineHandOffs h;
  h.totals = [](Session& session, const inv::DocumentContext& c, std::string_view unq) {
    // The entry screen runs the totals again when the line screen hands the
    // line back, and shows a refused posting then.
    inv::CmdcalcOptions quiet;
    quiet.showRefusal = false;
    inv::cmdcalc(session, c, unq, inv::loadDocument(session, c, unq).footer, inv::accountsPosting(), quiet);
  };
  return h;
}

std::optional<std::string> drawKey(engine::Table& table, std::string_view field, int width) {
  const bool shown = table.showDeleted();
  const std::uint32_t keep = table.recno();
  const std::string order = table.order();
  table.setOrder("");
  table.setShowDeleted(true);
  long long highest = 0;
  std::vector<std::string> taken;
  for (table.goTop(); !table.eof(); table.skip()) {
    const std::string key = table.trimmed(field);
    bool digits = !key.empty();
    for (char ch : key) digits = digits && ch >= '0' && ch <= '9';
    if (digits && static_cast<int>(key.size()) <= width) highest = std::max(highest, std::stoll(key));
  }
  table.setShowDeleted(shown);
  table.setOrder(order);
  if (keep >= 1 && keep <= table.recordCount()) table.go(keep);
  long long limit = 1;
  for (int i = 0; i < width; ++i) limit *= 10;
  if (highest + 1 >= limit) return std::nullopt;
  return zeroFilledKey(highest + 1, width);
}

std::string stockRefusal(double available) {
  char figure[64];
  std::snprintf(figure, sizeof figure, "%.5f", available);
  std::string text = figure;
  // Two decimals at least, as the line shows stock; more only where the
  // notation holds them (4.005 with a round-off of three).
  while (text.size() > 1 && text.back() == '0' && text.size() - text.find('.') > 3) text.pop_back();
  if (text == "-0.00") text = "0.00";
  return std::string(kStockRefusal) + " (Stock : " + text + ")";
}

double branchPackStock(Session& session, std::string_view product, std::string_view pack) {
  const std::string branch = session.globals().branchcode;
  if (engine::Table* packs = session.workspace().byAlias("tpkstk")) {
    if (rows::find(*packs, {{"f_mprd", product}, {"f_mpack", pack}, {"f_mbrnch", branch}}, "prd"))
      return packs->number("qty");
    return 0;
  }
  if (engine::Table* branches = session.workspace().byAlias("tbrstk"))
    if (rows::find(*branches, {{"f_mprd", product}, {"f_mbrnch", branch}}, "prd")) return branches->number("qty");
  return 0;
}

LineSaveResult saveLine(Session& session, const inv::DocumentContext& c, std::string_view unqView,
                        const LineEntry& in, LineMode mode, std::string_view eunqView,
                        const LineVariantRules& rules, const LineHandOffs& handOffs, int itemLimit) {
  LineSaveResult result;
  const std::string unq = trimmed(unqView);
  const bool add = mode == LineMode::Add;
  data::CompanyGlobals& company = data::companyGlobals(session);
  const std::string book = c.bkcode21;

  // 1. Checks of the line as typed.
  const ProductFacts product = productFacts(session, in.product);
  struct Check {
    bool failed;
    const char* text;
    const char* focus;
  };
  const Check checks[] = {
      {!product.found, "error in model name", "Model"},
      {trimmed(in.make).empty(), "error in make name", "Make"},
      {trimmed(in.pack).empty(), "error in pack name", "Pack/Size"},
      {trimmed(in.unit).empty(), "error in unti name", "Unit"},
      {trimmed(in.category).empty(), "error in tax category ", "Tax Type"},
      {in.qty == 0, "Zero Quantity not acceptable", "Qty"},
  };
  for (const Check& k : checks)
    if (k.failed) {
      refuse(session, k.text);
      result.focus = k.focus;
      return result;
    }
  if (!data::getrights(session, company.usercd, c.menuid1, add ? "136" : "146")) return result;

  // The line's figures, worked out before anything is locked.
  const double qty = std::fabs(in.qty);
  // A typed amount counts at the paisa the field stores, as a worked-out one does.
  double amt = (rules.amountTypedOnPurchase && c.kind == DocumentKind::PUR) ? Amount::ofNumber(in.amt).toNumber()
                                                                            : lineAmount(qty, in.rate);
  const double tdiscamt = discountAmount(discountTypeOf(in.tdisctype), in.tdisc, qty, amt);
  const double schamt = discountAmount(discountTypeOf(in.schtype), in.sch, qty, amt);
  const std::string ttype = in.warranty ? "W" : "";
  if (in.warranty) amt = 0;

  std::string refusal, focus;
  std::string eunq = trimmed(eunqView);
  // The line, its price row, its stock effects and the document's totals
  // and posting are one unit of work; the unit keeps every lock to its end.
  engine::Unit unit(requireTable(session, c.invfll));
  // The header's lock first, as every writer of the document takes it (the
  // totals run after the line takes it again): two seats never hold each
  // other's next lock.
  if (engine::Table* header = session.workspace().byAlias(c.invflh)) {
    try {
      TableLock headerLock(session, *header);
    } catch (const LockCancelled&) {
      return result;
    }
  }
  {
    inv::StockFamilyScope family(session, c);
    LineLocks locks(session, c, LineLocks::Scope::LineAndStock, rules.pieceWeightTable);
    if (locks.cancelled()) return result;
    engine::Table& lines = requireTable(session, c.invfll);

    // The stored line, read again under the lock.
    StoredLine stored;
    ProductFacts storedProduct;
    if (!add) {
      if (!rows::find(lines, {{"eunq", eunq}}, "eunq"))
        throw std::logic_error("line " + eunq + " of " + c.invfll + " is not stored");
      stored = {lines.trimmed("f_mprd"), lines.trimmed("f_mpack"), lines.trimmed("f_ucmas"),
                std::fabs(lines.number("qty"))};
      storedProduct = productFacts(session, stored.product);
      if (stored.product != trimmed(in.product) &&
          !rows::findAll(requireTable(session, c.invflld), {{"eunq", eunq}}, "eunq").empty()) {
        refusal = kSerialsBeforeProductChange;
        focus = "Model";
      }
    }

    // 2. The stock check, in minor units of the line's pack.
    if (refusal.empty() && rules.stockCheck && underStockCheck(book, product.service, product.etop) && !company.NEG_STOCK) {
      double need = minorUnits(session, qty, in.product, in.pack, in.unit);
      if (!add && stored.product == trimmed(in.product) && stored.pack == trimmed(in.pack))
        need -= minorUnits(session, stored.qty, stored.product, stored.pack, stored.unit);
      const double stock =
          minorUnits(session, branchPackStock(session, in.product, in.pack), in.product, in.pack, kBaseUnitCode);
      if (need > 0 && need > stock + 1e-9) {
        // The refusal says what the line may take: the branch's stock, and
        // on an edit of the same product and pack what the line holds now,
        // in the pack's stock notation as the line's "Stock :" shows it.
        double mayTake = stock;
        if (!add && stored.product == trimmed(in.product) && stored.pack == trimmed(in.pack))
          mayTake += minorUnits(session, stored.qty, stored.product, stored.pack, stored.unit);
        refusal = stockRefusal(stkConvCalc(session, mayTake, engine::Value(std::string(in.product)),
                                           engine::Value(std::string(in.pack)), engine::Value(std::string(kBaseUnitCode)),
                                           false, engine::Value(0), engine::Value(""), false, true));
        focus = "Qty";
      }
    }

    std::string priceRow = trimmed(in.priceRow);
    if (refusal.empty()) {
      // 3. The price row of an unpriced line.
      engine::Table& prices = requireTable(session, "rate");
      if (priceRow.empty() &&
          !rows::find(prices, {{"f_mprd", in.product}, {"f_mpack", in.pack}}, "date")) {
        const std::optional<std::string> code = drawKey(prices, "code", 9);
        if (!code) {
          refusal = "No more codes are free in " + prices.name();
        } else {
          const bool sales = isSalesBook(book);
          // The tax in the price is the tax-inclusive rate less the rate:
          // with no tax-inclusive rate typed there is no tax figure.
          const double taxInPrice =
              in.netrate != 0 ? (Decimal::ofNumber(in.netrate) - Decimal::ofNumber(in.rate)).toNumber() : 0;
          std::vector<std::pair<std::string, engine::Value>> row = {{"code", *code},
                                        {"effdate", todayStored()},
                                        {"f_mprd", trimmed(in.product)},
                                        {"f_mcmpny", trimmed(in.make)},
                                        {"f_mpack", trimmed(in.pack)},
                                        {"f_mstcat", product.category}};
          if (sales) {
            row.insert(row.end(), {{"svatpaid", in.netrate}, {"sprice", in.netrate}, {"netprice", in.netrate},
                                   {"sv", taxInPrice}, {"netsv", in.rate}});
          } else {
            row.insert(row.end(), {{"pvatpaid", in.netrate}, {"pvr", in.rate}, {"pv", taxInPrice}});
          }
          prices.appendRecord(row);
          priceRow = *code;
          result.priceRowMade = *code;
        }
      }
    }

    if (refusal.empty()) {
      // 4. The stored line's effect reversed while it holds its old values.
      if (!add && lineMovesStock(c, storedProduct)) {
        estkeff(session, eunq, -1);
        if (rules.batchEffect) estkeffBch(session, eunq, -1);
      }
      // 5. A new line's key, drawn under the lock.
      if (add) {
        const std::optional<std::string> key = drawKey(lines, "eunq", 9);
        if (!key) {
          refusal = "No more codes are free in " + lines.name();
        } else {
          eunq = *key;
          lines.appendRecord({{"unq", unq}, {"eunq", eunq}});
        }
      }
    }

    if (refusal.empty()) {
      // 6. The line written, addressed by its key.
      if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) throw std::logic_error("line " + eunq + " vanished");
      std::vector<std::pair<std::string, engine::Value>> values = {
          {"f_mprd", trimmed(in.product)}, {"f_mgrp", product.group},     {"f_ucmas", trimmed(in.unit)},
          {"f_mpack", trimmed(in.pack)},   {"f_mstcat", trimmed(in.category)}, {"f_mcmpny", trimmed(in.make)},
          {"f_mrate", priceRow},           {"tdisctype", in.tdisctype},  {"tdisc", in.tdisc},
          {"tdiscamt", tdiscamt},          {"schtype", in.schtype},      {"sch", in.sch},
          {"schamt", schamt},              {"amt", amt},                 {"netrate", in.netrate},
          {"qty", qty},                    {"rate", in.rate},            {"ttype", ttype},
          {"eamt", product.etop ? in.netrate : 0.0}};
      if (purchaseOrOpening(c)) values.insert(values.end(), {{"plst", in.plst}, {"pcst", in.pcst}});
      if (c.kind == DocumentKind::SLI || c.kind == DocumentKind::PUR) values.push_back({"addcess", in.addcess});
      // The header's identity, so the stock effect reads the line's own book
      // (the context's book until the header is there).
      engine::Table* header = session.workspace().byAlias(c.invflh);
      if (header != nullptr && rows::find(*header, {{"unq", unq}}, "unq"))
        values.insert(values.end(), {{"f_mbook", header->value("f_mbook")},
                                     {"bn", header->value("bn")},
                                     {"date", header->value("date")},
                                     {"f_mas", header->value("f_mas")},
                                     {"f_mbrnch", session.globals().branchcode}});
      else
        values.push_back({"f_mbook", book});
      lines.replace(values);
      // 7. Its effect applied.
      if (lineMovesStock(c, product)) {
        estkeff(session, eunq, 1);
        if (rules.batchEffect) estkeffBch(session, eunq, 1);
      }
    }
  }
  if (!refusal.empty()) {
    unit.rollback();
    refuse(session, refusal);
    result.focus = focus;
    return result;
  }

  // 8. The totals (and posting), in the same unit: a kill leaves neither
  // the line nor its totals. A refused posting undoes only its own run (the
  // totals and ledger stay as they were; its message is shown).
  if (handOffs.totals) handOffs.totals(session, c, unq);
  unit.commit();  // every lock released
  result.saved = true;
  result.eunq = eunq;

  // 9. The serial rows of a product kept per serial.
  result.expectedSerials = expectedSerialRows(in.qty);
  if (serialsCaptured(c, product)) {
    if (!add) {
      LineLocks locks(session, c, LineLocks::Scope::LineOnly, "");
      if (!locks.cancelled()) copyLineIntoDetails(session, c, eunq);
    }
    if (handOffs.serials) {
      result.serialCapture = true;
      handOffs.serials(session, c, unq, eunq, result.expectedSerials);
    }
    LineLocks locks(session, c, LineLocks::Scope::LineOnly, "");
    if (!locks.cancelled()) copyLineIntoDetails(session, c, eunq);
  }

  // 10. The item limit.
  if (add && itemLimit > 0) {
    engine::Table& lines = requireTable(session, c.invfll);
    if (static_cast<int>(rows::findAll(lines, {{"unq", unq}}, "unq").size()) >= itemLimit) {
      result.itemLimitReached = true;
      session.ui().message("Invoice Item Limit is Over", "ORV::Info", MsgIcon::Exclamation, MsgButtons::Ok);
    }
  }
  return result;
}

}  // namespace orv::programs::lines

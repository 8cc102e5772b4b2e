#include "programs/lines/line_save.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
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
#include "programs/inv/due_challan.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_parts.h"
#include "programs/lines/line_rules.h"
#include "programs/lines/return_bills.h"
#include "programs/lines/return_lines.h"

namespace orv::programs::lines {

namespace {

using inv::DocumentKind;

using engine::trimmed;

struct ProductFacts {
  bool found = false;
  bool service = false, etop = false, lotwise = false, ignoredOnPurchase = false;
  std::string group, make, category;
  int rateon = 0, prateon = 0, vaton = 0;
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
  const auto whole = [&](const char* field) {
    return prd.hasField(field) ? static_cast<int>(Decimal::ofStored(prd.record().text(field)).units()) : 0;
  };
  f.rateon = whole("rateon");
  f.prateon = whole("prateon");
  f.vaton = whole("vaton");
  return f;
}

bool purchaseOrOpening(const inv::DocumentContext& c) {
  return c.kind == DocumentKind::PUR || c.kind == DocumentKind::POB || c.kind == DocumentKind::PCR;
}

// Whether the line itself carries the stock effect (and not its serial
// rows): a product that moves stock, not kept per serial, or kept per serial
// with its serials ignored on a purchase or opening stock; on lines that
// move by their own quantity (rules.byLine) every product that moves stock.
bool lineMovesStock(const inv::DocumentContext& c, const ProductFacts& p, bool byLine) {
  if (p.service || p.etop) return false;
  return byLine || !p.lotwise || (p.ignoredOnPurchase && purchaseOrOpening(c));
}

bool serialsCaptured(const inv::DocumentContext& c, const ProductFacts& p, bool byLine) {
  return !byLine && p.lotwise && !(p.ignoredOnPurchase && purchaseOrOpening(c));
}

// How a product's stock moves on a line of the context's book: by the line,
// by its serial rows, or not at all.
enum class StockHandling { Line, Serials, None };
StockHandling handlingOf(const inv::DocumentContext& c, const ProductFacts& p, bool byLine) {
  if (lineMovesStock(c, p, byLine)) return StockHandling::Line;
  if (serialsCaptured(c, p, byLine)) return StockHandling::Serials;
  return StockHandling::None;
}

void refuse(Session& session, const std::string& text) {
  session.ui().message(text, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
}

struct StoredLine {
  std::string product, pack, unit, batch, challanLine;
  double qty = 0;
  Decimal qtyf;
};

Decimal decimalOf(const engine::Table& t, const char* field) {
  return t.hasField(field) ? Decimal::ofStored(t.record().text(field)) : Decimal();
}

Decimal magnitude(const Decimal& d) { return d.negative() ? -d : d; }

// A figure as the refusals show it: two decimals.
std::string shown(const Decimal& d) {
  const Decimal r = d.rounded(2);
  return Amount::of(r).text();
}

double minorUnits(Session& session, double qty, std::string_view product, std::string_view pack,
                  std::string_view unit) {
  return stkConvCalc(session, qty, engine::Value(std::string(product)), engine::Value(std::string(pack)),
                     engine::Value(std::string(unit)), false, engine::Value(0), engine::Value(""), true);
}

// A challan serial row an invoice line is made from.
struct ChallanSerialPick {
  std::string erunq;   // the challan serial row
  std::string line;    // its challan line (`eunq`)
  std::string challan; // its challan (`unq`)
  std::string serial;  // `f_mbatch`
  Decimal due;         // qty - sqty
};

// The picks of `in`, read under the caller's locks of the challan lines and
// serial rows; a refusal (and its focus) when one is not due to this line.
std::vector<ChallanSerialPick> readChallanSerials(Session& session, const inv::DocumentContext& c,
                                                  std::string_view unq, const LineEntry& in, std::string& refusal,
                                                  std::string& focus) {
  std::vector<ChallanSerialPick> picks;
  engine::Table* details = session.workspace().byAlias("topnld");
  engine::Table* lines = session.workspace().byAlias("topenl");
  std::string agent;
  if (engine::Table* header = session.workspace().byAlias(c.invflh);
      header != nullptr && rows::find(*header, {{"unq", unq}}, "unq") && header->hasField("f_magt"))
    agent = header->trimmed("f_magt");
  for (const std::string& key : in.challanSerials) {
    const std::string erunq = trimmed(key);
    const bool twice = std::any_of(picks.begin(), picks.end(), [&](const ChallanSerialPick& p) { return p.erunq == erunq; });
    if (details == nullptr || lines == nullptr || twice || !rows::find(*details, {{"erunq", erunq}}, "erunq") ||
        details->trimmed("f_mprd") != trimmed(in.product) || details->logical("bill") ||
        (!agent.empty() && details->trimmed("f_magt") != agent) ||
        !inv::billedAtWorkingBranch(session, details->record().text("f_mbrnch"))) {
      refusal = kChallanNotDue;
      focus = "Model";
      return {};
    }
    ChallanSerialPick p{erunq, details->trimmed("eunq"), details->trimmed("unq"), details->trimmed("f_mbatch"),
                        decimalOf(*details, "qty") - decimalOf(*details, "sqty")};
    if (p.due.isZero() || p.due.negative() || !rows::find(*lines, {{"eunq", p.line}}, "eunq")) {
      refusal = kChallanNotDue;
      focus = "Model";
      return {};
    }
    picks.push_back(p);
  }
  Decimal picked;
  for (const ChallanSerialPick& p : picks) picked = picked + p.due;
  // The line is the picks, no more and no fewer: its serials are theirs.
  const Decimal qty = Decimal::ofNumber(std::fabs(in.qty));
  if (picked > qty) {
    refusal = kChallanSerialsOverQty;
    focus = "Qty";
    return {};
  }
  if (qty > picked) {
    refusal = std::string(kChallanOverDue) + " (Due : " + shown(picked) + ")";
    focus = "Qty";
    return {};
  }
  return picks;
}

// Each pick a serial row of line `eunq` linked to its challan row
// (`bnunq`), which it bills with its challan line; no stock moves (the
// challan took the unit out) and the serial is now sold by the invoice.
// The caller holds the locks of the details, the challan tables and BATCH.
void billChallanSerials(Session& session, const inv::DocumentContext& c, std::string_view unq,
                        std::string_view eunq, const std::vector<ChallanSerialPick>& picks) {
  engine::Table& details = requireTable(session, c.invflld);
  engine::Table& chDetails = requireTable(session, "topnld");
  engine::Table& chLines = requireTable(session, "topenl");
  engine::Table* batches = session.workspace().byAlias("BATCH");
  const auto bill = [](engine::Table& t, const Decimal& qty) {
    const Decimal billed = decimalOf(t, "sqty") + qty;
    t.replace({{"sqty", engine::Value(billed.text())}, {"bill", engine::Value(billed >= decimalOf(t, "qty"))}});
    t.flush();
  };
  for (const ChallanSerialPick& p : picks) {
    const std::optional<std::string> key = drawKey(details, "erunq", 10);
    if (!key) throw std::runtime_error("No more codes are free in " + details.name());
    details.appendRecord({{"unq", std::string(unq)},
                          {"eunq", std::string(eunq)},
                          {"erunq", *key},
                          {"f_mbatch", p.serial},
                          {"qty", engine::Value(p.due.text())},
                          {"bnunq", p.erunq},
                          {"f_mbrnch", session.globals().branchcode}});
    details.flush();
    if (!rows::find(chDetails, {{"erunq", p.erunq}}, "erunq")) throw std::logic_error("challan row vanished");
    bill(chDetails, p.due);
    if (!rows::find(chLines, {{"eunq", p.line}}, "eunq")) throw std::logic_error("challan line vanished");
    bill(chLines, p.due);
    if (batches != nullptr && rows::find(*batches, {{"code", p.serial}}, "code") &&
        batches->trimmed("saleunq") == p.challan) {
      batches->replace("saleunq", engine::Value(std::string(unq)));
      batches->flush();
    }
  }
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

// The rate change log's row of a saved line: the document's party, number
// (an invoice's bill number, a challan's challan number) and date.
void appendRateChange(Session& session, const inv::DocumentContext& c, const std::string& unq,
                      const std::string& product, const RateChange& change) {
  engine::Table& log = requireTable(session, "trtlog");
  std::string party, number, date;
  if (engine::Table* header = session.workspace().byAlias(c.invflh);
      header != nullptr && rows::find(*header, {{"unq", unq}}, "unq")) {
    party = header->trimmed("f_mas");
    const char* numberField = c.kind == DocumentKind::SIP && header->hasField("psno") ? "psno" : "bn";
    number = header->trimmed(numberField);
    date = header->trimmed("date");
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[16];
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
  log.appendRecord({{"date", todayStored()},
                    {"f_mprd", product},
                    {"oldrate", engine::Value(change.oldRate.text())},
                    {"newrate", engine::Value(change.newRate.text())},
                    {"f_mas", party},
                    {"bn", number},
                    {"bndt", date},
                    {"ucode", data::companyGlobals(session).usercd},
                    {"edate", std::string(stamp)},
                    {"bksubtype", std::string(inv::kindCode(c.kind))},
                    {"f_mbook", c.bkcode21}});
  log.flush();
}

}  // namespace

LineVariantRules generalLineRules() { return {}; }

LineVariantRules medicalLineRules() {
  using F = LineVariantRules::Field;
  LineVariantRules rules;
  rules.batchEffect = true;
  rules.freeGoods = true;
  rules.taxBasis = true;
  rules.schemeFirstBySetting = true;
  rules.checks = {{F::Product, "Error in Product name", "Model"},  {F::Make, "Error in Make name", "Make"},
                  {F::Pack, "error in pack name", "Pack/Size"},   {F::Unit, "error in unti name", "Unit"},
                  {F::Batch, "Error in Batch name ", "Batch"},    {F::Category, "Error in Tax Category ", "Tax Type"}};
  return rules;
}

LineVariantRules weightLineRules(const inv::DocumentContext& c) {
  using F = LineVariantRules::Field;
  LineVariantRules rules;
  rules.weights = true;
  rules.taxBasis = true;
  if (c.kind == DocumentKind::SLI) rules.pieceWeightTable = "twsl1";
  else if (c.kind == DocumentKind::PUR) rules.pieceWeightTable = "tpurl1";
  rules.checks = {{F::Product, "error in model name", "Model"},       {F::Make, "error in make name", "Make"},
                  {F::Category, "error in tax category ", "Tax Type"}, {F::Unit, "error in Unit Name ", "Unit"},
                  {F::Pack, "error in Pack Name ", "Pack/Size"}};
  return rules;
}

LineVariantRules lineRulesFor(const inv::DocumentContext& c) {
  if (c.bkType == static_cast<int>(inv::BookType::Medical)) return medicalLineRules();
  if (c.bkType == static_cast<int>(inv::BookType::Fmcg)) return weightLineRules(c);
  return generalLineRules();
}

LineVariantRules serviceLineRules() {
  using F = LineVariantRules::Field;
  LineVariantRules rules;
  rules.parts = true;
  rules.serviceCall = true;
  rules.rateLog = true;
  rules.checks = {{F::Product, "error in model name", "Item Name"},
                  {F::Pack, "error in pack name", "Pack/Size"},
                  {F::Unit, "error in unti name", "Unit"},
                  {F::Category, "error in tax category ", "Tax Type"}};
  return rules;
}

LineVariantRules autoPartsLineRules() {
  LineVariantRules rules = serviceLineRules();
  rules.serviceCall = false;
  rules.grossRate = true;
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

std::vector<PieceWeight> linePieces(Session& session, const std::string& table, std::string_view unq,
                                    std::string_view eunq) {
  std::vector<PieceWeight> out;
  PieceTableOpen open(session, table);
  engine::Table* pieces = table.empty() ? nullptr : session.workspace().byAlias(table);
  if (pieces == nullptr) return out;
  std::vector<std::uint32_t> found = rows::findAll(*pieces, {{"unq", trimmed(unq)}, {"eunq", trimmed(eunq)}});
  std::sort(found.begin(), found.end());  // entry order
  for (std::uint32_t r : found) {
    pieces->go(r);
    out.push_back({decimalOf(*pieces, "pcs"), decimalOf(*pieces, "weight")});
  }
  return out;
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

  // A return line is saved only into a note and line that have keys.
  if (rules.returnLine && (unq.empty() || (!add && trimmed(eunqView).empty()))) {
    refuse(session, kNoNoteKey);
    return result;
  }

  // 1. Checks of the line as typed.
  const ProductFacts product = productFacts(session, in.product);
  // A return line takes the make and category of its product.
  const std::string lineMake = rules.returnLine ? product.make : trimmed(in.make);
  const std::string lineCategory = rules.returnLine ? product.category : trimmed(in.category);
  using Field = LineVariantRules::Field;
  const std::vector<LineVariantRules::Check> general = {
      {Field::Product, "error in model name", "Model"},  {Field::Make, "error in make name", "Make"},
      {Field::Pack, "error in pack name", "Pack/Size"},  {Field::Unit, "error in unti name", "Unit"},
      {Field::Category, "error in tax category ", "Tax Type"}};
  const auto missing = [&](Field f) {
    switch (f) {
      case Field::Product: return !product.found;
      case Field::Make: return lineMake.empty();
      case Field::Pack: return trimmed(in.pack).empty();
      case Field::Unit: return trimmed(in.unit).empty();
      case Field::Batch: return trimmed(in.batch).empty();
      case Field::Category: return lineCategory.empty();
    }
    return false;
  };
  for (const LineVariantRules::Check& k : rules.checks.empty() ? general : rules.checks)
    if (missing(k.field)) {
      refuse(session, k.message);
      result.focus = k.focus;
      return result;
    }
  if (rules.parts) {
    PartsInput typed;
    typed.call = rules.serviceCall && callBoxesShown(c.kind);
    typed.callno = in.callno;
    typed.callDate = in.callDate;
    typed.gross = rules.grossRate;
    typed.grossRate = in.lrate;
    typed.discPercent = in.cdrate;
    typed.remark = in.remark.value_or("");
    if (const std::optional<PartsRefusal> bad = partsInputRefusal(typed)) {
      refuse(session, bad->message);
      result.focus = bad->focus;
      return result;
    }
  }
  // A line needs its document: without its key the line would be stored
  // under no document and its stock effect would never be applied.
  if (unq.empty()) {
    refuse(session, kNoDocumentKey);
    return result;
  }
  const Decimal qtyf = rules.freeGoods ? magnitude(in.qtyf) : Decimal();
  const bool purchaseKind = inv::kindCode(c.kind).starts_with('P');
  const RateBasis basis = rules.weights ? rateBasisOf(purchaseKind, product.rateon, product.prateon) : RateBasis::Quantity;
  const Decimal weight = rules.weights ? magnitude(in.weight) : Decimal();
  if (in.qty == 0 && qtyf.isZero()) {
    // A stock-in or stock-out of weight lines may carry no pieces, if the
    // user says so.
    if (rules.weights && (c.kind == DocumentKind::PTR || c.kind == DocumentKind::STI)) {
      if (session.ui().message("Zero Quantity accept IT", "ORV:Alert", MsgIcon::Question, MsgButtons::YesNo, 2) !=
          MsgAnswer::Yes) {
        result.focus = "Qty";
        return result;
      }
    } else {
      refuse(session, "Zero Quantity not acceptable");
      result.focus = "Qty";
      return result;
    }
  }
  // A product kept per serial has one serial row a piece: a fraction of one
  // could never be filled.
  if (rules.returnLine && serialsCaptured(c, product, rules.byLine) &&
      Decimal::ofNumber(std::fabs(in.qty)) != Decimal::ofNumber(std::fabs(in.qty)).rounded(0)) {
    refuse(session, kSerialQtyWhole);
    result.focus = "Qty";
    return result;
  }
  if (basis == RateBasis::Weight && weight.isZero()) {
    refuse(session, "Zero Weight not acceptable");
    result.focus = "Weight";
    return result;
  }
  if (!data::getrights(session, company.usercd, c.menuid1, add ? "136" : "146")) return result;
  // A party's return takes back no more than the bill it names has left
  // (the bill given with the line, or the one an edited line is linked
  // to): refused before anything is written.
  if (rules.returnLine && c.kind == DocumentKind::SCR) {
    std::string beyond;
    if (!trimmed(in.returnBillNo).empty())
      beyond = returnBeyondBill(session, c, noteParty(session, c, unq), in.product,
                                BillLink{trimmed(in.returnBillNo), trimmed(in.returnBillDate), {}, {}, ""},
                                add ? std::string_view() : eunqView, Decimal::ofNumber(in.qty), in.qtyf, in.pack,
                                in.unit);
    else if (!add)
      beyond = linkedReturnRefusal(session, c, unq, eunqView, in);
    if (!beyond.empty()) {
      refuse(session, beyond);
      result.focus = "Qty";
      return result;
    }
  }

  // The line's figures, worked out before anything is locked.
  const double qty = std::fabs(in.qty);
  const Decimal qtyExact = Decimal::ofNumber(qty);
  // A typed amount counts at the paisa the field stores, as a worked-out one does.
  Amount amount = (rules.amountTypedOnPurchase && c.kind == DocumentKind::PUR)
                      ? Amount::ofNumber(in.amt)
                      : weightLineAmount(basis, qtyExact, weight, Decimal::ofNumber(in.rate));
  DiscountOrder order = rules.discountOrder;
  if (rules.schemeFirstBySetting) order = company.SCHDISLESS ? DiscountOrder::SchemeFirst : DiscountOrder::DiscountFirst;
  const DiscountFigures cuts = discountAndScheme(order, discountTypeOf(in.tdisctype), Decimal::ofNumber(in.tdisc),
                                                 discountTypeOf(in.schtype), Decimal::ofNumber(in.sch), qtyExact, amount);
  // The amounts are stored through their decimal text, never a double.
  const engine::Value tdiscamt(cuts.discount.text());
  const engine::Value schamt(cuts.scheme.text());
  const std::string ttype = rules.returnLine ? "R" : in.warranty && !rules.parts ? "W" : "";
  // A return's discount: so much a piece, stored for the quantity.
  const Amount damt = Amount::product(qtyExact, in.discPerPiece.negative() ? -in.discPerPiece : in.discPerPiece);
  if (in.warranty) amount = Amount();
  const engine::Value amt(amount.text());
  // What the line takes from stock: the charged and the free goods.
  const Decimal moved = qtyExact + qtyf;

  std::string refusal, focus;
  std::string eunq = trimmed(eunqView);
  Decimal pickedQty;  // what the challan serials picked bring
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
    // The document read again under its lock: a line is never saved into
    // one another seat has deleted (its header row is there, marked
    // deleted). A header not stored yet is no refusal: some entries store
    // their lines first.
    if (!unq.empty() && !rows::find(*header, {{"unq", unq}}, "unq")) {
      const bool shown = header->showDeleted();
      header->setShowDeleted(true);
      const bool deleted = rows::find(*header, {{"unq", unq}}, "unq");
      header->setShowDeleted(shown);
      if (deleted) {
        refuse(session, inv::kDocumentDeleted);
        return result;
      }
    }
  }
  PieceTableOpen piecesOpen(session, rules.pieceWeightTable);
  // The rate change log is not opened with the company: opened for the save.
  const bool logsRate = rules.rateLog && rateChangeLogged(c.kind);
  PieceTableOpen logOpen(session, logsRate ? "trtlog" : "");
  {
    inv::StockFamilyScope family(session, c);
    std::vector<std::string> challanTables;
    if (c.kind == DocumentKind::SLI) challanTables = {"topenl"};
    if (c.kind == DocumentKind::SLI && !in.challanSerials.empty()) challanTables.push_back("topnld");
    LineLocks locks(session, c, LineLocks::Scope::LineAndStock, rules.pieceWeightTable, challanTables);
    if (locks.cancelled()) return result;
    engine::Table& lines = requireTable(session, c.invfll);

    // The stored line, read again under the lock.
    StoredLine stored;
    ProductFacts storedProduct;
    Decimal storedRate;
    if (!add) {
      // Another seat deleted the line since this one listed it: refused,
      // nothing written.
      if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) {
        unit.rollback();
        refuse(session, kLineChangedByAnotherSeat);
        return result;
      }
      stored = {lines.trimmed("f_mprd"), lines.trimmed("f_mpack"), lines.trimmed("f_ucmas"),
                lines.trimmed("f_mbatch"), c.kind == DocumentKind::SLI ? lines.trimmed("bnunq") : std::string(),
                std::fabs(lines.number("qty")), magnitude(decimalOf(lines, "qtyf"))};
      storedProduct = productFacts(session, stored.product);
      storedRate = decimalOf(lines, "rate");
      if (stored.product != trimmed(in.product) &&
          !rows::findAll(requireTable(session, c.invflld), {{"eunq", eunq}}, "eunq").empty()) {
        refusal = kSerialsBeforeProductChange;
        focus = "Model";
      }
      // A return line keeps the stock handling of its product: what it
      // booked per line or per serial is not moved by the other's rules.
      if (refusal.empty() && rules.returnLine && stored.product != trimmed(in.product) &&
          handlingOf(c, storedProduct, rules.byLine) != handlingOf(c, product, rules.byLine)) {
        refusal = kProductChangeRefused;
        focus = "Model";
      }
      if (refusal.empty() && rules.byLine && stored.batch.empty() &&
          handlingOf(c, storedProduct, false) == StockHandling::Serials) {
        refusal = kLineKeptBySerials;
        focus = "Model";
      }
      if (refusal.empty() && !stored.challanLine.empty() && stored.product != trimmed(in.product)) {
        refusal = kChallanKeepsProduct;
        focus = "Model";
      }
    }
    // Of the stored line, what the new one takes its place of: the same
    // product and pack (and batch, on a medical line), else nothing.
    const bool sameGoods = !add && stored.product == trimmed(in.product) && stored.pack == trimmed(in.pack) &&
                           (!rules.freeGoods || stored.batch == trimmed(in.batch));
    const Decimal storedMoved = Decimal::ofNumber(stored.qty) + (rules.freeGoods ? stored.qtyf : Decimal());

    // The challan line the line bills, read again under the lock: an
    // added line names it, an edited one keeps the one it was made from.
    // (A product kept per serial bills its challan through its serial rows.)
    const std::string challanLine = c.kind != DocumentKind::SLI || serialsCaptured(c, product, rules.byLine) ? std::string()
                                    : add ? trimmed(in.challanLine)
                                          : stored.challanLine;
    engine::Table* challan = challanLine.empty() ? nullptr : session.workspace().byAlias("topenl");
    std::string challanBatch;
    if (refusal.empty() && !challanLine.empty()) {
      if (challan == nullptr || !rows::find(*challan, {{"eunq", challanLine}}, "eunq") ||
          challan->trimmed("f_mprd") != trimmed(in.product) || (add && challan->logical("bill"))) {
        refusal = kChallanNotDue;
        focus = "Model";
      } else {
        std::string agent;
        if (engine::Table* header = session.workspace().byAlias(c.invflh);
            header != nullptr && rows::find(*header, {{"unq", unq}}, "unq") && header->hasField("f_magt"))
          agent = header->trimmed("f_magt");
        // The challan's charged and free goods are both due to invoices.
        Decimal due = inv::challanDue(decimalOf(*challan, "qty"), decimalOf(*challan, "qtyf"),
                                      decimalOf(*challan, "sqty"))
                          .total();
        if (!add) due = due + storedMoved;  // what this line billed is due to it again
        // Only a challan of the working branch is billed here.
        const bool otherBranch = add && !inv::billedAtWorkingBranch(session, challan->record().text("f_mbrnch"));
        if ((!agent.empty() && add && challan->trimmed("f_magt") != agent) || otherBranch) {
          refusal = kChallanNotDue;
          focus = "Model";
        } else if (moved > due) {
          refusal = std::string(kChallanOverDue) + " (Due : " + shown(due) + ")";
          focus = "Qty";
        }
        challanBatch = challan->trimmed("f_mbatch");
      }
    }

    // The batch of a medical line: one of the product and pack, read under
    // the lock for its stock, text and expiry. A line made from a challan
    // names the challan's batch, whose stock the challan moved.
    const std::string batchCode = !challanBatch.empty() ? challanBatch : trimmed(in.batch);
    std::string batchText, batchExpiry;
    double batchStock = 0;
    if (refusal.empty() && rules.freeGoods) {
      engine::Table& batches = requireTable(session, "BATCH");
      if (!rows::find(batches, {{"code", batchCode}}, "code") || batches.trimmed("f_mprd") != trimmed(in.product) ||
          batches.trimmed("f_mpack") != trimmed(in.pack)) {
        // The batch check's own message and focus where the rules give one.
        refusal = "Error in Batch name ";
        focus = "Batch";
        for (const LineVariantRules::Check& k : rules.checks)
          if (k.field == LineVariantRules::Field::Batch) {
            refusal = k.message;
            focus = k.focus;
          }
      } else {
        batchText = std::string(engine::trim(batches.record().text("batch")));
        batchExpiry = batches.hasField("expiry") ? batches.trimmed("expiry") : std::string();
        batchStock = batches.number("qty");
      }
    }

    // The challan serial rows a new invoice line of a product kept per
    // serial is made from, read again under the lock: each unbilled, of this
    // product and salesman, picked once, together the line's quantity.
    std::vector<ChallanSerialPick> serialPicks;
    if (refusal.empty() && add && c.kind == DocumentKind::SLI && serialsCaptured(c, product, rules.byLine) &&
        !in.challanSerials.empty()) {
      std::string pickRefusal, pickFocus;
      serialPicks = readChallanSerials(session, c, unq, in, pickRefusal, pickFocus);
      if (!pickRefusal.empty()) {
        refusal = pickRefusal;
        focus = pickFocus;
        serialPicks.clear();
      }
    }
    for (const ChallanSerialPick& p : serialPicks) pickedQty = pickedQty + p.due;

    // 2. The stock check, in minor units of the line's pack.
    // A line made from a challan takes nothing more from stock, nor do the
    // challan serials a line is made from.
    if (refusal.empty() && challanLine.empty() && rules.stockCheck &&
        underStockCheck(book, product.service, product.etop) && !company.NEG_STOCK) {
      double need = minorUnits(session, (moved - pickedQty).toNumber(), in.product, in.pack, in.unit);
      if (sameGoods) need -= minorUnits(session, storedMoved.toNumber(), stored.product, stored.pack, stored.unit);
      // A product kept per serial is measured against its branch stock (a
      // batch row of it is one serial).
      const bool byBatch = rules.freeGoods && !product.lotwise;
      const double stock = minorUnits(session, byBatch ? batchStock : branchPackStock(session, in.product, in.pack),
                                      in.product, in.pack, kBaseUnitCode);
      if (need > 0 && need > stock + 1e-9) {
        // The refusal says what the line may take: the branch's (or the
        // batch's) stock, and on an edit of the same goods what the line
        // holds now, in the pack's stock notation as "Stock :" shows it.
        double mayTake = stock;
        if (sameGoods) mayTake += minorUnits(session, storedMoved.toNumber(), stored.product, stored.pack, stored.unit);
        refusal = stockRefusal(stkConvCalc(session, mayTake, engine::Value(std::string(in.product)),
                                           engine::Value(std::string(in.pack)), engine::Value(std::string(kBaseUnitCode)),
                                           false, engine::Value(0), engine::Value(""), false, true));
        focus = "Qty";
      }
    }

    std::string priceRow = trimmed(in.priceRow);
    // The rate change: adding, against the chosen price row's sale price
    // (0 without one); editing, against the rate the line stored.
    RateChange change;
    if (logsRate) {
      Decimal reference = storedRate;
      if (add) {
        reference = Decimal();
        engine::Table& prices = requireTable(session, "rate");
        if (!priceRow.empty() && rows::find(prices, {{"code", priceRow}}, "code"))
          reference = decimalOf(prices, "sprice");
      }
      change = rateChange(reference, Decimal::ofNumber(in.rate));
      if (refusal.empty() && change.changed() && session.workspace().byAlias("trtlog") == nullptr)
        refusal = "The rate change log trtlog cannot be opened";
    }
    if (refusal.empty()) {
      // 3. The price row of an unpriced line.
      engine::Table& prices = requireTable(session, "rate");
      const bool priced = rules.priceRowOfPack
                              ? rows::find(prices, {{"f_mprd", in.product}, {"f_mpack", in.pack}}, "date")
                              : rows::find(prices, {{"f_mprd", in.product}});
      if (priceRow.empty() && !priced) {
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
                                        {"f_mcmpny", lineMake},
                                        {"f_mstcat", product.category}};
          if (rules.priceRowOfPack) row.push_back({"f_mpack", trimmed(in.pack)});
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
      if (!add && stored.challanLine.empty() && lineMovesStock(c, storedProduct, rules.byLine)) {
        estkeff(session, eunq, -1, effectBasis(rules));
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
          {"f_mpack", trimmed(in.pack)},   {"f_mstcat", lineCategory},   {"f_mcmpny", lineMake},
          {"f_mrate", priceRow},           {"tdisctype", in.tdisctype},  {"tdisc", in.tdisc},
          {"tdiscamt", tdiscamt},          {"schtype", in.schtype},      {"sch", in.sch},
          {"schamt", schamt},              {"amt", amt},                 {"netrate", in.netrate},
          {"qty", rules.returnLine ? -qty : qty}, {"rate", in.rate},     {"ttype", ttype},
          {"eamt", product.etop ? in.netrate : 0.0}};
      if (rules.parts ? c.kind == DocumentKind::PUR : purchaseOrOpening(c))
        values.insert(values.end(), {{"plst", in.plst}, {"pcst", in.pcst}});
      if (!rules.parts && (c.kind == DocumentKind::SLI || c.kind == DocumentKind::PUR))
        values.push_back({"addcess", in.addcess});
      if (rules.serviceCall && isSalesBook(book)) {
        // Where the call boxes are hidden (stock and rental issues) the line
        // carries an empty call and today.
        const bool typed = callBoxesShown(c.kind);
        values.insert(values.end(),
                      {{"callno", typed ? trimmed(in.callno) : std::string()},
                       {"calldate", typed ? Date::fromTyped(in.callDate).stored() : todayStored()}});
      }
      if (rules.grossRate)
        values.insert(values.end(), {{"lrate", engine::Value(in.lrate.rounded(2).text())},
                                     {"cdrate", engine::Value(in.cdrate.rounded(2).text())}});
      if (rules.parts && in.remark) values.push_back({"desa", *in.remark});
      if (rules.freeGoods)
        values.insert(values.end(), {{"qtyf", engine::Value((rules.returnLine ? -qtyf : qtyf).text())},
                                     {"f_mbatch", batchCode},
                                     {"batch", batchText},
                                     {"mrp", engine::Value(magnitude(in.mrp).text())},
                                     {"expiry", batchExpiry}});
      if (rules.weights)
        values.insert(values.end(), {{"weight", engine::Value(weight.text())},
                                     {"unitwt", engine::Value(magnitude(in.unitwt).text())}});
      if (rules.taxBasis) values.push_back({"vaton", product.vaton == 0 ? 1 : product.vaton});
      if (rules.returnLine) values.push_back({"damt", engine::Value(damt.text())});
      if (rules.lessAmounts)
        values.insert(values.end(), {{"schless", engine::Value(in.schless.text())},
                                     {"rcvless", engine::Value(in.rcvless.text())}});
      if (add && !challanLine.empty())
        values.insert(values.end(), {{"bnunq", challanLine}, {"cheunq", challanLine}});
      if (rules.returnLine && !trimmed(in.returnBillNo).empty()) {
        values.insert(values.end(), {{"sr_bn", trimmed(in.returnBillNo).substr(0, 10)},
                                     {"sr_bndt", trimmed(in.returnBillDate).substr(0, 8)},
                                     {"sr_amt", engine::Value(in.returnBillAmt.text())},
                                     {"sr_tax", engine::Value(in.returnBillTax.text())}});
        if (in.returnDescription) values.push_back({"desa", trimmed(*in.returnDescription).substr(0, 50)});
      }
      if (!serialPicks.empty())
        values.insert(values.end(), {{"bnunq", serialPicks.front().line}, {"cheunq", serialPicks.front().line}});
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
      // 7. Its effect applied; a line made from a challan bills the
      // challan line instead.
      if (!challanLine.empty()) {
        if (!rows::find(*challan, {{"eunq", challanLine}}, "eunq")) throw std::logic_error("challan line vanished");
        Decimal billed = decimalOf(*challan, "sqty") + moved;
        if (!add) billed = billed - storedMoved;
        // Billed once its free goods are billed too: else they would
        // come back into stock with neither the challan nor an invoice out.
        challan->replace(
            {{"sqty", engine::Value(billed.text())},
             {"bill", engine::Value(billed >= decimalOf(*challan, "qty") + decimalOf(*challan, "qtyf"))}});
        challan->flush();
      } else if (lineMovesStock(c, product, rules.byLine)) {
        estkeff(session, eunq, 1, effectBasis(rules));
        if (rules.batchEffect) estkeffBch(session, eunq, 1);
      }
      // The challan serials become the line's serial rows.
      if (!serialPicks.empty()) billChallanSerials(session, c, unq, eunq, serialPicks);
      // 8. The piece weights of the line replaced by the grid's rows.
      if (!rules.pieceWeightTable.empty())
        if (engine::Table* pieces = session.workspace().byAlias(rules.pieceWeightTable)) {
          for (std::uint32_t r : rows::findAll(*pieces, {{"unq", unq}, {"eunq", eunq}})) {
            pieces->go(r);
            pieces->deleteRecord();
          }
          for (const PieceWeight& p : storedPieces(in.pieces))
            pieces->appendRecord({{"unq", unq},
                                  {"eunq", eunq},
                                  {"f_mprd", trimmed(in.product)},
                                  {"pcs", engine::Value(p.pcs.text())},
                                  {"weight", engine::Value(p.weight.text())}});
          pieces->flush();
        }
      // 9. The changed rate logged, once the line is there.
      if (logsRate && change.changed()) appendRateChange(session, c, unq, trimmed(in.product), change);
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
  if (serialsCaptured(c, product, rules.byLine)) {
    if (!add) {
      LineLocks locks(session, c, LineLocks::Scope::LineOnly, "");
      if (!locks.cancelled()) copyLineIntoDetails(session, c, eunq);
    }
    // Serials the challan picks already fill need no capture.
    const bool filled = !in.challanSerials.empty() && pickedQty.toNumber() >= result.expectedSerials;
    if (handOffs.serials && !filled) {
      result.serialCapture = true;
      handOffs.serials(session, c, unq, eunq, result.expectedSerials);
    }
    LineLocks locks(session, c, LineLocks::Scope::LineOnly, "");
    if (!locks.cancelled()) copyLineIntoDetails(session, c, eunq);
  }

  // 10. A party return: the link to the sales bill it returns (the note's
  // stored kind decides, in the hand-off).
  if (rules.billLink && handOffs.billLink) handOffs.billLink(session, c, unq, eunq, trimmed(in.product));

  // 11. The item limit.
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

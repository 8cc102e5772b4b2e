/*
 * Checks, proposes and stores a vehicle of the register, and can book it as one piece on an
 * opening-stock bill. pdiBoxValue turns typed text into the form a field keeps; proposeVehicle and
 * proposeBill read defaults for a new entry from stored rows. savePdiVehicle first validates and
 * asks its question without holding locks, then repeats the duplicate check under them and writes
 * the register row, the bill's header, line and detail, and the stock effect. Those writes share
 * one engine::Unit, so a refusal or a cancelled lock rolls them back together.
 */
#include "programs/lines/pdi_entry.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "lib/stock_effect.h"
#include "programs/inv/document_context.h"
#include "programs/inv/document_save.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/vehicle_register.h"
#include "programs/masters/serials.h"

namespace orv::programs::lines {

namespace {

using engine::trim;
using engine::trimmed;
using Values = std::vector<std::pair<std::string, engine::Value>>;

// The cast to unsigned char matters: std::toupper is undefined for negative values, which a plain
// char above 127 can be.
std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  return s;
}

// An empty string is not a number here, although all_of alone would accept it.
bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; });
}

// These texts serve both as the end of an "Error in ..." message and as the focus name returned to
// the caller, so they must match the names used in the literal refusals below.
const char* boxName(PdiBox box) {
  switch (box) {
    case PdiBox::PdiNo: return "PDI No";
    case PdiBox::PdiDate: return "PDI Date";
    case PdiBox::Chassis: return "Chessis No";
    case PdiBox::Engine: return "Engine No.";
    case PdiBox::Colour: return "Colour";
    case PdiBox::Model: return "Model";
    case PdiBox::MfgYear: return "MFG Year";
    case PdiBox::Battery: return "Battery";
    case PdiBox::Key: return "Key No.";
    case PdiBox::BillNo: return "Bill No.";
    case PdiBox::BillDate: return "Bill Date";
    case PdiBox::Rate: return "Rate";
  }
  return "";
}

// A message for the user together with the name of the box the caller should return to.
struct Refusal {
  std::string message, focus;
};

void refuse(Session& session, const Refusal& r) {
  session.ui().message(r.message, "ORV::Error", MsgIcon::Stop, MsgButtons::Ok);
}

// Compares PDI numbers as whole numbers, so a stored "007" and a typed "7" are the same.
long long pdiNumberOf(const engine::Record& r) { return Decimal::ofStored(trimmed(r.text("pdino"))).rounded(0).units(); }

// Another vehicle (not `self`) that already has the PDI number in the open
// year, or the chassis with the same product and make.
std::optional<Refusal> duplicateOf(Session& session, const PdiVehicle& v, const std::string& self) {
  // Expects values already passed through pdiBoxValue: stoll would throw on a number with other
  // characters in it. For an added vehicle `self` is blank.
  data::CompanyGlobals& company = data::companyGlobals(session);
  const std::string from = trimmed(company.dtbegfyr), to = trimmed(company.dtendfyr);
  const long long number = v.pdiNo.empty() ? 0 : std::stoll(v.pdiNo);
  const std::string chassis = masters::serialCompareText(v.chassis);
  engine::Table& batches = requireTable(session, "BATCH");
  engine::TablePlace keep(batches);
  batches.setOrder("");
  bool sameNumber = false, sameChassis = false;
  // The whole table is read before deciding, so a clash of numbers is reported ahead of a clash of
  // chassis whichever row comes first.
  for (batches.goTop(); !batches.eof(); batches.skip()) {
    const engine::Record r = batches.record();
    if (r.trimmed("code") == self) continue;
    // A blank or zero number is never a duplicate, so many vehicles may go without one.
    if (number > 0 && pdiNumberOf(r) == number) {
      const std::string d = r.trimmed("pdidate");
      // It is the other vehicle's date that must lie in the open year; one without a date does not
      // clash. Both ends of the year are included, and a blank end leaves that side open.
      if (!d.empty() && (from.empty() || d >= from) && (to.empty() || d <= to)) sameNumber = true;
    }
    if (r.trimmed("f_mprd") == v.product && r.trimmed("f_mcmpny") == v.make &&
        masters::serialCompareText(r.text("batch")) == chassis)
      sameChassis = true;
  }
  if (sameNumber) return Refusal{kPdiDuplicateNo, "PDI No"};
  if (sameChassis) return Refusal{kPdiDuplicateChassis, "Chessis No"};
  return std::nullopt;
}

// The opening-stock header of the party, bill number and date, all equal.
std::optional<std::string> findBill(Session& session, const PdiBill& b) {
  // The match is exact, so the bill number has to be in the upper-case form pdiBoxValue gives it
  // and the date in stored form.
  engine::Table& headers = requireTable(session, "tpurh");
  engine::TablePlace keep(headers);
  headers.setOrder("");
  for (headers.goTop(); !headers.eof(); headers.skip()) {
    const engine::Record r = headers.record();
    if (r.trimmed("f_mbook") == "POB" && r.trimmed("f_mas") == b.party && r.trimmed("bn") == b.billNo &&
        r.date("bdate") == b.billDate)
      return r.trimmed("unq");
  }
  return std::nullopt;
}

// The field names often differ from what they hold: the engine goes to rsn, the colour to make,
// the battery and key to ofadd1 and ofadd2. The make itself is f_mcmpny. A blank PDI number is
// stored as 0, which duplicateOf ignores.
Values vehicleValues(const PdiVehicle& v, const std::string& pack) {
  return {{"pdino", engine::Value(v.pdiNo.empty() ? std::string("0") : v.pdiNo)},
          {"pdidate", v.pdiDate},
          {"batch", v.chassis},
          {"rsn", v.engine},
          {"make", v.colour},
          {"model", v.model},
          {"date", v.mfg},
          {"ofadd1", v.battery},
          {"ofadd2", v.key},
          {"f_mpack", pack},
          {"f_mprd", v.product},
          {"f_mcmpny", v.make},
          {"f_mgdwn", v.godown}};
}

// The first record in the table without an index order, or blank when the table is not open or is
// empty.
std::string firstPack(Session& session) {
  engine::Table* packs = session.workspace().byAlias("mpack");
  if (packs == nullptr) return "";
  engine::TablePlace keep(*packs);
  packs->setOrder("");
  packs->goTop();
  return packs->eof() ? std::string() : packs->trimmed("code");
}

}  // namespace

// ---- boxes

int pdiBoxWidth(PdiBox box) {
  // Zero stands for boxes without a width of their own; pdiBoxValue checks those in their own
  // cases and does not reach the width test with them.
  switch (box) {
    case PdiBox::Chassis:
    case PdiBox::Engine: return 30;
    case PdiBox::Colour:
    case PdiBox::Model:
    case PdiBox::Battery:
    case PdiBox::Key: return 15;
    case PdiBox::BillNo: return 10;
    default: return 0;
  }
}

// Returns nullopt for refused text, while an empty string is an accepted blank. Text is trimmed
// and upper-cased before it is tested, so lengths count without outer blanks.
std::optional<std::string> pdiBoxValue(PdiBox box, std::string_view typed) {
  std::string t = upper(trimmed(typed));
  switch (box) {
    case PdiBox::MfgYear: {
      if (t.empty() || t == "/") return std::string();
      // Two digits, a slash and four digits: "02/2024" is kept, "2/2024" is refused for its length
      // and "13/2024" for its month. The digit tests come first so that stoi cannot throw.
      if (t.size() != 7 || t[2] != '/' || !allDigits(t.substr(0, 2)) || !allDigits(t.substr(3))) return std::nullopt;
      const int month = std::stoi(t.substr(0, 2));
      if (month < 1 || month > 12 || std::stoi(t.substr(3)) < 1900) return std::nullopt;
      return t;
    }
    case PdiBox::PdiNo:
      if (t.empty()) return t;
      // The length is tested before leading zeros go: "000123" becomes "123", but "0000123" has
      // seven digits and is refused.
      if (!allDigits(t) || t.size() > 6) return std::nullopt;
      return std::to_string(std::stoll(t));
    case PdiBox::PdiDate:
    case PdiBox::BillDate: {
      if (t.empty() || t == "/  /" || t == "//") return std::string();
      // Takes a date as typed and returns the stored form. Values already in stored form do not go
      // through here; the save checks them with Date::fromStored.
      const Date d = Date::fromTyped(t);
      if (d.empty()) return std::nullopt;
      return d.stored();
    }
    case PdiBox::Rate: {
      if (t.empty()) return std::string("0");
      const std::optional<Decimal> d = Decimal::parse(t);
      // More than two decimals are refused, not rounded: 12.345 differs from its rounded value.
      // Zero is allowed, and 999999.99 is the highest rate.
      if (!d || d->negative() || d->rounded(2) != *d || *d > *Decimal::parse("999999.99")) return std::nullopt;
      return d->text();
    }
    default:
      if (static_cast<int>(t.size()) > pdiBoxWidth(box)) return std::nullopt;
      return t;
  }
}

// ---- proposals

PdiProposal proposeVehicle(Session& session) {
  // Looks at the vehicles of every year: the number is one above the highest, so an empty register
  // gives 1, and the date is the latest stored one, or blank.
  PdiProposal p;
  engine::Table& batches = requireTable(session, "BATCH");
  engine::TablePlace keep(batches);
  batches.setOrder("");
  long long highest = 0;
  for (batches.goTop(); !batches.eof(); batches.skip()) {
    const engine::Record r = batches.record();
    highest = std::max(highest, pdiNumberOf(r));
    const std::string d = r.trimmed("pdidate");
    if (d > p.pdiDate) p.pdiDate = d;
  }
  p.pdiNo = highest + 1;
  return p;
}

// Offers the bill of the line with the greatest eunq, compared as text; a blank product considers
// all lines. With no matching line, `found` stays false.
ProposedBill proposeBill(Session& session, std::string_view productView) {
  ProposedBill out;
  const std::string product = trimmed(productView);
  engine::Table& lines = requireTable(session, "tpurl");
  std::string best;
  std::uint32_t at = 0;
  {
    engine::TablePlace keep(lines);
    lines.setOrder("");
    for (lines.goTop(); !lines.eof(); lines.skip()) {
      const engine::Record r = lines.record();
      if (!product.empty() && r.trimmed("f_mprd") != product) continue;
      const std::string e = r.trimmed("eunq");
      // Record numbers start at 1, so at == 0 means nothing is chosen yet, and the first match is
      // taken even if its eunq is blank.
      if (e > best || at == 0) best = e, at = r.recno();
    }
    if (at == 0) return out;
    lines.go(at);
    out.found = true;
    out.bill.rate = Decimal::ofStored(lines.trimmed("rate"));
    out.bill.category = lines.trimmed("f_mstcat");
    out.bill.party = lines.trimmed("f_mas");
    out.bill.billNo = lines.trimmed("bn");
    const std::string unq = lines.trimmed("unq");
    engine::Table& headers = requireTable(session, "tpurh");
    engine::TablePlace keepHeader(headers);
    // The header's party and number replace the line's copies. Without a header those copies stand
    // and the bill date stays blank.
    if (rows::find(headers, {{"unq", unq}}, "unq")) {
      out.bill.party = headers.trimmed("f_mas");
      out.bill.billNo = headers.trimmed("bn");
      out.bill.billDate = headers.date("bdate");
      if (out.bill.billDate.empty()) out.bill.billDate = headers.trimmed("date");
    }
  }
  return out;
}

// Among the units allowed for the product and pack, picks the one whose name sorts first and
// returns its code. Units absent from ucmas are passed over, and `any` lets the first one in
// because no name sorts below a blank bestName.
std::string firstUnitOf(Session& session, std::string_view product, std::string_view pack) {
  engine::Table* allowed = session.workspace().byAlias("mprdu");
  engine::Table* units = session.workspace().byAlias("ucmas");
  if (allowed == nullptr || units == nullptr) return "";
  std::string bestName, bestCode;
  bool any = false;
  engine::TablePlace keep(*allowed);
  for (std::uint32_t r : rows::findAll(*allowed, {{"code", trimmed(product)}, {"f_mpack", trimmed(pack)}})) {
    allowed->go(r);
    const std::string unit = allowed->trimmed("f_ucmas");
    engine::TablePlace keepUnits(*units);
    if (!rows::find(*units, {{"code", unit}}, "code")) continue;
    const std::string name = units->trimmed("name");
    if (!any || name < bestName) bestName = name, bestCode = unit, any = true;
  }
  return bestCode;
}

// ---- the save

PdiSaveResult savePdiVehicle(Session& session, const PdiVehicle& typed, bool add, const PdiBill* billIn,
                             const LineHandOffs& handOffs) {
  PdiSaveResult result;
  data::CompanyGlobals& company = data::companyGlobals(session);
  // Shows the refusal and returns the result with the box to go to; `saved` is still false at each
  // place that uses it.
  const auto fail = [&](const Refusal& r) {
    refuse(session, r);
    result.focus = r.focus;
    return result;
  };
  // 1. What was typed, box by box, as the boxes keep it.
  PdiVehicle v = typed;
  v.code = trimmed(v.code);
  v.make = trimmed(v.make), v.product = trimmed(v.product), v.godown = trimmed(v.godown);
  // Pointers into v, so the loop below rewrites the vehicle itself and all later steps see the
  // kept form, not the typed one.
  const struct {
    PdiBox box;
    std::string* text;
  } boxes[] = {{PdiBox::PdiNo, &v.pdiNo},     {PdiBox::Chassis, &v.chassis}, {PdiBox::Engine, &v.engine},
               {PdiBox::Colour, &v.colour},   {PdiBox::Model, &v.model},     {PdiBox::MfgYear, &v.mfg},
               {PdiBox::Battery, &v.battery}, {PdiBox::Key, &v.key}};
  // The required boxes are tested before the loop because pdiBoxValue accepts a blank chassis or
  // engine.
  if (v.make.empty()) return fail({"Error in Make List", "Make"});
  if (v.product.empty()) return fail({"Error in Model List", "Model"});
  if (trimmed(v.chassis).empty()) return fail({"Error in Chassis Number", "Chessis No"});
  // The engine number is compulsory only for business type 4; for others it may stay blank.
  if (static_cast<int>(company.BUSSTYPE) == 4 && trimmed(v.engine).empty())
    return fail({"Error in Engine Number", "Engine No."});
  for (const auto& b : boxes) {
    const std::optional<std::string> kept = pdiBoxValue(b.box, *b.text);
    if (!kept) return fail({std::string("Error in ") + boxName(b.box), boxName(b.box)});
    *b.text = *kept;
  }
  if (!trimmed(v.pdiDate).empty() && Date::fromStored(trimmed(v.pdiDate)).empty())
    return fail({"Error in PDI Date", "PDI Date"});
  v.pdiDate = trimmed(v.pdiDate);
  {
    engine::Table& prd = requireTable(session, "prd");
    engine::TablePlace keep(prd);
    // The product must exist and belong to the chosen make, or the register row would hold a pair
    // the product master does not have.
    if (!rows::find(prd, {{"code", v.product}}, "code") || prd.trimmed("f_mcmpny") != v.make)
      return fail({"Error in Model List", "Model"});
  }
  std::string oldProduct;
  // The old product has to be read before the row is replaced; step 4 compares it with the new
  // one.
  if (!add) {
    engine::Table& batches = requireTable(session, "BATCH");
    engine::TablePlace keep(batches);
    if (!rows::find(batches, {{"code", v.code}}, "code")) throw std::logic_error("vehicle " + v.code + " is not stored");
    oldProduct = batches.trimmed("f_mprd");
  }
  PdiBill bill;
  // A changed vehicle is never booked again, and a blank bill number means the vehicle is stored
  // without a bill.
  const bool booking = add && billIn != nullptr && !trimmed(billIn->billNo).empty();
  if (booking) {
    bill = *billIn;
    bill.party = trimmed(bill.party), bill.category = trimmed(bill.category), bill.billDate = trimmed(bill.billDate);
    const std::optional<std::string> no = pdiBoxValue(PdiBox::BillNo, bill.billNo);
    if (!no) return fail({"Error in Bill No.", "Bill No."});
    bill.billNo = *no;
    if (bill.party.empty()) return fail({"Error in Party", "Party"});
    if (bill.billDate.empty() || Date::fromStored(bill.billDate).empty()) return fail({"Error in Bill Date", "Bill Date"});
    if (bill.category.empty()) return fail({"Error in Tax Type", "Tax Type"});
    if (!pdiBoxValue(PdiBox::Rate, bill.rate.text())) return fail({"Error in Rate", "Rate"});
  }
  // An early check, so that the user hears of a duplicate before any question or lock.
  if (const std::optional<Refusal> d = duplicateOf(session, v, add ? std::string() : v.code)) return fail(*d);
  if (!data::getrights(session, company.usercd, kRegisterMenu, add ? "136" : "146")) return result;

  // 2. The one question, before any lock.
  bool makeBill = false;
  // Asked only when the bill does not exist yet; a vehicle for an existing bill joins it unasked.
  // After a "no" the vehicle is still saved, just without a line.
  if (booking && !findBill(session, bill))
    makeBill = session.ui().question(kPdiBillQuestion, "ORV:alert", false);

  const std::string pack = firstPack(session);
  const inv::DocumentContext opening = inv::routeDocument(session, inv::DocumentKind::POB, "POB", kRegisterMenu);
  std::optional<Refusal> refusal;
  engine::Unit unit(requireTable(session, "BATCH"));
  try {
    // 3. Under the locks: the bill's family and the stock tables for a
    // booking (the serial master among them), else the serial master.
    std::optional<inv::StockFamilyScope> family;
    // Optionals, so that either path takes just the locks it needs. They end with this try block,
    // in reverse order, before step 4 and the totals run.
    std::optional<LineLocks> familyLocks;
    std::optional<TableLock> batchLock;
    if (booking) {
      family.emplace(session, opening);
      familyLocks.emplace(session, opening, LineLocks::Scope::LineAndStock, "");
      // This lock reports a cancelled wait by a flag; a LockCancelled thrown by another call in
      // the block is caught below.
      if (familyLocks->cancelled()) {
        unit.rollback();
        return result;
      }
    } else {
      batchLock.emplace(session, requireTable(session, "BATCH"));
    }
    engine::Table& batches = requireTable(session, "BATCH");
    // Repeated under the locks, because another user may have stored the same number or chassis
    // since the first check.
    refusal = duplicateOf(session, v, add ? std::string() : v.code);
    std::string code = v.code;
    if (!refusal && add) {
      const std::optional<std::string> next = drawKey(batches, "code", 9);
      if (!next) refusal = Refusal{"No more codes are free in " + batches.name(), "Chessis No"};
      else {
        code = *next;
        // Appends just the key fields; the replace below then writes the remaining values by one
        // path for added and changed vehicles alike.
        batches.appendRecord({{"code", code}, {"f_mprd", v.product}, {"f_mcmpny", v.make}});
      }
    }
    if (!refusal) {
      if (!rows::find(batches, {{"code", code}}, "code")) throw std::logic_error("vehicle " + code + " vanished");
      batches.replace(vehicleValues(v, pack));
      batches.flush();
      result.code = code;
    }
    if (!refusal && booking) {
      engine::Table& headers = requireTable(session, opening.invflh);
      engine::Table& lines = requireTable(session, opening.invfll);
      engine::Table& details = requireTable(session, opening.invflld);
      // Looked up again under the locks: a bill made by someone else since the question is joined
      // instead of being made twice.
      std::optional<std::string> unq = findBill(session, bill);
      if (!unq && makeBill) {
        unq = drawKey(headers, "unq", 6);
        if (!unq) refusal = Refusal{"No more codes are free in " + headers.name(), "Bill No."};
        else {
          // OUT OF STATE by the supplier's GSTIN, as the entry screen sets it.
          inv::HeaderEntry placed;
          // Only the party is filled in for this test, and a result that cannot be determined is
          // stored as not out of state.
          placed.party = bill.party;
          headers.appendRecord({{"unq", *unq},
                                {"f_mbook", "POB"},
                                {"outofst", inv::gstinOutOfState(session, placed).value_or(false)},
                                {"f_mas", bill.party},
                                {"bn", bill.billNo},
                                {"bdate", engine::Value::date(bill.billDate)},
                                {"date", bill.billDate},
                                {"cscr", 1},
                                {"f_mbrnch", session.globals().branchcode}});
          headers.flush();
          result.billMade = true;
        }
      }
      // With no bill found and none wanted, unq is empty and the vehicle is kept without line,
      // detail or stock effect.
      if (!refusal && unq) {
        std::string group;
        {
          engine::Table& prd = requireTable(session, "prd");
          engine::TablePlace keep(prd);
          if (rows::find(prd, {{"code", v.product}}, "code")) group = prd.trimmed("f_mgrp");
        }
        // Both keys are drawn before either row is appended, so running out of one refuses the
        // booking before a line is written.
        const std::optional<std::string> eunq = drawKey(lines, "eunq", 9);
        const std::optional<std::string> erunq = drawKey(details, "erunq", 10);
        if (!eunq || !erunq) {
          refusal = Refusal{"No more codes are free in " + (eunq ? details.name() : lines.name()), "Bill No."};
        } else {
          const std::string branch = session.globals().branchcode;
          // The quantity is 1, so the amount is the rate itself: a rate of 51000 gives an amount
          // of 51000.
          const engine::Value rate(bill.rate.text()), amount(Amount::of(bill.rate).text());
          lines.appendRecord({{"unq", *unq},         {"eunq", *eunq},        {"f_mprd", v.product},
                              {"f_mcmpny", v.make},  {"f_mbook", "POB"},     {"f_mas", bill.party},
                              {"f_mpack", pack},     {"qty", engine::Value("1")}, {"rate", rate},
                              {"amt", amount},       {"f_mstcat", bill.category},
                              {"f_ucmas", firstUnitOf(session, v.product, pack)},
                              {"f_mbrnch", branch},  {"f_mgrp", group},      {"bn", bill.billNo},
                              {"date", bill.billDate}});
          lines.flush();
          // The detail repeats the line's values and adds f_mbatch, the vehicle's code, which ties
          // the piece on the bill to its register row.
          Values detail = {{"unq", *unq},          {"eunq", *eunq},         {"erunq", *erunq},
                           {"f_mprd", v.product},  {"f_mcmpny", v.make},    {"f_mbook", "POB"},
                           {"f_mas", bill.party},  {"qty", engine::Value("1")}, {"rate", rate},
                           {"amt", amount},        {"f_mstcat", bill.category}, {"f_mbatch", code},
                           {"f_mbrnch", branch},   {"f_mgrp", group},       {"bn", bill.billNo},
                           {"date", bill.billDate}};
          if (details.hasField("batch")) detail.push_back({"batch", v.chassis});
          Values kept;
          for (auto& f : detail)
            if (details.hasField(f.first)) kept.push_back(std::move(f));
          // Only the fields this details table has are passed on, as the filter above drops the
          // others.
          details.appendRecord(kept);
          details.flush();
          // The vehicle in stock now, and linked to its bill.
          estkeff(session, *eunq, 1);
          // The row is found again by code instead of relying on the table's position after the
          // calls in between.
          if (rows::find(batches, {{"code", code}}, "code")) {
            batches.replace("purunq", engine::Value(*unq));
            batches.flush();
          }
          result.bill = *unq;
          result.line = *eunq;
          result.detail = *erunq;
        }
      }
    }
  } catch (const LockCancelled&) {
    // A fresh result is returned so that codes noted before the cancel do not pass for stored
    // ones.
    unit.rollback();
    return PdiSaveResult{};
  }
  if (refusal) {
    // Rolled back first, so the message does not wait on the user with changes still pending.
    unit.rollback();
    return fail(*refusal);
  }
  try {
    // 4. Another product: the vehicle's lines and details follow it.
    if (!add && oldProduct != v.product) {
      // A cancel in here also undoes the new product in the register row, so vehicle and lines do
      // not end up with different products.
      carryProductToTransactions(session, result.code);
      result.productCarried = true;
    }
  } catch (const LockCancelled&) {
    unit.rollback();
    return PdiSaveResult{};
  }
  // 5. The bill totalled once, in the same unit.
  if (!result.bill.empty() && handOffs.totals) handOffs.totals(session, opening, result.bill);
  // The totals come before the commit so that the new line and the bill's footer are stored
  // together. If the caller gave no totals function, the bill is not totalled here.
  unit.commit();
  result.saved = true;
  // Shown after the commit, so the unit is not held open while the user reads it.
  if (result.productCarried)
    session.ui().message("Old Records Update", "ORV:Error", MsgIcon::Question, MsgButtons::Ok);
  return result;
}

}  // namespace orv::programs::lines

/*
 * Builds the vehicle list and a small index of history rows in memory, answers lookups from them,
 * and carries out the writes that start from a listed vehicle. `build` has to run before `rowOf`
 * or `history`, since it fills the list, the record numbers and the transferred godowns they read.
 * A swap goes from a detail row's key through `swapFamily` and `readRow` to `offersFor`, which
 * makes the list shown to the user and is run again under the locks before anything is written.
 * Writes that change a line's vehicle or product take its stock effect back first and apply it
 * again afterwards. None of the writes touch the lists in memory, so a new `build` is needed to
 * see their result.
 */
#include "programs/lines/vehicle_register.h"

#include <algorithm>
#include <functional>
#include <set>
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
#include "programs/lines/line_locks.h"
#include "programs/lines/line_rules.h"
#include "programs/lines/serial_capture.h"
#include "programs/masters/serials.h"
#include "programs/stock/vehicle_place.h"

namespace orv::programs::lines {

namespace {

using engine::trim;
using engine::trimmed;
using inv::DocumentKind;

// A vehicle code as a number for the indexes (codes are nine digits; any
// other text is hashed).
std::uint64_t codeKey(std::string_view raw) {
  const std::string_view t = trim(raw);
  // Zero is kept for a blank code; callers test for it to skip rows that name no vehicle.
  if (t.empty()) return 0;
  std::uint64_t n = 0;
  for (char ch : t) {
    // The top bit keeps hashed keys apart from those of nine-digit codes, which end at 1000000000.
    if (ch < '0' || ch > '9') return std::hash<std::string_view>{}(t) | (1ULL << 63);
    n = n * 10 + static_cast<std::uint64_t>(ch - '0');
  }
  // The added 1 separates code 000000000 (key 1) from a blank (key 0). Leading zeros drop out, so
  // 000000012 and 12 both give 13.
  return n + 1;
}

// Trims before it cuts, so trailing blanks of the stored field don't use up the n characters:
// "AB/001234  " with n = 6 gives "001234". Shorter text comes back whole.
std::string lastChars(std::string_view s, std::size_t n) {
  const std::string t = trimmed(s);
  return t.size() <= n ? t : t.substr(t.size() - n);
}

std::string shortDate(std::string_view stored) {
  const Date d = Date::fromStored(trim(stored));
  if (d.empty()) return "";
  const std::string full = d.display();  // dd/mm/yyyy
  // Joins "dd/mm/" to the last two digits of the year, so 15/03/2024 becomes 15/03/24.
  return full.substr(0, 6) + full.substr(8, 2);
}

std::string padLeft(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::string quantityText(std::string_view stored) {
  const Decimal q = Decimal::ofStored(std::string(trim(stored)));
  // A whole quantity loses its decimals, so 12.00 becomes "   12"; one with a fraction keeps them.
  // Text longer than five characters is not cut.
  return padLeft(q.rounded(0) == q ? q.rounded(0).text() : q.text(), 5);
}

using Names = std::unordered_map<std::string, std::string>;

// code -> trimmed `field` of every row of the table under `alias` (empty
// when it is not open).
Names namesOf(Session& session, const char* alias, const char* keyField = "code", const char* field = "name") {
  Names out;
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return out;
  engine::TablePlace keep(*t);
  t->setOrder("");
  const int k = t->fieldIndex(keyField), n = t->fieldIndex(field);
  // A table without one of the two fields counts as having no names, so the columns stay blank and
  // the list still builds.
  if (k < 0 || n < 0) return out;
  out.reserve(t->recordCount());
  for (t->goTop(); !t->eof(); t->skip()) {
    const engine::Record r = t->record();
    // emplace keeps the first row when a code occurs twice; a later duplicate does not replace its
    // name.
    out.emplace(trimmed(r.raw(k)), trimmed(r.text(n)));
  }
  return out;
}

// These aliases have to match the `invflld` names in `swapFamily`, because the row keys a history
// hands out are looked up again through that table.
const char* detailAlias(HistoryKind k) {
  switch (k) {
    case HistoryKind::Purchase: return "tpurld";
    case HistoryKind::Sales: return "twsld";
    default: return "topnld";
  }
}

std::string nameIn(const Names& names, const std::string& code) {
  const auto it = names.find(code);
  return it == names.end() ? std::string() : it->second;
}

}  // namespace

// ---- the list

void VehicleRegister::build(Session& session, const RegisterFilter& filter) {
  // All three are emptied together: a record number or a godown left from an earlier build would
  // mix with the new index.
  rows_.clear();
  refs_.clear();
  movedTo_.clear();
  struct ProductRow {
    std::string name, make;
  };
  std::unordered_map<std::string, ProductRow> products;
  // With the product table not open the map stays empty, and the product test further down then
  // leaves every vehicle out of the list.
  if (engine::Table* prd = session.workspace().byAlias("prd")) {
    engine::TablePlace keep(*prd);
    prd->setOrder("");
    const int code = prd->fieldIndex("code"), name = prd->fieldIndex("name"), make = prd->fieldIndex("f_mcmpny");
    products.reserve(prd->recordCount());
    for (prd->goTop(); !prd->eof(); prd->skip()) {
      const engine::Record r = prd->record();
      products.emplace(trimmed(r.raw(code)), ProductRow{trimmed(r.text(name)), trimmed(r.raw(make))});
    }
  }
  const Names makes = namesOf(session, "cmp");
  const Names godowns = namesOf(session, "mgdwn");

  engine::Table& batches = requireTable(session, "BATCH");
  {
    engine::TablePlace keep(batches);
    batches.setOrder("");
    const int code = batches.fieldIndex("code"), pdino = batches.fieldIndex("pdino"),
              pdidate = batches.fieldIndex("pdidate"), product = batches.fieldIndex("f_mprd"),
              chassis = batches.fieldIndex("batch"), engineNo = batches.fieldIndex("rsn"),
              colour = batches.fieldIndex("make"), model = batches.fieldIndex("model"),
              godown = batches.fieldIndex("f_mgdwn"), mfg = batches.fieldIndex("date"),
              battery = batches.fieldIndex("ofadd1"), key = batches.fieldIndex("ofadd2");
    const std::string wantedProduct = trimmed(filter.product), wantedDate = trimmed(filter.date);
    rows_.reserve(batches.recordCount());
    for (batches.goTop(); !batches.eof(); batches.skip()) {
      const engine::Record r = batches.record();
      if (trim(r.raw(code)).empty()) continue;
      std::string prdCode = trimmed(r.raw(product));
      const auto p = products.find(prdCode);
      // A vehicle whose product is not in the product table is not listed at all, whatever the
      // filter says. Its history rows are still indexed below.
      if (p == products.end()) continue;
      if (filter.byModel && prdCode != wantedProduct) continue;
      std::string dateStored = trimmed(r.raw(pdidate));
      if (filter.byDate && dateStored != wantedDate) continue;
      RegisterRow row;
      row.code = trimmed(r.raw(code));
      // The number is kept beside its padded text so that sorting is numeric: 9 comes before 10,
      // and 12 is shown as "     12".
      row.pdiNumber = Decimal::ofStored(trimmed(r.raw(pdino))).rounded(0).units();
      row.pdiNo = padLeft(std::to_string(row.pdiNumber), 7);
      const Date d = Date::fromStored(dateStored);
      row.pdiDate = d.empty() ? std::string() : d.display();
      // Moved only after the filter and the display date have read it; the same goes for `prdCode`
      // below, while `p` points into `products` and stays valid.
      row.pdiDateStored = std::move(dateStored);
      row.productCode = std::move(prdCode);
      row.product = p->second.name;
      row.makeCode = p->second.make;
      row.make = nameIn(makes, p->second.make);
      row.chassis = trimmed(r.text(chassis));
      row.engine = trimmed(r.text(engineNo));
      row.colour = trimmed(r.text(colour));
      row.model = trimmed(r.text(model));
      row.godownCode = trimmed(r.raw(godown));
      row.godown = nameIn(godowns, row.godownCode);
      row.mfgYear = trimmed(r.text(mfg));
      row.battery = trimmed(r.text(battery));
      row.key = trimmed(r.text(key));
      rows_.push_back(std::move(row));
    }
  }
  const bool byNumber = filter.order == RegisterOrder::PdiNoWise;
  // Each order uses the other column to break ties, and vehicles equal in both keep the order of
  // the table scan. Stored dates are yyyymmdd text, so comparing them as text is chronological and
  // blank dates come first.
  std::stable_sort(rows_.begin(), rows_.end(), [byNumber](const RegisterRow& a, const RegisterRow& b) {
    if (byNumber) {
      if (a.pdiNumber != b.pdiNumber) return a.pdiNumber < b.pdiNumber;
      return a.pdiDateStored < b.pdiDateStored;
    }
    if (a.pdiDateStored != b.pdiDateStored) return a.pdiDateStored < b.pdiDateStored;
    return a.pdiNumber < b.pdiNumber;
  });

  // The histories' index: one pass over each detail table, by vehicle.
  for (HistoryKind k : {HistoryKind::Purchase, HistoryKind::Sales, HistoryKind::Challan}) {
    // This pass ignores the filter, so `history` also answers for a vehicle the current list
    // leaves out. A table that isn't open just adds nothing.
    engine::Table* t = session.workspace().byAlias(detailAlias(k));
    if (t == nullptr) continue;
    engine::TablePlace keep(*t);
    t->setOrder("");
    const int vehicle = t->fieldIndex("f_mbatch");
    if (vehicle < 0) continue;
    for (t->goTop(); !t->eof(); t->skip()) {
      const engine::Record r = t->record();
      const std::uint64_t key = codeKey(r.raw(vehicle));
      // Lines without a vehicle would otherwise all gather under key 0.
      if (key == 0) continue;
      refs_[key].push_back({r.recno(), static_cast<std::uint8_t>(k)});
    }
  }
  // The current godown of each vehicle a transfer moved: where it stands at
  // the end of the open year by the system's rule (stock/vehicle_place.h).
  std::string yearEnd = data::companyGlobals(session).dtendfyr;
  // A blank year end becomes the last day of 9999, so that the godown search still gets a date to
  // work up to.
  if (yearEnd.empty()) yearEnd = "99991231";
  // Only moved vehicles get an entry, which is how `history` tells a transferred vehicle from one
  // that stayed where it was.
  for (const stock::VehiclePlace& p : stock::vehiclePlaces(session, yearEnd))
    if (p.moved) movedTo_[codeKey(p.vehicle)] = p.godown;
}

// Linear search on the trimmed code. The index returned belongs to the current list and means
// nothing after the next `build`.
int VehicleRegister::rowOf(std::string_view code) const {
  const std::string c = trimmed(code);
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].code == c) return static_cast<int>(i);
  return -1;
}

// Goes straight to the record numbers saved by `build`, then checks each row before using it,
// because the tables may have changed since. Rows added after the build are missing until the next
// one.
VehicleHistory VehicleRegister::history(Session& session, std::string_view code) const {
  VehicleHistory out;
  const std::uint64_t key = codeKey(code);
  if (key == 0) return out;
  engine::Table* mas = session.workspace().byAlias("mas");
  // With the party table not open the names stay blank and the history rows are still returned.
  const auto partyName = [&](const std::string& party) {
    return mas == nullptr ? std::string() : rows::fieldByCode(*mas, party);
  };
  if (const auto it = refs_.find(key); it != refs_.end()) {
    for (const Ref& ref : it->second) {
      const HistoryKind k = static_cast<HistoryKind>(ref.kind);
      engine::Table* t = session.workspace().byAlias(detailAlias(k));
      // The table may have been closed, or become shorter than it was when indexed; going to such
      // a record number would be out of range.
      if (t == nullptr || ref.recno > t->recordCount()) continue;
      engine::TablePlace keep(*t);
      t->go(ref.recno);
      const engine::Record r = t->record();
      // A row deleted since the build, or given another vehicle by a swap, no longer belongs to
      // this history. The keys are compared in the form used for indexing.
      if (r.deleted() || codeKey(r.raw(r.table().fieldIndex("f_mbatch"))) != key) continue;
      HistoryRow h;
      h.erunq = r.trimmed("erunq");
      h.eunq = r.trimmed("eunq");
      h.unq = r.trimmed("unq");
      h.book = r.trimmed("f_mbook");
      h.product = r.trimmed("f_mprd");
      h.vehicle = r.trimmed("f_mbatch");
      h.dateStored = r.trimmed("date");
      h.date = shortDate(h.dateStored);
      h.qty = quantityText(r.text("qty"));
      h.party = partyName(r.trimmed("f_mas"));
      if (k == HistoryKind::Purchase) {
        h.bill = lastChars(r.text("bn"), 10);
        // Gives a row without a bill number some visible text in the list.
        if (h.bill.empty()) h.bill = "BILL NO";
        out.purchases.push_back(h);
      } else if (k == HistoryKind::Sales) {
        h.bill = lastChars(r.text("bn"), 6);
        if (h.bill.empty()) h.bill = "BILL NO";
        out.sales.push_back(h);
      } else {
        // The challan number is stored in the header, so it is fetched through the row's `unq`;
        // without a matching header the number stays blank.
        if (engine::Table* headers = session.workspace().byAlias("topenh")) {
          engine::TablePlace keepHeader(*headers);
          if (rows::find(*headers, {{"unq", h.unq}}, "unq")) h.bill = trimmed(headers->text("psno"));
        }
        out.challans.push_back(h);
      }
    }
  }
  // Rows were indexed in scan order, so the stable sort keeps that order among rows of one date.
  for (std::vector<HistoryRow>* list : {&out.purchases, &out.sales, &out.challans})
    std::stable_sort(list->begin(), list->end(),
                     [](const HistoryRow& a, const HistoryRow& b) { return a.dateStored < b.dateStored; });
  // The godown code comes from the last build, but its name is read now. A code missing from the
  // godown table leaves the name blank.
  if (const auto it = movedTo_.find(key); it != movedTo_.end()) {
    if (engine::Table* g = session.workspace().byAlias("mgdwn")) {
      engine::TablePlace keepGodown(*g);
      if (rows::find(*g, {{"code", it->second}}, "code")) out.currentGodown = g->trimmed("name");
    }
  }
  return out;
}

namespace {

std::vector<CodeName> byName(Session& session, const char* alias, const std::function<bool(const engine::Record&)>& keep) {
  std::vector<CodeName> out;
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return out;
  engine::TablePlace place(*t);
  t->setOrder("");
  for (t->goTop(); !t->eof(); t->skip()) {
    const engine::Record r = t->record();
    // An empty function, as the makes and godowns lists pass, lets every row through.
    if (keep && !keep(r)) continue;
    out.emplace_back(r.trimmed("code"), r.trimmed("name"));
  }
  std::stable_sort(out.begin(), out.end(), [](const CodeName& a, const CodeName& b) { return a.second < b.second; });
  return out;
}

}  // namespace

std::vector<CodeName> registerMakes(Session& session) { return byName(session, "cmp", {}); }
std::vector<CodeName> registerModels(Session& session, std::string_view make) {
  const std::string m = trimmed(make);
  // The lambda holds `m` by reference, which is fine because `byName` calls it before returning
  // and does not store it.
  return byName(session, "prd", [&](const engine::Record& r) { return r.trimmed("f_mcmpny") == m; });
}
std::vector<CodeName> registerGodowns(Session& session) { return byName(session, "mgdwn", {}); }

// ---- delete

std::vector<masters::LinkSearch> vehicleSearches(const std::string& code) {
  // The order matters to the user, as these are searched in sequence: the serial master's own
  // searches come first and the ones added here follow.
  std::vector<masters::LinkSearch> out = masters::serialSearches(code);
  out.push_back(masters::fieldSearch("tpdil", "f_mbatch", code, " PDI Entries"));
  out.push_back(masters::fieldSearch("tpdild", "f_mbatch", code, " PDI Entries"));
  out.push_back(masters::fieldSearch("tgdtrn", "f_mbatch", code, " Chassis Transfers"));
  out.push_back(masters::fieldSearch("vrto", "f_mbatch", code, " Registrations"));
  out.push_back(masters::fieldSearch("vins", "f_mbatch", code, " Cover Notes"));
  return out;
}

// The right, the existence of the vehicle and the user's answer are settled in that order before
// the unit of work starts, so no unit is open while the question waits. False covers every way of
// not deleting.
bool deleteVehicle(Session& session, std::string_view codeView) {
  const std::string code = trimmed(codeView);
  data::CompanyGlobals& company = data::companyGlobals(session);
  if (!data::getrights(session, company.usercd, "batchmas", "1")) return false;
  engine::Table& batches = requireTable(session, "BATCH");
  std::string chassis;
  {
    engine::TablePlace keep(batches);
    if (!rows::find(batches, {{"code", code}}, "code")) return false;
    chassis = batches.trimmed("batch");
  }
  if (!session.ui().question("Are You Sure to Delete " + chassis, "Confirmation", false)) return false;
  engine::Unit unit(batches);
  // A refusal by the guard ends the unit with nothing deleted.
  if (!masters::deleteGuarded(session, batches, "code", code, vehicleSearches(code))) {
    unit.rollback();
    return false;
  }
  unit.commit();
  return true;
}

// ---- the swap

inv::DocumentContext swapFamily(HistoryKind kind, std::string_view book) {
  // The table names depend on the kind alone. A caller that doesn't know the row's book yet can
  // therefore pass a blank one to find the row, then call again with the book it read.
  inv::DocumentContext c;
  c.bkcode21 = trimmed(book);
  switch (kind) {
    case HistoryKind::Sales:
      c.kind = DocumentKind::SLI;
      c.family = inv::DocumentFamily::Sales;
      c.invflh = "twslh", c.invfll = "twsll", c.invflld = "twsld";
      break;
    case HistoryKind::Challan:
      c.kind = DocumentKind::SIP;
      c.family = inv::DocumentFamily::Challan;
      c.invflh = "topenh", c.invfll = "topenl", c.invflld = "topnld";
      break;
    case HistoryKind::Purchase:
      // Only purchases need the book to settle the document kind: "POB" gives POB, and anything
      // else, a blank included, gives PUR.
      c.kind = c.bkcode21 == "POB" ? DocumentKind::POB : DocumentKind::PUR;
      c.family = inv::DocumentFamily::Purchase;
      c.invflh = "tpurh", c.invfll = "tpurl", c.invflld = "tpurld";
      break;
  }
  c.bksub = std::string(inv::kindCode(c.kind));
  return c;
}

namespace {

// When `found` is false the texts are all blank and must not be used.
struct RowRead {
  bool found = false;
  std::string book, product, pack, vehicle, eunq;
};

// Finds the detail row by `erunq`, then its line by the `eunq` read from it, because the pack is
// kept on the line.
RowRead readRow(Session& session, const inv::DocumentContext& c, const std::string& erunq) {
  RowRead out;
  engine::Table& details = requireTable(session, c.invflld);
  engine::TablePlace keep(details);
  if (!rows::find(details, {{"erunq", erunq}}, "erunq")) return out;
  out.found = true;
  out.book = details.trimmed("f_mbook");
  out.product = details.trimmed("f_mprd");
  out.vehicle = details.trimmed("f_mbatch");
  out.eunq = details.trimmed("eunq");
  engine::Table& lines = requireTable(session, c.invfll);
  engine::TablePlace keepLines(lines);
  // A detail without a line still counts as found; its pack stays blank.
  if (rows::find(lines, {{"eunq", out.eunq}}, "eunq")) out.pack = lines.trimmed("f_mpack");
  return out;
}

// The offer rule of the row's book: one that takes stock out offers the
// vehicles not sold, as a sale does; one that brings it in those not
// bought in, as a purchase does.
inv::DocumentContext offerContext(const RowRead& row, HistoryKind kind) {
  inv::DocumentContext c;
  SerialOffer offer = serialOffer(row.book);
  // A book with no offer rule of its own falls back on the history it was listed in: purchases
  // offer vehicles not bought in, sales and challans those not sold.
  if (offer == SerialOffer::None) offer = kind == HistoryKind::Purchase ? SerialOffer::NotBoughtIn : SerialOffer::NotSold;
  // Just the two rules are left here, so SLI or PUR stands for the rule and not for the row's real
  // document kind.
  c.kind = offer == SerialOffer::NotSold ? DocumentKind::SLI : DocumentKind::PUR;
  return c;
}

std::vector<OfferedVehicle> offersFor(Session& session, const SwapRow& row, const RowRead& read) {
  data::CompanyGlobals& company = data::companyGlobals(session);
  // The row's own vehicle is passed along because it is in use by this very row and would
  // otherwise not count as free.
  std::vector<OfferedVehicle> out = offeredVehicles(session, offerContext(read, row.kind), read.product, read.pack,
                                                    company.PDIENABLE, read.vehicle);
  const bool byPdi = static_cast<int>(company.BUSSTYPE) == 4;
  std::stable_sort(out.begin(), out.end(), [&](const OfferedVehicle& a, const OfferedVehicle& b) {
    // The row's own vehicle comes before all others. With vehicle B on the row and chassis A, B, C
    // on offer, the list reads B, A, C.
    const bool ac = a.code == read.vehicle, bc = b.code == read.vehicle;
    if (ac != bc) return ac;
    if (byPdi && a.pdiNo != b.pdiNo) return a.pdiNo < b.pdiNo;
    return a.chassis < b.chassis;
  });
  return out;
}

}  // namespace

// Takes no locks, so the list can be out of date by the time the user picks from it; `swapVehicle`
// makes it again before writing. An unknown row gives an empty list.
std::vector<OfferedVehicle> swapOffers(Session& session, const SwapRow& row) {
  const inv::DocumentContext family = swapFamily(row.kind, "");
  const RowRead read = readRow(session, family, trimmed(row.erunq));
  if (!read.found) return {};
  return offersFor(session, row, read);
}

bool swapVehicle(Session& session, const SwapRow& row, std::string_view vehicleView) {
  const std::string vehicle = trimmed(vehicleView), erunq = trimmed(row.erunq);
  if (vehicle.empty()) return false;
  const inv::DocumentContext probe = swapFamily(row.kind, "");
  // This first read is made without locks. It settles the easy cases and supplies the book needed
  // to choose what to lock.
  RowRead read = readRow(session, probe, erunq);
  if (!read.found) return false;
  if (read.vehicle == vehicle) return true;
  const inv::DocumentContext c = swapFamily(row.kind, read.book);
  // A refusal is noted here and shown after the lock scope has closed and the unit is rolled back,
  // so the open message box does not keep other users waiting.
  std::string refusal;
  engine::Unit unit(requireTable(session, c.invflld));
  {
    inv::StockFamilyScope family(session, c);
    LineLocks locks(session, c, LineLocks::Scope::LineAndStock, "");
    if (locks.cancelled()) {
      unit.rollback();
      return false;
    }
    // Read again under the locks: the row as it is now, the vehicle still free.
    read = readRow(session, c, erunq);
    if (!read.found) {
      refusal = "The entry was changed by another user, Please Check";
    } else {
      const std::vector<OfferedVehicle> offers = offersFor(session, row, read);
      const bool free = std::any_of(offers.begin(), offers.end(),
                                    [&](const OfferedVehicle& v) { return v.code == vehicle && v.code != read.vehicle; });
      // If the row already holds the wanted vehicle by now, that is not a refusal: nothing is
      // written and the result is still true.
      if (read.vehicle != vehicle && !free) refusal = serialWord(session) + " not available, Please Check";
    }
    if (refusal.empty() && read.vehicle != vehicle) {
      engine::Table& batches = requireTable(session, "BATCH");
      std::string chassis;
      {
        engine::TablePlace keep(batches);
        // The chassis text is fetched before the detail row is touched, since details that have a
        // `batch` field carry a copy of it.
        if (rows::find(batches, {{"code", vehicle}}, "code")) chassis = batches.trimmed("batch");
      }
      // Must run while the row still names the old vehicle, as the effect is worked out from the
      // row. After the write it would be taken from the new vehicle and the old one's stock would
      // stay as it was.
      erstkeff(session, erunq, -1);
      engine::Table& details = requireTable(session, c.invflld);
      // The detail table may stand on another record after the reads and the reversal, so the row
      // is found again; throwing is better than writing the vehicle onto a different row.
      if (!rows::find(details, {{"erunq", erunq}}, "erunq")) throw std::logic_error("detail row " + erunq + " vanished");
      std::vector<std::pair<std::string, engine::Value>> values = {{"f_mbatch", vehicle}};
      if (details.hasField("batch")) values.push_back({"batch", chassis});
      details.replace(values);
      // The new vehicle is written out before the effect is applied again from the row.
      details.flush();
      erstkeff(session, erunq, 1);
    }
  }
  if (!refusal.empty()) {
    unit.rollback();
    session.ui().message(refusal, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return false;
  }
  unit.commit();
  return true;
}

// ---- the product in the transactions

namespace {

struct ProductFields {
  std::string code, make, group;
};

// Rewrites the lines of one family that name the vehicle and returns how many it changed. It opens
// no unit of work, so the caller must have one open to undo lines already done if a later step
// fails.
int carryInFamily(Session& session, HistoryKind kind, const std::string& vehicle, const ProductFields& p) {
  const inv::DocumentContext c = swapFamily(kind, "");
  engine::Table* detailsOpen = session.workspace().byAlias(c.invflld);
  if (detailsOpen == nullptr || session.workspace().byAlias(c.invfll) == nullptr) return 0;
  inv::StockFamilyScope family(session, c);
  LineLocks locks(session, c, LineLocks::Scope::LineAndStock, "");
  // Thrown, not returned as 0, so the caller can tell a cancelled wait from a family with nothing
  // to change and roll back the families done before it.
  if (locks.cancelled()) throw LockCancelled("lock wait cancelled");
  engine::Table& details = requireTable(session, c.invflld);
  engine::Table& lines = requireTable(session, c.invfll);
  std::vector<std::string> lineKeys;
  {
    engine::TablePlace keep(details);
    // Line keys are gathered before any write and each kept once. Details of lines A, B, A give A,
    // B; handling A twice would reverse and apply its stock effect twice and count it double.
    std::set<std::string> seen;
    for (std::uint32_t r : rows::findAll(details, {{"f_mbatch", vehicle}})) {
      details.go(r);
      const std::string eunq = details.trimmed("eunq");
      if (seen.insert(eunq).second) lineKeys.push_back(eunq);
    }
  }
  int changed = 0;
  for (const std::string& eunq : lineKeys) {
    const bool hasLine = rows::find(lines, {{"eunq", eunq}}, "eunq");
    if (hasLine && lines.trimmed("f_mprd") == p.code) {
      // The line has the product already; only details may lag behind.
      bool lag = false;
      for (std::uint32_t r : rows::findAll(details, {{"eunq", eunq}}, "eunq")) {
        details.go(r);
        lag = lag || details.trimmed("f_mprd") != p.code;
      }
      // A line that agrees with the vehicle, details included, is neither rewritten nor counted,
      // so a second run over unchanged data returns 0.
      if (!lag) continue;
    }
    // Reversed while line and details still carry the old product, so the stock comes off the
    // product it was booked on.
    if (hasLine) estkeff(session, eunq, -1);
    // Looked up again because the reversal may have moved the table's position.
    if (hasLine && rows::find(lines, {{"eunq", eunq}}, "eunq")) {
      std::vector<std::pair<std::string, engine::Value>> v = {{"f_mprd", p.code}};
      if (lines.hasField("f_mcmpny")) v.push_back({"f_mcmpny", p.make});
      if (lines.hasField("f_mgrp")) v.push_back({"f_mgrp", p.group});
      lines.replace(v);
      lines.flush();
    }
    // Takes in every detail of the line, also those naming other vehicles, since the line has one
    // product and its details have to agree with it.
    for (std::uint32_t r : rows::findAll(details, {{"eunq", eunq}}, "eunq")) {
      details.go(r);
      std::vector<std::pair<std::string, engine::Value>> v = {{"f_mprd", p.code}};
      if (details.hasField("f_mcmpny")) v.push_back({"f_mcmpny", p.make});
      if (details.hasField("f_mgrp")) v.push_back({"f_mgrp", p.group});
      details.replace(v);
    }
    details.flush();
    // Applied after both tables are flushed, so the effect is booked on the new product. Details
    // without a line are rewritten with no stock effect.
    if (hasLine) estkeff(session, eunq, 1);
    ++changed;
  }
  return changed;
}

}  // namespace

int carryProductToTransactions(Session& session, std::string_view vehicleView) {
  const std::string vehicle = trimmed(vehicleView);
  ProductFields p;
  {
    engine::Table& batches = requireTable(session, "BATCH");
    engine::TablePlace keep(batches);
    // An unknown vehicle, or below a product missing from the product table, returns 0 before
    // anything is written.
    if (!rows::find(batches, {{"code", vehicle}}, "code")) return 0;
    p.code = batches.trimmed("f_mprd");
  }
  {
    engine::Table& prd = requireTable(session, "prd");
    engine::TablePlace keep(prd);
    if (!rows::find(prd, {{"code", p.code}}, "code")) return 0;
    p.make = prd.trimmed("f_mcmpny");
    p.group = prd.trimmed("f_mgrp");
  }
  int changed = 0;
  // The counts of the three families are added up: one challan line, one sales line and one
  // purchase line make 3. Each family takes its own locks inside the call.
  for (HistoryKind k : {HistoryKind::Challan, HistoryKind::Sales, HistoryKind::Purchase})
    changed += carryInFamily(session, k, vehicle, p);
  return changed;
}

bool updateProductInTransactions(Session& session, std::string_view vehicle) {
  if (trimmed(vehicle).empty()) return false;
  if (!session.ui().question("Are you sure to update Transactions", "ORV:Alert", false)) return false;
  // One unit spans all three families, so a lock wait cancelled in sales also undoes the challan
  // lines already rewritten.
  engine::Unit unit(requireTable(session, "BATCH"));
  try {
    carryProductToTransactions(session, vehicle);
  } catch (const LockCancelled&) {
    unit.rollback();
    return false;
  }
  unit.commit();
  // Shown even when no line needed a change.
  session.ui().message("Updated", "ORV:Alert", MsgIcon::Information, MsgButtons::Ok);
  return true;
}

// ---- blank godowns

std::optional<int> fillBlankGodowns(Session& session) {
  data::CompanyGlobals& company = data::companyGlobals(session);
  if (!data::getrights(session, company.usercd, kRegisterMenu, "146")) return std::nullopt;
  engine::Table* godowns = session.workspace().byAlias("mgdwn");
  if (godowns == nullptr) return std::nullopt;
  std::string first;
  {
    engine::TablePlace keep(*godowns);
    // With no order set, the first godown is the first in the table as stored, not the first by
    // name.
    godowns->setOrder("");
    godowns->goTop();
    if (godowns->eof()) return std::nullopt;
    first = godowns->trimmed("code");
  }
  engine::Table& batches = requireTable(session, "BATCH");
  engine::Unit unit(batches);
  int filled = 0;
  try {
    // Taken before the scan, so no other user can fill or add a vehicle between finding the blank
    // rows and writing them. A cancelled wait lands in the catch below.
    TableLock lock(session, batches);
    engine::TablePlace keep(batches);
    batches.setOrder("");
    const int godown = batches.fieldIndex("f_mgdwn");
    // Record numbers are collected first and written in a second loop, which keeps the writes from
    // disturbing the scan.
    std::vector<std::uint32_t> blank;
    for (batches.goTop(); !batches.eof(); batches.skip())
      if (trim(batches.record().raw(godown)).empty()) blank.push_back(batches.recno());
    for (std::uint32_t r : blank) {
      batches.go(r);
      batches.replace("f_mgdwn", engine::Value(first));
      ++filled;
    }
    batches.flush();
  } catch (const LockCancelled&) {
    unit.rollback();
    // A cancelled lock wait also gives nullopt; 0 means the run finished and found no blank
    // godown.
    return std::nullopt;
  }
  unit.commit();
  return filled;
}

}  // namespace orv::programs::lines

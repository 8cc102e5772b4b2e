/*
 * Looks up prices, unit factors and last rates for a line. A table that is not open gives the same
 * answer as one without a matching row: an empty list, a blank unit, the default factor or `found`
 * false. The lookups move the record position of the tables they read, so a caller must not count
 * on its place being kept.
 */
#include "programs/lines/line_prices.h"

#include <algorithm>

#include "engine/text.h"
#include "lib/rows.h"
#include "programs/lines/line_rules.h"

namespace orv::programs::lines {

namespace {

// The factor and mode fields of the unit kinds 1..9.
constexpr const char* kFactorFields[] = {"", "liter", "kg", "feet", "meter", "piece", "dozen", "box", "cs", "yard"};

}  // namespace

std::vector<PriceRow> priceRows(Session& session, std::string_view product, std::string_view pack) {
  std::vector<PriceRow> out;
  engine::Table* rates = session.workspace().byAlias("rate");
  if (rates == nullptr) return out;
  for (std::uint32_t r : rows::findAll(*rates, {{"f_mprd", product}, {"f_mpack", pack}}, "date")) {
    rates->go(r);
    const engine::Record x = rates->record();
    out.push_back({x.trimmed("code"), x.trimmed("effdate"), x.number("pv"), x.number("pvr"), x.number("pvatpaid"),
                   x.number("svatpaid"), x.number("sprice"), x.number("schless"), x.number("rcvless"),
                   x.number("netprice"), x.number("sv"), x.number("netsv")});
  }
  // The dates are compared as text, newest first. The stable sort leaves rows of the same date in
  // the order findAll returned them.
  std::stable_sort(out.begin(), out.end(),
                   [](const PriceRow& a, const PriceRow& b) { return a.effdate > b.effdate; });
  return out;
}

// A successful find leaves the table on the matching row, which the return line then reads.
std::string baseUnitOf(Session& session, std::string_view product, std::string_view pack) {
  engine::Table* units = session.workspace().byAlias("mprdu");
  if (units == nullptr || !rows::find(*units, {{"code", product}, {"f_mpack", pack}}, "code")) return "";
  return units->trimmed("baseunit");
}

// Two rows of `ucmas` take part: the chosen unit's row tells the kind, and the base unit's row
// holds the factor for that kind. Kind 2, for instance, reads `kg` for the factor and `fkg` for
// the mode.
UnitFactor unitFactorOf(Session& session, std::string_view product, std::string_view pack, std::string_view unit) {
  const std::string base = baseUnitOf(session, product, pack);
  const std::string chosen(engine::trim(unit));
  if (base.empty() || base == chosen) return {};
  engine::Table* ucmas = session.workspace().byAlias("ucmas");
  if (ucmas == nullptr || !rows::find(*ucmas, {{"code", chosen}}, "code")) return {};
  // Must be read before the next find, which moves the table from the chosen unit to the base
  // unit.
  const int kind = static_cast<int>(ucmas->number("baseunit"));
  if (kind < 1 || kind > 9 || !rows::find(*ucmas, {{"code", base}}, "code")) return {};
  UnitFactor f;
  f.factor = ucmas->number(kFactorFields[kind]);
  if (f.factor == 0) f.factor = 1;
  f.mode = static_cast<int>(ucmas->number(std::string("f") + kFactorFields[kind]));
  return f;
}

LastRate lastRate(Session& session, std::string_view bookCode, std::string_view product, std::string_view pack) {
  LastRate last;
  engine::Table* lines = session.workspace().byAlias(isSalesBook(bookCode) ? "twsll" : "tpurl");
  if (lines == nullptr) return last;
  std::string newest;
  for (std::uint32_t r : rows::findAll(*lines, {{"f_mprd", product}, {"f_mpack", pack}, {"f_mbook", bookCode}})) {
    lines->go(r);
    const std::string date = lines->trimmed("date");
    // The first row is taken even if its date is blank. Because of >=, the later of two rows with
    // the same date wins.
    if (!last.found || date >= newest) {
      last = {true, lines->number("netrate"), lines->number("rate")};
      newest = date;
    }
  }
  return last;
}

}  // namespace orv::programs::lines

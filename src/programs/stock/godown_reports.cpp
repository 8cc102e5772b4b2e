/*
 * Reads the godown registers into lists of joined units and prints those lists as report pages.
 * The reading functions hand a row test to unitsOf, which walks one register and adds product and
 * make names, and then sort the result; the printing functions take such a list as it stands and
 * send it through start, line and footer, in that order. The stock printers total by model as they
 * go, so they rely on the order godownStock gives. Dates are compared as yyyymmdd text, whose
 * alphabetical order is also calendar order.
 */
#include "programs/stock/godown_reports.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "engine/table.h"
#include "lib/date.h"

namespace orv::programs::stock {

namespace {

using engine::Table;
using engine::Value;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// Code -> name of a master, read once.
std::map<std::string, std::string> namesOf(Session& session, const char* alias) {
  std::map<std::string, std::string> out;
  Table* t = session.workspace().byAlias(alias);
  // An absent master gives an empty map; without makes, a joined unitsOf returns no rows.
  if (t == nullptr) return out;
  // A filter or order left on the table by earlier work could hide or rearrange rows, so both are
  // cleared before the walk.
  t->setFilter({});
  t->setOrder("");
  // When a code occurs twice, emplace keeps the first name met.
  for (t->goTop(); !t->eof(); t->skip()) out.emplace(t->trimmed("code"), t->trimmed("name"));
  return out;
}

struct Products {
  std::map<std::string, std::pair<std::string, std::string>> byCode;  // code -> name, make
  std::map<std::string, std::string> makes;
};

// Both masters are read into memory before the register is walked, so unitsOf needs no table
// lookup for each unit.
Products readProducts(Session& session) {
  Products p;
  if (Table* t = session.workspace().byAlias("prd")) {
    t->setFilter({});
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip())
      p.byCode.emplace(t->trimmed("code"), std::make_pair(t->trimmed("name"), t->trimmed("f_mcmpny")));
  }
  p.makes = namesOf(session, "cmp");
  return p;
}

// Every row of a godown register passing `keep`, joined with its product
// and the product's make; with `joined`, rows whose product or make is
// missing are left out.
template <typename Keep>
std::vector<GodownUnit> unitsOf(Session& session, const char* alias, bool inward, Keep keep, bool joined = true) {
  std::vector<GodownUnit> out;
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return out;
  const Products products = readProducts(session);
  t->setFilter({});
  t->setOrder("");
  for (t->goTop(); !t->eof(); t->skip()) {
    GodownUnit u;
    u.unq = t->trimmed("unq");
    u.date = t->text("date");
    const std::string godown = t->trimmed("f_mgdwn");
    u.product = t->trimmed("f_mprd");
    u.rowMake = t->trimmed("f_mcmpny");
    u.color = t->trimmed("color");
    u.batch = t->trimmed("batch");
    u.qty = Decimal::ofStored(t->text("qty"));
    u.person = t->trimmed("person");
    u.taxi = t->trimmed("taxi");
    u.mobile = t->trimmed("mobile");
    u.grCon = t->trimmed("gr_con");
    // Only inward rows are asked for an out date; on outward units the field stays blank.
    if (inward) u.outdate = t->trimmed("outdate");
    // The test runs before the join, so keep can use the row's own codes and dates, but
    // productName, make and makeName are still empty here.
    if (!keep(u, godown)) continue;
    const auto product = products.byCode.find(u.product);
    // The make comes from the product master, not from the row. A missing product and a missing
    // make both end as makes.end(), so one test covers both.
    const auto make = product == products.byCode.end() ? products.makes.end()
                                                         : products.makes.find(product->second.second);
    if (joined && make == products.makes.end()) continue;
    // With joined false, a unit lacking its product or make still gets this far and keeps those
    // names blank.
    if (product != products.byCode.end()) u.productName = product->second.first;
    if (make != products.makes.end()) {
      u.make = make->first;
      u.makeName = make->second;
    }
    out.push_back(std::move(u));
  }
  return out;
}

// Columns count from 1, so values[0] goes to column 1. The last row is cleared first, or a shorter
// row would keep its leftover values; an empty list gives a row with no values.
void line(report::xmlobj& x, const std::vector<Value>& values) {
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.xmlrows1.clear();
  for (std::size_t i = 0; i < values.size(); ++i) r.xmlrow1[static_cast<long>(i + 1)] = values[i];
  r.nolnprint = 1;
  x.pg_line();
}

// Values line up with the columns by position, so a total needs an empty Value for each column
// before it.
void footer(report::xmlobj& x, const std::vector<Value>& values) {
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  for (std::size_t i = 0; i < values.size(); ++i) r.xmlrow1[static_cast<long>(i + 1)] = values[i];
  r.nolnprint = 1;
  x.pg_ftline();
}

// Sets up the page and prints its head, so it comes before the first line. widths is indexed by
// heading without a check and needs at least as many entries. Headings and titles are filled in
// between pg_varclear and pg_head.
void start(report::xmlobj& x, const std::vector<std::string>& headings, const std::vector<double>& widths,
           const std::string& title, const std::string& title1) {
  x.nocolums = static_cast<long>(headings.size());
  x.colhdngrows = 1;
  x.sh = 7;
  x.pagetitle_f = 1;
  x.pagetitle_t = 7;
  x.ar = 7;
  x.pg_varclear();
  report::ReportState& r = x.state();
  for (std::size_t i = 0; i < headings.size(); ++i) {
    const long c = static_cast<long>(i + 1);
    r.colhdng1[c] = headings[i];
    r.colidx(c, 1) = Value(static_cast<double>(c));
    r.colidx(c, 2) = Value(widths[i]);
  }
  r.hdng = title;
  r.hdng1 = title1;
  x.pg_head();
}

// A blank date becomes an empty cell and is not handed to c8toc.
std::string dateText(const std::string& stored) { return trimmed(stored).empty() ? std::string() : c8toc(stored); }

Value number(const Decimal& d) { return Value(d.toNumber()); }

// Codes are compared rather than names, so two products sharing a name still get separate totals.
bool sameModel(const GodownUnit& a, const GodownUnit& b) { return a.make == b.make && a.product == b.product; }

}  // namespace

std::string godownPeriodLine(const std::string& from, const std::string& to) {
  if (from == to) return "AS ON " + c8toc(from);
  return "From " + c8toc(from) + "  Upto " + c8toc(to);
}

std::vector<GodownUnit> godownRegister(Session& session, GodownRegister which, const std::string& godown,
                                       const std::string& from, const std::string& to) {
  const bool inward = which == GodownRegister::Inward;
  std::vector<GodownUnit> out =
      unitsOf(session, inward ? "tgdin" : "tgdout", inward, [&](const GodownUnit& u, const std::string& g) {
        // Both ends count: 20240401 to 20240430 takes units dated on either of those days.
        return g == godown && u.date >= from && u.date <= to;
      });
  // The key settles the order of units with the same date.
  std::stable_sort(out.begin(), out.end(),
                   [](const GodownUnit& a, const GodownUnit& b) { return std::tie(a.date, a.unq) < std::tie(b.date, b.unq); });
  return out;
}

void printGodownRegister(report::xmlobj& x, GodownRegister which, const std::vector<GodownUnit>& units,
                         const std::string& from, const std::string& to) {
  const bool inward = which == GodownRegister::Inward;
  // Landscape, 33 lines a page.
  x.pgorient = "Landscape";
  x.pagelmt = 33;
  std::vector<std::string> headings = {"DATE", "MAKE", "MODEL", "COLOR", "SR. NO", "QTY", "SALES MAN", "TAXI NO",
                                       "MOIBILE"};
  std::vector<double> widths = {55, 60, 100, 60, 80, 35, 70, 70, 70};
  // Each unit gives ten values below. Outward has ten headings, with grCon under CONTACT; inward
  // has eleven, the last filled by the out date. A new column needs its heading, width and value
  // at the same position.
  if (inward) {
    headings.insert(headings.end(), {"GR NO", "OUT DATE"});
    widths.insert(widths.end(), {70, 55});
  } else {
    headings.push_back("CONTACT");
    widths.push_back(100);
  }
  start(x, headings, widths, inward ? "Inward Register" : "Outward Register", godownPeriodLine(from, to));
  for (const GodownUnit& u : units) {
    std::vector<Value> row = {Value(c8toc(u.date)), Value(u.makeName), Value(u.productName), Value(u.color),
                              Value(u.batch),       number(u.qty),     Value(u.person),      Value(u.taxi),
                              Value(u.mobile),      Value(u.grCon)};
    if (inward) row.push_back(Value(dateText(u.outdate)));
    line(x, row);
  }
  footer(x, {});
}

std::vector<GodownUnit> godownStock(Session& session, const GodownStockOptions& o) {
  std::vector<GodownUnit> out = unitsOf(session, "tgdin", true, [&](const GodownUnit& u, const std::string& g) {
    if (g != o.godown) return false;
    // In the godown on the date: received by then, and not gone out by then.
    if (u.date > o.asOn) return false;
    // A unit received 20240105 and gone out 20240110 is listed as on 20240109 but not as on
    // 20240110.
    if (!u.outdate.empty() && u.outdate <= o.asOn) return false;
    // This compares the make entered with the unit, while the make sorted on and printed is the
    // product's own.
    if (!o.make.empty() && u.rowMake != o.make) return false;
    if (!o.model.empty() && u.product != o.model) return false;
    return true;
  });
  // Keeps the units of one product together, which both stock printers need for their model
  // totals.
  std::stable_sort(out.begin(), out.end(), [](const GodownUnit& a, const GodownUnit& b) {
    return std::tie(a.makeName, a.productName, a.product) < std::tie(b.makeName, b.productName, b.product);
  });
  return out;
}

void printGodownStockSummary(report::xmlobj& x, const std::vector<GodownUnit>& units, const std::string& godownName,
                             const std::string& asOn) {
  // Summed by make, model and colour, in the units' order.
  struct Group {
    // Points into units, which must stay unchanged while the groups are in use.
    const GodownUnit* first;
    Decimal qty;
  };
  std::vector<Group> groups;
  std::map<std::tuple<std::string, std::string, std::string>, std::size_t> at;
  for (const GodownUnit& u : units) {
    // The map holds each group's position. For a new key emplace stores the current size, the
    // index push_back then fills; for a known key the old index stays and the quantity is added
    // there.
    const auto [g, added] = at.emplace(std::make_tuple(u.make, u.product, u.color), groups.size());
    if (added) groups.push_back({&u, u.qty});
    else groups[g->second].qty = groups[g->second].qty + u.qty;
  }
  start(x, {"MAKE", "MODEL", "COLOR", "QTY", "TOTAL"}, {80, 150, 80, 70, 70},
        "Godown Stock List (" + godownName + ")", "As On " + c8toc(asOn));
  Decimal total, modelTotal;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const Group& g = groups[i];
    modelTotal = modelTotal + g.qty;
    total = total + g.qty;
    // The model total appears on the model's last row only: red 2 and blue 3 print an empty TOTAL,
    // then 5, and the sum restarts.
    const bool lastOfModel = i + 1 == groups.size() || !sameModel(*groups[i + 1].first, *g.first);
    line(x, {Value(g.first->makeName), Value(g.first->productName), Value(g.first->color), number(g.qty),
             lastOfModel ? number(modelTotal) : Value()});
    if (lastOfModel) modelTotal = Decimal();
  }
  footer(x, {Value(), Value(), Value(), number(total), Value()});
}

void printGodownSerialList(report::xmlobj& x, const std::vector<GodownUnit>& units, const std::string& godownName,
                           const std::string& asOn) {
  start(x, {"MAKE", "MODEL", "COLOR", "SERIAL NO", "QTY", "TOTAL"}, {80, 150, 80, 100, 60, 60},
        "Godown Stock List (" + godownName + ")", "As On " + c8toc(asOn));
  Decimal total, modelTotal;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const GodownUnit& u = units[i];
    modelTotal = modelTotal + u.qty;
    total = total + u.qty;
    // The size test comes first, so units[i + 1] is never read past the end.
    const bool lastOfModel = i + 1 == units.size() || !sameModel(units[i + 1], u);
    line(x, {Value(u.makeName), Value(u.productName), Value(u.color), Value(u.batch), number(u.qty),
             lastOfModel ? number(modelTotal) : Value()});
    if (lastOfModel) {
      modelTotal = Decimal();
      // An empty row separates two models; none follows the last, where the footer comes next.
      if (i + 1 < units.size()) line(x, {});
    }
  }
  footer(x, {Value(), Value(), Value(), Value(), number(total), Value()});
}

std::vector<GodownUnit> godownItemLedger(Session& session, const std::string& godown, const std::string& model,
                                         const std::string& from, const std::string& to) {
  // The period applies to the date received, so an out date may lie beyond it. Passing false for
  // joined keeps units whose product or make is gone from the masters.
  std::vector<GodownUnit> out = unitsOf(session, "tgdin", true, [&](const GodownUnit& u, const std::string& g) {
    return g == godown && u.product == model && u.date >= from && u.date <= to;
  }, false);
  // Serials compare as text, so within one day "10" comes before "9".
  std::stable_sort(out.begin(), out.end(), [](const GodownUnit& a, const GodownUnit& b) {
    return std::tie(a.date, a.batch) < std::tie(b.date, b.batch);
  });
  return out;
}

void printGodownItemLedger(report::xmlobj& x, const std::vector<GodownUnit>& units, const std::string& modelName,
                           const std::string& godownName, const std::string& from, const std::string& to) {
  start(x, {"IN DATE", "COLOR", "SERIAL/LOT NO", "QTY", "OUT DATE"}, {75, 80, 200, 40, 75},
        "Item Ledger : " + modelName + " (" + godownName + ")", godownPeriodLine(from, to));
  for (const GodownUnit& u : units)
    line(x, {Value(c8toc(u.date)), Value(u.color), Value(u.batch), number(u.qty), Value(dateText(u.outdate))});
  footer(x, {});
}

}  // namespace orv::programs::stock

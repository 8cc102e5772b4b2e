/*
 * Builds and prints three reports: the stock list, the product list and the stock statement. The
 * builders read the masters once, join them by trimmed code and, for the stock list and the
 * statement, have smstkgen fill in the figures of rows made per product and pack. The printers
 * work from the finished structures and send their output through start, line and totalLine. start
 * has to run before any line, since it sets the column count by which the other two cut their
 * values. A product's branch quantities are added in minor units through Notations, because stock
 * notation does not carry.
 */
#include "programs/stock/stock_lists.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

#include "engine/table.h"
#include "engine/table_place.h"
#include "lib/date.h"
#include "lib/unit_conversion.h"

namespace orv::programs::stock {

namespace {

using engine::Table;
using engine::Value;

constexpr int kQty = 5;  // quantities are held to five decimals

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// Code -> name of a master, read once.
std::map<std::string, std::string> namesOf(Session& session, const char* alias) {
  // The first record of a repeated code gives the name. When the table is not open the map is
  // empty, and callers treat each code as unknown.
  std::map<std::string, std::string> out;
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return out;
  // Taken before the filter, order and position are changed, because the table belongs to the
  // session and not to this function.
  engine::TablePlace keep(*t);
  t->setFilter({});
  t->setOrder("");
  for (t->goTop(); !t->eof(); t->skip()) out.emplace(t->trimmed("code"), t->trimmed("name"));
  return out;
}

// Every row of a table, in stored order, without filter; `each` reads the
// current record.
template <typename Each>
void everyRow(Session& session, const char* alias, Each each) {
  // `each` must leave the table on its record, since the loop skips on from there. A table that is
  // not open simply gives no rows.
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return;
  engine::TablePlace keep(*t);
  t->setFilter({});
  t->setOrder("");
  for (t->goTop(); !t->eof(); t->skip()) each(*t);
}

// Make, group and category are codes here; their names are joined later from the maps.
struct Product {
  std::string code, name, icode, make, group, category;
};
std::vector<Product> products(Session& session) {
  std::vector<Product> out;
  everyRow(session, "prd", [&](Table& t) {
    // The name loses only its trailing blanks, so leading ones still count when the reports sort
    // by name.
    out.push_back({t.trimmed("code"), std::string(engine::trimRight(t.text("name"))), t.trimmed("icode"),
                   t.trimmed("f_mcmpny"), t.trimmed("f_mgrp"), t.trimmed("f_mstcat")});
  });
  return out;
}

// A product's pack rows of `mprdp`, in stored order.
std::map<std::string, std::vector<std::pair<std::string, Decimal>>> packRows(Session& session) {
  // The order within a product matters: its first row is the pack whose notation the branch stock
  // is read in.
  std::map<std::string, std::vector<std::pair<std::string, Decimal>>> out;
  everyRow(session, "mprdp", [&](Table& t) {
    out[t.trimmed("code")].emplace_back(t.trimmed("f_mpack"), Decimal::ofStored(t.text("qty")));
  });
  return out;
}

// A pack's stock notation: minor units in one base unit, and minor units
// in one of the notation's decimals' whole (100 for boxes . pieces kept to
// two decimals); each read once from the system's conversion, then used in
// exact arithmetic.
class Notations {
 public:
  explicit Notations(Session& session) : session_(session) {}

  // Example with 12 pieces a box: perBase is 12 and scale 100, so 2.05 is 2 * 12 + 0.05 * 100 = 29
  // pieces. Zero returns at once, without asking for a conversion.
  Decimal toMinor(const std::string& product, const std::string& pack, const Decimal& notation) {
    if (notation.isZero()) return Decimal();
    const Notation& n = of(product, pack);
    // Works on the magnitude so that the whole part is cut towards zero: -2.05 must give -29,
    // whereas splitting it as -3 and 0.95 would give another count.
    const Decimal q = notation.negative() ? -notation : notation;
    // Rounding to no decimals may go up, so one is taken off when it did: 2.60 rounds to 3 and
    // becomes 2.
    const Decimal whole = q.rounded(0) > q ? q.rounded(0) - Decimal::whole(1) : q.rounded(0);
    const Decimal minor = (whole * n.perBase + (q - whole) * n.scale).rounded(kQty);
    return notation.negative() ? -minor : minor;
  }
  Decimal fromMinor(const std::string& product, const std::string& pack, const Decimal& minor) {
    if (minor.isZero()) return Decimal();
    const Notation& n = of(product, pack);
    const Decimal m = minor.negative() ? -minor : minor;
    // The quotient is rounded and may be one too high: 35 pieces at 12 a box give 3, but 36 is
    // more than 35, so it becomes 2, and the 11 left over make 2.11.
    Decimal whole = Decimal::quotient(m, n.perBase, 0);
    if (whole * n.perBase > m) whole = whole - Decimal::whole(1);
    const Decimal figure = (whole + Decimal::quotient(m - whole * n.perBase, n.scale, 9)).rounded(kQty);
    return minor.negative() ? -figure : figure;
  }

 private:
  // The default of 1 and 1 leaves a figure as it is, so 2.05 in notation is also 2.05 in minor
  // units.
  struct Notation {
    Decimal perBase = Decimal::whole(1), scale = Decimal::whole(1);
  };
  // Asks for each product and pack once. The reference returned stays good while further entries
  // are added, because a std::map does not move its elements.
  const Notation& of(const std::string& product, const std::string& pack) {
    const std::string key = product + "|" + pack;
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    auto minorOf = [&](double figure) {
      // The conversion works in floating point; rounding to five decimals brings its result back
      // to an exact figure before it is used as a factor.
      return Decimal::ofNumber(stkConvCalc(session_, figure, Value(product), Value(pack), Value(kBaseUnitCode), false,
                                           Value(0), Value(""), true))
          .rounded(kQty);
    };
    Notation n;
    const Decimal perBase = minorOf(1), tenth = minorOf(0.1);
    // A factor of zero or below cannot be divided by in fromMinor, so the pack keeps the default
    // notation. That answer is cached too, so the conversion is not asked again.
    if (perBase.negative() || perBase.isZero() || tenth.negative() || tenth.isZero()) return cache_[key] = n;
    n.perBase = perBase;
    // One tenth in notation is 10 pieces when pieces take two decimals, so ten times that gives
    // the scale of 100.
    n.scale = tenth * Decimal::whole(10);
    return cache_[key] = n;
  }

  Session& session_;
  std::map<std::string, Notation> cache_;
};

Value number(const Decimal& d) { return Value(d.toNumber()); }
Value money(const Amount& a) { return Value(a.toNumber()); }

// One line of the writer: values by column (1-based), styles beside.
void line(report::xmlobj& x, const std::vector<Value>& values, const std::vector<std::string>& styles) {
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.xmlrows1.clear();
  const std::size_t columns = static_cast<std::size_t>(x.nocolums);
  for (std::size_t i = 0; i < values.size() && i < columns; ++i) r.xmlrow1[static_cast<long>(i + 1)] = values[i];
  for (std::size_t i = 0; i < styles.size() && i < columns; ++i) r.xmlrows1[static_cast<long>(i + 1)] = styles[i];
  r.nolnprint = 1;
  x.pg_line();
}
// The total line: its styles in the heading style array, as the writer
// reads a total line's styles.
void totalLine(report::xmlobj& x, const std::vector<Value>& values, const std::vector<std::string>& styles) {
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  const std::size_t columns = static_cast<std::size_t>(x.nocolums);
  for (std::size_t i = 0; i < values.size() && i < columns; ++i) r.xmlrow1[static_cast<long>(i + 1)] = values[i];
  for (std::size_t i = 0; i < styles.size() && i < columns; ++i) r.colhdngs1[static_cast<long>(i + 1)] = styles[i];
  r.nolnprint = 1;
  x.pg_ftline();
}

// Heading block: the company lines, the title, the extra title lines and
// one row of column headings; frozen and repeated on every page.
void start(report::xmlobj& x, const std::vector<std::string>& headings, const std::vector<double>& widths,
           const std::string& title, const std::vector<std::string>& more) {
  // The heading block takes six rows and one for each extra title: with two extras it ends at row
  // 8 and the data begins at row 9. `widths` must be as long as `headings`, and `more` may hold at
  // most three entries, one for each subtitle.
  const long rows = 6 + static_cast<long>(more.size());
  x.nocolums = static_cast<long>(headings.size());
  x.colhdngrows = 1;
  x.sh = rows;
  x.pagetitle_f = 1;
  x.pagetitle_t = rows;
  x.ar = rows + 1;
  x.pg_varclear();
  report::ReportState& r = x.state();
  for (std::size_t i = 0; i < headings.size(); ++i) {
    const long c = static_cast<long>(i + 1);
    r.colhdng1[c] = headings[i];
    r.colidx(c, 1) = Value(static_cast<double>(c));
    r.colidx(c, 2) = Value(widths[i]);
  }
  r.hdng = title;
  std::string* subs[] = {&r.hdng1, &r.hdng2, &r.hdng3};
  for (std::size_t i = 0; i < more.size() && i < 3; ++i) *subs[i] = more[i];
  x.pg_head();
}

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 127 may be in a plain char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Brings the setting down to 3, 4 or 5: 0 gives 3, 4.5 gives 4 and 9 gives 5.
int stockReportDecimals(double stkrptdeci) { return stkrptdeci >= 5 ? 5 : stkrptdeci >= 4 ? 4 : 3; }
// Takes the result of stockReportDecimals. The names pair up with those in quantityTotalStyle and
// match what ledgerStyles gives outside the service centre layout.
const char* quantityCellStyle(int decimals) {
  return decimals >= 5 ? "No_Cell13" : decimals == 4 ? "No_Cell6A" : "No_Cell11";
}
const char* quantityTotalStyle(int decimals) {
  return decimals >= 5 ? "No_Colh8-B" : decimals == 4 ? "No_Colh7-B" : "No_Colh2-B";
}

// Only white space begins a new word, so "ABC-DEF ltd" becomes "Abc-def Ltd" and "10MG tab"
// becomes "10mg Tab".
std::string properCase(const std::string& text) {
  std::string out = text;
  bool first = true;
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isspace(u)) {
      first = true;
      continue;
    }
    c = static_cast<char>(first ? std::toupper(u) : std::tolower(u));
    first = false;
  }
  return out;
}

// ---- stock list

StockList stockListRows(Session& session, const StockListChoice& choice) {
  // Only the value 1 limits the list to the chosen branch; anything else takes all branches.
  const bool oneBranch = choice.branchWise == 1;
  const std::string branch = trimmed(choice.branchCode);
  const auto packs = packRows(session);
  // A product without pack rows falls back to the pack code "000000", so its branch stock can
  // still be converted.
  auto firstPack = [&](const std::string& product) {
    auto it = packs.find(product);
    return it == packs.end() || it->second.empty() ? std::string("000000") : it->second.front().first;
  };

  // Branch stock per product: one branch its row, all branches the sum of
  // the rows, added in minor units of the product's first pack.
  std::map<std::string, Decimal> stock;
  // One object for the whole list, so each product's conversion is asked once and used for every
  // branch row and for the way back.
  Notations notations(session);
  {
    std::map<std::string, Decimal> minor;
    everyRow(session, "tbrstk", [&](Table& t) {
      const std::string product = t.trimmed("f_mprd");
      const Decimal qty = Decimal::ofStored(t.text("qty"));
      if (oneBranch) {
        // Already in the product's notation, so it is taken as stored; it replaces and does not
        // add.
        if (t.trimmed("f_mbrnch") == branch) stock[product] = qty;
      } else {
        // With 12 pieces a box, 1.10 in one branch and 0.05 in another are 22 and 5 pieces; the 27
        // come back as 2.03.
        minor[product] = minor[product] + notations.toMinor(product, firstPack(product), qty);
      }
    });
    for (const auto& [product, m] : minor) stock[product] = notations.fromMinor(product, firstPack(product), m);
  }

  const auto makeNames = namesOf(session, "cmp");
  const auto groupNames = namesOf(session, "grp");
  const auto packNames = namesOf(session, "mpack");
  StockList list;
  std::vector<StockSummaryRow> engineRows;
  for (const Product& p : products(session)) {
    const auto s = stock.find(p.code);
    // Products without a stock row or with zero stock are left out; negative stock is listed.
    if (s == stock.end() || s->second.isZero()) continue;
    if (!choice.make.empty() && p.make != choice.make) continue;
    if (!choice.group.empty() && p.group != choice.group) continue;
    StockListProduct out;
    out.code = p.code;
    out.name = p.name;
    out.icode = p.icode;
    out.make = p.make;
    out.group = p.group;
    if (auto m = makeNames.find(p.make); m != makeNames.end()) out.makeName = m->second;
    if (auto g = groupNames.find(p.group); g != groupNames.end()) out.groupName = g->second;
    out.qty = s->second;
    list.products.push_back(std::move(out));
    // The engine gets one row for each pack of a listed product. A product without pack rows sends
    // none and so ends with a value of zero.
    if (auto it = packs.find(p.code); it != packs.end())
      for (const auto& [pack, qty] : it->second) {
        StockSummaryRow row;
        row.code = p.code;
        row.name = p.name;
        row.f_mpack = pack;
        row.f_mcmpny = p.make;
        row.f_mgrp = p.group;
        if (auto n = packNames.find(pack); n != packNames.end()) row.packname = n->second;
        engineRows.push_back(std::move(row));
      }
  }
  // A make or group without a name sorts first, as blank. The engine rows are matched by product
  // code later, so this sort does not disturb them.
  std::stable_sort(list.products.begin(), list.products.end(), [](const StockListProduct& a, const StockListProduct& b) {
    return std::tie(a.groupName, a.makeName, a.name) < std::tie(b.groupName, b.makeName, b.name);
  });

  // Values: the engine from the year's first day to today, purchase price
  // less discounts, no tax, the branch as chosen.
  {
    StockScope scope;
    scope.from = data::companyGlobals(session).dtbegfyr;
    scope.to = choice.today;
    scope.branchWise = choice.branchWise;
    scope.branchCode = branch;
    scope.rateChoice = 1;
    scope.vatValueInc = 1;
    // Fills the rows in place, so tbalval may be read only after this call.
    smstkgen(session, engineRows, scope);
    std::map<std::string, Decimal> value;
    for (const StockSummaryRow& r : engineRows) value[r.code] = value[r.code] + r.tbalval;
    // The packs' exact values are added first and rounded once for the product, which avoids
    // piling up one rounding per pack.
    for (StockListProduct& p : list.products) p.value = Amount::of(value[p.code]);
  }

  // Packs with stock: one branch its `tpkstk` rows, all branches `mprdp`;
  // each with its serials from every branch, in order of serial text.
  std::map<std::pair<std::string, std::string>, std::vector<StockListSerial>> serials;
  // Serials hang below packs, so they are read only when both choices are on.
  if (choice.packWise && choice.serialWise) {
    everyRow(session, "BATCH", [&](Table& t) {
      const Decimal qty = Decimal::ofStored(t.text("qty"));
      if (qty.isZero()) return;
      serials[{t.trimmed("f_mprd"), t.trimmed("f_mpack")}].push_back({t.trimmed("batch"), qty});
    });
    for (auto& [key, rows] : serials)
      std::stable_sort(rows.begin(), rows.end(),
                       [](const StockListSerial& a, const StockListSerial& b) { return a.batch < b.batch; });
  }
  // Has the same shape as `packs`, so the loop below can read either map through one reference.
  std::map<std::string, std::vector<std::pair<std::string, Decimal>>> branchPacks;
  if (choice.packWise && oneBranch)
    everyRow(session, "tpkstk", [&](Table& t) {
      if (t.trimmed("f_mbrnch") == branch)
        branchPacks[t.trimmed("f_mprd")].emplace_back(t.trimmed("f_mpack"), Decimal::ofStored(t.text("qty")));
    });
  if (choice.packWise)
    for (StockListProduct& p : list.products) {
      const auto& source = oneBranch ? branchPacks : packs;
      auto it = source.find(p.code);
      if (it == source.end()) continue;
      for (const auto& [pack, qty] : it->second) {
        // Packs at zero are dropped. A product whose packs are all at zero keeps an empty list,
        // and the printer still gives it a line.
        if (qty.isZero()) continue;
        StockListPack out{pack, "", qty, {}};
        if (auto n = packNames.find(pack); n != packNames.end()) out.name = n->second;
        if (auto s = serials.find({p.code, pack}); s != serials.end()) out.serials = s->second;
        p.packs.push_back(std::move(out));
      }
    }

  // The totals are the printed products' figures; product quantities are
  // in their own packs' notations, so the total adds them as listed.
  for (const StockListProduct& p : list.products) {
    list.totalQty = list.totalQty + p.qty;
    list.totalValue += p.value;
  }
  return list;
}

// The Parts test comes first, so a company that meets both conditions gets Parts.
StockListLayout stockListLayout(const data::CompanyGlobals& company) {
  const bool parts = company.BUSSDIV == 0 && company.BUSSTYPE == 4;
  if (parts) return StockListLayout::Parts;
  if (trimmed(company.instsrno1) == "KQ1132") return StockListLayout::LargePrint;
  return StockListLayout::Standard;
}

void printStockList(report::xmlobj& x, const StockList& list, const StockListChoice& choice,
                    const StockListHeading& heading, StockListLayout layout) {
  std::vector<std::string> more;
  if (!choice.make.empty()) more.push_back("Make: " + heading.makeName);
  if (!choice.group.empty()) more.push_back("Model Group: " + heading.groupName);
  const std::string title = "Stock List as on " + c8toc(choice.printDate);
  x.pagelmt = 52;
  const char* bold = "Str_Ar-B-10";
  const std::string qtyStyle = quantityCellStyle(heading.decimals);
  const std::string qtyTotal = quantityTotalStyle(heading.decimals);

  // "Group:" before a new group; "Make:" before a product whose make
  // differs from the previous product's, across groups.
  const StockListProduct* previous = nullptr;
  // Has to be called once before each product's line, in print order, because it remembers the
  // product for the next comparison. It compares codes, not names: products of group 1 make X,
  // group 1 make X and group 2 make X give one "Make:" line and two "Group:" lines.
  auto groupAndMake = [&](const StockListProduct& p, bool makes) {
    if (previous == nullptr || previous->group != p.group) line(x, {Value("Group: " + p.groupName)}, {bold});
    if (makes && (previous == nullptr || previous->make != p.make)) line(x, {Value("Make: " + p.makeName)}, {bold});
    previous = &p;
  };

  if (layout == StockListLayout::Parts) {
    start(x, {"PART NO", "PRODUCT", "QTY"}, {200, 200, 60}, title, more);
    // The list is constant and sorted by name, so this layout sorts pointers to its products
    // instead, by part number within make and group.
    std::vector<const StockListProduct*> ordered;
    for (const StockListProduct& p : list.products) ordered.push_back(&p);
    std::stable_sort(ordered.begin(), ordered.end(), [](const StockListProduct* a, const StockListProduct* b) {
      return std::tie(a->groupName, a->makeName, a->icode) < std::tie(b->groupName, b->makeName, b->icode);
    });
    for (const StockListProduct* p : ordered) {
      groupAndMake(*p, true);
      line(x, {Value(p->icode), Value(p->name), number(p->qty)}, {"", "", ""});
    }
    totalLine(x, {Value("Total"), Value(""), number(list.totalQty)}, {"", "", ""});
    return;
  }
  if (layout == StockListLayout::LargePrint) {
    // A5, rows of automatic height, every line in the large bold style.
    x.page = 11;
    x.ignore_rowheight = true;
    const char* big = "Big_Colh-B";
    start(x, {"PRODUCT", "QTY", "RATE"}, {150, 80, 80}, title, more);
    for (const StockListProduct& p : list.products) {
      groupAndMake(p, false);
      line(x, {Value(p.name), number(p.qty), Value("")}, {big, big, big});
    }
    // Sent as an ordinary line, so the large style reaches it through the row styles like the
    // lines above.
    line(x, {Value("Total"), number(list.totalQty), Value("")}, {big, big, big});
    return;
  }

  std::vector<std::string> headings = {"PRODUCT", "QTY", "VALUE"};
  std::vector<double> widths = {200, 60, 80};
  // The columns grow from three to five with packs and to seven with serials; serials without
  // packs are ignored.
  const bool packs = choice.packWise, serials = choice.packWise && choice.serialWise;
  if (packs) {
    headings.insert(headings.end(), {"PACK/SIZE", "QTY"});
    widths.insert(widths.end(), {100, 60});
  }
  if (serials) {
    headings.insert(headings.end(), {upper(heading.serialLabel), "QTY"});
    widths.insert(widths.end(), {200, 60});
  }
  start(x, headings, widths, title, more);
  // Covers the widest layout; line cuts it to the columns in use.
  const std::vector<std::string> styles = {"", qtyStyle, "", "", qtyStyle, "", qtyStyle};
  for (const StockListProduct& p : list.products) {
    groupAndMake(p, true);
    std::vector<Value> row = {Value(p.name), number(p.qty), money(p.value)};
    if (!packs || p.packs.empty()) {
      // A product with no pack holding stock still prints its line, so
      // that the totals are the printed rows.
      line(x, row, styles);
      continue;
    }
    bool first = true;
    for (const StockListPack& k : p.packs) {
      // Only the first pack line carries the product's cells, so its quantity and value show once.
      // A product with two packs, the first with two serials, prints three lines: product with
      // pack and serial, the second serial behind five blanks, then the second pack behind three.
      std::vector<Value> packRow = first ? row : std::vector<Value>{Value(""), Value(""), Value("")};
      packRow.push_back(Value(k.name));
      packRow.push_back(number(k.qty));
      first = false;
      if (!serials || k.serials.empty()) {
        line(x, packRow, styles);
        continue;
      }
      bool firstSerial = true;
      for (const StockListSerial& s : k.serials) {
        // The pack's name and quantity likewise stand only beside its first serial.
        std::vector<Value> serialRow =
            firstSerial ? packRow : std::vector<Value>{Value(""), Value(""), Value(""), Value(""), Value("")};
        serialRow.push_back(Value(s.batch));
        serialRow.push_back(number(s.qty));
        firstSerial = false;
        line(x, serialRow, styles);
      }
    }
  }
  // Fills the three product columns only; pack and serial columns stay empty on the total line.
  std::vector<Value> total = {Value("Total"), number(list.totalQty), money(list.totalValue)};
  std::vector<std::string> totalStyles = {"", qtyTotal, ""};
  totalLine(x, total, totalStyles);
}

// ---- product list

std::vector<ProductListLine> productListRows(Session& session) {
  // Every product is listed, whatever its stock. A make that is not found gives a blank name,
  // which sorts first.
  const auto makeNames = namesOf(session, "cmp");
  std::vector<ProductListLine> out;
  for (const Product& p : products(session)) {
    auto m = makeNames.find(p.make);
    out.push_back({m == makeNames.end() ? std::string() : m->second, p.name});
  }
  std::stable_sort(out.begin(), out.end(), [](const ProductListLine& a, const ProductListLine& b) {
    return std::tie(a.makeName, a.name) < std::tie(b.makeName, b.name);
  });
  return out;
}

void printProductList(report::xmlobj& x, const std::vector<ProductListLine>& lines, const std::string& printDate) {
  x.pagelmt = 52;
  start(x, {"MAKE", "PRODUCT"}, {200, 200}, "Model List as on " + c8toc(printDate), {});
  for (const ProductListLine& l : lines) line(x, {Value(l.makeName), Value(l.name)}, {});
  // There is nothing to add up, so the closing line is sent with two empty cells.
  totalLine(x, {Value(""), Value("")}, {});
}

// ---- stock statement

std::string statementSelectionRefusal(const StatementChoice& choice) {
  // A choice that is not set means no limit, while one that is set but empty is refused. Makes are
  // tested first, so with both empty only their message appears. An empty answer means the
  // statement may run.
  if (choice.makes && choice.makes->empty()) return "No Company Selected";
  if (choice.groups && choice.groups->empty()) return "No Group Selected";
  return "";
}

// Movements are netted before the test: 5 bought and 5 returned, with opening and closing at zero,
// leave the row out.
bool StatementRow::printed() const {
  const Decimal purchases = row.tpur.notation - row.tpurr.notation + row.tothi.notation + row.prodr.notation;
  const Decimal sales = row.issue.notation + row.tsls.notation - row.tslsr.notation;
  return !purchases.isZero() || !sales.isZero() || !row.tobal.notation.isZero() || !row.tbal.notation.isZero();
}

Statement stockStatement(Session& session, const StatementChoice& choice) {
  Statement out;
  const auto makeNames = namesOf(session, "cmp");
  const auto groupNames = namesOf(session, "grp");
  const auto packNames = namesOf(session, "mpack");
  const auto packs = packRows(session);
  // `rows` and `extra` run side by side: each pack adds one entry to both, and the loop after
  // smstkgen pairs them by index, so neither may be filtered or sorted alone before that.
  std::vector<StockSummaryRow> rows;
  std::vector<StatementRow> extra;
  for (const Product& p : products(session)) {
    if (choice.makes && !choice.makes->count(p.make)) continue;
    if (choice.groups && !choice.groups->count(p.group)) continue;
    auto it = packs.find(p.code);
    // A product without pack rows does not appear in the statement.
    if (it == packs.end()) continue;
    for (const auto& [pack, qty] : it->second) {
      StockSummaryRow row;
      row.code = p.code;
      row.name = p.name;
      row.f_mpack = pack;
      row.f_mcmpny = p.make;
      row.f_mgrp = p.group;
      if (auto n = packNames.find(pack); n != packNames.end()) row.packname = n->second;
      rows.push_back(std::move(row));
      StatementRow s;
      s.icode = p.icode;
      s.category = p.category;
      auto m = makeNames.find(p.make);
      // Kept apart from the name, since a make found with a blank name would otherwise look the
      // same as one not found. statementListLines relies on these flags.
      s.makeKnown = m != makeNames.end();
      if (s.makeKnown) s.makeName = m->second;
      auto g = groupNames.find(p.group);
      s.groupKnown = g != groupNames.end();
      if (s.groupKnown) s.groupName = g->second;
      extra.push_back(std::move(s));
    }
  }
  StockScope scope;
  scope.from = choice.from;
  scope.to = choice.to;
  scope.branchWise = choice.branchWise;
  scope.branchCode = trimmed(choice.branchCode);
  scope.rateChoice = choice.rateChoice;
  scope.vatValueInc = choice.vatValueInc;
  out.run = smstkgen(session, rows, scope);
  Notations notations(session);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    StatementRow& s = extra[i];
    // The engine's row moves into its StatementRow first, and `r` refers to it there; `r` must not
    // be used after `s` itself is moved into the output.
    s.row = std::move(rows[i]);
    const StockSummaryRow& r = s.row;
    // Inward and outward from the minor-unit columns, converted once.
    const Decimal inMinor = r.tpur.minor - r.tpurr.minor + r.tothi.minor + r.rentr.minor + r.prodr.minor;
    // Example with 12 pieces a box: issue 5, tsls 20, tslsr 3 and renti 0 give 5 + 20 - 3 = 22
    // pieces, shown as 1.10.
    const Decimal outMinor = r.issue.minor + r.tsls.minor - r.tslsr.minor + r.renti.minor;
    s.inward = notations.fromMinor(r.code, r.f_mpack, inMinor);
    s.outward = notations.fromMinor(r.code, r.f_mpack, outMinor);
    // Weights are plain figures and need no conversion, so they are added directly.
    s.inwardW = r.tpur.weight - r.tpurr.weight + r.tothi.weight + r.rentr.weight + r.prodr.weight;
    s.outwardW = r.issue.weight + r.tsls.weight - r.tslsr.weight + r.renti.weight;
    out.rows.push_back(std::move(s));
  }
  // Packs of one product compare equal and keep their stored order; rows of an unknown make come
  // first under a blank name.
  std::stable_sort(out.rows.begin(), out.rows.end(), [](const StatementRow& a, const StatementRow& b) {
    return std::tie(a.makeName, a.row.name) < std::tie(b.makeName, b.row.name);
  });
  return out;
}

std::vector<std::vector<std::string>> statementListLines(const Statement& statement) {
  // Three decimals, blank when zero.
  auto fixed3 = [&](const Decimal& d) {
    // Tested before rounding, so an exact zero is blank while 0.0004 shows as 0.000.
    if (d.isZero()) return std::string();
    std::string t = d.rounded(3).text();
    const auto dot = t.find('.');
    const std::size_t have = dot == std::string::npos ? 0 : t.size() - dot - 1;
    if (dot == std::string::npos) t += ".";
    // The text may carry fewer than three decimals: 2.5 has one and gets two zeros, a whole number
    // gets a point and three.
    return t + std::string(3 - have, '0');
  };
  std::vector<std::vector<std::string>> out;
  for (const StatementRow& s : statement.rows) {
    // Rows whose make or group is not in its master are left out here, although the printed
    // statement has no such test.
    if (!s.makeKnown || !s.groupKnown) continue;
    out.push_back({s.makeName, s.row.name, s.row.packname, s.groupName, fixed3(s.row.tobal.notation),
                   fixed3(s.inward), fixed3(s.outward), fixed3(s.row.tbal.notation), fixed3(s.row.tbalval)});
  }
  return out;
}

// The business type is tested first, so type 2 prints weights whatever the layout variant is.
StatementLayout statementLayout(const data::CompanyGlobals& company) {
  if (company.BUSSTYPE == 2) return StatementLayout::QuantityAndWeight;
  if (company.layoutVariant() != 0) return StatementLayout::PartNumber;
  return StatementLayout::Standard;
}

std::vector<TaxCategoryName> taxCategories(Session& session) {
  std::vector<TaxCategoryName> out;
  everyRow(session, "stc", [&](Table& t) {
    out.push_back({t.trimmed("code"), t.trimmed("name"), Decimal::ofStored(t.text("strate"))});
  });
  // Fixes the order in which a statement given these categories prints its category totals.
  std::stable_sort(out.begin(), out.end(),
                   [](const TaxCategoryName& a, const TaxCategoryName& b) { return a.code < b.code; });
  return out;
}

StatementTotals printStockStatement(report::xmlobj& x, const Statement& statement, const StatementChoice& choice,
                                    const StatementPrint& print) {
  StatementTotals totals;
  const std::string title = "Stock Statement From : " + c8toc(choice.from) + " To " + c8toc(choice.to);
  const std::string qty = quantityCellStyle(print.decimals), qtyTotal = quantityTotalStyle(print.decimals);
  const char* rateHeadings[] = {"Pur.RATE", "Pur.RATE", "Sale RATE", "MRP", "L.Pur.RATE"};
  // The clamp keeps the index within the table: a choice of 0 is headed like 1, and 7 like 4.
  const std::string rateHeading = rateHeadings[std::clamp(print.rateChoice, 1, 4)];
  x.sv = 1;
  // Sums of the rows' exact values, each taken to the paisa once at the end.
  Decimal total;
  std::map<std::string, Decimal> byCategory;
  // With no closing stock the rate is left blank even if the engine set a price.
  auto rateOf = [](const StatementRow& s) { return s.row.tbal.notation.isZero() ? Value("") : number(s.row.price); };
  // A row with zero closing shows no value, and it adds nothing to the totals either, so the
  // column and its total agree on which rows count.
  auto exactValueOf = [](const StatementRow& s) { return s.row.tbal.notation.isZero() ? Decimal() : s.row.tbalval; };

  if (print.layout == StatementLayout::QuantityAndWeight) {
    x.pgorient = "Landscape";
    x.pagelmt = 33;
    start(x,
          {"MAKE", "PRODUCT", "PACK", "OP.BAL Qty", "OP.BAL Wt.", "PURCHASE Qty", "PURCHASE Wt.", "SALES Qty",
           "SALES Wt.", "CLOSING Qty", "CLOSING Wt", "APPROX. RATE", "VALUE"},
          {70, 110, 70, 50, 55, 50, 55, 50, 55, 50, 55, 50, 65}, title, {});
    for (const StatementRow& s : statement.rows) {
      if (!s.printed()) continue;
      const StockSummaryRow& r = s.row;
      const Decimal exact = exactValueOf(s);
      const Amount value = Amount::of(exact);
      // The total adds the exact values, so it can differ from the sum of the printed ones: three
      // rows of 10.004 each print 10.00, while 30.012 prints as 30.01.
      total = total + exact;
      // The rate of the closing stock per base unit: the engine's price,
      // not the value over the closing in stock notation.
      line(x,
           {Value(properCase(s.makeName)), Value(properCase(r.name)), Value(properCase(r.packname)),
            number(r.tobal.notation), number(r.tobal.weight), number(s.inward), number(s.inwardW), number(s.outward),
            number(s.outwardW), number(r.tbal.notation), number(r.tbal.weight), rateOf(s), money(value)},
           {"", "", "", qty, qty, qty, qty, qty, qty, qty, qty, "", ""});
    }
    totals.total = Amount::of(total);
    // Index 0 is the caption and 12 the value, the last of the thirteen columns; adding or moving
    // a heading means changing these numbers too.
    std::vector<Value> totalRow(13, Value(""));
    totalRow[0] = Value("Total Values");
    totalRow[12] = money(totals.total);
    std::vector<std::string> styles(13, qtyTotal);
    styles[0] = styles[1] = styles[2] = "";
    styles[12] = qtyTotal;
    totalLine(x, totalRow, styles);
    // This layout prints no tax category block, so byCategory stays empty in the result.
    return totals;
  }

  const bool parts = print.layout == StatementLayout::PartNumber;
  x.pgorient = "Portrait";
  x.pagelmt = 50;
  std::vector<std::string> headings = {parts ? "PART NO" : "MAKE", "PRODUCT", "PACK", "OP.BAL", "PURCHASE", "SALES",
                                       "CLOSING ", rateHeading, "VALUE"};
  std::vector<double> widths = {80, 120, 80, 50, 50, 50, 50, 50, 60};
  if (parts) {
    // Appended after VALUE, so the value keeps index 8 in both layouts and the total row below
    // fits either.
    headings.push_back("TAX RATE");
    widths.push_back(60);
  }
  std::map<std::string, Decimal> rates;
  for (const TaxCategoryName& c : print.categories) rates[c.code] = c.rate;
  start(x, headings, widths, title, {});
  for (const StatementRow& s : statement.rows) {
    if (!s.printed()) continue;
    const StockSummaryRow& r = s.row;
    const Decimal exact = exactValueOf(s);
    const Amount value = Amount::of(exact);
    total = total + exact;
    // Gathered by category code, which may be blank or missing from the category table.
    byCategory[s.category] = byCategory[s.category] + exact;
    std::vector<Value> row = {parts ? Value(s.icode) : Value(properCase(s.makeName)), Value(properCase(r.name)),
                              Value(properCase(r.packname)), number(r.tobal.notation), number(s.inward),
                              number(s.outward), number(r.tbal.notation), rateOf(s), money(value)};
    std::vector<std::string> styles = {"", "", "", qty, qty, qty, qty, "", ""};
    if (parts) {
      // A category missing from the list gives a rate of zero.
      row.push_back(number(rates[s.category]));
      styles.push_back("");
    }
    line(x, row, styles);
  }
  const std::size_t columns = headings.size();
  totals.total = Amount::of(total);
  std::vector<Value> totalRow(columns, Value(""));
  totalRow[0] = Value("Total Values");
  totalRow[8] = money(totals.total);
  std::vector<std::string> styles(columns, "");
  // Indexes 3 to 6 are the four quantity columns, from the opening balance to the closing stock.
  // Their total cells stay empty, since packs in different notations have no common sum.
  for (int c = 3; c <= 6; ++c) styles[static_cast<std::size_t>(c)] = qtyTotal;
  totalLine(x, totalRow, styles);

  // Three empty lines, then the tax categories' totals.
  for (int i = 0; i < 3; ++i) x.newline();
  Amount sum;
  // Goes through the category list and not through the sums, so values under a code missing from
  // the list are neither printed here nor part of the closing sum.
  for (const TaxCategoryName& c : print.categories) {
    auto it = byCategory.find(c.code);
    if (it == byCategory.end()) continue;
    const Amount categoryTotal = Amount::of(it->second);
    if (categoryTotal.isZero()) continue;
    totals.byCategory.emplace_back(c.code, categoryTotal);
    sum += categoryTotal;
    // The amounts stand in the fourth column, under the opening balance heading.
    line(x, {Value(""), Value(properCase(c.name)), Value(""), money(categoryTotal)}, {"", "", "", qty});
  }
  // Adds the categories as already rounded, so this line agrees with the figures printed above it,
  // though it may differ from the statement's total.
  line(x, {Value(""), Value("Total"), Value(""), money(sum)}, {"", "Str_Ar-B-10", "", qtyTotal});
  return totals;
}

}  // namespace orv::programs::stock

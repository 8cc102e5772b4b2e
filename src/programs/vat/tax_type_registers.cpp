/*
 * Builds a sales or purchase register with one row per bill and a column layout that follows the
 * tax category master, then prints it. A run counts the columns first and stops if there are too
 * many; otherwise it scans the bills, lays out the grid, filters the bills and fills a row for
 * each one kept. Category positions are indexes into the scan's own category list, so the step
 * that adds the columns and the step that fills them must be given that same list. Printing takes
 * the finished grid and adds only the user message, the saved period and the written result.
 */
#include "programs/vat/tax_type_registers.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/text.h"
#include "lib/date.h"
#include "programs/vat/dealer_list.h"

namespace orv::programs::vat {

namespace {

using A = HeaderAmount;

const std::vector<std::string> kSalesBooks = {"SL", "S0", "S1", "S2", "S3", "S4"};
const std::vector<std::string> kPurchaseBooks = {"PU", "P0", "P1", "P2", "P3"};

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

}  // namespace

// Two categories with equal rate and name compare as neither before the other, so their record
// order survives only because the callers use a stable sort.
bool columnBefore(const TaxCategory& a, const TaxCategory& b) {
  if (a.rate != b.rate) return a.rate < b.rate;
  return a.name < b.name;
}

std::vector<TaxCategory> columnOrder(std::vector<TaxCategory> categories) {
  std::stable_sort(categories.begin(), categories.end(), columnBefore);
  return categories;
}

long taxTypeColumnCount(const std::vector<TaxCategory>& categories) {
  // Nine fixed columns: five before the categories and four after. Three T categories and two
  // others give 9 + 6 + 2 = 17. A fixed column added to the register must be counted here too.
  long n = 9;
  for (const TaxCategory& c : categories) n += c.kind() == 'T' ? 2 : 1;
  return n;
}

std::string tooManyColumnsText(long columns, long categories) {
  return "The tax category master's " + std::to_string(categories) + " categories need " + std::to_string(columns) +
         " columns; a workbook holds at most " + std::to_string(kMostColumns) + ". Nothing printed.";
}

std::string rateHeading(Rate rate) {
  // The rate is in hundredths of a percent. The sign is taken off first so the division and
  // remainder stay non-negative: -50 becomes 0 and 50, printed as "-0.50%".
  const Rate r = rate < 0 ? -rate : rate;
  const Rate part = r % 100;
  std::string s = std::to_string(r / 100) + "." + static_cast<char>('0' + part / 10) + static_cast<char>('0' + part % 10);
  return (rate < 0 ? "-" : "") + s + "%";
}

CategoryColumns addCategoryColumns(Grid& g, const std::vector<TaxCategory>& categories, long width) {
  // Each category (record order) to its columns, placed in column order.
  CategoryColumns out;
  out.value.assign(categories.size(), std::string::npos);
  out.tax.assign(categories.size(), std::string::npos);
  // Sorts indexes instead of the categories, because the result is looked up by a category's place
  // in the unsorted list. With five columns already in the grid and T categories at 1250 and 500,
  // the order is 1, 0, so value becomes {7, 5} and tax {8, 6}.
  std::vector<std::size_t> byColumn(categories.size());
  for (std::size_t k = 0; k < byColumn.size(); ++k) byColumn[k] = k;
  std::stable_sort(byColumn.begin(), byColumn.end(),
                   [&](std::size_t a, std::size_t b) { return columnBefore(categories[a], categories[b]); });
  for (std::size_t k : byColumn) {
    const TaxCategory& cat = categories[k];
    // The count before the column is added is the new column's zero-based index.
    out.value[k] = g.columnCount();
    g.addColumn(firstChars(cat.name, 15), width, CellKind::Amount);
    if (cat.kind() == 'T') {
      out.tax[k] = g.columnCount();
      g.addColumn(rateHeading(cat.rate), width, CellKind::Amount);
    }
  }
  return out;
}

Amount addCategoryFigures(Grid& g, std::size_t row, const CategoryColumns& columns,
                          const std::vector<TaxCategory>& categories, std::span<const CategoryTotal> totals) {
  Amount tax;
  for (const CategoryTotal& t : totals) {
    if (t.category >= categories.size()) continue;
    // Summed before the column checks, so the returned tax does not depend on a category having a
    // column. The vat of other kinds goes into neither the sum nor a cell.
    if (categories[t.category].kind() == 'T') tax += t.vat;
    if (t.category < columns.value.size() && columns.value[t.category] != std::string::npos)
      g.add(row, columns.value[t.category], t.value);
    if (t.category < columns.tax.size() && columns.tax[t.category] != std::string::npos)
      g.add(row, columns.tax[t.category], t.vat);
  }
  return tax;
}

TaxTypeRun taxTypeRegister(Session& session, TaxTypeRegister which, const TaxTypeChoice& c) {
  const bool sales = which == TaxTypeRegister::Sales;
  TaxTypeRun out;
  // Checked before the scan, so a refused run reads no bills. Exactly kMostColumns still passes.
  out.columns = taxTypeColumnCount(taxCategories(session));
  if (out.columns > kMostColumns) {
    out.refused = true;
    return out;
  }

  Selection sel;
  sel.from = c.from;
  sel.to = c.to;
  sel.books = sales ? kSalesBooks : kPurchaseBooks;
  sel.order = BillOrder::DateThenNumber;
  const BillScan scan = scanBills(session, sales ? Side::Sales : Side::Purchases, sel);

  RegisterRun& reg = out.reg;
  Grid& g = reg.grid;
  const long width = sales ? 50 : 40;
  g.addColumn("VAT BILL NO", width, CellKind::Text);
  g.addColumn("VAT BILL DATE", width, CellKind::Text);
  g.addColumn(sales ? "NAME OF PURCHASING DEALER" : "NAME OF DEALER", width, CellKind::Text);
  g.addColumn("TIN", width, CellKind::Text);
  g.addColumn("GROSS AMOUNT", width, CellKind::Amount);
  const CategoryColumns categoryColumns = addCategoryColumns(g, scan.categories, width);
  // The category columns vary in number, so this index is taken at run time; the three columns
  // after it are reached as +1, +2 and +3.
  const std::size_t totalTax = g.columnCount();
  g.addColumn("TOTAL TAX", width, CellKind::Amount);
  g.addColumn("DISCOUNT", width, CellKind::Amount);
  g.addColumn("OTHER", width, CellKind::Amount);
  g.addColumn("NET AMOUNT", width, CellKind::Amount);

  const auto parties = dealerParties(session);
  // Gives null for a bill whose party is not in the map, so users of the result must allow for
  // that.
  auto partyOf = [&](const Bill& b) -> const DealerParty* {
    auto it = parties.find(b.party);
    return it == parties.end() ? nullptr : &it->second;
  };
  // Points into scan.bills, which must stay alive and unchanged until the rows are filled.
  std::vector<const Bill*> listed;
  listed.reserve(scan.bills.size());
  for (const Bill& b : scan.bills) {
    if (sales) {
      if (c.branch && b.branch != engine::trim(*c.branch)) continue;
      if (!inPartySet(partyOf(b), b, c.dealers, c.party)) continue;
    }
    listed.push_back(&b);
  }
  // Read by the same index as listed, so the two must stay in step; it stays empty for purchases.
  std::vector<Adjustments> adjustments;
  if (sales) adjustments = salesAdjustments(session, listed);

  std::unordered_set<std::string> books;
  if (sales) books = bookCodes(session);
  g.reserve(listed.size());
  std::string lastDate;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const Bill& b = *listed[i];
    const std::size_t row = g.addRow();
    const DealerParty* p = partyOf(b);
    if (sales) {
      const Buyer buyer = buyerOf(p, b);
      g.setText(row, 0, registerBillNo(b, books.count(b.book) != 0));
      g.setText(row, 2, buyer.name);
      g.setText(row, 3, buyer.tin);
    } else {
      g.setText(row, 0, trimmed(b.bn));
      if (p != nullptr) {
        g.setText(row, 2, trimmed(p->name));
        g.setText(row, 3, trimmed(p->rstno));
      }
    }
    // Blanks a date equal to that of the row above, which relies on the bills coming in date
    // order. Only listed bills set lastDate, so a filtered bill cannot hide a date.
    g.setText(row, 1, b.date == lastDate ? std::string(10, ' ') : c8toc(b.date));
    lastDate = b.date;
    g.add(row, 4, b.header(A::amt));
    g.add(row, totalTax, addCategoryFigures(g, row, categoryColumns, scan.categories, scan.totalsOf(b)));
    if (sales) {
      g.add(row, totalTax + 1, salesDiscount(b));
      g.add(row, totalTax + 2, salesOther(b, adjustments[i]));
    } else {
      g.add(row, totalTax + 1, b.header(A::disc));
      // With roamt 0.40, addamt 50, less 20 and frtamt 10 the cell gets 20.40.
      g.add(row, totalTax + 2, b.header(A::roamt) + b.header(A::addamt) - b.header(A::less) - b.header(A::frtamt));
    }
    g.add(row, totalTax + 3, b.header(A::netamt));
    ++reg.run.bills;
  }
  reg.run.columns = static_cast<long>(g.columnCount());

  GridPrint& p = reg.print;
  if (sales)
    p.titles = {"VAT FORM 08 (PART-I)", dealerHeading(c.dealers), registerPeriod(c.from, c.to)};
  else
    p.titles = {"PURCHASE REGISTER WITHIN STATE", registerPeriod(c.from, c.to)};
  p.orientation = "Landscape";
  p.paper = 9;
  p.scale = sales ? 100 : 90;
  // Sales has three title lines and purchases two, hence the one row of difference.
  p.frozenRows = p.titleRows = sales ? 8 : 7;
  p.autofit = true;
  p.totalsColumn = 3;
  // Needs one style per column, so it runs once the grid has all its columns.
  if (!sales)
    for (std::size_t i = 0; i < g.columnCount(); ++i) p.rowStyles.push_back(i < 4 ? "Str_Arn-9" : "No_Cell12");
  return out;
}

TaxTypeRun printTaxTypeRegister(Session& session, report::xmlobj& x, TaxTypeRegister which, const TaxTypeChoice& c,
                                long lastRow) {
  TaxTypeRun r = taxTypeRegister(session, which, c);
  if (r.refused) {
    session.ui().message(tooManyColumnsText(r.columns, static_cast<long>(taxCategories(session).size())),
                         "ORV:Report", MsgIcon::Stop);
    return r;
  }
  leaveRegisterPeriod(session, c.from, c.to);
  const GridRun written = printGrid(session, x, r.reg.grid, r.reg.print, lastRow);
  r.reg.run.leftOut = written.leftOut;
  return r;
}

}  // namespace orv::programs::vat

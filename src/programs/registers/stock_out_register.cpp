/*
 * Builds the stock out register: the bills of the book STI are scanned, narrowed by branch and
 * party, laid into a grid with one row per memo and printed from there. The grid keeps the column
 * sums, which also fill the figures handed back to the caller. The adjustments are matched to the
 * listed memos by position, so the filter has to be finished before they are read. With the tax
 * detail the category columns stand between the gross amount and the total tax, and the columns
 * after them are addressed relative to the total tax.
 */
#include <string>
#include <vector>

#include "engine/text.h"
#include "lib/date.h"
#include "programs/registers/serial_registers.h"
#include "programs/vat/register_grid.h"
#include "programs/vat/sales_registers.h"
#include "programs/vat/tax_type_registers.h"

namespace orv::programs::registers {

namespace {

using vat::CellKind;
using vat::HeaderAmount;

// NAME and TIN of a memo: on a memo of the cash sales account that carries
// a typed name, the memo's own; otherwise the account's.
vat::Buyer memoBuyer(const vat::Bill& b) {
  // The account type is tested before the typed name, so a name typed on a memo of an ordinary
  // account is ignored. The test reads the stored name, while the text shown comes from `name`.
  const vat::PartyInfo* p = b.partyInfo();
  if (p != nullptr && p->atype == 11 && !engine::trim(b.storedName).empty())
    return {std::string(engine::trim(b.name)), std::string(engine::trim(b.tin))};
  return {std::string(engine::trim(b.partyName())), std::string(engine::trim(b.partyTin()))};
}

}  // namespace

StockOutRun printStockOutRegister(Session& session, report::xmlobj& x, const StockOutOptions& o, long lastRow) {
  StockOutRun out;
  const std::vector<vat::TaxCategory> master = vat::taxCategories(session);
  out.columns = o.taxDetail ? vat::taxTypeColumnCount(master) : 9;
  // Tested before the scan and before `x` is touched, so a refused run leaves the workbook as it
  // was passed in. `out.columns` still tells how many columns were needed.
  if (out.columns > vat::kMostColumns) {
    out.refused = true;
    session.ui().message(vat::tooManyColumnsText(out.columns, static_cast<long>(master.size())), "ORV:Report",
                         MsgIcon::Stop);
    return out;
  }

  vat::Selection sel;
  sel.from = o.from;
  sel.to = o.to;
  sel.books = {"STI"};
  sel.order = vat::BillOrder::DateThenNumber;
  const vat::BillScan scan = vat::scanBills(session, vat::Side::Sales, sel);

  // Holds pointers into `scan.bills`, so the scan must stay alive and unchanged until the last row
  // is filled.
  std::vector<const vat::Bill*> listed;
  listed.reserve(scan.bills.size());
  for (const vat::Bill& b : scan.bills) {
    if (std::string_view(b.book) != "STI") continue;  // the whole code, not a prefix
    if (o.branch && std::string_view(b.branch) != engine::trim(*o.branch)) continue;
    if (o.party && std::string_view(b.party) != engine::trim(*o.party)) continue;
    listed.push_back(&b);
  }
  const std::vector<vat::Adjustments> adjustments = vat::salesAdjustments(session, listed);
  const bool bookKnown = vat::bookCodes(session).count("STI") != 0;

  vat::Grid g;
  constexpr long width = 50;
  g.addColumn("MEMO NO", width, CellKind::Text);
  g.addColumn("DATE", width, CellKind::Text);
  g.addColumn("NAME", width, CellKind::Text);
  g.addColumn("TIN", width, CellKind::Text);
  g.addColumn("GROSS AMOUNT", width, CellKind::Amount);
  const vat::CategoryColumns categories =
      o.taxDetail ? vat::addCategoryColumns(g, scan.categories, width) : vat::CategoryColumns{};
  // Taken before the column is added, so it is the index of TOTAL TAX: 5 without the tax detail,
  // as the fixed columns take 0 to 4.
  const std::size_t totalTax = g.columnCount();
  g.addColumn("TOTAL TAX", width, CellKind::Amount);
  g.addColumn("DISCOUNT", width, CellKind::Amount);
  g.addColumn("OTHER", width, CellKind::Amount);
  g.addColumn("NET AMOUNT", width, CellKind::Amount);

  g.reserve(listed.size());
  std::string lastDate;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const vat::Bill& b = *listed[i];
    const std::size_t row = g.addRow();
    const vat::Buyer buyer = memoBuyer(b);
    g.setText(row, 0, vat::registerBillNo(b, bookKnown));
    // Relies on the order by date: of three memos dated 20240401, 20240401 and 20240402 the second
    // has a blank date cell.
    g.setText(row, 1, std::string_view(b.date) == lastDate ? std::string() : c8toc(b.date));
    lastDate = std::string(b.date);
    g.setText(row, 2, buyer.name);
    g.setText(row, 3, buyer.tin);
    g.add(row, 4, b.header(HeaderAmount::amt));
    const Amount tax = vat::addCategoryFigures(g, row, categories, scan.categories, scan.totalsOf(b));
    g.add(row, totalTax, tax);
    g.add(row, totalTax + 1, vat::salesDiscount(b));
    g.add(row, totalTax + 2, vat::salesOther(b, adjustments[i]));
    g.add(row, totalTax + 3, b.header(HeaderAmount::netamt));
    ++out.memos;
  }
  // Replaces the width reckoned from the category master by that of the grid, which has the scan's
  // categories.
  out.columns = static_cast<long>(g.columnCount());
  out.gross = g.total(4);
  out.tax = g.total(totalTax);
  out.discount = g.total(totalTax + 1);
  out.other = g.total(totalTax + 2);
  out.net = g.total(totalTax + 3);

  vat::GridPrint p;
  p.titles = {"STOCK OUT REGISTER", ".", vat::registerPeriod(o.from, o.to)};
  p.orientation = "Landscape";
  p.frozenRows = p.titleRows = 8;
  p.activeRow = 8;
  p.pageLines = 30;
  p.autofit = true;
  p.totalsColumn = 3;
  out.leftOut = vat::printGrid(session, x, g, p, lastRow, "memo", "memos").leftOut;
  return out;
}

}  // namespace orv::programs::registers

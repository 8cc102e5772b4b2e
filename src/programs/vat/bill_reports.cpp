/*
 * Turns a choice of VAT bill report into a printed table with one line per bill. billLayout holds
 * the differences between the reports as data: which bills to select, which columns to show, which
 * rates are taxed and how the page is set. printBillReport adds the dates to that selection, scans
 * the bills, and works out each cell from its column's Figure, so a new report of the same shape
 * needs a layout case and no new loop. Columns are counted from 1 in the report state and from 0
 * in the vectors. BillRun carries back the bill counts and any VAT that no taxed rate of the
 * layout covers.
 */
#include "programs/vat/bill_reports.h"

#include <algorithm>

#include "data/company_globals.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/inv/side_purchase_register.h"

namespace orv::programs::vat {

using engine::Value;

namespace {

using A = HeaderAmount;

const std::vector<std::string> kSalesBooks = {"SL", "S0", "S1", "S2", "S3"};
const std::vector<std::string> kPurchaseBooks = {"PU", "P0", "P1", "P2", "P3"};

// maxChars 0 leaves the text whole; a positive limit cuts the cell when it is printed, not here.
Column text(std::string heading, long width, Figure figure, std::size_t maxChars = 0) {
  Column c;
  c.heading = std::move(heading);
  c.width = width;
  c.figure = figure;
  c.maxChars = maxChars;
  return c;
}

// The terms are header amounts added bill by bill, a negative sign taking one off. An empty list
// is allowed and gives zero for each bill, which keeps the column in place.
Column sum(std::string heading, long width, std::vector<Term> terms) {
  Column c;
  c.heading = std::move(heading);
  c.width = width;
  c.figure = Figure::HeaderSum;
  c.terms = std::move(terms);
  return c;
}

// `take` picks the tax categories whose value or VAT goes into the cell; the scan applies it to
// each bill at print time.
Column category(std::string heading, long width, Figure figure, std::function<bool(const TaxCategory&)> take) {
  Column c;
  c.heading = std::move(heading);
  c.width = width;
  c.figure = figure;
  c.take = std::move(take);
  return c;
}

// A value column and its VAT column for `rates`: "SALES 5%", "VAT 5%".
void ratePair(std::vector<Column>& to, const std::string& word, const std::string& label, std::vector<Rate> rates,
              long width) {
  // The value column copies `rates` and the VAT column after it moves them away, so this order
  // must stay.
  to.push_back(category(word + " " + label + "%", width, Figure::Value, atRates(rates)));
  to.push_back(category("VAT " + label + "%", width, Figure::Vat, atRates(std::move(rates))));
}

// Callers pass the layout's taxedRates here, and the same list decides what goes to vatInNoColumn.
// VAT is thus either in TOTAL TAX or reported apart, so the two must not be given different lists.
Column totalTax(const std::vector<Rate>& rates, long width) {
  return category("TOTAL TAX", width, Figure::Vat, atRates(rates));
}

// Sales side: the discounts and the other charges of VAT 08 Part I.
const std::vector<Term> kSalesDiscount = {{A::disc}, {A::discount}, {A::less}, {A::schamt}};
const std::vector<Term> kSalesOther = {{A::cstamt}, {A::octamt}, {A::incdamt}, {A::addamt}, {A::labour}, {A::roamt}};
// Purchase registers: the other charges, less and freight taken off.
const std::vector<Term> kPurchaseOther = {{A::roamt}, {A::addamt}, {A::less, -1}, {A::frtamt, -1}};

// The first five columns of the sales annexures (VAT 08 Part I, VAT 09).
void salesIdentity(std::vector<Column>& c) {
  // These must be pushed before the rate columns, since a column's place in the vector is its
  // printed position.
  c.push_back(text("VAT BILL NO", 40, Figure::SeriesBillNo));
  c.push_back(text("VAT BILL DATE", 60, Figure::Date));
  c.push_back(text("NAME OF PURCHASING DEALER", 150, Figure::PartyName));
  c.push_back(text("TIN", 60, Figure::PartyTin));
  c.push_back(sum("GROSS AMOUNT", 50, {{A::amt}}));
}

// The first six columns of the return registers.
void returnIdentity(std::vector<Column>& c, bool sales) {
  // The purchase side uses narrower columns, in step with the 90 scale and narrow cell styles set
  // in returnSettings.
  const long w = sales ? 50 : 47;
  c.push_back(text(sales ? "MEMO NO" : "MEMO NO.", 40, sales ? Figure::SeriesBillNo : Figure::BillNo));
  c.push_back(text("DATE", sales ? 60 : 50, Figure::Date));
  c.push_back(text("NAME OF DEALER", sales ? 150 : 120, Figure::PartyName));
  c.push_back(text("TIN", sales ? 60 : 50, Figure::PartyTin));
  c.push_back(sum("GROSS AMOUNT", w, {{A::amt}}));
  c.push_back(category("EXEMPTED", w, Figure::Value, ofKind('F')));
}

// The closing columns of the return registers.
void returnTail(std::vector<Column>& c, bool sales, const std::vector<Rate>& taxed) {
  const long w = sales ? 50 : 47;
  c.push_back(totalTax(taxed, w));
  c.push_back(sum("DISCOUNT", w, sales ? kSalesDiscount : std::vector<Term>{{A::disc}}));
  // The purchase return registers have no other charges.
  c.push_back(sum("OTHER", w, sales ? kSalesOther : std::vector<Term>{}));
  c.push_back(sum("NET AMOUNT", w, {{A::netamt}}));
}

// Sets what the four return registers share apart from columns and taxed rates, which the calling
// case must still fill in.
void returnSettings(Layout& l, bool sales) {
  l.side = sales ? Side::Sales : Side::Purchases;
  l.selection.books = {sales ? "SCR" : "PCR"};
  l.selection.crdtype = 1;
  l.selection.netAmount = sales;
  l.titles = {sales ? "SALES RETURN REGISTER" : "PURCHASE RETURN REGISTER"};
  l.numberRow = true;
  l.orientation = "Landscape";
  l.paper = 5;
  l.scale = sales ? 100 : 90;
  l.narrow = !sales;
}

}  // namespace

// `categories` serves only to decide whether the 15% columns appear. The selection comes back
// without dates; printBillReport fills them in. totalsColumn and plainTotalColumn are positions
// counted from 1, so adding or moving a column in a case means checking them too.
Layout billLayout(BillReport report, const std::vector<TaxCategory>& categories) {
  // Without a 15% category the pair of columns is dropped, yet 15% stays in the taxed rates of the
  // layouts that use this flag. That changes nothing, as no category then has that rate.
  const bool has15 =
      std::any_of(categories.begin(), categories.end(), [](const TaxCategory& c) { return c.rate == percent(15); });
  Layout l;
  l.report = report;
  std::vector<Column>& c = l.columns;
  switch (report) {
    case BillReport::Vat07:
      l.side = Side::Purchases;
      l.selection.books = kPurchaseBooks;
      l.selection.state = StateChoice::WithinState;
      l.selection.headerVat = true;
      l.selection.order = BillOrder::Date;
      l.titles = {"VAT FORM 07", "PURCHASE WITHIN STATE"};
      c.push_back(text("VAT BILL NO", 50, Figure::BillNo));
      c.push_back(text("VAT BILL DATE", 50, Figure::Date));
      c.push_back(text("NAME OF SUPPLIER", 150, Figure::PartyName, 28));
      c.push_back(text("TIN", 60, Figure::PartyTin, 11));
      // Gross and VAT here are summed over all tax categories, while BILL AMOUNT comes from the
      // bill header. With every category taken no VAT can fall outside the columns, so this case
      // sets no taxedRates and the check in printBillReport is skipped.
      c.push_back(category("GROSS AMOUNT", 60, Figure::Value, anyCategory));
      c.push_back(category("VAT PAID", 60, Figure::Vat, anyCategory));
      c.push_back(sum("BILL AMOUNT", 60, {{A::netamt}}));
      // Puts the label under VAT BILL DATE, a text column, where no column total can overwrite it.
      l.totalsColumn = 2;
      l.totalsLabel = "TOTAL";
      break;
    case BillReport::Vat08:
    case BillReport::Vat09: {
      // The two forms share the identity and rate columns. VAT 08 adds EXEMPTED, DISCOUNT, OTHER
      // and NET AMOUNT, giving 16 columns against 12.
      const bool v08 = report == BillReport::Vat08;
      l.side = Side::Sales;
      l.selection.books = kSalesBooks;
      l.selection.state = StateChoice::WithinState;
      l.selection.headerVat = !v08;
      l.selection.partyTin = !v08;
      l.titles = v08 ? std::vector<std::string>{"VAT FORM 08 (PART-I)", "SALES WITHIN STATE"}
                     : std::vector<std::string>{"VAT FORM 09", "SALES TO DEALERS OTHER THAN VAT DEALERS"};
      l.taxedRates = {percent(1), percent(4), percent(12, 50)};
      salesIdentity(c);
      if (v08) c.push_back(category("EXEMPTED", 50, Figure::Value, ofKind('F')));
      ratePair(c, "SALES", "1", {percent(1)}, 50);
      ratePair(c, "SALES", "4", {percent(4)}, 50);
      ratePair(c, "SALES", "12.5", {percent(12, 50)}, 50);
      c.push_back(totalTax(l.taxedRates, 50));
      if (v08) {
        c.push_back(sum("DISCOUNT", 50, kSalesDiscount));
        c.push_back(sum("OTHER", 50, kSalesOther));
        c.push_back(sum("NET AMOUNT", 50, {{A::netamt}}));
      }
      l.numberRow = v08;
      l.orientation = "Landscape";
      // VAT 08 has one heading row more, the row of column numbers, hence 9 rows against 8.
      l.frozenRows = l.titleRows = v08 ? 9 : 8;
      break;
    }
    case BillReport::PurchaseRegister1:
    case BillReport::PurchaseRegister2: {
      const bool first = report == BillReport::PurchaseRegister1;
      l.side = Side::Purchases;
      l.selection.books = kPurchaseBooks;
      l.selection.state = first ? StateChoice::Any : StateChoice::WithinState;
      l.titles = {"PURCHASE REGISTER WITHIN STATE"};
      c.push_back(text("VAT BILL NO", 40, Figure::BillNo));
      c.push_back(text("VAT BILL DATE", 50, Figure::Date));
      c.push_back(text("NAME OF DEALER", 120, Figure::PartyName));
      c.push_back(text("TIN", 50, Figure::PartyTin));
      c.push_back(sum("GROSS AMOUNT", 47, {{A::amt}}));
      // Built once because both registers show it, but in different places: after the rate pairs
      // in the first, before them in the second.
      const Column outOfState = category("OUT OF STATE", 47, Figure::Value, ofKind('T', 0));
      if (first) {
        l.taxedRates = {percent(1), percent(4), percent(12, 50), percent(5), percent(14)};
        c.push_back(category("EXEMPTED", 47, Figure::Value, ofKind('F')));
        ratePair(c, "PURS", "1", {percent(1)}, 47);
        ratePair(c, "PURS", "4", {percent(4)}, 47);
        ratePair(c, "PURS", "12.5", {percent(12, 50)}, 47);
        ratePair(c, "PURS", "5", {percent(5)}, 47);
        ratePair(c, "PURS", "14", {percent(14)}, 47);
        c.push_back(outOfState);
        // Column 21 is NET AMOUNT: 5 identity columns, EXEMPTED, 10 for the five rate pairs, OUT
        // OF STATE, TOTAL TAX, DISCOUNT, OTHER, then this one. Its total is printed without the
        // bold style of the others, so the number must move if a column is added before it.
        l.plainTotalColumn = 21;
      } else {
        l.taxedRates = {percent(5), percent(14), percent(14, 50), percent(15)};
        c.push_back(outOfState);
        // Shows the value of the kind P categories, not an amount of VAT.
        c.push_back(category("VAT PAID", 47, Figure::Value, ofKind('P')));
        c.push_back(category("EXEMPTED", 47, Figure::Value, ofKind('F')));
        ratePair(c, "PURS", "5", {percent(5)}, 47);
        ratePair(c, "PURS", "14", {percent(14)}, 47);
        ratePair(c, "PURS", "14.5", {percent(14, 50)}, 47);
        if (has15) ratePair(c, "PURS", "15", {percent(15)}, 47);
        l.autofit = true;
      }
      c.push_back(totalTax(l.taxedRates, 47));
      c.push_back(sum("DISCOUNT", 47, {{A::disc}}));
      c.push_back(sum("OTHER", 47, kPurchaseOther));
      c.push_back(sum("NET AMOUNT", 47, {{A::netamt}}));
      l.numberRow = true;
      l.orientation = "Landscape";
      l.scale = 90;
      l.narrow = true;
      break;
    }
    case BillReport::SalesReturn1:
    case BillReport::PurchaseReturn1: {
      const bool sales = report == BillReport::SalesReturn1;
      const long w = sales ? 50 : 47;
      returnSettings(l, sales);
      // The loop below makes one pair of columns per rate in this order, so a rate added here
      // brings its own columns and joins TOTAL TAX as well.
      l.taxedRates = {percent(1), percent(4), percent(5), percent(12, 50), percent(14)};
      returnIdentity(c, sales);
      for (Rate r : l.taxedRates) ratePair(c, "SALES", rateText(r), {r}, w);
      returnTail(c, sales, l.taxedRates);
      break;
    }
    case BillReport::SalesReturn2:
    case BillReport::PurchaseReturn2: {
      const bool sales = report == BillReport::SalesReturn2;
      const long w = sales ? 50 : 47;
      returnSettings(l, sales);
      returnIdentity(c, sales);
      if (sales) {
        l.taxedRates = {percent(5), percent(14), percent(15)};
        ratePair(c, "SALES", "5", {percent(5)}, w);
        ratePair(c, "SALES", "14", {percent(14)}, w);
      } else {
        // Rates sharing a pair must each be listed here, since 5% and 5.5% add up in one column
        // but are matched singly when VAT outside the columns is sought.
        l.taxedRates = {percent(5), percent(5, 50), percent(14), percent(14, 50), percent(15)};
        ratePair(c, "SALES", "5/5.5", {percent(5), percent(5, 50)}, w);
        ratePair(c, "SALES", "14/14.5", {percent(14), percent(14, 50)}, w);
      }
      if (has15) ratePair(c, "SALES", "15", {percent(15)}, w);
      returnTail(c, sales, l.taxedRates);
      break;
    }
  }
  return l;
}

// The series is cut or padded to two characters so the slash lines up. Series "A" with number "
// 12" gives "A /   12", while "1234567" is kept whole as "A /1234567". An empty number gives five
// blanks after the slash.
std::string seriesBillNo(const std::string& series, const std::string& bn) {
  std::string prefix = series.substr(0, std::min<std::size_t>(2, series.size()));
  prefix.resize(2, ' ');
  const std::string_view number = engine::trim(bn);
  // Five characters or fewer: the form's last five of the stored number,
  // leading blanks kept; a longer number whole, so no two bills print alike.
  if (number.size() > 5) return prefix + "/" + std::string(number);
  const std::string_view stored = engine::trimRight(bn);
  std::string tail(stored.substr(stored.size() > 5 ? stored.size() - 5 : 0));
  // The tail has at most five characters by now, so the subtraction cannot go below zero.
  tail.insert(0, 5 - tail.size(), ' ');
  return prefix + "/" + tail;
}

std::string vatInNoColumnText(const BillRun& run) {
  std::string parts;
  for (const auto& [rate, vat] : run.vatInNoColumn) {
    // Only non-zero VAT is added per bill, but amounts of opposite sign can still cancel over the
    // run, such as 50 and -50; such a rate is not mentioned.
    if (vat.isZero()) continue;
    if (!parts.empty()) parts += ", ";
    parts += rateText(rate) + "% " + vat.text();
  }
  if (parts.empty()) return {};
  return "VAT of the listed bills in no column of this report (not in TOTAL TAX): " + parts;
}

// Bills are printed while rows remain up to `lastRow`; later ones are still totalled and are
// counted in leftOut. Besides filling `x`, it leaves the period in the company globals.
BillRun printBillReport(Session& session, report::xmlobj& x, BillReport which, const std::string& from,
                        const std::string& to, long lastRow) {
  const std::vector<TaxCategory> categories = taxCategories(session);
  const Layout l = billLayout(which, categories);
  Selection sel = l.selection;
  sel.from = from;
  sel.to = to;
  const BillScan scan = scanBills(session, l.side, sel);

  data::CompanyGlobals& g = data::companyGlobals(session);
  g.date1 = from;
  g.date2 = to;
  g.cdate1 = Value(from);
  g.cdate2 = Value(to);
  g.frmto = "FROM :" + c8toc(from) + " To " + c8toc(to);

  const long n = static_cast<long>(l.columns.size());
  x.nocolums = n;
  x.colhdngrows = l.numberRow ? 2 : 1;
  x.pgorient = l.orientation;
  x.page = l.paper;
  x.scale = l.scale;
  x.sh = l.frozenRows;
  x.pagetitle_f = 1;
  x.pagetitle_t = l.titleRows;
  x.autofit = l.autofit;
  x.addpgbreak = false;
  x.pg_varclear();
  report::ReportState& r = x.state();
  // There are four heading lines and the period takes the one after the last title, so a layout
  // may have at most three titles. With two titles the period lands in hdng2.
  std::string* titleLines[] = {&r.hdng, &r.hdng1, &r.hdng2, &r.hdng3};
  std::size_t t = 0;
  for (const std::string& title : l.titles) *titleLines[t++] = title;
  *titleLines[t] = inv::purchaseRegisterPeriod(from, to);
  for (long i = 1; i <= n; ++i) {
    const Column& col = l.columns[static_cast<std::size_t>(i - 1)];
    r.colidx(i, 1) = Value(std::to_string(i));
    r.colidx(i, 2) = Value(std::to_string(col.width));
    r.colhdng1[i] = col.heading;
    if (l.numberRow) r.colhdng2[i] = std::to_string(i);
  }
  x.pg_head();

  BillRun run;
  run.columns = n;
  // Sums are kept as Amount and turned into plain numbers only when the totals row is written.
  std::vector<Amount> totals(static_cast<std::size_t>(n));
  r.xmlrows1.clear();
  if (l.narrow)
    for (long i = 1; i <= n; ++i) r.xmlrows1[i] = i <= 4 ? "Str_Arn-9" : "No_Cell12";
  std::string lastDate;
  const std::vector<Rate>& taxed = l.taxedRates;
  for (const Bill& b : scan.bills) {
    // Tested before the line is written, so a bill may still take row `lastRow` itself.
    const bool listed = r.lastaddrow <= lastRow;
    if (listed) r.xmlrow1.clear();
    for (long i = 1; i <= n; ++i) {
      const Column& col = l.columns[static_cast<std::size_t>(i - 1)];
      Amount figure;
      std::string cell;
      switch (col.figure) {
        case Figure::SeriesBillNo: cell = seriesBillNo(b.series(), b.bn); break;
        case Figure::BillNo: cell = std::string(engine::trim(b.bn)); break;
        // A date is shown on the first of consecutive bills that share it and left blank on the
        // rest.
        case Figure::Date: cell = b.date == lastDate ? std::string() : c8toc(b.date); break;
        case Figure::PartyName: cell = b.partyName(); break;
        case Figure::PartyTin: cell = b.partyTin(); break;
        case Figure::HeaderSum:
          for (const Term& term : col.terms) figure += term.sign < 0 ? -b.header(term.amount) : b.header(term.amount);
          break;
        case Figure::Value: figure = scan.value(b, col.take); break;
        case Figure::Vat: figure = scan.vat(b, col.take); break;
      }
      if (col.numeric()) {
        // Added before looking at `listed`, so the totals cover bills that got no line.
        totals[static_cast<std::size_t>(i - 1)] += figure;
        if (listed) r.xmlrow1[i] = Value(figure.toNumber());
      } else if (listed) {
        // Trailing blanks are trimmed again because the cut may fall just after a space.
        if (col.maxChars > 0 && cell.size() > col.maxChars) cell = std::string(engine::trimRight(cell.substr(0, col.maxChars)));
        r.xmlrow1[i] = Value(cell);
      }
    }
    lastDate = b.date;
    if (!taxed.empty())
      for (const CategoryTotal& ct : scan.totalsOf(b)) {
        const Rate rate = scan.categories[ct.category].rate;
        // Collects VAT at rates the layout does not list. The second sales return register lists
        // 5, 14 and 15%, so VAT at 4% would land here instead of in TOTAL TAX.
        if (!ct.vat.isZero() && std::find(taxed.begin(), taxed.end(), rate) == taxed.end())
          run.vatInNoColumn[rate] += ct.vat;
      }
    if (listed) {
      r.nolnprint = 1;
      x.pg_line();
      ++run.bills;
    } else {
      ++run.leftOut;
    }
  }
  if (run.leftOut > 0) {
    const std::string note = report::rowLimitText(lastRow, run.leftOut, "bill", "bills");
    // The note goes on the sheet between the last bill and the totals, and is also shown on
    // screen, so a reader knows why the lines do not add up to the totals.
    x.setvalue(r.lastaddrow, 1, Value(note), "", Value(3.0));
    x.newline();
    session.ui().message(note, "ORV:Report", MsgIcon::Exclamation);
  }

  // Clears the last bill's cells, otherwise its text columns would show again in the totals row.
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  r.xmlrow1[l.totalsColumn] = Value(l.totalsLabel);
  for (long i = 1; i <= n; ++i) {
    const Column& col = l.columns[static_cast<std::size_t>(i - 1)];
    if (!col.numeric()) continue;
    r.xmlrow1[i] = Value(totals[static_cast<std::size_t>(i - 1)].toNumber());
    if (l.narrow && i != l.plainTotalColumn) r.colhdngs1[i] = "No_Colh3-B";
  }
  r.nolnprint = 1;
  x.pg_ftline();
  return run;
}

}  // namespace orv::programs::vat

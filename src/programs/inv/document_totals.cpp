/*
 * Works out the figures of a stored document: taxable value and tax of its lines, net, round-off
 * and the summary per tax category. computeDocument copies the lines and footer into the result,
 * and the sales or purchase routine then rewrites those copies, so the input stays as given. Both
 * routines go in a fixed order: header amounts are spread over the lines, the lines are taxed, and
 * the taxed lines are added up. Each step reads what the one before wrote. RunTotals holds the
 * category rates and the totals collected beside them, while a stock document gets only its
 * quantity.
 */
#include "programs/inv/document_totals.h"

#include <algorithm>
#include <stdexcept>

#include "engine/text.h"
#include "lib/amount.h"

namespace orv::programs::inv {

namespace {

// The footer's boxes are carried as the numbers the screen holds; M takes
// one as its decimal text to the paisa. Every other figure is exact.
Amount M(double v) { return Amount::ofNumber(v); }
const Decimal kHalf(5, 1);

// The header's add/less amounts reach the lines (and stop being taxed
// separately) from this date on.
constexpr std::string_view kLineSpreadFrom = "20180401";

// The class is the first letter of the trimmed code. A blank code gives a space, which matches
// none of the classes tested here.
char categoryClass(std::string_view code) {
  const std::string_view c = engine::trim(code);
  return c.empty() ? ' ' : c[0];
}

// Splits the tax of a GST line into its parts on `base`.
void gstSplit(DocumentLine& line, Amount base, const Decimal& strate, bool outOfState) {
  // All three parts are cleared first because the line may arrive with stored figures from the
  // other place of supply.
  line.sgstamt = line.cgstamt = line.igstamt = Amount();
  if (outOfState) {
    line.igstamt = base.percent(strate);
    line.lstamt = line.igstamt;
  } else {
    // The half is worked out once and used twice, so SGST and CGST are always equal and lstamt is
    // exactly their sum. A base of 100.00 at 18 gives 9.00 + 9.00 = 18.00.
    const Amount half = base.percent(strate * kHalf);
    line.sgstamt = half;
    line.cgstamt = half;
    line.lstamt = half + half;
  }
}

// The sales spread of the header's add/less over the lines outside tax-free
// categories, by each line's percentage share; the last sharing line takes
// what the rounding leaves.
void spreadSalesAmounts(std::vector<DocumentLine>& lines, Amount amount) {
  Amount base;
  for (const auto& l : lines)
    if (categoryClass(l.f_mstcat) != 'F') base += l.amt;
  // One rupee stands in for a zero base to avoid dividing by zero. When every sharing line is
  // zero, the shares are zero too and the last line receives the whole amount below.
  if (base.isZero()) base = Amount::rupees(1);
  Amount given;
  DocumentLine* last = nullptr;
  for (auto& l : lines) {
    if (categoryClass(l.f_mstcat) == 'F') continue;
    const Amount share = amount.percent(l.amt.shareOf(base, 2));
    l.adlamt = share;
    given += share;
    last = &l;
  }
  // Three equal lines sharing 100.00 get 33.33 percent each, 99.99 together, so the last one ends
  // at 33.34. With only tax-free lines there is no last line, and the amount stays on the header
  // alone.
  if (last != nullptr) last->adlamt += amount - given;
}

// The purchase spread of bill discount, excise/addition and add/less over
// every line by its share of the gross, the remainders to the first line.
// The divisor is the gross of the lines as they are now.
void spreadPurchaseAmounts(std::vector<DocumentLine>& lines, const DocumentFooter& f) {
  if (lines.empty()) return;
  Amount gross;
  for (const auto& l : lines) gross += l.amt;
  const Amount divisor = gross.isZero() ? Amount::rupees(1) : gross;
  const Amount bill = M(f.disc), excise = M(f.exduty);
  // Freight is subtracted here just as in the net of computePurchase; the two expressions must
  // stay alike for the shares to add up to the footer.
  const Amount addless = M(f.addamt) - M(f.less) - M(f.frtamt);
  Amount disc, exd, adl;
  for (auto& l : lines) {
    const Decimal ratio = l.amt.shareOf(divisor, 2);
    const Amount d = bill.percent(ratio), e = excise.percent(ratio), a = addless.percent(ratio);
    l.discount = d;
    l.exdamt = e;
    l.padlamt = a;
    disc += d;
    exd += e;
    adl += a;
  }
  // The three remainders are settled separately, so each column sums exactly to its footer amount.
  // The early return on an empty list is what makes front() valid here.
  DocumentLine& first = lines.front();
  first.discount += bill - disc;
  first.exdamt += excise - exd;
  first.padlamt += addless - adl;
}

// Adds a taxed line to the HSN row of its code and rate, opening the row at first use. It must run
// after the line's tax is set, since it copies those figures.
void addHsn(std::vector<HsnRow>& rows, const DocumentLine& line, const Decimal& strate,
            const std::map<std::string, ProductFacts>& products) {
  ProductFacts facts;
  // A product missing from the map leaves the facts at their defaults, so such lines gather under
  // a blank code, one row per rate.
  if (auto it = products.find(std::string(engine::trim(line.f_mprd))); it != products.end()) facts = it->second;
  std::string code(engine::trim(facts.hsncode));
  if (code.empty()) code = std::string(engine::trim(facts.groupSchno));
  // Rates are compared at two decimals, so the same code sold at 5 and at 12 gives two rows.
  auto row = std::find_if(rows.begin(), rows.end(), [&](const HsnRow& r) {
    return r.hsncode == code && r.strate.rounded(2) == strate.rounded(2);
  });
  if (row == rows.end()) {
    HsnRow fresh;
    fresh.hsncode = code;
    fresh.strate = strate;
    rows.push_back(fresh);
    row = rows.end() - 1;
  }
  row->tsale += line.taxon;
  row->sgstamt += line.sgstamt;
  row->cgstamt += line.cgstamt;
  row->igstamt += line.igstamt;
  row->cessamt += line.scstamt;
  row->qty = row->qty + line.qty;
  // The description is overwritten by each line, so the last product added to the row names it.
  row->desc = std::string(engine::trim(facts.groupName)) + " " + std::string(engine::trim(facts.pack));
}

// Categories without turnover are left out of the summary, and whatever tax they hold stays out of
// the three GST totals as well.
void finishSummary(DocumentFigures& out, const RunTotals& run) {
  for (const auto& t : run.totals()) {
    if (t.tamt.isZero()) continue;
    out.sgstTotal += t.sgstamt;
    out.cgstTotal += t.cgstamt;
    out.igstTotal += t.igstamt;
    out.summary.push_back(t);
  }
}

Amount roundOff(Amount net) { return net.roundOff(); }

void computeSales(const TotalsInput& in, DocumentFigures& out) {
  const DocumentContext& ctx = in.context;
  const DocumentHeader& h = in.document.header;
  const DocumentFooter& f = in.document.footer;
  const RunTotals rates(in.categories);
  // Dates are yyyymmdd texts, so comparing them as text orders them by day; a blank date sorts
  // before the limit and gives no spread.
  const bool lineSpread = engine::trim(h.date) >= kLineSpreadFrom;
  const Amount headerAmounts = M(f.addamt) - M(f.less) - M(f.discount) + M(f.labour);

  // Spread of the header amounts over the lines.
  if (lineSpread) spreadSalesAmounts(out.lines, headerAmounts);

  // Tax of every line, and the HSN rows.
  const bool hsn = out.gstEra && ctx.hasHsnSummary() &&
                   (ctx.kind == DocumentKind::SLI || ctx.kind == DocumentKind::SIP);
  for (auto& l : out.lines) {
    // With an amount of 1000, discounts of 50 and 20 and a header share of 30, the base is 960.
    const Amount base = l.amt - l.tdiscamt - l.schamt + l.adlamt;
    const Decimal q = l.qty + l.qtyf;
    const Decimal strate = rates.rate(l.f_mstcat);
    const Decimal scst = rates.cessRate(l.f_mstcat);
    // Cleared for every line, because only class T is taxed below and other lines must not keep
    // stored tax.
    l.taxon = l.lstamt = l.scstamt = l.sgstamt = l.cgstamt = l.igstamt = Amount();
    if (categoryClass(l.f_mstcat) == 'T') {
      if (out.gstEra) {
        l.taxon = base;
        gstSplit(l, base, strate, h.outofst);
        l.scstamt = base.percent(scst);
        if (ctx.kind == DocumentKind::SLI) l.scstamt += l.addcess;
      } else {
        if (l.vaton == 2 && ctx.bkType == 3) {
          // The MRP contains the tax, so the taxable part is taken out of it: 10 pieces at 112 and
          // a rate of 12 give 1120 * 100 / 112 = 1000, and tax of 120. The line's discounts and
          // header share play no part.
          const Amount taxon = Amount::quotient(q * l.mrp * Decimal::whole(100), Decimal::whole(100) + strate);
          l.taxon = taxon;
          l.lstamt = taxon.percent(strate);
        } else {
          l.taxon = base;
          l.lstamt = base.percent(strate);
        }
        // Before GST the cess is a percentage of the tax; in the GST branch above it is a
        // percentage of the base.
        l.scstamt = l.lstamt.percent(scst);
      }
    }
    l.strate = strate;
    l.scst = scst;
    if (hsn) addHsn(out.hsn, l, strate, in.products);
  }

  // Running totals and the working totals per category.
  RunTotals run(in.categories);
  for (const auto& l : out.lines) stswinv1(run, l);

  // Tax on the header's add/less, charged before the lines carried it.
  if (!out.gstEra) {
    Amount taxed;
    if (!lineSpread) {
      if (ctx.book.gstbook == 1) {
        taxed = headerAmounts;
      } else {
        if (in.settings.VATONLBR) taxed += M(f.labour);
        if (in.settings.VATONADL) taxed += M(f.addamt) - M(f.less) - M(f.discount);
      }
    }
    // With the line spread in force, taxed is still zero and adltax returns at once, so the header
    // amounts are not taxed twice.
    adltax(run, taxed);
  }
  out.totqty = run.totqty1;
  out.amt = run.tamt1;
  out.scstamt = run.scstamt1;
  out.tdiscamt = run.tdiscamt1;
  out.schamt = run.schamt1;
  out.lstamt = run.lstamt1;
  // The header amounts are added once here; out.amt sums the plain line amounts, which do not
  // include the adlamt shares.
  const Amount net = out.amt - out.schamt - out.tdiscamt + out.lstamt + out.scstamt + headerAmounts +
                     M(f.cramt1) - M(f.dramt1);
  // roundOff yields the difference to add to the net, not the rounded net itself.
  const Amount ro = ctx.book.rof ? roundOff(net) : Amount();
  out.roamt = ro;
  out.netamt = net + ro;
  out.cstamt = Amount();
  finishSummary(out, run);
}

void computePurchase(const TotalsInput& in, DocumentFigures& out) {
  const DocumentContext& ctx = in.context;
  const DocumentHeader& h = in.document.header;
  // A reference into the result, so the defaults filled in further down reach the caller.
  DocumentFooter& f = out.footer;
  RunTotals cats(in.categories);

  spreadPurchaseAmounts(out.lines, f);

  for (auto& l : out.lines) {
    // Needs the discount and excise shares from the spread. The add/less share padlamt is left
    // out, so on purchases it is not taxed.
    const Amount v = l.amt - l.discount + l.exdamt - l.schamt - l.tdiscamt;
    const Amount cst = v.percent(l.pcst);
    l.cstamt = cst;
    const Decimal strate = cats.rate(l.f_mstcat);
    l.scst = cats.cessRate(l.f_mstcat);
    l.sgstamt = l.cgstamt = l.igstamt = Amount();
    l.scstamt = Amount();
    if (out.gstEra) {
      l.taxon = v;
      gstSplit(l, v, strate, h.outofst);
      l.scstamt = v.percent(l.scst);
      if (ctx.kind == DocumentKind::PUR) l.scstamt += l.addcess;
    } else if (l.vaton == 2 && ctx.bkType == 3) {
      const Amount taxon =
          Amount::quotient((l.qty + l.qtyf) * l.mrp * Decimal::whole(100), Decimal::whole(100) + l.plst);
      l.taxon = taxon;
      l.lstamt = taxon.percent(l.plst);
    } else {
      // Before GST, CST is part of the taxable value, and the rate is the line's own plst, not the
      // category's: 1000 with CST of 2 percent gives 1020, and at 5 percent the tax is 51.
      const Amount taxon = v + cst;
      l.taxon = taxon;
      l.lstamt = taxon.percent(l.plst);
    }
    // A tax-paid or tax-free category's price already holds its tax: its
    // lines owe none on top, whatever rate the category or line carries, so
    // the net, the lines and the category summary (which carries no tax for
    // these categories) agree and the bill posts balanced.
    const char cls = categoryClass(l.f_mstcat);
    // Only P and F are exempt here, while the sales side taxes only T; a line with a blank
    // category is therefore taxed on a purchase before GST. The line's cstamt is kept and still
    // enters the net.
    if (cls == 'P' || cls == 'F') l.lstamt = l.sgstamt = l.cgstamt = l.igstamt = l.scstamt = Amount();
  }

  Amount gross, tax, tdisc, sch, cess, cst;
  for (const auto& l : out.lines) {
    out.totqty = out.totqty + l.qty;
    gross += l.amt;
    tax += l.lstamt;
    tdisc += l.tdiscamt;
    sch += l.schamt;
    cess += l.scstamt;
    cst += l.cstamt;
  }
  out.amt = gross;
  out.lstamt = tax;
  out.tdiscamt = tdisc;
  out.schamt = sch;
  out.scstamt = cess;
  out.cstamt = cst;

  out.zeroAmount = in.document.exists && gross.isZero() && !in.addMode && in.settings.layoutVariant != 2;

  // The footer amounts are used directly; they equal the sums of the line shares because the first
  // line took the remainders.
  Amount net = gross + M(f.exduty) + M(f.addamt) - M(f.less) - M(f.frtamt) - M(f.disc) + cst - sch - tdisc;
  // A reverse-charge book owes its tax to the government, not to the supplier.
  if (!ctx.revbook) net += tax + cess;
  // A supplier's bill with paise, such as 1050.40, must be matched to the paisa, so the net is
  // left unrounded. A bill of 1050.00, or none entered, lets it be rounded.
  const bool paiseInBill = ctx.kind == DocumentKind::PUR && !h.billamt.roundOff().isZero();
  const Amount ro = paiseInBill ? Amount() : roundOff(net);
  out.roamt = ro;
  out.netamt = net + ro;
  // The first line's add/less share carries this run's round-off, so the
  // shares add up to what the net holds beyond the lines.
  if (!out.lines.empty()) out.lines.front().padlamt += ro;

  if (ctx.kind == DocumentKind::PUR) {
    // A zero taxable figure is filled with the net, so this has to come after the round-off; a
    // figure already entered is kept.
    if (M(f.enttxon).isZero()) f.enttxon = out.netamt.toNumber();
    if (M(f.kmton).isZero()) f.kmton = out.netamt.toNumber();
    f.entamt = M(f.entamt).toNumber();
    f.kmtamt = M(f.kmtamt).toNumber();
  }
  // Positive when the supplier's bill is higher than the computed net.
  out.bndiff = h.billamt - (net + ro);

  for (const auto& l : out.lines) {
    const int i = cats.find(l.f_mstcat);
    // A line whose category is not in the list counts in the document's totals but in no category.
    if (i < 0) continue;
    CategoryTotals& t = cats.totals()[static_cast<size_t>(i)];
    t.tamt += l.amt - l.discount + l.exdamt + l.cstamt - l.schamt - l.tdiscamt;
    // The round-off was already added to the first line's padlamt, so it shows up in that line's
    // category.
    t.taddless += l.padlamt;
    const char c = categoryClass(l.f_mstcat);
    if (c == 'P' || c == 'F') continue;
    t.tstamt += l.lstamt;
    t.tstamton += l.taxon;
    t.sgstamt += l.sgstamt;
    t.cgstamt += l.cgstamt;
    t.igstamt += l.igstamt;
    t.scstamt += l.scstamt;
  }
  finishSummary(out, cats);
}

}  // namespace

// Keeps totals_[i] paired with categories_[i]; callers use one index for both, so neither list may
// be reordered alone. Codes are trimmed before sorting because find compares them with a trimmed
// code.
RunTotals::RunTotals(std::vector<TaxCategory> categories) : categories_(std::move(categories)) {
  for (auto& c : categories_) c.code = std::string(engine::trim(c.code));
  std::stable_sort(categories_.begin(), categories_.end(),
                   [](const TaxCategory& a, const TaxCategory& b) { return a.code < b.code; });
  for (const auto& c : categories_) {
    CategoryTotals t;
    t.code = c.code;
    totals_.push_back(t);
  }
}

int RunTotals::find(std::string_view code) const {
  const std::string_view c = engine::trim(code);
  for (size_t i = 0; i < categories_.size(); ++i)
    if (categories_[i].code == c) return static_cast<int>(i);
  return -1;
}

// An unknown category gives a zero rate rather than an error.
Decimal RunTotals::rate(std::string_view code) const {
  const int i = find(code);
  return i < 0 ? Decimal() : categories_[static_cast<size_t>(i)].strate;
}

Decimal RunTotals::cessRate(std::string_view code) const {
  const int i = find(code);
  return i < 0 ? Decimal() : categories_[static_cast<size_t>(i)].scst;
}

// Adds a finished line to the running totals and to its category. The running totals come before
// the lookup, so a line of unknown category still counts in the document.
void stswinv1(RunTotals& run, const DocumentLine& l) {
  run.totqty1 = run.totqty1 + l.qty;
  run.tamt1 += l.amt;
  run.tdiscamt1 += l.tdiscamt;
  run.schamt1 += l.schamt;
  run.scstamt1 += l.scstamt;
  const Amount value = l.amt - (l.schamt + l.tdiscamt);
  const int i = run.find(l.f_mstcat);
  const bool taxable = categoryClass(l.f_mstcat) == 'T';
  if (taxable) run.lstamt1 += l.lstamt;
  if (i < 0) return;
  CategoryTotals& t = run.totals()[static_cast<size_t>(i)];
  t.tamt += value;
  if (!taxable) return;
  t.tstamt += l.lstamt;
  t.tstamton += l.taxon;
  t.sgstamt += l.sgstamt;
  t.cgstamt += l.cgstamt;
  t.igstamt += l.igstamt;
  t.scstamt += l.scstamt;
}

// Charges the tax on the whole amount to one category: the first of class T, in code order, that
// has turnover. If 200 is to be taxed and the first such category has a rate of 5, it takes 10 and
// later ones nothing. Without such a category no tax is added. The lines must have been run
// through stswinv1 before, as turnover is tested.
void adltax(RunTotals& run, Amount al1) {
  if (al1.isZero()) return;
  for (size_t i = 0; i < run.categories().size(); ++i) {
    CategoryTotals& t = run.totals()[i];
    if (categoryClass(run.categories()[i].code) != 'T' || t.tamt.isZero()) continue;
    const Amount tax = al1.percent(run.categories()[i].strate);
    t.tstamt += tax;
    run.lstamt1 += tax;
    return;
  }
}

// The sales test comes first and also goes by kind, so those four kinds count as sales whatever
// their book. A combination that fits no branch throws instead of giving zero totals.
TotalsBranch totalsBranch(const DocumentContext& c) {
  const DocumentKind k = c.kind;
  if (isNumberedSalesBook(c.bkcode21) || k == DocumentKind::SIP || k == DocumentKind::SJC ||
      k == DocumentKind::SRI || k == DocumentKind::STI)
    return TotalsBranch::Sales;
  const std::string_view book = engine::trim(c.bkcode21);
  if (isNumberedPurchaseBook(book) || book == "POB") return TotalsBranch::Purchase;
  if (book == "PTR") return TotalsBranch::Stock;
  throw std::invalid_argument("no totals for kind " + std::string(kindCode(k)) + " and book \"" +
                              std::string(book) + "\"");
}

// The kinds listed first return a blank before the book is looked at; numbered books are reduced
// to one common code for sales and one for purchases, and other books post under their own code.
std::string postingKindFor(const DocumentContext& c) {
  switch (c.kind) {
    case DocumentKind::SIP:
    case DocumentKind::SJC:
    case DocumentKind::PTR:
    case DocumentKind::STI:
    case DocumentKind::SRI: return "";
    default: break;
  }
  if (isNumberedSalesBook(c.bkcode21)) return "SLI";
  if (isNumberedPurchaseBook(c.bkcode21)) return "PUR";
  return std::string(engine::trim(c.bkcode21));
}

// The base is taken to the paisa before the rate is applied, so a base of 0.004 yields 0.
double bookedTaxAmount(double base, double rate) {
  return M(base).isZero() ? 0 : M(base).percent(Decimal::ofNumber(rate)).toNumber();
}

DocumentFigures computeDocument(const TotalsInput& in) {
  DocumentFigures out;
  out.branch = totalsBranch(in.context);
  out.footer = in.document.footer;
  // A document that is not stored returns with just its branch and footer set; an unsupported book
  // has already thrown above.
  if (!in.document.exists) return out;
  // Settled once from the header date, before the branch runs, because both tax routines choose
  // their rules by it.
  out.gstEra = isGstEra(in.settings.GSTAPPLY, in.settings.GSTDATE, in.document.header.date);
  out.lines = in.document.lines;
  if (engine::trim(out.footer.grdt).empty()) out.footer.grdt = in.document.header.date;
  switch (out.branch) {
    case TotalsBranch::Sales: computeSales(in, out); break;
    case TotalsBranch::Purchase: computePurchase(in, out); break;
    case TotalsBranch::Stock:
      for (const auto& l : out.lines) out.totqty = out.totqty + l.qty;
      break;
  }
  out.postingKind = postingKindFor(in.context);
  return out;
}

}  // namespace orv::programs::inv

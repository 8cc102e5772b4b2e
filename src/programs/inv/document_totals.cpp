#include "programs/inv/document_totals.h"

#include <algorithm>
#include <stdexcept>

#include "engine/text.h"
#include "lib/amount.h"

namespace orv::programs::inv {

namespace {

// The figures are carried as numbers of two decimals (the fields' values)
// and reckoned as exact amounts: M takes a carried figure as its decimal
// text to the paisa, N hands an amount back, R and Q take a rate or a
// quantity exactly as stored.
Amount M(double v) { return Amount::ofNumber(v); }
double N(Amount a) { return a.toNumber(); }
Decimal R(double v) { return Decimal::ofNumber(v); }
Decimal Q(double v) { return Decimal::ofNumber(v); }
bool isZero(double v) { return M(v).isZero(); }
// a + b to the paisa, as a carried figure.
double add(double a, double b) { return N(M(a) + M(b)); }
const Decimal kHalf(5, 1);

// The header's add/less amounts reach the lines (and stop being taxed
// separately) from this date on.
constexpr std::string_view kLineSpreadFrom = "20180401";

char categoryClass(std::string_view code) {
  const std::string_view c = engine::trim(code);
  return c.empty() ? ' ' : c[0];
}

// Splits the tax of a GST line into its parts on `base`.
void gstSplit(DocumentLine& line, Amount base, double strate, bool outOfState) {
  line.sgstamt = line.cgstamt = line.igstamt = 0;
  if (outOfState) {
    line.igstamt = N(base.percent(R(strate)));
    line.lstamt = line.igstamt;
  } else {
    const Amount half = base.percent(R(strate) * kHalf);
    line.sgstamt = N(half);
    line.cgstamt = line.sgstamt;
    line.lstamt = N(half + half);
  }
}

// The sales spread of the header's add/less over the lines outside tax-free
// categories, by each line's percentage share; the last sharing line takes
// what the rounding leaves.
void spreadSalesAmounts(std::vector<DocumentLine>& lines, Amount amount) {
  Amount base;
  for (const auto& l : lines)
    if (categoryClass(l.f_mstcat) != 'F') base += M(l.amt);
  if (base.isZero()) base = Amount::rupees(1);
  Amount given;
  DocumentLine* last = nullptr;
  for (auto& l : lines) {
    if (categoryClass(l.f_mstcat) == 'F') continue;
    const Amount share = amount.percent(M(l.amt).shareOf(base, 2));
    l.adlamt = N(share);
    given += share;
    last = &l;
  }
  if (last != nullptr) last->adlamt = N(M(last->adlamt) + (amount - given));
}

// The purchase spread of bill discount, excise/addition and add/less over
// every line by its share of the gross, the remainders to the first line.
// The divisor is the gross of the lines as they are now.
void spreadPurchaseAmounts(std::vector<DocumentLine>& lines, const DocumentFooter& f) {
  if (lines.empty()) return;
  Amount gross;
  for (const auto& l : lines) gross += M(l.amt);
  const Amount divisor = gross.isZero() ? Amount::rupees(1) : gross;
  const Amount bill = M(f.disc), excise = M(f.exduty);
  const Amount addless = M(f.addamt) - M(f.less) - M(f.frtamt);
  Amount disc, exd, adl;
  for (auto& l : lines) {
    const Decimal ratio = M(l.amt).shareOf(divisor, 2);
    const Amount d = bill.percent(ratio), e = excise.percent(ratio), a = addless.percent(ratio);
    l.discount = N(d);
    l.exdamt = N(e);
    l.padlamt = N(a);
    disc += d;
    exd += e;
    adl += a;
  }
  DocumentLine& first = lines.front();
  first.discount = N(M(first.discount) + (bill - disc));
  first.exdamt = N(M(first.exdamt) + (excise - exd));
  first.padlamt = N(M(first.padlamt) + (addless - adl));
}

void addHsn(std::vector<HsnRow>& rows, const DocumentLine& line, double strate,
            const std::map<std::string, ProductFacts>& products) {
  ProductFacts facts;
  if (auto it = products.find(std::string(engine::trim(line.f_mprd))); it != products.end()) facts = it->second;
  std::string code(engine::trim(facts.hsncode));
  if (code.empty()) code = std::string(engine::trim(facts.groupSchno));
  auto row = std::find_if(rows.begin(), rows.end(), [&](const HsnRow& r) {
    return r.hsncode == code && R(r.strate).rounded(2) == R(strate).rounded(2);
  });
  if (row == rows.end()) {
    HsnRow fresh;
    fresh.hsncode = code;
    fresh.strate = strate;
    rows.push_back(fresh);
    row = rows.end() - 1;
  }
  row->tsale = add(row->tsale, line.taxon);
  row->sgstamt = add(row->sgstamt, line.sgstamt);
  row->cgstamt = add(row->cgstamt, line.cgstamt);
  row->igstamt = add(row->igstamt, line.igstamt);
  row->cessamt = add(row->cessamt, line.scstamt);
  row->qty = (Q(row->qty) + Q(line.qty)).toNumber();
  row->desc = std::string(engine::trim(facts.groupName)) + " " + std::string(engine::trim(facts.pack));
}

void finishSummary(DocumentFigures& out, const RunTotals& run) {
  for (const auto& t : run.totals()) {
    if (isZero(t.tamt)) continue;
    CategoryTotals row = t;
    row.tamt = N(M(row.tamt));
    row.tstamt = N(M(row.tstamt));
    row.tstamton = N(M(row.tstamton));
    row.sgstamt = N(M(row.sgstamt));
    row.cgstamt = N(M(row.cgstamt));
    row.igstamt = N(M(row.igstamt));
    row.scstamt = N(M(row.scstamt));
    row.taddless = N(M(row.taddless));
    out.sgstTotal = add(out.sgstTotal, row.sgstamt);
    out.cgstTotal = add(out.cgstTotal, row.cgstamt);
    out.igstTotal = add(out.igstTotal, row.igstamt);
    out.summary.push_back(row);
  }
}

Amount roundOff(Amount net) { return net.roundOff(); }

void computeSales(const TotalsInput& in, DocumentFigures& out) {
  const DocumentContext& ctx = in.context;
  const DocumentHeader& h = in.document.header;
  const DocumentFooter& f = in.document.footer;
  const RunTotals rates(in.categories);
  const bool lineSpread = engine::trim(h.date) >= kLineSpreadFrom;
  const Amount headerAmounts = M(f.addamt) - M(f.less) - M(f.discount) + M(f.labour);

  // Spread of the header amounts over the lines.
  if (lineSpread) spreadSalesAmounts(out.lines, headerAmounts);

  // Tax of every line, and the HSN rows.
  const bool hsn = out.gstEra && ctx.hasHsnSummary() &&
                   (ctx.kind == DocumentKind::SLI || ctx.kind == DocumentKind::SIP);
  for (auto& l : out.lines) {
    const Amount base = M(l.amt) - M(l.tdiscamt) - M(l.schamt) + M(l.adlamt);
    const Decimal q = Q(l.qty) + Q(l.qtyf);
    const double strate = rates.rate(l.f_mstcat);
    const double scst = rates.cessRate(l.f_mstcat);
    l.taxon = l.lstamt = l.scstamt = l.sgstamt = l.cgstamt = l.igstamt = 0;
    if (categoryClass(l.f_mstcat) == 'T') {
      if (out.gstEra) {
        l.taxon = N(base);
        gstSplit(l, base, strate, h.outofst);
        l.scstamt = N(base.percent(R(scst)));
        if (ctx.kind == DocumentKind::SLI) l.scstamt = add(l.scstamt, l.addcess);
      } else {
        if (l.vaton == 2 && ctx.bkType == 3) {
          const Amount taxon = Amount::quotient(q * R(l.mrp) * Decimal::whole(100), Decimal::whole(100) + R(strate));
          l.taxon = N(taxon);
          l.lstamt = N(taxon.percent(R(strate)));
        } else {
          l.taxon = N(base);
          l.lstamt = N(base.percent(R(strate)));
        }
        l.scstamt = N(M(l.lstamt).percent(R(scst)));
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
    adltax(run, N(taxed));
  }
  out.totqty = run.totqty1;
  out.amt = run.tamt1;
  out.scstamt = run.scstamt1;
  out.tdiscamt = run.tdiscamt1;
  out.schamt = run.schamt1;
  out.lstamt = run.lstamt1;
  const Amount net = M(out.amt) - M(out.schamt) - M(out.tdiscamt) + M(out.lstamt) + M(out.scstamt) +
                     headerAmounts + M(f.cramt1) - M(f.dramt1);
  const Amount ro = ctx.book.rof ? roundOff(net) : Amount();
  out.roamt = N(ro);
  out.netamt = N(net + ro);
  out.cstamt = 0;
  finishSummary(out, run);
}

void computePurchase(const TotalsInput& in, DocumentFigures& out) {
  const DocumentContext& ctx = in.context;
  const DocumentHeader& h = in.document.header;
  DocumentFooter& f = out.footer;
  RunTotals cats(in.categories);

  spreadPurchaseAmounts(out.lines, f);

  for (auto& l : out.lines) {
    const Amount v = M(l.amt) - M(l.discount) + M(l.exdamt) - M(l.schamt) - M(l.tdiscamt);
    // Stored, summed and taxed as the two-decimal amount the field holds.
    const Amount cst = v.percent(R(l.pcst));
    l.cstamt = N(cst);
    const double strate = cats.rate(l.f_mstcat);
    l.scst = cats.cessRate(l.f_mstcat);
    l.sgstamt = l.cgstamt = l.igstamt = 0;
    l.scstamt = 0;
    if (out.gstEra) {
      l.taxon = N(v);
      gstSplit(l, v, strate, h.outofst);
      l.scstamt = N(v.percent(R(l.scst)));
      if (ctx.kind == DocumentKind::PUR) l.scstamt = add(l.scstamt, l.addcess);
    } else if (l.vaton == 2 && ctx.bkType == 3) {
      const Amount taxon = Amount::quotient((Q(l.qty) + Q(l.qtyf)) * R(l.mrp) * Decimal::whole(100),
                                            Decimal::whole(100) + R(l.plst));
      l.taxon = N(taxon);
      l.lstamt = N(taxon.percent(R(l.plst)));
    } else {
      const Amount taxon = v + cst;
      l.taxon = N(taxon);
      l.lstamt = N(taxon.percent(R(l.plst)));
    }
    // A tax-paid or tax-free category's price already holds its tax: its
    // lines owe none on top, whatever rate the category or line carries, so
    // the net, the lines and the category summary (which carries no tax for
    // these categories) agree and the bill posts balanced.
    const char cls = categoryClass(l.f_mstcat);
    if (cls == 'P' || cls == 'F') l.lstamt = l.sgstamt = l.cgstamt = l.igstamt = l.scstamt = 0;
  }

  Amount gross, tax, tdisc, sch, cess, cst;
  for (const auto& l : out.lines) {
    out.totqty = (Q(out.totqty) + Q(l.qty)).toNumber();
    gross += M(l.amt);
    tax += M(l.lstamt);
    tdisc += M(l.tdiscamt);
    sch += M(l.schamt);
    cess += M(l.scstamt);
    cst += M(l.cstamt);
  }
  out.amt = N(gross);
  out.lstamt = N(tax);
  out.tdiscamt = N(tdisc);
  out.schamt = N(sch);
  out.scstamt = N(cess);
  out.cstamt = N(cst);

  out.zeroAmount = in.document.exists && gross.isZero() && !in.addMode && in.settings.layoutVariant != 2;

  Amount net = gross + M(f.exduty) + M(f.addamt) - M(f.less) - M(f.frtamt) - M(f.disc) + cst - sch - tdisc;
  // A reverse-charge book owes its tax to the government, not to the supplier.
  if (!ctx.revbook) net += tax + cess;
  const bool paiseInBill = ctx.kind == DocumentKind::PUR && !M(h.billamt).roundOff().isZero();
  const Amount ro = paiseInBill ? Amount() : roundOff(net);
  out.roamt = N(ro);
  out.netamt = N(net + ro);
  // The first line's add/less share carries this run's round-off, so the
  // shares add up to what the net holds beyond the lines.
  if (!out.lines.empty()) out.lines.front().padlamt = N(M(out.lines.front().padlamt) + ro);

  if (ctx.kind == DocumentKind::PUR) {
    if (M(f.enttxon).isZero()) f.enttxon = out.netamt;
    if (M(f.kmton).isZero()) f.kmton = out.netamt;
    f.entamt = N(M(f.entamt));
    f.kmtamt = N(M(f.kmtamt));
  }
  out.bndiff = N(M(h.billamt) - (net + ro));

  for (const auto& l : out.lines) {
    const int i = cats.find(l.f_mstcat);
    if (i < 0) continue;
    CategoryTotals& t = cats.totals()[static_cast<size_t>(i)];
    t.tamt = N(M(t.tamt) + M(l.amt) - M(l.discount) + M(l.exdamt) + M(l.cstamt) - M(l.schamt) - M(l.tdiscamt));
    t.taddless = add(t.taddless, l.padlamt);
    const char c = categoryClass(l.f_mstcat);
    if (c == 'P' || c == 'F') continue;
    t.tstamt = add(t.tstamt, l.lstamt);
    t.tstamton = add(t.tstamton, l.taxon);
    t.sgstamt = add(t.sgstamt, l.sgstamt);
    t.cgstamt = add(t.cgstamt, l.cgstamt);
    t.igstamt = add(t.igstamt, l.igstamt);
    t.scstamt = add(t.scstamt, l.scstamt);
  }
  finishSummary(out, cats);
}

}  // namespace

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

double RunTotals::rate(std::string_view code) const {
  const int i = find(code);
  return i < 0 ? 0 : categories_[static_cast<size_t>(i)].strate;
}

double RunTotals::cessRate(std::string_view code) const {
  const int i = find(code);
  return i < 0 ? 0 : categories_[static_cast<size_t>(i)].scst;
}

void stswinv1(RunTotals& run, const DocumentLine& l) {
  run.totqty1 = (Q(run.totqty1) + Q(l.qty)).toNumber();
  run.tamt1 = add(run.tamt1, l.amt);
  run.tdiscamt1 = add(run.tdiscamt1, l.tdiscamt);
  run.schamt1 = add(run.schamt1, l.schamt);
  run.scstamt1 = add(run.scstamt1, l.scstamt);
  const Amount value = M(l.amt) - (M(l.schamt) + M(l.tdiscamt));
  const int i = run.find(l.f_mstcat);
  const bool taxable = categoryClass(l.f_mstcat) == 'T';
  if (taxable) run.lstamt1 = add(run.lstamt1, l.lstamt);
  if (i < 0) return;
  CategoryTotals& t = run.totals()[static_cast<size_t>(i)];
  t.tamt = N(M(t.tamt) + value);
  if (!taxable) return;
  t.tstamt = add(t.tstamt, l.lstamt);
  t.tstamton = add(t.tstamton, l.taxon);
  t.sgstamt = add(t.sgstamt, l.sgstamt);
  t.cgstamt = add(t.cgstamt, l.cgstamt);
  t.igstamt = add(t.igstamt, l.igstamt);
  t.scstamt = add(t.scstamt, l.scstamt);
}

void adltax(RunTotals& run, double al1) {
  if (isZero(al1)) return;
  for (size_t i = 0; i < run.categories().size(); ++i) {
    CategoryTotals& t = run.totals()[i];
    if (categoryClass(run.categories()[i].code) != 'T' || isZero(t.tamt)) continue;
    const double tax = N(M(al1).percent(R(run.categories()[i].strate)));
    t.tstamt = add(t.tstamt, tax);
    run.lstamt1 = add(run.lstamt1, tax);
    return;
  }
}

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

double bookedTaxAmount(double base, double rate) {
  return M(base).isZero() ? 0 : N(M(base).percent(R(rate)));
}

DocumentFigures computeDocument(const TotalsInput& in) {
  DocumentFigures out;
  out.branch = totalsBranch(in.context);
  out.footer = in.document.footer;
  if (!in.document.exists) return out;
  out.gstEra = isGstEra(in.settings.GSTAPPLY, in.settings.GSTDATE, in.document.header.date);
  out.lines = in.document.lines;
  if (engine::trim(out.footer.grdt).empty()) out.footer.grdt = in.document.header.date;
  switch (out.branch) {
    case TotalsBranch::Sales: computeSales(in, out); break;
    case TotalsBranch::Purchase: computePurchase(in, out); break;
    case TotalsBranch::Stock:
      for (const auto& l : out.lines) out.totqty = (Q(out.totqty) + Q(l.qty)).toNumber();
      break;
  }
  out.postingKind = postingKindFor(in.context);
  return out;
}

}  // namespace orv::programs::inv

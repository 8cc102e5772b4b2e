#include "programs/inv/document_totals.h"

#include <algorithm>
#include <stdexcept>

#include "engine/number.h"
#include "engine/text.h"

namespace orv::programs::inv {

namespace {

// Amounts are reckoned and kept to the paisa, half away from zero.
double r2(double v) { return engine::roundHalfAway(v, 2); }
bool isZero(double v) { return r2(v) == 0; }

// The header's add/less amounts reach the lines (and stop being taxed
// separately) from this date on.
constexpr std::string_view kLineSpreadFrom = "20180401";

char categoryClass(std::string_view code) {
  const std::string_view c = engine::trim(code);
  return c.empty() ? ' ' : c[0];
}

// Splits the tax of a GST line into its parts on `base`.
void gstSplit(DocumentLine& line, double base, double strate, bool outOfState) {
  line.sgstamt = line.cgstamt = line.igstamt = 0;
  if (outOfState) {
    line.igstamt = r2(base * strate / 100);
    line.lstamt = line.igstamt;
  } else {
    line.sgstamt = r2(base * (strate / 2) / 100);
    line.cgstamt = line.sgstamt;
    line.lstamt = line.sgstamt + line.cgstamt;
  }
}

// The sales spread of the header's add/less over the lines outside tax-free
// categories, by each line's percentage share; the last sharing line takes
// what the rounding leaves.
void spreadSalesAmounts(std::vector<DocumentLine>& lines, double amount) {
  double base = 0;
  for (const auto& l : lines)
    if (categoryClass(l.f_mstcat) != 'F') base += l.amt;
  base = r2(base);
  if (base == 0) base = 1;
  double given = 0;
  DocumentLine* last = nullptr;
  for (auto& l : lines) {
    if (categoryClass(l.f_mstcat) == 'F') continue;
    const double share = r2(l.amt * 100 / base);
    l.adlamt = r2(amount * share / 100);
    given += l.adlamt;
    last = &l;
  }
  if (last != nullptr) last->adlamt = r2(last->adlamt + (amount - given));
}

// The purchase spread of bill discount, excise/addition and add/less over
// every line by its share of the gross, the remainders to the first line.
// The divisor is the gross of the lines as they are now.
void spreadPurchaseAmounts(std::vector<DocumentLine>& lines, const DocumentFooter& f) {
  if (lines.empty()) return;
  double gross = 0;
  for (const auto& l : lines) gross += l.amt;
  gross = r2(gross);
  const double divisor = gross == 0 ? 1 : gross;
  const double addless = f.addamt - f.less - f.frtamt;
  double disc = 0, exd = 0, adl = 0;
  for (auto& l : lines) {
    const double ratio = r2(l.amt / divisor * 100);
    l.discount = r2(f.disc * ratio / 100);
    l.exdamt = r2(f.exduty * ratio / 100);
    l.padlamt = r2(addless * ratio / 100);
    disc += l.discount;
    exd += l.exdamt;
    adl += l.padlamt;
  }
  DocumentLine& first = lines.front();
  first.discount = r2(first.discount + (f.disc - disc));
  first.exdamt = r2(first.exdamt + (f.exduty - exd));
  first.padlamt = r2(first.padlamt + (addless - adl));
}

void addHsn(std::vector<HsnRow>& rows, const DocumentLine& line, double strate,
            const std::map<std::string, ProductFacts>& products) {
  ProductFacts facts;
  if (auto it = products.find(std::string(engine::trim(line.f_mprd))); it != products.end()) facts = it->second;
  std::string code(engine::trim(facts.hsncode));
  if (code.empty()) code = std::string(engine::trim(facts.groupSchno));
  auto row = std::find_if(rows.begin(), rows.end(), [&](const HsnRow& r) {
    return r.hsncode == code && r2(r.strate) == r2(strate);
  });
  if (row == rows.end()) {
    HsnRow fresh;
    fresh.hsncode = code;
    fresh.strate = strate;
    rows.push_back(fresh);
    row = rows.end() - 1;
  }
  row->tsale = r2(row->tsale + line.taxon);
  row->sgstamt = r2(row->sgstamt + line.sgstamt);
  row->cgstamt = r2(row->cgstamt + line.cgstamt);
  row->igstamt = r2(row->igstamt + line.igstamt);
  row->cessamt = r2(row->cessamt + line.scstamt);
  row->qty += line.qty;
  row->desc = std::string(engine::trim(facts.groupName)) + " " + std::string(engine::trim(facts.pack));
}

void finishSummary(DocumentFigures& out, const RunTotals& run) {
  for (const auto& t : run.totals()) {
    if (isZero(t.tamt)) continue;
    CategoryTotals row = t;
    row.tamt = r2(row.tamt);
    row.tstamt = r2(row.tstamt);
    row.tstamton = r2(row.tstamton);
    row.sgstamt = r2(row.sgstamt);
    row.cgstamt = r2(row.cgstamt);
    row.igstamt = r2(row.igstamt);
    row.scstamt = r2(row.scstamt);
    row.taddless = r2(row.taddless);
    out.sgstTotal += row.sgstamt;
    out.cgstTotal += row.cgstamt;
    out.igstTotal += row.igstamt;
    out.summary.push_back(row);
  }
  out.sgstTotal = r2(out.sgstTotal);
  out.cgstTotal = r2(out.cgstTotal);
  out.igstTotal = r2(out.igstTotal);
}

double roundOff(double net) { return r2(engine::roundHalfAway(net, 0) - net); }

void computeSales(const TotalsInput& in, DocumentFigures& out) {
  const DocumentContext& ctx = in.context;
  const DocumentHeader& h = in.document.header;
  const DocumentFooter& f = in.document.footer;
  const RunTotals rates(in.categories);
  const bool lineSpread = engine::trim(h.date) >= kLineSpreadFrom;
  const double headerAmounts = f.addamt - f.less - f.discount + f.labour;

  // Spread of the header amounts over the lines.
  if (lineSpread) spreadSalesAmounts(out.lines, headerAmounts);

  // Tax of every line, and the HSN rows.
  const bool hsn = out.gstEra && ctx.hasHsnSummary() &&
                   (ctx.kind == DocumentKind::SLI || ctx.kind == DocumentKind::SIP);
  for (auto& l : out.lines) {
    const double base = r2(l.amt - l.tdiscamt - l.schamt + l.adlamt);
    const double q = l.qty + l.qtyf;
    const double strate = rates.rate(l.f_mstcat);
    const double scst = rates.cessRate(l.f_mstcat);
    l.taxon = l.lstamt = l.scstamt = l.sgstamt = l.cgstamt = l.igstamt = 0;
    if (categoryClass(l.f_mstcat) == 'T') {
      if (out.gstEra) {
        l.taxon = base;
        gstSplit(l, base, strate, h.outofst);
        l.scstamt = r2(base * scst / 100);
        if (ctx.kind == DocumentKind::SLI) l.scstamt = r2(l.scstamt + l.addcess);
      } else {
        if (l.vaton == 2 && ctx.bkType == 3) {
          l.taxon = r2(q * l.mrp * 100 / (100 + strate));
          l.lstamt = r2(l.taxon * strate / 100);
        } else {
          l.taxon = base;
          l.lstamt = r2(base * strate / 100);
        }
        l.scstamt = r2(l.lstamt * scst / 100);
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
    double taxed = 0;
    if (!lineSpread) {
      if (ctx.book.gstbook == 1) {
        taxed = headerAmounts;
      } else {
        if (in.settings.VATONLBR) taxed += f.labour;
        if (in.settings.VATONADL) taxed += f.addamt - f.less - f.discount;
      }
    }
    adltax(run, taxed);
  }
  out.totqty = run.totqty1;
  out.amt = run.tamt1;
  out.scstamt = run.scstamt1;
  out.tdiscamt = run.tdiscamt1;
  out.schamt = run.schamt1;
  out.lstamt = run.lstamt1;
  double net = r2(out.amt - out.schamt - out.tdiscamt + out.lstamt + out.scstamt + headerAmounts + f.cramt1 -
                  f.dramt1);
  out.roamt = ctx.book.rof ? roundOff(net) : 0;
  out.netamt = r2(net + out.roamt);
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
    const double v = r2(l.amt - l.discount + l.exdamt - l.schamt - l.tdiscamt);
    // Stored, summed and taxed as the two-decimal amount the field holds.
    l.cstamt = r2(l.pcst * v / 100);
    const double strate = cats.rate(l.f_mstcat);
    l.scst = cats.cessRate(l.f_mstcat);
    l.sgstamt = l.cgstamt = l.igstamt = 0;
    l.scstamt = 0;
    if (out.gstEra) {
      l.taxon = v;
      gstSplit(l, v, strate, h.outofst);
      l.scstamt = r2(v * l.scst / 100);
      if (ctx.kind == DocumentKind::PUR) l.scstamt = r2(l.scstamt + l.addcess);
    } else if (l.vaton == 2 && ctx.bkType == 3) {
      l.taxon = r2((l.qty + l.qtyf) * l.mrp * 100 / (100 + l.plst));
      l.lstamt = r2(l.taxon * l.plst / 100);
    } else {
      l.taxon = r2(v + l.cstamt);
      l.lstamt = r2(l.taxon * l.plst / 100);
    }
    // A tax-paid or tax-free category's price already holds its tax: its
    // lines owe none on top, whatever rate the category or line carries, so
    // the net, the lines and the category summary (which carries no tax for
    // these categories) agree and the bill posts balanced.
    const char cls = categoryClass(l.f_mstcat);
    if (cls == 'P' || cls == 'F') l.lstamt = l.sgstamt = l.cgstamt = l.igstamt = l.scstamt = 0;
  }

  double tax = 0, cst = 0;
  for (const auto& l : out.lines) {
    out.amt += l.amt;
    tax += l.lstamt;
    out.tdiscamt += l.tdiscamt;
    out.schamt += l.schamt;
    out.scstamt += l.scstamt;
    cst += l.cstamt;
  }
  out.amt = r2(out.amt);
  out.lstamt = r2(tax);
  out.tdiscamt = r2(out.tdiscamt);
  out.schamt = r2(out.schamt);
  out.scstamt = r2(out.scstamt);
  out.cstamt = r2(cst);

  out.zeroAmount = in.document.exists && out.amt == 0 && !in.addMode && in.settings.layoutVariant != 2;

  double net = out.amt + f.exduty + f.addamt - f.less - f.frtamt - f.disc + out.cstamt - out.schamt - out.tdiscamt;
  // A reverse-charge book owes its tax to the government, not to the supplier.
  if (!ctx.revbook) net += out.lstamt + out.scstamt;
  net = r2(net);
  const bool paiseInBill = ctx.kind == DocumentKind::PUR && !isZero(h.billamt - engine::roundHalfAway(h.billamt, 0));
  out.roamt = paiseInBill ? 0 : roundOff(net);
  out.netamt = r2(net + out.roamt);
  // The first line's add/less share carries this run's round-off, so the
  // shares add up to what the net holds beyond the lines.
  if (!out.lines.empty()) out.lines.front().padlamt = r2(out.lines.front().padlamt + out.roamt);

  if (ctx.kind == DocumentKind::PUR) {
    if (f.enttxon == 0) f.enttxon = out.netamt;
    if (f.kmton == 0) f.kmton = out.netamt;
    f.entamt = r2(f.entamt);
    f.kmtamt = r2(f.kmtamt);
  }
  out.bndiff = r2(h.billamt - out.netamt);

  for (const auto& l : out.lines) {
    const int i = cats.find(l.f_mstcat);
    if (i < 0) continue;
    CategoryTotals& t = cats.totals()[static_cast<size_t>(i)];
    t.tamt += l.amt - l.discount + l.exdamt + l.cstamt - l.schamt - l.tdiscamt;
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
  run.totqty1 += l.qty;
  run.tamt1 = r2(run.tamt1 + r2(l.amt));
  run.tdiscamt1 = r2(run.tdiscamt1 + l.tdiscamt);
  run.schamt1 = r2(run.schamt1 + l.schamt);
  run.scstamt1 = r2(run.scstamt1 + l.scstamt);
  const double value = r2(l.amt - (l.schamt + l.tdiscamt));
  const int i = run.find(l.f_mstcat);
  const bool taxable = categoryClass(l.f_mstcat) == 'T';
  if (taxable) run.lstamt1 = r2(run.lstamt1 + l.lstamt);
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

void adltax(RunTotals& run, double al1) {
  if (isZero(al1)) return;
  for (size_t i = 0; i < run.categories().size(); ++i) {
    CategoryTotals& t = run.totals()[i];
    if (categoryClass(run.categories()[i].code) != 'T' || isZero(t.tamt)) continue;
    const double tax = r2(al1 * run.categories()[i].strate / 100);
    t.tstamt += tax;
    run.lstamt1 = r2(run.lstamt1 + tax);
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

double bookedTaxAmount(double base, double rate) { return base == 0 ? 0 : r2(base * rate / 100); }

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
    case TotalsBranch::Stock: break;
  }
  out.postingKind = postingKindFor(in.context);
  return out;
}

}  // namespace orv::programs::inv

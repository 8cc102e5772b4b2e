#include "programs/notes/note_totals.h"

#include <algorithm>

#include "engine/text.h"

namespace orv::programs::notes {

namespace {

using inv::DocumentKind;

const Decimal kHalf(5, 1);
const Decimal kHundred = Decimal::whole(100);

char classOf(std::string_view code) {
  const std::string_view c = engine::trim(code);
  return c.empty() ? ' ' : c[0];
}

Decimal magnitude(const Decimal& d) { return d.negative() ? -d : d; }

// The run's own working totals: one per category of the master, in code order.
class Categories {
 public:
  explicit Categories(std::vector<NoteCategory> master) : master_(std::move(master)) {
    for (auto& c : master_) c.code = std::string(engine::trim(c.code));
    std::stable_sort(master_.begin(), master_.end(),
                     [](const NoteCategory& a, const NoteCategory& b) { return a.code < b.code; });
    for (const auto& c : master_) totals_.push_back(NoteCategoryTotals{c.code, {}, {}, {}, {}, {}, {}, {}});
  }
  const NoteCategory* find(std::string_view code) const {
    const int i = index(code);
    return i < 0 ? nullptr : &master_[static_cast<size_t>(i)];
  }
  NoteCategoryTotals* totals(std::string_view code) {
    const int i = index(code);
    return i < 0 ? nullptr : &totals_[static_cast<size_t>(i)];
  }
  const std::vector<NoteCategory>& master() const { return master_; }
  std::vector<NoteCategoryTotals>& all() { return totals_; }

 private:
  int index(std::string_view code) const {
    const std::string_view c = engine::trim(code);
    for (size_t i = 0; i < master_.size(); ++i)
      if (master_[i].code == c) return static_cast<int>(i);
    return -1;
  }
  std::vector<NoteCategory> master_;
  std::vector<NoteCategoryTotals> totals_;
};

// The GST of `base` at `rate`: IGST out of state; within the state SGST and
// CGST, each the half rate rounded by itself, so the tax may differ by 0.01
// from the IGST of the same base.
void splitGst(NoteLine& l, Amount base, const Decimal& rate, bool outOfState) {
  l.sgstamt = l.cgstamt = l.igstamt = Amount();
  if (outOfState) {
    l.igstamt = base.percent(rate);
    l.lstamt = l.igstamt;
  } else {
    l.sgstamt = base.percent(rate * kHalf);
    l.cgstamt = l.sgstamt;
    l.lstamt = l.sgstamt + l.cgstamt;
  }
}

// The taxed value of a medical line whose MRP includes the tax.
Amount valueInMrp(const NoteLine& l, const Decimal& rate) {
  return Amount::quotient(magnitude(l.qty + l.qtyf) * l.mrp * kHundred, kHundred + rate);
}

// Tax of one line on the party's rules (both SCR computations and the PCR
// adjustments): base rounded, only "T" categories taxed.
void partyLineTax(NoteLine& l, const Categories& cats, bool gst, const NoteInput& in) {
  const NoteCategory* cat = cats.find(l.f_mstcat);
  l.strate = cat ? cat->strate : Decimal();
  l.scst = cat ? cat->scst : Decimal();
  l.lstamt = l.sgstamt = l.cgstamt = l.igstamt = l.scstamt = l.cstamt = Amount();
  const Amount base = l.amt - l.tdiscamt - l.schamt;
  l.taxon = base;
  if (cat == nullptr || classOf(cat->code) != 'T') return;
  if (gst) {
    splitGst(l, base, cat->strate, in.partyOutOfState);
    l.scstamt = base.percent(cat->scst);
  } else {
    if (in.busstype == 3 && l.vaton == 2) l.taxon = valueInMrp(l, cat->strate);
    l.lstamt = l.taxon.percent(cat->strate);
    l.scstamt = l.lstamt.percent(cat->scst);
  }
}

// Tax of one line of a supplier return: base not rounded before GST, every
// category taxed in the GST era but those whose price holds its tax ("P"
// and "F": their tax would be in the note's total and not in any category's,
// so the note could not post balanced); before GST, VAT at the line's own
// rate on the base plus the CST at its CST rate, to the paisa.
void supplierReturnTax(NoteLine& l, const Categories& cats, bool gst, const NoteInput& in) {
  const NoteCategory* cat = cats.find(l.f_mstcat);
  const Amount c = l.amt - l.discount + l.exdamt - l.schamt - l.tdiscamt;
  l.lstamt = Amount();
  if (gst) {
    l.cstamt = Amount();
    l.scstamt = Amount();
    l.taxon = c;
    const char cls = classOf(l.f_mstcat);
    if (cls == 'P' || cls == 'F') {
      l.sgstamt = l.cgstamt = l.igstamt = Amount();
      return;
    }
    splitGst(l, c, cat ? cat->strate : Decimal(), in.partyOutOfState);
    return;
  }
  l.cstamt = c.percent(l.pcst);
  l.sgstamt = l.cgstamt = l.igstamt = l.scstamt = Amount();
  l.taxon = (in.busstype == 3 && l.vaton == 2) ? valueInMrp(l, l.plst) : c + l.cstamt;
  l.lstamt = l.taxon.percent(l.plst);
}

void finishSummary(NoteFigures& out, Categories& cats) {
  for (const NoteCategoryTotals& t : cats.all())
    if (!t.tamt.isZero()) out.summary.push_back(t);
}

void computeParty(const NoteInput& in, NoteFigures& out, bool gst, bool isReturn) {
  Categories cats(in.categories);
  for (NoteLine& l : out.lines) partyLineTax(l, cats, gst, in);

  Amount gross, tdisc, sch, cess, tax;
  Decimal pieces;
  for (const NoteLine& l : out.lines) {
    pieces = pieces + magnitude(l.qty);
    gross += l.amt;
    tdisc += l.tdiscamt;
    sch += l.schamt;
    cess += l.scstamt;
    const bool taxable = classOf(l.f_mstcat) == 'T';
    if (taxable) tax += l.lstamt;
    NoteCategoryTotals* t = cats.totals(l.f_mstcat);
    if (t == nullptr) continue;
    t->tamt += l.amt - (l.schamt + l.tdiscamt);
    if (!taxable) continue;
    t->tstamt += l.lstamt;
    t->tstamton += l.taxon;
    t->sgstamt += l.sgstamt;
    t->cgstamt += l.cgstamt;
    t->igstamt += l.igstamt;
    t->scstamt += l.scstamt;
  }

  // Tax on the additional amounts, at the first taxable category holding a
  // value. Under GST it is split as a line's tax is, by the party's state,
  // into that category's parts: the posting takes the parts from the
  // summary rows and must find the whole tax in them.
  const NoteFooter& f = in.footer;
  const Amount additional = f.addamt - f.less + f.labour - f.discount;
  if (!additional.isZero()) {
    for (const NoteCategory& c : cats.master()) {
      NoteCategoryTotals* t = cats.totals(c.code);
      if (classOf(c.code) != 'T' || t->tamt.isZero()) continue;
      Amount added;
      if (gst && in.partyOutOfState) {
        added = additional.percent(c.strate);
        t->igstamt += added;
      } else if (gst) {
        const Amount half = additional.percent(c.strate * kHalf);
        t->sgstamt += half;
        t->cgstamt += half;
        added = half + half;
      } else {
        added = additional.percent(c.strate);
      }
      t->tstamt += added;
      tax += added;
      break;
    }
  }

  out.amt = gross;
  out.lstamt = tax;
  out.taxBox = tax;
  out.scstamt = cess;
  out.schamt = sch;
  out.tdiscamt = isReturn ? tdisc : Amount();
  out.totqty = pieces;
  Amount net = gross + tax + cess - sch + f.addamt - f.less - f.discount + f.labour;
  if (isReturn) net -= tdisc;
  // A note to a party is rounded to the rupee whatever its book's flag.
  out.roamt = net.roundOff();
  out.netamt = net + out.roamt;
  finishSummary(out, cats);
}

void computeSupplier(const NoteInput& in, NoteFigures& out, bool gst, bool isReturn) {
  Categories cats(in.categories);
  for (NoteLine& l : out.lines) {
    if (isReturn) {
      supplierReturnTax(l, cats, gst, in);
    } else {
      partyLineTax(l, cats, gst, in);
      l.cstamt = Amount();
    }
  }

  Amount gross, tax, cst;
  for (const NoteLine& l : out.lines) {
    gross += l.amt;
    tax += l.lstamt;
    cst += l.cstamt;
    NoteCategoryTotals* t = cats.totals(l.f_mstcat);
    if (t == nullptr) continue;
    t->tamt += l.amt + l.cstamt;
    const char cls = classOf(l.f_mstcat);
    if (cls == 'P' || cls == 'F') continue;
    t->tstamt += l.lstamt;
    t->tstamton += l.taxon;
    t->sgstamt += l.sgstamt;
    t->cgstamt += l.cgstamt;
    t->igstamt += l.igstamt;
    t->scstamt += l.scstamt;
  }
  const NoteFooter& f = in.footer;
  out.amt = gross;
  out.lstamt = tax;
  out.cstamt = isReturn && !gst ? cst : Amount();
  out.taxBox = isReturn ? tax + cst : tax;
  const Amount net = gross + f.exduty + f.addamt - f.less - f.frtamt - f.disc + cst + tax;
  // A Ref. Amt with paise keeps the note's paise.
  const bool paise = !in.billamt.roundOff().isZero();
  out.roamt = paise ? Amount() : net.roundOff();
  out.netamt = net + out.roamt;
  finishSummary(out, cats);
}

}  // namespace

NoteComputation noteComputation(inv::DocumentKind book, int crdtype) {
  const bool adjustment = crdtype >= 2 && crdtype <= 5;
  if (book == DocumentKind::SCR) {
    if (adjustment) return NoteComputation::PartyAdjustment;
    if (crdtype == 1) return NoteComputation::PartyReturn;
  } else if (book == DocumentKind::PCR) {
    if (crdtype == 1) return NoteComputation::SupplierReturn;
    if (adjustment) return NoteComputation::SupplierAdjustment;
  }
  return NoteComputation::None;
}

NoteFigures computeNote(const NoteInput& in) {
  NoteFigures out;
  out.footer = in.footer;
  if (!in.exists) return out;
  out.computation = noteComputation(in.book, in.crdtype);
  if (!out.computed()) return out;
  out.gstEra = inv::isGstEra(in.gstApply, in.gstDate, in.date);
  out.lines = in.lines;
  switch (out.computation) {
    case NoteComputation::PartyReturn: computeParty(in, out, out.gstEra, true); break;
    case NoteComputation::PartyAdjustment: computeParty(in, out, out.gstEra, false); break;
    case NoteComputation::SupplierReturn: computeSupplier(in, out, out.gstEra, true); break;
    case NoteComputation::SupplierAdjustment: computeSupplier(in, out, out.gstEra, false); break;
    case NoteComputation::None: break;
  }
  if (in.book == DocumentKind::SCR) {
    if (engine::trim(out.footer.grdt).empty()) out.footer.grdt = in.date;
    if (out.footer.cramt2.isZero()) out.footer.crcode.clear();
  } else {
    // The supplier note keeps no TDS.
    out.footer.cramt2 = Amount();
    out.footer.crcode.clear();
  }
  return out;
}

}  // namespace orv::programs::notes

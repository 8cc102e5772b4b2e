// Posting of the documents of the GST era: sales invoices and challans,
// notes to parties, purchase bills, returns and notes with suppliers; and
// the choice of planner by era and kind.
#include <cmath>

#include "programs/posting/plan_rows.h"
#include "programs/posting/posting_kinds.h"

namespace orv::programs::posting {

using namespace detail;

namespace {

const char* kCessLabel = "CESS on GST Tax A/c";

// SGST, CGST and IGST rows of each rate entry, amounts times `factor`.
void gstRowsByRate(const PostingInput& in, const CategoryTotals& totals, Rows& rows, double factor,
                   const std::string& nr) {
  // VATMERGE is passed on to byRate, which forms the entries; the three tax rows of an entry go to
  // the accounts of that entry's category.
  for (const auto& [c, t] : totals.byRate(in.settings.VATMERGE)) {
    rows.add(c->f_massgst, categoryLabel("SGST A/c", c->code), signedBy(factor, t.sgst.amount()), " SGST " + nr);
    rows.add(c->f_mascgst, categoryLabel("CGST A/c", c->code), signedBy(factor, t.cgst.amount()), " CGST " + nr);
    rows.add(c->f_masigst, categoryLabel("IGST A/c", c->code), signedBy(factor, t.igst.amount()), " IGST " + nr);
  }
}

// Adds `sign` times each summary row's figures to its category; false (with
// the refusal set) when a category is missing.
bool addSummary(const PostingInput& in, PostingPlan& p, CategoryTotals& totals, double sign, bool purchase) {
  // Totals are partly filled when a category turns out to be missing, so a caller must return the
  // plan at once on false and not use them. After true, `totals.of` is known to find the category
  // of every summary row, which the planners rely on when they use its result unchecked.
  for (const SummaryRow& s : in.summary) {
    Totals* t = totals.of(s.f_mstcat);
    if (t == nullptr) {
      p.refusal = missingCategory(s.f_mstcat);
      return false;
    }
    t->sales += signedBy(sign, purchase ? s.tpur : s.tsale);
    t->tax += signedBy(sign, s.lstamt);
    t->sgst += signedBy(sign, s.sgstamt);
    t->cgst += signedBy(sign, s.cgstamt);
    t->igst += signedBy(sign, s.igstamt);
  }
  return true;
}

// Takes a sale back: the summary is added with sign -1, so sales and taxes come out as debits
// (negative) and the party is credited. Sales 1000 with SGST 90 and CGST 90 post -1000, -90 and
// -90 against +1180 for the party.
PostingPlan salesReturn(const PostingInput& in) {
  const DocumentHeader& d = in.doc;
  const SpecialAccounts& a = in.accounts;
  PostingPlan p = startPlan(in);
  Rows rows(p);
  const std::string nr = "CR.NOTE " + trimmedText(d.bn) + " Sales Return";
  CategoryTotals totals(in.categories);
  if (!addSummary(in, p, totals, -1, false)) return p;
  p.setEod = true;
  p.removeLedger = true;
  postTdsPair(in, rows);
  // Round-off gets its own row only when the setting is on and the account code has six
  // characters. Otherwise it is netted into the discount row: discount 20 and round-off 0.40 post
  // as +20 and -0.40, or as a single +19.60.
  const bool roffApart = in.settings.ROFFSEPPST && a.cdroff.size() == 6;
  rows.add(a.cddisc, typeLabel(kDiscount), d.less, "LESS IN " + nr);
  if (roffApart) rows.add(a.cdroff, typeLabel(kRoundOff), -d.roamt, "ROUND OFF " + nr);
  rows.add(a.cddisc, typeLabel(kDiscount), d.discount - (roffApart ? Amount() : d.roamt),
           (roffApart ? "DISCOUNT " : "DISC & R/O ") + nr);
  rows.add(a.cdadd, typeLabel(kAdditional), -d.addamt, "POSTAGE " + nr);
  rows.add(a.cdlbr, typeLabel(kLabour), -d.labour, "FREIGHT " + nr);
  rows.add(a.cessaccode, kCessLabel, -d.scstamt, nr);
  totals.each([&](const Category& c, const Totals& t) {
    rows.add(c.f_masr, categoryLabel("Sales Return A/c", c.code), t.sales, nr);
    rows.add(c.f_massgst, categoryLabel("SGST A/c", c.code), t.sgst, " SGST " + nr);
    rows.add(c.f_mascgst, categoryLabel("CGST A/c", c.code), t.cgst, " CGST " + nr);
    rows.add(c.f_masigst, categoryLabel("IGST A/c", c.code), t.igst, " IGST " + nr);
  });
  // A return is a credit document whatever `cscr` holds: without its party
  // row it would not balance.
  const std::string bn = trimmedText(d.bn);
  const double vn = numericValue(bn);
  // `add` may hand back no row, so the number, bill number and due date are filled in only when
  // there is one.
  if (LedgerRow* r = rows.add(d.f_mas, kPartyLabel, d.netamt, nr)) {
    r->vn = vn;
    r->bn = d.bn;
    r->duedate = d.duedate;
  }
  // Set even when no new bill row follows, so that an earlier posting's bill goes when the party
  // is no longer bill-wise or the net amount has become zero.
  p.removeBills = true;
  if (billWise(in) && !d.netamt.isZero())
    p.bill = BillRow{d.f_mas, d.netamt, nr, d.bn, trimmedText(d.date), vn, d.duedate};
  return p;
}

// Handles the note types 2 to 5, type 1 having gone to salesReturn. Totals are gathered unsigned
// by direction and `f` is applied as the rows are made: the party gets `f` times the net amount,
// the contra, tax and cess rows the opposite side.
PostingPlan otherPartyNote(const PostingInput& in) {
  const DocumentHeader& d = in.doc;
  PostingPlan p = startPlan(in);
  Rows rows(p);
  const std::string bn = trimmedText(d.bn);
  const std::string ref = trimmedText(d.crno1);
  std::string nr;
  double f = 1;
  switch (d.crdtype) {
    case 2: nr = "CR.NOTE " + bn + " Discount"; break;
    case 3: nr = "CR.NOTE " + bn + " Rate Diff."; break;
    case 4: nr = "CR.NOTE " + bn + " " + ref; break;
    default: nr = "DR.NOTE " + bn + " " + ref, f = -1; break;
  }
  CategoryTotals totals(in.categories);
  if (!addSummary(in, p, totals, 1, false)) return p;
  p.setEod = true;
  p.removeLedger = true;
  postTdsPair(in, rows);
  // Each category's cess goes to its cess account (the company's GST cess
  // account when the category names none); the contra row carries the
  // note's value without the taxes and the cess so posted.
  Amount cess;
  // One entry for each category, so several summary rows of a category give a single cess row.
  // `cess` sums just what is entered here, which keeps the contra row in step with the cess rows
  // posted below.
  std::vector<std::pair<const Category*, Amount>> cessOf;
  for (const SummaryRow& s : in.summary) {
    if (s.cessamt.isZero()) continue;
    const Category* c = nullptr;
    for (const Category& k : in.categories)
      if (k.code == s.f_mstcat) c = &k;
    if (c == nullptr) continue;  // refused above: every row's category is known
    bool merged = false;
    for (auto& [k, a] : cessOf)
      if (k == c) a += s.cessamt, merged = true;
    if (!merged) cessOf.emplace_back(c, s.cessamt);
    cess += s.cessamt;
  }
  // For a credit note of net 1190 with tax 180 and cess 10 the contra is 180 + 10 - 1190 = -1000.
  // With the party at +1190, the taxes at -180 and the cess at -10 the rows sum to zero; a debit
  // note has every sign turned.
  rows.always(trimmedText(d.drcode), "Contra A/c", signedBy(f, d.lstamt + cess - d.netamt), nr);
  const double vn = numericValue(bn);
  if (LedgerRow* r = rows.add(d.f_mas, kPartyLabel, signedBy(f, d.netamt), nr)) {
    r->vn = vn;
    r->bn = d.bn;
    r->duedate = d.duedate;
  }
  p.removeBills = true;
  if (billWise(in) && !d.netamt.isZero())
    p.bill = BillRow{d.f_mas, signedBy(f, d.netamt), nr, d.bn, trimmedText(d.date), vn, d.duedate};
  gstRowsByRate(in, totals, rows, -f, nr);
  for (const auto& [c, amt] : cessOf) {
    const std::string& account = c->f_mascess.empty() ? in.accounts.cessaccode : c->f_mascess;
    rows.add(account, categoryLabel("Cess A/c", c->code), signedBy(-f, amt), " CESS " + nr);
  }
  return p;
}

// Purchase bills (`f` +1) and purchase returns (`f` -1).
PostingPlan purchaseOrReturn(const PostingInput& in, bool isBill) {
  const DocumentHeader& d = in.doc;
  const SpecialAccounts& a = in.accounts;
  const double f = isBill ? 1 : -1;
  const std::string nr = isBill ? "Inv. No.:" + trimmedText(d.bn) : returnNarration(in, "Dr. Note: S.No");
  // A zero bill amount leaves here before a regular plan is started; zeroBill gives the plan for
  // it.
  if (d.billamt.isZero()) return zeroBill(in);
  PostingPlan p = startPlan(in);
  Rows rows(p);
  cashPurchase(in, p, f);

  WorkTotal P;
  for (const SummaryRow& s : in.summary) P += s.tpur;
  // In a reverse-charge book the tax is not part of the supplier's bill.
  const Amount bill = d.billamt, cess = d.scstamt;
  // Whatever the bill holds beyond goods, tax and cess. A bill of 1190 with goods 1000 and tax 180
  // leaves 10 for the additional account; in a reverse-charge book the bill would be 1010 and the
  // result is again 10.
  const Amount other = in.gstrev ? bill - (P.amount() + cess)
                                 : bill - (d.lstamt + P.amount() + cess);
  CategoryTotals totals(in.categories);
  if (!addSummary(in, p, totals, f, true)) return p;
  if (!in.summary.empty()) {
    // Entry tax and K.M. tax are figures of the whole document. They are put on the first summary
    // row's category alone, so the loop over the categories posts them once and not once for each
    // category.
    Totals* t = totals.of(in.summary.front().f_mstcat);
    t->entry = d.entamt;
    t->kmt = d.kmtamt;
  }
  p.setEod = true;
  p.removeLedger = true;

  if (LedgerRow* r = rows.add(a.cdadd, typeLabel(kAdditional), signedBy(-f, other), "Add/Less:" + nr)) r->pstunq = in.key;
  rows.add(a.cessaccode, kCessLabel, signedBy(-f, d.scstamt), nr);
  totals.each([&](const Category& c, const Totals& t) {
    const auto [account, label] = purchaseAccount(in, c, isBill, false);
    rows.add(account, label, -t.sales, nr + " 1");
    if (in.gstrev) {
      // The reverse-tax account takes the sum of the three taxes on the opposite side of the tax
      // rows, so the group nets to nothing: -180 against +90 and +90 on a bill. The supplier's row
      // therefore stays at the bill without tax.
      rows.always(a.cdrevtx, typeLabel(kReverseTax), -(t.sgst.amount() + t.cgst.amount() + t.igst.amount()), nr);
      rows.add(c.f_massgst, categoryLabel("SGST A/c", c.code), t.sgst, nr);
      rows.add(c.f_mascgst, categoryLabel("CGST A/c", c.code), t.cgst, nr);
      rows.add(c.f_masigst, categoryLabel("IGST A/c", c.code), t.igst, nr);
    } else {
      rows.add(c.f_massgst, categoryLabel("SGST A/c", c.code), -t.sgst, nr);
      rows.add(c.f_mascgst, categoryLabel("CGST A/c", c.code), -t.cgst, nr);
      rows.add(c.f_masigst, categoryLabel("IGST A/c", c.code), -t.igst, nr);
    }
    // K.M. tax and entry tax: the purchase-type account debited and the tax
    // account credited, for a return as for a bill.
    const auto [costAccount, costLabel] = purchaseAccount(in, c, isBill, true);
    if (!t.kmt.amount().isZero()) {
      rows.add(costAccount, costLabel, -t.kmt.amount().magnitude(), "KM.Tax:" + nr);
      rows.add(a.cdkmttax, typeLabel(kKmt), t.kmt.amount().magnitude(), "KM.Tax:" + nr);
    }
    if (!t.entry.amount().isZero()) {
      rows.add(costAccount, costLabel, -t.entry.amount().magnitude(), "Ent.Tax:" + nr);
      rows.add(a.cdenttax, typeLabel(kEntryTax), t.entry.amount().magnitude(), "Ent.Tax:" + nr);
    }
  });
  // With `cscr` 2 no supplier rows are made here, but a bill row left from an earlier posting on
  // other terms still has to go.
  if (d.cscr != 2) supplierRows(in, p, rows, signedBy(f, d.billamt), nr);
  else p.removeBills = true;
  return p;
}

// Type 5 credits the supplier and the other types debit him; `f` turns the contra and tax rows the
// other way. For type 3 with goods 1000, tax 180 and a bill of 1185, the contra gets +1005, the
// taxes +180 and the supplier -1185.
PostingPlan supplierNote(const PostingInput& in) {
  const DocumentHeader& d = in.doc;
  const double f = d.crdtype == 5 ? -1 : 1;
  const std::string nr = returnNarration(in, d.crdtype == 5 ? "Cr. Note: S.No" : "Dr. Note: S.No");
  if (d.billamt.isZero()) return zeroBill(in);
  PostingPlan p = startPlan(in);
  Rows rows(p);
  WorkTotal P;
  for (const SummaryRow& s : in.summary) P += s.tpur;
  const Amount other = d.billamt -
                       (d.lstamt + P.amount() + d.scstamt);
  CategoryTotals totals(in.categories);
  if (!addSummary(in, p, totals, f, true)) return p;
  // The difference between the bill and its parts joins the first row's category, so it reaches
  // the contra account within that category's row.
  if (!in.summary.empty()) totals.of(in.summary.front().f_mstcat)->sales += signedBy(f, other).toNumber();
  p.setEod = true;
  p.removeLedger = true;
  // A note without summary rows (lines without a category) has no category
  // to carry the Ref. Amt: its contra takes it, less the taxes posted.
  if (in.summary.empty()) rows.add(trimmedText(d.drcode), "Debit A/c", signedBy(f, other), nr);
  rows.add(in.accounts.cessaccode, kCessLabel, signedBy(f, d.scstamt), nr);
  totals.each([&](const Category& c, const Totals& t) {
    rows.add(trimmedText(d.drcode), "Debit A/c", t.sales, nr);
    rows.add(c.f_massgst, categoryLabel("SGST A/c", c.code), t.sgst, nr);
    rows.add(c.f_mascgst, categoryLabel("CGST A/c", c.code), t.cgst, nr);
    rows.add(c.f_masigst, categoryLabel("IGST A/c", c.code), t.igst, nr);
  });
  // Notes are credit documents whatever `cscr` holds.
  supplierRows(in, p, rows, d.crdtype == 5 ? d.billamt : -d.billamt, nr);
  return p;
}

}  // namespace

// Sales, taxes and additions are credits here, the reverse of salesReturn, and the after-tax
// discount is a debit. The order matters at the start: the removal of earlier cash rows is set
// before postCashReceipt adds to the plan, and the summary must be added before the discounts can
// be taken off a category.
PostingPlan planGstSalesInvoice(const PostingInput& in) {
  const DocumentHeader& d = in.doc;
  const SpecialAccounts& a = in.accounts;
  PostingPlan p = startPlan(in);
  Rows rows(p);
  std::string nr = (in.challan ? "CHALLAN. NO. " : "INV. NO. ") + seriesPrefix(in) + documentNumber(in);
  nr += agentSuffix(in);

  // Earlier cash rows and receipt twins go whatever the new payment mode.
  p.cashByPstunq.all = true;
  p.ledgerByPstunq.all = true;
  postCashReceipt(in, p, nr);
  if (d.cscr == 2) p.removeInstallments = true;

  const bool roffApart = in.settings.ROFFSEPPST && a.cdroff.size() == 6;
  CategoryTotals totals(in.categories);
  if (!addSummary(in, p, totals, 1, false)) return p;
  if (!in.summary.empty()) {
    // The document's less and discounts reduce one category's sales: the first whose code is blank
    // or does not begin with F. With rows F01 and V02 it is V02; when every code begins with F the
    // first row is used.
    const SummaryRow* target = &in.summary.front();
    for (const SummaryRow& s : in.summary)
      if (s.f_mstcat.empty() || s.f_mstcat[0] != 'F') {
        target = &s;
        break;
      }
    Totals* t = totals.of(target->f_mstcat);
    t->sales -= d.less;
    t->sales -= d.discp;
    t->sales -= d.discount;
  }
  p.setEod = true;
  p.removeLedger = true;

  if (roffApart) rows.add(a.cdroff, typeLabel(kRoundOff), d.roamt, "ROUND OFF " + nr);
  else rows.add(a.cddisc, typeLabel(kDiscount), d.roamt, "DISC & R/O " + nr);
  rows.add(a.cddisc, typeLabel(kDiscount), -d.dramt1, "DISCOUNT AFTER VAT " + nr);
  rows.add(a.cdadd, typeLabel(kAdditional), d.addamt, "LABOUR/COURER " + nr);
  postVehicleRows(in, rows);
  rows.add(a.cdlbr, typeLabel(kLabour), d.labour, "FREIGHT " + nr);
  rows.add(a.cdlbr, typeLabel(kLabour), d.cramt1, "ADDITION AFTER VAT " + nr);
  // Credited by magnitude, so the sign stored in the header does not matter.
  rows.add(a.cessaccode, kCessLabel, d.scstamt.magnitude(), nr);
  gstRowsByRate(in, totals, rows, 1, nr);
  totals.each([&](const Category& c, const Totals& t) {
    rows.add(c.f_mass, categoryLabel("Sales A/c", c.code), t.sales, nr);
  });
  postSaleParty(in, p, rows, nr);
  return p;
}

// The "A/c Post" test stands here for party notes, while planPosting makes it for supplier notes
// before calling their planner.
PostingPlan planGstPartyNote(const PostingInput& in) {
  if (!in.doc.acpost) return noteNotPosted(in);
  return in.doc.crdtype == 1 ? salesReturn(in) : otherPartyNote(in);
}

// Relies on planPosting for its input: a kind other than "PUR" is a supplier's note of type 1 to
// 5, where 1 is a goods return that shares the bill's planner with its signs turned.
PostingPlan planGstPurchase(const PostingInput& in) {
  if (in.bk1 == "PUR") return purchaseOrReturn(in, true);
  if (in.doc.crdtype == 1) return purchaseOrReturn(in, false);
  return supplierNote(in);
}

// Picks the planner by posting kind, then by era through `in.gst`. The note type counts only for
// "SCR" and "PCR": outside 1 to 5 such a document gives nullopt, which farepl reports as
// NothingToPost, leaving earlier rows alone. That differs from noteNotPosted, which returns a plan
// that is carried out.
std::optional<PostingPlan> planPosting(const PostingInput& in) {
  const int kind = in.doc.crdtype;
  const bool note = kind >= 1 && kind <= 5;
  if (in.bk1 == "SLI") return in.gst ? planGstSalesInvoice(in) : planSalesInvoice(in);
  if (in.bk1 == "SCR" && note) return in.gst ? planGstPartyNote(in) : planPartyNote(in);
  // A supplier note's "A/c Post" is honoured as a party note's is.
  if (in.bk1 == "PCR" && note && !in.doc.acpost) return noteNotPosted(in);
  if (in.bk1 == "PUR" || (in.bk1 == "PCR" && note)) return in.gst ? planGstPurchase(in) : planPurchase(in);
  return std::nullopt;
}

}  // namespace orv::programs::posting

// Posting of sales invoices and of notes to parties before GST.
#include <cmath>

#include "programs/posting/plan_rows.h"
#include "programs/posting/posting_keys.h"
#include "programs/posting/posting_kinds.h"

namespace orv::programs::posting {

using namespace detail;

namespace {

// The cash receipt of a sale (a cash sale's "CASH SALE" row, or the cash
// received with a credit invoice and its ledger mirror).
void cashReceipt(const PostingInput& in, PostingPlan& p, const std::string& nr) {
  const DocumentHeader& d = in.doc;
  const std::string cashKey = automaticCashKey(d.unq);
  if (d.cscr == 2) {
    if (!d.netamt.isZero())
      p.cash.push_back({in.cashBook, in.accounts.cshsls, typeLabel(kCashSales), d.netamt,
                        numericValue(documentNumber(in)), "CASH SALE " + nr, "", cashKey});
    return;
  }
  if (in.challan || d.cashrec.isZero()) return;
  const std::string recno = d.recno_ == 0 ? "" : std::to_string(static_cast<long long>(d.recno_));
  const std::string desa = "REC CASH VIDE " + nr;
  const std::string desb = recno.empty() ? "" : "REC.NO." + recno;
  p.cash.push_back({in.cashBook, d.f_mas, kPartyLabel, d.cashrec, d.recno_, desa, desb, cashKey});
  LedgerRow mirror;
  mirror.account = d.f_mas;
  mirror.label = kPartyLabel;
  mirror.amt = d.cashrec;
  mirror.desa = desa;
  mirror.desb = desb;
  mirror.vn = d.recno_;
  mirror.unq = cashMirrorKey(in.cashBook.empty() ? std::string("   ") : in.cashBook, cashKey);
  mirror.f_mbook = "SLI";
  mirror.pstunq = in.key;
  p.ledger.push_back(std::move(mirror));
}

// The party rows of a sale (the bill, insurance and registration billed to
// the party) and its bill row.
void saleParty(const PostingInput& in, PostingPlan& p, Rows& rows, const std::string& nr, bool cashPosted) {
  const DocumentHeader& d = in.doc;
  const bool credit = d.cscr != 2;
  const double vn = numericValue(documentNumber(in));
  const std::string bn = storedNumber(in);
  auto party = [&](const Amount& amt, const std::string& desa) {
    if (LedgerRow* r = rows.add(d.f_mas, kPartyLabel, amt, desa)) {
      r->vn = vn;
      r->bn = bn;
      r->duedate = d.duedate;
    }
  };
  const std::string partyDesa =
      in.settings.NAMEPSTLGR ? "(" + trimmedText(d.bn) + ") " + trimmedText(d.name) : nr;
  if (credit) party(-d.netamt, partyDesa);
  // Insurance and registration are credited to their accounts on every
  // sale; the party owes them on a cash sale too, whose cash-book row
  // carries the net amount only.
  party(-d.insuramt, "VEHICLE INSURANCE");
  party(-d.rtoamt, "R.T.O.");

  p.removeBills = true;
  // The bill is what the ledger leaves the party owing: the cash received
  // counts only where its receipt was posted.
  const Amount received = cashPosted && !in.challan ? d.cashrec : Amount();
  const Amount owed = d.netamt - received;
  if (credit && billWise(in) && !owed.isZero()) {
    p.bill = BillRow{d.f_mas, -owed, partyDesa, bn, trimmedText(d.date), vn, d.duedate};
    // The vehicle amounts the party's ledger rows carry beside the bill.
    auto settle = [&](const Amount& amt, const std::string& desa) {
      if (!amt.isZero()) p.settlements.push_back(BillRow{d.f_mas, amt, desa, bn, trimmedText(d.date), vn, {}});
    };
    settle(-d.insuramt, "VEHICLE INSURANCE");
    settle(-d.rtoamt, "R.T.O.");
    settle(d.exchange, "Exchange:" + in.exchangeName);
    settle(d.hypamt, "Hyp. :" + in.financierName);
  }
}

// Rows of registration, insurance, exchange and finance, common to both eras.
void vehicleRows(const PostingInput& in, Rows& rows) {
  const DocumentHeader& d = in.doc;
  const SpecialAccounts& a = in.accounts;
  const std::string P = partyNarration(in);
  const std::string rto = trimmedText(d.f_masrto).empty() ? a.cdrto : trimmedText(d.f_masrto);
  const std::string ins = trimmedText(d.f_masins).empty() ? a.cdinsur : trimmedText(d.f_masins);
  rows.add(rto, typeLabel(kRto), d.rtoamt, P);
  rows.add(ins, typeLabel(kInsurance), d.insuramt, P);
  if (!d.exchange.isZero()) {
    rows.add(trimmedText(d.f_masexc), "Exchange A/c", -d.exchange, P);
    rows.add(d.f_mas, kPartyLabel, d.exchange, "Exchange:" + in.exchangeName);
  }
  if (!d.hypamt.isZero()) {
    rows.add(in.financierAccount, "Financier's A/c", -d.hypamt, P);
    rows.add(d.f_mas, kPartyLabel, d.hypamt, "Hyp. :" + in.financierName);
  }
}

void tdsPair(const PostingInput& in, Rows& rows) {
  const DocumentHeader& d = in.doc;
  if (d.cramt2.isZero()) return;
  const Amount tds = d.cramt2.magnitude();
  rows.add(trimmedText(d.crcode), "TDS A/c", tds, in.party.name);
  rows.add(d.f_mas, kPartyLabel, -tds, in.tdsAccountName);
}

// A note whose "A/c Post" is off: the rows of an earlier posting go.
PostingPlan notPosted(const PostingInput& in) {
  PostingPlan p = startPlan(in);
  p.removeLedger = true;
  p.ledgerByPstunq.all = true;
  p.removeBills = true;
  p.removesOnly = true;
  return p;
}

}  // namespace

namespace detail {
// Shared with the GST planners.
void postCashReceipt(const PostingInput& in, PostingPlan& p, const std::string& nr) { cashReceipt(in, p, nr); }
void postSaleParty(const PostingInput& in, PostingPlan& p, Rows& rows, const std::string& nr) {
  saleParty(in, p, rows, nr, true);
}
void postVehicleRows(const PostingInput& in, Rows& rows) { vehicleRows(in, rows); }
void postTdsPair(const PostingInput& in, Rows& rows) { tdsPair(in, rows); }
PostingPlan noteNotPosted(const PostingInput& in) { return notPosted(in); }
}  // namespace detail

PostingPlan planSalesInvoice(const PostingInput& in) {
  const DocumentHeader& d = in.doc;
  const SpecialAccounts& a = in.accounts;
  PostingPlan p = startPlan(in);
  Rows rows(p);
  std::string nr = (in.challan ? "CHALLAN. NO. " : "INV. NO. ") + seriesPrefix(in) + documentNumber(in);
  nr += agentSuffix(in);

  // 1. Automatic cash rows. With PSTCHALLAN a credit sale leaves the cash
  // received with it alone, but never keeps a "CASH SALE" row of the time
  // it was a cash sale.
  const bool cashRows = d.cscr == 2 || !in.settings.PSTCHALLAN;
  if (cashRows) {
    p.cashByPstunq.all = true;
    p.ledgerByPstunq.all = true;
    cashReceipt(in, p, nr);
  } else {
    p.cashByPstunq.accounts.push_back(a.cshsls);
  }
  if (d.cscr == 2) p.removeInstallments = true;

  // 2. Amounts.
  const Amount R = d.roamt;
  const bool roffApart = in.settings.ROFFSEPPST && a.cdroff.size() == 6;
  const std::string discNarr = roffApart ? "DISCOUNT " : "DISC. & R/OFF ";
  const bool lessInSales = installationIs(in, {"KQ1110", "KQ1114", "KQ1116"}) || trimmedText(d.date) >= "20120401";
  const Amount discounts = d.discp + d.discount;
  const Amount discountRow = (roffApart ? Amount() : R) - (lessInSales ? Amount() : discounts);
  const Amount lessAmount = -d.less - (lessInSales ? discounts : Amount());

  // 3. Category totals.
  CategoryTotals totals(in.categories);
  for (const SummaryRow& s : in.summary) {
    Totals* t = totals.of(s.f_mstcat);
    if (t == nullptr) {
      p.refusal = missingCategory(s.f_mstcat);
      return p;
    }
    t->sales += s.tsale;
    t->tax += s.lstamt;
    t->cess += s.cessamt;
  }
  if (lessInSales && !in.summary.empty()) {
    const SummaryRow* target = &in.summary.front();
    for (const SummaryRow& s : in.summary)
      if (s.f_mstcat.empty() || s.f_mstcat[0] != 'F') {
        target = &s;
        break;
      }
    totals.of(target->f_mstcat)->sales += lessAmount;
  }

  // 4., 5. The document's rows.
  p.removeLedger = true;
  if (!lessInSales) rows.add(a.cddisc, typeLabel(kDiscount), lessAmount, "LESS IN " + nr);
  if (roffApart) rows.add(a.cdroff, typeLabel(kRoundOff), R, "ROUND OFF " + nr);
  rows.add(a.cddisc, typeLabel(kDiscount), discountRow, discNarr + nr);
  rows.add(a.cddisc, typeLabel(kDiscount), -d.dramt1, "DISCOUNT AFTER VAT " + nr);
  rows.add(a.cdadd, typeLabel(kAdditional), d.addamt, "LABOUR/COURER " + nr);
  vehicleRows(in, rows);
  rows.add(a.cdlbr, typeLabel(kLabour), d.labour, "FREIGHT " + nr);
  rows.add(a.cdlbr, typeLabel(kLabour), d.cramt1, "ADDITION AFTER VAT " + nr);

  // 6. Tax and cess by rate; 7. sales by category.
  for (const auto& [c, t] : totals.byRate(in.settings.VATMERGE)) {
    rows.add(c->f_mast, categoryLabel("Tax A/c", c->code), t.tax, " TAX " + nr);
    rows.add(c->f_mascess, categoryLabel("Cess A/c", c->code), t.cess, " CESS " + nr);
  }
  totals.each([&](const Category& c, const Totals& t) {
    rows.add(c.f_mass, categoryLabel("Sales A/c", c.code), t.sales, nr);
  });

  // 8., 9. Party rows and bill row; 10. posted.
  saleParty(in, p, rows, nr, cashRows);
  p.setEod = true;
  return p;
}

PostingPlan planPartyNote(const PostingInput& in) {
  const DocumentHeader& d = in.doc;
  const SpecialAccounts& a = in.accounts;
  if (!d.acpost) return notPosted(in);
  PostingPlan p = startPlan(in);
  Rows rows(p);
  const std::string bn = trimmedText(d.bn);
  const double vn = numericValue(bn);
  const std::string storedBn = d.bn;
  p.removeLedger = true;
  p.setEod = true;
  p.removeBills = true;
  auto partyAndBill = [&](const Amount& amt, const std::string& nr) {
    if (LedgerRow* r = rows.add(d.f_mas, kPartyLabel, amt, nr)) {
      r->vn = vn;
      r->bn = storedBn;
      r->duedate = d.duedate;
    }
    if (billWise(in) && !amt.isZero())
      p.bill = BillRow{d.f_mas, amt, nr, storedBn, trimmedText(d.date), vn, d.duedate};
  };

  if (d.crdtype == 1) {
    const std::string nr = "CR.NOTE " + bn + " Sales Return";
    const Amount R = d.roamt;
    const bool roffApart = in.settings.ROFFSEPPST && a.cdroff.size() == 6;
    const std::string discNarr = roffApart ? "DISCOUNT " : "DISC. & R/OFF ";
    CategoryTotals totals(in.categories);
    for (const SummaryRow& s : in.summary) {
      Totals* t = totals.of(s.f_mstcat);
      if (t == nullptr) {
        p.refusal = missingCategory(s.f_mstcat);
        return p;
      }
      t->sales -= s.tsale;
      t->tax -= s.lstamt;
      t->cess -= s.cessamt;
    }
    tdsPair(in, rows);
    rows.add(a.cddisc, typeLabel(kDiscount), d.less, "LESS IN " + nr);
    if (roffApart) rows.add(a.cdroff, typeLabel(kRoundOff), -R, "ROUND OFF " + nr);
    rows.add(a.cddisc, typeLabel(kDiscount), d.discount - (roffApart ? Amount() : R), discNarr + nr);
    rows.add(a.cdadd, typeLabel(kAdditional), -d.addamt, "POSTAGE " + nr);
    rows.add(a.cdlbr, typeLabel(kLabour), -d.labour, "FREIGHT " + nr);
    totals.each([&](const Category& c, const Totals& t) {
      rows.add(c.f_masr, categoryLabel("Sales Return A/c", c.code), t.sales, nr);
      rows.add(c.f_mast, categoryLabel("Tax A/c", c.code), t.tax, " TAX " + nr);
      rows.add(c.f_mascess, categoryLabel("Cess A/c", c.code), t.cess, " CESS " + nr);
    });
    // Notes are credit documents whatever `cscr` holds.
    partyAndBill(d.netamt, nr);
    return p;
  }
  if (d.crdtype < 2 || d.crdtype > 5) return p;  // unreachable: planPosting filters
  const std::string ref = trimmedText(d.crno1);
  std::string nr;
  double f = 1;
  switch (d.crdtype) {
    case 2: nr = "CR.NOTE " + bn + " Discount"; break;
    case 3: nr = "CR.NOTE " + bn + " Rate Diff."; break;
    case 4: nr = "CR.NOTE " + bn + " " + ref; break;
    default: nr = "DR.NOTE " + bn + " " + ref, f = -1; break;
  }
  tdsPair(in, rows);
  rows.add(trimmedText(d.drcode), "Contra A/c", -signedBy(f, d.netamt), nr);
  partyAndBill(signedBy(f, d.netamt), nr);
  return p;
}

}  // namespace orv::programs::posting

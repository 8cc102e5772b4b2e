// Posting of purchase bills, purchase returns and notes with suppliers
// before GST.
#include <cmath>

#include "programs/posting/plan_rows.h"
#include "programs/posting/posting_keys.h"
#include "programs/posting/posting_kinds.h"

namespace orv::programs::posting {

using namespace detail;

namespace detail {

// A purchase-side document of zero bill amount: its rows keyed by the
// document and its bill rows go, and for a cash document its cash-book rows
// with their ledger mirrors; nothing is written.
PostingPlan zeroBill(const PostingInput& in) {
  PostingPlan p = startPlan(in);
  p.removeLedger = true;
  p.removeBills = true;
  if (in.doc.cscr == 2) {
    p.cashByPstunq.all = true;
    p.ledgerByPstunq.all = true;
  }
  p.removesOnly = true;
  return p;
}

// The cash-book row of a cash purchase (or the refund of a cash return).
void cashPurchase(const PostingInput& in, PostingPlan& p, double f) {
  const DocumentHeader& d = in.doc;
  p.cashByPstunq.accounts.push_back(in.accounts.cshpur);
  const Amount bill = signedBy(f, d.billamt);
  if (d.cscr != 2 || bill.isZero()) return;
  const std::string bn = trimmedText(d.bn);
  p.cash.push_back({in.cashBook, in.accounts.cshpur, typeLabel(kCashPurchase), -bill,
                    numericValue(bn), in.party.name, "C.M.No. " + bn, automaticCashKey(d.unq)});
}

// The purchase-type account of a category: the header's debit account for a
// bill of a retail-business book, the return account for a return when set,
// the out-of-state account for an out-of-state supplier when set (where the
// caller allows it), else the purchase account.
std::pair<std::string, std::string> purchaseAccount(const PostingInput& in, const Category& c, bool bill,
                                                    bool outOfStateAllowed) {
  if (bill && in.retbus) return {trimmedText(in.doc.drcode), "Debit A/c"};
  if (!bill && !c.f_maspr.empty()) return {c.f_maspr, categoryLabel("Purchase Return A/c", c.code)};
  if (outOfStateAllowed && in.party.outofstat && !c.f_maspos.empty())
    return {c.f_maspos, categoryLabel("Purchase Out of State A/c", c.code)};
  return {c.f_masp, categoryLabel("Purchase A/c", c.code)};
}

// The supplier's row and bill row of a credit document.
void supplierRows(const PostingInput& in, PostingPlan& p, Rows& rows, const Amount& amt, const std::string& nr) {
  const DocumentHeader& d = in.doc;
  p.removeBills = true;
  if (LedgerRow* r = rows.add(d.f_mas, kPartyLabel, amt, nr)) {
    r->bn = d.bn;
    r->duedate = d.duedate;
  }
  if (billWise(in) && !amt.isZero())
    p.bill = BillRow{d.f_mas, amt, nr, d.bn, trimmedText(d.bdate), 0, d.duedate};
}

std::string returnNarration(const PostingInput& in, const char* head) {
  return std::string(head) + serialText(in.doc.slno) + " Ref.No.:" + trimmedText(in.doc.bn);
}

}  // namespace detail

PostingPlan planPurchase(const PostingInput& in) {
  const DocumentHeader& d = in.doc;
  const SpecialAccounts& a = in.accounts;
  const bool isBill = in.bk1 == "PUR";
  const bool isReturn = in.bk1 == "PCR" && d.crdtype == 1;

  if (!isBill && !isReturn) {
    // Supplier notes of kinds 2 to 5: the supplier against the debit account.
    const std::string nr = returnNarration(in, "Dr. Note: S.No");
    if (d.billamt.isZero()) return zeroBill(in);
    PostingPlan p = startPlan(in);
    Rows rows(p);
    p.removeLedger = true;
    p.setEod = true;
    const Amount amt = d.crdtype == 5 ? d.billamt : -d.billamt;
    // Notes are credit documents whatever `cscr` holds.
    supplierRows(in, p, rows, amt, nr);
    if (LedgerRow* r = rows.add(trimmedText(d.drcode), "Debit A/c", -amt, nr)) {
      r->bn = d.bn;
      r->duedate = d.duedate;
    }
    return p;
  }

  const double f = isBill ? 1 : -1;
  const std::string nr = isBill ? "Inv. No.:" + trimmedText(d.bn) : returnNarration(in, "Dr. Note: S.No");
  if (d.billamt.isZero()) return zeroBill(in);
  PostingPlan p = startPlan(in);
  Rows rows(p);

  cashPurchase(in, p, f);
  if (isBill) {
    // Freight paid in cash on receipt of the goods, with its ledger mirror.
    p.cashByPstunq.accounts.push_back(a.cdfrti);
    p.ledgerByPstunq.accounts.push_back(a.cdfrti);
    if (!d.frtpaid.isZero()) {
      const std::string cashKey = automaticCashKey(d.unq);
      const std::string recno = std::to_string(static_cast<long long>(d.recno_));
      const std::string desa = "FREIGHT PAID VIDE " + trimmedText(d.bn);
      const std::string desb = "REC.NO. " + recno;
      p.cash.push_back({in.cashBook, a.cdfrti, typeLabel(kFreight), -d.frtpaid, d.recno_, desa, desb,
                        cashKey});
      LedgerRow mirror;
      mirror.account = a.cdfrti;
      mirror.label = typeLabel(kFreight);
      mirror.amt = -d.frtpaid;
      mirror.desa = desa;
      mirror.desb = desb;
      mirror.vn = d.recno_;
      mirror.unq = cashMirrorKey(in.cashBook.empty() ? std::string("   ") : in.cashBook, cashKey);
      mirror.f_mbook = "PUR";
      mirror.pstunq = in.key;
      p.ledger.push_back(std::move(mirror));
    }
  }

  // Category totals; the other add/less O goes into the first row's
  // purchase value unless it is posted on its own.
  WorkTotal P;
  for (const SummaryRow& s : in.summary) P += s.tpur;
  const Amount O = d.billamt - (d.lstamt + P.amount());
  const bool addLessApart = installationIs(in, {"KQ1105"}) || in.settings.OPURSEPPST;
  CategoryTotals totals(in.categories);
  bool first = true;
  for (const SummaryRow& s : in.summary) {
    Totals* t = totals.of(s.f_mstcat);
    if (t == nullptr) {
      p.refusal = missingCategory(s.f_mstcat);
      return p;
    }
    const Amount o = first && !addLessApart ? O : Amount();
    if (in.party.outofstat) {
      t->sales += signedBy(f, s.tpur);
      t->sales += signedBy(f, s.lstamt);
      t->sales += signedBy(f, o).toNumber();
    } else {
      t->sales += signedBy(f, s.tpur);
      t->sales += signedBy(f, o).toNumber();
      t->tax += signedBy(f, s.lstamt);
    }
    if (first) {
      t->entry = d.entamt;
      t->kmt = d.kmtamt;
    }
    first = false;
  }

  p.removeLedger = true;
  p.setEod = true;
  p.ledgerByPstunq.accounts.push_back(a.cdadd);
  if (addLessApart)
    if (LedgerRow* r = rows.add(a.cdadd, typeLabel(kAdditional), signedBy(-f, O), "Add/Less:" + nr)) r->pstunq = in.key;

  totals.each([&](const Category& c, const Totals& t) {
    const auto [account, label] = purchaseAccount(in, c, isBill, true);
    rows.add(account, label, -t.sales, nr + " 1");
    rows.add(c.f_mast, categoryLabel("Tax A/c", c.code), -t.tax, nr);
    if (!t.kmt.amount().isZero()) {
      rows.add(account, label, -t.kmt.amount().magnitude(), "KM.Tax:" + nr);
      rows.add(a.cdkmttax, typeLabel(kKmt), t.kmt.amount().magnitude(), "KM.Tax:" + nr);
    }
    if (!t.entry.amount().isZero()) {
      rows.add(account, label, -t.entry.amount().magnitude(), "Ent.Tax:" + nr);
      rows.add(a.cdenttax, typeLabel(kEntryTax), t.entry.amount().magnitude(), "Ent.Tax:" + nr);
    }
  });

  if (d.cscr != 2) supplierRows(in, p, rows, signedBy(f, d.billamt), nr);
  else p.removeBills = true;
  return p;
}

}  // namespace orv::programs::posting

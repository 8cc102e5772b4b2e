/*
 * Spreads one voucher amount over an account's open bills, held in memory as one row per bill.
 * `read` gathers the outstanding rows and hands them to `build`, which nets them into bills and
 * sorts the list; the row index that `propose`, `figures` and `adjust` take is a place in that
 * sorted list. `propose` suggests an amount, `figures` derives the discount, interest and TDS
 * limits from it, and `adjust` checks against those limits before it stores anything.
 * `exitRefusal` compares the total with the voucher amount, and `settlements` turns the stored
 * adjustments into rows for posting.
 */
#include "programs/vouchers/bill_settlement.h"

#include <algorithm>
#include <cctype>

#include "engine/table.h"
#include "engine/text.h"
#include "engine/table_place.h"
#include "engine/workspace.h"

namespace orv::programs::vouchers {
namespace {

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// Takes the magnitude first, so an amount that already has a sign cannot flip sides: 'D' with 50
// or -50 gives -50. Any side other than 'D' counts as credit, so callers check the letter
// beforehand.
Amount signedOn(char side, const Amount& unsignedAmount) {
  return side == 'D' ? Amount() - unsignedAmount.magnitude() : unsignedAmount.magnitude();
}

// Leading blanks count in the bill number but not in the date: " 12" and "12" of one date are two
// bills, "12" and "12  " are one.
bool sameBill(const BillWorkRow& w, const std::string& bndt, const std::string& bn) {
  return trimmed(w.bndt) == trimmed(bndt) && engine::trimRight(w.bn) == engine::trimRight(bn);
}

}  // namespace

// Only the first two letters are tested, in either case and after leading blanks, so a bill
// numbered "ONE5" is treated as on account too.
bool BillWorkRow::onAccount() const {
  const std::string b = trimmed(bn);
  return b.size() >= 2 && std::toupper(static_cast<unsigned char>(b[0])) == 'O' &&
         std::toupper(static_cast<unsigned char>(b[1])) == 'N';
}

std::string BillWorkRow::side() const {
  if (open.isZero()) return "";
  return open.negative() ? "D" : "C";
}

Amount BillWork::toAdjust() const {
  return request_.receipt ? request_.amount.magnitude() : Amount() - request_.amount.magnitude();
}

BillWork BillWork::build(const BillWorkRequest& request, const std::vector<OutstandingRow>& rows) {
  BillWork w;
  w.request_ = request;
  const std::string account = trimmed(request.account);
  const std::string key = request.voucherKey;
  for (const OutstandingRow& r : rows) {
    if (trimmed(r.account) != account) continue;
    if (trimmed(r.branch) != trimmed(request.branch)) continue;
    if (trimmed(r.date) > trimmed(request.asOn)) continue;
    // Leaving out the edited voucher's rows shows the bill as it stood without them: a bill of
    // -1000 with 600 received by this voucher opens at -1000, not -400. The key is compared
    // untrimmed.
    if (!request.adding && r.unq == key) continue;
    auto it = std::find_if(w.rows_.begin(), w.rows_.end(),
                           [&](const BillWorkRow& b) { return sameBill(b, r.bndt, r.bn); });
    if (it == w.rows_.end()) {
      BillWorkRow b;
      b.account = account;
      b.bndt = trimmed(r.bndt);
      b.bn = r.bn;
      b.date = trimmed(r.date);
      b.unq = r.unq;
      w.rows_.push_back(b);
      // `push_back` may move the rows, so the iterator is taken afresh.
      it = w.rows_.end() - 1;
    }
    // Discount and TDS settle the bill beside the amount, while interest is money received beyond
    // it. A bill of -1000 closes with 950 + 50 discount, or with 1020 - 20 interest.
    it->open += r.amt + r.disc - r.intr + r.tds;
  }
  w.rows_.erase(std::remove_if(w.rows_.begin(), w.rows_.end(), [](const BillWorkRow& b) { return b.open.isZero(); }),
                w.rows_.end());
  if (std::none_of(w.rows_.begin(), w.rows_.end(), [](const BillWorkRow& b) { return b.onAccount(); })) {
    BillWorkRow on;
    on.account = account;
    // The highest date sorts this row after the dated bills.
    on.bndt = "99991231";
    on.bn = "On A/c";
    on.unq = "ONAC";
    w.rows_.push_back(on);
  }
  if (!request.adding)
    for (const OutstandingRow& r : rows) {
      if (r.unq != key || trimmed(r.account) != account) continue;
      auto it = std::find_if(w.rows_.begin(), w.rows_.end(),
                             [&](const BillWorkRow& b) { return sameBill(b, r.bndt, r.bn); });
      if (it == w.rows_.end()) continue;  // its bill is gone: passed over
      it->recamt = r.amt;
      it->disc = r.disc;
      it->intr = r.intr;
      it->tds = r.tds;
      it->adjusted = true;
    }
  // Listed by bill date, then bill number.
  std::stable_sort(w.rows_.begin(), w.rows_.end(), [](const BillWorkRow& a, const BillWorkRow& b) {
    if (a.bndt != b.bndt) return a.bndt < b.bndt;
    return a.bn < b.bn;
  });
  return w;
}

BillWork BillWork::read(Session& session, const BillWorkRequest& request) {
  engine::Table* olgr = session.workspace().byAlias("olgr");
  if (olgr == nullptr) throw engine::UsageError("table olgr is not open");
  engine::TablePlace keep(*olgr);
  std::vector<OutstandingRow> rows;
  // The tag lookup below compares this prefix with the start of each key and stops at the first
  // key that differs, so the account's rows must stand together in the `date` order.
  const std::string prefix = engine::fitText(engine::trim(request.account), 6);
  auto take = [&](const engine::Record& r) {
    rows.push_back({r.trimmed("f_mas"), r.trimmed("bndt"), r.text("bn"), r.trimmed("idxkey"), r.trimmed("date"),
                    r.text("unq"), r.trimmed("f_mbrnch"), Amount::ofStored(r.text("amt")),
                    Amount::ofStored(r.text("disc")), Amount::ofStored(r.text("intr")),
                    Amount::ofStored(r.text("tds"))});
  };
  bool tagged = false;
  for (const std::string& t : olgr->tagNames())
    if (engine::equalsIgnoreCase(t, "date")) tagged = true;
  if (tagged) {
    olgr->setOrder("date");
    if (olgr->seek(prefix, engine::CompareMode::Prefix))
      for (; !olgr->eof() && olgr->currentKey().compare(0, prefix.size(), prefix) == 0; olgr->skip())
        take(olgr->record());
  } else {
    // Without a `date` tag the whole table is walked in record order; `build` then takes each
    // bill's date and key from the first record met.
    olgr->setOrder("");
    for (olgr->goTop(); !olgr->eof(); olgr->skip())
      if (olgr->record().trimmed("f_mas") == engine::trim(request.account)) take(olgr->record());
  }
  return build(request, rows);
}

// Adjustments on the voucher's own side use up the amount and those on the other side add to it. A
// receipt of 1000 with 700 credited and 100 debited leaves 400; a bill open at 250 is then offered
// 250.
Proposal BillWork::propose(std::size_t i) const {
  const BillWorkRow& row = rows_.at(i);
  if (!row.recamt.isZero()) return {row.recamt.magnitude(), row.recamt.negative() ? 'D' : 'C'};
  Amount r = request_.amount.magnitude();
  for (const BillWorkRow& b : rows_) {
    if (!b.adjusted || b.recamt.isZero()) continue;
    const bool debitSide = b.recamt.negative();
    if (request_.receipt == debitSide) r += b.recamt.magnitude();
    else r -= b.recamt.magnitude();
  }
  r = r.magnitude();
  Proposal p;
  p.side = request_.receipt ? 'C' : 'D';
  p.amount = row.onAccount() ? r : std::min(r, row.open.magnitude());
  return p;
}

// A shortfall may be discount or TDS, an excess only interest. For a bill of 1000, an amount of
// 950 proposes discount 50 with both maxima at 50; 1020 proposes interest 20. An equal amount
// leaves all of them zero.
Figures BillWork::figures(std::size_t i, const Amount& amount, char side, bool noDiscountProposed) const {
  const BillWorkRow& row = rows_.at(i);
  Figures f;
  f.discount = row.disc.magnitude();
  f.interest = row.intr.magnitude();
  f.tds = row.tds.magnitude();
  const std::string billSide = row.side();
  const Amount B = row.open.magnitude();
  const Amount P = amount.magnitude();
  if (!billSide.empty() && billSide[0] == side) {
    // Clears the row's stored figures as well, so the message comes with zero proposals and zero
    // maxima.
    f = Figures{};
    f.message = side == 'C' ? "Bill amount is already CREDIT" : "Bill amount is already DEBIT";
    return f;
  }
  if (row.onAccount() || B.isZero()) {
    f.maxDiscount = f.maxInterest = f.maxTds = Amount();
    return f;
  }
  if (B > P) {
    f.discount = noDiscountProposed ? Amount() : B - P;
    f.interest = f.tds = Amount();
    f.maxDiscount = B - P;
    f.maxInterest = Amount();
    f.maxTds = B - P;
  } else {
    f.discount = f.tds = Amount();
    f.interest = P - B;
    f.maxInterest = P - B;
    f.maxDiscount = f.maxTds = Amount();
  }
  return f;
}

std::string BillWork::adjust(std::size_t i, const Amount& amount, char side, const Amount& discount,
                             const Amount& interest, const Amount& tds) {
  if (side != 'C' && side != 'D') return "Only C or D Allowed, C=Credit,D=Debit";
  // The flag alters only the proposed discount, not the maxima used here.
  const Figures f = figures(i, amount, side, false);
  if (discount.magnitude() > f.maxDiscount) return "Maximum Discount " + f.maxDiscount.text();
  if (interest.magnitude() > f.maxInterest) return "Maximum Interest " + f.maxInterest.text();
  // What amount and discount leave of the bill bounds its TDS.
  Amount tdsRoom = f.maxTds - discount.magnitude();
  if (tdsRoom.negative()) tdsRoom = Amount();
  if (tds.magnitude() > tdsRoom) return "Maximum TDS " + tdsRoom.text();
  BillWorkRow& row = rows_.at(i);
  // Nothing is written until every check has passed, so a refusal leaves the row's earlier
  // adjustment as it was.
  row.recamt = signedOn(side, amount);
  row.disc = signedOn(side, discount);
  row.intr = signedOn(side, interest);
  row.tds = signedOn(side, tds);
  row.adjusted = true;
  return {};
}

// Only the amounts count, not discount, interest or TDS. They are signed, so a receipt of 1000 is
// met by 1100 credited and 100 debited.
std::string BillWork::exitRefusal() const {
  return adjustedTotal() == toAdjust() ? std::string() : std::string("Amount Not Adjusted Completly ");
}

Amount BillWork::adjustedTotal() const {
  Amount s;
  for (const BillWorkRow& r : rows_) s += r.recamt;
  return s;
}
Amount BillWork::discountTotal() const {
  Amount s;
  for (const BillWorkRow& r : rows_) s += r.disc;
  return s;
}
Amount BillWork::interestTotal() const {
  Amount s;
  for (const BillWorkRow& r : rows_) s += r.intr;
  return s;
}
Amount BillWork::tdsTotal() const {
  Amount s;
  for (const BillWorkRow& r : rows_) s += r.tds;
  return s;
}
Amount BillWork::openTotal() const {
  Amount s;
  for (const BillWorkRow& r : rows_) s += r.open.magnitude();
  return s;
}

std::vector<posting::SettlementRow> BillWork::settlements() const {
  std::vector<posting::SettlementRow> out;
  for (const BillWorkRow& r : rows_) {
    // `adjust` gives all four figures the same sign, so they cannot cancel out and hide an
    // adjustment.
    if ((r.recamt + r.disc + r.intr + r.tds).isZero()) continue;
    posting::SettlementRow s;
    s.account = r.account;
    s.bndt = r.bndt;
    s.bn = r.bn;
    s.amt = r.recamt;
    s.disc = r.disc;
    s.intr = r.intr;
    s.tds = r.tds;
    if (!r.onAccount()) s.openBefore = r.open;
    s.branch = request_.branch;
    out.push_back(s);
  }
  return out;
}

}  // namespace orv::programs::vouchers

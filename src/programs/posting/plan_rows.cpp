/*
 * Supplies the steps the planners share: startPlan opens a plan with its key, date and branch,
 * Rows appends ledger rows to that same plan by reference, and CategoryTotals gathers figures per
 * tax category and groups them by rate. The remaining functions build labels, narrations and
 * numbers from the posting input.
 */
#include "programs/posting/plan_rows.h"

#include <algorithm>
#include <cmath>

#include "engine/number.h"
#include "programs/posting/posting_keys.h"

namespace orv::programs::posting::detail {

std::string typeLabel(int type) { return accountTypeLabel(type); }

std::string categoryLabel(const char* what, const std::string& code) {
  return std::string(what) + " of Tax Category " + code;
}

// A zero amount gives nullptr, so check the result before setting more fields. Set them before
// adding another row, as a growing ledger may move its rows.
LedgerRow* Rows::add(const std::string& account, const std::string& label, const Amount& amt,
                     const std::string& desa) {
  if (amt.isZero()) return nullptr;
  return &always(account, label, amt, desa);
}

LedgerRow& Rows::always(const std::string& account, const std::string& label, const Amount& amt,
                        const std::string& desa) {
  LedgerRow r;
  r.account = account;
  r.label = label;
  r.amt = amt;
  r.desa = desa;
  plan_.ledger.push_back(std::move(r));
  return plan_.ledger.back();
}

bool Totals::any() const {
  // Each total is tested by itself, so sales of 100.00 and tax of −100.00 do not cancel out.
  for (const WorkTotal* t : {&sales, &tax, &cess, &sgst, &cgst, &igst, &kmt, &entry})
    if (!t->amount().isZero()) return true;
  return false;
}

Totals* CategoryTotals::of(const std::string& code) {
  for (const Category& c : categories_)
    if (c.code == code) return &totals_[code];
  return nullptr;
}

std::vector<std::pair<const Category*, Totals>> CategoryTotals::byRate(bool merge) const {
  std::vector<std::pair<const Category*, Totals>> out;
  for (const Category& c : categories_) {
    auto it = totals_.find(c.code);
    if (it != totals_.end()) out.emplace_back(&c, it->second);
  }
  // Stable, so equal rates keep the master's order. Merging relies on this sort, as it compares
  // only neighbours: A 18, B 5, C 18 becomes B, A, C, then B and A+C under A's accounts.
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a.first->strate.rounded(2) < b.first->strate.rounded(2); });
  if (!merge) return out;
  std::vector<std::pair<const Category*, Totals>> merged;
  for (const auto& [category, t] : out) {
    if (!merged.empty() && merged.back().first->strate.rounded(2) == category->strate.rounded(2)) {
      Totals& m = merged.back().second;
      m.sales += t.sales;
      m.tax += t.tax;
      m.cess += t.cess;
      m.sgst += t.sgst;
      m.cgst += t.cgst;
      m.igst += t.igst;
    } else {
      merged.emplace_back(category, t);
    }
  }
  return merged;
}

std::string missingCategory(const std::string& code) {
  return "Tax Category " + code + " Not Found, Document Not Posted";
}

PostingPlan startPlan(const PostingInput& in) {
  PostingPlan p;
  p.key = in.key;
  p.date = trimmedText(in.doc.date);
  p.branch = trimmedText(in.doc.f_mbrnch);
  return p;
}

std::string seriesPrefix(const PostingInput& in) { return in.series.empty() ? "" : in.series + "/"; }

bool installationIs(const PostingInput& in, std::initializer_list<const char*> codes) {
  for (const char* c : codes)
    if (in.settings.instsrno1 == c) return true;
  return false;
}

std::string agentSuffix(const PostingInput& in) {
  if (!installationIs(in, {"KQ1110", "KQ1114", "KQ1116"}) || in.agentShortName.empty()) return "";
  return " - " + in.agentShortName;
}

std::string documentNumber(const PostingInput& in) {
  return trimmedText(in.challan ? in.doc.psno : in.doc.bn);
}

std::string storedNumber(const PostingInput& in) { return in.challan ? in.doc.psno : in.doc.bn; }

std::string partyNarration(const PostingInput& in) {
  const std::string psno = trimmedText(in.doc.psno);
  const std::string bn = trimmedText(in.doc.bn);
  // Number 12 with challan 7 reads "12- Ch:7 " and the name.
  if (!psno.empty()) return bn + "- Ch:" + psno + " " + in.party.name;
  return bn + " " + in.party.name;
}

// The FIFO setting overrides the party's own `outvw` flag.
bool billWise(const PostingInput& in) { return !in.settings.FIFO && in.party.outvw; }

std::string serialText(double slno) {
  // Rounded first because the cast alone would cut 2.9999 down to 2.
  return std::to_string(static_cast<long long>(engine::roundHalfAway(slno, 0)));
}

}  // namespace orv::programs::posting::detail

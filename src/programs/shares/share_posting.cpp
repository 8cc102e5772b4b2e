/*
 * Turns broker bills into ledger postings. planShareBill alone shapes a bill's rows and works on
 * plain values, without touching a table. postShareBill uses it for one bill, checks the plan and
 * applies it in a unit; planShareBills makes plans for the whole header table and leaves applying
 * them to its caller. Both read the header through shareBillOf and take the accounts from `smtax`.
 */
#include "programs/shares/share_posting.h"

#include <cctype>
#include <unordered_map>

#include "engine/table.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/locks.h"

namespace orv::programs::shares {

namespace {

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// Dates are yyyymmdd text, so comparing strings compares dates. Both ends count as inside, and a
// blank date is outside as soon as `begin` is set.
bool inside(const std::string& date, const std::string& begin, const std::string& end) {
  return (begin.empty() || date >= begin) && (end.empty() || date <= end);
}

}  // namespace

std::string shareBillKey(std::string_view demat, std::string_view unq) { return trimmed(demat) + trimmed(unq); }

std::int64_t leadingNumber(std::string_view bn) {
  const std::string text = trimmed(bn);
  std::int64_t n = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    // More digits than a ledger voucher number holds give 0, as a number
    // too long for `vn` does.
    if (n > 99999999999LL) return 0;
    // The limit is tested before this step, so twelve digits, leading zeros aside, still give
    // their value and a thirteenth returns 0. `n` therefore stays far from overflow.
    n = n * 10 + (c - '0');
  }
  return n;
}

posting::PostingPlan planShareBill(const ShareBill& bill, const BrokerAccounts& broker) {
  posting::PostingPlan plan;
  plan.key = shareBillKey(bill.demat, bill.unq);
  plan.date = trimmed(bill.billdate);
  plan.branch = trimmed(bill.branch);
  // Set before the test for 0, so a bill whose amount was changed to 0 still loses the rows it
  // had.
  plan.removeLedger = true;
  if (bill.billamt.isZero()) {
    plan.removesOnly = true;
    return plan;
  }
  const std::string narration = "INV.NO. " + trimmed(bill.bn);
  const double vn = static_cast<double>(leadingNumber(bill.bn));
  posting::LedgerRow brokerRow;
  brokerRow.account = trimmed(broker.account);
  brokerRow.label = "Broker A/c of broker " + trimmed(bill.broker);
  brokerRow.amt = bill.billamt;
  brokerRow.desa = narration;
  brokerRow.vn = vn;
  // Copied from the broker row to share its narration and voucher number. Only account, label and
  // sign differ: a bill of 1500 gives 1500 and -1500, which add up to 0.
  posting::LedgerRow postingRow = brokerRow;
  postingRow.account = trimmed(broker.posting);
  postingRow.label = "Posting A/c of broker " + trimmed(bill.broker);
  postingRow.amt = -bill.billamt;
  plan.ledger = {brokerRow, postingRow};
  return plan;
}

ShareBill shareBillOf(const engine::Record& h) {
  ShareBill b;
  b.unq = h.trimmed("unq");
  b.demat = h.trimmed("f_smbook");
  b.bn = h.trimmed("bn");
  b.billdate = h.trimmed("billdate");
  b.billamt = Amount::ofStored(h.text("billamt"));
  b.broker = h.trimmed("f_mas");
  b.branch = h.trimmed("f_mbrnch");
  return b;
}

BrokerAccounts brokerAccounts(Session& session, std::string_view code) {
  BrokerAccounts out;
  engine::Table* smtax = session.workspace().byAlias("smtax");
  // A closed table and an unknown code give the same result, two blank accounts.
  if (smtax == nullptr) return out;
  const std::string wanted = trimmed(code);
  const std::uint32_t saved = smtax->recno();
  for (smtax->goTop(); !smtax->eof(); smtax->skip()) {
    if (smtax->trimmed("code") != wanted) continue;
    out.account = smtax->trimmed("f_mas");
    out.posting = smtax->trimmed("f_masp");
    break;
  }
  if (saved >= 1 && saved <= smtax->recordCount() + 1) smtax->go(saved);
  return out;
}

std::vector<posting::PostingPlan> planShareBills(Session& session, const std::string& yearBegin,
                                                 const std::string& yearEnd,
                                                 const std::function<void(const std::string&)>& outside) {
  std::vector<posting::PostingPlan> out;
  engine::Table* stph = session.workspace().byAlias("stph");
  if (stph == nullptr) return out;
  // The brokers once, by code: a rebuild plans every bill of the table.
  std::unordered_map<std::string, BrokerAccounts> brokers;
  if (engine::Table* smtax = session.workspace().byAlias("smtax")) {
    const std::uint32_t saved = smtax->recno();
    // emplace keeps the first row of a code, the same row brokerAccounts would stop at.
    for (smtax->goTop(); !smtax->eof(); smtax->skip())
      brokers.emplace(smtax->trimmed("code"), BrokerAccounts{smtax->trimmed("f_mas"), smtax->trimmed("f_masp")});
    if (saved >= 1 && saved <= smtax->recordCount() + 1) smtax->go(saved);
  }
  const std::string order = stph->order();
  const std::uint32_t saved = stph->recno();
  stph->setOrder("");
  const int type = stph->fieldIndex("type");
  for (stph->goTop(); !stph->eof(); stph->skip()) {
    const engine::Record r = stph->record();
    if (trimmed(r.raw(type)) != "T") continue;
    const ShareBill bill = shareBillOf(r);
    // Transfers were skipped above, so `outside` hears of broker bills only.
    if (!inside(bill.billdate, yearBegin, yearEnd)) {
      if (outside) outside(shareBillKey(bill.demat, bill.unq));
      continue;
    }
    auto it = brokers.find(bill.broker);
    // A bill with an unknown broker is not dropped. It gets blank accounts, so the caller still
    // receives a plan for it and can see it refused.
    out.push_back(planShareBill(bill, it == brokers.end() ? BrokerAccounts{} : it->second));
  }
  stph->setOrder(order);
  if (saved >= 1 && saved <= stph->recordCount() + 1) stph->go(saved);
  return out;
}

std::string postShareBill(Session& session, std::string_view unq) {
  engine::Table* stph = session.workspace().byAlias("stph");
  if (stph == nullptr) return {};
  const std::string wanted = trimmed(unq);
  std::optional<ShareBill> bill;
  const std::uint32_t saved = stph->recno();
  for (stph->goTop(); !stph->eof(); stph->skip())
    if (stph->trimmed("unq") == wanted) {
      // The walk stops at the first row with this key whatever its type. A transfer leaves `bill`
      // empty and nothing is posted.
      if (stph->trimmed("type") == "T") bill = shareBillOf(stph->record());
      break;
    }
  if (saved >= 1 && saved <= stph->recordCount() + 1) stph->go(saved);
  if (!bill) return {};
  const posting::PostingPlan plan = planShareBill(*bill, brokerAccounts(session, bill->broker));
  // Tested before the unit opens, so a refused bill keeps the ledger rows it already had.
  if (std::string refusal = posting::refusalOf(plan); !refusal.empty()) return refusal;
  engine::Unit unit(*stph);
  posting::applyPlan(session, plan);
  unit.commit();
  return {};
}

}  // namespace orv::programs::shares

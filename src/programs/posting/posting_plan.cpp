#include "programs/posting/posting_plan.h"

#include <functional>

#include "engine/number.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/amount.h"
#include "lib/locks.h"
#include "programs/posting/table_access.h"

namespace orv::programs::posting {
namespace {

using engine::Table;
using engine::Value;
using Values = std::vector<std::pair<std::string, Value>>;
using detail::KeepPlace;

// Field sizes of the rows written: amounts N12.2, `vn` N7 (`olgr.vn` N10).
constexpr int kAmountWidth = 12;
constexpr int kVnWidth = 7;
constexpr int kBillVnWidth = 10;

bool fits(double value, int width, int decimals) {
  return engine::formatNumber(value, width, decimals).has_value();
}

std::string notFound(const std::string& label) { return label + " Not Found, Document Not Posted"; }

std::string tooLarge(const Amount& amount) {
  return "Amount " + amount.text() + " Too Large For The Ledger, Document Not Posted";
}

// An amount fits an N12.2 field: at most nine digits before the point and a
// sign, i.e. its text is no wider than the field.
bool fits(const Amount& amount) { return static_cast<int>(amount.text().size()) <= kAmountWidth; }

// An amount as the text its N field takes: stored on its digits.
Value amountValue(const Amount& amount) { return Value(amount.text()); }

void removeRows(Table& t, std::string_view field, const std::string& key,
                const std::function<bool(const engine::Record&)>& keep) {
  for (std::uint32_t recno : detail::recordsWith(t, field, key, keep)) {
    t.go(recno);
    t.deleteRecord();
  }
}

std::function<bool(const engine::Record&)> byAccounts(const PstunqRemoval& removal) {
  if (removal.all) return [](const engine::Record&) { return true; };
  return [accounts = removal.accounts](const engine::Record& r) {
    const std::string account = r.trimmed("f_mas");
    for (const std::string& a : accounts)
      if (!engine::trim(a).empty() && engine::trim(a) == account) return true;
    return false;
  };
}

std::string side(const Amount& amount) { return amount.cd(); }

// A voucher or bill number for a number field of `width` digits: a bill
// number too long for it is left out (0); the row's `bn` keeps it whole.
double numberFor(double vn, int width) { return fits(vn, width, 0) ? vn : 0; }

Value dateValue(const std::string& yyyymmdd) { return Value::date(engine::trim(yyyymmdd)); }

}  // namespace

bool isZero(double amount) { return Amount::ofNumber(amount).isZero(); }
double money(double amount) { return Amount::ofNumber(amount).toNumber(); }

// What the plan's rows leave unbalanced: its ledger rows (a cash receipt's
// ledger mirror included) against its cash-book rows, whose other side is
// the book's own account. Zero for every document that is sound.
Amount ledgerDifference(const PostingPlan& plan) {
  Amount sum;
  for (const LedgerRow& r : plan.ledger) sum += r.amt;
  for (const CashRow& r : plan.cash) sum -= r.amt;
  return sum;
}

std::string unbalancedRefusal(const PostingPlan& plan) {
  const Amount difference = ledgerDifference(plan);
  if (difference.isZero()) return {};
  return "Document " + std::string(engine::trim(plan.key)) + " Does Not Balance: Debit And Credit Differ By " +
         difference.magnitude().text() + ", Document Not Posted";
}

std::string refusalOf(const PostingPlan& plan) {
  if (!plan.refusal.empty()) return plan.refusal;
  for (const LedgerRow& r : plan.ledger) {
    if (engine::trim(r.account).empty()) return notFound(r.label);
    if (!fits(r.amt)) return tooLarge(r.amt);
  }
  for (const CashRow& r : plan.cash) {
    if (engine::trim(r.book).empty()) return notFound("Cash Book");
    if (engine::trim(r.account).empty()) return notFound(r.label);
    if (!fits(r.amt)) return tooLarge(r.amt);
  }
  if (plan.bill) {
    if (!fits(plan.bill->amt)) return tooLarge(plan.bill->amt);
  }
  for (const BillRow& st : plan.settlements)
    if (!fits(st.amt)) return tooLarge(st.amt);
  return unbalancedRefusal(plan);
}

void applyPlan(Session& session, const PostingPlan& plan, const HeaderRef& header) {
  // Never written unbalanced, whatever the caller checked.
  if (const std::string refusal = unbalancedRefusal(plan); !refusal.empty()) throw UnbalancedPlan(refusal);
  Table* head = header.alias.empty() ? nullptr : session.workspace().byAlias(header.alias);
  Table& lgr = detail::openTable(session, "lgr");
  Table& olgr = detail::openTable(session, "olgr");
  // Every row of the posting changes together or not at all (the caller's
  // unit when it runs one), and every lock is taken before the first write.
  engine::Unit unit(lgr);
  std::optional<RecordLock> headLock;
  if (plan.setEod && head != nullptr && header.recno != 0) headLock.emplace(session, *head, header.recno);
  TableLock lgrLock(session, lgr);
  TableLock olgrLock(session, olgr);
  const bool touchesCash = plan.cashByPstunq.any() || !plan.cash.empty();
  Table* tcbl = touchesCash ? &detail::openTable(session, "tcbl") : nullptr;
  std::optional<TableLock> cashLock;
  if (tcbl != nullptr) cashLock.emplace(session, *tcbl);
  std::vector<Table*> instalments;
  std::vector<TableLock> instalmentLocks;
  if (plan.removeInstallments)
    for (const char* alias : {"twslhi", "twshil"})
      if (Table* t = session.workspace().byAlias(alias)) {  // companies without instalments lack the tables
        instalmentLocks.emplace_back(session, *t);
        instalments.push_back(t);
      }

  {
    KeepPlace keepLgr(lgr);
    // The header lock once for all of the document's rows, not once a row.
    Table::BatchAppend batch(lgr);
    if (plan.removeLedger)
      removeRows(lgr, "unq", plan.key, [](const engine::Record&) { return true; });
    if (plan.ledgerByPstunq.any()) removeRows(lgr, "pstunq", plan.key, byAccounts(plan.ledgerByPstunq));
    for (const LedgerRow& r : plan.ledger) {
      Values v = {{"unq", Value(r.unq.empty() ? plan.key : r.unq)},
                  {"date", Value(plan.date)},
                  {"f_mas", Value(r.account)},
                  {"amt", amountValue(r.amt)},
                  {"cd", Value(side(r.amt))},
                  {"desa", Value(r.desa)},
                  {"f_mbrnch", Value(plan.branch)}};
      if (!r.desb.empty()) v.emplace_back("desb", Value(r.desb));
      if (numberFor(r.vn, kVnWidth) != 0) v.emplace_back("vn", Value(r.vn));
      if (!r.bn.empty()) v.emplace_back("bn", Value(r.bn));
      if (!engine::trim(r.duedate).empty()) v.emplace_back("duedate", dateValue(r.duedate));
      if (!r.f_mbook.empty()) v.emplace_back("f_mbook", Value(r.f_mbook));
      if (!r.pstunq.empty()) v.emplace_back("pstunq", Value(r.pstunq));
      lgr.appendRecord(v);
    }
  }
  {
    KeepPlace keepOlgr(olgr);
    if (plan.removeBills) removeRows(olgr, "unq", plan.key, [](const engine::Record&) { return true; });
    if (plan.bill) {
      const BillRow& b = *plan.bill;
      Values v = {{"unq", Value(plan.key)},     {"f_mas", Value(b.account)}, {"bndt", Value(b.bndt)},
                  {"bn", Value(b.bn)},          {"date", Value(plan.date)},  {"amt", amountValue(b.amt)},
                  {"cd", Value(side(b.amt))},   {"desa", Value(b.desa)},     {"f_mbrnch", Value(plan.branch)}};
      if (numberFor(b.vn, kBillVnWidth) != 0) v.emplace_back("vn", Value(b.vn));
      if (!engine::trim(b.duedate).empty()) v.emplace_back("duedate", dateValue(b.duedate));
      olgr.appendRecord(v);
      for (const BillRow& st : plan.settlements) {
        Values row = {{"unq", Value(plan.key)},    {"f_mas", Value(b.account)},   {"bndt", Value(b.bndt)},
                      {"bn", Value(b.bn)},         {"idxkey", Value(std::string("1"))},
                      {"date", Value(plan.date)},  {"amt", amountValue(st.amt)}, {"cd", Value(side(st.amt))},
                      {"desa", Value(st.desa)},    {"f_mbrnch", Value(plan.branch)}};
        if (numberFor(b.vn, kBillVnWidth) != 0) row.emplace_back("vn", Value(b.vn));
        olgr.appendRecord(row);
      }
    }
  }
  if (tcbl != nullptr) {
    KeepPlace keepCash(*tcbl);
    if (plan.cashByPstunq.any()) removeRows(*tcbl, "pstunq", plan.key, byAccounts(plan.cashByPstunq));
    for (const CashRow& r : plan.cash) {
      Values v = {{"unq", Value(r.unq)},       {"f_mbook", Value(r.book)},   {"f_mas", Value(r.account)},
                  {"date", Value(plan.date)},  {"vndt", Value(plan.date)},   {"amt", amountValue(r.amt)},
                  {"cd", Value(side(r.amt))},  {"desa", Value(r.desa)},     {"f_mbrnch", Value(plan.branch)},
                  {"pstunq", Value(plan.key)}};
      if (numberFor(r.vn, kVnWidth) != 0) v.emplace_back("vn", Value(r.vn));
      if (!r.desb.empty()) v.emplace_back("desb", Value(r.desb));
      tcbl->appendRecord(v);
    }
  }
  for (Table* t : instalments) {
    KeepPlace keep(*t);
    removeRows(*t, "unq", plan.key, [](const engine::Record&) { return true; });
  }
  if (plan.setEod && head != nullptr && header.recno != 0) {
    KeepPlace keep(*head);
    head->go(header.recno);
    if (!head->logical("eod")) head->replace("eod", Value(true));
  }
  unit.commit();
}

}  // namespace orv::programs::posting

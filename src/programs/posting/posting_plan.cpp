#include "programs/posting/posting_plan.h"

#include <functional>

#include "engine/number.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "lib/locks.h"

namespace orv::programs::posting {
namespace {

using engine::Table;
using engine::Value;
using Values = std::vector<std::pair<std::string, Value>>;

// Field sizes of the rows written: amounts N12.2, `vn` N7 (`olgr.vn` N10).
constexpr int kAmountWidth = 12;
constexpr int kVnWidth = 7;
constexpr int kBillVnWidth = 10;

bool fits(double value, int width, int decimals) {
  return engine::formatNumber(value, width, decimals).has_value();
}

std::string notFound(const std::string& label) { return label + " Not Found, Document Not Posted"; }

std::string tooLarge(const std::string& what) {
  return what + " Too Large For The Ledger, Document Not Posted";
}

Table& open(Session& session, std::string_view alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError("posting: table " + std::string(alias) + " is not open");
  return *t;
}

// Restores a table's order and record at the end of a scope: the screens
// keep their own position in these shared work areas.
class KeepPlace {
 public:
  explicit KeepPlace(Table& t) : t_(t), order_(t.order()), recno_(t.recno()) {}
  ~KeepPlace() {
    t_.setOrder(order_);
    if (recno_ >= 1 && recno_ <= t_.recordCount()) t_.go(recno_);
    else t_.goBottom(), t_.skip();
  }
  KeepPlace(const KeepPlace&) = delete;
  KeepPlace& operator=(const KeepPlace&) = delete;

 private:
  Table& t_;
  std::string order_;
  std::uint32_t recno_;
};

bool hasTag(const Table& t, std::string_view tag) {
  for (const std::string& name : t.tagNames())
    if (engine::equalsIgnoreCase(name, tag)) return true;
  return false;
}

// The visible rows whose `field` equals `key` (trimmed) and that pass
// `keep`: one seek on the tag of that field, or a scan where it is missing.
std::vector<std::uint32_t> rowsOf(Table& t, std::string_view field, const std::string& key,
                                  const std::function<bool(const engine::Record&)>& keep) {
  std::vector<std::uint32_t> out;
  const std::string_view wanted = engine::trim(key);
  if (wanted.empty()) return out;
  if (hasTag(t, field)) {
    t.setOrder(field);
    const int index = t.fieldIndex(field);
    const auto width = static_cast<std::size_t>(t.fields()[static_cast<std::size_t>(index)].width);
    if (t.seek(engine::fitText(key, width), engine::CompareMode::Exact))
      for (; !t.eof() && engine::trim(t.record().text(field)) == wanted; t.skip())
        if (keep(t.record())) out.push_back(t.recno());
    return out;
  }
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip())
    if (engine::trim(t.record().text(field)) == wanted && keep(t.record())) out.push_back(t.recno());
  return out;
}

void removeRows(Table& t, std::string_view field, const std::string& key,
                const std::function<bool(const engine::Record&)>& keep) {
  for (std::uint32_t recno : rowsOf(t, field, key, keep)) {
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

const char* side(double amount) { return money(amount) < 0 ? "D" : "C"; }

Value dateValue(const std::string& yyyymmdd) { return Value::date(engine::trim(yyyymmdd)); }

}  // namespace

bool isZero(double amount) { return engine::roundHalfAway(amount, 2) == 0; }
double money(double amount) { return engine::roundHalfAway(amount, 2); }

std::string refusalOf(const PostingPlan& plan) {
  if (!plan.refusal.empty()) return plan.refusal;
  for (const LedgerRow& r : plan.ledger) {
    if (engine::trim(r.account).empty()) return notFound(r.label);
    if (!fits(r.amt, kAmountWidth, 2)) return tooLarge("Amount " + std::to_string(money(r.amt)));
    if (!fits(r.vn, kVnWidth, 0)) return tooLarge("Number " + r.bn);
  }
  for (const CashRow& r : plan.cash) {
    if (engine::trim(r.book).empty()) return notFound("Cash Book");
    if (engine::trim(r.account).empty()) return notFound(r.label);
    if (!fits(r.amt, kAmountWidth, 2)) return tooLarge("Amount " + std::to_string(money(r.amt)));
    if (!fits(r.vn, kVnWidth, 0)) return tooLarge("Number");
  }
  if (plan.bill) {
    if (!fits(plan.bill->amt, kAmountWidth, 2)) return tooLarge("Amount");
    if (!fits(plan.bill->vn, kBillVnWidth, 0)) return tooLarge("Number " + plan.bill->bn);
  }
  return {};
}

void applyPlan(Session& session, const PostingPlan& plan, const HeaderRef& header) {
  Table* head = header.alias.empty() ? nullptr : session.workspace().byAlias(header.alias);
  std::optional<RecordLock> headLock;
  if (plan.setEod && head != nullptr && header.recno != 0) headLock.emplace(session, *head, header.recno);

  Table& lgr = open(session, "lgr");
  Table& olgr = open(session, "olgr");
  TableLock lgrLock(session, lgr);
  TableLock olgrLock(session, olgr);
  const bool touchesCash = plan.cashByPstunq.any() || !plan.cash.empty();
  Table* tcbl = touchesCash ? &open(session, "tcbl") : nullptr;
  std::optional<TableLock> cashLock;
  if (tcbl != nullptr) cashLock.emplace(session, *tcbl);

  {
    KeepPlace keepLgr(lgr);
    if (plan.removeLedger)
      removeRows(lgr, "unq", plan.key, [](const engine::Record&) { return true; });
    if (plan.ledgerByPstunq.any()) removeRows(lgr, "pstunq", plan.key, byAccounts(plan.ledgerByPstunq));
    for (const LedgerRow& r : plan.ledger) {
      Values v = {{"unq", Value(r.unq.empty() ? plan.key : r.unq)},
                  {"date", Value(plan.date)},
                  {"f_mas", Value(r.account)},
                  {"amt", Value(money(r.amt))},
                  {"cd", Value(side(r.amt))},
                  {"desa", Value(r.desa)},
                  {"f_mbrnch", Value(plan.branch)}};
      if (!r.desb.empty()) v.emplace_back("desb", Value(r.desb));
      if (r.vn != 0) v.emplace_back("vn", Value(r.vn));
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
                  {"bn", Value(b.bn)},          {"date", Value(plan.date)},  {"amt", Value(money(b.amt))},
                  {"cd", Value(side(b.amt))},   {"desa", Value(b.desa)},     {"f_mbrnch", Value(plan.branch)}};
      if (b.vn != 0) v.emplace_back("vn", Value(b.vn));
      if (!engine::trim(b.duedate).empty()) v.emplace_back("duedate", dateValue(b.duedate));
      olgr.appendRecord(v);
    }
  }
  if (tcbl != nullptr) {
    KeepPlace keepCash(*tcbl);
    if (plan.cashByPstunq.any()) removeRows(*tcbl, "pstunq", plan.key, byAccounts(plan.cashByPstunq));
    for (const CashRow& r : plan.cash) {
      Values v = {{"unq", Value(r.unq)},       {"f_mbook", Value(r.book)},   {"f_mas", Value(r.account)},
                  {"date", Value(plan.date)},  {"vndt", Value(plan.date)},   {"amt", Value(money(r.amt))},
                  {"cd", Value(side(r.amt))},  {"desa", Value(r.desa)},     {"f_mbrnch", Value(plan.branch)},
                  {"pstunq", Value(plan.key)}};
      if (r.vn != 0) v.emplace_back("vn", Value(r.vn));
      if (!r.desb.empty()) v.emplace_back("desb", Value(r.desb));
      tcbl->appendRecord(v);
    }
  }
  if (plan.removeInstallments) {
    for (const char* alias : {"twslhi", "twshil"}) {
      Table* t = session.workspace().byAlias(alias);
      if (t == nullptr) continue;  // companies without instalments lack the tables
      TableLock lock(session, *t);
      KeepPlace keep(*t);
      removeRows(*t, "unq", plan.key, [](const engine::Record&) { return true; });
    }
  }
  if (plan.setEod && head != nullptr && header.recno != 0) {
    KeepPlace keep(*head);
    head->go(header.recno);
    if (!head->logical("eod")) head->replace("eod", Value(true));
  }
}

}  // namespace orv::programs::posting

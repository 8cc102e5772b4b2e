/*
 * Keeps insurance policies and their premium payments in two tables, the payment row holding its
 * policy's code. Saves check rights first, then tidy and check the values, and write under a lock;
 * lists and single reads work on tables already open and return nothing when these are not. Due
 * dates move on only through rollDueDates or a policy save: saving a payment leaves them alone.
 * Deleting a policy and saving a payment both lock the payments, which keeps a payment from being
 * written for a policy that is just being deleted. Dates are compared as stored texts throughout.
 */
#include "programs/insurance/insurance_policies.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/error.h"
#include "engine/table.h"
#include "lib/locks.h"
#include "programs/masters/accounts.h"
#include "programs/masters/codes.h"
#include "programs/masters/delete_guard.h"
#include "programs/masters/master_rows.h"

namespace orv::programs::insurance {

namespace pm = programs::masters;
using engine::Value;

namespace {

constexpr const char* kErrorTitle = "ORV :: Error";

std::string upper(std::string_view text) {
  std::string out = pm::trimmed(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// A blank field yields `otherwise`, so rows without a letter still get a usable one.
char letter(std::string_view text, char otherwise) {
  const std::string t = pm::trimmed(text);
  return t.empty() ? otherwise : t.front();
}

int whole(double n) { return static_cast<int>(n < 0 ? n - 0.5 : n + 0.5); }

// A stored date the tables can hold: blank, or a real day.
bool storable(std::string_view stored) {
  const std::string t = pm::trimmed(stored);
  // The text must survive the way into a Date and back unchanged, which a day that does not exist
  // cannot do.
  return t.empty() || Date::fromStored(t).stored() == t;
}

std::string storedOrBlank(std::string_view stored) {
  const std::string t = pm::trimmed(stored);
  // Eight blanks are the stored form of no date, and they sort before any digit.
  return t.empty() ? std::string(8, ' ') : t;
}

// An amount a 13.2 box holds: 0 up to 9999999999999.99.
bool amountFits(const Amount& a) {
  constexpr std::int64_t kMost = 999'999'999'999'999;  // paise
  return !a.negative() && a.paise() <= kMost;
}

bool allowed(Session& session, const char* menu, const char* levels) {
  return data::getrights(session, data::companyGlobals(session).usercd, menu, levels);
}

void refuse(Session& session, const std::string& text, const char* title = kErrorTitle) {
  session.ui().message(text, title, MsgIcon::Stop);
}

// May give null, which the lists and reads answer with an empty result. Saves and deletes use
// openMaster instead.
engine::Table* tableOf(Session& session, const char* alias) { return session.workspace().byAlias(alias); }

// Picks out just the fields the due rules need. A blank type reads as life and a blank instalment
// type as one-time, so such a row is not rolled.
PolicyDue dueOf(const engine::Record& r) {
  PolicyDue d;
  d.policytype = letter(r.text("policytype"), 'L');
  d.insttype = letter(r.text("insttype"), 'O');
  d.duedate = r.trimmed("duedate");
  d.mdate = r.trimmed("mdate");
  d.warnbef = whole(r.number("warnbef"));
  d.warnaft = whole(r.number("warnaft"));
  return d;
}

// Uses the same defaults for blank letters as dueOf, so a policy shown and a policy judged for its
// due date agree.
Policy policyOf(const engine::Record& r) {
  Policy p;
  p.code = r.trimmed("code");
  p.name = r.trimmed("name");
  p.company = r.trimmed("company");
  p.policytype = letter(r.text("policytype"), 'L');
  p.amt = Amount::ofStored(r.text("amt"));
  p.mamt = Amount::ofStored(r.text("mamt"));
  p.pamt = Amount::ofStored(r.text("pamt"));
  p.idate = r.trimmed("idate");
  p.mdate = r.trimmed("mdate");
  p.duedate = r.trimmed("duedate");
  p.insttype = letter(r.text("insttype"), 'O');
  p.warnbef = whole(r.number("warnbef"));
  p.warnaft = whole(r.number("warnaft"));
  p.remark = r.trimmed("remark");
  p.remark2 = r.trimmed("remark2");
  p.agtcode = r.trimmed("agtcode");
  p.agtname = r.trimmed("agtname");
  p.tableno = r.trimmed("tableno");
  return p;
}

Payment paymentOf(const engine::Record& r) {
  Payment p;
  p.unq = r.trimmed("unq");
  p.date = r.trimmed("date");
  p.policy = r.trimmed("f_insmas");
  p.amt = Amount::ofStored(r.text("amt"));
  p.paymode = letter(r.text("paymode"), 'C');
  p.bank = r.trimmed("bank");
  // Ten digits go up to 9,999,999,999, beyond 32 bits; a double still holds such a number exactly.
  p.chqno = static_cast<std::int64_t>(r.number("chqno"));
  p.chqdate = r.trimmed("chqdate");
  p.precno = r.trimmed("precno");
  p.desa = r.trimmed("desa");
  p.desb = r.trimmed("desb");
  return p;
}

// Returns the record number, 0 when no row matches. The field is trimmed and `key` is not, so
// callers trim the key first.
std::uint32_t rowWith(engine::Table& table, const char* field, const std::string& key) {
  return pm::findRow(table, [&](const engine::Record& r) { return r.trimmed(field) == key; });
}

// The first text of `texts` longer than its field of `table`; blank when all fit.
std::string tooLong(engine::Table& table, const std::vector<std::pair<const char*, const std::string*>>& texts) {
  // Sizes are counted in bytes, and a text exactly as long as the field fits. A field the table
  // does not have is reported as too long as well, so its text is not silently lost.
  for (const auto& [field, text] : texts)
    if (const int at = table.fieldIndex(field);
        at < 0 || static_cast<int>(text->size()) > table.fields()[static_cast<std::size_t>(at)].width)
      return std::string(field);
  return {};
}

// Shared by policyHasPayments and deletePolicy, so both mean the same by a policy in use.
pm::LinkSearch paymentSearch(const std::string& code) {
  pm::LinkSearch s = pm::fieldSearch(kPaymentMenu, "f_insmas", code, "");
  s.text = kTransactionExists;
  s.title = "ORV :: Message";
  return s;
}

}  // namespace

// 0 stands for one-time and for an unknown letter alike; rolledDueDate and savePolicy both rely on
// that.
int periodMonths(char insttype) {
  switch (insttype) {
    case 'M': return 1;
    case 'Q': return 3;
    case 'H': return 6;
    case 'Y': return 12;
    default: return 0;
  }
}

std::string firstDueDate(std::string_view idate, char insttype) {
  const Date issued = Date::fromStored(pm::trimmed(idate));
  if (issued.empty()) return std::string(8, ' ');
  // A policy issued 15 January with 'Q' is due 15 April. For a one-time policy 0 months are added
  // and the issue date itself is the due date.
  return addMonthsClamped(issued, periodMonths(insttype)).stored();
}

std::optional<std::string> rolledDueDate(const PolicyDue& policy, const Date& today) {
  if (policy.policytype == 'G') return std::nullopt;
  const int months = periodMonths(policy.insttype);
  if (months == 0) return std::nullopt;  // one-time: due once
  const Date due = Date::fromStored(policy.duedate);
  if (due.empty()) return std::nullopt;
  // The last warning day still counts. Due 1 June with `warnaft` 10: on 11 June the limit is 1
  // June and nothing moves, on 12 June it is 2 June and the date rolls.
  if (!(policy.duedate < today.addDays(-policy.warnaft).stored())) return std::nullopt;
  // One period is added to the old due date, not to today, so the day of the month does not drift
  // with the day the program runs. A date several periods behind needs several calls.
  return addMonthsClamped(due, months).stored();
}

// Both ends count: due 10 June with `warnbef` 10 and `warnaft` 5, a policy is listed from 31 May
// to 15 June. The lower limit is the one rolledDueDate uses, so a policy is not rolled while it is
// still listed.
bool listedAsDue(const PolicyDue& policy, const Date& today) {
  if (policy.policytype == 'G') return false;
  const std::string due = storedOrBlank(policy.duedate), matures = storedOrBlank(policy.mdate);
  // Compared as the stored texts: a blank due or maturity date sorts first
  // and keeps the policy out.
  return due >= today.addDays(-policy.warnaft).stored() && due <= today.addDays(policy.warnbef).stored() &&
         due < matures;
}

// Works in two passes: the first only notes record numbers, because going to rows and changing
// them in the middle of the walk would disturb it. Returns how many dates were changed, which may
// be fewer than were noted.
int rollDueDates(Session& session, const Date& today) {
  engine::Table* policies = tableOf(session, kPolicyMenu);
  if (policies == nullptr) return 0;
  pm::KeepPosition keep(*policies);
  std::vector<std::uint32_t> due;
  pm::eachRow(*policies, [&](const engine::Record& r) {
    if (rolledDueDate(dueOf(r), today)) due.push_back(policies->recno());
  });
  int rolled = 0;
  for (std::uint32_t recno : due) {
    // Held for one row at a time, so other seats wait no longer than a single change takes.
    RecordLock lock(session, *policies, recno);
    policies->go(recno);
    // The row may have been deleted between the passes.
    if (policies->deleted()) continue;
    // Read again under the lock: another seat may have rolled it since.
    const std::optional<std::string> next = rolledDueDate(dueOf(policies->record()), today);
    if (!next) continue;
    policies->replace("duedate", Value(*next));
    // Written out while the lock is still held, so the next seat to take it reads the new date and
    // does not roll it a second time.
    policies->flush();
    ++rolled;
  }
  return rolled;
}

// Takes the due dates as they stand and changes none; a caller that wants overdue ones moved on
// runs rollDueDates first.
std::vector<DueRow> dueList(Session& session, const Date& today) {
  std::vector<DueRow> out;
  engine::Table* policies = tableOf(session, kPolicyMenu);
  if (policies == nullptr) return out;
  pm::KeepPosition keep(*policies);
  pm::eachRow(*policies, [&](const engine::Record& r) {
    const PolicyDue d = dueOf(r);
    if (!listedAsDue(d, today)) return;
    // The last value is true only for a date still to come; a policy due today gets false.
    out.push_back({r.trimmed("code"), r.trimmed("name"), r.trimmed("company"), d.duedate, d.duedate > today.stored()});
  });
  // Policies due on the same day stay in the order the table gave them.
  std::stable_sort(out.begin(), out.end(), [](const DueRow& a, const DueRow& b) { return a.duedate < b.duedate; });
  return out;
}

std::vector<Policy> policiesByName(Session& session) {
  std::vector<Policy> out;
  engine::Table* policies = tableOf(session, kPolicyMenu);
  if (policies == nullptr) return out;
  pm::KeepPosition keep(*policies);
  pm::eachRow(*policies, [&](const engine::Record& r) { out.push_back(policyOf(r)); });
  // The code decides between equal names, so the order does not depend on where the rows lie in
  // the table.
  std::stable_sort(out.begin(), out.end(),
                   [](const Policy& a, const Policy& b) { return std::tie(a.name, a.code) < std::tie(b.name, b.code); });
  return out;
}

std::optional<Policy> readPolicy(Session& session, std::string_view code) {
  engine::Table* policies = tableOf(session, kPolicyMenu);
  const std::string key = pm::trimmed(code);
  // A blank key is turned away here, or it would match a row whose code is blank.
  if (policies == nullptr || key.empty()) return std::nullopt;
  std::optional<Policy> out;
  pm::withRow(*policies, [&](const engine::Record& r) { return r.trimmed("code") == key; },
              [&](const engine::Record& r) { out = policyOf(r); });
  return out;
}

// A blank code adds a policy and any other changes the one that has it. The result's `key` is
// filled only after a write, so an empty key means nothing was saved; `box` names the field to
// correct when a value was refused.
SaveResult savePolicy(Session& session, const Policy& given, std::string_view today) {
  SaveResult out;
  const std::string key = pm::trimmed(given.code);
  const bool adding = key.empty();
  if (!allowed(session, kPolicyMenu, adding ? "136" : "146")) return out;
  auto refused = [&](const std::string& text, const char* box) {
    refuse(session, text);
    out.box = box;
    return out;
  };
  // The copy is tidied before the checks, so a name of blanks counts as empty and the lengths
  // measured are those that will be stored.
  Policy p = given;
  p.name = upper(p.name);
  p.company = upper(p.company);
  p.remark = upper(p.remark);
  p.remark2 = upper(p.remark2);
  p.agtname = upper(p.agtname);
  p.agtcode = pm::trimmed(p.agtcode);
  p.tableno = pm::trimmed(p.tableno);
  if (p.name.empty()) return refused(kBlankName, "name");
  if (p.amt.isZero()) return refused(kZeroPolicy, "amt");
  if (pm::trimmed(p.idate).empty()) return refused(kBlankIssue, "idate");
  // The pairs point into `p` and are tried in the order written, so the first amount that does not
  // fit names the box.
  for (const auto& [a, box] : {std::pair{&p.amt, "amt"}, std::pair{&p.mamt, "mamt"}, std::pair{&p.pamt, "pamt"}})
    if (!amountFits(*a)) return refused("Amount must lie from 0 to 9999999999999.99, Please Check!", box);
  for (const auto& [d, box] : {std::pair{&p.idate, "idate"}, std::pair{&p.mdate, "mdate"}, std::pair{&p.duedate, "duedate"}})
    if (!storable(*d)) return refused("Invalid Date", box);
  for (const auto& [w, box] : {std::pair{p.warnbef, "warnbef"}, std::pair{p.warnaft, "warnaft"}})
    if (w < 0 || w > 999) return refused("Days must lie from 0 to 999, Please Check!", box);
  // Unknown letters are replaced, not refused, so the row gets only letters the due rules know:
  // every type but 'G' becomes 'L', every instalment type without a period becomes 'O'.
  if (p.policytype != 'G') p.policytype = 'L';
  if (periodMonths(p.insttype) == 0) p.insttype = 'O';
  engine::Table& policies = pm::openMaster(session, kPolicyMenu);
  const std::string longField =
      tooLong(policies, {{"name", &p.name}, {"company", &p.company}, {"remark", &p.remark}, {"remark2", &p.remark2},
                         {"agtcode", &p.agtcode}, {"agtname", &p.agtname}, {"tableno", &p.tableno}});
  if (!longField.empty()) return refused("The text is too long for its box", longField.c_str());

  // Shared by adding and changing. The code and `edate` are left out on purpose: they are set when
  // the row is added and a change must not touch them.
  const pm::RowValues fields = {
      {"name", Value(p.name)},          {"company", Value(p.company)},
      {"policytype", Value(std::string(1, p.policytype))},
      {"amt", Value(p.amt.text())},     {"idate", Value(storedOrBlank(p.idate))},
      {"mamt", Value(p.mamt.text())},   {"mdate", Value(storedOrBlank(p.mdate))},
      {"pamt", Value(p.pamt.text())},   {"insttype", Value(std::string(1, p.insttype))},
      {"duedate", Value(storedOrBlank(p.duedate))},
      {"warnbef", Value(p.warnbef)},    {"warnaft", Value(p.warnaft)},
      {"remark", Value(p.remark)},      {"remark2", Value(p.remark2)},
      {"agtcode", Value(p.agtcode)},    {"agtname", Value(p.agtname)},
      {"tableno", Value(p.tableno)}};
  pm::KeepPosition keep(policies);
  bool missing = false;
  {
    // Covers both finding the next code and appending the row. Without it two seats could be given
    // the same code.
    TableLock lock(session, policies);
    if (adding) {
      const std::optional<std::string> next = pm::nextCode(session, policies, "code", 6);
      // Returning from here releases the lock, and the empty key tells the caller that nothing was
      // added.
      if (!next) return out;  // a full code space, refused by nextCode
      pm::RowValues row = {{"code", Value(*next)}, {"edate", Value(std::string(today))}};
      row.insert(row.end(), fields.begin(), fields.end());
      policies.appendRecord(row);
      out.key = *next;
    } else {
      const std::uint32_t recno = rowWith(policies, "code", key);
      // Another seat may have deleted the policy while it was being edited. It is only noted here
      // and reported further down.
      if (recno == 0) {
        missing = true;
      } else {
        // rollDueDates locks single rows and not the table, so this lock is what both have in
        // common for the row.
        RecordLock row(session, policies, recno);
        policies.go(recno);
        policies.replace(fields);
        out.key = key;
      }
    }
    policies.flush();
  }
  // Shown after the lock's block has ended, so other seats need not wait until the user answers
  // the box.
  if (missing) refuse(session, "The policy " + key + " is no longer in Insurance Master");
  return out;
}

// True only for the moment of asking; deletePolicy counts again under its locks before it acts.
bool policyHasPayments(Session& session, std::string_view code) {
  return pm::countLinks(session, paymentSearch(pm::trimmed(code))) > 0;
}

// True only when the row was deleted. Missing rights, an unknown code and existing payments all
// give false, and of these just the payments bring up a message here.
bool deletePolicy(Session& session, std::string_view code) {
  if (!allowed(session, kPolicyMenu, "1")) return false;
  engine::Table& policies = pm::openMaster(session, kPolicyMenu);
  const std::string key = pm::trimmed(code);
  const std::vector<pm::LinkSearch> searches = {paymentSearch(key)};
  // Declared outside the block so that the refusal can be shown once the locks are gone.
  bool linked = false;
  {
    // The policy and the payments stay locked from the search to the
    // deletion, so no payment saved meanwhile loses its policy.
    pm::LinkLocks locks(session, policies, searches);
    linked = pm::countLinks(session, searches.front()) > 0;
    if (!linked) {
      pm::KeepPosition keep(policies);
      const std::uint32_t recno = rowWith(policies, "code", key);
      if (recno == 0) return false;
      policies.go(recno);
      policies.deleteRecord();
      policies.flush();
    }
  }
  if (linked) refuse(session, kTransactionExists, "ORV :: Message");
  return !linked;
}

std::vector<PaymentRow> paymentList(Session& session) {
  std::vector<PaymentRow> out;
  engine::Table* payments = tableOf(session, kPaymentMenu);
  engine::Table* policies = tableOf(session, kPolicyMenu);
  if (payments == nullptr || policies == nullptr) return out;
  // Names are gathered in one walk of the policies, so the walk over the payments needs no second
  // search through that table for each row.
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> names;
  {
    pm::KeepPosition keep(*policies);
    pm::eachRow(*policies, [&](const engine::Record& r) {
      names.push_back({r.trimmed("code"), {r.trimmed("name"), r.trimmed("company")}});
    });
  }
  pm::KeepPosition keep(*payments);
  pm::eachRow(*payments, [&](const engine::Record& r) {
    Payment p = paymentOf(r);
    const auto it = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == p.policy; });
    if (it == names.end()) return;  // its policy is gone
    // `p` may be moved from here because the search that needed its policy code is finished.
    out.push_back({std::move(p), it->second.first, it->second.second});
  });
  // Payments of one day follow by their number.
  std::stable_sort(out.begin(), out.end(), [](const PaymentRow& a, const PaymentRow& b) {
    return std::tie(a.payment.date, a.payment.unq) < std::tie(b.payment.date, b.payment.unq);
  });
  return out;
}

// Works like readPolicy: a blank number finds nothing, and so does a table that is not open.
std::optional<Payment> readPayment(Session& session, std::string_view unq) {
  engine::Table* payments = tableOf(session, kPaymentMenu);
  const std::string key = pm::trimmed(unq);
  if (payments == nullptr || key.empty()) return std::nullopt;
  std::optional<Payment> out;
  pm::withRow(*payments, [&](const engine::Record& r) { return r.trimmed("unq") == key; },
              [&](const engine::Record& r) { out = paymentOf(r); });
  return out;
}

// A blank `unq` adds a payment, any other changes that one. The policy is checked in both cases,
// so a change can move a payment to another policy but not to one that does not exist.
SaveResult savePayment(Session& session, const Payment& given) {
  SaveResult out;
  const std::string key = pm::trimmed(given.unq);
  const bool adding = key.empty();
  if (!allowed(session, kPaymentMenu, adding ? "136" : "146")) return out;
  auto refused = [&](const std::string& text, const char* box) {
    refuse(session, text);
    out.box = box;
    return out;
  };
  engine::Table& policies = pm::openMaster(session, kPolicyMenu);
  engine::Table& payments = pm::openMaster(session, kPaymentMenu);
  // The test accepts any row, so 0 means there is no policy at all. That case has its own message,
  // since no choice in the box could help.
  if (adding && pm::findRow(policies, [](const engine::Record&) { return true; }) == 0)
    return refused(kNoPolicy, "policy");
  Payment p = given;
  if (p.amt.isZero()) return refused(kZeroPayment, "amt");
  if (!amountFits(p.amt)) return refused("Amount must lie from 0 to 9999999999999.99, Please Check!", "amt");
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const Date paid = Date::fromStored(pm::trimmed(p.date));
  if (paid.empty()) return refused("Invalid Date", "date");
  // The first and last day of the year are both allowed.
  if (paid.stored() < g.dtbegfyr || paid.stored() > g.dtendfyr)
    return refused("Date is out of Financial year " + c8toc(g.dtbegfyr) + " To " + c8toc(g.dtendfyr), "date");
  if (!storable(p.chqdate)) return refused("Invalid Date", "chqdate");
  if (p.chqno < 0 || p.chqno > 9'999'999'999LL) return refused("Cheque No. must be a whole number of up to 10 digits", "chqno");
  // Everything but 'B' is stored as 'C', a blank included.
  p.paymode = p.paymode == 'B' ? 'B' : 'C';
  p.bank = upper(p.bank);
  p.precno = pm::trimmed(p.precno);
  p.desa = pm::trimmed(p.desa);
  p.desb = pm::trimmed(p.desb);
  const std::string longField =
      tooLong(payments, {{"bank", &p.bank}, {"precno", &p.precno}, {"desa", &p.desa}, {"desb", &p.desb}});
  if (!longField.empty()) return refused("The text is too long for its box", longField.c_str());
  const std::string policy = pm::trimmed(p.policy);

  // `unq` is left out because a change keeps it; adding puts it in front of these fields.
  const pm::RowValues fields = {{"date", Value(paid.stored())},
                                {"f_insmas", Value(policy)},
                                {"amt", Value(p.amt.text())},
                                {"chqno", Value(static_cast<long long>(p.chqno))},
                                {"chqdate", Value(storedOrBlank(p.chqdate))},
                                {"paymode", Value(std::string(1, p.paymode))},
                                {"bank", Value(p.bank)},
                                {"precno", Value(p.precno)},
                                {"desa", Value(p.desa)},
                                {"desb", Value(p.desb)}};
  // The search under the lock moves the policies' position too, so both tables need their place
  // kept.
  pm::KeepPosition keepPolicies(policies);
  pm::KeepPosition keep(payments);
  // Carries the result out of the locked block, so that the messages below appear after the lock
  // is released. `Full` brings no message there; the caller sees the empty key.
  enum class Outcome { Saved, NoSuchPolicy, Missing, Full } outcome = Outcome::Saved;
  {
    // A policy delete takes this lock before it searches the payments: the
    // policy found here stays until the payment is written.
    TableLock lock(session, payments);
    if (rowWith(policies, "code", policy) == 0) {
      outcome = Outcome::NoSuchPolicy;
    } else if (adding) {
      if (const std::optional<std::string> next = pm::nextCode(session, payments, "unq", 6)) {
        pm::RowValues row = {{"unq", Value(*next)}};
        row.insert(row.end(), fields.begin(), fields.end());
        payments.appendRecord(row);
        out.key = *next;
      } else {
        outcome = Outcome::Full;
      }
    } else {
      // Searched under the lock, so the record number still belongs to this payment when the row
      // is written.
      const std::uint32_t recno = rowWith(payments, "unq", key);
      if (recno == 0) {
        outcome = Outcome::Missing;
      } else {
        payments.go(recno);
        payments.replace(fields);
        out.key = key;
      }
    }
    // Must stay inside the block: the next seat to get the lock has to see this row when it looks
    // for a free number or for a policy's payments.
    payments.flush();
  }
  if (outcome == Outcome::NoSuchPolicy) return refused("The policy is not in Insurance Master", "policy");
  if (outcome == Outcome::Missing) refuse(session, "The payment " + key + " is no longer there");
  return out;
}

// No search for links is made, unlike in deletePolicy, and the policy's due date stays as it is.
bool deletePayment(Session& session, std::string_view unq) {
  if (!allowed(session, kPaymentMenu, "1")) return false;
  engine::Table& payments = pm::openMaster(session, kPaymentMenu);
  const std::string key = pm::trimmed(unq);
  pm::KeepPosition keep(payments);
  TableLock lock(session, payments);
  const std::uint32_t recno = rowWith(payments, "unq", key);
  // Another seat may already have deleted it; the caller gets false without a message.
  if (recno == 0) return false;
  payments.go(recno);
  payments.deleteRecord();
  payments.flush();
  return true;
}

}  // namespace orv::programs::insurance

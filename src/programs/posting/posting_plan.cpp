/*
 * Checks a posting plan and writes it to the ledger, the bill-wise outstanding, the cash book and
 * the instalment tables as one unit. refusalOf returns the first reason a plan cannot be posted,
 * the functions ending in Values turn plan rows into field lists, and applyPlan removes the old
 * rows the plan names and appends the new ones. applyPlan takes its locks first, then settles the
 * key and checks the open bills again, and only then writes. It repeats only the balance check
 * itself, so the checks for blank accounts and oversized amounts have to come from refusalOf
 * beforehand.
 */
#include "programs/posting/posting_plan.h"

#include <algorithm>
#include <functional>
#include <cctype>
#include <map>

#include "engine/number.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/amount.h"
#include "lib/locks.h"
#include "programs/posting/cash_book.h"
#include "programs/posting/table_access.h"

namespace orv::programs::posting {
namespace {

using engine::Table;
using engine::Value;
using Values = std::vector<std::pair<std::string, Value>>;
using detail::KeepPlace;

// Field sizes of the rows written: amounts N12.2, `vn` N7 (`olgr.vn` N10).
constexpr int kAmountWidth = 12;
// The two widths differ, so a number such as 12345678 is left out of a ledger row but kept in the
// bill row of the same document.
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

// Deletes the rows of `key` that the predicate accepts; despite its name, `keep` returns true for
// a row that is to go. The table is left on the last deleted row, so callers hold a KeepPlace
// around it.
void removeRows(Table& t, std::string_view field, const std::string& key,
                const std::function<bool(const engine::Record&)>& keep) {
  for (std::uint32_t recno : detail::recordsWith(t, field, key, keep)) {
    t.go(recno);
    t.deleteRecord();
  }
}

// Builds the predicate for removeRows: either all rows of the key, or just those whose account is
// listed. Blank entries in the list are passed over, so they cannot match rows that have no
// account. The list is copied into the lambda, which may therefore outlive `removal`.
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

// True for six characters ending in "BBB", such as "C01BBB"; ledgerDifference uses this to tell
// the rows of a contra from ordinary voucher rows.
bool isBookAccount(const std::string& account) {
  const std::string_view a = engine::trim(account);
  return a.size() == 6 && a.substr(3) == "BBB";
}

Value stored(const Amount& a) { return Value(a.text()); }

// The open amount of a bill over the rows of `olgr` other than those of
// `key` (the voucher being written replaces its own rows).
Amount openWithout(Table& olgr, const SettlementRow& s, const std::string& key, bool* found = nullptr) {
  KeepPlace keep(olgr);
  if (found) *found = false;
  // Account, bill date and bill number padded to 6, 8 and 10 characters make a 24-character prefix
  // for the `date` order. The bill number loses only its trailing blanks, as leading ones are part
  // of it.
  const std::string prefix = engine::fitText(engine::trim(s.account), 6) + engine::fitText(engine::trim(s.bndt), 8) +
                             engine::fitText(engine::trimRight(s.bn), 10);
  Amount open;
  auto add = [&](const engine::Record& r) {
    if (r.text("unq") == key) return;
    if (!engine::trim(s.branch).empty() && r.trimmed("f_mbrnch") != engine::trim(s.branch)) return;
    if (found) *found = true;
    open += Amount::ofStored(r.text("amt")) + Amount::ofStored(r.text("disc")) - Amount::ofStored(r.text("intr")) +
            Amount::ofStored(r.text("tds"));
  };
  if (detail::hasTag(olgr, "date")) {
    olgr.setOrder("date");
    // The order groups the rows of one bill together, so the walk can stop at the first key with
    // another prefix.
    if (olgr.seek(prefix, engine::CompareMode::Prefix))
      for (; !olgr.eof() && olgr.currentKey().compare(0, prefix.size(), prefix) == 0; olgr.skip()) add(olgr.record());
    return open;
  }
  // Without the tag the whole table is read, and the same three fields are compared one by one, so
  // both ways pick the same bill.
  olgr.setOrder("");
  for (olgr.goTop(); !olgr.eof(); olgr.skip()) {
    const engine::Record r = olgr.record();
    if (r.trimmed("f_mas") == engine::trim(s.account) && r.trimmed("bndt") == engine::trim(s.bndt) &&
        engine::trimRight(r.text("bn")) == engine::trimRight(s.bn))
      add(r);
  }
  return open;
}


// The allocation rows of a voucher over instalments, then the received
// figures of the account's instalments and headers summed again from every
// allocation row (so an edited or removed voucher leaves no old share).
void writeAllocations(Table& twslhr, Table* twshil, Table* twslhi, const PostingPlan::Voucher& v,
                      const std::string& key, const std::string& date) {
  KeepPlace keepR(twslhr);
  // The voucher's old allocations go first, so saving it again replaces its shares and does not
  // add to them.
  removeRows(twslhr, "cbjunq", key, [](const engine::Record&) { return true; });
  long highest = 0;
  twslhr.setOrder("");
  // Deleted rows are shown for this scan so that their numbers count too, and a new row does not
  // take the number of a deleted one. Entries that are blank or not all digits are skipped, as
  // std::stol could not read them properly.
  twslhr.setShowDeleted(true);
  for (twslhr.goTop(); !twslhr.eof(); twslhr.skip()) {
    const std::string e(engine::trim(twslhr.record().text("erunq")));
    if (!e.empty() && e.find_first_not_of("0123456789") == std::string::npos) highest = std::max(highest, std::stol(e));
  }
  // Has to be switched off before the sums below, or the allocations just deleted would be counted
  // as received.
  twslhr.setShowDeleted(false);
  for (const InstalmentAllocation& a : v.instalments) {
    ++highest;
    std::string erunq = std::to_string(highest);
    // Pads to nine digits: 42 becomes "000000042". The inner minimum keeps the subtraction from
    // wrapping round when the number is already longer than nine digits.
    erunq.insert(0, 9 - std::min<std::size_t>(9, erunq.size()), '0');
    twslhr.appendRecord({{"erunq", Value(erunq)},      {"eunq", Value(a.eunq)},     {"eiunq", Value(a.eiunq)},
                         {"unq", Value(a.unq)},        {"cbjunq", Value(key)},      {"recamt", stored(a.amount)},
                         {"recdate", Value(date)},     {"f_mas", Value(a.account)}, {"bn", Value(a.bn)},
                         {"f_mbook", Value(a.book)},   {"bndt", Value(a.bndt)},     {"cd", Value(a.cd)}});
  }
  for (const std::string& each : v.instalmentAccounts) {
  // Without the instalment lines there is nothing to sum into, but the allocation rows above have
  // been written by then.
  if (twshil == nullptr) return;
  const std::string account(engine::trim(each));
  // Adds up the allocation rows of all vouchers for this account, not just this one, since the
  // figures below are overwritten and not adjusted.
  std::map<std::string, Amount> byInstalment;
  for (twslhr.goTop(); !twslhr.eof(); twslhr.skip()) {
    const engine::Record r = twslhr.record();
    if (r.trimmed("f_mas") == account) byInstalment[r.trimmed("eiunq")] += Amount::ofStored(r.text("recamt"));
  }
  KeepPlace keepL(*twshil);
  twshil->setOrder("");
  std::map<std::string, Amount> byHeader;
  for (twshil->goTop(); !twshil->eof(); twshil->skip()) {
    const engine::Record r = twshil->record();
    if (r.trimmed("f_mas") != account) continue;
    // An instalment without allocations gets a zero amount from the map, which clears a figure
    // left by a removed voucher.
    const Amount received = byInstalment[r.trimmed("eiunq")];
    byHeader[r.trimmed("eunq")] += received;
    Values change = {{"recamt", stored(received)}, {"trec", stored(Amount())}, {"torec", stored(Amount())}};
    // `lpdays` is changed only on instalments this voucher allocates to; the others keep theirs.
    for (const InstalmentAllocation& a : v.instalments)
      if (engine::trim(a.eiunq) == r.trimmed("eiunq")) change.emplace_back("lpdays", Value(static_cast<double>(a.lpdays)));
    twshil->replace(change);
  }
  if (twslhi == nullptr) continue;
  KeepPlace keepH(*twslhi);
  twslhi->setOrder("");
  for (twslhi->goTop(); !twslhi->eof(); twslhi->skip()) {
    const engine::Record r = twslhi->record();
    if (r.trimmed("f_mas") != account) continue;
    const Amount received = byHeader[r.trimmed("eunq")];
    // The net due is worked out afresh from the full due amount: 5000 due with 1200 received
    // leaves 3800, however often the voucher is saved.
    twslhi->replace({{"recamt", stored(received)}, {"netdue", stored(Amount::ofStored(r.text("dueamt")) - received)}});
  }
  }
}

std::string settledMeanwhile(const SettlementRow& s) {
  return "Bill " + std::string(engine::trim(s.bn)) + " settled meanwhile, adjust again";
}

}  // namespace

// Judged after conversion to Amount, so a double counts as zero exactly when the amount made from
// it would.
bool isZero(double amount) { return Amount::ofNumber(amount).isZero(); }
double money(double amount) { return Amount::ofNumber(amount).toNumber(); }

// What the plan's rows leave unbalanced: its ledger rows (a cash receipt's
// ledger mirror included) against its cash-book rows, whose other side is
// the book's own account. Zero for every document that is sound.
Amount ledgerDifference(const PostingPlan& plan) {
  // Ledger rows count as plus, cash rows and journal lines as minus: a ledger row of 500 beside a
  // cash row of 500 gives 0. In a contra, rows of +100 and -100 on two book accounts cancel each
  // other.
  Amount sum;
  for (const LedgerRow& r : plan.ledger) sum += r.amt;
  for (const CashRow& r : plan.cash) sum -= r.amt;
  sum -= plan.journalLinesSum;
  // A voucher's row stands against the book's own account; the rows of a
  // contra name the other book's account, which has no ledger rows, and
  // balance each other.
  if (plan.voucher)
    for (const VoucherBookRow& r : plan.voucher->rows) {
      if (isBookAccount(r.account)) sum += r.amt;
      else sum -= r.amt;
    }
  return sum;
}

// Blank means the plan balances. The message shows the size of the difference without its sign.
std::string unbalancedRefusal(const PostingPlan& plan) {
  const Amount difference = ledgerDifference(plan);
  if (difference.isZero()) return {};
  return "Document " + std::string(engine::trim(plan.key)) + " Does Not Balance: Debit And Credit Differ By " +
         difference.magnitude().text() + ", Document Not Posted";
}

// Returns the first problem met, or blank when the plan may be posted. A refusal set by the
// planner comes first, and the balance is checked last, so a missing account is reported by its
// label and not as a difference. Bill settlements are not checked against their open amounts here,
// because that figure counts only once applyPlan holds the lock.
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
  if (plan.voucher)
    for (const VoucherBookRow& r : plan.voucher->rows) {
      if (engine::trim(r.book).empty()) return notFound("Cash/Bank Book");
      if (engine::trim(r.account).empty()) return notFound("Party A/c");
      for (const Amount* a : {&r.amt, &r.disc, &r.intrs, &r.commi, &r.tds})
        if (!fits(*a)) return tooLarge(*a);
    }
  for (const BillRow& st : plan.settlements)
    if (!fits(st.amt)) return tooLarge(st.amt);
  return unbalancedRefusal(plan);
}

// Optional fields are added only when they hold something; the rest are left out of the appended
// row. A row may carry its own `unq` and debit or credit mark; otherwise it takes the posting's
// key and the side its amount gives.
RowValues ledgerRowValues(const PostingPlan& plan, const LedgerRow& r, const std::string& key) {
  Values v = {{"unq", Value(r.unq.empty() ? key : r.unq)},
              {"date", Value(plan.date)},
              {"f_mas", Value(r.account)},
              {"amt", amountValue(r.amt)},
              {"cd", Value(r.cd.empty() ? side(r.amt) : r.cd)},
              {"desa", Value(r.desa)},
              {"f_mbrnch", Value(plan.branch)}};
  if (!r.desb.empty()) v.emplace_back("desb", Value(r.desb));
  if (!r.des3.empty()) v.emplace_back("des3", Value(r.des3));
  if (!r.des4.empty()) v.emplace_back("des4", Value(r.des4));
  if (numberFor(r.vn, kVnWidth) != 0) v.emplace_back("vn", Value(r.vn));
  if (!r.bn.empty()) v.emplace_back("bn", Value(r.bn));
  if (!engine::trim(r.duedate).empty()) v.emplace_back("duedate", dateValue(r.duedate));
  if (!r.f_mbook.empty()) v.emplace_back("f_mbook", Value(r.f_mbook));
  if (!r.pstunq.empty()) v.emplace_back("pstunq", Value(r.pstunq));
  return v;
}

RowValues billRowValues(const PostingPlan& plan, const BillRow& b, const std::string& key) {
  Values v = {{"unq", Value(key)},     {"f_mas", Value(b.account)}, {"bndt", Value(b.bndt)},
              {"bn", Value(b.bn)},          {"date", Value(plan.date)},  {"amt", amountValue(b.amt)},
              {"cd", Value(side(b.amt))},   {"desa", Value(b.desa)},     {"f_mbrnch", Value(plan.branch)}};
  if (numberFor(b.vn, kBillVnWidth) != 0) v.emplace_back("vn", Value(b.vn));
  if (!engine::trim(b.duedate).empty()) v.emplace_back("duedate", dateValue(b.duedate));
  return v;
}

// A settlement repeats the account, bill date and number of the bill it belongs to, which ties the
// two together, and takes only its amount and text from `st`. The bill's own row from
// billRowValues sets no `idxkey`.
RowValues billSettlementValues(const PostingPlan& plan, const BillRow& b, const BillRow& st, const std::string& key) {
  Values row = {{"unq", Value(key)},    {"f_mas", Value(b.account)},   {"bndt", Value(b.bndt)},
                {"bn", Value(b.bn)},         {"idxkey", Value(std::string("1"))},
                {"date", Value(plan.date)},  {"amt", amountValue(st.amt)}, {"cd", Value(side(st.amt))},
                {"desa", Value(st.desa)},    {"f_mbrnch", Value(plan.branch)}};
  if (numberFor(b.vn, kBillVnWidth) != 0) row.emplace_back("vn", Value(b.vn));
  return row;
}

// A cash row keeps its own `unq` and carries the posting's key in `pstunq`, the field by which
// applyPlan finds it for removal when the document is posted again.
RowValues cashRowValues(const PostingPlan& plan, const CashRow& r, const std::string& key) {
  Values v = {{"unq", Value(r.unq)},       {"f_mbook", Value(r.book)},   {"f_mas", Value(r.account)},
              {"date", Value(plan.date)},  {"vndt", Value(plan.date)},   {"amt", amountValue(r.amt)},
              {"cd", Value(side(r.amt))},  {"desa", Value(r.desa)},     {"f_mbrnch", Value(plan.branch)},
              {"pstunq", Value(key)}};
  if (numberFor(r.vn, kVnWidth) != 0) v.emplace_back("vn", Value(r.vn));
  if (!r.desb.empty()) v.emplace_back("desb", Value(r.desb));
  return v;
}

// Returns the key the rows were written under, which for a new voucher is known only here. An
// exception thrown before the commit at the end leaves the unit uncommitted.
std::string applyPlan(Session& session, const PostingPlan& plan, const HeaderRef& header) {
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
  // A voucher always counts as touching cash, so `tcbl` is never null where its key is drawn and
  // its rows are written.
  const bool touchesCash = plan.cashByPstunq.any() || !plan.cash.empty() || plan.voucher.has_value();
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
  Table* allocations = nullptr;
  Table* instalmentLines = nullptr;
  Table* instalmentHeads = nullptr;
  if (plan.voucher && plan.voucher->reallocate) {
    allocations = session.workspace().byAlias("twslhr");
    instalmentLines = session.workspace().byAlias("twshil");
    instalmentHeads = session.workspace().byAlias("twslhi");
    // When `removeInstallments` is set, the lines and heads were locked above and are not locked a
    // second time; the allocation table is not among those and is locked here if it is open.
    for (Table* t : {allocations, instalmentLines, instalmentHeads})
      if (t != nullptr && (!plan.removeInstallments || t == allocations)) instalmentLocks.emplace_back(session, *t);
  }

  // A new voucher is numbered under the `tcbl` lock, which stays held until
  // its rows are written.
  std::string voucherKey;
  std::string key = plan.key;
  if (plan.voucher) {
    voucherKey = plan.voucher->voucherKey.empty() ? nextVoucherKey(*tcbl) : plan.voucher->voucherKey;
    // Book "C01" with voucher key "000123" gives "C01000123". From here on this replaces
    // `plan.key` for the removals as well as the new rows.
    key = engine::fitText(engine::trim(plan.voucher->book), 3) + voucherKey;
  }
  // The bills a voucher settles are checked again under the `olgr` lock:
  // another seat may have settled one since the adjustment was made.
  // Each settlement takes no more than is open of its bill, and only of a
  // bill that is there (several rows of one bill together); read under the
  // `olgr` lock, which is held to the end of the unit.
  std::map<std::string, Amount> openNow;
  // Runs after the key is settled, because openWithout leaves out the rows under that key: when a
  // voucher is edited, its own earlier settlement must not count against the bill.
  for (const SettlementRow& s : plan.billSettlements) {
    bool found = false;
    const Amount open = openWithout(olgr, s, key, &found);
    // The amount seen when the adjustment was made must still hold. This also applies to money on
    // account, as it comes before the exception below.
    if (s.openBefore && open != *s.openBefore) throw BillSettledMeanwhile(settledMeanwhile(s));
    // Money on account (a bill number beginning with "ON") has no bill to
    // stay within: it is made by the settlement itself.
    const std::string bn(engine::trim(s.bn));
    if (bn.size() >= 2 && std::toupper(static_cast<unsigned char>(bn[0])) == 'O' &&
        std::toupper(static_cast<unsigned char>(bn[1])) == 'N')
      continue;
    if (!found) throw BillSettledMeanwhile("Bill " + std::string(engine::trim(s.bn)) + " not found, adjust again");
    // The branch is part of this map key because openWithout filters by it, so the same bill may
    // have a different open amount for each branch.
    const std::string bill = engine::fitText(engine::trim(s.account), 6) + engine::fitText(engine::trim(s.bndt), 8) +
                             engine::fitText(engine::trimRight(s.bn), 10) + "|" + std::string(engine::trim(s.branch));
    // Only the first row of a bill stores the open amount; later rows go on from what earlier ones
    // left. With 1000 open, a settlement of -600 leaves 400, and a second of -500 would reach -100
    // and is refused.
    auto it = openNow.try_emplace(bill, open).first;
    const Amount before = it->second;
    const Amount after = before + s.amt + s.disc - s.intr + s.tds;
    // A settlement may only bring the bill nearer to zero, without passing it. From 1000 the
    // result must lie between 0 and 1000, and from -1000 between -1000 and 0. From zero it must
    // stay at zero.
    const bool within = before.negative() ? !after.positive() && !(after < before) : !after.negative() && !(before < after);
    if (!within)
      throw BillSettledMeanwhile("Bill " + std::string(engine::trim(s.bn)) + " settled beyond its open amount, adjust again");
    it->second = after;
  }

  {
    KeepPlace keepLgr(lgr);
    // The header lock once for all of the document's rows, not once a row.
    Table::BatchAppend batch(lgr);
    // Removal has to come before the appends, because the new rows carry the same key and would be
    // deleted with the old ones.
    if (plan.removeLedger)
      removeRows(lgr, "unq", key, [](const engine::Record&) { return true; });
    if (plan.ledgerByPstunq.any()) removeRows(lgr, "pstunq", key, byAccounts(plan.ledgerByPstunq));
    for (const LedgerRow& r : plan.ledger) lgr.appendRecord(ledgerRowValues(plan, r, key));
  }
  {
    KeepPlace keepOlgr(olgr);
    if (plan.removeBills) removeRows(olgr, "unq", key, [](const engine::Record&) { return true; });
    // The narrower removal, by account: it borrows the filter made for `pstunq` removals but looks
    // the rows up by `unq`.
    if (!plan.removeBillsOf.empty()) {
      PstunqRemoval of;
      of.accounts = plan.removeBillsOf;
      removeRows(olgr, "unq", key, byAccounts(of));
    }
    // Settlement rows are written only along with a bill, because they take their account, date
    // and number from it.
    if (plan.bill) {
      olgr.appendRecord(billRowValues(plan, *plan.bill, key));
      for (const BillRow& st : plan.settlements) olgr.appendRecord(billSettlementValues(plan, *plan.bill, st, key));
    }
    for (const SettlementRow& s : plan.billSettlements)
      olgr.appendRecord({{"unq", Value(key)},
                         {"f_mas", Value(s.account)},
                         {"bndt", Value(s.bndt)},
                         {"bn", Value(s.bn)},
                         {"idxkey", Value(std::string("1"))},
                         {"date", Value(plan.settlementDate.empty() ? plan.date : plan.settlementDate)},
                         {"amt", stored(s.amt)},
                         {"disc", stored(s.disc)},
                         {"intr", stored(s.intr)},
                         {"tds", stored(s.tds)},
                         {"cd", Value(s.amt.cd())},
                         {"f_mbrnch", Value(plan.branch)}});
  }
  if (tcbl != nullptr) {
    KeepPlace keepCash(*tcbl);
    // Rows made from a document are found by `pstunq`, while a voucher's own rows below are found
    // by `unq`, using the voucher key without the book code.
    if (plan.cashByPstunq.any()) removeRows(*tcbl, "pstunq", key, byAccounts(plan.cashByPstunq));
    for (const CashRow& r : plan.cash) tcbl->appendRecord(cashRowValues(plan, r, key));
    if (plan.voucher) {
      if (plan.voucher->removeRows)
        removeRows(*tcbl, "unq", voucherKey, [](const engine::Record&) { return true; });
      for (const VoucherBookRow& r : plan.voucher->rows) {
        Values v = {{"unq", Value(voucherKey)},  {"f_mbook", Value(r.book)},  {"f_mas", Value(r.account)},
                    {"date", Value(plan.date)},  {"vn", Value(static_cast<double>(r.vn))},
                    {"vndt", Value(r.vndt)},     {"dvn", Value(0.0)},         {"cd", Value(r.amt.cd())},
                    {"amt", stored(r.amt)},      {"disc", stored(r.disc)},    {"intrs", stored(r.intrs)},
                    {"commi", stored(r.commi)},  {"tds", stored(r.tds)},      {"desa", Value(r.desa)},
                    {"desb", Value(r.desb)},     {"des3", Value(r.des3)},     {"des4", Value(r.des4)},
                    {"tdsac", Value(r.tdsac)},   {"discac", Value(r.discac)}, {"bank", Value(r.bank)},
                    {"f_mbrnch", Value(r.branch)}, {"f_magt", Value(r.agent)}};
        if (!engine::trim(r.clrdate).empty()) v.emplace_back("clrdate", dateValue(r.clrdate));
        tcbl->appendRecord(v);
      }
    }
  }
  // Empty unless the plan asked for instalments to be removed, as the list was filled together
  // with the locks.
  for (Table* t : instalments) {
    KeepPlace keep(*t);
    removeRows(*t, "unq", key, [](const engine::Record&) { return true; });
  }
  if (allocations != nullptr) {
    // The allocations can be worked out at this late point, when the locks are held and the new
    // rows of the ledger and cash book are in place. The plan is const, so the result goes into a
    // copy of the voucher.
    if (plan.voucher->allocateUnderLocks) {
      PostingPlan::Voucher again = *plan.voucher;
      again.instalments = plan.voucher->allocateUnderLocks(session, key);
      writeAllocations(*allocations, instalmentLines, instalmentHeads, again, key, plan.date);
    } else {
      writeAllocations(*allocations, instalmentLines, instalmentHeads, *plan.voucher, key, plan.date);
    }
  }
  // The same condition as for the header lock above, so the row is written only while it is
  // locked. A header already marked is left alone.
  if (plan.setEod && head != nullptr && header.recno != 0) {
    KeepPlace keep(*head);
    head->go(header.recno);
    if (!head->logical("eod")) head->replace("eod", Value(true));
  }
  // Reached only when all the writes above have succeeded.
  unit.commit();
  return key;
}

}  // namespace orv::programs::posting

#include "programs/vouchers/ledger_repair.h"

#include <map>
#include <optional>
#include <set>
#include <unordered_set>

#include "data/seat_hold.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/locks.h"
#include "programs/posting/cash_book.h"
#include "programs/posting/posting_keys.h"
#include "programs/posting/table_access.h"
#include "programs/vouchers/voucher_plan.h"
#include "programs/vouchers/voucher_save.h"

namespace orv::programs::vouchers {
namespace {

using engine::Table;
using engine::Value;
namespace pd = posting::detail;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

struct CashRef {
  std::uint32_t recno = 0;
  std::string unq, book, account;
  Amount amt;
};

bool endsInBBB(const std::string& account) { return account.size() == 6 && account.ends_with("BBB"); }

bool mirrors(const CashRef& a, const CashRef& b) {
  return endsInBBB(a.account) && endsInBBB(b.account) && a.account == b.book + "BBB" &&
         b.account == a.book + "BBB" && b.amt == Amount() - a.amt;
}

bool openingRow(const CashRef& r) { return endsInBBB(r.account) && r.account.substr(0, 3) == r.book; }

// The vouchers of one key: a contra's mirror rows paired, every other row a
// voucher of its own, in stored order of their first rows.
std::vector<std::vector<const CashRef*>> vouchersOf(const std::vector<const CashRef*>& rows) {
  std::vector<std::vector<const CashRef*>> out;
  std::vector<bool> used(rows.size(), false);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    std::vector<const CashRef*> v{rows[i]};
    if (!openingRow(*rows[i]))
      for (std::size_t j = i + 1; j < rows.size(); ++j)
        if (!used[j] && mirrors(*rows[i], *rows[j])) {
          used[j] = true;
          v.push_back(rows[j]);
          break;
        }
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace

std::vector<posting::LedgerRow> plannedLedger(Session& session, Table& tcbl, std::uint32_t recno) {
  tcbl.go(recno);
  const engine::Record r = tcbl.record();
  VoucherInput in;
  in.book = r.trimmed("f_mbook");
  in.date = r.trimmed("date");
  const Amount amt = Amount::ofStored(r.text("amt"));
  in.receipt = !amt.negative();
  in.amount = amt.magnitude();
  in.number = static_cast<std::int64_t>(r.number("vn"));
  in.chequeDate = r.trimmed("vndt");
  in.account.code = r.trimmed("f_mas");
  const char* lines[4] = {"desa", "desb", "des3", "des4"};
  for (int i = 0; i < 4; ++i) in.narration[i] = r.trimmed(lines[i]);
  in.bankName = r.trimmed("bank");
  in.agent = r.trimmed("f_magt");
  in.branch = r.trimmed("f_mbrnch");
  in.discount = Amount::ofStored(r.text("disc"));
  in.interest = Amount::ofStored(r.text("intrs"));
  in.commission = Amount::ofStored(r.text("commi"));
  in.tds = Amount::ofStored(r.text("tds"));
  in.tdsAccount.code = r.trimmed("tdsac");
  in.discountAccount.code = r.trimmed("discac");
  fillFromCompany(session, in);
  // Only the rows are wanted: no settlement, allocation or lock date.
  in.lockDate.clear();
  in.billWise = false;
  in.instalmentTables = false;
  in.instalmentAccount = false;
  if (in.account.code.empty()) in.account.code = r.trimmed("f_mas");
  return planVoucher(in).ledger;
}

namespace {

// Moves the rows of `t` whose `field` is `from` and that pass `take` to
// `to`.
void moveRows(Table& t, const char* field, const std::string& from, const std::string& to,
              const std::function<bool(const engine::Record&)>& take) {
  pd::KeepPlace keep(t);
  for (std::uint32_t recno : pd::recordsWith(t, field, from, take)) {
    t.go(recno);
    t.replace(field, Value(to));
  }
}

struct Holder {
  std::string book, account;
};

}  // namespace

RenumberResult updtcblunq(Session& session) {
  RenumberResult result;
  data::SeatHold hold(session);
  if (!hold.take({{"tcbl"}, {"lgr"}, {"olgr"}, {"twslhr", true}, {"bk", true}}).empty()) {
    result.refused = true;
    result.message = kProgramInUse;
    return result;
  }
  Table& tcbl = pd::openTable(session, "tcbl");
  Table& lgr = pd::openTable(session, "lgr");
  Table& olgr = pd::openTable(session, "olgr");
  Table* twslhr = session.workspace().byAlias("twslhr");
  Table* books = session.workspace().byAlias("bk");

  std::vector<CashRef> rows;
  {
    pd::KeepPlace keep(tcbl);
    tcbl.setOrder("");
    for (tcbl.goTop(); !tcbl.eof(); tcbl.skip()) {
      const engine::Record r = tcbl.record();
      // Rows posted from documents keep their automatic keys.
      if (!trimmed(r.text("pstunq")).empty()) continue;
      const std::string unq(r.text("unq"));
      if (unq.empty() || unq[0] == ' ') continue;
      rows.push_back({tcbl.recno(), trimmed(unq), r.trimmed("f_mbook"), r.trimmed("f_mas"),
                      Amount::ofStored(r.text("amt"))});
    }
  }
  std::map<std::string, std::vector<const CashRef*>> byKey;
  std::vector<std::string> keyOrder;
  for (const CashRef& r : rows) {
    auto& group = byKey[r.unq];
    if (group.empty()) keyOrder.push_back(r.unq);
    group.push_back(&r);
  }

  for (const std::string& key : keyOrder) {
    const auto vouchers = vouchersOf(byKey[key]);
    if (vouchers.size() < 2) continue;
    // A ledger key (book + key) several vouchers share: whose settlement and
    // allocation rows are whose is told by the account, when only one of
    // them has it.
    std::map<std::pair<std::string, std::string>, int> holders;
    for (const auto& v : vouchers) ++holders[{v.front()->book, v.front()->account}];

    for (std::size_t n = 1; n < vouchers.size(); ++n) {
      const std::vector<const CashRef*>& v = vouchers[n];
      const CashRef& first = *v.front();
      const std::string oldLedgerKey = posting::documentKey(first.book, key);
      engine::Unit unit(tcbl);
      // The posting's order: ledger, bill rows, cash book, then allocations.
      TableLock ledgerLock(session, lgr);
      TableLock billLock(session, olgr);
      TableLock cashLock(session, tcbl);
      std::optional<TableLock> allocationLock;
      if (twslhr != nullptr) allocationLock.emplace(session, *twslhr);
      const std::string newKey = posting::nextVoucherKey(tcbl);
      const std::string newLedgerKey = posting::documentKey(first.book, newKey);

      const bool contra = v.size() == 2;
      if (!contra && !openingRow(first)) {
        // The voucher's own ledger rows, told from those of the others of
        // the key by planning it again from its row.
        std::vector<posting::LedgerRow> planned;
        {
          pd::KeepPlace keep(tcbl);
          planned = plannedLedger(session, tcbl, first.recno);
        }
        pd::KeepPlace keep(lgr);
        std::set<std::uint32_t> claimed;
        std::vector<std::pair<std::uint32_t, std::pair<std::string, Amount>>> candidates;
        pd::eachWith(lgr, "unq", oldLedgerKey, [&](const engine::Record& r) {
          candidates.push_back({r.recno(), {r.trimmed("f_mas"), Amount::ofStored(r.text("amt"))}});
          return true;
        });
        for (const posting::LedgerRow& p : planned) {
          bool found = false;
          for (const auto& [recno, row] : candidates)
            if (!claimed.count(recno) && row.first == trimmed(p.account) && row.second == p.amt) {
              claimed.insert(recno);
              found = true;
              break;
            }
          if (!found) ++result.unmatchedLedgerRows;
        }
        for (std::uint32_t recno : claimed) {
          lgr.go(recno);
          lgr.replace("unq", Value(newLedgerKey));
        }
        if (holders[{first.book, first.account}] == 1) {
          auto ofAccount = [&](const engine::Record& r) { return r.trimmed("f_mas") == first.account; };
          moveRows(olgr, "unq", oldLedgerKey, newLedgerKey, ofAccount);
          if (twslhr != nullptr) moveRows(*twslhr, "cbjunq", oldLedgerKey, newLedgerKey, ofAccount);
        }
      }
      if (openingRow(first) && books != nullptr) {
        // The book master points at its opening row by key.
        pd::KeepPlace keep(*books);
        books->setOrder("");
        for (books->goTop(); !books->eof(); books->skip())
          if (books->record().trimmed("code") == first.book && books->record().trimmed("unq") == key)
            books->replace("unq", Value(newKey));
      }
      {
        pd::KeepPlace keep(tcbl);
        for (const CashRef* r : v) {
          tcbl.go(r->recno);
          tcbl.replace("unq", Value(newKey));
        }
      }
      unit.commit();
      ++result.renumbered;
    }
  }
  return result;
}

OutstandingRepairResult upd_repairolgr(Session& session) {
  OutstandingRepairResult result;
  Table& olgr = pd::openTable(session, "olgr");
  Table* books = session.workspace().byAlias("bk");

  // The bill rows' lock first, then the sources read under it: a document
  // posted meanwhile by another seat either shows in its source here or
  // has not yet written its bill row (it waits for this lock).
  engine::Unit unit(olgr);
  TableLock lock(session, olgr);

  // The keys each source holds (book code + key), one pass per table; rows
  // marked deleted do not count.
  auto keysOf = [&](const char* alias, bool byBook, const char* prefix) {
    std::unordered_set<std::string> keys;
    Table* t = session.workspace().byAlias(alias);
    if (t == nullptr) return keys;
    pd::KeepPlace keep(*t);
    t->setOrder("");
    t->setShowDeleted(false);
    const int unq = t->fieldIndex("unq");
    const int book = byBook ? t->fieldIndex("f_mbook") : -1;
    for (t->goTop(); !t->eof(); t->skip()) {
      const engine::Record r = t->record();
      std::string k = book >= 0 ? engine::fitText(engine::trim(r.raw(book)), 3) : std::string(prefix);
      k += engine::fitText(r.raw(unq), 6);
      keys.insert(std::move(k));
    }
    return keys;
  };
  std::map<std::string, char> bookKinds;  // book code -> its first letter
  if (books != nullptr) {
    pd::KeepPlace keep(*books);
    books->setOrder("");
    for (books->goTop(); !books->eof(); books->skip()) {
      const std::string code = books->record().trimmed("code");
      if (!code.empty()) bookKinds[engine::fitText(code, 3)] = code[0];
    }
  }
  const auto cash = keysOf("tcbl", true, "");
  const auto journal = keysOf("tjll", true, "");
  const auto purchases = keysOf("tpurh", true, "");
  const auto sales = keysOf("twslh", true, "");
  const auto challans = keysOf("topenh", false, "SCH");

  // The source table of a key, nullptr when the key names no book whose
  // documents this repair can look up.
  auto sourceOf = [&](const std::string& unq) -> const std::unordered_set<std::string>* {
    if (unq.size() < 9) return nullptr;
    const std::string book = unq.substr(0, 3);
    if (book == "SCH") return &challans;
    auto it = bookKinds.find(book);
    if (it == bookKinds.end()) return nullptr;
    switch (it->second) {
      case 'C':
      case 'B': return &cash;
      case 'J': return &journal;
      case 'P': return &purchases;
      case 'S': return &sales;
      default: return nullptr;
    }
  };

  pd::KeepPlace keep(olgr);
  olgr.setOrder("");
  olgr.setFilter({});
  std::vector<std::uint32_t> gone;
  const int unqField = olgr.fieldIndex("unq");
  for (olgr.goTop(); !olgr.eof(); olgr.skip()) {
    const std::string unq(olgr.record().raw(unqField));
    const auto* source = sourceOf(unq);
    if (source == nullptr) continue;
    if (!source->count(unq)) gone.push_back(olgr.recno());
  }
  for (std::uint32_t recno : gone) {
    olgr.go(recno);
    olgr.deleteRecord();
  }
  unit.commit();
  result.removed = static_cast<int>(gone.size());
  return result;
}

}  // namespace orv::programs::vouchers

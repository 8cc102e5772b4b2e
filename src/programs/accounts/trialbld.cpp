#include "programs/accounts/trialbld.h"

#include <cstring>
#include <thread>
#include <unordered_map>

#include "data/company_globals.h"
#include "engine/query.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "programs/accounts/money.h"
#include "programs/accounts/stkvaltbl.h"

namespace orv::programs::accounts {
namespace {

using engine::Record;
using engine::Table;
using engine::Value;

constexpr std::uint32_t kTrialDateRecord = 2;
// The as-on date of the stored figures: written by every build with them.
constexpr std::uint32_t kFiguresDateRecord = 3;

std::string paraDate(Session& session, std::uint32_t record) {
  Table& para = companyTable(session, "mpara");
  KeepPlace keep(para);
  if (para.recordCount() < record) return {};
  para.go(record);
  return para.date("date");
}

struct Account {
  std::uint32_t recno = 0;  // 0: added by this build
  std::string code;         // trimmed
  std::string ownSchedule;  // f_msch, trimmed
  Paise opbal;
  Paise clbal;
  std::string reportSchedule;  // f_asch after the build
  std::string name, city, pfx, add1;
  Paise storedClbal;
  std::string storedSchedule;
};

struct Schedule {
  std::uint32_t recno = 0;
  std::string altsch;
  int pschtype = 0;
  Paise total;
  Paise stored;
  std::string name;
  std::vector<std::uint32_t> repeats;  // later rows of the same code: total 0
};

// Whether an account of this own schedule moves to the alternate schedule
// with this balance: a debit under liabilities, a credit under assets, and
// under the trading and profit and loss heads the sign opposite to the
// schedule's side. Other heads and sides never move.
bool unusualSign(const std::string& ownSchedule, int pschtype, Paise balance) {
  if (ownSchedule.empty()) return false;
  switch (ownSchedule[0]) {
    case 'A': return balance.negative();
    case 'B': return balance.positive();
    case 'C':
    case 'D':
      if (pschtype == 1) return balance.positive();
      if (pschtype == 2) return balance.negative();
      return false;
    default: return false;
  }
}

// Sums by account code for codes of up to eight bytes: the code's bytes
// packed into one word key an open-addressing table, so a ledger row costs
// one multiply and, nearly always, one probe.
class CodeSums {
 public:
  CodeSums() : keys_(kStart, kEmpty), sums_(kStart) {}
  void add(std::string_view code, Paise amount) {
    std::uint64_t key = 0;
    std::memcpy(&key, code.data(), code.size());
    std::size_t mask = keys_.size() - 1;
    std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    while (keys_[i] != key) {
      if (keys_[i] == kEmpty) {
        if (++used_ * 2 > keys_.size()) {
          grow();
          add(code, amount);
          return;
        }
        keys_[i] = key;
        break;
      }
      i = (i + 1) & mask;
    }
    sums_[i] += amount;
  }
  template <class Visit>
  void each(std::size_t width, Visit visit) const {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == kEmpty) continue;
      char bytes[8];
      std::memcpy(bytes, &keys_[i], 8);
      visit(std::string_view(bytes, width), sums_[i]);
    }
  }

 private:
  static constexpr std::size_t kStart = 8192;
  // No code of stored text is eight 0xFF bytes.
  static constexpr std::uint64_t kEmpty = ~0ull;
  void grow() {
    std::vector<std::uint64_t> keys(keys_.size() * 2, kEmpty);
    std::vector<Paise> sums(keys.size());
    const std::size_t mask = keys.size() - 1;
    for (std::size_t j = 0; j < keys_.size(); ++j) {
      if (keys_[j] == kEmpty) continue;
      std::size_t i = static_cast<std::size_t>((keys_[j] * 0x9E3779B97F4A7C15ull) >> 40) & mask;
      while (keys[i] != kEmpty) i = (i + 1) & mask;
      keys[i] = keys_[j];
      sums[i] = sums_[j];
    }
    keys_.swap(keys);
    sums_.swap(sums);
  }
  std::vector<std::uint64_t> keys_;
  std::vector<Paise> sums_;
  std::size_t used_ = 0;
};

// Per-account ledger totals up to a date, from one record-order pass over
// the ledger in parallel parts (each part sums into its own table).
std::unordered_map<std::string, Paise> ledgerTotals(Table& ledger, const std::string& asOn) {
  const int fMas = ledger.fieldIndex("f_mas"), fDate = ledger.fieldIndex("date"), fAmt = ledger.fieldIndex("amt");
  const unsigned parts = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  const std::string_view last(asOn);
  std::unordered_map<std::string, Paise> totals;
  const std::size_t width = static_cast<std::size_t>(ledger.fields()[static_cast<std::size_t>(fMas)].width);
  if (width <= 8) {
    std::vector<CodeSums> partial(parts);
    engine::query::scanRecords(ledger, parts, [&](unsigned part, const Record& r) {
      if (r.raw(fDate) > last) return;
      partial[part].add(r.raw(fMas), paiseOf(r.raw(fAmt)));
    });
    for (const CodeSums& m : partial)
      m.each(width, [&](std::string_view code, Paise amount) { totals[trim(code)] += amount; });
    return totals;
  }
  std::vector<std::unordered_map<std::string_view, Paise>> partial(parts);
  engine::query::scanRecords(ledger, parts, [&](unsigned part, const Record& r) {
    if (r.raw(fDate) > last) return;
    // The mapping outlives the scan, so the code's bytes can key the map.
    partial[part][r.raw(fMas)] += paiseOf(r.raw(fAmt));
  });
  for (const auto& m : partial)
    for (const auto& [code, amount] : m) totals[trim(code)] += amount;
  return totals;
}

// Per-book sums of the cash-book rows up to a date.
std::unordered_map<std::string, Paise> bookTotals(Table& lines, const std::string& asOn) {
  const int fBook = lines.fieldIndex("f_mbook"), fDate = lines.fieldIndex("date"), fAmt = lines.fieldIndex("amt");
  std::unordered_map<std::string, Paise> totals;
  engine::query::scanRecords(lines, 1, [&](unsigned, const Record& r) {
    if (r.raw(fDate) > std::string_view(asOn)) return;
    totals[trim(r.raw(fBook))] += paiseOf(r.raw(fAmt));
  });
  return totals;
}

}  // namespace

std::string trialBalanceDate(Session& session) { return paraDate(session, kTrialDateRecord); }

std::string figuresDate(Session& session) { return std::string(engine::trim(paraDate(session, kFiguresDateRecord))); }

std::string statementDate(Session& session) {
  const std::string date = figuresDate(session);
  return date.empty() ? std::string(engine::trim(trialBalanceDate(session))) : date;
}

std::string trialStartDate(const std::string& stored, const std::string& yearEnd, const std::string& today) {
  const std::string s(engine::trim(stored));
  if (!s.empty()) return s;
  const std::string end(engine::trim(yearEnd)), now(engine::trim(today));
  if (end.empty()) return now;
  return now.empty() || end < now ? end : now;
}

void setTrialBalanceDate(Session& session, const std::string& yyyymmdd) {
  Table& para = companyTable(session, "mpara");
  KeepPlace keep(para);
  if (para.recordCount() < kTrialDateRecord) {
    // The parameter table is read by record number; a short one gets the
    // blank records before the one the date lives in.
    TableLock grow(session, para);
    while (para.recordCount() < kTrialDateRecord) para.appendBlank();
  }
  RecordLock lock(session, para, kTrialDateRecord);
  para.go(kTrialDateRecord);
  para.replace("date", Value::date(yyyymmdd));
}

std::vector<ClosingStockLine> fbclstkf(Session& session, bool stkfeed, const std::string& asOn,
                                       const ClosingStockWindow& window) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  std::vector<ClosingStockLine> lines;
  Table& categories = companyTable(session, "stc");
  std::map<std::string, Amount> computed;
  if (g.AUTOCLSTK) {
    // One valuation run gives the categories' closing stock and refreshes
    // the products' running purchase rates, as the stock valuation does.
    TableLock lock(session, categories);
    stkvaltbl(session, asOn);
    KeepPlace keep(categories);
    for (categories.goTop(); !categories.eof(); categories.skip())
      computed[categories.trimmed("code")] = paiseOf(categories.text("clstock"));
  }
  {
    KeepPlace keep(categories);
    for (categories.goTop(); !categories.eof(); categories.skip()) {
      ClosingStockLine line;
      line.code = categories.trimmed("code");
      line.name = categories.trimmed("name");
      line.clstock = paiseOf(categories.text("clstock"));
      if (g.AUTOCLSTK) {
        auto it = computed.find(line.code);
        line.clstock = it == computed.end() ? Amount() : it->second;
      }
      lines.push_back(std::move(line));
    }
  }
  if (stkfeed && window) window(lines);
  return lines;
}

TrialBuild trialbld(Session& session, bool stkfeed, std::optional<std::string> tbdt, const ClosingStockWindow& window) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  TrialBuild result;
  result.asOn = tbdt ? *tbdt : trialBalanceDate(session);
  const std::string& asOn = result.asOn;
  result.openingOnly = asOn < g.dtbegfyr;

  // Step 4.1 and the window come first, outside the locks.
  std::vector<ClosingStockLine> stock;
  const bool stockChanged = !result.openingOnly && (g.AUTOCLSTK || stkfeed);
  if (!result.openingOnly) stock = fbclstkf(session, stkfeed, asOn, window);

  Table& accounts = companyTable(session, "mas");
  Table& schedules = companyTable(session, "sch");
  Table& categories = companyTable(session, "stc");
  KeepPlace keepAccounts(accounts), keepSchedules(schedules), keepCategories(categories);
  // One build at a time across seats: every build takes these three locks in
  // this order and keeps them to its last write.
  TableLock lockAccounts(session, accounts);
  TableLock lockSchedules(session, schedules);
  TableLock lockCategories(session, categories);
  // The stored figures and their date change together or not at all.
  engine::Unit unit(accounts);
  Table& para = companyTable(session, "mpara");
  KeepPlace keepPara(para);
  if (para.recordCount() < kFiguresDateRecord) {
    TableLock grow(session, para);
    while (para.recordCount() < kFiguresDateRecord) para.appendBlank();
  }
  RecordLock lockDate(session, para, kFiguresDateRecord);

  if (stockChanged) {
    std::unordered_map<std::string, Amount> typed;
    for (const ClosingStockLine& l : stock) typed[l.code] = l.clstock;
    for (categories.goTop(); !categories.eof(); categories.skip()) {
      auto it = typed.find(categories.trimmed("code"));
      if (it != typed.end() && paiseOf(categories.text("clstock")) != it->second)
        categories.replace("clstock", storedValue(it->second));
    }
  }

  // The masters as they are now, under the locks.
  std::vector<Account> list;
  std::unordered_map<std::string, std::size_t> byCode;
  accounts.setOrder("");
  {
    const int fCode = accounts.fieldIndex("code"), fSch = accounts.fieldIndex("f_msch"),
              fOp = accounts.fieldIndex("opbal"), fCl = accounts.fieldIndex("clbal"),
              fAsch = accounts.fieldIndex("f_asch"), fName = accounts.fieldIndex("name"),
              fCity = accounts.fieldIndex("city"), fPfx = accounts.fieldIndex("pfx"), fAdd1 = accounts.fieldIndex("add1");
    engine::query::scanRecords(accounts, 1, [&](unsigned, const Record& r) {
      Account a;
      a.recno = r.recno();
      a.code = trim(r.raw(fCode));
      a.ownSchedule = trim(r.raw(fSch));
      a.opbal = paiseOf(r.raw(fOp));
      a.storedClbal = paiseOf(r.raw(fCl));
      a.storedSchedule = trim(r.raw(fAsch));
      a.name = trim(r.text(fName));
      a.city = trim(r.text(fCity));
      a.pfx = trim(r.text(fPfx));
      a.add1 = trim(r.text(fAdd1));
      byCode.emplace(a.code, list.size());
      list.push_back(std::move(a));
    });
  }
  std::unordered_map<std::string, Schedule> scheduleByCode;
  std::vector<std::string> scheduleOrder;
  for (schedules.setOrder(""), schedules.goTop(); !schedules.eof(); schedules.skip()) {
    Schedule s;
    s.name = schedules.trimmed("name");
    s.recno = schedules.recno();
    s.altsch = schedules.trimmed("altsch");
    s.pschtype = static_cast<int>(schedules.number("pschtype"));
    s.stored = paiseOf(schedules.text("clbal"));
    const std::string code = schedules.trimmed("code");
    auto [it, fresh] = scheduleByCode.emplace(code, s);
    if (fresh)
      scheduleOrder.push_back(code);
    else if (!s.stored.isZero())
      it->second.repeats.push_back(s.recno);
  }
  auto find = [&](const std::string& code) -> Account* {
    auto it = byCode.find(code);
    return it == byCode.end() ? nullptr : &list[it->second];
  };

  if (result.openingOnly) {
    for (Account& a : list) a.clbal = a.opbal;
  } else {
    // Closing stock: credited to each category's closing-stock account, the
    // total debited to the inventory account (set, not added).
    Paise total;
    for (const ClosingStockLine& l : stock) total += l.clstock;
    for (categories.goTop(); !categories.eof(); categories.skip())
      if (Account* a = find(categories.trimmed("f_masc"))) a->clbal += paiseOf(categories.text("clstock"));
    if (!g.cdinve.empty())
      if (Account* inv = find(trim(g.cdinve))) inv->clbal = -total;

    // Cash and bank books: the book's account holds minus its rows' sum.
    Table& books = companyTable(session, "bk");
    const auto bookSums = bookTotals(companyTable(session, "tcbl"), asOn);
    {
      KeepPlace keepBooks(books);
      for (books.goTop(); !books.eof(); books.skip()) {
        const std::string code = books.trimmed("code");
        if (code.empty() || (code[0] != 'C' && code[0] != 'B')) continue;
        Account* a = find(code + "BBB");
        if (a == nullptr) continue;
        auto it = bookSums.find(code);
        a->clbal = it == bookSums.end() ? Paise() : -it->second;
      }
    }

    // Ledger totals take the place of what the steps before put there.
    for (const auto& [code, amount] : ledgerTotals(companyTable(session, "lgr"), asOn)) {
      if (amount.isZero() || isBookAccount(code)) continue;
      if (Account* a = find(code)) {
        a->clbal = amount;
      } else {
        Account added;
        added.code = code;
        added.name = code;
        added.clbal = amount;
        byCode.emplace(code, list.size());
        list.push_back(std::move(added));
        result.addedAccounts.push_back(code);
      }
    }
    for (Account& a : list)
      if (!isBookAccount(a.code)) a.clbal += a.opbal;
  }

  // Reporting schedules and schedule totals.
  for (Account& a : list) {
    a.reportSchedule = a.ownSchedule;
    if (a.clbal.isZero()) continue;
    auto own = scheduleByCode.find(a.ownSchedule);
    if (own != scheduleByCode.end() && !own->second.altsch.empty() &&
        unusualSign(a.ownSchedule, own->second.pschtype, a.clbal))
      a.reportSchedule = own->second.altsch;
  }
  for (const Account& a : list) {
    auto s = scheduleByCode.find(a.reportSchedule);
    if (!a.reportSchedule.empty() && s != scheduleByCode.end()) s->second.total += a.clbal;
  }

  // Writes: only the rows whose stored figures differ; the result is the
  // same as rewriting every row, at a fraction of the record writes. Each
  // table's writes run as one batch under its header lock (nothing is asked
  // between them), not one lock a row.
  {
    Table::BatchAppend batchAccounts(accounts);
    for (const Account& a : list) {
      if (a.recno == 0) {
        accounts.appendRecord({{"code", Value(a.code)}, {"name", Value(a.code)}, {"clbal", storedValue(a.clbal)}});
        continue;
      }
      if (a.clbal == a.storedClbal && a.reportSchedule == a.storedSchedule) continue;
      accounts.go(a.recno);
      accounts.replace({{"clbal", storedValue(a.clbal)}, {"f_asch", Value(a.reportSchedule)}});
    }
  }
  Table::BatchAppend batchSchedules(schedules);
  for (const std::string& code : scheduleOrder) {
    const Schedule& s = scheduleByCode[code];
    for (std::uint32_t recno : s.repeats) {
      schedules.go(recno);
      schedules.replace("clbal", Value(0.0));
    }
    if (s.total == s.stored) continue;
    schedules.go(s.recno);
    schedules.replace("clbal", storedValue(s.total));
  }
  para.go(kFiguresDateRecord);
  if (para.date("date") != asOn) para.replace("date", Value::date(asOn));
  unit.commit();
  for (const Account& a : list) {
    if (a.clbal.isZero()) continue;
    TrialAccount t;
    t.code = a.code;
    t.name = a.name;
    t.city = a.city;
    t.pfx = a.pfx;
    t.add1 = a.add1;
    t.schedule = a.reportSchedule;
    if (auto s = scheduleByCode.find(a.reportSchedule); s != scheduleByCode.end()) t.scheduleName = s->second.name;
    t.balance = a.clbal;
    result.accounts.push_back(std::move(t));
  }
  return result;
}

}  // namespace orv::programs::accounts

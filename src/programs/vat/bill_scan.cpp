#include "programs/vat/bill_scan.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "engine/error.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/text.h"

namespace orv::programs::vat {

namespace {

engine::Table& open(Session& session, const char* alias) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError(std::string("table ") + alias + " is not open");
  // The whole table, as a copy of it would hold: a filter a screen left on
  // it is cleared, and rows marked deleted stay out.
  t->setFilter({});
  t->setShowDeleted(false);
  return *t;
}

int fieldOf(const engine::Table& t, const char* name) {
  const int i = t.fieldIndex(name);
  if (i < 0) throw engine::UsageError(t.name() + " has no field " + name);
  return i;
}

bool logicalByte(std::string_view raw) {
  const std::string_view t = engine::trim(raw);
  return !t.empty() && (t.front() == 'T' || t.front() == 't' || t.front() == 'Y' || t.front() == 'y');
}

constexpr const char* kAmountFields[kHeaderAmounts] = {
    "amt", "disc", "discount", "less", "schamt", "cstamt", "octamt", "incdamt",
    "addamt", "labour", "roamt", "frtamt", "lstamt", "netamt", "tdiscamt", "exduty",
};

struct Party {
  std::string name, tin;
};

}  // namespace

std::string rateText(Rate rate) {
  const bool negative = rate < 0;
  const Rate r = negative ? -rate : rate;
  std::string s = std::to_string(r / 100);
  if (const Rate part = r % 100; part != 0) {
    s += '.';
    s += static_cast<char>('0' + part / 10);
    if (part % 10 != 0) s += static_cast<char>('0' + part % 10);
  }
  return negative ? "-" + s : s;
}

bool BillScan::hasRate(Rate rate) const {
  return std::any_of(categories.begin(), categories.end(), [rate](const TaxCategory& c) { return c.rate == rate; });
}

Amount BillScan::value(const Bill& bill, const std::function<bool(const TaxCategory&)>& take) const {
  Amount sum;
  for (const CategoryTotal& t : bill.totals)
    if (take(categories[t.category])) sum += t.value;
  return sum;
}

Amount BillScan::vat(const Bill& bill, const std::function<bool(const TaxCategory&)>& take) const {
  Amount sum;
  for (const CategoryTotal& t : bill.totals)
    if (take(categories[t.category])) sum += t.vat;
  return sum;
}

std::function<bool(const TaxCategory&)> atRates(std::vector<Rate> rates) {
  return [rates = std::move(rates)](const TaxCategory& c) {
    return std::find(rates.begin(), rates.end(), c.rate) != rates.end();
  };
}

std::function<bool(const TaxCategory&)> ofKind(char letter, std::optional<Rate> rate) {
  return [letter, rate](const TaxCategory& c) { return c.kind() == letter && (!rate || c.rate == *rate); };
}

bool anyCategory(const TaxCategory&) { return true; }

std::vector<TaxCategory> taxCategories(Session& session) {
  engine::Table& stc = open(session, "stc");
  const int fCode = fieldOf(stc, "code"), fRate = fieldOf(stc, "strate");
  std::vector<TaxCategory> out;
  engine::query::scanRecords(stc, 1, [&](unsigned, const engine::Record& r) {
    TaxCategory c;
    c.code = std::string(engine::trim(r.raw(fCode)));
    // The rate to the hundredth exactly as stored: 12.50 -> 1250.
    c.rate = Amount::of(Decimal::ofStored(r.raw(fRate))).paise();
    out.push_back(std::move(c));
  });
  return out;
}

BillScan scanBills(Session& session, Side side, const Selection& sel) {
  const bool sales = side == Side::Sales;
  BillScan scan;
  scan.categories = taxCategories(session);
  std::unordered_map<std::string, std::size_t> categoryOf;
  for (std::size_t i = 0; i < scan.categories.size(); ++i) categoryOf.emplace(scan.categories[i].code, i);

  // The masters a row names: parties and book series, read once.
  std::unordered_map<std::string, Party> parties;
  {
    engine::Table& mas = open(session, "mas");
    const int fCode = fieldOf(mas, "code"), fName = fieldOf(mas, "name"), fTin = fieldOf(mas, "rstno");
    engine::query::scanRecords(mas, 1, [&](unsigned, const engine::Record& r) {
      parties.try_emplace(std::string(engine::trim(r.raw(fCode))),
                          Party{engine::trimmed(r.text(fName)), engine::trimmed(r.text(fTin))});
    });
  }
  std::unordered_map<std::string, std::string> series;
  {
    engine::Table& bk = open(session, "bk");
    const int fCode = fieldOf(bk, "code"), fSeries = fieldOf(bk, "series");
    engine::query::scanRecords(bk, 1, [&](unsigned, const engine::Record& r) {
      series.try_emplace(std::string(engine::trim(r.raw(fCode))), std::string(engine::trimRight(r.text(fSeries))));
    });
  }

  engine::Table& h = open(session, sales ? "twslh" : "tpurh");
  const int fUnq = fieldOf(h, "unq"), fDate = fieldOf(h, "date"), fBn = fieldOf(h, "bn"),
            fBook = fieldOf(h, "f_mbook"), fMas = fieldOf(h, "f_mas"), fBranch = fieldOf(h, "f_mbrnch"),
            fOut = fieldOf(h, "outofst"), fKind = fieldOf(h, "crdtype"), fName = fieldOf(h, "name"),
            fCity = fieldOf(h, "city"), fTin = fieldOf(h, "tin");
  int fAmount[kHeaderAmounts];
  for (std::size_t i = 0; i < kHeaderAmounts; ++i) fAmount[i] = fieldOf(h, kAmountFields[i]);
  const std::size_t iLst = static_cast<std::size_t>(HeaderAmount::lstamt);
  const std::size_t iNet = static_cast<std::size_t>(HeaderAmount::netamt);

  auto bookWanted = [&](std::string_view book) {
    return std::any_of(sel.books.begin(), sel.books.end(),
                       [&](const std::string& p) { return book.substr(0, p.size()) == p; });
  };
  const bool noDays = sel.from > sel.to;
  if (!noDays) {
    engine::query::scanRecords(h, 1, [&](unsigned, const engine::Record& r) {
      const std::string_view date = r.raw(fDate);
      if (date < std::string_view(sel.from) || date > std::string_view(sel.to)) return;
      const std::string_view book = engine::trim(r.raw(fBook));
      if (!bookWanted(book)) return;
      const bool out = logicalByte(r.raw(fOut));
      if (sel.state == StateChoice::WithinState && out) return;
      if (sel.state == StateChoice::OutOfState && !out) return;
      const int kind = static_cast<int>(Decimal::ofStored(r.raw(fKind)).rounded(0).units());
      if (sel.crdtype && kind != *sel.crdtype) return;
      Bill b;
      for (std::size_t i = 0; i < kHeaderAmounts; ++i) b.amounts[i] = Amount::ofStored(r.raw(fAmount[i]));
      if (sel.headerVat && b.amounts[iLst].isZero()) return;
      if (sel.netAmount && b.amounts[iNet].isZero()) return;
      b.party = std::string(engine::trim(r.raw(fMas)));
      auto party = parties.find(b.party);
      if (party != parties.end()) {
        b.partyName = party->second.name;
        b.partyTin = party->second.tin;
      }
      if (sel.partyTin && b.partyTin.empty()) return;
      b.unq = std::string(engine::trim(r.raw(fUnq)));
      b.date = std::string(date);
      b.bn = r.text(fBn);
      b.book = std::string(book);
      b.branch = std::string(engine::trim(r.raw(fBranch)));
      b.outofst = out;
      b.crdtype = kind;
      b.name = engine::trimmed(r.text(fName));
      b.city = engine::trimmed(r.text(fCity));
      b.tin = engine::trimmed(r.text(fTin));
      if (auto s = series.find(b.book); s != series.end()) b.series = s->second;
      scan.bills.push_back(std::move(b));
    });
  }

  std::unordered_map<std::string, std::size_t> billOf;
  billOf.reserve(scan.bills.size());
  for (std::size_t i = 0; i < scan.bills.size(); ++i) billOf.emplace(scan.bills[i].unq, i);
  if (!billOf.empty()) {
    engine::Table& s = open(session, sales ? "twslh2" : "tpurh2");
    const int sUnq = fieldOf(s, "unq"), sCat = fieldOf(s, "f_mstcat"), sValue = fieldOf(s, sales ? "tsale" : "tpur"),
              sVat = fieldOf(s, "lstamt");
    std::string key;
    engine::query::scanRecords(s, 1, [&](unsigned, const engine::Record& r) {
      key.assign(engine::trim(r.raw(sUnq)));
      auto bill = billOf.find(key);
      if (bill == billOf.end()) return;
      key.assign(engine::trim(r.raw(sCat)));
      auto cat = categoryOf.find(key);
      if (cat == categoryOf.end()) return;
      std::vector<CategoryTotal>& totals = scan.bills[bill->second].totals;
      auto t = std::find_if(totals.begin(), totals.end(),
                            [&](const CategoryTotal& c) { return c.category == cat->second; });
      if (t == totals.end()) t = totals.insert(totals.end(), CategoryTotal{cat->second, {}, {}});
      t->value += Amount::ofStored(r.raw(sValue));
      t->vat += Amount::ofStored(r.raw(sVat));
    });
  }

  // Date, then the bill number as stored text; VAT 07 keeps the tables'
  // record order within a date.
  if (sel.order == BillOrder::Date)
    std::stable_sort(scan.bills.begin(), scan.bills.end(), [](const Bill& a, const Bill& b) { return a.date < b.date; });
  else
    std::stable_sort(scan.bills.begin(), scan.bills.end(), [](const Bill& a, const Bill& b) {
      return a.date != b.date ? a.date < b.date : a.bn < b.bn;
    });
  return scan;
}

}  // namespace orv::programs::vat

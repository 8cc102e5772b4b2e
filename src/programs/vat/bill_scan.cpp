#include "programs/vat/bill_scan.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "engine/error.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/large_block.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::vat {

namespace {

using tables::amountOf;
using tables::bare;
using tables::fieldOf;
using tables::fitsIn;
using tables::logicalByte;
using tables::ordered;
using tables::packed;
using tables::textOf;
constexpr auto open = tables::whole;

constexpr const char* kAmountFields[kHeaderAmounts] = {
    "amt", "disc", "discount", "less", "schamt", "cstamt", "octamt", "incdamt",
    "addamt", "labour", "roamt", "frtamt", "lstamt", "netamt", "tdiscamt", "exduty", "billamt",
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
  for (const CategoryTotal& t : totalsOf(bill))
    if (take(categories[t.category])) sum += t.value;
  return sum;
}

Amount BillScan::vat(const Bill& bill, const std::function<bool(const TaxCategory&)>& take) const {
  Amount sum;
  for (const CategoryTotal& t : totalsOf(bill))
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
  const int fCode = fieldOf(stc, "code"), fRate = fieldOf(stc, "strate"), fName = fieldOf(stc, "name");
  std::vector<TaxCategory> out;
  engine::query::scanRecords(stc, 1, [&](unsigned, const engine::Record& r) {
    TaxCategory c;
    c.code = std::string(engine::trim(r.raw(fCode)));
    // The rate to the hundredth exactly as stored: 12.50 -> 1250.
    c.rate = Amount::of(Decimal::ofStored(r.raw(fRate))).paise();
    c.name = textOf(r, fName);
    out.push_back(std::move(c));
  });
  return out;
}

namespace {

// Codes to indexes, open addressing on the packed code: the lookups of a
// scan's hot loops. Codes longer than eight characters (none of the key
// fields is) go to a map of their own.
class CodeIndex {
 public:
  void reserve(std::size_t n) {
    std::size_t cap = 16;
    while (cap < n * 2) cap <<= 1;
    keys_.assign(cap, 0);
    values_.assign(cap, 0);
    mask_ = cap - 1;
  }
  // Keeps the first index of a code.
  void add(std::string_view code, std::uint32_t index) {
    if (code.size() > 8) {
      long_.try_emplace(std::string(code), index);
      return;
    }
    if (keys_.empty() || (count_ + 1) * 2 > keys_.size()) grow();
    const std::uint64_t k = packed(code);
    if (k == 0) {
      if (!hasEmpty_) hasEmpty_ = true, empty_ = index;
      return;
    }
    for (std::size_t i = slot(k);; i = (i + 1) & mask_) {
      if (keys_[i] == k) return;
      if (keys_[i] == 0) {
        keys_[i] = k;
        values_[i] = index;
        ++count_;
        return;
      }
    }
  }
  // The index of a code; -1 when absent.
  std::int64_t find(std::string_view code) const {
    if (code.size() > 8) {
      auto it = long_.find(std::string(code));
      return it == long_.end() ? -1 : static_cast<std::int64_t>(it->second);
    }
    const std::uint64_t k = packed(code);
    if (k == 0) return hasEmpty_ ? static_cast<std::int64_t>(empty_) : -1;
    if (keys_.empty()) return -1;
    for (std::size_t i = slot(k);; i = (i + 1) & mask_) {
      if (keys_[i] == k) return values_[i];
      if (keys_[i] == 0) return -1;
    }
  }

 private:
  std::size_t slot(std::uint64_t k) const { return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 20) & mask_; }
  void grow() {
    std::vector<std::uint64_t> keys = std::move(keys_);
    std::vector<std::uint32_t> values = std::move(values_);
    reserve(std::max<std::size_t>(16, count_ * 2 + 2));
    count_ = 0;
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] != 0) {
        const std::uint64_t k = keys[i];
        for (std::size_t j = slot(k);; j = (j + 1) & mask_)
          if (keys_[j] == 0) {
            keys_[j] = k;
            values_[j] = values[i];
            ++count_;
            break;
          }
      }
  }
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> values_;
  std::size_t mask_ = 0, count_ = 0;
  bool hasEmpty_ = false;
  std::uint32_t empty_ = 0;
  std::unordered_map<std::string, std::uint32_t> long_;
};

// The masters' rows a scan's bills point to.
struct Masters {
  std::vector<PartyInfo> parties;
  std::vector<std::string> series;
  CodeIndex partyOf, seriesOf;
};

const std::string kBlank;

// A note kind as stored: one digit read directly.
int kindOf(std::string_view raw) {
  const std::string_view t = bare(raw);
  if (t.size() == 1 && t[0] >= '0' && t[0] <= '9') return t[0] - '0';
  return static_cast<int>(Decimal::ofStored(t).rounded(0).units());
}

}  // namespace

std::size_t BillScan::partyCount() const {
  return masters ? static_cast<const Masters*>(masters.get())->parties.size() : 0;
}

const std::string& Bill::partyName() const { return party_ ? party_->name : kBlank; }
const std::string& Bill::partyTin() const { return party_ ? party_->tin : kBlank; }
const std::string& Bill::series() const { return series_ ? *series_ : kBlank; }

BillScan scanBills(Session& session, Side side, const Selection& sel) {
  const bool sales = side == Side::Sales;
  BillScan scan;
  scan.categories = taxCategories(session);
  CodeIndex categoryOf;
  for (std::size_t i = 0; i < scan.categories.size(); ++i)
    categoryOf.add(scan.categories[i].code, static_cast<std::uint32_t>(i));

  // The masters a row names, read once; the maps view codes the scan keeps,
  // so that a lookup with a field's bytes allocates nothing.
  auto masters = std::make_shared<Masters>();
  {
    engine::Table& mas = open(session, "mas");
    const int fCode = fieldOf(mas, "code"), fName = fieldOf(mas, "name"), fTin = fieldOf(mas, "rstno"),
              fType = fieldOf(mas, "atype");
    engine::query::scanRecords(mas, 1, [&](unsigned, const engine::Record& r) {
      const std::string_view code = bare(r.raw(fCode));
      if (masters->partyOf.find(code) >= 0) return;
      masters->partyOf.add(code, static_cast<std::uint32_t>(masters->parties.size()));
      masters->parties.push_back(PartyInfo{textOf(r, fName), textOf(r, fTin),
                                           static_cast<int>(Decimal::ofStored(r.raw(fType)).rounded(0).units()),
                                           static_cast<std::uint32_t>(masters->parties.size())});
    });
    engine::Table& bk = open(session, "bk");
    const int fBook = fieldOf(bk, "code"), fSeries = fieldOf(bk, "series");
    engine::query::scanRecords(bk, 1, [&](unsigned, const engine::Record& r) {
      const std::string_view code = bare(r.raw(fBook));
      if (masters->seriesOf.find(code) >= 0) return;
      masters->seriesOf.add(code, static_cast<std::uint32_t>(masters->series.size()));
      masters->series.emplace_back(engine::trimRight(r.text(fSeries)));
    });
  }
  scan.masters = masters;

  engine::Table& h = open(session, sales ? "twslh" : "tpurh");
  const int fUnq = fieldOf(h, "unq"), fDate = fieldOf(h, "date"), fBn = fieldOf(h, "bn"),
            fBook = fieldOf(h, "f_mbook"), fMas = fieldOf(h, "f_mas"), fBranch = fieldOf(h, "f_mbrnch"),
            fOut = fieldOf(h, "outofst"), fKind = fieldOf(h, "crdtype"), fName = fieldOf(h, "name"),
            fCity = fieldOf(h, "city"), fTin = fieldOf(h, "tin");
  for (const auto& [field, chars] : {std::pair{fUnq, kBillUnqChars}, {fDate, kBillDateChars}, {fBn, kBillNumberChars},
                                     {fBook, kBillBookChars}, {fMas, kBillCodeChars}, {fBranch, kBillCodeChars}})
    fitsIn(h, field, chars);
  int fAmount[kHeaderAmounts];
  for (std::size_t i = 0; i < kHeaderAmounts; ++i) fAmount[i] = fieldOf(h, kAmountFields[i]);
  const int fLst = fAmount[static_cast<std::size_t>(HeaderAmount::lstamt)];
  const int fNet = fAmount[static_cast<std::size_t>(HeaderAmount::netamt)];

  auto bookWanted = [&](std::string_view book) {
    for (const std::string& p : sel.books)
      if (book.size() >= p.size() && std::memcmp(book.data(), p.data(), p.size()) == 0) return true;
    return false;
  };
  const std::string_view from(sel.from), to(sel.to);
  // The tables are read in runs of records on threads of their own; each
  // run keeps its rows apart and the runs are joined in record order.
  constexpr unsigned kParts = 4;
  if (from <= to) {
    // First the kept headers by record with their order keys (the date and
    // the number as stored, as numbers that order as the bytes do), tested
    // on their stored bytes; then their order found; then each read once,
    // in record order (the reads run ahead of the scan), into its bill's
    // place.
    struct Kept {
      std::uint64_t date, bn, bnRest;
    };
    struct Part {
      std::vector<Kept> keys;
      std::vector<std::uint32_t> recnos;
    };
    tables::PerPart<Part> parts(kParts);
    const std::uint64_t first = ordered(from), last = ordered(to);
    const bool wholeDates = from.size() == 8 && to.size() == 8;
    engine::query::scanRecords(h, kParts, [&](unsigned part, const engine::Record& r) {
      const std::string_view date = r.raw(fDate);
      if (wholeDates && date.size() == 8) {
        const std::uint64_t d = ordered(date);
        if (d < first || d > last) return;
      } else if (date < from || date > to) {
        return;
      }
      if (!bookWanted(bare(r.raw(fBook)))) return;
      if (sel.state != StateChoice::Any && logicalByte(r.raw(fOut)) != (sel.state == StateChoice::OutOfState))
        return;
      if (sel.crdtype && kindOf(r.raw(fKind)) != *sel.crdtype) return;
      if (sel.headerVat && amountOf(r.raw(fLst)).isZero()) return;
      if (sel.netAmount && amountOf(r.raw(fNet)).isZero()) return;
      if (sel.partyTin) {
        const std::int64_t party = masters->partyOf.find(bare(r.raw(fMas)));
        if (party < 0 || masters->parties[static_cast<std::size_t>(party)].tin.empty()) return;
      }
      const std::string_view bn = r.raw(fBn);
      parts[part].keys.push_back({ordered(date), ordered(bn), bn.size() > 8 ? ordered(bn.substr(8)) : 0});
      parts[part].recnos.push_back(r.recno());
    });
    std::vector<Kept> keys;
    std::vector<std::uint32_t> recnos;
    {
      std::size_t n = 0;
      for (unsigned p = 0; p < kParts; ++p) n += parts[p].keys.size();
      keys.reserve(n);
      recnos.reserve(n);
      for (unsigned p = 0; p < kParts; ++p) {
        keys.insert(keys.end(), parts[p].keys.begin(), parts[p].keys.end());
        recnos.insert(recnos.end(), parts[p].recnos.begin(), parts[p].recnos.end());
        parts[p] = {};
      }
    }
    // Date, then the bill number as stored text; VAT 07 keeps the tables'
    // record order within a date. No sort at all when the table is in that
    // order already.
    const bool byNumber = sel.order == BillOrder::DateThenNumber;
    auto before = [byNumber](const Kept& a, const Kept& b) {
      if (a.date != b.date || !byNumber) return a.date < b.date;
      return a.bn != b.bn ? a.bn < b.bn : a.bnRest < b.bnRest;
    };
    std::vector<std::uint32_t> place;  // by kept record: its bill's index; empty when in order
    if (!std::is_sorted(keys.begin(), keys.end(), before)) {
      std::vector<std::uint32_t> order(keys.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
      std::stable_sort(order.begin(), order.end(),
                       [&](std::uint32_t a, std::uint32_t b) { return before(keys[a], keys[b]); });
      place.resize(order.size());
      for (std::size_t i = 0; i < order.size(); ++i) place[order[i]] = static_cast<std::uint32_t>(i);
    }
    keys = {};
    reserveLarge(scan.bills, recnos.size());
    scan.bills.resize(recnos.size());
    engine::query::visitRecords(h, recnos, kParts, [&](unsigned, std::size_t i, const engine::Record& r) {
      Bill& b = scan.bills[place.empty() ? i : place[i]];
      b.recno = r.recno();
      // The amounts lie apart in a long record: their lines are all asked
      // for first, so that they come in together rather than one by one.
      for (std::size_t a = 0; a < kHeaderAmounts; ++a) __builtin_prefetch(r.raw(fAmount[a]).data());
      for (std::size_t a = 0; a < kHeaderAmounts; ++a) b.amounts[a] = amountOf(r.raw(fAmount[a]));
      const std::string_view partyCode = bare(r.raw(fMas)), book = bare(r.raw(fBook));
      const std::int64_t party = masters->partyOf.find(partyCode);
      const PartyInfo* info = party < 0 ? nullptr : &masters->parties[static_cast<std::size_t>(party)];
      b.party_ = info;
      b.party = partyCode;
      b.unq = bare(r.raw(fUnq));
      b.date = r.raw(fDate);
      b.bn = r.raw(fBn);
      b.book = book;
      b.branch = bare(r.raw(fBranch));
      b.outofst = logicalByte(r.raw(fOut));
      b.crdtype = kindOf(r.raw(fKind));
      if (info != nullptr && (info->atype == 11 || info->atype == 12)) {
        b.name = textOf(r, fName);
        b.city = textOf(r, fCity);
        b.tin = textOf(r, fTin);
        b.storedName = r.text(fName);
      }
      if (const std::int64_t found = masters->seriesOf.find(book); found >= 0)
        b.series_ = &masters->series[static_cast<std::size_t>(found)];
    });
  }
  if (scan.bills.empty()) return scan;

  // The summary rows of the kept bills, gathered and then laid out bill by
  // bill (a counting sort on the bill, keeping record order), each bill's
  // categories summed.
  CodeIndex billOf;
  billOf.reserve(scan.bills.size());
  for (std::size_t i = 0; i < scan.bills.size(); ++i) billOf.add(scan.bills[i].unq, static_cast<std::uint32_t>(i));
  constexpr std::uint32_t kOutside = 0xFFFFFFFFu;
  struct Found {
    std::uint32_t bill, category;
    Amount value, vat;
  };
  tables::PerPart<std::vector<Found>> parts(kParts);
  // A bill's rows mostly come together: each part remembers the last key
  // it looked up.
  struct Last {
    std::string key;
    std::int64_t bill = -1;
  };
  tables::PerPart<Last> lastOf(kParts);
  engine::Table& s = open(session, sales ? "twslh2" : "tpurh2");
  const int sUnq = fieldOf(s, "unq"), sCat = fieldOf(s, "f_mstcat"), sValue = fieldOf(s, sales ? "tsale" : "tpur"),
            sVat = fieldOf(s, "lstamt");
  engine::query::scanRecords(s, kParts, [&](unsigned part, const engine::Record& r) {
    const std::string_view unq = bare(r.raw(sUnq));
    Last& last = lastOf[part];
    if (unq != last.key) {
      last.key.assign(unq);
      last.bill = billOf.find(unq);
    }
    const std::int64_t bill = last.bill;
    if (bill < 0) return;
    const std::int64_t cat = categoryOf.find(bare(r.raw(sCat)));
    // A row outside the master adds nothing; it is kept only to mark a
    // bill whose first row it is.
    parts[part].push_back({static_cast<std::uint32_t>(bill), cat < 0 ? kOutside : static_cast<std::uint32_t>(cat),
                           amountOf(r.raw(sValue)), amountOf(r.raw(sVat))});
  });
  std::vector<std::uint32_t> start(scan.bills.size() + 1, 0);
  for (unsigned p = 0; p < kParts; ++p)
    for (const Found& f : parts[p]) ++start[f.bill + 1];
  for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<Found> laid(start.back());
  {
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (unsigned p = 0; p < kParts; ++p) {
      for (const Found& f : parts[p]) laid[next[f.bill]++] = f;
      parts[p] = {};
    }
  }
  scan.totals.reserve(laid.size());
  for (std::size_t b = 0; b < scan.bills.size(); ++b) {
    Bill& bill = scan.bills[b];
    bill.first_ = static_cast<std::uint32_t>(scan.totals.size());
    for (std::uint32_t k = start[b]; k < start[b + 1]; ++k) {
      const Found& f = laid[k];
      if (f.category == kOutside) {
        if (k == start[b]) bill.firstRowOutsideMaster = true;
        bill.outsideValue += f.value;
        continue;
      }
      auto t = std::find_if(scan.totals.begin() + bill.first_, scan.totals.end(),
                            [&](const CategoryTotal& c) { return c.category == f.category; });
      if (t == scan.totals.end()) t = scan.totals.insert(scan.totals.end(), CategoryTotal{f.category, {}, {}});
      t->value += f.value;
      t->vat += f.vat;
    }
    bill.count_ = static_cast<std::uint32_t>(scan.totals.size() - bill.first_);
  }
  return scan;
}

}  // namespace orv::programs::vat

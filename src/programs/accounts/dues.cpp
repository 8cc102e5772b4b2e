#include "programs/accounts/dues.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <span>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "data/company_globals.h"
#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "lib/in_parts.h"
#include "lib/large_block.h"
#include "lib/word_map.h"
#include "programs/accounts/money.h"
#include "programs/posting/outstanding.h"

namespace orv::programs::accounts {
namespace {

using engine::Record;
using engine::Table;

std::string padded(std::string_view code, std::size_t width) {
  std::string s(code.substr(0, std::min(code.size(), width)));
  s.resize(width, ' ');
  return s;
}

// A six-character code packed for hashing (the ledger's f_mas).
std::uint64_t codeKey(std::string_view code) {
  std::uint64_t k = 0;
  for (std::size_t i = 0; i < 6; ++i) k = (k << 8) | static_cast<unsigned char>(i < code.size() ? code[i] : ' ');
  return k;
}

template <std::size_t N>
std::array<char, N> fixed(std::string_view raw) {
  std::array<char, N> a;
  a.fill(' ');
  std::memcpy(a.data(), raw.data(), std::min(raw.size(), N));
  return a;
}
template <std::size_t N>
std::string_view view(const std::array<char, N>& a) {
  return std::string_view(a.data(), N);
}

// A number field's amount: the plain stored form ("  -1234.50") read
// directly, anything else as the amount type reads it.
Amount fieldAmount(std::string_view raw) {
  // A blank field (most discounts, interest and charges) reads 0.
  if (raw.size() == 12) {
    std::uint64_t head;
    std::uint32_t tail;
    std::memcpy(&head, raw.data(), 8);
    std::memcpy(&tail, raw.data() + 8, 4);
    if (head == 0x2020202020202020ull && tail == 0x20202020u) return Amount();
  }
  std::size_t i = 0;
  while (i < raw.size() && raw[i] == ' ') ++i;
  bool negative = false;
  if (i < raw.size() && raw[i] == '-') negative = true, ++i;
  std::int64_t units = 0;
  int digits = 0, decimals = -1;
  for (; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c >= '0' && c <= '9') {
      if (++digits > 17) return Amount::ofStored(raw);
      units = units * 10 + (c - '0');
      if (decimals >= 0 && ++decimals > 2) return Amount::ofStored(raw);
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else if (c == ' ') {
      break;
    } else {
      return Amount::ofStored(raw);
    }
  }
  for (; i < raw.size(); ++i)
    if (raw[i] != ' ') return Amount::ofStored(raw);
  if (digits == 0) return i == raw.size() && !negative && decimals < 0 ? Amount() : Amount::ofStored(raw);
  for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d) units *= 10;
  return Amount::fromPaise(negative ? -units : units);
}

bool onAccount(std::string_view bn) {
  return bn.size() >= 2 && (bn[0] == 'O' || bn[0] == 'o') && (bn[1] == 'N' || bn[1] == 'n');
}

bool isTemporaryKey(std::string_view unq) { return unq.substr(0, 3) == "SIP" || unq.substr(0, 3) == "CSH"; }

// ---- what is read of the masters

struct Party {
  std::string code, name, city, agent, group, financier;
  bool outvw = false;
  int crday = 0;
  Decimal intrate;
  Amount opbal;
};

std::vector<Party> readParties(Session& session) {
  Table& mas = companyTable(session, "mas");
  const int fCode = mas.fieldIndex("code"), fName = mas.fieldIndex("name"), fCity = mas.fieldIndex("city"),
            fAgt = mas.fieldIndex("f_magt"), fAgm = mas.fieldIndex("f_magm"), fHyp = mas.fieldIndex("f_mhyp"),
            fOutvw = mas.fieldIndex("outvw"), fCrday = mas.fieldIndex("crday"), fRate = mas.fieldIndex("intrate"),
            fOp = mas.fieldIndex("opbal");
  std::vector<Party> out;
  engine::query::scanRecords(mas, 1, [&](unsigned, const Record& r) {
    Party p;
    p.code = std::string(engine::trimRight(r.raw(fCode)));
    p.name = std::string(engine::trimRight(r.raw(fName)));
    p.city = std::string(engine::trimRight(r.raw(fCity)));
    p.agent = std::string(engine::trimRight(r.raw(fAgt)));
    p.group = std::string(engine::trimRight(r.raw(fAgm)));
    p.financier = std::string(engine::trimRight(r.raw(fHyp)));
    const std::string_view outvw = engine::trim(r.raw(fOutvw));
    p.outvw = outvw == "T" || outvw == "t" || outvw == "Y" || outvw == "y";
    p.crday = static_cast<int>(Decimal::ofStored(r.raw(fCrday)).rounded(0).units());
    p.intrate = Decimal::ofStored(r.raw(fRate));
    p.opbal = Amount::ofStored(r.raw(fOp));
    out.push_back(std::move(p));
  });
  return out;
}

// The names of the ticked areas: an area selects the accounts whose city is
// its name.
std::unordered_set<std::string> areaNames(Session& session, const std::vector<std::string>& codes) {
  std::unordered_set<std::string> wanted(codes.begin(), codes.end()), names;
  Table* areas = session.workspace().byAlias("ara");
  if (areas == nullptr) return names;
  const int fCode = areas->fieldIndex("code"), fName = areas->fieldIndex("name");
  engine::query::scanRecords(*areas, 1, [&](unsigned, const Record& r) {
    if (wanted.count(std::string(engine::trim(r.raw(fCode))))) names.insert(std::string(engine::trimRight(r.raw(fName))));
  });
  return names;
}

// The parties of the first ticked filter, in the loop's order: per agent,
// area, group or financier (in the order given), its accounts by name; the
// ticked parties by name. Group precedes financier when both are ticked.
std::vector<const Party*> selectParties(Session& session, const DuesOptions& o, const std::vector<Party>& all) {
  std::vector<const Party*> byName;
  for (const Party& p : all) byName.push_back(&p);
  std::stable_sort(byName.begin(), byName.end(), [](const Party* a, const Party* b) { return a->name < b->name; });
  const bool combine = o.instsrno == "KQ1110" || o.instsrno == "KQ1114";
  std::unordered_set<std::string> groups(o.groups.begin(), o.groups.end());
  std::unordered_set<std::string> cities;
  if (o.arawise) cities = areaNames(session, o.areas);

  std::vector<const Party*> out;
  std::unordered_set<const Party*> taken;
  auto take = [&](const Party* p) {
    if (taken.insert(p).second) out.push_back(p);
  };
  auto loop = [&](const std::vector<std::string>& keys, auto member, auto extra) {
    for (const std::string& key : keys)
      for (const Party* p : byName)
        if (p->*member == key && extra(*p)) take(p);
  };
  auto any = [](const Party&) { return true; };
  if (o.agtwise) {
    loop(o.agents, &Party::agent, [&](const Party& p) {
      if (!combine) return true;
      if (o.agmwise && !groups.count(p.group)) return false;
      if (o.arawise && !cities.count(p.city)) return false;
      return true;
    });
  } else if (o.maswise) {
    std::unordered_set<std::string> ticked(o.parties.begin(), o.parties.end());
    for (const Party* p : byName)
      if (ticked.count(p->code)) take(p);
  } else if (o.arawise) {
    std::vector<std::string> names;
    {
      // The areas in the order ticked, by their names.
      Table* areas = session.workspace().byAlias("ara");
      if (areas != nullptr) {
        const int fCode = areas->fieldIndex("code"), fName = areas->fieldIndex("name");
        std::unordered_map<std::string, std::string> nameOf;
        engine::query::scanRecords(*areas, 1, [&](unsigned, const Record& r) {
          nameOf.emplace(std::string(engine::trim(r.raw(fCode))), std::string(engine::trimRight(r.raw(fName))));
        });
        for (const std::string& code : o.areas)
          if (auto it = nameOf.find(code); it != nameOf.end()) names.push_back(it->second);
      }
    }
    loop(names, &Party::city, [&](const Party& p) { return !(combine && o.agmwise) || groups.count(p.group) > 0; });
  } else if (o.agmwise) {
    loop(o.groups, &Party::group, any);
  } else if (o.hypwise) {
    loop(o.financiers, &Party::financier, any);
  }
  return out;
}

// ---- what is read of the ledger and the outstanding table

// Up to eight bytes as one number in their order (a shorter text padded
// with zero bytes, which sort first): dates and bill numbers compare as
// numbers.
std::uint64_t orderWord(std::string_view s) {
  if (s.size() >= 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data(), 8);
    return __builtin_bswap64(w);
  }
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < 8; ++i) w = (w << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return w;
}
// The eight bytes of a word made from an eight-byte field.
std::array<char, 8> wordBytes(std::uint64_t w) {
  std::array<char, 8> a;
  for (int i = 7; i >= 0; --i, w >>= 8) a[static_cast<std::size_t>(i)] = static_cast<char>(w & 0xFF);
  return a;
}

struct LedgerBit {
  std::uint64_t date = 0, duedate = 0;  // orderWords of the stored dates
  Amount amt;
  std::uint32_t recno = 0;
  std::array<char, 9> unq;
  std::array<char, 10> bn;
};

struct OlgrBit {
  std::uint64_t bndt = 0, date = 0, duedate = 0;  // orderWords of the stored dates
  std::uint64_t bnHigh = 0;   // the bill number's first eight bytes as a word
  std::uint16_t bnLow = 0;    // and its last two
  char idxkey = ' ';
  bool on = false;            // an on-account row (its bill number begins ON)
  bool dueBlank = false;      // no due date
  std::array<char, 9> unq;
  std::uint32_t recno = 0;
  Amount amt, open, bcomm;  // open: amt + disc − intr + tds + bcomm
  std::array<char, 10> bn() const {
    std::array<char, 10> a;
    const std::array<char, 8> h = wordBytes(bnHigh);
    std::memcpy(a.data(), h.data(), 8);
    a[8] = static_cast<char>(bnLow >> 8);
    a[9] = static_cast<char>(bnLow & 0xFF);
    return a;
  }
  bool sameBill(const OlgrBit& b) const { return bndt == b.bndt && bnHigh == b.bnHigh && bnLow == b.bnLow; }
};

// A row's place in bill order as three numbers and its place in the party's
// rows (record order) last: sorted on these, rows of equal place keep record
// order with no buffer as a stable sort needs, and without reaching into
// the rows for every comparison.
struct BillPlace {
  std::uint64_t bndt, bnHigh;
  std::uint32_t low;  // the bill number's last two bytes, then idxkey in char order
  std::uint32_t index;
  friend bool operator<(const BillPlace& a, const BillPlace& b) {
    if (a.bndt != b.bndt) return a.bndt < b.bndt;
    if (a.bnHigh != b.bnHigh) return a.bnHigh < b.bnHigh;
    if (a.low != b.low) return a.low < b.low;
    return a.index < b.index;
  }
};
// `rows` (pointers into `bills`, in record order) put in bill order.
void sortBills(std::vector<const OlgrBit*>& rows, std::span<const OlgrBit> bills, std::vector<BillPlace>& places) {
  places.clear();
  bool sorted = true;
  for (const OlgrBit* x : rows) {
    // A char compares signed: flipping its top bit orders it as unsigned.
    const std::uint32_t idx = static_cast<unsigned char>(x->idxkey) ^ 0x80u;
    places.push_back({x->bndt, x->bnHigh, (static_cast<std::uint32_t>(x->bnLow) << 8) | idx,
                      static_cast<std::uint32_t>(x - bills.data())});
    if (places.size() > 1 && places.back() < places[places.size() - 2]) sorted = false;
  }
  if (sorted) return;
  std::sort(places.begin(), places.end());
  for (std::size_t i = 0; i < places.size(); ++i) rows[i] = &bills[places[i].index];
}

// The first of a party's rows with each key, found by the key: an open
// table of row numbers over the rows' own key bytes, kept between parties
// of a run so that a party's look-ups allocate nothing.
class FirstOfKey {
 public:
  template <class Bit>
  void build(std::span<const Bit> rows) {
    std::size_t size = 16;
    while (size < rows.size() * 2) size *= 2;
    slots_.assign(size, kEmpty);
    mask_ = size - 1;
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
      const std::string_view key(rows[i].unq.data(), rows[i].unq.size());
      for (std::size_t at = hash(key) & mask_;; at = (at + 1) & mask_) {
        if (slots_[at] == kEmpty) {
          slots_[at] = i;
          break;
        }
        const auto& other = rows[slots_[at]].unq;
        if (std::string_view(other.data(), other.size()) == key) break;  // the first stays
      }
    }
  }
  // The row of `key` (the rows given to build), or -1.
  template <class Bit>
  long find(std::span<const Bit> rows, std::string_view key) const {
    for (std::size_t at = hash(key) & mask_;; at = (at + 1) & mask_) {
      if (slots_[at] == kEmpty) return -1;
      const auto& other = rows[slots_[at]].unq;
      if (std::string_view(other.data(), other.size()) == key) return slots_[at];
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  static std::size_t hash(std::string_view key) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
  std::vector<std::uint32_t> slots_;
  std::size_t mask_ = 0;
};

// Rows per party: read by seeks when few parties are asked for, else by one
// pass over the table in record order (a walk of a tag for every party costs
// far more than reading every row once).
constexpr std::size_t kSeekParties = 64;

// Every party's rows in one block, party by party, each party's in record
// order.
template <class Bit>
struct PartyRows {
  LargeBlock<Bit> rows;
  std::vector<std::uint32_t> start;  // a party's first row; one more than the parties
  std::span<const Bit> of(std::size_t party) const {
    return {rows.data() + start[party], rows.data() + start[party + 1]};
  }
};

// `keep(record)` is a cheap test passed before the party is looked up;
// `make(record, bit)` fills a row's bit, false to leave the row out.
template <class Bit, class Keep, class Make>
PartyRows<Bit> rowsOfParties(Table& table, const std::vector<const Party*>& parties, const char* partyTag, Keep keep,
                             Make make) {
  PartyRows<Bit> out;
  out.start.assign(parties.size() + 1, 0);
  const int fMas = table.fieldIndex("f_mas");
  if (parties.size() <= kSeekParties) {
    std::vector<Bit> rows;
    KeepPlace keepPlace(table);
    table.setOrder(partyTag);
    for (std::size_t i = 0; i < parties.size(); ++i) {
      const std::size_t first = rows.size();
      const std::string key = padded(parties[i]->code, 6);
      if (table.seek(key, engine::CompareMode::Prefix)) {
        table.scanWhile([&](const Record& r) { return r.raw(fMas) == key; },
                        [&](const Record& r) {
                          Bit b;
                          if (keep(r) && make(r, b)) rows.push_back(b);
                        });
        std::sort(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end(),
                  [](const Bit& a, const Bit& b) { return a.recno < b.recno; });
      }
      out.start[i + 1] = static_cast<std::uint32_t>(rows.size());
    }
    out.rows = LargeBlock<Bit>(rows.size());
    if (!rows.empty()) std::memcpy(out.rows.data(), rows.data(), rows.size() * sizeof(Bit));
    return out;
  }
  WordMap<std::uint32_t> index;
  index.reserve(parties.size());
  for (std::size_t i = 0; i < parties.size(); ++i)
    index.emplace(codeKey(padded(parties[i]->code, 6)), static_cast<std::uint32_t>(i));
  const unsigned parts = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  // Each part's rows in record order with their parties, and its count of
  // each party's rows; parts are runs of consecutive records, so taken in
  // turn they keep record order.
  struct Part {
    std::vector<Bit> rows;
    std::vector<std::uint32_t> party;
    std::vector<std::uint32_t> count;
  };
  std::vector<Part> partial(parts);
  const std::size_t expected = table.recordCount() / parts + 1;
  runInParts(parts, [&](unsigned p) {
    reserveLarge(partial[p].rows, expected);
    partial[p].party.reserve(expected);
    partial[p].count.assign(parties.size(), 0);
  });
  engine::query::scanRecords(table, parts, [&](unsigned part, const Record& r) {
    if (!keep(r)) return;
    const std::uint32_t* at = index.find(codeKey(r.raw(fMas)));
    if (at == nullptr) return;
    Part& p = partial[part];
    Bit b;
    if (!make(r, b)) return;
    p.rows.push_back(b);
    p.party.push_back(*at);
    ++p.count[*at];
  });
  // Where each part's rows of a party go: after the earlier parts' rows.
  std::vector<std::uint32_t> place(parties.size() * parts);
  std::uint32_t total = 0;
  for (std::size_t i = 0; i < parties.size(); ++i) {
    out.start[i] = total;
    for (unsigned p = 0; p < parts; ++p) place[i * parts + p] = total, total += partial[p].count[i];
  }
  out.start[parties.size()] = total;
  out.rows = LargeBlock<Bit>(total);
  runInParts(parts, [&](unsigned p) {
    const Part& part = partial[p];
    for (std::size_t j = 0; j < part.rows.size(); ++j) out.rows[place[part.party[j] * parts + p]++] = part.rows[j];
  });
  return out;
}

// ---- the rows of bnfile and rcfile, by where they came from

enum class From { Opening, Ledger, Pending, Olgr, OlgrOnAccount };

struct Entry {
  Amount amt;
  From from = From::Ledger;
  std::uint32_t ref = 0;  // index of the party's ledger or olgr row, or of the pending line
  bool on = false;        // its bill number begins with ON
};

// Sets the receipts against the bills, oldest first; receipts left over once
// the bills run out join the bills as negative rows carrying their own key
// and dates. Both sides hold magnitudes.
void setOff(std::vector<Entry*>& bills, std::vector<Entry*>& receipts, std::vector<Entry>& appended) {
  std::size_t bill = 0;
  for (std::size_t i = 0; i < receipts.size(); ++i) {
    Amount rest = receipts[i]->amt;
    while (!rest.isZero()) {
      if (bill >= bills.size()) {
        appended.push_back({-rest, receipts[i]->from, receipts[i]->ref, receipts[i]->on});
        for (std::size_t j = i + 1; j < receipts.size(); ++j)
          appended.push_back({-receipts[j]->amt, receipts[j]->from, receipts[j]->ref, receipts[j]->on});
        return;
      }
      if (bills[bill]->amt > rest) {
        bills[bill]->amt -= rest;
        rest = Amount();
      } else {
        rest -= bills[bill]->amt;
        bills[bill]->amt = Amount();
        ++bill;
      }
    }
  }
}

long daysBetween(const Date& later, std::string_view earlier) {
  const Date b = Date::fromStored(earlier);
  if (later.empty() || b.empty()) return 0;
  return later.daysSince(b);
}

// Stored text without trailing blanks; a blank date as "".
std::string textOf(std::string_view raw) { return std::string(engine::trimRight(raw)); }

bool plainAscii(std::string_view raw) {
  return std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::optional<DuesRefusal> checkDuesOptions(const DuesOptions& o) {
  if (Date::fromStored(o.date).empty()) return DuesRefusal{"As On Date", "As On Date is not a date"};
  if (o.crdays < 0) return DuesRefusal{"Cr. Days", "Cr. Days cannot be below zero"};
  if (o.abdue < 0) return DuesRefusal{"Above Due Days", "Above Due Days cannot be below zero"};
  if (o.ag1 < 0 || o.ag2 <= o.ag1 || o.ag3 <= o.ag2)
    return DuesRefusal{"Ageing", "Ageing days must rise from one slab to the next"};
  return std::nullopt;
}

Amount dueInterest(const Amount& amount, const Decimal& rate, long days) {
  if (days <= 0 || rate.isZero() || amount.isZero()) return Amount();
  // paise × rate units × days over 100 (percent) × 365 × 10^scale × 100
  // (paise to rupees), rounded once.
  __int128 num = static_cast<__int128>(amount.paise()) * rate.units() * days;
  __int128 den = static_cast<__int128>(100) * 365 * 100;
  for (int i = 0; i < rate.scale(); ++i) den *= 10;
  const bool negative = num < 0;
  if (negative) num = -num;
  __int128 rupees = num / den;
  if ((num % den) * 2 >= den) ++rupees;
  return Amount::rupees(static_cast<std::int64_t>(negative ? -rupees : rupees));
}

std::vector<DueRow> computeDues(Session& session, const DuesOptions& o) {
  if (auto refusal = checkDuesOptions(o)) throw std::invalid_argument(refusal->message);
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const int fctr = o.rcvbl ? -1 : 1;
  const std::string asOn = o.date;
  const std::vector<Party> all = readParties(session);
  const std::vector<const Party*> parties = selectParties(session, o, all);
  std::vector<DueRow> out;
  if (parties.empty()) return out;

  Table& lgr = companyTable(session, "lgr");
  Table& olgr = companyTable(session, "olgr");
  KeepPlace keepLedger(lgr);  // the rows' texts are read by record number
  const int lDate = lgr.fieldIndex("date"), lUnq = lgr.fieldIndex("unq"), lAmt = lgr.fieldIndex("amt"),
            lBn = lgr.fieldIndex("bn"), lDue = lgr.fieldIndex("duedate");
  // Only the parties worked out first in, first out need their ledger rows
  // (their lines, and their documents' amounts); a bill-wise party's come
  // from the outstanding table. Without such a party the ledger is not read.
  std::vector<const Party*> fromLedger;
  std::vector<std::int32_t> ledgerOf(parties.size(), -1);
  for (std::size_t i = 0; i < parties.size(); ++i)
    if (g.FIFO || !parties[i]->outvw) {
      ledgerOf[i] = static_cast<std::int32_t>(fromLedger.size());
      fromLedger.push_back(parties[i]);
    }
  auto ledgerRows = rowsOfParties<LedgerBit>(
      lgr, fromLedger, "code", [](const Record&) { return true; },
      [&](const Record& r, LedgerBit& b) {
        const std::string_view unq = r.raw(lUnq);
        if (isTemporaryKey(unq)) return false;  // another seat's or program's temporary line
        b.recno = r.recno();
        b.date = orderWord(r.raw(lDate));
        b.unq = fixed<9>(unq);
        b.bn = fixed<10>(r.raw(lBn));
        b.duedate = orderWord(r.raw(lDue));
        b.amt = fieldAmount(r.raw(lAmt));
        return true;
      });
  const int oBndt = olgr.fieldIndex("bndt"), oBn = olgr.fieldIndex("bn"), oIdx = olgr.fieldIndex("idxkey"),
            oDate = olgr.fieldIndex("date"), oDue = olgr.fieldIndex("duedate"), oUnq = olgr.fieldIndex("unq"),
            oAmt = olgr.fieldIndex("amt"), oDisc = olgr.fieldIndex("disc"), oIntr = olgr.fieldIndex("intr"),
            oTds = olgr.fieldIndex("tds"), oBcomm = olgr.fieldIndex("bcomm");
  auto olgrRows = rowsOfParties<OlgrBit>(
      olgr, parties, "date",
      // With the setting FIFO on every party is worked out from the ledger:
      // of the outstanding table only the on-account rows count.
      [&](const Record& r) { return !g.FIFO || onAccount(r.raw(oBn)); },
      [&](const Record& r, OlgrBit& b) {
        b.recno = r.recno();
        b.bndt = orderWord(r.raw(oBndt));
        const std::array<char, 10> bn = fixed<10>(r.raw(oBn));
        b.bnHigh = orderWord(std::string_view(bn.data(), 8));
        b.bnLow = static_cast<std::uint16_t>((static_cast<unsigned char>(bn[8]) << 8) | static_cast<unsigned char>(bn[9]));
        b.on = onAccount(view(bn));
        b.date = orderWord(r.raw(oDate));
        const std::string_view due = r.raw(oDue);
        b.duedate = orderWord(due);
        b.dueBlank = engine::trim(due).empty();
        b.unq = fixed<9>(r.raw(oUnq));
        const std::string_view idx = r.raw(oIdx);
        b.idxkey = idx.empty() ? ' ' : idx[0];
        b.amt = fieldAmount(r.raw(oAmt));
        b.bcomm = fieldAmount(r.raw(oBcomm));
        b.open = posting::billRowOpen(b.amt, fieldAmount(r.raw(oDisc)), fieldAmount(r.raw(oIntr)),
                                      fieldAmount(r.raw(oTds)), b.bcomm);
        return true;
      });

  // The seat's pending challans, by party.
  std::unordered_map<std::string, std::vector<std::uint32_t>> pendingOf;
  for (std::uint32_t i = 0; i < o.pending.size(); ++i)
    if (o.pending[i].date <= asOn) pendingOf[trim(o.pending[i].account)].push_back(i);

  const std::string yearStart = g.dtbegfyr;
  const Date asOnDate = Date::fromStored(asOn);
  const std::uint64_t asOnWord = orderWord(asOn);
  // An olgr row within the as-on limit: by bill date its own date; by due
  // date its due date (rows without one, the on-account rows, always). Under
  // due date the bill-wise runs apply it to their bill rows only.
  auto withinLimit = [&](const OlgrBit& b) {
    return o.bybndt ? b.date <= asOnWord : (b.dueBlank || b.duedate <= asOnWord);
  };
  auto billSide = [&](const Amount& a) { return o.rcvbl ? a.negative() : (!a.negative() && !a.isZero()); };

  std::mutex tableUse;  // the rare row read from the table by record number
  // What a run of parties reuses from one party to the next.
  struct Dated {
    std::uint64_t date;
    Amount amt;
    std::uint32_t index;
    bool pending;
    std::uint32_t place = 0;
  };
  struct Scratch {
    FirstOfKey ledger, olgr;
    std::vector<Entry> bn, rc, appended;  // bnfile, rcfile
    std::vector<Entry*> b, r;
    std::vector<Dated> dated;
    std::vector<const OlgrBit*> ordered, run;
    std::vector<std::uint32_t> challans;
    std::vector<const Entry*> considered;
    std::vector<BillPlace> places;
  };
  // A row to be made: where its amount came from, its document's amount,
  // its overdue days.
  struct Planned {
    Entry entry;
    Amount oamt;
    long days;
    std::uint32_t party;
  };
  auto duesOfParty = [&](std::size_t pi, std::vector<Planned>& out, Scratch& w) {
    const Party& party = *parties[pi];
    const std::span<const LedgerBit> lines =
        ledgerOf[pi] < 0 ? std::span<const LedgerBit>() : ledgerRows.of(static_cast<std::size_t>(ledgerOf[pi]));
    const std::span<const OlgrBit> bills = olgrRows.of(pi);
    std::vector<Entry>& bn = w.bn;
    std::vector<Entry>& rc = w.rc;
    bn.clear();
    rc.clear();
    const bool fifo = g.FIFO || !party.outvw;
    const Amount opening = party.opbal;
    auto setOffAll = [&](bool onlyOnAccount) {
      w.b.clear();
      w.r.clear();
      w.appended.clear();
      for (Entry& e : bn)
        if (!onlyOnAccount || e.on) e.amt = e.amt.magnitude(), w.b.push_back(&e);
      for (Entry& e : rc)
        if (!onlyOnAccount || e.on) e.amt = e.amt.magnitude(), w.r.push_back(&e);
      setOff(w.b, w.r, w.appended);
      for (const Entry& e : w.appended) bn.push_back(e);
    };

    if (fifo) {
      if (!opening.isZero()) (billSide(opening) ? bn : rc).push_back({opening * fctr, From::Opening, 0, false});
      // The party's lines up to the as-on date by date, rows of one date in
      // the order written, the seat's pending challans after them.
      std::vector<Dated>& dated = w.dated;
      dated.clear();
      for (std::uint32_t i = 0; i < lines.size(); ++i)
        if (lines[i].date <= asOnWord) dated.push_back({lines[i].date, lines[i].amt, i, false, 0});
      if (auto it = pendingOf.find(party.code); it != pendingOf.end())
        for (std::uint32_t i : it->second)
          dated.push_back({orderWord(o.pending[i].date), amountOf(o.pending[i].amt), i, true, 0});
      // Equal dates keep their places: the lines in record order, then the
      // pending challans as given.
      for (std::uint32_t k = 0; k < dated.size(); ++k) dated[k].place = k;
      auto byDate = [](const Dated& a, const Dated& b) { return a.date != b.date ? a.date < b.date : a.place < b.place; };
      if (!std::is_sorted(dated.begin(), dated.end(), byDate)) std::sort(dated.begin(), dated.end(), byDate);
      for (const Dated& l : dated) {
        Entry e{l.amt * fctr, l.pending ? From::Pending : From::Ledger, l.index, false};
        (billSide(l.amt) ? bn : rc).push_back(e);
      }
      setOffAll(false);
      rc.clear();
    } else {
      std::vector<const OlgrBit*>& run = w.run;
      run.clear();
      Amount sum;
      auto close = [&] {
        if (run.empty()) return;
        bn.push_back({sum * fctr, From::Olgr, static_cast<std::uint32_t>(run.front() - bills.data()), false});
        run.clear();
        sum = Amount();
      };
      std::vector<const OlgrBit*>& ordered = w.ordered;
      ordered.clear();
      if (o.bybndt) {
        for (const OlgrBit& x : bills)
          if (withinLimit(x)) ordered.push_back(&x);
        sortBills(ordered, bills, w.places);
      } else {
        // By due date a bill's settlements follow it: each run of one bill
        // is in or out by its bill row's (its first row's) due date; a bill
        // without one, and an on-account row, always counts.
        for (const OlgrBit& x : bills) ordered.push_back(&x);
        sortBills(ordered, bills, w.places);
        std::size_t kept = 0;
        const OlgrBit* billRow = nullptr;
        for (const OlgrBit* x : ordered) {
          if (x->on) {
            billRow = nullptr;
            ordered[kept++] = x;
            continue;
          }
          if (billRow == nullptr || !billRow->sameBill(*x)) billRow = x;
          if (withinLimit(*billRow)) ordered[kept++] = x;
        }
        ordered.resize(kept);
      }
      // The seat's pending challans are bills of their own, by date among
      // the party's bills: goods sent are owed whichever way the party settles.
      std::vector<std::uint32_t>& challans = w.challans;
      challans.clear();
      if (auto it = pendingOf.find(party.code); it != pendingOf.end()) challans = it->second;
      std::stable_sort(challans.begin(), challans.end(),
                       [&](std::uint32_t a, std::uint32_t b) { return o.pending[a].date < o.pending[b].date; });
      std::size_t nextChallan = 0;
      auto challansBefore = [&](std::uint64_t bndt) {
        for (; nextChallan < challans.size() && orderWord(o.pending[challans[nextChallan]].date) < bndt;
             ++nextChallan) {
          close();
          const TemporaryLine& t = o.pending[challans[nextChallan]];
          bn.push_back({amountOf(t.amt) * fctr, From::Pending, challans[nextChallan], false});
        }
      };
      for (const OlgrBit* x : ordered) {
        if (run.empty() || !run.front()->sameBill(*x)) challansBefore(x->bndt);
        if (x->on) {
          close();
          bn.push_back({Amount(), From::OlgrOnAccount, static_cast<std::uint32_t>(x - bills.data()), true});
          continue;
        }
        if (!run.empty() && !run.front()->sameBill(*x)) close();
        run.push_back(x);
        sum += x->open;
      }
      close();
      challansBefore(orderWord("99999999"));
    }

    // On-account rows of olgr, under either method, set off among themselves.
    {
      std::vector<const OlgrBit*>& ordered = w.ordered;
      ordered.clear();
      for (const OlgrBit& x : bills)
        if (x.on && withinLimit(x)) ordered.push_back(&x);
      sortBills(ordered, bills, w.places);
      for (const OlgrBit* x : ordered) {
        // The bank's commission is the firm's own charge, not the party's.
        Entry e{x->amt - x->bcomm * fctr, From::OlgrOnAccount, static_cast<std::uint32_t>(x - bills.data()), true};
        (billSide(x->amt) ? bn : rc).push_back(e);
      }
      setOffAll(true);
    }

    // Retention.
    std::vector<const Entry*>& considered = w.considered;
    considered.clear();
    Amount total;
    for (const Entry& e : bn)
      if (!e.amt.isZero() || o.allpartywithzero) considered.push_back(&e), total += e.amt;
    const bool listed =
        o.allpartywithzero || total > Amount() || (o.allParty && !total.isZero());
    if (!listed || considered.empty()) return;
    Entry summary;
    if (o.sumonly) {
      summary = *considered.back();
      summary.amt = total;
      considered.assign(1, &summary);
    }

    // The rows' figures that need the party's rows: the document's amount
    // and the days; the rows themselves are made once every party is done.
    // The first ledger row of a key, of this party (a sales invoice's party
    // row comes after its round-off, tax and sales rows), whatever its date.
    FirstOfKey& firstOfKey = w.ledger;
    bool ledgerIndexed = false;
    auto ledgerFirstAmount = [&](std::string_view unq) -> Amount {
      if (lines.size() <= 64) {
        for (const LedgerBit& l : lines)  // in record order
          if (view(l.unq) == unq) return l.amt;
        return Amount();
      }
      if (!ledgerIndexed) firstOfKey.build(lines), ledgerIndexed = true;
      const long at = firstOfKey.find(lines, unq);
      return at < 0 ? Amount() : lines[static_cast<std::size_t>(at)].amt;
    };
    // The first outstanding row of a key, of this party, whatever its date.
    FirstOfKey& firstOlgrOfKey = w.olgr;
    bool olgrIndexed = false;
    auto olgrFirstAmount = [&](std::string_view unq) -> Amount {
      if (!olgrIndexed) firstOlgrOfKey.build(bills), olgrIndexed = true;
      const long at = firstOlgrOfKey.find(bills, unq);
      return at < 0 ? Amount() : bills[static_cast<std::size_t>(at)].amt;
    };
    const int crday = o.crdayfrm ? party.crday : o.crdays;
    for (const Entry* e : considered) {
      Planned p{*e, Amount(), 0, static_cast<std::uint32_t>(pi)};
      // Days from the row's date, or its due date; a row without a due date
      // (a voucher's, a challan's) counts from its own date.
      long days = 0;
      switch (e->from) {
        case From::Opening:
          days = daysBetween(asOnDate, yearStart);
          break;
        case From::Ledger: {
          const LedgerBit& l = lines[e->ref];
          const std::array<char, 8> date = wordBytes(l.date), due = wordBytes(l.duedate);
          const bool noDue = engine::trim(view(due)).empty();
          days = daysBetween(asOnDate, o.bybndt || noDue ? view(date) : view(due));
          p.oamt = ledgerFirstAmount(view(l.unq)) * fctr;
          break;
        }
        case From::Pending: {
          const TemporaryLine& t = o.pending[e->ref];
          days = daysBetween(asOnDate, t.date);
          p.oamt = amountOf(t.amt) * fctr;
          break;
        }
        case From::Olgr:
        case From::OlgrOnAccount: {
          const OlgrBit* x = &bills[e->ref];
          const std::array<char, 8> date = wordBytes(x->date), due = wordBytes(x->duedate);
          days = daysBetween(asOnDate, o.bybndt || x->dueBlank ? view(date) : view(due));
          // The document's amount: its first row in the outstanding table
          // (for a bill, the first row of that bill: opening bills share one
          // key); a party on FIFO has its documents in the ledger.
          if (fifo)
            p.oamt = ledgerFirstAmount(view(x->unq)) * fctr;
          else if (e->from == From::Olgr && x->idxkey == ' ')
            p.oamt = x->amt * fctr;  // the run's first row is the bill's own
          else
            p.oamt = olgrFirstAmount(view(x->unq)) * fctr;
          break;
        }
      }
      if (o.odp) days -= crday;
      p.days = days;
      if (o.abdue > 0 && static_cast<int>(days) <= o.abdue) continue;
      out.push_back(p);
    }
  };

  // A planned row made: its party's and its source row's fields, its figures.
  auto makeRow = [&](const Planned& p, DueRow& row) {
    const Party& party = *parties[p.party];
    const Entry* e = &p.entry;
    row.f_mas = party.code;
    row.f_magt = party.agent;
    row.f_magm = party.group;
    row.f_mhyp = party.financier;
    row.area = party.city;
    row.amt = e->amt;
    switch (e->from) {
      case From::Opening:
        row.unq = "OPB------";
        row.bn = "Op.Bal";
        row.bndt = row.date = row.duedate = yearStart;
        break;
      case From::Ledger: {
        const LedgerBit& l = ledgerRows.of(static_cast<std::size_t>(ledgerOf[p.party]))[e->ref];
        row.unq = engine::trimRight(view(l.unq));
        // Texts of another code page are decoded as the table reads them.
        if (plainAscii(view(l.bn))) {
          row.bn = textOf(view(l.bn));
        } else {
          std::lock_guard<std::mutex> hold(tableUse);
          lgr.go(l.recno);
          row.bn = lgr.record().trimmed("bn");
        }
        const std::array<char, 8> date = wordBytes(l.date), due = wordBytes(l.duedate);
        row.date = row.bndt = view(date);
        row.duedate = engine::trimRight(view(due));
        break;
      }
      case From::Pending: {
        const TemporaryLine& t = o.pending[e->ref];
        row.unq = t.unq;
        row.date = row.bndt = t.date;
        break;
      }
      case From::Olgr:
      case From::OlgrOnAccount: {
        const OlgrBit* x = &olgrRows.of(p.party)[e->ref];
        row.unq = engine::trimRight(view(x->unq));
        const std::array<char, 10> billNo = x->bn();
        row.bn = std::string(engine::trimRight(view(billNo)));
        const std::array<char, 8> date = wordBytes(x->date), bndt = wordBytes(x->bndt), due = wordBytes(x->duedate);
        row.date = view(date);
        row.bndt = e->from == From::Olgr ? view(bndt) : row.date.view();
        row.duedate = x->dueBlank ? std::string_view() : view(due);
        break;
      }
    }
    row.unq = engine::trimRight(row.unq.view());
    if (engine::trim(row.duedate.view()).empty()) row.duedate = std::string_view();
    row.oamt = p.oamt;
    const long days = p.days;
    row.crday = o.crdayfrm ? party.crday : o.crdays;
    row.oday = static_cast<int>(days);
    row.intr = dueInterest(row.amt, party.intrate, days);
    if (days <= o.ag1)
      row.ag1 = row.amt;
    else if (days <= o.ag2)
      row.ag2 = row.amt;
    else if (days <= o.ag3)
      row.ag3 = row.amt;
    else
      row.ago = row.amt;
  };

  // Parties are independent: planned in parallel runs of parties; then
  // their rows made in place, in the selection's order, on the same threads.
  const std::size_t runs =
      parties.size() < 256 ? 1 : std::max<std::size_t>(1, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::vector<Planned>> planned(runs);
  runInParts(static_cast<unsigned>(runs), [&](unsigned r) {
    Scratch scratch;
    const std::size_t first = parties.size() * r / runs, last = parties.size() * (r + 1) / runs;
    // A party's rows are at most its lines, its outstanding rows, its
    // opening and its pending challans.
    std::size_t most = o.pending.size();
    for (std::size_t pi = first; pi < last; ++pi)
      most += olgrRows.of(pi).size() + 1 +
              (ledgerOf[pi] < 0 ? 0 : ledgerRows.of(static_cast<std::size_t>(ledgerOf[pi])).size());
    planned[r].reserve(most);
    for (std::size_t pi = first; pi < last; ++pi) duesOfParty(pi, planned[r], scratch);
  });
  std::vector<std::size_t> at(runs + 1, 0);
  for (std::size_t r = 0; r < runs; ++r) at[r + 1] = at[r] + planned[r].size();
  // Room for the rows with its pages taken at once on the threads; the rows
  // made in place (most of the cost of a vector this large is the system
  // giving it pages).
  reserveTaken(out, at[runs], static_cast<unsigned>(runs), true);
  out.resize(at[runs]);
  runInParts(static_cast<unsigned>(runs), [&](unsigned r) {
    for (std::size_t k = 0; k < planned[r].size(); ++k) makeRow(planned[r][k], out[at[r] + k]);
  });
  return out;
}

std::vector<DuesFilter> filtersClearedBy(DuesFilter changed, const std::string& instsrno) {
  using F = DuesFilter;
  const bool combine = instsrno == "KQ1110" || instsrno == "KQ1114";
  switch (changed) {
    case F::Party:
      return {F::Group, F::Area, F::Agent};
    case F::Agent:
      return combine ? std::vector<F>{F::Party} : std::vector<F>{F::Party, F::Group, F::Area};
    case F::Group:
      return combine ? std::vector<F>{F::Party} : std::vector<F>{F::Party, F::Area, F::Agent};
    case F::Area:
    case F::Hyp:
      return combine ? std::vector<F>{F::Party} : std::vector<F>{F::Party, F::Group, F::Agent};
  }
  return {};
}

TemporaryLines pendingChallanLines(Session& session) {
  TemporaryLines out;
  Table* challans = session.workspace().byAlias("topenh");
  if (challans == nullptr) return out;
  const int fBunq = challans->fieldIndex("bunq"), fMas = challans->fieldIndex("f_mas"),
            fDate = challans->fieldIndex("date"), fUnq = challans->fieldIndex("unq"),
            fNet = challans->fieldIndex("netamt"), fPsno = challans->fieldIndex("psno");
  const std::string branch = session.globals().branchcode;
  engine::query::scanRecords(*challans, 1, [&](unsigned, const Record& r) {
    if (!engine::trim(r.raw(fBunq)).empty()) return;
    TemporaryLine l;
    l.account = std::string(engine::trimRight(r.raw(fMas)));
    l.date = std::string(r.raw(fDate));
    l.unq = "SIP" + std::string(engine::trimRight(r.raw(fUnq)));
    l.amt = -Amount::ofStored(r.raw(fNet));
    l.desa = "CHALLAN NO. :" + std::string(engine::trim(r.text(fPsno)));
    l.branch = branch;
    out.push_back(std::move(l));
  });
  return out;
}

namespace {

// What the given dues read of a line, whichever form it is handed in.
struct GivenView {
  std::string_view account, date, bn, unq, duedate;
  Amount amt;
};
GivenView viewOf(const GivenDueLine& l) { return {l.account, l.date, l.bn, l.unq, l.duedate, l.amt}; }
GivenView viewOf(const GivenDueRow& l) { return {l.f_mas.view(), l.date.view(), l.bn.view(), {}, {}, l.amt}; }

template <class Line>
std::vector<DueRow> givenDues(Session& session, const DuesOptions& o, const std::vector<Line>& lines) {
  if (auto refusal = checkDuesOptions(o)) throw std::invalid_argument(refusal->message);
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const int fctr = o.rcvbl ? -1 : 1;
  const std::vector<Party> all = readParties(session);
  const std::vector<const Party*> parties = selectParties(session, o, all);
  std::vector<DueRow> out;
  if (parties.empty()) return out;
  // A party's lines, in the order given; one look-up a run of one party's.
  std::unordered_map<std::string_view, std::vector<std::uint32_t>> linesOf;
  {
    std::string_view last;
    std::vector<std::uint32_t>* of = nullptr;
    for (std::uint32_t i = 0; i < lines.size(); ++i) {
      const std::string_view account = engine::trimRight(viewOf(lines[i]).account);
      if (of == nullptr || account != last) of = &linesOf[account], last = account;
      of->push_back(i);
    }
  }
  static const std::vector<std::uint32_t> none;
  std::vector<const std::vector<std::uint32_t>*> linesOfParty(parties.size(), &none);
  for (std::size_t p = 0; p < parties.size(); ++p)
    if (const auto found = linesOf.find(parties[p]->code); found != linesOf.end()) linesOfParty[p] = &found->second;
  auto billSide = [&](const Amount& a) { return o.rcvbl ? a.negative() : (!a.negative() && !a.isZero()); };
  const Date asOnDate = Date::fromStored(o.date);

  // The parties [first, last) into `rows`.
  auto duesOf = [&](std::size_t first, std::size_t last, std::vector<DueRow>& rows) {
    // Rows of one date mostly come together: their days are counted once.
    FixedText<8> lastDate;
    long lastDays = 0;
    bool dated = false;
    auto daysTo = [&](const FixedText<8>& date) {
      if (!dated || date != lastDate) lastDays = daysBetween(asOnDate, date.view()), lastDate = date, dated = true;
      return lastDays;
    };
    std::vector<Entry> bn, rc;
    std::vector<Entry*> b, r;
    std::vector<Entry> appended;
    std::vector<const Entry*> considered;
    for (std::size_t pi = first; pi < last; ++pi) {
      const Party& party = *parties[pi];
      // From::Ledger stands for a given line here; `ref` indexes `lines`.
      bn.clear();
      rc.clear();
      if (!party.opbal.isZero())
        (billSide(party.opbal) ? bn : rc).push_back({party.opbal * fctr, From::Opening, 0, false});
      for (std::uint32_t i : *linesOfParty[pi]) {
        const Amount amt = viewOf(lines[i]).amt;
        (billSide(amt) ? bn : rc).push_back({amt * fctr, From::Ledger, i, false});
      }
      for (Entry& e : bn) e.amt = e.amt.magnitude();
      for (Entry& e : rc) e.amt = e.amt.magnitude();
      b.clear();
      r.clear();
      for (Entry& e : bn) b.push_back(&e);
      for (Entry& e : rc) r.push_back(&e);
      appended.clear();
      setOff(b, r, appended);
      for (Entry& e : appended) bn.push_back(e);

      considered.clear();
      Amount total;
      for (const Entry& e : bn)
        if (!e.amt.isZero() || o.allpartywithzero) considered.push_back(&e), total += e.amt;
      const bool listed = o.allpartywithzero || total > Amount() || (o.allParty && !total.isZero());
      if (!listed || considered.empty()) continue;
      Entry summary;
      if (o.sumonly) {
        summary = *considered.back();
        summary.amt = total;
        considered.assign(1, &summary);
      }
      // What every row of the party carries.
      DueRow model;
      model.f_mas = party.code;
      model.f_magt = party.agent;
      model.f_magm = party.group;
      model.f_mhyp = party.financier;
      model.area = party.city;
      model.crday = o.crdayfrm ? party.crday : o.crdays;
      for (const Entry* e : considered) {
        DueRow row = model;
        row.amt = e->amt;
        if (e->from == From::Opening) {
          row.unq = "OPB------";
          row.bn = "Op.Bal";
          row.bndt = row.date = row.duedate = g.dtbegfyr;
        } else {
          const GivenView l = viewOf(lines[e->ref]);
          row.unq = engine::trimRight(l.unq);
          row.bn = engine::trimRight(l.bn);
          row.date = row.bndt = l.date;
          row.duedate = engine::trim(l.duedate).empty() ? std::string_view() : l.duedate;
        }
        row.oamt = row.amt;
        long days = daysTo(row.date);
        if (o.odp) days -= row.crday;
        row.oday = static_cast<int>(days);
        row.intr = dueInterest(row.amt, party.intrate, days);
        if (days <= o.ag1)
          row.ag1 = row.amt;
        else if (days <= o.ag2)
          row.ag2 = row.amt;
        else if (days <= o.ag3)
          row.ag3 = row.amt;
        else
          row.ago = row.amt;
        if (o.abdue > 0 && row.oday <= o.abdue) continue;
        rows.push_back(std::move(row));
      }
    }
  };
  // Parties are independent: many lines are worked out in runs of parties
  // of about as many lines each, on threads of their own, their rows joined
  // in the selection's order.
  constexpr std::size_t kLinesPerRun = 50000;
  const std::size_t runs = std::min<std::size_t>(
      {parties.size(), std::max<std::size_t>(1, lines.size() / kLinesPerRun),
       std::max<std::size_t>(1, std::min(8u, std::thread::hardware_concurrency()))});
  std::vector<std::size_t> bounds{0};
  {
    std::size_t taken = 0;
    for (std::size_t p = 0; p < parties.size() && bounds.size() < runs; ++p) {
      taken += linesOfParty[p]->size() + 1;
      if (taken * runs >= (lines.size() + parties.size()) * bounds.size()) bounds.push_back(p + 1);
    }
    bounds.push_back(parties.size());
  }
  std::vector<std::vector<DueRow>> partial(bounds.size() - 1);
  runInParts(static_cast<unsigned>(partial.size()), [&](unsigned r) {
    std::size_t expected = 0;
    for (std::size_t p = bounds[r]; p < bounds[r + 1]; ++p) expected += linesOfParty[p]->size() + 1;
    reserveLarge(partial[r], expected);
    duesOf(bounds[r], bounds[r + 1], partial[r]);
  });
  if (partial.size() == 1) return std::move(partial[0]);
  std::size_t total = 0;
  for (const auto& p : partial) total += p.size();
  reserveLarge(out, total);
  for (auto& p : partial) std::move(p.begin(), p.end(), std::back_inserter(out));
  return out;
}

}  // namespace

std::vector<DueRow> computeGivenDues(Session& session, const DuesOptions& o, const std::vector<GivenDueLine>& lines) {
  return givenDues(session, o, lines);
}

std::vector<DueRow> computeGivenDues(Session& session, const DuesOptions& o, const std::vector<GivenDueRow>& lines) {
  return givenDues(session, o, lines);
}

}  // namespace orv::programs::accounts

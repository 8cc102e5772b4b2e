/*
 * Builds the dealer text and TIN that bills are totalled by, sums and sorts rows on that pair, and
 * decides which bills, purchase books and tax categories a form takes. The four key builders cut
 * names and cities differently, but all finish in keyOf, which gives both parts a fixed width so
 * that groupDealers can compare plain bytes. Only dealerParties and purchaseBooks read tables
 * through the session; the other functions work from their arguments alone.
 */
#include "programs/vat/dealer_list.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "engine/error.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/text.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::vat {

namespace {

using tables::fieldOf;
using tables::logicalByte;
using tables::textOf;
constexpr auto whole = tables::whole;

// The byte length of the first n characters of UTF-8 text.
std::size_t bytesOf(std::string_view s, std::size_t n) {
  // Each turn takes one byte and then the continuation bytes (10xxxxxx) behind it, so a cut never
  // splits a character: for "é1" and n = 1 the result is 2. A text shorter than n gives its whole
  // size.
  std::size_t i = 0;
  for (std::size_t chars = 0; i < s.size() && chars < n; ++chars) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

std::size_t charsOf(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

bool blank(std::string_view s) { return engine::trim(s).empty(); }

DealerKey keyOf(std::string_view name, std::string_view tin) {
  // The longest text built here is 30 + 1 + 15 = 46 characters, under the 50 of the key, so this
  // step only pads and cuts nothing off.
  return DealerKey{paddedTo(name, kDealerNameChars), paddedTo(tin, kDealerTinChars)};
}

}  // namespace

std::string_view withoutLeadingBlanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string firstChars(std::string_view s, std::size_t n) { return std::string(s.substr(0, bytesOf(s, n))); }

std::string paddedTo(std::string_view s, std::size_t n) {
  std::string out = firstChars(s, n);
  // firstChars has already cut to n characters, so the subtraction cannot go below zero. The count
  // is in characters, so the byte length can exceed n.
  out.append(n - charsOf(out), ' ');
  return out;
}

std::unordered_map<std::string, DealerParty> dealerParties(Session& session) {
  engine::Table& mas = whole(session, "mas");
  const int fCode = fieldOf(mas, "code"), fName = fieldOf(mas, "name"), fCity = fieldOf(mas, "city"),
            fTin = fieldOf(mas, "rstno"), fType = fieldOf(mas, "atype"), fOut = fieldOf(mas, "outofstat"),
            fDealer = fieldOf(mas, "vatdealer");
  std::unordered_map<std::string, DealerParty> out;
  engine::query::scanRecords(mas, 1, [&](unsigned, const engine::Record& r) {
    std::string code(engine::trim(r.raw(fCode)));
    if (out.count(code) != 0) return;  // the first row of a code, as a seek finds it
    DealerParty p;
    p.name = r.text(fName);
    p.city = r.text(fCity);
    p.rstno = r.text(fTin);
    // Once rounded to no decimals, the units are the whole number itself.
    p.atype = static_cast<int>(Decimal::ofStored(r.raw(fType)).rounded(0).units());
    p.outofstat = logicalByte(r.raw(fOut));
    p.vatdealer = logicalByte(r.raw(fDealer));
    out.emplace(std::move(code), std::move(p));
  });
  return out;
}

// The name is cut but not padded, so the city's position follows the length of the name given: a
// name of 10 characters puts the city at the 12th, one of 30 or more at the 32nd. Two bills that
// differ in this way get separate rows.
DealerKey vat07aDealer(const DealerSource& s) {
  if (s.atype == 12 && !blank(s.billName))
    return keyOf(firstChars(withoutLeadingBlanks(s.billName), 30) + " " +
                     firstChars(withoutLeadingBlanks(s.billCity), 15),
                 firstChars(withoutLeadingBlanks(s.billTin), 11));
  return keyOf(firstChars(s.partyName, 28) + " " + firstChars(withoutLeadingBlanks(s.partyCity), 15),
               firstChars(s.partyTin, 11));
}

// Leading blanks stay in the key here, so " ABC" and "ABC" are two suppliers.
DealerKey vat07newSupplier(const DealerSource& s) {
  if (s.atype == 12 && !blank(s.billName)) return keyOf(firstChars(s.billName, 28), firstChars(s.billTin, 11));
  return keyOf(firstChars(s.partyName, 28), firstChars(s.partyTin, 11));
}

DealerKey vat08aBuyer(const DealerSource& s) {
  if (s.atype == 11 && !blank(s.billName))
    return keyOf(firstChars(withoutLeadingBlanks(s.billName), 30), firstChars(withoutLeadingBlanks(s.billTin), 11));
  return keyOf(firstChars(s.partyName, 28), firstChars(s.partyTin, 11));
}

DealerKey vat07a140714Dealer(const DealerSource& s) {
  // Padding the name fixes where the city starts, at the 32nd character here and at the 30th for a
  // party, whatever the length of the name.
  if (s.atype == 12 && !blank(s.billName))
    return keyOf(paddedTo(withoutLeadingBlanks(s.billName), 30) + " " +
                     firstChars(withoutLeadingBlanks(s.billCity), 15),
                 firstChars(withoutLeadingBlanks(s.billTin), 11));
  return keyOf(paddedTo(s.partyName, 28) + " " + firstChars(withoutLeadingBlanks(s.partyCity), 15),
               firstChars(s.partyTin, 11));
}

std::vector<DealerRow> groupDealers(std::vector<DealerRow> rows) {
  // Rows of one text and TIN are summed into the first of them (found by a
  // hash of the two, the texts compared on a match); then the distinct
  // rows are sorted, far fewer than the rows.
  std::vector<DealerRow> out;
  std::unordered_map<std::size_t, std::uint32_t> headOf;  // hash -> first row of its chain
  std::vector<std::uint32_t> next;                         // the chain, by row of `out`
  // Room for one distinct dealer in four rows; this is only a starting size, and the map grows if
  // there are more.
  headOf.reserve(rows.size() / 4 + 16);
  const std::hash<std::string_view> hash;
  for (DealerRow& r : rows) {
    const std::size_t h = hash(r.key.name) * 31 + hash(r.key.tin);
    // The index stored is the place this row will take in `out`, so nothing may be pushed between
    // this line and the push that ends the loop body.
    auto [it, added] = headOf.try_emplace(h, static_cast<std::uint32_t>(out.size()));
    if (!added) {
      std::uint32_t i = it->second;
      for (;;) {
        DealerRow& o = out[i];
        if (o.key.name == r.key.name && o.key.tin == r.key.tin) {
          o.value += r.value;
          o.vat += r.vat;
          break;
        }
        // UINT32_MAX ends a chain. If rows 0 and 5 share a hash but not a text, next[0] becomes 5
        // and next[5] the end mark. `next` and `out` must grow together, and `o` is not used after
        // the push, which can move the rows.
        if (next[i] == UINT32_MAX) {
          next[i] = static_cast<std::uint32_t>(out.size());
          next.push_back(UINT32_MAX);
          out.push_back(std::move(r));
          break;
        }
        i = next[i];
      }
      continue;
    }
    next.push_back(UINT32_MAX);
    out.push_back(std::move(r));
  }
  std::sort(out.begin(), out.end(), [](const DealerRow& a, const DealerRow& b) {
    const int n = a.key.name.compare(b.key.name);
    // No two rows have equal keys by now, so an unstable sort still gives one fixed order.
    return n != 0 ? n < 0 : a.key.tin < b.key.tin;
  });
  return out;
}

bool vat07aKeeps(PurchaseType type, bool billOutOfState, bool partyOutOfState) {
  switch (type) {
    case PurchaseType::WithinState: return !billOutOfState && !partyOutOfState;
    case PurchaseType::OutOfState: return billOutOfState || partyOutOfState;
    case PurchaseType::All: return true;
  }
  return false;
}

bool vat07a140714Keeps(PurchaseType type, InputCredit credit, bool partyOutOfState, bool vatdealer) {
  switch (type) {
    case PurchaseType::WithinState:
      return !partyOutOfState && (credit == InputCredit::Allowed ? vatdealer : !vatdealer);
    case PurchaseType::OutOfState: return partyOutOfState;
    case PurchaseType::All: return true;
  }
  return false;
}

bool isPurchaseBookCode(std::string_view code) {
  // The length is tested first, so that a code of one character is not read past its end.
  return code.size() >= 2 && code[0] == 'P' && code[1] >= '0' && code[1] <= '5';
}

std::vector<std::string> purchaseBooks(Session& session, GoodsKind kind) {
  engine::Table& bk = whole(session, "bk");
  const int fCode = fieldOf(bk, "code"), fCapital = fieldOf(bk, "prdmfg");
  std::vector<std::string> out;
  engine::query::scanRecords(bk, 1, [&](unsigned, const engine::Record& r) {
    const std::string_view code = engine::trim(r.raw(fCode));
    if (!isPurchaseBookCode(code)) return;
    const bool capital = logicalByte(r.raw(fCapital));
    if (kind == GoodsKind::OtherThanCapital && capital) return;
    if (kind == GoodsKind::Capital && !capital) return;
    // The code is a view into the record, so the list takes its own copy, and a repeated code
    // keeps its first place.
    if (std::find(out.begin(), out.end(), code) == out.end()) out.emplace_back(code);
  });
  return out;
}

Amount labourAmount(const Bill& bill) {
  return bill.header(HeaderAmount::addamt) - bill.header(HeaderAmount::less) + bill.header(HeaderAmount::labour) -
         bill.header(HeaderAmount::discount);
}

std::optional<std::size_t> labourTarget(std::span<const CategoryTotal> totals,
                                        const std::vector<TaxCategory>& categories) {
  // Totals of zero value count here too: a zero T total beside a free total of 500 makes this
  // true, the free one is then passed over, and no target is found. Each `category` must be a
  // valid index into `categories`, as none is checked.
  const bool someNotFree = std::any_of(totals.begin(), totals.end(),
                                       [&](const CategoryTotal& t) { return categories[t.category].kind() != 'F'; });
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < totals.size(); ++i) {
    const TaxCategory& c = categories[totals[i].category];
    if (totals[i].value.isZero()) continue;
    if (someNotFree && c.kind() != 'T') continue;
    // The strict comparison keeps the earlier total when two have the same code.
    if (!best || c.code < categories[totals[*best].category].code) best = i;
  }
  return best;
}

}  // namespace orv::programs::vat

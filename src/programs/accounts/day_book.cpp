#include "programs/accounts/day_book.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>

#include "data/company_globals.h"
#include "engine/error.h"
#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "lib/in_parts.h"
#include "lib/large_block.h"
#include "lib/word_map.h"
#include "programs/accounts/stored_paise.h"
#include "programs/posting/stored_figures.h"

namespace orv::programs::accounts {
namespace {

struct MasterRow {
  std::string name, add1, add2, city;
};
using Masters = std::unordered_map<std::string, MasterRow>;

Masters readMasters(Session& session) {
  Masters out;
  engine::Table& mas = companyTable(session, "mas");
  KeepPlace keep(mas);
  mas.setOrder("");
  for (mas.goTop(); !mas.eof(); mas.skip()) {
    const engine::Record r = mas.record();
    out.emplace(r.trimmed("code"), MasterRow{r.trimmed("name"), r.trimmed("add1"), r.trimmed("add2"),
                                             r.trimmed("city")});
  }
  return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The first byte of a text is `c` (the scans' test of a book, with no call).
bool firstIs(std::string_view text, char c) { return !text.empty() && text.front() == c; }

// A field of at most eight bytes as a number whose order is the bytes'
// order (shorter texts first, as std::string compares them).
std::uint64_t orderWord(std::string_view bytes) {
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < 8; ++i)
    w = (w << 8) | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
  return w;
}

// A trimmed code of at most seven bytes as a number, its length in the top
// byte: equal numbers are equal codes.
std::uint64_t codeWord(std::string_view code) {
  std::uint64_t w = 0;
  for (char c : code) w = (w << 8) | static_cast<unsigned char>(c);
  return w | (static_cast<std::uint64_t>(code.size()) << 56);
}

// A whole number as stored (blanks around, a sign); the general reader for
// anything else.
long wholeNumber(const engine::Record& r, int field) {
  std::string_view t = engine::trim(r.raw(field));
  bool negative = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || t.size() > 18) return static_cast<long>(r.number(field));
  long n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return static_cast<long>(r.number(field));
    n = n * 10 + (c - '0');
  }
  return negative ? -n : n;
}

// One cash-book or journal line as the builder needs it: fixed bytes, no
// text built.
struct BookLine {
  std::uint64_t date = 0, unq = 0;  // order words of the stored bytes
  std::uint32_t account = 0;        // the account's entry in the builder's code list
  std::uint32_t book = 0;           // the book's entry in the same list (its own code)
  std::uint32_t text = 0;           // where its part's bytes hold its date, then its voucher key
  std::uint32_t day = 0;            // its date's place among the period's dates
  std::uint8_t part = 0, unqWidth = 0;
  long vn = 0;
  std::int64_t amt = 0, disc = 0, tds = 0, intrs = 0;
};

// Every code the rows name (accounts, books, a book's own "BBB" account),
// once: its code, its name as shown and the name's rank in the lists'
// order.
struct Code {
  std::string code;
  const std::string* name = nullptr;  // the master's name, or the code itself
  std::uint32_t rank = 0;
  std::string_view shown;  // *name, once the codes are complete
};

// What the rows' texts point into, kept by the day book.
struct Texts {
  Masters masters;
  std::vector<Code> codes;
  std::vector<std::vector<char>> bytes;  // each part's dates and voucher keys
};

bool isCashBookAccount(std::string_view account) {
  if (!firstIs(account, 'C')) return false;
  while (!account.empty() && account.back() == ' ') account.remove_suffix(1);
  const std::size_t n = account.size();
  return n >= 3 && account[n - 3] == 'B' && account[n - 2] == 'B' && account[n - 1] == 'B';
}

}  // namespace

std::string voucherNumberText(long vn) {
  std::string digits = std::to_string(vn);
  if (digits.size() > 6) return "******";
  return std::string(6 - digits.size(), ' ') + digits;
}

DayBook dayBook(Session& session, const std::string& from, const std::string& to) {
  DayBook out;
  auto texts = std::make_shared<Texts>();
  texts->masters = readMasters(session);
  const Masters& masters = texts->masters;

  // The scans look codes up in a read-only map of the master; a code the
  // master lacks is kept by the part that met it and entered after the
  // scans.
  std::vector<Code>& codes = texts->codes;
  WordMap<std::uint32_t> known;
  known.reserve(masters.size() + 16);
  codes.reserve(masters.size() + 64);
  for (const auto& [code, row] : masters) {
    // A code longer than any field the rows name it by is found only by a setting.
    if (code.size() <= 7) known.emplace(codeWord(code), static_cast<std::uint32_t>(codes.size()));
    codes.push_back({code, &row.name, 0, {}});
  }
  constexpr std::uint32_t kUnknownBit = 0x80000000u;
  struct alignas(64) Part {  // each part on cache lines of its own: the threads write their parts on every row
    std::int64_t opening = 0;
    std::vector<BookLine> cash, bank, journal;
    std::vector<char> bytes;           // the lines' dates and voucher keys
    std::vector<std::string> unknown;  // codes this part met that the master lacks
    WordMap<std::uint32_t> unknownAt;
    std::vector<std::uint64_t> dates;  // the dates this part's lines carry, as met
    WordMap<std::uint32_t> dateAt;
    std::uint32_t lastDay = 0;  // the entry of the date last met (rows come by date, mostly)
    std::uint64_t lastBook = 0;  // the cash-book line's book last met (codeWord; never 0 for a book), and its entry
    std::uint32_t lastBookAt = 0;
  };
  auto codeOf = [&](Part& p, std::string_view code) -> std::uint32_t {
    const std::uint64_t w = codeWord(code);
    if (const std::uint32_t* at = known.find(w)) return *at;
    const auto [at, added] = p.unknownAt.emplace(w, static_cast<std::uint32_t>(p.unknown.size()));
    if (added) p.unknown.emplace_back(code);
    return kUnknownBit | *at;
  };
  // A line's date (eight bytes, as checked) and voucher key kept in its
  // part's bytes; its day is the date's entry among the part's dates until
  // the dates are ranked.
  auto hold = [](Part& p, unsigned part, BookLine& l, std::string_view date, std::string_view unq) {
    l.date = orderWord(date);
    l.unq = orderWord(unq);
    l.text = static_cast<std::uint32_t>(p.bytes.size());
    l.part = static_cast<std::uint8_t>(part);
    l.unqWidth = static_cast<std::uint8_t>(unq.size());
    const std::size_t at = p.bytes.size();
    p.bytes.resize(at + date.size() + unq.size());
    std::memcpy(p.bytes.data() + at, date.data(), date.size());
    std::memcpy(p.bytes.data() + at + date.size(), unq.data(), unq.size());
    if (p.dates.empty() || p.dates[p.lastDay] != l.date) {
      const auto [day, added] = p.dateAt.emplace(l.date, static_cast<std::uint32_t>(p.dates.size()));
      if (added) p.dates.push_back(l.date);
      p.lastDay = *day;
    }
    l.day = p.lastDay;
  };
  auto checkWidth = [](engine::Table& t, int field, std::size_t most) {
    if (static_cast<std::size_t>(t.fields()[field].width) > most)
      throw engine::UsageError(t.name() + ": field " + t.fields()[field].name + " is wider than the day book reads");
  };
  // The period's bounds: a date of eight bytes against bounds of eight is
  // compared as one number (the same order as the texts').
  const bool wordDates = from.size() == 8 && to.size() == 8;
  const std::uint64_t fromWord = orderWord(from), toWord = orderWord(to);
  auto beforeFrom = [&](std::string_view date) {
    return wordDates && date.size() == 8 ? orderWord(date) < fromWord : date < from;
  };
  auto afterTo = [&](std::string_view date) { return wordDates && date.size() == 8 ? orderWord(date) > toWord : date > to; };
  constexpr unsigned kParts = 4;
  std::vector<Part> parts(kParts);
  {
    // Room for the lines at once: a part holds at most its share of the
    // cash book and, of a small journal, all of it.
    const std::size_t cashRows = companyTable(session, "tcbl").recordCount() / kParts + 16;
    const std::size_t journalRows = companyTable(session, "tjll").recordCount() + 16;
    for (Part& p : parts) {
      p.cash.reserve(cashRows);
      p.journal.reserve(journalRows);
      p.bytes.reserve((cashRows + journalRows) * 16);
    }
  }
  {
    // One pass over the table in parts, record order kept: the raw bytes
    // choose the rows, only the period's rows are decoded.
    engine::Table& tcbl = companyTable(session, "tcbl");
    KeepPlace keep(tcbl);
    tcbl.setOrder("");
    const int fBook = tcbl.fieldIndex("f_mbook"), fMas = tcbl.fieldIndex("f_mas"), fDate = tcbl.fieldIndex("date"),
              fUnq = tcbl.fieldIndex("unq"), fVn = tcbl.fieldIndex("vn"), fAmt = tcbl.fieldIndex("amt"),
              fDisc = tcbl.fieldIndex("disc"), fTds = tcbl.fieldIndex("tds"), fIntrs = tcbl.fieldIndex("intrs");
    if (std::min({fBook, fMas, fDate, fUnq, fVn, fAmt, fDisc, fTds, fIntrs}) < 0)
      throw engine::UsageError("tcbl lacks a field of the day book");
    checkWidth(tcbl, fBook, 4);  // its "BBB" account is a code of seven bytes at most
    checkWidth(tcbl, fMas, 7);
    checkWidth(tcbl, fDate, 8);
    checkWidth(tcbl, fUnq, 8);
    engine::query::scanRecords(tcbl, kParts, [&](unsigned part, const engine::Record& r) {
      Part& p = parts[part];
      const std::string_view book = engine::trim(r.raw(fBook));
      const std::string_view date = r.raw(fDate);
      const bool isCash = firstIs(book, 'C');
      const bool early = beforeFrom(date);
      if (isCash && early) {
        p.opening += storedPaise(r.raw(fAmt));
        return;
      }
      if (early || afterTo(date)) return;
      if (!isCash && !firstIs(book, 'B')) return;
      const std::string_view account = engine::trim(r.raw(fMas));
      // A contra between a cash and a bank book shows once, through the
      // cash book's line: the bank book's line against the cash book is
      // left out.
      if (!isCash && isCashBookAccount(account)) return;
      BookLine& l = (isCash ? p.cash : p.bank).emplace_back();
      hold(p, part, l, date, r.raw(fUnq));
      l.account = codeOf(p, account);
      if (const std::uint64_t w = codeWord(book); w != p.lastBook) {  // a book's lines come together, mostly
        p.lastBook = w;
        p.lastBookAt = codeOf(p, book);
      }
      l.book = p.lastBookAt;
      l.vn = wholeNumber(r, fVn);
      l.amt = storedPaise(r.raw(fAmt));
      l.disc = storedPaise(r.raw(fDisc));
      l.tds = storedPaise(r.raw(fTds));
      l.intrs = storedPaise(r.raw(fIntrs));
    });
  }
  {
    engine::Table& tjll = companyTable(session, "tjll");
    KeepPlace keep(tjll);
    tjll.setOrder("");
    const int fBook = tjll.fieldIndex("f_mbook"), fMas = tjll.fieldIndex("f_mas"), fDate = tjll.fieldIndex("date"),
              fUnq = tjll.fieldIndex("unq"), fVn = tjll.fieldIndex("vn"), fAmt = tjll.fieldIndex("amt");
    if (std::min({fBook, fMas, fDate, fUnq, fVn, fAmt}) < 0) throw engine::UsageError("tjll lacks a field of the day book");
    checkWidth(tjll, fBook, 7);
    checkWidth(tjll, fMas, 7);
    checkWidth(tjll, fDate, 8);
    checkWidth(tjll, fUnq, 8);
    // A journal of tens of thousands of lines is read in parts too.
    engine::query::scanRecordsSplit(tjll, kParts, 12500, [&](unsigned part, const engine::Record& r) {
      const std::string_view date = r.raw(fDate);
      if (beforeFrom(date) || afterTo(date)) return;
      Part& p = parts[part];
      BookLine& l = p.journal.emplace_back();
      hold(p, part, l, date, r.raw(fUnq));
      l.account = codeOf(p, engine::trim(r.raw(fMas)));
      l.book = codeOf(p, engine::trim(r.raw(fBook)));
      l.vn = wholeNumber(r, fVn);
      l.amt = storedPaise(r.raw(fAmt));
    });
  }

  // The parts' unknown codes into the one list; then every bank book's own
  // account ("B01BBB").
  std::unordered_map<std::uint64_t, std::uint32_t> unknownCodes;
  auto entry = [&](std::string_view code) -> std::uint32_t {
    if (code.size() > 7) {  // only a setting names such a code: looked for one by one
      for (std::uint32_t i = 0; i < codes.size(); ++i)
        if (codes[i].code == code) return i;
      codes.push_back({std::string(code), nullptr, 0, {}});
      return static_cast<std::uint32_t>(codes.size() - 1);
    }
    const std::uint64_t w = codeWord(code);
    if (const std::uint32_t* at = known.find(w)) return *at;
    const auto [it, added] = unknownCodes.emplace(w, static_cast<std::uint32_t>(codes.size()));
    if (added) codes.push_back({std::string(code), nullptr, 0, {}});
    return it->second;
  };
  // The period's dates ranked: a line's day is its date's place among them.
  std::vector<std::uint64_t> dates;
  for (const Part& p : parts) dates.insert(dates.end(), p.dates.begin(), p.dates.end());
  std::sort(dates.begin(), dates.end());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  const std::size_t days = dates.size();
  // Each part's lines renamed: its unknown codes to their entries in the
  // one list, its dates' entries to their days.
  for (Part& p : parts) {
    out.opening += Amount::fromPaise(p.opening);
    std::vector<std::uint32_t> renamed(p.unknown.size());
    for (std::size_t i = 0; i < p.unknown.size(); ++i) renamed[i] = entry(p.unknown[i]);
    std::vector<std::uint32_t> dayOf(p.dates.size());
    for (std::size_t i = 0; i < p.dates.size(); ++i)
      dayOf[i] = static_cast<std::uint32_t>(std::lower_bound(dates.begin(), dates.end(), p.dates[i]) - dates.begin());
    auto rename = [&](std::uint32_t& id) {
      if (id & kUnknownBit) id = renamed[id & ~kUnknownBit];
    };
    for (auto* lines : {&p.cash, &p.bank, &p.journal})
      for (BookLine& l : *lines) {
        rename(l.account);
        rename(l.book);
        l.day = dayOf[l.day];
      }
  }
  // The lines of a kind in record order: the parts one after another.
  auto each = [&](std::vector<BookLine> Part::*kind, const auto& f) {
    for (const Part& p : parts)
      for (const BookLine& l : p.*kind) f(l);
  };
  constexpr std::uint32_t kNoMirror = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> mirrorOf(codes.size(), kNoMirror);  // a book's entry -> its "BBB" account's entry
  each(&Part::bank, [&](const BookLine& l) {
    if (mirrorOf[l.book] == kNoMirror) mirrorOf[l.book] = entry(codes[l.book].code + "BBB");
  });

  // The special accounts of the pairs.
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string discount = trim(g.cddisc), tds = trim(g.tdsac1), interest = trim(g.cdintr);
  auto special = [&](const std::string& code) -> std::optional<std::uint32_t> {
    if (code.empty()) return std::nullopt;
    return entry(code);
  };
  const std::optional<std::uint32_t> sDiscount = special(discount), sTds = special(tds), sInterest = special(interest);
  // Names as shown (the master's, or the code itself), ranked once so that
  // the lists sort on numbers.
  {
    std::vector<std::uint32_t> byName(codes.size());
    for (std::uint32_t i = 0; i < byName.size(); ++i) {
      byName[i] = i;
      if (!codes[i].name) codes[i].name = &codes[i].code;
    }
    std::sort(byName.begin(), byName.end(),
              [&](std::uint32_t a, std::uint32_t b) { return *codes[a].name < *codes[b].name; });
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < byName.size(); ++i) {
      if (i > 0 && *codes[byName[i]].name != *codes[byName[i - 1]].name) ++rank;
      codes[byName[i]].rank = rank;
    }
    for (Code& c : codes) c.shown = *c.name;
  }

  // A side's rows, in the order they are listed before sorting: cash
  // lines, bank lines, the bank books' own side, journal lines, then the
  // pairs of discount, TDS and interest; each handed to f(line, account,
  // amount), the amount positive.
  auto eachRow = [&](bool creditSide, const auto& f) {
    auto put = [&](const BookLine& l, std::uint32_t account, std::int64_t amt) {
      if (amt != 0 && (amt > 0) == creditSide) f(l, account, amt > 0 ? amt : -amt);
    };
    each(&Part::cash, [&](const BookLine& l) { put(l, l.account, l.amt); });
    each(&Part::bank, [&](const BookLine& l) { put(l, l.account, l.amt); });
    each(&Part::bank, [&](const BookLine& l) { put(l, mirrorOf[l.book], -l.amt); });
    each(&Part::journal, [&](const BookLine& l) { put(l, l.account, l.amt); });
    // Pairs: one row on each side for each discount, TDS and interest of a
    // cash or bank line. A special account the company has not set gives
    // no pair at all, so the two sides stay equal.
    auto pair = [&](const BookLine& l, std::int64_t component, const std::optional<std::uint32_t>& account,
                    bool partyCredited) {
      if (component == 0 || !account) return;
      f(l, partyCredited == creditSide ? l.account : *account, component > 0 ? component : -component);
    };
    for (auto kind : {&Part::cash, &Part::bank})
      each(kind, [&](const BookLine& l) {
        const bool receipt = l.amt > 0;
        pair(l, l.disc, sDiscount, receipt);
        pair(l, l.tds, sTds, receipt);
        pair(l, l.intrs, sInterest, !receipt);
      });
  };
  // A row as placed: what its listed row needs, so that making the rows
  // reaches back into no line.
  struct Item {
    std::uint64_t unq;
    const char* text;  // the line's date, then its voucher key
    long vn;
    std::int64_t amt;
    std::uint32_t account, book;
    std::uint8_t unqWidth;
  };
  // Each side on a thread of its own: its rows placed day by day as they
  // come (counted a day first), so a day's rows keep their order before
  // sorting; then each day sorted on numbers (voucher key, name, place)
  // and made into the listed rows.
  auto listed = [&](bool creditSide, std::vector<DayBookRow>& rows, Amount& sum) {
    std::vector<std::uint32_t> first(days + 1, 0);
    eachRow(creditSide, [&](const BookLine& l, std::uint32_t, std::int64_t) { ++first[l.day + 1]; });
    for (std::size_t d = 1; d <= days; ++d) first[d] += first[d - 1];
    const std::size_t count = first[days];
    LargeBlock<Item> placed(count);
    {
      std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
      eachRow(creditSide, [&](const BookLine& l, std::uint32_t account, std::int64_t amt) {
        placed[next[l.day]++] = {l.unq, texts->bytes[l.part].data() + l.text, l.vn, amt, account, l.book, l.unqWidth};
      });
    }
    reserveLarge(rows, count);
    struct Key {
      std::uint64_t unq, rankPlace;  // the name's rank, then the row's place in its day
    };
    auto before = [](const Key& a, const Key& b) { return a.unq != b.unq ? a.unq < b.unq : a.rankPlace < b.rankPlace; };
    std::vector<Key> keys;
    std::int64_t total = 0;
    for (std::size_t d = 0; d < days; ++d) {
      const Item* day = placed.data() + first[d];
      const std::uint32_t n = first[d + 1] - first[d];
      keys.resize(n);
      for (std::uint32_t i = 0; i < n; ++i)
        keys[i] = {day[i].unq, (static_cast<std::uint64_t>(codes[day[i].account].rank) << 32) | i};
      if (!std::is_sorted(keys.begin(), keys.end(), before)) std::sort(keys.begin(), keys.end(), before);
      for (const Key& k : keys) {
        const Item& it = day[static_cast<std::uint32_t>(k.rankPlace)];
        const Code& c = codes[it.account];
        rows.push_back({std::string_view(it.text, 8), c.code, c.shown, codes[it.book].code,
                        std::string_view(it.text + 8, it.unqWidth), it.vn, Amount::fromPaise(it.amt)});
        total += it.amt;
      }
    }
    sum = Amount::fromPaise(total);
  };
  for (Part& p : parts) texts->bytes.push_back(std::move(p.bytes));
  std::thread debitSide([&] { listed(false, out.debit, out.debits); });
  try {
    listed(true, out.credit, out.credits);
  } catch (...) {
    debitSide.join();
    throw;
  }
  debitSide.join();
  out.texts = std::move(texts);
  out.closing = out.opening + out.credits - out.debits;
  Amount lt = out.credits, rt = out.debits;
  if (out.opening.negative())
    rt += out.opening.magnitude();
  else
    lt += out.opening;
  out.total = lt < rt ? rt : lt;
  return out;
}

JournalRegister journalRegister(Session& session, const std::string& from, const std::string& to) {
  JournalRegister out;
  const Masters masters = readMasters(session);
  engine::Table& tjll = companyTable(session, "tjll");
  KeepPlace keep(tjll);
  tjll.setOrder("date");
  for (tjll.goTop(); !tjll.eof(); tjll.skip()) {
    const engine::Record r = tjll.record();
    const std::string date = r.text("date");
    if (date < from) continue;
    out.anyOnOrAfter = true;
    if (date > to) continue;
    JournalEntry e;
    e.date = date;
    e.account = r.trimmed("f_mas");
    if (auto it = masters.find(e.account); it != masters.end()) {
      e.name = it->second.name.substr(0, 30);
      e.add1 = it->second.add1;
      e.add2 = it->second.add2;
      e.city = it->second.city;
    }
    e.amt = paiseOf(r.text("amt"));
    for (const char* field : {"desa", "desb", "des3", "des4"}) {
      std::string line = r.trimmed(field);
      if (!line.empty()) e.narration.push_back(std::move(line));
    }
    out.lines.push_back(std::move(e));
  }
  return out;
}

namespace {
// The books whose documents the register lists as bills: "SLI" and the
// sales books S00 to S39 (a key begins with its book code).
bool isSalesBillBook(std::string_view key) {
  key = engine::trim(key);
  return startsWith(key, "SL") || startsWith(key, "S0") || startsWith(key, "S1") || startsWith(key, "S2") ||
         startsWith(key, "S3");
}
}  // namespace

std::vector<ReceiptBill> billReceipts(Session& session, const std::string& from, const std::string& to) {
  std::vector<ReceiptBill> out;
  const Masters masters = readMasters(session);
  {
    // The bills in the order of the `date` tag (date, number, then record
    // number), found by one pass in record order on the raw bytes and then
    // sorted on that key.
    engine::Table& h = companyTable(session, "twslh");
    KeepPlace keep(h);
    h.setOrder("");
    const int fDate = h.fieldIndex("date"), fBook = h.fieldIndex("f_mbook"), fBn = h.fieldIndex("bn"),
              fMas = h.fieldIndex("f_mas"), fNet = h.fieldIndex("netamt");
    if (std::min({fDate, fBook, fBn, fMas, fNet}) < 0) throw engine::UsageError("twslh lacks a field of the bills");
    // The tag's key (date and number as stored, of fixed widths) as three
    // numbers in its byte order.
    if (h.fields()[fDate].width + h.fields()[fBn].width > 24)
      throw engine::UsageError("twslh: its date and bill number are wider than the bills' order reads");
    struct Head {
      std::uint64_t key[3];
      std::uint32_t recno;
      std::uint32_t part, at;  // the bill's place in its part's list
    };
    constexpr unsigned kParts = 4;
    struct alignas(64) Part {  // each part on cache lines of its own
      std::vector<Head> heads;
      std::vector<ReceiptBill> bills;
    };
    std::vector<Part> parts(kParts);
    // A part takes at least 8,000 bills: a year's sales bills are tens of
    // thousands, and each costs far more than its reading.
    engine::query::scanRecordsSplit(h, kParts, 8000, [&](unsigned part, const engine::Record& r) {
      const std::string_view date = r.raw(fDate);
      if (date < from || date > to) return;
      if (!isSalesBillBook(r.raw(fBook))) return;
      Part& p = parts[part];
      char key[24] = {};
      const std::string_view bn = r.raw(fBn);
      std::memcpy(key, date.data(), date.size());
      std::memcpy(key + date.size(), bn.data(), bn.size());
      Head& head = p.heads.emplace_back();
      for (int w = 0; w < 3; ++w) head.key[w] = orderWord(std::string_view(key + 8 * w, 8));
      head.recno = r.recno();
      head.part = part;
      head.at = static_cast<std::uint32_t>(p.bills.size());
      ReceiptBill& b = p.bills.emplace_back();
      b.date = r.text(fDate);
      b.bn = r.text(fBn);
      b.book = engine::trimmed(r.text(fBook));
      b.party = engine::trimmed(r.text(fMas));
      b.netamt = Amount::fromPaise(storedPaise(r.raw(fNet)));
      if (auto it = masters.find(b.party); it != masters.end()) {
        b.name = it->second.name;
        b.add1 = it->second.add1;
      }
    });
    std::vector<Head> heads;
    {
      std::size_t n = 0;
      for (const Part& p : parts) n += p.heads.size();
      heads.reserve(n);
    }
    for (const Part& p : parts) heads.insert(heads.end(), p.heads.begin(), p.heads.end());
    std::sort(heads.begin(), heads.end(), [](const Head& a, const Head& b) {
      if (a.key[0] != b.key[0]) return a.key[0] < b.key[0];
      if (a.key[1] != b.key[1]) return a.key[1] < b.key[1];
      if (a.key[2] != b.key[2]) return a.key[2] < b.key[2];
      return a.recno < b.recno;
    });
    out.reserve(heads.size());
    for (const Head& head : heads) out.push_back(std::move(parts[head.part].bills[head.at]));
  }
  // One pass over the outstanding table in record order (rows of one bill
  // keep the order they were written in, as the `date` tag keeps them),
  // the listed bills found by their party, bill date and number: the 24
  // bytes of that key are looked up as three numbers, no text is built
  // for a row.
  struct BillKey {
    std::uint64_t w[3];
    bool operator==(const BillKey& o) const { return w[0] == o.w[0] && w[1] == o.w[1] && w[2] == o.w[2]; }
  };
  struct BillKeyHash {
    std::size_t operator()(const BillKey& k) const noexcept {
      std::uint64_t h = k.w[0] * 0x9E3779B97F4A7C15ull;
      h = (h ^ (h >> 29) ^ k.w[1]) * 0xBF58476D1CE4E5B9ull;
      h = (h ^ (h >> 31) ^ k.w[2]) * 0x94D049BB133111EBull;
      return static_cast<std::size_t>(h ^ (h >> 32));
    }
  };
  constexpr std::size_t kKeyBytes = 6 + 8 + 10;
  auto billKey = [](std::string_view a, std::string_view b, std::string_view c) {
    char bytes[kKeyBytes];
    std::memcpy(bytes, a.data(), a.size());
    std::memcpy(bytes + a.size(), b.data(), b.size());
    std::memcpy(bytes + a.size() + b.size(), c.data(), c.size());
    BillKey k;
    std::memcpy(k.w, bytes, sizeof bytes);
    return k;
  };
  // The listed bills by key: one flat table probed in line (a look-up for
  // nearly every row of the table), the first bill of a key kept.
  struct BillSlot {
    BillKey key;
    std::uint32_t bill;  // kNoBill: empty
  };
  constexpr std::uint32_t kNoBill = 0xFFFFFFFFu;
  std::size_t slotCount = 16;
  while (slotCount < out.size() * 2) slotCount *= 2;
  std::vector<BillSlot> slots(slotCount, BillSlot{{{0, 0, 0}}, kNoBill});
  const std::size_t slotMask = slotCount - 1;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The party, date and number each cut or filled with blanks to their
    // widths in the outstanding rows.
    char bytes[kKeyBytes];
    std::memset(bytes, ' ', kKeyBytes);
    std::memcpy(bytes, out[i].party.data(), std::min<std::size_t>(out[i].party.size(), 6));
    std::memcpy(bytes + 6, out[i].date.data(), std::min<std::size_t>(out[i].date.size(), 8));
    std::memcpy(bytes + 14, out[i].bn.data(), std::min<std::size_t>(out[i].bn.size(), 10));
    const BillKey k = billKey(std::string_view(bytes, 6), std::string_view(bytes + 6, 8), std::string_view(bytes + 14, 10));
    for (std::size_t at = BillKeyHash()(k) & slotMask;; at = (at + 1) & slotMask) {
      if (slots[at].bill == kNoBill) {
        slots[at] = {k, static_cast<std::uint32_t>(i)};
        break;
      }
      if (slots[at].key == k) break;
    }
  }
  auto billOf = [&](const BillKey& k) -> std::uint32_t {
    for (std::size_t at = BillKeyHash()(k) & slotMask;; at = (at + 1) & slotMask) {
      const BillSlot& slot = slots[at];
      if (slot.bill == kNoBill || slot.key == k) return slot.bill;
    }
  };
  if (out.empty()) return out;
  engine::Table& olgr = companyTable(session, "olgr");
  KeepPlace keep(olgr);
  olgr.setOrder("");
  const int fMas = olgr.fieldIndex("f_mas"), fBndt = olgr.fieldIndex("bndt"), fBn = olgr.fieldIndex("bn"),
            fIdx = olgr.fieldIndex("idxkey"), fDate = olgr.fieldIndex("date"), fAmt = olgr.fieldIndex("amt"),
            fUnq = olgr.fieldIndex("unq");
  if (std::min({fMas, fBndt, fBn, fIdx, fDate, fAmt, fUnq}) < 0)
    throw engine::UsageError("olgr lacks a field of bill rows");
  // A row's party, bill date and number of other widths than the bills'
  // keys can name no listed bill.
  const auto& fields = olgr.fields();
  if (static_cast<std::size_t>(fields[fMas].width + fields[fBndt].width + fields[fBn].width) != kKeyBytes) return out;
  struct Found {
    std::uint32_t bill;
    std::uint32_t date;  // the receipt date's entry in the part's dates
    std::int64_t paise;
  };
  struct alignas(64) Part {  // each part on cache lines of its own: the threads write their parts on every row
    std::vector<Found> found;
    std::vector<std::uint32_t> count;  // the part's receipts of each bill
    std::vector<std::string> dates;    // the receipt dates met, as stored
    WordMap<std::uint32_t> dateAt;
    std::uint64_t lastDate = 0;  // the date last met (a bill's rows come together, mostly) and its entry
    std::uint32_t lastAt = kNoBill;
  };
  constexpr unsigned kParts = 8;
  const std::size_t bills = out.size();
  std::vector<Part> parts(kParts);
  for (Part& p : parts) {
    p.found.reserve(olgr.recordCount() / kParts + 16);
    p.count.assign(bills, 0);
  }
  engine::query::scanRecords(olgr, kParts, [&](unsigned part, const engine::Record& r) {
    const std::string_view idx = r.raw(fIdx);
    if (idx.size() != 1 || idx[0] != '1') return;
    // A sales document's own settlements (the cash taken with it, a
    // vehicle's insurance and R.T.O. charges) are not receipts of the bill.
    if (isSalesBillBook(r.raw(fUnq))) return;
    const std::uint32_t bill = billOf(billKey(r.raw(fMas), r.raw(fBndt), r.raw(fBn)));
    if (bill == kNoBill) return;
    Part& p = parts[part];
    const std::string_view date = r.raw(fDate);
    std::uint32_t at;
    if (date.size() <= 8) {
      const std::uint64_t word = orderWord(date);
      if (p.lastAt == kNoBill || word != p.lastDate) {
        const auto [d, added] = p.dateAt.emplace(word, static_cast<std::uint32_t>(p.dates.size()));
        if (added) p.dates.emplace_back(date);
        p.lastDate = word;
        p.lastAt = *d;
      }
      at = p.lastAt;
    } else {
      at = static_cast<std::uint32_t>(p.dates.size());
      p.dates.emplace_back(date);
    }
    p.found.push_back({bill, at, storedPaise(r.raw(fAmt))});
    ++p.count[bill];
  });
  // Each bill's receipts sized once; each part's receipts then go straight
  // to their places (after the earlier parts' receipts of the bill), the
  // parts on threads of their own; a date's days from an epoch are worked
  // out once, not once a receipt.
  const Date epoch(1900, 1, 1);
  auto dayNumber = [&](const std::string& stored) -> std::optional<long> {
    const Date d = Date::fromStored(stored);
    if (d.empty()) return std::nullopt;
    return d.daysSince(epoch);
  };
  std::vector<std::optional<long>> billDays(bills);
  std::vector<std::uint32_t> place(bills * kParts, 0);  // place[bill * kParts + part]
  runInParts(bills >= 4096 ? kParts : 1, [&](unsigned run) {
    const unsigned runs = bills >= 4096 ? kParts : 1;
    for (std::size_t i = bills * run / runs; i < bills * (run + 1) / runs; ++i) {
      std::uint32_t total = 0;
      for (unsigned k = 0; k < kParts; ++k) {
        place[i * kParts + k] = total;
        total += parts[k].count[i];
      }
      out[i].receipts.resize(total);
      billDays[i] = dayNumber(out[i].date);
    }
  });
  runInParts(kParts, [&](unsigned k) {
    const Part& p = parts[k];
    std::vector<std::optional<long>> days;
    days.reserve(p.dates.size());
    for (const std::string& d : p.dates) days.push_back(dayNumber(d));
    for (const Found& f : p.found) {
      const std::optional<long>& d = days[f.date];
      const std::optional<long>& b = billDays[f.bill];
      BillReceipt& to = out[f.bill].receipts[place[f.bill * kParts + k]++];
      to.date = p.dates[f.date];
      to.amt = Amount::fromPaise(f.paise);
      to.days = d && b ? *d - *b : 0;
    }
  });
  return out;
}

}  // namespace orv::programs::accounts

#include "programs/stock/stock_rebuild.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <cstring>
#include <functional>
#include <cmath>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/amount.h"
#include "lib/in_parts.h"
#include "lib/large_block.h"
#include "lib/locks.h"
#include "lib/stock_effect.h"
#include "lib/unit_conversion.h"
#include "lib/values.h"
#include "lib/word_map.h"

namespace orv::programs::stock {
namespace {

using engine::Record;
using engine::Table;
using engine::Value;

// Quantities and weights are counted in hundred-thousandths: the
// conversion rounds a minor-unit count to five decimals, so every count
// below is a whole number of these and sums exactly.
constexpr double kScale = 100000.0;
std::int64_t scaled(double v) { return std::llround(v * kScale); }
double unscaled(std::int64_t v) { return static_cast<double>(v) / kScale; }

std::int64_t scaled(const Decimal& d) {
  std::int64_t u = d.units();
  int s = d.scale();
  while (s < 5) {
    u *= 10;
    ++s;
  }
  return s == 5 ? u : scaled(d.toNumber());
}

bool same(const StockNotation& a, const StockNotation& b) {
  return a.plain == b.plain && a.decimals == b.decimals && a.minorPerBase == b.minorPerBase;
}

// One running stock figure being counted: a count of minor units in the
// stock notation of the pack that moved it. A figure moved in another
// notation is carried over through its figure, as the running effects
// carry it (they read the figure in the notation of each line).
struct Figure {
  StockNotation notation{1, 1, true};
  bool hasNotation = false;
  std::int64_t minor = 0;

  double figure() const { return notation.fromMinor(unscaled(minor)); }
  void adopt(const StockNotation& n) {
    if (hasNotation && same(n, notation)) return;
    if (minor != 0) minor = scaled(n.toMinor(figure()));
    notation = n;
    hasNotation = true;
  }
  void addMinor(const StockNotation& n, std::int64_t m) {
    adopt(n);
    minor += m;
  }
  // A serial row moves the figure by its quantity as it stands.
  void addFigure(double q) { minor += scaled(notation.toMinor(q)); }
};

struct WeightedFigure {
  Figure qty;
  std::int64_t weight = 0;
};

// The latest row (date order, ties in reading order) of a serial's
// purchase or sale; kept in place, without allocation.
struct Mark {
  std::array<char, 8> date{};
  std::uint8_t dateLength = 0;
  std::int64_t seq = -1;
  std::array<char, 16> key{};
  std::uint8_t keyLength = 0;
  bool set = false;
  std::string_view dateText() const { return {date.data(), dateLength}; }
  std::string_view unq() const { return {key.data(), keyLength}; }
  void offer(std::string_view d, std::int64_t s, std::string_view k) {
    d = d.substr(0, date.size());
    k = k.substr(0, key.size());
    if (set && (dateText() > d || (dateText() == d && seq > s))) return;
    std::memcpy(date.data(), d.data(), d.size());
    dateLength = static_cast<std::uint8_t>(d.size());
    seq = s;
    std::memcpy(key.data(), k.data(), k.size());
    keyLength = static_cast<std::uint8_t>(k.size());
    set = true;
  }
  void offer(const Mark& m) {
    if (m.set) offer(m.dateText(), m.seq, m.unq());
  }
};

struct BatchCount {
  Figure qty;
  Mark purchase, sale;
};

// Blanks (and NULs, unused bytes of a field) around a field's stored text.
inline std::string_view trimBlanks(std::string_view v) {
  std::size_t b = 0, e = v.size();
  while (b < e && (v[b] == ' ' || v[b] == '\0')) ++b;
  while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\0')) --e;
  return v.substr(b, e - b);
}
inline std::string_view trimmedRaw(const Record& r, int column) {
  return column < 0 ? std::string_view() : trimBlanks(r.raw(column));
}
bool logicalRaw(const Record& r, int column) {
  if (column < 0) return false;
  std::string_view v = r.raw(column);
  return !v.empty() && (v[0] == 'T' || v[0] == 't' || v[0] == 'Y' || v[0] == 'y');
}
bool outBook(std::string_view book) { return !book.empty() && (book[0] == 'S' || book[0] == 's'); }

// Line types that carry no goods: money-only and descriptive lines.
bool passedOver(std::string_view ttype) {
  if (ttype.size() != 1) return false;
  switch (ttype[0]) {
    case 'X': case 'P': case 'B': case 'D': case 'K': case 'C': case 'O':
    case 'x': case 'p': case 'b': case 'd': case 'k': case 'c': case 'o':
      return true;
    default:
      return false;
  }
}

struct Columns {
  int key = -1, unq = -1, eunq = -1, product = -1, pack = -1, unit = -1, batch = -1, book = -1, date = -1,
      branch = -1, qty = -1, qtyf = -1, weight = -1, bill = -1, sqty = -1, ttype = -1;
  Columns(const Table& t, std::string_view keyField) {
    key = t.fieldIndex(keyField);
    unq = t.fieldIndex("unq");
    eunq = t.fieldIndex("eunq");
    product = t.fieldIndex("f_mprd");
    pack = t.fieldIndex("f_mpack");
    unit = t.fieldIndex("f_ucmas");
    batch = t.fieldIndex("f_mbatch");
    book = t.fieldIndex("f_mbook");
    date = t.fieldIndex("date");
    branch = t.fieldIndex("f_mbrnch");
    qty = t.fieldIndex("qty");
    qtyf = t.fieldIndex("qtyf");
    weight = t.fieldIndex("weight");
    bill = t.fieldIndex("bill");
    sqty = t.fieldIndex("sqty");
    ttype = t.fieldIndex("ttype");
  }
};

struct ProductFacts {
  bool service = false, etop = false, lotwise = false, ignoredOnPurchase = false;
};

// A line of a product kept per serial, for the serial rows that move for it;
// its codes lie side by side in the texts the count keeps (`Count::texts_`).
// Every field is set where a line is made (the list is taken without
// touching its memory).
struct SerialLine {
  const char* table;
  const char* codes;  // eunq, product, pack, unq
  std::uint8_t eunqLength, productLength, packLength, unqLength;
  bool counts;        // dated, unbilled, of a type that moves goods
  bool byRows;        // the rows carry its effect
  std::int64_t due;   // its quantity due, for the check of its rows
  std::int64_t rows;  // what its counted rows add up to (threads add)
  std::string_view eunq() const { return {codes, eunqLength}; }
  std::string_view product() const { return {codes + eunqLength, productLength}; }
  std::string_view pack() const { return {codes + eunqLength + productLength, packLength}; }
  std::string_view unq() const { return {codes + eunqLength + productLength + packLength, unqLength}; }
};
// The same as a part of a scan gathers it: its codes side by side in the
// part's texts, from `at` on.
struct PartLine {
  std::uint32_t at = 0;
  std::uint8_t eunq = 0, product = 0, pack = 0, unq = 0;
  bool counts = false, byRows = false;
  std::int64_t due = 0;
};

struct Source {
  const char* lines;
  const char* details;
};
// Family by family, lines before details, as the writers take them.
constexpr Source kFamilies[] = {
    {"twsll", "twsld"}, {"topenl", "topnld"}, {"tjobl", "tjobld"}, {"tpurl", "tpurld"}};
constexpr const char* kSideLines[] = {"tsopl", "tsrvl"};
constexpr const char* kStockTables[] = {"prd", "BATCH", "tbrstk", "mprdp", "tpkstk"};

struct UnitFacts {
  std::string baseunit;
  int stkround = 0;
};

// A stored number's decimal text in hundred-thousandths, exactly; blank or
// unreadable text reads 0.
std::int64_t scaledRaw(const Record& r, int column) {
  if (column < 0) return 0;
  std::string_view v = engine::trim(r.raw(column));
  if (v.empty()) return 0;
  std::int64_t units = 0;
  bool negative = false, point = false;
  int decimals = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (c == '-' && i == 0) {
      negative = true;
    } else if (c == '+' && i == 0) {
    } else if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (decimals == 5 || units > (std::int64_t{1} << 56)) return scaled(Decimal::ofStored(v));
      units = units * 10 + (c - '0');
      if (point) ++decimals;
    } else {
      return scaled(Decimal::ofStored(v));
    }
  }
  while (decimals++ < 5) units *= 10;
  return negative ? -units : units;
}

// An index of codes (serial codes, line keys): codes of digits, as nearly
// all are, kept as numbers with their width, in shards by a hash of the
// number (so that threads can fill the shards side by side); others as
// text. The first value given a code stays.
class CodeIndex {
 public:
  static constexpr unsigned kShards = 8;
  void emplace(std::string_view code, std::uint32_t value) {
    if (const std::uint64_t k = number(code)) numeric_[shardOf(k)].emplace(k, value);
    else other_.emplace(std::string(code), value);
  }
  const std::uint32_t* find(std::string_view code) const {
    if (const std::uint64_t k = number(code)) {
      if (dense_.size() != 0) {
        const std::uint64_t v = k >> 5;
        return (k & 31) == denseWidth_ && v < dense_.size() && dense_[v] != kNone ? &dense_[v] : nullptr;
      }
      return numeric_[shardOf(k)].find(k);
    }
    auto it = other_.find(std::string(code));
    return it == other_.end() ? nullptr : &it->second;
  }
  void reserve(std::size_t n) {
    for (WordMap<std::uint32_t>& m : numeric_) m.reserve(n / kShards + n / (4 * kShards) + 16);
  }
  // Asks for the cache line where a lookup of `code` starts.
  void prefetch(std::string_view code) const {
    if (const std::uint64_t k = number(code)) {
      if (dense_.size() != 0) {
        if ((k >> 5) < dense_.size()) __builtin_prefetch(&dense_[k >> 5]);
      } else {
        numeric_[shardOf(k)].prefetch(k);
      }
    }
  }
  // When every code of digits has one width and their numbers are close
  // together (running numbers, as line keys and serial codes are), looks
  // them up by number in a table of their values from now on: codes read in
  // about the order they were given land near each other, where the hashed
  // shards send each to a line of its own. Nothing is added after.
  void makeDense() {
    if (dense_.size() != 0) return;
    std::size_t count = 0;
    std::uint64_t width = 0, top = 0;
    bool one = true;
    for (const WordMap<std::uint32_t>& m : numeric_) {
      count += m.size();
      m.forEach([&](std::uint64_t k, std::uint32_t) {
        if (width == 0) width = k & 31;
        one = one && (k & 31) == width;
        top = std::max(top, k >> 5);
      });
    }
    if (count == 0 || !one || top > 16 * count + 4096) return;
    dense_ = filledBlock<std::uint32_t>(top + 1, kNone, kShards);
    denseWidth_ = width;
    runInParts(kShards, [&](unsigned shard) {
      numeric_[shard].forEach([&](std::uint64_t k, std::uint32_t v) { dense_[k >> 5] = v; });
    });
  }
  // Adds the codes codeOf(first) .. codeOf(last - 1), each with its number
  // as value, in that order: a thread per shard of the numeric codes, the
  // others on this one.
  template <class CodeOf>
  void emplaceAll(std::uint32_t first, std::uint32_t last, const CodeOf& codeOf) {
    if (last - first < 20000) {
      for (std::uint32_t i = first; i < last; ++i) emplace(codeOf(i), i);
      return;
    }
    // Each code's number and shard once (in parts of the codes), then each
    // shard takes its own in order.
    const std::uint32_t n = last - first;
    std::vector<std::uint64_t> keys(n);
    std::vector<std::uint8_t> shards(n);
    runInParts(kShards, [&](unsigned part) {
      const std::uint32_t from = static_cast<std::uint32_t>(std::uint64_t{n} * part / kShards),
                          to = static_cast<std::uint32_t>(std::uint64_t{n} * (part + 1) / kShards);
      for (std::uint32_t i = from; i < to; ++i) {
        keys[i] = number(codeOf(first + i));
        shards[i] = static_cast<std::uint8_t>(keys[i] == 0 ? kShards : shardOf(keys[i]));
      }
    });
    // Into an empty index of close running numbers of one width: straight
    // into the table by number (see makeDense), the shards left empty.
    bool empty = other_.empty();
    for (const WordMap<std::uint32_t>& m : numeric_) empty = empty && m.empty();
    std::uint64_t width = 0, top = 0;
    std::size_t count = 0;
    bool one = empty;
    for (std::uint32_t i = 0; i < n && one; ++i) {
      if (keys[i] == 0) continue;
      ++count;
      if (width == 0) width = keys[i] & 31;
      one = (keys[i] & 31) == width;
      top = std::max(top, keys[i] >> 5);
    }
    if (one && count > 0 && top <= 16 * count + 4096) {
      dense_ = filledBlock<std::uint32_t>(top + 1, kNone, kShards);
      denseWidth_ = width;
      for (std::uint32_t i = 0; i < n; ++i) {
        if (keys[i] == 0) other_.emplace(std::string(codeOf(first + i)), first + i);
        else if (dense_[keys[i] >> 5] == kNone) dense_[keys[i] >> 5] = first + i;
      }
      return;
    }
    runInParts(kShards, [&](unsigned shard) {
      std::size_t mine = 0;
      for (std::uint32_t i = 0; i < n; ++i) mine += shards[i] == shard;
      numeric_[shard].reserve(numeric_[shard].size() + mine);
      for (std::uint32_t i = 0; i < n; ++i)
        if (shards[i] == shard) numeric_[shard].emplace(keys[i], first + i);
    });
    for (std::uint32_t i = 0; i < n; ++i)
      if (keys[i] == 0) other_.emplace(std::string(codeOf(first + i)), first + i);
  }
  // A code of digits as the index keys it; 0 for a code kept as text.
  static std::uint64_t keyOf(std::string_view code) { return number(code); }
  // Adds codes keyed by keyOf (none 0), each with its value, in the order
  // given: a thread per shard.
  void emplaceKeyed(const std::vector<std::pair<std::uint64_t, std::uint32_t>>& entries) {
    runInParts(kShards, [&](unsigned shard) {
      WordMap<std::uint32_t>& m = numeric_[shard];
      std::size_t mine = 0;
      for (const auto& e : entries) mine += shardOf(e.first) == shard;
      m.reserve(m.size() + mine);
      for (const auto& [k, v] : entries)
        if (shardOf(k) == shard) m.emplace(k, v);
    });
  }
  const std::uint32_t* findKeyed(std::uint64_t key) const { return numeric_[shardOf(key)].find(key); }

 private:
  // 0 when the code is not one of 1 to 17 digits.
  static std::uint64_t number(std::string_view code) {
    if (code.empty() || code.size() > 17) return 0;
    std::uint64_t v = 0;
    for (char c : code) {
      if (c < '0' || c > '9') return 0;
      v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v * 32 + code.size() + 1;
  }
  static unsigned shardOf(std::uint64_t k) { return static_cast<unsigned>((k * 0x9E3779B97F4A7C15ull) >> 61); }
  WordMap<std::uint32_t> numeric_[kShards];
  std::unordered_map<std::string, std::uint32_t> other_;
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  LargeBlock<std::uint32_t> dense_;  // by number, when makeDense found them close
  std::uint64_t denseWidth_ = 0;     // the codes' width + 1, as number() keeps it
};

// Codes laid side by side in fixed places, blank padded: a key that needs
// no allocation.
template <std::size_t N>
struct Key {
  std::array<char, N> b;
  Key() { b.fill(' '); }
  void put(std::size_t at, std::size_t width, std::string_view v) {
    std::memcpy(b.data() + at, v.data(), std::min(width, v.size()));
  }
  std::string_view at(std::size_t from, std::size_t width) const {
    return engine::trim(std::string_view(b.data() + from, width));
  }
  // Word by word, in line (a call to memcmp a row cost more than the words).
  bool operator==(const Key& o) const {
    std::size_t at = 0;
    for (; at + 8 <= N; at += 8) {
      std::uint64_t x, y;
      std::memcpy(&x, b.data() + at, 8);
      std::memcpy(&y, o.b.data() + at, 8);
      if (x != y) return false;
    }
    for (; at < N; ++at)
      if (b[at] != o.b[at]) return false;
    return true;
  }
};
// The key's bytes taken eight at a time, each word mixed in.
struct KeyHash {
  template <std::size_t N>
  std::size_t operator()(const Key<N>& k) const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    std::size_t at = 0;
    for (; at + 8 <= N; at += 8) {
      std::uint64_t w;
      std::memcpy(&w, k.b.data() + at, 8);
      h = (h ^ w) * 0xff51afd7ed558ccdull;
      h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, k.b.data() + at, N - at);
    h = (h ^ tail) * 0xc4ceb9fe1a85ec53ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

// Lines: product, pack, unit, branch, batch, then "S" for a book taking
// stock out and "C" when the conversion accepts the codes.
using LineKey = Key<44>;
struct LineGroup {
  std::int64_t qty = 0;    // signed quantity, in units other than stock notation
  std::int64_t minor = 0;  // signed minor units of the rows in stock notation
  std::int64_t weight = 0;
};
// Serial rows: the line's product, the row's product, the line's pack,
// branch, then "L" when the row has its line.
using SerialKey = Key<33>;

// Sums by key in a flat table (one probe on the key's hash, no node per
// key), the keys kept in the order first met.
template <std::size_t N, class V = std::int64_t>
class KeyTally {
 public:
  V& operator[](const Key<N>& key) {
    const std::uint64_t h = static_cast<std::uint64_t>(KeyHash{}(key)) | 1;  // 0: an empty slot
    if (slots_.empty()) slots_.assign(1024, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.hash == h && entries_[s.index].first == key) return entries_[s.index].second;
      if (s.hash == 0) {
        s = {h, static_cast<std::uint32_t>(entries_.size())};
        entries_.emplace_back(key, V{});
        if (entries_.size() * 2 > slots_.size()) grow();
        return entries_.back().second;
      }
    }
  }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t index = 0;
  };
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.hash == 0) continue;
      std::size_t i = s.hash & mask;
      while (slots_[i].hash != 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }
  std::vector<Slot> slots_;
  std::vector<std::pair<Key<N>, V>> entries_;
};

struct BatchMoves {
  std::int64_t qty = 0;  // as the rows stand, not converted
  Mark purchase, sale;
};

// What the library's book rules give each book a scan meets, asked once a
// book (book codes are short and few): no text is built for a row.
template <class T>
class ByBook {
 public:
  template <class Compute>
  T get(std::string_view book, const Compute& compute) {
    if (book.size() > 8) return compute();
    std::uint64_t k = 0;
    std::memcpy(&k, book.data(), book.size());
    const std::uint8_t length = static_cast<std::uint8_t>(book.size());
    for (const Entry& e : entries_)
      if (e.key == k && e.length == length) return e.value;
    const T v = compute();
    if (entries_.size() < 64) entries_.push_back({k, length, v});
    return v;
  }

 private:
  struct Entry {
    std::uint64_t key;
    std::uint8_t length;
    T value;
  };
  std::vector<Entry> entries_;
};

constexpr unsigned kBatchShards = 8;

// What one thread of a scan gathers; merged in part order afterwards.
struct Part {
  ByBook<bool> bySerialRows[2][2];  // movesBySerialRows by lotwise and ignoredOnPurchase
  ByBook<SerialMark> marks;         // serialMarkOf(book, true)
  // The line groups by key, in the order the keys were first met (the
  // order they are applied in).
  KeyTally<44, LineGroup> lines;
  LineGroup& group(const LineKey& key) { return lines[key]; }
  KeyTally<33> serials;
  // A row each, by recno of BATCH, in shards of the record numbers
  // (Count::batchShard), so that the shards can be merged side by side.
  std::vector<std::pair<std::uint32_t, BatchMoves>> batches[kBatchShards];
  std::vector<PartLine> serialLines;
  std::vector<char> texts;  // the serial lines' codes
  std::vector<StockNote> notes;
  std::unordered_map<std::string, std::optional<ConversionBasis>> bases;
  long rows = 0;
};

constexpr unsigned kParts = 8;
// The least rows a part of a scan takes: every part of the lines' tables
// (a few hundred thousand rows) on a thread of its own; the serial rows
// and the serial master's cost more a row than their reading.
constexpr std::uint32_t kLineRowsPerPart = 20000;
constexpr std::uint32_t kSerialRowsPerPart = 15000;
constexpr std::uint32_t kMasterRowsPerPart = 15000;

// How many rows ahead of its use an index slot or figure is asked for.
constexpr std::uint32_t kAhead = 8;

class Count {
 public:
  Count(Session& session, std::string_view date)
      : session_(session), date_(engine::trim(date)),
        busstype_(static_cast<int>(data::companyGlobals(session).BUSSTYPE)) {}

  void run() {
    readMasters();
    // Room for a serial line a line row at most, taken once (the memory
    // not used is never touched): the lines' list never moves.
    {
      std::size_t rows = 0;
      for (const Source& s : kFamilies)
        if (Table* t = session_.workspace().byAlias(s.lines)) rows += t->recordCount();
      for (const char* alias : kSideLines)
        if (Table* t = session_.workspace().byAlias(alias)) rows += t->recordCount();
      serialLines_ = LargeBlock<SerialLine>(rows, false);
    }
    std::uint32_t tableIndex = 0;
    for (const Source& s : kFamilies) {
      ++tableIndex;
      if (Table* t = table(s.lines)) scanLines(*t, s.lines, tableIndex, static_cast<int>(tableIndex) - 1);
    }
    for (const char* alias : kSideLines) {
      ++tableIndex;
      if (Table* t = table(alias)) scanLines(*t, alias, tableIndex, -1);
    }
    int family = 0;
    for (const Source& s : kFamilies) {
      ++tableIndex;
      if (Table* d = table(s.details)) scanSerialRows(*d, family, tableIndex);
      ++family;
    }
    for (std::size_t i = 0; i < serialLineCount_; ++i) {
      const SerialLine& line = serialLines_[i];
      // Service memo lines keep serial rows the count never reads (their
      // serial-kept lines move nothing by design): no note for them.
      if (std::string_view(line.table) == "tsrvl") continue;
      if (line.counts && line.byRows && line.rows != line.due) notes.push_back({line.table, std::string(line.eunq()), kSerialsUnlike});
    }
  }

  std::unordered_map<std::string, Figure> products;
  LargeBlock<BatchCount> batches;  // by recno of BATCH
  std::map<std::string, WeightedFigure> branches;          // product + branch
  std::unordered_map<std::uint32_t, Figure> packs;         // by recno of mprdp
  std::map<std::string, WeightedFigure> packBranches;      // product + pack + branch
  std::vector<StockNote> notes;
  long rowsCounted = 0;

 private:
  Table* table(std::string_view alias) {
    Table* t = session_.workspace().byAlias(alias);
    if (t != nullptr) {
      t->setFilter({});
      t->setOrder("");
    }
    return t;
  }

  void readMasters() {
    if (Table* prd = table("prd")) {
      const int code = prd->fieldIndex("code"), servprd = prd->fieldIndex("servprd"),
                etop = prd->fieldIndex("etop"), lotwise = prd->fieldIndex("lotwise"),
                ig = prd->fieldIndex("ig_lot_pur");
      for (prd->goTop(); !prd->eof(); prd->skip()) {
        const Record r = prd->record();
        const std::string_view c = trimmedRaw(r, code);
        const ProductFacts f{logicalRaw(r, servprd), logicalRaw(r, etop), logicalRaw(r, lotwise), logicalRaw(r, ig)};
        if (c.size() <= 8) shortFacts_.emplace(packed(c), f);
        else facts_.emplace(std::string(c), f);
      }
    }
    if (Table* batch = table("BATCH")) {
      const int code = batch->fieldIndex("code"), product = batch->fieldIndex("f_mprd"),
                pack = batch->fieldIndex("f_mpack");
      // By record number, each block's pages taken side by side.
      const std::size_t rows = std::size_t{batch->recordCount()} + 1;
      batches = filledBlock(rows, BatchCount{}, kParts);
      sameCodeNext_ = filledBlock<std::uint32_t>(rows, 0, kParts);
      productPack_ = filledBlock(rows, CodePair{}, kParts);
      pendingQty_ = filledBlock<std::int64_t>(rows, 0, kParts);
      pending_ = filledBlock<std::uint32_t>(rows, 0, kParts);
      // Each row's code keyed and its product and pack read in parts on
      // threads of their own; then the codes indexed (the first row of a
      // code stays), and the later rows of a code chained to it in record
      // order.
      struct BatchPart {
        std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;  // code's key, recno
        std::vector<std::pair<std::string, std::uint32_t>> texts;    // codes not of digits
        std::vector<std::pair<std::uint32_t, std::string>> longer;   // recno, product|pack
      };
      std::vector<BatchPart> parts(kParts);
      for (BatchPart& part : parts) part.keyed.reserve(batch->recordCount() / kParts + 64);
      engine::query::scanRecordsSplit(*batch, kParts, kMasterRowsPerPart, [&](unsigned p, const Record& r) {
        BatchPart& part = parts[p];
        const std::string_view c = trimmedRaw(r, code);
        // Lines move batches of products not kept per serial (medicines),
        // and those of any product on a line that moves by its own
        // quantity whatever the keeping (lineRow): by code, product and
        // pack, the first such row (batchRowOf).
        const std::uint32_t n = r.recno();
        const std::string_view pr = trimmedRaw(r, product), k = trimmedRaw(r, pack);
        productPack_[n] = CodePair(pr, k);
        if (productPack_[n].longer) part.longer.emplace_back(n, pairText(pr, k));
        if (const std::uint64_t key = CodeIndex::keyOf(c)) part.keyed.emplace_back(key, n);
        else part.texts.emplace_back(std::string(c), n);
      });
      std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;
      {
        std::size_t n = 0;
        for (const BatchPart& part : parts) n += part.keyed.size();
        keyed.reserve(n);
      }
      for (BatchPart& part : parts) {
        keyed.insert(keyed.end(), part.keyed.begin(), part.keyed.end());
        part.keyed = {};
        for (auto& [n, text] : part.longer) longPairs_.emplace(n, std::move(text));
      }
      batchByCode_.emplaceKeyed(keyed);
      // Rows whose code an earlier row holds, found in parts, chained in
      // record order (a code's rows keep their order whatever its kind).
      std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> later(kParts);  // first, recno
      runInParts(kParts, [&](unsigned p) {
        const std::size_t from = keyed.size() * p / kParts, to = keyed.size() * (p + 1) / kParts;
        for (std::size_t i = from; i < to; ++i) {
          const std::uint32_t first = *batchByCode_.findKeyed(keyed[i].first);
          if (first != keyed[i].second) later[p].emplace_back(first, keyed[i].second);
        }
      });
      auto chain = [&](std::uint32_t first, std::uint32_t n) {
        std::uint32_t at = first;
        while (sameCodeNext_[at] != 0) at = sameCodeNext_[at];
        sameCodeNext_[at] = n;
      };
      for (const auto& part : later)
        for (const auto& [first, n] : part) chain(first, n);
      for (const BatchPart& part : parts)
        for (const auto& [c, n] : part.texts) {
          if (const std::uint32_t* first = batchByCode_.find(c)) chain(*first, n);
          else batchByCode_.emplace(c, n);
        }
      batchByCode_.makeDense();
    }
    if (Table* mprdp = table("mprdp")) {
      const int code = mprdp->fieldIndex("code"), pack = mprdp->fieldIndex("f_mpack");
      for (mprdp->goTop(); !mprdp->eof(); mprdp->skip()) {
        const Record r = mprdp->record();
        packRow_.emplace(std::string(trimmedRaw(r, code)) + "|" + std::string(trimmedRaw(r, pack)), r.recno());
      }
    }
    if (Table* mprdu = table("mprdu")) {
      const int code = mprdu->fieldIndex("code"), pack = mprdu->fieldIndex("f_mpack"),
                unit = mprdu->fieldIndex("f_ucmas"), base = mprdu->fieldIndex("baseunit"),
                round = mprdu->fieldIndex("stkround");
      for (mprdu->goTop(); !mprdu->eof(); mprdu->skip()) {
        const Record r = mprdu->record();
        const std::string pp = std::string(trimmedRaw(r, code)) + "|" + std::string(trimmedRaw(r, pack)) + "|";
        UnitFacts f{std::string(trimmedRaw(r, base)), round < 0 ? 0 : static_cast<int>(r.number(round))};
        productUnits_.emplace(pp + std::string(trimmedRaw(r, unit)), f);
        productUnits_.emplace(pp, f);  // the first row of the pack, for stock notation
      }
    }
    if (Table* ucmas = table("ucmas")) {
      static const char* const kFactor[10] = {"", "liter", "kg", "feet", "meter", "piece", "dozen", "box", "cs", "yard"};
      int factor[10];
      for (int k = 1; k <= 9; ++k) factor[k] = ucmas->fieldIndex(kFactor[k]);
      const int code = ucmas->fieldIndex("code"), base = ucmas->fieldIndex("baseunit"),
                minor = ucmas->fieldIndex("minorunit");
      for (ucmas->goTop(); !ucmas->eof(); ucmas->skip()) {
        const Record r = ucmas->record();
        UnitRow u;
        u.kind = base < 0 ? 0 : static_cast<int>(r.number(base));
        u.minorKind = minor < 0 ? 0 : static_cast<int>(r.number(minor));
        for (int k = 1; k <= 9; ++k) u.factor[static_cast<size_t>(k)] = factor[k] < 0 ? 0 : r.number(factor[k]);
        units_.emplace(std::string(trimmedRaw(r, code)), u);
      }
    }
  }

  // The conversion basis of a product, pack and unit the conversion
  // accepts, from the pack's unit row and the unit master, as the running
  // effects' conversion reads them.
  ConversionBasis basisOf(std::string_view product, std::string_view pack, std::string_view unit) const {
    const bool inNotation = unit == kBaseUnitCode;
    const std::string pp = std::string(product) + "|" + std::string(pack) + "|";
    auto u = productUnits_.find(inNotation ? pp : pp + std::string(unit));
    std::string baseCode, transCode(unit);
    int stkround = 0;
    if (u != productUnits_.end()) {
      baseCode = u->second.baseunit;
      stkround = u->second.stkround;
      if (inNotation) transCode = baseCode;
    }
    auto base = baseCode.empty() ? units_.end() : units_.find(baseCode);
    auto trans = transCode.empty() ? units_.end() : units_.find(transCode);
    return conversionBasis(base == units_.end() ? nullptr : &base->second,
                           trans == units_.end() ? nullptr : &trans->second, stkround);
  }
  const ConversionBasis& cachedBasis(std::unordered_map<std::string, std::optional<ConversionBasis>>& cache,
                                     std::string_view product, std::string_view pack, std::string_view unit) const {
    std::string key = std::string(product) + "|" + std::string(pack) + "|" + std::string(unit);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(std::move(key), basisOf(product, pack, unit)).first;
    return *it->second;
  }

  bool dated(std::string_view date) const { return date_.empty() || date <= date_; }
  static std::string_view branchOf(std::string_view b) { return b.empty() ? std::string_view("000000") : b; }
  // Product codes of up to eight bytes (as every C6 code is) packed into a
  // number: no allocation on the lookup a row makes.
  static std::uint64_t packed(std::string_view code) {
    std::uint64_t v = 0;
    std::memcpy(&v, code.data(), std::min<std::size_t>(8, code.size()));
    return v;
  }
  const ProductFacts* factsOf(std::string_view product) const {
    if (product.size() <= 8) {
      return shortFacts_.find(packed(product));
    }
    auto it = facts_.find(std::string(product));
    return it == facts_.end() ? nullptr : &it->second;
  }

  void mark(Part& part, BatchMoves& b, std::string_view book, std::string_view date, std::int64_t seq,
            std::string_view unq) const {
    switch (part.marks.get(book, [&] { return serialMarkOf(book, true); })) {
      case SerialMark::Purchase: b.purchase.offer(date, seq, unq); break;
      case SerialMark::Sale: b.sale.offer(date, seq, unq); break;
      case SerialMark::None: break;
    }
  }

  void scanLines(Table& t, const char* alias, std::uint32_t tableIndex, int family) {
    const bool production = std::string_view(alias) == "tsopl";
    const bool service = std::string_view(alias) == "tsrvl";
    const Columns c(t, production ? "seunq" : "eunq");
    std::vector<Part> parts(kParts);
    engine::query::scanRecordsSplit(t, kParts, kLineRowsPerPart, [&](unsigned p, const Record& r) {
      lineRow(parts[p], c, r, alias, production, service, (std::int64_t{tableIndex} << 32) | r.recno());
    });
    // The parts' serial lines side by side after the lines before them,
    // each part's converted on a thread of its own; their texts kept as
    // they are (a vector's move keeps its block), the lines made views of
    // them.
    const std::size_t firstLine = serialLineCount_;
    std::vector<std::size_t> at(parts.size() + 1, firstLine);
    for (std::size_t p = 0; p < parts.size(); ++p) at[p + 1] = at[p] + parts[p].serialLines.size();
    serialLineCount_ = at.back();
    std::vector<const char*> texts(parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) texts[p] = texts_.emplace_back(std::move(parts[p].texts)).data();
    runInParts(static_cast<unsigned>(parts.size()), [&](unsigned p) {
      SerialLine* out = serialLines_.data() + at[p];
      for (const PartLine& pl : parts[p].serialLines) {
        SerialLine& l = *out++;
        l.table = alias;
        l.codes = texts[p] + pl.at;
        l.eunqLength = pl.eunq;
        l.productLength = pl.product;
        l.packLength = pl.pack;
        l.unqLength = pl.unq;
        l.counts = pl.counts;
        l.byRows = pl.byRows;
        l.due = pl.due;
        l.rows = 0;
      }
    });
    for (Part& part : parts) {
      // Groups of all parts summed first: each group is applied once.
      if (&part != &parts.front())
        for (const auto& [key, group] : part.lines) {
          LineGroup& g = parts.front().group(key);
          g.qty += group.qty;
          g.minor += group.minor;
          g.weight += group.weight;
        }
      notes.insert(notes.end(), part.notes.begin(), part.notes.end());
      rowsCounted += part.rows;
    }
    // The family's lines indexed by key, the index's shards filled side by side.
    if (family >= 0)
      serialIndex_[family].emplaceAll(static_cast<std::uint32_t>(firstLine), static_cast<std::uint32_t>(serialLineCount_),
                                      [&](std::uint32_t i) { return serialLines_[i].eunq(); });
    if (family >= 0) serialIndex_[family].makeDense();
    for (const auto& [key, group] : parts.front().lines) applyLines(key, group);
    mergeBatches(parts);
  }

  void lineRow(Part& part, const Columns& c, const Record& r, const char* alias, bool production, bool service,
               std::int64_t seq) const {
    const std::string_view product = trimmedRaw(r, c.product);
    const std::string_view book = trimmedRaw(r, c.book);
    const ProductFacts* f = factsOf(product);
    const bool lotwise = f != nullptr && f->lotwise;
    const bool counts = !logicalRaw(r, c.bill) && dated(trimmedRaw(r, c.date)) &&
                        !passedOver(trimmedRaw(r, c.ttype)) && !(service && book != "WCR");
    // Whether a line moves by its own quantity matters only for a product
    // kept per serial (below: its rows, and its batch key).
    const bool byLine = !production && lotwise &&
                        (movesByOwnQuantity(book) ||
                         (busstype_ == 3 &&
                          returnMovesByLine(busstype_, book, trimmedRaw(r, c.ttype), trimmedRaw(r, c.batch))));
    const bool ignored = f != nullptr && f->ignoredOnPurchase;
    const bool byRows = !production && !byLine && part.bySerialRows[lotwise][ignored].get(book, [&] {
      return movesBySerialRows(lotwise, ignored, book);
    });
    const std::int64_t due = scaledRaw(r, c.qty) - scaledRaw(r, c.sqty);
    if (lotwise && !production) {
      PartLine& l = part.serialLines.emplace_back();
      l.at = static_cast<std::uint32_t>(part.texts.size());
      const std::string_view codes[] = {trimmedRaw(r, c.key), product, trimmedRaw(r, c.pack), trimmedRaw(r, c.unq)};
      for (const std::string_view code : codes) part.texts.insert(part.texts.end(), code.begin(), code.end());
      l.eunq = static_cast<std::uint8_t>(codes[0].size());
      l.product = static_cast<std::uint8_t>(codes[1].size());
      l.pack = static_cast<std::uint8_t>(codes[2].size());
      l.unq = static_cast<std::uint8_t>(codes[3].size());
      l.counts = counts;
      l.byRows = byRows;
      l.due = due;
    }
    if (!counts || (f != nullptr && f->service)) return;
    const bool out = outBook(book);
    const std::string_view batch = trimmedRaw(r, c.batch);
    bool moved = false;
    // A production issue naming a batch takes it off the batch once.
    if (production && !batch.empty()) {
      if (const std::uint32_t* b = batchByCode_.find(batch)) {
        BatchMoves& m = part.batches[batchShard(*b)].emplace_back(*b, BatchMoves{}).second;
        const std::int64_t q = scaledRaw(r, c.qty);
        m.qty += out ? -q : q;
        mark(part, m, book, trimmedRaw(r, c.date), seq, trimmedRaw(r, c.unq));
        moved = true;
      }
    }
    if (byRows || (f != nullptr && f->etop)) {
      if (moved) ++part.rows;
      return;
    }
    const std::string_view pack = trimmedRaw(r, c.pack);
    const std::string_view unit = trimmedRaw(r, c.unit);
    const bool converts = !product.empty() && pack.size() == 6 && unit.size() == 6 && book.size() == 3;
    if (!converts) part.notes.push_back({alias, std::string(trimmedRaw(r, c.key)), kUnconverted});
    LineKey key;
    key.put(0, 8, product);
    key.put(8, 8, pack);
    key.put(16, 8, unit);
    key.put(24, 8, branchOf(trimmedRaw(r, c.branch)));
    // A batch row of a product kept per serial is one serial: only a line
    // moving by its own quantity (byLine) moves it.
    if (!production && (!lotwise || byLine)) key.put(32, 10, batch);
    key.b[42] = out ? 'S' : ' ';
    key.b[43] = converts ? 'C' : ' ';
    LineGroup& g = part.group(key);
    const std::int64_t q = (due + scaledRaw(r, c.qtyf)) * (out ? -1 : 1);
    if (converts && unit == kBaseUnitCode) {
      // Stock notation does not add: each row is brought to minor units.
      ConversionArgs args;
      args.quantity = unscaled(q);
      args.quantityInStockNotation = true;
      args.returnMinor = true;
      g.minor += scaled(convertUnits(cachedBasis(part.bases, product, pack, unit), args));
    } else {
      g.qty += q;
    }
    g.weight += scaledRaw(r, c.weight) * (out ? -1 : 1);
    ++part.rows;
  }

  // The figures a line group of one product, pack, unit and branch moves,
  // found once for all its groups (the maps' entries stay where they are).
  struct LineTargets {
    const ConversionBasis* basis = nullptr;  // set when the codes convert
    Figure* product = nullptr;               // none for a product not in the master
    WeightedFigure* branch = nullptr;
    Figure* pack = nullptr;                  // none for a pack without its row
    WeightedFigure* packBranch = nullptr;
  };
  LineTargets& lineTargets(const LineKey& key) {
    Key<32> k;
    std::memcpy(k.b.data(), key.b.data(), 32);
    auto [it, added] = lineTargets_.try_emplace(k);
    LineTargets& t = it->second;
    if (!added) return t;
    const std::string product(key.at(0, 8)), pack(key.at(8, 8)), branch(key.at(24, 8));
    if (factsOf(product) != nullptr) t.product = &products[product];
    t.branch = &branches[product + "|" + branch];
    auto pr = packRow_.find(product + "|" + pack);
    if (pr != packRow_.end()) t.pack = &packs[pr->second];
    t.packBranch = &packBranches[product + "|" + pack + "|" + branch];
    return t;
  }

  void applyLines(const LineKey& key, const LineGroup& g) {
    const bool converts = key.b[43] == 'C';
    LineTargets& t = lineTargets(key);
    StockNotation notation;
    std::int64_t minor = 0;
    if (converts) {
      if (t.basis == nullptr) t.basis = &cachedBasis(bases_, key.at(0, 8), key.at(8, 8), key.at(16, 8));
      const ConversionBasis& b = *t.basis;
      notation = b.notation();
      minor = g.minor;
      if (g.qty != 0) {
        ConversionArgs args;
        args.quantity = unscaled(g.qty);
        args.returnMinor = true;
        minor += scaled(convertUnits(b, args));
      }
    }
    if (converts && t.product != nullptr) t.product->addMinor(notation, minor);
    t.branch->weight += g.weight;
    if (converts) t.branch->qty.addMinor(notation, minor);
    if (converts && key.b[32] != ' ') {
      const std::string_view batch = key.at(32, 10);
      if (const std::uint32_t bt = batchRowOf(batch, key.at(0, 8), key.at(8, 8))) batches[bt].qty.addMinor(notation, minor);
    }
    if (converts && t.pack != nullptr) t.pack->addMinor(notation, minor);
    t.packBranch->weight += g.weight;
    if (converts) t.packBranch->qty.addMinor(notation, minor);
  }

  // The shard of the record numbers of BATCH a serial's moves go to.
  unsigned batchShard(std::uint32_t recno) const {
    return static_cast<unsigned>(std::min<std::uint64_t>(kBatchShards - 1, std::uint64_t{recno} * kBatchShards / batches.size()));
  }

  // The parts' moves of serials and batches, part by part: each serial's
  // rows of a part summed as they stand, then moved on its figure once. The
  // shards of the record numbers (each its own serials) side by side.
  void mergeBatches(const std::vector<Part>& parts) {
    if (batches.size() == 0) return;
    std::size_t total = 0;
    for (const Part& part : parts)
      for (const auto& moves : part.batches) total += moves.size();
    auto merge = [&](unsigned shard) {
      std::vector<std::uint32_t> touched;
      for (const Part& part : parts) {
        const auto& moves = part.batches[shard];
        const std::size_t n = moves.size();
        for (std::size_t i = 0; i < n; ++i) {
          // The serials' figures are asked for a few moves ahead.
          if (i + kAhead < n && moves[i + kAhead].first < batches.size()) {
            const std::uint32_t ahead = moves[i + kAhead].first;
            __builtin_prefetch(&batches[ahead], 1);
            __builtin_prefetch(&pending_[ahead], 1);
            __builtin_prefetch(&pendingQty_[ahead], 1);
          }
          const auto& [recno, m] = moves[i];
          if (recno >= batches.size()) continue;
          BatchCount& b = batches[recno];
          if (m.qty != 0 && pending_[recno]++ == 0) touched.push_back(recno);
          pendingQty_[recno] += m.qty;
          b.purchase.offer(m.purchase);
          b.sale.offer(m.sale);
        }
        for (std::uint32_t recno : touched) {
          if (pendingQty_[recno] != 0) batches[recno].qty.addFigure(unscaled(pendingQty_[recno]));
          pendingQty_[recno] = 0;
          pending_[recno] = 0;
        }
        touched.clear();
      }
    };
    // A few moves (a production issue's batches) are not worth the threads.
    if (total < 20000) {
      for (unsigned shard = 0; shard < kBatchShards; ++shard) merge(shard);
    } else {
      runInParts(kBatchShards, merge);
    }
  }

  void scanSerialRows(Table& t, int family, std::uint32_t tableIndex) {
    const Columns c(t, "erunq");
    std::vector<Part> parts(kParts);
    // Nearly every row moves a serial: each part's list is sized for its
    // share of the rows before it fills.
    {
      const std::uint32_t n = t.recordCount();
      const std::uint32_t used = std::max<std::uint32_t>(1, std::min<std::uint32_t>(kParts, n / kSerialRowsPerPart));
      for (std::uint32_t p = 0; p < used; ++p)
        for (auto& shard : parts[p].batches) shard.reserve(n / used / kBatchShards + n / used / (4 * kBatchShards) + 16);
    }
    // The serial tables are short beside the lines and their rows cost
    // more (three lookups each): parts of fewer rows than a line scan's.
    engine::query::scanRecordsSplit(t, kParts, kSerialRowsPerPart, [&](unsigned p, const Record& r) {
      serialRow(parts[p], c, r, family, (std::int64_t{tableIndex} << 32) | r.recno());
    });
    for (Part& part : parts) {
      if (&part != &parts.front())
        for (const auto& [key, qty] : part.serials) parts.front().serials[key] += qty;
      rowsCounted += part.rows;
    }
    for (const auto& [key, qty] : parts.front().serials) applySerials(key, qty);
    mergeBatches(parts);
  }

  void serialRow(Part& part, const Columns& c, const Record& r, int family, std::int64_t seq) const {
    if (logicalRaw(r, c.bill) || !dated(trimmedRaw(r, c.date))) return;
    const std::string_view rowProduct = trimmedRaw(r, c.product);
    const std::uint32_t* found = serialIndex_[family].find(trimmedRaw(r, c.eunq));
    SerialLine* l = found == nullptr ? nullptr : &serialLines_[*found];
    // Rows of a line that moves by its own quantity, or moves nothing,
    // carry no effect; a row without its line moves as its own.
    if (l != nullptr && (!l->counts || !l->byRows)) return;
    const ProductFacts* f = factsOf(rowProduct);
    if (l == nullptr && (f == nullptr || !f->lotwise)) return;
    if (f != nullptr && f->service) return;
    const std::string_view book = trimmedRaw(r, c.book);
    const std::int64_t due = scaledRaw(r, c.qty) - scaledRaw(r, c.sqty);
    const std::int64_t moved = outBook(book) ? -due : due;
    if (l != nullptr) std::atomic_ref<std::int64_t>(l->rows).fetch_add(due, std::memory_order_relaxed);
    ++part.rows;
    if (const std::uint32_t* b = batchByCode_.find(trimmedRaw(r, c.batch))) {
      BatchMoves& m = part.batches[batchShard(*b)].emplace_back(*b, BatchMoves{}).second;
      m.qty += moved;
      mark(part, m, book, trimmedRaw(r, c.date), seq, l != nullptr ? l->unq() : trimmedRaw(r, c.unq));
    }
    SerialKey key;
    key.put(0, 8, l != nullptr ? l->product() : rowProduct);
    key.put(8, 8, rowProduct);
    if (l != nullptr) key.put(16, 8, l->pack());
    key.put(24, 8, branchOf(trimmedRaw(r, c.branch)));
    key.b[32] = l != nullptr ? 'L' : ' ';
    part.serials[key] += moved;
  }

  // The figures the serial rows of one key move, found once for all the
  // serial tables (the maps' entries stay where they are).
  struct SerialTargets {
    Figure* product = nullptr;  // the row's product; none when not in the master
    Figure* branch = nullptr;
    Figure* pack = nullptr;     // rows with their line only, and a pack row
    Figure* packBranch = nullptr;
  };
  const SerialTargets& serialTargets(const SerialKey& key) {
    auto [it, added] = serialTargets_.try_emplace(key);
    SerialTargets& t = it->second;
    if (!added) return t;
    const std::string product(key.at(0, 8)), rowProduct(key.at(8, 8)), pack(key.at(16, 8)), branch(key.at(24, 8));
    if (factsOf(rowProduct) != nullptr) t.product = &products[rowProduct];
    t.branch = &branches[product + "|" + branch].qty;
    if (key.b[32] != 'L') return t;
    auto pr = packRow_.find(product + "|" + pack);
    if (pr != packRow_.end()) t.pack = &packs[pr->second];
    t.packBranch = &packBranches[product + "|" + pack + "|" + branch].qty;
    return t;
  }

  void applySerials(const SerialKey& key, std::int64_t qty) {
    const double moved = unscaled(qty);
    const SerialTargets& t = serialTargets(key);
    if (t.product != nullptr) t.product->addFigure(moved);
    t.branch->addFigure(moved);
    if (t.pack != nullptr) t.pack->addFigure(moved);
    if (t.packBranch != nullptr) t.packBranch->addFigure(moved);
  }

  Session& session_;
  std::string date_;
  int busstype_ = 0;
  WordMap<ProductFacts> shortFacts_;
  std::unordered_map<std::string, ProductFacts> facts_;  // longer codes
  CodeIndex batchByCode_;  // the first row of each serial or batch code
  std::unordered_map<std::string, std::uint32_t> packRow_;
  // A product and pack code side by side, packed into numbers with their
  // lengths; a code longer than 8 bytes (no C6 code is) marks the pair
  // `longer`, compared through its text (longPairs_).
  struct CodePair {
    std::uint64_t product = 0, pack = 0;
    std::uint8_t productLength = 0, packLength = 0;
    bool longer = false;
    CodePair() = default;
    CodePair(std::string_view p, std::string_view k)
        : product(packed(p)), pack(packed(k)), productLength(static_cast<std::uint8_t>(std::min<std::size_t>(p.size(), 255))),
          packLength(static_cast<std::uint8_t>(std::min<std::size_t>(k.size(), 255))), longer(p.size() > 8 || k.size() > 8) {}
    bool operator==(const CodePair&) const = default;
  };
  static std::string pairText(std::string_view p, std::string_view k) { return std::string(p) + "|" + std::string(k); }
  LargeBlock<CodePair> productPack_;          // by recno of BATCH
  std::unordered_map<std::uint32_t, std::string> longPairs_;  // by recno of BATCH, the longer pairs' texts
  LargeBlock<std::uint32_t> sameCodeNext_;    // by recno of BATCH: the next row of its code, 0 for none
  // The first BATCH row of a code, product and pack; 0 when none.
  std::uint32_t batchRowOf(std::string_view code, std::string_view product, std::string_view pack) const {
    const std::uint32_t* first = batchByCode_.find(code);
    if (first == nullptr) return 0;
    const CodePair want(product, pack);
    for (std::uint32_t at = *first; at != 0; at = sameCodeNext_[at])
      if (productPack_[at] == want && (!want.longer || longPairs_.at(at) == pairText(product, pack))) return at;
    return 0;
  }
  std::unordered_map<Key<32>, LineTargets, KeyHash> lineTargets_;  // by product, pack, unit, branch
  std::unordered_map<SerialKey, SerialTargets, KeyHash> serialTargets_;
  std::unordered_map<std::string, UnitFacts> productUnits_;
  std::unordered_map<std::string, UnitRow> units_;
  std::unordered_map<std::string, std::optional<ConversionBasis>> bases_;
  CodeIndex serialIndex_[std::size(kFamilies)];  // by family, the line's eunq
  // Read and added to (their `rows`, through atomic_ref) by the serial scans' threads.
  mutable LargeBlock<SerialLine> serialLines_;  // room for every line row
  std::size_t serialLineCount_ = 0;
  std::deque<std::vector<char>> texts_;  // the serial lines' codes, by part of a scan
  LargeBlock<std::int64_t> pendingQty_;  // by recno of BATCH, while a part is merged
  LargeBlock<std::uint32_t> pending_;
};

// One stock row to change or add, with what it holds now.
struct Change {
  Table* table = nullptr;
  const char* alias = "";
  std::string row;  // the check's name of the row (blank for the rebuild)
  std::uint32_t recno = 0;  // 0: a row to add
  std::vector<std::pair<std::string, Value>> keys;    // fields of a row to add
  std::vector<std::pair<std::string, Value>> values;  // the counted figures
  std::vector<std::string> running;                   // what each value holds now
};

std::string numberText(double v) {
  if (std::fabs(v) < 5e-10) v = 0;
  return Decimal::ofNumber(v).text();
}

// Whether a stored number differs from the counted one beyond the field's
// own rounding.
bool differs(double stored, double counted, int decimals) {
  return std::fabs(stored - counted) > 0.5 * std::pow(10.0, -std::min(decimals, 9)) + 1e-12;
}

// A serial whose stored figures differ from the count: which of them.
struct SerialChange {
  std::uint32_t recno = 0;
  bool qty = false, purchase = false, sale = false;
};

// What a run changes, table by table in the library's order (prd, BATCH,
// tbrstk, mprdp, tpkstk). The serial master's changes (after a rebuild at
// another date, nearly every serial's) are kept as flags beside the count
// until they are written.
struct Plan {
  std::vector<Change> changes;  // every table's but the serial master's
  std::size_t serialsAt = 0;    // where the serial master's go among them
  Table* batch = nullptr;
  std::vector<SerialChange> serials;
};

class Planner {
 public:
  // `running`: each change also tells what the row holds now (the check
  // shows it; the rebuild only writes).
  Planner(Count& count, bool running) : count_(count), running_(running) {}

  Plan plan(Session& session) {
    Plan plan;
    std::vector<Change>& changes = plan.changes;
    engine::Workspace& ws = session.workspace();
    if (Table* prd = ws.byAlias("prd")) {
      const int code = prd->fieldIndex("code");
      const NumberField qtyField(*prd, "qty");
      std::set<std::string> seen;
      for (prd->goTop(); !prd->eof(); prd->skip()) {
        const Record r = prd->record();
        const std::string c(trimmedRaw(r, code));
        double q = 0;
        if (seen.insert(c).second) {
          auto it = count_.products.find(c);
          if (it != count_.products.end()) q = it->second.figure();
        }
        number(changes, *prd, "prd", c, r, qtyField, q);
      }
    }
    plan.serialsAt = plan.changes.size();
    if (Table* batch = ws.byAlias("BATCH")) {
      plan.batch = batch;
      const int qty = batch->fieldIndex("qty"), purunq = batch->fieldIndex("purunq"),
                saleunq = batch->fieldIndex("saleunq");
      const int qtyDecimals = qty < 0 ? 0 : batch->fields()[static_cast<size_t>(qty)].decimals;
      const BatchCount none;
      // The serials compared in parts on threads of their own, which
      // figures differ noted in a few bytes (nothing allocated a row), the
      // parts joined in record order.
      std::vector<std::vector<SerialChange>> found(kParts);
      for (std::vector<SerialChange>& part : found) part.reserve(batch->recordCount() / kParts + 64);
      engine::query::scanRecordsSplit(*batch, kParts, kMasterRowsPerPart, [&](unsigned part, const Record& r) {
        const BatchCount& b = r.recno() < count_.batches.size() ? count_.batches[r.recno()] : none;
        const std::string_view purchase = b.purchase.set ? b.purchase.unq() : "", sale = b.sale.set ? b.sale.unq() : "";
        SerialChange ch;
        ch.recno = r.recno();
        ch.qty = qty >= 0 && differs(r.number(qty), b.qty.figure(), qtyDecimals);
        ch.purchase = purunq >= 0 && trimBlanks(r.raw(purunq)) != purchase;
        ch.sale = saleunq >= 0 && trimBlanks(r.raw(saleunq)) != sale;
        if (ch.qty || ch.purchase || ch.sale) found[part].push_back(ch);
      });
      std::size_t n = 0;
      for (const std::vector<SerialChange>& part : found) n += part.size();
      plan.serials.reserve(n);
      for (const std::vector<SerialChange>& part : found) plan.serials.insert(plan.serials.end(), part.begin(), part.end());
    }
    if (Table* tbrstk = ws.byAlias("tbrstk")) weighted(changes, *tbrstk, "tbrstk", count_.branches, false);
    if (Table* mprdp = ws.byAlias("mprdp")) {
      const int code = mprdp->fieldIndex("code"), pack = mprdp->fieldIndex("f_mpack");
      const NumberField qtyField(*mprdp, "qty");
      for (mprdp->goTop(); !mprdp->eof(); mprdp->skip()) {
        const Record r = mprdp->record();
        auto it = count_.packs.find(r.recno());
        number(changes, *mprdp, "mprdp",
               running_ ? std::string(trimmedRaw(r, code)) + "|" + std::string(trimmedRaw(r, pack)) : std::string(), r,
               qtyField, it == count_.packs.end() ? 0.0 : it->second.figure());
      }
    }
    if (Table* tpkstk = ws.byAlias("tpkstk")) weighted(changes, *tpkstk, "tpkstk", count_.packBranches, true);
    return plan;
  }

  // The counted figures a serial's change writes.
  std::vector<std::pair<std::string, Value>> serialValues(const SerialChange& s) const {
    const BatchCount& b = count_.batches[s.recno];
    std::vector<std::pair<std::string, Value>> values;
    values.reserve(static_cast<std::size_t>(int{s.qty} + int{s.purchase} + int{s.sale}));
    if (s.qty) values.emplace_back("qty", Value(b.qty.figure()));
    if (s.purchase) values.emplace_back("purunq", Value(std::string(b.purchase.set ? b.purchase.unq() : "")));
    if (s.sale) values.emplace_back("saleunq", Value(std::string(b.sale.set ? b.sale.unq() : "")));
    return values;
  }
  // The serial master's changes as rows to write, made in parts on threads
  // of their own (nearly every serial's after a rebuild at another date).
  std::vector<Table::RowValues> serialRows(const Plan& plan) const {
    std::vector<Table::RowValues> rows(plan.serials.size());
    const unsigned parts = rows.size() < kSerialRowsPerPart ? 1 : kParts;
    runInParts(parts, [&](unsigned p) {
      for (std::size_t i = rows.size() * p / parts, end = rows.size() * (p + 1) / parts; i < end; ++i)
        rows[i] = {plan.serials[i].recno, serialValues(plan.serials[i])};
    });
    return rows;
  }

  // Every change of a plan, table by table in its order, to `f` (which
  // may take it over).
  template <typename F>
  void visit(Plan& plan, F&& f) const {
    for (std::size_t i = 0; i <= plan.changes.size(); ++i) {
      if (i == plan.serialsAt)
        for (const SerialChange& s : plan.serials) f(expand(plan, s));
      if (i < plan.changes.size()) f(std::move(plan.changes[i]));
    }
  }

  // A serial's change as values to write; with what the row holds now
  // (and its code) when the planner tells it (the check).
  Change expand(const Plan& plan, const SerialChange& s) const {
    Table& batch = *plan.batch;
    Change ch;
    ch.table = &batch;
    ch.alias = "BATCH";
    ch.recno = s.recno;
    ch.values = serialValues(s);
    if (running_) {
      batch.go(s.recno);
      const Record r = batch.record();
      ch.row = std::string(trimmedRaw(r, batch.fieldIndex("code")));
      if (s.qty) ch.running.push_back(numberText(r.number(batch.fieldIndex("qty"))));
      if (s.purchase) ch.running.emplace_back(trimBlanks(r.raw(batch.fieldIndex("purunq"))));
      if (s.sale) ch.running.emplace_back(trimBlanks(r.raw(batch.fieldIndex("saleunq"))));
    }
    return ch;
  }

 private:
  Change start(Table& t, const char* alias, std::string row, std::uint32_t recno) const {
    Change ch;
    ch.table = &t;
    ch.alias = alias;
    if (running_) ch.row = std::move(row);
    ch.recno = recno;
    return ch;
  }
  // A number field of a table, found once for all its rows.
  struct NumberField {
    const char* name;
    int index = -1, decimals = 0;
    NumberField(const Table& t, const char* field) : name(field), index(t.fieldIndex(field)) {
      if (index >= 0) decimals = t.fields()[static_cast<size_t>(index)].decimals;
    }
  };
  void addNumber(Change& ch, const Record& r, const NumberField& f, double counted) const {
    if (f.index < 0) return;
    const double stored = r.number(f.index);
    if (!differs(stored, counted, f.decimals)) return;
    ch.values.emplace_back(f.name, Value(counted));
    if (running_) ch.running.push_back(numberText(stored));
  }
  void addText(Change& ch, const Record& r, const char* field, const std::string& counted) const {
    const int i = ch.table->fieldIndex(field);
    if (i < 0) return;
    const std::string_view stored = trimBlanks(r.raw(i));
    if (stored == counted) return;
    ch.values.emplace_back(field, Value(counted));
    if (running_) ch.running.emplace_back(stored);
  }
  void number(std::vector<Change>& changes, Table& t, const char* alias, std::string row, const Record& r,
              const NumberField& field, double counted) {
    Change ch = start(t, alias, std::move(row), r.recno());
    addNumber(ch, r, field, counted);
    if (!ch.values.empty()) changes.push_back(std::move(ch));
  }

  // Branch rows (product + branch) and pack-in-branch rows (product + pack
  // + branch): the first row of each identity takes its count, others 0;
  // identities counted without a row get one (branch rows with the next
  // free code).
  void weighted(std::vector<Change>& changes, Table& t, const char* alias,
                const std::map<std::string, WeightedFigure>& counted, bool withPack) {
    const int product = t.fieldIndex("f_mprd"), pack = t.fieldIndex("f_mpack"), branch = t.fieldIndex("f_mbrnch");
    const NumberField qty(t, "qty"), weight(t, "weight");
    std::unordered_set<std::string> seen;
    seen.reserve(t.recordCount());
    std::string id;
    for (t.goTop(); !t.eof(); t.skip()) {
      const Record r = t.record();
      id.assign(trimmedRaw(r, product)).append("|");
      if (withPack) id.append(trimmedRaw(r, pack)).append("|");
      id.append(trimmedRaw(r, branch));
      const bool first = seen.insert(id).second;
      auto it = first ? counted.find(id) : counted.end();
      Change ch = start(t, alias, id, r.recno());
      addNumber(ch, r, qty, it == counted.end() ? 0.0 : it->second.qty.figure());
      addNumber(ch, r, weight, it == counted.end() ? 0.0 : unscaled(it->second.weight));
      if (!ch.values.empty()) changes.push_back(std::move(ch));
    }
    // Codes for new branch rows: from the row count + 1 up, past codes in
    // use (deleted rows included), as the running effects draw them.
    std::set<std::string> taken;
    std::uint32_t rowCount = t.recordCount();
    if (!withPack) {
      const bool shown = t.showDeleted();
      t.setShowDeleted(true);
      const int code = t.fieldIndex("code");
      for (t.goTop(); !t.eof(); t.skip()) taken.insert(std::string(trimmedRaw(t.record(), code)));
      t.setShowDeleted(shown);
    }
    for (const auto& [id, figure] : counted) {
      if (seen.count(id)) continue;
      const double q = figure.qty.figure();
      const double w = unscaled(figure.weight);
      Change ch = start(t, alias, id, 0);
      const size_t a = id.find('|');
      const size_t b = id.rfind('|');
      ch.keys = {{"f_mprd", Value(id.substr(0, a))}, {"f_mbrnch", Value(id.substr(b + 1))}};
      if (withPack) {
        ch.keys.emplace_back("f_mpack", Value(id.substr(a + 1, b - a - 1)));
      } else {
        ZeroCode next(static_cast<long>(++rowCount), 6);
        while (taken.count(next.text())) next = next.next();
        taken.insert(next.text());
        ch.keys.insert(ch.keys.begin(), {"code", Value(next.text())});
      }
      ch.values = {{"qty", Value(q)}, {"weight", Value(w)}};
      ch.running = {"", ""};
      changes.push_back(std::move(ch));
    }
  }

  Count& count_;
  bool running_ = true;
};

// The locks of a run, in the writers' order; empty when a wait was
// cancelled (what was taken is released).
std::optional<std::vector<TableLock>> takeLocks(Session& session) {
  std::vector<TableLock> locks;
  engine::Workspace& ws = session.workspace();
  std::vector<const char*> order;
  for (const Source& s : kFamilies) {
    order.push_back(s.lines);
    order.push_back(s.details);
  }
  for (const char* a : kSideLines) order.push_back(a);
  for (const char* a : kStockTables) order.push_back(a);
  try {
    for (const char* alias : order)
      if (Table* t = ws.byAlias(alias)) locks.emplace_back(session, *t);
  } catch (const LockCancelled&) {
    return std::nullopt;
  }
  return locks;
}

Table& companyTable(Session& session) {
  for (const char* alias : kStockTables)
    if (Table* t = session.workspace().byAlias(alias)) return *t;
  throw std::logic_error("stock rebuild: the product master (alias prd) is not open");
}

}  // namespace

RebuildResult stprdupd(Session& session, std::string_view date, std::string_view menuid) {
  if (!data::getrights(session, data::companyGlobals(session).usercd, menuid, "146")) {
    RebuildResult refused;
    refused.refused = true;
    return refused;
  }
  return rebuildRunningStock(session, date);
}

// Writes a plan's changes, each table's in one write: its rows replaced,
// then its new rows appended (the planner lists a table's changes
// together).
class ChangeWriter {
 public:
  void take(Change&& ch) {
    if (ch.table != table_) {
      write();
      table_ = ch.table;
    }
    if (ch.recno == 0) {
      std::vector<std::pair<std::string, Value>>& row = added_.emplace_back(std::move(ch.keys));
      row.insert(row.end(), std::make_move_iterator(ch.values.begin()), std::make_move_iterator(ch.values.end()));
    } else {
      replaced_.push_back({ch.recno, std::move(ch.values)});
    }
  }
  // A table's replaced rows made elsewhere, written at once.
  void replaceAll(Table* table, std::vector<Table::RowValues> rows) {
    write();
    table_ = table;
    replaced_ = std::move(rows);
    write();
    table_ = nullptr;
  }
  void write() {
    if (table_ != nullptr) {
      table_->replaceRecords(replaced_);
      table_->appendRecords(added_);
    }
    replaced_.clear();
    added_.clear();
  }

 private:
  Table* table_ = nullptr;
  std::vector<Table::RowValues> replaced_;
  std::vector<std::vector<std::pair<std::string, Value>>> added_;
};

RebuildResult rebuildRunningStock(Session& session, std::string_view date) {
  RebuildResult result;
  engine::Unit unit(companyTable(session));
  std::optional<std::vector<TableLock>> locks = takeLocks(session);
  if (!locks) {
    unit.rollback();
    return result;
  }
  Count count(session, date);
  count.run();
  Planner planner(count, false);
  Plan plan = planner.plan(session);
  ChangeWriter writer;
  for (std::size_t i = 0; i < plan.serialsAt; ++i) writer.take(std::move(plan.changes[i]));
  if (!plan.serials.empty()) writer.replaceAll(plan.batch, planner.serialRows(plan));
  for (std::size_t i = plan.serialsAt; i < plan.changes.size(); ++i) writer.take(std::move(plan.changes[i]));
  writer.write();
  unit.commit();
  result.rebuilt = true;
  result.rowsCounted = count.rowsCounted;
  result.rowsWritten = static_cast<long>(plan.changes.size() + plan.serials.size());
  result.notes = std::move(count.notes);
  return result;
}

long recountStockOf(Session& session, const std::vector<std::string>& products,
                    const std::vector<std::string>& serials) {
  engine::Unit unit(companyTable(session));
  std::optional<std::vector<TableLock>> locks = takeLocks(session);
  if (!locks) throw LockCancelled("stock recount: a lock wait was cancelled");
  const std::unordered_set<std::string> productSet(products.begin(), products.end());
  const std::unordered_set<std::string> serialSet(serials.begin(), serials.end());
  Count count(session, "");
  count.run();
  // The check's planner names every row it changes: a serial by its code,
  // the other rows by their product first ("product|branch", ...).
  Planner planner(count, true);
  Plan plan = planner.plan(session);
  ChangeWriter writer;
  long written = 0;
  planner.visit(plan, [&](Change&& ch) {
    const bool ours = std::string_view(ch.alias) == "BATCH" ? serialSet.count(ch.row) > 0
                                                            : productSet.count(ch.row.substr(0, ch.row.find('|'))) > 0;
    if (!ours) return;
    ch.running.clear();
    writer.take(std::move(ch));
    ++written;
  });
  writer.write();
  unit.commit();
  return written;
}

std::vector<StockDifference> stockDifferences(Session& session, std::string_view date,
                                              std::vector<StockNote>* notes) {
  std::vector<StockDifference> out;
  std::optional<std::vector<TableLock>> locks = takeLocks(session);
  if (!locks) throw LockCancelled("stock check: a lock wait was cancelled");
  Count count(session, date);
  count.run();
  Planner planner(count, true);
  Plan plan = planner.plan(session);
  planner.visit(plan, [&](const Change& ch) {
    for (size_t i = 0; i < ch.values.size(); ++i) {
      const Value& v = ch.values[i].second;
      std::string counted = v.isNumber() ? numberText(v.asNumber()) : std::string(engine::trim(v.asText()));
      // A row missing counts as one of zero figures.
      if (ch.recno == 0 && (counted == "0" || counted.empty())) continue;
      out.push_back({ch.alias, ch.row, ch.values[i].first, ch.running[i], counted});
    }
  });
  if (notes != nullptr) *notes = std::move(count.notes);
  return out;
}

}  // namespace orv::programs::stock

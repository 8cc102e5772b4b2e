#pragma once
// How the VAT reports read the company's tables: the whole table (a filter
// a screen left on it cleared, rows marked deleted kept out), fields by
// name with a clear error, logical and text fields from their stored bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/error.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::vat::tables {

inline engine::Table& whole(Session& session, const char* alias) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError(std::string("table ") + alias + " is not open");
  t->setFilter({});
  t->setShowDeleted(false);
  return *t;
}

inline int fieldOf(const engine::Table& t, const char* name) {
  const int i = t.fieldIndex(name);
  if (i < 0) throw engine::UsageError(t.name() + " has no field " + name);
  return i;
}

// A key field kept in place (FixedText<chars>) must fit its room.
inline void fitsIn(const engine::Table& t, int field, std::size_t chars) {
  const engine::Field& f = t.fields()[static_cast<std::size_t>(field)];
  if (static_cast<std::size_t>(f.width) > chars)
    throw engine::UsageError(t.name() + " field " + f.name + " is " + std::to_string(f.width) +
                             " characters wide where the VAT reports read " + std::to_string(chars));
}

inline bool logicalByte(std::string_view raw) {
  const std::string_view t = engine::trim(raw);
  return !t.empty() && (t.front() == 'T' || t.front() == 't' || t.front() == 'Y' || t.front() == 'y');
}

// A text field trimmed: plain ASCII from its bytes, other text decoded from
// the table's code page.
inline std::string textOf(const engine::Record& r, int field) {
  const std::string_view raw = r.raw(field);
  if (std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(engine::trim(raw));
  return engine::trimmed(r.text(field));
}

// A field's bytes without the blanks around them (and the zero bytes
// after), as engine::trim gives them; inline, for the hot loops that trim
// every row's keys.
inline std::string_view bare(std::string_view raw) {
  const char* first = raw.data();
  const char* last = first + raw.size();
  while (last > first && (last[-1] == ' ' || last[-1] == '\0')) --last;
  while (first < last && *first == ' ') ++first;
  return std::string_view(first, static_cast<std::size_t>(last - first));
}

// A number field's text as an amount: the plain form "[-]digits[.d[d]]",
// blanks around, read in place; a blank field is zero; any other form
// (more decimals, a sign of plus, an exponent) through the library's
// reading, so that the figure is always Amount::ofStored's.
inline Amount amountOf(std::string_view raw) {
  const std::string_view t = bare(raw);
  if (t.empty()) return Amount();
  if (t.size() > 18) return Amount::ofStored(raw);
  std::size_t i = 0;
  const bool negative = t[0] == '-';
  if (negative) ++i;
  if (i == t.size()) return Amount::ofStored(raw);
  std::int64_t units = 0;
  int decimals = -1;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9' && decimals < 2) {
      units = units * 10 + (c - '0');
      if (decimals >= 0) ++decimals;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      return Amount::ofStored(raw);
    }
  }
  for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d) units *= 10;
  return Amount::fromPaise(negative ? -units : units);
}

// A code of up to eight bytes as one number (its bytes, zero filled):
// distinct codes give distinct numbers, since codes hold no zero bytes.
// REQUIRES: code.size() <= 8.
inline std::uint64_t packed(std::string_view code) {
  std::uint64_t k = 0;
  std::memcpy(&k, code.data(), code.size());
  return k;
}

// Up to eight bytes of a text as a number that orders as the bytes do
// (big-endian, zero filled): stored texts of one width compare as their
// numbers compare.
inline std::uint64_t ordered(std::string_view text) {
  unsigned char b[8] = {};
  std::memcpy(b, text.data(), std::min<std::size_t>(text.size(), 8));
  std::uint64_t k = 0;
  for (unsigned char c : b) k = (k << 8) | c;
  return k;
}

// One slot a part of a scan, each on cache lines of its own: the parts run
// on threads side by side, and slots sharing a line (a vector's end, a
// last key looked up) would have the threads take the line from each
// other at every write.
template <class T>
class PerPart {
 public:
  explicit PerPart(unsigned parts) : slots_(parts) {}
  T& operator[](unsigned part) { return slots_[part].value; }
  const T& operator[](unsigned part) const { return slots_[part].value; }
  unsigned size() const { return static_cast<unsigned>(slots_.size()); }

 private:
  struct alignas(64) Slot {
    T value{};
  };
  std::vector<Slot> slots_;
};

}  // namespace orv::programs::vat::tables

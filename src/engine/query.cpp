#include "engine/query.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>

#include "engine/number.h"
#include "engine/table_impl.h"
#include "engine/in_parts.h"

namespace orv::engine::query {
namespace {

// Restores a table's position when a helper is done with it.
class KeepPosition {
 public:
  explicit KeepPosition(Table& t) : t_(t), recno_(t.recno()), eof_(t.eof()) {}
  ~KeepPosition() {
    try {
      if (eof_ || recno_ == 0 || recno_ > t_.recordCount()) {
        t_.goBottom();
        if (!t_.eof()) t_.skip();
      } else {
        t_.go(recno_);
      }
    } catch (...) {
    }
  }

 private:
  Table& t_;
  std::uint32_t recno_;
  bool eof_;
};

std::vector<int> resolve(const Table& t, const std::vector<std::string>& names) {
  std::vector<int> out;
  if (names.empty()) {
    for (size_t i = 0; i < t.fields().size(); ++i) out.push_back(static_cast<int>(i));
    return out;
  }
  for (const std::string& n : names) {
    int i = t.fieldIndex(n);
    if (i < 0) throw ValueError(t.name() + ": no field " + n);
    out.push_back(i);
  }
  return out;
}

std::vector<Field> fieldsOf(const Table& t, const std::vector<int>& idx) {
  std::vector<Field> out;
  for (int i : idx) out.push_back(t.fields()[i]);
  return out;
}

void appendRow(Cursor& out, const Record& r, const std::vector<int>& idx) {
  std::vector<std::pair<std::string, Value>> values;
  values.reserve(idx.size());
  for (size_t k = 0; k < idx.size(); ++k) values.emplace_back(out.fields()[k].name, r.value(idx[k]));
  out.appendRecord(values);
}

}  // namespace

std::unique_ptr<Cursor> filter(Table& source, const Predicate& where, const std::vector<std::string>& fields) {
  KeepPosition keep(source);
  auto idx = resolve(source, fields);
  auto out = std::make_unique<Cursor>(fieldsOf(source, idx), source.name());
  for (source.goTop(); !source.eof(); source.skip()) {
    Record r = source.record();
    if (!where || where(r)) appendRow(*out, r, idx);
  }
  out->goTop();
  return out;
}

std::unique_ptr<Cursor> orderBy(Table& source, const KeyFunction& key, bool descending, const Predicate& where,
                                const std::vector<std::string>& fields) {
  KeepPosition keep(source);
  std::vector<std::pair<std::string, std::uint32_t>> rows;
  for (source.goTop(); !source.eof(); source.skip()) {
    Record r = source.record();
    if (!where || where(r)) rows.emplace_back(key(r), r.recno());
  }
  std::stable_sort(rows.begin(), rows.end(), [descending](const auto& a, const auto& b) {
    return descending ? a.first > b.first : a.first < b.first;
  });
  auto idx = resolve(source, fields);
  auto out = std::make_unique<Cursor>(fieldsOf(source, idx), source.name());
  for (const auto& row : rows) {
    source.go(row.second);
    appendRow(*out, source.record(), idx);
  }
  out->goTop();
  return out;
}

namespace {

// A sum kept exactly in units of the field's last decimal while the stored
// texts read as plain fixed-point numbers, with a double for any text that
// does not (a starred or odd value reads as parseNumber reads it).
struct FixedSum {
  std::int64_t units = 0;
  double other = 0;
};

// Parses a fixed-point number field of `decimals` places into units of its
// last place; false for any text that is not such a number.
bool fixedUnits(std::string_view s, int decimals, std::int64_t& out) {
  std::size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  std::int64_t v = 0;
  int places = -1;
  bool digits = false;
  for (; i < n; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      if (places >= decimals) return false;
      v = v * 10 + (c - '0');
      digits = true;
      if (places >= 0) ++places;
    } else if (c == '.' && places < 0) {
      places = 0;
    } else {
      break;
    }
  }
  while (i < n && s[i] == ' ') ++i;
  if (i != n || !digits) return i == n && !digits && places < 0 ? (out = 0, true) : false;
  for (int p = std::max(places, 0); p < decimals; ++p) v *= 10;
  out = negative ? -v : v;
  return true;
}

struct ByteKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

}  // namespace

void scanRecords(Table& source, unsigned parts, const std::function<void(unsigned part, const Record&)>& body) {
  Table::Impl& d = source.impl();
  d.sync();
  const std::uint32_t n = d.count();
  if (parts == 0) parts = 1;
  // Threads pay off only over many rows; a filter keeps the scan on this thread.
  constexpr std::uint32_t kRowsPerPart = 50000;
  if (d.filter || n < 2 * kRowsPerPart) parts = 1;
  parts = std::min<unsigned>(parts, std::max<std::uint32_t>(1, n / kRowsPerPart));
  auto run = [&](unsigned part) {
    const std::uint32_t first = static_cast<std::uint32_t>(std::uint64_t(n) * part / parts) + 1;
    const std::uint32_t last = static_cast<std::uint32_t>(std::uint64_t(n) * (part + 1) / parts);
    for (std::uint32_t r = first; r <= last; ++r)
      if (d.visible(r, source)) body(part, d.recordOf(r));
  };
  runInParts(parts, run);
}

void visitRecords(Table& source, const std::vector<std::uint32_t>& recnos, unsigned parts,
                  const std::function<void(unsigned part, std::size_t i, const Record&)>& body) {
  Table::Impl& d = source.impl();
  d.sync();
  const std::uint32_t n = d.count();
  const std::size_t total = recnos.size();
  constexpr std::size_t kRowsPerPart = 20000;
  if (parts == 0) parts = 1;
  parts = static_cast<unsigned>(std::min<std::size_t>(parts, std::max<std::size_t>(1, total / kRowsPerPart)));
  auto run = [&](unsigned part) {
    const std::size_t first = total * part / parts, last = total * (part + 1) / parts;
    for (std::size_t i = first; i < last; ++i)
      if (recnos[i] >= 1 && recnos[i] <= n) body(part, i, d.recordOf(recnos[i]));
  };
  runInParts(parts, run);
}

void scanRecordsAhead(Table& source, unsigned parts, std::uint32_t distance,
                      const std::function<void(unsigned part, int stage, const Record&)>& ahead,
                      const std::function<void(unsigned part, const Record&)>& body) {
  Table::Impl& d = source.impl();
  d.sync();
  const std::uint32_t n = d.count();
  if (parts == 0) parts = 1;
  // The same parts as scanRecords.
  constexpr std::uint32_t kRowsPerPart = 50000;
  if (d.filter || n < 2 * kRowsPerPart) parts = 1;
  parts = std::min<unsigned>(parts, std::max<std::uint32_t>(1, n / kRowsPerPart));
  auto run = [&](unsigned part) {
    const std::uint32_t first = static_cast<std::uint32_t>(std::uint64_t(n) * part / parts) + 1;
    const std::uint32_t last = static_cast<std::uint32_t>(std::uint64_t(n) * (part + 1) / parts);
    for (std::uint32_t r = first; r <= last; ++r) {
      if (last - r >= 2 * distance) ahead(part, 0, d.recordOf(r + 2 * distance));
      if (last - r >= distance) ahead(part, 1, d.recordOf(r + distance));
      if (d.visible(r, source)) body(part, d.recordOf(r));
    }
  };
  runInParts(parts, run);
}

void scanRecordsSplit(Table& source, unsigned parts, std::uint32_t rowsPerPart,
                      const std::function<void(unsigned part, const Record&)>& body) {
  Table::Impl& d = source.impl();
  d.sync();
  const std::uint32_t n = d.count();
  if (parts == 0) parts = 1;
  rowsPerPart = std::max<std::uint32_t>(rowsPerPart, 1);
  if (d.filter) parts = 1;
  parts = std::min<unsigned>(parts, std::max<std::uint32_t>(1, n / rowsPerPart));
  auto run = [&](unsigned part) {
    const std::uint32_t first = static_cast<std::uint32_t>(std::uint64_t(n) * part / parts) + 1;
    const std::uint32_t last = static_cast<std::uint32_t>(std::uint64_t(n) * (part + 1) / parts);
    for (std::uint32_t r = first; r <= last; ++r)
      if (d.visible(r, source)) body(part, d.recordOf(r));
  };
  runInParts(parts, run);
}

std::unique_ptr<Cursor> groupSum(Table& source, const std::vector<std::string>& groupFields,
                                 const std::vector<std::string>& sumFields, const Predicate& where) {
  auto gidx = resolve(source, groupFields);
  std::vector<int> sidx;
  for (const std::string& n : sumFields) {
    int i = source.fieldIndex(n);
    if (i < 0) throw ValueError(source.name() + ": no field " + n);
    sidx.push_back(i);
  }
  std::vector<Field> fields = fieldsOf(source, gidx);
  std::vector<int> fixedDecimals;  // -1: summed as doubles
  for (int i : sidx) {
    Field f = source.fields()[i];
    fixedDecimals.push_back((f.type == 'N' || f.type == 'F') && f.decimals <= 9 && f.width <= 18 ? f.decimals : -1);
    f.type = 'N';
    f.width = 20;
    fields.push_back(f);
  }
  // Groups are found by the stored bytes of their fields: one hash probe a
  // row and no allocation once a group exists. Every row of a group has the
  // same group bytes, so the group's values may come from any of its rows,
  // and the rows are read in record order whatever the source's order.
  const std::size_t k = sidx.size();
  std::unordered_map<std::string, std::size_t, ByteKeyHash, std::equal_to<>> index;
  std::vector<std::uint32_t> firstRecno;
  std::vector<FixedSum> sums;
  std::string key;
  scanRecords(source, 1, [&](unsigned, const Record& r) {
    if (where && !where(r)) return;
    std::string_view probe;
    if (gidx.size() == 1) {
      probe = r.raw(gidx[0]);
    } else {
      key.clear();
      for (int i : gidx) key += r.raw(i);
      probe = key;
    }
    auto it = index.find(probe);
    std::size_t g;
    if (it == index.end()) {
      g = firstRecno.size();
      index.emplace(std::string(probe), g);
      firstRecno.push_back(r.recno());
      sums.resize(sums.size() + k);
    } else {
      g = it->second;
    }
    FixedSum* s = sums.data() + g * k;
    for (std::size_t j = 0; j < k; ++j) {
      std::int64_t units;
      if (fixedDecimals[j] >= 0 && fixedUnits(r.raw(sidx[j]), fixedDecimals[j], units))
        s[j].units += units;
      else
        s[j].other += r.number(sidx[j]);
    }
  });
  std::vector<std::pair<std::string_view, std::size_t>> order;
  order.reserve(index.size());
  for (const auto& [bytes, g] : index) order.emplace_back(bytes, g);
  std::sort(order.begin(), order.end());
  auto out = std::make_unique<Cursor>(fields, source.name());
  Table::Impl& d = source.impl();
  for (const auto& [bytes, g] : order) {
    Record r = d.recordOf(firstRecno[g]);
    std::vector<std::pair<std::string, Value>> values;
    for (size_t j = 0; j < gidx.size(); ++j) values.emplace_back(fields[j].name, r.value(gidx[j]));
    for (size_t j = 0; j < k; ++j) {
      const Field& f = fields[gidx.size() + j];
      double scale = 1;
      for (int p = 0; p < std::max(fixedDecimals[j], 0); ++p) scale *= 10;
      const FixedSum& s = sums[g * k + j];
      values.emplace_back(f.name, roundHalfAway(static_cast<double>(s.units) / scale + s.other, f.decimals));
    }
    out->appendRecord(values);
  }
  out->goTop();
  return out;
}

std::unique_ptr<Cursor> distinct(Table& source, const std::vector<std::string>& fields, const Predicate& where) {
  return groupSum(source, fields, {}, where);
}

std::size_t count(Table& source, const Predicate& where) {
  KeepPosition keep(source);
  std::size_t n = 0;
  for (source.goTop(); !source.eof(); source.skip())
    if (!where || where(source.record())) ++n;
  return n;
}

std::unique_ptr<Cursor> joinBySeek(Table& left, Table& right, const KeyFunction& key,
                                   const std::vector<std::string>& rightFields, bool keepUnmatched) {
  KeepPosition keepLeft(left);
  KeepPosition keepRight(right);
  auto lidx = resolve(left, {});
  std::vector<int> ridx;
  std::vector<Field> fields = fieldsOf(left, lidx);
  for (const std::string& n : rightFields) {
    int i = right.fieldIndex(n);
    if (i < 0) throw ValueError(right.name() + ": no field " + n);
    if (left.fieldIndex(n) >= 0) continue;
    ridx.push_back(i);
    fields.push_back(right.fields()[i]);
  }
  auto out = std::make_unique<Cursor>(fields, left.name());
  for (left.goTop(); !left.eof(); left.skip()) {
    Record l = left.record();
    bool found = right.seek(key(l), CompareMode::Exact);
    if (!found && !keepUnmatched) continue;
    std::vector<std::pair<std::string, Value>> values;
    for (size_t j = 0; j < lidx.size(); ++j) values.emplace_back(fields[j].name, l.value(lidx[j]));
    if (found) {
      Record r = right.record();
      for (size_t j = 0; j < ridx.size(); ++j) values.emplace_back(fields[lidx.size() + j].name, r.value(ridx[j]));
    }
    out->appendRecord(values);
  }
  out->goTop();
  return out;
}

}  // namespace orv::engine::query

#include "engine/query.h"

#include <algorithm>
#include <map>

#include "engine/number.h"
#include "engine/table_impl.h"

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

std::string groupKey(const Record& r, const std::vector<int>& idx) {
  std::string key;
  for (int i : idx) key += r.raw(i);
  return key;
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

std::unique_ptr<Cursor> groupSum(Table& source, const std::vector<std::string>& groupFields,
                                 const std::vector<std::string>& sumFields, const Predicate& where) {
  KeepPosition keep(source);
  auto gidx = resolve(source, groupFields);
  std::vector<int> sidx;
  for (const std::string& n : sumFields) {
    int i = source.fieldIndex(n);
    if (i < 0) throw ValueError(source.name() + ": no field " + n);
    sidx.push_back(i);
  }
  std::vector<Field> fields = fieldsOf(source, gidx);
  for (int i : sidx) {
    Field f = source.fields()[i];
    f.type = 'N';
    f.width = 20;
    fields.push_back(f);
  }
  struct Group {
    std::uint32_t firstRecno;
    std::vector<double> sums;
  };
  std::map<std::string, Group> groups;
  for (source.goTop(); !source.eof(); source.skip()) {
    Record r = source.record();
    if (where && !where(r)) continue;
    auto [it, fresh] = groups.try_emplace(groupKey(r, gidx), Group{r.recno(), std::vector<double>(sidx.size(), 0)});
    for (size_t k = 0; k < sidx.size(); ++k) it->second.sums[k] += r.number(sidx[k]);
    (void)fresh;
  }
  auto out = std::make_unique<Cursor>(fields, source.name());
  for (const auto& [k, g] : groups) {
    source.go(g.firstRecno);
    Record r = source.record();
    std::vector<std::pair<std::string, Value>> values;
    for (size_t j = 0; j < gidx.size(); ++j) values.emplace_back(fields[j].name, r.value(gidx[j]));
    for (size_t j = 0; j < sidx.size(); ++j) {
      const Field& f = fields[gidx.size() + j];
      values.emplace_back(f.name, roundHalfAway(g.sums[j], f.decimals));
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

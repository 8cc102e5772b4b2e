// Reading a record's values: each field type decoded from its stored bytes,
// malformed values counted and read as blank.
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/number.h"
#include "engine/table_files.h"
#include "engine/table_impl.h"

namespace orv::engine {
namespace {

// dBase 7 keeps its binary numbers big-endian with the sign bit inverted,
// so that they sort as bytes.
std::uint64_t bigEndian(const char* p, int n) {
  // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the bytes
  // already gathered. Bytes 12 34 (hex) give 0x1234. Eight bytes are the most the result can hold.
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}
// Flipping the top bit brings back two's complement: stored 80 00 00 05 becomes 5, and 7F FF FF FF
// becomes 0xFFFFFFFF, which is -1.
std::int64_t level7Integer(const char* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bigEndian(p, 4)) ^ 0x80000000u);
}
double level7Double(const char* p) {
  std::uint64_t bits = bigEndian(p, 8);
  // A set top bit marks a positive number, where only that bit was flipped; a negative one had all
  // its bits inverted. So BF F0 00... turns back into 3F F0 00..., 1.0, and 40 0F FF... into BF F0
  // 00..., -1.0.
  bits = (bits & (std::uint64_t{1} << 63)) ? bits & ~(std::uint64_t{1} << 63) : ~bits;
  double v;
  std::memcpy(&v, &bits, 8);
  // Eight zero bytes invert to all ones, which is a NaN, so an unfilled field comes out as 0.
  return std::isfinite(v) ? v : 0.0;
}

// The bytes a variable-length field (V, Q) holds: a value shorter than the
// field ends in NULs, its length in the last byte.
std::string_view variableBytes(std::string_view r) {
  if (r.empty()) return r;
  auto n = static_cast<unsigned char>(r.back());
  // The last byte counts as a length only if everything from position n up to it is NUL. In a
  // field of ten, "abc", six NULs and a 3 give n = 3, and the first non-NUL from there is at 9, so
  // "abc" is returned.
  if (n < r.size() && r.find_first_not_of('\0', n) == r.size() - 1) return r.substr(0, n);
  // Otherwise the last byte belongs to the value, or is itself NUL: only trailing NULs are
  // dropped, and a field of nothing but NULs is empty.
  size_t end = r.find_last_not_of('\0');
  return end == std::string_view::npos ? std::string_view() : r.substr(0, end + 1);
}

// Julian day number -> yyyymmdd.
std::string julianToDate(long jd) {
  // Eight blanks stand for no date; dateTime() recognises them by trimming.
  if (jd <= 0) return std::string(8, ' ');
  // Integer arithmetic throughout, with l reused for a new remainder at each step, so the order of
  // the lines matters. Day 2451545 gives n = 68, i = 99, j = 11 and so 20000101.
  long l = jd + 68569;
  long n = 4 * l / 146097;
  l = l - (146097 * n + 3) / 4;
  long i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  long j = 80 * l / 2447;
  long day = l - 2447 * j / 80;
  l = j / 11;
  long month = j + 2 - 12 * l;
  long year = 100 * (n - 49) + i + l;
  if (year < 1 || year > 9999) return std::string(8, ' ');
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04ld%02ld%02ld", year, month, day);
  return buf;
}

}  // namespace

// A real calendar date yyyymmdd (year 1 to 9999).
bool detail::validDate(std::string_view d) {
  // The length is settled first, as the fixed positions 0 to 7 are read below.
  if (d.size() != 8) return false;
  for (char c : d)
    if (c < '0' || c > '9') return false;
  int year = (d[0] - '0') * 1000 + (d[1] - '0') * 100 + (d[2] - '0') * 10 + (d[3] - '0');
  int month = (d[4] - '0') * 10 + (d[5] - '0');
  int day = (d[6] - '0') * 10 + (d[7] - '0');
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  // February is listed with 29 days and the last line refuses the 29th outside leap years:
  // 20000229 passes, 19000229 does not.
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > kDays[month - 1]) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month != 2 || day <= 28 || leap;
}

// A memo pointer of ten characters: blank or digits (a block number).
std::optional<std::uint32_t> detail::readMemoPointer(std::string_view text) {
  // A blank pointer skips the loop and gives 0, which callers can tell from nullopt, the answer
  // for a character that is no digit or a number too large.
  text = trim(text);
  std::uint64_t block = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    block = block * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so block never exceeds 32 bits before the next multiplication and
    // the 64-bit sum cannot wrap, however long the text.
    if (block > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(block);
}

bool storedCalendarDay(std::string_view bytes) { return detail::validDate(bytes); }

int Table::Impl::findField(std::string_view fieldName) const {
  fieldName = trim(fieldName);
  if (fieldList.size() <= 24) {  // a short scan beats hashing an upper-cased copy
    for (size_t i = 0; i < fieldList.size(); ++i)
      if (fieldList[i].name.size() == fieldName.size() && equalsIgnoreCase(fieldList[i].name, fieldName))
        return static_cast<int>(i);
    return -1;
  }
  // The keys of byName have to be upper-cased the same way, or wide tables would find other fields
  // than the scan above does.
  auto it = byName.find(upperAscii(fieldName));
  return it == byName.end() ? -1 : it->second;
}

// For callers that index straight away: the result is never negative, since an unknown name
// throws.
int Table::Impl::requireField(std::string_view fieldName) const {
  int i = findField(fieldName);
  if (i < 0) throw ValueError(name + ": no field " + std::string(fieldName));
  return i;
}

Record Table::Impl::recordOf(std::uint32_t n) const {
  // A number outside the table yields a record over the blank row, numbered one past the last, so
  // its fields can still be read.
  if (n == 0 || n > count()) return Table::recordAt(*owner, blank.data(), count() + 1);
  return Table::recordAt(*owner, recordBytes(n), n);
}

// ---------------------------------------------------------------- Record

Record Table::recordAt(const Table& table, const char* bytes, std::uint32_t recno) {
  // The record only points at the table, the row bytes and the spans; it must not be used once any
  // of these has moved or gone.
  Record r;
  r.table_ = &table;
  r.bytes_ = bytes;
  r.spans_ = table.d_->spans.data();
  r.recno_ = recno;
  return r;
}

bool Record::deleted() const { return bytes_[0] != ' ' && table_->impl().flaggedDeleted(bytes_[0]); }

std::string Record::text(int field) const {
  const auto& d = table_->impl();
  const FieldLayout& f = d.layoutOf(field);
  std::string_view r(bytes_ + f.offset, static_cast<size_t>(f.field.width));
  switch (f.field.type) {
    case 'C': return decodeText(r, d.codePage);
    case 'V': return decodeText(variableBytes(r), d.codePage);
    case 'Q': return std::string(variableBytes(r));
    // memo() hands every type that isMemoType refuses back to text(), so these letters must be
    // memo types there, or the two would call each other without end.
    case 'M':
    case 'P':
    case 'W': return memo(d.fieldList[field].name);
    case '@': return dateTime(d.fieldList[field].name);
    case 'Y': {
      // Exact: the ten-thousandths as digits with the point put in.
      std::int64_t units;
      std::memcpy(&units, bytes_ + f.offset, 8);
      bool negative = units < 0;
      // Negated as unsigned, because the smallest 64-bit value has no positive counterpart in the
      // signed type.
      std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
      std::string out = (negative ? "-" : "") + std::to_string(magnitude / 10000);
      std::string fraction = std::to_string(magnitude % 10000);
      // The remainder loses its leading zeros in to_string: 10500 units leave 500, padded to
      // "0500", then cut to "05" for "1.05".
      fraction.insert(0, 4 - fraction.size(), '0');
      while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
      return fraction.empty() ? out : out + "." + fraction;
    }
    case 'I':
    case '+':
    case 'O':
    case 'B': return value(field).asText();
    case 'T': return dateTime(d.fieldList[field].name);
    case 'D': return date(d.fieldList[field].name);
    default: return decodeText(r, d.codePage);  // whatever a damaged field holds, UTF-8
  }
}

std::string Record::text(std::string_view field) const { return text(table_->impl().requireField(field)); }

std::string Record::trimmed(std::string_view field) const {
  std::string t = text(field);
  t.resize(trimRight(t).size());
  return t;
}

double Record::number(int field) const {
  const auto& d = table_->impl();
  const FieldLayout& f = d.layoutOf(field);
  const char* p = bytes_ + f.offset;
  switch (f.field.type) {
    case 'I': {
      // The same type letter has two layouts: big-endian with the sign flipped at level 7,
      // otherwise an integer copied in the machine's byte order.
      if (d.header.level7) return static_cast<double>(level7Integer(p));
      std::int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case '+': return static_cast<double>(level7Integer(p));
    case 'O': return level7Double(p);
    case 'Y': {
      std::int64_t v;
      std::memcpy(&v, p, 8);
      // A double cannot hold every 64-bit amount; text() and currency() work from the integer
      // itself.
      return static_cast<double>(v) / 10000.0;
    }
    case 'B':
      if (detail::binaryMemo(d.header)) {
        double v;
        std::memcpy(&v, p, 8);
        return std::isfinite(v) ? v : 0.0;
      }
      return 0;
    case 'L': return logical(d.fieldList[field].name) ? 1 : 0;
    case 'N':
    case 'F': {
      std::optional<double> v = readNumber(std::string_view(p, static_cast<size_t>(f.field.width)));
      if (v) return *v;
      d.countMalformed(field);  // read as blank, shown in warnings()
      return 0;
    }
    default: return parseNumber(std::string_view(p, static_cast<size_t>(f.field.width)));
  }
}

double Record::number(std::string_view field) const { return number(table_->impl().requireField(field)); }

std::int64_t Record::currency(std::string_view field) const {
  const auto& d = table_->impl();
  int i = d.requireField(field);
  const FieldLayout& f = d.layoutOf(i);
  // Other types are scaled to ten-thousandths and rounded, so 12.34 gives 123400 even if the
  // product falls just short of it.
  if (f.field.type != 'Y') return static_cast<std::int64_t>(std::llround(number(i) * 10000.0));
  std::int64_t units;
  std::memcpy(&units, bytes_ + f.offset, 8);
  return units;
}

bool Record::logical(std::string_view field) const {
  const auto& d = table_->impl();
  int i = d.requireField(field);
  const FieldLayout& f = d.layoutOf(i);
  char c = bytes_[f.offset];
  if (f.field.type == 'L') {
    if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return true;
    // A question mark or a blank is an unset value: false, but not counted as malformed.
    if (c != 'F' && c != 'f' && c != 'N' && c != 'n' && c != '?' && c != ' ') d.countMalformed(i);
    return false;
  }
  if (f.field.type == 'C') return c == 'T' || c == 't' || c == 'Y' || c == 'y';
  return number(i) != 0;
}

std::string Record::date(std::string_view field) const {
  const auto& d = table_->impl();
  int i = d.requireField(field);
  const FieldLayout& f = d.layoutOf(i);
  const char* p = bytes_ + f.offset;
  if (f.field.type == 'T') {
    std::int32_t jd;
    std::memcpy(&jd, p, 4);
    return julianToDate(jd);
  }
  // dateTime() returns 14 characters for this type, blank or not, so the first eight are always
  // there.
  if (f.field.type == '@') return dateTime(field).substr(0, 8);
  if (f.field.type == 'D') {
    std::string_view r(p, 8);
    // Blank is tested before validity so that an empty date does not add to the malformed count.
    if (trim(r).empty()) return std::string(8, ' ');
    if (detail::validDate(r)) return std::string(r);
    d.countMalformed(i);  // "2024ab99" is no date: read as empty
    return std::string(8, ' ');
  }
  return text(i);
}

std::string Record::dateTime(std::string_view field) const {
  const auto& d = table_->impl();
  int i = d.requireField(field);
  const FieldLayout& f = d.layoutOf(i);
  // Any other type goes through date() and gets midnight. date() calls back here only for '@',
  // which this branch excludes, so the two cannot loop.
  if (f.field.type != 'T' && f.field.type != '@') {
    std::string day = date(field);
    return trim(day).empty() ? std::string(14, ' ') : day + "000000";
  }
  const char* p = bytes_ + f.offset;
  std::int32_t jd;
  std::uint32_t ms;
  if (f.field.type == '@') {
    // dBase 7: two big-endian numbers, the day (Julian) and the
    // milliseconds of it, some writers with the sign bit inverted.
    jd = static_cast<std::int32_t>(bigEndian(p, 4) & 0x7FFFFFFFu);
    // Masking the top bit makes both ways of writing agree: 00 25 68 59 and 80 25 68 59 are both
    // day 2451545.
    ms = static_cast<std::uint32_t>(bigEndian(p + 4, 4) & 0x7FFFFFFFu);
  } else {
    std::memcpy(&jd, p, 4);
    std::memcpy(&ms, p + 4, 4);
  }
  std::string day = julianToDate(jd);
  if (trim(day).empty()) return std::string(14, ' ');
  // A time of a full day or more is counted and read as midnight, while the day is kept.
  if (ms >= 86400000u) {
    d.countMalformed(i);
    ms = 0;
  }
  // Rounded to the nearest second: 45296789 ms becomes 45297 s, 12:34:57. The cap below holds the
  // day's last half second at 23:59:59, as the day has already been worked out.
  std::uint32_t secs = (ms + 500) / 1000;
  if (secs >= 86400) secs = 86399;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u%02u%02u", secs / 3600, secs / 60 % 60, secs % 60);
  return day + buf;
}

std::string Record::memo(std::string_view field) const {
  const auto& d = table_->impl();
  int i = d.requireField(field);
  const FieldLayout& f = d.layoutOf(i);
  if (!detail::isMemoType(f.field.type, d.header)) return text(i);
  const char* p = bytes_ + f.offset;
  std::uint32_t block = 0;
  // A width of four holds the block number in binary; any other width holds it as digits.
  if (f.field.width == 4) {
    std::memcpy(&block, p, 4);
  } else {
    std::optional<std::uint32_t> ptr = detail::readMemoPointer(std::string_view(p, static_cast<size_t>(f.field.width)));
    if (!ptr) {
      d.countMalformed(i);  // no block number: read as no memo
      return {};
    }
    block = *ptr;
  }
  std::string bytes = d.readMemo(block);
  // Only 'M' is text in the table's code page; the other memo types return their bytes untouched.
  return f.field.type == 'M' ? decodeText(bytes, d.codePage) : bytes;
}

Value Record::value(int field) const {
  const auto& d = table_->impl();
  const FieldLayout& f = d.layoutOf(field);
  switch (f.field.type) {
    case 'N':
    case 'F':
    case 'I':
    case 'Y':
    case '+':
    case 'O':
    // number() never comes back to value() or text(), so text() can use this branch to format its
    // numeric types.
    case 'B': return Value(number(field));
    case 'L': return Value(logical(d.fieldList[field].name));
    case 'D': return Value::date(date(d.fieldList[field].name));
    case 'T':
    case '@': return Value::date(dateTime(d.fieldList[field].name));
    case 'M':
    case 'G':
    case 'P':
    case 'W': return Value(memo(d.fieldList[field].name));
    default: return Value(text(field));
  }
}

Value Record::value(std::string_view field) const { return value(table_->impl().requireField(field)); }
}  // namespace orv::engine

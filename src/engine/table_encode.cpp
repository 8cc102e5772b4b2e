// Encoding values into a record's bytes, field type by field type, for
// the appends and the replaces.
#include <charconv>
#include <cstring>
#include <system_error>

#include "engine/number.h"
#include "engine/table_impl.h"

namespace orv::engine {
namespace {

// yyyymmdd -> Julian day number (the date must be valid).
long dateToJulian(std::string_view d) {
  // Counts the year from March, so the leap day falls at its end. For 20000101: a = 1, yy = 6799,
  // mm = 10, and 1 + 306 + 2481635 + 1699 - 67 + 16 - 32045 = 2451545. Characters after the eighth
  // are ignored, so a date-time can be passed whole.
  long y = std::stol(std::string(d.substr(0, 4)));
  long m = std::stol(std::string(d.substr(4, 2)));
  long day = std::stol(std::string(d.substr(6, 2)));
  long a = (14 - m) / 12;
  long yy = y + 4800 - a;
  long mm = m + 12 * a - 3;
  return day + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// Whether `text` reads wholly as a number (blanks around allowed).
bool readsAsNumber(std::string_view text, double& out) {
  text = trim(text);
  // Blank text counts as zero, not as an error.
  if (text.empty()) {
    out = 0;
    return true;
  }
  std::string t(text);
  // std::from_chars takes no leading plus sign, so it is dropped first.
  if (t[0] == '+') t.erase(0, 1);
  if (!t.empty() && t[0] == '.') t.insert(0, "0");
  if (t.size() > 1 && t[0] == '-' && t[1] == '.') t.insert(1, "0");
  auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  // Parsing must reach the end of the text: "12abc" yields 12 but stops at the "a", and so is
  // refused.
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

}  // namespace

// Encodes `v` for field `i`. On a problem: with `problem` set, fills it and
// returns false; otherwise throws ValueError naming table, field and value.
bool detail::encodeField(const Table::Impl& d, int i, const Value& v, Encoded& out, std::string* problem) {
  const FieldLayout& f = d.layoutOf(i);
  out.field = i;
  const std::string& fname = f.field.name;
  // Returns false so that a case can leave with one return statement, whether the caller collects
  // problems or wants an exception.
  auto fail = [&](const std::string& why) -> bool {
    if (problem) {
      *problem = why;
      return false;
    }
    throw ValueError(d.name + ": field " + fname + ": value " + v.asText() + ": " + why);
  };
  size_t width = static_cast<size_t>(f.field.width);
  switch (f.field.type) {
    case 'C': {
      std::string text = v.asText();
      bool cut = false;
      if (d.codePage == CodePage::Utf8) {
        out.bytes = fitText(text, width, &cut);
      } else {
        bool lossy = false;
        std::string enc = encodeText(text, d.codePage, &lossy);
        // Never stored as '?': a character the code page lacks is refused,
        // as a number that does not fit is.
        if (lossy) return fail("holds a character the table's code page cannot store");
        // Cutting to keep first and padding to width after fills the gap a dropped character
        // leaves: three two-byte characters in a width of 5 keep 4 bytes and gain one blank.
        // Losing only trailing blanks does not count as a cut.
        size_t keep = fitEncoded(enc, width, d.codePage);  // never half a double-byte character
        cut = enc.size() > keep && !trimRight(std::string_view(enc).substr(keep)).empty();
        enc.resize(keep);
        enc.resize(width, ' ');
        out.bytes = std::move(enc);
      }
      // The one problem that still returns true: the shortened text is usable. Callers that care
      // must look at the problem text as well as the result; without it the cut passes silently.
      if (cut && problem) *problem = "cut";
      return true;
    }
    case 'N':
    case 'F': {
      double n = 0;
      if (v.isText()) {
        // A number's decimal text is stored on its digits, never through a double.
        std::string exact;
        const DecimalFit fit = formatDecimalText(v.asText(), f.field.width, f.field.decimals, exact);
        // A double cannot hold 9007199254740993, for example, which would turn into
        // 9007199254740992. Blank text, and text that does not fit here, goes on to the double
        // path below, where blank becomes 0.
        if (fit == DecimalFit::Fits && !trim(v.asText()).empty()) {
          out.bytes = std::move(exact);
          return true;
        }
      }
      if (v.isNumber()) {
        n = v.asNumber();
      } else if (v.isLogical()) {
        return fail("not a number");
      } else if (!readsAsNumber(v.asText(), n)) {
        return fail("not a number");
      }
      auto text = formatNumber(n, f.field.width, f.field.decimals);
      if (!text) text = formatNumberInOtherForms(n, f.field.type, f.field.width, f.field.decimals);
      if (!text)
        return fail("does not fit " + std::string(1, f.field.type) + "(" + std::to_string(f.field.width) + "," +
                    std::to_string(f.field.decimals) + ")");
      out.bytes = std::move(*text);
      return true;
    }
    case 'D': {
      std::string t(trim(v.asText()));
      // A number is refused even when its digits would read as a date, such as 20240131. Blank
      // text is stored as eight blanks.
      if (v.isNumber() || v.isLogical() || (!t.empty() && !detail::validDate(t))) return fail("not a date yyyymmdd");
      out.bytes = t.empty() ? std::string(8, ' ') : t;
      return true;
    }
    case 'L': {
      bool b;
      // Numbers go through asLogical; text must be one of the listed words in either case, and
      // blank text means false.
      if (v.isLogical() || v.isNumber()) {
        b = v.asLogical();
      } else {
        std::string t = upperAscii(trim(v.asText()));
        if (t.empty() || t == "F" || t == "N" || t == ".F." || t == "FALSE") b = false;
        else if (t == "T" || t == "Y" || t == ".T." || t == "TRUE") b = true;
        else return fail("not a logical");
      }
      out.bytes = b ? "T" : "F";
      return true;
    }
    case 'T': {
      // "yyyymmdd" or "yyyymmddhhmmss" (blank: empty): Julian day and
      // milliseconds since midnight, as Visual FoxPro keeps them.
      std::string t(trim(v.asText()));
      // Eight zero bytes are the empty date-time, returned as they are for blank text.
      out.bytes.assign(8, '\0');
      if (t.empty()) return true;
      if (v.isNumber() || v.isLogical() || (t.size() != 8 && t.size() != 14) || !detail::validDate(t.substr(0, 8)))
        return fail("not a date-time yyyymmddhhmmss");
      std::uint32_t ms = 0;
      if (t.size() == 14) {
        for (size_t k = 8; k < 14; ++k)
          if (t[k] < '0' || t[k] > '9') return fail("not a date-time yyyymmddhhmmss");
        int hh = std::stoi(t.substr(8, 2)), mi = std::stoi(t.substr(10, 2)), ss = std::stoi(t.substr(12, 2));
        if (hh > 23 || mi > 59 || ss > 59) return fail("not a date-time yyyymmddhhmmss");
        // 13:05:09 gives 47109 seconds, stored as 47109000. A date without a time keeps 0, which
        // is midnight.
        ms = static_cast<std::uint32_t>((hh * 3600 + mi * 60 + ss) * 1000);
      }
      auto jd = static_cast<std::int32_t>(dateToJulian(t));
      // The day number fills the first four bytes and the milliseconds the last four, both in the
      // machine's byte order.
      std::memcpy(out.bytes.data(), &jd, 4);
      std::memcpy(out.bytes.data() + 4, &ms, 4);
      return true;
    }
    case 'M': {
      // Only the text is prepared here. The memo block is written later, when the record is
      // patched, since its number is not known before.
      out.memo = true;
      if (d.codePage == CodePage::Utf8) {
        out.bytes = v.asText();
      } else {
        bool lossy = false;
        out.bytes = encodeText(v.asText(), d.codePage, &lossy);
        if (lossy) return fail("holds a character the table's code page cannot store");
      }
      return true;
    }
    default:
      if (problem) {
        *problem = "field of type " + std::string(1, f.field.type) + " is not written";
        return false;
      }
      throw UsageError(d.name + ": field " + fname + " of type " + std::string(1, f.field.type) + " cannot be written");
  }
}

namespace {

// Puts encoded values into the record at `record` (recordLength bytes; memos
// written first).
void patchInPlace(Table::Impl& d, char* record, std::vector<detail::Encoded>& values) {
  for (detail::Encoded& e : values) {
    const FieldLayout& f = d.layoutOf(e.field);
    if (e.memo) {
      // The memo is written before the record that points to it.
      std::uint32_t block = d.writeMemo(e.bytes);
      if (f.field.width == 4) {
        std::memcpy(record + f.offset, &block, 4);
      } else {
        // The wide pointer is decimal text set to the right: block 57 becomes eight blanks and
        // "57", block 0 ten blanks. A 32-bit number has at most ten digits, so the padding count
        // cannot go below zero.
        std::string ptr = block ? std::to_string(block) : std::string();
        ptr.insert(0, 10 - ptr.size(), ' ');
        std::memcpy(record + f.offset, ptr.data(), 10);
      }
    } else {
      // The length comes from the encoded bytes, not from the field, so an encoding must never be
      // longer than its field or it would run into the next one.
      std::memcpy(record + f.offset, e.bytes.data(), e.bytes.size());
    }
  }
}

}  // namespace

// The record must already have its full length, as a copy of the blank row does; bytes of fields
// not named in values stay as they were.
void detail::patch(Table::Impl& d, std::string& record, std::vector<Encoded>& values) {
  patchInPlace(d, record.data(), values);
}

// With no problem text passed, the first bad value throws, and the appends call this before they
// lock the header or write anything. A field named twice gives two entries, and the later one wins
// when patched.
std::vector<detail::Encoded> detail::encodeAll(const Table::Impl& d,
                                               const std::vector<std::pair<std::string, Value>>& values) {
  std::vector<Encoded> out;
  out.reserve(values.size());
  for (const auto& [field, value] : values) {
    Encoded e;
    encodeField(d, d.requireField(field), value, e, nullptr);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace orv::engine

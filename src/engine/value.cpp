/*
 * Each conversion switches on the stored kind and reads just the member that kind fills, changing
 * nothing, so a value can be asked for any form repeatedly.
 */
#include "engine/value.h"

#include <charconv>

#include "engine/number.h"
#include "engine/text.h"

namespace orv::engine {

Value Value::date(std::string_view yyyymmdd) {
  Value v;
  v.kind_ = Kind::Date;
  v.text_ = std::string(trim(yyyymmdd));
  return v;
}

std::string Value::asText() const {
  switch (kind_) {
    case Kind::Text:
    case Kind::Date: return text_;
    case Kind::Logical: return logical_ ? "T" : "F";
    case Kind::Number: {
      char buf[64];
      // The shortest form of a double fits well within 64 characters, so the error code is not
      // tested; 0.1 gives "0.1".
      auto res = std::to_chars(buf, buf + sizeof buf, number_);
      return std::string(buf, res.ptr);
    }
  }
  return {};
}

double Value::asNumber() const {
  switch (kind_) {
    case Kind::Number: return number_;
    case Kind::Logical: return logical_ ? 1 : 0;
    default: return parseNumber(text_);
  }
}

bool Value::asLogical() const {
  switch (kind_) {
    case Kind::Logical: return logical_;
    case Kind::Number: return number_ != 0;
    default: {
      auto t = trim(text_);
      return !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y');
    }
  }
}

bool Value::operator==(const Value& other) const {
  // Nothing is converted here: the number 1 and the text "1" differ, as do an empty date and an
  // empty text.
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Number: return number_ == other.number_;
    case Kind::Logical: return logical_ == other.logical_;
    default: return text_ == other.text_;
  }
}

}  // namespace orv::engine

#pragma once
// A field value as the run time hands it around: text, number, logical or
// date. Dates are kept as their stored text, eight characters yyyymmdd, or
// blank when empty; the system's own dates are mostly 8-character text
// fields anyway. Memo values are text.
#include <string>
#include <string_view>

namespace orv::engine {

class Value {
 public:
  enum class Kind { Text, Number, Logical, Date };

  Value() = default;  // empty text
  Value(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
  Value(std::string_view text) : kind_(Kind::Text), text_(text) {}
  Value(const char* text) : kind_(Kind::Text), text_(text) {}
  Value(double number) : kind_(Kind::Number), number_(number) {}
  Value(int number) : kind_(Kind::Number), number_(number) {}
  Value(long number) : kind_(Kind::Number), number_(static_cast<double>(number)) {}
  Value(long long number) : kind_(Kind::Number), number_(static_cast<double>(number)) {}
  Value(unsigned number) : kind_(Kind::Number), number_(number) {}
  Value(unsigned long number) : kind_(Kind::Number), number_(static_cast<double>(number)) {}
  Value(unsigned long long number) : kind_(Kind::Number), number_(static_cast<double>(number)) {}
  Value(bool logical) : kind_(Kind::Logical), logical_(logical) {}

  // A date value from "yyyymmdd" or blank (empty date).
  static Value date(std::string_view yyyymmdd);

  Kind kind() const { return kind_; }
  bool isText() const { return kind_ == Kind::Text; }
  bool isNumber() const { return kind_ == Kind::Number; }
  bool isLogical() const { return kind_ == Kind::Logical; }
  bool isDate() const { return kind_ == Kind::Date; }

  // Conversions, lenient as the run time's: text of a number is its shortest
  // decimal form; number of a text is the number it reads as (0 otherwise);
  // logical of a text is true for "T"/"Y" (any case); a date's text is its
  // yyyymmdd (blank when empty).
  std::string asText() const;
  double asNumber() const;
  bool asLogical() const;

  // Same kind and same content (texts compared exactly, numbers as doubles).
  bool operator==(const Value& other) const;

 private:
  Kind kind_ = Kind::Text;
  std::string text_;
  double number_ = 0;
  bool logical_ = false;
};

}  // namespace orv::engine

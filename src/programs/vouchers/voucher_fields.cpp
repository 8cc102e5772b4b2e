/*
 * Turns the text of a screen field into a value or std::nullopt, checking the shape of the text
 * before anything is converted. The functions share no state; a blank field reads as zero for
 * amounts and numbers but is refused for a side.
 */
#include "programs/vouchers/voucher_fields.h"

#include <cctype>

#include "engine/text.h"

namespace orv::programs::vouchers {

std::optional<Amount> amountField(std::string_view text, int wholeDigits) {
  const std::string_view t = engine::trim(text);
  if (t.empty()) return Amount();
  const std::size_t point = t.find('.');
  const std::string_view whole = t.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : t.substr(point + 1);
  auto digits = [](std::string_view s) {
    for (char c : s)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
  };
  if (!digits(whole) || !digits(fraction)) return std::nullopt;
  if (whole.size() > static_cast<std::size_t>(wholeDigits) || fraction.size() > 2) return std::nullopt;
  // A lone "." passes the digit checks with both halves empty, so it is caught here.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  return Amount::parse(t);
}

std::optional<std::int64_t> numberField(std::string_view text) {
  const std::string_view t = engine::trim(text);
  if (t.empty()) return 0;
  // Seven digits cap the value at 9999999, so std::stoll below cannot overflow; leading zeros
  // count towards the seven.
  if (t.size() > 7) return std::nullopt;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return std::stoll(std::string(t));
}

std::optional<char> sideField(std::string_view text) {
  const std::string_view t = engine::trim(text);
  if (t.size() != 1) return std::nullopt;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
  if (c != 'C' && c != 'D') return std::nullopt;
  return c;
}

}  // namespace orv::programs::vouchers

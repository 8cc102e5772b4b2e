#pragma once
// What the voucher and bill-to-bill screens take from their fields: an
// amount of up to ten whole digits and two decimals, a number of up to
// seven digits, a side "C" or "D". Anything else is refused at the field
// with nothing written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/amount.h"

namespace orv::programs::vouchers {

// Blank reads 0. std::nullopt for a sign, more than `wholeDigits` digits
// before the point, more than two after it, or anything not a number.
std::optional<Amount> amountField(std::string_view text, int wholeDigits = 10);
// Blank reads 0; std::nullopt for more than seven digits or a non-digit.
std::optional<std::int64_t> numberField(std::string_view text);
// 'C' or 'D' (upper-cased); std::nullopt otherwise.
std::optional<char> sideField(std::string_view text);

inline constexpr const char* kAmountRefusal = "Amount beyond 10 digits and 2 decimals not acceptable";
inline constexpr const char* kNumberRefusal = "Number beyond 7 digits not acceptable";
inline constexpr const char* kDateRefusal = "Invalid Date";
inline constexpr const char* kSideRefusal = "Only C or D Allowed, C=Credit,D=Debit";

}  // namespace orv::programs::vouchers

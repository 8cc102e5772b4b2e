#pragma once
// Amounts in words, in the Indian grouping (crore, lac, thousand, hundred)
// and with the system's own spellings "NINTEEN" and "NINTY", which every
// printed invoice, note and voucher carries.
#include <array>
#include <string>
#include <string_view>

namespace orv {

class Session;

// The words of an amount of 0 to 999999999.99, ending in "ONLY":
// 1234567.89 -> "TWELVE LAC THIRTY FOUR THOUSAND FIVE HUNDRED SIXTY SEVEN
// AND PAISE EIGHTY NINE ONLY". Throws std::invalid_argument naming the
// amount when it is negative or too large (callers pass net amounts or the
// absolute value of a voucher amount).
std::string amountInWords(double amount);

// `text` broken into lines of at most `width` characters at blanks (a word
// longer than the width is cut); only the first three lines are kept.
std::array<std::string, 3> breakLines(std::string_view text, int width);

// Sets the globals w1, w2, w3 to the amount in words broken into lines of
// `width` (every caller passes 80).
void ntw(Session& session, double amount, int width = 80);
// Clears w1, w2, w3 and fills them with `text` broken into lines.
void brkwrd(Session& session, std::string_view text, int width);

}  // namespace orv

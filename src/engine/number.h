#pragma once
// Numbers as the tables keep them. The system computes in double and stores
// numbers rounded to a field's decimals; roundHalfAway is the ONE rounding
// function of the whole system (money is compared through it, never as raw
// doubles).
#include <optional>
#include <string>
#include <string_view>

namespace orv::engine {

// Rounds `value` to `decimals` places, half away from zero, working on the
// shortest decimal text that reads back as the same double, as a person
// reckons: 1.005 -> 1.01, 84.74575 -> 84.7458, -2.5 -> -3 (decimals 0).
// Negative `decimals` round to tens, hundreds, ... NaN and infinities are
// returned unchanged. Never returns -0.
double roundHalfAway(double value, int decimals);

// The fixed-width text of a number field: `value` rounded with roundHalfAway,
// written with exactly `decimals` places, right-aligned in `width`
// characters. std::nullopt when it does not fit (the caller refuses the
// write; a number is never cut or starred).
std::optional<std::string> formatNumber(double value, int width, int decimals);

// The fixed-width text of a number field from a number's plain decimal text
// ("103.50", "-0.005", " 7"), rounded half away from zero on its digits to
// `decimals`, never through a double; a rounded zero has no sign. NotPlain
// for any other text (an exponent, "12a"), which the caller reads as a
// number instead; TooWide when it does not fit `width`.
enum class DecimalFit { Fits, NotPlain, TooWide };
DecimalFit formatDecimalText(std::string_view text, int width, int decimals, std::string& out);

// Reads a number field's text strictly: blanks around it, an optional sign,
// digits with an optional decimal point (".5", "5." included) and an
// optional exponent ("1.5E+02", as other programs write float fields).
// Blank reads 0. std::nullopt for anything else ("12a.x", "1,5", "--5",
// "nan", "inf", "***"). Independent of the C locale.
std::optional<double> readNumber(std::string_view text);

// readNumber, with 0 for a text that is not a number.
double parseNumber(std::string_view text);

}  // namespace orv::engine

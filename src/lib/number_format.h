#pragma once
// Fixed-width number forms used in codes, logs and report columns.
//
// The fixed-width form of a number: rounded half away from zero to the
// given decimals (the engine's roundHalfAway, the one rounding of the
// system), right-aligned in the width, "-" in front when negative. When it
// does not fit, decimals are given up one by one; when even the whole
// number does not fit, the field is all asterisks.
#include <string>
#include <string_view>

namespace orv {

std::string fixedWidth(double value, int width, int decimals = 0);

// The trimmed fixed-width form filled with zeros on the left up to `width`:
// strz(7, 3) == "007", strz(12.5, 5, 1) == "012.5". The generator of every
// zero-filled key. A negative number keeps its sign in front of the zeros.
std::string strz(double value, int width, int decimals = 0);
// The trimmed fixed-width form (amounts in document log texts).
std::string TN(double value, int width, int decimals = 0);
// The trimmed whole-number form in width 10 (row numbers of cell references).
std::string tin(double value);

// A quantity in pack notation: whole packs, a point, the loose remainder as
// three digits (27 in packs of 12 -> 2.003). Pack size 0 counts as 1; pack
// size 1 returns the quantity unchanged. Remainders above 999 do not fit
// the notation (pack sizes above 1000).
double strp(double quantity, double packSize);

// Report columns: width blanks where the column stays empty.
std::string strD(double value, int width, int decimals = 0);   // debit: |value| when negative
std::string STRC(double value, int width, int decimals = 0);   // credit: value when positive
std::string strCD(double value, int width = 10, int decimals = 0);  // blank for zero
std::string strA(double value, int width, int decimals = 0);   // blank for zero
// Blank for zero, a whole value without decimals, any other with them.
std::string strQ(double value, int width, int decimals = 0);
// Zero: a dash centred in the width when e is "CD", a dash in the last place
// when e is "D", blanks otherwise. Non-zero: with the decimals when it has a
// fraction or d is "D", as a whole number otherwise.
std::string strAD(double value, int width, int decimals = 0, std::string_view d = {},
                  std::string_view e = {});

}  // namespace orv

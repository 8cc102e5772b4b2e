#pragma once
// Index keys: byte strings whose byte order (memcmp) is the order a tag
// wants. Text keys are their bytes; a number key is 8 bytes that order as
// the number. The catalogue's key functions are built from these small pure
// functions, e.g. "vn and amt, each as a whole number right-aligned in 10":
//   wholeNumberText(vn, 10) + wholeNumberText(amt, 10)
// and "99999999 minus the number read from date, in 19":
//   wholeNumberText(99999999 - parseNumber(date), 19)
// Descending tags need no key transform from the caller: OrderedIndex takes
// a descending flag and handles it (descendingKey is exposed for the rare
// key that mixes directions inside one key).
#include <cstddef>
#include <string>
#include <string_view>

namespace orv::engine {

// Width of a number key.
inline constexpr int kNumberKeyWidth = 8;

// 8 bytes that order (as unsigned bytes, memcmp) as `value` orders:
// negatives before positives, -0 equal to 0, -inf first, +inf last; NaN
// sorts after +inf. The bytes are binary (NULs and blanks may occur).
std::string numberKey(double value);
// The number a numberKey encodes. Throws UsageError when `key` is not 8 bytes.
double numberFromKey(std::string_view key);

// Every byte complemented (255 - b): the ascending order of the results is
// the descending order of the inputs, for keys of equal width.
std::string descendingKey(std::string_view key);

// `value` rounded to a whole number (half away from zero, as the tables
// round) and written right-aligned in `width` characters, "-" before a
// negative one: wholeNumberText(42, 5) == "   42". Throws ValueError naming
// the value when it does not fit (a key is never cut or starred).
std::string wholeNumberText(double value, int width);

// `text` blank-padded to `width` bytes; a longer text is returned as is (the
// index refuses it, naming the tag).
std::string padKey(std::string_view text, std::size_t width);

}  // namespace orv::engine

/*
 * Turns numbers and text into byte strings that compare as the values do, by rearranging the bits
 * of a double or by padding text to a fixed width.
 */
#include "engine/key.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "engine/error.h"
#include "engine/number.h"

namespace orv::engine {

std::string numberKey(double value) {
  if (value == 0) value = 0;  // -0 and +0 give one key
  // NaN has many bit patterns, some with the sign bit set; one pattern gives one key.
  if (std::isnan(value)) value = std::numeric_limits<double>::quiet_NaN();
  // For example, 1.0 is 3FF0000000000000 and becomes BFF0000000000000, while -1.0 is
  // BFF0000000000000 and becomes 400FFFFFFFFFFFFF, which sorts before it.
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  // Positive numbers: set the sign bit so they follow the negatives.
  // Negative numbers: complement, so larger magnitudes come first.
  bits = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
  std::string key(kNumberKeyWidth, '\0');
  // Filled from the last byte back, so the most significant byte comes first and memcmp meets it
  // first.
  for (int i = kNumberKeyWidth - 1; i >= 0; --i) {
    key[i] = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
  return key;
}

double numberFromKey(std::string_view key) {
  if (key.size() != kNumberKeyWidth)
    throw UsageError("a number key has 8 bytes, not " + std::to_string(key.size()));
  std::uint64_t bits = 0;
  for (unsigned char c : key) bits = (bits << 8) | c;
  // A set top bit marks a number that was not negative, since numberKey complemented the others.
  bits = (bits & 0x8000000000000000ull) ? bits & ~0x8000000000000000ull : ~bits;
  return std::bit_cast<double>(bits);
}

std::string descendingKey(std::string_view key) {
  std::string out(key);
  for (char& c : out) c = static_cast<char>(~static_cast<unsigned char>(c));
  return out;
}

std::string wholeNumberText(double value, int width) {
  double whole = roundHalfAway(value, 0);
  char buf[32];
  // The range is checked before the cast, because converting a double outside the range of long
  // long is undefined; -1 sends such values to the error below.
  int n = std::isfinite(whole) && std::fabs(whole) < 1e18
              ? std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(whole))
              : -1;
  if (n < 0 || n > width) {
    char shown[40];
    std::snprintf(shown, sizeof shown, "%.17g", value);
    throw ValueError("the number " + std::string(shown) + " does not fit a key of " +
                     std::to_string(width) + " characters");
  }
  std::string out(static_cast<std::size_t>(width - n), ' ');
  out.append(buf, static_cast<std::size_t>(n));
  return out;
}

std::string padKey(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

}  // namespace orv::engine

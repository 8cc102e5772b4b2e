/*
 * Compares and shapes field text byte by byte. The trimming functions return views into the
 * caller's buffer, which must outlive them, while fitting and upper-casing build new strings.
 * Exact comparison and the check for lost text both rely on the right trim.
 */
#include "engine/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orv::engine {

std::string_view trimRight(std::string_view text) {
  size_t n = text.size();
  // Blank fields are common: eight blanks at a time first.
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  while (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + n - 8, 8);
    // A NUL among the eight bytes also stops here; the byte loop then strips the rest of the tail
    // singly.
    if (word != kBlanks) break;
    n -= 8;
  }
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  return text.substr(0, n);
}

std::string_view trim(std::string_view text) {
  text = trimRight(text);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return text.substr(i);
}

bool textEquals(std::string_view left, std::string_view right, CompareMode mode) {
  return textCompare(left, right, mode) == 0;
}

int textCompare(std::string_view left, std::string_view right, CompareMode mode) {
  if (mode == CompareMode::Prefix) {
    // A shorter left side stays whole, so "AB" against "ABC" gives -1. Trailing blanks count in
    // this mode.
    if (left.size() > right.size()) left = left.substr(0, right.size());
  } else {
    left = trimRight(left);
    right = trimRight(right);
  }
  int c = left.compare(right);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string fitText(std::string_view text, size_t width, bool* wasCut) {
  if (wasCut) *wasCut = false;
  if (text.size() <= width) {
    std::string out(text);
    out.append(width - text.size(), ' ');
    return out;
  }
  if (wasCut) *wasCut = !trimRight(text.substr(width)).empty();
  size_t cut = width;
  // Step back over continuation bytes so no character is split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  std::string out(text.substr(0, cut));
  out.append(width - cut, ' ');
  if (wasCut && cut < width) *wasCut = true;
  return out;
}

std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  // ASCII folding never changes length, so different sizes cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace orv::engine

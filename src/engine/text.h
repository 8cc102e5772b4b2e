#pragma once
// Text comparison and fixed-width text helpers.
#include <string>
#include <string_view>

namespace orv::engine {

// How two texts compare, a property of the session (Workspace) used by the
// comparison helpers and by seek.
//  Prefix: the left text equals the right one when it begins with it; the
//          right side gives the length ("ABC" equals "AB"; "AB" does not
//          equal "ABC"; anything equals "").
//  Exact:  the two are equal once trailing blanks are ignored.
enum class CompareMode { Prefix, Exact };

bool textEquals(std::string_view left, std::string_view right, CompareMode mode);

// Three-way comparison under `mode` (<0, 0, >0), byte order otherwise. In
// Prefix mode the left side is first cut to the right side's length.
int textCompare(std::string_view left, std::string_view right, CompareMode mode);

// Without trailing blanks (and without trailing NULs some writers leave).
std::string_view trimRight(std::string_view text);
// Without leading and trailing blanks.
std::string_view trim(std::string_view text);
// The same, as a string of its own.
inline std::string trimmed(std::string_view text) { return std::string(trim(text)); }

// `text` cut to at most `width` bytes without splitting a UTF-8 character,
// then padded with blanks to exactly `width` bytes. `wasCut` (optional) tells
// whether anything but trailing blanks was lost.
std::string fitText(std::string_view text, size_t width, bool* wasCut = nullptr);

// Upper-cases ASCII letters; other bytes are kept.
std::string upperAscii(std::string_view text);
// Equal ignoring ASCII letter case.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace orv::engine

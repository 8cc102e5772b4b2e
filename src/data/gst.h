#pragma once
// The small GST operations: the offline GSTIN check and the return-period
// helpers. All are pure functions of their arguments.
#include <span>
#include <string>
#include <string_view>

namespace orv::data {

// "OK:GSTIN" when the GSTIN (surrounding blanks ignored) passes the layout
// test and its 15th character is the check character of the first 14;
// "Wrong GSTIN" otherwise. Letters are compared in upper case, so a GSTIN
// typed in small letters is judged on its merits. Callers rely only on the
// result beginning with "OK:".
std::string ValidateGstin(std::string_view gstin);
// Whether ValidateGstin passes the GSTIN: the one test every screen and
// program applies.
inline bool gstinValid(std::string_view gstin) { return ValidateGstin(gstin).rfind("OK:", 0) == 0; }

// The layout test: 15 characters once trimmed; positions 1-2 a number from
// 1 to 37; 3-7 letters; 8-11 digits; 12 a letter; 14 "Z" in either case.
// Positions 13 and 15 are not looked at.
bool CheckGstinPattern(std::string_view gstin);

// True when some character of `text` is not an ASCII letter (the text fails);
// false when all are letters, and for an empty text.
bool CheckAlpha(std::string_view text);
// True when some character of `text` is not an ASCII digit; false when all
// are digits, and for an empty text.
bool CheckNum(std::string_view text);

// The 14 characters in upper case followed by their check character (Luhn
// mod 36 over 0-9A-Z, the 14th weighted 2). A character outside 0-9A-Z has
// no code point and counts as 0 here; ValidateGstin refuses such a GSTIN
// before it gets this far. Throws std::invalid_argument unless `first14`
// has exactly 14 characters.
std::string CheckErrorPoint(std::string_view first14);

// The GST return years the tools know, in order ("2017-2018", ...).
std::span<const std::string_view> gstYears();

// The return period "mmyyyy" of month index 1 (April) .. 12 (March) in the
// year of `gstyear` at yearIndex 1.., or of the year from 1 April 2000 for
// yearIndex 0. Throws std::invalid_argument for an index out of range.
std::string GstPeriod(int monthIndex, int yearIndex,
                      std::span<const std::string_view> gstyear = gstYears());

// "01/04/yyyy,31/03/yyyy" for the financial year (1 April to 31 March) that
// holds the stored date `yyyymmdd`. Throws std::invalid_argument for a blank
// or malformed date.
std::string getWrkYear(std::string_view yyyymmdd);

}  // namespace orv::data

/*
 * Judges a GSTIN offline and works out return periods and financial years, all from text that is
 * passed in. ValidateGstin runs the layout test first and then compares the whole text with what
 * CheckErrorPoint builds from its first 14 characters, so the later cuts can rely on 15 characters
 * being there. The year helpers share leadingNumber for reading digits and throw on bad input
 * instead of returning an empty text.
 */
#include "data/gst.h"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace orv::data {
namespace {

constexpr std::string_view kCheckAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::array<std::string_view, 3> kGstYears = {"2017-2018", "2018-2019",
                                                       "2019-2020"};

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of a text read as far as it forms a number: an optional sign and
// the digits that follow ("07" is 7, "7A" is 7, "A7" is 0).
int leadingNumber(std::string_view text) {
  std::size_t i = 0;
  int sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  int value = 0;
  // There is no overflow guard, so callers pass short cuts; the longest taken here is the four
  // digits of a year.
  for (; i < text.size() && isDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
  return sign * value;
}

}  // namespace

bool CheckAlpha(std::string_view text) {
  for (char c : text)
    if (!isLetter(c)) return true;
  return false;
}

bool CheckNum(std::string_view text) {
  for (char c : text)
    if (!isDigit(c)) return true;
  return false;
}

bool CheckGstinPattern(std::string_view gstin) {
  const std::string_view g = trimmed(gstin);
  if (g.size() != 15) return false;
  // The layout test turns the first two characters into a number, so "07" is 7 and lies in range,
  // while letters give 0 and fail.
  const int state = leadingNumber(g.substr(0, 2));
  if (state < 1 || state > 37) return false;
  if (CheckAlpha(g.substr(2, 5))) return false;
  if (CheckNum(g.substr(7, 4))) return false;
  if (CheckAlpha(g.substr(11, 1))) return false;
  if (upper(g[13]) != 'Z') return false;
  return true;
}

std::string CheckErrorPoint(std::string_view first14) {
  if (first14.size() != 14)
    throw std::invalid_argument("CheckErrorPoint needs 14 characters, got \"" +
                                std::string(first14) + "\"");
  std::string result;
  result.reserve(15);
  for (char c : first14) result += upper(c);
  int sum = 0;
  int weight = 2;
  for (auto it = result.rbegin(); it != result.rend(); ++it) {
    const auto pos = kCheckAlphabet.find(*it);
    const int code = pos == std::string_view::npos ? 0 : static_cast<int>(pos);
    const int product = code * weight;
    // The two base-36 digits of the product are added together: "Z" is 35, doubled it is 70, which
    // is 1 times 36 plus 34 and so adds 35.
    sum += product / 36 + product % 36;
    weight = weight == 2 ? 1 : 2;
  }
  // The outer remainder handles a sum that divides evenly by 36: without it the index would be 36,
  // one past the last character, instead of 0.
  result += kCheckAlphabet[(36 - sum % 36) % 36];
  return result;
}

std::string ValidateGstin(std::string_view gstin) {
  static const std::string kWrong = "Wrong GSTIN";
  const std::string_view g = trimmed(gstin);
  if (!CheckGstinPattern(g)) return kWrong;
  std::string upperText;
  for (char c : g) {
    // A character without a code point (possible at positions 2 and 13 after
    // the layout test) never stands in a valid GSTIN.
    if (kCheckAlphabet.find(upper(c)) == std::string_view::npos) return kWrong;
    upperText += upper(c);
  }
  return upperText == CheckErrorPoint(g.substr(0, 14)) ? "OK:GSTIN" : kWrong;
}

std::span<const std::string_view> gstYears() { return kGstYears; }

std::string GstPeriod(int monthIndex, int yearIndex,
                      std::span<const std::string_view> gstyear) {
  if (monthIndex < 1 || monthIndex > 12)
    throw std::invalid_argument("GstPeriod: month index " + std::to_string(monthIndex) +
                                " is not 1 to 12");
  if (yearIndex < 0 || static_cast<std::size_t>(yearIndex) > gstyear.size())
    throw std::invalid_argument("GstPeriod: year index " + std::to_string(yearIndex) +
                                " is not 0 to " + std::to_string(gstyear.size()));
  int startYear = 2000;
  if (yearIndex > 0) {
    const std::string_view text = gstyear[yearIndex - 1];
    if (text.size() < 4 || CheckNum(text.substr(0, 4)))
      throw std::invalid_argument("GstPeriod: GST year \"" + std::string(text) +
                                  "\" does not begin with a year");
    startYear = leadingNumber(text.substr(0, 4));
  }
  // Indexes 1 to 9 are April to December of the starting year, 10 to 12 are January to March of
  // the next. Index 10 in "2017-2018" gives month 1 of 2018, so "012018".
  const int month = monthIndex <= 9 ? monthIndex + 3 : monthIndex - 9;
  const int year = monthIndex <= 9 ? startYear : startYear + 1;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d%04d", month, year);
  return buffer;
}

std::string getWrkYear(std::string_view yyyymmdd) {
  if (yyyymmdd.size() != 8 || CheckNum(yyyymmdd))
    throw std::invalid_argument("getWrkYear: \"" + std::string(yyyymmdd) +
                                "\" is not a stored date");
  const int year = leadingNumber(yyyymmdd.substr(0, 4));
  const int month = leadingNumber(yyyymmdd.substr(4, 2));
  if (month < 1 || month > 12)
    throw std::invalid_argument("getWrkYear: \"" + std::string(yyyymmdd) +
                                "\" is not a stored date");
  // January to March belong to the year that began the April before: "20180215" has month 2, so
  // the start is 2017 and the result "01/04/2017,31/03/2018".
  const int start = month >= 4 ? year : year - 1;
  return "01/04/" + std::to_string(start) + ",31/03/" + std::to_string(start + 1);
}

}  // namespace orv::data

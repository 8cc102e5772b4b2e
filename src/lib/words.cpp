#include "lib/words.h"

#include <stdexcept>

#include "lib/number_format.h"
#include "lib/session.h"

namespace orv {

namespace {

const char* const kUnits[20] = {"",         "ONE",     "TWO",       "THREE",    "FOUR",
                                "FIVE",     "SIX",     "SEVEN",     "EIGHT",    "NINE",
                                "TEN",      "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                                "FIFTEEN",  "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINTEEN"};
const char* const kTens[10] = {"",      "",      "TWENTY",  "THIRTY", "FORTY",
                               "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINTY"};

// The value of two characters of the group text; a blank reads as 0.
int groupValue(std::string_view two) {
  int n = 0;
  for (char c : two)
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  return n;
}

void addGroup(std::string& words, int value) {
  if (value > 19) {
    words += kTens[value / 10];
    words += ' ';
    if (value % 10 != 0) {
      words += kUnits[value % 10];
      words += ' ';
    }
  } else {
    words += kUnits[value];
    words += ' ';
  }
}

}  // namespace

std::string amountInWords(double amount) {
  if (!(amount >= 0) || amount > 999999999.99)
    throw std::invalid_argument("amount in words: amount out of range: " + TN(amount, 20, 2));
  // Width 12 with 2 decimals; the group text drops the point and puts a
  // blank before the hundreds digit, so that it reads as six pairs:
  // crores, lakhs, thousands, hundreds (a single digit), rupees, paise.
  std::string fixed = fixedWidth(amount, 12, 2);
  std::string group = fixed.substr(0, 6) + " " + fixed.substr(6, 3) + fixed.substr(10, 2);
  static const char* const kGroupWord[4] = {"CRORE", "LAC", "THOUSAND", "HUNDRED"};

  std::string words;
  bool rupees = false;
  for (int g = 0; g < 5; ++g) rupees = rupees || groupValue(group.substr(2 * g, 2)) != 0;
  if (!rupees) words = "ZERO ";
  for (int g = rupees ? 0 : 5; g < 6; ++g) {
    int value = groupValue(group.substr(2 * g, 2));
    if (value == 0) continue;
    if (g == 5) words += "AND PAISE ";
    addGroup(words, value);
    if (g < 4) {
      words += kGroupWord[g];
      words += ' ';
    }
  }
  return words + "ONLY";
}

std::array<std::string, 3> breakLines(std::string_view text, int width) {
  std::array<std::string, 3> lines;
  size_t w = width < 1 ? 1 : static_cast<size_t>(width);
  size_t line = 0;
  std::string rest(text);
  while (rest.size() > w) {
    // The last blank at or before position width+1 (1-based).
    size_t blank = rest.rfind(' ', w);
    std::string head;
    if (blank == std::string::npos) {
      head = rest.substr(0, w);
      rest = rest.substr(w);
    } else {
      head = rest.substr(0, blank);
      rest = rest.substr(blank + 1);
    }
    if (line < 3) lines[line] = head;
    ++line;
  }
  if (line < 3) lines[line] = rest;
  return lines;
}

void brkwrd(Session& session, std::string_view text, int width) {
  auto lines = breakLines(text, width);
  Globals& g = session.globals();
  g.w1 = lines[0];
  g.w2 = lines[1];
  g.w3 = lines[2];
}

void ntw(Session& session, double amount, int width) {
  brkwrd(session, amountInWords(amount), width);
}

}  // namespace orv

/*
 * Converts between column numbers and spreadsheet letters: rgen builds both corners of a range
 * through colno, and parseRef reads the same base-26 numbering back, so the two must change
 * together.
 */
#include "report/cell_reference.h"

#include <algorithm>
#include <stdexcept>

namespace orv::report {

std::string colno(long n) {
  if (n < 1) throw std::out_of_range("column number " + std::to_string(n));
  // Letters are digits 1 to 26 of a numeral with no zero digit.
  std::string letters;
  while (n > 0) {
    // Taking 1 off first keeps 26 as Z instead of carrying: 52 gives 51 % 26 = 25, Z, then 51 / 26
    // = 1, A, reversed to AZ.
    long r = (n - 1) % 26;
    letters.push_back(static_cast<char>('A' + r));
    n = (n - 1) / 26;
  }
  std::reverse(letters.begin(), letters.end());
  return letters;
}

std::string rgen(long lcol, long lrow, long rcol, long rrow) {
  if (lcol == 0) lcol = 1;
  if (lrow == 0) lrow = 1;
  // Must follow the lcol default, so that rgen() gives A1:A1.
  if (rcol == 0) rcol = lcol;
  if (rrow == 0) rrow = lrow;
  return colno(lcol) + std::to_string(lrow) + ":" + colno(rcol) + std::to_string(rrow);
}

Ref parseRef(std::string_view text) {
  Ref r;
  bool any = false;
  for (char c : text) {
    if (c == '$' || c == ' ') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') {
      r.col = r.col * 26 + (c - 'A' + 1);
    } else if (c >= '0' && c <= '9') {
      r.row = r.row * 10 + (c - '0');
      any = true;
    } else {
      throw std::invalid_argument("cell reference \"" + std::string(text) + "\"");
    }
  }
  if (!any) r.row = 0;
  return r;
}

}  // namespace orv::report

#pragma once
// Cell references in letter-and-number form, as both report writers name
// columns and ranges.
#include <string>
#include <string_view>

namespace orv::report {

// The letters of column n: A to Z for 1 to 26, AA for 27, AZ for 52, ZZ for
// 702, and on with three letters (AAA for 703). Throws std::out_of_range
// for n below 1.
std::string colno(long n);

// The range text of a block: the letters of lcol, lrow, a colon, the letters
// of rcol, rrow (A1:C4). An omitted (0) lcol or lrow is 1, an omitted rcol
// is lcol and an omitted rrow is lrow, so rgen(2, 5) is "B5:B5".
std::string rgen(long lcol = 0, long lrow = 0, long rcol = 0, long rrow = 0);

// A cell reference read back: "B3", "$B$3", "B" (row 0), "3" (column 0);
// letter case and blanks ignored. Throws std::invalid_argument for any
// other character.
struct Ref {
  long col = 0, row = 0;
};
Ref parseRef(std::string_view text);

}  // namespace orv::report

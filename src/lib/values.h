#pragma once
// Small value types for numbers whose meaning hides in text or sign.
#include <string>
#include <string_view>

#include "lib/amount.h"

namespace orv {

// A zero-filled numeric code of a fixed width ("000042" in width 6): the key
// of the code masters, serials, branch-stock rows ... A code space that is
// full is refused with an exception, never written as asterisks.
class ZeroCode {
 public:
  // Throws std::out_of_range naming the number and width when the number
  // is negative or needs more digits than the width.
  ZeroCode(long number, int width);
  // The code a stored text holds: its trimmed digits, at most `width` of
  // them; std::invalid_argument for a text that is not a number.
  static ZeroCode parse(std::string_view text, int width);

  long number() const { return number_; }
  int width() const { return width_; }
  std::string text() const;  // zero-filled to the width
  // The following code; std::out_of_range when the code space is full.
  ZeroCode next() const { return ZeroCode(number_ + 1, width_); }
  bool operator==(const ZeroCode&) const = default;

 private:
  long number_;
  int width_;
};

// An amount of money with its side is an Amount (lib/amount.h): negative
// for debit and positive for credit, as the ledger rows keep it.
using SignedAmount = Amount;

// Stock notation of one product and pack: whole base units before the
// point and the count of minor units in the decimals, scaled by 10 to the
// power `decimals` (5.07 = 5 boxes and 7 pieces, 2 decimals). For a base
// unit without a minor unit of another kind (`plain`), the figure is the
// plain decimal number of base units. The unit conversion is the only
// place that computes with the notation, through this type.
struct StockNotation {
  double minorPerBase = 1;  // F: minor units in one base unit
  int decimals = 1;         // stkround, already limited to 1..5
  bool plain = false;

  double scale() const;
  // A figure as a count of minor units: whole × F + fraction × scale
  // (the figure itself when plain). The sign stays.
  double toMinor(double figure) const;
  // A count of minor units as a figure: whole base units plus the remainder
  // scaled down, the sign on the whole figure (-8 pieces -> -0.08, not
  // -1.04). The count is first rounded to 5 decimals.
  double fromMinor(double minor) const;
};

}  // namespace orv

#pragma once
// The sign of a share line. A line's transaction type says which way its
// shares move: 1 (a purchase on a broker bill, or a transfer inward) brings
// shares in, 2 (a sale, or a transfer outward) takes them out. The line's
// quantity, amount and brokerage per share are stored with that sign; the
// rate is always stored positive. Every writer and reader of share lines
// takes the sign from here.
#include <cstdint>
#include <optional>

#include "lib/amount.h"

namespace orv::programs::shares {

enum class ShareMove { In = 1, Out = 2 };

class ShareSign {
 public:
  // The sign of transaction type `trantype` (the stored `stpl.trantype`);
  // nullopt for any other value.
  static std::optional<ShareSign> ofTrantype(int trantype);
  static ShareSign of(ShareMove move) { return ShareSign(move); }

  ShareMove move() const { return move_; }
  int trantype() const { return static_cast<int>(move_); }
  int factor() const { return move_ == ShareMove::In ? 1 : -1; }

  // The stored quantity of `shares` moved (a count, taken without sign).
  std::int64_t quantity(std::int64_t shares) const;
  // The stored brokerage per share of a typed (unsigned) brokerage.
  Decimal brokerage(const Decimal& perShare) const;
  // The stored amount of a line, with the line's sign, rounded half away
  // from zero to the paisa: a purchase costs (rate + brokerage per share) ×
  // shares, a sale brings (rate − brokerage per share) × shares, since the
  // broker keeps the brokerage out of what a sale pays. `rate` and
  // `perShare` are taken without sign.
  Amount amount(std::int64_t shares, const Decimal& rate, const Decimal& perShare) const;
  // The brokerage a line adds to its bill: brokerage per share × shares,
  // both signed, so never negative (three decimals, as the header keeps it).
  Decimal billBrokerage(std::int64_t shares, const Decimal& perShare) const;

 private:
  explicit ShareSign(ShareMove move) : move_(move) {}
  ShareMove move_;
};

}  // namespace orv::programs::shares

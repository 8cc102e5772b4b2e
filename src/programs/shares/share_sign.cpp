/*
 * Turns counts, rates and brokerages into a line's stored figures: inputs are stripped of whatever
 * sign they carry before the move's own sign is applied, so an already signed value gives the same
 * result as a typed one.
 */
#include "programs/shares/share_sign.h"

#include <cstdlib>

namespace orv::programs::shares {

namespace {

std::int64_t count(std::int64_t shares) { return shares < 0 ? -shares : shares; }
Decimal unsignedOf(const Decimal& d) { return d.negative() ? -d : d; }

}  // namespace

std::optional<ShareSign> ShareSign::ofTrantype(int trantype) {
  if (trantype == 1) return ShareSign(ShareMove::In);
  if (trantype == 2) return ShareSign(ShareMove::Out);
  return std::nullopt;
}

std::int64_t ShareSign::quantity(std::int64_t shares) const { return factor() * count(shares); }

Decimal ShareSign::brokerage(const Decimal& perShare) const {
  const Decimal magnitude = unsignedOf(perShare);
  return factor() > 0 ? magnitude : -magnitude;
}

// The sign enters once, through the quantity. Selling 10 at 100 with brokerage 0.50 gives -10 ×
// 99.50 = -995.00; buying them gives 10 × 100.50 = 1005.00.
Amount ShareSign::amount(std::int64_t shares, const Decimal& rate, const Decimal& perShare) const {
  const Decimal each = move_ == ShareMove::In ? unsignedOf(rate) + unsignedOf(perShare)
                                              : unsignedOf(rate) - unsignedOf(perShare);
  return Amount::product(Decimal::whole(quantity(shares)), each);
}

Decimal ShareSign::billBrokerage(std::int64_t shares, const Decimal& perShare) const {
  return (Decimal::whole(quantity(shares)) * brokerage(perShare)).rounded(3);
}

}  // namespace orv::programs::shares

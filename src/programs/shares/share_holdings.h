#pragma once
// The holding of each share (`smas.qty`, under the alias `shrmas`): the
// signed number of its shares over all demat accounts, kept equal to the
// signed sum of the quantities of its document lines (`stpl.qty`).
//
// `s_qtyrep` moves one line's quantity at a time, by adding to the stored
// holding under the share row's lock, never by writing a figure worked out
// on a screen: two seats entering lines of the same share both count. It
// runs inside its caller's unit (the line save, the line and document
// deletes), before the line row is rewritten or deleted, so that the line's
// stored quantity it reads is the one being replaced.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/session.h"

namespace orv::programs::shares {

// One line's change, as its caller knows it.
struct HoldingChange {
  bool newLine = false;     // `addmode21`: the line has no stored row yet
  std::string eunq;         // `eunq21`: the line's key
  std::string oldShare;     // `itemcode21`: the share the stored line has
  std::string newShare;     // `f_smas21`: the share it gets
  std::int64_t newQty = 0;  // `qty21`: the signed quantity it gets
  bool deleting = false;    // the "D" call: the line goes
};

// `s_qtyrep`: for a stored line (not new) found by its key, its stored
// quantity is taken off the holding of `oldShare`; unless deleting,
// `newQty` is added to the holding of `newShare`. A key that is not found
// takes nothing off. Joins the caller's unit (opens one when there is
// none). Throws engine::UsageError when the share tables are not open.
void moveHolding(Session& session, const HoldingChange& change);

// A share whose stored holding differs from the signed sum of its lines
// (a line naming no share in the master is reported under its code with a
// blank name and a stored holding of 0).
struct HoldingMismatch {
  std::string code, name;
  std::int64_t stored = 0;
  std::int64_t lines = 0;
};
// The holdings check: one record-order scan of `stpl` summing `qty` per
// share, compared with every share's `qty`. Empty when they agree, or when
// the company keeps no share tables.
std::vector<HoldingMismatch> holdingMismatches(Session& session);

}  // namespace orv::programs::shares

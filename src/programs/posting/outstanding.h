#pragma once
// Reading the bill-wise outstanding `olgr`: the rows of one bill (its own
// row first, then the settlements made against it) and its open amount.
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::posting {

struct BillLine {
  std::string unq;     // the document or voucher that made the row ("OPB000000" an opening bill)
  std::string idxkey;  // blank on the bill's own row, "1" on a settlement
  std::string date;
  Amount amt, disc, intr, tds, bcomm;
};

// The rows of the bill `bn` (as stored: a sales bill's number is right-
// aligned) of `bndt` (yyyymmdd) of `account`, in the order
// of the outstanding's `date` tag (account + bill date + bill number +
// `idxkey`): the bill's own row before its settlements, whatever their dates.
std::vector<BillLine> billLines(Session& session, std::string_view account, std::string_view bndt,
                                std::string_view bn);

// What one row of a bill adds to the bill's open amount, credit positive:
// amt + disc − intr + tds + bcomm (a settlement's discount and TDS settle
// the bill as cash does, interest charged adds to it, and the bank's
// commission on a receipt is the firm's cost, not the party's).
Amount billRowOpen(const Amount& amt, const Amount& disc, const Amount& intr, const Amount& tds,
                   const Amount& bcomm);

// What the bill still asks: the sum of billRowOpen over its rows, credit
// positive (a sales bill still due is negative). The dues and the
// bill-to-bill adjustment reckon a bill's open amount alike.
double openAmount(Session& session, std::string_view account, std::string_view bndt, std::string_view bn);

}  // namespace orv::programs::posting

#pragma once
// What the trade line screens show of earlier deals: the party's last line
// of a product and pack on the book (medical lines), and the product's last
// purchase up to a date (weight lines). Both read through an index, not a
// scan of the line table.
#include <string>
#include <string_view>

#include "lib/session.h"
#include "programs/lines/line_trades.h"

namespace orv::programs::lines {

// The last line the party has on the book for the product and pack, by
// date and then document key: among the sales-side lines (`twsll`) for
// books beginning with S, the purchase-side lines (`tpurl`) otherwise.
// Read by the party-product-date tag (`mas`); found false when none.
LastDeal lastDeal(Session& session, std::string_view bookCode, std::string_view party, std::string_view product,
                  std::string_view pack);

// The product's last purchase dated on or before `date` (yyyymmdd), of any
// party, book or branch, by date and then bill number; found false when
// none. Read through the purchase lines' product-date tag (`prddate`),
// the product's rows only.
struct LastPurchase {
  bool found = false;
  std::string bn, date;
  Decimal rate;
};
LastPurchase lastPurchase(Session& session, std::string_view product, std::string_view date);

// The weight line's "last cost" text: "Bn:INV7,07/06/2024 Rate:40.00";
// with none "Bn:, Rate:0.00".
std::string lastPurchaseText(const LastPurchase& last);

}  // namespace orv::programs::lines

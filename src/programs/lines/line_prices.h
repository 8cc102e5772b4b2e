#pragma once
// What the line screens read to price a line: the price rows of a product
// and pack, the factor that brings a price per pack unit to the chosen
// unit, and the last rate of a product on the same book.
#include <string>
#include <string_view>
#include <vector>

#include "lib/session.h"

namespace orv::programs::lines {

struct PriceRow {
  std::string code;
  std::string effdate;
  double pv = 0, pvr = 0, pvatpaid = 0, svatpaid = 0, sprice = 0, schless = 0, rcvless = 0, netprice = 0, sv = 0,
         netsv = 0;
};
// Every price row of the product and pack, newest effective date first
// (the document date does not filter them).
std::vector<PriceRow> priceRows(Session& session, std::string_view product, std::string_view pack);

// The factor and mode of the chosen unit against the pack's base unit
// (`mprdu.baseunit`): 1 (mode 0) for the base unit itself or a unit of no
// kind; otherwise the base unit's factor field of the chosen unit's kind
// with its mode field (2 multiply, other divide), a factor of 0 counting
// as 1.
struct UnitFactor {
  double factor = 1;
  int mode = 0;
};
UnitFactor unitFactorOf(Session& session, std::string_view product, std::string_view pack, std::string_view unit);

// The pack's base unit for the product (blank when none is set).
std::string baseUnitOf(Session& session, std::string_view product, std::string_view pack);

// The most recent line, by document date, with the product, pack and book
// code: in `twsll` for books beginning with S, `tpurl` for the others.
// Found false when there is none.
struct LastRate {
  bool found = false;
  double netrate = 0, rate = 0;
};
LastRate lastRate(Session& session, std::string_view bookCode, std::string_view product, std::string_view pack);

}  // namespace orv::programs::lines

#pragma once
// The dealer price and order number update of sales challans
// (`dprateupdate`): one row per challan line whose challan, party and
// product all exist, of every book and branch, billed or not; the line's
// price (`topenl.sprice`) and its challan's purchase order number and date
// (`topenh.pono`, `podate`) are corrected in place.
//
// A save writes only what the user changed, and only where the stored
// value is still the one the grid was filled with: a row another seat
// changed meanwhile keeps that seat's value and is named. Challans on or
// before the inventory lock date are not written. All of it is one unit
// under the challan header and line table locks (the document family's
// order).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::util {

struct DealerPriceRow {
  std::string eunq, unq;  // the line's and the challan's keys
  std::uint32_t lineRecno = 0, headerRecno = 0;
  std::string psno, date, party, model;  // date yyyymmdd
  Decimal sprice;                        // as stored
  std::string pono;                      // digits; "" for none (0)
  std::string podate;                    // yyyymmdd or blank
  bool locked = false;                   // on or before the inventory lock date
};

// The rows, by challan date, then challan number (then line order).
std::vector<DealerPriceRow> dealerPriceRows(Session& session);

// What one grid row asks to change: the row as loaded, and each value the
// user typed that differs from it (a price as typed, an order number as
// digits or blank, an order date yyyymmdd or blank).
struct DealerPriceEdit {
  DealerPriceRow loaded;
  std::optional<std::string> sprice, pono, podate;
};

// Why a typed value is refused ("" when it is good): a price below 0, not a
// number or too wide for the line's price field; an order number that is
// not at most six digits; an order date that is not a calendar date.
std::string dealerPriceProblem(const std::string& sprice);
std::string orderNumberProblem(const std::string& pono);
std::string orderDateProblem(const std::string& podate);

struct DealerPriceSave {
  std::string refusal;  // rights or a refused value: nothing written
  int linesWritten = 0, challansWritten = 0;
  // Rows not written: changed by another seat since the grid was filled,
  // locked by date, or gone.
  std::vector<std::string> kept;
  bool saved() const { return refusal.empty(); }
};

// Writes the edits. Needs the edit right ("146") of `dprateupd`; every
// value is checked before anything is written.
DealerPriceSave saveDealerPrices(Session& session, const std::vector<DealerPriceEdit>& edits);

}  // namespace orv::programs::util

#pragma once
// Price rows (`mrate`): the figures a price row derives from the prices the
// user typed, and the rate of one minor unit that the rate list prints.
//
// Only the two tax-inclusive rates, the purchase add/less and the two sales
// lesses carry the user's prices into a row; the rates before tax, the tax
// amounts and the net rates are derived from them at the category's tax
// rate. Every derived figure is rounded to the decimals its field stores,
// and each is derived from the stored (rounded) figures it depends on, so a
// stored row always adds up: pv = pvatpaid - pvr, netsv = netprice + sv.
#include <optional>
#include <string>
#include <vector>

#include "engine/table.h"
#include "lib/session.h"
#include "programs/masters/delete_guard.h"

namespace orv::programs::masters {

// What the user typed on the price entry screen.
struct PriceInput {
  double taxRate = 0;   // `strate` of the chosen category, percent
  double pvatpaid = 0;  // purchase rate including tax
  double puradl = 0;    // purchase add/less per unit
  double svatpaid = 0;  // sales rate including tax
  double schless = 0;   // scheme less per unit
  double rcvless = 0;   // other less per unit
};

// The derived fields of a price row.
struct PriceFigures {
  double pvr = 0, pv = 0, sprice = 0, netprice = 0, sv = 0, netsv = 0;
};

// pvr = pvatpaid x 100 / (100 + t) + puradl (the add/less is added after the
// tax is taken out, as the system has always stored it); pv = pvatpaid - pvr;
// sprice = svatpaid x 100 / (100 + t); netprice = sprice - schless - rcvless;
// sv = netprice x t / 100; netsv = netprice + sv. Each rounded half away from
// zero to `decimals` (the price fields of `mrate` hold 4).
PriceFigures derivePrices(const PriceInput& in, int decimals = 4);

// The live figures of the purchase side of the screen: GROSS Rate =
// VAT Paid Rate x 100 / (100 + c) rounded to 2 decimals, where c is the CST
// rate when not zero, else the tax rate; TAX Amt = VAT Paid Rate - GROSS Rate.
// The add/less takes no part in what the screen shows.
struct PurchaseShown {
  double gross = 0, tax = 0;
};
PurchaseShown purchaseShown(double pvatpaid, double taxRate, double cstRate);

// A full price row as the price entry screen saves it.
struct PriceRow {
  std::string code;      // blank to add
  std::string product;   // f_mprd (add only)
  std::string pack;      // f_mpack (add only)
  std::string category;  // f_mstcat
  std::string effdate;   // yyyymmdd or blank
  PriceInput prices;     // taxRate is read from the category, not from here
  double mrp = 0;
};

// Saves the row: adding draws the next nine-digit code under the table's
// lock and copies the product's make; editing keeps product, pack and make.
// `lstrate` is the category's current `strate`. Returns the row's code.
// Throws engine::ValueError when the row to edit is not found.
std::string savePriceRow(Session& session, const PriceRow& row);

// The rate of one minor unit printed by the rate list: `rate` times the
// factor when the mode is 2, divided by it otherwise, rounded to 2 decimals.
// A factor of 0 counts as 1.
double unitRate(double rate, double factor, int mode);

// The factor and mode that the unit `unitCode` holds under its minor kind;
// factor 1 and mode 2 when the unit is not found or names no minor kind.
struct MinorFactor {
  double factor = 1;
  int mode = 2;
};
MinorFactor minorFactorOf(Session& session, const std::string& unitCode);

// The price list's delete searches, in order: serials priced by the row
// (" Batches "), legacy lines, sales lines, production lines, challan lines,
// purchase lines, then job card lines (" Job Cards").
std::vector<LinkSearch> priceRowSearches(const std::string& code);
bool deletePriceRow(Session& session, const std::string& code);

// One line of the rate list: every price row of every product's pack, by
// product name, pack name and newest effective date first; packs without
// price rows are left out. RATE is the sales rate with tax, UNIT RATE that
// rate per minor unit of the pack's base unit (`mprdp`.`f_ucmas`).
struct RateListLine {
  std::string product, pack;
  double rate = 0, unitRate = 0;
  std::string effdate;  // yyyymmdd or blank
};
std::vector<RateListLine> rateListLines(Session& session);

// A price row of the short price screen: MRP, purchase price, standard and
// special sales price and the two stock-costing percentages.
struct SimplePriceRow {
  std::string code;  // blank to add
  std::string product, pack;
  double mrp = 0, pvr = 0, sprice = 0, sprice2 = 0, trddisc = 0, schdisc = 0;
  std::string effdate;  // yyyymmdd or blank
};

// Saves it: a product taxed on MRP (`vaton` 2) with no MRP is refused ("Cant
// Save 0 MRP", "ORV::Error"); a standard sales price of 0 is a notice ("Save
// 0 Rate, Please Confirm", "ORV::Warning") and the save goes on. The make,
// tax category and its rate come from the product; the tax-inclusive fields
// stay as they are. Returns the code, nullopt when refused.
std::optional<std::string> saveSimplePriceRow(Session& session, const SimplePriceRow& row);

}  // namespace orv::programs::masters

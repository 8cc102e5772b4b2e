#pragma once
// The demo company's medical and weight books, entered as a user enters
// them: a medical sales and purchase book (book type 3) with a tablet kept
// in batches, two batches with their expiry and price rows, a purchase of
// both batches with free goods, a sale of charged and free goods of one
// batch, a challan of the other to the demo's salesman (agent 000001) and
// an invoice through him billing part of it; and a weight sales and purchase book (book type 2) with a wire sold
// and bought by weight, a purchase and a sale of coils whose weights are
// entered piece by piece. Its documents come after the vehicles' (from the
// 56th day of the year).
#include <string>

#include "lib/amount.h"

namespace orv::programs::lines {

struct DemoTrades {
  std::string medicalSales, medicalPurchases, weightSales, weightPurchases;  // book codes
  std::string tablet, wire;            // the products
  std::string batches[2];              // the tablet's two batches (`mbatch.code`)
  std::string agent;                   // the salesman the challan went to
  std::string challanLine;             // its line (`eunq`)
  std::string freeGoodsInvoice;        // the sale with free goods
  Decimal batchBeforeSale, batchAfterSale;  // the first batch's stock around it
  std::string weightInvoice, weightLine;    // the sale of coils and its line
  std::string refusal;                 // blank when all was saved
};

// Adds them to the demo installation in `dir` (after the demo's vehicles).
DemoTrades postDemoTrades(const std::string& dir);

inline constexpr const char* kDemoTablet = "PARACIP 500 TAB";
inline constexpr const char* kDemoWire = "COPPER WIRE 2.5 SQMM";

}  // namespace orv::programs::lines

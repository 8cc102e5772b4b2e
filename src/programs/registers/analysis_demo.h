#pragma once
// What the sales analyses add to the demo company: an area for each city
// its customers are in, commission rates of both kinds on two products (a
// rate per piece on the basic handset, a per cent on the charger) and a
// cash receipt from a customer that names the agent of the month's
// invoices. Everything through the city, product and voucher saves the
// master and voucher screens use.
#include <string>

namespace orv::programs::registers {

inline constexpr const char* kDemoAnalysisAgent = "000001";     // COUNTER SALES
inline constexpr const char* kDemoAnalysisCustomer = "M00001";  // MEHTA TELECOM, MUMBAI
inline constexpr const char* kDemoPieceProduct = "M00001";      // MOBILE HANDSET BASIC
inline constexpr const char* kDemoPercentProduct = "C00001";    // MOBILE CHARGER

struct AnalysisDemo {
  int areas = 0;            // areas added
  int rates = 0;            // products given a commission rate
  std::string receiptKey;   // the receipt's ledger key
  std::string refusal;      // what stopped it ("" none)
};

AnalysisDemo postDemoAnalyses(const std::string& dir);

}  // namespace orv::programs::registers

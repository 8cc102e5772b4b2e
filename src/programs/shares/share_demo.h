#pragma once
// The demo firm's share portfolio: a demat account, a share broker with its
// account and the account its bills post to, and three shares (one whose
// sales are matched to purchases), each saved through its master's save.
#include <string>
#include <vector>

namespace orv::programs::shares {

inline constexpr const char* kDemoDemat = "ZERODHA DEMAT";
inline constexpr const char* kDemoBroker = "ZERODHA BROKING LTD";
inline constexpr const char* kDemoInvestment = "SHARE INVESTMENT A/C";

struct DemoShares {
  std::string demat;   // its code ("X01" in a fresh demo)
  std::string broker;  // the broker row's code
  std::string brokerAccount, postingAccount;
  std::vector<std::string> shares;  // the shares' codes
  std::string refusal;              // blank when all was saved
};

// Adds them to the demo installation in `dir`.
DemoShares postDemoShares(const std::string& dir);

// A broker bill of the demo's portfolio: two purchases and a sale of the
// share sold purchase-wise, spread over its purchase, saved line by line as
// the bill's screens save them (the bill amount typed is the bill's net).
struct DemoShareBill {
  std::string unq;
  int lines = 0;
  std::string netamt;
  std::string refusal;  // blank when all was saved
};
DemoShareBill postDemoShareBill(const std::string& dir, const DemoShares& portfolio);

// Two transfers of the demo's portfolio through the transfer screen's
// saves: holdings of HDFC BANK brought forward on the year's first day (an
// opening-stock inward transfer from the investment account) and TATA
// STEEL shares moved out to it after the broker bill bought them.
struct DemoShareTransfers {
  std::string inward, outward;  // the documents' keys
  std::string refusal;          // blank when all was saved
};
DemoShareTransfers postDemoShareTransfers(const std::string& dir, const DemoShares& portfolio);

}  // namespace orv::programs::shares

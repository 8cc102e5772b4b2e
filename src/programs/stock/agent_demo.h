#pragma once
// The demo's agent, entered as a user enters it: its own ledger account
// with an interest rate and credit days, the agent master row, five
// challans to a customer through the agent (two of them with one PO
// number), two of them billed by one invoice through the challan billing,
// that invoice carrying RTO and insurance amounts typed in its footer and
// posted again, and a receipt in the agent's account through the voucher
// save. Its documents come after the additions' (from the 45th day of the
// year), so the earlier figures stay as they were.
#include <string>
#include <vector>

namespace orv::programs::stock {

struct DemoAgent {
  std::string agent, account;          // the agent's code and its ledger account
  std::vector<std::string> challans;   // the five challans' keys, in date order
  std::string invoice;                 // the invoice billing the first two
  std::string receipt;                 // the receipt's ledger key
  std::string refusal;                 // what was refused, blank when all was saved
};

inline constexpr const char* kDemoAgentName = "SHARMA AGENCIES";

// Adds them to the demo installation in `dir` (after postDemoAdditions).
DemoAgent postDemoAgent(const std::string& dir);

}  // namespace orv::programs::stock

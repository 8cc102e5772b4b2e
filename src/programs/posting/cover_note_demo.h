#pragma once
// The vehicle dealer's cover notes and registrations in the demo company: an insurer and two
// cover notes on bikes the demo sold, each charged to the bike's buyer and
// saved and posted through the cover note save.
#include <string>
#include <vector>

namespace orv::programs::posting {

struct DemoCoverNotes {
  std::string insurer;             // the insurer's account
  std::vector<std::string> notes;  // the notes' keys
  std::string refusal;             // blank when all was saved
};

// Adds them to the demo installation in `dir` (after the demo's vehicles).
DemoCoverNotes postDemoCoverNotes(const std::string& dir);

inline constexpr const char* kDemoInsurer = "UNITED INDIA INSURANCE CO";

// The registrations of the same bikes: a transport office's account, two
// receipts of the buyers, and two registrations through the registration
// save: one posted and linked to its receipt, one saved with posting "No"
// (its receipt still pending).
struct DemoRegistrations {
  std::string office;
  std::vector<std::string> receipts, registrations;
  std::string refusal;
};
DemoRegistrations postDemoRegistrations(const std::string& dir);

inline constexpr const char* kDemoTransportOffice = "R.T.O. NAGPUR";

}  // namespace orv::programs::posting

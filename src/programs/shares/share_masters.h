#pragma once
// The three masters of the share portfolio and their saves: demat accounts
// (`smbook`, codes X01 to X99), brokers with their posting accounts
// (`smtax`, six-digit codes) and shares (`smas` under the alias `shrmas`,
// six-digit codes). Each save checks the user's right on the master's menu
// id (add "136", edit "146"), refuses what the entry screen would refuse,
// and draws a new code under the table's lock, counting rows marked
// deleted, with the row appended before the lock goes. Messages are shown
// once every lock is let go; a refused save writes nothing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/session.h"
#include "programs/masters/delete_guard.h"

namespace orv::programs::shares {

inline constexpr const char* kDematMenu = "dematmas";
inline constexpr const char* kBrokerMenu = "shrtax";
inline constexpr const char* kShareMenu = "shrmas";
inline constexpr int kDematNameWidth = 15;
inline constexpr int kShareNameWidth = 25;
inline constexpr int kPlaceWidth = 30;  // "A/c In", "Listed In"

// A demat account: `code` blank adds one. Returns the code saved; nullopt
// when refused: a blank name ("Can't Save Blank Record", title "ORV :
// Error"), a name or place too long for its field, on an add a name held
// by another account (trimmed, exact: name + " Already Exists, Duplicate
// Entry Not Aceptable", title "Duplicate Entry"), a full code space.
// Names and places are stored upper case; a new row's `edate` is `today`.
std::optional<std::string> saveDemat(Session& session, std::string_view code, std::string_view name,
                                     std::string_view hname, std::string_view today);

// A share, as saveDemat; a new share holds 0 shares.
std::optional<std::string> saveShare(Session& session, std::string_view code, std::string_view name,
                                     std::string_view listedin, bool adjsales, std::string_view today);

// A broker row: `code` blank adds one for `account` (refused when blank:
// "Error in Broker A/c List           ", or when a row has it already: "This
// Broker Already Exists", title "Duplicate Entry"); an edit keeps the row's
// own account whatever `account` says. A blank posting account is refused
// ("Error in Posting A/c List           "). The sales account is the
// posting account; the rates are 0 on an add and their absolute values on
// an edit. Returns the code saved.
struct BrokerSaveRefusal {
  std::string text, title;
  std::string box;  // "broker" or "posting": where the cursor goes
};
std::optional<std::string> saveBroker(Session& session, std::string_view code, std::string_view account,
                                      std::string_view posting, BrokerSaveRefusal* refusal = nullptr);

// The posting account a new broker is offered: the last broker's by code
// (blank when there is none).
std::string lastPostingAccount(Session& session);

// The delete searches, in the order they run.
// A demat account: older share sales headers, then share documents of any type.
std::vector<masters::LinkSearch> dematSearches(const std::string& code);
// A share: older share sales lines, then share document lines.
std::vector<masters::LinkSearch> shareSearches(const std::string& code);
// A broker (`code`, its account `account`): older share sales headers
// naming the account, then broker bills naming the code; "Account
// Transacted " (title "Accounts") for either.
std::vector<masters::LinkSearch> brokerSearches(const std::string& code, const std::string& account);

// Deletes the broker rows of `account` under the guards of brokerSearches
// (after the user's right "1" on the broker menu). True when deleted.
bool deleteBroker(Session& session, const std::string& code, const std::string& account);

}  // namespace orv::programs::shares

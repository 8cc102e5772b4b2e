#pragma once
// Serials and batches (`mbatch`): the expiry typed as MM/YY, the blank and
// duplicate refusals and the save of the serial entry.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/session.h"
#include "programs/masters/delete_guard.h"

namespace orv::programs::masters {

// Whether a typed expiry (or medical manufacturing month) may leave its box:
// empty, or exactly five characters MM/YY with a month 01..12.
bool expiryTextValid(const std::string& text);
// The last day of the month of a valid MM/YY text as yyyymmdd (year 20YY;
// February has 29 days in years divisible by 4); blank for an empty text.
std::string expiryDate(const std::string& text);
// A stored expiry shown back as MM/YY (blank when empty).
std::string expiryText(const std::string& yyyymmdd);

struct Serial {
  std::string code;  // blank to add
  std::string product, pack;
  std::string batch, rsn, expiry;  // expiry as typed, MM/YY
  std::string rate;                // f_mrate, blank when none
  std::string mfgDate;             // `date` as typed
  // Vehicle mode only.
  std::string model, colour, regNo, battery, key, pdiDate;
  double pdiNo = 0;
};

struct SerialRules {
  std::string serialWord = "Serial No.";  // LBL_SERIAL
  bool checkDuplicates = true;           // CHKDUPLOT is not 1, or vehicle mode
  bool vehicle = false;                  // BUSSTYPE 4 or PDIENABLE
};

// Saves a serial. Refuses with nothing written: a blank serial ("Blank " +
// word + " not allowed, Please Check", "ORV::Error"); when duplicates are
// checked, a serial another row of the same product has, trimmed and in
// lower case ("Duplicate " + word + " Entered", "ORV:Error"). Adding draws
// the next nine-digit code under the table's lock. The make is copied from
// the product on every save; the pack is written on add only. Returns the
// code, nullopt when refused.
std::optional<std::string> saveSerial(Session& session, const Serial& serial, const SerialRules& rules);
// A serial text as the duplicate rule compares it: trimmed, in lower case.
std::string serialCompareText(std::string_view text);

// The serial list's delete searches, in order: purchase lines, sales lines,
// legacy lines, sales details, production lines, challan details, purchase
// details, then the current challan and job card lines and details.
std::vector<LinkSearch> serialSearches(const std::string& code);
// Every field naming a serial: document lines and serial rows of every
// kind, the vehicle, PDI, service and godown tables and chassis transfers.
std::vector<CodeField> serialFields();
// The godown register names a serial by its product and serial text
// (`batch`), not by its code: the searches of those rows.
std::vector<LinkSearch> serialTextSearches(const std::string& product, const std::string& batch);
bool deleteSerial(Session& session, const std::string& code);

}  // namespace orv::programs::masters

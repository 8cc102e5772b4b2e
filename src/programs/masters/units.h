#pragma once
// Units of the unit conversion master (`ucmas`): their kind, minor kind,
// nine factors and modes as the entry screen stores them, the name checks,
// the refusal to change a unit's factors while stock is held in it, and the
// delete searches.
#include <array>
#include <optional>
#include <string>

#include "lib/session.h"

namespace orv::programs::masters {

// Unit kinds 1..9 and the fields of their factor and mode.
inline constexpr std::array<const char*, 10> kKindNames = {
    "", "Liter", "Kilogram", "Feet", "Meter", "Piece", "Dozen", "Box", "Carton", "Yard"};
inline constexpr std::array<const char*, 10> kFactorFields = {
    "", "liter", "kg", "feet", "meter", "piece", "dozen", "box", "cs", "yard"};
inline constexpr std::array<const char*, 10> kModeFields = {
    "", "fliter", "fkg", "ffeet", "fmeter", "fpiece", "fdozen", "fbox", "fcs", "fyard"};

struct Unit {
  std::string code;  // blank to add
  std::string name;
  int kind = 7;       // baseunit
  int minorKind = 0;  // 0: none chosen
  std::array<double, 10> factor{};  // index 1..9
  std::array<int, 10> mode{};       // 1 divide, 2 multiply
};

// The unit as it is stored: the minor kind is the unit's own kind when none
// is chosen, a factor of 0 becomes 1 and the factor of its own kind is 1, a
// mode of 0 becomes 1.
Unit normalised(Unit unit);

// Reads a unit row by code; nullopt when there is none.
std::optional<Unit> readUnit(Session& session, const std::string& code);

// Saves a unit, adding when `unit.code` is blank. Refuses, with the system's
// message and nothing written: a blank name ("Name can't be left blank ! ",
// "ORV::Error"); a name another unit has, trimmed and case-sensitive (name +
// " Already Exists", "Duplicate Entry"); on edit, a change of the minor kind
// or of a factor while product packs whose base unit is this unit hold stock,
// since the stored stock figures are written in its minor units. Returns the
// unit's code, nullopt when refused. A new code is drawn under the table's
// lock.
std::optional<std::string> saveUnit(Session& session, const Unit& unit);

// Product packs (`mprdp`) whose base unit is `unitCode` and whose running
// stock is not zero.
int packsHoldingStockIn(Session& session, const std::string& unitCode);

// The delete of a unit after the confirmation: refused while products carry
// it as base unit ("Unit links to " + n + " Products") or lines of sales,
// challans, job cards, purchases or the legacy line table name it ("Unit
// links to " + n + " Entries"), title "Deletion Aborted". True when deleted.
bool deleteUnit(Session& session, const std::string& unitCode);

}  // namespace orv::programs::masters

/*
 * Keeps the unit rows of `ucmas` and guards the figures that depend on them. A typed unit is first
 * normalised, then checked for a blank or duplicate name, and on edit compared with the stored row
 * before anything is written. A change of factors or minor kind is let through only when no pack
 * of that unit holds stock. Deleting counts the products and then the entry lines that name the
 * unit, and stops at the first group that has some.
 */
#include "programs/masters/units.h"

#include "engine/error.h"
#include "lib/locks.h"
#include "programs/masters/codes.h"
#include "programs/masters/packs.h"

namespace orv::programs::masters {

Unit normalised(Unit unit) {
  // A minor kind outside 1 to 9 counts as none chosen. The value is also safe to use as an index
  // into the factor arrays only when `kind` itself is in range.
  if (unit.minorKind < 1 || unit.minorKind > 9) unit.minorKind = unit.kind;
  for (int k = 1; k <= 9; ++k) {
    if (unit.factor[k] == 0) unit.factor[k] = 1;
    if (unit.mode[k] == 0) unit.mode[k] = 1;
  }
  // Runs after the loop so that it overrides a typed figure: a unit of kind 7 (Box) with 12 typed
  // as its box factor is stored with 1.
  if (unit.kind >= 1 && unit.kind <= 9) unit.factor[unit.kind] = 1;
  return unit;
}

namespace {

// Gives the figures as stored, zeros included; a caller that compares them must normalise them
// first.
Unit unitOf(const engine::Table& units) {
  Unit unit;
  unit.code = units.trimmed("code");
  unit.name = units.trimmed("name");
  unit.kind = static_cast<int>(units.number("baseunit"));
  unit.minorKind = static_cast<int>(units.number("minorunit"));
  for (int k = 1; k <= 9; ++k) {
    unit.factor[k] = units.number(kFactorFields[k]);
    unit.mode[k] = static_cast<int>(units.number(kModeFields[k]));
  }
  return unit;
}

// Both units are expected to be normalised. A stored factor of 0 then compares as 1, so an old row
// with empty factors doesn't look changed when it is saved again with 1.
bool sameStockMeaning(const Unit& a, const Unit& b) {
  if (a.minorKind != b.minorKind) return false;
  for (int k = 1; k <= 9; ++k)
    if (a.factor[k] != b.factor[k]) return false;
  return true;
}

}  // namespace

std::optional<Unit> readUnit(Session& session, const std::string& code) {
  engine::Table& units = requireTable(session, "ucmas");
  units.setOrder("code");
  if (!units.seek(code)) return std::nullopt;
  return unitOf(units);
}

int packsHoldingStockIn(Session& session, const std::string& unitCode) {
  return countRows(session, "mprdp", [&](const engine::Record& r) {
    return r.trimmed("f_ucmas") == unitCode && r.number("qty") != 0;
  });
}

std::optional<std::string> saveUnit(Session& session, const Unit& typed) {
  const Unit unit = normalised(typed);
  const std::string name = trimmedText(unit.name);
  if (name.empty()) {
    session.ui().message("Name can't be left blank ! ", "ORV::Error", MsgIcon::Stop);
    return std::nullopt;
  }
  engine::Table& units = requireTable(session, "ucmas");
  TableLock lock(session, units);
  const int same = countRows(session, "ucmas", [&](const engine::Record& r) {
    // The unit's own row is left out by its code, otherwise saving an edit under the same name
    // would be refused as a duplicate.
    return r.trimmed("code") != unit.code && trimmedText(r.text("name")) == name;
  });
  if (same > 0) {
    session.ui().message(name + " Already Exists", "Duplicate Entry");
    return std::nullopt;
  }
  std::string code = unit.code;
  if (code.empty()) {
    const std::optional<std::string> next = nextCode(session, units, "code", 6);
    // When no code can be drawn the save ends before a row is appended.
    if (!next) return std::nullopt;
    code = *next;
    units.appendRecord({{"code", code}});
  } else {
    units.setOrder("code");
    if (!units.seek(code)) throw engine::ValueError("ucmas: no unit " + code);
    // The stored stock of a pack is written in its base unit's minor units:
    // changing how many of them make one unit would silently change it.
    if (!sameStockMeaning(normalised(unitOf(units)), unit)) {
      // Counted only after a real change was found, so renaming a unit that holds stock goes
      // through.
      const int packs = packsHoldingStockIn(session, code);
      if (packs > 0) {
        session.ui().message("Stock exists in " + std::to_string(packs) +
                                 " Product Packs of this Unit, Factors can't be changed",
                             "ORV::Error", MsgIcon::Stop);
        return std::nullopt;
      }
    }
  }
  // Shared by add and edit: the row was appended or sought above, and the trimmed name is stored,
  // the same text the duplicate check compared.
  FieldValues values = {{"name", name}, {"baseunit", unit.kind}, {"minorunit", unit.minorKind}};
  for (int k = 1; k <= 9; ++k) {
    values.emplace_back(kFactorFields[k], unit.factor[k]);
    values.emplace_back(kModeFields[k], unit.mode[k]);
  }
  units.replace(values);
  units.flush();
  return code;
}

bool deleteUnit(Session& session, const std::string& unitCode) {
  engine::Table& units = requireTable(session, "ucmas");
  TableLock lock(session, units);
  // One test serves both counts, since products and entry lines name their unit in the same field.
  auto names = [&](const engine::Record& r) { return r.trimmed("f_ucmas") == unitCode; };
  const int products = countRows(session, "prd", names);
  if (products > 0) {
    session.ui().message("Unit links to " + std::to_string(products) + " Products",
                         "Deletion Aborted", MsgIcon::Stop);
    return false;
  }
  // The five line tables are added into one figure: 3 sales lines and 2 purchase lines are
  // reported as 5 Entries.
  int entries = 0;
  for (const char* alias : {"twsll", "topenl", "tjobl", "tpurl", "tslsl"})
    entries += countRows(session, alias, names);
  if (entries > 0) {
    session.ui().message("Unit links to " + std::to_string(entries) + " Entries",
                         "Deletion Aborted", MsgIcon::Stop);
    return false;
  }
  units.setOrder("code");
  // A unit that isn't found gives false without a message.
  if (!units.seek(unitCode)) return false;
  units.deleteRecord();
  units.flush();
  return true;
}

}  // namespace orv::programs::masters

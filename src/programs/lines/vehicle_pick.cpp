/*
 * Holds the vehicles offered for a multiple pick in PDI number order, one tick per row, and yields
 * the ticked codes. No method here reorders the rows after construction, so a row index serves
 * ticks and search alike.
 */
#include "programs/lines/vehicle_pick.h"

#include <algorithm>
#include <cctype>

#include "engine/text.h"

namespace orv::programs::lines {

VehiclePick::VehiclePick(std::vector<OfferedVehicle> vehicles) : rows_(std::move(vehicles)) {
  // Stable, so vehicles sharing a PDI number keep the order they came in.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const OfferedVehicle& a, const OfferedVehicle& b) { return a.pdiNo < b.pdiNo; });
  ticks_.assign(rows_.size(), false);
}

bool VehiclePick::ticked(int row) const { return row >= 0 && row < static_cast<int>(ticks_.size()) && ticks_[row]; }

void VehiclePick::toggle(int row) {
  if (row >= 0 && row < static_cast<int>(ticks_.size())) ticks_[row] = !ticks_[row];
}

int VehiclePick::tickedCount() const { return static_cast<int>(std::count(ticks_.begin(), ticks_.end(), true)); }

std::optional<int> VehiclePick::find(std::string_view text) const {
  const std::string t = engine::trimmed(text);
  // Nine digits at most fit std::stoll's range; "007" finds PDI number 7.
  if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  const long long wanted = std::stoll(t);
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].pdiNo == wanted) return static_cast<int>(i);
  return std::nullopt;
}

std::optional<int> VehiclePick::typed(char key) {
  if (key < 32 || key > 122) return std::nullopt;
  const std::string longer = engine::trimmed(search) + key;
  const std::optional<int> row = find(longer);
  // A key that leads to no row leaves `search` unchanged.
  if (row) search = longer;
  return row;
}

std::vector<std::string> VehiclePick::chosen() const {
  std::vector<std::string> out;
  // Codes follow row order, not the order of ticking.
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (ticks_[i]) out.push_back(rows_[i].code);
  return out;
}

}  // namespace orv::programs::lines

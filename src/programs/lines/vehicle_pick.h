#pragma once
// The multiple chassis pick's list: the vehicles offered, in PDI number
// order, ticked and unticked with Space, searched by PDI number as the user
// types on the list or enters a number in the search box. The chosen
// vehicles reach the line save only through chosen() on "Save & Exit".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programs/lines/vehicle_lines.h"

namespace orv::programs::lines {

class VehiclePick {
 public:
  explicit VehiclePick(std::vector<OfferedVehicle> vehicles);

  const std::vector<OfferedVehicle>& rows() const { return rows_; }
  bool ticked(int row) const;
  // Space: the row's tick on or off.
  void toggle(int row);
  // "Total Qty Selected".
  int tickedCount() const;
  // A key typed on the list (codes 32 to 122): the search text and the
  // character read as a PDI number; the first row of that number becomes
  // the highlight and the search text grows. Nullopt when no row has it
  // (the search text stays as it was).
  std::optional<int> typed(char key);
  // Enter in the search box: the first row whose PDI number is the box's
  // number; nullopt ("Entry Not Found") otherwise.
  std::optional<int> find(std::string_view text) const;
  std::string search;  // the search box
  // The ticked vehicles' codes, in list order.
  std::vector<std::string> chosen() const;

 private:
  std::vector<OfferedVehicle> rows_;
  std::vector<bool> ticks_;
};

}  // namespace orv::programs::lines

#pragma once
// `util/delbch`: "Delete Unuse " + the serial label, the serials of no
// stock that nothing names, in the same tick list and with the same
// question as the products.
#include "forms/util/unused_list.h"

namespace orv::forms::util {

class delbch : public UnusedList {
 public:
  explicit delbch(Shell& shell);
  const std::vector<programs::util::UnusedSerial>& rows() const { return rows_; }

 protected:
  std::vector<std::vector<std::string>> scan(const programs::util::UnusedScanHooks& hooks) override;
  programs::util::UnusedDeletion remove(const std::vector<bool>& ticks) override;

 private:
  std::vector<programs::util::UnusedSerial> rows_;
};

void opendelbch(Shell& shell);

}  // namespace orv::forms::util

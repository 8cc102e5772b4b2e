#pragma once
// `util/delacs`: "Delete Unuse Accounts", the plain accounts that nothing
// names, deleted with their branch openings.
#include "forms/util/unused_list.h"

namespace orv::forms::util {

class delacs : public UnusedList {
 public:
  explicit delacs(Shell& shell);
  const std::vector<programs::util::UnusedAccount>& rows() const { return rows_; }

 protected:
  std::vector<std::vector<std::string>> scan(const programs::util::UnusedScanHooks& hooks) override;
  programs::util::UnusedDeletion remove(const std::vector<bool>& ticks) override;

 private:
  std::vector<programs::util::UnusedAccount> rows_;
};

void opendelacs(Shell& shell);

}  // namespace orv::forms::util

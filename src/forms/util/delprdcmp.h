#pragma once
// `util/delprdcmp`: "Delete Unuse Products & Its Company", the products
// that nothing names, then every make left unnamed.
#include "forms/util/unused_list.h"

namespace orv::forms::util {

class delprdcmp : public UnusedList {
 public:
  explicit delprdcmp(Shell& shell);
  const std::vector<programs::util::UnusedProduct>& rows() const { return rows_; }

 protected:
  std::vector<std::vector<std::string>> scan(const programs::util::UnusedScanHooks& hooks) override;
  programs::util::UnusedDeletion remove(const std::vector<bool>& ticks) override;

 private:
  std::vector<programs::util::UnusedProduct> rows_;
};

void opendelprdcmp(Shell& shell);

}  // namespace orv::forms::util

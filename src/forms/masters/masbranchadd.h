#pragma once
// `masbranchadd`: the entry screen "Branch Master" of a code master row.
#include "forms/masters/code_master_entry.h"

namespace orv::forms::masters {

class masbranchadd : public CodeMasterEntry {
 public:
  explicit masbranchadd(Shell& shell);

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
};

}  // namespace orv::forms::masters

#pragma once
// `masnaradd`: the entry screen "Naration Master" of a code master row.
#include "forms/masters/code_master_entry.h"

namespace orv::forms::masters {

class masnaradd : public CodeMasterEntry {
 public:
  explicit masnaradd(Shell& shell);

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
};

}  // namespace orv::forms::masters

#pragma once
// `masagmadd`: the entry screen "A/c Group Master" of a code master row.
#include "forms/masters/code_master_entry.h"

namespace orv::forms::masters {

class masagmadd : public CodeMasterEntry {
 public:
  explicit masagmadd(Shell& shell);

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
};

}  // namespace orv::forms::masters

#pragma once
// `masagtadd`: the entry screen "Agent/Sales Man Master" of a code master row.
#include "forms/masters/code_master_entry.h"

namespace orv::forms::masters {

class masagtadd : public CodeMasterEntry {
 public:
  explicit masagtadd(Shell& shell);

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
  void load() override;
};

}  // namespace orv::forms::masters

#pragma once
// `masfomadd`: the entry screen "Model Group" of a code master row.
#include "forms/masters/code_master_entry.h"

namespace orv::forms::masters {

class masfomadd : public CodeMasterEntry {
 public:
  explicit masfomadd(Shell& shell);

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
  void load() override;
};

}  // namespace orv::forms::masters

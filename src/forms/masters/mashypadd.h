#pragma once
// `mashypadd`: the entry screen "Hypothication Master" of a code master row.
#include "forms/masters/code_master_entry.h"

namespace orv::forms::masters {

class mashypadd : public CodeMasterEntry {
 public:
  explicit mashypadd(Shell& shell);

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
};

}  // namespace orv::forms::masters

#pragma once
// `mastptadd`: the entry screen "Transport Master" of a code master row.
#include "forms/masters/code_master_entry.h"

namespace orv::forms::masters {

class mastptadd : public CodeMasterEntry {
 public:
  explicit mastptadd(Shell& shell);

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
};

}  // namespace orv::forms::masters

#pragma once
// `mastptadd`: the entry screen "Transport Master" of a code master row.
#include "forms/masters/code_master_entry.h"

namespace orv::forms::masters {

class mastptadd : public CodeMasterEntry {
 public:
  explicit mastptadd(Shell& shell);
  // Leaving the GSTIN box: a warning for a GSTIN the offline check refuses;
  // false when it warned.
  bool gstinLeft();

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
};

}  // namespace orv::forms::masters

#pragma once
// `maslctadd`: the entry screen "Location Master" of a code master row.
#include "forms/masters/code_master_entry.h"

namespace orv::forms::masters {

class maslctadd : public CodeMasterEntry {
 public:
  explicit maslctadd(Shell& shell);

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
};

}  // namespace orv::forms::masters

#pragma once
// `masgdwnadd`: the entry screen "Godown Master" of a code master row.
#include "forms/masters/code_master_entry.h"

namespace orv::forms::masters {

class masgdwnadd : public CodeMasterEntry {
 public:
  explicit masgdwnadd(Shell& shell);

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
};

}  // namespace orv::forms::masters

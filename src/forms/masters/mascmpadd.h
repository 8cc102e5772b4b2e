#pragma once
// `mascmpadd`: the entry screen "Make Master" of a code master row.
#include "forms/masters/code_master_entry.h"

namespace orv::forms::masters {

class mascmpadd : public CodeMasterEntry {
 public:
  explicit mascmpadd(Shell& shell);

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
  void load() override;
};

}  // namespace orv::forms::masters

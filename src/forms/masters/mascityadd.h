#pragma once
// `mascityadd`: the entry screen "City/Area Master" of a code master row.
#include "forms/masters/code_master_entry.h"

namespace orv::forms::masters {

class mascityadd : public CodeMasterEntry {
 public:
  explicit mascityadd(Shell& shell);

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
  std::string keyAfterSave(const std::string& saved) const override;
  void load() override;

 private:
  std::string oldName_;  // the name the city had when opened to edit
};

}  // namespace orv::forms::masters

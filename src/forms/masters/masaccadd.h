#pragma once
// `masaccadd`: the account add and edit screen. Opened with the hand-over
// values (`addmode`, `code21`, `frmmaster`); adding from the account list it
// stays open for the next account after each save, every other use closes
// after the first save. The rules of the save live in programs/masters.
#include "forms/masters/code_master_entry.h"

namespace orv::forms::masters {

class masaccadd : public CodeMasterEntry {
 public:
  explicit masaccadd(Shell& shell);

  // Leaving the GSTIN box: the offline check (a warning only) and, for a
  // valid GSTIN with the company GSTIN set, "Out Of State" and the state.
  void gstinLeft();

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
  void load() override;
  void nextEntry() override;

 private:
  void newEntryDefaults();
};

}  // namespace orv::forms::masters

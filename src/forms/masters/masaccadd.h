#pragma once
// `masaccadd`: the account add and edit screen. Opened with the hand-over
// values (`addmode`, `code21`, `frmmaster`); adding from the account list it
// stays open for the next account after each save, every other use closes
// after the first save. The rules of the save live in programs/masters.
#include <optional>

#include "forms/masters/code_master_entry.h"

namespace orv::forms::masters {

class masaccadd : public CodeMasterEntry {
 public:
  explicit masaccadd(Shell& shell);

  // Leaving the GSTIN box: the offline check (a warning only) and, for a
  // valid GSTIN with the company GSTIN set, "Out Of State" and the state.
  void gstinLeft();
  // Enables the boxes the chosen schedule's type uses (the Schedule list
  // losing the focus); a disabled box keeps its value and Save stores it.
  void applyScheduleType();
  // The salary boxes follow "Salary A/c".
  void followSalary();
  // Leaving the city list: the chosen city's name, district and PIN go into
  // their boxes, its kilometres into KMS and its state into the State list;
  // a filled Station box takes the district too.
  void cityChosen();
  // The particulars of city `name` of the city master (city, district, PIN,
  // KMS, and its state where it has one); nothing for an unknown name.
  void applyCity(const std::string& name);
  // The company's state: the state of the company's GSTIN; blank without one.
  std::string companyState();
  // Leaving KMS: the offline GSTIN check again, a warning only; false when
  // it warned.
  bool gstinRechecked();

  controls::dropdownlst* cmbcity = nullptr;  // the cities, by name; shown for debtors

 protected:
  std::optional<std::string> write(const programs::masters::RowValues& values) override;
  void load() override;
  void nextEntry() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;

 private:
  void newEntryDefaults();
  bool applying_ = false;  // the list's hook runs again when its value is read
  std::optional<bool> partyShown_;  // the schedule's party-ness last applied
};

}  // namespace orv::forms::masters

#pragma once
// `masbook`: the book master list "Book Master" of menu id "bkmas": every
// book with its city and opening balance ("      750.00 CR").
#include "forms/masters/master_list.h"

namespace orv::forms::masters {

class masbook : public MasterListScreen {
 public:
  explicit masbook(Shell& shell);

 protected:
  std::vector<ListRow> query() override;
  void openEntry(bool adding, const std::string& key) override;
  bool deleteRow(const ListRow& row) override;
};

void openmasbook(Shell& shell);

}  // namespace orv::forms::masters

#pragma once
// `srvstklgr` ("Stock Ledger"): the service stock ledger of one model and
// one party of the service memos, from the service centre menu. View
// writes the ledger's workbook and opens it; Exit (or Esc) leaves.
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/txt.h"
#include "forms/invr/rptsgodown.h"

namespace orv::forms::invr {

class srvstklgr : public GodownScreen {
 public:
  explicit srvstklgr(Shell& shell);
  // View: the workbook written, blank when a date is missing (the focus on it).
  std::string view();
  controls::dropdownlst *prdlist, *maslist;
  controls::txt *txtfrom, *txtto;
  controls::btn *cmdview, *cmdexit;
};

void opensrvstklgr(Shell& shell);

}  // namespace orv::forms::invr

#pragma once
// `srvbchlog`: the log of one serial unit through the service memos, from
// the service centre menu's "ESN/MDN/IMEI wise Log". A model, then one of
// its serials; every change of the serial lists that unit's memo rows of
// all branches. Reads only; left by Exit (or Esc).
#include <string>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "forms/invr/rptsgodown.h"

namespace orv::forms::invr {

class srvbchlog : public GodownScreen {
 public:
  explicit srvbchlog(Shell& shell);

  // The chosen model and serial; at opening codes no row holds.
  const std::string& modelCode() const { return model_; }
  const std::string& serialCode() const { return serial_; }
  // Choosing a model: its code stored, the serial list rebuilt with no
  // serial chosen, the log emptied.
  void chooseModel(const std::string& code);
  // Choosing a serial: its code stored and the log rebuilt.
  void chooseSerial(const std::string& code);

  controls::dropdownlst *prdlist, *bchlist;
  controls::clist* lstlog;
  controls::btn* cmdexit;

 private:
  void showLog();
  std::string model_, serial_;
};

void opensrvbchlog(Shell& shell);

}  // namespace orv::forms::invr

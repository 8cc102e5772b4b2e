#pragma once
// The pack entry `maspackadd` ("Pack / Size Master", "Addition" or
// "Modification"): a pack's name, in capitals, and its rate.
#include <QDialog>

#include "controls/btn.h"
#include "controls/masters.h"
#include "controls/txt.h"

namespace orv::forms::masters {

class maspackadd : public QDialog {
 public:
  // Reads `addmode`, `code21` and `frmmaster` from the hand-over values.
  explicit maspackadd(controls::MasterCall& call);
  // Save: true when written (`code21` holds the code). An add opened from
  // the pack list empties the name and stays, keeping the rate; any other
  // save closes the screen.
  bool save();

  controls::txt *txtname, *txtrate;
  controls::btn *cmdsave, *cmdexit;

 private:
  controls::MasterCall& call_;
  controls::ScreenContext ctx_;
  bool addmode_, frmmaster_;
  std::string code_;
};

// Opens the pack entry modally with the call's hand-over values.
void runMaspackadd(controls::MasterCall& call);

}  // namespace orv::forms::masters

// The list screen lives in its own file; included for the callers of both.
#include "forms/masters/maspack.h"

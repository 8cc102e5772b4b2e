#pragma once
// The system's public variables that the shared procedure library reads and
// writes, under their own names. Later layers add theirs here, under the
// system's names, so that one object in the session holds them all.
#include <string>

namespace orv {

struct Globals {
  // The folder the system runs in: the installation folder, holding
  // tempdata/, excel/, formats/ ... (the run time's "current folder").
  std::string installFolder;

  // The amount in words, broken into lines by ntw / brkwrd.
  std::string w1, w2, w3;

  // The prompt of the bar last chosen in a right-click setup popup.
  std::string eventcmd;

  // The working branch ("000000" the head office).
  std::string branchcode = "000000";

  // Aliases of the document tables a stock effect reads, set by the calling
  // screen: the lines, their serial or batch rows, production raw-material
  // and output rows, and the header (older whole-document effect only).
  std::string invfll, invflld, invflli, invfllr, invflh;
};

}  // namespace orv

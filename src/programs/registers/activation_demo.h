#pragma once
// What the SIM activation log adds to the demo company: the administrator's
// right on the activation screen `actilog`, whose menu item comes from a
// firm's own menu table rather than the built-in menu (so "all" of the
// installation tool does not reach it).
#include <string>

namespace orv::programs::registers {

struct ActivationDemo {
  bool granted = false;  // the right was added (false: it was there)
  std::string refusal;   // what stopped it ("" none)
};

ActivationDemo postDemoActivations(const std::string& dir);

}  // namespace orv::programs::registers

#pragma once
// The vehicle dealer's demo for the screen and report tests: the demo
// installation, its documents and vehicles, the trade set to vehicles,
// two cover notes and the registrations, each made by the demo's own step.
#include <stdexcept>
#include <string>

#include "data/installation.h"
#include "programs/accounts/demo_documents.h"
#include "programs/lines/demo_trade.h"
#include "programs/lines/vehicle_demo.h"
#include "programs/posting/cover_note_demo.h"

namespace orv::testing {

inline void buildDealerDemo(const std::string& dir) {
  data::buildDemo(dir);
  if (!programs::accounts::postDemoDocuments(dir).noteRefusal.empty()) throw std::runtime_error("demo documents");
  if (!programs::lines::postDemoVehicles(dir).refusal.empty()) throw std::runtime_error("demo vehicles");
  programs::lines::setDemoTrade(dir, 4, 2);
  const programs::posting::DemoCoverNotes notes = programs::posting::postDemoCoverNotes(dir);
  if (!notes.refusal.empty() || notes.notes.size() != 2) throw std::runtime_error("demo cover notes: " + notes.refusal);
  const programs::posting::DemoRegistrations regs = programs::posting::postDemoRegistrations(dir);
  if (!regs.refusal.empty()) throw std::runtime_error("demo registrations: " + regs.refusal);
}

}  // namespace orv::testing

#pragma once
// The demo company as a medical trader (`orv-admin demo --trade medical`):
// the plain demo's year, its business type set to 3, and the tablet of its
// medical books returned on notes as a user enters them on the medical
// return line screens -- part of the sale with free goods coming back from
// its buyer on a party note (into the batch it was sold from), and some of
// the other batch going back to its supplier on a supplier note. Each note
// is saved, its line saved by batch, the note totalled and posted.
#include <string>

#include "lib/amount.h"

namespace orv::programs::lines {

struct DemoMedicalReturns {
  std::string partyNote, supplierNote;  // the notes' keys
  std::string partyLine, supplierLine;  // their return lines
  std::string soldBatch, boughtBatch;   // the batches returned (`mbatch.code`)
  Decimal soldBefore, soldAfter;        // the sold batch's stock around its return
  Decimal boughtBefore, boughtAfter;    // the other batch's around its return
  std::string refusal;                  // blank when all was saved
};

// Turns the demo installation in `dir` (built, with its medical books)
// into a medical trader and adds the two returns.
DemoMedicalReturns postDemoMedicalReturns(const std::string& dir);

}  // namespace orv::programs::lines

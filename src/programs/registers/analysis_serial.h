#pragma once
// The product and serial analysis (`anaprdesn`) and the multiple analysis
// (`anamulti`), each of the sales or the purchase family: the lines of the
// numbered books (S00 to S69, P00 to P69) with their serial numbers, through
// the analyses' one gather and writer. Quantities and amounts count as
// stored. Nothing is written to the company's tables: the multiple
// analysis's choices of models, parties, makes and salesmen are the screen's
// own ticks, handed in as codes.
#include <optional>
#include <string>
#include <vector>

#include "programs/registers/analysis.h"

namespace orv::programs::registers {

// "sales" is sales mode; any other hand-over ("purch", "purchase") the
// purchase family.
Side analysisSide(const std::string& callfrm21);

struct SerialAnalysisOptions {
  std::string from, to, branch;  // branch blank: every branch
  Side side = Side::Sales;
  std::string model;  // "Single Model Wise": one product; blank: not ticked
  std::string make;   // "Make Wise": one make; blank: not ticked
};
// "Product/Serial No. Wise Sales Analysis" (the company's serial word).
std::string serialAnalysisTitle(Session& session, Side side);
AnalysisRun productSerialAnalysis(Session& session, report::xmlobj& x, const SerialAnalysisOptions& o);

struct MultipleAnalysisOptions {
  std::string from, to, branch;
  Side side = Side::Sales;
  // A ticked dimension's chosen codes (none chosen: nothing matches); an
  // unticked dimension (nullopt) does not restrict.
  std::optional<std::vector<std::string>> models, parties, makes, agents;
  bool serials = false;   // one row per serial of a line that carries them
  bool dateWise = false;  // a party's lines by bill number and date
};
// "Model Wise/Party Wise/Sales Analysis" and the like.
std::string multipleAnalysisTitle(const MultipleAnalysisOptions& o);
AnalysisRun multipleAnalysis(Session& session, report::xmlobj& x, const MultipleAnalysisOptions& o);

}  // namespace orv::programs::registers

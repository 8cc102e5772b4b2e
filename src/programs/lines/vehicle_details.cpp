/*
 * Reads vehicles from the serial master, open under the alias BATCH, and turns them into the texts
 * the side screens show. vehicleDetails finds one by code and vehiclesOfModel gathers those of a
 * product; both build their result with detailsOf and write nothing.
 */
#include "programs/lines/vehicle_details.h"

#include <algorithm>

#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/rows.h"

namespace orv::programs::lines {
namespace {

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

VehicleDetails detailsOf(const engine::Record& r) {
  VehicleDetails v;
  v.code = r.trimmed("code");
  v.pdiNo = static_cast<long long>(r.number("pdino"));
  v.pdiDate = r.trimmed("pdidate");
  v.chassis = r.trimmed("batch");
  v.engine = r.trimmed("rsn");
  v.colour = r.trimmed("make");  // the serial master keeps a vehicle's colour in `make`
  return v;
}

}  // namespace

std::string vehicleText(const VehicleDetails& v) {
  return "Chessis:" + trimmed(v.chassis) + ",   Engine:" + trimmed(v.engine) + ",   Colour:" + trimmed(v.colour);
}

std::string pdiLine(const VehicleDetails& v) {
  // The date is converted only when there is one; a vehicle without a PDI date still gets the
  // label, as in "0,  DATE:".
  return std::to_string(v.pdiNo) + ",  DATE:" + (trimmed(v.pdiDate).empty() ? std::string() : c8toc(v.pdiDate));
}

std::optional<VehicleDetails> vehicleDetails(Session& session, std::string_view code) {
  const std::string wanted = trimmed(code);
  engine::Table* serials = session.workspace().byAlias("BATCH");
  // A serial master that is not open gives the same answer as an unknown code.
  if (serials == nullptr || wanted.empty()) return std::nullopt;
  engine::TablePlace keep(*serials);
  if (!rows::find(*serials, {{"code", wanted}}, "code")) return std::nullopt;
  return detailsOf(serials->record());
}

std::vector<VehicleDetails> vehiclesOfModel(Session& session, std::string_view product) {
  std::vector<VehicleDetails> out;
  const std::string model = trimmed(product);
  engine::Table* serials = session.workspace().byAlias("BATCH");
  if (serials == nullptr || model.empty()) return out;
  engine::TablePlace keep(*serials);
  // The order is cleared because the scan compares every row itself and sorts at the end.
  serials->setOrder("");
  for (serials->goTop(); !serials->eof(); serials->skip()) {
    const engine::Record r = serials->record();
    if (r.trimmed("f_mprd") == model) out.push_back(detailsOf(r));
  }
  // Vehicles without a PDI number have 0 and come first; equal ones stay in table order.
  std::stable_sort(out.begin(), out.end(), [](const VehicleDetails& a, const VehicleDetails& b) {
    return a.pdiNo != b.pdiNo ? a.pdiNo < b.pdiNo : a.chassis < b.chassis;
  });
  return out;
}

}  // namespace orv::programs::lines

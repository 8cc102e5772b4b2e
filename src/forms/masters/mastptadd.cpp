/*
 * Describes the transporter form to the shared entry base and adds two steps of its own: a GSTIN
 * warning when that box is left, and a check of name and GSTIN before the row is written.
 */
#include "forms/masters/mastptadd.h"

#include "data/gst.h"
#include "programs/masters/code_masters.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

mastptadd::mastptadd(Shell& shell)
    : CodeMasterEntry(shell, {"mastptadd", "MASTPTADD.SCX", "Transport Master", "tpt",
                              {
           {"name", "Transport Name", controls::txt::Kind::Text, 0, "", false},
           {"con_prsn", "Contact Person", controls::txt::Kind::Text, 0, "", false},
           {"phone1", "Phone 1", controls::txt::Kind::Text, 0, "", false},
           {"phone2", "Phone 2", controls::txt::Kind::Text, 0, "", false},
           {"gstin", "GSTIN/GST ID", controls::txt::Kind::Text, 0, "", false}}}) {
  // Leaving the GSTIN box warns of a GSTIN the offline check refuses; the
  // cursor moves on (Save refuses it).
  box("gstin")->lostevent = [this] { gstinLeft(); };
  start();
}

// The text is trimmed first, and an empty box passes without a message. The `lostevent` hook
// ignores the result, so false does not hold the cursor.
bool mastptadd::gstinLeft() {
  const std::string gstin = pm::trimmed(box("gstin")->text().toStdString());
  if (gstin.empty() || data::gstinValid(gstin)) return true;
  shell_.session.ui().message("OFFLINE VALIDATION: Error in GSTIN", "ORV:Error", MsgIcon::Stop);
  return false;
}

// Picks name and GSTIN out by field name, so the order of the values does not matter and an absent
// field is checked as blank. A refusal returns nullopt before the save is reached.
std::optional<std::string> mastptadd::write(const pm::RowValues& values) {
  std::string name, gstin;
  for (const auto& [field, value] : values) {
    if (field == "name") name = value.asText();
    if (field == "gstin") gstin = value.asText();
  }
  if (!pm::transporterAllowed(shell_.session, name, gstin)) return std::nullopt;
  return pm::saveCodeMasterRow(shell_.session, pm::kTransporters, code, values);
}

}  // namespace orv::forms::masters

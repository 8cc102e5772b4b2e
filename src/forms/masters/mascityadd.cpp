/*
 * Adds or edits one row of "ara", which is identified by the city's name instead of a code. On an
 * edit, load() takes the old name from the handover and fills the boxes from the matching row;
 * write() later passes that old name to saveCity() beside the typed values, which may hold a new
 * name. On an add the old name is passed empty.
 */
#include "forms/masters/mascityadd.h"

#include "programs/masters/code_masters.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

mascityadd::mascityadd(Shell& shell)
    : CodeMasterEntry(shell, {"mascityadd", "MASCITYADD.SCX", "City/Area Master", "ara",
                              {
           {"name", "City/Area", controls::txt::Kind::Text, 0, "", false},
           {"pin", "Pin", controls::txt::Kind::Text, 0, "", false},
           {"disct", "District", controls::txt::Kind::Text, 0, "", false},
           {"kms", "KMS", controls::txt::Kind::Number, 0, "", false},
           {"f_mstate", "State", controls::txt::Kind::Text, 0, "mstate", false}}}) {
  // Runs after oldName_ is constructed, so load() can assign it from here on.
  start();
}

void mascityadd::load() {
  CodeMasterEntry::load();
  if (addmode) {
    box("kms")->setValue(engine::Value(0));
    return;
  }
  // A city is edited by its name.
  oldName_ = controls::masterHandover(shell_.session).code21;
  engine::Table& cities = pm::openMaster(shell_.session, "ara");
  const std::string wanted = pm::trimmed(oldName_);
  pm::withRow(cities, [&](const engine::Record& r) { return r.trimmed("name") == wanted; },
              [&](const engine::Record& r) {
                setText("name", r.trimmed("name"));
                setText("pin", r.trimmed("pin"));
                setText("disct", r.trimmed("disct"));
                box("kms")->setValue(r.value("kms"));
                choice("f_mstate")->setSeleval(r.trimmed("f_mstate"));
              });
}

std::optional<std::string> mascityadd::write(const pm::RowValues& values) {
  return pm::saveCity(shell_.session, addmode ? std::string() : oldName_, values);
}

// Ignores `saved` on an add and reads the name box again: "pune " typed there gives "PUNE".
std::string mascityadd::keyAfterSave(const std::string& saved) const {
  // After an add the new city's name, which the account screen's city list keys on.
  if (addmode) return pm::trimmed(box("name")->text().toUpper().toStdString());
  return saved;
}

}  // namespace orv::forms::masters

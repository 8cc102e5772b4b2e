/*
 * Adds or edits a model group, saving through the shared code master routine. Typing in the name
 * box also fills the short name, on an edit as well as on an add.
 */
#include "forms/masters/masfomadd.h"

#include "programs/masters/code_masters.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

masfomadd::masfomadd(Shell& shell)
    : CodeMasterEntry(shell, {"masfomadd", "MASFOMADD.SCX", "Model Group", "grp",
                              {
           {"name", "Model Group", controls::txt::Kind::Text, 0, "", false},
           {"shrtnm", "Shortname", controls::txt::Kind::Text, 0, "", false},
           {"schname", "Schedule Name", controls::txt::Kind::Text, 0, "", false},
           {"schno", "HSN CODE", controls::txt::Kind::Text, 0, "", false}}}) {
  // The short name follows the name as it is typed.
  connect(box("name"), &QLineEdit::textEdited, this,
          [this](const QString& text) { setText("shrtnm", text.toStdString()); });
  start();
}

// Blanks three boxes on an add, after the base load() so that nothing it set in them remains. The
// name box is left as the base class set it.
void masfomadd::load() {
  CodeMasterEntry::load();
  if (!addmode) return;
  for (const char* field : {"shrtnm", "schname", "schno"}) setText(field, "");
}

std::optional<std::string> masfomadd::write(const pm::RowValues& values) {
  return pm::saveCodeMasterRow(shell_.session, pm::kProductGroups, code, values);
}

}  // namespace orv::forms::masters

/*
 * Lists the branches of `mbrnch` and shows the super branch of the current one in a label beneath.
 * The base class is given the table, the name column, the searches and the entry dialog;
 * rowChanged() keeps the label in step, and allowEditOrDelete() holds back the head office row.
 */
#include "forms/masters/masbranch.h"

#include <QLayout>

#include "forms/masters/masbranchadd.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

masbranch::masbranch(Shell& shell)
    : CodeMasterList(shell,
                     {"masbranch", "MASBRANCH.SCX", "brnchmas", "Branch Master", "Branch Master", "GROUP NAME", "",
                      "300", 1},
                     {"mbrnch",
                      {"name"},
                      [](const std::string& code, const std::string& name) {
                        (void)code;
                        (void)name;
                        return pm::branchSearches(code);
                      },
                      runEntry<masbranchadd>,
                      false}) {
  // Made before the first refresh, since rowChanged() does nothing while the label is null.
  lblsuper = new controls::lbl(this, "lblsuper", "");
  layout()->addWidget(lblsuper);
  refreshList();
}

bool masbranch::allowEditOrDelete(const ListRow& row, bool) {
  // Code "000000" is the head office, refused for editing and deleting alike.
  if (row.code != "000000") return true;
  shell_.session.ui().message("This is H.O.", "ORV:Error", MsgIcon::Stop);
  return false;
}

void masbranch::rowChanged() {
  if (lblsuper == nullptr) return;
  const ListRow* row = currentRow();
  // This text stays when no row is current, `under` is blank or its code finds no branch.
  std::string under, name = "This is Head Office";
  engine::Table& branches = pm::openMaster(shell_.session, "mbrnch");
  if (row != nullptr)
    pm::withRow(branches, [&](const engine::Record& r) { return r.trimmed("code") == row->code; },
                [&](const engine::Record& r) { under = r.trimmed("under"); });
  if (!under.empty())
    pm::withRow(branches, [&](const engine::Record& r) { return r.trimmed("code") == under; },
                [&](const engine::Record& r) { name = r.trimmed("name"); });
  lblsuper->setText(QString::fromStdString(name));
}

void openmasbranch(Shell& shell) {
  masbranch screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters

/*
 * Builds the rows of a code master's list from its table and turns Add, Edit and Del over to the
 * `Master` record given at construction. query() passes over the table once, taking the text of
 * each column from cell(), which a derived list may override.
 */
#include "forms/masters/code_master_list.h"

#include <algorithm>

#include "programs/masters/accounts.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

CodeMasterList::CodeMasterList(Shell& shell, const Layout& layout, Master master)
    : MasterListScreen(shell, layout), master_(std::move(master)) {}

std::string CodeMasterList::cell(const engine::Record& row, const std::string& field) {
  // The index is tested before the cast, which would turn a negative one into a huge subscript.
  const int index = row.table().fieldIndex(field);
  if (index >= 0 && row.table().fields()[static_cast<std::size_t>(index)].type == 'L')
    return row.logical(field) ? "Y" : "N";
  return pm::trimmed(row.value(field).asText());
}

std::vector<ListRow> CodeMasterList::query() {
  engine::Table& table = pm::openMaster(shell_.session, master_.alias);
  std::vector<ListRow> rows;
  pm::eachRow(table, [&](const engine::Record& r) {
    ListRow row;
    for (const std::string& f : master_.fields) row.cells.push_back(cell(r, f));
    row.code = r.trimmed("code");
    row.name = r.trimmed("name");
    if (master_.editByName) row.editKey = row.name;
    rows.push_back(std::move(row));
  });
  // Stable, so rows of equal name keep the order in which the table gave them.
  std::stable_sort(rows.begin(), rows.end(), [](const ListRow& a, const ListRow& b) { return a.name < b.name; });
  return rows;
}

void CodeMasterList::openEntry(bool, const std::string&) { master_.entry(shell_); }

bool CodeMasterList::deleteRow(const ListRow& row) {
  engine::Table& table = pm::openMaster(shell_.session, master_.alias);
  // Calling an empty std::function throws, so a master without searches hands over an empty list
  // instead.
  const auto searches = master_.searches ? master_.searches(row.code, row.name)
                                         : std::vector<pm::LinkSearch>{};
  return pm::deleteGuarded(shell_.session, table, "code", row.code, searches);
}

}  // namespace orv::forms::masters

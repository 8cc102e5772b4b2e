/*
 * Lists the books of table `bk` by name and hands adding, editing and deleting on. The constructor
 * gives the base class its titles and columns and then reads the list; each row carries its book's
 * code, by which deleting goes.
 */
#include "forms/masters/masbook.h"

#include <algorithm>

#include "forms/masters/masbookadd.h"
#include "programs/masters/books.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

masbook::masbook(Shell& shell)
    : MasterListScreen(shell, {"masbook", "MASBOOK.SCX", "bkmas", "Book Master", "Book Master",
                               "CASH/BANK/SALES/PURCHASE BOOKS FOR REGISTERS", "Name,City,Opening Balance",
                               "250,200,135", 3}) {
  refreshList();
}

std::vector<ListRow> masbook::query() {
  std::vector<ListRow> rows;
  pm::eachRow(pm::openMaster(shell_.session, "bk"), [&](const engine::Record& r) {
    ListRow row;
    row.name = r.trimmed("name");
    row.code = r.trimmed("code");
    row.cells = {row.name, r.trimmed("city"), pm::bookBalanceText(r.number("opbal"))};
    rows.push_back(std::move(row));
  });
  // Compares names byte by byte, so capitals come before small letters; books of one name keep
  // their table order.
  std::stable_sort(rows.begin(), rows.end(), [](const ListRow& a, const ListRow& b) { return a.name < b.name; });
  return rows;
}

// Both arguments go unused: masbookadd takes mode and code from the master handover.
void masbook::openEntry(bool, const std::string&) {
  masbookadd screen(shell_);
  runModal(shell_.session, screen);
}

bool masbook::deleteRow(const ListRow& row) { return pm::deleteBook(shell_.session, row.code); }

void openmasbook(Shell& shell) {
  masbook screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters

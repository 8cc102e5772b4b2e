#pragma once
// The parts the vehicle office's browsers share (cover notes, registrations
// and registration receipts): the details page of read-only boxes, the
// button row under the list, the row a reload selects, and the function
// keys that act wherever the focus is.
#include <QEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "controls/clist.h"
#include "controls/txt.h"
#include "lib/session.h"

namespace orv::forms::inv::note_browser {

// A caption and the field its box shows.
using DetailField = std::pair<const char*, const char*>;

// Adds page `title` to `pages`: a read-only box per field with its caption
// beside it, `perColumn` to a column; the boxes of `wide` fields are
// `wideWidth` wide, the others `narrowWidth`. Each box goes to `boxes` under
// its field.
void addDetailsPage(QTabWidget* pages, const char* title, std::span<const DetailField> fields, int perColumn,
                    int narrowWidth, int wideWidth, std::initializer_list<std::string_view> wide,
                    std::map<std::string, controls::txt*>& boxes);

// The buttons in a row at the bottom of `top`, left to right.
void addButtonRow(QVBoxLayout* top, std::initializer_list<QWidget*> buttons);

// The browser's delete question (No preselected): whether the user said Yes.
bool confirmDelete(Session& session, const std::string& question);

// The row a reload selects: the remembered key's row, else the last; -1
// when there are no rows.
template <class Row>
int rowAfterReload(const std::vector<Row>& rows, const std::string& remembered) {
  int at = static_cast<int>(rows.size()) - 1;
  for (std::size_t k = 0; k < rows.size(); ++k)
    if (!remembered.empty() && rows[k].unq == remembered) at = static_cast<int>(k);
  return at;
}

// Makes `row` the list's current row and returns its key; blank for a row
// outside the list.
template <class Row>
std::string selectListRow(controls::clist& list, const std::vector<Row>& rows, int row) {
  const bool inside = row >= 0 && row < static_cast<int>(rows.size());
  if (inside && list.list1->currentRowIndex() != row) list.list1->setCurrentRowIndex(row);
  return inside ? rows[static_cast<std::size_t>(row)].unq : std::string();
}

}  // namespace orv::forms::inv::note_browser

#pragma once
// `lst`: the system's list box, a multi-column list of whole rows showing a
// cursor's rows in the cursor's order. The titled list and the drop-down
// list build on it. Rows are numbered from 0; -1 means no current row.
//
//     list->setRows(*cursor, {"name", "code"});   // columns in this order
//     list->setColumnWidths("200,60");
#include <QTreeWidget>
#include <string>
#include <vector>

#include "engine/table.h"

namespace orv::controls {

class lst : public QTreeWidget {
  Q_OBJECT
 public:
  explicit lst(QWidget* parent, const QString& name = "list1");

  // Fills the list with the visible rows of `source` (its current order),
  // one column per field (all fields when `fields` is empty). The source's
  // position is kept.
  void setRows(engine::Table& source, const std::vector<std::string>& fields = {});
  // Column widths in pixels separated by commas; a width that is not a
  // number counts as 0.
  void setColumnWidths(const std::string& widths);

  int rowCount() const { return topLevelItemCount(); }
  int currentRowIndex() const;
  // Makes row `row` current without counting as the user's change.
  void setCurrentRowIndex(int row);
  std::string cellText(int row, int column) const;
};

}  // namespace orv::controls

/*
 * Shows a table's records as flat rows of text and translates between row numbers and the widget's
 * items. setRows fixes the number of columns, so setColumnWidths belongs after it. The rows are
 * copies of the field text, so later changes to the table show only after another setRows.
 */
#include "controls/lst.h"

#include <QHeaderView>
#include <sstream>

#include "engine/text.h"

namespace orv::controls {

lst::lst(QWidget* parent, const QString& name) : QTreeWidget(parent) {
  setObjectName(name);
  setRootIsDecorated(false);
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAllColumnsShowFocus(true);
}

void lst::setRows(engine::Table& source, const std::vector<std::string>& fields) {
  std::vector<int> columns;
  if (fields.empty()) {
    for (size_t i = 0; i < source.fields().size(); ++i) columns.push_back(static_cast<int>(i));
  } else {
    // Every name is resolved before the list is touched, so an unknown field throws with the old
    // rows still in place.
    for (const std::string& f : fields) {
      int i = source.fieldIndex(f);
      if (i < 0) throw engine::ValueError("the list's source " + source.name() + " has no field " + f);
      columns.push_back(i);
    }
  }
  const QSignalBlocker block(this);
  clear();
  setColumnCount(static_cast<int>(columns.size()));
  const std::uint32_t keep = source.recno();
  QList<QTreeWidgetItem*> items;
  for (source.goTop(); !source.eof(); source.skip()) {
    auto* item = new QTreeWidgetItem;
    engine::Record r = source.record();
    for (size_t c = 0; c < columns.size(); ++c)
      item->setText(static_cast<int>(c),
                    QString::fromStdString(std::string(engine::trimRight(r.text(columns[c])))));
    items.push_back(item);
  }
  addTopLevelItems(items);
  // The loop leaves the cursor at the end. A starting number outside 1 to recordCount names no
  // record to go back to, so the cursor then stays there.
  if (keep >= 1 && keep <= source.recordCount()) source.go(keep);
}

void lst::setColumnWidths(const std::string& widths) {
  std::stringstream ss(widths);
  int column = 0;
  for (std::string part; std::getline(ss, part, ','); ++column) {
    int w = std::atoi(std::string(engine::trim(part)).c_str());
    // With two columns, "200,60,90" sets 200 and 60 and ignores the 90.
    if (column < columnCount()) setColumnWidth(column, w);
  }
}

int lst::currentRowIndex() const {
  QTreeWidgetItem* item = currentItem();
  return item ? indexOfTopLevelItem(item) : -1;
}

void lst::setCurrentRowIndex(int row) {
  if (row < 0 || row >= rowCount()) {
    setCurrentItem(nullptr);
    return;
  }
  setCurrentItem(topLevelItem(row));
}

std::string lst::cellText(int row, int column) const {
  QTreeWidgetItem* item = topLevelItem(row);
  return item ? item->text(column).toStdString() : std::string();
}

}  // namespace orv::controls

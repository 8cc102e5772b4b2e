#pragma once
// `editgrid`: a grid of rows the user edits in place, cell by cell, as a
// Tally user expects. The rows are given whole (setRows); none can be added
// or removed from the keyboard. Columns are text, number or date, each
// typed value checked against its column (text width, digits and decimals,
// a real day) and refused in the cell when it does not fit. Editable cells
// are yellow, the others white and read-only; a row can be locked whole.
//
// Keys: typing, F2 or a double click edits the current cell; Enter keeps
// what was typed and moves to the next editable cell (on to the next row);
// Tab and Shift+Tab move between the editable cells of the row and, past
// the last (first), leave the grid for the next (previous) control; Esc
// while editing leaves the cell as it was, and otherwise reaches the
// window. Every cell keeps the value it was loaded with, so the screen
// knows what changed.
#include <QString>
#include <QTableView>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::controls {

struct GridColumn {
  enum class Kind { Text, Number, Date };
  std::string name;
  QString heading;  // hidden columns have none
  Kind kind = Kind::Text;
  int width = 10;    // Text: characters; Number: the field's width, point and sign included
  int decimals = 0;  // Number
  bool hidden = false;
};

// The text a column keeps for `typed`: text within its width (trailing
// blanks dropped); a number that fits its width and decimals, shown with
// them (blank for an empty cell); a date as dd/mm/yyyy (blank for an empty
// cell, typed as a date box takes it). nullopt when refused.
std::optional<QString> acceptTyped(const GridColumn& column, const QString& typed);

class editgrid : public QTableView {
 public:
  explicit editgrid(QWidget* parent, const QString& name = "editgrid");
  ~editgrid() override;

  // Sets the columns (every row is dropped).
  void setColumns(std::vector<GridColumn> columns);
  const std::vector<GridColumn>& columns() const;
  // The column's index by name; -1 when none.
  int column(std::string_view name) const;

  // Replaces every row; the texts become the cells' loaded values. A row
  // with fewer texts than columns has blanks in the rest.
  void setRows(std::vector<std::vector<QString>> rows);
  int rows() const;

  QString value(int row, int column) const;
  QString loaded(int row, int column) const;
  bool changed(int row, int column) const;
  // Sets a cell as a program does (a value copied from a sibling row): not
  // checked, no call of `typed`.
  void setValue(int row, int column, const QString& text);

  // The named columns become the editable ones, all others read-only.
  void setEditable(const std::vector<std::string>& names);
  // A locked row is read-only whole.
  void setRowLocked(int row, bool locked);
  bool editable(int row, int column) const;
  // A cell's editor is open.
  bool editing() const { return state() == EditingState; }

  // The named columns come first in this order, the others follow in the
  // order they had.
  void setColumnOrder(const std::vector<std::string>& names);
  // The visible columns in their on-screen order.
  std::vector<int> visibleColumns() const;
  void fitColumns();

  // Called for a typed value that passed its column's check, before it is
  // kept; false refuses it (the cell keeps what it had).
  std::function<bool(int row, int column, const QString& text)> typed;
  // Called after a typed value was kept.
  std::function<void(int row, int column)> edited;

  // The editable cell after (before) the current one in the row, in
  // on-screen order; with `wrap` on through the following (earlier) shown
  // rows. False when there is none (the current cell stays).
  bool moveToEditable(bool forward, bool wrap);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  class Model;
  class Delegate;
  Model* model_;
};

}  // namespace orv::controls

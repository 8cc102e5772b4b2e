/*
 * Holds a table of text cells with a set of columns open to typing, and walks the keyboard through
 * the cells that take input. The model keeps two copies of the rows, the present values and the
 * values as loaded, and changed() compares them. A typed entry goes from the delegate's line box
 * to setData, which passes it through acceptTyped and the `typed` hook, stores it and runs
 * `edited`; closeEditor then moves on or stays, depending on the `refused` flag setData left.
 * Columns are set first, then rows, because setRows fits rows to the columns.
 */
#include "controls/editgrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <algorithm>

#include "lib/amount.h"
#include "lib/date.h"

namespace orv::controls {

// Turns what was typed into the text the cell keeps. No value means refused, while an empty string
// is a valid blank, so callers must test the optional and not the text.
std::optional<QString> acceptTyped(const GridColumn& column, const QString& typed) {
  const QString text = typed.trimmed();
  switch (column.kind) {
    case GridColumn::Kind::Text: {
      // Only trailing blanks are dropped; leading ones belong to the text and are kept.
      QString kept = typed;
      while (kept.endsWith(' ')) kept.chop(1);
      // The width is counted in UTF-8 bytes, not characters: in a column of width 4, "éé" fits
      // exactly and "ééé" (6 bytes) is refused.
      if (kept.toUtf8().size() > column.width) return std::nullopt;
      return kept;
    }
    case GridColumn::Kind::Number: {
      if (text.isEmpty()) return QString();
      const std::optional<Decimal> d = Decimal::parse(text.toStdString());
      if (!d) return std::nullopt;
      // More decimals than the field keeps are refused, not rounded away.
      if (d->rounded(column.decimals) != *d) return std::nullopt;
      std::string shown = d->text();
      // Shown with the field's decimals: 1250.5 -> "1250.50".
      if (column.decimals > 0) {
        // `have` counts the decimals already there: "1250.5" has its point at 4, so 6 - 4 - 1 = 1,
        // and with two decimals one zero is added. "7" has no point, so it becomes "7." and then
        // "7.00".
        const auto point = shown.find('.');
        int have = point == std::string::npos ? 0 : static_cast<int>(shown.size() - point - 1);
        if (point == std::string::npos) shown += '.';
        for (; have < column.decimals; ++have) shown += '0';
      }
      // Measured after the padding, so the point and the added zeros count: "1250.50" needs a
      // width of 7 although only six characters were typed.
      if (static_cast<int>(shown.size()) > column.width) return std::nullopt;
      return QString::fromStdString(shown);
    }
    case GridColumn::Kind::Date: {
      // A date mask left unfilled, such as "  /  /    ", is only "//" without its blanks and
      // counts as a blank date, not a bad one.
      if (QString(text).remove(' ') == "//" || text.isEmpty()) return QString();
      const Date d = Date::fromTyped(typed.trimmed().toStdString());
      if (d.empty()) return std::nullopt;
      return QString::fromStdString(d.display());
    }
  }
  return std::nullopt;
}

// ---- the rows

class editgrid::Model : public QAbstractTableModel {
 public:
  explicit Model(editgrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(values.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
        return cell(values, index.row(), index.column());
      case Qt::BackgroundRole:
        // The colour follows editable(), so whatever changes `open` or `locked` has to emit
        // dataChanged for the cells to be repainted.
        return QColor(editable(index.row(), index.column()) ? Qt::yellow : Qt::white);
      case Qt::ForegroundRole:
        return QColor(Qt::black);
      case Qt::TextAlignmentRole:
        return columns[static_cast<std::size_t>(index.column())].kind == GridColumn::Kind::Number
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(columns.size()))
      return QAbstractTableModel::headerData(section, orientation, role);
    return columns[static_cast<std::size_t>(section)].heading;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && editable(index.row(), index.column())) f |= Qt::ItemIsEditable;
    return f;
  }

  // Reached when the cell editor commits, before the view closes it. `refused` is cleared first so
  // that it speaks for this entry alone; closeEditor reads it to decide whether to move on.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    refused = false;
    if (role != Qt::EditRole || !editable(index.row(), index.column())) return false;
    const GridColumn& c = columns[static_cast<std::size_t>(index.column())];
    const std::optional<QString> kept = acceptTyped(c, value.toString());
    // The hook gets the text already normalised (padded number, displayed date) and runs before
    // the store, so value() still gives the old text there. `edited` runs after the store and sees
    // the new one.
    if (!kept || (grid_->typed && !grid_->typed(index.row(), index.column(), *kept))) {
      refused = true;
      QApplication::beep();
      return false;
    }
    put(index.row(), index.column(), *kept);
    if (grid_->edited) grid_->edited(index.row(), index.column());
    return true;
  }

  // A locked row wins over an open column. The row has no upper check here, and a row beyond
  // `locked` counts as unlocked; editgrid::editable adds the test against the row count.
  bool editable(int row, int column) const {
    if (row < 0 || column < 0 || column >= static_cast<int>(columns.size())) return false;
    if (row < static_cast<int>(locked.size()) && locked[static_cast<std::size_t>(row)]) return false;
    return open[static_cast<std::size_t>(column)];
  }

  // Reading outside the rows or columns gives an empty string, so value(), loaded() and changed()
  // accept any position.
  static QString cell(const std::vector<std::vector<QString>>& from, int row, int column) {
    if (row < 0 || row >= static_cast<int>(from.size())) return {};
    const auto& r = from[static_cast<std::size_t>(row)];
    return column >= 0 && column < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(column)] : QString();
  }

  // Does not check the row, and a short row grows only to the column count, so callers must pass a
  // position inside the table.
  void put(int row, int column, const QString& text) {
    auto& r = values[static_cast<std::size_t>(row)];
    if (static_cast<int>(r.size()) <= column) r.resize(columns.size());
    r[static_cast<std::size_t>(column)] = text;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at);
  }

  // The change has to run between the begin and end calls, since views drop their indexes on a
  // reset. The current cell is lost too, so the next walk starts fresh.
  void reset(std::function<void()> change) {
    beginResetModel();
    change();
    endResetModel();
  }

  std::vector<GridColumn> columns;
  // One entry per column, in step with `columns`; setColumns sizes it and setEditable fills it.
  std::vector<bool> open;  // a column editable
  // `loaded` is the copy setRows took and is not touched by edits or setValue.
  std::vector<std::vector<QString>> values, loaded;
  std::vector<bool> locked;
  bool refused = false;

 private:
  editgrid* grid_;
};

// ---- the cell editor: a line box held to its column

class editgrid::Delegate : public QStyledItemDelegate {
 public:
  Delegate(editgrid* grid, Model* model) : QStyledItemDelegate(grid), model_(model) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    auto* box = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
    if (!box) box = new QLineEdit(parent);
    const GridColumn& c = model_->columns[static_cast<std::size_t>(index.column())];
    switch (c.kind) {
      case GridColumn::Kind::Text:
        // The box limits characters while acceptTyped limits bytes, so accented text can fill the
        // box and still be refused when it is kept.
        box->setMaxLength(c.width);
        break;
      case GridColumn::Kind::Number:
        box->setMaxLength(c.width);
        // Only what can make a number reaches the box; its size is checked
        // when it is kept.
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(R"(-?[0-9]*\.?[0-9]*)"), box));
        break;
      case GridColumn::Kind::Date:
        box->setMaxLength(10);
        // Blanks are let through as well as separators, so a mask with unfilled parts can stand in
        // the box.
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(R"([0-9/.\- ]*)"), box));
        break;
    }
    return box;
  }

 private:
  Model* model_;
};

// ---- the grid

editgrid::editgrid(QWidget* parent, const QString& name) : QTableView(parent), model_(new Model(this)) {
  setObjectName(name);
  setModel(model_);
  setItemDelegate(new Delegate(this, model_));
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed);
  // Tab is ours (focusNextPrevChild): the row's editable cells, then out.
  setTabKeyNavigation(false);
  setWordWrap(false);
  horizontalHeader()->setSectionsMovable(false);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

editgrid::~editgrid() = default;

// Drops the rows, their loaded copy and the locks along with the old columns. Columns start
// closed, so nothing can be typed until setEditable is called.
void editgrid::setColumns(std::vector<GridColumn> columns) {
  model_->reset([&] {
    model_->columns = std::move(columns);
    model_->open.assign(model_->columns.size(), false);
    model_->values.clear();
    model_->loaded.clear();
    model_->locked.clear();
  });
  // Done after the reset, when the header has the sections of the new columns.
  for (int c = 0; c < static_cast<int>(model_->columns.size()); ++c)
    setColumnHidden(c, model_->columns[static_cast<std::size_t>(c)].hidden);
}

const std::vector<GridColumn>& editgrid::columns() const { return model_->columns; }

int editgrid::column(std::string_view name) const {
  for (std::size_t c = 0; c < model_->columns.size(); ++c)
    if (model_->columns[c].name == name) return static_cast<int>(c);
  return -1;
}

// Rows are cut or filled with blanks to the column count, so setColumns must come first: with no
// columns, each row would end up empty. Locks are cleared.
void editgrid::setRows(std::vector<std::vector<QString>> rows) {
  model_->reset([&] {
    for (auto& r : rows) r.resize(model_->columns.size());
    // Copied before the move on the next line empties `rows`.
    model_->loaded = rows;
    model_->values = std::move(rows);
    model_->locked.assign(model_->values.size(), false);
  });
  // Hiding is set again from the column definitions, so a column shown or hidden directly on the
  // view goes back to its defined state.
  for (int c = 0; c < static_cast<int>(model_->columns.size()); ++c)
    setColumnHidden(c, model_->columns[static_cast<std::size_t>(c)].hidden);
}

int editgrid::rows() const { return model_->rowCount(); }

QString editgrid::value(int row, int column) const { return Model::cell(model_->values, row, column); }
QString editgrid::loaded(int row, int column) const { return Model::cell(model_->loaded, row, column); }
bool editgrid::changed(int row, int column) const { return value(row, column) != loaded(row, column); }

// Stores the text as given: no acceptTyped, no hooks, and locked rows or closed columns are
// written too. The loaded copy stays, so changed() reports the difference.
void editgrid::setValue(int row, int column, const QString& text) {
  if (row < 0 || row >= rows() || column < 0 || column >= static_cast<int>(model_->columns.size())) return;
  model_->put(row, column, text);
}

// Replaces the whole set: a column not named is closed, and names that match no column are
// ignored.
void editgrid::setEditable(const std::vector<std::string>& names) {
  for (std::size_t c = 0; c < model_->columns.size(); ++c)
    model_->open[c] = std::find(names.begin(), names.end(), model_->columns[c].name) != names.end();
  // Repaints the cells, whose colour depends on `open`. Without rows there is no valid corner
  // index to report.
  if (rows() > 0) emit model_->dataChanged(model_->index(0, 0), model_->index(rows() - 1, model_->columnCount() - 1));
}

void editgrid::setRowLocked(int row, bool locked) {
  if (row < 0 || row >= rows()) return;
  model_->locked[static_cast<std::size_t>(row)] = locked;
  emit model_->dataChanged(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
}

bool editgrid::editable(int row, int column) const { return row < rows() && model_->editable(row, column); }

// Moves only the places on screen; column numbers used by value() and the hooks stay the same.
// With columns A, B, C and the name C, C goes to place 0, then A to 1 and B to 2. An unknown name
// uses up no place.
void editgrid::setColumnOrder(const std::vector<std::string>& names) {
  QHeaderView* header = horizontalHeader();
  int to = 0;
  for (const std::string& n : names) {
    const int c = column(n);
    if (c < 0) continue;
    header->moveSection(header->visualIndex(c), to++);
  }
  // The others follow in the order they were defined.
  for (int c = 0; c < static_cast<int>(model_->columns.size()); ++c) {
    if (std::find(names.begin(), names.end(), model_->columns[static_cast<std::size_t>(c)].name) != names.end())
      continue;
    header->moveSection(header->visualIndex(c), to++);
  }
}

// Column numbers in the order seen on screen, left to right, which is the order moveToEditable
// walks.
std::vector<int> editgrid::visibleColumns() const {
  std::vector<int> out;
  const QHeaderView* header = horizontalHeader();
  for (int v = 0; v < header->count(); ++v) {
    const int c = header->logicalIndex(v);
    if (!isColumnHidden(c)) out.push_back(c);
  }
  return out;
}

void editgrid::fitColumns() {
  // Limits how many rows are measured, so a long table stays quick to fit; wider text in rows not
  // measured can be cut off.
  horizontalHeader()->setResizeContentsPrecision(200);
  resizeColumnsToContents();
}

// Makes the next editable cell current and returns true, or returns false and leaves the current
// cell alone. `wrap` lets the walk run on into the following rows; it stops at the table's end and
// does not start over at the top.
bool editgrid::moveToEditable(bool forward, bool wrap) {
  const std::vector<int> order = visibleColumns();
  if (order.empty() || rows() == 0) return false;
  const int width = static_cast<int>(order.size());
  const QModelIndex at = currentIndex();
  // Without a current cell the walk starts before the first shown row (after
  // the last, going back).
  bool fresh = !at.isValid() || isRowHidden(at.row());
  int row = fresh ? (forward ? -1 : rows()) : at.row();
  int pos = forward ? width : -1;
  if (!fresh) {
    const auto it = std::find(order.begin(), order.end(), at.column());
    // A current cell in a hidden column has no place in `order`; the walk then takes its row from
    // the start, or from the end going back.
    pos = it == order.end() ? (forward ? -1 : width) : static_cast<int>(it - order.begin());
  }
  const int step = forward ? 1 : -1;
  for (;;) {
    pos += step;
    if (pos < 0 || pos >= width) {
      // A fresh start may enter its first row even without `wrap`; after that, the end of the row
      // ends the walk.
      if (!wrap && !fresh) return false;
      fresh = false;
      do {
        row += step;
      } while (row >= 0 && row < rows() && isRowHidden(row));
      if (row < 0 || row >= rows()) return false;
      pos = forward ? 0 : width - 1;
    }
    if (editable(row, order[static_cast<std::size_t>(pos)])) {
      setCurrentIndex(model_->index(row, order[static_cast<std::size_t>(pos)]));
      return true;
    }
  }
}

void editgrid::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState &&
      event->modifiers() == Qt::NoModifier) {
    moveToEditable(true, true);
    return;
  }
  if (event->key() == Qt::Key_Escape && state() != EditingState) {
    event->ignore();  // the window's
    return;
  }
  QTableView::keyPressEvent(event);
}

bool editgrid::focusNextPrevChild(bool next) {
  // Without `wrap`, Tab leaves the grid after the row's last editable cell instead of going down.
  // While a cell is being edited, Tab arrives through closeEditor.
  if (hasFocus() && state() != EditingState && moveToEditable(next, false)) return true;
  return QTableView::focusNextPrevChild(next);
}

// Takes over the move that follows an edit. The base class is given NoHint so that it only closes
// the box; with the real hint it would choose the next cell itself, and the current cell would
// move twice.
void editgrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Read and cleared before anything else, so a refusal holds back one closing only.
  const bool refused = model_->refused;
  model_->refused = false;
  QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
  // After a refusal the cell still holds its former text, since setData stored nothing. Esc gave
  // the entry up anyway and needs no holding back.
  if (refused && hint != QAbstractItemDelegate::RevertModelCache) {
    // Refused in the cell: the user stays on it.
    setFocus();
    return;
  }
  switch (hint) {
    case QAbstractItemDelegate::SubmitModelCache:  // Enter
      setFocus();
      moveToEditable(true, true);
      break;
    case QAbstractItemDelegate::EditNextItem:  // Tab
      setFocus();
      // Calls the base version directly: the row has just been searched, so focus goes straight to
      // the next control.
      if (!moveToEditable(true, false)) QTableView::focusNextPrevChild(true);
      break;
    case QAbstractItemDelegate::EditPreviousItem:
      setFocus();
      if (!moveToEditable(false, false)) QTableView::focusNextPrevChild(false);
      break;
    default:
      break;
  }
}

void editgrid::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  // Arriving on a cell that takes nothing: on to the first editable one.
  const QModelIndex at = currentIndex();
  // An editable current cell is kept, so coming back to the grid returns to the same place. If no
  // editable cell follows, the current cell stays as it was.
  if (rows() > 0 && (!at.isValid() || !editable(at.row(), at.column()))) moveToEditable(true, true);
}

}  // namespace orv::controls

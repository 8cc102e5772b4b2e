/*
 * Lets the user type a closing stock figure against each given line and writes the figures back
 * into the caller's vector. Figures go out through indianAmount() and come back through
 * readAmount(), which strips the commas, so a shown text can be read back to the same amount. The
 * constructor fills the grid row by row from the lines, and takeValues() copies the second column
 * back by the same row numbers. closingStockWindow() wraps the modal run in a function that a
 * build can call.
 */
#include "forms/accr/fbclstkf.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <algorithm>
#include <QVBoxLayout>

#include "engine/number.h"
#include "lib/amount.h"
#include "forms/masters/master_list.h"

namespace orv::forms::accr {

std::string indianAmount(double value) { return indianAmount(Amount::ofNumber(value)); }

std::string indianAmount(const Amount& a) {
  if (a.isZero()) return "";
  // Works on the magnitude in paise, so the sign takes no part in the grouping and is put in front
  // at the end. For 1234567.5 the paise are 123456750, giving the whole part 1234567 and the
  // fraction 50.
  const std::int64_t paise = a.magnitude().paise();
  std::string whole = std::to_string(paise / 100);
  std::string grouped;
  // Last three digits, then groups of two.
  int n = static_cast<int>(whole.size());
  for (int i = 0; i < n; ++i) {
    grouped += whole[static_cast<std::size_t>(i)];
    // left counts the digits still to come. In 1234567 a comma follows the 2 (left is 5) and the 4
    // (left is 3), which gives 12,34,567.
    const int left = n - 1 - i;
    if (left > 0 && (left == 3 || (left > 3 && (left - 3) % 2 == 0))) grouped += ',';
  }
  char frac[4];
  std::snprintf(frac, sizeof frac, "%02lld", static_cast<long long>(paise % 100));
  return (a.negative() ? "-" : "") + grouped + "." + frac;
}

namespace {
// A typed value (grouping commas allowed) to the paisa; anything that is not
// a number reads 0.
Amount readAmount(const QString& text) {
  QString t = text;
  t.remove(',');
  return Amount::parse(t.trimmed().toStdString()).value_or(Amount());
}
}  // namespace

// Keeps a reference to lines, not a copy, so the vector has to outlive the window and keep its
// order and size while it is open.
fbclstkf::fbclstkf(Shell& shell, std::vector<programs::accounts::ClosingStockLine>& lines)
    : ctx_(shell.session, shell.company, "FBCLSTKF.SCX"), lines_(lines) {
  setObjectName("fbclstkf");
  ctx_.attach(this);
  setWindowTitle("<CLOSING STOCK IN RUPEES>");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  grid = new QTableWidget(static_cast<int>(lines.size()), 2, this);
  grid->setObjectName("grdstock");
  grid->setHorizontalHeaderLabels({"Particulars", "Closing Stock"});
  grid->verticalHeader()->hide();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto* name = new QTableWidgetItem(QString::fromStdString(lines[i].name));
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    grid->setItem(static_cast<int>(i), 0, name);
    auto* value = new QTableWidgetItem(QString::fromStdString(indianAmount(lines[i].clstock)));
    value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->setItem(static_cast<int>(i), 1, value);
  }
  if (!lines.empty()) grid->setCurrentCell(0, 1);
  // Reformat a typed value as the picture shows it.
  connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (item->column() != 1) return;
    const QString shown = QString::fromStdString(indianAmount(readAmount(item->text())));
    // setText() raises itemChanged again, and the comparison ends it there: 1234567.5 becomes
    // 12,34,567.50, which formats to itself the second time. Text that is no number becomes blank.
    if (item->text() != shown) item->setText(shown);
  });
  box->addWidget(grid);
  cmdclose = new controls::btn(this, "cmdclose", "&Close");
  box->addWidget(cmdclose);
  connect(cmdclose, &QPushButton::clicked, this, [this] { accept(); });
  fitGrid();
}

void fbclstkf::fitGrid() { fitFiguresGrid(grid, "99,99,99,999.99"); }

// The window is as wide as the names and the widest figure need, and shows
// up to sixteen rows before it scrolls: it fits 1024x768.
void fitFiguresGrid(QTableWidget* grid, const QString& widestFigure) {
  const QFontMetrics fm(grid->font());
  int names = fm.horizontalAdvance(grid->horizontalHeaderItem(0)->text());
  for (int r = 0; r < grid->rowCount(); ++r)
    if (QTableWidgetItem* item = grid->item(r, 0)) names = std::max(names, fm.horizontalAdvance(item->text()));
  // Text width plus 24 pixels of room, held between 320 and 560 so that one very long name cannot
  // take over the window: names 400 pixels wide give 424, names 600 wide give 560.
  const int nameWidth = std::clamp(names + 24, 320, 560);
  int figures = 0;
  grid->setColumnWidth(0, nameWidth);
  for (int c = 1; c < grid->columnCount(); ++c) {
    const QTableWidgetItem* head = grid->horizontalHeaderItem(c);
    const int width = std::max({160, fm.horizontalAdvance(widestFigure) + 24,
                                head ? fm.horizontalAdvance(head->text()) + 24 : 0});
    grid->setColumnWidth(c, width);
    figures += width;
  }
  grid->horizontalHeader()->setStretchLastSection(true);
  const int rows = std::clamp(grid->rowCount(), 4, 16);
  const int scrollBar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The scroll bar's width is counted in even when all rows fit, so that its appearance does not
  // cut into the figures. A grid with no rows still gets the height of four.
  grid->setMinimumSize(nameWidth + figures + 2 * grid->frameWidth() + scrollBar,
                       grid->horizontalHeader()->sizeHint().height() + rows * grid->verticalHeader()->defaultSectionSize() +
                           2 * grid->frameWidth());
}

void fbclstkf::takeValues() {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (QTableWidgetItem* item = grid->item(static_cast<int>(i), 1)) lines_[i].clstock = readAmount(item->text());
}

void fbclstkf::done(int result) {
  // However the window is closed, what was typed is the stock.
  takeValues();
  QDialog::done(result);
}

programs::accounts::ClosingStockWindow closingStockWindow(Shell& shell) {
  // The returned function holds shell by reference and must not be called after shell is gone.
  return [&shell](std::vector<programs::accounts::ClosingStockLine>& lines) {
    fbclstkf window(shell, lines);
    masters::runModal(shell.session, window);
    window.takeValues();
  };
}

}  // namespace orv::forms::accr

// The editable grid: what each kind of cell takes, and the keys a clerk
// uses on it (Enter moves on past read-only cells and locked rows, Tab runs
// through the row's editable cells and then leaves, Esc drops what was
// typed, a refused value stays out of the cell), the colours that tell the
// editable cells, and that every cell keeps what it was loaded with.
#include "controls/editgrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <ostream>

#include "support/keyboard.h"

namespace orv::controls {
namespace {

using Kind = GridColumn::Kind;

// One typed text against one kind of column. `kept` is the text the cell would hold and is
// compared only when a value comes back, so refused rows leave it empty.
struct TypedCase {
  const char* name;
  Kind kind;
  int width;
  const char* typed;
  bool accepted;
  const char* kept;
};
// gtest finds this through the argument's type, so it has to stay in the same namespace; without
// it a failing case would be printed as raw bytes.
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }
class GridCells : public ::testing::TestWithParam<TypedCase> {};

TEST_P(GridCells, TakeWhatFitsTheirColumnAndRefuseTheRest) {
  const TypedCase& c = GetParam();
  GridColumn column{"f", "F", c.kind, c.width, c.kind == Kind::Number ? 2 : 0, false};
  // An empty optional means refused, while an accepted blank is an optional holding empty text, so
  // has_value is checked before the text.
  const std::optional<QString> kept = acceptTyped(column, QString::fromUtf8(c.typed));
  ASSERT_EQ(kept.has_value(), c.accepted) << c.name;
  if (kept) { EXPECT_EQ(kept->toStdString(), c.kept) << c.name; }
}

// A number's width counts the sign, the point and the decimals: 999999999.99 is exactly 12
// characters and -999999999.99 is 13. 1000000000 has only ten, but with its decimals it becomes
// 1000000000.00, also 13, and is refused. Text is measured without its trailing blanks, so the six
// characters of the "AB" case fit a width of 4. Dates are day first. The closing function makes
// each case name part of a test name, so names must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GridCells,
    ::testing::Values(TypedCase{"TextAtItsWidth", Kind::Text, 12, "123456789012", true, "123456789012"},
                      TypedCase{"TextOverItsWidth", Kind::Text, 12, "1234567890123", false, ""},
                      TypedCase{"TextTrailingBlanksDropped", Kind::Text, 4, "AB    ", true, "AB"},
                      TypedCase{"NumberLargestOfN12", Kind::Number, 12, "999999999.99", true, "999999999.99"},
                      TypedCase{"NumberBeyondN12", Kind::Number, 12, "1000000000", false, ""},
                      TypedCase{"NegativeWithinN12", Kind::Number, 12, "-99999999.99", true, "-99999999.99"},
                      TypedCase{"NegativeBeyondN12", Kind::Number, 12, "-999999999.99", false, ""},
                      TypedCase{"NumberShownWithItsDecimals", Kind::Number, 12, "1250.5", true, "1250.50"},
                      TypedCase{"NumberWithTooManyDecimals", Kind::Number, 12, "10.555", false, ""},
                      TypedCase{"NumberThatIsNone", Kind::Number, 12, "12a", false, ""},
                      TypedCase{"NumberBlank", Kind::Number, 12, "  ", true, ""},
                      TypedCase{"DateThatIsNoDay", Kind::Date, 8, "31/02/2024", false, ""},
                      TypedCase{"DateShortForm", Kind::Date, 8, "5/6/24", true, "05/06/2024"},
                      TypedCase{"DateBlank", Kind::Date, 8, "", true, ""},
                      TypedCase{"DateEmptyPicture", Kind::Date, 8, "  /  /    ", true, ""}),
    [](const ::testing::TestParamInfo<TypedCase>& i) { return std::string(i.param.name); });

// A window with a box before the grid and a button after it. Columns:
// name (read-only), amt N12.2, chq C12, date, city (read-only); three
// rows, the middle one locked.
class GridKeys : public ::testing::Test {
 protected:
  // Qt's default Tab order follows the order of creation, so the box, the grid and the button are
  // made in the order the Tab test walks them.
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    before = new QLineEdit(&window);
    before->setObjectName("before");
    grid = new editgrid(&window, "grid");
    after = new QPushButton("After", &window);
    after->setObjectName("after");
    layout->addWidget(before);
    layout->addWidget(grid);
    layout->addWidget(after);
    // The hidden key column stands between amt and chq and is also named in setEditable below, so
    // a step from amt to chq shows that a hidden column is passed over even when it is listed as
    // editable.
    grid->setColumns({{"name", "Name", Kind::Text, 20, 0, false},
                      {"amt", "Amount", Kind::Number, 12, 2, false},
                      {"key", "", Kind::Text, 6, 0, true},
                      {"chq", "Cheque", Kind::Text, 12, 0, false},
                      {"date", "Date", Kind::Date, 8, 0, false},
                      {"city", "City", Kind::Text, 20, 0, false}});
    grid->setRows({{"RAM", "100.00", "K1", "", "", "JAIPUR"},
                   {"SITA", "", "K2", "Q-2", "", "AJMER"},
                   {"HARI", "", "K3", "", "01/04/2024", "KOTA"}});
    grid->setEditable({"amt", "chq", "date", "key"});
    grid->setRowLocked(1, true);
    window.resize(700, 400);
    // Key focus needs an active window, and the pending events must run before a test can rely on
    // it.
    window.show();
    window.activateWindow();
    QApplication::processEvents();
  }
  // The key helpers take no widget, so the cell must be current and the grid must have the focus
  // before anything is typed.
  void at(int row, const char* column) {
    grid->setCurrentIndex(grid->model()->index(row, grid->column(column)));
    grid->setFocus();
    QApplication::processEvents();
  }
  // With no current cell this gives row -1 and an empty name, since an invalid index has no column
  // to look up.
  std::pair<int, std::string> current() const {
    const QModelIndex i = grid->currentIndex();
    return {i.row(), i.isValid() ? grid->columns()[static_cast<std::size_t>(i.column())].name : ""};
  }
  std::string value(int row, const char* column) const {
    return grid->value(row, grid->column(column)).toStdString();
  }

  // The window is the Qt parent of the three widgets and deletes them; the pointers below own
  // nothing.
  QDialog window;
  QLineEdit* before = nullptr;
  editgrid* grid = nullptr;
  QPushButton* after = nullptr;
};

// Typing replaces the cell's old text instead of adding to it. The route is amt, chq and date of
// row 0, then amt of row 2; the plain Return on chq stores no change.
TEST_F(GridKeys, EnterKeepsTheTypedValueAndMovesOnPastReadOnlyCellsAndLockedRows) {
  at(0, "amt");
  orv::testing::type("1250.5");
  orv::testing::press(Qt::Key_Return);
  EXPECT_EQ(value(0, "amt"), "1250.50");
  EXPECT_EQ(grid->loaded(0, grid->column("amt")).toStdString(), "100.00") << "the loaded value is kept";
  EXPECT_TRUE(grid->changed(0, grid->column("amt")));
  EXPECT_EQ(current(), (std::pair<int, std::string>{0, "chq"})) << "the hidden key column is passed over";
  orv::testing::press(Qt::Key_Return);
  EXPECT_EQ(current(), (std::pair<int, std::string>{0, "date"}));
  orv::testing::press(Qt::Key_Return);
  EXPECT_EQ(current(), (std::pair<int, std::string>{2, "amt"})) << "read-only city and the locked row passed";
  EXPECT_FALSE(grid->changed(0, grid->column("chq")));
}

// The first Return stores the date and the second has nothing to store. Neither finds a later
// editable cell, so the cursor stays where it is.
TEST_F(GridKeys, EnterOnTheLastEditableCellAddsNoRow) {
  at(2, "date");
  orv::testing::type("2/4/2024");
  orv::testing::press(Qt::Key_Return);
  orv::testing::press(Qt::Key_Return);
  EXPECT_EQ(grid->rows(), 3);
  EXPECT_EQ(grid->model()->rowCount(), 3);
  EXPECT_EQ(value(2, "date"), "02/04/2024");
  EXPECT_EQ(current(), (std::pair<int, std::string>{2, "date"}));
}

TEST_F(GridKeys, ARefusedValueLeavesTheCellAsItWasAndTheUserOnIt) {
  at(0, "date");
  orv::testing::type("31/02/2024");
  orv::testing::press(Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(value(0, "date"), "");
  EXPECT_FALSE(grid->changed(0, grid->column("date")));
  EXPECT_EQ(current(), (std::pair<int, std::string>{0, "date"})) << "not moved on to the next row";
  // The cheque box takes no thirteenth character.
  at(0, "chq");
  // The editor itself stops at 12 characters, so the shortened text is kept; acceptTyped would
  // refuse all thirteen.
  orv::testing::type("1234567890123");
  orv::testing::press(Qt::Key_Return);
  EXPECT_EQ(value(0, "chq"), "123456789012");
}

TEST_F(GridKeys, EscDropsWhatWasTypedInTheCell) {
  at(0, "amt");
  orv::testing::type("77");
  ASSERT_TRUE(grid->editing());
  // A QDialog closes on Esc, so the grid has to use up the key while a cell is being edited.
  orv::testing::press(Qt::Key_Escape);
  EXPECT_EQ(value(0, "amt"), "100.00");
  EXPECT_FALSE(grid->editing());
  EXPECT_TRUE(window.isVisible()) << "the first Esc leaves only the cell";
}

// Coming in by Tab skips the read-only name and lands on amt. From date, the row's last editable
// cell, Tab goes on to the button, where Enter would have moved to row 2.
TEST_F(GridKeys, TabReachesTheGridRunsThroughTheRowsEditableCellsAndLeaves) {
  before->setFocus();
  QApplication::processEvents();
  orv::testing::press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), grid);
  EXPECT_EQ(current(), (std::pair<int, std::string>{0, "amt"}));
  orv::testing::press(Qt::Key_Tab);
  EXPECT_EQ(current(), (std::pair<int, std::string>{0, "chq"}));
  orv::testing::type("Q-9");
  orv::testing::press(Qt::Key_Tab);  // from inside the editor
  EXPECT_EQ(value(0, "chq"), "Q-9");
  EXPECT_EQ(current(), (std::pair<int, std::string>{0, "date"}));
  orv::testing::press(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), after);
  orv::testing::press(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), grid);
}

TEST_F(GridKeys, EditableCellsAreYellowTheOthersWhiteAndTheLayoutCanChangeThem) {
  auto colour = [&](int row, const char* column) {
    return grid->model()->index(row, grid->column(column)).data(Qt::BackgroundRole).value<QColor>();
  };
  EXPECT_EQ(colour(0, "amt"), QColor(Qt::yellow));
  EXPECT_EQ(colour(0, "name"), QColor(Qt::white));
  EXPECT_EQ(colour(1, "amt"), QColor(Qt::white)) << "a locked row";
  EXPECT_FALSE(grid->editable(1, grid->column("amt")));
  // The new set replaces the old one, so amt turns white and loses its editable flag.
  grid->setEditable({"city"});
  EXPECT_EQ(colour(0, "amt"), QColor(Qt::white));
  EXPECT_EQ(colour(0, "city"), QColor(Qt::yellow));
  EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, grid->column("amt"))) & Qt::ItemIsEditable);
  // The named columns come first and the rest follow in the order they were set; the hidden key is
  // left out.
  grid->setColumnOrder({"city", "date"});
  std::vector<std::string> order;
  for (int c : grid->visibleColumns()) order.push_back(grid->columns()[static_cast<std::size_t>(c)].name);
  EXPECT_EQ(order, (std::vector<std::string>{"city", "date", "name", "amt", "chq"}));
}

TEST_F(GridKeys, TheScreenMayRefuseATypedValueAndCopyOneToAnotherRow) {
  // The hook sees the text in its kept form: 13 typed in a two-decimal column arrives as 13.00.
  grid->typed = [](int, int, const QString& text) { return text != "13.00"; };
  // Runs after the value is in the cell, so value() already gives 14.00, which goes from row 0 to
  // row 2. A value set by code counts as a change too.
  grid->edited = [this](int row, int column) { grid->setValue(row + 2, column, grid->value(row, column)); };
  at(0, "amt");
  orv::testing::type("13");
  orv::testing::press(Qt::Key_Return);
  EXPECT_EQ(value(0, "amt"), "100.00");
  at(0, "amt");
  orv::testing::type("14");
  orv::testing::press(Qt::Key_Return);
  EXPECT_EQ(value(0, "amt"), "14.00");
  EXPECT_EQ(value(2, "amt"), "14.00");
  EXPECT_TRUE(grid->changed(2, grid->column("amt")));
}

}  // namespace
}  // namespace orv::controls

// The pieces the line, entry and browser screens share: a figure put into
// and read from its box, the place moves of a browser's list, the caption
// grid, the screen keys and the sorted line lists.
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/txt.h"
#include "forms/inv/browser_parts.h"
#include "forms/inv/entry_parts.h"
#include "forms/inv/line_screen_parts.h"

namespace orv::forms::inv {
namespace {

// One figure to show: figure is parsed into a Decimal and shown is the exact text expected in the
// box. The test parses shown as well, as the value expected when the box is read back, so both
// must be texts Decimal::parse accepts.
struct FigureCase {
  const char* name;
  int decimals;
  const char* figure;
  const char* shown;
};

TEST(LineScreenParts, AFigureStandsInItsBoxWithTheBoxsDecimalsExactly) {
  const FigureCase cases[] = {
      {"padded to two places", 2, "12.5", "12.50"},
      {"a whole figure gains its point", 5, "3", "3.00000"},
      {"no places", 0, "7", "7"},
      {"rounded half away from zero", 2, "1.005", "1.01"},
      {"negative rounded away from zero", 2, "-2.345", "-2.35"},
      {"more places than asked cut", 3, "0.12345", "0.123"},
  };
  QWidget parent;
  for (const FigureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case makes its own box, because the number of decimals is given when the box is made
    // and putFigure takes only the box and the figure.
    controls::txt* box = line_parts::numberBox(&parent, "box", c.decimals);
    line_parts::putFigure(box, *Decimal::parse(c.figure));
    EXPECT_EQ(box->text().toStdString(), c.shown);
    // Reading back gives the rounded figure, not the one put in: 1.005 in a box of two places
    // reads as 1.01. The digits beyond the box's decimals are gone once it is filled, so a caller
    // that needs them must keep its own Decimal.
    EXPECT_EQ(line_parts::boxDecimal(box), *Decimal::parse(c.shown));
  }
}

TEST(LineScreenParts, ABlankOrUnreadableBoxReadsAsZero) {
  QWidget parent;
  auto* box = new controls::txt(&parent, "box");
  // Nothing typed, only spaces, and letters all give the same zero, so a caller can't tell a blank
  // box from an unreadable one by the value alone.
  for (const char* text : {"", "   ", "abc"}) {
    SCOPED_TRACE(text);
    box->setText(text);
    EXPECT_TRUE(line_parts::boxDecimal(box).isZero());
  }
  // Spaces around a number don't spoil it, and the values are compared as numbers: 45.10 equals
  // 45.1.
  box->setText("  45.10 ");
  EXPECT_EQ(line_parts::boxDecimal(box), *Decimal::parse("45.1"));
}

TEST(LineScreenParts, TheCaptionGridPlacesPairsRowByRowWithTheirBuddies) {
  QWidget owner;
  auto* a = new QLineEdit(&owner);
  auto* b = new QLineEdit(&owner);
  auto* c = new QLineEdit(&owner);
  auto* extra = new QLabel(&owner);
  line_parts::CaptionGrid grid(&owner);
  // Two pairs fill one row, each field to the right of its caption: a stands in column 1 and b in
  // column 3. The call then moves the grid on to row 1.
  grid.line("First", a, "Second", b);
  // put places a widget on the row now being filled and does not move on. That is why extra and
  // the next line's field c both land on row 1, and why row() is 2 after two line calls and one
  // put.
  grid.put(extra, 2, 2);
  grid.line("Third", c);
  EXPECT_EQ(grid.row(), 2);
  QGridLayout* g = grid.layout();
  const struct {
    QWidget* w;
    int row, col;
  } places[] = {{a, 0, 1}, {b, 0, 3}, {c, 1, 1}, {extra, 1, 2}};
  for (const auto& p : places) {
    // The places start at -1, which is no expected row or column, so a widget that never reached
    // the layout can't pass by chance.
    int row = -1, col = -1, rowSpan = 0, colSpan = 0;
    g->getItemPosition(g->indexOf(p.w), &row, &col, &rowSpan, &colSpan);
    EXPECT_EQ(row, p.row);
    EXPECT_EQ(col, p.col);
  }
  ASSERT_NE(grid.labelOf(b), nullptr);
  EXPECT_EQ(grid.labelOf(b)->text(), "Second");
  EXPECT_EQ(grid.labelOf(b)->buddy(), b);
  // A widget added with put has no caption, so labelOf answers null and a caller must check before
  // using the result.
  EXPECT_EQ(grid.labelOf(extra), nullptr);
  // Captions are kept in the order they were added, across rows: First, Second, Third. The size is
  // asserted before index 2 is read.
  ASSERT_EQ(grid.labels().size(), 3u);
  EXPECT_EQ(grid.labels()[2].second->text(), "Third");
  // Deleting a Qt layout leaves its widgets alone; the boxes and the label belong to owner and go
  // with it.
  delete g;
}

TEST(BrowserParts, PreviousStaysAtTheFirstAndComesBackFromAfterTheEnd) {
  // A place at or beyond the size means after the end, and previous from there is the last entry:
  // 9 of 5 gives 4, just as 5 of 5 does. Place 0 stays 0, also in an empty list, so the unsigned
  // place never wraps below zero.
  const struct {
    std::size_t pos, size, previous;
  } cases[] = {{0, 0, 0}, {0, 5, 0}, {3, 5, 2}, {4, 5, 3}, {5, 5, 4}, {9, 5, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pos) + " of " + std::to_string(c.size));
    EXPECT_EQ(browser_parts::previousPlace(c.pos, c.size), c.previous);
  }
}

TEST(BrowserParts, AReloadedListStandsOnTheKeyElseOnItsLast) {
  std::vector<programs::inv::ListedDocument> list(3);
  list[0].unq = "A1";
  list[1].unq = "B2";
  list[2].unq = "C3";
  EXPECT_EQ(browser_parts::placeOf(list, "B2"), 1u);
  EXPECT_EQ(browser_parts::placeOf(list, "A1"), 0u);
  EXPECT_EQ(browser_parts::placeOf(list, ""), 2u);
  EXPECT_EQ(browser_parts::placeOf(list, "gone"), 2u);
  // An empty list gives 0 too, which is no valid index there, so the caller must check for an
  // empty list before using the place.
  EXPECT_EQ(browser_parts::placeOf({}, "B2"), 0u);
}

void press(QWidget* to, int key, bool* taken, QDialog& screen,
           const std::function<void(QKeyEvent*)>& handler) {
  // The event is built here and passed straight to browserKey, without Qt's own delivery, so the
  // result shows that function's choice alone.
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  *taken = browser_parts::browserKey(&screen, to, &event, {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}, handler);
}

TEST(BrowserParts, ADropDownListKeepsF2AndF3AndOnlyTheListedKeysAreTaken) {
  QDialog screen;
  auto* list = new controls::dropdownlst(&screen, "cmblist");
  auto* box = new QLineEdit(&screen);
  std::vector<int> handled;
  const auto handler = [&](QKeyEvent* e) { handled.push_back(e->key()); };
  const struct {
    const char* name;
    // For the list cases this is Text1, the part inside the drop-down list, so browserKey has to
    // see that the widget belongs to a list although it is not the list itself.
    QWidget* to;
    int key;
    bool taken;
  } cases[] = {
      {"F2 in a box", box, Qt::Key_F2, true},
      {"F2 in the list", list->Text1, Qt::Key_F2, false},
      {"F3 in the list", list->Text1, Qt::Key_F3, false},
      {"F4 in the list", list->Text1, Qt::Key_F4, true},
      {"a key not listed", box, Qt::Key_F9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    handled.clear();
    bool taken = false;
    press(c.to, c.key, &taken, screen, handler);
    EXPECT_EQ(taken, c.taken);
    // Taken and handled must agree: a key that is not taken must not have run the handler, or both
    // the list and the screen would act on it.
    EXPECT_EQ(handled.size(), c.taken ? 1u : 0u);
  }
  // The screen's own key press is never a list's.
  handled.clear();
  bool taken = false;
  press(&screen, Qt::Key_F2, &taken, screen, handler);
  EXPECT_TRUE(taken);
}

TEST(EntryParts, ALineKeyRunsOnlyWhileItsButtonIsEnabled) {
  QDialog screen;
  auto* add = new controls::btn(&screen, "cmdadd", "Add");
  auto* edit = new controls::btn(&screen, "cmdedit", "Edit");
  auto* del = new controls::btn(&screen, "cmddel", "Del");
  std::vector<std::string> ran;
  const entry_parts::LineKeys keys{add,
                                   edit,
                                   del,
                                   [&] { ran.push_back("add"); },
                                   [&] { ran.push_back("edit"); },
                                   [&] { ran.push_back("del"); },
                                   [&](QWidget*) { ran.push_back("escape"); }};
  // Only Edit is switched off, so the missing "edit" in the final list can be due to nothing but
  // its button.
  edit->setEnabled(false);
  EXPECT_TRUE(entry_parts::lineKey(Qt::Key_F2, &screen, keys));
  EXPECT_TRUE(entry_parts::lineKey(Qt::Key_F3, &screen, keys));  // taken, but Edit is off
  EXPECT_TRUE(entry_parts::lineKey(Qt::Key_F4, &screen, keys));
  // Escape has no button in LineKeys, so there is no enabled state to hold it back.
  EXPECT_TRUE(entry_parts::lineKey(Qt::Key_Escape, &screen, keys));
  // Any key outside the four is left to the caller, shown here with Return.
  EXPECT_FALSE(entry_parts::lineKey(Qt::Key_Return, &screen, keys));
  EXPECT_EQ(ran, (std::vector<std::string>{"add", "del", "escape"}));
}

// One row before sorting: sort decides its place, key names the record behind it, and cells are
// the texts to show.
struct Listed {
  std::string sort, key;
  std::vector<std::string> cells;
};

TEST(EntryParts, SortedLineRowsKeepEachRowsKeyBesideIt) {
  std::vector<Listed> rows = {{"B|2", "k2", {"beta", "2"}},
                              {"A|9", "k9", {"alpha", "9"}},
                              {"B|1", "k1", {"beta", "1"}},
                              {"A|9", "k8", {"alpha", "8"}}};
  // The old entry must vanish: keys is replaced, not added to. Otherwise each key would stand one
  // place away from its row.
  std::vector<std::string> keys = {"stale"};
  const std::vector<std::vector<std::string>> cells = entry_parts::sortedCells(rows, keys);
  // Equal sort texts keep the order they came in.
  EXPECT_EQ(keys, (std::vector<std::string>{"k9", "k8", "k1", "k2"}));
  ASSERT_EQ(cells.size(), 4u);
  // Place n in cells and place n in keys are the same row: alpha 9 goes with k9 at 0, alpha 8 with
  // k8 at 1 and beta 2 with k2 at 3. A screen can therefore turn the chosen row number into a key.
  EXPECT_EQ(cells[0], (std::vector<std::string>{"alpha", "9"}));
  EXPECT_EQ(cells[1], (std::vector<std::string>{"alpha", "8"}));
  EXPECT_EQ(cells[3], (std::vector<std::string>{"beta", "2"}));
}

}  // namespace
}  // namespace orv::forms::inv

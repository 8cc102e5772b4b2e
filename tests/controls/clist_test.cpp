/*
 * Checks the list control's headings, row handler and focus colours, then the date pair, branch
 * choice, grid and caption classes. A screen control is created as a child of a widget from
 * makeScreen, which carries the session and company context, so the screen has to come first. The
 * tests then drive it through setters, emitted signals or keys and read its public child widgets.
 * Setter order matters for headings: the column count and widths must be in place when the heading
 * names arrive. The grid and caption tests need no session.
 */
#include "controls/clist.h"

#include <gtest/gtest.h>

#include "controls/report_controls.h"
#include "controls_fixture.h"
#include "data/fileload.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "engine/query.h"
#include "events.h"

namespace orv::controls::testing {
namespace {

using engine::Value;

class ClistTest : public ControlsTest {};

// Each heading starts 4 past the end of the column before it: 6 + 85 + 4 = 95, then 95 + 80 + 4 =
// 179.
TEST_F(ClistTest, headings_stand_over_their_columns_with_or_without_a_title) {
  struct Case {
    std::string title;
    int top;
  } cases[] = {{"", 5}, {"Outstanding Bills", 28}};
  for (const Case& c : cases) {
    QWidget* screen = makeScreen();
    auto* list = new clist(screen, "lstbills");
    list->resize(400, 250);
    list->title = c.title;
    list->start();
    list->setColnos(3);
    list->setColwdth("85,80,95");
    list->setColhdng("B.N.,adjust amt,C/D,Disc");
    ASSERT_EQ(list->headings().size(), 3u) << c.title;  // the extra name is not drawn
    EXPECT_EQ(list->headings()[0]->x(), 6);
    EXPECT_EQ(list->headings()[1]->x(), 95);
    EXPECT_EQ(list->headings()[2]->x(), 179);
    EXPECT_EQ(list->headings()[0]->y(), c.top);
    EXPECT_EQ(list->headings()[0]->text().toStdString(), "B.n.");
    EXPECT_EQ(list->headings()[1]->text().toStdString(), "Adjust Amt");
    EXPECT_EQ(list->headings()[1]->objectName().toStdString(), "obj2");
    EXPECT_TRUE(list->headings()[0]->font().bold());
    EXPECT_TRUE(list->headings()[0]->font().underline());
    if (c.title.empty()) {
      EXPECT_EQ(list->headings()[0]->font().pointSize(), list->list1->font().pointSize() + 1);
      // In the 400 by 250 control the inner list keeps 2 at each side (2 + 396 + 2) and 2 below
      // (25 + 223 = 248). A title moves its top down by 22.
      EXPECT_EQ(list->list1->geometry(), QRect(2, 25, 396, 223));
      EXPECT_TRUE(list->Label1->isHidden());
    } else {
      EXPECT_EQ(list->list1->geometry(), QRect(2, 47, 396, 200));
      EXPECT_EQ(list->Label1->text().toStdString(), c.title);
    }
  }
}

// setColhdng keeps the names even when colnos is 0 and nothing is drawn, so the later objdraw can
// build two headings from them.
TEST_F(ClistTest, headings_draw_only_while_colnos_is_set_and_blank_ones_take_the_title) {
  QWidget* screen = makeScreen();
  auto* list = new clist(screen, "lstbooks");
  list->title = "Books";
  list->start();
  list->setColhdng("Code,Name");  // colnos still 0
  EXPECT_TRUE(list->headings().empty());
  list->setColnos(2);  // does not draw either
  EXPECT_TRUE(list->headings().empty());
  list->objdraw();
  EXPECT_EQ(list->headings().size(), 2u);

  auto* titled = new clist(screen, "lstother");
  titled->title = "Party List";
  titled->setColnos(1);
  // One blank name for one column: the heading falls back to the title, which is set beforehand.
  titled->setColhdng("");
  ASSERT_EQ(titled->headings().size(), 1u);
  EXPECT_EQ(titled->headings()[0]->text().toStdString(), "Party List");
}

TEST_F(ClistTest, clicks_double_clicks_and_row_changes_by_code_reach_the_row_handler) {
  QWidget* screen = makeScreen();
  auto* list = new clist(screen, "lstrows");
  list->start();
  engine::Cursor rows({{"code", 'C', 3, 0}, {"name", 'C', 10, 0}});
  for (auto [c, n] : {std::pair{"001", "ONE"}, {"002", "TWO"}, {"003", "THREE"}})
    rows.appendRecord({{"code", Value(c)}, {"name", Value(n)}});
  list->list1->setRows(rows);
  int runs = 0;
  // Hooked up after the rows are loaded, so that only what follows is counted.
  list->InteractiveChange = [&] { ++runs; };
  list->list1->setCurrentRowIndex(1);
  EXPECT_EQ(runs, 1);
  // This row is already current, so the next two runs come from the signals and not from a row
  // change: 1 + 2 = 3.
  QTreeWidgetItem* item = list->list1->topLevelItem(1);
  emit list->list1->itemClicked(item, 0);
  emit list->list1->itemDoubleClicked(item, 0);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(list->list1->cellText(2, 1), "THREE");
}

// Colours are plain numbers with red lowest: 236 + 235 * 256 + 210 * 65536 = 13822956, and
// 16777215 is white.
TEST_F(ClistTest, item_colours_follow_the_focus_and_black_is_not_stored) {
  QWidget* screen = makeScreen();
  auto* list = new clist(screen, "lstrows");
  list->start();
  auto back = [&] { return fromQColor(list->list1->palette().color(QPalette::Active, QPalette::Base)); };
  focusIn(list->list1);
  EXPECT_EQ(back(), 13822956);  // RGB(236,235,210)
  focusOut(list->list1);
  EXPECT_EQ(back(), 16777215);
  // Two answers of each sort for two popups: the first stores the blue, the second picks black
  // (0), and the blue is still stored afterwards.
  ui.popupAnswers = {"Back Colour(Focus Gained)", "Back Colour(Focus Gained)"};
  ui.colorAnswers = {rgbValue(0, 0, 200), 0};
  list->popup();
  list->popup();
  EXPECT_EQ(LookStore(session).find(list->listKey()).gbackclr, rgbValue(0, 0, 200));
  EXPECT_EQ(list->listKey().classnm, "lst");
  EXPECT_EQ(list->listKey().objhrcy, "masaccadd.lstrows.list1");
  focusIn(list->list1);
  EXPECT_EQ(back(), rgbValue(0, 0, 200));
  EXPECT_EQ(ui.lastPopupBars.size(), 12u);
}

// Only a blank starts a new word, so a letter after a dot or slash ends up small, and a double
// blank is kept.
TEST_F(ClistTest, proper_case_capitalises_each_blank_separated_word) {
  struct Case {
    std::string in, out;
  } cases[] = {{"B.N.", "B.n."}, {"ADJUST AMT", "Adjust Amt"}, {"c/d", "C/d"}, {"", ""},
               {"two  blanks", "Two  Blanks"}};
  for (const Case& c : cases) EXPECT_EQ(properCase(c.in), c.out) << c.in;
}

// ---- date, branchselect, mygrid, heading

TEST_F(ClistTest, a_new_date_range_shows_today_in_both_boxes) {
  QWidget* screen = makeScreen();
  auto* period = new date(screen);
  EXPECT_EQ(period->from(), Date::today());
  EXPECT_EQ(period->to(), Date::today());
  period->setFrom(Date(2024, 4, 1));
  EXPECT_EQ(period->Date1->text().toStdString(), "01/04/2024");
}

TEST_F(ClistTest, a_date_range_reads_dates_typed_as_digits) {
  QWidget* screen = makeScreen();
  auto* period = new date(screen);
  // Digits are read as day, month, year: 010426 is day 01, month 04, year 26, taken as 2026. In
  // the last row 013226 has month 32 and February has no day 31, so both read as the empty date.
  struct Case {
    const char* name;
    QString from, to;
    Date wantFrom, wantTo;
    QString shownFrom;  // once the box is left
  } cases[] = {
      {"six and eight digits", "010426", "31032027", Date(2026, 4, 1), Date(2027, 3, 31), "01/04/2026"},
      {"short years with slashes", "1/4/26", "31/3/27", Date(2026, 4, 1), Date(2027, 3, 31), "01/04/2026"},
      {"not a date", "013226", "31/02/2027", Date(), Date(), "013226"},
  };
  for (const Case& c : cases) {
    period->Date1->setText("");
    period->date2->setText("");
    period->Date1->setFocus();
    typeText(period->Date1, c.from);
    typeText(period->date2, c.to);
    // The dates can be read while the boxes still hold the text as typed; Return then puts Date1
    // in its full form, or leaves text that is no date alone.
    EXPECT_EQ(period->from(), c.wantFrom) << c.name;
    EXPECT_EQ(period->to(), c.wantTo) << c.name;
    key(period->Date1, Qt::Key_Return);
    EXPECT_EQ(period->Date1->text(), c.shownFrom) << c.name;
  }
}

TEST_F(ClistTest, branchselect_gives_the_chosen_code_or_blank_for_all_branches) {
  const data::TableSpec& layout = *data::findTable("mbrnch");
  const std::string file = (folder / "01MBRNCH.DBF").string();
  engine::Table::create(file, data::engineFields(layout));
  engine::Workspace& ws = session.workspace();
  ws.open(file, "mbrnch", 73);
  engine::Table& t = *ws.byAlias("mbrnch");
  for (auto [c, n] : {std::pair{"000000", "HEAD OFFICE"}, {"000001", "AGRA"}, {"000002", "DELHI"}})
    t.appendRecord({{"code", Value(c)}, {"name", Value(n)}});
  t.defineTags(data::tagDefs(layout, t));

  QWidget* screen = makeScreen();
  auto* branches = new branchselect(screen);
  // The working branch decides the row refresh selects: by name the list is AGRA, DELHI, HEAD
  // OFFICE, and 000002 is the second.
  session.globals().branchcode = "000002";
  branches->refresh();
  ASSERT_EQ(branches->branchlist->count(), 3);
  EXPECT_EQ(branches->branchlist->itemText(0).toStdString(), "AGRA");  // by name
  EXPECT_EQ(branches->branchlist->currentText().toStdString(), "DELHI");
  EXPECT_EQ(branches->getbranchcode(), "000002");
  EXPECT_EQ(branches->branchValue(), 1);
  emit branches->branchlist->activated(0);
  EXPECT_EQ(branches->getbranchcode(), "000001");
  // Value 2 means all branches, so the code is blank although a row was chosen just before.
  branches->setBranchValue(2);
  EXPECT_EQ(branches->getbranchcode(), "");

  // A working branch missing from the table: no choice, and a blank code.
  session.globals().branchcode = "000009";
  branches->setBranchValue(1);
  branches->refresh();
  EXPECT_EQ(branches->branchlist->currentIndex(), -1);
  EXPECT_EQ(branches->getbranchcode(), "");
}

// In the last case 50 + 50 + 50 = 150 leaves 266 - 150 - 8 = 108, so the third entry becomes 158
// while column 1, the last one that exists, stays at 50.
TEST(MyGrid, my_init_reads_trimmed_lists_and_widens_the_last_width_entry) {
  struct Case {
    int cols;
    std::string widths;
    std::vector<int> expected;
    int columnCount;
  } cases[] = {
      {-1, "50,50", {}, 0},                    // left as designed
      {2, "100, 100", {100, 158}, 2},          // 266 usable: last takes 266-200-8 more
      {2, "150,150", {150, 150}, 2},           // already at least the usable width
      {2, "50,50,50", {50, 50, 158}, 2},       // the widening goes beyond the columns
  };
  for (const Case& c : cases) {
    mygrid grid(nullptr);
    grid.resize(300, 100);
    grid.cols = c.cols;
    grid.colsheading = " Make , Model ,Qty";
    grid.colswidth = c.widths;
    grid.my_init();
    EXPECT_EQ(grid.widths(), c.expected) << c.widths;
    EXPECT_EQ(grid.columnCount(), c.columnCount) << c.widths;
    if (c.columnCount > 0) {
      EXPECT_EQ(grid.horizontalHeaderItem(0)->text().toStdString(), "Make");
      EXPECT_EQ(grid.columnWidth(1), c.expected[1]);
    }
  }
}

// Top and size must agree between the two labels; their left positions are not compared.
TEST(Heading, the_copy_takes_the_captions_text_top_and_size) {
  heading h(nullptr, "heading", "Stock Statement");
  EXPECT_EQ(h.Label1->text().toStdString(), "Stock Statement");
  EXPECT_EQ(h.Label1->y(), h.Label2->y());
  EXPECT_EQ(h.Label1->size(), h.Label2->size());
  EXPECT_TRUE(h.Label1->wordWrap());
}

}  // namespace
}  // namespace orv::controls::testing

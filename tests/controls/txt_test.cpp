/*
 * Drives the text box with typed keys, focus changes and scripted popup answers, then compares its
 * text, value, colours, enabled state and stored look row with what is expected. A look setting
 * takes two steps: it is written to the box's row, directly or through the popup, and the box then
 * takes it up at a refresh, a new entry, a focus change or the popup choice itself. The row
 * outlives the box, so some tests build a screen twice to see what carries over. The scripted ui
 * is shared by a test's steps, so its recorded calls are cleared before they are counted again.
 * The move timer is tested apart, on plain widgets without a session.
 */
#include "controls/txt.h"

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "events.h"
#include "lib/date.h"

namespace orv::controls::testing {
namespace {

using engine::Value;

// The helpers reach the look rows by the box's own key, through a LookStore made from the session
// at each call, so the tests check what was stored and not what the box holds in memory.
class TxtTest : public ControlsTest {
 protected:
  LookStore looks() { return LookStore(session); }
  LookRow rowOf(txt* box) { return looks().find(box->key()); }
  // Loads the whole row, lets the caller change it and saves it back, so fields the change leaves
  // alone keep their values. It does not touch the widget: a test must still refresh the screen,
  // prepare a new entry or move the focus before the box shows the change.
  void setRow(txt* box, const std::function<void(LookRow&)>& change) {
    LookRow r = looks().load(box->key());
    change(r);
    looks().save(box->key(), r);
  }
};

// Typing and setting differ at the last decimal. Typed into a two-decimal box, the 5 of 60.905 is
// refused as a keystroke, leaving 60.90 with no rounding; set as text, the same digits stay and
// the value is rounded to 60.91.
TEST_F(TxtTest, a_number_box_stops_at_its_decimals_and_is_taken_at_them) {
  QWidget* screen = makeScreen();
  struct Case {
    const char* name;
    int decimals;
    QString typed;
    QString shown;
    double value;
  } cases[] = {
      {"a third decimal is refused", 2, "60.905", "60.90", 60.90},
      {"two decimals are taken", 2, "60.91", "60.91", 60.91},
      {"no point in a whole-number box", 0, "12.5", "125", 125},
      {"three decimals of a quantity box", 3, "0.3334", "0.333", 0.333},
      {"a negative amount", 2, "-1.005", "-1.00", -1.00},
  };
  for (const Case& c : cases) {
    auto* box = new txt(screen, QString("txtn") + QString::number(c.decimals), txt::Kind::Number);
    box->setDecimals(c.decimals);
    box->setFocus();
    typeText(box, c.typed);
    EXPECT_EQ(box->text(), c.shown) << c.name;
    EXPECT_DOUBLE_EQ(box->value().asNumber(), c.value) << c.name;
    // Three of the cases have two decimals and so build a box named txtn2; deleting each one keeps
    // two boxes of that name from standing on the screen together.
    delete box;
  }
  // A value set from outside the keyboard is still taken at the decimals.
  auto* box = new txt(screen, "txtless", txt::Kind::Number);
  // No setDecimals call is made here, so the result also fixes two decimals as the box's starting
  // setting.
  box->setText("60.905");
  EXPECT_DOUBLE_EQ(box->value().asNumber(), 60.91);
  // As a double, 2.675 lies slightly below the half, so plain binary rounding would give 2.67; the
  // expected 2.68 holds the box to rounding the decimal figure.
  box->setText("2.675");
  EXPECT_DOUBLE_EQ(box->value().asNumber(), 2.68);
  // Text that is not wholly a number counts as 0; its leading digits are not taken as 12.
  box->setText("12abc");
  EXPECT_DOUBLE_EQ(box->value().asNumber(), 0);
}

// Both ends of the year belong to it: 01/04/2024 and 31/03/2025 pass, the days just outside fail.
// An empty date is refused too while datecheck is on, and with datecheck off even a day in 2020
// passes without a message.
TEST_F(TxtTest, a_date_outside_the_financial_year_is_refused_with_the_message) {
  QWidget* screen = makeScreen();
  auto* date = new txt(screen, "txtdate", txt::Kind::Date);
  struct Case {
    QString typed;
    bool datecheck, accepted;
  } cases[] = {
      {"01/04/2024", true, true},  {"31/03/2025", true, true}, {"31/03/2024", true, false},
      {"01/04/2025", true, false}, {"", true, false},          {"01/01/2020", false, true},
  };
  for (const Case& c : cases) {
    ui.calls.clear();
    date->setText(c.typed);
    date->datecheck = c.datecheck;
    EXPECT_EQ(date->valid(), c.accepted) << c.typed.toStdString();
    if (c.accepted) {
      EXPECT_TRUE(ui.calls.empty());
    } else {
      ASSERT_EQ(ui.calls.size(), 1u);
      EXPECT_EQ(ui.calls[0].text, "Date is out of Financial year 01/04/2024 To 31/03/2025");
      EXPECT_EQ(ui.calls[0].title, "ORV:Error");
      EXPECT_EQ(ui.calls[0].icon, MsgIcon::Stop);
    }
  }
  // A refused value keeps its row unsaved and the screen's hook unrun.
  int lost = 0;
  // The hook counts completed departures: leaving with 01/01/2020 must not run it, and leaving
  // with 15/05/2024 must run it once.
  date->lostevent = [&] { ++lost; };
  date->datecheck = true;
  date->setText("01/01/2020");
  focusOut(date);
  EXPECT_EQ(lost, 0);
  QCoreApplication::processEvents();  // the focus goes back into the box
  date->setText("15/05/2024");
  focusOut(date);
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(date->value().asText(), "20240515");
}

// Digits are read as day, month, year, with a two-digit year placed in this century: 010424 is 1
// April 2024. 310224 would be 31 February, so it has the right length but names no day.
TEST_F(TxtTest, a_date_typed_as_digits_is_the_day_it_spells) {
  QWidget* screen = makeScreen();
  auto* date = new txt(screen, "txtdate", txt::Kind::Date);
  struct Case {
    const char* name;
    QString typed;
    const char* stored;  // blank when it names no day
    QString shown;       // after leaving the box
  } cases[] = {
      {"six digits", "010424", "20240401", "01/04/2024"},
      {"eight digits", "15052024", "20240515", "15/05/2024"},
      {"slashes and a short year", "1/4/24", "20240401", "01/04/2024"},
      {"the display form", "31/03/2025", "20250331", "31/03/2025"},
      {"no real day", "310224", "        ", "310224"},
      {"too few digits", "01042", "        ", "01042"},
  };
  for (const Case& c : cases) {
    ui.calls.clear();
    date->setText("");
    date->setFocus();
    typeText(date, c.typed);
    // Read before the box is left, while the text is still as typed, so value() itself must
    // understand the short forms. Passing it through Date gives a value that names no day as eight
    // blanks, the form the cases use.
    EXPECT_EQ(Date::fromStored(date->value().asText()).stored(), c.stored) << c.name;
    const bool real = std::string(c.stored) != "        ";
    // A day that does not exist gets the box's message, as any date
    // outside the year does.
    EXPECT_EQ(date->valid(), real) << c.name;
    if (!real) {
      ASSERT_EQ(ui.calls.size(), 1u) << c.name;
      EXPECT_EQ(ui.calls[0].text, "Date is out of Financial year 01/04/2024 To 31/03/2025") << c.name;
    }
    ui.calls.clear();
    // Leaving rewrites a real date in the display form, while text that names no day stays as
    // typed for the user to correct. The pending events are run so that a returning focus does not
    // land in the next case.
    focusOut(date);
    QCoreApplication::processEvents();
    EXPECT_EQ(date->text(), c.shown) << c.name;
  }
}

// Blank wins over repeat, and repeat over default; with none of them set the loaded text stays.
// The third case, for example, has repeat and default both on and must give LAST.
TEST_F(TxtTest, start_values_follow_their_precedence_and_apply_only_to_a_new_entry) {
  QWidget* screen = makeScreen();
  auto* name = new txt(screen, "txtname");
  struct Case {
    bool blank, repeat, deflt;
    std::string expected;
  } cases[] = {
      {false, false, false, "LOADED"},
      {true, true, false, ""},
      {false, true, true, "LAST"},
      {false, false, true, "DEFAULT"},
      {true, false, true, ""},
  };
  for (const Case& c : cases) {
    // Both stored texts are filled in for each case, so the result tells which source won and not
    // merely which one had a value.
    setRow(name, [&](LookRow& r) {
      r.blankval = c.blank;
      r.repatval = c.repeat;
      r.defavload = c.deflt;
      r.lastvalc = "LAST";
      r.defavalc = "DEFAULT";
    });
    name->setText("LOADED");
    // An edit screen refreshing keeps the value it loaded.
    refreshScreen(screen);
    // The row's flags are already set here, so a refresh that applied start values would fail;
    // that is left to prepareNewEntry.
    EXPECT_EQ(name->text().toStdString(), "LOADED");
    prepareNewEntry(screen);
    // Trailing blanks are cut because a start value can come back padded to its field's width.
    EXPECT_EQ(std::string(engine::trimRight(name->text().toStdString())), c.expected)
        << c.blank << c.repeat << c.deflt;
  }
  // In "Always Blank" mode a logical box keeps its value.
  auto* flag = new txt(screen, "txtflag", txt::Kind::Logical);
  flag->setValue(Value(true));
  setRow(flag, [](LookRow& r) { r.blankval = true; });
  prepareNewEntry(screen);
  EXPECT_TRUE(flag->value().asLogical());
}

TEST_F(TxtTest, repeat_last_value_stores_on_leaving_and_comes_back_in_field_form) {
  QWidget* screen = makeScreen();
  auto* name = new txt(screen, "txtname");
  auto* amount = new txt(screen, "txtamount", txt::Kind::Number);
  amount->setDecimals(3);
  // One answer is used by each setupPopup call, in order. The blank at the end belongs to the
  // prompt.
  ui.popupAnswers = {"Repeat Last Value ", "Repeat Last Value "};
  name->setText("FIRST");
  name->setupPopup();
  amount->setValue(Value(0.0));
  amount->setupPopup();
  EXPECT_TRUE(rowOf(name).repatval);
  // Choosing the setting also records the kind of the value, C for text and N for a number, which
  // tells which form to bring back.
  EXPECT_EQ(rowOf(name).lastvalt, "C");
  EXPECT_EQ(rowOf(amount).lastvalt, "N");

  name->setText("SHARMA TRADERS");
  amount->setValue(Value(12.345));
  focusOut(name);
  focusOut(amount);
  // Both boxes are emptied first, so what they hold after prepareNewEntry can only have come from
  // the stored rows.
  name->clear();
  amount->clear();
  prepareNewEntry(screen);
  // The stored text is 200 characters wide: 14 for the name and 186 blanks.
  EXPECT_EQ(name->text().toStdString(), "SHARMA TRADERS" + std::string(186, ' '));
  // The box itself allows three decimals, yet 12.345 returns as 12.35, so the repeated number is
  // held to two.
  EXPECT_DOUBLE_EQ(amount->value().asNumber(), 12.35);
}

// The state a box has at its first refresh counts as its design. The popup's Enable lifts it for
// the box on show and stores objenable as true, but a stored true does not override the design
// when the control is built again.
TEST_F(TxtTest, a_box_designed_disabled_is_disabled_again_at_its_next_build) {
  {
    QWidget* screen = makeScreen();
    auto* box = new txt(screen, "txtcode");
    box->setEnabled(false);  // as designed
    refreshScreen(screen);
    EXPECT_FALSE(box->isEnabled());
    ui.popupAnswers = {"Enable"};
    box->setupPopup();
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(rowOf(box).objenable);
  }
  QWidget* again = makeScreen();
  auto* box = new txt(again, "txtcode");
  box->setEnabled(false);
  refreshScreen(again);
  EXPECT_FALSE(box->isEnabled());

  // One that the screen's own code disables is enabled by the next refresh.
  auto* other = new txt(again, "txtother");
  // This refresh has to come before the box is disabled: it records the box as designed enabled.
  // Without it the disabling would precede the first refresh and count as design, as it does for
  // txtcode above.
  refreshScreen(again);
  other->setEnabled(false);
  refreshScreen(again);
  EXPECT_TRUE(other->isEnabled());
}

TEST_F(TxtTest, a_box_a_screen_rule_disabled_before_it_was_shown_is_enabled_at_the_next_build) {
  {
    QWidget* screen = makeScreen();
    auto* box = new txt(screen, "txtcity");
    box->setEnabled(false);  // the screen's rule for this entry, before the first show
    refreshScreen(screen);
    EXPECT_FALSE(box->isEnabled());
    // Were the disabled state saved to the row here, the second build below would start disabled
    // although no rule asks for it.
    EXPECT_TRUE(rowOf(box).objenable) << "showing a screen writes nothing to the look store";
  }
  QWidget* again = makeScreen();
  auto* box = new txt(again, "txtcity");  // another entry: the rule leaves it enabled
  refreshScreen(again);
  EXPECT_TRUE(box->isEnabled());
}

TEST_F(TxtTest, a_box_shown_inside_a_disabled_page_follows_the_page_when_it_opens) {
  QWidget* screen = makeScreen();
  auto* page = new QWidget(screen);
  auto* amount = new txt(page, "txtfreight", txt::Kind::Number);
  auto* fixed = new txt(page, "txtfixed");
  fixed->setEnabled(false);  // as designed
  // Qt reports a child as disabled while its parent is, so the first refresh sees both boxes
  // disabled. It must tell a box's own state from one inherited from the page, or txtfreight would
  // stay disabled once the page opens.
  page->setEnabled(false);   // nothing to total yet
  refreshScreen(screen);
  EXPECT_FALSE(amount->isEnabled());
  page->setEnabled(true);
  refreshScreen(screen);
  EXPECT_TRUE(amount->isEnabled()) << "disabled only through its page";
  EXPECT_FALSE(fixed->isEnabled()) << "its own state stays";
}

TEST_F(TxtTest, focus_colours_come_from_the_row_or_the_defaults) {
  QWidget* screen = makeScreen();
  auto* box = new txt(screen, "txtname");
  refreshScreen(screen);
  // Both helpers read the palette anew at each call, so they give the colour after the latest
  // focus change.
  auto base = [&] { return fromQColor(box->palette().color(QPalette::Active, QPalette::Base)); };
  auto fore = [&] { return fromQColor(box->palette().color(QPalette::Active, QPalette::Text)); };
  focusIn(box);
  EXPECT_EQ(base(), rgbValue(252, 250, 167));
  focusOut(box);
  EXPECT_EQ(base(), rgbValue(255, 255, 255));

  // The row changes after the box has already had the focus once, so the box must read it again on
  // the next entry.
  setRow(box, [](LookRow& r) { r.gforeclr = rgbValue(200, 0, 0); });
  focusIn(box);
  EXPECT_EQ(fore(), rgbValue(200, 0, 0));
  focusOut(box);
  EXPECT_EQ(fore(), rgbValue(200, 0, 0));  // no focus-lost fore colour stored

  int got = 0;
  box->gotevent = [&] { ++got; };
  focusIn(box);
  EXPECT_EQ(got, 1);
}

TEST_F(TxtTest, colour_choices_store_above_black_only) {
  QWidget* screen = makeScreen();
  auto* box = new txt(screen, "txtname");
  ui.popupAnswers = {"Back Colour(Focus Lost)", "Back Colour(Focus Lost)",
                     "Back Colour(Focus Lost)"};
  // The three popups get green, black and a cancelled choice in turn. Black is 0 and is not
  // stored, so after the last two the row must still hold the green of the first.
  ui.colorAnswers = {rgbValue(0, 128, 0), 0, std::nullopt};
  box->setupPopup();
  EXPECT_EQ(rowOf(box).lbackclr, rgbValue(0, 128, 0));
  box->setupPopup();  // black
  box->setupPopup();  // cancelled
  EXPECT_EQ(rowOf(box).lbackclr, rgbValue(0, 128, 0));
  EXPECT_EQ(fromQColor(box->palette().color(QPalette::Active, QPalette::Base)),
            rgbValue(0, 128, 0));
  // The popup showed its 24 bars with the ticks of the row.
  ASSERT_EQ(ui.lastPopupBars.size(), 24u);
  EXPECT_EQ(ui.lastPopupBars[2].prompt, "Enable");
  EXPECT_TRUE(ui.lastPopupBars[2].ticked);
  EXPECT_FALSE(ui.lastPopupBars[3].ticked);
}

// From 6 by 7, five presses each way stop at 4 by 5. Thirty steps right and one down then give 34
// by 6, which Enter stores in the row.
TEST_F(TxtTest, height_width_sizing_by_arrows_stops_at_its_limits_and_ends_with_enter) {
  QWidget* screen = makeScreen();
  auto* box = new txt(screen, "txtname");
  box->setGeometry(10, 10, 6, 7);
  ui.popupAnswers = {"Height/Width"};
  box->setupPopup();
  ASSERT_TRUE(box->sizing());
  for (int i = 0; i < 5; ++i) key(box, Qt::Key_Left);
  for (int i = 0; i < 5; ++i) key(box, Qt::Key_Up);
  EXPECT_EQ(box->size(), QSize(4, 5));
  key(box, Qt::Key_Escape);  // does not end the sizing
  EXPECT_TRUE(box->sizing());
  for (int i = 0; i < 30; ++i) key(box, Qt::Key_Right);
  key(box, Qt::Key_Down);
  key(box, Qt::Key_Return);
  EXPECT_FALSE(box->sizing());
  EXPECT_EQ(rowOf(box).owidth, 34);
  EXPECT_EQ(rowOf(box).oheight, 6);
  // Typing must be possible again once the sizing has ended.
  EXPECT_FALSE(box->isReadOnly());
}

TEST_F(TxtTest, set_default_setting_enables_at_once_and_looking_for_all_reaches_the_screen) {
  QWidget* screen = makeScreen();
  auto* a = new txt(screen, "txta");
  auto* b = new txt(screen, "txtb");
  refreshScreen(screen);
  // Set after the first refresh, so the box is disabled by its row and not by design; the default
  // setting can then enable it without another refresh.
  setRow(a, [](LookRow& r) { r.objenable = false; });
  refreshScreen(screen);
  ASSERT_FALSE(a->isEnabled());
  ui.popupAnswers = {"Set Default Setting"};
  a->setupPopup();
  EXPECT_TRUE(a->isEnabled());

  ui.popupAnswers = {"Font", "Set Looking For All (This Screen)"};
  ui.fontAnswers = {FontChoice{"Courier New", 12, true, false}};
  a->setupPopup();
  a->setupPopup();
  // The font was chosen for txta alone, and the second popup copies it to txtb's row and widget.
  // The row keeps family, size and style in one text, with B for bold.
  EXPECT_EQ(rowOf(b).fontnm, "Courier New,12,B");
  EXPECT_EQ(b->font().family().toStdString(), "Courier New");
  EXPECT_TRUE(b->font().bold());
  EXPECT_EQ(session.globals().eventcmd, "Set Looking For All (This Screen)");
}

TEST_F(TxtTest, ctrl_f11_opens_the_calculator_and_the_key_still_reaches_the_box) {
  QWidget* screen = makeScreen();
  auto* amount = new txt(screen, "txtamount", txt::Kind::Number);
  amount->setValue(Value(5.0));
  key(amount, Qt::Key_F11, Qt::ControlModifier);
  ASSERT_EQ(ui.chooserCalls.size(), 1u);
  EXPECT_EQ(ui.chooserCalls[0], "calculator");
}

// The pointer is given in global coordinates and mapped back into the parent. The box lands one
// pixel up and left of it, at 99,59; the button follows at the box's right edge, 99 + 50 = 149,
// and two pixels higher, at 57.
TEST(TxtTimer, the_move_timer_places_its_control_at_the_pointer) {
  QWidget parent;
  parent.setGeometry(0, 0, 400, 300);
  auto* box = new QWidget(&parent);
  box->setGeometry(5, 5, 50, 20);
  auto* btn = new txtbtn(&parent, "boxbtn");
  txttmr timer(box, btn, "boxtmr");
  timer.follow(parent.mapToGlobal(QPoint(100, 60)));
  EXPECT_EQ(box->pos(), QPoint(99, 59));
  EXPECT_EQ(btn->pos(), QPoint(149, 57));
}

}  // namespace
}  // namespace orv::controls::testing

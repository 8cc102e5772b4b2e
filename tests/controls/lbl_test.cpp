/*
 * Drives labels, the caption dialog, the blinking indicator and the shadowed title with synthetic
 * events and scripted answers. The label tests build a screen, call refreshScreen to apply the
 * stored looks, and queue answers in ui before setupPopup asks for them. They then compare what
 * the label shows with the row the look store holds for its key, as the two may differ on purpose.
 * The last three tests use plain widgets and need no store.
 */
#include "controls/lbl.h"

#include <gtest/gtest.h>

#include <QEnterEvent>

#include "controls/flc.h"
#include "controls/lblcaption.h"
#include "controls_fixture.h"
#include "events.h"

namespace orv::controls::testing {
namespace {

class LblTest : public ControlsTest {
 protected:
  // Reads the row again on each call, so a test sees what was stored and not an earlier copy. It
  // uses find, which does not make a missing row.
  LookRow rowOf(lbl* l) { return LookStore(session).find(l->key()); }
  void hover(QWidget* w) {
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(w, &e);
  }
  void unhover(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
  }
};

TEST_F(LblTest, hovering_flips_the_designed_boldness_and_underlines) {
  QWidget* screen = makeScreen();
  auto* plain = new lbl(screen, "lblname", "Name");
  auto* bold = new lbl(screen, "lblcode", "Code");
  QFont f = bold->font();
  // The font is made bold before the first refresh, so bold counts as this label's designed look
  // and hovering turns it plain.
  f.setBold(true);
  bold->setFont(f);
  refreshScreen(screen);

  hover(plain);
  EXPECT_TRUE(plain->font().bold());
  EXPECT_TRUE(plain->font().underline());
  unhover(plain);
  EXPECT_FALSE(plain->font().bold());
  EXPECT_FALSE(plain->font().underline());
  hover(bold);
  EXPECT_FALSE(bold->font().bold());

  // A stored bold font on a label designed plain: bold while hovered, plain
  // after the pointer leaves, bold again at the next refresh.
  LookStore looks(session);
  LookRow r = looks.load(plain->key());
  r.fontnm = "Arial,10,B";
  looks.save(plain->key(), r);
  refreshScreen(screen);
  hover(plain);
  EXPECT_TRUE(plain->font().bold());
  unhover(plain);
  EXPECT_FALSE(plain->font().bold());
  refreshScreen(screen);
  EXPECT_TRUE(plain->font().bold());
}

TEST_F(LblTest, the_caption_dialog_stores_what_it_leaves_on_the_label) {
  QWidget* screen = makeScreen();
  auto* label = new lbl(screen, "lblname", "Name");
  refreshScreen(screen);
  struct Case {
    std::optional<std::string> typed;  // nullopt: Escape
    std::string shown, stored;
  } cases[] = {
      {"Party Name", "Party Name", "Party Name"},
      {std::nullopt, "Party Name", "Party Name"},  // Escape stores the present caption
      {"", "", "Party Name"},                      // blank: shown, not stored
  };
  // The cases share one label and depend on their order: Escape finds the Party Name left by the
  // first case, and the blank caption of the third leaves that same text in the store.
  for (const Case& c : cases) {
    ui.popupAnswers = {"Caption"};
    ui.textAnswers = {c.typed};
    label->setupPopup();
    EXPECT_EQ(label->text().toStdString(), c.shown);
    EXPECT_EQ(rowOf(label).captiono, c.stored);
  }
  // The stored caption wins when the screen is built again.
  QWidget* again = makeScreen();
  auto* rebuilt = new lbl(again, "lblname", "Name");
  refreshScreen(again);
  EXPECT_EQ(rebuilt->text().toStdString(), "Party Name");
}

TEST_F(LblTest, back_colour_makes_it_opaque_and_default_setting_keeps_the_open_look) {
  QWidget* screen = makeScreen();
  auto* label = new lbl(screen, "lblname", "Name");
  refreshScreen(screen);
  EXPECT_FALSE(label->autoFillBackground());
  // Each setupPopup call below takes the next answer: the colour first, then the border, then the
  // default setting.
  ui.popupAnswers = {"Back Colour", "Border", "Set Default Setting"};
  ui.colorAnswers = {rgbValue(10, 20, 30)};
  label->setupPopup();
  EXPECT_TRUE(label->autoFillBackground());
  EXPECT_EQ(fromQColor(label->palette().color(QPalette::Window)), rgbValue(10, 20, 30));
  label->setupPopup();
  EXPECT_EQ(label->frameShape(), QFrame::Box);
  EXPECT_TRUE(rowOf(label).border);
  label->setupPopup();
  // The reset shows in the stored row, where the colour is 0 and the border off, while the open
  // label keeps the 10, 20, 30 it was painted with.
  EXPECT_EQ(rowOf(label).gbackclr, 0);
  EXPECT_FALSE(rowOf(label).border);
  EXPECT_EQ(fromQColor(label->palette().color(QPalette::Window)), rgbValue(10, 20, 30));
  EXPECT_EQ(ui.lastPopupBars.size(), 14u);
}

TEST_F(LblTest, a_click_records_the_position_and_move_drags_the_label) {
  QWidget* screen = makeScreen();
  auto* label = new lbl(screen, "lblname", "Name");
  label->setGeometry(30, 40, 60, 16);
  refreshScreen(screen);
  // A plain left press is enough to write the label's present position, 30 and 40, to its row; no
  // move has been chosen yet.
  mouse(label, QEvent::MouseButtonPress, {2, 2});
  EXPECT_EQ(rowOf(label).leftpos, 30);
  EXPECT_EQ(rowOf(label).toppos, 40);

  ui.popupAnswers = {"Move"};
  mouse(label, QEvent::MouseButtonPress, {2, 2}, Qt::RightButton);  // the popup
  // Choosing Move only switches the label to moving; the drag itself starts with the left press
  // that follows.
  ASSERT_TRUE(label->moving());
  mouse(label, QEvent::MouseButtonPress, {5, 5});
  // From the press at 5, 5 to this point is 20 right and 10 down, so the label goes from 30, 40 to
  // 50, 50. The release ends the move, and the row then holds the new position.
  mouse(label, QEvent::MouseMove, {25, 15});
  mouse(label, QEvent::MouseButtonRelease, {25, 15});
  EXPECT_FALSE(label->moving());
  EXPECT_EQ(label->pos(), QPoint(50, 50));
  EXPECT_EQ(rowOf(label).leftpos, 50);
  EXPECT_EQ(rowOf(label).toppos, 50);
}

TEST(LblCaption, enter_gives_the_typed_text_and_escape_gives_nothing) {
  lblcaption enter(nullptr, "Name");
  enter.txtcapt()->setText("Party");
  // The dialog is not run with exec: the key goes straight to the text field, and the outcome is
  // read from the dialog afterwards.
  key(enter.txtcapt(), Qt::Key_Return);
  ASSERT_TRUE(enter.capt().has_value());
  EXPECT_EQ(enter.capt()->toStdString(), "Party");
  EXPECT_EQ(enter.result(), QDialog::Accepted);

  lblcaption escape(nullptr, "Name");
  escape.txtcapt()->setText("Party");
  key(escape.txtcapt(), Qt::Key_Escape);
  // Although Party was typed, Escape yields no value at all, which differs from an empty string: a
  // label shows a blank caption but keeps its present one on Escape.
  EXPECT_FALSE(escape.capt().has_value());
  EXPECT_EQ(escape.windowTitle().toStdString(), "Caption");
}

// onoff is the blink phase. It starts false, tick flips it, and curstatred is hidden when it
// becomes true and shown when it becomes false again. The test calls tick itself, so it need not
// wait for the 700 ms timer.
TEST(Flc, run_blinks_from_the_fore_colour_and_stop_hides_it) {
  QWidget screen;
  flc indicator(&screen);
  EXPECT_TRUE(indicator.isHidden());
  indicator.stop();  // not running: stays hidden, phase unchanged
  EXPECT_TRUE(indicator.isHidden());
  EXPECT_FALSE(indicator.onoff);

  indicator.curstatred->setText("Working Please Wait");
  // refresh copies the text of curstatred to curstatblack, so whoever changes the text has to call
  // it again for the two to agree.
  indicator.refresh();
  indicator.curstatred->setText("Later");  // not copied until the next refresh
  EXPECT_EQ(indicator.curstatblack->text().toStdString(), "Working Please Wait");

  indicator.run();
  EXPECT_FALSE(indicator.isHidden());
  EXPECT_TRUE(indicator.Timer1->isActive());
  EXPECT_EQ(indicator.Timer1->interval(), 700);
  EXPECT_FALSE(indicator.curstatred->isHidden());
  indicator.tick();
  EXPECT_TRUE(indicator.curstatred->isHidden());
  EXPECT_TRUE(indicator.onoff);
  indicator.stop();
  indicator.run();  // the phase carries over
  EXPECT_TRUE(indicator.onoff);
  indicator.tick();
  EXPECT_FALSE(indicator.curstatred->isHidden());
}

TEST(ShadowLbl, the_shadow_lies_one_pixel_down_and_right_with_the_same_text) {
  QWidget screen;
  shadowlbl title(&screen, "title", "Entry Mode");
  EXPECT_EQ(title.shadow->text().toStdString(), "Entry Mode");
  EXPECT_EQ(title.shadow->pos(), title.label->pos() + QPoint(1, 1));
  EXPECT_EQ(title.shadow->size(), title.label->size());
  // The shadow takes its text when it is built; a later setText on the label does not reach it.
  title.label->setText("Changed");
  EXPECT_EQ(title.shadow->text().toStdString(), "Entry Mode");
}

}  // namespace
}  // namespace orv::controls::testing

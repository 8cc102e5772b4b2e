#pragma once
// `txt`: the system's text box. Beside plain editing it gives each box a look
// and a start value that the user chooses from its setup popup and that the
// look store keeps for that box on that screen for the whole company.
//
//   - The stored look (font, colours for the focused, unfocused and disabled
//     states, enabled state, width and height) is applied when the box is
//     first shown or refreshed and at every refresh() of its screen.
//   - The start value ("Always Blank", then "Repeat Last Value", then "Set as
//     Default Value": the first mode set wins) is applied only by
//     prepareNewEntry(), which a screen calls when it prepares a new entry;
//     showing or editing an existing row keeps the value the screen loaded.
//   - A date box with `datecheck` refuses a date outside the open financial
//     year with "Date is out of Financial year dd/mm/yyyy To dd/mm/yyyy".
//   - Pale yellow background while focused; Ctrl+F11 opens the calculator.
//   - Hooks: `gotevent` runs last when the box gains the focus, `lostevent`
//     last when it loses it (after the row is saved).
//
// Companions made with the box in its parent: the setup button `txtbtn`
// (named as the box + "btn") and the move timer `txttmr` (box + "tmr").
//
//     auto* amount = new txt(page, "txtamount", txt::Kind::Number);
//     amount->setDecimals(2);
//     amount->lostevent = [&] { recalculate(); };
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "controls/screen.h"
#include "engine/value.h"

namespace orv::controls {

class txt;

// The setup button of a text box or label: a narrow strip against its right
// edge, skipped by Tab; a click opens the control's setup popup.
class txtbtn : public QPushButton {
  Q_OBJECT
 public:
  explicit txtbtn(QWidget* parent, const QString& name);
  static constexpr int kWidth = 5;  // fits the spacing between two controls
  int baseleft = 0;  // its resting left edge
  // Places the button against `control`: left at its right edge, one pixel
  // above, two pixels taller.
  void placeAgainst(const QWidget* control);

 protected:
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
};

// The move timer of a text box or label. While running it places its
// control with its top-left corner one pixel up and left of the pointer, and
// the control's setup button beside it. The pointer is only read, never moved.
class txttmr : public QTimer {
  Q_OBJECT
 public:
  txttmr(QWidget* control, txtbtn* button, const QString& name);
  // One tick for the pointer at `global` (screen pixels).
  void follow(const QPoint& global);

 private:
  QWidget* control_;
  txtbtn* button_;
};

class txt : public QLineEdit, public OwnControl {
  Q_OBJECT
 public:
  enum class Kind { Text, Number, Date, Logical };

  txt(QWidget* parent, const QString& name, Kind kind = Kind::Text);

  // ---- the value, in the kind of the box: text, number, date as stored
  // text yyyymmdd (blank when empty; shown dd/mm/yyyy) or logical.
  Kind kind() const { return kind_; }
  engine::Value value() const;
  void setValue(const engine::Value& value);
  // A number box's decimals (2 unless set): typing stops at them, and its
  // value is taken at them, half away from zero.
  void setDecimals(int decimals);
  int decimals() const { return decimals_; }
  // A number box's whole digits at most (0: no limit), as its field holds
  // them: a keystroke or paste beyond is refused with the word of
  // tooManyDigitsText().
  void setIntegerDigits(int digits);
  int integerDigits() const { return integerDigits_; }
  std::string tooManyDigitsText() const;

  // The most the box takes, in bytes of the stored (UTF-8) text, as its
  // field holds them: a keystroke or paste that would go beyond is refused
  // with the word "Too long: at most N bytes" (a Devanagari letter takes
  // three bytes). 0: no limit. Hides QLineEdit's limit by characters.
  void setMaxLength(int bytes);
  int maxLength() const { return maxBytes_; }
  // The word a refused input shows.
  std::string tooLongText() const;

  // A date value must lie in the open financial year.
  bool datecheck = true;
  // Hooks of the screen.
  std::function<void()> gotevent, lostevent;

  // The date check: true when the value is accepted; otherwise the message,
  // and the focus stays in the box.
  bool valid();

  void refresh() override;          // the stored look, again
  void prepareNewEntry() override;  // the start value of a new entry
  void setupPopup();                // the setup popup (a click of the button)

  LookKey key() const { return lookKey(this, "txt"); }
  txtbtn* setupButton() const { return button_; }
  txttmr* moveTimer() const { return timer_; }
  // True while "Height/Width" sizing runs: arrows size the box, Enter ends.
  bool sizing() const { return sizing_; }

  static constexpr int kFocusBack = 252 + 256 * 250 + 65536 * 167;  // pale yellow
  static constexpr int kWhite = 255 + 256 * 255 + 65536 * 255;

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void init();           // first build: designed-disabled rule, look
  void initsetup(bool startValue);
  void placeButton();
  void setColors(int fore, int back);
  void storeValue(LookRow& row, bool asDefault) const;
  void pickColor(int LookRow::*field, int preset);
  void startSizing();
  void endSizing();
  Kind kind_;
  int decimals_ = 2;
  int integerDigits_ = 0;
  int maxBytes_ = 0;
  bool initialised_ = false;
  bool designedDisabled_ = false;  // disabled when its screen was first shown
  bool sizing_ = false;
  bool refusing_ = false;
  bool sizingWasReadOnly_ = false, sizingWasEnabled_ = true;
  txtbtn* button_;
  txttmr* timer_;
};

// The message of the financial-year date check.
std::string outOfYearMessage(const std::string& dtbegfyr, const std::string& dtendfyr);

}  // namespace orv::controls

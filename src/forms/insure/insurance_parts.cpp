/*
 * Makes the boxes the insurance screens share and drives their combo boxes from the keyboard. Date
 * text passes through one pair of functions, storedDate from box to stored form and showDate back,
 * and the date box uses storedDate itself to judge what was typed. Combo boxes get an event filter
 * that opens the list and turns Enter, or a chosen row, into a Tab press. Focus moves and openings
 * wait on zero timers, so they run once Qt has finished the event in hand.
 */
#include "forms/insure/insurance_parts.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include "controls/screen.h"
#include "engine/text.h"
#include "engine/value.h"
#include "lib/date.h"

namespace orv::forms::insure {

namespace {

// Nothing typed but the separators of the empty date.
bool blankDate(const QString& text) { return text.toStdString().find_first_not_of("/ ") == std::string::npos; }

// Opens, moves on from and closes one combo box's list.
class ListOnFocus : public QObject {
 public:
  // Watches both the box and its view, because the view gets the keys while the list is open. The
  // view is taken once, here, so one set on the combo box later would not be watched.
  explicit ListOnFocus(QComboBox* list) : QObject(list), list_(list), view_(list->view()) {
    list->installEventFilter(this);
    view_->installEventFilter(this);
    QObject::connect(list, &QComboBox::activated, this, [this] { moveOn(true); });
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == list_ && event->type() == QEvent::FocusIn) {
      const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
      // A closing popup gives the focus back with PopupFocusReason, which is left out here;
      // otherwise the list would open again each time it closed. A mouse click is left out too, as
      // the box opens its list on that by itself.
      if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::OtherFocusReason)
        QTimer::singleShot(0, list_, [l = list_] {
          if (l->hasFocus() && l->isVisible()) l->showPopup();
        });
    } else if (watched == list_ && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Returning true keeps Enter from reaching the dialog, where it could press the default
        // button.
        moveOn(false);
        return true;
      }
    } else if (watched == view_ && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        list_->hidePopup();
        const bool forward = key == Qt::Key_Tab;
        // The box has the focus again only after the popup has closed, so Tab is sent a turn
        // later. It passes through this same filter, matches no branch for the box and so reaches
        // Qt's own focus handling.
        QTimer::singleShot(0, list_, [l = list_, forward] {
          if (!l->hasFocus()) return;
          QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier);
          QCoreApplication::sendEvent(l, &tab);
        });
        return true;
      }
    }
    return false;
  }

 private:
  // After the list closes the focus comes back to the box; then on.
  void moveOn(bool fromList) {
    QTimer::singleShot(0, list_, [l = list_, fromList] {
      if (fromList && l->view()->isVisible()) return;
      if (!l->hasFocus()) return;
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      QCoreApplication::sendEvent(l, &tab);
    });
  }
  QComboBox* list_;
  QAbstractItemView* view_;
};

}  // namespace

controls::txt* shownBox(QWidget* parent, const char* name, int width) {
  auto* t = new controls::txt(parent, name, controls::txt::Kind::Text);
  t->setReadOnly(true);
  t->setFocusPolicy(Qt::NoFocus);
  if (width > 0) t->setMinimumWidth(width);
  return t;
}

// Turns the box's own `datecheck` off and does the checking in `lostevent`. "  /  /    " counts as
// blank and passes; "31/02/2024" names no day, so storedDate gives blank and the message appears.
controls::txt* anyDateBox(QWidget* parent, const char* name) {
  auto* box = new controls::txt(parent, name, controls::txt::Kind::Date);
  box->datecheck = false;
  box->setMaximumWidth(110);
  box->lostevent = [box] {
    if (blankDate(box->text()) || !storedDate(box).empty()) return;
    controls::ScreenContext::of(box).session().ui().message("Invalid Date", "ORV :: Error", MsgIcon::Stop);
    // Taken back a turn later, so that the focus change under way doesn't undo it. With the box as
    // the timer's context, the call is dropped if the box is destroyed first.
    QTimer::singleShot(0, box, [box] { box->setFocus(); });
  };
  return box;
}

// Blank means either nothing typed or no valid day; a caller that must tell them apart has to look
// at the text, as anyDateBox does with blankDate.
std::string storedDate(const controls::txt* box) {
  const Date d = Date::fromTyped(std::string(engine::trim(box->text().toStdString())));
  return d.empty() ? std::string() : d.stored();
}

void showDate(controls::txt* box, const std::string& stored) {
  const Date d = Date::fromStored(stored);
  box->setText(d.empty() ? QString() : QString::fromStdString(d.display()));
}

// Not leaked: the filter is a child of `list` and is deleted with it.
void opensOnFocus(QComboBox* list) { new ListOnFocus(list); }

}  // namespace orv::forms::insure

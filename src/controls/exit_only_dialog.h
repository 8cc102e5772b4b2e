#pragma once
// A modal screen left by its Exit button or Esc. It shows no close box; a
// close the window manager sends all the same (Alt+F4, a taskbar's close)
// leaves as Exit does, so no close is ever silently refused.
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>

namespace orv::controls {

class ExitOnlyDialog : public QDialog {
 public:
  // `accepts`: leaving ends the dialog as accepted (a menu's centre) rather
  // than rejected (a report's options).
  explicit ExitOnlyDialog(bool accepts = false)
      : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), accepts_(accepts) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      leave();
      return;
    }
    QDialog::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    if (!leaving_) {
      // Ends the dialog as Exit does; done() hides it, which closes it.
      event->ignore();
      leave();
      return;
    }
    QDialog::closeEvent(event);
  }
  void leave() {
    leaving_ = true;
    done(accepts_ ? QDialog::Accepted : QDialog::Rejected);
  }

 private:
  bool accepts_;
  bool leaving_ = false;
};

}  // namespace orv::controls

#pragma once
// A modal screen left only by its Exit button or Esc: the window's close
// box does nothing. Esc leaves as Exit does.
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>

namespace orv::controls {

class ExitOnlyDialog : public QDialog {
 public:
  // `accepts`: leaving ends the dialog as accepted (a menu's centre) rather
  // than rejected (a report's options).
  explicit ExitOnlyDialog(bool accepts = false) : accepts_(accepts) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      leave();
      return;
    }
    QDialog::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    if (leaving_) QDialog::closeEvent(event);
    else event->ignore();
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

#pragma once
// `lblcaption`: the small modal dialog in which a user types one line, a
// label's new caption above all (caption "Caption", a label "Caption" and the
// box `txtcapt`). Enter closes it with the typed text; Escape closes it and
// gives nothing back. QtUi uses it for every one-line prompt.
#include <QDialog>
#include <QLineEdit>
#include <optional>

namespace orv::controls {

class lblcaption : public QDialog {
  Q_OBJECT
 public:
  lblcaption(QWidget* parent, const QString& capt, const QString& prompt = "Caption",
             const QString& title = "Caption");
  QLineEdit* txtcapt() const { return txtcapt_; }
  // The text after Enter; nothing after Escape or while still open.
  std::optional<QString> capt() const { return capt_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* txtcapt_;
  std::optional<QString> capt_;
};

}  // namespace orv::controls

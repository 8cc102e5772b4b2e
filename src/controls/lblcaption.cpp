/*
 * Runs a one-line prompt whose answer is settled by an event filter on the text box, which handles
 * Enter and Escape before the box sees them; other keys pass through to it.
 */
#include "controls/lblcaption.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace orv::controls {

lblcaption::lblcaption(QWidget* parent, const QString& capt, const QString& prompt,
                       const QString& title)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("lblcaption");
  setWindowTitle(title);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(prompt, this));
  txtcapt_ = new QLineEdit(capt, this);
  txtcapt_->setObjectName("txtcapt");
  txtcapt_->installEventFilter(this);
  layout->addWidget(txtcapt_);
}

bool lblcaption::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtcapt_ && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      // Stored before accept(), because closing the dialog lets the caller go on to read capt().
      capt_ = txtcapt_->text();
      accept();
      return true;
    }
    if (k->key() == Qt::Key_Escape) {
      capt_.reset();
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace orv::controls

/*
 * Edits the two remark texts kept under one item line's key, eunq21_. The constructor reads them
 * into the boxes, and save() writes them back with the same context and key. Exit and Escape leave
 * without writing.
 */
#include "forms/inv/invprdremadd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include "forms/masters/master_list.h"

namespace orv::forms::inv {

namespace pi = programs::inv;

invprdremadd::invprdremadd(Shell& shell, const pi::DocumentContext& context, const std::string& unq21,
                           const std::string& eunq21)
    : shell_(shell), context_(context), unq21_(unq21), eunq21_(eunq21),
      ctx_(shell.session, shell.company, "INVPRDREMADD.SCX") {
  setObjectName("invprdremadd");
  ctx_.attach(this);
  setWindowTitle("Model Remark Feed");
  auto* g = new QGridLayout(this);
  txtdesa = new controls::txt(this, "txtdesa");
  txtdesb = new controls::txt(this, "txtdesb");
  for (auto* box : {txtdesa, txtdesb}) {
    box->setMaxLength(static_cast<int>(pi::kRemarkWidth));
    box->setMinimumWidth(360);
    // Typed letters become capitals as they are typed.
    connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
      // textEdited is sent for the user's own edits and not for setText(), so the replacement
      // below does not start this handler again.
      const QString upper = text.toUpper();
      if (upper != text) {
        // setText() moves the cursor to the end. With "x" typed into "ABCD" after the B, the text
        // is "ABxCD" and the cursor stands at 3; putting 3 back lets typing go on before the C.
        const int at = box->cursorPosition();
        box->setText(upper);
        box->setCursorPosition(at);
      }
    });
  }
  g->addWidget(new QLabel("Remark", this), 0, 0);
  g->addWidget(txtdesa, 0, 1);
  g->addWidget(new QLabel("Remark", this), 1, 0);
  g->addWidget(txtdesb, 1, 1);
  auto* buttons = new QHBoxLayout;
  cmdsave = new controls::btn(this, "cmdsave", "Save");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  g->addLayout(buttons, 2, 0, 1, 2);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  const pi::LineRemark remark = pi::readRemark(shell.session, context_, eunq21_);
  txtdesa->setValue(engine::Value(remark.desa));
  txtdesb->setValue(engine::Value(remark.desb));
  txtdesa->setFocus();
}

// Passes both texts in one call, even if just one was changed. Any answer but Stored keeps the
// dialog open with the typed text still in the boxes.
void invprdremadd::save() {
  if (pi::saveRemark(shell_.session, context_, eunq21_, txtdesa->value().asText(), txtdesb->value().asText()) ==
      pi::RemarkStore::Stored) {
    accept();
  }
}

void invprdremadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Returns nothing, because the remark is already stored by the time the dialog accepts.
void openinvprdremadd(Shell& shell, const pi::DocumentContext& context, const std::string& unq21,
                      const std::string& eunq21) {
  invprdremadd screen(shell, context, unq21, eunq21);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

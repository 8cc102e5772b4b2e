/*
 * Ties a label to its stored look row: init() runs once and settles the designed state, and
 * initsetup() applies the row to the label as often as needed. A look chosen in the popup is saved
 * to the row first and then applied through initsetup() again, so the label shows what the store
 * returns. Hovering changes the font and cursor until the pointer leaves; a plain click or the end
 * of a drag records the label's place.
 */
#include "controls/lbl.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include "controls/control_ui.h"
#include "controls/setup_popup.h"
#include "engine/text.h"

namespace orv::controls {

lbl::lbl(QWidget* parent, const QString& name, const QString& caption) : QLabel(caption, parent) {
  setObjectName(name);
  button_ = new lblbtn(parent, name + "btn");
  button_->setEnabled(false);
  connect(button_, &QPushButton::clicked, this, &lbl::setupPopup);
}

// `oldbold` has to be read before initsetup() puts the stored font on. A label disabled by its
// design writes that to its row first, since initsetup() would otherwise enable it from a new row,
// where `objenable` is true.
void lbl::init() {
  if (initialised_) return;
  initialised_ = true;
  oldbold = font().bold();
  LookStore& looks = ScreenContext::of(this).looks();
  LookRow row = looks.load(key());
  if (!isEnabled()) {
    row.objenable = false;
    looks.save(key(), row);
  }
  initsetup();
}

void lbl::initsetup() {
  LookRow row = ScreenContext::of(this).looks().load(key());
  if (!engine::trim(row.captiono).empty())
    setText(QString::fromStdString(std::string(engine::trim(row.captiono))));
  applyStoredFont(this, row.fontnm);
  setEnabled(row.objenable);
  QPalette p = palette();
  if (row.gbackclr > 0) {
    p.setColor(QPalette::Window, toQColor(row.gbackclr));
    setAutoFillBackground(true);  // opaque
  }
  if (row.gforeclr > 0) p.setColor(QPalette::WindowText, toQColor(row.gforeclr));
  setPalette(p);
  setFrameStyle(row.border ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
  setLineWidth(1);
}

void lbl::refresh() {
  init();
  button_->setEnabled(false);
  button_->hide();
  button_->placeAgainst(this);
  initsetup();
}

void lbl::showEvent(QShowEvent* e) {
  QLabel::showEvent(e);
  init();
}

void lbl::enterEvent(QEnterEvent* e) {
  setCursor(Qt::PointingHandCursor);
  QFont f = font();
  f.setBold(!oldbold);
  f.setUnderline(true);
  setFont(f);
  QLabel::enterEvent(e);
}

void lbl::leaveEvent(QEvent* e) {
  unsetCursor();
  QFont f = font();
  // Flips back what enterEvent() set: a label designed plain turns bold on entry and plain again
  // here.
  f.setBold(!f.bold());
  f.setUnderline(false);
  setFont(f);
  QLabel::leaveEvent(e);
}

void lbl::recordPosition() {
  LookStore& looks = ScreenContext::of(this).looks();
  LookRow row = looks.load(key());
  row.leftpos = x();
  row.toppos = y();
  looks.save(key(), row);
}

void lbl::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    setupPopup();
    return;
  }
  if (moving_) {
    // While moving, a press notes where inside the label it was grabbed and records nothing.
    grab_ = e->position().toPoint();
    return;
  }
  button_->placeAgainst(this);
  recordPosition();
  QLabel::mousePressEvent(e);
}

void lbl::mouseMoveEvent(QMouseEvent* e) {
  if (moving_ && (e->buttons() & Qt::LeftButton)) {
    // Keeps the grabbed point under the pointer: grabbed at (5,5), with the pointer now at (12,5)
    // in the label, a label at (100,50) moves to (107,50).
    move(pos() + e->position().toPoint() - grab_);
    button_->placeAgainst(this);
    return;
  }
  QLabel::mouseMoveEvent(e);
}

void lbl::mouseReleaseEvent(QMouseEvent* e) {
  if (moving_ && e->button() == Qt::LeftButton) {
    moving_ = false;
    unsetCursor();
    recordPosition();
    return;
  }
  QLabel::mouseReleaseEvent(e);
}

// `field` selects the text or background colour. The chooser opens on the stored colour, or on
// `preset` when none is stored; a cancelled choice leaves the row alone.
void lbl::pickColor(int LookRow::*field, int preset) {
  ScreenContext& ctx = ScreenContext::of(this);
  LookRow row = ctx.looks().load(key());
  std::optional<int> chosen = controlUi(ctx.session())->chooseColor(row.*field > 0 ? row.*field : preset);
  if (!chosen || *chosen <= 0) return;  // black cannot be stored
  row.*field = *chosen;
  ctx.looks().save(key(), row);
  initsetup();
}

void lbl::setupPopup() {
  ScreenContext& ctx = ScreenContext::of(this);
  ControlUi* cui = controlUi(ctx.session());
  if (!cui) return;
  init();
  LookStore& looks = ctx.looks();
  LookRow row = looks.load(key());
  std::vector<PopupBar> bars = {
      {"Font"}, {"Caption"}, {""}, {"Fore Colour"}, {"Back Colour"}, {"Border", row.border},
      {""}, {"Move"}, {""}, {"Calculator"}, {""}, {"Set Looking For All (This Screen)"},
      {"Set Looking For All (This Firm)"}, {"Set Default Setting"}};
  std::optional<std::string> chosen = runSetupPopup(ctx, *cui, bars);
  if (!chosen) return;
  const std::string& cmd = *chosen;
  auto apply = [&](LookRow& r) {
    // Applying after the save reads the row back, so a text cut to its field's width shows as
    // stored.
    looks.save(key(), r);
    initsetup();
  };
  if (cmd == "font") {
    if (chooseStoredFont(*cui, row, font())) apply(row);
  } else if (cmd == "caption") {
    std::string capt = text().toStdString();
    if (auto typed = cui->askText("Caption", "Caption", capt)) capt = *typed;
    setText(QString::fromStdString(capt));
    row.captiono = capt;
    // A caption left blank shows on the open screen but is not stored.
    if (!engine::trim(capt).empty()) apply(row);
  } else if (cmd == "fore colour") {
    pickColor(&LookRow::gforeclr, fromQColor(palette().color(QPalette::WindowText)));
  } else if (cmd == "back colour") {
    pickColor(&LookRow::gbackclr, txt::kFocusBack);
  } else if (cmd == "border") {
    row.border = !row.border;
    apply(row);
  } else if (cmd == "move") {
    // Only the mode is set here; the next left-button drag moves the label, and its release saves
    // the place.
    moving_ = true;
    setCursor(Qt::SizeAllCursor);
  } else if (cmd == "calculator") {
    cui->calculator(0);
  } else {
    handleSharedSetupCommand(ctx, key(), cmd, [this] { initsetup(); });
  }
}

}  // namespace orv::controls

#include "controls/txt.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QClipboard>
#include <QGuiApplication>
#include <QValidator>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>

#include "controls/control_ui.h"
#include "controls/setup_popup.h"
#include "engine/text.h"
#include "lib/amount.h"
#include "lib/date.h"

namespace orv::controls {

namespace {

char typeLetter(txt::Kind kind) {
  switch (kind) {
    case txt::Kind::Text: return 'C';
    case txt::Kind::Number: return 'N';
    case txt::Kind::Date: return 'D';
    case txt::Kind::Logical: return 'L';
  }
  return 'C';
}

}  // namespace

std::string outOfYearMessage(const std::string& dtbegfyr, const std::string& dtendfyr) {
  return "Date is out of Financial year " + c8toc(dtbegfyr) + " To " + c8toc(dtendfyr);
}

// ---- txtbtn

txtbtn::txtbtn(QWidget* parent, const QString& name) : QPushButton("Setup", parent) {
  setObjectName(name);
  setFocusPolicy(Qt::NoFocus);  // skipped by Tab
  setFixedWidth(kWidth);
  setToolTip("Setup");
  setAccessibleName("Setup");
  hide();
}

// A narrow strip: a frame with a short grip in its middle, no caption (a
// caption does not fit its width).
void txtbtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect().adjusted(0, 1, -1, -2);
  const QPalette& pal = palette();
  p.fillRect(r, underMouse() ? pal.color(QPalette::Highlight).lighter(170) : pal.color(QPalette::Button));
  p.setPen(pal.color(QPalette::Mid));
  p.drawRect(r);
  p.setPen(pal.color(QPalette::Dark));
  const int cx = r.center().x();
  for (int y = r.center().y() - 4; y <= r.center().y() + 4; y += 3) p.drawPoint(cx, y);
}

void txtbtn::placeAgainst(const QWidget* control) {
  // A layout may move the box into a group box or page after the strip was
  // made beside it: the strip follows it there, or it would be drawn in the
  // old parent's coordinates, over other controls.
  QWidget* home = control->parentWidget();
  if (home && parentWidget() != home) {
    const bool shown = !isHidden();
    setParent(home);
    if (shown) show();
  }
  move(control->x() + control->width(), control->y() - 1);
  setFixedHeight(control->height() + 2);
  baseleft = x();
}

void txtbtn::enterEvent(QEnterEvent* e) {
  setCursor(Qt::PointingHandCursor);
  QPushButton::enterEvent(e);
}

void txtbtn::leaveEvent(QEvent* e) {
  unsetCursor();
  QPushButton::leaveEvent(e);
}

// ---- txttmr

txttmr::txttmr(QWidget* control, txtbtn* button, const QString& name)
    : QTimer(control), control_(control), button_(button) {
  setObjectName(name);
  setInterval(1);
  connect(this, &QTimer::timeout, this, [this] { follow(QCursor::pos()); });
}

void txttmr::follow(const QPoint& global) {
  QWidget* parent = control_->parentWidget();
  QPoint at = parent ? parent->mapFromGlobal(global) : global;
  control_->move(at.x() - 1, at.y() - 1);
  if (button_) button_->move(control_->x() + control_->width(), control_->y() - 2);
}

// ---- txt

txt::txt(QWidget* parent, const QString& name, Kind kind) : QLineEdit(parent), kind_(kind) {
  setObjectName(name);
  button_ = new txtbtn(parent, name + "btn");
  timer_ = new txttmr(this, button_, name + "tmr");
  connect(button_, &QPushButton::clicked, this, &txt::setupPopup);
  if (kind_ == Kind::Number) {
    setAlignment(Qt::AlignRight);
    setDecimals(decimals_);
  }
}

engine::Value txt::value() const {
  const std::string s = text().toStdString();
  switch (kind_) {
    case Kind::Text: return engine::Value(s);
    case Kind::Number: {
      // Read on its digits and taken at the box's decimals, half away from zero.
      const std::optional<Decimal> d = Decimal::parse(s);
      return engine::Value(d ? d->rounded(decimals_).toNumber() : 0.0);
    }
    case Kind::Date: return engine::Value::date(Date::fromTyped(s).stored());
    case Kind::Logical: {
      std::string t = engine::upperAscii(engine::trim(s));
      return engine::Value(t == "T" || t == ".T." || t == "Y");
    }
  }
  return engine::Value(s);
}

void txt::setValue(const engine::Value& v) {
  switch (kind_) {
    case Kind::Text: setText(QString::fromStdString(v.asText())); break;
    case Kind::Number: setText(QString::number(v.asNumber(), 'f', decimals_)); break;
    case Kind::Date: {
      Date d = Date::fromStored(v.asText());
      setText(d.empty() ? QString() : QString::fromStdString(d.display()));
      break;
    }
    case Kind::Logical: setText(v.asLogical() ? "T" : "F"); break;
  }
}

bool txt::valid() {
  if (kind_ != Kind::Date || !datecheck) return true;
  const data::CompanyGlobals& g = ScreenContext::of(this).company();
  const std::string d = value().asText();
  const std::string stored = d.empty() ? std::string(8, ' ') : d;
  if (stored >= g.dtbegfyr && stored <= g.dtendfyr) return true;
  ScreenContext::of(this).session().ui().message(outOfYearMessage(g.dtbegfyr, g.dtendfyr),
                                                 "ORV:Error", MsgIcon::Stop);
  return false;
}

void txt::init() {
  if (initialised_) return;
  initialised_ = true;
  // A box disabled when its screen is first shown (by design or by the
  // screen's rules) stays disabled through this screen's refreshes. Nothing
  // is written to the shared look store: a rule that disables a box before
  // it is shown must not disable it for good, on every seat. Only the box's
  // own state counts: a box inside a page that is disabled for now (the
  // footer of a document without lines) follows its page when it opens.
  designedDisabled_ = testAttribute(Qt::WA_ForceDisabled);
  initsetup(false);
}

void txt::setColors(int fore, int back) {
  QPalette p = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    if (fore > 0) p.setColor(group, QPalette::Text, toQColor(fore));
    if (back > 0) p.setColor(group, QPalette::Base, toQColor(back));
  }
  setPalette(p);
}

void txt::initsetup(bool startValue) {
  LookRow row = ScreenContext::of(this).looks().load(key());
  applyStoredFont(this, row.fontnm);
  setEnabled(row.objenable && !designedDisabled_);
  setColors(row.lforeclr, row.lbackclr);
  QPalette p = palette();
  if (row.dbackclr > 0) p.setColor(QPalette::Disabled, QPalette::Base, toQColor(row.dbackclr));
  if (row.dforeclr > 0) p.setColor(QPalette::Disabled, QPalette::Text, toQColor(row.dforeclr));
  setPalette(p);
  if (row.owidth > 0) resize(row.owidth, height());
  if (row.oheight > 0) resize(width(), row.oheight);
  if (!startValue) return;
  // The first mode set wins; a logical box is never blanked.
  if (row.blankval) {
    if (kind_ != Kind::Logical) setValue(kind_ == Kind::Number ? engine::Value(0.0)
                                         : kind_ == Kind::Date ? engine::Value::date("")
                                                               : engine::Value(""));
  } else if (row.repatval) {
    switch (kind_) {
      case Kind::Logical: setValue(row.lastvall); break;
      case Kind::Text: setValue(row.lastvalc); break;
      case Kind::Date: setValue(engine::Value::date(row.lastvald)); break;
      case Kind::Number: setValue(row.lastvaln); break;
    }
  } else if (row.defavload) {
    switch (kind_) {
      case Kind::Logical: setValue(row.defavall); break;
      case Kind::Text: setValue(row.defavalc); break;
      case Kind::Date: setValue(engine::Value::date(row.defavald)); break;
      case Kind::Number: setValue(row.defavaln); break;
    }
  }
}

void txt::placeButton() {
  button_->placeAgainst(this);
  button_->setVisible(isVisible());
  timer_->stop();
  timer_->setInterval(1);
}

void txt::refresh() {
  init();
  placeButton();
  initsetup(false);
}

void txt::prepareNewEntry() {
  init();
  initsetup(true);
}

void txt::showEvent(QShowEvent* e) {
  QLineEdit::showEvent(e);
  init();
  placeButton();
}

// The setup button goes with the box wherever a layout puts it.
void txt::hideEvent(QHideEvent* e) {
  QLineEdit::hideEvent(e);
  button_->hide();
}

void txt::moveEvent(QMoveEvent* e) {
  QLineEdit::moveEvent(e);
  if (initialised_ && !timer_->isActive()) button_->placeAgainst(this);
}

void txt::resizeEvent(QResizeEvent* e) {
  QLineEdit::resizeEvent(e);
  if (initialised_ && !timer_->isActive()) button_->placeAgainst(this);
}

namespace {

// Refuses every edit (keys, paste, drop, input methods) whose text would
// take more bytes than the box's field holds, and says so while the user
// edits.
// A number box also stops at its decimals: a digit past them is refused
// (the box's field could not hold it).
class ByteLimit : public QValidator {
 public:
  explicit ByteLimit(txt* box) : QValidator(box), box_(box) {}
  State validate(QString& input, int&) const override {
    if (box_->kind() == txt::Kind::Number) {
      const qsizetype point = input.indexOf('.');
      if (point >= 0 && input.size() - point - 1 > box_->decimals()) return Invalid;
      if (box_->decimals() == 0 && point >= 0) return Invalid;
      if (box_->integerDigits() > 0) {
        const QString whole = point >= 0 ? input.left(point) : input;
        qsizetype digits = 0;
        for (QChar ch : whole) digits += ch.isDigit();
        if (digits > box_->integerDigits()) {
          if (box_->hasFocus()) {
            ScreenContext& ctx = ScreenContext::of(box_);
            if (ControlUi* cui = controlUi(ctx.session())) cui->notice(box_, box_->tooManyDigitsText());
          }
          return Invalid;
        }
      }
    }
    if (box_->maxLength() <= 0 || input.toUtf8().size() <= box_->maxLength()) return Acceptable;
    if (box_->hasFocus()) {
      ScreenContext& ctx = ScreenContext::of(box_);
      if (ControlUi* cui = controlUi(ctx.session())) cui->notice(box_, box_->tooLongText());
    }
    return Invalid;
  }

 private:
  txt* box_;
};

}  // namespace

void txt::setMaxLength(int bytes) {
  maxBytes_ = std::max(0, bytes);
  // The bytes are counted by the validator, which says why it refuses.
  QLineEdit::setMaxLength(32767);
  if (maxBytes_ > 0 && !dynamic_cast<const ByteLimit*>(validator())) setValidator(new ByteLimit(this));
}

void txt::setDecimals(int decimals) {
  decimals_ = std::max(0, decimals);
  if (kind_ == Kind::Number && !dynamic_cast<const ByteLimit*>(validator())) setValidator(new ByteLimit(this));
}

void txt::setIntegerDigits(int digits) {
  integerDigits_ = std::max(0, digits);
  if (kind_ == Kind::Number && !dynamic_cast<const ByteLimit*>(validator())) setValidator(new ByteLimit(this));
}

std::string txt::tooManyDigitsText() const {
  return "Too many digits: at most " + std::to_string(integerDigits_) + " before the point";
}

std::string txt::tooLongText() const {
  return "Too long: at most " + std::to_string(maxBytes_) + " bytes";
}

void txt::storeValue(LookRow& row, bool asDefault) const {
  const engine::Value v = value();
  const std::string letter(1, typeLetter(kind_));
  (asDefault ? row.defavalt : row.lastvalt) = letter;
  switch (kind_) {
    case Kind::Logical: (asDefault ? row.defavall : row.lastvall) = v.asLogical(); break;
    case Kind::Text: (asDefault ? row.defavalc : row.lastvalc) = v.asText(); break;
    case Kind::Date: (asDefault ? row.defavald : row.lastvald) = v.asText(); break;
    case Kind::Number: (asDefault ? row.defavaln : row.lastvaln) = v.asNumber(); break;
  }
}

void txt::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  init();
  if (refusing_ || sizing_) return;
  LookRow row = ScreenContext::of(this).looks().load(key());
  setColors(row.gforeclr, row.gbackclr > 0 ? row.gbackclr : kFocusBack);
  selectAll();
  if (gotevent) gotevent();
}

void txt::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (refusing_ || sizing_) return;
  if (!valid()) {
    // The value is refused: the focus goes back into the box.
    refusing_ = true;
    QTimer::singleShot(0, this, [this] {
      setFocus();
      refusing_ = false;
    });
    return;
  }
  // A date typed as digits ("010426") is shown as the day it names.
  if (kind_ == Kind::Date) {
    const Date typed = Date::fromTyped(text().toStdString());
    if (!typed.empty() && text().toStdString() != typed.display()) setText(QString::fromStdString(typed.display()));
  }
  LookStore& looks = ScreenContext::of(this).looks();
  LookRow row = looks.load(key());
  setColors(row.lforeclr, row.lbackclr > 0 ? row.lbackclr : kWhite);
  if (row.repatval) {
    const engine::Value v = value();
    switch (kind_) {
      case Kind::Logical: row.lastvall = v.asLogical(); break;
      case Kind::Text: row.lastvalc = v.asText(); break;
      case Kind::Date: row.lastvald = v.asText(); break;
      case Kind::Number: row.lastvaln = v.asNumber(); break;
    }
  }
  looks.save(key(), row);
  if (lostevent) lostevent();
}

void txt::keyPressEvent(QKeyEvent* e) {
  if (sizing_) {
    QSize s = size();
    switch (e->key()) {
      case Qt::Key_Right: s.rwidth() += 1; break;
      case Qt::Key_Down: s.rheight() += 1; break;
      case Qt::Key_Left: if (s.width() > 4) s.rwidth() -= 1; break;
      case Qt::Key_Up: if (s.height() > 5) s.rheight() -= 1; break;
      case Qt::Key_Return:
      case Qt::Key_Enter: endSizing(); return;
      default: return;  // every other key, Escape included, does nothing
    }
    resize(s);
    button_->placeAgainst(this);
    return;
  }
  if (e->key() == Qt::Key_F11 && (e->modifiers() & Qt::ControlModifier)) {
    if (ControlUi* cui = controlUi(ScreenContext::of(this).session()))
      cui->calculator(kind_ == Kind::Number ? value().asNumber() : 0);
  }
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Tab) &&
      !valid())
    return;
  // Enter leaves the box for the next control, as Tab does; it never
  // presses the screen's default button.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier)) {
    emit returnPressed();
    e->accept();
    focusNextChild();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void txt::mousePressEvent(QMouseEvent* e) {
  QLineEdit::mousePressEvent(e);
  placeButton();
  LookStore& looks = ScreenContext::of(this).looks();
  LookRow row = looks.load(key());
  row.leftpos = x();
  row.toppos = y();
  looks.save(key(), row);
}

void txt::enterEvent(QEnterEvent* e) {
  setFrame(false);
  QLineEdit::enterEvent(e);
}

void txt::leaveEvent(QEvent* e) {
  setFrame(true);
  QLineEdit::leaveEvent(e);
}

void txt::pickColor(int LookRow::*field, int preset) {
  ScreenContext& ctx = ScreenContext::of(this);
  ControlUi* cui = controlUi(ctx.session());
  LookRow row = ctx.looks().load(key());
  std::optional<int> chosen = cui->chooseColor(row.*field > 0 ? row.*field : preset);
  // Black (0) cannot be stored: 0 means no colour.
  if (!chosen || *chosen <= 0) return;
  row.*field = *chosen;
  ctx.looks().save(key(), row);
  initsetup(false);
}

void txt::startSizing() {
  sizingWasEnabled_ = isEnabled();
  sizingWasReadOnly_ = isReadOnly();
  setEnabled(true);
  setReadOnly(true);
  sizing_ = true;
  setFocus();
}

void txt::endSizing() {
  sizing_ = false;
  LookStore& looks = ScreenContext::of(this).looks();
  LookRow row = looks.load(key());
  row.owidth = width();
  row.oheight = height();
  looks.save(key(), row);
  initsetup(false);
  setReadOnly(sizingWasReadOnly_);
  setEnabled(sizingWasEnabled_);
}

void txt::setupPopup() {
  ScreenContext& ctx = ScreenContext::of(this);
  ControlUi* cui = controlUi(ctx.session());
  if (!cui) return;
  LookStore& looks = ctx.looks();
  LookRow row = looks.load(key());
  const int presentFore = fromQColor(palette().color(QPalette::Active, QPalette::Text));
  const int disabledFore = fromQColor(palette().color(QPalette::Disabled, QPalette::Text));
  std::vector<PopupBar> bars = {
      {"Font"}, {""}, {"Enable", row.objenable}, {"Disable", !row.objenable}, {""},
      {"Fore Colour(Focus Gained)"}, {"Back Colour(Focus Gained)"}, {"Fore Colour(Focus Lost)"},
      {"Back Colour(Focus Lost)"}, {"Fore Colour(Disabled)"}, {"Back Colour(Disabled)"}, {""},
      {"Move"}, {"Height/Width"}, {""},
      {"Set as Default Value", row.defavload}, {"Repeat Last Value ", row.repatval},
      {"Always Blank", row.blankval}, {""}, {"Calculator"}, {""},
      {"Set Looking For All (This Screen)"}, {"Set Looking For All (This Firm)"},
      {"Set Default Setting"}};
  std::optional<std::string> chosen = runSetupPopup(ctx, *cui, bars);
  if (!chosen) return;
  const std::string& cmd = *chosen;
  // What changes every user's screen needs the right first.
  if (!lookRightGranted(ctx, cmd)) return;
  auto apply = [&](LookRow& r) {
    looks.save(key(), r);
    initsetup(false);
  };
  if (cmd == "font") {
    if (chooseStoredFont(*cui, row, font())) apply(row);
  } else if (cmd == "enable" || cmd == "disable") {
    row.objenable = cmd == "enable";
    if (row.objenable) designedDisabled_ = false;  // the user asked for this box enabled
    apply(row);
  } else if (cmd == "fore colour(focus gained)") {
    pickColor(&LookRow::gforeclr, presentFore);
  } else if (cmd == "back colour(focus gained)") {
    pickColor(&LookRow::gbackclr, kFocusBack);
  } else if (cmd == "fore colour(focus lost)") {
    pickColor(&LookRow::lforeclr, presentFore);
  } else if (cmd == "back colour(focus lost)") {
    pickColor(&LookRow::lbackclr, kWhite);
  } else if (cmd == "fore colour(disabled)") {
    pickColor(&LookRow::dforeclr, disabledFore);
  } else if (cmd == "back colour(disabled)") {
    pickColor(&LookRow::dbackclr, kWhite);
  } else if (cmd == "height/width") {
    startSizing();
  } else if (cmd == "set as default value") {
    row.defavload = !row.defavload;
    storeValue(row, true);
    apply(row);
  } else if (cmd == "repeat last value") {
    row.repatval = !row.repatval;
    storeValue(row, false);
    apply(row);
  } else if (cmd == "always blank") {
    row.blankval = !row.blankval;
    apply(row);
  } else if (cmd == "calculator") {
    cui->calculator(kind_ == Kind::Number ? value().asNumber() : 0);
  } else {
    handleSharedSetupCommand(ctx, key(), cmd, [this] { initsetup(false); });
  }
  // "Move" does nothing for a text box.
}

}  // namespace orv::controls

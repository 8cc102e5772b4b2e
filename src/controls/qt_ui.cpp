#include "controls/qt_ui.h"

#include "controls/lblcaption.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QCursor>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <cctype>

namespace orv::controls {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The tool-tip window of the working indicator: no frame, never the focus,
// centred over `over` (else the screen).
QWidget* noteWindow(const char* name, const QString& text, const QWidget* over) {
  auto* w = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
  w->setObjectName(name);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  w->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(w);
  auto* label = new QLabel(text, w);
  label->setMargin(12);
  layout->addWidget(label);
  w->setStyleSheet(QString("QWidget#%1 { background: #fcfaa7; border: 1px solid #808080; }").arg(name));
  w->adjustSize();
  QRect area = over != nullptr ? over->window()->frameGeometry() : QRect();
  if (!area.isValid())
    if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
  w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
  return w;
}


// The wait window: closes after its time or at the first key or click.
class WaitWindow : public QDialog {
 public:
  WaitWindow(QWidget* parent, const QString& text, int ms)
      : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("orvwait");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setMargin(12);
    layout->addWidget(label);
    setModal(true);
    if (ms > 0) QTimer::singleShot(ms, this, [this] { done(0); });
  }

 protected:
  void keyPressEvent(QKeyEvent*) override { done(1); }
  void mousePressEvent(QMouseEvent*) override { done(1); }
};

// The window of a long piece of work: its text and Cancel; it closes by
// itself when the work ends (polled every 20 ms). Esc is Cancel.
class WorkWindow : public QDialog {
 public:
  WorkWindow(QWidget* parent, const QString& text, const std::function<bool()>& running)
      : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), running_(running) {
    setObjectName("orvworkwait");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setMargin(12);
    layout->addWidget(label);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cmdcancel");
    cancel->setDefault(true);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
    setModal(true);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
      if (!running_()) done(1);
    });
    timer->start(20);
  }

 private:
  std::function<bool()> running_;
};

// A small arithmetic reader for the calculator: + - * / and brackets.
class Expression {
 public:
  explicit Expression(std::string text) : s_(std::move(text)) {}
  std::optional<double> value() {
    double v = sum();
    skip();
    if (!ok_ || i_ != s_.size()) return std::nullopt;
    return v;
  }

 private:
  void skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  double sum() {
    double v = product();
    for (skip(); ok_ && i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-'); skip()) {
      char op = s_[i_++];
      double r = product();
      v = op == '+' ? v + r : v - r;
    }
    return v;
  }
  double product() {
    double v = factor();
    for (skip(); ok_ && i_ < s_.size() && (s_[i_] == '*' || s_[i_] == '/'); skip()) {
      char op = s_[i_++];
      double r = factor();
      if (op == '/' && r == 0) ok_ = false;
      v = op == '*' ? v * r : (r != 0 ? v / r : 0);
    }
    return v;
  }
  double factor() {
    skip();
    if (i_ < s_.size() && s_[i_] == '-') {
      ++i_;
      return -factor();
    }
    if (i_ < s_.size() && s_[i_] == '(') {
      ++i_;
      double v = sum();
      skip();
      if (i_ < s_.size() && s_[i_] == ')') ++i_;
      else ok_ = false;
      return v;
    }
    size_t used = 0;
    double v = 0;
    try {
      v = std::stod(s_.substr(i_), &used);
    } catch (...) {
      ok_ = false;
    }
    i_ += used;
    return v;
  }
  std::string s_;
  size_t i_ = 0;
  bool ok_ = true;
};

}  // namespace

// While a dialog of the Ui is up, the working indicator steps aside.
class BusyPause {
 public:
  explicit BusyPause(QtUi& ui) : ui_(ui), paused_(ui.busyWindow_ != nullptr) {
    if (paused_) ui_.hideBusy();
  }
  ~BusyPause() {
    if (paused_ && ui_.busyDepth_ > 0) ui_.showBusy();
  }
  BusyPause(const BusyPause&) = delete;
  BusyPause& operator=(const BusyPause&) = delete;

 private:
  QtUi& ui_;
  bool paused_;
};

QtUi::QtUi(QWidget* parent) : parent_(parent) {}
QtUi::~QtUi() {
  delete busyWindow_;
  busyWindow_ = nullptr;
  delete openingWindow_;  // its destroyed hook clears the pointer and the pointer shape
  updateCursor();
}

// One override of the pointer for both notes: the hourglass while the
// program works, the busy arrow while another program opens.
void QtUi::updateCursor() {
  const bool want = busyWindow_ != nullptr || openingWindow_;
  const Qt::CursorShape shape = busyWindow_ != nullptr ? Qt::WaitCursor : Qt::BusyCursor;
  if (want && !cursorSet_) QApplication::setOverrideCursor(shape);
  else if (want) QApplication::changeOverrideCursor(shape);
  else if (cursorSet_) QApplication::restoreOverrideCursor();
  cursorSet_ = want;
}

void QtUi::busy(const std::string& text) {
  if (busyDepth_++ > 0) return;
  busyText_ = text;
  showBusy();
}

void QtUi::idle() {
  if (busyDepth_ <= 0) return;
  if (--busyDepth_ == 0 && busyWindow_ != nullptr) hideBusy();
}

void QtUi::showBusy() {
  // A tool tip window: no window manager frame, and it never takes the
  // focus (a control losing it would act as if the user had left it).
  QWidget* w = noteWindow("orvbusy", q(busyText_), dialogParent());
  w->show();
  w->raise();
  w->repaint();
  busyWindow_ = w;
  updateCursor();
  // The window and the pointer reach the screen before the work holds the
  // event loop (the window server maps the window and asks for its picture
  // a moment after show): up to a fifth of a second for that. The user's
  // keys and clicks wait for the work.
  QElapsedTimer clock;
  clock.start();
  do {
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    if (w->windowHandle() != nullptr && w->windowHandle()->isExposed()) {
      w->repaint();
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      break;
    }
  } while (clock.elapsed() < 200);
}

void QtUi::hideBusy() {
  if (busyWindow_ != nullptr) {
    busyWindow_->close();
    busyWindow_ = nullptr;
  }
  updateCursor();
}

// Over the screen the user works in: the top modal screen, else the active
// window, else the window given. A message parented to a window lying
// beneath the open screen would show behind it, out of reach.
QWidget* QtUi::dialogParent() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return parent_;
}

MsgAnswer QtUi::message(const std::string& text, const std::string& title, MsgIcon icon,
                        MsgButtons buttons, int defaultButton) {
  BusyPause pause(*this);
  QMessageBox box(dialogParent());
  box.setText(q(text));
  box.setWindowTitle(q(title));
  switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
  }
  std::vector<std::pair<QMessageBox::StandardButton, MsgAnswer>> order;
  using B = QMessageBox;
  switch (buttons) {
    case MsgButtons::Ok: order = {{B::Ok, MsgAnswer::Ok}}; break;
    case MsgButtons::OkCancel: order = {{B::Ok, MsgAnswer::Ok}, {B::Cancel, MsgAnswer::Cancel}}; break;
    case MsgButtons::AbortRetryIgnore:
      order = {{B::Abort, MsgAnswer::Abort}, {B::Retry, MsgAnswer::Retry}, {B::Ignore, MsgAnswer::Ignore}};
      break;
    case MsgButtons::YesNoCancel:
      order = {{B::Yes, MsgAnswer::Yes}, {B::No, MsgAnswer::No}, {B::Cancel, MsgAnswer::Cancel}};
      break;
    case MsgButtons::YesNo: order = {{B::Yes, MsgAnswer::Yes}, {B::No, MsgAnswer::No}}; break;
    case MsgButtons::RetryCancel:
      order = {{B::Retry, MsgAnswer::Retry}, {B::Cancel, MsgAnswer::Cancel}};
      break;
  }
  QMessageBox::StandardButtons all;
  for (auto& [b, a] : order) all |= b;
  box.setStandardButtons(all);
  int index = std::clamp(defaultButton, 1, static_cast<int>(order.size())) - 1;
  box.setDefaultButton(order[index].first);
  box.exec();
  QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
  for (auto& [b, a] : order)
    if (b == pressed) return a;
  // Closed with Esc or the window's close box: Cancel or No where the box has one.
  for (auto& [b, a] : order)
    if (a == MsgAnswer::Cancel) return a;
  for (auto& [b, a] : order)
    if (a == MsgAnswer::No) return a;
  return order.front().second;
}

bool QtUi::question(const std::string& text, const std::string& title, bool preselectedYes) {
  return message(text, title, MsgIcon::Question, MsgButtons::YesNo, preselectedYes ? 1 : 2) ==
         MsgAnswer::Yes;
}

bool QtUi::wait(const std::string& text, double seconds) {
  BusyPause pause(*this);
  WaitWindow w(dialogParent(), q(text), static_cast<int>(seconds * 1000));
  return w.exec() == 1;
}

bool QtUi::waitWhile(const std::string& text, const std::function<bool()>& running) {
  if (!running()) return true;
  BusyPause pause(*this);
  WorkWindow w(dialogParent(), q(text), running);
  return w.exec() == 1;
}

std::optional<std::string> QtUi::chooseFile(const FileChoice& choice) {
  BusyPause pause(*this);
  QStringList patterns;
  for (const std::string& ext : choice.extensions) patterns << "*." + q(ext);
  QString filter = patterns.isEmpty() ? QString() : patterns.join(' ');
  QString file = choice.save
                     ? QFileDialog::getSaveFileName(dialogParent(), q(choice.title), q(choice.folder), filter)
                     : QFileDialog::getOpenFileName(dialogParent(), q(choice.title), q(choice.folder), filter);
  if (file.isEmpty()) return std::nullopt;
  return file.toStdString();
}

void QtUi::openDocument(const std::string& path) {
  const bool handed = launcher_ ? launcher_(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(q(path)));
  if (!handed || openingMs <= 0) return;
  // The other program shows in a moment: till then the screen says so,
  // without holding the user (the busy-with-arrow pointer, no modal loop).
  if (openingWindow_) openingWindow_->close();
  QWidget* w = noteWindow("orvopening", "Opening the document ...", dialogParent());
  openingWindow_ = w;
  QObject::connect(w, &QObject::destroyed, [this, w] {
    if (openingWindow_ == w) openingWindow_ = nullptr;
    updateCursor();
  });
  QTimer::singleShot(openingMs, w, [w] { w->close(); });
  // The other program's window took the keyboard: it is there.
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, w, [w](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) w->close();
  });
  w->show();
  updateCursor();
}

// Popups are modal menus that close themselves once a bar is chosen.
void QtUi::releasePopup(const std::string&) {}

ScreenPoint QtUi::pointer() {
  QFontMetrics fm(QFont("Arial", 9));
  QPoint at = QCursor::pos();
  QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) screen = QGuiApplication::primaryScreen();
  QRect area = screen ? screen->geometry() : QRect(0, 0, 800, 600);
  int cw = std::max(1, fm.averageCharWidth()), ch = std::max(1, fm.height());
  return {at.y() / ch, at.x() / cw, area.height() / ch, area.width() / cw};
}

std::optional<FontChoice> QtUi::chooseFont(const FontChoice& current) {
  QFont start(q(current.name), current.size > 0 ? current.size : 9);
  start.setBold(current.bold);
  start.setItalic(current.italic);
  bool ok = false;
  QFont f = QFontDialog::getFont(&ok, start, dialogParent());
  if (!ok) return std::nullopt;
  return FontChoice{f.family().toStdString(), f.pointSize(), f.bold(), f.italic()};
}

std::optional<int> QtUi::chooseColor(int current) {
  QColor c = QColorDialog::getColor(QColor(redOf(current), greenOf(current), blueOf(current)),
                                    dialogParent());
  if (!c.isValid()) return std::nullopt;
  return rgbValue(c.red(), c.green(), c.blue());
}

std::optional<std::string> QtUi::askText(const std::string& prompt, const std::string& title,
                                         const std::string& current) {
  lblcaption dialog(dialogParent(), q(current), q(prompt), q(title));
  dialog.exec();
  if (!dialog.capt()) return std::nullopt;
  return dialog.capt()->toStdString();
}

std::optional<std::string> QtUi::choosePopupBar(const std::string& name,
                                                const std::vector<PopupBar>& bars) {
  QMenu menu(dialogParent());
  menu.setObjectName(q(name));
  menu.setFont(QFont("Arial", 9));
  for (const PopupBar& bar : bars) {
    if (bar.prompt.empty()) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(q(bar.prompt));
    a->setCheckable(true);
    a->setChecked(bar.ticked);
  }
  // QMenu::exec keeps the menu inside the screen by itself.
  QAction* chosen = menu.exec(QCursor::pos());
  if (!chosen) return std::nullopt;
  return chosen->text().toStdString();
}

std::optional<double> QtUi::calculator(double start) {
  QDialog dialog(dialogParent());
  dialog.setWindowTitle("Calculator");
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new QLineEdit(QString::number(start, 'g', 15), &dialog);
  auto* result = new QLabel(&dialog);
  auto* keys = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(edit);
  layout->addWidget(result);
  layout->addWidget(keys);
  QObject::connect(edit, &QLineEdit::textChanged, &dialog, [edit, result] {
    auto v = Expression(edit->text().toStdString()).value();
    result->setText(v ? QString::number(*v, 'f', 4) : QString());
  });
  QObject::connect(keys, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(keys, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return Expression(edit->text().toStdString()).value();
}

void QtUi::notice(QWidget* near, const std::string& text, double seconds) {
  const QPoint at = near ? near->mapToGlobal(QPoint(0, near->height())) : QCursor::pos();
  QToolTip::showText(at, q(text), near, QRect(), static_cast<int>(seconds * 1000));
}

}  // namespace orv::controls

#include "controls/dropdownlst.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QGuiApplication>

#include "controls/control_ui.h"
#include "controls/masters.h"
#include "engine/path.h"
#include "engine/text.h"

namespace orv::controls {

namespace {

std::string keyText(std::string_view s) { return engine::upperAscii(engine::trimRight(s)); }


}  // namespace

dropdownlst::dropdownlst(QWidget* parent, const QString& name) : QWidget(parent) {
  setObjectName(name);
  Text1 = new QLineEdit(this);
  Text1->setObjectName("Text1");
  downbtn = new QToolButton(this);
  downbtn->setObjectName("downbtn");
  downbtn->setArrowType(Qt::DownArrow);
  downbtn->setFocusPolicy(Qt::NoFocus);
  List1 = new lst(this, "List1");
  List1->hide();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setFocusProxy(Text1);
  Text1->installEventFilter(this);
  List1->installEventFilter(this);
  connect(downbtn, &QToolButton::clicked, this, [this] { Text1->setFocus(); gotevent(); });
  connect(List1, &QTreeWidget::currentItemChanged, this, [this] { interactiveChange(); });
  connect(List1, &QTreeWidget::itemClicked, this, [this] { interactiveChange(); });
  resize(200, boxHeight());
}

// The list's cursor is dropped with the control (the session outlives it);
// a list that pops up on the window goes with the control too.
dropdownlst::~dropdownlst() {
  if (List1 && List1->parentWidget() != this) delete List1.data();
  if (session_ && !ialias.empty()) session_->workspace().close(std::string_view(ialias));
}

engine::Table* dropdownlst::cursor() const {
  if (ialias.empty()) return nullptr;
  return ScreenContext::of(this).session().workspace().byAlias(ialias);
}

void dropdownlst::init() {
  if (initialised_) return;
  initialised_ = true;
  ScreenContext::of(this).looks().load(key());
  if (dispvalue.empty()) dispvalue = iorder;
  origtop = y();
  if (inlineList()) setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  updateGeometry();
  collapse();
  if (initproc) initproc();
}

void dropdownlst::setSourcetype(int type) {
  sourcetype_ = type;
  init();
  load();
}

void dropdownlst::load() {
  recnos_.clear();
  codes_.clear();
  names_.clear();
  if (multisele) nextfocus.clear();
  if (!source) {
    List1->clear();
    return;
  }
  ScreenContext& ctx = ScreenContext::of(this);
  engine::Workspace& ws = ctx.session().workspace();
  const int previous = ws.current();
  const int area = ialias.empty() ? 0 : ws.areaOf(ialias);
  session_ = &ctx.session();
  std::unique_ptr<engine::Cursor> rows = source(ctx.session());
  engine::Table* c = rows.get();
  if (!ialias.empty()) {
    ws.place(std::move(rows), ialias, area);
    c = ws.byAlias(ialias);
  }
  // The box shows, and typing finds, the display field (the order field
  // when the list names none).
  const int codeField = c->fieldIndex(codevalue), nameField = c->fieldIndex(dispvalue.empty() ? iorder : dispvalue);
  for (c->goTop(); !c->eof(); c->skip()) {
    recnos_.push_back(c->recno());
    engine::Record r = c->record();
    codes_.push_back(codeField >= 0 ? r.text(codeField) : std::string());
    names_.push_back(nameField >= 0 ? r.text(nameField) : std::string());
  }
  // A multiple-choice list shows this control's own ticks.
  if (multisele && c->fieldIndex("tik") >= 0) {
    for (size_t i = 0; i < recnos_.size(); ++i) {
      c->go(recnos_[i]);
      c->replace("tik", engine::Value(ticked(codes_[i]) ? "#" : ""));
    }
    c->goTop();
  }
  std::vector<std::string> shown;
  const int n = std::max(1, cols);
  for (int i = 0; i < n && i < static_cast<int>(c->fields().size()); ++i)
    shown.push_back(c->fields()[static_cast<size_t>(i)].name);
  List1->setRows(*c, shown);
  List1->setColumnWidths(colwidth);
  if (ialias.empty()) rows.reset();
  ws.select(previous);
  // The list shows the present choice again, if it still holds it.
  if (codesele) {
    const int row = findCode(selevalinternal_);
    if (row >= 0 || !notFound_) setCurrent(row, false);
  }
}

std::string dropdownlst::codeAt(int row) const {
  return row >= 0 && row < static_cast<int>(codes_.size()) ? codes_[static_cast<size_t>(row)]
                                                            : std::string();
}

int dropdownlst::findCode(const std::string& code) const {
  const std::string want = keyText(code);
  for (size_t i = 0; i < codes_.size(); ++i)
    if (keyText(codes_[i]) == want) return static_cast<int>(i);
  return -1;
}

int dropdownlst::findPrefix(const std::string& prefix) const {
  const std::string want = engine::upperAscii(prefix);
  for (size_t i = 0; i < names_.size(); ++i)
    if (engine::upperAscii(names_[i]).rfind(want, 0) == 0) return static_cast<int>(i);
  return -1;
}

void dropdownlst::setCurrent(int row, bool byUser) {
  {
    const QSignalBlocker block(List1);
    List1->setCurrentRowIndex(row);
  }
  if (engine::Table* c = cursor()) {
    if (row >= 0 && row < static_cast<int>(recnos_.size())) {
      c->go(recnos_[static_cast<size_t>(row)]);
    } else {
      c->goBottom();
      if (!c->eof()) c->skip();
    }
  }
  if (byUser) {
    interactiveChange();
  } else if (interchange) {
    interchange();
  }
}

void dropdownlst::interactiveChange() {
  const int row = List1->currentRowIndex();
  if (engine::Table* c = cursor(); c && row >= 0 && row < static_cast<int>(recnos_.size()))
    c->go(recnos_[static_cast<size_t>(row)]);
  if (codesele && !ialias.empty() && row >= 0) {
    selevalinternal_ = codeAt(row);
    notFound_ = false;
  }
  // A hook that reads seleval() comes back here; it runs once per change.
  if (interchange && !inInterchange_) {
    inInterchange_ = true;
    struct Done {
      bool& running;
      ~Done() { running = false; }
    } done{inInterchange_};
    interchange();
  }
}

void dropdownlst::showRow() {
  const int row = List1->currentRowIndex();
  if (row >= 0) {
    Text1->setText(QString::fromStdString(
        std::string(engine::trimRight(names_[static_cast<size_t>(row)]))));
    Text1->setCursorPosition(0);  // the name from its start
  }
}

std::string dropdownlst::seleval() {
  interactiveChange();
  return selevalinternal_;
}

void dropdownlst::choose(const std::string& code, bool fallback) {
  init();
  assigned_ = true;
  selevalinternal_ = code;
  notFound_ = false;
  if (!codesele) return;
  // Assigning a code leaves the list's cursor selected, as screens expect.
  if (cursor()) ScreenContext::of(this).session().workspace().select(std::string_view(ialias));
  int row = findCode(code);
  if (row < 0 && fallback) {
    const std::string last(
        engine::trim(ScreenContext::of(this).looks().load(key()).lastvalc));
    row = findCode(last);
    if (row >= 0) {
      selevalinternal_ = last;
    } else {
      row = codes_.empty() ? -1 : 0;
      selevalinternal_ = codeAt(row);
    }
  }
  if (row < 0 && !fallback) {
    // Showing or editing a row whose code the list does not hold: the code
    // stays the value, shown as not found.
    notFound_ = true;
    setCurrent(-1, false);
    const std::string shown(engine::trim(code));
    Text1->setText(shown.empty() ? QString() : QString::fromStdString(shown) + " (Not Found)");
    return;
  }
  setCurrent(row, false);
  showRow();
}

void dropdownlst::setSeleval(const std::string& code) {
  newEntry_ = false;
  choose(code, false);
}

void dropdownlst::setSelevalNew(const std::string& code) {
  newEntry_ = true;
  choose(code, true);
}

void dropdownlst::prepareNewEntry() { setSelevalNew(selevalinternal_); }

void dropdownlst::refresh() {
  init();
  if (Refresh) Refresh();
  load();
}

int dropdownlst::boxHeight() const {
  return std::max(24, Text1 ? Text1->sizeHint().height() + 2 : 24);
}

int dropdownlst::rowHeight() const {
  int h = List1 && List1->rowCount() > 0 ? List1->sizeHintForRow(0) : -1;
  if (h <= 0) h = fontMetrics().height() + 4;
  return h;
}

QSize dropdownlst::sizeHint() const {
  const int w = lostwidth > 0 ? lostwidth : 200;
  if (inlineList()) return {w, expanded_ && getheight > 0 ? getheight : lostheight};
  return {w, boxHeight()};
}

QSize dropdownlst::minimumSizeHint() const {
  const int w = std::min(lostwidth > 0 ? lostwidth : 80, 80);
  if (inlineList()) return {w, lostheight};
  return {w, boxHeight()};
}

int dropdownlst::visibleRows() const {
  if (!List1 || !List1->isVisible()) return 0;
  QWidget* viewport = List1->viewport();
  QRect shown(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
  // What the window and the screen leave of it.
  if (QWidget* w = List1->window(); w != List1.data())
    shown &= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  if (QScreen* sc = screen()) shown &= sc->geometry();
  if (!shown.isValid()) return 0;
  return shown.height() / rowHeight();
}

// Where the open list goes: on the screen's window, below the box, or
// above it when there is not room below; when the window has not room for
// kMinRows rows either way (a small fixed screen), in a frameless window
// of its own over the screen, placed the same way within the screen.
void dropdownlst::placeList() {
  if (!List1) return;
  if (inlineList()) {
    if (List1->parentWidget() != this || List1->isWindow()) List1->setParent(this);
    const int h = height() - boxHeight();
    if (h > 0) List1->setGeometry(1, boxHeight(), std::max(1, width() - 2), h);
    return;
  }
  QWidget* host = window();
  const int header = List1->isHeaderHidden() ? 0 : List1->header()->sizeHint().height();
  const int frame = 2 * std::max(1, List1->frameWidth()) + header + 2;
  const int rows = getheight > boxHeight()
                       ? std::max(kMinRows, (getheight - boxHeight() - frame) / rowHeight())
                       : 10;
  const int want = rows * rowHeight() + frame;
  const int minimum = kMinRows * rowHeight() + frame;
  // Room within the window, and within the screen.
  const QPoint atHost = mapTo(host, QPoint(0, 0));
  const int belowHost = host->height() - (atHost.y() + height()), aboveHost = atHost.y();
  const bool onWindow = belowHost >= minimum || aboveHost >= minimum;
  QRect area(QPoint(0, 0), host->size());
  QPoint at = atHost;
  if (!onWindow) {
    QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
    area = sc ? sc->availableGeometry() : QRect(0, 0, 1366, 768);
    at = mapToGlobal(QPoint(0, 0));
  }
  const bool shown = List1->isVisible();
  if (onWindow && (List1->parentWidget() != host || List1->isWindow())) {
    List1->setParent(host);
    List1->setFrameShape(QFrame::Box);
    // Right after the box in the tab order, so Down and Tab from the box
    // reach it while it is open (hidden, Tab passes it by).
    QWidget::setTabOrder(Text1, List1);
  } else if (!onWindow && !List1->isWindow()) {
    List1->setParent(host, Qt::Tool | Qt::FramelessWindowHint);
    List1->setFrameShape(QFrame::Box);
  }
  const int below = area.bottom() + 1 - (at.y() + height()), above = at.y() - area.top();
  const int w = std::min(std::max(width(), getwidth), area.width());
  const int x = std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - w));
  int top, h;
  if (below >= want || below >= above || below >= minimum) {
    h = std::min(want, below);
    top = at.y() + height();
  } else {
    h = std::min(want, above);
    top = at.y() - h;
  }
  List1->setGeometry(x, top, w, h);
  List1->setVisible(shown);
  List1->raise();
}

void dropdownlst::gotevent() {
  init();
  expanded_ = true;
  raise();
  if (inlineList()) {
    setFixedHeight(getheight > 0 ? getheight : lostheight);
    if (getwidth > 0) setFixedWidth(getwidth);
  }
  placeList();
  if (List1) {
    List1->show();
    List1->raise();
    if (QTreeWidgetItem* item = List1->currentItem()) List1->scrollToItem(item);
  }
  Text1->setEnabled(true);
  downbtn->setEnabled(false);
}

void dropdownlst::collapse() {
  if (inlineList()) {
    setFixedHeight(lostheight);
    if (lostwidth > 0) setFixedWidth(lostwidth);
    placeList();
    if (List1) List1->show();
  } else {
    if (lostwidth > 0) setFixedWidth(lostwidth);
    if (List1) List1->hide();
  }
  Text1->setEnabled(true);
  downbtn->setEnabled(true);
}

void dropdownlst::lostevent() {
  if (keyprs) return;  // a master screen opened by F2/F3 keeps the list open
  expanded_ = false;
  if (!ialias.empty() && codesele) {
    const int row = List1->currentRowIndex();
    if (row >= 0) {
      const std::string code = codeAt(row);
      // Only a new entry's choice becomes the last choice of the control.
      if (newEntry_) {
        LookStore& looks = ScreenContext::of(this).looks();
        LookRow r = looks.load(key());
        r.lastvalc = code;
        looks.save(key(), r);
      }
      selevalinternal_ = code;
      notFound_ = false;
      showRow();
    }
  }
  collapse();
}

// The ticks are the seat's own: kept in the control and shown in its own
// cursor's `tik` column, never written to the master or document table,
// which other seats share.
void dropdownlst::multiseleevt(bool all) {
  if (!cursor() || tikfile.empty()) return;
  if (all) {
    if (tikall) ticked_.clear();
    else for (const std::string& code : codes_) ticked_.insert(keyText(code));
    tikall = !tikall;
  } else {
    const int row = List1->currentRowIndex();
    if (row < 0) return;
    const std::string code = keyText(codeAt(row));
    if (!ticked_.erase(code)) ticked_.insert(code);
  }
  refresh();
}

bool dropdownlst::ticked(const std::string& code) const { return ticked_.count(keyText(code)) > 0; }

std::vector<std::string> dropdownlst::tickedCodes() const {
  std::vector<std::string> out;
  for (const std::string& code : codes_)
    if (ticked(code) && std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
  return out;
}

void dropdownlst::invokeMaster(bool add, bool fromList) {
  ScreenContext& ctx = ScreenContext::of(this);
  MasterHandover& h = ctx.handover();
  keyprs = true;
  if (!ialias.empty()) ctx.session().workspace().select(std::string_view(ialias));
  h.invkalias = invokealias;
  h.prdcode21 = prdcode;
  h.frmmaster = false;
  h.code21 = add ? ",,," : seleval();
  // F3 on a blank choice adds a record: it needs the right to add.
  if (!add && engine::trim(h.code21).empty()) {
    add = true;
    h.code21 = ",,,";
  }
  h.addmode = add;
  masters(ctx.session(), ctx.company(), h);
  (fromList ? static_cast<QWidget*>(List1) : Text1)->setFocus();
  setSourcetype(sourcetype_);
  if (h.code21 != ",,,") {
    if (newEntry_) setSelevalNew(h.code21);
    else setSeleval(h.code21);
  }
  keyprs = false;
}

bool dropdownlst::textKey(QKeyEvent* k) {
  const bool master = invokemaster && codesele && !engine::trim(invokealias).empty();
  const bool ticking = multisele && !tikfile.empty();
  switch (k->key()) {
    case Qt::Key_Space:
      // A ticking list ticks from its box too, as from its open list: the
      // row under the cursor; the blank is not typed into the search.
      if (!ticking) break;
      multiseleevt(false);
      return true;
    case Qt::Key_F10:
      if (!ticking) break;
      multiseleevt(true);
      return true;
    case Qt::Key_Up: {
      const int row = std::max(0, List1->currentRowIndex() - 1);
      if (row < List1->rowCount()) {
        const QSignalBlocker block(List1);
        List1->setCurrentRowIndex(row);
      }
      interactiveChange();
      internalFocus_ = true;
      List1->setFocus();
      internalFocus_ = false;
      return true;
    }
    case Qt::Key_Down: {
      // Down: into the open list, on the next row.
      if (!List1 || List1->rowCount() == 0) return true;
      const int row = std::min(List1->rowCount() - 1, List1->currentRowIndex() + 1);
      {
        const QSignalBlocker block(List1);
        List1->setCurrentRowIndex(row);
      }
      interactiveChange();
      internalFocus_ = true;
      List1->setFocus();
      internalFocus_ = false;
      return true;
    }
    case Qt::Key_F5: refresh(); return true;
    case Qt::Key_F2:
    case Qt::Key_F3:
      if (master) invokeMaster(k->key() == Qt::Key_F2, false);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
      leaveForward();
      return true;
    default: break;
  }
  const QString typed = k->text();
  if (typed.size() == 1 && typed[0].unicode() >= 32 && typed[0].unicode() <= 122) {
    const QString left = Text1->hasSelectedText() ? Text1->text().left(Text1->selectionStart())
                                                  : Text1->text().left(Text1->cursorPosition());
    const int row = findPrefix((left + typed).toStdString());
    if (row >= 0) {
      setCurrent(row, false);
    } else {
      // Said for a second beside the box; the typing goes on.
      Session& session = ScreenContext::of(this).session();
      if (ControlUi* cui = controlUi(session)) cui->notice(Text1, "Not Found", 1.0);
      else session.ui().wait("Not Found", 1.0);
    }
  }
  return false;  // the character goes into the box as typed
}

bool dropdownlst::listKey(QKeyEvent* k) {
  const bool master = invokemaster && codesele && !engine::trim(invokealias).empty();
  const bool ticking = multisele && !tikfile.empty();
  switch (k->key()) {
    case Qt::Key_F5: refresh(); return true;
    case Qt::Key_F10:
      if (ticking) multiseleevt(true);
      return true;
    case Qt::Key_Space:
      if (ticking) multiseleevt(false);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (codesele && !ialias.empty() && List1->currentRowIndex() >= 0) {
        showRow();
        selevalinternal_ = codeAt(List1->currentRowIndex());
        notFound_ = false;
      }
      leaveForward();
      return true;
    case Qt::Key_Tab:
      leaveForward();
      return true;
    case Qt::Key_F2:
    case Qt::Key_F3:
      if (master) invokeMaster(k->key() == Qt::Key_F2, true);
      return true;
    case Qt::Key_Escape:
      // Esc is the screen's: the list closes and the key goes on to the
      // screen from the box (a list in a window of its own would keep it).
      if (List1->isWindow()) {
        Text1->setFocus(Qt::OtherFocusReason);
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, k->modifiers());
        QApplication::sendEvent(Text1, &again);
        return true;
      }
      return false;
    default: return false;
  }
}

bool dropdownlst::holdsFocus(const QWidget* w) const {
  return w && (isAncestorOf(w) || w == List1 || (List1 && List1->isAncestorOf(w)));
}

// Enter or Tab: the control is left for the next control of the screen.
void dropdownlst::leaveForward() {
  lostevent();
  QWidget* host = window();
  // From the box's own place in the focus chain: a screen that orders its
  // tab stops puts the box there (the list's frame keeps the place it was
  // made in, often the end of the screen).
  for (QWidget* w = Text1->nextInFocusChain(); w && w != Text1; w = w->nextInFocusChain()) {
    if (w == this || holdsFocus(w) || w->window() != host || !w->isVisible() || !w->isEnabled() ||
        !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
      continue;
    if (!host->isActiveWindow()) host->activateWindow();
    w->setFocus(Qt::TabFocusReason);
    return;
  }
}

bool dropdownlst::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Text1 && watched != List1) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // F2, F3, F5 and F10 belong to the list, not to the screen's shortcuts.
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_F5 || key == Qt::Key_F10) {
        event->accept();
        return true;
      }
      break;
    }
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(event);
      return watched == Text1 ? textKey(k) : listKey(k);
    }
    case QEvent::FocusIn:
      if (!expanded_) gotevent();
      break;
    case QEvent::FocusOut: {
      if (internalFocus_ || !expanded_) break;
      QWidget* now = QApplication::focusWidget();
      if (!now) {
        // Between two windows (the list's own, a message): look again
        // once the focus has settled.
        QTimer::singleShot(0, this, [this] {
          QWidget* later = QApplication::focusWidget();
          if (expanded_ && !keyprs && later && later->window() == window() && !holdsFocus(later))
            lostevent();
        });
        break;
      }
      // A window of its own taking the focus (a message) does not close it.
      if (!holdsFocus(now) && now->window() == window()) lostevent();
      break;
    }
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

// A list whose screen has assigned no code by the time it shows takes, and
// reads as, what a new entry would: the last choice, else the first row (a
// box showing nothing while a report reads a blank code prints nothing).
// Done on showing, when every control of the screen exists for the hooks.
void dropdownlst::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!assigned_ && codesele && !ialias.empty() && !codes_.empty() && List1 &&
      List1->currentRowIndex() < 0)
    setSelevalNew(selevalinternal_);
}

void dropdownlst::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const int w = width(), b = boxHeight();
  Text1->setGeometry(1, 1, std::max(1, w - 21), b - 2);
  downbtn->setGeometry(w - 20, 1, 19, b - 2);
  if (expanded_ || inlineList()) placeList();
}

void dropdownlst::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (expanded_ && !inlineList()) placeList();
}

}  // namespace orv::controls

/*
 * Builds the controls of a report screen: a date range, a branch picker, a read-only grid and a
 * doubled caption. The text of the two date boxes is the only store of the range. The branch
 * picker keeps its choice as the current record of the table mbrnch, so refresh has to fill the
 * list first, and other code that moves this table changes the branch returned. The grid gets its
 * columns only when my_init runs.
 */
#include "controls/report_controls.h"

#include <QHeaderView>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QTimer>
#include <sstream>

#include "engine/text.h"

namespace orv::controls {

namespace {
// An empty part between commas is kept so that positions still match columns: "a,,b" gives three
// parts. Empty text gives none.
std::vector<std::string> splitTrimmed(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream ss(text);
  for (std::string part; std::getline(ss, part, ',');) parts.emplace_back(engine::trim(part));
  return parts;
}
}  // namespace

// ---- date

date::date(QWidget* parent, const QString& name) : QFrame(parent) {
  setObjectName(name);
  auto* frame = new QFrame(this);
  frame->setFrameStyle(QFrame::Box | QFrame::Plain);
  frame->setGeometry(0, 8, 230, 40);
  auto* caption = new QLabel("Date Range", this);
  caption->move(8, 0);
  (new QLabel("From", this))->move(8, 20);
  (new QLabel("To", this))->move(120, 20);
  Date1 = new QLineEdit(this);
  Date1->setObjectName("Date1");
  Date1->setGeometry(40, 18, 75, 22);
  date2 = new QLineEdit(this);
  date2->setObjectName("date2");
  date2->setGeometry(140, 18, 75, 22);
  resize(232, 50);
  // A date typed as digits ("010426") is shown as the day it names once the
  // box is left.
  for (QLineEdit* box : {Date1, date2})
    connect(box, &QLineEdit::editingFinished, this, [box] {
      const Date typed = Date::fromTyped(box->text().toStdString());
      // Text that gives an empty date is left as typed. setText does not raise editingFinished, so
      // the rewrite cannot trigger this again.
      if (!typed.empty() && box->text().toStdString() != typed.display())
        box->setText(QString::fromStdString(typed.display()));
    });
  setFrom(Date::today());
  setTo(Date::today());
}

Date date::from() const { return Date::fromTyped(Date1->text().toStdString()); }
Date date::to() const { return Date::fromTyped(date2->text().toStdString()); }
void date::setFrom(const Date& d) { Date1->setText(d.empty() ? "" : QString::fromStdString(d.display())); }
void date::setTo(const Date& d) { date2->setText(d.empty() ? "" : QString::fromStdString(d.display())); }

// ---- branchselect

branchselect::branchselect(QWidget* parent, const QString& name) : QFrame(parent) {
  setObjectName(name);
  branchlist = new QComboBox(this);
  branchlist->setObjectName("branchlist");
  branchlist->setGeometry(4, 4, 200, 22);
  branchWise = new QRadioButton("Branch Wise", this);
  allBranches = new QRadioButton("All Branches", this);
  branchWise->setGeometry(4, 30, 100, 20);
  allBranches->setGeometry(104, 30, 100, 20);
  branch_ = new QButtonGroup(this);
  branch_->addButton(branchWise, 1);
  branch_->addButton(allBranches, 2);
  branchWise->setChecked(true);
  branchlist->installEventFilter(this);
  // The list opens as the box gets the focus; Tab in the open list closes
  // it and goes on, as it does from the box.
  branchlist->view()->installEventFilter(this);
  // Only a user's choice raises activated, so refresh setting the index does not move the table
  // through here. recnos_ holds one record number per list item, in the same order.
  connect(branchlist, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && index < static_cast<int>(recnos_.size()))
      branches().go(recnos_[static_cast<size_t>(index)]);
  });
  resize(210, 54);
}


// Besides finding the table, this selects mbrnch in the workspace, so getbranchcode and refresh
// change the selected table too.
engine::Table& branchselect::branches() {
  engine::Workspace& ws = ScreenContext::of(this).session().workspace();
  engine::Table* t = ws.byAlias("mbrnch");
  if (!t) throw engine::UsageError("the branch table mbrnch is not open");
  ws.select(std::string_view("mbrnch"));
  return *t;
}

int branchselect::branchValue() const { return branch_->checkedId(); }
void branchselect::setBranchValue(int value) { (value == 2 ? allBranches : branchWise)->setChecked(true); }

std::string branchselect::getbranchcode() {
  engine::Table& t = branches();
  // Empty text stands for all branches, but also for a table at its end. The lookup above comes
  // first, so a closed table throws in either mode.
  if (branchValue() == 2) return "";
  return t.eof() ? std::string() : t.trimmed("code");
}

void branchselect::refresh() {
  engine::Table& t = branches();
  ScreenContext& ctx = ScreenContext::of(this);
  t.setOrder("name");
  recnos_.clear();
  const QSignalBlocker block(branchlist);
  branchlist->clear();
  for (t.goTop(); !t.eof(); t.skip()) {
    recnos_.push_back(t.recno());
    branchlist->addItem(QString::fromStdString(t.trimmed("name")));
  }
  // The seek needs the code order, while the list follows the name order. The record found is
  // matched to its row by record number, so branches sharing a name stay distinct. Without a match
  // the box shows no entry.
  t.setOrder("code");
  const bool found = t.seek(ctx.session().globals().branchcode, engine::CompareMode::Exact);
  t.setOrder("name");
  int index = -1;
  if (found)
    for (size_t i = 0; i < recnos_.size(); ++i)
      if (recnos_[i] == t.recno()) index = static_cast<int>(i);
  branchlist->setCurrentIndex(index);
}

bool branchselect::eventFilter(QObject* watched, QEvent* event) {
  // The type first: the list's view is asked for only on a key, never
  // while the box is being taken down.
  if (event->type() == QEvent::KeyPress && qobject_cast<QAbstractItemView*>(watched) &&
      watched == branchlist->view()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      branchlist->hidePopup();
      const bool forward = key == Qt::Key_Tab;
      // Put off to the next turn of the event loop, so that the closing list can first give the
      // focus back to the box. If the focus went elsewhere, it is left there.
      QTimer::singleShot(0, this, [this, forward] {
        if (branchlist->hasFocus()) focusNextPrevChild(forward);
      });
      return true;
    }
  }
  if (watched == branchlist) {
    if (event->type() == QEvent::FocusIn) {
      // Not when the focus comes back from the closing list.
      if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) branchlist->showPopup();
    } else if (event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
      // Return moves on to the next control and never reaches the box. The keypad's Enter has a
      // different key code and is passed on.
      focusNextChild();
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

// ---- mygrid

mygrid::mygrid(QWidget* parent, const QString& name) : QTableWidget(parent) {
  setObjectName(name);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // A read-only grid of whole rows: Tab leaves it for the next control.
  setTabKeyNavigation(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setFixedHeight(17);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->hide();
}

// Set cols, colsheading, colswidth and the grid's size before calling this, as they are read only
// here. With cols below 1 the grid stays as it was.
void mygrid::my_init() {
  const int usable = width() - 34;
  if (cols < 1) return;
  const std::vector<std::string> heads = splitTrimmed(colsheading);
  widths_.clear();
  for (const std::string& w : splitTrimmed(colswidth)) widths_.push_back(std::atoi(w.c_str()));
  int sum = 0;
  for (int w : widths_) sum += w;
  // The last listed width takes up the slack, bringing the total to usable - 8. For a grid 300
  // wide usable is 266; "100,100" sums to 200, so the last becomes 100 + 266 - 200 - 8 = 158.
  if (sum < usable && !widths_.empty()) widths_.back() += usable - sum - 8;
  setColumnCount(cols);
  for (int i = 0; i < cols; ++i) {
    const size_t k = static_cast<size_t>(i);
    // A column with no listed width keeps its current one, and a missing heading below becomes
    // blank.
    if (k < widths_.size()) setColumnWidth(i, widths_[k]);
    auto* item = new QTableWidgetItem(k < heads.size() ? QString::fromStdString(heads[k]) : "");
    item->setTextAlignment(Qt::AlignCenter);
    QFont f = item->font();
    f.setBold(true);
    item->setFont(f);
    setHorizontalHeaderItem(i, item);
  }
}

// ---- heading

heading::heading(QWidget* parent, const QString& name, const QString& caption) : QFrame(parent) {
  setObjectName(name);
  Label1 = new QLabel(".", this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  Label2 = new QLabel(caption, this);
  Label2->setObjectName("Label2");
  Label2->setWordWrap(true);
  Label2->setGeometry(2, 2, 200, 20);
  // The text is copied once, so a later change to Label2 has to be made to Label1 as well.
  Label1->setText(Label2->text());
  QFont f = Label1->font();
  f.setPointSize(Label2->font().pointSize());
  f.setBold(Label2->font().bold());
  Label1->setFont(f);
  // Label1 keeps its x of 0 while Label2 sits at 2, so the same text shows twice, 2 pixels apart.
  // Label2 lies on top because it was created later.
  Label1->setGeometry(Label1->x(), Label2->y(), Label2->width(), Label2->height());
}

}  // namespace orv::controls

/*
 * Lays out the frame, draws a heading label over each column and gives the list its stored look.
 * The setters keep count, widths and headings; drawHeadings builds the labels from all three, so
 * count and widths have to be set first. headingLefts_ holds the unscrolled places, which
 * placeHeadings turns into positions after a scroll, a resize or new widths. Focus changes read
 * the look store again, and popup() writes to it.
 */
#include "controls/clist.h"

#include <QKeyEvent>
#include <QRegion>
#include <QScrollBar>
#include <sstream>

#include "controls/control_ui.h"
#include "controls/txt.h"
#include "controls/setup_popup.h"
#include "engine/table.h"
#include "engine/text.h"

namespace orv::controls {

namespace {

// getline gives no empty part after a last comma, so "85,80," gets its third, empty part by hand.
// Empty text gives no parts.
std::vector<std::string> splitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream ss(text);
  for (std::string part; std::getline(ss, part, ',');) parts.push_back(part);
  if (!text.empty() && text.back() == ',') parts.push_back("");
  return parts;
}

}  // namespace

std::string properCase(const std::string& text) {
  std::string out = text;
  bool start = true;
  for (char& c : out) {
    if (c == ' ') {
      start = true;
      continue;
    }
    c = static_cast<char>(start ? std::toupper(static_cast<unsigned char>(c))
                                : std::tolower(static_cast<unsigned char>(c)));
    start = false;
  }
  return out;
}

clist::clist(QWidget* parent, const QString& name) : QFrame(parent) {
  setObjectName(name);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  Label1 = new QLabel("TITLE", this);
  Label1->setObjectName("Label1");
  strip = new QFrame(this);
  strip->setObjectName("strip");
  list1 = new lst(this, "list1");
  list1->installEventFilter(this);
  // The hook is read at each signal, so a screen may set it after construction. A click on another
  // row reaches it twice, by currentItemChanged and by itemClicked.
  auto run = [this] {
    if (InteractiveChange) InteractiveChange();
  };
  connect(list1, &QTreeWidget::currentItemChanged, this, run);
  connect(list1, &QTreeWidget::itemClicked, this, run);
  connect(list1, &QTreeWidget::itemDoubleClicked, this, run);
  // The headings go sideways with the columns they stand over.
  connect(list1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeHeadings(); });
  resize(300, 200);
}

void clist::setColnos(int columns) {
  // The stored count may be 0, which keeps drawHeadings from drawing, while the tree still gets
  // one column.
  colnos_ = columns;
  list1->setColumnCount(std::max(1, columns));
}

void clist::setColwdth(const std::string& widths) {
  colwdth_ = widths;
  list1->setColumnWidths(widths);
  // Headings drawn already move over the new columns (they are not drawn
  // again: this may run while the frame shows its children).
  std::vector<std::string> parts = splitCommas(widths);
  // Widths "85,80,95" give 6, then 6+85+4 = 95, then 95+80+4 = 179; a missing width counts as 0.
  // drawHeadings has to keep to the same sums.
  int left = 6;
  for (std::size_t i = 0; i < headingLefts_.size(); ++i) {
    headingLefts_[i] = left;
    left += (i < parts.size() ? std::atoi(std::string(engine::trim(parts[i])).c_str()) : 0) + 4;
  }
  placeHeadings();
}

void clist::setColhdng(const std::string& headings) {
  colhdng_ = engine::trim(headings).empty() ? title : headings;
  // This changes the current work area, through objdraw() and start() too, so a caller working in
  // its own area has to select it again.
  ScreenContext::of(this).session().workspace().select(0);
  drawHeadings();
}

void clist::drawHeadings() {
  if (colnos_ <= 0 || engine::trim(colhdng_).empty()) return;
  // Headings drawn again replace the earlier labels.
  for (QLabel* l : headings_) delete l;
  headings_.clear();
  headingLefts_.clear();
  std::vector<std::string> names = splitCommas(colhdng_);
  std::vector<std::string> widths = splitCommas(colwdth_);
  const bool titled = !engine::trim(title).empty();
  int left = 6;
  for (int i = 0; i < colnos_; ++i) {
    const std::string caption = i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : "";
    auto* l = new QLabel(QString::fromStdString(properCase(caption)), this);
    l->setObjectName(QString("obj%1").arg(i + 1));
    // Untitled headings take the list's font, one point larger, and sit at 5 in the strip at the
    // top; titled ones sit at 28, in the strip placeParts puts at 23.
    QFont f = titled ? l->font() : list1->font();
    if (!titled) f.setPointSize(std::max(1, list1->font().pointSize() + 1));
    f.setBold(true);
    f.setUnderline(true);
    l->setFont(f);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->adjustSize();
    l->move(left, titled ? 28 : 5);
    l->show();
    headings_.push_back(l);
    headingLefts_.push_back(left);
    const int w = i < static_cast<int>(widths.size())
                      ? std::atoi(std::string(engine::trim(widths[static_cast<size_t>(i)])).c_str())
                      : 0;
    left += w + 4;
  }
  placeHeadings();
}

// Each heading at its column's place less the list's sideways scroll, and
// cut to the strip, so that a heading scrolled away leaves the frame clear.
void clist::placeHeadings() {
  // The labels belong to the frame, so the list does not clip them. In a frame 300 wide, a heading
  // 60 wide at 6 with the list scrolled by 50 moves to -44; `from` is 46 and `to` 60, so its last
  // 14 pixels show.
  const int shift = list1->horizontalScrollBar()->value();
  const int first = 2, last = width() - 2;
  for (std::size_t i = 0; i < headings_.size(); ++i) {
    QLabel* l = headings_[i];
    const int x = headingLefts_[i] - shift;
    l->move(x, l->y());
    const int from = std::max(0, first - x), to = std::min(l->width(), last - x);
    if (to <= from) {
      l->hide();
      continue;
    }
    if (from == 0 && to == l->width()) l->clearMask();
    else l->setMask(QRegion(from, 0, to - from, l->height()));
    l->show();
  }
}

QSize clist::sizeHint() const { return {300, 200}; }
QSize clist::minimumSizeHint() const { return {120, 90}; }

void clist::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  placeParts();
  placeHeadings();
}

void clist::objdraw() {
  placeParts();
  setColnos(colnos_);
  setColwdth(colwdth_);
  setColhdng(colhdng_);
}

// The title line, the heading strip and the list fill the frame.
void clist::placeParts() {
  // At a height of 200, H is 150: a titled list runs from 47 to 197, an untitled one from 25 to
  // 198. In a very low frame the list's height stops at 0.
  const int W = width() - 4, H = height() - 50;
  if (engine::trim(title).empty()) {
    strip->setGeometry(2, 1, W, 22);
    list1->setGeometry(2, 25, W, std::max(0, H + 23));
    Label1->hide();
  } else {
    strip->setGeometry(2, 23, W, 22);
    list1->setGeometry(2, 47, W, std::max(0, H));
    Label1->setText(QString::fromStdString(title));
    Label1->setGeometry(1, 1, width() - 3, 20);
    Label1->show();
  }
}

void clist::start() {
  if (initobj) initobj();
  objdraw();
  initsetup();
}

// A colour of 0 or less leaves the palette's present one, so it does not undo a colour set
// earlier. The disabled group is not touched.
void clist::setItemColors(int fore, int back) {
  QPalette p = list1->palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    if (fore > 0) p.setColor(g, QPalette::Text, toQColor(fore));
    if (back > 0) p.setColor(g, QPalette::Base, toQColor(back));
  }
  list1->setPalette(p);
}

void clist::initsetup() {
  LookRow row = ScreenContext::of(this).looks().load(listKey());
  applyStoredFont(list1, row.fontnm);
  setItemColors(row.lforeclr, row.lbackclr);
}

void clist::refresh() { initsetup(); }

bool clist::eventFilter(QObject* watched, QEvent* event) {
  if (watched != list1) return QFrame::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::FocusIn: {
      // The unfocused look goes on first, so a row without gforeclr keeps its lforeclr text while
      // focused.
      initsetup();
      LookRow row = ScreenContext::of(this).looks().load(listKey());
      setItemColors(row.gforeclr, row.gbackclr > 0 ? row.gbackclr : kFocusBack);
      break;
    }
    case QEvent::FocusOut: {
      initsetup();
      LookRow row = ScreenContext::of(this).looks().load(listKey());
      // The white is needed when no lbackclr is stored: setItemColors would skip the 0 and leave
      // the focus background on the list.
      setItemColors(row.lforeclr, row.lbackclr > 0 ? row.lbackclr : txt::kWhite);
      break;
    }
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(event);
      if (k->key() == Qt::Key_F11 && (k->modifiers() & Qt::ControlModifier))
        if (ControlUi* cui = controlUi(ScreenContext::of(this).session())) cui->calculator(0);
      break;
    }
    case QEvent::ContextMenu:
      popup();
      return true;
    default: break;
  }
  return QFrame::eventFilter(watched, event);
}

void clist::popup() {
  ScreenContext& ctx = ScreenContext::of(this);
  ControlUi* cui = controlUi(ctx.session());
  if (!cui) return;
  LookStore& looks = ctx.looks();
  const LookKey k = listKey();
  LookRow row = looks.load(k);
  std::optional<std::string> chosen = runSetupPopup(
      ctx, *cui, {{"Font"}, {""}, {"Fore Colour(Focus Gained)"}, {"Back Colour(Focus Gained)"},
                 {"Fore Colour(Focus Lost)"}, {"Back Colour(Focus Lost)"}, {""}, {"Calculator"},
                 {""}, {"Set Looking For All (This Screen)"}, {"Set Looking For All (This Firm)"},
                 {"Set Default Setting"}});
  if (!chosen) return;
  const std::string& cmd = *chosen;
  const int presentFore = fromQColor(list1->palette().color(QPalette::Active, QPalette::Text));
  // `field` picks the one colour to edit; the rest of the row is saved as loaded. The chooser
  // opens on the stored colour, or on `preset` when there is none. Black is 0 in this form, which
  // setItemColors takes as no colour.
  auto color = [&](int LookRow::*field, int preset) {
    std::optional<int> c = cui->chooseColor(row.*field > 0 ? row.*field : preset);
    if (!c || *c <= 0) return;  // cancelled or black: unchanged
    row.*field = *c;
    looks.save(k, row);
    initsetup();
  };
  // The branches test the bars' prompts in lower case, so a prompt and its branch have to change
  // together. A prompt without a branch goes to handleSharedSetupCommand.
  if (cmd == "font") {
    if (chooseStoredFont(*cui, row, list1->font())) {
      looks.save(k, row);
      initsetup();
    }
  } else if (cmd == "fore colour(focus gained)") {
    color(&LookRow::gforeclr, presentFore);
  } else if (cmd == "back colour(focus gained)") {
    color(&LookRow::gbackclr, txt::kFocusBack);
  } else if (cmd == "fore colour(focus lost)") {
    color(&LookRow::lforeclr, presentFore);
  } else if (cmd == "back colour(focus lost)") {
    color(&LookRow::lbackclr, txt::kWhite);
  } else if (cmd == "calculator") {
    cui->calculator(0);
  } else {
    handleSharedSetupCommand(ctx, k, cmd, [this] { initsetup(); });
  }
}

// The rows pass through a cursor that lives only for this call, with one character field for each
// heading. Cells beyond the last heading are dropped, and a short row leaves its last fields
// unset.
void fillTextRows(clist* list, const std::vector<std::string>& headings, const std::string& widths,
                  const std::vector<std::vector<std::string>>& rows, int cellWidth) {
  std::vector<engine::Field> fields;
  for (std::size_t i = 0; i < headings.size(); ++i)
    fields.push_back({"c" + std::to_string(i + 1), 'C', cellWidth, 0});
  engine::Cursor cursor(fields);
  for (const auto& row : rows) {
    std::vector<std::pair<std::string, engine::Value>> values;
    for (std::size_t i = 0; i < row.size() && i < fields.size(); ++i)
      values.emplace_back(fields[i].name, engine::Value(row[i]));
    cursor.appendRecord(values);
  }
  // A heading must hold no comma: drawHeadings cuts the joined text at each one, so "Amt,Net"
  // would take two columns.
  std::string joined;
  for (const auto& h : headings) joined += (joined.empty() ? "" : ",") + h;
  list->setColnos(static_cast<int>(headings.size()));
  list->setColwdth(widths);
  list->setColhdng(joined);
  list->list1->setRows(cursor);
  list->list1->setColumnWidths(widths);
}

}  // namespace orv::controls

/*
 * Holds helpers that entry screens share and that keep no state of their own: what has to last
 * between calls, such as the text already told, the box map or the closing flag, belongs to the
 * caller and comes in by reference. List sources are built first and run later against a session.
 * The key helpers work as a pair, screenKeyTarget() deciding whether the screen may take a key
 * press and lineKey() acting on the key.
 */
#include "forms/inv/entry_parts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "controls/lbl.h"
#include "engine/error.h"
#include "engine/query.h"
#include "programs/masters/accounts.h"

namespace orv::forms::inv::entry_parts {

controls::txt* entryBox(QWidget* parent, const char* name, int width, controls::txt::Kind kind) {
  auto* t = new controls::txt(parent, name, kind);
  t->setMinimumWidth(width);
  return t;
}

// The alias is captured by value and the table looked up at each run, so the source can be built
// before the table is open. Running it while the table is closed throws UsageError.
ListSource byName(std::string alias) {
  return [alias](Session& s) {
    engine::Table* t = s.workspace().byAlias(alias);
    if (t == nullptr) throw engine::UsageError("table " + alias + " is not open");
    return engine::query::orderBy(
        *t, [](const engine::Record& r) { return r.text("name"); }, false, nullptr, {"name", "code"});
  };
}

ListSource accountsWhere(std::function<bool(Session&, const engine::Record&)> keep) {
  return [keep](Session& s) {
    engine::Table* mas = s.workspace().byAlias("mas");
    if (mas == nullptr) throw engine::UsageError("table mas is not open");
    return engine::query::orderBy(
        *mas, [](const engine::Record& r) { return r.text("name"); }, false,
        [&s, keep](const engine::Record& r) { return keep(s, r); }, {"name", "add1", "city", "code"});
  };
}

void listSettings(controls::dropdownlst& list, const char* ialias, int cols, const char* widths, const char* master,
                  int minWidth) {
  list.ialias = ialias;
  list.cols = cols;
  list.colwidth = widths;
  list.invokemaster = master != nullptr;
  if (master != nullptr) list.invokealias = master;
  list.setMinimumWidth(minWidth);
  // Comes last because the list reads its rows with the settings made above.
  list.setSourcetype(3);
}

bool salesSideParty(Session& s, const engine::Record& account) {
  const int atype = static_cast<int>(account.number("atype"));
  // Types 11 and 12 are accepted at once; the schedule is looked up only for other types.
  return atype == 11 || atype == 12 || programs::masters::isPartySchedule(s, account.trimmed("f_msch"));
}

// Each item takes two grid columns, caption then box. With perRow 3, the item at i = 4 lands in
// row 1, its caption in column 2 and its box in column 3. A field given twice would leave the
// later box in the map.
QGridLayout* amountGrid(QWidget* box, std::map<std::string, controls::txt*>& boxes, AmountItems items, int perRow,
                        const AmountBoxMaker& makeBox, const QMargins* margins) {
  auto* grid = new QGridLayout(box);
  grid->setVerticalSpacing(2);
  if (margins) grid->setContentsMargins(*margins);
  int i = 0;
  for (const auto& [caption, field, computed] : items) {
    controls::txt* t = makeBox(box, field, computed);
    boxes[field] = t;
    grid->addWidget(new controls::lbl(box, QString::fromStdString(std::string("lbl") + field),
                                      QString::fromStdString(caption)),
                    i / perRow, 2 * (i % perRow));
    grid->addWidget(t, i / perRow, 2 * (i % perRow) + 1);
    ++i;
  }
  return grid;
}

void tellOnce(Session& s, std::string& told, const std::string& refusal) {
  if (refusal.empty()) {
    told.clear();
    return;
  }
  if (refusal == told) return;
  // Stored before the message is shown, so the same refusal arising while it is on screen stays
  // silent. The sequence "A", "A", "", "A" speaks twice, as the blank resets it.
  told = refusal;
  s.ui().message(refusal, "ORV:Error", MsgIcon::Stop);
}

bool openLineScreen(Shell& shell, const programs::inv::DocumentContext& context, const std::string& name,
                    const LineHandOver& handOver) {
  auto& screens = documentScreens(shell.session).lineScreens;
  auto it = screens.find(name);
  // A name registered with an empty function counts as missing, since calling one would throw.
  if (it == screens.end() || !it->second) {
    shell.session.ui().message(kNotAvailable, "ORV", MsgIcon::Information, MsgButtons::Ok);
    return false;
  }
  it->second(shell, context, handOver);
  return true;
}

void whenListLeft(QDialog* screen, QObject* watched, QEvent* event, std::initializer_list<controls::dropdownlst*> lists,
                  const bool& closing, std::function<void()> left) {
  if (event->type() != QEvent::FocusOut) return;
  for (controls::dropdownlst* d : lists)
    if (watched == d->Text1) {
      // The zero timer waits until the new focus widget is known. With screen as its context it
      // does not fire once the screen is destroyed. closing is held by reference and read when the
      // timer fires, so it must live as long as the screen.
      QTimer::singleShot(0, screen, [d, &closing, left] {
        QWidget* f = QApplication::focusWidget();
        const bool inside =
            f && (f == d || d->isAncestorOf(f) || (d->List1 && (f == d->List1 || d->List1->isAncestorOf(f))));
        if (!inside && !closing) left();
      });
      break;
    }
}

QWidget* screenKeyTarget(QDialog* screen, QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return nullptr;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || (w != screen && !screen->isAncestorOf(w))) return nullptr;
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != screen) return nullptr;
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Climbs from the widget through its parents, so a key pressed on a child of an open list is
  // left to that list too.
  for (QWidget* p = w; p; p = p->parentWidget())
    if (auto* d = qobject_cast<controls::dropdownlst*>(p); d && d->expanded() && key != Qt::Key_Escape) return nullptr;
  return w;
}

void fillTextList(controls::clist* list, const std::vector<std::string>& headings, const std::string& widths,
                  const std::vector<std::vector<std::string>>& rows) {
  controls::fillTextRows(list, headings, widths, rows, 60);
}

// A line key whose button is disabled does nothing but still returns true, so it counts as handled
// and goes no further.
bool lineKey(int key, QWidget* from, const LineKeys& keys) {
  switch (key) {
    case Qt::Key_F2:
      if (keys.add->isEnabled()) keys.onAdd();
      return true;
    case Qt::Key_F3:
      if (keys.edit->isEnabled()) keys.onEdit();
      return true;
    case Qt::Key_F4:
      if (keys.del->isEnabled()) keys.onDel();
      return true;
    case Qt::Key_Escape:
      keys.escape(from);
      return true;
    default: return false;
  }
}

}  // namespace orv::forms::inv::entry_parts

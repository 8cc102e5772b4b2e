/*
 * Builds a modal add or edit form from a layout description and moves values between its controls
 * and one row of a master table. The constructor makes one control per field and records it in
 * lists that run parallel to the layout's fields, so an index found in one is good for the others.
 * `load()` fills the controls from the row, `values()` gathers them again, and `save()` hands them
 * to `write()` and the resulting key to the session's hand-over. Two free functions serve any
 * dialog: one makes Enter move through the controls, the other checks that a screen fits a given
 * size.
 */
#include "forms/masters/code_master_entry.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/query.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

CodeMasterEntry::CodeMasterEntry(Shell& shell, const Layout& layout)
    : shell_(shell), ctx_(shell.session, shell.company, layout.scx), layout_(layout) {
  setObjectName(QString::fromStdString(layout.object));
  setWindowTitle(QString::fromStdString(layout.caption));
  setModal(true);
  ctx_.attach(this);
  // The hand-over is read here, once, so its values must be set before the screen is constructed.
  // When adding, `code21` is ignored and the screen starts without a code.
  controls::MasterHandover& h = controls::masterHandover(shell.session);
  addmode = h.addmode;
  frmmaster = h.frmmaster;
  code = addmode ? std::string() : h.code21;

  if (layout.maximised) {
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowState(Qt::WindowMaximized);
  }
  auto* outer = new QVBoxLayout(this);
  // Without columns there is one unnamed section that takes every field. With columns, each name
  // becomes a titled group, stacked from top to bottom within its column.
  if (layout.columns.empty()) {
    auto* form = new QFormLayout;
    outer->addLayout(form);
    sections_.emplace_back("", form);
  } else {
    auto* row = new QHBoxLayout;
    outer->addLayout(row);
    for (const std::vector<std::string>& column : layout.columns) {
      auto* stack = new QVBoxLayout;
      row->addLayout(stack, 1);
      for (const std::string& name : column) {
        auto* group = new QGroupBox(QString::fromStdString(name), this);
        group->setObjectName(QString::fromStdString("grp" + name));
        auto* form = new QFormLayout(group);
        form->setVerticalSpacing(3);
        form->setContentsMargins(6, 4, 6, 4);
        stack->addWidget(group);
        sections_.emplace_back(name, form);
      }
      stack->addStretch(1);
    }
  }
  // Opened before the fields are laid out because the text boxes take their decimals and widths
  // from the table's own field definitions.
  engine::Table& table = pm::openMaster(shell.session, layout.alias);
  int n = 0;
  for (const EntryField& f : layout.fields) {
    ++n;
    QFormLayout* form = sectionForm(f.section);
    auto* label = new controls::lbl(this, QString("lbl%1").arg(n), QString::fromStdString(f.label));
    // Every field adds an empty slot to all four lists before its kind is known, and the branches
    // below fill in `back()`. This keeps index i meaning field i everywhere, also after an early
    // `continue`.
    boxes_.push_back(nullptr);
    choices_.push_back(nullptr);
    groups_.push_back(nullptr);
    controls_.push_back(nullptr);
    if (!f.lookup.empty()) {
      auto* list = new controls::dropdownlst(this, QString::fromStdString("cmb" + f.field));
      const std::string alias = f.lookup;
      // A list of party accounts shows each account's tick mark, first
      // address line and city beside its name (the tick is shown, not set
      // here: only the chosen account is used).
      const bool parties = alias == "mas";
      // The source captures the alias and the flag by copy, since both are locals of this pass of
      // the loop and would be gone when the list asks for its rows.
      list->source = [alias, parties](Session& s) {
        engine::Table& t = pm::openMaster(s, alias);
        return engine::query::orderBy(t, [](const engine::Record& r) { return r.text("name"); }, false, {},
                                      parties ? std::vector<std::string>{"name", "tik", "add1", "city", "code"}
                                              : std::vector<std::string>{"name", "code"});
      };
      // The party source yields five columns, but four are counted and given widths; `code`, the
      // fifth, stays outside them.
      if (parties) {
        list->cols = 4;
        list->colwidth = "200,20,150,100";
      }
      list->ialias = "c" + layout.object + f.field;
      if (!f.invoke.empty()) {
        list->invokemaster = true;
        list->invokealias = f.invoke;
      }
      list->setSourcetype(3);
      // Its box keeps one height, open or closed, whatever the row around it.
      list->setFixedHeight(list->sizeHint().height());
      form->addRow(label, list);
      choices_.back() = list;
      controls_.back() = list;
      continue;
    }
    // A yes/no field left as typed also becomes a tick box; one that asks for a list or options
    // keeps that form. The caption moves to the tick box, so the row's label is blanked.
    if (f.choose == Choose::Tick || (f.yesNo && f.choose == Choose::Typed)) {
      auto* tick = new QCheckBox(QString::fromStdString(f.label), this);
      tick->setObjectName(QString::fromStdString("chk" + f.field));
      label->setText("");
      form->addRow(label, tick);
      controls_.back() = tick;
      continue;
    }
    if (f.choose == Choose::List) {
      auto* pick = new QComboBox(this);
      pick->setObjectName(QString::fromStdString("cmb" + f.field));
      for (const std::string& c : f.captions) pick->addItem(QString::fromStdString(c));
      form->addRow(label, pick);
      controls_.back() = pick;
      continue;
    }
    if (f.choose == Choose::Options) {
      auto* holder = new QWidget(this);
      holder->setObjectName(QString::fromStdString("opt" + f.field));
      auto* grid = new QGridLayout(holder);
      grid->setContentsMargins(0, 0, 0, 0);
      grid->setVerticalSpacing(0);
      auto* group = new QButtonGroup(holder);
      // Button ids count up from `firstValue`, so the checked id is itself the stored value. With
      // `firstValue` 1 and three captions the ids are 1, 2 and 3, placed at row 0 left, row 0
      // right and row 1 left.
      int value = f.firstValue, i = 0;
      for (const std::string& c : f.captions) {
        auto* option = new QRadioButton(QString::fromStdString(c), holder);
        option->setObjectName(QString::fromStdString("opt" + f.field + std::to_string(value)));
        group->addButton(option, value++);
        grid->addWidget(option, i / 2, i % 2);
        ++i;
      }
      form->addRow(label, holder);
      groups_.back() = group;
      controls_.back() = holder;
      continue;
    }
    auto* box = new controls::txt(this, QString::fromStdString("txt" + f.field), f.kind);
    if (f.kind == controls::txt::Kind::Number) {
      const int index = table.fieldIndex(f.field);
      if (index >= 0) box->setDecimals(table.fields()[static_cast<std::size_t>(index)].decimals);
    }
    // A `maxLength` of 0 means the table's field width is used, for text only. A number box
    // without its own length, or a field the table lacks, gets no limit here.
    int width = f.maxLength;
    if (width == 0 && f.kind == controls::txt::Kind::Text) {
      const int index = table.fieldIndex(f.field);
      if (index >= 0) width = table.fields()[static_cast<std::size_t>(index)].width;
    }
    if (width > 0) box->setMaxLength(width);
    form->addRow(label, box);
    boxes_.back() = box;
    controls_.back() = box;
  }
  auto* buttons = new QHBoxLayout;
  lblsaved = new controls::lbl(this, "lblsaved", "");
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addWidget(lblsaved, 1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  outer->addLayout(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  // Comes last because it looks up the push buttons that exist at the time of the call; one made
  // later would keep its default-button behaviour.
  enterMovesOn(this);
}

// An unknown or empty section name falls back to the first section, so a field is never dropped.
// There must therefore be at least one section.
QFormLayout* CodeMasterEntry::sectionForm(const std::string& name) const {
  for (const auto& [section, form] : sections_)
    if (section == name) return form;
  return sections_.front().second;
}

QWidget* CodeMasterEntry::control(const std::string& field) const {
  for (std::size_t i = 0; i < layout_.fields.size(); ++i)
    if (layout_.fields[i].field == field) return controls_[i];
  return nullptr;
}

// Null both for a field the layout does not have and for one shown as another kind of control, so
// callers can use it to ask what kind a field is.
QCheckBox* CodeMasterEntry::tick(const std::string& field) const {
  return qobject_cast<QCheckBox*>(control(field));
}

QButtonGroup* CodeMasterEntry::options(const std::string& field) const {
  for (std::size_t i = 0; i < layout_.fields.size(); ++i)
    if (layout_.fields[i].field == field) return groups_[i];
  return nullptr;
}

QComboBox* CodeMasterEntry::picklist(const std::string& field) const {
  return qobject_cast<QComboBox*>(control(field));
}

// Turns the state of a tick box, option group or pick list into the number to store; nothing
// chosen gives 0. In a yes/no list the first caption means yes, so index 0 gives 1 and any other
// index 0. Other lists add `firstValue`: with 1, the third caption has index 2 and gives 3.
int CodeMasterEntry::chosen(const std::string& field) const {
  for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
    const EntryField& f = layout_.fields[i];
    if (f.field != field) continue;
    if (QCheckBox* t = tick(field)) return t->isChecked() ? 1 : 0;
    if (QButtonGroup* g = groups_[i]) return g->checkedId() < 0 ? 0 : g->checkedId();
    if (QComboBox* c = picklist(field)) {
      if (f.yesNo) return c->currentIndex() == 0 ? 1 : 0;
      return c->currentIndex() < 0 ? 0 : c->currentIndex() + f.firstValue;
    }
  }
  return 0;
}

// The reverse of `chosen()`: with `firstValue` 1, value 3 selects index 2, and value 0 becomes
// index -1, which clears the list. An option group without a button of that id keeps its present
// choice.
void CodeMasterEntry::choose(const std::string& field, int value) {
  for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
    const EntryField& f = layout_.fields[i];
    if (f.field != field) continue;
    if (QCheckBox* t = tick(field)) t->setChecked(value != 0);
    if (QButtonGroup* g = groups_[i]) {
      if (QAbstractButton* b = g->button(value)) b->setChecked(true);
    }
    if (QComboBox* c = picklist(field)) {
      if (f.yesNo) c->setCurrentIndex(value != 0 ? 0 : 1);
      else c->setCurrentIndex(value - f.firstValue);  // outside the captions: none chosen
    }
  }
}

void enterMovesOn(QDialog* screen) {
  // A filter object of the screen: Enter in a box goes to the screen once
  // the box has passed it on.
  struct EnterFilter : QObject {
    using QObject::QObject;
    // The filter sits on the dialog, not on the boxes, so it sees only key presses that the
    // focused control left unhandled. Returning true for Enter also keeps `QDialog` from acting on
    // the key itself. The cast of `watched` holds because the filter is installed on a dialog
    // only.
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() != QEvent::KeyPress) return false;
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
      auto* dialog = static_cast<QDialog*>(watched);
      QWidget* focus = dialog->focusWidget();
      // Only push buttons are pressed by Enter. Tick boxes and radio buttons are abstract buttons
      // too, but there Enter moves on without changing them.
      if (auto* button = qobject_cast<QAbstractButton*>(focus);
          button != nullptr && qobject_cast<QPushButton*>(button) != nullptr) {
        button->click();
        return true;
      }
      // The next control that Tab would reach.
      for (QWidget* w = focus ? focus->nextInFocusChain() : nullptr; w != nullptr && w != focus;
           w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() && w->window() == dialog &&
            w->focusProxy() == nullptr) {
          // The Tab reason makes a line edit select its contents, as it would after a real Tab.
          // The focus chain is a ring, so the search ends when it comes back to its start; if
          // nothing else can take the focus, it stays put.
          w->setFocus(Qt::TabFocusReason);
          break;
        }
      return true;
    }
  };
  // An auto-default button would be pressed by Enter from inside a box, which would save or leave
  // instead of moving on.
  for (QPushButton* b : screen->findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  // The dialog is the filter's parent and deletes it along with itself.
  screen->installEventFilter(new EnterFilter(screen));
}

namespace {

// Lays out `w` and, below it, every child at the size it was just given;
// a screen that was never shown does this only when it is shown.
void layOut(QWidget* w) {
  // Widgets that place their parts themselves do so on a resize.
  QResizeEvent resized(w->size(), w->size());
  // The event carries the same old and new size and is delivered at once, so the parts are in
  // place before the children are visited.
  QCoreApplication::sendEvent(w, &resized);
  // activate() places the layout in the widget's contents (a group box's
  // title and frame excluded).
  if (QLayout* l = w->layout()) {
    // `activate()` does nothing for a layout that counts as up to date, so it is invalidated
    // first.
    l->invalidate();
    l->activate();
  }
  // Parents go before children, because a child's size is settled only once its parent's layout
  // has run. Child windows have their own geometry and are skipped.
  for (QObject* child : w->children())
    if (auto* c = qobject_cast<QWidget*>(child); c != nullptr && !c->isWindow()) layOut(c);
}

// Controls made of parts (drop-down lists, lists, tab bars) are judged as
// a whole; their parts are theirs to place.
bool partOfControl(const QWidget* w, const QWidget* screen) {
  // The walk starts at the parent, so a drop-down list or combo box is itself still judged and
  // only what lies inside it is exempt.
  for (const QWidget* p = w->parentWidget(); p != nullptr && p != screen; p = p->parentWidget())
    if (qobject_cast<const controls::dropdownlst*>(p) || qobject_cast<const QAbstractItemView*>(p) ||
        qobject_cast<const QTabBar*>(p) || qobject_cast<const QAbstractScrollArea*>(p) ||
        qobject_cast<const QComboBox*>(p))
      return true;
  return false;
}

}  // namespace

// Checks first that the screen's minimum fits, then lays it out at its real size and looks at each
// visible widget. The first failure ends the check and is described in `why`, which may be null.
bool fitsScreen(QDialog& screen, const QSize& screenSize, std::string* why) {
  auto fail = [&](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  const std::string name = screen.objectName().toStdString();
  const bool maximised = screen.windowState().testFlag(Qt::WindowMaximized);
  const QSize need = screen.minimumSizeHint().expandedTo(screen.minimumSize());
  if (need.width() > screenSize.width() || need.height() > screenSize.height())
    return fail(name + " needs " + std::to_string(need.width()) + "x" + std::to_string(need.height()));
  // A normal screen gets its preferred size, raised to its minimum and then cut to the desktop. A
  // preferred 900x800 with a minimum of 600x400 on a 1024x768 screen is tested at 900x768.
  const QSize size = maximised ? screenSize : screen.sizeHint().expandedTo(need).boundedTo(screenSize);
  // Shown off the screen, so that every widget places its parts as it will
  // on the desktop (tab pages are laid out only while shown).
  const bool wasShown = screen.isVisible();
  screen.setAttribute(Qt::WA_DontShowOnScreen, true);
  // The maximised state is lifted so that the size set below is the one that counts; `Restore`
  // puts it back.
  screen.setWindowState(Qt::WindowNoState);
  screen.show();
  screen.resize(size);
  layOut(&screen);
  // Its destructor runs on every way out, the early failures included, so the visibility and the
  // maximised state are restored each time.
  struct Restore {
    QDialog& screen;
    bool maximised, wasShown;
    ~Restore() {
      if (!wasShown) screen.hide();
      if (maximised) screen.setWindowState(Qt::WindowMaximized);
    }
  } restore{screen, maximised, wasShown};
  const QRect inside(QPoint(0, 0), size);
  for (QWidget* w : screen.findChildren<QWidget*>()) {
    // The text box's setup button is the box's own part.
    if (w->isWindow() || !w->isVisibleTo(&screen) || partOfControl(w, &screen) ||
        dynamic_cast<controls::txtbtn*>(w) != nullptr)
      continue;
    // Mapped to the screen's coordinates, so that widgets nested in groups are compared with the
    // same rectangle as direct children.
    const QRect r(w->mapTo(&screen, QPoint(0, 0)), w->size());
    const std::string what = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
    if (!inside.contains(r))
      return fail(what + " lies outside " + name + " (" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
                  std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")");
    // Only buttons, line edits and combo boxes are held to their minimum size hint; other widgets
    // may be squeezed as long as they stay inside. A widget without a valid hint passes.
    const QSize min = w->minimumSizeHint();
    const bool input = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
    if (input && min.isValid() && (w->width() < min.width() || w->height() < min.height()))
      return fail(what + " below its size (" + std::to_string(w->width()) + "x" + std::to_string(w->height()) +
                  " of " + std::to_string(min.width()) + "x" + std::to_string(min.height()) + ")");
  }
  return true;
}

// Null for fields shown as a lookup list, tick box, options or pick list, as well as for unknown
// names.
controls::txt* CodeMasterEntry::box(const std::string& field) const {
  for (std::size_t i = 0; i < layout_.fields.size(); ++i)
    if (layout_.fields[i].field == field) return boxes_[i];
  return nullptr;
}

controls::dropdownlst* CodeMasterEntry::choice(const std::string& field) const {
  for (std::size_t i = 0; i < layout_.fields.size(); ++i)
    if (layout_.fields[i].field == field) return choices_[i];
  return nullptr;
}

// Fills a typed box directly, or else translates the text into a choice. "Y" or "y" means yes and
// anything else no; other choices are read as a number, so "3" chooses value 3 and text that is no
// number chooses 0. A lookup field is left unchanged.
void CodeMasterEntry::setText(const std::string& field, const std::string& value) {
  if (controls::txt* b = box(field)) {
    b->setText(QString::fromStdString(value));
    return;
  }
  for (const EntryField& f : layout_.fields) {
    if (f.field != field || !f.lookup.empty()) continue;
    if (f.yesNo) choose(field, value == "Y" || value == "y" ? 1 : 0);
    else choose(field, std::atoi(value.c_str()));
  }
}

void CodeMasterEntry::load() {
  if (addmode) {
    controls::prepareNewEntry(this);
    return;
  }
  engine::Table& table = pm::openMaster(shell_.session, layout_.alias);
  // Both sides are compared trimmed, so padding in the hand-over code or in the table does not
  // prevent a match.
  const std::string key = pm::trimmed(code);
  pm::withRow(table, [&](const engine::Record& r) { return r.trimmed("code") == key; },
              [&](const engine::Record& r) {
                for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
                  const EntryField& f = layout_.fields[i];
                  // Lookup lists must be tested first: they have no text box either, and would
                  // otherwise be taken for a tick, option or pick list by the next test.
                  if (choices_[i]) {
                    choices_[i]->setSeleval(r.trimmed(f.field));
                  } else if (boxes_[i] == nullptr) {
                    choose(f.field, f.yesNo ? (r.logical(f.field) ? 1 : 0) : static_cast<int>(r.number(f.field)));
                  } else if (f.kind == controls::txt::Kind::Text) {
                    boxes_[i]->setText(QString::fromStdString(r.trimmed(f.field)));
                  } else {
                    boxes_[i]->setValue(r.value(f.field));
                  }
                }
              });
}

// Yields one value per field, in layout order, tested in the same order as in `load()`. Yes/no
// fields are passed as a logical value and other choices as a number, so that each suits its
// column.
pm::RowValues CodeMasterEntry::values() const {
  pm::RowValues out;
  for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
    const EntryField& f = layout_.fields[i];
    if (choices_[i]) {
      out.emplace_back(f.field, choices_[i]->seleval());
    } else if (boxes_[i] == nullptr) {
      if (f.yesNo) out.emplace_back(f.field, chosen(f.field) != 0);
      else out.emplace_back(f.field, chosen(f.field));
    } else if (f.kind == controls::txt::Kind::Text) {
      // Names and codes are typed in capitals; an e-mail address keeps its case.
      const QString text = f.field == "email" ? boxes_[i]->text() : boxes_[i]->text().toUpper();
      out.emplace_back(f.field, pm::trimmed(text.toStdString()));
    } else {
      out.emplace_back(f.field, boxes_[i]->value());
    }
  }
  return out;
}

// Clears only the first box; the other controls keep their values for the next entry. The layout's
// first field has to be a typed box, since other kinds have none.
void CodeMasterEntry::nextEntry() {
  boxes_.front()->setText("");
  boxes_.front()->setFocus();
}

bool CodeMasterEntry::save() {
  const std::optional<std::string> saved = write(values());
  // An empty result means nothing was saved: the screen stays open with its entries, and the
  // hand-over keeps its old code.
  if (!saved) return false;
  controls::MasterHandover& h = controls::masterHandover(shell_.session);
  // The caller picks the new or edited row up from here after the screen has closed.
  h.code21 = keyAfterSave(*saved);
  std::string name;
  // The message shows the first field in capitals, as `values()` passes it on, or the saved key if
  // that field is blank or not a typed box. It is read before `nextEntry()` empties the box.
  if (controls::txt* first = boxes_.front()) name = pm::trimmed(first->text().toUpper().toStdString());
  lblsaved->setText(QString::fromStdString((name.empty() ? *saved : name) + " Saved"));
  // Adding with `frmmaster` set keeps the screen open for a run of entries. An edit, or an add
  // without it, closes after one save.
  if (addmode && frmmaster) {
    nextEntry();
    return true;
  }
  accept();
  return true;
}

}  // namespace orv::forms::masters

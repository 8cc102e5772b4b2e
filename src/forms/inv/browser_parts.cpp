/*
 * Builds the widgets the two browsers share and answers their small questions about the current
 * document. The builders give each widget a Qt parent, which owns it, and hand back plain
 * pointers; connecting the buttons is left to the caller. Moves and finds work on places in the
 * caller's list, while storedHeader goes back to the table for the row as it stands. No state is
 * kept here: what must last, such as the ledger's period flag, belongs to the caller.
 */
#include "forms/inv/browser_parts.h"

#include <QVBoxLayout>

#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/inv/document_rows.h"

namespace orv::forms::inv::browser_parts {

namespace pinv = programs::inv;
using engine::trimmed;

controls::lbl* label(QWidget* parent, const char* name, const char* caption) {
  return new controls::lbl(parent, name, caption);
}

controls::txt* shownBox(QWidget* parent, const char* name, int width) {
  auto* t = new controls::txt(parent, name);
  t->setReadOnly(true);
  t->setFocusPolicy(Qt::ClickFocus);
  if (width > 0) t->setMinimumWidth(width);
  return t;
}

controls::btn* button(QWidget* parent, const char* name, const char* caption) {
  return new controls::btn(parent, name, caption);
}

std::string dateText(const controls::txt* box) {
  const engine::Value v = box->value();
  return v.isText() || v.isDate() ? trimmed(v.asText()) : std::string();
}

// Fills row by row, each field taking two grid columns. With `columns` 3 the fifth field (i = 4)
// lands in row 1, caption in column 2 and box in column 3. `columns` must be above 0. A field
// listed twice would leave only its later box in `boxes`.
QWidget* fieldGrid(QWidget* parent, const char* name, const Fields& fields,
                   std::map<std::string, controls::txt*>& boxes, int columns, const FieldGridShape& shape) {
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  auto* g = new QGridLayout(w);
  g->setContentsMargins(shape.margin, shape.margin, shape.margin, shape.margin);
  g->setVerticalSpacing(2);
  int i = 0;
  for (const auto& [caption, field] : fields) {
    auto* l = label(w, ("lbl" + shape.namePrefix + field).c_str(), caption);
    boxes[field] = shownBox(w, ("txt" + shape.namePrefix + field).c_str(), 80);
    g->addWidget(l, i / columns, (i % columns) * 2);
    g->addWidget(boxes[field], i / columns, (i % columns) * 2 + 1);
    ++i;
  }
  return w;
}

// Lays the ledger out on a grid five columns wide, the rows list spanning them all. Nothing is
// connected or filled here: the caller has to make the toggle show `box`, load the account list
// and answer View.
LedgerPage ledgerPage(QWidget* parent, const LedgerPageShape& shape) {
  LedgerPage p{};
  p.page = new QWidget(parent);
  p.page->setObjectName("pgledger");
  p.toggle = button(p.page, "cmdledger", shape.buttonCaption);
  p.box = new QWidget(p.page);
  p.box->setObjectName("ledgerbox");
  p.account = new controls::dropdownlst(p.box, "cmbaccount");
  p.account->setMinimumWidth(shape.accountWidth);
  p.from = new controls::txt(p.box, "txtledfrom", controls::txt::Kind::Date);
  p.to = new controls::txt(p.box, "txtledto", controls::txt::Kind::Date);
  p.view = button(p.box, "cmdledview", shape.viewCaption);
  p.opening = shownBox(p.box, "txtopening", 120);
  p.closing = shownBox(p.box, "txtclosing", 120);
  p.rows = new controls::clist(p.box, "lstledger");
  p.rows->title = "A/c Ledger";
  auto* lg = new QGridLayout(p.box);
  lg->setContentsMargins(0, 0, 0, 0);
  lg->addWidget(p.account, 0, 0, 1, shape.accountSpan);
  lg->addWidget(label(p.box, "lblledfrom", "From"), 1, 0);
  lg->addWidget(p.from, 1, 1);
  lg->addWidget(label(p.box, "lblledto", "To"), 1, 2);
  lg->addWidget(p.to, 1, 3);
  lg->addWidget(p.view, 1, 4);
  lg->addWidget(label(p.box, "lblopening", "Opening"), 2, 0);
  lg->addWidget(p.opening, 2, 1);
  lg->addWidget(label(p.box, "lblclosing", "Closing"), 2, 2);
  lg->addWidget(p.closing, 2, 3, 1, shape.closingSpan);
  lg->addWidget(p.rows, 3, 0, 1, 5);
  if (shape.rowsStretch) lg->setRowStretch(3, 1);
  // Hidden explicitly, so it stays hidden when the page itself is shown.
  p.box->setVisible(false);
  auto* ledgerLayout = new QVBoxLayout(p.page);
  ledgerLayout->addWidget(p.toggle, 0, shape.buttonAlign);
  ledgerLayout->addWidget(p.box, 1);
  // Fills the height while the box is hidden, which keeps the button at the top; once shown, the
  // box has the stretch and takes the room instead.
  ledgerLayout->addStretch(0);
  return p;
}

void accountList(controls::dropdownlst* list, const char* ialias, const char* widths) {
  // Kept as a function, so the accounts are read from the table when the list calls it, not when
  // it is set up.
  list->source = [](Session& s) {
    engine::Table& mas = pinv::requiredTable(s, "mas");
    return engine::query::orderBy(
        mas, [](const engine::Record& r) { return r.text("name"); }, false, {}, {"name", "add1", "city", "code"});
  };
  list->ialias = ialias;
  list->iorder = "name";
  list->codevalue = "code";
  // The query returns four fields but three are columns; the fourth, `code`, is there for
  // `codevalue`.
  list->cols = 3;
  list->colwidth = widths;
  list->invokemaster = true;
  list->invokealias = "acc";
  list->setSourcetype(3);
}

// `set` is the caller's flag and must start false. After the first call the dates typed by the
// user survive; setting it back to false brings the financial year in again.
void ledgerPeriodOnce(bool& set, const data::CompanyGlobals& company, controls::txt* from, controls::txt* to) {
  if (set) return;
  from->setValue(engine::Value::date(company.dtbegfyr));
  to->setValue(engine::Value::date(company.dtendfyr));
  set = true;
}

std::string StoredHeader::date(const char* field) const {
  if (!has(field)) return {};
  const std::string d = trimmed(row->date(field));
  return d.empty() ? d : c8toc(d);
}

// `table` is filled in even when no row is found; StoredHeader's readers test `row` first and then
// give blank. Should several rows share the key, the first one found is used.
StoredHeader storedHeader(Session& s, const pinv::DocumentContext& context, const std::string& unq) {
  StoredHeader h;
  h.table = &pinv::requiredTable(s, context.invflh);
  if (!unq.empty()) {
    const auto rows = pinv::findRows(*h.table, "unq", unq);
    if (!rows.empty()) {
      // Moves the table's current position, which isn't put back afterwards; record() then takes
      // the row from there.
      h.table->go(rows.front());
      h.row = h.table->record();
    }
  }
  return h;
}

// In a list of 5, place 3 gives 2, place 0 stays 0, and 5 or 9 both give 4. A `pos` above 0 needs
// a list that isn't empty.
std::size_t previousPlace(std::size_t pos, std::size_t size) { return pos == 0 ? 0 : std::min(pos, size) - 1; }

// An empty list also gives 0, which is no valid place, so check for that before indexing. The loop
// runs to the end, so the last of several equal keys wins.
std::size_t placeOf(const std::vector<pinv::ListedDocument>& list, const std::string& unq) {
  std::size_t pos = list.empty() ? 0 : list.size() - 1;
  if (!unq.empty())
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].unq == unq) pos = i;
  return pos;
}

std::optional<std::size_t> foundOrSaid(Session& s, std::optional<std::size_t> at, const char* notFound) {
  if (!at) s.ui().message(notFound, "ORV:Error", MsgIcon::None, MsgButtons::Ok);
  return at;
}

// Meant for an event filter, where the result says whether the key is used up. Modifiers aren't
// compared; `press` gets the whole event and can look at them.
bool browserKey(QObject* screen, QObject* watched, QEvent* event, std::initializer_list<int> keys,
                const std::function<void(QKeyEvent*)>& press) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (std::find(keys.begin(), keys.end(), key->key()) == keys.end()) return false;
  if ((key->key() == Qt::Key_F2 || key->key() == Qt::Key_F3) && watched != screen) {
    // The focus may sit in a widget inside the drop-down list, so the parents are searched up to
    // the screen. Returning false lets the key travel on to the list.
    for (QObject* o = watched; o != nullptr && o != screen; o = o->parent())
      if (qobject_cast<controls::dropdownlst*>(o) != nullptr) return false;
  }
  press(key);
  return true;
}

}  // namespace orv::forms::inv::browser_parts

/*
 * Gives the line entry screens their common parts: number boxes, lookups in the open work tables,
 * price lists, focus and key handling, and the dialog's Save and Exit buttons. The lookups find a
 * table by alias and move its current record, so fields are read directly after a successful find.
 * fillPrices writes the price rows and a vector of their codes in the same order; choosePrice,
 * highlightedCode and priceMaster then use the row number as the index into that vector. The two
 * must therefore be refilled together.
 */
#include "forms/inv/line_screen_parts.h"

#include <QApplication>
#include <QShortcut>
#include <algorithm>
#include <optional>

#include "controls/masters.h"
#include "controls/screen_check.h"
#include "data/rights.h"
#include "engine/query.h"
#include "engine/text.h"
#include "forms/masters/masrateadd.h"
#include "forms/masters/master_list.h"
#include "lib/rows.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_rules.h"

namespace orv::forms::inv::line_parts {

namespace pl = programs::lines;
using engine::trimmed;
using engine::Value;

engine::Table* tableOr(Session& s, const char* alias) { return s.workspace().byAlias(alias); }

// A whole of zero or less leaves the control's own limit on integer digits in place. The box
// starts at zero, not blank.
controls::txt* numberBox(QWidget* parent, const char* name, int decimals, int whole) {
  auto* box = new controls::txt(parent, name, controls::txt::Kind::Number);
  box->setDecimals(decimals);
  if (whole > 0) box->setIntegerDigits(whole);
  box->setValue(Value(0.0));
  return box;
}

// Parses the text as it stands in the box; blank or unreadable text gives a default Decimal, not
// an error. boxValue differs in going through the control's numeric value.
Decimal boxDecimal(const controls::txt* box) {
  const std::optional<Decimal> d = Decimal::parse(trimmed(box->text().toStdString()));
  return d ? *d : Decimal();
}

// Rounds to the box's decimals, held between 0 and 9, then pads with zeros to that width. With two
// decimals, 12.5 has one digit after the point and becomes 12.50, while a plain 12 first gets the
// point and then two zeros, 12.00.
void putFigure(controls::txt* box, const Decimal& d) {
  const int decimals = std::clamp(box->decimals(), 0, 9);
  std::string t = d.rounded(decimals).text();
  const auto point = t.find('.');
  const int have = point == std::string::npos ? 0 : static_cast<int>(t.size() - point - 1);
  if (decimals > 0 && point == std::string::npos) t += '.';
  if (decimals > have) t.append(static_cast<std::size_t>(decimals - have), '0');
  box->setText(QString::fromStdString(t));
}

// The codes "1" to "3" follow the order of kDiscountTypeCaptions, and chooseStoredTypes selects by
// these same codes, so reordering the captions would change what a stored type shows.
controls::dropdownlst* discountTypeList(QWidget* parent, const char* name, ListCursorMaker cursor, bool byName) {
  auto* list = new controls::dropdownlst(parent, name);
  list->source = [cursor = std::move(cursor)](Session&) {
    auto c = cursor("ctypes");
    for (int i = 0; i < 3; ++i) c->appendRecord({{"name", pl::kDiscountTypeCaptions[i]}, {"code", std::to_string(i + 1)}});
    return c;
  };
  list->ialias = std::string("c") + name;
  if (byName) {
    list->iorder = "name";
    list->codevalue = "code";
  }
  list->setMinimumWidth(80);
  // Comes after source, alias and order are set, because this call makes the list read its rows
  // with them.
  list->setSourcetype(3);
  return list;
}

std::unique_ptr<engine::Cursor> categoryCursor(Session& s, bool gst) {
  engine::Table* stc = tableOr(s, "stc");
  if (stc == nullptr) throw engine::UsageError("table stc (mstcat) is not open");
  // Comparing the two booleans serves both cases: with gst true only rows of ftype G stay, with
  // gst false every other row stays, a blank ftype included.
  return engine::query::orderBy(
      *stc, [](const engine::Record& r) { return r.text("name"); }, false,
      [gst](const engine::Record& r) { return (r.trimmed("ftype") == "G") == gst; }, {"name", "code"});
}

// Returns an empty string when the table is not open, no header has this unq, or the field does
// not exist. On success the header table stays on the found record.
std::string headerField(Session& s, const programs::inv::DocumentContext& context, const std::string& unq,
                        const char* field) {
  engine::Table* header = s.workspace().byAlias(context.invflh);
  if (header == nullptr || !rows::find(*header, {{"unq", unq}}, "unq") || !header->hasField(field)) return {};
  return header->trimmed(field);
}

std::string lastLineField(Session& s, const programs::inv::DocumentContext& context, const char* field) {
  std::string last;
  if (engine::Table* lines = tableOr(s, context.invfll.c_str()); lines && lines->recordCount() > 0) {
    // The order in force decides which record goBottom reaches, so it is set first. Neither the
    // order nor the position is put back, so a caller that was walking this table must find its
    // place again.
    lines->setOrder("");
    lines->goBottom();
    if (!lines->eof()) last = lines->trimmed(field);
  }
  return last;
}

// The cursor holds just the listed fields, so `fields` must include code and name, which are read
// unchecked. hsncode and icode are optional and stay empty when not listed. Stock is looked up
// separately for each product.
std::vector<ProductRow> productRows(Session& s, const std::function<bool(const engine::Record&)>& keep,
                                    const std::vector<std::string>& fields) {
  std::vector<ProductRow> out;
  engine::Table* prd = tableOr(s, "prd");
  if (prd == nullptr) return out;
  auto found = engine::query::orderBy(
      *prd, [](const engine::Record& r) { return r.text("name"); }, false, keep, fields);
  for (found->goTop(); !found->eof(); found->skip()) {
    ProductRow p;
    p.code = found->trimmed("code");
    p.name = found->trimmed("name");
    if (found->hasField("hsncode")) p.hsn = found->trimmed("hsncode");
    if (found->hasField("icode")) p.icode = found->trimmed("icode");
    p.stock = branchStock(s, p.code);
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<CodeName> productPacks(Session& s, const std::string& product) {
  std::vector<CodeName> out;
  engine::Table* mprdp = tableOr(s, "mprdp");
  engine::Table* packs = tableOr(s, "mpack");
  if (mprdp == nullptr || product.empty()) return out;
  for (std::uint32_t r : rows::findAll(*mprdp, {{"code", product}}, "code")) {
    mprdp->go(r);
    CodeName p{mprdp->trimmed("f_mpack"), {}};
    // The code stands in as the name until the pack table gives a better one, so a pack without a
    // master row still shows something.
    p.name = p.code;
    if (packs && rows::find(*packs, {{"code", p.code}}, "code")) p.name = packs->trimmed("name");
    out.push_back(std::move(p));
  }
  return out;
}

// Works like productPacks, but the match needs both product and pack, since units are kept per
// pack. A unit not found in ucmas shows its code as its name.
std::vector<CodeName> packUnits(Session& s, const std::string& product, const std::string& pack) {
  std::vector<CodeName> out;
  engine::Table* mprdu = tableOr(s, "mprdu");
  engine::Table* ucmas = tableOr(s, "ucmas");
  if (mprdu == nullptr || product.empty()) return out;
  for (std::uint32_t r : rows::findAll(*mprdu, {{"code", product}, {"f_mpack", pack}}, "code")) {
    mprdu->go(r);
    CodeName u{mprdu->trimmed("f_ucmas"), {}};
    u.name = u.code;
    if (ucmas && rows::find(*ucmas, {{"code", u.code}}, "code")) u.name = ucmas->trimmed("name");
    out.push_back(std::move(u));
  }
  return out;
}

// Stock is that of the session's current branch; no table or no row for the product there counts
// as zero.
double branchStock(Session& s, const std::string& product) {
  engine::Table* branch = tableOr(s, "tbrstk");
  if (branch && rows::find(*branch, {{"f_mprd", product}, {"f_mbrnch", s.globals().branchcode}}, "prd"))
    return branch->number("qty");
  return 0;
}

void returnFigureBox(controls::txt* box, int whole, int decimals) {
  box->setDecimals(decimals);
  box->setIntegerDigits(whole);
  // textEdited fires for the user's typing and not for setText, so the correction below does not
  // call this handler again. Typing -5 leaves 5, while a figure put in by code keeps its sign.
  QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
    if (text.contains('-')) {
      QString clean = text;
      clean.remove('-');
      box->setText(clean);
    }
  });
}

Decimal boxValue(const controls::txt* box) { return Decimal::ofNumber(box->value().asNumber()); }

// found becomes true only when both the product and its category row exist. A product naming a
// category that stc lacks returns with code filled but found false, so test found before using the
// rates.
ProductCategory productCategory(Session& s, const std::string& product) {
  ProductCategory c;
  engine::Table* prd = tableOr(s, "prd");
  if (prd == nullptr || !rows::find(*prd, {{"code", product}}, "code")) return c;
  c.code = prd->trimmed("f_mstcat");
  engine::Table* stc = tableOr(s, "stc");
  if (stc == nullptr || c.code.empty() || !rows::find(*stc, {{"code", c.code}}, "code")) return c;
  c.found = true;
  c.name = stc->trimmed("name");
  c.strate = Decimal::ofStored(stc->record().text("strate"));
  if (stc->hasField("cst")) c.cst = Decimal::ofStored(stc->record().text("cst"));
  return c;
}

std::string firstDetailBatch(Session& s, const programs::inv::DocumentContext& context, const std::string& eunq) {
  engine::Table& details = pl::requireTable(s, context.invflld);
  std::vector<std::uint32_t> own = rows::findAll(details, {{"eunq", eunq}}, "eunq");
  // Sorting the record numbers makes the front one the earliest record in the table, whatever
  // order the search returned them in.
  std::sort(own.begin(), own.end());
  if (own.empty()) return {};
  details.go(own.front());
  return details.trimmed("f_mbatch");
}

// Each figure is read as stored text and turned into a Decimal, then shown with its own box's
// number of decimals.
void putStored(const engine::Record& r, std::initializer_list<std::pair<controls::txt*, const char*>> boxes) {
  for (const auto& [box, field] : boxes) putFigure(box, Decimal::ofStored(r.text(field)));
}

// Stored numbers pass through discountTypeOf before they become list codes, so the lists are given
// its result and not the raw field.
void chooseStoredTypes(const engine::Record& r, controls::dropdownlst* discType, controls::dropdownlst* schType) {
  discType->setSeleval(std::to_string(static_cast<int>(pl::discountTypeOf(static_cast<int>(r.number("tdisctype"))))));
  schType->setSeleval(std::to_string(static_cast<int>(pl::discountTypeOf(static_cast<int>(r.number("schtype"))))));
}

namespace {

// Calls a list's leave action when focus goes from inside it to outside. Moving between the list's
// text box and its popup does not count. When focus leaves the application, `now` is null and
// counts as outside, so the action runs then too.
void leaveLists(const Leaving& leaving, QWidget* old, QWidget* now) {
  for (const auto& [list, leave] : leaving) {
    // A list's open popup is part of it, wherever it is placed.
    auto* drop = qobject_cast<controls::dropdownlst*>(list);
    const auto inside = [list, drop](QWidget* w) {
      return w && (w == list || list->isAncestorOf(w) ||
                   (drop && drop->List1 && (w == drop->List1 || drop->List1->isAncestorOf(w))));
    };
    const bool wasIn = inside(old);
    const bool isIn = inside(now);
    if (wasIn && !isIn) leave();
  }
}

}  // namespace

// The connection keeps its own copy of `leaving`, so the caller's may go away. Using owner as the
// context ends the connection when owner is destroyed.
void whenLeft(QObject* owner, Leaving leaving) {
  QObject::connect(qApp, &QApplication::focusChanged, owner,
                   [leaving = std::move(leaving)](QWidget* old, QWidget* now) { leaveLists(leaving, old, now); });
}

// Stores just the pointer, so the pointed-to entries must live as long as owner stays connected.
// In return, entries added after this call are seen too.
void whenLeftOf(QObject* owner, const Leaving* leaving) {
  QObject::connect(qApp, &QApplication::focusChanged, owner,
                   [leaving](QWidget* old, QWidget* now) { leaveLists(*leaving, old, now); });
}

// ClickFocus takes the control out of the Tab sequence, leaving the mouse and its key to reach it.
// The key moves focus to `focus`, which may be a different widget, and does nothing while the
// control is disabled.
void ownKey(QWidget* owner, QWidget* control, QWidget* focus, const QKeySequence& key) {
  control->setFocusPolicy(Qt::ClickFocus);
  QObject::connect(new QShortcut(key, owner), &QShortcut::activated, owner, [control, focus] {
    if (control->isEnabled()) focus->setFocus(Qt::ShortcutFocusReason);
  });
  controls::giveOwnKey(control, key);
}

void tabChain(std::initializer_list<QWidget*> order) {
  QWidget* const* w = order.begin();
  // Each call places one widget after the one before it, so the pairs must run from first to last.
  // A list of fewer than two widgets changes nothing.
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(w[i - 1], w[i]);
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons) {
  auto* row = new QHBoxLayout;
  // Equal stretches before and after the buttons keep them centred.
  row->addStretch(1);
  for (QWidget* b : buttons) row->addWidget(b);
  row->addStretch(1);
  return row;
}

// Puts the caption in column `col` and the widget in the next one, without moving to a new row. As
// the label's buddy, the widget gets focus from an & key in the caption. The pair is remembered
// for labelOf.
QLabel* CaptionGrid::place(const QString& caption, QWidget* w, int col) {
  auto* label = new QLabel(caption, owner_);
  label->setBuddy(w);
  grid_->addWidget(label, row_, col);
  grid_->addWidget(w, row_, col + 1);
  labels_.push_back({w, label});
  return label;
}

// A second pair starts at column 2, because the first fills columns 0 and 1. The row advances
// once, after both.
void CaptionGrid::line(const QString& caption, QWidget* w, const QString& caption2, QWidget* w2) {
  place(caption, w, 0);
  if (w2 != nullptr) place(caption2, w2, 2);
  next();
}

QLabel* CaptionGrid::labelOf(const QWidget* w) const {
  for (const auto& [widget, label] : labels_)
    if (widget == w) return label;
  return nullptr;
}

// `add` is written only when the result is true: F2 sets it to true, F3 to false. For other events
// it keeps the caller's value.
bool masterKey(QObject* watched, QEvent* event, const QWidget* target, bool& add) {
  if (target == nullptr || watched != target || event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_F2 && key != Qt::Key_F3) return false;
  add = key == Qt::Key_F2;
  return true;
}

bool masterKey(QObject* watched, QEvent* event, const controls::dropdownlst* list, bool& add) {
  if (list == nullptr) return false;
  // The key may reach the list itself or its inner text box, so both are tried. The cast selects
  // the QWidget overload; without it this function would call itself without end.
  return masterKey(watched, event, static_cast<const QWidget*>(list), add) || masterKey(watched, event, list->Text1, add);
}

bool serialMaster(Shell& shell, controls::dropdownlst* list, const std::string& product, const std::string& pack,
                  bool add) {
  // This is a reference to the session's handover, not a copy, so the chosen code can be read back
  // from it once masters() returns.
  controls::MasterHandover& h = controls::masterHandover(shell.session);
  h.invkalias = "bch";
  h.addmode = add;
  h.code21 = add ? ",,," : trimmed(list->seleval());
  h.prdcode21 = product;
  h.pkcode21 = pack;
  // Editing needs a selected vehicle; with none chosen, the master is not opened.
  if (!add && h.code21.empty()) return false;
  controls::masters(shell.session, shell.company, h);
  const std::string chosen = trimmed(h.code21);
  // The list is read again before the selection, so that a vehicle just added is among its rows
  // when its code is set. A code still equal to the one given for adding means nothing was chosen,
  // and the selection is left alone.
  list->setSourcetype(3);
  if (!chosen.empty() && chosen != ",,,") list->setSeleval(chosen);
  return true;
}

// Needs a product, a pack and the given right on pricemas. Editing also needs a highlighted row
// with a code; adding ignores the row. True means the screen was run, not that a price was saved,
// so callers should reread the list either way.
bool priceMaster(Shell& shell, const std::string& product, const std::string& pack, const char* right,
                 const controls::clist* prices, const std::vector<std::string>& codes, bool add) {
  Session& s = shell.session;
  if (product.empty() || pack.empty()) return false;
  if (!data::getrights(s, shell.company.usercd, "pricemas", right)) return false;
  controls::MasterHandover handover;
  handover.addmode = add;
  handover.prdcode21 = product;
  handover.pkcode21 = pack;
  const int row = prices->list1->currentRowIndex();
  if (!add) {
    if (row < 0 || row >= static_cast<int>(codes.size())) return false;
    handover.code21 = codes[row];
  }
  controls::MasterCall call{s, shell.company, handover};
  masters::masrateadd screen(call);
  masters::runModal(s, screen);
  return true;
}

// No highlighted row, or one beyond the codes, gives an empty string.
std::string highlightedCode(const controls::clist* prices, const std::vector<std::string>& codes) {
  const int row = prices->list1->currentRowIndex();
  return row >= 0 && row < static_cast<int>(codes.size()) ? codes[row] : std::string();
}

// Builds a cursor whose fields suit the chosen columns, appends the prices, and refills `codes`
// row by row alongside. The field lists here and the records appended below must name the same
// fields, so a new column has to be added in both switches.
void fillPrices(controls::clist* prices, const std::vector<pl::PriceRow>& rows, PriceColumns columns,
                std::vector<std::string>& codes, bool& loading) {
  const auto two = [](double v) { return Amount::ofNumber(v).text(); };
  std::unique_ptr<engine::Cursor> c;
  switch (columns) {
    case PriceColumns::Numbers:
    case PriceColumns::FineNumbers: {
      // Both number layouts share the same nine fields and differ only in places: 1.2345 can be
      // held in full with four, but not with two.
      const int places = columns == PriceColumns::FineNumbers ? 4 : 2;
      std::vector<engine::Field> fields;
      for (const char* name : {"pv", "pvr", "svatpaid", "sprice", "schless", "rcvless", "netprice", "sv", "netsv"})
        fields.push_back({name, 'N', 14, places});
      c = std::make_unique<engine::Cursor>(fields, "cprdprices");
      break;
    }
    case PriceColumns::WeightNumbers:
      c = std::make_unique<engine::Cursor>(
          std::vector<engine::Field>{{"pv", 'N', 12, 2}, {"pvr", 'N', 12, 2}, {"svatpaid", 'N', 12, 2},
                                     {"sprice", 'N', 12, 2}, {"sv", 'N', 12, 2}},
          "cprdprices");
      break;
    case PriceColumns::ShortFigures:
      c = std::make_unique<engine::Cursor>(
          std::vector<engine::Field>{{"pv", 'C', 14, 0}, {"pvr", 'C', 14, 0}, {"svatpaid", 'C', 14, 0},
                                     {"netprice", 'C', 14, 0}, {"sv", 'C', 14, 0}, {"netsv", 'C', 14, 0}},
          "cprdprices");
      break;
    case PriceColumns::FullFigures:
      c = std::make_unique<engine::Cursor>(
          std::vector<engine::Field>{{"pv", 'C', 10, 0}, {"pvr", 'C', 10, 0}, {"svatpaid", 'C', 10, 0},
                                     {"sprice", 'C', 10, 0}, {"schless", 'C', 10, 0}, {"rcvless", 'C', 10, 0},
                                     {"netprice", 'C', 10, 0}, {"sv", 'C', 10, 0}, {"netsv", 'C', 10, 0}},
          "cprdprices");
      break;
  }
  codes.clear();
  for (const pl::PriceRow& p : rows) {
    switch (columns) {
      case PriceColumns::WeightNumbers:
        c->appendRecord({{"pv", p.pv}, {"pvr", p.pvr}, {"svatpaid", p.svatpaid}, {"sprice", p.sprice}, {"sv", p.sv}});
        break;
      case PriceColumns::Numbers:
      case PriceColumns::FineNumbers:
        c->appendRecord({{"pv", p.pv}, {"pvr", p.pvr}, {"svatpaid", p.svatpaid}, {"sprice", p.sprice},
                         {"schless", p.schless}, {"rcvless", p.rcvless}, {"netprice", p.netprice}, {"sv", p.sv},
                         {"netsv", p.netsv}});
        break;
      case PriceColumns::ShortFigures:
        c->appendRecord({{"pv", two(p.pv)}, {"pvr", two(p.pvr)}, {"svatpaid", two(p.svatpaid)},
                         {"netprice", two(p.netprice)}, {"sv", two(p.sv)}, {"netsv", two(p.netsv)}});
        break;
      case PriceColumns::FullFigures:
        c->appendRecord({{"pv", two(p.pv)}, {"pvr", two(p.pvr)}, {"svatpaid", two(p.svatpaid)},
                         {"sprice", two(p.sprice)}, {"schless", two(p.schless)}, {"rcvless", two(p.rcvless)},
                         {"netprice", two(p.netprice)}, {"sv", two(p.sv)}, {"netsv", two(p.netsv)}});
        break;
    }
    codes.push_back(p.code);
  }
  // Raised while rows are set and the first is highlighted, so a row-change handler that checks
  // the flag can tell this from a choice by the user. An empty list gets no highlight.
  loading = true;
  prices->list1->setRows(*c);
  if (!codes.empty()) prices->list1->setCurrentRowIndex(0);
  loading = false;
}

// A code not in the list leaves the highlight where it was; if a code occurs twice, the later row
// wins because the loop runs on.
void choosePrice(controls::clist* prices, const std::vector<std::string>& codes, const std::string& code,
                 bool& loading) {
  loading = true;
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == code) prices->list1->setCurrentRowIndex(static_cast<int>(i));
  loading = false;
}

// Both pointers are references, so the caller's members are set here. Exit goes to exitScreen just
// as Esc does, giving the two one way out.
void LineDialog::saveExitButtons(controls::btn*& save, controls::btn*& exit, std::function<void()> onSave) {
  save = new controls::btn(this, "cmdsave", "&Save");
  exit = new controls::btn(this, "cmdexit", "E&xit");
  connect(save, &QPushButton::clicked, this, std::move(onSave));
  connect(exit, &QPushButton::clicked, this, [this] { exitScreen(); });
}

void LineDialog::keyPressEvent(QKeyEvent* event) {
  // Handled before QDialog sees the key, since its own Esc handling would call reject() and bypass
  // exitScreen.
  if (event->key() == Qt::Key_Escape) {
    exitScreen();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace orv::forms::inv::line_parts

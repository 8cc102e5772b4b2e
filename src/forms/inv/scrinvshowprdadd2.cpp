/*
 * Two dialogs enter the money lines of a note: one takes a discount or rate difference on a
 * product, the other a free-text line with an amount. Which book and kind is served comes from
 * `twin_`, fixed at construction, which decides the captions and the boxes shown; each constructor
 * then builds the controls and loads a blank or a stored line. On the product screen the choice
 * runs from make to model to pack, each step refilling the next list, and the model and pack
 * select the price rows that propose the rate. `entry()` gathers the boxes into a MoneyLine,
 * `saveMoneyLine` accepts or refuses it, and the dialog then closes after an edit or stays open
 * for the next line after an add. The openers at the end register both dialogs by screen name.
 */
#include "forms/inv/scrinvshowprdadd2.h"

#include <QApplication>
#include <algorithm>
#include <tuple>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "data/rights.h"
#include "controls/screen_check.h"
#include "engine/query.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "forms/masters/masrateadd.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "lib/rows.h"
#include "programs/inv/document_rows.h"
#include "programs/lines/line_prices.h"
#include "programs/lines/line_save.h"

namespace orv::forms::inv {

namespace pinv = programs::inv;
namespace pn = programs::notes;
namespace pl = programs::lines;
using engine::trimmed;
using engine::Value;

namespace {

// The result may be null, so callers test it. The make and narration lists throw when their table
// is not open; the other lookups go on with an empty list or a blank text.
engine::Table* tableOr(Session& s, const char* alias) { return s.workspace().byAlias(alias); }

// A money box: "9999999.99".
controls::txt* moneyBox(QWidget* parent, const char* name) {
  // The box starts at 0.00 instead of blank, and `decimalOf` would read a blank as zero as well.
  auto* box = new controls::txt(parent, name, controls::txt::Kind::Number);
  box->setDecimals(2);
  box->setIntegerDigits(7);
  box->setValue(Value(0.0));
  box->setMinimumWidth(110);
  return box;
}

// Text that is blank or no number reads as zero, so callers cannot tell an empty box from a typed
// 0. The result has two places, the same as the box shows.
Decimal decimalOf(const controls::txt* box) {
  return Decimal::parse(trimmed(box->text().toStdString())).value_or(Decimal()).rounded(2);
}
// Shown at the box's two decimals.
void setDecimal(controls::txt* box, const Decimal& d) { box->setText(QString::fromStdString(Amount::of(d).text())); }
void setMoney(controls::txt* box, const Amount& a) { box->setText(QString::fromStdString(a.text())); }

// Typed letters turned to upper case, the cursor kept.
void upperCase(controls::txt* box) {
  // `textEdited` comes from typing and not from setText, so the setText below does not call this
  // handler again. setText moves the cursor to the end, which is why its place is taken before and
  // put back after; without that, typing in the middle of a word would jump.
  QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
    const QString upper = text.toUpper();
    if (upper == text) return;
    const int at = box->cursorPosition();
    box->setText(upper);
    box->setCursorPosition(at);
  });
}

// A date box's stored text; what was typed, when it names no day, so that
// the save refuses it instead of storing a blank.
std::string dateText(const controls::txt* box) {
  // Blanks and separators are dropped so that a box holding nothing else counts as empty. If the
  // box has no stored value for a typed 31/02/2024, the result is 31022024, which is not empty and
  // so still reaches the save as something to refuse.
  const std::string stored = trimmed(box->value().asText());
  if (!stored.empty()) return stored;
  std::string typed = box->text().toStdString();
  std::erase_if(typed, [](char ch) { return ch == ' ' || ch == '/' || ch == '-' || ch == '.'; });
  return typed;
}

// "Sales Bill Date" takes any real day (the bill may be of an earlier
// year); a text that names none is refused on leaving.
void realDateOnly(controls::txt* box, Session& session) {
  box->datecheck = false;
  box->lostevent = [box, &session] {
    // Three cases pass without a message: a hidden box (a note without sales bill boxes), a box
    // that holds a date, and a box left empty.
    if (!box->isVisible() || !trimmed(box->value().asText()).empty() || dateText(box).empty()) return;
    session.ui().message("Sales Bill Date is not a date", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    // The focus is set back from the event loop, after the change of focus now in progress has
    // finished; set here directly it could be overruled by that change. Passing the box as context
    // drops the call if the box is destroyed first.
    QTimer::singleShot(0, box, [box] { box->setFocus(); });
  };
}

// One row layout serves the model, pack and tax lists. The tax list fills just name and code and
// leaves `stock` blank.
std::unique_ptr<engine::Cursor> nameCodeCursor(const std::string& name) {
  return std::make_unique<engine::Cursor>(
      std::vector<engine::Field>{{"name", 'C', 40, 0}, {"code", 'C', 9, 0}, {"stock", 'C', 16, 0}}, name);
}

// A zero stock shows as blank, so packs without stock stand out in the list.
std::string figure(double qty, int decimals) {
  if (qty == 0) return std::string();
  return Decimal::ofNumber(qty).rounded(decimals).text();
}

// The tax categories of the note's era, by name, as a list's cursor.
std::unique_ptr<engine::Cursor> categoryCursor(Session& s, const std::string& noteDate) {
  auto c = nameCodeCursor("cnotetax");
  for (const pn::CodeName& cn : pn::noteTaxCategories(s, noteDate)) c->appendRecord({{"name", cn.name}, {"code", cn.code}});
  return c;
}

// "First" means first in the order the list's source produced, so the list must have been filled
// before this is called. It moves the list's cursor to the top, and gives an empty code when there
// is no cursor or no row.
std::string firstCode(controls::dropdownlst* list) {
  engine::Table* c = list->cursor();
  if (c == nullptr) return std::string();
  c->goTop();
  return c->eof() ? std::string() : c->trimmed(list->codevalue);
}

// Runs `leave` when the focus leaves `w` (or anything inside it).
void onLeaving(QDialog* screen, QWidget* w, std::function<void()> leave) {
  // A drop-down list is made of several widgets, so focus moving between its parts is not a leave;
  // both ends are tested against `w` and what it contains. When the application loses the focus,
  // `now` is null and that counts as a leave too, so `leave` must bear being run repeatedly with
  // nothing changed. The connection ends with `screen`.
  QObject::connect(qApp, &QApplication::focusChanged, screen, [w, leave = std::move(leave)](QWidget* old, QWidget* now) {
    const bool wasIn = old && (old == w || w->isAncestorOf(old));
    const bool isIn = now && (now == w || w->isAncestorOf(now));
    if (wasIn && !isIn) leave();
  });
}

}  // namespace

// ---- the discount and rate-difference lines

scrinvshowprdadd2::scrinvshowprdadd2(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& handOver,
                                     pn::MoneyLineKind kind, QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      screenctx_(shell.session, shell.company, "SCRINVSHOWPRDADD2.SCX"),
      ctx_(context),
      h_(handOver),
      twin_(pn::moneyLineTwin(context.kind, kind)) {
  setObjectName(QString::fromStdString(twin_.screen));
  screenctx_.attach(this);
  setModal(true);
  setWindowTitle(QString::fromStdString(twin_.caption));
  // With these hints the title bar has no close button, which leaves the ending of the dialog to
  // its own controls and keys.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // The line key is taken over for an edit, before `load()` looks the line up by it. While adding
  // it gets a value from the first successful save.
  if (!h_.addmode21) eunq_ = trimmed(h_.eunq21);
  build();
  load();
}

// The pack code put into the session's master handover by `load()`, `modelLeft()` and `packLeft()`
// is shared beyond this dialog, so it is cleared when the dialog goes and cannot be picked up by a
// later master screen.
scrinvshowprdadd2::~scrinvshowprdadd2() { controls::masterHandover(shell_.session).pkcode21.clear(); }

// Controls that the note's twin does not use are still created and merely hidden, so `load()`,
// `entry()` and `focusOn()` can reach every box without testing for null. A new control should
// follow the same rule.
void scrinvshowprdadd2::build() {
  const bool discount = twin_.kind == pn::MoneyLineKind::Discount;
  cmpdesp = new controls::dropdownlst(this, "cmpdesp");
  cmpdesp->source = [](Session& s) {
    engine::Table* makes = tableOr(s, "cmp");
    if (makes == nullptr) throw engine::UsageError("table cmp (mcmpny) is not open");
    return engine::query::orderBy(*makes, [](const engine::Record& r) { return r.text("name"); }, false, {},
                                  {"name", "code"});
  };
  cmpdesp->ialias = "cnotemake";
  cmpdesp->invokemaster = true;
  cmpdesp->invokealias = "cmp";
  cmpdesp->setMinimumWidth(260);

  prditdesp = new controls::dropdownlst(this, "prditdesp");
  // The make is read when the source runs, not when it is set up, so the list has to be refilled
  // after a change of make. No make chosen gives an empty list. A product without a row for the
  // working branch shows a blank stock.
  prditdesp->source = [this](Session& s) {
    auto c = nameCodeCursor("cnotemodel");
    const std::string make = trimmed(cmpdesp->seleval());
    engine::Table* prd = tableOr(s, "prd");
    if (prd == nullptr || make.empty()) return c;
    auto found = engine::query::orderBy(
        *prd, [](const engine::Record& r) { return r.text("name"); }, false,
        [make](const engine::Record& r) { return r.trimmed("f_mcmpny") == make; }, {"name", "code"});
    engine::Table* branch = tableOr(s, "tbrstk");
    for (found->goTop(); !found->eof(); found->skip()) {
      const std::string code = found->trimmed("code");
      std::string stock;
      // A successful `find` leaves the table standing on the row found, and the quantity is then
      // read from that current row. The two calls must stay together.
      if (branch && rows::find(*branch, {{"f_mprd", code}, {"f_mbrnch", s.globals().branchcode}}, "prd"))
        stock = Decimal::ofStored(branch->text("qty")).rounded(3).text();
      c->appendRecord({{"name", found->trimmed("name")}, {"code", code}, {"stock", stock}});
    }
    return c;
  };
  prditdesp->ialias = "cnotemodel";
  prditdesp->cols = 2;
  prditdesp->colwidth = "300,90";
  prditdesp->invokemaster = true;
  prditdesp->invokealias = "prd";
  prditdesp->setMinimumWidth(400);

  packlist = new controls::dropdownlst(this, "packlist");
  packlist->source = [this](Session& s) {
    auto c = nameCodeCursor("cnotepack");
    const std::string product = trimmed(prditdesp->seleval());
    engine::Table* mprdp = tableOr(s, "mprdp");
    engine::Table* packs = tableOr(s, "mpack");
    if (mprdp == nullptr || product.empty()) return c;
    // The rows are gathered first because they need sorting by a name that comes from another
    // table; a pack missing there goes by its code. The tuple has the name in front, so packs
    // named Strip and Box come out as Box, Strip, and `modelLeft()` then proposes Box as the first
    // one.
    std::vector<std::tuple<std::string, std::string, std::string>> rowsByName;
    for (std::uint32_t r : rows::findAll(*mprdp, {{"code", product}}, "code")) {
      mprdp->go(r);
      const std::string pack = mprdp->trimmed("f_mpack");
      std::string name = pack;
      if (packs && rows::find(*packs, {{"code", pack}}, "code")) name = packs->trimmed("name");
      rowsByName.emplace_back(name, pack, figure(pl::branchPackStock(s, product, pack), 5));
    }
    std::stable_sort(rowsByName.begin(), rowsByName.end());
    for (const auto& [name, pack, stock] : rowsByName) c->appendRecord({{"name", name}, {"code", pack}, {"stock", stock}});
    return c;
  };
  packlist->ialias = "cnotepack";
  packlist->cols = 2;
  packlist->colwidth = "200,110";
  packlist->setMinimumWidth(320);

  // Looked up once, since the tax categories offered depend on the date of the note. The list's
  // source keeps its own copy, because it runs again after this function has returned.
  const std::string noteDate = pn::noteDateOf(shell_.session, ctx_, h_.unq21);
  stcList = new controls::dropdownlst(this, "stcList");
  stcList->source = [noteDate](Session& s) { return categoryCursor(s, noteDate); };
  stcList->ialias = "cnotetax";
  stcList->setMinimumWidth(220);
  stcName = new controls::txt(this, "stcName");
  stcName->setReadOnly(true);
  stcName->setFocusPolicy(Qt::NoFocus);
  stcName->setMinimumWidth(220);
  // One of the two is visible: the list where the category is chosen on the line, or else the
  // read-only name that `showCategory()` takes from the product.
  stcList->setVisible(twin_.categoryChosen);
  stcName->setVisible(!twin_.categoryChosen);

  qty = moneyBox(this, "qty");
  oldrate = moneyBox(this, "oldrate");
  rate = moneyBox(this, "rate");
  amt = moneyBox(this, "amt");
  // What is stored is computed at Save: the box only shows it.
  amt->setReadOnly(true);
  amt->setFocusPolicy(Qt::NoFocus);
  sr_bn = new controls::txt(this, "sr_bn");
  sr_bn->setMaxLength(pn::kSalesBillWidth);
  sr_bndt = new controls::txt(this, "sr_bndt", controls::txt::Kind::Date);
  realDateOnly(sr_bndt, shell_.session);
  for (QWidget* w : {static_cast<QWidget*>(sr_bn), static_cast<QWidget*>(sr_bndt)}) w->setVisible(twin_.salesBill);

  percentage = new QRadioButton("Percentage", this);
  percentage->setObjectName("discon_percentage");
  perpcs = new QRadioButton("Per Pcs", this);
  perpcs->setObjectName("discon_perpcs");
  // The ids serve the group's signal alone; `entry()` reads the mode from the Percentage button
  // itself. On a rate difference both buttons are hidden.
  discon = new QButtonGroup(this);
  discon->addButton(percentage, 0);
  discon->addButton(perpcs, 1);
  perpcs->setChecked(true);
  percentage->setVisible(discount);
  perpcs->setVisible(discount);

  rates = new controls::clist(this, "rates");
  rates->title = "Prices";
  rates->setColnos(9);
  rates->setColwdth("75,75,85,75,75,75,80,85,85");
  rates->setColhdng("Pur.Vat,Pur.Rate,Vat Paid S,Vat Rate,SCH.Less,Rcv Less,Net Price,Vat Amout,Net S Rate");
  rates->InteractiveChange = [this] { priceChosen(); };
  rates->setMinimumHeight(150);
  rates->list1->installEventFilter(this);
  // Skipped by Tab; Alt+P reaches it for F2 and F3.
  rates->list1->setFocusPolicy(Qt::ClickFocus);
  connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_P), this), &QShortcut::activated, this,
          [this] { rates->list1->setFocus(Qt::ShortcutFocusReason); });
  controls::giveOwnKey(rates->list1, QKeySequence(Qt::ALT | Qt::Key_P));

  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });

  // The chain and the amount, which follows every change.
  prditdesp->interchange = [this] { modelChanged(); };
  // Choosing a model runs `modelChanged()`, leaving the list runs `modelLeft()`. The second relies
  // on `priceProduct_` as set by the first, so this order has to hold; `load()` calls them in the
  // same order by hand.
  onLeaving(this, cmpdesp, [this] { makeLeft(); });
  onLeaving(this, prditdesp, [this] { modelLeft(); });
  onLeaving(this, packlist, [this] { packLeft(); });
  qty->lostevent = [this] { qtyLeft(); };
  // `textEdited` is raised by typing and not by values set from code, so loading a line or
  // clearing the box does not count as a typed quantity in `qtyLeft()`.
  connect(qty, &QLineEdit::textEdited, this, [this] { qtyTyped_ = true; });
  for (controls::txt* box : {qty, oldrate, rate})
    connect(box, &QLineEdit::textChanged, this, [this] { showAmount(); });
  // Switching the mode raises this signal twice, once for the button going off and once for the
  // one coming on. Acting on the second alone computes the amount once, with the new mode in
  // place.
  connect(discon, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) showAmount();
  });

  auto* g = new QGridLayout;
  int row = 0;
  // The caption label is made here, so a control that the twin does not use is left out by not
  // placing it; hiding the control alone would leave its caption on the screen. `row` is captured
  // by reference and follows the increments between the calls.
  const auto place = [&](const char* caption, QWidget* w, int col, int span = 1) {
    g->addWidget(new QLabel(caption, this), row, col);
    g->addWidget(w, row, col + 1, 1, span);
  };
  place("Make", cmpdesp, 0);
  if (twin_.categoryChosen) place("Tax Type", stcList, 2);
  else place("Tax Type", stcName, 2);
  ++row;
  place("Model", prditdesp, 0);
  ++row;
  place("Pack/Size", packlist, 0);
  ++row;
  place("Qty", qty, 0);
  ++row;
  place(discount ? "Rate" : "Old Rate", oldrate, 0);
  place(discount ? "Price" : "New Rate", rate, 2);
  ++row;
  if (discount) {
    auto* modes = new QHBoxLayout;
    modes->addWidget(percentage);
    modes->addWidget(perpcs);
    modes->addStretch(1);
    g->addLayout(modes, row, 1, 1, 3);
    ++row;
  }
  place("Amount", amt, 0);
  ++row;
  if (twin_.salesBill) {
    place("Sales Bill No", sr_bn, 0);
    place("Sales Bill Date", sr_bndt, 2);
    ++row;
  }
  g->setColumnStretch(4, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  buttons->addStretch(1);
  auto* all = new QVBoxLayout(this);
  all->addLayout(g);
  all->addWidget(rates, 1);
  all->addLayout(buttons);

  // Tab order: the chain, the figures, the mode, the sales bill, Save, Exit.
  std::vector<QWidget*> chain = {cmpdesp, prditdesp, packlist};
  if (twin_.categoryChosen) chain.push_back(stcList);
  chain.insert(chain.end(), {qty, oldrate, rate});
  if (discount) chain.insert(chain.end(), {percentage, perpcs});
  if (twin_.salesBill) chain.insert(chain.end(), {sr_bn, sr_bndt});
  chain.insert(chain.end(), {cmdsave, cmdexit});
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
  resize(1000, 600);
}

// The lists are filled before anything is selected in them, and in the order make, model, pack,
// because each source reads the selection before it. Changing this order would look a model up in
// the list of another make.
void scrinvshowprdadd2::load() {
  Session& s = shell_.session;
  cmpdesp->setSourcetype(3);
  if (twin_.categoryChosen) stcList->setSourcetype(3);
  if (h_.addmode21) {
    for (controls::txt* box : {qty, oldrate, rate, amt}) box->setValue(Value(0.0));
    perpcs->setChecked(true);
    sr_bn->clear();
    sr_bndt->setValue(Value::date(Date::today().stored()));
    // The make and model of the line table's last line, normally the one
    // just entered.
    std::string lastMake, lastModel;
    if (engine::Table* lines = tableOr(s, ctx_.invfll.c_str()); lines && lines->recordCount() > 0) {
      engine::TablePlace keep(*lines);
      lines->setOrder("");
      lines->goBottom();
      if (!lines->eof()) {
        lastMake = lines->trimmed("f_mcmpny");
        lastModel = lines->trimmed("f_mprd");
      }
    }
    // These calls replay what the user's choices would trigger, since setting values from code
    // moves no focus. The make fills the model list, the model loads the prices and proposes the
    // first net price, and leaving the model fills the packs and the tax category.
    cmpdesp->setSelevalNew(lastMake);
    makeLeft();
    prditdesp->setSelevalNew(lastModel);
    modelChanged();
    modelLeft();
  } else {
    engine::Table& lines = pinv::requiredTable(s, ctx_.invfll);
    const auto found = pinv::findRows(lines, "eunq", eunq_);
    // An edit must be opened with the key of a stored line. A key that is not found is treated as
    // an error of the caller and stops the opening, instead of showing an empty line that could be
    // saved.
    if (found.empty()) throw std::logic_error(twin_.screen + ": line " + eunq_ + " is not stored");
    lines.go(found.front());
    const engine::Record r = lines.record();
    // Kept so that `modelLeft()` can tell whether the model is still the line's own, and so
    // whether its stored pack still applies.
    storedProduct_ = r.trimmed("f_mprd");
    storedPack_ = r.trimmed("f_mpack");
    cmpdesp->setSeleval(r.trimmed("f_mcmpny"));
    prditdesp->setSourcetype(3);
    prditdesp->setSeleval(storedProduct_);
    packlist->setSourcetype(3);
    packlist->setSeleval(storedPack_);
    if (twin_.categoryChosen) stcList->setSeleval(r.trimmed("f_mstcat"));
    setDecimal(qty, Decimal::ofStored(r.text("qty")));
    setDecimal(oldrate, Decimal::ofStored(r.text("oldrate")));
    setDecimal(rate, Decimal::ofStored(r.text("rate")));
    (pn::discountModeOf(r.trimmed("discon")) == pn::DiscountMode::Percentage ? percentage : perpcs)->setChecked(true);
    sr_bn->setText(QString::fromStdString(r.trimmed("sr_bn")));
    sr_bndt->setValue(Value::date(r.trimmed("sr_bndt")));
    // The price keys are set directly, so the prices are read once for the stored product and
    // pack. A later `modelChanged()` on the same model then returns at once.
    priceProduct_ = storedProduct_;
    pricePack_ = storedPack_;
    controls::masterHandover(s).pkcode21 = storedPack_;
    loadPrices();
    showCategory();
    // The stored amount goes in last: filling the quantity and the two rates runs `showAmount()`
    // through their change signals, which would overwrite it. It stays on show until one of the
    // figures or the mode is changed.
    setMoney(amt, Amount::ofStored(r.text("amt")));
  }
  cmpdesp->setFocus();
}

// Refills the models for the make now chosen. Prices and rate are left alone here; they follow
// when the model itself changes.
void scrinvshowprdadd2::makeLeft() { prditdesp->setSourcetype(3); }

void scrinvshowprdadd2::modelChanged() {
  // Only a change of the model re-queries (and re-proposes) the prices.
  const std::string model = trimmed(prditdesp->seleval());
  // An empty model is let through even when it was empty before, so that the price list, the
  // proposed rate and the category are cleared along with it.
  if (model == priceProduct_ && !model.empty()) return;
  priceProduct_ = model;
  loadPrices();
  if (h_.addmode21) proposePrice(0);
  showCategory();
}

void scrinvshowprdadd2::modelLeft() {
  Session& s = shell_.session;
  packlist->setSourcetype(3);
  // An edited line keeps its pack while its model stays; a new model (or a
  // new line) starts at the model's first pack by name.
  if (!h_.addmode21 && priceProduct_ == storedProduct_) packlist->setSeleval(storedPack_);
  else packlist->setSeleval(firstCode(packlist));
  // The price master is opened with a pack code, and the session's handover has to name the pack
  // now shown rather than the one of the previous model.
  controls::masterHandover(s).pkcode21 = trimmed(packlist->seleval());
  if (h_.addmode21 && twin_.categoryChosen) {
    std::string category;
    if (engine::Table* prd = tableOr(s, "prd"); prd && rows::find(*prd, {{"code", priceProduct_}}, "code"))
      category = prd->trimmed("f_mstcat");
    stcList->setSelevalNew(category);
  }
  // The party's rate difference proposes the selected price row again.
  if (h_.addmode21 && twin_.party && twin_.kind == pn::MoneyLineKind::RateDifference)
    proposePrice(rates->list1->currentRowIndex());
  showCategory();
}

// There is no test for a change here: each time the pack list is left the prices are read again,
// and while adding the rate goes back to the first row's net price. Editing leaves the rate as it
// is.
void scrinvshowprdadd2::packLeft() {
  pricePack_ = trimmed(packlist->seleval());
  controls::masterHandover(shell_.session).pkcode21 = pricePack_;
  loadPrices();
  if (h_.addmode21) proposePrice(0);
}

// A category code without a row in `stc` is shown as the code itself, and an unknown product
// clears the box. Nothing is done where the category is chosen from the list, as the name box is
// then hidden.
void scrinvshowprdadd2::showCategory() {
  if (twin_.categoryChosen) return;
  Session& s = shell_.session;
  std::string name;
  if (engine::Table* prd = tableOr(s, "prd"); prd && rows::find(*prd, {{"code", priceProduct_}}, "code")) {
    const std::string code = prd->trimmed("f_mstcat");
    name = code;
    if (engine::Table* stc = tableOr(s, "stc"); stc && rows::find(*stc, {{"code", code}}, "code"))
      name = stc->trimmed("name");
  }
  stcName->setText(QString::fromStdString(name));
}

void scrinvshowprdadd2::qtyLeft() {
  // A 0 typed is refused; passing over the untouched box is not (Save then
  // refuses the zero amount), so Tab still reaches every control.
  const bool typed = qtyTyped_;
  qtyTyped_ = false;
  // `closing_` and the visibility test keep the message away when the focus moves because the
  // screen is ending. A box that was typed in and left blank is refused like a 0. Typing 0,
  // leaving, and leaving again without a change brings the message twice; typing 5 ends it.
  if (closing_ || !typed || !decimalOf(qty).isZero() || !isVisible()) return;
  shell_.session.ui().message("Zero Not Allowed", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
  QTimer::singleShot(0, qty, [this] {
    qtyTyped_ = true;  // still refused when left again at 0
    qty->setFocus();
  });
}

// Both the amount on screen and the save take their figures from here, so the two cannot start
// from different readings of the boxes. The category is filled only where it is chosen on the
// line.
pn::MoneyLine scrinvshowprdadd2::entry() const {
  pn::MoneyLine l;
  l.kind = twin_.kind;
  l.make = trimmed(cmpdesp->seleval());
  l.product = trimmed(prditdesp->seleval());
  l.pack = trimmed(packlist->seleval());
  l.qty = decimalOf(qty);
  l.oldrate = decimalOf(oldrate);
  l.rate = decimalOf(rate);
  l.mode = percentage->isChecked() ? pn::DiscountMode::Percentage : pn::DiscountMode::PerPiece;
  if (twin_.categoryChosen) l.category = trimmed(stcList->seleval());
  if (twin_.salesBill) {
    l.salesBill = sr_bn->text().toStdString();
    // No sales bill, no bill date: the box's proposal is not stored alone.
    if (!trimmed(l.salesBill).empty()) l.salesBillDate = dateText(sr_bndt);
  }
  return l;
}

void scrinvshowprdadd2::showAmount() {
  const pn::MoneyLine l = entry();
  // The two functions take the same figures in a different order: the quantity comes before the
  // rates for a discount and after them for a rate difference. All are decimals, so a mix-up would
  // compile.
  setMoney(amt, twin_.kind == pn::MoneyLineKind::Discount ? pn::discountAmount(l.mode, l.qty, l.oldrate, l.rate)
                                                           : pn::rateDifferenceAmount(l.oldrate, l.rate, l.qty));
}

void scrinvshowprdadd2::loadPrices() {
  Session& s = shell_.session;
  const std::vector<pl::PriceRow> prices = pl::priceRows(s, priceProduct_, pricePack_);
  auto c = std::make_unique<engine::Cursor>(
      std::vector<engine::Field>{{"pv", 'N', 12, 2}, {"pvr", 'N', 12, 2}, {"svatpaid", 'N', 12, 2},
                                 {"sprice", 'N', 12, 2}, {"schless", 'N', 12, 2}, {"rcvless", 'N', 12, 2},
                                 {"netprice", 'N', 12, 2}, {"sv", 'N', 12, 2}, {"netsv", 'N', 12, 2}},
      "cnoteprices");
  // These two vectors run parallel to the rows of the list: the row index on screen is used
  // directly to find the price code and the net price. They must be cleared and filled together
  // with the list, in the same order.
  priceCodes_.clear();
  netPrices_.clear();
  for (const pl::PriceRow& p : prices) {
    c->appendRecord({{"pv", p.pv}, {"pvr", p.pvr}, {"svatpaid", p.svatpaid}, {"sprice", p.sprice},
                     {"schless", p.schless}, {"rcvless", p.rcvless}, {"netprice", p.netprice}, {"sv", p.sv},
                     {"netsv", p.netsv}});
    priceCodes_.push_back(p.code);
    netPrices_.push_back(Decimal::ofNumber(p.netprice));
  }
  // Reading the list selects its newest row without applying it.
  loadingPrices_ = true;
  // Filling the list and moving its selection can run `priceChosen()`, which would replace the
  // rate. The flag around both calls prevents that; whoever wants a proposal calls
  // `proposePrice()` afterwards.
  rates->list1->setRows(*c);
  if (!priceCodes_.empty()) rates->list1->setCurrentRowIndex(0);
  loadingPrices_ = false;
}

void scrinvshowprdadd2::proposePrice(int row) {
  // A row outside the list gives zero, so a product without prices does not keep the rate of the
  // one before. With net prices 95 and 90, row 1 proposes 90.00, and row -1 or 2 proposes 0.00.
  // Setting the box also brings the amount up to date.
  setDecimal(rate, row >= 0 && row < static_cast<int>(netPrices_.size()) ? netPrices_[static_cast<std::size_t>(row)]
                                                                         : Decimal());
}

void scrinvshowprdadd2::priceChosen() {
  // On an edited line the price list is for looking: moving through it does not touch the stored
  // rate.
  if (!h_.addmode21 || loadingPrices_) return;
  const int row = rates->list1->currentRowIndex();
  if (row >= 0) proposePrice(row);
}

// Opens the price master for the model on screen, for a new price or for the selected one. It does
// nothing without a model, without the user's right, or, for an edit, without a selected row.
void scrinvshowprdadd2::priceMaster(bool add) {
  Session& s = shell_.session;
  if (priceProduct_.empty()) return;
  if (!data::getrights(s, shell_.company.usercd, "pricemas", "641")) return;
  controls::MasterHandover handover;
  handover.addmode = add;
  handover.frmmaster = false;
  handover.code21 = "xxx";
  handover.prdcode21 = priceProduct_;
  handover.pkcode21 = trimmed(packlist->seleval());
  if (!add) {
    const int row = rates->list1->currentRowIndex();
    if (row < 0 || row >= static_cast<int>(priceCodes_.size())) return;
    handover.code21 = priceCodes_[static_cast<std::size_t>(row)];
  }
  controls::MasterCall call{s, shell_.company, handover};
  masters::masrateadd screen(call);
  masters::runModal(s, screen);
  // The price rows are read again however the master screen was left, since codes and prices held
  // here may be out of date. While adding, the rate is proposed anew from the first row, replacing
  // what stood there.
  loadPrices();
  if (h_.addmode21) proposePrice(0);
}

bool scrinvshowprdadd2::eventFilter(QObject* watched, QEvent* event) {
  // The filter sits on the price list, so F2 and F3 work while that list has the focus. Returning
  // true keeps the key from the list itself; other keys go on as usual.
  if (watched == rates->list1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F2 || key == Qt::Key_F3) {
      priceMaster(key == Qt::Key_F2);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void scrinvshowprdadd2::focusOn(const std::string& control) {
  // The names are those that `saveMoneyLine` reports for a refused line and have to match its
  // texts exactly. A name not listed here leaves the focus where it is.
  QWidget* to = nullptr;
  if (control == "Make") to = cmpdesp;
  else if (control == "Model") to = prditdesp;
  else if (control == "Pack/Size") to = packlist;
  else if (control == "Qty") to = qty;
  else if (control == "Sales Bill No") to = sr_bn;
  else if (control == "Sales Bill Date") to = sr_bndt;
  if (to != nullptr) to->setFocus();
}

bool scrinvshowprdadd2::save() {
  const pn::MoneyLineResult r = pn::saveMoneyLine(shell_.session, ctx_, h_.unq21, h_.addmode21 ? "" : eunq_, entry(),
                                                  pn::storedFooterTotals);
  // The amount worked out by the save is shown before the outcome is tested, so a refused line
  // shows it too.
  setMoney(amt, r.amt);
  if (!r.saved()) {
    focusOn(r.focus);
    return false;
  }
  eunq_ = r.eunq;
  if (h_.lineSaved) h_.lineSaved(r.eunq);
  if (!h_.addmode21) {
    // Set before `done()`, because closing moves the focus and a quantity just typed as 0 would
    // otherwise bring up the message of `qtyLeft()`.
    closing_ = true;
    done(QDialog::Accepted);
    return true;
  }
  // The next line: the amount clears, everything else stays.
  amt->setValue(Value(0.0));
  cmpdesp->setFocus();
  return true;
}

// Adding ends here with Rejected however many lines were saved before, so the dialog's result does
// not tell whether lines were stored; `lineSaved` does.
void scrinvshowprdadd2::exitScreen() {
  closing_ = true;
  done(QDialog::Rejected);
}

// ---- the other line

scrinvshowprdadd4new::scrinvshowprdadd4new(Shell& shell, const pinv::DocumentContext& context,
                                           const LineHandOver& handOver, QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      screenctx_(shell.session, shell.company, "SCRINVSHOWPRDADD4NEW.SCX"),
      ctx_(context),
      h_(handOver),
      twin_(pn::moneyLineTwin(context.kind, pn::MoneyLineKind::Other)) {
  setObjectName(QString::fromStdString(twin_.screen));
  screenctx_.attach(this);
  setModal(true);
  setWindowTitle(QString::fromStdString(twin_.caption));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  if (!h_.addmode21) eunq_ = trimmed(h_.eunq21);
  // Needed before `build()`, where the source of the tax list takes its copy of the date.
  noteDate_ = pn::noteDateOf(shell.session, ctx_, h_.unq21);
  build();
  load();
}

void scrinvshowprdadd4new::build() {
  narList = new controls::dropdownlst(this, "narList");
  narList->source = [](Session& s) {
    engine::Table* nar = tableOr(s, "nar");
    if (nar == nullptr) throw engine::UsageError("table nar (mnar) is not open");
    return engine::query::orderBy(*nar, [](const engine::Record& r) { return r.text("name"); }, false, {},
                                  {"name", "code"});
  };
  narList->ialias = "cnotenar";
  narList->invokemaster = true;
  narList->invokealias = "nar";
  narList->setMinimumWidth(300);
  narList->setVisible(twin_.narrations);

  desa = new controls::txt(this, "desa");
  desa->setMaxLength(pn::kParticularWidth);
  desa->setMinimumWidth(360);
  upperCase(desa);
  // The control carries the name of the table field it edits, and `load()` reads that same field;
  // it differs between the twins, as do its width and caption.
  hsn = new controls::txt(this, QString::fromStdString(twin_.hsnField));
  hsn->setMaxLength(twin_.hsnWidth);
  hsn->setMinimumWidth(160);
  upperCase(hsn);
  // Where both conditions hold, entering either box drops the selection and puts the cursor behind
  // the text, so that typing adds to it instead of replacing it.
  if (twin_.cursorAtEndForInstallation && pn::cursorAtEndFor(shell_.company.instsrno1)) {
    for (controls::txt* box : {desa, hsn})
      box->gotevent = [box] {
        box->deselect();
        box->setCursorPosition(static_cast<int>(box->text().size()));
      };
  }
  const std::string noteDate = noteDate_;
  stcList = new controls::dropdownlst(this, "stcList");
  stcList->source = [noteDate](Session& s) { return categoryCursor(s, noteDate); };
  stcList->ialias = "cnotetax";
  stcList->setMinimumWidth(220);
  amt = moneyBox(this, "amt");
  sr_bn = new controls::txt(this, "sr_bn");
  sr_bn->setMaxLength(pn::kSalesBillWidth);
  sr_bndt = new controls::txt(this, "sr_bndt", controls::txt::Kind::Date);
  realDateOnly(sr_bndt, shell_.session);
  sr_bn->setVisible(twin_.salesBill);
  sr_bndt->setVisible(twin_.salesBill);
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });
  if (twin_.narrations) onLeaving(this, narList, [this] { narrationLeft(); });

  auto* g = new QGridLayout;
  int row = 0;
  const auto place = [&](const char* caption, QWidget* w, int col, int span = 1) {
    g->addWidget(new QLabel(caption, this), row, col);
    g->addWidget(w, row, col + 1, 1, span);
  };
  if (twin_.narrations) {
    place("Narration  List", narList, 0, 3);
    ++row;
  }
  place("Particular", desa, 0, 3);
  ++row;
  place(twin_.hsnCaption.c_str(), hsn, 0);
  place("Tax Type", stcList, 2);
  ++row;
  place("Amount", amt, 0);
  ++row;
  if (twin_.salesBill) {
    place("Sales Bill No", sr_bn, 0);
    place("Sales Bill Date", sr_bndt, 2);
    ++row;
  }
  g->setColumnStretch(4, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  buttons->addStretch(1);
  auto* all = new QVBoxLayout(this);
  all->addLayout(g);
  all->addStretch(1);
  all->addLayout(buttons);
  std::vector<QWidget*> chain;
  if (twin_.narrations) chain.push_back(narList);
  chain.insert(chain.end(), {desa, hsn, stcList, amt});
  if (twin_.salesBill) chain.insert(chain.end(), {sr_bn, sr_bndt});
  chain.insert(chain.end(), {cmdsave, cmdexit});
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
  resize(760, twin_.party ? 300 : 240);
  setMinimumSize(720, twin_.party ? 260 : 200);
}

void scrinvshowprdadd4new::load() {
  Session& s = shell_.session;
  if (twin_.narrations) {
    narList->setSourcetype(3);
    narList->setSelevalNew(narCode_);
  }
  stcList->setSourcetype(3);
  if (h_.addmode21) {
    desa->clear();
    hsn->clear();
    sr_bn->clear();
    amt->setValue(Value(0.0));
    sr_bndt->setValue(Value::date(Date::today().stored()));
    // The list shows what a Save without a pick stores: its first category.
    stcList->setSeleval(firstCode(stcList));
    (twin_.narrations ? static_cast<QWidget*>(narList) : desa)->setFocus();
    return;
  }
  engine::Table& lines = pinv::requiredTable(s, ctx_.invfll);
  const auto found = pinv::findRows(lines, "eunq", eunq_);
  if (found.empty()) throw std::logic_error(twin_.screen + ": line " + eunq_ + " is not stored");
  lines.go(found.front());
  const engine::Record r = lines.record();
  desa->setText(QString::fromStdString(r.trimmed("desa")));
  hsn->setText(QString::fromStdString(r.trimmed(twin_.hsnField)));
  setMoney(amt, Amount::ofStored(r.text("amt")));
  stcList->setSeleval(r.trimmed("f_mstcat"));
  sr_bn->setText(QString::fromStdString(r.trimmed("sr_bn")));
  sr_bndt->setValue(Value::date(r.trimmed("sr_bndt")));
  desa->setFocus();
}

// While adding, the name of the chosen narration replaces whatever stands in Particular each time
// the list is left; an edited line keeps its text. The upper case is made here because the handler
// on the box reacts to typing only. A name longer than the box allows is cut by it.
void scrinvshowprdadd4new::narrationLeft() {
  if (!h_.addmode21) return;
  Session& s = shell_.session;
  const std::string code = trimmed(narList->seleval());
  engine::Table* nar = tableOr(s, "nar");
  if (nar == nullptr || code.empty() || !rows::find(*nar, {{"code", code}}, "code")) return;
  // The name without its leading and trailing blanks.
  desa->setText(QString::fromStdString(trimmed(nar->text("name"))).toUpper());
}

pn::MoneyLine scrinvshowprdadd4new::entry() const {
  pn::MoneyLine l;
  l.kind = pn::MoneyLineKind::Other;
  l.particular = desa->text().toStdString();
  l.hsn = hsn->text().toStdString();
  // The amount is typed on this screen, not worked out from a quantity and rates.
  l.amount = decimalOf(amt);
  l.category = trimmed(stcList->seleval());
  if (twin_.salesBill) {
    l.salesBill = sr_bn->text().toStdString();
    // No sales bill, no bill date: the box's proposal is not stored alone.
    if (!trimmed(l.salesBill).empty()) l.salesBillDate = dateText(sr_bndt);
  }
  return l;
}

bool scrinvshowprdadd4new::save() {
  const std::string narration = twin_.narrations ? trimmed(narList->seleval()) : std::string();
  const pn::MoneyLineResult r = pn::saveMoneyLine(shell_.session, ctx_, h_.unq21, h_.addmode21 ? "" : eunq_, entry(),
                                                  pn::storedFooterTotals);
  // A refused line leaves all boxes as typed and moves the focus to the one named, if it is one of
  // these four.
  if (!r.saved()) {
    if (r.focus == "Particular") desa->setFocus();
    else if (r.focus == "HSN") hsn->setFocus();
    else if (r.focus == "Sales Bill No") sr_bn->setFocus();
    else if (r.focus == "Sales Bill Date") sr_bndt->setFocus();
    return false;
  }
  eunq_ = r.eunq;
  if (h_.lineSaved) h_.lineSaved(r.eunq);
  narCode_ = narration;
  if (!h_.addmode21) {
    done(QDialog::Accepted);
    return true;
  }
  // The next line keeps the HSN code, the category and the narration.
  amt->setValue(Value(0.0));
  desa->clear();
  // The sales bill is cleared for the next line and its date proposed as today again, whereas the
  // product screen keeps both.
  if (twin_.salesBill) {
    sr_bn->clear();
    sr_bndt->setValue(Value::date(Date::today().stored()));
  }
  (twin_.narrations ? static_cast<QWidget*>(narList) : desa)->setFocus();
  return true;
}

void scrinvshowprdadd4new::exitScreen() { done(QDialog::Rejected); }

// ---- the openers

void registerNoteLineScreens(DocumentScreens& screens) {
  // Each book gets three entries: discount and rate difference share a class and are told apart by
  // the captured kind, the third is the free-text line. The book is not captured; the screen takes
  // it from the context given on opening, so that context must be of the book whose name was
  // looked up.
  for (auto book : {pinv::DocumentKind::SCR, pinv::DocumentKind::PCR}) {
    for (auto kind : {pn::MoneyLineKind::Discount, pn::MoneyLineKind::RateDifference})
      screens.lineScreens[pn::moneyLineTwin(book, kind).screen] = [kind](Shell& shell, const pinv::DocumentContext& c,
                                                                         const LineHandOver& h) {
        // The dialog lives on the stack for the length of the modal run, so nothing may keep a
        // pointer to it afterwards.
        scrinvshowprdadd2 screen(shell, c, h, kind);
        masters::runModal(shell.session, screen);
      };
    screens.lineScreens[pn::moneyLineTwin(book, pn::MoneyLineKind::Other).screen] =
        [](Shell& shell, const pinv::DocumentContext& c, const LineHandOver& h) {
          scrinvshowprdadd4new screen(shell, c, h);
          masters::runModal(shell.session, screen);
        };
  }
}

}  // namespace orv::forms::inv

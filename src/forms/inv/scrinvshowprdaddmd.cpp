// The medical trade's return lines on the line entry screen:
// `scrinvshowprdaddmd` (sales return, book SCR) and `pcrinvshowprdaddmd`
// (purchase return, PCR). They share the general screen's make, model, pack
// and unit chain, its price list and the medical line's batch list; what
// the two sides do differently is read from programs/lines/medical_returns.h
// (MedicalReturnSide), and the save goes through saveMedicalReturn there.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <cmath>
#include <memory>

#include "controls/masters.h"
#include "controls/screen_check.h"
#include "engine/query.h"
#include "engine/text.h"
#include "forms/inv/invshowprdadd.h"
#include "forms/inv/scrinvshowretadd.h"
#include "forms/masters/master_list.h"
#include "lib/rows.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_prices.h"
#include "programs/lines/medical_returns.h"
#include "programs/lines/return_bills.h"
#include "programs/lines/return_lines.h"
#include "programs/notes/money_lines.h"

namespace orv::forms::inv {

namespace pl = programs::lines;
namespace pinv = programs::inv;
namespace pn = programs::notes;
using engine::Value;

namespace {

using engine::trimmed;

engine::Table* tableHere(Session& s, const char* alias) { return s.workspace().byAlias(alias); }

Decimal decimalOfBox(const controls::txt* box) { return Decimal::ofNumber(box->value().asNumber()); }

// A figure box of a medical return: `whole` digits, `decimals` places, no
// minus sign (the save makes the quantities negative itself).
void figureShape(controls::txt* box, int whole, int decimals) {
  box->setDecimals(decimals);
  box->setIntegerDigits(whole);
  QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
    if (text.contains('-')) {
      QString clean = text;
      clean.remove('-');
      box->setText(clean);
    }
  });
}

// A stock figure of the Model list: `width` wide with `places` decimals;
// blank without a branch row.
std::string stockColumn(bool found, const Decimal& qty, int width, int places) {
  if (!found) return "";
  return QString::fromStdString(qty.rounded(places).text())
      .rightJustified(width, ' ')
      .toStdString();
}

struct CategoryFacts {
  bool found = false;
  std::string code, name;
  Decimal strate, cst;
};

CategoryFacts categoryFacts(Session& s, const std::string& product) {
  CategoryFacts c;
  engine::Table* prd = tableHere(s, "prd");
  if (prd == nullptr || !rows::find(*prd, {{"code", product}}, "code")) return c;
  c.code = prd->trimmed("f_mstcat");
  engine::Table* stc = tableHere(s, "stc");
  if (stc == nullptr || c.code.empty() || !rows::find(*stc, {{"code", c.code}}, "code")) return c;
  c.found = true;
  c.name = stc->trimmed("name");
  c.strate = Decimal::ofStored(stc->record().text("strate"));
  if (stc->hasField("cst")) c.cst = Decimal::ofStored(stc->record().text("cst"));
  return c;
}

}  // namespace

void invshowprdadd::createMedicalReturn() {
  const pl::MedicalReturnSide side = pl::medicalReturnSide(context_.kind);
  setObjectName(QString::fromStdString(side.screen));
  setWindowTitle(QString::fromStdString(side.caption));
  const int qtyPlaces = pl::quantityDecimals(shell_.company.QTYDECIMAL);
  figureShape(txtqty, 6, qtyPlaces);
  figureShape(txtqtyf, 6, qtyPlaces);
  figureShape(txtrate, 7, 5);
  for (controls::txt* box : {txtdisc, txtsch}) figureShape(box, 7, 2);
  txtamt->setReadOnly(true);
  txtamt->setFocusPolicy(Qt::NoFocus);
  txtmrp = new controls::txt(this, "txtmrp", controls::txt::Kind::Number);
  txtmrp->setDecimals(2);
  txtmrp->setValue(Value(0.0));
  txtmrp->setReadOnly(true);
  txtmrp->setFocusPolicy(Qt::NoFocus);
  // "Model": the make's products with their stock in the working branch.
  cmbmodel->source = [this, side](Session& ss) {
    auto c = std::make_unique<engine::Cursor>(
        std::vector<engine::Field>{{"name", 'C', 40, 0}, {"code", 'C', 9, 0}, {"stock", 'C', 16, 0}}, "cprdmodel");
    const std::string make = trimmed(cmbmake->seleval());
    engine::Table* prd = tableHere(ss, "prd");
    if (prd == nullptr || make.empty()) return c;
    auto found = engine::query::orderBy(
        *prd, [](const engine::Record& r) { return r.text("name"); }, false,
        [make](const engine::Record& r) { return r.trimmed("f_mcmpny") == make; }, {"name", "code"});
    engine::Table* branch = tableHere(ss, "tbrstk");
    for (found->goTop(); !found->eof(); found->skip()) {
      const std::string code = found->trimmed("code");
      const bool has =
          branch != nullptr && rows::find(*branch, {{"f_mprd", code}, {"f_mbrnch", ss.globals().branchcode}}, "prd");
      const Decimal qty = has ? Decimal::ofStored(branch->record().text("qty")) : Decimal();
      c->appendRecord({{"name", found->trimmed("name")},
                       {"code", code},
                       {"stock", stockColumn(has, qty, side.modelStockWidth, side.modelStockPlaces)}});
    }
    return c;
  };
  txttaxname = new controls::txt(this, "stcname");
  txttaxrate = new controls::txt(this, "stcrate");
  for (controls::txt* box : {txttaxname, txttaxrate}) {
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
  }
  txttaxrate->setMaximumWidth(110);
  leaving_.push_back({cmbbatch, [this] { medicalReturnBatchLeft(); }});
  // F2/F3 in the list: the batch master entry.
  cmbbatch->Text1->installEventFilter(this);
}

void invshowprdadd::buildMedicalReturn(QGridLayout* grid) {
  const pl::MedicalReturnSide side = pl::medicalReturnSide(context_.kind);
  const auto caption = [this](const std::string& name) -> QLabel* {
    auto it = captions_.find(name);
    return it == captions_.end() ? nullptr : it->second;
  };
  const auto hide = [&](QWidget* w, const char* name) {
    w->setVisible(false);
    w->setEnabled(false);
    if (QLabel* l = caption(name)) l->setVisible(false);
  };
  const auto place = [&](const std::string& text, QWidget* w, int r, int col) {
    QLabel* label = caption(text);
    if (label == nullptr) {
      label = new QLabel(QString::fromStdString(text), this);
      label->setBuddy(w);
      captions_[text] = label;
    } else {
      grid->removeWidget(label);
      grid->removeWidget(w);
    }
    grid->addWidget(label, r, col);
    grid->addWidget(w, r, col + 1);
  };
  hide(txtnetrate, "Vat Paid Rate");
  hide(txtmargin, "Etop Margin");
  hide(txtaddcess, "Additional CESS ");
  hide(txtcst, "CST %");
  hide(txtvat, "VAT %");
  chkwarranty->setVisible(false);
  chkwarranty->setEnabled(false);
  // The tax texts where the category list stood.
  grid->removeWidget(cmbtax);
  cmbtax->setVisible(false);
  cmbtax->setEnabled(false);
  auto* texts = new QWidget(this);
  auto* row = new QHBoxLayout(texts);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(txttaxname, 1);
  row->addWidget(txttaxrate);
  grid->addWidget(texts, 0, 3);
  place("Batch No", cmbbatch, 3, 0);
  place("MRP", txtmrp, 3, 2);
  place("Qty", txtqty, 4, 0);
  place("Free Goods", txtqtyf, 4, 2);
  place("Rate", txtrate, 5, 0);
  place("Amount", txtamt, 5, 2);
  place("Disc.", txtdisc, 6, 0);
  place("Disc. Type", cmbdisctype, 6, 2);
  place("Scheme", txtsch, 7, 0);
  place("Sch. Type", cmbschtype, 7, 2);
  if (!side.discounts) {
    hide(txtdisc, "Disc.");
    hide(cmbdisctype, "Disc. Type");
    hide(txtsch, "Scheme");
    hide(cmbschtype, "Sch. Type");
  }
  // The keyboard order as the boxes stand.
  QWidget* chain[] = {cmbmake, cmbmodel, cmbpack, cmbunit, cmbbatch, txtqty,  txtqtyf,
                      txtrate, txtdisc,  cmbdisctype, txtsch, cmbschtype, cmdsave, cmdexit};
  QWidget* previous = nullptr;
  for (QWidget* w : chain) {
    if (!w->isEnabled()) continue;
    if (previous != nullptr) setTabOrder(previous, w);
    previous = w;
  }
  // The Prices list is not in the Tab order: Alt+P reaches it (F2, F3 and
  // Enter work it there).
  lstprices->list1->setFocusPolicy(Qt::ClickFocus);
  connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_P), this), &QShortcut::activated, this,
          [this] { lstprices->list1->setFocus(Qt::ShortcutFocusReason); });
  controls::giveOwnKey(lstprices->list1, QKeySequence(Qt::ALT | Qt::Key_P));
}

void invshowprdadd::medicalReturnStart() {
  Session& s = shell_.session;
  // The make and model of the line selected in the note's list, else of the
  // note's last line: never another document's.
  std::string make, model;
  if (engine::Table* lines = tableHere(s, context_.invfll.c_str())) {
    const std::string listed = trimmed(call_.listLine);
    if (!listed.empty() && rows::find(*lines, {{"eunq", listed}, {"unq", call_.unq21}}, "eunq")) {
      make = lines->trimmed("f_mcmpny");
      model = lines->trimmed("f_mprd");
    } else {
      std::string last;
      for (std::uint32_t r : rows::findAll(*lines, {{"unq", call_.unq21}}, "unq")) {
        lines->go(r);
        if (lines->trimmed("eunq") > last) {
          last = lines->trimmed("eunq");
          make = lines->trimmed("f_mcmpny");
          model = lines->trimmed("f_mprd");
        }
      }
    }
  }
  cmbdisctype->setSeleval("1");
  cmbschtype->setSeleval("1");
  cmbmake->setSelevalNew(make);
  makeLeft();
  cmbmodel->setSelevalNew(model);
  modelChanged();
  modelLeft();
  for (controls::txt* box : {txtqty, txtqtyf, txtmrp, txtrate, txtamt, txtnetrate}) box->setValue(Value(0.0));
  schLess_ = rcvLess_ = Decimal();
}

void invshowprdadd::loadEditedMedicalReturn() {
  Session& s = shell_.session;
  engine::Table& lines = pl::requireTable(s, context_.invfll);
  if (!rows::find(lines, {{"eunq", call_.eunq21}}, "eunq")) return;
  const engine::Record r = lines.record();
  const auto magnitude = [](const Decimal& d) { return d.negative() ? -d : d; };
  storedBatch_ = r.trimmed("f_mbatch");
  txtqty->setValue(Value(magnitude(Decimal::ofStored(r.text("qty"))).toNumber()));
  txtqtyf->setValue(Value(magnitude(Decimal::ofStored(r.text("qtyf"))).toNumber()));
  txtmrp->setValue(Value(Decimal::ofStored(r.text("mrp")).toNumber()));
  const bool sales = pl::medicalReturnSide(context_.kind).salesPrices;
  schLess_ = sales ? Decimal::ofStored(r.text("schless")) : Decimal();
  rcvLess_ = sales ? Decimal::ofStored(r.text("rcvless")) : Decimal();
  medicalReturnTaxShown();
  medicalReturnBatches();
}

void invshowprdadd::medicalReturnTaxShown() {
  const CategoryFacts c = categoryFacts(shell_.session, priceProduct_);
  const pl::TaxTexts t = pl::returnTaxTexts(c.found, c.code, c.name, c.strate, c.cst);
  txttaxname->setText(QString::fromStdString(t.name));
  txttaxrate->setText(QString::fromStdString(t.rate));
}

void invshowprdadd::medicalReturnBatches() {
  cmbbatch->setSourcetype(3);
  if (!call_.addmode21 && priceProduct_ == storedProduct_ && pricePack_ == storedPack_)
    cmbbatch->setSeleval(storedBatch_);
  else
    cmbbatch->setSelevalNew("");
}

void invshowprdadd::medicalReturnBatchLeft() {
  Session& s = shell_.session;
  loadPrices();
  const std::string code = trimmed(cmbbatch->seleval());
  engine::Table* batches = tableHere(s, "BATCH");
  if (batches == nullptr || code.empty() || !rows::find(*batches, {{"code", code}}, "code")) return;
  stockFigure_ = batches->number("qty");
  lblstock->setText(QString::fromStdString("Stock : " + QString::number(stockFigure_, 'f', 2).toStdString()));
  Decimal mrp, price;
  const bool sales = pl::medicalReturnSide(context_.kind).salesPrices;
  if (engine::Table* prices = tableHere(s, "rate");
      prices && !batches->trimmed("f_mrate").empty() && rows::find(*prices, {{"code", batches->trimmed("f_mrate")}}, "code")) {
    mrp = Decimal::ofStored(prices->record().text("mrp"));
    price = Decimal::ofStored(prices->record().text(sales ? "sprice" : "pvr"));
  }
  txtmrp->setValue(Value(mrp.toNumber()));
  if (call_.addmode21) {
    const pl::UnitFactor f = pl::unitFactorOf(s, priceProduct_, pricePack_, trimmed(cmbunit->seleval()));
    txtrate->setValue(Value(pl::batchPriceInUnit(price, Decimal::ofNumber(f.factor), f.mode).toNumber()));
  }
}

void invshowprdadd::medicalReturnPriceApplied(int row) {
  const pl::MedicalReturnSide side = pl::medicalReturnSide(context_.kind);
  const std::vector<pl::PriceRow> prices = shownPrices();
  const pl::PriceRow* chosen = row >= 0 && row < static_cast<int>(prices.size()) ? &prices[row] : nullptr;
  const CategoryFacts c = categoryFacts(shell_.session, priceProduct_);
  const pl::AppliedPrice a = pl::appliedPrice(side, chosen, c.code, c.strate);
  txtnetrate->setValue(Value(a.vatPaid.toNumber()));
  schLess_ = a.schLess;
  rcvLess_ = a.rcvLess;
  txtrate->setValue(Value(a.rate.toNumber()));
  // Qty x Rate as it falls; leaving Qty or Rate rounds it.
  txtamt->setValue(Value((decimalOfBox(txtqty) * a.rate).toNumber()));
}

void invshowprdadd::medicalReturnEntry(pl::LineEntry& e) const {
  e.qtyf = decimalOfBox(txtqtyf);
  e.batch = trimmed(cmbbatch->seleval());
  e.mrp = decimalOfBox(txtmrp);
  e.schless = schLess_;
  e.rcvless = rcvLess_;
  e.addcess = 0;
  if (!pl::medicalReturnSide(context_.kind).discounts) e.tdisc = e.sch = 0;
}

bool invshowprdadd::saveMedicalReturnLine() {
  Session& s = shell_.session;
  pl::LineHandOffs handOffs;
  handOffs.totals = pn::storedFooterTotals;
  handOffs.billLink = [this](Session& ss, const pinv::DocumentContext& c, std::string_view unq, std::string_view eunq,
                             std::string_view product) {
    openscrinvshowretadd(shell_, c,
                         {std::string(unq), std::string(eunq), std::string(product), pl::noteParty(ss, c, unq)});
  };
  const pl::LineMode mode = call_.addmode21 ? pl::LineMode::Add : pl::LineMode::Edit;
  const pl::LineSaveResult r = pl::saveMedicalReturn(s, context_, call_.unq21, entry(), mode, call_.eunq21, handOffs);
  if (!r.saved) {
    focusOn(r.focus);
    return false;
  }
  savedEunq_ = r.eunq;
  if (call_.lineSaved) call_.lineSaved(r.eunq);
  if (!call_.addmode21) {
    accept();
    return true;
  }
  // The next line: the figures start again; discount, scheme, their types
  // and the list choices stay.
  for (controls::txt* box : {txtqty, txtqtyf, txtmrp, txtrate, txtamt, txtnetrate}) box->setValue(Value(0.0));
  schLess_ = rcvLess_ = Decimal();
  loadPrices();
  cmbmake->setFocus();
  return true;
}

void openscrinvshowprdaddmd(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  invshowprdadd screen(shell, context, call, nullptr, LineVariant::MedicalReturn);
  masters::runModal(shell.session, screen);
}

void openpcrinvshowprdaddmd(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  invshowprdadd screen(shell, context, call, nullptr, LineVariant::MedicalReturn);
  masters::runModal(shell.session, screen);
}

void registerMedicalReturnLineScreens(DocumentScreens& screens) {
  screens.lineScreens[pl::medicalReturnSide(pinv::DocumentKind::SCR).screen] = &openscrinvshowprdaddmd;
  screens.lineScreens[pl::medicalReturnSide(pinv::DocumentKind::PCR).screen] = &openpcrinvshowprdaddmd;
}

}  // namespace orv::forms::inv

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
using line_parts::boxValue;
using line_parts::productCategory;
using line_parts::returnFigureBox;
using line_parts::tableOr;

namespace {

using engine::trimmed;

// A stock figure of the Model list: `width` wide with `places` decimals;
// blank without a branch row.
std::string stockColumn(bool found, const Decimal& qty, int width, int places) {
  // Blank and zero mean different things here: a product with no row for the branch shows nothing,
  // while one whose row holds 0 shows the zero. The padding does not cut, so a figure longer than
  // the width keeps all its digits and just loses the alignment.
  if (!found) return "";
  return QString::fromStdString(qty.rounded(places).text())
      .rightJustified(width, ' ')
      .toStdString();
}

}  // namespace

// Turns the general line screen into the medical return one: it sizes the shared boxes, adds the
// MRP and tax boxes and gives the Model list its own source. It has to run before
// buildMedicalReturn, which places txtmrp, and before medicalReturnTaxShown, which writes into the
// two tax boxes.
void invshowprdadd::createMedicalReturn() {
  const pl::MedicalReturnSide side = pl::medicalReturnSide(context_.kind);
  setObjectName(QString::fromStdString(side.screen));
  setWindowTitle(QString::fromStdString(side.caption));
  const int qtyPlaces = pl::quantityDecimals(shell_.company.QTYDECIMAL);
  returnFigureBox(txtqty, 6, qtyPlaces);
  returnFigureBox(txtqtyf, 6, qtyPlaces);
  returnFigureBox(txtrate, 7, 5);
  for (controls::txt* box : {txtdisc, txtsch}) returnFigureBox(box, 7, 2);
  txtamt->setReadOnly(true);
  txtamt->setFocusPolicy(Qt::NoFocus);
  txtmrp = new controls::txt(this, "txtmrp", controls::txt::Kind::Number);
  txtmrp->setDecimals(2);
  txtmrp->setValue(Value(0.0));
  txtmrp->setReadOnly(true);
  txtmrp->setFocusPolicy(Qt::NoFocus);
  // "Model": the make's products with their stock in the working branch.
  cmbmodel->source = [this, side](Session& ss) {
    // The list is built afresh on each call. The side is captured by value because this function
    // outlives createMedicalReturn, whose local it is.
    auto c = std::make_unique<engine::Cursor>(
        std::vector<engine::Field>{{"name", 'C', 40, 0}, {"code", 'C', 9, 0}, {"stock", 'C', 16, 0}}, "cprdmodel");
    // The make is read at the time of the call, so the models follow the make now chosen. With no
    // make, or no product table, the cursor goes back empty but with its three columns.
    const std::string make = trimmed(cmbmake->seleval());
    engine::Table* prd = tableOr(ss, "prd");
    if (prd == nullptr || make.empty()) return c;
    auto found = engine::query::orderBy(
        *prd, [](const engine::Record& r) { return r.text("name"); }, false,
        [make](const engine::Record& r) { return r.trimmed("f_mcmpny") == make; }, {"name", "code"});
    engine::Table* branch = tableOr(ss, "tbrstk");
    for (found->goTop(); !found->eof(); found->skip()) {
      const std::string code = found->trimmed("code");
      // A successful find leaves the branch table on the product's row, and the quantity below is
      // read from that row. Hence the row may be read only when has is true.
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

// Hides what a medical return does not use, then lays the remaining boxes out in rows 3 to 7 and
// links them for the keyboard. The tab chain comes last because it depends on which boxes are
// enabled by then.
void invshowprdadd::buildMedicalReturn(QGridLayout* grid) {
  const pl::MedicalReturnSide side = pl::medicalReturnSide(context_.kind);
  hideCaptioned(txtnetrate, "Vat Paid Rate");
  hideCaptioned(txtmargin, "Etop Margin");
  hideCaptioned(txtaddcess, "Additional CESS ");
  hideCaptioned(txtcst, "CST %");
  hideCaptioned(txtvat, "VAT %");
  chkwarranty->setVisible(false);
  chkwarranty->setEnabled(false);
  // The tax texts where the category list stood.
  grid->removeWidget(cmbtax);
  cmbtax->setVisible(false);
  cmbtax->setEnabled(false);
  taxTextsOnTop(grid);
  placeCaptioned(grid, "Batch No", cmbbatch, 3, 0);
  placeCaptioned(grid, "MRP", txtmrp, 3, 2);
  placeCaptioned(grid, "Qty", txtqty, 4, 0);
  placeCaptioned(grid, "Free Goods", txtqtyf, 4, 2);
  placeCaptioned(grid, "Rate", txtrate, 5, 0);
  placeCaptioned(grid, "Amount", txtamt, 5, 2);
  placeCaptioned(grid, "Disc.", txtdisc, 6, 0);
  placeCaptioned(grid, "Disc. Type", cmbdisctype, 6, 2);
  placeCaptioned(grid, "Scheme", txtsch, 7, 0);
  placeCaptioned(grid, "Sch. Type", cmbschtype, 7, 2);
  // A side without discounts still has these four boxes placed above and hidden here, so the
  // objects exist and code that reads or sets them works on both sides. medicalReturnEntry zeroes
  // their figures for such a side.
  if (!side.discounts) {
    hideCaptioned(txtdisc, "Disc.");
    hideCaptioned(cmbdisctype, "Disc. Type");
    hideCaptioned(txtsch, "Scheme");
    hideCaptioned(cmbschtype, "Sch. Type");
  }
  // The keyboard order as the boxes stand.
  QWidget* chain[] = {cmbmake, cmbmodel, cmbpack, cmbunit, cmbbatch, txtqty,  txtqtyf,
                      txtrate, txtdisc,  cmbdisctype, txtsch, cmbschtype, cmdsave, cmdexit};
  QWidget* previous = nullptr;
  for (QWidget* w : chain) {
    // A disabled box is passed over without becoming the previous one, so its neighbours are
    // joined directly. If the four discount and scheme boxes are disabled, for example, the Tab
    // key goes from txtrate to cmdsave.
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

// Puts the screen in its starting state. The make must be set before the model because the Model
// list is filtered by it, and the figures are zeroed last so that nothing the make and model steps
// put in them remains.
void invshowprdadd::medicalReturnStart() {
  const auto [make, model] = listedOrLastLine();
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

// Fills the boxes from the stored line found by its eunq key; when there is no such line they are
// left as they were. The tax texts and the batch list both work from priceProduct_, so the line's
// product must already be set.
void invshowprdadd::loadEditedMedicalReturn() {
  Session& s = shell_.session;
  engine::Table& lines = pl::requireTable(s, context_.invfll);
  if (!rows::find(lines, {{"eunq", call_.eunq21}}, "eunq")) return;
  const engine::Record r = lines.record();
  // Quantities are shown without their sign, so a line stored as -12 appears as 12.
  const auto magnitude = [](const Decimal& d) { return d.negative() ? -d : d; };
  // Kept before medicalReturnBatches runs, which selects this batch again while the product and
  // pack are still those of the line.
  storedBatch_ = r.trimmed("f_mbatch");
  txtqty->setValue(Value(magnitude(Decimal::ofStored(r.text("qty"))).toNumber()));
  txtqtyf->setValue(Value(magnitude(Decimal::ofStored(r.text("qtyf"))).toNumber()));
  txtmrp->setValue(Value(Decimal::ofStored(r.text("mrp")).toNumber()));
  const bool sales = pl::medicalReturnSide(context_.kind).salesPrices;
  // These two amounts have no box of their own. They are held in the members and go back into the
  // entry on saving; on the side without sales prices they are zero.
  schLess_ = sales ? Decimal::ofStored(r.text("schless")) : Decimal();
  rcvLess_ = sales ? Decimal::ofStored(r.text("rcvless")) : Decimal();
  medicalReturnTaxShown();
  medicalReturnBatches();
}

void invshowprdadd::medicalReturnTaxShown() {
  const line_parts::ProductCategory c = productCategory(shell_.session, priceProduct_);
  const pl::TaxTexts t = pl::returnTaxTexts(c.found, c.code, c.name, c.strate, c.cst);
  txttaxname->setText(QString::fromStdString(t.name));
  txttaxrate->setText(QString::fromStdString(t.rate));
}

void invshowprdadd::medicalReturnBatches() {
  cmbbatch->setSourcetype(3);
  // The stored batch fits only the stored product and pack. Once either is changed during an edit,
  // or when adding, the choice starts empty, so a batch of another product is not carried over.
  if (!call_.addmode21 && priceProduct_ == storedProduct_ && pricePack_ == storedPack_)
    cmbbatch->setSeleval(storedBatch_);
  else
    cmbbatch->setSelevalNew("");
}

// Shows the chosen batch's stock, MRP and price. The price list is loaded again even when no batch
// is chosen, but an empty or unknown batch then leaves the stock, MRP and rate as they stand.
void invshowprdadd::medicalReturnBatchLeft() {
  Session& s = shell_.session;
  loadPrices();
  const std::string code = trimmed(cmbbatch->seleval());
  engine::Table* batches = tableOr(s, "BATCH");
  if (batches == nullptr || code.empty() || !rows::find(*batches, {{"code", code}}, "code")) return;
  stockFigure_ = batches->number("qty");
  lblstock->setText(QString::fromStdString("Stock : " + QString::number(stockFigure_, 'f', 2).toStdString()));
  // Both stay zero when the batch names no price row or the row is not found, so the MRP box then
  // shows 0 instead of the figure of the batch chosen before.
  Decimal mrp, price;
  const bool sales = pl::medicalReturnSide(context_.kind).salesPrices;
  if (engine::Table* prices = tableOr(s, "rate");
      prices && !batches->trimmed("f_mrate").empty() && rows::find(*prices, {{"code", batches->trimmed("f_mrate")}}, "code")) {
    mrp = Decimal::ofStored(prices->record().text("mrp"));
    // The sales side takes the selling price from sprice, the purchase side takes pvr.
    price = Decimal::ofStored(prices->record().text(sales ? "sprice" : "pvr"));
  }
  txtmrp->setValue(Value(mrp.toNumber()));
  // Only a new line takes its rate from the batch. In an edit the rate already in the box is kept,
  // though the MRP above is renewed. The batch price is converted to the chosen unit by that
  // unit's factor and mode before it is shown.
  if (call_.addmode21) {
    const pl::UnitFactor f = pl::unitFactorOf(s, priceProduct_, pricePack_, trimmed(cmbunit->seleval()));
    txtrate->setValue(Value(pl::batchPriceInUnit(price, Decimal::ofNumber(f.factor), f.mode).toNumber()));
  }
}

// Puts a row of the price list into the line: the rate, the VAT paid rate, the two less amounts
// and the amount.
void invshowprdadd::medicalReturnPriceApplied(int row) {
  const pl::MedicalReturnSide side = pl::medicalReturnSide(context_.kind);
  const std::vector<pl::PriceRow> prices = shownPrices();
  // A row outside the list, such as -1 for no selection, gives a null pointer, which appliedPrice
  // receives as no price chosen. The pointer leads into the local vector, so it is valid only
  // within this call.
  const pl::PriceRow* chosen = row >= 0 && row < static_cast<int>(prices.size()) ? &prices[row] : nullptr;
  const line_parts::ProductCategory c = productCategory(shell_.session, priceProduct_);
  const pl::AppliedPrice a = pl::appliedPrice(side, chosen, c.code, c.strate);
  txtnetrate->setValue(Value(a.vatPaid.toNumber()));
  schLess_ = a.schLess;
  rcvLess_ = a.rcvLess;
  txtrate->setValue(Value(a.rate.toNumber()));
  // Qty x Rate as it falls; leaving Qty or Rate rounds it.
  txtamt->setValue(Value((boxValue(txtqty) * a.rate).toNumber()));
}

// Adds the medical fields to an entry whose general fields are filled already. It must come after
// them, since it overwrites the additional cess and, on a side without discounts, the discount and
// scheme with zero.
void invshowprdadd::medicalReturnEntry(pl::LineEntry& e) const {
  e.qtyf = boxValue(txtqtyf);
  e.batch = trimmed(cmbbatch->seleval());
  e.mrp = boxValue(txtmrp);
  e.schless = schLess_;
  e.rcvless = rcvLess_;
  e.addcess = 0;
  if (!pl::medicalReturnSide(context_.kind).discounts) e.tdisc = e.sch = 0;
}

bool invshowprdadd::saveMedicalReturnLine() {
  Session& s = shell_.session;
  pl::LineHandOffs handOffs = returnHandOffs();
  const pl::LineMode mode = call_.addmode21 ? pl::LineMode::Add : pl::LineMode::Edit;
  // The bill returned, chosen before anything is written.
  pl::LineEntry e = entry();
  pickBillBeforeSave(e, handOffs);
  const pl::LineSaveResult r = pl::saveMedicalReturn(s, context_, call_.unq21, e, mode, call_.eunq21, handOffs);
  // A line that was not saved leaves the boxes alone so the user can correct it, and a closed
  // screen needs no preparing for another line. In both cases the result of the save itself is
  // returned.
  if (bool closed = false; !lineSavedHere(r, closed) || closed) return r.saved;
  // The next line: the figures start again; discount, scheme, their types
  // and the list choices stay.
  for (controls::txt* box : {txtqty, txtqtyf, txtmrp, txtrate, txtamt, txtnetrate}) box->setValue(Value(0.0));
  // Cleared together with the boxes, because medicalReturnEntry copies them: otherwise the next
  // line would be saved with the less amounts of the price applied to this one.
  schLess_ = rcvLess_ = Decimal();
  loadPrices();
  cmbmake->setFocus();
  return true;
}

// The screen lives on the stack and is destroyed once the modal run ends.
void openscrinvshowprdaddmd(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  invshowprdadd screen(shell, context, call, nullptr, LineVariant::MedicalReturn);
  masters::runModal(shell.session, screen);
}

// The same body as the sales opener: the side is taken from the context's document kind, not from
// the function called, so the context must carry the right kind.
void openpcrinvshowprdaddmd(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  invshowprdadd screen(shell, context, call, nullptr, LineVariant::MedicalReturn);
  masters::runModal(shell.session, screen);
}

// The keys come from the same medicalReturnSide names that createMedicalReturn gives the window as
// its object name, so the two cannot drift apart.
void registerMedicalReturnLineScreens(DocumentScreens& screens) {
  screens.lineScreens[pl::medicalReturnSide(pinv::DocumentKind::SCR).screen] = &openscrinvshowprdaddmd;
  screens.lineScreens[pl::medicalReturnSide(pinv::DocumentKind::PCR).screen] = &openpcrinvshowprdaddmd;
}

}  // namespace orv::forms::inv

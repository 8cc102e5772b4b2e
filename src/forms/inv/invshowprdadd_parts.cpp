/*
 * Runs one modal dialog that adds or edits a document line, with trade_ deciding which controls
 * exist and which arithmetic applies. Leaving a list starts a chain: the item number sets the item
 * name, which settles product_, then pack_, the unit and price lists and, on a new line, the
 * price, tax percentages, rate and amount. The list sources read product_ and pack_ when they are
 * filled, so those two must be set before a dependent list is read again. save() collects the
 * boxes through entry() and hands them to pl::saveLine.
 */
#include "forms/inv/invshowprdadd_parts.h"

#include <algorithm>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

#include "controls/masters.h"
#include "controls/screen_check.h"
#include "data/rights.h"
#include "engine/number.h"
#include "engine/query.h"
#include "engine/text.h"
#include "forms/masters/master_list.h"
#include "forms/inv/invshowprdadd.h"
#include "forms/inv/line_screen_parts.h"
#include "forms/masters/masrateadd.h"
#include "lib/date.h"
#include "lib/rows.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_prices.h"
#include "programs/lines/line_rules.h"

namespace orv::forms::inv {

namespace pl = programs::lines;
namespace pinv = programs::inv;
using engine::Value;
using engine::trimmed;
using line_parts::numberBox;
using line_parts::tableOr;

namespace {

// The service rate and tax formulas take doubles from here; the automobile ones work on Decimals
// from exact().
double n(const controls::txt* box) { return box->value().asNumber(); }
// A box's figure exactly as it shows it.
Decimal exact(const controls::txt* box) { return line_parts::boxDecimal(box); }
Value shownValue(const Decimal& d) { return Value(d.toNumber()); }

// A rounded result without fraction digits gets its point and zeros added by hand: a scale 0
// result of 12 with two decimals reads "12.00".
std::string figure(const Decimal& d, int decimals) {
  const Decimal r = d.rounded(decimals);
  std::string t = r.text();
  if (r.scale() == 0 && decimals > 0) t += "." + std::string(decimals, '0');
  return t;
}

std::unique_ptr<engine::Cursor> typeCursor(const std::string& name) {
  return std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 5, 0}, {"code", 'C', 1, 0}}, name);
}

controls::dropdownlst* typeList(QWidget* parent, const char* name) {
  return line_parts::discountTypeList(parent, name, typeCursor, true);
}

}  // namespace

// The context and the hand-over are copied into members, while the shell is kept by reference and
// must outlive the dialog. Controls are built first, then the leave handlers and the layout; the
// lists and the stored line are read last, because itemNoLeft() and loadEdited() write to boxes
// that must already exist.
invshowprdaddparts::invshowprdaddparts(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call,
                                       Trade trade, QWidget* parent)
    : LineDialog(parent),
      shell_(shell),
      context_(context),
      call_(call),
      trade_(trade),
      ctx_(shell.session, shell.company,
           trade == Trade::Automobile ? "INVSHOWPRDADDAUTOPARTS.SCX" : "INVSHOWPRDADDPARTS.SCX") {
  setObjectName(auto_() ? "invshowprdaddautoparts" : "invshowprdaddparts");
  ctx_.attach(this);
  setWindowTitle(kLineEntryCaption);
  setModal(true);
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  const bool purchaseBill = context_.kind == pinv::DocumentKind::PUR;
  int qtyDecimals = static_cast<int>(shell.company.QTYDECIMAL);
  // A setting outside 0 to 5 falls back to 5 decimals, so -1 and 7 both give 5 while 3 stays 3.
  if (qtyDecimals < 0 || qtyDecimals > 5) qtyDecimals = 5;
  const int rateDecimals = auto_() ? 2 : 5;

  cmbitemno = new controls::dropdownlst(this, "prdNoList");
  // Built each time the list is read: at opening, after a product added
  // with F2, after every saved line.
  cmbitemno->source = [this](Session& ss) {
    items_ = auto_() ? pl::autoItems(ss) : pl::serviceItems(ss);
    std::vector<engine::Field> fields = {{"icode", 'C', 15, 0}, {"name", 'C', 60, 0}};
    if (auto_()) fields.push_back({"pack", 'C', 30, 0});
    fields.push_back({"stock", 'C', 14, 0});
    if (auto_()) fields.push_back({"net", 'C', 14, 0});
    fields.push_back({"code", 'C', 6, 0});
    auto c = std::make_unique<engine::Cursor>(fields, "cprdno");
    for (const pl::PartsItem& i : items_) {
      std::vector<std::pair<std::string, Value>> row = {
          {"icode", i.icode}, {"name", auto_() ? pl::nameWithHsn(i) : i.name},
          {"stock", figure(i.stock, auto_() ? 2 : 5)}, {"code", i.product}};
      if (auto_()) {
        row.push_back({"pack", i.packName});
        // An unpriced item gets a blank net price, which keeps it apart from one priced at 0.00.
        row.push_back({"net", i.priced ? figure(i.netprice, 2) : std::string()});
      }
      c->appendRecord(row);
    }
    return c;
  };
  cmbitemno->ialias = "cprdno";
  cmbitemno->iorder = "icode";
  // Counts the cursor fields that stand before "code": five with pack and net, three without. The
  // count, the widths and the field order above have to change together.
  cmbitemno->cols = auto_() ? 5 : 3;
  cmbitemno->colwidth = auto_() ? "110,260,100,80,80" : "120,300,90";
  cmbitemno->invokemaster = true;
  cmbitemno->invokealias = "prd";
  cmbitemno->setMinimumWidth(300);

  cmbitemname = new controls::dropdownlst(this, "prditdesp");
  // Both trades fill the name list from pl::serviceItems, so it does not depend on items_ and can
  // lag behind the item number list until its source is read again.
  cmbitemname->source = [this](Session& ss) {
    auto c = std::make_unique<engine::Cursor>(
        std::vector<engine::Field>{{"name", 'C', 40, 0}, {"icode", 'C', 15, 0}, {"stock", 'C', 14, 0}, {"code", 'C', 6, 0}},
        "cprdname");
    for (const pl::PartsItem& i : pl::serviceItems(ss))
      c->appendRecord({{"name", i.name}, {"icode", i.icode}, {"stock", figure(i.stock, 5)}, {"code", i.product}});
    return c;
  };
  cmbitemname->ialias = "cprdname";
  cmbitemname->cols = 3;
  cmbitemname->colwidth = "300,120,90";
  cmbitemname->invokemaster = true;
  cmbitemname->invokealias = "prd";
  cmbitemname->setMinimumWidth(300);

  cmbpack = new controls::dropdownlst(this, "cmbpack");
  // Lists the packs of product_ as it stands at the moment of reading, so the product must be
  // stored before this list is refreshed.
  cmbpack->source = [this](Session& ss) {
    auto c = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 30, 0}, {"code", 'C', 6, 0}},
                                              "cprdpack");
    // Name comes first in each pair so that a sort orders by name and uses the code only to break
    // ties. Service lines keep the order productPacks returns.
    std::vector<std::pair<std::string, std::string>> found;
    for (const line_parts::CodeName& p : line_parts::productPacks(ss, product_)) found.emplace_back(p.name, p.code);
    // Automobile lines start at the product's first pack by name.
    if (auto_()) std::sort(found.begin(), found.end());
    for (const auto& [name, pack] : found) c->appendRecord({{"name", name}, {"code", pack}});
    return c;
  };
  cmbpack->ialias = "cprdpack";
  cmbpack->setMinimumWidth(220);

  cmbunit = new controls::dropdownlst(this, "cmbunit");
  // Depends on both product_ and pack_; refreshing it before pack_ is updated would offer the
  // units of the previous pack.
  cmbunit->source = [this](Session& ss) {
    auto c = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 30, 0}, {"code", 'C', 6, 0}},
                                              "cprdunit");
    for (const line_parts::CodeName& u : line_parts::packUnits(ss, product_, pack_))
      c->appendRecord({{"name", u.name}, {"code", u.code}});
    return c;
  };
  cmbunit->ialias = "cprdunit";
  cmbunit->setMinimumWidth(160);

  cmbtax = new controls::dropdownlst(this, "cmbtax");
  // Service lines: the book's categories, shown only. Automobile lines: the
  // categories of the document's date, which the user may change.
  const bool gst = auto_() ? pinv::isGstEra(true, shell.company.GSTDATE, headerField("date"))
                           : context_.book.gstbook == 1;
  // The flag is captured by value, so the kind of category list is settled once at opening and
  // later reads of the list keep it.
  cmbtax->source = [gst](Session& ss) { return line_parts::categoryCursor(ss, gst); };
  cmbtax->ialias = "cprdtax";
  cmbtax->setMinimumWidth(200);
  cmbtax->setFocusPolicy(Qt::ClickFocus);
  cmbtax->setEnabled(auto_());

  // Created in the order of the layout, which is the keyboard order.
  txtqty = numberBox(this, "txtqty", qtyDecimals);
  txtnetrate = numberBox(this, "txtnetrate", rateDecimals);
  if (auto_()) {
    txtlrate = numberBox(this, "lrate", 2);
    txtcdrate = numberBox(this, "cdrate", 2);
  }
  txtrate = numberBox(this, "txtrate", rateDecimals);
  txtamt = numberBox(this, "txtamt", 2);
  // On documents other than a purchase bill the amount is a computed figure. On a purchase bill it
  // may be typed, and amountAgain() steps aside while the cursor is in the box.
  txtamt->setReadOnly(!purchaseBill);
  txtdisc = numberBox(this, "txtdisc", 2);
  cmbdisctype = typeList(this, "cmbdisctype");
  txtsch = numberBox(this, "txtsch", 2);
  cmbschtype = typeList(this, "cmbschtype");
  txtcst = numberBox(this, "txtcst", 2);
  txtvat = numberBox(this, "txtvat", 2);
  txtcst->setReadOnly(!purchaseBill);
  txtvat->setReadOnly(!purchaseBill);
  // Service lines create the call boxes for each kind of document and merely hide them where they
  // do not apply, because entry() reads both without a null check.
  const bool callShown = !auto_() && pl::callBoxesShown(context_.kind);
  if (!auto_()) {
    txtcallno = new controls::txt(this, "txtcallno");
    txtcallno->setMaxLength(pl::kCallNoWidth);
    txtcalldate = new controls::txt(this, "txtcalldate");
    txtcalldate->setText(QString::fromStdString(Date::today().display()));
  }
  if (auto_()) {
    txtremark = new controls::txt(this, "desa");
    txtremark->setMaxLength(pl::kRemarkWidth);
    // Stays disabled until itemNameLeft() finds that the chosen product is a service.
    txtremark->setEnabled(false);
  }
  // Out of the tab order, each with a key of its own: the tax category
  // (Alt+T) and, on automobile lines, the trade discount and scheme.
  const auto ownKey = [this](QWidget* control, QWidget* focus, QKeySequence key) {
    line_parts::ownKey(this, control, focus, key);
  };
  if (auto_()) {
    ownKey(cmbtax, cmbtax->Text1, QKeySequence(Qt::ALT | Qt::Key_T));
    ownKey(txtdisc, txtdisc, QKeySequence(Qt::ALT | Qt::Key_D));
    ownKey(cmbdisctype, cmbdisctype->Text1, QKeySequence(Qt::ALT | Qt::Key_1));
    ownKey(txtsch, txtsch, QKeySequence(Qt::ALT | Qt::Key_H));
    ownKey(cmbschtype, cmbschtype->Text1, QKeySequence(Qt::ALT | Qt::Key_2));
  }
  lblstock = new QLabel(this);
  lblstock->setObjectName("lblstock");

  lstprices = new controls::clist(this, "lstprices");
  lstprices->title = "Prices";
  lstprices->setColnos(9);
  lstprices->setColwdth("75,75,85,75,75,75,80,85,85");
  lstprices->setColhdng("Pur.Vat,Pur.Rate,Vat Paid S , Vat Rate,SCH.Less,Rcv Less,Net Price, Vat Amout, Net S Rate");
  lstprices->InteractiveChange = [this] { priceChosen(); };
  lstprices->setMinimumHeight(130);
  // The key presses go to the inner list widget, so the filter sits there; eventFilter() turns the
  // master keys into priceMaster().
  lstprices->list1->installEventFilter(this);

  saveExitButtons(cmdsave, cmdexit, [this] { save(); });

  // The helper receives the address of this table, so it is a member that lives as long as the
  // dialog rather than a local of the constructor.
  leaving_ = {{cmbitemno, [this] { itemNoLeft(); }},
              {cmbitemname, [this] { itemNameLeft(); }},
              {cmbpack, [this] { packLeft(); }},
              {cmbtax, [this] { taxLeft(); }}};
  line_parts::whenLeftOf(this, &leaving_);
  // Leaving the tax-inclusive rate derives the rate again and then the amount. Boxes bound to
  // amountAgain() leave the rate alone, so a rate typed by hand is not replaced by a derived one
  // when the user moves on from it.
  txtnetrate->lostevent = [this] { rateAgain(); };
  if (auto_()) {
    for (controls::txt* box : {txtlrate, txtcdrate, txtremark}) box->lostevent = [this] { rateAgain(); };
    for (controls::txt* box : {txtqty, txtrate, txtdisc, txtsch}) box->lostevent = [this] { amountAgain(); };
  } else {
    txtcalldate->lostevent = [this] { rateAgain(); };
    for (controls::txt* box : {txtqty, txtrate, txtdisc, txtsch, txtcallno}) box->lostevent = [this] { amountAgain(); };
  }

  line_parts::CaptionGrid grid(this);
  grid.line("Item No.", cmbitemno, "Tax Type", cmbtax);
  grid.put(lblstock, 2, 2);
  grid.line("Item Name", cmbitemname);
  grid.line("Pack/Size", cmbpack, "Unit", cmbunit);
  grid.line("Qty", txtqty, "Vat Paid Rate", txtnetrate);
  if (auto_()) grid.line("Gross Rate", txtlrate, "Disc.", txtcdrate);
  grid.line("Rate", txtrate, "Amount", txtamt);
  grid.line(auto_() ? "Tr.Disc." : "Disc.", txtdisc, auto_() ? "Tr.Disc Type" : "Disc. Type", cmbdisctype);
  grid.line("Scheme", txtsch, "Sch. Type", cmbschtype);
  grid.line("CST %", txtcst, "VAT %", txtvat);
  if (!auto_()) {
    grid.line("Call No.", txtcallno, "Call Date", txtcalldate);
    for (QWidget* w : std::initializer_list<QWidget*>{grid.labelOf(txtcallno), grid.labelOf(txtcalldate), txtcallno,
                                                      txtcalldate})
      w->setVisible(callShown);
  } else {
    auto* label = new QLabel("Remark", this);
    label->setBuddy(txtremark);
    grid.put(label, 0);
    grid.put(txtremark, 1, 3);
    grid.next();
  }
  auto* box = new QVBoxLayout(this);
  box->addLayout(grid.layout());
  box->addWidget(lstprices, 1);
  box->addLayout(line_parts::buttonRow({cmdsave, cmdexit}));

  cmbitemno->setSourcetype(3);
  cmbitemname->setSourcetype(3);
  // A new line starts with both discount types at code "1" and runs the whole list chain once, so
  // that product_, pack_ and the prices agree with the lists before the user touches anything.
  if (call_.addmode21) {
    cmbdisctype->setSeleval("1");
    cmbschtype->setSeleval("1");
    cmbitemno->setSelevalNew("");
    itemNoLeft();
  } else {
    loadEdited();
  }
  resize(980, 620);
  cmbitemno->setFocus();
}

// The pack was left in the session for the master screens; clearing it here stops it from carrying
// over into whatever is opened next.
invshowprdaddparts::~invshowprdaddparts() { controls::masterHandover(shell_.session).pkcode21.clear(); }

std::string invshowprdaddparts::headerField(const char* field) const {
  return line_parts::headerField(shell_.session, context_, call_.unq21, field);
}

void invshowprdaddparts::itemsAgain() { cmbitemno->setSourcetype(3); }

// Without a pack the label shows 0.00 and no stock is looked up.
void invshowprdaddparts::showStock() {
  Session& s = shell_.session;
  // The automobile list shows the stock of every branch; the line is
  // checked against the working branch's, which the label shows.
  const double stock = pack_.empty() ? 0 : pl::branchPackStock(s, product_, pack_);
  lblstock->setText(QString("Stock : %1").arg(engine::roundHalfAway(stock, 5), 0, 'f', 2));
}

// The name list is moved to the same product, then itemNameLeft() does the real work. A second
// attempt after rereading the list is made only when the first one does not find the product.
void invshowprdaddparts::itemNoLeft() {
  const std::string chosen = trimmed(cmbitemno->seleval());
  // A product just added in the Item No. list may be missing from the name list.
  cmbitemname->setSeleval(chosen);
  if (cmbitemname->notFound()) {
    cmbitemname->setSourcetype(3);
    cmbitemname->setSeleval(chosen);
  }
  itemNameLeft();
}

// Settles everything that hangs on the product. The order matters: product_ before the pack list,
// pack_ before the unit list and the prices, and the price before the tax. It also runs while a
// stored line is being loaded, where unit, tax and price are left for loadEdited() to fill.
void invshowprdaddparts::itemNameLeft() {
  Session& s = shell_.session;
  const std::string chosen = trimmed(cmbitemname->seleval());
  // Compared before product_ is overwritten. Leaving the list again on the same product must not
  // reset the rate, or a service line's quantity and remark.
  const bool changed = chosen != product_;
  product_ = chosen;
  if (call_.addmode21 && trimmed(cmbitemno->seleval()) != product_) cmbitemno->setSeleval(product_);
  // Reset before the lookup, so a product that is not found counts as a plain item with an empty
  // category.
  service_ = false;
  std::string category, name, hsn;
  if (engine::Table* prd = tableOr(s, "prd"); prd && rows::find(*prd, {{"code", product_}}, "code")) {
    service_ = prd->logical("servprd");
    category = prd->trimmed("f_mstcat");
    name = prd->trimmed("name");
    hsn = prd->trimmed("hsncode");
  }
  cmbpack->setSourcetype(3);
  // An edited line still on its stored product gets its stored pack back; another product starts
  // with a fresh choice.
  if (!call_.addmode21 && product_ == storedProduct_)
    cmbpack->setSeleval(storedPack_);
  else
    cmbpack->setSelevalNew("");
  pack_ = trimmed(cmbpack->seleval());
  controls::masterHandover(s).pkcode21 = pack_;
  cmbunit->setSourcetype(3);
  cmbtax->setSourcetype(3);
  if (call_.addmode21) {
    cmbunit->setSelevalNew(pl::baseUnitOf(s, product_, pack_));
    cmbtax->setSelevalNew(category);
  }
  showStock();
  loadPrices();
  // applyPrice() works with the tax percentages still in the boxes, so taxLeft() follows to set
  // those of the new category and derive the rate once more.
  if (call_.addmode21 && changed) {
    applyPrice(0);
    taxLeft();
  }
  if (auto_()) {
    txtremark->setEnabled(service_);
    // A newly chosen service starts at quantity 1 with its name and HSN code as the remark: name
    // "Polish" and code "1234" give "Polish,1234".
    if (service_ && changed) {
      txtqty->setValue(Value(1.0));
      txtremark->setText(QString::fromStdString(name + "," + hsn));
      amountAgain();
    } else if (!service_) {
      txtremark->clear();
    }
  }
}

void invshowprdaddparts::packLeft() {
  Session& s = shell_.session;
  const std::string pack = trimmed(cmbpack->seleval());
  // Passing through the list without a change keeps a rate the user has typed, since the steps
  // below would put the first price row back.
  if (pack == pack_) return;
  pack_ = pack;
  controls::masterHandover(s).pkcode21 = pack_;
  showStock();
  cmbunit->setSourcetype(3);
  if (call_.addmode21) cmbunit->setSelevalNew(pl::baseUnitOf(s, product_, pack_));
  loadPrices();
  // On an edited line the new pack only refreshes the price list; the rate stays until the user
  // picks a row.
  if (call_.addmode21) applyPrice(0);
}

// Turns the category into the CST and VAT percentages. A category missing from the table leaves
// both source rates at zero before the trade's own rule is applied.
void invshowprdaddparts::taxLeft() {
  Session& s = shell_.session;
  const std::string category = trimmed(cmbtax->seleval());
  Decimal rate, cst;
  if (engine::Table* stc = tableOr(s, "stc"); stc && rows::find(*stc, {{"code", category}}, "code")) {
    rate = Decimal::ofStored(stc->record().text("strate"));
    cst = Decimal::ofStored(stc->record().text("cst"));
  }
  if (auto_()) {
    // The percentages of a stored purchase line were loaded with it and may have been typed by
    // hand, so they are not derived again.
    if (!call_.addmode21 && context_.kind == pinv::DocumentKind::PUR) return;
    bool outOfState = false;
    if (engine::Table* mas = tableOr(s, "mas"); mas && rows::find(*mas, {{"code", headerField("f_mas")}}, "code"))
      outOfState = mas->hasField("outofstat") && mas->logical("outofstat");
    const pl::PartsPercents p = pl::autoTaxPercents(context_.kind, category, rate, cst, outOfState);
    txtcst->setValue(shownValue(p.cst));
    txtvat->setValue(shownValue(p.vat));
  } else {
    // The service rule receives the figures now in the boxes together with this flag, so that the
    // percentages of an edited purchase line can be kept.
    const bool keep = !call_.addmode21 && context_.kind == pinv::DocumentKind::PUR;
    const pl::TaxPercents p = pl::taxPercentsOf(category, rate.toNumber(), cst.toNumber(), keep, {n(txtcst), n(txtvat)});
    txtcst->setValue(Value(p.cst));
    txtvat->setValue(Value(p.vat));
  }
  // An edited line keeps its rate when the tax list is merely left; it changes when one of the
  // rate boxes is left or a price row is picked.
  if (call_.addmode21) rateAgain();
}

void invshowprdaddparts::rateAgain() {
  if (!auto_()) {
    // The current rate is passed along with the inclusive one, and the result replaces it in the
    // box before the amount is multiplied out.
    txtrate->setValue(Value(pl::rateFromInclusive(n(txtnetrate), trimmed(cmbtax->seleval()), {n(txtcst), n(txtvat)},
                                                  n(txtrate))));
    amountAgain();
    return;
  }
  Session& s = shell_.session;
  const std::string category = trimmed(cmbtax->seleval());
  Decimal categoryRate;
  if (engine::Table* stc = tableOr(s, "stc"); stc && rows::find(*stc, {{"code", category}}, "code"))
    categoryRate = Decimal::ofStored(stc->record().text("strate"));
  const Decimal taxRate =
      pl::autoTaxRate(context_.kind == pinv::DocumentKind::PUR, exact(txtcst), exact(txtvat), categoryRate);
  // One call yields gross rate, rate and amount together, so amountAgain() is not needed on this
  // path. The quantity goes in without its sign.
  const pl::AutoFigures f = pl::autoFigures(exact(txtnetrate), category, taxRate, exact(txtlrate), exact(txtcdrate),
                                            exact(txtqty).negative() ? -exact(txtqty) : exact(txtqty));
  txtlrate->setValue(shownValue(f.gross));
  txtrate->setValue(shownValue(f.rate));
  txtamt->setValue(Value(f.amount.toNumber()));
}

void invshowprdaddparts::amountAgain() {
  // On a purchase bill, a recalculation while the cursor is in the amount box would overwrite what
  // is being typed.
  if (context_.kind == pinv::DocumentKind::PUR && focusWidget() == txtamt) return;
  const Decimal qty = exact(txtqty).negative() ? -exact(txtqty) : exact(txtqty);
  // Quantity times rate only: 3 at 12.50 gives 37.50, and so does -3. Discount and scheme do not
  // enter this figure although leaving their boxes triggers it.
  txtamt->setValue(Value(Amount::product(qty, exact(txtrate)).toNumber()));
}

// Also refills priceCodes_, through which entry() finds the code of the highlighted row, so list
// and codes have to be rebuilt together. priceChosen() ignores selections while loadingPrices_ is
// set.
void invshowprdaddparts::loadPrices() {
  const std::vector<pl::PriceRow> prices = pl::priceRows(shell_.session, product_, pack_);
  line_parts::fillPrices(lstprices, prices, line_parts::PriceColumns::Numbers, priceCodes_, loadingPrices_);
}

// Reads the price rows again for product_ and pack_, so the row number is valid only against a
// list that loadPrices() filled for the same pair. A row outside the rows, such as 0 for a product
// without prices, writes the default figures of PriceShown.
void invshowprdaddparts::applyPrice(int row) {
  Session& s = shell_.session;
  const std::vector<pl::PriceRow> prices = pl::priceRows(s, product_, pack_);
  const pl::UnitFactor f = pl::unitFactorOf(s, product_, pack_, trimmed(cmbunit->seleval()));
  pl::PriceShown shown;
  if (row >= 0 && row < static_cast<int>(prices.size())) {
    // Layout 7: a stock issue takes the tax-inclusive purchase rate.
    const bool purchaseRate = !pl::isSalesBook(context_.bkcode21) ||
                              (auto_() && shell_.company.layoutVariant() == 7 && context_.kind == pinv::DocumentKind::STI);
    shown = pl::applyPriceRow(!purchaseRate, prices[row].svatpaid, prices[row].pvatpaid, prices[row].netprice,
                              f.factor, f.mode);
  }
  txtnetrate->setValue(Value(shown.inclusiveRate));
  // On automobile lines the price is the gross rate, from which rateAgain() works out the rate
  // after the discount. Service lines take it as the rate itself.
  if (auto_())
    txtlrate->setValue(Value(shown.rate));
  else
    txtrate->setValue(Value(shown.rate));
  rateAgain();
}

void invshowprdaddparts::priceChosen() {
  if (loadingPrices_) return;
  const int row = lstprices->list1->currentRowIndex();
  // With no row selected the index is negative and the boxes keep their figures.
  if (row >= 0) applyPrice(row);
}

// Runs the list chain first and writes the stored figures afterwards, because the chain puts its
// own defaults into some of the same boxes.
void invshowprdaddparts::loadEdited() {
  Session& s = shell_.session;
  engine::Table& lines = pl::requireTable(s, context_.invfll);
  // The exception leaves through the constructor, so no dialog opens for a line that cannot be
  // found.
  if (!rows::find(lines, {{"eunq", call_.eunq21}}, "eunq"))
    throw std::logic_error("invshowprdaddparts: line " + call_.eunq21 + " is not stored");
  const engine::Record r = lines.record();
  storedProduct_ = r.trimmed("f_mprd");
  storedPack_ = r.trimmed("f_mpack");
  const auto stored = [&](const char* field) { return Decimal::ofStored(r.text(field)); };
  cmbitemno->setSeleval(storedProduct_);
  cmbitemname->setSeleval(storedProduct_);
  // The stored product and pack must be set before this call, which compares against them to
  // select the stored pack. For a service it also writes quantity 1 and a remark; the lines below
  // replace both.
  itemNameLeft();
  cmbunit->setSeleval(r.trimmed("f_ucmas"));
  cmbtax->setSeleval(r.trimmed("f_mstcat"));
  // The sign is dropped for display, so a stored -4 appears as 4.
  txtqty->setValue(Value(std::fabs(r.number("qty"))));
  txtrate->setValue(Value(r.number("rate")));
  txtamt->setValue(Value(r.number("amt")));
  txtnetrate->setValue(Value(r.number("netrate")));
  txtdisc->setValue(Value(r.number("tdisc")));
  cmbdisctype->setSeleval(std::to_string(static_cast<int>(pl::discountTypeOf(static_cast<int>(r.number("tdisctype"))))));
  txtsch->setValue(Value(r.number("sch")));
  cmbschtype->setSeleval(std::to_string(static_cast<int>(pl::discountTypeOf(static_cast<int>(r.number("schtype"))))));
  // The CST box holds pcst and the VAT box plst; entry() writes them back by the same pairing.
  if (trimmed(context_.bkcode21).starts_with('P')) {
    txtcst->setValue(Value(r.number("pcst")));
    txtvat->setValue(Value(r.number("plst")));
  }
  if (auto_()) {
    txtlrate->setValue(shownValue(stored("lrate")));
    txtcdrate->setValue(shownValue(stored("cdrate")));
    if (service_) txtremark->setText(QString::fromStdString(r.trimmed("desa")));
  } else if (pl::callBoxesShown(context_.kind)) {
    txtcallno->setText(QString::fromStdString(r.trimmed("callno")));
    txtcalldate->setText(QString::fromStdString(Date::fromStored(r.trimmed("calldate")).display()));
  }
}

// Gathers the boxes without checking them; saveLine() decides whether they make a valid line. The
// product comes from the name list, not from the item number list.
pl::LineEntry invshowprdaddparts::entry() const {
  pl::LineEntry e;
  e.product = trimmed(cmbitemname->seleval());
  e.pack = trimmed(cmbpack->seleval());
  e.unit = trimmed(cmbunit->seleval());
  e.category = trimmed(cmbtax->seleval());
  if (engine::Table* prd = tableOr(shell_.session, "prd"); prd && rows::find(*prd, {{"code", e.product}}, "code"))
    e.make = prd->trimmed("f_mcmpny");
  e.priceRow = line_parts::highlightedCode(lstprices, priceCodes_);
  e.qty = n(txtqty);
  e.rate = n(txtrate);
  e.netrate = n(txtnetrate);
  e.amt = n(txtamt);
  e.tdisctype = std::atoi(cmbdisctype->seleval().c_str());
  e.schtype = std::atoi(cmbschtype->seleval().c_str());
  e.tdisc = n(txtdisc);
  e.sch = n(txtsch);
  e.plst = n(txtvat);
  e.pcst = n(txtcst);
  if (auto_()) {
    e.lrate = exact(txtlrate);
    e.cdrate = exact(txtcdrate);
    // The remark is taken only for a service, so for other products the field stays as LineEntry
    // sets it up.
    if (service_) e.remark = txtremark->text().toStdString();
  } else {
    e.callno = txtcallno->text().toStdString();
    e.callDate = txtcalldate->text().toStdString();
  }
  return e;
}

// The names are the captions saveLine() reports back. A caption belonging to the other trade leads
// to a null pointer, and an unknown one leaves it null, so the focus then stays where it is.
void invshowprdaddparts::focusOn(const std::string& control) {
  QWidget* to = nullptr;
  if (control == "Item Name" || control == "Model") to = cmbitemname;
  else if (control == "Pack/Size") to = cmbpack;
  else if (control == "Unit") to = cmbunit;
  else if (control == "Tax Type") to = cmbtax;
  else if (control == "Qty") to = txtqty;
  else if (control == "Call No.") to = txtcallno;
  else if (control == "Call Date") to = txtcalldate;
  else if (control == "Gross Rate") to = txtlrate;
  else if (control == "Disc.") to = txtcdrate;
  else if (control == "Remark") to = txtremark;
  if (to) to->setFocus();
}

// Returns true when the line was stored, even if the dialog stays open for the next one. A refused
// line keeps its boxes as typed.
bool invshowprdaddparts::save() {
  Session& s = shell_.session;
  const pl::LineMode mode = call_.addmode21 ? pl::LineMode::Add : pl::LineMode::Edit;
  const pl::LineVariantRules rules = auto_() ? pl::autoPartsLineRules() : pl::serviceLineRules();
  const pl::LineSaveResult r = pl::saveLine(s, context_, call_.unq21, entry(), mode, call_.eunq21, rules,
                                            pl::documentTotalsOnly(), call_.addmode21 ? call_.invItemLimit21 : 0);
  if (!r.saved) {
    focusOn(r.focus);
    return false;
  }
  savedEunq_ = r.eunq;
  // The caller hears of the line before the dialog closes or clears, so it can react to each line
  // of a series.
  if (call_.lineSaved) call_.lineSaved(r.eunq);
  if (!call_.addmode21 || r.itemLimitReached) {
    accept();
    return true;
  }
  // The next line: the figures cleared; types and the call kept (and under
  // KQ1108 the automobile line's discount and scheme too).
  const bool keepCuts = auto_() && trimmed(shell_.company.instsrno1) == "KQ1108";
  for (controls::txt* box : {txtqty, txtrate, txtamt, txtnetrate}) box->setValue(Value(0.0));
  if (!keepCuts)
    for (controls::txt* box : {txtdisc, txtsch}) box->setValue(Value(0.0));
  if (auto_()) txtlrate->setValue(Value(0.0));
  // Both lists are read again after the save, which drops their selection; the product just saved
  // is therefore selected once more.
  itemsAgain();
  cmbitemname->setSourcetype(3);
  cmbitemno->setSeleval(product_);
  cmbitemname->setSeleval(product_);
  showStock();
  cmbitemno->setFocus();
  return true;
}

// The list is filled again only when the helper reports true; otherwise rows and highlight stay.
void invshowprdaddparts::priceMaster(bool add) {
  if (line_parts::priceMaster(shell_, product_, pack_, pl::kPriceMasterRight, lstprices, priceCodes_, add)) loadPrices();
}

bool invshowprdaddparts::eventFilter(QObject* watched, QEvent* event) {
  if (bool add = false; line_parts::masterKey(watched, event, lstprices->list1, add)) {
    priceMaster(add);
    // Returning true consumes the key, so the list does not act on it as well.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The dialog lives on the stack, so its destructor clears the handed-over pack as soon as the
// modal run returns.
void openinvshowprdaddparts(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  invshowprdaddparts screen(shell, context, call, invshowprdaddparts::Trade::Service);
  masters::runModal(shell.session, screen);
}

void openinvshowprdaddautoparts(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  invshowprdaddparts screen(shell, context, call, invshowprdaddparts::Trade::Automobile);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

/*
 * Enters or edits one product line of a stock document, with variants for weight, medical and
 * return books. Choices run down a chain of make, model, pack, unit and tax category; leaving a
 * list refreshes those below it, the stock figure and the price rows. The chosen price gives the
 * tax-inclusive rate, from which the rate and then the amount are worked out. The handlers share
 * priceProduct_, pricePack_ and etop_, so modelChanged() has to run before modelLeft(). save()
 * gathers the boxes through entry(), passes them to the line program, and then closes or clears
 * the screen for another line.
 */
#include "forms/inv/invshowprdadd.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

#include "controls/masters.h"
#include "controls/screen_check.h"
#include "engine/number.h"
#include "engine/query.h"
#include "engine/text.h"
#include "forms/inv/invbchadd.h"
#include "forms/inv/invshowbchadd.h"
#include "forms/inv/line_screen_parts.h"
#include "forms/inv/scrinvshowretadd.h"
#include "data/rights.h"
#include "forms/masters/master_list.h"
#include "forms/masters/masrateadd.h"
#include "lib/number_format.h"
#include "lib/rows.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_parts.h"
#include "programs/lines/line_prices.h"
#include "programs/notes/money_lines.h"

namespace orv::forms::inv {

namespace pl = programs::lines;
namespace pinv = programs::inv;
namespace pn = programs::notes;
using engine::Value;
using line_parts::numberBox;
using line_parts::tableOr;

namespace {

using engine::trimmed;

// A small in-memory list of name, code and a shown stock figure.
std::unique_ptr<engine::Cursor> nameCodeCursor(const std::string& name) {
  return std::make_unique<engine::Cursor>(
      std::vector<engine::Field>{{"name", 'C', 40, 0}, {"code", 'C', 9, 0}, {"stock", 'C', 14, 0}}, name);
}

// The products' and packs' lists: the name, the working branch's stock
// beside it (on weight books its stock weight too), then the code.
std::unique_ptr<engine::Cursor> nameStockCursor(const std::string& name) {
  return std::make_unique<engine::Cursor>(
      std::vector<engine::Field>{{"name", 'C', 40, 0}, {"stock", 'C', 14, 0}, {"weight", 'C', 14, 0}, {"code", 'C', 9, 0}},
      name);
}

// The working branch's stock weight of a product, or of one of its packs.
double branchWeight(Session& s, const std::string& product, const std::string& pack = {}) {
  // Without a pack the branch's product row is read, with one the row of that pack. A table that
  // is not open, has no weight field or holds no such row counts as weight 0, which the lists show
  // as blank.
  const std::string branch = s.globals().branchcode;
  if (pack.empty()) {
    engine::Table* t = tableOr(s, "tbrstk");
    return t && t->hasField("weight") && rows::find(*t, {{"f_mprd", product}, {"f_mbrnch", branch}}, "prd")
               ? t->number("weight")
               : 0;
  }
  engine::Table* t = tableOr(s, "tpkstk");
  return t && t->hasField("weight") && rows::find(*t, {{"f_mprd", product}, {"f_mpack", pack}, {"f_mbrnch", branch}}, "prd")
             ? t->number("weight")
             : 0;
}

// Blank is decided on the unrounded figure: 2.5 shows as 2.500 and 0 as nothing, but 0.0001 still
// shows as 0.000.
std::string weightText(double weight) {
  return weight == 0 ? std::string() : QString::number(engine::roundHalfAway(weight, 3), 'f', 3).toStdString();
}

// A stock figure as the lists show it; blank for none.
std::string stockText(double qty) {
  // Rounds to five places first and then prints two, so 12.5 shows as 12.50. The zero test comes
  // before the rounding, so a tiny remainder of 0.001 reads 0.00 and is not blank.
  return qty == 0 ? std::string() : QString::number(engine::roundHalfAway(qty, 5), 'f', 2).toStdString();
}
// The line's "Stock :" figure: 0.00 too, so that a product without stock
// does not read as one not looked up.
std::string stockLabel(double qty) {
  return "Stock : " + QString::number(engine::roundHalfAway(qty, 5), 'f', 2).toStdString();
}

double n(const controls::txt* box) { return box->value().asNumber(); }

controls::dropdownlst* typeList(QWidget* parent, const char* name) {
  return line_parts::discountTypeList(parent, name, nameCodeCursor, true);
}

}  // namespace

// Controls are created in keyboard order, then wired, then laid out, and the lists are filled
// last. The filling calls the chain's handlers, which write to the stock label, the rate boxes and
// the price list, so these must exist by then.
invshowprdadd::invshowprdadd(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call,
                             QWidget* parent, LineVariant variant)
    : LineDialog(parent), shell_(shell), context_(context), call_(call), ctx_(shell.session, shell.company, "INVSHOWPRDADD.SCX"),
      variant_(variant) {
  setObjectName("invshowprdadd");
  ctx_.attach(this);
  setWindowTitle(kLineEntryCaption);
  setModal(true);
  Session& s = shell.session;
  const bool purchaseBill = context_.kind == pinv::DocumentKind::PUR;
  int qtyDecimals = static_cast<int>(shell.company.QTYDECIMAL);
  // The number of decimals is held between 0 and 5; a setting of 7 or -1 becomes 5. It is written
  // back to the shared company settings, so other screens reading it afterwards see 5 too.
  if (qtyDecimals < 0 || qtyDecimals > 5) {
    qtyDecimals = 5;
    shell.company.QTYDECIMAL = 5;  // until the company is opened again
  }

  cmbmake = new controls::dropdownlst(this, "cmbmake");
  cmbmake->source = [](Session& ss) {
    // A missing make table raises an error here, while the other tables this screen looks up
    // through tableOr() are treated as having no data. Without makes the rest of the chain could
    // not be filled.
    engine::Table* makes = tableOr(ss, "cmp");
    if (makes == nullptr) throw engine::UsageError("table cmp (mcmpny) is not open");
    return engine::query::orderBy(*makes, [](const engine::Record& r) { return r.text("name"); }, false, {},
                                  {"name", "code"});
  };
  cmbmake->ialias = "cprdmake";
  cmbmake->invokemaster = true;
  cmbmake->invokealias = "cmp";
  cmbmake->setMinimumWidth(260);

  cmbmodel = new controls::dropdownlst(this, "cmbmodel");
  cmbmodel->source = [this](Session& ss) {
    auto c = nameStockCursor("cprdmodel");
    const std::string make = trimmed(cmbmake->seleval());
    // No make means an empty model list, not the products of all makes.
    if (make.empty()) return c;
    for (const line_parts::ProductRow& p :
         line_parts::productRows(
             ss, [make](const engine::Record& r) { return r.trimmed("f_mcmpny") == make; }, {"name", "code"}))
      c->appendRecord({{"name", p.name},
                       {"stock", stockText(p.stock)},
                       {"weight", variant_ == LineVariant::Weight ? weightText(branchWeight(ss, p.code)) : ""},
                       {"code", p.code}});
    return c;
  };
  cmbmodel->ialias = "cprdmodel";
  cmbmodel->cols = variant_ == LineVariant::Weight ? 3 : 2;
  cmbmodel->colwidth = variant_ == LineVariant::Weight ? "300,90,90" : "300,90";
  cmbmodel->invokemaster = true;
  cmbmodel->invokealias = "prd";
  cmbmodel->setMinimumWidth(400);

  cmbpack = new controls::dropdownlst(this, "cmbpack");
  cmbpack->source = [this](Session& ss) {
    auto c = nameStockCursor("cprdpack");
    const std::string product = trimmed(cmbmodel->seleval());
    // The stock beside a pack is that pack's own in the working branch, not the product's total.
    // The list follows the model chosen at the moment it is read.
    for (const line_parts::CodeName& p : line_parts::productPacks(ss, product))
      c->appendRecord({{"name", p.name},
                       {"stock", stockText(pl::branchPackStock(ss, product, p.code))},
                       {"weight", variant_ == LineVariant::Weight ? weightText(branchWeight(ss, product, p.code)) : ""},
                       {"code", p.code}});
    return c;
  };
  cmbpack->ialias = "cprdpack";
  cmbpack->cols = variant_ == LineVariant::Weight ? 3 : 2;
  cmbpack->colwidth = variant_ == LineVariant::Weight ? "200,90,90" : "200,90";
  cmbpack->setMinimumWidth(300);

  cmbunit = new controls::dropdownlst(this, "cmbunit");
  cmbunit->source = [this](Session& ss) {
    auto c = nameCodeCursor("cprdunit");
    // The units depend on both product and pack, so the handlers that change either of them read
    // this list again.
    for (const line_parts::CodeName& u :
         line_parts::packUnits(ss, trimmed(cmbmodel->seleval()), trimmed(cmbpack->seleval())))
      c->appendRecord({{"name", u.name}, {"code", u.code}});
    return c;
  };
  cmbunit->ialias = "cprdunit";
  cmbunit->setMinimumWidth(200);
  // The batch list comes after the unit, in the keyboard order as on the screen.
  if (variant_ == LineVariant::Medical || medicalReturn()) createBatchList();

  cmbtax = new controls::dropdownlst(this, "cmbtax");
  // The medical line offers the categories of the document's era, by the
  // one era test the totals use (a blank GSTDATE is before every date).
  const bool gstBook = variant_ == LineVariant::Medical
                           ? pinv::isGstEra(shell.company.GSTAPPLY, shell.company.GSTDATE, headerField("date"))
                           : context_.book.gstbook == 1;
  // The era is settled once, when the screen is built, and copied into the function; reading the
  // list again later does not test the date again.
  cmbtax->source = [gstBook](Session& ss) { return line_parts::categoryCursor(ss, gstBook); };
  cmbtax->ialias = "cprdtax";
  cmbtax->setMinimumWidth(200);
  // Skipped by Tab: Alt+T reaches it.
  line_parts::ownKey(this, cmbtax, cmbtax->Text1, QKeySequence(Qt::ALT | Qt::Key_T));

  txtqty = numberBox(this, "txtqty", qtyDecimals);
  if (variant_ == LineVariant::Medical || medicalReturn()) txtqtyf = numberBox(this, "txtqtyf", qtyDecimals);
  txtrate = numberBox(this, "txtrate", 5);
  txtnetrate = numberBox(this, "txtnetrate", 2);
  txtamt = numberBox(this, "txtamt", 2);
  // Outside purchase bills the amount follows from quantity and rate and cannot be typed. The two
  // tax percentages below are held to the same rule.
  txtamt->setReadOnly(!purchaseBill);
  txtdisc = numberBox(this, "txtdisc", 2);
  txtsch = numberBox(this, "txtsch", 2);
  cmbdisctype = typeList(this, "cmbdisctype");
  cmbschtype = typeList(this, "cmbschtype");
  txtcst = numberBox(this, "txtcst", 2);
  txtvat = numberBox(this, "txtvat", 2);
  txtcst->setReadOnly(!purchaseBill);
  txtvat->setReadOnly(!purchaseBill);
  txtmargin = numberBox(this, "txtmargin", 2);
  txtaddcess = numberBox(this, "txtaddcess", 2);
  chkwarranty = new QCheckBox("Under Warrenty", this);
  chkwarranty->setObjectName("chkwarranty");
  chkwarranty->setChecked(false);
  // The box exists in all books but is shown for one business type; entry() tests its visibility
  // before it believes the tick.
  chkwarranty->setVisible(shell.company.BUSSTYPE == 5);
  lblstock = new QLabel(this);
  lblstock->setObjectName("lblstock");

  // The variants' controls come before the prices in the keyboard order.
  if (variant_ == LineVariant::Return) createReturn();
  else if (medicalReturn()) createMedicalReturn();
  else if (variant_ != LineVariant::General) createVariant();
  lstprices = new controls::clist(this, "lstprices");
  lstprices->title = "Prices";
  if (variant_ == LineVariant::Weight) {
    lstprices->setColnos(5);
    lstprices->setColwdth("95,95,95,95,95");
    lstprices->setColhdng("Pur.Vat,Pur.Rate,Vat Paid S ,Vat Rate, Vat Amout");
  } else {
    lstprices->setColnos(9);
    // Four places on medical books: a rate of five whole digits still shows whole.
    lstprices->setColwdth(variant_ == LineVariant::Medical ? "90,90,95,90,90,90,90,95,95" : "75,75,85,75,75,75,80,85,85");
    lstprices->setColhdng("Pur.Vat,Pur.Rate,Vat Paid S , Vat Rate,SCH.Less,Rcv Less,Net Price, Vat Amout, Net S Rate");
  }
  lstprices->InteractiveChange = [this] { priceChosen(); };
  lstprices->setMinimumHeight(150);
  // Lets eventFilter() see the keys pressed inside the price list, where F2 and F3 open the price
  // master.
  lstprices->list1->installEventFilter(this);

  saveExitButtons(cmdsave, cmdexit, [this] { save(); });

  // The chain: make, model, pack, unit, tax category.
  // The lists' leave handling runs when the focus moves out of a list.
  cmbmodel->interchange = [this] { modelChanged(); };
  // (before the variant's own lists, which it added above)
  leaving_.insert(leaving_.begin(), {{cmbmake, [this] { makeLeft(); }},
                                     {cmbmodel, [this] { modelLeft(); }},
                                     {cmbpack, [this] { packLeft(); }},
                                     {cmbunit, [this] { taxLeft(); }},
                                     {cmbtax, [this] { taxLeft(); }}});
  // Receives the address of leaving_, not a copy, so the handlers have to stay in that member for
  // as long as the screen lives. The unit and the tax category share one handler.
  line_parts::whenLeftOf(this, &leaving_);
  // A new inclusive rate or margin changes the rate itself, so these two go through
  // rateFromInclusive(). The boxes wired next leave the rate as it is and only need the amount
  // again.
  txtnetrate->lostevent = [this] { rateFromInclusive(); };
  txtmargin->lostevent = [this] { rateFromInclusive(); };
  for (controls::txt* box : {txtqty, txtrate, txtdisc, txtsch, txtaddcess}) box->lostevent = [this] { amountAgain(); };
  // CST and VAT exclude each other: typing a figure other than 0 in one clears the other, while
  // typing 0 leaves the other alone. Qt sends textEdited for typing and not for setText(), so the
  // handlers do not answer values set by the code.
  connect(txtcst, &QLineEdit::textEdited, this, [this] {
    if (n(txtcst) != 0) txtvat->setValue(Value(0.0));
  });
  connect(txtvat, &QLineEdit::textEdited, this, [this] {
    if (n(txtvat) != 0) txtcst->setValue(Value(0.0));
  });

  line_parts::CaptionGrid grid(this);
  grid.line("Make", cmbmake, "Tax Type", cmbtax);
  grid.put(lblstock, 2, 2);
  grid.line("Model", cmbmodel);
  grid.line("Pack/Size", cmbpack, "Unit", cmbunit);
  grid.line("Qty", txtqty, "Vat Paid Rate", txtnetrate);
  grid.line("Rate", txtrate, "Amount", txtamt);
  grid.line("Disc.", txtdisc, "Disc. Type", cmbdisctype);
  grid.line("Scheme", txtsch, "Sch. Type", cmbschtype);
  grid.line("CST %", txtcst, "VAT %", txtvat);
  grid.line("Etop Margin", txtmargin, "Additional CESS ", txtaddcess);
  grid.put(chkwarranty, 1);
  grid.next();
  // Remembers the labels by their exact text, so that the variants can find and move them. Blanks
  // count: "Additional CESS " is stored with its trailing space and is not found without it.
  for (const auto& [w, label] : grid.labels()) captions_[label->text().toStdString()] = label;
  QHBoxLayout* buttons = line_parts::buttonRow({cmdsave, cmdexit});
  auto* box = new QVBoxLayout(this);
  box->addLayout(grid.layout());
  // Runs after captions_ is filled, since the variants move controls by caption. It also comes
  // before the price list is added, so whatever a variant adds to the box stands above the prices.
  if (variant_ == LineVariant::Return) buildReturn(grid.layout());
  else if (medicalReturn()) buildMedicalReturn(grid.layout());
  else if (variant_ != LineVariant::General) buildVariant(grid.layout(), grid.row(), box);
  box->addWidget(lstprices, 1);
  box->addLayout(buttons);

  // Opening: the lists in their order, then the line (edit) or blanks (add).
  cmbmake->setSourcetype(3);
  if (call_.addmode21 && variant_ == LineVariant::Return) {
    returnStart();
  } else if (call_.addmode21 && medicalReturn()) {
    medicalReturnStart();
  } else if (call_.addmode21) {
    // Both types start at "%".
    cmbdisctype->setSeleval("1");
    cmbschtype->setSeleval("1");
    // The make of the last line of the table, normally the one just entered.
    cmbmake->setSelevalNew(line_parts::lastLineField(s, context_, "f_mcmpny"));
    // The handlers are called by hand because no focus moves while the screen is being built. The
    // order matters: the models are read for the make, one is selected, modelChanged() notes the
    // product, and modelLeft() fills pack, unit, tax and rates from it.
    makeLeft();
    cmbmodel->setSelevalNew("");
    modelChanged();
    modelLeft();
  } else {
    loadEdited();
  }
  resize(1000, 640);
}

// The pack code is shared through the session by the master screens. It is cleared on closing so
// that a master opened later does not start from this line's pack.
invshowprdadd::~invshowprdadd() { controls::masterHandover(shell_.session).pkcode21.clear(); }

// Fills the screen from the stored line, outer lists before inner ones, because each inner list is
// read for the choice above it. The leave handlers are not called, as they would work out anew
// what was stored. A line that cannot be found raises an error, so the constructor fails and no
// blank screen opens.
void invshowprdadd::loadEdited() {
  Session& s = shell_.session;
  engine::Table& lines = pl::requireTable(s, context_.invfll);
  if (!rows::find(lines, {{"eunq", call_.eunq21}}, "eunq"))
    throw std::logic_error("invshowprdadd: line " + call_.eunq21 + " is not stored");
  const engine::Record r = lines.record();
  storedProduct_ = r.trimmed("f_mprd");
  storedPack_ = r.trimmed("f_mpack");
  cmbmake->setSeleval(r.trimmed("f_mcmpny"));
  cmbmodel->setSourcetype(3);
  cmbmodel->setSeleval(storedProduct_);
  // Needed for the product, its etop flag and, on returns, the tax texts. The prices and the stock
  // it loads do not yet belong to the stored pack; both are read again below once pricePack_ is
  // set.
  modelChanged();
  cmbpack->setSourcetype(3);
  cmbpack->setSeleval(r.trimmed("f_mpack"));
  controls::masterHandover(s).pkcode21 = r.trimmed("f_mpack");
  cmbunit->setSourcetype(3);
  cmbunit->setSeleval(r.trimmed("f_ucmas"));
  cmbtax->setSourcetype(3);
  cmbtax->setSeleval(r.trimmed("f_mstcat"));
  // A stored quantity may carry a minus sign; the box shows the bare figure, so -3 appears as 3.
  txtqty->setValue(Value(std::fabs(r.number("qty"))));
  txtrate->setValue(Value(r.number("rate")));
  txtamt->setValue(Value(r.number("amt")));
  txtdisc->setValue(Value(r.number("tdisc")));
  // The stored number is first brought to a known discount type and then turned into the digits
  // the list uses as its code, so the list is not handed the raw stored value.
  cmbdisctype->setSeleval(std::to_string(static_cast<int>(pl::discountTypeOf(static_cast<int>(r.number("tdisctype"))))));
  txtsch->setValue(Value(r.number("sch")));
  cmbschtype->setSeleval(std::to_string(static_cast<int>(pl::discountTypeOf(static_cast<int>(r.number("schtype"))))));
  txtnetrate->setValue(Value(r.number("netrate")));
  if (context_.kind == pinv::DocumentKind::SLI || context_.kind == pinv::DocumentKind::PUR)
    txtaddcess->setValue(Value(r.number("addcess")));
  // The percentages are taken from the line on books whose code starts with P. On other books the
  // boxes stay as they were built, and an edit does not work them out from the category until the
  // unit or tax list is left.
  if (trimmed(context_.bkcode21).starts_with('P')) {
    txtcst->setValue(Value(r.number("pcst")));
    txtvat->setValue(Value(r.number("plst")));
  }
  chkwarranty->setChecked(r.trimmed("ttype") == "W");
  // Has to be set before loadPrices() below, which shows the rows of this product and pack.
  pricePack_ = r.trimmed("f_mpack");
  stockFigure_ = pl::branchPackStock(s, storedProduct_, pricePack_);
  lblstock->setText(QString::fromStdString(stockLabel(stockFigure_)));
  loadPrices();
  if (variant_ == LineVariant::Return) loadEditedReturn();
  else if (medicalReturn()) loadEditedMedicalReturn();
  else if (variant_ != LineVariant::General) loadEditedVariant();
}

void invshowprdadd::makeLeft() {
  cmbmodel->setSourcetype(3);
}

// Runs when another model is chosen, before the list is left, and sets priceProduct_, on which
// modelLeft() and the price methods rely. The stock shown here is the product's in the branch;
// packLeft() narrows it to the pack.
void invshowprdadd::modelChanged() {
  Session& s = shell_.session;
  priceProduct_ = trimmed(cmbmodel->seleval());
  stockFigure_ = line_parts::branchStock(s, priceProduct_);
  lblstock->setText(QString::fromStdString(stockLabel(stockFigure_)));
  // Cleared first, so that a product missing from the table does not inherit the flag of the one
  // chosen before.
  etop_ = false;
  if (engine::Table* prd = tableOr(s, "prd"); prd && rows::find(*prd, {{"code", priceProduct_}}, "code"))
    etop_ = prd->logical("etop");
  if (variant_ == LineVariant::Return) returnTaxShown();
  if (medicalReturn()) medicalReturnTaxShown();
  loadPrices();
}

// Refills pack, unit and tax category for priceProduct_. A new line also takes the product's unit,
// category and first price; an edited line keeps its unit, category and rates and has only its
// lists read again.
void invshowprdadd::modelLeft() {
  Session& s = shell_.session;
  const bool salesKind = context_.kind == pinv::DocumentKind::SLI || context_.kind == pinv::DocumentKind::SIP;
  if (salesKind) {
    if (engine::Table* prd = tableOr(s, "prd"); prd && rows::find(*prd, {{"code", priceProduct_}}, "code"))
      txtmargin->setValue(Value(prd->number("margin")));
    // The margin comes from the product and may be changed by hand only for etop products, since
    // it enters the rate for those alone.
    txtmargin->setReadOnly(!etop_);
  }
  cmbpack->setSourcetype(3);
  // An edited line keeps its stored pack while its product stays; only a
  // new product (or a new line) starts from the remembered or first pack.
  if (!call_.addmode21 && priceProduct_ == storedProduct_)
    cmbpack->setSeleval(storedPack_);
  else
    cmbpack->setSelevalNew("");
  controls::masterHandover(s).pkcode21 = trimmed(cmbpack->seleval());
  pricePack_ = trimmed(cmbpack->seleval());
  cmbunit->setSourcetype(3);
  if (call_.addmode21) cmbunit->setSelevalNew(pl::baseUnitOf(s, priceProduct_, pricePack_));
  cmbtax->setSourcetype(3);
  std::string category;
  if (engine::Table* prd = tableOr(s, "prd"); prd && rows::find(*prd, {{"code", priceProduct_}}, "code"))
    category = prd->trimmed("f_mstcat");
  if (call_.addmode21) cmbtax->setSelevalNew(category);
  loadPrices();
  // Applying the price works out a rate with the percentages still standing from the previous
  // product. taxLeft() then sets those of the new category and works the rate out again, so it has
  // to come second.
  if (call_.addmode21) {
    applyPrice(0);
    taxLeft();
  }
  if (medicalReturn()) medicalReturnBatches();
  else if (variant_ != LineVariant::General && variant_ != LineVariant::Return) variantModelLeft();
}

void invshowprdadd::packLeft() {
  Session& s = shell_.session;
  pricePack_ = trimmed(cmbpack->seleval());
  controls::masterHandover(s).pkcode21 = pricePack_;
  stockFigure_ = pl::branchPackStock(s, priceProduct_, pricePack_);
  lblstock->setText(QString::fromStdString(stockLabel(stockFigure_)));
  // When an edited line has been given another product its stored rates no longer fit, so the last
  // rates of this book for the new product and pack are taken. If there are none, the boxes keep
  // their figures. A new line gets its rates from the price rows below.
  if (!call_.addmode21 && priceProduct_ != storedProduct_) {
    const pl::LastRate last = pl::lastRate(s, context_.bkcode21, priceProduct_, pricePack_);
    if (last.found) {
      txtnetrate->setValue(Value(last.netrate));
      txtrate->setValue(Value(last.rate));
    }
  }
  cmbunit->setSourcetype(3);
  if (call_.addmode21) cmbunit->setSelevalNew(pl::baseUnitOf(s, priceProduct_, pricePack_));
  loadPrices();
  if (call_.addmode21) {
    applyPrice(0);
    rateFromInclusive();
  }
  if (medicalReturn()) medicalReturnBatches();
  else if (variant_ != LineVariant::General && variant_ != LineVariant::Return) variantPackLeft();
}

pl::TaxPercents invshowprdadd::percents() const { return {n(txtcst), n(txtvat)}; }

// Shared by the unit and the tax list. Puts the category's percentages in the boxes and, on a new
// line, works the rate out from them; on an edited line the rate stays as it is until the user
// touches a price.
void invshowprdadd::taxLeft() {
  if (medicalReturn()) return;  // the unit changes no figure of a medical return
  if (variant_ == LineVariant::Return) {
    returnUnitLeft();
    return;
  }
  Session& s = shell_.session;
  const std::string category = trimmed(cmbtax->seleval());
  // Both stay 0 when the category is blank or not found.
  double rate = 0, cst = 0;
  if (engine::Table* stc = tableOr(s, "stc"); stc && rows::find(*stc, {{"code", category}}, "code")) {
    rate = stc->number("strate");
    cst = stc->number("cst");
  }
  // On an edited purchase line the percentages may have been typed from the supplier's bill, so
  // the present ones are handed over with the request to keep them.
  const bool keep = !call_.addmode21 && context_.kind == pinv::DocumentKind::PUR;
  const pl::TaxPercents p = pl::taxPercentsOf(category, rate, cst, keep, percents());
  txtcst->setValue(Value(p.cst));
  txtvat->setValue(Value(p.vat));
  if (call_.addmode21) rateFromInclusive();
}

// Works the rate back from the tax-inclusive one. Etop products use the margins, the others the
// tax category and percentages, with the present rate handed along as well. The amount depends on
// the rate and is therefore worked out at the end.
void invshowprdadd::rateFromInclusive() {
  if (medicalReturn()) return;  // its rate comes from the price row or the batch
  if (variant_ == LineVariant::Return) {
    returnRateAgain();
    return;
  }
  Session& s = shell_.session;
  if (etop_) {
    double margin = 0, marginp = 0;
    if (engine::Table* prd = tableOr(s, "prd"); prd && rows::find(*prd, {{"code", priceProduct_}}, "code")) {
      margin = prd->number("margin");
      marginp = prd->number("marginp");
    }
    const bool salesKind = context_.kind == pinv::DocumentKind::SLI || context_.kind == pinv::DocumentKind::SIP;
    txtrate->setValue(Value(pl::etopRate(salesKind, n(txtnetrate), n(txtmargin), margin, marginp).rate));
  } else {
    txtrate->setValue(Value(pl::rateFromInclusive(n(txtnetrate), trimmed(cmbtax->seleval()), percents(), n(txtrate))));
  }
  amountAgain();
}

// Signs of the quantity are dropped: -3 at rate 10 is worked out as 3 at rate 10. Weight books
// first settle from the product whether the rate applies by quantity or by weight, with one
// setting for sales and another for purchases.
void invshowprdadd::amountAgain() {
  if (variant_ == LineVariant::Weight) {
    Session& s = shell_.session;
    int rateon = 0, prateon = 0;
    if (engine::Table* prd = tableOr(s, "prd"); prd && rows::find(*prd, {{"code", priceProduct_}}, "code")) {
      rateon = static_cast<int>(prd->number("rateon"));
      prateon = static_cast<int>(prd->number("prateon"));
    }
    const pl::RateBasis basis = pl::rateBasisOf(pinv::kindCode(context_.kind).starts_with('P'), rateon, prateon);
    txtamt->setValue(Value(pl::weightLineAmount(basis, Decimal::ofNumber(std::fabs(n(txtqty))),
                                                Decimal::ofNumber(std::fabs(n(txtweight))), Decimal::ofNumber(n(txtrate)))
                               .toNumber()));
    return;
  }
  txtamt->setValue(Value(pl::lineAmount(std::fabs(n(txtqty)), n(txtrate))));
}

// Also refills priceCodes_, which runs parallel to the displayed rows and lets entry() name the
// highlighted price. loadingPrices_ is handed over so that priceChosen() can tell the filling from
// a choice by the user.
void invshowprdadd::loadPrices() {
  const std::vector<pl::PriceRow> prices = shownPrices();
  // Reading the list selects its newest row without applying it: a row is
  // applied when the user chooses it, or by the chain in add mode.
  const line_parts::PriceColumns columns = variant_ == LineVariant::Medical  ? line_parts::PriceColumns::FineNumbers
                                           : variant_ == LineVariant::Weight ? line_parts::PriceColumns::WeightNumbers
                                                                             : line_parts::PriceColumns::Numbers;
  line_parts::fillPrices(lstprices, prices, columns, priceCodes_, loadingPrices_);
}

// Takes over the rates of one price row and works out rate and amount from them. Called by the
// user's choice and, with row 0, by the chain on a new line, even if the product has no prices.
// The return variants have ways of their own.
void invshowprdadd::applyPrice(int row) {
  if (medicalReturn()) {
    medicalReturnPriceApplied(row);
    return;
  }
  if (variant_ == LineVariant::Return) {
    const std::vector<pl::PriceRow> prices = shownPrices();
    returnPriceApplied(row >= 0 && row < static_cast<int>(prices.size()) ? prices[row] : pl::PriceRow{});
    return;
  }
  Session& s = shell_.session;
  const std::vector<pl::PriceRow> prices = pl::priceRows(s, priceProduct_, pricePack_);
  // Prices are converted by the factor of the chosen unit, so the unit list must already be filled
  // for this product and pack.
  const pl::UnitFactor f = pl::unitFactorOf(s, priceProduct_, pricePack_, trimmed(cmbunit->seleval()));
  // A medical line takes its rates from the batch: a price row only works
  // the rate out again.
  if (variant_ == LineVariant::Medical) {
    rateFromInclusive();
    return;
  }
  pl::PriceShown shown;
  // With no such row the default figures go into the boxes, so the rates of the previous product
  // do not remain there.
  if (row >= 0 && row < static_cast<int>(prices.size()))
    shown = pl::applyPriceRow(pl::isSalesBook(context_.bkcode21), prices[row].svatpaid, prices[row].pvatpaid,
                              prices[row].netprice, f.factor, f.mode);
  txtnetrate->setValue(Value(shown.inclusiveRate));
  txtrate->setValue(Value(shown.rate));
  rateFromInclusive();
}

// Filling the list moves its highlight too. Without the guard, opening an edited line would
// overwrite its stored rates with those of a price row.
void invshowprdadd::priceChosen() {
  if (loadingPrices_) return;
  const int row = lstprices->list1->currentRowIndex();
  if (row >= 0) applyPrice(row);
}

// Gathers the line as shown, without checking it. The common fields come first and the variant's
// part last, because a variant replaces some of them.
pl::LineEntry invshowprdadd::entry() const {
  pl::LineEntry e;
  e.product = trimmed(cmbmodel->seleval());
  e.make = trimmed(cmbmake->seleval());
  e.pack = trimmed(cmbpack->seleval());
  e.unit = trimmed(cmbunit->seleval());
  e.category = trimmed(cmbtax->seleval());
  e.priceRow = line_parts::highlightedCode(lstprices, priceCodes_);
  e.qty = n(txtqty);
  e.rate = n(txtrate);
  e.netrate = n(txtnetrate);
  e.amt = n(txtamt);
  // A list without a choice gives 0 here, since atoi returns 0 for empty text.
  e.tdisctype = std::atoi(cmbdisctype->seleval().c_str());
  e.schtype = std::atoi(cmbschtype->seleval().c_str());
  e.tdisc = n(txtdisc);
  e.sch = n(txtsch);
  e.plst = n(txtvat);
  e.pcst = n(txtcst);
  e.addcess = n(txtaddcess);
  // isVisible() is also false while the dialog itself is hidden, so an entry read before the
  // screen is shown carries no warranty mark.
  e.warranty = variant_ == LineVariant::General && chkwarranty->isVisible() && chkwarranty->isChecked();
  if (variant_ == LineVariant::Return) {
    // A return's discount is so much a piece; the less amounts come from
    // the price row applied; a party return carries no percentages.
    e.tdisc = 0;
    e.sch = 0;
    e.discPerPiece = Decimal::ofNumber(n(txtdisc));
    e.schless = schLess_;
    e.rcvless = rcvLess_;
    if (partyReturn()) e.plst = e.pcst = 0;
    e.addcess = 0;
  } else if (medicalReturn()) {
    medicalReturnEntry(e);
  } else if (variant_ != LineVariant::General) {
    variantEntry(e);
  }
  return e;
}

// Takes the field name reported by a refused save to its control. The names are fixed texts shared
// with the line program, so a renamed one has to change in both. An unknown name leaves the focus
// where it is.
void invshowprdadd::focusOn(const std::string& control) {
  QWidget* to = nullptr;
  if (control == "Model") to = cmbmodel;
  else if (control == "Make") to = cmbmake;
  else if (control == "Pack/Size") to = cmbpack;
  else if (control == "Unit") to = cmbunit;
  else if (control == "Tax Type") to = cmbtax;
  else if (control == "Qty") to = txtqty;
  else if (control == "Batch") to = cmbbatch;
  else if (control == "Weight") to = txtweight;
  else if (control == "Free Goods") to = txtqtyf;
  else if (control == "Rate") to = txtrate;
  else if (control == "Disc.") to = txtdisc;
  else if (control == "Scheme") to = txtsch;
  if (to) to->setFocus();
}

// Called back during saveLine() with the keys of the stored line and the number of serials it
// needs. The product comes from priceProduct_, so that must still be the saved line's product.
void invshowprdadd::openSerials(Session&, const pinv::DocumentContext& c, std::string_view unq,
                                std::string_view eunq, int expected) {
  SerialPickCall pick;
  pick.unq21 = std::string(unq);
  pick.eunq21 = std::string(eunq);
  pick.prd21 = priceProduct_;
  pick.nos21 = expected;
  pick.addmode21 = true;
  openinvshowbchadd(shell_, c, pick);
}

// Stores the line and, for a new one, leaves the screen ready for the next. Returns true for a
// stored line whether or not the screen closed; on a refusal the figures stay for correction.
bool invshowprdadd::save() {
  if (variant_ == LineVariant::Return) return saveReturn();
  if (medicalReturn()) return saveMedicalReturnLine();
  Session& s = shell_.session;
  // Starts from the hand-offs that deal with the document totals and adds the serial list. The
  // function holds this, which is sound as it is used while the call below runs.
  pl::LineHandOffs handOffs = pl::documentTotalsOnly();
  handOffs.serials = [this](Session& ss, const pinv::DocumentContext& c, std::string_view unq, std::string_view eunq,
                            int expected) { openSerials(ss, c, unq, eunq, expected); };
  const pl::LineMode mode = call_.addmode21 ? pl::LineMode::Add : pl::LineMode::Edit;
  // The item limit applies to new lines; an edit passes 0, as it adds none to the document.
  pl::LineSaveResult r = pl::saveLine(s, context_, call_.unq21, entry(), mode, call_.eunq21, rules(), handOffs,
                                      call_.addmode21 ? call_.invItemLimit21 : 0);
  // lineSavedHere() sets closed before the second half of the condition reads it. A refused line
  // leaves with false, a stored one whose screen has closed with true, and what follows runs only
  // for a screen that stays open.
  if (bool closed = false; !lineSavedHere(r, closed) || closed) return r.saved;
  // Ready for the next line: figures cleared, lists, types and percentages kept.
  for (controls::txt* box : {txtqty, txtrate, txtamt, txtnetrate, txtdisc, txtsch}) box->setValue(Value(0.0));
  // The stock as the saved line left it.
  stockFigure_ = pl::branchPackStock(s, priceProduct_, pricePack_);
  lblstock->setText(QString::fromStdString(stockLabel(stockFigure_)));
  if (variant_ != LineVariant::General) variantCleared();
  cmbmake->setFocus();
  return true;
}

QLabel* invshowprdadd::captionOf(const std::string& name) const {
  auto it = captions_.find(name);
  return it == captions_.end() ? nullptr : it->second;
}

// The caption goes with its control, otherwise a label would stand beside an empty cell. A control
// without a caption is allowed.
void invshowprdadd::hideCaptioned(QWidget* w, const char* name) {
  w->setVisible(false);
  w->setEnabled(false);
  if (QLabel* l = captionOf(name)) l->setVisible(false);
}

// Moves a captioned control to a new cell. Known pairs are taken out of the grid first, since
// adding them again would leave them in two places of the layout. A new caption is recorded, so a
// later call or hideCaptioned() finds it.
void invshowprdadd::placeCaptioned(QGridLayout* grid, const std::string& text, QWidget* w, int row, int col) {
  QLabel* label = captionOf(text);
  if (label == nullptr) {
    label = new QLabel(QString::fromStdString(text), this);
    label->setBuddy(w);
    captions_[text] = label;
  } else {
    grid->removeWidget(label);
    grid->removeWidget(w);
  }
  grid->addWidget(label, row, col);
  grid->addWidget(w, row, col + 1);
}

// Expects txttaxname and txttaxrate to exist already. They share one cell of the first row, the
// name taking the spare width.
void invshowprdadd::taxTextsOnTop(QGridLayout* grid) {
  auto* texts = new QWidget(this);
  auto* row = new QHBoxLayout(texts);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(txttaxname, 1);
  row->addWidget(txttaxrate);
  grid->addWidget(texts, 0, 3);
}

// Gives the make and model to start from: those of the line highlighted in the document's list, if
// it belongs to this document, otherwise those of its last line. Both are empty when there are no
// lines. The search moves the table's current record.
std::pair<std::string, std::string> invshowprdadd::listedOrLastLine() const {
  std::string make, model;
  if (engine::Table* lines = tableOr(shell_.session, context_.invfll.c_str())) {
    const std::string listed = trimmed(call_.listLine);
    if (!listed.empty() && rows::find(*lines, {{"eunq", listed}, {"unq", call_.unq21}}, "eunq")) {
      make = lines->trimmed("f_mcmpny");
      model = lines->trimmed("f_mprd");
    } else {
      std::string last;
      for (std::uint32_t r : rows::findAll(*lines, {{"unq", call_.unq21}}, "unq")) {
        lines->go(r);
        // The keys are compared as text, which finds the latest line as long as they have equal
        // length: "0010" comes after "0009", but "10" would come before "9".
        if (lines->trimmed("eunq") > last) {
          last = lines->trimmed("eunq");
          make = lines->trimmed("f_mcmpny");
          model = lines->trimmed("f_mprd");
        }
      }
    }
  }
  return {make, model};
}

// The hand-offs of a returned line: the totals are those of the stored footer, and the link to the
// original bill opens a screen that needs the note's party, looked up by the document key. The
// function holds this, so the result must not outlive the screen.
pl::LineHandOffs invshowprdadd::returnHandOffs() {
  pl::LineHandOffs handOffs;
  handOffs.totals = pn::storedFooterTotals;
  handOffs.billLink = [this](Session& ss, const pinv::DocumentContext& c, std::string_view unq, std::string_view eunq,
                             std::string_view product) {
    openscrinvshowretadd(shell_, c,
                         {std::string(unq), std::string(eunq), std::string(product), pl::noteParty(ss, c, unq)});
  };
  return handOffs;
}

// What follows a save in the same way for the variants. The caller's lineSaved function hears of
// the line before the dialog closes. An edit closes the screen, and so does a new line that
// reaches the item limit; otherwise closed stays false and the caller clears the boxes.
bool invshowprdadd::lineSavedHere(const pl::LineSaveResult& r, bool& closed) {
  closed = false;
  if (!r.saved) {
    focusOn(r.focus);
    return false;
  }
  savedEunq_ = r.eunq;
  if (call_.lineSaved) call_.lineSaved(r.eunq);
  if (!call_.addmode21 || r.itemLimitReached) {
    accept();
    closed = true;
  }
  return true;
}

// The prices are read again only when the master reports a change, which keeps the highlighted row
// after a cancelled entry.
void invshowprdadd::priceMaster(bool add) {
  if (line_parts::priceMaster(shell_, priceProduct_, pricePack_, pl::kPriceMasterRight, lstprices, priceCodes_, add))
    loadPrices();
}

bool invshowprdadd::eventFilter(QObject* watched, QEvent* event) {
  bool add = false;
  // F2 a new batch of the product and pack, F3 the chosen one, in the
  // batch master entry; the list is read again and the batch saved chosen.
  if (line_parts::masterKey(watched, event, cmbbatch, add) && !priceProduct_.empty() && !pricePack_.empty()) {
    // When the master entry returns false the list is read again here, so it still matches the
    // batch table. The key counts as handled either way.
    if (!line_parts::serialMaster(shell_, cmbbatch, priceProduct_, pricePack_, add)) cmbbatch->setSourcetype(3);
    return true;
  }
  // Returning true keeps the key from the list itself; other events go on to the dialog's own
  // filter.
  if (line_parts::masterKey(watched, event, lstprices->list1, add)) {
    priceMaster(add);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void openinvshowprdadd(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  invshowprdadd screen(shell, context, call);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

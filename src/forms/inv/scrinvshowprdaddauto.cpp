/*
 * Lets the user add or edit one line of a vehicle sales return, from product and chassis down to
 * rate and the original sales bill, and hands it over to be stored. The lists depend on each
 * other: product feeds pack, pack feeds unit, chassis and prices, so a change runs down that chain
 * through the "Left" steps. A price row or a typed rate then goes through rateAgain to
 * amountAgain, the last step for the figures. The mode flag call_.addmode21 decides whether these
 * steps may propose new values or must leave the stored ones alone. Saving gathers the controls
 * into one entry; adding keeps the screen open for the next line, editing closes it.
 */
#include "forms/inv/scrinvshowprdaddauto.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/masters.h"
#include "engine/query.h"
#include "engine/text.h"
#include "forms/inv/line_screen_parts.h"
#include "forms/masters/master_list.h"
#include "lib/rows.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_prices.h"
#include "programs/lines/line_rules.h"
#include "programs/lines/serial_capture.h"
#include "programs/lines/vehicle_lines.h"
#include "programs/notes/money_lines.h"

namespace orv::forms::inv {

namespace pl = programs::lines;
namespace pinv = programs::inv;
namespace pn = programs::notes;
using engine::trimmed;
using engine::Value;
using line_parts::boxDecimal;
using line_parts::CaptionGrid;
using line_parts::putFigure;
using line_parts::tableOr;

namespace {

// One cursor layout serves the product, pack, unit, type and chassis lists; a list appends just
// the fields it uses. Every field is character, so figures such as stock must be turned into text
// before they are appended.
std::unique_ptr<engine::Cursor> listCursor(const std::string& name) {
  return std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 60, 0},
                                                                     {"hsn", 'C', 10, 0},
                                                                     {"icode", 'C', 20, 0},
                                                                     {"stock", 'C', 15, 0},
                                                                     {"code", 'C', 9, 0}},
                                          name);
}

// A stock figure as the product list shows it: 15 wide with 5 decimals.
std::string stockText(double qty) {
  // 12.5 becomes "12.50000" with seven leading blanks, which fills the 15 characters of the
  // "stock" field exactly. snprintf cuts a longer figure at the buffer instead of overrunning it.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%15.5f", qty);
  return buffer;
}

controls::dropdownlst* typeList(QWidget* parent, const char* name) {
  return line_parts::discountTypeList(parent, name, listCursor, false);
}

}  // namespace

// The order matters: the controls and their sources come first, then the handlers and the layout,
// and the data last, because productLeft and loadEdited use nearly all the controls. The sources
// are lambdas that read the other controls when they run, not when they are assigned.
scrinvshowprdaddauto::scrinvshowprdaddauto(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call,
                                           QWidget* parent)
    : LineDialog(parent), shell_(shell), context_(context), call_(call),
      ctx_(shell.session, shell.company, "SCRINVSHOWPRDADDAUTO.SCX") {
  setObjectName(pl::kVehicleReturnScreen);
  ctx_.attach(this);
  setWindowTitle(pl::kVehicleReturnCaption);
  setModal(true);
  // With no close button in the title bar, the user leaves through the screen's own controls.
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  Session& s = shell.session;

  chkparts = new QCheckBox("&Parts S/R", this);
  chkparts->setObjectName("chkparts");
  // Skipped by Tab: reached by its own key (Alt+P).
  chkparts->setFocusPolicy(Qt::ClickFocus);

  cmbmodel = new controls::dropdownlst(this, "cmbmodel");
  cmbmodel->source = [this](Session& ss) {
    auto c = listCursor("cprdmodel");
    // The tick is read each time the list is filled. Without it only products with "lotwise" set
    // are listed; with it every product is, so a change of the tick needs the list filled again.
    const bool all = chkparts->isChecked();
    for (const line_parts::ProductRow& p :
         line_parts::productRows(ss, [all](const engine::Record& r) { return all || r.logical("lotwise"); }))
      c->appendRecord(
          {{"name", p.name}, {"hsn", p.hsn}, {"icode", p.icode}, {"stock", stockText(p.stock)}, {"code", p.code}});
    return c;
  };
  cmbmodel->ialias = "cprdmodel";
  // Four columns show name, HSN, item code and stock. The fifth field, "code", stays out of sight
  // and is the value that seleval works with.
  cmbmodel->cols = 4;
  cmbmodel->colwidth = "300,75,170,130";  // the HSN code whole
  cmbmodel->invokemaster = true;
  cmbmodel->invokealias = "prd";
  cmbmodel->setMinimumWidth(420);

  cmbpack = new controls::dropdownlst(this, "cmbpack");
  cmbpack->source = [this](Session& ss) {
    auto c = listCursor("cprdpack");
    const std::string product = trimmed(cmbmodel->seleval());
    // The table may be missing; each pack then shows a stock of 0 instead of the list failing. The
    // stock looked up is that of the session's branch only.
    engine::Table* packStock = tableOr(ss, "tpkstk");
    struct Pack {
      std::string name, code;
      double stock = 0;
    };
    std::vector<Pack> found;
    for (const line_parts::CodeName& cn : line_parts::productPacks(ss, product)) {
      Pack p{cn.name, cn.code};
      if (packStock &&
          rows::find(*packStock, {{"f_mprd", product}, {"f_mpack", p.code}, {"f_mbrnch", ss.globals().branchcode}}))
        p.stock = packStock->number("qty");
      found.push_back(p);
    }
    // Packs are ordered by name, and the stable sort keeps packs of equal name in the order
    // productPacks gave them.
    std::stable_sort(found.begin(), found.end(), [](const Pack& a, const Pack& b) { return a.name < b.name; });
    for (const Pack& p : found)
      c->appendRecord({{"name", p.name}, {"stock", Decimal::ofNumber(p.stock).rounded(2).text()}, {"code", p.code}});
    return c;
  };
  cmbpack->ialias = "cprdpack";
  cmbpack->setMinimumWidth(220);

  cmbunit = new controls::dropdownlst(this, "cmbunit");
  cmbunit->source = [this](Session& ss) {
    auto c = listCursor("cprdunit");
    std::vector<std::pair<std::string, std::string>> found;
    for (const line_parts::CodeName& u :
         line_parts::packUnits(ss, trimmed(cmbmodel->seleval()), trimmed(cmbpack->seleval())))
      found.push_back({u.name, u.code});
    // Pairs compare by name first and by code second, so units of the same name still come in a
    // fixed order.
    std::stable_sort(found.begin(), found.end());
    for (const auto& [name, code] : found) c->appendRecord({{"name", name}, {"code", code}});
    return c;
  };
  cmbunit->ialias = "cprdunit";
  cmbunit->setMinimumWidth(160);

  cmbchassis = new controls::dropdownlst(this, "cmbchassis");
  cmbchassis->source = [this](Session& ss) {
    auto c = listCursor("batchList");
    const std::string product = trimmed(cmbmodel->seleval()), pack = trimmed(cmbpack->seleval());
    // The list stays empty until both product and pack are chosen, and for a product that isn't
    // kept by serial.
    if (product.empty() || pack.empty() || !serialKept()) return c;
    const bool pdi = shell_.company.PDIENABLE;
    // Only the chassis a sale to the note's party took out.
    const std::string party = line_parts::headerField(ss, context_, call_.unq21, "f_mas");
    for (const pl::OfferedVehicle& v : pl::returnableChassis(ss, product, pack, pdi, storedChassis_, party)) {
      // With PDI on, the first column is the PDI number and the chassis moves to the "hsn" field,
      // which holds only 10 characters; otherwise the chassis comes first with up to 20. The cut
      // texts are for display, and "code" identifies the vehicle.
      if (pdi)
        c->appendRecord({{"name", std::to_string(v.pdiNo)},
                         {"hsn", v.chassis.substr(0, 10)},
                         {"icode", v.engine.substr(0, 20)},
                         {"code", v.code}});
      else
        c->appendRecord({{"name", v.chassis.substr(0, 20)}, {"icode", v.engine.substr(0, 20)}, {"code", v.code}});
    }
    return c;
  };
  cmbchassis->ialias = "batchList";
  // Key presses in the list's text box reach eventFilter below, which opens the serial master from
  // them.
  cmbchassis->Text1->installEventFilter(this);
  cmbchassis->cols = 3;
  // The widths follow the two row layouts of the source above: without PDI the middle column is
  // unused and gets width 0.
  cmbchassis->colwidth = shell.company.PDIENABLE ? "80,200,200" : "200,0,200";
  cmbchassis->setMinimumWidth(300);

  cmbtax = new controls::dropdownlst(this, "cmbtax");
  // Decided once from the note's date and captured by value, so the category list keeps the same
  // kind while the screen is open. headerField needs context_ and call_, which the initializer
  // list has already set.
  const bool gst = pl::vehicleGstCategories(shell.company.GSTDATE, headerField("date"));
  cmbtax->source = [gst](Session& ss) { return line_parts::categoryCursor(ss, gst); };
  cmbtax->ialias = "cprdtax";
  cmbtax->setMinimumWidth(220);

  const int qtyDecimals = pl::vehicleReturnQtyDecimals(shell.company.QTYDECIMAL);
  txtqty = line_parts::numberBox(this, "txtqty", qtyDecimals, 6);
  txtnetrate = line_parts::numberBox(this, "txtnetrate", 5, 7);
  txtrate = line_parts::numberBox(this, "txtrate", 5, 7);
  txtamt = line_parts::numberBox(this, "txtamt", 2, 7);
  // The amount is only ever the result of amountAgain or the stored figure, so it can't be typed.
  txtamt->setReadOnly(true);
  txtdisc = line_parts::numberBox(this, "txtdisc", 2, 7);
  txtsch = line_parts::numberBox(this, "txtsch", 2, 7);
  cmbdisctype = typeList(this, "cmbdisctype");
  cmbschtype = typeList(this, "cmbschtype");
  txtvat = line_parts::numberBox(this, "txtvat", 2, 3);
  txtcst = line_parts::numberBox(this, "txtcst", 2, 3);
  // Both percentages come from taxLeft, which looks them up for the category and the note's party.
  txtvat->setReadOnly(true);
  txtcst->setReadOnly(true);
  txtbillno = new controls::txt(this, "txtbillno");
  txtbillno->setMaxLength(10);
  txtbilldate = new controls::txt(this, "txtbilldate", controls::txt::Kind::Date);
  txtbilldate->datecheck = false;
  // Today's date is a starting value; loadEdited replaces it with the date stored on the line.
  txtbilldate->setValue(Value(pl::todayStored()));

  lstprices = new controls::clist(this, "lstprices");
  lstprices->title = "Prices";
  lstprices->setColnos(9);
  lstprices->setColwdth("92,92,92,92,92,92,92,92,92");
  lstprices->setColhdng("Pur.Vat,Pur.Rate,Vat Paid S ,Vat Rate,SCH.Less,Rcv Less,Net Price,Vat Amout,Net S Rate");
  // Filling the list or marking a stored row also moves the current row. The flag keeps those
  // moves from reaching applyPrice, which would overwrite the rates on screen.
  lstprices->InteractiveChange = [this] {
    if (!loadingPrices_) applyPrice(lstprices->list1->currentRowIndex());
  };
  lstprices->setMinimumHeight(120);
  saveExitButtons(cmdsave, cmdexit, [this] { save(); });
  connect(chkparts, &QCheckBox::toggled, this, [this] { partsToggled(); });

  line_parts::whenLeft(this, {{cmbmodel, [this] { productLeft(); }},
                              {cmbpack, [this] { packLeft(); }},
                              {cmbunit, [this] { unitLeft(); }},
                              {cmbtax, [this] { taxLeft(); }}});
  // Leaving the VAT-paid rate derives "Rate" again, while leaving "Rate" itself only renews the
  // amount. A rate typed by hand therefore stands until a later step runs rateAgain.
  txtnetrate->lostevent = [this] { rateAgain(); };
  for (controls::txt* box : {txtqty, txtrate, txtdisc, txtsch}) box->lostevent = [this] { amountAgain(); };

  CaptionGrid grid(this);
  grid.put(chkparts, 3);
  grid.line("Item Name", cmbmodel);
  grid.line("Pack/Size", cmbpack, "Unit", cmbunit);
  grid.line("Tax Type", cmbtax, QString::fromStdString(pl::serialWord(s)), cmbchassis);
  grid.line("Qty", txtqty, "Vat Paid Rate", txtnetrate);
  grid.line("Rate", txtrate, "Amount", txtamt);
  grid.line("Disc.", txtdisc, "Disc. Type", cmbdisctype);
  grid.line("Scheme", txtsch, "Sch. Type", cmbschtype);
  grid.line("VAT %", txtvat, "CST %", txtcst);
  grid.line("Sales Bill No", txtbillno, "Sales Bill Date", txtbilldate);
  lblserial = grid.labelOf(cmbchassis);
  auto* box = new QVBoxLayout(this);
  box->addLayout(grid.layout());
  box->addWidget(lstprices, 1);
  box->addLayout(line_parts::buttonRow({cmdsave, cmdexit}));
  line_parts::tabChain({cmbmodel, cmbpack, cmbunit, cmbtax, cmbchassis, txtqty, txtnetrate, txtrate, txtamt, txtdisc,
                        cmbdisctype, txtsch, cmbschtype, txtvat, txtcst, txtbillno, txtbilldate, lstprices->list1,
                        cmdsave, cmdexit});

  cmbmodel->setSourcetype(3);
  // "1" is the first discount type; entry() falls back to the same number when a type is blank.
  cmbdisctype->setSeleval("1");
  cmbschtype->setSeleval("1");
  // A new line starts with the product of the note's last line. Choosing it in code is not the
  // user leaving the control, so productLeft is called directly to fill pack, unit, category and
  // prices.
  if (call_.addmode21) {
    cmbmodel->setSelevalNew(line_parts::lastLineField(s, context_, "f_mprd"));
    productLeft();
  } else {
    loadEdited();
  }
  cmbmodel->setFocus();
  resize(900, 560);
}

// The pack handed to the master screens is shared by the session. Clearing it here, however the
// screen ends, keeps a later screen from picking up this line's pack.
scrinvshowprdaddauto::~scrinvshowprdaddauto() { controls::masterHandover(shell_.session).pkcode21.clear(); }

std::string scrinvshowprdaddauto::headerField(const char* field) const {
  return line_parts::headerField(shell_.session, context_, call_.unq21, field);
}

// True only for a product found in the open "prd" table with "lotwise" set; no table, no product
// or an unknown code all give false. The lookup moves the current record of "prd", so a caller
// must not rely on its position afterwards.
bool scrinvshowprdaddauto::serialKept() const {
  engine::Table* prd = shell_.session.workspace().byAlias("prd");
  const std::string product = trimmed(cmbmodel->seleval());
  return prd != nullptr && !product.empty() && rows::find(*prd, {{"code", product}}, "code") && prd->logical("lotwise");
}

std::string scrinvshowprdaddauto::highlightedPrice() const { return line_parts::highlightedCode(lstprices, priceCodes_); }

// With no product an empty set of rows is passed, which clears the prices of the product shown
// before. priceCodes_ is filled together with the list and ties a row on screen to its code.
void scrinvshowprdaddauto::loadPrices() {
  const std::string product = trimmed(cmbmodel->seleval()), pack = trimmed(cmbpack->seleval());
  line_parts::fillPrices(lstprices, product.empty() ? std::vector<pl::PriceRow>{} : pl::priceRows(shell_.session, product, pack),
                         line_parts::PriceColumns::FullFigures, priceCodes_, loadingPrices_);
}

// Reads the price rows again for the product and pack on screen, so the row number fits only while
// the list was loaded for the same two. Call loadPrices first when either has changed.
void scrinvshowprdaddauto::applyPrice(int row) {
  Session& s = shell_.session;
  const std::string product = trimmed(cmbmodel->seleval()), pack = trimmed(cmbpack->seleval());
  const std::vector<pl::PriceRow> prices = pl::priceRows(s, product, pack);
  // Covers both no current row (a negative number) and row 0 of an empty list. The rates go to 0,
  // so figures of an earlier product can't remain.
  if (row < 0 || row >= static_cast<int>(prices.size())) {
    putFigure(txtnetrate, Decimal());
    putFigure(txtrate, Decimal());
    rateAgain();
    return;
  }
  // The tax category moves to the row's.
  if (engine::Table* rate = tableOr(s, "rate"); rate && rows::find(*rate, {{"code", prices[row].code}}, "code")) {
    // A price row without a category leaves the chosen one as it is.
    const std::string category = rate->trimmed("f_mstcat");
    if (!category.empty()) cmbtax->setSeleval(category);
  }
  // The row's prices are converted by the factor and mode of the chosen unit, so product, pack and
  // unit must be set before a row is applied.
  const pl::UnitFactor f = pl::unitFactorOf(s, product, pack, trimmed(cmbunit->seleval()));
  const pl::PriceShown shown =
      pl::applyPriceRow(true, prices[row].svatpaid, prices[row].pvatpaid, prices[row].netprice, f.factor, f.mode);
  putFigure(txtnetrate, Decimal::ofNumber(shown.inclusiveRate).rounded(5));
  putFigure(txtrate, Decimal::ofNumber(shown.rate).rounded(5));
  rateAgain();
}

// Fills the controls straight from the stored line, without the "Left" steps or applyPrice, so the
// rates and amount appear as they were saved and not as today's prices would make them. An unknown
// line number throws, since there is nothing to edit.
void scrinvshowprdaddauto::loadEdited() {
  Session& s = shell_.session;
  engine::Table& lines = pl::requireTable(s, context_.invfll);
  if (!rows::find(lines, {{"eunq", call_.eunq21}}, "eunq"))
    throw std::logic_error("scrinvshowprdaddauto: line " + call_.eunq21 + " is not stored");
  const engine::Record r = lines.record();
  storedProduct_ = r.trimmed("f_mprd");
  // Must be known before the chassis list is filled further down, because its source passes it to
  // returnableChassis.
  storedChassis_ = line_parts::firstDetailBatch(s, context_, call_.eunq21);
  {
    // Without the blocker the tick would run partsToggled, and with it productLeft, before the
    // product is set. The tick itself has to come before the product list, whose source reads it.
    const QSignalBlocker quiet(chkparts);
    chkparts->setChecked(r.number("partret") == 1);
  }
  cmbmodel->setSourcetype(3);
  cmbmodel->setSeleval(storedProduct_);
  // Pack, unit and chassis are filled in this order because each source reads the choices made
  // above it.
  cmbpack->setSourcetype(3);
  cmbpack->setSeleval(r.trimmed("f_mpack"));
  controls::masterHandover(s).pkcode21 = r.trimmed("f_mpack");
  cmbunit->setSourcetype(3);
  cmbunit->setSeleval(r.trimmed("f_ucmas"));
  cmbchassis->setSourcetype(3);
  cmbchassis->setSeleval(storedChassis_);
  cmbchassis->setEnabled(serialKept());
  cmbtax->setSourcetype(3);
  cmbtax->setSeleval(r.trimmed("f_mstcat"));
  // The quantity may be stored negative; the screen shows its size, so -2 appears as 2.
  Decimal qty = Decimal::ofStored(r.text("qty"));
  putFigure(txtqty, qty.negative() ? -qty : qty);
  line_parts::putStored(r, {{txtrate, "rate"}, {txtamt, "amt"}, {txtdisc, "tdisc"}, {txtsch, "sch"}, {txtnetrate, "netrate"}});
  line_parts::chooseStoredTypes(r, cmbdisctype, cmbschtype);
  txtbillno->setValue(Value(trimmed(r.text("sr_bn"))));
  txtbilldate->setValue(Value(r.trimmed("sr_bndt")));
  // Prices are loaded once product and pack stand. Marking the stored price row then passes the
  // loading flag along, so the stored rates aren't replaced by that row's.
  loadPrices();
  line_parts::choosePrice(lstprices, priceCodes_, r.trimmed("f_mrate"), loadingPrices_);
}

// Fills the product list under the new tick and tries to keep the same product. The steps below
// the product run again even if it stays the same.
void scrinvshowprdaddauto::partsToggled() {
  const std::string kept = trimmed(cmbmodel->seleval());
  cmbmodel->setSourcetype(3);
  cmbmodel->setSelevalNew(kept);
  productLeft();
}

// When adding, everything below the product is proposed anew; when editing, only the lists are
// refreshed and the stored choices stay.
void scrinvshowprdaddauto::productLeft() {
  Session& s = shell_.session;
  const std::string product = trimmed(cmbmodel->seleval());
  cmbchassis->setEnabled(serialKept());
  cmbpack->setSourcetype(3);
  if (call_.addmode21) cmbpack->setSelevalNew("");
  // Comes before the unit, because baseUnitOf needs the pack that is now chosen.
  packLeft();
  if (call_.addmode21) {
    cmbunit->setSelevalNew(pl::baseUnitOf(s, product, trimmed(cmbpack->seleval())));
    std::string category;
    if (engine::Table* prd = tableOr(s, "prd"); prd && rows::find(*prd, {{"code", product}}, "code"))
      category = prd->trimmed("f_mstcat");
    cmbtax->setSourcetype(3);
    cmbtax->setSelevalNew(category);
    // packLeft has already applied the first price, but with the previous unit. This second pass
    // uses the new unit, and a category on the price row takes the place of the product's own.
    applyPrice(0);
  }
}

// Passes the pack on to the master screens and renews what depends on it: units, chassis and
// prices. Only when adding does the first price go into the rate boxes; an edited line keeps its
// rates until the user picks a price.
void scrinvshowprdaddauto::packLeft() {
  controls::masterHandover(shell_.session).pkcode21 = trimmed(cmbpack->seleval());
  cmbunit->setSourcetype(3);
  cmbchassis->setSourcetype(3);
  if (call_.addmode21) cmbchassis->setSelevalNew("");
  loadPrices();
  if (call_.addmode21) applyPrice(0);
}

void scrinvshowprdaddauto::unitLeft() { taxLeft(); }

void scrinvshowprdaddauto::taxLeft() {
  const pl::VehicleTaxPercents p =
      pl::returnTaxPercents(shell_.session, trimmed(cmbtax->seleval()), headerField("f_mas"));
  putFigure(txtvat, p.vat);
  putFigure(txtcst, p.cst);
  // While editing, a look at the tax type must not alter the stored rate, so only the percentages
  // are renewed.
  if (call_.addmode21) rateAgain();
}

// Derives "Rate" from the VAT-paid rate, the category and the two percentages, with the decimals
// the company has set. The rate already on screen goes in as well, so applyPrice and loadEdited
// fill that box first.
void scrinvshowprdaddauto::rateAgain() {
  const int decimals = pl::vehicleReturnRateDecimals(shell_.company.VATRTROUND);
  putFigure(txtrate, pl::vehicleReturnRate(boxDecimal(txtnetrate), trimmed(cmbtax->seleval()), {boxDecimal(txtvat), boxDecimal(txtcst)},
                                     boxDecimal(txtrate), decimals));
  amountAgain();
}

// Quantity times rate only: 3 at 125.50 shows 376.50. Discount and scheme are kept in their own
// boxes and don't reduce this figure.
void scrinvshowprdaddauto::amountAgain() { putFigure(txtamt, Amount::of(boxDecimal(txtqty) * boxDecimal(txtrate)).toDecimal()); }

// Collects the controls for the save. The amount and the tax percentages are not part of it, so
// what the screen shows there is not passed on.
pl::VehicleReturnEntry scrinvshowprdaddauto::entry() const {
  pl::VehicleReturnEntry e;
  e.product = trimmed(cmbmodel->seleval());
  e.pack = trimmed(cmbpack->seleval());
  e.unit = trimmed(cmbunit->seleval());
  e.category = trimmed(cmbtax->seleval());
  e.priceRow = highlightedPrice();
  // A disabled list can still hold the chassis of an earlier product, so its value counts only
  // while the list is enabled.
  e.chassis = cmbchassis->isEnabled() ? trimmed(cmbchassis->seleval()) : std::string();
  e.qty = boxDecimal(txtqty);
  e.rate = boxDecimal(txtrate);
  e.netrate = boxDecimal(txtnetrate);
  // atoi gives 0 for a blank choice, and the lower bound turns that into type 1; "2" stays 2.
  e.tdisctype = std::max(1, std::atoi(trimmed(cmbdisctype->seleval()).c_str()));
  e.schtype = std::max(1, std::atoi(trimmed(cmbschtype->seleval()).c_str()));
  e.tdisc = boxDecimal(txtdisc);
  e.sch = boxDecimal(txtsch);
  e.billNo = trimmed(txtbillno->text().toStdString());
  e.billDate = txtbilldate->value().asText();
  e.partsReturn = chkparts->isChecked();
  return e;
}

// The names are those the save reports, not always the captions: the serial list is captioned by
// serialWord but found here as "Chassis". Any name not listed goes to the quantity.
void scrinvshowprdaddauto::focusOn(const std::string& control) {
  QWidget* w = control == "Model"           ? static_cast<QWidget*>(cmbmodel)
               : control == "Pack/Size"     ? static_cast<QWidget*>(cmbpack)
               : control == "Unit"          ? static_cast<QWidget*>(cmbunit)
               : control == "Chassis"       ? static_cast<QWidget*>(cmbchassis)
               : control == "Tax Type"      ? static_cast<QWidget*>(cmbtax)
               : control == "Vat Paid Rate" ? static_cast<QWidget*>(txtnetrate)
               : control == "Rate"          ? static_cast<QWidget*>(txtrate)
               : control == "Disc."         ? static_cast<QWidget*>(txtdisc)
               : control == "Scheme"        ? static_cast<QWidget*>(txtsch)
                                            : static_cast<QWidget*>(txtqty);
  w->setFocus();
}

bool scrinvshowprdaddauto::save() {
  Session& s = shell_.session;
  pl::LineHandOffs handOffs;
  // The line is saved with the notes' own footer totals, so the note's totals follow the same rule
  // as for its other lines.
  handOffs.totals = pn::storedFooterTotals;
  const pl::LineMode mode = call_.addmode21 ? pl::LineMode::Add : pl::LineMode::Edit;
  const pl::VehicleReturnResult r =
      pl::saveVehicleReturnLine(s, context_, call_.unq21, entry(), mode, call_.eunq21, handOffs);
  // A refused line leaves the screen open with everything typed still in place, and the cursor
  // goes to the control at fault when one is named.
  if (!r.saved) {
    if (!r.focus.empty()) focusOn(r.focus);
    return false;
  }
  savedLine_ = r.eunq;
  lastSaved_ = trimmed(cmbmodel->seleval());
  // The caller hears of the line before the screen closes or is emptied, and once for each saved
  // line.
  if (call_.lineSaved) call_.lineSaved(r.eunq);
  if (!call_.addmode21) {
    accept();
    return true;
  }
  // The next line: kinds, pack, unit, category, the bill and "Parts S/R" stay.
  for (controls::txt* box : {txtamt, txtnetrate, txtqty, txtrate, txtdisc, txtsch}) box->setValue(Value(0.0));
  cmbmodel->setSourcetype(3);
  cmbmodel->setSelevalNew(lastSaved_);
  // The chassis list is read again because the line just saved may have used one of its vehicles;
  // the choice is blanked so the same one isn't entered twice.
  cmbchassis->setSourcetype(3);
  cmbchassis->setSelevalNew("");
  // This only lists the prices. The rate boxes stay at 0 until a price is applied or a rate is
  // typed.
  loadPrices();
  cmbmodel->setFocus();
  return true;
}

void scrinvshowprdaddauto::serialMaster(bool add) {
  const std::string product = trimmed(cmbmodel->seleval()), pack = trimmed(cmbpack->seleval());
  // The same conditions as for the chassis list: a serial belongs to one product and pack, so
  // without them the key does nothing.
  if (product.empty() || pack.empty() || !serialKept()) return;
  line_parts::serialMaster(shell_, cmbchassis, product, pack, add);
}

bool scrinvshowprdaddauto::eventFilter(QObject* watched, QEvent* event) {
  // masterKey reports through "add" whether a new serial or an existing one is wanted. Returning
  // true uses the key up, even when serialMaster finds nothing to open.
  if (bool add = false; line_parts::masterKey(watched, event, cmbchassis, add)) {
    serialMaster(add);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The screen lives on the stack, so this returns only after the modal run ends, and the destructor
// then clears the shared pack.
void openscrinvshowprdaddauto(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  scrinvshowprdaddauto screen(shell, context, call);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

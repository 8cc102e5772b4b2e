/*
 * Lets the user add or edit a vehicle line of a document, with a second window for typing the
 * details of new vehicles. The product choice drives the pack, unit and vehicle lists, so leaving
 * the product or pack box resets what depends on it and reloads the prices. Figures flow one way,
 * from a price row or typed net rate to the rate and then the amount. On save the boxes are
 * gathered into one entry, vehicles are typed or picked where way_ calls for it, and
 * pl::saveVehicleLines decides whether the line is stored. Adding then clears the screen for
 * another line, while editing closes it.
 */
#include "forms/inv/invshowprdaddauto.h"

#include <QApplication>
#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "controls/masters.h"
#include "engine/query.h"
#include "engine/text.h"
#include "forms/inv/invautosalebchadd.h"
#include "forms/inv/line_screen_parts.h"
#include "forms/masters/master_list.h"
#include "lib/rows.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_prices.h"
#include "programs/lines/serial_capture.h"

namespace orv::forms::inv {

namespace pl = programs::lines;
namespace pinv = programs::inv;
using engine::trimmed;
using engine::Value;
using line_parts::tableOr;
using line_parts::numberBox;
using line_parts::CaptionGrid;
using line_parts::boxDecimal;
using line_parts::putFigure;

namespace {

// One layout serves several lists, so a source may leave fields blank: packs and units set just
// name and code, while models and chassis also use icode and stock for their second and third
// columns.
std::unique_ptr<engine::Cursor> listCursor(const std::string& name) {
  return std::make_unique<engine::Cursor>(
      std::vector<engine::Field>{{"name", 'C', 50, 0}, {"icode", 'C', 15, 0}, {"stock", 'C', 14, 0}, {"code", 'C', 9, 0}},
      name);
}

controls::dropdownlst* typeList(QWidget* parent, const char* name) {
  return line_parts::discountTypeList(parent, name, listCursor, false);
}

struct Column {
  pl::VehicleCell cell;
  const char* heading;
};
// The order here is the left to right order of the grid, because the window copies its cells from
// this table in sequence.
constexpr Column kColumns[] = {{pl::VehicleCell::PdiNo, "PDI No"},     {pl::VehicleCell::PdiDate, "PDI Date"},
                               {pl::VehicleCell::Chassis, "Chassis No"}, {pl::VehicleCell::Engine, "Engine No"},
                               {pl::VehicleCell::Colour, "Color"},       {pl::VehicleCell::Model, "Model"},
                               {pl::VehicleCell::Mfg, "Mfg MnY"},        {pl::VehicleCell::Battery, "Battery No"},
                               {pl::VehicleCell::Key, "Key No"}};

// Returns a reference so that typeCell can write through it. PdiDate leaves the switch and is
// answered by the last line, which also gives the function a return on every path.
std::string& fieldOf(pl::NewVehicle& v, pl::VehicleCell cell) {
  switch (cell) {
    case pl::VehicleCell::Chassis: return v.chassis;
    case pl::VehicleCell::Engine: return v.engine;
    case pl::VehicleCell::Colour: return v.colour;
    case pl::VehicleCell::Model: return v.model;
    case pl::VehicleCell::Battery: return v.battery;
    case pl::VehicleCell::Key: return v.key;
    case pl::VehicleCell::Mfg: return v.mfg;
    case pl::VehicleCell::PdiNo: return v.pdiNo;
    case pl::VehicleCell::PdiDate: break;
  }
  return v.pdiDate;
}

// Works on a copy because fieldOf needs a vehicle it may change. An eight character date is turned
// round for display, so "20240315" shows as "15/03/2024"; a date of another length, such as a
// blank one, shows as stored.
std::string shownCell(const pl::NewVehicle& v, pl::VehicleCell cell) {
  pl::NewVehicle copy = v;
  const std::string& s = fieldOf(copy, cell);
  if (cell == pl::VehicleCell::PdiDate && s.size() == 8) return s.substr(6, 2) + "/" + s.substr(4, 2) + "/" + s.substr(0, 4);
  return s;
}

}  // namespace

// ---- the vehicle details window

VehicleDetailsWindow::VehicleDetailsWindow(std::vector<pl::NewVehicle> rows, bool pdiColumns, QWidget* parent)
    : QDialog(parent), rows_(std::move(rows)) {
  setObjectName("vehicledetails");
  setWindowTitle(kVehicleDetailsCaption);
  setModal(true);
  // Without the PDI pair, seven of the nine columns remain. A cell's place in cells_ plus one is
  // its grid column, since column 0 holds the duplicate mark.
  for (const Column& c : kColumns)
    if (pdiColumns || (c.cell != pl::VehicleCell::PdiNo && c.cell != pl::VehicleCell::PdiDate)) cells_.push_back(c.cell);
  grid = new QTableWidget(static_cast<int>(rows_.size()), static_cast<int>(cells_.size()) + 1, this);
  grid->setObjectName("grdvehicles");
  QStringList headings{""};
  for (pl::VehicleCell cell : cells_)
    for (const Column& c : kColumns)
      if (c.cell == cell) headings << c.heading;
  grid->setHorizontalHeaderLabels(headings);
  grid->setColumnWidth(0, 24);
  for (int i = 1; i <= static_cast<int>(cells_.size()); ++i) {
    const pl::VehicleCell cell = cells_[i - 1];
    grid->setColumnWidth(i, pl::vehicleCellWidth(cell) >= 30 ? 150 : cell == pl::VehicleCell::PdiNo ? 65 : 88);
  }
  grid->setTabKeyNavigation(true);
  filling_ = true;
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    auto* mark = new QTableWidgetItem(rows_[r].duplicate ? "D" : "");
    // Enabled without the editable flag, so the user can see the duplicate mark but not type over
    // it.
    mark->setFlags(Qt::ItemIsEnabled);
    grid->setItem(r, 0, mark);
    for (int i = 0; i < static_cast<int>(cells_.size()); ++i)
      grid->setItem(r, i + 1, new QTableWidgetItem(QString::fromStdString(shownCell(rows_[r], cells_[i]))));
  }
  filling_ = false;
  // typeCell writes the accepted text back into the grid, which raises itemChanged again. The
  // filling_ flag stops that second signal from calling typeCell without end.
  connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (filling_ || item->column() == 0) return;
    typeCell(item->row(), cells_[item->column() - 1], item->text().toStdString());
  });
  auto* hint = new QLabel("Ctrl+W: save the rows    Esc: exit without save", this);
  auto* box = new QVBoxLayout(this);
  box->addWidget(grid, 1);
  box->addWidget(hint);
  if (!rows_.empty()) grid->setCurrentCell(0, 1);
  grid->setFocus();
  setMinimumSize(960, 300);
  resize(980, 360);
}

// Gives -1 for a cell this window does not show, which typeCell treats as a refusal.
int VehicleDetailsWindow::columnOf(pl::VehicleCell cell) const {
  for (int i = 0; i < static_cast<int>(cells_.size()); ++i)
    if (cells_[i] == cell) return i + 1;
  return -1;
}

// rows_ holds the true values and the grid just mirrors them. An accepted text is stored in the
// form vehicleCellValue returns; a refused one leaves rows_ alone. Either way the cell is redrawn
// from rows_, so refused text is replaced by the previous value. False means refused, a row out of
// range or a hidden column.
bool VehicleDetailsWindow::typeCell(int row, pl::VehicleCell cell, const std::string& text) {
  const int column = columnOf(cell);
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0) return false;
  const std::optional<std::string> kept = pl::vehicleCellValue(cell, text);
  if (kept) fieldOf(rows_[row], cell) = *kept;
  filling_ = true;
  if (QTableWidgetItem* item = grid->item(row, column))
    item->setText(QString::fromStdString(shownCell(rows_[row], cell)));
  filling_ = false;
  return kept.has_value();
}

std::vector<pl::NewVehicle> VehicleDetailsWindow::rows() const { return rows_; }

// The key decides the dialog result, and detailsWindow hands rows back only after an accept. Edits
// already stored in rows_ are therefore dropped on Escape.
void VehicleDetailsWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier)) {
    accept();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---- the vehicle line entry

invshowprdaddauto::invshowprdaddauto(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call,
                                     QWidget* parent)
    : LineDialog(parent), shell_(shell), context_(context), call_(call),
      ctx_(shell.session, shell.company, "INVSHOWPRDADDAUTO.SCX") {
  setObjectName("invshowprdaddauto");
  ctx_.attach(this);
  setWindowTitle("Item Modification Window");
  setModal(true);
  Session& s = shell.session;
  // Worked out once for the life of the screen. save uses it to choose between typing, picking or
  // neither, and modelLeft uses it to disable the chassis list.
  way_ = pl::vehicleWay(context_, call_.addmode21, shell.company.instsrno1, shell.company.PDIENABLE);
  const bool purchaseSide = context_.kind == pinv::DocumentKind::PUR || context_.kind == pinv::DocumentKind::POB;

  cmbmodel = new controls::dropdownlst(this, "cmbmodel");
  // Offers just the products whose lotwise flag is set. The hsn text is joined to the name when
  // there is one, and the stock is shown to two decimals.
  cmbmodel->source = [](Session& ss) {
    auto c = listCursor("cprdmodel");
    for (const line_parts::ProductRow& p :
         line_parts::productRows(ss, [](const engine::Record& r) { return r.logical("lotwise"); }))
      c->appendRecord({{"name", p.hsn.empty() ? p.name : p.name + " " + p.hsn},
                       {"icode", p.icode},
                       {"stock", Decimal::ofNumber(p.stock).rounded(2).text()},
                       {"code", p.code}});
    return c;
  };
  cmbmodel->ialias = "cprdmodel";
  cmbmodel->cols = 3;
  cmbmodel->colwidth = "300,90,70";
  cmbmodel->invokemaster = true;
  cmbmodel->invokealias = "prd";
  cmbmodel->setMinimumWidth(420);

  cmbpack = new controls::dropdownlst(this, "cmbpack");
  // Reads the product box when it runs, not when it is set up, so the product must be chosen
  // before this list is filled. The unit list depends on product and pack in the same way.
  cmbpack->source = [this](Session& ss) {
    auto c = listCursor("cprdpack");
    for (const line_parts::CodeName& p : line_parts::productPacks(ss, trimmed(cmbmodel->seleval())))
      c->appendRecord({{"name", p.name}, {"code", p.code}});
    return c;
  };
  cmbpack->ialias = "cprdpack";
  cmbpack->setMinimumWidth(220);

  cmbunit = new controls::dropdownlst(this, "cmbunit");
  cmbunit->source = [this](Session& ss) {
    auto c = listCursor("cprdunit");
    for (const line_parts::CodeName& u :
         line_parts::packUnits(ss, trimmed(cmbmodel->seleval()), trimmed(cmbpack->seleval())))
      c->appendRecord({{"name", u.name}, {"code", u.code}});
    return c;
  };
  cmbunit->ialias = "cprdunit";
  cmbunit->setMinimumWidth(160);

  cmbchassis = new controls::dropdownlst(this, "cmbchassis");
  // Stays empty until both product and pack are known. storedVehicle_ is blank when adding; when
  // editing, loadEdited sets it before filling this list, so the line's own vehicle is passed to
  // the query.
  cmbchassis->source = [this](Session& ss) {
    auto c = listCursor("batchList");
    const std::string product = trimmed(cmbmodel->seleval()), pack = trimmed(cmbpack->seleval());
    if (product.empty() || pack.empty()) return c;
    const bool pdi = shell_.company.PDIENABLE;
    for (const pl::OfferedVehicle& v : pl::offeredVehicles(ss, context_, product, pack, pdi, storedVehicle_))
      c->appendRecord({{"name", v.chassis.substr(0, 20)},
                       {"icode", v.engine.substr(0, 20)},
                       {"stock", pdi ? std::to_string(v.pdiNo) : std::string()},
                       {"code", v.code}});
    return c;
  };
  cmbchassis->ialias = "batchList";
  // The keys go to the inner text box, so the filter has to sit there for eventFilter to see them.
  cmbchassis->Text1->installEventFilter(this);
  cmbchassis->cols = 3;
  cmbchassis->colwidth = "180,180,60";
  cmbchassis->setMinimumWidth(360);

  cmbtax = new controls::dropdownlst(this, "cmbtax");
  // Settled once from the document's date and captured by value, so the tax list keeps the same
  // kind of categories while the screen is open.
  const bool gst = pl::vehicleGstCategories(shell.company.GSTDATE, headerField("date"));
  cmbtax->source = [gst](Session& ss) { return line_parts::categoryCursor(ss, gst); };
  cmbtax->ialias = "cprdtax";
  cmbtax->setMinimumWidth(220);

  int qtyDecimals = static_cast<int>(shell.company.QTYDECIMAL);
  // A setting outside 0 to 5 falls back to 5: both -1 and 7 give five decimals, while 3 is kept.
  if (qtyDecimals < 0 || qtyDecimals > 5) qtyDecimals = 5;
  txtqty = numberBox(this, "txtqty", qtyDecimals);
  txtnetrate = numberBox(this, "txtnetrate", 2);
  txtrate = numberBox(this, "txtrate", 5);
  txtamt = numberBox(this, "txtamt", 2);
  // The amount can be typed for PUR and POB documents only; elsewhere it comes from quantity times
  // rate. The CST and VAT boxes below follow the same condition.
  txtamt->setReadOnly(!purchaseSide);
  txtdisc = numberBox(this, "txtdisc", 2);
  txtsch = numberBox(this, "txtsch", 2);
  cmbdisctype = typeList(this, "cmbdisctype");
  cmbschtype = typeList(this, "cmbschtype");
  txtcst = numberBox(this, "txtcst", 2);
  txtvat = numberBox(this, "txtvat", 2);
  txtcst->setEnabled(purchaseSide);
  txtvat->setEnabled(purchaseSide);
  txtdp = numberBox(this, "txtdp", 2);
  chkapply = new QCheckBox("Apply to same items", this);
  chkapply->setObjectName("chkapply");
  chkapply->setVisible(!call_.addmode21);
  lblstock = new QLabel(this);
  lblstock->setObjectName("lblstock");
  lstprices = new controls::clist(this, "lstprices");
  lstprices->title = "Prices";
  lstprices->setColnos(6);
  lstprices->setColwdth("95,95,95,95,95,95");
  lstprices->setColhdng("Pur.Vat,Pur.Rate,Vat Paid S ,Net Price,Vat Amout,Net S Rate");
  // Filling the list or choosing its row in code can also move the highlight. loadingPrices_ is
  // passed to those helpers so that only the user's own choice overwrites the rates.
  lstprices->InteractiveChange = [this] {
    if (!loadingPrices_) applyPrice(lstprices->list1->currentRowIndex());
  };
  lstprices->setMinimumHeight(120);
  saveExitButtons(cmdsave, cmdexit, [this] { save(); });

  // The chain's leave handling.
  line_parts::whenLeft(this, {{cmbmodel, [this] { modelLeft(); }},
                              {cmbpack, [this] { packLeft(); }},
                              {cmbtax, [this] { taxLeft(); }}});
  txtnetrate->lostevent = [this] { rateAgain(); };
  for (controls::txt* box : {txtqty, txtrate}) box->lostevent = [this] { amountAgain(); };
  // A line carries CST or VAT, so typing a figure in one clears the other. Typing zero leaves the
  // other alone. textEdited answers to typing and not to text set in code, so the two handlers do
  // not set each other off.
  connect(txtcst, &QLineEdit::textEdited, this, [this] {
    if (!boxDecimal(txtcst).isZero()) txtvat->setValue(Value(0.0));
  });
  connect(txtvat, &QLineEdit::textEdited, this, [this] {
    if (!boxDecimal(txtvat).isZero()) txtcst->setValue(Value(0.0));
  });

  CaptionGrid grid(this);
  grid.put(lblstock, 2, 2);
  grid.line("Item Name", cmbmodel);
  grid.line("Pack/Size", cmbpack, "Unit", cmbunit);
  grid.line(QString::fromStdString(pl::serialWord(s)), cmbchassis, "Tax Type", cmbtax);
  grid.line("Qty", txtqty, "Vat Paid Rate", txtnetrate);
  grid.line("Rate", txtrate, "Amount", txtamt);
  grid.line("Disc.", txtdisc, "Disc. Type", cmbdisctype);
  grid.line("Scheme", txtsch, "Sch. Type", cmbschtype);
  grid.line("CST %", txtcst, "VAT %", txtvat);
  grid.put(chkapply, 3);
  grid.line("D.P.", txtdp);
  // The labels exist only once their grid lines have been put, so these lookups must follow them.
  lblserial = grid.labelOf(cmbchassis);
  lbldp = grid.labelOf(txtdp);
  const bool challan = context_.kind == pinv::DocumentKind::SIP;
  lbldp->setVisible(challan);
  txtdp->setVisible(challan);
  auto* box = new QVBoxLayout(this);
  box->addLayout(grid.layout());
  box->addWidget(lstprices, 1);
  box->addLayout(line_parts::buttonRow({cmdsave, cmdexit}));
  line_parts::tabChain({cmbmodel, cmbpack, cmbunit, cmbchassis, cmbtax, txtqty, txtnetrate, txtrate, txtamt, txtdisc,
                        cmbdisctype, txtsch, cmbschtype, txtcst, txtvat, txtdp, chkapply, lstprices->list1, cmdsave,
                        cmdexit});

  // An empty optional means the user left without saving, which save must tell apart from an
  // accepted set of rows.
  detailsWindow = [this](std::vector<pl::NewVehicle> rows, bool pdiColumns) -> std::optional<std::vector<pl::NewVehicle>> {
    VehicleDetailsWindow window(std::move(rows), pdiColumns, this);
    masters::runModal(shell_.session, window);
    if (window.result() != QDialog::Accepted) return std::nullopt;
    return window.rows();
  };
  pickWindow = [this](const std::vector<pl::OfferedVehicle>& offered) {
    return openinvautosalebchadd(shell_, offered);
  };

  cmbmodel->setSourcetype(3);
  // Type 1 is the starting choice for both lists. It is set before loadEdited so that the types
  // stored on an edited line can replace it.
  cmbdisctype->setSeleval("1");
  cmbschtype->setSeleval("1");
  if (call_.addmode21) {
    // A new line starts with the product of the document's last line. modelLeft is then called
    // directly to fill the pack, unit, tax and prices as if the user had left the box.
    cmbmodel->setSelevalNew(line_parts::lastLineField(s, context_, "f_mprd"));
    modelLeft();
  } else {
    loadEdited();
  }
  cmbmodel->setFocus();
  resize(1000, 520);
}

// packLeft and loadEdited publish the current pack in the session's shared hand-over. It is
// cleared here so that the pack does not outlive the screen.
invshowprdaddauto::~invshowprdaddauto() { controls::masterHandover(shell_.session).pkcode21.clear(); }

std::string invshowprdaddauto::headerField(const char* field) const {
  return line_parts::headerField(shell_.session, context_, call_.unq21, field);
}

// Gives zero when the category table is not open, no category is chosen or the code is not found,
// so callers need no check of their own. The lookup moves the table to the record found, which is
// why the field is read straight after it.
Decimal invshowprdaddauto::categoryRate(const char* field) const {
  engine::Table* stc = shell_.session.workspace().byAlias("stc");
  const std::string code = trimmed(cmbtax->seleval());
  if (stc == nullptr || code.empty() || !rows::find(*stc, {{"code", code}}, "code")) return Decimal();
  return Decimal::ofStored(stc->record().text(field));
}

std::string invshowprdaddauto::firstPriceRow() const { return line_parts::highlightedCode(lstprices, priceCodes_); }

// Without a product the list is emptied instead of queried. priceCodes_ is filled along with the
// rows, and other methods test it to learn whether there are prices.
void invshowprdaddauto::loadPrices() {
  const std::string product = trimmed(cmbmodel->seleval()), pack = trimmed(cmbpack->seleval());
  line_parts::fillPrices(lstprices, product.empty() ? std::vector<pl::PriceRow>{} : pl::priceRows(shell_.session, product, pack),
                         line_parts::PriceColumns::ShortFigures, priceCodes_, loadingPrices_);
}

// The row number is an index into a fresh query for the same product and pack, so it must match
// the order loadPrices showed. A number outside the rows, such as -1 for no highlight, changes
// nothing. The rates are adjusted for the chosen unit, so that unit must be set first, and
// rateAgain then carries the new net rate through to the amount.
void invshowprdaddauto::applyPrice(int row) {
  Session& s = shell_.session;
  const std::string product = trimmed(cmbmodel->seleval()), pack = trimmed(cmbpack->seleval());
  const std::vector<pl::PriceRow> prices = pl::priceRows(s, product, pack);
  if (row < 0 || row >= static_cast<int>(prices.size())) return;
  const pl::UnitFactor f = pl::unitFactorOf(s, product, pack, trimmed(cmbunit->seleval()));
  const pl::PriceShown shown = pl::applyPriceRow(pl::isSalesBook(context_.bkcode21), prices[row].svatpaid,
                                                 prices[row].pvatpaid, prices[row].netprice, f.factor, f.mode);
  putFigure(txtnetrate, Decimal::ofNumber(shown.inclusiveRate).rounded(2));
  putFigure(txtrate, Decimal::ofNumber(shown.rate).rounded(5));
  rateAgain();
}

// Fills the boxes from the stored line without calling modelLeft, which would blank the pack.
// Product, pack, unit and vehicle go in that order because each list reads the boxes before it. A
// line that cannot be found throws, since there would be nothing to edit.
void invshowprdaddauto::loadEdited() {
  Session& s = shell_.session;
  engine::Table& lines = pl::requireTable(s, context_.invfll);
  if (!rows::find(lines, {{"eunq", call_.eunq21}}, "eunq"))
    throw std::logic_error("invshowprdaddauto: line " + call_.eunq21 + " is not stored");
  const engine::Record r = lines.record();
  storedProduct_ = r.trimmed("f_mprd");
  storedVehicle_ = line_parts::firstDetailBatch(s, context_, call_.eunq21);
  cmbmodel->setSeleval(storedProduct_);
  cmbpack->setSourcetype(3);
  cmbpack->setSeleval(r.trimmed("f_mpack"));
  controls::masterHandover(s).pkcode21 = r.trimmed("f_mpack");
  cmbunit->setSourcetype(3);
  cmbunit->setSeleval(r.trimmed("f_ucmas"));
  cmbchassis->setSourcetype(3);
  cmbchassis->setSeleval(storedVehicle_);
  cmbtax->setSourcetype(3);
  cmbtax->setSeleval(r.trimmed("f_mstcat"));
  Decimal qty = Decimal::ofStored(r.text("qty"));
  // The stored quantity may carry a minus sign, but the box shows its size: -2 appears as 2.
  putFigure(txtqty, qty.negative() ? -qty : qty);
  line_parts::putStored(r, {{txtrate, "rate"}, {txtamt, "amt"}, {txtdisc, "tdisc"}, {txtsch, "sch"}, {txtnetrate, "netrate"}});
  line_parts::chooseStoredTypes(r, cmbdisctype, cmbschtype);
  if (context_.kind == pinv::DocumentKind::SIP && lines.hasField("sprice")) putFigure(txtdp, Decimal::ofStored(r.text("sprice")));
  if (trimmed(context_.bkcode21).starts_with('P')) {
    putFigure(txtcst, Decimal::ofStored(r.text("pcst")));
    putFigure(txtvat, Decimal::ofStored(r.text("plst")));
  }
  // The prices read, the line's own row chosen, nothing applied.
  loadPrices();
  line_parts::choosePrice(lstprices, priceCodes_, r.trimmed("f_mrate"), loadingPrices_);
}

// The pack is reset first because the old one belonged to the previous product. packLeft then
// applies the first price while the unit and category may still be the old ones, so when adding it
// is applied again below after both are set. Editing leaves unit, category and rates as they were.
void invshowprdaddauto::modelLeft() {
  Session& s = shell_.session;
  const std::string product = trimmed(cmbmodel->seleval());
  cmbpack->setSourcetype(3);
  cmbpack->setSelevalNew("");
  packLeft();
  if (call_.addmode21) {
    cmbunit->setSelevalNew(pl::baseUnitOf(s, product, trimmed(cmbpack->seleval())));
    std::string category;
    if (engine::Table* prd = tableOr(s, "prd"); prd && rows::find(*prd, {{"code", product}}, "code"))
      category = prd->trimmed("f_mstcat");
    cmbtax->setSourcetype(3);
    cmbtax->setSelevalNew(category);
    // The newest price row once the unit and category are known.
    if (!priceCodes_.empty()) applyPrice(0);
  }
  // New vehicles are typed in their window: the chassis list is not used.
  cmbchassis->setEnabled(way_ != pl::VehicleWay::NewVehicles);
  const double stock = line_parts::branchStock(s, product);
  lblstock->setText(QString::fromStdString("Stock : " + Decimal::ofNumber(stock).rounded(2).text()));
}

// Publishes the pack, then refreshes the unit, vehicle and price lists that hang on it. Only
// adding clears the vehicle and applies the first price; when editing, the line keeps its vehicle
// and agreed rate.
void invshowprdaddauto::packLeft() {
  controls::masterHandover(shell_.session).pkcode21 = trimmed(cmbpack->seleval());
  cmbunit->setSourcetype(3);
  cmbchassis->setSourcetype(3);
  if (call_.addmode21) cmbchassis->setSelevalNew("");
  loadPrices();
  if (call_.addmode21 && !priceCodes_.empty()) applyPrice(0);
}

void invshowprdaddauto::taxLeft() {
  Session& s = shell_.session;
  // An edited PUR line keeps the percents it was stored with. In the other cases they are worked
  // out from the category and from whether the document's account is marked out of state; a
  // missing account or field counts as in state.
  if (call_.addmode21 || context_.kind != pinv::DocumentKind::PUR) {
    bool outOfState = false;
    if (engine::Table* mas = tableOr(s, "mas"); mas && rows::find(*mas, {{"code", headerField("f_mas")}}, "code"))
      outOfState = mas->hasField("outofstat") && mas->logical("outofstat");
    const pl::VehicleTaxPercents p =
        pl::vehicleTaxPercents(trimmed(cmbtax->seleval()), categoryRate("strate"), categoryRate("cst"), outOfState);
    putFigure(txtvat, p.vat);
    putFigure(txtcst, p.cst);
  }
  // Editing stops short of this, so a change of category does not by itself alter the rate.
  if (call_.addmode21) rateAgain();
}

// Works the rate from the net rate and the category's percentage, then refreshes the amount so the
// two stay in step. A rounding setting outside 1 to 9 becomes 4, so 0 and 12 both give four
// decimals.
void invshowprdaddauto::rateAgain() {
  int decimals = static_cast<int>(shell_.company.VATRTROUND);
  if (decimals <= 0 || decimals > 9) decimals = 4;
  putFigure(txtrate, pl::vehicleRate(boxDecimal(txtnetrate), trimmed(cmbtax->seleval()), categoryRate("strate"), boxDecimal(txtrate), decimals));
  amountAgain();
}

// Discount, scheme and tax play no part here: 3 at 1250.50 gives 3751.50. It replaces an amount
// typed by hand, so such an amount stands only until the quantity, rate or net rate is next worked
// through.
void invshowprdaddauto::amountAgain() { putFigure(txtamt, Amount::of(boxDecimal(txtqty) * boxDecimal(txtrate)).toDecimal()); }

pl::VehicleLineEntry invshowprdaddauto::entry() const {
  pl::VehicleLineEntry e;
  e.product = trimmed(cmbmodel->seleval());
  e.pack = trimmed(cmbpack->seleval());
  e.unit = trimmed(cmbunit->seleval());
  e.category = trimmed(cmbtax->seleval());
  e.priceRow = firstPriceRow();
  e.qty = boxDecimal(txtqty);
  e.rate = boxDecimal(txtrate);
  e.netrate = boxDecimal(txtnetrate);
  e.dprate = boxDecimal(txtdp);
  e.amt = Amount::of(boxDecimal(txtamt));
  // atoi gives 0 for blank text, and the lines below turn that into type 1, so an entry does not
  // leave here with type 0.
  e.tdisctype = std::atoi(trimmed(cmbdisctype->seleval()).c_str());
  e.schtype = std::atoi(trimmed(cmbschtype->seleval()).c_str());
  if (e.tdisctype == 0) e.tdisctype = 1;
  if (e.schtype == 0) e.schtype = 1;
  e.tdisc = boxDecimal(txtdisc);
  e.sch = boxDecimal(txtsch);
  e.plst = boxDecimal(txtvat);
  e.pcst = boxDecimal(txtcst);
  e.vehicle = trimmed(cmbchassis->seleval());
  e.applyToSame = chkapply->isChecked();
  return e;
}

// Takes the control name given by a refused save. A name not listed here sends the user to the
// quantity.
void invshowprdaddauto::focusOn(const std::string& control) {
  QWidget* w = control == "Model"       ? static_cast<QWidget*>(cmbmodel)
               : control == "Pack/Size" ? static_cast<QWidget*>(cmbpack)
               : control == "Unit"      ? static_cast<QWidget*>(cmbunit)
               : control == "Chassis"   ? static_cast<QWidget*>(cmbchassis)
               : control == "Tax Type"  ? static_cast<QWidget*>(cmbtax)
                                        : static_cast<QWidget*>(txtqty);
  w->setFocus();
}

// Returns true only when lines were stored. A false return leaves the dialog open so the user can
// correct the entry.
bool invshowprdaddauto::save() {
  Session& s = shell_.session;
  const pl::VehicleLineEntry e = entry();
  const bool pdiColumns = trimmed(shell_.company.instsrno1) != "KQ1108";
  // True means the user confirmed giving up the vehicle window. Both the typing and the picking
  // branches ask through it.
  const auto leave = [&] {
    return s.ui().message(pl::kExitWithoutSave, "ORV:Confirm", MsgIcon::Question, MsgButtons::YesNo, 2) ==
           MsgAnswer::Yes;
  };
  std::vector<std::string> picked;
  std::vector<pl::NewVehicle> typed;
  // With no quantity or no product there is nothing to ask vehicle details for, so the entry goes
  // straight to saveVehicleLines, which may refuse it and name the box to correct.
  if (way_ == pl::VehicleWay::NewVehicles && !e.qty.isZero() && !e.product.empty()) {
    // The window again until its rows pass, or the user leaves it.
    std::vector<pl::NewVehicle> rows = typed_;
    for (;;) {
      std::optional<std::vector<pl::NewVehicle>> got = detailsWindow(pl::vehicleRowsFor(rows, e.qty), pdiColumns);
      if (!got) {
        if (leave()) {
          typed_.clear();
          cmbmodel->setFocus();
          return false;
        }
        // The user pressed exit but chose to stay. Changes made in that window are gone, so the
        // rows from before it opened are checked instead: if they pass, saving goes on, otherwise
        // the window opens again.
        got = pl::vehicleRowsFor(rows, e.qty);
      }
      const pl::NewVehicleCheck check = pl::checkNewVehicles(s, e.product, *got, e.qty);
      rows = check.rows;
      // Kept on the screen object so that a later refusal, here or in saveVehicleLines, does not
      // cost the user the typing. It is cleared on a confirmed exit or a successful save.
      typed_ = rows;
      if (check.refusal.empty()) break;
      s.ui().message(check.refusal, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
      // This refusal returns to the main screen instead of opening the window again, with the
      // typed rows still held in typed_.
      if (check.refusal == pl::kWholeVehicles) return false;
    }
    typed = rows;
  }
  if (way_ == pl::VehicleWay::Pick && !e.qty.isZero() && !e.product.empty()) {
    picked = pickWindow(pl::offeredVehicles(s, context_, e.product, e.pack, shell_.company.PDIENABLE));
    // An empty pick does not reach saveVehicleLines whichever answer is given. Yes leaves the
    // figures in their boxes and just moves the focus.
    if (picked.empty()) {
      if (leave()) {
        cmbmodel->setFocus();
        return false;
      }
      // No: nothing to write; the screen clears for the next line.
      for (controls::txt* box : {txtqty, txtrate, txtamt, txtnetrate, txtdisc, txtsch, txtdp}) box->setValue(Value(0.0));
      cmbmodel->setFocus();
      return false;
    }
  }
  const pl::LineMode mode = call_.addmode21 ? pl::LineMode::Add : pl::LineMode::Edit;
  // Receives the vehicles from both ways at once; at most one of picked and typed has rows,
  // because way_ has a single value. The item limit is passed on for adding only, and an edit
  // sends 0.
  const pl::VehicleSaveResult r =
      pl::saveVehicleLines(s, context_, call_.unq21, e, mode, call_.eunq21, picked, typed, pl::documentTotalsOnly(),
                           call_.addmode21 ? call_.invItemLimit21 : 0);
  if (!r.saved) {
    if (!r.focus.empty()) focusOn(r.focus);
    return false;
  }
  typed_.clear();
  savedLines_ = r.lines;
  // One save can store several lines, but the caller is told of the last one only; savedLines_
  // keeps them all.
  if (call_.lineSaved && !r.lines.empty()) call_.lineSaved(r.lines.back());
  // An edit is finished after one save. Adding goes on until the document's item limit is reached
  // or the user exits.
  if (!call_.addmode21 || r.itemLimitReached) {
    accept();
    return true;
  }
  // The boxes are zeroed before modelLeft, which puts the first price of the same product back
  // into the rate boxes; the other way round would wipe it. The amount stays zero because the
  // quantity is zero. modelLeft also brings the stock label up to date after the save.
  for (controls::txt* box : {txtqty, txtrate, txtamt, txtnetrate, txtdisc, txtsch, txtdp}) box->setValue(Value(0.0));
  cmbchassis->setSourcetype(3);
  cmbchassis->setSelevalNew("");
  modelLeft();
  cmbmodel->setFocus();
  return true;
}

// Does nothing for SLI and SIP documents, and needs both product and pack because the master is
// opened for that pair. add is handed on as it came from the key.
void invshowprdaddauto::vehicleMaster(bool add) {
  if (context_.kind == pinv::DocumentKind::SLI || context_.kind == pinv::DocumentKind::SIP) return;
  const std::string product = trimmed(cmbmodel->seleval()), pack = trimmed(cmbpack->seleval());
  if (product.empty() || pack.empty()) return;
  line_parts::serialMaster(shell_, cmbchassis, product, pack, add);
}

// A recognised key is consumed even when vehicleMaster declines to open anything, so it does not
// go on to the text box. Other events take the normal path.
bool invshowprdaddauto::eventFilter(QObject* watched, QEvent* event) {
  if (bool add = false; line_parts::masterKey(watched, event, cmbchassis, add)) {
    vehicleMaster(add);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The screen lives on the stack, which works because runModal returns only once it is closed.
// Nothing is returned, so a caller follows the saved lines through call.lineSaved.
void openinvshowprdaddauto(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  invshowprdaddauto screen(shell, context, call);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

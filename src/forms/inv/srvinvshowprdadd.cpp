/*
 * Enters or edits one line of a service memo in a modal dialog with two layouts, picked by a flag:
 * rate, amount and price list, or call number, call date and party. The choices form a chain in
 * which the make limits the models, the model decides packs and prices, and the pack decides
 * units; make_, product_ and pack_ hold the last values, so lists reload only on a change. Saving
 * gathers the controls into one entry for the service program, tells the opener, and opens the
 * serial capture when the result asks for it. When adding, the dialog stays open for another line;
 * when editing, it closes.
 */
#include "forms/inv/srvinvshowprdadd.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "controls/screen.h"
#include "engine/text.h"
#include "forms/inv/entry_parts.h"
#include "forms/inv/srvinvshowbchadd.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "lib/number_format.h"
#include "lib/rows.h"
#include "programs/inv/document_rows.h"
#include "programs/lines/line_save.h"
#include "programs/lines/return_lines.h"
#include "programs/masters/accounts.h"

namespace orv::forms::inv {

namespace pinv = programs::inv;
namespace pl = programs::lines;
namespace ps = programs::service;
using engine::trimmed;
using engine::Value;

namespace {

constexpr const char* kLineCaption = "Item Modification Window";

// For the model, pack and unit lists, the alias given here is also the one their source builds its
// cursor under; change both together.
controls::dropdownlst* codeList(QWidget* parent, const char* name, const char* ialias, int minWidth) {
  auto* list = new controls::dropdownlst(parent, name);
  list->ialias = ialias;
  list->setMinimumWidth(minWidth);
  return list;
}

std::unique_ptr<engine::Cursor> namesCursor(const std::vector<line_parts::CodeName>& rows, const char* alias) {
  auto c = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 30, 0}, {"code", 'C', 6, 0}},
                                            alias);
  for (const line_parts::CodeName& r : rows) c->appendRecord({{"name", r.name}, {"code", r.code}});
  return c;
}

}  // namespace

// The result is looked up in DocumentScreens::lineScreens, so both names must match the keys
// registered at the end of the file.
std::string memoLineScreen(int busstype) { return busstype == 5 ? "srvinvshowprdaddparts" : "srvinvshowprdadd"; }

srvinvshowprdadd::srvinvshowprdadd(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call,
                                   bool parts, QWidget* parent)
    : LineDialog(parent),
      shell_(shell),
      context_(context),
      call_(call),
      parts_(parts),
      ctx_(shell.session, shell.company, parts ? "SRVINVSHOWPRDADDPARTS.SCX" : "SRVINVSHOWPRDADD.SCX") {
  setObjectName(parts_ ? "srvinvshowprdaddparts" : "srvinvshowprdadd");
  ctx_.attach(this);
  setWindowTitle(kLineCaption);
  setModal(true);
  // Takes the close button off the title bar, leaving the dialog's own buttons and keys as the way
  // out.
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);

  cmbmake = codeList(this, "cmbmake", "csrvmake", 260);
  cmbmake->source = entry_parts::byName("cmp");
  cmbmake->invokemaster = true;
  cmbmake->invokealias = "cmp";

  cmbmodel = codeList(this, "cmbmodel", "csrvmodel", 320);
  // The models of the make chosen, by name (parts: by item code), with the
  // working branch's stock.
  cmbmodel->source = [this](Session& s) {
    // make_ is read when the list is filled, not when this source is set up, so makeLeft() must
    // store the new make before it reloads the list.
    const std::string make = make_;
    auto rows = line_parts::productRows(
        s, [make](const engine::Record& r) { return r.trimmed("f_mcmpny") == make; });
    std::vector<engine::Field> fields;
    // The parts layout puts the item code in front. The column count and widths below have to
    // follow the same order; the code field comes last and is not among the shown columns.
    if (parts_) fields.push_back({"icode", 'C', 15, 0});
    fields.push_back({"name", 'C', 40, 0});
    fields.push_back({"stock", 'C', 14, 0});
    fields.push_back({"code", 'C', 6, 0});
    auto c = std::make_unique<engine::Cursor>(fields, "csrvmodel");
    for (const line_parts::ProductRow& p : rows) {
      std::vector<std::pair<std::string, Value>> row = {
          {"name", p.name}, {"stock", Decimal::ofNumber(p.stock).rounded(5).text()}, {"code", p.code}};
      // Values are paired with field names, so the item code can be appended last although its
      // field is first.
      if (parts_) row.push_back({"icode", p.icode});
      c->appendRecord(row);
    }
    return c;
  };
  cmbmodel->cols = parts_ ? 3 : 2;
  cmbmodel->colwidth = parts_ ? "120,260,90" : "280,90";
  if (parts_) cmbmodel->iorder = "icode";
  cmbmodel->invokemaster = true;
  cmbmodel->invokealias = "prd";

  cmbpack = codeList(this, "cmbpack", "csrvpack", 220);
  cmbpack->source = [this](Session& s) {
    auto packs = line_parts::productPacks(s, product_);
    auto c = std::make_unique<engine::Cursor>(
        std::vector<engine::Field>{{"name", 'C', 30, 0}, {"stock", 'C', 14, 0}, {"code", 'C', 6, 0}}, "csrvpack");
    for (const line_parts::CodeName& p : packs)
      c->appendRecord({{"name", p.name}, {"stock", Decimal::ofNumber(pl::branchPackStock(s, product_, p.code)).rounded(5).text()},
                       {"code", p.code}});
    return c;
  };
  cmbpack->cols = 2;
  cmbpack->colwidth = "200,90";
  cmbunit = codeList(this, "cmbunit", "csrvunit", 160);
  // Depends on both product_ and pack_, which must be current before the unit list is filled.
  cmbunit->source = [this](Session& s) { return namesCursor(line_parts::packUnits(s, product_, pack_), "csrvunit"); };

  txtqty = line_parts::numberBox(this, "txtqty", 0, 5);
  // Each layout creates only its own controls, so code that touches the others must first test
  // parts_ or the pointer.
  if (parts_) {
    cmbparty = codeList(this, "cmbparty", "csrvparty", 280);
    cmbparty->source = entry_parts::accountsWhere([](Session& s, const engine::Record& r) {
      return programs::masters::isPartySchedule(s, r.trimmed("f_msch"));
    });
    cmbparty->cols = 2;
    cmbparty->colwidth = "280,150";
    cmbparty->dispvalue = "name";
    txtcallno = new controls::txt(this, "txtcallno");
    txtcallno->setMaxLength(15);
    txtcalldate = new controls::txt(this, "txtcalldate", controls::txt::Kind::Date);
    txtcalldate->datecheck = false;
  } else {
    txtrate = line_parts::numberBox(this, "txtrate", 2, 7);
    txtamt = line_parts::numberBox(this, "txtamt", 2, 7);
    // The amount is always worked out from quantity and rate. ClickFocus keeps the box out of the
    // Tab order while a click can still reach it.
    txtamt->setReadOnly(true);
    txtamt->setFocusPolicy(Qt::ClickFocus);
    lstprices = new controls::clist(this, "lstprices");
    lstprices->title = "Prices";
    // Widths and headings must each keep nine entries, one per column.
    lstprices->setColnos(9);
    lstprices->setColwdth("75,75,85,75,75,75,80,85,85");
    lstprices->setColhdng("Pur.Vat,Pur.Rate,Vat Paid S ,Vat Rate,SCH.Less,Rcv Less,Net Price, Vat Amout, Net S Rate");
    lstprices->InteractiveChange = [this] { priceChosen(); };
    lstprices->setMinimumHeight(130);
    // Out of the tab order: the mouse or Alt+P reaches it.
    lstprices->list1->installEventFilter(this);
    line_parts::ownKey(this, lstprices->list1, lstprices->list1, QKeySequence(Qt::ALT | Qt::Key_P));
  }
  saveExitButtons(cmdsave, cmdexit, [this] { save(); });

  // Pairs each list with the step to run once it is left. The helper gets a pointer to leaving_,
  // so the table has to live as long as the helper may use it. The unit is absent because no other
  // list depends on it.
  leaving_ = {{cmbmake, [this] { makeLeft(); }}, {cmbmodel, [this] { modelLeft(); }}, {cmbpack, [this] { packLeft(); }}};
  line_parts::whenLeftOf(this, &leaving_);
  txtqty->lostevent = [this] { amountAgain(); };
  if (txtrate) txtrate->lostevent = [this] { amountAgain(); };

  line_parts::CaptionGrid grid(this);
  grid.line("Make", cmbmake);
  grid.line("Model", cmbmodel);
  grid.line("Pack/Size", cmbpack, "Unit", cmbunit);
  if (parts_) {
    grid.line("Qty", txtqty, "S.Man", cmbparty);
    grid.line("Call No", txtcallno, "Call Date", txtcalldate);
    // On WCR the party of the goods is the memo's party.
    const bool shown = context_.kind != pinv::DocumentKind::WCR;
    // On WCR the box is hidden rather than left out, so the parts code can go on using it; entry()
    // then sends an empty party.
    cmbparty->setVisible(shown);
    if (QLabel* l = grid.labelOf(cmbparty)) l->setVisible(shown);
  } else {
    grid.line("Qty", txtqty);
    grid.line("Rate", txtrate, "Amount", txtamt);
  }
  auto* box = new QVBoxLayout(this);
  box->addLayout(grid.layout());
  if (lstprices) box->addWidget(lstprices, 1);
  else box->addStretch(1);
  box->addLayout(line_parts::buttonRow({cmdsave, cmdexit}));

  std::vector<QWidget*> chain = {cmbmake, cmbmodel, cmbpack, cmbunit, txtqty};
  if (parts_) {
    if (context_.kind != pinv::DocumentKind::WCR) chain.push_back(cmbparty);
    chain.push_back(txtcallno);
    chain.push_back(txtcalldate);
  } else {
    chain.push_back(txtrate);
  }
  chain.push_back(cmdsave);
  chain.push_back(cmdexit);
  // Qt's tab order is set pair by pair, each call starting where the last one ended: make to
  // model, model to pack, and so on.
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);

  // Only lists that depend on no other choice are filled here. Models, packs and units are filled
  // by makeLeft() and modelLeft().
  cmbmake->setSourcetype(3);
  if (parts_) cmbparty->setSourcetype(3);
  if (call_.addmode21) {
    // A new line starts on the model of the last line stored.
    Session& s = shell_.session;
    const std::string product = line_parts::lastLineField(s, context_, "f_mprd");
    std::string make;
    // Only the product is taken from the last line; its make is looked up in the product table.
    // Without a match the make starts blank.
    if (engine::Table* prd = line_parts::tableOr(s, "prd"); prd && rows::find(*prd, {{"code", product}}, "code"))
      make = prd->trimmed("f_mcmpny");
    if (make.empty()) cmbmake->setSelevalNew("");
    else cmbmake->setSeleval(make);
    // The steps are called directly and in chain order. makeLeft() blanks the model, so the
    // product can be set only after it, and modelLeft() then loads the packs and prices for that
    // product.
    makeLeft();
    if (!product.empty()) cmbmodel->setSeleval(product);
    modelLeft();
    if (parts_) {
      cmbparty->setSelevalNew("");
      txtcalldate->setValue(Value::date(Date::today().stored()));
    }
  } else {
    loadEdited();
  }
  // Room below the lists for their open rows.
  setMinimumHeight(parts_ ? 400 : 0);
  resize(900, parts_ ? 420 : 560);
  cmbmake->setFocus();
}

// The callbacks capture `this`, and the child controls are destroyed only after this class's
// members. A control losing focus at that stage would otherwise run code on members that no longer
// exist.
srvinvshowprdadd::~srvinvshowprdadd() {
  txtqty->lostevent = nullptr;
  if (txtrate) txtrate->lostevent = nullptr;
  leaving_.clear();
}

void srvinvshowprdadd::loadEdited() {
  Session& s = shell_.session;
  engine::Table& lines = pinv::requiredTable(s, context_.invfll);
  const auto found = pinv::findRows(lines, "eunq", call_.eunq21);
  if (found.empty()) return;
  lines.go(found.front());
  // Copied out before the chain steps run, so their own table lookups cannot change what is
  // loaded.
  const std::string product = lines.trimmed("f_mprd"), pack = lines.trimmed("f_mpack"), unit = lines.trimmed("f_ucmas");
  const Decimal qty = Decimal::ofStored(lines.text("qty"));
  const Decimal rate = Decimal::ofStored(lines.text("rate"));
  storedPrice_ = lines.trimmed("f_mrate");
  const std::string party = lines.trimmed("f_mas2"), callno = lines.trimmed("callno");
  const std::string calldate = lines.trimmed("calldate");
  // Follows the chain, because each step blanks the list after it: a model set before makeLeft()
  // would be lost. When editing, the steps propose no unit or rate, so the stored ones set below
  // stand.
  cmbmake->setSeleval(lines.trimmed("f_mcmpny"));
  makeLeft();
  cmbmodel->setSeleval(product);
  modelLeft();
  cmbpack->setSeleval(pack);
  packLeft();
  cmbunit->setSeleval(unit);
  // The sign is dropped for display: a stored -5 shows as 5.
  line_parts::putFigure(txtqty, qty.negative() ? -qty : qty);
  if (parts_) {
    cmbparty->setSeleval(party);
    txtcallno->setText(QString::fromStdString(callno));
    txtcalldate->setValue(Value::date(calldate));
  } else {
    line_parts::putFigure(txtrate, rate);
    amountAgain();
    // The list starts on the line's own price row.
    line_parts::choosePrice(lstprices, priceCodes_, storedPrice_, loadingPrices_);
  }
}

// ---- the list chain

void srvinvshowprdadd::makeLeft() {
  const std::string make = trimmed(cmbmake->seleval());
  // The second test matters on the first call: a blank make equals the initial make_, yet the
  // model list still has to be filled.
  if (make == make_ && cmbmodel->sourcetype() == 3) return;
  make_ = make;
  cmbmodel->setSourcetype(3);
  cmbmodel->setSelevalNew("");
  modelLeft();
}

// Reloads what hangs on the product: packs, units and prices. product_ is stored first because the
// sources of those lists read it.
void srvinvshowprdadd::modelLeft() {
  Session& s = shell_.session;
  const std::string product = trimmed(cmbmodel->seleval());
  const bool changed = product != product_ || cmbpack->sourcetype() != 3;
  product_ = product;
  if (!changed) return;
  cmbpack->setSourcetype(3);
  cmbpack->setSelevalNew("");
  // Read back from the list after blanking, so that packLeft() compares against what the list
  // really holds.
  pack_ = trimmed(cmbpack->seleval());
  controls::masterHandover(s).pkcode21 = pack_;
  cmbunit->setSourcetype(3);
  // A new line is offered the product's own unit; when editing, no unit is proposed.
  if (call_.addmode21) {
    std::string base;
    if (engine::Table* prd = line_parts::tableOr(s, "prd"); prd && rows::find(*prd, {{"code", product_}}, "code"))
      base = prd->trimmed("f_ucmas");
    cmbunit->setSelevalNew(base);
  }
  loadPrices();
  // Runs after loadPrices(), since it takes the rate from the row current in the price list.
  if (call_.addmode21) packLeft();
}

void srvinvshowprdadd::packLeft() {
  Session& s = shell_.session;
  const std::string pack = trimmed(cmbpack->seleval());
  if (pack != pack_) {
    pack_ = pack;
    controls::masterHandover(s).pkcode21 = pack_;
    cmbunit->setSourcetype(3);
    if (call_.addmode21) {
      // The unit comes from the row for this product and pack together; without such a row it is
      // blank.
      std::string unit;
      if (engine::Table* mprdp = line_parts::tableOr(s, "mprdp");
          mprdp && rows::find(*mprdp, {{"code", product_}, {"f_mpack", pack_}}, "code"))
        unit = mprdp->trimmed("f_ucmas");
      cmbunit->setSelevalNew(unit);
    }
    loadPrices();
  }
  // Parts lines have no rate, and an edited line keeps its own. For a new line the part below runs
  // even when the pack did not change, so leaving the pack list sets the rate again.
  if (parts_ || !call_.addmode21) return;
  // A new line takes the net price of the price row current in the list.
  const std::vector<pl::PriceRow> prices = pl::productPriceRows(s, product_);
  // The row number indexes the prices just read, so the list must show them in the same order. No
  // current row, or one past the end, gives 0; a net price of 1249.996 becomes 1250.00.
  const int row = lstprices->list1->currentRowIndex();
  const double net = row >= 0 && row < static_cast<int>(prices.size()) ? prices[static_cast<std::size_t>(row)].netprice : 0;
  line_parts::putFigure(txtrate, Decimal::ofNumber(net).rounded(2));
  amountAgain();
}

// Uses the quantity without its sign: 3 or -3 at a rate of 250.50 both give 751.50.
void srvinvshowprdadd::amountAgain() {
  if (parts_) return;
  const Decimal qty = line_parts::boxDecimal(txtqty), rate = line_parts::boxDecimal(txtrate);
  line_parts::putFigure(txtamt, Amount::product(qty.negative() ? -qty : qty, rate).toDecimal());
}

void srvinvshowprdadd::loadPrices() {
  if (parts_) return;
  line_parts::fillPrices(lstprices, pl::productPriceRows(shell_.session, product_), line_parts::PriceColumns::Numbers,
                         priceCodes_, loadingPrices_);
}

// Choosing a price row overwrites the rate, when editing too. Changes arriving while
// loadingPrices_ is set are ignored, so a list being filled by code does not touch the rate.
void srvinvshowprdadd::priceChosen() {
  if (parts_ || loadingPrices_) return;
  const int row = lstprices->list1->currentRowIndex();
  const std::vector<pl::PriceRow> prices = pl::productPriceRows(shell_.session, product_);
  if (row < 0 || row >= static_cast<int>(prices.size())) return;
  line_parts::putFigure(txtrate, Decimal::ofNumber(prices[static_cast<std::size_t>(row)].netprice).rounded(2));
  amountAgain();
}

std::string srvinvshowprdadd::chosenPrice() const {
  return parts_ ? std::string() : line_parts::highlightedCode(lstprices, priceCodes_);
}

// ---- save

ps::MemoLineEntry srvinvshowprdadd::entry() const {
  ps::MemoLineEntry e;
  e.product = trimmed(cmbmodel->seleval());
  e.pack = trimmed(cmbpack->seleval());
  e.unit = trimmed(cmbunit->seleval());
  const Decimal qty = line_parts::boxDecimal(txtqty);
  // Sent unsigned and as a whole number, so a typed -4 is saved as 4.
  e.qty = std::atol((qty.negative() ? -qty : qty).rounded(0).text().c_str());
  e.parts = parts_;
  if (parts_) {
    e.partyOfGoods = context_.kind == pinv::DocumentKind::WCR ? std::string() : trimmed(cmbparty->seleval());
    e.callno = trimmed(txtcallno->text().toStdString());
    e.calldate = trimmed(txtcalldate->value().asText());
  } else {
    e.rate = line_parts::boxDecimal(txtrate);
    e.priceRow = chosenPrice();
  }
  return e;
}

// Turns the control name from a refused save into a focus change. Unknown names, and names of
// controls this layout lacks, go to the model list.
void srvinvshowprdadd::focusOn(const std::string& control) {
  if (control == "make") cmbmake->setFocus();
  else if (control == "qty") txtqty->setFocus();
  else if (control == "rate" && txtrate) txtrate->setFocus();
  else if (control == "callno" && txtcallno) txtcallno->setFocus();
  else cmbmodel->setFocus();
}

// Stores the line and returns false if the service program refuses it; the dialog then stays open
// with the entries untouched.
bool srvinvshowprdadd::save() {
  Session& s = shell_.session;
  const ps::MemoLineEntry e = entry();
  const std::string eunq = call_.addmode21 ? std::string() : trimmed(call_.eunq21);
  const ps::MemoLineResult r = ps::saveMemoLine(s, context_, call_.unq21, eunq, e);
  if (!r.saved) {
    focusOn(r.focus);
    return false;
  }
  savedEunq_ = r.eunq;
  // The opener hears of the line before the serial capture starts, so it does not wait for the
  // serials.
  if (call_.lineSaved) call_.lineSaved(r.eunq);
  loadPrices();
  // The line is already stored here, so leaving the capture early does not take it back.
  // expectedSerials becomes the row count that the capture demands on Exit.
  if (r.serialCapture) {
    MemoSerialCall serials;
    serials.pick.unq21 = call_.unq21;
    serials.pick.eunq21 = r.eunq;
    serials.pick.prd21 = e.product;
    serials.pick.nos21 = r.expectedSerials;
    serials.pack = e.pack;
    opensrvinvshowbchadd(shell_, context_, serials);
  }
  if (!call_.addmode21) {
    accept();
    return true;
  }
  // The next line: make, model, pack, unit and party stay as chosen.
  line_parts::putFigure(txtqty, Decimal());
  if (!parts_) {
    // For the next line the rate returns from the current price row when packLeft() runs again.
    line_parts::putFigure(txtrate, Decimal());
    line_parts::putFigure(txtamt, Decimal());
  } else {
    // The call date is kept for the next line; only the number is cleared.
    txtcallno->clear();
  }
  cmbmake->setFocus();
  return true;
}

bool srvinvshowprdadd::eventFilter(QObject* watched, QEvent* event) {
  bool add = false;
  // The pointer test comes first because the parts layout has no price list. masterKey() also sets
  // `add`, telling the two keys apart.
  if (lstprices && line_parts::masterKey(watched, event, lstprices->list1, add)) {
    // F2 a new price row of the model, F3 the one highlighted.
    if (line_parts::priceMaster(shell_, product_, pack_, add ? "136" : "146", lstprices, priceCodes_, add))
      loadPrices();
    // The key is used up even when the prices did not need reloading.
    return true;
  }
  return LineDialog::eventFilter(watched, event);
}

void opensrvinvshowprdadd(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  srvinvshowprdadd screen(shell, context, call, false);
  masters::runModal(shell.session, screen);
}

// Same class as above; only the flag selects the parts layout.
void opensrvinvshowprdaddparts(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  srvinvshowprdadd screen(shell, context, call, true);
  masters::runModal(shell.session, screen);
}

void registerMemoLineScreens(DocumentScreens& screens) {
  // Adds the openers by name, replacing an entry already held under the same key.
  screens.lineScreens["srvinvshowprdadd"] = &opensrvinvshowprdadd;
  screens.lineScreens["srvinvshowprdaddparts"] = &opensrvinvshowprdaddparts;
}

}  // namespace orv::forms::inv

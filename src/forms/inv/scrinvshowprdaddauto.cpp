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

namespace {

engine::Table* tableOr(Session& s, const char* alias) { return s.workspace().byAlias(alias); }

std::unique_ptr<engine::Cursor> listCursor(const std::string& name) {
  return std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 60, 0},
                                                                     {"hsn", 'C', 10, 0},
                                                                     {"icode", 'C', 20, 0},
                                                                     {"stock", 'C', 15, 0},
                                                                     {"code", 'C', 9, 0}},
                                          name);
}

controls::txt* numberBox(QWidget* parent, const char* name, int whole, int decimals) {
  auto* box = new controls::txt(parent, name, controls::txt::Kind::Number);
  box->setDecimals(decimals);
  box->setIntegerDigits(whole);
  box->setValue(Value(0.0));
  return box;
}

Decimal dec(const controls::txt* box) {
  const std::optional<Decimal> d = Decimal::parse(trimmed(box->text().toStdString()));
  return d ? *d : Decimal();
}

// A figure in its box with the box's decimals, exactly.
void put(controls::txt* box, const Decimal& d) {
  const int decimals = std::clamp(box->decimals(), 0, 9);
  std::string t = d.rounded(decimals).text();
  const auto point = t.find('.');
  const int have = point == std::string::npos ? 0 : static_cast<int>(t.size() - point - 1);
  if (decimals > 0 && point == std::string::npos) t += '.';
  if (decimals > have) t.append(static_cast<std::size_t>(decimals - have), '0');
  box->setText(QString::fromStdString(t));
}

// A stock figure as the product list shows it: 15 wide with 5 decimals.
std::string stockText(double qty) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%15.5f", qty);
  return buffer;
}

controls::dropdownlst* typeList(QWidget* parent, const char* name) {
  auto* list = new controls::dropdownlst(parent, name);
  list->source = [](Session&) {
    auto c = listCursor("ctypes");
    for (int i = 0; i < 3; ++i) c->appendRecord({{"name", pl::kDiscountTypeCaptions[i]}, {"code", std::to_string(i + 1)}});
    return c;
  };
  list->ialias = std::string("c") + name;
  list->setMinimumWidth(80);
  list->setSourcetype(3);
  return list;
}

}  // namespace

scrinvshowprdaddauto::scrinvshowprdaddauto(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call,
                                           QWidget* parent)
    : QDialog(parent), shell_(shell), context_(context), call_(call),
      ctx_(shell.session, shell.company, "SCRINVSHOWPRDADDAUTO.SCX") {
  setObjectName(pl::kVehicleReturnScreen);
  ctx_.attach(this);
  setWindowTitle(pl::kVehicleReturnCaption);
  setModal(true);
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  Session& s = shell.session;

  chkparts = new QCheckBox("&Parts S/R", this);
  chkparts->setObjectName("chkparts");
  // Skipped by Tab: reached by its own key (Alt+P).
  chkparts->setFocusPolicy(Qt::ClickFocus);

  cmbmodel = new controls::dropdownlst(this, "cmbmodel");
  cmbmodel->source = [this](Session& ss) {
    auto c = listCursor("cprdmodel");
    engine::Table* prd = tableOr(ss, "prd");
    if (prd == nullptr) return c;
    const bool all = chkparts->isChecked();
    auto found = engine::query::orderBy(
        *prd, [](const engine::Record& r) { return r.text("name"); }, false,
        [all](const engine::Record& r) { return all || r.logical("lotwise"); }, {});
    engine::Table* branch = tableOr(ss, "tbrstk");
    for (found->goTop(); !found->eof(); found->skip()) {
      const std::string code = found->trimmed("code");
      double qty = 0;
      if (branch && rows::find(*branch, {{"f_mprd", code}, {"f_mbrnch", ss.globals().branchcode}}, "prd"))
        qty = branch->number("qty");
      c->appendRecord({{"name", found->trimmed("name")},
                       {"hsn", found->hasField("hsncode") ? found->trimmed("hsncode") : std::string()},
                       {"icode", found->hasField("icode") ? found->trimmed("icode") : std::string()},
                       {"stock", stockText(qty)},
                       {"code", code}});
    }
    return c;
  };
  cmbmodel->ialias = "cprdmodel";
  cmbmodel->cols = 4;
  cmbmodel->colwidth = "300,60,170,130";
  cmbmodel->invokemaster = true;
  cmbmodel->invokealias = "prd";
  cmbmodel->setMinimumWidth(420);

  cmbpack = new controls::dropdownlst(this, "cmbpack");
  cmbpack->source = [this](Session& ss) {
    auto c = listCursor("cprdpack");
    const std::string product = trimmed(cmbmodel->seleval());
    engine::Table* mprdp = tableOr(ss, "mprdp");
    engine::Table* packs = tableOr(ss, "mpack");
    engine::Table* packStock = tableOr(ss, "tpkstk");
    if (mprdp == nullptr || product.empty()) return c;
    struct Pack {
      std::string name, code;
      double stock = 0;
    };
    std::vector<Pack> found;
    for (std::uint32_t r : rows::findAll(*mprdp, {{"code", product}}, "code")) {
      mprdp->go(r);
      Pack p{mprdp->trimmed("f_mpack"), mprdp->trimmed("f_mpack")};
      if (packs && rows::find(*packs, {{"code", p.code}}, "code")) p.name = packs->trimmed("name");
      if (packStock &&
          rows::find(*packStock, {{"f_mprd", product}, {"f_mpack", p.code}, {"f_mbrnch", ss.globals().branchcode}}))
        p.stock = packStock->number("qty");
      found.push_back(p);
    }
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
    const std::string product = trimmed(cmbmodel->seleval()), pack = trimmed(cmbpack->seleval());
    engine::Table* mprdu = tableOr(ss, "mprdu");
    engine::Table* ucmas = tableOr(ss, "ucmas");
    if (mprdu == nullptr || product.empty()) return c;
    std::vector<std::pair<std::string, std::string>> found;
    for (std::uint32_t r : rows::findAll(*mprdu, {{"code", product}, {"f_mpack", pack}}, "code")) {
      mprdu->go(r);
      const std::string unit = mprdu->trimmed("f_ucmas");
      std::string name = unit;
      if (ucmas && rows::find(*ucmas, {{"code", unit}}, "code")) name = ucmas->trimmed("name");
      found.push_back({name, unit});
    }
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
    if (product.empty() || pack.empty() || !serialKept()) return c;
    const bool pdi = shell_.company.PDIENABLE;
    for (const pl::OfferedVehicle& v : pl::returnableChassis(ss, product, pack, pdi, storedChassis_)) {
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
  cmbchassis->Text1->installEventFilter(this);
  cmbchassis->cols = 3;
  cmbchassis->colwidth = shell.company.PDIENABLE ? "80,200,200" : "200,0,200";
  cmbchassis->setMinimumWidth(300);

  cmbtax = new controls::dropdownlst(this, "cmbtax");
  const bool gst = pl::vehicleGstCategories(shell.company.GSTDATE, headerField("date"));
  cmbtax->source = [gst](Session& ss) {
    engine::Table* stc = tableOr(ss, "stc");
    if (stc == nullptr) throw engine::UsageError("table stc (mstcat) is not open");
    return engine::query::orderBy(
        *stc, [](const engine::Record& r) { return r.text("name"); }, false,
        [gst](const engine::Record& r) { return (r.trimmed("ftype") == "G") == gst; }, {"name", "code"});
  };
  cmbtax->ialias = "cprdtax";
  cmbtax->setMinimumWidth(220);

  const int qtyDecimals = pl::vehicleReturnQtyDecimals(shell.company.QTYDECIMAL);
  txtqty = numberBox(this, "txtqty", 6, qtyDecimals);
  txtnetrate = numberBox(this, "txtnetrate", 7, 5);
  txtrate = numberBox(this, "txtrate", 7, 5);
  txtamt = numberBox(this, "txtamt", 7, 2);
  txtamt->setReadOnly(true);
  txtdisc = numberBox(this, "txtdisc", 7, 2);
  txtsch = numberBox(this, "txtsch", 7, 2);
  cmbdisctype = typeList(this, "cmbdisctype");
  cmbschtype = typeList(this, "cmbschtype");
  txtvat = numberBox(this, "txtvat", 3, 2);
  txtcst = numberBox(this, "txtcst", 3, 2);
  txtvat->setReadOnly(true);
  txtcst->setReadOnly(true);
  txtbillno = new controls::txt(this, "txtbillno");
  txtbillno->setMaxLength(10);
  txtbilldate = new controls::txt(this, "txtbilldate", controls::txt::Kind::Date);
  txtbilldate->datecheck = false;
  txtbilldate->setValue(Value(pl::todayStored()));

  lstprices = new controls::clist(this, "lstprices");
  lstprices->title = "Prices";
  lstprices->setColnos(9);
  lstprices->setColwdth("92,92,92,92,92,92,92,92,92");
  lstprices->setColhdng("Pur.Vat,Pur.Rate,Vat Paid S ,Vat Rate,SCH.Less,Rcv Less,Net Price,Vat Amout,Net S Rate");
  lstprices->InteractiveChange = [this] {
    if (!loadingPrices_) applyPrice(lstprices->list1->currentRowIndex());
  };
  lstprices->setMinimumHeight(120);
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });
  connect(chkparts, &QCheckBox::toggled, this, [this] { partsToggled(); });

  const std::vector<std::pair<QWidget*, std::function<void()>>> leaving = {{cmbmodel, [this] { productLeft(); }},
                                                                           {cmbpack, [this] { packLeft(); }},
                                                                           {cmbunit, [this] { unitLeft(); }},
                                                                           {cmbtax, [this] { taxLeft(); }}};
  connect(qApp, &QApplication::focusChanged, this, [leaving](QWidget* old, QWidget* now) {
    for (const auto& [list, leave] : leaving) {
      const bool wasIn = old && (old == list || list->isAncestorOf(old));
      const bool isIn = now && (now == list || list->isAncestorOf(now));
      if (wasIn && !isIn) leave();
    }
  });
  txtnetrate->lostevent = [this] { rateAgain(); };
  for (controls::txt* box : {txtqty, txtrate, txtdisc, txtsch}) box->lostevent = [this] { amountAgain(); };

  auto* grid = new QGridLayout;
  int row = 0;
  const auto place = [&](const QString& caption, QWidget* w, int col) {
    auto* label = new QLabel(caption, this);
    label->setBuddy(w);
    grid->addWidget(label, row, col);
    grid->addWidget(w, row, col + 1);
    return label;
  };
  place("Item Name", cmbmodel, 0);
  grid->addWidget(chkparts, row, 3);
  ++row;
  place("Pack/Size", cmbpack, 0);
  place("Unit", cmbunit, 2);
  ++row;
  place("Tax Type", cmbtax, 0);
  lblserial = place(QString::fromStdString(pl::serialWord(s)), cmbchassis, 2);
  ++row;
  place("Qty", txtqty, 0);
  place("Vat Paid Rate", txtnetrate, 2);
  ++row;
  place("Rate", txtrate, 0);
  place("Amount", txtamt, 2);
  ++row;
  place("Disc.", txtdisc, 0);
  place("Disc. Type", cmbdisctype, 2);
  ++row;
  place("Scheme", txtsch, 0);
  place("Sch. Type", cmbschtype, 2);
  ++row;
  place("VAT %", txtvat, 0);
  place("CST %", txtcst, 2);
  ++row;
  place("Sales Bill No", txtbillno, 0);
  place("Sales Bill Date", txtbilldate, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  buttons->addStretch(1);
  auto* box = new QVBoxLayout(this);
  box->addLayout(grid);
  box->addWidget(lstprices, 1);
  box->addLayout(buttons);
  QWidget* order[] = {cmbmodel, cmbpack,    cmbunit,    cmbtax,  cmbchassis, txtqty,    txtnetrate,
                      txtrate,  txtamt,     txtdisc,    cmbdisctype, txtsch, cmbschtype, txtvat,
                      txtcst,   txtbillno,  txtbilldate, lstprices->list1, cmdsave, cmdexit};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  cmbmodel->setSourcetype(3);
  cmbdisctype->setSeleval("1");
  cmbschtype->setSeleval("1");
  if (call_.addmode21) {
    std::string last;
    if (engine::Table* lines = tableOr(s, context_.invfll.c_str()); lines && lines->recordCount() > 0) {
      lines->setOrder("");
      lines->goBottom();
      if (!lines->eof()) last = lines->trimmed("f_mprd");
    }
    cmbmodel->setSelevalNew(last);
    productLeft();
  } else {
    loadEdited();
  }
  cmbmodel->setFocus();
  resize(900, 560);
}

scrinvshowprdaddauto::~scrinvshowprdaddauto() { controls::masterHandover(shell_.session).pkcode21.clear(); }

std::string scrinvshowprdaddauto::headerField(const char* field) const {
  engine::Table* header = shell_.session.workspace().byAlias(context_.invflh);
  if (header == nullptr || !rows::find(*header, {{"unq", call_.unq21}}, "unq") || !header->hasField(field)) return {};
  return header->trimmed(field);
}

bool scrinvshowprdaddauto::serialKept() const {
  engine::Table* prd = shell_.session.workspace().byAlias("prd");
  const std::string product = trimmed(cmbmodel->seleval());
  return prd != nullptr && !product.empty() && rows::find(*prd, {{"code", product}}, "code") && prd->logical("lotwise");
}

std::string scrinvshowprdaddauto::highlightedPrice() const {
  const int row = lstprices->list1->currentRowIndex();
  return row >= 0 && row < static_cast<int>(priceCodes_.size()) ? priceCodes_[row] : std::string();
}

void scrinvshowprdaddauto::loadPrices() {
  Session& s = shell_.session;
  const std::string product = trimmed(cmbmodel->seleval()), pack = trimmed(cmbpack->seleval());
  const auto two = [](double v) { return Amount::ofNumber(v).text(); };
  engine::Cursor c({{"pv", 'C', 10, 0}, {"pvr", 'C', 10, 0}, {"svatpaid", 'C', 10, 0}, {"sprice", 'C', 10, 0},
                    {"schless", 'C', 10, 0}, {"rcvless", 'C', 10, 0}, {"netprice", 'C', 10, 0}, {"sv", 'C', 10, 0},
                    {"netsv", 'C', 10, 0}},
                   "cprdprices");
  priceCodes_.clear();
  if (!product.empty())
    for (const pl::PriceRow& p : pl::priceRows(s, product, pack)) {
      c.appendRecord({{"pv", two(p.pv)}, {"pvr", two(p.pvr)}, {"svatpaid", two(p.svatpaid)},
                      {"sprice", two(p.sprice)}, {"schless", two(p.schless)}, {"rcvless", two(p.rcvless)},
                      {"netprice", two(p.netprice)}, {"sv", two(p.sv)}, {"netsv", two(p.netsv)}});
      priceCodes_.push_back(p.code);
    }
  loadingPrices_ = true;
  lstprices->list1->setRows(c);
  if (!priceCodes_.empty()) lstprices->list1->setCurrentRowIndex(0);
  loadingPrices_ = false;
}

void scrinvshowprdaddauto::applyPrice(int row) {
  Session& s = shell_.session;
  const std::string product = trimmed(cmbmodel->seleval()), pack = trimmed(cmbpack->seleval());
  const std::vector<pl::PriceRow> prices = pl::priceRows(s, product, pack);
  if (row < 0 || row >= static_cast<int>(prices.size())) {
    put(txtnetrate, Decimal());
    put(txtrate, Decimal());
    rateAgain();
    return;
  }
  // The tax category moves to the row's.
  if (engine::Table* rate = tableOr(s, "rate"); rate && rows::find(*rate, {{"code", prices[row].code}}, "code")) {
    const std::string category = rate->trimmed("f_mstcat");
    if (!category.empty()) cmbtax->setSeleval(category);
  }
  const pl::UnitFactor f = pl::unitFactorOf(s, product, pack, trimmed(cmbunit->seleval()));
  const pl::PriceShown shown =
      pl::applyPriceRow(true, prices[row].svatpaid, prices[row].pvatpaid, prices[row].netprice, f.factor, f.mode);
  put(txtnetrate, Decimal::ofNumber(shown.inclusiveRate).rounded(5));
  put(txtrate, Decimal::ofNumber(shown.rate).rounded(5));
  rateAgain();
}

void scrinvshowprdaddauto::loadEdited() {
  Session& s = shell_.session;
  engine::Table& lines = pl::requireTable(s, context_.invfll);
  if (!rows::find(lines, {{"eunq", call_.eunq21}}, "eunq"))
    throw std::logic_error("scrinvshowprdaddauto: line " + call_.eunq21 + " is not stored");
  const engine::Record r = lines.record();
  storedProduct_ = r.trimmed("f_mprd");
  engine::Table& details = pl::requireTable(s, context_.invflld);
  std::vector<std::uint32_t> own = rows::findAll(details, {{"eunq", call_.eunq21}}, "eunq");
  std::sort(own.begin(), own.end());
  if (!own.empty()) {
    details.go(own.front());
    storedChassis_ = details.trimmed("f_mbatch");
  }
  {
    const QSignalBlocker quiet(chkparts);
    chkparts->setChecked(r.number("partret") == 1);
  }
  cmbmodel->setSourcetype(3);
  cmbmodel->setSeleval(storedProduct_);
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
  Decimal qty = Decimal::ofStored(r.text("qty"));
  put(txtqty, qty.negative() ? -qty : qty);
  put(txtrate, Decimal::ofStored(r.text("rate")));
  put(txtamt, Decimal::ofStored(r.text("amt")));
  put(txtdisc, Decimal::ofStored(r.text("tdisc")));
  put(txtsch, Decimal::ofStored(r.text("sch")));
  put(txtnetrate, Decimal::ofStored(r.text("netrate")));
  cmbdisctype->setSeleval(std::to_string(static_cast<int>(pl::discountTypeOf(static_cast<int>(r.number("tdisctype"))))));
  cmbschtype->setSeleval(std::to_string(static_cast<int>(pl::discountTypeOf(static_cast<int>(r.number("schtype"))))));
  txtbillno->setValue(Value(trimmed(r.text("sr_bn"))));
  txtbilldate->setValue(Value(r.trimmed("sr_bndt")));
  loadPrices();
  const std::string priced = r.trimmed("f_mrate");
  loadingPrices_ = true;
  for (std::size_t i = 0; i < priceCodes_.size(); ++i)
    if (priceCodes_[i] == priced) lstprices->list1->setCurrentRowIndex(static_cast<int>(i));
  loadingPrices_ = false;
}

void scrinvshowprdaddauto::partsToggled() {
  const std::string kept = trimmed(cmbmodel->seleval());
  cmbmodel->setSourcetype(3);
  cmbmodel->setSelevalNew(kept);
  productLeft();
}

void scrinvshowprdaddauto::productLeft() {
  Session& s = shell_.session;
  const std::string product = trimmed(cmbmodel->seleval());
  cmbchassis->setEnabled(serialKept());
  cmbpack->setSourcetype(3);
  if (call_.addmode21) cmbpack->setSelevalNew("");
  packLeft();
  if (call_.addmode21) {
    cmbunit->setSelevalNew(pl::baseUnitOf(s, product, trimmed(cmbpack->seleval())));
    std::string category;
    if (engine::Table* prd = tableOr(s, "prd"); prd && rows::find(*prd, {{"code", product}}, "code"))
      category = prd->trimmed("f_mstcat");
    cmbtax->setSourcetype(3);
    cmbtax->setSelevalNew(category);
    applyPrice(0);
  }
}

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
  put(txtvat, p.vat);
  put(txtcst, p.cst);
  if (call_.addmode21) rateAgain();
}

void scrinvshowprdaddauto::rateAgain() {
  const int decimals = pl::vehicleReturnRateDecimals(shell_.company.VATRTROUND);
  put(txtrate, pl::vehicleReturnRate(dec(txtnetrate), trimmed(cmbtax->seleval()), {dec(txtvat), dec(txtcst)},
                                     dec(txtrate), decimals));
  amountAgain();
}

void scrinvshowprdaddauto::amountAgain() { put(txtamt, Amount::of(dec(txtqty) * dec(txtrate)).toDecimal()); }

pl::VehicleReturnEntry scrinvshowprdaddauto::entry() const {
  pl::VehicleReturnEntry e;
  e.product = trimmed(cmbmodel->seleval());
  e.pack = trimmed(cmbpack->seleval());
  e.unit = trimmed(cmbunit->seleval());
  e.category = trimmed(cmbtax->seleval());
  e.priceRow = highlightedPrice();
  e.chassis = cmbchassis->isEnabled() ? trimmed(cmbchassis->seleval()) : std::string();
  e.qty = dec(txtqty);
  e.rate = dec(txtrate);
  e.netrate = dec(txtnetrate);
  e.tdisctype = std::max(1, std::atoi(trimmed(cmbdisctype->seleval()).c_str()));
  e.schtype = std::max(1, std::atoi(trimmed(cmbschtype->seleval()).c_str()));
  e.tdisc = dec(txtdisc);
  e.sch = dec(txtsch);
  e.billNo = trimmed(txtbillno->text().toStdString());
  e.billDate = txtbilldate->value().asText();
  e.partsReturn = chkparts->isChecked();
  return e;
}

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
  handOffs.totals = pn::storedFooterTotals;
  const pl::LineMode mode = call_.addmode21 ? pl::LineMode::Add : pl::LineMode::Edit;
  const pl::VehicleReturnResult r =
      pl::saveVehicleReturnLine(s, context_, call_.unq21, entry(), mode, call_.eunq21, handOffs);
  if (!r.saved) {
    if (!r.focus.empty()) focusOn(r.focus);
    return false;
  }
  savedLine_ = r.eunq;
  lastSaved_ = trimmed(cmbmodel->seleval());
  if (call_.lineSaved) call_.lineSaved(r.eunq);
  if (!call_.addmode21) {
    accept();
    return true;
  }
  // The next line: kinds, pack, unit, category, the bill and "Parts S/R" stay.
  for (controls::txt* box : {txtamt, txtnetrate, txtqty, txtrate, txtdisc, txtsch}) box->setValue(Value(0.0));
  cmbmodel->setSourcetype(3);
  cmbmodel->setSelevalNew(lastSaved_);
  cmbchassis->setSourcetype(3);
  cmbchassis->setSelevalNew("");
  loadPrices();
  cmbmodel->setFocus();
  return true;
}

void scrinvshowprdaddauto::exitScreen() { reject(); }

void scrinvshowprdaddauto::serialMaster(bool add) {
  const std::string product = trimmed(cmbmodel->seleval()), pack = trimmed(cmbpack->seleval());
  if (product.empty() || pack.empty() || !serialKept()) return;
  controls::MasterHandover& h = controls::masterHandover(shell_.session);
  h.invkalias = "bch";
  h.addmode = add;
  h.code21 = add ? ",,," : trimmed(cmbchassis->seleval());
  h.prdcode21 = product;
  h.pkcode21 = pack;
  if (!add && h.code21.empty()) return;
  controls::masters(shell_.session, shell_.company, h);
  const std::string chosen = trimmed(h.code21);
  cmbchassis->setSourcetype(3);
  if (!chosen.empty() && chosen != ",,,") cmbchassis->setSeleval(chosen);
}

bool scrinvshowprdaddauto::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == cmbchassis || watched == cmbchassis->Text1) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F2 || key == Qt::Key_F3) {
      serialMaster(key == Qt::Key_F2);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void scrinvshowprdaddauto::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    exitScreen();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openscrinvshowprdaddauto(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  scrinvshowprdaddauto screen(shell, context, call);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

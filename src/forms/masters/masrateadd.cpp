#include "forms/masters/master_list.h"
#include "forms/masters/masrateadd.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/rights.h"
#include "engine/number.h"
#include "engine/query.h"
#include "forms/masters/masrate.h"
#include "lib/date.h"
#include "programs/masters/packs.h"
#include "programs/masters/prices.h"

namespace orv::forms::masters {

using engine::roundHalfAway;
using engine::Value;
namespace pm = programs::masters;

namespace {

std::string nameOf(Session& s, const char* alias, const std::string& code) {
  engine::Table* t = pm::masterTable(s, alias);
  if (t == nullptr) return {};
  t->setOrder("code");
  return t->seek(code) ? t->trimmed("name") : std::string();
}

controls::txt* amountBox(QWidget* parent, const char* name, bool readOnly = false) {
  auto* box = new controls::txt(parent, name, controls::txt::Kind::Number);
  box->setDecimals(2);
  box->setValue(Value(0.0));
  box->setReadOnly(readOnly);
  return box;
}

double n(const controls::txt* box) { return box->value().asNumber(); }

}  // namespace

masrateadd::masrateadd(controls::MasterCall& call)
    : call_(call), ctx_(call.session, call.company, "MASRATEADD.SCX", &call.handover),
      addmode_(call.handover.addmode) {
  setObjectName("masrateadd");
  ctx_.attach(this);
  Session& s = call.session;
  product_ = call.handover.prdcode21;
  pack_ = call.handover.pkcode21;
  setWindowTitle(QString::fromStdString("PRICE OF MODEL :- " + nameOf(s, "prd", product_) + " " +
                                        nameOf(s, "mpack", pack_)));
  auto* form = new QFormLayout(this);
  txteffdate = new controls::txt(this, "txteffdate", controls::txt::Kind::Date);
  cmbtax = new controls::dropdownlst(this, "cmbtax");
  cmbtax->source = [](Session& ss) {
    return engine::query::orderBy(pm::requireTable(ss, "stc"), [](const engine::Record& r) { return r.text("name"); },
                                  false, {}, {"name", "code"});
  };
  cmbtax->ialias = "cratetax";
  cmbtax->invokemaster = true;
  cmbtax->invokealias = "tax";
  txtvat = amountBox(this, "txtvat", true);
  txtcst = amountBox(this, "txtcst", true);
  cmbtax->interchange = [this] { categoryChanged(); };
  cmbtax->setSourcetype(3);
  txtpvatpaid = amountBox(this, "txtpvatpaid");
  txtpuradl = amountBox(this, "txtpuradl");
  txtpgross = amountBox(this, "txtpgross");
  txtptax = amountBox(this, "txtptax");
  txtmargin = amountBox(this, "txtmargin");
  txtsvatpaid = amountBox(this, "txtsvatpaid");
  txtsgross = amountBox(this, "txtsgross");
  txtschless = amountBox(this, "txtschless");
  txtrcvless = amountBox(this, "txtrcvless");
  txtnet = amountBox(this, "txtnet");
  txtstax = amountBox(this, "txtstax");
  txtnetpaid = amountBox(this, "txtnetpaid");
  txtmrp = amountBox(this, "txtmrp");
  const std::vector<std::pair<const char*, QWidget*>> rows = {
      {"Effective Date", txteffdate}, {"Tax Category", cmbtax},   {"Vat %", txtvat},
      {"CST %", txtcst},              {"VAT Paid Rate", txtpvatpaid}, {"Add/Less", txtpuradl},
      {"GROSS Rate", txtpgross},      {"TAX Amt", txtptax},       {"MARGIN", txtmargin},
      {"VAT Paid Rate ", txtsvatpaid}, {"Gross VAT Rate", txtsgross}, {"Scheme Less", txtschless},
      {"Oth Less", txtrcvless},       {"Net VAT Rate", txtnet},   {"TAX Amt ", txtstax},
      {"Net VAT Paid Rate", txtnetpaid}, {"M.R.P.", txtmrp}};
  for (const auto& [caption, w] : rows) form->addRow(caption, w);
  cmdsave = new controls::btn(this, "cmdsave", "Save");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  form->addRow(cmdsave, cmdexit);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  for (controls::txt* box : {txtpvatpaid, txtpuradl, txtptax})
    connect(box, &QLineEdit::textEdited, this, [this] { purchaseFromPaid(); });
  connect(txtpgross, &QLineEdit::textEdited, this, [this] { purchaseFromGross(); });
  for (controls::txt* box : {txtsvatpaid, txtschless, txtrcvless, txtnet})
    connect(box, &QLineEdit::textEdited, this, [this] { salesFromPaid(); });
  connect(txtsgross, &QLineEdit::textEdited, this, [this] { salesFromGross(); });
  connect(txtmargin, &QLineEdit::textEdited, this, [this] {
    if (n(txtmargin) == 0) return;
    txtsgross->setValue(Value(n(txtpgross) + n(txtpgross) * n(txtmargin) / 100));
    salesFromGross();
  });

  if (addmode_) {
    txteffdate->setValue(Value::date(Date::today().stored()));
    // The category of the price row with the highest code, of any product.
    engine::Table& rates = pm::requireTable(s, "rate");
    rates.setOrder("code");
    rates.goBottom();
    cmbtax->setSelevalNew(rates.eof() ? std::string() : rates.trimmed("f_mstcat"));
  } else {
    code_ = call.handover.code21;
    engine::Table& rates = pm::requireTable(s, "rate");
    rates.setOrder("code");
    if (rates.seek(code_)) {
      const engine::Record r = rates.record();
      txteffdate->setValue(Value::date(r.trimmed("effdate")));
      cmbtax->setSeleval(r.trimmed("f_mstcat"));
      txtpvatpaid->setValue(Value(r.number("pvatpaid")));
      txtpuradl->setValue(Value(r.number("puradl")));
      txtsvatpaid->setValue(Value(r.number("svatpaid")));
      txtschless->setValue(Value(r.number("schless")));
      txtrcvless->setValue(Value(r.number("rcvless")));
      txtmrp->setValue(Value(r.number("mrp")));
      txtmargin->setValue(Value(r.number("margin")));
    }
  }
  categoryChanged();
  purchaseFromPaid();
  salesFromPaid();
  if (call.company.BUSSTYPE == 4) txtpgross->setFocus();
}

double masrateadd::rate() const { return n(txtvat); }
double masrateadd::cstRate() const { return n(txtcst); }

void masrateadd::categoryChanged() {
  // seleval() runs the list's change hook again; once is enough.
  if (inCategoryChange_) return;
  inCategoryChange_ = true;
  const std::string code = pm::trimmedText(cmbtax->seleval());
  inCategoryChange_ = false;
  engine::Table& categories = pm::requireTable(call_.session, "stc");
  categories.setOrder("code");
  const bool found = !code.empty() && categories.seek(code);
  txtvat->setValue(Value(found ? categories.number("strate") : 0.0));
  txtcst->setValue(Value(found ? categories.number("cst") : 0.0));
}

void masrateadd::purchaseFromPaid() {
  const pm::PurchaseShown shown = pm::purchaseShown(n(txtpvatpaid), rate(), cstRate());
  txtpgross->setValue(Value(shown.gross));
  txtptax->setValue(Value(shown.tax));
}

void masrateadd::purchaseFromGross() {
  const double tax = roundHalfAway(n(txtpgross) * rate() / 100, 2);
  txtptax->setValue(Value(tax));
  txtpvatpaid->setValue(Value(n(txtpgross) + tax));
}

void masrateadd::salesFromPaid() {
  txtsgross->setValue(Value(roundHalfAway(n(txtsvatpaid) * 100 / (100 + rate()), 2)));
  const double net = n(txtsgross) - n(txtschless) - n(txtrcvless);
  const double tax = roundHalfAway(net * rate() / 100, 2);
  txtnet->setValue(Value(net));
  txtstax->setValue(Value(tax));
  txtnetpaid->setValue(Value(net + tax));
}

void masrateadd::salesFromGross() {
  const double gross = n(txtsgross);
  txtsvatpaid->setValue(Value(gross + roundHalfAway(gross * rate() / 100, 2)));
  const double net = gross - n(txtschless) - n(txtrcvless);
  const double tax = roundHalfAway(net * rate() / 100, 2);
  txtnet->setValue(Value(net));
  txtstax->setValue(Value(tax));
  txtnetpaid->setValue(Value(net + tax));
}

void masrateadd::save() {
  pm::PriceRow row;
  row.code = code_;
  row.product = product_;
  row.pack = pack_;
  row.category = pm::trimmedText(cmbtax->seleval());
  row.effdate = pm::trimmedText(txteffdate->value().asText());
  row.prices.pvatpaid = n(txtpvatpaid);
  row.prices.puradl = n(txtpuradl);
  row.prices.svatpaid = n(txtsvatpaid);
  row.prices.schless = n(txtschless);
  row.prices.rcvless = n(txtrcvless);
  row.mrp = n(txtmrp);
  call_.handover.code21 = pm::savePriceRow(call_.session, row);
  accept();
}

// ---- the price list

masrate::masrate(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "MASRATE.SCX"), writer_(shell.session, shell.company) {
  setObjectName("masrate");
  ctx_.attach(this);
  setWindowTitle("Rate Master");
  const bool byIcode = shell.company.BUSSTYPE == 4 || shell.company.BUSSTYPE == 5;
  cmbproduct = new controls::dropdownlst(this, "cmbproduct");
  cmbproduct->source = [byIcode](Session& s) {
    std::vector<engine::Field> fields = {{"icode", 'C', 15, 0}, {"name", 'C', 40, 0}, {"pname", 'C', 30, 0},
                                         {"code", 'C', 12, 0}};
    if (!byIcode) fields.erase(fields.begin());
    auto out = std::make_unique<engine::Cursor>(fields, "prdpacks");
    engine::Table* packs = pm::masterTable(s, "mprdp");
    if (packs == nullptr) return out;
    struct Row {
      std::string icode, name, pname, code;
    };
    std::vector<Row> rows;
    auto all = engine::query::filter(*packs);
    for (all->goTop(); !all->eof(); all->skip()) {
      engine::Table& products = pm::requireTable(s, "prd");
      products.setOrder("code");
      if (!products.seek(all->trimmed("code"))) continue;
      engine::Table& names = pm::requireTable(s, "mpack");
      names.setOrder("code");
      const std::string pname = names.seek(all->trimmed("f_mpack")) ? names.trimmed("name") : "";
      rows.push_back({products.trimmed("icode"), products.trimmed("name"), pname, all->text("code") + all->text("f_mpack")});
    }
    std::stable_sort(rows.begin(), rows.end(), [byIcode](const Row& a, const Row& b) {
      if (byIcode && a.icode != b.icode) return a.icode < b.icode;
      return a.name != b.name ? a.name < b.name : a.pname < b.pname;
    });
    for (const Row& r : rows) {
      pm::FieldValues v = {{"name", r.name}, {"pname", r.pname}, {"code", r.code}};
      if (byIcode) v.emplace_back("icode", r.icode);
      out->appendRecord(v);
    }
    return out;
  };
  cmbproduct->ialias = "crateprd";
  cmbproduct->iorder = byIcode ? "icode" : "name";
  cmbproduct->cols = byIcode ? 3 : 2;
  cmbproduct->colwidth = byIcode ? "150,250,150" : "350,150";
  cmbproduct->interchange = [this] {
    // seleval() runs this hook again; once is enough.
    if (inProductChange_) return;
    inProductChange_ = true;
    const std::string value = cmbproduct->seleval();
    inProductChange_ = false;
    if (value.size() >= 12) choose(pm::trimmedText(value.substr(0, 6)), value.substr(6, 6));
  };
  cmbproduct->setSourcetype(3);
  lstunits = new controls::clist(this, "lstunits");
  lstunits->title = "Unit List";
  lstunits->setColnos(1);
  lstunits->setColwdth("150");
  lstunits->setColhdng("Unit Types");
  lstprices = new controls::clist(this, "lstprices");
  lstprices->title = "PRICE LIST";
  lstprices->setColnos(11);
  lstprices->setColwdth("85,85,85,85,85,85,85,85,85,85,85");
  lstprices->setColhdng("VAT Rate(%), Vat Paid Pur, Pur.Vat,Pur.Rate,VAT Paid Sales ,Vat Rate,SCH.Less,Rcv Less,"
                        "Net Price, Vat Amout, Net Sales Rate");
  lstprices->InteractiveChange = [this] {
    const bool any = !current().empty();
    cmdedit->setEnabled(any);
    cmddel->setEnabled(any);
  };
  cmdadd = new controls::btn(this, "cmdadd", "Add (F2)");
  cmdedit = new controls::btn(this, "cmdedit", "Edit (F3)");
  cmddel = new controls::btn(this, "cmddel", "Del (F4)");
  cmdratelist = new controls::btn(this, "cmdratelist", "&Rate List");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  connect(cmdadd, &QPushButton::clicked, this, [this] { add(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { edit(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { del(); });
  connect(cmdratelist, &QPushButton::clicked, this, [this] { rateList(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel("PRICE LIST", this));
  top->addWidget(cmbproduct);
  auto* middle = new QHBoxLayout;
  middle->addWidget(lstunits, 1);
  middle->addWidget(lstprices, 5);
  top->addLayout(middle);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : {cmdadd, cmdedit, cmddel, cmdratelist, cmdexit}) buttons->addWidget(w);
  top->addLayout(buttons);
  lstunits->start();
  lstprices->start();
  cmdedit->setEnabled(false);
  cmddel->setEnabled(false);
}

void masrate::choose(const std::string& product, const std::string& pack) {
  prdcd_ = product;
  packcd_ = pack;
  Session& s = shell_.session;
  auto units = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 30, 0}});
  std::vector<std::string> names;
  if (engine::Table* rows = pm::masterTable(s, "mprdu")) {
    auto own = engine::query::filter(*rows, [&](const engine::Record& r) {
      return r.trimmed("code") == product && r.trimmed("f_mpack") == pack;
    });
    for (own->goTop(); !own->eof(); own->skip()) names.push_back(nameOf(s, "ucmas", own->trimmed("f_ucmas")));
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) units->appendRecord({{"name", name}});
  lstunits->list1->setRows(*units);
  rebuild();
}

void masrate::rebuild() {
  auto rows = engine::query::orderBy(
      pm::requireTable(shell_.session, "rate"), [](const engine::Record& r) { return r.text("effdate"); }, true,
      [&](const engine::Record& r) { return r.trimmed("f_mprd") == prdcd_ && r.trimmed("f_mpack") == packcd_; });
  codes_.clear();
  auto shown = std::make_unique<engine::Cursor>(std::vector<engine::Field>{
      {"lstrate", 'C', 9, 0}, {"pvatpaid", 'C', 10, 0}, {"pv", 'C', 10, 0}, {"pvr", 'C', 10, 0},
      {"svatpaid", 'C', 10, 0}, {"sprice", 'C', 10, 0}, {"schless", 'C', 10, 0}, {"rcvless", 'C', 10, 0},
      {"netprice", 'C', 10, 0}, {"sv", 'C', 10, 0}, {"netsv", 'C', 10, 0}});
  for (rows->goTop(); !rows->eof(); rows->skip()) {
    codes_.push_back(rows->trimmed("code"));
    pm::FieldValues v;
    for (const engine::Field& f : shown->fields())
      v.emplace_back(f.name, engine::formatNumber(rows->number(f.name), f.width, 2).value_or(std::string(f.width, '*')));
    shown->appendRecord(v);
  }
  lstprices->list1->setRows(*shown);
  lstprices->list1->setCurrentRowIndex(codes_.empty() ? -1 : 0);
  cmdedit->setEnabled(!codes_.empty());
  cmddel->setEnabled(!codes_.empty());
}

std::string masrate::current() const {
  const int row = lstprices->list1->currentRowIndex();
  return row >= 0 && row < static_cast<int>(codes_.size()) ? codes_[row] : std::string();
}

std::vector<std::string> masrate::unitTypes() const {
  std::vector<std::string> out;
  for (int i = 0; i < lstunits->list1->rowCount(); ++i) out.push_back(lstunits->list1->cellText(i, 0));
  return out;
}

void masrate::openEntry(bool addmode) {
  controls::MasterHandover& h = ctx_.handover();
  h.addmode = addmode;
  h.code21 = addmode ? "" : current();
  h.frmmaster = true;
  h.prdcode21 = prdcd_;
  h.pkcode21 = packcd_;
  controls::MasterCall call{shell_.session, shell_.company, h};
  masrateadd screen(call);
  runModal(shell_.session, screen);
  rebuild();
}

void masrate::add() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "pricemas", "136")) return;
  if (prdcd_ == "xx" || packcd_.size() != 6) return;
  openEntry(true);
}

void masrate::edit() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "pricemas", "146")) return;
  if (!current().empty()) openEntry(false);
}

void masrate::del() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "pricemas", "1") || current().empty()) return;
  if (shell_.session.ui().message("Are You Sure to Delete Selected Price", "Confirmation", MsgIcon::Question,
                                  MsgButtons::YesNo, 2) == MsgAnswer::Yes)
    pm::deletePriceRow(shell_.session, current());
  rebuild();
}

std::string masrate::rateList() { return printRateList(shell_.session, writer_); }

void masrate::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F2: add(); return;
    case Qt::Key_F3: if (cmdedit->isEnabled()) edit(); return;
    case Qt::Key_F4: if (cmddel->isEnabled()) del(); return;
    default: QDialog::keyPressEvent(e);
  }
}

void openmasrate(Shell& shell) {
  masrate screen(shell);
  screen.exec();
}

}  // namespace orv::forms::masters

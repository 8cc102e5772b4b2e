/*
 * Adds or edits one serial of the product and pack named in the hand-over. The constructor settles
 * the layout from the company settings: vehicle boxes, else a price list if the caller asked for
 * one, else neither; when editing it then fills the boxes from BATCH. The linked price row lives
 * in rate_, which linkRate sets and save stores; the four price boxes merely display it. save
 * gathers the boxes into a Serial for saveSerial and, on success, puts the code in the hand-over
 * before closing.
 */
#include "forms/masters/masbatchadd.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/rights.h"
#include "engine/number.h"
#include "forms/masters/code_master_entry.h"
#include "engine/query.h"
#include "forms/masters/masrateaddmd.h"
#include "forms/masters/master_list.h"
#include "programs/masters/packs.h"
#include "programs/masters/serials.h"

namespace orv::forms::masters {

using engine::Value;
namespace pm = programs::masters;

namespace {

// Each pair is a BATCH field, also the key in vehicleBoxes, and its caption. The two can differ in
// meaning: the colour is kept in make and the registration number in pan, so look a box up by
// field, not by caption.
const std::vector<std::pair<const char*, const char*>> kVehicleBoxes = {
    {"make", "Color"},       {"model", "Model"},     {"pan", "Reg. No"},  {"ofadd1", "Battery No."},
    {"ofadd2", "Key No."},   {"date", "Mfg. Date"},  {"pdino", "PDI No"}, {"pdidate", "PDI Date"}};

// Read-only because prices are changed in the price entry screen; the four decimals match the text
// loadRates puts in the list.
controls::txt* priceBox(QWidget* parent, const char* name) {
  auto* box = new controls::txt(parent, name, controls::txt::Kind::Number);
  box->setDecimals(4);
  box->setReadOnly(true);
  box->setValue(Value(0.0));
  return box;
}

}  // namespace

masbatchadd::masbatchadd(controls::MasterCall& call, bool selRateInBch)
    : call_(call), ctx_(call.session, call.company, "MASBATCHADD.SCX", &call.handover),
      addmode_(call.handover.addmode) {
  setObjectName("masbatchadd");
  ctx_.attach(this);
  Session& s = call.session;
  const data::CompanyGlobals& g = call.company;
  product_ = call.handover.prdcode21;
  pack_ = call.handover.pkcode21;
  serialWord_ = g.LBL_SERIAL.empty() ? "Serial No." : g.LBL_SERIAL;
  // Vehicle mode wins over the price panel: a company of business type 3 with PDIENABLE set gets
  // the vehicle boxes even when selRateInBch is true.
  vehicle_ = g.BUSSTYPE == 4 || g.PDIENABLE;
  medicalMfg_ = g.BUSSTYPE == 3 && g.ENABLMFGDT;
  setWindowTitle(QString::fromStdString("Product: " + pm::masterName(s, "prd", product_) + " (" +
                                        pm::masterName(s, "mpack", pack_) + ")"));

  auto* top = new QVBoxLayout(this);
  auto* heading = new QLabel(QString::fromStdString(serialWord_ + " MASTER"), this);
  top->addWidget(heading);
  auto* form = new QFormLayout;
  txtbatch = new controls::txt(this, "txtbatch");
  txtbatch->setMaxLength(30);
  txtrsn = new controls::txt(this, "txtrsn");
  txtrsn->setMaxLength(30);
  txtrsn->setEnabled(g.SRNOINBCH);
  txtexpiry = new controls::txt(this, "txtexpiry");
  txtexpiry->setMaxLength(5);
  txtexpiry->lostevent = [this] { expiryLeft(); };
  txtmfgdate = new controls::txt(this, "txtmfgdate");
  txtmfgdate->setMaxLength(5);
  form->addRow(QString::fromStdString(serialWord_), txtbatch);
  // One box and one field, rsn, under two captions.
  form->addRow(vehicle_ ? "Engine No." : "Reference No.", txtrsn);
  form->addRow("Expiry", txtexpiry);
  form->addRow("Mfg Date", txtmfgdate);
  txtexpiry->setVisible(!vehicle_);
  // Hiding a box leaves its form label standing, so the label is hidden along with it.
  form->labelForField(txtexpiry)->setVisible(!vehicle_);
  txtmfgdate->setVisible(medicalMfg_);
  form->labelForField(txtmfgdate)->setVisible(medicalMfg_);
  top->addLayout(form);

  if (vehicle_) {
    auto* panel = new QWidget(this);
    panel->setObjectName("pnlvehicle");
    auto* vehicleForm = new QFormLayout(panel);
    for (const auto& [field, caption] : kVehicleBoxes) {
      // pdino is the one numeric field here; it starts at zero because save reads it as a number,
      // the rest as text.
      const bool number = std::string(field) == "pdino";
      auto* box = new controls::txt(panel, QString("txt") + field,
                                    number ? controls::txt::Kind::Number : controls::txt::Kind::Text);
      if (number) {
        box->setDecimals(0);
        box->setValue(Value(0.0));
      }
      vehicleForm->addRow(caption, box);
      vehicleBoxes[field] = box;
    }
    // The vehicle date allows seven characters, against five in txtmfgdate, though both are loaded
    // from the same BATCH field.
    vehicleBoxes["date"]->setMaxLength(7);
    top->addWidget(panel);
  } else if (selRateInBch) {
    // Made in this branch alone, which is why eventFilter tests the pointer before using it.
    prices_ = new controls::clist(this, "lstprices");
    prices_->title = "Select Price for Batch";
    prices_->setColnos(4);
    prices_->setColwdth("85,85,85,85");
    prices_->setColhdng("MRP,Pur.Rate,S.Rate(St),S.Rate(Sp)");
    prices_->setMinimumSize(4 * 85 + 40, 160);  // the four columns and their headings
    connect(prices_->list1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { linkRate(prices_->list1->currentRowIndex()); });
    top->addWidget(prices_);
    top->addWidget(new QLabel("F2: ADD NEW RATE, F3: EDIT SELETED RATE", this));
    // Lets F2 and F3 reach eventFilter while the price list has the focus.
    prices_->list1->installEventFilter(this);
    auto* shown = new QFormLayout;
    txtmrp = priceBox(this, "txtmrp");
    txtpvr = priceBox(this, "txtpvr");
    txtsprice = priceBox(this, "txtsprice");
    txtsprice2 = priceBox(this, "txtsprice2");
    shown->addRow("MRP", txtmrp);
    shown->addRow("Pur Rate", txtpvr);
    shown->addRow("S.Rate (Stadard)", txtsprice);
    shown->addRow("S.Rate (Special)", txtsprice2);
    top->addLayout(shown);
    prices_->start();
  }
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  top->addWidget(cmdsave);
  top->addWidget(cmdexit);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  if (!addmode_) {
    // Set when editing only; save passes code_ on as the serial's code.
    code_ = call.handover.code21;
    engine::Table& serials = pm::requireTable(s, "BATCH");
    serials.setOrder("code");
    if (serials.seek(code_)) {
      const engine::Record r = serials.record();
      txtbatch->setValue(Value(r.trimmed("batch")));
      txtrsn->setValue(Value(r.trimmed("rsn")));
      txtexpiry->setValue(Value(pm::expiryText(r.date("expiry"))));
      // Needed before loadRates below, which looks for this code among the price rows to mark the
      // linked one.
      rate_ = r.trimmed("f_mrate");
      if (medicalMfg_) txtmfgdate->setValue(Value(r.trimmed("date")));
      for (auto& [field, box] : vehicleBoxes)
        box->setValue(field == "pdino" ? Value(r.number(field)) : Value(r.trimmed(field)));
    }
  }
  if (priceMode()) loadRates();
  enterMovesOn(this);
  // A window of fixed size, as large as its controls need.
  setFixedSize(sizeHint().expandedTo(minimumSizeHint()));
  txtbatch->setFocus();
}

void masbatchadd::loadRates() {
  auto rows = engine::query::filter(pm::requireTable(call_.session, "rate"), [&](const engine::Record& r) {
    return r.trimmed("f_mprd") == product_ && r.trimmed("f_mpack") == pack_;
  });
  // rateCodes_ is rebuilt in step with the list rows; linkRate and openRate use a row number as an
  // index into it.
  rateCodes_.clear();
  engine::Cursor shown({{"mrp", 'C', 14, 0}, {"pvr", 'C', 14, 0}, {"sprice", 'C', 14, 0}, {"sprice2", 'C', 14, 0}});
  for (rows->goTop(); !rows->eof(); rows->skip()) {
    rateCodes_.push_back(rows->trimmed("code"));
    pm::FieldValues v;
    // The order of these fields is the order of the columns. A rate of 125.5 is shown as
    // "125.5000"; one that formatNumber cannot format is left blank.
    for (const char* f : {"mrp", "pvr", "sprice", "sprice2"})
      v.emplace_back(f, pm::trimmedText(engine::formatNumber(rows->number(f), 14, 4).value_or("")));
    shown.appendRecord(v);
  }
  prices_->list1->setRows(shown);
  // Linking the same code again also refreshes the price boxes, so an edited rate shows its new
  // figures. With no match, no row is linked.
  const auto at = std::find(rateCodes_.begin(), rateCodes_.end(), rate_);
  if (at != rateCodes_.end()) linkRate(static_cast<int>(at - rateCodes_.begin()));
}

void masbatchadd::linkRate(int row) {
  // Ignores a row outside the list, such as -1 when nothing is selected, so rate_ keeps its code.
  if (!priceMode() || row < 0 || row >= static_cast<int>(rateCodes_.size())) return;
  prices_->list1->setCurrentRowIndex(row);
  rate_ = rateCodes_[row];
  engine::Table& rates = pm::requireTable(call_.session, "rate");
  rates.setOrder("code");
  if (!rates.seek(rate_)) return;
  txtmrp->setValue(Value(rates.number("mrp")));
  txtpvr->setValue(Value(rates.number("pvr")));
  txtsprice->setValue(Value(rates.number("sprice")));
  txtsprice2->setValue(Value(rates.number("sprice2")));
}

void masbatchadd::openRate(bool add) {
  if (!priceMode()) return;
  // Price rows are the price master's: its right is asked here too.
  if (!data::getrights(call_.session, call_.company.usercd, "pricemas", add ? "136" : "146")) return;
  const int row = prices_->list1->currentRowIndex();
  // Only editing needs a selected row. Adding may come here with row -1, and the conditional below
  // then passes an empty code without indexing rateCodes_.
  if (!add && (row < 0 || row >= static_cast<int>(rateCodes_.size()))) return;
  masrateaddmd screen(call_.session, call_.company, add, add ? std::string() : rateCodes_[row], product_, pack_);
  runModal(call_.session, screen);
  loadRates();  // the linked row again; a new row is chosen by double-click
}

void masbatchadd::addRate() { openRate(true); }
void masbatchadd::editRate() { openRate(false); }

bool masbatchadd::eventFilter(QObject* watched, QEvent* event) {
  if (prices_ != nullptr && watched == prices_->list1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F2) {
      addRate();
      // Returning true ends the key here, so the list does not handle it as well.
      return true;
    }
    if (key == Qt::Key_F3) {
      editRate();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void masbatchadd::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Applied again at each showing, so the company setting overrides a change made to the box since
  // the constructor.
  txtrsn->setEnabled(call_.company.SRNOINBCH);
}

bool masbatchadd::expiryLeft() {
  controls::txt* box = txtexpiry;
  // With manufacturing dates in use, that box is tested first: if its text is invalid it takes the
  // focus, even though it was the expiry box that was left. Otherwise the expiry text decides.
  if (medicalMfg_ && !pm::expiryTextValid(txtmfgdate->value().asText())) box = txtmfgdate;
  if (pm::expiryTextValid(box->value().asText())) return true;
  box->setFocus();
  return false;
}

bool masbatchadd::save() {
  pm::Serial serial;
  serial.code = code_;
  serial.product = product_;
  serial.pack = pack_;
  serial.batch = txtbatch->value().asText();
  serial.rsn = txtrsn->value().asText();
  // The expiry box is hidden in vehicle mode, so an empty expiry is passed.
  serial.expiry = vehicle_ ? std::string() : txtexpiry->value().asText();
  serial.rate = rate_;
  if (medicalMfg_) {
    const std::string mfg = txtmfgdate->value().asText();
    // A lone slash, with or without blanks around it, is a date box left unfilled and is passed as
    // no date.
    serial.mfgDate = pm::trimmedText(mfg) == "/" ? std::string() : mfg;
  }
  if (vehicle_) {
    // Comes after the block above, so with both modes on the vehicle date replaces the one taken
    // from txtmfgdate.
    serial.mfgDate = vehicleBoxes.at("date")->value().asText();
    serial.model = vehicleBoxes.at("model")->value().asText();
    serial.colour = vehicleBoxes.at("make")->value().asText();
    serial.regNo = vehicleBoxes.at("pan")->value().asText();
    serial.battery = vehicleBoxes.at("ofadd1")->value().asText();
    serial.key = vehicleBoxes.at("ofadd2")->value().asText();
    serial.pdiNo = vehicleBoxes.at("pdino")->value().asNumber();
    serial.pdiDate = vehicleBoxes.at("pdidate")->value().asText();
  }
  pm::SerialRules rules;
  rules.serialWord = serialWord_;
  rules.vehicle = vehicle_;
  // The value 1 turns the duplicate check off; every other value leaves it on.
  rules.checkDuplicates = call_.company.CHKDUPLOT != 1;
  const std::optional<std::string> code = pm::saveSerial(call_.session, serial, rules);
  // No code means the serial was not saved: the screen stays open with the typed values, and the
  // focus goes to the serial box.
  if (!code) {
    txtbatch->setFocus();
    return false;
  }
  // Set before the dialog closes, so the caller finds the code of a newly added serial once
  // runModal returns.
  call_.handover.code21 = *code;
  accept();
  return true;
}

void registerMasbatchadd() {
  // Registers the screen under the key bch. The callback captures nothing and takes session,
  // company and hand-over from the call it is given.
  controls::registerMasterScreen("bch", "batchmas", [](controls::MasterCall& call) {
    // Of the drop-down lists only the medical line entry offers the price panel.
    masbatchadd screen(call, call.company.BUSSTYPE == 3);
    runModal(call.session, screen);
  });
}

}  // namespace orv::forms::masters

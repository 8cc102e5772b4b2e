/*
 * Edits one price row and keeps its purchase and sales figures consistent while the user types.
 * The tax category fills the read-only percentages, and the calculations read them from those
 * boxes. Each side can be worked from the rate with tax or from the gross rate before tax, and the
 * matching method writes the remaining boxes. The boxes are thus the working state, and save()
 * gathers the row from them. A new row starts with today's date, while an existing one is loaded
 * by its code.
 */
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
#include "forms/masters/masrateaddmd.h"
#include "lib/amount.h"
#include "lib/date.h"
#include "programs/masters/packs.h"
#include "programs/masters/prices.h"

namespace orv::forms::masters {

using engine::Value;
namespace pm = programs::masters;

namespace {

// Starts at 0.00, so the calculations have a number to read even when no row was loaded.
controls::txt* amountBox(QWidget* parent, const char* name, bool readOnly = false) {
  auto* box = new controls::txt(parent, name, controls::txt::Kind::Number);
  box->setDecimals(2);
  box->setValue(Value(0.0));
  box->setReadOnly(readOnly);
  return box;
}

double n(const controls::txt* box) { return box->value().asNumber(); }
// A box's amount at the paisa, as its decimal text.
Amount money(const controls::txt* box) { return Amount::ofNumber(n(box)); }

}  // namespace

masrateadd::masrateadd(controls::MasterCall& call)
    : call_(call), ctx_(call.session, call.company, "MASRATEADD.SCX", &call.handover),
      addmode_(call.handover.addmode) {
  setObjectName("masrateadd");
  ctx_.attach(this);
  Session& s = call.session;
  product_ = call.handover.prdcode21;
  pack_ = call.handover.pkcode21;
  setWindowTitle(QString::fromStdString("PRICE OF MODEL :- " + pm::masterName(s, "prd", product_) + " " +
                                        pm::masterName(s, "mpack", pack_)));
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
  // Both percentage boxes must exist before the list's change hook is set, because
  // categoryChanged() writes to them. They are read-only as their values come from the category.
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

  // textEdited is sent for the user's typing and not for text set by code, so the boxes these
  // handlers fill do not set each other off.
  for (controls::txt* box : {txtpvatpaid, txtpuradl, txtptax})
    connect(box, &QLineEdit::textEdited, this, [this] { purchaseFromPaid(); });
  connect(txtpgross, &QLineEdit::textEdited, this, [this] { purchaseFromGross(); });
  for (controls::txt* box : {txtsvatpaid, txtschless, txtrcvless, txtnet})
    connect(box, &QLineEdit::textEdited, this, [this] { salesFromPaid(); });
  connect(txtsgross, &QLineEdit::textEdited, this, [this] { salesFromGross(); });
  connect(txtmargin, &QLineEdit::textEdited, this, [this] {
    // A margin of 0 leaves the sales rates as they are instead of resetting them to the purchase
    // rate.
    if (n(txtmargin) == 0) return;
    // gross x (1 + margin / 100), on the boxes' decimal digits.
    const Decimal gross = Decimal::ofNumber(n(txtpgross));
    // A purchase gross of 200 with a margin of 10 gives 200 + 200 x 10 x 0.01 = 220.
    // salesFromGross() then works out the other sales figures from it.
    txtsgross->setValue(Value((gross + gross * Decimal::ofNumber(n(txtmargin)) * Decimal(1, 2)).toNumber()));
    salesFromGross();
  });

  if (addmode_) {
    txteffdate->setValue(Value::date(Date::today().stored()));
    // The category of the price row with the highest code, of any product.
    engine::Table& rates = pm::requireTable(s, "rate");
    rates.setOrder("code");
    rates.goBottom();
    // An empty rate table leaves the cursor at its end, and an empty category code is handed over.
    cmbtax->setSelevalNew(rates.eof() ? std::string() : rates.trimmed("f_mstcat"));
  } else {
    code_ = call.handover.code21;
    engine::Table& rates = pm::requireTable(s, "rate");
    rates.setOrder("code");
    // Loads what the user entered and not the gross, tax and net figures, which the calls below
    // derive again. If the code is not found, the amounts stay at 0.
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
  // The category comes first, since both calculations read the percentages it fills in.
  categoryChanged();
  purchaseFromPaid();
  salesFromPaid();
  if (call.company.BUSSTYPE == 4) txtpgross->setFocus();
}

// Reads the percentage from the box, so the calculations use the figure the user sees.
double masrateadd::rate() const { return n(txtvat); }
double masrateadd::cstRate() const { return n(txtcst); }

void masrateadd::categoryChanged() {
  // seleval() runs the list's change hook again; once is enough.
  if (inCategoryChange_) return;
  // The flag stops the hook that seleval() sets off from entering again, and it is cleared before
  // the lookup.
  inCategoryChange_ = true;
  const std::string code = pm::trimmedText(cmbtax->seleval());
  inCategoryChange_ = false;
  engine::Table& categories = pm::requireTable(call_.session, "stc");
  categories.setOrder("code");
  // With no category, or one that is not in stc, both percentages become 0 rather than keeping
  // those of the previous category.
  const bool found = !code.empty() && categories.seek(code);
  txtvat->setValue(Value(found ? categories.number("strate") : 0.0));
  txtcst->setValue(Value(found ? categories.number("cst") : 0.0));
}

void masrateadd::purchaseFromPaid() {
  const pm::PurchaseShown shown = pm::purchaseShown(n(txtpvatpaid), rate(), cstRate());
  txtpgross->setValue(Value(shown.gross));
  txtptax->setValue(Value(shown.tax));
}

// Takes the typed gross as given and adds the tax on top: 200 at 5 percent gives a tax of 10 and a
// paid rate of 210.
void masrateadd::purchaseFromGross() {
  const Amount gross = money(txtpgross);
  const Amount tax = gross.percent(Decimal::ofNumber(rate()));
  txtptax->setValue(Value(tax.toNumber()));
  txtpvatpaid->setValue(Value((gross + tax).toNumber()));
}

// Takes the tax out of the paid rate, then applies the deductions before tax is worked out again.
// At 5 percent, 105 paid gives a gross of 105 x 100 / 105 = 100. With 3 scheme less and 2 other
// less the net is 95, its tax 4.75 and the net paid rate 99.75.
void masrateadd::salesFromPaid() {
  const Decimal r = Decimal::ofNumber(rate());
  const Decimal base = Decimal::whole(100) + r;
  const Amount paid = money(txtsvatpaid);
  // The divisor is zero just for a rate of -100, and the paid rate then stands in for the gross.
  txtsgross->setValue(Value((base.isZero() ? paid : paid.times(Decimal::whole(100), base)).toNumber()));
  // The gross is read back from its box, so the net starts from the amount shown there.
  const Amount net = money(txtsgross) - money(txtschless) - money(txtrcvless);
  const Amount tax = net.percent(r);
  txtnet->setValue(Value(net.toNumber()));
  txtstax->setValue(Value(tax.toNumber()));
  txtnetpaid->setValue(Value((net + tax).toNumber()));
}

// Works the other way round and leaves the typed gross alone: 100 at 5 percent sets the paid rate
// to 105. The deductions come off the gross, not the paid rate, so the net figures match those of
// salesFromPaid().
void masrateadd::salesFromGross() {
  const Decimal r = Decimal::ofNumber(rate());
  const Amount gross = money(txtsgross);
  txtsvatpaid->setValue(Value((gross + gross.percent(r)).toNumber()));
  const Amount net = gross - money(txtschless) - money(txtrcvless);
  const Amount tax = net.percent(r);
  txtnet->setValue(Value(net.toNumber()));
  txtstax->setValue(Value(tax.toNumber()));
  txtnetpaid->setValue(Value((net + tax).toNumber()));
}

void masrateadd::save() {
  pm::PriceRow row;
  // code_ is empty for a new row and holds the handed-over code for an existing one. That is the
  // one sign savePriceRow gets here of which case it is, as addmode_ is not passed on.
  row.code = code_;
  row.product = product_;
  row.pack = pack_;
  row.category = pm::trimmedText(cmbtax->seleval());
  row.effdate = pm::trimmedText(txteffdate->value().asText());
  // The row takes the rates with tax and the deductions, not the gross and net boxes. A rate typed
  // as gross is therefore saved through the paid rate derived from it.
  row.prices.pvatpaid = n(txtpvatpaid);
  row.prices.puradl = n(txtpuradl);
  row.prices.svatpaid = n(txtsvatpaid);
  row.prices.schless = n(txtschless);
  row.prices.rcvless = n(txtrcvless);
  row.mrp = n(txtmrp);
  // The code returned goes into the handover before the screen closes, so the caller can find the
  // saved row.
  call_.handover.code21 = pm::savePriceRow(call_.session, row);
  accept();
}

}  // namespace orv::forms::masters

/*
 * Shows one price row in a dialog and hands the edited values to pm::saveSimplePriceRow. The
 * constructor builds the fields with zeros and today's date, then, for an edit, overwrites them
 * from the `rate` table. save() collects the fields into a row, and code_ tells an add from an
 * edit: it stays blank for an add. The product and pack come from the caller and are not shown for
 * editing.
 */
#include "forms/masters/masrateaddmd.h"

#include <QFormLayout>
#include <QLabel>

#include "lib/date.h"
#include "programs/masters/packs.h"
#include "programs/masters/prices.h"

namespace orv::forms::masters {

using engine::Value;
namespace pm = programs::masters;

masrateaddmd::masrateaddmd(Session& session, data::CompanyGlobals& company, bool addMode21,
                           const std::string& rateCode, const std::string& prdcd1, const std::string& pkCd1)
    : session_(session), ctx_(session, company, "MASRATEADDMD.SCX"), product_(prdcd1), pack_(pkCd1) {
  setObjectName("masrateaddmd");
  ctx_.attach(this);
  setWindowTitle("Price Master");
  auto* form = new QFormLayout(this);
  auto number = [this](const char* name, int decimals) {
    auto* box = new controls::txt(this, name, controls::txt::Kind::Number);
    box->setDecimals(decimals);
    box->setValue(Value(0.0));
    return box;
  };
  txtmrp = number("txtmrp", 4);
  txtpvr = number("txtpvr", 4);
  txtsprice = number("txtsprice", 4);
  txtsprice2 = number("txtsprice2", 4);
  txttrddisc = number("txttrddisc", 2);
  txtschdisc = number("txtschdisc", 2);
  txteffdate = new controls::txt(this, "txteffdate", controls::txt::Kind::Date);
  form->addRow("MRP", txtmrp);
  form->addRow("Purchase Price", txtpvr);
  form->addRow("Sales (Stadard)", txtsprice);
  form->addRow("Sales (Special)", txtsprice2);
  form->addRow("Trade Disc%", txttrddisc);
  form->addRow("Scheme Less%", txtschdisc);
  form->addRow("", new QLabel("for Stock Costing Only", this));
  form->addRow("Effective Date", txteffdate);
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  form->addRow(cmdsave, cmdexit);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  txteffdate->setValue(Value::date(Date::today().stored()));
  // An add ignores rateCode and leaves code_ blank. For an edit the code is kept even if the seek
  // finds no row; the fields then keep their zeros and today's date.
  if (!addMode21) {
    code_ = rateCode;
    engine::Table& rates = pm::requireTable(session, "rate");
    // seek() works on the order in force, so the code order must be chosen before it.
    rates.setOrder("code");
    if (rates.seek(code_)) {
      txtmrp->setValue(Value(rates.number("mrp")));
      txtpvr->setValue(Value(rates.number("pvr")));
      txtsprice->setValue(Value(rates.number("sprice")));
      txtsprice2->setValue(Value(rates.number("sprice2")));
      txttrddisc->setValue(Value(rates.number("trddisc")));
      txtschdisc->setValue(Value(rates.number("schdisc")));
      txteffdate->setValue(Value::date(rates.trimmed("effdate")));
    }
  }
}

// Returns false and leaves the dialog open when the row is not written, with the focus on the
// standard sales price. saved_ is filled before accept(), so a caller can read savedCode() as soon
// as the dialog closes; until a save succeeds it is blank.
bool masrateaddmd::save() {
  pm::SimplePriceRow row;
  row.code = code_;
  row.product = product_;
  row.pack = pack_;
  row.mrp = txtmrp->value().asNumber();
  row.pvr = txtpvr->value().asNumber();
  row.sprice = txtsprice->value().asNumber();
  row.sprice2 = txtsprice2->value().asNumber();
  row.trddisc = txttrddisc->value().asNumber();
  row.schdisc = txtschdisc->value().asNumber();
  row.effdate = pm::trimmedText(txteffdate->value().asText());
  const std::optional<std::string> code = pm::saveSimplePriceRow(session_, row);
  if (!code) {
    txtsprice->setFocus();
    return false;
  }
  saved_ = *code;
  accept();
  return true;
}

}  // namespace orv::forms::masters

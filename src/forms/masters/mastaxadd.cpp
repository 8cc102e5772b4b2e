/*
 * Enters or edits one tax category: its kind, names, rates, GST or VAT type and twelve accounts.
 * Mode and code come from the MasterCall, and the saved code goes back through its hand-over. An
 * add starts with the accounts of an existing category, an edit with everything the category
 * holds. applyKind() enables the rate fields according to the kind, and save() gathers the fields
 * for pm::saveTaxCategory.
 */
#include "forms/masters/mastaxadd.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/rights.h"
#include "engine/number.h"
#include "engine/query.h"
#include "forms/masters/master_list.h"
#include "programs/masters/packs.h"
#include "programs/masters/tax_category.h"

namespace orv::forms::masters {

using engine::Value;
namespace pm = programs::masters;

namespace {

// Position i here, in pm::kTaxAccountFields, in the `accounts` lists and in TaxCategory::accounts
// means the same account. applyKind() also counts on "Tax A/c" standing at 4.
const std::array<const char*, 12> kAccountCaptions = {
    "Opening Stock A/c", "Purchase A/c",  "Sales A/c", "Closing Stock A/c", "Tax A/c",  "Purchase  Return A/c",
    "Sales Return A/c",  "Purchase Out of Sate A/c", "SGST A/C", "CGST A/C", "IGST A/C", "CESS A/C"};

// Accounts by name, the "no account" row first; `gstKind` 0 lists all.
std::unique_ptr<engine::Cursor> accountRows(Session& s, int gstKind) {
  auto rows = engine::query::orderBy(
      pm::requireTable(s, "mas"), [](const engine::Record& r) { return r.text("name"); }, false,
      [gstKind](const engine::Record& r) { return gstKind == 0 || r.number("gstaxac") == gstKind; },
      {"name", "code"});
  // A second cursor is built because the "no account" row has to come before the sorted names. Its
  // code is blank, so choosing it saves a blank account.
  auto out = std::make_unique<engine::Cursor>(rows->fields(), "accounts");
  out->appendRecord({{"name", kNoAccount}, {"code", ""}});
  for (rows->goTop(); !rows->eof(); rows->skip())
    out->appendRecord({{"name", rows->text("name")}, {"code", rows->text("code")}});
  return out;
}
}  // namespace

mastaxadd::mastaxadd(controls::MasterCall& call)
    : call_(call), ctx_(call.session, call.company, "MASTAXADD.SCX", &call.handover),
      addmode_(call.handover.addmode), frmmaster_(call.handover.frmmaster) {
  setObjectName("mastaxadd");
  ctx_.attach(this);
  setWindowTitle("Tax Master");
  auto* form = new QFormLayout(this);
  cmbkind = new QComboBox(this);
  for (const char* k : pm::kTaxKindNames) cmbkind->addItem(k);
  cmbtype = new QComboBox(this);
  cmbtype->addItems({"GST Tax Type", "VAT Tax Type"});
  txtname = new controls::txt(this, "txtname");
  txtname->setMaxLength(30);
  txtshrtname = new controls::txt(this, "txtshrtname");
  txtshrtname->setMaxLength(10);
  txtstrate = new controls::txt(this, "txtstrate", controls::txt::Kind::Number);
  txtcst = new controls::txt(this, "txtcst", controls::txt::Kind::Number);
  txtscst = new controls::txt(this, "txtscst", controls::txt::Kind::Number);
  form->addRow("Tax Type", cmbkind);
  form->addRow("Tax Description", txtname);
  form->addRow("Short Name", txtshrtname);
  form->addRow("Tax Rate", txtstrate);
  form->addRow("CST Rate", txtcst);
  form->addRow("Surcharge Rate", txtscst);
  form->addRow("", cmbtype);
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    const std::string field = pm::kTaxAccountFields[i];
    auto* list = new controls::dropdownlst(this, QString::fromStdString("cmb" + field));
    // The kind is captured by value, because the source function is kept in the list and is used
    // after this loop has moved on.
    const int gstKind = pm::taxAccountGstKind(field);
    list->source = [gstKind](Session& s) { return accountRows(s, gstKind); };
    list->ialias = "c" + field;
    list->invokemaster = true;
    list->invokealias = "acc";
    list->setSourcetype(3);
    form->addRow(kAccountCaptions[i], list);
    accounts[i] = list;
  }
  cmdsave = new controls::btn(this, "cmdsave", "Save");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  form->addRow(cmdsave, cmdexit);
  // The GST/VAT choice stands under the rates: Tab reaches it there.
  QWidget::setTabOrder(txtscst, cmbtype);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  // `activated` comes from a choice by the user and not from setCurrentIndex(), so code that sets
  // the kind has to call applyKind() itself.
  connect(cmbkind, QOverload<int>::of(&QComboBox::activated), this, [this](int) { applyKind(); });

  // Opening: rates 0, GST type; the accounts of the last row of the
  // snapshot (the edited category, or the category whose code sorts last).
  txtstrate->setValue(Value(0.0));
  txtcst->setValue(Value(0.0));
  txtscst->setValue(Value(0.0));
  cmbtype->setCurrentIndex(0);
  engine::Table& categories = pm::requireTable(call.session, "stc");
  std::string from;
  if (addmode_) {
    cmbkind->setCurrentIndex(0);
    // The code order must be set before goBottom() for the last row to be the highest code. An
    // empty table leaves `from` blank, and the accounts then start blank.
    categories.setOrder("code");
    categories.goBottom();
    if (!categories.eof()) from = categories.trimmed("code");
  } else {
    code_ = call.handover.code21;
    from = code_;
  }
  const std::optional<pm::TaxCategory> source = from.empty() ? std::nullopt : pm::readTaxCategory(call.session, from);
  // An add skips this block: it takes nothing but the accounts from the source category, so names
  // stay blank and rates stay 0.
  if (!addmode_ && source) {
    // The kind is stored as an enum and shown by position, so the names in pm::kTaxKindNames must
    // stand in the order of the enum values.
    cmbkind->setCurrentIndex(static_cast<int>(source->kind));
    cmbkind->setEnabled(false);  // the kind is part of the code
    cmbtype->setCurrentIndex(source->gst ? 0 : 1);
    txtname->setValue(Value(source->name));
    txtshrtname->setValue(Value(source->shortName));
    txtstrate->setValue(Value(source->strate));
    txtcst->setValue(Value(source->cst));
    txtscst->setValue(Value(source->scst));
    applyKind();
  }
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    const std::string code = source ? source->accounts[i] : std::string();
    if (addmode_) accounts[i]->setSelevalNew(code);
    else accounts[i]->setSeleval(code);
  }
  txtname->setFocus();
}

// An add has not called applyKind() in the constructor, so this is where the fields first follow
// the starting kind. It also puts the focus on the name once the window is shown.
void mastaxadd::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  applyKind();
}

// A kind that is not taxed disables the three rates and the "Tax A/c" list. Their contents are not
// cleared, and save() still reads them.
void mastaxadd::applyKind() {
  const bool taxed = pm::taxKindTaxed(static_cast<pm::TaxKind>(cmbkind->currentIndex()));
  for (QWidget* w : {static_cast<QWidget*>(txtstrate), static_cast<QWidget*>(txtcst),
                     static_cast<QWidget*>(txtscst), static_cast<QWidget*>(accounts[4])})
    w->setEnabled(taxed);
  txtname->setFocus();
}

// code_ is blank for an add and stays blank after it, so a second save on the open screen is an
// add too. When nothing is written the screen stays open with its fields as they are.
bool mastaxadd::save() {
  pm::TaxCategory c;
  c.code = code_;
  c.kind = static_cast<pm::TaxKind>(cmbkind->currentIndex());
  c.name = txtname->value().asText();
  c.shortName = txtshrtname->value().asText();
  c.strate = txtstrate->value().asNumber();
  c.cst = txtcst->value().asNumber();
  c.scst = txtscst->value().asNumber();
  c.gst = cmbtype->currentIndex() == 0;
  for (std::size_t i = 0; i < accounts.size(); ++i) c.accounts[i] = pm::trimmedText(accounts[i]->seleval());
  const std::optional<std::string> code = pm::saveTaxCategory(call_.session, c);
  if (!code) return false;
  // Set in both modes, so the calling list can move to the category. After several adds in a row
  // it holds the last one saved.
  call_.handover.code21 = *code;
  if (addmode_) {
    txtname->setValue(Value(""));
    // Started from a list, the screen stays open for another category with just the name emptied;
    // otherwise one add closes it.
    if (!frmmaster_) accept();
  } else {
    accept();
  }
  return true;
}

// Makes the entry available under the key "tax" with the menu id "taxmas". A new screen is built
// for each call, so nothing carries over between calls except the hand-over.
void registerMastaxadd() {
  controls::registerMasterScreen("tax", "taxmas", [](controls::MasterCall& call) {
    mastaxadd screen(call);
    runModal(call.session, screen);
  });
}

}  // namespace orv::forms::masters

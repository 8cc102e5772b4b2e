/*
 * Shows the products by name with a detail panel and the pack and unit types of the selected one.
 * rebuild() applies the make and HSN filters and refills the list together with codes_, which
 * turns a row number into a product code. Each selection passes through showCurrent(), which reads
 * the product again and fills the panel. Add and edit hand the current code to masprdadd, and the
 * list is rebuilt after an entry or a deletion.
 */
#include "forms/masters/master_list.h"
#include "forms/masters/masprd.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/rights.h"
#include "engine/number.h"
#include "engine/query.h"
#include "forms/masters/masprdadd.h"
#include "programs/masters/products.h"

namespace orv::forms::masters {

using engine::Value;
namespace pm = programs::masters;

namespace {

// Captions of the panel and the business types that show them (0: all).
struct PanelRow {
  // Also the key of the label in panel_ and of the value in showCurrent(), so a caption changed
  // here must be changed there too.
  const char* caption;
  // An empty list shows the row for every business type; {1, 4, 5} shows it for those three alone.
  std::vector<int> types;
};
const std::vector<PanelRow>& panelRows() {
  static const std::vector<PanelRow> rows = {
      {"Name", {}},         {"Product Code", {}},   {"Make", {}},           {"Group", {}},
      {"Location", {}},     {"Tax Category", {}},   {"Pack / Caption", {}}, {"Base Unit", {}},
      {"Rate On", {}},      {"Pur. Rate On", {}},   {"HSN Code", {}},       {"Wise Stock", {1}},
      {"Etop", {1}},        {"Purchase %", {1}},    {"Sales %", {1}},       {"Service Product", {1, 4, 5}},
      {"Unit Weight", {2}}, {"Commission", {}},     {"Type", {}}};
  return rows;
}

// Finds a master row's name by code. A missing table, a blank code and an unknown code all give an
// empty string. The lookup changes the order and position of the table it searches, so callers
// must not be walking that same table.
std::string nameIn(Session& s, const char* alias, const std::string& code) {
  engine::Table* t = pm::masterTable(s, alias);
  if (t == nullptr || code.empty()) return {};
  t->setOrder("code");
  return t->seek(code) ? t->trimmed("name") : std::string();
}

std::string yesNo(bool b) { return b ? "Yes" : "No"; }
// Only 2 means weight; any other value, 0 included, reads as quantity.
std::string qtyWeight(double v) { return v == 2 ? "Weight" : "Qty"; }
// Formats to a width of 20 and trims the padding; a value that cannot be formatted gives an empty
// string.
std::string number(double v, int decimals) {
  std::string text = engine::formatNumber(v, 20, decimals).value_or("");
  return pm::trimmedText(text);
}

// Reads the first column of the rows as the list holds them, in their shown order.
std::vector<std::string> listTexts(const controls::clist* l) {
  std::vector<std::string> out;
  for (int i = 0; i < l->list1->rowCount(); ++i) out.push_back(l->list1->cellText(i, 0));
  return out;
}

}  // namespace

masprd::masprd(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "MASPRD.SCX") {
  setObjectName("masprd");
  ctx_.attach(this);
  setWindowTitle("Product Master");
  const int busstype = static_cast<int>(shell.company.BUSSTYPE);
  const std::string serialWord = shell.company.LBL_SERIAL.empty() ? "Serial No." : shell.company.LBL_SERIAL;

  list = new controls::clist(this, "lstproducts");
  list->title = "Product List";
  list->setColnos(2);
  list->setColwdth("300,100");
  list->setColhdng("NAME,CODE");
  // Covers a row chosen by the user; setCurrent() calls showCurrent() itself for rows chosen by
  // code.
  list->InteractiveChange = [this] { showCurrent(); };

  txtsearch = new controls::txt(this, "txtsearch");
  cmbsearchby = new QComboBox(this);
  cmbsearchby->addItems({"By Name", "By Code"});
  connect(txtsearch, &QLineEdit::textEdited, this, [this](const QString& t) {
    search(t.toStdString(), cmbsearchby->currentIndex() == 1);
  });
  chkmake = new QCheckBox("Make Wise", this);
  cmbmake = new controls::dropdownlst(this, "cmbmake");
  // Makes are offered in name order, with the code as second column; rebuild() compares the chosen
  // value with the product's "f_mcmpny".
  cmbmake->source = [](Session& s) {
    return engine::query::orderBy(pm::requireTable(s, "cmp"), [](const engine::Record& r) { return r.text("name"); },
                                  false, {}, {"name", "code"});
  };
  cmbmake->ialias = "cprdmake";
  cmbmake->setSourcetype(3);
  cmbmake->setSelevalNew("");  // the first make by name
  chkhsn = new QCheckBox("HSN WISE", this);
  txthsn = new controls::txt(this, "txthsn");
  txthsn->setMaxLength(8);
  cmdfilter = new controls::btn(this, "cmdfilter", "Filter List");
  // The filter boxes are read in rebuild(), so ticking one or choosing a make changes nothing
  // until this button or another rebuild.
  connect(cmdfilter, &QPushButton::clicked, this, [this] { rebuild(); });

  auto* panel = new QFormLayout;
  for (const PanelRow& row : panelRows()) {
    const bool shown = row.types.empty() ||
                       std::find(row.types.begin(), row.types.end(), busstype) != row.types.end();
    // A row hidden for this business type gets no label, so panel_ holds just the captions on
    // screen.
    if (!shown) continue;
    auto* value = new QLabel(this);
    const std::string caption = std::string(row.caption) == "Wise Stock" ? serialWord + "Wise Stock" : row.caption;
    panel->addRow(QString::fromStdString(caption), value);
    // Keyed by the fixed caption even where the label shows the company's own serial word, so
    // lookups do not depend on that setting.
    panel_[row.caption] = value;
  }
  lstpacks = new controls::clist(this, "lstpacks");
  lstpacks->setColnos(1);
  lstpacks->setColwdth("150");
  lstpacks->setColhdng("Pack Types");
  lstunits = new controls::clist(this, "lstunits");
  lstunits->setColnos(1);
  lstunits->setColwdth("150");
  lstunits->setColhdng("Unit Types");

  const ListButtons made = makeListButtons(this, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}});
  cmdadd = made.add;
  cmdedit = made.edit;
  cmddel = made.del;
  cmdexit = made.exit;

  auto* filters = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{new QLabel("Search ", this), txtsearch, cmbsearchby, chkmake,
                                                    cmbmake, chkhsn, txthsn, cmdfilter})
    filters->addWidget(w);
  auto* side = new QVBoxLayout;
  side->addLayout(panel);
  side->addWidget(lstpacks);
  side->addWidget(lstunits);
  auto* middle = new QHBoxLayout;
  middle->addWidget(list, 2);
  middle->addLayout(side, 1);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : {cmdadd, cmdedit, cmddel, cmdexit}) buttons->addWidget(w);
  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel("Product Master", this));
  top->addLayout(filters);
  top->addLayout(middle);
  top->addLayout(buttons);

  list->start();
  lstpacks->start();
  lstunits->start();
  // Needs the three lists and the panel labels to exist, since it ends in showCurrent(), which
  // clears and fills them.
  rebuild();
  setCurrent(codes_.empty() ? -1 : 0);
}

// Keeps the selected row number, not the selected product. With row 7 selected and 5 rows left,
// min(7, 4) selects row 4; no earlier selection (-1) becomes row 0, and an empty list gives -1.
void masprd::rebuild() {
  Session& s = shell_.session;
  const int place = list->list1->currentRowIndex();
  const bool byMake = chkmake->isChecked();
  const std::string make = cmbmake->seleval();
  const bool byHsn = chkhsn->isChecked();
  const std::string hsn = pm::trimmedText(txthsn->value().asText());
  // The HSN filter passes the products whose code begins with the typed text.
  auto rows = engine::query::orderBy(
      pm::requireTable(s, "prd"), [](const engine::Record& r) { return r.text("name"); }, false,
      [&](const engine::Record& r) {
        if (byMake && r.trimmed("f_mcmpny") != make) return false;
        // Typed "8711" passes "87112019" but not "87". An empty text compares zero characters, so
        // it passes every product.
        if (byHsn && r.trimmed("hsncode").compare(0, hsn.size(), hsn) != 0) return false;
        return true;
      },
      {"name", "icode", "code"});
  codes_.clear();
  // Filled from the same cursor as the visible rows, so both have the same order and length;
  // sorting one alone would make edit and delete act on another product.
  for (rows->goTop(); !rows->eof(); rows->skip()) codes_.push_back(rows->trimmed("code"));
  list->list1->setRows(*rows, {"name", "icode"});
  const int count = static_cast<int>(codes_.size());
  setCurrent(count == 0 ? -1 : std::min(std::max(place, 0), count - 1));
}

void masprd::setCurrent(int row) {
  list->list1->setCurrentRowIndex(row);
  showCurrent();
}

// Gives an empty string when no row is selected or the row lies outside codes_; callers take that
// as no product.
std::string masprd::current() const {
  const int row = list->list1->currentRowIndex();
  return row >= 0 && row < static_cast<int>(codes_.size()) ? codes_[row] : std::string();
}

// Selects the first row whose name, or code in the second column, begins with the typed text.
// Without a match the selection stays as it was, and an empty text matches row 0.
void masprd::search(const std::string& typed, bool byCode) {
  const std::string text = pm::trimmedText(typed);
  const auto& names = list->list1;
  for (int i = 0; i < names->rowCount(); ++i) {
    const std::string value = pm::trimmedText(names->cellText(i, byCode ? 1 : 0));
    if (value.compare(0, text.size(), text) == 0) {
      setCurrent(i);
      return;
    }
  }
}

void masprd::showCurrent() {
  Session& s = shell_.session;
  srchcode_ = current();
  // Everything is cleared before the lookup, so an empty selection or a product no longer in the
  // table leaves blanks instead of the previous product's details.
  for (auto& [caption, label] : panel_) label->clear();
  engine::Cursor none({{"name", 'C', 30, 0}});
  lstpacks->list1->setRows(none);
  lstunits->list1->setRows(none);
  if (srchcode_.empty()) return;
  engine::Table& products = pm::requireTable(s, "prd");
  products.setOrder("code");
  if (!products.seek(srchcode_)) return;
  const engine::Record p = products.record();
  // Holds a value for each caption in panelRows(), including those this business type hides.
  const std::map<std::string, std::string> values = {
      {"Name", p.trimmed("name")},
      {"Product Code", p.trimmed("icode")},
      {"Make", nameIn(s, "cmp", p.trimmed("f_mcmpny"))},
      {"Group", nameIn(s, "grp", p.trimmed("f_mgrp"))},
      {"Location", nameIn(s, "lct", p.trimmed("f_mlct"))},
      {"Tax Category", nameIn(s, "stc", p.trimmed("f_mstcat"))},
      {"Pack / Caption", p.trimmed("pack")},
      {"Base Unit", nameIn(s, "ucmas", p.trimmed("f_ucmas"))},
      {"Rate On", qtyWeight(p.number("rateon"))},
      {"Pur. Rate On", qtyWeight(p.number("prateon"))},
      {"HSN Code", p.trimmed("hsncode")},
      {"Wise Stock", yesNo(p.logical("lotwise"))},
      {"Etop", yesNo(p.logical("etop"))},
      {"Purchase %", number(p.number("marginp"), 2)},
      {"Sales %", number(p.number("margin"), 2)},
      {"Service Product", yesNo(p.logical("servprd"))},
      {"Unit Weight", number(p.number("dozwght"), 3)},
      {"Commission", number(p.number("agcomm"), 3)},
      {"Type", p.number("agcommtyp") == 2 ? "%" : "PER PCS"}};
  // at() throws when a caption has no entry, so a new panel row needs its value added above.
  for (auto& [caption, label] : panel_) label->setText(QString::fromStdString(values.at(caption)));

  // Collects the names linked to the product: its rows in `rowsAlias` give codes, which are looked
  // up in `master`. Repeated names are kept once and the result is sorted; a missing table gives
  // an empty list.
  auto namesOf = [&](const char* rowsAlias, const char* field, const char* master) {
    auto names = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 30, 0}});
    std::vector<std::string> found;
    if (engine::Table* rows = pm::masterTable(s, rowsAlias)) {
      auto own = engine::query::filter(*rows, [&](const engine::Record& r) { return r.trimmed("code") == srchcode_; });
      for (own->goTop(); !own->eof(); own->skip()) {
        // The code comes from `own`, the filtered rows, so the lookup's seek in `master` does not
        // disturb this loop.
        const std::string name = nameIn(s, master, own->trimmed(field));
        if (std::find(found.begin(), found.end(), name) == found.end()) found.push_back(name);
      }
    }
    std::sort(found.begin(), found.end());
    for (const std::string& n : found) names->appendRecord({{"name", n}});
    return names;
  };
  lstpacks->list1->setRows(*namesOf("mprdp", "f_mpack", "mpack"));
  lstunits->list1->setRows(*namesOf("mprdu", "f_ucmas", "ucmas"));
}

// Takes the fixed caption from panelRows(), for example "Wise Stock"; a caption hidden for the
// business type gives an empty string.
std::string masprd::panel(const std::string& caption) const {
  auto it = panel_.find(caption);
  return it == panel_.end() ? std::string() : it->second->text().toStdString();
}

std::vector<std::string> masprd::packTypes() const { return listTexts(lstpacks); }
std::vector<std::string> masprd::unitTypes() const { return listTexts(lstunits); }

// Runs the entry screen modally and rebuilds afterwards even if nothing was saved. The handover is
// filled before the screen is built, because the call passed to its constructor refers to it.
void masprd::openEntry(bool addmode) {
  controls::MasterHandover& h = handOver(shell_.session, addmode, current());
  controls::MasterCall call{shell_.session, shell_.company, h};
  masprdadd screen(call);
  runModal(shell_.session, screen);
  rebuild();
}

void masprd::add() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "prdmas", "136")) return;
  openEntry(true);
}

void masprd::edit() {
  // Rights are checked before the selection, so a user without them is stopped even on an empty
  // list.
  if (!data::getrights(shell_.session, shell_.company.usercd, "prdmas", "146")) return;
  if (current().empty()) return;
  openEntry(false);
}

void masprd::del() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "prdmas", "1")) return;
  // Read before the question is asked, so the code deleted belongs to the row whose name is
  // confirmed below.
  const std::string code = current();
  if (code.empty()) return;
  const std::string name = pm::trimmedText(list->list1->cellText(list->list1->currentRowIndex(), 0));
  if (!confirmDelete(shell_.session, name)) return;
  pm::deleteProduct(shell_.session, code);
  // The deleted product's row number is kept, so the next product moves into the selection, or the
  // new last one when the last row was deleted.
  rebuild();
}

void masprd::keyPressEvent(QKeyEvent* e) {
  // Keys not taken by the list fall through to QDialog, which closes the screen on Escape.
  if (!handleListKey(*e, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, [this] { rebuild(); }}))
    QDialog::keyPressEvent(e);
}

void openmasprd(Shell& shell) {
  // The screen is a local object, so it is destroyed as soon as openSized() returns.
  masprd screen(shell);
  screen.showMaximized();
  openSized(screen);
}

}  // namespace orv::forms::masters

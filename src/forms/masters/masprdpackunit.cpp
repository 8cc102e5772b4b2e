/*
 * Lists each product together with each of its packs, shows the unit types of the highlighted
 * pair, and lets that pair be edited or its units deleted. `rows_` holds the product and pack
 * codes in the same order as the rows on screen, and showUnits, edit and del use the highlighted
 * row number to look the pair up there. rebuild refills list and codes together and ends by
 * refreshing the units; edit and del check the user's rights first and rebuild afterwards.
 */
#include "forms/masters/masprdpackunit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "data/rights.h"
#include "engine/query.h"
#include "forms/masters/master_list.h"
#include "forms/masters/masprdunitadd.h"
#include "forms/masters/masunitconvadd.h"
#include "programs/masters/products.h"

namespace orv::forms::masters {

using engine::Value;
namespace pm = programs::masters;

// Both lists get their columns before start, and rebuild comes last because it reads the make
// filter and fills both lists.
masprdpackunit::masprdpackunit(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "MASPRDPACKUNIT.SCX") {
  setObjectName("masprdpackunit");
  ctx_.attach(this);
  setWindowTitle("Product / Packing/ Unit Conversion Master");
  chkmake = new QCheckBox("Make Wise", this);
  cmbmake = new controls::dropdownlst(this, "cmbmake");
  cmbmake->source = [](Session& s) {
    return engine::query::orderBy(pm::requireTable(s, "cmp"), [](const engine::Record& r) { return r.text("name"); },
                                  false, {}, {"name", "code"});
  };
  cmbmake->ialias = "cpumake";
  cmbmake->setSourcetype(3);
  cmbmake->setSelevalNew("");  // the first make by name
  connect(chkmake, &QCheckBox::toggled, this, [this] { rebuild(); });
  lstproducts = new controls::clist(this, "lstproducts");
  lstproducts->title = "Product List";
  lstproducts->setColnos(2);
  lstproducts->setColwdth("300,150");
  lstproducts->setColhdng("NAME,PACKING");
  lstproducts->InteractiveChange = [this] { showUnits(); };
  lstunits = new controls::clist(this, "lstunits");
  lstunits->setColnos(1);
  lstunits->setColwdth("150");
  lstunits->setColhdng("Unit Types");
  cmdedit = new controls::btn(this, "cmdedit", "&Edit (F3)");
  cmddel = new controls::btn(this, "cmddel", "&Del (F4)");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  connect(cmdedit, &QPushButton::clicked, this, [this] { edit(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { del(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  auto* filter = new QHBoxLayout;
  filter->addWidget(chkmake);
  filter->addWidget(cmbmake);
  auto* middle = new QHBoxLayout;
  middle->addWidget(lstproducts, 3);
  middle->addWidget(lstunits, 1);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : {cmdedit, cmddel, cmdexit}) buttons->addWidget(w);
  auto* top = new QVBoxLayout(this);
  top->addLayout(filter);
  top->addLayout(middle);
  top->addLayout(buttons);
  lstproducts->start();
  lstunits->start();
  rebuild();
}

// Joins the pack rows with their products, so a product with three packs gives three rows. Pack
// rows whose product can't be found are left out, and the make filter counts only while its box is
// ticked.
void masprdpackunit::rebuild() {
  Session& s = shell_.session;
  const bool byMake = chkmake->isChecked();
  const std::string make = pm::trimmedText(cmbmake->seleval());
  struct Row {
    std::string name, pname, product, pack;
  };
  std::vector<Row> rows;
  engine::Table& products = pm::requireTable(s, "prd");
  auto packs = engine::query::filter(pm::requireTable(s, "mprdp"));
  for (packs->goTop(); !packs->eof(); packs->skip()) {
    // The product table is shared, so the order is set on each turn; the seek then doesn't depend
    // on what another call has left behind.
    products.setOrder("code");
    if (!products.seek(packs->trimmed("code"))) continue;
    if (byMake && products.trimmed("f_mcmpny") != make) continue;
    rows.push_back({products.trimmed("name"), pm::masterName(s, "mpack", packs->trimmed("f_mpack")), packs->trimmed("code"),
                    packs->trimmed("f_mpack")});
  }
  // By product name, then pack name, comparing characters as they are, so capitals come before
  // small letters. Equal pairs keep the order they were read in.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.name != b.name ? a.name < b.name : a.pname < b.pname;
  });
  rows_.clear();
  engine::Cursor shown({{"name", 'C', 40, 0}, {"pname", 'C', 30, 0}});
  for (const Row& r : rows) {
    // Must stay in step with the line below: row n on screen is entry n of rows_.
    rows_.emplace_back(r.product, r.pack);
    shown.appendRecord({{"name", r.name}, {"pname", r.pname}});
  }
  // Read before setRows replaces the rows. The row number is kept, not the pair.
  const int place = lstproducts->list1->currentRowIndex();
  lstproducts->list1->setRows(shown);
  // Old place 7 with 5 rows left gives 4, a place of -1 gives 0, and an empty list gives -1.
  setCurrent(rows_.empty() ? -1 : std::min(std::max(place, 0), static_cast<int>(rows_.size()) - 1));
}

// Calls showUnits itself, so the units are refreshed whether or not the list reports a move made
// from code.
void masprdpackunit::setCurrent(int row) {
  lstproducts->list1->setCurrentRowIndex(row);
  showUnits();
}

// With no valid row highlighted the unit list is emptied, so units of an earlier pair don't stay
// on screen.
void masprdpackunit::showUnits() {
  engine::Cursor names({{"name", 'C', 30, 0}});
  const int row = lstproducts->list1->currentRowIndex();
  if (row >= 0 && row < static_cast<int>(rows_.size())) {
    // Declared outside the loop so that a cursor placed in it outlives the records being read.
    std::unique_ptr<engine::Cursor> holder;
    std::vector<std::string> found;
    for (const engine::Record& r : pm::packUnitRows(shell_.session, rows_[row].first, rows_[row].second, holder))
      found.push_back(pm::masterName(shell_.session, "ucmas", r.trimmed("f_ucmas")));
    std::sort(found.begin(), found.end());
    for (const std::string& n : found) names.appendRecord({{"name", n}});
  }
  lstunits->list1->setRows(names);
}

std::vector<std::string> masprdpackunit::unitTypes() const {
  std::vector<std::string> out;
  for (int i = 0; i < lstunits->list1->rowCount(); ++i) out.push_back(lstunits->list1->cellText(i, 0));
  return out;
}

// Stops without a word from here when the right is missing or no row is highlighted. The pair goes
// to the entry screen as two codes, the product in code21 and the pack in pkcode21.
void masprdpackunit::edit() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "prdpackuni", "146")) return;
  const int row = lstproducts->list1->currentRowIndex();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  controls::MasterHandover& h = ctx_.handover();
  h.addmode = false;
  h.frmmaster = true;
  h.code21 = rows_[row].first;
  h.pkcode21 = rows_[row].second;
  controls::MasterCall call{shell_.session, shell_.company, h};
  {
    // The inner block destroys the entry screen before the list is rebuilt.
    masprdunitadd screen(call);
    runModal(shell_.session, screen);
  }
  rebuild();
}

void masprdpackunit::del() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "prdpackuni", "1")) return;
  const int row = lstproducts->list1->currentRowIndex();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  // The pair is copied, not referenced, so the codes don't depend on rows_, which rebuild clears.
  const auto [product, pack] = rows_[row];
  Session& s = shell_.session;
  // The question names the product only, though the deletion covers just the one pack's units.
  if (!confirmDelete(s, pm::masterName(s, "prd", product))) return;
  pm::deletePackUnits(s, product, pack);
  rebuild();
}

void masprdpackunit::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F3: edit(); return;
    case Qt::Key_F4: del(); return;
    // Other keys keep their usual dialog meaning, such as Esc closing the screen.
    default: QDialog::keyPressEvent(e);
  }
}

// The screen exists only while openSized runs.
void openmasprdpackunit(Shell& shell) {
  masprdpackunit screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters

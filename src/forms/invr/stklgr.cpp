/*
 * Holds two report screens, the stock ledger of one product and pack, and the stock valued by last
 * rate. Both read master tables through rowsOf, sort the rows in memory and give them to a list
 * through cursorOf. In the ledger screen the pack list depends on the product, and refreshPacks
 * keeps the two in step before a pack is picked or a report is run. Each view checks its boxes,
 * computes the report, prints it into xmlobj_ and then shows it.
 */
#include "forms/invr/stklgr.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <algorithm>
#include <map>

#include "controls/lbl.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "forms/invr/stkrpts.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/stock/stock_last_rate.h"
#include "programs/stock/stock_ledger.h"

namespace orv::forms::invr {

namespace ps = programs::stock;
using engine::Field;
using engine::Value;

namespace {

// Rows of a master as (shown..., code) texts, in the order given.
using Rows = std::vector<std::vector<std::string>>;

// Reads a whole master into texts, one per requested field and in that order. A table that is not
// open gives no rows, and a field the table lacks gives a blank text, so callers can rely on fixed
// positions in each row.
Rows rowsOf(Session& session, const char* alias, const std::vector<std::string>& fields) {
  Rows out;
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return out;
  // Taken before the order and record are changed, because the table is shared with the rest of
  // the session.
  engine::TablePlace keep(*t);
  t->setOrder("");
  for (t->goTop(); !t->eof(); t->skip()) {
    std::vector<std::string> row;
    for (const std::string& f : fields) row.push_back(t->hasField(f) ? t->trimmed(f) : std::string());
    out.push_back(std::move(row));
  }
  return out;
}

// Texts are matched to fields by position, not by name, so a row must be laid out like the field
// list. Extra texts or fields on either side are ignored.
std::unique_ptr<engine::Cursor> cursorOf(const std::vector<Field>& fields, const Rows& rows, const char* name) {
  auto out = std::make_unique<engine::Cursor>(fields, name);
  for (const auto& row : rows) {
    std::vector<std::pair<std::string, Value>> values;
    for (std::size_t i = 0; i < fields.size() && i < row.size(); ++i) values.emplace_back(fields[i].name, Value(row[i]));
    out->appendRecord(values);
  }
  out->goTop();
  return out;
}

controls::dropdownlst* picker(QWidget* parent, const char* name, int cols, const std::string& widths, int width) {
  auto* l = new controls::dropdownlst(parent, name);
  // The alias is "c" plus the control's name, and each source must name its cursor the same way:
  // prdlist goes with "cprdlist".
  l->ialias = std::string("c") + name;
  l->cols = cols;
  l->colwidth = widths;
  l->setMinimumWidth(width);
  return l;
}

// Reads the master through on each call and takes the first row with the code. An unknown code
// gives a blank name.
std::string nameOf(Session& session, const char* alias, const std::string& code) {
  for (const auto& row : rowsOf(session, alias, {"code", "name"}))
    if (row[0] == code) return row[1];
  return {};
}

}  // namespace

// ---- the stock ledger

stklgr::stklgr(Shell& shell) : GodownScreen(shell, "stklgr", "STKLGR.SCX") {
  setWindowTitle("Stock Ledger");
  const int bt = static_cast<int>(shell.company.BUSSTYPE);
  // For these two business types the product list shows the item code as its first column and is
  // ordered by it. For the others it shows the name alone.
  const bool byItemCode = bt == 4 || bt == 5;
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lblproduct", "Product Name"), 0, 0);
  prdlist = picker(this, "prdlist", byItemCode ? 2 : 1, byItemCode ? "200,311" : "511", 520);
  prdlist->source = [byItemCode](Session& s) {
    Rows rows = rowsOf(s, "prd", {"icode", "name", "code"});
    // Products with equal keys keep the order they have in the table, as the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [byItemCode](const auto& a, const auto& b) {
      return byItemCode ? a[0] < b[0] : a[1] < b[1];
    });
    if (byItemCode)
      return cursorOf({{"icode", 'C', 20, 0}, {"name", 'C', 40, 0}, {"code", 'C', 6, 0}}, rows, "cprdlist");
    // Drops the leading icode so that name and code become positions 0 and 1, as the two fields
    // below expect.
    for (auto& r : rows) r.erase(r.begin());
    return cursorOf({{"name", 'C', 40, 0}, {"code", 'C', 6, 0}}, rows, "cprdlist");
  };
  if (byItemCode) prdlist->iorder = "icode";
  g->addWidget(prdlist, 0, 1, 1, 3);
  g->addWidget(new controls::lbl(this, "lblpack", "Pack/Size"), 1, 0);
  packlist = picker(this, "packlist", 1, "300", 320);
  // Looks the product up each time the list loads, so the same source serves whichever product is
  // chosen then.
  packlist->source = [this](Session& s) {
    const std::string product = prdlist->seleval();
    std::map<std::string, std::string> names;
    // If a pack code occurs twice in the master the first name is kept, since emplace does not
    // replace an existing key.
    for (const auto& r : rowsOf(s, "mpack", {"code", "name"})) names.emplace(r[0], r[1]);
    Rows rows;
    for (const auto& r : rowsOf(s, "mprdp", {"code", "f_mpack"}))
      if (r[0] == product) rows.push_back({names.count(r[1]) ? names[r[1]] : r[1], r[1]});
    std::stable_sort(rows.begin(), rows.end());
    return cursorOf({{"name", 'C', 40, 0}, {"code", 'C', 6, 0}}, rows, "cpacklist");
  };
  g->addWidget(packlist, 1, 1, 1, 3);
  g->addWidget(new controls::lbl(this, "lblrange", "Date Range"), 2, 0);
  auto* dates = new QHBoxLayout;
  dates->addWidget(new controls::lbl(this, "lblfrom", "From"));
  txtfrom = new controls::txt(this, "txtfrom", controls::txt::Kind::Date);
  txtfrom->setMaximumWidth(110);
  txtfrom->setValue(Value::date(shell.company.dtbegfyr));
  dates->addWidget(txtfrom);
  dates->addWidget(new controls::lbl(this, "lblto", "To"));
  txtto = new controls::txt(this, "txtto", controls::txt::Kind::Date);
  txtto->setMaximumWidth(110);
  txtto->setValue(Value::date(Date::today().stored()));
  dates->addWidget(txtto);
  dates->addStretch(1);
  g->addLayout(dates, 2, 1, 1, 3);
  chkparty = new QCheckBox("Party Wise", this);
  chkparty->setObjectName("chkparty");
  g->addWidget(chkparty, 3, 0);
  partylist = picker(this, "partylist", 2, "300,211", 520);
  partylist->source = [](Session& s) {
    Rows rows = rowsOf(s, "mas", {"name", "city", "code"});
    std::stable_sort(rows.begin(), rows.end());
    return cursorOf({{"name", 'C', 40, 0}, {"city", 'C', 20, 0}, {"code", 'C', 6, 0}}, rows, "cpartylist");
  };
  // Starts disabled to match the unticked box, because the toggled signal fires only on a change.
  partylist->setEnabled(false);
  g->addWidget(partylist, 3, 1, 1, 3);
  cmdview = new controls::btn(this, "cmdview", "&View");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdview);
  buttons->addWidget(cmdexit);
  g->addLayout(buttons, 4, 0, 1, 4);
  g->setColumnStretch(3, 1);

  prdlist->setSourcetype(3);
  packlist->setSourcetype(3);
  partylist->setSourcetype(3);
  // Leaving the product list refreshes the packs: as the pack list takes
  // the focus, before it opens (not on every row the product list passes,
  // which would reload the pack list under its own focus).
  packlist->Text1->installEventFilter(this);
  connect(chkparty, &QCheckBox::toggled, this, [this](bool on) { partylist->setEnabled(on); });
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  prdlist->setSelevalNew();  // the last choice, else the first product
  // The product was set from code just above, without the focus reaching the pack list, so the
  // first load of packs is asked for here.
  refreshPacks();
  prdlist->setFocus();
  // Tall enough for the product list to open eight rows below its box.
  setMinimumHeight(260);
}

// The event is only observed: it goes on to the base class, so the box still handles its focus as
// usual.
bool stklgr::eventFilter(QObject* watched, QEvent* event) {
  if (watched == packlist->Text1 && event->type() == QEvent::FocusIn) refreshPacks();
  return GodownScreen::eventFilter(watched, event);
}

// Reloads the packs when the product differs from the one they were loaded for, and then selects
// the first of them.
void stklgr::refreshPacks() {
  const std::string product = prdlist->seleval();
  // Without this test each return to the pack list would put the choice back to the first pack.
  if (product == packShown_) return;
  packShown_ = product;
  packlist->refresh();
  // The first pack of the product.
  if (engine::Table* c = packlist->cursor()) {
    c->goTop();
    // A product without packs clears the selection, so a pack of the previous product cannot
    // remain, and view then stops at the pack list.
    packlist->setSeleval(c->eof() ? std::string() : c->trimmed("code"));
  }
}

bool stklgr::view() {
  Session& session = shell_.session;
  // View can be reached by its shortcut without the focus passing through the pack list.
  // Refreshing here keeps a new product from being run with the pack of the old one.
  refreshPacks();
  const std::string product = prdlist->seleval(), pack = packlist->seleval();
  // Product is tested first, since the packs depend on it; the focus goes to the first list that
  // lacks a choice.
  if (product.empty() || pack.empty()) {
    (product.empty() ? prdlist : packlist)->setFocus();
    return false;
  }
  // Validity is asked before the values are read. A valid date may still be blank, which the test
  // further down catches.
  if (!txtfrom->valid() || !txtto->valid()) return false;
  const Date from = Date::fromStored(txtfrom->value().asText()), to = Date::fromStored(txtto->value().asText());
  if (from.empty() || to.empty()) {
    (from.empty() ? txtfrom : txtto)->setFocus();
    return false;
  }
  ps::StockLedgerScope scope;
  scope.product = product;
  scope.pack = pack;
  scope.from = from.stored();
  scope.to = to.stored();
  // The party counts only while the box is ticked. A party left selected in the disabled list does
  // not narrow the ledger.
  if (chkparty->isChecked()) scope.party = partylist->seleval();
  const ReportBranchSwitch& sw = reportBranchSwitch(session);
  // Any switch value other than 1 becomes 2, so the ledger sees just two cases. The branch code
  // goes along in both, but its name is looked up for the print only in the first.
  scope.branchWise = sw.rpt_branchWise == 1 ? 1 : 2;
  scope.branchCode = sw.rpt_branchCode;
  scope.busstype = static_cast<int>(shell_.company.BUSSTYPE);
  const ps::StockLedger ledger = ps::smstklgr(session, scope);

  ps::StockLedgerPrint print;
  print.productName = nameOf(session, "prd", product);
  print.packName = nameOf(session, "mpack", pack);
  if (scope.branchWise == 1) print.branchName = nameOf(session, "mbrnch", scope.branchCode);
  print.busstype = scope.busstype;
  print.stkrptdeci = static_cast<int>(shell_.company.STKRPTDECI);
  ps::printStockLedger(xmlobj_, ledger, print);
  // Shown only after the ledger has been printed into the object, as this call presents what was
  // written there.
  xmlobj_.xmlshow();
  return true;
}

// ---- the stock by last rate

stklastrate::stklastrate(Shell& shell) : GodownScreen(shell, "stklastrate", "STKLASTRATE.SCX") {
  setWindowTitle("Stock Report Last Rate Wise");
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lbldate", "As On"), 0, 0);
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->setMaximumWidth(110);
  txtdate->setValue(Value::date(Date::today().stored()));
  g->addWidget(txtdate, 0, 1);
  chkmake = new QCheckBox("Make Wise ", this);
  chkmake->setObjectName("chkmake");
  g->addWidget(chkmake, 1, 0);
  makelist = picker(this, "makelist", 1, "300", 320);
  // Makes are listed by name, then by code where two share a name.
  makelist->source = [](Session& s) {
    Rows rows = rowsOf(s, "cmp", {"name", "code"});
    std::stable_sort(rows.begin(), rows.end());
    return cursorOf({{"name", 'C', 40, 0}, {"code", 'C', 6, 0}}, rows, "cmakelist");
  };
  makelist->setSourcetype(3);
  // Disabled like the unticked chkmake; the handler below switches the two together.
  makelist->setEnabled(false);
  g->addWidget(makelist, 1, 1);
  cmdview = new controls::btn(this, "cmdview", "&View");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdview);
  buttons->addWidget(cmdexit);
  g->addLayout(buttons, 2, 0, 1, 2);
  connect(chkmake, &QCheckBox::toggled, this, [this](bool on) { makelist->setEnabled(on); });
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  txtdate->setFocus();
}

// Returns true only when a report was shown. An invalid or blank date ends the run before any
// stock is read.
bool stklastrate::view() {
  if (!txtdate->valid()) return false;
  const Date asOn = Date::fromStored(txtdate->value().asText());
  if (asOn.empty()) {
    txtdate->setFocus();
    return false;
  }
  // A blank make stands for no choice of make, so a make still selected from an earlier tick is
  // left out once the box is cleared.
  const std::string make = chkmake->isChecked() ? makelist->seleval() : std::string();
  const ps::LastRateReport report = ps::stockByLastRate(shell_.session, asOn.stored(), make);
  // The same stored date goes to the calculation and to the print, so the date printed is the one
  // the stock was worked out for.
  ps::printStockByLastRate(xmlobj_, report, asOn.stored());
  xmlobj_.xmlshow();
  return true;
}

void openstklgr(Shell& shell) {
  stklgr screen(shell);
  masters::runModal(shell.session, screen);
}

void openstklastrate(Shell& shell) {
  stklastrate screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr

/*
 * Shows the prices of one product in one pack, lets the user add, change and delete them, and
 * writes the company's rate list. Picking an entry in the product list leads through takeProduct()
 * to choose(), which stores the product and pack codes, lists the units and calls rebuild() for
 * the prices. rebuild() keeps codes_ in step with the visible rows, and current() turns the
 * selected row into the price code that edit and delete work on. Both entry screens are opened by
 * openEntry(), which reads the table afresh afterwards. The rate list does not depend on the
 * product chosen.
 */
#include "forms/masters/masrate.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "data/rights.h"
#include "engine/number.h"
#include "engine/query.h"
#include "forms/masters/master_list.h"
#include "forms/masters/masrateadd.h"
#include "forms/masters/masrateaddmd.h"
#include "programs/masters/packs.h"
#include "programs/masters/prices.h"

namespace orv::forms::masters {

using engine::Value;
namespace pm = programs::masters;

std::string printRateList(Session& session, report::xmlobj& writer) {
  const std::vector<pm::RateListLine> lines = pm::rateListLines(session);
  // With no lines the function returns before the writer is touched, and the empty name tells the
  // caller that no workbook was made.
  if (lines.empty()) {
    session.ui().message("Products rate not feeded, Please Check!", "ORV", MsgIcon::Stop);
    return {};
  }
  writer.sh = 6;
  writer.colhdngrows = 1;
  writer.nocolums = 5;
  writer.pg_varclear();
  report::ReportState& r = writer.state();
  const double widths[] = {200, 150, 60, 60, 60};
  const char* headings[] = {"PRODUCT", "PACKING", "RATE", "UNIT RATE", "EFF.DATE"};
  // The report's columns count from 1 and the two arrays from 0, hence c - 1: column 3 takes
  // widths[2], which is 60, and the heading "RATE".
  for (long c = 1; c <= 5; ++c) {
    r.colidx(c, 1) = Value(c);
    r.colidx(c, 2) = Value(widths[c - 1]);
    r.colhdng1[c] = headings[c - 1];
  }
  r.xmlrows1[3] = "No_Cell1";
  r.xmlrows1[4] = "No_Cell1";
  r.hdng = "Rate List ";
  writer.pg_head();
  for (const pm::RateListLine& line : lines) {
    r.nolnprint = 1;
    r.xmlrow1[1] = Value(line.product);
    r.xmlrow1[2] = Value(line.pack);
    r.xmlrow1[3] = Value(line.rate);
    r.xmlrow1[4] = Value(line.unitRate);
    r.xmlrow1[5] = Value::date(line.effdate);
    writer.pg_line();
  }
  // The row cells still hold the last price line, so they are blanked before the footer line is
  // written.
  for (long c = 1; c <= 5; ++c) r.xmlrow1[c] = Value("");
  writer.pg_ftline();
  return writer.xmlshow();
}

namespace {

}  // namespace

// ---- the price list

masrate::masrate(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "MASRATE.SCX"), writer_(shell.session, shell.company) {
  setObjectName("masrate");
  ctx_.attach(this);
  setWindowTitle("Rate Master");
  // A window of fixed size without a title bar (openScreen fixes the size).
  setWindowFlag(Qt::FramelessWindowHint);
  // Decides whether the product list carries the item code as its first column and sorts by it.
  // The source hook takes a copy, since it can run after the constructor has returned.
  const bool byIcode = shell.company.BUSSTYPE == 4 || shell.company.BUSSTYPE == 5;
  cmbproduct = new controls::dropdownlst(this, "cmbproduct");
  cmbproduct->source = [byIcode](Session& s) {
    std::vector<engine::Field> fields = {{"icode", 'C', 15, 0}, {"name", 'C', 40, 0}, {"pname", 'C', 30, 0},
                                         {"code", 'C', 12, 0}};
    // icode stands first in the field list, so erasing the first field leaves name, pname and
    // code.
    if (!byIcode) fields.erase(fields.begin());
    auto out = std::make_unique<engine::Cursor>(fields, "prdpacks");
    engine::Table* packs = pm::masterTable(s, "mprdp");
    // Without the table of product packs the list is simply empty.
    if (packs == nullptr) return out;
    struct Row {
      std::string icode, name, pname, code;
    };
    std::vector<Row> rows;
    auto all = engine::query::filter(*packs);
    for (all->goTop(); !all->eof(); all->skip()) {
      engine::Table& products = pm::requireTable(s, "prd");
      products.setOrder("code");
      // A pack whose product is no longer found is left out. A pack whose own name is not found
      // stays in the list with a blank pack name.
      if (!products.seek(all->trimmed("code"))) continue;
      engine::Table& names = pm::requireTable(s, "mpack");
      names.setOrder("code");
      const std::string pname = names.seek(all->trimmed("f_mpack")) ? names.trimmed("name") : "";
      // The product and pack codes are joined untrimmed, so each keeps its full width and
      // takeProduct() can cut them apart by position.
      rows.push_back({products.trimmed("icode"), products.trimmed("name"), pname, all->text("code") + all->text("f_mpack")});
    }
    // Orders by item code first where that is shown, then by product name, then by pack name. Two
    // packs of one product therefore stand together, sorted by pack.
    std::stable_sort(rows.begin(), rows.end(), [byIcode](const Row& a, const Row& b) {
      if (byIcode && a.icode != b.icode) return a.icode < b.icode;
      return a.name != b.name ? a.name < b.name : a.pname < b.pname;
    });
    for (const Row& r : rows) {
      // The values are matched to fields by name, so adding icode last does not matter even though
      // its column comes first.
      pm::FieldValues v = {{"name", r.name}, {"pname", r.pname}, {"code", r.code}};
      if (byIcode) v.emplace_back("icode", r.icode);
      out->appendRecord(v);
    }
    return out;
  };
  cmbproduct->ialias = "crateprd";
  cmbproduct->iorder = byIcode ? "icode" : "name";
  // The count stops short of the joined code, which is the last field and serves as the value of
  // the entry.
  cmbproduct->cols = byIcode ? 3 : 2;
  cmbproduct->colwidth = byIcode ? "150,250,150" : "350,150";
  // seleval() runs this hook again; once is enough.
  cmbproduct->interchange = [this] { takeProduct(); };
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
  chkmdversion = new QCheckBox("M.D. Version", this);
  const ListButtons made = makeListButtons(this, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}});
  cmdadd = made.add;
  cmdedit = made.edit;
  cmddel = made.del;
  cmdexit = made.exit;
  cmdratelist = new controls::btn(this, "cmdratelist", "&Rate List");
  connect(cmdratelist, &QPushButton::clicked, this, [this] { rateList(); });
  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel("PRICE LIST", this));
  auto* product = new QHBoxLayout;
  product->addWidget(new QLabel("Product", this));
  product->addWidget(cmbproduct, 1);
  top->addLayout(product);
  auto* middle = new QHBoxLayout;
  middle->addWidget(lstunits, 1);
  middle->addWidget(lstprices, 5);
  top->addLayout(middle);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(chkmdversion);
  for (QWidget* w : {cmdadd, cmdedit, cmddel, cmdratelist, cmdexit}) buttons->addWidget(w);
  top->addLayout(buttons);
  // The lists are started after the buttons exist, because the row hook of lstprices uses cmdedit
  // and cmddel.
  lstunits->start();
  lstprices->start();
  cmdedit->setEnabled(false);
  cmddel->setEnabled(false);
  // The list opens on a product and pack (the last chosen, else the first),
  // so Add has something to price at once.
  cmbproduct->setSelevalNew();
  // If the list gave no usable entry, prdcd_ keeps its starting value "xx", which add() tests for.
  takeProduct();
}

// The flag makes the nested call return at once, while the outer call goes on with the value it
// was given.
void masrate::takeProduct() {
  if (inProductChange_) return;
  inProductChange_ = true;
  const std::string value = cmbproduct->seleval();
  inProductChange_ = false;
  // The first six characters are the product and the next six the pack. "P1    000012" gives
  // product "P1" and pack "000012". A value shorter than twelve characters, such as an empty one,
  // leaves the previous choice in place.
  if (value.size() >= 12) choose(pm::trimmedText(value.substr(0, 6)), value.substr(6, 6));
}

// Stores both codes first, because rebuild() filters by them. The units are sorted by name after
// the lookup, since the mprdu rows hold just the unit codes.
void masrate::choose(const std::string& product, const std::string& pack) {
  prdcd_ = product;
  packcd_ = pack;
  Session& s = shell_.session;
  auto units = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 30, 0}});
  std::vector<std::string> names;
  if (engine::Table* rows = pm::masterTable(s, "mprdu")) {
    auto own = engine::query::filter(*rows, [&](const engine::Record& r) {
      // The stored pack code is trimmed but the given one is compared as it comes, so a caller
      // must pass it without padding.
      return r.trimmed("code") == product && r.trimmed("f_mpack") == pack;
    });
    for (own->goTop(); !own->eof(); own->skip()) names.push_back(pm::masterName(s, "ucmas", own->trimmed("f_ucmas")));
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) units->appendRecord({{"name", name}});
  lstunits->list1->setRows(*units);
  rebuild();
}

// Reads the rates of the current product and pack, latest effective date first. codes_ must get
// one entry per row shown and in the same order, as current() uses the row number as its index.
void masrate::rebuild() {
  auto rows = engine::query::orderBy(
      pm::requireTable(shell_.session, "rate"), [](const engine::Record& r) { return r.text("effdate"); }, true,
      [&](const engine::Record& r) { return r.trimmed("f_mprd") == prdcd_ && r.trimmed("f_mpack") == packcd_; });
  codes_.clear();
  // These names are also the field names read from the rate table in the loop below, so a column
  // cannot be renamed on one side alone.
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
  // The selection goes back to the top row after every reload, so the row last edited may not be
  // the one selected. The buttons are then set directly, without relying on the list's hook.
  lstprices->list1->setCurrentRowIndex(codes_.empty() ? -1 : 0);
  cmdedit->setEnabled(!codes_.empty());
  cmddel->setEnabled(!codes_.empty());
}

// An empty result means that no row is selected. The range check also covers the -1 of an empty
// list.
std::string masrate::current() const {
  const int row = lstprices->list1->currentRowIndex();
  return row >= 0 && row < static_cast<int>(codes_.size()) ? codes_[row] : std::string();
}

std::vector<std::string> masrate::unitTypes() const {
  std::vector<std::string> out;
  for (int i = 0; i < lstunits->list1->rowCount(); ++i) out.push_back(lstunits->list1->cellText(i, 0));
  return out;
}

// The M.D. screen gets its codes as arguments, the full one through the handover. In add mode the
// M.D. screen is given an empty price code, so the selected row is not taken for the one to
// change.
void masrate::openEntry(bool addmode) {
  controls::MasterHandover& h = handOver(shell_.session, addmode, current());
  h.prdcode21 = prdcd_;
  h.pkcode21 = packcd_;
  if (chkmdversion->isChecked()) {
    masrateaddmd screen(shell_.session, shell_.company, addmode, addmode ? std::string() : current(), prdcd_,
                        packcd_);
    runModal(shell_.session, screen);
  } else {
    controls::MasterCall call{shell_.session, shell_.company, h};
    masrateadd screen(call);
    runModal(shell_.session, screen);
  }
  rebuild();
}

void masrate::add() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "pricemas", "136")) return;
  // "xx" means that no product has been chosen yet, and a pack code must have its full six
  // characters. The message depends on whether the list is empty or merely has no choice made.
  if (prdcd_ == "xx" || packcd_.size() != 6) {
    // Nothing to price yet: say so rather than do nothing.
    shell_.session.ui().wait(cmbproduct->List1->rowCount() == 0 ? "No Product has a Pack to price"
                                                                 : "Choose a Product first",
                             1.5);
    cmbproduct->setFocus();
    return;
  }
  openEntry(true);
}

void masrate::edit() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "pricemas", "146")) return;
  if (!current().empty()) openEntry(false);
}

void masrate::del() {
  // The right is checked before the selection, so a user without it is turned away even when the
  // list is empty.
  if (!data::getrights(shell_.session, shell_.company.usercd, "pricemas", "1") || current().empty()) return;
  if (confirmDelete(shell_.session, "Selected Price"))
    pm::deletePriceRow(shell_.session, current());
  rebuild();
}

std::string masrate::rateList() { return printRateList(shell_.session, writer_); }

// Shortcut keys do not pass through the buttons, so the enabled state is checked here for edit and
// delete. Keys that are not list keys go on to QDialog.
void masrate::keyPressEvent(QKeyEvent* e) {
  if (!handleListKey(*e, {[this] { add(); }, [this] { if (cmdedit->isEnabled()) edit(); },
                          [this] { if (cmddel->isEnabled()) del(); }, [this] { rebuild(); }}))
    QDialog::keyPressEvent(e);
}

void openmasrate(Shell& shell) {
  masrate screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters

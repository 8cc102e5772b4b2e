/*
 * Takes in one item line of a production entry: product, batch, pack, unit and two quantities.
 * ProductionLineScreen builds the boxes and keeps the lists in step: batches and packs follow the
 * product, units follow product and pack, and their sources read product_ and pack_ whenever they
 * are refreshed. invproductionprdadd is the form for finished goods. It presets or loads a line,
 * and its save() stores the line, refreshes the entry screen and then runs the raw material dialog
 * for the stored key before it closes.
 */
#include "forms/inv/invproductionprdadd.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>

#include "engine/query.h"
#include "engine/text.h"
#include "forms/inv/invproductionprdaddrw.h"
#include "forms/inv/invproductionshowadd.h"
#include "forms/inv/line_screen_parts.h"
#include "forms/masters/master_list.h"
#include "lib/rows.h"

namespace orv::forms::inv {

namespace pp = programs::production;
using engine::trimmed;

namespace {

// The four lists share this layout; packs and units leave the stock column empty.
std::unique_ptr<engine::Cursor> listCursor(const std::string& name) {
  return std::make_unique<engine::Cursor>(
      // Shown: the name and the stock; the code is the list's value.
      std::vector<engine::Field>{{"name", 'C', 40, 0}, {"stock", 'C', 14, 0}, {"code", 'C', 9, 0}}, name);
}

// Fixed notation with three decimals: 12.5 becomes "12.500", and large stocks do not turn into
// exponents.
std::string stockText(double qty) { return QString::number(qty, 'f', 3).toStdString(); }

}  // namespace

ProductionLineScreen::ProductionLineScreen(Shell& shell, invproductionshowadd& entry, const char* name,
                                           bool withRemark, QWidget* parent)
    : QDialog(parent), shell_(shell), entry_(entry), screen_(shell.session, shell.company, name) {
  screen_.attach(this);
  setWindowTitle("Item Modification Window");
  setModal(true);
  // Installation KR1106 offers only the products of kind 1.
  const bool kindOne = trimmed(shell.company.instsrno1) == "KR1106" && std::string(name) == "INVPRODUCTIONPRDADD.SCX";
  // The raw screen opens over the finished one: each keeps its lists' cursors
  // under aliases of its own.
  const std::string a = withRemark ? "cprodfin" : "cprodraw";
  // The finished screen gets cprodfinprd, cprodfinbch and so on, the raw one cprodrawprd,
  // cprodrawbch. The ialias settings below build the same names again, so a changed suffix has to
  // be changed in both places.
  const std::string aPrd = a + "prd", aBch = a + "bch", aPack = a + "pack", aUnit = a + "unit";

  cmbproduct = new controls::dropdownlst(this, "cmbproduct");
  cmbproduct->source = [kindOne, aPrd](Session& s) {
    auto c = listCursor(aPrd);
    engine::Table* prd = line_parts::tableOr(s, "prd");
    // Without the product table the list is empty rather than an error.
    if (prd == nullptr) return c;
    auto found = engine::query::orderBy(
        *prd, [](const engine::Record& r) { return r.text("name"); }, false,
        [kindOne](const engine::Record& r) {
          // Without kindOne each product passes. With it a product of itype 1 stays and one of
          // itype 2 drops out, and a table that has no itype field offers nothing.
          return !kindOne || (r.table().hasField("itype") && r.number("itype") == 1);
        });
    for (found->goTop(); !found->eof(); found->skip())
      c->appendRecord({{"name", found->trimmed("name")}, {"code", found->trimmed("code")},
                       {"stock", stockText(found->number("qty"))}});
    return c;
  };
  cmbproduct->ialias = a + "prd";
  cmbproduct->cols = 2;
  cmbproduct->colwidth = "300,90";
  cmbproduct->invokemaster = true;
  cmbproduct->invokealias = "prd";
  cmbproduct->setMinimumWidth(400);

  cmbbatch = new controls::dropdownlst(this, "cmbbatch");
  cmbbatch->source = [this, aBch](Session& s) {
    auto c = listCursor(aBch);
    engine::Table* batches = line_parts::tableOr(s, "BATCH");
    // Read at each refresh and not when the screen is built, so product_ must be set before
    // cmbbatch is refreshed. An empty product gives an empty list, not the batches of all
    // products.
    const std::string product = product_;
    if (batches == nullptr || product.empty()) return c;
    auto found = engine::query::orderBy(
        *batches, [](const engine::Record& r) { return r.text("batch"); }, false,
        [product](const engine::Record& r) { return r.trimmed("f_mprd") == product; });
    for (found->goTop(); !found->eof(); found->skip())
      c->appendRecord({{"name", found->trimmed("batch")}, {"code", found->trimmed("code")},
                       {"stock", stockText(found->number("qty"))}});
    return c;
  };
  cmbbatch->ialias = a + "bch";
  cmbbatch->cols = 2;
  cmbbatch->colwidth = "240,90";
  cmbbatch->invokemaster = true;
  cmbbatch->invokealias = "bch";
  cmbbatch->setMinimumWidth(340);

  cmbpack = new controls::dropdownlst(this, "cmbpack");
  cmbpack->source = [this, aPack](Session& s) {
    auto c = listCursor(aPack);
    for (const line_parts::CodeName& p : line_parts::productPacks(s, product_))
      c->appendRecord({{"name", p.name}, {"code", p.code}});
    return c;
  };
  cmbpack->ialias = a + "pack";
  cmbpack->setMinimumWidth(240);
  cmbunit = new controls::dropdownlst(this, "cmbunit");
  // Depends on product_ and pack_ together, so both must be up to date before cmbunit is
  // refreshed.
  cmbunit->source = [this, aUnit](Session& s) {
    auto c = listCursor(aUnit);
    for (const line_parts::CodeName& u :
         line_parts::packUnits(s, product_, pack_))
      c->appendRecord({{"name", u.name}, {"code", u.code}});
    return c;
  };
  cmbunit->ialias = a + "unit";
  cmbunit->setMinimumWidth(240);

  txtqty = line_parts::numberBox(this, "txtqty", 2, 6);
  txtloose = line_parts::numberBox(this, "txtloose", 0, 4);
  // Stays null on a screen without a remark; the layout, the tab chain, input() and focusOn() test
  // for that.
  txtremark = nullptr;
  if (withRemark) {
    txtremark = new controls::txt(this, "txtremark");
    txtremark->setMaxLength(30);
    txtremark->setMinimumWidth(300);
  }
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  // The company's own word for the batch field; a setting that is empty or just blanks falls back
  // to "Serial No.".
  const std::string serialLabel =
      trimmed(shell.company.LBL_SERIAL).empty() ? "Serial No." : trimmed(shell.company.LBL_SERIAL);
  lblbatch = new controls::lbl(this, "lblbatch", serialLabel.c_str());
  auto* g = new QGridLayout(this);
  // Moves on with the second widget of each pair, so a label and its box share a row and no gap is
  // left for a missing remark. With the remark in row 6, row 7 stretches and the buttons land in
  // row 8; without it they land in row 7.
  int row = 0;
  g->addWidget(new controls::lbl(this, "lblproduct", "Product"), row, 0);
  g->addWidget(cmbproduct, row++, 1);
  g->addWidget(lblbatch, row, 0);
  g->addWidget(cmbbatch, row++, 1);
  g->addWidget(new controls::lbl(this, "lblpack", "Pack/Size"), row, 0);
  g->addWidget(cmbpack, row++, 1);
  g->addWidget(new controls::lbl(this, "lblunit", "Unit"), row, 0);
  g->addWidget(cmbunit, row++, 1);
  g->addWidget(new controls::lbl(this, "lblqty", "Qty"), row, 0);
  g->addWidget(txtqty, row++, 1, Qt::AlignLeft);
  g->addWidget(new controls::lbl(this, "lblloose", "Loose"), row, 0);
  g->addWidget(txtloose, row++, 1, Qt::AlignLeft);
  if (txtremark != nullptr) {
    g->addWidget(new controls::lbl(this, "lblremark", "Remark"), row, 0);
    g->addWidget(txtremark, row++, 1, Qt::AlignLeft);
  }
  g->setRowStretch(row++, 1);
  g->addLayout(line_parts::buttonRow({cmdsave, cmdexit}), row, 0, 1, 2);
  // Room for each list's eight rows below or above it on the window.
  setMinimumSize(640, 520);
  if (txtremark != nullptr)
    line_parts::tabChain({cmbproduct, cmbbatch, cmbpack, cmbunit, txtqty, txtloose, txtremark, cmdsave, cmdexit});
  else
    line_parts::tabChain({cmbproduct, cmbbatch, cmbpack, cmbunit, txtqty, txtloose, cmdsave, cmdexit});

  // The sources and aliases must be in place by now. The change handlers are attached only after
  // these four calls, so a change raised here cannot run productChanged() halfway through.
  cmbproduct->setSourcetype(3);
  cmbbatch->setSourcetype(3);
  cmbpack->setSourcetype(3);
  cmbunit->setSourcetype(3);
  // The lists follow the product and the pack once all are loaded.
  cmbproduct->interchange = [this] { productChanged(); };
  // A pack picked by the user renews the units alone. While productChanged() is at work this
  // returns at once, because that method renews pack_ and the units itself.
  cmbpack->interchange = [this] {
    if (following_) return;
    pack_ = trimmed(cmbpack->seleval());
    cmbunit->refresh();
  };
  // Follows the product once more on leaving its box, so that productLeft() finds product_ and the
  // dependent lists up to date.
  line_parts::whenLeft(this, {{cmbproduct, [this] {
                                 productChanged();
                                 productLeft();
                               }}});
}

ProductionLineScreen::~ProductionLineScreen() = default;

// Brings the other lists in line with the chosen product. The order matters: product_ first, then
// batches and packs, then pack_ from the renewed pack list, and the units last because they need
// both.
void ProductionLineScreen::productChanged() {
  if (following_) return;
  // Refreshing a list can raise its change handler; the flag makes such a call return at once. It
  // is cleared on the last line, so a return added in between would stop the lists from following
  // for good.
  following_ = true;
  const std::string product = trimmed(cmbproduct->seleval());
  product_ = product;
  Session& s = shell_.session;
  // Stays false for an empty product, an unknown code or a missing table, and the batch list is
  // then disabled.
  bool lotwise = false;
  if (engine::Table* prd = line_parts::tableOr(s, "prd")) {
    rows::orderBy(*prd, "code");
    lotwise = !product.empty() && rows::find(*prd, {{"code", product}}, "code") && prd->logical("lotwise");
  }
  cmbbatch->prdcode = product;
  cmbbatch->refresh();
  // Enter in the product list has moved on to the batch list: a product
  // without batches passes it on to the pack.
  const bool batchFocused = cmbbatch->isAncestorOf(QApplication::focusWidget()) || cmbbatch->hasFocus();
  // The focus is looked up before this line because Qt takes it away from a widget that is being
  // disabled.
  cmbbatch->setEnabled(lotwise);
  if (!lotwise && batchFocused) cmbpack->setFocus();
  cmbpack->refresh();
  // The refresh may leave a different pack chosen, so the choice is read back before the units are
  // loaded for it.
  pack_ = trimmed(cmbpack->seleval());
  cmbunit->refresh();
  following_ = false;
}

// Sets the product first and the unit last, because each choice needs a list already filled for
// the one before it. The units are loaded again after the stored pack is set; until then they
// belong to the pack that productChanged() found.
void ProductionLineScreen::showStored(const std::string& product, const std::string& batch, const std::string& pack,
                                      const std::string& unit, const Decimal& pqty, const Decimal& pqtyf) {
  cmbproduct->setSeleval(product);
  productChanged();
  cmbbatch->setSeleval(batch);
  cmbpack->setSeleval(pack);
  pack_ = trimmed(cmbpack->seleval());
  cmbunit->refresh();
  cmbunit->setSeleval(unit);
  line_parts::putFigure(txtqty, pqty);
  line_parts::putFigure(txtloose, pqtyf);
}

pp::LineInput ProductionLineScreen::input() {
  pp::LineInput in;
  in.product = trimmed(cmbproduct->seleval());
  // A disabled batch list may still hold a code, so a product that is not lotwise goes out with an
  // empty batch.
  in.batchCode = cmbbatch->isEnabled() ? trimmed(cmbbatch->seleval()) : std::string();
  in.pack = trimmed(cmbpack->seleval());
  in.unit = trimmed(cmbunit->seleval());
  in.pqty = line_parts::boxDecimal(txtqty);
  in.pqtyf = line_parts::boxDecimal(txtloose);
  if (txtremark != nullptr) in.desa = trimmed(txtremark->text().toStdString());
  return in;
}

// Puts the cursor in the field that a refused save names. None leaves the focus alone, and so does
// Remark on a screen without that box.
void ProductionLineScreen::focusOn(pp::LineField field) {
  switch (field) {
    case pp::LineField::Product: cmbproduct->setFocus(); break;
    case pp::LineField::Batch: cmbbatch->setFocus(); break;
    case pp::LineField::Qty: txtqty->setFocus(); break;
    case pp::LineField::Loose: txtloose->setFocus(); break;
    case pp::LineField::Remark:
      if (txtremark != nullptr) txtremark->setFocus();
      break;
    case pp::LineField::None: break;
  }
}

void ProductionLineScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// In add mode a key given by the caller is dropped, so save() then passes an empty eunq_ for the
// line.
invproductionprdadd::invproductionprdadd(Shell& shell, invproductionshowadd& entry, const std::string& eunq21,
                                         bool addmode21, QWidget* parent)
    : ProductionLineScreen(shell, entry, "INVPRODUCTIONPRDADD.SCX", true, parent),
      eunq_(addmode21 ? std::string() : eunq21),
      addmode_(addmode21) {
  setObjectName("invproductionprdadd");
  // The base class connects Exit only; Save is connected here because storing the line belongs to
  // this form.
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  Session& s = shell.session;
  engine::Table* lines = line_parts::tableOr(s, "tpurl");
  if (addmode_) {
    // The product of the purchase-side line added last.
    std::string last, lastKey;
    if (lines != nullptr) {
      // The table is shared through the session, so its order is noted, switched off for a walk
      // over the records and put back afterwards.
      const std::string order = lines->order();
      lines->setOrder("");
      for (lines->goTop(); !lines->eof(); lines->skip())
        if (lines->trimmed("eunq") > lastKey) {
          // Keeps the product of the greatest key seen so far. Keys compare as text: "0012" comes
          // after "0009", but "9" would come after "12". With no lines, last stays empty and no
          // product is preset.
          lastKey = lines->trimmed("eunq");
          last = lines->trimmed("f_mprd");
        }
      lines->setOrder(order);
    }
    cmbproduct->setSelevalNew(last);
    // Called directly so that the batch, pack and unit lists fit the preset product before the
    // user touches anything.
    productChanged();
  } else {
    // Picks the stored line by its key among the finished lines of this entry. If none matches,
    // the boxes stay as the base class built them.
    for (const pp::FinishedLine& l : pp::finishedLines(s, entry.unq()))
      if (l.eunq == eunq_) {
        showStored(l.product, l.batchCode, l.pack, l.unit, l.pqty, l.pqtyf);
        txtremark->setText(QString::fromStdString(l.desa));
      }
  }
  cmbproduct->setFocus();
}

// Returns false and stays open when the line is refused, with the focus on the field at fault.
// Otherwise the line is stored before the raw material is asked for.
bool invproductionprdadd::save() {
  Session& s = shell_.session;
  const pp::LineSave saved = pp::saveFinishedLine(s, entry_.context(), entry_.unq(), eunq_, input());
  if (saved.outcome != pp::Outcome::Done) {
    focusOn(saved.field);
    return false;
  }
  // Set before the refresh, so the entry screen already knows the stored line's key while it
  // reloads.
  entry_.inveunq = saved.key;
  entry_.refreshLines();
  entry_.cmdCalc();
  // The raw material issued for the line, then this screen closes.
  {
    // Needs the key from the save above, and opens after a changed line as well as a new one. Its
    // outcome is not checked, so leaving it does not take back the finished line.
    invproductionprdaddrw raw(shell_, entry_, saved.key, "", true);
    masters::runModal(s, raw);
  }
  // Refreshed again, as the raw screen may have changed lines since the first time. The block
  // above has already destroyed that screen.
  entry_.refreshLines();
  accept();
  return true;
}

}  // namespace orv::forms::inv

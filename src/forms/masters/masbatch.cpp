/*
 * Shows the serials of one product in one pack, with the purchase and sales rows of the selected
 * serial. The product and pack are held in prdcd_ and packCode_; a change to either runs
 * rebuildSerials, which refills the list and ends in setCurrent, and that sets the buttons and
 * refills both histories. codes_ runs parallel to the list rows, so a row number leads to the
 * serial's code. Adding and editing hand product, pack and serial to masbatchadd through
 * openEntry, and the list is rebuilt after each of them and after a delete.
 */
#include "forms/masters/master_list.h"
#include "forms/masters/masbatch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "data/rights.h"
#include "engine/query.h"
#include "forms/masters/masbatchadd.h"
#include "lib/date.h"
#include "programs/masters/packs.h"
#include "programs/masters/serials.h"

namespace orv::forms::masters {

using engine::Value;
namespace pm = programs::masters;

namespace {

// Trims before cutting, so field padding does not use up the n characters: with n = 6,
// "INV0001234" gives "001234", while "A12" comes back whole.
std::string lastChars(const std::string& text, std::size_t n) {
  const std::string t = pm::trimmedText(text);
  return t.size() > n ? t.substr(t.size() - n) : t;
}

// Reads the cells back from the list rather than from the tables, so callers get the shortened
// bill numbers and rounded quantities that showHistories put there.
std::vector<std::vector<std::string>> rowsOf(const controls::clist* l, int columns) {
  std::vector<std::vector<std::string>> out;
  for (int i = 0; i < l->list1->rowCount(); ++i) {
    std::vector<std::string> row;
    for (int c = 0; c < columns; ++c) row.push_back(l->list1->cellText(i, c));
    out.push_back(row);
  }
  return out;
}

}  // namespace

masbatch::masbatch(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "MASBATCH.SCX") {
  setObjectName("masbatch");
  ctx_.attach(this);
  const std::string word = shell.company.LBL_SERIAL.empty() ? "Serial No." : shell.company.LBL_SERIAL;
  setWindowTitle("Batch Master");
  // A window of fixed size without a title bar (openScreen fixes the size).
  setWindowFlag(Qt::FramelessWindowHint);
  const bool medical = shell.company.BUSSTYPE == 3;
  cmbproduct = new controls::dropdownlst(this, "cmbproduct");
  // Business type 3 lists every product, the others only those flagged lotwise. The flag is
  // captured by value because the source can run after the constructor's local is gone.
  cmbproduct->source = [medical](Session& s) {
    return engine::query::orderBy(
        pm::requireTable(s, "prd"), [](const engine::Record& r) { return r.text("name"); }, false,
        [medical](const engine::Record& r) { return medical || r.logical("lotwise"); }, {"name", "code"});
  };
  cmbproduct->ialias = "cbchprd";
  cmbproduct->interchange = [this] {
    // The flag stops the hook from running inside itself while seleval is read. It is cleared
    // before chooseProduct, which works with the code already fetched.
    if (inChange_) return;
    inChange_ = true;
    const std::string code = pm::trimmedText(cmbproduct->seleval());
    inChange_ = false;
    chooseProduct(code);
  };
  cmddetails = new controls::btn(this, "cmddetails", "Show Product Details");
  connect(cmddetails, &QPushButton::clicked, this, [this] { showProductDetails(); });
  cmbpack = new controls::dropdownlst(this, "cmbpack");
  cmbpack->source = [this](Session& s) {
    auto out = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 30, 0}, {"code", 'C', 6, 0}});
    engine::Table* rows = pm::masterTable(s, "mprdp");
    // The pack list stays empty until showProductDetails has set shownProduct_.
    if (rows == nullptr || shownProduct_.empty()) return out;
    auto own = engine::query::filter(*rows, [&](const engine::Record& r) { return r.trimmed("code") == shownProduct_; });
    std::vector<std::pair<std::string, std::string>> packs;
    engine::Table& names = pm::requireTable(s, "mpack");
    for (own->goTop(); !own->eof(); own->skip()) {
      names.setOrder("code");
      // Taken untrimmed: rebuildSerials accepts a pack code only at six characters and compares it
      // with the untrimmed f_mpack of the serial.
      const std::string code = own->text("f_mpack");
      // A pack missing from mpack is still listed, with a blank name, and so sorts to the top.
      packs.emplace_back(names.seek(own->trimmed("f_mpack")) ? names.trimmed("name") : "", code);
    }
    std::sort(packs.begin(), packs.end());
    for (const auto& [name, code] : packs) out->appendRecord({{"name", name}, {"code", code}});
    return out;
  };
  cmbpack->ialias = "cbchpack";
  lstserials = new controls::clist(this, "lstserials");
  lstserials->title = word;
  lstserials->setColnos(2);
  lstserials->setColwdth("200,200");
  lstserials->setColhdng(word + ",Reference No.");
  lstserials->InteractiveChange = [this] { setCurrent(lstserials->list1->currentRowIndex()); };
  lstpurchases = new controls::clist(this, "lstpurchases");
  lstpurchases->title = "PURCHASE HISTORY";
  lstpurchases->setColnos(4);
  lstpurchases->setColwdth("65,65,45,300");
  lstpurchases->setColhdng("BILL NO, DATE,QTY,PUR.FROM");
  lstsales = new controls::clist(this, "lstsales");
  lstsales->title = "SALES HISTORY";
  lstsales->setColnos(4);
  lstsales->setColwdth("65,65,45,300");
  lstsales->setColhdng("BILL NO, DATE,QTY,SOLD TO");
  const ListButtons made = makeListButtons(this, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}});
  cmdadd = made.add;
  cmdedit = made.edit;
  cmddel = made.del;
  cmdexit = made.exit;
  auto* choice = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{new QLabel("Product", this), cmbproduct, cmddetails,
                                                    new QLabel("Pack", this), cmbpack})
    choice->addWidget(w);
  auto* histories = new QHBoxLayout;
  histories->addWidget(lstpurchases);
  histories->addWidget(lstsales);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : {cmdadd, cmdedit, cmddel, cmdexit}) buttons->addWidget(w);
  auto* top = new QVBoxLayout(this);
  top->addLayout(choice);
  top->addWidget(lstserials);
  top->addLayout(histories);
  top->addLayout(buttons);
  lstserials->start();
  lstpurchases->start();
  lstsales->start();
  cmbproduct->setSourcetype(3);
  cmbpack->setSourcetype(3);
  cmbproduct->setSelevalNew("");
  cmdedit->setEnabled(false);
  cmddel->setEnabled(false);
}

// "xx" stands for no product and "..." for no pack. The three dots fail the six-character test in
// rebuildSerials, so the serial list is empty after this call until a pack is set.
void masbatch::chooseProduct(const std::string& product) {
  prdcd_ = product.empty() ? "xx" : product;
  packCode_ = "...";
  cmdedit->setEnabled(false);
  cmddel->setEnabled(false);
  rebuildSerials();
}

void masbatch::showProductDetails() {
  // Must be set before the pack list is reloaded, since that list's source reads it. It changes
  // only here, so after a new product is chosen the packs shown are still those of the earlier
  // one.
  shownProduct_ = prdcd_ == "xx" ? "" : prdcd_;
  cmbpack->setSourcetype(3);  // the packs of the product shown
  packCode_ = "...";
  rebuildSerials();
}

void masbatch::choosePack(const std::string& pack) {
  packCode_ = pack;
  // Both buttons go off first; setCurrent, at the end of the rebuild, turns them on again if the
  // pack has serials.
  cmdedit->setEnabled(false);
  cmddel->setEnabled(false);
  rebuildSerials();
}

void masbatch::rebuildSerials() {
  engine::Cursor shown({{"batch", 'C', 30, 0}, {"rsn", 'C', 30, 0}});
  // codes_ and the shown rows are filled in the same loop and must keep the same order, as
  // current() finds the code by row number.
  codes_.clear();
  if (prdcd_ != "xx" && packCode_.size() == 6) {
    auto rows = engine::query::orderBy(
        pm::requireTable(shell_.session, "BATCH"), [](const engine::Record& r) { return r.text("batch"); }, false,
        [&](const engine::Record& r) { return r.trimmed("f_mprd") == prdcd_ && r.text("f_mpack") == packCode_; });
    for (rows->goTop(); !rows->eof(); rows->skip()) {
      codes_.push_back(rows->trimmed("code"));
      shown.appendRecord({{"batch", rows->trimmed("batch")}, {"rsn", rows->trimmed("rsn")}});
    }
  }
  lstserials->list1->setRows(shown);
  // Called for an empty list too, with -1, so that the buttons go off and the histories of the
  // former serial are cleared.
  setCurrent(codes_.empty() ? -1 : 0);
}

void masbatch::setCurrent(int row) {
  // When the list's own change hook calls this, the row is already current and is not set a second
  // time.
  if (lstserials->list1->currentRowIndex() != row) lstserials->list1->setCurrentRowIndex(row);
  const bool any = !current().empty();
  cmdedit->setEnabled(any);
  cmddel->setEnabled(any);
  showHistories();
}

std::string masbatch::current() const {
  const int row = lstserials->list1->currentRowIndex();
  // An empty list gives row -1, which the range test turns into an empty code; callers take that
  // as no serial selected.
  return row >= 0 && row < static_cast<int>(codes_.size()) ? codes_[row] : std::string();
}

void masbatch::showHistories() {
  Session& s = shell_.session;
  const std::string serial = current();
  // The detail rows of the serial with their party, oldest first; the bill
  // number's last `billChars` characters, "BILL NO" when it is blank.
  auto fill = [&](controls::clist* list, const char* alias, std::size_t billChars) {
    engine::Cursor shown({{"bn", 'C', 10, 0}, {"date", 'C', 8, 0}, {"qty", 'C', 5, 0}, {"name", 'C', 40, 0}});
    engine::Table* details = pm::masterTable(s, alias);
    // Without the table or a serial no rows are gathered, but setRows below still runs and empties
    // the list.
    if (details != nullptr && !serial.empty()) {
      auto rows = engine::query::orderBy(*details, [](const engine::Record& r) { return r.text("date"); }, false,
                                         [&](const engine::Record& r) { return r.trimmed("f_mbatch") == serial; });
      engine::Table& parties = pm::requireTable(s, "mas");
      for (rows->goTop(); !rows->eof(); rows->skip()) {
        parties.setOrder("code");
        if (!parties.seek(rows->trimmed("f_mas"))) continue;  // rows without an account are left out
        const std::string bill = pm::trimmedText(rows->text("bn"));
        // Rounded to whole units and padded to five characters so the figures line up at the
        // right: 12.5 becomes 13 and is shown as "   13".
        std::string qty = std::to_string(std::lround(rows->number("qty")));
        if (qty.size() < 5) qty.insert(0, 5 - qty.size(), ' ');
        shown.appendRecord({{"bn", bill.empty() ? std::string("BILL NO") : lastChars(bill, billChars)},
                            {"date", ctoc8(rows->trimmed("date"))},
                            {"qty", qty},
                            {"name", parties.trimmed("name")}});
      }
    }
    list->list1->setRows(shown);
  };
  fill(lstpurchases, "tpurld", 10);
  fill(lstsales, "twsld", 6);
}

void masbatch::openEntry(bool addmode) {
  // The hand-over carries the current serial as well as product and pack; masbatchadd reads the
  // serial's code only when editing.
  controls::MasterHandover& h = handOver(shell_.session, addmode, current());
  h.prdcode21 = prdcd_;
  h.pkcode21 = packCode_;
  controls::MasterCall call{shell_.session, shell_.company, h};
  {
    // Business type 1 goes without the price panel; for the other types masbatchadd still drops it
    // in its vehicle layout.
    masbatchadd screen(call, shell_.company.BUSSTYPE != 1);
    runModal(shell_.session, screen);
  }
  // Runs whether the entry was saved or left, after the inner block has destroyed the screen. The
  // selection returns to the first row.
  rebuildSerials();
}

void masbatch::add() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "batchmas", "136")) return;
  // The Add button is not disabled with the others, so a missing product or pack is caught here
  // and the call ends quietly.
  if (prdcd_ == "xx" || packCode_.size() != 6) return;
  openEntry(true);
}

void masbatch::edit() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "batchmas", "146") || current().empty()) return;
  openEntry(false);
}

void masbatch::del() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "batchmas", "1") || current().empty()) return;
  // The question shows the serial as the user reads it, while the delete goes by its code.
  const std::string text = pm::trimmedText(lstserials->list1->cellText(lstserials->list1->currentRowIndex(), 0));
  if (confirmDelete(shell_.session, text))
    pm::deleteSerial(shell_.session, current());
  rebuildSerials();
}

std::vector<std::vector<std::string>> masbatch::purchaseHistory() const { return rowsOf(lstpurchases, 4); }
std::vector<std::vector<std::string>> masbatch::salesHistory() const { return rowsOf(lstsales, 4); }

void masbatch::keyPressEvent(QKeyEvent* e) {
  // Keys do not pass through the buttons, so edit and delete check here that their button is
  // enabled. Keys not taken by handleListKey go on to QDialog.
  if (!handleListKey(*e, {[this] { add(); }, [this] { if (cmdedit->isEnabled()) edit(); }, [this] { if (cmddel->isEnabled()) del(); }, [this] { rebuildSerials(); }}))
    QDialog::keyPressEvent(e);
}

void openmasbatch(Shell& shell) {
  masbatch screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters

/*
 * Records goods coming back against a line of an earlier issue. Open holdings are looked up by
 * challan number into byChallan_ or by product into byItem_, and one list box draws on each
 * vector, so a lookup fills the vector, refreshes the list and then sets the choice, in that
 * order. The save reads the challan page only: leaving the item page's line list copies its
 * challan number over and rebuilds the challan list on the same issue line. After a save the
 * hand-over's callback runs; then add mode clears for the next receipt and edit mode leaves.
 */
#include "forms/inv/gdwnprdaddreceive.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "engine/text.h"
#include "forms/inv/entry_parts.h"
#include "forms/inv/gdwn_lists.h"
#include "forms/inv/side_entry_parts.h"
#include "forms/masters/master_list.h"

namespace orv::forms::inv {

namespace ps = programs::stock;
using side_entry::decimalOf;
using side_entry::numberBox;
using side_entry::showDecimal;

namespace {

std::string trimmedText(const QLineEdit* t) { return std::string(engine::trim(t->text().toStdString())); }

// The challan page's rows: item // owner, and what is left.
std::unique_ptr<engine::Cursor> challanCursor(const std::vector<ps::GodownHolding>& rows) {
  // Texts and rows are handed over in the same order, so the text at a position describes the
  // holding at that position. Product "Rice" of owner "North Mill" with 12.3456 left reads "Rice
  // // North Mill  (12.346)".
  std::vector<std::string> texts;
  for (const ps::GodownHolding& h : rows)
    texts.push_back(h.productName + " // " + h.ownerName + "  (" + h.left.rounded(3).text() + ")");
  return gdwn_lists::lineCursor(texts, rows);
}

// The item page's rows: challan, owner, and what is left.
std::unique_ptr<engine::Cursor> itemLineCursor(const std::vector<ps::GodownHolding>& rows) {
  // The product is already chosen on this page, so the row leads with the challan number, which
  // tells apart several issues of the same goods.
  std::vector<std::string> texts;
  for (const ps::GodownHolding& h : rows)
    texts.push_back(h.challan + "  " + h.ownerName + "  (" + h.left.rounded(3).text() + ")");
  return gdwn_lists::lineCursor(texts, rows);
}

}  // namespace

gdwnprdaddreceive::gdwnprdaddreceive(Shell& shell, const LineHandOver& handOver, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "GDWNPRDADDRECEIVE.SCX"), handOver_(handOver) {
  setObjectName("gdwnprdaddreceive");
  ctx_.attach(this);
  setModal(true);
  setWindowTitle("Item Addition/Modification Window");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  unq_ = std::string(engine::trim(handOver.unq21));
  adding_ = handOver.addmode21;
  if (!adding_) eunq_ = std::string(engine::trim(handOver.eunq21));

  pages = new QTabWidget(this);
  pages->setObjectName("pgfreceive");
  auto* challanPage = new QWidget(pages);
  txtchallan = gdwn_lists::textBox(challanPage, "txtchallan", 10, 120);
  txtchallan->lostevent = [this] { challanLeft(); };
  cmbchallanline = new controls::dropdownlst(challanPage, "cmbchallanline");
  // The function captures the screen, not the rows, so every refresh reads what byChallan_ holds
  // at that moment. byItem_ works the same way below.
  cmbchallanline->source = [this](Session&) { return challanCursor(byChallan_); };
  gdwn_lists::listOf(cmbchallanline, "cgdwnrcvchallan", "line", 480);
  // Moving through the list updates the pack box, which belongs to neither page and has to follow
  // the choice.
  cmbchallanline->interchange = [this] { showPack(); };
  auto* cg = new QGridLayout(challanPage);
  cg->addWidget(new controls::lbl(challanPage, "lblchallan", "Challan No."), 0, 0);
  cg->addWidget(txtchallan, 0, 1, Qt::AlignLeft);
  cg->addWidget(new controls::lbl(challanPage, "lblchallanline", "Item"), 1, 0);
  cg->addWidget(cmbchallanline, 1, 1);
  cg->setRowStretch(2, 1);
  cg->setColumnStretch(1, 1);
  pages->addTab(challanPage, "Entry by Challan");

  auto* itemPage = new QWidget(pages);
  cmbitem = new controls::dropdownlst(itemPage, "cmbitem");
  cmbitem->source = [](Session& s) { return gdwn_lists::productCursor(s); };
  gdwn_lists::listOf(cmbitem, "cgdwnrcvitem", "name", 360);
  cmbitemline = new controls::dropdownlst(itemPage, "cmbitemline");
  cmbitemline->source = [this](Session&) { return itemLineCursor(byItem_); };
  gdwn_lists::listOf(cmbitemline, "cgdwnrcvitemline", "line", 480);
  cmbitemline->interchange = [this] { showPack(); };
  auto* ig = new QGridLayout(itemPage);
  ig->addWidget(new controls::lbl(itemPage, "lblitem", "Item"), 0, 0);
  ig->addWidget(cmbitem, 0, 1);
  ig->addWidget(new controls::lbl(itemPage, "lblitemline", "Challan No. with Party"), 1, 0);
  ig->addWidget(cmbitemline, 1, 1);
  ig->setRowStretch(2, 1);
  ig->setColumnStretch(1, 1);
  pages->addTab(itemPage, "Entry by Item");

  txtqty = numberBox(this, "txtqty", 8, 3);
  txtweight = numberBox(this, "txtweight", 8, 3);
  txtstamp = gdwn_lists::textBox(this, "txtstamp", 30, 240);
  txtremark = gdwn_lists::textBox(this, "txtremark", 50, 360);
  txtpack = gdwn_lists::readOnlyBox(this, "txtpack", 40);
  cmdsavebtn = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdsavebtn, &QPushButton::clicked, this, [this] { cmdsave(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });

  auto* grid = gdwn_lists::captionedGrid(this, {{"lblqty", "Qty", txtqty},
                                                {"lblweight", "Weight", txtweight},
                                                {"lblstamp", "Stamp", txtstamp},
                                                {"lblremark", "Remark", txtremark},
                                                {"lblpack", "Item Pack", txtpack}});
  auto* buttons = gdwn_lists::buttonRow({cmdsavebtn, cmdexit});
  auto* box = new QVBoxLayout(this);
  box->addWidget(pages);
  box->addLayout(grid);
  box->addStretch(1);
  box->addLayout(buttons);

  // Tab from the challan page's list goes on to the quantity; the item
  // page is reached by its tab (Ctrl+Tab).
  QWidget::setTabOrder(txtchallan, cmbchallanline);
  QWidget::setTabOrder(cmbchallanline, cmbitem);
  QWidget::setTabOrder(cmbitem, cmbitemline);
  QWidget::setTabOrder(cmbitemline, txtqty);

  // The sources read byChallan_ and byItem_, which are still empty here; load() looks the holdings
  // up and refreshes both line lists.
  cmbitem->setSourcetype(3);
  cmbchallanline->setSourcetype(3);
  cmbitemline->setSourcetype(3);
  load();
  // Goes on after load(), so that setting the first choices does not pass through eventFilter().
  qApp->installEventFilter(this);
  resize(640, 380);
  pages->setCurrentIndex(0);
  txtchallan->setFocus();
}

// The child widgets are deleted by the base class after byChallan_ and the other members are gone.
// A late loss of focus must therefore reach neither the filter nor the challan box's callback.
gdwnprdaddreceive::~gdwnprdaddreceive() {
  closing_ = true;
  qApp->removeEventFilter(this);
  txtchallan->lostevent = nullptr;
}

void gdwnprdaddreceive::load() {
  // Both stay blank in add mode. In edit mode they carry the stored line's issue key and product
  // down to the lists, which are filled after the loop.
  std::string issueLine, product;
  if (!adding_)
    for (const ps::GodownStorageLine& l : ps::godownLines(shell_.session, ps::GodownBook::Receipt, unq_)) {
      if (l.eunq != eunq_) continue;
      txtchallan->setText(QString::fromStdString(l.challan));
      showDecimal(txtqty, l.qty, 3);
      showDecimal(txtweight, l.weight, 3);
      txtstamp->setText(QString::fromStdString(l.stamp));
      txtremark->setText(QString::fromStdString(l.remark));
      issueLine = l.eiunq;
      product = l.product;
    }
  if (adding_) {
    for (controls::txt* t : {txtqty, txtweight}) showDecimal(t, Decimal(), 3);
    cmbitem->setSelevalNew("");
  } else {
    cmbitem->setSeleval(product);
  }
  // Must come after the challan box is filled, because the lookup reads the number from that box.
  rebuildChallan(issueLine);
  byItem_ = ps::godownHoldingsOfProduct(shell_.session, std::string(engine::trim(cmbitem->seleval())), "", false);
  cmbitemline->refresh();
  // With holdings K1 and K2, a new receipt starts on K1, the first, and an edited receipt against
  // K2 starts on K2. Without an issue key or holdings the choice is blank.
  cmbitemline->setSeleval(issueLine.empty() && !byItem_.empty() ? byItem_.front().eunq : issueLine);
}

void gdwnprdaddreceive::rebuildChallan(const std::string& choose) {
  // In add mode only the lines still holding something are offered.
  byChallan_ = ps::godownHoldingsByChallan(shell_.session, trimmedText(txtchallan), "", adding_);
  cmbchallanline->refresh();
  // A key passed in is chosen as given; a blank one falls back to the first holding, or stays
  // blank when the challan has none. The pack box is brought up to date last, once the choice
  // stands.
  std::string code = choose;
  if (code.empty() && !byChallan_.empty()) code = byChallan_.front().eunq;
  cmbchallanline->setSeleval(code);
  showPack();
}

void gdwnprdaddreceive::challanLeft() {
  if (closing_) return;
  rebuildChallan("");
}

// A new product replaces the rows of the item page and starts on the first. The challan page keeps
// its own choice until itemLineLeft() carries the new one over.
void gdwnprdaddreceive::productLeft() {
  if (closing_) return;
  byItem_ = ps::godownHoldingsOfProduct(shell_.session, std::string(engine::trim(cmbitem->seleval())), "", false);
  cmbitemline->refresh();
  cmbitemline->setSeleval(byItem_.empty() ? std::string() : byItem_.front().eunq);
  showPack();
}

// Carries the item page's choice to the challan page, where cmdsave() looks for it. With no line
// chosen the challan page is left alone.
void gdwnprdaddreceive::itemLineLeft() {
  if (closing_) return;
  const ps::GodownHolding* h = gdwn_lists::chosenLine(cmbitemline, byItem_);
  if (h == nullptr) return;
  const std::string key = h->eunq;
  // Set before the rebuild, which looks up by the text in this box. The key then picks the same
  // issue line out of a challan that may hold several.
  txtchallan->setText(QString::fromStdString(h->challan));
  rebuildChallan(key);
}

std::string gdwnprdaddreceive::chosenIssueLine() const {
  const ps::GodownHolding* h = gdwn_lists::chosenLine(cmbchallanline, byChallan_);
  return h ? h->eunq : std::string();
}

void gdwnprdaddreceive::showPack() {
  // Index 1 is the item page, added second. The pack comes from the list of the page in front, and
  // the box is emptied when that list has no line chosen.
  const bool onItems = pages->currentIndex() == 1;
  const ps::GodownHolding* h =
      onItems ? gdwn_lists::chosenLine(cmbitemline, byItem_) : gdwn_lists::chosenLine(cmbchallanline, byChallan_);
  txtpack->setText(h ? QString::fromStdString(h->packName) : QString());
}

bool gdwnprdaddreceive::cmdsave() {
  ps::GodownReceiveEntry e;
  // Read from the challan page even with the item page in front; a choice made there counts only
  // once itemLineLeft() has copied it.
  e.challan = trimmedText(txtchallan);
  // The line under the cursor, provided it belongs to the challan typed.
  if (!byChallan_.empty()) e.issueLine = chosenIssueLine();
  e.qty = decimalOf(txtqty);
  e.weight = decimalOf(txtweight);
  e.stamp = txtstamp->text().toStdString();
  e.remark = txtremark->text().toStdString();
  const ps::GodownStorageSave r = ps::saveGodownReceiveLine(shell_.session, unq_, adding_ ? "" : eunq_, e);
  if (!r.saved) {
    if (r.focus == "challan") {
      // The challan box cannot take the focus while its page is hidden, so the page is brought to
      // the front first. The other boxes lie below the pages and need no switch.
      pages->setCurrentIndex(0);
      txtchallan->setFocus();
    } else if (r.focus == "weight") {
      txtweight->setFocus();
    } else if (r.focus == "stamp") {
      txtstamp->setFocus();
    } else if (r.focus == "remark") {
      txtremark->setFocus();
    } else {
      txtqty->setFocus();
    }
    return false;
  }
  saved_ = r.key;
  // Runs before the boxes are cleared or the screen closes, and is skipped when the caller gave no
  // callback.
  if (handOver_.lineSaved) handOver_.lineSaved(r.key);
  if (!adding_) {
    leave();
    return true;
  }
  txtchallan->clear();
  for (controls::txt* t : {txtqty, txtweight}) showDecimal(t, Decimal(), 3);
  txtstamp->clear();
  txtremark->clear();
  // The challan box is empty by now, so this looks the holdings up afresh after the save and drops
  // the choice of the line just stored. The next receipt then starts from the challan number.
  rebuildChallan("");
  pages->setCurrentIndex(0);
  txtchallan->setFocus();
  return true;
}

// Shared by Exit, Esc and the save in edit mode. closing_ goes up first, because hiding the dialog
// moves the focus, and the handlers for a left box or list would otherwise look holdings up again.
void gdwnprdaddreceive::leave() {
  closing_ = true;
  done(QDialog::Accepted);
}

// The product list and the line list need separate handlers: leaving the first refills the second,
// and leaving the second fills the challan page. The challan box is not watched here, as it has
// its own lostevent.
bool gdwnprdaddreceive::eventFilter(QObject* watched, QEvent* event) {
  entry_parts::whenListLeft(this, watched, event, {cmbitem}, closing_, [this] { productLeft(); });
  entry_parts::whenListLeft(this, watched, event, {cmbitemline}, closing_, [this] { itemLineLeft(); });
  return QDialog::eventFilter(watched, event);
}

void gdwnprdaddreceive::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    leave();
    return;
  }
  QDialog::keyPressEvent(event);
}

void opengdwnprdaddreceive(Shell& shell, const LineHandOver& handOver) {
  // The screen lives on the stack for the length of the modal run, so the callback in the
  // hand-over is called only within this function.
  gdwnprdaddreceive screen(shell, handOver);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

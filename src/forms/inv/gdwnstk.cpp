/*
 * Shows what one godown still holds of the lines issued to it, on two pages: one looks lines up by
 * challan number, the other by product. Both pages keep the rows they read in a vector, and the
 * page's line list builds its cursor from that vector, so a rebuild reads the rows, refreshes the
 * list and then selects a row, in that order. The selection leads to follow, which copies the
 * row's stamp and remark into the boxes below the list. The godown code in godown_ is shared by
 * both reads and has to be set before them.
 */
#include "forms/inv/gdwnstk.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "engine/table.h"
#include "engine/text.h"
#include "forms/inv/gdwn_lists.h"
#include "forms/masters/master_list.h"

namespace orv::forms::inv {

namespace ps = programs::stock;

namespace {

using gdwn_lists::listOf;
using gdwn_lists::readOnlyBox;

// One issue line as a row: first what the page looks it up by, then what
// is left, the pack and the owner.
std::unique_ptr<engine::Cursor> holdingCursor(const std::vector<ps::GodownHolding>& rows, bool byChallan) {
  // Texts are made in the order of rows, so text i belongs to rows[i] when both go to lineCursor
  // together.
  std::vector<std::string> texts;
  for (const ps::GodownHolding& h : rows) {
    // The rounding to three decimals is for the shown text; h.left in the row stays as it was
    // read.
    std::string text = (byChallan ? h.productName : h.challan) + " / " + h.left.rounded(3).text() + " / " +
                       h.packName + " / " + h.ownerName;
    if (byChallan) text += " / " + h.stamp + " / " + h.remark;
    texts.push_back(std::move(text));
  }
  return gdwn_lists::lineCursor(texts, rows);
}

}  // namespace

gdwnstk::gdwnstk(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "GDWNSTK.SCX") {
  setObjectName("gdwnstk");
  ctx_.attach(this);
  setWindowTitle("Godown Stock Position");
  // With the close button gone, the ways out offered are Exit and Esc, and both go through
  // reject().
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  setModal(true);

  cmbgodown = new controls::dropdownlst(this, "cmbgodown");
  cmbgodown->source = [](Session& s) { return gdwn_lists::partyCursor(s, true); };
  listOf(cmbgodown, "cgdwnstkparty", "name", 520);
  // Stores the trimmed code, and the next rebuild of either page reads its rows with it.
  cmbgodown->interchange = [this] { godown_ = std::string(engine::trim(cmbgodown->seleval())); };

  pages = new QTabWidget(this);
  pages->setObjectName("pgfstock");
  auto* challanPage = new QWidget(pages);
  txtchallan = new controls::txt(challanPage, "txtchallan");
  txtchallan->setMaxLength(10);
  txtchallan->lostevent = [this] { rebuildChallanPage(); };
  cmbchallanline = new controls::dropdownlst(challanPage, "cmbchallanline");
  // The source captures this and not a copy of the rows, so a refresh works from whatever
  // byChallan_ holds at that moment.
  cmbchallanline->source = [this](Session&) { return holdingCursor(byChallan_, true); };
  listOf(cmbchallanline, "cgdwnstkchallan", "line", 560);
  txtstamp1 = readOnlyBox(challanPage, "txtstamp1", 30);
  txtremark1 = readOnlyBox(challanPage, "txtremark1", 50);
  cmbchallanline->interchange = [this] { follow(cmbchallanline, byChallan_, txtstamp1, txtremark1); };
  auto* challanForm = new QFormLayout(challanPage);
  challanForm->addRow(new controls::lbl(challanPage, "lblchallan", "Challan No."), txtchallan);
  challanForm->addRow(new controls::lbl(challanPage, "lblchallanline", "Item / Qty / Pack / Party"), cmbchallanline);
  challanForm->addRow(new controls::lbl(challanPage, "lblstamp1", "Stamp"), txtstamp1);
  challanForm->addRow(new controls::lbl(challanPage, "lblremark1", "Remark"), txtremark1);
  pages->addTab(challanPage, "Entry by Challan");

  auto* itemPage = new QWidget(pages);
  cmbitem = new controls::dropdownlst(itemPage, "cmbitem");
  cmbitem->source = [](Session& s) { return gdwn_lists::productCursor(s); };
  listOf(cmbitem, "cgdwnstkitem", "name", 400);
  cmbitem->interchange = [this] { rebuildItemPage(); };
  cmbitemline = new controls::dropdownlst(itemPage, "cmbitemline");
  cmbitemline->source = [this](Session&) { return holdingCursor(byItem_, false); };
  listOf(cmbitemline, "cgdwnstkitemline", "line", 560);
  txtstamp2 = readOnlyBox(itemPage, "txtstamp2", 30);
  txtremark2 = readOnlyBox(itemPage, "txtremark2", 50);
  cmbitemline->interchange = [this] { follow(cmbitemline, byItem_, txtstamp2, txtremark2); };
  auto* itemForm = new QFormLayout(itemPage);
  itemForm->addRow(new controls::lbl(itemPage, "lblitem", "Item"), cmbitem);
  itemForm->addRow(new controls::lbl(itemPage, "lblitemline", "Challan No. / Qty / Pack / Party"), cmbitemline);
  itemForm->addRow(new controls::lbl(itemPage, "lblstamp2", "Stamp"), txtstamp2);
  itemForm->addRow(new controls::lbl(itemPage, "lblremark2", "Remark"), txtremark2);
  pages->addTab(itemPage, "Entry by Item");

  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  auto* top = new QFormLayout;
  top->addRow(new controls::lbl(this, "lblgodown", "Party/Godown"), cmbgodown);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdexit);
  auto* box = new QVBoxLayout(this);
  box->addLayout(top);
  box->addWidget(pages, 1);
  box->addLayout(buttons);

  // The godown list starts on its first account; then both pages' lists.
  cmbgodown->setSourcetype(3);
  // The comma expression moves the cursor to its first row before the code is read from it. A null
  // or empty cursor gives a blank selection.
  cmbgodown->setSeleval(cmbgodown->cursor() != nullptr && cmbgodown->cursor()->count() > 0
                            ? (cmbgodown->cursor()->goTop(), cmbgodown->cursor()->trimmed("code"))
                            : std::string());
  // Read straight from the list, because the holdings read below for both pages take godown_ as an
  // argument.
  godown_ = std::string(engine::trim(cmbgodown->seleval()));
  cmbitem->setSourcetype(3);
  cmbitem->setSelevalNew("");
  // The rows are read before the line list is set up, since the list's source draws on byChallan_.
  byChallan_ = ps::godownHoldingsByChallan(shell_.session, "", godown_, true);
  cmbchallanline->setSourcetype(3);
  cmbchallanline->setSelevalNew("");
  cmbitemline->setSourcetype(3);
  // Comes last because the rebuild needs the chosen item, godown_ and a line list that already has
  // its source type.
  rebuildItemPage();

  // The tab order is the order of making: godown, the pages and their boxes, Exit.
  resize(760, 420);
  cmbgodown->setFocus();
}

// Reads the rows for the typed number and the godown, then selects the first row by its eunq. The
// refresh has to stand between the two: before the read it would show the old rows, and after the
// selection the new key might not be in the list yet. With no rows the selection is blank.
void gdwnstk::rebuildChallanPage() {
  byChallan_ = ps::godownHoldingsByChallan(shell_.session, txtchallan->text().toStdString(), godown_, true);
  cmbchallanline->refresh();
  cmbchallanline->setSeleval(byChallan_.empty() ? std::string() : byChallan_.front().eunq);
  follow(cmbchallanline, byChallan_, txtstamp1, txtremark1);
}

// Works like the challan page but reads by product code. It runs when an item is chosen and once
// from the constructor.
void gdwnstk::rebuildItemPage() {
  byItem_ = ps::godownHoldingsOfProduct(shell_.session, std::string(engine::trim(cmbitem->seleval())), godown_, true);
  cmbitemline->refresh();
  cmbitemline->setSeleval(byItem_.empty() ? std::string() : byItem_.front().eunq);
  follow(cmbitemline, byItem_, txtstamp2, txtremark2);
}

// Both boxes are cleared first, so a list without a chosen line does not go on showing the stamp
// and remark of the line before. The rows passed in must be the ones the list was built from,
// since the chosen line is looked up in them.
void gdwnstk::follow(controls::dropdownlst* list, const std::vector<ps::GodownHolding>& rows, controls::txt* stamp,
                     controls::txt* remark) {
  stamp->clear();
  remark->clear();
  if (const ps::GodownHolding* h = gdwn_lists::chosenLine(list, rows)) {
    stamp->setText(QString::fromStdString(h->stamp));
    remark->setText(QString::fromStdString(h->remark));
  }
}

void gdwnstk::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The dialog lives on the stack, so it exists just as long as the modal run.
void opengdwnstk(Shell& shell) {
  gdwnstk screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

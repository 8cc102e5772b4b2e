/*
 * Shows the chassis transfers in a full-screen modal list and hands adding and editing to the
 * entry dialog. The transfers last read stay in rows_ in the order of the displayed list, so the
 * highlighted index leads straight to a transfer's key. Buttons and function keys share the same
 * methods, and those that change data finish with rebuild(), which brings rows_ and the list back
 * into step.
 */
#include "forms/inv/invshowgdwntr.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/rights.h"
#include "forms/inv/invshowgdwntr_add.h"
#include "forms/masters/master_list.h"

namespace orv::forms::inv {

namespace ps = programs::stock;

namespace {
// Shared by the constructor and rebuild(), so the empty list and the filled one have the same
// columns. The eight widths must match the eight headings and the eight cells built for a row.
constexpr const char* kWidths = "85,70,150,150,110,150,70,85";
}

invshowgdwntr::invshowgdwntr(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "INVSHOWGDWNTR.SCX") {
  setObjectName("invshowgdwntr");
  ctx_.attach(this);
  setWindowTitle("Godown Transfer Register");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  setWindowState(Qt::WindowMaximized);
  setModal(true);

  pages = new QTabWidget(this);
  pages->setObjectName("pageframe1");
  auto* page = new QWidget(pages);
  lsttransfers = new controls::clist(page, "lsttransfers");
  lsttransfers->title = "Godown Transfer Register";
  lsttransfers->setColnos(8);
  lsttransfers->setColwdth(kWidths);
  lsttransfers->setColhdng(controls::properCase("DATE,SLNO,FROM,TO,MAKE,MODEL,PDI NO,PDI DATE"));
  lsttransfers->setMinimumHeight(300);
  auto* pageBox = new QVBoxLayout(page);
  pageBox->addWidget(lsttransfers);
  pages->addTab(page, "Transfer List");
  pages->setFocusPolicy(Qt::NoFocus);

  cmdadd = new controls::btn(this, "cmdadd", "Add (F2)");
  cmdedit = new controls::btn(this, "cmdedit", "Edit (F3)");
  cmddel = new controls::btn(this, "cmddel", "Del (F4)");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  connect(cmdadd, &QPushButton::clicked, this, [this] { add(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { edit(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { del(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QWidget* w : std::initializer_list<QWidget*>{cmdadd, cmdedit, cmddel, cmdexit}) buttons->addWidget(w);
  buttons->addStretch(1);
  auto* top = new QVBoxLayout(this);
  top->addWidget(pages, 1);
  top->addLayout(buttons);
  QWidget* order[] = {lsttransfers->list1, cmdadd, cmdedit, cmddel, cmdexit};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  lsttransfers->start();
  rebuild();
}

// Reads all transfers afresh instead of patching the list. The highlight goes to the last row, so
// a row that was selected before an edit does not stay selected.
void invshowgdwntr::rebuild() {
  rows_ = ps::transferRows(shell_.session);
  std::vector<std::vector<std::string>> cells;
  cells.reserve(rows_.size());
  for (const ps::TransferRow& r : rows_) cells.push_back({r.date, r.slno, r.from, r.to, r.make, r.model, r.pdiNo, r.pdiDate});
  controls::fillTextRows(lsttransfers, {"Date", "Slno", "From", "To", "Make", "Model", "Pdi No", "Pdi Date"}, kWidths,
                         cells);
  // An index, so one less than the count: with 12 transfers row 11 is highlighted. An empty list
  // is skipped, as the index would be -1.
  if (!rows_.empty()) lsttransfers->list1->setCurrentRowIndex(static_cast<int>(rows_.size()) - 1);
  cmdedit->setEnabled(!rows_.empty());
  cmddel->setEnabled(!rows_.empty());
  lsttransfers->list1->setFocus();
}

// Gives an empty string when no row is highlighted or the index lies outside rows_; edit() and
// del() take that as nothing to do.
std::string invshowgdwntr::currentUnq() const {
  const int row = lsttransfers->list1->currentRowIndex();
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(row)].unq : std::string();
}

void invshowgdwntr::add() {
  if (!data::getrights(shell_.session, shell_.company.usercd, ps::kTransferMenu, "136")) return;
  openinvshowgdwntr_add(shell_, TransferCall{true, "..."});
  rebuild();
}

// The key is copied before the entry opens, because rebuild() replaces rows_ afterwards. The empty
// check matters although the button is disabled on an empty list, since F3 comes here without
// passing the button.
void invshowgdwntr::edit() {
  const std::string unq = currentUnq();
  if (unq.empty()) return;
  if (!data::getrights(shell_.session, shell_.company.usercd, ps::kTransferMenu, "146")) return;
  openinvshowgdwntr_add(shell_, TransferCall{false, unq});
  rebuild();
}

void invshowgdwntr::del() {
  const std::string unq = currentUnq();
  if (unq.empty()) return;
  ps::deleteTransfer(shell_.session, unq);
  rebuild();
}

void invshowgdwntr::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F2: add(); return;
    case Qt::Key_F3: edit(); return;
    case Qt::Key_F4: del(); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
  }
}

// Returns without opening anything when the transfer tables are not there, because the constructor
// already reads them through rebuild().
void openinvshowgdwntr(Shell& shell) {
  if (!ps::transferTablesPresent(shell.session)) return;
  invshowgdwntr screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

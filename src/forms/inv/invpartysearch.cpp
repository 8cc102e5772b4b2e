/*
 * Searches the voucher list handed over by the caller and gives back the key of one document.
 * hits_ and the rows of the result list stand in the same order, so a list row leads straight to
 * its key. search() fills both, select() copies the key to searchUnq21_ and accepts, and
 * clearSearch() empties both. The key is read after the modal run, so it has to be set before the
 * dialog closes.
 */
#include "forms/inv/invpartysearch.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidgetItem>

#include "forms/masters/master_list.h"
#include "lib/number_format.h"

namespace orv::forms::inv {

namespace pi = programs::inv;

// The context and the handover are kept as copies, the shell by reference, so the shell must
// outlive the dialog.
invpartysearch::invpartysearch(Shell& shell, const pi::DocumentContext& context, const PartySearchHandover& handover)
    : shell_(shell), context_(context), handover_(handover), ctx_(shell.session, shell.company, "INVPARTYSEARCH.SCX") {
  setObjectName("invpartysearch");
  ctx_.attach(this);
  setWindowTitle("Search ");
  auto* g = new QGridLayout(this);
  cmbsearchby = new QComboBox(this);
  cmbsearchby->setObjectName("cmbsearchby");
  cmbsearchby->addItem("Party Name");
  txtsearch = new controls::txt(this, "txtsearch");
  txtsearch->setMaxLength(40);
  txtsearch->setMinimumWidth(300);
  cmdsearch = new controls::btn(this, "cmdsearch", "Search");
  g->addWidget(new QLabel("Search By", this), 0, 0);
  g->addWidget(cmbsearchby, 0, 1);
  g->addWidget(new QLabel("Search For", this), 1, 0);
  g->addWidget(txtsearch, 1, 1);
  g->addWidget(cmdsearch, 1, 2);
  lstresult = new controls::clist(this, "lstresult");
  lstresult->setColnos(4);
  lstresult->setColwdth("90,100,300,110");
  lstresult->setColhdng("Date,No,Name,Amount");
  lstresult->setMinimumSize(640, 320);
  g->addWidget(lstresult, 2, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  cmdselect = new controls::btn(this, "cmdselect", "Select");
  cmdclear = new controls::btn(this, "cmdclear", "Clear Search");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  for (auto* b : {cmdselect, cmdclear, cmdexit}) buttons->addWidget(b);
  g->addLayout(buttons, 3, 0, 1, 3);
  // There is nothing to choose until search() has found at least one document.
  cmdselect->setEnabled(false);
  connect(cmdsearch, &QPushButton::clicked, this, [this] { search(); });
  connect(cmdselect, &QPushButton::clicked, this, [this] { select(); });
  connect(cmdclear, &QPushButton::clicked, this, [this] { clearSearch(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  connect(lstresult->list1, &QTreeWidget::itemDoubleClicked, this, [this] { select(); });
  // The filter lets eventFilter() see Enter before the box and the dialog do.
  txtsearch->installEventFilter(this);
  txtsearch->setFocus();
}

// Replaces the hits and the list rows together. select() takes the list row as an index into
// hits_, so the list must not be sorted or filtered on its own.
void invpartysearch::search() {
  hits_ = pi::searchParties(handover_.vouchers, context_.kind, txtsearch->value().asText());
  lstresult->list1->clear();
  for (const pi::PartyHit& h : hits_) {
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(h.date), QString::fromStdString(h.no),
                                                 QString::fromStdString(h.name),
                                                 QString::fromStdString(fixedWidth(h.amount, 12, 2))});
    // Columns count from 0, so 3 is the amount.
    item->setTextAlignment(3, Qt::AlignRight);
    lstresult->list1->addTopLevelItem(item);
  }
  // Without a hit the dialog stays open, Select is switched off and the focus returns to the text
  // for another try.
  if (hits_.empty()) {
    shell_.session.ui().message("Not Found !! ", "ORV", MsgIcon::Exclamation);
    cmdselect->setEnabled(false);
    txtsearch->setFocus();
    return;
  }
  // The first hit becomes the current row, so Select works at once without a row being picked.
  lstresult->list1->setCurrentRowIndex(0);
  cmdselect->setEnabled(true);
  lstresult->list1->setFocus();
}

void invpartysearch::select() {
  const int row = lstresult->list1->currentRowIndex();
  // A row with no matching hit leaves the dialog open and the key untouched.
  if (row < 0 || row >= static_cast<int>(hits_.size())) return;
  searchUnq21_ = hits_[static_cast<std::size_t>(row)].unq;
  accept();
}

void invpartysearch::clearSearch() {
  // Goes together with the list rows, or select() could find a hit that is no longer shown.
  // searchUnq21_ needs no reset, because it is set just before the dialog accepts.
  hits_.clear();
  lstresult->list1->clear();
  txtsearch->setValue(engine::Value(""));
  cmdselect->setEnabled(false);
  txtsearch->setFocus();
}

void invpartysearch::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool invpartysearch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtsearch && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      search();
      // True ends the key press here; passed on, it could reach the dialog and press its default
      // button as well.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

std::string openinvpartysearch(Shell& shell, const pi::DocumentContext& context, const PartySearchHandover& handover) {
  invpartysearch screen(shell, context, handover);
  // The result of the run is not needed: after Exit or Escape the key still holds its starting
  // value "...", which tells the caller that nothing was chosen.
  masters::runModal(shell.session, screen);
  return screen.searchUnq21();
}

}  // namespace orv::forms::inv

/*
 * Shows the registration receipts in a five-column list and runs adding, editing and deleting from
 * it. reload() reads the rows for the checked filter into rows_, fills the list and lets
 * selectRow() keep the key of the chosen row in unq21_, which edit() and del() work on. add() and
 * edit() run the entry screen modally and store the key it hands back in remembered_, so that the
 * following reload can look for that row. Buttons and function keys end in the same methods.
 */
#include "forms/inv/rtorc.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/rights.h"
#include "forms/inv/line_screen_parts.h"
#include "forms/inv/note_browser.h"
#include "forms/inv/rtorcadd.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::inv {

namespace pp = programs::posting;

namespace {
// Five widths for the five columns; the list setup and every refill use the same string, so header
// and rows stay aligned.
const char* kWidths = "100,100,300,200,300";
}  // namespace

rtorc::rtorc(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "RTORC.SCX") {
  setObjectName("rtorc");
  ctx_.attach(this);
  setWindowTitle("Vehicle Registration Receipts");
  setModal(true);
  setWindowState(Qt::WindowMaximized);
  auto* top = new QVBoxLayout(this);
  lblheading = new controls::lbl(this, "lblheading", "RECEIPTS FOR VEHICLE REGISTRATION");
  top->addWidget(lblheading);
  auto* page = new QGroupBox("Reg.No List", this);
  page->setObjectName("pglist");
  auto* pageBox = new QVBoxLayout(page);
  lstreceipts = new controls::clist(page, "lstreceipts");
  lstreceipts->title = "Vehicle Registration Receipts List";
  lstreceipts->setColnos(5);
  lstreceipts->setColwdth(kWidths);
  lstreceipts->setColhdng("Date,SLNO,Party,Amount,Registration Detail");
  lstreceipts->setMinimumHeight(300);
  lstreceipts->InteractiveChange = [this] { selectRow(lstreceipts->list1->currentRowIndex()); };
  pageBox->addWidget(lstreceipts, 1);
  auto* filters = new QGroupBox(page);
  filters->setObjectName("fraFilter");
  auto* filterRow = new QHBoxLayout(filters);
  optfilter = new QButtonGroup(this);
  // The position of a caption becomes its button id, and reload() tests ids 1 and 2, so reordering
  // the captions changes which filter is applied.
  const char* captions[] = {"All", "Reg.Received", "Reg.Pending"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(captions[i], filters);
    b->setObjectName(QString("optfilter%1").arg(i + 1));
    optfilter->addButton(b, i);
    filterRow->addWidget(b);
  }
  optfilter->button(0)->setChecked(true);
  filterRow->addStretch(1);
  pageBox->addWidget(filters);
  top->addWidget(page, 1);
  const masters::ListButtons b =
      masters::makeListButtons(this, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}});
  cmdadd = b.add;
  cmdedit = b.edit;
  cmddel = b.del;
  cmdexit = b.exit;
  cmdreload = new controls::btn(this, "cmdreload", "Re-&Load");
  connect(cmdreload, &QPushButton::clicked, this, [this] { reload(); });
  note_browser::addButtonRow(top, {cmdadd, cmdedit, cmddel, cmdreload, cmdexit});
  line_parts::tabChain({lstreceipts->list1, optfilter->button(0), cmdadd, cmdedit, cmddel, cmdreload, cmdexit});
  // Keys pressed while the list has the focus go to its inner widget first; the filter lets the
  // dialog take the function keys there.
  lstreceipts->list1->installEventFilter(this);
  lstreceipts->start();
  reload();
  lstreceipts->list1->setFocus();
}

void rtorc::reload() {
  const int option = optfilter->checkedId();
  // Id 0, and also -1 when no button is checked, falls through to the full list.
  const pp::ReceiptFilter filter = option == 1   ? pp::ReceiptFilter::Received
                                   : option == 2 ? pp::ReceiptFilter::Pending
                                                 : pp::ReceiptFilter::All;
  rows_ = pp::receiptList(shell_.session, filter);
  std::vector<std::vector<std::string>> cells;
  for (const pp::ReceiptRow& r : rows_)
    cells.push_back({c8toc(r.date), std::to_string(r.recno), r.party, r.amt.text(), r.registration});
  controls::fillTextRows(lstreceipts, {"Date", "SLNO", "Party", "Amount", "Registration Detail"}, kWidths, cells);
  selectRow(note_browser::rowAfterReload(rows_, remembered_));
}

// The row number is looked up in rows_, so the cells must be filled in the same order as rows_.
void rtorc::selectRow(int row) {
  unq21_ = note_browser::selectListRow(*lstreceipts, rows_, row);
}

void rtorc::add() {
  if (!data::getrights(shell_.session, shell_.company.usercd, pp::kReceiptMenu, "136")) return;
  remembered_ = openrtorcadd(shell_, {"...", true}).unq21;
  reload();
}

void rtorc::edit() {
  // The right is tested before the selection, so a user without it is stopped here even when no
  // row is chosen.
  if (!data::getrights(shell_.session, shell_.company.usercd, pp::kReceiptMenu, "146")) return;
  if (unq21_.empty()) return;
  remembered_ = openrtorcadd(shell_, {unq21_, false}).unq21;
  reload();
}

// Right, selection and confirmation are passed in that order before anything is deleted; the
// reload then replaces rows_ and unq21_, which still describe the deleted receipt.
void rtorc::del() {
  if (!data::getrights(shell_.session, shell_.company.usercd, pp::kReceiptMenu, "1")) return;
  if (unq21_.empty()) return;
  if (!note_browser::confirmDelete(shell_.session, "Are you sure to Delete this voucher    ")) return;
  pp::deleteReceipt(shell_.session, unq21_);
  reload();
}

void rtorc::keyPressEvent(QKeyEvent* event) {
  if (masters::handleListKey(*event, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, [this] { reload(); }}))
    return;
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool rtorc::eventFilter(QObject* watched, QEvent* event) {
  if (masters::isListFunctionKey(event)) {
    keyPressEvent(static_cast<QKeyEvent*>(event));
    // Returning true keeps the list from acting on the same key a second time.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void openrtorc(Shell& shell) {
  rtorc screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

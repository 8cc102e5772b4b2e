/*
 * Lets the user settle how many of a sale's shares come out of each purchase line. The dialog
 * works on the caller's own vector: the constructor refills it with gatherSpread(), saveTake()
 * changes it through ps::take(), and the caller finds the outcome there afterwards. fill() lists
 * the rows that have a balance and notes their indexes in shown_, which current() uses to get from
 * a list row back to the working set. An edit takes two steps: editRow() opens the quantity box
 * with a proposal, and saveTake() stores the figure and locks the box again.
 */
#include "forms/shares/s_adjsale.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "lib/date.h"

namespace orv::forms::shares {

namespace ps = programs::shares;

namespace {

// A blank stored date gives an empty text and is not passed to Date::fromStored().
QString dmy(const std::string& stored) {
  return stored.empty() ? QString() : QString::fromStdString(Date::fromStored(stored).display());
}

}  // namespace

// The sale quantity is kept without its sign, so -50 and 50 both mean 50 shares to spread, and
// leave() can compare it with the sum of the takes.
s_adjsale::s_adjsale(Shell& shell, std::vector<ps::SpreadRow>& rows, const std::string& share, const std::string& eunq,
                     std::int64_t saleqty)
    : shell_(shell), rows_(rows), saleqty_(saleqty < 0 ? -saleqty : saleqty) {
  setObjectName("s_adjsale");
  setWindowTitle("Sales Adjustment to Purchase");
  setModal(true);
  rows_ = ps::gatherSpread(shell_.session, share, eunq);
  auto* box = new QVBoxLayout(this);
  box->addWidget(new QLabel("Purchase Shares List", this));
  lstpur = new QTreeWidget(this);
  lstpur->setObjectName("lstpur");
  lstpur->setRootIsDecorated(false);
  lstpur->setHeaderLabels({"Bk", "Type", "Bill No", "Date", "Pur. Bal. Qty", "Sale Qty"});
  lstpur->setMinimumSize(560, 200);
  box->addWidget(lstpur, 1);
  auto* totals = new QGridLayout;
  txtpurtot = new QLineEdit(this);
  txtsaltot = new QLineEdit(this);
  totals->addWidget(new QLabel("Total", this), 0, 0);
  totals->addWidget(txtpurtot, 0, 1);
  totals->addWidget(txtsaltot, 0, 2);
  box->addLayout(totals);
  auto* adjust = new QGridLayout;
  txtdate = new QLineEdit(this);
  txtbillno = new QLineEdit(this);
  txtqty = new QLineEdit(this);
  txtqty->setObjectName("txtqty");
  txtqty->setValidator(new QIntValidator(0, 999999999, txtqty));
  for (QLineEdit* t : {txtpurtot, txtsaltot, txtdate, txtbillno}) {
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::NoFocus);
  }
  adjust->addWidget(new QLabel("Date", this), 0, 0);
  adjust->addWidget(txtdate, 0, 1);
  adjust->addWidget(new QLabel("Bill No", this), 0, 2);
  adjust->addWidget(txtbillno, 0, 3);
  adjust->addWidget(new QLabel("Qty", this), 0, 4);
  adjust->addWidget(txtqty, 0, 5);
  cmdsave = new controls::btn(this, "cmdsave", "Save");
  adjust->addWidget(cmdsave, 0, 6);
  box->addLayout(adjust);
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  box->addWidget(cmdexit);
  for (controls::btn* b : {cmdsave, cmdexit}) b->setAutoDefault(true);
  // Locked until editRow() opens it. saveTake() reads the enabled state of the box as the sign
  // that an edit is under way.
  txtqty->setEnabled(false);
  cmdsave->setEnabled(false);
  connect(txtqty, &QLineEdit::returnPressed, this, [this] { saveTake(); });
  connect(cmdsave, &QPushButton::clicked, this, [this] { saveTake(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  connect(lstpur, &QTreeWidget::currentItemChanged, this, [this] {
    // clear() in fill() leaves no current item, and current() would throw when nothing is listed,
    // so both cases end here.
    if (shown_.empty() || lstpur->currentItem() == nullptr) return;
    const ps::SpreadRow& r = rows_[current()];
    txtbillno->setText(QString::fromStdString(r.pbn));
    txtdate->setText(dmy(r.pbndt));
    txtqty->setText(QString::number(r.qty));
  });
  fill();
  lstpur->setFocus();
}

void s_adjsale::fill() {
  // Read before clear(), so that the selection stays at the same position after a save. On the
  // first fill it is -1, which the clamp below raises to 0; if the list has become shorter, the
  // last row is taken.
  const int at = lstpur->currentIndex().row();
  lstpur->clear();
  shown_.clear();
  std::int64_t bal = 0, taken = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const ps::SpreadRow& r = rows_[i];
    // List rows and working set rows can differ in number because of this skip. With balances 100,
    // 0 and 40, shown_ becomes {0, 2}, so list row 1 stands for rows_[2].
    if (r.bal == 0) continue;
    shown_.push_back(i);
    bal += r.bal;
    taken += r.qty;
    auto* item = new QTreeWidgetItem(lstpur, {QString::fromStdString(r.demat), QString::fromStdString(r.type),
                                              QString::fromStdString(r.pbn), dmy(r.pbndt), QString::number(r.bal),
                                              QString::number(r.qty)});
    item->setTextAlignment(4, Qt::AlignRight);
    item->setTextAlignment(5, Qt::AlignRight);
  }
  txtpurtot->setText(QString::number(bal));
  txtsaltot->setText(QString::number(taken));
  // std::clamp needs an upper bound not below the lower one; an empty list would give -1 against
  // 0, hence the test.
  if (lstpur->topLevelItemCount() > 0)
    lstpur->setCurrentItem(lstpur->topLevelItem(std::clamp(at, 0, lstpur->topLevelItemCount() - 1)));
}

// Without a current item the index is -1 and is raised to 0, the first listed row. at() throws if
// nothing is listed, so callers check shown_ first.
std::size_t s_adjsale::current() const {
  const int row = std::max(0, lstpur->indexOfTopLevelItem(lstpur->currentItem()));
  return shown_.at(static_cast<std::size_t>(row));
}

void s_adjsale::editRow() {
  if (shown_.empty()) return;
  txtqty->setText(QString::number(ps::proposedTake(rows_, current(), saleqty_)));
  txtqty->setEnabled(true);
  cmdsave->setEnabled(true);
  txtqty->setFocus();
  txtqty->selectAll();
}

void s_adjsale::saveTake() {
  if (shown_.empty() || !txtqty->isEnabled()) return;
  // take() returns a message when it refuses. The box then stays open with the typed figure, ready
  // to be corrected. An empty box is read as 0.
  if (const auto refused = ps::take(rows_, current(), txtqty->text().toLongLong())) {
    shell_.session.ui().message(*refused, "ORV::Error", MsgIcon::Stop);
    txtqty->setFocus();
    return;
  }
  txtqty->setEnabled(false);
  cmdsave->setEnabled(false);
  fill();
  lstpur->setFocus();
}

// Asks before closing when the takes do not add up to the sale: for 100 shares with takes of 60
// and 30 the sum is 90, and only "Yes" closes the screen. The takes made so far stay in the
// working set.
void s_adjsale::leave() {
  std::int64_t taken = 0;
  for (std::size_t i : shown_) taken += rows_[i].qty;
  if (taken != saleqty_ &&
      shell_.session.ui().message("Sales Qty is not Completly Adjusted,\nAre you sure to Exit", "ORV::Info",
                                  MsgIcon::Exclamation, MsgButtons::YesNo, 2) != MsgAnswer::Yes) {
    lstpur->setFocus();
    return;
  }
  accept();
}

void s_adjsale::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F3) return editRow();
  // Escape goes through leave() because QDialog itself would reject at once, without the question
  // about shares not yet spread.
  if (event->key() == Qt::Key_Escape) return leave();
  QDialog::keyPressEvent(event);
}

}  // namespace orv::forms::shares

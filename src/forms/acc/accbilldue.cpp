/*
 * Lets the user set amounts against a party's outstanding bills, one bill at a time. The rows,
 * totals and rules live in the caller's BillWork; the screen copies them into the list and boxes
 * and sends typed figures back through adjust(). Selecting a row fills the boxes, F3 or Enter on
 * the list opens them with a proposal, and leaving the amount or side box recalculates discount,
 * interest and TDS. Saving stores the figures and redraws everything from the work. The flag
 * adjusting_ and the index row_ tie these steps together, and each way out passes the work's own
 * exit check.
 */
#include "forms/acc/accbilldue.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lst.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/vouchers/voucher_fields.h"

namespace orv::forms::acc {

namespace pv = programs::vouchers;
using engine::Value;

namespace {

controls::txt* readOnly(QWidget* parent, const QString& name) {
  auto* t = new controls::txt(parent, name);
  t->setReadOnly(true);
  // Without focus the display boxes are passed over by Tab, which then moves between the boxes
  // that take input.
  t->setFocusPolicy(Qt::NoFocus);
  return t;
}

// The sign is dropped here because the side is shown in a box or column of its own: an amount of
// -250 appears as 250 with "D" from sideOf(), and zero has a blank side.
std::string money(const Amount& a) { return a.magnitude().text(); }
std::string sideOf(const Amount& a) { return a.isZero() ? "" : a.negative() ? "D" : "C"; }
std::string padded(const std::string& s, std::size_t width) {
  // Blanks on the left align the figures in the list's text columns: six characters in a width of
  // 12 get six blanks. Longer text is returned uncut.
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// "PARTY :" + name, first address line and city of the account.
std::string partyCaption(Session& session, const std::string& code) {
  engine::Table* mas = session.workspace().byAlias("mas");
  if (mas == nullptr) return "PARTY :";
  // The search below changes the order and position of the session's own "mas" table, so this has
  // to stand before setOrder() and live until the function returns.
  engine::TablePlace keep(*mas);
  mas->setOrder("");
  for (mas->goTop(); !mas->eof(); mas->skip())
    if (mas->record().trimmed("code") == code)
      return "PARTY :" + mas->record().trimmed("name") + "," + mas->record().trimmed("add1") + "," +
             mas->record().trimmed("city");
  return "PARTY :";
}

}  // namespace

// The work is held by reference: it must outlive the dialog, and adjustments saved here are made
// directly in the caller's object.
accbilldue::accbilldue(Shell& shell, pv::BillWork& work)
    : shell_(shell), ctx_(shell.session, shell.company, "ACCBILLDUE.SCX"), work_(work) {
  setObjectName("accbilldue");
  ctx_.attach(this);
  setWindowTitle("Bill to Bill Outstanding");
  setModal(true);
  auto* box = new QVBoxLayout(this);

  lstbills = new controls::clist(this, "lstbills");
  lstbills->title = "Outstanding";
  lstbills->setColnos(9);
  lstbills->setColwdth("90,80,100,25,100,25,80,80,80");
  lstbills->setColhdng("B.N.,Date,Amount,C/D,Adjust Amt,C/D,Disc,Intr,TDS");
  lstbills->setMinimumHeight(260);
  box->addWidget(lstbills, 1);
  lstbills->InteractiveChange = [this] { selectRow(lstbills->list1->currentRowIndex()); };
  // The filter sees the list's keys before the list does, which lets Enter start an adjustment
  // there.
  lstbills->list1->installEventFilter(this);

  auto* fields = new QGridLayout;
  auto label = [&](const char* name, const char* caption, int row, int column) {
    fields->addWidget(new controls::lbl(this, name, caption), row, column);
  };
  label("lblbn", "Bill No.", 0, 0);
  label("lblbndt", "Bill Date", 0, 2);
  label("lblbillamt", "Bill Amount", 0, 4);
  txtbn = readOnly(this, "txtbn");
  txtbndt = readOnly(this, "txtbndt");
  txtbillamt = readOnly(this, "txtbillamt");
  txtbillcd = readOnly(this, "txtbillcd");
  txtbillcd->setMaximumWidth(30);
  fields->addWidget(txtbn, 0, 1);
  fields->addWidget(txtbndt, 0, 3);
  fields->addWidget(txtbillamt, 0, 5);
  fields->addWidget(txtbillcd, 0, 6);
  auto amountBox = [&](const char* name) {
    // These boxes hold plain text; amountField() parses it when the amount is left and again at
    // the save, so a half-typed figure can stand in the meantime.
    auto* t = new controls::txt(this, name, controls::txt::Kind::Text);
    t->setMaxLength(10);
    t->setMaximumWidth(110);
    return t;
  };
  label("lblamt", "Adjust Amount", 1, 0);
  txtamt = amountBox("txtamt");
  fields->addWidget(txtamt, 1, 1);
  label("lblcd", "C/D", 1, 2);
  txtcd = new controls::txt(this, "txtcd");
  txtcd->setMaxLength(1);
  txtcd->setMaximumWidth(30);
  fields->addWidget(txtcd, 1, 3);
  label("lbldisc", "Discount", 2, 0);
  txtdisc = amountBox("txtdisc");
  fields->addWidget(txtdisc, 2, 1);
  label("lblintr", "Interest", 2, 2);
  txtintr = amountBox("txtintr");
  fields->addWidget(txtintr, 2, 3);
  label("lbltds", "TDS", 2, 4);
  txttds = amountBox("txttds");
  fields->addWidget(txttds, 2, 5);
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  fields->addWidget(cmdsave, 1, 5);
  fields->addWidget(cmdexit, 1, 6);
  fields->setColumnStretch(7, 1);
  box->addLayout(fields);

  auto* totals = new QGridLayout;
  totals->addWidget(new controls::lbl(this, "lbltotal", "Total Amount to Adjust"), 0, 0);
  txttotal = readOnly(this, "txttotal");
  totals->addWidget(txttotal, 0, 1);
  totals->addWidget(new controls::lbl(this, "lbltotals", "Totals:"), 1, 0);
  txtopen = readOnly(this, "txtopen");
  totals->addWidget(txtopen, 1, 1);
  totals->addWidget(new controls::lbl(this, "lbladjustments", "Adjustments:"), 1, 2);
  txtadjusted = readOnly(this, "txtadjusted");
  txtdiscs = readOnly(this, "txtdiscs");
  txtintrs = readOnly(this, "txtintrs");
  txttdss = readOnly(this, "txttdss");
  totals->addWidget(txtadjusted, 1, 3);
  totals->addWidget(txtdiscs, 1, 4);
  totals->addWidget(txtintrs, 1, 5);
  totals->addWidget(txttdss, 1, 6);
  totals->addWidget(new controls::lbl(this, "lblkeys", "F3 = Adjust the selected bill"), 0, 3, 1, 3);
  box->addLayout(totals);

  // Only the amount and the side feed the calculation, so leaving the discount, interest or TDS
  // box does not overwrite a figure typed there. Outside an adjustment the handler does nothing.
  for (controls::txt* t : {txtamt, txtcd}) t->lostevent = [this] { if (adjusting_) amountLeft(); };
  connect(cmdsave, &QPushButton::clicked, this, [this] { saveAdjust(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });

  // Set once here, as fillList() refreshes only the totals that adjustments can change.
  txttotal->setText(QString::fromStdString(money(work_.toAdjust())));
  fillList();
  // Has to follow the creation of the input boxes and the save button, because it walks through
  // all of them.
  setAdjusting(false);
  setWindowTitle(QString::fromStdString(partyCaption(shell_.session, work_.request().account)));
  resize(900, 560);
  lstbills->list1->setFocus();
}

void accbilldue::fillList() {
  engine::Cursor rows({{"bn", 'C', 10, 0}, {"date", 'C', 10, 0}, {"amt", 'C', 12, 0}, {"cd", 'C', 1, 0},
                       {"recamt", 'C', 12, 0}, {"rcd", 'C', 1, 0}, {"disc", 'C', 12, 0}, {"intr", 'C', 12, 0},
                       {"tds", 'C', 12, 0}},
                      "billdue");
  for (const pv::BillWorkRow& r : work_.rows())
    rows.appendRecord({{"bn", Value(std::string(engine::trim(r.bn)))},
                       {"date", Value(c8toc(r.date))},
                       {"amt", Value(padded(money(r.open), 12))},
                       {"cd", Value(r.side())},
                       {"recamt", Value(padded(money(r.recamt), 12))},
                       {"rcd", Value(sideOf(r.recamt))},
                       {"disc", Value(padded(money(r.disc), 12))},
                       {"intr", Value(padded(money(r.intr), 12))},
                       {"tds", Value(padded(money(r.tds), 12))}});
  rows.goTop();
  lstbills->list1->setRows(rows);
  // Holds the selection within the rows: with row_ at 4 and three rows left, index 2 is chosen.
  // The test for an empty list keeps the index from becoming -1.
  if (!work_.rows().empty()) lstbills->list1->setCurrentRowIndex(std::min<int>(row_, static_cast<int>(work_.rows().size()) - 1));
  // Called directly so that the boxes are filled whether or not the list reports a change made by
  // code.
  selectRow(lstbills->list1->currentRowIndex());
  // The open total keeps its sign, unlike the totals below, which go through money() and show the
  // size only.
  txtopen->setText(QString::fromStdString(work_.openTotal().text()));
  txtadjusted->setText(QString::fromStdString(money(work_.adjustedTotal())));
  txtdiscs->setText(QString::fromStdString(money(work_.discountTotal())));
  txtintrs->setText(QString::fromStdString(money(work_.interestTotal())));
  txttdss->setText(QString::fromStdString(money(work_.tdsTotal())));
}

void accbilldue::selectRow(int row) {
  // Also covers an empty list, where no row is current; the boxes and row_ then stay as they are.
  if (row < 0 || row >= static_cast<int>(work_.rows().size())) return;
  if (adjusting_ && row != row_) setAdjusting(false);  // typed and not saved: dropped
  // Stored only after the comparison above, which needs the old index to notice that the user
  // moved to another bill.
  row_ = row;
  const pv::BillWorkRow& r = work_.rows()[static_cast<std::size_t>(row)];
  txtbn->setText(QString::fromStdString(std::string(engine::trim(r.bn))));
  txtbndt->setText(QString::fromStdString(c8toc(r.bndt)));
  txtbillamt->setText(QString::fromStdString(money(r.open)));
  txtbillcd->setText(QString::fromStdString(r.side()));
  txtamt->setText(QString::fromStdString(money(r.recamt)));
  txtcd->setText(QString::fromStdString(sideOf(r.recamt)));
  txtdisc->setText(QString::fromStdString(money(r.disc)));
  txtintr->setText(QString::fromStdString(money(r.intr)));
  txttds->setText(QString::fromStdString(money(r.tds)));
}

void accbilldue::setAdjusting(bool on) {
  // Set before the boxes change: if disabling txtamt or txtcd takes its focus away, the lostevent
  // handler already finds the flag off and calculates nothing.
  adjusting_ = on;
  for (QWidget* w : std::initializer_list<QWidget*>{txtamt, txtcd, txtdisc, txtintr, txttds, cmdsave}) w->setEnabled(on);
}

void accbilldue::startAdjust() {
  if (row_ < 0 || row_ >= static_cast<int>(work_.rows().size())) return;
  const pv::Proposal p = work_.propose(static_cast<std::size_t>(row_));
  // The boxes must be enabled before the focus call below, since a disabled widget cannot take the
  // focus.
  setAdjusting(true);
  txtamt->setText(QString::fromStdString(p.amount.text()));
  txtcd->setText(QString(QChar(p.side)));
  // A bill without an adjustment gets its discount, interest and TDS calculated at once. One
  // adjusted before, say with a discount of 20, still shows that 20 from selectRow() until the
  // amount or side box is left.
  if (work_.rows()[static_cast<std::size_t>(row_)].recamt.isZero()) amountLeft();
  txtamt->setFocus();
  txtamt->selectAll();
}

void accbilldue::error(const std::string& message) { shell_.session.ui().message(message, "ORV:Error", MsgIcon::Stop); }

void accbilldue::amountLeft() {
  const auto amount = pv::amountField(txtamt->text().toStdString(), 7);
  const auto side = pv::sideField(txtcd->text().toStdString());
  if (!amount || !side) return;  // told at the save
  const pv::Figures f = work_.figures(static_cast<std::size_t>(row_), *amount, *side, shell_.company.instsrno1 == "KQ1113");
  // The message does not stop the calculation: the figures that come with it are still put in the
  // boxes.
  if (!f.message.empty()) error(f.message);
  txtdisc->setText(QString::fromStdString(f.discount.text()));
  txtintr->setText(QString::fromStdString(f.interest.text()));
  txttds->setText(QString::fromStdString(f.tds.text()));
}

// Checks amount, side, then the three figures, and stops at the first refusal with the focus on
// the box to correct. The adjustment stays open in that case; true comes back only after the work
// has accepted it.
bool accbilldue::saveAdjust() {
  if (!adjusting_) return false;
  const auto amount = pv::amountField(txtamt->text().toStdString(), 7);
  if (!amount) {
    error(pv::kAmountRefusal);
    txtamt->setFocus();
    return false;
  }
  const auto side = pv::sideField(txtcd->text().toStdString());
  if (!side) {
    error(pv::kSideRefusal);
    txtcd->setFocus();
    return false;
  }
  // Each parsed value is paired with its box so that the loop can focus the one that failed. The
  // order matters, because adjust() below takes them by position: discount, interest, TDS.
  const std::pair<controls::txt*, std::optional<Amount>> figures[] = {
      {txtdisc, pv::amountField(txtdisc->text().toStdString(), 7)},
      {txtintr, pv::amountField(txtintr->text().toStdString(), 7)},
      {txttds, pv::amountField(txttds->text().toStdString(), 7)}};
  for (const auto& [box, value] : figures)
    if (!value) {
      error(pv::kAmountRefusal);
      box->setFocus();
      return false;
    }
  // The dereferences rely on the checks above, which have returned unless every value is present.
  // An empty string means the adjustment was accepted.
  const std::string refusal = work_.adjust(static_cast<std::size_t>(row_), *amount, *side, *figures[0].second,
                                           *figures[1].second, *figures[2].second);
  if (!refusal.empty()) {
    error(refusal);
    // The box is chosen by how the refusal begins, so these openings must match the wording
    // adjust() returns; any other refusal leads to the side box.
    if (refusal.rfind("Maximum Discount", 0) == 0) txtdisc->setFocus();
    else if (refusal.rfind("Maximum Interest", 0) == 0) txtintr->setFocus();
    else if (refusal.rfind("Maximum TDS", 0) == 0) txttds->setFocus();
    else txtcd->setFocus();
    return false;
  }
  setAdjusting(false);
  // Rows and totals are read back from the work, so the screen shows what was stored and not what
  // was typed.
  fillList();
  lstbills->list1->setFocus();
  return true;
}

bool accbilldue::exitScreen() {
  const std::string refusal = work_.exitRefusal();
  if (!refusal.empty()) {
    error(refusal);
    return false;
  }
  // Called with its class name to end the dialog itself; calling reject() here would come straight
  // back to this method. The dialog's result is therefore Accepted however the user left.
  QDialog::accept();
  return true;
}

// Qt also calls this when the window is closed from its frame, so that route gets the same refusal
// check as the Exit button and Esc.
void accbilldue::reject() { exitScreen(); }

void accbilldue::keyPressEvent(QKeyEvent* event) {
  // Serves F3 pressed while the focus is outside the list, provided the focused widget lets the
  // key through; on the list the event filter handles it first.
  if (event->key() == Qt::Key_F3) {
    startAdjust();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    exitScreen();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool accbilldue::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstbills->list1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F3 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      startAdjust();
      // Returning true ends the key's handling, so the list does not act on Enter as well and the
      // dialog does not start the adjustment a second time.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void openaccbilldue(Shell& shell, pv::BillWork& work) {
  accbilldue screen(shell, work);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::acc

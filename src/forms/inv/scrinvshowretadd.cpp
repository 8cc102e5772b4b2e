/*
 * Lets the user tie a sales return line to one of the party's earlier bills. The constructor loads
 * the sales into `bills_`, lists them as text and shows the link already stored; leaving the list
 * copies the current row from `bills_` into the boxes. Saving reads the boxes back through
 * `typed()`, so hand-typed changes count, and then either keeps the link in `picked_` or writes it
 * at once, as `beforeSave` says. The two functions at the end run the dialog modally, and only for
 * a note of kind 1.
 */
#include "forms/inv/scrinvshowretadd.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/text.h"
#include "forms/masters/master_list.h"

namespace orv::forms::inv {

namespace pl = programs::lines;
using engine::Value;

namespace {

// A date as the list shows it: dd/mm/yyyy.
std::string shownDate(const std::string& ymd) {
  // Any text that is not eight characters long, blank included, passes through unchanged, which
  // also keeps the substr calls in range. "20240315" becomes "15/03/2024".
  if (ymd.size() != 8) return ymd;
  return ymd.substr(6, 2) + "/" + ymd.substr(4, 2) + "/" + ymd.substr(0, 4);
}

// The date box's day as yyyymmdd; blank for none, "?" for a text that is
// no date.
std::string typedDate(const controls::txt* box) {
  // The box's own value wins; the visible text is read only to tell an empty box from one holding
  // something unusable.
  const std::string stored = engine::trimmed(box->value().asText());
  if (!stored.empty()) return stored;
  std::string typed = box->text().toStdString();
  // Separators alone, as in "  /  /    ", leave nothing and count as no date. Anything still there
  // gives "?", which save() tests for.
  std::erase_if(typed, [](char ch) { return ch == ' ' || ch == '/' || ch == '-' || ch == '.'; });
  return typed.empty() ? "" : "?";
}

// Seven whole digits and two decimals: figures up to 9999999.99.
void figureBox(controls::txt* box) {
  box->setDecimals(2);
  box->setIntegerDigits(7);
}

}  // namespace

// `shell` is held by reference and must outlive the dialog; `context` and `call` are copied.
scrinvshowretadd::scrinvshowretadd(Shell& shell, const programs::inv::DocumentContext& context,
                                   const BillLinkCall& call, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      shell_(shell),
      context_(context),
      call_(call),
      ctx_(shell.session, shell.company, "SCRINVSHOWRETADD.SCX") {
  setObjectName("scrinvshowretadd");
  ctx_.attach(this);
  setModal(true);
  setWindowTitle("Sold Bills (Sales Retrun)");
  Session& s = shell.session;

  lstbills = new controls::clist(this, "lstbills");
  lstbills->title = "Last Sold Bills";
  lstbills->setColnos(6);
  lstbills->setColwdth("90,90,80,90,100,90");
  lstbills->setColhdng("Bill No,Date,Qty,Rate,Amount,Tax");
  lstbills->setMinimumSize(600, 220);
  // Lets eventFilter see the list's focus and key events before the list does.
  lstbills->list1->installEventFilter(this);

  txtbn = new controls::txt(this, "txtbn");
  txtbn->setMaxLength(10);
  txtbndt = new controls::txt(this, "txtbndt", controls::txt::Kind::Date);
  txtbndt->datecheck = false;  // a bill of an earlier year is taken
  txtamt = new controls::txt(this, "txtamt", controls::txt::Kind::Number);
  txttax = new controls::txt(this, "txttax", controls::txt::Kind::Number);
  figureBox(txtamt);
  figureBox(txttax);
  txtdesa = new controls::txt(this, "txtdesa");
  txtdesa->setMaxLength(50);
  txtdesa->setMinimumWidth(380);
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });

  auto* grid = new QGridLayout;
  // A caption takes the given column and its box the next one, so calls on the same row must be
  // two columns apart.
  const auto place = [&](const char* caption, QWidget* box, int row, int column) {
    auto* label = new QLabel(caption, this);
    label->setBuddy(box);
    grid->addWidget(label, row, column);
    grid->addWidget(box, row, column + 1);
  };
  place("Bill No", txtbn, 0, 0);
  place("Bill Date", txtbndt, 0, 2);
  place("Amount", txtamt, 1, 0);
  place("VAT/Tax", txttax, 1, 2);
  auto* dl = new QLabel("Description", this);
  dl->setBuddy(txtdesa);
  grid->addWidget(dl, 2, 0);
  grid->addWidget(txtdesa, 2, 1, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  buttons->addStretch(1);
  auto* box = new QVBoxLayout(this);
  box->addWidget(lstbills, 1);
  box->addLayout(grid);
  box->addLayout(buttons);
  // Tab follows the order of this array. Each widget is linked to its successor, so the loop stops
  // one short of the end.
  QWidget* chain[] = {lstbills->list1, txtbn, txtbndt, txtamt, txttax, txtdesa, cmdsave, cmdexit};
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i) setTabOrder(chain[i], chain[i + 1]);

  // The party's sales of the product, standing on the first.
  bills_ = pl::soldBills(s, context_, call_.masCd21, call_.prdCd21);
  // All six fields are character fields because the figures go in as finished text.
  auto c = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"bn", 'C', 10, 0},
                                                                       {"date", 'C', 10, 0},
                                                                       {"qty", 'C', 16, 0},
                                                                       {"rate", 'C', 16, 0},
                                                                       {"amt", 'C', 14, 0},
                                                                       {"tax", 'C', 14, 0}},
                                            "soldBillsList");
  // The rows must keep the order of `bills_`: listLeft() uses the row number as an index into it.
  for (const pl::SoldBill& b : bills_) {
    // The list shows the quantity without its sign, -3 as 3; `bills_` keeps the signed figure.
    const Decimal qty = b.qty.negative() ? -b.qty : b.qty;
    // The rounding is for display only, as the boxes are filled from `bills_` and not from these
    // texts.
    c->appendRecord({{"bn", b.bn},
                     {"date", shownDate(b.date)},
                     {"qty", qty.rounded(5).text()},
                     {"rate", b.rate.rounded(3).text()},
                     {"amt", b.amt.text()},
                     {"tax", b.tax.text()}});
  }
  lstbills->list1->setRows(*c);
  if (!bills_.empty()) lstbills->list1->setCurrentRowIndex(0);

  // The stored link (none on a new line).
  if (const std::optional<pl::BillLink> link = pl::storedBillLink(s, context_, call_.eunq21)) {
    txtbn->setText(QString::fromStdString(link->bn));
    txtbndt->setValue(Value::date(link->date));
    txtamt->setValue(Value(link->amt.toNumber()));
    txttax->setValue(Value(link->tax.toNumber()));
    txtdesa->setText(QString::fromStdString(link->desa));
  }
  // With the focus here, moving on to a box runs listLeft(), which puts the current row's bill,
  // date, amount and tax in the boxes.
  lstbills->list1->setFocus();
}

// Runs on focus loss and on Enter. Running it twice for the same row does no harm, since it only
// copies. The description is left alone in both branches.
void scrinvshowretadd::listLeft() {
  const int row = lstbills->list1->currentRowIndex();
  // The row is checked against `bills_` before it is used as an index; a negative row means there
  // is nothing to copy.
  if (bills_.empty() || row < 0 || row >= static_cast<int>(bills_.size())) {
    txtbn->clear();
    txtbndt->setValue(Value::date(""));
    txtamt->setValue(Value(0.0));
    txttax->setValue(Value(0.0));
    return;
  }
  const pl::SoldBill& b = bills_[static_cast<std::size_t>(row)];
  txtbn->setText(QString::fromStdString(b.bn));
  txtbndt->setValue(Value::date(b.date));
  txtamt->setValue(Value(b.amt.toNumber()));
  txttax->setValue(Value(b.tax.toNumber()));
}

// An amount or tax that cannot be parsed becomes zero without a message. The date may come back as
// "?", so a caller must test it before passing the link on.
pl::BillLink scrinvshowretadd::typed() const {
  pl::BillLink l;
  l.bn = engine::trimmed(txtbn->text().toStdString());
  l.date = typedDate(txtbndt);
  l.amt = Amount::parse(txtamt->text().toStdString()).value_or(Amount());
  l.tax = Amount::parse(txttax->text().toStdString()).value_or(Amount());
  l.desa = engine::trimmed(txtdesa->text().toStdString());
  return l;
}

bool scrinvshowretadd::save() {
  Session& s = shell_.session;
  // Read once, so the link that is checked is the same one that is kept or written.
  const pl::BillLink link = typed();
  // Tested ahead of both branches, so the "?" marker never reaches the check or the stored link.
  if (link.date == "?") {
    s.ui().message("Bill Date is not a date", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    txtbndt->setFocus();
    return false;
  }
  if (call_.beforeSave) {
    // Nothing is written here: the line's save stores the link, checking
    // the bill again under its locks.
    const std::string refusal =
        pl::returnBeyondBill(s, context_, call_.masCd21, call_.prdCd21, link, call_.eunq21, call_.qty, call_.qtyf,
                             call_.pack, call_.unit);
    // An empty text means the return is accepted.
    if (!refusal.empty()) {
      s.ui().message(refusal, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
      txtbn->setFocus();
      return false;
    }
    // Set just before the dialog closes and nowhere else, so after Exit or a refusal `picked_` is
    // still empty.
    picked_ = link;
    accept();
    return true;
  }
  // On failure the dialog stays open with the boxes as typed, ready for another try.
  if (!pl::saveBillLink(s, context_, call_.eunq21, link)) {
    txtbn->setFocus();
    return false;
  }
  accept();
  return true;
}

void scrinvshowretadd::exitScreen() { reject(); }

bool scrinvshowretadd::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the list by the keyboard or the mouse, not a window or popup
  // taking the focus for a moment.
  if (watched == lstbills->list1 && event->type() == QEvent::FocusOut) {
    const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
    // The event is not consumed; it goes on to the base class below, so the list still handles its
    // own loss of focus.
    if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) listLeft();
  }
  // Enter on a bill takes it and moves on to its boxes (the dialog would
  // press Save with no bill taken).
  if (watched == lstbills->list1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      listLeft();
      txtbn->setFocus(Qt::TabFocusReason);
      // Returning true ends the key press here, so it cannot go on to the dialog's default button.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void scrinvshowretadd::keyPressEvent(QKeyEvent* event) {
  // Escape takes the same way out as the Exit button.
  if (event->key() == Qt::Key_Escape) {
    exitScreen();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openscrinvshowretadd(Shell& shell, const programs::inv::DocumentContext& context, const BillLinkCall& call) {
  if (pl::noteKind(shell.session, context, call.unq21) != 1) return;
  scrinvshowretadd screen(shell, context, call);
  masters::runModal(shell.session, screen);
}

std::optional<pl::BillLink> pickReturnBill(Shell& shell, const programs::inv::DocumentContext& context,
                                           const BillLinkCall& call) {
  if (pl::noteKind(shell.session, context, call.unq21) != 1) return std::nullopt;
  // The caller's data is const, so the flag is set on a copy; it makes save() check and keep the
  // link instead of writing it.
  BillLinkCall before = call;
  before.beforeSave = true;
  scrinvshowretadd screen(shell, context, before);
  masters::runModal(shell.session, screen);
  // Returned by value, so the link outlives the local dialog.
  return screen.picked();
}

}  // namespace orv::forms::inv

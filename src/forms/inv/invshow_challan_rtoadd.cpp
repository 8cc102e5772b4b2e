/*
 * Edits the on-road prices and the six charges of one document in a modal dialog. The constructor
 * builds the controls and, if the document's record is found, fills them through showEntry. On
 * saving, entry gathers the controls back into the same structure, and save hands it with the
 * document's key to the posting code. Both directions pair screen row and charge by index, so the
 * order of the rows must stay that of the charges.
 */
#include "forms/inv/invshow_challan_rtoadd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/query.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "forms/masters/master_list.h"
#include "lib/amount.h"
#include "programs/posting/table_access.h"

namespace orv::forms::inv {

namespace pi = programs::inv;
namespace pp = programs::posting;
using engine::Value;

namespace {

std::string textOf(const controls::txt* t) { return std::string(engine::trim(t->text().toStdString())); }
// Text that does not parse gives a default Amount, so callers have no parse failure to handle.
Amount amountOf(const controls::txt* t) { return Amount::parse(textOf(t)).value_or(Amount()); }

controls::txt* amountBox(QWidget* parent, const QString& name, int digits) {
  auto* box = new controls::txt(parent, name, controls::txt::Kind::Number);
  box->setDecimals(2);
  box->setIntegerDigits(digits);
  box->setFixedWidth(110);
  box->setAlignment(Qt::AlignRight);
  return box;
}

}  // namespace

invshow_challan_rtoadd::invshow_challan_rtoadd(Shell& shell, const pi::DocumentContext& context,
                                               const std::string& unq21)
    : shell_(shell), context_(context), unq_(engine::trimmed(unq21)),
      ctx_(shell.session, shell.company, "INVSHOW_CHALLAN_RTOADD.SCX") {
  setObjectName("invshow_challan_rtoadd");
  ctx_.attach(this);
  setWindowTitle("Item Modification Window");
  auto* top = new QVBoxLayout(this);

  auto* prices = new QHBoxLayout;
  txtonroad = amountBox(this, "txtonroad", 8);
  txtdownpay = amountBox(this, "txtdownpay", 8);
  prices->addWidget(new QLabel("On Road", this));
  prices->addWidget(txtonroad);
  prices->addSpacing(24);
  prices->addWidget(new QLabel("Dwn.Pay", this));
  prices->addWidget(txtdownpay);
  prices->addStretch(1);
  top->addLayout(prices);

  auto* grid = new QGridLayout;
  const char* headings[] = {"", "Amount", "Date", "Number", "Account"};
  for (int c = 0; c < 5; ++c) grid->addWidget(new QLabel(headings[c], this), 0, c);
  // The table is looked up by alias on each call, so the lists hold no pointer to it; a closed
  // table raises an error instead of giving an empty list.
  auto accounts = [](Session& s) {
    engine::Table* mas = s.workspace().byAlias("mas");
    if (mas == nullptr) throw engine::UsageError("table mas is not open");
    return engine::query::orderBy(
        *mas, [](const engine::Record& r) { return r.text("name"); }, false, nullptr, {"name", "city", "code"});
  };
  // Charges count from 0, control names and grid rows from 1, as grid row 0 holds the headings:
  // charge 0 gets txtamt1 in grid row 1, charge 5 gets txtamt6 in grid row 6.
  for (int i = 0; i < 6; ++i) {
    const QString n = QString::number(i + 1);
    Row& r = rows[static_cast<std::size_t>(i)];
    r.amount = amountBox(this, "txtamt" + n, 7);
    r.date = new controls::txt(this, "txtdate" + n, controls::txt::Kind::Date);
    r.date->datecheck = false;
    r.date->setFixedWidth(100);
    r.number = new controls::txt(this, "txtno" + n);
    r.number->setMaxLength(15);
    r.number->setFixedWidth(140);
    r.account = new controls::dropdownlst(this, "lstacc" + n);
    r.account->source = accounts;
    // The suffix gives each of the six lists its own alias, rtoaccdisp1 to rtoaccdisp6.
    r.account->ialias = "rtoaccdisp" + n.toStdString();
    r.account->cols = 2;
    r.account->colwidth = "280,150";
    r.account->invokemaster = true;
    r.account->invokealias = "acc";
    r.account->setMinimumWidth(280);
    r.account->setSourcetype(3);
    grid->addWidget(new QLabel(pp::onRoadCaption(i), this), i + 1, 0);
    grid->addWidget(r.amount, i + 1, 1);
    grid->addWidget(r.date, i + 1, 2);
    grid->addWidget(r.number, i + 1, 3);
    grid->addWidget(r.account, i + 1, 4);
  }
  othside = new QComboBox(this);
  othside->setObjectName("cmbothcd");
  othside->addItems({"DR", "CR"});
  othside->installEventFilter(this);
  // Grid row 6 is that of the last charge (index 5), the one this side belongs to.
  grid->addWidget(othside, 6, 5);
  grid->setColumnStretch(4, 1);
  top->addLayout(grid);
  // Room below the rows for an account list to open with its rows.
  top->addStretch(1);
  setMinimumHeight(520);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cmdsave = new controls::btn(this, "cmdsave", "Save");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  top->addLayout(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  // The document as stored.
  if (engine::Table* h = shell.session.workspace().byAlias(context_.invflh)) {
    // The table is the workspace's own and go moves its current record, so this guard must be set
    // up before the move.
    pp::detail::KeepPlace keep(*h);
    const auto found = pp::detail::recordsWith(*h, "unq", unq_, [](const engine::Record&) { return true; });
    if (!found.empty()) {
      h->go(found.front());
      showEntry(pp::readOnRoad(*h));
    }
  }
  txtonroad->setFocus();
}

void invshow_challan_rtoadd::showEntry(const pp::OnRoadEntry& e) {
  txtonroad->setValue(Value(e.onroad.text()));
  txtdownpay->setValue(Value(e.downpay.text()));
  for (int i = 0; i < 6; ++i) {
    const pp::OnRoadCharge& c = e.charges[i];
    Row& r = rows[static_cast<std::size_t>(i)];
    r.amount->setValue(Value(c.amount.text()));
    r.date->setValue(Value::date(c.date));
    r.number->setValue(Value(c.number));
    // A charge without an account shows none: the save asks for one
    // rather than posting to an account nobody chose.
    r.account->setSeleval(c.account);
  }
  // Side 1 selects DR, and any other value selects CR; entry turns the two positions back into 1
  // and 2.
  othside->setCurrentIndex(e.otherSide == 1 ? 0 : 1);
}

pp::OnRoadEntry invshow_challan_rtoadd::entry() {
  pp::OnRoadEntry e;
  for (int i = 0; i < 6; ++i) {
    Row& r = rows[static_cast<std::size_t>(i)];
    pp::OnRoadCharge& c = e.charges[i];
    // The sign is dropped: a charge typed as -500.00 is passed on as 500.00. The two prices below
    // keep theirs.
    c.amount = amountOf(r.amount).magnitude();
    c.date = std::string(engine::trim(r.date->value().asText()));
    // Only trailing blanks go, so leading ones stay part of the number.
    c.number = std::string(engine::trimRight(r.number->text().toStdString()));
    c.account = engine::trimmed(r.account->seleval());
  }
  e.otherSide = othside->currentIndex() == 0 ? 1 : 2;
  e.onroad = amountOf(txtonroad);
  e.downpay = amountOf(txtdownpay);
  return e;
}

bool invshow_challan_rtoadd::save() {
  // The returned text is the outcome: empty means saved. The window closes only after that, so a
  // refusal leaves the typed values in place.
  const std::string refusal = pp::saveOnRoadCharges(shell_.session, context_.invflh, unq_, entry());
  if (!refusal.empty()) {
    shell_.session.ui().message(refusal, "ORV:Error", MsgIcon::Stop);
    return false;
  }
  accept();
  return true;
}

void invshow_challan_rtoadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool invshow_challan_rtoadd::eventFilter(QObject* watched, QEvent* event) {
  // The side list moves on with Enter, as the boxes do.
  if (watched == othside && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      focusNextChild();
      // Consuming the key keeps Enter from reaching the dialog, where it could press a default
      // button.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The dialog lives on the stack for the modal run, and the caller is not told whether it was saved
// or left.
void openinvshow_challan_rtoadd(Shell& shell, const pi::DocumentContext& context, const std::string& unq21) {
  invshow_challan_rtoadd screen(shell, context, unq21);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

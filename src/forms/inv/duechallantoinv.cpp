/*
 * Turns ticked challans of one party into a sales invoice. Choosing a party loads challans_ and
 * empties ticks_; each tick then redraws the challan list from those two, and addToInvoice()
 * passes the ticked keys with the typed number and date to the converter. Rows of both list
 * controls match parties_ and challans_ by index, so a vector and its control have to be refilled
 * together. A refusal leaves the screen open, with the lists read again if a challan was billed or
 * removed meanwhile.
 */
#include "forms/inv/duechallantoinv.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "engine/text.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::inv {

namespace pi = programs::inv;

duechallantoinv::duechallantoinv(Shell& shell, const pi::DocumentContext& context)
    : shell_(shell), context_(context), ctx_(shell.session, shell.company, "DUECHALLANTOINV.SCX") {
  setObjectName("duechallantoinv");
  ctx_.attach(this);
  setWindowTitle("Due Challan List ");
  auto* v = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  lstparty = new controls::clist(this, "lstparty");
  lstparty->title = "Select Party";
  lstparty->setColnos(3);
  lstparty->setColwdth("220,160,110");
  lstparty->setColhdng("Name,Address,City");
  lstparty->setMinimumSize(500, 360);
  lstchallan = new controls::clist(this, "lstchallan");
  lstchallan->title = "Challans";
  lstchallan->setColnos(4);
  lstchallan->setColwdth("90,90,110,40");
  lstchallan->setColhdng("Challan No.,Date,Net Amount,Tick");
  lstchallan->setMinimumSize(350, 360);
  lists->addWidget(lstparty);
  lists->addWidget(lstchallan);
  v->addLayout(lists);
  lblparty = new QLabel("Party Name : ", this);
  lblparty->setObjectName("lblparty");
  v->addWidget(lblparty);
  auto* g = new QGridLayout;
  txtbn = new controls::txt(this, "txtbn");
  txtbn->setMaxLength(10);
  // Lets through up to ten digits and also an empty box, so the converter can still receive a
  // blank number.
  txtbn->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,10}"), txtbn));
  txtbn->setMinimumWidth(120);
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->setMinimumWidth(120);
  g->addWidget(new QLabel("Invoice No.", this), 0, 0);
  g->addWidget(txtbn, 0, 1);
  g->addWidget(new QLabel("Invoice Date", this), 0, 2);
  g->addWidget(txtdate, 0, 3);
  g->setColumnStretch(4, 1);
  v->addLayout(g);
  auto* buttons = new QHBoxLayout;
  cmdadd = new controls::btn(this, "cmdadd", "Add to Invoice");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  buttons->addStretch(1);
  buttons->addWidget(cmdadd);
  buttons->addWidget(cmdexit);
  v->addLayout(buttons);
  connect(cmdadd, &QPushButton::clicked, this, [this] { addToInvoice(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  lstparty->InteractiveChange = [this] { chooseParty(); };
  lstparty->list1->installEventFilter(this);
  lstchallan->list1->installEventFilter(this);
  setTabOrder(lstparty->list1, lstchallan->list1);
  setTabOrder(lstchallan->list1, txtbn);
  setTabOrder(txtbn, txtdate);
  setTabOrder(txtdate, cmdadd);
  setTabOrder(cmdadd, cmdexit);
  // Runs after the controls and handlers exist, because it writes to both lists, the label, the
  // boxes and the button.
  refreshScreen();
  lstparty->list1->setFocus();
}

// Starts the screen afresh: number and date go back to the proposal, replacing what was typed, and
// the parties are read again. The first party is then chosen, or the challan side is emptied when
// no party has pending challans.
void duechallantoinv::refreshScreen() {
  const pi::InvoiceProposal p = pi::proposeInvoice(shell_.session, context_.bkcode21);
  txtbn->setValue(engine::Value(std::to_string(p.number)));
  txtdate->setValue(engine::Value(p.date));
  parties_ = pi::pendingParties(shell_.session, context_.bkcode21);
  {
    // The list gives no signals while it is emptied and refilled, so no handler acts on a
    // half-built list.
    QSignalBlocker quiet(lstparty->list1);
    lstparty->list1->clear();
    for (const pi::PendingParty& party : parties_)
      lstparty->list1->addTopLevelItem(new QTreeWidgetItem(
          QStringList{QString::fromStdString(party.name), QString::fromStdString(party.add1),
                      QString::fromStdString(party.city)}));
  }
  // Forgetting the party first makes chooseParty() load its challans again even if the same party
  // is still at the top; otherwise its early return could keep the old ones.
  party_.clear();
  ticks_.clear();
  if (!parties_.empty()) {
    lstparty->list1->setCurrentRowIndex(0);
    // Called outright so that the challans load whether or not setting the row has set off
    // InteractiveChange. If it has, this second call finds the party already loaded and returns.
    chooseParty();
  } else {
    // challans_ is emptied before fillChallans(), which then clears the list and, with no ticks
    // left, turns the button off.
    challans_.clear();
    lblparty->setText("Party Name : ");
    fillChallans();
  }
}

void duechallantoinv::chooseParty() {
  const int row = lstparty->list1->currentRowIndex();
  if (row < 0 || row >= static_cast<int>(parties_.size())) return;
  const pi::PendingParty& party = parties_[static_cast<std::size_t>(row)];
  // Choosing the same party again, for instance by Enter on its row, keeps the ticks. A party with
  // no challans loaded is read again.
  if (party.code == party_ && !challans_.empty()) return;
  party_ = party.code;
  ticks_.clear();
  challans_ = pi::pendingChallans(shell_.session, context_.bkcode21, party_);
  lblparty->setText(QString::fromStdString("Party Name : " + party.name));
  fillChallans();
  if (!challans_.empty()) lstchallan->list1->setCurrentRowIndex(0);
}

// Rebuilds the challan rows from challans_ and ticks_ without touching either. The button follows
// the ticks: it is on while at least one challan is ticked.
void duechallantoinv::fillChallans() {
  const int keep = lstchallan->list1->currentRowIndex();
  {
    QSignalBlocker quiet(lstchallan->list1);
    lstchallan->list1->clear();
    for (const pi::PendingChallan& c : challans_) {
      auto* item = new QTreeWidgetItem(QStringList{
          QString::fromStdString(engine::trimmed(c.psno)), QString::fromStdString(c8toc(c.date)),
          QString::fromStdString(c.netamt.text()), ticks_.count(c.unq) != 0 ? "#" : ""});
      item->setTextAlignment(2, Qt::AlignRight);
      lstchallan->list1->addTopLevelItem(item);
    }
  }
  // clear() drops the current row, so it is set again if the index still fits the new list.
  if (keep >= 0 && keep < static_cast<int>(challans_.size())) lstchallan->list1->setCurrentRowIndex(keep);
  cmdadd->setEnabled(!ticks_.empty());
}

void duechallantoinv::toggleTick() {
  const int row = lstchallan->list1->currentRowIndex();
  if (row < 0 || row >= static_cast<int>(challans_.size())) return;
  const std::string& unq = challans_[static_cast<std::size_t>(row)].unq;
  // erase() returns how many keys it removed: 1 means the challan was ticked and is now off, 0
  // means it was not, so it is inserted.
  if (!ticks_.erase(unq)) ticks_.insert(unq);
  fillChallans();
}

// Walks challans_ and not the set, because the set is sorted by key: with keys "A" and "B" ticked
// and B listed first, the result is B, A.
std::vector<std::string> duechallantoinv::ticked() const {
  std::vector<std::string> out;
  for (const pi::PendingChallan& c : challans_)
    if (ticks_.count(c.unq) != 0) out.push_back(c.unq);
  return out;
}

void duechallantoinv::addToInvoice() {
  pi::ConversionRequest rq;
  rq.source = pi::DocumentKind::SIP;
  rq.book = context_.bkcode21;
  rq.party = party_;
  rq.challans = ticked();  // in challan-number order, as listed
  rq.number = txtbn->value().asText();
  rq.date = txtdate->value().asText();
  const pi::ConversionResult r = pi::smchallan2inv(shell_.session, rq);
  if (r.converted()) {
    made_ = r.unq;
    // Without the move to the invoice the screen would close without a word:
    // say which invoice was made.
    if (!shell_.company.SIP2INVMOV)
      shell_.session.ui().message(pi::invoiceMadeText(rq.number), "ORV::Info", MsgIcon::Information);
    accept();
    return;
  }
  if (r.outcome == pi::ConversionOutcome::AlreadyBilled || r.outcome == pi::ConversionOutcome::NotFound) {
    // Another seat billed or removed one meanwhile: the lists as they are now.
    const std::string keep = party_;
    // This clears party_, hence the copy taken above. If that party is still listed it is chosen
    // again, without its ticks; if not, the first party stays chosen.
    refreshScreen();
    for (std::size_t i = 0; i < parties_.size(); ++i)
      if (parties_[i].code == keep) {
        lstparty->list1->setCurrentRowIndex(static_cast<int>(i));
        chooseParty();
      }
    return;
  }
  // Puts the focus where the refusal can be answered: the number for a bad, duplicate or
  // back-dated one, the list when no challan was given, and the date for the remaining outcomes.
  if (r.outcome == pi::ConversionOutcome::BadNumber || r.outcome == pi::ConversionOutcome::Duplicate ||
      r.outcome == pi::ConversionOutcome::BackDate)
    txtbn->setFocus();
  else if (r.outcome == pi::ConversionOutcome::NoChallan)
    lstchallan->list1->setFocus();
  else
    txtdate->setFocus();
}

bool duechallantoinv::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == lstchallan->list1 && (key == Qt::Key_Space || key == Qt::Key_F10)) {
      toggleTick();
      return true;
    }
    // Enter walks from the parties to the challans and on to the number. The key is consumed here
    // because QDialog would otherwise take an unhandled Enter as a click on its default button.
    if (watched == lstparty->list1 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      chooseParty();
      lstchallan->list1->setFocus();
      return true;
    }
    if (watched == lstchallan->list1 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      txtbn->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void duechallantoinv::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openduechallantoinv(Shell& shell, const pi::DocumentContext& context) {
  duechallantoinv screen(shell, context);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

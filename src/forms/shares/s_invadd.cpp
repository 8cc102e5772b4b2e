/*
 * Enters one share bill of a demat account in two stages: the header is saved first, and the lines
 * and footer open once it is stored. `invunq` holds the stored bill's key and is blank until then,
 * so it decides which parts are enabled and whether the line and total methods do anything. After
 * a change to the lines, `fillLines` reloads them and `calc` passes the typed footer to `cmdcalc`
 * and shows the totals it returns. `leave` hands over the remarks, then either closes or clears
 * the key and calls `open` for the next bill.
 */
#include "forms/shares/s_invadd.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "forms/masters/code_master_entry.h"
#include "forms/masters/master_list.h"
#include "forms/shares/s_chkval.h"
#include "forms/shares/s_invladd.h"
#include "lib/date.h"
#include "programs/masters/accounts.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::shares {

namespace ps = programs::shares;
namespace pm = programs::masters;

namespace {

// A `pattern` marks a number box: it gets a validator, owned by the box, and is aligned right. A
// read-only box also leaves the focus chain, so the cursor skips it.
QLineEdit* box(QWidget* parent, const char* name, const char* pattern = nullptr, bool readOnly = false) {
  auto* b = new QLineEdit(parent);
  b->setObjectName(name);
  if (pattern != nullptr) {
    b->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), b));
    b->setAlignment(Qt::AlignRight);
  }
  if (readOnly) {
    b->setReadOnly(true);
    b->setFocusPolicy(Qt::NoFocus);
  }
  return b;
}
// An optional minus, up to ten digits and up to two decimals: "-1234.56" can be typed, the third
// decimal of "1.234" can't. Each part is optional, so an empty box, "-" and "12." pass as well,
// and readers must cope with them.
constexpr const char* kMoney = "^-?\\d{0,10}(\\.\\d{0,2})?$";
// Text that doesn't parse as an amount counts as a default `Amount`, so a half-typed box doesn't
// stop a calculation.
Amount amountOf(const QLineEdit* b) { return Amount::parse(b->text().trimmed().toStdString()).value_or(Amount()); }
QString text(const Amount& a) { return QString::fromStdString(a.text()); }
// Gives a blank name when no "smbook" row has the code.
std::string dematName(Session& session, const std::string& code) {
  std::string name;
  pm::withRow(
      pm::openMaster(session, "smbook"), [&](const engine::Record& r) { return r.trimmed("code") == code; },
      [&](const engine::Record& r) { name = r.trimmed("name"); });
  return name;
}

}  // namespace

// A blank `unq` starts a new bill, any other opens that bill for edit. The signals are connected
// before the data is loaded, so filling the broker list already runs `showBroker`; the address
// boxes it writes to have to exist by then.
s_invadd::s_invadd(Shell& shell, const std::string& demat, const std::string& unq)
    : invunq(unq), addmode(unq.empty()), shell_(shell), ctx_(shell.session, shell.company, "S_INVADD.SCX"),
      demat_(demat) {
  setObjectName("s_invadd");
  ctx_.attach(this);
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  auto* title = new QLabel(QString::fromStdString("Demat A/c : " + dematName(shell.session, demat)), this);
  outer->addWidget(title);
  auto* columns = new QHBoxLayout;
  // ---- header
  auto* grphead = new QGroupBox("Invoce Header", this);
  auto* head = new QFormLayout(grphead);
  txtslno = box(grphead, "txtslno", "^\\d{0,10}$");
  txtdate = new controls::txt(grphead, "txtdate", controls::txt::Kind::Date);
  txtbn = box(grphead, "txtbn");
  txtbn->setMaxLength(10);
  txtbilldate = new controls::txt(grphead, "txtbilldate", controls::txt::Kind::Date);
  txtbillamt = box(grphead, "txtbillamt", kMoney);
  cbobroker = new QComboBox(grphead);
  cbobroker->setObjectName("cbobroker");
  cbobroker->setMinimumWidth(240);
  txtadd1 = box(grphead, "txtadd1", nullptr, true);
  txtcity = box(grphead, "txtcity", nullptr, true);
  head->addRow("Sr. No", txtslno);
  head->addRow("Date", txtdate);
  head->addRow("Invoice No.", txtbn);
  head->addRow("Inv. Date", txtbilldate);
  head->addRow("Inv. Amount", txtbillamt);
  head->addRow("Broker A/C", cbobroker);
  head->addRow("Adderss", txtadd1);
  head->addRow("City", txtcity);
  cmdsave = new controls::btn(grphead, "cmdsave", "&Save");
  cmdexit = new controls::btn(grphead, "cmdexit", "E&xit");
  auto* hb = new QHBoxLayout;
  hb->addWidget(cmdsave);
  hb->addWidget(cmdexit);
  head->addRow(hb);
  columns->addWidget(grphead);
  // ---- footer
  grpfooter = new QGroupBox("Invoice Footer", this);
  auto* foot = new QFormLayout(grpfooter);
  // Sub total and net amount are read-only because they come from `calc`, not from the user.
  txtsubtotal = box(grpfooter, "txtsubtotal", kMoney, true);
  txtstt = box(grpfooter, "txtstt", kMoney);
  txtaddamt = box(grpfooter, "txtaddamt", kMoney);
  txtless = box(grpfooter, "txtless", kMoney);
  txtsrvtax = box(grpfooter, "txtsrvtax", kMoney);
  txtroff = box(grpfooter, "txtroff", "^-?\\d{0,3}(\\.\\d{0,2})?$");
  txtnet = box(grpfooter, "txtnet", kMoney, true);
  txtrema = box(grpfooter, "txtrema");
  txtremb = box(grpfooter, "txtremb");
  txtrema->setMaxLength(50);
  txtremb->setMaxLength(50);
  foot->addRow("Sub Total", txtsubtotal);
  foot->addRow("STT", txtstt);
  foot->addRow("Add", txtaddamt);
  foot->addRow("Less", txtless);
  foot->addRow("Service Tax", txtsrvtax);
  foot->addRow("Round Off", txtroff);
  foot->addRow("Net Amount", txtnet);
  foot->addRow("Remark", txtrema);
  foot->addRow("", txtremb);
  columns->addWidget(grpfooter);
  outer->addLayout(columns);
  // ---- lines
  grplines = new QGroupBox("Line Items Control", this);
  auto* lines = new QVBoxLayout(grplines);
  lstitems = new QTreeWidget(grplines);
  lstitems->setObjectName("lstitems");
  lstitems->setRootIsDecorated(false);
  lstitems->setHeaderLabels({"Name", "Listed In", "Qty", "Rate", "Brokerage", "Amount"});
  lstitems->setMinimumHeight(150);
  lines->addWidget(lstitems, 1);
  auto* lb = new QHBoxLayout;
  cmdadd = new controls::btn(grplines, "cmdadd", "Add (F2)");
  cmdedit = new controls::btn(grplines, "cmdedit", "Edit (F3)");
  cmddel = new controls::btn(grplines, "cmddel", "Del (F4)");
  lblinfo = new QLabel(grplines);
  txtshares = box(grplines, "txtshares", kMoney, true);
  txtamount = box(grplines, "txtamount", kMoney, true);
  txtbrokerage = box(grplines, "txtbrokerage", kMoney, true);
  for (QWidget* w : std::initializer_list<QWidget*>{cmdadd, cmdedit, cmddel, lblinfo, txtshares, txtamount, txtbrokerage})
    lb->addWidget(w);
  lines->addLayout(lb);
  outer->addWidget(grplines, 1);

  connect(cmdsave, &QPushButton::clicked, this, [this] { saveHeader(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  connect(cmdadd, &QPushButton::clicked, this, [this] { addLine(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { editLine(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { deleteLine(); });
  connect(cbobroker, &QComboBox::currentIndexChanged, this, [this] { showBroker(); });
  // The bill date follows the typed date on a new bill. `textEdited` fires for the user's typing
  // and not for `setText`, so dates filled in by `open` don't set this off. A bill date typed
  // earlier is overwritten when the date is edited again.
  connect(txtdate, &QLineEdit::textEdited, this, [this] {
    if (addmode) txtbilldate->setText(txtdate->text());
  });
  for (QLineEdit* b : {txtstt, txtaddamt, txtless, txtsrvtax, txtroff})
    connect(b, &QLineEdit::editingFinished, this, [this] {
      // Leaving a footer box posts the totals again at once. `calc` writes with `setText`, which
      // doesn't raise `editingFinished`, so this can't loop.
      if (!invunq.empty()) calc();
    });
  connect(lstitems, &QTreeWidget::currentItemChanged, this, [this] {
    const int row = lstitems->indexOfTopLevelItem(lstitems->currentItem());
    // Clearing the list leaves no current item, giving row -1. `lines_` is replaced before the
    // list is, so a row from the old list may also lie beyond the new lines; in both cases the
    // label is emptied.
    if (row < 0 || row >= static_cast<int>(lines_.size())) return lblinfo->clear();
    const ps::ShareLine& l = lines_[static_cast<std::size_t>(row)];
    // A value of 2 selects "Dlv.Rate" and "Sales"; other values give "Trd.Rate" and "Purchase". A
    // line with `brokrgon` 1 and `trantype` 2 reads "Trd.Rate / Sales".
    lblinfo->setText(QString(l.brokrgon == 2 ? "Dlv.Rate " : "Trd.Rate ") + (l.trantype == 2 ? "/ Sales" : "/ Purchase"));
  });
  // Enter or Tab in the empty first remark, or in the second, leaves the bill.
  connect(txtremb, &QLineEdit::returnPressed, this, [this] { leave(); });
  connect(txtrema, &QLineEdit::returnPressed, this, [this] {
    if (txtrema->text().trimmed().isEmpty()) leave();
  });
  masters::enterMovesOn(this);
  // The brokers come before `open`, which selects the bill's broker by searching this list for its
  // code.
  loadBrokers();
  open();
}

// Fills the drop-down list with the account's name as text and the broker's code as data; the code
// is what gets saved. A broker whose account isn't in "mas" is left out.
void s_invadd::loadBrokers() {
  struct Row {
    std::string code, name;
  };
  // Read once into a map so that matching the brokers needs one pass over each table instead of a
  // search of "mas" per broker.
  std::unordered_map<std::string, std::string> names;
  pm::eachRow(pm::openMaster(shell_.session, "mas"),
              [&](const engine::Record& r) { names.emplace(r.trimmed("code"), r.trimmed("name")); });
  std::vector<Row> rows;
  pm::eachRow(pm::openMaster(shell_.session, "smtax"), [&](const engine::Record& r) {
    auto it = names.find(r.trimmed("f_mas"));
    if (it != names.end()) rows.push_back({r.trimmed("code"), it->second});
  });
  // Brokers with the same account name keep their table order. The comparison is by character
  // code, so capitals sort before small letters.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
  for (const Row& r : rows) cbobroker->addItem(QString::fromStdString(r.name), QString::fromStdString(r.code));
}

// Goes from the chosen broker to its account code in `f_mas`, and from there to the account's
// address and city. An account that isn't found leaves both boxes blank, so the previous broker's
// address doesn't linger.
void s_invadd::showBroker() {
  const std::string code = cbobroker->currentData().toString().toStdString();
  std::string account, add1, city;
  pm::withRow(
      pm::openMaster(shell_.session, "smtax"), [&](const engine::Record& r) { return r.trimmed("code") == code; },
      [&](const engine::Record& r) { account = r.trimmed("f_mas"); });
  pm::withRow(
      pm::openMaster(shell_.session, "mas"), [&](const engine::Record& r) { return r.trimmed("code") == account; },
      [&](const engine::Record& r) {
        add1 = r.trimmed("add1");
        city = r.trimmed("city");
      });
  txtadd1->setText(QString::fromStdString(add1));
  txtcity->setText(QString::fromStdString(city));
}

// Runs from the constructor and again from `leave` for the next bill, so it has to reset whatever
// the last bill left behind. `invunq` and `addmode` must be set before the call, as they choose
// between a proposed header and a stored one.
void s_invadd::open() {
  // Set again when a new header is saved, so leaving an unsaved new bill doesn't ask whether to
  // continue.
  continueadd = false;
  setWindowTitle(QString("Shares Transaction") + (addmode ? " :: Add " : " :: Edit "));
  lines_.clear();
  lstitems->clear();
  if (addmode) {
    // The proposal supplies the serial number, the date and the broker; the date is put in both
    // date boxes.
    const ps::ShareHeaderProposal p =
        ps::proposeShareHeader(shell_.session, demat_, "T", Date::today().stored());
    txtslno->setText(QString::number(p.slno));
    txtdate->setValue(engine::Value::date(p.date));
    txtbilldate->setValue(engine::Value::date(p.date));
    txtbn->clear();
    // Left at zero, this makes `saveHeader` ask for confirmation.
    txtbillamt->setText("0.00");
    const int at = cbobroker->findData(QString::fromStdString(p.broker));
    // A broker that isn't in the list leaves the current choice alone.
    if (at >= 0) cbobroker->setCurrentIndex(at);
    for (QLineEdit* b : {txtsubtotal, txtstt, txtaddamt, txtless, txtsrvtax, txtroff, txtnet})
      b->setText("0.00");
    txtrema->clear();
    txtremb->clear();
    // Called directly because selecting the index that is already current raises no signal, and
    // the address would stay unfilled.
    showBroker();
    enableParts();
    txtslno->setFocus();
    return;
  }
  for (const ps::ShareDocument& d : ps::shareDocuments(shell_.session, demat_, "T")) {
    if (d.unq != invunq) continue;
    txtslno->setText(QString::number(d.slno));
    txtdate->setValue(engine::Value::date(d.date));
    txtbilldate->setValue(engine::Value::date(d.billdate));
    txtbn->setText(QString::fromStdString(d.bn));
    txtbillamt->setText(text(d.billamt));
    const int at = cbobroker->findData(QString::fromStdString(d.account));
    if (at >= 0) cbobroker->setCurrentIndex(at);
    // The footer boxes must hold the stored amounts before `calc` runs below, since it reads them
    // from the screen and posts what it finds. Sub total, round-off and net are not copied,
    // because `calc` fills them in.
    txtstt->setText(text(d.stt));
    txtaddamt->setText(text(d.add));
    txtless->setText(text(d.less));
    txtsrvtax->setText(text(d.srvtaxamt));
    txtrema->setText(QString::fromStdString(d.rema));
    txtremb->setText(QString::fromStdString(d.remb));
  }
  showBroker();
  fillLines();
  calc();  // opening a bill for edit posts it again
  enableParts();
  cbobroker->setFocus();
}

// To be called after `invunq` or `lines_` changes. The footer, the list and Add need a stored
// header; Edit and Delete need at least one line too. The state of `cmdadd` also decides what the
// keys do in `keyPressEvent`.
void s_invadd::enableParts() {
  grpfooter->setEnabled(!invunq.empty());
  for (QWidget* w : std::initializer_list<QWidget*>{cmdadd, lstitems}) w->setEnabled(!invunq.empty());
  cmdedit->setEnabled(!lines_.empty());
  cmddel->setEnabled(!lines_.empty());
}

// Reloads the stored lines and keeps the cursor near its old row. If the last of four lines, row
// 3, was deleted, three remain and min(3, 2) selects row 2.
void s_invadd::fillLines() {
  // Taken before the list is cleared, which loses the current item; no current item counts as row
  // 0.
  const int at = std::max(0, lstitems->indexOfTopLevelItem(lstitems->currentItem()));
  lines_ = invunq.empty() ? std::vector<ps::ShareLine>{} : ps::shareLines(shell_.session, invunq);
  lstitems->clear();
  for (const ps::ShareLine& l : lines_) {
    auto* item = new QTreeWidgetItem(lstitems, {QString::fromStdString(l.name), QString::fromStdString(l.listedin),
                                                QString::number(l.qty), QString::fromStdString(l.rate.rounded(2).text()),
                                                QString::fromStdString(l.brokerage.rounded(3).text()), text(l.amt)});
    for (int c = 2; c < 6; ++c) item->setTextAlignment(c, Qt::AlignRight);
  }
  if (!lines_.empty())
    lstitems->setCurrentItem(lstitems->topLevelItem(std::min(at, static_cast<int>(lines_.size()) - 1)));
  enableParts();
}

// The round-off isn't passed on: it comes back from `cmdcalc` among the totals.
ps::ShareFooter s_invadd::footer() const {
  return {amountOf(txtstt), amountOf(txtaddamt), amountOf(txtless), amountOf(txtsrvtax)};
}

// Stores the header and returns false, with the cursor on the bill amount, when the user declines
// a zero amount or the save gives no key. The first save of a new bill turns the screen into an
// edit and goes straight on to the first line.
bool s_invadd::saveHeader() {
  Session& session = shell_.session;
  ps::ShareHeaderEntry e;
  e.demat = demat_;
  e.type = "T";
  // A blank box gives 0 here.
  e.slno = txtslno->text().toLongLong();
  e.date = txtdate->value().asText();
  e.billdate = txtbilldate->value().asText();
  // Upper-cased so that the browser's search, which upper-cases what is typed, finds the number.
  e.bn = txtbn->text().trimmed().toUpper().toStdString();
  e.billamt = amountOf(txtbillamt);
  e.broker = cbobroker->currentData().toString().toStdString();
  e.branch = session.globals().branchcode;
  if (e.billamt.isZero() &&
      session.ui().message(" Invoice Amount is zero !! Please Confirm", "ORV :: Message", MsgIcon::Exclamation,
                           MsgButtons::YesNo, 2) != MsgAnswer::Yes) {
    txtbillamt->setFocus();
    return false;
  }
  // A new bill, or one moved to another broker, takes the broker's rates without a question. With
  // the broker unchanged, `checkRates` receives the stored and the current rates, and its answer
  // is saved.
  ps::ShareRates rates = ps::brokerRates(session, e.broker);
  if (!addmode) {
    // Read from the stored bill, because the drop-down list already shows the user's new choice.
    std::string storedBroker;
    for (const ps::ShareDocument& d : ps::shareDocuments(session, demat_, "T"))
      if (d.unq == invunq) storedBroker = d.account;
    // The same broker: the rates differing from the stored ones are asked about.
    if (storedBroker == e.broker) rates = checkRates(shell_, ps::documentRates(session, invunq), rates);
  }
  const std::optional<std::string> saved = ps::saveShareHeader(session, addmode ? "" : invunq, e, rates);
  if (!saved) {
    txtbillamt->setFocus();
    return false;
  }
  // Has to be set before `enableParts` and `addLine`, which both treat a blank key as a bill not
  // yet stored.
  invunq = *saved;
  enableParts();
  if (addmode) {
    // From here a second save updates the same bill instead of adding another; `continueadd`
    // remembers that it began as a new one, for the question in `leave`.
    addmode = false;
    continueadd = true;
    setWindowTitle("Shares Transaction :: Edit ");
    addLine();
  } else {
    calc();
  }
  lstitems->setFocus();
  return true;
}

// Does nothing before the header is stored. On a refusal the message is shown and the boxes keep
// their earlier totals.
void s_invadd::calc() {
  if (invunq.empty()) return;
  const ps::TotalsRun run = ps::cmdcalc(shell_.session, invunq, footer());
  if (!run.refusal.empty()) {
    shell_.session.ui().message(run.refusal, "ORV :: Error", MsgIcon::Stop);
    return;
  }
  txtshares->setText(QString::number(run.totals.shares));
  txtamount->setText(text(run.totals.amount));
  txtbrokerage->setText(QString::fromStdString(run.totals.brokerage.text()));
  // The same amount as under the lines, repeated as the starting figure of the footer.
  txtsubtotal->setText(text(run.totals.amount));
  txtroff->setText(text(run.totals.roundOff));
  txtnet->setText(text(run.totals.net));
}

// Opens the line screen, with nullopt for a new line. The footer goes in as a function, so it is
// read from the boxes when the line screen asks for it. The second function reloads the lines and
// then the totals behind the open screen after a save. Both capture `this`, which outlives the
// local `screen`.
void s_invadd::lineOpened(const std::optional<ps::ShareLine>& line) {
  s_invladd screen(shell_, invunq, "T", line, [this] { return footer(); },
                   [this](const ps::LineSave&) {
                     fillLines();
                     calc();
                   });
  masters::runModal(shell_.session, screen);
  fillLines();
  lstitems->setFocus();
}

void s_invadd::addLine() {
  // F2 and the button reach this through an enabled `cmdadd`; the test covers a call without a
  // stored header.
  if (invunq.empty()) return;
  lineOpened(std::nullopt);
}

void s_invadd::editLine() {
  const int row = lstitems->indexOfTopLevelItem(lstitems->currentItem());
  if (lines_.empty() || row < 0) return;
  // The line is copied into the optional argument, so the reload of `lines_` after a save doesn't
  // pull it away from the open screen.
  lineOpened(lines_[static_cast<std::size_t>(row)]);
}

// The line is identified by its `eunq`, taken from `lines_` at the list's current row, which works
// because the two are kept in the same order. The reload must follow the delete, and `calc` then
// shows the totals without the line.
void s_invadd::deleteLine() {
  const int row = lstitems->indexOfTopLevelItem(lstitems->currentItem());
  if (lines_.empty() || row < 0) return;
  if (!shell_.session.ui().question("Want to Delete this Item", "ORV :: Message", false)) return;
  (void)ps::deleteShareLine(shell_.session, invunq, lines_[static_cast<std::size_t>(row)].eunq, footer());
  fillLines();
  calc();
}

// The common way out for Exit, for Enter in the remarks and for Escape before the header is
// stored. The remarks are handed over here, as `saveHeader` doesn't carry them. A bill that was
// never stored is dropped without a call.
void s_invadd::leave() {
  if (!invunq.empty())
    (void)ps::leaveShareDocument(shell_.session, invunq, txtrema->text().toStdString(), txtremb->text().toStdString());
  if (continueadd && shell_.session.ui().question("Continue - (Yes) else (No)", "ORV :: Confirm", true)) {
    // Both are reset before `open`, which would otherwise load the bill just left for editing.
    invunq.clear();
    addmode = true;
    open();
    return;
  }
  done(QDialog::Accepted);
}

// F2 to F4 work once the header is stored, which the enabled Add button stands for. From then on
// Escape posts the totals and moves to the STT box rather than leaving.
void s_invadd::keyPressEvent(QKeyEvent* event) {
  if (cmdadd->isEnabled()) {
    switch (event->key()) {
      case Qt::Key_F2: return addLine();
      case Qt::Key_F3: return editLine();
      case Qt::Key_F4: return deleteLine();
      case Qt::Key_Escape:
        calc();
        txtstt->setFocus();
        return;
      default: break;
    }
  }
  // Before the header is stored, Escape goes through `leave` in place of the dialog's own closing.
  if (event->key() == Qt::Key_Escape) return leave();
  QDialog::keyPressEvent(event);
}

// A blank `unq` enters a new bill. The screen is a local object run modally, so the browser can
// read its list again as soon as this returns.
void openShareBill(Shell& shell, const std::string& demat, const std::string& unq) {
  s_invadd screen(shell, demat, unq);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::shares

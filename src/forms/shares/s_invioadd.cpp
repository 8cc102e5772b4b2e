/*
 * Records shares moved into or out of a demat account: a header, lines keyed on a separate screen,
 * and a footer. The state turns on invunq: while it is blank nothing is stored, and the line
 * controls and footer stay off until saveHeader gets a key back from saveTransferHeader. Each line
 * change then goes through fillLines, which rereads the stored lines, and calc, which runs the
 * totals step over them. The dialog closes through leave, which stores the remarks and learns
 * whether the transfer holds any lines.
 */
#include "forms/shares/s_invioadd.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "forms/masters/code_master_entry.h"
#include "forms/masters/master_list.h"
#include "forms/shares/s_inv.h"
#include "forms/shares/s_invladd.h"
#include "lib/date.h"
#include "programs/masters/accounts.h"
#include "programs/masters/master_rows.h"
#include "programs/shares/share_transfers.h"

namespace orv::forms::shares {

namespace ps = programs::shares;
namespace pm = programs::masters;

namespace {

// The party chosen last on a seat: a first transfer proposes it.
struct TransferPartyChoice {
  // Code of the party, held by the session so that it outlives the dialog.
  std::string party;
};

// Builds a box the user can read but not type in. NoFocus keeps it out of the tab order as well;
// setText from code still works.
QLineEdit* shownOnly(QWidget* parent, const char* name, bool right = false) {
  auto* b = new QLineEdit(parent);
  b->setObjectName(name);
  b->setReadOnly(true);
  b->setFocusPolicy(Qt::NoFocus);
  if (right) b->setAlignment(Qt::AlignRight);
  return b;
}
QString text(const Amount& a) { return QString::fromStdString(a.text()); }

}  // namespace

// Any type other than "O" is taken as "I", so later code need test only one letter. The parties
// are loaded before open(), which looks its party up by code and would find none in an empty list.
s_invioadd::s_invioadd(Shell& shell, const std::string& demat, const std::string& type, const std::string& unq)
    : invunq(unq), addmode(unq.empty()), shell_(shell), ctx_(shell.session, shell.company, "S_INVIOADD.SCX"),
      demat_(demat), type_(type == "O" ? "O" : "I") {
  setObjectName("s_invioadd");
  ctx_.attach(this);
  setModal(true);
  std::string dematName;
  // If no row carries this code the name stays blank and the label shows only its caption.
  pm::withRow(
      pm::openMaster(shell.session, "smbook"), [&](const engine::Record& r) { return r.trimmed("code") == demat; },
      [&](const engine::Record& r) { dematName = r.trimmed("name"); });
  auto* outer = new QVBoxLayout(this);
  lbltitle = new QLabel(this);
  lbltitle->setObjectName("lbltitle");
  outer->addWidget(lbltitle);
  outer->addWidget(new QLabel(QString::fromStdString("Demat A/c : " + dematName), this));
  auto* columns = new QHBoxLayout;
  // ---- header
  auto* grphead = new QGroupBox("Invoce Header", this);
  auto* head = new QFormLayout(grphead);
  txtslno = shownOnly(grphead, "txtslno", true);
  txtdate = new controls::txt(grphead, "txtdate", controls::txt::Kind::Date);
  cboopening = new QComboBox(grphead);
  cboopening->setObjectName("cboopening");
  // The order counts: saveHeader reads index 1 as opening stock, and open() sets index 1 for a
  // stored opening mark.
  cboopening->addItems({"NO", "YES"});
  cboparty = new QComboBox(grphead);
  cboparty->setObjectName("cboparty");
  cboparty->setMinimumWidth(240);
  txtadd1 = shownOnly(grphead, "txtadd1");
  txtcity = shownOnly(grphead, "txtcity");
  lblparty = new QLabel(type_ == "I" ? "Tr. From" : "Tr. To", grphead);
  head->addRow("Sr. No", txtslno);
  head->addRow("Date", txtdate);
  head->addRow("Op.Stock", cboopening);
  head->addRow(lblparty, cboparty);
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
  txttotal = shownOnly(grpfooter, "txttotal", true);
  txtrema = new QLineEdit(grpfooter);
  txtrema->setObjectName("txtrema");
  txtremb = new QLineEdit(grpfooter);
  txtremb->setObjectName("txtremb");
  // QLineEdit applies this limit to text set from code too, not just to typing.
  txtrema->setMaxLength(50);
  txtremb->setMaxLength(50);
  foot->addRow("Total  Amount", txttotal);
  foot->addRow("Remark", txtrema);
  foot->addRow("", txtremb);
  columns->addWidget(grpfooter);
  outer->addLayout(columns);
  // ---- lines
  grplines = new QGroupBox("Item Details", this);
  auto* lines = new QVBoxLayout(grplines);
  lines->addWidget(new QLabel("Items Description", grplines));
  lstitems = new QTreeWidget(grplines);
  lstitems->setObjectName("lstitems");
  lstitems->setRootIsDecorated(false);
  lstitems->setHeaderLabels({"Name", "Listed In", "Qty", "Rate", "Amount"});
  lstitems->setMinimumHeight(150);
  lines->addWidget(lstitems, 1);
  auto* lb = new QHBoxLayout;
  cmdadd = new controls::btn(grplines, "cmdadd", "Add (F2)");
  cmdedit = new controls::btn(grplines, "cmdedit", "Edit (F3)");
  cmddel = new controls::btn(grplines, "cmddel", "Del (F4)");
  txtshares = shownOnly(grplines, "txtshares", true);
  txtamount = shownOnly(grplines, "txtamount", true);
  for (QWidget* w : std::initializer_list<QWidget*>{cmdadd, cmdedit, cmddel}) lb->addWidget(w);
  lb->addStretch(1);
  lb->addWidget(txtshares);
  lb->addWidget(txtamount);
  lines->addLayout(lb);
  outer->addWidget(grplines, 1);

  connect(cmdsave, &QPushButton::clicked, this, [this] { saveHeader(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  connect(cmdadd, &QPushButton::clicked, this, [this] { addLine(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { editLine(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { deleteLine(); });
  // Fires for setCurrentIndex in code as well as for the user's choice, but not when the index
  // stays the same.
  connect(cboparty, &QComboBox::currentIndexChanged, this, [this] { showParty(); });
  // Enter in the empty first remark, or in the second, leaves the transfer.
  connect(txtremb, &QLineEdit::returnPressed, this, [this] { leave(); });
  connect(txtrema, &QLineEdit::returnPressed, this, [this] {
    if (txtrema->text().trimmed().isEmpty()) leave();
  });
  masters::enterMovesOn(this);
  loadParties();
  open();
}

// Depends on addmode, so it runs again once the first save has turned an add into an edit.
void s_invioadd::setTitle() {
  const QString title = QString(type_ == "I" ? "Transfer Inward" : "Transfer Outward") + (addmode ? " :: Add " : " :: Edit ");
  setWindowTitle(title);
  lbltitle->setText(title);
}

// Shows names but keeps the code as item data, by which a party is found and saved. Names compare
// byte by byte, so "Zed" sorts before "abc"; the stable sort leaves equal names in table order.
void s_invioadd::loadParties() {
  struct Row {
    std::string code, name;
  };
  std::vector<Row> rows;
  pm::eachRow(pm::openMaster(shell_.session, "mas"),
              [&](const engine::Record& r) { rows.push_back({r.trimmed("code"), r.trimmed("name")}); });
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
  // The first item added moves the index from -1 to 0, which would run showParty while the list is
  // still filling.
  const QSignalBlocker block(cboparty);
  for (const Row& r : rows) cboparty->addItem(QString::fromStdString(r.name), QString::fromStdString(r.code));
}

void s_invioadd::showParty() {
  const std::string code = cboparty->currentData().toString().toStdString();
  // Both start blank and are shown even when no row matches, so the address of the party chosen
  // before never stays beside the new one.
  std::string add1, city;
  pm::withRow(
      pm::openMaster(shell_.session, "mas"), [&](const engine::Record& r) { return r.trimmed("code") == code; },
      [&](const engine::Record& r) {
        add1 = r.trimmed("add1");
        city = r.trimmed("city");
      });
  txtadd1->setText(QString::fromStdString(add1));
  txtcity->setText(QString::fromStdString(city));
}

// Called once, at the end of the constructor. Add mode proposes a header and returns early; edit
// mode loads the stored row and its lines but leaves only the header usable, so the header must be
// saved before a line or remark can be touched.
void s_invioadd::open() {
  setTitle();
  lines_.clear();
  lstitems->clear();
  if (addmode) {
    const ps::ShareHeaderProposal p = ps::proposeShareHeader(shell_.session, demat_, type_, Date::today().stored());
    // Only a proposal: saveHeader replaces it with the number the save returns.
    txtslno->setText(QString::number(p.slno));
    txtdate->setValue(engine::Value::date(p.date));
    cboopening->setCurrentIndex(0);
    // The proposal's own party comes first; if it is blank, the party last saved in this session
    // steps in. A code the list does not hold falls back to the first entry.
    const std::string party = p.broker.empty() ? shell_.session.part<TransferPartyChoice>().party : p.broker;
    const int at = cboparty->findData(QString::fromStdString(party));
    cboparty->setCurrentIndex(at >= 0 ? at : 0);
    txttotal->setText("0.00");
    txtrema->clear();
    txtremb->clear();
    // Called outright because setting index 0 on a list already at 0 sends no signal, and the
    // address would stay blank.
    showParty();
    enableParts();
    txtdate->setFocus();
    return;
  }
  pm::withRow(
      pm::openMaster(shell_.session, "stph"), [&](const engine::Record& r) { return r.trimmed("unq") == invunq; },
      [&](const engine::Record& r) {
        txtslno->setText(QString::number(static_cast<long long>(r.number("slno"))));
        txtdate->setValue(engine::Value::date(r.trimmed("date")));
        cboopening->setCurrentIndex(r.logical("opening") ? 1 : 0);
        const int at = cboparty->findData(QString::fromStdString(r.trimmed("f_mas")));
        if (at >= 0) cboparty->setCurrentIndex(at);
        // This is the stored total; the two boxes under the list stay blank until calc first runs.
        txttotal->setText(text(Amount::ofStored(r.text("amt"))));
        txtrema->setText(QString::fromStdString(r.trimmed("rema")));
        txtremb->setText(QString::fromStdString(r.trimmed("remb")));
      });
  showParty();
  fillLines();
  // The line controls wait for "Save"; no totals step runs on opening.
  grpfooter->setEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{cmdadd, cmdedit, cmddel, lstitems}) w->setEnabled(false);
  cboparty->setFocus();
}

// A stored key allows the remarks and new lines; Edit and Del also need a loaded line. It reads
// lines_, so call it after lines_ has been refilled.
void s_invioadd::enableParts() {
  grpfooter->setEnabled(!invunq.empty());
  // The list type is spelled out because pointers to a button and to a tree give no common type to
  // deduce.
  for (QWidget* w : std::initializer_list<QWidget*>{cmdadd, lstitems}) w->setEnabled(!invunq.empty());
  cmdedit->setEnabled(!lines_.empty());
  cmddel->setEnabled(!lines_.empty());
}

// Refills lines_ and the list together and in the same order, because editLine and deleteLine use
// the list row as an index into lines_.
void s_invioadd::fillLines() {
  // Noted before clear() drops the selection; with no current item the index is -1 and becomes 0.
  const int at = std::max(0, lstitems->indexOfTopLevelItem(lstitems->currentItem()));
  lines_ = invunq.empty() ? std::vector<ps::ShareLine>{} : ps::shareLines(shell_.session, invunq);
  lstitems->clear();
  for (const ps::ShareLine& l : lines_) {
    auto* item = new QTreeWidgetItem(lstitems, {QString::fromStdString(l.name), QString::fromStdString(l.listedin),
                                                QString::number(l.qty), QString::fromStdString(l.rate.rounded(2).text()),
                                                text(l.amt)});
    for (int c = 2; c < 5; ++c) item->setTextAlignment(c, Qt::AlignRight);
  }
  // Keeps the selection near its old place. If the last of three lines was deleted, at is 2 and
  // two lines remain, so min(2, 1) selects row 1; after deleting a middle line the same row now
  // holds the one that followed.
  if (!lines_.empty())
    lstitems->setCurrentItem(lstitems->topLevelItem(std::min(at, static_cast<int>(lines_.size()) - 1)));
  enableParts();
}

// Returns false, with the screen as it was, if the save is refused. The first save leads straight
// into the line screen; a later one runs the totals step, so that a changed header reaches the
// lines already stored.
bool s_invioadd::saveHeader() {
  Session& session = shell_.session;
  ps::TransferHeaderEntry e;
  e.demat = demat_;
  e.type = type_;
  e.slno = txtslno->text().toLongLong();
  e.date = txtdate->value().asText();
  e.party = cboparty->currentData().toString().toStdString();
  e.opening = cboopening->currentIndex() == 1;
  e.branch = session.globals().branchcode;
  const std::optional<ps::TransferSaved> saved = ps::saveTransferHeader(session, addmode ? "" : invunq, e);
  if (!saved) return false;
  // Set before enableParts and addLine, which both treat a blank key as nothing stored.
  invunq = saved->unq;
  txtslno->setText(QString::number(saved->slno));
  session.part<TransferPartyChoice>().party = e.party;
  enableParts();
  if (addmode) {
    // Cleared before the line screen opens, so the next Save passes the stored key and updates
    // this transfer instead of adding another.
    addmode = false;
    setTitle();
    addLine();
  } else {
    calc();
  }
  lstitems->setFocus();
  return true;
}

// Shows the same amount under the list and in the footer. Without a key there is nothing to total,
// so it returns at once.
void s_invioadd::calc() {
  if (invunq.empty()) return;
  const ps::TotalsRun run = ps::transferTotals(shell_.session, invunq);
  txtshares->setText(QString::number(run.totals.shares));
  txtamount->setText(text(run.totals.amount));
  txttotal->setText(text(run.totals.amount));
}

// Runs the line screen for a stored line, or for a new one on nullopt. This footer holds no
// charges to pass on, so a default ShareFooter is given. The call-back refreshes the list and
// totals while the line screen is still open.
void s_invioadd::lineOpened(const std::optional<ps::ShareLine>& line) {
  s_invladd screen(shell_, invunq, type_, line, [] { return ps::ShareFooter{}; },
                   [this](const ps::LineSave&) {
                     fillLines();
                     calc();
                   });
  masters::runModal(shell_.session, screen);
  // Repeated after closing, so the list and totals are also reread when the line screen was left
  // without a save.
  fillLines();
  calc();
  lstitems->setFocus();
}

// Reached by the button, F2 and the first header save; the check keeps a line from being entered
// without a transfer to own it.
void s_invioadd::addLine() {
  if (invunq.empty()) return;
  lineOpened(std::nullopt);
}

void s_invioadd::editLine() {
  const int row = lstitems->indexOfTopLevelItem(lstitems->currentItem());
  if (lines_.empty() || row < 0) return;
  // The argument makes an optional with its own copy of the line. That is needed because the
  // call-back refills lines_ while the line screen is open, and a reference into the vector would
  // then dangle.
  lineOpened(lines_[static_cast<std::size_t>(row)]);
}

// Deletes by the line's own key, not by its row. The result is dropped because the list is reread
// and totalled either way, so the screen shows what is stored.
void s_invioadd::deleteLine() {
  const int row = lstitems->indexOfTopLevelItem(lstitems->currentItem());
  if (lines_.empty() || row < 0) return;
  if (!shell_.session.ui().question("Want to Delete this Item", "ORV :: Message", false)) return;
  (void)ps::deleteShareLine(shell_.session, invunq, lines_[static_cast<std::size_t>(row)].eunq, {});
  fillLines();
  calc();
}

// Exit, Enter in a remark, Esc before the header is saved and the window's close button all end
// here. With a blank key the || stops early and leaveShareDocument is not called; otherwise it
// takes the remarks, which saveHeader does not store, and returns true for a transfer without
// lines.
void s_invioadd::leave() {
  Session& session = shell_.session;
  const bool empty = invunq.empty() ||
                     ps::leaveShareDocument(session, invunq, txtrema->text().toStdString(), txtremb->text().toStdString());
  if (empty) {
    session.ui().message(ps::kNoRecordAdded, "ORV :: Message", MsgIcon::Exclamation);
    invunq.clear();
  } else {
    session.ui().message(ps::kEntryCompleted, "ORV :: Message", MsgIcon::Information);
  }
  // Not reject(), which is overridden to call leave() and would loop.
  done(QDialog::Accepted);
}

// Esc has two meanings. While the line controls are on it runs the totals step and moves to the
// remarks; while they are off it leaves. F3 and F4 do not look at their own buttons, since
// editLine and deleteLine check for an empty list themselves.
void s_invioadd::keyPressEvent(QKeyEvent* event) {
  if (cmdadd->isEnabled()) {
    switch (event->key()) {
      case Qt::Key_F2: return addLine();
      case Qt::Key_F3: return editLine();
      case Qt::Key_F4: return deleteLine();
      case Qt::Key_Escape:
        calc();
        txtrema->setFocus();
        return;
      default: break;
    }
  }
  if (event->key() == Qt::Key_Escape) return leave();
  QDialog::keyPressEvent(event);
}

void openShareTransfer(Shell& shell, const std::string& demat, const std::string& type, const std::string& unq) {
  s_invioadd screen(shell, demat, type, unq);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::shares

/*
 * Takes one line of a share document, shows its amount as the user types and stores it through
 * saveShareLine. entry() turns the boxes into one record, from which showAmount, chooseButtons,
 * adjust and save all start. Where a share needs it, adjust has the quantity spread over purchases
 * and save passes that spread along. After a good save the owner is called back; add mode then
 * clears the figures for the next line, while edit mode closes.
 */
#include "forms/shares/s_invladd.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "forms/masters/code_master_entry.h"
#include "forms/masters/master_list.h"
#include "forms/shares/s_adjsale.h"
#include "forms/shares/s_demat.h"
#include "programs/masters/accounts.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::shares {

namespace ps = programs::shares;
namespace pm = programs::masters;

namespace {

// The share chosen last in the line screen, proposed to the next new line.
struct ShareLineChoice {
  // Code of the share, held by the session so that a later line screen, even for another document,
  // opens on it.
  std::string share;
};

// Text that Decimal cannot parse counts as zero, so an amount can be shown while a figure is half
// typed.
Decimal decimalOf(const QLineEdit* box) {
  return Decimal::parse(box->text().trimmed().toStdString()).value_or(Decimal());
}

// The validator limits typing only, not text set from code. The patterns used here admit no minus
// sign, so the constructor strips signs before it fills the boxes.
QLineEdit* numberBox(QWidget* parent, const char* name, const char* pattern) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), box));
  box->setAlignment(Qt::AlignRight);
  return box;
}

}  // namespace

s_invladd::s_invladd(Shell& shell, const std::string& unq, const std::string& doctype,
                     const std::optional<ps::ShareLine>& editing, std::function<ps::ShareFooter()> footer,
                     std::function<void(const ps::LineSave&)> saved)
    : addmode(!editing), shell_(shell), unq_(unq), type_(doctype), footer_(std::move(footer)), saved_(std::move(saved)) {
  setObjectName("s_invladd");
  setWindowTitle(QString("Item Transaction Information :: ") + (addmode ? "Add" : "Edit"));
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  cboitem = new QComboBox(this);
  cboitem->setObjectName("cboitem");
  cboitem->setMinimumWidth(420);
  form->addRow("Select Item", cboitem);
  txtqty = numberBox(this, "txtqty", "^\\d{0,10}$");
  txtrate = numberBox(this, "txtrate", "^\\d{0,10}(\\.\\d{0,2})?$");
  txtbroc = numberBox(this, "txtbroc", "^\\d{0,5}(\\.\\d{0,3})?$");
  txtamt = new QLineEdit(this);
  txtamt->setObjectName("txtamt");
  txtamt->setReadOnly(true);
  txtamt->setFocusPolicy(Qt::NoFocus);
  txtamt->setAlignment(Qt::AlignRight);
  cbobrokrgon = new QComboBox(this);
  cbobrokrgon->setObjectName("cbobrokrgon");
  cbobrokrgon->addItems({"Trading Rate", "Delivery Rate"});
  cbotrantype = new QComboBox(this);
  cbotrantype->setObjectName("cbotrantype");
  // Either pair of captions keeps the same order: index 0 stands for type 1 and index 1 for type 2
  // in entry().
  if (type_ == "T") cbotrantype->addItems({"Purchase", "Sale"});
  else cbotrantype->addItems({"Inward", "Outward"});
  if (type_ != "T") {
    cbotrantype->setCurrentIndex(type_ == "O" ? 1 : 0);
    cbotrantype->setEnabled(false);  // fixed by the document, out of the tab order
  }
  form->addRow("Qty", txtqty);
  form->addRow("Rate Per Share", txtrate);
  form->addRow("Brokerage On", cbobrokrgon);
  form->addRow("Brokerage Per Share", txtbroc);
  form->addRow("Transaction Type", cbotrantype);
  form->addRow("Amount", txtamt);
  outer->addLayout(form);
  auto* buttons = new QHBoxLayout;
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  cmdadj = new controls::btn(this, "cmdadj", "&Adj Stock");
  for (controls::btn* b : {cmdsave, cmdexit, cmdadj}) buttons->addWidget(b);
  outer->addLayout(buttons);
  cmdadj->setEnabled(false);
  QWidget* order[] = {cboitem, txtqty, txtrate, cbobrokrgon, txtbroc, cbotrantype, cmdsave, cmdexit, cmdadj};
  // Links each control to the one before it. The array differs from the order of creation, as
  // "Brokerage On" comes before the brokerage figure, and txtamt is absent because it takes no
  // focus.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  for (QLineEdit* box : {txtqty, txtrate, txtbroc}) connect(box, &QLineEdit::textChanged, this, [this] { showAmount(); });
  // A spread belongs to one share. It is emptied before chooseButtons runs, which would otherwise
  // still count it in favour of Save.
  connect(cboitem, &QComboBox::currentIndexChanged, this, [this] {
    emptySpread();
    chooseButtons();
  });
  connect(cbotrantype, &QComboBox::currentIndexChanged, this, [this] {
    emptySpread();
    showAmount();
    chooseButtons();
  });
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  connect(cmdadj, &QPushButton::clicked, this, [this] { adjust(); });
  masters::enterMovesOn(this);

  loadShares();
  if (editing) {
    eunq_ = editing->eunq;
    oldShare_ = editing->share;
    cboitem->setCurrentIndex(std::max(0, cboitem->findData(QString::fromStdString(editing->share))));
    // Stored figures can be negative, and the boxes show only their size: a stored -50 appears as
    // 50, with the direction left to the transaction type.
    txtqty->setText(QString::number(editing->qty < 0 ? -editing->qty : editing->qty));
    txtrate->setText(QString::fromStdString(editing->rate.rounded(2).text()));
    const Decimal b = editing->brokerage.negative() ? -editing->brokerage : editing->brokerage;
    txtbroc->setText(QString::fromStdString(b.rounded(3).text()));
    cbobrokrgon->setCurrentIndex(editing->brokrgon == 2 ? 1 : 0);
    if (type_ == "T") cbotrantype->setCurrentIndex(editing->trantype == 2 ? 1 : 0);
    // The stored spread of the line, as the adjustment screen loads it.
    spread = ps::gatherSpread(shell_.session, editing->share, editing->eunq);
  } else {
    const std::string last = shell_.session.part<ShareLineChoice>().share;
    const int at = cboitem->findData(QString::fromStdString(last));
    cboitem->setCurrentIndex(at >= 0 ? at : 0);
  }
  // Called outright, since the list was filled with its signals blocked and an index set to its
  // present value fires nothing.
  showAmount();
  chooseButtons();
  cboitem->setFocus();
}

// Rebuilds the list from the share table so that new shares and changed names or quantities
// appear. The choice is kept by code, not by row, because a new or renamed share shifts the rows.
void s_invladd::loadShares() {
  const QString keep = cboitem->currentData().toString();
  struct Row {
    std::string code, name, listed;
    long long qty;
  };
  std::vector<Row> rows;
  pm::eachRow(pm::openMaster(shell_.session, "shrmas"), [&](const engine::Record& r) {
    rows.push_back({r.trimmed("code"), r.trimmed("name"), r.trimmed("listedin"), static_cast<long long>(r.number("qty"))});
  });
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
  // clear() and the first addItem both move the index and would otherwise empty the spread through
  // the handler.
  const QSignalBlocker block(cboitem);
  cboitem->clear();
  // Pads the name to 25 and the listing to 10 characters, left-aligned, and the quantity to 12,
  // right-aligned. arg() pads but does not cut, so a name of 30 characters pushes the rest along.
  for (const Row& r : rows)
    cboitem->addItem(QString("%1  %2  %3").arg(QString::fromStdString(r.name), -25)
                         .arg(QString::fromStdString(r.listed), -10)
                         .arg(r.qty, 12),
                     QString::fromStdString(r.code));
  const int at = cboitem->findData(keep);
  if (at >= 0) cboitem->setCurrentIndex(at);
}

// The quantity carries no sign here, and an empty box gives 0. Both two-way boxes turn index 1
// into code 2 and anything else into 1, the reverse of how the constructor loads a line.
ps::ShareLineEntry s_invladd::entry() const {
  ps::ShareLineEntry e;
  e.share = cboitem->currentData().toString().toStdString();
  e.shares = txtqty->text().toLongLong();
  e.rate = decimalOf(txtrate);
  e.perShare = decimalOf(txtbroc);
  e.brokrgon = cbobrokrgon->currentIndex() == 1 ? 2 : 1;
  e.trantype = cbotrantype->currentIndex() == 1 ? 2 : 1;
  return e;
}

// Shows the size without its sign, as the transaction type already tells the direction.
void s_invladd::showAmount() {
  const Amount a = ps::lineAmount(entry(), type_);
  txtamt->setText(QString::fromStdString(a.magnitude().text()));
}

void s_invladd::emptySpread() { spread.clear(); }

// If no spread is needed, Save is on and "Adj Stock" off. Otherwise "Adj Stock" is on and Save
// waits until the spread adds up to the quantity: for 100 shares, 60 and 40 pass, 60 and 30 do
// not.
void s_invladd::chooseButtons() {
  // The || binds tighter than the ?:, so either a sale or an outward document gives 2.
  const bool needs = ps::spreadNeeded(shell_.session, entry().share, entry().trantype == 2 || type_ == "O" ? 2 : 1);
  cmdadj->setEnabled(needs);
  // A spread made for this line already lets it be saved.
  cmdsave->setEnabled(!needs || (!spread.empty() && ps::spreadTotal(spread) == txtqty->text().toLongLong()));
}

// Opens the adjustment screen on this screen's spread and judges the outcome by adding the spread
// up afterwards, however that screen was closed.
void s_invladd::adjust() {
  const ps::ShareLineEntry e = entry();
  if (e.shares == 0) {
    shell_.session.ui().message(ps::kZeroQuantity, "ORV :: Error", MsgIcon::Stop);
    txtqty->setFocus();
    return;
  }
  const int trantype = type_ == "O" ? 2 : (type_ == "I" ? 1 : e.trantype);
  if (!ps::spreadNeeded(shell_.session, e.share, trantype)) return;
  s_adjsale adj(shell_, spread, e.share, eunq_, e.shares);
  masters::runModal(shell_.session, adj);
  // A partial spread blocks Save but is kept, so the next "Adj Stock" starts from it.
  if (ps::spreadTotal(spread) != e.shares) {
    shell_.session.ui().message(ps::kSpreadIncomplete, "ORV::Error", MsgIcon::Stop);
    cmdsave->setEnabled(false);
    return;
  }
  cmdsave->setEnabled(true);
  cmdsave->setFocus();
}

// The footer is fetched at the moment of saving, so it carries the entry screen's current figures.
// A refusal moves the focus to the box the result names, or to the quantity by default, and
// returns false with the typed figures kept.
bool s_invladd::save() {
  const ps::ShareLineEntry e = entry();
  const ps::LineSave s = ps::saveShareLine(shell_.session, unq_, eunq_, e, spread, footer_ ? footer_() : ps::ShareFooter{});
  if (!s.ok()) {
    if (s.spreadAgain) {
      // chooseButtons comes before setFocus because a disabled button cannot take the focus.
      emptySpread();
      chooseButtons();
      cmdadj->setFocus();
    } else if (s.box == "rate") {
      txtrate->setFocus();
    } else if (s.box == "broc") {
      txtbroc->setFocus();
    } else {
      txtqty->setFocus();
    }
    return false;
  }
  shell_.session.part<ShareLineChoice>().share = e.share;
  // Called before the screen closes or clears, so the owner's list and totals are refreshed first;
  // an empty function is skipped.
  if (saved_) saved_(s);
  if (!addmode) {
    accept();
    return true;
  }
  // The share and transaction type stay for the next line. eunq_ is blank throughout add mode, so
  // the next save adds a line too.
  for (QLineEdit* box : {txtqty, txtrate, txtbroc}) box->clear();
  emptySpread();
  loadShares();
  showAmount();
  chooseButtons();
  cboitem->setFocus();
  return true;
}

void s_invladd::keyPressEvent(QKeyEvent* event) {
  // F2 / F3 in the share list add or edit a share in place.
  if (cboitem->hasFocus() && (event->key() == Qt::Key_F2 || event->key() == Qt::Key_F3)) {
    openShareEntry(shell_, "s_sharemasadd",
                   event->key() == Qt::Key_F2 ? std::string() : cboitem->currentData().toString().toStdString());
    const std::string made = controls::masterHandover(shell_.session).code21;
    // The list is reloaded before the search, or a share just added would not be found. If the
    // code is not there, the earlier choice stands.
    loadShares();
    const int at = cboitem->findData(QString::fromStdString(made));
    if (at >= 0) cboitem->setCurrentIndex(at);
    cboitem->setFocus();
    return;
  }
  // Drops only what is in the boxes; lines already saved in add mode stay stored.
  if (event->key() == Qt::Key_Escape) return reject();
  QDialog::keyPressEvent(event);
}

}  // namespace orv::forms::shares

/*
 * Takes one issue line from its boxes into a GodownIssueEntry and passes it to
 * saveGodownIssueLine, which either stores it or names the box to go back to. The constructor
 * builds the controls, sets up the lists and then lets load() fill them, with the remembered
 * choices for a new line or the stored values for an existing one. A blank line key stands for a
 * new line throughout. After a save the hand-over's callback runs first; then add mode clears the
 * boxes and stays open, while edit mode closes. closing_ is raised before the screen ends, so that
 * the focus moving away no longer fetches a pack rate.
 */
#include "forms/inv/gdwnprdaddissue.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "engine/text.h"
#include "forms/inv/entry_parts.h"
#include "forms/inv/gdwn_lists.h"
#include "forms/inv/side_entry_parts.h"
#include "forms/masters/master_list.h"
#include "programs/inv/document_rows.h"

namespace orv::forms::inv {

namespace ps = programs::stock;
using side_entry::decimalOf;
using side_entry::numberBox;
using side_entry::showDecimal;

namespace {
std::string textOf(const QLineEdit* t) { return std::string(engine::trim(t->text().toStdString())); }
}  // namespace

gdwnprdaddissue::gdwnprdaddissue(Shell& shell, const LineHandOver& handOver, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "GDWNPRDADDISSUE.SCX"), handOver_(handOver) {
  setObjectName("gdwnprdaddissue");
  ctx_.attach(this);
  setModal(true);
  setWindowTitle("Item Addition/Modification Window");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  // The keys are trimmed because load() compares eunq_ for exact equality, and padding left on
  // could make it miss the line. In add mode eunq_ stays blank.
  unq_ = std::string(engine::trim(handOver.unq21));
  adding_ = handOver.addmode21;
  if (!adding_) eunq_ = std::string(engine::trim(handOver.eunq21));

  cmbitem = new controls::dropdownlst(this, "cmbitem");
  cmbitem->source = [](Session& s) { return gdwn_lists::productCursor(s); };
  gdwn_lists::listOf(cmbitem, "cgdwnissueitem", "name", 360);
  cmbparty = new controls::dropdownlst(this, "cmbparty");
  cmbparty->source = [](Session& s) { return gdwn_lists::partyCursor(s, false); };
  gdwn_lists::listOf(cmbparty, "cgdwnissueparty", "name", 360);
  cmbpack = new controls::dropdownlst(this, "cmbpack");
  cmbpack->source = [](Session& s) { return gdwn_lists::packCursor(s); };
  gdwn_lists::listOf(cmbpack, "cgdwnissuepack", "name", 360);
  // The pack list alone shows two columns; their widths, 260 and 100, add up to the 360 given to
  // listOf.
  cmbpack->cols = 2;
  cmbpack->colwidth = "260,100";
  txtqty = numberBox(this, "txtqty", 8, 3);
  txtweight = numberBox(this, "txtweight", 8, 3);
  txtstamp = gdwn_lists::textBox(this, "txtstamp", 30, 240);
  txtremark = gdwn_lists::textBox(this, "txtremark", 50, 360);
  txtrate = numberBox(this, "txtrate", 7, 2);
  cmdsavebtn = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdsavebtn, &QPushButton::clicked, this, [this] { cmdsave(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] {
    // Raised before done(), because hiding the dialog can take the focus off the pack list, and
    // packLeft() would then run on a screen that is going away.
    closing_ = true;
    done(QDialog::Accepted);
  });

  auto* grid = gdwn_lists::captionedGrid(this, {{"lblitem", "Item", cmbitem},
                                                {"lblparty", "Party", cmbparty},
                                                {"lblpack", "Item Pack", cmbpack},
                                                {"lblqty", "Qty", txtqty},
                                                {"lblweight", "Weight", txtweight},
                                                {"lblstamp", "Stamp", txtstamp},
                                                {"lblremark", "Remark", txtremark},
                                                {"lblrate", "Rate", txtrate}});
  auto* buttons = gdwn_lists::buttonRow({cmdsavebtn, cmdexit});
  auto* box = new QVBoxLayout(this);
  box->addLayout(grid);
  box->addStretch(1);
  box->addLayout(buttons);

  // Keep this order: the source functions are assigned above, the source type is set here, and
  // only then does load() select values in the lists.
  for (controls::dropdownlst* d : {cmbitem, cmbparty, cmbpack}) d->setSourcetype(3);
  load();
  // Installed on the application, so eventFilter() sees the events of other screens' widgets as
  // well. It goes on after load(), so that filling the boxes does not pass through it.
  qApp->installEventFilter(this);
  resize(560, 340);
  cmbitem->setFocus();
}

// The child widgets are deleted after this body, by the base class, so the filter has to be off
// and closing_ up before their last events arrive.
gdwnprdaddissue::~gdwnprdaddissue() {
  closing_ = true;
  qApp->removeEventFilter(this);
}

void gdwnprdaddissue::load() {
  if (adding_) {
    // Item, party and pack start on the choice each list remembers.
    for (controls::dropdownlst* d : {cmbitem, cmbparty, cmbpack}) d->setSelevalNew("");
    clearForNext();
    return;
  }
  // An existing line is found by going through the lines of the memo and comparing keys. If none
  // matches, nothing is filled in.
  for (const ps::GodownStorageLine& l : ps::godownLines(shell_.session, ps::GodownBook::Issue, unq_)) {
    if (l.eunq != eunq_) continue;
    cmbitem->setSeleval(l.product);
    cmbparty->setSeleval(l.owner);
    cmbpack->setSeleval(l.pack);
    showDecimal(txtqty, l.qty, 3);
    showDecimal(txtweight, l.weight, 3);
    showDecimal(txtrate, l.rate, 2);
    txtstamp->setText(QString::fromStdString(l.stamp));
    txtremark->setText(QString::fromStdString(l.remark));
  }
}

// Used by load() and after a save in add mode, so the first line and the later ones start from the
// same boxes. Quantity and weight show three decimals, the rate two.
void gdwnprdaddissue::clearForNext() {
  for (controls::txt* t : {txtqty, txtweight}) showDecimal(t, Decimal(), 3);
  showDecimal(txtrate, Decimal(), 2);
  txtstamp->clear();
  txtremark->clear();
}

// Looks the chosen code up in mpack and puts the rate of the first matching row over whatever the
// rate box holds. Edit mode returns at once, which keeps the rate stored with the line. A missing
// table or an unknown code leaves the box as it is.
void gdwnprdaddissue::packLeft() {
  if (!adding_ || closing_) return;
  engine::Table* pack = programs::inv::optionalTable(shell_.session, "mpack");
  if (pack == nullptr) return;
  const auto rows = programs::inv::findRows(*pack, "code", engine::trim(cmbpack->seleval()));
  if (rows.empty()) return;
  // text() takes no row number, so the table must be moved to the found row before the rate is
  // read.
  pack->go(rows.front());
  showDecimal(txtrate, Decimal::ofStored(pack->text("rate")), 2);
}

bool gdwnprdaddissue::cmdsave() {
  ps::GodownIssueEntry e;
  e.product = std::string(engine::trim(cmbitem->seleval()));
  e.owner = std::string(engine::trim(cmbparty->seleval()));
  e.pack = std::string(engine::trim(cmbpack->seleval()));
  e.qty = decimalOf(txtqty);
  e.weight = decimalOf(txtweight);
  e.rate = decimalOf(txtrate);
  e.stamp = textOf(txtstamp);
  e.remark = textOf(txtremark);
  // The blank key makes this a new line; in edit mode eunq_ names the line to be replaced.
  const ps::GodownStorageSave r = ps::saveGodownIssueLine(shell_.session, unq_, adding_ ? "" : eunq_, e);
  // A refused line leaves the screen open with the input untouched. The focus goes to the box
  // named in the result, and a name not listed here ends on the quantity.
  if (!r.saved) {
    if (r.focus == "item") cmbitem->setFocus();
    else if (r.focus == "party") cmbparty->setFocus();
    else if (r.focus == "pack") cmbpack->setFocus();
    else if (r.focus == "weight") txtweight->setFocus();
    else if (r.focus == "stamp") txtstamp->setFocus();
    else if (r.focus == "remark") txtremark->setFocus();
    else if (r.focus == "rate") txtrate->setFocus();
    else txtqty->setFocus();
    return false;
  }
  saved_ = r.key;
  // Tested first because calling an empty std::function throws. It runs before the screen closes
  // or clears, so the memo entry is up to date by the time the next line is typed.
  if (handOver_.lineSaved) handOver_.lineSaved(r.key);
  if (!adding_) {
    closing_ = true;
    done(QDialog::Accepted);
    return true;
  }
  // The next line keeps item, party and pack.
  clearForNext();
  cmbitem->setFocus();
  return true;
}

// Only watches for the pack list being left; the event itself goes on to its widget through the
// base class.
bool gdwnprdaddissue::eventFilter(QObject* watched, QEvent* event) {
  entry_parts::whenListLeft(this, watched, event, {cmbpack}, closing_, [this] { packLeft(); });
  return QDialog::eventFilter(watched, event);
}

void gdwnprdaddissue::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Same ending as Exit: the result is Accepted, and what is typed but not saved is dropped
    // without a question.
    closing_ = true;
    done(QDialog::Accepted);
    return;
  }
  QDialog::keyPressEvent(event);
}

void opengdwnprdaddissue(Shell& shell, const LineHandOver& handOver) {
  gdwnprdaddissue screen(shell, handOver);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv

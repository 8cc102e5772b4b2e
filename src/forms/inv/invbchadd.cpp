/*
 * Lets the user pick a serial and a quantity for one document line and writes each choice through
 * addSerialRow or changeSerialRow. openinvbchadd first tests whether the line is already full; the
 * constructor then sets up the serial list in one of two layouts, chosen by the document kind. In
 * add mode save can run repeatedly until countedNow reaches nos21, and the answer given at that
 * point travels through exitList_ back to the opener. In change mode one successful save closes
 * the dialog.
 */
#include "forms/inv/invbchadd.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/text.h"
#include "lib/amount.h"
#include "forms/masters/master_list.h"
#include "programs/lines/return_bills.h"
#include "programs/lines/serial_capture.h"

namespace orv::forms::inv {

namespace pl = programs::lines;
using engine::Value;

namespace {

// Asks the closing question; true only for Yes. Both the full-line test in openinvbchadd and the
// last save use it, so the opener gets the same answer either way.
bool entryCompleted(Session& session) {
  return session.ui().message("Entry Completed Exit ", "ORV:Report", MsgIcon::Question, MsgButtons::YesNo) ==
         MsgAnswer::Yes;
}

}  // namespace

invbchadd::invbchadd(Shell& shell, const programs::inv::DocumentContext& context, const SerialPickCall& call,
                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      shell_(shell),
      context_(context),
      call_(call),
      ctx_(shell.session, shell.company, "INVBCHADD.SCX") {
  // Set before the widgets are built, because the object name, the list's source and columns and
  // the extra label depend on it, as does the quantity reset in save.
  partyReturn_ = context_.kind == programs::inv::DocumentKind::SCR;
  setObjectName(partyReturn_ ? "scrinvbchadd" : "invbchadd");
  ctx_.attach(this);
  setWindowTitle(QString::fromStdString(pl::serialWord(shell.session)));
  setModal(true);

  cmbserial = new controls::dropdownlst(this, "cmbserial");
  // In add mode current is empty, so no serial is treated as belonging to the row. The list
  // sources below capture these strings by value and give the same selection on each reload.
  const std::string book = context_.bkcode21, product = call_.prd21, current = call_.addmode21 ? "" : call_.batch21;
  if (partyReturn_) {
    // A party's return: serial, reference and the serial's stock; the row
    // being changed shows its stock before this return brought it in.
    // Only what a sale to the note's party took out comes back on its note.
    const std::string party = pl::noteParty(shell_.session, context_, call_.unq21);
    cmbserial->source = [book, product, current, party](Session& s) {
      auto c = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 30, 0},
                                                                           {"rsn", 'C', 30, 0},
                                                                           {"stock", 'C', 12, 0},
                                                                           {"code", 'C', 9, 0}},
                                                "cbchpick");
      for (const pl::OfferedSerial& o : pl::offeredSerials(s, book, product, current, party)) {
        // Only the serial of the row being changed is shown one lower: a stock of 3 reads 2. The
        // figure is for display, and the stored stock is not altered.
        const double shown = !current.empty() && o.code == current ? o.stock - 1 : o.stock;
        c->appendRecord({{"name", o.batch},
                         {"rsn", o.rsn},
                         {"stock", Decimal::ofNumber(shown).text()},
                         {"code", o.code}});
      }
      return c;
    };
    cmbserial->cols = 3;
    cmbserial->colwidth = "160,130,60";
  } else {
    cmbserial->source = [book, product, current](Session& s) {
      auto c = std::make_unique<engine::Cursor>(
          std::vector<engine::Field>{{"name", 'C', 30, 0}, {"code", 'C', 9, 0}, {"rsn", 'C', 30, 0}}, "cbchpick");
      for (const pl::OfferedSerial& o : pl::offeredSerials(s, book, product, current))
        c->appendRecord({{"name", o.batch}, {"code", o.code}, {"rsn", o.rsn}});
      return c;
    };
    cmbserial->cols = 2;
    cmbserial->colwidth = "220,160";
  }
  cmbserial->ialias = "cbchpick";
  cmbserial->invokemaster = true;
  cmbserial->invokealias = "bch";
  cmbserial->prdcode = call_.prd21;
  cmbserial->setMinimumWidth(380);
  // Comes after source, ialias and the column settings, since this call loads the list from them.
  cmbserial->setSourcetype(3);

  txtqty = new controls::txt(this, "txtqty", controls::txt::Kind::Number);
  txtqty->setDecimals(0);
  txtqty->setMaxLength(3);
  txtqty->setMaximumWidth(70);

  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });

  auto* heading = new QLabel(QString::fromStdString(pl::serialWord(shell.session)), this);
  heading->setBuddy(cmbserial);
  auto* top = new QHBoxLayout;
  top->addWidget(heading);
  top->addWidget(cmbserial, 1);
  top->addWidget(new QLabel("Qty", this));
  top->addWidget(txtqty);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  auto* box = new QVBoxLayout(this);
  if (partyReturn_) box->addWidget(new QLabel("Add/Edit ", this));
  box->addLayout(top);
  box->addLayout(buttons);
  setFrameStyle();

  if (call_.addmode21) {
    cmbserial->setSelevalNew("");
    txtqty->setValue(Value(1.0));
  } else {
    cmbserial->setSeleval(call_.batch21);
    // The quantity comes from the line's row with the matching erunq, without its sign: -2 shows
    // as 2. A stored 0, or no matching row, shows as 1.
    double qty = 1;
    for (const pl::SerialRow& r : pl::serialRows(shell.session, context_, call_.eunq21))
      if (r.erunq == call_.erunq21) qty = r.qty == 0 ? 1 : std::abs(r.qty);
    txtqty->setValue(Value(qty));
  }
  cmbserial->setFocus();
}

void invbchadd::setFrameStyle() {}

// Counts rows whatever quantity they carry. The completion test in save uses countedNow instead,
// so a row with a quantity of 3 still adds just one here.
int invbchadd::rowsNow() const {
  return static_cast<int>(pl::serialRows(shell_.session, context_, call_.eunq21).size());
}

int invbchadd::countedNow() const { return pl::serialQuantity(shell_.session, context_, call_.eunq21); }

// True means a row was written, not that the window has closed: in add mode it may stay open for
// the next serial. On false nothing is reset, so the user can correct the entry and save again.
bool invbchadd::save() {
  Session& s = shell_.session;
  const std::string serial(engine::trim(cmbserial->seleval()));
  if (serial.empty()) {
    s.ui().message("Nothing to Save", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return false;
  }
  const double qty = txtqty->value().asNumber();
  // A change rewrites row erunq21 and closes at once. The line's count is not tested, because no
  // row is added.
  if (!call_.addmode21) {
    if (!pl::changeSerialRow(s, context_, call_.erunq21, serial, qty)) return false;
    accept();
    return true;
  }
  if (!pl::addSerialRow(s, context_, call_.unq21, call_.eunq21, serial, qty)) return false;
  // Tested after the new row is written, so that row is included: with nos21 = 3 and 2 already
  // counted, a quantity of 1 completes the line. Going past the count completes it too.
  if (countedNow() >= call_.nos21) {
    exitList_ = entryCompleted(s);  // Yes and No both close the pick
    accept();
    return true;
  }
  // Short of the count: the list again (the serial just taken is no
  // longer offered); a party return's "Qty" keeps its value.
  cmbserial->setSourcetype(3);
  cmbserial->setSelevalNew("");
  if (!partyReturn_) txtqty->setValue(Value(1.0));
  cmbserial->setFocus();
  return true;
}

// Leaves exitList_ false, so the list that opened the pick stays open even if some serials were
// added.
void invbchadd::exitScreen() { reject(); }

void invbchadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    exitScreen();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The full-line test applies to add mode only, since a row of a full line must still be open to
// change. With nos21 = 0 and nothing counted yet, 0 >= 0 already holds and only the question
// appears. Otherwise the result is read from the dialog after its modal run.
bool openinvbchadd(Shell& shell, const programs::inv::DocumentContext& context, const SerialPickCall& call) {
  if (call.addmode21 && pl::serialQuantity(shell.session, context, call.eunq21) >= call.nos21)
    return entryCompleted(shell.session);
  invbchadd screen(shell, context, call);
  masters::runModal(shell.session, screen);
  return screen.exitList();
}

}  // namespace orv::forms::inv

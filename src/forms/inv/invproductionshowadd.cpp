/*
 * Enters one production receipt: its header, its finished lines and the raw rows of the selected
 * line. Three keys steer it: unq_ for the receipt, inveunq for the finished line and invseunq for
 * the raw row. refreshLines reads the lines again, settles inveunq and calls refreshRaw, which
 * settles invseunq and sets the buttons. A new receipt has a blank unq_, and its line buttons stay
 * off, until save has stored the header. Leaving goes through exitScreen, which calls
 * removeIfEmpty for a receipt that has a key.
 */
#include "forms/inv/invproductionshowadd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "engine/text.h"
#include "forms/inv/browser_parts.h"
#include "forms/inv/invproductionprdadd.h"
#include "forms/inv/invproductionprdaddrw.h"
#include "forms/inv/line_screen_parts.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/inv/browser_actions.h"

namespace orv::forms::inv {

namespace pp = programs::production;
namespace bp = browser_parts;

namespace {

std::string figure(const Decimal& d, int decimals) { return d.rounded(decimals).text(); }

// The row of `key` in `keys`, else the first (-1 for none).
int rowOf(const std::vector<std::string>& keys, const std::string& key) {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return static_cast<int>(i);
  return keys.empty() ? -1 : 0;
}

}  // namespace

// In add mode the passed key is dropped, so unq_ is blank until the first successful save whatever
// the caller gave.
invproductionshowadd::invproductionshowadd(Shell& shell, const programs::inv::DocumentContext& context,
                                           const std::string& unq21, bool addmode21, QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      screen_(shell.session, shell.company, "INVPRODUCTIONSHOWADD.SCX"),
      ctx_(context),
      unq_(addmode21 ? std::string() : unq21),
      addmode_(addmode21) {
  setObjectName("invproductionshowadd");
  screen_.attach(this);
  setWindowTitle("Receipt of Goods From Production");
  setModal(true);

  lblbook = bp::label(this, "lblbook", "PRODUCTION CONTROL");
  lblhead = bp::label(this, "lblhead", "RECEIPT OF GOODS FROM PRODUCTION");
  QFont big = lblhead->font();
  big.setPointSize(big.pointSize() + 3);
  big.setBold(true);
  lblhead->setFont(big);
  lblbook->setFont(big);

  txtslno = line_parts::numberBox(this, "txtslno", 0, 5);
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  cmdsave = bp::button(this, "cmdsave", "&Save");
  cmdexit = bp::button(this, "cmdexit", "E&xit");

  prodList = new controls::clist(this, "prodList");
  prodList->title = "Production Details";
  cmdadd = bp::button(this, "cmdadd", "Add (F2)");
  cmdedit = bp::button(this, "cmdedit", "Edit (F3)");
  cmddel = bp::button(this, "cmddel", "Del (F4)");
  rawProdList = new controls::clist(this, "rawProdList");
  rawProdList->title = "Use Item Details";
  cmdrawadd = bp::button(this, "cmdrawadd", "Add");
  cmdrawedit = bp::button(this, "cmdrawedit", "Edit");
  cmdrawdel = bp::button(this, "cmdrawdel", "Del");

  auto* header = new QHBoxLayout;
  header->addWidget(bp::label(this, "lblslno", "Sr.No."));
  header->addWidget(txtslno);
  header->addSpacing(16);
  header->addWidget(bp::label(this, "lbldate", "Date"));
  header->addWidget(txtdate);
  header->addStretch(1);
  header->addWidget(cmdsave);
  header->addWidget(cmdexit);
  auto* lineButtons = line_parts::buttonRow({cmdadd, cmdedit, cmddel});
  auto* rawButtons = line_parts::buttonRow({cmdrawadd, cmdrawedit, cmdrawdel});
  auto* box = new QVBoxLayout(this);
  box->addWidget(lblbook, 0, Qt::AlignHCenter);
  box->addWidget(lblhead, 0, Qt::AlignHCenter);
  box->addWidget(bp::label(this, "lblpage", "Production Information"));
  box->addLayout(header);
  box->addWidget(prodList, 3);
  box->addLayout(lineButtons);
  box->addWidget(rawProdList, 2);
  box->addLayout(rawButtons);
  line_parts::tabChain({txtslno, txtdate, cmdsave, prodList->list1, cmdadd, cmdedit, cmddel, rawProdList->list1,
                        cmdrawadd, cmdrawedit, cmdrawdel, cmdexit});

  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });
  connect(cmdadd, &QPushButton::clicked, this, [this] { addLine(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { editLine(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { deleteLine(); });
  connect(cmdrawadd, &QPushButton::clicked, this, [this] { addRaw(); });
  connect(cmdrawedit, &QPushButton::clicked, this, [this] { editRaw(); });
  connect(cmdrawdel, &QPushButton::clicked, this, [this] { deleteRaw(); });
  prodList->InteractiveChange = [this] {
    const int row = prodList->list1->currentRowIndex();
    // A row outside lineKeys_ gives a blank key; refreshRaw then empties the raw list and turns
    // its buttons off.
    inveunq = row >= 0 && row < static_cast<int>(lineKeys_.size()) ? lineKeys_[static_cast<std::size_t>(row)] : "";
    refreshRaw();
  };
  rawProdList->InteractiveChange = [this] {
    const int row = rawProdList->list1->currentRowIndex();
    // Only the key is noted, since nothing else on this screen depends on the selected raw row.
    invseunq = row >= 0 && row < static_cast<int>(rawKeys_.size()) ? rawKeys_[static_cast<std::size_t>(row)] : "";
  };

  if (addmode_) {
    // The proposed number and date only fill the boxes here; they are handed to saveHeader when
    // the user saves.
    const pp::HeaderProposal p = pp::proposeHeader(shell.session);
    txtslno->setValue(engine::Value(static_cast<double>(p.slno)));
    txtdate->setValue(engine::Value(p.date));
  } else if (const auto r = pp::storedReceipt(shell.session, unq_)) {
    txtslno->setValue(engine::Value(static_cast<double>(r->slno)));
    txtdate->setValue(engine::Value(r->date));
  }
  // The order matters. The boxes are filled first because cmdCalc reads them. refreshLines settles
  // inveunq, which enableLines tests for the raw buttons. enableLines comes last because
  // refreshRaw only carries on the current state of cmdadd, which starts enabled, so a new receipt
  // would otherwise open with its line buttons on.
  refreshLines();
  if (!addmode_) cmdCalc();
  enableLines(!addmode_);
  // The lists' columns across, within the smaller desktop.
  setMinimumSize(880, 600);
  resize(900, 620);
  txtdate->setFocus();
}

invproductionshowadd::~invproductionshowadd() = default;

long invproductionshowadd::number() const {
  // Rounded before the cast, because the cast alone would simply cut off a fraction.
  return static_cast<long>(line_parts::boxDecimal(txtslno).rounded(0).toNumber());
}

std::string invproductionshowadd::date() const { return bp::dateText(txtdate); }

// The enabled state of cmdadd doubles as the record of whether lines may be worked on: refreshRaw
// and keyPressEvent read it back. Switch it only through this method.
void invproductionshowadd::enableLines(bool on) {
  for (QWidget* w : {static_cast<QWidget*>(cmdadd), static_cast<QWidget*>(cmdedit),
                     static_cast<QWidget*>(cmddel)})
    w->setEnabled(on);
  // Raw rows need a finished line to belong to.
  const bool line = on && !inveunq.empty();
  cmdrawadd->setEnabled(line);
  cmdrawedit->setEnabled(line);
  cmdrawdel->setEnabled(line);
}

bool invproductionshowadd::save() {
  if (!txtdate->valid()) return false;
  const std::string d = date();
  if (d.empty()) {
    shell_.session.ui().message("Date is out of Financial year " +
                                    Date::fromStored(shell_.company.dtbegfyr).display() + " To " +
                                    Date::fromStored(shell_.company.dtendfyr).display(),
                                "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    txtdate->setFocus();
    return false;
  }
  // saveHeader works on a copy of the key, and unq_ takes it over only after Done. A refused first
  // save thus leaves unq_ blank and the line buttons off.
  std::string key = unq_;
  if (pp::saveHeader(shell_.session, ctx_, key, number(), d) != pp::Outcome::Done) return false;
  unq_ = key;
  if (addmode_) {
    // Cleared before the first line is opened, so a later save takes the other branch and does not
    // open a new line by itself. addLine needs the unq_ set above and refreshes the lists when its
    // dialog closes.
    addmode_ = false;
    enableLines(true);
    addLine();
  } else {
    enableLines(true);
    refreshLines();
  }
  prodList->list1->setFocus();
  return true;
}

void invproductionshowadd::cmdCalc() {
  if (unq_.empty()) return;
  // Passes the number and date as the boxes hold them now, not as last stored.
  pp::cmdCalc(shell_.session, ctx_, unq_, number(), date());
}

void invproductionshowadd::refreshLines() {
  lineKeys_.clear();
  std::vector<std::vector<std::string>> rows;
  if (!unq_.empty())
    for (const pp::FinishedLine& l : pp::finishedLines(shell_.session, unq_)) {
      rows.push_back({l.name, l.batch, figure(l.pqty, 2), figure(l.pqtyf, 0), l.desa});
      lineKeys_.push_back(l.eunq);
    }
  controls::fillTextRows(prodList, {"Product", "Lot No", "Qty", "Loose", "Remark"}, "280,140,80,60,200", rows);
  // Keeps the selected line if it is still there. With keys A, B, C and B selected, deleting B
  // leaves A, C; B is not found, row 0 is taken and inveunq becomes A. With no lines it becomes
  // blank.
  const int row = rowOf(lineKeys_, inveunq);
  inveunq = row < 0 ? "" : lineKeys_[static_cast<std::size_t>(row)];
  if (row >= 0) prodList->list1->setCurrentRowIndex(row);
  refreshRaw();
}

void invproductionshowadd::refreshRaw() {
  rawKeys_.clear();
  std::vector<std::vector<std::string>> rows;
  if (!unq_.empty() && !inveunq.empty())
    for (const pp::RawRow& r : pp::rawRows(shell_.session, unq_, inveunq)) {
      rows.push_back({r.name, r.batch, figure(r.pqty, 2), figure(r.pqtyf, 0)});
      // Pushed in step with rows, since the list's row number is used as the index into rawKeys_.
      rawKeys_.push_back(r.seunq);
    }
  controls::fillTextRows(rawProdList, {"Item", "Lot", "Qty", "Loose"}, "280,140,80,60", rows);
  // After a change of finished line the old invseunq normally has no match here, so the first raw
  // row of the new line is selected.
  const int row = rowOf(rawKeys_, invseunq);
  invseunq = row < 0 ? "" : rawKeys_[static_cast<std::size_t>(row)];
  if (row >= 0) rawProdList->list1->setCurrentRowIndex(row);
  // Handing back cmdadd's own state leaves the three line buttons as they are and only brings the
  // raw buttons into line with inveunq, which may just have become blank or filled.
  enableLines(cmdadd->isEnabled());
}

// Does nothing until the header is stored, as a line needs the receipt's key. The lists are read
// again however the dialog ended.
void invproductionshowadd::addLine() {
  if (unq_.empty() || !programs::inv::mayDo(shell_.session, ctx_, programs::inv::BrowserAction::Add)) return;
  invproductionprdadd line(shell_, *this, "", true);
  masters::runModal(shell_.session, line);
  refreshLines();
}

void invproductionshowadd::editLine() {
  if (unq_.empty() || inveunq.empty()) return;
  if (!programs::inv::mayDo(shell_.session, ctx_, programs::inv::BrowserAction::Edit)) return;
  invproductionprdadd line(shell_, *this, inveunq, false);
  masters::runModal(shell_.session, line);
  refreshLines();
}

void invproductionshowadd::deleteLine() {
  Session& session = shell_.session;
  if (!programs::inv::mayDo(session, ctx_, programs::inv::BrowserAction::Delete)) return;
  if (!session.ui().question("Are Sure to Delete Entry", "ORV:Report", false)) return;
  if (unq_.empty() || inveunq.empty()) return;
  // The outcome is not looked at: the lists are read again either way, so they show what is
  // stored, whether or not the delete went through.
  pp::deleteFinishedLine(session, ctx_, unq_, inveunq);
  refreshLines();
}

void invproductionshowadd::addRaw() {
  if (unq_.empty() || inveunq.empty()) return;
  if (!programs::inv::mayDo(shell_.session, ctx_, programs::inv::BrowserAction::Add)) return;
  // The dialog calls refreshRaw on this screen after each stored row, so the list behind it grows
  // while it is still open.
  invproductionprdaddrw raw(shell_, *this, inveunq, "", true);
  masters::runModal(shell_.session, raw);
  refreshRaw();
}

void invproductionshowadd::editRaw() {
  if (unq_.empty() || inveunq.empty() || invseunq.empty()) return;
  if (!programs::inv::mayDo(shell_.session, ctx_, programs::inv::BrowserAction::Edit)) return;
  invproductionprdaddrw raw(shell_, *this, inveunq, invseunq, false);
  masters::runModal(shell_.session, raw);
  refreshRaw();
}

void invproductionshowadd::deleteRaw() {
  Session& session = shell_.session;
  // The raw row is deleted by its own key within the receipt, so inveunq is not needed here.
  if (unq_.empty() || invseunq.empty()) return;
  if (!programs::inv::mayDo(session, ctx_, programs::inv::BrowserAction::Delete)) return;
  if (!session.ui().question("Are Sure to Delete Entry", "ORV:Report", false)) return;
  pp::deleteRawRow(session, ctx_, unq_, invseunq);
  refreshRaw();
}

void invproductionshowadd::exitScreen() {
  // Lets the closing work run once, so a repeated call cannot reach removeIfEmpty again.
  if (closing_) return;
  closing_ = true;
  if (!unq_.empty()) pp::removeIfEmpty(shell_.session, ctx_, unq_);
  // The base version is named outright: a plain reject() would come back to this method through
  // the override, stop at closing_ and leave the dialog open.
  QDialog::reject();
}

// QDialog also calls reject when the window is closed by its title bar, so that way out gets the
// same removeIfEmpty step as the Exit button.
void invproductionshowadd::reject() { exitScreen(); }

void invproductionshowadd::keyPressEvent(QKeyEvent* event) {
  // While line work is off, F2 to F4 are still taken here and do nothing; they are not passed on
  // to QDialog.
  const bool lines = cmdadd->isEnabled();
  switch (event->key()) {
    case Qt::Key_F2:
      if (lines) addLine();
      return;
    case Qt::Key_F3:
      if (lines) editLine();
      return;
    case Qt::Key_F4:
      if (lines) deleteLine();
      return;
    case Qt::Key_Escape: exitScreen(); return;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

void openinvproductionshowadd(Shell& shell, const std::string& unq) {
  // A blank key opens the screen in add mode, any other key in edit mode.
  invproductionshowadd entry(shell, programs::inv::routeProduction(shell.session), unq, unq.empty());
  masters::runModal(shell.session, entry);
}

void openProductionLine(Shell& shell, const std::string& unq, bool raw) {
  // The entry screen is built but not run. The line dialogs need it for the receipt's key, the
  // route and the refreshes, and its constructor settles inveunq, which the raw-row dialog takes
  // as its finished line.
  invproductionshowadd entry(shell, programs::inv::routeProduction(shell.session), unq, false);
  if (raw) {
    invproductionprdaddrw screen(shell, entry, entry.inveunq, "", true);
    masters::runModal(shell.session, screen);
  } else {
    invproductionprdadd screen(shell, entry, "", true);
    masters::runModal(shell.session, screen);
  }
}

}  // namespace orv::forms::inv

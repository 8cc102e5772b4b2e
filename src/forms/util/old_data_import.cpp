/*
 * Takes over old data from a folder in two steps: load reads it into old_ and brings up the work
 * panel, and start plans, asks and runs the import from old_. During a run the progress callbacks
 * update the figures and process events, which is how an Esc key press reaches keyPressEvent and
 * sets stop_. The import learns of it through stopRequested, and running_ decides whether Esc
 * means stopping the run or has its ordinary effect.
 */
#include "forms/util/old_data_import.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "data/rights.h"
#include "forms/masters/master_list.h"
#include "lib/work_areas.h"

namespace orv::forms::util {

namespace pu = programs::util;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

constexpr const char* kError = "ORV:Error";

}  // namespace

old_data_import::old_data_import(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "OLD_DATA_IMPORT.SCX") {
  setObjectName("old_data_import");
  ctx_.attach(this);
  setWindowTitle("Import Old Data");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(new QLabel("Old Data Path", this));
  txtpath = new controls::txt(this, "txtpath");
  txtpath->setMinimumWidth(420);
  pathRow->addWidget(txtpath, 1);
  pathRow->addWidget(new QLabel("for Trading Company", this));
  box->addLayout(pathRow);

  panel = new QStackedWidget(this);
  // Added first, so it has index 0 and the work panel index 1. load switches by these numbers, so
  // a panel inserted before either would break it.
  panel->addWidget(new QWidget(panel));  // the blank panel
  auto* work = new QWidget(panel);
  auto* workBox = new QVBoxLayout(work);
  workBox->setContentsMargins(0, 0, 0, 0);
  auto* figures = new QHBoxLayout;
  txtfileprogress = new controls::txt(work, "txtfileprogress", controls::txt::Kind::Number);
  txtoverall = new controls::txt(work, "txtoverall", controls::txt::Kind::Number);
  for (auto [label, box2] : {std::pair{"File Progress", txtfileprogress}, std::pair{"Over All", txtoverall}}) {
    box2->setDecimals(0);
    box2->setReadOnly(true);
    box2->setFocusPolicy(Qt::NoFocus);
    box2->setMaximumWidth(70);
    figures->addWidget(new QLabel(label, work));
    figures->addWidget(box2);
    figures->addWidget(new QLabel("%", work));
  }
  figures->addStretch(1);
  workBox->addLayout(figures);
  auto* lists = new QHBoxLayout;
  auto* progressBox = new QVBoxLayout;
  progressBox->addWidget(new QLabel("Progress", work));
  lstprogress = new QListWidget(work);
  lstprogress->setObjectName("lstprogress");
  lstprogress->setMaximumWidth(200);
  progressBox->addWidget(lstprogress, 1);
  lists->addLayout(progressBox);
  auto* logBox = new QVBoxLayout;
  logBox->addWidget(new QLabel("Log", work));
  edtlog = new QPlainTextEdit(work);
  edtlog->setObjectName("edtlog");
  edtlog->setReadOnly(true);
  edtlog->setTabChangesFocus(true);
  logBox->addWidget(edtlog, 1);
  lists->addLayout(logBox, 1);
  workBox->addLayout(lists, 1);
  panel->addWidget(work);
  panel->setMinimumSize(720, 380);
  box->addWidget(panel, 1);

  auto* buttons = new QHBoxLayout;
  cmdload = new controls::btn(this, "cmdload", "&Load OLD Files");
  cmdstart = new controls::btn(this, "cmdstart", "&Start Import");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addWidget(cmdload);
  buttons->addWidget(cmdstart);
  buttons->addStretch(1);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  // Stays disabled until a load succeeds, as start has nothing to import before that.
  cmdstart->setEnabled(false);
  connect(cmdload, &QPushButton::clicked, this, [this] { load(); });
  connect(cmdstart, &QPushButton::clicked, this, [this] { start(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setTabOrder(txtpath, cmdload);
  setTabOrder(cmdload, cmdstart);
  setTabOrder(cmdstart, lstprogress);
  setTabOrder(lstprogress, edtlog);
  setTabOrder(edtlog, cmdexit);
  // The folder is only a proposal: the field can be edited, and load reads what it holds when the
  // button is pressed.
  txtpath->setValue(engine::Value(pu::proposedOldFolder(shell_.session)));
  txtpath->setFocus();
}

void old_data_import::keyPressEvent(QKeyEvent* event) {
  // During a run Esc only sets the flag and goes no further, because the dialog must not close
  // while runOldImport is still working beneath this call. At other times the base class handles
  // the key.
  if (running_ && event->key() == Qt::Key_Escape) {
    stop_ = true;  // the run stops at its next record, nothing written
    return;
  }
  controls::ExitOnlyDialog::keyPressEvent(event);
}

bool old_data_import::load() {
  // Earlier data is dropped before the new folder is read, so after a failed load old_ is empty
  // and the folder loaded before cannot be imported by mistake.
  old_.reset();
  pu::OldImportLoad l = pu::loadOldData(shell_.session, txtpath->value().asText());
  if (!l.data) {
    cmdstart->setEnabled(false);
    panel->setCurrentIndex(0);
    shell_.session.ui().message(l.problem, kError, MsgIcon::Stop);
    return false;
  }
  old_ = std::move(l.data);
  panel->setCurrentIndex(1);
  cmdstart->setEnabled(true);
  cmdstart->setFocus();
  return true;
}

bool old_data_import::start() {
  if (!old_) return false;
  if (!data::getrights(shell_.session, shell_.company.usercd, "spcact", "1")) return false;
  const pu::OldImportPlan plan = pu::planOldImport(shell_.session, *old_);
  // The plan is checked before the question and the run, so one refused value ends the import with
  // nothing written. The message lists each refused line, letting the user deal with them
  // together.
  if (!plan.refused.empty()) {
    std::string text = "The old data holds values that cannot be taken; nothing was imported:";
    for (const std::string& line : plan.refused) text += "\n" + line;
    shell_.session.ui().message(text, kError, MsgIcon::Stop);
    return false;
  }
  if (!shell_.session.ui().question(plan.question(), "ORV::Confirm", false)) return false;
  lstprogress->clear();
  edtlog->clear();
  int steps = 0;
  constexpr int kSteps = 8;  // the masters' steps, shown in Over All
  // The callbacks capture locals of this method by reference, among them steps, so they may be
  // called only until start returns.
  pu::OldImportProgress progress;
  progress.step = [&](const std::string& name) {
    lstprogress->addItem(q(name));
    lstprogress->setCurrentRow(lstprogress->count() - 1);
    // Whole-number division: the third step shows 300 / 8 = 37 and the eighth 100. The cap holds
    // the figure at 100 if more steps than kSteps are reported.
    txtoverall->setValue(engine::Value(std::min(100, ++steps * 100 / kSteps)));
    QApplication::processEvents();
  };
  progress.file = [&](std::uint64_t done, std::uint64_t total) {
    // A total of 0 shows 100 and avoids dividing by zero; 45 of 120 gives 4500 / 120 = 37.
    txtfileprogress->setValue(engine::Value(total ? static_cast<int>(std::min<std::uint64_t>(100, done * 100 / total)) : 100));
    QApplication::processEvents();
  };
  progress.log = [&](const std::string& line) {
    // The first line is stored with a newline in front of it; the trim removes that when the
    // second line is added.
    edtlog->setPlainText(edtlog->toPlainText().trimmed() + "\n" + q(line));
  };
  progress.stopRequested = [&] { return stop_; };
  running_ = true;
  // Cleared for each run, or an Esc that stopped an earlier run would end this one at its first
  // check.
  stop_ = false;
  // The callbacks process events, so a click could otherwise enter load and replace old_ while the
  // import is reading it, or start a second run.
  cmdload->setEnabled(false);
  cmdstart->setEnabled(false);
  const pu::OldImportResult r = pu::runOldImport(shell_.session, *old_, progress);
  running_ = false;
  cmdload->setEnabled(true);
  FLUSH(shell_.session);
  // old_ is not reset after a stopped or refused run, so Start is enabled again and can be pressed
  // without another load.
  if (!r.done) {
    cmdstart->setEnabled(true);
    if (r.refusal != "You are not authorized") shell_.session.ui().message(r.refusal, kError, MsgIcon::Stop);
    return false;
  }
  txtfileprogress->setValue(engine::Value(100));
  shell_.session.ui().message("Process Over", "", MsgIcon::None);
  // Only a completed import closes the screen; the failing paths above leave it open with its log
  // still readable.
  leave();
  return true;
}

void openold_data_import(Shell& shell) {
  old_data_import screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util

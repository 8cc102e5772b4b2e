/*
 * Runs the screen that finds unused masters, lets the user untick some and deletes the rest; a
 * subclass supplies the scan and the delete. process() stores the scanned rows and a tick for
 * each, fill() redraws the list from both, and removeTicked() hands the ticks to the subclass.
 * Rows and ticks are matched by index, so they must keep the same length and order from scan to
 * delete. While a scan runs, its hooks process events, and the key handlers pass an Esc to it
 * through a shared flag.
 */
#include "forms/util/unused_list.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "data/rights.h"
#include "forms/masters/master_list.h"

namespace orv::forms::util {

namespace pu = programs::util;

namespace {

// "a,b,c" -> {"a", "b", "c"}.
std::vector<std::string> commaParts(std::string rest) {
  // For "a,b,c" the loop takes "a" and cuts the text to "b,c", then takes "b", and the remaining
  // "c" is added after it. An empty text gives one empty part, not none.
  std::vector<std::string> parts;
  for (std::size_t at; (at = rest.find(',')) != std::string::npos; rest.erase(0, at + 1))
    parts.push_back(rest.substr(0, at));
  parts.push_back(rest);
  return parts;
}

}  // namespace

UnusedList::UnusedList(Shell& shell, const UnusedListLook& look)
    : controls::ExitOnlyDialog(), shell_(shell), look_(look), ctx_(shell.session, shell.company, look.file) {
  setObjectName(look.name);
  ctx_.attach(this);
  setWindowTitle(QString::fromStdString(look.caption));
  setModal(true);
  auto* box = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  cmdprocess = new controls::btn(this, "cmdprocess", "&Process");
  lblprogress = new controls::lbl(this, "lblprogress", ".");
  top->addWidget(cmdprocess);
  top->addWidget(lblprogress, 1);
  box->addLayout(top);
  lstunused = new controls::clist(this, "lstunused");
  lstunused->title = look.listTitle;
  // The count is taken from the headings, which include the tick column, so `widths` needs a part
  // for that column too.
  lstunused->setColnos(static_cast<int>(commaParts(look.headings).size()));
  lstunused->setColwdth(look.widths);
  lstunused->setColhdng(look.headings);
  lstunused->setMinimumHeight(300);
  // Wide enough for every column: the headings lie over them.
  int width = 0;
  // Widths of "200,100,30" add up to 330, and the 30 added below makes 360. std::atoi gives 0 for
  // a part that is not a number.
  for (const std::string& w : commaParts(look.widths)) width += std::atoi(w.c_str());
  lstunused->setMinimumWidth(width + 30);
  box->addWidget(lstunused, 1);
  auto* buttons = new QHBoxLayout;
  cmddelete = new controls::btn(this, "cmddelete", QString::fromStdString(look.deleteCaption));
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addStretch(1);
  buttons->addWidget(cmddelete);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  cmddelete->setEnabled(false);
  connect(cmdprocess, &QPushButton::clicked, this, [this] { process(); });
  connect(cmddelete, &QPushButton::clicked, this, [this] { removeTicked(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setTabOrder(cmdprocess, lstunused->list1);
  setTabOrder(lstunused->list1, cmddelete);
  setTabOrder(cmddelete, cmdexit);
  // Key presses go to the list while it has the focus, so Space and Esc have to be caught there
  // before the list handles them.
  lstunused->list1->installEventFilter(this);
  lstunused->start();
  // Draws the empty list and leaves the delete button disabled. fill() calls neither scan nor
  // remove, which matters here because a subclass's overrides cannot be reached from this
  // constructor.
  fill(-1);
  cmdprocess->setFocus();
}

bool UnusedList::allowed() {
  return data::getrights(shell_.session, shell_.company.usercd, "spcact", "1");
}

bool UnusedList::process() {
  if (!allowed()) return false;
  // Both buttons are off during the scan because the hooks process events: a click could otherwise
  // start a second scan or a delete inside the first.
  cmddelete->setEnabled(false);
  cmdprocess->setEnabled(false);
  processing_ = true;
  stopAsked_ = false;
  pu::UnusedScanHooks hooks;
  hooks.progress = [this](const std::string& code) {
    lblprogress->setText(QString::fromStdString("Processing ... " + code));
    // Lets Esc reach the screen while the scan runs.
    QApplication::processEvents();
  };
  hooks.stopRequested = [this] {
    QApplication::processEvents();
    const bool asked = stopAsked_;
    // Reading the request clears it, so one Esc is reported once and a scan that goes on is not
    // stopped again by the same key press.
    stopAsked_ = false;
    return asked;
  };
  cells_ = scan(hooks);
  processing_ = false;
  cmdprocess->setEnabled(true);
  lblprogress->setText(".");
  // Has to come before fill(), which reads ticks_ at each index of cells_.
  ticks_.assign(cells_.size(), true);
  fill(cells_.empty() ? -1 : 0);
  return true;
}

// Rebuilds the whole list from cells_ and ticks_, then selects `current`; -1 or a row past the end
// selects nothing.
void UnusedList::fill(int current) {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    std::vector<std::string> row = cells_[i];
    row.push_back(ticks_[i] ? "#" : "");
    rows.push_back(std::move(row));
  }
  controls::fillTextRows(lstunused, commaParts(look_.headings), look_.widths, rows);
  if (current >= 0 && current < rowCount()) lstunused->list1->setCurrentRowIndex(current);
  cmddelete->setEnabled(std::find(ticks_.begin(), ticks_.end(), true) != ticks_.end());
}

void UnusedList::toggleCurrent() {
  const int row = lstunused->list1->currentRowIndex();
  if (row < 0 || row >= rowCount()) return;
  ticks_[static_cast<std::size_t>(row)] = !ticks_[static_cast<std::size_t>(row)];
  // The redraw replaces the rows, so the current row is passed along to stay selected for the next
  // Space.
  fill(row);
}

bool UnusedList::removeTicked() {
  if (std::find(ticks_.begin(), ticks_.end(), true) == ticks_.end()) return false;
  if (!allowed()) return false;
  if (shell_.session.ui().message(look_.question, "ORV::Alert", MsgIcon::Exclamation, MsgButtons::YesNo, 2) !=
      MsgAnswer::Yes)
    return false;
  // The ticks refer to rows by their position in the last scan, so the subclass must still hold
  // its own results in that order.
  deletion_ = remove(ticks_);
  std::string text = "Process Completed .......";
  if (!deletion_.kept.empty()) {
    // A master another seat used since the list was made stays.
    text += "\nKept, now in use:";
    for (const std::string& kept : deletion_.kept) text += "\n" + kept;
  }
  shell_.session.ui().message(text, "ORV::Info", MsgIcon::Information);
  leave();
  return true;
}

void UnusedList::keyPressEvent(QKeyEvent* event) {
  // Esc is kept from the base class during a scan, so it only asks for a stop and is not handled
  // as a key of the dialog.
  if (processing_ && event->key() == Qt::Key_Escape) {
    stopAsked_ = true;
    return;
  }
  controls::ExitOnlyDialog::keyPressEvent(event);
}

bool UnusedList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstunused->list1 && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    toggleCurrent();
    return true;
  }
  // The same rule for an Esc pressed while the list has the focus; returning true ends the event
  // here.
  if (processing_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    stopAsked_ = true;
    return true;
  }
  return controls::ExitOnlyDialog::eventFilter(watched, event);
}

}  // namespace orv::forms::util

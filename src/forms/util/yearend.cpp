/*
 * Collects the year-end date and the new data folder, asks for confirmation and hands the work to
 * `pa::fbsepyr`; no ledger figure is computed here. The constructor fills in proposals from the
 * open company, and proceed() checks them in order, runs the year end and keeps the outcome in
 * `result_`. openyearend() reads that outcome after the modal loop ends. Two free functions serve
 * the screen: proposedNewPath() derives the folder prefix and yearEndNote() words the closing
 * message.
 */
#include "forms/util/yearend.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "forms/masters/master_list.h"
#include "engine/text.h"
#include "lib/date.h"

#include <filesystem>

namespace orv::forms::util {

namespace pa = programs::accounts;

yearend::yearend(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "YEAREND.SCX") {
  setObjectName("yearend");
  ctx_.attach(this);
  setWindowTitle("Year End Process");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  txtfrom = new controls::txt(this, "txtfrom", controls::txt::Kind::Date);
  txtto = new controls::txt(this, "txtto", controls::txt::Kind::Date);
  txtpath = new controls::txt(this, "txtpath");
  txtpath->setMaxLength(100);
  const Date start = Date::fromStored(shell.company.dtbegfyr);
  txtfrom->setValue(engine::Value::date(shell.company.dtbegfyr));
  txtfrom->setReadOnly(true);
  txtfrom->setFocusPolicy(Qt::NoFocus);
  // The proposed end is 31 March of the calendar year after the start: a year beginning on 1 April
  // 2023 gets 31 March 2024. Unlike the starting date, it can be edited.
  txtto->setValue(engine::Value::date(Date(start.year() + 1, 3, 31).stored()));
  txtpath->setText(QString::fromStdString(proposedNewPath(shell)));
  form->addRow(new controls::lbl(this, "lblfrom", "Financial Year Starting Date"), txtfrom);
  form->addRow(new controls::lbl(this, "lblto", "Financial Year Ending Date"), txtto);
  box->addLayout(form);
  box->addWidget(new controls::lbl(this, "lblbackup", "Please Be Sure to Take Backup Before Proceeding Year End"));
  auto* pathForm = new QFormLayout;
  pathForm->addRow(new controls::lbl(this, "lblpath", "New Year Path"), txtpath);
  box->addLayout(pathForm);
  box->addWidget(new controls::lbl(this, "lblexample", "example : " + QString::fromStdString(proposedNewPath(shell)) +
                                                           "dx12, " + QString::fromStdString(proposedNewPath(shell)) +
                                                           "mp13"));
  box->addStretch();
  auto* buttons = new QHBoxLayout;
  cmdok = new controls::btn(this, "cmdok", "&Continure");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addStretch();
  buttons->addWidget(cmdok);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  connect(cmdok, &QPushButton::clicked, this, [this] { proceed(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  setTabOrder(txtto, txtpath);
  setTabOrder(txtpath, cmdok);
  setTabOrder(cmdok, cmdexit);
  resize(560, 240);
  txtto->setFocus();
}

// A false return before fbsepyr() leaves the dialog open for correction or another try. Once
// fbsepyr() has returned, the dialog closes whatever the outcome, so a false return then means the
// run did not finish.
bool yearend::proceed() {
  Ui& ui = shell_.session.ui();
  if (!txtto->valid()) return false;
  const std::string path(engine::trim(txtpath->value().asText()));
  // newPathRule() returns the text of the broken rule, and an empty string when the path is
  // acceptable. The path is trimmed first, and the trimmed form is what the year end receives.
  if (const std::string rule = pa::newPathRule(path); !rule.empty()) {
    ui.message(rule, "Error", MsgIcon::Stop, MsgButtons::Ok);
    txtpath->setFocus();
    return false;
  }
  if (ui.message("Please be sure to Close this Application on other Computers to perform processing Year End !!\n"
                 "'Ok' to proceed 'Cancel' to return back",
                 "ORV::Confirmation", MsgIcon::Question, MsgButtons::OkCancel, 2) != MsgAnswer::Ok)
    return false;
  result_ = pa::fbsepyr(shell_.session, {txtto->value().asText(), path, {}, "yend"});
  if (result_.done) ui.message(yearEndNote(result_), "ORV", MsgIcon::Information, MsgButtons::Ok);
  // Accepted here means only that the run was attempted; `result_.done` tells whether it
  // completed.
  accept();
  return result_.done;
}

std::string proposedNewPath(const Shell& shell) {
  namespace fs = std::filesystem;
  const std::string install = shell.session.globals().installFolder.empty() ? "." : shell.session.globals().installFolder;
  std::error_code ec;
  fs::path open = shell.company.folder;
  while (!open.has_filename() && open.has_relative_path()) open = open.parent_path();
  // A trailing separator has been stripped by now, since otherwise parent_path() would give the
  // company folder itself and not the folder above it. For "/orv/data/dx11/" the parent is
  // "/orv/data".
  const fs::path parent = fs::weakly_canonical(open, ec).parent_path();
  const fs::path root = fs::weakly_canonical(install, ec);
  // lexically_relative() compares path text only, so both sides are made canonical first. With the
  // installation at "/orv" and the parent at "/orv/data" it gives "data", returned as "./data/".
  fs::path relative = parent.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") return "";
  // The company folder lies directly in the installation folder; without this case the result
  // would be "././".
  if (relative == ".") return "./";
  return "./" + relative.generic_string() + "/";
}

// Builds the note from the parts that apply: a zero result, opening stock or opening difference
// adds no paragraph.
std::string yearEndNote(const pa::YearEndResult& r) {
  std::string note = "The new financial year " + c8toc(r.newStart) + " - " + c8toc(r.newEnd) + " is in " +
                     r.newFolder + "; the year as it was before is kept in " + r.backupFolder + ".";
  // The sign is dropped from the figure and told by the suffix, so a debit of 1500 rupees reads
  // "1500.00 Dr".
  auto side = [](const Amount& a) { return a.magnitude().text() + (a.debit() ? " Dr" : " Cr"); };
  if (!r.yearResult.isZero()) {
    // A debit result is a loss and a credit result a profit.
    const std::string result = (r.yearResult.debit() ? "loss " : "profit ") + side(r.yearResult);
    if (!r.capitalAccount.empty())
      note += "\n\nThe year's " + result + " (trading and profit and loss accounts) is carried to the capital account " +
              r.capitalAccount + " " + r.capitalName + ".";
    else
      note += "\n\nThe year's " + result +
              " (trading and profit and loss accounts) is carried nowhere: no account stands under a capital "
              "schedule. Take it to the capital account.";
  }
  if (!r.openingStock.isZero())
    note += "\n\nThe closing stock, " + side(r.openingStock) + ", opens the new year on the opening-stock accounts.";
  // The wording depends on the cause: with no capital account and a non-zero result, that
  // uncarried result is part of the difference; otherwise only the old trial balance's own
  // difference remains.
  if (!r.openingDifference.isZero())
    note += "\n\nThe new year's opening balances differ by " + side(r.openingDifference) +
            (r.capitalAccount.empty() && !r.yearResult.isZero()
                 ? ": the year's result carried nowhere, with any difference of the old year's trial balance."
                 : ": the difference the old year's trial balance had as on the year-end date.");
  note += "\n\nOpen the company again to go on working.";
  return note;
}

void yearend::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F12 && (event->modifiers() & Qt::ControlModifier)) {
    txtfrom->setReadOnly(true);
    txtto->setFocus();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool openyearend(Shell& shell) {
  yearend screen(shell);
  masters::runModal(shell.session, screen);
  // Asks the stored result and not the dialog code, because proceed() accepts the dialog after an
  // unfinished run as well. This done() takes no argument and is not QDialog::done(int).
  return screen.done();
}

}  // namespace orv::forms::util

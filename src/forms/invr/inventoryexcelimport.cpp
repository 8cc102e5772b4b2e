/*
 * Lets the user pick one Excel file and runs the count import on it. choose() stores the path in
 * xlsFile1 and enables Import; runImport() hands that path to importCountSheet, shows the rows as
 * they are reported and turns the outcome into a message. The stored path and the enabled state of
 * Import change together, so the button is live only while a file is held.
 */
#include "forms/invr/inventoryexcelimport.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>

#include "forms/masters/master_list.h"

namespace orv::forms::invr {

namespace ps = programs::stock;

inventoryexcelimport::inventoryexcelimport(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "INVENTORYEXCELIMPORT.SCX") {
  setObjectName("inventoryexcelimport");
  ctx_.attach(this);
  setWindowTitle("Import Items From Excel");
  setModal(true);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lblpath", "Path of Excel File"), 0, 0);
  txtpath = new controls::txt(this, "txtpath");
  txtpath->setReadOnly(true);
  txtpath->setMinimumWidth(480);
  g->addWidget(txtpath, 0, 1);
  cmdselect = new controls::btn(this, "cmdselect", "...");
  cmdselect->setAutoDefault(true);
  g->addWidget(cmdselect, 0, 2);
  lblprogress = new controls::lbl(this, "lblprogress", "");
  lblprogress->hide();
  g->addWidget(lblprogress, 1, 0, 1, 3);
  cmdimport = new controls::btn(this, "cmdimport", "Import");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  cmdimport->setAutoDefault(true);
  cmdexit->setAutoDefault(true);
  cmdimport->setEnabled(false);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cmdimport);
  row->addWidget(cmdexit);
  g->addLayout(row, 2, 0, 1, 3);
  connect(cmdselect, &QPushButton::clicked, this, [this] { choose(); });
  connect(cmdimport, &QPushButton::clicked, this, [this] { runImport(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  cmdselect->setFocus();
}

void inventoryexcelimport::choose() {
  FileChoice choice;
  choice.title = "Select Excel File";
  choice.extensions = {"xls", "xlsx"};
  const std::optional<std::string> file = shell_.session.ui().chooseFile(choice);
  // A cancelled dialog also drops a file chosen earlier, so path, text box and button go back to
  // their opening state together.
  if (!file || file->empty()) {
    shell_.session.ui().message(ps::kNoFileSelected, "ORV::Error", MsgIcon::Stop);
    xlsFile1.clear();
    txtpath->clear();
    cmdimport->setEnabled(false);
    return;
  }
  xlsFile1 = *file;
  // The box gets a display form of the path; the import works from xlsFile1 itself.
  txtpath->setText(QString::fromStdString(ps::shownPath(xlsFile1)));
  cmdimport->setEnabled(true);
  cmdimport->setFocus();
}

ps::CountImport inventoryexcelimport::runImport() {
  Ui& ui = shell_.session.ui();
  // Guards direct callers, since the button is disabled without a file; they get a default-made
  // result and no message.
  if (xlsFile1.empty()) return {};
  lblprogress->show();
  const ps::CountImport run = ps::importCountSheet(shell_.session, xlsFile1, [this](const ps::CountRow& r) {
    lblprogress->setText(QString::fromStdString(r.icode + "..." + r.name));
    // Lets the label repaint during the import while key presses and clicks wait, so neither
    // Import nor Exit can be pressed halfway through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  lblprogress->hide();
  switch (run.outcome) {
    // This outcome and NotReadable return before leave(), so the screen stays open with the path
    // kept and Import can be pressed again.
    case ps::CountOutcome::InUse: ui.message(ps::kCountSheetInUse, "ORV::Error", MsgIcon::Stop); return run;
    case ps::CountOutcome::NotReadable: ui.message(run.reason, "ORV::Error", MsgIcon::Stop); return run;
    case ps::CountOutcome::NoneTaken: ui.message(ps::kCantUpload, "ORV::Error", MsgIcon::Stop); break;
    case ps::CountOutcome::Uploaded:
      ui.message(ps::kUploadCompleted, "ORV::Info", MsgIcon::None);
      // The second message appears only when the marked sheet has another path than the chosen
      // file.
      if (run.marked != std::filesystem::path(xlsFile1))
        ui.message("The marked sheet is " + run.marked.string(), "ORV::Info", MsgIcon::Information);
      break;
  }
  leave();
  return run;
}

void openinventoryexcelimport(Shell& shell) {
  inventoryexcelimport screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr

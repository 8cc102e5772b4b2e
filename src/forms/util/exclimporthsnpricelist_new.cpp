/*
 * Loads an Excel workbook, lets the user match its headings to four fields and runs one of two
 * imports on it. loadWorkbook fills book_ and the combo boxes; runImport hands book_ and the
 * chosen columns to the import and shows its report. setLoaded ties the two together: until a load
 * succeeds the boxes are empty and the import buttons disabled. The screen resets nothing after a
 * run, so the other import can follow with the same choice.
 */
#include "forms/util/exclimporthsnpricelist_new.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>

#include "forms/masters/master_list.h"
#include "programs/stock/inventory_import.h"

namespace orv::forms::util {

namespace pu = programs::util;

exclimporthsnpricelist_new::exclimporthsnpricelist_new(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "EXCLIMPORTHSNPRICELIST_NEW.SCX") {
  setObjectName("exclimporthsnpricelist_new");
  ctx_.attach(this);
  setWindowTitle("Import Items From Excel");
  setModal(true);
  // The flags are changed while the dialog is still hidden, because Qt hides a visible window when
  // its flags change.
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lblpath", "Path of Excel File"), 0, 0);
  txtpath = new controls::txt(this, "txtpath");
  txtpath->setReadOnly(true);
  txtpath->setFocusPolicy(Qt::NoFocus);
  txtpath->setMinimumWidth(480);
  g->addWidget(txtpath, 0, 1, 1, 2);
  cmdload = new controls::btn(this, "cmdload", "&Load Excel File");
  g->addWidget(cmdload, 0, 3);
  // Builds one label and its box on a grid row and returns the box. The object names come from the
  // given name, so "partno" gives lblpartno and cmbpartno.
  auto column = [&](int row, const char* name, const char* caption) {
    g->addWidget(new controls::lbl(this, QString("lbl") + name, caption), row, 0);
    auto* box = new QComboBox(this);
    box->setObjectName(QString("cmb") + name);
    box->setEditable(false);
    box->setMinimumWidth(240);
    g->addWidget(box, row, 1);
    return box;
  };
  cmbpartno = column(1, "partno", "Part No");
  cmbhsn = column(2, "hsn", "HSN Code");
  cmbgst = column(3, "gst", "GST Category");
  cmbmrp = column(4, "mrp", "M.R.P.");
  txtprogress = new controls::txt(this, "txtprogress");
  txtprogress->setReadOnly(true);
  txtprogress->setFocusPolicy(Qt::NoFocus);
  g->addWidget(txtprogress, 5, 0, 1, 4);
  cmdhsnimport = new controls::btn(this, "cmdhsnimport", "HSN Import");
  cmdpricelist = new controls::btn(this, "cmdpricelist", "Only Price List");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (controls::btn* b : {cmdhsnimport, cmdpricelist, cmdexit}) {
    // With autoDefault on, Enter presses the button that has the focus.
    b->setAutoDefault(true);
    row->addWidget(b);
  }
  cmdload->setAutoDefault(true);
  g->addLayout(row, 6, 0, 1, 4);
  connect(cmdload, &QPushButton::clicked, this, [this] { loadWorkbook(); });
  connect(cmdhsnimport, &QPushButton::clicked, this, [this] { runImport(pu::HsnRunKind::Hsn); });
  connect(cmdpricelist, &QPushButton::clicked, this, [this] { runImport(pu::HsnRunKind::PriceList); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setTabOrder(cmdload, cmbpartno);
  setTabOrder(cmbpartno, cmbhsn);
  setTabOrder(cmbhsn, cmbgst);
  setTabOrder(cmbgst, cmbmrp);
  setTabOrder(cmbmrp, cmdhsnimport);
  setTabOrder(cmdhsnimport, cmdpricelist);
  setTabOrder(cmdpricelist, cmdexit);
  // Comes after the widgets are built, because setLoaded reaches for the four boxes and both
  // import buttons.
  setLoaded(false);
  cmdload->setFocus();
}

// Switches the controls that need a workbook. Going to false also empties the boxes; otherwise the
// next load would add its headings below the old ones.
void exclimporthsnpricelist_new::setLoaded(bool loaded) {
  for (QWidget* w : std::initializer_list<QWidget*>{cmbpartno, cmbhsn, cmbgst, cmbmrp, cmdhsnimport, cmdpricelist})
    w->setEnabled(loaded);
  if (loaded) return;
  for (QComboBox* box : {cmbpartno, cmbhsn, cmbgst, cmbmrp}) box->clear();
}

bool exclimporthsnpricelist_new::loadWorkbook() {
  Ui& ui = shell_.session.ui();
  FileChoice choice;
  choice.title = "Select Excel File";
  choice.extensions = {"xls", "xlsx"};
  const std::optional<std::string> file = ui.chooseFile(choice);
  // A cancelled choice returns before setLoaded(false), so a workbook loaded earlier stays usable
  // with its columns still chosen.
  if (!file || file->empty()) {
    ui.message(programs::stock::kNoFileSelected, "ORV::Error", MsgIcon::Stop);
    return false;
  }
  // From here the earlier workbook is given up: if the new file fails, the imports stay disabled
  // although txtpath already shows the new path.
  setLoaded(false);
  xlsFile1 = *file;
  txtpath->setText(QString::fromStdString(programs::stock::shownPath(xlsFile1)));
  book_ = pu::HsnWorkbook::load(xlsFile1, std::filesystem::path(shell_.session.globals().installFolder) / "excel");
  // Each outcome other than Loaded returns from inside the switch, so the boxes below are filled
  // only from a loaded workbook.
  switch (book_.outcome) {
    case pu::HsnWorkbook::Outcome::Loaded: break;
    case pu::HsnWorkbook::Outcome::InUse:
    case pu::HsnWorkbook::Outcome::NotReadable:
      // A damaged, encrypted or oversized file says what the unreadable one
      // says; the reason follows for the user to act on.
      ui.message(std::string(programs::stock::kCountSheetInUse) +
                     (book_.reason.empty() ? std::string() : "\n\n" + book_.reason),
                 "ORV::Error", MsgIcon::Stop);
      return false;
    case pu::HsnWorkbook::Outcome::NoSheet:
      ui.message("No sheet named Sheet1 in " + xlsFile1, "ORV::Error", MsgIcon::Stop);
      return false;
    case pu::HsnWorkbook::Outcome::NoData: ui.message(pu::kHsnNoData, "ORV:Error", MsgIcon::Stop); return false;
  }
  for (QComboBox* box : {cmbpartno, cmbhsn, cmbgst, cmbmrp}) {
    box->addItem(QString());  // none chosen yet
    for (const std::string& h : book_.headings) box->addItem(QString::fromStdString(h));
    box->setCurrentIndex(0);
  }
  setLoaded(true);
  cmbpartno->setFocus();
  return true;
}

// With the headings Code, HSN and Rate, choosing HSN gives 2, the second column counted from 1. A
// box left on its blank entry gives 0, and before a load the empty boxes give -1.
pu::HsnColumns exclimporthsnpricelist_new::chosenColumns() const {
  // Entry n (after the blank first entry) stands for column n.
  return {cmbpartno->currentIndex(), cmbhsn->currentIndex(), cmbgst->currentIndex(), cmbmrp->currentIndex()};
}

pu::HsnRun exclimporthsnpricelist_new::runImport(pu::HsnRunKind kind) {
  Ui& ui = shell_.session.ui();
  // The progress field repaints during the run, but user input is held back, so a click cannot
  // start a second import or leave the screen while this one is under way.
  const pu::HsnRun run = pu::runHsnImport(shell_.session, book_, chosenColumns(), kind, [this](const std::string& p) {
    txtprogress->setText(QString::fromStdString(p));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  if (run.refused) {
    // The rights check has said so itself.
    if (run.refusal != "You are not authorized") ui.message(run.refusal, "ORV::Error", MsgIcon::Stop);
    return run;
  }
  ui.message(pu::hsnRunReport(run), "ORVAlert", MsgIcon::Information);
  // The path is empty when there is no marked copy to show. The report comes first, so the user
  // reads the outcome before the document opens.
  if (!run.marked.empty()) ui.openDocument(run.marked.string());
  return run;
}

void openexclimporthsnpricelist_new(Shell& shell) {
  exclimporthsnpricelist_new screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util

/*
 * Lists one share's movements between two dates and exports them to a workbook. The constructor
 * loads the shares once into shares_; show() turns the picked row back into a share by its code,
 * keeps it in shown_ with its ledger in rows_, and fills the list from them. exportRows() writes
 * from those two fields and not from the controls, so a share or date changed after Show reaches
 * the workbook only when Show runs again.
 */
#include "forms/shares/s_stklgr.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::shares {

namespace ps = programs::shares;
using engine::Value;

// The signals stay blocked while the list is rebuilt, so no handler runs on a half-filled list. A
// negative width pads on the right: a 4-letter name gets 21 spaces and then the two of the
// pattern. Longer names are not cut, so they push the later columns along.
void fillShareList(QComboBox* list, const std::vector<ps::ShareChoice>& shares, bool listed) {
  const QSignalBlocker block(list);
  list->clear();
  for (const ps::ShareChoice& s : shares) {
    QString shown = QString("%1  ").arg(QString::fromStdString(s.name), -25);
    if (listed) shown += QString("%1  ").arg(QString::fromStdString(s.listedin), -10);
    list->addItem(shown + QString("%1").arg(static_cast<long long>(s.qty), 12), QString::fromStdString(s.code));
  }
  if (list->count() > 0) list->setCurrentIndex(0);
}

ShareReportScreen::ShareReportScreen(Shell& shell, const char* name, const char* screenFile)
    : shell_(shell), ctx_(shell.session, shell.company, screenFile), xmlobj_(shell.session, shell.company) {
  setObjectName(name);
  ctx_.attach(this);
  setModal(true);
}

// Looks the share up by the code stored with the row, so the order of shares_ need not match the
// list. With no row chosen the code is an empty string, and without a match a default ShareChoice
// comes back.
ps::ShareChoice ShareReportScreen::chosen(const QComboBox* list) const {
  const std::string code = list->currentData().toString().toStdString();
  for (const ps::ShareChoice& s : shares_)
    if (s.code == code) return s;
  return {};
}

s_stklgr::s_stklgr(Shell& shell) : ShareReportScreen(shell, "s_stklgr", "S_STKLGR.SCX") {
  setWindowTitle("Stock Ledger");
  auto* outer = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(new controls::lbl(this, "lblshare", "Select Share"), 0, 0);
  cboshare = new QComboBox(this);
  cboshare->setObjectName("cboshare");
  cboshare->setMinimumWidth(380);
  g->addWidget(cboshare, 0, 1, 1, 3);
  g->addWidget(new controls::lbl(this, "lblfrom", "Date From"), 1, 0);
  txtfrom = new controls::txt(this, "txtfrom", controls::txt::Kind::Date);
  txtfrom->setMaximumWidth(110);
  txtfrom->setValue(Value::date(shell.company.dtbegfyr));
  g->addWidget(txtfrom, 1, 1);
  g->addWidget(new controls::lbl(this, "lblto", "Date Upto"), 1, 2);
  txtto = new controls::txt(this, "txtto", controls::txt::Kind::Date);
  txtto->setMaximumWidth(110);
  txtto->setValue(Value::date(Date::today().stored()));
  g->addWidget(txtto, 1, 3);
  outer->addLayout(g);
  auto* buttons = new QHBoxLayout;
  cmdshow = new controls::btn(this, "cmdshow", "&Show");
  cmdexport = new controls::btn(this, "cmdexport", "Export to &Excel");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addStretch(1);
  for (controls::btn* b : {cmdshow, cmdexport, cmdexit}) {
    b->setAutoDefault(true);
    buttons->addWidget(b);
  }
  outer->addLayout(buttons);
  // Off until the first Show, since rows_ and shown_ hold nothing before it; exportRows() tests
  // this same state.
  cmdexport->setEnabled(false);
  lbltitle = new QLabel("Stock Ledger of  :", this);
  lbltitle->setObjectName("lbltitle");
  outer->addWidget(lbltitle);
  lstledger = new QTreeWidget(this);
  lstledger->setObjectName("lstledger");
  lstledger->setRootIsDecorated(false);
  lstledger->setHeaderLabels({"Date", "Inv. No", "B", "In", "Out", "Bal", "Rate", "Party Name", "Demat A/c"});
  // One width for each of the nine headings above; a column added there also needs a width and a
  // higher loop bound here.
  const int widths[] = {80, 80, 24, 70, 70, 70, 70, 160, 110};
  for (int c = 0; c < 9; ++c) lstledger->setColumnWidth(c, widths[c]);
  lstledger->setMinimumHeight(260);
  outer->addWidget(lstledger, 1);
  connect(cmdshow, &QPushButton::clicked, this, [this] { show(); });
  connect(cmdexport, &QPushButton::clicked, this, [this] { exportRows(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  shares_ = ps::shareChoices(shell.session, false);
  fillShareList(cboshare, shares_, true);
  setMinimumSize(760, 480);
  cboshare->setFocus();
}

// Hides QWidget::show(): called on an s_stklgr it fills the ledger and does not open the window. A
// missing date returns before anything is touched, so the last ledger stays listed and exportable.
bool s_stklgr::show() {
  const Date from = Date::fromStored(txtfrom->value().asText()), to = Date::fromStored(txtto->value().asText());
  if (from.empty()) {
    txtfrom->setFocus();
    return false;
  }
  if (to.empty()) {
    txtto->setFocus();
    return false;
  }
  shown_ = chosen(cboshare);
  rows_ = ps::stockLedger(shell_.session, shown_.code, from.stored(), to.stored());
  lstledger->clear();
  for (const ps::StockLedgerRow& r : rows_) {
    // Passing the tree as parent appends the item and makes the tree its owner, so clear() also
    // frees the rows of the previous Show.
    auto* item = new QTreeWidgetItem(
        lstledger, {QString::fromStdString(r.showdate), QString::fromStdString(r.bn), QString::fromStdString(r.type),
                    QString::fromStdString(r.qtyin), QString::fromStdString(r.qtyout), QString::fromStdString(r.bal),
                    QString::fromStdString(r.rate.rounded(2).text()), QString::fromStdString(r.name),
                    QString::fromStdString(r.dematac)});
    // Columns 3 to 6 are In, Out, Bal and Rate, the figures.
    for (int c = 3; c < 7; ++c) item->setTextAlignment(c, Qt::AlignRight);
  }
  lbltitle->setText(QString::fromStdString(ps::ledgerTitle(shown_)));
  cmdexport->setEnabled(true);
  // Starts on the second row when there are two or more, else on the first; with no rows
  // topLevelItem(0) is null and nothing is current.
  lstledger->setCurrentItem(lstledger->topLevelItem(rows_.size() > 1 ? 1 : 0));
  lstledger->setFocus();
  return true;
}

std::string s_stklgr::exportRows() {
  // The method is public, so it can be called without the button; before a first Show it returns
  // an empty file name and writes nothing.
  if (!cmdexport->isEnabled()) return {};
  ps::writeStockLedger(xmlobj_, shown_, rows_);
  return xmlobj_.xmlshow();
}

void opens_stklgr(Shell& shell) {
  s_stklgr screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::shares

/*
 * Lists the logged rate changes between two dates in a read-only grid on a modal screen. The
 * constructor builds the date fields, the grid and the buttons, then calls showLog once, so the
 * screen opens with today's changes. After that the Show button calls showLog, which replaces the
 * kept rows with a new query's result and refills the grid from them.
 */
#include "forms/invr/rptratelog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>

#include "controls/lbl.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::invr {

namespace pr = programs::registers;
using engine::Value;

rptratelog::rptratelog(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "RPTRATELOG.SCX") {
  setObjectName("rptratelog");
  ctx_.attach(this);
  setWindowTitle("Invoice Edit Rate Log");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lblfrom", "Date From"), 0, 0);
  txtfrom = new controls::txt(this, "txtfrom", controls::txt::Kind::Date);
  txtfrom->setValue(Value::date(Date::today().stored()));
  txtfrom->setFixedWidth(110);
  g->addWidget(txtfrom, 0, 1);
  g->addWidget(new controls::lbl(this, "lblto", "To"), 0, 2);
  txtto = new controls::txt(this, "txtto", controls::txt::Kind::Date);
  txtto->setValue(Value::date(Date::today().stored()));
  txtto->setFixedWidth(110);
  g->addWidget(txtto, 0, 3);
  cmdshow = new controls::btn(this, "cmdshow", "&Show");
  cmdshow->setAutoDefault(true);
  g->addWidget(cmdshow, 0, 4);
  grid = new controls::mygrid(this, "grid");
  const auto& headings = pr::rateLogHeadings();
  grid->setColumnCount(static_cast<int>(headings.size()));
  QStringList labels;
  for (const std::string& h : headings) labels << QString::fromStdString(h);
  grid->setHorizontalHeaderLabels(labels);
  // One width per column. The headings set the column count, while this array and the cells in
  // showLog hold nine entries each, so the three have to change together.
  const int widths[] = {130, 80, 80, 80, 80, 220, 140, 90, 160};
  for (int i = 0; i < grid->columnCount(); ++i) grid->setColumnWidth(i, widths[i]);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->horizontalHeader()->setSectionsMovable(false);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid->setMinimumSize(900, 420);
  g->addWidget(grid, 1, 0, 1, 6);
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  cmdexit->setAutoDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cmdexit);
  g->addLayout(row, 2, 0, 1, 6);
  // Column 5 holds nothing in the top row, so it takes the spare width and the date fields and
  // Show stay together on the left.
  g->setColumnStretch(5, 1);
  connect(cmdshow, &QPushButton::clicked, this, [this] { showLog(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  showLog();
  txtfrom->setFocus();
}

void rptratelog::showLog() {
  // Both dates pass through Date and back, so the query gets them in the stored form the
  // constructor also uses to fill the fields.
  const std::string from = Date::fromStored(txtfrom->value().asText()).stored();
  const std::string to = Date::fromStored(txtto->value().asText()).stored();
  rows_ = pr::rateLog(shell_.session, from, to);
  // A smaller count drops the surplus rows with their items, and an empty result leaves only the
  // headings.
  grid->setRowCount(static_cast<int>(rows_.size()));
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    const pr::RateLogRow& r = rows_[static_cast<std::size_t>(i)];
    const std::string cells[] = {r.date, r.billNo, r.billDate, r.oldRate, r.newRate, r.product, r.book, r.user, r.party};
    // The grid owns each item and deletes the one it replaces, so repeated queries pile nothing
    // up.
    for (int c = 0; c < 9; ++c) grid->setItem(i, c, new QTableWidgetItem(QString::fromStdString(cells[c])));
  }
}

void openrptratelog(Shell& shell) {
  rptratelog screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr

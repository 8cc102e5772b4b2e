/*
 * Asks for an account, a period and monthly or daily detail, then prints that account's ledger
 * summary. The drop-down's rows come from ledgerSummaryAccounts(), and printSummary() calls it
 * again to find the chosen code before handing the account to ledgerSummaryPrint(). The report is
 * collected in `xmlobj_` and shown when that call succeeds. listRefreshed() keeps the Print button
 * in step with whether the list has rows.
 */
#include "forms/accr/lgrsum.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTimer>

#include "controls/lbl.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/ledger_summary.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;
using engine::Field;
using engine::Value;

lgrsum::lgrsum(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "LGRSUM.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("lgrsum");
  ctx_.attach(this);
  setWindowTitle("Ledger Summary");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new controls::lbl(this, "lblcaption", "Ledger Summary"), 0, 0, 1, 4);
  grid->addWidget(new controls::lbl(this, "lblaccount", "Select A/c"), 1, 0);
  lgrmassele = new controls::dropdownlst(this, "lgrmassele");
  // Each call builds a new cursor and passes its ownership to the caller, set on its first row.
  lgrmassele->source = [](Session& s) {
    auto out = std::make_unique<engine::Cursor>(std::vector<Field>{{"name", 'C', 30, 0}, {"add1", 'C', 30, 0},
                                                                    {"city", 'C', 20, 0}, {"code", 'C', 6, 0},
                                                                    {"f_msch", 'C', 3, 0}},
                                                "lgrmassele");
    for (const pa::SummaryAccount& a : pa::ledgerSummaryAccounts(s))
      out->appendRecord({{"name", Value(a.name)}, {"add1", Value(a.add1)}, {"city", Value(a.city)},
                         {"code", Value(a.code)}, {"f_msch", Value(a.schedule)}});
    out->goTop();
    return out;
  };
  lgrmassele->ialias = "clgrmassele";
  // Three columns with three widths show name, address and city; the code and schedule stay in the
  // cursor as unseen fields.
  lgrmassele->cols = 3;
  lgrmassele->colwidth = "250,250,150";
  lgrmassele->setMinimumWidth(460);
  // The hook runs before the reload: look at the list once it is back.
  lgrmassele->Refresh = [this] { QTimer::singleShot(0, this, [this] { listRefreshed(); }); };
  grid->addWidget(lgrmassele, 1, 1, 1, 3);

  grid->addWidget(new controls::lbl(this, "lblperiod", "Period"), 2, 0);
  auto* holder = new QWidget(this);
  holder->setObjectName("optmonthly");
  auto* line = new QHBoxLayout(holder);
  line->setContentsMargins(0, 0, 0, 0);
  monthly = new QButtonGroup(this);
  int id = 0;
  // The ids start at 1, so Monthly is 1 and Daily is 2; printSummary() tests for 2.
  for (const char* c : {"Monthly", "Daily"}) {
    auto* b = new QRadioButton(c, holder);
    b->setObjectName(QString("option%1").arg(++id));
    monthly->addButton(b, id);
    line->addWidget(b);
  }
  line->addStretch();
  monthly->button(1)->setChecked(true);
  grid->addWidget(holder, 2, 1, 1, 3);

  grid->addWidget(new controls::lbl(this, "lblfrom", "From"), 3, 0);
  dtfrm = new controls::txt(this, "dtfrm", controls::txt::Kind::Date);
  dtfrm->setMaximumWidth(110);
  dtfrm->setValue(Value::date(shell_.company.dtbegfyr));
  grid->addWidget(dtfrm, 3, 1);
  grid->addWidget(new controls::lbl(this, "lblto", "To"), 3, 2);
  dtto = new controls::txt(this, "dtto", controls::txt::Kind::Date);
  dtto->setMaximumWidth(110);
  dtto->setValue(Value::date(shell_.company.dtendfyr));
  grid->addWidget(dtto, 3, 3);

  auto* buttons = new QHBoxLayout;
  cmdprint = new controls::btn(this, "cmdprint", "&Print");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addWidget(cmdprint);
  buttons->addWidget(cmdexit);
  buttons->addStretch();
  grid->addLayout(buttons, 4, 0, 1, 4);
  grid->setColumnStretch(4, 1);
  grid->setRowStretch(5, 1);
  connect(cmdprint, &QPushButton::clicked, this, [this] { printSummary(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });

  // The source and column settings are in place before the list is set going. listRefreshed() is
  // then called directly to give the Print button its first state, as the Refresh hook's own call
  // waits for the event loop; `cmdprint` must exist by now.
  lgrmassele->setSourcetype(3);
  lgrmassele->setSelevalNew();
  listRefreshed();
  setMinimumSize(640, 300);
  lgrmassele->setFocus();
}

void lgrsum::listRefreshed() {
  // A list without a cursor counts as empty, so Print is disabled in both cases.
  engine::Table* list = lgrmassele->cursor();
  cmdprint->setEnabled(list != nullptr && list->recordCount() > 0);
}

void lgrsum::printSummary() {
  const std::string code = lgrmassele->seleval();
  pa::SummaryAccount chosen;
  bool found = false;
  // The accounts are read anew, so one that has left the list since it was filled is not printed.
  // The chosen code is trimmed because its field is six wide: "A12   " matches "A12". `chosen` is
  // a copy, as the returned list ends with the loop.
  for (const pa::SummaryAccount& a : pa::ledgerSummaryAccounts(shell_.session))
    if (a.code == pa::trim(code)) {
      chosen = a;
      found = true;
      break;
    }
  // With no matching account nothing is printed, and the focus goes back to the drop-down.
  if (!found) {
    lgrmassele->setFocus();
    return;
  }
  // The last argument is true for Daily. When the call returns false no report is shown and the
  // user is put back at the account list.
  if (pa::ledgerSummaryPrint(shell_.session, xmlobj_, chosen, dtfrm->value().asText(), dtto->value().asText(),
                             monthly->checkedId() == 2))
    xmlobj_.xmlshow();
  else
    lgrmassele->setFocus();
}

void lgrsum::keyPressEvent(QKeyEvent* event) {
  // Escape ends the dialog with the same accepted result as Exit.
  if (event->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The screen lives on the stack and is destroyed, with its `xmlobj_`, when runModal() returns.
void openlgrsum(Shell& shell) {
  lgrsum screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::accr

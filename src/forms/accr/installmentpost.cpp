/*
 * One dialog does two jobs, chosen by the type string it is built with: "POST" runs the instalment
 * posting, anything else builds the due report and shows it as a workbook. The constructor fills
 * the account list from instalmentAccountRows. action() then takes the ticks and the date, passes
 * both on and keeps the outcome in run_ or report_. Only a completed posting closes the dialog;
 * after a report, a refusal or an empty result it stays open for another try.
 */
#include "forms/accr/installmentpost.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "controls/lbl.h"
#include "engine/text.h"
#include "engine/value.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::accr {

namespace pv = programs::vouchers;
using engine::Field;
using engine::Value;

// Copies the instalment accounts into a new cursor that the caller owns, placed on its first row.
// With `ticks` a tik column stands second, and no value is given for it when the rows are added.
std::unique_ptr<engine::Cursor> instalmentAccountRows(Session& session, const std::string& name, bool ticks) {
  std::vector<Field> fields = {{"name", 'C', 30, 0}};
  if (ticks) fields.push_back({"tik", 'C', 1, 0});
  for (Field f : std::vector<Field>{{"add1", 'C', 30, 0}, {"city", 'C', 20, 0}, {"code", 'C', 6, 0}})
    fields.push_back(f);
  auto out = std::make_unique<engine::Cursor>(fields, name);
  for (const pv::InstalmentAccount& a : pv::instalmentAccounts(session))
    out->appendRecord({{"name", Value(a.name)}, {"add1", Value(a.add1)}, {"city", Value(a.city)},
                       {"code", Value(a.code)}});
  out->goTop();
  return out;
}

installmentpost::installmentpost(Shell& shell, std::string type)
    : shell_(shell),
      type_(std::move(type)),
      ctx_(shell.session, shell.company, "INSTALLMENTPOST.SCX"),
      xmlobj_(shell.session, shell.company) {
  setObjectName("installmentpost");
  ctx_.attach(this);
  setWindowTitle(posting() ? "Installment Posting" : "Due Installment");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  auto* g = new QGridLayout(this);
  auto* caption = new controls::lbl(this, "lblcaption", windowTitle());
  QFont big = caption->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  caption->setFont(big);
  g->addWidget(caption, 0, 0, 1, 2, Qt::AlignHCenter);
  g->addWidget(new controls::lbl(this, "lbldate", "Date"), 1, 0);
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  // Any date: a run or a report as on a day outside the open year is asked for.
  txtdate->datecheck = false;
  txtdate->setMaximumWidth(110);
  txtdate->setValue(Value::date(Date::today().stored()));
  g->addWidget(txtdate, 1, 1, Qt::AlignLeft);
  g->addWidget(new controls::lbl(this, "lblaccount", "Account"), 2, 0, Qt::AlignTop);
  lstaccount = new controls::dropdownlst(this, "lstaccount");
  lstaccount->source = [](Session& s) { return instalmentAccountRows(s, "cinstpostacc", true); };
  lstaccount->ialias = "cinstpostacc";
  lstaccount->cols = 4;
  // The widths follow the first four fields of the cursor built with ticks: name 250, tik 20, add1
  // 200, city 150. A change of field order there has to be made here too.
  lstaccount->colwidth = "250,20,200,150";
  lstaccount->multisele = true;
  lstaccount->tikfile = "mas";
  lstaccount->setMinimumWidth(640);
  lstaccount->setSourcetype(3);
  g->addWidget(lstaccount, 2, 1);
  cmdaction = new controls::btn(this, "cmdaction", posting() ? "&Post" : "&View");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  cmdaction->setAutoDefault(true);
  cmdexit->setAutoDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cmdaction);
  row->addWidget(cmdexit);
  row->addStretch(1);
  g->addLayout(row, 3, 0, 1, 2);
  g->setRowStretch(4, 1);
  // Room below the account list for its rows when it opens.
  setMinimumSize(760, 360);
  connect(cmdaction, &QPushButton::clicked, this, [this] { action(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  txtdate->setFocus();
}

void installmentpost::action() {
  Ui& ui = shell_.session.ui();
  const std::vector<std::string> ticked = lstaccount->tickedCodes();
  if (ticked.empty()) {
    ui.message(pv::kNoAccountTicked, "ORV::Alert", MsgIcon::Stop);
    lstaccount->setFocus();
    return;
  }
  Date asOn = Date::fromStored(engine::trim(txtdate->value().asText()));
  // A blank date counts as today, for the run and the report alike.
  if (asOn.empty()) asOn = Date::today();
  if (posting()) {
    run_ = pv::postInstalments(shell_.session, ticked, asOn.stored());
    if (run_.refused) return;  // the rights check has said why
    // A run that was allowed but did not complete is reported and leaves the dialog open, so the
    // user can start it again.
    if (!run_.completed()) {
      ui.message(pv::notRebuiltText(shell_.session, run_), "ORV::Alert", MsgIcon::Exclamation);
      return;
    }
    ui.wait(pv::kPostingCompleted, 1.5);
    leave();
    return;
  }
  // report_ is set before the outcome is looked at, so lastReport() also tells of a report with
  // nothing outstanding.
  report_ = pv::dueInstalments(shell_.session, ticked, asOn.stored());
  if (report_.outcome == pv::DueOutcome::NoOutstanding) {
    ui.message(pv::kNoOutstanding, "ORV::Alert", MsgIcon::Exclamation);
    txtdate->setFocus();
    return;
  }
  pv::duePrint(xmlobj_, report_);
  xmlobj_.xmlshow();
}

void openinstallmentpost(Shell& shell, const std::string& type) {
  installmentpost screen(shell, type);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::accr

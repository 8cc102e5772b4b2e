/*
 * Asks for a schedule and prints the list of its accounts. The dialog only gathers the choice; the
 * printing is done by printAccountList().
 */
#include "forms/masters/masacc_list.h"

#include <QVBoxLayout>

#include "controls/lbl.h"
#include "engine/query.h"
#include "programs/masters/account_list.h"
#include "programs/masters/accounts.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

masacc_list::masacc_list(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "MASACC_LIST.SCX") {
  setObjectName("masacc_list");
  setWindowTitle("Account List");
  ctx_.attach(this);
  auto* box = new QVBoxLayout(this);
  box->addWidget(new controls::lbl(this, "lblsch", "SELECT Schedule"));
  cmbsch = new controls::dropdownlst(this, "cmbsch");
  cmbsch->source = [](Session& s) {
    // Schedules are offered in name order, whatever order the table is in, each with its code
    // beside the name.
    return engine::query::orderBy(pm::openMaster(s, "sch"), [](const engine::Record& r) { return r.text("name"); },
                                  false, {}, {"name", "code"});
  };
  cmbsch->ialias = "cmasacclistsch";
  cmbsch->setSourcetype(3);
  box->addWidget(cmbsch);
  cmdprint = new controls::btn(this, "cmdprint", "&Print");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  box->addWidget(cmdprint);
  box->addWidget(cmdexit);
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  // Only Exit closes the dialog; Print leaves it open, so several schedules can be printed in
  // turn.
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
}

// The choice is read at each press and passed on unchecked, even when no schedule is chosen.
void masacc_list::print() { pm::printAccountList(shell_.session, shell_.company, cmbsch->seleval()); }

}  // namespace orv::forms::masters

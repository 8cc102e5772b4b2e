/*
 * Shows the service log of one serial unit in a modal screen. The shared state is the pair model_
 * and serial_: the two lists' interchange handlers store a choice through chooseModel or
 * chooseSerial, and both end in showLog, which builds the log from serial_ alone. The serial
 * list's source reads model_, so a new model has to be stored before that list is rebuilt.
 */
#include "forms/invr/srvbchlog.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "controls/lbl.h"
#include "forms/masters/master_list.h"
#include "programs/service/service_reports.h"

namespace orv::forms::invr {

namespace psv = programs::service;
using engine::Value;

namespace {

// A code no model or serial holds: the lists and the log start empty.
constexpr const char* kNoCode = "\x01";

}  // namespace

srvbchlog::srvbchlog(Shell& shell)
    : GodownScreen(shell, "srvbchlog", "SRVBCHLOG.SCX"), model_(kNoCode), serial_(kNoCode) {
  setWindowTitle("ESN/MDN/IMEI wise Log");
  // No title bar and no close box: Exit is the way out.
  setWindowFlag(Qt::FramelessWindowHint);
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lblmodel", "Models"), 0, 0);
  prdlist = productList(this, "prdlist");
  prdlist->setSeleval("");
  g->addWidget(prdlist, 0, 1);
  g->addWidget(new controls::lbl(this, "lblserial", "ESN/MDN/IMEI"), 1, 0);
  bchlist = new controls::dropdownlst(this, "bchlist");
  // Runs whenever the list loads, so it sees the model held at that moment. With kNoCode the
  // cursor still has its three fields but no rows, and no query is made.
  bchlist->source = [this](Session& s) {
    auto c = std::make_unique<engine::Cursor>(
        std::vector<engine::Field>{{"batch", 'C', 30, 0}, {"rsn", 'C', 20, 0}, {"code", 'C', 9, 0}}, "cbchlist");
    if (model_ != kNoCode)
      for (const psv::ModelSerial& m : psv::modelSerials(s, model_))
        c->appendRecord({{"batch", Value(m.batch)}, {"rsn", Value(m.rsn)}, {"code", Value(m.code)}});
    c->goTop();
    return c;
  };
  bchlist->ialias = "cbchlist";
  bchlist->iorder = "batch";
  bchlist->cols = 2;
  bchlist->colwidth = "200,120";
  bchlist->setMinimumWidth(320);
  bchlist->setSourcetype(3);
  bchlist->setSeleval("");
  g->addWidget(bchlist, 1, 1);
  lstlog = new controls::clist(this, "lstlog");
  lstlog->title = "LOG DETAIL";
  lstlog->setColnos(7);
  lstlog->setColwdth("60,70,45,170,170,70,75");
  lstlog->setColhdng("BILL NO, DATE,QTY,PARTY,GOODS OF PARTY,Status,In A/c");
  lstlog->setMinimumSize(680, 300);
  g->addWidget(lstlog, 2, 0, 1, 3);
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  cmdexit->setAutoDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cmdexit);
  g->addLayout(row, 3, 0, 1, 3);
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  // A blank code or the model already held is passed over. Without the second test, coming back to
  // the same model would clear the serial chosen under it.
  prdlist->interchange = [this] {
    const std::string code = prdlist->seleval();
    if (!code.empty() && code != model_) chooseModel(code);
  };
  bchlist->interchange = [this] {
    const std::string code = bchlist->seleval();
    if (!code.empty() && code != serial_) chooseSerial(code);
  };
  lstlog->start();
  showLog();
  prdlist->setFocus();
}

void srvbchlog::chooseModel(const std::string& code) {
  model_ = code;
  // The serial held so far belongs to the previous model. Resetting it before showLog makes the
  // log come out empty.
  serial_ = kNoCode;
  // Setting the source type again reloads the list through its source, which by now reads the new
  // model_.
  bchlist->setSourcetype(3);
  bchlist->setSeleval("");
  showLog();
}

void srvbchlog::chooseSerial(const std::string& code) {
  serial_ = code;
  showLog();
}

void srvbchlog::showLog() {
  // The seven fields stand in the order of the seven headings and widths given to lstlog in the
  // constructor, so a field added or moved here needs the same change there.
  engine::Cursor rows({{"bn", 'C', 6, 0},
                       {"date", 'C', 8, 0},
                       {"qty", 'C', 5, 0},
                       {"party", 'C', 40, 0},
                       {"goods", 'C', 40, 0},
                       {"status", 'C', 10, 0},
                       {"inac", 'C', 10, 0}},
                      "clogdetail");
  if (serial_ != kNoCode)
    for (const psv::ServiceLogRow& r : psv::serialServiceLog(shell_.session, serial_))
      rows.appendRecord({{"bn", Value(r.billNo)},
                         {"date", Value(r.date)},
                         {"qty", Value(r.qty)},
                         {"party", Value(r.party)},
                         {"goods", Value(r.goodsOf)},
                         {"status", Value(r.status)},
                         {"inac", Value(r.inAc)}});
  // Reached with no serial too: setRows then gets an empty cursor, which wipes the rows of the
  // unit shown before.
  rows.goTop();
  lstlog->list1->setRows(rows);
}

void opensrvbchlog(Shell& shell) {
  srvbchlog screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr

/*
 * Shows the packs with their rates and lets the user add, edit or delete them. The buttons and
 * keys go to CodeList, which comes back through runEntry() and deleteRow() for the pack-specific
 * work. rebuild() rereads table "mpack" and refills both the visible rows and codes_, which must
 * stay in the same order because a row number is turned into a code through it.
 */
#include "forms/masters/maspack.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/rights.h"
#include "engine/number.h"
#include "engine/query.h"
#include "forms/masters/maspackadd.h"
#include "programs/masters/packs.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

maspack::maspack(Shell& shell) : CodeList(shell, "packmas"), shell_(shell), ctx_(shell.session, shell.company, "MASPACK.SCX") {
  setObjectName("maspack");
  ctx_.attach(this);
  setWindowTitle("Pack / Size Master");
  list = new controls::clist(this, "lstpacks");
  list->title = "Pack & Rate";
  list->setColnos(2);
  list->setColwdth("250,100");
  list->setColhdng("Name,Rate");
  const ListButtons made = makeListButtons(this, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}});
  cmdadd = made.add;
  cmdedit = made.edit;
  cmddel = made.del;
  cmdexit = made.exit;
  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel("Pack / Size Master", this));
  top->addWidget(list);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : {cmdadd, cmdedit, cmddel, cmdexit}) buttons->addWidget(w);
  top->addLayout(buttons);
  list->start();
  rebuild();
}

void maspack::rebuild() {
  // Taken before codes_ is cleared, so that the same pack can be found again after a changed name
  // has moved it to another row.
  const std::string keep = current();
  auto rows = engine::query::orderBy(pm::requireTable(shell_.session, "mpack"),
                                     [](const engine::Record& r) { return r.text("name"); });
  codes_.clear();
  // The rate column is text, so the list shows it with two decimals as formatted here; a rate that
  // cannot be formatted shows blank.
  engine::Cursor shown({{"name", 'C', 30, 0}, {"rate", 'C', 10, 0}});
  for (rows->goTop(); !rows->eof(); rows->skip()) {
    codes_.push_back(rows->trimmed("code"));
    shown.appendRecord({{"name", rows->trimmed("name")},
                        {"rate", engine::formatNumber(rows->number("rate"), 10, 2).value_or("")}});
  }
  list->list1->setRows(shown);
  const auto at = std::find(codes_.begin(), codes_.end(), keep);
  // With codes 1, 2, 3 and pack 2 selected, deleting it leaves 1, 3; code 2 is not found and row 0
  // is selected. An empty list selects -1, meaning no row.
  setCurrent(at != codes_.end() ? static_cast<int>(at - codes_.begin()) : (codes_.empty() ? -1 : 0));
}

void maspack::setCurrent(int row) { list->list1->setCurrentRowIndex(row); }

void maspack::runEntry(controls::MasterCall& call) {
  runMaspackadd(call);
}

void maspack::deleteRow(const std::string& code) { pm::deletePack(shell_.session, code); }

void maspack::keyPressEvent(QKeyEvent* e) {
  // Keys that the list does not take keep their usual dialog behaviour.
  if (!handleKey(*e)) QDialog::keyPressEvent(e);
}

void openmaspack(Shell& shell) {
  maspack screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters

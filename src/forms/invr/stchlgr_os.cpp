/*
 * Takes a date, ticked agents and three ageing limits, and turns them into a hand-over for the
 * dues screen. The constructor fills in today and 30, 60 and 90 days. On View the boxes are read
 * and passed to prepareChallanOutstanding, which either gives the hand-over or refuses, and after
 * a refusal the input is checked once more to find the box that gets the focus.
 */
#include "forms/invr/stchlgr_os.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <algorithm>

#include "controls/lbl.h"
#include "engine/table_place.h"
#include "forms/invr/stchlgr_os_dueshow.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::invr {

namespace ps = programs::stock;
using engine::Field;
using engine::Value;

namespace {

// The cursor's name has to match the ialias given to agtlist below. Rows come out by name and then
// code, and an agent master that is not open gives an empty list.
std::unique_ptr<engine::Cursor> agentsByName(Session& session) {
  auto out = std::make_unique<engine::Cursor>(
      std::vector<Field>{{"name", 'C', 40, 0}, {"tik", 'C', 1, 0}, {"code", 'C', 6, 0}}, "cagtoslist");
  std::vector<std::pair<std::string, std::string>> rows;
  if (engine::Table* t = session.workspace().byAlias("agt")) {
    // Taken before the loop changes the table's order and record, as the table is shared through
    // the workspace.
    engine::TablePlace keep(*t);
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) rows.emplace_back(t->trimmed("name"), t->trimmed("code"));
  }
  std::stable_sort(rows.begin(), rows.end());
  for (const auto& [name, code] : rows) out->appendRecord({{"name", Value(name)}, {"code", Value(code)}});
  out->goTop();
  return out;
}

// A box of whole days: digits only (a sign is refused as it is typed).
controls::txt* daysBox(QWidget* parent, const char* name, int value) {
  auto* t = new controls::txt(parent, name, controls::txt::Kind::Number);
  t->setDecimals(0);
  // Bounds the days to four digits, 0 to 9999, and belongs to the box, which deletes it.
  t->setValidator(new QIntValidator(0, 9999, t));
  t->setMaximumWidth(70);
  t->setText(QString::number(value));
  return t;
}

// An empty or unreadable box gives -1, which no typed figure can give, so it stays distinct from a
// real 0.
int daysOf(const controls::txt* box) {
  bool ok = false;
  const int n = box->text().trimmed().toInt(&ok);
  return ok ? n : -1;
}

}  // namespace

stchlgr_os::stchlgr_os(Shell& shell) : GodownScreen(shell, "stchlgr_os", "STCHLGR_OS.SCX") {
  setWindowTitle("Challan Wise Outstanding");
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lblcaption", "Challan Wise Outstanding"), 0, 0, 1, 5);

  g->addWidget(new controls::lbl(this, "lblason", "As On"), 1, 0);
  txtason = new controls::txt(this, "txtason", controls::txt::Kind::Date);
  txtason->datecheck = false;
  txtason->setMaximumWidth(110);
  txtason->setValue(Value::date(Date::today().stored()));
  g->addWidget(txtason, 1, 1);

  g->addWidget(new controls::lbl(this, "lblagent", "Agent"), 2, 0);
  agtlist = new controls::dropdownlst(this, "agtlist");
  agtlist->source = [](Session& s) { return agentsByName(s); };
  agtlist->ialias = "cagtoslist";
  agtlist->cols = 2;
  agtlist->colwidth = "300,30";
  // The ticks are this seat's: nothing is written to the agent master.
  agtlist->multisele = true;
  agtlist->tikfile = "agt";
  agtlist->setMinimumWidth(360);
  g->addWidget(agtlist, 2, 1, 1, 4);

  g->addWidget(new controls::lbl(this, "lblageing", "Ageing"), 3, 0);
  txtag1 = daysBox(this, "txtag1", 30);
  txtag2 = daysBox(this, "txtag2", 60);
  txtag3 = daysBox(this, "txtag3", 90);
  auto* ageing = new QHBoxLayout;
  for (controls::txt* t : {txtag1, txtag2, txtag3}) ageing->addWidget(t);
  ageing->addStretch(1);
  g->addLayout(ageing, 3, 1, 1, 4);

  cmdview = new controls::btn(this, "cmdview", "&View");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdview);
  buttons->addWidget(cmdexit);
  g->addLayout(buttons, 4, 0, 1, 5);
  g->setColumnStretch(4, 1);
  for (controls::btn* b : {cmdview, cmdexit}) b->setAutoDefault(true);

  agtlist->setSourcetype(3);
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setMinimumSize(520, 220);
  txtason->setFocus();
}

// Values are passed on unchecked, a blank date as an empty string and an empty ageing box as -1,
// because the judging is left to prepareChallanOutstanding.
std::optional<ps::ChallanDuesHandover> stchlgr_os::view(bool open) {
  const Date asOn = Date::fromStored(txtason->value().asText());
  const int ag1 = daysOf(txtag1), ag2 = daysOf(txtag2), ag3 = daysOf(txtag3);
  std::optional<ps::ChallanDuesHandover> h = ps::prepareChallanOutstanding(
      shell_.session, agtlist->tickedCodes(), asOn.empty() ? std::string() : asOn.stored(), ag1, ag2, ag3);
  if (!h) {
    // With no agent ticked the focus stays where it is, since none of the four boxes is the cause.
    if (!agtlist->tickedCodes().empty()) {
      const auto refusal = ps::checkOutstandingInput(asOn.empty() ? std::string() : asOn.stored(), ag1, ag2, ag3);
      // The order is fixed by refusal->box, which is used as the index: 0 is the date, and 1 to 3
      // are the ageing boxes from left to right.
      controls::txt* const boxes[] = {txtason, txtag1, txtag2, txtag3};
      if (refusal) boxes[refusal->box]->setFocus();
    }
    return std::nullopt;
  }
  // The dues screen receives its own copy of the hand-over, so h is still whole when it is
  // returned after the modal run.
  if (open) openstchlgr_os_dueshow(shell_, *h);
  return h;
}

void openstchlgr_os(Shell& shell) {
  stchlgr_os screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr

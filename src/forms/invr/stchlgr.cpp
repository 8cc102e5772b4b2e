/*
 * Gathers dates, interest terms and agents for the challan reports and starts the run behind each
 * button. Leaving the agent list copies the highlighted agent's terms into the rate and credit day
 * boxes, where they can still be changed. Each button goes through options, which reads the boxes
 * and stops the run when a date is missing. Three reports then take the ticked agents through run,
 * while the difference list takes the highlighted one.
 */
#include "forms/invr/stchlgr.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QValidator>
#include <algorithm>

#include "controls/lbl.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::invr {

namespace ps = programs::stock;
using engine::Field;
using engine::Value;

namespace {

// A box for a figure that is never negative: at most `whole` digits before
// the point and `decimals` after it; a sign or any other character is
// refused as it is typed.
class PlainFigure : public QValidator {
 public:
  PlainFigure(QObject* parent, int whole, int decimals) : QValidator(parent), whole_(whole), decimals_(decimals) {}
  // Answers only Invalid or Acceptable, so an empty box passes and figureOf has to cope with it.
  // With two whole digits and two decimals, "12.50" splits into "12" and "50" and passes; "123"
  // fails on the digits before the point; "1.2.3" fails because its second point falls in the part
  // after the first and is no digit.
  State validate(QString& input, int&) const override {
    const QString t = input.trimmed();
    const qsizetype point = t.indexOf('.');
    const QString before = point < 0 ? t : t.left(point), after = point < 0 ? QString() : t.mid(point + 1);
    for (QChar c : before + after)
      if (!c.isDigit()) return Invalid;
    // "5." has nothing after the point and would pass the length test below, so a box without
    // decimals must refuse the point itself.
    if (point >= 0 && decimals_ == 0) return Invalid;
    if (before.size() > whole_ || after.size() > decimals_) return Invalid;
    return Acceptable;
  }

 private:
  int whole_, decimals_;
};

// Lists the agent master by name, with the code kept for the selection and tik left unset. When
// the master is not open the cursor is simply empty.
std::unique_ptr<engine::Cursor> agentsByName(Session& session) {
  auto out = std::make_unique<engine::Cursor>(
      std::vector<Field>{{"name", 'C', 40, 0}, {"tik", 'C', 1, 0}, {"code", 'C', 6, 0}}, "cagtlist");
  std::vector<std::pair<std::string, std::string>> rows;
  if (engine::Table* t = session.workspace().byAlias("agt")) {
    // Taken before the order and the record are changed, since other code may be using the same
    // open table.
    engine::TablePlace keep(*t);
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) rows.emplace_back(t->trimmed("name"), t->trimmed("code"));
  }
  // Pairs compare by name first and then by code, so agents sharing a name stand in code order.
  std::stable_sort(rows.begin(), rows.end());
  for (const auto& [name, code] : rows) out->appendRecord({{"name", Value(name)}, {"code", Value(code)}});
  out->goTop();
  return out;
}

controls::txt* figureBox(QWidget* parent, const char* name, int whole, int decimals) {
  auto* t = new controls::txt(parent, name, controls::txt::Kind::Number);
  t->setDecimals(decimals);
  // Replaces the box's own digit check with one that also refuses a sign.
  t->setValidator(new PlainFigure(t, whole, decimals));
  t->setMaximumWidth(80);
  t->setText(decimals > 0 ? "0.00" : "0");
  return t;
}

// Text that does not parse, an empty box included, counts as zero rather than stopping the run.
Decimal figureOf(const controls::txt* box) {
  const auto d = Decimal::parse(box->text().toStdString());
  return d ? *d : Decimal();
}

}  // namespace

stchlgr::stchlgr(Shell& shell) : GodownScreen(shell, "stchlgr", "STCHLGR.SCX") {
  setWindowTitle("Challan Wise Ledger");
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lblcaption", "Challan Wise Ledger"), 0, 0, 1, 4);

  auto* dates = new QHBoxLayout;
  dates->addWidget(new controls::lbl(this, "lblfrom", "From"));
  txtfrom = new controls::txt(this, "txtfrom", controls::txt::Kind::Date);
  txtfrom->datecheck = false;
  txtfrom->setMaximumWidth(110);
  txtfrom->setValue(Value::date(shell.company.dtbegfyr));
  dates->addWidget(txtfrom);
  dates->addWidget(new controls::lbl(this, "lblto", "To"));
  txtto = new controls::txt(this, "txtto", controls::txt::Kind::Date);
  txtto->datecheck = false;
  txtto->setMaximumWidth(110);
  txtto->setValue(Value::date(Date::today().stored()));
  dates->addWidget(txtto);
  dates->addStretch(1);
  g->addLayout(dates, 1, 0, 1, 4);

  g->addWidget(new controls::lbl(this, "lblagent", "Agent"), 2, 0);
  agtlist = new controls::dropdownlst(this, "agtlist");
  agtlist->source = [](Session& s) { return agentsByName(s); };
  agtlist->ialias = "cagtlist";
  agtlist->cols = 2;
  agtlist->colwidth = "300,30";
  // The ticks are this seat's: nothing is written to the agent master.
  agtlist->multisele = true;
  agtlist->tikfile = "agt";
  agtlist->setMinimumWidth(360);
  g->addWidget(agtlist, 2, 1, 1, 3);

  g->addWidget(new controls::lbl(this, "lblrate", "Interest Rate"), 3, 0);
  txtrate = figureBox(this, "txtrate", 2, 2);
  g->addWidget(txtrate, 3, 1);
  g->addWidget(new controls::lbl(this, "lblcrday", "Cr.Days"), 3, 2);
  txtcrday = figureBox(this, "txtcrday", 3, 0);
  g->addWidget(txtcrday, 3, 3);

  chkinterest = new QCheckBox("With Interest", this);
  chkinterest->setObjectName("chkinterest");
  chkinterest->setChecked(true);
  g->addWidget(chkinterest, 4, 1);
  chkdp = new QCheckBox("Interest From DP", this);
  chkdp->setObjectName("chkdp");
  chkdp->setChecked(true);
  g->addWidget(chkdp, 4, 2, 1, 2);

  cmdview = new controls::btn(this, "cmdview", "&View");
  cmddiff = new controls::btn(this, "cmddiff", "&View Challan && Invoice Amount Diff. List");
  cmdposum = new controls::btn(this, "cmdposum", "PO Summary");
  cmdintsheet = new controls::btn(this, "cmdintsheet", "&Interest Sheet (FiFo)");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* buttons = new QGridLayout;
  buttons->addWidget(cmdview, 0, 0);
  buttons->addWidget(cmdposum, 0, 1);
  buttons->addWidget(cmdintsheet, 0, 2);
  buttons->addWidget(cmddiff, 1, 0, 1, 2);
  buttons->addWidget(cmdexit, 1, 2);
  g->addLayout(buttons, 5, 0, 1, 5);
  g->setColumnStretch(4, 1);
  for (controls::btn* b : {cmdview, cmddiff, cmdposum, cmdintsheet, cmdexit}) b->setAutoDefault(true);

  agtlist->setSourcetype(3);
  // The signal is the application's because leaving the list means leaving both the control and
  // its open list, which is no child of it. With this screen as the context object, the connection
  // ends when the screen is destroyed.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // The open list lives on the screen's window, beside the control.
    auto inList = [this](QWidget* w) {
      // A null widget, as when the application loses the focus, counts as outside the list.
      if (w == nullptr) return false;
      if (w == agtlist || agtlist->isAncestorOf(w)) return true;
      QWidget* list = agtlist->List1;
      return list != nullptr && (w == list || list->isAncestorOf(w));
    };
    // A move between the box and its open list has both ends inside and does nothing. Only a move
    // from inside to outside fetches the terms.
    if (inList(old) && !inList(now)) takeAgentTerms();
  });
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdposum, &QPushButton::clicked, this, [this] { poSummary(); });
  connect(cmdintsheet, &QPushButton::clicked, this, [this] { interestSheet(); });
  connect(cmddiff, &QPushButton::clicked, this, [this] { differenceList(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setMinimumSize(560, 260);
  txtfrom->setFocus();
}

// Overwrites whatever was typed in the two boxes. With no matching agent both go back to zero, so
// the terms of an earlier agent do not linger.
void stchlgr::takeAgentTerms() {
  const std::optional<ps::ChallanAgent> agent = ps::challanAgent(shell_.session, agtlist->seleval());
  const Decimal rate = agent ? agent->intrate.rounded(2) : Decimal();
  // The rate passes through whole hundredths so that its text carries the two decimals the box
  // allows.
  txtrate->setText(QString::fromStdString(Decimal(ps::rateHundredths(rate), 2).text()));
  // Text set from code is not held to the validator, so the range is forced here: 1200 days become
  // 999 and -5 become 0, which keeps to the box's three digits without a sign.
  txtcrday->setText(QString::number(agent ? std::clamp(agent->crday, 0, 999) : 0));
}

std::optional<ps::ChallanOptions> stchlgr::options() {
  const Date from = Date::fromStored(txtfrom->value().asText()), to = Date::fromStored(txtto->value().asText());
  // When both dates are missing the focus goes to the first one.
  if (from.empty() || to.empty()) {
    (from.empty() ? txtfrom : txtto)->setFocus();
    return std::nullopt;
  }
  ps::ChallanOptions o;
  o.from = from.stored();
  o.to = to.stored();
  o.rate = figureOf(txtrate);
  // Rounded to no decimals, the units of the figure are the days themselves: "45" gives 45, and an
  // empty box gives 0.
  o.creditDays = static_cast<int>(figureOf(txtcrday).rounded(0).units());
  o.withInterest = chkinterest->isChecked();
  o.interestFromDp = chkdp->isChecked();
  return o;
}

std::vector<std::string> stchlgr::run(ps::ChallanOutput output) {
  // The options are read before any report work, so a missing date leaves nothing written and an
  // empty list is returned.
  const auto o = options();
  if (!o) return {};
  return ps::challanRun(shell_.session, xmlobj_, agtlist->tickedCodes(), *o, output);
}

std::vector<std::string> stchlgr::view() { return run(ps::ChallanOutput::Ledger); }
std::vector<std::string> stchlgr::poSummary() { return run(ps::ChallanOutput::PoSummary); }
std::vector<std::string> stchlgr::interestSheet() { return run(ps::ChallanOutput::InterestSheet); }

std::string stchlgr::differenceList() {
  const auto o = options();
  if (!o) return {};
  // Uses the highlighted agent, not the ticks, so ticking agents has no effect on this list.
  return ps::challanDifferenceRun(shell_.session, xmlobj_, agtlist->seleval(), *o);
}

void openstchlgr(Shell& shell) {
  stchlgr screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr

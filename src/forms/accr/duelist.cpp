/*
 * Gathers the choices for a list of outstanding dues and opens the window that shows it. The
 * constructor settles from the menu whether the screen is for receivables or payables and starts
 * with one filter on. options() turns the widgets into one DuesOptions; show1 has it checked,
 * gives the same object to duesshow and keeps that window's rows in shown_ after it closes. Each
 * filter is a check box with a tick list, tied together by its DuesFilter value through box() and
 * list(). postChallans stores lines in pending_, which go along with the options from the next
 * Show on.
 */
#include "forms/accr/duelist.h"

#include "forms/accr/duesshow.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/clist.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/accounts/money.h"
#include "programs/masters/accounts.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;
using engine::Field;
using engine::Value;
using pa::DuesFilter;

namespace {

// A list's rows from a master table by name: the columns shown, then the
// tick column and the code.
std::unique_ptr<engine::Cursor> masterRows(Session& session, const char* alias, const char* name,
                                           const std::vector<Field>& shown,
                                           const std::function<bool(const engine::Record&)>& keep = {}) {
  // The tick column goes in second place, so shown needs at least one field: name, city becomes
  // name, tik, city, code. The widths and column counts given to tickList follow this order, tik
  // being the narrow 20.
  std::vector<Field> fields = shown;
  fields.insert(fields.begin() + 1, Field{"tik", 'C', 1, 0});
  fields.push_back({"code", 'C', 6, 0});
  auto out = std::make_unique<engine::Cursor>(fields, name);
  engine::Table* table = session.workspace().byAlias(alias);
  // Without the table the list still gets its columns, just no rows.
  if (table == nullptr) return out;
  std::vector<std::vector<std::pair<std::string, Value>>> rows;
  {
    // place is held while the scan changes the table's order and position; the sort and the
    // appending need only the collected rows.
    pa::KeepPlace place(*table);
    table->setOrder("");
    for (table->goTop(); !table->eof(); table->skip()) {
      const engine::Record r = table->record();
      if (keep && !keep(r)) continue;
      std::vector<std::pair<std::string, Value>> row;
      for (const Field& f : shown) row.emplace_back(f.name, Value(r.trimmed(f.name)));
      // No value is given for tik, so the rows leave here without a tick.
      row.emplace_back("code", Value(r.trimmed("code")));
      rows.push_back(std::move(row));
    }
  }
  // Sorted by the first field shown, so the name has to come first in shown; equal names keep the
  // order of the scan.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return a.front().second.asText() < b.front().second.asText();
  });
  for (const auto& row : rows) out->appendRecord(row);
  out->goTop();
  return out;
}

controls::dropdownlst* tickList(QWidget* parent, const QString& name, const char* tikfile, const std::string& widths,
                                std::function<std::unique_ptr<engine::Cursor>(Session&)> source, int cols) {
  auto* l = new controls::dropdownlst(parent, name);
  l->source = std::move(source);
  // The alias is made from the list's own name, so the five lists differ: agtduelist gives
  // cagtduelist.
  l->ialias = "c" + name.toStdString();
  l->cols = cols;
  l->colwidth = widths;
  l->multisele = true;
  l->tikfile = tikfile;
  l->setMinimumWidth(300);
  l->setSourcetype(3);
  return l;
}

// Blank or unreadable text counts as 0; otherwise the value is rounded to a whole number, so a box
// with 30 gives 30.
int number(const controls::txt* t) {
  const auto d = Decimal::parse(t->value().asText());
  return d ? static_cast<int>(d->rounded(0).units()) : 0;
}

}  // namespace

duelist::duelist(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "DUELIST.SCX") {
  setObjectName("duelist");
  ctx_.attach(this);
  setWindowTitle("Outstanding");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  // Copied once from the menu, so the filters set up below and the options sent later agree on the
  // side even if the menu value changes.
  rcvbl = shell.menu.rcvbl21;
  instsrno = pa::trim(shell.company.instsrno1);
  Session& s = shell.session;

  auto* outer = new QVBoxLayout(this);
  auto* heads = new QHBoxLayout;
  const char* side = rcvbl ? "Receivable Dues" : "Payable Dues";
  for (const char* name : {"lblside1", "lblside2"}) {
    auto* head = new controls::lbl(this, name, side);
    QFont f = head->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    head->setFont(f);
    heads->addWidget(head);
    // The stretch after the first title pushes the second to the far side, so the heading stands
    // at both edges.
    if (std::string(name) == "lblside1") heads->addStretch();
  }
  outer->addLayout(heads);

  auto* columns = new QHBoxLayout;
  // ---- the filters
  auto* filters = new QGroupBox("Account Filter By", this);
  filters->setObjectName("filters");
  auto* fg = new QGridLayout(filters);
  // Each box before its list, so that Tab goes along the row.
  auto addFilter = [&](int row, QCheckBox*& box, const char* name, const char* caption) {
    box = new QCheckBox(caption, filters);
    box->setObjectName(name);
    fg->addWidget(box, row, 0);
  };
  addFilter(0, agtck, "agtck", "Agent Wise");
  agtduelist = tickList(filters, "agtduelist", "magt", "250,20,200",
                        [](Session& s) { return masterRows(s, "agt", "duelagt", {{"name", 'C', 30, 0}, {"city", 'C', 20, 0}}); },
                        3);
  fg->addWidget(agtduelist, 0, 1);
  addFilter(1, masck, "masck", "Party Wise");
  masduelist = tickList(filters, "masduelist", "mas", "250,20,200,150",
                        [](Session& s) {
                          return masterRows(s, "mas", "duelmas",
                                            {{"name", 'C', 30, 0}, {"add1", 'C', 30, 0}, {"city", 'C', 20, 0}},
                                            [&s](const engine::Record& r) {
                                              // Only accounts under a party schedule are offered;
                                              // the others in "mas" are skipped in the scan.
                                              return programs::masters::isPartySchedule(s, r.trimmed("f_msch"));
                                            });
                        },
                        4);
  fg->addWidget(masduelist, 1, 1);
  addFilter(2, agmck, "agmck", "Group Wise");
  agmduelist = tickList(filters, "agmduelist", "magm", "250,20",
                        [](Session& s) { return masterRows(s, "agm", "duelagm", {{"name", 'C', 30, 0}}); }, 2);
  fg->addWidget(agmduelist, 2, 1);
  addFilter(3, arack, "arack", "Area Wise");
  araduelist = tickList(filters, "araduelist", "marea", "200,20,100,150",
                        [](Session& s) {
                          return masterRows(s, "ara", "duelara",
                                            {{"name", 'C', 20, 0}, {"pin", 'C', 10, 0}, {"disct", 'C', 10, 0}});
                        },
                        4);
  fg->addWidget(araduelist, 3, 1);
  addFilter(4, hypwise, "hypwise", "Hyp Wise");
  // Three columns here take in the code as well, since only name and tik come before it; the other
  // four lists stop short of it.
  hypmas = tickList(filters, "hypmas", "mhyp", "200,20,100",
                    [](Session& s) { return masterRows(s, "hyp", "duelhyp", {{"name", 'C', 60, 0}}); }, 3);
  fg->addWidget(hypmas, 4, 1);
  // Without a tick or an "All Parties" choice the dues list nothing: say how.
  auto* hint = new controls::lbl(filters, "lbltickhint", "Tick parties (Space) or choose All");
  fg->addWidget(hint, 5, 0, 1, 2);
  fg->setRowStretch(6, 1);
  columns->addWidget(filters, 3);

  // ---- the options
  auto* right = new QVBoxLayout;
  auto* styles = new QGroupBox("Output Style", this);
  styles->setObjectName("style");
  auto* sg = new QHBoxLayout(styles);
  style = new QButtonGroup(this);
  // Ids 1 to 4 are what options() hands on as style.
  for (int i = 1; i <= 4; ++i) {
    auto* b = new QRadioButton(QString("Style %1").arg(i), styles);
    b->setObjectName(QString("style%1").arg(i));
    style->addButton(b, i);
    sg->addWidget(b);
  }
  style->button(1)->setChecked(true);
  right->addWidget(styles);

  auto* prints = new QHBoxLayout;
  auto check = [&](QCheckBox*& b, const char* name, const char* caption) {
    b = new QCheckBox(caption, this);
    b->setObjectName(name);
    return b;
  };
  prints->addWidget(check(intp, "intp", "Interest Print"));
  prints->addWidget(check(duedtp, "duedtp", "Due Date Print"));
  prints->addWidget(check(odp, "odp", "Over Due Days Print"));
  prints->addStretch();
  right->addLayout(prints);
  right->addWidget(check(crdayfrm, "crdayfrm", "Credit Days From Master or Use Feeded"));

  auto* grid = new QGridLayout;
  auto numberBox = [&](controls::txt*& t, const char* name, int value) {
    t = new controls::txt(this, name, controls::txt::Kind::Number);
    t->setMaximumWidth(70);
    t->setDecimals(0);  // whole days
    t->setValue(Value(value));
    return t;
  };
  grid->addWidget(new controls::lbl(this, "lblcrdays", "Cr. Days"), 0, 0);
  grid->addWidget(numberBox(crdays, "crdays", 0), 0, 1);
  grid->addWidget(new controls::lbl(this, "lbladueday", "Above Due Days"), 0, 2);
  grid->addWidget(numberBox(adueday, "adueday", 0), 0, 3);
  grid->addWidget(new controls::lbl(this, "lblageing", "Ageing"), 1, 0);
  auto* ageing = new QHBoxLayout;
  ageing->addWidget(numberBox(ag1, "ag1", 30));
  ageing->addWidget(numberBox(ag2, "ag2", 60));
  ageing->addWidget(numberBox(ag3, "ag3", 90));
  ageing->addStretch();
  grid->addLayout(ageing, 1, 1, 1, 3);
  grid->addWidget(new controls::lbl(this, "lbldate", "As On Date"), 2, 0);
  date = new controls::txt(this, "date", controls::txt::Kind::Date);
  date->setMaximumWidth(110);
  date->datecheck = false;
  // Date values are yyyyMMdd text, so 5 March 2024 goes in as 20240305.
  date->setValue(Value::date(QDate::currentDate().toString("yyyyMMdd").toStdString()));
  grid->addWidget(date, 2, 1, 1, 2);
  grid->addWidget(new controls::lbl(this, "lblbybndt", "Outstanding By"), 3, 0);
  auto* by = new QWidget(this);
  by->setObjectName("bybndt");
  auto* byLine = new QHBoxLayout(by);
  byLine->setContentsMargins(0, 0, 0, 0);
  bybndt = new QButtonGroup(this);
  int id = 0;
  for (const char* c : {"Bill Date", "Due Date"}) {
    auto* b = new QRadioButton(c, by);
    b->setObjectName(QString("bybndt%1").arg(++id));
    bybndt->addButton(b, id);
    byLine->addWidget(b);
  }
  byLine->addStretch();
  bybndt->button(1)->setChecked(true);
  grid->addWidget(by, 3, 1, 1, 3);
  grid->setColumnStretch(4, 1);
  right->addLayout(grid);
  right->addWidget(check(allParty, "allParty", "All Parties (Credit Amount)"));
  right->addWidget(check(allpartyzero, "allpartyzero", "All Parties With Credit Amount And Zero Amount"));
  right->addWidget(check(sumonly, "sumonly", "Party Summary Only"));

  auto* buttons = new QHBoxLayout;
  Btn1 = new controls::btn(this, "Btn1", "");
  // The member style hides QWidget::style(), so the qualified name is needed to reach the widget
  // style.
  Btn1->setIcon(QWidget::style()->standardIcon(QStyle::SP_DialogApplyButton));
  Btn1->setToolTip("Show");
  Btn1->setAccessibleName("Show");
  Btn1->setMinimumWidth(60);
  cmdPostChallan = new controls::btn(this, "cmdPostChallan", "Post Due Challan To Ledger");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addWidget(Btn1);
  buttons->addWidget(cmdPostChallan);
  buttons->addWidget(cmdexit);
  buttons->addStretch();
  right->addLayout(buttons);
  right->addStretch();
  columns->addLayout(right, 2);
  outer->addLayout(columns);

  // ---- first display
  odp->setChecked(true);
  // All five lists start disabled, then the one filter ticked below has its list enabled by hand:
  // setChecked sends no clicked signal, so filterChanged does not run here.
  for (controls::dropdownlst* l : {agtduelist, masduelist, agmduelist, araduelist, hypmas}) l->setEnabled(false);
  if (rcvbl) {
    agtck->setChecked(true);
    agtduelist->setEnabled(true);
  } else {
    // For payables the agent and area boxes cannot be ticked, so party is the starting filter.
    agtck->setEnabled(false);
    arack->setEnabled(false);
    agmck->setEnabled(true);
    masck->setChecked(true);
    masduelist->setEnabled(true);
  }
  // Connected to clicked, not toggled: the boxes that filterChanged clears in code must not call
  // it again in turn.
  for (DuesFilter f : {DuesFilter::Agent, DuesFilter::Party, DuesFilter::Group, DuesFilter::Area, DuesFilter::Hyp})
    connect(box(f), &QCheckBox::clicked, this, [this, f] { filterChanged(f); });
  connect(Btn1, &QPushButton::clicked, this, [this] { show1(); });
  connect(cmdPostChallan, &QPushButton::clicked, this, [this] { postChallans(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  resize(1000, 560);
  (rcvbl ? agtck : masck)->setFocus();
  (void)s;
}

duelist::~duelist() = default;

QCheckBox* duelist::box(DuesFilter f) const {
  switch (f) {
    case DuesFilter::Agent: return agtck;
    case DuesFilter::Party: return masck;
    case DuesFilter::Group: return agmck;
    case DuesFilter::Area: return arack;
    case DuesFilter::Hyp: return hypwise;
  }
  return nullptr;
}

// Has to pair each filter with the list that stands beside its box in box(), as filterChanged
// enables the one by the state of the other.
controls::dropdownlst* duelist::list(DuesFilter f) const {
  switch (f) {
    case DuesFilter::Agent: return agtduelist;
    case DuesFilter::Party: return masduelist;
    case DuesFilter::Group: return agmduelist;
    case DuesFilter::Area: return araduelist;
    case DuesFilter::Hyp: return hypmas;
  }
  return nullptr;
}

void duelist::filterChanged(DuesFilter f) {
  // The box has already changed when clicked arrives, so this is the new state.
  const bool on = box(f)->isChecked();
  list(f)->setEnabled(on);
  // A box cleared here keeps its list enabled or disabled as it was.
  for (DuesFilter other : pa::filtersClearedBy(f, instsrno)) box(other)->setChecked(false);
  if (on) list(f)->setFocus();
}

pa::DuesOptions duelist::options() const {
  pa::DuesOptions o;
  o.rcvbl = rcvbl;
  o.agtwise = agtck->isChecked();
  o.maswise = masck->isChecked();
  o.agmwise = agmck->isChecked();
  o.arawise = arack->isChecked();
  o.hypwise = hypwise->isChecked();
  // The ticks of all five lists go along, also those of lists whose box is off; the flags above
  // tell which filters were chosen.
  o.agents = agtduelist->tickedCodes();
  o.parties = masduelist->tickedCodes();
  o.groups = agmduelist->tickedCodes();
  o.areas = araduelist->tickedCodes();
  o.financiers = hypmas->tickedCodes();
  // The code field is six characters wide and may come back padded; without the trim a shorter
  // code would not equal its bare form.
  for (auto* codes : {&o.agents, &o.parties, &o.groups, &o.areas, &o.financiers})
    for (std::string& c : *codes) c = pa::trim(c);
  o.date = date->value().asText();
  // True is by bill date (id 1), false by due date.
  o.bybndt = bybndt->checkedId() == 1;
  o.odp = odp->isChecked();
  o.crdayfrm = crdayfrm->isChecked();
  o.crdays = number(crdays);
  o.ag1 = number(ag1);
  o.ag2 = number(ag2);
  o.ag3 = number(ag3);
  o.abdue = number(adueday);
  o.allParty = allParty->isChecked();
  o.allpartywithzero = allpartyzero->isChecked();
  o.sumonly = sumonly->isChecked();
  o.style = style->checkedId();
  o.intp = intp->isChecked();
  o.dudp = duedtp->isChecked();
  o.instsrno = instsrno;
  // Empty until postChallans has run in this window.
  o.pending = pending_;
  return o;
}

void duelist::show1() {
  const pa::DuesOptions o = options();
  if (auto refusal = pa::checkDuesOptions(o)) {
    shell_.session.ui().message(refusal->message, "ORV:Error", MsgIcon::Stop);
    // The refusal names its box by caption, so names and boxes must stay in the same order and use
    // the texts checkDuesOptions returns. A refusal for "Ageing" puts the user in ag1, the first
    // of the three boxes. On a refusal shown_ keeps the rows of the last list.
    controls::txt* boxes[] = {crdays, adueday, ag1, date};
    const char* names[] = {"Cr. Days", "Above Due Days", "Ageing", "As On Date"};
    for (int i = 0; i < 4; ++i)
      if (refusal->box == names[i]) boxes[i]->setFocus();
    return;
  }
  duesshow screen(shell_, o);
  masters::runModal(shell_.session, screen);
  // Taken while screen still exists; it is gone when the method returns.
  shown_ = screen.rows();
}

// The lines stay in this window and reach the dues through options() at the next Show; closing the
// window drops them.
void duelist::postChallans() {
  // A second posting replaces the first: each pending challan counts once.
  pending_ = pa::pendingChallanLines(shell_.session);
  shell_.session.ui().message("Posting Over", "ORV::Info", MsgIcon::Information);
}

void duelist::keyPressEvent(QKeyEvent* event) {
  // Escape ends as Exit does, with an accepted result.
  if (event->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openduelist(Shell& shell) {
  duelist screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::accr

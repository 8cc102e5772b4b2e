#include "forms/inv/scrprint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/query.h"
#include "forms/inv/scrinvshow.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/masters/accounts.h"

namespace orv::forms::inv {

using engine::Value;
namespace pp = programs::print;

namespace {

const char* kHeadings = "Inv.No,Date,Amount,Party,City, Sel.";
const char* kWidths = "65,85,100,210,100,15";

controls::clist* makeList(QWidget* page, const char* name, const char* title, const char* headings,
                          const char* widths) {
  auto* list = new controls::clist(page, name);
  // "...&List": Alt+L reaches the list of the page shown, where Space ticks.
  const std::string plain = title;
  const std::size_t at = plain.rfind("List");
  list->title = at == std::string::npos ? plain : plain.substr(0, at) + "&" + plain.substr(at);
  list->setColnos(6);
  list->setColwdth(widths);
  list->setColhdng(headings);
  return list;
}

std::string stored(const controls::txt* box) {
  std::string t = box->value().asText();
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

// The code of the agent first by name ("" for none).
std::string firstAgent(Session& session) {
  engine::Table* t = session.workspace().byAlias("agt");
  if (!t) return {};
  std::string code, name;
  bool any = false;
  const std::uint32_t saved = t->recno();
  for (t->goTop(); !t->eof(); t->skip()) {
    const std::string n = t->trimmed("name");
    if (!any || n < name) {
      any = true;
      name = n;
      code = t->trimmed("code");
    }
  }
  if (saved >= 1 && saved <= t->recordCount()) t->go(saved);
  return code;
}

}  // namespace

scrprint::scrprint(Shell& shell, const NotePrintHandover& handover)
    : shell_(shell), handover_(handover), ctx_(shell.session, shell.company, "SCRPRINT.SCX") {
  setObjectName("scrprint");
  ctx_.attach(this);
  setWindowTitle("Invoice Printing");
  auto* top = new QVBoxLayout(this);

  pgf = new QTabWidget(this);
  pgf->setObjectName("pgf");
  pgf->setUsesScrollButtons(false);
  // Wide enough for every column of the lists, the ticks' column included.
  pgf->setMinimumWidth(680);
  top->addWidget(pgf, 1);
  auto page = [&](const char* name, const char* caption) {
    auto* p = new QWidget(pgf);
    p->setObjectName(name);
    pgf->addTab(p, caption);
    return p;
  };
  auto dateBox = [&](QWidget* p, const char* name) {
    auto* box = new controls::txt(p, name, controls::txt::Kind::Date);
    box->setValue(Value::date(Date::today().stored()));
    box->setFixedWidth(100);
    return box;
  };

  // "Inv. No. Wise"
  QWidget* p1 = page("page1", "Inv. No. Wise");
  auto* g1 = new QGridLayout(p1);
  txtinvfrom = new controls::txt(p1, "txtinvfrom", controls::txt::Kind::Number);
  txtinvupto = new controls::txt(p1, "txtinvupto", controls::txt::Kind::Number);
  for (auto* box : {txtinvfrom, txtinvupto}) {
    box->setMaxLength(6);
    box->setDecimals(0);
    box->setFixedWidth(100);
  }
  auto* cmdinvsel = new controls::btn(p1, "cmdinvsel", "Select");
  g1->addWidget(new QLabel("Inv. No. From", p1), 0, 0);
  g1->addWidget(txtinvfrom, 0, 1);
  g1->addWidget(new QLabel("Inv.No. Upto", p1), 0, 2);
  g1->addWidget(txtinvupto, 0, 3);
  g1->addWidget(cmdinvsel, 0, 4);
  lstinv = makeList(p1, "lstinv", "Invoice List", kHeadings, kWidths);
  g1->addWidget(lstinv, 1, 0, 1, 6);
  g1->setColumnStretch(5, 1);
  g1->setRowStretch(1, 1);
  connect(cmdinvsel, &QPushButton::clicked, this, [this] { selectByNumber(); });

  // "Date Wise"
  QWidget* p2 = page("page2", "Date Wise");
  auto* g2 = new QGridLayout(p2);
  txtdatefrom = dateBox(p2, "txtdatefrom");
  txtdateupto = dateBox(p2, "txtdateupto");
  auto* cmddatesel = new controls::btn(p2, "cmddatesel", "Select");
  g2->addWidget(new QLabel("Date From", p2), 0, 0);
  g2->addWidget(txtdatefrom, 0, 1);
  g2->addWidget(new QLabel("Date Upto", p2), 0, 2);
  g2->addWidget(txtdateupto, 0, 3);
  g2->addWidget(cmddatesel, 0, 4);
  lstdate = makeList(p2, "lstdate", "Date Wise Invoice List", kHeadings, kWidths);
  g2->addWidget(lstdate, 1, 0, 1, 6);
  g2->setColumnStretch(5, 1);
  g2->setRowStretch(1, 1);
  connect(cmddatesel, &QPushButton::clicked, this, [this] { selectByDate(); });

  // "Custom Selection"
  QWidget* p3 = page("page3", "Custom Selection");
  auto* g3 = new QVBoxLayout(p3);
  g3->addWidget(new QLabel("Select / Unselect by Space Key  [F10 to UnSelect All]", p3));
  lstcustom = makeList(p3, "lstcustom", "Invoice List", kHeadings, kWidths);
  g3->addWidget(lstcustom, 1);

  // "Party Wise"
  QWidget* p4 = page("page4", "Party Wise");
  auto* g4 = new QVBoxLayout(p4);
  lstparty = makeList(p4, "lstparty", "Party Wise Invoice List", "Party,City,Inv.No,Date,Amount,Sel.",
                      "210,100,65,85,100,15");
  g4->addWidget(lstparty, 1);

  // "Agent Wise/Sales Man"
  QWidget* p5 = page("page5", "Agent Wise/Sales Man");
  auto* g5 = new QGridLayout(p5);
  cmbagent = new controls::dropdownlst(p5, "cmbagent");
  cmbagent->source = [](Session& s) {
    return engine::query::orderBy(programs::masters::openMaster(s, "agt"),
                                  [](const engine::Record& r) { return r.text("name"); }, false, {},
                                  {"name", "code"});
  };
  cmbagent->ialias = "cscrprintagt";
  cmbagent->setSourcetype(3);
  cmbagent->setMinimumWidth(300);
  txtagtfrom = dateBox(p5, "txtagentfrom");
  txtagtupto = dateBox(p5, "txtagentupto");
  auto* cmdagtsel = new controls::btn(p5, "cmdagentsel", "Select");
  g5->addWidget(new QLabel("Agent/S.Man", p5), 0, 0);
  g5->addWidget(cmbagent, 0, 1, 1, 3);
  g5->addWidget(new QLabel("Date From", p5), 1, 0);
  g5->addWidget(txtagtfrom, 1, 1);
  g5->addWidget(new QLabel("Date Upto", p5), 1, 2);
  g5->addWidget(txtagtupto, 1, 3);
  g5->addWidget(cmdagtsel, 1, 4);
  lstagent = makeList(p5, "lstagent", "Agent/S.Man Wise Invoice List", "Inv.No,Date,Amount,Party,City,Sel.",
                      kWidths);
  g5->addWidget(lstagent, 2, 0, 1, 6);
  g5->setColumnStretch(5, 1);
  g5->setRowStretch(2, 1);
  g5->setRowMinimumHeight(0, 30);
  connect(cmdagtsel, &QPushButton::clicked, this, [this] { selectByAgent(); });
  connect(pgf, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 1) showDateList();
    if (index == 3) showPartyList();
  });

  // The buttons.
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  cmdprintsel = new controls::btn(this, "cmdprintsel", "Print &Selected");
  cmdprint = new controls::btn(this, "cmdprint", "&Print Current");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  for (auto* b : {cmdprintsel, cmdprint, cmdexit}) bottom->addWidget(b);
  top->addLayout(bottom);
  connect(cmdprintsel, &QPushButton::clicked, this, [this] { printSelected(); });
  connect(cmdprint, &QPushButton::clicked, this, [this] { printCurrent(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  for (auto* l : {lstinv, lstdate, lstcustom, lstparty, lstagent}) {
    l->start();
    l->list1->installEventFilter(this);
    l->Label1->setBuddy(l->list1);
  }

  // Opening: the work list unticked; the ranges from the current note up to
  // the book's highest number; the agent list on its first agent by name.
  list_ = pp::noteWorkList(shell.session, handover_.family, handover_.bkcode21, shell.session.globals().branchcode);
  for (const auto& r : list_.rows()) {
    if (r.unq == handover_.unq21) {
      txtinvfrom->setValue(Value(static_cast<double>(pp::numberValue(r.bn))));
      txtdatefrom->setValue(Value::date(r.storedDate));
    }
  }
  if (!list_.rows().empty()) {
    txtinvupto->setValue(Value(static_cast<double>(pp::numberValue(list_.rows().front().bn))));
    txtdateupto->setValue(Value::date(list_.rows().front().storedDate));
  }
  cmbagent->setSeleval(firstAgent(shell.session));
  redraw();
  resize(900, 560);
}

pp::NotePrintRequest scrprint::request() const {
  pp::NotePrintRequest r;
  r.bookCode = handover_.bkcode21;
  r.unq = handover_.unq21;
  r.family = handover_.family;
  r.layoutVariant = handover_.layoutVariant;
  return r;
}

void scrprint::fill(controls::clist* list, const std::vector<pp::InvoiceListRow>& rows, bool partyFirst) {
  list->list1->clear();
  for (const auto& r : rows) {
    QStringList cells;
    if (partyFirst) cells << r.name.c_str() << r.city.c_str();
    cells << r.bn.c_str() << r.date.c_str() << r.netamt.c_str();
    if (!partyFirst) cells << r.name.c_str() << r.city.c_str();
    cells << (r.tik ? "#" : " ");
    auto* item = new QTreeWidgetItem(cells);
    item->setData(0, Qt::UserRole, QString::fromStdString(r.unq));
    list->list1->addTopLevelItem(item);
  }
  list->list1->setColumnWidths(list->colwdth());
}

void scrprint::redraw() {
  for (auto* l : {lstinv, lstcustom}) fill(l, list_.rows());
  auto ticks = [&](std::vector<pp::InvoiceListRow>& rows) {
    for (auto& row : rows) {
      for (const auto& w : list_.rows()) {
        if (w.unq == row.unq) row.tik = w.tik;
      }
    }
  };
  ticks(agentRows_);
  fill(lstagent, agentRows_);
  // The Date Wise list shows its own ticks until its Select shows the work list's.
  fill(lstdate, dateSelected_ ? list_.rows() : dateRows_);
  if (pgf->currentIndex() == 3) fill(lstparty, list_.partyList(), true);
}

void scrprint::showDateList() {
  dateRows_ = list_.rows();
  for (auto& r : dateRows_) r.tik = false;
  std::stable_sort(dateRows_.begin(), dateRows_.end(), [](const pp::InvoiceListRow& a, const pp::InvoiceListRow& b) {
    if (a.storedDate != b.storedDate) return a.storedDate > b.storedDate;
    return pp::numberValue(a.bn) > pp::numberValue(b.bn);
  });
  dateSelected_ = false;
  fill(lstdate, dateRows_);
}

void scrprint::showPartyList() { fill(lstparty, list_.partyList(), true); }

void scrprint::toggle(controls::clist* list) {
  QTreeWidgetItem* item = list->list1->currentItem();
  if (!item) return;
  const int row = list->list1->currentRowIndex();
  const std::string unq = item->data(0, Qt::UserRole).toString().toStdString();
  list_.toggle(unq);
  // The Date Wise copy keeps its own tick beside the work list's.
  if (list == lstdate && !dateSelected_) {
    for (auto& r : dateRows_) {
      if (r.unq == unq) r.tik = !r.tik;
    }
  }
  redraw();
  list->list1->setCurrentRowIndex(row);
}

void scrprint::selectByNumber() {
  if (!list_.selectByNumber(shell_.session, static_cast<long>(txtinvfrom->value().asNumber()),
                            static_cast<long>(txtinvupto->value().asNumber()))) {
    txtinvupto->setFocus();
    return;
  }
  redraw();
}

void scrprint::selectByDate() {
  if (!pp::selectNotesByDate(shell_.session, list_, stored(txtdatefrom), stored(txtdateupto))) {
    txtdateupto->setFocus();
    return;
  }
  dateSelected_ = true;
  redraw();
}

void scrprint::selectByAgent() {
  const std::string from = stored(txtagtfrom), upto = stored(txtagtupto);
  if (!pp::datesGiven(shell_.session, from, upto)) {
    txtagtupto->setFocus();
    return;
  }
  std::vector<pp::InvoiceListRow> rows;
  if (!list_.selectByAgent(shell_.session, cmbagent->seleval(), from, upto, rows)) {
    if (upto < from) txtagtupto->setFocus();
    else cmbagent->setFocus();
    return;
  }
  agentRows_ = rows;
  redraw();
}

void scrprint::printSelected() {
  pp::printSelectedNotes(shell_.session, list_, request());
  redraw();
}

void scrprint::printCurrent() { pp::printNote(shell_.session, request()); }

void scrprint::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F10 && pgf->currentIndex() == 2) {
    list_.clearTicks();
    redraw();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool scrprint::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    for (auto* l : {lstinv, lstdate, lstcustom, lstparty, lstagent}) {
      if (watched == l->list1) {
        toggle(l);
        return true;
      }
    }
  }
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10 &&
      watched == lstcustom->list1) {
    list_.clearTicks();
    redraw();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void openscrprint(Shell& shell, const NotePrintHandover& handover) {
  scrprint screen(shell, handover);
  masters::runModal(shell.session, screen);
}

void printNoteFromBrowser(Shell& shell, const programs::inv::DocumentContext& c, const std::string& unq21) {
  if (c.kind != programs::inv::DocumentKind::SCR) return;
  NotePrintHandover h;
  h.bkcode21 = c.bkcode21.empty() ? "SCR" : c.bkcode21;
  h.unq21 = unq21;
  h.family = {c.invflh, c.invfll, c.invflld, c.invflh2};
  h.layoutVariant = shell.company.layoutVariant();
  openscrprint(shell, h);
}

void registerNotePrint(Session& session) { noteBrowserScreens(session).scrprint = &printNoteFromBrowser; }

}  // namespace orv::forms::inv

#include "forms/inv/invprint.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/query.h"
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
  // "...&List": Alt+L reaches the list of the page shown (the title is its
  // buddy), where Space ticks the current row.
  const std::string plain = title;
  const std::size_t at = plain.rfind("List");
  list->title = at == std::string::npos ? plain : plain.substr(0, at) + "&" + plain.substr(at);
  list->setColnos(6);
  list->setColwdth(widths);
  list->setColhdng(headings);
  return list;
}

// The code of the master's first visible row by name ("" for none).
std::string firstByName(Session& session, const std::string& alias) {
  engine::Table* t = session.workspace().byAlias(alias);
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

std::string stored(const controls::txt* box) {
  std::string t = box->value().asText();
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

}  // namespace

invprint::invprint(Shell& shell, const InvoicePrintHandover& handover)
    : shell_(shell), handover_(handover), ctx_(shell.session, shell.company, "INVPRINT.SCX") {
  setObjectName("invprint");
  ctx_.attach(this);
  setWindowTitle("Invoice Printing");
  auto* top = new QVBoxLayout(this);

  pgf = new QTabWidget(this);
  pgf->setObjectName("pgf");
  // All six page tabs show: the window is as wide as they are.
  pgf->setUsesScrollButtons(false);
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

  // "Agent Wise/Sales Man" and "Transport Wise"
  auto codePage = [&](const char* name, const char* caption, const char* label, const char* alias,
                      const char* listName, const char* title, controls::dropdownlst*& choice,
                      controls::txt*& from, controls::txt*& upto, controls::clist*& list) {
    QWidget* p = page(name, caption);
    auto* g = new QGridLayout(p);
    choice = new controls::dropdownlst(p, QString("cmb") + listName);
    const std::string table = alias;
    choice->source = [table](Session& s) {
      return engine::query::orderBy(programs::masters::openMaster(s, table),
                                    [](const engine::Record& r) { return r.text("name"); }, false, {},
                                    {"name", "code"});
    };
    choice->ialias = std::string("cinvprint") + alias;
    choice->setSourcetype(3);
    from = dateBox(p, (std::string("txt") + listName + "from").c_str());
    upto = dateBox(p, (std::string("txt") + listName + "upto").c_str());
    auto* select = new controls::btn(p, QString("cmd") + listName + "sel", "Select");
    g->addWidget(new QLabel(label, p), 0, 0);
    g->addWidget(choice, 0, 1, 1, 3);
    g->addWidget(new QLabel("Date From", p), 1, 0);
    g->addWidget(from, 1, 1);
    g->addWidget(new QLabel("Date Upto", p), 1, 2);
    g->addWidget(upto, 1, 3);
    g->addWidget(select, 1, 4);
    list = makeList(p, (std::string("lst") + listName).c_str(), title,
                    "Inv.No,Date,Amount,Party,City,Sel.", kWidths);
    g->addWidget(list, 2, 0, 1, 6);
    g->setColumnStretch(5, 1);
    g->setRowStretch(2, 1);
    choice->setMinimumWidth(300);
    g->setRowMinimumHeight(0, 30);
    return select;
  };
  auto* cmdagtsel = codePage("page5", "Agent Wise/Sales Man", "Agent/S.Man", "agt", "agent",
                             "Agent/S.Man Wise Invoice List", cmbagent, txtagtfrom, txtagtupto, lstagent);
  auto* cmdtptsel = codePage("page6", "Transport Wise", "Transporter", "tpt", "transport",
                             "Transport Wise Invoice List", cmbtransport, txttptfrom, txttptupto,
                             lsttransport);
  connect(cmdagtsel, &QPushButton::clicked, this, [this] { selectByAgent(); });
  connect(cmdtptsel, &QPushButton::clicked, this, [this] { selectByTransporter(); });
  connect(pgf, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 3) showPartyList();
    // The agent and transporter lists stand on their first entry by name.
    if (index == 4) cmbagent->setSeleval(firstByName(shell_.session, "agt"));
    if (index == 5) cmbtransport->setSeleval(firstByName(shell_.session, "tpt"));
  });

  // The copy label, the option group and the buttons.
  auto* bottom = new QHBoxLayout;
  cmbcopy = new QComboBox(this);
  cmbcopy->setObjectName("cmbcopy");
  for (const char* label : pp::kCopyLabels) cmbcopy->addItem(label);
  cmbcopy->setCurrentIndex(0);
  bottom->addWidget(cmbcopy);
  auto* options = new QGroupBox(this);
  options->setObjectName("optgrp");
  auto* ol = new QHBoxLayout(options);
  optinvoice = new QRadioButton("Invoice", options);
  optchallan = new QRadioButton("Challan/Performa Invoice", options);
  opttransport = new QRadioButton("Transport Copy", options);
  for (auto* o : {optinvoice, optchallan, opttransport}) ol->addWidget(o);
  optinvoice->setChecked(true);
  const bool optionShown = shell.company.instsrno1 == "KQ1113" && handover_.bksub21 == "SLI";
  options->setVisible(optionShown);
  options->setEnabled(optionShown);
  bottom->addWidget(options);
  bottom->addStretch(1);
  cmdprintsel = new controls::btn(this, "cmdprintsel", "Print &Selected");
  cmdprint = new controls::btn(this, "cmdprint", "&Print Current Invoice");
  cmdpreview = new controls::btn(this, "cmdpreview", "Pre&view Current Invoice");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  for (auto* b : {cmdprintsel, cmdprint, cmdpreview, cmdexit}) bottom->addWidget(b);
  top->addLayout(bottom);
  connect(cmdprintsel, &QPushButton::clicked, this, [this] { printSelected(); });
  connect(cmdprint, &QPushButton::clicked, this, [this] { printCurrent(); });
  connect(cmdpreview, &QPushButton::clicked, this, [this] { previewCurrent(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  for (auto* l : {lstinv, lstdate, lstcustom, lstparty, lstagent, lsttransport}) {
    l->start();
    l->list1->installEventFilter(this);
    l->Label1->setBuddy(l->list1);
  }

  // Opening: the work list unticked, the ranges from the current document
  // up to the book's highest number.
  current_ = handover_.unq21;
  list_ = pp::InvoiceWorkList::build(shell.session, handover_.family, handover_.bkcode21,
                                     shell.session.globals().branchcode);
  for (const auto& r : list_.rows()) {
    if (r.unq == current_) {
      txtinvfrom->setValue(Value(static_cast<double>(pp::numberValue(r.bn))));
      txtdatefrom->setValue(Value::date(r.storedDate));
    }
  }
  if (!list_.rows().empty()) {
    txtinvupto->setValue(Value(static_cast<double>(pp::numberValue(list_.rows().front().bn))));
    txtdateupto->setValue(Value::date(list_.rows().front().storedDate));
  }
  redraw();
  resize(900, 560);
}

pp::InvoicePrintRequest invprint::request() const {
  pp::InvoicePrintRequest r;
  r.bookCode = handover_.bkcode21;
  r.unq = current_;
  r.kind = handover_.bksub21;
  r.family = handover_.family;
  r.copyLabel = cmbcopy->currentText().toStdString();
  r.option = optchallan->isChecked() ? 2 : opttransport->isChecked() ? 3 : 1;
  r.layoutVariant = handover_.layoutVariant;
  return r;
}

void invprint::fill(controls::clist* list, const std::vector<pp::InvoiceListRow>& rows, bool partyFirst) {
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

void invprint::redraw() {
  for (auto* l : {lstinv, lstdate, lstcustom}) fill(l, list_.rows());
  auto ticks = [&](std::vector<pp::InvoiceListRow>& rows) {
    for (auto& row : rows) {
      for (const auto& w : list_.rows()) {
        if (w.unq == row.unq) row.tik = w.tik;
      }
    }
  };
  ticks(agentRows_);
  ticks(transportRows_);
  fill(lstagent, agentRows_);
  fill(lsttransport, transportRows_);
  if (pgf->currentIndex() == 3) fill(lstparty, list_.partyList(), true);
}

void invprint::showPartyList() { fill(lstparty, list_.partyList(), true); }

void invprint::toggle(controls::clist* list) {
  QTreeWidgetItem* item = list->list1->currentItem();
  if (!item) return;
  const int row = list->list1->currentRowIndex();
  list_.toggle(item->data(0, Qt::UserRole).toString().toStdString());
  redraw();
  list->list1->setCurrentRowIndex(row);
}

void invprint::selectByNumber() {
  if (!list_.selectByNumber(shell_.session, static_cast<long>(txtinvfrom->value().asNumber()),
                            static_cast<long>(txtinvupto->value().asNumber()))) {
    txtinvupto->setFocus();
    return;
  }
  redraw();
}

void invprint::selectByDate() {
  if (!list_.selectByDate(shell_.session, stored(txtdatefrom), stored(txtdateupto))) {
    txtdateupto->setFocus();
    return;
  }
  redraw();
}

void invprint::selectByAgent() {
  std::vector<pp::InvoiceListRow> rows;
  if (!list_.selectByAgent(shell_.session, cmbagent->seleval(), stored(txtagtfrom), stored(txtagtupto), rows)) {
    cmbagent->setFocus();
    return;
  }
  agentRows_ = rows;
  redraw();
}

void invprint::selectByTransporter() {
  std::vector<pp::InvoiceListRow> rows;
  if (!list_.selectByTransporter(shell_.session, cmbtransport->seleval(), stored(txttptfrom),
                                 stored(txttptupto), rows)) {
    cmbtransport->setFocus();
    return;
  }
  transportRows_ = rows;
  redraw();
}

void invprint::printSelected() {
  const std::string last = pp::printSelected(shell_.session, list_, request());
  if (!last.empty()) current_ = last;
}

void invprint::printCurrent() { pp::printInvoice(shell_.session, request(), pp::PrintMode::Print); }

void invprint::previewCurrent() { pp::printInvoice(shell_.session, request(), pp::PrintMode::Show); }

void invprint::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F10 && pgf->currentIndex() == 2) {
    list_.clearTicks();
    redraw();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool invprint::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    for (auto* l : {lstinv, lstdate, lstcustom, lstparty, lstagent, lsttransport}) {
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

void openinvprint(Shell& shell, const InvoicePrintHandover& handover) {
  invprint screen(shell, handover);
  masters::runModal(shell.session, screen);
}

void printFromBrowser(Shell& shell, const InvoicePrintHandover& handover,
                      const pp::DispatchInput& dispatch) {
  if (!pp::printEnabled(handover.bkcode21)) return;
  const pp::PrintTarget target = pp::printTarget(dispatch);
  if (pp::isOutsideProgram(target)) {
    shell.session.ui().message(pp::fallbackNote(target), "ORV::Info", MsgIcon::Information);
  }
  openinvprint(shell, handover);
}

}  // namespace orv::forms::inv

/*
 * Runs the entry of one document: a header band, a grid of lines and two footer pages over the
 * tables named in the context. The constructor builds the widgets, hides what the layout leaves
 * out, then loads the stored document or proposes a new one. Lines and footer stay shut until
 * cmdsave has stored the header and set invunq_, the key they all hang on. After that, line
 * screens and footer boxes lead back to cmdcalc, which stores the totals and shows them. addmode_
 * tells whether the header is still unsaved, while contadd_ keeps the caller's mode and decides
 * between leaving and starting the next document.
 */
#include "forms/inv/invshowadd.h"

#include "forms/acc/installmentadd.h"
#include "forms/inv/invshowamtadd.h"
#include "forms/inv/invshowprdadd.h"
#include "forms/inv/invshowprdadd_parts.h"
#include "forms/inv/invshowprdaddauto.h"
#include "forms/inv/scrinvshowprdaddauto.h"
#include "forms/inv/scrinvshowadd.h"
#include "forms/inv/srvinvshowadd.h"
#include "forms/inv/entry_parts.h"
#include "forms/inv/line_screen_parts.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "controls/screen_check.h"
#include "data/company_globals.h"
#include "data/gst.h"
#include "data/rights.h"
#include "engine/query.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "lib/locks.h"
#include "lib/number_format.h"
#include "programs/inv/browser_actions.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_rows.h"
#include "programs/masters/accounts.h"
#include "programs/posting/farepl.h"
#include "programs/lines/line_save.h"

namespace orv::forms::inv {

namespace pinv = programs::inv;
using pinv::DocumentKind;
using pinv::FooterKind;
using pinv::LineList;
using pinv::NumberField;

namespace {

using engine::trimmed;
using entry_parts::entryBox;

// The settings of a drop-down list whose F2/F3 add or edit the master
// `master` in place: its look-store name, columns and their widths.
void masterList(controls::dropdownlst& list, const char* ialias, int cols, const char* widths, const char* master,
                int minWidth) {
  list.ialias = ialias;
  list.cols = cols;
  list.colwidth = widths;
  list.invokemaster = true;
  list.invokealias = master;
  list.setMinimumWidth(minWidth);
  list.setSourcetype(3);
}

using entry_parts::byName;
std::string textOf(const QLineEdit* t) { return trimmed(t->text().toStdString()); }
// Reads as atof does: a blank box or one starting with letters gives 0, and reading stops at the
// first character that is not part of a number, so "1,200" would give 1.
double numberOf(const controls::txt* t) { return std::atof(textOf(t).c_str()); }
std::string dateOf(const controls::txt* t) {
  const engine::Value v = t->value();
  return trimmed(v.asText());
}
void setNumber(controls::txt* t, double v, int decimals = 2) {
  t->setText(QString::fromStdString(orv::fixedWidth(v, 12, decimals)).trimmed());
}
void setText(QLineEdit* t, std::string_view s) { t->setText(QString::fromStdString(trimmed(s))); }
void setDate(controls::txt* t, std::string_view s) { t->setValue(engine::Value::date(trimmed(s))); }

// Dates travel as yyyymmdd text, so they can be compared as strings. "20240228" plus 2 gives
// "20240301", the leap day counted. A blank or invalid date gives an empty string rather than a
// wrong date.
std::string addDays(std::string_view ymd, int days) {
  const QDate d = QDate::fromString(QString::fromStdString(trimmed(ymd)), "yyyyMMdd");
  return d.isValid() ? d.addDays(days).toString("yyyyMMdd").toStdString() : std::string();
}

// The footer boxes by header field: the numbers and the texts of DocumentFooter.
struct NumberBox {
  // Pairs a box's field name with the footer member it fills. footer() reads the boxes through
  // these pairs and showFooter() writes them back, so one entry serves both directions.
  const char* field;
  double pinv::DocumentFooter::*member;
};
struct TextBox {
  const char* field;
  std::string pinv::DocumentFooter::*member;
};
// A typed number box whose field is missing from this table is neither loaded nor saved, without
// any error. The computed boxes such as netamt and tdiscamt are left out on purpose: showFigures
// fills them.
const NumberBox kNumbers[] = {
    {"addamt", &pinv::DocumentFooter::addamt},   {"less", &pinv::DocumentFooter::less},
    {"discount", &pinv::DocumentFooter::discount}, {"labour", &pinv::DocumentFooter::labour},
    {"cramt1", &pinv::DocumentFooter::cramt1},   {"dramt1", &pinv::DocumentFooter::dramt1},
    {"cashrec", &pinv::DocumentFooter::cashrec}, {"recno", &pinv::DocumentFooter::recno},
    {"disc", &pinv::DocumentFooter::disc},       {"exduty", &pinv::DocumentFooter::exduty},
    {"frtamt", &pinv::DocumentFooter::frtamt},   {"enttxon", &pinv::DocumentFooter::enttxon},
    {"enttxrt", &pinv::DocumentFooter::enttxrt}, {"entamt", &pinv::DocumentFooter::entamt},
    {"kmton", &pinv::DocumentFooter::kmton},     {"kmtrt", &pinv::DocumentFooter::kmtrt},
    {"kmtamt", &pinv::DocumentFooter::kmtamt},   {"cases", &pinv::DocumentFooter::cases},
    {"hypamt", &pinv::DocumentFooter::hypamt},   {"insuramt", &pinv::DocumentFooter::insuramt},
    {"rtoamt", &pinv::DocumentFooter::rtoamt},   {"exchange", &pinv::DocumentFooter::exchange},
    {"onroad", &pinv::DocumentFooter::onroad},   {"downpay", &pinv::DocumentFooter::downpay},
};
const TextBox kTexts[] = {
    {"grno", &pinv::DocumentFooter::grno},       {"grdt", &pinv::DocumentFooter::grdt},
    {"vehno", &pinv::DocumentFooter::vehno},     {"remark", &pinv::DocumentFooter::remark},
    {"remarkb", &pinv::DocumentFooter::remarkb}, {"remarkc", &pinv::DocumentFooter::remarkc},
    {"remarkd", &pinv::DocumentFooter::remarkd}, {"ordno", &pinv::DocumentFooter::ordno},
    {"orddt", &pinv::DocumentFooter::orddt},     {"trans", &pinv::DocumentFooter::trans},
    {"refno", &pinv::DocumentFooter::refno},     {"bank", &pinv::DocumentFooter::bank},
    {"badd", &pinv::DocumentFooter::badd},       {"covernote", &pinv::DocumentFooter::covernote},
};
// These two boxes are read and written as date values, in yyyymmdd form; the other texts are taken
// as typed and trimmed.
bool isDateField(std::string_view f) { return f == "grdt" || f == "orddt"; }

}  // namespace

invshowadd::invshowadd(Shell& shell, const pinv::DocumentContext& context, const EntryHandOver& handOver,
                       QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      screenctx_(shell.session, shell.company, "INVSHOWADD.SCX"),
      ctx_(context),
      handOver_(handOver) {
  setObjectName("invshowadd");
  screenctx_.attach(this);
  setModal(true);
  setWindowTitle("Document Entry");
  // Step 1: the caller's values.
  menuid_ = ctx_.menuid1;
  bksubtype_ = std::string(pinv::kindCode(ctx_.kind));
  // Both start with the caller's mode but part later: addmode_ drops to false once the header is
  // created and rises again for a next document, while contadd_ stays as it was set here.
  addmode_ = contadd_ = handOver.addmode21;
  showrun_ = handOver.showrun;
  layout_ = pinv::entryLayout(ctx_, shell_.company);
  // Step 6: the stored header of the working branch.
  if (!addmode_) {
    // Several rows may carry the key, and the one taken has to belong to the working branch. If
    // none does, invunq_ stays empty: loadValues then shows a blank header and cmdcalc returns at
    // once.
    engine::Table& h = pinv::requiredTable(shell_.session, ctx_.invflh);
    for (std::uint32_t r : pinv::findRows(h, "unq", handOver.unq21)) {
      h.go(r);
      if (h.trimmed("f_mbrnch") == trimmed(shell_.session.globals().branchcode)) invunq_ = h.trimmed("unq");
    }
  }
  // The order matters: applyLayout shows and hides widgets that build has made, and refreshEntry
  // then fills them and places the focus. layout_ and invunq_ must already be set, since these
  // steps read them.
  build();
  applyLayout();
  refreshEntry();
}

// Takes off the application-wide filter that build put on, so that no key or focus event reaches
// eventFilter while the members it reads are being destroyed.
invshowadd::~invshowadd() { qApp->removeEventFilter(this); }

void invshowadd::build() {
  Session& session = shell_.session;
  auto label = [](QWidget* p, const char* name, const char* caption) { return new controls::lbl(p, name, caption); };
  // Click focus keeps a computed box out of the Tab order, while a click still lets its figure be
  // selected and copied.
  auto readOnly = [&](QWidget* p, const char* name, int width) {
    auto* t = entryBox(p, name, width, controls::txt::Kind::Number);
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::ClickFocus);
    return t;
  };
  const auto accounts = entry_parts::accountsWhere;

  lblhead = label(this, "lblhead", "");
  QFont big = lblhead->font();
  big.setPointSize(big.pointSize() + 3);
  big.setBold(true);
  lblhead->setFont(big);
  lblbook = label(this, "lblbook", "");
  lblbook->setFont(big);

  // ---- header band
  auto* head = new QGroupBox("Invoice Header", this);
  head->setObjectName("pghead");
  auto* g = new QGridLayout(head);
  g->setVerticalSpacing(3);
  lblinv = label(head, "lblinv", "Invoice No.");
  bn = entryBox(head, "bn", 80, controls::txt::Kind::Number);
  bn->setDecimals(0);
  // Not a tab stop: Alt+N reaches it.
  line_parts::ownKey(this, bn, bn, QKeySequence(Qt::ALT | Qt::Key_N));
  psno = entryBox(head, "psno", 110);
  date = entryBox(head, "date", 95, controls::txt::Kind::Date);
  date->setMaximumWidth(120);
  cscr = new QComboBox(head);
  cscr->setObjectName("cscr");
  cscr->addItems({"Credit", "Cash"});
  OUTOFST = new QCheckBox("&OUT OF STATE", head);  // Alt+O
  OUTOFST->setObjectName("OUTOFST");

  const bool pob = ctx_.kind == DocumentKind::POB;
  pnmlst = new controls::dropdownlst(head, "pnmlst");
  // For a POB document an account is offered when some stc row holds its code in f_maso, and the
  // list is empty if stc is not open. Other kinds offer atype 11 and 12, which this screen treats
  // as cash accounts, and the accounts whose f_msch is a party schedule.
  pnmlst->source = accounts([pob](Session& s, const engine::Record& r) {
    if (pob) {
      engine::Table* stc = s.workspace().byAlias("stc");
      if (stc == nullptr) return false;
      return !pinv::findRows(*stc, "f_maso", r.trimmed("code")).empty();
    }
    const int atype = static_cast<int>(r.number("atype"));
    return atype == 11 || atype == 12 || programs::masters::isPartySchedule(s, r.trimmed("f_msch"));
  });
  masterList(*pnmlst, "invmasdisp", 3, "280,280,150", "acc", 300);

  agtdisp = new controls::dropdownlst(head, "agtdisp");
  // With AGTMASFLTR 1 a sales document of a party that is not a cash
  // account offers the agents attached to the party (KQ1110: only its
  // default agent); otherwise every agent.
  agtdisp->source = [this](Session& s) {
    engine::Table* t = s.workspace().byAlias("agt");
    if (t == nullptr) throw engine::UsageError("table agt is not open");
    const data::CompanyGlobals& g = shell_.company;
    const bool salesKind =
        ctx_.kind == DocumentKind::SLI || ctx_.kind == DocumentKind::SIP || ctx_.kind == DocumentKind::SJC;
    std::string party, defaultAgent;
    bool cashAccount = false;
    // Works from chosenParty_ and not from the party list, so partyChosen has to set that member
    // before it makes this list again. A code that mas does not hold leaves party empty, which
    // turns the filter off.
    if (engine::Table* mas = s.workspace().byAlias("mas"); mas && !chosenParty_.empty()) {
      engine::TablePlace keep(*mas);  // the party list's reader stands on its row
      if (const auto r = pinv::findRows(*mas, "code", chosenParty_); !r.empty()) {
        mas->go(r.front());
        party = chosenParty_;
        defaultAgent = mas->trimmed("f_magt");
        const int atype = static_cast<int>(mas->number("atype"));
        cashAccount = atype == 11 || atype == 12;
      }
    }
    // All four conditions are needed to narrow the list. A cash account, a purchase document or a
    // blank party therefore offers every agent, even with AGTMASFLTR at 1.
    const bool filtered = g.AGTMASFLTR == 1 && salesKind && !party.empty() && !cashAccount;
    const bool onlyDefault = trimmed(g.instsrno1) == "KQ1110";
    return engine::query::orderBy(
        *t, [](const engine::Record& r) { return r.text("name"); }, false,
        [=](const engine::Record& r) {
          if (!filtered) return true;
          return onlyDefault ? r.trimmed("code") == defaultAgent : r.trimmed("f_mas") == party;
        },
        {"name", "code"});
  };
  masterList(*agtdisp, "invagtdisp", 1, "300", "agt", 200);

  invmas2 = new controls::dropdownlst(head, "invmas2");
  invmas2->source = accounts([](Session&, const engine::Record&) { return true; });
  masterList(*invmas2, "invmas2disp", 3, "280,280,150", "acc", 200);

  pname = entryBox(head, "pname", 200);
  pname->setMaxLength(30);
  padd = entryBox(head, "padd", 200);
  padd->setMaxLength(30);
  padd2 = entryBox(head, "padd2", 160);
  padd2->setMaxLength(30);
  fname = entryBox(head, "fname", 160);
  fname->setMaxLength(30);
  city = entryBox(head, "city", 120);
  city->setMaxLength(20);
  crdays = readOnly(head, "crdays", 50);
  duedate = entryBox(head, "duedate", 95, controls::txt::Kind::Date);
  duedate->datecheck = false;
  tin = entryBox(head, "tin", 130);
  tin->setMaxLength(15);
  ph = entryBox(head, "ph", 110);
  ph->setMaxLength(15);
  dlno = entryBox(head, "dlno", 110);
  dlno->setMaxLength(15);
  pbn = entryBox(head, "pbn", 110);
  pbn->setMaxLength(10);
  bdate = entryBox(head, "bdate", 95, controls::txt::Kind::Date);
  bdate->datecheck = false;
  billamt = entryBox(head, "billamt", 90, controls::txt::Kind::Number);
  pono = entryBox(head, "pono", 70, controls::txt::Kind::Number);
  pono->setDecimals(0);
  podate = entryBox(head, "podate", 95, controls::txt::Kind::Date);
  podate->datecheck = false;
  igst = readOnly(head, "IGST", 85);
  cgst = readOnly(head, "CGST", 85);
  sgst = readOnly(head, "SGST", 85);
  totqty = readOnly(head, "totqty", 70);
  // The header's gross `amt` and its further discount `discp` (notes), shown only.
  grossamt = readOnly(head, "grossamt", 85);
  discp = readOnly(head, "discp", 85);
  lblclbal = label(head, "lblclbal", "");
  cashBookBal = label(head, "cashBookBal", "");

  int row = 0;
  // Add each label directly before its box. applyLayout looks for a box's label at the grid place
  // one before the box, so anything put between them would leave the label showing when the box is
  // hidden.
  auto put = [&](QWidget* w, int r, int c, int span = 1) { g->addWidget(w, r, c, 1, span); };
  put(lblinv, row, 0); put(bn, row, 1);
  put(label(head, "lbldate", "Date"), row, 2); put(date, row, 3);
  put(label(head, "lblcscr", "Mode"), row, 4); put(cscr, row, 5);
  put(label(head, "lblpsno", "Challan No."), row, 6); put(psno, row, 7);
  put(OUTOFST, row, 8, 2);
  ++row;
  put(label(head, "lblparty", "Party"), row, 0); put(pnmlst, row, 1, 3);
  put(label(head, "lblagt", "Agt/S.Man"), row, 4); put(agtdisp, row, 5, 2);
  put(label(head, "lbldrac", "Dr.A/c"), row, 7); put(invmas2, row, 8, 2);
  ++row;
  put(label(head, "lblname", "Name"), row, 0); put(pname, row, 1, 3);
  put(label(head, "lblcity", "City"), row, 4); put(city, row, 5);
  put(label(head, "lblcrday", "Cr.Days"), row, 6); put(crdays, row, 7);
  put(label(head, "lbldue", "Due Date"), row, 8); put(duedate, row, 9);
  ++row;
  put(label(head, "lbladd", "Address"), row, 0); put(padd, row, 1, 3);
  put(label(head, "lblgstin", "GSTIN"), row, 4); put(tin, row, 5);
  put(label(head, "lblph", "Ph."), row, 6); put(ph, row, 7);
  put(label(head, "lbldlno", "DL No"), row, 8); put(dlno, row, 9);
  ++row;
  put(label(head, "lbladd2", "Address 2"), row, 0); put(padd2, row, 1, 3);
  put(label(head, "lblfname", "Father"), row, 4); put(fname, row, 5);
  put(label(head, "lblpono", "P.O.No"), row, 6); put(pono, row, 7);
  put(label(head, "lblpodate", "P.O. Date"), row, 8); put(podate, row, 9);
  ++row;
  put(label(head, "lblpbn", "Invoice No."), row, 0); put(pbn, row, 1);
  put(label(head, "lblbdate", "Bill Date"), row, 2); put(bdate, row, 3);
  put(label(head, "lblbillamt", "Bill Amount"), row, 4); put(billamt, row, 5);
  put(label(head, "lblclbaltitle", "Cl. Bal."), row, 6); put(lblclbal, row, 7);
  put(label(head, "lblcashbal", "Cash Bal."), row, 8); put(cashBookBal, row, 9);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(5, 1);
  // Tab and Enter go through the header row by row, as it reads.
  {
    // The lists go in whole (a list's frame holds the place Tab finds its box at).
    QWidget* chain[] = {date,  cscr,  psno, OUTOFST, pnmlst, agtdisp, invmas2, pname,
                        city,  duedate, padd, tin,   ph,            dlno,           padd2,          fname,
                        pono,  podate, pbn,  bdate, billamt};
    // Each call places one widget after another, so the pairs have to run from the front of the
    // chain to its end. The read-only boxes are left out, as they take focus by click.
    for (std::size_t i = 1; i < std::size(chain); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  }

  // ---- line list
  ilns = new controls::clist(this, "ilns");
  ilns->title = "Item Details";
  ilnsAmtWise = new controls::clist(this, "ilnsAmtWise");
  ilnsAmtWise->title = "Description";
  for (controls::clist* l : {ilns, ilnsAmtWise}) {
    l->setMinimumHeight(130);
    l->start();
    // The row number is an index into lineKeys_, which holds the keys in the order shown. eunq
    // then names the line that Edit and Delete work on. With no row marked (-1), or a row beyond
    // the keys, eunq stays as it was.
    l->InteractiveChange = [this, l] {
      const int r = l->list1->currentRowIndex();
      if (r >= 0 && r < static_cast<int>(lineKeys_.size())) eunq = lineKeys_[r];
    };
  }
  cmdadd = new controls::btn(this, "cmdadd", "Add (F2)");
  cmdedit = new controls::btn(this, "cmdedit", "Edit (F3)");
  cmddel = new controls::btn(this, "cmddel", "Del (F4)");
  cmdsavebtn = new controls::btn(this, "cmdsave", "&Save");
  cmdexitbtn = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdadd, &QPushButton::clicked, this, [this] { lineAdd(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { lineEdit(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { lineDel(); });
  connect(cmdsavebtn, &QPushButton::clicked, this, [this] { cmdsave(); });
  connect(cmdexitbtn, &QPushButton::clicked, this, [this] { cmdexit(); });

  // ---- footer pages
  pages = new QTabWidget(this);
  pages->setObjectName("pages");
  auto* page1 = new QWidget;
  auto* page2 = new QWidget;
  pages->addTab(page1, "Amt Calculations");
  pages->addTab(page2, "LR Details");
  const auto amountGrid = [](QWidget* box, std::map<std::string, controls::txt*>& boxes,
                              entry_parts::AmountItems items, int perRow) {
    // The third value of each item marks a computed box, which is made read-only. The boxes go
    // into the map under their field names, and the rest of the class finds them there.
    return entry_parts::amountGrid(box, boxes, items, perRow, [](QWidget* p, const char* field, bool computed) {
      auto* t = entryBox(p, field, 85, controls::txt::Kind::Number);
      if (computed) {
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::ClickFocus);
      }
      return t;
    });
  };
  saldtl = new QGroupBox(page1);
  saldtl->setObjectName("saldtl");
  amountGrid(saldtl, salesBoxes,
             {{"Less", "less", false}, {"Discount", "discount", false}, {"Labour/Cour.", "addamt", false},
              {"Freight", "labour", false}, {"Add", "cramt1", false}, {"Less", "dramt1", false},
              {"Trade Disc", "tdiscamt", true}, {"Sch.Amt", "schamt", true}, {"VAT/TAX", "lstamt", true},
              {"CESS", "scstamt", true}, {"R/off", "roamt", true}, {"Net Amt", "netamt", true}},
             3);
  cashdtl = new QGroupBox("Cash Paid", page1);
  cashdtl->setObjectName("cashdtl");
  // These two boxes share the salesBoxes map with the sales amounts, so footer() and showFooter()
  // find receipt number and cash in the same place as the other sales figures.
  amountGrid(cashdtl, salesBoxes, {{"Receipt No.", "recno", false}, {"Amount", "cashrec", false}}, 1);
  salesBoxes["recno"]->setDecimals(0);
  purdtl = new QGroupBox(page1);
  purdtl->setObjectName("purdtl");
  auto* pg = amountGrid(purdtl, purchaseBoxes,
                        {{"CD/Less", "disc", false}, {"Exise/Add", "exduty", false}, {"Add", "addamt", false},
                         {"Less", "less", false}, {"Freight", "frtamt", false}, {"VAT/CST", "lstamt", true},
                         {"CST", "cstamt", true}, {"Discount", "tdiscamt", true}, {"Scheme", "schamt", true},
                         {"CESS", "scstamt", true}, {"R/off", "roamt", true}, {"Net Amt", "netamt", true}},
                        3);
  // Placed by hand below the amounts: twelve items at three to a row take rows 0 to 3, so row 4 is
  // the first free one. Adding a thirteenth item above means moving this box down.
  bndiff = readOnly(purdtl, "bndiff", 85);
  pg->addWidget(label(purdtl, "lblbndiff", "Diff. in Bill"), 4, 0);
  pg->addWidget(bndiff, 4, 1);
  taxdtl = new controls::clist(page1, "taxdtl");
  taxdtl->title = "Tax Collected Detail";
  taxdtl->setMinimumWidth(240);
  taxdtl->setMinimumHeight(90);
  taxdtl->start();
  auto* p1 = new QHBoxLayout(page1);
  p1->setContentsMargins(4, 2, 4, 2);
  p1->addWidget(saldtl);
  p1->addWidget(purdtl);
  // The cash paid and the GST totals share a column, so that the page fits
  // a screen of 1024 pixels.
  auto* cashAndGst = new QVBoxLayout;
  cashAndGst->addWidget(cashdtl);
  // The GST, quantity, gross and discount boxes were made as children of the header group. Putting
  // this layout into the one of page1 makes them children of that page, so they show and hide with
  // it.
  auto* gstCol = new QGridLayout;
  gstCol->addWidget(label(page1, "lblsgst", "S.G.S.T."), 0, 0);
  gstCol->addWidget(sgst, 0, 1);
  gstCol->addWidget(label(page1, "lblcgst", "C.G.S.T."), 1, 0);
  gstCol->addWidget(cgst, 1, 1);
  gstCol->addWidget(label(page1, "lbligst", "I.G.S.T."), 2, 0);
  gstCol->addWidget(igst, 2, 1);
  gstCol->addWidget(label(page1, "lbltotqty", "Total Pcs"), 3, 0);
  gstCol->addWidget(totqty, 3, 1);
  gstCol->addWidget(label(page1, "lblgrossamt", "Gross"), 4, 0);
  gstCol->addWidget(grossamt, 4, 1);
  gstCol->addWidget(label(page1, "lbldiscp", "Disc."), 5, 0);
  gstCol->addWidget(discp, 5, 1);
  cashAndGst->addLayout(gstCol);
  cashAndGst->addStretch(1);
  p1->addLayout(cashAndGst);
  p1->addWidget(taxdtl, 1);

  lrdtl = new QGroupBox("L.R. Details", page2);
  lrdtl->setObjectName("lrdtl");
  auto* lg = new QGridLayout(lrdtl);
  lg->setVerticalSpacing(2);
  tptdisp = new controls::dropdownlst(lrdtl, "tptdisp");
  tptdisp->source = byName("tpt");
  masterList(*tptdisp, "invtptdisp", 1, "250", "tpt", 200);
  lg->addWidget(label(lrdtl, "lbltpt", "Through"), 0, 0);
  lg->addWidget(tptdisp, 0, 1, 1, 3);
  int li = 0;
  for (const auto& [caption, field, kind] :
       std::initializer_list<std::tuple<const char*, const char*, controls::txt::Kind>>{
           {"Cases", "cases", controls::txt::Kind::Number}, {"L.R.No.", "grno", controls::txt::Kind::Text},
           {"Date", "grdt", controls::txt::Kind::Date}, {"Veh.No", "vehno", controls::txt::Kind::Text}}) {
    auto* t = entryBox(lrdtl, field, 95, kind);
    if (kind == controls::txt::Kind::Date) t->datecheck = false;
    if (std::string(field) == "cases") t->setDecimals(0);
    lrBoxes[field] = t;
    // Two fields to a row, each taking a label and a box column, below the transporter on row 0.
    // The third field, grdt, has li 2 and lands on row 2, columns 0 and 1; vehno has li 3 and
    // takes columns 2 and 3 of that row.
    lg->addWidget(label(lrdtl, (std::string("lbl") + field).c_str(), caption), 1 + li / 2, 2 * (li % 2));
    lg->addWidget(t, 1 + li / 2, 2 * (li % 2) + 1);
    ++li;
  }
  lrBoxes["vehno"]->setMaxLength(15);
  int ri = 0;
  // The four remark boxes stand in columns 4 and 5, beside the transport fields, on rows 0 to 3.
  // Only the first has a caption; the others continue it.
  for (const char* field : {"remark", "remarkb", "remarkc", "remarkd"}) {
    auto* t = entryBox(lrdtl, field, 260);
    t->setMaxLength(50);
    lrBoxes[field] = t;
    lg->addWidget(label(lrdtl, (std::string("lbl") + field).c_str(), ri == 0 ? "Remark" : ""), ri, 4);
    lg->addWidget(t, ri, 5);
    ++ri;
  }
  lrBoxes["remarkd"]->lostevent = [this] {};

  jobDtl = new QGroupBox("Job", page2);
  jobDtl->setObjectName("jobDtl");
  {
    auto* jg = new QGridLayout(jobDtl);
    int i = 0;
    for (const auto& [caption, field, kind, len] :
         std::initializer_list<std::tuple<const char*, const char*, controls::txt::Kind, int>>{
             {"Job No.", "refno", controls::txt::Kind::Text, 10}, {"Order No,", "ordno", controls::txt::Kind::Text, 15},
             {"Order Date", "orddt", controls::txt::Kind::Date, 0},
             {"Vehicle No", "trans", controls::txt::Kind::Text, 15}}) {
      auto* t = entryBox(jobDtl, field, 95, kind);
      // The date box gives a length of 0, which means that no limit is set for it.
      if (len > 0) t->setMaxLength(len);
      jobBoxes[field] = t;
      jg->addWidget(label(jobDtl, (std::string("lbl") + field).c_str(), caption), i, 0);
      jg->addWidget(t, i, 1);
      ++i;
    }
  }
  entkmt = new QGroupBox("Entry Tax / K.M. Tax", page2);
  entkmt->setObjectName("entkmt");
  amountGrid(entkmt, entryTaxBoxes,
             {{"Ent.Tax On", "enttxon", false}, {"Ent.Tax @", "enttxrt", false}, {"Ent.Tax", "entamt", false},
              {"K.M. Tax On", "kmton", false}, {"K.M. Tax @", "kmtrt", false}, {"K.M. Tax", "kmtamt", false}},
             3);
  hpDtl = new QGroupBox("Vehicle Finance", page2);
  hpDtl->setObjectName("hpDtl");
  {
    auto* hg = new QGridLayout(hpDtl);
    hg->setVerticalSpacing(2);
    hypdisp = new controls::dropdownlst(hpDtl, "hypdisp");
    hypdisp->source = byName("hyp");
    masterList(*hypdisp, "invhypdisp", 1, "250", "hyp", 115);
    auto accountList = [&](const char* name, const char* ialias) {
      auto* d = new controls::dropdownlst(hpDtl, name);
      d->source = accounts([](Session&, const engine::Record&) { return true; });
      masterList(*d, ialias, 3, "280,280,150", "acc", 115);
      return d;
    };
    invExchdisp = accountList("invExchdisp", "invexchdisp");
    invRTOdisp = accountList("invRTOdisp", "invrtodisp");
    invINSdisp = accountList("invINSdisp", "invinsdisp");
    // Each cell sets either field or list, never both. A field gets a new box that is kept in
    // hpBoxes; a list is one already made above and is only placed, with its label named after the
    // list's object name.
    struct Cell {
      const char* caption;
      const char* field;  // a box of hpBoxes, or nullptr for the list
      bool number;
      controls::dropdownlst* list;
    };
    int i = 0;
    for (const Cell& c : std::initializer_list<Cell>{
             {"Hyp With", nullptr, false, hypdisp}, {"", "bank", false, nullptr}, {"", "badd", false, nullptr},
             {"Hyp. Amt", "hypamt", true, nullptr}, {"Insurance", "insuramt", true, nullptr},
             {"RTO", "rtoamt", true, nullptr}, {"Cover Note", "covernote", false, nullptr},
             {"Exch. With", nullptr, false, invExchdisp}, {"Exchange", "exchange", true, nullptr},
             {"On Road", "onroad", true, nullptr}, {"Dwn.Pay", "downpay", true, nullptr},
             {"RTO A/c", nullptr, false, invRTOdisp}, {"Ins. A/c", nullptr, false, invINSdisp}}) {
      QWidget* w = c.list;
      std::string name = c.list ? c.list->objectName().toStdString() : std::string(c.field);
      if (c.field != nullptr) {
        auto* t = entryBox(hpDtl, c.field, c.number ? 85 : 115,
                       c.number ? controls::txt::Kind::Number : controls::txt::Kind::Text);
        if (!c.number) t->setMaxLength(std::string(c.field) == "covernote" ? 30 : 50);
        hpBoxes[c.field] = t;
        w = t;
      }
      // Three cells to a row, each taking two columns. "Exch. With" is cell 7, so it goes to row 2
      // (7 / 3) with its label in column 2 (2 * (7 % 3)) and its list in column 3.
      hg->addWidget(label(hpDtl, ("lbl" + name).c_str(), c.caption), i / 3, 2 * (i % 3));
      hg->addWidget(w, i / 3, 2 * (i % 3) + 1);
      ++i;
    }
    hpBoxes["insuramt"]->setDecimals(1);
  }
  // Two rows, so that the page fits a screen of 1024 pixels: the L.R. and
  // job boxes, then the entry tax and the vehicle finance.
  auto* p2 = new QGridLayout(page2);
  p2->setContentsMargins(4, 2, 4, 2);
  p2->setVerticalSpacing(2);
  p2->addWidget(lrdtl, 0, 0);
  p2->addWidget(jobDtl, 0, 1);
  p2->addWidget(entkmt, 1, 0);
  p2->addWidget(hpDtl, 2, 0, 1, 2);
  p2->setColumnStretch(2, 1);

  // Every typed box of the footer runs the totals when it is left; the
  // sales add/less boxes show the figures while the user types (computed,
  // not stored: the end state is that of a run per keystroke).
  for (auto* boxes : {&salesBoxes, &purchaseBoxes, &lrBoxes, &jobBoxes, &entryTaxBoxes, &hpBoxes})
    for (auto& [field, t] : *boxes) {
      // A computed box is written by showFigures and cannot be typed in, so leaving it has nothing
      // new to store.
      if (t->isReadOnly()) continue;
      t->lostevent = [this] { cmdcalc(true); };
    }
  // textEdited is sent for typing and not for setText, so the figures that showFigures writes into
  // the boxes do not start this run again.
  for (const char* f : {"less", "discount", "addamt", "labour"})
    connect(salesBoxes[f], &QLineEdit::textEdited, this, [this] { cmdcalc(false); });
  // Makes the handler for one tax from its base, rate and amount fields. A base of 0 clears the
  // rate and the amount too, so no tax is left standing on nothing; otherwise the amount is worked
  // out again from base and rate. The totals are stored after that, so that they include the new
  // amount.
  auto taxAmount = [this](const char* base, const char* rate, const char* amount) {
    return [this, base, rate, amount] {
      controls::txt* b = entryTaxBoxes[base];
      controls::txt* r = entryTaxBoxes[rate];
      controls::txt* a = entryTaxBoxes[amount];
      if (numberOf(b) == 0) {
        setNumber(r, 0);
        setNumber(a, 0);
      } else {
        setNumber(a, pinv::bookedTaxAmount(numberOf(b), numberOf(r)));
      }
      cmdcalc(true);
    };
  };
  for (const char* f : {"enttxon", "enttxrt"}) entryTaxBoxes[f]->lostevent = taxAmount("enttxon", "enttxrt", "entamt");
  for (const char* f : {"kmton", "kmtrt"}) entryTaxBoxes[f]->lostevent = taxAmount("kmton", "kmtrt", "kmtamt");
  // Removes the handler that the loop above gave to the two amount boxes, so leaving them runs
  // nothing. An amount typed by hand stays until its base or rate box is left, and goes into the
  // document with the next stored run of the totals. These assignments must therefore follow that
  // loop.
  entryTaxBoxes["entamt"]->lostevent = nullptr;
  entryTaxBoxes["kmtamt"]->lostevent = nullptr;

  // The header's hooks.
  pnmlst->interchange = [this] { partyChosen(); };
  // activated comes from the user's choice and not from setCurrentIndex, so loading a document or
  // choosing a cash party sets the mode without putting another party in the list.
  connect(cscr, qOverload<int>(&QComboBox::activated), this, [this](int) { modeChosen(); });
  // While adding, the bill date goes along with the document date; on a stored document it is
  // kept. The due date is worked out again in both cases, which also replaces one typed earlier.
  date->lostevent = [this] {
    if (addmode_) bdate->setValue(date->value());
    followDueDate();
  };
  // Only warns: the number stays in the box and the save can go on. Dates are yyyymmdd text, so
  // the string comparison is a date comparison. Documents dated before GSTDATE are not checked,
  // nor are those with a blank date when GSTDATE is set, as an empty string sorts first.
  tin->lostevent = [this, &session] {
    const std::string g = textOf(tin);
    const std::string gstdate = trimmed(shell_.company.GSTDATE);
    if (g.empty() || (!gstdate.empty() && dateOf(date) < gstdate)) return;
    if (!data::gstinValid(g))
      session.ui().message("OFFLINE VALIDATION: Error in GSTIN", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
  };

  // ---- the whole screen: header band, line grid, footer band
  auto* top = new QHBoxLayout;
  top->addWidget(lblhead);
  top->addSpacing(20);
  top->addWidget(lblbook);
  top->addStretch(1);
  auto* buttons = new QHBoxLayout;
  for (auto* b : {cmdadd, cmdedit, cmddel}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(cmdsavebtn);
  buttons->addWidget(cmdexitbtn);
  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(6, 4, 6, 4);
  all->setSpacing(3);
  all->addLayout(top);
  all->addWidget(head);
  all->addWidget(ilns, 1);
  all->addWidget(ilnsAmtWise, 1);
  all->addLayout(buttons);
  all->addWidget(pages);
  resize(1020, 700);

  // Set on the application because key and focus events go to the child that has the focus, not to
  // this dialog. It comes last, when the widgets that eventFilter compares against have been made.
  qApp->installEventFilter(this);
}

void invshowadd::applyLayout() {
  const pinv::EntryLayout& l = layout_;
  lblbook->setText(QString::fromStdString(l.bookLabel));
  lblinv->setText(QString::fromStdString(l.numberLabel));
  auto both = [](QWidget* w, bool on) {
    w->setVisible(on);
    w->setEnabled(on);
  };
  // Each box shows with its label (the label before it in the grid).
  auto withLabel = [this, &both](QWidget* w, bool on) {
    both(w, on);
    // The cast holds only for widgets lying directly in a group with a grid layout, as the header
    // boxes do. Do not call this for a widget placed in a box layout.
    auto* grid = static_cast<QGridLayout*>(w->parentWidget()->layout());
    const int i = grid->indexOf(w);
    if (i > 0)
      if (QWidget* lbl = grid->itemAt(i - 1)->widget(); lbl && qobject_cast<controls::lbl*>(lbl)) lbl->setVisible(on);
  };
  withLabel(psno, l.challanNumber);
  withLabel(pbn, l.supplierBill);
  withLabel(bdate, l.supplierBill);
  withLabel(billamt, l.billAmount);
  withLabel(agtdisp, l.agent);
  // Has to follow withLabel, which has just enabled the list because it is shown; this line can
  // then shut a list that is visible but not to be changed.
  agtdisp->setEnabled(l.agentEnabled);
  withLabel(invmas2, l.drAccount);
  withLabel(dlno, l.dlNo);
  withLabel(padd2, l.vehicleFinance);
  withLabel(fname, l.vehicleFinance);
  withLabel(pono, l.purchaseOrder);
  withLabel(podate, l.purchaseOrder);
  saldtl->setVisible(l.footer == FooterKind::Sales);
  purdtl->setVisible(l.footer == FooterKind::Purchase);
  cashdtl->setVisible(l.cashBox);
  // A document without amounts hides the first page, so the L.R. page is the one left to show.
  if (l.footer == FooterKind::None) pages->setTabVisible(0, false);
  jobDtl->setVisible(l.jobBox);
  entkmt->setVisible(l.entryTax);
  hpDtl->setVisible(l.vehicleFinance);
  ilns->setVisible(l.lines == LineList::Items);
  ilnsAmtWise->setVisible(l.lines == LineList::AmountWise);
  duedate->setEnabled(l.dueDateEnabled || ctx_.kind == DocumentKind::SLI);
}

// Fills the whole screen from the state in addmode_ and invunq_. It runs once on opening and again
// for each next document, so the caller must have set these two members, and cleared eunq, before
// calling it.
void invshowadd::refreshEntry() {
  lblhead->setText(QString::fromStdString(pinv::entryHeading(layout_, contadd_)));
  loadValues();
  if (addmode_) propose();
  // Comes before refreshLines, which narrows it: that method shuts Edit, Delete and the pages when
  // there are no lines, and Add at the item limit. The other way round, those controls would be
  // open on an empty document.
  setBelowHeaderEnabled(!addmode_);
  refreshLines();
  if (addmode_) setBelowHeaderEnabled(false);
  // A stored document has its totals worked out and stored as soon as it is opened. For a new one
  // invunq_ is empty, so the call returns without doing anything.
  cmdcalc(!addmode_);
  // Today's date stands in when neither the header nor the proposal gave one. It must be set
  // before the due date and the cash balance, which both read the date box.
  if (dateOf(date).empty()) setDate(date, QDate::currentDate().toString("yyyyMMdd").toStdString());
  // A new document's due date follows the date it now has.
  if (addmode_) followDueDate();
  cmdCashBookBalCalc();
  const std::string code = trimmed(shell_.company.instsrno1);
  if (code == "KQ1124" || code == "KQ1110")
    bn->setFocus();
  else
    date->setFocus();
}

// Shows the stored header, or blanks for a new document. The party's defaults are put in first and
// the values kept on the header are laid over them, so the order of the steps decides which of the
// two is seen.
void invshowadd::loadValues() {
  Session& session = shell_.session;
  const pinv::Document doc = invunq_.empty() ? pinv::Document{} : pinv::loadDocument(session, ctx_, invunq_);
  engine::Table& h = pinv::requiredTable(session, ctx_.invflh);
  const bool stored = !invunq_.empty() && !pinv::findRows(h, "unq", invunq_).empty();
  // The helpers field and number read the row this table stands on, so it has to stay on this
  // header until the last of them has been called.
  if (stored) h.go(pinv::findRows(h, "unq", invunq_).front());
  auto field = [&](const char* f) { return stored ? h.trimmed(f) : std::string(); };
  auto number = [&](const char* f) { return stored ? h.number(f) : 0.0; };

  setDate(date, field("date"));
  const std::string party = field("f_mas");
  pnmlst->setSeleval(party);
  if (stored) {
    // The party's particulars from the account master ...
    partyChosen(true);
    // ... except what was typed at entry and kept on the header (a cash
    // bill's particulars); a blank copy shows the account's.
    const std::pair<QLineEdit*, const char*> copies[] = {{pname, "name"}, {padd, "add"},   {city, "city"},
                                                         {tin, "tin"},    {ph, "phone"},   {dlno, "dlno"},
                                                         {fname, "fname"}, {padd2, "add1"}};
    for (const auto& [box, f] : copies)
      if (!field(f).empty()) setText(box, field(f));
    agtdisp->setSeleval(field("f_magt"));
    // Only a PUR document keeps an account of its own for this list; for the other kinds it
    // repeats the party.
    invmas2->setSeleval(ctx_.kind == DocumentKind::PUR ? field("drcode") : party);
  } else {
    for (QLineEdit* t : {static_cast<QLineEdit*>(pname), static_cast<QLineEdit*>(padd), static_cast<QLineEdit*>(city),
                         static_cast<QLineEdit*>(tin), static_cast<QLineEdit*>(ph), static_cast<QLineEdit*>(dlno),
                         static_cast<QLineEdit*>(fname), static_cast<QLineEdit*>(padd2), static_cast<QLineEdit*>(pbn)})
      t->clear();
  }
  OUTOFST->setChecked(stored && pinv::outOfStateOnOpen(session, ctx_, invunq_));
  // The header holds 1 for credit and 2 for cash, while the list counts from 0. A new document
  // takes the book's mode, and a book with 0 gives 1, credit. A stored 2 selects index 1, "Cash";
  // other values show "Credit".
  const int mode = addmode_ ? (ctx_.book.cscr != 0 ? ctx_.book.cscr : 1) : static_cast<int>(number("cscr"));
  cscr->setCurrentIndex(mode == 2 ? 1 : 0);
  // Must come after partyChosen, which has just worked out a due date from the credit days and
  // written it to this box. The "-" set next equals no date, so headerEntry takes the box as it
  // stands.
  setDate(duedate, field("duedate"));
  followedDue_ = stored ? "-" : "";  // a stored due date is kept until the date or party changes
  if (!stored) setNumber(crdays, 0, 0);  // until a party is chosen
  // One box shows the document number whichever header field the layout keeps it in. The two text
  // fields go through atof, so a stored "0012" is shown as 12, and a blank one as 0.
  switch (layout_.numberField) {
    case NumberField::bn: setNumber(bn, std::atof(field("bn").c_str()), 0); break;
    case NumberField::psno: setNumber(bn, std::atof(field("psno").c_str()), 0); break;
    case NumberField::slno: setNumber(bn, number("slno"), 0); break;
  }
  if (ctx_.kind == DocumentKind::SLI) setText(psno, field("psno"));
  // On the purchase side the header's bn is shown as the supplier's bill number, in a box apart
  // from the document's own number.
  if (!pinv::isSalesSide(ctx_.kind)) {
    setText(pbn, field("bn"));
    setDate(bdate, field("bdate"));
    setNumber(billamt, number("billamt"));
  }
  setNumber(pono, number("pono"), 0);
  // The field is tested for first, as not every header table need have it; a table without it
  // shows 0.
  setNumber(discp, stored && h.hasField("discp") ? h.number("discp") : 0.0);
  setDate(podate, field("podate"));
  showFooter(doc.footer);
  // After partyChosen, which has already put the party's usual transporter here; the one stored
  // with the document replaces it.
  tptdisp->setSeleval(doc.footer.f_mtpt);
  // Remembers the list codes as loaded. pageTwoListLeft compares with them to see whether a list
  // was changed, and footer() hands the vehicle codes back from here when the layout does not show
  // those lists.
  storedCodes_ = doc.footer;
  if (stored) {
    hypdisp->setSeleval(doc.footer.f_mhyp);
    invExchdisp->setSeleval(doc.footer.f_masexc);
    invRTOdisp->setSeleval(doc.footer.f_masrto);
    invINSdisp->setSeleval(doc.footer.f_masins);
  }
}

void invshowadd::propose() {
  const pinv::Proposal p = pinv::proposeNew(shell_.session, ctx_);
  setNumber(bn, static_cast<double>(p.number), 0);
  setDate(date, p.date);
  // The sales side also takes over the particulars of the proposed party. This has to be forced:
  // when the next document proposes the same party as the last, the check for a changed party
  // would skip the filling and leave the boxes blank.
  pnmlst->setSelevalNew(p.party);
  if (pinv::isSalesSide(ctx_.kind)) partyChosen(true);
  else setText(pname, "");
}

// Lines and footer are stored under the header's key, so they are shut until the header has been
// saved.
void invshowadd::setBelowHeaderEnabled(bool on) {
  for (QWidget* w : {static_cast<QWidget*>(ilns), static_cast<QWidget*>(ilnsAmtWise), static_cast<QWidget*>(pages),
                     static_cast<QWidget*>(cmdadd), static_cast<QWidget*>(cmdedit), static_cast<QWidget*>(cmddel)})
    w->setEnabled(on);
}

void invshowadd::partyChosen(bool force) {
  Session& session = shell_.session;
  engine::Table* mas = pinv::optionalTable(session, "mas");
  const std::string code = trimmed(pnmlst->seleval());
  // Reading the list's choice runs its change hook again: only a change of
  // party fills the particulars, so that a chosen agent, transporter or a
  // typed name is not overwritten by the party's defaults.
  if (!force && code == chosenParty_) return;
  // Set before anything below touches the lists: it stops a nested call for the same party, and
  // the agent list's source reads it to filter by party. It is set for an unknown code too,
  // although the boxes then keep what they show.
  chosenParty_ = code;
  const auto rows = mas ? pinv::findRows(*mas, "code", code) : std::vector<std::uint32_t>{};
  if (rows.empty()) return;  // an unknown code fills nothing
  // The reads below, down to atype, rely on mas staying on this row, although setting the agent
  // list runs its source in between. That source also moves in mas, which is why it puts the table
  // back on its row.
  mas->go(rows.front());
  const data::CompanyGlobals& g = shell_.company;
  {
    // The party's GSTIN gives its place of supply; without one, its flag.
    pinv::HeaderEntry party;
    party.party = code;
    party.gstin = mas->trimmed("gstin");
    // An empty result means that the GSTIN does not settle the place of supply; the party's own
    // outofstat mark is used then.
    OUTOFST->setChecked(pinv::gstinOutOfState(session, party).value_or(mas->logical("outofstat")));
  }
  setText(pname, mas->trimmed("name"));
  setText(padd, mas->trimmed("add1"));
  setText(city, mas->trimmed("city"));
  setNumber(crdays, mas->number("crday"), 0);
  setText(tin, mas->trimmed("gstin"));
  setText(ph, mas->trimmed("phone1"));
  setText(dlno, mas->trimmed("dlno1"));
  setText(fname, mas->trimmed("fname"));
  setText(padd2, mas->trimmed("add2"));
  // Needs the credit days written just above, since the due date is worked out from that box and
  // not from the account row.
  followDueDate();
  // Without the filter the party's agent is put in, except when BUSSTYPE is 4 and a stored
  // document is open: its agent list is then left alone. Company KQ1110 gets the party's agent in
  // that case as well.
  if (g.AGTMASFLTR == 1) {
    // The list is made again for this party, on its default agent.
    const std::string defaultAgent = mas->trimmed("f_magt");
    agtdisp->setSourcetype(3);
    agtdisp->setSeleval(defaultAgent);
  } else if (!(g.BUSSTYPE == 4 && !addmode_) || trimmed(g.instsrno1) == "KQ1110") {
    // A new document of a party without an agent of its own keeps a row
    // of the list chosen (the last one used, else the first), so that
    // Enter on the list does not leave it blank.
    const std::string agent = mas->trimmed("f_magt");
    if (agent.empty() && addmode_) agtdisp->setSelevalNew("");
    else agtdisp->setSeleval(agent);
  }
  tptdisp->setSeleval(mas->trimmed("f_mtpt"));
  hypdisp->setSeleval(mas->trimmed("f_mhyp"));
  const int atype = static_cast<int>(mas->number("atype"));
  // Phone and GSTIN can be typed for a cash account. NAMEPSTLGR gives every party of an SLI or SIP
  // document the same treatment. For other parties the two boxes show the master's values and are
  // shut; name, address and city then open only with BUSSTYPE 5.
  const bool cashCustomer = atype == 11 || atype == 12 ||
                            (g.NAMEPSTLGR && (ctx_.kind == DocumentKind::SLI || ctx_.kind == DocumentKind::SIP));
  for (QWidget* w : {static_cast<QWidget*>(ph), static_cast<QWidget*>(tin)}) w->setEnabled(cashCustomer);
  const bool typed = cashCustomer ? addmode_ || true : g.BUSSTYPE == 5;
  for (QWidget* w : {static_cast<QWidget*>(pname), static_cast<QWidget*>(padd), static_cast<QWidget*>(city)})
    w->setEnabled(typed);
  dlno->setEnabled(cashCustomer && layout_.dlNo);
  // Choosing a cash account while adding turns the mode to Cash. SLI and SIP with NAMEPSTLGR are
  // left out because cashCustomer is true there for every party, and each new bill would become a
  // cash bill.
  if (cashCustomer && addmode_ && !(g.NAMEPSTLGR && (ctx_.kind == DocumentKind::SLI || ctx_.kind == DocumentKind::SIP)))
    cscr->setCurrentIndex(1);
  showClosingBalance();
}

// Asks for the balance of the working branch as on the document's date. A balance above zero is
// marked CR and one below zero DR, with the sign dropped: -1500 shows as "1500.00 DR". Zero has no
// mark.
void invshowadd::showClosingBalance() {
  Session& session = shell_.session;
  const std::string code = trimmed(pnmlst->seleval());
  const double balance = pinv::partyBalance(session, code, session.globals().branchcode, dateOf(date));
  lblclbal->setText(QString::fromStdString(orv::fixedWidth(std::abs(balance), 12, 2) +
                                           (balance > 0 ? " CR" : balance < 0 ? " DR" : "")));
}

std::string invshowadd::dueDateOf(std::string_view documentDate, int creditDays) {
  return addDays(documentDate, creditDays);
}

// Keeps the date it writes, so that headerEntry can tell a due date that follows from one that was
// typed. With 30 days, 20240115 gives 20240214. If the document date is then changed to 20240120
// and saved at once, the box still equals followedDue_, and 20240219 is worked out and saved.
void invshowadd::followDueDate() {
  followedDue_ = dueDateOf(dateOf(date), static_cast<int>(numberOf(crdays)));
  setDate(duedate, followedDue_);
}

void invshowadd::cmdCashBookBalCalc() {
  std::string asOn = dateOf(date);
  if (asOn.empty()) asOn = QDate::currentDate().toString("yyyyMMdd").toStdString();
  const double balance = pinv::cashBookBalance(shell_.session, shell_.session.globals().branchcode, asOn);
  cashBookBal->setText(QString::fromStdString(pinv::cashBookBalanceText(balance)).trimmed());
}

void invshowadd::modeChosen() {
  // "Cash" while adding puts the side's cash account into the party list.
  if (!addmode_ || cscr->currentIndex() != 1) return;
  const std::string cash = pinv::cashAccountFor(ctx_.kind, shell_.company);
  // A company without a cash account for this kind of document keeps the party already chosen,
  // although the mode stays at Cash.
  if (cash.empty()) return;
  pnmlst->setSeleval(cash);
  partyChosen(true);
}

// Gathers the header from the boxes for one save. The casts are there because seleval cannot be
// called on a const list.
pinv::HeaderEntry invshowadd::headerEntry() const {
  pinv::HeaderEntry e;
  e.date = dateOf(date);
  e.party = trimmed(const_cast<controls::dropdownlst*>(pnmlst)->seleval());
  if (engine::Table* mas = pinv::optionalTable(shell_.session, "mas"))
    for (std::uint32_t r : pinv::findRows(*mas, "code", e.party)) {
      mas->go(r);
      e.partyName = mas->trimmed("name");
    }
  // Agent and debit account are passed on only where the layout uses them; elsewhere they stay
  // empty, whatever the hidden lists hold.
  if (layout_.agent) e.agent = trimmed(const_cast<controls::dropdownlst*>(agtdisp)->seleval());
  if (layout_.askDbAc) e.drAccount = trimmed(const_cast<controls::dropdownlst*>(invmas2)->seleval());
  // The reverse of loadValues: index 1, "Cash", is stored as 2 and everything else as 1.
  e.cscr = cscr->currentIndex() == 1 ? 2 : 1;
  e.outOfState = OUTOFST->isChecked();
  e.number = static_cast<long>(numberOf(bn));
  e.challanNos = textOf(psno);
  e.supplierBill = textOf(pbn);
  e.billDate = dateOf(bdate);
  e.billAmount = numberOf(billamt);
  // The due date as the date and credit days give it, unless the user
  // typed another (a date typed and saved at once has not been left yet).
  e.dueDate = dateOf(duedate) == followedDue_ ? dueDateOf(dateOf(date), static_cast<int>(numberOf(crdays)))
                                              : dateOf(duedate);
  e.name = textOf(pname);
  e.address = textOf(padd);
  e.address2 = textOf(padd2);
  e.fname = textOf(fname);
  e.city = textOf(city);
  e.gstin = textOf(tin);
  e.phone = textOf(ph);
  e.dlno = textOf(dlno);
  e.pono = static_cast<long>(numberOf(pono));
  e.podate = dateOf(podate);
  // Gross, net and GST are taken from the boxes as they show now, not worked out again. The net
  // comes from the map of the document's own side, since both maps have a netamt box.
  const auto& boxes = pinv::isSalesSide(ctx_.kind) ? salesBoxes : purchaseBoxes;
  e.gross = numberOf(grossamt);
  if (auto it = boxes.find("netamt"); it != boxes.end()) e.net = numberOf(it->second);
  e.sgst = numberOf(sgst);
  e.cgst = numberOf(cgst);
  e.igst = numberOf(igst);
  return e;
}

// Stores the header and opens the rest of the entry. It returns false when the save is refused,
// with the entry still in its old state and the focus on the box the result names. After creating
// a header it goes straight on to the first line.
bool invshowadd::cmdsave() {
  Session& session = shell_.session;
  // Forgets the last refusal told, so that the same refusal is told again if it still stands after
  // this save.
  refusalShown_.clear();
  const std::string& user = shell_.company.uname.empty() ? shell_.company.usercd : shell_.company.uname;
  // The party's GSTIN decides the place of supply: a tick that says
  // otherwise is set right, and the clerk told so.
  const pinv::HeaderEntry entry = headerEntry();
  if (const std::optional<bool> byGstin = pinv::gstinOutOfState(session, entry);
      byGstin && *byGstin != entry.outOfState) {
    session.ui().message(*byGstin ? "GSTIN of another state: taxed as out of state (IGST)"
                                  : "GSTIN of the company's state: taxed within the state (SGST + CGST)",
                         "ORV::Info", MsgIcon::Information, MsgButtons::Ok);
    OUTOFST->setChecked(*byGstin);
  }
  const pinv::SaveResult r = pinv::cmdsave(session, ctx_, layout_, addmode_ ? "" : invunq_, entry, {menuid_, user});
  if (!r.saved()) {
    // The names must match those the save returns in focus. An unknown name, or a box that is
    // shut, leaves the focus where it is.
    const std::map<std::string, QWidget*> focus = {
        {"date", date}, {"party", pnmlst}, {"drAccount", invmas2}, {"agent", agtdisp}, {"number", bn}};
    if (auto it = focus.find(r.focus); it != focus.end() && it->second->isEnabled()) it->second->setFocus();
    return false;
  }
  // The cash box takes nothing on a cash bill.
  if (layout_.cashBox) {
    const bool cash = cscr->currentIndex() == 1;
    if (cash) setNumber(salesBoxes["cashrec"], 0);
    cashdtl->setEnabled(!cash);
  }
  // Taken over before anything below runs, because the lines and the totals are looked up by this
  // key. The number box likewise shows the number that the save returned.
  invunq_ = r.unq;
  setNumber(bn, static_cast<double>(r.number), 0);
  setBelowHeaderEnabled(true);
  if (r.created) {
    if (ctx_.kind == DocumentKind::SLI) setDate(lrBoxes["grdt"], dateOf(date));
    // Must be cleared before refreshLines and lineAdd: the first keeps the grid and buttons shut
    // while adding, and the second returns at once. The enabling afterwards is needed too, as
    // lineAdd checks that the Add button is open.
    addmode_ = false;
    refreshLines();
    setBelowHeaderEnabled(true);
    lineAdd();
  } else {
    // A changed header can change the figures, for example through the place of supply, so the
    // totals are worked out and stored again.
    cmdcalc(true);
    linesInUse()->list1->setFocus();
  }
  return true;
}

void invshowadd::cmdexit() {
  // Lets the exit run once, however many ways lead here. The same mark is handed to the focus
  // handling in eventFilter, so it can tell that the entry is closing.
  if (closing_) return;
  closing_ = true;
  const pinv::ExitResult r = pinv::cmdexit(shell_.session, ctx_, invunq_, addmode_);
  // The schedule is opened before the dialog is done, while the document's key and tables are
  // still at hand.
  if (r.instalmentStepDue)
    acc::openinstallmentadd(shell_, {contadd_, ctx_.bkcode21, invunq_, ctx_.invflh, ctx_.invfll});
  done(QDialog::Accepted);
}

// A completed footer of a credit invoice of an instalment party opens its
// schedule before the next bill, as Exit does.
void invshowadd::instalmentStep() {
  // Without a saved header and at least one line there is nothing to make a schedule for.
  if (invunq_.empty() || lineKeys_.empty()) return;
  if (pinv::cmdexit(shell_.session, ctx_, invunq_, false).instalmentStepDue)
    acc::openinstallmentadd(shell_, {contadd_, ctx_.bkcode21, invunq_, ctx_.invflh, ctx_.invfll});
}

// QDialog sends its own Esc and the window's close button here. Passing them to escape keeps the
// steps of the entry: closing the window from the header of a document with lines moves to the
// footer instead of leaving.
void invshowadd::reject() { escape(); }

// Reads the boxes back into one footer. A field without a box on this screen keeps the value a new
// DocumentFooter starts with. Sales and purchase share names such as less and addamt, so only the
// map of the document's own side is searched for amounts.
pinv::DocumentFooter invshowadd::footer() const {
  pinv::DocumentFooter f;
  const auto& amounts = pinv::isSalesSide(ctx_.kind) ? salesBoxes : purchaseBoxes;
  for (const NumberBox& b : kNumbers)
    for (const auto* boxes : {&amounts, &lrBoxes, &entryTaxBoxes, &hpBoxes})
      if (auto it = boxes->find(b.field); it != boxes->end()) f.*b.member = numberOf(it->second);
  // Both names have to stay in kNumbers, because the entry found is used without a check.
  if (pinv::isSalesSide(ctx_.kind))
    for (const char* cash : {"cashrec", "recno"}) {
      const NumberBox* nb = nullptr;
      for (const NumberBox& b : kNumbers)
        if (std::string(b.field) == cash) nb = &b;
      f.*nb->member = numberOf(salesBoxes.at(cash));
    }
  for (const TextBox& b : kTexts)
    for (const auto* boxes : {&lrBoxes, &jobBoxes, &hpBoxes})
      if (auto it = boxes->find(b.field); it != boxes->end())
        f.*b.member = isDateField(b.field) ? dateOf(it->second) : textOf(it->second);
  f.f_mtpt = trimmed(const_cast<controls::dropdownlst*>(tptdisp)->seleval());
  // The vehicle codes come from their lists only where the layout shows
  // them; elsewhere the header keeps what it holds.
  const std::pair<std::string pinv::DocumentFooter::*, controls::dropdownlst*> vehicleCodes[] = {
      {&pinv::DocumentFooter::f_mhyp, hypdisp},
      {&pinv::DocumentFooter::f_masexc, invExchdisp},
      {&pinv::DocumentFooter::f_masrto, invRTOdisp},
      {&pinv::DocumentFooter::f_masins, invINSdisp}};
  for (const auto& [member, list] : vehicleCodes)
    f.*member = layout_.vehicleFinance ? trimmed(list->seleval()) : storedCodes_.*member;
  // No box shows this value. It is carried from showFooter to here so that storing the footer does
  // not lose it.
  f.frtpaid = frtpaid_;
  return f;
}

// The counterpart of footer(), through the same two tables. setNumber and setText do not leave a
// box, so filling the footer does not start the totals.
void invshowadd::showFooter(const pinv::DocumentFooter& f) {
  auto& amounts = pinv::isSalesSide(ctx_.kind) ? salesBoxes : purchaseBoxes;
  for (const NumberBox& b : kNumbers)
    for (auto* boxes : {&amounts, &lrBoxes, &entryTaxBoxes, &hpBoxes})
      if (auto it = boxes->find(b.field); it != boxes->end())
        setNumber(it->second, f.*b.member, it->second == salesBoxes["recno"] ? 0 : 2);
  for (const TextBox& b : kTexts)
    for (const auto* boxes : {&lrBoxes, &jobBoxes, &hpBoxes})
      if (auto it = boxes->find(b.field); it != boxes->end()) {
        if (isDateField(b.field)) setDate(it->second, f.*b.member);
        else setText(it->second, f.*b.member);
      }
  // The loop above has written this box with two decimals; it is written once more as a whole
  // number, so 12 cases show as 12 and not as 12.00.
  setNumber(lrBoxes["cases"], f.cases, 0);
  frtpaid_ = f.frtpaid;
}

void invshowadd::tellRefusal(const std::string& refusal) {
  // The totals run at every box left: a refusal is told once per save.
  entry_parts::tellOnce(shell_.session, refusalShown_, refusal);
}

// Stores the totals only if one of the five codes differs from those last stored, so passing
// through the lists with Tab does not post the document again. cmdcalc renews the stored codes,
// which makes the next comparison start from there.
void invshowadd::pageTwoListLeft() {
  const pinv::DocumentFooter f = footer();
  if (f.f_mtpt != storedCodes_.f_mtpt || f.f_mhyp != storedCodes_.f_mhyp || f.f_masexc != storedCodes_.f_masexc ||
      f.f_masrto != storedCodes_.f_masrto || f.f_masins != storedCodes_.f_masins)
    cmdcalc(true);
}

// With store it saves the footer, posts to the accounts and refreshes the party's balance; without
// it, it only works out the figures for display while the user types. Before the header is saved
// there is no key to work on, and both forms do nothing.
void invshowadd::cmdcalc(bool store) {
  if (invunq_.empty()) return;
  Session& session = shell_.session;
  pinv::DocumentFigures x;
  if (store) {
    const pinv::DocumentFooter f = footer();
    // Posting can be refused while figures still come back, so the refusal is told and the figures
    // are shown all the same.
    x = pinv::cmdcalc(session, ctx_, invunq_, f, pinv::accountsPosting(), {addmode_, 0, false});
    tellRefusal(x.postingRefusal);
    storedCodes_ = f;
  } else {
    x = pinv::computeDocument(pinv::totalsInput(session, ctx_, invunq_, footer(), addmode_));
  }
  showFigures(x);
  // The party's balance with this document as now posted.
  if (store) showClosingBalance();
}

// Writes a run's results into the boxes. A figure without a box on this side is passed over:
// cstamt, for one, has a box among the purchase amounts only.
void invshowadd::showFigures(const pinv::DocumentFigures& x) {
  auto& boxes = pinv::isSalesSide(ctx_.kind) ? salesBoxes : purchaseBoxes;
  const std::pair<const char*, Amount> shown[] = {{"tdiscamt", x.tdiscamt}, {"schamt", x.schamt},
                                                  {"lstamt", x.lstamt},     {"scstamt", x.scstamt},
                                                  {"roamt", x.roamt},       {"netamt", x.netamt},
                                                  {"cstamt", x.cstamt}};
  for (const auto& [f, v] : shown)
    if (auto it = boxes.find(f); it != boxes.end()) setNumber(it->second, v.toNumber());
  setNumber(bndiff, x.bndiff.toNumber());
  setNumber(totqty, x.totqty.toNumber(), 0);
  setNumber(grossamt, x.amt.toNumber());
  setNumber(sgst, x.sgstTotal.toNumber());
  setNumber(cgst, x.cgstTotal.toNumber());
  setNumber(igst, x.igstTotal.toNumber());
  // The stored base of a cleared entry tax shows the net again.
  if (ctx_.kind == DocumentKind::PUR) {
    setNumber(entryTaxBoxes["enttxon"], x.footer.enttxon);
    setNumber(entryTaxBoxes["kmton"], x.footer.kmton);
  }
  // Fills the L.R. date only while it is blank, so a date that was typed stays.
  if (lrBoxes["grdt"] && dateOf(lrBoxes["grdt"]).empty()) setDate(lrBoxes["grdt"], x.footer.grdt);
  showTaxList();
}

// Lists one row for each invflh2 row of the document, with the amount from tsale on the sales side
// or tpur on the purchase side. If that table is not open, the list is shown with its headings and
// no rows.
void invshowadd::showTaxList() {
  std::vector<engine::Field> fields = {{"c1", 'C', 40, 0}, {"c2", 'C', 14, 0}, {"c3", 'C', 14, 0}};
  engine::Cursor rows(fields);
  if (engine::Table* h2 = pinv::optionalTable(shell_.session, ctx_.invflh2)) {
    engine::Table* stc = pinv::optionalTable(shell_.session, "stc");
    const char* value = pinv::isSalesSide(ctx_.kind) ? "tsale" : "tpur";
    for (std::uint32_t r : pinv::findRows(*h2, "unq", invunq_)) {
      h2->go(r);
      std::string name = h2->trimmed("f_mstcat");
      const double v = h2->number(value), tax = h2->number("lstamt");
      // The category's name replaces its code where stc has it; otherwise the code itself is
      // shown, so the tax is listed in any case.
      if (stc)
        for (std::uint32_t s : pinv::findRows(*stc, "code", name)) {
          stc->go(s);
          name = stc->trimmed("name");
        }
      rows.appendRecord({{"c1", name}, {"c2", orv::fixedWidth(v, 12, 2)}, {"c3", orv::fixedWidth(tax, 12, 2)}});
    }
  }
  taxdtl->setColnos(3);
  taxdtl->setColwdth("150,85,85");
  taxdtl->setColhdng("Tax Type,Collected on,Tax Amt");
  taxdtl->list1->setRows(rows);
  taxdtl->list1->setColumnWidths("150,85,85");
}

controls::clist* invshowadd::linesInUse() const {
  return layout_.lines == LineList::AmountWise ? ilnsAmtWise : ilns;
}

int invshowadd::lineCount() const { return static_cast<int>(lineKeys_.size()); }

// Rebuilds the grid and the keys behind it from the stored lines, then sets which controls are
// open and which row is marked. Run it after each change to the lines, since the buttons and the
// footer go by lineKeys_.
void invshowadd::refreshLines() {
  Session& session = shell_.session;
  lineKeys_.clear();
  std::vector<std::vector<std::string>> rows;
  engine::Table& lines = pinv::requiredTable(session, ctx_.invfll);
  engine::Table* prd = pinv::optionalTable(session, "prd");
  engine::Table* stc = pinv::optionalTable(session, "stc");
  engine::Table* cmp = pinv::optionalTable(session, "cmp");
  engine::Table* packs = pinv::optionalTable(session, "mpack");
  engine::Table* units = pinv::optionalTable(session, "ucmas");
  // Three results are possible. A table that is not open gives an empty name, and the line is
  // still listed. A code that is not found gives no value, which lets the caller drop the line or
  // show the code instead.
  auto nameOf = [](engine::Table* t, const std::string& code) -> std::optional<std::string> {
    if (t == nullptr) return std::string();
    const auto r = pinv::findRows(*t, "code", code);
    if (r.empty()) return std::nullopt;
    t->go(r.front());
    return t->trimmed("name");
  };
  const bool amountWise = layout_.lines == LineList::AmountWise;
  const bool gstAmounts = ctx_.revbook || ctx_.book.retbus;
  const auto a = [](double v) { return orv::fixedWidth(v, 12, 2); };
  // Quantities with the company's decimals; a setting outside 0 to 5 is
  // taken as 5, and becomes 5.
  int qtyDecimals = static_cast<int>(shell_.company.QTYDECIMAL);
  if (qtyDecimals < 0 || qtyDecimals > 5) {
    qtyDecimals = 5;
    shell_.company.QTYDECIMAL = 5;
  }
  struct Row {
    std::string sort, key;
    std::vector<std::string> cells;
  };
  std::vector<Row> listed;
  // An unsaved document has no key, so no search is made: a search for a blank key could bring up
  // lines that belong to no document.
  for (std::uint32_t r : invunq_.empty() ? std::vector<std::uint32_t>{} : pinv::findRows(lines, "unq", invunq_)) {
    lines.go(r);
    const std::string key = lines.trimmed("eunq"), category = lines.trimmed("f_mstcat");
    const double amt = lines.number("amt"), disc = lines.number("tdiscamt"), tax = lines.number("lstamt");
    const std::string product = lines.trimmed("f_mprd"), make = lines.trimmed("f_mcmpny");
    const double qty = lines.number("qty"), rate = lines.number("rate"), sch = lines.number("sch");
    const double strate = lines.number("strate"), tdisc = lines.number("tdisc");
    const std::string desa = lines.trimmed("desa"), hsn = lines.trimmed("hsncode");
    const std::string pack = lines.trimmed("f_mpack"), unit = lines.trimmed("f_ucmas");
    const auto cat = nameOf(stc, category);
    if (amountWise) {
      if (!cat) continue;  // a line without its category is not listed
      // Both forms fill eight cells in the order of their headings below. An amount of 1000 with a
      // discount of 100 shows 1000.00, 100.00 and 900.00, followed by the tax.
      if (gstAmounts)
        listed.push_back({key, key, {desa, hsn, *cat, orv::fixedWidth(strate, 5, 2), a(amt), a(disc), a(amt - disc), a(tax)}});
      else
        listed.push_back({key, key, {*cat, orv::fixedWidth(strate, 5, 2), a(amt), a(disc), a(amt - disc), a(tax), "", ""}});
    } else {
      const auto prdName = nameOf(prd, product);
      if (!prdName) continue;  // a line whose product is missing is not listed
      const std::string makeName = nameOf(cmp, make).value_or("");
      // Sorted by make, then product. The line's key stands last, so two lines of the same product
      // get different sort texts. The quantity is shown without its sign.
      listed.push_back({makeName + "|" + *prdName + "|" + key, key,
                        // Pack and unit by name, as the browser lists them.
                        {makeName, *prdName, nameOf(packs, pack).value_or(pack), nameOf(units, unit).value_or(unit),
                         orv::fixedWidth(std::abs(qty), 12, qtyDecimals),
                         orv::fixedWidth(rate, 14, 5), a(amt), a(tdisc), a(sch), cat.value_or("")}});
      // The trades' own columns: a medical line's batch, free goods and
      // MRP; a weight line's weight.
      if (ctx_.bkType == static_cast<int>(programs::inv::BookType::Medical))
        listed.back().cells.insert(listed.back().cells.end(),
                                   {lines.trimmed("batch"), orv::fixedWidth(std::abs(lines.number("qtyf")), 10, qtyDecimals),
                                    orv::fixedWidth(lines.number("mrp"), 12, 2)});
      else if (ctx_.bkType == static_cast<int>(programs::inv::BookType::Fmcg))
        listed.back().cells.push_back(orv::fixedWidth(lines.number("weight"), 12, 3));
    }
  }
  controls::clist* list = linesInUse();
  std::vector<std::string> headings;
  std::string widths;
  // Headings, widths and the cells above have to agree in number and order. Both amount forms have
  // eight columns.
  if (amountWise && gstAmounts) {
    headings = {"Description", "HSN/SAC", "GST Type", "GST Rate", "Amout", "Discount", "Value", "GST"};
    widths = "150,100,100,50,100,100,100,95";
  } else if (amountWise) {
    headings = {"Tax Category", "Rate", "Amout", "Discount", "Value", "Tax", "Schedule Name", " No"};
    widths = "150,50,100,100,100,95,150,100";
  } else {
    headings = {"Make", "Product", "Pack", "Unit", "Qty", "Rate", "Amount", "Disc", "Scheme", "TAX"};
    widths = "120,200,85,85,95,110,100,70,70,80";  // room for the make and a rate of five decimals
    // The ten common columns grow by the cells added to each line above: three for a medical book,
    // making 13, and one for Fmcg, making 11. A column added there needs its heading and its width
    // here.
    if (ctx_.bkType == static_cast<int>(programs::inv::BookType::Medical)) {
      headings.insert(headings.end(), {"Batch", "Free", "MRP"});
      widths += ",100,70,80";
    } else if (ctx_.bkType == static_cast<int>(programs::inv::BookType::Fmcg)) {
      headings.push_back("Weight");
      widths += ",90";
    }
  }
  // Fills lineKeys_ along with the rows, in the sorted order, so that a row number of the grid
  // finds the right key.
  entry_parts::fillSortedList(list, headings, widths, listed, lineKeys_);
  // Enabling: the line buttons and the footer pages need a line; Add stops
  // at the item limit.
  const bool any = !lineKeys_.empty();
  for (QWidget* w : {static_cast<QWidget*>(cmdedit), static_cast<QWidget*>(cmddel), static_cast<QWidget*>(pages)})
    w->setEnabled(any && !addmode_);
  // A limit of 0 means no limit. With a limit of 5, Add closes when the fifth line is in and opens
  // again after one is deleted.
  cmdadd->setEnabled(!addmode_ && (layout_.itemLimit == 0 || lineCount() < layout_.itemLimit));
  list->setEnabled(!addmode_);
  // The row marked before is found again by its key, as its place may have changed with the
  // sorting. If the key is gone, after a delete for instance, the first row is marked and eunq
  // takes its key.
  int at = 0;
  for (std::size_t i = 0; i < lineKeys_.size(); ++i)
    if (lineKeys_[i] == eunq) at = static_cast<int>(i);
  if (any) {
    list->list1->setCurrentRowIndex(at);
    eunq = lineKeys_[at];
  }
  (void)a;
}

// ---- line buttons

void invshowadd::openLineScreen(bool add) {
  // Common path of Add and Edit: the user's right is checked first, each action having its own
  // code, then the challan lock, and only then is the line screen chosen by the layout opened.
  Session& session = shell_.session;
  refusalShown_.clear();
  if (!data::getrights(session, shell_.company.usercd, menuid_, add ? "136" : "146")) return;
  if (linesLockedByChallans()) return;
  LineHandOver h;
  h.unq21 = invunq_;
  // A new line has no key yet and is handed over as ".."; an edit hands over the key of the marked
  // row.
  h.eunq21 = add ? ".." : eunq;
  h.bkcode21 = ctx_.bkcode21;
  h.addmode21 = add;
  h.invItemLimit21 = layout_.itemLimit;
  h.bksubtype = bksubtype_;
  // Given to the line screen to call with the key of a line it has saved. The new key goes into
  // eunq first, so that refreshLines marks that line, and the totals are stored with it included.
  h.lineSaved = [this](const std::string& saved) {
    eunq = saved;
    refreshLines();
    cmdcalc(true);
  };
  // Stops eunq from naming the row marked before. If no line is saved, no key matches it and the
  // refresh below marks the first row.
  if (add) eunq = "xxx";
  if (!entry_parts::openLineScreen(shell_, ctx_, pinv::lineScreenName(layout_.lineScreen), h)) return;
  refreshLines();
  cmdcalc(true);
}

// Says whether the lines must not be changed because the bill came from challans, and tells the
// user so. It applies to SLI documents with LOCKBPROD set. Both signs are needed: a challan number
// on the header and a topenh row whose bunq is this document. A number typed by hand without such
// a row locks nothing.
bool invshowadd::linesLockedByChallans() {
  Session& session = shell_.session;
  if (ctx_.kind != DocumentKind::SLI || !shell_.company.LOCKBPROD) return false;
  engine::Table& h = pinv::requiredTable(session, ctx_.invflh);
  std::string challans;
  for (std::uint32_t r : pinv::findRows(h, "unq", invunq_)) {
    h.go(r);
    challans = h.trimmed("psno");
  }
  engine::Table* ch = pinv::optionalTable(session, "topenh");
  if (challans.empty() || !ch || pinv::findRows(*ch, "bunq", invunq_).empty()) return false;
  session.ui().message("This Inovoice Generated from Challan No." + challans +
                           ",\n Item Modification is blocked, Please Cancel Bill and Modify Challan and "
                           "Regenerate Invoice",
                       "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
  return true;
}

void invshowadd::lineAdd() {
  // The button's state is checked because F2 and cmdsave come here without a click; that is how
  // the item limit holds for them as well.
  if (addmode_ || !cmdadd->isEnabled()) return;
  openLineScreen(true);
}

void invshowadd::lineEdit() {
  if (addmode_ || lineKeys_.empty()) return;
  openLineScreen(false);
}

// Asks for the right, the challan lock and the user's consent in that order, so the question is
// put only when the delete may go ahead.
void invshowadd::lineDel() {
  Session& session = shell_.session;
  if (addmode_ || lineKeys_.empty()) return;
  if (!data::getrights(session, shell_.company.usercd, menuid_, "1")) return;
  if (linesLockedByChallans()) return;
  if (!session.ui().question("Are Sure to Delete Entry", "ORV:Report", false)) return;
  refusalShown_.clear();
  if (invunq_.empty() || eunq.empty()) return;
  if (layout_.lines == LineList::AmountWise) {
    // Amount lines carry no stock and no detail rows.
    engine::Table& lines = pinv::requiredTable(session, ctx_.invfll);
    // Held until the end of this block, so the deletes and the flush that writes them happen under
    // one lock.
    TableLock lock(session, lines);
    for (std::uint32_t r : pinv::findRows(lines, "eunq", eunq)) {
      lines.go(r);
      // The line key alone is not enough: the row must also belong to this document.
      if (lines.trimmed("unq") == invunq_) lines.deleteRecord();
    }
    lines.flush();
  } else {
    // The line pipeline's delete reverses every stock effect before the
    // rows it reads go, on every kind, and refuses billed challan lines.
    programs::lines::LineHandOffs handOffs;
    // On a refusal nothing is refreshed, and the grid and the marked row stay as they are.
    if (!programs::lines::deleteLine(session, ctx_, eunq, programs::lines::lineRulesFor(ctx_), handOffs)) return;
  }
  // The deleted key is dropped, so the refresh marks the first row that is left, and the totals
  // are stored without the line.
  eunq.clear();
  refreshLines();
  cmdcalc(true);
}

// ---- keys

bool invshowadd::inFooter(const QWidget* w) const {
  // The focus is usually in a box inside a group, so the parents are searched as well as the group
  // itself.
  for (const QWidget* box : {static_cast<const QWidget*>(saldtl), static_cast<const QWidget*>(purdtl),
                             static_cast<const QWidget*>(lrdtl), static_cast<const QWidget*>(jobDtl),
                             static_cast<const QWidget*>(hpDtl)})
    if (w && (w == box || box->isAncestorOf(w))) return true;
  return false;
}

// Takes the entry one step on for each Esc. Before the first save it leaves; from the header or
// grid it goes to the footer; from the footer it stores the totals and leaves or offers the next
// document. When no widget is handed over, as from reject, the one with the focus counts.
void invshowadd::escape(QWidget* from) {
  QWidget* focus = from ? from : QApplication::focusWidget();
  if (addmode_ && invunq_.empty()) {
    // Nothing saved yet: Esc leaves the entry.
    cmdexit();
    return;
  }
  // A saved header without lines is not left from here: Esc in the header or grid does nothing
  // until a line is in.
  if (lineKeys_.empty()) {
    if (!focus || !inFooter(focus)) return;
  }
  if (focus && inFooter(focus)) {
    // The box Esc is pressed in has not been left: its figure is stored
    // with the totals before the entry moves on.
    cmdcalc(true);
    // An entry opened on a stored document ends here; only one opened for adding goes on to the
    // question about the next document.
    if (!contadd_) {
      cmdexit();
      return;
    }
    pages->setCurrentIndex(0);
    if (lineKeys_.empty()) return;
    instalmentStep();
    if (shell_.session.ui().question("Add New Entry? (YES-New Entry) (NO-Exit)", "ORV:Alert")) {
      // These three together make refreshEntry start afresh. With the old key left in place, the
      // stored document would be loaded again instead of a blank one.
      addmode_ = true;
      invunq_.clear();
      eunq.clear();
      refreshEntry();
    } else {
      cmdexit();
    }
    return;
  }
  // From the header or the line list into the footer.
  for (const char* f : {"grno", "grdt", "vehno", "remark", "remarkb", "cases"}) lrBoxes[f]->setEnabled(true);
  tptdisp->setEnabled(true);
  // The book decides where the footer starts: less for a numbered sales book, disc for a numbered
  // purchase book. Other books go to the second page, where only the remarks are needed, so the
  // transport boxes are shut there.
  if (pinv::isNumberedSalesBook(ctx_.bkcode21)) {
    pages->setCurrentIndex(0);
    salesBoxes["less"]->setFocus();
  } else if (pinv::isNumberedPurchaseBook(ctx_.bkcode21)) {
    pages->setCurrentIndex(0);
    purchaseBoxes["disc"]->setFocus();
  } else {
    for (const char* f : {"grno", "grdt", "vehno", "cases"}) lrBoxes[f]->setEnabled(false);
    tptdisp->setEnabled(false);
    pages->setCurrentIndex(1);
    lrBoxes["remark"]->setFocus();
  }
}

// Reached by Enter on a last footer box, after the caller has stored the totals. A stored document
// asks whether to leave, and No returns to the party list. While adding, a finished bill offers
// its instalment schedule and then the next document; without a saved header and lines nothing
// happens.
void invshowadd::endOfEntry() {
  if (!contadd_) {
    if (shell_.session.ui().question("Exit From Entry", "ORV:Alert"))
      cmdexit();
    else
      pnmlst->setFocus();
    return;
  }
  if (invunq_.empty() || lineKeys_.empty()) return;
  instalmentStep();
  if (shell_.session.ui().question("Add New Entry? (YES-New Entry) (NO-Exit)", "ORV:Alert")) {
    addmode_ = true;
    invunq_.clear();
    eunq.clear();
    refreshEntry();
  } else {
    cmdexit();
  }
}

// Sees the events of the whole application before the widgets do. Returning true uses up a key;
// everything not handled here goes on to QDialog.
bool invshowadd::eventFilter(QObject* watched, QEvent* event) {
  // Leaving a list of the second page may have to store its code. The event itself is always
  // passed on, since the widget needs it to lose the focus properly.
  if (event->type() == QEvent::FocusOut) {
    entry_parts::whenListLeft(this, watched, event, {tptdisp, hypdisp, invExchdisp, invRTOdisp, invINSdisp}, closing_,
                              [this] { pageTwoListLeft(); });
    return QDialog::eventFilter(watched, event);
  }
  // A screen opened over this one keeps its keys; so does an open drop-down
  // list its own F2/F3 (add or edit the master).
  QWidget* w = entry_parts::screenKeyTarget(this, watched, event);
  // No widget means that the event is not a key for this screen. The cast below relies on this, as
  // it takes the event to be a key event.
  if (w == nullptr) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Add, Edit, Delete and Esc are handled first, so the Enter rules below see only the keys left
  // over.
  if (entry_parts::lineKey(key, w,
                           {cmdadd, cmdedit, cmddel, [this] { lineAdd(); }, [this] { lineEdit(); },
                            [this] { lineDel(); }, [this](QWidget* from) { escape(from); }}))
    return true;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter on the Mode list takes the mode and moves on, as Tab does.
      if (w == cscr) {
        modeChosen();
        focusNextChild();
        return true;
      }
      // Enter on a tick (OUT OF STATE) moves on as Tab does; Space ticks it.
      if (qobject_cast<QCheckBox*>(w) != nullptr) {
        focusNextChild();
        return true;
      }
      // These boxes end a page of the footer. The second Less box, dramt1, does so on a cash bill
      // or where the due date can be set; on other bills Enter falls through to the usual
      // handling, and cashrec is the end.
      if (w == lrBoxes["remarkd"] || (w == salesBoxes["dramt1"] && (cscr->currentIndex() == 1 || layout_.dueDateEnabled)) ||
          w == salesBoxes["cashrec"] || w == purchaseBoxes["frtamt"]) {
        // Run here because Enter is pressed while the box still has the focus, so its figure has
        // to be stored before the entry moves on.
        cmdcalc(true);
        // The last remark always ends the entry. From the first page the entry ends only if
        // DEACTLRUPD is set; otherwise it goes on to the second page, to the job number for an SLI
        // document with a job box and to the transporter for the rest.
        if (shell_.company.DEACTLRUPD || w == lrBoxes["remarkd"]) {
          pages->setCurrentIndex(0);
          endOfEntry();
        } else {
          pages->setCurrentIndex(1);
          (layout_.jobBox && ctx_.kind == DocumentKind::SLI ? static_cast<QWidget*>(jobBoxes["refno"])
                                                            : static_cast<QWidget*>(tptdisp))
              ->setFocus();
        }
        return true;
      }
      break;
    default: break;
  }
  return QDialog::eventFilter(watched, event);
}

// The screen lives on the stack for the length of this call, so the context and the shell handed
// in must last as long.
void openinvshowadd(Shell& shell, const pinv::DocumentContext& context, const EntryHandOver& handOver) {
  invshowadd screen(shell, context, handOver);
  runScreen(shell.session, screen);
}

// Makes the entry and line screens known to the session; run it before a document is opened. The
// entry calls for its line screen by the name pinv::lineScreenName gives for the layout, so the
// names registered here have to match those exactly.
void registerEntryScreens(Session& session) {
  DocumentScreens& screens = documentScreens(session);
  screens.invshowadd = &openinvshowadd;
  registerAmountLineScreens(screens);
  screens.lineScreens["invshowprdadd"] = &openinvshowprdadd;
  screens.lineScreens["invshowprdaddmd"] = &openinvshowprdaddmd;
  screens.lineScreens["invshowprdaddwt"] = &openinvshowprdaddwt;
  registerReturnLineScreens(screens);
  registerMedicalReturnLineScreens(screens);
  screens.lineScreens["invshowprdaddparts"] = &openinvshowprdaddparts;
  screens.lineScreens["invshowprdaddautoparts"] = &openinvshowprdaddautoparts;
  screens.lineScreens["invshowprdaddauto"] = &openinvshowprdaddauto;
  screens.lineScreens[programs::lines::kVehicleReturnScreen] = &openscrinvshowprdaddauto;
  registerNoteEntryScreens(session);
  registerMemoScreens(session);
}

}  // namespace orv::forms::inv

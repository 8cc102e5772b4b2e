/*
 * Runs the entry of one credit or debit note, for the sales-side book and the supplier book alike,
 * with the layout deciding which boxes and panels appear. Control goes from the header to Save,
 * which gives the note its key, then to the line screens, and after each saved line back to the
 * lists and totals. The lists are rebuilt from the stored lines, while the footer boxes travel
 * through one footer record into the totals and back. The note key, the current line key and the
 * adding flag are shared by nearly every step, so they must be set before a refresh. Esc and Enter
 * in the last remark lead to the footer, to a new note or to the exit.
 */
#include "forms/inv/scrinvshowadd.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "controls/screen_check.h"
#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/error.h"
#include "forms/inv/entry_parts.h"
#include "forms/inv/line_screen_parts.h"
#include "forms/inv/scrinvshowprdadd2.h"
#include "engine/query.h"
#include "engine/text.h"
#include "lib/amount.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_rows.h"
#include "programs/masters/accounts.h"
#include "programs/notes/note_kinds.h"
#include "programs/notes/notecalc.h"

namespace orv::forms::inv {

namespace pinv = programs::inv;
namespace pn = programs::notes;
using pinv::DocumentKind;

namespace {

using engine::trimmed;
using entry_parts::entryBox;

using entry_parts::byName;

using entry_parts::listSettings;

std::string textOf(const QLineEdit* t) { return trimmed(t->text().toStdString()); }
// Blank or unreadable text counts as zero, so a half-typed figure can go through the totals
// without an error.
Amount amountOf(const controls::txt* t) { return Amount::parse(textOf(t)).value_or(Amount()); }
Decimal decimalOf(const controls::txt* t) { return Decimal::parse(textOf(t)).value_or(Decimal()); }
std::string dateOf(const controls::txt* t) { return trimmed(t->value().asText()); }
void setText(QLineEdit* t, std::string_view s) { t->setText(QString::fromStdString(trimmed(s))); }
void setAmount(controls::txt* t, const Amount& a) { t->setText(QString::fromStdString(a.text())); }
void setDate(controls::txt* t, std::string_view s) { t->setValue(engine::Value::date(trimmed(s))); }

// A stored number as shown in a list: `decimals` places, exactly.
std::string fixed(const Decimal& d, int decimals) {
  // The added zero carries the wanted number of places, so a short value is widened before a long
  // one is cut: with two places 5 shows as 5.00 and 1.239 as 1.24.
  const Decimal r = (d + Decimal(0, decimals)).rounded(decimals);
  return r.text();
}
// Quantities may be stored with a minus sign; the lists and the piece total show them without it.
Decimal magnitude(const Decimal& d) { return d.negative() ? -d : d; }

// A field of the current row of `t`, blank when its table lacks it.
std::string fieldOf(engine::Table& t, const char* field) { return t.hasField(field) ? t.trimmed(field) : ""; }
// A table without the field gives zero, so the lists can be drawn from books whose line tables
// differ in their columns.
Decimal storedOf(engine::Table& t, const char* field) {
  return t.hasField(field) ? Decimal::ofStored(t.text(field)) : Decimal();
}

// One list of the screen: headings, widths and rows, drawn into `list`.
struct ListRow {
  // The sort text orders the rows and the key names the stored row behind each one. The keys come
  // back in drawn order, so row 2 of the list belongs to entry 2 of the keys.
  std::string sort, key;
  Decimal qty;
  std::vector<std::string> cells;
};
void fillList(controls::clist* list, const std::vector<std::string>& headings, const std::string& widths,
              std::vector<ListRow>& rows, std::vector<std::string>& keys) {
  entry_parts::fillSortedList(list, headings, widths, rows, keys);
}

constexpr const char* kNotInBranch = "This note is not in this branch";

}  // namespace

scrinvshowadd::scrinvshowadd(Shell& shell, const pinv::DocumentContext& context, const NoteHandOver& handOver,
                             QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      screenctx_(shell.session, shell.company,
                 context.kind == DocumentKind::PCR ? "PCRINVSHOWADD.SCX" : "SCRINVSHOWADD.SCX"),
      ctx_(context),
      layout_(pn::noteScreenLayout(context.kind)),
      handOver_(handOver) {
  setObjectName(ctx_.kind == DocumentKind::PCR ? "pcrinvshowadd" : "scrinvshowadd");
  screenctx_.attach(this);
  setModal(true);
  setWindowTitle("Credit/Debit Note Entry");
  // The two flags start equal and then part: adding_ falls at the first save, while
  // openedForAdding_ stays for the life of the screen and decides whether a finished entry offers
  // another new note.
  openedForAdding_ = adding_ = handOver.addmode21;
  showrun_ = handOver.showrun;
  trade_ = static_cast<int>(shell_.company.BUSSTYPE);
  if (!adding_) {
    // Only a note of the working branch opens; a key of another branch, or
    // a blank one, would give a header that Save and Exit write or delete
    // by a blank key.
    unq_ = pn::noteInBranch(shell_.session, ctx_, handOver.unq21);
    if (unq_.empty()) {
      refusedOpen_ = true;
      shell_.session.ui().message(kNotInBranch, "ORV::Info", MsgIcon::Information, MsgButtons::Ok);
    }
  }
  // The controls are built even when the note is refused, because the destructor goes through the
  // boxes and lists and would otherwise follow pointers that were never set.
  build();
  if (!refusedOpen_) refreshEntry();
}

scrinvshowadd::~scrinvshowadd() {
  // The filter was put on the whole application at the end of build, so it is taken off before the
  // members it reads are gone.
  qApp->removeEventFilter(this);
  // The boxes lose the focus as the window goes, after the screen's own
  // members: their hooks must not reach them.
  closing_ = true;
  for (auto* boxes : {&salesBoxes, &purchaseBoxes, &lrBoxes, &tdsBoxes})
    for (auto& [field, t] : *boxes) t->lostevent = nullptr;
  date->lostevent = nullptr;
  partylst->interchange = nullptr;
}

// Creates the controls of both books and hides those the layout does not use, so the other methods
// can reach a box without asking whether it exists. The order of creation also matters: labels
// come directly before their boxes, and the application's event filter comes last.
void scrinvshowadd::build() {
  const bool scr = ctx_.kind == DocumentKind::SCR;
  auto label = [](QWidget* p, const std::string& name, const std::string& caption) {
    return new controls::lbl(p, QString::fromStdString(name), QString::fromStdString(caption));
  };
  auto amountBox = [&](QWidget* p, const char* name, int digits, bool computed) {
    auto* t = entryBox(p, name, 75, controls::txt::Kind::Number);
    t->setIntegerDigits(digits);
    // A computed box can be clicked to copy its figure but is no tab stop. Being read-only also
    // keeps it out of the loop below that ties typed boxes to the totals.
    if (computed) {
      t->setReadOnly(true);
      t->setFocusPolicy(Qt::ClickFocus);
    }
    return t;
  };
  const auto accounts = entry_parts::accountsWhere;

  lblhead = label(this, "lblhead", "");
  QFont big = lblhead->font();
  big.setPointSize(big.pointSize() + 3);
  big.setBold(true);
  lblhead->setFont(big);
  lblbook = label(this, "lblbook", layout_.bookTitle);
  lblbook->setFont(big);

  // ---- "Invoice Header"
  headBox = new QGroupBox("Invoice Header", this);
  headBox->setObjectName("pghead");
  auto* g = new QGridLayout(headBox);
  g->setVerticalSpacing(3);
  date = entryBox(headBox, "date", 95, controls::txt::Kind::Date);
  date->setMaximumWidth(120);
  // For the sales-side book this box holds the note number; for the supplier book it holds the
  // serial kept in slno, and the supplier's own number goes into refno.
  bn = entryBox(headBox, "bn", 80, controls::txt::Kind::Number);
  bn->setDecimals(0);
  bn->setIntegerDigits(6);
  // Not a tab stop: Alt+N reaches it.
  line_parts::ownKey(this, bn, bn, QKeySequence(Qt::ALT | Qt::Key_N));

  partylst = new controls::dropdownlst(headBox, "partylst");
  if (scr)
    partylst->source = accounts(entry_parts::salesSideParty);
  else
    partylst->source = accounts([](Session& s, const engine::Record& r) {
      return programs::masters::isPartySchedule(s, r.trimmed("f_msch"));
    });
  listSettings(*partylst, scr ? "scrmasdisp" : "pcrmasdisp", 3, "280,280,150", "acc", 280);

  auto* kindbox = new QWidget(headBox);
  kindbox->setObjectName("kindbox");
  auto* kl = new QHBoxLayout(kindbox);
  kl->setContentsMargins(0, 0, 0, 0);
  kindopt = new QButtonGroup(this);
  // The button ids are the stored note types 1 to 5, while the captions and the button array count
  // from 0, hence the k - 1.
  for (int k = 1; k <= 5; ++k) {
    auto* b = new QRadioButton(QString::fromStdString(layout_.kindCaptions[static_cast<std::size_t>(k - 1)]), kindbox);
    b->setObjectName(QString("optkind%1").arg(k));
    kindopt->addButton(b, k);
    kl->addWidget(b);
    kindButtons[static_cast<std::size_t>(k - 1)] = b;
  }
  // idClicked comes from the user's click and not from setChecked, so code that checks a button
  // itself has to call kindChosen afterwards, as loadValues and cmdsave do.
  connect(kindopt, &QButtonGroup::idClicked, this, [this](int id) { kindChosen(id); });
  // Made after the type, so that Enter from the party's box goes on to the type.
  agentlst = new controls::dropdownlst(headBox, "agentlst");
  agentlst->source = byName("agt");
  listSettings(*agentlst, "scragtdisp", 1, "300", "agt", 180);

  contralst = new controls::dropdownlst(headBox, "contralst");
  contralst->source = accounts([](Session&, const engine::Record&) { return true; });
  listSettings(*contralst, scr ? "scrmas2disp" : "pcrmas2disp", 3, "280,280,150", "acc", 280);

  auto* postbox = new QWidget(headBox);
  postbox->setObjectName("postbox");
  auto* pl = new QHBoxLayout(postbox);
  pl->setContentsMargins(0, 0, 0, 0);
  acpostopt = new QButtonGroup(this);
  acpostYes = new QRadioButton("Yes", postbox);
  acpostYes->setObjectName("acpostyes");
  acpostNo = new QRadioButton("No", postbox);
  acpostNo->setObjectName("acpostno");
  // Only the No button is read back when the header is gathered; the ids here just keep the two
  // apart in the group.
  acpostopt->addButton(acpostYes, 1);
  acpostopt->addButton(acpostNo, 2);
  pl->addWidget(acpostYes);
  pl->addWidget(acpostNo);
  pl->addStretch(1);

  refno = entryBox(headBox, "refno", 110);
  refno->setMaxLength(10);
  refdate = entryBox(headBox, "refdate", 95, controls::txt::Kind::Date);
  refamt = entryBox(headBox, "refamt", 90, controls::txt::Kind::Number);
  refamt->setIntegerDigits(7);

  cmdsavebtn = new controls::btn(headBox, "cmdsave", "&Save");
  cmdexitbtn = new controls::btn(headBox, "cmdexit", "E&xit");
  connect(cmdsavebtn, &QPushButton::clicked, this, [this] { cmdsave(); });
  connect(cmdexitbtn, &QPushButton::clicked, this, [this] { cmdexit(); });

  // Each label is added directly before its control. The hiding of unused boxes further down finds
  // a label by stepping back one place in the grid, so this order must be kept.
  auto put = [&](QWidget* w, int r, int c, int span = 1) { g->addWidget(w, r, c, 1, span); };
  put(label(headBox, "lbldate", "Date"), 0, 0); put(date, 0, 1);
  put(label(headBox, "lblbn", "C.N. No."), 0, 2); put(bn, 0, 3);
  put(label(headBox, "lbltype", "Type"), 0, 4); put(kindbox, 0, 5, 3);
  put(label(headBox, "lblparty", layout_.partyCaption), 1, 0); put(partylst, 1, 1, 3);
  put(label(headBox, "lblagt", "S.Man"), 1, 4); put(agentlst, 1, 5);
  put(label(headBox, "lblcontra", layout_.contraCaption), 2, 0); put(contralst, 2, 1, 3);
  put(label(headBox, "lblacpost", "A/c Post"), 2, 4); put(postbox, 2, 5);
  put(label(headBox, "lblrefno", "Ref No"), 3, 0); put(refno, 3, 1);
  put(label(headBox, "lblrefdate", "Ref. Date"), 3, 2); put(refdate, 3, 3);
  put(label(headBox, "lblrefamt", "Ref. Amt"), 3, 4); put(refamt, 3, 5);
  {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdsavebtn);
    buttons->addWidget(cmdexitbtn);
    g->addLayout(buttons, 3, 6, 1, 2);
  }
  g->setColumnStretch(1, 1);
  g->setColumnStretch(6, 1);
  // The reference boxes disappear together with their labels. The item before a box in the grid is
  // its label, as put added them in that order.
  for (QWidget* w : {static_cast<QWidget*>(refno), static_cast<QWidget*>(refdate), static_cast<QWidget*>(refamt)}) {
    w->setVisible(layout_.reference);
    const int i = g->indexOf(w);
    if (i > 0) g->itemAt(i - 1)->widget()->setVisible(layout_.reference);
  }
  agentlst->setVisible(layout_.agent);
  if (QWidget* l = g->itemAt(g->indexOf(agentlst) - 1)->widget()) l->setVisible(layout_.agent);

  // ---- "Item Information"
  itemBox = new QGroupBox("Item Information", this);
  itemBox->setObjectName("pgitems");
  lists = new QStackedWidget(itemBox);
  lists->setObjectName("lists");
  auto makeList = [&](const char* name, const std::string& title) {
    auto* l = new controls::clist(lists, name);
    l->title = title;
    l->setMinimumHeight(120);
    l->start();
    lists->addWidget(l);
    return l;
  };
  retlist = makeList("retlist", layout_.returnTitle);
  disclist = makeList("disclist", scr ? "Discount Credit Notes" : "Discount Credit Notes");
  ratelist = makeList("ratelist", "Rate Diff. Credit Notes");
  otherlist = makeList("otherlist", "Other Credit Note Details");
  std::array<controls::clist*, 4> all = {retlist, disclist, ratelist, otherlist};
  for (std::size_t i = 0; i < all.size(); ++i) {
    controls::clist* l = all[i];
    // Moving in a list makes that row's line the current one, which Edit, Del and the serial list
    // then work on. The bounds check covers a list without a current row and a row for which no
    // key is held.
    l->InteractiveChange = [this, i, l] {
      const int r = l->list1->currentRowIndex();
      if (r >= 0 && r < static_cast<int>(keys_[i].size())) eunq = keys_[i][static_cast<std::size_t>(r)];
    };
  }
  std::string serialWord = trimmed(shell_.company.LBL_SERIAL);
  if (serialWord.empty()) serialWord = "Serial No.";
  seriallist = new controls::clist(itemBox, "seriallist");
  seriallist->title = serialWord + " Detail";
  seriallist->setMinimumHeight(120);
  seriallist->setMinimumWidth(220);
  seriallist->start();
  seriallist->list1->setFocusPolicy(Qt::ClickFocus);  // not in the tab order
  // The serial list is filled when its inner list receives the focus, which the filter reports;
  // until then it shows the headings drawn below with no rows.
  seriallist->list1->installEventFilter(this);
  {
    std::vector<ListRow> none;
    std::vector<std::string> k;
    fillList(seriallist, {serialWord, "Ref. No.", "Qty"}, "100,70,50", none, k);
  }
  auto readOnly = [&](QWidget* p, const char* name) {
    auto* t = entryBox(p, name, 85, controls::txt::Kind::Number);
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::ClickFocus);
    return t;
  };
  totamt = readOnly(itemBox, "totamt");
  totdisc = readOnly(itemBox, "totdisc");
  totpcs = readOnly(itemBox, "totpcs");
  auto* controlsBox = new QGroupBox("Controls ", itemBox);
  controlsBox->setObjectName("pgcontrols");
  cmdadd = new controls::btn(controlsBox, "cmdadd", "Add (F2)");
  cmdedit = new controls::btn(controlsBox, "cmdedit", "Edit (F3)");
  cmddel = new controls::btn(controlsBox, "cmddel", "Del (F4)");
  connect(cmdadd, &QPushButton::clicked, this, [this] { lineAdd(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { lineEdit(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { lineDel(); });
  auto* cb = new QHBoxLayout(controlsBox);
  cb->setContentsMargins(4, 2, 4, 2);
  for (auto* b : {cmdadd, cmdedit, cmddel}) cb->addWidget(b);
  auto* ig = new QGridLayout(itemBox);
  ig->setVerticalSpacing(2);
  ig->addWidget(lists, 0, 0, 1, 7);
  ig->addWidget(seriallist, 0, 7);
  ig->addWidget(label(itemBox, "lbltotamt", "Amount"), 1, 0);
  ig->addWidget(totamt, 1, 1);
  ig->addWidget(label(itemBox, "lbltotdisc", "Disc."), 1, 2);
  ig->addWidget(totdisc, 1, 3);
  ig->addWidget(label(itemBox, "lbltotpcs", "Total Pcs"), 1, 4);
  ig->addWidget(totpcs, 1, 5);
  ig->addWidget(controlsBox, 1, 6, 1, 2);
  ig->setColumnStretch(6, 1);

  // ---- "Amt Calculations, LR Details"
  footBox = new QGroupBox("Amt Calculations, LR Details", this);
  footBox->setObjectName("pgfooter");
  const QMargins footMargins(4, 2, 4, 2);
  // Builds a grid of amount boxes and enters each one in the map under its field name. The third
  // value of an item marks a figure that is computed and not typed.
  auto grid = [&](QGroupBox* box, std::map<std::string, controls::txt*>& boxes, entry_parts::AmountItems items,
                  int perRow) {
    return entry_parts::amountGrid(
        box, boxes, items, perRow,
        [&](QWidget* p, const char* field, bool computed) { return amountBox(p, field, 9, computed); }, &footMargins);
  };
  saldtl = new QGroupBox(footBox);
  saldtl->setObjectName("saldtl");
  grid(saldtl, salesBoxes,
       {{"Less", "less", false}, {"Discount", "discount", false}, {"Courier", "addamt", false},
        {"Freight", "labour", false}, {"G.S.T.", "lstamt", true}, {"R/off", "roamt", true},
        {"Net Amt", "netamt", true}, {"Trade Disc", "tdiscamt", true}, {"Sch Disc", "schamt", true}},
       3);
  purdtl = new QGroupBox(footBox);
  purdtl->setObjectName("purdtl");
  auto* pg = grid(purdtl, purchaseBoxes,
                  {{"Discount", "disc", false}, {"Exise", "exduty", false}, {"VAT/CST", "lstamt", true},
                   {"Add", "addamt", false}, {"Less", "less", false}, {"Freight", "frtamt", false},
                   {"R/off", "roamt", true}, {"Net Amt", "netamt", true}},
                  3);
  // This box stays out of the purchaseBoxes map, so neither the footer nor the computed figures
  // touch it; refreshEntry sets it from the reference amount and the stored net amount.
  bndiff = amountBox(purdtl, "bndiff", 9, true);
  pg->addWidget(label(purdtl, "lblbndiff", "Diff. in Bill"), 2, 4);
  pg->addWidget(bndiff, 2, 5);
  frtdtl = new QGroupBox("Freight Paid", footBox);
  frtdtl->setObjectName("frtdtl");
  {
    auto* fg = new QGridLayout(frtdtl);
    fg->setVerticalSpacing(2);
    fg->setContentsMargins(4, 2, 4, 2);
    auto* recno = amountBox(frtdtl, "recno", 7, false);
    recno->setDecimals(0);
    auto* frtpaid = amountBox(frtdtl, "frtpaid", 9, false);
    // Though drawn in their own frame, these two boxes join the purchase map, so they get the same
    // leave hook as the other typed boxes and lose it again in the destructor.
    purchaseBoxes["recno"] = recno;
    purchaseBoxes["frtpaid"] = frtpaid;
    fg->addWidget(label(frtdtl, "lblrecno", "Receipt No."), 0, 0);
    fg->addWidget(recno, 0, 1);
    fg->addWidget(label(frtdtl, "lblfrtpaid", "Amount"), 1, 0);
    fg->addWidget(frtpaid, 1, 1);
  }
  tdsdtl = new QGroupBox("TDS", footBox);
  tdsdtl->setObjectName("tdsdtl");
  {
    auto* tg = new QGridLayout(tdsdtl);
    tg->setVerticalSpacing(2);
    tg->setContentsMargins(4, 2, 4, 2);
    auto* cramt2 = amountBox(tdsdtl, "cramt2", 9, false);
    tdsBoxes["cramt2"] = cramt2;
    tdslst = new controls::dropdownlst(tdsdtl, "tdslst");
    tdslst->source = accounts([](Session&, const engine::Record&) { return true; });
    listSettings(*tdslst, "scrtdsdisp", 3, "280,280,150", nullptr, 140);
    tg->addWidget(label(tdsdtl, "lblcramt2", "TDS"), 0, 0);
    tg->addWidget(cramt2, 0, 1);
    tg->addWidget(tdslst, 1, 0, 1, 2);
  }
  taxlist = new controls::clist(footBox, "taxlist");
  taxlist->title = "Tax Collected Detail";
  taxlist->setMinimumWidth(290);
  taxlist->setMinimumHeight(80);
  taxlist->start();
  taxlist->setFocusPolicy(Qt::NoFocus);
  taxlist->list1->setFocusPolicy(Qt::NoFocus);

  lrdtl = new QGroupBox("L.R. Details", footBox);
  lrdtl->setObjectName("lrdtl");
  {
    auto* lg = new QGridLayout(lrdtl);
    lg->setVerticalSpacing(2);
    lg->setContentsMargins(4, 2, 4, 2);
    tptlst = new controls::dropdownlst(lrdtl, "tptlst");
    tptlst->source = byName("tpt");
    listSettings(*tptlst, "scrtptdisp", 1, "250", "tpt", 170);
    auto* cases = entryBox(lrdtl, "cases", 60, controls::txt::Kind::Number);
    cases->setDecimals(0);
    cases->setIntegerDigits(5);
    auto* grno = entryBox(lrdtl, "grno", 120);
    grno->setMaxLength(15);
    auto* grdt = entryBox(lrdtl, "grdt", 95, controls::txt::Kind::Date);
    auto* remark = entryBox(lrdtl, "remark", 300);
    remark->setMaxLength(50);
    auto* remarkb = entryBox(lrdtl, "remarkb", 300);
    remarkb->setMaxLength(50);
    lrBoxes = {{"cases", cases}, {"grno", grno}, {"grdt", grdt}, {"remark", remark}, {"remarkb", remarkb}};
    lg->addWidget(label(lrdtl, "lbltpt", "Through"), 0, 0);
    lg->addWidget(tptlst, 0, 1);
    lg->addWidget(label(lrdtl, "lblcases", "Cases"), 0, 2);
    lg->addWidget(cases, 0, 3);
    lg->addWidget(label(lrdtl, "lblgrno", "L.R.No."), 1, 0);
    lg->addWidget(grno, 1, 1);
    lg->addWidget(label(lrdtl, "lblgrdt", "Date"), 1, 2);
    lg->addWidget(grdt, 1, 3);
    lg->addWidget(label(lrdtl, "lblremark", "Remark"), 0, 4);
    lg->addWidget(remark, 0, 5);
    lg->addWidget(remarkb, 1, 5);
    lg->setColumnStretch(5, 1);
  }
  auto* fgrid = new QGridLayout(footBox);
  fgrid->setContentsMargins(4, 2, 4, 2);
  fgrid->setVerticalSpacing(2);
  // The sales and purchase panels share one grid cell, and so do the TDS and freight frames beside
  // them. The visibility set below, taken from the layout, picks which of them is seen.
  fgrid->addWidget(saldtl, 0, 0);
  fgrid->addWidget(purdtl, 0, 0);
  fgrid->addWidget(tdsdtl, 0, 1);
  fgrid->addWidget(frtdtl, 0, 1);
  fgrid->addWidget(taxlist, 0, 2);
  fgrid->addWidget(lrdtl, 1, 0, 1, 3);
  fgrid->setColumnStretch(2, 1);
  saldtl->setVisible(layout_.panel == pn::NotePanel::Sales);
  tdsdtl->setVisible(layout_.tds);
  purdtl->setVisible(layout_.panel == pn::NotePanel::Purchase);
  frtdtl->setVisible(layout_.panel == pn::NotePanel::Purchase);

  // The footer's hooks: every typed box stores and posts through the
  // totals when it is left; the sales panel's four amounts show the
  // figures at every keystroke (computed, not stored).
  for (auto* boxes : {&salesBoxes, &purchaseBoxes, &lrBoxes, &tdsBoxes})
    for (auto& [field, t] : *boxes)
      if (!t->isReadOnly()) t->lostevent = [this] { cmdcalc(true); };
  // textEdited fires for typing and not for setText, so filling the footer from a stored note does
  // not start a calculation for each box.
  for (const char* f : {"less", "discount", "addamt", "labour"})
    connect(salesBoxes[f], &QLineEdit::textEdited, this, [this] { cmdcalc(false); });
  partylst->interchange = [this] { partyChosen(); };
  date->lostevent = [this] {
    // While adding, the supplier's reference date follows the note date.
    if (adding_ && layout_.reference) refdate->setValue(date->value());
  };
  // textChanged also reports dates set by code, so the reference date keeps pace while the date is
  // being typed. After the first save adding_ is false and a reference date the user has entered
  // is left alone.
  connect(date, &QLineEdit::textChanged, this, [this] {
    if (adding_ && layout_.reference) refdate->setValue(date->value());
  });

  // ---- the whole screen
  auto* top = new QHBoxLayout;
  top->addWidget(lblbook);
  top->addSpacing(20);
  top->addWidget(lblhead);
  top->addStretch(1);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(6, 4, 6, 4);
  v->setSpacing(3);
  v->addLayout(top);
  v->addWidget(headBox);
  v->addWidget(itemBox, 1);
  v->addWidget(footBox);
  resize(1000, 680);

  // Tab and Enter through the screen as it reads: the party first, as on
  // the invoice, so that the type is chosen for the party chosen.
  {
    // The tab order is gathered as one chain and then linked pair by pair, so a new control needs
    // only its place in the chain. Boxes of the panel not in use are left out.
    std::vector<QWidget*> chain = {date, partylst};
    for (auto* b : kindButtons) chain.push_back(b);
    if (layout_.agent) chain.push_back(agentlst);
    chain.push_back(contralst);
    chain.push_back(acpostYes);
    chain.push_back(acpostNo);
    if (layout_.reference)
      for (QWidget* w : {static_cast<QWidget*>(refno), static_cast<QWidget*>(refdate), static_cast<QWidget*>(refamt)})
        chain.push_back(w);
    chain.push_back(cmdsavebtn);
    chain.push_back(cmdexitbtn);
    for (auto* l : {retlist, disclist, ratelist, otherlist}) chain.push_back(l->list1);
    for (auto* b : {cmdadd, cmdedit, cmddel}) chain.push_back(b);
    if (layout_.panel == pn::NotePanel::Sales) {
      for (const char* f : {"less", "discount", "addamt", "labour"}) chain.push_back(salesBoxes[f]);
      chain.push_back(tdsBoxes["cramt2"]);
      chain.push_back(tdslst);
    } else {
      for (const char* f : {"disc", "exduty", "addamt", "less", "frtamt", "recno", "frtpaid"})
        chain.push_back(purchaseBoxes[f]);
    }
    chain.push_back(tptlst);
    for (const char* f : {"cases", "grno", "grdt", "remark", "remarkb"}) chain.push_back(lrBoxes[f]);
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  }
  // The filter goes in last because it reads the buttons, the lists and the remark boxes; an event
  // arriving earlier would find them unset.
  qApp->installEventFilter(this);
}

void scrinvshowadd::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A refused screen that is shown all the same closes itself. The closing waits for the next turn
  // of the event loop, so that the showing is finished first.
  if (refusedOpen_) QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
}

// ---- refresh

void scrinvshowadd::refreshEntry() {
  // 1. titles and panels
  lblhead->setText(QString::fromStdString(pn::noteHeading(layout_, openedForAdding_)));
  // Esc can leave the transport boxes disabled while the remarks are typed, so each refresh opens
  // them again for the next note.
  for (const char* f : {"cases", "grno", "grdt", "remark", "remarkb"}) lrBoxes[f]->setEnabled(true);
  tptlst->setEnabled(true);
  // 2.-4. the stored note (nothing when adding)
  loadValues();
  // 5.-6. the lists, the proposals
  refreshLines();
  if (adding_) {
    // The proposals come after loadValues, which blanks the number and the date of a new note and
    // would wipe them. The part below the header stays closed because lines need a saved note's
    // key.
    propose();
    setBelowHeaderEnabled(false);
  }
  // 7. the totals (a user who may not change the note is told at a change)
  refreshing_ = true;
  // Opening a stored note recalculates it and stores the result if the user may change it. While
  // refreshing_ is set, a missing right is not announced, so merely looking at a note brings up no
  // message.
  cmdcalc(!adding_);
  refreshing_ = false;
  if (layout_.reference) {
    // "Diff. in Bill": the supplier's amount less the stored net amount.
    Amount net;
    // The net amount is read after the recalculation above, so the difference rests on the figure
    // just stored. A new note has no row and counts as zero.
    if (!unq_.empty()) {
      engine::Table& h = pinv::requiredTable(shell_.session, ctx_.invflh);
      for (std::uint32_t r : pinv::findRows(h, "unq", unq_)) {
        h.go(r);
        net = Amount::ofStored(h.text("netamt"));
      }
    }
    // For example, a reference amount of 1000.00 against a stored net amount of 985.00 shows
    // 15.00; a negative figure means the note is above the supplier's amount.
    setAmount(bndiff, amountOf(refamt) - net);
  }
  // 8. the cursor
  if (trimmed(shell_.company.instsrno1) == "KQ1110") bn->setFocus();
  else date->setFocus();
}

// Fills the header and footer from the stored row, or with blanks and defaults when there is no
// key or no row is found. It reads adding_ and the note key, so both must be settled before the
// call.
void scrinvshowadd::loadValues() {
  Session& session = shell_.session;
  engine::Table& h = pinv::requiredTable(session, ctx_.invflh);
  const auto rows = unq_.empty() ? std::vector<std::uint32_t>{} : pinv::findRows(h, "unq", unq_);
  const bool stored = !rows.empty();
  if (stored) h.go(rows.front());
  auto field = [&](const char* f) { return stored ? h.trimmed(f) : std::string(); };
  const std::string code = trimmed(shell_.company.instsrno1);
  // For two values of instsrno1 a new note starts with the party and contra account of the last
  // save, which cmdsave keeps, instead of blank ones.
  const bool lastChoices = adding_ && (code == "KQ1110" || code == "KQ1114");

  setDate(date, field("date"));
  // The sales-side number is stored as text and passes through a number here, so leading zeros
  // drop out: 000123 shows as 123. The supplier book shows its slno instead.
  if (ctx_.kind == DocumentKind::SCR) setText(bn, stored ? std::to_string(std::atol(field("bn").c_str())) : "");
  else setText(bn, stored ? Decimal::ofStored(h.text("slno")).rounded(0).text() : "");
  // No box shows this value; it is kept so that headerEntry can hand it back with the header at
  // the next save.
  crno1_ = field("crno1");
  chosenParty_.clear();
  if (stored) {
    partylst->setSeleval(field("f_mas"));
    // Remembering the stored party makes partyChosen return at once until another party is picked.
    // Without it the party master's agent and transporter could replace those stored with the
    // note.
    chosenParty_ = trimmed(partylst->seleval());
    // Showing a stored note shows what it holds.
    agentlst->setSeleval(field("f_magt"));
    contralst->setSeleval(field("drcode"));
  } else if (lastChoices) {
    partylst->setSelevalNew(lastParty_);
    contralst->setSelevalNew(lastContra_);
    // Called directly so that the agent and transporter of the proposed party are proposed along
    // with it.
    partyChosen();
  } else {
    partylst->setSelevalNew("");
    contralst->setSelevalNew("");
    partyChosen();
  }
  const int kind = stored ? static_cast<int>(h.number("crdtype")) : layout_.newKind;
  // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
  // while the buttons are cleared. Otherwise the last note's type would stay on when the new one
  // has none.
  kindopt->setExclusive(false);
  for (auto* b : kindButtons) b->setChecked(false);
  kindopt->setExclusive(true);
  if (kind >= 1 && kind <= 5) kindButtons[static_cast<std::size_t>(kind - 1)]->setChecked(true);
  // A stored type outside 1 to 5 leaves every button off and is passed on as 0, which shows the
  // returns list. Checking a button by code sends no click, hence the direct call.
  kindChosen(kind >= 1 && kind <= 5 ? kind : 0);
  // A new note is set to post to the accounts; a stored one shows its own choice.
  const bool post = !stored || h.logical("acpost");
  (post ? acpostYes : acpostNo)->setChecked(true);
  if (layout_.reference) {
    // In the supplier book the field bn holds the supplier's number, while the note's own serial
    // is in slno.
    setText(refno, field("bn"));
    setDate(refdate, field("bdate"));
    setAmount(refamt, stored ? Amount::ofStored(h.text("billamt")) : Amount());
  }
  const pn::NoteFooter f = stored ? pn::loadNote(session, ctx_, unq_).footer : pn::NoteFooter{};
  showFooter(f);
  // Set for stored notes alone: on a new note the transporter was just proposed by partyChosen,
  // and the empty footer would blank it.
  if (stored) tptlst->setSeleval(f.f_mtpt);
  tdslst->setSeleval(f.crcode);
  // The tax caption follows the era of the note's date.
  const bool gst = pinv::isGstEra(shell_.company.GSTAPPLY, shell_.company.GSTDATE, dateOf(date));
  if (auto* l = saldtl->findChild<controls::lbl*>("lbllstamt")) l->setText(gst ? "G.S.T." : "V.A.T.");
}

void scrinvshowadd::propose() {
  const pn::NoteProposal p = pn::proposeNote(shell_.session, ctx_);
  setText(bn, std::to_string(p.number));
  setDate(date, p.date);
  if (layout_.reference) {
    setText(refno, "");
    // The reference date starts as the note date and then follows it through the hooks set in
    // build.
    setDate(refdate, p.date);
    setAmount(refamt, Amount());
  }
}

void scrinvshowadd::setBelowHeaderEnabled(bool on) {
  for (QWidget* w : {static_cast<QWidget*>(itemBox), static_cast<QWidget*>(footBox)}) w->setEnabled(on);
}

void scrinvshowadd::partyChosen() {
  const std::string code = trimmed(partylst->seleval());
  // Choosing the same party again changes nothing, so an agent or transporter the user has picked
  // by hand survives passing through the party box.
  if (code == chosenParty_) return;
  chosenParty_ = code;
  engine::Table* mas = pinv::optionalTable(shell_.session, "mas");
  if (mas == nullptr) return;
  const auto rows = pinv::findRows(*mas, "code", code);
  // A party not found in the master leaves the agent and transporter as they are.
  if (rows.empty()) return;
  mas->go(rows.front());
  const std::string agent = mas->trimmed("f_magt"), transporter = mas->trimmed("f_mtpt");
  // A party without an agent keeps the list's own last choice or first row.
  if (layout_.agent) {
    if (agent.empty()) agentlst->setSelevalNew("");
    else agentlst->setSeleval(agent);
  }
  if (transporter.empty()) tptlst->setSelevalNew("");
  else tptlst->setSeleval(transporter);
}

int scrinvshowadd::kindOnScreen() const {
  // With no button checked the group answers -1, which becomes 0 here: no type chosen.
  const int id = kindopt->checkedId();
  return id >= 1 && id <= 5 ? id : 0;
}

// Turns a note type into the place of its list, which is at once the page of the stack and the
// index into keys_. Types 4 and 5 share the last list; type 1 and no type both give the returns
// list.
int scrinvshowadd::listIndex(int kind) const {
  switch (kind) {
    case 2: return 1;
    case 3: return 2;
    case 4:
    case 5: return 3;
    default: return 0;
  }
}

controls::clist* scrinvshowadd::listOfKind() const {
  return std::array<controls::clist*, 4>{retlist, disclist, ratelist, otherlist}[static_cast<std::size_t>(
      listIndex(kindOnScreen()))];
}

int scrinvshowadd::linesOfKind() const {
  // Counts the rows of the list on screen, not the lines of the note. A line whose product is
  // missing from the master is absent from the returns list yet present in the list of types 4 and
  // 5.
  return static_cast<int>(keys_[static_cast<std::size_t>(listIndex(kindOnScreen()))].size());
}

void scrinvshowadd::kindChosen(int kind) {
  lists->setCurrentIndex(listIndex(kind));
  if (kind == 4) otherlist->Label1->setText("Other Credit Note Detail");
  if (kind == 5) otherlist->Label1->setText("Other Debit Note Detail");
  // A return takes no contra account from the user, so the box is closed for type 1 and open for
  // the others.
  contralst->setEnabled(kind != 1);
  // The buttons, the current line and the piece total depend on the list in view, so a change of
  // type refreshes them too. With no type this is skipped; refreshEntry refreshes the lines
  // itself.
  if (kind != 0) refreshLines();
}

// ---- the line lists

void scrinvshowadd::refreshLines() {
  // One pass over the stored lines gathers the rows of all four lists, which are then drawn
  // together. Changing the type therefore switches pages and never needs a different query. The
  // second half decides which buttons are open and which line is current.
  Session& session = shell_.session;
  engine::Table& lines = pinv::requiredTable(session, ctx_.invfll);
  engine::Table* prd = pinv::optionalTable(session, "prd");
  engine::Table* cmp = pinv::optionalTable(session, "cmp");
  engine::Table* stc = pinv::optionalTable(session, "stc");
  engine::Table* packs = pinv::optionalTable(session, "mpack");
  engine::Table* units = pinv::optionalTable(session, "ucmas");
  // Finding a name also moves the master table to the row found, which the HSN lookup below relies
  // on. An empty code or a missing row gives no value, and that is what drops a line from a list.
  auto nameOf = [](engine::Table* t, const std::string& code, const char* field = "name") -> std::optional<std::string> {
    if (t == nullptr || code.empty()) return std::nullopt;
    const auto r = pinv::findRows(*t, "code", code);
    if (r.empty()) return std::nullopt;
    t->go(r.front());
    return t->hasField(field) ? t->trimmed(field) : t->trimmed("name");
  };
  int qtyDecimals = static_cast<int>(shell_.company.QTYDECIMAL);
  // A setting outside 0 to 5 falls back to five places.
  if (qtyDecimals < 0 || qtyDecimals > 5) qtyDecimals = 5;
  const bool medical = trade_ == 3, vehicle = trade_ == 4 && layout_.vehicleReturnList;
  const bool scr = ctx_.kind == DocumentKind::SCR;
  std::vector<ListRow> ret, disc, rate, other;
  Amount total, discTotal;
  // Without a note key no search is made, so lines stored with a blank key cannot show up in a new
  // note.
  for (std::uint32_t r : unq_.empty() ? std::vector<std::uint32_t>{} : pinv::findRows(lines, "unq", unq_)) {
    lines.go(r);
    const std::string key = lines.trimmed("eunq");
    const std::string product = lines.trimmed("f_mprd"), make = lines.trimmed("f_mcmpny");
    const std::string category = lines.trimmed("f_mstcat");
    const Decimal qty = magnitude(storedOf(lines, "qty"));
    const Amount amt = Amount::ofStored(lines.text("amt"));
    const Amount damt = Amount::ofStored(fieldOf(lines, "damt"));
    const std::string rateText = fixed(storedOf(lines, "rate"), 2), oldRate = fixed(storedOf(lines, "oldrate"), 2);
    const std::string desa = fieldOf(lines, "desa"), hsn = fieldOf(lines, "hsncode");
    const std::string shsn = fieldOf(lines, "shsncode"), discon = fieldOf(lines, "discon");
    const std::string pack = fieldOf(lines, "f_mpack"), unit = fieldOf(lines, "f_ucmas");
    const std::string batch = fieldOf(lines, "batch").substr(0, 12);
    const Decimal qtyf = storedOf(lines, "qtyf"), mrp = storedOf(lines, "mrp"), tdisc = storedOf(lines, "tdisc");
    const Decimal lineRate = storedOf(lines, "rate");
    // Both totals are added before the lookups below can skip a line, so they cover all lines of
    // the note, including those that some lists leave out.
    total += amt;
    discTotal += damt;
    const auto prdName = nameOf(prd, product);
    std::string prdHsn;
    // Reads the product row that nameOf has just moved to, so it has to stay before any other
    // search in that table.
    if (prdName && prd && prd->hasField("hsncode")) prdHsn = prd->trimmed("hsncode");
    const auto makeName = nameOf(cmp, make);
    const auto catName = nameOf(stc, category);
    const auto catShort = nameOf(stc, category, "shrtname");
    // other: every line
    if (scr || layout_.otherHsnColumn)
      other.push_back({key, key, qty, {desa, shsn, amt.text()}});
    else
      other.push_back({key, key, qty, {desa + " " + hsn, amt.text()}});
    // From here a line must find its masters: product and make for the discount and rate lists,
    // then the tax category as well for the returns list. The order of these checks decides which
    // lists a line reaches.
    if (!prdName || !makeName) continue;
    // The line key ends the sort text, so two lines of the same make and model have a settled
    // order and do not change places between refreshes.
    disc.push_back({*makeName + "|" + *prdName + "|" + key, key, qty,
                    {*makeName, *prdName, fixed(qty, qtyDecimals), rateText, discon.substr(0, 1), oldRate,
                     amt.text()}});
    rate.push_back({*makeName + "|" + *prdName + "|" + key, key, qty,
                    {*makeName, *prdName, fixed(qty, qtyDecimals), oldRate, rateText, amt.text()}});
    if (!catName) continue;
    if (medical) {
      const auto packName = nameOf(packs, pack), unitName = nameOf(units, unit);
      // In this trade the returns list shows pack and unit as well, so a line lacking either in
      // the masters is left out of it.
      if (!packName || !unitName) continue;
      // Sales-side returns of this trade are ordered by line key, supplier returns by make and
      // product.
      ret.push_back({scr ? key : *makeName + "|" + *prdName + "|" + key, key, qty,
                     {*prdName, *packName, batch, fixed(qty, qtyDecimals), fixed(qtyf, qtyDecimals), *unitName,
                      fixed(mrp, 2), fixed(lineRate, 5), amt.text(), fixed(tdisc, 2),
                      layout_.returnTaxShortName ? catShort.value_or("") : *catName}});
    } else {
      ret.push_back({*makeName + "|" + *prdName + "|" + key, key, qty,
                     {*makeName, vehicle ? *prdName + " " + prdHsn : *prdName, fixed(qty, qtyDecimals), rateText,
                      damt.text(), amt.text(), *catName}});
    }
  }
  if (medical)
    fillList(retlist,
             {"Product", "Pack", "Batch", "Qty", "Fgo", "Unit", "MRP", "Rate", "Amount", layout_.returnDiscHeading == "Disc." ? "Disc" : "Disct.", "Tax"},
             "150,60,80,60,50,50,70,80,80,50,60", ret, keys_[0]);
  else
    fillList(retlist, {"Make", "Model", "Qty", "Rate", layout_.returnDiscHeading, "Amount", "TAX"},
             "120,220,70,90,70,90,90", ret, keys_[0]);
  fillList(disclist, {"Make", "Model", "Qty", "Rate", "Discon", "Old Rate", "Amt"}, "120,220,70,90,60,90,90", disc,
           keys_[1]);
  fillList(ratelist, {"Make", "Model", "Qty", "Old Rate", "Rate", "Amt"}, "120,220,70,90,90,90", rate, keys_[2]);
  if (layout_.otherHsnColumn)
    fillList(otherlist, {"Particular", "HSN CODE", "Amount"}, "360,100,100", other, keys_[3]);
  else
    fillList(otherlist, {"Particular", "Amount"}, "460,100", other, keys_[3]);
  setAmount(totamt, total);
  setAmount(totdisc, discTotal);

  // Enabling: Add works on a saved note; Edit, Del and the footer need a
  // line in the list of the kind on screen.
  const bool saved = !adding_ && !unq_.empty();
  const int idx = listIndex(kindOnScreen());
  const auto& keys = keys_[static_cast<std::size_t>(idx)];
  const bool any = saved && !keys.empty();
  itemBox->setEnabled(saved);
  cmdadd->setEnabled(saved);
  cmdedit->setEnabled(any);
  cmddel->setEnabled(any);
  footBox->setEnabled(any);
  // The current line again, else the first row.
  controls::clist* list = listOfKind();
  // The line that was current stays current wherever it has moved to. If its key is no longer in
  // the list, as after a delete or an add that was given up, row 0 takes over.
  int at = 0;
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == eunq) at = static_cast<int>(i);
  // An empty list leaves the current key untouched, so callers check the number of rows before
  // they act on a line.
  if (!keys.empty()) {
    list->list1->setCurrentRowIndex(at);
    eunq = keys[static_cast<std::size_t>(at)];
  }
  // "Total Pcs": the quantities of the list shown (none in the other list).
  Decimal pcs;
  // The list of types 4 and 5 holds amounts without pieces, so its total stays 0. Elsewhere
  // unsigned quantities are added, so stored values of -2 and -3 show as 5.
  if (idx != 3) {
    const std::vector<ListRow>& shown = idx == 0 ? ret : idx == 1 ? disc : rate;
    for (const ListRow& row : shown) pcs = pcs + row.qty;
  }
  setText(totpcs, fixed(pcs, 0));
}

void scrinvshowadd::showSerials() {
  Session& session = shell_.session;
  std::vector<ListRow> rows;
  // The detail rows hang on the current line's key; with no current line, or without a detail
  // table, the list is drawn empty.
  if (engine::Table* details = pinv::optionalTable(session, ctx_.invflld); details && !eunq.empty()) {
    engine::Table* batches = pinv::optionalTable(session, "BATCH");
    for (std::uint32_t r : pinv::findRows(*details, "eunq", eunq)) {
      details->go(r);
      const std::string erunq = details->trimmed("erunq"), rsn = fieldOf(*details, "rsn");
      const Decimal qty = storedOf(*details, "qty");
      // The detail row holds the code of a batch row. The batch's own text replaces it when that
      // row is found, and otherwise the code itself is shown.
      std::string serial = fieldOf(*details, "f_mbatch");
      if (batches)
        for (std::uint32_t b : pinv::findRows(*batches, "code", serial)) {
          batches->go(b);
          serial = batches->trimmed("batch");
        }
      rows.push_back({serial + "|" + erunq, erunq, qty, {serial, rsn, fixed(magnitude(qty), 2)}});
    }
  }
  std::string word = trimmed(shell_.company.LBL_SERIAL);
  if (word.empty()) word = "Serial No.";
  // The keys are dropped, as the serial list is for looking at and no action starts from its rows.
  std::vector<std::string> keys;
  fillList(seriallist, {word, "Ref. No.", "Qty"}, "100,70,50", rows, keys);
}

void scrinvshowadd::showTaxList() {
  std::vector<ListRow> rows;
  if (engine::Table* h2 = pinv::optionalTable(shell_.session, ctx_.invflh2); h2 && !unq_.empty()) {
    engine::Table* stc = pinv::optionalTable(shell_.session, "stc");
    // The taxable value sits in a different field in each book, while the tax field has the same
    // name in both.
    const char* value = ctx_.kind == DocumentKind::SCR ? "tsale" : "tpur";
    for (std::uint32_t r : pinv::findRows(*h2, "unq", unq_)) {
      h2->go(r);
      // The category code stands in for the name until the tax category row is found, so a tax
      // line without its master still shows with its amounts.
      std::string name = h2->trimmed("f_mstcat");
      const Amount on = Amount::ofStored(h2->text(value)), tax = Amount::ofStored(h2->text("lstamt"));
      if (stc)
        for (std::uint32_t s : pinv::findRows(*stc, "code", name)) {
          stc->go(s);
          name = stc->trimmed("name");
        }
      rows.push_back({name, "", Decimal(), {name, on.text(), tax.text()}});
    }
  }
  std::vector<std::string> keys;
  fillList(taxlist, {"Tax Type", "Collected on", "Tax Amt"}, "110,95,75", rows, keys);
}

// ---- the header's Save

pn::NoteEntry scrinvshowadd::headerEntry() const {
  // Gathers the header for saveNote without checking it; saveNote does the refusing and names the
  // box at fault. Parts the layout hides stay at their defaults, so a hidden agent list cannot put
  // its value into the note.
  pn::NoteEntry e;
  e.date = dateOf(date);
  e.party = trimmed(partylst->seleval());
  if (layout_.agent) e.agent = trimmed(agentlst->seleval());
  e.contra = trimmed(contralst->seleval());
  e.crdtype = kindOnScreen();
  // Posting is off only when No is checked, so a note with neither button chosen counts as posted.
  e.acpost = !acpostNo->isChecked();
  // A blank number box reads as 0. The figure goes to the note number in one book and to slno in
  // the other, as loadValues reads it.
  const long number = std::atol(textOf(bn).c_str());
  if (ctx_.kind == DocumentKind::SCR) e.number = number;
  else e.slno = number;
  if (layout_.reference) {
    e.reference = textOf(refno);
    e.referenceDate = dateOf(refdate);
    e.billamt = amountOf(refamt);
  }
  e.crno1 = crno1_;
  return e;
}

// Saves the header, and either opens the first line of a new note or recalculates a changed one.
// It answers false when saveNote refuses, with the screen left as typed so that the user can
// correct it.
bool scrinvshowadd::cmdsave() {
  Session& session = shell_.session;
  refusalShown_.clear();
  // A blank key asks for a new note; otherwise the stored note of that key is changed.
  const pn::NoteSaveResult r = pn::saveNote(session, ctx_, adding_ ? "" : unq_, headerEntry());
  if (!r.saved()) {
    // With no type chosen the index would be -1, so it is held at 0 and the first button takes the
    // focus.
    QWidget* kindButton = kindButtons[static_cast<std::size_t>(std::max(0, kindOnScreen() - 1))];
    const std::map<std::string, QWidget*> focus = {{"date", date},     {"party", partylst}, {"agent", agentlst},
                                                   {"contra", contralst}, {"number", bn},   {"type", kindButton}};
    // A box that is closed, such as the contra account of a return, cannot take the focus, so the
    // cursor stays where it was.
    if (auto it = focus.find(r.focus); it != focus.end() && it->second->isEnabled()) it->second->setFocus();
    return false;
  }
  // No kind chosen: the note is a return, and the option says so.
  if (kindOnScreen() != r.crdtype) {
    kindButtons[static_cast<std::size_t>(r.crdtype - 1)]->setChecked(true);
    kindChosen(r.crdtype);
  }
  // The key is taken over before anything below runs, since the lists, the totals and the line
  // screens all find the note by it.
  unq_ = r.unq;
  // The number as stored (a supplier note's serial may have been drawn).
  {
    engine::Table& h = pinv::requiredTable(session, ctx_.invflh);
    for (std::uint32_t row : pinv::findRows(h, "unq", unq_)) {
      h.go(row);
      if (ctx_.kind == DocumentKind::SCR) setText(bn, std::to_string(std::atol(h.trimmed("bn").c_str())));
      else setText(bn, Decimal::ofStored(h.text("slno")).rounded(0).text());
    }
  }
  lastParty_ = trimmed(partylst->seleval());
  lastContra_ = trimmed(contralst->seleval());
  setBelowHeaderEnabled(true);
  if (r.created) {
    // The flag must fall before refreshLines, which opens the Add button only for a saved note,
    // and lineAdd in turn goes by that button. In any other order the first line screen would not
    // open.
    adding_ = false;
    refreshLines();
    lineAdd();
  } else {
    // The header may have changed what the totals depend on, so they are worked out and stored
    // again before the lines are redrawn.
    cmdcalc(true);
    refreshLines();
    listOfKind()->list1->setFocus();
  }
  return true;
}

// ---- totals

pn::NoteFooter scrinvshowadd::footer() const {
  // Reads the boxes of the panel in use and leaves the other panel's fields at their defaults. The
  // result goes to notecalc, to computeNote and to the deletion of a line, so all three work with
  // what is on screen, saved or not.
  pn::NoteFooter f;
  if (layout_.panel == pn::NotePanel::Sales) {
    f.less = amountOf(salesBoxes.at("less"));
    f.discount = amountOf(salesBoxes.at("discount"));
    f.addamt = amountOf(salesBoxes.at("addamt"));
    f.labour = amountOf(salesBoxes.at("labour"));
    f.cramt2 = amountOf(tdsBoxes.at("cramt2"));
    // The TDS account counts only together with an amount; with a zero amount the account is
    // handed over blank, whatever the list shows.
    f.crcode = f.cramt2.isZero() ? std::string() : trimmed(tdslst->seleval());
  } else {
    f.disc = amountOf(purchaseBoxes.at("disc"));
    f.exduty = amountOf(purchaseBoxes.at("exduty"));
    f.addamt = amountOf(purchaseBoxes.at("addamt"));
    f.less = amountOf(purchaseBoxes.at("less"));
    f.frtamt = amountOf(purchaseBoxes.at("frtamt"));
    f.frtpaid = amountOf(purchaseBoxes.at("frtpaid"));
    f.recno = decimalOf(purchaseBoxes.at("recno"));
  }
  f.f_mtpt = trimmed(tptlst->seleval());
  f.cases = decimalOf(lrBoxes.at("cases"));
  f.grno = textOf(lrBoxes.at("grno"));
  f.grdt = dateOf(lrBoxes.at("grdt"));
  f.remark = textOf(lrBoxes.at("remark"));
  f.remarkb = textOf(lrBoxes.at("remarkb"));
  return f;
}

// The counterpart of footer() for the typed boxes. The computed ones are left to showFigures, and
// the two account and transporter lists to loadValues.
void scrinvshowadd::showFooter(const pn::NoteFooter& f) {
  if (layout_.panel == pn::NotePanel::Sales) {
    setAmount(salesBoxes["less"], f.less);
    setAmount(salesBoxes["discount"], f.discount);
    setAmount(salesBoxes["addamt"], f.addamt);
    setAmount(salesBoxes["labour"], f.labour);
    setAmount(tdsBoxes["cramt2"], f.cramt2);
  } else {
    setAmount(purchaseBoxes["disc"], f.disc);
    setAmount(purchaseBoxes["exduty"], f.exduty);
    setAmount(purchaseBoxes["addamt"], f.addamt);
    setAmount(purchaseBoxes["less"], f.less);
    setAmount(purchaseBoxes["frtamt"], f.frtamt);
    setAmount(purchaseBoxes["frtpaid"], f.frtpaid);
    setText(purchaseBoxes["recno"], f.recno.rounded(0).text());
  }
  setText(lrBoxes["cases"], f.cases.rounded(0).text());
  setText(lrBoxes["grno"], f.grno);
  setDate(lrBoxes["grdt"], f.grdt);
  setText(lrBoxes["remark"], f.remark);
  setText(lrBoxes["remarkb"], f.remarkb);
}

void scrinvshowadd::tellRefusal(const std::string& refusal) {
  // The totals run at every box left: a refusal is told once per save.
  entry_parts::tellOnce(shell_.session, refusalShown_, refusal);
}

bool scrinvshowadd::mayChange(bool tell) {
  // The answer is looked up once and kept, as the totals ask for it at every box that is left.
  if (mayChange_) return *mayChange_;
  engine::Table* udata = shell_.session.workspace().byAlias("udata");
  const bool may = udata && data::hasRight(*udata, shell_.company.usercd, ctx_.menuid1, "1346");
  // A silent refusal is not kept, so the message is still to come. At opening the user is refused
  // without a word, at the first change the message appears, and after that the kept answer
  // refuses quietly.
  if (may || tell) mayChange_ = may;
  if (!may && tell) shell_.session.ui().message("You are not authorized", "Authorization", MsgIcon::Stop, MsgButtons::Ok);
  return may;
}

// Works out the totals and shows them. With store they are written and posted through notecalc;
// without it they are computed from the stored lines and the footer on screen, and nothing is
// written.
void scrinvshowadd::cmdcalc(bool store) {
  // Boxes still lose the focus while the window closes, and by then the note may have been
  // removed.
  if (closing_) return;
  if (unq_.empty() || adding_) {
    // A note not saved yet has nothing to total: the figures show 0.
    showFigures(pn::NoteFigures{});
    return;
  }
  Session& session = shell_.session;
  pn::NoteFigures x;
  // A user who may only look at the note sees the figures; nothing is stored.
  if (store && !mayChange(!refreshing_)) store = false;
  if (store) {
    const pn::NoteRun run = pn::notecalc(session, ctx_, unq_, footer(), pinv::accountsPosting(), false);
    // The refusal concerns the posting to the accounts; the figures of the run are shown either
    // way.
    tellRefusal(run.postingRefusal);
    x = run.figures;
  } else {
    pn::NoteInput in = pn::loadNote(session, ctx_, unq_);
    // The stored footer is replaced by the one on screen, so the figures follow the keystrokes
    // before anything is saved.
    in.footer = footer();
    x = pn::computeNote(in);
  }
  showFigures(x);
}

void scrinvshowadd::showFigures(const pn::NoteFigures& x) {
  auto& boxes = layout_.panel == pn::NotePanel::Sales ? salesBoxes : purchaseBoxes;
  // One set of figures serves both panels. A field the panel has no box for is passed over, as
  // tdiscamt and schamt are on the purchase panel.
  const std::pair<const char*, Amount> shown[] = {{"lstamt", x.taxBox}, {"roamt", x.roamt}, {"netamt", x.netamt},
                                                 {"tdiscamt", x.tdiscamt}, {"schamt", x.schamt}};
  for (const auto& [f, v] : shown)
    if (auto it = boxes.find(f); it != boxes.end()) setAmount(it->second, v);
  // If nothing was computed for a stored note, the sums that refreshLines took from the lines stay
  // in view.
  if (x.computed() || adding_) {
    setAmount(totamt, x.amt);
    if (layout_.panel == pn::NotePanel::Sales) setText(totpcs, fixed(x.totqty, 0));
    // Only a blank L.R. date is filled from the result; a date already in the box is kept.
    if (dateOf(lrBoxes["grdt"]).empty()) setDate(lrBoxes["grdt"], x.footer.grdt);
  }
  showTaxList();
}

// ---- line buttons

void scrinvshowadd::openLineScreen(bool add) {
  Session& session = shell_.session;
  refusalShown_.clear();
  // Adding and editing are checked under different right codes, and this comes before anything on
  // the screen is changed.
  if (!data::getrights(session, shell_.company.usercd, ctx_.menuid1, add ? "136" : "146")) return;
  // The lines follow the kind the note is stored as: the totals and the
  // deletes go by it.
  const int kind = kindOnScreen();
  {
    engine::Table& h = pinv::requiredTable(session, ctx_.invflh);
    // Starts as the type on screen, so a header row that is not found does not block the line
    // screen.
    int stored = kind;
    for (std::uint32_t r : pinv::findRows(h, "unq", unq_)) {
      h.go(r);
      stored = static_cast<int>(h.number("crdtype"));
    }
    // A note stored without a type passes as a return. Stored 0 with type 1 on screen goes on;
    // stored 2 with type 3 on screen is refused until the header is saved.
    if (stored != kind && !(stored == 0 && kind == 1)) {
      session.ui().message("Save the note first: its Type on screen is not the one stored", "ORV:Error",
                           MsgIcon::Stop, MsgButtons::Ok);
      return;
    }
  }
  LineHandOver h;
  h.unq21 = unq_;
  // When adding there is no line to open, so two dots go in place of a line key.
  h.eunq21 = add ? ".." : eunq;
  h.bkcode21 = ctx_.bkcode21;
  h.addmode21 = add;
  h.bksubtype = std::string(pinv::kindCode(ctx_.kind));
  // Runs when the line screen reports a saved line. That line becomes current first, so
  // refreshLines puts the cursor on it; the totals come last because showFigures writes over the
  // plain sums of the lists.
  h.lineSaved = [this](const std::string& saved) {
    eunq = saved;
    refreshLines();
    cmdcalc(true);
  };
  // The current line is handed over before the marker below replaces it. The marker can still be
  // there from an earlier add in a note without lines, and it is not passed on as a line.
  if (eunq != "xxx") h.listLine = eunq;
  // The marker matches no row while a line is being added, so if the add is given up, the refresh
  // makes the first row current.
  if (add) eunq = "xxx";
  const std::string name =
      pn::noteLineScreen(ctx_.kind, kind, trade_, static_cast<int>(shell_.company.BUSSDIV));
  const bool opened = entry_parts::openLineScreen(shell_, ctx_, name, h);
  // Refreshed even when no screen opened, because the current key may be the marker and has to
  // become a real line again.
  refreshLines();
  if (!opened) return;
  cmdcalc(true);
}

void scrinvshowadd::lineAdd() {
  // F2 arrives here without going through the button, so the button's state is checked as well.
  if (adding_ || unq_.empty() || !cmdadd->isEnabled()) return;
  openLineScreen(true);
}

void scrinvshowadd::lineEdit() {
  if (adding_ || linesOfKind() == 0) return;
  openLineScreen(false);
}

void scrinvshowadd::lineDel() {
  Session& session = shell_.session;
  if (adding_ || linesOfKind() == 0) return;
  if (!data::getrights(session, shell_.company.usercd, ctx_.menuid1, "1")) return;
  if (!session.ui().question("Are Sure to Delete Entry", "ORV:Report", false)) return;
  refusalShown_.clear();
  if (unq_.empty() || eunq.empty()) return;
  // The deletion is given the footer and the posting, so the totals are dealt with there, and the
  // cmdcalc below only has to show the figures.
  pn::deleteNoteLine(session, ctx_, unq_, eunq, footer(), pinv::accountsPosting());
  // The deleted line's key must not stay current; once it is cleared, the refresh picks the first
  // row that is left.
  eunq.clear();
  refreshLines();
  cmdcalc(false);
}

// ---- end of entry, keys, exit

bool scrinvshowadd::inFooter(const QWidget* w) const {
  return w && (w == footBox || footBox->isAncestorOf(w));
}

void scrinvshowadd::startNewNote() {
  // refreshEntry builds a blank note from these three values, so they are set first. With the old
  // key still in place it would load the note just finished.
  adding_ = true;
  unq_.clear();
  eunq.clear();
  refreshEntry();
}

// Esc moves an entry forward by stages: from the lines to the footer, and from the footer to the
// question or the exit. An unsaved note, or a saved one with no line in the list shown, goes
// straight to the exit.
void scrinvshowadd::escape(QWidget* from) {
  // The key filter passes the widget the key was meant for; reject has none to pass, so the
  // focused widget is used.
  QWidget* focus = from ? from : QApplication::focusWidget();
  if (unq_.empty() || adding_) {
    // Nothing saved: Esc leaves the entry.
    cmdexit();
    return;
  }
  if (focus && inFooter(focus)) {
    // The box Esc is pressed in has not been left: its figure is stored
    // with the totals before the entry moves on.
    cmdcalc(true);
    if (!openedForAdding_) {
      cmdexit();
      return;
    }
    if (linesOfKind() == 0) return;
    if (shell_.session.ui().question("Add New Entry? (YES-New Entry) (NO-Exit)", "ORV:Alert")) startNewNote();
    else cmdexit();
    return;
  }
  if (linesOfKind() == 0) {
    // A saved note without a line of its kind: Esc is Exit.
    cmdexit();
    return;
  }
  // The layout decides where the footer begins. Either the cursor goes to the first amount with
  // the transport boxes open, or it goes to the remarks with transporter, cases and L.R. details
  // closed until the next refresh.
  if (layout_.escToLess) {
    for (const char* f : {"cases", "grno", "grdt", "remark", "remarkb"}) lrBoxes[f]->setEnabled(true);
    tptlst->setEnabled(true);
    salesBoxes["less"]->setFocus();
  } else {
    for (const char* f : {"cases", "grno", "grdt"}) lrBoxes[f]->setEnabled(false);
    tptlst->setEnabled(false);
    for (const char* f : {"remark", "remarkb"}) lrBoxes[f]->setEnabled(true);
    lrBoxes["remark"]->setFocus();
  }
}

// Reached by Enter in the second remark, the last box of the tab order. A note opened for editing
// asks whether to leave, and No returns to the party box; one opened for adding offers the next
// new note.
void scrinvshowadd::endOfEntry() {
  if (!openedForAdding_) {
    if (shell_.session.ui().question("Exit From Entry", "ORV:Alert")) cmdexit();
    else partylst->setFocus();
    return;
  }
  if (unq_.empty() || adding_ || linesOfKind() == 0) return;
  if (shell_.session.ui().question("Add New Entry? (YES-New Entry) (NO-Exit)", "ORV:Alert")) startNewNote();
  else cmdexit();
}

void scrinvshowadd::cmdexit() {
  if (closing_) return;
  // Set before the note is touched: done takes the focus from the current box, whose hook would
  // otherwise run the totals on a note that exitNote may just have removed. It also makes a second
  // call return at once.
  closing_ = true;
  // A note left without lines goes, when the user may change it.
  if (!refusedOpen_ && !adding_ && mayChange(false)) pn::exitNote(shell_.session, ctx_, unq_, adding_);
  // The browser is refreshed after exitNote, so a note removed for having no lines is already gone
  // from the list it reads.
  if (showrun_ && handOver_.refreshBrowser) handOver_.refreshBrowser();
  done(QDialog::Accepted);
}

// Qt calls this for Esc and for the window's close button, so both take the same route as the Esc
// key in escape. A refused screen has no entry to lead through and closes directly.
void scrinvshowadd::reject() {
  if (refusedOpen_) {
    QDialog::reject();
    return;
  }
  escape();
}

bool scrinvshowadd::eventFilter(QObject* watched, QEvent* event) {
  // The filter is installed on the whole application, so it sees the events of every widget, and
  // each branch has to pick out its own.
  if (watched == seriallist->list1) {
    // The serial rows of the current line show while the list has the focus.
    if (event->type() == QEvent::FocusIn) showSerials();
    return QDialog::eventFilter(watched, event);
  }
  if (event->type() == QEvent::FocusOut) {
    // The transporter and TDS lists have no leave hook like the text boxes, so leaving them is
    // noticed here and stores the totals in the same way.
    entry_parts::whenListLeft(this, watched, event, {tptlst, tdslst}, closing_, [this] { cmdcalc(true); });
    return QDialog::eventFilter(watched, event);
  }
  // A screen opened over this one keeps its keys; so does an open drop-down
  // list its own F2/F3 (add or edit the master).
  QWidget* w = entry_parts::screenKeyTarget(this, watched, event);
  if (w == nullptr) return QDialog::eventFilter(watched, event);
  // The cast relies on screenKeyTarget answering with a widget only for a key press meant for this
  // screen, so it must stay after the null check.
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (entry_parts::lineKey(key, w,
                           {cmdadd, cmdedit, cmddel, [this] { lineAdd(); }, [this] { lineEdit(); },
                            [this] { lineDel(); }, [this](QWidget* from) { escape(from); }}))
    return true;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (w == lrBoxes["remarkb"]) {
        // The remark has not been left yet when Enter arrives, so it is stored before the
        // question, which may lead to a blank new note. Returning true keeps Enter from also being
        // handled by the dialog.
        cmdcalc(true);
        endOfEntry();
        return true;
      }
      break;
    default: break;
  }
  return QDialog::eventFilter(watched, event);
}

void openscrinvshowadd(Shell& shell, const pinv::DocumentContext& context, const NoteHandOver& handOver) {
  scrinvshowadd screen(shell, context, handOver);
  // The constructor has already told the user why the note does not open, so the screen is dropped
  // without being shown.
  if (screen.refusedOpen()) return;
  runScreen(shell.session, screen);
}

void registerNoteEntryScreens(Session& session) {
  // Other screens reach this one through the session's table of document screens, so it has to be
  // registered before one of them can open a note.
  documentScreens(session).scrinvshowadd = &openscrinvshowadd;
  // The money lines' screens (kinds 2 to 5 of both books).
  registerNoteLineScreens(documentScreens(session));
}

}  // namespace orv::forms::inv

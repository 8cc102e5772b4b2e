/*
 * Browses the notes of one book: it shows the stored header, lines, tax, footer and party ledger
 * of one note at a time and starts add, edit, delete and print. list_ holds the notes in order and
 * pos_ the place in it; moves, finds and the voucher list change pos_ through moveTo(), and
 * valfill() then redraws the screen from the tables. valfill() sets unq_ and kind_, from which
 * showPanel() picks the line panel, whose current row gives eunq_ for the serial list. layout_
 * decides which boxes and footers a kind of note gets. After a change, reload() takes the list
 * again before redrawing.
 */
#include "forms/inv/scrinvshow.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>

#include "data/company_globals.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/text.h"
#include "forms/inv/browser_parts.h"
#include "forms/inv/scrinvshowadd.h"
#include "lib/amount.h"
#include "lib/date.h"
#include "lib/number_format.h"
#include "programs/inv/document_delete.h"
#include "programs/inv/document_rows.h"
#include "programs/print/print_dispatch.h"

namespace orv::forms::inv {

namespace pinv = programs::inv;
namespace pn = programs::notes;
using pinv::DocumentKind;
using browser_parts::button;
using browser_parts::dateText;
using browser_parts::label;
using browser_parts::shownBox;

namespace {

using engine::trimmed;

// The field of the master row `code`; blank when the table, the row or
// the field is missing.
std::string masterField(Session& session, std::string_view alias, std::string_view code, std::string_view field) {
  engine::Table* t = pinv::optionalTable(session, alias);
  if (t == nullptr || !t->hasField(field) || trimmed(code).empty()) return {};
  const auto rows = pinv::findRows(*t, "code", code);
  if (rows.empty()) return {};
  // Moves the table to the first matching row, since text() reads the current row. A caller that
  // was standing on a row of the same table has to go back to it afterwards.
  t->go(rows.front());
  return trimmed(t->text(field));
}

void fill(controls::clist* list, const std::vector<std::string>& headings, const std::string& widths,
          const std::vector<std::vector<std::string>>& rows) {
  controls::fillTextRows(list, headings, widths, rows);
}

// An amount as the boxes show it: 2 decimals, 12 places.
std::string amountText(const Amount& a) { return fixedWidth(a.toNumber(), 12, 2); }

}  // namespace

// The order counts: layout_ must be set before build(), which picks boxes by it, and list_ must be
// read before refreshBrowser(), which takes the opening place from its size.
scrinvshow::scrinvshow(Shell& shell, const pinv::DocumentContext& context, QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      screenctx_(shell.session, shell.company, "SCRINVSHOW.SCX"),
      ctx_(context),
      layout_(pn::noteBrowserLayout(context.kind)) {
  setObjectName(ctx_.kind == DocumentKind::SCR ? "scrinvshow" : "pcrinvshow");
  screenctx_.attach(this);
  setModal(true);
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  bussType_ = static_cast<int>(shell_.company.BUSSTYPE);
  // The book is also put into the shell's menu fields, besides being held in ctx_; add() and
  // edit() write the same three fields again before they open the entry screen.
  shell_.menu.bkcode21 = ctx_.bkcode21;
  shell_.menu.bksub = ctx_.bksub;
  shell_.menu.menuid1 = ctx_.menuid1;
  build();
  list_ = pinv::documentList(shell_.session, ctx_);
  refreshBrowser();
}

scrinvshow::~scrinvshow() = default;

// Creates the controls of both layouts whatever the kind, so the member pointers are set in either
// case. The layout flags only decide what is placed and what is hidden.
void scrinvshow::build() {
  const bool party = layout_.partyExtras;

  lblbook = label(this, "lblbook", "");
  lblhead = label(this, "lblhead", "");
  QFont big = lblhead->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  lblhead->setFont(big);
  lblbook->setFont(big);
  auto* top = new QHBoxLayout;
  top->addWidget(lblbook);
  top->addStretch(1);
  top->addWidget(lblhead);
  top->addStretch(1);

  // ---- Invoice Header
  auto* head = new QGroupBox("Invoice Header", this);
  head->setObjectName("pgheader");
  auto* hg = new QGridLayout(head);
  hg->setContentsMargins(4, 2, 4, 2);
  hg->setVerticalSpacing(2);
  lblno = label(head, "lblno", layout_.numberCaption.c_str());
  txtbn = shownBox(head, "txtbn", 90);
  txtdate = shownBox(head, "txtdate", 90);
  txtparty = shownBox(head, "txtparty", 240);
  txtagent = shownBox(head, "txtagent", 160);
  txtacpost = shownBox(head, "txtacpost", 40);
  lblmode = label(head, "lblmode", "Mode");
  txtmode = shownBox(head, "txtmode", 60);
  lbladdr = label(head, "lbladdr", "Address");
  txtaddr = shownBox(head, "txtaddr", 240);
  lblgstin = label(head, "lblgstin", "GSTIN");
  txtgstin = shownBox(head, "txtgstin", 130);
  lblrefno = label(head, "lblrefno", "Invoice No.");
  txtrefno = shownBox(head, "txtrefno", 110);
  lblrefdate = label(head, "lblrefdate", "Date");
  txtrefdate = shownBox(head, "txtrefdate", 90);
  lblrefamt = label(head, "lblrefamt", "Amt");
  txtrefamt = shownBox(head, "txtrefamt", 100);
  hg->addWidget(lblno, 0, 0);
  hg->addWidget(txtbn, 0, 1);
  hg->addWidget(label(head, "lbldate", "Date"), 0, 2);
  hg->addWidget(txtdate, 0, 3);
  hg->addWidget(label(head, "lblparty", "Party"), 0, 4);
  hg->addWidget(txtparty, 0, 5, 1, 3);
  hg->addWidget(label(head, "lblagent", "Agt/S.Man"), 1, 0);
  hg->addWidget(txtagent, 1, 1, 1, 3);
  // Both layouts use the same grid cells: address, GSTIN and mode for a layout with party extras,
  // otherwise the invoice number, date and amount.
  hg->addWidget(party ? lbladdr : lblrefno, 1, 4);
  hg->addWidget(party ? static_cast<QWidget*>(txtaddr) : txtrefno, 1, 5);
  hg->addWidget(party ? lblgstin : lblrefdate, 1, 6);
  hg->addWidget(party ? static_cast<QWidget*>(txtgstin) : txtrefdate, 1, 7);
  hg->addWidget(label(head, "lblacpost", "A/c Post"), 2, 0);
  hg->addWidget(txtacpost, 2, 1);
  hg->addWidget(party ? lblmode : lblrefamt, 2, 2);
  hg->addWidget(party ? static_cast<QWidget*>(txtmode) : txtrefamt, 2, 3);
  // The unused set has no place in the grid; left visible, it would lie over the top left corner
  // of the group box.
  for (QWidget* w : party ? std::vector<QWidget*>{lblrefno, txtrefno, lblrefdate, txtrefdate, lblrefamt, txtrefamt}
                          : std::vector<QWidget*>{lbladdr, txtaddr, lblgstin, txtgstin, lblmode, txtmode})
    w->setVisible(false);
  auto* kinds = new QWidget(head);
  kinds->setObjectName("opttype");
  auto* kl = new QHBoxLayout(kinds);
  kl->setContentsMargins(0, 0, 0, 0);
  kl->addWidget(label(kinds, "lbltype", "Type"));
  kindopt = new QButtonGroup(this);
  // Button ids and kind_ run from 1 to 5, while the captions and kindButtons run from 0 to 4; kind
  // 3 is therefore kindButtons[2].
  for (int k = 0; k < 5; ++k) {
    auto* b = new QRadioButton(QString::fromStdString(layout_.kindCaptions[static_cast<std::size_t>(k)]), kinds);
    b->setObjectName(QString("optkind%1").arg(k + 1));
    b->setEnabled(false);  // shows the stored kind; never chosen here
    kindopt->addButton(b, k + 1);
    kindButtons[static_cast<std::size_t>(k)] = b;
    kl->addWidget(b);
  }
  kl->addStretch(1);
  hg->addWidget(kinds, 2, 4, 1, 4);
  hg->setColumnStretch(5, 1);

  // ---- Item Information and Find
  pages = new QTabWidget(this);
  pages->setObjectName("pages");
  pgitems = new QWidget(pages);
  pgitems->setObjectName("pgitems");
  panels = new QStackedWidget(pgitems);
  panels->setObjectName("panels");
  const char* names[] = {"lstreturn", "lstdiscount", "lstratediff", "lstother"};
  for (std::size_t i = 0; i < 4; ++i) {
    panelLists[i] = new controls::clist(panels, names[i]);
    panels->addWidget(panelLists[i]);
    panelLists[i]->InteractiveChange = [this, i] {
      // Only the list in front may report a row. showPanel() also refills list 0 behind another
      // panel, and panelRowChanged() would then look up a row against the keys of the wrong list.
      if (panels->currentIndex() == static_cast<int>(i)) panelRowChanged();
    };
  }
  const std::string serialWord = shell_.company.LBL_SERIAL.empty() ? "Serial" : shell_.company.LBL_SERIAL;
  lstserial = new controls::clist(pgitems, "lstserial");
  lstserial->title = serialWord + " Detail";
  fill(lstserial, {serialWord, " Ref. No.", " Qty"}, "100,80,45", {});
  lstserial->list1->installEventFilter(this);
  txttotal = shownBox(pgitems, "txttotal", 80);
  auto* itemsLayout = new QHBoxLayout(pgitems);
  itemsLayout->setContentsMargins(2, 2, 2, 2);
  itemsLayout->addWidget(panels, 3);
  auto* serialCol = new QVBoxLayout;
  serialCol->addWidget(lstserial, 1);
  auto* totalRow = new QHBoxLayout;
  totalRow->addStretch(1);
  totalRow->addWidget(label(pgitems, "lbltotal", "Total"));
  totalRow->addWidget(txttotal);
  serialCol->addLayout(totalRow);
  itemsLayout->addLayout(serialCol, 1);
  pages->addTab(pgitems, "Item Information");

  pgfind = new QWidget(pages);
  pgfind->setObjectName("pgfind");
  auto* find = new QGridLayout(pgfind);
  txtfinddate = new controls::txt(pgfind, "txtfinddate", controls::txt::Kind::Date);
  txtfinddate->datecheck = false;
  txtfinddate->setValue(engine::Value::date(orv::Date::today().stored()));
  txtfindno = new controls::txt(pgfind, "txtfindno");
  txtfindno->gotevent = [this] { txtfindno->clear(); };
  cmdfinddate = button(pgfind, "cmdfinddate", "Find");
  cmdfindno = button(pgfind, "cmdfindno", "Find");
  find->addWidget(label(pgfind, "lblfinddate", "Search By Date"), 0, 0);
  find->addWidget(txtfinddate, 0, 1);
  find->addWidget(cmdfinddate, 0, 2);
  find->addWidget(label(pgfind, "lblfindno", "Search By Inv.No"), 1, 0);
  find->addWidget(txtfindno, 1, 1);
  find->addWidget(cmdfindno, 1, 2);
  find->setRowStretch(2, 1);
  find->setColumnStretch(3, 1);
  pages->addTab(pgfind, "Find");

  // ---- Other Activities and A/c Ledger
  sidepages = new QTabWidget(this);
  sidepages->setObjectName("sidepages");
  pgother = new QWidget(sidepages);
  pgother->setObjectName("pgother");
  cmbvouchers = new controls::dropdownlst(pgother, "cmbvouchers");
  cmbvouchers->setMinimumWidth(300);
  auto* otherLayout = new QVBoxLayout(pgother);
  otherLayout->addWidget(label(pgother, "lblvouchers", "List of Vouchers"));
  otherLayout->addWidget(cmbvouchers);
  otherLayout->addStretch(1);
  sidepages->addTab(pgother, "Other Activities");

  // The caption "3" stands for the closed ledger; ledgerToggle() swaps it with "4" and must use
  // the same pair.
  const browser_parts::LedgerPage ledger =
      browser_parts::ledgerPage(sidepages, {"3", "&View", 220, 5, 2, true, Qt::AlignLeft});
  pgledger = ledger.page;
  cmdledger = ledger.toggle;
  cmdledger->setStyleSheet("color: blue; font-weight: bold;");
  ledgerbox = ledger.box;
  cmbaccount = ledger.account;
  txtledfrom = ledger.from;
  txtledto = ledger.to;
  cmdledview = ledger.view;
  txtopening = ledger.opening;
  txtclosing = ledger.closing;
  lstledger = ledger.rows;
  sidepages->addTab(pgledger, "A/c Ledger");

  // ---- FOOTER
  auto* foot = new QGroupBox("FOOTER", this);
  foot->setObjectName("pgfooter");
  lsttax = new controls::clist(foot, "lsttax");
  lsttax->title = "Tax Collected Detail";
  fill(lsttax, {"Tax Type", "Collected on", "Tax Amt"}, "110,85,70", {});
  // The second text of each pair is the key of its box in the map. valfill() uses the amount keys
  // directly as header field names, so a key must be spelled exactly like its field.
  const auto fieldGrid = [&](QWidget* parent, const char* name, const browser_parts::Fields& fields,
                             std::map<std::string, controls::txt*>& boxes, int columns) {
    return browser_parts::fieldGrid(parent, name, fields, boxes, columns, {name, 0});
  };
  auto* lrbox = fieldGrid(foot, "lr",
                          {{"L.R.No.", "grno"}, {"Date", "grdt"}, {"Through", "f_mtpt"}, {"Cases", "cases"},
                           {"Remark", "remark"}, {"", "remarkb"}},
                          lrBoxes, 2);
  salesfooter = fieldGrid(foot, "sale",
                          {{"Tr.Disc", "tdiscamt"}, {"Sch.Disc", "schamt"}, {"Less", "less"},
                           {"Discount", "discount"}, {"Courier", "addamt"}, {"Freight", "labour"},
                           {"R/off", "roamt"}, {"V.A.T.", "lstamt"}, {"Net Amt", "netamt"}},
                          salesBoxes, 3);
  // Found by object name, made of "lbl", the grid name "sale" and the field "lstamt". Renaming the
  // grid or the field makes this null, and valfill() then leaves the caption alone.
  lbltaxlabel = salesfooter->findChild<controls::lbl*>("lblsalelstamt");
  tdsbox = new QWidget(foot);
  tdsbox->setObjectName("tdsbox");
  txttds = shownBox(tdsbox, "txttds", 80);
  txttdsac = shownBox(tdsbox, "txttdsac", 160);
  {
    auto* t = new QHBoxLayout(tdsbox);
    t->setContentsMargins(0, 0, 0, 0);
    t->addWidget(label(tdsbox, "lbltds", "TDS"));
    t->addWidget(txttds);
    t->addWidget(label(tdsbox, "lbltdsac", "A/c"));
    t->addWidget(txttdsac, 1);
  }
  purchasefooter = fieldGrid(foot, "pur",
                             {{"Discount", "disc"}, {"Exise", "exduty"}, {"VAT/CST", "lstamt"}, {"Add", "addamt"},
                              {"Less", "less"}, {"Freight", "frtamt"}, {"R/off", "roamt"}, {"Net Amt", "netamt"}},
                             purchaseBoxes, 3);
  {
    // Eight fields in three columns leave the ninth place free: row 2, third pair, which is grid
    // column 4 for the label and 5 for the box. A ninth field above would land on the same cells.
    auto* g = static_cast<QGridLayout*>(purchasefooter->layout());
    txtdiffbill = shownBox(purchasefooter, "txtdiffbill", 80);
    g->addWidget(label(purchasefooter, "lbldiffbill", "Diff. in Bill"), 2, 4);
    g->addWidget(txtdiffbill, 2, 5);
  }
  freightbox = new QGroupBox("Freight Paid", foot);
  freightbox->setObjectName("freightbox");
  txtfrtrec = shownBox(freightbox, "txtfrtrec", 60);
  txtfrtamt = shownBox(freightbox, "txtfrtamt", 80);
  {
    auto* f = new QHBoxLayout(freightbox);
    f->setContentsMargins(4, 0, 4, 0);
    f->addWidget(label(freightbox, "lblfrtrec", "Receipt No."));
    f->addWidget(txtfrtrec);
    f->addWidget(label(freightbox, "lblfrtamt", "Amount"));
    f->addWidget(txtfrtamt);
  }
  txtamt = shownBox(foot, "txtamt", 90);
  txtdiscp = shownBox(foot, "txtdiscp", 80);
  auto* fl = new QHBoxLayout(foot);
  fl->setContentsMargins(4, 2, 4, 2);
  fl->addWidget(lsttax, 2);
  fl->addWidget(lrbox, 2);
  auto* amounts = new QVBoxLayout;
  amounts->addWidget(salesfooter);
  amounts->addWidget(tdsbox);
  amounts->addWidget(purchasefooter);
  amounts->addWidget(freightbox);
  auto* plain = new QHBoxLayout;
  plain->addStretch(1);
  plain->addWidget(txtamt);
  plain->addWidget(txtdiscp);
  amounts->addLayout(plain);
  fl->addLayout(amounts, 3);
  // The footer is shown by partyExtras but filled by salesFooter in valfill(), so a layout has to
  // set both flags alike for the visible footer to get its amounts.
  salesfooter->setVisible(party);
  tdsbox->setVisible(party);
  purchasefooter->setVisible(!party);
  freightbox->setVisible(!party);

  // ---- buttons
  cmdexit = button(this, "cmdexit", "E&xit");
  cmdadd = button(this, "cmdadd", "&Add (F2)");
  cmdedit = button(this, "cmdedit", "&Edit (F3)");
  cmddel = button(this, "cmddel", "&Del (F4)");
  cmdfirst = button(this, "cmdfirst", "&First");
  cmdlast = button(this, "cmdlast", "&Last");
  cmdprev = button(this, "cmdprev", "Pre&v. (Pg.Up)");
  cmdnext = button(this, "cmdnext", "&Next (Pg.Dn)");
  cmdprint = button(this, "cmdprint", "&Print");
  cmdsettle = button(this, "cmdsettle", "&Settel(F11)");
  // Stays disabled: valfill() disables it again for every note, and F11 is swallowed in
  // keyPressEvent().
  cmdsettle->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  for (auto* b : {cmdexit, cmdadd, cmdedit, cmddel, cmdfirst, cmdlast, cmdprev, cmdnext, cmdprint, cmdsettle})
    buttons->addWidget(b);

  auto* middle = new QHBoxLayout;
  middle->addWidget(pages, 2);
  middle->addWidget(sidepages, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 16, 4);
  layout->setSpacing(4);
  layout->addLayout(top);
  layout->addWidget(head);
  // This row must stay the third item, index 2 after the headings and the header box, because
  // widenLedger() fetches it by that index.
  layout->addLayout(middle, 1);
  layout->addWidget(foot);
  layout->addLayout(buttons);

  connect(cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });
  connect(cmdadd, &QPushButton::clicked, this, [this] { add(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { edit(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { del(); });
  connect(cmdfirst, &QPushButton::clicked, this, [this] { first(); });
  connect(cmdlast, &QPushButton::clicked, this, [this] { last(); });
  connect(cmdprev, &QPushButton::clicked, this, [this] { prev(); });
  connect(cmdnext, &QPushButton::clicked, this, [this] { next(); });
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdfinddate, &QPushButton::clicked, this, [this] { findDate(); });
  connect(cmdfindno, &QPushButton::clicked, this, [this] { findNumber(); });
  connect(txtfindno, &QLineEdit::returnPressed, this, [this] { findNumber(); });
  connect(cmdledger, &QPushButton::clicked, this, [this] { ledgerToggle(); });
  connect(cmdledview, &QPushButton::clicked, this, [this] { ledgerView(); });
  QWidget::setTabOrder(txtfinddate, cmdfinddate);
  QWidget::setTabOrder(cmdfinddate, txtfindno);
  QWidget::setTabOrder(txtfindno, cmdfindno);
  cmbvouchers->interchange = [this] { voucherChosen(); };
  // Connected after the tabs and the outer layout exist. Adding the first tab already changes the
  // current page, and widenLedger() needs layout() to be there.
  connect(sidepages, &QTabWidget::currentChanged, this, [this] { widenLedger(); });

  // Reaches the widgets that exist at this point, so the browser keys work wherever the focus is.
  // A control created later needs its own filter.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// ---- opening and showing

void scrinvshow::refreshBrowser() {
  // The header list: the book's notes of the working branch.
  const pinv::DocumentContext c = ctx_;
  // The context is captured by value, so the stored function keeps its own copy and does not
  // depend on this screen's members. It offers three fields, but cols is 2: the note's key is
  // carried as the code and not shown.
  cmbvouchers->source = [c](Session& s) {
    auto out = std::make_unique<engine::Cursor>(
        std::vector<engine::Field>{{"shown", 'C', 120, 0}, {"post", 'C', 1, 0}, {"code", 'C', 6, 0}});
    for (const pn::NoteVoucher& v : pn::noteVouchers(s, c))
      out->appendRecord({{"shown", engine::Value(v.shown())},
                         {"post", engine::Value(std::string(v.posted ? "Y" : "N"))},
                         {"code", engine::Value(v.unq)}});
    return out;
  };
  cmbvouchers->ialias = ctx_.kind == DocumentKind::SCR ? "scrhdrdisp" : "pcrhdrdisp";
  cmbvouchers->iorder = "shown";
  cmbvouchers->codevalue = "code";
  cmbvouchers->cols = 2;
  cmbvouchers->colwidth = "470,25";
  cmbvouchers->setSourcetype(3);
  lblbook->setText(QString::fromStdString(layout_.heading));
  lblhead->setText(QString::fromStdString(layout_.heading));
  setWindowTitle(lblhead->text());
  // Opens on the last note: with 5 notes pos_ is 4. An empty list gives 0 without the subtraction,
  // which would wrap around, and hasNote() tells the two cases apart.
  pos_ = list_.empty() ? 0 : list_.size() - 1;
  valfill();
}

// Reads the party from the header table by key at the moment of asking; empty without a note or
// when its row is no longer there, which leaves the ledger without a preselected account.
std::string scrinvshow::partyOfNote() {
  if (!hasNote()) return {};
  engine::Table& h = pinv::requiredTable(shell_.session, ctx_.invflh);
  const auto rows = pinv::findRows(h, "unq", unq_);
  if (rows.empty()) return {};
  h.go(rows.front());
  return h.trimmed("f_mas");
}

// Draws the note at pos_ again from the stored tables. With an empty list unq_ becomes empty and
// the same statements run through, leaving texts blank and amounts at zero, so nothing of an
// earlier note stays on the screen.
void scrinvshow::valfill() {
  Session& session = shell_.session;
  const bool any = hasNote();
  unq_ = any ? list_[pos_].unq : std::string();
  shell_.menu.bk1 = ctx_.bkcode21;
  // unq_ is already set here. If choosing the entry reports back to voucherChosen(), that finds
  // the same key and returns, so the redraw does not start itself again.
  if (any) cmbvouchers->setSeleval(unq_);

  const browser_parts::StoredHeader stored = browser_parts::storedHeader(session, ctx_, unq_);
  engine::Table& h = *stored.table;
  const std::optional<engine::Record>& rec = stored.row;
  auto text = [&](const char* f) { return stored.text(f); };
  // A field the header table does not have counts as zero, which lets both kinds of note share
  // this code. has() must be false when there is no row, since rec is read right behind it.
  auto amt = [&](const char* f) { return stored.has(f) ? Amount::ofStored(rec->text(f)) : Amount(); };
  auto date = [&](const char* f) { return stored.date(f); };
  auto set = [](controls::txt* t, const std::string& v) { t->setText(QString::fromStdString(v)); };
  auto setAmount = [&](controls::txt* t, const char* f) { set(t, amountText(amt(f))); };

  // Header.
  set(txtdate, date("date"));
  set(txtbn, rec ? pn::shownNoteNumber(ctx_.kind, text("bn"), Decimal::ofStored(text("slno"))) : "");
  const std::string party = text("f_mas");
  set(txtparty, masterField(session, "mas", party, "name"));
  set(txtagent, masterField(session, "agt", text("f_magt"), "name"));
  set(txtacpost, rec ? (h.hasField("acpost") && rec->logical("acpost") ? "Yes" : "No") : "");
  // Without a row or without the field the kind is taken as 1, so showPanel() still gets a kind to
  // build a panel for.
  kind_ = pn::shownKind(rec && h.hasField("crdtype") ? static_cast<int>(rec->number("crdtype")) : 1);
  if (layout_.partyExtras) {
    const int mode = rec && h.hasField("cscr") ? static_cast<int>(rec->number("cscr")) : 0;
    set(txtmode, !rec ? "" : mode == 1 ? "Credit" : "Cash");
    // Address line and city are read apart because their order in the box varies: normally the
    // address line comes first, and for one value of instsrno1 the city does.
    const std::string add1 = masterField(session, "mas", party, "add1");
    const std::string city = masterField(session, "mas", party, "city");
    set(txtaddr, !rec ? "" : trimmed(shell_.company.instsrno1) == "KQ1111" ? city + " -" + add1 : add1 + " -" + city);
    set(txtgstin, masterField(session, "mas", party, "gstin"));
  } else {
    set(txtrefno, trimmed(text("bn")));
    set(txtrefdate, date("bdate"));
    set(txtrefamt, rec ? amountText(amt("billamt")) : "");
  }
  for (int k = 0; k < 5; ++k) kindButtons[static_cast<std::size_t>(k)]->setChecked(rec && kind_ == k + 1);
  if (!rec) {
    // No button checked: an exclusive group keeps one unless told otherwise.
    kindopt->setExclusive(false);
    for (auto* b : kindButtons) b->setChecked(false);
    kindopt->setExclusive(true);
  }

  // L.R. footer.
  set(lrBoxes["grno"], text("grno"));
  set(lrBoxes["grdt"], date("grdt"));
  set(lrBoxes["f_mtpt"], masterField(session, "tpt", text("f_mtpt"), "name"));
  set(lrBoxes["cases"], text("cases"));
  set(lrBoxes["remark"], text("remark"));
  set(lrBoxes["remarkb"], text("remarkb"));
  setAmount(txtamt, "amt");
  setAmount(txtdiscp, "discp");

  if (layout_.salesFooter) {
    // The map key is the field name, so a box added in build() is filled here without further
    // code.
    for (auto& [field, t] : salesBoxes) setAmount(t, field.c_str());
    if (lbltaxlabel != nullptr) lbltaxlabel->setText(QString::fromStdString(pn::taxLabel(session, text("date"))));
    // The account beside the TDS is named only when the amount is not zero; otherwise the box
    // stays blank even if the header holds an account code.
    const Amount tds = amt("cramt2");
    set(txttds, amountText(tds));
    set(txttdsac, tds.isZero() ? "" : masterField(session, "mas", text("crcode"), "name"));
  } else {
    // The loop first puts the bare lstamt into its box; the next statement replaces it with lstamt
    // plus cstamt, so it has to come after. With 100 and 20 the box shows 120.00. The bill
    // difference is billamt less netamt: 1050 against 1000 shows 50.00, and a bill below the net
    // amount shows a minus.
    for (auto& [field, t] : purchaseBoxes) setAmount(t, field.c_str());
    set(purchaseBoxes["lstamt"], amountText(amt("lstamt") + amt("cstamt")));
    set(txtdiffbill, amountText(amt("billamt") - amt("netamt")));
    set(txtfrtrec, "0");
    set(txtfrtamt, amountText(Amount()));
  }

  // Tax detail.
  fill(lsttax, {"Tax Type", "Collected on", "Tax Amt"}, "110,85,70", pn::noteTaxRows(session, ctx_, unq_));

  // The search boxes take the note's date and number.
  if (rec) {
    txtfinddate->setValue(engine::Value::date(text("date")));
    set(txtfindno, trimmed(text("bn")));
  }

  // Buttons: what needs a note waits for one.
  cmdedit->setEnabled(any);
  cmddel->setEnabled(any);
  // print() tests the same two conditions itself, so a call that does not come from the button is
  // held back as well.
  cmdprint->setEnabled(any && layout_.printable);
  cmdsettle->setEnabled(false);

  // Comes last because the panel is built from unq_ and kind_, both set above.
  showPanel();
}

// Builds the line panel for the note's kind and brings it to the front. panel_.panel indexes both
// panelLists and the stacked pages, which were added in the same order, so it must lie between 0
// and 3.
void scrinvshow::showPanel() {
  const int qd = static_cast<int>(shell_.company.QTYDECIMAL);
  panel_ = pn::notePanel(shell_.session, ctx_, unq_, kind_, bussType_, qd);
  // The return panel is refreshed whatever the kind.
  if (panel_.panel != 0) {
    // Kept in a local view with the kind fixed at 1; panel_ must go on describing the panel in
    // front, because its keys and total are used later.
    const pn::NotePanelView returns = pn::notePanel(shell_.session, ctx_, unq_, 1, bussType_, qd);
    panelLists[0]->title = returns.title;
    fill(panelLists[0], returns.headings, returns.widths, returns.rows);
  }
  controls::clist* list = panelLists[static_cast<std::size_t>(panel_.panel)];
  list->title = panel_.title;
  if (list->Label1 != nullptr) list->Label1->setText(QString::fromStdString(panel_.title));
  fill(list, panel_.headings, panel_.widths, panel_.rows);
  for (std::size_t i = 0; i < panelLists.size(); ++i) panelLists[i]->setEnabled(static_cast<int>(i) == panel_.panel);
  panels->setCurrentIndex(panel_.panel);
  // A row is selected only when there is one.
  if (!panel_.keys.empty()) list->list1->setCurrentRowIndex(0);
  // Called directly as well, so that an empty panel clears eunq_ and the total is written even if
  // the list reports no change.
  panelRowChanged();
}

void scrinvshow::panelRowChanged() {
  controls::clist* list = panelLists[static_cast<std::size_t>(panel_.panel)];
  const int row = list->list1->currentRowIndex();
  // A row of -1 or one beyond the keys gives an empty key, and showSerials() then lists nothing.
  // Rows and keys of panel_ must therefore run in the same order.
  eunq_ = row >= 0 && row < static_cast<int>(panel_.keys.size()) ? panel_.keys[static_cast<std::size_t>(row)] : "";
  // The total belongs to the whole panel, not to the row, and is shown without decimals.
  txttotal->setText(QString::fromStdString(fixedWidth(panel_.total.toNumber(), 5)));
}

// Lists the serials of the current line while the serial list has the focus. With focused false
// the rows stay empty and the final fill clears the list, so serials of one line are not left
// standing beside another.
void scrinvshow::showSerials(bool focused) {
  Session& session = shell_.session;
  std::vector<std::vector<std::string>> rows;
  engine::Table* details = pinv::optionalTable(session, ctx_.invflld);
  if (focused && details != nullptr && !eunq_.empty()) {
    std::vector<std::pair<std::string, std::vector<std::string>>> sorted;
    for (std::uint32_t d : pinv::findRows(*details, "eunq", eunq_)) {
      details->go(d);
      const std::string code = details->trimmed("f_mbatch");
      const std::string serial = masterField(session, "BATCH", code, "batch");
      const Decimal qty = Decimal::ofStored(details->text("qty"));
      // The sort key is the serial, then erunq after a bar, so entries with the same serial come
      // in erunq order. The quantity is shown without its sign and as a whole number: a stored -3
      // appears as 3.
      sorted.push_back({serial + "|" + details->trimmed("erunq"),
                        {serial, masterField(session, "BATCH", code, "rsn"),
                         fixedWidth((qty.negative() ? -qty : qty).rounded(0).toNumber(), 5)}});
    }
    // Stable, so entries with an equal key keep the order in which the table gave them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& s : sorted) rows.push_back(std::move(s.second));
  }
  const std::string word = shell_.company.LBL_SERIAL.empty() ? "Serial" : shell_.company.LBL_SERIAL;
  fill(lstserial, {word, " Ref. No.", " Qty"}, "100,80,45", rows);
}

// ---- moves and finds

void scrinvshow::moveTo(std::size_t index) {
  // Must come before the next line: on an empty list size() - 1 would wrap around to a huge
  // number.
  if (list_.empty()) return;
  // A place past the end becomes the last one, so next() can pass pos_ + 1 untested: in a list of
  // 5, place 4 asks for 5 and stays at 4. The note is redrawn from the tables even when the place
  // does not change.
  pos_ = std::min(index, list_.size() - 1);
  valfill();
}
void scrinvshow::first() { moveTo(0); }
void scrinvshow::last() { moveTo(list_.empty() ? 0 : list_.size() - 1); }
void scrinvshow::prev() { moveTo(browser_parts::previousPlace(pos_, list_.size())); }
void scrinvshow::next() { moveTo(pos_ + 1); }

bool scrinvshow::findDate() {
  // The search returns a place in list_ or nothing; when nothing is found the text is handed on as
  // the message and the note shown stays as it is.
  const auto at =
      browser_parts::foundOrSaid(shell_.session, pinv::findByDate(list_, dateText(txtfinddate)), "Date Not Found");
  if (at) moveTo(*at);
  return at.has_value();
}

bool scrinvshow::findNumber() {
  const auto at = browser_parts::foundOrSaid(
      shell_.session, pinv::findByNumber(list_, ctx_.kind, txtfindno->text().toStdString()), "Invoice Not Found");
  if (at) moveTo(*at);
  return at.has_value();
}

void scrinvshow::voucherChosen() {
  const std::string unq = trimmed(cmbvouchers->seleval());
  // The current key is left out because valfill() itself sets this list, and a needless redraw
  // would follow.
  if (unq.empty() || unq == unq_) return;
  // The voucher list is read separately from list_, so a key may be missing here; the screen then
  // stays on its note.
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (list_[i].unq == unq) {
      moveTo(i);
      return;
    }
}

// ---- add, edit, delete, print

void scrinvshow::reload(const std::string& show) {
  list_ = pinv::documentList(shell_.session, ctx_);
  pos_ = browser_parts::placeOf(list_, show);
  cmbvouchers->setSourcetype(3);
  valfill();
}

void scrinvshow::add() {
  if (!pinv::mayDo(shell_.session, ctx_, pinv::BrowserAction::Add)) return;
  // The entry screen is reached through a registered function; when none is registered the user
  // gets a message and nothing changes.
  auto& open = documentScreens(shell_.session).scrinvshowadd;
  if (!open) {
    shell_.session.ui().message(kNotAvailable, "ORV", MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  shell_.menu.bkcode21 = ctx_.bkcode21;
  shell_.menu.bksub = ctx_.bksub;
  shell_.menu.menuid1 = ctx_.menuid1;
  open(shell_, ctx_, NoteHandOver{"......", true, true, {}});
  // The book code is put back after the entry screen returns, whatever that screen left in the
  // menu field.
  shell_.menu.bkcode21 = ctx_.bkcode21;
  // The last note in date and number order, which need not be the one added.
  reload("");
}

void scrinvshow::edit() {
  if (!hasNote()) return;
  // A copy is needed, since reload() ends in valfill(), which gives unq_ a new value, and the
  // edited note is to be shown again.
  const std::string unq = unq_;
  // Any result other than Allowed ends the edit before the entry screen opens.
  if (pinv::checkEdit(shell_.session, ctx_, unq) != pinv::CheckResult::Allowed) return;
  auto& open = documentScreens(shell_.session).scrinvshowadd;
  if (!open) {
    shell_.session.ui().message(kNotAvailable, "ORV", MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  shell_.menu.bkcode21 = ctx_.bkcode21;
  shell_.menu.bksub = ctx_.bksub;
  shell_.menu.menuid1 = ctx_.menuid1;
  open(shell_, ctx_, NoteHandOver{unq, false, true, {}});
  shell_.menu.bkcode21 = ctx_.bkcode21;
  reload(unq);
}

void scrinvshow::del() {
  if (!hasNote()) return;
  Session& session = shell_.session;
  if (!pinv::mayDo(session, ctx_, pinv::BrowserAction::Delete)) return;
  if (!session.ui().question("Are Sure to Delete Entry", "ORV:Report", false)) return;
  // Place and size are taken before the delete. list_ itself stays the old list until reload(),
  // which is what lets the neighbour be looked up below.
  const std::size_t at = pos_, size = list_.size();
  const std::string unq = unq_;
  // The delete re-reads the stored note under its locks: the lock date, its
  // return lines' stock and every row on the note.
  if (pinv::deleteDocument(session, ctx_, unq) != pinv::DeleteResult::Deleted) return;
  const auto after = pinv::positionAfterDelete(at, size);
  // The note that followed (or preceded) the deleted one, by its key: the
  // list is taken again and other seats may have changed it.
  std::string show;
  // With 5 notes, deleting place 2 shows the old place 3, and deleting the last, place 4, also
  // shows place 3. For a single note at - 1 would wrap, so "after" has to be empty then; show
  // stays empty too.
  if (after) show = list_[at + 1 < size ? at + 1 : at - 1].unq;
  reload(show);
}

void scrinvshow::print() {
  if (!hasNote() || !layout_.printable) return;
  Session& session = shell_.session;
  // Layout variants 9 and 10 name company print programs that are not part
  // of this system: their notes print through the template print instead.
  const int variant = shell_.company.layoutVariant();
  // The message does not end the print; these two variants go on to the same print screen as the
  // others.
  if (variant == 9 || variant == 10)
    session.ui().message(programs::print::fallbackNote(variant == 9 ? programs::print::PrintTarget::CompanyProgram1
                                                                    : programs::print::PrintTarget::CompanyProgram2),
                         "ORV::Info", MsgIcon::Information, MsgButtons::Ok);
  auto& open = noteBrowserScreens(session).scrprint;
  if (!open) {
    session.ui().message(kNotAvailable, "ORV", MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  shell_.menu.bkcode21 = ctx_.bkcode21;
  open(shell_, ctx_, unq_);
}

// ---- A/c Ledger

void scrinvshow::ledgerToggle() {
  // isHidden() asks for the box's own state. isVisible() would also be false while another tab is
  // in front, and an open ledger would then be taken for a closed one.
  const bool show = ledgerbox->isHidden();
  ledgerbox->setVisible(show);
  cmdledger->setText(show ? "4" : "3");
  cmdledger->setStyleSheet(show ? "color: red; font-weight: bold;" : "color: blue; font-weight: bold;");
  if (show) sidepages->setCurrentWidget(pgledger);
  // Runs before the early return, so that closing the ledger gives the item pages their room back.
  widenLedger();
  if (!show) return;
  browser_parts::accountList(cmbaccount, "crledacc", "220,140,100");
  // Each opening starts with the party of the note shown, even if another account was chosen
  // before. The account and the period must be in place before ledgerView(), which reads them from
  // the boxes.
  cmbaccount->setSeleval(partyOfNote());
  browser_parts::ledgerPeriodOnce(ledgerPeriodSet_, shell_.company, txtledfrom, txtledto);
  ledgerView();
  txtledfrom->setFocus();
}

// The ledger page takes the room of the item pages while its ledger shows.
void scrinvshow::widenLedger() {
  // Both conditions are needed: an open ledger behind the other tab must not keep the room. The
  // shares of item and side pages go from 2 to 1 into 1 to 2, and back.
  const bool wide = sidepages->currentWidget() == pgledger && !ledgerbox->isHidden();
  if (auto* middle = qobject_cast<QBoxLayout*>(layout()->itemAt(2)->layout())) {
    middle->setStretch(0, wide ? 1 : 2);
    middle->setStretch(1, wide ? 2 : 1);
  }
}

// Reads account and period from the boxes, so it serves both the View button and the opening of
// the ledger.
void scrinvshow::ledgerView() {
  const pinv::LedgerView v = pinv::accountLedger(shell_.session, cmbaccount->seleval(),
                                                 shell_.session.globals().branchcode, dateText(txtledfrom),
                                                 dateText(txtledto), pinv::LedgerClosing::LastRow);
  txtopening->setText(QString::fromStdString(pinv::balanceText(v.opening, 12)));
  txtclosing->setText(QString::fromStdString(pinv::balanceText(v.closing, 12)));
  std::vector<std::vector<std::string>> rows;
  for (const auto& l : v.lines) {
    // The sign decides the column: -250 appears as 250.00 under Debit, 250 under Credit. The
    // balance is shown without its sign and marked D when negative, otherwise C; a zero counts as
    // credit in both places.
    const Amount a = Amount::ofNumber(l.amt), bal = Amount::ofNumber(l.bal);
    rows.push_back({c8toc(l.date), l.desa, a.negative() ? amountText(a.magnitude()) : "",
                    a.negative() ? "" : amountText(a), amountText(bal.magnitude()), bal.negative() ? "D" : "C"});
  }
  fill(lstledger, {"Date", "Partidulars", "Debit", "Credit", "Balance", "C/D"}, "85,230,95,95,100,30", rows);
}

// ---- keys and exit

void scrinvshow::exitScreen() {
  // Set before the dialog ends, so the flag already holds during whatever the closing sets off.
  closing_ = true;
  // Calls the base class by name; the screen's own reject() leads back here and would never end.
  QDialog::reject();
}

// Overridden so that a rejection started by Qt itself also passes through exitScreen().
void scrinvshow::reject() { exitScreen(); }

// A key does not pass through its button, so the enabled state is tested here. The key counts as
// used even when the button is disabled. The page keys need no test, as moveTo() does nothing on
// an empty list.
void scrinvshow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F2: if (cmdadd->isEnabled()) add(); return;
    case Qt::Key_F3: if (cmdedit->isEnabled()) edit(); return;
    case Qt::Key_F4: if (cmddel->isEnabled()) del(); return;
    case Qt::Key_PageUp: prev(); return;
    case Qt::Key_PageDown: next(); return;
    case Qt::Key_F11: return;  // Settle is never offered on a note
    case Qt::Key_Escape: exitScreen(); return;
    default: QDialog::keyPressEvent(event);
  }
}

bool scrinvshow::eventFilter(QObject* watched, QEvent* event) {
  // The focus changes are only watched, not used up, so the list still handles them itself after
  // the serials are filled or cleared.
  if (watched == lstserial->list1) {
    if (event->type() == QEvent::FocusIn) showSerials(true);
    else if (event->type() == QEvent::FocusOut) showSerials(false);
  }
  // The account list of the ledger page keeps F2/F3 (its master in place).
  if (browser_parts::browserKey(this, watched, event,
                                {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_F11},
                                [this](QKeyEvent* key) { keyPressEvent(key); }))
    return true;
  return QDialog::eventFilter(watched, event);
}

// ---- opening from the menu

void openscrinvshow(Shell& shell, const pinv::DocumentContext& context) {
  // The screen lives on the stack, so runScreen() must not return before it is closed.
  scrinvshow screen(shell, context);
  runScreen(shell.session, screen);
}

void openscrinvshowFromMenu(Shell& shell) {
  const auto kind = pinv::kindFromCode(trimmed(shell.menu.bksub));
  // A menu entry whose code is unknown or is not a note kind is an error in the menu setup, so it
  // throws instead of opening an empty screen.
  if (!kind || !pinv::isNoteKind(*kind)) throw std::logic_error("scrinvshow: no note book \"" + shell.menu.bksub + "\"");
  openscrinvshow(shell, pinv::routeDocument(shell.session, *kind, "", shell.menu.menuid1));
}

}  // namespace orv::forms::inv

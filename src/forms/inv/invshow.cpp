/*
 * Browses the stored documents of one book, one document at a time. A list read from the tables
 * (`list_`) and a place in it (`pos_`) choose the document; `valfill` then takes its key into
 * `invunq_` and fills the screen from the stored rows. The constructor runs `build`, `loadcall`,
 * `initcall` and `refreshBrowser` in that order, and `switchTo` repeats the last three to turn the
 * same window to another kind of document. Moves and finds go through `moveTo`, while add, edit
 * and delete read the list again through `reload`; both end in `valfill`. Other screens are
 * reached through function slots held with the session, and an empty slot gives a message instead.
 */
#include "forms/inv/invshow.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "data/company_globals.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/text.h"
#include "forms/inv/browser_parts.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/invprint.h"
#include "forms/inv/invshow_challan_rtoadd.h"
#include "forms/inv/invauto_rto_covernote.h"
#include "forms/inv/invshowadd_ewaybill_proc.h"
#include "forms/inv/invshow_log.h"
#include "forms/masters/master_list.h"
#include "lib/amount.h"
#include "lib/date.h"
#include "lib/number_format.h"
#include "programs/inv/document_delete.h"
#include "programs/inv/document_rows.h"
#include "programs/inv/document_totals.h"
#include "programs/inv/smchallan2inv.h"
#include "forms/inv/duechallantoinv.h"
#include "forms/inv/duechallantoinvsingle.h"
#include "forms/inv/invtosipmove.h"

namespace orv::forms::inv {

namespace pinv = programs::inv;
using pinv::DocumentKind;
using browser_parts::button;
using browser_parts::label;
using browser_parts::shownBox;

namespace {

using engine::trimmed;
// Used to turn box keys such as "SCSTAMT" or "entTXON" into the lower-case field names `valfill`
// reads. The cast to unsigned char is needed because `std::tolower` is undefined for negative
// values, which a plain char above 127 can be.
std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The field of the first row of `alias` whose `code` is `code`; blank when
// the table, the row or the field is missing.
std::string masterField(Session& session, std::string_view alias, std::string_view code, std::string_view field) {
  engine::Table* t = pinv::optionalTable(session, alias);
  if (t == nullptr || !t->hasField(field)) return {};
  const auto rows = pinv::findRows(*t, "code", code);
  if (rows.empty()) return {};
  // This moves the current row of the looked-up table. A caller that is itself standing on a row
  // of the same table must read what it needs before the lookup.
  t->go(rows.front());
  return trimmed(t->text(field));
}
// Answers false only for a code that is filled in and not found: a blank code or a table that is
// not there counts as existing. `showLines` relies on this to keep lines that have no company,
// unit or pack while dropping those whose code points nowhere.
bool masterExists(Session& session, std::string_view alias, std::string_view code) {
  engine::Table* t = pinv::optionalTable(session, alias);
  return t == nullptr || trimmed(code).empty() || !pinv::findRows(*t, "code", code).empty();
}

// Twelve characters with two decimals. The padding is harmless further on: `setList` trims its
// cells, and `shownDocument` reads the boxes back with `atof`, which skips leading blanks.
std::string amount(double v) { return fixedWidth(v, 12, 2); }

// The setting is cut to a whole number and kept only within 0 to 5. Anything outside gives 5, so
// both -1 and 7 show five decimals rather than failing or rounding to none.
int quantityDecimals(const data::CompanyGlobals& g) {
  const int d = static_cast<int>(g.QTYDECIMAL);
  return d < 0 || d > 5 ? 5 : d;
}

// "%", "Amt", "P.Pc" of a scheme or discount type.
std::string typeWord(double type) {
  // The stored type is a number with decimals, cut to its whole part before the choice. A line
  // without a type (0) or with an unknown one gets no word, and `showLineInfo` then shows just the
  // amount.
  switch (static_cast<int>(type)) {
    case 1: return "%";
    case 2: return "Amt";
    case 3: return "P.Pc";
    default: return "";
  }
}

}  // namespace

// The order of the calls matters. `build` creates the widgets the others write to, `loadcall`
// reads the document list, `initcall` arranges pages and buttons for the kind, and
// `refreshBrowser` picks the document and fills the screen.
invshow::invshow(Shell& shell, const pinv::DocumentContext& context, QWidget* parent)
    : QDialog(parent), shell_(shell), screenctx_(shell.session, shell.company, "INVSHOW.SCX"), ctx_(context) {
  setObjectName("invshow");
  screenctx_.attach(this);
  setModal(true);
  build();
  loadcall(context);
  initcall();
  refreshBrowser();
}

invshow::~invshow() = default;

// Creates the widgets, the layouts and the signal connections but reads no document, so it runs
// once while the other opening steps can be repeated by `switchTo`. The key filter is installed at
// the very end because `findChildren` returns just the widgets that exist by then; a control
// created after that loop would not pass its keys to the browser.
void invshow::build() {
  lblhead = label(this, "lblhead", "SALES INVOICE");
  QFont big = lblhead->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  lblhead->setFont(big);
  lblbook = label(this, "lblbook", "");
  lbloutst = label(this, "lbloutst", "OUT OF STATE");
  lblinst = label(this, "lblinst", "not INST. A/C");
  // Both warnings start hidden; `valfill` shows them from the document's out-of-state flag and the
  // party's `instac` mark.
  for (auto* l : {lbloutst, lblinst}) {
    l->setStyleSheet("color: red; font-weight: bold;");
    l->setVisible(false);
  }
  auto* top = new QHBoxLayout;
  top->addWidget(lblhead);
  top->addSpacing(20);
  top->addWidget(lblbook);
  top->addStretch(1);
  top->addWidget(lbloutst);
  top->addWidget(lblinst);

  // ---- header
  auto* head = new QGridLayout;
  head->setHorizontalSpacing(6);
  head->setVerticalSpacing(2);
  lblno = label(this, "lblno", "Invoice No.");
  txtbn = shownBox(this, "txtbn", 90);
  txtdate = shownBox(this, "txtdate", 90);
  txtcscr = shownBox(this, "txtcscr", 60);
  lblchno = label(this, "lblchno", "Challan No.");
  txtchno = shownBox(this, "txtchno", 120);
  txtparty = shownBox(this, "txtparty", 260);
  txtcrday = shownBox(this, "txtcrday", 50);
  txtduedate = shownBox(this, "txtduedate", 90);
  txtaddr = shownBox(this, "txtaddr", 260);
  txtphone = shownBox(this, "txtphone", 110);
  lblgstin = label(this, "lblgstin", "GSTIN ");
  txtgstin = shownBox(this, "txtgstin", 140);
  txtagent = shownBox(this, "txtagent", 160);
  txtthrough = shownBox(this, "txtthrough", 160);
  lblbillno = label(this, "lblbillno", "Invoice No.");
  txtbillno = shownBox(this, "txtbillno", 100);
  lblbdate = label(this, "lblbdate", "Bill Date");
  txtbdate = shownBox(this, "txtbdate", 90);
  lblbillamt = label(this, "lblbillamt", "Bill Amount");
  txtbillamt = shownBox(this, "txtbillamt", 100);
  txtlr = shownBox(this, "txtlr", 160);
  lblewaybn = label(this, "lblewaybn", "EWAY BN");
  txtewaybn = shownBox(this, "txtewaybn", 110);
  chkgenew = new QCheckBox(this);
  chkgenew->setObjectName("chkgenew");
  int r = 0;
  head->addWidget(lblno, r, 0);
  head->addWidget(txtbn, r, 1);
  head->addWidget(label(this, "lbldate", "Date"), r, 2);
  head->addWidget(txtdate, r, 3);
  head->addWidget(label(this, "lblcscr", "Mode"), r, 4);
  head->addWidget(txtcscr, r, 5);
  head->addWidget(lblchno, r, 6);
  head->addWidget(txtchno, r, 7);
  ++r;
  head->addWidget(label(this, "lblparty", "Party"), r, 0);
  head->addWidget(txtparty, r, 1, 1, 3);
  head->addWidget(label(this, "lblcrday", "Cr.Days"), r, 4);
  head->addWidget(txtcrday, r, 5);
  head->addWidget(label(this, "lblduedate", "Due Date"), r, 6);
  head->addWidget(txtduedate, r, 7);
  ++r;
  head->addWidget(label(this, "lbladdr", "Address"), r, 0);
  head->addWidget(txtaddr, r, 1, 1, 3);
  head->addWidget(label(this, "lblphone", "Phone"), r, 4);
  head->addWidget(txtphone, r, 5);
  head->addWidget(lblgstin, r, 6);
  head->addWidget(txtgstin, r, 7);
  ++r;
  head->addWidget(label(this, "lblagent", "Agt/S.Man"), r, 0);
  head->addWidget(txtagent, r, 1);
  head->addWidget(label(this, "lblthrough", "Through"), r, 2);
  head->addWidget(txtthrough, r, 3);
  head->addWidget(lblbillno, r, 4);
  head->addWidget(txtbillno, r, 5);
  head->addWidget(lblbdate, r, 6);
  head->addWidget(txtbdate, r, 7);
  ++r;
  lbllr = label(this, "lbllr", "L.R.");
  head->addWidget(lbllr, r, 0);
  head->addWidget(txtlr, r, 1);
  head->addWidget(lblewaybn, r, 2);
  head->addWidget(txtewaybn, r, 3);
  lblgenew = label(this, "lblgenew", "Generate Eway BIll");
  head->addWidget(lblgenew, r, 4);
  head->addWidget(chkgenew, r, 5);
  head->addWidget(lblbillamt, r, 6);
  head->addWidget(txtbillamt, r, 7);
  head->setColumnStretch(1, 1);
  head->setColumnStretch(3, 1);

  // ---- pages of lines, HSN, find and F2
  pages = new QTabWidget(this);
  pages->setObjectName("pages");
  pgitems = new QWidget(pages);
  pgitems->setObjectName("pgitems");
  lstitems = new controls::clist(pgitems, "lstitems");
  lineinfo = new QWidget(pgitems);
  lineinfo->setObjectName("lineinfo");
  lstserial = new controls::clist(lineinfo, "lstserial");
  lblsch = label(lineinfo, "lblsch", "Scheme Type & Amount");
  lbldisc = label(lineinfo, "lbldisc", "Discount Type & Amount");
  lblcall = label(lineinfo, "lblcall", "");
  lbldprate = label(lineinfo, "lbldprate", "");
  auto* infoBox = new QHBoxLayout(lineinfo);
  infoBox->setContentsMargins(0, 0, 0, 0);
  infoBox->addWidget(lstserial, 2);
  auto* details = new QVBoxLayout;
  details->addWidget(label(lineinfo, "lblpurdtl", "Purchase Detail"));
  details->addWidget(label(lineinfo, "lblsaledtl", "Sales Detail"));
  details->addWidget(lblsch);
  details->addWidget(lbldisc);
  details->addWidget(lblcall);
  details->addWidget(lbldprate);
  details->addStretch(1);
  infoBox->addLayout(details, 1);
  // The line details stay folded until `lineInfoToggle` opens them.
  lineinfo->setVisible(false);
  // `eventFilter` watches this list by pointer: it fills the serials when the list gets the focus
  // and empties them when the focus leaves.
  lstserial->list1->installEventFilter(this);
  txtitemtotal = shownBox(pgitems, "txtitemtotal", 80);
  cmdlineinfo = button(pgitems, "cmdlineinfo", "Line Info");
  auto* itemsBox = new QVBoxLayout(pgitems);
  itemsBox->setContentsMargins(2, 2, 2, 2);
  itemsBox->addWidget(lstitems, 3);
  auto* itemsFoot = new QHBoxLayout;
  itemsFoot->addWidget(cmdlineinfo);
  itemsFoot->addStretch(1);
  itemsFoot->addWidget(label(pgitems, "lbltotal", "Total"));
  itemsFoot->addWidget(txtitemtotal);
  itemsBox->addLayout(itemsFoot);
  itemsBox->addWidget(lineinfo, 2);
  pages->addTab(pgitems, "Item Info.");

  pgamount = new QWidget(pages);
  // This page is a child of the tab widget without being one of its tabs yet. It has to be hidden,
  // or it would be drawn over the frame; `initcall` puts it in place of the item page for
  // amount-wise books.
  pgamount->setVisible(false);
  pgamount->setObjectName("pgamount");
  lstamount = new controls::clist(pgamount, "lstamount");
  (new QVBoxLayout(pgamount))->addWidget(lstamount);
  pghsn = new QWidget(pages);
  pghsn->setObjectName("pghsn");
  lsthsn = new controls::clist(pghsn, "lsthsn");
  (new QVBoxLayout(pghsn))->addWidget(lsthsn);
  pages->addTab(pghsn, "HSN");

  pgfind = new QWidget(pages);
  pgfind->setObjectName("pgfind");
  auto* find = new QGridLayout(pgfind);
  txtfinddate = new controls::txt(pgfind, "txtfinddate", controls::txt::Kind::Date);
  txtfinddate->datecheck = false;
  txtfindno = new controls::txt(pgfind, "txtfindno");
  txtfindno->gotevent = [this] { txtfindno->clear(); };
  cmdfinddate = button(pgfind, "cmdfinddate", "Find");
  cmdfindno = button(pgfind, "cmdfindno", "Find");
  cmdmultiple = button(pgfind, "cmdmultiple", "Multiple Update");
  cmdcashrec = button(pgfind, "cmdcashrec", "Cash Rec/Due");
  lblreg = label(pgfind, "lblreg", "");
  find->addWidget(label(pgfind, "lblfinddate", "Srch By Date"), 0, 0);
  find->addWidget(txtfinddate, 0, 1);
  find->addWidget(cmdfinddate, 0, 2);
  find->addWidget(label(pgfind, "lblfindno", "Srch By Inv.No"), 1, 0);
  find->addWidget(txtfindno, 1, 1);
  find->addWidget(cmdfindno, 1, 2);
  find->addWidget(lblreg, 2, 0, 1, 3);
  find->addWidget(cmdmultiple, 3, 0);
  find->addWidget(cmdcashrec, 3, 1);
  find->setRowStretch(4, 1);
  find->setColumnStretch(3, 1);
  pages->addTab(pgfind, "Find");

  // Page F2: vehicle finance, job and entry-tax boxes.
  pgf2 = new QWidget(pages);
  pgf2->setObjectName("pgf2");
  auto* f2 = new QHBoxLayout(pgf2);
  const browser_parts::FieldGridShape boxGrid{"", 2};
  // Each group of boxes is kept in a map under the field names given here, and `valfill` uses
  // those names to reach the header fields. A key that matches no header field shows 0.00 rather
  // than an error, because the reading helper gives 0 for a field that is not there.
  const auto fieldBox = [&](QWidget* parent, const char* name, const browser_parts::Fields& fields,
                            std::map<std::string, controls::txt*>& boxes, int columns) {
    return browser_parts::fieldGrid(parent, name, fields, boxes, columns, boxGrid);
  };
  // The keys are also used one by one in `valfill`, so renaming one here needs the same change
  // there. "pan" is the exception: it is filled by `showLines` from the first vehicle's batch row,
  // not from the header.
  financebox = fieldBox(pgf2, "financebox",
                        {{"Hyp.By", "f_mhyp"}, {"Exchange By", "f_masexc"}, {"Down Payment", "downpay"},
                         {"R.T.O. Amount", "rtoamt"}, {"Insurance Amt", "insuramt"},
                         {"Insurance Cover Note", "covernote"}, {"Hyp. Amount", "hypamt"},
                         {"Exchange", "exchange"}, {"On Road Price", "onroad"}, {"Registration No", "pan"}},
                        financeBoxes, 2);
  jobbox = fieldBox(pgf2, "jobbox",
                    {{"Order No,", "ordno"}, {"Order Date", "orddt"}, {"Vehicle No", "trans"}, {"Job No.", "refno"}},
                    jobBoxes, 1);
  // The mixed case of these keys does not matter for reading, since `valfill` lowers them first:
  // "eNTTXRT" reads the field "enttxrt".
  entrytaxbox = fieldBox(pgf2, "entrytaxbox",
                         {{"Entry Tax On", "entTXON"}, {"Entry Tax", "entAMT"}, {"Rate", "eNTTXRT"},
                          {"K.M. Tax On", "kmTON"}, {"K.M. Tax", "kmTAMT"}, {"K.M. Rate", "kmTRT"}},
                         entryTaxBoxes, 1);
  f2->addWidget(financebox, 2);
  f2->addWidget(jobbox, 1);
  f2->addWidget(entrytaxbox, 1);
  pages->addTab(pgf2, "F2");

  // ---- side pages
  sidepages = new QTabWidget(this);
  sidepages->setObjectName("sidepages");
  auto* other = new QWidget(sidepages);
  other->setObjectName("pgother");
  // What this list offers is set in `loadcall`, since it depends on the book and the branch.
  cmbvouchers = new controls::dropdownlst(other, "cmbvouchers");
  cmbvouchers->setMinimumWidth(300);
  auto* otherBox = new QVBoxLayout(other);
  otherBox->addWidget(label(other, "lblvouchers", "List of Vouchers"));
  otherBox->addWidget(cmbvouchers);
  otherBox->addStretch(1);
  sidepages->addTab(other, "Other Activities");

  const browser_parts::LedgerPage ledger =
      browser_parts::ledgerPage(sidepages, {"A/c Ledger", "View", 250, 4, 1, false, Qt::Alignment()});
  // The page is built elsewhere and hands back its widgets. They are copied into members because
  // `ledgerToggle` and `ledgerView` work on them later.
  cmdledger = ledger.toggle;
  ledgerbox = ledger.box;
  cmbaccount = ledger.account;
  txtledfrom = ledger.from;
  txtledto = ledger.to;
  cmdledview = ledger.view;
  txtopening = ledger.opening;
  txtclosing = ledger.closing;
  lstledger = ledger.rows;
  sidepages->addTab(ledger.page, "A/c Ledger");

  auto* tranPage = new QWidget(sidepages);
  tranPage->setObjectName("pgtran");
  cmdtranview = button(tranPage, "cmdtranview", "View");
  txtclbal = shownBox(tranPage, "txtclbal", 150);
  lsttran = new controls::clist(tranPage, "lsttran");
  auto* tranLayout = new QGridLayout(tranPage);
  tranLayout->addWidget(label(tranPage, "lblclbal", "Closing Bal."), 0, 0);
  tranLayout->addWidget(txtclbal, 0, 1);
  tranLayout->addWidget(cmdtranview, 0, 2);
  tranLayout->addWidget(lsttran, 1, 0, 1, 3);
  sidepages->addTab(tranPage, "Total Tran");

  // ---- footer: tax list, sales or purchase amounts, cash receipt
  lsttax = new controls::clist(this, "lsttax");
  lsttax->title = "Tax Collected Detail";
  // 70 pixels each: with the amounts beside them the footer fits a screen
  // of 1024 pixels.
  txtsgst = shownBox(this, "txtsgst", 70);
  txtcgst = shownBox(this, "txtcgst", 70);
  txtigst = shownBox(this, "txtigst", 70);
  lbltaxsgst = label(this, "lblsgst", "S.G.S.T.");
  lbltaxcgst = label(this, "lblcgst", "C.G.S.T.");
  lbltaxigst = label(this, "lbligst", "I.G.S.T.");
  salesfooter = fieldBox(this, "salesfooter",
                         // The captions of the entry screen's footer, box for box.
                         {{"Less", "less"}, {"Discount", "discount"}, {"Labour/Cour.", "addamt"},
                          {"Freight", "labour"}, {"Add", "cramt1"}, {"Less", "dramt1"}, {"Trade Disc", "tdiscamt"},
                          {"Sch.Amt", "schamt"}, {"VAT/TAX", "lstamt"}, {"CESS", "SCSTAMT"}, {"R/off", "roamt"},
                          {"Net Amt", "netamt"}},
                         salesBoxes, 4);
  // Sales and purchase keep separate maps because they share keys such as "less", "addamt" and
  // "netamt" for different boxes. `shownDocument` chooses the map by the first letter of the book
  // code when it reads the net amount.
  purchasefooter = fieldBox(this, "purchasefooter",
                            {{"CD/Less", "disc"}, {"Exise/Add", "exduty"}, {"Add", "addamt"}, {"Less", "less"},
                             {"Freight", "frtamt"}, {"VAT/CST", "lstamt"}, {"CST", "cstamt"}, {"Discount", "tdiscamt"},
                             {"Scheme", "schamt"}, {"CESS", "SCSTAMT"}, {"R/off", "roamt"}, {"Net Amt", "netamt"}},
                            purchaseBoxes, 4);
  {
    // The cast holds only as long as `fieldGrid` lays its boxes out in a grid. The difference has
    // no stored field, so its box stays outside the map and `valfill` works it out itself.
    auto* g = static_cast<QGridLayout*>(purchasefooter->layout());
    g->addWidget(label(purchasefooter, "lbldiffbill", "Diff. in Bill"), 3, 0);
    txtdiffbill = shownBox(purchasefooter, "txtdiffbill", 80);
    g->addWidget(txtdiffbill, 3, 1);
  }
  cashbox = new QWidget(this);
  cashbox->setObjectName("cashbox");
  txtrecno = shownBox(cashbox, "txtrecno", 60);
  txtcashrec = shownBox(cashbox, "txtcashrec", 90);
  auto* cash = new QHBoxLayout(cashbox);
  cash->setContentsMargins(0, 0, 0, 0);
  cash->addWidget(label(cashbox, "lblrecno", "Receipt No."));
  cash->addWidget(txtrecno);
  cash->addWidget(label(cashbox, "lblcashrec", "Amount"));
  cash->addWidget(txtcashrec);
  txtamt = shownBox(this, "txtamt", 100);
  txtdamt = shownBox(this, "txtdamt", 80);

  auto* taxCol = new QVBoxLayout;
  taxCol->addWidget(lsttax, 1);
  auto* gst = new QHBoxLayout;
  // The first pair is written with its type so that the element type of the list can be deduced;
  // bare braces alone would not give one.
  for (auto [l, t] : {std::pair{lbltaxsgst, txtsgst}, {lbltaxcgst, txtcgst}, {lbltaxigst, txtigst}}) {
    gst->addWidget(l);
    gst->addWidget(t);
  }
  taxCol->addLayout(gst);
  auto* amounts = new QVBoxLayout;
  auto* gross = new QHBoxLayout;
  gross->addWidget(label(this, "lblamt", "Gross"));
  gross->addWidget(txtamt);
  gross->addWidget(label(this, "lbldamt", "Disc."));
  gross->addWidget(txtdamt);
  gross->addStretch(1);
  gross->addWidget(cashbox);
  amounts->addLayout(gross);
  amounts->addWidget(salesfooter);
  amounts->addWidget(purchasefooter);
  auto* footer = new QHBoxLayout;
  footer->addLayout(taxCol, 2);
  footer->addLayout(amounts, 3);

  // ---- buttons
  cmdfirst = button(this, "cmdfirst", "&First");
  cmdprev = button(this, "cmdprev", "Prev. (Pg.Up)");
  cmdnext = button(this, "cmdnext", "Next (Pg.Dn)");
  cmdlast = button(this, "cmdlast", "&Last");
  cmdadd = button(this, "cmdadd", "Add (F2)");
  cmdedit = button(this, "cmdedit", "Edit (F3)");
  cmddel = button(this, "cmddel", "Del (F4)");
  cmdprint = button(this, "cmdprint", "&Print");
  cmdlog = button(this, "cmdlog", "L&og");
  cmdconv = button(this, "cmdconv", "Conv. To Inv");
  cmdcontra = button(this, "cmdcontra", "Contra");
  cmdsalecerti = button(this, "cmdsalecerti", "Sale Certi.");
  cmdunposted = button(this, "cmdunposted", "Unposted");
  cmdewaybill = button(this, "cmdewaybill", "Eway Bill Details");
  cmdexit = button(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  // Two rows: moving and changing, then the document's other work; in one
  // row they need more than a screen of 1024 pixels.
  auto* moves = new QHBoxLayout;
  for (auto* b : {cmdfirst, cmdprev, cmdnext, cmdlast, cmdadd, cmdedit, cmddel, cmdprint}) moves->addWidget(b);
  auto* others = new QHBoxLayout;
  for (auto* b : {cmdlog, cmdconv, cmdcontra, cmdsalecerti, cmdunposted, cmdewaybill, cmdexit}) others->addWidget(b);
  moves->addStretch(1);
  others->addStretch(1);
  buttons->setSpacing(2);
  auto* rows = new QVBoxLayout;
  rows->setSpacing(2);
  rows->addLayout(moves);
  rows->addLayout(others);
  buttons->addLayout(rows);
  // Hidden until `valfill` finds that the installation and the kind of document call for it.
  cmdcontra->setVisible(false);

  auto* middle = new QHBoxLayout;
  middle->addWidget(pages, 3);
  middle->addWidget(sidepages, 2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 16, 4);  // room for the boxes' setup buttons on the right
  layout->setSpacing(4);
  layout->addLayout(top);
  layout->addLayout(head);
  layout->addLayout(middle, 1);
  layout->addLayout(footer);
  layout->addLayout(buttons);

  connect(cmdfirst, &QPushButton::clicked, this, [this] { first(); });
  connect(cmdprev, &QPushButton::clicked, this, [this] { prev(); });
  connect(cmdnext, &QPushButton::clicked, this, [this] { next(); });
  connect(cmdlast, &QPushButton::clicked, this, [this] { last(); });
  connect(cmdadd, &QPushButton::clicked, this, [this] { add(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { edit(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { del(); });
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdlog, &QPushButton::clicked, this, [this] { logView(); });
  connect(cmdunposted, &QPushButton::clicked, this, [this] { listUnposted(); });
  connect(cmdewaybill, &QPushButton::clicked, this, [this] { ewayBillDetails(); });
  // The e-way bill number and flag of a sales invoice or challan are kept as
  // they are changed here.
  txtewaybn->setMaxLength(12);
  // The number is handed to storage whenever the box is left, changed or not. The test for
  // read-only keeps kinds other than sales invoice and sales challan from writing, as `initcall`
  // opens the box just for those two.
  txtewaybn->lostevent = [this] {
    if (!hasDocument() || txtewaybn->isReadOnly()) return;
    pinv::storeEwayBillNumber(shell_.session, ctx_, invunq_, txtewaybn->text().toStdString());
  };
  // The flag is stored first and the screen filled afterwards, so that the boxes show what the
  // header holds after the change. Without a document there is no header to write to, and the tick
  // changes nothing stored.
  connect(chkgenew, &QCheckBox::toggled, this, [this](bool on) {
    if (!hasDocument()) return;
    pinv::storeEwayBillFlag(shell_.session, ctx_, invunq_, on);
    valfill();
  });
  connect(cmdconv, &QPushButton::clicked, this, [this] { convert(); });
  connect(cmdcontra, &QPushButton::clicked, this, [this] { contra(); });
  // `notAvailable` answers true when the screen can be opened. It is asked first, so the message
  // for an empty slot appears even when the browser shows no document.
  connect(cmdsalecerti, &QPushButton::clicked, this, [this] {
    if (notAvailable(static_cast<bool>(documentScreens(shell_.session).salecerti)) && hasDocument())
      documentScreens(shell_.session).salecerti(shell_, ctx_, invunq_);
  });
  connect(cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });
  connect(cmdfinddate, &QPushButton::clicked, this, [this] { findDate(); });
  connect(cmdfindno, &QPushButton::clicked, this, [this] { findNumber(); });
  // Each search box is followed by its own Find; Enter after a number
  // finds it.
  QWidget::setTabOrder(txtfinddate, cmdfinddate);
  QWidget::setTabOrder(cmdfinddate, txtfindno);
  QWidget::setTabOrder(txtfindno, cmdfindno);
  connect(txtfindno, &QLineEdit::returnPressed, this, [this] { findNumber(); });
  connect(cmdmultiple, &QPushButton::clicked, this, [this] { multipleUpdate(); });
  connect(cmdcashrec, &QPushButton::clicked, this, [this] { cashRecDue(); });
  connect(cmdledger, &QPushButton::clicked, this, [this] { ledgerToggle(); });
  connect(cmdledview, &QPushButton::clicked, this, [this] { ledgerView(); });
  connect(cmdtranview, &QPushButton::clicked, this, [this] { totalTranView(); });
  connect(cmdlineinfo, &QPushButton::clicked, this, [this] { lineInfoToggle(); });
  // Moving through the lines renews `eunq_`, the key `showSerials` later uses to find the serials
  // of the chosen line.
  lstitems->InteractiveChange = [this] { showLineInfo(); };
  // A pick equal to the document on the screen is ignored. `valfill` sets this list to `invunq_`
  // itself, and the test keeps such a selection from starting another fill.
  cmbvouchers->interchange = [this] {
    const std::string unq = trimmed(cmbvouchers->seleval());
    if (unq.empty() || unq == invunq_) return;
    // The offered rows and `list_` are read separately, so the key is looked up instead of using
    // the row's position. A key that is not in `list_` moves nothing.
    for (std::size_t i = 0; i < list_.size(); ++i)
      if (list_[i].unq == unq) {
        moveTo(i);
        return;
      }
  };

  // Controls take the keys the browser answers only once it has seen them.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// ---- opening

void invshow::loadcall(const pinv::DocumentContext& context) {
  Session& session = shell_.session;
  ctx_ = context;
  // The menu state is shared through the shell. It is brought in line with the context here
  // because after `switchTo` the kind and menu id are no longer those the browser was opened with.
  shell_.menu.bkcode21 = ctx_.bkcode21;
  shell_.menu.bksub = ctx_.bksub;
  shell_.menu.menuid1 = ctx_.menuid1;
  bussType_ = static_cast<int>(shell_.company.BUSSTYPE);
  list_ = pinv::documentList(session, ctx_);
  // The last document is the starting place. On an empty list the place is 0 and `invunq_` is
  // blank, which the filling methods take as having no document to show.
  pos_ = list_.empty() ? 0 : list_.size() - 1;
  invunq_ = hasDocument() ? list_[pos_].unq : std::string();

  // The List of Vouchers: the book's documents of the branch whose party
  // is in the account master.
  const bool purchase = ctx_.bkcode21.starts_with("P");
  // The function below is kept by the list and outlives this call, so it takes its own copies of
  // the context, the purchase test and the branch instead of referring to locals.
  const pinv::DocumentContext c = ctx_;
  const std::string branch = session.globals().branchcode;
  cmbvouchers->source = [c, purchase, branch](Session& s) {
    engine::Table& h = pinv::requiredTable(s, c.invflh);
    auto out = std::make_unique<engine::Cursor>(
        std::vector<engine::Field>{{"shown", 'C', 120, 0}, {"code", 'C', 6, 0}, {"sortkey", 'C', 40, 0}});
    std::vector<std::vector<std::pair<std::string, engine::Value>>> rows;
    // The header table is shared, so its order is noted, switched off for a walk over the rows as
    // they are stored, and put back after the loop. Leaving it changed would alter how later
    // readers move through the table.
    const std::string order = h.order();
    h.setOrder("");
    for (h.goTop(); !h.eof(); h.skip()) {
      if (h.trimmed("f_mbook") != trimmed(c.bkcode21) || h.trimmed("f_mbrnch") != branch) continue;
      const std::string party = masterField(s, "mas", h.trimmed("f_mas"), "name");
      // A document whose party has no name in the account master is left out of this list, though
      // it stays in `list_` and can still be reached by moving. `partySearch` applies the same
      // rule.
      if (party.empty()) continue;
      const std::string date = purchase ? h.trimmed("bdate") : h.trimmed("date");
      const double amt = purchase ? h.number("billamt") : h.number("netamt");
      std::string shown = c8toc(date) + " " + h.trimmed("bn") + " " + party + " " + fixedWidth(amt, 12, 2);
      if (purchase) shown = fixedWidth(h.number("slno"), 4) + " " + shown;
      // The key is compared as text: the stored date first, then the number. A purchase serial is
      // given a fixed width of 10 so that 9 does not sort after 10, and a sales number is taken
      // untrimmed to keep the alignment it was stored with.
      const std::string key = h.trimmed("date") + (purchase ? fixedWidth(h.number("slno"), 10) : h.text("bn"));
      rows.push_back({{"shown", engine::Value(shown)}, {"code", engine::Value(h.trimmed("unq"))},
                      {"sortkey", engine::Value(key)}});
    }
    h.setOrder(order);
    // The sort reads the third pair of each row, so "sortkey" must stay in third place where the
    // rows are built. Rows with equal keys keep their order from the table.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a[2].second.asText() < b[2].second.asText(); });
    for (const auto& r : rows) out->appendRecord(r);
    return out;
  };
  cmbvouchers->ialias = "hdrdisp";
  cmbvouchers->iorder = "shown";
  cmbvouchers->codevalue = "code";
  cmbvouchers->cols = 1;
  cmbvouchers->colwidth = "480";
  // Called after the source and the column settings are in place. `reload` repeats this call once
  // documents have been added, changed or deleted.
  cmbvouchers->setSourcetype(3);
}

// Arranges what depends on the kind and the book but not on the document shown. `switchTo` runs it
// again on a window already in use, so each setting has to be made in both directions, shown as
// well as hidden.
void invshow::initcall() {
  const bool amountWise = (ctx_.kind == DocumentKind::SLI || ctx_.kind == DocumentKind::PUR) &&
                          (ctx_.book.cmnl == 3 || ctx_.book.retbus);
  // `indexOf` gives -1 for a page that is not among the tabs. The two tests below therefore swap
  // the pages only when the wrong one is in place, and a second run for the same kind changes
  // nothing.
  const int itemsAt = pages->indexOf(pgitems);
  const int amountAt = pages->indexOf(pgamount);
  if (amountWise && amountAt < 0) {
    // `removeTab` takes the page out of the frame without deleting it, so the same widget can be
    // inserted again later. Position 0 keeps the lines as the first tab.
    pages->removeTab(itemsAt);
    pages->insertTab(0, pgamount, "Amount-wise");
  } else if (!amountWise && itemsAt < 0) {
    pages->removeTab(amountAt);
    pages->insertTab(0, pgitems, "Item Info.");
  }
  // The list page that is not in the frame stays out of sight.
  (amountWise ? pgitems : pgamount)->setVisible(false);
  pages->setCurrentIndex(0);
  lblgstin->setVisible(true);
  txtgstin->setVisible(true);
  cmdsalecerti->setVisible(ctx_.book.bktype == 4 && ctx_.kind == DocumentKind::SLI);
  // `isHidden` is asked rather than `isVisible`, because the latter stays false until the dialog
  // itself is on the screen, and this runs from the constructor. The same holds for the buttons
  // below.
  cmdsalecerti->setEnabled(!cmdsalecerti->isHidden());
  // Only the kinds that post have something to list.
  cmdewaybill->setVisible(ctx_.hasConsignee());
  cmdewaybill->setEnabled(!cmdewaybill->isHidden());
  // Only a sales invoice or sales challan takes an e-way bill number here; for other kinds the
  // read-only state also stops the store when the box loses focus.
  txtewaybn->setReadOnly(!(ctx_.kind == DocumentKind::SLI || ctx_.kind == DocumentKind::SIP));
  // Typed into where it can be changed, so Tab reaches it there.
  txtewaybn->setFocusPolicy(txtewaybn->isReadOnly() ? Qt::ClickFocus : Qt::StrongFocus);
  cmdunposted->setVisible(pinv::postsToAccounts(ctx_));
  cmdunposted->setEnabled(!cmdunposted->isHidden());
  const bool challans = ctx_.kind == DocumentKind::SIP || ctx_.kind == DocumentKind::SJC;
  cmdconv->setVisible(challans || ctx_.kind == DocumentKind::SLI);
  cmdconv->setEnabled(!cmdconv->isHidden());
  // One button serves both directions: on an invoice `convert` goes to its challans, on a challan
  // or job card it makes an invoice.
  cmdconv->setText(ctx_.kind == DocumentKind::SLI ? "&GoTo Challan" : "Conv. To &Inv");
}

// Sets headings, captions and footers for the book, then chooses the document and fills the
// screen. Numbered sales and purchase books are tested before the single kinds, and the last
// branch takes whatever is left as a rental issue or a stock-out.
void invshow::refreshBrowser() {
  const std::string& book = ctx_.bkcode21;
  // Hidden for a start; only the sales branch shows the pair again.
  lblchno->setVisible(false);
  txtchno->setVisible(false);
  // These boxes have two uses: the supplier's bill on the purchase side, and the purchase order on
  // vehicle sales. That is why both branches set the captions again along with the visibility, as
  // a window can pass from one kind to another.
  auto supplierFields = [this](bool number, bool date, bool amount) {
    lblbillno->setVisible(number);
    txtbillno->setVisible(number);
    lblbdate->setVisible(date);
    txtbdate->setVisible(date);
    lblbillamt->setVisible(amount);
    txtbillamt->setVisible(amount);
  };
  auto footers = [this](bool sales, bool purchase) {
    salesfooter->setVisible(sales);
    purchasefooter->setVisible(purchase);
    txtlr->setVisible(sales || purchase);
    lbllr->setVisible(sales || purchase);
  };
  entrytaxbox->setVisible(false);
  if (pinv::isNumberedSalesBook(book)) {
    lblbook->setText(QString::fromStdString(ctx_.book.name));
    lblhead->setText(ctx_.kind == DocumentKind::SIP   ? "SALES CHALLAN"
                     : ctx_.kind == DocumentKind::SJC ? "JOB CARD"
                                                      : "SALES INVOICE");
    footers(true, false);
    // The order number and date belong to challans and invoices of book type 4. A challan carries
    // them in its own header; for an invoice `valfill` follows the link back to the challan.
    const bool po = (ctx_.kind == DocumentKind::SIP || ctx_.kind == DocumentKind::SLI) && ctx_.bkType == 4;
    if (po) {
      // `shownDocument` compares this caption word for word to name the number in the log text, so
      // a change here has to be made there too.
      lblbillno->setText("PO NO");
      lblbdate->setText("PO DATE");
    }
    supplierFields(po, po, false);
    lblchno->setVisible(true);
    txtchno->setVisible(true);
  } else if (pinv::isNumberedPurchaseBook(book)) {
    lblbook->setText(QString::fromStdString(ctx_.book.name));
    lblhead->setText("INCOMEING BILL");
    footers(false, true);
    lblbillno->setText("Invoice No.");
    lblbdate->setText("Bill Date");
    lblbillamt->setText("Bill Amount");
    supplierFields(true, true, true);
    // `valfill` fills these boxes on the same business type, and then only for a purchase
    // document.
    entrytaxbox->setVisible(bussType_ == 2);
  } else if (ctx_.kind == DocumentKind::POB) {
    lblbook->setText("OPENING STOCK");
    lblhead->setText("OPENING STOCK");
    footers(false, false);
    supplierFields(false, false, true);
  } else if (ctx_.kind == DocumentKind::PTR) {
    lblbook->setText("STOCK IN");
    lblhead->setText("STOCK IN (EXCESS COMPUTER STOCK)");
    footers(false, false);
    supplierFields(false, false, false);
  } else {
    // Both stock-out and rental issue use the sales footer, since their amounts are read into the
    // sales boxes.
    const bool rent = ctx_.kind == DocumentKind::SRI;
    lblbook->setText(rent ? "RENTAL ISSUE" : "STOCK OUT");
    lblhead->setText(rent ? "ISSUE STOCK ON RENT TO SERVICE MAN" : "STOCK OUT (REDUCE COMPUTER STOCK)");
    footers(true, false);
    supplierFields(false, false, false);
  }
  setWindowTitle(lblhead->text());

  // Positioning: a key of six characters names the document, anything
  // shorter the last one.
  const std::string locate = trimmed(ctx_.locateUnq21);
  // The length decides: six characters or more is a key to look for, while a short text such as
  // the ".." that `convert` passes, or a blank, asks for the last document.
  if (locate.size() >= 6) {
    // Starts one past the end, so a key that is not in the list leaves the browser without a
    // document instead of showing some other one. From there `moveTo` brings the place back into
    // range.
    pos_ = list_.size();
    for (std::size_t i = 0; i < list_.size(); ++i)
      if (list_[i].unq == locate) pos_ = i;
  } else {
    pos_ = list_.empty() ? 0 : list_.size() - 1;
  }
  valfill();
}

// ---- display

void invshow::valfill() {
  // Shows the document at `pos_`, or blanks when there is none. The header comes first, then the
  // sales, purchase or stock part, then the lists, and last the order details of a vehicle
  // invoice, which need the line keys that `showLines` collects. It can run any number of times
  // and must not set off the stores tied to the widgets it fills.
  Session& session = shell_.session;
  const data::CompanyGlobals& g = shell_.company;
  const bool any = hasDocument();
  invunq_ = any ? list_[pos_].unq : std::string();
  shell_.menu.bk1 = ctx_.bkcode21;
  if (any) cmbvouchers->setSeleval(invunq_);

  // The stored header (its e-way number, for one, may have changed since
  // the list was taken).
  const browser_parts::StoredHeader stored = browser_parts::storedHeader(session, ctx_, invunq_);
  // A reference into `stored`, which therefore has to live as long as the helpers below are used.
  const std::optional<engine::Record>& rec = stored.row;
  auto text = [&](const char* f) { return stored.text(f); };
  // The kinds keep different header fields, so a field that is not there reads as 0, and as false
  // in the next helper. `has` must answer false when no row was found, because `rec` is used
  // without another test.
  auto num = [&](const char* f) { return stored.has(f) ? rec->number(f) : 0.0; };
  auto flag = [&](const char* f) { return stored.has(f) && rec->logical(f); };
  auto date = [&](const char* f) { return stored.date(f); };
  auto set = [](controls::txt* t, const std::string& v) { t->setText(QString::fromStdString(v)); };
  const DocumentKind kind = ctx_.kind;
  const bool salesKinds = kind == DocumentKind::SLI || kind == DocumentKind::SIP;

  const bool contraWanted =
      salesKinds && ((g.BUSSDIV == 2 && g.BUSSTYPE == 4) || trimmed(g.instsrno1) == "KQ1110");
  // Once wanted, the button stays for the life of this window, even after a switch to a kind that
  // would not ask for it. `contra` makes its own check before opening its screen.
  if (contraWanted) contraShown_ = true;
  cmdcontra->setVisible(contraShown_);
  cmdcontra->setEnabled(contraShown_);
  lbloutst->setVisible((kind == DocumentKind::SLI || kind == DocumentKind::PUR) && flag("outofst"));

  // Party.
  const std::string party = text("f_mas");
  const std::string atype = masterField(session, "mas", party, "atype");
  set(txtparty, masterField(session, "mas", party, "name"));
  set(txtcrday, masterField(session, "mas", party, "crday"));
  cmdcashrec->setVisible(bussType_ == 2);
  // These account types, or the setting, allow a name and address typed on the bill itself. Such
  // particulars are shown only when the bill has a name or a city; otherwise the account's own
  // address is used.
  const bool cashParty = atype == "11" || atype == "12" || g.NAMEPSTLGR;
  if (!rec) {
    set(txtaddr, "");
    set(txtphone, "");
    set(txtgstin, "");
  } else if (cashParty && !(text("name").empty() && text("city").empty())) {
    // The particulars typed for this bill; a bill without them shows the account's.
    set(txtaddr, text("name") + " -" + text("city"));
    set(txtphone, text("phone"));
    // A tax number typed on the bill goes before the account's, which fills in only when the bill
    // has none.
    const std::string tin = text("tin");
    set(txtgstin, tin.empty() ? masterField(session, "mas", party, "gstin") : tin);
  } else {
    const std::string add1 = masterField(session, "mas", party, "add1");
    const std::string city = masterField(session, "mas", party, "city");
    // Two installations want the city ahead of the street: with the address "12 Main Road" and the
    // city "Pune" they show "Pune -12 Main Road", the others "12 Main Road -Pune".
    const std::string inst = trimmed(g.instsrno1);
    set(txtaddr, inst == "KQ1110" || inst == "KQ1114" ? city + " -" + add1 : add1 + " -" + city);
    set(txtphone, masterField(session, "mas", party, "phone1"));
    set(txtgstin, masterField(session, "mas", party, "gstin"));
  }
  if (g.INSTACWARN && salesKinds) {
    engine::Table* mas = pinv::optionalTable(session, "mas");
    // Stays false when the account table or the party is not found, so the warning then appears as
    // well. It is never shown without a document, as the label also asks for `rec`.
    bool inst = false;
    if (mas != nullptr) {
      const auto rows = pinv::findRows(*mas, "code", party);
      if (!rows.empty()) {
        mas->go(rows.front());
        inst = mas->logical("instac");
      }
    }
    lblinst->setVisible(rec && !inst);
  } else {
    lblinst->setVisible(false);
  }
  lblgenew->setVisible(salesKinds);
  chkgenew->setVisible(salesKinds);
  lblewaybn->setVisible(salesKinds);
  txtewaybn->setVisible(salesKinds);
  set(txtewaybn, text("ewaybn"));

  set(txtagent, masterField(session, "agt", text("f_magt"), "name"));
  set(txtthrough, masterField(session, "tpt", text("f_mtpt"), "name"));
  // The transport details' four remark lines, those that hold something.
  std::string remarks;
  // Blank lines leave no separator behind: "by road", a blank and "fragile" give "by road /
  // fragile".
  for (const char* f : {"remark", "remarkb", "remarkc", "remarkd"})
    if (const std::string line = text(f); !line.empty()) remarks += (remarks.empty() ? "" : " / ") + line;
  set(txtlr, remarks);
  // The joined text can be longer than the box is wide, so it can be read in full by pointing at
  // it.
  txtlr->setToolTip(QString::fromStdString(remarks));
  set(txtdate, rec ? c8toc(text("date")) : "");
  // Stored as 1 for credit and 2 for cash; any other value, including the 0 of a missing header,
  // leaves the box blank.
  const int mode = static_cast<int>(num("cscr"));
  set(txtcscr, mode == 1 ? "Credit" : mode == 2 ? "Cash" : "");
  set(txtamt, rec ? amount(num("amt")) : "");
  set(txtdamt, rec ? amount(num("discp")) : "");
  const bool challans = kind == DocumentKind::SIP || kind == DocumentKind::SJC;
  // The search boxes follow the document shown, using the number its kind is known by. Without a
  // document they keep what was typed.
  if (rec) {
    txtfinddate->setValue(engine::Value::date(text("date")));
    set(txtfindno, trimmed(challans ? rec->text("psno") : rec->text("bn")));
  }
  // Printing is off until the sales branch below turns it on. `settleEnabled` is the flag `settle`
  // asks, so F11 does nothing outside challans and job cards.
  cmdprint->setEnabled(false);
  settleEnabled = challans;

  const bool sales = ctx_.bkcode21.starts_with("S");
  const bool purchase = ctx_.bkcode21.starts_with("P");
  if (sales) {
    // Challan numbers are right-aligned: the first five of the number itself.
    set(txtbn, challans ? trimmed(text("psno")).substr(0, 5) : text("bn"));
    set(txtduedate, date("duedate"));
    if (kind == DocumentKind::SIP) {
      lblno->setText("Challan");
      lblchno->setText("Bill");
      // A bill number without a stored link to the bill is marked: "125" with a blank `bunq` shows
      // as "125 $", with a link as "125".
      const std::string bn = text("bn");
      set(txtchno, bn + (!bn.empty() && text("bunq").empty() ? " $" : ""));
      if (ctx_.bkType == 4) {
        set(txtbillno, rec && num("pono") != 0 ? TN(num("pono"), 6, 0) : "");
        set(txtbdate, date("podate"));
      }
    } else if (kind == DocumentKind::SJC) {
      lblno->setText("Job Card No.");
      lblchno->setText("Bill");
      set(txtchno, text("bn"));
    } else {
      lblno->setText("Invoice No.");
      lblchno->setText("Challan No.");
    }
    {
      // Setting the tick would raise `toggled`, whose handler stores the flag and fills the screen
      // again. The blocker lives just for this block, so the user's own clicks are heard
      // afterwards.
      const QSignalBlocker quiet(chkgenew);
      chkgenew->setChecked(salesKinds && flag("genewbn"));
    }
    // The keys are lowered to match the field names, so the box "SCSTAMT" shows the field
    // "scstamt". Without a header the boxes are blank rather than 0.00.
    for (auto& [field, t] : salesBoxes) set(t, rec ? amount(num(lowered(field).c_str())) : "");
    if (kind == DocumentKind::SLI) {
      set(txtchno, text("psno"));
      cashbox->setVisible(true);
      set(txtrecno, rec ? TN(num("recno"), 7, 0) : "");
      set(txtcashrec, rec ? amount(num("cashrec")) : "");
    } else {
      cashbox->setVisible(false);
    }
    const bool finance = (ctx_.book.bktype == 4 || ctx_.book.bktype == 1) && salesKinds;
    financebox->setVisible(finance);
    // "pan" is not set here: `showLines`, called further down, fills it. The exchange party is
    // named only when there is an exchange amount, so a code left in the header without an amount
    // does not show.
    if (finance) {
      set(financeBoxes["f_mhyp"], masterField(session, "hyp", text("f_mhyp"), "name"));
      set(financeBoxes["f_masexc"],
          num("exchange") != 0 ? masterField(session, "mas", text("f_masexc"), "name") : std::string());
      set(financeBoxes["downpay"], amount(num("downpay")));
      set(financeBoxes["rtoamt"], fixedWidth(num("rtoamt"), 12, 2));
      set(financeBoxes["insuramt"], fixedWidth(num("insuramt"), 12, 2));
      set(financeBoxes["covernote"], text("covernote"));
      set(financeBoxes["hypamt"], amount(num("hypamt")));
      set(financeBoxes["exchange"], amount(num("exchange")));
      set(financeBoxes["onroad"], amount(num("onroad")));
    }
    // Job details are shown only for book type 5 in business type 4, the pairing that also gives
    // the line list its labour rate column.
    const bool job = ctx_.bkType == 5 && bussType_ == 4;
    jobbox->setVisible(job);
    if (job) {
      set(jobBoxes["ordno"], text("ordno"));
      set(jobBoxes["orddt"], date("orddt"));
      set(jobBoxes["trans"], text("trans"));
      set(jobBoxes["refno"], text("refno"));
    }
    cmdprint->setEnabled(true);
  } else {
    cashbox->setVisible(false);
    financebox->setVisible(false);
    jobbox->setVisible(false);
  }
  // Here the document's own number is the serial number, and the supplier's number goes into the
  // bill box. The difference is the bill amount less the computed net amount: a bill of 1050.00
  // against 1000.00 shows 50.00, and a bill below the net amount shows a negative figure.
  if (purchase) {
    lblno->setText("Serial No.");
    set(txtbn, rec ? fixedWidth(num("slno"), 5) : "");
    set(txtbillno, text("bn"));
    set(txtbdate, date("bdate"));
    set(txtbillamt, rec ? amount(num("billamt")) : "");
    for (auto& [field, t] : purchaseBoxes) set(t, rec ? amount(num(lowered(field).c_str())) : "");
    set(txtdiffbill, rec ? amount(num("billamt") - num("netamt")) : "");
    // Same condition on the business type as in `refreshBrowser`; the fields are read only for a
    // purchase document.
    if (bussType_ == 2 && kind == DocumentKind::PUR)
      for (auto& [field, t] : entryTaxBoxes) set(t, rec ? amount(num(lowered(field).c_str())) : "");
  } else if (!sales) {
    set(txtbn, text("bn"));
    if (kind == DocumentKind::POB) set(txtbillamt, rec ? amount(num("billamt")) : "");
  }

  // The lists read `invunq_` afresh and do not depend on one another, but `showLines` must come
  // before the block below, which starts from the first key in `lineKeys_`.
  showTaxList();
  showAmountLines();
  showLines();
  showHsn();

  // A vehicle invoice shows the PO of the challan its first line came from.
  if (kind == DocumentKind::SLI && ctx_.bkType == 4) {
    // Both stay blank when a link in the chain is missing, and the boxes are then cleared. That
    // matters because nothing else in this method fills them for an invoice. The line used is the
    // first in the order shown, not the first entered.
    std::string pono, podate;
    engine::Table& lines = pinv::requiredTable(session, ctx_.invfll);
    if (!lineKeys_.empty()) {
      const auto l = pinv::findRows(lines, "eunq", lineKeys_.front());
      if (!l.empty()) {
        lines.go(l.front());
        // The link is the challan line's key, or the challan's own key
        // when the whole challan was converted.
        std::string from = lines.trimmed("bnunq");
        if (engine::Table* cl = pinv::optionalTable(session, "topenl"); cl != nullptr && from.size() > 6) {
          const auto l2 = pinv::findRows(*cl, "eunq", from);
          // Emptied before the result is looked at, so that a challan line that cannot be found
          // ends the search here. A six-character link skips this step and is used as the
          // challan's key directly.
          from.clear();
          if (!l2.empty()) {
            cl->go(l2.front());
            from = cl->trimmed("unq");
          }
        }
        engine::Table* ch = pinv::optionalTable(session, "topenh");
        if (ch != nullptr && !from.empty()) {
          const auto c = pinv::findRows(*ch, "unq", from);
          if (!c.empty()) {
            ch->go(c.front());
            // A number of 0 means that no order was given and shows as blank, and so does an empty
            // date.
            pono = ch->number("pono") != 0 ? TN(ch->number("pono"), 6, 0) : "";
            podate = trimmed(ch->date("podate")).empty() ? "" : c8toc(ch->date("podate"));
          }
        }
      }
    }
    set(txtbillno, pono);
    set(txtbdate, podate);
  }
}

void invshow::setList(controls::clist* list, const std::vector<std::string>& headings, const std::string& widths,
                      const std::vector<std::vector<std::string>>& rows) {
  // Works on a copy, as the callers' rows are constant. Trimming removes the padding `fixedWidth`
  // adds to numbers.
  std::vector<std::vector<std::string>> cells = rows;
  for (auto& row : cells)
    for (auto& cell : row) cell = trimmed(cell);
  controls::fillTextRows(list, headings, widths, cells);
}

void invshow::showLines() {
  Session& session = shell_.session;
  const data::CompanyGlobals& g = shell_.company;
  const int qd = quantityDecimals(g);
  // Quantities with up to two decimals get nine characters, those with three to five get twelve,
  // so that the extra digits still fit.
  const int qw = qd < 3 ? 9 : 12;
  // Quantities are shown without their sign. The total further down is built from absolute values
  // too, so it agrees with the column.
  auto q = [&](double v) { return fixedWidth(std::abs(v), qw, qd); };
  auto a = [](double v) { return fixedWidth(v, 12, 2); };
  auto r5 = [](double v) { return fixedWidth(v, 14, 5); };
  // Emptied here and filled again in the order of the rows shown. Both `showLineInfo` and the
  // order lookup in `valfill` find a line through its place in this vector.
  lineKeys_.clear();
  // `sort` orders the rows, `eunq` ties a row to its stored line, and `qty` is the figure that
  // goes into the total. The figure is kept apart from the cells because those are already
  // formatted text.
  struct Row {
    std::string sort;
    std::vector<std::string> cells;
    std::string eunq;
    double qty;
  };
  std::vector<Row> rows;
  engine::Table& lines = pinv::requiredTable(session, ctx_.invfll);
  engine::Table* details = pinv::optionalTable(session, ctx_.invflld);
  const int type = ctx_.bkType;
  std::vector<std::string> headings;
  std::string widths;
  const std::string serialHeading = g.LBL_SERIAL.empty() ? "Serial" : g.LBL_SERIAL;
  // Quantities and rates (five places) shown whole.
  if (type == 2) {
    // Headings, widths and the cells pushed further down are matched by position alone. A column
    // added for a type has to go into its headings, its widths and its row branch at the same
    // place.
    headings = {"Product", "Pack", "Unit", "Qty", "Unit_Wt", "Weight", "Rate", "Amount", "Disc", "Scheme", "TAX"};
    widths = "200,60,60,80,60,70,100,85,60,60,90";
  } else if (type == 3) {
    headings = {"Product", "Pack", "Batch", "Qty", "Fgo", "Unit", "MRP", "Rate", "Amount", "Disc", "Sch", "Tax"};
    widths = "190,60,90,80,70,50,70,100,85,55,55,90";
  } else if (type == 4) {
    headings = {"Item", g.PDIENABLE ? "PDI No" : "Engine No", serialHeading, "Qty", "Rate", "Amount", "Disc", "Tax"};
    widths = "200,140,160,80,100,85,60,90";
  } else if (type == 5 && bussType_ == 4) {
    headings = {"Part No", "Descriptoin", "Qty", "L.Rate", "Less", "Rate", "Amount", "Disc", "Tax"};
    widths = "100,200,80,80,50,80,85,60,90";
  } else if (type == 5 && bussType_ == 5) {
    headings = {"Part No", "Descriptoin", "Qty", "Rate", "Amount", "Disc", "Tax"};
    widths = "100,220,80,100,85,60,90";
  } else {
    headings = {"Make", "Product", "Pack", "Unit", "Qty", "Rate", "Amount", "Disc", "Scheme", "TAX"};
    widths = "100,200,60,60,80,100,85,60,60,90";
  }
  const int qtyColumn = type == 2 || type == 3 ? 3 : type == 4 ? 3 : type == 5 ? 2 : 4;
  if (hasDocument()) {
    for (std::uint32_t recno : pinv::findRows(lines, "unq", invunq_)) {
      lines.go(recno);
      const engine::Record l = lines.record();
      const std::string product = l.trimmed("f_mprd");
      const std::string category = l.trimmed("f_mstcat");
      // A line is left out when its product or tax category is missing from the masters, or when
      // its company, unit or pack has a code that is not found. Lines left out count neither in
      // the tab's number nor in the total quantity.
      if (masterField(session, "prd", product, "code").empty() ||
          masterField(session, "stc", category, "code").empty() ||
          !masterExists(session, "cmp", l.trimmed("f_mcmpny")) ||
          !masterExists(session, "ucmas", l.trimmed("f_ucmas")) ||
          !masterExists(session, "mpack", l.trimmed("f_mpack")))
        continue;
      const std::string hsn = masterField(session, "prd", product, "hsncode");
      // The name carries the first four digits of the HSN code: "Soap" with 34011190 becomes
      // "Soap(3401)". A product without a code shows as "**Soap()", and as the name is part of the
      // sort key, the stars bring it ahead of letters and digits within its make.
      std::string name = (hsn.empty() ? "**" : "") + masterField(session, "prd", product, "name") + "(" +
                         hsn.substr(0, std::min<std::size_t>(4, hsn.size())) + ")";
      const std::string make = masterField(session, "cmp", l.trimmed("f_mcmpny"), "name");
      const std::string pack = masterField(session, "mpack", l.trimmed("f_mpack"), "name");
      const std::string unit = masterField(session, "ucmas", l.trimmed("f_ucmas"), "name");
      const std::string tax = masterField(session, "stc", category, "name");
      const bool etop = masterField(session, "prd", product, "etop") == "T";
      // For a product marked `etop` the tax column shows the line's `eamt` instead of the name of
      // the tax category. Types 3, 4 and 5 are left out and show the name.
      const std::string taxCell = etop && (type == 2 || (type != 3 && type != 4 && type != 5))
                                      ? fixedWidth(l.number("eamt"), 12, 2)
                                      : tax;
      // Ordered by make, then name, then line key, so lines of the same product keep a fixed order
      // from one fill to the next.
      const std::string sort = make + "|" + name + "|" + l.trimmed("eunq");
      const std::string eunq = l.trimmed("eunq");
      const double qty = l.number("qty");
      if (type == 2) {
        rows.push_back({sort,
                        {name, pack, unit, q(qty), fixedWidth(l.number("unitwt"), 7, 2), q(l.number("weight")),
                         r5(l.number("rate")), a(l.number("amt")), a(l.number("tdisc")), a(l.number("sch")), taxCell},
                        eunq, std::abs(qty)});
      } else if (type == 3) {
        // The batch is cut to twelve characters for the column; the stored value is not touched.
        const std::string batch = l.trimmed("batch").substr(0, std::min<std::size_t>(12, l.trimmed("batch").size()));
        rows.push_back({sort,
                        {name, pack, batch, q(qty), q(l.number("qtyf")), unit, a(l.number("mrp")),
                         r5(l.number("rate")), a(l.number("amt")), a(l.number("tdisc")), a(l.number("sch")), tax},
                        eunq, std::abs(qty)});
      } else if (type == 4) {
        // A vehicle line gives one row for each of its detail rows, so three serials make three
        // rows with the same `eunq`. Each has its own quantity but repeats the rate and amount of
        // the whole line, so the amounts in this list must not be added up. A line without details
        // still gets one row, with its own quantity and blank numbers.
        bool anySerial = false;
        if (details != nullptr)
          for (std::uint32_t d : pinv::findRows(*details, "eunq", eunq)) {
            details->go(d);
            const std::string code = details->trimmed("f_mbatch");
            // Must follow the heading chosen above: the same setting decides between "PDI No" and
            // "Engine No".
            const std::string engine = g.PDIENABLE ? masterField(session, "BATCH", code, "pdino")
                                                   : masterField(session, "BATCH", code, "rsn");
            rows.push_back({sort + "|" + details->trimmed("erunq"),
                            {name, engine, masterField(session, "BATCH", code, "batch"), q(details->number("qty")),
                             r5(l.number("rate")), a(l.number("amt")), a(l.number("tdisc")), tax},
                            eunq, std::abs(details->number("qty"))});
            anySerial = true;
          }
        if (!anySerial)
          rows.push_back({sort,
                          {name, "", "", q(qty), r5(l.number("rate")), a(l.number("amt")), a(l.number("tdisc")), tax},
                          eunq, std::abs(qty)});
      } else if (type == 5 && (bussType_ == 4 || bussType_ == 5)) {
        const std::string part = masterField(session, "prd", product, "icode");
        // Business type 4 has two more columns, the labour rate and the `cdrate` under "Less", and
        // shows its rate with two decimals instead of five.
        if (bussType_ == 4)
          rows.push_back({sort,
                          {part, name, q(qty), a(l.number("lrate")), fixedWidth(l.number("cdrate"), 5, 2),
                           fixedWidth(l.number("rate"), 12, 2), a(l.number("amt")), a(l.number("tdisc")), tax},
                          eunq, std::abs(qty)});
        else
          rows.push_back({sort,
                          {part, name, q(qty), r5(l.number("rate")), a(l.number("amt")), a(l.number("tdisc")), tax},
                          eunq, std::abs(qty)});
      } else {
        // For a product rated by weight, the weight takes the place of the quantity both in the
        // column and in the total: 10 pieces weighing 25.5 count as 25.5.
        const bool byWeight = masterField(session, "prd", product, "rateon") == "2";
        rows.push_back({sort,
                        {make, (l.trimmed("ttype") == "W" ? "W-" : "") + name, pack, unit,
                         q(byWeight ? l.number("weight") : qty), r5(l.number("rate")), a(l.number("amt")),
                         a(l.number("tdisc")), a(l.number("sch")), taxCell},
                        eunq, std::abs(byWeight ? l.number("weight") : qty)});
      }
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.sort < y.sort; });
  std::vector<std::vector<std::string>> cells;
  Decimal total;  // the quantities summed on their digits
  for (const Row& row : rows) {
    cells.push_back(row.cells);
    // Keys and cells are added in the same pass over the sorted rows, which keeps row n of the
    // list and `lineKeys_[n]` on the same line. Sorting or filtering one without the other would
    // show the details of a wrong line.
    lineKeys_.push_back(row.eunq);
    total = total + Decimal::ofNumber(row.qty);
  }
  (void)qtyColumn;
  setList(lstitems, headings, widths, cells);
  const int at = pages->indexOf(pgitems);
  // The item page is not among the tabs in amount-wise books, and there is no caption to set then.
  // The number counts rows, so a vehicle line with three serials counts three times.
  if (at >= 0) pages->setTabText(at, QString::fromStdString("Item Info. (" + fixedWidth(rows.size(), 3) + ")"));
  txtitemtotal->setText(QString::fromStdString(fixedWidth(total.toNumber(), 12, qd)));
  if (!lineKeys_.empty()) lstitems->list1->setCurrentRowIndex(0);
  if (type == 4) {
    // The registration number of the first serial of the first line shown. It goes both to the
    // Find page and to the finance box, and is blank when the document has no serials.
    std::string reg;
    if (details != nullptr && !lineKeys_.empty()) {
      const auto d = pinv::findRows(*details, "eunq", lineKeys_.front());
      if (!d.empty()) {
        details->go(d.front());
        reg = masterField(session, "BATCH", details->trimmed("f_mbatch"), "pan");
      }
    }
    lblreg->setText(QString::fromStdString("Reg. No " + reg));
    financeBoxes["pan"]->setText(QString::fromStdString(reg));
  } else {
    lblreg->setText("");
  }
  cmdmultiple->setVisible(type == 4);
  // Called outright so that `eunq_` and the detail captions are also reset when the document has
  // no lines and no row can be selected.
  showLineInfo();
}

void invshow::showAmountLines() {
  Session& session = shell_.session;
  std::vector<std::vector<std::string>> rows;
  // The two layouts differ in more than headings: the reverse one starts with the line's own
  // description and HSN code, the other ends with the schedule of the group. The choice of cells
  // and the choice of headings at the end must test the same flag.
  const bool reverse = ctx_.revbook || ctx_.book.retbus;
  engine::Table& lines = pinv::requiredTable(session, ctx_.invfll);
  auto a = [](double v) { return fixedWidth(v, 12, 2); };
  if (hasDocument()) {
    std::vector<std::pair<std::string, std::vector<std::string>>> sorted;
    for (std::uint32_t recno : pinv::findRows(lines, "unq", invunq_)) {
      lines.go(recno);
      const engine::Record l = lines.record();
      const std::string tax = masterField(session, "stc", l.trimmed("f_mstcat"), "name");
      // A line whose tax category is not in the master is left out of this list.
      if (tax.empty()) continue;
      // Value is the amount less the discount: 1000.00 with 50.00 off shows 950.00. The tax comes
      // from the stored line and is not worked out again here.
      const double amt = l.number("amt"), disc = l.number("tdiscamt");
      if (reverse)
        sorted.push_back({l.trimmed("eunq"),
                          {l.trimmed("desa"), l.trimmed("hsncode"), tax, fixedWidth(l.number("strate"), 5, 2), a(amt),
                           a(disc), a(amt - disc), a(l.number("lstamt"))}});
      else
        sorted.push_back({l.trimmed("eunq"),
                          {tax, fixedWidth(l.number("strate"), 5, 2), a(amt), a(disc), a(amt - disc),
                           a(l.number("lstamt")), masterField(session, "grp", l.trimmed("f_mgrp"), "schname"),
                           masterField(session, "grp", l.trimmed("f_mgrp"), "schno")}});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& s : sorted) rows.push_back(std::move(s.second));
  }
  if (reverse)
    setList(lstamount, {"Description", "HSN/SAC", "GST Type", "GST Rate", "Amout", "Discount", "Value", "GST"},
            "200,80,120,60,85,85,85,85", rows);
  else
    setList(lstamount, {"Tax Category", "Rate", "Amout", "Discount", "Value", "Tax", "Schedule Name", "No"},
            "150,60,85,85,85,85,150,50", rows);
}

void invshow::showHsn() {
  Session& session = shell_.session;
  std::vector<std::vector<std::string>> rows;
  // Null for kinds without an HSN summary and when the table is not there. The list then still
  // gets its headings, with no rows, which also clears what an earlier document left.
  engine::Table* hsn = ctx_.hasHsnSummary() ? pinv::optionalTable(session, ctx_.InvFlhH) : nullptr;
  if (hsn != nullptr && hasDocument()) {
    std::vector<std::pair<std::string, std::vector<std::string>>> sorted;
    for (std::uint32_t r : pinv::findRows(*hsn, "unq", invunq_)) {
      hsn->go(r);
      sorted.push_back({hsn->trimmed("hsncode"),
                        {hsn->trimmed("desc"), hsn->trimmed("hsncode"), fixedWidth(hsn->number("qty"), 12, 3),
                         fixedWidth(hsn->number("strate"), 6, 2), amount(hsn->number("sgstamt")),
                         amount(hsn->number("cgstamt")), amount(hsn->number("igstamt"))}});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& s : sorted) rows.push_back(std::move(s.second));
  }
  setList(lsthsn, {"Description", "HSN/SAC", "Qty", "GST Rate", "SGST", "CGST", "IGST"}, "200,90,80,60,85,85,85",
          rows);
}

void invshow::showTaxList() {
  Session& session = shell_.session;
  std::vector<std::vector<std::string>> rows;
  Amount sgst, cgst, igst;
  engine::Table* summary = pinv::optionalTable(session, ctx_.invflh2);
  // The summary keeps the taxable value under different names, `tpur` for purchase books and
  // `tsale` for the others.
  const bool purchase = ctx_.bkcode21.starts_with("P");
  if (summary != nullptr && hasDocument()) {
    std::vector<std::pair<std::string, std::vector<std::string>>> sorted;
    for (std::uint32_t r : pinv::findRows(*summary, "unq", invunq_)) {
      summary->go(r);
      const std::string name = masterField(session, "stc", summary->trimmed("f_mstcat"), "name");
      sorted.push_back({name,
                        {name, amount(summary->number(purchase ? "tpur" : "tsale")), amount(summary->number("lstamt"))}});
      // The sums are taken from the stored text rather than from floating-point numbers, so paise
      // are not lost in adding. Unlike the amount-wise list, a row whose tax category is unknown
      // still counts here and is listed with a blank name.
      sgst += Amount::ofStored(summary->text("sgstamt"));
      cgst += Amount::ofStored(summary->text("cgstamt"));
      igst += Amount::ofStored(summary->text("igstamt"));
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& s : sorted) rows.push_back(std::move(s.second));
  }
  setList(lsttax, {"Tax", "Value", "Tax Amt"}, "150,90,90", rows);
  // Always written, so a document without tax rows shows 0.00 in place of the previous figures.
  // `shownDocument` reads these boxes back for the log.
  txtsgst->setText(QString::fromStdString(amount(sgst.toNumber())));
  txtcgst->setText(QString::fromStdString(amount(cgst.toNumber())));
  txtigst->setText(QString::fromStdString(amount(igst.toNumber())));
}

void invshow::showLineInfo() {
  // Takes the selected row to its line key and shows that line's scheme, discount and, for some
  // kinds, call or rate details. No selection, or a row beyond the keys, leaves `eunq_` blank, and
  // the captions go back to their plain wording.
  const int row = lstitems->list1->currentRowIndex();
  eunq_ = row >= 0 && row < static_cast<int>(lineKeys_.size()) ? lineKeys_[static_cast<std::size_t>(row)] : "";
  std::string sch = "Scheme Type & Amount", disc = "Discount Type & Amount", call, dp;
  if (!eunq_.empty()) {
    engine::Table& lines = pinv::requiredTable(shell_.session, ctx_.invfll);
    const auto rows = pinv::findRows(lines, "eunq", eunq_);
    if (!rows.empty()) {
      lines.go(rows.front());
      sch += "  " + typeWord(lines.number("schtype")) + " " + TN(lines.number("sch"), 12, 2);
      disc += "  " + typeWord(lines.number("tdisctype")) + " " + TN(lines.number("tdisc"), 12, 2);
      // Call number and date are kept for the service business only, on its invoices, challans and
      // job cards. For other documents the caption is set to blank, which removes what the
      // previous line showed.
      const bool service = bussType_ == 5 && ctx_.bkType == 5 &&
                           (ctx_.kind == DocumentKind::SLI || ctx_.kind == DocumentKind::SIP ||
                            ctx_.kind == DocumentKind::SJC);
      if (service) call = "Call No. " + lines.trimmed("callno") + "  Call Date " + c8toc(lines.trimmed("calldate"));
      if (ctx_.kind == DocumentKind::SIP && bussType_ == 4 && ctx_.bkType == 4)
        dp = "DP Rate " + TN(lines.number("sprice"), 14, 2);
    }
  }
  lblsch->setText(QString::fromStdString(sch));
  lbldisc->setText(QString::fromStdString(disc));
  lblcall->setText(QString::fromStdString(call));
  lbldprate->setText(QString::fromStdString(dp));
}

void invshow::showSerials() {
  // Run when the serial list gets the focus, not on each move through the lines, so the lookups in
  // the batch table are made only when someone looks. It depends on `eunq_`, which `showLineInfo`
  // must have set before.
  Session& session = shell_.session;
  std::vector<std::vector<std::string>> rows;
  engine::Table* details = pinv::optionalTable(session, ctx_.invflld);
  if (details != nullptr && !eunq_.empty()) {
    std::vector<std::pair<std::string, std::vector<std::string>>> sorted;
    for (std::uint32_t d : pinv::findRows(*details, "eunq", eunq_)) {
      details->go(d);
      const std::string code = details->trimmed("f_mbatch");
      const std::string serial = masterField(session, "BATCH", code, "batch");
      // Ordered by serial number, with the detail's own key behind it to settle equal serials.
      sorted.push_back({serial + "|" + details->trimmed("erunq"),
                        {serial, masterField(session, "BATCH", code, "rsn"), fixedWidth(details->number("qty"), 5)}});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& s : sorted) rows.push_back(std::move(s.second));
  }
  const std::string word = shell_.company.LBL_SERIAL.empty() ? "Serial" : shell_.company.LBL_SERIAL;
  lstserial->title = word + " Detail";
  setList(lstserial, {word, "REF. NO", "QTY"}, "140,140,60", rows);
}

// ---- moves and finds

void invshow::moveTo(std::size_t index) {
  // The one way by which moves and finds change the place. An index past the end becomes the last
  // document: in a list of five, Next on index 4 asks for 5 and stays at 4, filling the screen
  // again. An empty list is left alone, since its size less one would wrap around.
  if (list_.empty()) return;
  pos_ = std::min(index, list_.size() - 1);
  valfill();
}
void invshow::first() { moveTo(0); }
void invshow::last() { moveTo(list_.empty() ? 0 : list_.size() - 1); }
// The place before is worked out by a helper rather than as `pos_ - 1`: below zero that would
// become a huge index here, which `moveTo` would take to the last document.
void invshow::prev() { moveTo(browser_parts::previousPlace(pos_, list_.size())); }
void invshow::next() { moveTo(pos_ + 1); }

void invshow::ewayBillDetails() {
  if (!hasDocument() || !ctx_.hasConsignee()) return;
  ConsigneeHandover h;
  h.unq21 = invunq_;
  h.bkcode21 = ctx_.bkcode21;
  // The kind code is derived from the kind itself instead of being copied from the context's
  // `bksub`.
  h.bksub = std::string(pinv::kindCode(ctx_.kind));
  h.menuid = ctx_.menuid1;
  openinvshowadd_ewaybill_proc(shell_, h);
}

void invshow::listUnposted() {
  // These are places in `list_` as it stands now, so they are used before anything reads the list
  // again.
  const std::vector<std::size_t> unposted = pinv::unpostedDocuments(ctx_, list_);
  if (unposted.empty()) {
    shell_.session.ui().message("Every Document is Posted", "ORV::Info", MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  std::string numbers;
  for (std::size_t i : unposted) {
    const std::string n = trimmed(list_[i].number);
    // A document without a number is named by its key, so that each unposted one appears in the
    // message.
    numbers += (numbers.empty() ? "" : ", ") + (n.empty() ? list_[i].unq : n);
  }
  shell_.session.ui().message("Not Posted to Accounts: " + numbers, "ORV:Alert", MsgIcon::Exclamation,
                              MsgButtons::Ok);
  // After the message the browser stands on the first unposted document, ready to be corrected.
  moveTo(unposted.front());
}

bool invshow::findDate() {
  const auto at = browser_parts::foundOrSaid(
      shell_.session, pinv::findByDate(list_, browser_parts::dateText(txtfinddate)), "Date Not Found");
  // Without a match the document on the screen stays. The result tells the caller whether the
  // browser moved.
  if (at) moveTo(*at);
  return at.has_value();
}

bool invshow::findNumber() {
  const auto at = browser_parts::foundOrSaid(
      shell_.session, pinv::findByNumber(list_, ctx_.kind, txtfindno->text().toStdString()), "Invoice Not Found");
  if (at) moveTo(*at);
  return at.has_value();
}

// ---- add, edit, delete

bool invshow::notAvailable(bool available) {
  // Despite its name it returns true when the screen is available and false after telling the user
  // that it is not, so callers go on when it answers true.
  if (!available) shell_.session.ui().message(kNotAvailable, "ORV", MsgIcon::Information, MsgButtons::Ok);
  return available;
}

void invshow::reload(std::optional<std::string> show) {
  // The order counts: the place is looked up in the list just read, and the voucher list is
  // renewed before `valfill` selects the shown document in it. The old `pos_` means nothing once
  // documents have come or gone.
  list_ = pinv::documentList(shell_.session, ctx_);
  pos_ = browser_parts::placeOf(list_, show.value_or(""));
  cmbvouchers->setSourcetype(3);
  valfill();
}

void invshow::add() {
  if (!pinv::mayDo(shell_.session, ctx_, pinv::BrowserAction::Add)) return;
  auto& open = documentScreens(shell_.session).invshowadd;
  if (!notAvailable(static_cast<bool>(open))) return;
  EntryHandOver h;
  // There is no key yet, so dots fill its place; `addmode21` is what tells the entry screen that
  // this is a new document.
  h.unq21 = "......";
  h.addmode21 = true;
  shell_.menu.bkcode21 = ctx_.bkcode21;
  shell_.menu.menuid1 = ctx_.menuid1;
  open(shell_, ctx_, h);
  // Set again after the entry screen, which shares the menu state and may have left another book
  // in it.
  shell_.menu.bkcode21 = ctx_.bkcode21;
  reload(std::nullopt);
}

pinv::ShownDocument invshow::shownDocument() const {
  // Gathers the figures for the log from the boxes, so it describes what the screen shows at that
  // moment. `edit` therefore calls it once before the entry screen opens and once after the
  // reload.
  pinv::ShownDocument s;
  s.bookName = ctx_.book.name;
  s.numberCaption = lblbillno->text() == "PO NO" && !lblbillno->isHidden() ? "PO NO" : "Invoice No.";
  s.number = txtbn->text().toStdString();
  s.party = txtparty->text().toStdString();
  // Asked from the stored header instead of from the label, and only for sales invoices and
  // purchases; for other kinds the member keeps its default.
  if (ctx_.kind == DocumentKind::SLI || ctx_.kind == DocumentKind::PUR) s.outOfState = [&] {
      engine::Table* h = pinv::optionalTable(shell_.session, ctx_.invflh);
      if (h == nullptr) return false;
      const auto r = pinv::findRows(*h, "unq", invunq_);
      if (r.empty()) return false;
      h->go(r.front());
      return h->logical("outofst");
    }();
  // A blank box reads as 0, since `atof` gives 0 for text without a number.
  auto n = [](const controls::txt* t) { return std::atof(t->text().toStdString().c_str()); };
  s.gross = n(txtamt);
  s.sgst = n(txtsgst);
  s.cgst = n(txtcgst);
  s.igst = n(txtigst);
  // Both choices pick one of the two member maps without copying it, so the iterator and the
  // `end()` it is compared with belong to the same map. A copy in either place would make the
  // comparison invalid.
  const auto it = (ctx_.bkcode21.starts_with("P") ? purchaseBoxes : salesBoxes).find("netamt");
  const auto& boxes = ctx_.bkcode21.starts_with("P") ? purchaseBoxes : salesBoxes;
  s.netamt = it != boxes.end() ? n(it->second) : 0;
  return s;
}

void invshow::edit() {
  if (!hasDocument()) return;
  // A copy, because the reload further down sets `invunq_` anew and the comparison after it needs
  // the key the edit began with.
  const std::string unq = invunq_;
  if (pinv::checkEdit(shell_.session, ctx_, unq) != pinv::CheckResult::Allowed) return;
  auto& open = documentScreens(shell_.session).invshowadd;
  if (!notAvailable(static_cast<bool>(open))) return;
  EntryHandOver h;
  h.unq21 = unq;
  h.ounq21 = unq;
  h.addmode21 = false;
  shell_.menu.bkcode21 = ctx_.bkcode21;
  shell_.menu.menuid1 = ctx_.menuid1;
  const std::string& user = shell_.company.uname.empty() ? shell_.company.usercd : shell_.company.uname;
  // Written before the entry screen opens, while the boxes still hold the old figures. An edit
  // that is given up therefore leaves this entry, followed by one with unchanged figures.
  pinv::writeTrnLog(shell_.session, ctx_.bkcode21, unq, ctx_.menuid1, "Edit",
                    pinv::editLogText(user, false, shownDocument()));
  open(shell_, ctx_, h);
  shell_.menu.bkcode21 = ctx_.bkcode21;
  // The browser goes to the document that `ounq21` names once the entry screen has closed. It was
  // set to the edited key before, so an entry screen that leaves it alone brings the same document
  // back.
  reload(h.ounq21);
  // The second log entry is written only when the edited document is on the screen again, as its
  // figures are read from the boxes and would otherwise belong to another document.
  if (invunq_ == unq)
    pinv::writeTrnLog(shell_.session, ctx_.bkcode21, unq, ctx_.menuid1, "Edit",
                      pinv::editLogText(user, true, shownDocument()));
}

void invshow::del() {
  if (!hasDocument()) return;
  Session& session = shell_.session;
  if (!pinv::mayDo(session, ctx_, pinv::BrowserAction::Delete)) return;
  shell_.menu.menuid1 = ctx_.menuid1;
  if (!session.ui().question("Are Sure to Delete Entry", "ORV:Report", false)) return;
  // Place, size and key are noted before the deletion, for choosing a neighbour out of the old
  // list afterwards. The list itself stays as it was until `reload`.
  const std::size_t at = pos_;
  const std::size_t size = list_.size();
  const std::string unq = invunq_;
  if (pinv::deleteDocument(session, ctx_, unq) != pinv::DeleteResult::Deleted) return;
  // Where to stand: the document after the deleted one, else the one before.
  std::optional<std::string> show;
  // In a list of five, deleting index 2 shows what was at 3, and deleting index 4 shows what was
  // at 3. When the only document is deleted, no key is passed on.
  if (at + 1 < size) show = list_[at + 1].unq;
  else if (at > 0) show = list_[at - 1].unq;
  shell_.menu.bkcode21 = ctx_.bkcode21;
  reload(show);
}

// ---- actions

void invshow::settle() {
  // `settleEnabled` comes from the last `valfill`, which sets it for challans and job cards.
  if (!settleEnabled || !hasDocument()) return;
  pinv::settle(shell_.session, ctx_, invunq_);
}

void invshow::toggleLink() {
  if (ctx_.kind != DocumentKind::SIP || !hasDocument()) return;
  const pinv::LinkResult r = pinv::toggleChallanLink(shell_.session, ctx_, invunq_);
  // Nothing was stored in these two cases, so the list need not be read again.
  if (r == pinv::LinkResult::Unchanged || r == pinv::LinkResult::Refused) return;
  // The key is kept and looked up in the new list, as the document's place may have changed with
  // the reading.
  const std::string unq = invunq_;
  list_ = pinv::documentList(shell_.session, ctx_);
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (list_[i].unq == unq) pos_ = i;
  valfill();
}

void invshow::switchTo(DocumentKind kind, const std::string& menuid, const std::string& locate) {
  pinv::DocumentContext c = pinv::routeDocument(shell_.session, kind, ctx_.bkcode21, menuid);
  // `menuid` and `locate` may refer to `ctx_.menuid1` and `invunq_`, as in the last call of
  // `convert`, and `loadcall` overwrites both. They have to be taken into `c` before that call.
  c.locateUnq21 = locate;
  loadcall(c);
  initcall();
  refreshBrowser();
}

void invshow::convert() {
  Session& session = shell_.session;
  DocumentScreens& screens = documentScreens(session);
  if (ctx_.kind == DocumentKind::SLI) {
    if (!notAvailable(static_cast<bool>(screens.invtosipmove))) return;
    shell_.menu.menuid1 = ctx_.menuid1;
    // When the screen answers false, the browser stays on the invoice.
    if (screens.invtosipmove(shell_, ctx_, invunq_)) {
      // The browser stands on the first challan the invoice billed.
      const std::string first = pinv::firstBilledChallan(session, ctx_, invunq_);
      // The challans are opened at the one found. Without one, ".." is too short to be a key, and
      // `refreshBrowser` then shows the last challan.
      switchTo(DocumentKind::SIP, "challan", first.empty() ? ".." : first);
    }
    return;
  }
  if (!hasDocument()) return;
  // The check comes before the screen is opened, so a challan that may not be converted ends here
  // with nothing changed.
  if (pinv::checkConversion(session, ctx_, invunq_) != pinv::CheckResult::Allowed) return;
  if (!notAvailable(static_cast<bool>(screens.duechallantoinvsingle))) return;
  shell_.menu.menuid1 = ctx_.menuid1;
  // Holds the key of the new invoice, or nothing when none was made; in that case the browser
  // stays as it is.
  const std::optional<std::string> made = screens.duechallantoinvsingle(shell_, ctx_, invunq_);
  if (made && shell_.company.SIP2INVMOV) {
    // The setting decides what follows a conversion. When on, the browser turns to the invoices at
    // the new one, and `edit` can open at once because `switchTo` has already set `invunq_`.
    switchTo(DocumentKind::SLI, "salinv", *made);
    edit();
  } else if (made) {
    // The challans again, this one now billed.
    switchTo(ctx_.kind, ctx_.menuid1, invunq_);
  }
}

void invshow::logView() {
  if (!hasDocument()) return;
  invshow_log viewer(shell_, ctx_.menuid1, ctx_.bkcode21, invunq_);
  runScreen(shell_.session, viewer, controls::ScreenSize::Fixed);
}

void invshow::contra() {
  if (!hasDocument()) return;
  // The check is given the document's key, so it can depend on the document and not only on the
  // user's rights.
  if (pinv::checkDocumentAction(shell_.session, ctx_, pinv::BrowserAction::Contra, invunq_) !=
      pinv::CheckResult::Allowed)
    return;
  auto& open = documentScreens(shell_.session).invshow_challan_rtoadd;
  if (notAvailable(static_cast<bool>(open))) open(shell_, ctx_, invunq_);
}

void invshow::multipleUpdate() {
  if (!pinv::mayDo(shell_.session, ctx_, pinv::BrowserAction::MultipleUpdate)) return;
  auto& open = documentScreens(shell_.session).invauto_rto_covernote;
  // This update works on the book rather than on one document, so it needs no document on the
  // screen. The menu is set to this browser's book before the other screen opens.
  shell_.menu.bkcode21 = ctx_.bkcode21;
  if (notAvailable(static_cast<bool>(open))) open(shell_, ctx_);
}

void invshow::cashRecDue() {
  if (!pinv::mayDo(shell_.session, ctx_, pinv::BrowserAction::CashRecDue)) return;
  auto& open = documentScreens(shell_.session).invcash_recpay;
  shell_.menu.bkcode21 = ctx_.bkcode21;
  if (notAvailable(static_cast<bool>(open))) open(shell_, ctx_);
}

void invshow::partySearch() {
  if (list_.empty()) return;
  auto& open = documentScreens(shell_.session).invpartysearch;
  if (!notAvailable(static_cast<bool>(open))) return;
  PartySearchHandover handover;
  // The document now on the screen goes along with the rows to choose from.
  handover.unq21 = invunq_;
  // The rows of the List of Vouchers: the party's name is the account's,
  // and a document whose party is not in the account master is not there.
  for (const auto& d : list_) {
    const std::string party = masterField(shell_.session, "mas", d.party, "name");
    if (party.empty()) continue;
    handover.vouchers.push_back({orv::Date::fromStored(d.voucherDate).display(), d.bn, d.psno, party, d.netamt, d.unq});
  }
  const std::string found = trimmed(open(shell_, ctx_, handover));
  // A key has six characters; anything shorter means that nothing was chosen, and the browser
  // stays where it is.
  if (found.size() > 5)
    for (std::size_t i = 0; i < list_.size(); ++i)
      if (list_[i].unq == found) moveTo(i);
}

void invshow::print() {
  if (!hasDocument()) return;
  auto& open = documentScreens(shell_.session).print;
  if (notAvailable(static_cast<bool>(open))) open(shell_, ctx_, invunq_);
}

void invshow::ledgerToggle() {
  // `isHidden` gives the box's own state, so the toggle also works while its page is not the one
  // in front. Opening fills the ledger again for the party of the document shown, whatever was
  // chosen before.
  const bool show = ledgerbox->isHidden();
  ledgerbox->setVisible(show);
  if (!show) return;
  browser_parts::accountList(cmbaccount, "cledacc", "250,150,100");
  engine::Table& h = pinv::requiredTable(shell_.session, ctx_.invflh);
  std::string party;
  if (hasDocument()) {
    const auto r = pinv::findRows(h, "unq", invunq_);
    if (!r.empty()) {
      h.go(r.front());
      party = h.trimmed("f_mas");
    }
  }
  cmbaccount->setSeleval(party);
  // The flag keeps the default period to the first opening, so dates typed later survive closing
  // and opening the box.
  browser_parts::ledgerPeriodOnce(ledgerPeriodSet_, shell_.company, txtledfrom, txtledto);
  // Called after the account and the period are set, since it reads both from the boxes.
  ledgerView();
  txtledfrom->setFocus();
}

void invshow::ledgerView() {
  const pinv::LedgerView v =
      pinv::accountLedger(shell_.session, cmbaccount->seleval(), shell_.session.globals().branchcode,
                          browser_parts::dateText(txtledfrom), browser_parts::dateText(txtledto));
  txtopening->setText(QString::fromStdString(pinv::balanceText(v.opening, 12)));
  txtclosing->setText(QString::fromStdString(pinv::balanceText(v.closing, 12)));
  // The sign decides the column: an amount of -250 shows as 250.00 under Debit, while 250 shows
  // under Credit, and a zero also goes to Credit. Balances lose their sign in the same way and get
  // "D" when below zero, otherwise "C".
  std::vector<std::vector<std::string>> rows;
  for (const auto& l : v.lines)
    rows.push_back({c8toc(l.date), l.desa, l.amt < 0 ? fixedWidth(-l.amt, 12, 2) : "",
                    l.amt >= 0 ? fixedWidth(l.amt, 12, 2) : "", fixedWidth(std::abs(l.bal), 12, 2),
                    l.bal >= 0 ? "C" : "D"});
  setList(lstledger, {"Date", "Partidulars", "Debit", "Credit", "Balance", "C/D"}, "75,250,95,95,100,20", rows);
}

void invshow::totalTranView() {
  // Stays blank without a document; the totals are then asked for with no party. It is read from
  // the stored header, not from the box, which holds only the name.
  std::string party;
  if (hasDocument()) {
    engine::Table& h = pinv::requiredTable(shell_.session, ctx_.invflh);
    const auto r = pinv::findRows(h, "unq", invunq_);
    if (!r.empty()) {
      h.go(r.front());
      party = h.trimmed("f_mas");
    }
  }
  const pinv::TotalTran t = pinv::totalTran(shell_.session, party, shell_.session.globals().branchcode);
  txtclbal->setText(QString::fromStdString(pinv::balanceText(t.partyBalance, 15)));
  std::vector<std::vector<std::string>> rows;
  for (const auto& c : t.categories)
    rows.push_back({c.name, pinv::balanceText(c.purchase, 15), pinv::balanceText(c.sale, 15)});
  setList(lsttran, {"Name", "Purchase", "Sale"}, "200,150,150", rows);
}

void invshow::lineInfoToggle() { lineinfo->setVisible(lineinfo->isHidden()); }

void invshow::exitScreen() {
  // The snapshot and its list go with the screen.
  reject();
}

// The boxes' setup buttons follow their boxes once the layout has placed
// them (they are placed when a box is first shown, before the layout of a
// maximised window settles).
void invshow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A timer of zero runs once the pending layout work is done, when the boxes have their final
  // places. Giving `this` as its context cancels it if the dialog is gone by then.
  QTimer::singleShot(0, this, [this] {
    for (controls::txt* t : findChildren<controls::txt*>())
      if (t->isVisible()) t->setupButton()->placeAgainst(t);
  });
}

// ---- keys

void invshow::keyPressEvent(QKeyEvent* event) {
  // The browser's keys end here even when the button they stand for is disabled, so they do not go
  // on to the dialog. F11 has two uses: alone it settles, with Ctrl it changes the link of a
  // challan.
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_F2: if (cmdadd->isEnabled()) add(); return;
    case Qt::Key_F3: if (cmdedit->isEnabled()) edit(); return;
    case Qt::Key_F4: if (cmddel->isEnabled()) del(); return;
    case Qt::Key_PageUp: prev(); return;
    case Qt::Key_PageDown: next(); return;
    case Qt::Key_F11: if (ctrl) toggleLink(); else settle(); return;
    case Qt::Key_F12: partySearch(); return;
    case Qt::Key_Escape: exitScreen(); return;
    default: QDialog::keyPressEvent(event);
  }
}

bool invshow::eventFilter(QObject* watched, QEvent* event) {
  // The focus events are only observed and still reach the list. Leaving it empties the rows, so
  // serials of one line do not stay beside another.
  if (watched == lstserial->list1) {
    if (event->type() == QEvent::FocusIn) showSerials();
    else if (event->type() == QEvent::FocusOut) setList(lstserial, {"Serial", "REF. NO", "QTY"}, "140,140,60", {});
  }
  if (browser_parts::browserKey(this, watched, event,
                                {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_F11,
                                 Qt::Key_F12},
                                [this](QKeyEvent* key) { keyPressEvent(key); }))
    return true;
  return QDialog::eventFilter(watched, event);
}

// ---- opening from the menus

void openinvshow(Shell& shell, const pinv::DocumentContext& context) {
  // The browser lives on the stack, so this works only because `runScreen` returns after the
  // screen has been closed.
  invshow screen(shell, context);
  runScreen(shell.session, screen);
}

void openinvshowFromMenu(Shell& shell) {
  const auto kind = pinv::kindFromCode(shell.menu.bksub);
  // An unknown kind in the menu state is an error of the program, not of the user, so it is thrown
  // instead of shown as a message.
  if (!kind) throw std::logic_error("invshow: no document kind \"" + shell.menu.bksub + "\"");
  pinv::DocumentContext c = pinv::routeDocument(shell.session, *kind, shell.menu.bkcode21, shell.menu.menuid1);
  // The menu can name a document to open at; `refreshBrowser` decides by its length whether it is
  // a key.
  c.locateUnq21 = shell.menu.locateunq21;
  openinvshow(shell, c);
}

void runScreen(Session& session, QDialog& screen, controls::ScreenSize size) {
  // When the session holds a runner of its own, it takes the place of the usual opening and does
  // not receive `size`. Screens opened through here can thus be driven without showing them in the
  // normal way.
  masters::ModalScreens& modal = session.part<masters::ModalScreens>();
  if (modal.run)
    modal.run(screen);
  else
    controls::openScreen(screen, size);
}

void registerDocumentScreens(Session& session) {
  // Fills the slots the browser calls. It has to run before a browser uses them, because an empty
  // slot makes `notAvailable` show its message and the action end there.
  DocumentScreens& screens = documentScreens(session);
  screens.invshow = &openinvshow;
  screens.duechallantoinv = &openduechallantoinv;
  screens.duechallantoinvsingle = &openduechallantoinvsingle;
  screens.invtosipmove = &openinvtosipmove;
  screens.invshow_challan_rtoadd = &openinvshow_challan_rtoadd;
  screens.invauto_rto_covernote = &openinvauto_rto_covernote;
  screens.salecerti = [](Shell& shell, const pinv::DocumentContext& c, const std::string& unq21) {
    (void)programs::print::printSaleCertificate(shell.session, c, unq21);
  };
  // Print of a sales-side document: the invoice printing screen on the
  // browser's own family.
  screens.print = [](Shell& shell, const pinv::DocumentContext& c, const std::string& unq21) {
    InvoicePrintHandover h;
    h.bkcode21 = c.bkcode21;
    h.unq21 = unq21;
    h.bksub21 = c.bksub;
    // The tables go by position: header, lines, line details, tax summary. They come from the
    // browser's own context, so the print reads the same tables as the screen.
    h.family = {c.invflh, c.invfll, c.invflld, c.invflh2};
    h.layoutVariant = shell.company.layoutVariant();  // read with the settings at opening
    programs::print::DispatchInput in;
    in.layoutVariant = h.layoutVariant;
    in.bookCode = c.bkcode21;
    // The number is tested before the cast, so a book type outside 1 to 5 becomes `None` rather
    // than a value the enumeration does not have.
    in.bookType = c.bkType >= 1 && c.bkType <= 5 ? static_cast<programs::print::BookType>(c.bkType)
                                                 : programs::print::BookType::None;
    in.INVINEXCL = shell.company.INVINEXCL;
    in.instsrno1 = shell.company.instsrno1;
    printFromBrowser(shell, h, in);
  };
}

}  // namespace orv::forms::inv

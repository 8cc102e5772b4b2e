/*
 * Shows the stored memos of one service book one at a time and starts their find, add, edit,
 * delete and print actions. Everything turns on a memo list (list_) and a place in it (pos_):
 * moves, finds and the voucher list change pos_, and valfill then reads that memo's header, party,
 * lines and total from the tables. With no memo to show, pos_ is not below the list size and the
 * key unq_ is blank. Add, edit and delete read the list again and work out pos_ afresh before
 * valfill runs, since old positions no longer hold. The ledger page stands apart and takes only
 * its first account from the memo shown.
 */
#include "forms/inv/srvinvshow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <stdexcept>

#include "data/company_globals.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/text.h"
#include "forms/inv/browser_parts.h"
#include "forms/inv/document_screens.h"
#include "lib/date.h"
#include "lib/number_format.h"
#include "programs/accounts/ledger.h"
#include "programs/inv/document_rows.h"
#include "programs/service/memo_delete.h"
#include "programs/service/memo_print.h"

namespace orv::forms::inv {

namespace pinv = programs::inv;
namespace ps = programs::service;
namespace pa = programs::accounts;
using browser_parts::button;
using browser_parts::dateText;
using browser_parts::label;
using browser_parts::shownBox;

namespace {

using engine::trimmed;

// Looks up one field of a master record by its code. A missing table, an unknown field, a blank
// code or a code without a record all give a blank, so the callers can put the result straight
// into a box. When several rows carry the code, the first one counts.
std::string masterField(Session& session, std::string_view alias, std::string_view code, std::string_view field) {
  engine::Table* t = pinv::optionalTable(session, alias);
  if (t == nullptr || !t->hasField(field) || trimmed(code).empty()) return {};
  const auto rows = pinv::findRows(*t, "code", code);
  if (rows.empty()) return {};
  // This moves the record position of the session's table, so a caller must not count on the
  // position it had before.
  t->go(rows.front());
  return trimmed(t->text(field));
}

void set(controls::txt* t, const std::string& v) { t->setText(QString::fromStdString(v)); }

// Used by build for the empty list and by showSerials for the filled one. The width text
// "120,120,60" in both places has one entry for each heading.
const char* kSerialHeadings[] = {"ESN/MDN/IMEI", "SERIAL NO", "QTY"};

}  // namespace

// The order of the body matters: build creates the controls that refreshBrowser fills, and list_
// must be read before refreshBrowser because that derives pos_ from its size.
srvinvshow::srvinvshow(Shell& shell, const pinv::DocumentContext& context, QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      screenctx_(shell.session, shell.company, "SRVINVSHOW.SCX"),
      ctx_(context),
      layout_(ps::memoBrowserLayout(context.kind)) {
  setObjectName("srvinvshow");
  screenctx_.attach(this);
  setModal(true);
  // No title bar: the browser is left by Exit (or Esc).
  setWindowFlag(Qt::FramelessWindowHint);
  // The menu fields belong to the whole shell and not to this screen, so add and edit set them
  // again before they open the entry screen.
  shell_.menu.bkcode21 = ctx_.bkcode21;
  shell_.menu.bksub = ctx_.bksub;
  build();
  list_ = ps::memoList(shell_.session, ctx_);
  refreshBrowser();
}

srvinvshow::~srvinvshow() = default;

// Creates every control once, whatever the book. What a book does not use is hidden and not left
// out, so the public control pointers are valid for all books.
void srvinvshow::build() {
  lblfamily = label(this, "lblfamily", "");
  lblbook = label(this, "lblbook", "");
  QFont big = lblbook->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  lblfamily->setFont(big);
  lblbook->setFont(big);
  auto* top = new QHBoxLayout;
  top->addWidget(lblfamily);
  top->addStretch(1);
  top->addWidget(lblbook);
  top->addStretch(1);

  // ---- Invoice Header
  auto* head = new QGroupBox("Invoice Header", this);
  head->setObjectName("pgheader");
  auto* hg = new QGridLayout(head);
  hg->setContentsMargins(4, 2, 4, 2);
  hg->setVerticalSpacing(2);
  txtdate = shownBox(head, "txtdate", 90);
  txtbn = shownBox(head, "txtbn", 90);
  txtparty = shownBox(head, "txtparty", 240);
  txtaddr = shownBox(head, "txtaddr", 240);
  txtagent = shownBox(head, "txtagent", 160);
  lblpsno = label(head, "lblpsno", "Challan No.");
  txtpsno = shownBox(head, "txtpsno", 100);
  lblpsdt = label(head, "lblpsdt", "Challan Dt");
  txtpsdt = shownBox(head, "txtpsdt", 90);
  hg->addWidget(label(head, "lbldate", "Date"), 0, 0);
  hg->addWidget(txtdate, 0, 1);
  hg->addWidget(label(head, "lblbn", layout_.numberCaption.c_str()), 0, 2);
  hg->addWidget(txtbn, 0, 3);
  hg->addWidget(label(head, "lblparty", "Party"), 0, 4);
  hg->addWidget(txtparty, 0, 5);
  hg->addWidget(txtaddr, 0, 6, 1, 2);
  hg->addWidget(label(head, "lblagent", "Agt/S.Man"), 1, 0);
  hg->addWidget(txtagent, 1, 1, 1, 3);
  hg->addWidget(lblpsno, 1, 4);
  hg->addWidget(txtpsno, 1, 5);
  hg->addWidget(lblpsdt, 1, 6);
  hg->addWidget(txtpsdt, 1, 7);
  hg->setColumnStretch(5, 1);
  hg->setColumnStretch(6, 1);
  // Captions and boxes are hidden together. valfill tests the same layout_.challan before it fills
  // the two boxes.
  for (QWidget* w : std::initializer_list<QWidget*>{lblpsno, txtpsno, lblpsdt, txtpsdt}) w->setVisible(layout_.challan);

  // ---- Item Information and Find
  pages = new QTabWidget(this);
  pages->setObjectName("pages");
  pgitems = new QWidget(pages);
  pgitems->setObjectName("pgitems");
  lstitems = new controls::clist(pgitems, "lstitems");
  lstitems->title = "Item Details";
  // lines_.total covers the whole memo, so moving the highlight writes the same figure again; only
  // the serial rows depend on the highlighted line.
  lstitems->InteractiveChange = [this] {
    txttotal->setText(QString::fromStdString(fixedWidth(lines_.total.rounded(0).toNumber(), 5)));
  };
  txttotal = shownBox(pgitems, "txttotal", 80);
  auto* itemsLayout = new QVBoxLayout(pgitems);
  itemsLayout->setContentsMargins(2, 2, 2, 2);
  itemsLayout->addWidget(lstitems, 1);
  auto* totalRow = new QHBoxLayout;
  totalRow->addStretch(1);
  totalRow->addWidget(label(pgitems, "lbltotal", "Total"));
  totalRow->addWidget(txttotal);
  itemsLayout->addLayout(totalRow);
  pages->addTab(pgitems, "Item Information");

  pgfind = new QWidget(pages);
  pgfind->setObjectName("pgfind");
  auto* find = new QGridLayout(pgfind);
  txtfinddate = new controls::txt(pgfind, "txtfinddate", controls::txt::Kind::Date);
  // Without the date check a search may name a day outside the company's year, which the list can
  // hold.
  txtfinddate->datecheck = false;
  txtfindno = new controls::txt(pgfind, "txtfindno");
  // valfill leaves the shown memo's number in this box; emptying it here lets a new number be
  // typed without deleting the old one first.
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
  // The ledger page comes ready made from the shared browser parts. Its controls are copied into
  // this class's own pointers, through which ledgerToggle and ledgerView reach them.
  const browser_parts::LedgerPage ledger =
      browser_parts::ledgerPage(sidepages, {"3", "&View", 220, 5, 2, true, Qt::AlignLeft});
  pgledger = ledger.page;
  cmdledger = ledger.toggle;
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
  txtremark = shownBox(foot, "txtremark", 260);
  txtremarkb = shownBox(foot, "txtremarkb", 260);
  lstserial = new controls::clist(foot, "lstserial");
  lstserial->title = "ESN/IMEI/MDN DETAIL";
  controls::fillTextRows(lstserial, {kSerialHeadings[0], kSerialHeadings[1], kSerialHeadings[2]}, "120,120,60", {});
  // The focus of the inner list decides whether serial rows are shown, so the filter watches list1
  // and not the control around it.
  lstserial->list1->installEventFilter(this);
  auto* fl = new QHBoxLayout(foot);
  fl->setContentsMargins(4, 2, 4, 2);
  auto* remarks = new QVBoxLayout;
  remarks->addWidget(label(foot, "lblremark", "Remark"));
  remarks->addWidget(txtremark);
  remarks->addWidget(txtremarkb);
  remarks->addStretch(1);
  fl->addLayout(remarks, 1);
  fl->addWidget(lstserial, 1);

  // ---- buttons ("Controls ")
  cmdadd = button(this, "cmdadd", "&Add (F2)");
  cmdedit = button(this, "cmdedit", "&Edit (F3)");
  cmddel = button(this, "cmddel", "&Del (F4)");
  cmdfirst = button(this, "cmdfirst", "&First");
  cmdlast = button(this, "cmdlast", "&Last");
  cmdprev = button(this, "cmdprev", "Pre&v. (Pg.Up)");
  cmdnext = button(this, "cmdnext", "&Next (Pg.Dn)");
  cmdprint = button(this, "cmdprint", "&Print");
  cmdexit = button(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  for (auto* b : {cmdadd, cmdedit, cmddel, cmdfirst, cmdlast, cmdprev, cmdnext, cmdprint, cmdexit})
    buttons->addWidget(b);

  // The item pages start with two thirds of the width and the side pages with one third;
  // ledgerToggle swaps these shares while the ledger is open.
  auto* middle = new QHBoxLayout;
  middle->addWidget(pages, 2);
  middle->addWidget(sidepages, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 16, 4);
  layout->setSpacing(4);
  // ledgerToggle finds the middle row as item 2 of this layout, counted from 0 (top, head,
  // middle). A row added above it must change that index too.
  layout->addLayout(top);
  layout->addWidget(head);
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

  // Must stay the last step: findChildren reaches only controls that exist by now, and one created
  // later would keep F2, F3, F4 and the page keys to itself.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// ---- opening and showing

void srvinvshow::refreshBrowser() {
  // The source function captures this copy and not the screen, so it can run at a later time
  // without touching the screen's members.
  const pinv::DocumentContext c = ctx_;
  cmbvouchers->source = [c](Session& s) {
    // The cursor has five fields but only four are shown, matching cols and the four widths below.
    // The fifth, code, carries the memo key that seleval hands to voucherChosen.
    auto out = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"shown", 'C', 20, 0},
                                                                           {"bn", 'C', 10, 0},
                                                                           {"party", 'C', 60, 0},
                                                                           {"netamt", 'C', 14, 0},
                                                                           {"code", 'C', 6, 0}});
    for (const ps::MemoVoucher& v : ps::memoVouchers(s, c))
      out->appendRecord({{"shown", engine::Value(c8toc(v.date))},
                         {"bn", engine::Value(v.bn)},
                         {"party", engine::Value(v.party)},
                         {"netamt", engine::Value(fixedWidth(v.netamt.toNumber(), 12, 2))},
                         {"code", engine::Value(v.unq)}});
    return out;
  };
  cmbvouchers->ialias = "srvhdrdisp";
  cmbvouchers->iorder = "shown";
  cmbvouchers->codevalue = "code";
  cmbvouchers->cols = 4;
  cmbvouchers->colwidth = "65,65,300,85";
  cmbvouchers->setSourcetype(3);
  txtpsdt->clear();
  lblfamily->setText(QString::fromStdString(layout_.heading1));
  lblbook->setText(QString::fromStdString(layout_.heading2));
  setWindowTitle(lblbook->text());
  // A list of 4 memos gives position 3, the last one. An empty list gives 0, which hasMemo rejects
  // because 0 is not below 0. list_ itself is not read again here.
  pos_ = list_.empty() ? 0 : list_.size() - 1;
  valfill();
}

// Fills the whole screen from pos_. It may be called with no memo: the key is then blank, no
// stored row is found and the boxes are emptied instead of keeping the former memo's values.
void srvinvshow::valfill() {
  Session& session = shell_.session;
  const bool any = hasMemo();
  // unq_ has to be set before the voucher list below. If selecting the entry calls voucherChosen,
  // that finds the key already shown and returns instead of starting another move.
  unq_ = any ? list_[pos_].unq : std::string();
  shell_.menu.bk1 = ctx_.bkcode21;
  if (any) cmbvouchers->setSeleval(unq_);

  // The header is read from the table by key each time and not taken from list_, so a change made
  // in the entry screen shows at once.
  const browser_parts::StoredHeader stored = browser_parts::storedHeader(session, ctx_, unq_);
  auto text = [&](const char* f) { return stored.text(f); };
  const std::string party = text("f_mas");
  set(txtdate, stored.date("date"));
  // The number is stored right-aligned; shown and searched without blanks.
  const std::string number(engine::trim(text("bn")));
  set(txtbn, number);
  set(txtparty, masterField(session, "mas", party, "name"));
  // Address and city are joined with " -": "Main Road" and "Pune" give "Main Road -Pune", and a
  // city alone gives " -Pune". Only when both are blank, or there is no stored header, does the
  // box stay empty.
  const std::string add1 = masterField(session, "mas", party, "add1");
  const std::string city = masterField(session, "mas", party, "city");
  set(txtaddr, stored.row && !(add1.empty() && city.empty()) ? add1 + " -" + city : "");
  set(txtagent, masterField(session, "agt", text("f_magt"), "name"));
  set(txtremark, text("remark"));
  set(txtremarkb, text("remarkb"));
  if (layout_.challan) {
    set(txtpsno, text("psno"));
    set(txtpsdt, stored.date("psdt"));
  }
  // The find boxes follow the memo shown, so a search starts from its date and number. Without a
  // stored header they keep what was typed last.
  if (stored.row) {
    txtfinddate->setValue(engine::Value::date(text("date")));
    set(txtfindno, number);
  }

  // lines_ is kept as a member because highlightedLine takes its keys from it, and the total box
  // and print take its total. Its rows and keys go by the same index, which ties a list row to its
  // stored line.
  lines_ = ps::memoLines(session, ctx_, unq_, static_cast<int>(shell_.company.BUSSTYPE),
                         static_cast<int>(shell_.company.QTYDECIMAL));
  controls::fillTextRows(lstitems, lines_.headings, lines_.widths, lines_.rows);
  if (!lines_.rows.empty()) lstitems->list1->setCurrentRowIndex(0);
  txttotal->setText(QString::fromStdString(fixedWidth(lines_.total.rounded(0).toNumber(), 5)));
  // Takes away serial rows that belonged to a line of the memo shown before.
  showSerials(false);
}

// Turns the highlighted row into the key of its line. No highlight (a negative row) or a row
// beyond the keys gives a blank key.
std::string srvinvshow::highlightedLine() const {
  const int row = lstitems->list1->currentRowIndex();
  return row >= 0 && row < static_cast<int>(lines_.keys.size()) ? lines_.keys[static_cast<std::size_t>(row)] : "";
}

// Reads the serial rows only while their list has the focus, and otherwise puts up an empty list.
// Moving through memos and lines therefore costs no serial lookup.
void srvinvshow::showSerials(bool focused) {
  const auto rows = focused ? ps::memoSerials(shell_.session, ctx_, highlightedLine())
                            : std::vector<std::vector<std::string>>{};
  controls::fillTextRows(lstserial, {kSerialHeadings[0], kSerialHeadings[1], kSerialHeadings[2]}, "120,120,60", rows);
}

// ---- moves and finds

void srvinvshow::moveTo(std::size_t index) {
  if (list_.empty()) return;
  // Stops at the last memo: with 5 memos, next from position 4 asks for 5 and gets 4. It also
  // brings next back from the place past the end that edit and del can leave: with 3 memos and
  // pos_ 3 it asks for 4 and gets 2.
  pos_ = std::min(index, list_.size() - 1);
  valfill();
}
void srvinvshow::first() { moveTo(0); }
void srvinvshow::last() { moveTo(list_.empty() ? 0 : list_.size() - 1); }
void srvinvshow::prev() { moveTo(browser_parts::previousPlace(pos_, list_.size())); }
void srvinvshow::next() { moveTo(pos_ + 1); }

// Searches the list already in memory. When nothing matches, the message is given, the memo shown
// stays and the result is false.
bool srvinvshow::findDate() {
  const auto at =
      browser_parts::foundOrSaid(shell_.session, pinv::findByDate(list_, dateText(txtfinddate)), "Date Not Found");
  if (at) moveTo(*at);
  return at.has_value();
}

// The kind goes along with the typed text because the search by number depends on the book. A
// failed search leaves the shown memo alone, as in findDate.
bool srvinvshow::findNumber() {
  const auto at = browser_parts::foundOrSaid(
      shell_.session, pinv::findByNumber(list_, ctx_.kind, txtfindno->text().toStdString()), "Invoice Not Found");
  if (at) moveTo(*at);
  return at.has_value();
}

// Moves to the memo picked in the voucher list. The blank key and the key already shown are
// dropped first, so a selection made by valfill itself does not lead back into valfill. A key that
// is not in list_ changes nothing.
void srvinvshow::voucherChosen() {
  const std::string unq = trimmed(cmbvouchers->seleval());
  if (unq.empty() || unq == unq_) return;
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (list_[i].unq == unq) {
      moveTo(i);
      return;
    }
}

// ---- add, edit, delete, print

void srvinvshow::reload(const std::string& show) {
  list_ = ps::memoList(shell_.session, ctx_);
  pos_ = browser_parts::placeOf(list_, show);
  cmbvouchers->setSourcetype(3);
  valfill();
}

// The right is checked before the entry screen is looked for, so a user without it does not reach
// the message about the missing option.
void srvinvshow::add() {
  if (!pinv::mayDo(shell_.session, ctx_, pinv::BrowserAction::Add)) return;
  auto& open = memoScreens(shell_.session).srvinvshowadd;
  if (!open) {
    shell_.session.ui().message(kNotAvailable, "ORV", MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  shell_.menu.bkcode21 = ctx_.bkcode21;
  shell_.menu.bksub = ctx_.bksub;
  // The entry screen calls the function handed over as it closes, while this call is still
  // running. That refresh still works on the old list_; reload below then replaces it.
  open(shell_, ctx_, MemoHandOver{"......", true, true, [this] { refreshBrowser(); }});
  // The last memo in date and number order, which need not be the one added.
  reload("");
}

void srvinvshow::edit() {
  if (!hasMemo()) return;
  if (!pinv::mayDo(shell_.session, ctx_, pinv::BrowserAction::Edit)) return;
  auto& open = memoScreens(shell_.session).srvinvshowadd;
  if (!open) {
    shell_.session.ui().message(kNotAvailable, "ORV", MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  // A copy is needed: the refresh run by the closing entry screen shows the last memo and so
  // overwrites unq_ before this method looks for the edited one.
  const std::string unq = unq_;
  shell_.menu.bkcode21 = ctx_.bkcode21;
  shell_.menu.bksub = ctx_.bksub;
  open(shell_, ctx_, MemoHandOver{unq, false, true, [this] { refreshBrowser(); }});
  list_ = ps::memoList(shell_.session, ctx_);
  // The edited memo; when the entry removed it (left without lines), none.
  pos_ = list_.size();
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (list_[i].unq == unq) pos_ = i;
  cmbvouchers->setSourcetype(3);
  valfill();
}

// Deletes the memo shown and moves to a neighbour. A missing right, a No to the question or any
// result other than Deleted leaves the list and the screen as they are.
void srvinvshow::del() {
  if (!hasMemo()) return;
  Session& session = shell_.session;
  if (!pinv::mayDo(session, ctx_, pinv::BrowserAction::Delete)) return;
  if (!session.ui().question("Are Sure to Delete Entry", "ORV:Report", false)) return;
  // Place, size and key are taken before anything changes, because the neighbour is worked out
  // from the list as it was before the delete.
  const std::size_t at = pos_, size = list_.size();
  const std::string unq = unq_;
  if (ps::deleteMemo(session, ctx_, unq) != ps::MemoDeleteResult::Deleted) return;
  const auto after = pinv::positionAfterDelete(at, size);
  // The memo that followed (or preceded) the deleted one, by its key.
  std::string show;
  // list_ is still the old list here, with the deleted memo in it. Of 5 memos, deleting place 2
  // picks the memo at 3, and deleting the last, place 4, picks the one at 3. The choice of at - 1
  // needs a second memo, so `after` must be empty when the only memo goes.
  if (after) show = list_[at + 1 < size ? at + 1 : at - 1].unq;
  list_ = ps::memoList(session, ctx_);
  // Without a neighbour the place is set past the end, so valfill shows blanks. placeOf would take
  // a blank key as a wish for the last memo.
  pos_ = show.empty() ? list_.size() : browser_parts::placeOf(list_, show);
  cmbvouchers->setSourcetype(3);
  valfill();
}

void srvinvshow::print() {
  // The total handed over is the one worked out when the memo was shown; it is not counted again
  // for printing.
  ps::printMemo(shell_.session, ctx_, unq_, lines_.total, ps::serviceMemoPrint());
}

// ---- A/c Ledger: every branch, worked out in memory

void srvinvshow::ledgerToggle() {
  // isHidden tells whether the box itself was switched off. isVisible would also be false while
  // another tab is in front, and the button state would then go wrong.
  const bool show = ledgerbox->isHidden();
  ledgerbox->setVisible(show);
  cmdledger->setText(show ? "4" : "3");
  if (show) sidepages->setCurrentWidget(pgledger);
  if (auto* middle = qobject_cast<QBoxLayout*>(layout()->itemAt(2)->layout())) {
    middle->setStretch(0, show ? 1 : 2);
    middle->setStretch(1, show ? 2 : 1);
  }
  if (!show) return;
  browser_parts::accountList(cmbaccount, "srvledacc", "250,150,100");
  // No master entry in place: F2 and F3 are the browser's here too.
  cmbaccount->invokemaster = false;
  // The party code comes from the stored header, because the party box on the screen holds only
  // the name.
  const browser_parts::StoredHeader stored = browser_parts::storedHeader(shell_.session, ctx_, unq_);
  cmbaccount->setSeleval(stored.text("f_mas"));
  browser_parts::ledgerPeriodOnce(ledgerPeriodSet_, shell_.company, txtledfrom, txtledto);
  ledgerView();
  txtledfrom->setFocus();
}

// Runs the ledger twice for the same account: once for the chosen period, which gives the opening
// balance and the rows, and once without an upper limit, which gives the closing balance.
void srvinvshow::ledgerView() {
  pa::LedgerScope scope{trimmed(cmbaccount->seleval()), dateText(txtledfrom), dateText(txtledto), ""};
  const pa::AccountLedger view = pa::accountLedger(shell_.session, scope);
  // The closing balance runs over every row of the account, after To too.
  pa::LedgerScope all = scope;
  all.to = "99991231";
  const pa::AccountLedger whole = pa::accountLedger(shell_.session, all);
  txtopening->setText(QString::fromStdString(pa::balanceText(view.opening)));
  txtclosing->setText(QString::fromStdString(pa::balanceText(whole.closing)));
  std::vector<std::vector<std::string>> rows;
  // The sign decides the column: an amount of -50 goes under Debit and leaves Credit blank, while
  // 50 or 0 goes under Credit. The balance is marked in the same way, "D" below zero and "C" from
  // zero up.
  for (const pa::LedgerLine& l : view.lines)
    rows.push_back({c8toc(l.date), l.desa, l.amt.negative() ? pa::amountText(l.amt) : "",
                    l.amt.negative() ? "" : pa::amountText(l.amt), pa::amountText(l.bal),
                    l.bal.negative() ? "D" : "C"});
  controls::fillTextRows(lstledger, {"Date", "Partidulars", "Debit", "Credit", "Balance", "C/D"},
                         "75,250,95,95,100,20", rows);
}

// ---- keys and exit

void srvinvshow::exitScreen() { QDialog::reject(); }

void srvinvshow::reject() { exitScreen(); }

// Reached both from Qt and from eventFilter, so a key does the same thing wherever the focus is.
// Keys not listed go to QDialog.
void srvinvshow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F2: add(); return;
    case Qt::Key_F3: edit(); return;
    case Qt::Key_F4: del(); return;
    case Qt::Key_PageUp: prev(); return;
    case Qt::Key_PageDown: next(); return;
    case Qt::Key_Escape: exitScreen(); return;
    default: QDialog::keyPressEvent(event);
  }
}

// Does two jobs: it shows or clears the serial rows as their list gains or loses the focus, and it
// takes the browser's keys away from the controls.
bool srvinvshow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstserial->list1) {
    if (event->type() == QEvent::FocusIn) showSerials(true);
    else if (event->type() == QEvent::FocusOut) showSerials(false);
  }
  // The browser sees these keys before every control, the lists included.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Esc is left out of this list, so the control with the focus gets it first, and it reaches
    // keyPressEvent only if the control lets it pass.
    for (int k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_PageUp, Qt::Key_PageDown})
      if (key->key() == k) {
        // Returning true keeps the key from the control, so PgUp and PgDn change the memo and do
        // not also scroll a list.
        keyPressEvent(key);
        return true;
      }
  }
  return QDialog::eventFilter(watched, event);
}

// A context of another kind of book is a mistake of the caller and throws before any window is
// built. The screen is a local object, so it lives exactly as long as runScreen does.
void opensrvinvshow(Shell& shell, const pinv::DocumentContext& context) {
  if (!pinv::isServiceKind(context.kind))
    throw std::logic_error("srvinvshow: not a service book \"" + context.bkcode21 + "\"");
  srvinvshow screen(shell, context);
  runScreen(shell.session, screen);
}

}  // namespace orv::forms::inv

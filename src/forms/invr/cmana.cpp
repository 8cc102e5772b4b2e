/*
 * Builds the report menus: each is a ReportMenu filled from a list of buttons that pairs a caption
 * with what to hand over and which screen to open. A click goes to choose(), which writes the
 * branch choice or the run type into session-wide state, opens the screen and waits for it to
 * close. The opened screens read that state for themselves, so it has to be written before the
 * call. The branch switch is reset when a menu with a selector opens and again when it is
 * destroyed.
 */
#include "forms/invr/cmana.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "forms/inv/purreg3.h"
#include "forms/invr/anasales.h"
#include "forms/invr/anaprdesn.h"
#include "forms/invr/cmpagmmassal.h"
#include "forms/invr/inventoryexcelimport.h"
#include "forms/invr/register.h"
#include "forms/invr/rptmissingbills.h"
#include "forms/invr/rptpendingchallan.h"
#include "forms/invr/rptjobcards.h"
#include "forms/invr/rptratelog.h"
#include "forms/invr/salregstyle2.h"
#include "forms/invr/vehicle_registers.h"
#include "forms/invr/anaschsal.h"
#include "forms/invr/anaprdsal.h"
#include "forms/invr/anaprdtaxsale.h"
#include "forms/invr/anaschsalsum.h"
#include "forms/invr/salregstyle3.h"
#include "forms/invr/vat_sti_reg.h"
#include "forms/invr/stkrpts.h"
#include "forms/masters/master_list.h"
#include "programs/registers/register_frame.h"

namespace orv::forms::invr {

namespace pr = programs::registers;

namespace {

// A screen of another part of the system, not in this version.
const std::function<void(Shell&)> kNotBuilt;

void pendingChallans(Shell& shell) {
  // The branch the menu handed over reaches the report.
  rptpendingchallan screen(shell);
  masters::runModal(shell.session, screen);
}

// Captions need a word even when the company has set none, so an empty label becomes "Serial No.".
QString serialWord(const data::CompanyGlobals& company) {
  return QString::fromStdString(company.LBL_SERIAL.empty() ? std::string("Serial No.") : company.LBL_SERIAL);
}

// Drops the shortcut marks, so that "&Sales Register" and "Sales Register" compare as equal.
QString plain(QString caption) { return caption.remove('&'); }

}  // namespace

// The order of the entries is the order on screen and gives the buttons their names, cmd1 onwards,
// so inserting an entry renames those after it.
std::vector<ReportMenuButton> salesAnalysisButtons(const data::CompanyGlobals& company) {
  const QString serial = serialWord(company);
  // Picks both the name and the opener of the product sales entry below; the two have to switch
  // together.
  const bool productSales2 = pr::installationHas(company.instsrno1, pr::InstallationRule::ProductSales2);
  // Decides the "Inventroy Compare" entry. Its other branch is a function that does nothing and
  // not an empty one, because choose() answers an empty one with the "not available" message.
  const bool serviceCentre = static_cast<int>(company.BUSSTYPE) == 5;
  using H = HandOver;
  return {
      {"Group Wise Sales", H::Branch, "anagrpsal", &openanagrpsal},
      {"A/c Group Wise Sales", H::Branch, "anaagmsal", &openanaagmsal},
      {"Company/Party Wise Sales", H::Branch, "anacmpmassal", &openanacmpmassal},
      {"Party/Company Wise Sales", H::Branch, "anamascmpsal", &openanamascmpsal},
      {"Sales Man/Company/Product Sales", H::Branch, "anaagtsal", &openanaagtsal},
      {"Party/Company Wise Sales (" + serial + " Wise)", H::Branch, "anamascmpesn", &openanamascmpesn},
      {"Product/" + serial + " Wise Analysis", H::BranchSales, "anaprdesn", &openanaprdesn},
      {"&Multiple Analysis", H::BranchSales, "anamulti", &openanamulti},
      {"Product - B.N./Date wise Sales", H::Branch, productSales2 ? "anaprdsal2" : "anaprdsal",
       productSales2 ? &openanaprdsal2 : &openanaprdsal},
      {"Sales Man Wise Collection", H::Branch, "anaagtcoll", &openanaagtcoll},
      {"Company/Party/Product wise Sales", H::Branch, "cmpagmmassal", &opencmpagmmassal},
      {"A/c Group/Make/Prd Group Wise Sales", H::Nothing, "anaagmcmpsal", &openanaagmcmpsal},
      {"Party Wise Pending Challan ", H::Branch, "rptpendingchallan", &pendingChallans},
      {"Party Wise Pending Job-Cards", H::Branch, "rptpendingjobcards", &openrptpendingjobcards},
      {"Party Wise Job-Cards Total", H::Branch, "rpttotaljobcards", &openrpttotaljobcards},
      {"Warrenty Items Report", H::Branch, "rptwarrentyitems", &openrptwarrentyitems},
      // Outside a service centre the button hands the branch and opens nothing.
      {"Inventroy Compare", H::Branch, serviceCentre ? "inventoryexcelimport" : "",
       serviceCentre ? std::function<void(Shell&)>(&openinventoryexcelimport) : std::function<void(Shell&)>([](Shell&) {})},
      {"Area / Company / Party Wise Sales", H::Branch, "rptareacmpsales", &openrptareacmpsales},
      {"Scheme Distributed in Sales", H::Branch, "anaschsal", &openanaschsal},
      {"Party Bill Wise Sales", H::Branch, "anamasbnsal", &openanamasbnsal},
      {"Scheme Distributed in Sales Summary", H::Branch, "anaschsalsum", &openanaschsalsum},
      {"Party Bill/Product Wise Sales", H::Branch, "anamasbnsal_prd", &openanamasbnsal_prd},
      {"Tax Type Wise Product Sales", H::Branch, "anaprdtaxsale", &openanaprdtaxsale},
      {"Product Group Wise Product Sales", H::Branch, "anaprdgrpsale", &openanaprdgrpsale},
  };
}

// Opens the same two screens as the sales menu; BranchPurchase sets callfrm21 to "purchase", which
// is what distinguishes the two uses.
std::vector<ReportMenuButton> purchaseAnalysisButtons(const data::CompanyGlobals& company) {
  const QString serial = serialWord(company);
  return {
      {"Product/" + serial + " Wise Analysis", HandOver::BranchPurchase, "anaprdesn", &openanaprdesn},
      {"Multiple Analysis", HandOver::BranchPurchase, "anamulti", &openanamulti},
  };
}

// Both entries take the branch, which under this menu's hidden selector is the working branch.
std::vector<ReportMenuButton> checkListButtons() {
  return {
      {"Missing Bills List", HandOver::Branch, "rptmissingbills", &openrptmissingbills},
      {"Invoice Edit Rate Log", HandOver::Branch, "rptratelog", &openrptratelog},
  };
}

// One screen can serve both sides: openregister stands here twice, and salregstyle3 is also
// "Purchase Register 2". The run type handed over tells them apart. No entry may use a Branch
// hand-over, since this menu has no selector to read.
std::vector<ReportMenuButton> accountRegisterButtons() {
  using H = HandOver;
  return {
      {"&Sales Register", H::RunTypeSale, "register", &openregister},
      {"&Purchase Register", H::RunTypePurchase, "register", &openregister},
      {"&Sales Register Style 2", H::RunTypeSale, "salregstyle2", &opensalregstyle2},
      {"&Sales Register Style 3", H::RunTypeSale, "salregstyle3", &opensalregstyle3},
      {"&Purchase Register 2", H::RunTypePurchase, "salregstyle3", &opensalregstyle3},
      {"&Vehicle Insurance Register", H::RunTypePurchase, "vehinsreg", &openvehinsreg},
      {"&Rto Tax Register", H::RunTypePurchase, "rtoreg", &openrtoreg},
      {"Stock Out Register", H::RunTypeSale, "vat_sti_reg", &openvat_sti_reg},
      {"&Purchase Register 3", H::RunTypePurchase, "purreg3", &inv::openpurreg3},
      {"&Sales Register Style 4", H::RunTypeSale, "salregstyle4", &opensalregstyle4},
      {"GST Sales Register", H::RunTypeSale, "gstsalreg", &opengstsalreg},
  };
}

ReportMenu::ReportMenu(Shell& shell, const char* name, const char* caption, const char* title,
                       BranchSelector selector, std::vector<ReportMenuButton> buttons)
    : controls::ExitOnlyDialog(true),
      shell_(shell),
      ctx_(shell.session, shell.company, (QString(name).toUpper() + ".SCX").toStdString()),
      selector_(selector),
      entries_(std::move(buttons)) {
  setObjectName(name);
  ctx_.attach(this);
  setWindowTitle(caption);
  setModal(true);
  if (selector_ != BranchSelector::None) {
    // The switch exists while the menu is open.
    ReportBranchSwitch& sw = reportBranchSwitch(shell_.session);
    sw = ReportBranchSwitch{};
    sw.open = true;
  }
  auto* box = new QVBoxLayout(this);
  flcmenu = new controls::flc(this, "flcmenu");
  flcmenu->curstatred->setText(title);
  flcmenu->curstatred->adjustSize();
  flcmenu->refresh();
  // Takes the larger value in each direction, so a short title still gets a header of at least 220
  // by 24: a text of 180 by 30 gives 220 by 30.
  flcmenu->setMinimumSize(flcmenu->curstatred->size().expandedTo(QSize(220, 24)));
  box->addWidget(flcmenu);
  if (selector_ != BranchSelector::None) {
    branchselect = new controls::branchselect(this, "branchselect");
    branchselect->setMinimumSize(branchselect->size());
    branchselect->refresh();
    box->addWidget(branchselect);
    // Present but not shown: the working branch, "Branch Wise", always.
    if (selector_ == BranchSelector::Hidden) branchselect->hide();
  }
  // Two columns when the list is long, so that it fits a 768-line screen.
  const int columns = entries_.size() > 12 ? 2 : 1;
  auto* grid = new QGridLayout;
  // Fills the grid row by row. The 24 sales entries take two columns and 12 rows, and index 5
  // lands in row 2, column 1; the 11 account registers stay in one column.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Names count from 1 while choose() takes the index from 0: cmd1 is entries_[0].
    auto* b = new controls::btn(this, QString("cmd%1").arg(i + 1), entries_[i].caption);
    b->setMinimumWidth(300);
    b->setAutoDefault(true);
    grid->addWidget(b, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    // The index is captured by value and used for both entries_ and buttons_, so the two must stay
    // in the same order and must not change once the menu is built.
    connect(b, &QPushButton::clicked, this, [this, i] { choose(i); });
    buttons_.push_back(b);
  }
  box->addLayout(grid);
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  cmdexit->setAutoDefault(true);
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  auto* exitRow = new QHBoxLayout;
  exitRow->addStretch();
  exitRow->addWidget(cmdexit);
  box->addLayout(exitRow);
  box->addStretch();
  // The check matters because front() on an empty vector is undefined.
  if (!buttons_.empty()) buttons_.front()->setFocus();
}

ReportMenu::~ReportMenu() {
  // Closing releases the switch.
  if (selector_ != BranchSelector::None) reportBranchSwitch(shell_.session) = ReportBranchSwitch{};
}

// Finds a button by caption, with or without the shortcut mark; the first match wins. Exit is
// tried last, and an unknown caption gives null.
controls::btn* ReportMenu::button(const QString& caption) const {
  const QString wanted = plain(caption);
  for (controls::btn* b : buttons_)
    if (plain(b->text()) == wanted) return b;
  return plain(cmdexit->text()) == wanted ? cmdexit : nullptr;
}

// Runs at each choice and not once at the start, so a branch changed between two reports reaches
// the second. Must not be reached on a menu with BranchSelector::None, where branchselect is null.
void ReportMenu::copySwitch() {
  ReportBranchSwitch& sw = reportBranchSwitch(shell_.session);
  sw.set = true;
  if (selector_ == BranchSelector::Hidden) {
    // The selector is not consulted when hidden: the report gets one branch, the session's working
    // one.
    sw.rpt_branchWise = 1;
    sw.rpt_branchCode = shell_.session.globals().branchcode;
    return;
  }
  // Folds each value other than 1 into 2 and clears the code with it, so a reader never finds a
  // leftover branch code beside a switch of 2.
  sw.rpt_branchWise = branchselect->branchValue() == 1 ? 1 : 2;
  sw.rpt_branchCode = sw.rpt_branchWise == 1 ? branchselect->getbranchcode() : std::string();
}

// Hands over first, then opens. The openers in this file return only when their modal screen has
// closed, so the lines after the call run once the user is back in the menu.
void ReportMenu::choose(std::size_t i) {
  const ReportMenuButton& e = entries_.at(i);
  AnalysisHandOver& hand = analysisHandOver(shell_.session);
  switch (e.sets) {
    case HandOver::Nothing: break;
    case HandOver::Branch: copySwitch(); break;
    // callfrm21 is not cleared afterwards as runType is; it stays until another entry that sets it
    // is chosen.
    case HandOver::BranchSales: copySwitch(), hand.callfrm21 = "sales"; break;
    case HandOver::BranchPurchase: copySwitch(), hand.callfrm21 = "purchase"; break;
    case HandOver::RunTypeSale: hand.runType = "SALE"; break;
    case HandOver::RunTypePurchase: hand.runType = "PURCHASE"; break;
  }
  // An entry with an empty function is allowed and gets a message; calling it would throw.
  if (e.open)
    e.open(shell_);
  else
    shell_.session.ui().message(kNotAvailable, "ORV", MsgIcon::Information, MsgButtons::Ok);
  // runType exists only during the call of the screen that reads it.
  if (e.sets == HandOver::RunTypeSale || e.sets == HandOver::RunTypePurchase) hand.runType.clear();
  // Returns the focus to the button just used, so that the keyboard goes on from there, unless the
  // menu is no longer visible.
  if (i < buttons_.size() && isVisible()) buttons_[i]->setFocus();
}

void ReportMenu::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  flcmenu->run();
  // Null on a menu without a selector; otherwise refreshed at each showing, as well as once in the
  // constructor.
  if (branchselect) branchselect->refresh();
}

// The button list is built from the company at each opening, so the serial word and the
// company-dependent entries are current.
void opencmana(Shell& shell) {
  ReportMenu screen(shell, "cmana", "SALES ANALYSIS", "Sales Analysis", BranchSelector::Shown,
                    salesAnalysisButtons(shell.company));
  masters::runModal(shell.session, screen);
}

void opencmpurana(Shell& shell) {
  ReportMenu screen(shell, "cmpurana", "Pruchase Analysis", "Pruchase Analysis", BranchSelector::Shown,
                    purchaseAnalysisButtons(shell.company));
  masters::runModal(shell.session, screen);
}

// With the selector hidden the user is offered no branch choice.
void openrptinvcheck(Shell& shell) {
  ReportMenu screen(shell, "rptinvcheck", "Inventory Check List", "Inventory Check List", BranchSelector::Hidden,
                    checkListButtons());
  masters::runModal(shell.session, screen);
}

// Without a selector this menu neither resets the branch switch on opening nor releases it on
// closing.
void openacregister(Shell& shell) {
  ReportMenu screen(shell, "acregister", "Account Registers", "Registers", BranchSelector::None,
                    accountRegisterButtons());
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr

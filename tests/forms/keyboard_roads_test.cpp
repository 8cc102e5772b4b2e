// The main job of each menu area, from the company selection by keys
// alone, on the demo company: the clerk types the menu item's caption in
// the main menu's "Option Choosed" box, works every screen that opens with
// Tab, Enter, Space, the function keys and typed text, and leaves each with
// Esc. Only key presses reach the screens: each goes to the control that has
// the focus. Then the stored rows (and the workbook a report wrote) hold
// what the clerk did.
#include <gtest/gtest.h>
#include <QComboBox>
#include "programs/shares/share_bills.h"
#include "programs/shares/share_holdings.h"
#include "programs/shares/share_posting.h"
#include "programs/shares/share_transfers.h"

#include <QApplication>
#include <QDate>
#include <QAbstractButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/control_ui.h"
#include "controls/txt.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "data/fileload.h"
#include "engine/path.h"
#include "engine/table.h"
#include "forms/acc/accbilldue.h"
#include "forms/acc/accshowadd.h"
#include "forms/acc/jrnlshowadd.h"
#include "forms/accactcomp.h"
#include "forms/accr/duelist.h"
#include "forms/accr/installmentpost.h"
#include "forms/accr/ledger.h"
#include "forms/dispatch.h"
#include "forms/employees/empatt.h"
#include "forms/employees/empattadd.h"
#include "forms/employees/empexp.h"
#include "forms/employees/empexpadd.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/duechallantoinv.h"
#include "forms/inv/invbkslc.h"
#include "forms/inv/invauto_rto_covernote.h"
#include "forms/inv/invshow.h"
#include <QTabBar>
#include "forms/inv/invshowadd.h"
#include "forms/inv/invshowprdadd.h"
#include "forms/inv/scrinvshowadd.h"
#include "forms/inv/scrinvshowprdadd2.h"
#include "forms/inv/scrinvshowretadd.h"
#include "forms/invr/serialchklst.h"
#include "forms/invr/register.h"
#include "forms/invr/anaschsal.h"
#include "forms/invr/anaprdsal.h"
#include "forms/invr/anaprdtaxsale.h"
#include "forms/invr/anaschsalsum.h"
#include "forms/invr/salregstyle3.h"
#include "forms/invr/anasales.h"
#include "forms/invr/anaprdesn.h"
#include "forms/invr/cmpagmmassal.h"
#include "forms/invr/rptmissingbills.h"
#include "forms/invr/rptjobcards.h"
#include "forms/invr/vehicle_registers.h"
#include "forms/invr/pdi_registers.h"
#include <QComboBox>
#include <QTableWidget>
#include "forms/insure/i_warn.h"
#include "report/workbook_reader.h"
#include "report/xlobj.h"
#include "programs/inv/document_context.h"
#include "programs/lines/return_bills.h"
#include "forms/mainmenu.h"
#include "forms/inv/gdwnstk.h"
// godown screens
#include "forms/inv/gdwninvshow.h"
#include "forms/inv/gdwninvshowadd.h"
#include "forms/inv/gdwnprdaddissue.h"
#include "forms/inv/gdwnprdaddreceive.h"
#include "forms/masters/master_list.h"
#include "forms/util/dprateupdate.h"
#include "forms/util/exclimporthsnpricelist_new.h"
#include "programs/util/hsn_demo.h"
#include "report/workbook_reader.h"
// product rewrites
#include "forms/util/batchtrnasfer.h"
#include "forms/util/prdtrnsfer.h"
#include "programs/stock/stock_rebuild.h"
#include "programs/util/product_merge.h"
#include "forms/util/old_data_import.h"
#include "lib/amount.h"
#include "lib/date.h"
#include "programs/accounts/demo_documents.h"
#include "programs/insurance/insurance_demo.h"
#include "programs/accounts/demo_openings.h"
#include "programs/accounts/final_accounts.h"
#include "programs/demo_year.h"
#include "programs/journal/demo_journal.h"
#include "programs/lines/pdi_demo.h"
#include "programs/lines/return_demo.h"
#include "programs/lines/trade_demo.h"
#include "programs/lines/vehicle_demo.h"
#include "programs/stock/agent_demo.h"
#include "programs/stock/demo_additions.h"
#include "programs/stock/godown_demo.h"
#include "programs/posting/outstanding.h"
#include "programs/registers/register_demo.h"
#include "programs/registers/register_frame.h"
#include "programs/vouchers/bill_settlement.h"
#include "programs/vouchers/demo_vouchers.h"
#include "programs/vouchers/instalment_demo.h"
#include "programs/production/production_demo.h"
#include "report/xlsx_package.h"
#include "support/keyboard.h"
#include "support/temp_dir.h"
// unused masters
#include "forms/util/unused_list.h"
#include "programs/util/unused_demo.h"

namespace orv::forms {
namespace {

using orv::testing::backTo;
using orv::testing::focused;
using orv::testing::holds;
using orv::testing::press;
using orv::testing::retype;
using orv::testing::showAndActivate;
using orv::testing::tabTo;
using orv::testing::type;

class KeyboardRoads;
using Clerk = std::function<void(KeyboardRoads&, QDialog&)>;

// One road: the menu item typed, the menu group the installation starts
// on, what the clerk does at each screen (by its name), and what must be
// stored at the end.
struct RoadCase {
  const char* name;
  const char* menuid;
  int softrun;
  std::map<std::string, Clerk> screens;
  std::function<void(KeyboardRoads&)> before;  // at the menu, before the item is typed
  std::function<void(KeyboardRoads&)> check;
};

void PrintTo(const RoadCase& road, std::ostream* os) { *os << road.name; }

// The demo as `orv-admin demo` makes it, through the same programs in the
// same order; each step's refusal stops the road.
void buildFullDemo(const std::string& dir) {
  std::ostringstream steps;
  const std::string refusal = programs::buildDemoYear(dir, {}, steps);
  if (!refusal.empty()) throw std::runtime_error(refusal);
}

// The demo is made once and copied for each road.
const std::filesystem::path& demoTemplate() {
  static orv::testing::TempDir made{"orv_keyboard_roads_demo"};
  static const bool built = (buildFullDemo(made.str()), true);
  (void)built;
  return made.dir;
}

class KeyboardRoads : public ::testing::TestWithParam<RoadCase> {
 public:
  void SetUp() override {
    std::filesystem::copy(demoTemplate(), tmp.dir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // The installation starts on the road's menu group, as its orv.ini says.
    std::ofstream(std::filesystem::path(tmp.str()) / "orv.ini") << "softrun=" << road.softrun << "\n";
    session.globals().installFolder = tmp.str();
    faset(session, shell.company, shell.menu);
    inv::registerDocumentScreens(session);
    inv::registerEntryScreens(session);
    session.part<masters::ModalScreens>().run = [this](QDialog& d) { work(d); };
  }
  void TearDown() override { session.workspace().closeAll(); }

  void work(QDialog& d) {
    const std::string name = d.objectName().toStdString();
    seen.push_back(name);
    showAndActivate(d);
    auto clerk = road.screens.find(name);
    if (clerk == road.screens.end()) {
      ADD_FAILURE() << "unexpected screen " << name << " " << ::testing::PrintToString(messages());
      d.reject();
      return;
    }
    clerk->second(*this, d);
  }

  // Tab to the button named `name` of `d` and press it with Space; then the
  // screen it opened has closed and `d` is the active window again.
  void pressButton(QDialog& d, const char* name) {
    auto* b = d.findChild<controls::btn*>(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name << " " << ::testing::PrintToString(messages());
    ASSERT_TRUE(tabTo(b));
    press(Qt::Key_Space);
    backTo(d);
  }
  // Esc, unless the screen has closed already.
  void leave(QDialog& d) {
    backTo(d);
    if (d.isVisible()) press(Qt::Key_Escape);
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.title + ": " + c.text);
    return out;
  }
  // The workbooks shown, in order: the text of their strings and sheets.
  std::vector<std::string> workbooks() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::OpenDocument)) {
      const std::filesystem::path p(c.text);
      const report::XlsxPackage book = report::XlsxPackage::read(p);
      std::string text;
      if (book.has("xl/sharedStrings.xml")) text += book.part("xl/sharedStrings.xml");
      for (int i = 1; book.has("xl/worksheets/sheet" + std::to_string(i) + ".xml"); ++i)
        text += book.part("xl/worksheets/sheet" + std::to_string(i) + ".xml");
      for (std::size_t at = 0; (at = text.find("&amp;", at)) != std::string::npos; ++at) text.replace(at, 5, "&");
      out.push_back(text);
    }
    return out;
  }
  engine::Table& table(const char* alias) {
    engine::Table* t = session.workspace().byAlias(alias);
    if (t == nullptr) throw std::runtime_error(std::string("not open: ") + alias);
    return *t;
  }

  orv::testing::TempDir tmp{"orv_keyboard_roads"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
  RoadCase road = GetParam();
  std::vector<std::string> seen;
  std::map<std::string, std::string> noted;  // what a case keeps between its screens
};

// ---- the report roads: each prints, and the workbook holds the report

// A report whose screen prints from its first page: the buttons pressed
// in order, then Esc.
Clerk buttons(std::vector<const char*> names) {
  return [names](KeyboardRoads& r, QDialog& d) {
    for (const char* n : names) {
      r.pressButton(d, n);
      if (::testing::Test::HasFatalFailure()) return;
    }
    r.leave(d);
  };
}

// The texts between a workbook's tags, one after another (for a message).
std::string cellTexts(const std::string& xml) {
  std::string out;
  bool inTag = false;
  for (char c : xml) {
    if (c == '<') {
      inTag = true;
      if (!out.empty() && out.back() != '|') out += '|';
    } else if (c == '>') {
      inTag = false;
    } else if (!inTag) {
      out += c;
    }
  }
  return out.substr(0, 3000);
}

// The one workbook written holds every text of `wanted`.
std::function<void(KeyboardRoads&)> workbookHolds(std::vector<std::string> wanted) {
  return [wanted](KeyboardRoads& r) {
    const std::vector<std::string> books = r.workbooks();
    ASSERT_EQ(books.size(), 1u) << ::testing::PrintToString(r.messages());
    for (const std::string& w : wanted)
      EXPECT_NE(books[0].find(w), std::string::npos) << "the workbook lacks \"" << w << "\": " << cellTexts(books[0]);
  };
}


// ---- the voucher roads

// The book's selection: the book proposed, on to Continue; the browser
// opened there comes back here, and Esc leaves.
void chooseBook(KeyboardRoads& r, QDialog& d) {
  r.pressButton(d, "cmdcontinue");
  r.leave(d);
}

// The voucher browser: F2 adds; Esc leaves once the entry has closed.
void addFromBrowser(KeyboardRoads& r, QDialog& d) {
  press(Qt::Key_F2);
  r.leave(d);
}

// The entry mode of a book that asks it: Receipts or Payments.
Clerk mode(const char* button) {
  return [button](KeyboardRoads& r, QDialog& d) {
    r.pressButton(d, button);
    r.leave(d);
  };
}

// The rows of the cash and bank vouchers table of `book` for `account`
// that were not there before (by record number).
struct VoucherRow {
  std::string unq, date;
  Amount amt;
};
std::vector<VoucherRow> newVouchers(KeyboardRoads& r, const char* book, const char* account) {
  std::vector<VoucherRow> out;
  engine::Table& t = r.table("tcbl");
  const long before = std::stol(r.noted["tcbl"]);
  for (t.setOrder(""), t.goTop(); !t.eof(); t.skip())
    if (static_cast<long>(t.recno()) > before && t.trimmed("f_mbook") == book && t.trimmed("f_mas") == account)
      out.push_back({t.trimmed("unq"), t.trimmed("date"), Amount::ofStored(t.text("amt"))});
  return out;
}

// A cash or bank voucher's ledger: the account's row (book + key) carries
// the book row's amount (signed: credit positive); the book row is the
// other side.
void accountPosted(KeyboardRoads& r, const std::string& key, const char* account, Amount amount) {
  engine::Table& lgr = r.table("lgr");
  Amount onAccount;
  int rows = 0;
  for (lgr.setOrder(""), lgr.goTop(); !lgr.eof(); lgr.skip())
    if (lgr.trimmed("unq") == key && lgr.trimmed("f_mas") == account) {
      ++rows;
      onAccount += Amount::ofStored(lgr.text("amt"));
    }
  EXPECT_EQ(rows, 1) << key;
  EXPECT_EQ(onAccount, amount) << account;
}

// The ledger rows of one voucher (book + key) balance, and the account's
// row carries `amount` (signed: credit positive).
void ledgerBalances(KeyboardRoads& r, const std::string& key, const char* account, Amount amount) {
  engine::Table& lgr = r.table("lgr");
  Amount total, onAccount;
  int rows = 0;
  for (lgr.setOrder(""), lgr.goTop(); !lgr.eof(); lgr.skip()) {
    if (lgr.trimmed("unq") != key) continue;
    ++rows;
    total += Amount::ofStored(lgr.text("amt"));
    if (lgr.trimmed("f_mas") == account) onAccount += Amount::ofStored(lgr.text("amt"));
  }
  EXPECT_GE(rows, 2) << key;
  EXPECT_TRUE(total.isZero()) << "the voucher's ledger rows balance: " << total.text();
  EXPECT_EQ(onAccount, amount) << account;
}

void noteVoucherCount(KeyboardRoads& r) { r.noted["tcbl"] = std::to_string(r.table("tcbl").recordCount()); }

// HARSH ELECTRONICS settles bill by bill: its first open bill.
void noteOpenBill(KeyboardRoads& r) {
  noteVoucherCount(r);
  programs::vouchers::BillWorkRequest q;
  q.account = "H00001";
  q.branch = r.session.globals().branchcode;
  const auto work = programs::vouchers::BillWork::read(r.session, q);
  for (const auto& row : work.rows())
    if (!row.onAccount() && row.open.negative()) {
      r.noted["bn"] = row.bn;
      r.noted["bndt"] = row.bndt;
      r.noted["open"] = row.open.magnitude().text();
      return;
    }
  ADD_FAILURE() << "HARSH ELECTRONICS has no open bill";
}

// The receipt: the proposed date kept, the party typed on its list, the
// bill's amount typed, the adjustment on the bill by Enter, and Save.
// The cash book asks RECEIPT or PAYMENT on the voucher: the arrows choose,
// Enter goes on to the account.
void chooseKind(acc::accshowadd& v, bool receipt) {
  auto* rec = v.kindbox->findChild<QRadioButton*>("optreceipt");
  auto* pay = v.kindbox->findChild<QRadioButton*>("optpayment");
  ASSERT_TRUE(rec && pay && v.kindbox->isVisible()) << "a cash book's voucher asks its kind";
  ASSERT_TRUE(tabTo(rec->isChecked() ? static_cast<QWidget*>(rec) : pay));
  press(receipt ? Qt::Key_Left : Qt::Key_Right);
  ASSERT_EQ(v.receipt(), receipt);
  press(Qt::Key_Return);
  ASSERT_TRUE(holds(v.cmbaccount, focused())) << "Enter on the kind goes to the account, not to " << orv::testing::focusName();
}

void cashReceipt(KeyboardRoads& r, QDialog& d) {
  auto& v = dynamic_cast<acc::accshowadd&>(d);
  ASSERT_TRUE(holds(v.txtdate, focused())) << "the voucher starts at the date";
  chooseKind(v, true);
  if (::testing::Test::HasFatalFailure()) return;
  retype("HARSH");
  press(Qt::Key_Return);
  ASSERT_EQ(v.cmbaccount->seleval(), "H00001");
  ASSERT_TRUE(tabTo(v.txtamt));
  retype(r.noted["open"]);
  r.pressButton(d, "cmdadjust");
  ASSERT_TRUE(v.cmdsave->isEnabled()) << "the adjustment enables Save " << ::testing::PrintToString(r.messages());
  r.pressButton(d, "cmdsave");
  r.noted["saved"] = v.savedKey();
  r.leave(d);
}

// The bill-to-bill screen: Enter on the bill (the first) proposes its
// open amount, Save takes it, Esc leaves.
void adjustFirstBill(KeyboardRoads& r, QDialog& d) {
  auto& b = dynamic_cast<acc::accbilldue&>(d);
  ASSERT_TRUE(holds(b.lstbills, focused())) << "the bills list has the focus";
  press(Qt::Key_Return);
  ASSERT_TRUE(holds(b.txtamt, focused()));
  EXPECT_EQ(b.txtamt->text().toStdString(), r.noted["open"]);
  r.pressButton(d, "cmdsave");
  r.leave(d);
}

void receiptSettlesTheBill(KeyboardRoads& r) {
  const std::vector<VoucherRow> rows = newVouchers(r, "C01", "H00001");
  ASSERT_EQ(rows.size(), 1u) << ::testing::PrintToString(r.messages());
  EXPECT_EQ(rows[0].unq, r.noted["saved"]);
  const Amount amount = Amount::parse(r.noted["open"]).value();
  EXPECT_EQ(rows[0].amt, amount) << "a receipt credits the party";
  accountPosted(r, "C01" + rows[0].unq, "H00001", amount);
  EXPECT_DOUBLE_EQ(programs::posting::openAmount(r.session, "H00001", r.noted["bndt"], r.noted["bn"]), 0)
      << "the bill is settled";
}

// The bank payment: cheque number typed, the freight account typed on
// its list, the amount, Save.
void bankPayment(KeyboardRoads& r, QDialog& d) {
  auto& v = dynamic_cast<acc::accshowadd&>(d);
  ASSERT_TRUE(holds(v.txtdate, focused())) << "the voucher starts at the date";
  ASSERT_TRUE(tabTo(v.txtvn));
  retype("204777");
  ASSERT_TRUE(tabTo(v.cmbaccount));
  retype("FREIGHT");
  press(Qt::Key_Return);
  ASSERT_EQ(v.cmbaccount->seleval(), "F00001");
  ASSERT_TRUE(tabTo(v.txtamt));
  retype("1250");
  r.pressButton(d, "cmdsave");
  r.noted["saved"] = v.savedKey();
  r.leave(d);
}

void paymentStored(KeyboardRoads& r) {
  const std::vector<VoucherRow> rows = newVouchers(r, "B01", "F00001");
  ASSERT_EQ(rows.size(), 1u) << ::testing::PrintToString(r.messages());
  EXPECT_EQ(rows[0].unq, r.noted["saved"]);
  EXPECT_EQ(rows[0].amt, -Amount::rupees(1250)) << "a payment debits the account";
  accountPosted(r, "B01" + rows[0].unq, "F00001", -Amount::rupees(1250));
}

// The contra: cash paid into the bank from the cash book.
void contraVoucher(KeyboardRoads& r, QDialog& d) {
  auto& v = dynamic_cast<acc::accshowadd&>(d);
  ASSERT_TRUE(holds(v.txtdate, focused())) << "the voucher starts at the date";
  chooseKind(v, false);
  if (::testing::Test::HasFatalFailure()) return;
  retype("STATE BANK");
  press(Qt::Key_Return);
  ASSERT_EQ(v.cmbaccount->seleval(), "B01BBB");
  EXPECT_TRUE(v.contra()) << "the bank's own account makes a contra";
  ASSERT_TRUE(tabTo(v.txtamt));
  retype("5000");
  r.pressButton(d, "cmdsave");
  r.noted["saved"] = v.savedKey();
  r.leave(d);
}

void contraStored(KeyboardRoads& r) {
  const std::vector<VoucherRow> rows = newVouchers(r, "C01", "B01BBB");
  ASSERT_EQ(rows.size(), 1u) << ::testing::PrintToString(r.messages());
  EXPECT_EQ(rows[0].amt, -Amount::rupees(5000)) << "cash paid into the bank";
  // The bank book holds it too, from the cash account.
  const std::vector<VoucherRow> bank = newVouchers(r, "B01", "C01BBB");
  ASSERT_EQ(bank.size(), 1u) << "the contra's row in the bank book";
  EXPECT_EQ(bank[0].amt, Amount::rupees(5000));
}


// ---- the journal road

// The journal browser: F2 adds a voucher; Esc leaves once it has closed.
// One journal line: the party typed on its list, the side taken from the
// side list with the arrows and Enter, the amount typed, Save.
void journalLine(KeyboardRoads& r, acc::jrnlshowadd& j, const char* typed, const char* code, bool credit,
                 const char* amount) {
  // The first line with F2; after a save the entry stays open for the next.
  if (!j.entryOpen()) press(Qt::Key_F2);
  ASSERT_TRUE(holds(j.txtdate, focused())) << "a new line starts at the date " << ::testing::PrintToString(r.messages());
  const int before = j.lstjournal->list1->rowCount();
  ASSERT_TRUE(tabTo(j.cmbparty));
  retype(typed);
  press(Qt::Key_Return);
  ASSERT_EQ(j.cmbparty->seleval(), code);
  ASSERT_TRUE(tabTo(j.lstdrcr));
  press(credit ? Qt::Key_Down : Qt::Key_Up);
  press(Qt::Key_Return);
  ASSERT_TRUE(holds(j.txtamt, focused())) << "Enter on the side goes to the amount";
  retype(amount);
  ASSERT_TRUE(tabTo(j.cmdsave));
  press(Qt::Key_Space);
  EXPECT_EQ(j.lstjournal->list1->rowCount(), before + 1) << "the line is saved " << ::testing::PrintToString(r.messages());
}

void journalVoucher(KeyboardRoads& r, QDialog& d) {
  auto& j = dynamic_cast<acc::jrnlshowadd&>(d);
  journalLine(r, j, "FREIGHT", "F00001", false, "300");
  if (::testing::Test::HasFatalFailure()) return;
  journalLine(r, j, "CAPITAL", "C00001", true, "300");
  if (::testing::Test::HasFatalFailure()) return;
  // Esc leaves the entry, and then the balanced voucher.
  for (int i = 0; i < 2 && d.isVisible(); ++i) press(Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible()) << "Esc leaves a balanced voucher " << ::testing::PrintToString(r.messages());
}

void noteJournalCount(KeyboardRoads& r) { r.noted["tjll"] = std::to_string(r.table("tjll").recordCount()); }

void journalStored(KeyboardRoads& r) {
  engine::Table& t = r.table("tjll");
  const long before = std::stol(r.noted["tjll"]);
  std::map<std::string, Amount> lines;
  std::string unq;
  for (t.setOrder(""), t.goTop(); !t.eof(); t.skip())
    if (static_cast<long>(t.recno()) > before) {
      lines[t.trimmed("f_mas")] += Amount::ofStored(t.text("amt"));
      unq = t.trimmed("unq");
    }
  EXPECT_EQ(lines, (std::map<std::string, Amount>{{"C00001", Amount::rupees(300)}, {"F00001", -Amount::rupees(300)}}))
      << ::testing::PrintToString(r.messages());
  ASSERT_FALSE(unq.empty());
  ledgerBalances(r, "J01" + unq, "F00001", -Amount::rupees(300));
}


// ---- Recreate Ledger

// The ledger's rows as text (key, account, date, amount), sorted.
std::vector<std::string> ledgerRows(engine::Table& lgr) {
  std::vector<std::string> out;
  for (lgr.setOrder(""), lgr.goTop(); !lgr.eof(); lgr.skip())
    out.push_back(lgr.trimmed("unq") + " " + lgr.trimmed("f_mas") + " " + lgr.trimmed("date") + " " +
                  Amount::ofStored(lgr.text("amt")).text());
  std::sort(out.begin(), out.end());
  return out;
}

// The ledger as the postings made it, then spoilt: a sales invoice's row
// gone and a voucher's amount changed.
void spoilTheLedger(KeyboardRoads& r) {
  engine::Table& lgr = r.table("lgr");
  const std::vector<std::string> rows = ledgerRows(lgr);
  std::string all;
  for (const std::string& row : rows) all += row + "\n";
  r.noted["ledger"] = all;
  bool gone = false, changed = false;
  for (lgr.setOrder(""), lgr.goTop(); !lgr.eof(); lgr.skip()) {
    const std::string key = lgr.trimmed("unq");
    if (!gone && key.starts_with("S01")) {
      lgr.deleteRecord();
      gone = true;
    } else if (!changed && key.starts_with("C01")) {
      lgr.replace({{"amt", engine::Value(12345.0)}});
      changed = true;
    }
  }
  ASSERT_TRUE(gone && changed) << "the demo's ledger has invoice and cash rows";
  ASSERT_NE(ledgerRows(lgr), rows);
}

void ledgerRecreated(KeyboardRoads& r) {
  // The menu closes the company after the rebuild: the ledger as stored.
  const auto file = engine::resolvePath(data::companyTableFile(r.shell.company, "zlgr"));
  ASSERT_TRUE(file.has_value());
  auto lgr = engine::Table::open(*file);
  std::string all;
  for (const std::string& row : ledgerRows(*lgr)) all += row + "\n";
  EXPECT_EQ(all, r.noted["ledger"]) << "the ledger is as the postings made it";
  bool told = false;
  for (const auto& c : r.ui.callsOf(ScriptedUi::Kind::Message)) told = told || c.title == "ORV";
  EXPECT_TRUE(told) << "the closing note is shown " << ::testing::PrintToString(r.messages());
}


// ---- challans into an invoice

// The book selection of the inventory menu: the book proposed, Continue.
void chooseInventoryBook(KeyboardRoads& r, QDialog& d) {
  auto* books = dynamic_cast<inv::invbkslc*>(&d);
  ASSERT_NE(books, nullptr);
  ASSERT_TRUE(tabTo(books->cmdcontinue));
  press(Qt::Key_Space);
  r.leave(d);
}

// The first party's challans all ticked with Space, the invoice's number
// and date as proposed, "Add to Invoice".
void convertChallans(KeyboardRoads& r, QDialog& d) {
  auto& c = dynamic_cast<inv::duechallantoinv&>(d);
  ASSERT_TRUE(holds(c.lstparty, focused())) << "the screen starts at the parties";
  press(Qt::Key_Return);
  ASSERT_TRUE(holds(c.lstchallan, focused())) << "Enter on a party goes to its challans";
  const int challans = c.lstchallan->list1->rowCount();
  ASSERT_GE(challans, 1);
  for (int i = 0; i < challans; ++i) {
    press(Qt::Key_Space);
    if (i + 1 < challans) press(Qt::Key_Down);
  }
  std::string ticked;
  for (const std::string& u : c.ticked()) ticked += u + ",";
  ASSERT_EQ(c.ticked().size(), static_cast<std::size_t>(challans)) << "Space ticks each";
  r.noted["challans"] = ticked;
  press(Qt::Key_Return);
  ASSERT_TRUE(holds(c.txtbn, focused())) << "Enter on the challans goes to the invoice number";
  r.pressButton(d, "cmdadd");
  r.noted["made"] = c.made();
  r.leave(d);
}

void invoiceOfTheChallans(KeyboardRoads& r) {
  const std::string unq = r.noted["made"];
  ASSERT_FALSE(unq.empty()) << "an invoice was made " << ::testing::PrintToString(r.messages());
  engine::Table& h = r.table("twslh");
  std::string book;
  Amount net;
  for (h.setOrder(""), h.goTop(); !h.eof(); h.skip())
    if (h.trimmed("unq") == unq) {
      book = h.trimmed("f_mbook");
      net = Amount::ofStored(h.text("netamt"));
    }
  ASSERT_FALSE(book.empty()) << "the invoice " << unq << " is stored";
  EXPECT_FALSE(net.isZero());
  engine::Table& challans = r.table("topenh");
  int billed = 0;
  for (challans.setOrder(""), challans.goTop(); !challans.eof(); challans.skip())
    if (r.noted["challans"].find(challans.trimmed("unq") + ",") != std::string::npos) {
      EXPECT_EQ(challans.trimmed("bunq"), unq) << "the challan is billed on the invoice";
      ++billed;
    }
  EXPECT_EQ(billed, static_cast<int>(std::count(r.noted["challans"].begin(), r.noted["challans"].end(), ',')));
  engine::Table& lgr = r.table("lgr");
  Amount total;
  int rows = 0;
  for (lgr.setOrder(""), lgr.goTop(); !lgr.eof(); lgr.skip())
    if (lgr.trimmed("unq") == book + unq) {
      ++rows;
      total += Amount::ofStored(lgr.text("amt"));
    }
  EXPECT_GE(rows, 2) << "the invoice is posted";
  EXPECT_TRUE(total.isZero()) << total.text();
}


// The ledger's Print page (Alt+P, its tab's key): one account
// typed on its list, Print.
void printLedger(KeyboardRoads& r, QDialog& d) {
  auto& l = dynamic_cast<accr::ledger&>(d);
  press(Qt::Key_P, Qt::AltModifier);
  ASSERT_EQ(l.pageframe->currentIndex(), 1) << "Alt+P turns to the Print page";
  ASSERT_TRUE(tabTo(l.cmbprintacc));
  retype("ANAND");
  press(Qt::Key_Return);
  ASSERT_EQ(l.cmbprintacc->seleval(), "A00001");
  r.pressButton(d, "cmdprint");
  r.leave(d);
}

// The dues options: Party Wise ticked with Space puts the focus in its
// list; Down into it and F10 ticks every party; Show.
void allPartiesDues(KeyboardRoads& r, QDialog& d) {
  auto& o = dynamic_cast<accr::duelist&>(d);
  ASSERT_TRUE(tabTo(o.masck));
  if (!o.masck->isChecked()) press(Qt::Key_Space);
  ASSERT_TRUE(o.masck->isChecked());
  ASSERT_TRUE(holds(o.masduelist, focused())) << "the party list has the focus, not " << orv::testing::focusName();
  press(Qt::Key_Down);
  press(Qt::Key_F10);
  r.pressButton(d, "Btn1");
  r.leave(d);
}


// ---- the sales return note against its bill

// The note browser: F2 adds; Esc leaves once the entry has closed.
// The note entry: the party typed first, the type chosen with the arrows,
// Save (the return line opens), then Esc to the footer and Esc with "No"
// to another note.
Clerk noteEntry(int kind) {
  return [kind](KeyboardRoads& r, QDialog& d) {
    auto& n = dynamic_cast<inv::scrinvshowadd&>(d);
    ASSERT_TRUE(holds(n.date, focused())) << "the note starts at the date";
    press(Qt::Key_Return);
    ASSERT_TRUE(holds(n.partylst, focused())) << "the party comes after the date, not " << orv::testing::focusName();
    retype("ANAND");
    press(Qt::Key_Return);
    ASSERT_EQ(n.partylst->seleval(), "A00001");
    QAbstractButton* type = n.kindopt->button(kind);
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(n.kindopt->buttons().contains(qobject_cast<QAbstractButton*>(focused())))
        << "the type comes after the party, not " << orv::testing::focusName();
    for (int i = 0; i < 5 && focused() != type; ++i) press(n.kindopt->id(qobject_cast<QAbstractButton*>(focused())) < kind ? Qt::Key_Right : Qt::Key_Left);
    if (!type->isChecked()) press(Qt::Key_Space);
    ASSERT_TRUE(type->isChecked()) << "the arrows and Space choose the type";
    ASSERT_TRUE(tabTo(n.cmdsavebtn));
    press(Qt::Key_Space);  // stores the header and opens the line
    backTo(d);
    r.noted["note"] = n.noteKey();
    r.ui.questionAnswers = {false};
    for (int i = 0; i < 4 && d.isVisible(); ++i) {
      backTo(d);
      press(Qt::Key_Escape);
    }
    EXPECT_FALSE(d.isVisible()) << "Esc leaves the note " << ::testing::PrintToString(r.messages());
  };
}

// The return line as the sales line is typed: make, model, quantity, Save;
// the sold bills open next.
// The return line: make, model and quantity typed, Save; the sold bills
// come up before the line is written.
Clerk returnLine(const char* qty) {
  return [qty](KeyboardRoads& r, QDialog& d) {
    auto& l = dynamic_cast<inv::invshowprdadd&>(d);
    ASSERT_TRUE(holds(l.cmbmake, focused())) << "the line starts at the make";
    retype("DEMO");
    press(Qt::Key_Return);
    ASSERT_TRUE(holds(l.cmbmodel, focused()));
    retype("MOBILE HANDSET");
    press(Qt::Key_Return);
    ASSERT_TRUE(tabTo(l.txtqty));
    retype(qty);
    r.noted["lines before"] = std::to_string(r.table("twsll").recordCount());
    ASSERT_TRUE(tabTo(l.cmdsave));
    press(Qt::Key_Space);  // its bill, then the line
    backTo(d);
    r.noted["line"] = l.savedEunq();
    EXPECT_FALSE(l.savedEunq().empty()) << ::testing::PrintToString(r.messages());
    r.leave(d);
  };
}

// The sold bills, before the line is written: Enter takes the highlighted
// (the latest listed first) bill into the boxes, Save takes it for the line.
void soldBill(KeyboardRoads& r, QDialog& d) {
  auto& b = dynamic_cast<inv::scrinvshowretadd&>(d);
  EXPECT_EQ(std::to_string(r.table("twsll").recordCount()), r.noted["lines before"])
      << "the bill is chosen before the line is saved";
  ASSERT_TRUE(holds(b.lstbills, focused())) << "the bills list has the focus";
  ASSERT_GE(b.lstbills->list1->rowCount(), 1) << "ANAND bought handsets";
  r.noted["bill"] = engine::trimmed(b.lstbills->list1->cellText(0, 0));
  press(Qt::Key_Return);
  EXPECT_EQ(engine::trimmed(b.txtbn->text().toStdString()), r.noted["bill"]) << "Enter takes the bill";
  r.pressButton(d, "cmdsave");
  EXPECT_FALSE(d.isVisible()) << ::testing::PrintToString(r.messages());
}

// More back than the bill sold: Save on the bill is refused there and the
// screen stays; Exit lets the line go without a bill.
void soldBillBeyond(KeyboardRoads& r, QDialog& d) {
  auto& b = dynamic_cast<inv::scrinvshowretadd&>(d);
  ASSERT_TRUE(holds(b.lstbills, focused()));
  ASSERT_GE(b.lstbills->list1->rowCount(), 1);
  press(Qt::Key_Return);
  r.pressButton(d, "cmdsave");
  ASSERT_TRUE(d.isVisible()) << "the screen stays on a refused bill";
  const std::vector<std::string> said = r.messages();
  ASSERT_FALSE(said.empty());
  EXPECT_NE(said.back().find(programs::lines::kBeyondBill), std::string::npos) << said.back();
  EXPECT_EQ(std::to_string(r.table("twsll").recordCount()), r.noted["lines before"]) << "nothing written";
  r.pressButton(d, "cmdexit");
  EXPECT_FALSE(d.isVisible());
}

void returnLinkedToItsBill(KeyboardRoads& r) {
  ASSERT_FALSE(r.noted["line"].empty());
  const programs::inv::DocumentContext c =
      programs::inv::routeDocument(r.session, programs::inv::DocumentKind::SCR, "");
  const auto link = programs::lines::storedBillLink(r.session, c, r.noted["line"]);
  ASSERT_TRUE(link.has_value()) << "the line holds its bill";
  EXPECT_EQ(link->bn, r.noted["bill"]);
  EXPECT_FALSE(link->date.empty());
  EXPECT_FALSE(link->amt.isZero());
}

void returnWithoutABill(KeyboardRoads& r) {
  ASSERT_FALSE(r.noted["line"].empty());
  const programs::inv::DocumentContext c =
      programs::inv::routeDocument(r.session, programs::inv::DocumentKind::SCR, "");
  const auto link = programs::lines::storedBillLink(r.session, c, r.noted["line"]);
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(link->bn, "") << "the refused bill was not stored";
}


// ---- a discount note

// The discount line: make and model typed, the quantity, the discount a
// piece and the price typed, the sales bill's number and date typed, Save.
void discountLine(KeyboardRoads& r, QDialog& d) {
  auto& l = dynamic_cast<inv::scrinvshowprdadd2&>(d);
  ASSERT_TRUE(holds(l.cmpdesp, focused())) << "the line starts at the make";
  retype("DEMO");
  press(Qt::Key_Return);
  ASSERT_TRUE(holds(l.prditdesp, focused()));
  retype("MOBILE HANDSET");
  press(Qt::Key_Return);
  ASSERT_TRUE(tabTo(l.qty));
  retype("2");
  ASSERT_TRUE(tabTo(l.oldrate));
  retype("50");
  ASSERT_TRUE(tabTo(l.rate));
  retype("1450");
  ASSERT_TRUE(tabTo(l.sr_bn));
  retype("7");
  ASSERT_TRUE(tabTo(l.sr_bndt));
  r.noted["bndt"] = r.shell.company.dtbegfyr;
  const std::string shown = r.noted["bndt"].substr(6, 2) + "/" + r.noted["bndt"].substr(4, 2) + "/" +
                            r.noted["bndt"].substr(0, 4);
  retype(shown);
  ASSERT_TRUE(tabTo(l.cmdsave));
  press(Qt::Key_Space);
  r.noted["line"] = l.savedLine();
  EXPECT_FALSE(l.savedLine().empty()) << ::testing::PrintToString(r.messages());
  r.leave(d);
}

void discountStored(KeyboardRoads& r) {
  ASSERT_FALSE(r.noted["line"].empty()) << ::testing::PrintToString(r.messages());
  engine::Table& lines = r.table("twsll");
  bool found = false;
  for (lines.setOrder(""), lines.goTop(); !lines.eof(); lines.skip())
    if (lines.trimmed("eunq") == r.noted["line"]) {
      found = true;
      EXPECT_EQ(lines.trimmed("unq"), r.noted["note"]);
      EXPECT_EQ(Amount::ofStored(lines.text("amt")).magnitude(), Amount::rupees(100)) << "2 pieces at 50 each";
      EXPECT_EQ(lines.trimmed("sr_bn"), "7");
      EXPECT_EQ(lines.trimmed("sr_bndt"), r.noted["bndt"]);
    }
  EXPECT_TRUE(found) << "the line is stored";
  engine::Table& lgr = r.table("lgr");
  Amount total, party;
  for (lgr.setOrder(""), lgr.goTop(); !lgr.eof(); lgr.skip())
    if (lgr.trimmed("unq") == "SCR" + r.noted["note"]) {
      total += Amount::ofStored(lgr.text("amt"));
      if (lgr.trimmed("f_mas") == "A00001") party += Amount::ofStored(lgr.text("amt"));
    }
  EXPECT_TRUE(total.isZero()) << "the note's ledger rows balance";
  EXPECT_FALSE(party.isZero()) << "the party is credited";
}

// ---- the serial check list: a sale's serial row lost, found and shown

// One serial row of a sale of the demo goes missing: its line no longer
// agrees with its serials.
void loseASoldSerial(KeyboardRoads& r) {
  engine::Table& rows = r.table("twsld");
  for (rows.setOrder(""), rows.goTop(); !rows.eof(); rows.skip())
    if (!rows.trimmed("eunq").empty()) {
      r.noted["eunq"] = rows.trimmed("eunq");
      rows.deleteRecord();
      return;
    }
  FAIL() << "the demo sold no serial";
}

// The stock reports: the check list's button; the check list: View.
void serialCheckButton(KeyboardRoads& r, QDialog& d) { buttons({"cmdserial"})(r, d); }

// The sales rows on the screen, read only; Esc goes on to the workbook.
void salesMismatchesShown(KeyboardRoads& r, QDialog& d) {
  auto& v = dynamic_cast<invr::serialchkview&>(d);
  ASSERT_TRUE(holds(v.grid, focused())) << "the view starts at its rows";
  ASSERT_EQ(v.grid->rowCount(), 1) << "the sale whose serial went";
  r.noted["shown"] = v.grid->item(0, 1)->text().toStdString();
  EXPECT_FALSE(v.grid->item(0, 0)->flags() & Qt::ItemIsEditable) << "read only";
  EXPECT_EQ(v.grid->item(0, 3)->text().toDouble() + 1, v.grid->item(0, 2)->text().toDouble()) << "one serial short";
  ASSERT_TRUE(tabTo(v.cmdclose));
  press(Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
}

void mismatchPrinted(KeyboardRoads& r) {
  ASSERT_FALSE(r.noted["shown"].empty());
  workbookHolds({"SALES DETAILS", r.noted["shown"]})(r);
}

// ---- a medical invoice: the batch taken by Enter in its list

// The book's selection: the book typed into its list, Enter, Continue.
Clerk chooseBookNamed(const char* name) {
  return [name](KeyboardRoads& r, QDialog& d) {
    auto& books = dynamic_cast<inv::invbkslc&>(d);
    ASSERT_TRUE(holds(books.cmbbook, focused())) << "the selection starts at the book, not " << orv::testing::focusName();
    retype(name);
    press(Qt::Key_Return);
    ASSERT_TRUE(tabTo(books.cmdcontinue));
    press(Qt::Key_Space);
    r.leave(d);
  };
}

// The invoice header: the date as proposed, the party typed, Save; the
// line entry opens; then Esc to the footer and Esc again, No to another.
void invoiceHeader(KeyboardRoads& r, QDialog& d) {
  auto& e = dynamic_cast<inv::invshowadd&>(d);
  ASSERT_TRUE(orv::testing::keyTo(e.pnmlst, Qt::Key_Return)) << "Enter reaches the party";
  retype("ANAND");
  press(Qt::Key_Return);
  ASSERT_EQ(e.pnmlst->seleval(), "A00001");
  const std::string due = e.duedate->text().toStdString();
  ASSERT_TRUE(tabTo(e.cmdsavebtn));
  press(Qt::Key_Space);  // stores the header and opens the line
  backTo(d);
  r.noted["invoice"] = e.invunq();
  EXPECT_EQ(e.duedate->text().toStdString(), due) << "the line screen leaves the header's due date alone";
  r.ui.questionAnswers = {false};
  for (int i = 0; i < 4 && d.isVisible(); ++i) {
    backTo(d);
    press(Qt::Key_Escape);
  }
  EXPECT_FALSE(d.isVisible()) << "Esc leaves the invoice " << ::testing::PrintToString(r.messages());
}

// The medical line: make and product typed, Enter through the pack to the
// batch list, Down to the second batch and Enter; its MRP, stock and rate
// are shown; the quantity typed, Save.
void medicalLineByEnter(KeyboardRoads& r, QDialog& d) {
  auto& l = dynamic_cast<inv::invshowprdadd&>(d);
  ASSERT_TRUE(holds(l.cmbmake, focused())) << "the line starts at the make";
  retype("DEMO");
  press(Qt::Key_Return);
  ASSERT_TRUE(holds(l.cmbmodel, focused()));
  retype(programs::lines::kDemoTablet);
  {
    // The product list shows the working branch's stock beside the name.
    const int row = l.cmbmodel->List1->currentRowIndex();
    ASSERT_GE(row, 0);
    EXPECT_EQ(engine::trimmed(l.cmbmodel->List1->cellText(row, 0)), programs::lines::kDemoTablet);
    EXPECT_EQ(engine::trimmed(l.cmbmodel->List1->cellText(row, 1)), "136.00") << "the branch's stock of the tablet";
  }
  press(Qt::Key_Return);
  ASSERT_TRUE(orv::testing::keyTo(l.cmbbatch, Qt::Key_Return)) << "Enter reaches the batch";
  // The price rows in four places.
  ASSERT_GE(l.lstprices->list1->rowCount(), 1);
  EXPECT_EQ(engine::trimmed(l.lstprices->list1->cellText(0, 2)).size() -
                engine::trimmed(l.lstprices->list1->cellText(0, 2)).find('.'),
            5u)
      << "four places: " << l.lstprices->list1->cellText(0, 2);
  retype("PC24B07");
  press(Qt::Key_Return);
  EXPECT_EQ(l.cmbbatch->Text1->text().toStdString(), "PC24B07") << "the box shows the batch";
  ASSERT_NE(l.txtmrp, nullptr);
  EXPECT_EQ(l.txtmrp->text().toStdString(), "42.0000") << "the batch's MRP";
  engine::Table& batches = r.table("BATCH");
  double batchStock = -1;
  for (batches.setOrder(""), batches.goTop(); !batches.eof(); batches.skip())
    if (batches.trimmed("batch") == "PC24B07") batchStock = batches.number("qty");
  EXPECT_EQ(l.lblstock->text().toStdString(), "Stock : " + QString::number(batchStock, 'f', 2).toStdString())
      << "the batch's own stock";
  ASSERT_TRUE(tabTo(l.txtqty));
  retype("3");
  ASSERT_TRUE(tabTo(l.cmdsave));
  press(Qt::Key_Space);
  r.noted["line"] = l.savedEunq();
  EXPECT_FALSE(l.savedEunq().empty()) << ::testing::PrintToString(r.messages());
  r.leave(d);
}

void medicalLineStored(KeyboardRoads& r) {
  ASSERT_FALSE(r.noted["line"].empty());
  engine::Table& lines = r.table("twsll");
  bool found = false;
  for (lines.setOrder(""), lines.goTop(); !lines.eof(); lines.skip())
    if (lines.trimmed("eunq") == r.noted["line"]) {
      found = true;
      EXPECT_EQ(lines.trimmed("unq"), r.noted["invoice"]);
      EXPECT_EQ(lines.number("mrp"), 42) << "the batch's MRP is stored";
      EXPECT_EQ(lines.number("qty"), 3);
      EXPECT_EQ(Amount::ofStored(lines.text("rate")), *Amount::parse("32.14")) << "the batch's sale rate, 36 with 12% in it";
      EXPECT_FALSE(lines.trimmed("f_mbatch").empty());
    }
  EXPECT_TRUE(found) << "the line is stored";
}

// ---- the register roads

// The sales register of the year's first month: To typed as the month's
// last day, Print.
void salesRegisterOfTheMonth(KeyboardRoads& r, QDialog& d) {
  auto& s = dynamic_cast<invr::register_&>(d);
  ASSERT_TRUE(s.sales());
  const Date start = Date::fromStored(r.shell.company.dtbegfyr);
  const std::string last = start.addDays(29).stored();
  r.noted["from"] = start.stored();
  r.noted["to"] = last;
  ASSERT_TRUE(tabTo(s.date->date2));
  retype(last.substr(6, 2) + "/" + last.substr(4, 2) + "/" + last.substr(0, 4));
  r.pressButton(d, "cmdprint");
  r.leave(d);
}

// The register lists the month's bills of the register's books, the
// deleted one of the series book not among them, and its total is their
// NET AMOUNT.
void salesRegisterListed(KeyboardRoads& r) {
  const std::vector<std::string> books = r.workbooks();
  ASSERT_EQ(books.size(), 1u) << ::testing::PrintToString(r.messages());
  const std::string& book = books[0];
  EXPECT_NE(book.find("SALES REGISTER All Books"), std::string::npos) << cellTexts(book);
  EXPECT_NE(book.find("AB/    1"), std::string::npos) << cellTexts(book);
  EXPECT_NE(book.find("AB/    3"), std::string::npos) << cellTexts(book);
  EXPECT_EQ(book.find("AB/    2"), std::string::npos) << "the deleted invoice is not listed";
  Amount total;
  int bills = 0;
  engine::Table& h = r.table("twslh");
  for (h.setOrder(""), h.goTop(); !h.eof(); h.skip()) {
    const std::string date = h.trimmed("date"), code = h.trimmed("f_mbook");
    if (date < r.noted["from"] || date > r.noted["to"]) continue;
    if (!programs::registers::inBookSet(code, programs::registers::BookSet::SalesRegister)) continue;
    ++bills;
    total += Amount::ofStored(h.text("netamt"));
  }
  EXPECT_GE(bills, 30) << "the month's invoices";
  char text[32];
  std::snprintf(text, sizeof text, ">%.4f<", total.toNumber());
  EXPECT_NE(book.find(text), std::string::npos) << "NET AMOUNT total " << text << ": " << cellTexts(book);
}

// ---- the sales analyses

// A month of the year (0 the first) typed into an analysis screen's period.
void analysisMonth(KeyboardRoads& r, invr::anasales& s, int month = 0) {
  const Date start = Date::fromStored(r.shell.company.dtbegfyr).addDays(30 * month);
  const std::string last = start.addDays(29).stored();
  auto typed = [](const std::string& d) { return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4); };
  ASSERT_TRUE(tabTo(s.date->Date1));
  retype(typed(start.stored()));
  ASSERT_TRUE(tabTo(s.date->date2));
  retype(typed(last));
}

// Salesman sales: the year's second month (his sales of both makes), the
// salesman typed in his list, "Commission Statement" ticked by Space, View.
void salesmanOfTheMonth(KeyboardRoads& r, QDialog& d) {
  auto& s = dynamic_cast<invr::anasales&>(d);
  analysisMonth(r, s, 1);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(tabTo(s.cmbagent->Text1));
  type("COUNTER");
  press(Qt::Key_Return);
  ASSERT_TRUE(tabTo(s.chkcomm));
  press(Qt::Key_Space);
  ASSERT_TRUE(s.chkcomm->isChecked());
  r.pressButton(d, "cmdview");
  r.leave(d);
}

// The collection: the month, the salesman typed, View.
void collectionOfTheMonth(KeyboardRoads& r, QDialog& d) {
  auto& s = dynamic_cast<invr::anasales&>(d);
  analysisMonth(r, s);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(tabTo(s.cmbagent->Text1));
  type("COUNTER");
  press(Qt::Key_Return);
  r.pressButton(d, "cmdview");
  r.leave(d);
}

// The area report: every area ticked by F10 in the area list, the month,
// the make typed, View.
void areasOfTheMonth(KeyboardRoads& r, QDialog& d) {
  auto& s = dynamic_cast<invr::anasales&>(d);
  ASSERT_TRUE(holds(s.lstarea, focused()));
  press(Qt::Key_Down);
  press(Qt::Key_F10);
  ASSERT_GE(s.lstarea->tickedCodes().size(), 2u);
  analysisMonth(r, s);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(tabTo(s.cmbmake->Text1));
  type("DEMO");
  press(Qt::Key_Return);
  r.pressButton(d, "cmdview");
  r.leave(d);
}

// analyses: serial, multiple, cross-table
// The whole open year typed into a period box.
void serialAnalysisYear(KeyboardRoads& r, controls::date* date) {
  auto typed = [](const std::string& d) { return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4); };
  ASSERT_TRUE(tabTo(date->Date1));
  retype(typed(r.shell.company.dtbegfyr));
  ASSERT_TRUE(tabTo(date->date2));
  retype(typed(r.shell.company.dtendfyr));
}

// The product and serial analysis of the year, neither box ticked: View.
void serialAnalysisOfTheYear(KeyboardRoads& r, QDialog& d) {
  auto& s = dynamic_cast<invr::anaprdesn&>(d);
  serialAnalysisYear(r, s.date);
  if (::testing::Test::HasFatalFailure()) return;
  r.pressButton(d, "cmdview");
  r.leave(d);
}

// The multiple analysis of the year with the serials ticked by Space.
void multiAnalysisOfTheYear(KeyboardRoads& r, QDialog& d) {
  auto& s = dynamic_cast<invr::anamulti&>(d);
  serialAnalysisYear(r, s.date);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(tabTo(s.Esnwise));
  press(Qt::Key_Space);
  ASSERT_TRUE(s.Esnwise->isChecked());
  r.pressButton(d, "cmdview");
  r.leave(d);
}

// The cross-table: the make typed, the year, every account group ticked by
// F10 in its list, View.
void ledgerCrossTableOfTheYear(KeyboardRoads& r, QDialog& d) {
  auto& s = dynamic_cast<invr::cmpagmmassal&>(d);
  ASSERT_TRUE(holds(s.bkgrpitlst, focused()));
  type("DEMO");
  press(Qt::Key_Return);
  serialAnalysisYear(r, s.date);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(tabTo(s.grpitlst->Text1));
  press(Qt::Key_Down);
  press(Qt::Key_F10);
  ASSERT_FALSE(s.grpitlst->tickedCodes().empty());
  r.pressButton(d, "cmdview");
  r.leave(d);
}

// The missing bills of the series book: the book typed in its list, View.
void missingBillsOfTheSeriesBook(KeyboardRoads& r, QDialog& d) {
  auto& s = dynamic_cast<invr::rptmissingbills&>(d);
  ASSERT_TRUE(holds(s.cmbbook, focused()));
  type("SALES A");
  press(Qt::Key_Return);
  ASSERT_EQ(s.txtupto->text(), "3") << "the book's highest number";
  r.pressButton(d, "cmdview");
  r.leave(d);
}

// ---- the serial-wise and party registers

// A text of the amount as the workbook holds a number.
std::string numberText(const Amount& a) {
  char text[40];
  std::snprintf(text, sizeof text, ">%.4f<", a.toNumber());
  return text;
}

// Style 4 of the year to today: every serial row of the register's bills
// is listed, each bill's rows with the net total of the bills up to its own.
void serialRegisterListed(KeyboardRoads& r) {
  const std::vector<std::string> books = r.workbooks();
  ASSERT_EQ(books.size(), 1u) << ::testing::PrintToString(r.messages());
  const std::string& book = books[0];
  EXPECT_NE(book.find("SALES REGISTER All Books"), std::string::npos) << cellTexts(book);
  struct Bill {
    std::string date, bn, unq;
    Amount net;
  };
  std::vector<Bill> bills;
  engine::Table& h = r.table("twslh");
  const std::string from = r.shell.company.dtbegfyr, to = Date::today().stored();
  for (h.setOrder(""), h.goTop(); !h.eof(); h.skip()) {
    const std::string date = h.trimmed("date");
    if (date < from || date > to) continue;
    if (!programs::registers::inBookSet(h.trimmed("f_mbook"), programs::registers::BookSet::SalesRegister)) continue;
    bills.push_back({date, h.text("bn"), h.trimmed("unq"), Amount::ofStored(h.text("netamt"))});
  }
  std::stable_sort(bills.begin(), bills.end(),
                   [](const Bill& a, const Bill& b) { return a.date != b.date ? a.date < b.date : a.bn < b.bn; });
  std::map<std::string, std::string> billOfLine;  // eunq -> unq
  engine::Table& l = r.table("twsll");
  for (l.setOrder(""), l.goTop(); !l.eof(); l.skip()) billOfLine[l.trimmed("eunq")] = l.trimmed("unq");
  std::map<std::string, std::vector<std::string>> serialsOf;  // unq -> serial texts
  engine::Table& d = r.table("twsld");
  engine::Table& batches = r.table("BATCH");
  for (d.setOrder(""), d.goTop(); !d.eof(); d.skip()) {
    const std::string code = d.trimmed("f_mbatch");
    std::string text;
    for (batches.setOrder(""), batches.goTop(); !batches.eof(); batches.skip())
      if (batches.trimmed("code") == code) text = batches.trimmed("batch");
    serialsOf[billOfLine[d.trimmed("eunq")]].push_back(text);
  }
  Amount running;
  int listed = 0;
  for (const Bill& b : bills) {
    running += b.net;
    for (const std::string& serial : serialsOf[b.unq]) {
      ++listed;
      EXPECT_NE(book.find(">" + serial + "<"), std::string::npos) << "serial " << serial << ": " << cellTexts(book);
      EXPECT_NE(book.find(numberText(running)), std::string::npos)
          << "NET.AMOUNT " << numberText(running) << " on bill " << b.bn << ": " << cellTexts(book);
    }
  }
  EXPECT_GE(listed, 4) << "the serial-kept handsets sold";
}

// Party bill-wise sales: the book of A00001's invoices, the party, From
// at the year's first day, View.
void partyBillWiseOfTheFirstCustomer(KeyboardRoads& r, QDialog& d) {
  auto& s = dynamic_cast<invr::anamasbnsal&>(d);
  engine::Table& bk = r.table("bk");
  std::string bookName;
  for (bk.setOrder(""), bk.goTop(); !bk.eof(); bk.skip())
    if (bk.trimmed("code") == "S01") bookName = bk.trimmed("name");
  engine::Table& mas = r.table("mas");
  std::string partyName;
  for (mas.setOrder(""), mas.goTop(); !mas.eof(); mas.skip())
    if (mas.trimmed("code") == "A00001") partyName = mas.trimmed("name");
  ASSERT_FALSE(bookName.empty() || partyName.empty());
  r.noted["book"] = bookName;
  ASSERT_TRUE(holds(s.bkgrpitlst, focused())) << orv::testing::focusName();
  retype(bookName);
  press(Qt::Key_Return);
  ASSERT_TRUE(holds(s.maslst, focused()))
      << "Enter leaves the book for the party: " << orv::testing::focusName() << " active "
      << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none")
      << " book " << s.bkgrpitlst->seleval() << " party list open " << s.maslst->List1->isVisible();
  retype(partyName);
  press(Qt::Key_Return);
  ASSERT_EQ(s.maslst->seleval(), "A00001");
  ASSERT_TRUE(tabTo(s.date1));
  const std::string start = r.shell.company.dtbegfyr;
  retype(start.substr(6, 2) + "/" + start.substr(4, 2) + "/" + start.substr(0, 4));
  r.pressButton(d, "cmdview");
  r.leave(d);
}

// ---- the vehicle registers

// A date as the date boxes take it.
std::string typedDate(const std::string& stored) {
  return stored.substr(6, 2) + "/" + stored.substr(4, 2) + "/" + stored.substr(0, 4);
}

// The PDI register over the whole year ("All"): From and To typed (today
// may lie outside the open year), PDI View.
void pdiRegisterOfTheYear(KeyboardRoads& r, QDialog& d) {
  auto& s = dynamic_cast<invr::stpdireg&>(d);
  ASSERT_TRUE(tabTo(s.txtfrom));
  retype(typedDate(r.shell.company.dtbegfyr));
  ASSERT_TRUE(tabTo(s.txtto));
  retype(typedDate(r.shell.company.dtendfyr));
  r.pressButton(d, "cmdview");
  r.leave(d);
}

// The invoices of A00001 in that book are listed, Cash Sales and Credit
// Sales adding up to the Total.
void partyBillsListed(KeyboardRoads& r) {
  const std::vector<std::string> books = r.workbooks();
  ASSERT_EQ(books.size(), 1u) << ::testing::PrintToString(r.messages());
  const std::string& book = books[0];
  EXPECT_NE(book.find("Party Wise Sales of :" + r.noted["book"]), std::string::npos) << cellTexts(book);
  Amount cash, credit;
  int bills = 0;
  engine::Table& h = r.table("twslh");
  for (h.setOrder(""), h.goTop(); !h.eof(); h.skip()) {
    if (h.trimmed("f_mas") != "A00001" || h.trimmed("f_mbook") != "S01") continue;
    if (h.trimmed("date") < r.shell.company.dtbegfyr || h.trimmed("date") > Date::today().stored()) continue;
    ++bills;
    (h.number("cscr") == 2 ? cash : credit) += Amount::ofStored(h.text("netamt"));
  }
  EXPECT_GE(bills, 10);
  EXPECT_NE(book.find("Cash Sales"), std::string::npos);
  EXPECT_NE(book.find("Credit Sales"), std::string::npos);
  EXPECT_NE(book.find(numberText(cash + credit)), std::string::npos) << "Total " << cellTexts(book);
  if (!credit.isZero()) {
    EXPECT_NE(book.find(numberText(credit)), std::string::npos) << cellTexts(book);
  }
  if (!cash.isZero()) {
    EXPECT_NE(book.find(numberText(cash)), std::string::npos) << cellTexts(book);
  }
}

// The PO-wise ledger of the year: Down into the agent list, F10 ticks every
// agent, View.
void poLedgerOfTheYear(KeyboardRoads& r, QDialog& d) {
  auto& s = dynamic_cast<invr::stpolgr&>(d);
  ASSERT_TRUE(tabTo(s.txtfrom));
  retype(typedDate(r.shell.company.dtbegfyr));
  ASSERT_TRUE(tabTo(s.txtto));
  retype(typedDate(r.shell.company.dtendfyr));
  ASSERT_TRUE(tabTo(s.AgtList));
  press(Qt::Key_Down);
  press(Qt::Key_F10);
  ASSERT_FALSE(s.AgtList->tickedCodes().empty());
  r.pressButton(d, "cmdview");
  r.leave(d);
}

// ---- a weight line

// The weight line: make and model typed, 4 coils weighing 9.5 in all at 850
// by weight, Save with the tax category the product proposes.
void weightLine(KeyboardRoads& r, QDialog& d) {
  auto& l = dynamic_cast<inv::invshowprdadd&>(d);
  ASSERT_NE(l.txtweight, nullptr) << "the weight line";
  ASSERT_TRUE(holds(l.cmbmake, focused())) << "the line starts at the make";
  retype("DEMO");
  press(Qt::Key_Return);
  ASSERT_TRUE(holds(l.cmbmodel, focused()));
  retype("COPPER WIRE");
  press(Qt::Key_Return);
  ASSERT_TRUE(tabTo(l.txtqty));
  retype("4");
  ASSERT_TRUE(tabTo(l.txtweight));
  retype("9.5");
  ASSERT_TRUE(tabTo(l.txtrate));
  retype("850");
  press(Qt::Key_Return);
  ASSERT_TRUE(tabTo(l.cmdsave));
  press(Qt::Key_Space);
  r.noted["line"] = l.savedEunq();
  EXPECT_FALSE(l.savedEunq().empty()) << ::testing::PrintToString(r.messages());
  r.leave(d);
}

void weightLineStored(KeyboardRoads& r) {
  ASSERT_FALSE(r.noted["line"].empty()) << ::testing::PrintToString(r.messages());
  engine::Table& lines = r.table("twsll");
  bool found = false;
  for (lines.setOrder(""), lines.goTop(); !lines.eof(); lines.skip())
    if (lines.trimmed("eunq") == r.noted["line"]) {
      found = true;
      EXPECT_EQ(lines.trimmed("unq"), r.noted["invoice"]);
      EXPECT_FALSE(lines.trimmed("f_mstcat").empty()) << "the line carries its tax category";
      EXPECT_EQ(Decimal::ofStored(lines.text("qty")), Decimal::whole(4));
      EXPECT_EQ(Decimal::ofStored(lines.text("weight")), *Decimal::parse("9.5"));
      EXPECT_EQ(Amount::ofStored(lines.text("amt")), *Amount::parse("8075.00")) << "9.5 by weight at 850";
    }
  EXPECT_TRUE(found) << "the line is stored";
}

// ---- the final accounts

// The statement's screen: "Rebuild Trial Balance" as on the date it shows,
// then "Print".
const Clerk rebuildAndPrint = buttons({"cmdrebuild", "cmdprint"});

// A figure as the workbook's cells hold it: the amount's digits, its
// trailing zeros of the paise dropped.
std::string cellFigure(Amount a) {
  std::string t = a.magnitude().text();
  while (!t.empty() && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

// The one workbook written holds the statement of the rebuilt trial
// balance: its heading, every schedule of both sides by name and amount,
// the result and the total, and the texts of `wanted`.
std::function<void(KeyboardRoads&)> statementPrinted(programs::accounts::FinalStatement statement,
                                                     std::vector<std::string> wanted) {
  return [statement, wanted](KeyboardRoads& r) {
    const std::vector<std::string> books = r.workbooks();
    ASSERT_EQ(books.size(), 1u) << ::testing::PrintToString(r.messages());
    const std::string& book = books[0];
    const programs::accounts::FinalAccounts shown = programs::accounts::finalAccounts(r.session, statement);
    // The demo comes with no trial balance built: the screen proposed the
    // date the trial balance form starts with.
    EXPECT_EQ(shown.asOn, programs::accounts::trialStartDate("", r.shell.company.dtendfyr,
                                                             QDate::currentDate().toString("yyyyMMdd").toStdString()))
        << "rebuilt as on the date the screen proposed";
    std::vector<std::string> want = wanted;
    want.push_back(programs::accounts::statementHeading(statement, shown.asOn));
    for (const auto* side : {&shown.left, &shown.right})
      for (const programs::accounts::FinalSchedule& s : *side) {
        want.push_back(s.name);
        want.push_back(cellFigure(s.amount));
      }
    ASSERT_FALSE(shown.left.empty() && shown.right.empty()) << "the statement has schedules";
    for (const programs::accounts::FinalResult* line : {&shown.gross, &shown.result})
      if (!line->label.empty()) {
        want.push_back(line->label);
        want.push_back(cellFigure(line->amount));
      }
    want.push_back(cellFigure(shown.total));
    for (const std::string& w : want)
      EXPECT_NE(book.find(w), std::string::npos) << "the workbook lacks \"" << w << "\": " << cellTexts(book);
  };
}

// ---- instalments: the dues of the year's third month
// The due report's screen: the date typed, Tab to the accounts, F10 ticks
// them all, View.
std::string thirdMonthEnd(const KeyboardRoads& r) {
  return LastDateOfMonth(Date::fromStored(r.shell.company.dtbegfyr).addDays(61)).display();
}
void dueInstalmentsOfTheThirdMonth(KeyboardRoads& r, QDialog& d) {
  auto& s = dynamic_cast<accr::installmentpost&>(d);
  ASSERT_TRUE(holds(s.txtdate, focused())) << "the screen starts at the date";
  retype(thirdMonthEnd(r));
  press(Qt::Key_Tab);
  ASSERT_TRUE(holds(s.lstaccount, focused())) << "the accounts come after the date, not " << orv::testing::focusName();
  press(Qt::Key_Down);
  press(Qt::Key_F10);
  ASSERT_FALSE(s.lstaccount->tickedCodes().empty());
  r.pressButton(d, "cmdaction");
  r.leave(d);
}
void instalmentPartyDue(KeyboardRoads& r) {
  workbookHolds({"Due/Installment Outstanding", "As on: " + thirdMonthEnd(r), "RAVI KUMAR (INSTALMENTS)",
                 "12 STATION ROAD", "Net Due"})(r);
}

std::vector<RoadCase> roads() {
  std::vector<RoadCase> out;
  out.push_back({"day book print", "jcbbuk", 4, {{"jcbbuk", buttons({"cmdview", "Btn1"})}}, {},
                 workbookHolds({"DAY BOOK"})});
  // The trial balance is built first (its closing stock as proposed), then
  // printed.
  const Clerk closingStock = [](KeyboardRoads& r, QDialog& d) { r.leave(d); };
  out.push_back({"trial balance print", "tbal", 4,
                 {{"bpt_trial", buttons({"cmdbuild", "cmdprint"})}, {"fbclstkf", closingStock}}, {},
                 workbookHolds({"TRIAL BALANCE", "ANAND MOBILE CENTRE", "CAPITAL A/C"})});
  // The final statements: the trial balance rebuilt from their own screen,
  // then printed with its figures.
  out.push_back({"trading account print", "trd", 4, {{"bpt", rebuildAndPrint}}, {},
                 statementPrinted(programs::accounts::FinalStatement::Trading,
                                  {"OPENING STOCK A/C", "CLOSING STOCK A/C", "SALES A/C", "GROSS PROFIT"})});
  out.push_back({"profit and loss print", "pl", 4, {{"bpt", rebuildAndPrint}}, {},
                 statementPrinted(programs::accounts::FinalStatement::ProfitAndLoss, {"GROSS PROFIT"})});
  out.push_back({"balance sheet print", "bs", 4, {{"bpt", rebuildAndPrint}}, {},
                 statementPrinted(programs::accounts::FinalStatement::BalanceSheet, {"CAPITAL A/C", "STOCK IN HAND"})});
  out.push_back({"cash book print", "cbkrpt", 4,
                 {{"finbkslc", buttons({"cmdfinbook"})}, {"finbook", buttons({"cmdprint"})}}, {},
                 workbookHolds({"CASH BOOK", "ANAND MOBILE CENTRE", "CASH SALES A/C"})});
  out.push_back({"ledger print", "lgr", 4, {{"ledger", printLedger}}, {},
                 workbookHolds({"ANAND MOBILE CENTRE"})});
  out.push_back({"receivable dues print", "rdue", 4,
                 {{"duelist", allPartiesDues}, {"duesshow", buttons({"cmdprint"})}}, {},
                 workbookHolds({"ANAND MOBILE CENTRE"})});
  out.push_back({"stock statement print", "stkrpt", 1,
                 {{"stkrpts", buttons({"cmdstatement"})}, {"stkstmt", buttons({"cmdshow"})}}, {},
                 workbookHolds({"Stock Statement", "Mobile Charger", "Paracip 500 Tab"})});
  out.push_back({"cash receipt settling a bill", "cashbk", 4,
                 {{"accbkslc", chooseBook}, {"accshow", addFromBrowser},
                  {"accshowadd", cashReceipt}, {"accbilldue", adjustFirstBill}},
                 noteOpenBill, receiptSettlesTheBill});
  out.push_back({"bank payment", "bankbk", 4,
                 {{"accbkslc", chooseBook}, {"accshow", addFromBrowser}, {"accemode", mode("cmdpayments")},
                  {"accshowadd", bankPayment}},
                 noteVoucherCount, paymentStored});
  out.push_back({"contra", "cashbk", 4,
                 {{"accbkslc", chooseBook}, {"accshow", addFromBrowser}, {"accshowadd", contraVoucher}},
                 noteVoucherCount, contraStored});
  out.push_back({"journal voucher", "jrnbvc", 4, {{"jrnlshow", addFromBrowser}, {"jrnlshowadd", journalVoucher}},
                 noteJournalCount, journalStored});
  out.push_back({"recreate ledger", "reclgr", 6, {}, spoilTheLedger, ledgerRecreated});
  out.push_back({"challans into an invoice", "chtoinv", 1,
                 {{"invbkslc", chooseInventoryBook}, {"duechallantoinv", convertChallans}}, {}, invoiceOfTheChallans});
  out.push_back({"sales return note against its bill", "crdrdealer", 1,
                 {{"scrinvshow", addFromBrowser}, {"scrinvshowadd", noteEntry(1)}, {"scrinvshowprdadd", returnLine("1")},
                  {"scrinvshowretadd", soldBill}},
                 {}, returnLinkedToItsBill});
  out.push_back({"sales return beyond its bill", "crdrdealer", 1,
                 {{"scrinvshow", addFromBrowser}, {"scrinvshowadd", noteEntry(1)}, {"scrinvshowprdadd", returnLine("9")},
                  {"scrinvshowretadd", soldBillBeyond}},
                 {}, returnWithoutABill});
  out.push_back({"discount note", "crdrdealer", 1,
                 {{"scrinvshow", addFromBrowser}, {"scrinvshowadd", noteEntry(2)}, {"scrinvshowprdadd2", discountLine}},
                 {}, discountStored});
  out.push_back({"serial check list shows the sales mismatches, then prints", "stkrpt", 1,
                 {{"stkrpts", serialCheckButton}, {"serialchklst", buttons({"cmdview"})},
                  {"serialchkview", salesMismatchesShown}},
                 loseASoldSerial, mismatchPrinted});
  out.push_back({"medical invoice with the batch by Enter", "salinv", 1,
                 {{"invbkslc", chooseBookNamed("MEDICAL SALES")}, {"invshow", addFromBrowser},
                  {"invshowadd", invoiceHeader}, {"invshowprdaddmd", medicalLineByEnter}},
                 {}, medicalLineStored});
  out.push_back({"sales register print", "aregs", 1,
                 {{"acregister", buttons({"cmd1"})}, {"register", salesRegisterOfTheMonth}}, {}, salesRegisterListed});
  out.push_back({"missing bills of a book", "invchklst", 1,
                 {{"rptinvcheck", buttons({"cmd1"})}, {"rptmissingbills", missingBillsOfTheSeriesBook}}, {},
                 workbookHolds({"Missing Invoice List (SALES AB)", "Invoice No"})});
  // ---- the share portfolio's masters: F2 in the list, the entry typed and saved
  {
    // The entry screen: each box reached by Tab and typed, then Save by Space.
    auto typedEntry = [](std::vector<std::pair<const char*, std::string>> boxes) -> Clerk {
      return [boxes](KeyboardRoads& r, QDialog& d) {
        for (const auto& [name, text] : boxes) {
          auto* box = d.findChild<controls::txt*>(name);
          ASSERT_NE(box, nullptr) << name;
          ASSERT_TRUE(tabTo(box)) << name;
          type(text);
        }
        r.pressButton(d, "cmdsave");
        r.leave(d);
      };
    };
    const Clerk addByF2 = [](KeyboardRoads& r, QDialog& d) {
      press(Qt::Key_F2);
      r.leave(d);
    };
    auto stored = [](const char* alias, const char* name, const char* field, const char* value) {
      return [=](KeyboardRoads& r) {
        engine::Table& t = r.table(alias);
        int found = 0;
        for (t.setOrder(""), t.goTop(); !t.eof(); t.skip())
          if (t.trimmed("name") == name) {
            ++found;
            EXPECT_EQ(t.trimmed(field), value);
          }
        EXPECT_EQ(found, 1) << name << " " << ::testing::PrintToString(r.messages());
      };
    };
    out.push_back({"demat account added", "dematmas", 7,
                   {{"s_demat", addByF2}, {"s_dematadd", typedEntry({{"txtname", "icici demat"}, {"txthname", "icici securities"}})}},
                   {}, stored("smbook", "ICICI DEMAT", "hname", "ICICI SECURITIES")});
    out.push_back({"share added", "shrmas", 7,
                   {{"s_sharemas", addByF2}, {"s_sharemasadd", typedEntry({{"txtname", "wipro ltd"}, {"txtlistedin", "nse"}})}},
                   {}, stored("shrmas", "WIPRO LTD", "listedin", "NSE")});
  }
  // ---- share broker bills: a demat account chosen, a bill added from the
  // browser with F2, its header typed and saved, its first line typed and
  // saved, the bill left without continuing.
  {
    const Clerk chooseDemat = [](KeyboardRoads& r, QDialog& d) {
      auto* list = d.findChild<QComboBox*>("cbodemat");
      ASSERT_NE(list, nullptr);
      ASSERT_TRUE(tabTo(list));
      press(Qt::Key_Down);
      r.pressButton(d, "cmdcontinue");
      r.leave(d);
    };
    const Clerk addBill = [](KeyboardRoads& r, QDialog& d) {
      press(Qt::Key_F2);
      r.leave(d);
    };
    const Clerk billHeader = [](KeyboardRoads& r, QDialog& d) {
      for (const auto& [name, text] : {std::pair<const char*, const char*>{"txtbn", "zb/77"}, {"txtbillamt", "1000"}}) {
        auto* box = d.findChild<QLineEdit*>(name);
        ASSERT_NE(box, nullptr) << name;
        ASSERT_TRUE(tabTo(box)) << name;
        type(text);
      }
      r.pressButton(d, "cmdsave");  // opens the first line
      r.ui.questionAnswers = {false};
      r.pressButton(d, "cmdexit");
    };
    const Clerk billLine = [](KeyboardRoads& r, QDialog& d) {
      for (const auto& [name, text] : {std::pair<const char*, const char*>{"txtqty", "10"}, {"txtrate", "1000"}}) {
        auto* box = d.findChild<QLineEdit*>(name);
        ASSERT_NE(box, nullptr) << name;
        ASSERT_TRUE(tabTo(box)) << name;
        type(text);
      }
      r.pressButton(d, "cmdsave");
      r.leave(d);
    };
    const auto billStored = [](KeyboardRoads& r) {
      std::string unq, key;
      engine::Table& h = r.table("stph");
      for (h.setOrder(""), h.goTop(); !h.eof(); h.skip())
        if (h.trimmed("bn") == "ZB/77") {
          unq = h.trimmed("unq");
          key = programs::shares::shareBillKey(h.trimmed("f_smbook"), unq);
        }
      ASSERT_FALSE(unq.empty()) << ::testing::PrintToString(r.messages());
      const std::vector<programs::shares::ShareLine> lines = programs::shares::shareLines(r.session, unq);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].qty, 10);
      EXPECT_EQ(lines[0].amt.text(), "10000.00");
      EXPECT_TRUE(programs::shares::holdingMismatches(r.session).empty());
      int posted = 0;
      engine::Table& l = r.table("lgr");
      for (l.setOrder(""), l.goTop(); !l.eof(); l.skip())
        if (l.trimmed("unq") == key) ++posted;
      EXPECT_EQ(posted, 2) << "the bill is posted";
    };
    out.push_back({"broker bill added line by line", "shrpur", 7,
                   {{"s_bkslc", chooseDemat}, {"s_inv", addBill}, {"s_invadd", billHeader}, {"s_invladd", billLine}},
                   {}, billStored});
  }
  // ---- share reports: an inward transfer added from the browser with its
  // first line, the stock ledger of a share shown and exported, the stock
  // statement of the year viewed.
  {
    const Clerk chooseDemat = [](KeyboardRoads& r, QDialog& d) {
      auto* list = d.findChild<QComboBox*>("cbodemat");
      ASSERT_NE(list, nullptr);
      ASSERT_TRUE(tabTo(list));
      press(Qt::Key_Down);
      r.pressButton(d, "cmdcontinue");
      r.leave(d);
    };
    const Clerk addTransfer = [](KeyboardRoads& r, QDialog& d) {
      press(Qt::Key_F2);
      r.leave(d);
    };
    const Clerk transferHeader = [](KeyboardRoads& r, QDialog& d) {
      r.pressButton(d, "cmdsave");  // opens the first line
      r.pressButton(d, "cmdexit");
    };
    const Clerk transferLine = [](KeyboardRoads& r, QDialog& d) {
      for (const auto& [name, text] : {std::pair<const char*, const char*>{"txtqty", "25"}, {"txtrate", "40"}}) {
        auto* box = d.findChild<QLineEdit*>(name);
        ASSERT_NE(box, nullptr) << name;
        ASSERT_TRUE(tabTo(box)) << name;
        type(text);
      }
      r.pressButton(d, "cmdsave");
      r.leave(d);
    };
    const auto transferStored = [](KeyboardRoads& r) {
      std::string unq;
      engine::Table& h = r.table("stph");
      for (h.setOrder(""), h.goTop(); !h.eof(); h.skip())
        if (h.trimmed("type") == "I" && !h.logical("opening")) unq = h.trimmed("unq");
      ASSERT_FALSE(unq.empty()) << ::testing::PrintToString(r.messages());
      const std::vector<programs::shares::ShareLine> lines = programs::shares::shareLines(r.session, unq);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].qty, 25);
      EXPECT_EQ(lines[0].trantype, 1);
      EXPECT_EQ(lines[0].amt.text(), "1000.00");
      EXPECT_TRUE(programs::shares::holdingMismatches(r.session).empty());
      EXPECT_EQ(r.ui.count(ScriptedUi::Kind::Message, programs::shares::kEntryCompleted), 1)
          << ::testing::PrintToString(r.messages());
    };
    out.push_back({"share transfer inward added", "shrstkin", 7,
                   {{"s_bkslc", chooseDemat}, {"s_inv", addTransfer}, {"s_invioadd", transferHeader},
                    {"s_invladd", transferLine}},
                   {}, transferStored});
    // The first share by name (HDFC BANK LTD, brought in as opening stock).
    const Clerk ledgerShown = [](KeyboardRoads& r, QDialog& d) {
      r.pressButton(d, "cmdshow");
      auto* list = d.findChild<QTreeWidget*>("lstledger");
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->topLevelItemCount(), 2);
      EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "Opn     1");
      EXPECT_EQ(list->topLevelItem(1)->text(5).trimmed().toStdString(), "200");
      r.pressButton(d, "cmdexport");
      r.leave(d);
    };
    out.push_back({"share stock ledger shown and exported", "shrstklgr", 7, {{"s_stklgr", ledgerShown}}, {},
                   [](KeyboardRoads& r) {
                     const std::vector<std::string> books = r.workbooks();
                     ASSERT_EQ(books.size(), 1u) << ::testing::PrintToString(r.messages());
                     EXPECT_NE(books[0].find("Share : HDFC BANK LTD,  BSE"), std::string::npos);
                     EXPECT_NE(books[0].find("Opn     1"), std::string::npos);
                   }});
    const Clerk statementViewed = [](KeyboardRoads& r, QDialog& d) {
      auto* from = d.findChild<QLineEdit*>("Date1");
      ASSERT_NE(from, nullptr);
      ASSERT_TRUE(tabTo(from));
      retype(Date::fromStored(r.shell.company.dtbegfyr).display());
      r.pressButton(d, "cmdview");
      r.leave(d);
    };
    out.push_back({"share stock statement viewed", "shrstkstmt", 7, {{"s_stkstmt", statementViewed}}, {},
                   [](KeyboardRoads& r) {
                     const std::vector<std::string> books = r.workbooks();
                     ASSERT_EQ(books.size(), 1u) << ::testing::PrintToString(r.messages());
                     // TATA STEEL: 100 bought at 245.75, 30 moved out: 70 at that average.
                     EXPECT_NE(books[0].find("17202.5"), std::string::npos) << books[0].substr(0, 400);
                     // HDFC BANK: 200 brought in at 1450 as opening stock.
                     EXPECT_NE(books[0].find("290000"), std::string::npos);
                   }});
  }
  // ---- insurance policies: a policy added by keys, a premium paid, the due list
  {
    auto boxOf = [](QDialog& d, const char* name) {
      auto* box = d.findChild<controls::txt*>(name);
      EXPECT_NE(box, nullptr) << name;
      return box;
    };
    const Clerk addByF2 = [](KeyboardRoads& r, QDialog& d) {
      press(Qt::Key_F2);
      r.leave(d);
    };
    // The issue date typed, Tab into the installment list (it opens), Up
    // from Quarterly to Monthly and Enter, which moves on; the premium typed.
    const Clerk policyTyped = [boxOf](KeyboardRoads& r, QDialog& d) {
      type("jeevan labh 5151");
      ASSERT_TRUE(tabTo(boxOf(d, "txtcompany")));
      type("lic of india");
      ASSERT_TRUE(tabTo(boxOf(d, "txtamt")));
      retype("300000");
      ASSERT_TRUE(tabTo(boxOf(d, "txtidate")));
      retype("10/11/2025");
      press(Qt::Key_Tab);
      press(Qt::Key_Up);
      press(Qt::Key_Return);
      EXPECT_EQ(d.findChild<QComboBox*>("cmbinsttype")->currentText(), "Monthly");
      EXPECT_EQ(boxOf(d, "txtduedate")->text(), "10/12/2025") << "the first due date, one month on";
      ASSERT_TRUE(tabTo(boxOf(d, "txtpamt")));
      retype("1500");
      r.pressButton(d, "cmdsave");
      r.leave(d);
    };
    out.push_back({"insurance policy added", "insmas", 7,
                   {{"i_mas", addByF2}, {"i_masadd", policyTyped}},
                   {},
                   [](KeyboardRoads& r) {
                     engine::Table& t = r.table("insmas");
                     int found = 0;
                     for (t.setOrder(""), t.goTop(); !t.eof(); t.skip())
                       if (t.trimmed("name") == "JEEVAN LABH 5151") {
                         ++found;
                         EXPECT_EQ(t.trimmed("company"), "LIC OF INDIA");
                         EXPECT_EQ(t.trimmed("policytype"), "L");
                         EXPECT_EQ(t.trimmed("insttype"), "M");
                         EXPECT_EQ(t.trimmed("idate"), "20251110");
                         EXPECT_EQ(t.trimmed("duedate"), "20251210");
                         EXPECT_EQ(Amount::ofStored(t.text("amt")), Amount::rupees(300000));
                         EXPECT_EQ(Amount::ofStored(t.text("pamt")), Amount::rupees(1500));
                       }
                     EXPECT_EQ(found, 1) << ::testing::PrintToString(r.messages());
                   }});
    // The payment: the first policy by name as proposed, the date today,
    // Cash (the cheque boxes closed, Tab passes them), the amount typed.
    const Clerk premiumTyped = [boxOf](KeyboardRoads& r, QDialog& d) {
      ASSERT_TRUE(tabTo(boxOf(d, "txtamt")));
      retype("2500");
      ASSERT_TRUE(tabTo(boxOf(d, "txtprecno")));
      type("PR/9001");
      r.pressButton(d, "cmdsave");
      r.leave(d);
    };
    out.push_back({"insurance premium paid", "instrn", 7,
                   {{"i_trn",
                     [](KeyboardRoads& r, QDialog& d) {
                       press(Qt::Key_F2);
                       backTo(d);
                       EXPECT_EQ(d.findChild<controls::txt*>("txtprecno")->text(), "PR/9001")
                           << "the payment made today is the last by date";
                       r.leave(d);
                     }},
                    {"i_trnadd", premiumTyped}},
                   {},
                   [](KeyboardRoads& r) {
                     engine::Table& t = r.table("instrn");
                     int found = 0;
                     for (t.setOrder(""), t.goTop(); !t.eof(); t.skip())
                       if (t.trimmed("precno") == "PR/9001") {
                         ++found;
                         EXPECT_EQ(t.trimmed("date"), Date::today().stored());
                         EXPECT_EQ(t.trimmed("paymode"), "C");
                         EXPECT_EQ(Amount::ofStored(t.text("amt")), Amount::rupees(2500));
                         engine::Table& p = r.table("insmas");
                         for (p.setOrder(""), p.goTop(); !p.eof(); p.skip())
                           if (p.trimmed("code") == t.trimmed("f_insmas")) {
                             EXPECT_EQ(p.trimmed("name"), programs::insurance::kDemoLifePolicy);
                           }
                       }
                     EXPECT_EQ(found, 1) << ::testing::PrintToString(r.messages());
                   }});
    out.push_back({"insurance due list", "insdue", 7,
                   {{"i_warn",
                     [](KeyboardRoads& r, QDialog& d) {
                       auto* grid = d.findChild<QTableWidget*>("grdpolicy");
                       ASSERT_NE(grid, nullptr);
                       ASSERT_EQ(grid->rowCount(), 1) << "the life policy only; the general one is never listed";
                       EXPECT_EQ(grid->item(0, 0)->text().toStdString(), programs::insurance::kDemoLifePolicy);
                       const bool ahead = grid->item(0, 2)->text() != QString::fromStdString(Date::today().display());
                       EXPECT_EQ(grid->item(0, 0)->background().color(),
                                 ahead ? insure::i_warn::lightGreen() : insure::i_warn::lightRed());
                       r.leave(d);
                     }}},
                   {},
                   [](KeyboardRoads& r) { EXPECT_TRUE(r.messages().empty()) << ::testing::PrintToString(r.messages()); }});
  }
  // The serial-wise and party registers.
  out.push_back({"serial-wise sales register style 4", "aregs", 1,
                 {{"acregister", buttons({"cmd10"})}, {"salregstyle4", buttons({"cmdprint"})}}, {},
                 serialRegisterListed});
  out.push_back({"stock out register with its tax detail", "aregs", 1,
                 {{"acregister", buttons({"cmd8"})}, {"vat_sti_reg", buttons({"cmdprint"})}}, {},
                 workbookHolds({"STOCK OUT REGISTER", "MEMO NO", "NET AMOUNT", "Total"})});
  out.push_back({"party bill-wise sales of the first customer", "salana", 1,
                 {{"cmana", buttons({"cmd20"})}, {"anamasbnsal", partyBillWiseOfTheFirstCustomer}}, {},
                 partyBillsListed});
  // sales analyses: salesman sales with commission, collection, area sales
  out.push_back({"salesman sales with commission", "salana", 1,
                 {{"cmana", buttons({"cmd5"})}, {"anaagtsal", salesmanOfTheMonth}}, {},
                 workbookHolds({"Agent/Sales Man Company,Product Wise Sles", "Sales Man/Agent: COUNTER SALES",
                                "CELLTECH", "DEMO BRANDS", "Commission", "50.00 Pcs", ">100.0000<"})});
  out.push_back({"salesman collection", "salana", 1,
                 {{"cmana", buttons({"cmd10"})}, {"anaagtcoll", collectionOfTheMonth}}, {},
                 workbookHolds({"Sales Man Wise Collection", "MEHTA TELECOM", "MUMBAI", ">2500.0000<"})});
  out.push_back({"area sales of a make", "salana", 1,
                 {{"cmana", buttons({"cmd18"})}, {"rptareacmpsales", areasOfTheMonth}}, {},
                 workbookHolds({"Area Wise Sales for : DEMO BRANDS", "Area : PUNE", "ANAND MOBILE CENTRE"})});
  // analyses: product cases, tax category, scheme discount
  {
    // The year's first month (or the second) typed into an analysis
    // screen's From and To.
    auto firstMonth = [](KeyboardRoads& r, invr::AnalysisScreen& s, int month = 0) {
      const Date start = Date::fromStored(r.shell.company.dtbegfyr).addDays(30 * month);
      r.noted["from"] = start.stored();
      r.noted["to"] = start.addDays(29).stored();
      ASSERT_TRUE(tabTo(s.date1));
      retype(typedDate(r.noted["from"]));
      ASSERT_TRUE(tabTo(s.date2));
      retype(typedDate(r.noted["to"]));
    };
    // Product sales of book S01: the book typed, the month, View.
    const Clerk productSalesOfTheMonth = [firstMonth](KeyboardRoads& r, QDialog& d) {
      auto& s = dynamic_cast<invr::anaprdsal&>(d);
      std::string bookName;
      engine::Table& bk = r.table("bk");
      for (bk.setOrder(""), bk.goTop(); !bk.eof(); bk.skip())
        if (bk.trimmed("code") == "S01") bookName = bk.trimmed("name");
      ASSERT_TRUE(holds(s.bkgrpitlst, focused())) << orv::testing::focusName();
      retype(bookName);
      press(Qt::Key_Return);
      ASSERT_EQ(s.bkgrpitlst->seleval(), "S01");
      firstMonth(r, s, 1);
      if (::testing::Test::HasFatalFailure()) return;
      ASSERT_TRUE(tabTo(s.REMprn));
      type("april sales");
      r.pressButton(d, "cmdview");
      r.leave(d);
    };
    // Cash and credit sales add up to total sales, the second month's S01
    // bills' net at the working branch (the menu's choice); the screen
    // guard's 29 pieces of its box pack show as 2 boxes and 5 pieces.
    const auto productSalesListed = [](KeyboardRoads& r) {
      const std::vector<std::string> books = r.workbooks();
      ASSERT_EQ(books.size(), 1u) << ::testing::PrintToString(r.messages());
      const std::string& book = books[0];
      Amount cash, credit;
      engine::Table& h = r.table("twslh");
      for (h.setOrder(""), h.goTop(); !h.eof(); h.skip()) {
        const std::string date = h.trimmed("date");
        if (h.trimmed("f_mbook") != "S01" || date < r.noted["from"] || date > r.noted["to"]) continue;
        if (h.trimmed("f_mbrnch") != r.session.globals().branchcode) continue;
        (h.number("cscr") == 2 ? cash : credit) += Amount::ofStored(h.text("netamt"));
      }
      ASSERT_FALSE((cash + credit).isZero());
      for (const Amount& a : {cash, credit, cash + credit}) {
        if (a.isZero()) continue;
        char text[32];
        std::snprintf(text, sizeof text, ">%.4f<", a.toNumber());
        EXPECT_NE(book.find(text), std::string::npos) << text << ": " << cellTexts(book);
      }
      for (const char* w : {"april sales.", "CASH SALES", "CREDIT SALES", "TOTAL SALES", "QTY"})
        EXPECT_NE(book.find(w), std::string::npos) << w << ": " << cellTexts(book);
      EXPECT_NE(book.find(std::string(programs::stock::kDemoScreenGuard) + " BOX OF 12"), std::string::npos)
          << cellTexts(book);
      EXPECT_NE(book.find(">2.0500<"), std::string::npos) << cellTexts(book);
    };
    // The tax category of the month's first S01 line typed in the list.
    const Clerk taxCategoryOfTheMonth = [firstMonth](KeyboardRoads& r, QDialog& d) {
      auto& s = dynamic_cast<invr::anaprdtaxsale&>(d);
      const std::string from = Date::fromStored(r.shell.company.dtbegfyr).stored();
      std::string category;
      engine::Table& l = r.table("twsll");
      for (l.setOrder(""), l.goTop(); !l.eof() && category.empty(); l.skip())
        if (l.trimmed("f_mbook") == "S01" && l.trimmed("date") >= from && !l.trimmed("f_mstcat").empty())
          category = l.trimmed("f_mstcat");
      std::string name;
      engine::Table& stc = r.table("stc");
      for (stc.setOrder(""), stc.goTop(); !stc.eof(); stc.skip())
        if (stc.trimmed("code") == category) name = stc.trimmed("name");
      ASSERT_FALSE(name.empty()) << category;
      r.noted["category"] = name;
      ASSERT_TRUE(holds(s.cmblist, focused())) << orv::testing::focusName();
      retype(name);
      press(Qt::Key_Return);
      ASSERT_EQ(s.cmblist->seleval(), category);
      firstMonth(r, s);
      if (::testing::Test::HasFatalFailure()) return;
      r.pressButton(d, "cmdview");
      r.leave(d);
    };
    const Clerk schemeOfTheMonth = [firstMonth](KeyboardRoads& r, QDialog& d) {
      auto& s = dynamic_cast<invr::anaschsalsum&>(d);
      firstMonth(r, s);
      if (::testing::Test::HasFatalFailure()) return;
      r.pressButton(d, "cmdview");
      r.leave(d);
    };
    out.push_back({"product sales in cases and pieces of book S01", "salana", 1,
                   {{"cmana", buttons({"cmd9"})}, {"anaprdsal", productSalesOfTheMonth}}, {}, productSalesListed});
    out.push_back({"product sales of a tax category", "salana", 1,
                   {{"cmana", buttons({"cmd23"})}, {"anaprdtaxsale", taxCategoryOfTheMonth}}, {},
                   workbookHolds({"TAX WISE PRODUCT SALES DETAIL", "COMPANY", "SALES VALUE", "TAX VALUE"})});
    out.push_back({"scheme and trade discount by product", "salana", 1,
                   {{"cmana", buttons({"cmd21"})}, {"anaschsalsum", schemeOfTheMonth}}, {},
                   workbookHolds({"Scheme & Trade Discount Distribution", "SCH. OPBAL", "TRD. BAL", "Total"})});
  }
  // analyses: serial, multiple, cross-table
  out.push_back({"product and serial analysis of the year", "salana", 1,
                 {{"cmana", buttons({"cmd7"})}, {"anaprdesn", serialAnalysisOfTheYear}}, {},
                 workbookHolds({"Wise Sales Analysis", "DEMO HANDSET", "HS0901", "HS0904"})});
  out.push_back({"multiple analysis of the year with serials", "salana", 1,
                 {{"cmana", buttons({"cmd8"})}, {"anamulti", multiAnalysisOfTheYear}}, {},
                 workbookHolds({"Sales Analysis", "Demo Handset", "HS0901", "ESN/IMEI"})});
  out.push_back({"cross-table of the make with ledger balances", "salana", 1,
                 {{"cmana", buttons({"cmd11"})}, {"cmpagmmassal", ledgerCrossTableOfTheYear}}, {},
                 workbookHolds({"MAKE/MODEL/PARTY WISE SALES", "BALANCE IN THOUSANDS", "DEMO HANDS",
                                "LEDGER"})});
  out.push_back({"weight line on the wire book", "salinv", 1,
                 {{"invbkslc", chooseBookNamed("WIRE SALES")}, {"invshow", addFromBrowser},
                  {"invshowadd", invoiceHeader}, {"invshowprdaddwt", weightLine}},
                 {}, weightLineStored});
  // Instalments: the due report of the instalment account.
  out.push_back({"due instalments as on the third month", "instopt", 5,
                 {{"installmentoptn", buttons({"cmddue"})}, {"installmentpost", dueInstalmentsOfTheThirdMonth}}, {},
                 instalmentPartyDue});
  // The vehicle registers: the demo's sold bike with its sale, the moved
  // one in the showroom; the agent's PO beside his receipt.
  out.push_back({"PDI register of the year", "stkrpt", 1,
                 {{"stkrpts", buttons({"cmdpdi1"})}, {"stpdireg", pdiRegisterOfTheYear}}, {},
                 workbookHolds({"PDI Register", "MD2A11CZ5NCA20001", "MD2A11CZ5NCA20002", "SHOWROOM", "61000.0000"})});
  out.push_back({"PO wise ledger of the year", "stkrpt", 1,
                 {{"stkrpts", buttons({"cmdpolgr"})}, {"stpolgr", poLedgerOfTheYear}}, {},
                 workbookHolds({"PO Wise Ledger : ", "RECEIVED FROM AGENT", "20000.0000"})});
  // ---- spreadsheet imports: a service centre's count sheet, chosen and
  // marked from the sales analysis centre's "Inventroy Compare".
  out.push_back({"count sheet marked from the sales analysis", "salana", 1,
                 {{"cmana", buttons({"cmd17"})},
                  {"inventoryexcelimport",
                   [](KeyboardRoads& r, QDialog& d) {
                     auto* choose = d.findChild<controls::btn*>("cmdselect");
                     auto* take = d.findChild<controls::btn*>("cmdimport");
                     ASSERT_TRUE(choose && take);
                     ASSERT_TRUE(tabTo(choose));
                     press(Qt::Key_Space);
                     ASSERT_TRUE(take->isEnabled()) << ::testing::PrintToString(r.messages());
                     ASSERT_TRUE(tabTo(take));
                     press(Qt::Key_Space);
                     r.leave(d);
                   }}},
                 [](KeyboardRoads& r) {
                   r.shell.company.BUSSTYPE = 5;
                   const std::filesystem::path sheet = r.tmp.dir / "count.xlsx";
                   report::xlobj x(r.session, r.shell.company);
                   ASSERT_TRUE(x.openfile(sheet.string()));
                   x.setvalue("B1", engine::Value("CODE"));
                   x.setvalue("B2", engine::Value("A100"));
                   x.setvalue("C2", engine::Value("CHARGER"));
                   x.setvalue("F2", engine::Value(4.0));
                   x.save();
                   r.noted["sheet"] = sheet.string();
                   r.ui.fileAnswers.push_back(sheet.string());
                 },
                 [](KeyboardRoads& r) {
                   EXPECT_EQ(r.seen, (std::vector<std::string>{"cmana", "inventoryexcelimport"}));
                   const auto said = r.messages();
                   ASSERT_FALSE(said.empty());
                   EXPECT_EQ(said.back(), "ORV::Info: Upload Completed...");
                   report::WorkbookReader book(r.noted["sheet"]);
                   EXPECT_EQ(book.cell("O2").asText(), "OK");
                   EXPECT_EQ(book.cell("O1").asText(), "");
                 }});
  // The chassis follow-up of the vehicle book: from its browser's "Find"
  // page, "Multiple Update"; on "Rto Wise" the option "Rto Amount Not
  // Entered", Set Filter, an RTO amount typed on the first chassis and
  // "Update Data & Load Default Data". The bill holds it and its party's
  // ledger under the bill's key is debited it.
  static const auto partyLedger = [](KeyboardRoads& r) {
    Amount sum;
    engine::Table& lgr = r.table("lgr");
    for (lgr.goTop(); !lgr.eof(); lgr.skip())
      if (lgr.trimmed("unq") == r.noted["key"] && lgr.trimmed("f_mas") == r.noted["party"])
        sum = sum + Amount::ofStored(lgr.text("amt"));
    return sum;
  };
  out.push_back(
      {"chassis follow-up takes an RTO amount", "salinv", 1,
       {{"invbkslc", chooseBookNamed("VEHICLE SALES")},
        {"invshow",
         [](KeyboardRoads& r, QDialog& d) {
           auto& browser = dynamic_cast<inv::invshow&>(d);
           ASSERT_TRUE(tabTo(browser.pages->tabBar()));
           for (int i = 0; i < 6 && browser.pages->currentWidget() != browser.pgfind; ++i) press(Qt::Key_Right);
           ASSERT_EQ(browser.pages->currentWidget(), browser.pgfind);
           r.pressButton(d, "cmdmultiple");
           r.leave(d);
         }},
        {"invauto_rto_covernote",
         [](KeyboardRoads& r, QDialog& d) {
           auto& s = dynamic_cast<inv::invauto_rto_covernote&>(d);
           ASSERT_FALSE(s.rows().empty()) << "the demo's bikes sold";
           ASSERT_TRUE(tabTo(s.pages->tabBar()));
           for (int i = 0; i < 3 && s.pages->currentIndex() != 1; ++i) press(Qt::Key_Right);
           // Tab reaches the options, the arrows go to "Rto Amount Not
           // Entered" (second column, second row) and Space chooses it.
           const auto option = [&s] {
             return static_cast<int>(std::find(s.optrto.begin(), s.optrto.end(), focused()) - s.optrto.begin());
           };
           for (int i = 0; i < 40 && option() == static_cast<int>(s.optrto.size()); ++i) press(Qt::Key_Tab);
           ASSERT_LT(option(), static_cast<int>(s.optrto.size())) << "Tab reaches the RTO options";
           for (int i = 0; i < 6 && option() != 4; ++i) {
             const int at = option();
             press(at / 3 < 1 ? Qt::Key_Right : at / 3 > 1 ? Qt::Key_Left : at % 3 < 1 ? Qt::Key_Down : Qt::Key_Up);
           }
           ASSERT_EQ(option(), 4);
           press(Qt::Key_Space);
           ASSERT_TRUE(s.optrto[4]->isChecked());
           ASSERT_TRUE(tabTo(s.cmdrtofilter));
           press(Qt::Key_Space);
           ASSERT_EQ(focused(), s.grid);
           ASSERT_TRUE(s.grid->currentIndex().isValid()) << "a bike without an RTO amount";
           EXPECT_EQ(s.grid->columns()[static_cast<std::size_t>(s.grid->currentIndex().column())].name, "rtoamt");
           const programs::lines::ChassisRow bill = s.rows()[static_cast<std::size_t>(s.grid->currentIndex().row())];
           ASSERT_TRUE(bill.rtoamt.isZero());
           engine::Table& h = r.table("twslh");
           for (h.goTop(); !h.eof(); h.skip())
             if (h.trimmed("unq") == bill.unq) r.noted["key"] = h.trimmed("f_mbook") + bill.unq;
           r.noted["party"] = bill.f_mas;
           r.noted["before"] = partyLedger(r).text();
           type("1500");
           press(Qt::Key_Return);
           ASSERT_TRUE(tabTo(s.cmdupdate));
           press(Qt::Key_Space);
           r.leave(d);
         }}},
       {},
       [](KeyboardRoads& r) {
         EXPECT_TRUE(r.messages().empty()) << ::testing::PrintToString(r.messages());
         ASSERT_FALSE(r.noted["key"].empty());
         engine::Table& h = r.table("twslh");
         for (h.goTop(); !h.eof(); h.skip())
           if (h.trimmed("f_mbook") + h.trimmed("unq") == r.noted["key"]) {
             EXPECT_EQ(Amount::ofStored(h.text("rtoamt")), Amount::rupees(1500));
           }
         EXPECT_EQ(partyLedger(r) - Amount::ofStored(r.noted["before"]), Amount::rupees(-1500))
             << "the party's ledger is debited the RTO charge";
       }});
  // ---- service reports: the demo's pending job cards of the year, from the
  // sales analysis centre's "Party Wise Pending Job-Cards": the period typed,
  // View; the billed card is not among them.
  out.push_back({"pending job cards of the year", "salana", 1,
                 {{"cmana", buttons({"cmd14"})},
                  {"rptpendingjobcards",
                   [](KeyboardRoads& r, QDialog& d) {
                     auto& s = dynamic_cast<invr::rptjobcards&>(d);
                     auto typed = [](const std::string& t) { return t.substr(6, 2) + "/" + t.substr(4, 2) + "/" + t.substr(0, 4); };
                     ASSERT_TRUE(holds(s.date1, focused()));
                     retype(typed(r.shell.company.dtbegfyr));
                     ASSERT_TRUE(tabTo(s.date2));
                     retype(typed(r.shell.company.dtendfyr));
                     r.pressButton(d, "cmdview");
                     r.leave(d);
                   }}},
                 {},
                 [](KeyboardRoads& r) {
                   const data::CompanyGlobals& g = r.shell.company;
                   // The demo's job cards' amounts, pending or billed.
                   std::vector<std::string> pending, billed;
                   engine::Table& h = r.table("tjobh");
                   for (h.setOrder(""), h.goTop(); !h.eof(); h.skip())
                     (h.trimmed("bunq").empty() ? pending : billed)
                         .push_back(">" + Amount::ofStored(h.text("netamt")).text() + "00<");
                   ASSERT_EQ(pending.size(), 2u);
                   ASSERT_EQ(billed.size(), 1u);
                   workbookHolds({"Party Wise Pending Job-Cards", "From:" + c8toc(g.dtbegfyr) + " To:" + c8toc(g.dtendfyr),
                                  "MEHTA TELECOM", pending[0], pending[1]})(r);
                   const std::vector<std::string> books = r.workbooks();
                   ASSERT_EQ(books.size(), 1u);
                   EXPECT_EQ(books[0].find(billed[0]), std::string::npos) << "the billed job card";
                 }});
  // ---- utilities: the cess update, the purchase bill check list and the
  // challan grid's order number
  out.push_back({"special activity cess update", "spcact", 6,
                 {{"spcact",
                   [](KeyboardRoads& r, QDialog& d) {
                     r.ui.questionAnswers = {true};
                     r.pressButton(d, "cmdcess");
                     r.leave(d);
                   }}},
                 {},
                 [](KeyboardRoads& r) {
                   EXPECT_EQ(r.messages(), std::vector<std::string>{": Process Over\nNo cess changed."});
                 }});
  // ---- unused masters: the demo's unused account, its make with the one
  // unused product and its unused serial are listed and deleted from the
  // special activity menu, every other row unticked; the ledger and the
  // openings are untouched.
  {
    const auto onlyTicked = [](const char* keep) -> Clerk {
      return [keep](KeyboardRoads& r, QDialog& d) {
        auto& s = dynamic_cast<util::UnusedList&>(d);
        r.pressButton(d, "cmdprocess");
        if (::testing::Test::HasFatalFailure()) return;
        int kept = 0;
        ASSERT_TRUE(tabTo(s.lstunused->list1));
        for (int i = 0; i < s.rowCount(); ++i) {
          ASSERT_EQ(s.lstunused->list1->currentRowIndex(), i);
          if (s.firstCell(i) == keep)
            ++kept;
          else
            press(Qt::Key_Space);
          press(Qt::Key_Down);
        }
        ASSERT_EQ(kept, 1) << keep << " is listed once";
        r.ui.messageAnswers = {MsgAnswer::Yes, MsgAnswer::Ok};
        r.pressButton(d, "cmddelete");
        r.leave(d);
      };
    };
    const auto named = [](KeyboardRoads& r, const char* alias, const char* field, const std::string& value) {
      engine::Table& t = r.table(alias);
      int n = 0;
      for (t.setOrder(""), t.goTop(); !t.eof(); t.skip()) n += t.trimmed(field) == value;
      return n;
    };
    // The ledger rows and every opening, as one text to compare.
    const auto books = [](KeyboardRoads& r) {
      Amount openings;
      for (const char* alias : {"mas", "masot"}) {
        engine::Table& t = r.table(alias);
        for (t.setOrder(""), t.goTop(); !t.eof(); t.skip()) openings += Amount::ofStored(t.text("opbal"));
      }
      return std::to_string(r.table("lgr").count()) + " ledger rows, openings " + openings.text();
    };
    out.push_back({"unused masters deleted", "spcact", 6,
                   {{"spcact",
                     [](KeyboardRoads& r, QDialog& d) {
                       for (const char* b : {"cmddelacs", "cmddelprdcmp", "cmddelbch"}) {
                         r.pressButton(d, b);
                         if (::testing::Test::HasFatalFailure()) return;
                       }
                       r.leave(d);
                     }},
                    {"delacs", onlyTicked(programs::util::kDemoUnusedAccount)},
                    {"delprdcmp", onlyTicked(programs::util::kDemoUnusedProduct)},
                    {"delbch", onlyTicked(programs::util::kDemoUnusedSerial)}},
                   [named, books](KeyboardRoads& r) {
                     ASSERT_EQ(named(r, "mas", "name", programs::util::kDemoUnusedAccount), 1);
                     ASSERT_EQ(named(r, "prd", "name", programs::util::kDemoUnusedProduct), 1);
                     ASSERT_EQ(named(r, "cmp", "name", programs::util::kDemoUnusedMake), 1);
                     ASSERT_EQ(named(r, "BATCH", "batch", programs::util::kDemoUnusedSerial), 1);
                     r.noted["books"] = books(r);
                   },
                   [named, books](KeyboardRoads& r) {
                     EXPECT_EQ(r.seen, (std::vector<std::string>{"spcact", "delacs", "delprdcmp", "delbch"}));
                     EXPECT_EQ(named(r, "mas", "name", programs::util::kDemoUnusedAccount), 0);
                     EXPECT_EQ(named(r, "prd", "name", programs::util::kDemoUnusedProduct), 0);
                     EXPECT_EQ(named(r, "cmp", "name", programs::util::kDemoUnusedMake), 0) << "its last product went";
                     EXPECT_EQ(named(r, "BATCH", "batch", programs::util::kDemoUnusedSerial), 0);
                     EXPECT_EQ(books(r), r.noted["books"]);
                     EXPECT_EQ(r.messages(), (std::vector<std::string>{
                                                 "ORV::Alert: Are You Sure to Delete Selected A/cs,\nThe process cant be Rolled Back",
                                                 "ORV::Info: Process Completed .......",
                                                 "ORV::Alert: Are You Sure to Delete Selected Items,\nThe process cant be Rolled Back",
                                                 "ORV::Info: Process Completed .......",
                                                 "ORV::Alert: Are You Sure to Delete Selected Items,\nThe process cant be Rolled Back",
                                                 "ORV::Info: Process Completed ......."}));
                   }});
  }
  out.push_back({"purchase bill check list", "errlst", 6,
                 {{"errlst", buttons({"cmdpurchase"})}, {"purchklst", buttons({"cmdview"})}}, {},
                 workbookHolds({"PURCHASE BILL CHECK LIST", "BILL NO.", "BILL AMOUNT"})});
  out.push_back({"challan order number", "dprateupd", 6,
                 {{"dprateupdate",
                   [](KeyboardRoads& r, QDialog& d) {
                     auto& s = dynamic_cast<util::dprateupdate&>(d);
                     ASSERT_TRUE(holds(s.grid, focused()));
                     ASSERT_FALSE(s.rows().empty());
                     r.noted["unq"] = s.rows()[0].unq;
                     ASSERT_EQ(s.grid->currentIndex().column(), s.grid->column("sprice"));
                     press(Qt::Key_Tab);
                     ASSERT_EQ(s.grid->currentIndex().column(), s.grid->column("pono"));
                     type("5555");
                     press(Qt::Key_Return);
                     ASSERT_TRUE(tabTo(s.cmdsave));
                     press(Qt::Key_Space);
                     r.leave(d);
                   }}},
                 {},
                 [](KeyboardRoads& r) {
                   EXPECT_EQ(r.messages(), std::vector<std::string>{": Process Over\nPrices written: 0, challans written: 1"});
                   engine::Table& h = r.table("topenh");
                   int found = 0;
                   for (h.goTop(); !h.eof(); h.skip())
                     if (h.trimmed("unq") == r.noted["unq"]) {
                       ++found;
                       EXPECT_EQ(h.number("pono"), 5555);
                     }
                   EXPECT_EQ(found, 1);
                 }});
  // hsn import: the demo's sample list read from the installation folder,
  // its columns chosen by arrow keys; the products take its HSN codes and
  // their price rows its MRPs, the net rate a new invoice line takes with them.
  out.push_back({"hsn import", "spcact", 6,
                 {{"spcact",
                   [](KeyboardRoads& r, QDialog& d) {
                     r.pressButton(d, "cmdhsnimport");
                     r.leave(d);
                   }},
                  {"exclimporthsnpricelist_new",
                   [](KeyboardRoads& r, QDialog& d) {
                     auto& s = dynamic_cast<util::exclimporthsnpricelist_new&>(d);
                     r.ui.fileAnswers = {(std::filesystem::path(r.tmp.str()) / programs::util::kDemoHsnList).string()};
                     ASSERT_TRUE(holds(s.cmdload, focused())) << orv::testing::focusName();
                     press(Qt::Key_Space);
                     ASSERT_TRUE(s.cmdhsnimport->isEnabled()) << ::testing::PrintToString(r.messages());
                     ASSERT_TRUE(holds(s.cmbpartno, focused())) << orv::testing::focusName();
                     // The n-th heading is column n: Down n times on the n-th list.
                     for (int column = 1; column <= 4; ++column) {
                       for (int i = 0; i < column; ++i) press(Qt::Key_Down);
                       press(Qt::Key_Tab);
                     }
                     ASSERT_TRUE(holds(s.cmdhsnimport, focused())) << orv::testing::focusName();
                     press(Qt::Key_Space);
                     r.leave(d);
                   }}},
                 {},
                 [](KeyboardRoads& r) {
                   EXPECT_EQ(r.messages(), std::vector<std::string>{"ORVAlert: Process Updated"});
                   report::WorkbookReader list(std::filesystem::path(r.tmp.str()) / programs::util::kDemoHsnList);
                   ASSERT_GE(list.lastRow(), 2);
                   engine::Table& prd = r.table("prd");
                   engine::Table& rate = r.table("rate");
                   for (long row = 2; row <= list.lastRow(); ++row) {
                     const std::string icode = list.cell(1, row).asText();
                     SCOPED_TRACE(icode);
                     std::string code;
                     for (prd.goTop(); !prd.eof(); prd.skip())
                       if (prd.trimmed("icode") == icode) {
                         code = prd.trimmed("code");
                         const std::optional<std::string> hsn = programs::util::hsnCodeOf(list.cell(2, row));
                         ASSERT_TRUE(hsn.has_value());
                         EXPECT_EQ(prd.trimmed("hsncode"), *hsn);
                         EXPECT_EQ(prd.trimmed("tik"), "#");
                         break;
                       }
                     ASSERT_FALSE(code.empty());
                     const Decimal mrp = *programs::util::numberOf(list.cell(4, row));
                     int priced = 0;
                     for (rate.goTop(); !rate.eof(); rate.skip()) {
                       if (rate.trimmed("f_mprd") != code) continue;
                       ++priced;
                       EXPECT_EQ(Decimal::ofStored(rate.text("svatpaid")), mrp);
                       const Decimal net = Decimal::ofStored(rate.text("sprice")) -
                                           Decimal::ofStored(rate.text("schless")) -
                                           Decimal::ofStored(rate.text("rcvless"));
                       EXPECT_EQ(Decimal::ofStored(rate.text("netprice")), net);
                       EXPECT_EQ(Decimal::ofStored(rate.text("netsv")), net + Decimal::ofStored(rate.text("sv")));
                     }
                     EXPECT_GT(priced, 0);
                   }
                 }});
  // ---- product rewrites: the demo's earphones entered twice merged into
  // one product, and the phone's IMEI entered twice merged into one serial
  out.push_back({"product merge of the earphones entered twice", "spcact", 6,
                 {{"spcact", buttons({"cmdprdtrnsfer"})},
                  {"prdtrnsfer",
                   [](KeyboardRoads& r, QDialog& d) {
                     auto& s = dynamic_cast<util::prdtrnsfer&>(d);
                     ASSERT_TRUE(holds(s.cmbfrom, focused())) << orv::testing::focusName();
                     type("EAR PHONE");
                     press(Qt::Key_Return);
                     ASSERT_EQ(s.cmbfrom->seleval(), "J00002");
                     ASSERT_TRUE(tabTo(s.cmbto));
                     type("EARPHONE");
                     press(Qt::Key_Return);
                     ASSERT_EQ(s.cmbto->seleval(), "J00001");
                     r.ui.messageAnswers = {MsgAnswer::Yes};
                     ASSERT_TRUE(tabTo(s.cmdtransfer));
                     press(Qt::Key_Space);
                     r.leave(d);
                   }}},
                 {},
                 [](KeyboardRoads& r) {
                   ASSERT_FALSE(r.messages().empty());
                   EXPECT_EQ(r.messages().back().rfind("ORV:Message: Process Complete", 0), 0u)
                       << ::testing::PrintToString(r.messages());
                   engine::Table& prd = r.table("prd");
                   int earphones = 0;
                   double qty = 0;
                   for (prd.goTop(); !prd.eof(); prd.skip())
                     if (prd.trimmed("name") == "EARPHONE WIRED" || prd.trimmed("name") == "EAR PHONE WIRED") {
                       ++earphones;
                       qty = prd.number("qty");
                     }
                   EXPECT_EQ(earphones, 1) << "the stock summary shows one earphone";
                   EXPECT_DOUBLE_EQ(qty, 10) << "15 bought, 5 sold";
                   EXPECT_TRUE(programs::stock::stockDifferences(r.session, "").empty());
                 }});
  out.push_back({"serial merge of the IMEI entered twice", "spcact", 6,
                 {{"spcact", buttons({"cmdbatchtrnasfer"})},
                  {"batchtrnasfer",
                   [](KeyboardRoads& r, QDialog& d) {
                     auto& s = dynamic_cast<util::batchtrnasfer&>(d);
                     ASSERT_TRUE(holds(s.cmbproduct, focused())) << orv::testing::focusName();
                     type("DEMO SMART");
                     press(Qt::Key_Return);
                     ASSERT_EQ(s.cmbproduct->seleval(), "J00003");
                     ASSERT_TRUE(tabTo(s.cmdshow));
                     press(Qt::Key_Space);
                     ASSERT_TRUE(tabTo(s.cmbpack));
                     ASSERT_FALSE(s.cmbpack->seleval().empty());
                     ASSERT_TRUE(tabTo(s.cmbfrom));
                     press(Qt::Key_Down);
                     press(Qt::Key_Return);
                     ASSERT_EQ(s.cmbfrom->seleval(), "000000952") << "the entry typed again";
                     ASSERT_GT(s.lstpurchase->list1->rowCount(), 0) << "its purchase listed";
                     ASSERT_TRUE(tabTo(s.cmbto));
                     ASSERT_EQ(s.cmbto->seleval(), "000000951");
                     r.ui.questionAnswers = {true};
                     ASSERT_TRUE(tabTo(s.cmdtransfer));
                     press(Qt::Key_Space);
                     r.leave(d);
                   }}},
                 {},
                 [](KeyboardRoads& r) {
                   EXPECT_EQ(r.messages(), std::vector<std::string>{"ORV:Error: Process Complete"});
                   const programs::util::SerialHistory h = programs::util::serialHistory(r.session, "J00003", "000000951");
                   EXPECT_EQ(h.purchases.size(), 1u) << "the phone's purchase under the first entry";
                   EXPECT_EQ(h.sales.size(), 1u) << "and its sale";
                   EXPECT_TRUE(programs::stock::stockDifferences(r.session, "").empty());
                 }});
  // ---- accounts utilities: the cash and bank duplicate entries repaired from
  // the special activity menu, and the previous-year balance transfer
  out.push_back({"cash and bank duplicate entries", "spcact", 6,
                 {{"spcact",
                   [](KeyboardRoads& r, QDialog& d) {
                     r.pressButton(d, "cmdcbkerror");
                     r.leave(d);
                   }},
                  {"util_cbkerrorlistdelete",
                   [](KeyboardRoads& r, QDialog& d) {
                     r.ui.questionAnswers = {true};
                     r.pressButton(d, "cmdgenerate");
                     r.leave(d);
                   }}},
                 [](KeyboardRoads& r) {
                   // A receipt saved twice under one number: its line copied.
                   engine::Table& t = r.table("tcbl");
                   for (t.setOrder(""), t.goTop(); !t.eof(); t.skip())
                     if (t.trimmed("f_mbook") == "C01" && t.trimmed("f_mas") != "C01BBB" && t.trimmed("pstunq").empty())
                       break;
                   ASSERT_FALSE(t.eof());
                   r.noted["unq"] = t.trimmed("unq");
                   std::vector<std::pair<std::string, engine::Value>> row;
                   for (const engine::Field& f : t.fields()) row.emplace_back(f.name, t.value(f.name));
                   t.appendRecord(row);
                   t.flush();
                 },
                 [](KeyboardRoads& r) {
                   int lines = 0;
                   engine::Table& t = r.table("tcbl");
                   for (t.goTop(); !t.eof(); t.skip())
                     if (t.trimmed("f_mbook") == "C01" && t.trimmed("unq") == r.noted["unq"] && t.trimmed("f_mas") != "C01BBB")
                       ++lines;
                   EXPECT_EQ(lines, 1) << "the copy went " << ::testing::PrintToString(r.messages());
                   workbookHolds({"Cash/Bank Error List", "BOOK NAME", "NARATION"})(r);
                 }});
  out.push_back({"previous year balance transfer", "lastbal", 6,
                 {{"balancetransfer",
                   [](KeyboardRoads& r, QDialog& d) {
                     press(Qt::Key_Tab);  // leaving the list of years enables Continue
                     r.pressButton(d, "cmdok");
                     r.leave(d);
                   }}},
                 {},
                 [](KeyboardRoads& r) {
                   EXPECT_EQ(r.messages(),
                             std::vector<std::string>{"ORV:Error: No Prevoius Year Exist or selected, please check"})
                       << "the demo has one year";
                 }});
  // ---- old data import: the demo's old folder proposed from DATAPATH.TXT,
  // loaded and merged; its two accounts and its cash book come in
  out.push_back({"old data import", "spcact", 6,
                 {{"spcact",
                   [](KeyboardRoads& r, QDialog& d) {
                     r.pressButton(d, "cmdold_data_import");
                     r.leave(d);
                   }},
                  {"old_data_import",
                   [](KeyboardRoads& r, QDialog& d) {
                     auto& s = dynamic_cast<util::old_data_import&>(d);
                     ASSERT_TRUE(holds(s.txtpath, focused()));
                     EXPECT_EQ(s.txtpath->text().toStdString(), "olddata/");
                     EXPECT_FALSE(s.cmdstart->isEnabled()) << "nothing to start before the old files are loaded";
                     ASSERT_TRUE(tabTo(s.cmdload));
                     press(Qt::Key_Space);
                     ASSERT_TRUE(s.loaded()) << ::testing::PrintToString(r.messages());
                     r.ui.questionAnswers = {true};
                     ASSERT_TRUE(tabTo(s.cmdstart));
                     press(Qt::Key_Space);
                   }}},
                 {},
                 [](KeyboardRoads& r) {
                   EXPECT_EQ(r.messages(), std::vector<std::string>{": Process Over"});
                   ASSERT_EQ(r.ui.callsOf(ScriptedUi::Kind::Question).size(), 1u);
                   EXPECT_NE(r.ui.callsOf(ScriptedUi::Kind::Question)[0].text.find("Accounts: 2"), std::string::npos)
                       << r.ui.callsOf(ScriptedUi::Kind::Question)[0].text;
                   std::map<std::string, int> found;
                   engine::Table& mas = r.table("mas");
                   for (mas.goTop(); !mas.eof(); mas.skip()) ++found[mas.trimmed("name")];
                   EXPECT_EQ(found["OLD YEAR CUSTOMER"], 1);
                   EXPECT_EQ(found["OLD YEAR SUPPLIER"], 1);
                   EXPECT_EQ(found["OLD YEAR CASH"], 1) << "the new book's own account";
                   engine::Table& books = r.table("bk");
                   int book = 0;
                   for (books.goTop(); !books.eof(); books.skip()) book += books.trimmed("name") == "OLD YEAR CASH";
                   EXPECT_EQ(book, 1);
                 }});
  // godown storage: what the demo's outside godown still holds of its challan
  out.push_back({"stock at godown", "gwdnstk", 1,
                 {{"gdwnmanage", [](KeyboardRoads& r, QDialog& d) {
                     r.pressButton(d, "cmdstock");
                     r.leave(d);
                   }},
                  {"gdwnstk", [](KeyboardRoads& r, QDialog& d) {
                     auto& s = dynamic_cast<inv::gdwnstk&>(d);
                     ASSERT_TRUE(holds(s.cmbgodown, focused())) << orv::testing::focusName();
                     type("SAI WAREHOUSING");
                     press(Qt::Key_Return);
                     ASSERT_TRUE(tabTo(s.txtchallan));
                     type("WH/101");
                     press(Qt::Key_Tab);
                     for (const programs::stock::GodownHolding& h : s.challanRows())
                       r.noted[h.productName] = h.left.text() + " " + h.ownerName;
                     r.noted["stamp"] = s.txtstamp1->text().toStdString();
                     r.leave(d);
                   }}},
                 {},
                 [](KeyboardRoads& r) {
                   EXPECT_TRUE(r.messages().empty()) << ::testing::PrintToString(r.messages());
                   std::vector<std::string> left;
                   for (const auto& [item, what] : r.noted)
                     if (item != "stamp") left.push_back(what);
                   std::sort(left.begin(), left.end());
                   EXPECT_EQ(left, (std::vector<std::string>{"6.000 SHREE GANESH AGENCIES", "6.500 SHREE GANESH AGENCIES"}))
                       << "10 issued less 4 taken back, and 6.5 untouched";
                   EXPECT_FALSE(r.noted["stamp"].empty()) << "the stamp box follows the first line";
                 }});
  // godown screens: an issue memo of one line of 8 to the demo's warehouse
  // under a new challan, a receipt of 3 of it, and the stock at the godown
  // showing the 5 left, all from the godown management menu by keys.
  out.push_back(
      {"godown storage issue and receipt", "gwdnstk", 1,
       {{"gdwnmanage",
         [](KeyboardRoads& r, QDialog& d) {
           r.pressButton(d, "cmdissue");
           if (::testing::Test::HasFatalFailure()) return;
           r.pressButton(d, "cmdreceive");
           if (::testing::Test::HasFatalFailure()) return;
           r.pressButton(d, "cmdstock");
           r.leave(d);
         }},
        {"gdwninvshow",
         [](KeyboardRoads& r, QDialog& d) {
           r.noted["browsed"] += std::string(programs::stock::godownBookCode(static_cast<inv::gdwninvshow&>(d).book()));
           press(Qt::Key_F2);
           r.leave(d);
         }},
        {"gdwninvshowadd",
         [](KeyboardRoads& r, QDialog& d) {
           auto& e = dynamic_cast<inv::gdwninvshowadd&>(d);
           const bool receipt = e.book() == programs::stock::GodownBook::Receipt;
           ASSERT_TRUE(holds(e.date, focused())) << orv::testing::focusName();
           retype(Date::fromStored(r.shell.company.dtbegfyr).addDays(receipt ? 50 : 40).display());
           ASSERT_TRUE(tabTo(e.partylst));
           type("SAI WAREHOUSING");
           press(Qt::Key_Return);
           ASSERT_TRUE(holds(e.psno, focused())) << orv::testing::focusName();
           type(receipt ? "r/9" : "wh/205");
           ASSERT_TRUE(tabTo(e.cmdsavebtn));
           press(Qt::Key_Space);  // the header, then its line screen
           backTo(d);
           ASSERT_FALSE(e.memoKey().empty()) << ::testing::PrintToString(r.messages());
           r.noted[receipt ? "receipt lines" : "issue lines"] = std::to_string(e.lines().size());
           ASSERT_TRUE(tabTo(e.cmdexitbtn));
           press(Qt::Key_Space);
           r.leave(d);
         }},
        {"gdwnprdaddissue",
         [](KeyboardRoads& r, QDialog& d) {
           auto& s = dynamic_cast<inv::gdwnprdaddissue&>(d);
           ASSERT_TRUE(holds(s.cmbitem, focused())) << orv::testing::focusName();
           press(Qt::Key_Return);  // the item the list starts on
           ASSERT_TRUE(holds(s.cmbparty, focused())) << orv::testing::focusName();
           type("SHREE GANESH");
           press(Qt::Key_Return);
           ASSERT_TRUE(holds(s.cmbpack, focused())) << orv::testing::focusName();
           press(Qt::Key_Return);
           ASSERT_TRUE(holds(s.txtqty, focused())) << orv::testing::focusName();
           retype("8");
           ASSERT_TRUE(tabTo(s.cmdsavebtn));
           press(Qt::Key_Space);
           EXPECT_FALSE(s.lastSaved().empty()) << ::testing::PrintToString(r.messages());
           EXPECT_TRUE(d.isVisible()) << "an added line leaves the screen open for the next";
           r.leave(d);
         }},
        {"gdwnprdaddreceive",
         [](KeyboardRoads& r, QDialog& d) {
           auto& s = dynamic_cast<inv::gdwnprdaddreceive&>(d);
           ASSERT_TRUE(holds(s.txtchallan, focused())) << orv::testing::focusName();
           type("WH/205");
           press(Qt::Key_Tab);
           ASSERT_TRUE(holds(s.cmbchallanline, focused())) << orv::testing::focusName();
           ASSERT_EQ(s.challanRows().size(), 1u) << "the line of the new challan";
           press(Qt::Key_Return);
           ASSERT_TRUE(holds(s.txtqty, focused())) << orv::testing::focusName();
           retype("3");
           ASSERT_TRUE(tabTo(s.cmdsavebtn));
           press(Qt::Key_Space);
           EXPECT_FALSE(s.lastSaved().empty()) << ::testing::PrintToString(r.messages());
           r.leave(d);
         }},
        {"gdwnstk",
         [](KeyboardRoads& r, QDialog& d) {
           auto& s = dynamic_cast<inv::gdwnstk&>(d);
           type("SAI WAREHOUSING");
           press(Qt::Key_Return);
           ASSERT_TRUE(tabTo(s.txtchallan));
           type("WH/205");
           press(Qt::Key_Tab);
           for (const programs::stock::GodownHolding& h : s.challanRows())
             r.noted["left"] += h.left.text() + " " + h.ownerName + ";";
           r.leave(d);
         }}},
       {},
       [](KeyboardRoads& r) {
         EXPECT_TRUE(r.messages().empty()) << ::testing::PrintToString(r.messages());
         EXPECT_EQ(r.noted["browsed"], "GDIGDR");
         EXPECT_EQ(r.noted["issue lines"], "1");
         EXPECT_EQ(r.noted["receipt lines"], "1");
         EXPECT_EQ(r.noted["left"], "5.000 SHREE GANESH AGENCIES;") << "8 issued less 3 taken back";
       }});
  // ---- employees: a new expense voucher by F2, an amount typed against one
  // head and saved: posted as the employee's credit and the head's debit.
  out.push_back(
      {"employee expense chart posts a voucher", "empexp", 1,
       {{"empexp",
         [](KeyboardRoads& r, QDialog& d) {
           auto& s = static_cast<employees::empexp&>(d);
           const std::string shownFirst = s.current();
           press(Qt::Key_F2);
           backTo(d);
           ASSERT_NE(s.current(), shownFirst) << "the new voucher is shown " << ::testing::PrintToString(r.messages());
           r.noted["voucher"] = s.current();
           ASSERT_TRUE(tabTo(s.grid));
           ASSERT_GT(s.grid->rows(), 0) << "a row for every expense head";
           auto column = [&] { return s.grid->columns()[static_cast<std::size_t>(s.grid->currentIndex().column())].name; };
           for (int i = 0; i < 4 && column() != "amount" && focused() == s.grid; ++i) press(Qt::Key_Tab);
           ASSERT_EQ(column(), "amount");
           const int row = s.grid->currentIndex().row();
           r.noted["head"] = s.grid->value(row, s.grid->column("f_expac")).toStdString();
           type("175.50");
           press(Qt::Key_Return);
           ASSERT_TRUE(tabTo(s.buttons.cmdrowsave));
           press(Qt::Key_Space);
           r.noted["employee"] = std::string(engine::trim(s.cmbaccount->seleval()));
           r.ui.messageAnswers.push_back(MsgAnswer::Yes);  // "Are You Sure to Exit? ..."
           ASSERT_TRUE(tabTo(s.buttons.cmdexit));
           press(Qt::Key_Space);
           EXPECT_FALSE(d.isVisible());
         }},
        {"empexpadd",
         [](KeyboardRoads& r, QDialog& d) {
           auto& a = static_cast<employees::empexpadd&>(d);
           ASSERT_EQ(focused(), a.txtdate);
           const std::string start(engine::trim(r.shell.company.dtbegfyr));
           r.noted["date"] = start.substr(0, 6) + "21";
           retype("21/" + start.substr(4, 2) + "/" + start.substr(0, 4));
           // Past the employee, the first one offered; its list has a window
           // of its own here, which takes the focus from the screen.
           press(Qt::Key_Tab);
           backTo(d);
           r.pressButton(d, "cmdsave");
         }}},
       {},
       [](KeyboardRoads& r) {
         EXPECT_EQ(r.messages(), std::vector<std::string>{"ORV:Alert: Are You Sure to Exit? Save your work before exit"})
             << "only the exit's question";
         ASSERT_FALSE(r.noted["employee"].empty()) << "the panel shows the voucher's employee";
         std::vector<std::string> ledger;
         engine::Table& lgr = r.table("lgr");
         for (lgr.goTop(); !lgr.eof(); lgr.skip())
           if (lgr.trimmed("pstunq") == "EXP" + r.noted["voucher"])
             ledger.push_back(lgr.trimmed("f_mas") + " " + Amount::ofStored(lgr.text("amt")).text() + " " +
                              lgr.trimmed("date"));
         std::sort(ledger.begin(), ledger.end());
         std::vector<std::string> expected = {r.noted["employee"] + " 175.50 " + r.noted["date"],
                                              r.noted["head"] + " -175.50 " + r.noted["date"]};
         std::sort(expected.begin(), expected.end());
         EXPECT_EQ(ledger, expected) << "the employee credited, the head debited, on the voucher's date";
       }});
  // ---- employees: a new work-chart sheet, an advance typed in its grid and
  // saved, paid from the cash book and mirrored in the employee's ledger.
  out.push_back(
      {"employee work chart pays an advance", "empatt", 1,
       {{"empatt",
         [](KeyboardRoads& r, QDialog& d) {
           auto& s = static_cast<employees::empatt&>(d);
           ASSERT_FALSE(s.entries().empty()) << "the demo's sheets";
           const std::string shownFirst = s.current();
           EXPECT_EQ(shownFirst, s.entries().back().unq) << "the latest sheet first";
           press(Qt::Key_F2);
           backTo(d);
           ASSERT_NE(s.current(), shownFirst) << "the new sheet is shown " << ::testing::PrintToString(r.messages());
           r.noted["sheet"] = s.current();
           ASSERT_TRUE(tabTo(s.buttons.cmdrowadd));
           ASSERT_TRUE(tabTo(s.grid));
           ASSERT_TRUE(s.grid->currentIndex().isValid());
           // Along the row's editable cells to "Advance".
           auto column = [&] { return s.grid->columns()[static_cast<std::size_t>(s.grid->currentIndex().column())].name; };
           const int key = s.grid->currentIndex().column() < s.grid->column("advance") ? Qt::Key_Tab : Qt::Key_Backtab;
           for (int i = 0; i < 12 && column() != "advance" && focused() == s.grid; ++i) press(key);
           ASSERT_EQ(column(), "advance");
           r.noted["employee"] = s.grid->value(s.grid->currentIndex().row(), s.grid->column("f_mas")).toStdString();
           type("250");
           press(Qt::Key_Return);
           ASSERT_TRUE(tabTo(s.buttons.cmdrowsave));
           press(Qt::Key_Space);
           r.ui.messageAnswers.push_back(MsgAnswer::Yes);  // "Are You Sure to Exit? ..."
           ASSERT_TRUE(tabTo(s.buttons.cmdexit));
           press(Qt::Key_Space);
           EXPECT_FALSE(d.isVisible());
         }},
        {"empattadd",
         [](KeyboardRoads& r, QDialog& d) {
           auto& a = static_cast<employees::empattadd&>(d);
           ASSERT_EQ(focused(), a.txtdate);
           // The 20th of the year's first month: no sheet of the demo has it.
           const std::string start(engine::trim(r.shell.company.dtbegfyr));
           r.noted["date"] = start.substr(0, 6) + "20";
           retype("20/" + start.substr(4, 2) + "/" + start.substr(0, 4));
           r.pressButton(d, "cmdsave");
         }}},
       {},
       [](KeyboardRoads& r) {
         EXPECT_EQ(r.messages(), std::vector<std::string>{"ORV:Alert: Are You Sure to Exit? Save your work before exit"})
             << "only the exit's question";
         const std::string key = "SAL" + r.noted["sheet"];
         std::vector<std::string> cash, ledger;
         engine::Table& tcbl = r.table("tcbl");
         for (tcbl.goTop(); !tcbl.eof(); tcbl.skip())
           if (tcbl.trimmed("pstunq") == key)
             cash.push_back(tcbl.trimmed("f_mas") + " " + Amount::ofStored(tcbl.text("amt")).text() + " " +
                            tcbl.trimmed("date") + " " + tcbl.trimmed("desa") + " " + tcbl.trimmed("f_mbook") +
                            tcbl.trimmed("unq"));
         engine::Table& lgr = r.table("lgr");
         for (lgr.goTop(); !lgr.eof(); lgr.skip())
           if (lgr.trimmed("pstunq") == key)
             ledger.push_back(lgr.trimmed("f_mas") + " " + Amount::ofStored(lgr.text("amt")).text() + " " +
                              lgr.trimmed("date") + " " + lgr.trimmed("desa") + " " + lgr.trimmed("unq"));
         ASSERT_EQ(cash.size(), 1u);
         EXPECT_EQ(cash[0].substr(0, cash[0].size() - 9),
                   r.noted["employee"] + " -250.00 " + r.noted["date"] + " ADVANCE PAID ");
         EXPECT_EQ(ledger, cash) << "the ledger's mirror: the same amount under book + the cash row's key";
       }});
  return out;
}

TEST_P(KeyboardRoads, FromTheCompanySelectionByKeysAlone) {
  accactcomp start(shell);
  start.menuPages = false;
  bool reached = false;
  start.runMenu = [&](mainmenu& menu) {
    reached = true;
    showAndActivate(menu);
    ASSERT_TRUE(holds(menu.searchBox(), focused())) << "the menu starts in \"Option Choosed\"";
    if (road.before) road.before(*this);
    std::string caption;
    QTreeWidget* list = menu.mnulist();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(1).toStdString() == road.menuid) caption = list->topLevelItem(i)->text(0).toStdString();
    ASSERT_FALSE(caption.empty()) << road.menuid << " is not in the menu of group " << road.softrun;
    type(caption);
    press(Qt::Key_Return);
    ASSERT_FALSE(seen.empty() && road.menuid != std::string("reclgr")) << "no screen opened "
                                                                       << ::testing::PrintToString(messages());
    road.check(*this);
    if (menu.isVisible()) menu.exitMenu();
  };
  ASSERT_FALSE(start.years().empty());
  ASSERT_TRUE(start.openYear(0));
  ASSERT_TRUE(reached);
}

INSTANTIATE_TEST_SUITE_P(MenuAreas, KeyboardRoads, ::testing::ValuesIn(roads()),
                         [](const ::testing::TestParamInfo<RoadCase>& i) {
                           std::string n;
                           for (char c : std::string(i.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

}  // namespace
}  // namespace orv::forms

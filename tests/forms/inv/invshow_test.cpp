// The document browser on fixture documents, worked from the keyboard with
// the scripted ui: captions by book, the moves, the display of one
// document, Add/Edit hand-overs with their log rows, the delete with its
// refusals, Settle and the log viewer.
#include "forms/inv/invshow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "data/rights.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/invshow_log.h"
#include "forms/masters/master_list.h"
#include "programs/inv/document_delete.h"
#include "programs/inv/side_party_search.h"
#include "programs/posting/posting_keys.h"
#include "support/test_company.h"

namespace orv::forms::inv {
namespace {

namespace pinv = programs::inv;
using Values = std::vector<std::pair<std::string, engine::Value>>;

// Keys are sent to a real browser over a real company, while the screens it would open are
// replaced: the modal hook notes their object names, and the entry screens are functions that a
// test puts into documentScreens. The tests then read the tables and the calls noted by the
// scripted ui.
class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    // Written into the data folder before the company is opened from it.
    data::grantRights(company_.dataFolder.string(), "TT", "ADMIN", "all", 1);
    company_.open(session);
    company.uname = "ADMIN";
    controls::LookStore::open(session, data::companyTableFile(company, "csetup"));
    // Starts with no screen registered. A test that needs one sets its own function or calls
    // registerDocumentScreens; the test of the missing entry screen relies on this empty state.
    documentScreens(session) = DocumentScreens{};
    session.part<masters::ModalScreens>().run = [this](QDialog& d) { ran.push_back(d.objectName().toStdString()); };
    add("bk", {{"code", "S45"}, {"name", "WHOLESALE"}, {"bktype", 1}});
    add("bk", {{"code", "P52"}, {"name", "BIG PURCHASE"}, {"bktype", 1}});
    add("bk", {{"code", "S04"}, {"name", "VEHICLES"}, {"bktype", 4}});
    add("mas", {{"code", "R10001"}, {"name", "RAM TRADERS"}, {"add1", "MAIN ROAD"}, {"city", "AGRA"},
                {"phone1", "12345"}, {"gstin", "09ABCDE1234F1Z5"}, {"crday", 30}});
    add("mas", {{"code", "C00001"}, {"name", "CASH SALES"}, {"atype", 11}, {"city", "DELHI"}});
    add("stc", {{"code", "T12"}, {"name", "GST 12%"}, {"strate", 12}});
    // The stock of 50 is the starting point of the F11 test, which expects 55 after five pieces
    // come back.
    add("prd", {{"code", "000001"}, {"name", "SOAP"}, {"hsncode", "34011190"}, {"qty", 50}});
    add("prd", {{"code", "000002"}, {"name", "PHONE"}, {"qty", 10}, {"lotwise", true}});
    // Drops whatever the setup itself caused, so the counts in a test start from zero.
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  void add(const char* alias, const Values& row) {
    engine::Table& t = *session.workspace().byAlias(alias);
    t.appendRecord(row);
    t.flush();
  }
  // The old rows of the menu id are deleted first, so the new level is the one that counts. As the
  // tests use the levels, 1 allows everything, 5 refuses Add and Edit, and 6 allows both but
  // refuses Delete.
  void rights(const char* menuid, int level) {
    engine::Table& u = *session.workspace().byAlias("udata");
    for (u.goTop(); !u.eof(); u.skip())
      if (u.trimmed("fcd") == menuid) u.deleteRecord();
    add("udata", {{"ucode", "ADMIN"}, {"fcd", menuid}, {"lv", level}});
  }
  // Stores a header of book S45 in branch 000000 for RAM TRADERS. The fields in more come after
  // the defaults, so naming one again replaces it: passing f_mbrnch 000001 moves the invoice to
  // another branch.
  void invoice(const char* unq, const char* bn, const char* date, Values more = {}) {
    Values h = {{"unq", unq}, {"f_mbook", "S45"}, {"f_mbrnch", "000000"}, {"date", date}, {"bn", bn},
                {"f_mas", "R10001"}, {"cscr", 1}, {"netamt", 112}, {"amt", 100}};
    h.insert(h.end(), more.begin(), more.end());
    add("twslh", h);
  }
  pinv::DocumentContext context(pinv::DocumentKind kind, const char* book, const char* menuid) {
    return pinv::routeDocument(session, kind, book, menuid);
  }
  // The event goes straight to the widget and is handled before sendEvent returns, so no active
  // window or focus is needed and the result can be checked on the next line.
  void key(QWidget& w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, m);
    QApplication::sendEvent(&w, &press);
  }
  // Numbers are padded with blanks for display, so the text is compared trimmed.
  std::string text(const controls::txt* t) { return t->text().trimmed().toStdString(); }
  int messages(const std::string& t) const { return ui.count(ScriptedUi::Kind::Message, t); }
  // Counts rows by the trimmed text of a field. A logical field reads as "T", which is how the
  // tests count billed lines.
  std::size_t count(const char* alias, const char* field, const std::string& value) {
    engine::Table& t = *session.workspace().byAlias(alias);
    std::size_t n = 0;
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip()) n += t.trimmed(field) == value;
    return n;
  }

  // Declared first and so destroyed last, after the session that has its tables open. The
  // references below point into session and must follow it.
  orv::testing::TestCompany company_{"orv_invshow"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  data::CompanyGlobals& company = data::companyGlobals(session);
  MenuGlobals& menu = menuGlobals(session);
  Shell shell{session, company, menu};
  std::vector<std::string> ran;
};

TEST_F(Browser, CaptionsAndPanelsFollowTheBook) {
  // One row per kind of document. The menu id stays the same in all of them, so the differences
  // come from the kind and the book.
  struct Case {
    pinv::DocumentKind kind;
    const char* book;
    const char* heading;
    const char* caption;
    bool salesFooter, purchaseFooter, billAmount;
  } cases[] = {
      {pinv::DocumentKind::SLI, "S45", "SALES INVOICE", "WHOLESALE", true, false, false},
      {pinv::DocumentKind::SIP, "S45", "SALES CHALLAN", "WHOLESALE", true, false, false},
      {pinv::DocumentKind::SJC, "S45", "JOB CARD", "WHOLESALE", true, false, false},
      {pinv::DocumentKind::PUR, "P52", "INCOMEING BILL", "BIG PURCHASE", false, true, true},
      {pinv::DocumentKind::POB, "POB", "OPENING STOCK", "OPENING STOCK", false, false, true},
      {pinv::DocumentKind::PTR, "PTR", "STOCK IN (EXCESS COMPUTER STOCK)", "STOCK IN", false, false, false},
      {pinv::DocumentKind::STI, "STI", "STOCK OUT (REDUCE COMPUTER STOCK)", "STOCK OUT", true, false, false},
      {pinv::DocumentKind::SRI, "SRI", "ISSUE STOCK ON RENT TO SERVICE MAN", "RENTAL ISSUE", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    invshow screen(shell, context(c.kind, c.book, "salinv"));
    EXPECT_EQ(screen.lblhead->text().toStdString(), c.heading);
    EXPECT_EQ(screen.lblbook->text().toStdString(), c.caption);
    // isHidden is used because the browser is never shown here: isVisible would be false for every
    // child of an unshown window, whatever the book.
    EXPECT_EQ(!screen.salesfooter->isHidden(), c.salesFooter);
    EXPECT_EQ(!screen.purchasefooter->isHidden(), c.purchaseFooter);
    EXPECT_EQ(!screen.txtbillamt->isHidden(), c.billAmount);
    EXPECT_FALSE(screen.hasDocument()) << "an empty book shows empty values";
    // One button serves two ways: a challan or job card is converted to an invoice, an invoice
    // goes to its challan. In the other kinds it is hidden. The "&" marks the shortcut letter.
    const bool conv = c.kind == pinv::DocumentKind::SIP || c.kind == pinv::DocumentKind::SJC;
    EXPECT_EQ(!screen.cmdconv->isHidden(), conv || c.kind == pinv::DocumentKind::SLI);
    if (c.kind == pinv::DocumentKind::SLI) { EXPECT_EQ(screen.cmdconv->text().toStdString(), "&GoTo Challan"); }
    if (conv) { EXPECT_EQ(screen.cmdconv->text().toStdString(), "Conv. To &Inv"); }
  }
}

TEST_F(Browser, PageKeysMoveThroughTheBranchsDocumentsAndStopAtTheEnds) {
  // Stored out of order on purpose. The browser lists them by date and then by number, so 1 and 2
  // of 10 June come before 3 of 12 June, and number 9 is missing because of its branch.
  invoice("000003", "         3", "20240612");
  invoice("000001", "         1", "20240610");
  invoice("000002", "         2", "20240610");
  invoice("000009", "         9", "20240601", {{"f_mbrnch", "000001"}});  // another branch
  invshow screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"));
  ASSERT_EQ(screen.documents().size(), 3u);
  EXPECT_EQ(screen.invunq(), "000003") << "opens on the last document";
  // Already on the last document: the key has to leave the display alone, without wrapping round
  // to the first.
  key(screen, Qt::Key_PageDown);
  EXPECT_EQ(screen.invunq(), "000003");
  key(screen, Qt::Key_PageUp);
  EXPECT_EQ(screen.invunq(), "000002");
  EXPECT_EQ(text(screen.txtbn), "2");
  // Sent to a box inside the browser, not to the browser. Qt passes a key that a child does not
  // accept on to its parent, and the page keys depend on that.
  key(screen.txtparty == nullptr ? static_cast<QWidget&>(screen) : *screen.txtparty, Qt::Key_PageUp);
  EXPECT_EQ(screen.invunq(), "000001") << "the keys reach the browser from its controls";
  key(screen, Qt::Key_PageUp);
  EXPECT_EQ(screen.invunq(), "000001");
  screen.txtfindno->setText("7");
  EXPECT_FALSE(screen.findNumber());
  EXPECT_EQ(messages("Invoice Not Found"), 1);
  EXPECT_EQ(screen.invunq(), "000001") << "a failed find leaves the document displayed";
  screen.txtfindno->setText("3");
  EXPECT_TRUE(screen.findNumber());
  EXPECT_EQ(screen.invunq(), "000003");
  EXPECT_EQ(screen.txtfinddate->text().toStdString(), "12/06/2024") << "the date box follows the display";
  // No document has this date, and the search does not settle for the nearest one: it reports and
  // keeps the display.
  screen.txtfinddate->setValue(engine::Value::date("20240611"));
  EXPECT_FALSE(screen.findDate());
  EXPECT_EQ(messages("Date Not Found"), 1);
  EXPECT_EQ(screen.invunq(), "000003");
  // Two documents have this date, so the expected 000001 shows that the first of them is taken.
  screen.txtfinddate->setValue(engine::Value::date("20240610"));
  EXPECT_TRUE(screen.findDate());
  EXPECT_EQ(screen.invunq(), "000001") << "the first document of the date";
}

TEST_F(Browser, LedgerPageListsThePartysLedgerForTheYear) {
  invoice("000001", "         1", "20240610");
  // A negative amount is a debit and a positive one a credit. The running balance after both rows
  // is -1500 + 200 = -1300, shown without its sign as 1300.00 with "D" in the next column.
  add("lgr", {{"unq", "S45000001"}, {"f_mas", "R10001"}, {"f_mbrnch", "000000"}, {"date", "20240610"},
              {"amt", -1500}, {"desa", "SALES"}});
  add("lgr", {{"unq", "C01000001"}, {"f_mas", "R10001"}, {"f_mbrnch", "000000"}, {"date", "20240615"},
              {"amt", 200}, {"desa", "BY CASH"}});
  invshow screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"));
  screen.ledgerToggle();
  EXPECT_FALSE(screen.ledgerbox->isHidden());
  EXPECT_EQ(screen.cmbaccount->seleval(), "R10001") << "the document's party";
  EXPECT_EQ(screen.txtledfrom->text().toStdString(), "01/04/2024");
  ASSERT_EQ(screen.lstledger->list1->rowCount(), 2);
  EXPECT_EQ(screen.lstledger->list1->cellText(1, 4), "1300.00");
  EXPECT_EQ(screen.lstledger->list1->cellText(1, 5), "D");
  EXPECT_EQ(text(screen.txtclosing), "1300.00 Dr");
  screen.ledgerToggle();
  EXPECT_TRUE(screen.ledgerbox->isHidden());
}

TEST_F(Browser, DisplayShowsThePartyTheCashNameAndTheChallanMark) {
  invoice("000001", "         1", "20240610", {{"f_mhyp", ""}, {"exchange", 0}});
  // The account is the cash account, and the buyer's details are typed into the document. The
  // party box still names the account, while address, phone and GSTIN come from the header.
  invoice("000002", "         2", "20240611",
          {{"f_mas", "C00001"}, {"name", "WALK IN"}, {"city", "MATHURA"}, {"phone", "999"}, {"tin", "09XYZ"}});
  invshow screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"));
  EXPECT_EQ(text(screen.txtparty), "CASH SALES");
  EXPECT_EQ(text(screen.txtaddr), "WALK IN -MATHURA") << "the name and city typed into the document";
  EXPECT_EQ(text(screen.txtphone), "999");
  EXPECT_EQ(text(screen.txtgstin), "09XYZ");
  // One step back to the credit party, so the boxes have to be filled from the account master
  // again with nothing left over from the cash buyer.
  screen.prev();
  EXPECT_EQ(text(screen.txtparty), "RAM TRADERS");
  EXPECT_EQ(text(screen.txtaddr), "MAIN ROAD -AGRA");
  EXPECT_EQ(text(screen.txtgstin), "09ABCDE1234F1Z5");
  EXPECT_EQ(text(screen.txtcscr), "Credit");
  EXPECT_EQ(text(screen.txtdate), "10/06/2024");

  // The link bunq is blank while crcode still holds a key, and the browser marks such a challan
  // with "$". In a challan book the boxes change their source: txtbn shows psno, 15, and txtchno
  // shows bn, 44.
  add("topenh", {{"unq", "000005"}, {"f_mbook", "S45"}, {"f_mbrnch", "000000"}, {"date", "20240601"},
                 {"psno", "        15"}, {"bn", "        44"}, {"bunq", ""}, {"crcode", "000044"}, {"f_mas", "R10001"}});
  invshow challans(shell, context(pinv::DocumentKind::SIP, "S45", "challan"));
  EXPECT_EQ(text(challans.txtchno), "44 $") << "a billed challan whose link is unlocked";
  EXPECT_EQ(challans.lblno->text().toStdString(), "Challan");
  EXPECT_EQ(challans.lblchno->text().toStdString(), "Bill");
  EXPECT_EQ(text(challans.txtbn), "15");
}

TEST_F(Browser, TransportRemarksPartyParticularsAndFooterCaptionsAsTheEntryScreenHasThem) {
  // The setting is on but the header has no name of its own, so this covers the fall back to the
  // account's address.
  company.NAMEPSTLGR = true;  // every party's bill may carry typed particulars
  invoice("000001", "         1", "20240610",
          {{"remark", "BY ROAD"}, {"remarkb", "FRAGILE"}, {"remarkd", "DELIVER BY 5 PM"}, {"labour", 150}});
  invshow screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"));
  EXPECT_EQ(text(screen.txtaddr), "MAIN ROAD -AGRA") << "no particulars typed: the account's";
  EXPECT_EQ(text(screen.txtlr), "BY ROAD / FRAGILE / DELIVER BY 5 PM");
  EXPECT_EQ(text(screen.salesBoxes["labour"]), "150.00");
  // Labels are found by object name, "lbl" and the field's name. The captions do not follow the
  // field names: labour is headed "Freight", and addamt has the labour caption.
  const auto* caption = screen.findChild<controls::lbl*>("lbllabour");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text().toStdString(), "Freight");
  EXPECT_EQ(screen.findChild<controls::lbl*>("lbladdamt")->text().toStdString(), "Labour/Cour.");
}

TEST_F(Browser, PartySearchReadsTheAccountsNamesOfTheListOfVouchers) {
  invoice("000001", "         1", "20240610");  // no name copied on the header
  invoice("000002", "         2", "20240611", {{"f_mas", "C00001"}, {"name", "WALK IN"}});
  // The account has no master row, so this voucher is missing from the list handed over and two
  // names are expected from three invoices.
  invoice("000003", "         3", "20240612", {{"f_mas", "Z99999"}});  // not in the account master
  std::vector<std::string> names;
  // Stands in for the search screen: it notes the names it was given and returns the key of the
  // first hit, which the browser then displays. "..." is returned when nothing matches.
  documentScreens(session).invpartysearch = [&](Shell&, const pinv::DocumentContext& c,
                                                const PartySearchHandover& h) {
    for (const auto& v : h.vouchers) names.push_back(v.name);
    const auto hits = pinv::searchParties(h.vouchers, c.kind, "RAM");
    return hits.empty() ? std::string("...") : hits.front().unq;
  };
  invshow screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"));
  key(screen, Qt::Key_F12);
  EXPECT_EQ(names, (std::vector<std::string>{"RAM TRADERS", "CASH SALES"}));
  EXPECT_EQ(screen.invunq(), "000001") << "found by the account's name";
}

TEST_F(Browser, EwayBillDetailsNumberAndFlagOfASalesInvoice) {
  invoice("000001", "         1", "20240610");
  invoice("000002", "         2", "20240611");
  // Reads the header from the table, not from the screen. "(none)" tells a missing invoice from an
  // empty field.
  auto stored = [&](const char* unq, const char* field) {
    engine::Table& h = *session.workspace().byAlias("twslh");
    for (h.goTop(); !h.eof(); h.skip())
      if (h.trimmed("unq") == unq) return std::string(engine::trim(h.text(field)));
    return std::string("(none)");
  };
  invshow screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"));
  ASSERT_FALSE(screen.cmdewaybill->isHidden());
  screen.cmdewaybill->click();
  EXPECT_EQ(ran, std::vector<std::string>{"invshowadd_ewaybill_proc"});
  EXPECT_FALSE(screen.txtewaybn->isReadOnly());
  screen.txtewaybn->setText("  391000123456  ");
  // Setting the text does not leave the box. The number is stored when the box loses the focus, so
  // that event is called by hand.
  screen.txtewaybn->lostevent();
  EXPECT_EQ(stored("000002", "ewaybn"), "391000123456") << "stored without its blanks";
  // The tick is stored at once, with no save in between.
  screen.chkgenew->setChecked(true);
  EXPECT_EQ(stored("000002", "genewbn"), "T");
  // Showing the other invoice unticks the box. If that change were written back to 000002, the
  // tick would not return on next().
  screen.prev();
  EXPECT_FALSE(screen.chkgenew->isChecked());
  screen.next();
  EXPECT_TRUE(screen.chkgenew->isChecked()) << "shown again from the header";
  EXPECT_EQ(text(screen.txtewaybn), "391000123456");
  EXPECT_NE(stored("000001", "genewbn"), "T") << "the other invoice untouched";
  // A purchase book keeps no consignee record and no e-way fields.
  invshow bills(shell, context(pinv::DocumentKind::PUR, "P52", "incombill"));
  EXPECT_TRUE(bills.cmdewaybill->isHidden());
  EXPECT_TRUE(bills.txtewaybn->isReadOnly());
}

TEST_F(Browser, ItemListShowsTheLinesWithTheirHsnAndTotal) {
  invoice("000001", "         1", "20240610");
  // The quantity is negative to show that the list and the total work with absolute values: 3 + 2
  // gives 5.00000, where the signs would give -1. The third line below has a product that is not
  // in the master and counts nowhere.
  add("twsll", {{"unq", "000001"}, {"eunq", "000000001"}, {"f_mprd", "000001"}, {"f_mstcat", "T12"}, {"qty", -3},
                {"rate", 10}, {"amt", 30}});
  add("twsll", {{"unq", "000001"}, {"eunq", "000000002"}, {"f_mprd", "000002"}, {"f_mstcat", "T12"}, {"qty", 2},
                {"amt", 40}});
  add("twsll", {{"unq", "000001"}, {"eunq", "000000003"}, {"f_mprd", "000099"}, {"f_mstcat", "T12"}, {"qty", 1}});
  // Set before the browser is built, which formats the quantities as it fills the list.
  company.QTYDECIMAL = 7;
  invshow screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"));
  auto* list = screen.lstitems->list1;
  ASSERT_EQ(list->rowCount(), 2) << "a line whose product is missing is not listed";
  // PHONE was entered second but is listed first. Being lotwise it is marked "**", and its
  // brackets are empty because it has no HSN code; SOAP shows the first four digits of 34011190.
  EXPECT_EQ(list->cellText(0, 1).find("**PHONE()"), 0u);
  EXPECT_EQ(list->cellText(1, 1).find("SOAP(3401)"), 0u);
  EXPECT_EQ(std::string(engine::trim(list->cellText(1, 4))), "3.00000") << "absolute, five decimals for 7";
  EXPECT_EQ(screen.pages->tabText(0).toStdString(), "Item Info. (  2)");
  EXPECT_EQ(text(screen.txtitemtotal), "5.00000");
}

TEST_F(Browser, EditHandsTheDocumentOverAndLogsItBeforeAndAfter) {
  invoice("000001", "         1", "20240610");
  invoice("000002", "         2", "20240611");
  std::vector<EntryHandOver> handed;
  // Stands in for the entry screen and changes nothing in the tables, so what the log and the
  // display show afterwards is the browser's own work.
  documentScreens(session).invshowadd = [&](Shell&, const pinv::DocumentContext& c, const EntryHandOver& h) {
    EXPECT_EQ(c.invflh, "twslh");
    handed.push_back(h);
  };
  invshow screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"));
  // Moves off the last document, so that returning to 000001 after Edit can be told from simply
  // showing the last one.
  screen.prev();
  key(screen, Qt::Key_F3);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].unq21, "000001");
  EXPECT_FALSE(handed[0].addmode21);
  EXPECT_EQ(screen.invunq(), "000001") << "shows the edited document again";
  const std::string log = pinv::transactionLogText(session, "salinv", "S45", "000001");
  // The log text is put together from the header and the masters. Gross is amt, 100, and not the
  // net amount of 112.
  EXPECT_NE(log.find("(ADMIN)Before Edit:WHOLESALE, Invoice No.=1, A/c=RAM TRADERS(W/s), Gross=100.00"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("(ADMIN)After Edit:"), std::string::npos);
  key(screen, Qt::Key_F2);
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_TRUE(handed[1].addmode21);
  EXPECT_EQ(screen.invunq(), "000002") << "after Add the last document";

  // Changed while the browser is open: the level has to be read at the key press and not kept from
  // the opening.
  rights("salinv", 5);
  ui.calls.clear();
  key(screen, Qt::Key_F3);
  key(screen, Qt::Key_F2);
  EXPECT_EQ(handed.size(), 2u);
  EXPECT_EQ(messages("You are not authorized"), 2);

  // The log viewer shows the two rows.
  invshow_log viewer(shell, "salinv", "S45", "000001");
  // Before and after of the one edit that ran. The F3 that was refused must leave no row.
  EXPECT_EQ(viewer.edtlog->toPlainText().count("Task:Edit"), 2);
}

TEST_F(Browser, EntryScreenNotYetThereIsReported) {
  invoice("000001", "         1", "20240610");
  invshow screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"));
  // No entry screen is registered, so both keys end in the message and the browser stays usable.
  key(screen, Qt::Key_F2);
  key(screen, Qt::Key_F3);
  EXPECT_EQ(messages(kNotAvailable), 2);
  EXPECT_EQ(count("trnlog", "unq", "000001"), 0u) << "no log row for an edit that did not start";
}

TEST_F(Browser, DeleteAsksThenRemovesTheDocumentAndShowsTheOneBefore) {
  invoice("000001", "         1", "20240610");
  invoice("000002", "         2", "20240611");
  // Ledger rows are filed under a key made of book and document, while twslh2 uses the document's
  // key alone. The delete has to find both.
  const std::string key2 = programs::posting::documentKey("S45", "000002");
  add("lgr", {{"unq", key2}, {"f_mas", "R10001"}, {"amt", -112}, {"f_mbrnch", "000000"}});
  add("olgr", {{"unq", key2}, {"f_mas", "R10001"}, {"amt", -112}});
  add("twslh2", {{"unq", "000002"}, {"f_mbook", "S45"}, {"f_mstcat", "T12"}});
  invshow screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"));

  // Assigned rather than added, so the answer for the next key press is exactly this one.
  ui.questionAnswers = {false};
  key(screen, Qt::Key_F4);
  EXPECT_EQ(count("twslh", "unq", "000002"), 1u) << "No writes nothing";
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::Question).size(), 1u);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Question)[0].text, "Are Sure to Delete Entry");

  ui.questionAnswers = {true};
  key(screen, Qt::Key_F4);
  EXPECT_EQ(count("twslh", "unq", "000002"), 0u);
  EXPECT_EQ(count("lgr", "unq", key2), 0u);
  EXPECT_EQ(count("olgr", "unq", key2), 0u);
  EXPECT_EQ(count("twslh2", "unq", "000002"), 0u) << "a document without lines goes with its header side";
  EXPECT_EQ(screen.invunq(), "000001") << "the last one deleted: the one before";
  // The browser's own list has to shrink along with the table, or the moves would reach a deleted
  // document.
  EXPECT_EQ(screen.documents().size(), 1u);

  // The right is checked before the question is asked, unlike the lock date further down, which is
  // checked after a yes.
  rights("salinv", 6);
  ui.calls.clear();
  key(screen, Qt::Key_F4);
  EXPECT_EQ(messages("You are not authorized"), 1) << "add and edit, but no delete";
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Question).empty());
  rights("salinv", 1);

  // The lock date equals the date of the remaining invoice, so a document dated on the lock date
  // itself is already refused.
  company.INVTLOCKDT = "20240610";
  ui.questionAnswers = {true};
  key(screen, Qt::Key_F4);
  EXPECT_EQ(messages(pinv::kCantDelete), 1) << "asked first, then refused";
  EXPECT_EQ(count("twslh", "unq", "000001"), 1u);
  // The lock is lifted so that the last delete below can go through.
  company.INVTLOCKDT.clear();

  ui.questionAnswers = {true};
  key(screen, Qt::Key_F4);
  EXPECT_FALSE(screen.hasDocument()) << "deleting the only document leaves an empty browser";
}

TEST_F(Browser, F11SettlesAChallanAndDoesNothingInAnInvoiceBook) {
  add("topenh", {{"unq", "000001"}, {"f_mbook", "S45"}, {"f_mbrnch", "000000"}, {"date", "20240601"},
                 {"f_mas", "R10001"}});
  add("topenl", {{"unq", "000001"}, {"eunq", "000000001"}, {"f_mbook", "S45"}, {"f_mprd", "000001"},
                 {"f_mpack", "000001"}, {"f_ucmas", "000001"}, {"qty", 5}});
  invoice("000001", "         1", "20240610");
  // The invoice has a line just like the challan's, so F11 would have something to mark if it
  // acted in an invoice book.
  add("twsll", {{"unq", "000001"}, {"eunq", "000000001"}, {"f_mbook", "S45"}, {"f_mprd", "000001"},
                {"f_mpack", "000001"}, {"f_ucmas", "000001"}, {"qty", 5}});
  invshow invoices(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"));
  key(invoices, Qt::Key_F11);
  EXPECT_EQ(count("twsll", "bill", "T"), 0u);

  invshow challans(shell, context(pinv::DocumentKind::SIP, "S45", "challan"));
  key(challans, Qt::Key_F11);
  EXPECT_EQ(count("topenl", "bill", "T"), 1u);
  engine::Table& prd = *session.workspace().byAlias("prd");
  // The first record is SOAP, the product of the challan line: 50 in stock and the 5 settled
  // pieces make 55.
  prd.goTop();
  EXPECT_DOUBLE_EQ(prd.number("qty"), 55) << "the challan's five pieces back in stock";
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Message).empty());
}

TEST_F(Browser, ConversionOfABilledChallanIsRefusedWithoutOpening) {
  add("topenh", {{"unq", "000001"}, {"f_mbook", "S45"}, {"f_mbrnch", "000000"}, {"date", "20240601"},
                 {"bunq", "000007"}, {"f_mas", "R10001"}});
  int opened = 0;
  // Counts the openings and returns an empty optional, which hands the browser no new invoice.
  documentScreens(session).duechallantoinvsingle = [&](Shell&, const pinv::DocumentContext&, const std::string&) {
    ++opened;
    return std::optional<std::string>();
  };
  invshow screen(shell, context(pinv::DocumentKind::SIP, "S45", "challan"));
  screen.convert();
  EXPECT_EQ(messages("Invoice already generated for this Challan"), 1);
  EXPECT_EQ(opened, 0);
  // Ctrl+F11 unlocks the challan: its link to the invoice is parked, and the same convert() that
  // was refused above now opens the conversion.
  key(screen, Qt::Key_F11, Qt::ControlModifier);
  EXPECT_EQ(messages("Challan Unloacked "), 1);
  screen.convert();
  EXPECT_EQ(opened, 1) << "a parked link counts as pending";
}

TEST_F(Browser, PrintOpensTheInvoicePrintingScreenOfASalesBook) {
  invoice("000001", "         1", "20240610");
  // Puts the real screens in place of the empty set from SetUp. The modal hook still stops the
  // printing screen from running and notes its name.
  registerDocumentScreens(session);
  invshow screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"));
  EXPECT_TRUE(screen.cmdprint->isEnabled());
  screen.print();
  EXPECT_EQ(ran, std::vector<std::string>{"invprint"});
  invshow stock(shell, context(pinv::DocumentKind::PTR, "PTR", "stkin"));
  EXPECT_FALSE(stock.cmdprint->isEnabled()) << "print is for sales-side books";
}

TEST_F(Browser, VehicleInvoicesShowTheChallansPoAndOnlyTheirOwnExchange) {
  add("hyp", {{"code", "000001"}, {"name", "CITY FINANCE"}});
  // The PO is reached through the lines: bnunq of the invoice line is the eunq of a challan line,
  // whose unq leads to this header with its number 77 and date.
  add("topenh", {{"unq", "000005"}, {"f_mbook", "S04"}, {"f_mbrnch", "000000"}, {"date", "20240601"},
                 {"pono", 77}, {"podate", engine::Value::date("20240530")}});
  add("topenl", {{"unq", "000005"}, {"eunq", "000000051"}, {"f_mprd", "000001"}, {"qty", 1}, {"bill", true}});
  auto vehicle = [&](const char* unq, const char* date, Values more) {
    Values h = {{"unq", unq}, {"f_mbook", "S04"}, {"f_mbrnch", "000000"}, {"date", date}, {"f_mas", "R10001"},
                {"bn", std::string("         ") + unq[5]}};
    h.insert(h.end(), more.begin(), more.end());
    add("twslh", h);
  };
  vehicle("000001", "20240610", {{"exchange", 20000}, {"f_masexc", "R10001"}, {"f_mhyp", "000001"}});
  add("twsll", {{"unq", "000001"}, {"eunq", "000000011"}, {"f_mprd", "000001"}, {"f_mstcat", "T12"}, {"qty", 1},
                {"bnunq", "000000051"}});
  // An exchange party is stored but no amount, and the line below has no bnunq. As the later
  // invoice it is displayed first, and both boxes have to stay empty.
  vehicle("000002", "20240611", {{"f_masexc", "R10001"}});
  add("twsll", {{"unq", "000002"}, {"eunq", "000000021"}, {"f_mprd", "000001"}, {"f_mstcat", "T12"}, {"qty", 1}});
  invshow screen(shell, context(pinv::DocumentKind::SLI, "S04", "salinv"));
  EXPECT_FALSE(screen.financebox->isHidden());
  EXPECT_EQ(text(screen.financeBoxes["f_masexc"]), "") << "no exchange amount: no exchange party";
  EXPECT_EQ(text(screen.txtbillno), "") << "no challan link: no PO";
  screen.prev();
  EXPECT_EQ(text(screen.financeBoxes["f_masexc"]), "RAM TRADERS");
  EXPECT_EQ(text(screen.financeBoxes["f_mhyp"]), "CITY FINANCE");
  EXPECT_EQ(text(screen.txtbillno), "77");
  EXPECT_EQ(text(screen.txtbdate), "30/05/2024");
  EXPECT_EQ(screen.lblbillno->text().toStdString(), "PO NO");
}

TEST_F(Browser, SaleCertificateOfAVehicleInvoiceIsWrittenAndOpened) {
  // A plain vehicle invoice without finance or exchange is enough for the certificate.
  add("twslh", {{"unq", "000001"}, {"f_mbook", "S04"}, {"f_mbrnch", "000000"}, {"date", "20240610"},
                {"f_mas", "R10001"}, {"bn", "         1"}});
  add("twsll", {{"unq", "000001"}, {"eunq", "000000011"}, {"f_mprd", "000001"}, {"f_mstcat", "T12"}, {"qty", 1}});
  registerDocumentScreens(session);
  invshow screen(shell, context(pinv::DocumentKind::SLI, "S04", "salinv"));
  ASSERT_FALSE(screen.cmdsalecerti->isHidden());
  screen.cmdsalecerti->click();
  EXPECT_EQ(messages(kNotAvailable), 0);
  // The scripted ui notes the path of a document it is asked to open, so the test can check that
  // the workbook really exists on disk.
  const auto opened = ui.callsOf(ScriptedUi::Kind::OpenDocument);
  ASSERT_EQ(opened.size(), 1u) << "the certificate's workbook is opened";
  EXPECT_TRUE(std::filesystem::exists(opened[0].text)) << opened[0].text;
}

TEST_F(Browser, UnpostedListsTheDocumentsWhosePostingIsNotThroughAndShowsTheFirst) {
  // eod marks a document whose posting went through. Numbers 2 and 4 lack it, so the message names
  // these two and the browser moves to the first of them.
  invoice("000001", "         1", "20240610", {{"eod", true}});
  invoice("000002", "         2", "20240611");
  invoice("000003", "         3", "20240612", {{"eod", true}});
  invoice("000004", "         4", "20240613");
  invshow screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"));
  ASSERT_FALSE(screen.cmdunposted->isHidden());
  screen.cmdunposted->click();
  EXPECT_EQ(messages("Not Posted to Accounts: 2, 4"), 1);
  EXPECT_EQ(screen.invunq(), "000002");
  // Challans do not post: no button.
  invshow challans(shell, context(pinv::DocumentKind::SIP, "S45", "challan"));
  EXPECT_TRUE(challans.cmdunposted->isHidden());
  invshow opening(shell, context(pinv::DocumentKind::POB, "POB", "opstk"));
  EXPECT_TRUE(opening.cmdunposted->isHidden()) << "opening stock does not post";
}

TEST_F(Browser, EscapeAndExitCloseTheBrowser) {
  invshow screen(shell, context(pinv::DocumentKind::SLI, "S45", "salinv"));
  screen.show();
  key(screen, Qt::Key_Escape);
  // A new QDialog already has this result, so it is the visibility check below, after show(), that
  // proves the browser was closed.
  EXPECT_EQ(screen.result(), QDialog::Rejected);
  EXPECT_FALSE(screen.isVisible());
}

}  // namespace
}  // namespace orv::forms::inv

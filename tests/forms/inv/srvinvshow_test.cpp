// The service centre menu and the memo browser on a test company, worked
// with the scripted ui: each book's browser and its challan boxes, an
// empty book, Add and Edit hand-overs, the moves and finds, Delete (where
// the browser stands after it, the rights), Print and the ledger page.
#include "forms/inv/srvinvshow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/srvmanage.h"
#include "forms/masters/master_list.h"
#include "report/xlsx_package.h"
#include "support/test_company.h"

namespace orv::forms::inv {
namespace {

namespace pinv = programs::inv;
using pinv::DocumentKind;
using Values = std::vector<std::pair<std::string, engine::Value>>;

// Works the real menu and browser screens on a test company, with the scripted ui answering
// questions and logging messages. SetUp grants rights, opens the company, fills the globals and
// then adds the master rows that memo() refers to, so a memo's party, agent, product and pack can
// be looked up. Tests queue answers, write memos, build the screen and then compare what it shows
// with the stored rows.
class MemoBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    data::grantRights(company_.dataFolder.string(), "TT", "ADMIN", "all", 1);
    company_.open(session);
    company.usercd = company.uname = "ADMIN";
    company.BUSSTYPE = 5;
    company.dtbegfyr = "20240401";
    company.dtendfyr = "20250331";
    session.globals().branchcode = "000001";
    controls::LookStore::open(session, data::companyTableFile(company, "csetup"));
    // Empties the entry-screen hooks. Together with the dialog runner below, which returns at
    // once, this keeps anything from opening unless a test installs its own.
    memoScreens(session) = MemoScreens{};
    session.part<masters::ModalScreens>().run = [](QDialog&) {};
    add("mas", {{"code", "R00001"}, {"name", "RAJ MOBILES"}, {"add1", "MAIN ROAD"}, {"city", "NAGPUR"},
                {"opbal", -100}});
    add("agt", {{"code", "A00001"}, {"name", "SURESH"}});
    add("cmp", {{"code", "010"}, {"name", "NOKIA"}});
    add("stc", {{"code", "T01"}, {"name", "VAT 5%"}, {"strate", 5}});
    add("mpack", {{"code", "000001"}, {"name", "STANDARD"}});
    add("ucmas", {{"code", "000001"}, {"name", "PCS"}});
    add("prd", {{"code", "000001"}, {"name", "HANDSET"}, {"icode", "N1100"}, {"f_mcmpny", "010"}});
    rights("srvmanage", 1);
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  void add(const char* alias, const Values& row) {
    engine::Table& t = *session.workspace().byAlias(alias);
    t.appendRecord(row);
    t.flush();
  }
  // Replaces the row instead of adding a second one: SetUp has already stored level 1 for
  // srvmanage, and a test that sets another level must not leave both. Rows are matched on fcd
  // alone, whatever user they belong to.
  void rights(const char* menuid, int level) {
    engine::Table& u = *session.workspace().byAlias("udata");
    for (u.goTop(); !u.eof(); u.skip())
      if (u.trimmed("fcd") == menuid) u.deleteRecord();
    add("udata", {{"ucode", "ADMIN"}, {"fcd", menuid}, {"lv", level}});
  }
  // A memo with one handset line.
  void memo(const char* unq, const char* book, long bn, const char* date, const char* branch = "000001") {
    // Right-aligns the number in ten characters, so 21 becomes eight blanks and 21. The pad count
    // is unsigned, so bn must not have more than ten digits.
    std::string number = std::to_string(bn);
    number.insert(0, 10 - number.size(), ' ');
    add("tsrvh", {{"unq", unq}, {"f_mbook", book}, {"bn", number}, {"date", date}, {"f_mas", "R00001"},
                  {"f_magt", "A00001"}, {"psno", "CH-4"}, {"remark", "DISPLAY BROKEN"}, {"f_mbrnch", branch}});
    add("tsrvl", {{"unq", unq}, {"eunq", std::string("000") + unq}, {"f_mbook", book}, {"f_mprd", "000001"},
                  {"f_mcmpny", "010"}, {"f_mstcat", "T01"}, {"f_mpack", "000001"}, {"f_ucmas", "000001"},
                  {"qty", 2}, {"callno", "C-1"}});
  }
  pinv::DocumentContext book(DocumentKind kind) {
    return pinv::routeDocument(session, kind, pinv::kindCode(kind), "srvmanage");
  }
  void key(QWidget& w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
  }
  std::string text(const controls::txt* t) { return t->text().trimmed().toStdString(); }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }
  std::size_t count(const char* alias, const char* field, const std::string& value) {
    engine::Table& t = *session.workspace().byAlias(alias);
    std::size_t n = 0;
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip()) n += t.trimmed(field) == value;
    return n;
  }

  // The order of these members matters: session is built on ui, company and menu are references
  // taken from session, and shell is built from them. Destruction runs the other way, so session
  // goes while ui and company_ still exist.
  orv::testing::TestCompany company_{"orv_srvinvshow"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  data::CompanyGlobals& company = data::companyGlobals(session);
  MenuGlobals& menu = menuGlobals(session);
  Shell shell{session, company, menu};
};

// ---- the menu

TEST_F(MemoBrowser, TheMenuIsWiredAndEachButtonOpensItsBooksBrowser) {
  const DispatchEntry* entry = findDispatch("srvmanage", company);
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(entry->open, nullptr);
  std::vector<std::string> opened;
  // Stands in for showing the dialog. An ASSERT in a lambda leaves just the lambda, so a wrong
  // dialog adds no entry and the comparison at the end fails as well.
  session.part<masters::ModalScreens>().run = [&](QDialog& d) {
    auto* b = qobject_cast<srvinvshow*>(&d);
    ASSERT_NE(b, nullptr) << d.objectName().toStdString();
    opened.push_back(b->context().bkcode21 + ":" + b->lblbook->text().toStdString() + ":" + b->context().menuid1);
  };
  srvmanage menuScreen(shell);
  ASSERT_EQ(menuScreen.bookButtons.size(), 4u);
  EXPECT_EQ(menuScreen.bookButtons[0]->text().toStdString(), "Receive from Retialer ");
  for (controls::btn* b : menuScreen.bookButtons) b->click();
  EXPECT_EQ(opened, (std::vector<std::string>{"WRR:RECEIVED FROM RETAILER:srvmanage",
                                              "WCI:ISSUE TO SERVICE CENTRE/SUPPLIER:srvmanage",
                                              "WCR:RECEIVED FROM SERVICE CENTRE/SUPPLIER:srvmanage",
                                              "WRI:ISSUE TO RETAILER:srvmanage"}));
}

// ---- the challan boxes by book

struct BookCase {
  DocumentKind kind;
  bool challan;
};
// GoogleTest finds this by argument-dependent lookup and prints the book code on a failure instead
// of the bytes of the struct.
void PrintTo(const BookCase& c, std::ostream* os) { *os << pinv::kindCode(c.kind); }

class MemoBrowserBooks : public MemoBrowser, public ::testing::WithParamInterface<BookCase> {};

TEST_P(MemoBrowserBooks, OnlyReceiptsFromTheServiceCentreShowTheChallan) {
  const BookCase& c = GetParam();
  memo("000001", std::string(pinv::kindCode(c.kind)).c_str(), 1, "20240610");
  srvinvshow screen(shell, book(c.kind));
  ASSERT_TRUE(screen.hasMemo());
  EXPECT_EQ(screen.lblfamily->text().toStdString(), "SERVICE/WARRANTY");
  // isHidden is asked because the screen itself is not shown here: isVisible would be false for
  // the boxes in every book. The written-out list type lets pointers to different widget classes
  // share one loop.
  for (QWidget* w : std::initializer_list<QWidget*>{screen.lblpsno, screen.txtpsno, screen.lblpsdt, screen.txtpsdt})
    EXPECT_EQ(!w->isHidden(), c.challan) << w->objectName().toStdString();
  // memo() stores CH-4 in every book, so a blank box shows that the screen holds the number back
  // and not that the data lacks it.
  EXPECT_EQ(text(screen.txtpsno), c.challan ? "CH-4" : "");
  EXPECT_EQ(text(screen.txtparty), "RAJ MOBILES");
  EXPECT_EQ(text(screen.txtaddr), "MAIN ROAD -NAGPUR");
  EXPECT_EQ(text(screen.txtagent), "SURESH");
  EXPECT_EQ(text(screen.txtremark), "DISPLAY BROKEN");
}

INSTANTIATE_TEST_SUITE_P(Books, MemoBrowserBooks,
                         ::testing::Values(BookCase{DocumentKind::WRR, false}, BookCase{DocumentKind::WCI, false},
                                           BookCase{DocumentKind::WCR, true}, BookCase{DocumentKind::WRI, false}),
                         [](const auto& info) { return std::string(pinv::kindCode(info.param.kind)); });

// ---- empty book, Add and Edit

TEST_F(MemoBrowser, AnEmptyBookShowsBlanksAndAddShowsTheNewMemoOnReturn) {
  std::vector<MemoHandOver> handed;
  // Plays the entry screen: it keeps the hand-over and stores memo 000007 before returning, so the
  // browser has to read the book again to show that memo.
  memoScreens(session).srvinvshowadd = [&](Shell&, const pinv::DocumentContext& c, const MemoHandOver& h) {
    EXPECT_EQ(c.bkcode21, "WRI");
    handed.push_back(h);
    memo("000007", "WRI", 1, "20240701");
  };
  srvinvshow screen(shell, book(DocumentKind::WRI));
  EXPECT_FALSE(screen.hasMemo());
  EXPECT_EQ(text(screen.txtdate), "");
  EXPECT_EQ(text(screen.txtparty), "");
  EXPECT_TRUE(screen.lineList().rows.empty());
  // None of these keys has a memo to work on. F3 must not reach the hook either, since handed
  // holds a single entry after F2.
  for (int k : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_F3, Qt::Key_F4}) key(screen, k);
  EXPECT_FALSE(screen.hasMemo());
  key(screen, Qt::Key_F2);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_TRUE(handed[0].addmode21);
  EXPECT_TRUE(handed[0].showrun);
  EXPECT_EQ(screen.memoKey(), "000007");
  EXPECT_EQ(text(screen.txttotal), "2");
}

TEST_F(MemoBrowser, EditHandsTheShownMemoAndShowsItAgain) {
  memo("000001", "WCI", 1, "20240610");
  memo("000002", "WCI", 2, "20240611");
  std::string handedKey;
  memoScreens(session).srvinvshowadd = [&](Shell&, const pinv::DocumentContext&, const MemoHandOver& h) {
    EXPECT_FALSE(h.addmode21);
    handedKey = h.unq21;
  };
  srvinvshow screen(shell, book(DocumentKind::WCI));
  // The browser opens on the last memo, 000002. Moving to the first makes sure that Edit hands
  // over the memo shown, and that the browser comes back to it instead of to the last.
  screen.first();
  key(screen, Qt::Key_F3);
  EXPECT_EQ(handedKey, "000001");
  EXPECT_EQ(screen.memoKey(), "000001");
}

struct RightCase {
  const char* name;
  int level;
  bool add, edit, del;
};
void PrintTo(const RightCase& c, std::ostream* os) { *os << c.name; }

class MemoBrowserRights : public MemoBrowser, public ::testing::WithParamInterface<RightCase> {};

TEST_P(MemoBrowserRights, EachActionChecksItsRightAndARefusalWritesNothing) {
  const RightCase& c = GetParam();
  rights("srvmanage", c.level);
  memo("000001", "WRR", 1, "20240610");
  int opened = 0;
  memoScreens(session).srvinvshowadd = [&](Shell&, const pinv::DocumentContext&, const MemoHandOver&) { ++opened; };
  // The answer waiting is yes, so a memo that survives Delete was kept by the rights check and not
  // by the question.
  ui.questionAnswers.push_back(true);  // "Are Sure to Delete Entry"
  srvinvshow screen(shell, book(DocumentKind::WRR));
  screen.add();
  EXPECT_EQ(opened, c.add ? 1 : 0);
  screen.edit();
  // The counter runs on over both calls: AddAndEdit goes 1 then 2, EditOnly 0 then 1.
  EXPECT_EQ(opened, (c.add ? 1 : 0) + (c.edit ? 1 : 0));
  screen.del();
  EXPECT_EQ(count("tsrvh", "unq", "000001"), c.del ? 0u : 1u);
  EXPECT_EQ(count("tsrvl", "unq", "000001"), c.del ? 0u : 1u);
  const auto said = messages();
  const auto refusals = std::count(said.begin(), said.end(), "You are not authorized");
  // Adds the negated flags as 0 or 1: AddOnly gives 0 + 1 + 1 = 2 refusals, ViewOnly gives 3.
  EXPECT_EQ(refusals, !c.add + !c.edit + !c.del);
}

INSTANTIATE_TEST_SUITE_P(Levels, MemoBrowserRights,
                         ::testing::Values(RightCase{"All", 1, true, true, true},
                                           RightCase{"AddOnly", 3, true, false, false},
                                           RightCase{"EditOnly", 4, false, true, false},
                                           RightCase{"ViewOnly", 5, false, false, false},
                                           RightCase{"AddAndEdit", 6, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Delete: where the browser stands afterwards

struct DeleteCase {
  const char* name;
  int memos;      // memos 000001.. on consecutive days
  int deleted;    // the list place deleted
  int shownAfter; // the list place shown after; -1 none
};
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class MemoBrowserDelete : public MemoBrowser, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(MemoBrowserDelete, ShowsTheNextMemoOrTheOneBeforeTheLast) {
  const DeleteCase& c = GetParam();
  for (int i = 1; i <= c.memos; ++i) {
    // Key and date each take one digit from i, so a case can have at most nine memos: i = 2 gives
    // 000002 on 20240612.
    const std::string unq = "00000" + std::to_string(i);
    memo(unq.c_str(), "WRR", i, ("2024061" + std::to_string(i)).c_str());
  }
  srvinvshow screen(shell, book(DocumentKind::WRR));
  screen.first();
  for (int i = 0; i < c.deleted; ++i) screen.next();
  const std::string gone = screen.memoKey();
  ui.questionAnswers.push_back(true);
  key(screen, Qt::Key_F4);
  EXPECT_EQ(count("tsrvh", "unq", gone), 0u);
  if (c.shownAfter < 0) {
    EXPECT_FALSE(screen.hasMemo());
    EXPECT_EQ(text(screen.txtbn), "");
    EXPECT_TRUE(screen.lineList().rows.empty());
  } else {
    // Turns a place in the shortened list back into a key. Keys count from 1 and places from 0,
    // and memos after the deleted one have moved up by one. Middle: 1 >= 1 holds, so 1 + 2 gives
    // 000003. Last: 1 >= 2 is false, so 1 + 1 gives 000002.
    EXPECT_EQ(screen.memoKey(), "00000" + std::to_string(c.shownAfter + (c.shownAfter >= c.deleted ? 2 : 1)));
  }
}

INSTANTIATE_TEST_SUITE_P(Places, MemoBrowserDelete,
                         ::testing::Values(DeleteCase{"MiddleShowsTheNext", 3, 1, 1},
                                           DeleteCase{"LastShowsTheOneBefore", 3, 2, 1},
                                           DeleteCase{"OnlyLeavesItEmpty", 1, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoBrowser, DeleteAnsweredNoChangesNothing) {
  memo("000001", "WRR", 1, "20240610");
  ui.questionAnswers.push_back(false);
  srvinvshow screen(shell, book(DocumentKind::WRR));
  screen.del();
  EXPECT_EQ(count("tsrvh", "unq", "000001"), 1u);
}

// ---- moves and finds

TEST_F(MemoBrowser, MovesStopAtTheEndsAndFindsShowTheFirstMatch) {
  // Numbers fall while dates rise, so a browser that ends on 000003 follows the date and not the
  // number. 000002 belongs to another branch than the session's 000001 and is still found by its
  // date further down.
  memo("000001", "WRR", 21, "20240610");
  memo("000002", "WRR", 10, "20240611", "000002");
  memo("000003", "WRR", 1, "20240612");
  srvinvshow screen(shell, book(DocumentKind::WRR));
  EXPECT_EQ(screen.memoKey(), "000003");  // the last memo first
  key(screen, Qt::Key_PageDown);
  EXPECT_EQ(screen.memoKey(), "000003");
  screen.first();
  key(screen, Qt::Key_PageUp);
  EXPECT_EQ(screen.memoKey(), "000001");
  screen.last();
  // 1 is also the exact number of 000003, where the browser stands. Landing on number 21 shows
  // that the search starts at the top of the list and accepts a number that merely has the digit
  // in it.
  screen.txtfindno->setText("1");
  EXPECT_TRUE(screen.findNumber());
  EXPECT_EQ(screen.memoKey(), "000001");  // 21 comes first in the list
  screen.txtfindno->setText("99");
  EXPECT_FALSE(screen.findNumber());
  EXPECT_EQ(screen.memoKey(), "000001");
  EXPECT_EQ(messages().back(), "Invoice Not Found");
  screen.txtfinddate->setValue(engine::Value::date("20240611"));
  EXPECT_TRUE(screen.findDate());
  EXPECT_EQ(screen.memoKey(), "000002");
  screen.txtfinddate->setValue(engine::Value::date("20240601"));
  EXPECT_FALSE(screen.findDate());
  EXPECT_EQ(messages().back(), "Date Not Found");
}

// ---- Print and the ledger page

TEST_F(MemoBrowser, PrintOpensTheMemosWorkbook) {
  memo("000001", "WCR", 5, "20240610");
  srvinvshow screen(shell, book(DocumentKind::WCR));
  screen.print();
  const auto opened = ui.callsOf(ScriptedUi::Kind::OpenDocument);
  ASSERT_EQ(opened.size(), 1u);
  const report::XlsxPackage pkg = report::XlsxPackage::read(opened.front().text);
  // A workbook may keep cell texts in a shared table or inline in the sheet, so both parts are
  // joined and the searches hold either way.
  std::string strings = pkg.has("xl/sharedStrings.xml") ? pkg.part("xl/sharedStrings.xml") : "";
  strings += pkg.part("xl/worksheets/sheet1.xml");
  EXPECT_NE(strings.find("MEMORANDOM FOR SERVICEING/REPLACEMENT"), std::string::npos);
  EXPECT_NE(strings.find("HANDSET"), std::string::npos);
  EXPECT_NE(strings.find("RAJ MOBILES"), std::string::npos);
}

TEST_F(MemoBrowser, TheLedgerPageShowsEveryBranchAndWritesNoBalance) {
  memo("000001", "WRR", 1, "20240610");
  // bal is stored as 7 in the three rows as a marker: a page that wrote its running balance back
  // would change it. This row belongs to branch 000002 while the session stands on 000001, and it
  // must be listed all the same.
  add("lgr", {{"f_mas", "R00001"}, {"date", "20240405"}, {"amt", -50}, {"desa", "BILL 1"}, {"unq", "S01000001"},
              {"f_mbrnch", "000002"}, {"bal", 7}});
  add("lgr", {{"f_mas", "R00001"}, {"date", "20240505"}, {"amt", 30}, {"desa", "RECEIPT"}, {"unq", "C01000001"},
              {"f_mbrnch", "000001"}, {"bal", 7}});
  // Dated after the year's end, 20250331, so it is not listed but does count in the closing.
  add("lgr", {{"f_mas", "R00001"}, {"date", "20250505"}, {"amt", -5}, {"desa", "LATER"}, {"unq", "S01000009"},
              {"f_mbrnch", "000001"}, {"bal", 7}});
  srvinvshow screen(shell, book(DocumentKind::WRR));
  screen.ledgerToggle();
  EXPECT_EQ(screen.cmdledger->text().toStdString(), "4");
  // Comes from the account's opbal of -100: a negative amount shows as Dr.
  EXPECT_EQ(text(screen.txtopening), "100.00 Dr");
  // The closing takes the row after To too: -100 - 50 + 30 - 5.
  EXPECT_EQ(text(screen.txtclosing), "125.00 Dr");
  EXPECT_EQ(screen.lstledger->list1->rowCount(), 2);
  engine::Table& lgr = *session.workspace().byAlias("lgr");
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) EXPECT_DOUBLE_EQ(lgr.number("bal"), 7.0) << lgr.trimmed("desa");
  screen.ledgerToggle();
  EXPECT_EQ(screen.cmdledger->text().toStdString(), "3");
}

}  // namespace
}  // namespace orv::forms::inv

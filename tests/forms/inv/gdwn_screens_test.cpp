// The godown storage screens worked with the scripted ui on a small
// company: the management menu opening the browser of each book, the
// browser's memo with its lines and total, its finds and its guarded
// delete; the memo entry's header save opening the line screen, the
// challan reaching the lines and the totals; the issue line screen's
// pack rate; the receive line screen held to what an issue line still
// holds, its two pages, and the entry's line delete keeping `qtyr`.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/text.h"
#include "forms/dispatch.h"
#include "forms/inv/gdwninvshow.h"
#include "forms/inv/gdwninvshowadd.h"
#include "forms/inv/gdwnmanage.h"
#include "forms/inv/gdwnprdaddissue.h"
#include "forms/inv/gdwnprdaddreceive.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/stock/godown_storage.h"
#include "support/test_company.h"

namespace orv::forms::inv {
namespace {

namespace ps = programs::stock;
using ps::GodownBook;
using Values = std::vector<std::pair<std::string, engine::Value>>;

// These codes match the master rows that SetUp adds. Tests pick parties, products and packs by
// code, so a code changed here changes the row and its uses together.
constexpr const char* kGodownWarehouse = "G00001";
constexpr const char* kGodownAnand = "A00001";
constexpr const char* kGodownBalaji = "A00002";
constexpr const char* kGodownRice = "P00001";
constexpr const char* kGodownWheat = "P00002";
constexpr const char* kGodownBag = "K00001";

// Quantities are given as text in stored form, so 6.5 reaches the decimal without passing through
// a double.
Decimal godownDec(const char* text) { return Decimal::ofStored(text); }

// A small company opened as ADMIN in branch 000001, with no window worked by hand. Memos and lines
// are set up through the same save functions of programs::stock, and a modal screen that a form
// opens is passed to the entry in `clerks` under its object name.
class GodownScreensStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    data::grantRights(company_.dataFolder.string(), "TT", "ADMIN", "all", 1);
    company_.open(session);
    company.usercd = company.uname = "ADMIN";
    company.dtbegfyr = "20240401";
    company.dtendfyr = "20250331";
    // The warehouse added below carries f_msch 002, the schedule named in crdsch.
    company.debsch = ",001";
    company.crdsch = ",002";
    session.globals().branchcode = "000001";
    controls::LookStore::open(session, data::companyTableFile(company, "csetup"));
    // Level 1 lets the tests delete; the test of the missing right lowers it to 0 itself.
    rights(1);
    add("mas", {{"code", kGodownWarehouse}, {"name", "CITY WAREHOUSE"}, {"add1", "MG ROAD"}, {"city", "NAGPUR"},
                {"f_msch", "002"}});
    add("mas", {{"code", kGodownAnand}, {"name", "ANAND TRADERS"}, {"atype", 11}});
    add("mas", {{"code", kGodownBalaji}, {"name", "BALAJI STORES"}, {"atype", 11}});
    add("prd", {{"code", kGodownRice}, {"name", "RICE"}});
    add("prd", {{"code", kGodownWheat}, {"name", "WHEAT"}});
    add("mpack", {{"code", kGodownBag}, {"name", "BAG 50 KG"}, {"rate", 1200.5}});
    // The name is noted before the clerk works, so `opened` keeps the order of opening even when
    // one screen opens another. A screen without a clerk is only noted: the call returns at once
    // and the opening form carries on as if the user had left it.
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      const std::string name = d.objectName().toStdString();
      opened.push_back(name);
      if (auto clerk = clerks.find(name); clerk != clerks.end()) clerk->second(d);
    };
    // Whatever the opening and the set-up said is dropped, so a test sees its own messages only.
    ui.calls.clear();
  }
  // The tables are closed here, while the session and the company folder are still alive.
  void TearDown() override { session.workspace().closeAll(); }

  // The alias must name a table that is already open. The flush follows each row so that it is
  // written out before a screen reads the table.
  void add(const char* alias, const Values& row) {
    engine::Table& t = *session.workspace().byAlias(alias);
    t.appendRecord(row);
    t.flush();
  }
  // Existing rows for the godown menu go first, whatever their user, so that one level is left.
  // Calling this with 1 and then 0 therefore leaves ADMIN at 0, not with two rows.
  void rights(int level) {
    engine::Table& u = *session.workspace().byAlias("udata");
    for (u.goTop(); !u.eof(); u.skip())
      if (u.trimmed("fcd") == ps::kGodownMenu) u.deleteRecord();
    add("udata", {{"ucode", "ADMIN"}, {"fcd", ps::kGodownMenu}, {"lv", level}});
  }
  // A memo saved through the header save.
  std::string memo(GodownBook book, const char* challan, long slno, const char* date = "20240501") {
    // The empty key asks for a new memo, and the key it was given is returned for the lines. The
    // branch is not a parameter: it comes from the session's globals at the time of the call. A
    // refusal is recorded with the screen's message, but the test runs on.
    ps::GodownHeaderEntry e;
    e.date = date;
    e.slno = slno;
    e.party = kGodownWarehouse;
    e.challan = challan;
    const ps::GodownStorageSave saved = ps::saveGodownHeader(session, book, "", e);
    EXPECT_TRUE(saved.saved) << lastMessage();
    return saved.key;
  }
  // Saves one new line and then recalculates the memo, as that step copies the memo's challan onto
  // the line. The receive tests look issue lines up by that challan, so they depend on it.
  std::string issue(const std::string& unq, const char* qty, const char* product = kGodownRice) {
    ps::GodownIssueEntry e;
    e.product = product;
    e.owner = kGodownAnand;
    e.pack = kGodownBag;
    e.qty = godownDec(qty);
    e.stamp = "RED";
    const ps::GodownStorageSave saved = ps::saveGodownIssueLine(session, unq, "", e);
    EXPECT_TRUE(saved.saved) << lastMessage();
    ps::recalcGodownMemo(session, GodownBook::Issue, unq, "", "");
    return saved.key;
  }
  // Takes goods back against one issue line, named by its key as well as its challan. The save
  // raises `qtyr` on that issue line: after 4 of 10 it reads 4 and 6 are left.
  std::string receive(const std::string& unq, const std::string& issueLine, const char* qty, const char* challan) {
    ps::GodownReceiveEntry e;
    e.challan = challan;
    e.issueLine = issueLine;
    e.qty = godownDec(qty);
    const ps::GodownStorageSave saved = ps::saveGodownReceiveLine(session, unq, "", e);
    EXPECT_TRUE(saved.saved) << lastMessage();
    return saved.key;
  }
  // Reads what has been received against an issue line straight from the stored row, not from a
  // screen's copy.
  Decimal qtyr(const std::string& eunq) {
    engine::Table& t = *session.workspace().byAlias("tgdwnl");
    for (t.setOrder(""), t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("eunq") == eunq) return Decimal::ofStored(t.text("qtyr"));
    // The failure is needed besides the zero returned, since some tests expect zero and would pass
    // on a line that does not exist.
    ADD_FAILURE() << "no issue line " << eunq;
    return {};
  }
  std::size_t rows(const char* alias) { return session.workspace().byAlias(alias)->count(); }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    // Questions are left out, so a confirmation asked before a refusal does not turn up among the
    // messages.
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }
  std::string lastMessage() const {
    const auto m = messages();
    // Empty when nothing was said, which is what the parameterised cases that save expect as their
    // message.
    return m.empty() ? "" : m.back();
  }
  // What an entry would hand to its line screen. By default it is a new line with the placeholder
  // key ".."; an edit passes false and the key of the line. The callback collects the saved keys,
  // so a test can tell whether the entry was told.
  LineHandOver lineCall(const std::string& unq, bool add = true, const std::string& eunq = "..") {
    LineHandOver h;
    h.unq21 = unq;
    h.eunq21 = eunq;
    h.addmode21 = add;
    h.lineSaved = [this](const std::string& e) { saved.push_back(e); };
    return h;
  }
  // Boxes are compared without their padding.
  static std::string shown(const QLineEdit* box) { return engine::trimmed(box->text().toStdString()); }
  // Setting the text this way does not emit textEdited and moves no focus, so tests call the leave
  // handlers or emit the signal themselves.
  static void put(controls::txt* box, const char* text) { box->setText(text); }

  // The order of these members matters: the session is built on `ui`, and company, menu and shell
  // refer into the session, so each must be declared after what it uses.
  orv::testing::TestCompany company_{"orv_gdwn_screens"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  data::CompanyGlobals& company = data::companyGlobals(session);
  MenuGlobals& menu = menuGlobals(session);
  Shell shell{session, company, menu};
  std::vector<std::string> opened, saved;
  std::map<std::string, std::function<void(QDialog&)>> clerks;
};

// ---- the menu and the browser

TEST_F(GodownScreensStorage, TheMenuOpensTheBrowserOfEachBook) {
  // One memo in the issue book and none in the receipt book, so the two headings differ in count
  // as well as in wording and book code.
  memo(GodownBook::Issue, "WH/1", 1);
  std::vector<std::string> headings;
  // The heading and the book code are read while the browser is open, since the second button
  // opens the browser again for the other book.
  clerks["gdwninvshow"] = [&](QDialog& d) {
    auto& b = dynamic_cast<gdwninvshow&>(d);
    headings.push_back(b.lblbook->text().toStdString() + " " + std::to_string(b.memos().size()) + " " +
                       menu.bkcode21);
  };
  gdwnmanage m(shell);
  m.cmdissue->click();
  m.cmdreceive->click();
  EXPECT_EQ(headings, (std::vector<std::string>{"ISSUED TO GODOWN 1 GDI", "RECEIVED FROM GODOWN 0 GDR"}));
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

TEST_F(GodownScreensStorage, TheBrowserShowsTheMemoItsLinesAndTotalOfTheWorkingBranch) {
  const std::string first = memo(GodownBook::Issue, "WH/1", 1, "20240501");
  issue(first, "10");
  issue(first, "6.5", kGodownWheat);
  // The save takes the branch from the globals, so this memo belongs to 000002. The branch is set
  // back before the browser is built, as the browser lists the memos of the branch it finds.
  session.globals().branchcode = "000002";
  memo(GodownBook::Issue, "WH/9", 2, "20240601");
  session.globals().branchcode = "000001";

  gdwninvshow b(shell, GodownBook::Issue);
  ASSERT_EQ(b.memos().size(), 1u) << "the other branch's memo is not browsed";
  EXPECT_EQ(shown(b.txtdate), "01/05/2024");
  EXPECT_EQ(shown(b.txtslno), "1");
  EXPECT_EQ(shown(b.txtparty), "CITY WAREHOUSE");
  EXPECT_EQ(shown(b.txtaddr), "MG ROAD, NAGPUR");
  EXPECT_EQ(shown(b.txtpsno), "WH/1");
  EXPECT_EQ(shown(b.txttotal), "16.500");
  ASSERT_EQ(b.lines().size(), 2u);
  EXPECT_EQ(b.lstitems->list1->rowCount(), 2);
  EXPECT_EQ(b.lines()[0].challan, "WH/1") << "the recalculation put the memo's challan on its lines";
  EXPECT_EQ(b.lines()[1].productName, "WHEAT");

  // "Search By Inv.No" looks in the serial numbers of the browse list.
  b.txtfindno->setText("2");
  // Serial number 2 does exist, but in the other branch, so the find must refuse it; number 1 is
  // the memo on show.
  EXPECT_FALSE(b.findNumber());
  EXPECT_EQ(lastMessage(), "Invoice Not Found");
  b.txtfindno->setText("1");
  EXPECT_TRUE(b.findNumber());
}

// Follows one quantity through both books: 10 issued, 4 received. The issue memo is held by those
// 4, while the receipt memo can go and brings `qtyr` from 4 back to 0.
TEST_F(GodownScreensStorage, AnIssueMemoWithGoodsReceivedIsNotDeletedFromTheBrowser) {
  const std::string issued = memo(GodownBook::Issue, "WH/1", 1);
  const std::string line = issue(issued, "10");
  const std::string back = memo(GodownBook::Receipt, "R1", 1);
  const std::string taken = receive(back, line, "4", "WH/1");
  ui.calls.clear();

  gdwninvshow issues(shell, GodownBook::Issue);
  // The user's yes is supplied, so what stops the delete is the goods received and not an
  // unanswered question.
  ui.questionAnswers = {true};
  issues.del();
  EXPECT_EQ(lastMessage(), ps::kGodownSomeReceived);
  EXPECT_EQ(issues.memos().size(), 1u);
  EXPECT_EQ(rows("tgdwnl"), 1u);

  // The receipt memo goes, and its 4 go back off the issue line.
  gdwninvshow receipts(shell, GodownBook::Receipt);
  // The answer is set afresh, so this delete does not depend on whether the refused one used up
  // the first.
  ui.questionAnswers = {true};
  receipts.del();
  EXPECT_TRUE(receipts.memos().empty());
  EXPECT_FALSE(receipts.hasMemo());
  EXPECT_EQ(qtyr(line), Decimal()) << ::testing::PrintToString(messages());
  EXPECT_EQ(rows("tgdrl"), 0u) << "the receive line " << taken << " goes with its memo";
}

TEST_F(GodownScreensStorage, WithoutTheDeleteRightTheBrowserAsksNothingAndDeletesNothing) {
  const std::string issued = memo(GodownBook::Issue, "WH/1", 1);
  issue(issued, "10");
  // The right is withdrawn after the memo and line exist and before the browser is built.
  rights(0);
  gdwninvshow b(shell, GodownBook::Issue);
  // Cleared here so that a question found below can only come from del().
  ui.calls.clear();
  b.del();
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Question).empty());
  EXPECT_EQ(rows("tgdwnh"), 1u);
  EXPECT_EQ(rows("tgdwnl"), 1u);
}

// ---- the entry and the issue lines

TEST_F(GodownScreensStorage, ANewIssueMemoTakesItsLinesAndShowsTheirTotals) {
  // Serial number 7 is in the book already, so the new entry must propose 8 and not 1.
  memo(GodownBook::Issue, "OLD", 7);
  struct Typed {
    const char *qty, *weight;
  };
  // The totals expected below are 2.5 + 3 = 5.5 for the quantity and 10.25 + 4 = 14.25 for the
  // weight.
  const std::vector<Typed> typed = {{"2.5", "10.25"}, {"3", "4"}};
  // This runs inside the entry's own save, when it opens the line screen. An ASSERT that fails in
  // here leaves only this function, not the whole test.
  clerks["gdwnprdaddissue"] = [&](QDialog& d) {
    auto& s = dynamic_cast<gdwnprdaddissue&>(d);
    ASSERT_TRUE(s.adding());
    s.cmbitem->setSeleval(kGodownRice);
    s.cmbparty->setSeleval(kGodownBalaji);
    s.cmbpack->setSeleval(kGodownBag);
    // Choosing a pack by code moves no focus, so the leave handler that fetches the rate is called
    // directly; the pack's 1200.5 shows as 1200.50.
    s.packLeft();
    EXPECT_EQ(shown(s.txtrate), "1200.50") << "leaving the pack takes its rate";
    for (const Typed& t : typed) {
      // The second pass types only these three boxes. It saves a line only because the screen
      // keeps the choices it needs from the first.
      put(s.txtqty, t.qty);
      put(s.txtweight, t.weight);
      put(s.txtstamp, "  BLUE ");
      ASSERT_TRUE(s.cmdsave()) << lastMessage();
      EXPECT_EQ(shown(s.txtqty), "0.000") << "cleared for the next line";
      EXPECT_EQ(shown(s.txtrate), "0.00");
      EXPECT_EQ(s.cmbparty->seleval(), kGodownBalaji) << "the party stays for the next line";
    }
  };
  // A memo not yet saved has the placeholder key "......" and true as its second field; the tests
  // that edit pass the memo's key and false.
  gdwninvshowadd e(shell, GodownBook::Issue, GodownMemoHandOver{"......", true, false, {}});
  EXPECT_EQ(shown(e.slno), "8") << "the book's highest serial no. + 1";
  EXPECT_EQ(e.lblhead->text().toStdString(), "(ADDITION) ISSUE TO GODOWN");
  e.date->setValue(engine::Value::date("20240510"));
  e.psno->setText("wh/22");
  // setText does not emit textEdited, so it is sent by hand to let the entry treat the challan as
  // typed.
  emit e.psno->textEdited("wh/22");
  // The save returns after the clerk above has finished both lines, so lines and totals can be
  // checked straight away.
  ASSERT_TRUE(e.cmdsave()) << lastMessage();
  EXPECT_EQ(opened, std::vector<std::string>{"gdwnprdaddissue"}) << "the first save goes on to the lines";
  ASSERT_EQ(e.lines().size(), 2u);
  EXPECT_EQ(shown(e.totqty), "5.500");
  EXPECT_EQ(shown(e.totweight), "14.250");
  for (const ps::GodownStorageLine& l : e.lines()) {
    EXPECT_EQ(l.challan, "WH/22") << "the challan in capitals, copied onto every line";
    EXPECT_EQ(l.stamp, "BLUE");
    EXPECT_EQ(l.ownerName, "BALAJI STORES");
  }
  EXPECT_EQ(shown(e.txtpack), "BAG 50 KG") << "the selected line's pack";
}

TEST_F(GodownScreensStorage, TheSameSerialNoIsRefusedInItsOwnBookOnly) {
  // Number 5 is used in the issue book only. A second 5 is refused there, while the empty receipt
  // book proposes 1 and accepts 5.
  memo(GodownBook::Issue, "WH/1", 5);
  gdwninvshowadd issues(shell, GodownBook::Issue, GodownMemoHandOver{"......", true, false, {}});
  issues.slno->setText("5");
  issues.date->setValue(engine::Value::date("20240510"));
  EXPECT_FALSE(issues.cmdsave());
  EXPECT_EQ(lastMessage(), ps::kGodownDuplicate);
  EXPECT_EQ(rows("tgdwnh"), 1u) << "nothing written";
  EXPECT_TRUE(opened.empty());

  gdwninvshowadd receipts(shell, GodownBook::Receipt, GodownMemoHandOver{"......", true, false, {}});
  EXPECT_EQ(shown(receipts.slno), "1");
  receipts.slno->setText("5");
  receipts.date->setValue(engine::Value::date("20240510"));
  EXPECT_TRUE(receipts.cmdsave()) << lastMessage();
  // No clerk is set for this screen, so it is noted as opened and left with no line saved.
  EXPECT_EQ(opened, std::vector<std::string>{"gdwnprdaddreceive"});
}

TEST_F(GodownScreensStorage, AnIssueLineWithReceiptsIsNotDeletedUntilTheyGoBack) {
  const std::string issued = memo(GodownBook::Issue, "WH/1", 1);
  const std::string line = issue(issued, "10");
  const std::string back = memo(GodownBook::Receipt, "R1", 1);
  const std::string taken = receive(back, line, "4", "WH/1");

  gdwninvshowadd issueEntry(shell, GodownBook::Issue, GodownMemoHandOver{issued, false, false, {}});
  // lineDel() works on the selected line, so the test first makes sure that the right one is
  // selected.
  ASSERT_EQ(issueEntry.eunq, line);
  ui.questionAnswers = {true};
  issueEntry.lineDel();
  EXPECT_EQ(lastMessage(), ps::kGodownLineReceived);
  EXPECT_EQ(issueEntry.lines().size(), 1u);

  gdwninvshowadd receiptEntry(shell, GodownBook::Receipt, GodownMemoHandOver{back, false, false, {}});
  ASSERT_EQ(receiptEntry.eunq, taken);
  ui.questionAnswers = {true};
  receiptEntry.lineDel();
  EXPECT_TRUE(receiptEntry.lines().empty());
  EXPECT_EQ(qtyr(line), Decimal()) << "the 4 are taken off the issue line";

  // This entry was built before the receipt line was deleted. Its list is read again so that it
  // works with the issue line as now stored, with nothing received.
  issueEntry.refreshLines();
  ui.questionAnswers = {true};
  issueEntry.lineDel();
  EXPECT_TRUE(issueEntry.lines().empty()) << lastMessage();
}

// ---- the receive lines

struct GodownReceiveCase {
  // One attempt at receiving. The name becomes part of the test's name, so it must be unique and
  // hold letters, digits or underscores only.
  const char* name;
  const char* challan;  // typed on the challan page
  const char* qty;
  bool saved;
  const char* message;  // the refusal
};
// GoogleTest prints a failing case through this; without it the struct would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const GodownReceiveCase& c) { return os << c.name; }

// TEST_P needs a fixture with a parameter. Deriving one here leaves the plain fixture usable by
// TEST_F.
class GodownScreensStorageReceive : public GodownScreensStorage, public ::testing::WithParamInterface<GodownReceiveCase> {};

// An issue line of 10 with 4 received offers 6.
TEST_P(GodownScreensStorageReceive, TheReceiveScreenIsHeldToWhatTheIssueLineHolds) {
  const GodownReceiveCase& c = GetParam();
  const std::string issued = memo(GodownBook::Issue, "WH/1", 1);
  const std::string line = issue(issued, "10");
  const std::string back = memo(GodownBook::Receipt, "R1", 1);
  receive(back, line, "4", "WH/1");
  ui.calls.clear();

  gdwnprdaddreceive s(shell, lineCall(back));
  s.txtchallan->setText(c.challan);
  // Leaving the challan box is what looks up the issue line, so it must come between typing the
  // challan and saving.
  s.challanLeft();
  put(s.txtqty, c.qty);
  EXPECT_EQ(s.cmdsave(), c.saved) << lastMessage();
  EXPECT_EQ(lastMessage(), c.message);
  // Saving 6 on top of the 4 makes 10; after a refusal, such as 7 against 6 left, the stored 4
  // must be untouched.
  EXPECT_EQ(qtyr(line), c.saved ? Decimal::whole(10) : Decimal::whole(4));
  EXPECT_EQ(saved.size(), c.saved ? 1u : 0u) << "the entry hears of saved lines only";
  if (c.saved) {
    EXPECT_TRUE(shown(s.txtchallan).empty()) << "cleared for the next line";
    // The same challan is typed again after all 10 are back: 10 - 10 leaves nothing to offer.
    s.txtchallan->setText(c.challan);
    s.challanLeft();
    EXPECT_TRUE(s.challanRows().empty()) << "a line with nothing left is not offered in add mode";
  }
}

// The limit is tried on both sides, 6 and 7 with 6 left. The challan is matched after trimming but
// with its case kept, so "  WH/1 " finds the line and "wh/1" does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, GodownScreensStorageReceive,
    ::testing::Values(GodownReceiveCase{"SixOfSixLeft", "WH/1", "6", true, ""},
                      GodownReceiveCase{"SevenOverSixLeft", "WH/1", "7", false, ps::kGodownShort},
                      GodownReceiveCase{"ChallanTrimmed", "  WH/1 ", "6", true, ""},
                      GodownReceiveCase{"ChallanInOtherCaseFindsNothing", "wh/1", "6", false, ps::kGodownNoIssueLine},
                      GodownReceiveCase{"BlankChallan", "", "6", false, ps::kGodownBlankChallan},
                      GodownReceiveCase{"ZeroQty", "WH/1", "0", false, ps::kGodownZeroReceived}),
    [](const ::testing::TestParamInfo<GodownReceiveCase>& i) { return std::string(i.param.name); });

TEST_F(GodownScreensStorage, TheItemPageFillsInTheChallanOfTheLineChosen) {
  const std::string first = memo(GodownBook::Issue, "WH/1", 1);
  // This line gets all of its 4 back below, while the one on WH/2 keeps its 5 open, so the item
  // page has one line of each sort.
  const std::string full = issue(first, "4");
  const std::string second = memo(GodownBook::Issue, "WH/2", 2);
  const std::string open = issue(second, "5");
  const std::string back = memo(GodownBook::Receipt, "R1", 1);
  receive(back, full, "4", "WH/1");

  gdwnprdaddreceive s(shell, lineCall(back));
  s.cmbitem->setSeleval(kGodownRice);
  s.productLeft();
  ASSERT_EQ(s.itemRows().size(), 2u) << "every issue line of the item, also one with nothing left";
  // The combo is set by the issue line's key, not by its challan.
  s.cmbitemline->setSeleval(open);
  s.itemLineLeft();
  EXPECT_EQ(shown(s.txtchallan), "WH/2");
  EXPECT_EQ(s.chosenIssueLine(), open);
  EXPECT_EQ(shown(s.txtpack), "BAG 50 KG");
  // The fully received line fills in its challan but is not offered.
  s.cmbitemline->setSeleval(full);
  s.itemLineLeft();
  EXPECT_EQ(shown(s.txtchallan), "WH/1");
  EXPECT_TRUE(s.chosenIssueLine().empty());
}

// The line of 10 is fully received as 4 and 6. The 4 being edited count as available again, so 5
// is refused and 3 is accepted, which leaves 10 - 4 + 3 = 9 received.
TEST_F(GodownScreensStorage, EditingAReceiveLineOnItsIssueLineCountsItsOwnQuantityAsHeld) {
  const std::string issued = memo(GodownBook::Issue, "WH/1", 1);
  const std::string line = issue(issued, "10");
  const std::string back = memo(GodownBook::Receipt, "R1", 1);
  const std::string four = receive(back, line, "4", "WH/1");
  receive(back, line, "6", "WH/1");

  gdwnprdaddreceive s(shell, lineCall(back, false, four));
  EXPECT_EQ(shown(s.txtchallan), "WH/1");
  EXPECT_EQ(s.chosenIssueLine(), line) << "edit mode lists the line though nothing is left";
  EXPECT_EQ(shown(s.txtqty), "4.000");
  put(s.txtqty, "5");
  EXPECT_FALSE(s.cmdsave());
  EXPECT_EQ(lastMessage(), ps::kGodownShort);
  put(s.txtqty, "3");
  EXPECT_TRUE(s.cmdsave()) << lastMessage();
  EXPECT_EQ(qtyr(line), Decimal::whole(9));
}

}  // namespace
}  // namespace orv::forms::inv

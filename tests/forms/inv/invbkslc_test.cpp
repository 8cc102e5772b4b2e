/*
 * Drives the book selection screen from the menu's hand-over to the opening of a document browser,
 * without showing a window. A test adds books, sets the menu globals through the dispatch entry of
 * a menu id, then builds the screen, which takes its caption, book filter and document kind from
 * those globals. proceed() passes the chosen book on in two ways, in the context given to the
 * opener and in the shared menu globals, and the tests compare both. The hand-over therefore has
 * to come before the screen is constructed.
 */
#include "forms/inv/invbkslc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "data/rights.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "forms/masters/master_list.h"
#include "support/test_company.h"

namespace orv::forms::inv {
namespace {

namespace pinv = programs::inv;

// One call of a replaced browser opener: which opener ran, and a copy of the context it was given,
// so that it can be checked after proceed() has returned.
struct Opened {
  std::string screen;
  pinv::DocumentContext context;
};

class BookSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    data::grantRights(company_.dataFolder.string(), "TT", "ADMIN", "all", 1);
    company_.open(session);
    controls::LookStore::open(session, data::companyTableFile(company, "csetup"));
    // The openers are swapped for recorders, so proceed() runs to its end with no browser built.
    // Which of the two was called is part of what the tests check, since chtoinv goes to a
    // different one from the other sales menu ids.
    DocumentScreens& screens = documentScreens(session);
    screens.invshow = [this](Shell&, const pinv::DocumentContext& c) { opened.push_back({"invshow", c}); };
    screens.duechallantoinv = [this](Shell&, const pinv::DocumentContext& c) {
      opened.push_back({"duechallantoinv", c});
    };
    // Whatever was reported while the company opened is dropped, so message counts start from
    // zero.
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  // Each book gets the same bktype, so sales and purchase books differ here just by the first
  // letter of the code: S01 is listed for salinv, P02 is not. A gstrev of 1 comes back as revbook
  // in the context.
  void addBook(const char* code, const char* name, int gstrev = 0) {
    engine::Table& t = *session.workspace().byAlias("bk");
    t.appendRecord({{"code", code}, {"name", name}, {"bktype", 1}, {"gstrev", gstrev}});
    t.flush();
  }
  // The menu's hand-over for `menuid`, as the main menu's dispatch sets it.
  void startFrom(const char* menuid) {
    // A failed ASSERT in a helper leaves the helper but not the calling test, so an unknown menu
    // id also shows up as later failures there.
    const DispatchEntry* e = findDispatch(menuid, company);
    ASSERT_NE(e, nullptr);
    // The globals are reset first, so a loop over several menu ids can't pass on a value left by
    // the one before.
    menu = MenuGlobals{};
    e->setGlobals(menu, menuid);
  }
  // Reads the rows from the combo's own cursor and leaves that cursor at its end. No cursor at all
  // counts as an empty list, the same as a cursor without rows.
  std::vector<std::string> listed(invbkslc& screen) {
    std::vector<std::string> out;
    engine::Table* c = screen.cmbbook->cursor();
    if (c == nullptr) return out;
    for (c->goTop(); !c->eof(); c->skip()) out.push_back(c->trimmed("code") + " " + c->trimmed("name"));
    return out;
  }
  int messages(const std::string& text) const { return ui.count(ScriptedUi::Kind::Message, text); }

  // Members are built in this order and destroyed in reverse: the session needs ui, the three
  // after it refer into the session, and the company's folder outlives the tables opened from it.
  orv::testing::TestCompany company_{"orv_bkslc"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  data::CompanyGlobals& company = data::companyGlobals(session);
  MenuGlobals& menu = menuGlobals(session);
  Shell shell{session, company, menu};
  std::vector<Opened> opened;
};

TEST_F(BookSelection, WithoutAnyBookContinueRefusesAndOpensNothing) {
  addBook("P02", "PURCHASE");  // a purchase book is no sales book
  startFrom("salinv");
  invbkslc screen(shell);
  EXPECT_TRUE(listed(screen).empty());
  EXPECT_FALSE(screen.proceed());
  EXPECT_EQ(messages("No Books defined or selected, please check"), 1);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).back().title, "ORV:Error");
  EXPECT_TRUE(opened.empty());
}

TEST_F(BookSelection, ANumberedSalesBookServesInvoicesChallansJobCardsAndConversion) {
  addBook("S45", "WHOLESALE");
  addBook("S01", "RETAIL");
  addBook("P02", "PURCHASE");
  // Four menu ids share the same sales books but differ in kind, caption, opener and header table.
  // challan and chtoinv agree in all but the opener.
  struct Case {
    const char* menuid;
    const char* kind;
    const char* caption;
    const char* screen;
    const char* header;
  } cases[] = {{"salinv", "SLI", "SALES INVOICE", "invshow", "twslh"},
               {"challan", "SIP", "SALES CHALLAN", "invshow", "topenh"},
               {"jobcard", "SJC", ".", "invshow", "tjobh"},
               {"chtoinv", "SIP", "SALES CHALLAN", "duechallantoinv", "topenh"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menuid);
    opened.clear();
    startFrom(c.menuid);
    invbkslc screen(shell);
    EXPECT_EQ(screen.lblkind->text().toStdString(), c.caption);
    EXPECT_EQ(screen.lblselect->text().toStdString(), "SELECT BOOK");
    // S45 was added first, so this order can't come from the order of entry.
    EXPECT_EQ(listed(screen), (std::vector<std::string>{"S01 RETAIL", "S45 WHOLESALE"}));  // by name
    screen.cmbbook->setSeleval("S45");
    ASSERT_TRUE(screen.proceed());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].screen, c.screen);
    const pinv::DocumentContext& ctx = opened[0].context;
    EXPECT_EQ(ctx.bkcode21, "S45");
    EXPECT_EQ(ctx.bksub, c.kind);
    EXPECT_EQ(ctx.menuid1, c.menuid);
    EXPECT_EQ(ctx.locateUnq21, "..");
    EXPECT_EQ(ctx.invflh, c.header);
    EXPECT_EQ(ctx.book.name, "WHOLESALE");
    // The menu globals must carry the same choice as the context.
    EXPECT_EQ(menu.bkcode21, "S45");
    EXPECT_EQ(menu.bksub, c.kind);
    EXPECT_EQ(menu.menuid1, c.menuid);
    EXPECT_EQ(menu.locateunq21, "..");
    // Back on the selection: another book can be chosen.
    screen.cmbbook->setSeleval("S01");
    // The second call runs on the same screen object, so the first must leave it usable and must
    // not hold on to S45.
    ASSERT_TRUE(screen.proceed());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].context.bkcode21, "S01");
  }
}

TEST_F(BookSelection, PurchaseBillsListPurchaseBooksAndCarryTheReverseChargeFlag) {
  addBook("S01", "RETAIL");
  // The last argument sets gstrev, which is expected below as revbook in the context.
  addBook("P03", "REVERSE", 1);
  startFrom("incombill");
  invbkslc screen(shell);
  EXPECT_EQ(screen.FLTRSTR(), "P");
  EXPECT_EQ(screen.bksubtyp(), "PUR");
  EXPECT_EQ(screen.lblkind->text().toStdString(), "PURCHASE INVOICE");
  EXPECT_EQ(listed(screen), (std::vector<std::string>{"P03 REVERSE"}));
  screen.cmbbook->setSeleval("P03");
  ASSERT_TRUE(screen.proceed());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].context.revbook);
  EXPECT_EQ(opened[0].context.invflh, "tpurh");
}

TEST_F(BookSelection, BrowserNotYetInThisVersionIsReportedAndTheSelectionStays) {
  addBook("S01", "RETAIL");
  // A default DocumentScreens removes the recorders set in SetUp, leaving no opener for the
  // invoice browser.
  documentScreens(session) = DocumentScreens{};
  startFrom("salinv");
  invbkslc screen(shell);
  screen.cmbbook->setSeleval("S01");
  // True means here that a book was accepted, not that a browser opened. Rejected is also a
  // QDialog's initial result, so the check after it shows that the dialog was not accepted, and
  // the chosen book stays in the menu globals.
  EXPECT_TRUE(screen.proceed());
  EXPECT_EQ(messages(kNotAvailable), 1);
  EXPECT_EQ(screen.result(), QDialog::Rejected);
  EXPECT_EQ(menu.bkcode21, "S01");
}

TEST_F(BookSelection, MainMenuOpensTheSelectionForEachBookKind) {
  addBook("S01", "RETAIL");
  std::vector<std::string> seen;
  // Stands in for the modal loop: dispatch hands over the finished screen, and its settings are
  // noted while it still exists.
  session.part<masters::ModalScreens>().run = [&](QDialog& d) {
    auto* s = dynamic_cast<invbkslc*>(&d);
    ASSERT_NE(s, nullptr) << d.objectName().toStdString();
    seen.push_back(s->menuid() + ":" + s->FLTRSTR() + ":" + s->bksubtyp());
  };
  for (const char* id : {"salinv", "challan", "jobcard", "incombill", "chtoinv"})
    EXPECT_EQ(dispatch(shell, id).result, DispatchResult::Opened) << id;
  // Each entry reads menu id, book filter, kind: incombill gives P and PUR, the other four filter
  // on S.
  EXPECT_EQ(seen, (std::vector<std::string>{"salinv:S:SLI", "challan:S:SIP", "jobcard:S:SJC", "incombill:P:PUR",
                                            "chtoinv:S:SIP"}));
}

}  // namespace
}  // namespace orv::forms::inv

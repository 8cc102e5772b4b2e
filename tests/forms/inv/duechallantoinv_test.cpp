// The challan conversion screens on the demo company: the party-wise list
// with this seat's own ticks, the single conversion from the browser with
// its move to the new invoice, and "Move To Challan" back to the challans.
#include "forms/inv/duechallantoinv.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

#include <algorithm>

#include "../../controls/events.h"

#include "controls/control_ui.h"
#include "forms/inv/duechallantoinvsingle.h"
#include "forms/inv/invshow.h"
#include "forms/inv/invtosipmove.h"
#include "forms/masters/master_list.h"
#include "programs/inv/document_rows.h"
#include "programs/posting/posting_keys.h"
#include "data/installation.h"
#include "programs/accounts/demo_documents.h"
#include "support/temp_dir.h"

namespace orv::forms::inv::testing {
namespace {

namespace pi = programs::inv;

// The demo company with its month of documents: six challans of two
// customers, the second billed by the demo itself.
class ConversionScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    data::buildDemo(tmp.str());
    programs::accounts::postDemoDocuments(tmp.str());
    programs::accounts::openDemoCompany(session, tmp.str());
    shell.company.NAMEPSTLGR = false;
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }
  engine::Table& table(const char* alias) {
    engine::Table* t = session.workspace().byAlias(alias);
    if (t == nullptr) throw std::runtime_error(std::string("not open: ") + alias);
    return *t;
  }
  pi::DocumentContext challans() { return pi::routeDocument(session, pi::DocumentKind::SIP, "S01", "challan"); }
  std::vector<std::string> texts(controls::lst* list, int column) {
    std::vector<std::string> out;
    for (int r = 0; r < list->rowCount(); ++r) out.push_back(list->cellText(r, column));
    return out;
  }
  std::size_t rows(const char* alias, const char* field, const std::string& value) {
    return pi::findRows(table(alias), field, value).size();
  }
  std::string field(const char* alias, const std::string& unq, const char* name) {
    const auto found = pi::findRows(table(alias), "unq", unq);
    if (found.empty()) return "<none>";
    table(alias).go(found.front());
    return engine::trimmed(table(alias).text(name));
  }
  std::string challanOf(int psno) {
    engine::Table& h = table("topenh");
    for (h.goTop(); !h.eof(); h.skip())
      if (engine::trimmed(h.text("psno")) == std::to_string(psno)) return h.trimmed("unq");
    return "";
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.calls) out.push_back(c.text);
    return out;
  }
  void space(QWidget* w) { controls::testing::key(w, Qt::Key_Space); }

  orv::testing::TempDir tmp{"orv_conversion_screens"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(ConversionScreens, TwoTickedChallansOfAPartyBecomeOnePostedInvoice) {
  duechallantoinv screen(shell, pi::routeDocument(session, pi::DocumentKind::SIP, "S01", "chtoinv"));
  EXPECT_EQ(screen.windowTitle(), "Due Challan List ");
  EXPECT_LE(screen.minimumSizeHint().width(), 1024);
  EXPECT_LE(screen.minimumSizeHint().height(), 768);
  // The demo billed its second challan: both customers still have some.
  const auto parties = pi::pendingParties(session, "S01");
  ASSERT_EQ(parties.size(), 2u);
  EXPECT_EQ(screen.lstparty->list1->rowCount(), 2);
  int row = -1;
  for (std::size_t i = 0; i < parties.size(); ++i)
    if (parties[i].code == "A00001") row = static_cast<int>(i);
  ASSERT_GE(row, 0);
  screen.lstparty->list1->setCurrentRowIndex(row);
  screen.chooseParty();
  EXPECT_EQ(texts(screen.lstchallan->list1, 0), (std::vector<std::string>{"1", "3", "5"}));
  EXPECT_EQ(screen.lblparty->text().toStdString(), "Party Name : " + parties[static_cast<std::size_t>(row)].name);
  EXPECT_FALSE(screen.cmdadd->isEnabled()) << "nothing ticked";

  // None ticked: refused, nothing written.
  const std::size_t invoices = rows("twslh", "f_mbook", "S01");
  screen.addToInvoice();
  EXPECT_EQ(messages(), std::vector<std::string>{"No Challan Selected, Please Check!!"});
  EXPECT_EQ(rows("twslh", "f_mbook", "S01"), invoices);
  EXPECT_EQ(screen.result(), 0) << "the screen stays open";

  // Space ticks the challan under the cursor, again unticks it.
  screen.lstchallan->list1->setCurrentRowIndex(0);
  space(screen.lstchallan->list1);
  screen.lstchallan->list1->setCurrentRowIndex(2);
  space(screen.lstchallan->list1);
  space(screen.lstchallan->list1);
  screen.lstchallan->list1->setCurrentRowIndex(1);
  space(screen.lstchallan->list1);
  EXPECT_EQ(texts(screen.lstchallan->list1, 3), (std::vector<std::string>{"#", "#", ""}));
  EXPECT_TRUE(screen.cmdadd->isEnabled());
  // The ticks are this seat's: the shared challan table holds none.
  EXPECT_EQ(rows("topenh", "tik", "#"), 0u);

  ui.calls.clear();
  shell.company.SIP2INVMOV = false;  // the screen alone: nothing moves to the invoice
  screen.addToInvoice();
  ASSERT_EQ(screen.result(), QDialog::Accepted) << ::testing::PrintToString(messages());
  const std::string unq = screen.made();
  EXPECT_EQ(field("twslh", unq, "psno"), "1,3");
  // Without the move to the invoice the screen says which invoice it made.
  EXPECT_EQ(messages(), std::vector<std::string>{"Invoice No. " + field("twslh", unq, "bn") + " Generated"});
  EXPECT_EQ(field(("topenh"), challanOf(1), "bunq"), unq);
  EXPECT_EQ(field(("topenh"), challanOf(3), "bunq"), unq);
  EXPECT_EQ(field(("topenh"), challanOf(5), "bunq"), "");
  EXPECT_GT(rows("lgr", "unq", programs::posting::documentKey("S01", unq)), 0u) << "posted";

  // A new screen lists the party's last challan only.
  duechallantoinv again(shell, pi::routeDocument(session, pi::DocumentKind::SIP, "S01", "chtoinv"));
  for (int r = 0; r < again.lstparty->list1->rowCount(); ++r) {
    again.lstparty->list1->setCurrentRowIndex(r);
    again.chooseParty();
    if (again.lblparty->text().toStdString() == "Party Name : " + parties[static_cast<std::size_t>(row)].name) {
      EXPECT_EQ(texts(again.lstchallan->list1, 0), std::vector<std::string>{"5"}); }
  }
}

TEST_F(ConversionScreens, TheSingleScreenProposesAndConvertsTheOneChallan) {
  const std::string unq = challanOf(4);
  ASSERT_FALSE(unq.empty());
  const pi::InvoiceProposal proposal = pi::proposeInvoice(session, "S01");
  duechallantoinvsingle screen(shell, challans(), unq);
  EXPECT_EQ(screen.windowTitle(), "Challan To Invoice");
  EXPECT_LE(screen.minimumSizeHint().height(), 768);
  EXPECT_EQ(screen.txtbn->value().asText(), std::to_string(proposal.number));
  EXPECT_EQ(screen.txtdate->value().asText(), proposal.date);
  EXPECT_TRUE(screen.grpname->isHidden()) << "NAMEPSTLGR off";
  // A refused number leaves the screen open and writes nothing.
  screen.txtbn->setValue(engine::Value("0"));
  screen.addToInvoice();
  EXPECT_EQ(screen.result(), 0);
  EXPECT_EQ(field("topenh", unq, "bunq"), "");
  screen.refreshScreen();
  ui.calls.clear();
  shell.company.SIP2INVMOV = false;  // the screen alone: nothing moves to the invoice
  screen.addToInvoice();
  ASSERT_TRUE(screen.made()) << ::testing::PrintToString(messages());
  EXPECT_EQ(field("twslh", *screen.made(), "bn"), std::to_string(proposal.number));
  EXPECT_EQ(messages(), std::vector<std::string>{"Invoice No. " + std::to_string(proposal.number) + " Generated"});
  EXPECT_EQ(field("twslh", *screen.made(), "thru"), "");
  EXPECT_EQ(field("topenh", unq, "bunq"), *screen.made());

  // Opened again on the challan now billed: refused, nothing written.
  duechallantoinvsingle late(shell, challans(), unq);
  ui.calls.clear();
  late.addToInvoice();
  EXPECT_EQ(messages(), std::vector<std::string>{"Invoice already generated for this Challan"});
  EXPECT_FALSE(late.made());
  EXPECT_FALSE(late.cmdadd->isEnabled());
}

TEST_F(ConversionScreens, WithNamepstlgrTheTypedNameBecomesTheInvoicesName) {
  shell.company.NAMEPSTLGR = true;
  const std::string unq = challanOf(6);
  duechallantoinvsingle screen(shell, challans(), unq);
  EXPECT_FALSE(screen.grpname->isHidden());
  EXPECT_EQ(screen.txtname->value().asText(), field("topenh", unq, "name")) << "the challan's name to edit";
  screen.txtname->setValue(engine::Value("WALK IN BUYER"));
  screen.addToInvoice();
  ASSERT_TRUE(screen.made()) << ::testing::PrintToString(messages());
  EXPECT_EQ(field("twslh", *screen.made(), "name"), "WALK IN BUYER");
}

// The browser's "Conv. To Inv" with SIP2INVMOV on and off, and "GoTo
// Challan" from the invoice made.
TEST_F(ConversionScreens, TheBrowserMovesToTheNewInvoiceOnlyWithSip2invmov) {
  registerDocumentScreens(session);
  std::vector<std::string> edited;
  documentScreens(session).invshowadd = [&](Shell&, const pi::DocumentContext& c, const EntryHandOver& h) {
    edited.push_back(c.bksub + " " + h.unq21);
  };
  // The single screen as a user works it: Add to Invoice at once.
  session.part<masters::ModalScreens>().run = [](QDialog& d) {
    if (auto* single = dynamic_cast<duechallantoinvsingle*>(&d)) single->addToInvoice();
    if (auto* prompt = dynamic_cast<invtosipmove*>(&d)) prompt->cmdgo->click();
  };
  struct Case {
    bool move;
    int psno;
  };
  for (const Case c : {Case{false, 4}, Case{true, 6}}) {
    SCOPED_TRACE(c.move ? "SIP2INVMOV on" : "SIP2INVMOV off");
    shell.company.SIP2INVMOV = c.move;
    edited.clear();
    const std::string challan = challanOf(c.psno);
    pi::DocumentContext on = challans();
    on.locateUnq21 = challan;
    invshow browser(shell, on);
    ASSERT_EQ(browser.invunq(), challan);
    ui.calls.clear();
    browser.convert();
    const std::string invoice = field("topenh", challan, "bunq");
    ASSERT_FALSE(invoice.empty()) << ::testing::PrintToString(messages());
    // The invoice made is named unless the browser moves to it.
    const std::string said = "Invoice No. " + field("twslh", invoice, "bn") + " Generated";
    const std::vector<std::string> shown = messages();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), said), c.move ? 0 : 1) << ::testing::PrintToString(shown);
    if (c.move) {
      EXPECT_EQ(browser.context().bksub, "SLI");
      EXPECT_EQ(browser.invunq(), invoice);
      EXPECT_EQ(edited, std::vector<std::string>{"SLI " + invoice}) << "the new invoice opens for editing";
      // Back to the challans, standing on the one the invoice billed.
      browser.convert();
      EXPECT_EQ(browser.context().bksub, "SIP");
      EXPECT_EQ(browser.invunq(), challan);
    } else {
      EXPECT_EQ(browser.context().bksub, "SIP") << "the browser stays on the challans";
      EXPECT_EQ(browser.context().invflh, "topenh");
      EXPECT_TRUE(edited.empty());
    }
  }
}

TEST_F(ConversionScreens, TheMovePromptExitsWithoutMoving) {
  invtosipmove prompt(shell, pi::routeDocument(session, pi::DocumentKind::SLI, "S01", "salinv"), "000001");
  EXPECT_EQ(prompt.windowTitle(), "Move To Challan");
  controls::testing::key(&prompt, Qt::Key_Escape);
  EXPECT_FALSE(prompt.moved());
  invtosipmove go(shell, pi::routeDocument(session, pi::DocumentKind::SLI, "S01", "salinv"), "000001");
  go.cmdgo->click();
  EXPECT_TRUE(go.moved());
}

}  // namespace
}  // namespace orv::forms::inv::testing

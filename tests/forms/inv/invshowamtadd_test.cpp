// The amount line screens on a test company: keys of new lines, the item
// limit that closes the screen, the rates and locks a category brings, the
// recalculation on leaving Amount, an edit that keeps its stored tax, the
// refusals, and the GST screen's list of categories.
#include "forms/inv/invshowamtadd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/text.h"
#include "forms/dispatch.h"
#include "forms/inv/invshowprdrevadd.h"
#include "forms/masters/master_list.h"
#include "support/test_company.h"

namespace orv::forms::inv {
namespace {

namespace pinv = programs::inv;
using Values = std::vector<std::pair<std::string, engine::Value>>;

// A fixture that opens a test company with two books, five tax categories, two groups and one
// sales and one purchase header, so a screen can add lines without further preparation. Tests
// build a screen from handOver(), fill its boxes through type(), call save(), and then read the
// table back with lines() or the saved keys from the lineSaved callback.
class AmountLines : public ::testing::Test {
 protected:
  void SetUp() override {
    data::grantRights(company_.dataFolder.string(), "TT", "ADMIN", "all", 1);
    company_.open(session);
    company.usercd = "ADMIN";
    session.globals().branchcode = "000000";
    controls::LookStore::open(session, data::companyTableFile(company, "csetup"));
    // Replaces the modal runner with one that returns at once, so a dialog opened through it
    // cannot hold the test in an event loop.
    session.part<masters::ModalScreens>().run = [](QDialog&) {};
    add("bk", {{"code", "S46"}, {"name", "SERVICES"}, {"cmnl", 3}});
    add("bk", {{"code", "P53"}, {"name", "REVERSE"}, {"cmnl", 3}, {"gstrev", 1}, {"retbus", true}, {"gstbook", 1}});
    // The leading letters of the names fix the order by name: T04 comes first there, while by code
    // F00 would. That lets a test tell the two orders apart.
    add("stc", {{"code", "T04"}, {"name", "A VAT 4"}, {"strate", 4}, {"cst", 2}});
    add("stc", {{"code", "F00"}, {"name", "B EXEMPT"}});
    add("stc", {{"code", "T18"}, {"name", "C GST 18"}, {"strate", 18}, {"ftype", "G"}});
    add("stc", {{"code", "F05"}, {"name", "D GST EXEMPT"}, {"ftype", "G"}});
    // P12 has the same ftype as T18 and a rate above zero, so its absence from the GST list must
    // come from its code or name.
    add("stc", {{"code", "P12"}, {"name", "E TAX PAID"}, {"strate", 12}, {"ftype", "G"}});
    add("grp", {{"code", "002"}, {"name", "SERVICES"}});
    add("grp", {{"code", "001"}, {"name", "ACCESSORIES"}});
    // Both headers use the key 000001, the one handOver() puts in unq21, so the same hand-over
    // serves the sales and the purchase test.
    add("twslh", {{"unq", "000001"}, {"f_mbook", "S46"}, {"f_mbrnch", "000000"}, {"date", "20240601"}});
    add("tpurh", {{"unq", "000001"}, {"f_mbook", "P53"}, {"f_mbrnch", "000000"}, {"date", "20240601"}});
    // Drops what the scripted UI recorded during the setup; otherwise the message counts in the
    // tests could include it.
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }
  // Appends one row and flushes it. The alias must already be open in the workspace, because the
  // result of byAlias is dereferenced without a check.
  void add(const char* alias, const Values& row) {
    engine::Table& t = *session.workspace().byAlias(alias);
    t.appendRecord(row);
    t.flush();
  }
  // Builds a sales hand-over; the purchase test overwrites the book and subtype afterwards. The
  // callback captures the fixture, so saved keys collect in saved in the order of the saves. An
  // edit passes the key of its line in eunq.
  LineHandOver handOver(bool add, int limit = 0, const char* eunq = "..") {
    LineHandOver h;
    h.unq21 = "000001";
    h.eunq21 = eunq;
    h.bkcode21 = "S46";
    h.addmode21 = add;
    h.invItemLimit21 = limit;
    h.bksubtype = "SLI";
    h.lineSaved = [this](const std::string& e) { saved.push_back(e); };
    return h;
  }
  pinv::DocumentContext sales() { return pinv::routeDocument(session, pinv::DocumentKind::SLI, "S46", "salinv"); }
  // Reads the chosen fields of the whole table as trimmed text, so numbers compare in their stored
  // format, such as "300.00". The walk leaves the table at its end, so nothing may rely on the
  // current record afterwards.
  std::vector<std::vector<std::string>> lines(const char* alias, const std::vector<const char*>& fields) {
    engine::Table& t = *session.workspace().byAlias(alias);
    std::vector<std::vector<std::string>> out;
    for (t.goTop(); !t.eof(); t.skip()) {
      std::vector<std::string> row;
      for (const char* f : fields) row.emplace_back(engine::trim(t.text(f)));
      out.push_back(row);
    }
    return out;
  }
  // Sets the text and then calls the leave handler by hand, since no focus moves in these tests.
  // Without that call the amount would not be carried into the tax boxes.
  void type(controls::txt* t, const char* value) {
    t->setText(value);
    if (t->lostevent) t->lostevent();
  }

  // The declaration order matters: session is built on ui, company and menu are references
  // obtained from session, and shell takes all three. Moving one up would use a member before it
  // exists.
  orv::testing::TestCompany company_{"orv_amtlines"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  data::CompanyGlobals& company = data::companyGlobals(session);
  MenuGlobals& menu = menuGlobals(session);
  Shell shell{session, company, menu};
  std::vector<std::string> saved;
};

TEST_F(AmountLines, NewLinesGetTheNextKeysAndTheItemLimitClosesTheScreen) {
  // The limit of 3 matches the three saves below: 100 and 200 in the loop, then 300.
  invshowamtadd screen(shell, sales(), handOver(true, 3));
  EXPECT_EQ(screen.windowTitle().toStdString(), "Item Modification Window");
  EXPECT_EQ(screen.cmbtax->seleval(), "T04") << "the first category by name";
  EXPECT_EQ(screen.cmbgroup->seleval(), "001") << "the first group by name";
  EXPECT_FALSE(screen.cmbgroup->isEnabled());
  for (const char* amt : {"100", "200"}) {
    type(screen.txtamt, amt);
    ASSERT_TRUE(screen.save());
    EXPECT_EQ(screen.result(), 0) << "adding stays open";
    EXPECT_EQ(screen.txtamt->text().toStdString(), "0.00");
  }
  type(screen.txtamt, "300");
  // The third save reaches the limit. It still writes its line before the screen closes, which the
  // third key and the third row confirm.
  ASSERT_TRUE(screen.save());
  EXPECT_EQ(saved, (std::vector<std::string>{"000000001", "000000002", "000000003"}));
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Invoice Item Limit is Over"), 1);
  EXPECT_EQ(screen.result(), QDialog::Accepted) << "closed at the limit";
  const auto rows = lines("twsll", {"eunq", "f_mstcat", "amt", "f_mgrp", "tdisctype"});
  ASSERT_EQ(rows.size(), 3u);
  // T04 and 001 are the choices the screen opened with; the test never set them, so the defaults
  // must reach the table too.
  EXPECT_EQ(rows[2], (std::vector<std::string>{"000000003", "T04", "300.00", "001", "2"}));
}

TEST_F(AmountLines, RefusalsWriteNothing) {
  invshowamtadd screen(shell, sales(), handOver(true));
  // The amount of a new screen is still zero, so the first save stops at the amount check.
  EXPECT_FALSE(screen.save());
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Zero Amont Not Allowed"), 1);
  // The amount becomes valid here while the category is emptied, so the second refusal can come
  // only from the category check.
  screen.cmbtax->setSeleval("");
  type(screen.txtamt, "10");
  EXPECT_FALSE(screen.save());
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "error in tax category "), 1);
  EXPECT_TRUE(lines("twsll", {"eunq"}).empty());
}

TEST_F(AmountLines, CategoryRatesLocksAndTheTaxOnLeavingAmount) {
  invshowamtadd screen(shell, sales(), handOver(true));
  // A sales category with CST 2 and tax 4 fills CST % with 2: the amount
  // then computes the CST and leaves Tax/VAT as it was.
  EXPECT_EQ(screen.txtcstper->text().toStdString(), "2.00");
  // CST is 250 * 2 / 100 = 5.00, worked out when the box is left.
  type(screen.txtamt, "250");
  EXPECT_EQ(screen.txtvalue->text().toStdString(), "250.00");
  EXPECT_EQ(screen.txtcst->text().toStdString(), "5.00");
  EXPECT_EQ(screen.txttax->text().toStdString(), "0.00");
  // A tax-free category: the rates go to 0 and the tax boxes lock; the
  // discount typed before stays on the line.
  type(screen.txtdisc, "10");
  // Setting the value does not stand in for the user's choice, so categoryChosen() is called to
  // apply the new rates and locks.
  screen.cmbtax->setSeleval("F00");
  screen.categoryChosen();
  EXPECT_EQ(screen.txtcstper->text().toStdString(), "0.00");
  EXPECT_FALSE(screen.txtdisc->isEnabled());
  EXPECT_FALSE(screen.txttax->isEnabled());
  ASSERT_TRUE(screen.save());
  EXPECT_EQ(lines("twsll", {"tdisc", "f_mstcat"})[0], (std::vector<std::string>{"10.00", "F00"}));
}

TEST_F(AmountLines, AnEditKeepsItsStoredTaxUntilTheAmountChanges) {
  // The stored base of 90 differs on purpose from the amount of 100, and 3.6 is 4 % of 90. A
  // recalculation that ran too early would show as a base of 100.00.
  add("twsll", {{"unq", "000001"}, {"eunq", "000000005"}, {"f_mstcat", "T04"}, {"amt", 100}, {"tdisc", 0},
                {"taxon", 90}, {"lstamt", 3.6}, {"strate", 4}});
  {
    invshowamtadd screen(shell, sales(), handOver(false, 0, "000000005"));
    EXPECT_EQ(screen.txttaxon->text().toStdString(), "90.00");
    // Leaves the box with the same figure, as tabbing through it would. The handler runs but must
    // see no change.
    type(screen.txtamt, "100.00");
    EXPECT_EQ(screen.txttaxon->text().toStdString(), "90.00") << "unchanged amount: stored base kept";
    // A difference of 0.01 is enough to count as a change. With no discount the new base equals
    // the amount, 100.01.
    type(screen.txtamt, "100.01");
    EXPECT_EQ(screen.txttaxon->text().toStdString(), "100.01");
    ASSERT_TRUE(screen.save());
    EXPECT_EQ(screen.result(), QDialog::Accepted) << "an edit closes after its save";
  }
  // A single row under the old key shows that the edit replaced the line instead of appending
  // another.
  EXPECT_EQ(lines("twsll", {"eunq", "amt"}), (std::vector<std::vector<std::string>>{{"000000005", "100.01"}}));
}

TEST_F(AmountLines, GstScreenOffersTaxableGstCategoriesAndComputesItsHiddenTax) {
  LineHandOver h = handOver(true);
  h.bkcode21 = "P53";
  h.bksubtype = "PUR";
  invshowprdrevadd screen(shell, pinv::routeDocument(session, pinv::DocumentKind::PUR, "P53", "incombill"), h);
  EXPECT_EQ(screen.objectName().toStdString(), "invshowprdrevadd");
  // The combo's cursor holds the rows it offers, so walking it shows the filter's result without
  // opening the list.
  engine::Table* offered = screen.cmbtax->cursor();
  ASSERT_NE(offered, nullptr);
  std::vector<std::string> codes;
  for (offered->goTop(); !offered->eof(); offered->skip()) codes.push_back(offered->trimmed("code"));
  EXPECT_EQ(codes, std::vector<std::string>{"T18"}) << "no tax-free, tax-paid or non-GST category";
  EXPECT_TRUE(screen.txttax->isHidden());
  type(screen.txtamt, "1000");
  screen.txtdesc->setText("LEGAL FEES");
  screen.txthsn->setText("998212");
  ASSERT_TRUE(screen.save());
  // The tax box is hidden but its value is still computed and stored: 1000 * 18 / 100 = 180.00 in
  // lstamt, with the rate 18.00 in plst.
  EXPECT_EQ(lines("tpurl", {"amt", "lstamt", "plst", "desa", "hsncode"})[0],
            (std::vector<std::string>{"1000.00", "180.00", "18.00", "LEGAL FEES", "998212"}));
}

}  // namespace
}  // namespace orv::forms::inv

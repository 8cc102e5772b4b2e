// The opening balance and account setting screens, driven from the keyboard
// as a user drives them, over a small company.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>

#include "../../controls/events.h"

#include "controls/control_ui.h"
#include "controls/lst.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "forms/acc/accbillopdue.h"
#include "forms/acc/accintr.h"
#include "forms/acc/accintrfed.h"
#include "forms/acc/accopbal.h"
#include "forms/acc/accopnetfed.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "programs/accounts/openings.h"
#include "support/test_company.h"

namespace orv::forms::acc::testing {
namespace {

using engine::Value;
namespace pa = programs::accounts;
using controls::testing::key;

// Checks how openings and account settings go from the dialogs into the company's tables and back
// into the lists. SetUp empties four tables and adds three accounts and one book, so row counts
// and totals depend on these alone. F3 on a list reaches the ModalScreens hook, which counts the
// dialog in opened and hands it to modal. A test therefore sets modal before the key press, and
// may replace it before the next one. Stored openings are negative for debit and positive for
// credit.
class OpeningScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
    data::setUser(company.dataFolder.string(), "TT", "ADMIN", "ADMINISTRATOR", std::nullopt);
    data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "all", 1);
    for (const char* alias : {"mas", "bk", "olgr", "masot"}) {
      engine::Table& t = pa::companyTable(session, alias);
      for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
    }
    add("mas", {{"code", Value("P00001")}, {"name", Value("BILLWISE PARTY")}, {"city", Value("PUNE")},
                {"f_msch", Value("B02")}, {"outvw", Value(true)}, {"opbal", Value("-70.00")}});
    add("mas", {{"code", Value("K00001")}, {"name", Value("CAPITAL")}, {"f_msch", Value("A01")},
                {"opbal", Value("500.00")}});
    // The code begins with that of the book added next, C01, and no opening is given. F3 on this
    // account is expected to be refused.
    add("mas", {{"code", Value("C01BBB")}, {"name", Value("CASH")}, {"f_msch", Value("B03")}});
    add("bk", {{"code", Value("C01")}, {"name", Value("CASH BOOK")}});
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      ++opened;
      if (modal) modal(d);
    };
  }
  void TearDown() override { session.workspace().closeAll(); }
  void add(const char* alias, const std::vector<std::pair<std::string, Value>>& row) {
    pa::companyTable(session, alias).appendRecord(row);
  }
  // Reads the stored opening afresh from mas rather than from the screen. A missing account gives
  // "none", which cannot be mistaken for an amount.
  std::string opbal(const std::string& code) {
    engine::Table& t = pa::companyTable(session, "mas");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("code") == code) return Amount::ofStored(t.text("opbal")).text();
    return "none";
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }
  // Searches by moving the list's selection, and leaves the found row selected. The tests rely on
  // this: F3 afterwards acts on that account. If the code is not found, the last row stays
  // selected and -1 is returned.
  int rowOf(accopbal& screen, const std::string& code) {
    for (int i = 0; i < screen.rowCount(); ++i) {
      screen.lstopbal->list1->setCurrentRowIndex(i);
      if (screen.selectedCode() == code) return i;
    }
    return -1;
  }

  orv::testing::TestCompany company{"orv_openings"};
  controls::ScriptedControlUi ui;
  // Takes ui by reference to the member above, and the shell below is made from this session, so
  // the order of declaration matters.
  Session session{ui};
  Shell shell = shellOf(session);
  std::function<void(QDialog&)> modal;
  int opened = 0;
};

TEST_F(OpeningScreens, TheListShowsTheOpeningsAndTheDifferenceOnlyWhenTheSidesDiffer) {
  accopbal screen(shell);
  ASSERT_EQ(screen.rowCount(), 3);
  // Opening the screen gave every account its branch row (one branch: the company opening).
  EXPECT_EQ(screen.lstopbal->list1->cellText(0, 0).substr(0, 14), "BILLWISE PARTY");
  // Amounts in the list are padded on the left to twelve characters, so the spaces are part of the
  // expected text.
  EXPECT_EQ(screen.lstopbal->list1->cellText(0, 2), "       70.00");
  EXPECT_EQ(screen.lstopbal->list1->cellText(0, 4), "       70.00");
  EXPECT_EQ(screen.lstopbal->list1->cellText(0, 6), "YES");
  EXPECT_EQ(screen.txtdr->text().toStdString(), "70.00");
  EXPECT_EQ(screen.txtcr->text().toStdString(), "500.00");
  EXPECT_FALSE(screen.lbldiff->isHidden());
  // Credit 500.00 less debit 70.00 leaves 430.00, shown on the debit side because that is the side
  // that falls short.
  EXPECT_EQ(screen.txtdiffdr->text().trimmed().toStdString(), "430.00");
  EXPECT_EQ(screen.txtdiffcr->text().trimmed().toStdString(), "");
}

TEST_F(OpeningScreens, F3OnABillWiseAccountOpensItsBillsAndClosingThemSetsBothOpenings) {
  accopbal screen(shell);
  ASSERT_GE(rowOf(screen, "P00001"), 0);
  modal = [this](QDialog& d) {
    auto* bills = qobject_cast<accbillopdue*>(&d);
    ASSERT_NE(bills, nullptr);
    // F2 opens an entry; a bill of 70.00 debit, then another.
    key(bills->lstbills->list1, Qt::Key_F2);
    ASSERT_EQ(bills->mode(), accbillopdue::Mode::Add);
    // While an entry is open, Exit and Delete are closed; the entry has to be ended first.
    EXPECT_FALSE(bills->cmdexit->isEnabled());
    EXPECT_FALSE(bills->cmddel->isEnabled());
    bills->txtbn->setText("B1");
    bills->txtdate->setValue(Value::date("20240110"));
    bills->txtamt->setText("500");
    bills->txtcd->setText("D");
    bills->cmdsave->click();
    EXPECT_EQ(bills->mode(), accbillopdue::Mode::Add);  // ready for the next bill
    EXPECT_EQ(bills->txtbn->text().toStdString(), "");
    bills->txtbn->setText("B2");
    bills->txtdate->setValue(Value::date("20240111"));
    bills->txtamt->setText("300");
    bills->txtcd->setText("C");
    bills->cmdsave->click();
    // F4 while an entry is open does nothing.
    key(bills->txtamt, Qt::Key_F4);
    EXPECT_EQ(bills->bills().size(), 2u);
    key(bills->txtamt, Qt::Key_Escape);  // Esc ends the entry first
    EXPECT_EQ(bills->mode(), accbillopdue::Mode::Browse);
    // The total adds the amounts whatever their side: 500 debit and 300 credit give 800.00. The
    // account's opening, checked at the end, nets them instead.
    EXPECT_EQ(bills->txttotal->text().toStdString(), "800.00");
    // Edit: the number and date stay the bill's.
    bills->lstbills->list1->setCurrentRowIndex(0);
    key(bills->lstbills->list1, Qt::Key_F3);
    ASSERT_EQ(bills->mode(), accbillopdue::Mode::Edit);
    EXPECT_FALSE(bills->txtbn->isEnabled());
    EXPECT_FALSE(bills->txtdate->isEnabled());
    bills->txtamt->setText("450");
    bills->cmdsave->click();
    // Saving an edit returns to browsing, while saving a new bill stays in Add for the next one.
    EXPECT_EQ(bills->mode(), accbillopdue::Mode::Browse);
    // No entry is open now, so this Esc closes the bills, and the account's opening is then set
    // from them.
    key(bills->lstbills->list1, Qt::Key_Escape);
  };
  key(screen.lstopbal->list1, Qt::Key_F3);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(opbal("P00001"), "-150.00");  // -450 + 300, replacing the -70 typed before
  // The opening of branch 000000 must match the company figure, as this is the only branch.
  EXPECT_EQ(pa::netOpening(session, "P00001", "000000").branch, Amount::rupees(-150));
  EXPECT_TRUE(messages().empty());
}

TEST_F(OpeningScreens, NetBalanceFeedingSavesTheOverAllAmountAndExitWithoutSaveChangesNothing) {
  accopbal screen(shell);
  ASSERT_GE(rowOf(screen, "K00001"), 0);
  modal = [](QDialog& d) {
    auto* net = qobject_cast<accopnetfed*>(&d);
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->txtocr->text().toStdString(), "500.00");
    // Typed but not saved: leaving by cmdexit must keep the stored 500.00.
    net->txtocr->setText("999");
    net->cmdexit->click();
  };
  key(screen.lstopbal->list1, Qt::Key_F3);
  EXPECT_EQ(opbal("K00001"), "500.00");
  modal = [](QDialog& d) {
    auto* net = qobject_cast<accopnetfed*>(&d);
    ASSERT_NE(net, nullptr);
    net->txtodr->setText("1000000000");  // ten places: refused at the field
    // A refused amount leaves the dialog open for correction, so the same dialog goes on to accept
    // 120.25.
    EXPECT_FALSE(net->saveAndExit());
    net->txtodr->setText("120.25");
    // The credit box still holds the stored 500.00. It is set to zero so that the debit stands
    // alone and is stored as -120.25.
    net->txtocr->setText("0");
    EXPECT_TRUE(net->saveAndExit());
  };
  key(screen.lstopbal->list1, Qt::Key_F3);
  EXPECT_EQ(opbal("K00001"), "-120.25");
  EXPECT_EQ(messages(), std::vector<std::string>{"Amount can not be more than 999999999.99"});
  EXPECT_EQ(screen.lstopbal->list1->cellText(rowOf(screen, "K00001"), 2), "      120.25");
}

TEST_F(OpeningScreens, F3OnABooksAccountOpensNothing) {
  accopbal screen(shell);
  ASSERT_GE(rowOf(screen, "C01BBB"), 0);
  key(screen.lstopbal->list1, Qt::Key_F3);
  // The refusal comes before a dialog is run, so the hook never counts one.
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"Opening of a book is set in the Book Master"});
}

TEST_F(OpeningScreens, SettingsScreenSavesAndExitWithoutSaveLeavesTheAccount) {
  accintr list(shell);
  ASSERT_EQ(list.rowCount(), 3);
  EXPECT_EQ(list.outlst->list1->cellText(1, 2), "        0.00");
  list.outlst->list1->setCurrentRowIndex(1);
  // Guards the fixed row number: the checks below read row 1 and mean CAPITAL.
  ASSERT_EQ(list.selectedCode(), "K00001");
  modal = [](QDialog& d) {
    auto* fed = qobject_cast<accintrfed*>(&d);
    ASSERT_NE(fed, nullptr);
    fed->txtintrate->setText("15");
    fed->chkoutvw->setChecked(true);
    fed->cmdexit->click();
  };
  key(list.outlst->list1, Qt::Key_F3);
  // The rate and the bill-wise mark were both changed in the dialog, and neither may reach the
  // list after an exit without saving.
  EXPECT_EQ(list.outlst->list1->cellText(1, 2), "        0.00");
  EXPECT_EQ(list.outlst->list1->cellText(1, 4), " NO");
  modal = [](QDialog& d) {
    auto* fed = qobject_cast<accintrfed*>(&d);
    ASSERT_NE(fed, nullptr);
    fed->txtintrate->setText("150");
    // 150 is above the limit of 99.99, so nothing is saved and the dialog stays usable for the
    // corrected rate of 15.
    EXPECT_FALSE(fed->saveAndExit());
    fed->txtintrate->setText("15");
    fed->txtlfno->setText("L-7");
    fed->chkoutvw->setChecked(true);
    EXPECT_TRUE(fed->saveAndExit());
  };
  key(list.outlst->list1, Qt::Key_F3);
  // The list shows the new values while the selection stays on the edited account.
  EXPECT_EQ(list.selectedCode(), "K00001");
  EXPECT_EQ(list.outlst->list1->cellText(1, 2), "       15.00");
  EXPECT_EQ(list.outlst->list1->cellText(1, 3), "L-7");
  EXPECT_EQ(list.outlst->list1->cellText(1, 4), "YES");
  EXPECT_EQ(messages(), std::vector<std::string>{"Interest Rate must be between 0 and 99.99"});
}

}  // namespace
}  // namespace orv::forms::acc::testing

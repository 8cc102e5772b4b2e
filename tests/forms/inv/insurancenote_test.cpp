// The cover note and registration screens on the vehicle dealer's demo (its
// notes, receipts and registrations saved by `orv-admin demo --trade
// vehicles`' own steps): the roads by keys alone from the company selection
// to a new note or registration and its rows in the ledger, the account
// ledger opening a note or a registration (edit right checked at opening,
// the view refreshed after the save), the browsers' delete, Space and F10,
// and the receipts' filters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "forms/accactcomp.h"
#include "forms/accr/ledger.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/insurancenote.h"
#include "forms/inv/insurancenoteadd.h"
#include "forms/inv/rto.h"
#include "forms/inv/rtoadd.h"
#include "forms/inv/rtorc.h"
#include "forms/mainmenu.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/demo_documents.h"
#include "programs/lines/demo_trade.h"
#include "programs/lines/vehicle_demo.h"
#include "programs/posting/cover_note_demo.h"
#include "programs/posting/ledger_rebuild.h"
#include "programs/posting/posting_keys.h"
#include "support/dealer_demo.h"
#include "support/keyboard.h"
#include "support/temp_dir.h"

namespace orv::forms::inv {
namespace {

namespace pp = programs::posting;
using orv::testing::backTo;
using orv::testing::focused;
using orv::testing::holds;
using orv::testing::press;
using orv::testing::retype;
using orv::testing::showAndActivate;
using orv::testing::tabTo;
using orv::testing::type;

// The vehicle dealer's demo, made by the demo's own steps, once.
const std::filesystem::path& dealerDemo() {
  // Both the folder and the flag are function statics: the first test that asks builds the demo,
  // and the folder lives until the process ends, so later tests copy from it without building it
  // again.
  static orv::testing::TempDir made{"orv_cover_note_demo"};
  static const bool built = [] {
    orv::testing::buildDealerDemo(made.str());
    return true;
  }();
  (void)built;
  return made.dir;
}

// Fixture for the screen tests. Each test gets a fresh copy of the built demo, so its saves,
// deletes and flipped postings never reach the next test. ScriptedUi gives the message answers
// queued by the test and records the calls, which messages() and callsOf read back.
class CoverNoteScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shared folder is only the source of the copy. A test that worked in it directly would
    // change the counts, such as "two notes", that the others start from.
    std::filesystem::copy(dealerDemo(), tmp.dir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // The session has to point at the copy before a company is opened from it, so this comes ahead
    // of the rest of the setup.
    session.globals().installFolder = tmp.str();
    faset(session, shell.company, shell.menu);
    registerDocumentScreens(session);
  }
  // The tables are closed while the temporary folder still exists; the members, tmp among them,
  // are destroyed only after TearDown.
  void TearDown() override { session.workspace().closeAll(); }

  // The alias must be open already, because the result is dereferenced at once. The tests
  // therefore call this, and the helpers built on it, inside fromTheCompanySelection.
  engine::Table& table(const char* alias) { return *session.workspace().byAlias(alias); }
  // Finds the insurer's account code by name, so the tests don't depend on the code the demo gave
  // it. With no such account the result is empty.
  std::string insurer() {
    engine::Table& mas = table("mas");
    // The scan moves the table's current record, which open screens may share, so the place is
    // held before the first move.
    engine::TablePlace keep(mas);
    for (mas.goTop(); !mas.eof(); mas.skip())
      if (mas.trimmed("name") == pp::kDemoInsurer) return mas.trimmed("code");
    return {};
  }
  // The visible rows of `key` in the ledger: account and amount.
  std::vector<std::pair<std::string, std::string>> rowsOf(const std::string& key) {
    // The sequence of the result matters to callers: they expect the debit row first with a
    // negative amount and the credit row second with a positive one.
    std::vector<std::pair<std::string, std::string>> out;
    engine::Table& lgr = table("lgr");
    engine::TablePlace keep(lgr);
    lgr.setOrder("");
    for (lgr.goTop(); !lgr.eof(); lgr.skip())
      if (lgr.trimmed("unq") == key) out.emplace_back(lgr.trimmed("f_mas"), Amount::ofStored(lgr.text("amt")).text());
    return out;
  }
  // Joins each recorded message as "title: text". Most tests print it when a check fails, but the
  // edit right test compares the joined form itself, so a change of format breaks that test.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.title + ": " + c.text);
    return out;
  }
  // Opens the company from the company selection and runs `atMenu` there.
  void fromTheCompanySelection(const std::function<void(mainmenu&)>& atMenu) {
    // openYear calls runMenu, and with it atMenu, before it returns, so the lambdas may capture
    // the test's locals by reference. An ASSERT that fails inside atMenu leaves only that lambda;
    // the code after this helper in the test still runs.
    accactcomp start(shell);
    start.menuPages = false;
    // Shows that the road really got to the menu. Without it a company that failed to open could
    // skip every check in atMenu and the test would still pass.
    bool reached = false;
    start.runMenu = [&](mainmenu& menu) {
      reached = true;
      atMenu(menu);
      // A test that showed the menu leaves it open for the helper to close; a test that used only
      // the shell never showed it.
      if (menu.isVisible()) menu.exitMenu();
    };
    ASSERT_FALSE(start.years().empty());
    ASSERT_TRUE(start.openYear(0));
    ASSERT_TRUE(reached);
  }

  orv::testing::TempDir tmp{"orv_cover_notes_screens"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  Shell shell = shellOf(session);
};

TEST_F(CoverNoteScreens, ANewNoteByKeysAloneIsPostedAndShowsInTheInsurersLedger) {
  std::vector<std::string> seen;
  std::string saved;
  // Stands in for running a dialog modally. It is entered twice, one call inside the other: F2 in
  // the browser opens the entry screen, which comes through this same function before the press
  // returns. The cast of the dialog tells the two apart.
  session.part<masters::ModalScreens>().run = [&](QDialog& d) {
    seen.push_back(d.objectName().toStdString());
    showAndActivate(d);
    if (auto* browser = dynamic_cast<insurancenote*>(&d)) {
      ASSERT_EQ(browser->rows().size(), 2u) << "the demo's notes";
      press(Qt::Key_F2);
      // The entry screen has been shown and closed inside the F2 press, so the browser needs the
      // keyboard again before Escape can reach it.
      backTo(d);
      ASSERT_EQ(browser->rows().size(), 3u) << ::testing::PrintToString(messages());
      // Read before Escape, while the browser still stands on the new note; the checks at the menu
      // find the record by this key.
      saved = browser->current();
      press(Qt::Key_Escape);
      return;
    }
    auto* entry = dynamic_cast<insurancenoteadd*>(&d);
    ASSERT_NE(entry, nullptr) << d.objectName().toStdString();
    ASSERT_TRUE(holds(entry->txtslno, focused())) << "the entry starts on the serial";
    EXPECT_EQ(entry->txtslno->text().toStdString(), "3") << "the demo's two notes before it";
    ASSERT_TRUE(tabTo(entry->txtcoverno));
    type("CN-KEYS-1");
    ASSERT_TRUE(tabTo(entry->cmbcredit));
    type("UNITED");
    press(Qt::Key_Return);
    ASSERT_TRUE(tabTo(entry->txtprice));
    // 910 at 2.5 % is 22.75, which becomes a basic of 23 in whole rupees; with the tax of 3 the
    // amount is 26.00. The Tab after the percentage leaves the field before the amount is read.
    retype("910");
    ASSERT_TRUE(tabTo(entry->txtbasicpr));
    retype("2.5");
    press(Qt::Key_Tab);
    EXPECT_EQ(entry->txtamount->text().toStdString(), "26.00") << "basic 23, tax 3 at the tax % a new note starts with";
    // Save: the screen stays for the next note, then Esc leaves.
    ASSERT_TRUE(tabTo(entry->cmdsave));
    // Space presses the button that has the focus, which is why tabTo must have reached it. The
    // cleared number and serial 4 then show that note 3 was saved.
    press(Qt::Key_Space);
    EXPECT_EQ(entry->txtcoverno->text().toStdString(), "") << "cleared for the next note "
                                                            << ::testing::PrintToString(messages());
    EXPECT_EQ(entry->txtslno->text().toStdString(), "4");
    press(Qt::Key_Escape);
  };
  fromTheCompanySelection([&](mainmenu& menu) {
    showAndActivate(menu);
    // The menu item is found by its id in column 1, and the caption in column 0 is what gets
    // typed. The test so survives a reworded caption, but not a changed id.
    std::string caption;
    QTreeWidget* list = menu.mnulist();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(1).toStdString() == pp::kCoverNoteMenu)
        caption = list->topLevelItem(i)->text(0).toStdString();
    ASSERT_FALSE(caption.empty()) << "a vehicle dealer's menu offers the cover notes";
    type(caption);
    press(Qt::Key_Return);
    // By the time Return comes back both dialogs have run and closed. The order proves that the
    // menu opened the browser and the browser opened the entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"insurancenote", "insurancenoteadd"}));
    ASSERT_FALSE(saved.empty());
    const std::optional<pp::CoverNote> note = pp::readCoverNote(session, saved);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->coverno, "CN-KEYS-1");
    EXPECT_EQ(note->credit, insurer());
    EXPECT_EQ(note->amount, Amount::rupees(26));
    // One note makes two rows under one key: the debit account at -26.00 and the insurer at 26.00,
    // which add up to zero.
    const auto rows = rowsOf(pp::coverNoteKey(saved));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], std::make_pair(note->debit, std::string("-26.00")));
    EXPECT_EQ(rows[1], std::make_pair(insurer(), std::string("26.00")));
    // The insurer's ledger shows the new note beside the demo's two.
    accr::ledger ledger(shell);
    ledger.showAccount(insurer(), shell.company.dtbegfyr, shell.company.dtendfyr);
    int ins = 0;
    // rfind with position 0 is a "starts with" test, and its true or false is added as 1 or 0. Two
    // demo notes and the new one give 3.
    for (const auto& l : ledger.shown().lines) ins += l.unq.rfind("INS", 0) == 0;
    EXPECT_EQ(ins, 3);
  });
}

TEST_F(CoverNoteScreens, TheLedgerOpensTheNoteAndShowsItAgainAfterTheSave) {
  std::string opened;
  session.part<masters::ModalScreens>().run = [&](QDialog& d) {
    auto* entry = dynamic_cast<insurancenoteadd*>(&d);
    ASSERT_NE(entry, nullptr);
    // The ledger hands the note's key over with add mode off; the key is kept to be compared with
    // the ledger row it came from.
    opened = entry->handOver().unq21;
    EXPECT_FALSE(entry->handOver().addMode);
    // The new charge is worked into the total by calculate before save runs, so the stored amount
    // differs from the one the ledger showed.
    entry->txtother->setText("1000.00");
    entry->calculate();
    EXPECT_TRUE(entry->save());
    EXPECT_FALSE(entry->isVisible()) << "an edit closes after its save";
  };
  fromTheCompanySelection([&](mainmenu&) {
    accr::ledger ledger(shell);
    ledger.showAccount(insurer(), shell.company.dtbegfyr, shell.company.dtendfyr);
    int row = -1;
    // The test on row < 0 keeps the first note's line; later matches leave it alone.
    for (std::size_t i = 0; i < ledger.shown().lines.size(); ++i)
      if (ledger.shown().lines[i].unq.rfind("INS", 0) == 0 && row < 0) row = static_cast<int>(i);
    ASSERT_GE(row, 0) << "the insurer's ledger holds the demo's notes";
    // Key and amount are copied, not referenced, because drillDown refreshes the view and with it
    // the lines they were read from.
    const std::string key = ledger.shown().lines[static_cast<std::size_t>(row)].unq;
    const Amount before = ledger.shown().lines[static_cast<std::size_t>(row)].amt;
    ledger.lstledger->list1->setCurrentRowIndex(row);
    ledger.drillDown();
    // The ledger's key is the note's own key with "INS" in front, so the prefix is put back before
    // comparing.
    EXPECT_EQ("INS" + opened, key) << "the row's note opened";
    const std::optional<pp::CoverNote> note = pp::readCoverNote(session, opened);
    ASSERT_TRUE(note);
    // The line is looked up again by its key, since its position may differ after the refresh. If
    // it were gone, after would keep its starting value and the comparison with the note's amount
    // would fail.
    Amount after;
    for (const auto& l : ledger.shown().lines)
      if (l.unq == key) after = l.amt;
    EXPECT_EQ(after.magnitude(), note->amount) << "the view shows the saved amount";
    EXPECT_NE(after, before);
  });
}

TEST_F(CoverNoteScreens, WithoutTheEditRightTheLedgerOpensNoNote) {
  bool shown = false;
  session.part<masters::ModalScreens>().run = [&](QDialog&) { shown = true; };
  fromTheCompanySelection([&](mainmenu&) {
    // The right is changed once the company is open, as its folder and user are needed here, and
    // before drillDown, which checks the right when it opens the note.
    data::grantRights(shell.company.folder.string(), "DT", shell.company.usercd, pp::kCoverNoteMenu, 5);
    accr::ledger ledger(shell);
    ledger.showAccount(insurer(), shell.company.dtbegfyr, shell.company.dtendfyr);
    int row = -1;
    for (std::size_t i = 0; i < ledger.shown().lines.size(); ++i)
      if (ledger.shown().lines[i].unq.rfind("INS", 0) == 0) row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    ledger.lstledger->list1->setCurrentRowIndex(row);
    ledger.drillDown();
  });
  // The hook would have set the flag for any dialog that got as far as being run. The refusal has
  // to be the last message recorded.
  EXPECT_FALSE(shown) << "the screen closed before it showed";
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back(), "Authorization: You are not authorized");
}

TEST_F(CoverNoteScreens, TheBrowserDeletesTheNoteWithItsRowsAndGoesToTheLastNote) {
  fromTheCompanySelection([&](mainmenu&) {
    insurancenote browser(shell);
    ASSERT_EQ(browser.rows().size(), 2u);
    // The keys are copied before the deletes, because rows() changes with them and the checks
    // below still need the deleted note's key.
    const std::string first = browser.rows()[0].unq, last = browser.rows()[1].unq;
    EXPECT_EQ(browser.current(), last) << "opening shows the last note";
    EXPECT_FALSE(browser.details["chassis"]->text().isEmpty()) << "the vehicle's line, built from its record";
    browser.selectRow(0);
    // Answers are queued ahead of the call that asks. Each del takes one, so the No goes to the
    // first call and the Yes to the second.
    ui.messageAnswers.push_back(MsgAnswer::No);
    browser.del();
    EXPECT_EQ(browser.rows().size(), 2u) << "No keeps it";
    ui.messageAnswers.push_back(MsgAnswer::Yes);
    browser.del();
    ASSERT_EQ(browser.rows().size(), 1u);
    EXPECT_EQ(browser.current(), last);
    // The ledger rows go with the note, and only its own: the other note keeps both of its rows.
    EXPECT_TRUE(rowsOf(pp::coverNoteKey(first)).empty());
    EXPECT_EQ(rowsOf(pp::coverNoteKey(last)).size(), 2u);
  });
}

TEST_F(CoverNoteScreens, RecreateLedgerLeavesTheDealersLedgerAsTheSavesWroteIt) {
  fromTheCompanySelection([&](mainmenu&) {
    // Takes the whole ledger as sorted text lines of eight fields each. Sorting makes the
    // comparison independent of the order in which the rebuild writes its rows, while duplicates
    // and missing rows still show.
    auto ledger = [&] {
      std::vector<std::string> rows;
      engine::Table& lgr = table("lgr");
      lgr.setOrder("");
      for (lgr.goTop(); !lgr.eof(); lgr.skip())
        rows.push_back(lgr.trimmed("unq") + "|" + lgr.trimmed("date") + "|" + lgr.trimmed("f_mas") + "|" +
                       Amount::ofStored(lgr.text("amt")).text() + "|" + lgr.trimmed("cd") + "|" +
                       lgr.trimmed("f_mbrnch") + "|" + lgr.trimmed("desa") + "|" + lgr.trimmed("desb"));
      std::sort(rows.begin(), rows.end());
      return rows;
    };
    const std::vector<std::string> before = ledger();
    const auto notes = std::count_if(before.begin(), before.end(), [](const std::string& r) { return r.rfind("INS", 0) == 0; });
    ASSERT_EQ(notes, 4) << "the demo's two notes, two rows each";
    // The branch is part of each compared line, so a rebuild that stamped the current branch on
    // the rows instead of the one they were saved with would fail the last check.
    session.globals().branchcode = "000007";  // another branch rebuilds
    const pp::RebuildResult r = pp::recreateLedger(session, "reclgr");
    ASSERT_TRUE(r.done) << r.refusal;
    // Both notes are posted afresh and none is merely kept, so equal lines mean the rebuild
    // arrived at the same rows by itself.
    EXPECT_EQ(r.counts.coverNotes, 2);
    EXPECT_EQ(r.counts.keptCoverNotes, 0);
    EXPECT_EQ(ledger(), before);
  });
}

// The menu item of `menuid`, typed in the main menu's "Option Choosed".
void chooseFromMenu(mainmenu& menu, const char* menuid) {
  // The menu must be active before the keys are sent. A failed ASSERT here returns to the caller,
  // which goes on; the registration test then stops at its check that saved is not empty.
  showAndActivate(menu);
  std::string caption;
  QTreeWidget* list = menu.mnulist();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(1).toStdString() == menuid) caption = list->topLevelItem(i)->text(0).toStdString();
  ASSERT_FALSE(caption.empty()) << "a vehicle dealer's menu offers " << menuid;
  type(caption);
  press(Qt::Key_Return);
}

TEST_F(CoverNoteScreens, ARegistrationByKeysAloneTakesTheBuyersPendingReceiptAndIsPosted) {
  // Shared with the hook by reference. buyer is still empty when the hook is set and is filled
  // from the pending receipt before the menu is chosen, so the entry screen finds it ready to
  // type.
  std::string saved, buyer, pendingReceipt;
  session.part<masters::ModalScreens>().run = [&](QDialog& d) {
    showAndActivate(d);
    if (auto* browser = dynamic_cast<rto*>(&d)) {
      ASSERT_EQ(browser->rows().size(), 2u) << "the demo's registrations";
      press(Qt::Key_F2);
      backTo(d);
      ASSERT_EQ(browser->rows().size(), 3u) << ::testing::PrintToString(messages());
      saved = browser->current();
      press(Qt::Key_Escape);
      return;
    }
    auto* entry = dynamic_cast<rtoadd*>(&d);
    ASSERT_NE(entry, nullptr) << d.objectName().toStdString();
    ASSERT_TRUE(holds(entry->txtslno, focused()));
    ASSERT_TRUE(tabTo(entry->txtregno));
    type("MH31 ZZ 9");
    ASSERT_TRUE(tabTo(entry->cmbdebit));
    // The first six characters are enough to pick the buyer from the list; a shorter name would be
    // typed whole. Choosing the buyer is what makes the screen propose the receipt.
    type(buyer.substr(0, 6));
    press(Qt::Key_Return);
    EXPECT_EQ(entry->txtrecno->text().toStdString() != "0", true) << "the buyer's pending receipt proposed";
    ASSERT_TRUE(tabTo(entry->cmbcredit));
    type("R.T.O");
    press(Qt::Key_Return);
    ASSERT_TRUE(tabTo(entry->txtprice));
    // 900 at 8.5 % is 76.50, which rounds up to 77; the fee of 100 makes the amount 177.00.
    retype("900");
    ASSERT_TRUE(tabTo(entry->txtrtoper));
    retype("8.5");
    ASSERT_TRUE(tabTo(entry->txtregfee));
    retype("100");
    press(Qt::Key_Tab);
    EXPECT_EQ(entry->txtrto->text().toStdString(), "77.00");
    EXPECT_EQ(entry->txtamount->text().toStdString(), "177.00");
    ASSERT_TRUE(tabTo(entry->cmdsave));
    press(Qt::Key_Space);
    press(Qt::Key_Escape);
  };
  fromTheCompanySelection([&](mainmenu& menu) {
    const auto pending = pp::receiptList(session, pp::ReceiptFilter::Pending);
    ASSERT_EQ(pending.size(), 1u) << "the demo's second receipt";
    buyer = pending[0].party;
    pendingReceipt = pending[0].unq;
    chooseFromMenu(menu, pp::kRegistrationMenu);
    ASSERT_FALSE(saved.empty());
    const auto r = pp::readRegistration(session, saved);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->regno, "MH31 ZZ 9");
    EXPECT_EQ(r->amount, Amount::rupees(177));
    EXPECT_EQ(r->postyn, 1);
    // The receipt stores the registration's key, not its number. This link takes it off the
    // pending list, which is empty at the end.
    EXPECT_EQ(pp::readReceipt(session, pendingReceipt)->registration, saved) << ::testing::PrintToString(messages());
    const auto rows = rowsOf(pp::vehicleRegistrationKey(saved));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].second, "-177.00");
    EXPECT_TRUE(pp::receiptList(session, pp::ReceiptFilter::Pending).empty());
  });
}

TEST_F(CoverNoteScreens, SpaceAndF10FlipThePostingsAndTheBuyersLedgerOpensTheRegistration) {
  fromTheCompanySelection([&](mainmenu&) {
    rto browser(shell);
    ASSERT_EQ(browser.rows().size(), 2u);
    // The demo has one registration that is posted and one that is not. They are told apart by the
    // flag, not by their position, and the ledger rows confirm it: two for the posted one, none
    // for the other.
    const std::string posted = browser.rows()[0].posted ? browser.rows()[0].unq : browser.rows()[1].unq;
    const std::string other = posted == browser.rows()[0].unq ? browser.rows()[1].unq : browser.rows()[0].unq;
    ASSERT_EQ(rowsOf(pp::vehicleRegistrationKey(posted)).size(), 2u);
    ASSERT_TRUE(rowsOf(pp::vehicleRegistrationKey(other)).empty());
    showAndActivate(browser);
    // Keys go to the widget with the focus, so the list must have it before F10 or Space is
    // pressed.
    browser.lstregs->list1->setFocus();
    ui.messageAnswers.push_back(MsgAnswer::No);
    press(Qt::Key_F10);
    EXPECT_EQ(rowsOf(pp::vehicleRegistrationKey(posted)).size(), 2u) << "No changes nothing";
    ASSERT_FALSE(ui.callsOf(ScriptedUi::Kind::Message).empty());
    EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).back().text, pp::kToggleAllQuestion);
    ui.messageAnswers.push_back(MsgAnswer::Yes);
    // F10 flips each registration by itself and does not set them all alike: the posted one loses
    // its two rows while the other gains two.
    press(Qt::Key_F10);
    EXPECT_TRUE(rowsOf(pp::vehicleRegistrationKey(posted)).empty());
    EXPECT_EQ(rowsOf(pp::vehicleRegistrationKey(other)).size(), 2u);
    // Space on the selected one flips it back and keeps it selected.
    for (int i = 0; i < static_cast<int>(browser.rows().size()); ++i)
      if (browser.rows()[static_cast<std::size_t>(i)].unq == posted) browser.selectRow(i);
    browser.lstregs->list1->setFocus();
    // Space acts on the selected registration alone. After it both are posted, which the buyer's
    // ledger needs to have a line to open.
    press(Qt::Key_Space);
    EXPECT_EQ(browser.current(), posted);
    EXPECT_EQ(rowsOf(pp::vehicleRegistrationKey(posted)).size(), 2u);
    // The buyer's ledger opens it.
    const auto r = pp::readRegistration(session, posted);
    std::string opened;
    // Set only now, as the keys above open no dialog. The entry is saved unchanged, so the same
    // line stays in the ledger.
    session.part<masters::ModalScreens>().run = [&](QDialog& d) {
      auto* entry = dynamic_cast<rtoadd*>(&d);
      ASSERT_NE(entry, nullptr);
      opened = entry->handOver().unq21;
      EXPECT_TRUE(entry->save());
    };
    accr::ledger ledger(shell);
    ledger.showAccount(r->debit, shell.company.dtbegfyr, shell.company.dtendfyr);
    int row = -1;
    for (std::size_t i = 0; i < ledger.shown().lines.size(); ++i)
      if (ledger.shown().lines[i].unq == pp::vehicleRegistrationKey(posted)) row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    ledger.lstledger->list1->setCurrentRowIndex(row);
    ledger.drillDown();
    EXPECT_EQ(opened, posted);
  });
}

TEST_F(CoverNoteScreens, TheReceiptsBrowserFiltersAtReLoadAndADeletedRegistrationReleasesItsReceipt) {
  fromTheCompanySelection([&](mainmenu&) {
    rtorc receipts(shell);
    ASSERT_EQ(receipts.rows().size(), 2u);
    // Checking a button only records the choice; the rows follow at reload. The number is the
    // button's id in its group.
    receipts.optfilter->button(2)->setChecked(true);  // "Reg.Pending"
    EXPECT_EQ(receipts.rows().size(), 2u) << "nothing changes before Re-Load";
    receipts.reload();
    ASSERT_EQ(receipts.rows().size(), 1u);
    EXPECT_EQ(receipts.rows()[0].registration, "");
    receipts.optfilter->button(1)->setChecked(true);  // "Reg.Received"
    receipts.reload();
    ASSERT_EQ(receipts.rows().size(), 1u);
    // The browser's row carries the registration number to show, unlike the receipt record, where
    // the same name holds the key. A pending receipt has it empty.
    EXPECT_EQ(receipts.rows()[0].registration, "MH31 FX 4521");
    rto registrations(shell);
    for (int i = 0; i < static_cast<int>(registrations.rows().size()); ++i)
      if (registrations.rows()[static_cast<std::size_t>(i)].regno == "MH31 FX 4521") registrations.selectRow(i);
    ui.messageAnswers.push_back(MsgAnswer::Yes);
    // Deleting the registration frees its receipt, but this browser learns of it only at the next
    // reload: the one already pending and the one released make two.
    registrations.del();
    EXPECT_EQ(registrations.rows().size(), 1u);
    receipts.optfilter->button(2)->setChecked(true);
    receipts.reload();
    EXPECT_EQ(receipts.rows().size(), 2u) << "both pending now";
  });
}

}  // namespace
}  // namespace orv::forms::inv

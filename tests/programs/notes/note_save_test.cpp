// Saving a note's header: the first note's key and number, the SCR number
// rules over every branch, the back-date rule and the installations that
// skip it, PCR notes that may repeat, the checks in their order, edits that
// keep key and number, and two seats saving at once.
#include "programs/notes/note_save.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "programs/inv/document_fixture.h"
#include "programs/notes/note_kinds.h"
#include "support/processes.h"

namespace orv::programs::notes {
namespace {

using inv::DocumentKind;
using inv::testing::addRow;
using inv::testing::rowsWhere;

// The fixture opens a company with both note menus granted, a scripted user interface that records
// what it is asked to show, and a session over the two. Tests build a context with scr() or pcr()
// and an input with entry(), pass both to saveNote(), then read the rows back from the tables, so
// that they check what was stored as well as the returned result. An empty key passed to
// saveNote() means a new note, a stored key an edit.
class NoteSave : public ::testing::Test {
 protected:
  void SetUp() override {
    data::CompanyGlobals& g = inv::testing::openDocumentCompany(session, company);
    g.usercd = "ADMIN";
    // One rights row for each note book's menu. Saving is refused without them, as
    // WithoutTheRightNothingIsSaved shows by deleting these rows.
    for (const char* m : {"crdrdealer", "partycrdr"}) addRow(session, "udata", {{"ucode", "ADMIN"}, {"fcd", m}, {"lv", 1}});
    // Whatever the setup made the interface record is dropped, so messages() holds just what the
    // test itself causes.
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  inv::DocumentContext scr() { return inv::routeDocument(session, DocumentKind::SCR, ""); }
  inv::DocumentContext pcr() { return inv::routeDocument(session, DocumentKind::PCR, ""); }

  // The defaults make an entry complete for the party book: party, agent and contra are filled,
  // and kind 2 is one that needs the contra there. A test therefore breaks one rule by clearing
  // one field. A number of 0 asks the save to take the proposed number.
  static NoteEntry entry(long number, const char* date, int kind = 2) {
    NoteEntry e;
    e.date = date;
    e.party = "000100";
    e.agent = "000007";
    e.contra = "000300";
    e.crdtype = kind;
    e.number = number;
    return e;
  }
  // A stored SCR note of another seat or branch.
  void storedNote(const char* unq, const char* branch, long number, const char* date) {
    // The row goes straight into the table and passes none of the checks of saveNote(), so a test
    // can plant a note of another branch. The number must go through noteNumberText() to have the
    // padded form that saved notes carry.
    addRow(session, "twslh", {{"unq", unq}, {"f_mbrnch", branch}, {"f_mbook", "SCR"}, {"date", date},
                              {"bn", noteNumberText(number)}, {"crdtype", 2}});
  }
  // The texts come in the order they were shown, so comparing the whole list also proves that no
  // second message followed the first.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }

  // The order of these three members matters: the session is built on the interface and so must be
  // declared after it. Destruction runs in reverse, which ends the session first and the company
  // last.
  orv::testing::TestCompany company{"orv_notesave"};
  ScriptedUi ui;
  Session session{ui};
};

TEST_F(NoteSave, TheFirstNoteIsKeyOneAndNumberOne) {
  // The proposal does not reserve anything: both books still answer 1 before the save, and the
  // party book answers 2 only once note 1 is stored.
  EXPECT_EQ(proposeNoteNumber(session, scr()), 1);
  EXPECT_EQ(proposeNoteNumber(session, pcr()), 1);
  const NoteSaveResult r = saveNote(session, scr(), "", entry(0, "20240610"));
  ASSERT_TRUE(r.saved()) << ::testing::PrintToString(messages());
  EXPECT_EQ(r.unq, "000001");
  const auto row = inv::testing::onlyRow(session, "twslh", "unq", "000001",
                                         {"f_mbook", "f_mbrnch", "bn", "crdtype", "acpost", "cscr", "drcode", "f_magt"});
  EXPECT_EQ(row[0].asText(), "SCR");
  EXPECT_EQ(row[1].asText(), "000001");
  // The number is stored as text, right-aligned in ten places: nine blanks and "1" here, eight
  // blanks and "10" for note 10.
  EXPECT_EQ(row[2].asText(), "         1");
  EXPECT_EQ(row[3].asNumber(), 2);
  EXPECT_TRUE(row[4].asLogical());
  EXPECT_EQ(row[5].asNumber(), 1);
  EXPECT_EQ(row[6].asText(), "000300");
  EXPECT_EQ(row[7].asText(), "000007");
  EXPECT_EQ(proposeNoteNumber(session, scr()), 2);
}

TEST_F(NoteSave, ANoteSharesTheKeySequenceOfTheWholeFamily) {
  // An invoice of the same table and branch, with key 000041 and number 7. The key that follows is
  // 000042, because the table shares one key sequence, while the number is counted per book and
  // starts at 1.
  addRow(session, "twslh", {{"unq", "000041"}, {"f_mbrnch", "000001"}, {"f_mbook", "S01"}, {"date", "20240601"},
                            {"bn", "         7"}});
  const NoteSaveResult r = saveNote(session, scr(), "", entry(0, "20240610"));
  ASSERT_TRUE(r.saved());
  EXPECT_EQ(r.unq, "000042");
  // An invoice's number is no note's: the first note is still 1.
  EXPECT_EQ(inv::testing::onlyRow(session, "twslh", "unq", "000042", {"bn"})[0].asText(), "         1");
}

TEST_F(NoteSave, AnotherBranchsNumberIsRefusedThoughTheProposalIgnoresIt) {
  // Number 7 is taken in branch 000002, while the session works in branch 000001. The proposal
  // looks at the working branch alone and gives 1, but the duplicate check covers all branches and
  // refuses a typed 7.
  storedNote("000001", "000002", 7, "20240601");
  EXPECT_EQ(proposeNoteNumber(session, scr()), 1);  // the working branch has none
  const NoteSaveResult r = saveNote(session, scr(), "", entry(7, "20240610"));
  EXPECT_EQ(r.outcome, NoteSaveOutcome::Duplicate);
  EXPECT_EQ(r.focus, "number");
  EXPECT_EQ(messages(), std::vector<std::string>{"Duplicate Bill No."});
  // The one row left is the planted note, so the refused save added nothing.
  EXPECT_EQ(rowsWhere(session, "twslh", "f_mbook", "SCR", {"unq"}).size(), 1u);
}

TEST_F(NoteSave, TheBackDateRuleAndTheInstallationsThatSkipIt) {
  // The entry is dated 9 June, one day before the stored note 120. Number 121 would follow 120
  // with an earlier date and is refused; 119 comes before it and passes. Two of the installation
  // numbers lift the rule, and the last row shows that a similar number does not.
  const struct {
    const char* installation;
    long number;
    bool saved;
  } cases[] = {
      {"", 121, false},      {"", 119, true},      {"KQ1110", 121, true},
      {"KQ1110", 119, true}, {"KQ1114", 121, true}, {"KQ1105", 121, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.installation) + " number " + std::to_string(c.number));
    // Each case starts on an empty note book.
    engine::Table& h = inv::testing::tableOf(session, "twslh");
    // Without this the notes of the earlier rows would stay: the second 119 would meet the first
    // one as a duplicate, and the planted key 000001 would exist twice.
    for (h.goTop(); !h.eof(); h.skip()) h.deleteRecord();
    h.flush();
    ui.calls.clear();
    data::companyGlobals(session).instsrno1 = c.installation;
    // The last note of all branches: 120 of 10 June, in another branch.
    storedNote("000001", "000002", 120, "20240610");
    const NoteSaveResult r = saveNote(session, scr(), "", entry(c.number, "20240609"));
    EXPECT_EQ(r.saved(), c.saved);
    if (!c.saved) {
      EXPECT_EQ(r.outcome, NoteSaveOutcome::BackDate);
      EXPECT_EQ(messages(), std::vector<std::string>{"Bill No not acceptable in back date entry"});
    }
    // The planted note counts as one row, so a saved case leaves two and a refused one leaves one.
    EXPECT_EQ(rowsWhere(session, "twslh", "f_mbook", "SCR", {"unq"}).size(), c.saved ? 2u : 1u);
  }
}

TEST_F(NoteSave, TwoSupplierNotesMayBeAlike) {
  NoteEntry e = entry(0, "20240610", 3);
  // The supplier book asks for no agent, so the entry saves with the field empty.
  e.agent.clear();
  e.slno = 5;
  e.reference = "INV/77";
  e.referenceDate = "20240605";
  e.billamt = *Amount::parse("150.75");
  ASSERT_TRUE(saveNote(session, pcr(), "", e).saved()) << ::testing::PrintToString(messages());
  // The same entry again, with the same serial, reference and date. The supplier book has no
  // duplicate rule, so both are stored and only the key tells them apart.
  ASSERT_TRUE(saveNote(session, pcr(), "", e).saved()) << ::testing::PrintToString(messages());
  const auto rows = rowsWhere(session, "tpurh", "f_mbook", "PCR", {"unq", "slno", "bn", "billamt", "bdate"});
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& r : rows) {
    EXPECT_EQ(r[1].asNumber(), 5);
    EXPECT_EQ(r[2].asText(), "INV/77");
    // 150.75 has an exact binary value, which is why comparing it as a floating number is sound
    // here.
    EXPECT_EQ(r[3].asNumber(), 150.75);
    EXPECT_EQ(r[4].asText(), "20240605");
  }
  EXPECT_NE(rows[0][0].asText(), rows[1][0].asText());
  // A serial left at 0 takes the branch's next.
  e.slno = 0;
  const NoteSaveResult r = saveNote(session, pcr(), "", e);
  ASSERT_TRUE(r.saved());
  // The highest serial in the branch is 5, held by both notes, so the next one is 6.
  EXPECT_EQ(inv::testing::onlyRow(session, "tpurh", "unq", r.unq, {"slno"})[0].asNumber(), 6);
}

TEST_F(NoteSave, TheChecksInTheirOrderWriteNothing) {
  // Most rows break two rules at once, the one they name and a later one, and expect the earlier
  // to be reported. The "no party" row, for example, also clears the agent, yet the outcome is
  // NoParty. Together they fix the order lock date, party, agent, date, contra. When a check is
  // added or moved, the pairs must be chosen anew.
  const struct {
    const char* name;
    DocumentKind book;
    std::function<void(NoteEntry&)> change;
    NoteSaveOutcome outcome;
    const char* focus;
    const char* message;
  } cases[] = {
      {"lock date", DocumentKind::SCR, [](NoteEntry& e) { e.party.clear(); }, NoteSaveOutcome::LockDate, "date",
       "Invalid Date Invoked !!     "},
      {"no party", DocumentKind::SCR, [](NoteEntry& e) { e.party.clear(); e.agent.clear(); }, NoteSaveOutcome::NoParty,
       "party", "Error in party name please check"},
      {"no agent", DocumentKind::SCR, [](NoteEntry& e) { e.agent.clear(); e.date.clear(); }, NoteSaveOutcome::NoAgent,
       "agent", "Error in agent/sales man name please check"},
      {"no date", DocumentKind::SCR, [](NoteEntry& e) { e.date.clear(); e.contra.clear(); }, NoteSaveOutcome::NoDate,
       "date", "Blank Date Not Allowed"},
      {"no contra", DocumentKind::SCR, [](NoteEntry& e) { e.contra.clear(); }, NoteSaveOutcome::NoContra, "contra",
       "Error in Dr. List please check"},
      {"supplier note needs no agent nor contra", DocumentKind::PCR,
       [](NoteEntry& e) { e.agent.clear(); e.contra.clear(); e.date.clear(); }, NoteSaveOutcome::NoDate, "date",
       "Blank Date Not Allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    // The lock of 30 June lies after the note's 10 June and so refuses it. It is switched on by
    // the row's name, so renaming that row means changing this comparison too.
    data::companyGlobals(session).INVTLOCKDT = std::string(c.name) == "lock date" ? "20240630" : "";
    NoteEntry e = entry(3, "20240610");
    c.change(e);
    const inv::DocumentContext ctx = c.book == DocumentKind::SCR ? scr() : pcr();
    const NoteSaveResult r = saveNote(session, ctx, "", e);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.focus, c.focus);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
  }
  EXPECT_TRUE(rowsWhere(session, "twslh", "f_mbook", "SCR", {"unq"}).empty());
  EXPECT_TRUE(rowsWhere(session, "tpurh", "f_mbook", "PCR", {"unq"}).empty());
  // A return needs no contra, and with a lock date an empty date is refused
  // as before the lock.
  data::companyGlobals(session).INVTLOCKDT = "20240401";
  // Kind 0 stands for no kind chosen. With a lock date set, the empty date is reported as LockDate
  // and not as NoDate, since the lock is checked first.
  NoteEntry ret = entry(3, "", 0);
  ret.contra.clear();
  ui.calls.clear();
  EXPECT_EQ(saveNote(session, scr(), "", ret).outcome, NoteSaveOutcome::LockDate);
  // The date now lies after the lock of 1 April, and the save passes with the contra still empty.
  ret.date = "20240610";
  const NoteSaveResult saved = saveNote(session, scr(), "", ret);
  ASSERT_TRUE(saved.saved()) << ::testing::PrintToString(messages());
  EXPECT_EQ(saved.crdtype, 1);  // no kind chosen: a return
}

TEST_F(NoteSave, AnImpossibleDateOrATooLongReferenceIsRefusedAndNothingWritten) {
  const std::string outside = "Date is out of Financial year 01/04/2024 To 31/03/2025";
  // The first two rows lie between the year's limits when compared as text, so only a check
  // against the calendar can refuse them. The next pair sits one day outside either end of the
  // year. Both references that are too long have 15 characters against a field of 10; they are
  // refused rather than cut short.
  const struct {
    const char* name;
    DocumentKind book;
    std::function<void(NoteEntry&)> change;
    NoteSaveOutcome outcome;
    std::string message;
  } cases[] = {
      {"a month 13", DocumentKind::SCR, [](NoteEntry& e) { e.date = "20241399"; }, NoteSaveOutcome::BadDate,
       "Invalid Date"},
      {"30 February", DocumentKind::SCR, [](NoteEntry& e) { e.date = "20250230"; }, NoteSaveOutcome::BadDate,
       "Invalid Date"},
      {"letters for a date", DocumentKind::PCR, [](NoteEntry& e) { e.date = "abcdefgh"; }, NoteSaveOutcome::BadDate,
       "Invalid Date"},
      {"a day before the year", DocumentKind::SCR, [](NoteEntry& e) { e.date = "20240331"; },
       NoteSaveOutcome::BadDate, outside},
      {"a day after the year", DocumentKind::PCR, [](NoteEntry& e) { e.date = "20250401"; },
       NoteSaveOutcome::BadDate, outside},
      {"a supplier's reference longer than its field", DocumentKind::PCR,
       [](NoteEntry& e) { e.reference = "INV-2024-000123"; }, NoteSaveOutcome::TooLong,
       "Ref No: at most 10 characters"},
      {"a reference date that is no day", DocumentKind::PCR, [](NoteEntry& e) { e.referenceDate = "20240231"; },
       NoteSaveOutcome::BadDate, "Invalid Date"},
      {"a party note's reference longer than its field", DocumentKind::SCR,
       [](NoteEntry& e) { e.crno1 = "REF-2024-000123"; }, NoteSaveOutcome::TooLong,
       "Reference: at most 10 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    NoteEntry e = entry(3, "20240610");
    c.change(e);
    const NoteSaveResult r = saveNote(session, c.book == DocumentKind::SCR ? scr() : pcr(), "", e);
    EXPECT_EQ(r.outcome, c.outcome);
    // A single message is expected even though 31 February 2024 as a reference date also lies
    // before the financial year.
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
  }
  EXPECT_TRUE(rowsWhere(session, "twslh", "f_mbook", "SCR", {"unq"}).empty());
  EXPECT_TRUE(rowsWhere(session, "tpurh", "f_mbook", "PCR", {"unq"}).empty());
  // A reference that fills its field is stored whole.
  NoteEntry fits = entry(0, "20240610", 3);
  // Exactly ten characters, the longest reference that is accepted.
  fits.reference = "INV-000123";
  ASSERT_TRUE(saveNote(session, pcr(), "", fits).saved()) << ::testing::PrintToString(messages());
  const auto stored = rowsWhere(session, "tpurh", "f_mbook", "PCR", {"bn"});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0][0].asText(), "INV-000123");
}

TEST_F(NoteSave, AnEditKeepsKeyAndNumberAndSkipsTheNumberRules) {
  const NoteSaveResult first = saveNote(session, scr(), "", entry(10, "20240610"));
  ASSERT_TRUE(first.saved());
  // Number 50 now belongs to another branch. As a new note, an entry with that number would be
  // refused as a duplicate; the edit below carries it and still passes.
  storedNote("000002", "000002", 50, "20240620");
  NoteEntry changed = entry(50, "20240611", 4);
  changed.crno1 = "REF9";
  const NoteSaveResult r = saveNote(session, scr(), first.unq, changed);
  ASSERT_TRUE(r.saved()) << ::testing::PrintToString(messages());
  EXPECT_FALSE(r.created);
  EXPECT_EQ(r.unq, first.unq);
  const auto row = inv::testing::onlyRow(session, "twslh", "unq", first.unq, {"bn", "date", "crdtype", "crno1"});
  // The number typed in the edit is ignored and the stored 10 stays, while date, kind and
  // reference take their new values.
  EXPECT_EQ(row[0].asText(), "        10");
  EXPECT_EQ(row[1].asText(), "20240611");
  EXPECT_EQ(row[2].asNumber(), 4);
  EXPECT_EQ(row[3].asText(), "REF9");
  // An unknown key is reported as NotFound; it does not fall back to creating a note.
  EXPECT_EQ(saveNote(session, scr(), "000099", changed).outcome, NoteSaveOutcome::NotFound);
}

TEST_F(NoteSave, WithoutTheRightNothingIsSaved) {
  engine::Table& rights = inv::testing::tableOf(session, "udata");
  for (rights.goTop(); !rights.eof(); rights.skip()) rights.deleteRecord();
  const NoteSaveResult r = saveNote(session, scr(), "", entry(1, "20240610"));
  EXPECT_EQ(r.outcome, NoteSaveOutcome::NotAuthorized);
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
  EXPECT_TRUE(rowsWhere(session, "twslh", "f_mbook", "SCR", {"unq"}).empty());
}

TEST_F(NoteSave, TwoSeatsSavingAtOnceGetDistinctKeysAndNumbers) {
  // Each seat opens the company with its own session and interface and reports through its return
  // code: 3 for a failed party note, 4 for a failed supplier note, 0 when all were saved.
  const auto codes = orv::testing::runTogether(2, [&](int) {
    ScriptedUi childUi;
    childUi.waitPause = std::chrono::milliseconds(1);
    Session s(childUi);
    data::CompanyGlobals& g = inv::testing::openDocumentCompany(s, company);
    g.usercd = "ADMIN";
    const inv::DocumentContext party = inv::routeDocument(s, DocumentKind::SCR, "");
    const inv::DocumentContext supplier = inv::routeDocument(s, DocumentKind::PCR, "");
    for (int i = 0; i < 12; ++i) {
      // The entry is rebuilt on each turn because the agent, needed by the party note, is cleared
      // for the supplier note that follows.
      NoteEntry e = entry(0, "20240610");
      if (!saveNote(s, party, "", e).saved()) return 3;
      e.agent.clear();
      if (!saveNote(s, supplier, "", e).saved()) return 4;
    }
    s.workspace().closeAll();
    return 0;
  });
  ASSERT_EQ(codes, (std::vector<int>{0, 0}));
  for (const char* alias : {"twslh", "tpurh"}) {
    SCOPED_TRACE(alias);
    std::set<std::string> keys;
    std::set<double> numbers;
    const auto rows = rowsWhere(session, alias, "f_mbrnch", "000001", {"unq", "bn", "slno"});
    for (const auto& r : rows) {
      keys.insert(r[0].asText());
      // A party note carries its number as padded text in bn, whose leading blanks stod skips. A
      // supplier note carries its serial in slno.
      numbers.insert(std::string(alias) == "twslh" ? std::stod(r[1].asText()) : r[2].asNumber());
    }
    EXPECT_EQ(rows.size(), 24u);
    EXPECT_EQ(keys.size(), 24u);
    // Two seats with 12 notes each give 24 per table. A lost or repeated number would make this
    // set smaller than the row count.
    EXPECT_EQ(numbers.size(), 24u);
    // With 24 different numbers counted from 1, a highest value of 24 means that no number was
    // skipped.
    EXPECT_EQ(*numbers.rbegin(), 24);
  }
}

}  // namespace
}  // namespace orv::programs::notes

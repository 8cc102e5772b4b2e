// The note entry's rules without the screen: the two books' differences,
// the line screen of each kind, which lines are returns, the Type change
// refused while a note has lines, the delete of one line of each kind
// (stock reversed by the line's own type, a service return line removed
// without stock), the exit of a note left without lines, the whole-note
// delete of a money note, and the note a screen may open for editing.
#include "programs/notes/note_entry.h"

#include <gtest/gtest.h>

#include "../lines/lines_fixture.h"
#include "lib/stock_effect.h"
#include "programs/inv/document_delete.h"
#include "programs/notes/note_kinds.h"
#include "programs/notes/note_save.h"
#include "programs/notes/notecalc.h"

namespace orv::programs::notes {
namespace {

using inv::DocumentKind;
using inv::testing::tableOf;
using lines::testing::kBox;
using lines::testing::kCharger;
using lines::testing::kNote;
using lines::testing::kPack;
using lines::testing::kService;

TEST(NoteScreenLayout, TheTwoBooksDifferAsTheScreensShowThem) {
  const NoteScreenLayout scr = noteScreenLayout(DocumentKind::SCR);
  const NoteScreenLayout pcr = noteScreenLayout(DocumentKind::PCR);
  EXPECT_EQ(noteHeading(scr, true), "(ADDITION)CREDIT NOTE TO PARTY");
  EXPECT_EQ(noteHeading(pcr, false), "(MODIFICATION)CREDIT NOTE FROM SUPPLIER");
  const struct {
    const char* name;
    std::string scrGot, scrWant, pcrGot, pcrWant;
  } texts[] = {
      {"party caption", scr.partyCaption, "Cr.", pcr.partyCaption, "Dr."},
      {"contra caption", scr.contraCaption, "Dr.", pcr.contraCaption, "Cr."},
      {"first kind", scr.kindCaptions[0], "Sales Return", pcr.kindCaptions[0], "Purchase Ret."},
      {"return list", scr.returnTitle, "Sales Return Credit Notes", pcr.returnTitle, "Purchase Return Credit Notes"},
      {"return discount heading", scr.returnDiscHeading, "Disc.", pcr.returnDiscHeading, "Disct."},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.scrGot, t.scrWant);
    EXPECT_EQ(t.pcrGot, t.pcrWant);
  }
  for (int k = 2; k <= 5; ++k) EXPECT_EQ(scr.kindCaptions[k - 1], pcr.kindCaptions[k - 1]);
  EXPECT_EQ(scr.kindCaptions[4], "Debit Note");
  // SCR asks for an agent and a contra, has the TDS and the sales panel and
  // chooses no kind for a new note; PCR the reference, the purchase panel
  // and a return.
  EXPECT_TRUE(scr.agent && scr.contraRequired && scr.tds && scr.numberRules && !scr.reference);
  EXPECT_FALSE(pcr.agent || pcr.contraRequired || pcr.tds || pcr.numberRules || !pcr.reference);
  EXPECT_EQ(scr.panel, NotePanel::Sales);
  EXPECT_EQ(pcr.panel, NotePanel::Purchase);
  EXPECT_EQ(scr.newKind, 0);
  EXPECT_EQ(pcr.newKind, 1);
  EXPECT_TRUE(scr.escToLess);
  EXPECT_FALSE(pcr.escToLess);
  EXPECT_THROW(noteScreenLayout(DocumentKind::SLI), std::invalid_argument);
}

TEST(NoteLineScreen, EachKindAndTradeOpensItsScreen) {
  const struct {
    DocumentKind book;
    int kind, busstype, bussdiv;
    const char* screen;
  } cases[] = {
      {DocumentKind::SCR, 1, 1, 0, "scrinvshowprdadd"},  {DocumentKind::SCR, 0, 1, 0, "scrinvshowprdadd"},
      {DocumentKind::SCR, 1, 3, 0, "scrinvshowprdaddmd"}, {DocumentKind::SCR, 1, 4, 2, "scrinvshowprdaddauto"},
      {DocumentKind::SCR, 1, 4, 1, "scrinvshowprdadd"},  {DocumentKind::SCR, 2, 4, 2, "scrinvshowprdadd2"},
      {DocumentKind::SCR, 3, 1, 0, "scrinvshowprdadd3"}, {DocumentKind::SCR, 4, 1, 0, "scrinvshowprdadd4new"},
      {DocumentKind::SCR, 5, 3, 0, "scrinvshowprdadd4new"}, {DocumentKind::PCR, 1, 1, 0, "pcrinvshowprdadd"},
      {DocumentKind::PCR, 1, 3, 0, "pcrinvshowprdaddmd"}, {DocumentKind::PCR, 1, 4, 2, "pcrinvshowprdadd"},
      {DocumentKind::PCR, 2, 1, 0, "pcrinvshowprdadd2"}, {DocumentKind::PCR, 3, 1, 0, "pcrinvshowprdadd3"},
      {DocumentKind::PCR, 4, 1, 0, "pcrinvshowprdadd4"}, {DocumentKind::PCR, 5, 1, 0, "pcrinvshowprdadd4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(inv::kindCode(c.book)) + " kind " + std::to_string(c.kind) + " trade " +
                 std::to_string(c.busstype) + "/" + std::to_string(c.bussdiv));
    EXPECT_EQ(noteLineScreen(c.book, c.kind, c.busstype, c.bussdiv), c.screen);
  }
  EXPECT_THROW(noteLineScreen(DocumentKind::SCR, 6, 1, 0), std::invalid_argument);
}

TEST(NoteLines, ALineIsAReturnByItsOwnType) {
  const struct {
    const char* ttype;
    int storedKind;
    bool isReturn;
  } cases[] = {{"R", 1, true}, {"R", 2, true}, {"O", 1, false}, {"O", 0, false}, {"", 1, true},
               {"", 0, true},  {"", 2, false}, {"", 5, false}, {" R ", 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.ttype + "' on kind " + std::to_string(c.storedKind));
    EXPECT_EQ(isReturnLine(c.ttype, c.storedKind), c.isReturn);
  }
  EXPECT_TRUE(sameLineKind(0, 1));
  EXPECT_TRUE(sameLineKind(2, 5));
  EXPECT_FALSE(sameLineKind(1, 2));
  EXPECT_FALSE(sameLineKind(4, 0));
}

// A supplier note of the lines company (PCR kNote, branch 000001) with the
// charger's 10 boxes in stock.
class NoteEntryRules : public lines::testing::LinesCompany {
 protected:
  void SetUp() override {
    LinesCompany::SetUp();
    for (const char* m : {"crdrdealer", "partycrdr"}) add("udata", {{"ucode", "ADMIN"}, {"fcd", m}, {"lv", 1}});
    note = inv::routeDocument(session, DocumentKind::PCR, "");
    party = inv::routeDocument(session, DocumentKind::SCR, "");
    add("mas", {{"code", "V10001"}, {"name", "VIJAY SUPPLIERS"}, {"f_msch", "002"}});
    add("mas", {{"code", "X00001"}, {"name", "CONTRA"}});
    add("mas", {{"code", "R10001"}, {"name", "RAM TRADERS"}, {"f_msch", "001"}});
    setHeader(kNote, {{"crdtype", 1}, {"billamt", 100}, {"slno", 4}, {"bn", "REF1"}, {"drcode", "X00001"}});
    ui.calls.clear();
  }
  void setHeader(const char* unq, const inv::testing::Row& values) {
    engine::Table& h = tableOf(session, "tpurh");
    ASSERT_TRUE(rows::find(h, {{"unq", unq}}, "unq"));
    h.replace(values);
    h.flush();
  }
  // A line of the supplier note as its line screen writes it; a return line
  // takes its stock effect (a negative quantity: the boxes go back).
  std::string line(const char* product, const char* ttype, double qty, double amt) {
    const std::string eunq = "00000000" + std::to_string(++lineNo);
    add("tpurl", {{"unq", kNote},    {"eunq", eunq},   {"f_mbook", "PCR"}, {"f_mprd", product},
                  {"f_mcmpny", "010"}, {"f_mpack", kPack}, {"f_ucmas", kBox}, {"f_mstcat", "T12"},
                  {"ttype", ttype},  {"qty", qty},     {"rate", 10},      {"amt", amt}});
    if (std::string(ttype) == "R") {
      inv::StockFamilyScope family(session, note);
      estkeff(session, eunq, 1);
    }
    return eunq;
  }
  double chargers() { return number("prd", {{"code", kCharger}}, "qty"); }
  std::size_t linesOf(const char* unq) { return noteLineCount(session, note, unq); }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }
  NoteFooter storedFooter() { return loadNote(session, note, kNote).footer; }
  std::string noteAmount() { return Amount::ofStored(text("tpurh", "unq", kNote, "amt")).text(); }

  inv::DocumentContext note, party;
  int lineNo = 0;
};

TEST_F(NoteEntryRules, DelOfEachKindOfLine) {
  const std::string ret = line(kCharger, "R", -2, 20);
  const std::string service = line(kService, "R", -1, 5);
  const std::string money = line(kCharger, "O", 3, 30);
  ASSERT_EQ(chargers(), 8) << "the return took two boxes back to the supplier";
  (void)notecalc(session, note, kNote, storedFooter(), {});
  ASSERT_EQ(noteAmount(), "55.00");
  const auto before = stockState();

  // A money line on a return note: deleted by its key, no stock moves.
  ASSERT_TRUE(deleteNoteLine(session, note, kNote, money, storedFooter(), {}));
  EXPECT_EQ(stockState(), before);
  EXPECT_EQ(linesOf(kNote), 2u);
  EXPECT_EQ(noteAmount(), "25.00") << "the totals ran after the delete";
  // A return line of a service product moved no stock: it goes, nothing moves.
  ASSERT_TRUE(deleteNoteLine(session, note, kNote, service, storedFooter(), {}));
  EXPECT_EQ(stockState(), before);
  EXPECT_EQ(linesOf(kNote), 1u);
  EXPECT_EQ(noteAmount(), "20.00");
  // A return line: its stock comes back, and the totals follow.
  ASSERT_TRUE(deleteNoteLine(session, note, kNote, ret, storedFooter(), {}));
  EXPECT_EQ(chargers(), 10);
  EXPECT_EQ(linesOf(kNote), 0u);
  EXPECT_EQ(noteAmount(), "0.00");
  // A key that is not the note's deletes nothing.
  EXPECT_FALSE(deleteNoteLine(session, note, kNote, "000000077", storedFooter(), {}));
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

TEST_F(NoteEntryRules, DelNeedsTheDeleteRight) {
  const std::string money = line(kCharger, "O", 3, 30);
  engine::Table& rights = tableOf(session, "udata");
  for (rights.goTop(); !rights.eof(); rights.skip())
    if (rights.trimmed("fcd") == "partycrdr") rights.replace("lv", engine::Value(5.0));  // view only
  rights.flush();
  EXPECT_FALSE(deleteNoteLine(session, note, kNote, money, storedFooter(), {}));
  EXPECT_EQ(linesOf(kNote), 1u);
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
}

TEST_F(NoteEntryRules, TheTypeMayNotCrossBetweenReturnAndMoneyWhileLinesExist) {
  NoteEntry e;
  e.date = "20240607";
  e.party = "V10001";
  e.contra = "X00001";
  e.slno = 4;
  e.reference = "REF1";
  e.billamt = Amount::rupees(100);
  const struct {
    const char* name;
    int stored, chosen;
    bool withLine, saved;
  } cases[] = {
      {"return to discount with a line", 1, 2, true, false},
      {"discount to return with a line", 2, 1, true, false},
      {"none chosen (a return) from debit note with a line", 5, 0, true, false},
      {"discount to rate difference with a line", 2, 3, true, true},
      {"other to debit note with a line", 4, 5, true, true},
      {"return to discount without lines", 1, 2, false, true},
      {"return stored as 0 to return", 0, 1, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Table& l = tableOf(session, "tpurl");
    for (l.goTop(); !l.eof(); l.skip()) l.deleteRecord();
    l.flush();
    if (c.withLine) line(kCharger, c.stored <= 1 ? "R" : "O", c.stored <= 1 ? -1 : 1, 10);
    setHeader(kNote, {{"crdtype", c.stored}});
    ui.calls.clear();
    e.crdtype = c.chosen;
    const NoteSaveResult r = saveNote(session, note, kNote, e);
    EXPECT_EQ(r.saved(), c.saved);
    const double kind = number("tpurh", {{"unq", kNote}}, "crdtype");
    if (c.saved) {
      EXPECT_EQ(kind, c.chosen == 0 ? 1 : c.chosen);
      EXPECT_TRUE(messages().empty());
    } else {
      EXPECT_EQ(r.outcome, NoteSaveOutcome::KindChange);
      EXPECT_EQ(r.focus, "type");
      EXPECT_EQ(kind, c.stored) << "nothing written";
      EXPECT_EQ(messages(), std::vector<std::string>{kKindChangeRefusal});
    }
  }
}

TEST_F(NoteEntryRules, ExitRemovesANoteLeftWithoutLinesWithEverythingOnIt) {
  // The note as the first Save and a totals run leave it: posted rows, an
  // outstanding row and a summary row, but its line screen left empty.
  const std::string key = noteLedgerKey(DocumentKind::PCR, kNote);
  add("lgr", {{"unq", key}, {"f_mas", "V10001"}, {"amt", -100}, {"cd", "D"}});
  add("lgr", {{"unq", key}, {"f_mas", "X00001"}, {"amt", 100}, {"cd", "C"}});
  add("olgr", {{"unq", key}, {"f_mas", "V10001"}, {"amt", -100}});
  add("tpurh2", {{"unq", kNote}, {"f_mstcat", "T12"}, {"tpur", 100}});
  add("lgr", {{"unq", "P02" + std::string(lines::testing::kPurchase)}, {"f_mas", "V10001"}, {"amt", 50}});
  const auto count = [&](const char* alias, const std::string& unq) {
    return inv::testing::rowsWhere(session, alias, "unq", unq, {"unq"}).size();
  };
  EXPECT_FALSE(exitNote(session, note, kNote, true)) << "while adding nothing was saved";
  EXPECT_EQ(count("tpurh", kNote), 1u);
  line(kCharger, "O", 1, 10);
  EXPECT_FALSE(exitNote(session, note, kNote, false)) << "a note with a line stays";
  EXPECT_EQ(count("tpurh", kNote), 1u);
  engine::Table& l = tableOf(session, "tpurl");
  for (l.goTop(); !l.eof(); l.skip()) l.deleteRecord();
  l.flush();
  ASSERT_TRUE(exitNote(session, note, kNote, false));
  EXPECT_EQ(count("tpurh", kNote), 0u);
  EXPECT_EQ(count("lgr", key), 0u);
  EXPECT_EQ(count("olgr", key), 0u);
  EXPECT_EQ(count("tpurh2", kNote), 0u);
  EXPECT_EQ(count("lgr", "P02" + std::string(lines::testing::kPurchase)), 1u) << "another document's rows stay";
  EXPECT_FALSE(exitNote(session, note, "", false)) << "a blank key deletes nothing";
}

TEST_F(NoteEntryRules, DeletingAWholeNoteReversesItsReturnLinesOnly) {
  // A discount line of three boxes on a money note: deleting the note moves
  // no stock (it once took 10 to 7).
  setHeader(kNote, {{"crdtype", 2}});
  line(kCharger, "O", 3, 30);
  const auto before = stockState();
  ASSERT_EQ(inv::deleteDocument(session, note, kNote), inv::DeleteResult::Deleted);
  EXPECT_EQ(stockState(), before);
  EXPECT_EQ(chargers(), 10);
  // A return note of two boxes: its boxes come back.
  add("tpurh", {{"unq", "000004"}, {"f_mbook", "PCR"}, {"date", "20240607"}, {"f_mbrnch", "000001"},
                {"f_mas", "V10001"}, {"crdtype", 0}});
  const std::string eunq = "000000090";
  add("tpurl", {{"unq", "000004"}, {"eunq", eunq}, {"f_mbook", "PCR"}, {"f_mprd", kCharger}, {"f_mcmpny", "010"},
                {"f_mpack", kPack}, {"f_ucmas", kBox}, {"qty", -2}, {"amt", 20}});
  {
    inv::StockFamilyScope family(session, note);
    estkeff(session, eunq, 1);
  }
  ASSERT_EQ(chargers(), 8);
  ASSERT_EQ(inv::deleteDocument(session, note, "000004"), inv::DeleteResult::Deleted);
  EXPECT_EQ(chargers(), 10) << "a line without a type on a kind-0 note is a return";
}

TEST_F(NoteEntryRules, OnlyANoteOfTheWorkingBranchOpens) {
  add("tpurh", {{"unq", "000005"}, {"f_mbook", "PCR"}, {"date", "20240607"}, {"f_mbrnch", "000002"},
                {"f_mas", "V10001"}});
  EXPECT_EQ(noteInBranch(session, note, kNote), kNote);
  EXPECT_EQ(noteInBranch(session, note, " 000003 "), kNote);
  EXPECT_EQ(noteInBranch(session, note, "000005"), "") << "another branch";
  EXPECT_EQ(noteInBranch(session, note, ""), "") << "a blank key";
  EXPECT_EQ(noteInBranch(session, note, lines::testing::kPurchase), "") << "a purchase bill is no note";
  EXPECT_EQ(noteInBranch(session, party, kNote), "") << "the other book's family";
}

}  // namespace
}  // namespace orv::programs::notes

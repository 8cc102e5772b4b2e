// Recreate Ledger on the demo company: a rebuild after the saves gives back
// the rows they wrote, repairs rows that drifted, keeps the rows of sources
// it does not recreate, refuses while another seat holds a table, and a run
// killed at any step never leaves a document without its rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/path.h"
#include "engine/table.h"
#include "engine/test_hooks.h"
#include "engine/workspace.h"
#include "lib/amount.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/journal/demo_journal.h"
#include "programs/journal/journal_plan.h"
#include "programs/inv/document_context.h"
#include "programs/notes/note_save.h"
#include "programs/posting/ledger_rebuild.h"
#include "programs/posting/posting_keys.h"
#include "programs/vouchers/demo_vouchers.h"
#include "programs/vouchers/voucher_save.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace orv::programs::posting::testing {
namespace {

namespace fs = std::filesystem;
using engine::Table;
using engine::Value;
using Rows = std::multiset<std::string>;

// Every visible row of a table as one text of its fields (the running
// balance `bal` aside), as a set: the rebuild may write rows in another order.
Rows rowsOf(Table& t) {
  Rows out;
  const std::string order = t.order();
  const std::uint32_t at = t.recno();
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip()) {
    std::string row;
    for (const engine::Field& f : t.fields())
      if (f.name != "bal" && f.name != "BAL") row += t.text(f.name) + "|";
    out.insert(row);
  }
  t.setOrder(order);
  if (at != 0) t.go(at);
  return out;
}

std::string differences(const Rows& before, const Rows& after) {
  std::string out;
  int shown = 0;
  for (const std::string& r : before)
    if (after.count(r) < before.count(r) && shown++ < 5) out += "\n  lost:    " + r;
  for (const std::string& r : after)
    if (before.count(r) < after.count(r) && shown++ < 10) out += "\n  gained:  " + r;
  return out;
}

class LedgerRebuild : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    demo_ = new orv::testing::TempDir("orv_rebuild_demo");
    const std::string dir = demo_->str();
    data::buildDemo(dir);
    (void)accounts::postDemoDocuments(dir);
    (void)accounts::postDemoOpenings(dir);
    (void)vouchers::postDemoVouchers(dir);
    (void)journal::postDemoJournal(dir);
  }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }
  void SetUp() override {
    fs::copy(demo_->dir, tmp_.dir / "demo", fs::copy_options::recursive);
    open();
  }
  void TearDown() override { session.workspace().closeAll(); }

  std::string dir() const { return (tmp_.dir / "demo").string(); }
  void open() {
    session.workspace().closeAll();
    g_ = &accounts::openDemoCompany(session, dir());
  }
  Table& table(const char* alias) { return *session.workspace().byAlias(alias); }
  struct Snapshot {
    Rows ledger, bills, cash;
  };
  Snapshot snapshot() { return {rowsOf(table("lgr")), rowsOf(table("olgr")), rowsOf(table("tcbl"))}; }
  void expectSame(const Snapshot& before) {
    const Snapshot after = snapshot();
    EXPECT_TRUE(before.ledger == after.ledger) << "zlgr" << differences(before.ledger, after.ledger);
    EXPECT_TRUE(before.bills == after.bills) << "olgr" << differences(before.bills, after.bills);
    EXPECT_TRUE(before.cash == after.cash) << "tcbl" << differences(before.cash, after.cash);
  }
  // The ledger rows of `key` (unq, trimmed on the right) in record order.
  std::vector<std::pair<std::string, std::string>> ledgerOf(const std::string& key) {
    std::vector<std::pair<std::string, std::string>> out;
    Table& t = table("lgr");
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (engine::trimRight(t.text("unq")) == engine::trimRight(key))
        out.push_back({t.trimmed("f_mas"), Amount::ofStored(t.text("amt")).text()});
    return out;
  }
  RebuildResult rebuild() {
    ui.calls.clear();
    RebuildResult r = recreateLedger(session, "reclgr");
    return r;
  }
  // Every sales and purchase document's key, with the count of its rows.
  std::map<std::string, int> documentRows() {
    std::map<std::string, int> keys;
    for (const char* alias : {"twslh", "tpurh"}) {
      Table& h = table(alias);
      h.setOrder("");
      for (h.goTop(); !h.eof(); h.skip()) {
        const std::string book = h.trimmed("f_mbook");
        if (book.empty() || book[0] == 'O' || book == "STI" || book == "SRI") continue;
        keys[documentKey(book, h.trimmed("unq"))] = 0;
      }
    }
    Table& lgr = table("lgr");
    lgr.setOrder("");
    for (lgr.goTop(); !lgr.eof(); lgr.skip()) {
      auto it = keys.find(lgr.text("unq"));
      if (it != keys.end()) ++it->second;
    }
    return keys;
  }

  static orv::testing::TempDir* demo_;
  orv::testing::TempDir tmp_{"orv_rebuild"};
  ScriptedUi ui;
  Session session{ui};
  data::CompanyGlobals* g_ = nullptr;
};
orv::testing::TempDir* LedgerRebuild::demo_ = nullptr;

TEST_F(LedgerRebuild, GivesBackTheRowsTheSavesWrote) {
  const Snapshot before = snapshot();
  ASSERT_GT(before.ledger.size(), 50u);
  const RebuildResult r = rebuild();
  ASSERT_TRUE(r.done) << r.refusal;
  EXPECT_EQ(r.counts.refused, 0) << r.counts.firstRefusal;
  EXPECT_GT(r.counts.vouchers, 0);
  EXPECT_GT(r.counts.journals, 0);
  EXPECT_GT(r.counts.documents, 0);
  EXPECT_GT(r.counts.ledgerWritten, 0);
  EXPECT_EQ(r.counts.ledgerWritten, r.counts.ledgerRemoved);
  expectSame(before);
  // The new ledger's tags find its rows: every key's rows by a seek on
  // `unq` are those a walk in record order finds.
  {
    Table& lgr = table("lgr");
    std::map<std::string, std::size_t> walked;
    lgr.setOrder("");
    for (lgr.goTop(); !lgr.eof(); lgr.skip()) ++walked[lgr.text("unq")];
    lgr.setOrder("unq");
    for (const auto& [key, n] : walked) EXPECT_EQ(lgr.keyCount(key), n) << key;
    EXPECT_TRUE(fs::exists(engine::companionPath(lgr.path(), ".cdx")));
  }
  // The tables are shared again, tags and all: a second rebuild finds them
  // and changes nothing either.
  ASSERT_TRUE(rebuild().done);
  expectSame(before);
}

TEST_F(LedgerRebuild, RepairsRowsThatDriftedFromTheirSources) {
  const Snapshot before = snapshot();
  Table& lgr = table("lgr");
  // Change one row of each kind of source and lose another.
  int changed = 0;
  std::set<char> kinds;
  lgr.setOrder("");
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) {
    const char k = lgr.text("unq")[0];
    if (kinds.count(k)) continue;
    kinds.insert(k);
    if (changed % 2 == 0) lgr.replace("amt", Value(std::string("1.23")));
    else lgr.deleteRecord();
    ++changed;
  }
  ASSERT_GE(kinds.count('S') + kinds.count('P') + kinds.count('C') + kinds.count('J'), 3u);
  lgr.flush();
  ASSERT_FALSE(rowsOf(lgr) == before.ledger);
  ASSERT_TRUE(rebuild().done);
  expectSame(before);
}

TEST_F(LedgerRebuild, KeepsTheRowsOfSourcesItDoesNotRecreate) {
  Table& lgr = table("lgr");
  const std::string date = g_->dtbegfyr;
  struct Row {
    const char* unq;
    const char* pstunq;
  };
  // A staff advance and a share document of the year before (a row of
  // another source dated in the year goes with the wipe).
  struct Dated : Row {
    std::string date;
  };
  const std::string before = Date::fromStored(date).addDays(-1).stored();
  const Dated rows[] = {{{"C01 77777", "SAL000001"}, before}, {{"D01000001", ""}, before}};
  for (const Dated& r : rows)
    lgr.appendRecord({{"unq", Value(r.unq)}, {"date", Value(r.date)}, {"f_mas", Value("S00001")},
                      {"amt", Value(std::string("-10.00"))}, {"cd", Value("D")}, {"pstunq", Value(r.pstunq)}});
  Table& tcbl = table("tcbl");
  tcbl.appendRecord({{"unq", Value("   PRC")}, {"f_mbook", Value("C01")}, {"f_mas", Value("S00001")},
                     {"date", Value(date)}, {"amt", Value(std::string("5.00"))}, {"cd", Value("C")}});
  tcbl.appendRecord({{"unq", Value(" 77777")}, {"f_mbook", Value("C01")}, {"f_mas", Value("S00001")},
                     {"date", Value(before)}, {"amt", Value(std::string("10.00"))}, {"cd", Value("C")},
                     {"pstunq", Value("SAL000001")}});
  lgr.flush();
  tcbl.flush();
  const Snapshot kept = snapshot();
  // Cover notes, registrations and the staff's advances and expenses are
  // planned again: a row of a note, a registration, a sheet or a voucher
  // of the year that is not there goes with the wipe.
  for (const auto& [unq, pstunq] : std::vector<std::pair<const char*, const char*>>{
           {"INS000001", ""}, {"RTR000001", ""}, {"C01777778", "SAL000002"}, {"  EXP", "EXP000003"}})
    lgr.appendRecord({{"unq", Value(unq)}, {"date", Value(date)}, {"f_mas", Value("S00001")},
                      {"amt", Value(std::string("-10.00"))}, {"cd", Value("D")}, {"pstunq", Value(pstunq)}});
  tcbl.appendRecord({{"unq", Value("777778")}, {"f_mbook", Value("C01")}, {"f_mas", Value("S00001")},
                     {"date", Value(date)}, {"amt", Value(std::string("-10.00"))}, {"cd", Value("D")},
                     {"pstunq", Value("SAL000002")}});
  lgr.flush();
  tcbl.flush();
  const RebuildResult r = rebuild();
  ASSERT_TRUE(r.done);
  expectSame(kept);
  EXPECT_EQ(r.counts.keptRegistrations, 0);
  EXPECT_EQ(r.counts.keptCoverNotes, 0);
  EXPECT_EQ(r.counts.keptStaff, 1);
  EXPECT_GE(r.counts.keptOther, 1);
  EXPECT_EQ(r.counts.keptCashRows, 1);
  EXPECT_NE(r.note.find("1 of staff advances and expenses"), std::string::npos) << r.note;
}

// Rows whose source is gone go with the wipe: a cash, bank or journal key
// (whatever its date) and every row dated in the year come back only as a
// planner writes them again.
TEST_F(LedgerRebuild, WipesTheRowsOfSourcesThatNoLongerExist) {
  const Snapshot clean = snapshot();
  auto total = [this] {
    Amount sum;
    Table& lgr = table("lgr");
    lgr.setOrder("");
    for (lgr.goTop(); !lgr.eof(); lgr.skip()) sum = sum + Amount::ofStored(lgr.text("amt"));
    return sum;
  };
  const Amount cleanTotal = total();
  // A voucher deleted from the cash book, a journal voucher deleted, and
  // rows of no source: an orphan voucher key of the year before and a
  // document key dated in the year.
  Table& tcbl = table("tcbl");
  std::string voucher;
  tcbl.setOrder("");
  for (tcbl.goTop(); !tcbl.eof() && voucher.empty(); tcbl.skip()) {
    const std::string unq = tcbl.text("unq");
    if (!tcbl.trimmed("pstunq").empty() || unq[0] == ' ' || tcbl.trimmed("f_mas").ends_with("BBB")) continue;
    voucher = documentKey(tcbl.trimmed("f_mbook"), tcbl.trimmed("unq"));
    tcbl.deleteRecord();
  }
  tcbl.flush();
  Table& tjll = table("tjll");
  tjll.setOrder("");
  tjll.goTop();
  ASSERT_FALSE(tjll.eof());
  const std::string journalKey = tjll.trimmed("unq");
  for (tjll.goTop(); !tjll.eof(); tjll.skip())
    if (tjll.trimmed("unq") == journalKey) tjll.deleteRecord();
  tjll.flush();
  ASSERT_FALSE(voucher.empty());
  ASSERT_FALSE(ledgerOf(voucher).empty());
  Amount voucherRows;
  for (const auto& [account, amt] : ledgerOf(voucher)) voucherRows = voucherRows + Amount::ofStored(amt);
  Table& lgr = table("lgr");
  const std::string lastYear = Date::fromStored(g_->dtbegfyr).addDays(-10).stored();
  lgr.appendRecord({{"unq", Value("C01999999")}, {"date", Value(lastYear)}, {"f_mas", Value("S00001")},
                    {"amt", Value(std::string("-15777.00"))}, {"cd", Value("D")}});
  lgr.appendRecord({{"unq", Value("S01999999")}, {"date", Value(g_->dtbegfyr)}, {"f_mas", Value("S00001")},
                    {"amt", Value(std::string("400.00"))}, {"cd", Value("C")}});
  lgr.flush();
  const std::size_t journalRows = ledgerOf(journal::journalLedgerKey(journalKey)).size();
  ASSERT_GT(journalRows, 0u);
  ASSERT_NE(total(), cleanTotal - voucherRows);

  const RebuildResult r = rebuild();
  ASSERT_TRUE(r.done) << r.refusal;
  for (const std::string& key : {voucher, journal::journalLedgerKey(journalKey), std::string("C01999999"),
                                 std::string("S01999999")})
    EXPECT_TRUE(ledgerOf(key).empty()) << key;
  // The trial balance balances again: what is left is what the sources post
  // (the deleted voucher's other side went with its cash book row).
  EXPECT_EQ(total(), cleanTotal - voucherRows) << total().text();
  // Only those rows went: the rest is the ledger as the saves wrote it.
  EXPECT_LT(rowsOf(table("lgr")).size(), clean.ledger.size());
}

TEST_F(LedgerRebuild, RefusesNamingTheTableAnotherSeatHolds) {
  const Snapshot before = snapshot();
  Table& lgr = table("lgr");
  lgr.setOrder("");
  lgr.goTop();
  lgr.replace("amt", Value(std::string("1.23")));  // a drift a rebuild would mend
  lgr.flush();
  const Rows drifted = rowsOf(lgr);
  for (const char* alias : {"tcbl", "twslh", "mas"}) {
    SCOPED_TRACE(alias);
    const std::string file = table(alias).path();
    auto other = Table::open(file);  // another seat's work area on it
    const RebuildResult r = rebuild();
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.busyTable, file);
    const auto shown = ui.callsOf(ScriptedUi::Kind::Message);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(file + " is in use"), std::string::npos) << shown[0].text;
    EXPECT_TRUE(rowsOf(table("lgr")) == drifted);  // nothing changed, work areas usable
  }
  ASSERT_TRUE(rebuild().done);
  expectSame(before);
}

// Kills the rebuild at each of its steps; the next open finds every
// document with its rows, and a second run ends as one uninterrupted run.
TEST_F(LedgerRebuild, AKilledRunNeverLeavesADocumentWithoutItsRows) {
  const Snapshot expected = snapshot();
  const std::map<std::string, int> rowsBefore = documentRows();
  ASSERT_GT(rowsBefore.size(), 3u);
  struct Step {
    const char* step;
    int nth;
  };
  const Step steps[] = {{"rebuild:staged", 1}, {"rebuild:noted", 1}, {"rebuild:renamed", 1},
                        {"rebuild:renamed", 2}, {"rebuild:renamed", 3}};
  // Drift for the run to mend: a voucher's row and a document's row.
  Table& lgr = table("lgr");
  int drifted = 0;
  bool voucher = false, document = false;
  lgr.setOrder("");
  for (lgr.goTop(); !lgr.eof() && drifted < 2; lgr.skip()) {
    const std::string unq = lgr.text("unq");
    bool* kind = nullptr;
    if (!voucher && unq.rfind("C01", 0) == 0 && unq[3] != ' ') kind = &voucher;
    else if (!document && unq.rfind("S01", 0) == 0) kind = &document;
    if (kind == nullptr) continue;
    lgr.replace("amt", Value(std::string("1.23")));
    *kind = true;
    ++drifted;
  }
  ASSERT_EQ(drifted, 2);
  lgr.flush();
  const std::string copy = (tmp_.dir / "before").string();
  session.workspace().closeAll();
  fs::copy(dir(), copy, fs::copy_options::recursive);
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.step) + " #" + std::to_string(s.nth));
    session.workspace().closeAll();
    fs::remove_all(dir());
    fs::copy(copy, dir(), fs::copy_options::recursive);
    const int status = orv::testing::runChild([&] {
      ScriptedUi childUi;
      Session child{childUi};
      accounts::openDemoCompany(child, dir());
      engine::setCrashStep(s.step, s.nth);
      (void)recreateLedger(child, "reclgr");
      engine::setCrashStep(nullptr);
    });
    open();
    for (const auto& [key, count] : documentRows())
      EXPECT_EQ(count, rowsBefore.at(key)) << key;
    ASSERT_TRUE(rebuild().done);
    expectSame(expected);
    EXPECT_TRUE(orv::testing::killedBySigkill(status)) << status;
  }
}

// What a run killed before or after its note leaves, the next opening
// finishes or removes before any seat writes: no note, no staging file and
// no temporary copy stays, and the ledger is whole.
TEST_F(LedgerRebuild, TheNextOpeningFinishesOrUndoesAKilledRun) {
  const Snapshot expected = snapshot();
  const std::string lgrPath = table("lgr").path();
  const fs::path data = fs::path(lgrPath).parent_path();
  auto leftovers = [&] {
    std::vector<std::string> out;
    for (const fs::directory_entry& e : fs::directory_iterator(data)) {
      const std::string name = e.path().filename().string();
      if (name.find("_RB.") != std::string::npos || name.find(".new.") != std::string::npos ||
          name.rfind("RECLGR", 0) == 0)
        out.push_back(name);
    }
    return out;
  };
  for (const char* step : {"rebuild:staged", "rebuild:noted"}) {
    SCOPED_TRACE(step);
    session.workspace().closeAll();
    // A temporary copy a dead seat left beside the ledger, as well.
    { std::ofstream(lgrPath + ".new.Ab12Cd") << "partial"; }
    const int status = orv::testing::runChild([&] {
      ScriptedUi childUi;
      Session child{childUi};
      accounts::openDemoCompany(child, dir());
      engine::setCrashStep(step, 1);
      (void)recreateLedger(child, "reclgr");
      engine::setCrashStep(nullptr);
    });
    EXPECT_TRUE(orv::testing::killedBySigkill(status)) << status;
    EXPECT_FALSE(leftovers().empty());
    open();
    EXPECT_TRUE(leftovers().empty()) << ::testing::PrintToString(leftovers());
    expectSame(expected);
  }
}

// A pending note acts only on the tables of its own folder, named as the
// rebuild names them; any other line changes nothing and is reported.
TEST_F(LedgerRebuild, APendingNoteNamesOnlyTheTablesOfItsOwnFolder) {
  const fs::path folder = fs::path(table("lgr").path()).parent_path();
  session.workspace().closeAll();
  const fs::path outside = tmp_.dir / "outside.DBF";
  auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p) << text; };
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  write(outside, "KEEP");
  write(tmp_.dir / "outside_RB.DBF", "EVIL");
  write(folder / "LINKED_RB.DBF", "EVIL");
  fs::create_symlink(outside, folder / "LINKED.DBF");
  write(folder / "OTHER.DBF", "KEEP");
  write(folder / "ELSE_RB.DBF", "EVIL");
  const std::vector<std::string> bad = {
      "../outside_RB.DBF\t../outside.DBF",
      (tmp_.dir / "outside_RB.DBF").string() + "\t" + outside.string(),
      "LINKED_RB.DBF\tLINKED.DBF",
      "ELSE_RB.DBF\tOTHER.DBF",
      "no tab at all",
  };
  {
    std::ofstream note(folder / "RECLGR.PND");
    for (const std::string& line : bad) note << line << '\n';
  }
  ui.calls.clear();
  open();
  EXPECT_EQ(read(outside), "KEEP");
  EXPECT_EQ(read(folder / "OTHER.DBF"), "KEEP");
  EXPECT_TRUE(fs::is_symlink(folder / "LINKED.DBF"));
  EXPECT_EQ(read(folder / "LINKED.DBF"), "KEEP");
  const auto shown = ui.callsOf(ScriptedUi::Kind::Message);
  ASSERT_EQ(shown.size(), 1u);
  for (const std::string& line : bad) EXPECT_NE(shown[0].text.find(line), std::string::npos) << line;
  ASSERT_TRUE(rebuild().done);
  EXPECT_EQ(read(outside), "KEEP");
}

// A money note saved without lines has no rows from its save; the rebuild
// gives it none either (no contra row of 0.00).
TEST_F(LedgerRebuild, AMoneyNoteWithoutLinesGetsNoRows) {
  Table& h = table("twslh");
  std::string party, agent, contra;
  h.setOrder("");
  for (h.goTop(); !h.eof() && party.empty(); h.skip())
    if (h.trimmed("f_mbook") == "SCR") party = h.trimmed("f_mas"), agent = h.trimmed("f_magt"), contra = h.trimmed("drcode");
  ASSERT_FALSE(party.empty()) << "the demo has no party note";
  if (contra.empty()) contra = g_->cddisc;
  notes::NoteEntry e;
  e.date = g_->dtendfyr;  // after every note, so the number is no back date
  e.party = party;
  e.agent = agent;
  e.contra = contra;
  e.crdtype = 2;
  e.number = 9999;
  const inv::DocumentContext ctx = inv::routeDocument(session, inv::DocumentKind::SCR, "");
  const notes::NoteSaveResult saved = notes::saveNote(session, ctx, "", e);
  std::vector<std::string> shown;
  for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) shown.push_back(c.text);
  ASSERT_TRUE(saved.saved()) << ::testing::PrintToString(shown);
  const std::string key = documentKey("SCR", saved.unq);
  ASSERT_TRUE(ledgerOf(key).empty()) << "the save wrote rows";
  ASSERT_TRUE(rebuild().done);
  EXPECT_TRUE(ledgerOf(key).empty()) << ::testing::PrintToString(ledgerOf(key));
}

TEST_F(LedgerRebuild, NeedsTheFullRightOnItsMenuId) {
  const Snapshot before = snapshot();
  Table& lgr = table("lgr");
  lgr.setOrder("");
  lgr.goTop();
  lgr.replace("amt", Value(std::string("1.23")));  // a drift a rebuild would mend
  lgr.flush();
  const Rows drifted = rowsOf(lgr);
  g_->usercd = "NOBODY";
  const RebuildResult r = rebuild();
  EXPECT_FALSE(r.done);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).at(0).text, "You are not authorized");
  EXPECT_TRUE(rowsOf(table("lgr")) == drifted);
  open();
  ASSERT_TRUE(rebuild().done);
  expectSame(before);
}

TEST_F(LedgerRebuild, CashAndBankRowsFollowTheSettings) {
  // A receipt of 1000.00 with a discount of 50.00, and one carrying
  // interest of 20.00, saved into the cash book as the voucher save stores
  // them; dated a day before the year, so the wipe by date would miss it.
  const std::string party = "S00001";
  std::string discount = g_->cddisc, interest = g_->cdintr;
  ASSERT_FALSE(discount.empty());
  const std::string before = "20000101";
  Table& tcbl = table("tcbl");
  tcbl.appendRecord({{"unq", Value("900001")}, {"f_mbook", Value("C01")}, {"f_mas", Value(party)},
                     {"date", Value(before)}, {"vn", Value(7.0)}, {"cd", Value("C")},
                     {"amt", Value(std::string("1000.00"))}, {"disc", Value(std::string("50.00"))},
                     {"discac", Value(discount)}, {"desa", Value("Rec.7")}, {"f_mbrnch", Value("000000")}});
  tcbl.appendRecord({{"unq", Value("900002")}, {"f_mbook", Value("C01")}, {"f_mas", Value(party)},
                     {"date", Value(g_->dtbegfyr)}, {"vn", Value(8.0)}, {"cd", Value("C")},
                     {"amt", Value(std::string("1000.00"))}, {"intrs", Value(std::string("20.00"))},
                     {"desa", Value("Rec.8")}, {"f_mbrnch", Value("000000")}});
  tcbl.flush();
  using R = std::vector<std::pair<std::string, std::string>>;
  ASSERT_TRUE(rebuild().done);
  EXPECT_EQ(ledgerOf("C01900001"), (R{{party, "1000.00"}, {party, "50.00"}, {discount, "-50.00"}}));
  interest = g_->cdintr;
  if (interest.empty()) GTEST_SKIP() << "the demo has no interest account";
  EXPECT_EQ(ledgerOf("C01900002"), (R{{party, "1000.00"}, {party, "-20.00"}, {interest, "20.00"}}));
  g_->INT_LESPST = true;
  ASSERT_TRUE(rebuild().done);
  EXPECT_EQ(ledgerOf("C01900002"), (R{{party, "980.00"}, {interest, "20.00"}}));
}

// Vouchers saved through the voucher save, one of them under DISCINCBJ with a
// discount account of its own: the rebuild writes back the rows each save
// wrote, that discount on its own account, and the discount, interest, TDS
// and commission accounts' rows name the party.
TEST_F(LedgerRebuild, VouchersWithTheirOwnAccountsRebuildToTheRowsTheirSavesWrote) {
  const std::string party = "M00001", freight = "F00001";
  ASSERT_NE(freight, g_->cddisc);
  std::string partyName;
  {
    Table& mas = table("mas");
    for (mas.goTop(); !mas.eof(); mas.skip())
      if (mas.trimmed("code") == party) partyName = mas.trimmed("name");
  }
  ASSERT_FALSE(partyName.empty());
  struct Case {
    const char* name;
    bool ownDiscountAccount;  // DISCINCBJ on, the voucher's discount account the freight account
    const char* discount;
    const char* interest;
    const char* tds;
    std::string discountTo;  // the account the discount goes to
  };
  const Case cases[] = {
      {"a discount of the voucher's own account, with TDS", true, "50.00", "0", "10.00", freight},
      {"the company's discount account, with interest", false, "25.00", "20.00", "0", g_->cddisc},
  };
  int day = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_->DISCINCBJ = c.ownDiscountAccount;
    vouchers::VoucherInput in;
    in.book = "C01";
    in.receipt = true;
    in.date = Date::fromStored(g_->dtbegfyr).addDays(++day).stored();
    in.branch = "000000";
    in.account.code = party;
    in.amount = *Amount::parse("1000.00");
    in.discount = *Amount::parse(c.discount);
    in.interest = *Amount::parse(c.interest);
    in.tds = *Amount::parse(c.tds);
    in.tdsAccount.code = g_->tdsac1;
    in.discountAccount.code = freight;
    in.narration[0] = "Rec." + std::to_string(day);
    const vouchers::VoucherSave saved = vouchers::saveVoucher(session, in, vouchers::voucherMenuId(in.book));
    ASSERT_TRUE(saved.saved()) << saved.refusal;
    const Snapshot before = snapshot();
    ASSERT_TRUE(rebuild().done);
    expectSame(before);
    Table& lgr = table("lgr");
    lgr.setOrder("");
    int accountRows = 0;
    for (lgr.goTop(); !lgr.eof(); lgr.skip()) {
      if (engine::trimRight(lgr.text("unq")) != saved.key || lgr.trimmed("f_mas") == party) continue;
      if (lgr.trimmed("f_mas") == "C01BBB") continue;
      ++accountRows;
      EXPECT_EQ(lgr.trimmed("desa"), partyName) << lgr.trimmed("f_mas");
      if (lgr.trimmed("f_mas") == c.discountTo) {
        EXPECT_EQ(Amount::ofStored(lgr.text("amt")), -*Amount::parse(c.discount)); }
    }
    EXPECT_EQ(accountRows, 2) << "the discount's and the interest's or the TDS's";
  }
}

}  // namespace
}  // namespace orv::programs::posting::testing

namespace orv::programs::posting::testing {
namespace {

// Rows of `t` whose `field` (trimmed on the right) is `value`.
int countWhere(Table& t, const char* field, const std::string& value) {
  int n = 0;
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip())
    if (engine::trimRight(t.text(field)) == engine::trimRight(value)) ++n;
  return n;
}

// The first header of `alias` that `pick` takes; its record number.
std::uint32_t firstWhere(Table& t, const std::function<bool(Table&)>& pick) {
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip())
    if (pick(t)) return t.recno();
  return 0;
}

TEST_F(LedgerRebuild, DocumentsFollowTheirDatesAmountsSettingsAndParties) {
  Table& twslh = table("twslh");
  Table& tpurh = table("tpurh");
  Table& lgr = table("lgr");
  Table& olgr = table("olgr");
  auto credit = [](Table& t) { return t.trimmed("f_mbook") == "S01" && t.number("cscr") != 2; };

  // An invoice dated after the year keeps its rows as they are, drifted or not.
  const std::uint32_t late = firstWhere(twslh, credit);
  ASSERT_NE(late, 0u);
  twslh.go(late);
  const std::string lateKey = documentKey("S01", twslh.trimmed("unq"));
  twslh.replace("date", Value(std::string("20991231")));
  ASSERT_GT(countWhere(lgr, "unq", lateKey), 0);
  lgr.setOrder("");
  for (lgr.goTop(); !lgr.eof(); lgr.skip())
    if (engine::trimRight(lgr.text("unq")) == lateKey) lgr.replace("amt", Value(std::string("1.23")));
  // A purchase whose bill amount is zero loses its rows.
  const std::uint32_t zero = firstWhere(tpurh, [](Table& t) { return t.trimmed("f_mbook").rfind("P0", 0) == 0 && t.number("billamt") != 0; });
  ASSERT_NE(zero, 0u);
  tpurh.go(zero);
  const std::string zeroKey = documentKey(tpurh.trimmed("f_mbook"), tpurh.trimmed("unq"));
  tpurh.replace("billamt", Value(0.0));
  ASSERT_GT(countWhere(lgr, "unq", zeroKey), 0);
  // A party made bill-wise gets bill rows for its earlier invoices.
  std::string party;
  std::vector<std::string> itsInvoices;
  {
    Table& mas = table("mas");
    twslh.setOrder("");
    for (twslh.goTop(); !twslh.eof() && party.empty(); twslh.skip()) {
      if (!credit(twslh) || twslh.recno() == late) continue;
      mas.setOrder("");
      for (mas.goTop(); !mas.eof(); mas.skip())
        if (mas.trimmed("code") == twslh.trimmed("f_mas") && !mas.logical("outvw")) {
          party = mas.trimmed("code");
          mas.replace("outvw", Value(true));
          break;
        }
    }
    ASSERT_FALSE(party.empty());
    twslh.setOrder("");
    for (twslh.goTop(); !twslh.eof(); twslh.skip())
      if (credit(twslh) && twslh.trimmed("f_mas") == party && twslh.recno() != late)
        itsInvoices.push_back(documentKey("S01", twslh.trimmed("unq")));
    for (const std::string& k : itsInvoices) ASSERT_EQ(countWhere(olgr, "unq", k), 0) << k;
  }
  // On-road charges on an invoice of another branch than the working one.
  twslh.go(firstWhere(twslh, credit) == late ? late + 1 : firstWhere(twslh, credit));
  const std::string charged = registrationChargeKey(twslh.trimmed("unq"));
  twslh.replace({{"rto", Value(550.0)}, {"rdr_mas", Value(party)}, {"wallet", Value(50.0)},
                 {"wallet_mas", Value(party)}, {"f_mbrnch", Value("000007")}});
  for (Table* t : {&twslh, &tpurh, &lgr, &table("mas")}) t->flush();

  const Rows lateRows = [&] {
    Rows out;
    for (const std::string& r : rowsOf(lgr))
      if (r.rfind(lateKey, 0) == 0) out.insert(r);
    return out;
  }();
  const RebuildResult r = rebuild();
  ASSERT_TRUE(r.done);
  Rows lateAfter;
  for (const std::string& row : rowsOf(table("lgr")))
    if (row.rfind(lateKey, 0) == 0) lateAfter.insert(row);
  EXPECT_TRUE(lateAfter == lateRows) << differences(lateRows, lateAfter);
  EXPECT_EQ(countWhere(table("lgr"), "unq", zeroKey), 0);
  for (const std::string& k : itsInvoices) EXPECT_EQ(countWhere(table("olgr"), "unq", k), 1) << k;
  EXPECT_EQ(countWhere(table("lgr"), "unq", charged), 4);
  {
    Table& t = table("lgr");
    std::set<std::string> branches;
    for (t.goTop(); !t.eof(); t.skip())
      if (engine::trimRight(t.text("unq")) == charged) branches.insert(t.trimmed("f_mbrnch"));
    EXPECT_EQ(branches, std::set<std::string>{"000007"}) << "the charges take the document's branch";
  }

  // Pending challans: posted under keys of their own with PSTCHALLAN, gone without.
  std::vector<std::string> pending;
  Table& topenh = table("topenh");
  topenh.setOrder("");
  for (topenh.goTop(); !topenh.eof(); topenh.skip())
    if (topenh.trimmed("bunq").empty() && topenh.trimmed("f_mbook").rfind("S0", 0) == 0)
      pending.push_back(challanKey(topenh.trimmed("unq")));
  ASSERT_FALSE(pending.empty());
  g_->PSTCHALLAN = true;
  ASSERT_TRUE(rebuild().done);
  for (const std::string& k : pending) EXPECT_GT(countWhere(table("lgr"), "unq", k), 0) << k;
  g_->PSTCHALLAN = false;
  ASSERT_TRUE(rebuild().done);
  for (const std::string& k : pending) EXPECT_EQ(countWhere(table("lgr"), "unq", k), 0) << k;
}

}  // namespace
}  // namespace orv::programs::posting::testing

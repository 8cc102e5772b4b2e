/*
 * Runs fileload on a folder made anew for each test and checks what an opening creates, repairs,
 * reports and refuses. A test prepares table files through handles of its own, calls open(), which
 * clears the session's work areas and runs fileload, and then reads the result, the globals in g_,
 * the open aliases and the messages kept by ui_. Globals and messages carry over from one open()
 * to the next within a test, so old messages are cleared before later ones are counted. A second
 * seat is played by another handle in this process or by a forked child kept in step through
 * pipes.
 */
#include "data/fileload.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/rights.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "engine/error.h"
#include "engine/path.h"
#include "engine/table.h"
#include "engine/test_hooks.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/temp_dir.h"

namespace orv::data {
namespace {

namespace fs = std::filesystem;
using engine::Table;
using engine::Value;
using Row = std::vector<std::pair<std::string, Value>>;

// An installation folder with one company-year "XY" in data/, its tables
// made from the schema registry by the engine.
class CompanyOpening : public ::testing::Test {
 protected:
  // Makes the folders, the opening's globals and two installation tables, but no company table. A
  // test that calls open() straight away therefore opens a new company; the others call
  // makeCompany() first.
  void SetUp() override {
    root_ = tmp_.dir;
    fs::create_directories(root_ / "controls");
    fs::create_directories(root_ / "data");
    session_.globals().installFolder = root_.string();
    g_.path = (root_ / "data").string() + "\\";  // as the company-year list gives it
    g_.compcode = "XY";
    g_.usercd = "ADMIN";
    for (const char* name : {"sysmsg", "actusers"}) {
      const TableSpec* entry = findInstallationTable(name);
      Table::create(engine::resolveForCreate((root_ / entry->file).string()), engineFields(*entry));
    }
  }
  // Closes the session's tables while the folder is still there; the members, the folder's owner
  // among them, are destroyed only afterwards.
  void TearDown() override {
    session_.workspace().closeAll();
  }

  std::string file(std::string_view stem) const { return companyTableFile(g_, stem); }
  // Builds the path directly, without the lookup under test: "mas" gives data/XYMAS.DBF. Since the
  // name is always in capitals, it also serves to show that no such file exists.
  std::string diskFile(std::string_view stem) const {
    return (root_ / "data" / ("XY" + engine::upperAscii(stem) + ".DBF")).string();
  }

  // Every company table, empty, as a new company's verification creates them.
  void makeCompany() {
    for (const TableSpec& entry : companyTables()) {
      const auto fields = engineFields(entry);
      // Field type T is a date with a time, which belongs to the Visual FoxPro layout, so one such
      // field decides the layout of the whole table.
      const bool dateTime = std::any_of(fields.begin(), fields.end(),
                                        [](const engine::Field& f) { return f.type == 'T'; });
      Table::create(diskFile(entry.stem), fields,
                    dateTime ? engine::TableLayout::VisualFoxPro : engine::TableLayout::FoxPro);
    }
  }
  // Writes through a handle of its own, which is closed on return, so the row is on disk and no
  // handle is left to count as another seat when the next opening wants the tables to itself.
  void add(std::string_view stem, const Row& row) {
    auto t = Table::open(diskFile(stem));
    t->appendBlank();
    t->replace(row);
  }
  void makeInstallationTable(const char* name, const std::vector<Row>& rows) {
    const TableSpec* entry = findInstallationTable(name);
    auto t = Table::create(engine::resolveForCreate((root_ / entry->file).string()), engineFields(*entry));
    for (const Row& r : rows) {
      t->appendBlank();
      t->replace(r);
    }
  }
  // Closes areas 2 to 1000 first, so each call is a fresh opening even when the test has opened
  // the company before. idx asks for a pack and reindex. References got from alias() before the
  // call must not be used after it.
  FileloadResult open(bool idx = false, const FileloadHooks& hooks = {}) {
    session_.workspace().closeRange(2, 1000);
    return fileload(session_, g_, true, idx, hooks);
  }
  // Throws when the alias is not open, so a test fails with the alias's name instead of following
  // a null pointer.
  Table& alias(std::string_view a) {
    Table* t = session_.workspace().byAlias(a);
    if (!t) throw std::runtime_error("alias not open: " + std::string(a));
    return *t;
  }
  // Walks the table in its current order and leaves it at the end of file, so a caller must
  // position the table again before reading a row. Codes are compared trimmed, so "" counts the
  // rows with a blank code.
  int rowsWithCode(std::string_view a, std::string_view code) {
    Table& t = alias(a);
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip()) n += t.trimmed("code") == code;
    return n;
  }
  std::vector<ScriptedUi::Call> messages() const {
    return ui_.callsOf(ScriptedUi::Kind::Message);
  }

  // Members are destroyed in reverse order, so the folder, declared first, outlasts the session
  // and its tables. ui_ must likewise stand before session_, which is built on it.
  orv::testing::TempDir tmp_{"orv_fileload"};
  fs::path root_;
  ScriptedUi ui_;
  Session session_{ui_};
  CompanyGlobals g_;
};

// A company whose look store has the older 32 fields: the opening brings it
// to the layout the controls read, keeping its rows.
TEST_F(CompanyOpening, OpeningUpgradesAnOlderLookStore) {
  // This first opening creates the whole company, so that the look store is the one table out of
  // date at the second.
  open();
  session_.workspace().closeRange(2, 1000);
  std::vector<engine::Field> fields = engineFields(*findTable("csetup"));
  // Dropping the last of the 33 fields gives the older layout of 32.
  fields.pop_back();
  fs::remove(diskFile("csetup"));
  {
    auto t = Table::create(diskFile("csetup"), fields);
    t->appendRecord({{"objnm", Value("TXTNAME")}, {"scxfile", Value("A.SCX")}, {"objhrcy", Value("A.TXTNAME")}});
  }
  open();
  Table& store = alias("csetup");
  EXPECT_EQ(session_.workspace().areaOf("csetup"), 300);
  EXPECT_EQ(store.fields().size(), 33u);
  EXPECT_TRUE(store.hasField("border"));
  store.goTop();
  // The row written under the old layout must still be there, since an upgrade that merely made an
  // empty table anew would pass the field checks above.
  EXPECT_EQ(store.trimmed("objnm"), "TXTNAME");
}

TEST_F(CompanyOpening, NewCompanyIsCreatedIndexedAndFilled) {
  makeInstallationTable("sch", {{{"code", Value("A01")}, {"name", Value("CAPITAL")}, {"schtype", Value(3)}},
                                {{"code", Value("B01")}, {"name", Value("SUNDRY DEBTORS")}, {"schtype", Value(1)}}});
  makeInstallationTable("states", {{{"sn", Value(27)}, {"name", Value("MAHARASHTRA")}, {"tincode", Value("27")}},
                                   {{"sn", Value(7)}, {"name", Value("DELHI")}, {"tincode", Value("07")}}});

  // No company table exists at this point, so this one call has to create, index and fill them
  // all.
  const FileloadResult r = open();
  EXPECT_TRUE(r.created);
  EXPECT_TRUE(r.reindexed);
  EXPECT_FALSE(r.reindexRefused);
  EXPECT_TRUE(messages().empty());

  // The table globals are files the file system takes as they are, though
  // the folder was given as the company list gives it ("data\").
  for (const TableSpec& entry : companyTables())
    EXPECT_TRUE(fs::is_regular_file(g_.file(entry.stem))) << entry.stem;
  EXPECT_TRUE(engine::resolvePath((root_ / "smdata.str").string()));
  EXPECT_TRUE(engine::resolvePath((root_ / "data" / "XYtslsh.cdx").string()));
  EXPECT_EQ(g_.folder, root_ / "data");
  EXPECT_EQ(g_.file("mpara"), (root_ / "data" / "XYMPARA.DBF").string());

  EXPECT_EQ(alias("mpara").recordCount(), 50u);
  EXPECT_EQ(g_.instsrno1, "");
  EXPECT_EQ(alias("sch").count(), 2u);
  // B01 has schedule type 1 and goes into the debtors' list with a comma before it. A01 has type 3
  // and goes into neither list, which leaves crdsch empty.
  EXPECT_EQ(g_.debsch, ",B01");
  EXPECT_EQ(g_.crdsch, "");
  EXPECT_EQ(rowsWithCode("mpack", "000000"), 1);
  EXPECT_EQ(rowsWithCode("mbrnch", "000000"), 1);
  // States are stored under codes filled with zeros to six digits: 27 becomes 000027 and 7 becomes
  // 000007.
  EXPECT_EQ(rowsWithCode("mstate", "000027"), 1);
  EXPECT_EQ(rowsWithCode("mstate", "000007"), 1);
  EXPECT_EQ(alias("psetup").count(), 66u);
  EXPECT_EQ(g_.QTYDECIMAL, 5);
  EXPECT_EQ(g_.LBL_SERIAL, "Serial No.");
  EXPECT_EQ(session_.workspace().compareMode(), engine::CompareMode::Exact);

  // The fixed areas and aliases, with their current orders.
  engine::Workspace& ws = session_.workspace();
  // Areas are looked up by alias, ignoring case, as BATCH shows. areaOf gives 0 for an alias that
  // is not open, which the last two checks rely on.
  EXPECT_EQ(ws.areaOf("prd"), 2);
  EXPECT_EQ(ws.areaOf("BATCH"), 6);
  EXPECT_EQ(ws.areaOf("lgr"), 17);
  EXPECT_EQ(ws.areaOf("masot"), 74);
  EXPECT_EQ(ws.areaOf("sysmsg"), 63);
  EXPECT_EQ(ws.areaOf("csetup"), 300);
  EXPECT_EQ(alias("mas").order(), "code");
  EXPECT_EQ(alias("agm").order(), "name");
  EXPECT_EQ(alias("tcbl").order(), "");
  EXPECT_EQ(ws.areaOf("tpdih"), 0) << "business type 0 leaves the inspection tables closed";
  EXPECT_EQ(ws.areaOf("mswap"), 0);
}

TEST_F(CompanyOpening, VerificationHookCreatesANewCompany) {
  int calls = 0;
  FileloadHooks hooks;
  // The hook takes over the making of the tables. It must run exactly once, and the opening must
  // still report the company as created and go on to index it.
  hooks.verifyTables = [&](Session&) {
    ++calls;
    makeCompany();
  };
  const FileloadResult r = open(false, hooks);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(r.created);
  EXPECT_TRUE(r.reindexed);
  EXPECT_EQ(session_.workspace().areaOf("mas"), 18);
}

TEST_F(CompanyOpening, SpecialAccountsScheduleListsAndUser) {
  makeCompany();
  // The higher code is added first on purpose: taking the first record of type 19 would give
  // R00002, while the opening must choose R00001.
  add("mas", {{"code", Value("R00002")}, {"name", Value("ROUND OFF 2")}, {"atype", Value(19)}});
  add("mas", {{"code", Value("R00001")}, {"name", Value("ROUND OFF")}, {"atype", Value(19)}});
  add("mas", {{"code", Value("I00001")}, {"name", Value("INTEREST")}, {"atype", Value(2)}});
  add("mas", {{"code", Value("C00001")}, {"name", Value("CHARITY")}, {"atype", Value(13)}});
  add("msch", {{"code", Value("B02")}, {"schtype", Value(1)}});
  add("msch", {{"code", Value("A05")}, {"schtype", Value(2)}});
  add("msch", {{"code", Value("B01")}, {"schtype", Value(1)}});
  add("unames", {{"code", Value("ADMIN")}, {"name", Value("Administrator")}});
  add("mpara", {{"code", Value("KQ1110")}});
  g_.cdinsur = "OLD";  // from the previous company

  open();
  EXPECT_EQ(g_.cdroff, "R00001") << "two type-19 accounts give the lower code";
  EXPECT_EQ(g_.cdintr, "I00001");
  EXPECT_EQ(g_.cdinsur, "") << "no account of the type: blank";
  EXPECT_EQ(g_.cshsls, "");
  EXPECT_EQ(g_.debsch, ",B02,B01") << "record order, a comma before each code";
  // Two codes of three characters, each with its comma, make 8, so there is no closing comma or
  // padding.
  EXPECT_EQ(g_.debsch.size(), 8u);
  EXPECT_EQ(g_.crdsch, ",A05");
  EXPECT_EQ(g_.uname, "Administrator");
  EXPECT_EQ(g_.instsrno1, "KQ1110");
}

TEST_F(CompanyOpening, FixUpsRunAtEveryOpeningAndAddFixedRowsOnce) {
  makeCompany();
  // Of the two tax categories the blank one must go and 001 must stay. Likewise, of the two sales
  // rows below, only the one with a blank branch may change.
  add("mstcat", {{"code", Value("")}, {"name", Value("BLANK")}});
  add("mstcat", {{"code", Value("001")}, {"name", Value("VAT 5%")}});
  add("tslsh", {{"unq", Value("000001")}, {"f_mbrnch", Value("")}});
  add("tslsh", {{"unq", Value("000002")}, {"f_mbrnch", Value("000003")}});
  add("zlgr", {{"unq", Value("S01000001")}, {"f_mbrnch", Value("")}});
  add("mbrnch", {{"code", Value("000003")}, {"name", Value("PUNE")}});

  open();
  EXPECT_EQ(alias("stc").count(), 1u);
  EXPECT_EQ(rowsWithCode("stc", ""), 0);
  Table& sls = alias("tslsh");
  // With no order set the rows come in record order, so the first is the one added with a blank
  // branch and the next the one that already had 000003.
  sls.setOrder("");
  sls.goTop();
  EXPECT_EQ(sls.trimmed("f_mbrnch"), "000000");
  sls.skip();
  EXPECT_EQ(sls.trimmed("f_mbrnch"), "000003");
  Table& lgr = alias("lgr");
  lgr.goTop();
  EXPECT_EQ(lgr.trimmed("f_mbrnch"), "000000");
  EXPECT_EQ(rowsWithCode("mbrnch", "000000"), 1);
  EXPECT_EQ(rowsWithCode("mpack", "000000"), 1);

  // A blank tax category written while the company was open goes at the next
  // opening; the fixed rows are not added again.
  alias("stc").appendBlank();
  // replace writes to the record appendBlank has just added. Its code stays blank, which is what
  // marks it for removal; the name does not save it.
  alias("stc").replace("name", Value("BLANK AGAIN"));
  open();
  EXPECT_EQ(rowsWithCode("stc", ""), 0);
  EXPECT_EQ(alias("stc").count(), 1u);
  EXPECT_EQ(rowsWithCode("mbrnch", "000000"), 1);
  EXPECT_EQ(rowsWithCode("mpack", "000000"), 1);
  // The two branches are the 000003 added above and the fixed 000000, still present once after two
  // openings.
  EXPECT_EQ(alias("mbrnch").count(), 2u);
}

TEST_F(CompanyOpening, JournalCheckReportsEveryUnbalancedVoucherInOneMessage) {
  makeCompany();
  // Record order differs from unq order on purpose.
  add("tjll", {{"unq", Value("000005")}, {"date", Value("20190410")}, {"dvn", Value(9)}, {"amt", Value(-100.0)}});
  // Voucher 000003 balances over three lines: -30.50 + 10.25 + 20.25 = 0. It must not be reported,
  // so lines have to be summed by unq and not compared in pairs.
  add("tjll", {{"unq", Value("000003")}, {"date", Value("20190401")}, {"dvn", Value(2)}, {"amt", Value(-30.5)}});
  add("tjll", {{"unq", Value("000003")}, {"date", Value("20190401")}, {"dvn", Value(2)}, {"amt", Value(10.25)}});
  add("tjll", {{"unq", Value("000003")}, {"date", Value("20190401")}, {"dvn", Value(2)}, {"amt", Value(20.25)}});
  add("tjll", {{"unq", Value("000004")}, {"date", Value("20190405")}, {"dvn", Value(7)}, {"amt", Value(-50.0)}});
  // Voucher 000004 is short by one paisa-sized step, -50.00 + 49.99 = -0.01, so rounding must not
  // be coarser than two decimals.
  add("tjll", {{"unq", Value("000004")}, {"date", Value("20190405")}, {"dvn", Value(7)}, {"amt", Value(49.99)}});

  add("tjll", {{"unq", Value("000006")}, {"date", Value("20190411")}, {"dvn", Value(10)}, {"amt", Value(5.0)}});
  add("tjll", {{"unq", Value("000006")}, {"date", Value("20190411")}, {"dvn", Value(10)}, {"amt", Value(-5.0)}});

  const FileloadResult r = open();
  // The single field holds the first unbalanced voucher in unq order. In record order it would
  // have been 000005, whose one line of -100 was added first.
  EXPECT_EQ(r.unbalancedVoucher, "000004");
  EXPECT_EQ(r.unbalancedVouchers, (std::vector<std::string>{"000004", "000005"}));
  const auto m = messages();
  ASSERT_EQ(m.size(), 1u);
  // Each voucher gets a line of its own with its date turned from 20190405 into 05/04/2019 and its
  // dvn, not its unq. The lines are joined without a closing line break.
  EXPECT_EQ(m[0].text, "Journal Entry of 05/04/2019 7 uncomplete\nJournal Entry of 10/04/2019 9 uncomplete");
  EXPECT_EQ(m[0].title, "ORV:Error");
  EXPECT_EQ(m[0].icon, MsgIcon::Stop);
  EXPECT_EQ(alias("tjll").count(), 8u) << "the check changes nothing";
}

TEST_F(CompanyOpening, BalancedJournalGivesNoMessage) {
  makeCompany();
  add("tjll", {{"unq", Value("000001")}, {"date", Value("20190401")}, {"dvn", Value(1)}, {"amt", Value(0.1)}});
  add("tjll", {{"unq", Value("000001")}, {"date", Value("20190401")}, {"dvn", Value(1)}, {"amt", Value(0.2)}});
  // 0.1 + 0.2 - 0.3 is not 0 in binary arithmetic: money is compared rounded.
  add("tjll", {{"unq", Value("000001")}, {"date", Value("20190401")}, {"dvn", Value(1)}, {"amt", Value(-0.3)}});
  const FileloadResult r = open();
  EXPECT_EQ(r.unbalancedVoucher, "");
  EXPECT_TRUE(messages().empty());
}

TEST_F(CompanyOpening, BusinessTypeFourOpensTheInspectionTables) {
  makeCompany();
  // This row is in place before the opening, which must keep its value 4 and act on it; a new
  // company has business type 0 and leaves these tables closed.
  add("psetup", {{"mvar", Value("BUSSTYPE")}, {"type", Value(4)}, {"nvalue", Value(4)}});
  open();
  engine::Workspace& ws = session_.workspace();
  EXPECT_EQ(ws.areaOf("tpdih"), 100);
  EXPECT_EQ(ws.areaOf("tpdih2"), 101);
  EXPECT_EQ(ws.areaOf("tpdil"), 102);
  EXPECT_EQ(ws.areaOf("tpdild"), 103);
}

TEST_F(CompanyOpening, ReindexIsRefusedBeforeTouchingAnyTableWhileAnotherSeatHasOneOpen) {
  makeCompany();
  open();  // first opening builds the indexes
  // Two rows, one of them then marked deleted, act as a probe: recordCount still counts a deleted
  // row until the table is packed, so 2 means untouched and 1 means packed.
  add("tcbl", {{"unq", Value("000001")}});
  add("tcbl", {{"unq", Value("000002")}});
  {
    auto t = Table::open(diskFile("tcbl"));
    t->goTop();
    t->deleteRecord();
  }
  session_.workspace().closeRange(2, 1000);
  ui_.calls.clear();

  // Another seat holds the last table of the reindex order open.
  const std::string busy = diskFile(reindexOrder().back());
  // A second handle in the same process is enough to stand for another seat. It stays open until
  // the reset below.
  auto otherSeat = Table::open(busy);
  FileloadResult r = open(true);
  EXPECT_TRUE(r.reindexRefused);
  EXPECT_FALSE(r.reindexed);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].text.find("another seat has the company open"), std::string::npos)
      << messages()[0].text;
  EXPECT_EQ(messages()[0].title, "ORV:Error");
  EXPECT_EQ(alias("tcbl").recordCount(), 2u) << "the first table was not packed";
  EXPECT_EQ(session_.workspace().areaOf("tcbl"), 32) << "the company still opens";

  // Once the other seat has left, the same request packs and reindexes.
  otherSeat.reset();
  ui_.calls.clear();
  r = open(true);
  EXPECT_TRUE(r.reindexed);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(alias("tcbl").recordCount(), 1u);
}

// A fix-up that must wait for a table another seat keeps locked: the user
// may cancel, and the opening then stops having written nothing there.
TEST_F(CompanyOpening, ACancelledLockWaitStopsTheOpeningWithoutWriting) {
  makeCompany();
  open();  // indexed, so that the next opening needs no table to itself
  session_.workspace().closeRange(2, 1000);
  {
    // Emptying the table gives the next opening a row to add, and so a reason to need the lock.
    // The handle is opened exclusively for zap and closed at the end of the block.
    auto packs = Table::open(diskFile("mpack"), engine::OpenMode::Exclusive);
    packs->zap();  // the fixed row is missing again
  }
  ui_.calls.clear();
  // Two pipes keep the processes in step: the child writes to ready once it holds the lock, and
  // waits on release until it may leave.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it runs neither the rest of the test nor the destructors
  // that would tidy up the folder the parent still uses. Its lock ends with the process.
  if (child == 0) {
    auto t = Table::open(diskFile("mpack"));
    if (!t->tryLockTable()) ::_exit(1);
    char c = 1;
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  // Blocks until the child's byte arrives. Without this wait the opening could run before the
  // table is locked.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // The answer must be queued before the opening, which asks the user while it waits for the lock.
  ui_.messageAnswers = {MsgAnswer::Cancel};
  EXPECT_THROW(open(), LockCancelled);
  c = 1;
  (void)!::write(release[1], &c, 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);

  // Read through a new handle after the child has gone: still no record, so the cancelled opening
  // added none.
  EXPECT_EQ(Table::open(diskFile("mpack"))->recordCount(), 0u) << "nothing was written";
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].buttons, MsgButtons::RetryCancel);
  // Once the other seat has let go, the opening adds the row.
  open();
  EXPECT_EQ(rowsWithCode("mpack", "000000"), 1);
}

TEST_F(CompanyOpening, ReindexIsRefusedWhileAnotherProcessHasTheCompanyOpen) {
  makeCompany();
  open();
  session_.workspace().closeRange(2, 1000);
  ui_.calls.clear();

  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const std::string busy = diskFile("mas");
  // A real second process is used here, where the earlier test has just another handle, so the
  // refusal must also work across processes.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other seat: holds the account table open until told to leave.
    auto t = Table::open(busy);
    char c = 1;
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);

  // The result is kept and checked only after the child has been released and waited for, so the
  // child does not stay behind, holding its table, while the checks run.
  const FileloadResult refused = open(true);
  c = 1;
  (void)!::write(release[1], &c, 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);

  EXPECT_TRUE(refused.reindexRefused);
  EXPECT_FALSE(refused.reindexed);
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_EQ(session_.workspace().areaOf("mas"), 18) << "the company still opens shared";

  // waitpid has returned by now, so the child's handle is surely closed and the same request must
  // go through.
  EXPECT_TRUE(open(true).reindexed) << "once the other seat has left";
}

TEST_F(CompanyOpening, MissingSentinelIndexForcesAFullReindex) {
  makeCompany();
  open();
  // A row that is added and then deleted shows whether the table gets packed: the record count
  // falls to 0 only if it does.
  add("zlgr", {{"unq", Value("S01000001")}, {"f_mbrnch", Value("000000")}});
  {
    auto t = Table::open(diskFile("zlgr"));
    t->goTop();
    t->deleteRecord();
  }
  session_.workspace().closeRange(2, 1000);
  // This one index file decides: when it is gone, all tables are reindexed although idx is false.
  // Its path is resolved by the engine because g_.path ends in a backslash.
  fs::remove(*engine::resolvePath(g_.path + "XYtslsh.cdx"));
  const FileloadResult r = open();
  EXPECT_TRUE(r.reindexed);
  EXPECT_EQ(alias("lgr").recordCount(), 0u);

  // With the index present again, an ordinary opening packs nothing.
  const FileloadResult again = open();
  EXPECT_FALSE(again.reindexed);
  EXPECT_FALSE(again.created);
}

TEST_F(CompanyOpening, ACompanyCopiedWithLowerCaseFileNamesOpensAsItIs) {
  makeCompany();
  open();
  add("mas", {{"code", Value("R00001")}, {"atype", Value(19)}});
  session_.workspace().closeRange(2, 1000);
  // Entries are renamed while the folder is being read. Should a renamed entry turn up again, its
  // name is already in small letters and renaming it to itself changes nothing.
  for (const auto& dirEntry : fs::directory_iterator(root_ / "data")) {
    std::string name = dirEntry.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    fs::rename(dirEntry.path(), root_ / "data" / name);
  }
  const FileloadResult r = open();
  EXPECT_FALSE(r.created);
  EXPECT_FALSE(r.reindexed);
  // The account was written before the renaming, so finding it proves that the old file was read
  // and not a new, empty one.
  EXPECT_EQ(g_.cdroff, "R00001");
  EXPECT_FALSE(fs::exists(diskFile("mas"))) << "no table was created again in capitals";
}

TEST_F(CompanyOpening, LevelFiveOpensButCannotAddEditOrDelete) {
  makeCompany();
  add("udata", {{"ucode", Value("CLERK")}, {"fcd", Value("salinv")}, {"lv", Value(5)}, {"und", Value(1)}});
  open();
  // The last argument lists the levels that may pass, one digit each. Level 5 is in "13456" but in
  // none of the three lists that follow, and each of those refusals shows one message.
  EXPECT_TRUE(getrights(session_, "CLERK", "salinv", "13456"));
  EXPECT_FALSE(getrights(session_, "CLERK", "salinv", "136"));
  EXPECT_FALSE(getrights(session_, "CLERK", "salinv", "146"));
  EXPECT_FALSE(getrights(session_, "CLERK", "salinv", "1"));
  const auto m = messages();
  ASSERT_EQ(m.size(), 3u);
  for (const auto& call : m) {
    EXPECT_EQ(call.text, "You are not authorized");
    EXPECT_EQ(call.title, "Authorization");
  }
}

}  // namespace
}  // namespace orv::data

namespace orv::data {
namespace {

// A share whose byte-range locks do not exclude another opener: neither the
// seats' locks nor the recovery of a dead seat's work could hold there.
TEST_F(CompanyOpening, AFolderWhoseLocksDoNotHoldBetweenOpenersIsNotOpened) {
  makeCompany();
  // The switch holds for the whole process, not just this session, so it has to be turned off
  // again below or later openings would be refused too.
  engine::simulateLocklessShare(true);
  try {
    open();
    ADD_FAILURE() << "the company was opened";
  } catch (const engine::FileError& e) {
    EXPECT_NE(std::string(e.what()).find("does not keep byte-range locks between seats"), std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find("the company is not opened"), std::string::npos) << e.what();
  }
  engine::simulateLocklessShare(false);
  EXPECT_EQ(session_.workspace().byAlias("mas"), nullptr);
  // The same folder opens once the switch is off, so the refusal came from the locks and left
  // nothing behind that blocks a later opening.
  EXPECT_NO_THROW(open());
  EXPECT_NE(session_.workspace().byAlias("mas"), nullptr);
}

// A seat killed inside a unit of work: the next opening undoes it before
// any table is read.
TEST_F(CompanyOpening, OpeningUndoesTheUnitOfASeatKilledInsideIt) {
  makeCompany();
  add("mas", {{"code", "A00001"}, {"name", "FIRST"}});
  // The unit must be cut short by the death of a process, so it runs in a child with its own
  // handle. The parent touches the table again only after waitpid.
  pid_t pid = ::fork();
  if (pid == 0) {
    auto mas = Table::open(diskFile("mas"));
    // The unit is begun on the table before both changes, the edited name and the added row, so
    // the two must be undone together.
    engine::Unit unit(*mas);
    mas->goTop();
    mas->replace("name", "CHANGED");
    mas->appendRecord({{"code", "A00002"}, {"name", "ADDED"}});
    // Makes the process die by a signal at the commit step, when the changes have been made but
    // the unit is not finished.
    engine::setCrashStep("unit:commit");
    unit.commit();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Makes sure the child was killed. Had the crash step not been reached, it would have left
  // normally and the rest of the test would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status));
  open();
  Table& mas = alias("mas");
  std::vector<std::string> names;
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (mas.trimmed("code").rfind("A0000", 0) == 0) names.push_back(mas.trimmed("code") + " " + mas.trimmed("name"));
  // The old name is back and A00002 is gone, so both the overwritten and the appended record were
  // undone.
  EXPECT_EQ(names, (std::vector<std::string>{"A00001 FIRST"}));
  // No journal may be left once its unit is undone. The folder itself must exist, as
  // directory_iterator throws on a missing one.
  for (const auto& e : fs::directory_iterator(root_ / "data" / "journal"))
    EXPECT_NE(e.path().extension(), ".jnl") << e.path();
}

}  // namespace
}  // namespace orv::data

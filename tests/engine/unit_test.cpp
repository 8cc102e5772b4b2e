// Units of work: several tables' writes kept whole or undone, through a
// commit, a rollback, a kill of the seat at each step, and another seat
// reading meanwhile.
#include "engine/unit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/error.h"
#include "engine/table.h"
#include "engine/test_hooks.h"
#include "support/processes.h"
#include "support/temp_dir.h"

using namespace orv::engine;
namespace fs = std::filesystem;

namespace {

struct TempDir : orv::testing::TempDir {
  TempDir() : orv::testing::TempDir("orv_unit") {}
};

using orv::testing::runChild;
using orv::testing::killedBySigkill;

std::vector<TagDef> codeTag() {
  return {{"code", [](const Record& r) { return r.text("code"); }, false, 0, "code"}};
}

// A document table (one row per document: code, total) and its rows
// (code, amt): the total is the sum of the document's rows.
struct Books {
  std::string docs, rows;
  explicit Books(const TempDir& tmp) : docs(tmp / "docs.dbf"), rows(tmp / "rows.dbf") {
    auto d = Table::create(docs, {{"code", 'C', 4, 0}, {"total", 'N', 10, 0}});
    auto r = Table::create(rows, {{"code", 'C', 4, 0}, {"amt", 'N', 8, 0}});
    for (const char* code : {"D1", "D2"}) {
      d->appendRecord({{"code", code}, {"total", 30}});
      for (int amt : {10, 20}) r->appendRecord({{"code", code}, {"amt", amt}});
    }
    d->defineTags(codeTag());
    r->defineTags(codeTag());
  }
};

// Total and rows of one document as stored: {total, sum of rows, row count}.
struct Seen {
  double total = -1, sum = 0;
  int count = 0;
  bool operator==(const Seen&) const = default;
};

Seen look(Table& d, Table& r, const std::string& code) {
  Seen s;
  d.setOrder("code");
  if (d.seek(code)) s.total = d.number("total");
  r.setOrder("code");
  if (r.seek(code))
    r.scanWhile([&](const Record& x) { return x.trimmed("code") == code; },
                [&](const Record& x) {
                  s.sum += x.number("amt");
                  ++s.count;
                });
  return s;
}

Seen lookFresh(const Books& b, const std::string& code) {
  auto d = Table::open(b.docs);
  auto r = Table::open(b.rows);
  d->defineTags(codeTag());
  r->defineTags(codeTag());
  return look(*d, *r, code);
}

// The change every test makes to document D1: its second row deleted, two
// rows added, the first row's amount changed, the total set to match.
// 10,20 -> 15,(20 deleted),7,8: total 30.
void changeD1(Table& d, Table& r) {
  r.setOrder("code");
  ASSERT_TRUE(r.seek("D1"));
  const std::uint32_t first = r.recno();
  r.skip();
  r.deleteRecord();
  r.go(first);
  r.replace("amt", 15);
  r.appendRecord({{"code", "D1"}, {"amt", 7}});
  r.appendBlank();
  r.replace({{"code", "D1"}, {"amt", 8}});
  d.setOrder("code");
  ASSERT_TRUE(d.seek("D1"));
  d.replace("total", 30.0 + 0);  // unchanged total: still 30 by construction
}

const Seen kBefore{30, 30, 2};
const Seen kAfter{30, 30, 3};

bool journalsLeft(const TempDir& tmp) {
  if (!fs::exists(tmp.dir / "journal")) return false;
  for (const auto& e : fs::directory_iterator(tmp.dir / "journal"))
    if (e.path().extension() == ".jnl") return true;
  return false;
}

}  // namespace

TEST(UnitOfWork, CommitKeepsEveryWriteAndRemovesTheJournal) {
  TempDir tmp;
  Books b(tmp);
  {
    auto d = Table::open(b.docs);
    auto r = Table::open(b.rows);
    d->defineTags(codeTag());
    r->defineTags(codeTag());
    Unit unit(*d);
    changeD1(*d, *r);
    EXPECT_TRUE(journalsLeft(tmp)) << "a running unit keeps a journal";
    unit.commit();
    EXPECT_FALSE(unit.running());
    EXPECT_GE(unit.syncs(), 3u) << "journal before the first change, both tables and the done mark";
  }
  EXPECT_FALSE(journalsLeft(tmp));
  EXPECT_EQ(lookFresh(b, "D1"), kAfter);
  EXPECT_EQ(lookFresh(b, "D2"), kBefore);
}

TEST(UnitOfWork, LeftWithoutCommitOrRolledBackEveryWriteIsUndoneTagsIncluded) {
  struct Case {
    const char* name;
    std::function<void(Unit&)> end;
  } cases[] = {
      {"scope left", [](Unit&) {}},
      {"rollback", [](Unit& u) { u.rollback(); }},
      {"exception", [](Unit&) { throw ValueError("refused"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    Books b(tmp);
    auto d = Table::open(b.docs);
    auto r = Table::open(b.rows);
    d->defineTags(codeTag());
    r->defineTags(codeTag());
    // Another seat with the tables open sees the undoing through its tags.
    auto od = Table::open(b.docs);
    auto orr = Table::open(b.rows);
    od->defineTags(codeTag());
    orr->defineTags(codeTag());
    try {
      Unit unit(*d);
      changeD1(*d, *r);
      c.end(unit);
    } catch (const ValueError&) {
    }
    EXPECT_EQ(look(*d, *r, "D1"), kBefore);
    EXPECT_EQ(look(*od, *orr, "D1"), kBefore);
    EXPECT_EQ(lookFresh(b, "D1"), kBefore);
    EXPECT_FALSE(journalsLeft(tmp));
  }
}

// The seat is killed at each step of the unit; the next unit (or opening)
// of the folder finds every document as before or, once the journal is
// marked done, as after; never half.
TEST(UnitOfWork, SeatKilledAtEachStepLeavesTheDocumentAsBeforeOrAsAfter) {
  struct Case {
    const char* step;
    int nth;
    bool after;
  } cases[] = {
      {"unit:journalled", 1, false}, {"unit:journalled", 3, false}, {"replace:logged", 2, false},
      {"replace:written", 1, false}, {"append:journalled", 1, false}, {"append:written", 1, false},
      {"append:written", 2, false},  {"replace:written", 3, false}, {"unit:commit", 1, false},
      {"unit:synced", 1, false},     {"unit:marked", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " #" + std::to_string(c.nth));
    TempDir tmp;
    Books b(tmp);
    // A seat open over the kill, as another desk would be.
    auto od = Table::open(b.docs);
    auto orr = Table::open(b.rows);
    od->defineTags(codeTag());
    orr->defineTags(codeTag());
    int status = runChild([&] {
      auto d = Table::open(b.docs);
      auto r = Table::open(b.rows);
      d->defineTags(codeTag());
      r->defineTags(codeTag());
      setCrashStep(c.step, c.nth);
      Unit unit(*d);
      changeD1(*d, *r);
      unit.commit();
    });
    ASSERT_TRUE(killedBySigkill(status)) << "the step was not reached";
    EXPECT_TRUE(journalsLeft(tmp) || c.after);
    EXPECT_EQ(recoverUnits(tmp.str()), journalsLeft(tmp) ? 1 : 0);
    EXPECT_FALSE(journalsLeft(tmp));
    const Seen want = c.after ? kAfter : kBefore;
    EXPECT_EQ(lookFresh(b, "D1"), want);
    EXPECT_EQ(look(*od, *orr, "D1"), want);
    EXPECT_EQ(lookFresh(b, "D2"), kBefore);
    auto r = Table::open(b.rows);
    EXPECT_TRUE(r->writable()) << r->readOnlyReason();
  }
}

// A kill before the unit's row was counted leaves its slot free: another
// seat's append takes it, and the recovery must not delete that row.
TEST(UnitOfWork, RecoveryLeavesAnotherSeatsRowInTheSlotOfAnUncountedAppend) {
  for (const char* step : {"append:journalled", "append:written"}) {
    SCOPED_TRACE(step);
    TempDir tmp;
    Books b(tmp);
    int status = runChild([&] {
      auto r = Table::open(b.rows);
      setCrashStep(step);
      Unit unit(*r);
      r->appendRecord({{"code", "D1"}, {"amt", 99}});
    });
    ASSERT_TRUE(killedBySigkill(status));
    {
      auto r = Table::open(b.rows);  // no unit: a plain append of another seat
      r->appendRecord({{"code", "D2"}, {"amt", 5}});
      EXPECT_EQ(r->recordCount(), 5u);
    }
    EXPECT_EQ(recoverUnits(tmp.str()), 1);
    EXPECT_EQ(lookFresh(b, "D2"), (Seen{30, 35, 3}));
    EXPECT_EQ(lookFresh(b, "D1"), kBefore);
  }
}

TEST(UnitOfWork, ALiveSeatsJournalIsNotRolledBackByAnother) {
  TempDir tmp;
  Books b(tmp);
  auto d = Table::open(b.docs);
  auto r = Table::open(b.rows);
  d->defineTags(codeTag());
  r->defineTags(codeTag());
  Unit unit(*d);
  changeD1(*d, *r);
  int waiting = 0;
  EXPECT_EQ(recoverUnits(tmp.str(), &waiting), 0);
  int status = runChild([&] { ::_exit(recoverUnits(tmp.str())); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "another process rolled back a live unit";
  EXPECT_EQ(look(*d, *r, "D1"), kAfter);
  unit.commit();
  EXPECT_EQ(lookFresh(b, "D1"), kAfter);
}

// A seat dies inside its unit while another, already inside its own unit,
// waits for the lock it held: once the waiting seat has the lock, the dead
// seat's unit is undone before it reads.
TEST(UnitOfWork, ALockLetGoByASeatThatDiedMidUnitIsTakenOnlyAfterItsUnitIsUndone) {
  TempDir tmp;
  Books b(tmp);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    auto d = Table::open(b.docs);
    auto r = Table::open(b.rows);
    d->defineTags(codeTag());
    r->defineTags(codeTag());
    Unit unit(*d);
    if (!d->tryLockTable() || !r->tryLockTable()) ::_exit(4);
    unit.keepTableLock(*d);
    unit.keepTableLock(*r);
    changeD1(*d, *r);
    const char go = 'G';
    if (::write(ready[1], &go, 1) != 1) ::_exit(5);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  auto d = Table::open(b.docs);
  auto r = Table::open(b.rows);
  d->defineTags(codeTag());
  r->defineTags(codeTag());
  Unit mine(*d);
  EXPECT_FALSE(d->tryLockTable()) << "the other seat holds the lock";
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(killedBySigkill(status));
  ASSERT_TRUE(d->tryLockTable());
  mine.keepTableLock(*d);  // the rows table stays unlocked by this seat
  EXPECT_FALSE(journalsLeft(tmp));
  EXPECT_EQ(look(*d, *r, "D1"), kBefore);
  d->setOrder("code");
  ASSERT_TRUE(d->seek("D1"));
  d->replace("total", 31);
  mine.commit();
  EXPECT_EQ(lookFresh(b, "D1"), (Seen{31, 30, 2}));
}

TEST(UnitOfWork, AJoinedUnitCommitsWithTheOuterOneAndItsRollbackUndoesOnlyItsOwnPart) {
  TempDir tmp;
  Books b(tmp);
  auto d = Table::open(b.docs);
  auto r = Table::open(b.rows);
  d->defineTags(codeTag());
  r->defineTags(codeTag());
  {
    Unit outer(*d);
    r->appendRecord({{"code", "D2"}, {"amt", 1}});
    {
      Unit inner(*d);
      EXPECT_TRUE(inner.joined());
      changeD1(*d, *r);
      inner.commit();
      EXPECT_TRUE(outer.running()) << "a joined commit ends nothing";
    }
    EXPECT_EQ(look(*d, *r, "D1"), kAfter);
    EXPECT_FALSE(outer.undone());
    {
      // A part refused after it wrote: the rows it changed (some changed by
      // the outer unit before it) and the ones it added go back to how they
      // were when it began; the outer unit's writes stay.
      Unit inner(*d);
      r->setOrder("code");
      ASSERT_TRUE(r->seek("D1"));
      r->replace("amt", 1000);
      r->appendRecord({{"code", "D1"}, {"amt", 5}});
      d->setOrder("code");
      ASSERT_TRUE(d->seek("D2"));
      d->replace("total", 0);
      inner.rollback();
    }
    EXPECT_TRUE(outer.undone());
    EXPECT_EQ(look(*d, *r, "D1"), kAfter);
    EXPECT_EQ(look(*d, *r, "D2"), (Seen{30, 31, 3}));
    outer.commit();
  }
  EXPECT_EQ(lookFresh(b, "D1"), kAfter);
  EXPECT_EQ(lookFresh(b, "D2"), (Seen{30, 31, 3}));
  EXPECT_FALSE(journalsLeft(tmp));
}

// The outer unit is killed after a part of it was undone and more written:
// the recovery undoes everything, in the order it was written.
TEST(UnitOfWork, AUnitKilledAfterAnUndonePartIsUndoneWhole) {
  TempDir tmp;
  Books b(tmp);
  int status = runChild([&] {
    auto d = Table::open(b.docs);
    auto r = Table::open(b.rows);
    d->defineTags(codeTag());
    r->defineTags(codeTag());
    Unit outer(*d);
    changeD1(*d, *r);
    {
      Unit inner(*d);
      r->setOrder("code");
      r->seek("D1");
      r->replace("amt", 1000);
      r->appendRecord({{"code", "D2"}, {"amt", 5}});
      inner.rollback();
    }
    r->setOrder("code");
    r->seek("D1");
    r->replace("amt", 2000);
    r->appendRecord({{"code", "D2"}, {"amt", 6}});
    setCrashStep("unit:commit");
    outer.commit();
  });
  ASSERT_TRUE(killedBySigkill(status));
  EXPECT_EQ(recoverUnits(tmp.str()), 1);
  EXPECT_EQ(lookFresh(b, "D1"), kBefore);
  EXPECT_EQ(lookFresh(b, "D2"), kBefore);
}

TEST(UnitOfWork, TablesOutsideTheUnitsFolderAreNotJournalled) {
  TempDir tmp, elsewhere;
  Books b(tmp);
  std::string scratch = elsewhere / "scratch.dbf";
  auto s = Table::create(scratch, {{"code", 'C', 4, 0}});
  auto d = Table::open(b.docs);
  {
    Unit unit(*d);
    s->appendRecord({{"code", "X"}});
  }
  EXPECT_EQ(s->recordCount(), 1u);
  s->goTop();
  EXPECT_FALSE(s->deleted()) << "a row outside the folder was undone";
  EXPECT_FALSE(fs::exists(elsewhere.dir / "journal"));
}

// Two seats at once: one changes a document's rows and total in units, the
// other reads under the same locks; the reader never sees a total that
// disagrees with the rows.
TEST(UnitOfWork, ASeatReadingUnderTheLocksNeverSeesAnotherSeatsUnitHalfDone) {
  TempDir tmp;
  Books b(tmp);
  const int rounds = 100;
  std::vector<int> codes = orv::testing::runTogether(2, [&](int who) {
    auto d = Table::open(b.docs);
    auto r = Table::open(b.rows);
    d->defineTags(codeTag());
    r->defineTags(codeTag());
    auto lockBoth = [&] {
      while (!d->tryLockTable()) ::usleep(50);
      while (!r->tryLockTable()) ::usleep(50);
    };
    for (int i = 0; i < rounds; ++i) {
      if (who == 0) {
        Unit unit(*d);
        lockBoth();
        unit.keepTableLock(*d);
        unit.keepTableLock(*r);
        Seen s = look(*d, *r, "D1");
        r->appendRecord({{"code", "D1"}, {"amt", i + 1}});
        ::usleep(100);  // the half-done moment a reader must not see
        d->setOrder("code");
        d->seek("D1");
        d->replace("total", s.total + i + 1);
        unit.commit();
      } else {
        lockBoth();
        Seen s = look(*d, *r, "D1");
        d->unlockTable();
        r->unlockTable();
        if (s.total != s.sum) return 10;
      }
    }
    return 0;
  });
  EXPECT_EQ(codes, (std::vector<int>{0, 0}));
  Seen end = lookFresh(b, "D1");
  EXPECT_EQ(end.total, end.sum);
  EXPECT_EQ(end.count, 2 + rounds);
}

// The disk fills in the middle of a unit (the journal's writes or the
// table's): the write is refused and the unit undone, its first changes
// included, and the tables open writable afterwards.
TEST(UnitOfWork, ADiskThatFillsInTheMiddleOfAUnitLeavesItUndone) {
  for (bool reserve : {true, false}) {
    SCOPED_TRACE(reserve ? "posix_fallocate" : "no posix_fallocate");
    TempDir tmp;
    std::string mountPoint = tmp / "disk";
    fs::create_directories(mountPoint);
    int status = runChild([&] {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0)
        ::_exit(77);  // no mount rights here
      simulateNoFallocate(!reserve);
      const std::string docs = mountPoint + "/docs.dbf", rows = mountPoint + "/rows.dbf";
      {
        auto d = Table::create(docs, {{"code", 'C', 4, 0}, {"total", 'N', 10, 0}});
        d->appendRecord({{"code", "D1"}, {"total", 30}});
        Table::create(rows, {{"text", 'C', 200, 0}});
      }
      int written = 0;
      {
        auto d = Table::open(docs);
        auto r = Table::open(rows);
        try {
          Unit unit(*d);
          d->goTop();
          d->replace("total", 99);
          for (;; ++written) r->appendRecord({{"text", std::string(200, 'x')}});
        } catch (const FileError&) {
        }
        if (written == 0) ::_exit(4);
      }
      auto d = Table::open(docs);
      auto r = Table::open(rows);
      d->goTop();
      if (d->number("total") != 30) ::_exit(5);
      if (r->count() != 0) ::_exit(6);
      if (!d->writable() || !r->writable()) ::_exit(7);
      ::_exit(0);
    });
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount a small file system here";
    EXPECT_TRUE(WIFEXITED(status)) << "the seat died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  }
}

// Another user of the installation's group recovers a dead seat's journal:
// it gets the mode the tables get.
TEST(UnitOfWork, TheJournalTakesTheModeOfTheTablesLessTheUmask) {
  TempDir tmp;
  Books b(tmp);
  int status = runChild([&] {
    ::umask(007);
    auto d = Table::open(b.docs);
    Unit unit(*d);
    d->goTop();
    d->replace("total", 1);
    for (const auto& e : fs::directory_iterator(tmp.dir / "journal"))
      if (e.path().extension() == ".jnl") {
        struct stat st {};
        if (::stat(e.path().c_str(), &st) != 0) ::_exit(3);
        ::_exit((st.st_mode & 0777) == 0660 ? 0 : 4);
      }
    ::_exit(5);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(UnitOfWork, LocksOnALocalFolderHoldBetweenOpeners) {
  TempDir tmp;
  EXPECT_EQ(lockProblem(tmp.str()), "");
}
